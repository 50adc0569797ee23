package java.util.stream;

import java.util.Collection;
import java.util.Iterator;

/** Makes streams over collections and iterators. */
public final class StreamSupport {
    private StreamSupport() {
    }

    public static <T> Stream<T> ofCollection(Collection<T> c) {
        return Pipe.fromIterable(c);
    }

    public static <T> Stream<T> ofIterator(Iterator<T> it) {
        return Pipe.fromIterator(it);
    }
}
