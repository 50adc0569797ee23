package vj;

// Every integer operation of the compiler over tables of edge values. Each operation is a static
// method of its own; the tables print one line per operation and first operand, so a wrong value
// points at the operation and the operands that gave it.
public class IntOps {
    static final int MIN = Integer.MIN_VALUE;
    static final int MAX = Integer.MAX_VALUE;

    static final int[] EDGES = {
        0, 1, -1, 2, -2, 3, -3, 5, 7, -7, 10, 31, 32, 33, -32, 255, 0x7fff, -0x8000, 0x10000,
        123456789, -987654321, 0x40000000, 0x55555555, 0xAAAAAAAA, MAX - 1, MAX, MIN + 1, MIN,
    };
    static final int[] MORE = {
        6, 9, -9, 21, -21, 99, 100, -100, 1000, -1001, 641, 6700417, 0x7ffffff9, (1 << 30) - 1,
        1 << 20, -(1 << 20), 1024, -1024, 12345678, -12345678, 0x80000001, 0xfffffff9,
    };

    // ---- binary operations
    static int add(int a, int b) { return a + b; }
    static int sub(int a, int b) { return a - b; }
    static int mul(int a, int b) { return a * b; }
    static int div(int a, int b) { return a / b; }
    static int rem(int a, int b) { return a % b; }
    static int and(int a, int b) { return a & b; }
    static int or(int a, int b) { return a | b; }
    static int xor(int a, int b) { return a ^ b; }
    static int shl(int a, int b) { return a << b; }
    static int shr(int a, int b) { return a >> b; }
    static int ushr(int a, int b) { return a >>> b; }
    static int subRev(int a, int b) { return b - a; }
    static int divBoth(int a, int b) { int q = a / b; int r = a % b; return q * b + r == a ? q ^ r : 0x0bad; }
    static int lt(int a, int b) { return a < b ? 1 : 0; }
    static int le(int a, int b) { if (a <= b) return 1; return 0; }
    static int gt(int a, int b) { boolean c = a > b; return c ? 1 : 0; }
    static int ge(int a, int b) { return a >= b ? 11 : -11; }
    static int eq(int a, int b) { return a == b ? 1 : 0; }
    static int ne(int a, int b) { if (a != b) { return 7; } else { return -7; } }
    static int order(int a, int b) { return a < b ? -1 : (a == b ? 0 : 1); }
    static int ucmp(int a, int b) { return (a ^ MIN) < (b ^ MIN) ? -1 : ((a ^ MIN) == (b ^ MIN) ? 0 : 1); }
    static int min(int a, int b) { return a < b ? a : b; }
    static int max(int a, int b) { return a >= b ? a : b; }
    static int logic(int a, int b) { return (a > 0 && b < 0) || a == b || (a < -5 && !(b >= 3)) ? 1 : 0; }
    static int cond(int a, int b) {
        int r;
        if (a < b) r = a - b;
        else if (a == b) r = 0;
        else if ((a & 1) != 0) r = b ^ a;
        else r = a + (b >> 2);
        return r;
    }
    static int pressure(int a, int b) {
        int t1 = a + b, t2 = a - b, t3 = a * 3, t4 = b >> 3, t5 = a ^ b, t6 = t1 * t2, t7 = t3 | t4;
        int t8 = t5 & t6, t9 = t7 - t8, t10 = t9 << (b & 7), t11 = t10 >>> 3, t12 = t11 + t1;
        return t1 ^ t2 ^ t3 ^ t4 ^ t5 ^ t6 ^ t7 ^ t8 ^ t9 ^ t10 ^ t11 ^ t12 ^ (t1 - t12) ^ (t6 * t3);
    }
    static int gcd(int a, int b) { while (b != 0) { int t = a % b; a = b; b = t; } return a; }
    static int ipow(int a, int n) { int r = 1; n &= 15; while (n > 0) { if ((n & 1) != 0) r *= a; a *= a; n >>= 1; } return r; }
    static int sumRange(int a, int n) { int s = 0; for (int i = 0; i < (n & 63); i++) s += a + i; return s; }
    static int nested(int a, int b) {
        int s = 0;
        for (int i = 0; i < (a & 15); i++)
            for (int j = i; j < (b & 15); j++)
                s += (i * j) ^ (a >> j);
        return s;
    }
    static int divLoop(int a, int b) { int n = 0; while (a != 0 && n < 40) { a /= b; n++; if (b == 1 || b == -1) break; } return n * 1000 + a; }
    static int incs(int a, int b) { int x = a; x++; x += 7; x -= b; x += 100000; x--; x -= -32768; return x; }

