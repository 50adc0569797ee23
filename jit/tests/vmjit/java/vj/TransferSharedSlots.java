package vj;

// A double parameter read by a shift count in a loop and overwritten there, between two try
// regions whose handlers catch the index faults of array stores, and a second loop on the same
// counter after them: in the method's single-assignment form the parameter's and the counter's
// values of the ways into the handlers and out of the loops share slots, and leaving that form
// orders definitions of one slot inside blocks that hold reads of another value of it.
public class TransferSharedSlots {
    static int[][] table = new int[4][8];

    static long shifts(double d) {
        int i = 38, k = 1;
        long l = 70L;
        short s = (short) -62;
        int[][] a = new int[8][5];
        try {
            a[((-8) & 0xff) - 100][5] <<= (int) d;
        } catch (RuntimeException e) {
        }
        for (i = -1; i != 0; i++) {
            k -= 128 >>> (long) d;
            d = -63.5;
        }
        try {
            table[-1][(((-1) << 3) & 0xff) - 100] <<= 32;
        } catch (ArrayIndexOutOfBoundsException e) {
        }
        for (i = 2; i > 0; i -= 1)
            ;
        System.out.println("shifts d=" + d + " i=" + i + " l=" + l + " s=" + s + " k=" + k);
        return i + l + s;
    }

    // The same with the handlers writing the locals and the counter counting up.
    static long written(double d, int n) {
        int i = 0, k = 1;
        long l = 3L;
        int[][] a = new int[8][5];
        try {
            a[n - 100][5] <<= (int) d;
        } catch (RuntimeException e) {
            k += 5;
        }
        for (i = -n; i != 0; i++) {
            k -= 128 >>> (long) d;
            d = -63.5 + i;
        }
        try {
            table[n - 1][n * 8 - 100] += k;
        } catch (ArrayIndexOutOfBoundsException e) {
            l += k;
        }
        for (i = n; i < 2 * n; i++)
            l += i;
        System.out.println("written d=" + d + " i=" + i + " l=" + l + " k=" + k);
        return i + l + k;
    }

    public static void main(String[] args) {
        for (int k = 0; k < 3; k++) {
            double d = k == 0 ? 0.5 : k == 1 ? -1e300 : 1.5e-5;
            System.out.println("shifts returns " + shifts(d));
            System.out.println("written returns " + written(d * 7, k + 1));
        }
    }
}
