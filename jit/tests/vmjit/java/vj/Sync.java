package vj;

// Monitors in compiled code: synchronized static and instance methods of every return kind,
// synchronized blocks (nested, on the same and on different objects, re-entered, left by
// return and by throw), wait and notify between threads, threads contending on shared
// counters, exceptions through synchronized frames and blocks caught by compiled and
// interpreted callers with the monitors free afterwards, and IllegalMonitorStateException.
// Field accesses stay in the interpreted helpers (i_*): the compiled methods only call.
public class Sync {
    static final Object A = new Object(), B = new Object();
    static int counter, blockCounter, full, slot;
    final String name;
    int count;

    Sync(String name) { this.name = name; }

    // ---- interpreted helpers -----------------------------------------------------------

    static int i_int(int x) { return x * 3 + 1; }
    static long i_long(long x) { return x * 1000003L + 7; }
    static float i_float(float x) { return x * 1.5f; }
    static double i_double(double x) { return x / 3.0; }
    static String i_ref(int x) { return "r" + x; }
    static boolean i_holds(Object o) { return Thread.holdsLock(o); }
    static Object i_cls() { return Sync.class; }
    static final String[] THROWERS = {"sThrow", "iThrow", "blockThrow"};
    static RuntimeException i_exc(int what, int x) { return new IllegalStateException(THROWERS[what] + " " + x); }
    static int i_check(Object o, int x) {
        if (!Thread.holdsLock(o))
            throw new Error("monitor not held at " + x);
        return x;
    }

    // A read, a hand-over of the processor, a write: without the monitor, updates get lost.
    static void i_bump() {
        int c = counter;
        Thread.yield();
        counter = c + 1;
    }
    static void i_bumpBlock() {
        int c = blockCounter;
        Thread.yield();
        blockCounter = c + 1;
    }
    void i_bumpThis() {
        int c = count;
        Thread.yield();
        count = c + 1;
    }
    static boolean i_full() { return full != 0; }
    static void i_put(int v) { slot = v; full = 1; }
    static int i_take() { full = 0; return slot; }

    // ---- synchronized methods of every return kind -------------------------------------

    static synchronized void sVoid(int x) { i_check(i_cls(), x); }
    static synchronized int sInt(int x) { return i_check(i_cls(), i_int(x)); }
    static synchronized long sLong(long x, int y) { i_check(i_cls(), y); return i_long(x); }
    static synchronized float sFloat(float x) { i_check(i_cls(), 0); return i_float(x); }
    static synchronized double sDouble(double x, int a, int b) { i_check(i_cls(), a + b); return i_double(x); }
    static synchronized String sRef(int x) { i_check(i_cls(), x); return i_ref(x); }
    static synchronized int sNoArgs() { return i_check(i_cls(), 5); }
    static synchronized int sSixWords(int a, long b, int c, Object d) { i_check(i_cls(), a); return i_check(i_cls(), c) + (d == null ? 0 : 10); }

    synchronized void iVoid(int x) { i_check(this, x); }
    synchronized int iInt(int x) { return i_check(this, i_int(x)); }
    synchronized long iLong(long x) { i_check(this, 1); return i_long(x); }
    synchronized float iFloat(float x) { i_check(this, 2); return i_float(x); }
    synchronized double iDouble(double x) { i_check(this, 3); return i_double(x); }
    synchronized Object iRef(Object x) { i_check(this, 4); return x; }
    synchronized int iThree(int a, int b) { return i_check(this, a) + b; }

    // Re-entry: the method's monitor again through a block and through itself.
    synchronized int reenter(int depth) {
        synchronized (this) {
            if (depth > 0)
                return reenter(depth - 1) + i_check(this, 1);
        }
        return i_check(this, 0);
    }

    // ---- synchronized blocks -------------------------------------------------------------

    static int block(Object o, int x) {
        synchronized (o) {
            return i_check(o, i_int(x));
        }
    }

