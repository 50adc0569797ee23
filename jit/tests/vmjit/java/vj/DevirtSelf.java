package vj;

// A method that calls itself through its own slot on `this`: compiled while no loaded class
// overrides it, for receivers of its own class and of a subclass that keeps it; a subclass that
// overrides it (and calls it through `super`) is loaded later by name, and its instances must
// reach the override at every level of the recursion.
public class DevirtSelf {
    static class Walker {
        int bias;
        Walker(int bias) { this.bias = bias; }

        int steps(int n, int acc) {
            if (n <= 0)
                return acc + bias;
            return this.steps(n - 1, acc + n);
        }
    }

    // Keeps steps.
    static class Kid extends Walker {
        Kid() { super(7); }
    }

    // Loaded by name once steps is compiled.
    static class Loud extends Walker {
        public Loud() { super(1000); }

        int steps(int n, int acc) {
            return super.steps(n, acc * 2) + 1;
        }
    }

    static Object i_make(String name) {
        try {
            return Class.forName(name).newInstance();
        } catch (Exception e) {
            return e;
        }
    }

    public static void main(String[] args) {
        Walker w = new Walker(3);
        Walker k = new Kid();
        long t = 0;
        for (int i = 0; i < 20; i++)
            t += w.steps(i, 0) + k.steps(i, 1);
        System.out.println("steps " + t + " " + w.steps(100, 0) + " " + k.steps(50, 2));
        Walker loud = (Walker) i_make("vj.DevirtSelf$Loud");
        System.out.println("loud " + loud.steps(5, 1) + " " + loud.steps(0, 3));
        for (int i = 0; i < 10; i++)
            t += w.steps(i, 0) + loud.steps(i, 1) + k.steps(i, i);
        System.out.println("mixed " + t + " " + w.steps(30, 0));
    }
}
