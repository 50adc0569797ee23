package recursion;

// Recursion: Ackermann, Fibonacci, Towers of Hanoi, mutual recursion, permutations, n-queens, memoisation.
public class Main {
    static int ack(int m, int n) { return m == 0 ? n + 1 : n == 0 ? ack(m - 1, 1) : ack(m - 1, ack(m, n - 1)); }
    static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
    static long fibMemo(int n, long[] memo) {
        if (n < 2) return n;
        if (memo[n] != 0) return memo[n];
        return memo[n] = fibMemo(n - 1, memo) + fibMemo(n - 2, memo);
    }
    static int moves;
    static void hanoi(int n, char from, char to, char via, StringBuilder log) {
        if (n == 0) return;
        hanoi(n - 1, from, via, to, log);
        moves++;
        if (log.length() < 60) log.append(from).append(to).append(' ');
        hanoi(n - 1, via, to, from, log);
    }
    static boolean isEven(int n) { return n == 0 || isOdd(n - 1); }
    static boolean isOdd(int n) { return n != 0 && isEven(n - 1); }
    static void permute(char[] a, int k, java.util.List<String> out) {
        if (k == a.length) { out.add(new String(a)); return; }
        for (int i = k; i < a.length; i++) {
            char t = a[k]; a[k] = a[i]; a[i] = t;
            permute(a, k + 1, out);
            t = a[k]; a[k] = a[i]; a[i] = t;
        }
    }
    static int queens(int n, int row, int cols, int d1, int d2) {
        if (row == n) return 1;
        int count = 0;
        for (int c = 0; c < n; c++) {
            if ((cols >> c & 1) != 0 || (d1 >> (row + c) & 1) != 0 || (d2 >> (row - c + n) & 1) != 0) continue;
            count += queens(n, row + 1, cols | 1 << c, d1 | 1 << (row + c), d2 | 1 << (row - c + n));
        }
        return count;
    }
    static double power(double x, int n) { return n == 0 ? 1 : n % 2 == 0 ? power(x * x, n / 2) : x * power(x, n - 1); }
    static long gcd(long a, long b) { return b == 0 ? a : gcd(b, a % b); }
    static int depth(int n) { return n == 0 ? 0 : 1 + depth(n - 1); }
    static long sumDigits(long n) { return n < 10 ? n : n % 10 + sumDigits(n / 10); }
    static String binary(int n) { return n < 2 ? Integer.toString(n) : binary(n / 2) + (n % 2); }
    static long partitions(int n, int max) {
        if (n == 0) return 1;
        long p = 0;
        for (int k = Math.min(n, max); k >= 1; k--) p += partitions(n - k, k);
        return p;
    }

    public static void main(String[] args) {
        for (int m = 0; m <= 3; m++) {
            StringBuilder sb = new StringBuilder("ack(" + m + ", 0..4):");
            for (int n = 0; n <= 4; n++) sb.append(' ').append(ack(m, n));
            System.out.println(sb);
        }
        System.out.println("fib(24) = " + fib(24) + " fib(90) = " + fibMemo(90, new long[91]));
        StringBuilder log = new StringBuilder();
        hanoi(12, 'A', 'C', 'B', log);
        System.out.println("hanoi moves " + moves + " start " + log);
        System.out.println(isEven(1000) + " " + isOdd(777) + " " + isEven(3));
        java.util.List<String> perms = new java.util.ArrayList<String>();
        permute("abcd".toCharArray(), 0, perms);
        System.out.println(perms.size() + " " + perms);
        for (int n = 4; n <= 8; n++) System.out.print(n + "-queens=" + queens(n, 0, 0, 0, 0) + " ");
        System.out.println();
        System.out.println(power(1.0001, 10000) + " " + power(2, 62) + " " + gcd(1234567890123L, 9876543210L));
        System.out.println("depth " + depth(3000) + " digits " + sumDigits(Long.MAX_VALUE) + " bin " + binary(1234567));
        System.out.println("p(40) = " + partitions(40, 40));
    }
}
