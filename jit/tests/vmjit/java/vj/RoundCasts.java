package vj;

// Math.round next to the casts of the same value: the round and the truncating conversion of
// one source compute different values (0.5 rounds to 1 and casts to 0), whether they stand in
// one block, in a chain of calls compiled in line, on either side of a branch or in a loop, for
// double to long and for float to int, in either order.
public class RoundCasts {
    static long d2l(double x) { return (long) x; }
    static long dround(double x) { return Math.round(x); }
    static int f2i(float x) { return (int) x; }
    static int fround(float x) { return Math.round(x); }

    // Called in line into one expression: the cast first, then the round, and the other way.
    static String chainCastFirst(double x) {
        return new StringBuilder().append(d2l(x)).append('/').append(dround(x)).toString();
    }
    static String chainRoundFirst(double x) {
        return new StringBuilder().append(dround(x)).append('/').append(d2l(x)).toString();
    }
    static String chainFloat(float x) {
        return new StringBuilder().append(f2i(x)).append('/').append(fround(x)).append('/').append(f2i(x))
            .toString();
    }

    // Both in one block.
    static long blockD(double x) {
        long t = (long) x;
        long r = Math.round(x);
        return t * 3 + r * 7;
    }
    static int blockF(float x) {
        int r = Math.round(x);
        int t = (int) x;
        return r * 5 - t * 11;
    }

    // The cast on both paths of a branch, the round after the join; and the round on one path only.
    static long joinD(double x, boolean neg) {
        long t;
        if (neg)
            t = -(long) x;
        else
            t = (long) x;
        return t * 13 + Math.round(x);
    }
    static int joinF(float x, boolean neg) {
        int r = 0;
        if (neg)
            r = Math.round(x);
        return (int) x * 17 + r + Math.round(x) * 19;
    }

    // In a loop: the cast and the round of a value that does not change in it.
    static long loopD(double x, int n) {
        long s = 0;
        for (int i = 0; i < n; i++) {
            s += (long) x;
            s = s * 3 + Math.round(x);
        }
        return s;
    }
    static int loopF(float x, int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s = s * 5 + Math.round(x) - (int) x;
        return s;
    }

    static final double[] D = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 2.7, -2.7, 0.49999999999999994,
        -0.49999999999999994, 4.503599627370497E15, -4.503599627370497E15, 3.0e9, -3.0e9, 1.0e19, -1.0e19,
        9.223372036854775807E18, Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, 123456.5};
    static final float[] F = {0.0f, -0.0f, 0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 2.7f, -2.7f, 0.49999997f,
        -0.49999997f, 8388609.5f, -8388609.5f, 8388608.0f, 3.0e9f, -3.0e9f, Float.NaN, Float.POSITIVE_INFINITY,
        Float.NEGATIVE_INFINITY, 1234.5f};

    public static void main(String[] args) {
        StringBuilder sb = new StringBuilder("double:");
        for (double x : D)
            sb.append(' ').append(chainCastFirst(x)).append('|').append(chainRoundFirst(x)).append('|')
                .append(blockD(x)).append('|').append(joinD(x, false)).append('|').append(joinD(x, true))
                .append('|').append(loopD(x, 3));
        System.out.println(sb);
        sb = new StringBuilder("float:");
        for (float x : F)
            sb.append(' ').append(chainFloat(x)).append('|').append(blockF(x)).append('|').append(joinF(x, false))
                .append('|').append(joinF(x, true)).append('|').append(loopF(x, 4));
        System.out.println(sb);
    }
}
