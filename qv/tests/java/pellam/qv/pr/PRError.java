package pellam.qv.pr;

public class PRError extends RuntimeException {
    public PRError(String message) { super(message); }
}
