package vmexceptions;

// Exceptions raised by the virtual machine itself, with their messages.
public class Main {
    static class Animal {}
    static class Dog extends Animal {}
    static class Cat extends Animal {}

    int field;
    static Main nobody;

    interface Step { void run() throws Throwable; }

    static void attempt(String what, Step s) {
        try {
            s.run();
            System.out.println(what + ": no exception");
        } catch (Throwable t) {
            System.out.println(what + ": " + t.getClass().getName() + ": " + t.getMessage());
        }
    }

    public static void main(String[] args) {
        final int[] arr = new int[3];
        final Object[] strings = new String[2];
        final Object str = "text";
        final Animal dog = new Dog();
        final int zero = args.length;
        final long lzero = args.length;
        final int minusOne = zero - 1;
        attempt("idiv", new Step() { public void run() { System.out.println(5 / zero); } });
        attempt("irem", new Step() { public void run() { System.out.println(5 % zero); } });
        attempt("ldiv", new Step() { public void run() { System.out.println(5L / lzero); } });
        attempt("lrem", new Step() { public void run() { System.out.println(5L % lzero); } });
        attempt("fdiv", new Step() { public void run() { System.out.println(5.0f / zero); } });
        attempt("iaload high", new Step() { public void run() { System.out.println(arr[3]); } });
        attempt("iastore negative", new Step() { public void run() { arr[minusOne] = 1; } });
        attempt("char index", new Step() { public void run() { System.out.println("abc".charAt(5)); } });
        attempt("aastore", new Step() { public void run() { strings[0] = Integer.valueOf(1); } });
        attempt("aastore ok", new Step() { public void run() { strings[1] = "fine"; } });
        attempt("aastore null", new Step() { public void run() { strings[0] = null; } });
        attempt("checkcast", new Step() { public void run() { Integer i = (Integer) str; System.out.println(i); } });
        attempt("checkcast user", new Step() { public void run() { Cat c = (Cat) dog; System.out.println(c); } });
        attempt("checkcast array", new Step() { public void run() { Object o = arr; long[] l = (long[]) o; System.out.println(l); } });
        attempt("checkcast null", new Step() { public void run() { Object o = null; String s = (String) o; System.out.println(s); } });
        attempt("newarray", new Step() { public void run() { int[] a = new int[minusOne]; System.out.println(a); } });
        attempt("anewarray", new Step() { public void run() { String[] a = new String[minusOne * 5]; System.out.println(a); } });
        attempt("multianewarray", new Step() { public void run() { int[][] a = new int[1][minusOne]; System.out.println(a); } });
        attempt("getfield null", new Step() { public void run() { System.out.println(nobody.field); } });
        attempt("putfield null", new Step() { public void run() { nobody.field = 3; } });
        attempt("invokevirtual null", new Step() { public void run() { Object o = null; o.toString(); } });
        attempt("arraylength null", new Step() { public void run() { int[] a = null; System.out.println(a.length); } });
        attempt("iaload null", new Step() { public void run() { int[] a = null; System.out.println(a[0]); } });
        attempt("athrow null", new Step() { public void run() throws Throwable { Throwable t = null; throw t; } });
        attempt("monitorenter null", new Step() { public void run() { Object o = null; synchronized (o) { System.out.println("in"); } } });
        attempt("unboxing null", new Step() { public void run() { Integer i = null; int x = i; System.out.println(x); } });
        attempt("string switch null", new Step() { public void run() { String s = null; switch (s) { case "a": break; default: break; } } });
        // After all of these the machine is still in a sane state.
        arr[2] = 7;
        System.out.println("arr " + arr[0] + arr[1] + arr[2] + " strings " + strings[1]);
        // An exception escaping several frames unwinds them all.
        try {
            recurse(10);
        } catch (ArithmeticException e) {
            System.out.println("from depth: " + e.getMessage());
        }
        // instanceof never throws.
        Object n = null;
        System.out.println((n instanceof String) + " " + (str instanceof String) + " " + (str instanceof Comparable) + " " + (dog instanceof Cat)
                           + " " + (arr instanceof Object) + " " + ((Object) strings instanceof Object[]) + " " + ((Object) strings instanceof Integer[]));
    }

    static int recurse(int n) {
        if (n == 0) return 1 / n;
        return recurse(n - 1) + 1;
    }
}
