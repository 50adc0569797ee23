package java.util.stream;

import java.util.Iterator;
import java.util.NoSuchElementException;
import java.util.Optional;
import java.util.OptionalDouble;
import java.util.OptionalDouble;
import java.util.DoubleSummaryStatistics;
import java.util.function.*;

/** DoubleStream carried by a stream of boxed values. */
final class DoublePipe implements DoubleStream {
    final Stream<Double> p;

    DoublePipe(Stream<Double> p) {
        this.p = p;
    }

    static DoublePipe ofArray(final double[] values, final int from, final int to) {
        java.util.ArrayList<Double> list = new java.util.ArrayList<Double>(to - from);
        for (int i = from; i < to; i++) {
            list.add(values[i]);
        }
        return new DoublePipe(Pipe.fromIterable(list));
    }

    static DoublePipe range(final double first, final double last) {
        final long size = (long) last - (long) first + 1;
        return new DoublePipe(new Pipe<Double>(size < 0 ? -1 : size) {
            void push(Sink<? super Double> sink) {
                sink.begin();
                for (double i = first; !sink.cancelled(); i++) {
                    sink.accept(i);
                    if (i == last) {
                        break;
                    }
                }
                sink.end();
            }
        });
    }

    public DoubleStream filter(final DoublePredicate predicate) {
        return new DoublePipe(p.filter(new Predicate<Double>() {
            public boolean test(Double v) {
                return predicate.test(v);
            }
        }));
    }

    public DoubleStream map(final DoubleUnaryOperator mapper) {
        return new DoublePipe(p.map(new Function<Double, Double>() {
            public Double apply(Double v) {
                return mapper.applyAsDouble(v);
            }
        }));
    }

    public <U> Stream<U> mapToObj(final DoubleFunction<? extends U> mapper) {
        return p.map(new Function<Double, U>() {
            public U apply(Double v) {
                return mapper.apply(v);
            }
        });
    }

    public IntStream mapToInt(final java.util.function.DoubleToIntFunction mapper) {
        return new IntPipe(p.map(new Function<Double, Integer>() {
            public Integer apply(Double v) {
                return mapper.applyAsInt(v);
            }
        }));
    }

    public LongStream mapToLong(final java.util.function.DoubleToLongFunction mapper) {
        return new LongPipe(p.map(new Function<Double, Long>() {
            public Long apply(Double v) {
                return mapper.applyAsLong(v);
            }
        }));
    }

    public DoubleStream flatMap(final DoubleFunction<? extends DoubleStream> mapper) {
        return new DoublePipe(p.flatMap(new Function<Double, Stream<Double>>() {
            public Stream<Double> apply(Double v) {
                DoubleStream s = mapper.apply(v);
                return s == null ? null : s.boxed();
            }
        }));
    }

    public DoubleStream distinct() {
        return new DoublePipe(p.distinct());
    }

    public DoubleStream sorted() {
        return new DoublePipe(p.sorted());
    }

    public DoubleStream peek(final DoubleConsumer action) {
        return new DoublePipe(p.peek(new Consumer<Double>() {
            public void accept(Double v) {
                action.accept(v);
            }
        }));
    }

    public DoubleStream limit(long maxSize) {
        return new DoublePipe(p.limit(maxSize));
    }

    public DoubleStream skip(long n) {
        return new DoublePipe(p.skip(n));
    }

    public void forEach(final DoubleConsumer action) {
        p.forEach(new Consumer<Double>() {
            public void accept(Double v) {
                action.accept(v);
            }
        });
    }

    public void forEachOrdered(DoubleConsumer action) {
        forEach(action);
    }

    public double[] toArray() {
        Object[] boxed = p.toArray();
        double[] r = new double[boxed.length];
        for (int i = 0; i < r.length; i++) {
            r[i] = (Double) boxed[i];
        }
        return r;
    }

    public double reduce(double identity, final DoubleBinaryOperator op) {
        return p.reduce(identity, new BinaryOperator<Double>() {
            public Double apply(Double a, Double b) {
                return op.applyAsDouble(a, b);
            }
        });
    }

    public OptionalDouble reduce(final DoubleBinaryOperator op) {
        Optional<Double> r = p.reduce(new BinaryOperator<Double>() {
            public Double apply(Double a, Double b) {
                return op.applyAsDouble(a, b);
            }
        });
        return r.isPresent() ? OptionalDouble.of(r.get()) : OptionalDouble.empty();
    }

    public <R> R collect(Supplier<R> supplier, final ObjDoubleConsumer<R> accumulator, BiConsumer<R, R> combiner) {
        return p.collect(supplier, new BiConsumer<R, Double>() {
            public void accept(R r, Double v) {
                accumulator.accept(r, v);
            }
        }, combiner);
    }

    public double sum() {
        return summaryStatistics().getSum();
    }

    public OptionalDouble min() {
        return reduce(new DoubleBinaryOperator() {
            public double applyAsDouble(double a, double b) {
                return Math.min(a, b);
            }
        });
    }

    public OptionalDouble max() {
        return reduce(new DoubleBinaryOperator() {
            public double applyAsDouble(double a, double b) {
                return Math.max(a, b);
            }
        });
    }

    public long count() {
        return p.count();
    }

    public OptionalDouble average() {
        DoubleSummaryStatistics st = summaryStatistics();
        return st.getCount() > 0 ? OptionalDouble.of(st.getAverage()) : OptionalDouble.empty();
    }

    public DoubleSummaryStatistics summaryStatistics() {
        final DoubleSummaryStatistics st = new DoubleSummaryStatistics();
        p.forEach(new Consumer<Double>() {
            public void accept(Double v) {
                st.accept(v);
            }
        });
        return st;
    }

    public boolean anyMatch(final DoublePredicate predicate) {
        return p.anyMatch(new Predicate<Double>() {
            public boolean test(Double v) {
                return predicate.test(v);
            }
        });
    }

    public boolean allMatch(final DoublePredicate predicate) {
        return p.allMatch(new Predicate<Double>() {
            public boolean test(Double v) {
                return predicate.test(v);
            }
        });
    }

    public boolean noneMatch(final DoublePredicate predicate) {
        return p.noneMatch(new Predicate<Double>() {
            public boolean test(Double v) {
                return predicate.test(v);
            }
        });
    }

    public OptionalDouble findFirst() {
        Optional<Double> r = p.findFirst();
        return r.isPresent() ? OptionalDouble.of(r.get()) : OptionalDouble.empty();
    }

    public OptionalDouble findAny() {
        return findFirst();
    }

    public Stream<Double> boxed() {
        return p;
    }

    public java.util.PrimitiveIterator.OfDouble iterator() {
        final Iterator<Double> it = p.iterator();
        return new java.util.PrimitiveIterator.OfDouble() {
            public boolean hasNext() {
                return it.hasNext();
            }

            public double nextDouble() {
                return it.next();
            }
        };
    }

    public boolean isParallel() {
        return false;
    }

    public DoubleStream sequential() {
        return this;
    }

    public DoubleStream parallel() {
        return this;
    }

    public DoubleStream unordered() {
        return this;
    }

    public DoubleStream onClose(Runnable closeHandler) {
        p.onClose(closeHandler);
        return this;
    }

    public void close() {
        p.close();
    }
}
