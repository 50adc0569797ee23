// Small calls in a hot loop inside a try region, and small callees with handlers of their own:
// the cost of the calls, which inlining takes away now that methods with handlers inline too.
// The loop's method is called often enough to be compiled at the default threshold.
public class GuardedCalls {
    static int failures;

    static int square(int x) {
        return x * x;
    }

    static int clamp(int v, int lo, int hi) {
        return v < lo ? lo : v > hi ? hi : v;
    }

    static int divide(int a, int b) {
        if (b == 0)
            throw new IllegalArgumentException("zero divisor");
        return a / b;
    }

    // A callee with a handler: a zero divisor counts as a failure.
    static int ratio(int a, int b) {
        try {
            return divide(a, b);
        } catch (IllegalArgumentException e) {
            failures++;
            return 0;
        }
    }

    static long run(int n) {
        long acc = 0;
        try {
            for (int i = 0; i < n; i++) {
                acc += clamp(square(i & 63) - square((i >> 3) & 63), -1000, 1000);
                acc += ratio(i, (i & 1023) + 1);
            }
        } catch (IllegalStateException e) {
            acc = -1;
        }
        return acc;
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        long total = 0;
        for (int r = 0; r < 20000; r++)
            total += run(n) + ratio(r, r & 1023);
        System.out.println("total " + total + " failures " + failures);
    }
}
