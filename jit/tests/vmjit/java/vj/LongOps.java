package vj;

// Every long operation of the compiler over tables of edge values. Each operation is a static
// method of its own; the tables print one line per operation and first operand, so a wrong value
// points at the operation and the operands that gave it. Division by zero prints the exception.
public class LongOps {
    static final long MIN = Long.MIN_VALUE;
    static final long MAX = Long.MAX_VALUE;

    static final long[] EDGES = {
        0L, 1L, -1L, 2L, -2L, 3L, -7L, 10L, 0x7fffffffL, 0x80000000L, -0x80000000L, -0x80000001L,
        0xffffffffL, 0x100000000L, 0x100000001L, -0x100000000L, -0xffffffffL, 0x123456789abcdefL,
        -0x123456789abcdefL, 0x5555555555555555L, MAX - 1, MAX, MIN + 1, MIN,
    };
    static final int[] COUNTS = { 0, 1, 2, 31, 32, 33, 63, 64, 65, -1, -32, 127, Integer.MIN_VALUE };

    // ---- binary operations on two variables
    static long add(long a, long b) { return a + b; }
    static long sub(long a, long b) { return a - b; }
    static long mul(long a, long b) { return a * b; }
    static long div(long a, long b) { return a / b; }
    static long rem(long a, long b) { return a % b; }
    static long and(long a, long b) { return a & b; }
    static long or(long a, long b) { return a | b; }
    static long xor(long a, long b) { return a ^ b; }
    static long subRev(long a, long b) { return b - a; }
    static long cmp(long a, long b) { return a < b ? -1 : (a == b ? 0 : 1); }
    static long lcmp(long a, long b) { return Long.compare(a, b); }
    static long lt(long a, long b) { return a < b ? 1 : 0; }
    static long le(long a, long b) { if (a <= b) return 1; return 0; }
    static long gt(long a, long b) { boolean c = a > b; return c ? 1 : 0; }
    static long ge(long a, long b) { return a >= b ? 11 : -11; }
    static long eq(long a, long b) { return a == b ? 1 : 0; }
    static long ne(long a, long b) { if (a != b) { return 7; } else { return -7; } }
    static long min(long a, long b) { return a < b ? a : b; }
    static long max(long a, long b) { return a >= b ? a : b; }
    static long divBoth(long a, long b) { long q = a / b; long r = a % b; return q * b + r == a ? q ^ r : 0x0badL; }
    static long square(long a, long b) { return a * a - b * b; }
    static long self(long a, long b) { long x = a; x += x; x -= b; x ^= a; x |= b; x &= ~a; return x + (a - a); }
    // Many longs live at once: some stay in memory while others are worked on in registers.
    static long pressure(long a, long b) {
        long t1 = a + b, t2 = a - b, t3 = a ^ b, t4 = a & b, t5 = a | b, t6 = t1 + t2, t7 = t3 - t4;
        long t8 = t5 ^ t6, t9 = t7 + t8, t10 = t9 - t1, t11 = t10 | t2, t12 = t11 & t3;
        return t1 ^ t2 ^ t3 ^ t4 ^ t5 ^ t6 ^ t7 ^ t8 ^ t9 ^ t10 ^ t11 ^ t12 ^ (t1 * t12) ^ (t6 - t12);
    }
    static long mixInt(long a, long b) { int i = (int) b; long w = i; return a + w - (long) (int) a + (a * i); }
    static long divInt(long a, long b) { int i = (int) b; return i == 0 ? -5 : a / i + a % i; }

    static final String[] BIN = {
        "add", "sub", "mul", "div", "rem", "and", "or", "xor", "subRev", "cmp", "lcmp", "lt", "le", "gt", "ge",
        "eq", "ne", "min", "max", "divBoth", "square", "self", "pressure", "mixInt", "divInt",
    };

