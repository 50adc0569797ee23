package vj;

// Calls of static, private and final methods and of a final class's method, nested several
// levels deep, with results of every kind, and faults raised in inlined callees whose stack
// traces name every Java frame with its source line. Synchronized callees inlined keep their
// monitors: two threads count through them exactly, and a fault inside one leaves its monitor
// released.
public class Inlined {
    private int base;
    private long total;
    private int count;

    Inlined(int base) {
        this.base = base;
    }

    static int twice(int x) {
        return x + x;
    }

    static long widen(int a, long b) {
        return a * b + 7L;
    }

    static double mix(double d, float f, int i) {
        return d * f - i;
    }

    static int sum3(int a, int b, int c) {
        return twice(a) + twice(b) + c;
    }

    static int deep(int x) {
        return sum3(x, x + 1, twice(x));
    }

    private int scaled(int x) {
        return base * x;
    }

    final int offset(int x) {
        return scaled(x) + base;
    }

    private void add(long v) {
        total += v;
    }

    // A method of a final class, called virtually: bound directly, since nothing overrides it.
    static final class Box {
        int v;

        int twiceOver() {
            return v * 2 + 1;
        }
    }

    static int boxed(Box b, int i) {
        b.v = i;
        return b.twiceOver() + 1;
    }

    static Object pick(Object a, Object b, boolean first) {
        return first ? a : b;
    }

    // Longer than a tiny method, with a loop and locals of its own above its arguments.
    static int series(int n, int step) {
        int s = 0;
        int k = 1;
        for (int i = 0; i < n; i++) {
            s += k * step;
            k = -k;
            if ((s & 1) == 0)
                s ^= i;
        }
        return s;
    }

    static int check(int v) {
        return 100 / v;
    }

    static int middle(int v) {
        return check(v - 10) + 1;
    }

    static int outer(int v) {
        return middle(v) * 2;
    }

    static int element(int[] a, int i) {
        return a[i];
    }

    static int fetch(int[] a, int i) {
        return element(a, i) + 1;
    }

    private synchronized void bump(int by) {
        count = count + by;
    }

    private static synchronized int share(int v) {
        return 1000 / v;
    }

    private synchronized int guarded(int v) {
        return share(v) + count % 7;
    }

    static int bumpMany(Inlined o, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            o.bump(1);
            s += o.guarded(i % 5 + 1);
        }
        return s;
    }

    static int guardedOrNot(Inlined o, int v) {
        try {
            return o.guarded(v);
        } catch (ArithmeticException e) {
            return -1;
        }
    }

    static void counters() throws InterruptedException {
        Inlined o = new Inlined(0);
        int[] sums = new int[2];
        Thread[] ts = new Thread[2];
        for (int k = 0; k < 2; k++) {
            final int id = k;
            ts[k] = new Thread(() -> {
                for (int r = 0; r < 100; r++)
                    sums[id] += bumpMany(o, 200);
            });
            ts[k].start();
        }
        for (Thread t : ts)
            t.join();
        System.out.println("count " + o.count + " sums " + (sums[0] > 0) + " " + (sums[1] > 0));
        int f = 0;
        for (int k = 0; k < 40; k++)
            f += guardedOrNot(o, k % 4);
        System.out.println("guarded " + f + " held " + Thread.holdsLock(o) + " " + Thread.holdsLock(Inlined.class));
    }

    static void printTrace(Throwable t) {
        System.out.println(t.getClass().getName());
        for (StackTraceElement e : t.getStackTrace())
            if (e.getClassName().startsWith("vj."))
                System.out.println("  at " + e.getClassName() + "." + e.getMethodName() + " line " + e.getLineNumber());
    }

    static long run(Inlined o, int rounds) {
        long acc = 0;
        for (int i = 0; i < rounds; i++) {
            acc += twice(i) + deep(i) + o.offset(i) + series(i % 9, 3);
            o.add(widen(i, 3L));
            acc += (long) mix(i, 0.5f, 1);
            acc += pick(o, null, (i & 1) == 0) == o ? 1 : 2;
        }
        return acc + o.total;
    }

    public static void main(String[] args) throws InterruptedException {
        Inlined o = new Inlined(3);
        long r = 0;
        for (int k = 0; k < 30; k++)
            r += run(o, 40);
        System.out.println("run " + r);
        int t = 0;
        int[] a = {5, 6, 7};
        for (int k = 0; k < 60; k++)
            t += outer(15 + k) + fetch(a, k % 3);
        System.out.println("outer " + t);
        Box box = new Box();
        for (int k = 0; k < 60; k++)
            t += boxed(box, k);
        System.out.println("boxed " + t);
        for (int k = 9; k < 12; k++) {
            try {
                System.out.println(outer(k));
            } catch (ArithmeticException e) {
                printTrace(e);
            }
        }
        try {
            System.out.println(fetch(a, 3));
        } catch (ArrayIndexOutOfBoundsException e) {
            printTrace(e);
        }
        try {
            System.out.println(fetch(null, 0));
        } catch (NullPointerException e) {
            printTrace(e);
        }
        counters();
    }
}
