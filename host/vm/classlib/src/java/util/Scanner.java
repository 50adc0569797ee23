package java.util;

import java.io.Closeable;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.Reader;
import java.io.StringReader;
import java.io.UnsupportedEncodingException;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** Splits text read from a stream or string into tokens (whitespace-separated by default) and lines. */
public final class Scanner implements Iterator<String>, Closeable {
    private static final Pattern WHITESPACE = Pattern.compile("\\p{javaWhitespace}+");
    private static final Pattern LINE_SEPARATOR = Pattern.compile("\r\n|[\n\r\u2028\u2029\u0085]");
    private static final Pattern INTEGER = Pattern.compile("[-+]?(\\p{javaDigit}+|\\p{javaDigit}{1,3}(,\\p{javaDigit}{3})+)");
    private static final Pattern DECIMAL = Pattern.compile(
            "[-+]?((\\p{javaDigit}+|\\p{javaDigit}{1,3}(,\\p{javaDigit}{3})+)(\\.\\p{javaDigit}*)?|\\.\\p{javaDigit}+)"
            + "([eE][-+]?\\p{javaDigit}+)?|[-+]?(NaN|Infinity)");

    private Reader source;
    private final StringBuilder buf = new StringBuilder();
    private int pos;
    private boolean eof;
    private boolean closed;
    private Pattern delimiter = WHITESPACE;
    private IOException lastException;
    private final char[] chunk = new char[1024];
    private int tokenEnd;
    private int tokenStart;

    private Scanner(Reader reader) {
        this.source = reader;
    }

    public Scanner(InputStream source) {
        this(new InputStreamReader(Objects.requireNonNull(source, "source")));
    }

    public Scanner(InputStream source, String charsetName) {
        this(reader(Objects.requireNonNull(source, "source"), charsetName));
    }

    private static Reader reader(InputStream in, String charsetName) {
        try {
            return new InputStreamReader(in, charsetName);
        } catch (UnsupportedEncodingException e) {
            throw new IllegalArgumentException(charsetName);
        }
    }

    public Scanner(String source) {
        this(new StringReader(source));
    }

    public Pattern delimiter() {
        return delimiter;
    }

    public Scanner useDelimiter(Pattern pattern) {
        delimiter = pattern;
        return this;
    }

    public Scanner useDelimiter(String pattern) {
        delimiter = Pattern.compile(pattern);
        return this;
    }

    public Scanner useLocale(Locale locale) {
        return this;
    }

    public Locale locale() {
        return Locale.US;
    }

    public IOException ioException() {
        return lastException;
    }

    public void close() {
        if (closed) {
            return;
        }
        try {
            source.close();
        } catch (IOException e) {
            lastException = e;
        }
        closed = true;
    }

    private void ensureOpen() {
        if (closed) {
            throw new IllegalStateException("Scanner closed");
        }
    }

    /** Reads more input into the buffer; returns false at end of input. */
    private boolean readMore() {
        if (eof) {
            return false;
        }
        if (pos > 4096 && pos > buf.length() / 2) {
            buf.delete(0, pos);
            pos = 0;
        }
        try {
            int n = source.read(chunk, 0, chunk.length);
            if (n < 0) {
                eof = true;
                return false;
            }
            buf.append(chunk, 0, n);
            return true;
        } catch (IOException e) {
            lastException = e;
            eof = true;
            return false;
        }
    }

    /**
     * Finds the next token without consuming anything: tokenStart is set past the delimiters at the current
     * position; returns the token's end index, or -1 if there is no further token.
     */
    private int findToken() {
        for (;;) {
            int p = pos;
            Matcher m = delimiter.matcher(buf);
            m.region(p, buf.length());
            if (m.lookingAt() && m.end() > p) {
                if (m.end() == buf.length() && !eof) {
                    readMore();
                    continue;
                }
                p = m.end();
            }
            if (p >= buf.length()) {
                if (readMore()) {
                    continue;
                }
                return -1;
            }
            m = delimiter.matcher(buf);
            m.region(p, buf.length());
            boolean found = false;
            while (m.find()) {
                if (m.end() > m.start()) {
                    found = true;
                    break;
                }
            }
            if (found && (m.end() < buf.length() || eof)) {
                tokenStart = p;
                return m.start();
            }
            if (readMore()) {
                continue;
            }
            tokenStart = p;
            return found ? m.start() : buf.length();
        }
    }

