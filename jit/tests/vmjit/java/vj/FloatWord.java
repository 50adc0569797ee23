package vj;

// Float and double arithmetic in methods that loop, call other methods, throw and catch:
// a loop of float operations, float operations around calls (to compiled methods, to the
// library, to a native), an exception thrown through a float method and caught by a handler
// that computes with floats, a handler in a loop. Printed as bits.
public class FloatWord {
    static float loopSum(float[] a, float k) {
        float s = 0.0f;
        for (int i = 0; i < a.length; i++)
            s = s * k + a[i] / 3.0f;
        return s;
    }

    static float scale(float x) { return x * 0.75f + 1.0f / 3.0f; }

    static float withCalls(float x, int n) {
        float s = 0.5f;
        for (int i = 0; i < n; i++) {
            s = s * x + scale(s);
            s = s / 3.0f - (float) Math.sqrt(s * 0.25f);
        }
        return s;
    }

    static double library(double x) {
        return x / 7.0 + Math.sqrt(Math.abs(x) * 0.5) * 1.5 + Double.longBitsToDouble(Double.doubleToLongBits(x)) / 3.0;
    }

    static float thrower(float x) {
        if (x > 100.0f)
            throw new IllegalStateException("big");
        return x * 1.5f + 0.1f;
    }

    static float through(float x, float y) {
        float z = x * y + 0.1f;
        return thrower(z) / y + z / 7.0f;
    }

    static float catcher(float x, float y) {
        try {
            return through(x, y) + 1.0f / 3.0f;
        } catch (IllegalStateException e) {
            float r = x / 7.0f + y * 0.3f;
            return r * r / 11.0f;
        }
    }

    static double caughtInLoop(double[] v) {
        double s = 0.0;
        for (int i = 0; i < v.length; i++) {
            try {
                s = s / 3.0 + (float) through((float) v[i], 3.0f) * 0.1;
            } catch (IllegalStateException e) {
                s = s * 0.7 + v[i] / 9.0;
            }
        }
        return s;
    }

    static String f(float v) { return Integer.toHexString(Float.floatToRawIntBits(v)); }
    static String d(double v) { return Long.toHexString(Double.doubleToRawLongBits(v)); }

    public static void main(String[] args) {
        float[] xs = {0.1f, 1.0f / 3.0f, -7.25f, 1.0e-20f, 3.0e38f, 16777215.0f, 2.5f, 99.0f, 1.0e-38f, -0.0f};
        double[] vs = {0.1, 1.0 / 3.0, -7.25, 1.0e-300, 40.0, 200.0, 2.5, 99.0, -1.0e10, 1.0e300};
        for (int round = 0; round < 4; round++) {
            StringBuilder sb = new StringBuilder();
            for (int i = 0; i < xs.length; i++) {
                float x = xs[i], y = xs[(i + 3) % xs.length];
                sb.setLength(0);
                sb.append(f(x)).append(' ').append(f(loopSum(xs, x))).append(' ').append(f(withCalls(x, 5)));
                sb.append(' ').append(f(catcher(x, y))).append(' ').append(f(catcher(x * 40.0f, 3.0f)));
                sb.append(' ').append(d(library(vs[i])));
                System.out.println(sb);
            }
            System.out.println("loop " + d(caughtInLoop(vs)));
        }
    }
}
