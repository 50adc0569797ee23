package vj;

// Handlers and loops whose blocks the optimizers leave unreachable (they keep their bytecode
// entries, not quadruples): the code generator's look for computing quadruples over every block
// once took such an entry for a call and read a method from it (a crash compiling m1).
public class UnreachableBlocks {
    static class Box {
        int v;
        Box(int v) { this.v = v; }
        public String toString() { return "B" + v; }
        int f(int x) { return x + v; }
    }
    static class Box2 extends Box {
        Box2(int v) { super(v * 3); }
        int f(int x) { return x * 3 - v; }
    }

    static int si0 = 128;
    static boolean sz1 = true;
    static int[] sai0 = new int[32];
    static long[] sal1 = new long[8];
    long fl0 = -3L;
    int fi1 = 30;
    boolean fz2 = true;
    float[] faf1 = new float[40];
    byte[] fab2 = new byte[8];

    void m0(int pi0) {
        char[] ac10 = new char[40];
        System.out.println("  " + "ac10=" + p(ac10) + " " + "sai0=" + p(sai0) + " " + "sal1=" + p(sal1) + " " + "faf1=" + p(faf1) + " " + "fab2=" + p(fab2));
    }

    long m1(int pi0) {
        int i1 = 0;
        int i2 = 0;
        long l3 = 0L;
        double d4 = 42.9;
        double d5 = 0.1;
        byte b6 = (byte) 1;
        Box o7 = new Box(6);
        float[] af8 = new float[4];
        char[][] ac9 = new char[3][5];
        d5 = (double) l3;
        b6 %= 10;
        while (++i1 < 27) {
            i2 = 14;
            while (--i2 > 12) ;
            try {
                sz1 &= (o7.f(si0) & 3) == 0;
            } catch (RuntimeException ex1) {
                pi0 = 1;
                l3 += 37;
            } catch (Exception ex2) {
                pi0 ^= (-17);
            }
            i2 = 5;
            while (++i2 < 21) {
                si0 = (short) (pi0 & b6);
                b6 += ac9.length;
            }
        }
        sal1[7] = (0x7ffffffe >>> 63);
        try {
            l3 = sal1[1] / 0;
        } catch (RuntimeException ex3) {
        }
        for (i2 = 2; 31 != i2; ++i2) {
            pi0 = (-32) << (int) d5;
            while (++i1 < 26) ;
            i1 = 9;
            while (++i1 < 13) ;
        }
        try {
            i1 = 17;
            while (i1++ < 47) {
                o7 = new Box2((i2 >> 32));
                try {
                    sal1[-1] = i1;
                } catch (RuntimeException ex4) {
                    l3 = (-35);
                }
                i2 = 2;
                while (++i2 < 6) {
                    fz2 = (((int) l3 & 1) == 0 & si0 >= i2);
                }
            }
            l3 += new long[pi0 % 5].length;
        } catch (NegativeArraySizeException ex5) {
        } finally {
            pi0++;
        }
        System.out.println("m1 " + "pi0=" + pi0 + " " + "i1=" + i1 + " " + "i2=" + i2 + " " + "l3=" + l3 + " " + "d4=" + d4 + " " + "d5=" + d5 + " " + "b6=" + b6 + " " + "o7=" + o7 + " " + "sz1=" + sz1 + " " + "si0=" + si0 + " " + "fi1=" + fi1 + " " + "fl0=" + fl0 + " " + "fz2=" + fz2);
        System.out.println("  " + "af8=" + p(af8) + " " + "ac9=" + p(ac9) + " " + "sal1=" + p(sal1));
        return (long) (pi0 + i1 + i2 + l3);
    }

    static String p(int[] a) {
        StringBuilder b = new StringBuilder("[");
        return b.append(']').toString();
    }
    static String p(long[] a) {
        StringBuilder b = new StringBuilder("[");
        for (int i = 0; i < a.length; i++) b.append(i == 0 ? "" : ",").append(a[i]);
        return b.append(']').toString();
    }
    static String p(byte[] a) {
        StringBuilder b = new StringBuilder("[");
        return b.append(']').toString();
    }
    static String p(char[] a) {
        StringBuilder b = new StringBuilder("[");
        for (int i = 0; i < a.length; i++) b.append(i == 0 ? "" : ",").append((int) a[i]);
        return b.append(']').toString();
    }
    static String p(char[][] a) {
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < a.length; i++) b.append(p(a[i]));
        return b.toString();
    }
    static String p(float[] a) {
        StringBuilder b = new StringBuilder("[");
        for (int i = 0; i < a.length; i++) b.append(i == 0 ? "" : ",").append(a[i]);
        return b.append(']').toString();
    }

    public static void main(String[] args) {
        UnreachableBlocks o = new UnreachableBlocks();
        for (int k = 0; k < 3; k++) {
            try {
                o.m0((k == 0 ? 0 : k == 1 ? 0x55555555 : 28));
            } catch (Throwable e) {
            }
            try {
                System.out.println("m1 returns " + o.m1((k == 0 ? (-21) : k == 1 ? 1000000007 : (-24))));
            } catch (Throwable e) {
            }
        }
    }
}
