package vj;

// Fields and statics of every type read and written by compiled code, string and numeric
// constants, classes first touched from compiled code (their initializers run once, at the first
// access), casts and type tests against classes, interfaces and arrays, and the exceptions of
// null objects and failed casts caught in compiled code. The methods named i_* stay interpreted.
public class Objects {
    byte b; char c; short s; int i; boolean z; Object o; long l; float f; double d;
    static byte sb; static char sc; static short ss; static int si; static boolean sz; static Object so;
    static long sl; static float sf; static double sd;

    interface Shape { int sides(); }
    static class Square implements Shape { public int sides() { return 4; } }
    static final class Tri implements Shape { public int sides() { return 3; } }
    static class Big extends Square { }

    static class LazyStatic {
        static { System.out.println("  LazyStatic initialized"); }
        static int counter = 100;
        static String name = "lazy";
    }
    static class LazyPut {
        static { System.out.println("  LazyPut initialized"); }
        static long total;
        static int count;
    }
    static class LazyField {
        static { System.out.println("  LazyField initialized"); }
        int value = 11;
        double half = 0.5;
        long wide = -3;
    }
    static class LazyType { }
    static class LazyWide {
        double d = 2.5;
        long l = -7;
        static double sd = 1.5;
        static long sl = 1L << 40;
    }

    // ---- fields of every type, stored from registers, locals and constants
    static void putAll(Objects p, int k, long lv, float fv, double dv) {
        int m = k * 3 + 1;
        p.b = (byte) m; p.c = (char) m; p.s = (short) m; p.i = m; p.z = (m & 1) != 0; p.o = p;
        p.l = lv; p.f = fv; p.d = dv;
    }
    static void putConstants(Objects p) {
        p.b = -128; p.c = 0xFFFF; p.s = -32768; p.i = Integer.MIN_VALUE; p.z = true; p.o = null;
        p.l = Long.MIN_VALUE; p.f = -0.0f; p.d = Double.MAX_VALUE;
    }
    static byte getB(Objects p) { return p.b; }
    static char getC(Objects p) { return p.c; }
    static short getS(Objects p) { return p.s; }
    static int getI(Objects p) { return p.i; }
    static boolean getZ(Objects p) { return p.z; }
    static boolean ownObject(Objects p) { return p.o == p; }
    static long getL(Objects p) { return p.l; }
    static float getF(Objects p) { return p.f; }
    static double getD(Objects p) { return p.d; }
    static int sumFields(Objects p) { return p.b + p.c + p.s + p.i + (p.z ? 1 : 0); }
    static long copyLong(Objects from, Objects to) { to.l = from.l; return to.l; }
    static double copyDouble(Objects from, Objects to) { to.d = from.d; to.f = from.f; return to.d; }

    static void putStatics(int k, String name, long lv, float fv, double dv) {
        int m = k * 7 - 3;
        sb = (byte) m; sc = (char) m; ss = (short) m; si = m; sz = m > 0; so = name;
        sl = lv; sf = fv; sd = dv;
    }
    static void putStaticConstants() {
        sb = 127; sc = 'x'; ss = 32767; si = -1; sz = false; so = null; sl = 0x123456789ABCDEFL; sf = 2.0f;
        sd = -0.0;
    }
    static byte getSB() { return sb; }
    static char getSC() { return sc; }
    static short getSS() { return ss; }
    static int getSI() { return si; }
    static boolean getSZ() { return sz; }
    static Object getSO() { return so; }
    static long getSL() { return sl; }
    static float getSF() { return sf; }
    static double getSD() { return sd; }
    static int bumpStatic(int k) { si += k; return si; }

    // ---- constants
    static String greeting() { return "hello"; }
    static String i_greeting() { return "hello"; }
    static int numbers() { return 123456789 + 0x7FFF0000; }
    static float floats() { return 1.25f; }
    static double doubles() { return 6.02e23; }
    static long longs() { return 0x7EDCBA9876543210L; }

