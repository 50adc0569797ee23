package vj;

// Loops around System.arraycopy, one per form of the in-line copy: a variable source position
// (the general form), constant positions in different int arrays (the special form), bytes to an
// unaligned destination, and one array copied onto itself upwards (the backward helper). Each
// loop keeps a counter and sums in registers across its copy. In throwing, a copy in a loop
// fails on its last trips and the handler reads the loop's locals.
public class CopyLoops {
    static int general(int[] a, int[] b, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            System.arraycopy(a, i & 7, b, 0, 4);
            s += b[i & 3];
        }
        return s;
    }

    static int special(int[] a, int[] b, int n) {
        int s = 0, t = 1;
        for (int i = 0; i < n; i++) {
            System.arraycopy(a, 2, b, 0, 4);
            s += b[i & 3] + t;
            t = t * 3 + i;
        }
        return s ^ t;
    }

    static int bytes(byte[] a, byte[] b, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            System.arraycopy(a, i & 7, b, 1, 5);
            s = s * 31 + b[(i & 3) + 1];
        }
        return s;
    }

    static int overlap(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            System.arraycopy(a, i & 3, a, (i & 3) + 1, 5);
            a[0] = i;
            s = s * 7 + a[i & 7];
        }
        return s;
    }

    static String throwing(int[] a, int[] b, int n) {
        int s = 0, i = 0, last = -1;
        try {
            for (i = 0; i < n; i++) {
                System.arraycopy(a, i, b, 0, 4);
                last = b[i & 3];
                s += last * (i + 1);
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            return "stopped i=" + i + " s=" + s + " last=" + last;
        }
        return "done s=" + s + " last=" + last;
    }

    public static void main(String[] args) {
        int[] a = new int[12];
        byte[] ba = new byte[12];
        for (int k = 0; k < a.length; k++) {
            a[k] = k * k - 5 * k;
            ba[k] = (byte) (k * 37);
        }
        int[] b = new int[6];
        byte[] bb = new byte[8];
        long check = 0;
        for (int round = 0; round < 6; round++) {
            int n = 5 + round * 3;
            int[] c = a.clone();
            int g = general(a, b, n), sp = special(a, b, n), by = bytes(ba, bb, n), ov = overlap(c, n);
            String th = throwing(a, b, round + 6);
            check = check * 31 + g + sp + by + ov;
            System.out.println(round + ": " + g + " " + sp + " " + by + " " + ov + " " + th);
        }
        System.out.println("check " + check);
    }
}
