package vj;

// Small objects that never leave their method, in loops while the collector runs: value objects
// whose fields are written before they are read, objects read before any write, long and double
// fields, an object read in a handler, and sites whose earlier objects are still in use when the
// next one is made (a previous object kept in a variable, a chain of objects linked through a
// field), and small arrays of constant length: int, long, double, byte, char, short and reference
// elements, read and written at constant indices in loops, elements read without a write (float
// and double ones read positive zero), reference arrays given values of known classes and values
// the store check must refuse (the exception still comes), an
// array made before its loop, a constant index past either end (the exception still comes), a
// variable index, and arrays handed to a method that keeps them. Helpers named i_* stay interpreted.
public class Scalars {
    static final class Point {
        int x, y;
        Point(int x, int y) { this.x = x; this.y = y; }
        int dot(Point o) { return x * o.x + y * o.y; }
    }

    static final class Wide {
        long l;
        double d;
        int tag;
        Wide(long l, double d) { this.l = l; this.d = d; }
    }

    static final class Acc {
        int total;
        int count;
    }

    static final class Node {
        int v;
        Node next;
        Node(int v) { this.v = v; }
    }

    static void i_gc() { System.gc(); }
    static boolean i_rare(int i) { return i % 97 == 13; }

    static int points(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            Point p = new Point(i, i * 2);
            Point q = new Point(p.y + 1, p.x - 1);
            s += p.dot(q) ^ q.x;
            if ((i & 127) == 0)
                i_gc();
        }
        return s;
    }

    static int previous(int n) {
        int s = 0;
        Point prev = null;
        for (int i = 0; i < n; i++) {
            Point p = new Point(i, -i);
            if (prev != null)
                s += prev.x * 3 + p.x;
            prev = p;
            if ((i & 63) == 0)
                i_gc();
        }
        return s;
    }

    static int chain(int n) {
        Node head = null;
        for (int i = 0; i < n; i++) {
            Node x = new Node(i);
            x.next = head;
            head = x;
        }
        int s = 0, len = 0;
        for (Node x = head; x != null && len <= n; x = x.next) {
            s = s * 31 + x.v;
            len++;
        }
        return s + len;
    }

    static int counted(int n) {
        Acc a = new Acc();
        for (int i = 0; i < n; i++) {
            a.total += i;
            a.count++;
        }
        return a.total * 7 + a.count;
    }

    static long wide(int n) {
        long s = 0;
        for (int i = 0; i < n; i++) {
            Wide w = new Wide(0x100000000L * i + 5, i * 0.5);
            w.tag = i;
            s += w.l + (long) (w.d * 4) + w.tag;
            if ((i & 255) == 0)
                i_gc();
        }
        return s;
    }

    static int guarded(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            Point p = new Point(i, i + 7);
            try {
                if (i_rare(i))
                    throw new IllegalStateException("rare " + i);
                s += p.x;
            } catch (IllegalStateException e) {
                s += p.y * 1000;
            }
        }
        return s;
    }

    static int pairs(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int[] p = {i, i * 3};
            s += p[0] * 7 + p[1] + p.length;
            if ((i & 127) == 0)
                i_gc();
        }
        return s;
    }

    static long longs(int n) {
        long s = 0;
        for (int i = 0; i < n; i++) {
            long[] w = {0x100000001L * i, -i};
            w[1] += w[0] >>> 3;
            s += (w[0] ^ w[1]) + w.length;
            if ((i & 127) == 0)
                i_gc();
        }
        return s;
    }

    static double doubles(int n) {
        double s = 0;
        for (int i = 0; i < n; i++) {
            double[] d = new double[3];
            d[0] = i * 0.25;
            d[2] = d[0] + 1.5;
            s += d[0] * d[2] - d[1] + d.length;
        }
        return s;
    }

    static int narrow(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            byte[] b = new byte[2];
            char[] c = {'a', (char) (40000 + i)};
            short[] h = new short[1];
            boolean[] z = {true, (i & 1) == 0};
            b[0] = (byte) (i * 7);
            b[1] = (byte) 200;
            h[0] = (short) (i * 1000);
            s += b[0] + (b[1] & 0xff) + c[1] + c[0] + h[0] + (z[1] ? 5 : 3);
        }
        return s;
    }

    static String refs(int n) {
        int s = 0;
        String last = "";
        for (int i = 0; i < n; i++) {
            String[] r = new String[2];
            r[0] = (i & 1) == 0 ? "even" : "odd";
            if (r[1] == null)
                s += r[0].length();
            Object[] o = {r[0], null};
            if (o[1] == null && o[0] == r[0])
                last = r[0];
            if ((i & 127) == 0)
                i_gc();
        }
        return last + s;
    }

    static int pristine(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            Object[] t = new Object[2];
            long[] w = new long[2];
            w[0] = i;
            if (t[1] == null && t.length == 2)
                s += (int) (w[0] + w[1]) & 7;
        }
        return s;
    }

    static int typed(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            String[] r = new String[2];
            r[0] = "even";
            r[1] = null;
            Object[] o = {Integer.valueOf(i & 7), r[0], new Point(i, 1)};
            Point[] p = {new Point(i, 2), null};
            s += r[0].length() + (r[1] == null ? 1 : 0) + ((Integer) o[0]).intValue() + p[0].x + p.length;
            if (o[1] == r[0] && ((Point) o[2]).y == 1)
                s += 3;
            if ((i & 127) == 0)
                i_gc();
        }
        return s;
    }

    static int mismatch(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            Object[] a = new String[1];
            Number[] b = new Integer[1];
            try {
                a[0] = (i & 1) == 0 ? "ok" : new Point(i, i);
                s += 1;
            } catch (ArrayStoreException e) {
                s += 100;
            }
            try {
                if ((i & 3) == 0)
                    b[0] = Long.valueOf(i);
                else
                    b[0] = Integer.valueOf(i);
                s += b[0].intValue() & 1;
            } catch (ArrayStoreException e) {
                s += 1000;
            }
            a = new String[1];
            try {
                a[0] = new Object();
            } catch (ArrayStoreException e) {
                s += 7;
            }
            s += a.length;
        }
        return s;
    }

    static String floats(int n) {
        float fs = 0;
        double ds = 0;
        String z = "";
        for (int i = 0; i < n; i++) {
            float[] f = new float[10];
            double[] d = new double[9];
            f[1] = i * 0.5f;
            d[1] = i * 0.25;
            fs += f[1] - f[0];
            ds += d[1] - d[0];
            if (i == n - 1)
                z = (1 / f[0]) + " " + (1 / d[0]) + " " + f.length + d.length;
        }
        return fs + " " + ds + " " + z;
    }

    static int outer(int n) {
        int[] acc = new int[2];
        for (int i = 0; i < n; i++) {
            acc[0] += i;
            acc[1] ^= i * 31;
        }
        return acc[0] * 3 + acc[1] + acc.length;
    }

    static int outside(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int[] a = {i, i + 1};
            try {
                s += a[2];
            } catch (ArrayIndexOutOfBoundsException e) {
                s += a[0] + a[1];
            }
            try {
                s += a[-1];
            } catch (ArrayIndexOutOfBoundsException e) {
                s += 3;
            }
        }
        return s;
    }

    static int varIndex(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int[] a = {i, i * 5, 7};
            s += a[i % 3] + a.length;
        }
        return s;
    }

    static int[] kept;

    static void keep(int[] a) { kept = a; }
    static void i_keep(int[] a) { kept = a; }

    static int handed(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int[] a = {i, 2 * i};
            if ((i & 15) == 0)
                keep(a);
            a[0] += 1;
            s += a[0] + a[1];
        }
        int[] b = {n, 1};
        i_keep(b);
        b[1] = 9;
        return s + kept[0] * 100 + kept[1];
    }

    static int locked(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            synchronized (new Object()) {
                s += i & 3;
            }
        }
        return s;
    }

    public static void main(String[] args) {
        for (int round = 0; round < 6; round++) {
            int n = 300 + round * 50;
            System.out.println("points " + points(n));
            System.out.println("previous " + previous(n));
            System.out.println("chain " + chain(n));
            System.out.println("counted " + counted(n));
            System.out.println("wide " + wide(n));
            System.out.println("guarded " + guarded(n));
            System.out.println("locked " + locked(n));
            System.out.println("pairs " + pairs(n));
            System.out.println("longs " + longs(n));
            System.out.println("doubles " + doubles(n));
            System.out.println("narrow " + narrow(n));
            System.out.println("refs " + refs(n));
            System.out.println("pristine " + pristine(n));
            System.out.println("typed " + typed(n));
            System.out.println("mismatch " + mismatch(n));
            System.out.println("floats " + floats(n));
            System.out.println("outer " + outer(n));
            System.out.println("outside " + outside(n));
            System.out.println("varIndex " + varIndex(n));
            System.out.println("handed " + handed(n));
        }
    }
}
