package vj;

// A float widened into a double local in one loop, and in the next a float element widened into
// the double local whose number the first loop's float temporary had (both inlined helpers): with
// every pass on, copy propagation once took the two widenings for one copy read both ways and
// had the second read the temporary in place of the element.
public class FloatWidenCopies {
    static double half(double x, double y) {
        return x * 0.5 - y;
    }

    static double pick(double x, float y) {
        return y < x ? x - y : y + 1.0;
    }

    static String m0(float[] b, int n, double p, float q) {
        int ic = 2;
        long lc = 4L;
        double d0 = p;
        double d1 = 0.1;
        double d2 = p * d1;
        double d3 = 1.0E-300;
        double d4 = d3;
        double d5 = 123456.789;
        float f0 = q;
        float f1 = Float.POSITIVE_INFINITY;
        float f2 = 3.0E38f;
        float f3 = f0 / f2;
        for (int i = 0; i < n; i++)
            d0 = half(-d4, (double) (float) (double) f0);
        for (int i = n - 1; i >= 0; i--) {
            d3 = (double) f3;
            d0 = (d3 * d3) * pick(p, b[i + 2]);
            for (int j = 0; j < n; j++) {
            }
        }
        return d0 + " " + d1 + " " + d2 + " " + d3 + " " + d4 + " " + d5 + " " + (double) f0 + " " + (double) f1
                + " " + (double) f2 + " " + (double) f3 + " " + ic + " " + lc;
    }

    static final double[] P = {1.5, 4.5, -0.25, Double.NEGATIVE_INFINITY, 1.0E300};
    static final float[] Q = {5.5f, 9.5f, -6.5f, 0.33333334f, 3.0E38f};

    public static void main(String[] args) {
        for (int t = 0; t < 5; t++) {
            float[] b = new float[11];
            for (int i = 0; i < b.length; i++)
                b[i] = 1.5f - i * 0.5f + t;
            System.out.println(m0(b, 3 + t, P[t], Q[t]));
        }
    }
}
