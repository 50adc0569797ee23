package vj;

// Array loops whose indexes, bounds and strides reach the ends of the int range. Every kernel is
// first called with ordinary values until it runs compiled, then with a table of values near
// the limits: each row prints the result or the exception's message, and the contents of the
// target array (stores done before an exception stay). The arrays allocated just before and
// just after the target must stay untouched by every row.
public class BoundEdges {
    static final int MAX = Integer.MAX_VALUE, MIN = Integer.MIN_VALUE;
    static int[] before, t, after;

    static int window(int[] a, int base, int n) { int s = 0; for (int i = 0; i < n; i++) s += a[base + i]; return s; }
    static int fillWindow(int[] a, int base, int n) { for (int i = 0; i < n; i++) a[base + i] = i + 1; return n; }
    static int nearMax(int[] a, int lo, int hi) { int s = 0; for (int i = lo; i < hi; i++) s += a[i + 2147483640]; return s; }
    static int nearMin(int[] a, int lo, int hi) { int s = 0; for (int i = lo; i < hi; i++) s += a[i - 2147483640]; return s; }
    static int quarter(int[] a, int lo, int hi) { int s = 0; for (int i = lo; i < hi; i++) s += a[i + 0x20000000]; return s; }
    static int quarterStore(int[] a, int lo, int hi) { for (int i = lo; i < hi; i++) a[i - 0x20000000] = i; return hi - lo; }
    static int offset(int[] a, int c, int n) { int s = 0; for (int i = 0; i < n; i++) s += a[i + c]; return s; }
    static int down(int[] a, int hi, int lo) { int s = 0; for (int i = hi; i >= lo; i--) s += a[i]; return s; }
    static int downWindow(int[] a, int base, int n) { for (int i = n - 1; i >= 0; i--) a[base + i] = i + 7; return n; }
    static int downTo(int[] a, int hi, int lo) { int s = 0; for (int i = hi; i > lo; i--) s += a[i - 1]; return s; }
    static int stride2(int[] a, int lo, int hi) { int s = 0; for (int i = lo; i < hi; i += 2) s += a[i]; return s; }
    static int stride3(int[] a, int lo, int hi) { for (int i = lo; i < hi; i += 3) a[i] = i; return hi; }
    static int stride3Down(int[] a, int hi, int lo) { int s = 0; for (int i = hi; i >= lo; i -= 3) s += a[i]; return s; }
    static int scaled(int[] a, int base, int n) { int s = 0, lim = n * 3; for (int i = 0; i < lim; i += 3) s += a[base + i]; return s; }
    static int inclusive(int[] a, int lo, int hi) { int s = 0; for (int i = lo; i <= hi; i++) s += a[i]; return s; }
    static int nextTest(int[] a, int lo, int n) { int s = 0; for (int i = lo; i + 1 < n; i++) s += a[i + 1]; return s; }
    static int nextStore(int[] a, int lo, int n) { for (int i = lo; i + 2 < n; i++) a[i + 2] = i; return n; }
    static int toLength(int[] a, int lo, int d) { int s = 0; for (int i = lo; i < a.length + d; i++) s += a[i]; return s; }
    static int mirrored(int[] a, int n, int unused) { int s = 0; for (int i = 0; i < n; i++) s += a[n - 1 - i]; return s; }
    static int shifted(int[] a, int lo, int base) { int s = 0; for (int i = lo; i < lo + 4; i++) s += a[i - base]; return s; }
    static int sumLimit(int[] a, int p, int q) { for (int i = -1; i < p + q; i++) a[q - i + 0x20000000] = i; return p; }
    static int startWrap(int[] a, int p, int q) { for (int i = p + 9; i < a.length; i++) a[p - i - 1] = i + q; return p; }
    static int rows(int[] a, int off, int n) {
        int s = 0;
        for (int r = 0; r < 3; r++)
            for (int i = 0; i < n; i++) s += a[off + r * n + i];
        return s;
    }
    static int rowsStore(int[] a, int off, int n) {
        for (int r = 0; r < 2; r++)
            for (int i = 0; i < n; i++) a[off + r + i] = r * 10 + i;
        return n;
    }

