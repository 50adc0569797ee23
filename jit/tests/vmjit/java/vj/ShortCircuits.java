package vj;

// Conditions joined by || and && over int and boolean locals: chains of zero tests the compiler
// may merge into one test of the locals or-ed together. Each method runs over every combination
// of interesting values; the lines printed are its results.
public class ShortCircuits {
    // two int locals
    static int or2(int a, int b) {
        if (a != 0 || b != 0)
            return 1;
        return 2;
    }

    // three int locals: the middle test goes with the merge
    static int or3(int a, int b, int c) {
        int r = a - c;
        if (a != 0 || b != 0 || c != 0)
            r += 100;
        else
            r -= 100;
        return r;
    }

    // four boolean locals
    static int orBooleans(boolean p, boolean q, boolean s, boolean t) {
        if (p || q || s || t)
            return 7;
        return -7;
    }

    // the merged test inside a loop
    static int orInLoop(int[] xs, int[] ys) {
        int n = 0;
        for (int i = 0; i < xs.length; i++) {
            int x = xs[i], y = ys[i];
            if (x != 0 || y != 0)
                n++;
        }
        return n;
    }

    // && is no such chain
    static int and2(int a, int b) {
        if (a != 0 && b != 0)
            return 1;
        return 2;
    }

    // a mixed condition: only the || part is a chain of zero tests
    static int mixed(int a, int b, int c) {
        if ((a != 0 || b != 0) && c != 0)
            return 3;
        return 4;
    }

    // one test compares with a constant other than zero: no chain
    static int orCompare(int a, int b) {
        if (a != 0 || b > 5)
            return 5;
        return 6;
    }

    static final int[] VALUES = {0, 1, -1, 2, Integer.MIN_VALUE, Integer.MAX_VALUE, 256, 0x10000};

    public static void main(String[] args) {
        for (int round = 0; round < 2; round++) {
            StringBuilder s2 = new StringBuilder("or2:");
            StringBuilder sa = new StringBuilder("and2:");
            StringBuilder sc = new StringBuilder("orCompare:");
            for (int a : VALUES)
                for (int b : VALUES) {
                    s2.append(' ').append(or2(a, b));
                    sa.append(' ').append(and2(a, b));
                    sc.append(' ').append(orCompare(a, b));
                }
            System.out.println(s2);
            System.out.println(sa);
            System.out.println(sc);
            StringBuilder s3 = new StringBuilder("or3:");
            StringBuilder sm = new StringBuilder("mixed:");
            for (int a : VALUES)
                for (int b : VALUES)
                    for (int c : VALUES) {
                        s3.append(' ').append(or3(a, b, c));
                        sm.append(' ').append(mixed(a, b, c));
                    }
            System.out.println(s3);
            System.out.println(sm);
            StringBuilder sb = new StringBuilder("orBooleans:");
            for (int m = 0; m < 16; m++)
                sb.append(' ').append(orBooleans((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0));
            System.out.println(sb);
            int[] xs = new int[VALUES.length * VALUES.length], ys = new int[xs.length];
            for (int i = 0; i < xs.length; i++) {
                xs[i] = VALUES[i / VALUES.length];
                ys[i] = VALUES[i % VALUES.length];
            }
            System.out.println("orInLoop: " + orInLoop(xs, ys) + " " + orInLoop(ys, new int[ys.length]));
        }
    }
}
