package java.io;

public class UncheckedIOException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public UncheckedIOException(String message, IOException cause) {
        super(message, Objects_requireNonNull(cause));
    }

    public UncheckedIOException(IOException cause) {
        super(Objects_requireNonNull(cause));
    }

    private static IOException Objects_requireNonNull(IOException cause) {
        if (cause == null) {
            throw new NullPointerException();
        }
        return cause;
    }

    public IOException getCause() {
        return (IOException) super.getCause();
    }
}
