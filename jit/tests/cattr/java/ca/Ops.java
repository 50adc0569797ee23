package ca;

// Methods whose code attributes the compiler's front end makes.
public class Ops implements Runnable {
    int f;
    static int sf;
    static long sl;
    static final int K;
    static final long KL;
    static String text;

    static {
        K = seven() * 6;
        KL = 5L;
    }

    static int seven() { return 7; }

    public void run() { f++; }

    public static int consts(int x) {
        int a = 3;
        int b = -1;
        int c = 100;
        int d = 1000;
        int e = 123456;
        return a + b + c + d + e + x;
    }

    public static long longs(long x) {
        return x + 0L + 1L + 2147483647L + 2147483648L + (-2147483648L);
    }

    public static double floats(float f, double d) {
        return f * 2.0f + 3.5f + d * 1.0 + 2.25;
    }

    public static String str() { return "hello"; }

    public static int arith(int a, int b, long c) {
        int r = a / b + a % b - (a << 3) + (a >>> b) + (a >> 1) + (a & b | a ^ b) - a * b;
        long l = c / 3 + c % 5 + (c << a) + (-c);
        return r + (int) l + (byte) a + (char) b + (short) a + (int) (float) a;
    }

    public static int arrays(int[] ia, byte[] ba, char[] ca, short[] sa, long[] la, Object[] oa) {
        ia[0] = ba[1] + ca[2] + sa[3];
        la[0] = la[1];
        oa[0] = oa[1];
        ba[0] = 1;
        ca[0] = 'x';
        sa[0] = 2;
        return ia.length;
    }

    public int fields(Ops o) {
        o.f = f + sf;
        sl = sl + 1;
        return K + (int) KL;
    }

    public static Object objects(Object o, int n) {
        if (o instanceof String)
            return (String) o;
        int[][] m = new int[n][n];
        Object[] a = new Object[n];
        synchronized (a) {
            a[0] = m;
        }
        return new int[n];
    }

    public static int dups(int[] a, int i) {
        a[i] += 3;
        int x;
        int y = x = i;
        return x + y;
    }

    public static long dupLong(long[] a) {
        long v;
        a[0] = v = 0L;
        return v;
    }

    public static int calls(Ops o, Runnable r, int x) {
        r.run();
        o.run();
        return seven() + o.hashCode() + Math.abs(x);
    }

    public static int branch(int x) {
        if (x > 10)
            x = x * 3;
        return x;
    }

    // The same branch five times, each with a profile of its own.
    public static int branchA(int x) { if (x > 10) x = x * 3; return x; }
    public static int branchB(int x) { if (x > 10) x = x * 3; return x; }
    public static int branchC(int x) { if (x > 10) x = x * 3; return x; }
    public static int branchD(int x) { if (x > 10) x = x * 3; return x; }
    public static int branchE(int x) { if (x > 10) x = x * 3; return x; }

    public static int loop(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += i;
        return s;
    }

    public static int nulls(Object a, Object b) {
        if (a == null || a == b)
            return 1;
        return 2;
    }

    public static int tsw(int x) {
        switch (x) {
        case 5: return 50;
        default: return 0;
        }
    }

    public static int lsw(int x) {
        switch (x) {
        case 1:
        case 100: return 20;
        case 1000: return 30;
        default: return 0;
        }
    }

    public static void thrower(int x) {
        if (x < 0)
            throw new IllegalArgumentException();
    }

    public static int lazy() { return Lazy.K; }

    public static int doWhile(int n) {
        int s = 0, i = 0;
        do {
            s += i;
            i++;
        } while (i < n);
        return s;
    }

    // An inlined callee: two arguments, a local of its own, a division that may throw.
    public static int inl(int a, int b) {
        int c = a + b;
        return c / b;
    }

    public static Object pick(Object a) { return a; }

    public static int getF(Ops o) { return o.f; }

    public static Class<?> byName(String name) throws Exception { return Class.forName(name); }

    public static int warmByName() {
        try {
            return byName("ca.Holder") != null ? 1 : 0;
        } catch (Exception e) {
            return -1;
        }
    }

    public static int locked(Object o, int[] a) {
        synchronized (o) {
            try {
                return a[0];
            } catch (RuntimeException e) {
                return -1;
            }
        }
    }

    public static void none() { }

    // Runs the methods above once so that their instructions take their quick forms.
    public static int warm() {
        Ops o = new Ops();
        int r = o.fields(o) + calls(o, o, -3) + arrays(new int[4], new byte[4], new char[4], new short[4],
                                                       new long[4], new Object[4]);
        objects("s", 2);
        objects(o, 2);
        str();
        return r + dups(new int[2], 1);
    }
}

class Lazy {
    static final int K;
    static { K = Ops.seven() + 1; }
}
