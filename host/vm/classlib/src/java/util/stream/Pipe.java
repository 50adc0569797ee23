package java.util.stream;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.Comparator;
import java.util.HashSet;
import java.util.Iterator;
import java.util.List;
import java.util.Objects;
import java.util.Optional;
import java.util.function.BiConsumer;
import java.util.function.BiFunction;
import java.util.function.BinaryOperator;
import java.util.function.Consumer;
import java.util.function.Function;
import java.util.function.IntFunction;
import java.util.function.Predicate;
import java.util.function.Supplier;
import java.util.function.ToDoubleFunction;
import java.util.function.ToIntFunction;
import java.util.function.ToLongFunction;
import java.util.function.UnaryOperator;

/**
 * A sequential stream: each stage wraps the sink of the next one and the terminal operation pushes the
 * source elements through, one at a time, stopping early when a stage asks to (limit, findFirst, ...).
 */
abstract class Pipe<T> implements Stream<T> {
    /** Number of elements, when the source size is known and no stage changes it; otherwise -1. */
    final long knownSize;
    private boolean linked;
    private List<Runnable> closeHandlers;

    Pipe(long knownSize) {
        this.knownSize = knownSize;
    }

    /** Pushes every element (until cancelled) into the sink, between begin() and end(). */
    abstract void push(Sink<? super T> sink);

    /** Runs the pipeline into a terminal sink (consumes this stream). */
    final void run(Sink<? super T> sink) {
        use();
        push(sink);
    }

    /** Marks this stream as consumed; a stream can be operated upon only once. */
    final void use() {
        if (linked) {
            throw new IllegalStateException("stream has already been operated upon or closed");
        }
        linked = true;
    }

    // ---- sources ----

    static <T> Pipe<T> fromIterable(final Iterable<T> source) {
        long size = source instanceof java.util.Collection ? ((java.util.Collection<T>) source).size() : -1;
        return new Pipe<T>(size) {
            void push(Sink<? super T> sink) {
                sink.begin();
                Iterator<T> it = source.iterator();
                while (!sink.cancelled() && it.hasNext()) {
                    sink.accept(it.next());
                }
                sink.end();
            }
        };
    }

    static <T> Pipe<T> fromIterator(final Iterator<T> it) {
        return new Pipe<T>(-1) {
            void push(Sink<? super T> sink) {
                sink.begin();
                while (!sink.cancelled() && it.hasNext()) {
                    sink.accept(it.next());
                }
                sink.end();
            }
        };
    }

    static <T> Pipe<T> iterate(final T seed, final Predicate<? super T> hasNext, final UnaryOperator<T> f) {
        Objects.requireNonNull(f);
        return new Pipe<T>(-1) {
            void push(Sink<? super T> sink) {
                sink.begin();
                T t = seed;
                boolean first = true;
                while (!sink.cancelled()) {
                    if (!first) {
                        t = f.apply(t);
                    }
                    first = false;
                    if (hasNext != null && !hasNext.test(t)) {
                        break;
                    }
                    sink.accept(t);
                }
                sink.end();
            }
        };
    }

    static <T> Pipe<T> generate(final Supplier<? extends T> s) {
        Objects.requireNonNull(s);
        return new Pipe<T>(-1) {
            void push(Sink<? super T> sink) {
                sink.begin();
                while (!sink.cancelled()) {
                    sink.accept(s.get());
                }
                sink.end();
            }
        };
    }

    @SuppressWarnings("unchecked")
    static <T> Pipe<T> concat(final Stream<? extends T> a, final Stream<? extends T> b) {
        final Pipe<T> pa = (Pipe<T>) a;
        final Pipe<T> pb = (Pipe<T>) b;
        long size = (pa.knownSize >= 0 && pb.knownSize >= 0) ? pa.knownSize + pb.knownSize : -1;
        return new Pipe<T>(size) {
            void push(final Sink<? super T> sink) {
                sink.begin();
                Sink<T> inner = new Sink<T>() {
                    void accept(T t) {
                        sink.accept(t);
                    }

                    boolean cancelled() {
                        return sink.cancelled();
                    }
                };
                pa.run(inner);
                if (!sink.cancelled()) {
                    pb.run(inner);
                }
                sink.end();
            }
        };
    }

