package vj;

import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;

// Virtual and interface calls from compiled methods to classes that are not on the class path
// when the methods are compiled: the program puts them there afterwards (and empties them again
// when it starts), so every such call is settled when it first runs. Then the same kind of calls
// into classes that changed after compiling, which fail as they would in the interpreter. Every
// method here but main and the i_* ones runs compiled from its third call on; the first calls
// take the path without the call (sel 0), so the call itself first runs compiled.
public class LateDispatch {
    static final String[] LATE = {"LdSized", "LdShape", "LdSquare", "LdCircle", "LdRing", "LdCounter", "LdFactory"};

    static int area(LdShape s, int x, int sel) {
        if (sel == 0)
            return x;
        return s.area(x);
    }

    static double scale(LdShape s, double d, int sel) {
        if (sel == 0)
            return d;
        return s.scale(d);
    }

    static float shrink(LdShape s, float f, int sel) {
        if (sel == 0)
            return f;
        return s.shrink(f);
    }

    static long mix(LdShape s, long a, int b, long c, int sel) {
        if (sel == 0)
            return a;
        return s.mix(a, b, c);
    }

    static int fin(LdShape s, int x, int sel) {
        if (sel == 0)
            return x;
        return s.fin(x);
    }

    static String name(LdShape s, int sel) {
        if (sel == 0)
            return null;
        return s.name();
    }

    // A method of the root class through the receiver's class (overridden by some receivers).
    static int hash(LdShape s, int sel) {
        if (sel == 0)
            return 0;
        return s.hashCode();
    }

    // An interface method named through a class that does not declare it.
    static int sizeThroughClass(LdShape s, int x, int sel) {
        if (sel == 0)
            return x;
        return s.size(x);
    }

    static int size(LdSized z, int x, int sel) {
        if (sel == 0)
            return x;
        return z.size(x);
    }

    static double ratio(LdSized z, double a, double b, int sel) {
        if (sel == 0)
            return a;
        return z.ratio(a, b);
    }

    // Several calls of one late method in a loop: the site is settled on the first round and
    // serves every receiver after it.
    static int loop(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += i_shape(i).area(i) + i_sized(i).size(i);
        return s;
    }

    // Two late calls in one expression, the inner one an argument of the outer one.
    static int nested(LdShape s, LdSized z, int x, int sel) {
        if (sel == 0)
            return x;
        return s.area(z.size(x));
    }

    // Calls whose entries fail to resolve: a class or interface that is gone (null receivers:
    // the resolution error comes first), a method that is gone, became static or private, a
    // class that became an interface and the reverse; the double and float calls below.
    static int failing(LdChanged c, int x, int sel) {
        return failingOn(c, null, null, null, null, x, sel);
    }

    static int failingOn(LdChanged c, LdGone g, LdGoneI gi, LdNowIface ni, LdNowClass nc, int x, int sel) {
        if (sel == 1)
            return g.f(x);
        if (sel == 2)
            return gi.f(x);
        if (sel == 3)
            return c.gone(x);
        if (sel == 4)
            return c.nowStatic(x);
        if (sel == 5)
            return c.nowPrivate(x);
        if (sel == 6)
            return ni.m(x);
        if (sel == 7)
            return nc.m(x);
        if (sel == 8)
            return c.kept(x);
        return x;
    }

    // Failing calls with double and float results.
    static double failingD(LdChanged c, LdGone g, double d, int sel) {
        if (sel == 1)
            return c.dgone(d);
        if (sel == 2)
            return LdChanged.sgoneD(d);
        if (sel == 3)
            return g.d(d);
        return d;
    }

    static float failingF(float f, int sel) {
        if (sel == 1)
            return LdChanged.nowInstanceF(f);
        return f;
    }

    // The same failures caught by a compiled caller.
    static int catching(LdChanged c, int x, int sel) {
        try {
            return failing(c, x, sel) + i_inner(c, x, sel);
        } catch (LinkageError e) {
            return i_report(e) + x;
        }
    }

    // A failing call inside the catching method itself.
    static double catchingHere(LdChanged c, double d, int sel) {
        try {
            if (sel == 1)
                return c.dgone(d);
            if (sel == 2)
                return LdChanged.sgoneD(d);
            return d;
        } catch (NoSuchMethodError e) {
            return i_reportD(e, d);
        }
    }

    static int i_inner(LdChanged c, int x, int sel) {
        return 0;
    }

    static int i_report(Throwable t) {
        System.out.println("caught in a compiled caller: " + t);
        return 1000;
    }

    static double i_reportD(Throwable t, double d) {
        return i_report(t) + d;
    }

    static LdShape i_shape(int i) {
        return LdFactory.shape(i);
    }

