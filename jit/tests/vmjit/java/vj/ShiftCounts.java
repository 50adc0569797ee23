package vj;

// Shift counts made by conversions: a long, float or double value converted to long (or int) and
// used as the count of an int or long shift (<<, >>, >>>), inside a nest of two counted loops that
// the optimizer unrolls, with values where every bit of the count shows in the result (counts
// below 0, above the width, from NaN and out-of-range floating-point values). The long shifts by
// a converted count once shifted by a count read from a slot nothing had written: the copy of the
// converted count went, taken for dead, as the shift's result took over its slot. Each shape is a
// method; the table calls each with every row of values, three times over.
public class ShiftCounts {
    static final long[] A = {0x7123456789ABCDEFL, -0x123456789ABL, 12530, 0x8000000000000001L};
    static final double[] C0 = {42, -3, 1e30, 63.9};
    static final double[] C1 = {13, 70, Double.NaN, -64.5};

    // The counts are constants once propagated: 12530 >> 42 is 0 (the first shift of the nest),
    // then 0 >> 0.
    static long fromDoubleConstant() {
        int i, j;
        long a = 12530, s = 0;
        double d = 42;
        for (i = 1; i < 3; ++i) {
            for (j = 1; j < 3; j++)
                s -= a >> (long) d;
            a = 0;
            d = 0;
        }
        return s;
    }

    static long leftFromFloatConstant() {
        long a = 0x7123456789ABCDEFL, s = 0;
        float d = 37.5f;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a << (long) d);
            a = -a;
            d = -1;
        }
        return s;
    }

    static long unsignedFromDoubleConstant() {
        long a = -0x123456789ABL, s = 0;
        double d = 1e30;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >>> (long) d);
            a = a * 3 + 1;
            d = 65;
        }
        return s;
    }

    static long shlLongD(long a0, double c0, double c1) {
        long a = a0, s = 0;
        double c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a << (long) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static long shlLongF(long a0, float c0, float c1) {
        long a = a0, s = 0;
        float c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a << (long) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static long shlLongDi(long a0, double c0, double c1) {
        long a = a0, s = 0;
        double c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a << (int) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static long shlLongL(long a0, long c0, long c1) {
        long a = a0, s = 0;
        long c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a << c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static int shlIntD(int a0, double c0, double c1) {
        int a = a0, s = 0;
        double c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a << (long) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static int shlIntFi(int a0, float c0, float c1) {
        int a = a0, s = 0;
        float c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a << (int) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static long shrLongD(long a0, double c0, double c1) {
        long a = a0, s = 0;
        double c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >> (long) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static long shrLongF(long a0, float c0, float c1) {
        long a = a0, s = 0;
        float c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >> (long) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static long shrLongDi(long a0, double c0, double c1) {
        long a = a0, s = 0;
        double c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >> (int) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static long shrLongL(long a0, long c0, long c1) {
        long a = a0, s = 0;
        long c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >> c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static int shrIntD(int a0, double c0, double c1) {
        int a = a0, s = 0;
        double c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >> (long) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static int shrIntFi(int a0, float c0, float c1) {
        int a = a0, s = 0;
        float c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >> (int) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static long ushrLongD(long a0, double c0, double c1) {
        long a = a0, s = 0;
        double c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >>> (long) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static long ushrLongF(long a0, float c0, float c1) {
        long a = a0, s = 0;
        float c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >>> (long) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static long ushrLongDi(long a0, double c0, double c1) {
        long a = a0, s = 0;
        double c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >>> (int) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static long ushrLongL(long a0, long c0, long c1) {
        long a = a0, s = 0;
        long c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >>> c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static int ushrIntD(int a0, double c0, double c1) {
        int a = a0, s = 0;
        double c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >>> (long) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static int ushrIntFi(int a0, float c0, float c1) {
        int a = a0, s = 0;
        float c = c0;
        for (int i = 1; i < 3; ++i) {
            for (int j = 1; j < 3; j++)
                s = s * 31 + (a >>> (int) c);
            a = a * 3 + 1;
            c = c1;
        }
        return s;
    }

    static void table() {
        for (int r = 0; r < C0.length; r++)
            System.out.println("shlLongD " + r + " " + shlLongD(A[r], C0[r], C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("shlLongF " + r + " " + shlLongF(A[r], (float) C0[r], (float) C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("shlLongDi " + r + " " + shlLongDi(A[r], C0[r], C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("shlLongL " + r + " " + shlLongL(A[r], (long) C0[r], (long) C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("shlIntD " + r + " " + shlIntD((int) A[r], C0[r], C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("shlIntFi " + r + " " + shlIntFi((int) A[r], (float) C0[r], (float) C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("shrLongD " + r + " " + shrLongD(A[r], C0[r], C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("shrLongF " + r + " " + shrLongF(A[r], (float) C0[r], (float) C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("shrLongDi " + r + " " + shrLongDi(A[r], C0[r], C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("shrLongL " + r + " " + shrLongL(A[r], (long) C0[r], (long) C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("shrIntD " + r + " " + shrIntD((int) A[r], C0[r], C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("shrIntFi " + r + " " + shrIntFi((int) A[r], (float) C0[r], (float) C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("ushrLongD " + r + " " + ushrLongD(A[r], C0[r], C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("ushrLongF " + r + " " + ushrLongF(A[r], (float) C0[r], (float) C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("ushrLongDi " + r + " " + ushrLongDi(A[r], C0[r], C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("ushrLongL " + r + " " + ushrLongL(A[r], (long) C0[r], (long) C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("ushrIntD " + r + " " + ushrIntD((int) A[r], C0[r], C1[r]));
        for (int r = 0; r < C0.length; r++)
            System.out.println("ushrIntFi " + r + " " + ushrIntFi((int) A[r], (float) C0[r], (float) C1[r]));
    }

    public static void main(String[] args) {
        for (int rep = 0; rep < 3; rep++) {
            System.out.println("constants " + fromDoubleConstant() + " " + leftFromFloatConstant() + " "
                    + unsignedFromDoubleConstant());
            table();
        }
    }
}
