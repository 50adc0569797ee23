package doublearith;

// Double precision arithmetic, comparisons, edge values and the exactly rounded Math functions.
public class Main {
    static double[] VALUES = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3, -2.5, 1e300, -1e-300, 9007199254740992.0, 9007199254740993.0,
                              Double.MAX_VALUE, Double.MIN_VALUE, Double.MIN_NORMAL, Double.POSITIVE_INFINITY,
                              Double.NEGATIVE_INFINITY, Double.NaN};

    static String cmps(double a, double b) {
        return "" + (a < b ? 1 : 0) + (a <= b ? 1 : 0) + (a == b ? 1 : 0) + (a != b ? 1 : 0) + (a > b ? 1 : 0) + (a >= b ? 1 : 0);
    }

    public static void main(String[] args) {
        for (double a : VALUES) {
            for (double b : VALUES) {
                System.out.println(a + " " + b + ": " + (a + b) + " " + (a - b) + " " + (a * b) + " " + (a / b) + " "
                                   + (a % b) + " " + cmps(a, b) + " " + Double.compare(a, b));
            }
        }
        for (double a : VALUES) {
            System.out.println("neg " + (-a) + " bits " + Long.toHexString(Double.doubleToLongBits(a)) + " int " + (int) a
                               + " long " + (long) a + " float " + (float) a + " sqrt " + Math.sqrt(a) + " floor "
                               + Math.floor(a) + " ceil " + Math.ceil(a) + " rint " + Math.rint(a) + " abs " + Math.abs(a)
                               + " round " + Math.round(a));
        }
        double[] big = {3e9, -3e9, 1e19, -1e19, 9.223372036854776E18, -9.223372036854776E18, Double.NaN, 0.9999, -0.9999, 2147483647.5, -2147483648.5};
        for (double d : big) {
            System.out.println("sat " + d + " -> " + (int) d + " " + (long) d + " " + (int) (char) d + " " + (short) d);
        }
        double pz = 0.0, nz = -0.0;
        System.out.println((pz == nz) + " " + (1 / pz) + " " + (1 / nz) + " " + Double.compare(pz, nz) + " " + Math.min(pz, nz)
                           + " " + Math.max(nz, pz) + " " + (pz * -1) + " " + (nz + 0.0) + " " + (nz - 0.0));
        System.out.println(Math.min(1.0, Double.NaN) + " " + Math.max(Double.NaN, 1.0) + " " + (Double.NaN == Double.NaN)
                           + " " + Double.valueOf(Double.NaN).equals(Double.NaN) + " " + Double.valueOf(0.0).equals(-0.0));
        // Values whose shortest representation needs care.
        double[] show = {0.1 + 0.2, 1e23, 2e-7, 1e-5, 0.001, 1e7, 1.0e-3, 123456789.125, 4.35, 100.0, 1e16, 1.7976931348623157E308,
                         4.9E-324, 2.2250738585072014E-308, 5e-324 * 3, Math.PI, Math.E, 1.0 / 7, 2.0 / 3, 1e21, 1e22, 12345e-20};
        for (double d : show) System.out.print(d + " ");
        System.out.println();
        double s = 0;
        for (int i = 1; i <= 10000; i++) s += 1.0 / ((double) i * i);
        System.out.println("basel " + s + " pi " + Math.sqrt(s * 6));
        System.out.println(Double.parseDouble("2.718281828459045") + " " + Double.parseDouble("-1.5e-7") + " " + Double.valueOf("1e308")
                           + " " + Double.parseDouble("0x1.8p1") + " " + Double.parseDouble("  42  ") + " " + Double.parseDouble("Infinity"));
        System.out.println(Math.pow(2, 10) + " " + Math.pow(2, -2) + " " + Math.pow(-8, 2) + " " + Math.hypot(3, 4) + " " + Math.signum(-2.0)
                           + " " + Math.copySign(1.0, -0.0) + " " + Math.ulp(1.0) + " " + Math.floorDiv(-7, 2) + " " + Math.floorMod(-7, 2)
                           + " " + Math.IEEEremainder(10, 3) + " " + Math.nextUp(1.0) + " " + Math.getExponent(1024.0));
        try {
            Double.parseDouble("1.2.3");
        } catch (NumberFormatException e) {
            System.out.println("NFE " + e.getMessage());
        }
    }
}
