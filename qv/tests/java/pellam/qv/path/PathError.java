package pellam.qv.path;

public class PathError extends RuntimeException {
    public PathError(String message) { super(message); }
}
