package vj;

// Elements stored on every iteration of a loop whose array and index stay the same, next to what
// must still see each store: another local holding the same array, an exception thrown on the
// last iteration, loops that run no iteration over a null array or past the array's end, long and
// double elements. Every method runs several times, so that its later calls run compiled.
public class ElementSinks {
    // a[i] += k on every iteration.
    static void addAll(int[] a, int i, int k, int n) {
        for (int j = 0; j < n; j++)
            a[i] += k;
    }

    // b may be a: each read of b[i] sees the store made before it.
    static int addAndRead(int[] a, int[] b, int i, int k, int n) {
        int s = 0;
        for (int j = 0; j < n; j++) {
            a[i] += k;
            s += b[i];
        }
        return s;
    }

    // The last iteration stores past the end of c: the caller sees every store to a[i] made
    // before.
    static void addThenFail(int[] a, int[] c, int i, int n) {
        for (int j = 0; j < n; j++) {
            a[i] += j + 1;
            c[j] = a[i];
        }
    }

    static void addLong(long[] a, int i, long k, int n) {
        for (int j = 0; j < n; j++)
            a[i] += k;
    }

    static void scale(double[] a, int i, double f, int n) {
        for (int j = 0; j < n; j++)
            a[i] *= f;
    }

    static String show(int[] a) {
        StringBuilder b = new StringBuilder();
        for (int x : a)
            b.append(' ').append(x);
        return b.toString();
    }

    public static void main(String[] args) {
        int[] a = new int[5];
        int[] b = new int[5];
        long[] l = new long[3];
        double[] d = {1.0, 1.5, -2.0};
        for (int r = 0; r < 6; r++) {
            addAll(a, r % 5, r + 1, 3 + r);
            System.out.println("addAll" + show(a));
            addAll(null, 0, 1, 0);
            addAll(a, 9, 1, 0);
            try {
                addAll(a, 5 + r, 1, r % 2);
                System.out.println("past the end, no iteration");
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("past the end: " + e.getClass().getName() + show(a));
            }
            try {
                addAll(r == 4 ? null : a, 1, 1, 1);
                System.out.println("one iteration" + show(a));
            } catch (NullPointerException e) {
                System.out.println("null array: " + e.getClass().getName());
            }
            System.out.println("addAndRead same " + addAndRead(a, a, r % 5, 2, 4) + show(a));
            System.out.println("addAndRead other " + addAndRead(a, b, r % 5, 3, 4) + show(a) + show(b));
            try {
                addThenFail(a, new int[2 + r % 3], 2, 5);
                System.out.println("addThenFail no failure" + show(a));
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("addThenFail " + e.getClass().getName() + show(a));
            }
            addLong(l, r % 3, (1L << 33) + r, 2 + r);
            System.out.println("addLong " + l[0] + " " + l[1] + " " + l[2]);
            scale(d, r % 3, 1.25, 3);
            System.out.println("scale " + d[0] + " " + d[1] + " " + d[2]);
        }
    }
}
