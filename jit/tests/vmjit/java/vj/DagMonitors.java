package vj;

// Monitors inside loops that the DAG optimizer versions (a counted loop over an array to a
// parameter: a common copy without bound checks, a rare copy with them): a synchronized method
// calling a synchronized method on the same object twice a trip, that method inlined into one
// that is not synchronized, and a synchronized method calling the synchronized method of another
// object. Each runs past the end of its array too (the exception leaves every monitor released:
// another thread then takes them), and every result is printed.
public class DagMonitors {
    int count;

    synchronized void inc(int v) {
        count += v;
    }

    // the callee's monitor lies inside the method's own on the same object
    synchronized int twice(int[] a, int n) {
        for (int i = 0; i < n; i++) {
            inc(a[i]);
            inc(1);
        }
        return count;
    }

    // twice inlined: the innermost monitor lies inside that of an inlined method on the same object
    int viaCall(int[] a, int n) {
        return twice(a, n) + 1;
    }

    // another object's monitor: taken and released every trip
    synchronized int other(DagMonitors o, int[] a, int n) {
        for (int i = 0; i < n; i++) {
            o.inc(a[i]);
            count++;
        }
        return count + o.count;
    }

    // Whether another thread can take both monitors now.
    static boolean free(final DagMonitors x, final DagMonitors y) throws InterruptedException {
        final boolean[] took = new boolean[1];
        Thread t = new Thread(new Runnable() {
            public void run() {
                synchronized (x) {
                    synchronized (y) {
                        took[0] = true;
                    }
                }
            }
        });
        t.start();
        t.join();
        return took[0];
    }

    public static void main(String[] args) throws InterruptedException {
        int[] a = new int[40];
        for (int i = 0; i < a.length; i++)
            a[i] = (i * 37) % 23 - 7;
        DagMonitors x = new DagMonitors(), y = new DagMonitors();
        long t = 0;
        for (int r = 0; r < 30; r++) {
            int n = 20 + r % 17;
            t += x.twice(a, n) + x.viaCall(a, n) + x.other(y, a, n);
        }
        System.out.println("total " + t + " " + x.count + " " + y.count);
        System.out.println("empty " + x.twice(a, 0) + " " + x.viaCall(a, -1) + " " + x.other(y, a, 0));
        String[] names = {"twice", "viaCall", "other"};
        for (int k = 0; k < names.length; k++) {
            try {
                int r = k == 0 ? x.twice(a, 45) : k == 1 ? x.viaCall(a, 41) : x.other(y, a, 50);
                System.out.println(names[k] + " past the end " + r);
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println(names[k] + " past the end threw, counts " + x.count + " " + y.count + ", free "
                        + free(x, y));
            }
        }
    }
}
