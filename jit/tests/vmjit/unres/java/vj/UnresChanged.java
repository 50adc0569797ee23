package vj;

// The version the callers are compiled against; the one they meet at run time differs.
public class UnresChanged {
    static {
        System.out.println("UnresChanged initialized");
    }

    public static int gone(int x) {
        return x;
    }

    public static int nowInstance(int x) {
        return x;
    }

    public static int hidden(int x) {
        return x;
    }

    public int nowStatic(int x) {
        return x;
    }
}
