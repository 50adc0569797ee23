package vj;

// Array loops for the DAG optimizer's check elimination: a counted loop up to the array's length
// (its bound and null checks provable), a store loop up to an unknown bound (versioned: a test in
// front of the loop, a copy with the checks when it fails), run with bounds inside the array and
// past its end, where the exception must come after exactly the stores that fit.
public class DagChecks {
    static int sum(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++) {
            s += a[i];
        }
        return s;
    }

    static void fill(int[] a, int lo, int n) {
        for (int i = lo; i < n; i++) {
            a[i] = i;
        }
    }

    static int rows(int[][] m, int n) {
        int s = 0;
        for (int r = 0; r < m.length; r++) {
            int[] row = m[r];
            for (int i = 0; i < n; i++) {
                row[i] = r + i;
            }
            s += row[n - 1];
        }
        return s;
    }

    static int grid(int[] a, int w, int h) {
        int s = 0;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                s += a[y * w + x];
            }
        }
        return s;
    }

    // a triangular nest: the inner loop starts past the outer index and runs to the bound the
    // outer one has, so the lengths that cover the inner indexes cover the outer one too
    static int triangle(int[] a, int[] b, int n) {
        int s = 0;
        for (int i = 0; i < 5; i++) {
            for (int j = i + 1; j < 5; j++) {
                s += a[i] * b[j] - a[j] + b[i] * n;
            }
        }
        return s;
    }

    static void show(String tag, int[] a) {
        StringBuilder b = new StringBuilder(tag);
        for (int i = 0; i < a.length; i++) {
            b.append(' ').append(a[i]);
        }
        System.out.println(b);
    }

    static void tryFill(int[] a, int lo, int n) {
        java.util.Arrays.fill(a, -1);
        try {
            fill(a, lo, n);
            show("fill " + lo + ".." + n, a);
        } catch (ArrayIndexOutOfBoundsException e) {
            show("fill " + lo + ".." + n + " threw", a);
        }
    }

    public static void main(String[] args) {
        int[] v = new int[12];
        for (int i = 0; i < v.length; i++) {
            v[i] = (i * 37) % 23 - 5;
        }
        long total = 0;
        for (int r = 0; r < 40; r++) {
            total += sum(v);
            fill(v, r % 5, v.length - (r % 3));
        }
        System.out.println("total " + total + " sum " + sum(v) + " empty " + sum(new int[0]));
        try {
            System.out.println(sum(null));
        } catch (NullPointerException e) {
            System.out.println("null array");
        }
        int[][] m = new int[5][6];
        long rs = 0;
        for (int r = 0; r < 30; r++) {
            rs += rows(m, 1 + r % 6) + grid(v, 3, 4) + grid(v, 4, 3);
        }
        System.out.println("rows " + rs + " " + rows(m, 6) + " grid " + grid(v, 6, 2));
        try {
            System.out.println(rows(m, 7));
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("rows past the end, row 0: " + m[0][5] + " row 1: " + m[1][5]);
        }
        try {
            System.out.println(grid(v, 5, 3));
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("grid past the end");
        }
        m[3] = new int[2];
        try {
            System.out.println(rows(m, 4));
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("short row 3: " + m[2][3] + " " + m[3][1]);
        }
        int[] t5 = {3, -1, 4, 1, -5}, t9 = {2, 7, -1, 8, 2, 8, 1, 8, 2};
        long ts = 0;
        for (int r = 0; r < 40; r++) {
            ts += triangle(t5, t9, r) + triangle(t9, t5, -r);
        }
        System.out.println("triangle " + ts);
        try {
            System.out.println(triangle(t5, new int[4], 1));
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("triangle past the end of a short array");
        }
        try {
            System.out.println(triangle(null, t5, 1));
        } catch (NullPointerException e) {
            System.out.println("triangle of a null array");
        }
        int[] w = new int[7];
        tryFill(w, 0, 7);
        tryFill(w, 2, 5);
        tryFill(w, 5, 2);
        tryFill(w, 0, w.length + 5);
        tryFill(w, 3, 9);
        tryFill(w, -2, 4);
        tryFill(w, 6, 6);
        tryFill(w, Integer.MAX_VALUE - 1, Integer.MAX_VALUE);
        tryFill(w, Integer.MIN_VALUE, Integer.MIN_VALUE + 2);
        try {
            fill(null, 0, 3);
        } catch (NullPointerException e) {
            System.out.println("null fill");
        }
        fill(null, 3, 3);
        System.out.println("empty null fill");
    }
}
