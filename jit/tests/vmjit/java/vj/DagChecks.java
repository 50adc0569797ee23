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