    public boolean hasNext() {
        ensureOpen();
        return findToken() >= 0;
    }

    public String next() {
        ensureOpen();
        int end = findToken();
        if (end < 0) {
            throw new NoSuchElementException();
        }
        String token = buf.substring(tokenStart, end);
        pos = end;
        return token;
    }

    public boolean hasNext(String pattern) {
        return hasNext(Pattern.compile(pattern));
    }

    public boolean hasNext(Pattern pattern) {
        ensureOpen();
        int end = findToken();
        return end >= 0 && pattern.matcher(buf.substring(tokenStart, end)).matches();
    }

    public String next(String pattern) {
        return next(Pattern.compile(pattern));
    }

    public String next(Pattern pattern) {
        ensureOpen();
        int end = findToken();
        if (end < 0) {
            throw new NoSuchElementException();
        }
        String token = buf.substring(tokenStart, end);
        if (!pattern.matcher(token).matches()) {
            throw new InputMismatchException();
        }
        pos = end;
        return token;
    }

    public void remove() {
        throw new UnsupportedOperationException();
    }

    private int lineEnd(int[] sepEnd) {
        for (;;) {
            Matcher m = LINE_SEPARATOR.matcher(buf);
            m.region(pos, buf.length());
            if (m.find()) {
                if (buf.charAt(m.start()) == '\r' && m.end() == buf.length() && !eof) {
                    readMore();
                    continue;
                }
                sepEnd[0] = m.end();
                return m.start();
            }
            if (readMore()) {
                continue;
            }
            if (pos < buf.length()) {
                sepEnd[0] = buf.length();
                return buf.length();
            }
            return -1;
        }
    }

    public boolean hasNextLine() {
        ensureOpen();
        return lineEnd(new int[1]) >= 0;
    }

    public String nextLine() {
        ensureOpen();
        int[] sepEnd = new int[1];
        int end = lineEnd(sepEnd);
        if (end < 0) {
            throw new NoSuchElementException("No line found");
        }
        String line = buf.substring(pos, end);
        pos = sepEnd[0];
        return line;
    }

    private String integerToken(int radix) {
        int end = findToken();
        if (end < 0) {
            throw new NoSuchElementException();
        }
        String token = buf.substring(tokenStart, end);
        tokenEnd = end;
        if (radix != 10) {
            for (int i = 0; i < token.length(); i++) {
                char c = token.charAt(i);
                if (!((i == 0 && (c == '-' || c == '+')) || Character.digit(c, radix) >= 0)) {
                    throw new InputMismatchException();
                }
            }
            return token;
        }
        if (!INTEGER.matcher(token).matches()) {
            throw new InputMismatchException();
        }
        return token.replace(",", "");
    }

    private boolean hasIntegerToken(int radix) {
        ensureOpen();
        int end = findToken();
        if (end < 0) {
            return false;
        }
        String token = buf.substring(tokenStart, end);
        if (radix != 10) {
            try {
                Long.parseLong(token, radix);
                return true;
            } catch (NumberFormatException e) {
                return false;
            }
        }
        return INTEGER.matcher(token).matches();
    }

    public boolean hasNextInt() {
        return hasNextInt(10);
    }

    public boolean hasNextInt(int radix) {
        if (!hasIntegerToken(radix)) {
            return false;
        }
        try {
            Integer.parseInt(integerToken(radix), radix);
            return true;
        } catch (NumberFormatException e) {
            return false;
        }
    }

    public int nextInt() {
        return nextInt(10);
    }

    public int nextInt(int radix) {
        ensureOpen();
        String s = integerToken(radix);
        try {
            int v = Integer.parseInt(s, radix);
            pos = tokenEnd;
            return v;
        } catch (NumberFormatException nfe) {
            throw new InputMismatchException(nfe.getMessage());
        }
    }

    public boolean hasNextLong() {
        if (!hasIntegerToken(10)) {
            return false;
        }
        try {
            Long.parseLong(integerToken(10));
            return true;
        } catch (NumberFormatException e) {
            return false;
        }
    }

    public long nextLong() {
        ensureOpen();
        String s = integerToken(10);
        try {
            long v = Long.parseLong(s);
            pos = tokenEnd;
            return v;
        } catch (NumberFormatException nfe) {
            throw new InputMismatchException(nfe.getMessage());
        }
    }