    static LdSized i_sized(int i) {
        return LdFactory.sized(i);
    }

    static void i_copy(String dir, String name, boolean empty) throws IOException {
        byte[] bytes = new byte[0];
        int len = 0;
        if (!empty) {
            FileInputStream in = new FileInputStream(dir + "/late/vj/" + name + ".class");
            bytes = new byte[65536];
            int r;
            while ((r = in.read(bytes, len, bytes.length - len)) > 0)
                len += r;
            in.close();
        }
        FileOutputStream out = new FileOutputStream(dir + "/vj/" + name + ".class");
        out.write(bytes, 0, len);
        out.close();
    }

    static void i_place(boolean empty) throws IOException {
        String dir = System.getProperty("java.class.path");
        for (String n : LATE)
            i_copy(dir, n, empty);
    }

    static void i_fail(String what, LdChanged c, int sel) {
        try {
            System.out.println(what + " " + failing(c, 5, sel));
        } catch (NullPointerException e) {
            System.out.println(what + " " + e.getClass().getName());
        } catch (Throwable t) {
            System.out.println(what + " " + t);
        }
    }

    static void i_bits(String what, double d) {
        System.out.println(what + " " + d + " " + Long.toHexString(Double.doubleToRawLongBits(d)));
    }

    public static void main(String[] args) throws IOException {
        i_place(true);   // not loadable while the methods are compiled
        System.out.println("start");
        for (int i = 0; i < 3; i++) {
            area(null, i, 0);
            scale(null, i, 0);
            shrink(null, i, 0);
            mix(null, i, i, i, 0);
            fin(null, i, 0);
            name(null, 0);
            hash(null, 0);
            sizeThroughClass(null, i, 0);
            size(null, i, 0);
            ratio(null, i, i, 0);
            loop(0);
            nested(null, null, i, 0);
            failing(null, i, 0);
            failingD(null, null, i, 0);
            failingF(i, 0);
            catching(null, i, 0);
            catchingHere(null, i, 0);
        }
        System.out.println("compiled");
        i_place(false);
        System.out.println("placed");
        // A null receiver before any late class is loaded: the call resolves (loading its class)
        // and then raises NullPointerException.
        try {
            System.out.println(area(null, 1, 1));
        } catch (NullPointerException e) {
            System.out.println("area on null: " + e.getClass().getName());
        }
        for (int i = 0; i < 12; i++) {
            LdShape s = i_shape(i);
            LdSized z = i_sized(i);
            System.out.println("round " + i + ": " + area(s, i, 1) + " " + fin(s, i, 1) + " " + name(s, 1) + " "
                    + sizeThroughClass(s, i, 1) + " " + size(z, i, 1) + " " + nested(s, z, i, 1) + " "
                    + mix(s, 1L << 40 | i, i, -i, 1) + " " + shrink(s, i + 0.5f, 1));
            i_bits("scale", scale(s, i * 0.1, 1));
            i_bits("ratio", ratio(z, i, 3.0, 1));
            int h = hash(s, 1);
            System.out.println("hash " + (s instanceof LdSquare ? h : (h == System.identityHashCode(s) ? 1 : -1)));
        }
        int total = 0;
        for (int r = 0; r < 300; r++)
            total += area(i_shape(r), r, 1) + size(i_sized(r), r, 1);
        System.out.println("300 rounds " + total);
        System.out.println("loop " + loop(40));
        try {
            System.out.println(size(null, 1, 1));
        } catch (NullPointerException e) {
            System.out.println("size on null: " + e.getClass().getName());
        }
        try {
            System.out.println(hash(null, 1));
        } catch (NullPointerException e) {
            System.out.println("hash on null: " + e.getClass().getName());
        }

        LdChanged c = new LdChanged();
        for (int round = 0; round < 2; round++) {
            for (int sel = 1; sel <= 8; sel++) {
                i_fail("failing " + sel, c, sel);
                i_fail("failing on null " + sel, null, sel);
                System.out.println("catching " + sel + " " + catching(c, 5, sel));
            }
            for (int sel = 1; sel <= 3; sel++) {
                try {
                    System.out.println("failingD " + sel + " " + failingD(c, null, 1.5, sel));
                } catch (Throwable t) {
                    System.out.println("failingD " + sel + " " + t);
                }
            }
            try {
                System.out.println("failingF " + failingF(1.5f, 1));
            } catch (Throwable t) {
                System.out.println("failingF " + t);
            }
            System.out.println("catchingHere " + catchingHere(c, 2.5, 1) + " " + catchingHere(c, 2.5, 2) + " "
                    + catchingHere(c, 2.5, 0));
        }
        i_place(true);
        System.out.println("end");
    }
}
