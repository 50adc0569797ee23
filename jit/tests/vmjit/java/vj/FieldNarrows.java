package vj;

// The field puts of vj.FieldNarrow (written in jasmin) run hot with ints outside the fields'
// ranges, from main (interpreted) and from a compiled caller that may inline them and its
// setters; each row also reads the fields as javac's code reads them. The last round is printed,
// every round goes into a hash.
public class FieldNarrows {
    static final int[] VALUES = {0, 1, 2, 3, -1, -2, 127, 128, 255, 256, 257, -129, 32767, 32768, 65535, 65536,
        70000, -40000, 0x12345, Integer.MIN_VALUE, Integer.MAX_VALUE};

    static String fields(FieldNarrow o) {
        return (o.z ? 1 : 0) + "," + o.b + "," + (int) o.c + "," + o.s + "," + (FieldNarrow.sz ? 1 : 0) + ","
            + FieldNarrow.sb + "," + (int) FieldNarrow.sc + "," + FieldNarrow.ss;
    }

    static String row(FieldNarrow o, int v, byte[] bs, char[] cs, short[] ss) {
        StringBuilder s = new StringBuilder();
        s.append(FieldNarrow.vars(o, v)).append(' ').append(fields(o)).append(' ');
        s.append(FieldNarrow.casts(o, v)).append(' ').append(fields(o)).append(' ');
        bs[0] = (byte) v; bs[1] = (byte) (v >> 1); bs[2] = (byte) (v >> 8); bs[3] = (byte) (v + 1);
        cs[0] = (char) v; cs[1] = (char) (v >> 3);
        ss[0] = (short) v; ss[1] = (short) (v >> 5);
        s.append(FieldNarrow.loads(o, bs, cs, ss)).append(' ').append(fields(o)).append(' ');
        s.append(FieldNarrow.setters(o, v)).append(' ').append(fields(o)).append(' ');
        s.append(FieldNarrow.shapes(o, v)).append(' ').append(fields(o));
        return s.toString();
    }

    // a compiled caller: the setters may go in line here, each field read right after its put
    static int inlined(FieldNarrow o, int v) {
        o.setZ(v);
        int r = o.z ? 1 : 0;
        o.setB(v + 1);
        r = r * 3 + o.b;
        o.setC(v - 1);
        r = r * 5 + o.c;
        o.setS((short) v);
        r = r * 7 + o.s;
        FieldNarrow.setSC(v * 3);
        r = r * 11 + FieldNarrow.sc;
        FieldNarrow.setSS(v ^ 0x5A5A5);
        r = r * 13 + FieldNarrow.ss;
        FieldNarrow.setSZ((v & 2) != 0);
        r = r * 17 + (FieldNarrow.sz ? 1 : 0);
        return r * 19 + FieldNarrow.consts(o) + FieldNarrow.finals();
    }

    public static void main(String[] args) {
        FieldNarrow o = new FieldNarrow();
        // the single puts and the setters, called from here (interpreted) often enough to be compiled
        // on their own
        byte[] b1 = {5, -6};
        char[] c1 = {40000};
        for (int k = 0; k < 3; k++) {
            FieldNarrow.putByteElement(o, b1);
            FieldNarrow.putCharField(o);
            FieldNarrow.putShortCast(o, 70000 + k);
            FieldNarrow.putConstant(o);
            FieldNarrow.putByteVar(o, 300 + k);
            FieldNarrow.putCharVar(o, -1 - k);
            FieldNarrow.putBooleanVar(o, 2 + k);
            FieldNarrow.putShortFromChar(c1);
            FieldNarrow.setSB((byte) k);
            o.setZ(k + 6);
            o.setB(k + 1000);
            o.setC(k - 70000);
            o.setS((short) (k * 20000));
            FieldNarrow.mix(o);
        }
        System.out.println(fields(o));
        System.out.println(FieldNarrow.consts(o) + " " + fields(o));
        // the constant statics of vj.NarrowConstants
        System.out.println(FieldNarrow.finals());
        byte[] bs = new byte[4];
        char[] cs = new char[2];
        short[] ss = new short[2];
        long h = 0;
        StringBuilder last = new StringBuilder();
        for (int r = 0; r < 20; r++) {
            for (int v : VALUES) {
                String s = row(o, v, bs, cs, ss);
                int w = inlined(o, v);
                h = h * 31 + s.hashCode() * 7 + w;
                if (r == 19)
                    last.append(v).append(": ").append(s).append(" / ").append(w).append(' ').append(fields(o)).append('\n');
            }
        }
        System.out.print(last);
        System.out.println(h);
    }
}
