package vj;

// Float and double arithmetic, remainders, compares, conversions and the Math methods compiled
// inline, over tables of values with NaN, signed zeros, infinities, extremes and halfway cases.
// Every result is printed as raw bits, so a bit rounded the wrong way shows. Methods without
// strictfp run under the compiler's precision policy: their tables stay clear of subnormal
// results (which such methods may round twice); the strictfp ones produce subnormals too.
public class FloatOps {
    static float fadd(float a, float b) { return a + b; }
    static float fsub(float a, float b) { return a - b; }
    static float fmul(float a, float b) { return a * b; }
    static float fdiv(float a, float b) { return a / b; }
    static float frem(float a, float b) { return a % b; }
    static float fneg(float a, float b) { return -a; }
    static double dadd(double a, double b) { return a + b; }
    static double dsub(double a, double b) { return a - b; }
    static double dmul(double a, double b) { return a * b; }
    static double ddiv(double a, double b) { return a / b; }
    static double drem(double a, double b) { return a % b; }
    static double dneg(double a, double b) { return -a; }

    // A float expression with a constant and a reused operand, and one mixing float into double.
    static float fexpr(float a, float b) { return (a * b + 2.5f) / (a - b) * a; }
    static double dexpr(double a, float b) { return (a + b) * 0.1 - a / 3.0 + b * b; }

    strictfp static double sdmul(double a, double b) { return a * b; }
    strictfp static double sddiv(double a, double b) { return a / b; }
    strictfp static double sdadd(double a, double b) { return a + b; }
    strictfp static float sfmul(float a, float b) { return a * b; }
    strictfp static float sfdiv(float a, float b) { return a / b; }
    strictfp static double sdexpr(double a, double b) { return a * b / 3.0 * b; }

    // Compares: branches of every condition, and three-way results.
    static int fcmpBranches(float a, float b) {
        int r = 0;
        if (a < b) r |= 1;
        if (a <= b) r |= 2;
        if (a > b) r |= 4;
        if (a >= b) r |= 8;
        if (a == b) r |= 16;
        if (a != b) r |= 32;
        if (!(a < b)) r |= 64;
        if (!(a > b)) r |= 128;
        if (a == a) r |= 256;
        if (a < 0.0f) r |= 512;
        if (a >= 0.0f) r |= 1024;
        return r;
    }
    static int dcmpBranches(double a, double b) {
        int r = 0;
        if (a < b) r |= 1;
        if (a <= b) r |= 2;
        if (a > b) r |= 4;
        if (a >= b) r |= 8;
        if (a == b) r |= 16;
        if (a != b) r |= 32;
        if (!(a < b)) r |= 64;
        if (!(a > b)) r |= 128;
        if (a == a) r |= 256;
        if (a <= 0.0) r |= 512;
        if (a > 1.0) r |= 1024;
        return r;
    }
    static int fcmp3(float a, float b) { return a < b ? -1 : (a == b ? 0 : (a > b ? 1 : 2)); }
    static int dcmp3(double a, double b) { return a > b ? 1 : (a < b ? -1 : (a == b ? 0 : 2)); }
    // An equality of a float product computed in a wider precision: rounded to float first.
    static int fprodEq(float a, float b, float c) { return a * b == c ? 1 : 0; }

    // Conversions.
    static float i2f(int x) { return (float) x; }
    static double i2d(int x) { return (double) x; }
    static float l2f(long x) { return (float) x; }
    static double l2d(long x) { return (double) x; }
    static int f2i(float x) { return (int) x; }
    static long f2l(float x) { return (long) x; }
    static int d2i(double x) { return (int) x; }
    static long d2l(double x) { return (long) x; }
    static double f2d(float x) { return (double) x; }
    static float d2f(double x) { return (float) x; }
    static int d2l2i(double x) { return (int) (long) x; }
    static long i2l(int x) { return x; }
    static int l2i(long x) { return (int) x; }
    static float i2fConst() { return (float) 16777217; }
    static int i2fLocal(int x) { float f = x; return f == 16777216.0f ? 1 : 0; }

