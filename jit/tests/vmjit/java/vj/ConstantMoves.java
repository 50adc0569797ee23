package vj;

// Conditional expressions whose operands are constants past the 16-bit literal range: a
// conditional move reads its compare operands and its two values from one operand list, and its
// quadruple has room for one such constant. The second one once went into the same room, over
// the first: 0x3FFFFFFF < p ? b : 0x80000000 compared p with 0x80000000 and picked b for every p.
// Each method runs its choices in a loop over a table of arguments at the edges of the compares.
public class ConstantMoves {
    static final int[] P = {10, 0x3FFFFFFF, 0x40000000, -0x10000, 0x7FFFFFFF, 0x80000000, 0x12345678, 100000, 65535, 65536};
    static int si = 30;

    // The compare's constant and the second value past the range, the first value a byte local.
    static int compareAndValue() {
        int s = 0;
        byte b = (byte) -128, one = 1;
        for (int k = 0; k < P.length; k++) {
            int p = P[k];
            si = Math.min(one, one) * (0x3FFFFFFF < p ? b : -2147483648);
            s = s * 31 + si + (0x3FFFFFFF < p ? b : -2147483648);
        }
        return s;
    }

    // Both values past the range, the compare with a literal; then the compare's constant and
    // the first value past the range.
    static int twoValues() {
        int s = 0;
        for (int k = 0; k < P.length; k++) {
            int p = P[k];
            s = s * 31 + (p < 65535 ? 0x7FFF0000 : -0x70000000);
            s = s * 31 + (p == 100000 ? 200000 : -7);
            s = s * 31 + (p >= 0x12345678 ? 0x12345679 : p);
        }
        return s;
    }

    // Three constants past the range in one choice: compared with one, choosing between two.
    static long threeConstants() {
        long s = 0;
        for (int k = 0; k < P.length; k++) {
            int p = P[k];
            int x = p > 0x20000000 ? 0x55555555 : 0x66666666;
            int y = p != 0x7FFFFFFF ? -0x12345678 : 0x23456789;
            s = s * 131 + x + (long) y * 3;
        }
        return s;
    }

    // Reference constants (strings) chosen by a compare with a constant past the range.
    static String strings() {
        StringBuilder sb = new StringBuilder();
        for (int k = 0; k < P.length; k++) {
            int p = P[k];
            sb.append(p < 0x40000000 ? "lo" : "hi").append(p == 65536 ? '+' : '-');
        }
        return sb.toString();
    }

    public static void main(String[] args) {
        for (int r = 0; r < 3; r++)
            System.out.println(compareAndValue() + " " + si + " " + twoValues() + " " + threeConstants() + " " + strings());
    }
}
