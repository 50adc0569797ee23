package vj;

// Dispatched calls whose receivers the compiler can follow from where they are made: objects
// made by `new` right there, arrays, objects of two sibling classes, a value of a class type
// called through an interface, and a receiver that is a parameter of the compiled method.
// Classes that override the targets arrive later (by `new` and by Class.forName), and the
// parameter is null once in a thousand calls (the exception's frames are printed).
public class DevirtFlow {
    abstract static class Shape {
        int n;
        Shape(int n) { this.n = n; }
        abstract int area();
    }

    static class Square extends Shape {
        Square(int n) { super(n); }
        int area() { return n * n; }
    }

    static class Round extends Shape {
        Round(int n) { super(n); }
        int area() { return 3 * n * n; }
    }

    static class Circle extends Round {
        Circle(int n) { super(n); }
    }

    static class Oval extends Round {
        Oval(int n) { super(n + 1); }
    }

    // Made by `new` once siblings is compiled.
    static class Ellipse extends Round {
        Ellipse(int n) { super(n); }
        int area() { return 2 * n * n + 1; }
    }

    static class Cell {
        int v;
        Cell(int v) { this.v = v; }
        int weight() { return v + 1; }
    }

    // Loaded by name once weigh is compiled.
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

    static class Dec implements Op {
        public int apply(int x) { return x - 1; }
    }

    // Made by Class.forName once viaInterface is compiled.
    static class BigInc extends Inc {
        public BigInc() { }
        public int apply(int x) { return x + 100; }
    }

    // The receivers come from `new`: the calls go straight to Square.area and Round.area.
    static int exact(int n) {
        Shape s = new Square(n);
        Shape r = new Round(n);
        return s.area() + r.area();
    }

    // Arrays as receivers of Object's methods.
    static int arrays(int n) {
        int[] a = new int[n];
        Object[] b = new Object[n];
        int t = a.equals(a) ? 1 : 0;
        t += b.equals(a) ? 10 : 0;
        return t + a.length;
    }

    // Two sibling classes meet at the call: their common superclass Round has one area.
    static int siblings(int k, Shape[] made) {
        int t = 0;
        for (int i = 0; i < k; i++) {
            Round r;
            if ((i & 1) == 0)
                r = new Circle(i);
            else if (made[0] != null)
                r = (Round) made[0];
            else
                r = new Oval(i);
            t += r.area();
        }
        return t;
    }

    // A value of a class type called through its interface.
    static int viaInterface(Object o, int x) {
        Op op = (Inc) o;
        return op.apply(x) + op.apply(x + 1);
    }

    // The receiver is the method's parameter: it existed before the method was entered.
    static int weigh(Cell c, int k) {
        Cell[] keep = new Cell[1];
        keep[0] = c;
        return c.weight() * k + keep.length;
    }

    static Object i_make(String name) {
        try {
            return Class.forName(name).newInstance();
        } catch (Exception e) {
            return e;
        }
    }

    // Typed Object, so that verifying this class loads none of the overriding classes.
    static Object i_ellipse() { return new Ellipse(4); }

    static void i_trace(Throwable e) {
        System.out.println("caught " + e.getClass().getName());
        for (StackTraceElement f : e.getStackTrace())
            if (f.getClassName().startsWith("vj."))
                System.out.println("at " + f.getClassName() + "." + f.getMethodName() + ":" + f.getLineNumber());
    }

    public static void main(String[] args) {
        for (int i = 0; i < 5; i++)
            System.out.println("exact " + exact(i + 2));
        for (int i = 0; i < 5; i++)
            System.out.println("arrays " + arrays(i));

        Shape[] made = new Shape[1];
        for (int i = 0; i < 5; i++)
            System.out.println("siblings " + siblings(6, made));
        made[0] = (Shape) i_ellipse();
        System.out.println("siblings ellipse " + siblings(6, made));
        made[0] = null;
        System.out.println("siblings again " + siblings(5, made));

        Op dec = new Dec();
        Object inc = new Inc();
        int v = dec.apply(1);
        for (int i = 0; i < 5; i++)
            v += viaInterface(inc, i);
        System.out.println("viaInterface " + v + " " + dec.apply(v));
        Object big = i_make("vj.DevirtFlow$BigInc");
        System.out.println("viaInterface big " + viaInterface(big, 1) + " inc " + viaInterface(inc, 1));

        Cell c = new Cell(9);
        long total = 0;
        for (int i = 0; i < 3000; i++) {
            try {
                total += weigh(i % 1000 == 999 ? null : c, i & 7);
            } catch (NullPointerException e) {
                if (i == 999)
                    i_trace(e);
                total -= 1;
            }
        }
        System.out.println("weigh total " + total);
        Cell heavy = (Cell) i_make("vj.DevirtFlow$HeavyCell");
        System.out.println("weigh heavy " + weigh(heavy, 3) + " plain " + weigh(c, 3));
        for (int i = 0; i < 5; i++)
            total += weigh((i & 1) == 0 ? heavy : c, i);
        System.out.println("weigh mixed " + total);
    }
}
