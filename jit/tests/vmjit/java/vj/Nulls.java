package vj;

// Null receivers of calls made by compiled code: the NullPointerException's trace names the
// line of the call, also when the null test was scheduled among the instructions around it.
public class Nulls {
    private final int bias;

    Nulls(int bias) { this.bias = bias; }

    private int twice(int k) { return k + k; }

    static int callPrivate(Nulls n, int k) {
        int a = k * 3;
        int b = a ^ 5;
        int c = b - k;
        return n.twice(c) + a;
    }

    static int afterLoop(Nulls n, int k) {
        int s = 0;
        for (int i = 0; i < k; i++)
            s += i * k;
        return s + n.twice(s);
    }

    static void report(NullPointerException e) {
        StackTraceElement[] st = e.getStackTrace();
        System.out.println("  NPE at " + st[0].getMethodName() + ":" + st[0].getLineNumber() + " from "
                           + st[1].getMethodName() + ":" + st[1].getLineNumber());
    }

    public static void main(String[] args) {
        Nulls some = new Nulls(1);
        for (int i = 0; i < 8; i++) {
            Nulls n = (i & 1) == 0 ? some : null;
            try {
                System.out.println("callPrivate " + i + " = " + callPrivate(n, i));
            } catch (NullPointerException e) {
                report(e);
            }
            try {
                System.out.println("afterLoop " + i + " = " + afterLoop(n, i));
            } catch (NullPointerException e) {
                report(e);
            }
        }
    }
}
