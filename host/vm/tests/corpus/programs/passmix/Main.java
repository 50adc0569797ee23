package passmix;

import java.util.ArrayList;
import java.util.List;

// Methods that every optimisation pass works on at once: string formatting (a parser with
// inlined list appends and string slicing in its loops) and overriding methods that call their
// super versions and build strings.
public class Main {
    static abstract class Shape {
        static int created;
        final String name;
        Shape(String name) { this.name = name; created++; describe(); }
        abstract double area();
        void describe() { System.out.println("Shape.describe " + name); }
    }

    static class Rect extends Shape {
        final double w, h;
        Rect(double w, double h) { this("rect", w, h); }
        Rect(String n, double w, double h) { super(n); this.w = w; this.h = h; }
        double area() { return w * h; }
        @Override void describe() { System.out.println("Rect.describe " + name + " w=" + w); }
    }

    static class Square extends Rect {
        Square(double s) { super("square", s, s); }
        @Override void describe() { super.describe(); System.out.println("Square.describe"); }
    }

    static int guarded(int a, int b) {
        try {
            return a + b;
        } catch (RuntimeException e) {
            return -1;
        }
    }

    public static void main(String[] args) {
        List<Shape> shapes = new ArrayList<>();
        for (int i = 0; i < 6; i++) {
            shapes.add(i % 2 == 0 ? new Rect(i, i + 1) : new Square(i));
        }
        double total = 0;
        for (Shape s : shapes) {
            s.describe();
            total += s.area();
        }
        System.out.println("total " + total + " created " + Shape.created);
        int sum = 0;
        for (int i = 0; i < 10; i++) sum += guarded(i, sum);
        System.out.println("sum " + sum);
        for (int i = 0; i < 8; i++) {
            System.out.println(String.format("%d|%-6s|%5.2f|%x|%08.3f|%s%%", i, "ab" + i, i * 1.25, i * 255, i / 3.0, i % 2 == 0));
        }
    }
}
