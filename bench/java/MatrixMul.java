// Dense matrix multiply in double and int arithmetic over 2-dimensional arrays.
public class MatrixMul {
    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 120;
        double[][] a = new double[n][n], b = new double[n][n], c = new double[n][n];
        int[][] ia = new int[n][n], ib = new int[n][n], ic = new int[n][n];
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                a[i][j] = (i * 3 + j) % 7 - 3.5; b[i][j] = (i - j) * 0.25;
                ia[i][j] = i ^ j; ib[i][j] = i * j - n;
            }
        for (int i = 0; i < n; i++)
            for (int k = 0; k < n; k++) {
                double av = a[i][k]; int iv = ia[i][k];
                double[] brow = b[k], crow = c[i];
                int[] ibrow = ib[k], icrow = ic[i];
                for (int j = 0; j < n; j++) { crow[j] += av * brow[j]; icrow[j] += iv * ibrow[j]; }
            }
        double trace = 0; long isum = 0;
        for (int i = 0; i < n; i++) { trace += c[i][i]; for (int j = 0; j < n; j++) isum += ic[i][j]; }
        System.out.println("n " + n + " trace " + trace + " int sum " + isum);
    }
}
