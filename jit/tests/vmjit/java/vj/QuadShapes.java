package vj;

// The shapes the quadruple optimizer's late transforms rewrite, over edge values: multiplication
// and division by constants (0, +-1, 3, 7, 10, 23, powers of two, MIN, MAX), a division in a try
// region whose handler reads the destination's old value, loops over a[i + 1] whose index leaves
// the array only on their last iteration, and tests of a difference (or a sum, an and) against 0
// where the difference overflows.
public class QuadShapes {
    static final int MIN = Integer.MIN_VALUE;
    static final int MAX = Integer.MAX_VALUE;

    static final int[] EDGES = {
        0, 1, -1, 2, -2, 3, -3, 7, -7, 8, -8, 10, 23, 100, -100, 0x7fff, -0x8000, 65535, 65536,
        123456789, -987654321, 0x40000000, -0x40000000, 0x55555555, MAX - 1, MAX, MIN + 1, MIN,
    };

    // ---- multiplication by constants
    static int mul0(int x) { return x * 0; }
    static int mul1(int x) { return x * 1; }
    static int mulM1(int x) { return x * -1; }
    static int mul3(int x) { return x * 3; }
    static int mul7(int x) { return x * 7; }
    static int mul10(int x) { return x * 10; }
    static int mul23(int x) { return x * 23; }
    static int mul8(int x) { return x * 8; }
    static int mul1024(int x) { return 1024 * x; }
    static int mulM8(int x) { return x * -8; }
    static int mulM10(int x) { return x * -10; }
    static int mul65535(int x) { return x * 65535; }
    static int mulMin(int x) { return x * MIN; }
    static int mulMax(int x) { return x * MAX; }
    static int mul10Into(int x) { x = x * 10; return x; }

    // ---- division by constants (of any sign and of values known non-negative)
    static int div1(int x) { return x / 1; }
    static int divM1(int x) { return x / -1; }
    static int div3(int x) { return x / 3; }
    static int div7(int x) { return x / 7; }
    static int div8(int x) { return x / 8; }
    static int divM8(int x) { return x / -8; }
    static int div1024(int x) { return x / 1024; }
    static int divMin(int x) { return x / MIN; }
    static int divMax(int x) { return x / MAX; }
    static int div8Masked(int x) { return (x & 0x7fffffff) / 8; }
    static int div8Length(int[] a) { return a.length / 8; }
    static int rem8(int x) { return x % 8; }
    static int remM8(int x) { return x % -8; }

    // ---- a division in a try region: the handler reads the destination's old value
    static int tryDivide(int a, int b) {
        int d = a + 41;
        try {
            d = a / b;
        } catch (ArithmeticException e) {
            return d * 2 + 1;
        }
        return d;
    }
    static int tryDivideInPlace(int a, int b) {
        int d = a;
        try {
            d = d / b;
            d = 1000 / b + d;
        } catch (ArithmeticException e) {
            return -d;
        }
        return d;
    }

