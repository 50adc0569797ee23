package vj;

// Static calls with 0 to 6 argument words and their results, between compiled methods and
// methods the test keeps interpreted (those named i_*), both ways; recursion.
public class Calls {
    // The argument positions have different weights, so a swapped or lost argument shows.
    static int c0() { return 42; }
    static int c1(int a) { return a * 3 + 1; }
    static int c2(int a, int b) { return a - b * 2; }
    static int c3(int a, int b, int c) { return a + b * 3 + c * 9; }
    static int c4(int a, int b, int c, int d) { return a + b * 3 + c * 9 + d * 27; }
    static int c5(int a, int b, int c, int d, int e) { return a + b * 3 + c * 9 + d * 27 + e * 81; }
    static int c6(int a, int b, int c, int d, int e, int f) { return a + b * 3 + c * 9 + d * 27 + e * 81 + f * 243; }

    static int i_c0() { return -42; }
    static int i_c1(int a) { return a * 5 - 1; }
    static int i_c2(int a, int b) { return a * 7 - b; }
    static int i_c3(int a, int b, int c) { return a + b * 4 + c * 16; }
    static int i_c4(int a, int b, int c, int d) { return a + b * 4 + c * 16 + d * 64; }
    static int i_c5(int a, int b, int c, int d, int e) { return a + b * 4 + c * 16 + d * 64 + e * 256; }
    static int i_c6(int a, int b, int c, int d, int e, int f) { return a + b * 4 + c * 16 + d * 64 + e * 256 + f * 1024; }

    // Compiled callers of compiled callees: the caller's own arguments and locals are used again
    // after each call.
    static int toCompiled(int a, int b, int c, int d, int e, int f) {
        int r0 = c0();
        int r1 = c1(f);
        int r2 = c2(e, d);
        int r3 = c3(c, b, a);
        int r4 = c4(b, c, d, e);
        int r5 = c5(f, e, d, c, b);
        int r6 = c6(a, b, c, d, e, f);
        int nested = c6(c1(a), c2(b, c), c0(), c3(d, e, f), c1(c1(b)), c2(f, a));
        return r0 ^ (r1 * 3) ^ (r2 * 5) ^ (r3 * 7) ^ (r4 * 11) ^ (r5 * 13) ^ (r6 * 17) ^ nested ^ (a - f) ^ (b * c);
    }

    // Compiled callers of interpreted callees.
    static int toInterpreted(int a, int b, int c, int d, int e, int f) {
        int r0 = i_c0();
        int r1 = i_c1(f);
        int r2 = i_c2(e, d);
        int r3 = i_c3(c, b, a);
        int r4 = i_c4(b, c, d, e);
        int r5 = i_c5(f, e, d, c, b);
        int r6 = i_c6(a, b, c, d, e, f);
        int nested = i_c6(c1(a), i_c2(b, c), c0(), i_c3(d, e, f), c1(i_c1(b)), c2(f, a));
        return r0 ^ (r1 * 3) ^ (r2 * 5) ^ (r3 * 7) ^ (r4 * 11) ^ (r5 * 13) ^ (r6 * 17) ^ nested ^ (a - f) ^ (b * c);
    }

    // An interpreted caller of compiled callees, itself called from compiled code.
    static int i_toCompiled(int a, int b, int c, int d, int e, int f) {
        return c6(a, b, c, d, e, f) - c5(a, b, c, d, e) + c4(f, e, d, c) - c3(a, c, e) + c2(b, d) - c1(f) + c0();
    }

    static int viaInterpreted(int a, int b, int c, int d, int e, int f) {
        int x = i_toCompiled(a, b, c, d, e, f);
        int y = i_toCompiled(f, e, d, c, b, a);
        return x * 31 + y + a;
    }

    // Results used as arguments directly, several levels deep, in loops.
    static int loopCalls(int n, int seed) {
        int s = seed;
        for (int i = 0; i < (n & 31); i++) {
            s = c2(c3(s, i, n), c1(i)) + i_c2(s & 0xffff, i);
            if ((i & 3) == 0)
                s ^= c6(i, s, n, i, s, n);
        }
        return s;
    }

    // Long arguments and results: two words each.
    static long passLong(long x) { return x; }
    static long pickLong(int a, long b, int c) { return c > a ? b : (long) c; }
    static long lastLong(long a, long b, long c) { return c; }
    static int countWords(int a, long b, int c, long d) { return a - c; }
    static long i_lastLong(long a, long b, long c) { return c; }
    static long longCalls(long x, int k) {
        long y = passLong(x);
        long z = lastLong(y, x, pickLong(k, y, k + 1));
        return i_lastLong(z, y, lastLong(x, z, passLong(z)));
    }

    // Recursion.
    static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
    static int ack(int m, int n) {
        if (m == 0)
            return n + 1;
        if (n == 0)
            return ack(m - 1, 1);
        return ack(m - 1, ack(m, n - 1));
    }
    static int sumDown(int n) { return n == 0 ? 0 : n + sumDown(n - 1); }
    static int even(int n) { return n == 0 ? 1 : i_odd(n - 1); }
    static int i_odd(int n) { return n == 0 ? 0 : even(n - 1); }
    static int tak(int x, int y, int z) { return y < x ? tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)) : z; }

    public static void main(String[] args) {
        int[][] rows = {
            {1, 2, 3, 4, 5, 6}, {-1, -2, -3, -4, -5, -6}, {0, 0, 0, 0, 0, 0},
            {Integer.MAX_VALUE, Integer.MIN_VALUE, 7, -7, 65536, -65536}, {100, 200, 300, 400, 500, 600},
            {0x12345678, 0x9abcdef0, 3, 1 << 30, -99, 12},
        };
        for (int round = 0; round < 3; round++) {
            for (int[] r : rows) {
                System.out.println(c0() + " " + c1(r[0]) + " " + c2(r[0], r[1]) + " " + c3(r[0], r[1], r[2]) + " "
                    + c4(r[0], r[1], r[2], r[3]) + " " + c5(r[0], r[1], r[2], r[3], r[4]) + " "
                    + c6(r[0], r[1], r[2], r[3], r[4], r[5]));
                System.out.println(toCompiled(r[0], r[1], r[2], r[3], r[4], r[5]) + " "
                    + toInterpreted(r[0], r[1], r[2], r[3], r[4], r[5]) + " "
                    + viaInterpreted(r[0], r[1], r[2], r[3], r[4], r[5]) + " " + loopCalls(r[2] + round * 13, r[5]));
            }
        }
        long[] longs = {0L, 1L, -1L, Long.MIN_VALUE, Long.MAX_VALUE, 0x123456789abcdef0L, 0xffffffffL, 1L << 32};
        for (int round = 0; round < 3; round++) {
            StringBuilder line = new StringBuilder("long:");
            for (long x : longs)
                line.append(' ').append(longCalls(x, round - 1)).append(',').append(countWords(round, x, 5, x))
                    .append(',').append(pickLong(round, x, 1));
            System.out.println(line);
        }
        for (int n = 0; n <= 22; n++)
            System.out.print(fib(n) + (n < 22 ? " " : "\n"));
        for (int m = 0; m <= 3; m++)
            for (int n = 0; n <= 4; n++)
                System.out.print(ack(m, n) + (m == 3 && n == 4 ? "\n" : " "));
        System.out.println(sumDown(1000) + " " + sumDown(3000) + " " + even(101) + " " + even(500) + " " + tak(18, 12, 6));
    }
}
