// Method calls of every kind: static, virtual through an abstract class, interface, and recursion.
public class Calls {
    interface Op { int apply(int a, int b); }
    static abstract class Base implements Op { abstract int weight(); }
    static final class Add extends Base { public int apply(int a, int b) { return a + b; } int weight() { return 1; } }
    static final class Xor extends Base { public int apply(int a, int b) { return a ^ b; } int weight() { return 2; } }
    static final class Mul extends Base { public int apply(int a, int b) { return a * b + 1; } int weight() { return 3; } }

    static int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 27;
        Base[] ops = {new Add(), new Xor(), new Mul()};
        int acc = 1, w = 0;
        for (int i = 0; i < 1000000; i++) {
            Base b = ops[i % 3];
            Op o = b;
            acc = o.apply(acc, i);
            w += b.weight();
        }
        System.out.println("fib(" + n + ") = " + fib(n) + ", acc " + acc + ", weight " + w);
    }
}
