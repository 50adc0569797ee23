package vj;

// Classes of locals known in compiled code: instanceof tests of freshly made objects and of
// parameters that are null once in a while, casts of elements of a mixed Object[] that fail
// for some elements, array stores of exactly known values and of values of the wrong class,
// virtual and interface calls on objects made in the method, hashCode, toString and equals of
// Integer and String receivers that are null on a rare path, guarded class tests, and a throw
// caught in the same method inside two nested synchronized blocks (the locks are free after),
// throws caught in the same method: into another local, ignored, through a finally block,
// and of an exception whose stack trace the handler reads, and array copies between arrays of
// known classes, some of which throw; equals on a receiver whose class does not override it,
// null on a rare path, with a subclass overriding equals loaded late in the run.
public class QClassFlow {
    interface Shape {
        int area(int k);
    }

    static class Sq implements Shape {
        public int area(int k) { return k * k; }

        int sides() { return 4; }
    }

    static class Rect extends Sq {
        public int area(int k) { return k * (k + 1); }

        int sides() { return 40; }
    }

    static final class Tri implements Shape {
        public int area(int k) { return k * k / 2; }
    }

    static class Box {
        Object held;
    }

    // No equals of its own: a call of equals on it binds to Object's identity compare as long
    // as no subclass that overrides equals is loaded.
    static class Plain {
        final int v;

        Plain(int v) { this.v = v; }
    }

    // Loaded by name late in the run; its equals compares values.
    static class LateEq extends Plain {
        LateEq(int v) { super(v); }

        public boolean equals(Object o) { return o instanceof Plain && ((Plain) o).v == v; }
    }

    static final Object LOCK_A = new Object();
    static final Object LOCK_B = new Object();

    static int tests(int i, Object p) {
        Object o = new Rect();
        int r = 0;
        if (o instanceof Sq) r += 1;
        if (o instanceof Shape) r += 2;
        if (o instanceof Tri) r += 4;
        if (o instanceof Object) r += 8;
        if (p instanceof Object) r += 16;
        if (p instanceof Sq) r += 32;
        Object s = "str" + (i & 3);
        if (s instanceof String) r += 64;
        if (s instanceof Comparable) r += 128;
        return r;
    }

    static int casts(Object[] mixed, int i) {
        int r = 0;
        Object o = new Sq();
        Sq sq = (Sq) o;
        r += sq.sides();
        Shape sh = (Shape) o;
        r += sh.area(i & 7);
        try {
            Object e = mixed[i % mixed.length];
            Sq m = (Sq) e;
            r += m == null ? 1000 : m.sides() * 10;
        } catch (ClassCastException ex) {
            r -= 7;
        }
        return r;
    }

    static int stores(int i) {
        Object[] objs = new Object[3];
        objs[0] = new Sq();
        objs[1] = null;
        Sq[] sqs = new Sq[2];
        sqs[0] = new Rect();
        sqs[1] = new Sq();
        Shape[] shapes = (i % 5 == 0) ? new Sq[1] : new Shape[1];
        int r = 0;
        try {
            shapes[0] = new Tri();
            r += 1;
        } catch (ArrayStoreException ex) {
            r += 100;
        }
        String[] strs = new String[1];
        strs[0] = "x" + i;
        return r + sqs[0].sides() + strs[0].length() + (objs[1] == null ? 3 : 0);
    }

    static int calls(int i) {
        Sq s = new Rect();
        Shape t = new Tri();
        Shape q = new Sq();
        int r = s.area(i) + s.sides() + t.area(i) + q.area(i);
        Object o = new Sq();
        r += o.equals(o) ? 1 : 0;
        r += o.equals(s) ? 10 : 0;
        int[] arr = new int[3];
        Object ac = arr.clone();
        r += ((int[]) ac).length;
        return r;
    }

    static Plain held;

    static int guarded(Object q, int i) {
        Plain p = held;
        int r = 0;
        try {
            r += p.equals(q) ? 1 : 0;
        } catch (NullPointerException ex) {
            r += 100;
        }
        boolean same = p != null && p.equals(p);
        r += same ? 10 : 0;
        r += p != null ? (p.v & 1) * 1000 : 0;
        return r + i;
    }

    static int library(int i) {
        Integer boxed = (i % 97 == 96) ? null : new Integer(i);
        String str = (i % 89 == 88) ? null : "v" + i;
        int r = 0;
        try {
            r += boxed.hashCode();
        } catch (NullPointerException ex) {
            r -= 1;
        }
        try {
            r += str.toString().length();
        } catch (NullPointerException ex) {
            r -= 2;
        }
        try {
            r += str.equals("v5") ? 100 : 0;
        } catch (NullPointerException ex) {
            r -= 4;
        }
        Integer fresh = new Integer(i * 3);
        r += fresh.hashCode();
        String lit = "literal";
        r += lit.toString().length();
        lit.toString();
        r += fresh.toString().length();
        Object asObject = new Integer(i + 7);
        r += asObject.hashCode();
        Object text = "text";
        r += text.toString().length();
        text.toString();
        Object maybe = (i % 83 == 82) ? null : (Object) new Integer(i);
        try {
            r += maybe.hashCode() + maybe.toString().length();
        } catch (NullPointerException ex) {
            r -= 8;
        }
        return r;
    }

