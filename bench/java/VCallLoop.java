// Virtual calls in hot loops whose receivers' classes have one implementation of the method
// among the loaded classes: small getters and a small computation, called through non-final
// classes. Devirtualized, each call becomes the callee's body behind a guard that costs nothing.
public class VCallLoop {
    static class Point {
        int x, y;
        Point(int x, int y) { this.x = x; this.y = y; }
        int getX() { return x; }
        int getY() { return y; }
        int dot(Point o) { return getX() * o.getX() + getY() * o.getY(); }
    }

    static class Acc {
        long sum;
        void add(int v) { sum += v; }
        long total() { return sum; }
    }

    static long run(Point[] ps, Acc acc, int rounds) {
        for (int r = 0; r < rounds; r++)
            for (int i = 0; i + 1 < ps.length; i++)
                acc.add(ps[i].dot(ps[i + 1]) + ps[i].getX());
        return acc.total();
    }

    public static void main(String[] args) {
        int rounds = args.length > 0 ? Integer.parseInt(args[0]) : 2000;
        Point[] ps = new Point[64];
        for (int i = 0; i < ps.length; i++)
            ps[i] = new Point(i, 63 - i);
        long t = 0;
        for (int k = 0; k < 10; k++)
            t += run(ps, new Acc(), rounds / 10);
        System.out.println("VCallLoop " + rounds + " " + t);
    }
}
