package java.lang;

public class EnumConstantNotPresentException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public EnumConstantNotPresentException() {
        super();
    }

    public EnumConstantNotPresentException(String message) {
        super(message);
    }
}