    // Math methods.
    static double sqrt(double x) { return Math.sqrt(x); }
    static double dabs(double x) { return Math.abs(x); }
    static float fabs(float x) { return Math.abs(x); }
    static double floor(double x) { return Math.floor(x); }
    static double ceil(double x) { return Math.ceil(x); }
    static double dmax(double a, double b) { return Math.max(a, b); }
    static double dmin(double a, double b) { return Math.min(a, b); }
    static float fmax(float a, float b) { return Math.max(a, b); }
    static float fmin(float a, float b) { return Math.min(a, b); }
    static long dround(double x) { return Math.round(x); }
    static int fround(float x) { return Math.round(x); }
    static double sabs(double x) { return StrictMath.abs(x); }
    static double sfloor(double x) { return StrictMath.floor(x); }
    static long sround(double x) { return StrictMath.round(x); }
    static double sin(double x) { return Math.sin(x); }
    static double cos(double x) { return Math.cos(x); }
    static double tan(double x) { return Math.tan(x); }
    // Math calls whose arguments and results stay on the x87 stack around other values.
    static double mathChain(double a, double b) {
        double s = a * b, t = a - b;
        double f = Math.floor(s) + Math.ceil(t) * Math.abs(t);
        return f + Math.sqrt(Math.abs(s)) + t * s;
    }
    static double trigChain(double a, double b) {
        double s = a + b;
        return Math.sin(s) * b + Math.cos(a) * s - Math.tan(b - a);
    }
    static long roundSum(double a, float b) { return Math.round(a) + Math.round(b) + Math.round(a * 2.0); }

    // Many values live at once: more than the x87 stack holds.
    static double deep(double a, double b, double c, double d, double e, double f, double g, double h, double k) {
        double s1 = a * b, s2 = c * d, s3 = e * f, s4 = g * h, s5 = a + k, s6 = b - k, s7 = c * k, s8 = d / k;
        double s9 = e - a;
        for (int i = 0; i < 3; i++) {
            s1 = s1 + s2 * s3;
            s2 = s3 - s4 / s5;
            s3 = s4 * s5 + s6;
            s4 = s5 - s6 * s7;
            s5 = s6 + s7 - s8;
            s6 = s7 * s8 + s9;
            s7 = s8 - s9 * s1;
            s8 = s9 + s1 / s2;
            s9 = s1 * s2 - s3;
        }
        return s1 + s2 + s3 + s4 + s5 + s6 + s7 + s8 + s9;
    }

    static final float[] F = {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -2.25f, 0.1f, 3.0e38f, -3.0e38f, 1.0e-30f,
        Float.MAX_VALUE, Float.MIN_NORMAL, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, Float.NaN, 7.0f,
        16777217.0f, 2.5f};
    static final double[] D = {0.0, -0.0, 1.0, -1.0, 1.5, -2.25, 0.1, 1.0e300, -1.0e300, 1.0e-150,
        Double.MAX_VALUE, Double.MIN_NORMAL * 4096, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN, 7.0,
        1.0e20, 2.5};
    // Values around the conversion limits and halfway points.
    static final double[] CONV = {0.0, -0.0, 0.4, -0.4, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 2.7, -2.7, 5.0, -0.7,
        4294967295.7, -4294967296.7, 2147483647.0, 2147483647.5, 2147483648.0, -2147483648.0, -2147483648.5,
        -2147483649.0, 3.0e9, -3.0e9, 1.0e19, -1.0e19, 9.223372036854775807E18, -9.223372036854775808E18,
        -9.223372036854774784E18, -9.2233720368547748E18, -9.223372032559808E18, 4.503599627370497E15,
        -4.503599627370497E15, 1.0e-300, Double.MIN_VALUE, 123456789.123, Double.NaN, Double.POSITIVE_INFINITY,
        Double.NEGATIVE_INFINITY, 0.49999999999999994, -0.49999999999999994, 1.0e15 + 0.5,
        Double.longBitsToDouble(0xFFF8000000000001L), -Double.MIN_VALUE, -Double.MAX_VALUE, 8388609.5, -8388609.5};
    // Arguments of the trigonometric functions inside and beyond the range their instructions
    // take as they are (|x| <= pi/4), with the signed zeros, a subnormal, the infinities and NaN.
    static final double[] TRIG = {0.0, -0.0, 0.5, -0.7, 0.7853981633974483, -0.7853981633974483, 0.7853981633974484,
        1.0, 2.0, 3.0, Math.PI, 100.25, 1.0e10, 1.0e18, 1.0e19, 1.0e22, 1.0e300, -1.0e300, 1.0e-300, 1.0e-320,
        Double.MIN_VALUE, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN, 0.1, -0.25, 0.75};
    static final long[] LONGS = {0L, 1L, -1L, 2L, 16777217L, -16777217L, 9007199254740993L, -9007199254740993L,
        Long.MAX_VALUE, Long.MIN_VALUE, 4294967295L, -4294967296L, 0x123456789ABCDEFL, 3L};
    static final int[] INTS = {0, 1, -1, 2, 16777217, -16777217, 123456789, Integer.MAX_VALUE, Integer.MIN_VALUE, 3};

