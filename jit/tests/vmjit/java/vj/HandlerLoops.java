package vj;

// Loops in methods with exception handlers. copyAfterTry and copyPlain differ only by a try
// region around a call ahead of the loop; the handlers of the other methods read locals that
// the loops around or inside their try regions change, and exceptions come from the loops'
// own instructions and from small callees.
public class HandlerLoops {
    static int calls;

    // Recursive, so that no caller has it in line: both copy methods make the same call.
    static int probe(int k) {
        calls++;
        if (k < 0)
            throw new IllegalArgumentException("negative " + k);
        if (k > 1)
            return probe(k - 2) + 2;
        return k;
    }

    static int copyAfterTry(int[] src, int[] dst, int k) {
        int n = 0;
        try {
            n = probe(k);
        } catch (IllegalArgumentException e) {
            n = -1;
        }
        for (int i = 0; i < src.length; i++)
            dst[i] = src[i];
        return n;
    }

    static int copyPlain(int[] src, int[] dst, int k) {
        int n = probe(k);
        for (int i = 0; i < src.length; i++)
            dst[i] = src[i];
        return n;
    }

    static int divide(int a, int b) { return a / b; }

    static int length(String s) { return s.length(); }

    // The handler reads i, sum and last: the loop runs inside the try region.
    static String scan(int[] a, int stopAt) {
        int i = 0, sum = 0, last = -1;
        try {
            for (i = 0; i < a.length + 2; i++) {
                last = 100 / a[i];
                sum += last;
                if (i == stopAt)
                    throw new IllegalStateException("stop");
            }
        } catch (ArithmeticException e) {
            return "div i=" + i + " sum=" + sum + " last=" + last;
        } catch (ArrayIndexOutOfBoundsException e) {
            return "bounds i=" + i + " sum=" + sum + " last=" + last;
        } catch (IllegalStateException e) {
            return "stop i=" + i + " sum=" + sum + " last=" + last;
        }
        return "none";
    }

    // The loop is outside the try region: acc changes ahead of the region on every trip and the
    // handler reads it; the exception comes from a small callee.
    static int innerTry(int[] a) {
        int caught = 0, acc = 0;
        for (int i = 0; i < a.length; i++) {
            int k = a[i];
            acc += k * 3;
            try {
                acc += divide(60, k);
            } catch (ArithmeticException e) {
                caught += i + acc;
            }
        }
        return caught * 1000 + acc;
    }

    // A null from a callee in the middle of a counting loop.
    static String lengths(String[] s) {
        int total = 0, i = 0;
        try {
            for (; i < s.length; i++)
                total += length(s[i]);
        } catch (NullPointerException e) {
            return "null at " + i + " after " + total;
        }
        return "total " + total;
    }

    // A synchronized block (a handler of its own) and a loop after it.
    static long lockedThenSum(Object lock, int[] a) {
        int seen;
        synchronized (lock) {
            seen = calls;
        }
        long s = 0;
        for (int i = 0; i < a.length; i++)
            s += a[i] * (long) (i + 1);
        return s + seen;
    }

    public static void main(String[] args) {
        int[] src = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7};
        int[] dst = new int[src.length];
        int[] zeros = {4, 2, 0, 7, 0, 1};
        String[] words = {"alpha", "be", "gamma", null, "delta"};
        Object lock = new Object();
        long check = 0;
        for (int round = 0; round < 6; round++) {
            int k = round == 4 ? -3 : round;
            int r1 = copyAfterTry(src, dst, k);
            int s1 = 0;
            for (int v : dst)
                s1 = s1 * 31 + v;
            java.util.Arrays.fill(dst, 0);
            int r2 = round == 4 ? -1 : copyPlain(src, dst, k);
            check = check * 7 + r1 + r2 + s1;
            System.out.println("copy " + round + ": " + r1 + " " + r2 + " " + s1);
            System.out.println(scan(zeros, 9) + " | " + scan(src, round) + " | " + scan(src, 99));
            System.out.println("inner " + innerTry(zeros) + " " + innerTry(src));
            System.out.println(lengths(words) + " | " + lengths(new String[] {"x", "yz"}));
            System.out.println("locked " + lockedThenSum(lock, src));
        }
        System.out.println("check " + check + " calls " + calls);
    }
}
