package vj;

// Loops in methods called once, for transfers into compiled code (and every other way the suite
// runs its programs): loop counters whose local slot a handler's exception variable takes over
// (javac gives the caught exception the counter's slot), after exceptions were thrown and caught
// before the loop; slots that hold a long, a double or a reference in another part of the
// method; loops inside handlers, finally blocks, nested try regions and synchronized blocks;
// handlers that rethrow; handlers that leave the exception unused; doubles and floats whose slot
// held a reference or an int before. Every count is printed, so a loop that ends early or runs
// on shows.
public class TransferSlots {
    static int calls;
    static long lsum;
    static double dsum;

    static void f(int[] b) {
        calls++;
        b[0] += calls & 3;
    }

    static void thrower(int k) {
        if (k < 0)
            throw new IllegalStateException("k " + k);
    }

    // The counter's slot taken by the handler's exception variable.
    static void sharedWithHandler() {
        int[] b = new int[1];
        try {
            for (int i = 0; i < 1000; i++)
                f(b);
        } catch (RuntimeException e) {
            System.out.println("caught " + e);
        }
        System.out.println("sharedWithHandler " + calls + " " + b[0]);
    }

    // The same after an exception was thrown and caught in the method (a stale exception).
    static void afterCaught() {
        int[] b = new int[1];
        try {
            thrower(-1);
        } catch (IllegalStateException x) {
            b[0] = x.getMessage().length();
        }
        try {
            for (int i = 0; i < 700; i++)
                f(b);
        } catch (RuntimeException e) {
            System.out.println("caught " + e);
        }
        System.out.println("afterCaught " + calls + " " + b[0]);
    }

    // The counter's slot later holds a long and then a double.
    static void reusedWide() {
        int[] b = new int[1];
        try {
            for (int i = 0; i < 500; i++)
                f(b);
        } catch (RuntimeException e) {
            System.out.println("caught " + e);
        }
        {
            long l = calls * 3L;
            lsum += l;
        }
        {
            double d = calls / 4.0;
            dsum += d;
        }
        System.out.println("reusedWide " + calls + " " + lsum + " " + dsum);
    }

    // Long and double counters whose slots a handler takes.
    static void wideCounters() {
        long acc = 0;
        try {
            for (long i = 0; i < 600; i++)
                acc += i;
        } catch (RuntimeException e) {
            System.out.println("caught " + e);
        }
        double dacc = 0;
        try {
            for (double d = 0; d < 300; d += 1.5)
                dacc += d;
        } catch (RuntimeException e) {
            System.out.println("caught " + e);
        }
        System.out.println("wideCounters " + acc + " " + dacc);
    }

    // A loop inside a handler.
    static void inHandler() {
        int[] b = new int[1];
        try {
            thrower(-2);
        } catch (IllegalStateException e) {
            for (int i = 0; i < 400; i++)
                f(b);
            System.out.println("inHandler " + calls + " " + e.getMessage());
        }
    }

    // A loop inside a finally block, after the try block threw.
    static int inFinally() {
        int[] b = new int[1];
        int r = 0;
        try {
            try {
                thrower(-3);
            } finally {
                for (int i = 0; i < 300; i++)
                    f(b);
                r = b[0];
            }
        } catch (IllegalStateException e) {
            r += 1000;
        }
        System.out.println("inFinally " + calls + " " + r);
        return r;
    }

    // Nested try regions around the loop; the inner handler rethrows another exception.
    static void nestedRethrow() {
        int[] b = new int[1];
        int seen = 0;
        try {
            try {
                for (int i = 0; i < 800; i++) {
                    f(b);
                    if (i == 799)
                        thrower(-i);
                }
            } catch (IllegalStateException e) {
                seen++;
                throw new IllegalArgumentException(e.getMessage());
            }
        } catch (IllegalArgumentException e) {
            seen += 10;
            for (int j = 0; j < 200; j++)
                f(b);
            System.out.println("nestedRethrow " + calls + " " + seen + " " + e.getMessage());
        }
    }

    // A loop inside a synchronized block.
    static void inSync() {
        int[] b = new int[1];
        synchronized (b) {
            for (int i = 0; i < 500; i++)
                f(b);
        }
        System.out.println("inSync " + calls + " " + b[0]);
    }

    // A reference and an int sharing a slot across two loops.
    static void refThenInt() {
        int[] b = new int[1];
        {
            String s = "x";
            for (int i = 0; i < 200; i++)
                s = s.length() < 5 ? s + i : "y";
            System.out.println("refThenInt " + s);
        }
        int k = 0;
        while (k < 600) {
            f(b);
            k += 2;
        }
        System.out.println("refThenInt " + calls + " " + k);
    }

    static int next(int v) {
        return v + 1;
    }

    static long nextLong(long v) {
        return v + 3;
    }

    // Handlers that leave the exception unused or only call it: the transfer glue must not be
    // taken for one of them (an int, a long and a reference carried around the loop, with and
    // without an argument; the value printed alone after the try statement).
    static void quietHandlers(String label) {
        int n = 0;
        try {
            for (int i = 0; i < 900; i++)
                n = next(n);
        } catch (Throwable e) {
        }
        System.out.print(label + " int ");
        System.out.println(n);
    }

    static void quietHandlerLong(String label) {
        long n = 5;
        try {
            for (int i = 0; i < 800; i++)
                n = nextLong(n);
        } catch (RuntimeException e) {
            e.printStackTrace();
        }
        System.out.print(label + " long ");
        System.out.println(n);
    }

    static void quietHandlerNoArgs() {
        long b = 0;
        try {
            for (int i = 0; i < 1000; i++)
                b = nextLong(b);
        } catch (Throwable e) {
            e.printStackTrace();
        }
        System.out.print("quietHandlers no arguments ");
        System.out.println(b);
    }

    static void quietHandlerRef(String label) {
        int[] b = new int[1];
        Object last = null;
        try {
            for (int i = 0; i < 700; i++) {
                f(b);
                last = b;
            }
        } catch (Error e) {
            throw e;
        }
        System.out.println(label + " ref " + calls + " " + (last == b));
    }

    // A double or float whose slot an earlier block gave a reference or an int.
    static void doubleAfterRef() {
        {
            String s = "abc";
            System.out.println("doubleAfterRef " + s.length());
        }
        double d = 0.5;
        for (int i = 0; i < 600; i++)
            d += 1.25;
        System.out.println("doubleAfterRef " + d);
    }

    static void doubleAfterInt() {
        {
            int k = next(40);
            System.out.println("doubleAfterInt " + k);
        }
        double d = -2.0;
        for (int i = 0; i < 500; i++)
            d = d * 1.0001 + 0.5;
        System.out.println("doubleAfterInt " + d);
    }

    static void floatAfterRef() {
        {
            Object o = "xy";
            System.out.println("floatAfterRef " + o.hashCode());
        }
        float x = 0.25f;
        for (int i = 0; i < 400; i++)
            x += 0.5f;
        System.out.println("floatAfterRef " + x);
    }

    public static void main(String[] args) {
        quietHandlers("quietHandlers");
        quietHandlerLong("quietHandlers");
        quietHandlerRef("quietHandlers");
        quietHandlerNoArgs();
        doubleAfterRef();
        doubleAfterInt();
        floatAfterRef();
        sharedWithHandler();
        afterCaught();
        reusedWide();
        wideCounters();
        inHandler();
        inFinally();
        nestedRethrow();
        inSync();
        refThenInt();
    }
}
