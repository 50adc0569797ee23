package vj;

// A recursion 40 000 calls deep: it needs a larger stack than the default, asked for with -Xss.
public class XssRecursion {
    static long down(int n) {
        return n == 0 ? 0 : n + down(n - 1);
    }

    public static void main(String[] args) {
        try {
            System.out.println("sum " + down(40000));
        } catch (StackOverflowError e) {
            System.out.println("overflow");
        }
    }
}
