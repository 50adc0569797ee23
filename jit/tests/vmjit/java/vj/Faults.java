package vj;

// Division faults in compiled code: the divisions of the operation table by zero, caught by the
// interpreted caller and by compiled catchers; MIN / -1 in loops; a fault several compiled frames
// down; a null reference.
public class Faults {
    static int quotient(int a, int b) { return a / b; }
    static int remainder(int a, int b) { return a % b; }

    static int catchHere(int a, int b) {
        try {
            return a / b;
        } catch (ArithmeticException e) {
            return -999;
        }
    }

    static int catchCallee(int a, int b) {
        try {
            return quotient(a, b) + remainder(a, b);
        } catch (ArithmeticException e) {
            return -998;
        }
    }

    static int down(int n, int d) {
        if (n == 0)
            return 100 / d;
        return down(n - 1, d) + 1;
    }

    static int minLoop(int d) {
        int s = 0;
        for (int i = 0; i < 12; i++) {
            int x = Integer.MIN_VALUE + (i & 1);
            s += x / d + x % d;
            s ^= (x + i) / d;
        }
        return s;
    }

    // Values stay in registers across a call that fails; the caller goes on with them.
    static int afterFault(int a, int b, int c) {
        int x = a * 3, y = b - 7, z = c ^ 0x55;
        int r;
        try {
            r = quotient(x, b - b);
        } catch (ArithmeticException e) {
            r = x + y + z;
        }
        return r * 2 + x - y + z;
    }

    // Division by the constant 0: the throw is compiled in; the paths around it run on.
    static int byZero(int a) {
        if (a > 5)
            return a / 0;
        return a + 1;
    }
    static int remZero(int a) {
        if (a < -5)
            return a % 0;
        return a - 1;
    }
    static int catchZero(int a) {
        try {
            return a / 0 + 1;
        } catch (ArithmeticException e) {
            return a * 2;
        }
    }

    // A null reference in compiled code.
    static final class Box {
        int v;
        Box(int v) { this.v = v; }
    }
    static int field(Box b, int k) { return b.v * k + 1; }

    static void row(String name, int op) {
        StringBuilder line = new StringBuilder(name).append(':');
        for (int a : IntOps.EDGES) {
            try {
                line.append(' ').append(IntOps.bin(op, a, 0));
            } catch (ArithmeticException e) {
                line.append(" AE(").append(e.getMessage()).append(')');
            }
        }
        System.out.println(line);
    }

    public static void main(String[] args) {
        int[] ds = {0, 1, -1, 2, 0, -1, 3, 0};
        for (int round = 0; round < 2; round++) {
            StringBuilder line = new StringBuilder("round " + round + ":");
            for (int d : ds) {
                for (int a : new int[] {7, -7, Integer.MIN_VALUE, Integer.MAX_VALUE, 0}) {
                    try {
                        line.append(' ').append(quotient(a, d)).append('/').append(remainder(a, d));
                    } catch (ArithmeticException e) {
                        line.append(" AE");
                    }
                    line.append(' ').append(catchHere(a, d)).append(',').append(catchCallee(a, d));
                }
                line.append(" | ").append(minLoop(d == 0 ? -1 : d)).append(' ').append(afterFault(d, 5, 9));
            }
            System.out.println(line);
        }
        for (int op = 0; op < IntOps.BIN.length; op++) {
            if (IntOps.divides(op))
                row(IntOps.BIN[op], op);
        }
        StringBuilder zero = new StringBuilder("by zero:");
        for (int a = -8; a <= 8; a++) {
            try {
                zero.append(' ').append(byZero(a));
            } catch (ArithmeticException e) {
                zero.append(" AE(").append(e.getMessage()).append(')');
            }
            try {
                zero.append(' ').append(remZero(a));
            } catch (ArithmeticException e) {
                zero.append(" AE(").append(e.getMessage()).append(')');
            }
            zero.append(' ').append(catchZero(a));
        }
        System.out.println(zero);
        Box[] boxes = {new Box(3), null, new Box(-5), null};
        StringBuilder fields = new StringBuilder("fields:");
        for (int round = 0; round < 3; round++) {
            for (Box b : boxes) {
                try {
                    fields.append(' ').append(field(b, round));
                } catch (NullPointerException e) {
                    fields.append(" NPE");
                }
            }
        }
        System.out.println(fields);
        for (int n = 0; n < 4; n++) {
            try {
                System.out.println(down(n, 1) + " " + down(n + 2, 0));
            } catch (ArithmeticException e) {
                System.out.println("caught at depth " + n + ": " + e.getMessage());
            }
        }
    }
}
