package vj;

// Prints a line before and after each of three methods reaches its compilation (at its third
// call): a() and b() are skipped by two SKIP options, c() compiles. The notes that the compile
// history writes to the standard output for the skipped ones ("Skipped Compiling") come out
// between the lines of the program in the order they happened.
public class HistoryOrder {
    static int a(int x) { return x + 1; }
    static int b(int x) { return x * 2; }
    static int c(int x) { return x - 3; }

    public static void main(String[] args) {
        int s = 0;
        System.out.println("before a");
        for (int i = 0; i < 3; i++)
            s += a(i);
        System.out.println("after a " + s);
        System.out.println("before b");
        for (int i = 0; i < 3; i++)
            s += b(i);
        System.out.println("after b " + s);
        System.out.println("before c");
        for (int i = 0; i < 3; i++)
            s += c(i);
        System.out.println("after c " + s);
        for (int i = 0; i < 20; i++)
            System.out.println("line " + i + " " + a(i) + " " + b(i) + " " + c(i));
    }
}
