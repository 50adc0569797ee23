package vj;

// Arrays of every element type read, written and looped over by compiled code; objects and
// arrays allocated by compiled code (one and more dimensions, constant and variable lengths,
// small and large); stores into object arrays with their type check; casts of elements;
// System.arraycopy of every element size, overlapping or not; and every array exception
// (index out of bounds, negative size, wrong store type, null array) caught in compiled code.
// The methods named i_* stay interpreted.
public class Arrays {
    static class Point {
        int x, y;
        Point(int x, int y) { this.x = x; this.y = y; }
        public String toString() { return "(" + x + "," + y + ")"; }
    }
    static class Finalized {
        int v;
        protected void finalize() { }
    }

    // ---- element loads and stores of every type
    static int sumInts(int[] a) { int s = 0; for (int i = 0; i < a.length; i++) s += a[i]; return s; }
    static int sumBytes(byte[] a) { int s = 0; for (int i = 0; i < a.length; i++) s += a[i]; return s; }
    static int sumShorts(short[] a) { int s = 0; for (int i = 0; i < a.length; i++) s += a[i]; return s; }
    static int sumChars(char[] a) { int s = 0; for (int i = 0; i < a.length; i++) s += a[i]; return s; }
    static int countTrue(boolean[] a) { int s = 0; for (int i = 0; i < a.length; i++) if (a[i]) s++; return s; }
    static long sumLongs(long[] a) { long s = 0; for (int i = 0; i < a.length; i++) s += a[i]; return s; }
    static float sumFloats(float[] a) { float s = 0; for (int i = 0; i < a.length; i++) s += a[i]; return s; }
    static double sumDoubles(double[] a) { double s = 0; for (int i = 0; i < a.length; i++) s += a[i]; return s; }
    static int totalLength(Object[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++) s += ((String) a[i]).length();
        return s;
    }

    static void fillInts(int[] a, int k) { for (int i = 0; i < a.length; i++) a[i] = i * k - 7; }
    static void fillBytes(byte[] a, int k) { for (int i = 0; i < a.length; i++) a[i] = (byte) (i * k); }
    static void fillShorts(short[] a, int k) { for (int i = 0; i < a.length; i++) a[i] = (short) (i * k); }
    static void fillChars(char[] a, int k) { for (int i = 0; i < a.length; i++) a[i] = (char) (i * k); }
    static void fillBooleans(boolean[] a) { for (int i = 0; i < a.length; i++) a[i] = (i % 3) == 0; }
    static void fillLongs(long[] a, long k) { for (int i = 0; i < a.length; i++) a[i] = i * k; }
    static void fillLongsFromInt(long[] a, int k) { for (int i = 0; i < a.length; i++) a[i] = k - i; }
    static void fillFloats(float[] a, float k) { for (int i = 0; i < a.length; i++) a[i] = i * k; }
    static void fillDoubles(double[] a, double k) { for (int i = 0; i < a.length; i++) a[i] = i / k; }
    static void fillStrings(Object[] a, String s) { for (int i = 0; i < a.length; i++) a[i] = s + i; }
    static void constants(int[] ia, byte[] ba, char[] ca, short[] sa, long[] la, float[] fa, double[] da, Object[] oa) {
        ia[0] = Integer.MIN_VALUE; ia[1] = -1; ba[0] = -128; ba[1] = 127; ca[0] = 0xFFFF; sa[0] = -32768;
        la[0] = Long.MIN_VALUE; la[1] = -5; fa[0] = -0.0f; fa[1] = Float.NaN; da[0] = Double.MAX_VALUE;
        oa[0] = null; oa[1] = "x";
    }
    static int last(int[] a) { return a[a.length - 1]; }
    static int at(int[] a, int i) { return a[i]; }
    static void put(int[] a, int i, int v) { a[i] = v; }
    static long atLong(long[] a, int i) { return a[i]; }
    static double atDouble(double[] a, int i) { return a[i]; }
    static Object atObject(Object[] a, int i) { return a[i]; }
    static void putObject(Object[] a, int i, Object v) { a[i] = v; }
    static int length(Object a) { return ((int[]) a).length; }
    static int reverse(int[] a) {
        for (int i = 0, j = a.length - 1; i < j; i++, j--) { int t = a[i]; a[i] = a[j]; a[j] = t; }
        return a[0];
    }
    static int matrix(int[][] m) {
        int s = 0;
        for (int i = 0; i < m.length; i++)
            for (int j = 0; j < m[i].length; j++) s += m[i][j] * (i + 1);
        return s;
    }

