package valueflow;

// Values moved between locals through copies, computations whose results nobody reads, long and
// double values, locals read by exception handlers, and field, array, volatile and monitor
// accesses whose order matters, each in a small method called often enough to be compiled.
public class Main {
    static int sink;
    static volatile int flag;
    static long counter;
    int field;
    long wide;
    double real;
    final Object lock = new Object();

    // Fibonacci by a swap inside the loop, with a dead product.
    static int fib(int n) {
        int x = 0, y = 1;
        for (int i = 0; i < n; i++) {
            int t = x;
            x = y;
            int s = t + x;
            int dead = s * s + i;
            y = s;
        }
        return x;
    }

    // Three values rotated in a loop, in long and double.
    static long rotateLong(int n) {
        long a = 1, b = 2, c = 3;
        for (int i = 0; i < n; i++) {
            long t = a;
            a = b;
            b = c;
            c = t + a * 3 - b;
        }
        return a * 31 + b * 7 + c;
    }

    static double rotateDouble(int n) {
        double a = 0.5, b = 1.25, c = -2.0;
        for (int i = 0; i < n; i++) {
            double t = a;
            a = b;
            b = c * 0.5;
            c = t + a;
            double unused = t * b / 3.0;
        }
        return a + b * 10 + c * 100;
    }

    // A local written in the try block and read in its handler.
    static int handlerReads(int[] data, int k) {
        int seen = -1;
        int copy = 0;
        try {
            for (int i = 0; i <= k; i++) {
                seen = i;
                copy = seen;
                copy = copy + data[i];
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            return seen * 1000 + copy;
        }
        return copy;
    }

    // A long and a double live into a handler, changed right before the throwing call.
    static String wideHandler(int k) {
        long l = 7L << 40;
        double d = 1.5;
        try {
            for (int i = 0; i < 5; i++) {
                l += i;
                d *= 2;
                if (i == k)
                    throw new IllegalStateException("at " + i);
            }
        } catch (IllegalStateException e) {
            return e.getMessage() + " " + l + " " + d;
        }
        return "none " + l + " " + d;
    }

    // Division that may throw between stores whose order is visible in the handler.
    int storesAndChecks(int a, int b) {
        field = 1;
        int before = field;
        try {
            field = a / b;
            field += 10;
        } catch (ArithmeticException e) {
            return before * 100 + field;
        }
        return field;
    }

    // Field and array accesses of several types in one block.
    static int mixedAccesses(Main m, int[] ints, long[] longs, int i) {
        int x = m.field;
        long y = m.wide;
        longs[i] = y + x;
        m.field = x + 1;
        int z = m.field;
        ints[i] = z;
        m.wide = longs[i] * 2;
        int w = ints[i] + (int) m.wide;
        return w + z;
    }

    // Volatile and monitor orderings.
    void guarded(int n) {
        for (int i = 0; i < n; i++) {
            int v = flag;
            synchronized (lock) {
                field = field + v;
                flag = v + 1;
            }
            counter = counter + field;
        }
    }

    // Copies of copies and an argument written over.
    static int copies(int a, int b) {
        int p = a;
        int q = p;
        int r = q + b;
        a = r * 2;
        int dead = q - a;
        int s = a;
        return s + p;
    }

    static long longCopies(long a, int n) {
        long sum = 0;
        for (int i = 0; i < n; i++) {
            long t = a;
            long u = t;
            sum += u ^ i;
            a = u + sum;
        }
        return sum + a;
    }

    public static void main(String[] args) {
        long acc = 0;
        int[] data = {3, 1, 4, 1, 5};
        int[] ints = new int[8];
        long[] longs = new long[8];
        Main m = new Main();
        StringBuilder out = new StringBuilder();
        for (int round = 0; round < 200; round++) {
            acc += fib(round % 40);
            acc ^= rotateLong(round % 25);
            acc += (long) rotateDouble(round % 30);
            acc += handlerReads(data, round % 7);
            acc += m.storesAndChecks(round, round % 3);
            acc += mixedAccesses(m, ints, longs, round % 8);
            acc += copies(round, round * 3);
            acc += longCopies(round * 1234567L, round % 9);
            m.guarded(round % 4);
            if (round % 50 == 0) {
                out.append(fib(20)).append(' ').append(rotateLong(10)).append(' ');
                out.append(rotateDouble(7)).append(' ').append(handlerReads(data, 6)).append(' ');
                out.append(wideHandler(round % 6)).append(' ').append(m.storesAndChecks(5, 0)).append('\n');
            }
        }
        System.out.print(out);
        System.out.println("acc " + acc);
        System.out.println("field " + m.field + " wide " + m.wide + " flag " + flag + " counter " + counter);
        System.out.println("copies " + copies(11, 4) + " " + longCopies(99L, 6));
    }
}