    // ---- intermediate operations ----

    /** A stage built from a function that wraps the downstream sink. */
    abstract static class Stage<I, O> extends Pipe<O> {
        final Pipe<I> upstream;

        Stage(Pipe<I> upstream, long knownSize) {
            super(knownSize);
            this.upstream = upstream;
        }

        abstract Sink<I> wrap(Sink<? super O> down);

        void push(Sink<? super O> sink) {
            upstream.push(wrap(sink));
        }
    }

    public Stream<T> filter(final Predicate<? super T> predicate) {
        use();
        Objects.requireNonNull(predicate);
        return new Stage<T, T>(this, -1) {
            Sink<T> wrap(final Sink<? super T> down) {
                return new Sink.Chained<T, T>(down) {
                    void accept(T t) {
                        if (predicate.test(t)) {
                            down.accept(t);
                        }
                    }
                };
            }
        };
    }

    public <R> Stream<R> map(final Function<? super T, ? extends R> mapper) {
        use();
        Objects.requireNonNull(mapper);
        return new Stage<T, R>(this, knownSize) {
            Sink<T> wrap(final Sink<? super R> down) {
                return new Sink.Chained<T, R>(down) {
                    void accept(T t) {
                        down.accept(mapper.apply(t));
                    }
                };
            }
        };
    }

    public IntStream mapToInt(final ToIntFunction<? super T> mapper) {
        Objects.requireNonNull(mapper);
        return new IntPipe(map(new Function<T, Integer>() {
            public Integer apply(T t) {
                return mapper.applyAsInt(t);
            }
        }));
    }

    public LongStream mapToLong(final ToLongFunction<? super T> mapper) {
        Objects.requireNonNull(mapper);
        return new LongPipe(map(new Function<T, Long>() {
            public Long apply(T t) {
                return mapper.applyAsLong(t);
            }
        }));
    }

    public DoubleStream mapToDouble(final ToDoubleFunction<? super T> mapper) {
        Objects.requireNonNull(mapper);
        return new DoublePipe(map(new Function<T, Double>() {
            public Double apply(T t) {
                return mapper.applyAsDouble(t);
            }
        }));
    }

    public <R> Stream<R> flatMap(final Function<? super T, ? extends Stream<? extends R>> mapper) {
        use();
        Objects.requireNonNull(mapper);
        return new Stage<T, R>(this, -1) {
            Sink<T> wrap(final Sink<? super R> down) {
                return new Sink.Chained<T, R>(down) {
                    void accept(T t) {
                        Stream<? extends R> result = mapper.apply(t);
                        if (result != null) {
                            @SuppressWarnings("unchecked")
                            Pipe<R> p = (Pipe<R>) result;
                            p.run(new Sink<R>() {
                                void accept(R r) {
                                    down.accept(r);
                                }

                                boolean cancelled() {
                                    return down.cancelled();
                                }
                            });
                            result.close();
                        }
                    }
                };
            }
        };
    }

    public IntStream flatMapToInt(final Function<? super T, ? extends IntStream> mapper) {
        Objects.requireNonNull(mapper);
        return new IntPipe(flatMap(new Function<T, Stream<Integer>>() {
            public Stream<Integer> apply(T t) {
                IntStream s = mapper.apply(t);
                return s == null ? null : s.boxed();
            }
        }));
    }

    public Stream<T> distinct() {
        use();
        return new Stage<T, T>(this, -1) {
            Sink<T> wrap(final Sink<? super T> down) {
                return new Sink.Chained<T, T>(down) {
                    final HashSet<T> seen = new HashSet<T>();

                    void accept(T t) {
                        if (seen.add(t)) {
                            down.accept(t);
                        }
                    }
                };
            }
        };
    }

    @SuppressWarnings({"unchecked", "rawtypes"})
    public Stream<T> sorted() {
        return sorted((Comparator) Comparator.naturalOrder());
    }

