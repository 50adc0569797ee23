package java.util.stream;

import java.util.Iterator;
import java.util.NoSuchElementException;
import java.util.Optional;
import java.util.OptionalInt;
import java.util.OptionalDouble;
import java.util.IntSummaryStatistics;
import java.util.function.*;

/** IntStream carried by a stream of boxed values. */
final class IntPipe implements IntStream {
    final Stream<Integer> p;

    IntPipe(Stream<Integer> p) {
        this.p = p;
    }

    static IntPipe ofArray(final int[] values, final int from, final int to) {
        java.util.ArrayList<Integer> list = new java.util.ArrayList<Integer>(to - from);
        for (int i = from; i < to; i++) {
            list.add(values[i]);
        }
        return new IntPipe(Pipe.fromIterable(list));
    }

    static IntPipe range(final int first, final int last) {
        final long size = (long) last - (long) first + 1;
        return new IntPipe(new Pipe<Integer>(size < 0 ? -1 : size) {
            void push(Sink<? super Integer> sink) {
                sink.begin();
                for (int i = first; !sink.cancelled(); i++) {
                    sink.accept(i);
                    if (i == last) {
                        break;
                    }
                }
                sink.end();
            }
        });
    }

    public IntStream filter(final IntPredicate predicate) {
        return new IntPipe(p.filter(new Predicate<Integer>() {
            public boolean test(Integer v) {
                return predicate.test(v);
            }
        }));
    }

    public IntStream map(final IntUnaryOperator mapper) {
        return new IntPipe(p.map(new Function<Integer, Integer>() {
            public Integer apply(Integer v) {
                return mapper.applyAsInt(v);
            }
        }));
    }

    public <U> Stream<U> mapToObj(final IntFunction<? extends U> mapper) {
        return p.map(new Function<Integer, U>() {
            public U apply(Integer v) {
                return mapper.apply(v);
            }
        });
    }

    public LongStream mapToLong(final java.util.function.IntToLongFunction mapper) {
        return new LongPipe(p.map(new Function<Integer, Long>() {
            public Long apply(Integer v) {
                return mapper.applyAsLong(v);
            }
        }));
    }

    public DoubleStream mapToDouble(final java.util.function.IntToDoubleFunction mapper) {
        return new DoublePipe(p.map(new Function<Integer, Double>() {
            public Double apply(Integer v) {
                return mapper.applyAsDouble(v);
            }
        }));
    }

    public IntStream flatMap(final IntFunction<? extends IntStream> mapper) {
        return new IntPipe(p.flatMap(new Function<Integer, Stream<Integer>>() {
            public Stream<Integer> apply(Integer v) {
                IntStream s = mapper.apply(v);
                return s == null ? null : s.boxed();
            }
        }));
    }

    public IntStream distinct() {
        return new IntPipe(p.distinct());
    }

    public IntStream sorted() {
        return new IntPipe(p.sorted());
    }

    public IntStream peek(final IntConsumer action) {
        return new IntPipe(p.peek(new Consumer<Integer>() {
            public void accept(Integer v) {
                action.accept(v);
            }
        }));
    }

    public IntStream limit(long maxSize) {
        return new IntPipe(p.limit(maxSize));
    }

    public IntStream skip(long n) {
        return new IntPipe(p.skip(n));
    }

    public void forEach(final IntConsumer action) {
        p.forEach(new Consumer<Integer>() {
            public void accept(Integer v) {
                action.accept(v);
            }
        });
    }

    public void forEachOrdered(IntConsumer action) {
        forEach(action);
    }

    public int[] toArray() {
        Object[] boxed = p.toArray();
        int[] r = new int[boxed.length];
        for (int i = 0; i < r.length; i++) {
            r[i] = (Integer) boxed[i];
        }
        return r;
    }

    public int reduce(int identity, final IntBinaryOperator op) {
        return p.reduce(identity, new BinaryOperator<Integer>() {
            public Integer apply(Integer a, Integer b) {
                return op.applyAsInt(a, b);
            }
        });
    }

    public OptionalInt reduce(final IntBinaryOperator op) {
        Optional<Integer> r = p.reduce(new BinaryOperator<Integer>() {
            public Integer apply(Integer a, Integer b) {
                return op.applyAsInt(a, b);
            }
        });
        return r.isPresent() ? OptionalInt.of(r.get()) : OptionalInt.empty();
    }

    public <R> R collect(Supplier<R> supplier, final ObjIntConsumer<R> accumulator, BiConsumer<R, R> combiner) {
        return p.collect(supplier, new BiConsumer<R, Integer>() {
            public void accept(R r, Integer v) {
                accumulator.accept(r, v);
            }
        }, combiner);
    }

    public int sum() {
        int s = 0;
        for (Iterator<Integer> it = p.iterator(); it.hasNext();) {
            s += it.next();
        }
        return s;
    }

    public OptionalInt min() {
        return reduce(new IntBinaryOperator() {
            public int applyAsInt(int a, int b) {
                return Math.min(a, b);
            }
        });
    }

    public OptionalInt max() {
        return reduce(new IntBinaryOperator() {
            public int applyAsInt(int a, int b) {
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
        for (Iterator<Integer> it = p.iterator(); it.hasNext();) {
            sum += it.next();
            count++;
        }
        return count > 0 ? OptionalDouble.of((double) sum / count) : OptionalDouble.empty();
    }

    public IntSummaryStatistics summaryStatistics() {
        final IntSummaryStatistics st = new IntSummaryStatistics();
        p.forEach(new Consumer<Integer>() {
            public void accept(Integer v) {
                st.accept(v);
            }
        });
        return st;
    }

    public boolean anyMatch(final IntPredicate predicate) {
        return p.anyMatch(new Predicate<Integer>() {
            public boolean test(Integer v) {
                return predicate.test(v);
            }
        });
    }

    public boolean allMatch(final IntPredicate predicate) {
        return p.allMatch(new Predicate<Integer>() {
            public boolean test(Integer v) {
                return predicate.test(v);
            }
        });
    }

    public boolean noneMatch(final IntPredicate predicate) {
        return p.noneMatch(new Predicate<Integer>() {
            public boolean test(Integer v) {
                return predicate.test(v);
            }
        });
    }

    public OptionalInt findFirst() {
        Optional<Integer> r = p.findFirst();
        return r.isPresent() ? OptionalInt.of(r.get()) : OptionalInt.empty();
    }

    public OptionalInt findAny() {
        return findFirst();
    }

    public LongStream asLongStream() {
        return new LongPipe(p.map(new Function<Integer, Long>() {
            public Long apply(Integer v) {
                return (long) v.intValue();
            }
        }));
    }

    public DoubleStream asDoubleStream() {
        return new DoublePipe(p.map(new Function<Integer, Double>() {
            public Double apply(Integer v) {
                return (double) v.intValue();
            }
        }));
    }

    public Stream<Integer> boxed() {
        return p;
    }

    public java.util.PrimitiveIterator.OfInt iterator() {
        final Iterator<Integer> it = p.iterator();
        return new java.util.PrimitiveIterator.OfInt() {
            public boolean hasNext() {
                return it.hasNext();
            }

            public int nextInt() {
                return it.next();
            }
        };
    }

    public boolean isParallel() {
        return false;
    }

    public IntStream sequential() {
        return this;
    }

    public IntStream parallel() {
        return this;
    }

    public IntStream unordered() {
        return this;
    }

    public IntStream onClose(Runnable closeHandler) {
        p.onClose(closeHandler);
        return this;
    }

    public void close() {
        p.close();
    }
}
