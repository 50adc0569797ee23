package rc;

// Integer methods whose locals stay in registers across blocks: loops carrying them around the
// back edge, joins reached with the values in different places, exchanges of locals in a loop,
// more live locals than registers. Each method runs over a table of inputs several times, so
// the later rounds run compiled code; every round prints the same lines.
public class Joins {
    static int gcd(int a, int b) { while (b != 0) { int t = a % b; a = b; b = t; } return a; }

    static int sum(int n) { int s = 0; for (int i = 0; i < n; i++) s += i; return s; }

    static int collatz(int n) {
        int steps = 0;
        while (n != 1 && steps < 1000) { if ((n & 1) == 0) n = n / 2; else n = 3 * n + 1; steps++; }
        return steps;
    }

    static int diamond(int a, int b) {
        int x = a + b, y;
        if (a < b) { y = x * 3; x = x - a; } else { y = b - 7; x = x ^ y; }
        return x * 31 + y;
    }

    static int chain(int a) {
        int x = a + 10;
        if (a == 0) return x;
        int z = a * 3;
        x = x + z;
        if (a == 1 || a == 2) return x + z;
        if (a > 100) x = x - z; else if (a < -100) x = x + 1; else z = z - x;
        return x * 7 + z;
    }

    static int nested(int n, int m) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < m; j++) { s += i * j; if (s > 100000) s -= 99991; }
            s ^= i;
        }
        return s;
    }

    static int dowhile(int n) { int s = 7, i = n; do { s = s * 5 + i; i -= 3; } while (i > 0); return s; }

    static int rotate(int a, int b, int c, int n) {
        for (int i = 0; i < n; i++) { int t = a; a = b; b = c; c = t + i; }
        return a * 100 + b * 10 + c;
    }

    static int manyLocals(int n) {
        int a = 1, b = 2, c = 3, d = 4, e = 5, f = 6, g = 7, h = 8, k = 9;
        for (int i = 0; i < n; i++) {
            a += b; b += c; c += d; d += e; e += f; f += g; g += h; h += k; k += a;
            if ((i & 3) == 1) { int t = a; a = k; k = t; }
        }
        return a ^ b ^ c ^ d ^ e ^ f ^ g ^ h ^ k;
    }

    static int divisions(int n, int d) {
        int r = 0;
        for (int i = -n; i < n; i++) {
            int q = i / d, m = i % d;
            r = (i < 0) ? r - q : r + m;
            if (q == m) continue;
            r += q * m + i / 7 - i % 5;
        }
        return r;
    }

    static int fib(int n) { int a = 0, b = 1; while (n-- > 0) { int t = a + b; a = b; b = t; } return a; }

    static int search(int key, int lo, int hi) {
        while (lo <= hi) {
            int mid = (lo + hi) >>> 1;
            int v = mid * 3 - 50;
            if (v < key) lo = mid + 1;
            else if (v > key) hi = mid - 1;
            else return mid;
        }
        return -(lo + 1);
    }

    static int minmax(int a, int b, int c) {
        int lo = a, hi = a;
        if (b < lo) lo = b;
        if (b > hi) hi = b;
        if (c < lo) lo = c;
        if (c > hi) hi = c;
        return hi - lo + (lo << 8) + (hi >> 3);
    }

    static final int[] IN = {0, 1, 2, 3, 7, 27, 100, 101, -1, -5, -101, 1000, 65536, Integer.MAX_VALUE, Integer.MIN_VALUE};

    public static void main(String[] args) {
        for (int round = 0; round < 4; round++) {
            StringBuilder sb = new StringBuilder();
            for (int a : IN) {
                sb.append(chain(a)).append(' ').append(collatz(a == 0 ? 1 : a < 0 ? -(a + 1) % 1000 + 1 : a % 5000 + 1)).append(' ');
                sb.append(dowhile(a % 100)).append(' ').append(fib(a & 63)).append(' ').append(sum(a % 300)).append(' ');
                sb.append(search(a % 400, 0, 200)).append(' ').append(manyLocals(a & 31)).append(' ');
                for (int b : IN) {
                    sb.append(gcd(a, b == 0 ? 1 : b) % 1000).append(',').append(diamond(a, b)).append(',');
                    sb.append(minmax(a, b, a ^ b)).append(' ');
                }
                sb.append('\n');
            }
            sb.append(nested(30, 40)).append(' ').append(rotate(1, 2, 3, 10)).append(' ');
            sb.append(divisions(40, 3)).append(' ').append(divisions(25, -7)).append(' ').append(divisions(9, 1));
            System.out.println(sb);
        }
    }
}
