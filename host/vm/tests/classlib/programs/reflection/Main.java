package reflection;

import java.lang.reflect.Constructor;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.List;

// Constructors and public methods found and called through reflection (arguments of every
// primitive type and references, widening, results boxed, virtual and interface dispatch,
// static and instance, bridge methods, exceptions of the target wrapped), the errors of a wrong
// call, and the declaring and enclosing classes of member, local and anonymous classes.
public class Main {
    public interface Shape {
        double area();

        default String describe() { return getClass().getSimpleName() + " " + area(); }
    }

    public static class Square implements Shape, Comparable<Square> {
        public final int side;
        public Square() { this(1); }
        public Square(int side) { this.side = side; }
        private Square(String s) { this(Integer.parseInt(s)); }
        protected Square(long a, double b) { this((int) (a + b)); }
        public double area() { return side * side; }
        public int compareTo(Square o) { return Integer.compare(side, o.side); }
        public String toString() { return "Square(" + side + ")"; }
    }

    public static class Big extends Square {
        public Big() { super(10); }
        public double area() { return 2 * super.area(); }
    }

    public static class Kinds {
        public static String all(boolean z, byte b, char c, short s, int i, long l, float f, double d, String t,
                                 int[] a) {
            return z + " " + b + " " + c + " " + s + " " + i + " " + l + " " + f + " " + d + " " + t + " "
                    + (a == null ? "null" : a.length);
        }
        public static long twice(long x) { return 2 * x; }
        public static double half(double x) { return x / 2; }
        public static float third(float x) { return x / 3; }
        public static char next(char c) { return (char) (c + 1); }
        public static short neg(short s) { return (short) -s; }
        public static byte inc(byte b) { return (byte) (b + 1); }
        public static boolean not(boolean z) { return !z; }
        public static Integer boxed(Integer v) { return v == null ? null : v + 1; }
        public static void nothing() { }
        public static int fail(int k) {
            if (k < 0) throw new IllegalStateException("negative " + k);
            return k;
        }
        public int count;
        public synchronized int add(int k) { count += k; return count; }
    }

    public static class Fails {
        public Fails(int k) {
            if (k == 0) throw new ArithmeticException("zero");
        }
    }

    public static abstract class Abstract {
        public Abstract() { }
    }

    class Inner { }

    static void show(String what, Object o) {
        System.out.println(what + ": " + o);
    }

    static void call(Method m, Object on, Object... args) {
        try {
            Object r = m.invoke(on, args);
            System.out.println(m.getName() + " -> " + r + (r == null ? "" : " (" + r.getClass().getSimpleName() + ")"));
        } catch (InvocationTargetException e) {
            System.out.println(m.getName() + " threw " + e.getCause() + " / " + e.getTargetException().getMessage());
        } catch (IllegalArgumentException | NullPointerException | IllegalAccessException e) {
            System.out.println(m.getName() + " refused: " + e);
        }
    }

