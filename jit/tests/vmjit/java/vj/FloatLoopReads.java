package vj;

// Many float and double locals, and a loop whose helpers, inlined, return from either arm of a
// compare: each helper's result is a double of the loop alone, written before it is read, and
// slot colouring gives it a slot that overlaps d2's, which is live into the loop and read at its
// head. The loads that prepare the loop's entry must not bring the helper's result in beside
// d2 (its first word is d2's second): no word of a local is held by two x87 registers.
public class FloatLoopReads {
    static double h0(double x, double y) {
        return x * 0.5 - y;
    }

    static double h1(double x, float y) {
        return y < x ? x - y : y + 1.0;
    }

    static float h2(float x, double y) {
        return x * 0.5f - (float) y;
    }

    static String run(double[] a, float[] b, int n, double p, float q) {
        int ic = 2;
        long lc = -3L;
        double d0 = p;
        double d1 = -1.0E300;
        double d2 = d0;
        float f0 = q;
        float f1 = (float) d0;
        float f2 = 3.0E38f;
        float f3 = q;
        float f4 = h2(f0, p);
        float f5 = Float.POSITIVE_INFINITY;
        float f6 = 0.75f;
        float f7 = (float) a[4];
        for (int i0 = 0; i0 < n; i0++) {
            d2 = h0((d0 + d0), h1(d2, f3));
            d2 *= Math.min((d1 + d0), h1(a[i0 + 2], f2));
        }
        if ((d0 * d0) != 1.0E19) {
            b[5] = Math.min(f2, (float) d0);
            {
                double t2 = h0(d2, (a[1] <= 0.0 ? d1 : a[1]));
                d0 = t2;
            }
        }
        d2 = -(d0);
        f4 = f5;
        if (!((f2 + q) > f3)) {
            try {
            } finally {
                d0 = d0 + d1 * d2 * f0 * f1 * f2 * f3 - f4 * f5 * f6 * f7;
            }
        } else {
            d1 = d0 + d1 * d2 - f0 * f1 - f2 + f3 + f4 * f5 + f6 * f7;
        }
        return d0 + " " + d1 + " " + d2 + " " + (double) f0 + " " + (double) f1 + " " + (double) f2 + " " + (double) f3 + " " + (double) f4 + " " + (double) f5 + " " + (double) f6 + " " + (double) f7 + " " + ic + " " + lc;
    }

    static final double[] P = {-2.75, -4.75, 3.75, 0.75, 1.5};
    static final float[] Q = {1.0f, 6.0f, -5.0f, Float.NEGATIVE_INFINITY, -3.5f};

    public static void main(String[] args) {
        for (int t = 0; t < 5; t++) {
            double[] a = new double[11];
            float[] b = new float[11];
            for (int i = 0; i < a.length; i++) {
                a[i] = i * 0.75 - 2 + t;
                b[i] = 1.5f - i * 0.5f + t;
            }
            String s = run(a, b, 3 + t, P[t], Q[t]);
            StringBuilder out = new StringBuilder(s).append(" |");
            for (float v : b)
                out.append(' ').append(v);
            System.out.println(out);
        }
    }
}
