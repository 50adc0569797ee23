package java.util.stream;

import java.util.OptionalDouble;
import java.util.OptionalDouble;
import java.util.DoubleSummaryStatistics;
import java.util.function.*;

public interface DoubleStream extends BaseStream<Double, DoubleStream> {
    DoubleStream filter(DoublePredicate predicate);

    DoubleStream map(DoubleUnaryOperator mapper);

    <U> Stream<U> mapToObj(DoubleFunction<? extends U> mapper);

    IntStream mapToInt(java.util.function.DoubleToIntFunction mapper);

    LongStream mapToLong(java.util.function.DoubleToLongFunction mapper);

    DoubleStream flatMap(DoubleFunction<? extends DoubleStream> mapper);

    DoubleStream distinct();

    DoubleStream sorted();

    DoubleStream peek(DoubleConsumer action);

    DoubleStream limit(long maxSize);

    DoubleStream skip(long n);

    void forEach(DoubleConsumer action);

    void forEachOrdered(DoubleConsumer action);

    double[] toArray();

    double reduce(double identity, DoubleBinaryOperator op);

    OptionalDouble reduce(DoubleBinaryOperator op);

    <R> R collect(Supplier<R> supplier, ObjDoubleConsumer<R> accumulator, BiConsumer<R, R> combiner);

    double sum();

    OptionalDouble min();

    OptionalDouble max();

    long count();

    OptionalDouble average();

    DoubleSummaryStatistics summaryStatistics();

    boolean anyMatch(DoublePredicate predicate);

    boolean allMatch(DoublePredicate predicate);

    boolean noneMatch(DoublePredicate predicate);

    OptionalDouble findFirst();

    OptionalDouble findAny();

    Stream<Double> boxed();

    java.util.PrimitiveIterator.OfDouble iterator();

    public static DoubleStream empty() {
        return new DoublePipe(Pipe.fromIterable(java.util.Collections.<Double>emptyList()));
    }

    public static DoubleStream of(double t) {
        return new DoublePipe(Pipe.fromIterable(java.util.Collections.singletonList(t)));
    }

    public static DoubleStream of(double... values) {
        return DoublePipe.ofArray(values, 0, values.length);
    }

    public static DoubleStream iterate(final double seed, final DoubleUnaryOperator f) {
        return new DoublePipe(Pipe.iterate(seed, null, new UnaryOperator<Double>() {
            public Double apply(Double v) {
                return f.applyAsDouble(v);
            }
        }));
    }

    public static DoubleStream generate(final DoubleSupplier s) {
        return new DoublePipe(Pipe.generate(new Supplier<Double>() {
            public Double get() {
                return s.getAsDouble();
            }
        }));
    }

    public static DoubleStream concat(DoubleStream a, DoubleStream b) {
        return new DoublePipe(Pipe.concat(a.boxed(), b.boxed()));
    }
}
