package vj;

// Classes of locals known in compiled code: instanceof tests of freshly made objects and of
// parameters that are null once in a while, casts of elements of a mixed Object[] that fail
// for some elements, array stores of exactly known values and of values of the wrong class,
// virtual and interface calls on objects made in the method, hashCode, toString and equals of
// Integer and String receivers that are null on a rare path, guarded class tests, and a throw
// caught in the same method inside two nested synchronized blocks (the locks are free after).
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
        for (int i = 0; i < 3000; i++) {
            Object p = (i % 500 == 499) ? null : (i % 3 == 0 ? (Object) new Sq() : (Object) "p");
            sum = sum * 31 + tests(i, p);
            sum = sum * 31 + casts(mixed, i);
            sum = sum * 31 + stores(i);
            sum = sum * 31 + calls(i & 15);
            sum = sum * 31 + library(i);
            sum = sum * 31 + nested(i);
            if (i % 500 == 0)
                System.out.println(i + " " + tests(i, p) + " " + casts(mixed, i) + " " + stores(i) + " " + calls(i & 15)
                        + " " + library(i) + " " + nested(i));
        }
        System.out.println("sum " + sum);
        System.out.println("locks free " + locksFree());
    }
}
