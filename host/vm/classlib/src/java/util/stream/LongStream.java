package java.util.stream;

import java.util.OptionalLong;
import java.util.OptionalDouble;
import java.util.LongSummaryStatistics;
import java.util.function.*;

public interface LongStream extends BaseStream<Long, LongStream> {
    LongStream filter(LongPredicate predicate);

    LongStream map(LongUnaryOperator mapper);

    <U> Stream<U> mapToObj(LongFunction<? extends U> mapper);

    IntStream mapToInt(java.util.function.LongToIntFunction mapper);

    DoubleStream mapToDouble(java.util.function.LongToDoubleFunction mapper);

    LongStream flatMap(LongFunction<? extends LongStream> mapper);

    LongStream distinct();

    LongStream sorted();

    LongStream peek(LongConsumer action);

    LongStream limit(long maxSize);

    LongStream skip(long n);

    void forEach(LongConsumer action);

    void forEachOrdered(LongConsumer action);

    long[] toArray();

    long reduce(long identity, LongBinaryOperator op);

    OptionalLong reduce(LongBinaryOperator op);

    <R> R collect(Supplier<R> supplier, ObjLongConsumer<R> accumulator, BiConsumer<R, R> combiner);

    long sum();

    OptionalLong min();

    OptionalLong max();

    long count();

    OptionalDouble average();

    LongSummaryStatistics summaryStatistics();

    boolean anyMatch(LongPredicate predicate);

    boolean allMatch(LongPredicate predicate);

    boolean noneMatch(LongPredicate predicate);

    OptionalLong findFirst();

    OptionalLong findAny();

    DoubleStream asDoubleStream();

    Stream<Long> boxed();

    java.util.PrimitiveIterator.OfLong iterator();

    public static LongStream empty() {
        return new LongPipe(Pipe.fromIterable(java.util.Collections.<Long>emptyList()));
    }

    public static LongStream of(long t) {
        return new LongPipe(Pipe.fromIterable(java.util.Collections.singletonList(t)));
    }

    public static LongStream of(long... values) {
        return LongPipe.ofArray(values, 0, values.length);
    }

    public static LongStream iterate(final long seed, final LongUnaryOperator f) {
        return new LongPipe(Pipe.iterate(seed, null, new UnaryOperator<Long>() {
            public Long apply(Long v) {
                return f.applyAsLong(v);
            }
        }));
    }

    public static LongStream generate(final LongSupplier s) {
        return new LongPipe(Pipe.generate(new Supplier<Long>() {
            public Long get() {
                return s.getAsLong();
            }
        }));
    }

    public static LongStream concat(LongStream a, LongStream b) {
        return new LongPipe(Pipe.concat(a.boxed(), b.boxed()));
    }

    public static LongStream range(long startInclusive, long endExclusive) {
        if (startInclusive >= endExclusive) {
            return empty();
        }
        return LongPipe.range(startInclusive, endExclusive - 1);
    }

    public static LongStream rangeClosed(long startInclusive, long endInclusive) {
        if (startInclusive > endInclusive) {
            return empty();
        }
        return LongPipe.range(startInclusive, endInclusive);
    }
}
