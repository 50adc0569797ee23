package vj;

// Loops with handlers entered from the interpreter part-way (a transfer): locals whose lives do
// not overlap share slots, some of them live into the handler. main's own loop is entered the
// same way; its argument is never read, and the array it passes on must arrive intact.
public class QSlotsCatch {
    static int divLoop(int[] a, int k) {
        int s = 0, t = 7, caught = 0;
        String msg = "none";
        for (int i = 0; i < k; i++) {
            int d = a[i % a.length];
            try {
                s += 1000 / d;
                t = t * 3 + i;
            } catch (ArithmeticException e) {
                caught++;
                msg = e.getMessage() + i;
            }
        }
        int u = s + caught;
        long w = (long) u * t;
        return (int) (w ^ (w >>> 32)) + msg.length();
    }

    static long mixed(int k) {
        long acc = 1;
        double f = 0.5;
        for (int i = 0; i < k; i++) {
            int j = i * 7;
            try {
                if (j % 13 == 12)
                    throw new IllegalStateException("x" + j);
                acc = acc * 31 + j;
            } catch (IllegalStateException e) {
                f = f * 1.5 + e.getMessage().length();
            }
        }
        double g = f * 2;
        int h = (int) g;
        return acc + h;
    }

    public static void main(String[] args) {
        int[] a = {5, 3, 0, 7, 2, 0, 9};
        for (int r = 0; r < 4; r++) {
            System.out.println(divLoop(a, 200 + r));
            System.out.println(mixed(150 + r));
        }
    }
}