    static int call(int k, int p, int q) {
        switch (k) {
        case 0: return window(t, p, q);
        case 1: return fillWindow(t, p, q);
        case 2: return nearMax(t, p, q);
        case 3: return nearMin(t, p, q);
        case 4: return quarter(t, p, q);
        case 5: return quarterStore(t, p, q);
        case 6: return offset(t, p, q);
        case 7: return down(t, p, q);
        case 8: return downWindow(t, p, q);
        case 9: return downTo(t, p, q);
        case 10: return stride2(t, p, q);
        case 11: return stride3(t, p, q);
        case 12: return stride3Down(t, p, q);
        case 13: return scaled(t, p, q);
        case 14: return inclusive(t, p, q);
        case 15: return nextTest(t, p, q);
        case 16: return nextStore(t, p, q);
        case 17: return toLength(t, p, q);
        case 18: return mirrored(t, p, q);
        case 19: return shifted(t, p, q);
        case 20: return rows(t, p, q);
        case 21: return rowsStore(t, p, q);
        case 22: return sumLimit(t, p, q);
        default: return startWrap(t, p, q);
        }
    }

    static final String[] NAMES = {"window", "fillWindow", "nearMax", "nearMin", "quarter", "quarterStore", "offset",
        "down", "downWindow", "downTo", "stride2", "stride3", "stride3Down", "scaled", "inclusive", "nextTest",
        "nextStore", "toLength", "mirrored", "shifted", "rows", "rowsStore", "sumLimit", "startWrap"};

    // Ordinary values, each row in bounds: the kernel's warm-up.
    static final int[][] HOT = {
        {0, 2, 5}, {1, 3, 6}, {2, -2147483640, -2147483632}, {3, 2147483640, 2147483647}, {4, -0x20000000, -0x20000000 + 10},
        {5, 0x20000000, 0x20000000 + 10}, {6, 4, 6}, {7, 9, 0}, {8, 1, 9}, {9, 10, 0}, {10, 0, 10}, {11, 1, 10},
        {12, 9, 0}, {13, 1, 3}, {14, 0, 9}, {15, -1, 10}, {16, -2, 10}, {17, 0, 0}, {18, 10, 0}, {19, 5, 3},
        {20, 1, 3}, {21, 2, 7}, {22, 0x20000000, -0x20000000 + 5}, {23, 3, 0},
    };