    static final String[] BIN = {
        "add", "sub", "mul", "div", "rem", "and", "or", "xor", "shl", "shr", "ushr", "subRev", "divBoth",
        "lt", "le", "gt", "ge", "eq", "ne", "order", "ucmp", "min", "max", "logic", "cond", "pressure",
        "gcd", "ipow", "sumRange", "nested", "divLoop", "incs",
    };

    static int bin(int op, int a, int b) {
        switch (op) {
        case 0: return add(a, b);
        case 1: return sub(a, b);
        case 2: return mul(a, b);
        case 3: return div(a, b);
        case 4: return rem(a, b);
        case 5: return and(a, b);
        case 6: return or(a, b);
        case 7: return xor(a, b);
        case 8: return shl(a, b);
        case 9: return shr(a, b);
        case 10: return ushr(a, b);
        case 11: return subRev(a, b);
        case 12: return divBoth(a, b);
        case 13: return lt(a, b);
        case 14: return le(a, b);
        case 15: return gt(a, b);
        case 16: return ge(a, b);
        case 17: return eq(a, b);
        case 18: return ne(a, b);
        case 19: return order(a, b);
        case 20: return ucmp(a, b);
        case 21: return min(a, b);
        case 22: return max(a, b);
        case 23: return logic(a, b);
        case 24: return cond(a, b);
        case 25: return pressure(a, b);
        case 26: return gcd(a, b);
        case 27: return ipow(a, b);
        case 28: return sumRange(a, b);
        case 29: return nested(a, b);
        case 30: return divLoop(a, b);
        default: return incs(a, b);
        }
    }

    // Divisions whose divisor is zero raise an exception; they are the other program's table.
    static boolean divides(int op) { return op == 3 || op == 4 || op == 12 || op == 26 || op == 30; }

