package vj;

// Dispatched calls with one target among the loaded classes when their caller is compiled: the
// target's body inlined behind a guard, the dispatched call kept on the slow path. Classes that
// override the target arrive later (by `new` and by Class.forName), an interface gets a second
// implementation, two guarded calls follow one another, a receiver is null once in a thousand
// calls (the exception's frames are printed), and a method calls itself through its own slot
// while a subclass overrides it.
public class Devirt {
    static class Cell {
        int v;
        Cell(int v) { this.v = v; }
        int get() { return v; }
        int weight() { return v + 1; }
    }

    // Made by `new` once sumCells is compiled.
    static class BigCell extends Cell {
        BigCell(int v) { super(v); }
        int get() { return v * 1000; }
    }

    // Loaded by name once pair is compiled.
    static class HeavyCell extends Cell {
        public HeavyCell() { super(5); }
        int weight() { return -v; }
    }

    interface Op {
        int apply(int x);
    }

    static class Inc implements Op {
        public int apply(int x) { return x + 1; }
    }

    static class Twice implements Op {
        public int apply(int x) { return x * 2; }
    }

    static class Counter {
        int depth(int n) { return n <= 0 ? 0 : 1 + depth(n - 1); }
    }

    static class LoudCounter extends Counter {
        int depth(int n) { return n <= 0 ? 100 : 2 + depth(n - 1); }
    }

    static int sumCells(Cell[] cells, int rounds) {
        int t = 0;
        for (int r = 0; r < rounds; r++)
            for (int i = 0; i < cells.length; i++)
                t += cells[i].get();
        return t;
    }

    // Two guarded calls in a row, with field work on both fast paths (receivers that are not
    // parameters, so that the guards stay).
    static int pair(Cell[] cs) {
        return cs[0].weight() * 10 + cs[1].weight();
    }

    static int applyAll(Op op, int n) {
        int x = 1;
        for (int i = 0; i < n; i++)
            x = op.apply(x) & 0xFFFF;
        return x;
    }

    static int weightOf(Cell c) {
        return c.weight() * 3;
    }

    static int count(Counter c, int n) {
        return c.depth(n);
    }

    static Object i_make(String name) {
        try {
            return Class.forName(name).newInstance();
        } catch (Exception e) {
            return e;
        }
    }

    // Typed Object, so that verifying this class loads none of the overriding classes.
    static Object i_big() { return new BigCell(2); }

    static Object i_twice() { return new Twice(); }

    static Object i_loud() { return new LoudCounter(); }

    static void i_trace(Throwable e) {
        System.out.println("caught " + e.getClass().getName());
        for (StackTraceElement f : e.getStackTrace())
            if (f.getClassName().startsWith("vj."))
                System.out.println("at " + f.getClassName() + "." + f.getMethodName() + ":" + f.getLineNumber());
    }

    public static void main(String[] args) {
        Cell[] cells = {new Cell(1), new Cell(2), new Cell(3)};
        for (int i = 0; i < 4; i++)
            System.out.println("sumCells " + sumCells(cells, 50));
        cells[1] = (Cell) i_big();
        System.out.println("sumCells big " + sumCells(cells, 50));

        Cell a = new Cell(4), b = new Cell(7);
        Cell[] ab = {a, b};
        for (int i = 0; i < 4; i++)
            System.out.println("pair " + pair(ab));
        Cell heavy = (Cell) i_make("vj.Devirt$HeavyCell");
        Cell[] ah = {a, heavy}, hb = {heavy, b};
        System.out.println("pair heavy " + pair(ah) + " " + pair(hb) + " " + pair(ab));

        Op inc = new Inc();
        for (int i = 0; i < 4; i++)
            System.out.println("applyAll " + applyAll(inc, 300));
        System.out.println("applyAll twice " + applyAll((Op) i_twice(), 12) + " inc " + applyAll(inc, 5));

        long total = 0;
        Cell c = new Cell(9);
        for (int i = 0; i < 3000; i++) {
            try {
                total += weightOf(i % 1000 == 999 ? null : c);
            } catch (NullPointerException e) {
                if (i == 999)
                    i_trace(e);
                total -= 1;
            }
        }
        System.out.println("weightOf total " + total);

        Counter k = new Counter();
        for (int i = 0; i < 4; i++)
            System.out.println("count " + count(k, 6));
        System.out.println("count loud " + count((Counter) i_loud(), 6) + " plain " + count(k, 3));
    }
}
