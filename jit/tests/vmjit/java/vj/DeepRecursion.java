package vj;

// Recursions a million calls deep on a thread of their own (the machine runs with a small stack):
// acc (a tail call) and sum (its result combined with n) against the same sum computed by a loop.
// Interpreted, both recursions end with StackOverflowError; compiled into loops, they return what
// the loop returns.
public class DeepRecursion {
    static int acc(int n, int a) {
        if (n == 0)
            return a;
        return acc(n - 1, a + n);
    }

    static int sum(int n) {
        if (n == 0)
            return 0;
        return n + sum(n - 1);
    }

    static int iterative(int n) {
        int s = 0;
        for (int i = 1; i <= n; i++)
            s += i;
        return s;
    }

    static final class Deep implements Runnable {
        public void run() {
            int n = 1000000;
            try {
                System.out.println("acc " + acc(n, 0));
            } catch (StackOverflowError e) {
                System.out.println("acc: StackOverflowError");
            }
            try {
                System.out.println("sum " + sum(n));
            } catch (StackOverflowError e) {
                System.out.println("sum: StackOverflowError");
            }
            System.out.println("iterative " + iterative(n));
        }
    }

    public static void main(String[] args) throws InterruptedException {
        int warm = 0;
        for (int i = 0; i < 20; i++)
            warm += acc(i, 0) - sum(i);
        System.out.println("warm " + warm);
        Thread t = new Thread(new Deep(), "deep");
        t.start();
        t.join();
    }
}
