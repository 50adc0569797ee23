package vj;

// Methods for the list scheduler of the DAG optimizer: a chain of products whose head should go
// first though another value is computed before it in the source, and array lengths compared in
// loops (also of a null array, which throws).
public class DagSched {
    static int chain(int x, int y) {
        int a = x + 1;
        int b = y * 2;
        int c = b * 3;
        int d = c * 5;
        return a + d;
    }

    static int above(int[] v, int k) {
        int n = 0;
        for (int i = 0; i < v.length; i++) {
            if (v[i] > k) {
                n++;
            }
        }
        return n;
    }

    static long sum(int[] v) {
        long s = 0;
        for (int i = v.length - 1; i >= 0; i--) {
            s += v[i];
        }
        return s;
    }

    public static void main(String[] args) {
        int[] v = new int[40];
        for (int i = 0; i < v.length; i++) {
            v[i] = (i * 37) % 23 - 5;
        }
        long total = 0;
        for (int r = 0; r < 30; r++) {
            total += chain(r, r - 3) + above(v, r % 7) + sum(v);
        }
        System.out.println("total " + total);
        System.out.println("chain " + chain(4, -9) + " above " + above(v, 2) + " sum " + sum(v));
        try {
            System.out.println(above(null, 1));
        } catch (NullPointerException e) {
            System.out.println("null array");
        }
    }
}