    static long bin(int op, long a, long b) {
        switch (op) {
        case 0: return add(a, b);
        case 1: return sub(a, b);
        case 2: return mul(a, b);
        case 3: return div(a, b);
        case 4: return rem(a, b);
        case 5: return and(a, b);
        case 6: return or(a, b);
        case 7: return xor(a, b);
        case 8: return subRev(a, b);
        case 9: return cmp(a, b);
        case 10: return lcmp(a, b);
        case 11: return lt(a, b);
        case 12: return le(a, b);
        case 13: return gt(a, b);
        case 14: return ge(a, b);
        case 15: return eq(a, b);
        case 16: return ne(a, b);
        case 17: return min(a, b);
        case 18: return max(a, b);
        case 19: return divBoth(a, b);
        case 20: return square(a, b);
        case 21: return self(a, b);
        case 22: return pressure(a, b);
        case 23: return mixInt(a, b);
        default: return divInt(a, b);
        }
    }

    // ---- shifts by a variable count
    static long shl(long a, int n) { return a << n; }
    static long shr(long a, int n) { return a >> n; }
    static long ushr(long a, int n) { return a >>> n; }
    static int shlInt(long a, int n) { return (int) (a << n); }
    static int ushrInt(long a, int n) { return (int) (a >>> n); }

    static final String[] SHIFT = { "shl", "shr", "ushr", "shlInt", "ushrInt" };

    static long shift(int op, long a, int n) {
        switch (op) {
        case 0: return shl(a, n);
        case 1: return shr(a, n);
        case 2: return ushr(a, n);
        case 3: return shlInt(a, n);
        default: return ushrInt(a, n);
        }
    }

