package java.util.stream;

import java.util.Iterator;
import java.util.NoSuchElementException;
import java.util.Optional;
import java.util.OptionalLong;
import java.util.OptionalDouble;
import java.util.LongSummaryStatistics;
import java.util.function.*;

/** LongStream carried by a stream of boxed values. */
final class LongPipe implements LongStream {
    final Stream<Long> p;

    LongPipe(Stream<Long> p) {
        this.p = p;
    }

    static LongPipe ofArray(final long[] values, final int from, final int to) {
        java.util.ArrayList<Long> list = new java.util.ArrayList<Long>(to - from);
        for (int i = from; i < to; i++) {
            list.add(values[i]);
        }
        return new LongPipe(Pipe.fromIterable(list));
    }

    static LongPipe range(final long first, final long last) {
        final long size = (long) last - (long) first + 1;
        return new LongPipe(new Pipe<Long>(size < 0 ? -1 : size) {
            void push(Sink<? super Long> sink) {
                sink.begin();
                for (long i = first; !sink.cancelled(); i++) {
                    sink.accept(i);
                    if (i == last) {
                        break;
                    }
                }
                sink.end();
            }
        });
    }

    public LongStream filter(final LongPredicate predicate) {
        return new LongPipe(p.filter(new Predicate<Long>() {
            public boolean test(Long v) {
                return predicate.test(v);
            }
        }));
    }

    public LongStream map(final LongUnaryOperator mapper) {
        return new LongPipe(p.map(new Function<Long, Long>() {
            public Long apply(Long v) {
                return mapper.applyAsLong(v);
            }
        }));
    }

    public <U> Stream<U> mapToObj(final LongFunction<? extends U> mapper) {
        return p.map(new Function<Long, U>() {
            public U apply(Long v) {
                return mapper.apply(v);
            }
        });
    }

    public IntStream mapToInt(final java.util.function.LongToIntFunction mapper) {
        return new IntPipe(p.map(new Function<Long, Integer>() {
            public Integer apply(Long v) {
                return mapper.applyAsInt(v);
            }
        }));
    }

    public DoubleStream mapToDouble(final java.util.function.LongToDoubleFunction mapper) {
        return new DoublePipe(p.map(new Function<Long, Double>() {
            public Double apply(Long v) {
                return mapper.applyAsDouble(v);
            }
        }));
    }

    public LongStream flatMap(final LongFunction<? extends LongStream> mapper) {
        return new LongPipe(p.flatMap(new Function<Long, Stream<Long>>() {
            public Stream<Long> apply(Long v) {
                LongStream s = mapper.apply(v);
                return s == null ? null : s.boxed();
            }
        }));
    }

    public LongStream distinct() {
        return new LongPipe(p.distinct());
    }

    public LongStream sorted() {
        return new LongPipe(p.sorted());
    }

    public LongStream peek(final LongConsumer action) {
        return new LongPipe(p.peek(new Consumer<Long>() {
            public void accept(Long v) {
                action.accept(v);
            }
        }));
    }

    public LongStream limit(long maxSize) {
        return new LongPipe(p.limit(maxSize));
    }

    public LongStream skip(long n) {
        return new LongPipe(p.skip(n));
    }

    public void forEach(final LongConsumer action) {
        p.forEach(new Consumer<Long>() {
            public void accept(Long v) {
                action.accept(v);
            }
        });
    }

    public void forEachOrdered(LongConsumer action) {
        forEach(action);
    }

    public long[] toArray() {
        Object[] boxed = p.toArray();
        long[] r = new long[boxed.length];
        for (int i = 0; i < r.length; i++) {
            r[i] = (Long) boxed[i];
        }
        return r;
    }

    public long reduce(long identity, final LongBinaryOperator op) {
        return p.reduce(identity, new BinaryOperator<Long>() {
            public Long apply(Long a, Long b) {
                return op.applyAsLong(a, b);
            }
        });
    }

    public OptionalLong reduce(final LongBinaryOperator op) {
        Optional<Long> r = p.reduce(new BinaryOperator<Long>() {
            public Long apply(Long a, Long b) {
                return op.applyAsLong(a, b);
            }
        });
        return r.isPresent() ? OptionalLong.of(r.get()) : OptionalLong.empty();
    }

    public <R> R collect(Supplier<R> supplier, final ObjLongConsumer<R> accumulator, BiConsumer<R, R> combiner) {
        return p.collect(supplier, new BiConsumer<R, Long>() {
            public void accept(R r, Long v) {
                accumulator.accept(r, v);
            }
        }, combiner);
    }

    public long sum() {
        long s = 0;
        for (Iterator<Long> it = p.iterator(); it.hasNext();) {
            s += it.next();
        }
        return s;
    }

    public OptionalLong min() {
        return reduce(new LongBinaryOperator() {
            public long applyAsLong(long a, long b) {
                return Math.min(a, b);
            }
        });
    }

    public OptionalLong max() {
        return reduce(new LongBinaryOperator() {
            public long applyAsLong(long a, long b) {
                return Math.max(a, b);
            }
        });
    }

    public long count() {
        return p.count();
    }

    public OptionalDouble average() {
        long count = 0;
        long sum = 0;
        for (Iterator<Long> it = p.iterator(); it.hasNext();) {
            sum += it.next();
            count++;
        }
        return count > 0 ? OptionalDouble.of((double) sum / count) : OptionalDouble.empty();
    }

    public LongSummaryStatistics summaryStatistics() {
        final LongSummaryStatistics st = new LongSummaryStatistics();
        p.forEach(new Consumer<Long>() {
            public void accept(Long v) {
                st.accept(v);
            }
        });
        return st;
    }

    public boolean anyMatch(final LongPredicate predicate) {
        return p.anyMatch(new Predicate<Long>() {
            public boolean test(Long v) {
                return predicate.test(v);
            }
        });
    }

    public boolean allMatch(final LongPredicate predicate) {
        return p.allMatch(new Predicate<Long>() {
            public boolean test(Long v) {
                return predicate.test(v);
            }
        });
    }

    public boolean noneMatch(final LongPredicate predicate) {
        return p.noneMatch(new Predicate<Long>() {
            public boolean test(Long v) {
                return predicate.test(v);
            }
        });
    }

    public OptionalLong findFirst() {
        Optional<Long> r = p.findFirst();
        return r.isPresent() ? OptionalLong.of(r.get()) : OptionalLong.empty();
    }

    public OptionalLong findAny() {
        return findFirst();
    }

    public DoubleStream asDoubleStream() {
        return new DoublePipe(p.map(new Function<Long, Double>() {
            public Double apply(Long v) {
                return (double) v.longValue();
            }
        }));
    }

    public Stream<Long> boxed() {
        return p;
    }

    public java.util.PrimitiveIterator.OfLong iterator() {
        final Iterator<Long> it = p.iterator();
        return new java.util.PrimitiveIterator.OfLong() {
            public boolean hasNext() {
                return it.hasNext();
            }

            public long nextLong() {
                return it.next();
            }
        };
    }

    public boolean isParallel() {
        return false;
    }

    public LongStream sequential() {
        return this;
    }

    public LongStream parallel() {
        return this;
    }

    public LongStream unordered() {
        return this;
    }

    public LongStream onClose(Runnable closeHandler) {
        p.onClose(closeHandler);
        return this;
    }

    public void close() {
        p.close();
    }
}