    static String h(float f) { return Integer.toHexString(Float.floatToRawIntBits(f)); }
    static String h(double d) { return Long.toHexString(Double.doubleToRawLongBits(d)); }

    static void binaryF(String name, int op) {
        StringBuilder sb = new StringBuilder(name).append(':');
        for (float a : F)
            for (float b : F) {
                float r;
                switch (op) {
                case 0: r = fadd(a, b); break;
                case 1: r = fsub(a, b); break;
                case 2: r = fmul(a, b); break;
                case 3: r = fdiv(a, b); break;
                case 4: r = frem(a, b); break;
                case 5: r = fneg(a, b); break;
                case 6: r = fexpr(a, b); break;
                case 7: r = fmax(a, b); break;
                default: r = fmin(a, b); break;
                }
                sb.append(' ').append(h(r));
            }
        System.out.println(sb);
    }

    static void binaryD(String name, int op) {
        StringBuilder sb = new StringBuilder(name).append(':');
        for (double a : D)
            for (double b : D) {
                double r;
                switch (op) {
                case 0: r = dadd(a, b); break;
                case 1: r = dsub(a, b); break;
                case 2: r = dmul(a, b); break;
                case 3: r = ddiv(a, b); break;
                case 4: r = drem(a, b); break;
                case 5: r = dneg(a, b); break;
                case 6: r = dexpr(a, (float) b); break;
                case 7: r = dmax(a, b); break;
                default: r = dmin(a, b); break;
                }
                sb.append(' ').append(h(r));
            }
        System.out.println(sb);
    }

    static void compares() {
        StringBuilder sb = new StringBuilder("fcmp:");
        for (float a : F)
            for (float b : F)
                sb.append(' ').append(fcmpBranches(a, b)).append('/').append(fcmp3(a, b));
        System.out.println(sb);
        sb = new StringBuilder("dcmp:");
        for (double a : D)
            for (double b : D)
                sb.append(' ').append(dcmpBranches(a, b)).append('/').append(dcmp3(a, b));
        System.out.println(sb);
        float third = 1.0f / 3.0f;
        System.out.println("fprodEq: " + fprodEq(third, 3.0f, 1.0f) + " " + fprodEq(0.1f, 0.1f, 0.010000001f) + " "
            + fprodEq(1.1f, 1.1f, 1.21f) + " " + fprodEq(Float.NaN, 1.0f, Float.NaN));
    }