    // ---- classes first touched here, past the first calls (their accesses are settled when
    // they first run)
    static int touchStatic(int k) {
        if (k < 3)
            return -1;
        LazyStatic.counter += k;
        return LazyStatic.counter + LazyStatic.name.length();
    }
    static long touchPut(int k, long t) {
        if (k < 3)
            return -1;
        LazyPut.count += k;
        LazyPut.total = t;
        return LazyPut.total;
    }
    static int touchField(Object x, int k) {
        if (k < 3)
            return -1;
        LazyField f = (LazyField) x;
        f.value += k;
        return f.value;
    }
    static double touchDouble(Object x, int k) { return k < 3 ? -1.0 : ((LazyField) x).half; }
    static long touchLong(Object x, int k) { return k < 3 ? -1 : ((LazyField) x).wide; }
    static boolean touchType(Object x, int k) { return k >= 3 && x instanceof LazyType; }
    static String lateString(int k) { return k < 3 ? "early" : "late"; }

    // wide fields and statics settled at their first execution
    static double wideD(Object o, int k) { return k < 3 ? -1 : ((LazyWide) o).d; }
    static long wideL(Object o, int k) { return k < 3 ? -1 : ((LazyWide) o).l; }
    static void setWideD(Object o, int k, double v) { if (k >= 3) ((LazyWide) o).d = v; }
    static void setWideL(Object o, int k, long v) { if (k >= 3) ((LazyWide) o).l = v; }
    static double wideSD(int k) { return k < 3 ? -1 : LazyWide.sd; }
    static void setWideSD(int k, double v) { if (k >= 3) LazyWide.sd = v; }
    static long wideSL(int k) { return k < 3 ? -1 : LazyWide.sl; }
    static void setWideSL(int k, long v) { if (k >= 3) LazyWide.sl = v; }

    // ---- casts and type tests
    static int sides(Object x) { return ((Shape) x).sides(); }
    static Square square(Object x) { return (Square) x; }
    static Tri tri(Object x) { return (Tri) x; }
    static int[] ints(Object x) { return (int[]) x; }
    static String[] strings(Object x) { return (String[]) x; }
    static Object[] objects(Object x) { return (Object[]) x; }
    static Object anything(Object x) { return (Object) x; }
    static boolean isShape(Object x) { return x instanceof Shape; }
    static boolean isSquare(Object x) { return x instanceof Square; }
    static boolean isTri(Object x) { return x instanceof Tri; }
    static boolean isBig(Object x) { return x instanceof Big; }
    // the null test of an instanceof of Object, with the four byte registers taken around it
    static int objectScore(int k, Object x) { int r = 0; if (x instanceof Object) r += 16; return r; }
    static boolean isInts(Object x) { return x instanceof int[]; }
    static boolean isStrings(Object x) { return x instanceof String[]; }
    static boolean isObjects(Object x) { return x instanceof Object[]; }
    static boolean isObject(Object x) { return x instanceof Object; }
    static boolean isText(Object x) { return x instanceof CharSequence; }
    static boolean isCloneable(Object x) { return x instanceof Cloneable; }

    // casts through the class caches' miss paths: interfaces, superclass walks, reference
    // arrays (their element classes compared), nested arrays; the messages of failed casts
    static String castTri(Object x) { try { Tri y = (Tri) x; return y == x ? "T" : "?"; } catch (ClassCastException e) { return e.getMessage(); } }
    static String castInts(Object x) { try { int[] y = (int[]) x; return y == x ? "I" : "?"; } catch (ClassCastException e) { return e.getMessage(); } }
    static String castNumbers(Object x) { try { Number[] y = (Number[]) x; return y == x ? "N" : "?"; } catch (ClassCastException e) { return e.getMessage(); } }
    static String castGrid(Object x) { try { Number[][] y = (Number[][]) x; return y == x ? "G" : "?"; } catch (ClassCastException e) { return e.getMessage(); } }
    static String castShape(Object x) { try { Shape y = (Shape) x; return y == x ? "S" : "?"; } catch (ClassCastException e) { return e.getMessage(); } }
    static String castSquare(Object x) { try { Square y = (Square) x; return y == x ? "Q" : "?"; } catch (ClassCastException e) { return e.getMessage(); } }
    static String castNumber(Object x) { try { Number y = (Number) x; return y == x ? "n" : "?"; } catch (ClassCastException e) { return e.getMessage(); } }
    static boolean isNumbers(Object x) { return x instanceof Number[]; }
    static boolean isGrid(Object x) { return x instanceof Number[][]; }
    static boolean isNumber(Object x) { return x instanceof Number; }
    static boolean isComparable(Object x) { return x instanceof Comparable; }
    static boolean isSerializable(Object x) { return x instanceof java.io.Serializable; }
    static Object serializable(Object x) { return (java.io.Serializable) x; }
    // monitors of a constant object
    static int lockNull(int k) {
        try {
            synchronized ((Object) null) {
                return k;
            }
        } catch (NullPointerException e) {
            return -k;
        }
    }

