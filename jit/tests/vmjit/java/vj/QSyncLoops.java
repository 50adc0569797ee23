package vj;

// Monitors inside loops: synchronized methods called once or twice per iteration (inlined, their
// monitor taken and released every time), one whose body throws on some iteration (the caller
// leaves the loop with the exception and another thread takes the lock afterwards), a call or a
// field read between two iterations' monitors, synchronized blocks in loops with an exception
// inside them, synchronized methods calling synchronized methods on the same object, and
// synchronized calls in the inner of two loops (with and without a call in the outer one, and
// with a body that throws).
// Each loop method runs many times so that it is compiled; every result is printed.
public class QSyncLoops {
    static final class Box {
        int n;
        int seen;

        synchronized void add(int v) { n += v; }

        synchronized void addChecked(int v, int bad) {
            if (v == bad)
                throw new IllegalStateException("bad " + v);
            n += v;
        }

        synchronized void addOdd(int v) {
            if ((v & 1) != 0)
                n += v;
            else
                n -= 1;
        }

        synchronized void addOddChecked(int v, int bad) {
            if (v == bad)
                throw new IllegalStateException("bad cell " + v);
            if ((v & 1) != 0)
                n += v;
            else
                n -= 1;
        }

        synchronized void outer(int v) { middle(v); n += 1; }
        synchronized void middle(int v) { inner(v); n += 2; }
        synchronized void inner(int v) { n += v; }
    }

    static int shared;

    static int i_note(int v) { return v + 1; }

    // One synchronized call per iteration, nothing else but the loop's own counting.
    static int sum(Box b, int k) {
        for (int i = 0; i < k; i++)
            b.add(i);
        return b.n;
    }

    // Two calls on the same object per iteration.
    static int twice(Box b, int k) {
        for (int i = 0; i < k; i++) {
            b.add(i);
            b.add(1);
        }
        return b.n;
    }

    // The body throws on iteration `bad`: the partial sum is kept in the object.
    static int sumThrow(Box b, int k, int bad) {
        for (int i = 0; i < k; i++)
            b.addChecked(i, bad);
        return b.n;
    }

    // An interpreted call between the monitors of two iterations.
    static int withCall(Box b, int k) {
        int s = 0;
        for (int i = 0; i < k; i++) {
            b.add(i);
            s += i_note(i);
        }
        return s + b.n;
    }

    // A static field read between the monitors of two iterations.
    static int withRead(Box b, int k) {
        int s = 0;
        for (int i = 0; i < k; i++) {
            b.add(i);
            s += shared;
        }
        return s + b.n;
    }

    // Synchronized methods nested three deep on one object.
    static int nested(Box b, int k) {
        for (int i = 0; i < k; i++)
            b.outer(i);
        return b.n;
    }

    // A synchronized call in the inner of two counted loops, nothing else in either.
    static int grid(Box b, int k) {
        for (int i = 0; i < k; i++)
            for (int j = 0; j < 8; j++)
                b.addOdd(i * j + 1);
        return b.n;
    }

    // The same with an interpreted call in the outer loop, between two inner loops' monitors.
    static int gridCall(Box b, int k) {
        int s = 0;
        for (int i = 0; i < k; i++) {
            for (int j = 0; j < 8; j++)
                b.addOdd(i * j + 1);
            s += i_note(i);
        }
        return s + b.n;
    }

    // The inner body throws at cell `bad`: the partial sum is kept in the object.
    static int gridThrow(Box b, int k, int bad) {
        for (int i = 0; i < k; i++)
            for (int j = 0; j < 8; j++)
                b.addOddChecked(i * 8 + j, bad);
        return b.n;
    }

    // A synchronized block in a loop, an array index that fails on the last iteration.
    static int blockThrow(Object lock, int[] a, int k) {
        int s = 0;
        for (int i = 0; i < k; i++) {
            synchronized (lock) {
                s += a[i];
            }
        }
        return s;
    }

    // Nested synchronized blocks on one object, one of them failing.
    static int blockNested(Object lock, int[] a, int k) {
        int s = 0;
        for (int i = 0; i < k; i++) {
            synchronized (lock) {
                synchronized (lock) {
                    s += 100 / a[i];
                }
            }
        }
        return s;
    }

    // Another thread takes the monitor: it must be free.
    static String takeFrom(final Object lock) throws InterruptedException {
        final String[] got = new String[1];
        Thread t = new Thread() {
            public void run() {
                synchronized (lock) {
                    got[0] = "taken";
                }
            }
        };
        t.start();
        t.join(20000);
        return got[0] == null ? "still held" : got[0];
    }

    public static void main(String[] args) throws Exception {
        long total = 0;
        for (int r = 0; r < 6; r++) {
            Box b = new Box();
            total += sum(b, 40 + r);
            total += twice(new Box(), 30 + r);
            total += withCall(new Box(), 20 + r);
            shared = r;
            total += withRead(new Box(), 25 + r);
            total += nested(new Box(), 15 + r);
            total += blockThrow(b, new int[] {1, 2, 3, 4, 5, 6}, 6);
            total += blockNested(b, new int[] {1, 2, 3, 4, 5}, 5);
            total += sumThrow(new Box(), 10, -1);
            total += grid(new Box(), 12 + r);
            total += gridCall(new Box(), 9 + r);
            total += gridThrow(new Box(), 7, -1);
            System.out.println("round " + r + " " + total);
        }
        for (int r = 0; r < 4; r++) {
            Box b = new Box();
            try {
                sumThrow(b, 50, 7 + r);
                System.out.println("no exception");
            } catch (IllegalStateException e) {
                System.out.println(e.getMessage() + " n=" + b.n + " " + takeFrom(b));
            }
            Box c = new Box();
            try {
                gridThrow(c, 9, 29 + 6 * r);
                System.out.println("no exception");
            } catch (IllegalStateException e) {
                System.out.println(e.getMessage() + " n=" + c.n + " " + takeFrom(c));
            }
            Object lock = new Object();
            try {
                blockThrow(lock, new int[] {5, 6, 7}, 4 + r);
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("index " + takeFrom(lock));
            }
            try {
                blockNested(lock, new int[] {1, 2, 0, 4}, 4);
            } catch (ArithmeticException e) {
                System.out.println("divide " + e.getMessage() + " " + takeFrom(lock));
            }
            try {
                sumThrow(null, 3, -1);
            } catch (NullPointerException e) {
                System.out.println("null box");
            }
        }
    }
}
