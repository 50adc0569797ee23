// Calls through interface sites in a loop: a site that always sees one class, one that
// alternates between two, and one that cycles through four, plus a default method.
public class ICallLoop {
    interface Shape {
        int area(int k);

        default int twice(int k) { return 2 * area(k); }
    }

    static final class Sq implements Shape { public int area(int k) { return k * k; } }
    static final class Tw implements Shape { public int area(int k) { return k + k; } }
    static final class Ng implements Shape { public int area(int k) { return -k; } }
    static final class Od implements Shape { public int area(int k) { return k | 1; } }

    static int mono(Shape s, int n) {
        int sum = 0;
        for (int i = 0; i < n; i++)
            sum += s.area(i);
        return sum;
    }

    static int bi(Shape a, Shape b, int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) {
            Shape s = (i & 1) == 0 ? a : b;
            sum += s.area(i) + s.twice(i);
        }
        return sum;
    }

    static int mega(Shape a, Shape b, Shape c, Shape d, int n) {
        int sum = 0;
        for (int i = 0; i < n; i++) {
            int j = i & 3;
            Shape s = j == 0 ? a : j == 1 ? b : j == 2 ? c : d;
            sum += s.area(i);
        }
        return sum;
    }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 1000000;
        Shape a = new Sq(), b = new Tw(), c = new Ng(), d = new Od();
        int m = 0, t = 0, g = 0;
        // Many rounds of short loops: a method runs compiled from an early call on.
        for (int r = 0; r < 100; r++) {
            m += mono(a, n);
            t += bi(a, b, n);
            g += mega(a, b, c, d, n);
        }
        System.out.println("mono " + m + " bi " + t + " mega " + g);
    }
}
