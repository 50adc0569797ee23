package lp;

// Methods called once whose loops go on in compiled code from the interpreter (the interpreter
// offers its frame after a number of backward jumps): a while loop, a nest whose inner loop
// transfers, labeled break and continue, a loop in try/finally and one whose test loads an
// array element. Every result is printed.
public class LoopTransfer {
    static final int N = 400;

    static int whileLess(int n) {
        int i = 0, s = 0;
        while (i < n) {
            s += i * 3 + 1;
            i++;
        }
        return s;
    }

    static int nested(int n, int m) {
        int s = 1;
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < m; j++)
                s = s * 31 + (i ^ j);
            s += i;
        }
        return s;
    }

    static int labeled(int n) {
        int c = 0;
        outer:
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < 50; j++) {
                if (j == i % 50)
                    continue outer;
                if (i + j > n + 20)
                    break outer;
                c += j;
            }
        }
        return c;
    }

    static int tryFinally(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            try {
                s += i;
                if (i % 10 == 3)
                    continue;
                s ^= i << 3;
            } finally {
                s -= 1;
            }
        }
        return s;
    }

    static int scan(int[] a) {
        int i = 0, s = 0;
        while (a[i] >= 0) {
            s += a[i];
            i++;
        }
        return s;
    }

    static int[] ramp(int n) {
        int[] a = new int[n];
        for (int i = 0; i < n; i++)
            a[i] = i;
        return a;
    }

    public static void main(String[] args) {
        System.out.println("while " + whileLess(N));
        System.out.println("nested " + nested(30, 20));
        System.out.println("labeled " + labeled(N));
        System.out.println("finally " + tryFinally(N));
        int[] a = ramp(N);
        try {
            System.out.println("scan " + scan(a));
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("scan out of bounds: " + e.getMessage());
        }
    }
}
