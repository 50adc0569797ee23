package vj;

// A main whose nested loops go on compiled after a transfer: the loops update double fields of
// objects read from an array, with a double step in the slots an enhanced-for loop's hidden
// locals held before, and print the sums, so a local mapped to the wrong compiled slot at the
// transfer shows in the printed values.
public class TransferFieldLoops {
    static final class Cell { double x, v, m; }

    static Cell cell(double x, double v, double m) {
        Cell c = new Cell();
        c.x = x; c.v = v; c.m = m;
        return c;
    }

    static double total(Cell[] cs) {
        double t = 0;
        for (int i = 0; i < cs.length; i++)
            t += cs[i].x * 3 + cs[i].v * 5 + cs[i].m;
        return t;
    }

    public static void main(String[] args) {
        int steps = args.length > 0 ? Integer.parseInt(args[0]) : 200;
        Cell[] cs = { cell(1, 0.5, 2), cell(2.5, -1, 1), cell(-3, 0.25, 4), cell(4, 2, 0.5) };
        double p = 0;
        for (Cell c : cs) { p += c.v * c.m; }
        cs[0].v -= p / 8;
        System.out.println(total(cs));
        double dt = 0.125;
        for (int s = 0; s < steps; s++) {
            for (int i = 0; i < cs.length; i++) {
                Cell a = cs[i];
                for (int j = i + 1; j < cs.length; j++) {
                    Cell b = cs[j];
                    double d = a.x - b.x;
                    double f = dt / (d * d + 1);
                    a.v -= d * b.m * f;
                    b.v += d * a.m * f;
                }
            }
            for (Cell c : cs) { c.x += dt * c.v; }
        }
        System.out.println(total(cs));
        for (Cell c : cs)
            System.out.println(c.x + " " + c.v);
    }
}
