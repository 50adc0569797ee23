package vj;

// Conditionals that javac spells as small diamonds of blocks: x != 0 ? 0 : 1, the greater or
// smaller of two values, the absolute value, and a choice between two values. Each is a static
// method of its own over tables of edge values; the shapes that have no branch-free form (float
// and double ones, long values chosen by a test, a one-armed if, an arm that calls) are here
// too, so a rewrite that should not happen shows as a wrong value.
public class Idioms {
    static final int[] INTS = {0, 1, -1, 2, -2, 5, -7, 99, 100, Integer.MAX_VALUE, Integer.MIN_VALUE,
        Integer.MIN_VALUE + 1, 0x55555555};
    static final long[] LONGS = {0L, 1L, -1L, 3L, -3L, 1L << 32, -(1L << 32), 0x7fffffffL, 0x80000000L,
        Long.MAX_VALUE, Long.MIN_VALUE, Long.MIN_VALUE + 1};
    static final double[] DOUBLES = {0.0, -0.0, 1.5, -1.5, Double.NaN, Double.POSITIVE_INFINITY,
        Double.NEGATIVE_INFINITY, Double.MIN_VALUE};
    static final float[] FLOATS = {0.0f, -0.0f, 2.5f, -2.5f, Float.NaN, Float.MAX_VALUE};

    // ---- NOT
    static int not(int x) { return x != 0 ? 0 : 1; }
    static int notStored(int x) { int y = x != 0 ? 0 : 1; return y * 3 + x; }
    static int notInverted(int x) { return x == 0 ? 0 : 1; }

    // ---- MAX and MIN
    static int maxLt(int a, int b) { return a < b ? b : a; }
    static int minLt(int a, int b) { return a < b ? a : b; }
    static int minGt(int a, int b) { return a > b ? b : a; }
    static int maxGe(int a, int b) { return a >= b ? a : b; }
    static int minLe(int a, int b) { return a <= b ? a : b; }
    static int maxConst(int a) { return a < 10 ? 10 : a; }
    static int minStored(int a, int b) { int m; if (a > b) m = b; else m = a; return m - 1; }
    static long lmax(long a, long b) { return a < b ? b : a; }
    static long lmin(long a, long b) { return a > b ? b : a; }
    static long lmaxStored(long a, long b) { long m; if (a >= b) m = a; else m = b; return m ^ 1L; }
    static int notMax(int a, int b) { return a < b ? a + 1 : b; }

    // ---- ABS
    static int abs(int v) { return v < 0 ? -v : v; }
    static int absLe(int v) { return v <= 0 ? -v : v; }
    static int negAbs(int v) { return v > 0 ? -v : v; }
    static long labs(long v) { return v < 0 ? -v : v; }
    static long labsZeroFirst(long v) { return 0 > v ? -v : v; }
    static long labsOne(long v) { return v < 1 ? -v : v; }

    // ---- conditional moves
    static int choose(int a, int b) { return a < b ? 1 : 2; }
    static int chooseZero(int c) { return c > 0 ? 40 : -40; }
    static int chooseVar(int a, int b, int x, int y) { return a == b ? x : y; }
    static int chooseStored(int a, int b) { int r; if (a >= b) r = 4; else r = b; return r + a; }
    static int chooseComputed(int a, int b) { int r; if (a >= b) r = a * 2; else r = 9; return r; }
    static int chooseByRef(Object p, Object q) { return p == q ? 5 : 7; }
    static int chooseByNull(Object p) { return p == null ? 11 : 12; }
    static String pickRef(int a, String s, String t) { return a > 3 ? s : t; }
    static String pickByNull(String s, String t) { return s != null ? s : t; }
    static String pickStored(int a, String s, String t) { String r; if (a < 0) r = t; else r = s; return r; }

    // ---- no branch-free form
    static long chooseLong(int a, int b) { return a < b ? 1L : 2L; }
    static double dmax(double a, double b) { return a < b ? b : a; }
    static double dmaxG(double a, double b) { return a > b ? a : b; }
    static double dabs(double v) { return v < 0 ? -v : v; }
    static float fmin(float a, float b) { return a < b ? a : b; }
    static float fabs(float v) { return v < 0 ? -v : v; }
    static int oneArm(int a, int b) { if (a < b) a = b; return a; }
    static int withCall(int a, int b) { return a < b ? Math.abs(b) : a; }

    static final Object ONE = new Object();
    static final Object TWO = new Object();

    public static void main(String[] args) {
        for (int round = 0; round < 3; round++) {
            StringBuilder sb = new StringBuilder();
            for (int x : INTS) {
                sb.append(not(x)).append(' ').append(notStored(x)).append(' ').append(notInverted(x)).append(' ');
                sb.append(abs(x)).append(' ').append(absLe(x)).append(' ').append(negAbs(x)).append(' ');
                sb.append(maxConst(x)).append(' ').append(chooseZero(x)).append(' ').append(IdiomShapes.notShared(x)).append(' ');
                sb.append(chooseByNull(x > 0 ? null : ONE)).append(' ');
                sb.append(pickByNull(x > 0 ? "s" : null, "t")).append(' ').append(pickStored(x, "p", "n"));
                sb.append(' ').append(pickRef(x, "big", "small")).append('\n');
                for (int y : INTS) {
                    sb.append(maxLt(x, y)).append(' ').append(minLt(x, y)).append(' ').append(minGt(x, y));
                    sb.append(' ').append(maxGe(x, y)).append(' ').append(minLe(x, y)).append(' ');
                    sb.append(minStored(x, y)).append(' ').append(notMax(x, y)).append(' ');
                    sb.append(choose(x, y)).append(' ').append(chooseVar(x, y, x - y, y - x)).append(' ');
                    sb.append(chooseStored(x, y)).append(' ').append(chooseComputed(x, y)).append(' ').append(chooseLong(x, y)).append(' ');
                    sb.append(oneArm(x, y)).append(' ').append(withCall(x, y)).append(' ');
                    sb.append(chooseByRef(x == y ? ONE : TWO, ONE)).append('\n');
                }
            }
            for (long a : LONGS) {
                sb.append(labs(a)).append(' ').append(labsZeroFirst(a)).append(' ').append(labsOne(a)).append('\n');
                for (long b : LONGS)
                    sb.append(lmax(a, b)).append(' ').append(lmin(a, b)).append(' ').append(lmaxStored(a, b)).append('\n');
            }
            for (double a : DOUBLES) {
                sb.append(dabs(a)).append('\n');
                for (double b : DOUBLES)
                    sb.append(dmax(a, b)).append(' ').append(dmaxG(a, b)).append('\n');
            }
            for (float a : FLOATS) {
                sb.append(fabs(a)).append('\n');
                for (float b : FLOATS)
                    sb.append(fmin(a, b)).append('\n');
            }
            if (round == 2)
                System.out.print(sb);
        }
    }
}
