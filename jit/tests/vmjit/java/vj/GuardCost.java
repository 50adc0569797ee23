package vj;

// A virtual call bound behind a class-hierarchy guard in a loop (no class overrides Shape.area,
// but one could be loaded), beside the same work through a final method: the guard costs
// nothing on the fast path. The receivers are read from statics on every trip.
// Arguments: the calls of guarded and of plain (each runs TRIPS trips).
public class GuardCost {
    static final int TRIPS = 1000;

    static class Shape {
        int k;
        int area() { return k * 3 + 1; }
    }

    static final class Square {
        int k;
        int area() { return k * 3 + 1; }
    }

    static Shape shape = new Shape();
    static Square square = new Square();

    static int guarded(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            Shape sh = shape;
            sh.k = i;
            s += sh.area();
        }
        return s;
    }

    static int plain(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            Square sq = square;
            sq.k = i;
            s += sq.area();
        }
        return s;
    }

    public static void main(String[] args) {
        int guardedCalls = Integer.parseInt(args[0]);
        int plainCalls = Integer.parseInt(args[1]);
        long total = 0;
        for (int r = 0; r < guardedCalls; r++)
            total += guarded(TRIPS);
        System.out.println("guarded " + total);
        total = 0;
        for (int r = 0; r < plainCalls; r++)
            total += plain(TRIPS);
        System.out.println("plain " + total);
    }
}