    public static void main(String[] args) throws Exception {
        // constructors
        Constructor<Square> c0 = Square.class.getDeclaredConstructor();
        Constructor<Square> c1 = Square.class.getDeclaredConstructor(int.class);
        Constructor<Square> cs = Square.class.getDeclaredConstructor(String.class);
        Constructor<Square> cld = Square.class.getDeclaredConstructor(long.class, double.class);
        show("c0", c0 + " " + c0.newInstance() + " " + c0.getParameterCount() + " " + c0.getName());
        show("c1", c1 + " " + c1.newInstance(7) + " " + c1.newInstance((byte) 3) + " " + c1.newInstance('A'));
        try { cs.newInstance("12"); } catch (IllegalAccessException e) { show("private", e); }
        cs.setAccessible(true);
        show("cs", cs + " " + Modifier.toString(cs.getModifiers()) + " " + cs.newInstance("12"));
        show("cld", cld + " " + cld.newInstance(2L, 3.5) + " " + cld.newInstance(2, 3.5f));
        show("public", Square.class.getConstructor(int.class).newInstance(4));
        try { Square.class.getConstructor(String.class); } catch (NoSuchMethodException e) { show("getConstructor", e); }
        try { Square.class.getDeclaredConstructor(double.class); } catch (NoSuchMethodException e) { show("missing", e); }
        try { Square.class.getDeclaredConstructor(String.class, int[].class); } catch (NoSuchMethodException e) { show("missing", e); }
        try { c1.newInstance("7"); } catch (IllegalArgumentException e) { show("mismatch", e); }
        try { c1.newInstance(7L); } catch (IllegalArgumentException e) { show("narrowing", e); }
        try { c1.newInstance(); } catch (IllegalArgumentException e) { show("count", e); }
        try { c1.newInstance((Object) null); } catch (IllegalArgumentException e) { show("null", e); }
        Constructor<Fails> f = Fails.class.getConstructor(int.class);
        show("fails 1", f.newInstance(1).getClass().getName());
        try { f.newInstance(0); } catch (InvocationTargetException e) { show("fails 0", e.getCause()); }
        try { Abstract.class.getConstructor().newInstance(); } catch (InstantiationException e) { show("abstract", e); }
        show("string", String.class.getDeclaredConstructor(char[].class).newInstance((Object) new char[] { 'o', 'k' }));
        show("list", ArrayList.class.getDeclaredConstructor(int.class).newInstance(5).size());

        // methods
        Method all = Kinds.class.getMethod("all", boolean.class, byte.class, char.class, short.class, int.class,
                long.class, float.class, double.class, String.class, int[].class);
        show("all", all);
        call(all, null, true, (byte) -5, 'q', (short) 300, 70000, 1L << 40, 1.5f, -2.25, "s", new int[3]);
        call(all, null, false, (byte) 1, 'c', (byte) 2, 'A', 'B', 3, 4L, null, null);
        call(all, null, 1, (byte) 1, 'c', (short) 2, 3, 4L, 5f, 6.0, "t", null);
        call(all, null, true);
        String[] names = { "twice", "half", "third", "next", "neg", "inc", "not" };
        Class<?>[] types = { long.class, double.class, float.class, char.class, short.class, byte.class, boolean.class };
        Object[][] argsets = { { 21L, 5 }, { 5.0, 3L, 7f }, { 1f }, { 'x' }, { (short) 9, (byte) 3 }, { (byte) 127 },
                               { true } };
        for (int i = 0; i < names.length; i++) {
            Method m = Kinds.class.getMethod(names[i], types[i]);
            show("method", m + " returns " + m.getReturnType());
            for (Object a : argsets[i])
                call(m, null, a);
        }
        Method boxed = Kinds.class.getMethod("boxed", Integer.class);
        call(boxed, null, 41);
        call(boxed, null, (Object) null);
        call(Kinds.class.getMethod("nothing"), null);
        Method fail = Kinds.class.getMethod("fail", int.class);
        call(fail, null, 3);
        call(fail, null, -3);
        Kinds k = new Kinds();
        Method add = Kinds.class.getMethod("add", int.class);
        call(add, k, 5);
        call(add, k, 6);
        call(add, null, 1);
        call(add, "not kinds", 1);
        show("count", k.count + " " + Modifier.toString(add.getModifiers()));

        // dispatch: the receiver's method, interface methods, default methods, bridges
        Method area = Square.class.getMethod("area");
        call(area, new Square(3));
        call(area, new Big());
        Method ifaceArea = Shape.class.getMethod("area");
        call(ifaceArea, new Big());
        Method describe = Big.class.getMethod("describe");
        show("describe", describe + " " + describe.getDeclaringClass().getSimpleName());
        call(describe, new Square(2));
        Method cmp = Square.class.getMethod("compareTo", Square.class);
        show("compareTo", cmp + " " + cmp.isBridge());
        call(cmp, new Square(2), new Big());
        Method cmpBridge = Square.class.getMethod("compareTo", Object.class);
        show("bridge", cmpBridge.isBridge() + " " + cmpBridge.getReturnType());
        call(cmpBridge, new Square(20), new Big());
        call(Object.class.getMethod("toString"), new Square(5));
        call(Object.class.getMethod("hashCode"), "abc");
        call(String.class.getMethod("substring", int.class, int.class), "reflection", 2, 6);
        call(String.class.getMethod("valueOf", double.class), null, 2.5);
        call(Integer.class.getMethod("parseInt", String.class), null, "x1");
        call(List.class.getMethod("size"), new ArrayList<>(java.util.Arrays.asList(1, 2, 3)));
        show("declared by", Big.class.getMethod("toString").getDeclaringClass().getSimpleName() + " "
                + Big.class.getMethod("hashCode").getDeclaringClass().getName());
        String[][] missing = { { "area", "int" }, { "nope", "" }, { "toString", "java.lang.String" } };
        for (String[] m : missing) {
            try {
                if (m[1].isEmpty()) Square.class.getMethod(m[0]);
                else if (m[1].equals("int")) Square.class.getMethod(m[0], int.class);
                else Square.class.getMethod(m[0], String.class);
            } catch (NoSuchMethodException e) {
                show("no method", e);
            }
        }
        try { Shape.class.getMethod("toString"); } catch (NoSuchMethodException e) { show("interface", e); }
        try { Square.class.getMethod("<init>"); } catch (NoSuchMethodException e) { show("init", e); }
        try { int.class.getMethod("hashCode"); } catch (NoSuchMethodException e) { show("primitive", e); }
        show("array", int[].class.getMethod("hashCode").getDeclaringClass());

        // nesting
        class Local { }
        Object anon = new Object() { };
        Runnable lambda = () -> { };
        Class<?>[] classes = { Main.class, Square.class, Inner.class, Local.class, anon.getClass(), Shape.class,
                               int.class, int[].class, Square[].class, String.class,
                               java.util.Map.Entry.class };
        for (Class<?> c : classes)
            show("nesting " + c.getName(), c.getDeclaringClass() + " / " + c.getEnclosingClass());
        show("lambda", lambda.getClass().getEnclosingClass() == null);
    }
}
