package boundchecks;

// Array bounds in loops: indices chosen by a condition, loops whose bound lies beyond the array
// (the exception after exactly the stores that fit), bounds at the ends of the int range, and an
// element read again after a monitor enter while another thread changes it.
public class Main {
    static volatile boolean holding, readFirst;
    static final Object lock = new Object();

    // i is 5 or 1; with three elements the first must throw.
    static int pick(int[] a, boolean c) {
        int s = 0;
        for (int r = 0; r < 2; r++) {
            int i = c ? 5 : 1;
            a[i] = r + 7;
            s += a[i];
        }
        return s;
    }

    // Stores i * 3 + 1 below n; past the array's end the exception comes after a.length stores.
    static int fill(int[] a, int n) {
        int i = 0;
        try {
            for (i = 0; i < n; i++)
                a[i] = i * 3 + 1;
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("  fill stopped at " + i + " of " + n + ": " + e.getClass().getSimpleName());
        }
        int s = 0;
        for (int k = 0; k < a.length; k++)
            s += a[k];
        return s;
    }

    static long sum(int[] a) {
        long s = 0;
        for (int i = 0; i < a.length; i++)
            s += a[i];
        return s;
    }

    // Neighbours i - 1 and i + 2 of every i from 1 while i + 2 is below n.
    static int window(int[] a, int n) {
        int s = 0;
        for (int i = 1; i + 2 < n; i++)
            s += a[i - 1] * 2 + a[i + 2];
        return s;
    }

    // i runs from MAX - 2 upward and wraps to MIN after MAX, which ends the loop.
    static int nearMax(int[] a) {
        int s = 0;
        for (int i = Integer.MAX_VALUE - 2; i > 0; i++)
            s += a[i - (Integer.MAX_VALUE - 3)];
        return s;
    }

    // i runs from MIN + 2 below MIN + 5: indices 2, 3, 4.
    static int nearMin(int[] a) {
        int s = 0;
        for (int i = Integer.MIN_VALUE + 2; i < Integer.MIN_VALUE + 5; i++)
            s += a[i - Integer.MIN_VALUE];
        return s;
    }

    // An index that wraps: from n upward by a large stride until it turns negative.
    static int wrapping(int[] a, int n) {
        int s = 0, k = 0;
        for (int i = n; i >= 0 && k < 4; i += 0x40000000) {
            s += a[i & 3] + a[k];
            k++;
        }
        return s * 10 + k;
    }

    // x is read before the writer changes the element, y after the lock the writer held.
    static int[] readAroundLock(int[] a, int i) {
        int x = 0, y = 0;
        for (int r = 0; r < 1; r++) {
            x = a[i];
            readFirst = true;
            synchronized (lock) {
                y = a[i];
            }
        }
        return new int[] {x, y};
    }

    static void tryCase(String name, Runnable r) {
        try {
            r.run();
        } catch (RuntimeException e) {
            System.out.println("  " + name + " threw " + e.getClass().getSimpleName());
        }
    }

    public static void main(String[] args) throws Exception {
        System.out.println("pick:");
        tryCase("pick false", () -> System.out.println("  pick false " + pick(new int[3], false)));
        tryCase("pick true", () -> System.out.println("  pick true " + pick(new int[3], true)));
        tryCase("pick true, six", () -> System.out.println("  pick true, six " + pick(new int[6], true)));

        System.out.println("fill:");
        int[] a = new int[10];
        System.out.println("  sum " + fill(a, a.length + 5));
        System.out.println("  sum " + fill(new int[10], 10));
        System.out.println("  sum " + fill(new int[10], 4));
        System.out.println("  sum " + fill(new int[10], -3));
        System.out.println("  sum " + fill(new int[0], 2));

        System.out.println("sum:");
        int[] b = new int[100];
        for (int i = 0; i < b.length; i++)
            b[i] = i * i - 50;
        System.out.println("  " + sum(b) + " " + sum(new int[0]));
        tryCase("sum null", () -> System.out.println("  " + sum(null)));

        System.out.println("window:");
        System.out.println("  " + window(b, b.length));
        System.out.println("  " + window(b, 3));
        tryCase("window past", () -> System.out.println("  " + window(b, b.length + 1)));

        System.out.println("ends of the range:");
        tryCase("nearMax 4", () -> System.out.println("  nearMax 4 " + nearMax(new int[] {1, 2, 3, 4})));
        tryCase("nearMax 3", () -> System.out.println("  nearMax 3 " + nearMax(new int[] {1, 2, 3})));
        tryCase("nearMin 5", () -> System.out.println("  nearMin 5 " + nearMin(new int[] {1, 2, 3, 4, 5})));
        tryCase("nearMin 4", () -> System.out.println("  nearMin 4 " + nearMin(new int[] {1, 2, 3, 4})));
        tryCase("wrapping", () -> System.out.println("  wrapping " + wrapping(new int[] {5, 6, 7, 8}, 1)));
        tryCase("wrapping short", () -> System.out.println("  wrapping short " + wrapping(new int[] {5, 6, 7}, 2)));

        System.out.println("lock:");
        int[] shared = new int[4];
        Thread writer = new Thread(() -> {
            synchronized (lock) {
                holding = true;
                while (!readFirst)
                    Thread.yield();
                shared[2] = 42;
            }
        });
        writer.start();
        while (!holding)
            Thread.yield();
        int[] xy = readAroundLock(shared, 2);
        writer.join();
        System.out.println("  x " + xy[0] + " y " + xy[1]);
    }
}
