package stacktrace;

// Stack traces of exceptions raised in the program's own code: frames, line numbers, constructors,
// static initialisers, causes ("... n more") and suppressed exceptions, printed in the standard format.
public class Main {
    static class Failing {
        final int v;
        Failing(int v) {
            if (v < 0) throw new IllegalArgumentException("negative: " + v);
            this.v = v;
        }
    }

    static class BadInit {
        static final int X = compute();
        static int compute() { throw new IllegalStateException("in static initialiser"); }
    }

    static int level3(int[] a, int i) { return a[i]; }
    static int level2(int[] a, int i) { return level3(a, i) + 1; }
    static int level1(int[] a, int i) { return level2(a, i) * 2; }

    static void wrapper() {
        try {
            level1(new int[2], 5);
        } catch (ArrayIndexOutOfBoundsException e) {
            throw new RuntimeException("wrapped", e);
        }
    }

    static void describe(Throwable t) {
        StackTraceElement[] st = t.getStackTrace();
        StackTraceElement top = st[0];
        System.out.println(t.getClass().getName() + " frames=" + st.length + " top=" + top.getClassName() + "." + top.getMethodName()
                           + " file=" + top.getFileName() + " line=" + top.getLineNumber() + " native=" + top.isNativeMethod());
    }

    public static void main(String[] args) {
        try {
            level1(new int[3], 3);
        } catch (ArrayIndexOutOfBoundsException e) {
            e.printStackTrace(System.out);
            describe(e);
        }
        try {
            new Failing(-1);
        } catch (IllegalArgumentException e) {
            e.printStackTrace(System.out);
            describe(e);
        }
        try {
            System.out.println(BadInit.X);
        } catch (ExceptionInInitializerError e) {
            e.printStackTrace(System.out);
        }
        try {
            wrapper();
        } catch (RuntimeException e) {
            e.printStackTrace(System.out);
            describe(e.getCause());
        }
        Exception primary = new Exception("primary");
        primary.addSuppressed(new IllegalStateException("suppressed one"));
        primary.printStackTrace(System.out);
        Object o = null;
        try {
            o.toString();
        } catch (NullPointerException e) {
            describe(e);
        }
        Throwable made = new Throwable("made here");
        System.out.println(made.getStackTrace()[0].getMethodName() + " " + made.getStackTrace()[0].getLineNumber() + " " + made.getStackTrace().length);
        StackTraceElement el = made.getStackTrace()[0];
        System.out.println(el);
        System.out.println(new StackTraceElement("pkg.Cls", "meth", "Cls.java", 12) + " | " + new StackTraceElement("pkg.Cls", "meth", null, -1)
                           + " | " + new StackTraceElement("pkg.Cls", "meth", "Cls.java", -2));
    }
}
