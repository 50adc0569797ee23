package pq;

// Methods whose bytecode is full of shuffles, checks and splits: long and double arithmetic on
// arrays and fields, increments of long fields, nested allocations, division.
public class Heavy {
    long x;
    double d;
    static long sx;

    static long incField(Heavy h) {
        return h.x++;
    }

    static long incStatic() {
        return sx++;
    }

    static long arrayAdd(long[] a, int i, long v) {
        return a[i] += v;
    }

    static double scale(Heavy h, double[] a, int i) {
        return h.d = a[i] *= 2.0;
    }

    static int divide(int a, int b) {
        return a / b + a % b;
    }

    static Object nested() {
        return new StringBuilder(new String("a"));
    }

    static int[] small() {
        return new int[3];
    }

    static synchronized int locked(int a) {
        return a + 1;
    }

    public static void main(String[] args) {
        Heavy h = new Heavy();
        h.x = 5;
        long[] la = {1, 2};
        double[] da = {1.5};
        StringBuilder sb = new StringBuilder();
        sb.append(incField(h)).append(' ').append(h.x).append(' ');
        sb.append(incStatic()).append(' ').append(sx).append(' ');
        sb.append(arrayAdd(la, 1, 40)).append(' ');
        sb.append(scale(h, da, 0)).append(' ').append(h.d).append(' ');
        sb.append(divide(17, 5)).append(' ');
        sb.append(nested()).append(' ').append(small().length).append(' ').append(locked(6));
        System.out.println(sb);
    }
}
