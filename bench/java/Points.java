// Many small objects that never leave the method making them: two-dimensional points and the
// vectors between them, made, read and dropped in a hot loop. With escape analysis on (options
// "NQFSESCAPE{none}{none}" after NALL, with inlining on so that the constructors are taken in)
// they become locals and nothing is allocated.
public class Points {
    static final class Point {
        final int x, y;

        Point(int x, int y) {
            this.x = x;
            this.y = y;
        }

        Point minus(Point o) { return new Point(x - o.x, y - o.y); }

        int cross(Point o) { return x * o.y - y * o.x; }
    }

    // One round: the doubled area of a polygon whose corners are computed point by point.
    static int round(int n, int seed) {
        int area = 0;
        for (int i = 0; i < n; i++) {
            Point a = new Point(seed + i, (i * 7) & 1023);
            Point b = new Point(seed - i, (i * 13) & 511);
            Point c = new Point(i & 255, seed);
            area += b.minus(a).cross(c.minus(a));
        }
        return area;
    }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 20000;
        int rounds = args.length > 1 ? Integer.parseInt(args[1]) : 20;
        long total = 0;
        for (int r = 0; r < rounds; r++)
            total += round(n, r * 31);
        System.out.println("total " + total);
    }
}
