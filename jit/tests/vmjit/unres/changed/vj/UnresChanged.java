package vj;

// The version met at run time: gone() is gone, nowInstance() is an instance method, hidden()
// is private, nowStatic() is static.
public class UnresChanged {
    static {
        System.out.println("UnresChanged initialized");
    }

    public int nowInstance(int x) {
        return x;
    }

    private static int hidden(int x) {
        return x;
    }

    public static int nowStatic(int x) {
        return x;
    }
}
