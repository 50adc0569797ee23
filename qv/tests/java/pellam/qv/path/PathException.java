package pellam.qv.path;

public class PathException extends RuntimeException {
    public PathException(String message) { super(message); }
}
