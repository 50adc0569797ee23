package matrix;

// Matrix work: integer and double multiply, transpose, Gaussian elimination, power by squaring.
public class Main {
    static double[][] mul(double[][] a, double[][] b) {
        int n = a.length, m = b[0].length, k = b.length;
        double[][] c = new double[n][m];
        for (int i = 0; i < n; i++)
            for (int p = 0; p < k; p++) {
                double v = a[i][p];
                for (int j = 0; j < m; j++) c[i][j] += v * b[p][j];
            }
        return c;
    }

    static long[][] mulMod(long[][] a, long[][] b, long mod) {
        int n = a.length;
        long[][] c = new long[n][n];
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                long s = 0;
                for (int p = 0; p < n; p++) s = (s + a[i][p] * b[p][j]) % mod;
                c[i][j] = s;
            }
        return c;
    }

    static double det(double[][] m) {
        int n = m.length;
        double[][] a = new double[n][];
        for (int i = 0; i < n; i++) a[i] = m[i].clone();
        double d = 1;
        for (int col = 0; col < n; col++) {
            int piv = col;
            for (int r = col + 1; r < n; r++) if (Math.abs(a[r][col]) > Math.abs(a[piv][col])) piv = r;
            if (a[piv][col] == 0) return 0;
            if (piv != col) { double[] t = a[piv]; a[piv] = a[col]; a[col] = t; d = -d; }
            d *= a[col][col];
            for (int r = col + 1; r < n; r++) {
                double f = a[r][col] / a[col][col];
                for (int c = col; c < n; c++) a[r][c] -= f * a[col][c];
            }
        }
        return d;
    }

    public static void main(String[] args) {
        int n = 70;
        double[][] a = new double[n][n], b = new double[n][n];
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                a[i][j] = (i * 7 + j * 3) % 11 - 5 + 0.25 * ((i + j) % 3);
                b[i][j] = (i == j ? 2.0 : 0.0) + ((i * j) % 5) * 0.125;
            }
        double[][] c = mul(a, b);
        double trace = 0, sum = 0;
        for (int i = 0; i < n; i++) { trace += c[i][i]; for (int j = 0; j < n; j++) sum += c[i][j]; }
        System.out.println("trace " + trace + " sum " + sum + " c[3][5] " + c[3][5]);
        int[][] ia = new int[n][n], ib = new int[n][n], ic = new int[n][n];
        for (int i = 0; i < n; i++) for (int j = 0; j < n; j++) { ia[i][j] = i - j; ib[i][j] = (i ^ j) * 1000003; }
        for (int i = 0; i < n; i++) for (int j = 0; j < n; j++) { int s = 0; for (int k = 0; k < n; k++) s += ia[i][k] * ib[k][j]; ic[i][j] = s; }
        long h = 0;
        for (int[] row : ic) for (int v : row) h = h * 31 + v;
        System.out.println("int product hash " + h);
        double[][] small = {{2, -1, 0, 3}, {1, 3, 2, -2}, {0, 1, 4, 1}, {5, 0, -1, 2}};
        System.out.println("det " + det(small) + " det(a) sign " + Math.signum(det(a)));
        double[][] hilbert = new double[6][6];
        for (int i = 0; i < 6; i++) for (int j = 0; j < 6; j++) hilbert[i][j] = 1.0 / (i + j + 1);
        System.out.println("hilbert det " + det(hilbert));
        // Fibonacci by matrix power modulo a prime.
        long mod = 1000000007L;
        long[][] r = {{1, 0}, {0, 1}}, f = {{1, 1}, {1, 0}};
        long e = 1000000000000L;
        while (e > 0) { if ((e & 1) == 1) r = mulMod(r, f, mod); f = mulMod(f, f, mod); e >>= 1; }
        System.out.println("fib(10^12) mod p = " + r[0][1]);
        // Transpose in place and identity check.
        double[][] t = mul(small, small);
        for (int i = 0; i < 4; i++) for (int j = i + 1; j < 4; j++) { double x = t[i][j]; t[i][j] = t[j][i]; t[j][i] = x; }
        StringBuilder sb = new StringBuilder();
        for (double[] row : t) { for (double v : row) sb.append(v).append(' '); sb.append('|'); }
        System.out.println(sb);
    }
}
