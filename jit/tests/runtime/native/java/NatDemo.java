// Native methods of every argument and result kind, called from Java; natives that throw,
// call back into Java and hold monitors. The output is compared with the reference machine's.
public class NatDemo {
    static { System.loadLibrary("natdemo"); }

    int base;
    NatDemo(int base) { this.base = base; }

    static native int add(int a, int b);
    static native long mix(int a, long b, double c, float d, byte e, char f, short g, boolean h, Object o);
    static native double scale(double x, float f);
    static native float halve(float x);
    static native long negate(long x);
    static native boolean isNull(Object o);
    static native byte lowByte(int v);
    static native char lowChar(int v);
    static native short lowShort(int v);
    static native String greet(String name);
    static native Object pick(Object a, Object b, int which);
    static native int sum(int[] values);
    static native int[] squares(int n);
    static native void thrower(String message);
    static native int callTwice(int n);
    static native int callThrowing(int n);
    static native int manyLocals(int n);
    static native synchronized boolean lockedStatic();
    native int plusBase(int x);
    native synchronized boolean lockedInstance();
    native long wide(long a, int b, long c, double d, int e, long f);

    static int twice(int n) { return 2 * n; }
    static int boom(int n) {
        if (n > 2) throw new IllegalArgumentException("boom " + n);
        return n;
    }
    static boolean holds(Object o) { return Thread.holdsLock(o); }
    // Java code that calls natives (compiled itself when the compiler takes it).
    static int viaJava(int a, int b) { return add(add(a, b), b) + lowByte(a); }
    static long viaJavaWide(long x, double d) { return negate(x) + (long) scale(d, 2f); }
    int viaJavaInstance(int x) { return plusBase(x) + plusBase(1); }

    public static void main(String[] args) {
        System.out.println("add " + add(40, 2) + " " + add(Integer.MAX_VALUE, 1));
        Object marker = "m";
        System.out.println("mix " + mix(-7, 0x123456789AL, 2.5, 1.5f, (byte) -3, 'Z', (short) -300, true, marker));
        System.out.println("mix null " + mix(1, -1L, -0.25, -2f, (byte) 127, '\u00e9', Short.MIN_VALUE, false, null));
        System.out.println("scale " + scale(1e300, 1e10f) + " " + scale(-3.25, 0.5f));
        System.out.println("halve " + halve(3f) + " " + halve(Float.NaN) + " " + halve(-0f));
        System.out.println("negate " + negate(Long.MIN_VALUE + 1) + " " + negate(5L));
        System.out.println("isNull " + isNull(null) + " " + isNull(marker));
        System.out.println("narrow " + lowByte(0x1FF) + " " + (int) lowChar(-1) + " " + lowShort(0x18000));
        System.out.println("greet " + greet("native"));
        System.out.println("pick " + pick("a", "b", 0) + " " + pick("a", "b", 1) + " " + pick("a", null, 1));
        System.out.println("sum " + sum(new int[] {1, 2, 3, 4, 5}));
        int[] sq = squares(5);
        StringBuilder sb = new StringBuilder();
        for (int v : sq) sb.append(v).append(',');
        System.out.println("squares " + sb);
        try {
            thrower("from native");
            System.out.println("not thrown");
        } catch (IllegalStateException e) {
            System.out.println("caught " + e.getClass().getName() + ": " + e.getMessage());
        }
        try {
            thrower(null);
        } catch (NullPointerException e) {
            System.out.println("caught NPE");
        }
        System.out.println("callTwice " + callTwice(21));
        System.out.println("callThrowing " + callThrowing(1));
        try {
            callThrowing(5);
            System.out.println("not thrown");
        } catch (IllegalArgumentException e) {
            System.out.println("caught " + e.getMessage());
        }
        System.out.println("manyLocals " + manyLocals(300));
        long total = 0;
        for (int i = 0; i < 2000; i++) total += manyLocals(3) + add(i, 1);
        System.out.println("loop " + total);
        System.out.println("lockedStatic " + lockedStatic());
        NatDemo d = new NatDemo(100);
        System.out.println("plusBase " + d.plusBase(23));
        System.out.println("lockedInstance " + d.lockedInstance());
        System.out.println("wide " + d.wide(1L << 40, 3, -5L, 0.5, 7, Long.MAX_VALUE));
        System.out.println("holds after " + holds(d) + " " + holds(NatDemo.class));
        System.out.println("viaJava " + viaJava(300, 5) + " " + viaJavaWide(-40L, 2.25) + " " + d.viaJavaInstance(7));
    }
}