    // ---- operations on one value, most with a constant operand
    static long neg(long a) { return -a; }
    static long not(long a) { return ~a; }
    static long abs(long a) { return a < 0 ? -a : a; }
    static long addK(long a) { return a + 0x100000000L; }
    static long add1(long a) { return a + 1; }
    static long addM1(long a) { return a - 1; }
    static long addBig(long a) { return a + 0x7fffffff80000001L; }
    static long subK(long a) { return a - 0xffffffffL; }
    static long kSub(long a) { return 5L - a; }
    static long andK(long a) { return a & 0xffffffff0000ffffL; }
    static long andLow(long a) { return a & 0xffffffffL; }
    static long orK(long a) { return a | 0x8000000000000001L; }
    static long xorK(long a) { return a ^ 0x00000000ffffffffL; }
    static long shl0(long a) { return a << 0; }
    static long shl1(long a) { return a << 1; }
    static long shl31(long a) { return a << 31; }
    static long shl32(long a) { return a << 32; }
    static long shl33(long a) { return a << 33; }
    static long shl63(long a) { return a << 63; }
    static long shl64(long a) { return a << 64; }
    static long shlM1(long a) { return a << -1; }
    static long shr1(long a) { return a >> 1; }
    static long shr31(long a) { return a >> 31; }
    static long shr32(long a) { return a >> 32; }
    static long shr33(long a) { return a >> 33; }
    static long shr63(long a) { return a >> 63; }
    static long ushr1(long a) { return a >>> 1; }
    static long ushr32(long a) { return a >>> 32; }
    static long ushr40(long a) { return a >>> 40; }
    static long ushr63(long a) { return a >>> 63; }
    static int lowOfShr(long a) { return (int) (a >> 20); }
    static int lowOfShl(long a) { return (int) (a << 40); }
    static long kShl(long a) { return 1L << a; }
    static long mul0(long a) { return a * 0; }
    static long mul1(long a) { return a * 1; }
    static long mulM1(long a) { return a * -1; }
    static long mul3(long a) { return a * 3; }
    static long mul10(long a) { return a * 10; }
    static long mulM7(long a) { return a * -7; }
    static long mulMaxInt(long a) { return a * 0x7fffffffL; }
    static long mul2p32(long a) { return a * 0x100000000L; }
    static long mulBig(long a) { return a * 0x123456789L; }
    static long mulMin(long a) { return a * MIN; }
    static int mulLow(long a) { return (int) (a * 0x10000001L); }
    static long div1(long a) { return a / 1; }
    static long divM1(long a) { return a / -1; }
    static long div2(long a) { return a / 2; }
    static long div3(long a) { return a / 3; }
    static long div7(long a) { return a / 7; }
    static long divM7(long a) { return a / -7; }
    static long div10(long a) { return a / 10; }
    static long divMaxInt(long a) { return a / 0x7fffffffL; }
    static long divMinInt(long a) { return a / Integer.MIN_VALUE; }
    static long div2p32(long a) { return a / 0x100000000L; }
    static long divBig(long a) { return a / 0x123456789L; }
    static long divMin(long a) { return a / MIN; }
    static long divMax(long a) { return a / MAX; }
    static long rem1(long a) { return a % 1; }
    static long remM1(long a) { return a % -1; }
    static long rem3(long a) { return a % 3; }
    static long remM7(long a) { return a % -7; }
    static long rem10(long a) { return a % 10; }
    static long remMinInt(long a) { return a % Integer.MIN_VALUE; }
    static long rem2p32(long a) { return a % 0x100000000L; }
    static long remMin(long a) { return a % MIN; }
    static long kDiv(long a) { return a == 0 ? 0 : 1000000000000L / a; }
    static long kRem(long a) { return a == 0 ? 0 : 1000000000000L % a; }
    static long isNeg(long a) { return a < 0 ? 1 : 0; }
    static long gtK(long a) { return a > 0x100000000L ? 1 : 0; }
    static long eqMin(long a) { return a == MIN ? 1 : 0; }
    static long neZero(long a) { if (a != 0) return 3; return 4; }
    static long le2p31(long a) { return a <= 0x80000000L ? 1 : 0; }
    static long geM1(long a) { return a >= -1 ? 1 : 0; }
    static long ltK(long a) { return 5L < a ? 1 : 0; }
    static long inRange(long a) { return a >= -10 && a <= 0xffffffffL ? 1 : 0; }
    static long signum(long a) { return Long.signum(a); }
    static long cmpK(long a) { long k = 0x80000000L; return a < k ? -1 : (a == k ? 0 : 1); }
    static long minK(long a) { return a < 0x7fffffffL ? a : 0x7fffffffL; }
    static long maxK(long a) { return a > -0x100000000L ? a : -0x100000000L; }
    static long widen(long a) { int i = (int) a; long w = i; return w; }
    static int narrow(long a) { return (int) a; }
    static long widenU(long a) { int i = (int) (a >>> 16); return i & 0xffffffffL; }
    static long popcount(long a) { long n = 0; while (a != 0) { n += a & 1; a >>>= 1; } return n; }
    static long digitSum(long a) { long s = 0; while (a != 0) { s += a % 10; a /= 10; } return s; }
    static long reverse(long a) { long r = 0; for (int i = 0; i < 64; i++) { r = (r << 1) | (a & 1); a >>>= 1; } return r; }
    static long fib(long a) { long x = 0, y = 1; for (long i = a & 90; i > 0; i--) { long t = x + y; x = y; y = t; } return x; }
    static long hash(long a) { long h = 0xcbf29ce484222325L; for (int i = 0; i < 8; i++) { h ^= (a >>> (8 * i)) & 0xff; h *= 0x100000001b3L; } return h; }
    static long isqrt(long a) {
        if (a < 0) return -1;
        long lo = 0, hi = 3037000500L;
        while (hi - lo > 1) { long mid = (lo + hi) >>> 1; if (mid * mid <= a) lo = mid; else hi = mid; }
        return lo;
    }

