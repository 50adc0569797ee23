package vj;

// Float and double values that stay on the x87 stack from one operation to the next: across
// branches and merges, around loops, before and after calls, with more live values than the
// stack holds; results that leave the double or float range in between (each stored result is a
// true double or float), int to float conversions in loops, compares of NaN and signed zeros
// held in registers. Every result is printed as its raw bits (a NaN as NaN).
public class X87Values {
    // Overflow and underflow in the middle of a chain: the product is a double (infinity, zero).
    static double overflowChain(double a, double b) {
        double p = a * b;
        double q = p / b;
        return q - a;
    }

    static double underflowChain(double a, double b) {
        double p = a * b;
        double q = p * 1.0e300;
        return q + p;
    }

    static float floatChain(float a, float b) {
        float s = a + b;
        float t = s - a;
        float u = s * b;
        return t + u / a;
    }

    // A value computed before a branch and read on both paths and after the merge.
    static double branches(double a, double b, int k) {
        double x = a * b + a;
        double y;
        if (k > 0) {
            y = x * 2.5 - b;
        } else if (k == 0) {
            y = x / b;
        } else {
            y = -x;
        }
        double z = y + x;
        if (z < x)
            z = z * x;
        return z - y;
    }

    // The loop keeps several doubles and an int counter; the conversion of the counter too.
    static double loop(double a, double b, int n) {
        double s = 0.0, t = 1.0, u = a;
        for (int i = 0; i < n; i++) {
            double d = i;
            s = s + u * d;
            t = t * b + s / (d + 1.0);
            u = u - t * 0.125;
        }
        return s + t + u;
    }

    static double callee(double x) { return x * 3.0 + 1.0; }

    // A value computed before a call and read after it.
    static double aroundCall(double a, double b) {
        double x = a * b;
        double y = x + a;
        double c = callee(y);
        return c * x + y;
    }

    // Twelve values live at once.
    static double wide(double a, double b, double c) {
        double v1 = a + b, v2 = a - b, v3 = a * b, v4 = a / b, v5 = b + c, v6 = b - c;
        double v7 = b * c, v8 = b / c, v9 = a + c, v10 = a - c, v11 = a * c, v12 = a / c;
        double r1 = v1 * v12 + v2 * v11 + v3 * v10;
        double r2 = v4 * v9 - v5 * v8 + v6 * v7;
        double r3 = r1 / r2 + v1 - v2 + v3 - v4 + v5 - v6 + v7 - v8 + v9 - v10 + v11 - v12;
        return r1 + r2 * r3;
    }

    static float wideFloat(float a, float b) {
        float v1 = a + b, v2 = a - b, v3 = a * b, v4 = a / b, v5 = v1 * v2, v6 = v3 / v4;
        float v7 = v5 + v6, v8 = v5 - v6, v9 = v7 * v8, v10 = v9 / v1;
        return v1 + v2 + v3 + v4 + v5 + v6 + v7 + v8 + v9 + v10;
    }

    // Compares of values held in registers: -1, 0, 1 or 2 (unordered) for each relation.
    static int compares(double a, double b) {
        double x = a * 1.0, y = b + 0.0;
        int r = 0;
        if (x < y) r |= 1;
        if (x <= y) r |= 2;
        if (x > y) r |= 4;
        if (x >= y) r |= 8;
        if (x == y) r |= 16;
        if (x != y) r |= 32;
        return r;
    }

    static int fcompares(float a, float b) {
        float x = a * 1.0f, y = b - 0.0f;
        int r = 0;
        if (x < y) r |= 1;
        if (x <= y) r |= 2;
        if (x > y) r |= 4;
        if (x >= y) r |= 8;
        if (x == y) r |= 16;
        if (x != y) r |= 32;
        return r;
    }

    // Moves, negations and conversions between float and double of cached values.
    static double moves(double a, float f) {
        double x = a * 3.0;
        double y = x;
        double z = -y;
        float g = (float) z;
        double h = g + f;
        float k = f * 2.0f;
        double m = k;
        return h * m + y;
    }

    // strictfp: products and quotients of cached values, subnormal results included.
    strictfp static double strictChain(double a, double b) {
        double p = a * b;
        double q = p / 3.0;
        double r = q * b;
        return r + p;
    }

    // Square roots of cached values (computed inline), and one of a value that died.
    static double hyp(double a, double b) {
        double s = a * a + b * b;
        double r = Math.sqrt(s);
        double q = Math.sqrt(a);
        return r + s * Math.sqrt(r) + q;
    }

    // The remainder of cached values.
    static double rem(double a, double b) {
        double x = a * 7.0;
        double y = b + 0.5;
        double r = x % y;
        return r + x % 3.0;
    }

    static final double[] D = {0.0, -0.0, 1.0, -1.5, 3.0, 0.1, 1.0e300, -1.0e300, 1.0e-200, 1.7976931348623157e308,
                               Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN, 123456.789};
    static final float[] F = {0.0f, -0.0f, 1.0f, -1.5f, 3.0f, 0.1f, 3.0e38f, -3.0e38f, 1.0e-30f, 16777216.0f,
                              Float.POSITIVE_INFINITY, Float.NaN, 7.25f};

    // Raw bits; a NaN as "NaN" (the sign a negation gives it differs between runtimes).
    static String h(double d) { return d != d ? "NaN" : Long.toHexString(Double.doubleToRawLongBits(d)); }
    static String h(float f) { return f != f ? "NaN" : Integer.toHexString(Float.floatToRawIntBits(f)); }

    public static void main(String[] args) {
        StringBuilder sb = new StringBuilder();
        for (int round = 0; round < 3; round++) {
            sb.setLength(0);
            for (double a : D) {
                for (double b : D) {
                    sb.append(h(overflowChain(a, b))).append(' ');
                    sb.append(h(underflowChain(a, b))).append(' ');
                    sb.append(h(branches(a, b, -1))).append(' ');
                    sb.append(h(branches(a, b, 0))).append(' ');
                    sb.append(h(branches(a, b, 1))).append(' ');
                    sb.append(h(aroundCall(a, b))).append(' ');
                    sb.append(h(wide(a, b, 0.75))).append(' ');
                    sb.append(compares(a, b)).append(' ');
                    sb.append(h(strictChain(a, b))).append(' ');
                    sb.append(h(rem(a, b))).append(' ');
                    sb.append(h(hyp(a, b))).append('\n');
                }
                sb.append(h(loop(a, 0.5, 40))).append(' ').append(h(loop(a, -1.25, 7))).append('\n');
            }
            for (float a : F) {
                for (float b : F) {
                    sb.append(h(floatChain(a, b))).append(' ');
                    sb.append(h(wideFloat(a, b))).append(' ');
                    sb.append(fcompares(a, b)).append(' ');
                    sb.append(h(moves(a, b))).append('\n');
                }
            }
            sb.append(h(strictChain(1.0e-160, 1.0e-160))).append(' ');
            sb.append(h(strictChain(3.0e-300, 7.0e-10))).append(' ');
            sb.append(h(strictChain(-2.5e-308, 0.3))).append('\n');
        }
        System.out.print(sb);
    }
}
