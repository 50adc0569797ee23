package java.lang;

import java.util.IdentityHashMap;
import java.util.function.Supplier;

/** A variable with a separate value for each thread. */
public class ThreadLocal<T> {
    private final IdentityHashMap<Thread, Object> values = new IdentityHashMap<Thread, Object>();
    private static final Object NULL = new Object();

    public ThreadLocal() {
    }

    protected T initialValue() {
        return null;
    }

    public static <S> ThreadLocal<S> withInitial(final Supplier<? extends S> supplier) {
        if (supplier == null) {
            throw new NullPointerException();
        }
        return new ThreadLocal<S>() {
            protected S initialValue() {
                return supplier.get();
            }
        };
    }

    @SuppressWarnings("unchecked")
    public T get() {
        Thread t = Thread.currentThread();
        synchronized (values) {
            Object v = values.get(t);
            if (v != null) {
                return v == NULL ? null : (T) v;
            }
        }
        T value = initialValue();
        synchronized (values) {
            values.put(t, value == null ? NULL : value);
        }
        return value;
    }

    public void set(T value) {
        synchronized (values) {
            values.put(Thread.currentThread(), value == null ? NULL : value);
        }
    }

    public void remove() {
        synchronized (values) {
            values.remove(Thread.currentThread());
        }
    }
}
