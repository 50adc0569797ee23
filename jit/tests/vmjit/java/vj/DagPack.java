package vj;

// Slot packing of the DAG optimizer: a definition may take the slot of a value that the same
// operation reads for the last time. advance and dot hold chains of double operations whose
// temporaries each die where the next is made; mixed chains each operation reading its operand
// for the last time in every position (subtractions, divisions, shifts and conversions with
// the dying value second), in int, long, float and double. rows reads a row of a table (a
// reference) whose elements' sum (ints) follows where the row dies.
public class DagPack {
    static final class Body {
        double x, y, z, vx, vy, vz, mass;

        Body(double x, double y, double z, double vx, double vy, double vz, double mass) {
            this.x = x; this.y = y; this.z = z; this.vx = vx; this.vy = vy; this.vz = vz; this.mass = mass;
        }
    }

    static void advance(Body[] bodies, double dt) {
        for (int i = 0; i < bodies.length; i++) {
            Body b = bodies[i];
            for (int j = i + 1; j < bodies.length; j++) {
                Body c = bodies[j];
                double dx = b.x - c.x, dy = b.y - c.y, dz = b.z - c.z;
                double d2 = dx * dx + dy * dy + dz * dz;
                double mag = dt / (d2 * Math.sqrt(d2));
                b.vx -= dx * c.mass * mag; b.vy -= dy * c.mass * mag; b.vz -= dz * c.mass * mag;
                c.vx += dx * b.mass * mag; c.vy += dy * b.mass * mag; c.vz += dz * b.mass * mag;
            }
        }
        for (Body b : bodies) { b.x += dt * b.vx; b.y += dt * b.vy; b.z += dt * b.vz; }
    }

    static double dot(double[] a, double[] b, int n) {
        double s = 0;
        for (int i = 0; i < n; i++) s += a[i] * b[i];
        return s;
    }

    static int ints(int a, int b, int[] t) {
        int u = a - b * 3;
        int v = b - u / 7;
        int w = (v << (u & 7)) - (a % (v | 1));
        int x = t[w & 3] - w;
        return (a ^ x) - (x >>> (v & 15)) + (x < u ? 1 : 0);
    }

    static long longs(long a, int k, long[] t) {
        long u = a - (long) k * 5;
        long v = (long) k - u / 3;
        long w = (v << (k & 31)) - (u % (v | 1));
        long x = t[(int) (w & 3)] - w;
        long y = (long) (int) x - (x >> (k & 63));
        return (y ^ a) - (y >>> 7) + (y < u ? 1 : 0) + Long.compare(x, w);
    }

    static float floats(float a, float b) {
        float u = a - b * 3;
        float v = b - u / 7;
        float w = (float) ((double) v - (double) u * 0.5);
        return (a - w) / (v * v + 1.5f) - (float) (int) w;
    }

    static double doubles(double a, double b, double[] t) {
        double u = a - b * 3;
        double v = b - u / 7;
        double w = t[(int) v & 3] - (v - u) / (u + 0.3);
        long l = (long) (w * 1000);
        return (a - w) / (v * v + 1.5) - (double) l + (double) (float) u;
    }

    static int rows(int[][] rows, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int[] v = rows[i & 3];
            s += v[0] * v[1] + v[2] - v[3];
        }
        return s;
    }

    public static void main(String[] args) {
        Body[] bodies = {
            new Body(0, 0, 0, 0, 0, 0, 39.47841760435743),
            new Body(4.84, -1.16, -0.10, 0.606, 2.81, -0.025, 0.0377),
            new Body(8.34, 4.12, -0.40, -1.01, 1.82, 0.0084, 0.0113),
            new Body(12.89, -15.11, -0.22, 1.08, 0.868, -0.0108, 0.00172),
        };
        for (int k = 0; k < 40; k++) advance(bodies, 0.01);
        for (Body b : bodies) System.out.println(b.x + " " + b.y + " " + b.z + " " + b.vx + " " + b.vz);
        double[] a = new double[50], b = new double[50];
        for (int i = 0; i < 50; i++) { a[i] = i * 0.5 - 3; b[i] = 1.0 / (i + 1); }
        double t = 0;
        for (int k = 0; k < 10; k++) t += dot(a, b, 50 - k);
        System.out.println(t);
        int[] ti = {7, -3, 11, 1 << 30};
        long[] tl = {7L, -3L, 1L << 40, Long.MIN_VALUE + 9};
        double[] td = {0.5, -2.25, 1e10, -7};
        long hi = 0, hl = 0;
        double hd = 0;
        for (int k = -20; k < 20; k++) {
            hi = hi * 31 + ints(k * 12345, k - 77, ti);
            hl = hl * 31 + longs(k * 1234567891234L, k * 3 - 5, tl);
            hd += floats(k * 1.75f, k - 0.5f) + doubles(k * 2.5, k * 0.75 - 1, td);
        }
        System.out.println(hi + " " + hl + " " + hd);
        int[][] table = {{1, 2, 3, 4}, {-5, 6, -7, 8}, {9, 10, 11, 12}, {13, -14, 15, -16}};
        long hr = 0;
        for (int k = 0; k < 12; k++) hr = hr * 31 + rows(table, k * 3);
        System.out.println(hr);
    }
}
