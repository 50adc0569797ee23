package vj;

// Deleted after compiling.
public class LdGone {
    public int f(int x) {
        return x;
    }

    public double d(double x) {
        return x;
    }
}
