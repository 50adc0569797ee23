package vj;

// Multiplications by 1.0 and 2.0 and divisions by 1.0 of floats and doubles (constants on either
// side, strictfp or not), with the values whose results are easiest to get wrong: signed zeros,
// infinities, NaN, the largest values (doubling overflows), the smallest normal and subnormal
// ones (doubling is exact), and values whose last bit is odd. The bits are printed (NaNs in their
// canonical form).
public class FloatFolds {
    static float fmul1(float x) { return x * 1.0f; }
    static float fdiv1(float x) { return x / 1.0f; }
    static float fmul2(float x) { return x * 2.0f; }
    static float f2mul(float x) { return 2.0f * x; }
    static float f1mul(float x) { return 1.0f * x; }
    static float fchain(float x, float y) { return (x * 2.0f + y) / 1.0f - y * 1.0f; }
    static float f1div(float x) { return 1.0f / x; }
    static float f2div(float x) { return 2.0f / x; }

    static double dmul1(double x) { return x * 1.0; }
    static double ddiv1(double x) { return x / 1.0; }
    static double dmul2(double x) { return x * 2.0; }
    static double d2mul(double x) { return 2.0 * x; }
    static double dchain(double x, double y) { return (x * 2.0 + y) / 1.0 - y * 1.0; }
    static double d1div(double x) { return 1.0 / x; }

    static strictfp double smul2(double x) { return x * 2.0; }
    static strictfp double sdiv1(double x) { return x / 1.0; }
    static strictfp double shalf(double x) { return x * 2.0 * 0.25; }

    // A mixed method: a float doubled, widened, and a double halved back by a division.
    static double mixed(float x, double y) { return (double) (x * 2.0f) + y / 1.0 * 2.0; }

    static String f(float v) { return Integer.toHexString(Float.floatToIntBits(v)); }
    static String d(double v) { return Long.toHexString(Double.doubleToLongBits(v)); }

    public static void main(String[] args) {
        float[] fs = {0.0f, -0.0f, 1.0f, -3.5f, Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY,
                      Float.MAX_VALUE, -Float.MAX_VALUE, Float.MIN_VALUE, Float.MIN_NORMAL, 1.4e-44f,
                      Float.intBitsToFloat(0x3f800001), Float.intBitsToFloat(0x7f000001), 1.0e20f, 0.1f};
        double[] ds = {0.0, -0.0, 1.0, -3.5, Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY,
                       Double.MAX_VALUE, -Double.MAX_VALUE, Double.MIN_VALUE, Double.MIN_NORMAL, 4.9e-323,
                       Double.longBitsToDouble(0x3ff0000000000001L), Double.longBitsToDouble(0x7fe0000000000001L),
                       1.0e300, 0.1};
        for (int round = 0; round < 3; round++) {
            for (float x : fs)
                System.out.println("f " + f(x) + ": " + f(fmul1(x)) + " " + f(fdiv1(x)) + " " + f(fmul2(x)) + " "
                                   + f(f2mul(x)) + " " + f(f1mul(x)) + " " + f(fchain(x, 0.75f)) + " "
                                   + f(f1div(x)) + " " + f(f2div(x)));
            for (double x : ds)
                System.out.println("d " + d(x) + ": " + d(dmul1(x)) + " " + d(ddiv1(x)) + " " + d(dmul2(x)) + " "
                                   + d(d2mul(x)) + " " + d(dchain(x, 0.75)) + " " + d(d1div(x)) + " "
                                   + d(smul2(x)) + " " + d(sdiv1(x)) + " " + d(shalf(x)));
            for (int i = 0; i < fs.length; i++)
                System.out.println("m " + d(mixed(fs[i], ds[i])));
        }
    }
}
