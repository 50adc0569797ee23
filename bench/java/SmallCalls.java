// Many calls of small static, private and final methods in a hot loop: the cost of the calls
// themselves, which inlining takes away.
public class SmallCalls {
    private int scale;
    private int bias;

    SmallCalls(int scale, int bias) {
        this.scale = scale;
        this.bias = bias;
    }

    static int square(int x) {
        return x * x;
    }

    static int clamp(int v, int lo, int hi) {
        return v < lo ? lo : v > hi ? hi : v;
    }

    static int mix(int a, int b) {
        return clamp(square(a) - square(b), -1000, 1000) + (a ^ b);
    }

    private int apply(int v) {
        return v * scale + bias;
    }

    final int step(int v) {
        return apply(v) & 0xffff;
    }

    static long run(SmallCalls s, int n) {
        long acc = 0;
        for (int i = 0; i < n; i++) {
            acc += mix(i & 63, (i >> 3) & 63);
            acc += s.step(i);
        }
        return acc;
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        SmallCalls s = new SmallCalls(3, 7);
        long total = 0;
        for (int r = 0; r < 20; r++)
            total += run(s, n);
        System.out.println("total " + total);
    }
}
