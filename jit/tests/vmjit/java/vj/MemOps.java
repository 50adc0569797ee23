package vj;

// Fields, statics and locals updated in place and compared where they lie: int, long and narrow
// fields and statics changed with each operation by constants and variables (x.f += k, s++,
// c.b -= k), compares of fields and statics with variables, constants and null, and loops whose
// many locals live in their frame slots. Each method runs over a table of values and prints the
// words it leaves behind.
public class MemOps {
    static final class Cell {
        int f, g, h, x, y;
        long l, m;
        byte b;
        char ch;
        short sh;
        Cell next;
    }

    static int s, t;
    static long ls;
    static byte sb;
    static char sc;
    static short ss;

    // ---- fields updated in place
    static int bump(Cell c, int k) {
        c.f += k;
        c.g -= 3;
        c.h |= k;
        c.x ^= k;
        c.y &= ~k;
        c.f++;
        c.g += 128;
        c.h -= -129;
        return c.f;
    }
    static void narrow(Cell c, int k) {
        c.b += k;
        c.ch += k;
        c.sh -= k;
        c.b ^= 0x55;
        c.ch |= 0x8001;
        c.sh += 1000;
    }
    static void longs(Cell c, long k) {
        c.l += k;
        c.m -= 0x100000001L;
        c.l ^= 0xFFFFFFFF00000000L;
        c.m += k;
        c.l &= 0x7FFFFFFFFFFFFFF0L;
        c.m |= 1;
        c.l++;
    }

    // ---- statics updated in place
    static int tick(int k) {
        s++;
        t -= k;
        s += k;
        t ^= s;
        s |= 0x100;
        t &= 0xFFFFFF;
        return s;
    }
    static void staticNarrow(int k) {
        sb += k;
        sc -= k;
        ss ^= k;
        sb++;
    }
    static void staticLong(long k) {
        ls += k;
        ls -= 7;
        ls ^= k << 17;
    }

    // ---- compares against fields and statics
    static int cmpField(Cell c, int k) {
        int r = 0;
        if (c.f > k) r |= 1;
        if (c.f == 0) r |= 2;
        if (k <= c.g) r |= 4;
        if (c.next == null) r |= 8;
        if (c.x != Integer.MIN_VALUE) r |= 16;
        return r;
    }
    static int cmpStatic(int k) {
        int r = 0;
        if (s < k) r |= 1;
        if (t >= 0) r |= 2;
        if (k != s) r |= 4;
        return r;
    }
    static int countWhileBelow(Cell c, int limit) {
        int n = 0;
        while (c.f < limit) {
            c.f += 7;
            n++;
        }
        return n;
    }

    // ---- locals updated in place (more locals than registers)
    static int manyLocals(int k) {
        int a = k, b = k + 1, c = k ^ 5, d = 3, e = -k, f = 11, g = k * 3, h = 0x1234, i = 0;
        for (int n = 0; n < 40; n++) {
            a += n;
            b -= a;
            c ^= b;
            d |= n;
            e &= ~n;
            f += 128;
            g -= -129;
            h ^= 0x5555;
            i += a + b + c + d + e + f + g + h;
        }
        return a ^ b ^ c ^ d ^ e ^ f ^ g ^ h ^ i;
    }

    static final int[] KEYS = {0, 1, -1, 7, 127, 128, -128, 255, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 123456789,
                               Integer.MAX_VALUE, Integer.MIN_VALUE};

    static Cell i_cell(int k) {
        Cell c = new Cell();
        c.f = k;
        c.g = ~k;
        c.h = k * 31;
        c.x = k ^ 0x0F0F0F0F;
        c.y = -1;
        c.l = ((long) k << 32) | (k & 0xFFFFFFFFL);
        c.m = -((long) k) * 1000003L;
        c.b = (byte) k;
        c.ch = (char) k;
        c.sh = (short) k;
        if ((k & 1) != 0) c.next = c;
        return c;
    }

    static String i_show(Cell c) {
        return c.f + " " + c.g + " " + c.h + " " + c.x + " " + c.y + " " + c.l + " " + c.m + " " + c.b + " "
            + (int) c.ch + " " + c.sh;
    }

    public static void main(String[] args) {
        for (int round = 0; round < 3; round++) {
            for (int k : KEYS) {
                Cell c = i_cell(k);
                int r = bump(c, k);
                narrow(c, k);
                longs(c, (long) k * 0x10001L);
                System.out.println("cell " + k + ": " + r + " | " + i_show(c));
                Cell d = i_cell(k);
                System.out.println("cmp " + k + ": " + cmpField(d, k) + " " + cmpField(d, 0) + " "
                    + cmpField(d, Integer.MIN_VALUE) + " " + countWhileBelow(d, k > 1000 ? 1000 : k + 50));
                System.out.println("statics " + k + ": " + tick(k) + " " + cmpStatic(k));
                staticNarrow(k);
                staticLong(k);
                System.out.println("  " + s + " " + t + " " + ls + " " + sb + " " + (int) sc + " " + ss);
                System.out.println("locals " + k + ": " + manyLocals(k));
            }
        }
    }
}
