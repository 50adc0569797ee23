package vj;

// Arguments chosen by nested conditionals on a loop counter, the arms constants too wide for a
// short literal: the conditional moves that select them once had both constants propagated into
// their one immediate, the second overwriting the first, and then folded to it (the third call
// printed 44).
public class WideConstantSelects {
    static long f(long a, long b, int c) {
        return a + b + c;
    }

    static int g(int a, int b) {
        return a - b;
    }

    static long run(int n) {
        long s = 0;
        for (int k = 0; k < n; k++) {
            long r = f(k == 0 ? -38L : k == 1 ? 16L : 0x7fffffffL, k == 0 ? 0L : k == 1 ? -47L : 29L,
                       k == 0 ? -33 : k == 1 ? -0x7ffffff0 : 1000000007);
            int x = k == 1 ? 0x12345678 : 0x7edcba98;
            int y = g(k > 0 ? 100000 : -100000, k < 2 ? 70000 : -70000);
            System.out.println(k + ": " + r + " " + x + " " + y);
            s += r + x + y;
        }
        return s;
    }

    public static void main(String[] args) {
        for (int i = 0; i < 3; i++)
            System.out.println("s = " + run(3 + i));
    }
}
