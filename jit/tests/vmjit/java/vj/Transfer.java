package vj;

// Long-running loops in methods called once: they start interpreted and, with transfers on,
// continue in their compiled code from the loop head (the compile history shows "X" for such a
// compile). The loops hold ints, longs and references in locals and arguments; what compiled
// code cannot do yet (fields, arrays, allocation, long arithmetic, printing) is done by helpers
// kept interpreted (named i_*). Every result is printed, so a value lost or swapped at the
// transfer shows.
public class Transfer {
    static final int N = 3000;

    static int add(int a, int b) { return a + b; }
    static int mix(int a, int b) { return (a * 31) ^ (b + 7); }

    static long i_ladd(long a, long b) { return a + b; }
    static boolean i_lless(long a, long b) { return a < b; }
    static long i_long(int hi, int lo) { return ((long) hi << 32) | (lo & 0xFFFFFFFFL); }
    static Object i_name(int k) { return "n" + (k % 97); }
    static int i_len(Object o) { return o == null ? -1 : ((String) o).length(); }
    static int i_div(int a, int b) { return a / b; }
    static void i_report(int what, long value) { System.out.println("result " + what + ": " + value); }
    static void i_report(int what, Object value) { System.out.println("result " + what + ": " + value); }
    static void i_reporti(int what, int value) { System.out.println("result " + what + ": " + value); }
    static void i_fail(int s) { throw new IllegalStateException("late " + s); }

    // The trace of a call from a loop that went on compiled.
    static int i_trace(int depth) {
        StackTraceElement[] t = new Throwable().getStackTrace();
        StringBuilder b = new StringBuilder("trace " + depth + ":");
        for (int k = 0; k < t.length && k < 6; k++)
            b.append(' ').append(t[k].getMethodName()).append(':').append(t[k].getLineNumber());
        System.out.println(b);
        return t.length;
    }

    // Longs in arguments and locals, on both sides of int locals; the long argument's two words
    // and a long local that starts as a copy of it.
    static long longs(int n, long start, int k, long limit) {
        long acc = start;
        long step = i_long(0, k);
        int i = 0;
        long last = acc;
        while (i < n && i_lless(acc, limit)) {
            last = acc;
            acc = i_ladd(acc, step);
            step = i_ladd(step, 1);
            i = add(i, 1);
        }
        i_report(2, last);
        i_reporti(3, i);
        return acc;
    }

    // References in locals and arguments: the longest name seen, the previous one, and null.
    static Object refs(Object first, int n) {
        Object best = first;
        Object prev = null;
        Object cur = first;
        int count = 0;
        for (int i = 0; i < n; i++) {
            if (i_len(cur) > i_len(best))
                best = cur;
            if (prev == null)
                count = add(count, 1);
            prev = cur;
            cur = i_name(i);
        }
        i_report(4, prev);
        i_reporti(5, count);
        return best;
    }

    // Nested loops: the transfer happens at the inner loop's jump; the outer loop goes on
    // compiled too.
    static int nested(int n, int m) {
        int s = 1;
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < m; j++)
                s = mix(s, i - j);
            s = add(s, i);
        }
        return s;
    }

    // A loop inside a try region, and one around a try region whose handler runs compiled.
    static int inTry(int n) {
        int s = 0;
        int caught = 0;
        try {
            for (int i = 0; i < n; i++) {
                s = add(s, i_div(1000, i % 50 == 49 ? 0 : i + 1));
            }
        } catch (ArithmeticException e) {
            caught = add(caught, 1);
        }
        for (int i = 0; i < n; i++) {
            try {
                s = mix(s, i_div(1000, i % 7));
            } catch (ArithmeticException e) {
                caught = add(caught, 1);
            }
        }
        return s * 1000 + caught;
    }

    // A loop that throws after the transfer: the exception leaves the compiled frame for the
    // interpreted caller's handler.
    static int throwsLate(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s = add(s, i);
            if (i == n - 10)
                i_fail(s);
        }
        return s;
    }

    // A trace taken in the loop after the transfer, then again from a deeper call.
    static int traced(int n) {
        int s = 0;
        int frames = 0;
        for (int i = 0; i < n; i++) {
            s = mix(s, i);
            if (i == n / 2)
                frames = i_trace(1);
        }
        return add(frames, tracedDeep(n) & 0) + (s & 0xFF);
    }

    static int tracedDeep(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s = add(s, i);
            if (i == n - 1)
                s = add(s, i_trace(2));
        }
        return s;
    }

    // Loops on several threads: each worker's run() runs once, on its own thread.
    static class Worker implements Runnable {
        final int seed;
        int result;
        Worker(int seed) { this.seed = seed; }
        static int i_seed(Worker w) { return w.seed; }
        static void i_store(Worker w, int r) { w.result = r; }

        // Every worker is in run(), interpreted, before any of them loops.
        static int started;
        static int workers;
        static synchronized void i_await() {
            started++;
            Worker.class.notifyAll();
            while (started < workers) {
                try {
                    Worker.class.wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
        }

        public void run() {
            i_await();
            int seed = i_seed(this);
            int s = seed;
            for (int i = 0; i < N; i++) {
                s = mix(s, i);
                s = add(s, seed);
            }
            i_store(this, s);
        }
    }

    static void i_threads(int n) throws InterruptedException {
        Worker.workers = n;
        Worker[] w = new Worker[n];
        Thread[] t = new Thread[n];
        for (int k = 0; k < n; k++) {
            w[k] = new Worker(k * 17 + 1);
            t[k] = new Thread(w[k]);
        }
        for (int k = 0; k < n; k++)
            t[k].start();
        for (int k = 0; k < n; k++) {
            t[k].join();
            System.out.println("worker " + k + ": " + w[k].result);
        }
    }

    static void i_run(int what) throws InterruptedException {
        switch (what) {
        case 1: i_report(1, longs(N, i_long(0, -5), 3, i_long(1, 0x7FFFFFFF))); break;
        case 2: i_report(6, refs(i_name(5), N)); break;
        case 3: i_reporti(7, nested(60, 50)); break;
        case 4: i_reporti(8, inTry(N)); break;
        case 5:
            try {
                i_reporti(9, throwsLate(N));
            } catch (IllegalStateException e) {
                System.out.println("caught " + e.getMessage());
                StackTraceElement[] t = e.getStackTrace();
                for (int k = 0; k < t.length && k < 4; k++)
                    System.out.println("  at " + t[k].getMethodName() + ":" + t[k].getLineNumber());
            }
            break;
        case 6: i_reporti(10, traced(N)); break;
        case 7: i_threads(2); break;   // run() is called twice before it would be compiled for calls
        default: break;
        }
    }

    // main's own loop goes on compiled too.
    public static void main(String[] args) throws InterruptedException {
        int s = 0;
        for (int what = 1; what <= 7; what++)
            i_run(what);
        for (int i = 0; i < N; i++)
            s = mix(s, i);
        i_reporti(11, s);
    }
}
