package vj;

// Methods that call themselves: calls whose result is returned at once (loops once compiled),
// int methods whose recursive result is combined with a value before it is returned (loops with
// accumulators), and other recursions (their body copied one level into itself). Each runs over a
// range of arguments; the methods with a side effect in their first block count their entries.
// Exceptions thrown one or two levels down print their stack traces (every frame with its line),
// synchronized recursions hold their monitors, and recursions through exception handlers unwind
// through them.
public class Recursion {
    static int entries;

    // Tail calls.
    static int acc(int n, int a) {
        if (n == 0)
            return a;
        return acc(n - 1, a + n);
    }

    static long gcd(long a, long b) {
        if (b == 0)
            return a;
        return gcd(b, a % b);
    }

    static double halve(double x, int steps) {
        if (steps == 0)
            return x;
        return halve(x / 2 + 0.25, steps - 1);
    }

    // The arguments swap places on every call.
    static int swapped(int a, int b, int n) {
        if (n == 0)
            return a * 100 + b;
        return swapped(b, a, n - 1);
    }

    static void countDown(int n) {
        entries++;
        if (n <= 0)
            return;
        countDown(n - 1);
    }

    // A tail call and a call whose result is used: the first becomes a jump, the other a call.
    static int collatz(int n, int steps) {
        if (n == 1)
            return steps;
        if ((n & 1) == 0)
            return collatz(n / 2, steps + 1);
        return 1 + collatz(3 * n + 1, steps) + 0 * steps;
    }

    // Combined results: n * f(n - 1), f(n - 1) + k, x - f(...), (x + f(...)) - l, (x * f(...)) * l.
    static int sum(int n) {
        if (n == 0)
            return 0;
        return n + sum(n - 1);
    }

    static int fact(int n) {
        entries++;
        if (n <= 1)
            return 1;
        return n * fact(n - 1);
    }

    static int plusK(int n, int k) {
        if (n <= 0)
            return k * 3;
        return plusK(n - 1, k + 1) + k;
    }

    static int alternate(int n) {
        if (n <= 0)
            return 17;
        return n - alternate(n - 1);
    }

    static int mixed(int n, int l) {
        entries++;
        if (n <= 0)
            return l;
        return (n - mixed(n - 1, l + 2)) + l;
    }

    static int products(int n, int l) {
        if (n <= 0)
            return 3;
        return (n * products(n - 1, l)) * l;
    }

    // Multiplication and addition mixed: not a shape that regroups.
    static int mulThenAdd(int n, int l) {
        if (n <= 0)
            return 5;
        return (n * mulThenAdd(n - 1, l)) + l;
    }

    // The first block holds a loop that runs no round; the method starts at a block that is
    // entered from inside the body too.
    static int loopFirst(int n) {
        entries++;
        int i = 0;
        while (i < 0)
            i++;
        if (n <= 0)
            return 1;
        return n * loopFirst(n - 1);
    }

    static int headLoop(int n) {
        do {
            entries++;
        } while (entries < 0);
        if (n <= 0)
            return 3;
        return n + headLoop(n - 1);
    }

    // Two calls of itself: the body is copied one level for each.
    static int fib(int n) {
        if (n < 2)
            return n;
        return fib(n - 1) + fib(n - 2);
    }

    static long depthSum(int n) {
        if (n <= 0)
            return 0;
        return depthSum(n - 1) * 2 + n;
    }

    // A throw from the bottom of the recursion: from the copy of the body or from the body itself.
    static int thrower(int n) {
        if (n == 0)
            throw new IllegalStateException("bottom");
        return thrower(n - 1) * 2 + 1;
    }

    // Synchronized recursions: on the class, and on `this` (a loop and a copy of the body).
    static synchronized int lockedStatic(int n) {
        if (n <= 0)
            return Thread.holdsLock(Recursion.class) ? 1 : -1000;
        return lockedStatic(n - 1) + 2;
    }

    private int base;

    Recursion(int base) {
        this.base = base;
    }

    private synchronized int lockedCount(int n, int a) {
        if (n == 0)
            return Thread.holdsLock(this) ? a + base : -1000;
        return lockedCount(n - 1, a + n);
    }

    private synchronized int lockedTree(int n) {
        if (n <= 0)
            return Thread.holdsLock(this) ? base : -1000;
        if (n == 3)
            throw new ArithmeticException("three");
        return lockedTree(n - 1) + lockedTree(n - 2) + 1;
    }

