package vj;

// Calls of trivial callees (empty methods, constants, an argument returned, getters and setters of
// statics and of fields) from static and private call sites, and calls of the Math methods that
// become operations, over edge values. Each caller runs three times or more, so it is compiled;
// where a callee is expanded in place the behaviour must stay that of a call: a null receiver
// throws NullPointerException before anything else happens, a class is initialised at its first
// use, the arguments are evaluated in their order.
public class Trivial {
    static final double[] DOUBLES = {0.0, -0.0, 1.0, -1.0, 0.5, -2.5, 3.5, 1e300, -1e-300, Double.MIN_VALUE,
        Double.MAX_VALUE, Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, 4503599627370497.0,
        -0.49999999999999994};
    static final float[] FLOATS = {0.0f, -0.0f, 1.0f, -1.5f, 2.5f, -2.5f, Float.MIN_VALUE, Float.MAX_VALUE, Float.NaN,
        Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, 8388609.0f, -0.49999997f, 0.49999997f};
    static final int[] INTS = {0, 1, -1, 7, -7, Integer.MAX_VALUE, Integer.MIN_VALUE, Integer.MIN_VALUE + 1};
    static final long[] LONGS = {0L, 1L, -1L, 1L << 40, -(1L << 40), Long.MAX_VALUE, Long.MIN_VALUE, Long.MIN_VALUE + 1};

    static int si;
    static long sl;
    static float sf;
    static double sd;
    static Object so;
    static final int FINAL_INT = Integer.getInteger("no.such.property", 41).intValue() + 1;
    static int effects;

    // ---- static trivial callees
    static void nothing() { }
    static void nothingWith(int a, long b, Object c) { }
    static int zero() { return 0; }
    static int two() { return 2; }
    static Object none() { return null; }
    static Object first(Object a) { return a; }
    static Object second(Object a, Object b) { return b; }
    static int big() { return 123456789; }
    static float flt() { return 2.75f; }
    static String str() { return "constant"; }
    static int getSi() { return si; }
    static long getSl() { return sl; }
    static float getSf() { return sf; }
    static double getSd() { return sd; }
    static Object getSo() { return so; }
    static int getFinal() { return FINAL_INT; }
    static void putSi(int v) { si = v; }
    static void putSl(long v) { sl = v; }
    static void putSf(float v) { sf = v; }
    static void putSd(double v) { sd = v; }
    static void putSo(Object v) { so = v; }
    static void putSoNull() { so = null; }
    static void putSiZero() { si = 0; }
    static void putSiOne() { si = 1; }
    static int fieldOf(Box b) { return b.i; }
    static void setFieldOf(Box b, int v) { b.i = v; }

    static int arg(int v) { effects = effects * 31 + v; return v; }
    static Box box(Box b) { effects = effects * 31 + 7; return b; }

    static final class Box {
        int i;
        long l;
        float f;
        double d;
        Object o;

        Box(int i) { this.i = i; }

        private void nop() { }
        private void nopWith(int a, double b) { }
        private Box self() { return this; }
        private Object other(Object x) { return x; }
        private int one() { return 1; }
        private Object nul() { return null; }
        private String name() { return "box"; }
        private int getI() { return i; }
        private long getL() { return l; }
        private float getF() { return f; }
        private double getD() { return d; }
        private Object getO() { return o; }
        private void setI(int v) { i = v; }
        private void setL(long v) { l = v; }
        private void setF(float v) { f = v; }
        private void setD(double v) { d = v; }
        private void setO(Object v) { o = v; }
        private void clearO() { o = null; }
        private void setIZero() { i = 0; }
        private void setIOne() { i = 1; }
        private synchronized int lockedGet() { return i; }

        // Every private callee through a receiver that may be null; each call is its own step so
        // that the step that throws shows in the output.
        static String useBox(Box b, int k) {
            StringBuilder r = new StringBuilder();
            try {
                b.nop(); r.append('a');
                b.nopWith(k, 1.5); r.append('b');
                r.append(b.self() == b).append(',');
                r.append(b.other("x" + k)).append(',');
                r.append(b.one()).append(',');
                r.append(b.nul()).append(',');
                r.append(b.name()).append(',');
                b.setI(k * 3);
                b.setL(-5L * k);
                b.setF(k / 4.0f);
                b.setD(k / 8.0);
                b.setO("o" + k);
                r.append(b.getI()).append(',').append(b.getL()).append(',').append(b.getF()).append(',');
                r.append(b.getD()).append(',').append(b.getO()).append(',');
                b.clearO();
                r.append(b.getO()).append(',');
                b.setIZero();
                r.append(b.getI()).append(',');
                b.setIOne();
                r.append(b.getI()).append(',');
                r.append(b.lockedGet());
            } catch (NullPointerException e) {
                r.append(" NPE");
            }
            return r.toString();
        }

        // The receiver is evaluated, then the arguments, then the null check: the argument's
        // side effect happens before the exception.
        static String orderOfChecks(Box b) {
            effects = 0;
            try {
                box(b).setI(arg(5));
            } catch (NullPointerException e) {
                return "NPE after " + effects;
            }
            return "set " + b.i + " after " + effects;
        }
    }

