package java.lang;

public class TypeNotPresentException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public TypeNotPresentException() {
        super();
    }

    public TypeNotPresentException(String message, Throwable cause) {
        super(message, cause);
    }
}
