package vj;

// Interface calls whose interface has one implementor among the loaded classes when their caller
// is compiled, then a second implementor (loaded by Class.forName) or a class that overrides the
// one implementation (made by a plain `new`). Each caller must reach the new method as soon as an
// object of the new class arrives.
public class ChaIntf {
    interface Shape {
        int area();
    }

    static class Square implements Shape {
        public int area() { return 4; }
    }

    // A second implementor: loaded by name only, once total is compiled.
    static class Circle implements Shape {
        public int area() { return 3; }
    }

    interface Sound {
        int pitch(int octave);
    }

    static class Bell implements Sound {
        public int pitch(int octave) { return 5 * octave; }
    }

    // Overrides the one implementation: made by a plain `new`, once ring is compiled.
    static class Gong extends Bell {
        public int pitch(int octave) { return 50 * octave; }
    }

    // Inherits pitch, but has Sound among its interfaces: Sound counts two implementors.
    static class Chime extends Bell {
    }

    static int total(Shape s, int n) {
        int t = 0;
        for (int i = 0; i < n; i++)
            t += s.area();
        return t;
    }

    static int ring(Sound s, int octave) {
        return s.pitch(octave) + 1;
    }

    static Object i_make(String name) {
        try {
            return Class.forName(name).newInstance();
        } catch (Exception e) {
            return e;
        }
    }

    // Typed Object, so that verifying this class loads none of them.
    static Object i_gong() { return new Gong(); }

    static Object i_chime() { return new Chime(); }

    public static void main(String[] args) {
        Shape sq = new Square();
        for (int i = 0; i < 4; i++)
            System.out.println("total " + total(sq, i));
        Object circle = i_make("vj.ChaIntf$Circle");
        System.out.println("forName " + circle.getClass().getName());
        System.out.println("total circle " + total((Shape) circle, 3));
        System.out.println("total square " + total(sq, 3));

        Sound bell = new Bell();
        for (int i = 1; i < 4; i++)
            System.out.println("ring " + ring(bell, i));
        System.out.println("ring chime " + ring((Sound) i_chime(), 2));
        System.out.println("ring gong " + ring((Sound) i_gong(), 2));
        System.out.println("ring bell " + ring(bell, 2));
    }
}
