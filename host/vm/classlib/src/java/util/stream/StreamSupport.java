package java.util.stream;

import java.util.Collection;
import java.util.Iterator;

/** Makes streams over collections and iterators. */
public final class StreamSupport {
    private StreamSupport() {
    }

    public static <T> Stream<T> stream(final java.util.Spliterator<T> spliterator, boolean parallel) {
        java.util.Objects.requireNonNull(spliterator);
        final long size = spliterator.getExactSizeIfKnown();
        return new Pipe<T>(size) {
            void push(final Sink<? super T> sink) {
                sink.begin();
                java.util.function.Consumer<T> c = new java.util.function.Consumer<T>() {
                    public void accept(T t) {
                        sink.accept(t);
                    }
                };
                while (!sink.cancelled() && spliterator.tryAdvance(c)) {
                }
                sink.end();
            }
        };
    }

    public static <T> Stream<T> ofCollection(Collection<T> c) {
        return Pipe.fromIterable(c);
    }

    public static <T> Stream<T> ofIterator(Iterator<T> it) {
        return Pipe.fromIterator(it);
    }
}
