// Loop kernels measured per loop trip: `Kernels KERNEL N` calls the kernel WARM times on a few
// trips (so that every runtime has compiled it), then REPS times on N trips, and prints a checksum
// of the results. bench/run.sh -k runs each kernel at two sizes and divides the difference of the
// instructions executed by the difference of the trips: the start-up, the warm-up and the calls
// cancel out.
public class Kernels {
    static final int WARM = 12000, WARM_TRIPS = 4, REPS = 200, CAP = 5000;

    static final class Body {
        double x, y, z, vx, vy, vz, mass;

        Body(double x, double y, double z, double vx, double vy, double vz, double mass) {
            this.x = x; this.y = y; this.z = z; this.vx = vx; this.vy = vy; this.vz = vz; this.mass = mass;
        }
    }

    // for (i = 0; i < a.length; i++): the array's length bounds the index
    static int sumLength(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++) s += a[i];
        return s;
    }

    // to a parameter
    static int sumTo(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) s += a[i];
        return s;
    }

    // one element read three times in a trip
    static int reused(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) s += a[i] * 3 + (a[i] ^ i) - (a[i] >> 2);
        return s;
    }

    // a filter of three taps: an inner loop of three trips in each trip
    static int filter3(int[] a, int[] w, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int t = 0;
            for (int k = 0; k < 3; k++) t += a[i + k] * w[k];
            s += t >> 4;
        }
        return s;
    }

    static double squares(double[] a, int n) {
        double s = 0;
        for (int i = 0; i < n; i++) s += a[i] * a[i];
        return s;
    }

    static float squaresFloat(float[] a, int n) {
        float s = 0;
        for (int i = 0; i < n; i++) s += a[i] * a[i];
        return s;
    }

    static double dot(double[] a, double[] b, int n) {
        double s = 0;
        for (int i = 0; i < n; i++) s += a[i] * b[i];
        return s;
    }

    // a scalar recurrence: no array, every trip waits for the one before
    static double recurrence(double x, double c, int n) {
        for (int i = 0; i < n; i++) x = x * 0.75 + c;
        return x;
    }

    // two recurrences, the second fed by the first
    static double recurrence2(double x, double a, double b, int n) {
        double y = 0;
        for (int i = 0; i < n; i++) { x = x * a + b; y = y + x * 0.5; }
        return x + y;
    }

    interface Step { int next(int v); }

    static class Triple implements Step { public int next(int v) { return v * 3 + 1; } }

    // an interface call on the same receiver in every trip, the interface's one implementor
    static int icall(Step s, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) t += s.next(i);
        return t;
    }

    // four constant indices of one array in each trip: a row of four taken from a table
    static int constIndex(int[][] rows, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int[] v = rows[i & 7];
            s += v[0] * v[1] + v[2] - v[3];
        }
        return s;
    }

    // a second induction variable, stepping by 3, used only after the loop
    static int stride3(int[] a, int n) {
        int s = 0, j = 0;
        for (int i = 0; i < n; i++, j += 3) s += a[i];
        return s + j;
    }

    // a copy of a short array in each trip
    static int arraycopy(int[] a, int[] b, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            System.arraycopy(a, i & 7, b, 0, 4);
            s += b[i & 3];
        }
        return s;
    }

    // the inner loop of four trips of a filter, in each trip of the outer loop
    static int filter4(int[] a, int[] c, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int t = 0;
            for (int k = 0; k < 4; k++) t += a[i + k] * c[k];
            s += t >> 4;
        }
        return s;
    }

    int count;

    synchronized void inc(int v) { count += v; }

    // a synchronized method calling another synchronized method of the same object twice a trip
    synchronized int syncInc(int[] a, int n) {
        for (int i = 0; i < n; i++) { inc(a[i]); inc(1); }
        return count;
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

    // one trip of the n-body kernel is one step of the five bodies
    static double nbody(Body[] bodies, int n) {
        for (int i = 0; i < n; i++) advance(bodies, 0.001);
        return bodies[1].x + bodies[4].vz;
    }

    // the n-body step over parallel arrays of five elements: one trip is one step
    static double nbodyArrays(double[] x, double[] y, double[] z, double[] vx, double[] vy, double[] vz,
                              double[] m, int n) {
        double dt = 0.001;
        for (int s = 0; s < n; s++) {
            for (int i = 0; i < 5; i++) {
                for (int j = i + 1; j < 5; j++) {
                    double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
                    double d2 = dx * dx + dy * dy + dz * dz;
                    double mag = dt / (d2 * Math.sqrt(d2));
                    vx[i] -= dx * m[j] * mag; vy[i] -= dy * m[j] * mag; vz[i] -= dz * m[j] * mag;
                    vx[j] += dx * m[i] * mag; vy[j] += dy * m[i] * mag; vz[j] += dz * m[i] * mag;
                }
            }
            for (int i = 0; i < 5; i++) { x[i] += dt * vx[i]; y[i] += dt * vy[i]; z[i] += dt * vz[i]; }
        }
        return x[1] + vz[4];
    }

    static double spectralA(int i, int j) {
        int ij = i + j;
        return 1.0 / (ij * (ij + 1) / 2 + i + 1);
    }

    // the inner loop of the spectral norm: a row of A times a vector
    static double spectral(double[] v, int i, int n) {
        double s = 0;
        for (int j = 0; j < n; j++) s += spectralA(i, j) * v[j];
        return s;
    }

    static Body[] bodies() {
        return new Body[] {
            new Body(0, 0, 0, 0, 0, 0, 39.47841760435743),
            new Body(4.84, -1.16, -0.10, 0.606, 2.81, -0.025, 0.0377),
            new Body(8.34, 4.12, -0.40, -1.01, 1.82, 0.0084, 0.0113),
            new Body(12.89, -15.11, -0.22, 1.08, 0.868, -0.0108, 0.00172),
            new Body(15.38, -25.92, 0.18, 0.979, 0.595, -0.0348, 0.00203),
        };
    }

    int[] ia, exact, w = {3, -5, 7}, c4 = {1, -2, 3, -4}, buf = new int[4];
    int[][] rows = new int[8][4];
    double[] da, db;
    float[] fa;
    Body[] bs = bodies();
    double[] bx = new double[5], by = new double[5], bz = new double[5];
    double[] bvx = new double[5], bvy = new double[5], bvz = new double[5], bm = new double[5];
    Step step = new Triple();

    // The arrays have room for the largest size whatever n is, and their filling takes the same
    // steps at every n: only the kernels' trips differ between two sizes.
    Kernels(int n) {
        ia = new int[CAP + 3];
        da = new double[CAP];
        db = new double[CAP];
        fa = new float[CAP];
        for (int i = 0; i < CAP + 3; i++) ia[i] = i * 7919 % 1000 - 500;
        for (int i = 0; i < 32; i++) rows[i / 4][i % 4] = i * 37 % 101 - 50;
        for (int i = 0; i < CAP; i++) {
            da[i] = (i % 17) * 0.25 - 2;
            db[i] = 1.0 / (i % 13 + 1);
            fa[i] = (i % 11) * 0.5f - 2.5f;
        }
        // sumLength runs to the length of its array: one of exactly n elements (a copy, whose
        // cost per element is far below a trip's)
        exact = java.util.Arrays.copyOf(ia, n);
        for (int i = 0; i < 5; i++) {
            Body b = bs[i];
            bx[i] = b.x; by[i] = b.y; bz[i] = b.z; bvx[i] = b.vx; bvy[i] = b.vy; bvz[i] = b.vz; bm[i] = b.mass;
        }
    }

    // the calls of one kernel, each straight from this loop (run twice: interpreted on our VM,
    // so every kernel is compiled on its own, not inlined into a caller)
    double repeat(String kernel, int n, int reps) {
        double s = 0;
        switch (kernel) {
        case "sumLength": for (int r = 0; r < reps; r++) s += sumLength(exact); break;
        case "sumTo": for (int r = 0; r < reps; r++) s += sumTo(ia, n); break;
        case "reused": for (int r = 0; r < reps; r++) s += reused(ia, n); break;
        case "filter3": for (int r = 0; r < reps; r++) s += filter3(ia, w, n); break;
        case "squares": for (int r = 0; r < reps; r++) s += squares(da, n); break;
        case "squaresFloat": for (int r = 0; r < reps; r++) s += squaresFloat(fa, n); break;
        case "dot": for (int r = 0; r < reps; r++) s += dot(da, db, n); break;
        case "recurrence": for (int r = 0; r < reps; r++) s += recurrence(r, 0.5, n); break;
        case "recurrence2": for (int r = 0; r < reps; r++) s += recurrence2(r, 0.75, 0.5, n); break;
        case "icall": for (int r = 0; r < reps; r++) s += icall(step, n); break;
        case "constIndex": for (int r = 0; r < reps; r++) s += constIndex(rows, n); break;
        case "stride3": for (int r = 0; r < reps; r++) s += stride3(ia, n); break;
        case "arraycopy": for (int r = 0; r < reps; r++) s += arraycopy(ia, buf, n); break;
        case "filter4": for (int r = 0; r < reps; r++) s += filter4(ia, c4, n); break;
        case "syncInc": for (int r = 0; r < reps; r++) s += syncInc(ia, n); break;
        case "nbody": for (int r = 0; r < reps; r++) s += nbody(bs, n); break;
        case "nbodyArrays":
            for (int r = 0; r < reps; r++) s += nbodyArrays(bx, by, bz, bvx, bvy, bvz, bm, n);
            break;
        case "spectral": for (int r = 0; r < reps; r++) s += spectral(db, r & 15, n); break;
        default: throw new IllegalArgumentException("no kernel " + kernel);
        }
        return s;
    }

    public static void main(String[] args) {
        String kernel = args[0];
        int n = Integer.parseInt(args[1]);
        if (n > CAP) throw new IllegalArgumentException(n + " trips: at most " + CAP);
        double warm = new Kernels(WARM_TRIPS).repeat(kernel, WARM_TRIPS, WARM);
        double sum = new Kernels(n).repeat(kernel, n, REPS);
        System.out.println(kernel + " " + n + " " + warm + " " + sum);
    }
}
