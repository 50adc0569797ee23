package ir;

// Methods that call themselves, one shape each.
public class Self {
    int base;
    Self other;

    // A call whose result is returned at once.
    static int tail(int n, int a) {
        if (n == 0)
            return a;
        return tail(n - 1, a + n);
    }

    // n * f(n - 1): the one call combined with a value before it is returned.
    static int combined(int n) {
        if (n <= 1)
            return 1;
        return n * combined(n - 1);
    }

    // A call whose result is used otherwise.
    static long scaled(int n) {
        if (n <= 0)
            return 1;
        return scaled(n - 1) * 3 + n;
    }

    static int two(int n) {
        if (n < 2)
            return n;
        return two(n - 1) + two(n - 2);
    }

    // A tail call and a call whose result is used.
    static int both(int n, int s) {
        if (n == 1)
            return s;
        if ((n & 1) == 0)
            return both(n / 2, s + 1);
        return 1 + both(3 * n + 1, s) * 1;
    }

    // No return but through the call.
    static void endless(int n) {
        endless(n + 1);
    }

    static int inTry(int n) {
        try {
            if (n <= 0)
                throw new IllegalStateException();
            return inTry(n - 1) + 1;
        } catch (RuntimeException e) {
            return 0;
        }
    }

    static int afterTry(int n, int a) {
        try {
            a += 10 / n;
        } catch (ArithmeticException e) {
            a--;
        }
        if (n <= 0)
            return a;
        return afterTry(n - 1, a);
    }

    static int usedAfterTry(int n) {
        int d;
        try {
            d = 10 / n;
        } catch (ArithmeticException e) {
            d = -1;
        }
        if (n <= 0)
            return d;
        return usedAfterTry(n - 1) * 2 + d;
    }

    private synchronized int syncThis(int n) {
        if (n == 0)
            return base;
        return syncThis(n - 1) * 2 + 1;
    }

    private synchronized int syncTail(int n, int a) {
        if (n == 0)
            return a;
        return syncTail(n - 1, a + base);
    }

    private synchronized int syncOther(int n) {
        if (n == 0 || other == null)
            return base;
        return other.syncOther(n - 1) * 2 + 1;
    }

    // Runs every shape once.
    public static int warm(int n) {
        Self s = new Self();
        s.other = new Self();
        int r = tail(n, 0) + combined(n) + (int) scaled(n) + two(n) + both(n + 1, 0) + inTry(n) + afterTry(n, 0) +
                usedAfterTry(n) + s.syncThis(n) + s.syncTail(n, 1) + s.syncOther(n);
        try {
            endless(0);
        } catch (StackOverflowError e) {
            r++;
        }
        return r;
    }
}
