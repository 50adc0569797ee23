package vj;

// Methods with jsr/ret subroutines (written in jasmin, vj.SubroutineShapes), called often enough
// to run compiled: each call's result, and a checksum of all of them.
public class Subroutines {
    public static void main(String[] args) {
        int[] divisors = {0, 1, 3, -7, 0, 100, 101};
        long h = 0;
        for (int r = 0; r < 30; r++) {
            for (int d : divisors) {
                int v = SubroutineShapes.handlerInSub(d + (r & 1));
                h = h * 31 + v;
                if (r >= 28)
                    System.out.println("handlerInSub " + (d + (r & 1)) + " " + v);
            }
        }
        int[][] args3 = {{1, 2, 0}, {2, 1, 2}, {5, 0, 1}, {-1, -1, 2}, {3, 4, 3}, {0, 0, -1}, {7, -3, 1}};
        for (int r = 0; r < 30; r++) {
            for (int[] a : args3) {
                String s;
                try {
                    long v = SubroutineShapes.longSub(a[0], a[1] + (r & 1), a[2]);
                    h = h * 31 + v;
                    s = Long.toString(v);
                } catch (RuntimeException e) {
                    h = h * 31 + e.getClass().getName().length();
                    s = e.getClass().getName();
                }
                if (r >= 28)
                    System.out.println("longSub " + a[0] + " " + (a[1] + (r & 1)) + " " + a[2] + " " + s);
            }
        }
        Comparable[] left = {"apple", "pear", Integer.valueOf(3), Integer.valueOf(-8), "fig"};
        Object[] right = {"apricot", "pear", Integer.valueOf(5), Integer.valueOf(-9), "figs"};
        for (int r = 0; r < 30; r++) {
            for (int k = 0; k < left.length; k++) {
                int v = SubroutineShapes.afterInterfaceCall(left[k], right[k]);
                h = h * 31 + v;
                if (r == 29)
                    System.out.println("afterInterfaceCall " + left[k] + " " + right[k] + " " + v);
            }
        }
        System.out.println(h);
    }
}
