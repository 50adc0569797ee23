package contention;

// Many threads on shared monitors: counters under synchronized blocks, synchronized static and
// instance methods, nested locks taken in one order, deep recursion on a monitor, and the
// IllegalMonitorStateException cases.
public class Main {
    static int plain;
    static long staticCounter;
    long instanceCounter;
    static final Object a = new Object(), b = new Object();
    static int nested;

    static synchronized void bumpStatic() {
        staticCounter++;
    }

    synchronized void bumpInstance() {
        instanceCounter++;
    }

    static int deep(Object o, int n) {
        synchronized (o) {
            return n == 0 ? 0 : 1 + deep(o, n - 1);
        }
    }

    public static void main(String[] args) throws Exception {
        int threads = 8, rounds = 2000;
        Object lock = new Object();
        Main shared = new Main();
        Thread[] ts = new Thread[threads];
        for (int i = 0; i < threads; i++) {
            final int k = i;
            ts[i] = new Thread(() -> {
                for (int r = 0; r < rounds; r++) {
                    synchronized (lock) {
                        int v = plain;
                        if ((r & 63) == k) {
                            Thread.yield(); // another thread finds the lock taken
                        }
                        plain = v + 1;
                    }
                    bumpStatic();
                    shared.bumpInstance();
                    // two locks, always in the same order: no deadlock
                    synchronized (a) {
                        synchronized (b) {
                            nested++;
                        }
                    }
                }
            }, "worker-" + i);
        }
        for (Thread t : ts) {
            t.start();
        }
        for (Thread t : ts) {
            t.join();
        }
        System.out.println("block counter " + plain);
        System.out.println("static method counter " + staticCounter);
        System.out.println("instance method counter " + shared.instanceCounter);
        System.out.println("nested counter " + nested);

        // recursion far beyond a thin lock's count, while other threads contend
        Object deepLock = new Object();
        int[] depths = new int[4];
        Thread[] ds = new Thread[4];
        for (int i = 0; i < 4; i++) {
            final int k = i;
            ds[i] = new Thread(() -> depths[k] = deep(deepLock, 300 + k));
            ds[i].start();
        }
        for (Thread t : ds) {
            t.join();
        }
        System.out.println("depths " + depths[0] + " " + depths[1] + " " + depths[2] + " " + depths[3]);
        synchronized (deepLock) {
            System.out.println("lock free again: " + Thread.holdsLock(deepLock));
        }

        // monitors that the caller does not hold
        Object other = new Object();
        try {
            other.wait(1);
        } catch (IllegalMonitorStateException e) {
            System.out.println("wait: " + e.getClass().getName());
        }
        try {
            other.notify();
        } catch (IllegalMonitorStateException e) {
            System.out.println("notify: " + e.getClass().getName());
        }
        try {
            other.notifyAll();
        } catch (IllegalMonitorStateException e) {
            System.out.println("notifyAll: " + e.getClass().getName());
        }
        // held by another thread
        final Object held = new Object();
        final boolean[] go = new boolean[1];
        Thread holder = new Thread(() -> {
            synchronized (held) {
                while (!go[0]) {
                    try {
                        held.wait();
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }
        });
        holder.start();
        Thread.sleep(20);
        try {
            held.notify();
        } catch (IllegalMonitorStateException e) {
            System.out.println("notify of a monitor another thread waits on: " + e.getClass().getName());
        }
        synchronized (held) {
            go[0] = true;
            held.notify();
        }
        holder.join();
        try {
            synchronized (held) {
                held.wait(-5);
            }
        } catch (IllegalArgumentException e) {
            System.out.println("wait(-5): " + e.getMessage());
        }

        // a stress of short-lived threads, each adding into one synchronized total
        final long[] total = new long[1];
        Thread[] many = new Thread[40];
        for (int i = 0; i < many.length; i++) {
            final int k = i;
            many[i] = new Thread(() -> {
                for (int j = 0; j < 100; j++) {
                    synchronized (total) {
                        total[0] += k;
                    }
                }
            });
            many[i].start();
        }
        for (Thread t : many) {
            t.join();
        }
        System.out.println("total " + total[0]);
    }
}
