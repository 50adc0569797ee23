package vj;

// The byte-element stores of vj.BoolStore (written in jasmin) run hot with values whose low bit
// and low byte differ (2, 3, -1, 255, 256, 257, ...), on boolean[] and byte[] arrays, called from
// main (interpreted) and from a compiled caller that may inline them: every result is printed in
// the last round, all of them go into a hash.
public class BooleanStores {
    static final int[] VALUES = {0, 1, 2, 3, -1, -2, 127, 128, 255, 256, 257, 0x10001, Integer.MIN_VALUE, Integer.MAX_VALUE};

    static String row(int v, boolean[] z, byte[] b) {
        StringBuilder s = new StringBuilder();
        s.append(BoolStore.zVar(z, 3, v)).append(' ');
        s.append(BoolStore.bVar(b, 3, v)).append(' ');
        s.append(BoolStore.fields(v & 3, v)).append(' ');
        s.append(BoolStore.zLocal(v)).append(' ');
        s.append(BoolStore.zObject(z, 2, v)).append(' ');
        z[1] = (v & 4) != 0;
        s.append(BoolStore.zAdd(z, 1, v)).append(' ');
        s.append(BoolStore.zLoop(z, v)).append(' ');
        s.append(BoolStore.bLoop(b, v)).append(' ');
        s.append(BoolStore.zJoin(z, 4, v)).append(' ');
        // what the stores left in the arrays
        int bits = 0;
        for (int k = 0; k < z.length; k++)
            bits = bits * 3 + (z[k] ? 1 : 0) + (BoolStore.flags[k & 3] ? 1 : 0);
        s.append(bits);
        return s.toString();
    }

    // a compiled caller: the stores may go in line here
    static int inlined(int v, boolean[] z, byte[] b) {
        return BoolStore.zVar(z, 0, v) * 7 + BoolStore.bVar(b, 0, v) + BoolStore.zConsts(z) * 3 + BoolStore.bConsts(b)
            + BoolStore.zLocal(v) * 11 + BoolStore.zJoin(z, 5, v) * 13 + BoolStore.zAdd(z, 5, v);
    }

    public static void main(String[] args) {
        BoolStore.flags = new boolean[4];
        BoolStore.bytes = new byte[4];
        boolean[] z = new boolean[8];
        byte[] b = new byte[8];
        System.out.println(BoolStore.zConsts(new boolean[6]) + " " + BoolStore.bConsts(new byte[6]));
        long h = 0;
        StringBuilder last = new StringBuilder();
        for (int r = 0; r < 20; r++) {
            for (int v : VALUES) {
                String s = row(v, z, b);
                int w = inlined(v, z, b);
                h = h * 31 + s.hashCode() * 7 + w;
                if (r == 19)
                    last.append(v).append(": ").append(s).append(" / ").append(w).append('\n');
            }
        }
        System.out.print(last);
        System.out.println(h);
    }
}
