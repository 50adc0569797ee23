package ic;

// Call sites of every kind the inlining checks tell apart, and the callees they reach.
public class Sites implements Runnable {
    int f;
    static int sf;

    // ---- callees ----
    static int tiny(int x) { return x + 1; }

    static synchronized int syncd(int x) { return x + sf; }

    static int guarded(int x) {
        try {
            return 100 / x;
        } catch (ArithmeticException e) {
            return 0;
        }
    }

    static native int nat(int x);

    private int priv(int x) { return x + f; }

    int virt(int x) { return x * 2; }

    public void run() { f++; }

    static void empty() { }

    static int looping(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += i * sf;
        return s;
    }

    static int big(int a, int b, int c) {
        int s = 0;
        s += a * b + c; s -= b * c + a; s ^= c * a + b; s += a * b + c; s -= b * c + a; s ^= c * a + b;
        s += a * b + c; s -= b * c + a; s ^= c * a + b; s += a * b + c; s -= b * c + a; s ^= c * a + b;
        return s;
    }

    // ---- callers ----
    int direct(int x) {
        int s = tiny(x);
        s += syncd(x);
        s += guarded(x);
        s += nat(x);
        s += priv(x);
        empty();
        s += big(x, x, x);
        return s + Math.abs(s);
    }

    int dispatched(Runnable r, int x) {
        r.run();
        return virt(x);
    }

    static int recurse(int n) { return n <= 0 ? 0 : recurse(n - 1) + 1; }

    static int inTry(int x) {
        try {
            return tiny(x) + syncd(x);
        } catch (RuntimeException e) {
            return guarded(x);
        }
    }

    static int inLoop(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += tiny(i) + guarded(i);
        return s + tiny(s);
    }

    static int exceptional(int x) { return SiteCheckingException.code(x) + Short.code(x); }

    static Class<?> reflective(String name) throws ClassNotFoundException { return Class.forName(name); }

    static Object fresh() { return new Object(); }

    static int unresolved(int x) { return Later.value(x); }

    // calls of a method of Object, on the receiver and on another object
    int selfHash() { return hashCode(); }

    static int otherHash(Object o) { return o.hashCode(); }

    int argHash(Object o) { return o.hashCode() + f; }
}