    static int nestedSame(Object o, int x) {
        synchronized (o) {
            synchronized (o) {
                synchronized (o) {
                    x = i_check(o, x + 1);
                }
                x = i_check(o, x + 1);
            }
        }
        return x + (i_holds(o) ? 100 : 0);
    }

    static int nestedOther(Object o, Object p, int x) {
        synchronized (o) {
            synchronized (p) {
                i_check(o, x);
                x = i_check(p, x * 2);
            }
            if (i_holds(p))
                return -1;
            x = i_check(o, x + 1);
        }
        return x;
    }

    static int earlyReturn(Object o, Object p, int x) {
        synchronized (o) {
            if (x > 5)
                return i_check(o, x);
            synchronized (p) {
                if (x > 2)
                    return i_check(p, -x);
            }
        }
        return 0;
    }

    // A block holding its monitor across many nested entries (the in-line count and beyond).
    static int deep(Object o, int n) {
        synchronized (o) {
            if (n == 0)
                return i_check(o, 0);
            return deep(o, n - 1) + 1;
        }
    }

    // ---- exceptions through synchronized frames and blocks ------------------------------

    static synchronized int sThrow(int x) {
        if (x > 0)
            throw i_exc(0, x);
        return x;
    }

    synchronized int iThrow(int x) {
        if (x > 0)
            throw i_exc(1, x);
        return x;
    }

    static int blockThrow(Object o, int x) {
        synchronized (o) {
            if (x > 0)
                throw i_exc(2, x);
            return x;
        }
    }

    static int nestedThrow(Object o, Object p, int x) {
        synchronized (o) {
            synchronized (p) {
                return sThrow(x) + blockThrow(o, x);
            }
        }
    }

    // A synchronized method with handlers of its own: it catches and keeps its monitor.
    static synchronized int sCatch(int x) {
        try {
            return sThrow(x);
        } catch (IllegalStateException e) {
            return i_check(i_cls(), -x);
        }
    }

    // Compiled catchers of exceptions leaving synchronized frames and blocks.
    static int catchS(int x) {
        try {
            return sThrow(x);
        } catch (IllegalStateException e) {
            return -1;
        }
    }

    static int catchI(Sync s, int x) {
        try {
            return s.iThrow(x);
        } catch (IllegalStateException e) {
            return -2;
        }
    }

    static int catchBlock(Object o, int x) {
        try {
            return blockThrow(o, x);
        } catch (IllegalStateException e) {
            return -3;
        }
    }

    static int catchNested(Object o, Object p, int x) {
        try {
            return nestedThrow(o, p, x);
        } catch (IllegalStateException e) {
            return -4;
        }
    }

    // An exception of an interpreted callee through a compiled synchronized frame.
    static synchronized int sCallsThrower(int x) { return i_check(i_cls(), x) + i_throw(x); }
    static int i_throw(int x) {
        if (x > 1)
            throw new ArithmeticException("i_throw " + x);
        return x;
    }

    // ---- contention ------------------------------------------------------------------------

    static synchronized void incS() { i_bump(); }
    static void incB(Object o) {
        synchronized (o) {
            i_bumpBlock();
        }
    }
    synchronized void incI() { i_bumpThis(); }

    static void contend(Sync s, Object o, int n) {
        for (int i = 0; i < n; i++) {
            incS();
            incB(o);
            s.incI();
        }
    }

    // ---- monitors of constants: a class literal, a string literal, a static final object --

    static final Object K = new Object();
    static final int[] CONST = new int[3];

    static void i_bumpConst(int which) {
        int c = CONST[which];
        Thread.yield();
        CONST[which] = c + 1;
    }

    // The interpreter's literal is the object the compiled code locked. A class literal keeps
    // its method interpreted; the class's monitor is also taken by a compiled static
    // synchronized method, so both kinds of code contend for it.
    static void incClassLit() { synchronized (Sync.class) { i_check(Sync.class, 20); i_bumpConst(0); } }
    static synchronized void incClassSync() { i_check(i_cls(), 23); i_bumpConst(0); }
    static void incString() { synchronized ("vj.Sync.lock") { i_check("vj.Sync.lock", 21); i_bumpConst(1); } }
    static void incFinal() { synchronized (K) { i_check(K, 22); i_bumpConst(2); } }