    public short nextShort() {
        ensureOpen();
        String s = integerToken(10);
        try {
            short v = Short.parseShort(s);
            pos = tokenEnd;
            return v;
        } catch (NumberFormatException nfe) {
            throw new InputMismatchException(nfe.getMessage());
        }
    }

    public byte nextByte() {
        ensureOpen();
        String s = integerToken(10);
        try {
            byte v = Byte.parseByte(s);
            pos = tokenEnd;
            return v;
        } catch (NumberFormatException nfe) {
            throw new InputMismatchException(nfe.getMessage());
        }
    }

    private String decimalToken() {
        int end = findToken();
        if (end < 0) {
            throw new NoSuchElementException();
        }
        String token = buf.substring(tokenStart, end);
        tokenEnd = end;
        if (!DECIMAL.matcher(token).matches()) {
            throw new InputMismatchException();
        }
        return token.replace(",", "");
    }

    public boolean hasNextDouble() {
        ensureOpen();
        int end = findToken();
        return end >= 0 && DECIMAL.matcher(buf.substring(tokenStart, end)).matches();
    }

    public double nextDouble() {
        ensureOpen();
        String s = decimalToken();
        try {
            double v = Double.parseDouble(s);
            pos = tokenEnd;
            return v;
        } catch (NumberFormatException nfe) {
            throw new InputMismatchException(nfe.getMessage());
        }
    }

    public float nextFloat() {
        ensureOpen();
        String s = decimalToken();
        try {
            float v = Float.parseFloat(s);
            pos = tokenEnd;
            return v;
        } catch (NumberFormatException nfe) {
            throw new InputMismatchException(nfe.getMessage());
        }
    }

    public boolean hasNextBoolean() {
        ensureOpen();
        int end = findToken();
        if (end < 0) {
            return false;
        }
        String t = buf.substring(tokenStart, end);
        return t.equalsIgnoreCase("true") || t.equalsIgnoreCase("false");
    }

    public boolean nextBoolean() {
        ensureOpen();
        int end = findToken();
        if (end < 0) {
            throw new NoSuchElementException();
        }
        String t = buf.substring(tokenStart, end);
        if (t.equalsIgnoreCase("true") || t.equalsIgnoreCase("false")) {
            pos = end;
            return Boolean.parseBoolean(t);
        }
        throw new InputMismatchException();
    }

    public boolean hasNextShort() {
        if (!hasIntegerToken(10)) {
            return false;
        }
        try {
            Short.parseShort(integerToken(10));
            return true;
        } catch (NumberFormatException e) {
            return false;
        }
    }

    public boolean hasNextByte() {
        if (!hasIntegerToken(10)) {
            return false;
        }
        try {
            Byte.parseByte(integerToken(10));
            return true;
        } catch (NumberFormatException e) {
            return false;
        }
    }

    public boolean hasNextFloat() {
        return hasNextDouble();
    }

    public boolean hasNextBigInteger() {
        return hasIntegerToken(10);
    }

    public java.math.BigInteger nextBigInteger() {
        ensureOpen();
        String s = integerToken(10);
        java.math.BigInteger v = new java.math.BigInteger(s);
        pos = tokenEnd;
        return v;
    }

    public boolean hasNextBigDecimal() {
        return hasNextDouble();
    }

    public java.math.BigDecimal nextBigDecimal() {
        ensureOpen();
        String s = decimalToken();
        try {
            java.math.BigDecimal v = new java.math.BigDecimal(s);
            pos = tokenEnd;
            return v;
        } catch (NumberFormatException nfe) {
            throw new InputMismatchException(nfe.getMessage());
        }
    }

    public Scanner skip(String pattern) {
        return skip(Pattern.compile(pattern));
    }

    /** Skips input matching the pattern at the current position, or throws NoSuchElementException. */
    public Scanner skip(Pattern pattern) {
        ensureOpen();
        while (!eof) {
            readMore();
        }
        Matcher m = pattern.matcher(buf);
        m.region(pos, buf.length());
        if (!m.lookingAt()) {
            throw new NoSuchElementException();
        }
        pos = m.end();
        return this;
    }

    public Scanner reset() {
        delimiter = WHITESPACE;
        return this;
    }

    public String toString() {
        return "java.util.Scanner[delimiters=" + delimiter + "][position=" + pos + "]";
    }
}
