package vj;

// A double copied before an inner loop that writes the copy's source, a write the compiled code
// drops as dead (nothing in the loop reads the source after it). The first call goes on in
// compiled code from the inner loop, after the interpreter made that write: copy propagation once
// took the copy as holding at the loop's head on the way from the interpreter too, and the
// element store read the source the interpreter had overwritten in place of the copy.
public class TransferCopies {
    static double mix(double x, float y) {
        return x - y * 3.0;
    }

    static String m0(double[] a, int n, double p, float q) {
        double d3 = q * 1.0E-300;
        double d4 = mix(p, q);
        double d5 = (double) (float) p;
        float f4 = -0.0f;
        for (int i = 0; i < n; i++) {
            d3 = d4;
            try {
                for (int j = n - 1; j >= 0; j--) {
                    double z = d5 - p;
                    a[i + 1] = d3;
                    d4 = z;
                }
            } catch (ArrayIndexOutOfBoundsException e) {
            }
            d4 = f4;
        }
        return d3 + " " + d4 + " " + d5;
    }

    static String show(double[] a) {
        StringBuilder s = new StringBuilder();
        for (double v : a)
            s.append(' ').append(v);
        return s.toString();
    }

    public static void main(String[] args) {
        double[] a = new double[9];
        System.out.println(m0(a, 4, -2.25, -7.0f) + " |" + show(a));
        for (int t = 0; t < 4; t++) {
            a = new double[9];
            System.out.println(m0(a, 3 + 2 * t, 1.5 - t, 0.5f + t) + " |" + show(a));
        }
    }
}