    // ---- loops over a[i + 1]: the last iteration's index leaves the array
    static int sumShifted(int[] a) {
        int s = 0;
        try {
            for (int i = 0; i < a.length; i++)
                s += a[i + 1];
        } catch (ArrayIndexOutOfBoundsException e) {
            return -s;
        }
        return s;
    }
    static int fillShifted(int[] a) {
        int i = 0;
        try {
            for (; i < a.length; i++)
                a[i + 1] = i * 3;
        } catch (ArrayIndexOutOfBoundsException e) {
            return i;
        }
        return -1;
    }
    static long sumShiftedLong(long[] a) {
        long s = 0;
        int i = 0;
        try {
            while (true) {
                s += a[i + 1];
                i++;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            return s + i;
        }
    }
    static int sumBack(int[] a) {
        int s = 0;
        try {
            for (int i = a.length - 1; i >= 0; i--)
                s = s * 31 + a[i - 1];
        } catch (ArrayIndexOutOfBoundsException e) {
            return s;
        }
        return 0;
    }

    // ---- tests of a result against 0 where the result overflows
    static int subLt(int x, int y) { if (x - y < 0) return 1; return 0; }
    static int subGe(int x, int y) { return x - y >= 0 ? 1 : 0; }
    static int subGt(int x, int y) { if (x - y > 0) return 1; return 0; }
    static int subLe(int x, int y) { return x - y <= 0 ? 1 : 0; }
    static int subEq(int x, int y) { return x - y == 0 ? 1 : 0; }
    static int subInPlaceLt(int x, int y) { x -= y; if (x < 0) return 1; return 0; }
    static int addLt(int x, int y) { x += y; return x < 0 ? 1 : 0; }
    static int andLt(int x, int y) { return (x & y) < 0 ? 1 : 0; }
    static int shlLt(int x, int y) { x <<= 3; return x < 0 ? 1 : (x == 0 ? 2 : 0); }
    static int countNegative(int[] a, int y) {
        int n = 0;
        for (int i = 0; i < a.length; i++)
            if (a[i] - y < 0)
                n++;
        return n;
    }

    static int i_apply(int which, int x) {
        switch (which) {
        case 0: return mul0(x);
        case 1: return mul1(x);
        case 2: return mulM1(x);
        case 3: return mul3(x);
        case 4: return mul7(x);
        case 5: return mul10(x);
        case 6: return mul23(x);
        case 7: return mul8(x);
        case 8: return mul1024(x);
        case 9: return mulM8(x);
        case 10: return mulM10(x);
        case 11: return mul65535(x);
        case 12: return mulMin(x);
        case 13: return mulMax(x);
        case 14: return mul10Into(x);
        case 15: return div1(x);
        case 16: return divM1(x);
        case 17: return div3(x);
        case 18: return div7(x);
        case 19: return div8(x);
        case 20: return divM8(x);
        case 21: return div1024(x);
        case 22: return divMin(x);
        case 23: return divMax(x);
        case 24: return div8Masked(x);
        case 25: return rem8(x);
        default: return remM8(x);
        }
    }

    static void i_constants() {
        for (int which = 0; which <= 26; which++) {
            StringBuilder line = new StringBuilder("op" + which + ":");
            long sum = 0;
            for (int x : EDGES) {
                int r = i_apply(which, x);
                sum = sum * 31 + r;
                line.append(' ').append(r);
            }
            System.out.println(line + " #" + sum);
        }
        int[] lengths = {0, 7, 8, 9, 64};
        for (int n : lengths)
            System.out.println("length/8 " + n + " " + div8Length(new int[n]));
    }

    static void i_tries() {
        int[] divisors = {0, 1, -1, 3, MIN};
        for (int a : new int[] {0, 7, -7, MIN, MAX})
            for (int b : divisors)
                System.out.println("try " + a + " " + b + " " + tryDivide(a, b) + " " + tryDivideInPlace(a, b));
    }

    static void i_loops() {
        for (int n = 0; n < 6; n++) {
            int[] a = new int[n];
            long[] l = new long[n];
            for (int i = 0; i < n; i++) {
                a[i] = i * i + 1;
                l[i] = (long) i << 33 | i;
            }
            int[] f = new int[n];
            System.out.println("loops " + n + " " + sumShifted(a) + " " + fillShifted(f) + " "
                    + java.util.Arrays.toString(f) + " " + sumShiftedLong(l) + " " + sumBack(a));
        }
    }

    static void i_compares() {
        int[] values = {0, 1, -1, 5, MAX, MIN, MAX - 1, MIN + 1, 0x40000000, -0x40000001};
        for (int x : values) {
            StringBuilder line = new StringBuilder("cmp " + x + ":");
            for (int y : values)
                line.append(' ').append(subLt(x, y)).append(subGe(x, y)).append(subGt(x, y)).append(subLe(x, y))
                    .append(subEq(x, y)).append(subInPlaceLt(x, y)).append(addLt(x, y)).append(andLt(x, y))
                    .append(shlLt(x, y));
            System.out.println(line);
        }
        System.out.println("negatives " + countNegative(values, 1) + " " + countNegative(values, MIN)
                + " " + countNegative(values, MAX));
    }

    public static void main(String[] args) {
        i_constants();
        i_tries();
        i_loops();
        i_compares();
    }
}
