package vj;

// Branches whose operands the code generator exchanges: a long against an element of a long
// array read in place, a constant first operand (int and long). The size pass turns a branch to
// the next block around and keeps the turned condition for the write pass, which exchanges the
// operands again.
public class SwappedCompares {
    static long[] sal = {12530L, 12509L, -5L, 0x100000000L, -0x100000000L};
    static long sl = 12509L;

    static int lt(int i, int k) { return (i + 12530L) < sal[k] ? i + 100 : i; }
    static int le(int i, int k) { return (i + 12530L) <= sal[k] ? i + 100 : i; }
    static int gt(int i, int k) { return (i + 12530L) > sal[k] ? i + 100 : i; }
    static int ge(int i, int k) { return (i + 12530L) >= sal[k] ? i + 100 : i; }
    static int eq(int i, int k) { return (i + 12530L) == sal[k] ? i + 100 : i; }
    static int ne(int i, int k) { return (i + 12530L) != sal[k] ? i + 100 : i; }
    static int ltField(long x) { return x < sl ? 1 : 2; }
    static int geField(long x) { return x >= sl ? 1 : 2; }

    static int ltConst(long x) { return 5L < x ? 1 : 2; }
    static int geConst(long x) { return 5L >= x ? 1 : 2; }
    static int ltWide(long x) { return 0x100000005L < x ? 1 : 2; }
    static int leWide(long x) { return 0x100000005L <= x ? 1 : 2; }
    static int iltConst(int x) { return 5 < x ? 1 : 2; }
    static int igeConst(int x) { return 5 >= x ? 1 : 2; }
    static int igtConst(int x) { return -7 > x ? 1 : 2; }
    static int ileConst(int x) { return -7 <= x ? 1 : 2; }

    // The selected value xor-ed into a char, as the generated program had it.
    static int charXor(int i10) {
        char c = (char) 223;
        Box o = new Box(-4);
        c ^= ((i10 + 12530L) < sal[1] ? o.f(i10) : i10);
        return c;
    }

    static class Box {
        int v;
        Box(int v) { this.v = v; }
        int f(int x) { return x + v; }
    }

    public static void main(String[] args) {
        int[] is = {-25, -21, -1, 0, 1, 21};
        long[] ls = {Long.MIN_VALUE, -0x100000000L, -1L, 4L, 5L, 6L, 0xffffffffL, 0x100000004L, 0x100000005L,
                     0x100000006L, 12508L, 12509L, 12510L, Long.MAX_VALUE};
        int[] ints = {Integer.MIN_VALUE, -8, -7, -6, 4, 5, 6, Integer.MAX_VALUE};
        for (int round = 0; round < 3; round++) {
            StringBuilder b = new StringBuilder();
            for (int k = 0; k < sal.length; k++)
                for (int i : is)
                    b.append(lt(i, k)).append(' ').append(le(i, k)).append(' ').append(gt(i, k)).append(' ')
                     .append(ge(i, k)).append(' ').append(eq(i, k)).append(' ').append(ne(i, k)).append(';');
            System.out.println("elements " + b);
            b.setLength(0);
            for (long x : ls)
                b.append(ltField(x)).append(geField(x)).append(ltConst(x)).append(geConst(x)).append(ltWide(x))
                 .append(leWide(x)).append(' ');
            System.out.println("longs " + b);
            b.setLength(0);
            for (int x : ints)
                b.append(iltConst(x)).append(igeConst(x)).append(igtConst(x)).append(ileConst(x)).append(' ');
            System.out.println("ints " + b);
            b.setLength(0);
            for (int i : is)
                b.append(charXor(i)).append(' ');
            System.out.println("charXor " + b);
        }
    }
}
