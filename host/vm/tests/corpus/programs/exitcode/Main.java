package exitcode;

// System.exit ends the program at once: pending finally blocks do not run, the status reaches the caller.
public class Main {
    static int work(int n) { return n <= 1 ? 1 : n * work(n - 1); }

    public static void main(String[] args) {
        System.out.println("working " + work(10));
        try {
            System.out.println("about to exit with 3");
            System.out.flush();
            if (work(3) == 6) System.exit(3);
            System.out.println("not reached");
        } finally {
            System.out.println("finally must not run");
        }
        System.out.println("not reached either");
    }
}
