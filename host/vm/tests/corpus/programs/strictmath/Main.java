package strictmath;

// StrictMath is defined to give the bit-exact results of the reference algorithms; Math.sqrt is exactly rounded.
public class Main {
    static final double[] ARGS = {0.0, -0.0, 1e-300, 1e-10, 0.1, 0.5, 0.7853981633974483, 1.0, 1.5707963267948966, 2.0, Math.E, 3.141592653589793,
                                  10.0, 100.5, 1e5, 1e22, -0.5, -1.0, -3.0, -710.0, 710.0, Double.MIN_VALUE, Double.MAX_VALUE,
                                  Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.NaN};

    static String bits(double d) { return Long.toHexString(Double.doubleToLongBits(d)); }

    public static void main(String[] args) {
        for (double x : ARGS) {
            System.out.println(x + ": sin " + StrictMath.sin(x) + " cos " + StrictMath.cos(x) + " tan " + StrictMath.tan(x)
                               + " exp " + StrictMath.exp(x) + " log " + StrictMath.log(x) + " log10 " + StrictMath.log10(x)
                               + " sqrt " + StrictMath.sqrt(x) + " cbrt " + StrictMath.cbrt(x) + " atan " + StrictMath.atan(x));
            System.out.println("   asin " + StrictMath.asin(x) + " acos " + StrictMath.acos(x) + " sinh " + StrictMath.sinh(x)
                               + " cosh " + StrictMath.cosh(x) + " tanh " + StrictMath.tanh(x) + " expm1 " + StrictMath.expm1(x)
                               + " log1p " + StrictMath.log1p(x) + " sqrt(Math) " + bits(Math.sqrt(x)));
        }
        double[][] pairs = {{2, 10}, {2, 0.5}, {-8, 1.0 / 3}, {10, -3}, {0, 0}, {0, -1}, {-0.0, -1}, {1, Double.NaN}, {Double.NaN, 0},
                            {-2, 3}, {-2, 2}, {1.0000001, 1e9}, {0.5, Double.POSITIVE_INFINITY}, {3, 4}, {-1, -1}};
        for (double[] p : pairs) {
            System.out.println(p[0] + "," + p[1] + ": pow " + StrictMath.pow(p[0], p[1]) + " atan2 " + StrictMath.atan2(p[0], p[1])
                               + " hypot " + StrictMath.hypot(p[0], p[1]) + " IEEEremainder " + StrictMath.IEEEremainder(p[0], p[1]));
        }
        double sum = 0;
        for (int i = 1; i <= 2000; i++) sum += StrictMath.sin(i * 0.001) * StrictMath.exp(-i * 0.0005) + StrictMath.log(i);
        System.out.println("sum " + sum + " " + bits(sum));
        System.out.println(StrictMath.toDegrees(1.0) + " " + StrictMath.toRadians(180) + " " + StrictMath.floor(-2.5) + " " + StrictMath.ceil(-2.5)
                           + " " + StrictMath.rint(2.5) + " " + StrictMath.rint(3.5) + " " + StrictMath.round(-2.5) + " " + StrictMath.abs(-0.0));
    }
}
