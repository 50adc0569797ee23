package vj;

// Counted loops of the shapes ordinary code has, for the DAG optimizer's check elimination under
// the default options: loops to the array's length (no check left), loops to a bound that is not
// the length (versioned: the common loop without checks, a rare copy with them), and runs past the
// end of the array, where the exception must come after exactly the stores that fit.
public class DagLoops {
    static int sumInt(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++) {
            s += a[i];
        }
        return s;
    }

    static double sumDouble(double[] a) {
        double s = 0;
        for (int i = 0; i < a.length; i++) {
            s += a[i];
        }
        return s;
    }

    static int sumTo(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += a[i];
        }
        return s;
    }

    static int sumOther(int[] a, int n) {
        int s = 0;
        for (int i = 0; n > i; i++) {
            s += a[i];
        }
        return s;
    }

    static int sumDown(int[] a) {
        int s = 0;
        for (int i = a.length - 1; i >= 0; i--) {
            s = s * 3 + a[i];
        }
        return s;
    }

    static int ahead(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length - 2; i++) {
            s += a[i + 2] - a[i];
        }
        return s;
    }

    static int nested(int[][] m, int n) {
        int s = 0;
        for (int r = 0; r < m.length; r++) {
            int[] row = m[r];
            for (int i = 0; i < n; i++) {
                row[i] += r;
                s += row[i];
            }
        }
        return s;
    }

    // every pair once: the inner loop starts one past the outer counter
    static int pairs(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++)
            for (int j = i + 1; j < a.length; j++)
                s += a[i] * a[j] - j;
        return s;
    }

    static int twoLatches(int[] a, int n) {
        int s = 0;
        int i = 0;
        while (i < n) {
            if (a[i] < 0) {
                s -= a[i];
                i++;
                continue;
            }
            s += a[i];
            i++;
        }
        return s;
    }

    static int shared(int[] a, int rows, int step) {
        int s = 0;
        int i = 0;
        int r = 0;
        int lim = step;
        do {
            do {
                s += a[i];
                i++;
            } while (i < lim);
            lim += step;
            r++;
        } while (r < rows);
        return s;
    }

    static int filter3(int[] a, int[] f, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            for (int k = 0; k < 3; k++) {
                s += a[i + k] * f[k];
            }
        }
        return s;
    }

    // four and eight taps: one trip and five trips more than full unrolling takes
    static int filter4(int[] a, int[] f, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int t = 0;
            for (int k = 0; k < 4; k++) {
                t += a[i + k] * f[k];
            }
            s += t >> 2;
        }
        return s;
    }

    static int filter8(int[] a, int[] f, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int t = 0;
            for (int k = 0; k < 8; k++) {
                t += a[i + k] * f[k];
            }
            s += t >> 2;
        }
        return s;
    }

    static int squares(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += a[i] * a[i];
        }
        return s;
    }

    static void store(int[] a, int lo, int n) {
        for (int i = lo; i < n; i++) {
            a[i] = i * 7 + 1;
        }
    }

    static void doStore(int[] a, int lo, int n) {
        int i = lo;
        do {
            a[i] = i * 3;
            i++;
        } while (i < n);
    }

    static void show(String tag, int[] a) {
        StringBuilder b = new StringBuilder(tag);
        for (int i = 0; i < a.length; i++) {
            b.append(' ').append(a[i]);
        }
        System.out.println(b);
    }

    static void tryStore(int[] a, int lo, int n) {
        java.util.Arrays.fill(a, -1);
        try {
            store(a, lo, n);
            show("store " + lo + ".." + n, a);
        } catch (ArrayIndexOutOfBoundsException e) {
            show("store " + lo + ".." + n + " threw", a);
        }
    }

    static void tryDoStore(int[] a, int lo, int n) {
        java.util.Arrays.fill(a, -1);
        try {
            doStore(a, lo, n);
            show("do-store " + lo + ".." + n, a);
        } catch (ArrayIndexOutOfBoundsException e) {
            show("do-store " + lo + ".." + n + " threw", a);
        }
    }

    static void tryNested(int[][] m, int n) {
        try {
            System.out.println("nested " + n + " " + nested(m, n));
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("nested " + n + " threw, rows " + m[0][m[0].length - 1] + " " + m[1][0]);
        }
    }

    static int[] w0(int[] v, int r) {
        return r % 3 == 0 ? v : java.util.Arrays.copyOf(v, r % 7);
    }

    public static void main(String[] args) {
        int[] v = new int[40];
        double[] dv = new double[40];
        for (int i = 0; i < v.length; i++) {
            v[i] = (i * 37) % 23 - 7;
            dv[i] = v[i] * 0.75;
        }
        int[] f = {3, -1, 2}, f8 = {3, -1, 2, 5, -4, 1, 6, -2};
        int[][] m = new int[4][9];
        long t = 0;
        double dt = 0;
        for (int r = 0; r < 30; r++) {
            int n = 30 + r % 8;
            t += sumInt(v) + sumTo(v, n) + sumOther(v, n) + sumDown(v) + ahead(v);
            t += nested(m, 1 + r % 9) + twoLatches(v, n) + filter3(v, f, n) + squares(v, n);
            t += shared(v, 1 + r % 4, 1 + r % 10) + pairs(w0(v, r));
            t += filter4(v, f8, n - 3) + filter8(v, f8, n - 7);
            dt += sumDouble(dv);
            store(v, r % 4, n);
            doStore(v, r % 5, n - r % 7);
        }
        System.out.println("total " + t + " " + dt);
        System.out.println("empty " + sumInt(new int[0]) + " " + sumDouble(new double[0]) + " " + sumTo(v, 0)
                + " " + sumOther(v, -3) + " " + sumDown(new int[0]) + " " + ahead(new int[1]) + " "
                + twoLatches(v, 0) + " " + filter3(v, f, 0) + " " + squares(v, -1) + " " + pairs(new int[0]) + " "
                + pairs(new int[1]) + " " + filter4(v, f8, 0) + " " + filter8(v, f8, -2));
        int[] w = new int[6];
        w[1] = 5;
        w[4] = -9;
        System.out.println("short " + sumTo(w, 6) + " " + sumOther(w, 6) + " " + twoLatches(w, 6) + " "
                + filter3(w, f, 4) + " " + squares(w, 6) + " " + ahead(w) + " " + sumDown(w) + " " + filter4(w, f8, 3));
        String[] names = {"sumTo", "sumOther", "twoLatches", "filter3", "squares", "shared", "filter4", "filter4 taps",
                          "filter8"};
        for (int k = 0; k < names.length; k++) {
            try {
                int r;
                switch (k) {
                case 0: r = sumTo(w, 7); break;
                case 1: r = sumOther(w, 9); break;
                case 2: r = twoLatches(w, 8); break;
                case 3: r = filter3(w, f, 5); break;
                case 4: r = squares(w, 7); break;
                case 6: r = filter4(w, f8, 4); break;
                case 7: r = filter4(w, f, 2); break;
                case 8: r = filter8(v, f8, 34); break;
                default: r = shared(w, 3, 2) + shared(w, 4, 2); break;
                }
                System.out.println(names[k] + " past the end " + r);
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println(names[k] + " past the end threw");
            }
        }
        try {
            System.out.println(sumInt(null));
        } catch (NullPointerException e) {
            System.out.println("null array");
        }
        int[] s = new int[7];
        tryStore(s, 0, 7);
        tryStore(s, 2, 5);
        tryStore(s, 0, s.length + 4);
        tryStore(s, 3, 12);
        tryStore(s, -2, 4);
        tryStore(s, Integer.MAX_VALUE - 1, Integer.MAX_VALUE);
        tryStore(s, Integer.MIN_VALUE, Integer.MIN_VALUE + 2);
        tryDoStore(s, 0, 7);
        tryDoStore(s, 2, 5);
        tryDoStore(s, 5, 2);
        tryDoStore(s, 4, 10);
        tryDoStore(s, Integer.MAX_VALUE, Integer.MIN_VALUE + 3);
        tryDoStore(s, Integer.MAX_VALUE - 1, Integer.MIN_VALUE + 3);
        tryDoStore(s, 1 << 30, 3);
        tryDoStore(s, -1, 4);
        tryDoStore(s, Integer.MIN_VALUE, Integer.MIN_VALUE + 2);
        tryNested(m, 9);
        tryNested(m, 10);
        m[2] = new int[3];
        tryNested(m, 5);
    }
}
