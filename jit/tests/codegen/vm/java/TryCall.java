public class TryCall {
    static int thrower(int x) {
        if (x == 0) throw new IllegalStateException("zero");
        return 10 / (x - 2);
    }
    static int dv(int x) { return 100 / (x - 1); }
    static int m(int x) {
        try {
            return thrower(x) + dv(x);
        } catch (IllegalStateException e) {
            return e == null ? -100 : -1;
        } catch (ArithmeticException e) {
            return -2;
        }
    }
    static int n(int x) {
        int r = 0;
        for (int i = 0; i < 3; i++) {
            try { r += m(x + i) * 3; r += dv(x + i); } catch (ArithmeticException e) { r += 1000; }
        }
        return r;
    }
    public static void main(String[] args) {
        int s = 0;
        for (int i = 0; i < 200; i++) {
            s += m(i % 6);
            s += n(i % 7 - 1);
        }
        System.out.println(s);
    }
}
