package vj;

// Hot methods compiled under class-hierarchy assumptions that a class loaded later breaks: weigh
// binds its parameter's scale (the object existed before the call), poll binds base behind a
// guard (its receiver is read from a static). Once the overriding class is loaded each method is
// compiled again, with the dispatched call, and its loop (whose calls no class overrides) goes
// on in compiled code.
// Arguments: the calls of weigh and of poll made after their overriding classes are loaded.
public class Recompile {
    static final int TRIPS = 1000;

    static class Cell {
        int v;
        Cell(int v) { this.v = v; }
        int weight() { return v + 1; }
        int scale() { return 2; }
    }

    // Loaded by name once weigh is compiled.
    static class HeavyCell extends Cell {
        public HeavyCell() { super(5); }
        int scale() { return 3; }
    }

    static class Meter {
        int n;
        int read() { return n & 7; }
        int base() { return 1; }
    }

    // Loaded by name once poll is compiled.
    static class FastMeter extends Meter {
        public FastMeter() {}
        int base() { return 5; }
    }

    static Meter meter = new Meter();

    static int weigh(Cell c, int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += c.weight() ^ i;
        return s * c.scale();
    }

    static int poll(int n) {
        int s = meter.base();
        for (int i = 0; i < n; i++) {
            Meter m = meter;
            m.n = i;
            s += m.read();
        }
        return s;
    }

    static Object make(String name) {
        try {
            return Class.forName(name).newInstance();
        } catch (Exception e) {
            return e;
        }
    }

    public static void main(String[] args) {
        int weighCalls = Integer.parseInt(args[0]);
        int pollCalls = Integer.parseInt(args[1]);
        Cell plain = new Cell(2);
        long total = 0;
        for (int r = 0; r < 300; r++)
            total += weigh(plain, TRIPS);
        System.out.println("weigh plain " + total);
        Cell heavy = (Cell) make("vj.Recompile$HeavyCell");
        for (int r = 0; r < weighCalls; r++)
            total += weigh(r % 64 == 0 ? heavy : plain, TRIPS);
        System.out.println("weigh mixed " + total);

        total = 0;
        for (int r = 0; r < 300; r++)
            total += poll(TRIPS);
        System.out.println("poll plain " + total);
        Meter fast = (Meter) make("vj.Recompile$FastMeter");
        Meter slow = meter;
        for (int r = 0; r < pollCalls; r++) {
            meter = r % 64 == 0 ? fast : slow;
            total += poll(TRIPS);
        }
        System.out.println("poll mixed " + total);
    }
}