    public Stream<T> sorted(final Comparator<? super T> comparator) {
        use();
        return new Stage<T, T>(this, knownSize) {
            Sink<T> wrap(final Sink<? super T> down) {
                return new Sink<T>() {
                    final ArrayList<T> buffer = new ArrayList<T>();

                    void accept(T t) {
                        buffer.add(t);
                    }

                    void end() {
                        buffer.sort(comparator);
                        down.begin();
                        for (int i = 0; i < buffer.size() && !down.cancelled(); i++) {
                            down.accept(buffer.get(i));
                        }
                        down.end();
                    }
                };
            }
        };
    }

    public Stream<T> peek(final Consumer<? super T> action) {
        use();
        Objects.requireNonNull(action);
        return new Stage<T, T>(this, knownSize) {
            Sink<T> wrap(final Sink<? super T> down) {
                return new Sink.Chained<T, T>(down) {
                    void accept(T t) {
                        action.accept(t);
                        down.accept(t);
                    }
                };
            }
        };
    }

    public Stream<T> limit(final long maxSize) {
        if (maxSize < 0) {
            throw new IllegalArgumentException(Long.toString(maxSize));
        }
        use();
        return new Stage<T, T>(this, -1) {
            Sink<T> wrap(final Sink<? super T> down) {
                return new Sink.Chained<T, T>(down) {
                    long n;

                    void accept(T t) {
                        if (n < maxSize) {
                            n++;
                            down.accept(t);
                        }
                    }

                    boolean cancelled() {
                        return n >= maxSize || down.cancelled();
                    }
                };
            }
        };
    }

    public Stream<T> skip(final long count) {
        if (count < 0) {
            throw new IllegalArgumentException(Long.toString(count));
        }
        use();
        return new Stage<T, T>(this, -1) {
            Sink<T> wrap(final Sink<? super T> down) {
                return new Sink.Chained<T, T>(down) {
                    long n;

                    void accept(T t) {
                        if (n < count) {
                            n++;
                        } else {
                            down.accept(t);
                        }
                    }
                };
            }
        };
    }

    public Stream<T> takeWhile(final Predicate<? super T> predicate) {
        use();
        return new Stage<T, T>(this, -1) {
            Sink<T> wrap(final Sink<? super T> down) {
                return new Sink.Chained<T, T>(down) {
                    boolean taking = true;

                    void accept(T t) {
                        if (taking && (taking = predicate.test(t))) {
                            down.accept(t);
                        }
                    }

                    boolean cancelled() {
                        return !taking || down.cancelled();
                    }
                };
            }
        };
    }

    public Stream<T> dropWhile(final Predicate<? super T> predicate) {
        use();
        return new Stage<T, T>(this, -1) {
            Sink<T> wrap(final Sink<? super T> down) {
                return new Sink.Chained<T, T>(down) {
                    boolean dropping = true;

                    void accept(T t) {
                        if (dropping && (dropping = predicate.test(t))) {
                            return;
                        }
                        down.accept(t);
                    }
                };
            }
        };
    }

    // ---- terminal operations ----

    public void forEach(final Consumer<? super T> action) {
        Objects.requireNonNull(action);
        run(new Sink<T>() {
            void accept(T t) {
                action.accept(t);
            }
        });
    }

    public void forEachOrdered(Consumer<? super T> action) {
        forEach(action);
    }

    final ArrayList<T> toList0() {
        final ArrayList<T> list = new ArrayList<T>();
        run(new Sink<T>() {
            void accept(T t) {
                list.add(t);
            }
        });
        return list;
    }

    public Object[] toArray() {
        return toList0().toArray();
    }

    public <A> A[] toArray(IntFunction<A[]> generator) {
        ArrayList<T> list = toList0();
        A[] arr = generator.apply(list.size());
        if (arr.length != list.size()) {
            throw new IllegalStateException("Begin size " + list.size() + " is not equal to fixed size "
                    + arr.length);
        }
        return list.toArray(arr);
    }

    public List<T> toList() {
        return Collections.unmodifiableList(toList0());
    }

    public T reduce(T identity, final BinaryOperator<T> accumulator) {
        final Object[] acc = {identity};
        run(new Sink<T>() {
            @SuppressWarnings("unchecked")
            void accept(T t) {
                acc[0] = accumulator.apply((T) acc[0], t);
            }
        });
        @SuppressWarnings("unchecked")
        T r = (T) acc[0];
        return r;
    }

