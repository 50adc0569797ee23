// The spectral norm of the infinite matrix A(i, j) = 1 / ((i + j)(i + j + 1) / 2 + i + 1), by
// power iteration on A^T A: double arithmetic, divisions, a square root and loops over arrays.
public class SpectralNorm {
    static double a(int i, int j) {
        int ij = i + j;
        return 1.0 / (ij * (ij + 1) / 2 + i + 1);
    }

    static void times(double[] v, double[] av, int n) {
        for (int i = 0; i < n; i++) {
            double s = 0;
            for (int j = 0; j < n; j++)
                s += a(i, j) * v[j];
            av[i] = s;
        }
    }

    static void timesTransposed(double[] v, double[] atv, int n) {
        for (int i = 0; i < n; i++) {
            double s = 0;
            for (int j = 0; j < n; j++)
                s += a(j, i) * v[j];
            atv[i] = s;
        }
    }

    static void timesAtA(double[] v, double[] atav, double[] tmp, int n) {
        times(v, tmp, n);
        timesTransposed(tmp, atav, n);
    }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 100;
        double[] u = new double[n], v = new double[n], tmp = new double[n];
        for (int i = 0; i < n; i++)
            u[i] = 1;
        for (int i = 0; i < 10; i++) {
            timesAtA(u, v, tmp, n);
            timesAtA(v, u, tmp, n);
        }
        double vbv = 0, vv = 0;
        for (int i = 0; i < n; i++) {
            vbv += u[i] * v[i];
            vv += v[i] * v[i];
        }
        System.out.printf("%.9f%n", Math.sqrt(vbv / vv));
    }
}
