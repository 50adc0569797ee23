package vj;

// Float arithmetic whose every value is a float and methods that mix floats with doubles,
// printed as bits: round-to-even ties, products and quotients of long mantissas, chains of
// operations, overflow to infinity and back (an infinity stays one), cancellation. Subnormal
// results in the strictfp methods, and products in a float-only method whose subnormal result a
// rounding to 24 bits before the subnormal one would move to its neighbour (each float result
// is rounded once).
public class FloatPrecision {
    static float madd(float a, float b, float c) { return a * b + c; }
    static float quot(float a, float b) { return a / b - a * b; }
    static float poly(float x) {
        float r = 0.0f;
        for (int i = 1; i <= 6; i++)
            r = r * x + 1.0f / i;
        return r;
    }
    static float grow(float x) {
        float y = x * 3.0f;   // may overflow
        y = y / 7.0f;         // an infinity stays one
        return y - x;
    }
    static float cancel(float a, float b) { return (a + b) - a - b; }
    static float sum(float[] v) {
        float s = 0.0f;
        for (float f : v)
            s += f * 1.5f - f / 3.0f;
        return s;
    }
    static float neg(float a, float b) { return -(a * b) + Math.abs(a - b); }

    static float product(float a, float b) { return a * b; }

    static strictfp float tiny(float a, float b) { return a * b; }
    static strictfp float tinyQuot(float a, float b) { return a / b + a * 0.5f; }

    static double mixed(float a, double b) { return a * a + b / 3.0; }
    static float narrowed(float a, double b) { return (float) (a * b) + a / 3.0f; }

    static String f(float v) { return Integer.toHexString(Float.floatToIntBits(v)); }
    static String d(double v) { return Long.toHexString(Double.doubleToLongBits(v)); }

    public static void main(String[] args) {
        float one = 1.0f, ulp = Math.ulp(1.0f) / 2;   // 2^-24: exactly half an ulp of 1.0
        float[] xs = {one, one + 2 * ulp, 3.0f, 0.1f, -7.25f, 1.0e-20f, 3.4e38f, -3.4e38f, 1.0e19f, 16777215.0f,
                      Float.MAX_VALUE, Float.MIN_NORMAL, 0.0f, -0.0f, Float.POSITIVE_INFINITY, Float.NaN};
        float[] ys = {ulp, 3 * ulp, 1.0f / 3.0f, 0.3f, 2.5f, 1.0e-19f, 10.0f, 0.5f, 1.0e20f, 16777217.0f,
                      -1.0f, 0.75f, -0.0f, 2.0f, 1.0f, 1.0f};
        for (int round = 0; round < 3; round++) {
            for (int i = 0; i < xs.length; i++) {
                float x = xs[i], y = ys[i];
                System.out.println(f(x) + " " + f(y) + ": " + f(madd(x, y, one)) + " " + f(madd(x, y, -x)) + " "
                                   + f(quot(x, y)) + " " + f(poly(x)) + " " + f(grow(x)) + " " + f(cancel(x, y))
                                   + " " + f(neg(x, y)) + " " + d(mixed(x, y)) + " " + f(narrowed(x, y)));
            }
            System.out.println("sum " + f(sum(xs)) + " " + f(sum(ys)));
            // Ties to even: 1 + 2^-24 is 1, 1 + 3 * 2^-24 is 1 + 2^-22.
            System.out.println("ties " + f(one + ulp) + " " + f(madd(one, one, ulp)) + " " + f(madd(one, one, 3 * ulp)));
            float[] small = {Float.MIN_NORMAL, Float.MIN_VALUE * 3, 1.0e-30f, 3.0e-39f};
            for (float s : small)
                System.out.println("tiny " + f(tiny(s, 0.3f)) + " " + f(tiny(s, 1.0e-9f)) + " " + f(tinyQuot(s, 3.0f)));
            int[][] pairs = {{0x1f06a321, 0x1f1413b4}, {0x2877dcf9, 0x1626bdc3}, {0x2176fb51, 0x1b925760},
                             {0x213b9c56, 0x1c746226}};
            for (int[] p : pairs)
                System.out.println("product " + f(product(Float.intBitsToFloat(p[0]), Float.intBitsToFloat(p[1]))));
        }
    }
}
