package vj;

// A constant-first compare of a static in the inner loop of a loop nest that is entered from the
// interpreter: the entry moves into a copy of the nest, where the compare's branch falls through
// to its throw and jumps on to the loop body, so that the code generator turns it around in the
// size pass and exchanges the operands (constant first) in both passes.
public class TransferSwappedCompares {
    static long sl;
    static int[] sai = new int[16];
    static int count;

    // -35 < (int) sl: the generated program's shape (a long static narrowed).
    static int ltLong(int p) {
        int i3 = 0, i4 = 0, i5 = 0;
        try {
            for (i4 = -1; i4 < 28; i4++) {
                while (i3++ < 34)
                    sai[15] = i5;
                i5 = 1;
                while (i5++ < 2) {
                    if (-35 < (int) sl)
                        throw new IllegalStateException();
                    count++;
                }
            }
        } catch (RuntimeException e) {
            p = 64;
        }
        return p * 1000000 + i3 * 10000 + (i4 + 1) * 100 + i5;
    }

    public static void main(String[] args) {
        long[] longs = {0L, -35L, -36L, -34L, 0x100000000L - 40};
        for (int round = 0; round < 3; round++) {
            StringBuilder b = new StringBuilder();
            for (long v : longs) {
                sl = v;
                b.append(ltLong(128)).append(' ');
            }
            System.out.println("ltLong " + b);
            System.out.println("count " + count);
        }
    }
}