    static void conversions() {
        StringBuilder sb = new StringBuilder("fromDouble:");
        for (double x : CONV)
            sb.append(' ').append(d2i(x)).append('/').append(d2l(x)).append('/').append(d2l2i(x)).append('/')
                .append(h(d2f(x))).append('/').append(dround(x)).append('/').append(h(floor(x))).append('/')
                .append(h(ceil(x))).append('/').append(h(sqrt(x))).append('/').append(h(dabs(x))).append('/')
                .append(h(sabs(x))).append('/').append(h(sfloor(x))).append('/').append(sround(x));
        System.out.println(sb);
        sb = new StringBuilder("fromFloat:");
        for (double dx : CONV) {
            float x = (float) dx;
            sb.append(' ').append(f2i(x)).append('/').append(f2l(x)).append('/').append(h(f2d(x))).append('/')
                .append(fround(x)).append('/').append(h(fabs(x)));
        }
        System.out.println(sb);
        sb = new StringBuilder("fromLong:");
        for (long x : LONGS)
            sb.append(' ').append(h(l2f(x))).append('/').append(h(l2d(x))).append('/').append(l2i(x));
        System.out.println(sb);
        sb = new StringBuilder("fromInt:");
        for (int x : INTS)
            sb.append(' ').append(h(i2f(x))).append('/').append(h(i2d(x))).append('/').append(i2fLocal(x)).append('/')
                .append(i2l(x));
        sb.append(' ').append(h(i2fConst()));
        System.out.println(sb);
    }

    static void math() {
        StringBuilder sb = new StringBuilder("trig:");
        for (double x : TRIG)
            sb.append(' ').append(sin(x)).append('/').append(cos(x)).append('/').append(tan(x));
        System.out.println(sb);
        sb = new StringBuilder("mathChain:");
        for (double a : D)
            sb.append(' ').append(h(mathChain(a, 0.75))).append('/').append(h(mathChain(-2.5, a))).append('/')
                .append(trigChain(a, 0.5)).append('/').append(roundSum(a, (float) a));
        System.out.println(sb);
    }

    static void strict() {
        double[] a = {Double.MIN_NORMAL, 3.0 * Double.MIN_NORMAL, 1.0e-160, 0.7, Double.MIN_VALUE * 3, 1.0e-300,
            2.2250738585072014E-308, 1.0000000000000002};
        double[] b = {0.3, 1.0e-148, 0.49999999999999994, 1.0000000000000002, 3.0e-9, 1.0e10, 0.75, 1.0e-10};
        StringBuilder sb = new StringBuilder("strict:");
        for (double x : a)
            for (double y : b)
                sb.append(' ').append(h(sdmul(x, y))).append('/').append(h(sddiv(x, 1.0 / y))).append('/')
                    .append(h(sdadd(x, -y * 1.0e-300))).append('/').append(h(sdexpr(x, y)));
        System.out.println(sb);
        float[] fa = {Float.MIN_NORMAL, 1.0e-20f, 0.7f, Float.MIN_VALUE * 5, 1.1754942E-38f};
        float[] fb = {0.3f, 1.0e-18f, 0.49999997f, 1.0000001f, 3.0e-9f};
        sb = new StringBuilder("strictF:");
        for (float x : fa)
            for (float y : fb)
                sb.append(' ').append(h(sfmul(x, y))).append('/').append(h(sfdiv(x, 1.0f / y)));
        System.out.println(sb);
    }

    public static void main(String[] args) {
        // Twice: the first round runs interpreted while the methods get compiled.
        for (int round = 0; round < 2; round++) {
            String[] fn = {"fadd", "fsub", "fmul", "fdiv", "frem", "fneg", "fexpr", "fmax", "fmin"};
            for (int i = 0; i < fn.length; i++)
                binaryF(fn[i], i);
            String[] dn = {"dadd", "dsub", "dmul", "ddiv", "drem", "dneg", "dexpr", "dmax", "dmin"};
            for (int i = 0; i < dn.length; i++)
                binaryD(dn[i], i);
            compares();
            conversions();
            math();
            strict();
            System.out.println("deep: " + h(deep(1.5, -2.0, 0.25, 3.0, 7.0, 0.1, -0.3, 11.0, 2.0)) + " "
                + h(deep(0.0, 1.0, -1.0, 2.0, Double.NaN, 4.0, 1e10, 1e-10, 3.0)));
            System.out.println("remainders: " + h(drem(1.0e300, 3.0)) + " " + h(drem(-1.0e308, 7.0e-5)) + " "
                + h(frem(3.0e38f, 7.0f)) + " " + h(frem(-1.0e38f, 1.0e-3f)) + " " + h(drem(5.5, 0.0)));
        }
    }
}
