package vj;

// Nested loops whose inner loops are entered from the interpreter (a loop that jumps back twice
// goes on in compiled code): the transfer entry moves into a copy of the outer loop, and each
// inner loop of the original gets a test in front of it whose other side enters the copy of that
// inner loop. The copy's inner loop then joins a value of two words (a long or a double made
// inside the outer loop) from the original and from the copy; the graph rebuilt after the move
// once found no second word on the way from the original (the method was given up). Each method
// returns what its loops computed, and every call prints it.
public class TransferLoopCopies {
    static char[][] table = new char[8][5];
    static long[] longs = new long[6];

    // A double product converted for a store, in an inner loop never entered.
    static long doubleNeverEntered(int a, int b) {
        int i = 0, j = 0;
        float[][] f = new float[4][5];
        for (i = 0; i <= 2; i += 2) {
            for (j = 1; j < 8; j += 2) {
            }
            while (--j > 18) {
                table[2 - i][(a & 0xffff) % 5] = (char) (byte) (int) (f[i][4] * 1e10);
            }
        }
        return (long) (a + b + i + j);
    }

    // The same inner loop entered: the double is stored on every trip.
    static long doubleEntered(int a, int b) {
        int i = 0, j = 0;
        float[][] f = new float[4][5];
        f[2][4] = 0.25f;
        for (i = 0; i <= 2; i += 2) {
            for (j = 1; j < 8; j += 2) {
            }
            while (--j > 4) {
                table[2 - i][(a & 0xffff) % 5] = (char) (byte) (int) (f[i][4] * 1e10 + j);
            }
        }
        return (long) (a + b + i + j) + table[0][(a & 0xffff) % 5];
    }

    // A long made inside the outer loop and read in the second inner loop.
    static long longInInner(int a, int b) {
        int i = 0, j = 0;
        long s = 0;
        for (i = 0; i <= 4; i += 2) {
            for (j = 1; j < 8; j += 2) {
            }
            long t = (long) a * 0x100000001L + i;
            while (--j > 3) {
                s += t ^ j;
                longs[j % 6] = t;
            }
        }
        return s + b + i + j;
    }

    public static void main(String[] args) {
        int[][] calls = {{0, 7}, {-1, 6}, {-39, -37}, {0x7fffffff, 3}};
        for (int[] c : calls) {
            System.out.println("doubleNeverEntered " + doubleNeverEntered(c[0], c[1]));
            System.out.println("doubleEntered " + doubleEntered(c[0], c[1]));
            System.out.println("longInInner " + longInInner(c[0], c[1]));
        }
        StringBuilder sb = new StringBuilder();
        for (char[] r : table)
            for (char x : r)
                sb.append((int) x).append(',');
        for (long x : longs)
            sb.append(x).append(',');
        System.out.println(sb);
    }
}