    // ---- operations on one value, most with a constant operand
    static int neg(int a) { return -a; }
    static int not(int a) { return ~a; }
    static int abs(int a) { return a < 0 ? -a : a; }
    static int toByte(int a) { return (byte) a; }
    static int toShort(int a) { return (short) a; }
    static int toChar(int a) { return (char) a; }
    static int shl1(int a) { return a << 1; }
    static int shl31(int a) { return a << 31; }
    static int shl32(int a) { return a << 32; }
    static int shr1(int a) { return a >> 1; }
    static int shr31(int a) { return a >> 31; }
    static int shr33(int a) { return a >> 33; }
    static int ushr1(int a) { return a >>> 1; }
    static int ushr31(int a) { return a >>> 31; }
    static int ushr7(int a) { return a >>> 7; }
    static int addK(int a) { return a + 1000000; }
    static int subMin(int a) { return a - MIN; }
    static int andFF(int a) { return a & 0xff; }
    static int orMin(int a) { return a | 0x80000000; }
    static int xorM1(int a) { return a ^ -1; }
    static int kSub(int a) { return 100 - a; }
    static int kShl(int a) { return 1 << a; }
    static int kShr(int a) { return -1024 >> a; }
    static int div1(int a) { return a / 1; }
    static int divM1(int a) { return a / -1; }
    static int div2(int a) { return a / 2; }
    static int divM2(int a) { return a / -2; }
    static int div4(int a) { return a / 4; }
    static int div8(int a) { return a / 8; }
    static int div1024(int a) { return a / 1024; }
    static int div2p30(int a) { return a / (1 << 30); }
    static int div3(int a) { return a / 3; }
    static int divM3(int a) { return a / -3; }
    static int div5(int a) { return a / 5; }
    static int div6(int a) { return a / 6; }
    static int div7(int a) { return a / 7; }
    static int divM7(int a) { return a / -7; }
    static int div10(int a) { return a / 10; }
    static int div100(int a) { return a / 100; }
    static int div641(int a) { return a / 641; }
    static int div1000(int a) { return a / 1000; }
    static int divMin(int a) { return a / MIN; }
    static int divMax(int a) { return a / MAX; }
    static int rem1(int a) { return a % 1; }
    static int remM1(int a) { return a % -1; }
    static int rem2(int a) { return a % 2; }
    static int remM2(int a) { return a % -2; }
    static int rem4(int a) { return a % 4; }
    static int rem8(int a) { return a % 8; }
    static int rem1024(int a) { return a % 1024; }
    static int rem2p30(int a) { return a % (1 << 30); }
    static int rem3(int a) { return a % 3; }
    static int remM3(int a) { return a % -3; }
    static int rem7(int a) { return a % 7; }
    static int remM7(int a) { return a % -7; }
    static int rem10(int a) { return a % 10; }
    static int rem100(int a) { return a % 100; }
    static int remMin(int a) { return a % MIN; }
    static int remMax(int a) { return a % MAX; }
    static int remNonNeg8(int a) { a &= 0x7fffffff; return a % 8; }
    static int mul0(int a) { return a * 0; }
    static int mulM1(int a) { return a * -1; }
    static int mul2(int a) { return a * 2; }
    static int mul3(int a) { return a * 3; }
    static int mul5(int a) { return a * 5; }
    static int mul7(int a) { return a * 7; }
    static int mul9(int a) { return a * 9; }
    static int mul10(int a) { return a * 10; }
    static int mul15(int a) { return a * 15; }
    static int mul16(int a) { return a * 16; }
    static int mulM3(int a) { return a * -3; }
    static int mul100(int a) { return a * 100; }
    static int mulMin(int a) { return a * MIN; }
    static int mulMax(int a) { return a * MAX; }
    static int mul65537(int a) { return a * 65537; }
    static int isNeg(int a) { return a < 0 ? 1 : 0; }
    static int gt10(int a) { return a > 10 ? 1 : 0; }
    static int eqMin(int a) { return a == MIN ? 1 : 0; }
    static int neZero(int a) { if (a != 0) return 3; return 4; }
    static int leMaxM1(int a) { return a <= MAX - 1 ? 1 : 0; }
    static int inRange(int a) { return a >= -10 && a <= 10 ? 1 : 0; }
    static int signum(int a) { return a > 0 ? 1 : a < 0 ? -1 : 0; }
    static int popcount(int a) { int n = 0; while (a != 0) { n += a & 1; a >>>= 1; } return n; }
    static int digitSum(int a) { int s = 0; while (a != 0) { s += a % 10; a /= 10; } return s; }
    static int collatz(int a) { int n = 0; while (a != 1 && n < 300) { a = (a & 1) == 0 ? a >> 1 : 3 * a + 1; n++; } return n; }
    static int isqrt(int a) {
        if (a < 0) return -1;
        int lo = 0, hi = 46341;
        while (hi - lo > 1) { int mid = (lo + hi) >>> 1; if (mid * mid <= a) lo = mid; else hi = mid; }
        return lo;
    }
    static int reverse(int a) { int r = 0; for (int i = 0; i < 32; i++) { r = (r << 1) | (a & 1); a >>>= 1; } return r; }
    static int triangle(int a) { int s = 0; for (int i = 0; i <= (a & 255); i++) for (int j = 0; j < i; j += 3) s += j; return s; }
    static int countDown(int a) { int n = 0; for (int i = a & 1023; i > 0; i -= 7) n += i % 3 == 0 ? 2 : 1; return n; }

    static final String[] UN = {
        "neg", "not", "abs", "toByte", "toShort", "toChar", "shl1", "shl31", "shl32", "shr1", "shr31", "shr33",
        "ushr1", "ushr31", "ushr7", "addK", "subMin", "andFF", "orMin", "xorM1", "kSub", "kShl", "kShr",
        "div1", "divM1", "div2", "divM2", "div4", "div8", "div1024", "div2p30", "div3", "divM3", "div5", "div6",
        "div7", "divM7", "div10", "div100", "div641", "div1000", "divMin", "divMax",
        "rem1", "remM1", "rem2", "remM2", "rem4", "rem8", "rem1024", "rem2p30", "rem3", "remM3", "rem7", "remM7",
        "rem10", "rem100", "remMin", "remMax", "remNonNeg8",
        "mul0", "mulM1", "mul2", "mul3", "mul5", "mul7", "mul9", "mul10", "mul15", "mul16", "mulM3", "mul100",
        "mulMin", "mulMax", "mul65537",
        "isNeg", "gt10", "eqMin", "neZero", "leMaxM1", "inRange", "signum",
        "popcount", "digitSum", "collatz", "isqrt", "reverse", "triangle", "countDown",
    };

