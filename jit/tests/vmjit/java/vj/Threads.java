package vj;

// Compiled code on several threads at once: each thread waits at a barrier from inside compiled
// frames until all are there, then they interleave (handing the processor over in interpreted
// callees) with calls, recursion and exceptions thrown and caught across compiled frames.
public class Threads {
    static final int THREADS = 4;
    static final Object lock = new Object();
    static int arrived;
    static final int[] results = new int[THREADS + 1];

    static void i_await() {
        synchronized (lock) {
            arrived++;
            lock.notifyAll();
            while (arrived < THREADS + 1) {
                try {
                    lock.wait();
                } catch (InterruptedException e) {
                    throw new RuntimeException(e);
                }
            }
        }
    }

    static void i_yield() { Thread.yield(); }

    static int work(int id, int n) {
        int s = id;
        for (int i = 0; i < n; i++) {
            s = s * 31 + Calls.c3(i, id, s) / 7;
            s ^= IntOps.gcd(s, i + 1) + IntOps.digitSum(s) % 10;
        }
        return s;
    }

    static int risky(int id, int r) {
        try {
            return Traces.outer(id + r);
        } catch (IllegalStateException e) {
            return -r;
        }
    }

    static int spin(int id, int rounds) {
        int acc = id * 1000;
        if (id >= 0)
            i_await();
        for (int r = 0; r < rounds; r++) {
            acc += work(id, 10 + r);
            i_yield();
            acc ^= Calls.fib(8 + (r & 3)) + risky(id, r);
        }
        return acc;
    }

    public static void main(String[] args) throws InterruptedException {
        // Warm the methods so that the threads find them compiled.
        int warm = 0;
        for (int i = 0; i < 4; i++)
            warm += work(i, 3) + risky(i, i) + Calls.fib(3) + spin(-1, 2);
        System.out.println("warm-up " + warm);
        Thread[] threads = new Thread[THREADS];
        for (int t = 0; t < THREADS; t++) {
            final int id = t;
            threads[t] = new Thread(() -> results[id] = spin(id + 1, 40), "worker-" + t);
            threads[t].start();
        }
        results[THREADS] = spin(0, 40);
        for (Thread t : threads)
            t.join();
        for (int t = 0; t <= THREADS; t++)
            System.out.println("thread " + t + ": " + results[t]);
    }
}
