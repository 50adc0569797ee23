package vj;

// Stack overflow in compiled recursion, caught by the interpreted caller, by a compiled catcher and
// after it passed interpreted frames; the thread goes on computing afterwards.
public class Overflow {
    static int bottomless(int n) { return bottomless(n + 1) + 1; }

    static int i_bottomless(int n) { return viaInterpreted(n + 1) + 1; }
    static int viaInterpreted(int n) { return i_bottomless(n + 1) + 1; }

    static int catcher(int n) {
        try {
            return bottomless(n);
        } catch (StackOverflowError e) {
            return -n;
        }
    }

    public static void main(String[] args) {
        for (int round = 0; round < 3; round++) {
            try {
                System.out.println(bottomless(round));
            } catch (StackOverflowError e) {
                System.out.println("caught " + e.getClass().getName());
            }
            try {
                System.out.println(viaInterpreted(round));
            } catch (StackOverflowError e) {
                System.out.println("caught through interpreted frames");
            }
            System.out.println(catcher(round) + " " + Calls.fib(15 + round) + " " + Calls.ack(2, round));
        }
    }
}