    // ---- multi-dimensional arrays
    static Object grid(int a, int b) { return new int[a][b]; }
    static Object cube(int a, int b) { return new String[a][b][2]; }
    static String i_describe(Object x) {
        if (x instanceof int[][]) {
            int[][] g = (int[][]) x;
            return "int[" + g.length + "][" + (g.length > 0 ? g[0].length : -1) + "]";
        }
        String[][][] c = (String[][][]) x;
        return "String[" + c.length + "][" + (c.length > 0 ? c[0].length : -1) + "]["
               + (c.length > 0 && c[0].length > 0 ? c[0][0].length : -1) + "]";
    }

    // ---- exceptions caught in compiled code
    static int nullField(Objects p, int k) {
        try {
            return p.i + k;
        } catch (NullPointerException e) {
            return -1;
        }
    }
    static int nullStore(Objects p, double v, int k) {
        try {
            p.d = v;
            p.i = k;
            return 1;
        } catch (NullPointerException e) {
            return -1;
        }
    }
    static String badCast(Object x) {
        try {
            ((Square) x).sides();
            return null;
        } catch (ClassCastException e) {
            return e.getMessage();
        }
    }

    static void i_show(Objects p, String what) {
        System.out.println(what + " " + getB(p) + " " + (int) getC(p) + " " + getS(p) + " " + getI(p) + " " + getZ(p)
                           + " " + ownObject(p) + " " + getL(p) + " " + getF(p) + " " + getD(p) + " sum "
                           + sumFields(p));
    }
    static void i_showStatics(String what) {
        System.out.println(what + " " + getSB() + " " + getSC() + " " + getSS() + " " + getSI() + " " + getSZ() + " "
                           + getSO() + " " + getSL() + " " + getSF() + " " + getSD());
    }