    // ---- allocation
    static int[] newInts(int n) { int[] a = new int[n]; a[n - 1] = n; return a; }
    static byte[] newBytes(int n) { return new byte[n]; }
    static char[] newChars(int n) { return new char[n]; }
    static short[] newShorts(int n) { return new short[n]; }
    static boolean[] newBooleans(int n) { return new boolean[n]; }
    static long[] newLongs(int n) { return new long[n]; }
    static float[] newFloats(int n) { return new float[n]; }
    static double[] newDoubles(int n) { return new double[n]; }
    static String[] newStrings(int n) { return new String[n]; }
    static Point[] newPoints(int n) { Point[] p = new Point[n]; for (int i = 0; i < n; i++) p[i] = new Point(i, -i); return p; }
    static int[] fixedInts() { return new int[10]; }
    static Object[] fixedObjects() { return new Object[3]; }
    static double[] bigDoubles() { return new double[1000]; }
    static int[][] grid(int a, int b) { return new int[a][b]; }
    static long[][][] cube(int n) { return new long[n][n][n]; }
    static int[][] ragged(int n) { int[][] r = new int[n][]; for (int i = 0; i < n; i++) r[i] = new int[i]; return r; }
    static Point point(int x) { return new Point(x, x * 2); }
    static Finalized finalized() { Finalized f = new Finalized(); f.v = 3; return f; }
    static int[] negative(int n) { return new int[n]; }
    static Object[] negativeObjects(int n) { return new String[n]; }
    static int[] minusOne() { return new int[-1]; }
    static int garbage(int rounds) {
        int s = 0;
        for (int i = 0; i < rounds; i++) {
            int[] a = new int[64];
            Point p = new Point(i, i);
            a[i & 63] = p.x;
            s += a[i & 63] + new byte[i & 255].length;
        }
        return s;
    }

    // ---- copies
    static void copyInts(int[] s, int sp, int[] d, int dp, int n) { System.arraycopy(s, sp, d, dp, n); }
    static void copyBytes(byte[] s, int sp, byte[] d, int dp, int n) { System.arraycopy(s, sp, d, dp, n); }
    static void copyChars(char[] s, int sp, char[] d, int dp, int n) { System.arraycopy(s, sp, d, dp, n); }
    static void copyLongs(long[] s, int sp, long[] d, int dp, int n) { System.arraycopy(s, sp, d, dp, n); }
    static void copyObjects(Object[] s, int sp, Object[] d, int dp, int n) { System.arraycopy(s, sp, d, dp, n); }
    static void copyHuge(int[] s, int[] d) { System.arraycopy(s, 2, d, 2, 0x7FFFFFFF); }
    static void shiftUp(int[] a) { System.arraycopy(a, 0, a, 1, 5); }
    static void shiftDown(int[] a) { System.arraycopy(a, 3, a, 1, 5); }

