package vj;

// A do-while loop whose `break` tests (p + zero) != p, zero a local that stays 0, and whose test
// is false on the first pass: the bytecode flows fold the loop test, copy propagation on the
// quadruples then finds both sides of the break's compare the same value and folds the branch,
// and with it the loop's exit edge through the break. The fold kept the exit in the loop table
// (its count and the exit list named the block still), which the debug build's check of the table
// after the guard chains of the printing code were merged stopped at. The calls that print the
// arrays after the loop give those chains; a subclass of Box makes toString a guarded call.
public class FoldedLoopExits {
    static class Box {
        int v;
        Box(int v) { this.v = v; }
        public String toString() { return "A" + v; }
    }
    static class Box2 extends Box {
        Box2(int v) { super(v * 3); }
        public String toString() { return "B" + v; }
    }

    static int total = 1;
    static char[] chars = new char[8];
    int[] ints = new int[32];

    void foldedBreak(int p) {
        int zero = 0;
        long w = 19L;
        int i = 22;
        int lo = 0;
        int thirteen = 13;
        long x = -0x100000001L;
        Box o = new Box(4);
        byte[] bytes = new byte[8];
        float[] floats = new float[40];
        int[] small = new int[8];
        small[2] = chars[7];
        do {
            total = chars[2] + bytes[i - 17];
            if ((p + zero) != p) break;
        } while (++i < 23);
        o.v += ((double) ints[31] == floats[(Math.min(thirteen, lo) & 0xffff) % 40] ? thirteen : zero);
        for (i = -1; i <= 0; i += 1) {
            chars[6] *= Math.abs(total);
            o.v += lo & thirteen;
        }
        System.out.println("foldedBreak p=" + p + " zero=" + zero + " w=" + w + " i=" + i + " lo=" + lo + " x=" + x
                + " o=" + o + " total=" + total);
        System.out.println("  bytes=" + p(bytes) + " floats=" + p(floats) + " small=" + p(small) + " chars=" + p(chars)
                + " ints=" + p(ints));
    }

    static String p(int[] a) {
        StringBuilder b = new StringBuilder("[");
        for (int i = 0; i < a.length; i++) b.append(i == 0 ? "" : ",").append(a[i]);
        return b.append(']').toString();
    }
    static String p(byte[] a) {
        StringBuilder b = new StringBuilder("[");
        for (int i = 0; i < a.length; i++) b.append(i == 0 ? "" : ",").append(a[i]);
        return b.append(']').toString();
    }
    static String p(char[] a) {
        StringBuilder b = new StringBuilder("[");
        for (int i = 0; i < a.length; i++) b.append(i == 0 ? "" : ",").append((int) a[i]);
        return b.append(']').toString();
    }
    static String p(float[] a) {
        StringBuilder b = new StringBuilder("[");
        for (int i = 0; i < a.length; i++) b.append(i == 0 ? "" : ",").append(a[i]);
        return b.append(']').toString();
    }

    public static void main(String[] args) {
        FoldedLoopExits f = new FoldedLoopExits();
        System.out.println(new Box2(2));
        for (int k = 0; k < 3; k++)
            f.foldedBreak(k == 0 ? 37 : k == 1 ? -128 : -40);
    }
}
