package vj;

// A loop nest whose work runs in main, which the interpreter leaves for the compiled code by a
// transfer in the middle of the nest: its inner loops read and write arrays up to a bound that
// main computes (n, below the arrays' length: the loops are versioned behind a guard).
public class DagTransfer {
    public static void main(String[] args) {
        int n = 48 + args.length;
        int[] a = new int[64];
        long[] b = new long[64];
        long sum = 0;
        for (int rep = 0; rep < 2000; rep++) {
            for (int i = 0; i < n; i++)
                a[i] = a[i] * 3 + rep + i;
            for (int i = 1; i < n; i++)
                b[i] = b[i - 1] + (a[i] & 1023);
            sum += b[n - 1];
        }
        System.out.println(sum + " " + a[0] + " " + a[n - 1] + " " + b[n / 2]);
    }
}
