public class TryDiv {
    static int f(int a, int b) {
        int q = 7;
        try { q = a / b; } catch (ArithmeticException e) { q = -1; }
        return q + 1000;
    }
    static int g(int a, int b) {
        int r = 0;
        try {
            try { r = a / b; } catch (ArithmeticException e) { r = 11; }
            r += b / (a - 1);
        } catch (ArithmeticException e) { r += 100; }
        return r;
    }
    static int h(int a, int b) {
        try { return a / b; } catch (NullPointerException e) { return -5; }
    }
    static int k(int a, int b) {
        int r = a;
        for (int i = 0; i < 4; i++) {
            try { r += 1000 / (b - i); } catch (RuntimeException e) { r -= i; }
        }
        return r;
    }
    public static void main(String[] args) {
        int s = 0;
        for (int i = 0; i < 300; i++) {
            s += f(i, i % 3);
            s += g(i % 5, i % 4);
            try { s += h(i, i % 2); } catch (ArithmeticException e) { s += 7; }
            s += k(i, i % 5);
        }
        System.out.println(s);
    }
}
