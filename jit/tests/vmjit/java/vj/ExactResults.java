package vj;

// Double results that need no rounding store (a square root, an int as a double, a constant
// divided by an int as a double) next to ones that do (the same quotient of a constant too small
// to stay normal, a product), and int divisions whose quotient or remainder no one reads, between
// double operations: every value printed as bits, over signed zeros, subnormals, infinities, NaN
// and the ends of the int range (a NaN printed as NaN).
public class ExactResults {
    static double root(double a, double b) {
        double r = Math.sqrt(a);
        return r * b;
    }
    static double widened(int i, double b) {
        double d = i;
        return d * b;
    }
    static double reciprocal(int i, double v) {
        double q = 1.0 / i;
        return q * v;
    }
    static double bigQuotient(int i, double v) {
        double q = -1.7e308 / i;
        return q * v;
    }
    // the constant below 2^-991: the quotient may be subnormal, so it is rounded
    static double tinyQuotient(int i, double v) {
        double q = 1e-300 / i;
        return q * v;
    }
    static double product(double a, double b, double c) {
        double t = a * b;
        return t * c;
    }
    // a / 2 alone, its remainder dead, between two double operations
    static double half(double s, int a, int b) {
        double t = s * s;
        int q = (a * b) / 2;
        return t + q;
    }
    // a % 8 alone, its quotient dead
    static double eighth(double s, int a) {
        double t = s + s;
        int r = (a * 3) % 8;
        return t - r;
    }
    // a division by 7 (a multiplication by its reciprocal) with both words read
    static double seventh(double s, int a) {
        double t = s * 0.5;
        int q = a / 7, r = a % 7;
        return t * q + r;
    }

    // (which NaN an operation of two NaN operands, or a NaN and a number, gives is left open)
    static String d(double v) { return Double.isNaN(v) ? "NaN" : Long.toHexString(Double.doubleToRawLongBits(v)); }

    public static void main(String[] args) {
        double[] ds = {0.0, -0.0, 1.0, -1.0, 2.0, 0.25, 3.0, 1e-310, 4.9e-324, 2.2250738585072014E-308, 1e300,
                       -1e300, 1.7976931348623157E308, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY,
                       Double.NaN, 0.1, 1e-160, 1e160, 123456.789};
        int[] is = {0, 1, -1, 2, 3, 7, 1000000007, Integer.MAX_VALUE, Integer.MIN_VALUE, -2147483647, 46341, -8};
        for (int rep = 0; rep < 3; rep++) {
            StringBuilder sb = new StringBuilder();
            for (double a : ds)
                for (double b : ds) {
                    sb.append(d(root(a, b))).append(' ');
                    sb.append(d(product(a, b, 1e-10))).append(' ').append(d(product(a, b, 1e10))).append(';');
                }
            for (int i : is)
                for (double b : ds) {
                    sb.append(d(widened(i, b))).append(' ').append(d(reciprocal(i, b))).append(' ');
                    sb.append(d(bigQuotient(i, b))).append(' ').append(d(tinyQuotient(i, b))).append(' ');
                    sb.append(d(half(b, i, 3))).append(' ').append(d(eighth(b, i))).append(' ');
                    sb.append(d(seventh(b, i))).append(';');
                }
            System.out.println("results " + sb.toString().hashCode() + " " + sb.length());
        }
        System.out.println(d(root(1e-310, 1.0)) + " " + d(root(-0.0, 1.0)) + " " + d(root(-1.0, 1.0)) + " " +
                           d(root(2.0, 1e308)));
        System.out.println(d(reciprocal(0, 1.0)) + " " + d(reciprocal(Integer.MIN_VALUE, 1.0)) + " " +
                           d(reciprocal(3, 1e-300)) + " " + d(reciprocal(7, 1e308)));
        System.out.println(d(bigQuotient(1, 2.0)) + " " + d(bigQuotient(-1, 0.5)) + " " + d(bigQuotient(0, -1.0)));
        System.out.println(d(tinyQuotient(Integer.MAX_VALUE, 1.0)) + " " + d(tinyQuotient(3, 1e10)) + " " +
                           d(tinyQuotient(1000000007, 1e300)));
        System.out.println(d(widened(Integer.MIN_VALUE, 1e308)) + " " + d(widened(Integer.MAX_VALUE, 1e-320)));
        System.out.println(d(half(1.5, Integer.MAX_VALUE, 2)) + " " + d(eighth(-2.5, Integer.MIN_VALUE + 1)) + " " +
                           d(seventh(3.0, -50)));
    }
}
