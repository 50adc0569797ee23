import java.io.Serializable;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.function.BiFunction;
import java.util.function.Function;
import java.util.function.IntBinaryOperator;
import java.util.function.Supplier;

// Lambdas and method references of every handle kind, with boxing, widening and captures.
public class Lambdas {
    interface Shape {
        double area();

        default String describe() {
            Supplier<String> s = () -> "area " + area();
            return s.get();
        }
    }

    static class Base {
        String who() {
            return "base";
        }
    }

    static class Sub extends Base {
        String who() {
            return "sub";
        }

        Supplier<String> viaSuper() {
            return super::who;
        }
    }

    static class Pt {
        final int x;

        Pt(int x) {
            this.x = x;
        }
    }

    static String run() {
        StringBuilder sb = new StringBuilder();
        long big = 1L << 40;
        double d = 2.5;
        IntBinaryOperator add = (a, b) -> a + b;
        Supplier<String> cap = () -> big + "/" + d;
        Function<String, Integer> len = String::length;
        BiFunction<Double, Double, Double> pow = Math::pow;
        Function<Integer, Pt> mk = Pt::new;
        Shape sq = () -> 4.0;
        List<Pt> pts = new ArrayList<>(Arrays.asList(new Pt(3), new Pt(1), new Pt(2)));
        pts.sort(Comparator.comparingInt(p -> p.x));
        Object ser = (Runnable & Serializable) () -> { };
        sb.append(add.applyAsInt(3, 4)).append(' ').append(cap.get()).append(' ').append(len.apply("hello"))
                .append(' ').append(pow.apply(2.0, 10.0)).append(' ').append(mk.apply(7).x).append(' ')
                .append(sq.describe()).append(' ').append(new Sub().viaSuper().get()).append(' ')
                .append(pts.get(0).x).append(pts.get(1).x).append(pts.get(2).x).append(' ')
                .append(ser instanceof Serializable);
        return sb.toString();
    }
}
