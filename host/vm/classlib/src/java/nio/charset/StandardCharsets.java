package java.nio.charset;

public final class StandardCharsets {
    private StandardCharsets() {
        throw new AssertionError("No java.nio.charset.StandardCharsets instances for you!");
    }

    public static final Charset UTF_8 = Charset.byIndex(0);
    public static final Charset ISO_8859_1 = Charset.byIndex(1);
    public static final Charset US_ASCII = Charset.byIndex(2);
    public static final Charset UTF_16BE = Charset.byIndex(3);
    public static final Charset UTF_16LE = Charset.byIndex(4);
    public static final Charset UTF_16 = Charset.byIndex(5);
}
