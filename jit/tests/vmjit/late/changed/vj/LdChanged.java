package vj;

// The version the program runs with: gone and dgone removed, nowStatic static, nowPrivate
// private, sgoneD removed, nowInstanceF an instance method.
public class LdChanged {
    public static int nowStatic(int x) {
        return x;
    }

    private int nowPrivate(int x) {
        return x;
    }

    public float nowInstanceF(float f) {
        return f;
    }

    public int kept(int x) {
        return x + 1;
    }
}
