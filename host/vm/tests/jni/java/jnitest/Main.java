package jnitest;

// Exercises the native interface through the library libjnitest: each line of output is checked
// against the same program on another virtual machine.
public class Main {
    static {
        System.loadLibrary("jnitest");
    }

    static class Base {
        int twice(int x) { return 2 * x; }
    }

    static class Derived extends Base {
        @Override
        int twice(int x) { return 20 * x; }
    }

    int counter;
    byte b = -5;
    short sh = 7;
    char ch = 'x';
    boolean flag;
    boolean other = true;
    static boolean sflag;
    static byte sb = 3;
    static char sc = 'q';
    String label = "start";
    static long total = 5;
    static String staticName = "before";
    static double ratio = 0.5;

    static native String echo(String s);
    static native String reverseChars(String s);
    static native int utfLength(String s);
    static native int sumAndScale(int[] a, int mode);
    static native long sumCritical(long[] a);
    static native byte[] makeBytes(int n);
    static native double mix(byte b, char c, short s, int i, long l, float f, double d, boolean z);
    static native float half(float f);
    static native void throwNew(String cls, String msg);
    static native String catchFromJava(int which);
    native int callbacks(Base target, int x);
    static native String globalRefs(Object o);
    static native int localFrames(int n);
    static native int registered(int x);
    static native String[] split(String s, char sep);
    static native String build(String a, int b);
    static native boolean monitor(Object o);
    static native String staticFields();
    static native String classes(Object o);
    static native void throwBack(Throwable t);
    static native String overloaded(int x);
    static native String overloaded(String s);
    static native String under_score$dollar();
    static native String regions(char[] c, double[] d);
    native String smallFields();
    native String wideBooleans(int instance, int statically);

    static int thrower(int which) throws Exception {
        if (which == 1) throw new IllegalStateException("thrown in Java");
        if (which == 2) throw new java.io.IOException("checked from Java");
        return which * 7;
    }

    static String describe(Object o) { return "described " + o; }

    public static void main(String[] args) throws Exception {
        System.out.println("echo: " + echo("hello \u00e9\u4e2d \0 nul \ud83d\ude00"));
        System.out.println("reverse: " + reverseChars("abc\u00e9\ud83d\ude00"));
        System.out.println("utf length: " + utfLength("a\0\u00e9\u4e2d\ud83d\ude00"));
        for (int mode = 0; mode < 3; mode++) {
            int[] a = {1, 2, 3, 4};
            int s = sumAndScale(a, mode);
            System.out.println("elements mode " + mode + ": sum " + s + " array " + java.util.Arrays.toString(a));
        }
        System.out.println("critical: " + sumCritical(new long[] {1L << 40, 3, -4}));
        System.out.println("bytes: " + java.util.Arrays.toString(makeBytes(6)));
        System.out.println("mix: " + mix((byte) -3, '\u00e9', (short) -300, 100000, 1L << 35, 1.5f, 0.25, true));
        System.out.println("half: " + half(5.0f));
        try {
            throwNew("java/lang/IllegalArgumentException", "from native \u00e9");
        } catch (IllegalArgumentException e) {
            System.out.println("caught: " + e);
        }
        try {
            throwNew("jnitest/Nope", "no such class");
        } catch (NoClassDefFoundError e) {
            System.out.println("caught missing class: " + e.getClass().getName());
        }
        for (int w = 0; w < 3; w++) System.out.println("catchFromJava " + w + ": " + catchFromJava(w));
        Main m = new Main();
        System.out.println("callbacks: " + m.callbacks(new Derived(), 3) + " counter " + m.counter + " label " + m.label);
        System.out.println("callbacks base: " + m.callbacks(new Base(), 4) + " counter " + m.counter);
        System.out.println("globals: " + globalRefs("kept"));
        System.out.println("local frames: " + localFrames(100));
        System.out.println("registered: " + registered(21));
        System.out.println("split: " + java.util.Arrays.toString(split("a,bb,,ccc", ',')));
        System.out.println("build: " + build("x", 42));
        Object lock = new Object();
        System.out.println("monitor: " + monitor(lock) + " after: " + Thread.holdsLock(lock));
        System.out.println("static fields: " + staticFields() + " now " + total + " " + staticName + " " + ratio);
        System.out.println("classes: " + classes("str"));
        System.out.println("classes: " + classes(new Derived()));
        try {
            throwBack(new UnsupportedOperationException("round trip"));
        } catch (UnsupportedOperationException e) {
            System.out.println("thrown back: " + e.getMessage());
        }
        System.out.println("overloaded: " + overloaded(5) + " " + overloaded("s"));
        System.out.println("mangled: " + under_score$dollar());
        char[] c = {'a', 'b', 'c', 'd'};
        double[] d = {1, 2, 3};
        System.out.println("regions: " + regions(c, d) + " " + new String(c) + " " + java.util.Arrays.toString(d));
        System.out.println("small fields: " + m.smallFields());
        System.out.println("small fields after: " + (m.b + 1) + " " + (m.sh - 1) + " " + m.ch + " " + (int) m.ch + " "
                + m.flag + " " + (m.flag ? "set" : "clear") + " " + (sb * 2) + " " + sc + " " + (byte) (m.b * 2));
        // A jboolean other than 0 and 1 keeps its low bit in a boolean field.
        System.out.println("wide booleans: " + m.wideBooleans(2, 3) + " " + m.flag + " " + sflag + " "
                + (m.flag == sflag) + " " + (m.flag == m.other) + " " + (m.flag != sflag ? "differ" : "agree"));
        System.out.println("wide booleans: " + m.wideBooleans(0x1FF, 0x100) + " " + m.flag + " " + sflag + " "
                + (m.flag == sflag) + " " + (m.flag == m.other) + " " + (sflag ? "set" : "clear"));
        System.out.println("done");
    }
}