    static int un(int op, int a) {
        switch (op) {
        case 0: return neg(a);
        case 1: return not(a);
        case 2: return abs(a);
        case 3: return toByte(a);
        case 4: return toShort(a);
        case 5: return toChar(a);
        case 6: return shl1(a);
        case 7: return shl31(a);
        case 8: return shl32(a);
        case 9: return shr1(a);
        case 10: return shr31(a);
        case 11: return shr33(a);
        case 12: return ushr1(a);
        case 13: return ushr31(a);
        case 14: return ushr7(a);
        case 15: return addK(a);
        case 16: return subMin(a);
        case 17: return andFF(a);
        case 18: return orMin(a);
        case 19: return xorM1(a);
        case 20: return kSub(a);
        case 21: return kShl(a);
        case 22: return kShr(a);
        case 23: return div1(a);
        case 24: return divM1(a);
        case 25: return div2(a);
        case 26: return divM2(a);
        case 27: return div4(a);
        case 28: return div8(a);
        case 29: return div1024(a);
        case 30: return div2p30(a);
        case 31: return div3(a);
        case 32: return divM3(a);
        case 33: return div5(a);
        case 34: return div6(a);
        case 35: return div7(a);
        case 36: return divM7(a);
        case 37: return div10(a);
        case 38: return div100(a);
        case 39: return div641(a);
        case 40: return div1000(a);
        case 41: return divMin(a);
        case 42: return divMax(a);
        case 43: return rem1(a);
        case 44: return remM1(a);
        case 45: return rem2(a);
        case 46: return remM2(a);
        case 47: return rem4(a);
        case 48: return rem8(a);
        case 49: return rem1024(a);
        case 50: return rem2p30(a);
        case 51: return rem3(a);
        case 52: return remM3(a);
        case 53: return rem7(a);
        case 54: return remM7(a);
        case 55: return rem10(a);
        case 56: return rem100(a);
        case 57: return remMin(a);
        case 58: return remMax(a);
        case 59: return remNonNeg8(a);
        case 60: return mul0(a);
        case 61: return mulM1(a);
        case 62: return mul2(a);
        case 63: return mul3(a);
        case 64: return mul5(a);
        case 65: return mul7(a);
        case 66: return mul9(a);
        case 67: return mul10(a);
        case 68: return mul15(a);
        case 69: return mul16(a);
        case 70: return mulM3(a);
        case 71: return mul100(a);
        case 72: return mulMin(a);
        case 73: return mulMax(a);
        case 74: return mul65537(a);
        case 75: return isNeg(a);
        case 76: return gt10(a);
        case 77: return eqMin(a);
        case 78: return neZero(a);
        case 79: return leMaxM1(a);
        case 80: return inRange(a);
        case 81: return signum(a);
        case 82: return popcount(a);
        case 83: return digitSum(a);
        case 84: return collatz(a);
        case 85: return isqrt(a);
        case 86: return reverse(a);
        case 87: return triangle(a);
        default: return countDown(a);
        }
    }

    public static void main(String[] args) {
        // A few calls of each operation first, so the tables run the compiled code.
        int warm = 0;
        for (int k = 1; k <= 4; k++) {
            for (int op = 0; op < BIN.length; op++)
                warm += bin(op, k * 3, k);
            for (int op = 0; op < UN.length; op++)
                warm += un(op, k * 5);
        }
        System.out.println("warm-up " + warm);

        int[] values = new int[EDGES.length + MORE.length];
        System.arraycopy(EDGES, 0, values, 0, EDGES.length);
        System.arraycopy(MORE, 0, values, EDGES.length, MORE.length);
        for (int op = 0; op < UN.length; op++) {
            StringBuilder line = new StringBuilder(UN[op]).append(':');
            for (int a : values)
                line.append(' ').append(un(op, a));
            System.out.println(line);
        }
        for (int op = 0; op < BIN.length; op++) {
            for (int a : EDGES) {
                StringBuilder line = new StringBuilder(BIN[op]).append(' ').append(a).append(':');
                for (int b : EDGES) {
                    if (b == 0 && divides(op))
                        line.append(" -");
                    else
                        line.append(' ').append(bin(op, a, b));
                }
                System.out.println(line);
            }
        }
    }
}
