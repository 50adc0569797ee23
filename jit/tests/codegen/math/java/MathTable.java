// Prints the elementary functions of Math and StrictMath over a table of edge values, raw bits
// in hexadecimal: "name argument [argument] Math-result StrictMath-result" a line. Run on the
// reference machine to give the values the compiled calls of the library routines must match.
public class MathTable {
    static final double[] ONE = {
        0.0, -0.0, Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY,
        Double.MIN_VALUE, -Double.MIN_VALUE, 2.225073858507201E-308, Double.MIN_NORMAL, -Double.MIN_NORMAL,
        Double.MAX_VALUE, -Double.MAX_VALUE, 1.0, -1.0, 0.5, -0.5, 1.5, 2.5, -2.5, 3.5, 0.49999999999999994,
        0.1, -0.1, 1e-300, 1e-8, 0.7853981633974483, 1.5707963267948966, 3.141592653589793, -3.141592653589793,
        6.283185307179586, 10.0, 100.0, 1e6, 1e16, 1e22, -1e22, 1e300, 7.0e307,
        709.0, 709.782712893384, 710.0, -710.0, 745.0, -745.1, 20.0, 22.0, 0.9999999999999999, 1.0000000000000002,
        4503599627370495.5, -4503599627370496.5, Math.E, 2.0, 1024.0, -1024.0};
    static final double[] TWO = {
        0.0, -0.0, Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, Double.MIN_VALUE,
        Double.MAX_VALUE, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 3.0, 2.5, 1e-300, 1e300, 1e22, 10.0, -3.0, 0.1, 1024.5,
        1.0000000000000002};

    static String h(double d) {
        return Long.toHexString(Double.doubleToRawLongBits(d));
    }

    static void one(String name, double x, double m, double s) {
        System.out.println(name + " " + h(x) + " " + h(m) + " " + h(s));
    }

    static void two(String name, double x, double y, double m, double s) {
        System.out.println(name + " " + h(x) + " " + h(y) + " " + h(m) + " " + h(s));
    }

    public static void main(String[] args) {
        for (double x : ONE) {
            one("sin", x, Math.sin(x), StrictMath.sin(x));
            one("cos", x, Math.cos(x), StrictMath.cos(x));
            one("tan", x, Math.tan(x), StrictMath.tan(x));
            one("asin", x, Math.asin(x), StrictMath.asin(x));
            one("acos", x, Math.acos(x), StrictMath.acos(x));
            one("atan", x, Math.atan(x), StrictMath.atan(x));
            one("exp", x, Math.exp(x), StrictMath.exp(x));
            one("log", x, Math.log(x), StrictMath.log(x));
            one("log10", x, Math.log10(x), StrictMath.log10(x));
            one("abs", x, Math.abs(x), StrictMath.abs(x));
            one("sqrt", x, Math.sqrt(x), StrictMath.sqrt(x));
            one("rint", x, Math.rint(x), StrictMath.rint(x));
            one("floor", x, Math.floor(x), StrictMath.floor(x));
            one("ceil", x, Math.ceil(x), StrictMath.ceil(x));
            one("cosh", x, Math.cosh(x), StrictMath.cosh(x));
            one("sinh", x, Math.sinh(x), StrictMath.sinh(x));
            one("tanh", x, Math.tanh(x), StrictMath.tanh(x));
        }
        for (double x : TWO) {
            for (double y : TWO) {
                two("pow", x, y, Math.pow(x, y), StrictMath.pow(x, y));
                two("atan2", x, y, Math.atan2(x, y), StrictMath.atan2(x, y));
                two("IEEEremainder", x, y, Math.IEEEremainder(x, y), StrictMath.IEEEremainder(x, y));
                two("fmod", x, y, x % y, x % y);
            }
        }
    }
}