    // ---- exceptions caught in compiled code
    static String tryAt(int[] a, int i) {
        try { return "" + a[i]; } catch (ArrayIndexOutOfBoundsException e) { return "AIOOBE " + e.getMessage(); }
    }
    static String tryPut(long[] a, int i) {
        try { a[i] = 1; return "ok"; } catch (ArrayIndexOutOfBoundsException e) { return "AIOOBE " + e.getMessage(); }
    }
    static String tryConst(byte[] a) {
        try { return "" + a[3]; } catch (ArrayIndexOutOfBoundsException e) { return "AIOOBE " + e.getMessage(); }
    }
    static String tryNew(int n) {
        try { return "len " + new int[n].length; } catch (NegativeArraySizeException e) { return "NASE " + e.getMessage(); }
    }
    static String tryNewObjects(int n) {
        try { return "len " + new Point[n].length; } catch (NegativeArraySizeException e) { return "NASE " + e.getMessage(); }
    }
    static String tryStore(Object[] a, Object v) {
        try { a[0] = v; return "stored " + a[0]; } catch (ArrayStoreException e) { return "ASE " + e.getMessage(); }
    }
    static String tryNull(int[] a) {
        try { return "" + a.length; } catch (NullPointerException e) { return "NPE"; }
    }
    static String tryNullLoad(double[] a, int i) {
        try { return "" + a[i]; } catch (NullPointerException e) { return "NPE"; }
    }
    static String tryNullStore(Object[] a) {
        try { a[0] = "s"; return "ok"; } catch (NullPointerException e) { return "NPE"; }
    }
    static String tryCopy(int[] s, int sp, int[] d, int dp, int n) {
        try { System.arraycopy(s, sp, d, dp, n); return "copied"; }
        catch (ArrayIndexOutOfBoundsException e) { return "AIOOBE"; }
        catch (NullPointerException e) { return "NPE"; }
    }
    static String tryHuge(int[] s, int[] d) {
        try { copyHuge(s, d); return "copied"; } catch (ArrayIndexOutOfBoundsException e) { return "AIOOBE"; }
    }
    static String tryCast(Object[] a) {
        try { return (String) a[0]; } catch (ClassCastException e) { return "CCE"; }
    }

    static String i_show(int[] a) { return java.util.Arrays.toString(a); }

    static void runAccess() {
        int[] ia = new int[9]; byte[] ba = new byte[11]; short[] sa = new short[7]; char[] ca = new char[6];
        boolean[] za = new boolean[10]; long[] la = new long[5]; float[] fa = new float[4]; double[] da = new double[6];
        Object[] oa = new Object[4];
        fillInts(ia, 3); fillBytes(ba, 29); fillShorts(sa, 10001); fillChars(ca, 20000); fillBooleans(za);
        fillLongs(la, 1L << 35); fillFloats(fa, 1.5f); fillDoubles(da, 3.0); fillStrings(oa, "s");
        System.out.println("sums " + sumInts(ia) + " " + sumBytes(ba) + " " + sumShorts(sa) + " " + sumChars(ca) + " "
            + countTrue(za) + " " + sumLongs(la) + " " + sumFloats(fa) + " " + sumDoubles(da) + " " + totalLength(oa));
        fillLongsFromInt(la, -2);
        System.out.println("longs from int " + sumLongs(la) + " " + atLong(la, 4));
        constants(ia, ba, ca, sa, la, fa, da, oa);
        System.out.println("constants " + ia[0] + " " + ia[1] + " " + ba[0] + " " + ba[1] + " " + (int) ca[0] + " " + sa[0]
            + " " + la[0] + " " + la[1] + " " + fa[0] + " " + fa[1] + " " + da[0] + " " + oa[0] + " " + oa[1]);
        System.out.println("access " + last(ia) + " " + at(ia, 3) + " " + atDouble(da, 5) + " " + atObject(oa, 1) + " " + length(ia));
        put(ia, 2, 77); putObject(oa, 3, "three");
        System.out.println("reverse " + reverse(ia) + " " + i_show(ia) + " " + oa[3]);
    }

    static void runAllocation() {
        int[][] m = grid(3, 4);
        for (int i = 0; i < 3; i++) for (int j = 0; j < 4; j++) m[i][j] = i + j;
        System.out.println("matrix " + matrix(m) + " " + cube(3)[2][1].length + " " + ragged(5)[4].length + " " + matrix(ragged(4)));
        System.out.println("new " + newInts(5)[4] + " " + newBytes(300).length + " " + newChars(2).length + " "
            + newShorts(0).length + " " + newBooleans(1)[0] + " " + newLongs(3)[2] + " " + newFloats(2)[1] + " "
            + newDoubles(70).length + " " + newStrings(4)[3] + " " + newPoints(3)[2] + " " + fixedInts().length + " "
            + fixedObjects().length + " " + bigDoubles().length + " " + point(4) + " " + finalized().v);
        System.out.println("garbage " + garbage(5000));
    }

