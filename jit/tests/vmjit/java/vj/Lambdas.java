package vj;

import java.util.function.IntBinaryOperator;
import java.util.function.IntUnaryOperator;

// Methods that make lambdas, concatenate strings through dynamic call sites or load class
// literals stay interpreted; the methods they call and the lambdas' bodies compile.
public class Lambdas {
    static int twice(IntUnaryOperator f, int x) {
        return f.applyAsInt(f.applyAsInt(x));
    }

    static IntUnaryOperator adder(int k) {
        return x -> x + k;
    }

    static IntBinaryOperator picker(boolean first) {
        return first ? (a, b) -> a : (a, b) -> b * 3 - a;
    }

    static String label(int i, long j) {
        return "v" + i + "/" + j;
    }

    static String kind(Object o) {
        return o.getClass() == Integer.class ? "int" : Lambdas.class.getSimpleName();
    }

    static int sum(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += i;
        return s;
    }

    public static void main(String[] args) {
        for (int r = 0; r < 4; r++) {
            IntUnaryOperator f = adder(r);
            IntBinaryOperator p = picker((r & 1) == 0);
            System.out.println(label(twice(f, 5), sum(10 + r)) + " " + p.applyAsInt(r, 7) + " "
                               + kind(r) + " " + kind("s"));
            Runnable q = () -> System.out.println("run " + sum(3));
            q.run();
        }
    }
}
