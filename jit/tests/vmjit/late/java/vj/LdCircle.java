package vj;

public class LdCircle extends LdShape {
    static {
        System.out.println("init LdCircle");
    }

    LdCircle(int k) {
        super(k);
    }

    public int area(int x) {
        return 3 * x * x - k;
    }

    public double scale(double d) {
        return -d;
    }

    public float shrink(float f) {
        return f * f;
    }

    public long mix(long a, int b, long c) {
        return c - a;
    }

    public String name() {
        return "circle" + k;
    }

    public int size(int x) {
        return x + 100;
    }

    public double ratio(double a, double b) {
        return b - a;
    }

    public String toString() {
        return "LdCircle" + k;
    }
}