    // Values near the ends of the range: wrapping sums, bounds and strides.
    static final int[][] EDGE = {
        {0, MAX - 2, 5}, {0, MAX, 1}, {0, 8, MAX}, {0, MIN, 3}, {0, -1, 2}, {0, 5, MIN}, {0, MAX - 9, 10},
        {1, MAX - 2, 5}, {1, 7, MAX}, {1, MIN + 1, 2}, {1, -3, 4}, {1, 0x7ffffff0, 0x20},
        {2, 0, 3}, {2, 10, 12}, {2, -2147483640, -2147483629}, {2, MIN, MIN + 2},
        {3, 0, 3}, {3, -10, -8}, {3, 2147483645, MAX}, {3, MAX - 1, MAX},
        {4, 0, 2}, {4, -0x20000000 - 1, -0x20000000 + 2}, {4, MAX - 4, MAX}, {4, 0x60000000, 0x60000002},
        {5, 0x20000000 - 1, 0x20000000 + 2}, {5, MIN, MIN + 3}, {5, 0x20000005, 0x20000020},
        {6, MAX, 3}, {6, MAX - 1, 1}, {6, MIN, 2}, {6, 8, 5}, {6, 3, MAX}, {6, -1, 1}, {6, MIN + 1, MAX},
        {7, 9, MIN}, {7, MAX, 8}, {7, 2, -1}, {7, MIN + 1, MIN}, {7, 12, 5}, {7, 3, MAX},
        {8, MAX - 3, 5}, {8, 2, 9}, {8, -1, 3}, {8, MIN, 2}, {8, 0x7ffffffe, MAX},
        {9, 1, MIN}, {9, 11, 8}, {9, MIN + 1, MIN}, {9, MAX, MAX - 2},
        {10, MAX - 3, MAX}, {10, 8, MAX}, {10, MIN, MIN + 4}, {10, -1, 4}, {10, 0, MAX},
        {11, MAX - 4, MAX}, {11, 7, MAX}, {11, MIN, MIN + 1}, {11, -2, 3}, {11, 9, 13},
        {12, 9, MIN}, {12, MIN + 2, MIN}, {12, 10, 0}, {12, MAX, MAX - 5}, {12, 5, -3},
        {13, 8, 3}, {13, 0, 715827883}, {13, 1, 1431655766}, {13, MAX - 2, 2}, {13, 2, 4},
        {14, 5, MAX}, {14, MAX, MAX}, {14, MIN, MIN}, {14, 8, 10}, {14, -1, 0},
        {15, MAX, 3}, {15, -2, 5}, {15, MAX - 1, MAX}, {15, 7, MAX}, {15, MIN, MIN + 1},
        {16, MAX - 1, 5}, {16, -3, 4}, {16, 6, MAX}, {16, MAX - 2, MAX}, {16, MIN, MIN + 3},
        {17, 0, 1}, {17, 5, MAX}, {17, 8, MIN}, {17, -1, 0}, {17, MAX, 1}, {17, 9, 0x7ffffff6},
        {18, 11, 0}, {18, MIN, 0}, {18, 0, 0}, {18, MAX, 0}, {18, -1, 0},
        {19, MAX - 1, MIN}, {19, 5, MIN}, {19, MIN, MIN}, {19, 0, -7}, {19, MAX - 2, -3},
        {20, MAX - 3, 3}, {20, 0, 4}, {20, 4, 2}, {20, MIN, 1}, {20, 1, 0x40000000}, {20, -1, 2},
        {21, MAX - 1, 3}, {21, 0, 9}, {21, -1, 2}, {21, 5, 5}, {21, MIN, 4},
        {22, MIN + 2, -0x20000000}, {22, MAX, -0x20000000 + 3}, {22, -0x20000000 - 7, -0x20000000 + 2},
        {22, 0x40000000, 0x40000000}, {22, MIN, MIN},
        {23, MAX - 1, 0}, {23, MAX - 8, 5}, {23, MIN, 0}, {23, 1, 0}, {23, MAX, MIN},
    };

    static String show(int[] a) {
        StringBuilder b = new StringBuilder();
        for (int v : a) b.append(' ').append(v);
        return b.toString();
    }

    static void row(int[] r) {
        java.util.Arrays.fill(t, 0);
        for (int i = 0; i < t.length; i++) t[i] = i;
        String head = NAMES[r[0]] + "(" + r[1] + ", " + r[2] + ")";
        try {
            System.out.println(head + " = " + call(r[0], r[1], r[2]) + " |" + show(t));
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println(head + " ! " + e.getMessage() + " |" + show(t));
        }
        for (int i = 0; i < before.length; i++)
            if (before[i] != 0 || after[i] != 0) {
                System.out.println("  neighbours changed:" + show(before) + " /" + show(after));
                java.util.Arrays.fill(before, 0);
                java.util.Arrays.fill(after, 0);
                break;
            }
    }

    public static void main(String[] args) {
        before = new int[10];
        t = new int[10];
        after = new int[10];
        long sum = 0;
        for (int round = 0; round < 40; round++)
            for (int[] r : HOT) {
                for (int i = 0; i < t.length; i++) t[i] = i;
                sum += call(r[0], r[1], r[2]);
            }
        System.out.println("warm " + sum);
        for (int[] r : EDGE) row(r);
        for (int[] r : HOT) row(r);
    }
}
