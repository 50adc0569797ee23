package stackoverflow;

// Unbounded recursion raises StackOverflowError, which the program catches and survives.
public class Main {
    static int depth;
    static void down() { depth++; down(); }
    static long downWithLocals(long a, double b) { depth++; return downWithLocals(a + 1, b * 1.5) + (long) b; }
    static int mutualA(int n) { return mutualB(n + 1) + 1; }
    static int mutualB(int n) { return mutualA(n + 1) + 1; }

    public static void main(String[] args) {
        try {
            down();
        } catch (StackOverflowError e) {
            System.out.println("caught " + e.getClass().getName() + " message " + e.getMessage() + " deep " + (depth > 1000));
        }
        depth = 0;
        try {
            downWithLocals(0, 1);
        } catch (StackOverflowError e) {
            System.out.println("caught again " + e.getClass().getName() + " deep " + (depth > 1000));
        }
        try {
            mutualA(0);
        } catch (Throwable t) {
            System.out.println("mutual " + t.getClass().getName() + " is VirtualMachineError " + (t instanceof VirtualMachineError));
        }
        // The stack is usable again afterwards.
        System.out.println("fine afterwards " + fact(20));
        int finallies = 0;
        for (int round = 0; round < 3; round++) {
            try {
                try {
                    down();
                } finally {
                    finallies++;
                }
            } catch (StackOverflowError e) {
                System.out.println("round " + round + " finallies " + finallies);
            }
        }
    }

    static long fact(int n) { return n <= 1 ? 1 : n * fact(n - 1); }
}