    static final String[] UN = {
        "neg", "not", "abs", "addK", "add1", "addM1", "addBig", "subK", "kSub", "andK", "andLow", "orK", "xorK",
        "shl0", "shl1", "shl31", "shl32", "shl33", "shl63", "shl64", "shlM1", "shr1", "shr31", "shr32", "shr33",
        "shr63", "ushr1", "ushr32", "ushr40", "ushr63", "lowOfShr", "lowOfShl", "kShl",
        "mul0", "mul1", "mulM1", "mul3", "mul10", "mulM7", "mulMaxInt", "mul2p32", "mulBig", "mulMin", "mulLow",
        "div1", "divM1", "div2", "div3", "div7", "divM7", "div10", "divMaxInt", "divMinInt", "div2p32", "divBig",
        "divMin", "divMax", "rem1", "remM1", "rem3", "remM7", "rem10", "remMinInt", "rem2p32", "remMin", "kDiv",
        "kRem", "isNeg", "gtK", "eqMin", "neZero", "le2p31", "geM1", "ltK", "inRange", "signum", "cmpK", "minK",
        "maxK", "widen", "narrow", "widenU", "popcount", "digitSum", "reverse", "fib", "hash", "isqrt",
    };

    static long un(int op, long a) {
        switch (op) {
        case 0: return neg(a);
        case 1: return not(a);
        case 2: return abs(a);
        case 3: return addK(a);
        case 4: return add1(a);
        case 5: return addM1(a);
        case 6: return addBig(a);
        case 7: return subK(a);
        case 8: return kSub(a);
        case 9: return andK(a);
        case 10: return andLow(a);
        case 11: return orK(a);
        case 12: return xorK(a);
        case 13: return shl0(a);
        case 14: return shl1(a);
        case 15: return shl31(a);
        case 16: return shl32(a);
        case 17: return shl33(a);
        case 18: return shl63(a);
        case 19: return shl64(a);
        case 20: return shlM1(a);
        case 21: return shr1(a);
        case 22: return shr31(a);
        case 23: return shr32(a);
        case 24: return shr33(a);
        case 25: return shr63(a);
        case 26: return ushr1(a);
        case 27: return ushr32(a);
        case 28: return ushr40(a);
        case 29: return ushr63(a);
        case 30: return lowOfShr(a);
        case 31: return lowOfShl(a);
        case 32: return kShl(a);
        case 33: return mul0(a);
        case 34: return mul1(a);
        case 35: return mulM1(a);
        case 36: return mul3(a);
        case 37: return mul10(a);
        case 38: return mulM7(a);
        case 39: return mulMaxInt(a);
        case 40: return mul2p32(a);
        case 41: return mulBig(a);
        case 42: return mulMin(a);
        case 43: return mulLow(a);
        case 44: return div1(a);
        case 45: return divM1(a);
        case 46: return div2(a);
        case 47: return div3(a);
        case 48: return div7(a);
        case 49: return divM7(a);
        case 50: return div10(a);
        case 51: return divMaxInt(a);
        case 52: return divMinInt(a);
        case 53: return div2p32(a);
        case 54: return divBig(a);
        case 55: return divMin(a);
        case 56: return divMax(a);
        case 57: return rem1(a);
        case 58: return remM1(a);
        case 59: return rem3(a);
        case 60: return remM7(a);
        case 61: return rem10(a);
        case 62: return remMinInt(a);
        case 63: return rem2p32(a);
        case 64: return remMin(a);
        case 65: return kDiv(a);
        case 66: return kRem(a);
        case 67: return isNeg(a);
        case 68: return gtK(a);
        case 69: return eqMin(a);
        case 70: return neZero(a);
        case 71: return le2p31(a);
        case 72: return geM1(a);
        case 73: return ltK(a);
        case 74: return inRange(a);
        case 75: return signum(a);
        case 76: return cmpK(a);
        case 77: return minK(a);
        case 78: return maxK(a);
        case 79: return widen(a);
        case 80: return narrow(a);
        case 81: return widenU(a);
        case 82: return popcount(a);
        case 83: return digitSum(a);
        case 84: return reverse(a);
        case 85: return fib(a);
        case 86: return hash(a);
        default: return isqrt(a);
        }
    }

