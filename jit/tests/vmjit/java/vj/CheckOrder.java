package vj;

// Two accesses of one array whose bound checks the compiler may merge or reorder: when both fail,
// the exception names the index of the one the program reaches first. Each shape runs hot on safe
// values first, then on values that make the lower access, the upper access or both fail.
public class CheckOrder {
    // a read below, then a write above
    static int readThenWrite(int[] a, int p, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += a[p + i - 1];
            a[p + i + 1] = s;
        }
        return s;
    }

    // a write above, then a read below
    static int writeThenRead(int[] a, int p, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            a[p + i + 1] = i;
            s += a[p + i - 1];
        }
        return s;
    }

    // two reads, the plain index first
    static int plainThenShifted(int[] a, int p, int from, int n) {
        int s = 0;
        for (int i = from; i < from + n; i++) {
            s += a[i];
            s += a[p + i - 3];
        }
        return s;
    }

    // two reads, the shifted index first
    static int shiftedThenPlain(int[] a, int p, int from, int n) {
        int s = 0;
        for (int i = from; i < from + n; i++) {
            s += a[p + i - 3];
            s += a[i];
        }
        return s;
    }

    // three neighbours, the middle one last
    static int outerFirst(int[] a, int p, int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += a[p + i - 1] + a[p + i + 1] + a[p + i];
        return s;
    }

    // three neighbours in ascending order: the middle one may fail first
    static int ascending(int[] a, int p, int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += a[p + i - 1] + a[p + i] + a[p + i + 1];
        return s;
    }

    static int[] side = new int[8];

    // an access of another array between the two
    static int between(int[] a, int[] b, int p, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += a[p + i - 1];
            s += b[i];
            a[p + i + 1] = s;
        }
        return s;
    }

    // a[i] before a branch whose arms both read a[i + 1]
    static int arms(int[] a, int p, int n) {
        int s = 0;
        for (int i = p; i < p + n; i++) {
            s += a[i];
            if ((s & 1) == 0)
                s += a[i + 1];
            else
                s -= a[i + 1] * 3;
        }
        return s;
    }

    // going down: a[i + 1] read on one arm only, a[i + 2] written after the arms join (a check of
    // i + 2 placed before the branch fails first where the read of a[i + 1] does)
    static int oneArm(int[] a, int p, int n, int q) {
        int s = 0;
        for (int i = p + n - 1; i >= p; i--) {
            int z = q == 1 ? 5 : a[i + 1];
            s += z;
            a[i + 2] = s;
        }
        return s;
    }

    // one arm reads a[3], the other a[5] (a check of 3 before the branch names 3 where the second
    // arm fails at 5)
    static int literalArms(int[] a, int q) {
        int s = q == 1 ? a[3] : a[5];
        return s + 1;
    }

    // literal indexes, the smallest first
    static int literals(int[] a) {
        return a[0] * 100 + a[1] * 10 + a[2];
    }

    // literal indexes 0 to 3 ascending, one of them read twice
    static int window(int[] a) {
        return a[0] * 1000 + a[1] * 100 + a[1] + a[2] * 10 + a[3];
    }

    // literal indexes out of order
    static int shuffled(int[] a) {
        return a[0] * 1000 + a[2] * 100 + a[1] * 10 + a[3];
    }

    // literal indexes ascending from 1
    static int fromOne(int[] a) {
        return a[1] * 100 + a[2] * 10 + a[3];
    }

    // stays interpreted: the compiled shapes run on their own
    static void i_literals(int[] a) {
        for (int shape = 0; shape < 6; shape++) {
            String what = "literals " + shape + " length=" + a.length;
            try {
                switch (shape) {
                case 0: show(what, literals(a)); break;
                case 1: show(what, window(a)); break;
                case 2: show(what, shuffled(a)); break;
                case 3: show(what, fromOne(a)); break;
                default: show(what, literalArms(a, shape - 4)); break;
                }
            } catch (ArrayIndexOutOfBoundsException e) {
                fail(what, e);
            }
        }
    }

    static void show(String what, int r) {
        System.out.println(what + " = " + r);
    }

    static void fail(String what, RuntimeException e) {
        System.out.println(what + ": " + e.getClass().getName() + ": " + e.getMessage());
    }

    static void one(int shape, int[] a, int p, int from, int n) {
        String what = shape + " p=" + p + " from=" + from + " n=" + n + " length=" + a.length;
        try {
            switch (shape) {
            case 0: show(what, readThenWrite(a, p, n)); break;
            case 1: show(what, writeThenRead(a, p, n)); break;
            case 2: show(what, plainThenShifted(a, p, from, n)); break;
            case 3: show(what, shiftedThenPlain(a, p, from, n)); break;
            case 4: show(what, outerFirst(a, p, n)); break;
            case 5: show(what, ascending(a, p, n)); break;
            case 7: show(what, arms(a, p, n)); break;
            case 8: show(what, oneArm(a, p, n, 0)); break;
            case 9: show(what, oneArm(a, p, n, 1)); break;
            default: show(what, between(a, side, p, n)); break;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            fail(what, e);
        }
    }

    public static void main(String[] args) {
        int[] big = new int[32];
        for (int i = 0; i < big.length; i++)
            big[i] = i * 3 + 1;
        for (int k = 0; k < 4; k++) {   // compiled before one(), which may take them in
            show("literals", literals(big));
            show("window", window(big));
            show("shuffled", shuffled(big));
            show("fromOne", fromOne(big));
            show("literalArms", literalArms(big, k & 1));
        }
        for (int shape = 0; shape < 10; shape++)
            for (int k = 0; k < 4; k++)
                one(shape, big, 4, 4, 8);
        for (int n = 0; n < 7; n++)
            i_literals(new int[n]);
        int[] small = new int[13];
        // {p, from, n} for the one-index shapes: both fail (past the end, below zero), only the
        // upper one, only the lower one
        int[][] edges = {{14, 0, 3}, {-1, 0, 3}, {12, 0, 3}, {0, 0, 3}, {13, 0, 2}, {-2, 0, 2}, {1, 0, 1}};
        for (int shape : new int[] {0, 1, 4, 5, 7, 8, 9})
            for (int[] e : edges)
                one(shape, small, e[0], 0, e[1] + e[2]);
        // going down from i + 1 at the end (the read fails), from i + 2 at the end (the write fails)
        for (int shape = 8; shape < 10; shape++)
            for (int p = 9; p < 11; p++)
                one(shape, small, p, 0, 3);
        // the access of the other array fails first (past its end), then both, then the upper one
        for (int[] e : new int[][] {{4, 9}, {14, 9}, {6, 8}})
            one(6, small, e[0], 0, e[1]);
        // {p, from, n} for the two-index shapes, from near Integer.MIN_VALUE and near the end
        int[][] pairs = {{Integer.MIN_VALUE + 16, Integer.MIN_VALUE + 2, 3}, {Integer.MIN_VALUE + 3, Integer.MIN_VALUE, 2},
                         {3, Integer.MIN_VALUE, 2}, {16, 0, 3}, {3, 13, 2}, {0, 2, 2}, {20, 11, 4}};
        for (int shape = 2; shape < 4; shape++)
            for (int[] e : pairs)
                one(shape, small, e[0], e[1], e[2]);
    }
}