    public Optional<T> reduce(final BinaryOperator<T> accumulator) {
        final Object[] acc = {null};
        final boolean[] any = {false};
        run(new Sink<T>() {
            @SuppressWarnings("unchecked")
            void accept(T t) {
                if (!any[0]) {
                    any[0] = true;
                    acc[0] = t;
                } else {
                    acc[0] = accumulator.apply((T) acc[0], t);
                }
            }
        });
        @SuppressWarnings("unchecked")
        T r = (T) acc[0];
        return any[0] ? Optional.of(r) : Optional.<T>empty();
    }

    public <U> U reduce(U identity, final BiFunction<U, ? super T, U> accumulator, BinaryOperator<U> combiner) {
        final Object[] acc = {identity};
        run(new Sink<T>() {
            @SuppressWarnings("unchecked")
            void accept(T t) {
                acc[0] = accumulator.apply((U) acc[0], t);
            }
        });
        @SuppressWarnings("unchecked")
        U r = (U) acc[0];
        return r;
    }

    public <R> R collect(Supplier<R> supplier, final BiConsumer<R, ? super T> accumulator, BiConsumer<R, R> combiner) {
        final R container = supplier.get();
        run(new Sink<T>() {
            void accept(T t) {
                accumulator.accept(container, t);
            }
        });
        return container;
    }

    public <R, A> R collect(Collector<? super T, A, R> collector) {
        final A container = collector.supplier().get();
        final BiConsumer<A, ? super T> acc = collector.accumulator();
        run(new Sink<T>() {
            void accept(T t) {
                acc.accept(container, t);
            }
        });
        return collector.finisher().apply(container);
    }

    public Optional<T> min(final Comparator<? super T> comparator) {
        return reduce(BinaryOperator.minBy(comparator));
    }

    public Optional<T> max(final Comparator<? super T> comparator) {
        return reduce(BinaryOperator.maxBy(comparator));
    }

    public long count() {
        if (knownSize >= 0) {
            use();
            return knownSize;
        }
        final long[] n = {0};
        run(new Sink<T>() {
            void accept(T t) {
                n[0]++;
            }
        });
        return n[0];
    }

    private boolean match(final Predicate<? super T> predicate, final boolean stopOn, final boolean resultOnStop) {
        final boolean[] stopped = {false};
        run(new Sink<T>() {
            void accept(T t) {
                if (!stopped[0] && predicate.test(t) == stopOn) {
                    stopped[0] = true;
                }
            }

            boolean cancelled() {
                return stopped[0];
            }
        });
        return stopped[0] ? resultOnStop : !resultOnStop;
    }

    public boolean anyMatch(Predicate<? super T> predicate) {
        return match(predicate, true, true);
    }

    public boolean allMatch(Predicate<? super T> predicate) {
        return match(predicate, false, false);
    }

    public boolean noneMatch(Predicate<? super T> predicate) {
        return match(predicate, true, false);
    }

    public Optional<T> findFirst() {
        final Object[] found = {null};
        final boolean[] any = {false};
        run(new Sink<T>() {
            void accept(T t) {
                if (!any[0]) {
                    any[0] = true;
                    found[0] = t;
                }
            }

            boolean cancelled() {
                return any[0];
            }
        });
        @SuppressWarnings("unchecked")
        T r = (T) found[0];
        return any[0] ? Optional.of(r) : Optional.<T>empty();
    }

    public Optional<T> findAny() {
        return findFirst();
    }

    public Iterator<T> iterator() {
        return toList0().iterator();
    }

    public boolean isParallel() {
        return false;
    }

    public Stream<T> sequential() {
        return this;
    }

    public Stream<T> parallel() {
        return this;
    }

    public Stream<T> unordered() {
        return this;
    }

    public Stream<T> onClose(Runnable closeHandler) {
        if (closeHandlers == null) {
            closeHandlers = new ArrayList<Runnable>();
        }
        closeHandlers.add(Objects.requireNonNull(closeHandler));
        return this;
    }

    public void close() {
        List<Runnable> handlers = closeHandlers;
        closeHandlers = null;
        if (handlers != null) {
            for (Runnable r : handlers) {
                r.run();
            }
        }
    }
}
