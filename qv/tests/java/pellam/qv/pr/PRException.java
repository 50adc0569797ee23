package pellam.qv.pr;

public class PRException extends RuntimeException {
    public PRException(String message) { super(message); }
}
