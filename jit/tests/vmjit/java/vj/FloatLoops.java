package vj;

// Loops of float and double arithmetic over locals, array elements and fields: sums of squares,
// a dot product, a scalar recurrence and an n-body step. Without arguments the program prints
// the raw bits of each kernel's results (values that overflow, underflow to subnormals, carry
// NaNs and signed zeros among them), the kernels compiled after their first calls. With
// arguments "KERNEL N REPS" it warms the kernel up on a short input, then runs it REPS times
// over N elements (or N turns) and prints its last result: guest instruction counts of two
// sizes give the cost of one turn of the kernel's loop.
public class FloatLoops {
    static double sumSq(double[] a) {
        double s = 0;
        for (int i = 0; i < a.length; i++)
            s += a[i] * a[i];
        return s;
    }

    static float sumSqF(float[] a) {
        float s = 0;
        for (int i = 0; i < a.length; i++)
            s += a[i] * a[i];
        return s;
    }

    static double dot(double[] a, double[] b) {
        double s = 0;
        for (int i = 0; i < a.length; i++)
            s += a[i] * b[i];
        return s;
    }

    // The logistic map: nothing in the loop can fault.
    static double recurrence(double x, int n) {
        for (int i = 0; i < n; i++)
            x = 3.9 * x * (1.0 - x);
        return x;
    }

    static final class Body {
        double x, y, z, vx, vy, vz, mass;
    }

    static void advance(Body[] bs, double dt) {
        for (int i = 0; i < bs.length; i++) {
            Body b = bs[i];
            for (int j = i + 1; j < bs.length; j++) {
                Body c = bs[j];
                double dx = b.x - c.x, dy = b.y - c.y, dz = b.z - c.z;
                double d2 = dx * dx + dy * dy + dz * dz;
                double mag = dt / (d2 * Math.sqrt(d2));
                b.vx -= dx * c.mass * mag;
                b.vy -= dy * c.mass * mag;
                b.vz -= dz * c.mass * mag;
                c.vx += dx * b.mass * mag;
                c.vy += dy * b.mass * mag;
                c.vz += dz * b.mass * mag;
            }
        }
        for (Body b : bs) {
            b.x += dt * b.vx;
            b.y += dt * b.vy;
            b.z += dt * b.vz;
        }
    }

