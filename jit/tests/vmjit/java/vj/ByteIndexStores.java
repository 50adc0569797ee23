package vj;

// Element stores whose value is the index local itself, (byte) i into b[...][i]: a byte store
// takes a byte register, and the copy into one once released the index's register a second time
// (the debug build's register manager stopped the compiler). Outer loops counting down with an
// inner loop storing into another array, on statics, fields and parameters.
public class ByteIndexStores {
    static int[] sa = new int[40];
    static byte[][] sb = new byte[40][40];
    int[] fa = new int[40];
    byte[][] fb = new byte[40][40];

    static int statics() {
        int i, j;
        for (i = 29; i > 0; --i) {
            for (j = 1; j < 7; j++) sa[i + 1] = 0;
            sb[i + 1][i] = (byte) i;
        }
        return i;
    }

    int fields() {
        int i, j;
        for (i = 29; i > 0; i--) {
            for (j = 1; j < 7; ++j) fa[i + 1] = 0;
            fb[i + 1][i] = (byte) i;
        }
        return i;
    }

    static long params(int[] a, byte[][] b, byte[] c, char[] d) {
        long s = 0;
        int i, j;
        for (i = 29; i > 0; i--) {
            for (j = 1; j < 7; j++) {
                a[i + 1] = 0;
                s += j;
            }
            b[i + 1][i] = (byte) i;
            c[i] = (byte) (i + 200);
            d[i] = (char) i;
        }
        return s + i;
    }

    static long sum(byte[][] b) {
        long s = 0;
        for (byte[] row : b)
            for (byte x : row) s = s * 31 + x;
        return s;
    }

    public static void main(String[] args) {
        for (int k = 0; k < 3; k++) {
            java.util.Arrays.fill(sa, 5);
            ByteIndexStores o = new ByteIndexStores();
            int[] a = new int[40];
            byte[][] b = new byte[40][40];
            byte[] c = new byte[40];
            char[] d = new char[40];
            System.out.println("statics " + statics() + " " + sa[5] + " " + sum(sb));
            System.out.println("fields " + o.fields() + " " + sum(o.fb));
            System.out.println("params " + params(a, b, c, d) + " " + sum(b) + " " + c[7] + " " + (int) d[9]);
        }
    }
}
