package vj;

// Many threads taking division faults in compiled code over and over at once: by zero (caught
// in the faulting method, in its compiled caller and in the interpreted loop) and MIN / -1 (the
// code goes on); values the compiled code keeps across a fault, and each thread's identity,
// stay the thread's own.
public class FaultStorm {
    static final int THREADS = 8, ROUNDS = 200;
    static final long[] sums = new long[THREADS + 1];
    static final String[] wrong = new String[THREADS + 1];

    static int divide(int a, int b) { return a / b; }

    static int guarded(int a, int b) {
        try {
            return a / b;
        } catch (ArithmeticException e) {
            return -1;
        }
    }

    static int keeps(int a, int b, int c) {
        int x = a * 7, y = b + 11, z = c ^ 0x3C;
        int r;
        try {
            r = divide(x, b - b);
        } catch (ArithmeticException e) {
            r = x - y + z;
        }
        return r + x + y + z + (a % (c | 1));
    }

    static int minLoop(int d, int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += (Integer.MIN_VALUE + (i & 1)) / d + Integer.MIN_VALUE % d;
        return s;
    }

    static void work(int id) {
        String name = Thread.currentThread().getName();
        long s = 0;
        for (int i = 0; i < ROUNDS; i++) {
            int d = (i + id) % 4;
            try {
                s += divide(i * (id + 3), d);
            } catch (ArithmeticException e) {
                s -= 1000 + id;
            }
            s += guarded(i, d - 1) + keeps(i, id, d) + minLoop(-1, 1 + (i & 3));
            if (!Thread.currentThread().getName().equals(name) && wrong[id] == null)
                wrong[id] = "thread " + id + " became " + Thread.currentThread().getName() + " in round " + i;
        }
        sums[id] = s;
    }

    public static void main(String[] args) throws InterruptedException {
        Thread[] threads = new Thread[THREADS];
        for (int t = 0; t < THREADS; t++) {
            final int id = t;
            threads[t] = new Thread(() -> work(id), "storm-" + t);
        }
        for (Thread t : threads)
            t.start();
        for (Thread t : threads)
            t.join();
        for (int t = 0; t < THREADS; t++)
            System.out.println("storm-" + t + " " + sums[t] + (wrong[t] != null ? " " + wrong[t] : ""));
        work(THREADS);   // the main thread after all of them
        System.out.println("main " + sums[THREADS] + (wrong[THREADS] != null ? " " + wrong[THREADS] : ""));
    }
}
