package inheritance;

// Virtual dispatch, super calls, abstract classes, field hiding, overloading and covariant returns.
public class Main {
    static abstract class Shape {
        protected String name;
        static int created;
        Shape(String name) { this.name = name; created++; describe(); }
        abstract double area();
        double perimeter() { return 0; }
        void describe() { System.out.println("Shape.describe " + name); }
        public String toString() { return name + "[area=" + area() + ", perimeter=" + perimeter() + "]"; }
        Shape self() { return this; }
    }

    static class Rect extends Shape {
        final double w, h;
        Rect(double w, double h) { this("rect", w, h); }
        protected Rect(String n, double w, double h) { super(n); this.w = w; this.h = h; }
        double area() { return w * h; }
        double perimeter() { return 2 * (w + h); }
        @Override void describe() { System.out.println("Rect.describe " + name + " w=" + w); }
        @Override Rect self() { return this; }
    }

    static class Square extends Rect {
        Square(double s) { super("square", s, s); }
        @Override double perimeter() { return 4 * w + 0 * super.perimeter(); }
        @Override void describe() { super.describe(); System.out.println("Square.describe"); }
        String kind() { return "square of " + w; }
    }

    static final class Circle extends Shape {
        final double r;
        Circle(double r) { super("circle"); this.r = r; }
        double area() { return 3 * r * r; }
    }

    static class Base {
        String field = "base field";
        static String stat() { return "Base.stat"; }
        String get() { return field; }
        String callPrivate() { return secret(); }
        private String secret() { return "Base.secret"; }
    }

    static class Derived extends Base {
        String field = "derived field";
        static String stat() { return "Derived.stat"; }
        @Override String get() { return field + " / " + super.get() + " / " + super.field; }
        @SuppressWarnings("unused") private String secret() { return "Derived.secret"; }
    }

    static String over(Object o) { return "Object"; }
    static String over(String s) { return "String"; }
    static String over(Integer i) { return "Integer"; }
    static String over(long l) { return "long"; }
    static String over(int i) { return "int"; }
    static String over(double d) { return "double"; }
    static String over(char c) { return "char"; }

    static class Counter {
        private int count;
        Counter inc() { count++; return this; }
        int get() { return count; }
    }

    static class LoudCounter extends Counter {
        @Override LoudCounter inc() { super.inc(); super.inc(); return this; }
    }

    public static void main(String[] args) {
        Shape[] shapes = {new Rect(2, 3), new Square(4), new Circle(1.5), new Rect(0.5, 8)};
        double total = 0;
        for (Shape s : shapes) {
            System.out.println(s + " " + s.getClass().getName() + " self " + s.self().name);
            total += s.area();
        }
        System.out.println("total " + total + " created " + Shape.created);
        System.out.println(((Square) shapes[1]).kind());
        System.out.println((shapes[1] instanceof Rect) + " " + (shapes[2] instanceof Rect) + " " + (shapes[0] instanceof Square));
        Base b = new Derived();
        System.out.println(b.field + " | " + ((Derived) b).field + " | " + b.get());
        System.out.println(Base.stat() + " " + Derived.stat() + " " + b.callPrivate());
        byte by = 1; short sh = 2; char ch = 'c'; long lo = 4; float fl = 5f;
        System.out.println(over(by) + " " + over(sh) + " " + over(ch) + " " + over(lo) + " " + over(fl) + " " + over("s") + " "
                           + over(Integer.valueOf(1)) + " " + over((Object) "s") + " " + over(new int[0]) + " " + over(null == args ? 1 : 2));
        Counter c = new LoudCounter();
        c.inc().inc().inc();
        System.out.println("counter " + c.get());
        // Calls through an Object reference reach the overrides of the JDK classes too.
        Object[] objs = {"str", 42, 3.5, 'q', true, 7L, new StringBuilder("sb"), new int[0].length};
        StringBuilder sb = new StringBuilder();
        for (Object o : objs) sb.append(o.toString()).append('|').append(o.getClass().getName()).append(' ');
        System.out.println(sb);
        System.out.println(objs[0].equals("str") + " " + objs[1].equals(42) + " " + objs[1].equals(42L) + " " + objs[0].hashCode() + " " + objs[1].hashCode());
    }
}
