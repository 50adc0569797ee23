package vj;

// Conversions to int near -2^31. The processor's store rounds to nearest and answers 0x80000000
// both for a value out of range and for an in-range one that rounds to -2^31: -2147483647.5
// rounds (to even) to -2^31 but truncates to -2147483647. The compiled code took every
// 0x80000000 for out of range and answered Integer.MIN_VALUE. Each table runs three times, so the
// conversions run compiled at the first call and at the third; the long conversions and
// Math.round of float go with them as neighbours of the same code.
public class IntConversionEdges {
    static final double[] DOUBLES = {
        -2147483647.5, -2147483647.6, -2147483647.4, -2147483647.0, -2147483647.9999998,
        -2147483648.0, -2147483648.4, -2147483648.5, -2147483648.6, -2147483648.9,
        -2147483649.0, -2147483649.5, -1e10, Double.NEGATIVE_INFINITY, Double.NaN,
        2147483647.5, 2147483647.4, 2147483648.0, 1e10, Double.POSITIVE_INFINITY,
        -0.5, 0.5, -1.5, 1.5, 0.0, -0.0,
        -9.223372036854776E18, -9.223372036854775E18, 9.223372036854776E18,
    };
    static final float[] FLOATS = {
        -2147483648f, -2147483520f, -2.1474839E9f, Float.NaN, Float.NEGATIVE_INFINITY,
        2147483520f, 2147483648f, -0.5f, -1.5f, 2.5f, -2.5f, -3.5f,
    };

    static int d2i(double a) { return (int) a; }
    static long d2l(double a) { return (long) a; }
    static int f2i(float a) { return (int) a; }
    static int round(float a) { return Math.round(a); }

    // The shape the generated program had: a float difference widened before the conversion.
    static int widenedDifference(float f0, float f2) { return (int) (f0 - (double) f2); }

    // The conversion of a value kept in a loop, added up.
    static long sumOfConversions(double[] ds, double offset) {
        long s = 0;
        for (int i = 0; i < ds.length; i++) s += (int) (ds[i] + offset);
        return s;
    }

    public static void main(String[] args) {
        for (int pass = 0; pass < 3; pass++) {
            StringBuilder b = new StringBuilder("pass " + pass + ":");
            for (double d : DOUBLES) b.append(' ').append(d).append("->").append(d2i(d)).append(',').append(d2l(d));
            System.out.println(b);
            b = new StringBuilder("       ");
            for (float f : FLOATS) b.append(' ').append(f).append("->").append(f2i(f)).append(',').append(round(f));
            System.out.println(b);
            System.out.println("        widened " + widenedDifference(-2147483648f, -0.5f) + " "
                + widenedDifference(-2147483648f, 0.5f) + " " + widenedDifference(-2147483648f, -0.75f)
                + " sum " + sumOfConversions(DOUBLES, 0.0) + " " + sumOfConversions(DOUBLES, -0.25));
        }
    }
}