    static int nested(int i) {
        int r = 0;
        try {
            synchronized (LOCK_A) {
                r += 1;
                synchronized (LOCK_B) {
                    r += 2;
                    if ((i & 1) == 0)
                        throw new IllegalStateException("even");
                    r += 4;
                }
            }
        } catch (IllegalStateException ex) {
            r += 10 + ex.getMessage().length();
        }
        return r;
    }

    // Throws that a handler of the same method catches: into another local, ignored, through a
    // finally block that runs first, and of an exception whose trace the handler reads.
    static int caught(int i) {
        int r = 0;
        try {
            if ((i & 3) == 1)
                throw new IllegalArgumentException("odd " + i);
            r += i;
        } catch (RuntimeException ex) {
            r += 100 + ex.getMessage().length();
        }
        try {
            if ((i & 7) == 2)
                throw new IllegalStateException();
            r += 3;
        } catch (IllegalStateException ignored) {
            r -= 5;
        }
        try {
            try {
                if ((i & 1) == 0)
                    throw new UnsupportedOperationException("f");
                r += 1;
            } finally {
                r += 10;
            }
        } catch (UnsupportedOperationException ex) {
            r += 1000;
        }
        return r;
    }

    static String traced(int i) {
        try {
            if (i >= 0)
                throw new ArithmeticException("t" + i);
            return "none";
        } catch (ArithmeticException ex) {
            StackTraceElement[] st = ex.getStackTrace();
            return ex.getMessage() + " at " + (st.length > 0 ? st[0].getMethodName() : "?");
        }
    }

    // Array copies between arrays of known classes: within one array apart and overlapping
    // both ways, of longs, of Strings into a new array, and copies that throw (a start out of
    // bounds, a null source, a negative count).
    static int copies(int i) {
        int[] a = new int[8];
        for (int k = 0; k < 8; k++)
            a[k] = k + i;
        System.arraycopy(a, 0, a, 4, 4);
        System.arraycopy(a, 0, a, 2, 4);
        System.arraycopy(a, 3, a, 1, 4);
        int r = 0;
        for (int k = 0; k < 8; k++)
            r = r * 7 + a[k];
        long[] l = new long[3];
        l[0] = i;
        System.arraycopy(l, 0, l, 1, 2);
        r += (int) l[2];
        String[] s = {"a" + i, "bb", "c"};
        String[] t = new String[4];
        System.arraycopy(s, 0, t, 1, 3);
        r += t[1].length() + t[2].length() + (t[0] == null ? 1 : 0);
        try {
            System.arraycopy(a, i % 9, a, 0, 3);
        } catch (ArrayIndexOutOfBoundsException e) {
            r -= 100;
        }
        int[] n = (i % 50 == 49) ? null : a;
        try {
            System.arraycopy(n, 0, a, 0, 1);
        } catch (NullPointerException e) {
            r -= 1000;
        }
        try {
            System.arraycopy(a, 0, a, 0, (i % 31 == 30) ? -1 : 1);
        } catch (ArrayIndexOutOfBoundsException e) {
            r -= 10000;
        }
        return r;
    }

    static boolean locksFree() throws InterruptedException {
        final boolean[] got = new boolean[1];
        Thread t = new Thread() {
            public void run() {
                synchronized (LOCK_A) {
                    synchronized (LOCK_B) {
                        got[0] = true;
                    }
                }
            }
        };
        t.start();
        t.join();
        return got[0];
    }

    public static void main(String[] args) throws Exception {
        Object[] mixed = {new Sq(), new Rect(), "s", null, new Tri(), new Integer(3)};
        long sum = 0;
        Plain late = null;
        Plain twin = new Plain(5);
        for (int i = 0; i < 3000; i++) {
            if (i == 2000)
                late = (Plain) Class.forName("vj.QClassFlow$LateEq").getDeclaredConstructor(int.class).newInstance(5);
            Plain recv = (i % 97 == 96) ? null : (late != null && i % 2 == 0) ? late : (i % 3 == 0 ? twin : new Plain(i));
            held = recv;
            int g = guarded(i % 5 == 0 ? (Object) twin : (Object) recv, i & 7);
            sum = sum * 31 + g;
            Object p = (i % 500 == 499) ? null : (i % 3 == 0 ? (Object) new Sq() : (Object) "p");
            sum = sum * 31 + tests(i, p);
            sum = sum * 31 + casts(mixed, i);
            sum = sum * 31 + stores(i);
            sum = sum * 31 + calls(i & 15);
            sum = sum * 31 + library(i);
            sum = sum * 31 + nested(i);
            sum = sum * 31 + caught(i);
            sum = sum * 31 + traced(i).length();
            sum = sum * 31 + copies(i);
            if (i % 500 == 0)
                System.out.println(i + " " + tests(i, p) + " " + casts(mixed, i) + " " + stores(i) + " " + calls(i & 15)
                        + " " + library(i) + " " + nested(i) + " " + caught(i) + " " + traced(i) + " " + copies(i)
                        + " " + g);
        }
        System.out.println("sum " + sum);
        System.out.println("locks free " + locksFree());
    }
}
