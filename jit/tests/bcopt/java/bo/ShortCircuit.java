package bo;

// Conditions that OR int locals with the short-circuit operator, and one that ANDs them.
public class ShortCircuit {
    static int two(int a, int b) {
        if (a != 0 || b != 0)
            return 1;
        return 2;
    }
    static int three(int a, int b, int c) {
        if (a != 0 || b != 0 || c != 0)
            return 1;
        return 2;
    }
    static int after(int a, int b, int x) {
        int y = x + 1;
        if (a != 0 || b != 0)
            return y;
        return -y;
    }
    static int both(int a, int b) {
        if (a != 0 && b != 0)
            return 1;
        return 2;
    }
}