    // Static callees over the static fields, in one caller.
    static String useStatics(int k) {
        nothing();
        nothingWith(k, k * 2L, "z");
        putSi(k);
        putSl(k * 1000000007L);
        putSf(k * 0.5f);
        putSd(-k / 3.0);
        putSo("s" + k);
        String r = zero() + "," + two() + "," + none() + "," + first("f") + "," + second("p", "q") + "," + big() + ","
            + flt() + "," + str() + "," + getSi() + "," + getSl() + "," + getSf() + "," + getSd() + "," + getSo() + ","
            + getFinal();
        putSoNull();
        putSiZero();
        r += "," + getSo() + "," + getSi();
        putSiOne();
        r += "," + getSi();
        Box b = new Box(k);
        setFieldOf(b, k + 100);
        r += "," + fieldOf(b);
        return r;
    }

    // A static getter taking its object as an ordinary argument reads a field of null: the
    // exception comes from the read.
    static String staticFieldOfNull(Box b) {
        try {
            return "read " + fieldOf(b);
        } catch (NullPointerException e) {
            return "NPE";
        }
    }

    static final class Lazy {
        static int value = init();
        static int init() { System.out.println("Lazy initialised"); return 17; }
        static int get() { return value; }
        static void touch() { }
    }

    // The first call that reaches Lazy comes after the method is compiled: the class is
    // initialised then, not before.
    static int lazyUse(boolean go) {
        System.out.println("lazyUse " + go);
        if (!go)
            return -1;
        Lazy.touch();
        return Lazy.get();
    }

    // Class.forName(String) is compiled as the call of its longer form with the caller's loader.
    static String reflect(String name) {
        try {
            return Class.forName(name).getName();
        } catch (ClassNotFoundException e) {
            return "ClassNotFoundException " + e.getMessage();
        }
    }

    // ---- Math methods that become operations
    static String mathInt(int a, int b) {
        return Math.abs(a) + " " + Math.max(a, b) + " " + Math.min(a, b);
    }

    static String mathLong(long a, long b) {
        return Math.abs(a) + " " + Math.max(a, b) + " " + Math.min(a, b);
    }

    static String mathFloat(float a) {
        return Math.abs(a) + " " + Math.round(a);
    }

    static String mathDouble(double a) {
        return Math.abs(a) + " " + Math.sqrt(a) + " " + Math.floor(a) + " " + Math.ceil(a) + " " + Math.rint(a) + " "
            + Math.round(a);
    }

    // Within pi/4 the processor's instructions and the library agree to the last bit of a float.
    static String mathTrig(double a) {
        return (float) Math.sin(a) + " " + (float) Math.cos(a) + " " + (float) Math.tan(a);
    }

    static String mathFloatMinMax(float a, float b) {
        return Math.max(a, b) + " " + Math.min(a, b);
    }

    static String mathDoubleMinMax(double a, double b) {
        return Math.max(a, b) + " " + Math.min(a, b);
    }

    static String mathLibrary(double a) {
        return (float) Math.asin(a) + " " + (float) Math.acos(a) + " " + (float) Math.atan(a) + " " + (float) Math.exp(a)
            + " " + (float) Math.log(a);
    }

    static String mathTwo(double a, double b) {
        return (float) Math.atan2(a, b) + " " + (float) Math.pow(a, b) + " " + (float) Math.IEEEremainder(a, b);
    }

    public static void main(String[] args) {
        for (int k = 0; k < 4; k++) {
            System.out.println(Box.useBox(new Box(k), k));
            System.out.println(Box.useBox(null, k));
            System.out.println(Box.orderOfChecks(k % 2 == 0 ? new Box(1) : null));
            System.out.println(useStatics(k));
            System.out.println(staticFieldOfNull(k % 2 == 0 ? new Box(k) : null));
        }
        for (String name : new String[] {"java.lang.String", "vj.Trivial", "no.such.Name", "vj.Trivial$Box"})
            System.out.println(reflect(name));
        System.out.println(lazyUse(false));
        System.out.println(lazyUse(false));
        System.out.println(lazyUse(true));
        System.out.println(lazyUse(true));
        for (int a : INTS)
            for (int b : INTS)
                System.out.println(mathInt(a, b));
        for (long a : LONGS)
            for (long b : LONGS)
                System.out.println(mathLong(a, b));
        for (float a : FLOATS) {
            System.out.println(mathFloat(a));
            for (float b : FLOATS)
                System.out.println(mathFloatMinMax(a, b));
        }
        for (double a : DOUBLES) {
            System.out.println(mathDouble(a));
            System.out.println(mathLibrary(a));
            for (double b : DOUBLES) {
                System.out.println(mathDoubleMinMax(a, b));
                System.out.println(mathTwo(a, b));
            }
        }
        double[] small = {0.0, -0.0, 0.125, -0.5, 0.75, -0.78, Double.NaN};
        for (double a : small)
            System.out.println(mathTrig(a));
    }
}
