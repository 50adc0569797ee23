package st;

// Methods with branches, joins that carry a value, loops and handlers.
public class Flow {
    static int loop(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += i;
        return s;
    }

    static int distance(int a, int b) {
        return a > b ? a - b : b - a;
    }

    static int first(int[] a) {
        try {
            return a[0];
        } catch (RuntimeException e) {
            return -1;
        }
    }

    static float mixed(int i, float f) {
        float g = i;
        int j = (int) f;
        return g + j;
    }

    static long sum(long[] a) {
        long s = 0;
        for (long v : a)
            s += v;
        return s;
    }
}
