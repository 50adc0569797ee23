package vj;

// Conditionals whose compiled form loses its branches: a compare that jumps over one store of
// an int local into the join (a conditional move), against another local or against zero, in
// straight code and in loops; and branches around more than one store, which keep their
// branches. Each runs over pairs of values around the compared ones and both ends of the int
// range, printing the count of results, a hash of them and the first of them.
public class CondMoves {
    static int maxOf(int a, int b) {
        int x = a;
        if (x < b)
            x = b;
        return x;
    }
    static int nonZero(int a, int c) {
        int x = 7;
        if (a != 0)
            x = c;
        return x;
    }
    static int unsignedish(int a, int b) {
        int x = -1;
        if (a >= b)
            x = a - b;
        return x;
    }
    static int equalKeep(int a, int b) {
        int x = a;
        if (a == b)
            x = 1000;
        return x + 1;
    }
    static int clampLoop(int[] v, int lo, int hi) {
        int s = 0;
        for (int i = 0; i < v.length; i++) {
            int x = v[i];
            if (x < lo)
                x = lo;
            if (x > hi)
                x = hi;
            s = s * 31 + x;
        }
        return s;
    }
    static int countPositive(int[] v) {
        int n = 0;
        for (int i = 0; i < v.length; i++) {
            int d = 0;
            if (v[i] > 0)
                d = 1;
            n += d;
        }
        return n;
    }
    // two stores: the branch stays
    static int twoStores(int a, int b) {
        int x = 0, y = 0;
        if (a > b) {
            x = a;
            y = b;
        }
        return x * 3 + y;
    }
    // if-else: both arms store
    static int bothArms(int a, int b) {
        int x;
        if (a <= b)
            x = a * 2;
        else
            x = b * 3;
        return x;
    }

    interface Pair {
        int at(int a, int b);
    }

    static final int[] VALUES = {Integer.MIN_VALUE, Integer.MIN_VALUE + 1, -100, -2, -1, 0, 1, 2, 3, 99, 100,
                                 Integer.MAX_VALUE - 1, Integer.MAX_VALUE};

    static void pairs(String name, Pair p) {
        long h = 0;
        int n = 0;
        StringBuilder b = new StringBuilder();
        for (int round = 0; round < 3; round++)
            for (int a : VALUES)
                for (int c : VALUES) {
                    int r = p.at(a, c);
                    if (round == 2) {
                        h = h * 31 + r;
                        if (n++ < 16)
                            b.append(' ').append(r);
                    }
                }
        System.out.println(name + " " + n + " " + h + b);
    }

    public static void main(String[] args) {
        pairs("maxOf", CondMoves::maxOf);
        pairs("nonZero", CondMoves::nonZero);
        pairs("unsignedish", CondMoves::unsignedish);
        pairs("equalKeep", CondMoves::equalKeep);
        pairs("twoStores", CondMoves::twoStores);
        pairs("bothArms", CondMoves::bothArms);
        for (int round = 0; round < 3; round++) {
            System.out.println("clampLoop " + clampLoop(VALUES, -2, 99) + " " + clampLoop(VALUES, 0, 0) + " "
                               + clampLoop(VALUES, Integer.MIN_VALUE, Integer.MAX_VALUE));
            System.out.println("countPositive " + countPositive(VALUES));
        }
    }
}