    static void runCopies(int[] src, int[] dst) {
        copyInts(src, 1, dst, 2, 5);
        System.out.println("copy " + i_show(dst));
        int[] same = {1, 2, 3, 4, 5, 6, 7, 8};
        shiftUp(same);
        System.out.println("up " + i_show(same));
        int[] down = {1, 2, 3, 4, 5, 6, 7, 8};
        shiftDown(down);
        System.out.println("down " + i_show(down));
        byte[] bs = new byte[20], bd = new byte[20];
        for (int i = 0; i < 20; i++) bs[i] = (byte) i;
        copyBytes(bs, 0, bd, 1, 17); copyBytes(bd, 1, bd, 3, 10);
        System.out.println("bytes " + sumBytes(bd) + " " + bd[3] + " " + bd[12] + " " + bd[19]);
        char[] cs = "hello, world".toCharArray(), cd = new char[12];
        copyChars(cs, 7, cd, 0, 5);
        System.out.println("chars " + new String(cd, 0, 5));
        long[] ls = {1, 2, 3}, ld = new long[4];
        copyLongs(ls, 0, ld, 1, 3);
        System.out.println("longs " + sumLongs(ld) + " " + ld[3]);
        Object[] os = {"a", "b", "c"}, od = new Object[3];
        copyObjects(os, 0, od, 0, 3);
        System.out.println("objects " + od[0] + od[1] + od[2]);
    }

    static void runExceptions(int[] src, int[] dst) {
        long[] ls = {1, 2, 3};
        System.out.println(tryAt(src, 8) + "; " + tryAt(src, -1) + "; " + tryAt(src, 7) + "; " + tryPut(ls, 3) + "; "
            + tryPut(ls, 2) + "; " + tryConst(new byte[3]) + "; " + tryConst(new byte[4]));
        System.out.println(tryNew(-1) + "; " + tryNew(3) + "; " + tryNewObjects(-5) + "; " + tryNewObjects(2));
        try { minusOne(); } catch (NegativeArraySizeException e) { System.out.println("NASE " + e.getMessage()); }
        try { negativeObjects(-2); } catch (NegativeArraySizeException e) { System.out.println("NASE " + e.getMessage()); }
        System.out.println(tryStore(new String[1], Integer.valueOf(5)) + "; " + tryStore(new String[1], "fine") + "; "
            + tryStore(new Object[1], Integer.valueOf(6)) + "; " + tryStore(new Point[1], new Point(1, 1)) + "; "
            + tryStore(new Integer[1], "no") + "; " + tryStore(new Point[1], null));
        System.out.println(tryNull(null) + "; " + tryNullLoad(null, 0) + "; " + tryNullStore(null));
        System.out.println(tryCopy(src, 0, dst, 0, 9) + "; " + tryCopy(src, -1, dst, 0, 1) + "; " + tryCopy(src, 0, dst, 4, 5)
            + "; " + tryCopy(src, 0, dst, 0, -1) + "; " + tryCopy(null, 0, dst, 0, 1) + "; " + tryCopy(src, 0, dst, 0, 8));
        System.out.println(tryHuge(new int[3], new int[3]) + " " + i_show(dst));
        System.out.println(tryCast(new Object[] {"str"}) + "; " + tryCast(new Object[] {7}));
    }

    public static void main(String[] args) {
        for (int round = 0; round < 4; round++) {
            runAccess();
            runAllocation();
            int[] src = {1, 2, 3, 4, 5, 6, 7, 8};
            int[] dst = new int[8];
            runCopies(src, dst);
            runExceptions(src, dst);
        }
    }
}
