package vj;

// Calls whose argument copies stand in a handler, right after the caught object's link (written
// in jasmin, vj.ArgRunShapes): run with the handler taken (the float print throws for a value
// below -100, and a null object array throws again inside the range the handler lies in), not
// taken, and with the method throwing out through a null object, compiled at the first and the
// third call.
public class ArgRuns {
    public static void pi(int v, String tag) {
        System.out.println(tag + " " + v);
    }

    public static void pj(long v, String tag) {
        System.out.println(tag + " " + v);
    }

    public static void pf(float v, String tag) {
        if (v < -100)
            throw new IllegalStateException("below " + (int) v);
        System.out.println(tag + " " + v);
    }

    public static void po(Object o, String tag) {
        System.out.println(tag + " " + (o instanceof Throwable ? o.getClass().getName() : String.valueOf(o)));
    }

    public static void main(String[] args) {
        ArgRunShapes a = new ArgRunShapes(), b = new ArgRunShapes();
        a.fi = 7;
        a.fl = 0x123456789L;
        b.fi = -3;
        b.fl = -77;
        ArgRunShapes.r0 = a;
        ArgRunShapes.r1 = b;
        ArgRunShapes.si = 11;
        int[] firsts = {5, -200, 0, -150, 42};
        for (int r = 0; r < 6; r++) {
            ArgRunShapes.oa = r % 2 == 0 ? null : new Object[r];
            ArgRunShapes.r0.fi = r * 1000 - 2500;
            for (int first : firsts) {
                try {
                    System.out.println("= " + ArgRunShapes.handlerCall(r, first, r == 4 ? null : b));
                } catch (RuntimeException e) {
                    System.out.println("! " + e.getClass().getName());
                }
            }
        }
    }
}
