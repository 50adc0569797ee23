package vj;

// Stack traces of division faults several compiled frames down, and one that no frame catches.
public class FaultTraces {
    public static void main(String[] args) {
        for (int n = 0; n < 4; n++) {
            try {
                System.out.println(Faults.down(n, 1) + " " + Faults.down(n + 2, 0));
            } catch (ArithmeticException e) {
                System.out.println("caught at depth " + n);
                e.printStackTrace();
            }
        }
        System.out.println(Faults.down(3, 0));
    }
}
