package vj;

// Values widened by a conversion and then read by double and long operations, returns, calls,
// moves, stores and compares: floats and ints with fractions or high bits that a read at the
// wrong width would lose.
public class Widenings {
    static double dfield;
    static long lfield;

    static double mulFirst(double d, float f) { return d * f; }
    static double mulSecond(float f, double d) { return f * d; }
    static double subFloat(double d, float f) { return d - f; }
    static double divByFloat(double d, float f) { return d / f; }
    static double floatOverDouble(float f, double d) { return f / d; }
    static double returned(float f) { double x = f; return x; }
    static double moved(float f) { double x = f; double y = x; return y + 0.25; }
    static double negated(float f) { return -(double) f; }
    static double passed(float f) { return half(f); }
    static double half(double d) { return d / 2; }
    static void stored(float f, double[] a) { double x = f; dfield = x; a[0] = x; }
    static boolean below(float f, double d) { return f < d; }
    static int truncated(float f) { double x = f; return (int) (x * 3); }
    static double fromInt(int i, double d) { return i * d; }
    static long longPlusInt(long l, int i) { return l + i; }
    static long intMinusLong(int i, long l) { return i - l; }
    static long longTimesInt(long l, int i) { return l * i; }
    static long longReturned(int i) { long x = i; return x; }
    static long longPassed(int i) { return twice(i); }
    static long twice(long l) { return l + l; }
    static boolean longBelow(int i, long l) { return i < l; }
    static int lowHalf(long l, int i) { return (int) l + i; }
    static long shifted(int i) { long x = i; return x << 33; }
    static long storedLong(int i) { long x = i; lfield = x; return lfield ^ 0x123456789L; }

    public static void main(String[] args) {
        double ds = 0;
        long ls = 0;
        double[] a = new double[1];
        for (int k = 0; k < 40; k++) {
            float f = 1.1f * k + 0.3f;
            double d = 2.5 + k / 7.0;
            int i = k * 123457 - 2000000;
            long l = 0x1234567890L * (k - 20) + k;
            ds += mulFirst(d, f) + mulSecond(f, d) + subFloat(d, f) + divByFloat(d, f) + floatOverDouble(f, d);
            ds += returned(f) + moved(f) + negated(f) + passed(f);
            stored(f, a);
            ds += dfield + a[0] + (below(f, d) ? 1 : 0) + truncated(f) + fromInt(i, d);
            ls += longPlusInt(l, i) ^ intMinusLong(i, l);
            ls += longTimesInt(l, i) + longReturned(i) + longPassed(i) + (longBelow(i, l) ? 1 : 0);
            ls += lowHalf(l, i) + shifted(i) + storedLong(i);
        }
        System.out.println("doubles " + ds);
        System.out.println("longs " + ls);
        System.out.println("sample " + mulFirst(0.1, 0.7f) + " " + returned(0.1f) + " " + passed(3.3f) + " "
                + longPlusInt(-5L, Integer.MIN_VALUE) + " " + shifted(-7));
    }
}
