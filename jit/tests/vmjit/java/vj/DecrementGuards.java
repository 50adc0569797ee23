package vj;

// An inner loop storing into a[i + 15] inside an outer loop `while (--i > 0)`, i starting at 2:
// the store's index is the decremented i, which the check elimination expressed through the
// value before the decrement (i + 14 on the old i). The guard in front of the inner loop read that
// old value, and the regeneration of the graph relinked the read to the decremented one: the
// guard tested an index one below the real one, and the loop without checks stored a[16] into
// an array of 16 (and ran the statements after the store) instead of throwing. Called with
// several trip counts; the handler outside both loops counts what was thrown.
public class DecrementGuards {
    static class Box {
        int v;
        Box(int v) { this.v = v; }
        public String toString() { return "Box" + v; }
    }
    static class Box2 extends Box {
        Box2(int v) { super(v * 3); }
        public String toString() { return "Box2_" + v; }
    }

    static int counter = 1;
    static Box[] boxes = new Box[16];
    static long[][] table = new long[4][4];
    static Object loaded = new Box2(1);
    byte[][] grid = new byte[3][5];

    static int step(long x) {
        if (x == 7L) throw new IllegalStateException();
        return counter + 2;
    }

    long decrementGuard(double d, int n) {
        int i = 35, j = 21, k, caught = 0;
        byte b = (byte) 127;
        Box o = new Box(-3);
        byte[] small = new byte[29];
        for (k = 29; 1 < k; k--) ;
        if (((grid[0][3] - grid[2][3]) & 3) == 0 || small[22] >= k) {
            for (k = 1; 24 != k; ++k) boxes[3] = o;
            try {
                while (++i < 47) {
                    if (small[12] >= b) {
                    }
                    boxes[14] = null;
                }
                i = 2;
                while (--i > 0) {
                    for (j = 1; j < (n & 15); j++) {
                        boxes[i + 15] = o;
                        counter *= (b + step(table[3][1]));
                        d += -1e10;
                    }
                }
            } catch (RuntimeException e) {
                caught += 4;
            }
        }
        System.out.println("decrementGuard n=" + n + " d=" + d + " i=" + i + " j=" + j + " counter=" + counter
                + " caught=" + caught + " boxes=" + java.util.Arrays.toString(boxes));
        return (long) (i + j + k + caught);
    }

    public static void main(String[] args) {
        DecrementGuards g = new DecrementGuards();
        int[] trips = {3, 2, 1, 0, 17, 5};
        for (int t = 0; t < 3; t++)
            for (int n : trips)
                System.out.println(g.decrementGuard(t == 0 ? 3.0 : -63.5, n));
    }
}