    // Exceptions thrown while float and double values are held on the x87 stack: a bad index
    // caught in the method itself (its handler reads the values of the moment), a null body and
    // a division by zero that leave to the caller.
    static double sumUntilBad(double[] a, int[] idx) {
        double s = 0, t = 1, last = -1;
        try {
            for (int i = 0; i < idx.length; i++) {
                last = a[idx[i]];
                s += last * 2.0;
                t *= 1.5;
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            return s + t * 1000 + last * 1e6;
        }
        return s - t + last;
    }

    static double weighted(Body[] bs) {
        double s = 0;
        for (int i = 0; i < bs.length; i++)
            s += bs[i].x * bs[i].mass;
        return s;
    }

    static double shares(double[] a, int d) {
        double s = 0.5;
        for (int i = 0; i < a.length; i++)
            s = s * a[i] + 100 / (d - i);
        return s;
    }

    static String faults(int round) {
        double[] a = doubles(10, 0.5 + round);
        StringBuilder sb = new StringBuilder();
        sb.append(h(sumUntilBad(a, new int[] {1, 2, 3, 4 + round, 40, 5}))).append(' ');
        sb.append(h(sumUntilBad(a, new int[] {9, 8, -1}))).append(' ');
        sb.append(h(sumUntilBad(a, new int[] {0, 1}))).append(' ');
        Body[] bs = bodies(4);
        bs[round % 4] = null;
        double s = 0.25 + round;
        try {
            s = s * 3 + weighted(bs);
        } catch (NullPointerException e) {
            sb.append("npe ");
        }
        sb.append(h(s)).append(' ');
        try {
            s = s / 7 + shares(a, 3 + round);
        } catch (ArithmeticException e) {
            sb.append("div ");
        }
        sb.append(h(s));
        return sb.toString();
    }

    static Body[] bodies(int n) {
        Body[] bs = new Body[n];
        for (int i = 0; i < n; i++) {
            Body b = new Body();
            b.x = 1.5 * i - 2.25;
            b.y = 0.75 * i * i - 1.0;
            b.z = 0.125 * (i % 3) - 0.1;
            b.vx = 0.01 * i;
            b.vy = -0.02 * i;
            b.vz = 0.005;
            b.mass = 39.47 / (i + 1);
            bs[i] = b;
        }
        return bs;
    }

    static double[] doubles(int n, double scale) {
        double[] a = new double[n];
        for (int i = 0; i < n; i++)
            a[i] = (i % 7 - 3) * scale + i * 1e-3;
        return a;
    }

    static float[] floats(int n, float scale) {
        float[] a = new float[n];
        for (int i = 0; i < n; i++)
            a[i] = (i % 5 - 2) * scale + i * 1e-3f;
        return a;
    }

    // a's elements from its end, every other one negated in odd rounds.
    static double[] reversed(double[] a, int round) {
        double[] b = new double[a.length];
        for (int i = 0; i < a.length; i++)
            b[i] = (round % 2 == 1 && i % 2 == 1 ? -1 : 1) * a[a.length - 1 - i];
        return b;
    }

    static String h(double d) { return Long.toHexString(Double.doubleToRawLongBits(d)); }
    static String h(float f) { return Integer.toHexString(Float.floatToRawIntBits(f)); }

    static String bodyBits(Body[] bs) {
        StringBuilder sb = new StringBuilder();
        for (Body b : bs)
            sb.append(h(b.x)).append(' ').append(h(b.vy)).append(' ').append(h(b.z)).append(';');
        return sb.toString();
    }

    static void measure(String kernel, int n, int reps) {
        String out = "";
        switch (kernel) {
        case "sumSq": {
            double[] a = doubles(n, 0.5);
            for (int r = 0; r < 4; r++)
                sumSq(new double[1]);
            double s = 0;
            for (int r = 0; r < reps; r++)
                s = sumSq(a);
            out = h(s);
            break;
        }
        case "sumSqF": {
            float[] a = floats(n, 0.5f);
            for (int r = 0; r < 4; r++)
                sumSqF(new float[1]);
            float s = 0;
            for (int r = 0; r < reps; r++)
                s = sumSqF(a);
            out = h(s);
            break;
        }
        case "dot": {
            double[] a = doubles(n, 0.5), b = doubles(n, -0.25);
            for (int r = 0; r < 4; r++)
                dot(new double[1], new double[1]);
            double s = 0;
            for (int r = 0; r < reps; r++)
                s = dot(a, b);
            out = h(s);
            break;
        }
        case "recurrence": {
            for (int r = 0; r < 4; r++)
                recurrence(0.5, 1);
            double x = 0;
            for (int r = 0; r < reps; r++)
                x = recurrence(0.25 + r * 1e-9, n);
            out = h(x);
            break;
        }
        case "advance": {
            Body[] bs = bodies(5);
            for (int r = 0; r < 4; r++)
                advance(new Body[0], 0.01);
            for (int r = 0; r < n; r++)
                advance(bs, 0.01);
            out = bodyBits(bs);
            break;
        }
        default:
            throw new IllegalArgumentException(kernel);
        }
        System.out.println(kernel + " " + n + " " + reps + " " + out);
    }

    public static void main(String[] args) {
        if (args.length == 3) {
            measure(args[0], Integer.parseInt(args[1]), Integer.parseInt(args[2]));
            return;
        }
        double[][] ds = {doubles(40, 0.5), doubles(9, 1e154), doubles(9, 1e-160), {Double.NaN, 1.0},
                         {-0.0, -0.0}, {Double.MIN_VALUE, 3.0}, {1e308, 1e308, -1e308}, {}};
        float[][] fs = {floats(40, 0.5f), floats(9, 1e19f), floats(9, 1e-22f), {Float.NaN, 1.0f}, {-0.0f},
                        {Float.MIN_VALUE, 2.0f}, {3e38f, -3e38f}, {}};
        for (int round = 0; round < 4; round++) {
            StringBuilder sb = new StringBuilder();
            for (double[] a : ds)
                sb.append(h(sumSq(a))).append(' ').append(h(dot(a, reversed(a, round)))).append(' ');
            for (float[] a : fs)
                sb.append(h(sumSqF(a))).append(' ');
            sb.append(h(recurrence(0.25, 100 + round))).append(' ').append(h(recurrence(-0.0, 3)))
                .append(' ').append(h(recurrence(Double.NaN, 2))).append(' ').append(h(recurrence(1e300, 3)));
            System.out.println(sb);
            Body[] bs = bodies(5);
            for (int s = 0; s < 3; s++)
                advance(bs, 0.01);
            System.out.println(bodyBits(bs));
            System.out.println(faults(round) + " " + h(shares(doubles(10, 0.5 + round), 20)));
        }
    }
}
