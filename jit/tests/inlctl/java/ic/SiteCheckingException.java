package ic;

// A class whose name is long and ends with "Exception": its methods are kept out of line.
public class SiteCheckingException extends RuntimeException {
    static int code(int x) { return x + 7; }
}