    static void contendConst(int n) {
        for (int i = 0; i < n; i++) {
            incClassLit();
            incClassSync();
            incString();
            incFinal();
        }
    }

    static void putConst(int v) throws InterruptedException {
        synchronized ("vj.Sync.box") {
            while (i_full())
                "vj.Sync.box".wait();
            i_put(v);
            "vj.Sync.box".notifyAll();
        }
    }

    static int takeConst() throws InterruptedException {
        synchronized ("vj.Sync.box") {
            while (!i_full())
                "vj.Sync.box".wait();
            int v = i_take();
            "vj.Sync.box".notify();
            return v;
        }
    }

    // ---- wait and notify -----------------------------------------------------------------

    static void put(Object lk, int v) throws InterruptedException {
        synchronized (lk) {
            while (i_full())
                lk.wait();
            i_put(v);
            lk.notifyAll();
        }
    }

    static int take(Object lk) throws InterruptedException {
        synchronized (lk) {
            while (!i_full())
                lk.wait();
            int v = i_take();
            lk.notifyAll();
            return v;
        }
    }

    int i_count() { return count; }

    synchronized void waitFor(int rounds) throws InterruptedException {
        while (i_count() < rounds)
            wait();
    }

    synchronized void signal() {
        i_bumpThis();
        notifyAll();
    }

    // ---- IllegalMonitorStateException ----------------------------------------------------

    static int imse(Object o, int kind) {
        try {
            if (kind == 0)
                o.wait();
            else if (kind == 1)
                o.notify();
            else
                o.notifyAll();
            return 0;
        } catch (IllegalMonitorStateException e) {
            return i_report(e);
        } catch (InterruptedException e) {
            return -1;
        }
    }

    static int i_report(Throwable e) {
        System.out.println(e);
        return 1;
    }

    static synchronized int imseOther(Object o, int kind) { return imse(o, kind) + i_check(i_cls(), 10); }

    // ---------------------------------------------------------------------------------------

    // Another thread takes the monitor: it must be free.
    static class Taker extends Thread {
        final Object o;
        int got;

        Taker(Object o) {
            super("taker");
            this.o = o;
            setDaemon(true);
        }

        public void run() { got = block(o, 1); }
    }

    static void free(String what, Object o) throws InterruptedException {
        Taker t = new Taker(o);
        t.start();
        t.join(60000);
        System.out.println(what + ": held " + Thread.holdsLock(o) + ", taken by another thread " + (t.got == 4));
    }

