package vj;

// Loops of methods called once, entered from the interpreter after their backward jumps, under
// the optimizer's passes: a class initializer decodes tables from strings (two characters to one
// int) and splits them, as the class library's character tables do. Every table is summed and
// printed, so a value lost at the transfer shows (a null array or string faults).
public class TransferDecode {
    static final String DATA;
    static {
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < 4000; i++)
            b.append((char) (1 + (i * 7919) % 5000)).append((char) (1 + (i * 104729) % 30000));
        DATA = b.toString();
    }

    static final class Tables {
        static final int[] starts;
        static final int[] values;
        static final int[] evens;

        static {
            int[] p = decode(DATA);
            starts = new int[p.length / 2];
            values = new int[p.length / 2];
            for (int i = 0; i < starts.length; i++) {
                starts[i] = p[2 * i];
                values[i] = p[2 * i + 1];
            }
            evens = evens(p);
        }

        static int[] decode(String s) {
            int[] r = new int[s.length() / 2];
            for (int i = 0; i < r.length; i++)
                r[i] = ((s.charAt(2 * i) - 1) << 15) | (s.charAt(2 * i + 1) - 1);
            return r;
        }

        static int[] evens(int[] a) {
            int[] r = new int[a.length / 2];
            for (int i = 0; i < r.length; i++)
                r[i] = a[2 * i];
            return r;
        }
    }

    static long sum(int[] a) {
        long s = 0;
        for (int i = 0; i < a.length; i++)
            s = s * 31 + a[i];
        return s;
    }

    public static void main(String[] args) {
        System.out.println("starts " + Tables.starts.length + " " + sum(Tables.starts));
        System.out.println("values " + Tables.values.length + " " + sum(Tables.values));
        System.out.println("evens " + Tables.evens.length + " " + sum(Tables.evens));
        int[] again = Tables.decode(DATA.substring(0, 2000));
        System.out.println("again " + again.length + " " + sum(again));
    }
}
