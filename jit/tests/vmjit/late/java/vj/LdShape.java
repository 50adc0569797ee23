package vj;

// Receivers of the late calls: these classes are not on the class path when their callers are
// compiled (the program puts them there later), so the callers' calls are settled when they
// first run.
public abstract class LdShape implements LdSized {
    static {
        System.out.println("init LdShape");
    }

    final int k;

    LdShape(int k) {
        this.k = k;
    }

    public abstract int area(int x);

    public double scale(double d) {
        return d * 2.5 + k;
    }

    public float shrink(float f) {
        return f / 4.0f - k;
    }

    public long mix(long a, int b, long c) {
        return a * b - c + k;
    }

    public final int fin(int x) {
        return x * 1000 + k;
    }

    public String name() {
        return "shape" + k;
    }

    // size(int) is inherited from LdSized and not declared here: a call of s.size() names an
    // interface method through a class.
}