    public static void main(String[] args) throws Exception {
        Sync s = new Sync("s"), u = new Sync("u");
        for (int r = 0; r < 4; r++) {
            StringBuilder sb = new StringBuilder();
            sVoid(r);
            sb.append(sInt(r)).append(' ').append(sLong(r * 12345678901L, r)).append(' ');
            sb.append(sFloat(r + 0.25f)).append(' ').append(sDouble(r + 0.5, r, 1)).append(' ');
            sb.append(sRef(r)).append(' ').append(sNoArgs()).append(' ').append(sSixWords(r, 7L, r + 1, s)).append(' ');
            s.iVoid(r);
            sb.append(s.iInt(r)).append(' ').append(s.iLong(-r)).append(' ').append(s.iFloat(-r - 0.75f)).append(' ');
            sb.append(s.iDouble(r * 3.0)).append(' ').append(s.iRef(u) == u).append(' ').append(s.iThree(r, 9)).append(' ');
            sb.append(s.reenter(r + 1)).append(" | ");
            sb.append(block(A, r)).append(' ').append(nestedSame(A, r)).append(' ').append(nestedOther(A, B, r)).append(' ');
            sb.append(nestedOther(A, A, r)).append(' ').append(earlyReturn(A, B, r * 3)).append(' ');
            sb.append(earlyReturn(B, A, r + 3)).append(' ').append(deep(s, 300)).append(" | ");
            sb.append(catchS(r)).append(' ').append(catchI(s, r)).append(' ').append(catchBlock(A, r)).append(' ');
            sb.append(catchNested(A, B, r)).append(' ').append(sCatch(r)).append(' ');
            try {
                sb.append(sThrow(r));
            } catch (IllegalStateException e) {
                sb.append(e.getMessage());
            }
            sb.append(' ');
            try {
                sb.append(nestedThrow(B, A, r));
            } catch (IllegalStateException e) {
                sb.append(e.getMessage());
            }
            sb.append(' ');
            try {
                sb.append(sCallsThrower(r));
            } catch (ArithmeticException e) {
                sb.append(e.getMessage());
            }
            sb.append(' ').append(Thread.holdsLock(A)).append(Thread.holdsLock(B)).append(Thread.holdsLock(s));
            sb.append(Thread.holdsLock(Sync.class));
            System.out.println(sb);
        }
        for (int k = 0; k < 3; k++)
            System.out.println(imse(A, k) + " / " + imseOther(B, k));

        free("after sThrow", Sync.class);
        free("after iThrow", s);
        free("after blockThrow", A);
        free("after nestedThrow", B);

        // Threads contending on shared counters through compiled synchronized code.
        final int threads = 4, n = 150;
        Thread[] ts = new Thread[threads];
        for (int t = 0; t < threads; t++) {
            ts[t] = new Thread(() -> contend(u, A, n), "contender-" + t);
            ts[t].start();
        }
        contend(u, A, n);
        for (Thread t : ts)
            t.join();
        System.out.println("counters " + counter + " " + blockCounter + " " + u.count + " of " + (threads + 1) * n);

        // Producer and consumer waiting for each other inside compiled synchronized code.
        final Object lk = new Object();
        final int items = 60;
        Thread producer = new Thread(() -> {
            try {
                for (int i = 1; i <= items; i++)
                    put(lk, i * i);
            } catch (InterruptedException e) {
                throw new RuntimeException(e);
            }
        }, "producer");
        producer.start();
        long sum = 0;
        for (int i = 1; i <= items; i++)
            sum += take(lk);
        producer.join();
        System.out.println("consumed " + sum);

        // Waiting on a synchronized method's own monitor.
        final Sync w = new Sync("w");
        Thread waiter = new Thread(() -> {
            try {
                for (int k = 1; k <= 20; k++)
                    w.waitFor(k);
            } catch (InterruptedException e) {
                throw new RuntimeException(e);
            }
        }, "waiter");
        waiter.start();
        for (int i = 0; i < 20; i++)
            w.signal();
        waiter.join();
        System.out.println("signalled " + w.count + " " + Thread.holdsLock(w) + Thread.holdsLock(lk));

        // Monitors of constants, contended by threads, and waited on by a producer and a consumer.
        final int m = 100;
        Thread[] cs = new Thread[threads];
        for (int t = 0; t < threads; t++) {
            cs[t] = new Thread(() -> contendConst(m), "constant-" + t);
            cs[t].start();
        }
        contendConst(m);
        for (Thread t : cs)
            t.join();
        System.out.println("constant locks " + CONST[0] + " " + CONST[1] + " " + CONST[2] + " of " + (threads + 1) * m * 2
                + " " + (threads + 1) * m + " " + (threads + 1) * m);
        Thread constProducer = new Thread(() -> {
            try {
                for (int i = 1; i <= items; i++)
                    putConst(3 * i + 1);
            } catch (InterruptedException e) {
                throw new RuntimeException(e);
            }
        }, "constant-producer");
        constProducer.start();
        long constSum = 0;
        for (int i = 1; i <= items; i++)
            constSum += takeConst();
        constProducer.join();
        System.out.println("consumed on a constant " + constSum + " " + Thread.holdsLock(Sync.class)
                + Thread.holdsLock("vj.Sync.lock") + Thread.holdsLock("vj.Sync.box") + Thread.holdsLock(K));
    }
}
