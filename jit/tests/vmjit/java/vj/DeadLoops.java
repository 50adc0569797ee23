package vj;

// Loops that never run (in switch cases no key reaches) nested in loops that do, inside try
// regions, after a call that goes in line. The block order the bytecode class flow rebuilds
// drops the dead loops' blocks and with them whole nesting levels of the loop table: the levels
// above once kept their old numbers (the debug build stopped on the broken table).
public class DeadLoops {
    private int mI = 0;

    static int twice(int v) {
        return v + v;
    }

    // The dead loop in a switch case inside a do loop, after a loop.
    private double deadInDo() {
        mI += Integer.bitCount(mI);
        try {
            int i0 = -1;
            while (++i0 < 1) {
            }
            int i1 = 0;
            do {
                switch (1) {
                case 0: {
                    int i2 = -1;
                    while (++i2 < 1) {
                    }
                }
                }
            } while (++i1 < 1);
        } catch (IllegalStateException e) {
        }
        return 0;
    }

    // Two dead levels (a dead loop holding a dead loop) inside a live loop.
    private int deadTwoLevels(int n) {
        mI += twice(mI) + 1;
        int s = 0;
        try {
            int i0 = -1;
            while (++i0 < n)
                s += i0;
            int i1 = 0;
            do {
                switch (1) {
                case 0:
                    for (int j = 0; j < n; j++) {
                        for (int k = 0; k < j; k++)
                            s += k * j;
                        s -= j;
                    }
                    break;
                default:
                    s += i1;
                }
            } while (++i1 < n);
        } catch (IllegalStateException e) {
            s = -1;
        }
        return s;
    }

    // A dead innermost level below two live ones.
    private int deadUnderTwo(int n) {
        mI += Integer.bitCount(mI + n);
        int s = 0;
        try {
            int i0 = -1;
            while (++i0 < 2)
                s++;
            int i = 0;
            do {
                int j = 0;
                do {
                    switch (2) {
                    case 0: {
                        int k = -1;
                        while (++k < n)
                            s += k;
                    }
                    default:
                        s += i * j;
                    }
                } while (++j < 3);
            } while (++i < n);
        } catch (IllegalStateException e) {
            s = -2;
        }
        return s;
    }

    // Dead loops at two places of one live loop, and a dead nest after it.
    private int deadSeveral(int n) {
        mI += twice(n);
        int s = 0;
        try {
            int i0 = -1;
            while (++i0 < 1) {
            }
            int i = 0;
            do {
                switch (3) {
                case 1:
                    for (int j = 0; j < n; j++)
                        s += j;
                    break;
                default:
                    s += i;
                }
                switch (4) {
                case 2: {
                    int k = n;
                    while (--k > 0)
                        s ^= k;
                }
                }
            } while (++i < n);
            switch (0) {
            case 5:
                for (int a = 0; a < n; a++)
                    for (int b = 0; b < a; b++)
                        s += a - b;
            }
        } catch (IllegalStateException e) {
            s = -3;
        }
        return s;
    }

    public static void main(String[] args) {
        DeadLoops d = new DeadLoops();
        System.out.println(d.deadInDo());
        for (int r = 0; r < 4; r++) {
            int n = 5 + r;
            System.out.println(d.deadInDo() + " " + d.deadTwoLevels(n) + " " + d.deadUnderTwo(n) + " "
                    + d.deadSeveral(n) + " " + d.mI);
        }
    }
}