    // ---- division by zero: the compiled divisions raise the language's exception
    static long divZero(long a) { return a / 0; }
    static long remZero(long a) { return a % 0; }

    // The same caught in the dividing method itself (a zero divisor with a zero high word in the
    // dividend reaches the hardware division, any other the explicit test).
    static long catchDiv(long a, long b) {
        try {
            return a / b;
        } catch (ArithmeticException e) {
            return -99;
        }
    }
    static long catchRem(long a, long b) {
        try {
            return a % b;
        } catch (ArithmeticException e) {
            return -98;
        }
    }

    static String tryBin(int op, long a, long b) {
        try {
            return Long.toString(bin(op, a, b));
        } catch (ArithmeticException e) {
            return "AE(" + e.getMessage() + ")";
        }
    }

    static String tryZero(int which, long a) {
        try {
            return Long.toString(which == 0 ? divZero(a) : remZero(a));
        } catch (ArithmeticException e) {
            return "AE(" + e.getMessage() + ")";
        }
    }

    public static void main(String[] args) {
        // A few calls of each operation first, so the tables run the compiled code.
        long warm = 0;
        for (int k = 1; k <= 4; k++) {
            for (int op = 0; op < BIN.length; op++)
                warm += bin(op, k * 3, k);
            for (int op = 0; op < SHIFT.length; op++)
                warm += shift(op, k * 3, k);
            for (int op = 0; op < UN.length; op++)
                warm += un(op, k * 5);
            warm += LongPairs.addOverlap(k, k) + LongPairs.negOverlap(k) + LongPairs.shlOverlap(k, k)
                    + LongPairs.mulOverlap(k, k) + LongPairs.subOverlap(k, k);
            warm += catchDiv(k, k - 1) + catchRem(k, k - 2);
            try {
                warm += divZero(k) + remZero(k);
            } catch (ArithmeticException e) {
                warm++;
            }
        }
        System.out.println("warm-up " + warm);

        for (int op = 0; op < UN.length; op++) {
            StringBuilder line = new StringBuilder(UN[op]).append(':');
            for (long a : EDGES)
                line.append(' ').append(un(op, a));
            System.out.println(line);
        }
        for (int op = 0; op < SHIFT.length; op++) {
            for (long a : EDGES) {
                StringBuilder line = new StringBuilder(SHIFT[op]).append(' ').append(a).append(':');
                for (int n : COUNTS)
                    line.append(' ').append(shift(op, a, n));
                System.out.println(line);
            }
        }
        for (int op = 0; op < BIN.length; op++) {
            for (long a : EDGES) {
                StringBuilder line = new StringBuilder(BIN[op]).append(' ').append(a).append(':');
                for (long b : EDGES)
                    line.append(' ').append(tryBin(op, a, b));
                System.out.println(line);
            }
        }
        // Pairs whose low word overlaps another pair's high word (the frame slots are shared).
        for (long a : EDGES) {
            StringBuilder line = new StringBuilder("overlap ").append(a).append(':');
            for (long b : EDGES)
                line.append(' ').append(LongPairs.addOverlap(a, b)).append('/').append(LongPairs.subOverlap(a, b))
                    .append('/').append(LongPairs.mulOverlap(a, b)).append('/').append(LongPairs.shlOverlap(a, (int) b));
            line.append(" neg ").append(LongPairs.negOverlap(a));
            System.out.println(line);
        }
        for (long a : EDGES)
            System.out.println("zero " + a + ": " + tryZero(0, a) + " " + tryZero(1, a) + " " + tryBin(3, a, 0)
                               + " " + tryBin(4, a, 0) + " " + tryBin(19, a, 0) + " " + tryBin(24, a, 0)
                               + " " + catchDiv(a, 0) + " " + catchRem(a, 0) + " " + catchDiv(a, 3) + " " + catchRem(a, -3));
    }
}
