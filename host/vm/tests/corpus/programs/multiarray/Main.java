package multiarray;

import java.util.Arrays;

// Multi-dimensional and jagged arrays.
public class Main {
    public static void main(String[] args) {
        int[][] grid = new int[4][5];
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 5; c++)
                grid[r][c] = r * 10 + c;
        System.out.println(Arrays.deepToString(grid));
        long[][][] cube = new long[3][4][2];
        long n = 0;
        for (long[][] plane : cube)
            for (long[] row : plane)
                for (int k = 0; k < row.length; k++)
                    row[k] = n++ * 1000000007L;
        System.out.println(cube.length + " " + cube[0].length + " " + cube[0][0].length + " " + cube[2][3][1] + " " + Arrays.deepToString(cube[1]));
        // Partially allocated: only the first dimension.
        double[][] partial = new double[3][];
        System.out.println(partial[0] + " " + partial.length);
        for (int r = 0; r < 3; r++) {
            partial[r] = new double[r + 1];
            for (int c = 0; c <= r; c++) partial[r][c] = 1.0 / (r + c + 1);
        }
        System.out.println(Arrays.deepToString(partial));
        // Jagged initialisers of every kind.
        char[][] words = {"abc".toCharArray(), {}, {'x', 'y'}};
        for (char[] w : words) System.out.print(w.length + ":" + new String(w) + " ");
        System.out.println();
        String[][][] names = new String[2][2][];
        names[1][0] = new String[]{"p", "q"};
        System.out.println(Arrays.deepToString(names));
        boolean[][] flags = new boolean[2][3];
        flags[1][2] = true;
        byte[][] bytes = new byte[2][2];
        bytes[0][1] = -5;
        short[][] shorts = {{1, 2}, {3}};
        float[][] floats = new float[1][2];
        floats[0][1] = 2.5f;
        System.out.println(Arrays.deepToString(flags) + Arrays.deepToString(bytes) + Arrays.deepToString(shorts) + Arrays.deepToString(floats));
        // Pascal's triangle in a jagged array.
        long[][] pascal = new long[21][];
        for (int r = 0; r < pascal.length; r++) {
            pascal[r] = new long[r + 1];
            pascal[r][0] = pascal[r][r] = 1;
            for (int c = 1; c < r; c++) pascal[r][c] = pascal[r - 1][c - 1] + pascal[r - 1][c];
        }
        System.out.println(Arrays.toString(pascal[20]));
        // Arrays of arrays are covariant Object arrays.
        Object[] asObjects = grid;
        System.out.println(asObjects[2] instanceof int[]);
        System.out.println(((int[]) asObjects[3])[4]);
        Object o = new int[2][2][2][2];
        System.out.println(o instanceof Object[] && ((Object[]) o)[0] instanceof int[][][]);
        int[][][][] four = (int[][][][]) o;
        four[1][1][1][1] = 7;
        System.out.println(four[1][1][1][1] + " " + o.getClass().getName());
        try {
            int[][] bad = new int[2][-1];
            System.out.println(bad.length);
        } catch (NegativeArraySizeException e) {
            System.out.println("caught " + e.getClass().getName() + ": " + e.getMessage());
        }
        try {
            grid[1][5] = 0;
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("caught " + e.getMessage());
        }
        int[][] zeroInner = new int[3][0];
        System.out.println(zeroInner.length + " " + zeroInner[2].length);
        int[][] zeroOuter = new int[0][5];
        System.out.println(zeroOuter.length);
        // Transpose.
        int[][] t = new int[5][4];
        for (int r = 0; r < 4; r++) for (int c = 0; c < 5; c++) t[c][r] = grid[r][c];
        System.out.println(Arrays.deepToString(t) + " " + Arrays.deepEquals(grid, grid.clone()) + " " + Arrays.deepHashCode(t));
    }
}
