// Calls between interpreted and compiled methods (the test compiler installs hand-made code for
// the methods below main's helpers), exceptions across them and faults in compiled code.
public class RtDemo implements RtShape {
    static int sum6(int a, int b, int c, int d, int e, int f) {
        return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f;
    }

    static int fib(int n) {
        return n < 2 ? n : fib(n - 1) + fib(n - 2);
    }

    static int quot(int a, int b) {
        return a / b;
    }

    static int viaInterp(int a, int b) {
        return helper(a, b) + 1;
    }

    static int helper(int a, int b) {
        if (b == 0) {
            throw new IllegalStateException("b is zero");
        }
        return a * b;
    }

    static long lsub(long a, int b, long c) {
        return a - c + b;
    }

    static int length(int[] a) {
        return a.length;
    }

    static void rethrow(RuntimeException t) {
        throw t;
    }

    int side = 1;

    public int area() {
        return side;
    }

    static int areaOf(RtDemo d) {
        return d.area() + 100;
    }

    static int areaOfShape(RtShape s) {
        return s.area() + 1000;
    }

    public static void main(String[] args) {
        for (int i = 0; i < 5; i++) {
            System.out.println("round " + i);
            System.out.println(sum6(1, 2, 3, 4, 5, 6 + i));
            System.out.println(fib(12 + i));
            System.out.println(quot(100, 7 - i));
            System.out.println(quot(Integer.MIN_VALUE, -1));
            try {
                System.out.println(quot(1, 0));
            } catch (ArithmeticException e) {
                System.out.println("caught " + e);
            }
            System.out.println(viaInterp(6, 7 + i));
            try {
                viaInterp(1, 0);
            } catch (IllegalStateException e) {
                System.out.println("caught " + e.getMessage());
            }
            System.out.println(lsub(0x123456789AL, -5 - i, -0x2000000001L + i));
            System.out.println(length(new int[i + 3]));
            try {
                length(null);
            } catch (NullPointerException e) {
                System.out.println("caught " + e);
            }
            try {
                rethrow(new UnsupportedOperationException("round " + i));
            } catch (UnsupportedOperationException e) {
                System.out.println("caught " + e.getMessage());
            }
            try {
                rethrow(null);
            } catch (NullPointerException e) {
                System.out.println("caught " + e);
            }
            System.out.println(areaOf(new RtDemo()));
            System.out.println(areaOf(new RtDemoSquare(i + 3)));
            try {
                areaOf(null);
            } catch (NullPointerException e) {
                System.out.println("caught " + e);
            }
            System.out.println(areaOfShape(new RtDemoSquare(i + 2)));
            System.out.println(areaOfShape(new RtCircle()));
            try {
                areaOfShape(null);
            } catch (NullPointerException e) {
                System.out.println("caught " + e);
            }
        }
    }
}

class RtDemoSquare extends RtDemo {
    RtDemoSquare(int s) {
        side = s;
    }

    public int area() {
        return side * side;
    }
}

interface RtShape {
    int area();
}

class RtCircle implements RtShape {
    public int area() {
        return 314;
    }
}
