package vj;

// Long compares for equality whose branch goes to a try region (its handler reads the method's
// locals) and whose fall-through goes to a loop, in methods whose first call goes on in compiled
// code from that loop and whose later calls enter the compiled code at its start. The compare
// tests the low words first and, when they differ, skips the high words' test to the
// fall-through; the branch to the try region writes the locals its handler reads back to memory
// first, and the loop, entered from memory (a transfer enters it too), reads them from there.
// The skip once went past those write-backs: the fall-through's state took the locals for
// written back, and the loop read what the slots held (an int local printed as garbage, a
// boolean as true). The compares: values computed from fields (the shape found by the random
// programs), two long parameters, a parameter and a constant, a parameter and a long static
// (read in place); inputs whose low words differ, whose high words differ, and equal ones.
// Every call prints the locals after the loop.
public class TransferLongEquals {
    static class Box {
        int v;
        Box(int v) { this.v = v; }
        public String toString() { return "B" + v; }
    }

    static long sl = 44L;
    static char[][] grid = new char[4][4];

    // The compare of the random program: an element of a char array and a shifted long static.
    static String fromFields(long a, long b, double p) {
        int i2 = 0;
        long l3 = 0;
        int i4 = 0;
        int i5 = 40;
        short s7 = 0;
        boolean z9 = false;
        double d11 = Double.NaN;
        Box[] boxes = new Box[16];
        if ((grid[3][3] & 8L) != (sl << -64L)) {
            while (++i4 < 31) ;
        } else {
            try {
                for (i5 = 0; i5 > -1; i5 -= 1) {
                }
            } catch (ClassCastException e) {
            }
            if (l3 == -119) for (i2 = 29; 1 < i2; i2--) ;
        }
        l3 = 15L;
        do {
            try {
                d11 = p;
            } catch (NegativeArraySizeException e) {
            }
            boxes[12] = new Box(i4 % 7);
        } while (++l3 < 16L);
        return "i2=" + i2 + " l3=" + l3 + " i4=" + i4 + " i5=" + i5 + " s7=" + s7 + " z9=" + z9 + " d11=" + d11 + " " + boxes[12];
    }

    // Two long parameters.
    static String pair(long a, long b, double p) {
        int i2 = 0;
        long l3 = 0;
        int i4 = 0;
        int i5 = 40;
        short s7 = 0;
        boolean z9 = false;
        double d11 = Double.NaN;
        Box[] boxes = new Box[16];
        if (a != b) {
            while (++i4 < 31) ;
        } else {
            try {
                for (i5 = 0; i5 > -1; i5 -= 1) {
                }
            } catch (ClassCastException e) {
            }
            if (l3 == -119) for (i2 = 29; 1 < i2; i2--) ;
        }
        l3 = 15L;
        do {
            try {
                d11 = p;
            } catch (NegativeArraySizeException e) {
            }
            boxes[12] = new Box(i4 % 7);
        } while (++l3 < 16L);
        return "i2=" + i2 + " l3=" + l3 + " i4=" + i4 + " i5=" + i5 + " s7=" + s7 + " z9=" + z9 + " d11=" + d11 + " " + boxes[12];
    }

    // A parameter and a constant whose words both differ from zero.
    static String constant(long a, long b, double p) {
        int i2 = 0;
        long l3 = 0;
        int i4 = 0;
        int i5 = 40;
        short s7 = 0;
        boolean z9 = false;
        double d11 = Double.NaN;
        Box[] boxes = new Box[16];
        if (a != 0x500000005L) {
            while (++i4 < 31) ;
        } else {
            try {
                for (i5 = 0; i5 > -1; i5 -= 1) {
                }
            } catch (ClassCastException e) {
            }
            if (l3 == -119) for (i2 = 29; 1 < i2; i2--) ;
        }
        l3 = 15L;
        do {
            try {
                d11 = p;
            } catch (NegativeArraySizeException e) {
            }
            boxes[12] = new Box(i4 % 7);
        } while (++l3 < 16L);
        return "i2=" + i2 + " l3=" + l3 + " i4=" + i4 + " i5=" + i5 + " s7=" + s7 + " z9=" + z9 + " d11=" + d11 + " " + boxes[12];
    }

    // A parameter and the static, set by the caller to the second input.
    static String field(long a, long b, double p) {
        int i2 = 0;
        long l3 = 0;
        int i4 = 0;
        int i5 = 40;
        short s7 = 0;
        boolean z9 = false;
        double d11 = Double.NaN;
        Box[] boxes = new Box[16];
        if (a != sl) {
            while (++i4 < 31) ;
        } else {
            try {
                for (i5 = 0; i5 > -1; i5 -= 1) {
                }
            } catch (ClassCastException e) {
            }
            if (l3 == -119) for (i2 = 29; 1 < i2; i2--) ;
        }
        l3 = 15L;
        do {
            try {
                d11 = p;
            } catch (NegativeArraySizeException e) {
            }
            boxes[12] = new Box(i4 % 7);
        } while (++l3 < 16L);
        return "i2=" + i2 + " l3=" + l3 + " i4=" + i4 + " i5=" + i5 + " s7=" + s7 + " z9=" + z9 + " d11=" + d11 + " " + boxes[12];
    }

    public static void main(String[] args) {
        // (each method's first call is in the interpreter, in the first round: its loop goes on
        // in compiled code)
        long[][] inputs = {{1, 1L << 32}, {2, 3}, {5, 0x500000005L}, {0x500000005L, 0x500000005L}, {-1, -1},
                {-1L << 32, 0}, {7, 7 | 1L << 32}};
        for (int k = 0; k < 3 * inputs.length; k++) {
            long a = inputs[k % inputs.length][0], b = inputs[k % inputs.length][1];
            double p = k - 1.5;
            sl = 44L;
            String r1 = fromFields(a, b, p), r2 = pair(a, b, p), r3 = constant(a, b, p);
            sl = b;
            String r4 = field(a, b, p);
            System.out.println(a + " " + b + ": fromFields " + r1 + "\n  pair " + r2 + "\n  constant " + r3 + "\n  field " + r4);
        }
    }
}
