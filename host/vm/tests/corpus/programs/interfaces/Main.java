package interfaces;

import java.util.ArrayList;
import java.util.List;

// Interface calls, default and static interface methods, diamonds, generic interfaces with bridges.
public class Main {
    interface Named { String name(); default String greet() { return "Hello, " + name(); } }
    interface Aged { int age(); default boolean adult() { return age() >= 18; } }
    interface Person extends Named, Aged {
        default String card() { return name() + " (" + age() + (adult() ? ", adult" : ", minor") + ")"; }
        static Person of(final String n, final int a) {
            return new Person() {
                public String name() { return n; }
                public int age() { return a; }
            };
        }
    }

    interface Left { default String who() { return "left"; } }
    interface Right { default String who() { return "right"; } }
    static class Both implements Left, Right {
        public String who() { return Left.super.who() + "+" + Right.super.who(); }
    }

    interface Shape { double area(); String NAME_PREFIX = "shape:"; }
    static abstract class AbstractShape implements Shape, Comparable<AbstractShape> {
        public int compareTo(AbstractShape o) { return Double.compare(area(), o.area()); }
        public String toString() { return NAME_PREFIX + getClass().getName() + "=" + area(); }
    }
    static class Sq extends AbstractShape { final double s; Sq(double s) { this.s = s; } public double area() { return s * s; } }
    static class Tri extends AbstractShape { final double b, h; Tri(double b, double h) { this.b = b; this.h = h; } public double area() { return b * h / 2; } }

    interface Transformer<T, R> { R apply(T t); }
    static class Length implements Transformer<String, Integer> { public Integer apply(String s) { return s.length(); } }

    static <T, R> List<R> map(List<T> in, Transformer<? super T, ? extends R> f) {
        List<R> out = new ArrayList<R>();
        for (T t : in) out.add(f.apply(t));
        return out;
    }

    interface Visitor<R> { R visitNum(int n); R visitAdd(Node a, Node b); R visitMul(Node a, Node b); }
    interface Node { <R> R accept(Visitor<R> v); }
    static Node num(final int n) { return new Node() { public <R> R accept(Visitor<R> v) { return v.visitNum(n); } }; }
    static Node add(final Node a, final Node b) { return new Node() { public <R> R accept(Visitor<R> v) { return v.visitAdd(a, b); } }; }
    static Node mul(final Node a, final Node b) { return new Node() { public <R> R accept(Visitor<R> v) { return v.visitMul(a, b); } }; }

    static class Eval implements Visitor<Integer> {
        public Integer visitNum(int n) { return n; }
        public Integer visitAdd(Node a, Node b) { return a.accept(this) + b.accept(this); }
        public Integer visitMul(Node a, Node b) { return a.accept(this) * b.accept(this); }
    }
    static class Show implements Visitor<String> {
        public String visitNum(int n) { return Integer.toString(n); }
        public String visitAdd(Node a, Node b) { return "(" + a.accept(this) + " + " + b.accept(this) + ")"; }
        public String visitMul(Node a, Node b) { return a.accept(this) + " * " + b.accept(this); }
    }

    interface Counter { int next(); }
    static class Seq implements Counter, Comparable<Seq> {
        int v;
        public int next() { return v++; }
        public int compareTo(Seq o) { return v - o.v; }
    }

    public static void main(String[] args) {
        Person p = Person.of("Ada", 36), q = Person.of("Tim", 12);
        System.out.println(p.greet() + " " + p.card() + " " + q.card());
        Named n = q;
        Aged a = q;
        System.out.println(n.name() + " " + a.adult() + " " + (n instanceof Aged));
        System.out.println(new Both().who() + " " + ((Left) new Both()).who());
        List<AbstractShape> shapes = new ArrayList<AbstractShape>();
        shapes.add(new Sq(3)); shapes.add(new Tri(4, 5)); shapes.add(new Sq(1.5)); shapes.add(new Tri(1, 1));
        java.util.Collections.sort(shapes);
        System.out.println(shapes);
        Comparable<AbstractShape> cmp = shapes.get(0);
        System.out.println(cmp.compareTo(shapes.get(1)) + " " + shapes.get(3).compareTo(shapes.get(0)));
        @SuppressWarnings({"rawtypes", "unchecked"})
        Comparable raw = new Sq(2);
        try {
            raw.compareTo("not a shape");
        } catch (ClassCastException e) {
            System.out.println("bridge checkcast: " + e.getClass().getName());
        }
        List<String> words = new ArrayList<String>();
        words.add("alpha"); words.add("be"); words.add("gamma!");
        System.out.println(map(words, new Length()));
        Node expr = add(num(2), mul(num(3), add(num(4), num(5))));
        System.out.println(expr.accept(new Show()) + " = " + expr.accept(new Eval()));
        Seq s1 = new Seq(), s2 = new Seq();
        Counter c = s1;
        c.next(); c.next(); s2.next();
        System.out.println(s1.compareTo(s2) + " " + c.next() + " " + Shape.NAME_PREFIX);
        Object o = s1;
        System.out.println((o instanceof Counter) + " " + (o instanceof Comparable) + " " + (o instanceof Runnable));
        Runnable r = new Runnable() { public void run() { System.out.println("anonymous runnable ran"); } };
        r.run();
    }
}
