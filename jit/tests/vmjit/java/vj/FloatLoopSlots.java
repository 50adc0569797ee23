package vj;

// A loop in a try region over six double and four float locals, every value of the body read
// from the array or from locals that slot colouring may give frame slots other locals share:
// compiled at its first call with every pass on, a register the loop's entry filled from such a
// slot must not stand for the element the division reads. The last call runs off the array's end
// inside the try.
public class FloatLoopSlots {
    static String m0(double[] a, int n, double p, float q) {
        double d0 = p, d1 = 1.5, d2 = -0.25, d3 = p * 2, d4 = 3, d5 = 0.1;
        float f0 = q, f1 = 2.5f, f2 = -1.25f, f3 = q * 3;
        String e = "";
        try {
            for (int i = 0; i < n; i++) {
                d3 = Math.abs(d5) / a[i + 2];
                d1 = -3.0 - (d4 + d3);
                d1 = a[i + 1] - a[i];
                d1 = (double) f3 - Math.sqrt(Math.abs(d4));
            }
        } catch (ArrayIndexOutOfBoundsException x) {
            e = " ! " + x.getMessage();
        }
        return d0 + " " + d1 + " " + d2 + " " + d3 + " " + d4 + " " + d5 + " " + f0 + " " + f1 + " " + f2 + " " + f3 + e;
    }

    static String show(double[] a) {
        StringBuilder b = new StringBuilder();
        for (double v : a)
            b.append(' ').append(v);
        return b.toString();
    }

    public static void main(String[] args) {
        for (int t = 0; t < 5; t++) {
            double[] a = new double[12];
            for (int i = 0; i < 12; i++)
                a[i] = i * 0.75 - 2 + t;
            int n = t == 4 ? 12 : 3 + 2 * t;
            System.out.println(m0(a, n, 0.3 + t, 1.75f - t) + " |" + show(a));
        }
    }
}
