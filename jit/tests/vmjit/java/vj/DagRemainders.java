package vj;

// Remainders and quotients of int division in the shapes the DAG optimizer meets them: the
// combined division leaves both in one pair (remainder first, quotient second) and the loops read
// either word as an int. Both words read in one trip, a remainder carried out of a store loop that
// is versioned (and run past the end of its array), remainders on both arms of a branch, a
// division by zero caught around a loop, Euclid's loop, both words of one division in a long hash.
public class DagRemainders {
    static int both(int[] a, int n) {
        int s = 0, t = 0;
        for (int i = 0; i < n; i++) {
            s += a[i] % 7;
            t += a[i] / 7;
        }
        return s * 1000 + t;
    }
    static int after(int[] a, int lo, int n) {
        int r = 0;
        for (int i = lo; i < n; i++) {
            a[i] = i;
            r = i % 5 + r / 3;
        }
        return r;
    }
    static int cond(int x, int y) {
        int r = 0;
        for (int i = 0; i < 4; i++) {
            if ((x + i) > 3) r += (x + i) % y; else r -= (x - i) / y;
        }
        return r;
    }
    static int guarded(int[] a, int d) {
        int s = 0;
        try {
            for (int i = 0; i < a.length; i++) s += a[i] % (d - i);
        } catch (ArithmeticException e) {
            s = -s;
        }
        return s;
    }
    static int gcd(int a, int b) {
        while (b != 0) { int t = a % b; a = b; b = t; }
        return a;
    }
    static long mix(int[] a) {
        long h = 0;
        for (int i = 0; i < a.length; i++) {
            int q = a[i] / 10, r = a[i] % 10;
            h = h * 7 + q * 3 + r;
        }
        return h;
    }
    public static void main(String[] args) {
        int[] a = new int[60];
        for (int i = 0; i < a.length; i++) a[i] = i * 37 - 900;
        long t = 0;
        for (int r = 0; r < 6; r++) {
            t = t * 31 + both(a, 40 + r) + after(new int[50], r, 45) + cond(r - 3, r + 1) + guarded(a, 20 + r) + gcd(a[r + 30] + 2000, 84) + mix(a);
            System.out.println(t);
        }
        try { after(new int[10], 2, 15); } catch (ArrayIndexOutOfBoundsException e) { System.out.println("oob"); }
    }
}
