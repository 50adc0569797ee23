package vj;

// Long fields, statics and array elements read by the operation that consumes them: add, sub,
// and, or and xor of a field with a variable either way round, compares and branches of a field
// against a variable, a constant and another field, two fields in one operation, a field behind
// a value loaded after it, and consumers that take the field into registers (multiplication,
// division, shifts, conversions, a return). Each method runs over a table of edge values and
// prints what it computes.
public class LongFields {
    static final class Cell {
        long a, b;
        int i;
        long c;
    }

    static long sa, sb;
    static final long[] ARR = new long[4];

    // ---- fields with variables
    static long addField(Cell c, long x) { return x + c.a; }
    static long addFieldFirst(Cell c, long x) { return c.a + x; }
    static long subField(Cell c, long x) { return x - c.b; }
    static long subFromField(Cell c, long x) { return c.b - x; }
    static long logic(Cell c, long x, long y) { return ((x & c.a) | (y ^ c.b)) ^ (c.c | x); }
    static long mix(Cell c, long x) { return (x - c.a) ^ (x & c.b) | sa; }
    static long twoFields(Cell c) { return (c.a + c.b) - (c.b ^ c.c); }
    static long accumulate(Cell c, int n) {
        long s = 0;
        for (int k = 0; k < n; k++) {
            s += c.a;
            s -= c.b;
            s ^= c.c;
        }
        return s;
    }

    // ---- statics
    static long statics(long x) { return ((x + sa) & sb) - (sb | x) + (sa ^ sb); }

    // ---- array elements
    static long element(long[] a, int i, long x) { return x + a[i]; }
    static long elements(long[] a, long x) { return (a[0] - x) ^ (a[1] & x) | (x + a[3]) - a[2]; }
    static long elementSum(long[] a) {
        long s = 0;
        for (int k = 0; k < a.length; k++)
            s += a[k];
        return s;
    }

    // ---- compares
    static int cmpField(Cell c, long x) {
        int r = 0;
        if (x < c.a) r |= 1;
        if (c.a < x) r |= 2;
        if (c.b == x) r |= 4;
        if (x != c.b) r |= 8;
        if (c.a >= x) r |= 16;
        if (x <= c.c) r |= 32;
        return r;
    }
    static int cmpConst(Cell c) {
        int r = 0;
        if (c.a > 0) r |= 1;
        if (c.a == -1L) r |= 2;
        if (c.b < 0x100000000L) r |= 4;
        if (c.c >= Long.MIN_VALUE + 1) r |= 8;
        if (c.c != 0x80000000L) r |= 16;
        return r;
    }
    static int cmpFields(Cell c) {
        int r = 0;
        if (c.a < c.b) r |= 1;
        if (c.b == c.c) r |= 2;
        if (sa > c.a) r |= 4;
        if (sb <= sa) r |= 8;
        return r;
    }
    static int cmpElement(long[] a, int i, long x) { return a[i] < x ? -1 : a[i] == x ? 0 : 1; }
    static int lcmp(Cell c, long x) { return Long.compare(x, c.b); }

    // ---- consumers that read the field from registers
    static long mulField(Cell c, long x) { return x * c.a; }
    static long divField(Cell c, long x) { return c.b == 0 ? 0 : x / c.b + x % c.b; }
    static long shiftField(Cell c, int n) { return (c.a << n) ^ (c.b >> n) ^ (c.c >>> n); }
    static double convField(Cell c) { return (double) c.a + (float) c.b; }
    static long returnField(Cell c) { return c.c; }
    static long negField(Cell c) { return -c.a; }

    static final long[] VALUES = {0, 1, -1, 2, 0x7FFFFFFFL, 0x80000000L, -0x80000000L, -0x80000001L, 0xFFFFFFFFL,
                                  0x100000000L, 0x100000001L, -0x100000000L, 0x123456789ABCDEFL,
                                  Long.MIN_VALUE, Long.MIN_VALUE + 1, Long.MAX_VALUE, Long.MAX_VALUE - 1};

    static Cell i_cell(long a, long b, long c) {
        Cell r = new Cell();
        r.a = a;
        r.b = b;
        r.c = c;
        r.i = (int) a;
        return r;
    }

    public static void main(String[] args) {
        int n = VALUES.length;
        for (int round = 0; round < 2; round++) {
            for (int p = 0; p < n; p++) {
                long v = VALUES[p], w = VALUES[(p + 5) % n], u = VALUES[(p + 11) % n];
                Cell c = i_cell(v, w, u);
                sa = w;
                sb = u;
                for (int k = 0; k < 4; k++)
                    ARR[k] = VALUES[(p + 3 * k) % n];
                StringBuilder sbuf = new StringBuilder();
                sbuf.append(p).append(':');
                for (int q = 0; q < n; q += 2) {
                    long x = VALUES[q];
                    sbuf.append(' ').append(addField(c, x)).append(' ').append(addFieldFirst(c, x))
                        .append(' ').append(subField(c, x)).append(' ').append(subFromField(c, x))
                        .append(' ').append(logic(c, x, VALUES[(q + p) % n])).append(' ').append(mix(c, x))
                        .append(' ').append(statics(x)).append(' ').append(element(ARR, q & 3, x))
                        .append(' ').append(elements(ARR, x)).append(' ').append(cmpField(c, x))
                        .append(' ').append(cmpElement(ARR, q & 3, x)).append(' ').append(lcmp(c, x))
                        .append(' ').append(mulField(c, x)).append(' ').append(divField(c, x));
                }
                System.out.println(sbuf);
                System.out.println("  " + twoFields(c) + " " + accumulate(c, p) + " " + elementSum(ARR) + " "
                    + cmpConst(c) + " " + cmpFields(c) + " " + shiftField(c, p * 7) + " "
                    + Double.doubleToRawLongBits(convField(c)) + " " + returnField(c) + " " + negField(c));
            }
        }
    }
}
