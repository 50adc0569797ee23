package vj;

import java.text.DecimalFormat;

// Synchronized callees inlined into callers whose arguments of every type sit at the local
// numbers that the callees' monitor pairs also carry (the first monitor pair is numbered 1, the
// next 2, ...): static, private and final-class instance callees taking and returning double,
// long, float, int and reference values; several synchronized callees in one caller; the class
// library's synchronized methods of a final class (StringBuffer's appends, behind
// DecimalFormat.format). Every result is printed, so a value read from the wrong local shows.
public class InlinedSyncArgs {
    static double d;
    static long l;
    static float f;
    static int i;
    static Object o;

    static synchronized void setD(double x) { d = x; }
    static synchronized void setL(long x) { l = x; }
    static synchronized void setF(float x) { f = x; }
    static synchronized void setI(int x) { i = x; }
    static synchronized void setO(Object x) { o = x; }
    static synchronized double twiceD(double x) { return x * 2; }
    static synchronized long twiceL(long x) { return x * 2; }
    static synchronized float twiceF(float x) { return x * 2; }
    static synchronized Object same(Object x) { return x; }

    // A final class: its synchronized methods are inlined into callers that call them virtually.
    static final class Box {
        double v;
        long w;
        synchronized void put(double x) { v = x; }
        synchronized double get() { return v; }
        synchronized long sum(long a, long b) { w = a + b; return w; }
        synchronized float half(float x) { return x / 2; }
    }

    private final double factor;
    private int calls;

    InlinedSyncArgs(double factor) { this.factor = factor; }

    private synchronized double scale(double x) { calls++; return x * factor; }
    private synchronized long scaleL(long x) { calls++; return x * (long) factor; }

    // A double argument in locals 0 and 1: the first monitor pair's number is 1.
    static double setThenRead(double x) { setD(x); return d; }
    // A double in locals 1 and 2, after an int.
    static double afterInt(int k, double x) { setI(k); setD(x); return d + i; }
    // A float in local 1, a long in locals 2 and 3.
    static double floatAndLong(int k, float x, long y) { setF(x); setL(y); return f + k + l; }
    // Three synchronized callees in one caller: monitor pairs 1 to 3, doubles in locals 0 to 5.
    static double three(double a, double b, double c) { return twiceD(a) + twiceD(b) + twiceD(c); }
    // Results of every type from synchronized callees, arguments of every type around them.
    static String results(long a, float b, double c, Object s) {
        long ra = twiceL(a);
        float rb = twiceF(b);
        double rc = twiceD(c);
        Object rs = same(s);
        setO(rs);
        return ra + " " + rb + " " + rc + " " + rs + " " + o;
    }
    // A double kept on the operand stack across an inlined monitor enter (the callee's argument
    // is the caller's value, not a copy).
    static double onStack(float x, double y) { setD(y); setF(x); return d * f; }

    // Instance callees of a final class.
    static double boxed(Box b, double x, long p, float q) {
        b.put(x);
        long s = b.sum(p, p + 1);
        return b.get() + s + b.half(q);
    }

    // Private synchronized callees on this.
    double scaled(double x, long y) { return scale(x) + scaleL(y) + scale(x + 1); }

    // The class library: StringBuffer.append(double) and its siblings, and DecimalFormat.format
    // built on them.
    static String buffered(double x, float y, long z) {
        return new StringBuffer().append(x).append(' ').append(y).append(' ').append(z).append(' ').append(x > 0)
                .toString();
    }

    static String formatted(DecimalFormat df, double x) { return df.format(x); }

    public static void main(String[] args) {
        double[] ds = { 1.5, 2.5, 3.5, 4.5, -0.125, 1e300 };
        for (double x : ds)
            System.out.println("setThenRead " + setThenRead(x));
        for (int k = 0; k < 5; k++)
            System.out.println("afterInt " + afterInt(k, k * 1.25 + 0.5));
        for (int k = 0; k < 5; k++)
            System.out.println("floatAndLong " + floatAndLong(k, k * 0.5f + 0.25f, 1L << (33 + k)));
        for (int k = 0; k < 5; k++)
            System.out.println("three " + three(k + 0.5, k * 3.25, -k - 1.125));
        for (int k = 0; k < 5; k++)
            System.out.println("results " + results(0x123456789L * k, k + 0.75f, k * 2.5, "s" + k));
        for (int k = 0; k < 5; k++)
            System.out.println("onStack " + onStack(k + 0.5f, k * 1.5 + 0.25));
        Box b = new Box();
        for (int k = 0; k < 5; k++)
            System.out.println("boxed " + boxed(b, k * 0.75, 10000000000L + k, k + 0.5f));
        InlinedSyncArgs s = new InlinedSyncArgs(3.0);
        for (int k = 0; k < 5; k++)
            System.out.println("scaled " + s.scaled(k + 0.25, k * 7L));
        System.out.println("calls " + s.calls);
        for (int k = 0; k < 5; k++)
            System.out.println("buffered " + buffered(k * 1.5 - 2, k * 0.25f, -k * 1000000007L));
        DecimalFormat df = new DecimalFormat("0.000");
        for (int k = 0; k < 5; k++)
            System.out.println("formatted " + formatted(df, k * 1.0625 + 0.5));
    }
}
