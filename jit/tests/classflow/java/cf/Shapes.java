package cf;

import com.varden.jvm.ExtendedSystem;

// Methods whose class facts class flow can (or must not) use. Every method calls use() so that
// the pass looks at it; the tests read the IR, they do not run these.
public class Shapes {
    public static class A {
        public int v() {
            return 1;
        }
    }

    public static class B extends A {
        public int v() {
            return 2;
        }
    }

    public interface I {
        int w();

        I next();
    }

    static int sink;

    static void use(Object o) {
        sink++;
    }

    public static int castFresh() {
        Object o = new A();
        use(o);
        A a = (A) o;
        return a.v();
    }

    public static int castSuper() {
        Object o = new B();
        use(o);
        A a = (A) o;
        return a.v();
    }

    public static int castObjectParam(Object o) {
        Object p = o;
        use(p);
        return ((A) p).v();
    }

    public static int castInterfaceParam(I i) {
        I j = i;
        use(j.next());
        return ((I) (Object) j).w();
    }

    public static int castIntArray() {
        Object o = new int[3];
        use(o);
        return ((String) o).length();
    }

    public static int instFresh() {
        Object o = new A();
        use(o);
        if (o instanceof A)
            return 1;
        return 0;
    }

    public static int instParam(A a) {
        use(a);
        if (a instanceof A)
            return 1;
        return 0;
    }

    public static int instFalse() {
        Object o = new A();
        use(o);
        if (o instanceof B)
            return 1;
        return 0;
    }

    // o is a fresh A or p cast to A (which may be null): not null is not proven
    public static int instMaybeNull(Object p, boolean c) {
        Object o;
        if (c)
            o = new A();
        else
            o = (A) p;
        use(o);
        if (o instanceof A)
            return 1;
        return 0;
    }

    public static void storeString(String[] a, int i) {
        String s = new String("x");
        use(s);
        a[i] = s;
    }

    public static void storeIntoObjects(Object[] a, int i) {
        String s = new String("x");
        use(s);
        a[i] = s;
    }

    public static void storeNull(Object[] a, int i) {
        Object[] b = a;
        use(b);
        b[i] = null;
    }

    public static void storeFreshIntArray(int[][] a, int i) {
        int[] row = new int[4];
        use(row);
        a[i] = row;
    }

    // a is String[] or Integer[]: its element proves no class
    public static int elementOfMergedArrays(boolean c) {
        Object[] a;
        if (c)
            a = new String[1];
        else
            a = new Integer[1];
        use(a);
        Object e = a[0];
        use(e);
        return ((String) e).length();
    }

    public static int elementOfOneType(String[] a) {
        Object e = a[0];
        use(e);
        return ((String) e).length();
    }

    public static Object newIntArray(int n) {
        use(null);
        return ExtendedSystem.newArray(Integer.TYPE, n, null);
    }

    public static Object newStringArray(int n) {
        use(null);
        return ExtendedSystem.newArray(String.class, n, null);
    }

    public static void twoClasses(boolean c) {
        Object o;
        if (c)
            o = new A();
        else
            o = new B();
        use(o);
    }

    public static void arrayOfArrays(String s) {
        Object o = s;
        use(o);
        use(new int[2][]);
    }
}
