package vj;

// Stack shuffles over constant longs (written in jasmin, vj.LongWordShapes): values copied under
// a constant long, the constant copied over one long or two ints, in straight code and in a loop;
// and the same shuffles over ints widened to longs.
// Each method runs several times with changing arguments, so that it is compiled at its first and
// at its third call; every result is printed.
public class LongWordShuffles {
    public static void main(String[] args) {
        int[] ints = {0, 1, -1, 7, Integer.MIN_VALUE, Integer.MAX_VALUE};
        StringBuilder out = new StringBuilder();
        for (int r = 0; r < 4; r++) {
            for (int k = 0; k < ints.length; k++) {
                int i = ints[k] + r;
                out.setLength(0);
                out.append(LongWordShapes.refUnderOne(out)).append(' ')
                   .append(LongWordShapes.intUnderFolded((long) i << 7)).append(' ')
                   .append(LongWordShapes.intUnderWide(i)).append(' ')
                   .append(LongWordShapes.floatUnderMinusFive(i * 0.5f)).append(' ')
                   .append(LongWordShapes.intUnderTwoToThe31(i)).append(' ')
                   .append(LongWordShapes.highWordAfterShuffle(i)).append(' ')
                   .append(LongWordShapes.constantOverInt(i)).append(' ')
                   .append(LongWordShapes.constantOverConstant(i * 3L)).append(' ')
                   .append(LongWordShapes.constantOverTwoInts(i, k)).append(' ')
                   .append(LongWordShapes.twoIntsOverConstant(i, -k)).append(' ')
                   .append(LongWordShapes.loopOfShuffles(k + r + 3)).append(' ')
                   .append(LongWordShapes.intUnderDouble(i)).append(' ')
                   .append(LongWordShapes.widenedUnderInt(i)).append(' ')
                   .append(LongWordShapes.widenedOverInt(i, k - 3)).append(' ')
                   .append(LongWordShapes.widenedOverWidened(i, -k)).append(' ')
                   .append(LongWordShapes.twoIntsOverWidened(i, k, r - 2));
                System.out.println(out);
            }
        }
    }
}
