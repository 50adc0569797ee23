package qd;

// Methods of every bytecode family whose quadruples the end-to-end test compares.
public class Fam implements Runnable {
    int count;
    long big;
    double real;
    float part;
    Object ref;
    static int sInt;
    static long sLong;
    static double sDouble;
    static float sFloat;
    static String sRef;

    public void run() { count = 0; }

    int next() { return ++count; }

    // ---- invocations
    static int take(int a, long b, float c, Object d) { return a; }

    static int callStatic(int a, long b, float c, Object d) { return take(a, b, c, d); }

    static void touch() { sInt++; }

    static void callNoArgs() { touch(); }

    int virt1(int a) { return a; }

    long virt2(int a, long b, float c) { return b; }

    int callVirtualInt(int a) { return virt1(a); }

    long callVirtualMany(int a, long b, float c) { return virt2(a, b, c); }

    static int callInterfaceArgs(Comparable<Object> c, Object o) { return c.compareTo(o); }

    String callSuper() { return super.toString(); }

    private int own(int a, double d) { return a + count; }

    int callSpecial(int a) { return own(a, 1.0); }

    int callVirtual() { return next(); }

    static void callInterface(Runnable r) { r.run(); }

    static Fam construct() { return new Fam(); }

    // ---- fields
    void putFields(int i, long l, double d, float f, Object o) {
        count = i;
        big = l;
        real = d;
        part = f;
        ref = o;
    }

    long getLong() { return big; }

    double getDouble() { return real; }

    float getFloat() { return part; }

    Object getRef() { return ref; }

    static void putStatics(int i, long l, double d, float f, String s) {
        sInt = i;
        sLong = l;
        sDouble = d;
        sFloat = f;
        sRef = s;
    }

    static long getStatics() { return sInt + sLong + (long) sDouble + (long) sFloat + sRef.length(); }

    // ---- switches
    static int table(int k) {
        switch (k) {
        case 1: return 10;
        case 2: return 20;
        case 3: return 30;
        default: return 0;
        }
    }

    static int lookup(int k) {
        switch (k) {
        case -100: return 1;
        case 7: return 2;
        case 100000: return 3;
        default: return 4;
        }
    }

    // ---- monitors
    static int locked(Object o, int v) {
        synchronized (o) {
            return v + 1;
        }
    }

    synchronized int lockedMethod(int v) { return v * 2; }

    // ---- arrays
    static int intArray(int[] a, int i, int v) { a[i] = v; return a[i + 1]; }

    static long longArray(long[] a, int i, long v) { a[i] = v; return a[i + 1]; }

    static float floatArray(float[] a, int i, float v) { a[i] = v; return a[i + 1]; }

    static double doubleArray(double[] a, int i, double v) { a[i] = v; return a[i + 1]; }

    static Object refArray(Object[] a, int i, Object v) { a[i] = v; return a[i + 1]; }

    static int byteArray(byte[] a, int i, byte v) { a[i] = v; return a[i + 1]; }

    static int charArray(char[] a, int i, char v) { a[i] = v; return a[i + 1]; }

    static int shortArray(short[] a, int i, short v) { a[i] = v; return a[i + 1]; }

    static boolean boolArray(boolean[] a, int i, boolean v) { a[i] = v; return a[i + 1]; }

    static int length(Object[] a) { return a.length; }

    static int[] newInts(int n) { return new int[n]; }

    static String[] newRefs(int n) { return new String[n]; }

    static int[][][] newCube(int a, int b, int c) { return new int[a][b][c]; }

    static long[][] newPlane(int a, int b) { return new long[a][b]; }

    // ---- type checks
    static String cast(Object o) { return (String) o; }

    static boolean isString(Object o) { return o instanceof String; }

    // ---- long, float and double arithmetic and conversions
    static long longOps(long a, long b, int s) { return ((a + b) * a / b % a) << s >>> s >> s & a | b ^ -a; }

    static float floatOps(float a, float b) { return (a + b) * a / b % a - -a; }

    static double doubleOps(double a, double b) { return (a + b) * a / b % a - -a; }

    static int intOps(int a, int b) { return (a + b) * a / b % a << b >>> b >> b & a | b ^ -a; }

    static double convert(int i, long l, float f, double d) {
        return (double) i + (float) l + (long) f + (int) d + (float) i + (double) l + (int) f + (long) d + (float) d
            + (short) i + (byte) i + (char) i + (int) l;
    }

    static int compares(long a, long b, float c, float d, double e, double f) {
        int r = 0;
        if (a < b) r++;
        if (c > d) r++;
        if (e <= f) r++;
        return r;
    }

    // ---- constants
    static int ints(int a) { return a + -1 + 5 + 100 + 1000 + 65535 + 70000 + -65535 + -65536; }

    static long longs(long a) { return a + 0L + 1L + 2L + 65535L + 65536L + -1L + -65535L + -65536L; }

    static float floats(float a) { return a + 0f + 1f + 2f + 3f + 1.5f; }

    static double doubles(double a) { return a + 0d + 1d + 2d + 1.5d; }

    static String string() { return "quad"; }

    static Object nothingAtAll() { return null; }

    // ---- iinc (wide forms too)
    static int incs(int a) {
        a += 3;
        a -= 3;
        a += 1000;
        a -= 32768;
        return a;
    }

    // ---- athrow
    static void raise(RuntimeException e) { throw e; }

    static int caught(int[] a) {
        try {
            return a[0];
        } catch (RuntimeException e) {
            return -1;
        }
    }

    // ---- every return kind
    static void returnVoid() { }

    static int returnInt(int i) { return i; }

    static long returnLong(long l) { return l; }

    static float returnFloat(float f) { return f; }

    static double returnDouble(double d) { return d; }

    static Object returnRef(Object o) { return o; }
}
