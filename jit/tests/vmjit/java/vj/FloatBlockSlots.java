package vj;

// An in-place radix-2 transform of complex data whose twiddle factor is advanced in a block of
// its own: javac gives the block's two doubles the slots 19-20 and 21-22, and once the block
// has closed the next loop's ints take 19, 20 and 21 and its first double 22-23. Compiled at its
// third call with every optional pass off (no renaming keeps the locals apart), each write of an
// int or a double into those words must drop any x87 register still bound to a double of the
// block that overlaps them.
public class FloatBlockSlots {
    static int log2(int n) {
        int k = 0;
        while ((1 << k) < n)
            k++;
        return k;
    }

    // sin(x) for |x| <= pi by its series: plain arithmetic, the same on every runtime.
    static double sine(double x) {
        double term = x, sum = x;
        for (int k = 1; k < 12; k++) {
            term = -term * x * x / ((2 * k) * (2 * k + 1));
            sum += term;
        }
        return sum;
    }

    // Pairs (re, im) put in bit-reversed order.
    static void reorder(double[] data) {
        int n = data.length / 2;
        for (int i = 0, j = 0; i < n - 1; i++) {
            if (i < j) {
                double re = data[2 * i], im = data[2 * i + 1];
                data[2 * i] = data[2 * j];
                data[2 * i + 1] = data[2 * j + 1];
                data[2 * j] = re;
                data[2 * j + 1] = im;
            }
            int k = n >> 1;
            while (k <= j) {
                j -= k;
                k >>= 1;
            }
            j += k;
        }
    }

    static void transform(double[] data, int direction) {
        int n = data.length / 2;
        int logn = log2(n);
        reorder(data);
        for (int bit = 0, dual = 1; bit < logn; bit++, dual *= 2) {
            double wr = 1.0;
            double wi = 0.0;
            double theta = 2.0 * direction * Math.PI / (2.0 * dual);
            double s = sine(theta);
            double t = sine(theta / 2.0);
            double s2 = 2.0 * t * t;
            for (int b = 0; b < n; b += 2 * dual) {
                int i = 2 * b;
                int j = 2 * (b + dual);
                double dr = data[j];
                double di = data[j + 1];
                data[j] = data[i] - dr;
                data[j + 1] = data[i + 1] - di;
                data[i] += dr;
                data[i + 1] += di;
            }
            for (int a = 1; a < dual; a++) {
                {
                    double nr = wr - s * wi - s2 * wr;
                    double ni = wi + s * wr - s2 * wi;
                    wr = nr;
                    wi = ni;
                }
                for (int b = 0; b < n; b += 2 * dual) {
                    int i = 2 * (b + a);
                    int j = 2 * (b + a + dual);
                    double zr = data[j];
                    double zi = data[j + 1];
                    double dr = wr * zr - wi * zi;
                    double di = wr * zi + wi * zr;
                    data[j] = data[i] - dr;
                    data[j + 1] = data[i + 1] - di;
                    data[i] += dr;
                    data[i + 1] += di;
                }
            }
        }
    }

    public static void main(String[] args) {
        for (int r = 0; r < 5; r++) {
            double[] data = new double[32];
            for (int k = 0; k < data.length; k++)
                data[k] = ((k * 7 + r * 3) % 11) * 0.25 - 1.0;
            transform(data, -1);
            StringBuilder out = new StringBuilder("transform " + r + ":");
            double sum = 0;
            for (double v : data) {
                out.append(' ').append(v);
                sum += v * v;
            }
            System.out.println(out);
            System.out.println("energy " + sum);
        }
    }
}
