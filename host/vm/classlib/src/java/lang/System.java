package java.lang;

import java.io.FileDescriptor;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.InputStream;
import java.io.PrintStream;

public final class System {
    public static final InputStream in = null;
    public static final PrintStream out = null;
    public static final PrintStream err = null;

    private System() {
    }

    // Run by the virtual machine once the core classes are ready.
    private static void initPhase1() {
        setIn0(new FileInputStream(FileDescriptor.in));
        setOut0(new PrintStream(new FileOutputStream(FileDescriptor.out), true));
        setErr0(new PrintStream(new FileOutputStream(FileDescriptor.err), true));
    }

    private static native void setIn0(InputStream in);

    private static native void setOut0(PrintStream out);

    private static native void setErr0(PrintStream err);

    public static void setIn(InputStream in) {
        setIn0(in);
    }

    public static void setOut(PrintStream out) {
        setOut0(out);
    }

    public static void setErr(PrintStream err) {
        setErr0(err);
    }

    public static native long currentTimeMillis();

    public static native long nanoTime();

    public static native void arraycopy(Object src, int srcPos, Object dest, int destPos, int length);

    public static native int identityHashCode(Object x);

    public static String getProperty(String key) {
        checkKey(key);
        return getProperty0(key);
    }

    public static String getProperty(String key, String def) {
        checkKey(key);
        String v = getProperty0(key);
        return v == null ? def : v;
    }

    public static String setProperty(String key, String value) {
        checkKey(key);
        if (value == null) {
            throw new NullPointerException();
        }
        return setProperty0(key, value);
    }

    public static String clearProperty(String key) {
        checkKey(key);
        return setProperty0(key, null);
    }

    private static void checkKey(String key) {
        if (key == null) {
            throw new NullPointerException("key can't be null");
        }
        if (key.isEmpty()) {
            throw new IllegalArgumentException("key can't be empty");
        }
    }

    private static native String getProperty0(String key);

    private static native String setProperty0(String key, String value);

    public static String lineSeparator() {
        return "\n";
    }

    public static native String getenv(String name);

    public static void exit(int status) {
        Runtime.getRuntime().exit(status);
    }

    public static void gc() {
        Runtime.getRuntime().gc();
    }

    public static void runFinalization() {
    }

    public static void loadLibrary(String libname) {
        loadLibrary0(libname, false);
    }

    public static void load(String filename) {
        loadLibrary0(filename, true);
    }

    // Bound by the native-interface layer.
    private static native void loadLibrary0(String name, boolean absolute);
}
