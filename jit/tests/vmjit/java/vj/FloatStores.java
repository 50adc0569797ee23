package vj;

// Float and double results whose one use, a few operations later, is a store into an array
// element or a narrowing to float: the values printed as bits, with overflow to infinity,
// round-to-even ties, long mantissas, cancellation and signed zeros.
public class FloatStores {
    static void fstore(float a, float b, float c, float[] o) {
        float t = a * b;
        float u = t;
        float w = a - c;
        o[0] = u;
        o[1] = w / c;
    }
    static void dstore(double a, double b, double c, double[] o) {
        double t = a / b;
        double w = a + c;
        o[0] = t;
        o[1] = w * c;
    }
    static float dnarrow(double a, double b, float c) {
        double t = a * b;
        float k = c * c - c;
        float r = (float) t;
        return r + k;
    }

    // Results whose one use is a store of the same type right after them, and two whose value is
    // used again after its store (dagain) or widened before it (fwiden).
    static final class Holder { double d; float f; }
    static double sd;
    static float sf;
    static void dfield(Holder h, double a, double b) { h.d = a * b; }
    static void dstatic(double a, double b) { sd = a - b; }
    static void delem(double[] o, double a, double b) { o[1] = a / b; }
    static void ffield(Holder h, float a, float b) { h.f = a * b; }
    static void fstatic(float a, float b) { sf = a + b; }
    static void felem(float[] o, float a, float b) { o[1] = a / b; }
    static double dagain(double[] o, double a, double b) {
        double t = a * b;
        o[0] = t;
        return t;
    }
    static void fwiden(double[] o, float a, float b) { o[0] = a * b; }

    static String f(float v) { return Integer.toHexString(Float.floatToRawIntBits(v)); }
    static String d(double v) { return Long.toHexString(Double.doubleToRawLongBits(v)); }

    public static void main(String[] args) {
        float[] fs = {1.0f, 3.0f, 0.1f, 16777215.0f, 16777217.0f, 3.4e38f, -3.4e38f, 1.17549435e-38f,
                      7.0f, -0.0f, 1.0000001f, 0.33333334f, Float.MAX_VALUE, Float.MIN_VALUE};
        double[] ds = {1.0, 3.0, 0.1, 9007199254740991.0, 1.7e308, -1.7e308, 1e-280, 7.0, -0.0,
                       1.0000000000000002, 0.3333333333333333, 6.02e23, 2.5e-5};
        float[] fo = new float[2];
        double[] dout = new double[2];
        for (int rep = 0; rep < 3; rep++) {
            StringBuilder sb = new StringBuilder();
            for (float a : fs)
                for (float b : fs) {
                    fstore(a, b, 3.0f, fo);
                    sb.append(f(fo[0])).append(' ').append(f(fo[1])).append(';');
                }
            System.out.println("fstore " + sb.toString().hashCode() + " " + sb.length());
            sb.setLength(0);
            for (double a : ds)
                for (double b : ds) {
                    dstore(a, b, 7.0, dout);
                    sb.append(d(dout[0])).append(' ').append(d(dout[1])).append(';');
                    sb.append(f(dnarrow(a, b, 1.5f))).append(';');
                }
            System.out.println("dstore " + sb.toString().hashCode() + " " + sb.length());
        }
        Holder h = new Holder();
        for (int rep = 0; rep < 3; rep++) {
            StringBuilder sb = new StringBuilder();
            for (float a : fs)
                for (float b : fs) {
                    ffield(h, a, b);
                    fstatic(a, b);
                    felem(fo, a, b);
                    fwiden(dout, a, b);
                    sb.append(f(h.f)).append(' ').append(f(sf)).append(' ').append(f(fo[1])).append(' ')
                        .append(d(dout[0])).append(';');
                }
            for (double a : ds)
                for (double b : ds) {
                    dfield(h, a, b);
                    dstatic(a, b);
                    delem(dout, a, b);
                    double r = dagain(dout, a, b);
                    sb.append(d(h.d)).append(' ').append(d(sd)).append(' ').append(d(dout[1])).append(' ')
                        .append(d(dout[0])).append(' ').append(d(r)).append(';');
                }
            System.out.println("stores " + sb.toString().hashCode() + " " + sb.length());
        }
        dfield(h, 1.7e308, 10.0);
        delem(dout, 1.0, 3.0);
        ffield(h, 3.4e38f, 10.0f);
        felem(fo, 1.0f, 3.0f);
        System.out.println(d(h.d) + " " + d(dout[1]) + " " + f(h.f) + " " + f(fo[1]));
        fstore(16777215.0f, 3.0f, 3.0f, fo);
        System.out.println(f(fo[0]) + " " + f(fo[1]));
        fstore(3.4e38f, 10.0f, -0.0f, fo);
        System.out.println(f(fo[0]) + " " + f(fo[1]));
        dstore(1.0, 3.0, 7.0, dout);
        System.out.println(d(dout[0]) + " " + d(dout[1]));
        dstore(1.7e308, 1e-280, -1.7e308, dout);
        System.out.println(d(dout[0]) + " " + d(dout[1]));
        System.out.println(f(dnarrow(1.7e308, 1.7e308, 2.0f)) + " " + f(dnarrow(1.0000000000000002, 3.0, 0.5f)) + " " +
                           f(dnarrow(1e-280, 1e-280, -0.0f)));
    }
}
