package java.util.stream;

import java.util.OptionalInt;
import java.util.OptionalDouble;
import java.util.IntSummaryStatistics;
import java.util.function.*;

public interface IntStream extends BaseStream<Integer, IntStream> {
    IntStream filter(IntPredicate predicate);

    IntStream map(IntUnaryOperator mapper);

    <U> Stream<U> mapToObj(IntFunction<? extends U> mapper);

    LongStream mapToLong(java.util.function.IntToLongFunction mapper);

    DoubleStream mapToDouble(java.util.function.IntToDoubleFunction mapper);

    IntStream flatMap(IntFunction<? extends IntStream> mapper);

    IntStream distinct();

    IntStream sorted();

    IntStream peek(IntConsumer action);

    IntStream limit(long maxSize);

    IntStream skip(long n);

    void forEach(IntConsumer action);

    void forEachOrdered(IntConsumer action);

    int[] toArray();

    int reduce(int identity, IntBinaryOperator op);

    OptionalInt reduce(IntBinaryOperator op);

    <R> R collect(Supplier<R> supplier, ObjIntConsumer<R> accumulator, BiConsumer<R, R> combiner);

    int sum();

    OptionalInt min();

    OptionalInt max();

    long count();

    OptionalDouble average();

    IntSummaryStatistics summaryStatistics();

    boolean anyMatch(IntPredicate predicate);

    boolean allMatch(IntPredicate predicate);

    boolean noneMatch(IntPredicate predicate);

    OptionalInt findFirst();

    OptionalInt findAny();

    LongStream asLongStream();

    DoubleStream asDoubleStream();

    Stream<Integer> boxed();

    java.util.PrimitiveIterator.OfInt iterator();

    public static IntStream empty() {
        return new IntPipe(Pipe.fromIterable(java.util.Collections.<Integer>emptyList()));
    }

    public static IntStream of(int t) {
        return new IntPipe(Pipe.fromIterable(java.util.Collections.singletonList(t)));
    }

    public static IntStream of(int... values) {
        return IntPipe.ofArray(values, 0, values.length);
    }

    public static IntStream iterate(final int seed, final IntUnaryOperator f) {
        return new IntPipe(Pipe.iterate(seed, null, new UnaryOperator<Integer>() {
            public Integer apply(Integer v) {
                return f.applyAsInt(v);
            }
        }));
    }

    public static IntStream generate(final IntSupplier s) {
        return new IntPipe(Pipe.generate(new Supplier<Integer>() {
            public Integer get() {
                return s.getAsInt();
            }
        }));
    }

    public static IntStream concat(IntStream a, IntStream b) {
        return new IntPipe(Pipe.concat(a.boxed(), b.boxed()));
    }

    public static IntStream range(int startInclusive, int endExclusive) {
        if (startInclusive >= endExclusive) {
            return empty();
        }
        return IntPipe.range(startInclusive, endExclusive - 1);
    }

    public static IntStream rangeClosed(int startInclusive, int endInclusive) {
        if (startInclusive > endInclusive) {
            return empty();
        }
        return IntPipe.range(startInclusive, endInclusive);
    }
}
