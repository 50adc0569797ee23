package st;

// Methods with branches, joins that carry a value, loops and handlers.
public class Flow {
    // One local, and an operand stack ten ints deep: the quadruple form has many more locals.
    static int deep(int a) {
        return a + (a * (a + (a * (a + (a * (a + (a * (a + (a * a)))))))));
    }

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

    // An instance method with int, double, long and reference arguments, a handler and two
    // joins that carry values (one on the fp stack, one on the int stack).
    int entry(int k, double d, long l, Object o) {
        try {
            double x = d + (k > 0 ? d : 1.0);
            return (int) x + (o == null ? 1 : 2) + (int) l;
        } catch (RuntimeException e) {
            return -1;
        }
    }

    static long sum(long[] a) {
        long s = 0;
        for (long v : a)
            s += v;
        return s;
    }
}
