package java.nio.charset;

/** A named character set; the library supports UTF-8, ISO-8859-1, US-ASCII and the UTF-16 forms. */
public abstract class Charset implements Comparable<Charset> {
    private static final String[][] NAMES = {
        {"UTF-8", "UTF8", "unicode-1-1-utf-8"},
        {"ISO-8859-1", "ISO8859_1", "ISO8859-1", "latin1", "l1", "ISO-LATIN-1", "8859_1", "ISO_8859-1", "cp819"},
        {"US-ASCII", "ASCII", "ISO646-US", "us", "default", "646", "iso_646.irv:1983", "ANSI_X3.4-1968"},
        {"UTF-16BE", "UTF_16BE", "UnicodeBigUnmarked", "X-UTF-16BE", "ISO-10646-UCS-2"},
        {"UTF-16LE", "UTF_16LE", "UnicodeLittleUnmarked", "X-UTF-16LE"},
        {"UTF-16", "UTF_16", "utf16", "unicode", "UnicodeBig"},
    };

    private final String name;

    protected Charset(String canonicalName, String[] aliases) {
        this.name = canonicalName;
    }

    private static final class Known extends Charset {
        Known(String name) {
            super(name, null);
        }
    }

    private static Charset[] known;

    private static synchronized Charset known(int i) {
        if (known == null) {
            known = new Charset[NAMES.length];
        }
        if (known[i] == null) {
            known[i] = new Known(NAMES[i][0]);
        }
        return known[i];
    }

    private static int find(String charsetName) {
        for (int i = 0; i < NAMES.length; i++) {
            for (String n : NAMES[i]) {
                if (n.equalsIgnoreCase(charsetName)) {
                    return i;
                }
            }
        }
        return -1;
    }

    private static void checkName(String s) {
        int n = s.length();
        if (n == 0) {
            throw new IllegalCharsetNameException(s);
        }
        for (int i = 0; i < n; i++) {
            char c = s.charAt(i);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                continue;
            }
            if (i > 0 && (c == '-' || c == '+' || c == ':' || c == '_' || c == '.')) {
                continue;
            }
            throw new IllegalCharsetNameException(s);
        }
    }

    public static boolean isSupported(String charsetName) {
        checkName(charsetName);
        return find(charsetName) >= 0;
    }

    public static Charset forName(String charsetName) {
        if (charsetName == null) {
            throw new IllegalArgumentException("Null charset name");
        }
        checkName(charsetName);
        int i = find(charsetName);
        if (i < 0) {
            throw new UnsupportedCharsetException(charsetName);
        }
        return known(i);
    }

    static Charset byIndex(int i) {
        return known(i);
    }

    public static Charset defaultCharset() {
        return known(0);
    }

    public final String name() {
        return name;
    }

    public String displayName() {
        return name;
    }

    public final boolean isRegistered() {
        return true;
    }

    public boolean canEncode() {
        return true;
    }

    public final int compareTo(Charset that) {
        return name().compareToIgnoreCase(that.name());
    }

    public final int hashCode() {
        return name().hashCode();
    }

    public final boolean equals(Object ob) {
        if (this == ob) {
            return true;
        }
        if (!(ob instanceof Charset)) {
            return false;
        }
        return name.equals(((Charset) ob).name());
    }

    public final String toString() {
        return name();
    }
}