    // A call on another object keeps its call: that object's monitor is entered.
    private Recursion next;

    private synchronized int lockedChain(int n) {
        if (n == 0 || next == null)
            return Thread.holdsLock(this) ? base : -1000;
        return next.lockedChain(n - 1) + (Thread.holdsLock(this) ? 1 : 100);
    }

    // A tail call on the object a field names, which is null at the end of the chain: the call
    // on null fails even where the callee would not touch its object.
    private int hops(int n, int a) {
        if (n == 0)
            return a;
        return next.hops(n - 1, a + base);
    }

    // Recursion through an exception handler: the call inside the try region stays a call; the
    // call after it may loop.
    static int viaHandler(int n) {
        try {
            if (n == 0)
                throw new RuntimeException("deep");
            return viaHandler(n - 1) + 1;
        } catch (RuntimeException e) {
            return -n * 10;
        }
    }

    static int afterHandler(int n, int a) {
        try {
            a += 10 / (n % 4);
        } catch (ArithmeticException e) {
            a -= 1;
        }
        if (n <= 0)
            return a;
        return afterHandler(n - 1, a);
    }

    static void trace(Throwable t) {
        System.out.println(t);
        for (StackTraceElement e : t.getStackTrace())
            System.out.println("  at " + e);
    }

    public static void main(String[] args) {
        for (int n = 0; n <= 50; n++) {
            entries = 0;
            int f = fact(n);
            int fe = entries;
            entries = 0;
            int m = mixed(n, n % 7);
            int me = entries;
            entries = 0;
            int lf = loopFirst(n);
            int le = entries;
            entries = 0;
            int hl = headLoop(n);
            int he = entries;
            RecursionShapes.entries = 0;
            int g = RecursionShapes.gotoFirst(n);
            int ge = RecursionShapes.entries;
            System.out.println(n + ": fact " + f + " (" + fe + ") sum " + sum(n) + " plusK " + plusK(n, n) +
                               " alternate " + alternate(n) + " mixed " + m + " (" + me + ") products " +
                               products(n, 3) + " mulThenAdd " + mulThenAdd(n, 2) + " loopFirst " + lf + " (" +
                               le + ") headLoop " + hl + " (" + he + ") gotoFirst " + g + " (" + ge + ") leftover " +
                               RecursionShapes.leftover(n) + " " + RecursionShapes.leftoverTail(n, 1));
        }
        for (int n = 0; n <= 40; n += 5) {
            entries = 0;
            countDown(n);
            System.out.println(n + ": acc " + acc(n * 100, n) + " gcd " + gcd(n * 1234567L + 89, 9876543L - n) +
                               " halve " + halve(n, n) + " swapped " + swapped(n, n + 1, n) + " countDown " +
                               entries + " collatz " + collatz(n + 7, 0) + " fib " + fib(n / 2) + " depthSum " +
                               depthSum(n));
        }
        for (int round = 0; round < 3; round++) {
            for (int n = 1; n <= 4; n++) {
                try {
                    thrower(n);
                } catch (IllegalStateException e) {
                    if (round == 2)
                        trace(e);
                }
            }
        }
        Recursion a = new Recursion(5), b = new Recursion(7), c = new Recursion(11);
        a.next = b;
        b.next = c;
        for (int round = 0; round < 3; round++) {
            System.out.println("locked " + lockedStatic(round * 5) + " " + a.lockedCount(round * 6, 1) + " " +
                               a.lockedTree(round == 1 ? 2 : round) + " " + a.lockedChain(round + 1));
            try {
                System.out.println("tree " + b.lockedTree(round + 3));
            } catch (ArithmeticException e) {
                if (round >= 1)
                    trace(e);
            }
            System.out.println("monitor held after the fault " + Thread.holdsLock(b) + ", other monitor held " +
                               RecursionShapes.swapLocks(round));
            System.out.println("hops " + a.hops(round, 0));
            try {
                System.out.println("hops " + a.hops(round + 3, 0));
            } catch (NullPointerException e) {
                System.out.println("hops past the end: " + e.getClass().getName());
            }
            System.out.println("handler " + viaHandler(round * 3 + 1) + " " + afterHandler(round * 7 + 2, 0));
        }
    }
}
