package java.util.stream;

/** Receives the elements pushed through a pipeline stage; cancelled() lets a stage stop its source early. */
abstract class Sink<T> {
    void begin() {
    }

    abstract void accept(T t);

    void end() {
    }

    boolean cancelled() {
        return false;
    }

    /** A sink that forwards begin/end/cancellation to the next stage. */
    abstract static class Chained<T, R> extends Sink<T> {
        final Sink<? super R> down;

        Chained(Sink<? super R> down) {
            this.down = down;
        }

        void begin() {
            down.begin();
        }

        void end() {
            down.end();
        }

        boolean cancelled() {
            return down.cancelled();
        }
    }
}
