package vj;

// Float and double fields, statics and array elements as the second operand of an add,
// subtract, multiply or divide (read in place by the operation), as its first operand, in both
// places, in a strictfp method, behind a value loaded after them, and read by consumers that take
// them into registers (a compare, a conversion, a remainder, a return). Each method runs over a
// table of edge values (signed zeros, infinities, NaN, the extremes and subnormals) and prints the
// raw bits of its results; a subnormal double result outside strictfp only as such (it may be
// rounded twice there).
public class FloatFields {
    static final class Cell {
        float f, g;
        double d, e;
    }

    static float sf;
    static double sd;
    static final float[] FA = new float[3];
    static final double[] DA = new double[3];

    static float addF(Cell c, float x) { return x + c.f; }
    static float subF(Cell c, float x) { return x - c.g; }
    static float mulF(Cell c, float x) { return x * c.f; }
    static float divF(Cell c, float x) { return x / c.g; }
    static float firstF(Cell c, float x) { return c.f - x; }
    static float bothF(Cell c) { return c.f * c.g; }
    static double addD(Cell c, double x) { return x + c.d; }
    static double subD(Cell c, double x) { return x - c.e; }
    static double mulD(Cell c, double x) { return x * c.d; }
    static double divD(Cell c, double x) { return x / c.e; }
    static double firstD(Cell c, double x) { return c.d / x; }
    static double chainD(Cell c, double x, double y) { return (x * c.d + y * c.e) / (c.d - y); }
    static strictfp double strictD(Cell c, double x) { return x * c.d / c.e; }
    static double staticsD(double x) { return (x - sd) * sd; }
    static float staticsF(float x) { return (x + sf) / sf; }
    static double elementD(double[] a, int i, double x) { return x * a[i] - a[2]; }
    static float elementF(float[] a, int i, float x) { return x / a[i] + a[2]; }
    static double mixed(Cell c, double x) { return x + c.f; }
    static double sumD(double[] a) {
        double s = 0;
        for (int k = 0; k < a.length; k++)
            s += a[k];
        return s;
    }

    static int cmpD(Cell c, double x) { return x < c.d ? -1 : x == c.d ? 0 : x > c.d ? 1 : 2; }
    static float remF(Cell c, float x) { return x % c.f; }
    static long convD(Cell c) { return (long) c.d + (int) c.e; }
    static double returnD(Cell c) { return c.e; }

    static final double[] VALUES = {0.0, -0.0, 1.0, -1.5, 3.0, 0.1, 1e300, -1e300, Double.MAX_VALUE,
                                    Double.MIN_VALUE, Double.MIN_NORMAL, 2.2250738585072014E-308 / 3,
                                    Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN, 1e-310,
                                    123456.789, 0x1.fffffffffffffp-1};

    static Cell i_cell(double a, double b) {
        Cell c = new Cell();
        c.f = (float) a;
        c.g = (float) b;
        c.d = a;
        c.e = b;
        return c;
    }

    // A NaN prints without its sign: from two NaN operands the x87 and SSE units propagate
    // different ones (here the default NaN, whose sign is set, or a quiet one, whose sign is
    // clear), and Java leaves the choice open. Every other bit pattern prints raw.
    static String i_f(float v) {
        int bits = Float.floatToRawIntBits(v);
        return Integer.toHexString(v != v ? bits & 0x7fffffff : bits);
    }
    static String i_d(double v) {
        if (v != 0 && Math.abs(v) < Double.MIN_NORMAL)
            return v < 0 ? "-sub" : "sub";
        return i_ds(v);
    }
    static String i_ds(double v) {
        long bits = Double.doubleToRawLongBits(v);
        return Long.toHexString(v != v ? bits & 0x7fffffffffffffffL : bits);
    }

    public static void main(String[] args) {
        int n = VALUES.length;
        for (int round = 0; round < 2; round++) {
            for (int p = 0; p < n; p++) {
                double a = VALUES[p], b = VALUES[(p + 7) % n];
                Cell c = i_cell(a, b);
                sf = (float) b;
                sd = b;
                for (int k = 0; k < 3; k++) {
                    DA[k] = VALUES[(p + 5 * k) % n];
                    FA[k] = (float) DA[k];
                }
                StringBuilder s = new StringBuilder();
                s.append(p).append(':');
                for (int q = 0; q < n; q += 3) {
                    double x = VALUES[q];
                    float y = (float) x;
                    s.append(' ').append(i_f(addF(c, y))).append(' ').append(i_f(subF(c, y)))
                        .append(' ').append(i_f(mulF(c, y))).append(' ').append(i_f(divF(c, y)))
                        .append(' ').append(i_f(firstF(c, y))).append(' ').append(i_d(addD(c, x)))
                        .append(' ').append(i_d(subD(c, x))).append(' ').append(i_d(mulD(c, x)))
                        .append(' ').append(i_d(divD(c, x))).append(' ').append(i_d(firstD(c, x)))
                        .append(' ').append(i_d(chainD(c, x, VALUES[(q + p) % n]))).append(' ')
                        .append(i_ds(strictD(c, x))).append(' ').append(i_d(staticsD(x))).append(' ')
                        .append(i_f(staticsF(y))).append(' ').append(i_d(elementD(DA, q % 2, x))).append(' ')
                        .append(i_f(elementF(FA, q % 2, y))).append(' ').append(i_d(mixed(c, x))).append(' ')
                        .append(cmpD(c, x)).append(' ').append(i_f(remF(c, y)));
                }
                System.out.println(s);
                System.out.println("  " + i_f(bothF(c)) + " " + i_d(sumD(DA)) + " " + convD(c) + " " + i_d(returnD(c)));
            }
        }
    }
}
