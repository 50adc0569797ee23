package vj;

// This version is what the callers are compiled against; the program runs with the version in
// late/changed.
public class LdChanged {
    public int gone(int x) {
        return x;
    }

    public int nowStatic(int x) {
        return x;
    }

    public int nowPrivate(int x) {
        return x;
    }

    public double dgone(double d) {
        return d;
    }

    public static double sgoneD(double d) {
        return d;
    }

    public static float nowInstanceF(float f) {
        return f;
    }

    public int kept(int x) {
        return x + 1;
    }
}