    public static void main(String[] args) {
        Objects p = new Objects(), q = new Objects();
        for (int k = -2; k < 6; k++) {
            putAll(p, k * 1000003, (long) k << 33 | 5, k / 4.0f, k * 1.5);
            i_show(p, "fields");
            System.out.println("copies " + copyLong(p, q) + " " + copyDouble(p, q) + " " + q.f);
            putConstants(q);
            i_show(q, "constants");
            putStatics(k * 77 + 1, "k" + k, -k, k, 1.0 / k);
            i_showStatics("statics");
            System.out.println("bump " + bumpStatic(k));
            putStaticConstants();
            i_showStatics("static constants");
            System.out.println("strings " + (greeting() == i_greeting()) + " " + (greeting() == "hello") + " "
                               + numbers() + " " + floats() + " " + doubles() + " " + longs());
        }
        Object lazy = null;
        for (int k = 0; k < 6; k++) {
            System.out.println("touch " + k);
            System.out.println("  static " + touchStatic(k));
            System.out.println("  put " + touchPut(k, 1000L * k));
            if (k == 3)
                lazy = new LazyField();
            System.out.println("  field " + touchField(lazy, k) + " " + touchDouble(lazy, k) + " " + touchLong(lazy, k));
            System.out.println("  type " + touchType(lazy, k) + " " + touchType(k > 4 ? new LazyType() : null, k));
            System.out.println("  string " + lateString(k));
        }
        Object wide = new LazyWide();
        for (int k = 0; k < 6; k++) {
            setWideD(wide, k, k * 0.75);
            setWideL(wide, k, 0x100000001L * k);
            setWideSD(k, k * 3.25);
            setWideSL(k, -0x300000005L * k);
            System.out.println("wide " + wideD(wide, k) + " " + wideL(wide, k) + " " + wideSD(k) + " " + wideSL(k));
        }
        Object[] things = {new Square(), new Tri(), new Big(), "text", new int[2], new String[1], new Object[0],
                           new Square[1], null, new StringBuilder("sb")};
        for (int round = 0; round < 3; round++) {
            for (Object x : things) {
                StringBuilder line = new StringBuilder();
                line.append(isShape(x) ? 'S' : '-').append(isSquare(x) ? 'Q' : '-').append(isTri(x) ? 'T' : '-')
                    .append(isBig(x) ? 'B' : '-').append(isInts(x) ? 'I' : '-').append(isStrings(x) ? 'A' : '-')
                    .append(isObjects(x) ? 'O' : '-').append(isObject(x) ? 'o' : '-').append(isText(x) ? 'C' : '-')
                    .append(isCloneable(x) ? 'c' : '-').append(anything(x) == x ? '=' : '!')
                    .append(objectScore(round, x));
                try {
                    line.append(" sides ").append(x == null ? 0 : sides(x));
                } catch (ClassCastException e) {
                    line.append(" not a shape");
                }
                try {
                    line.append(" square ").append(square(x) != null);
                } catch (ClassCastException e) {
                    line.append(" not a square");
                }
                try {
                    line.append(" tri ").append(tri(x) != null);
                } catch (ClassCastException e) {
                    line.append(" not a tri");
                }
                try {
                    line.append(" ints ").append(ints(x) != null);
                } catch (ClassCastException e) {
                    line.append(" not ints");
                }
                try {
                    line.append(" strings ").append(strings(x) != null);
                } catch (ClassCastException e) {
                    line.append(" not strings");
                }
                try {
                    line.append(" objects ").append(objects(x) != null);
                } catch (ClassCastException e) {
                    line.append(" not objects");
                }
                if (x != null)
                    line.append(" / ").append(badCast(x));
                System.out.println(line);
            }
        }
        Object[] kinds = {new Integer[] {1, 2}, new Number[3], new Integer[1][2], new Number[2][], new Object[1][1],
                          new int[2][2], new String[0][], 7, 2.5, "str", new Big(), new Tri(), new Square(), new int[5],
                          new long[1], new Long[] {3L}};
        for (int round = 0; round < 3; round++) {
            for (Object x : kinds) {
                System.out.println("kind " + (isNumbers(x) ? 'N' : '-') + (isGrid(x) ? 'G' : '-') + (isNumber(x) ? 'n' : '-')
                                   + (isComparable(x) ? 'c' : '-') + (isSerializable(x) ? 's' : '-') + " "
                                   + castTri(x) + " | " + castInts(x) + " | " + castNumbers(x) + " | " + castGrid(x)
                                   + " | " + castShape(x) + " | " + castSquare(x) + " | " + castNumber(x));
                try {
                    System.out.println("  serializable " + (serializable(x) == x));
                } catch (ClassCastException e) {
                    System.out.println("  " + e.getMessage());
                }
            }
        }
        for (int k = 1; k < 5; k++)
            System.out.println("lockNull " + lockNull(k) + " " + ConstLocks.lockNull(k));
        for (int k = -1; k < 4; k++) {
            try {
                System.out.println("grid " + i_describe(grid(k + 1, k)) + " cube " + i_describe(cube(k, 3 - k)));
            } catch (NegativeArraySizeException e) {
                System.out.println("NegativeArraySizeException: " + e.getMessage());
            }
        }
        for (int k = 0; k < 4; k++) {
            Objects n = (k & 1) == 0 ? p : null;
            System.out.println("null " + nullField(n, k) + " " + nullStore(n, k * 0.25, k));
        }
    }
}
