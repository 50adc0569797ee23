package qd;

// Small methods whose quadruples the end-to-end test compares.
public class Ops {
    static int add(int a, int b) { return a + b; }

    static long widen(int a, long b) { return a * b; }

    static int sum(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++)
            s += a[i];
        return s;
    }

    static boolean less(double x, float y) { return x < y; }
}
