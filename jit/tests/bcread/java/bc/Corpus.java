package bc;

// Methods whose bytecode the compiler's prescan and pre-resolution read.
public class Corpus {
    int f;
    static int sf;

    public static int id(int x) { return x; }

    public static void nothing() { }

    public static long longId(long x) { return x; }

    public static int loop(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += i;
        return s;
    }

    public static int branchy(int x) {
        if (x > 10)
            return 1;
        if ((x & 1) == 0)
            return 2;
        return 3;
    }

    public static int sw(int x) {
        switch (x) {
        case 1: return 10;
        case 2: return 20;
        case 3: return 30;
        default: return 0;
        }
    }

    public static int bigSwitch(int x) {
        switch (x) {
        case 0: return id(1); case 1: return 11; case 2: return 12; case 3: return 13; case 4: return 14;
        case 5: return 15; case 6: return 16; case 7: return 17; case 8: return 18; case 9: return 19;
        case 10: return 20; case 11: return 21; case 12: return 22; case 13: return 23; case 14: return 24;
        case 15: return 25; case 16: return 26; case 17: return 27; case 18: return 28; case 19: return 29;
        case 20: return 30; case 21: return 31; case 22: return 32; case 23: return 33; case 24: return 34;
        default: return 0;
        }
    }

    public static int lsw(int x) {
        switch (x) {
        case 1: return 10;
        case 100: return 20;
        case 1000: return 30;
        default: return 0;
        }
    }

    public static int calls(int x) { return id(x) + Helper.twice(x + 1) + Math.abs(x); }

    public int handler(int[] a) {
        try {
            return a[0];
        } catch (RuntimeException e) {
            return -1;
        }
    }

    public static Object alloc() { return new Object(); }

    public synchronized int sync() { return f; }

    public static String str() { return "hello"; }

    public int field() { return f + sf; }

    public int virt(Object o) { return o.hashCode() + f; }

    public static int loopCalls(int n) {
        int s = id(n);
        for (int i = 0; i < n; i++)
            s += id(i);
        return s + id(s);
    }

    public static int hashOf(int x) { return new Object().hashCode() > 0 ? x : -x; }
}
