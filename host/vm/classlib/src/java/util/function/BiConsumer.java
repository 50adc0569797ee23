package java.util.function;

@FunctionalInterface
public interface BiConsumer<T, U> {
    void accept(T t, U u);

    default BiConsumer<T, U> andThen(final BiConsumer<? super T, ? super U> after) {
        if (after == null) {
            throw new NullPointerException();
        }
        final BiConsumer<T, U> self = this;
        return new BiConsumer<T, U>() {
            public void accept(T l, U r) {
                self.accept(l, r);
                after.accept(l, r);
            }
        };
    }
}
