package vj;

// Callees with handlers of their own, inlined at calls that the caller reaches only through one
// of its own handlers (its try block ends in a throw), with values of the caller on the operand
// stack below the call: the callee's handler must keep them. The shapes: int, long, float,
// double and reference results; the caller's values of every kind below the call; handlers
// that rethrow; nested try regions in caller and callee; a synchronized instance callee with a
// handler; the same calls reached by a try block that completes normally.
public class InlinedCatchPaths {
    static int seen;

    static int div(int a, int b) {
        try { return a / b; } catch (ArithmeticException e) { return -1; }
    }

    static long ldiv(long a, long b) {
        try { return a / b; } catch (ArithmeticException e) { return -2L; }
    }

    static float fat(float[] a, int i) {
        try { return a[i]; } catch (ArrayIndexOutOfBoundsException e) { return -3.5f; }
    }

    static double dat(double[] a, int i) {
        try { return a[i]; } catch (ArrayIndexOutOfBoundsException e) { return -4.25; }
    }

    static String str(Object o) {
        try { return o.toString(); } catch (NullPointerException e) { return "null!"; }
    }

    // A handler that rethrows another exception.
    static int strict(int a, int b) {
        try { return a / b; } catch (ArithmeticException e) { throw new IllegalStateException("div " + a); }
    }

    // Nested try regions inside the callee.
    static int nestedDiv(int a, int b, int[] arr) {
        try {
            try { return a / b + arr[a]; } catch (ArithmeticException e) { return arr[b + 7]; }
        } catch (ArrayIndexOutOfBoundsException e) {
            return -5;
        }
    }

    private int count;

    // A synchronized instance callee with a handler.
    private synchronized int guarded(int a, int b) {
        count++;
        try { return a / b; } catch (ArithmeticException e) { return -6; }
    }

    // The caller's try block ends in a throw: the calls are reached through its handler only.
    static void afterThrow(int k) {
        try { throw new IllegalStateException(); } catch (RuntimeException e) { seen++; }
        System.out.println(div(5, k));
    }

    static String values(int k, float[] fa, double[] da) {
        try { throw new IllegalArgumentException("v" + k); } catch (IllegalArgumentException e) { seen++; }
        long big = 1L << 40;
        double half = 0.5;
        // long, double, int and reference values of the caller below each inlined call
        return (big + ldiv(k * 1000L, k - 2)) + " " + (half + fat(fa, k)) + " " + (k + dat(da, k)) + " "
                + ("<" + str(k == 3 ? null : (Object) ("o" + k)) + ">");
    }

    static int rethrown(int k) {
        try {
            try { throw new UnsupportedOperationException(); } catch (UnsupportedOperationException e) { seen++; }
            return 10 + strict(k, k - 1);
        } catch (IllegalStateException e) {
            return -100 - k;
        }
    }

    static int nested(int k, int[] arr) {
        try {
            try { throw new IllegalStateException(); } finally { seen++; }
        } catch (IllegalStateException e) {
            return 1000 + nestedDiv(k, k % 3, arr);
        }
    }

    int synced(int k) {
        try { throw new IllegalStateException(); } catch (IllegalStateException e) { seen++; }
        return k * 100 + guarded(k, k - 2);
    }

    // The same calls from a try block that completes normally.
    static int normal(int k) {
        try { seen += k < 0 ? 1 : 0; } catch (RuntimeException e) { seen++; }
        return 7 * div(k, k - 1) + (int) ldiv(k, k - 3);
    }

    public static void main(String[] args) {
        float[] fa = { 1.5f, 2.5f, 3.5f };
        double[] da = { 0.25, 0.75 };
        int[] arr = { 3, 4, 5, 6, 7, 8, 9, 10 };
        InlinedCatchPaths p = new InlinedCatchPaths();
        for (int k = 0; k < 5; k++) {
            afterThrow(k);
            System.out.println("values " + values(k, fa, da));
            System.out.println("rethrown " + rethrown(k));
            System.out.println("nested " + nested(k, arr));
            System.out.println("synced " + p.synced(k));
            System.out.println("normal " + normal(k));
        }
        System.out.println("seen " + seen + " count " + p.count);
    }
}
