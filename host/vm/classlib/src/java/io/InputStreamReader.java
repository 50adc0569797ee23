package java.io;

import java.nio.charset.Charset;

public class InputStreamReader extends Reader {
    private final InputStream in;
    private final CharCoder coder;
    private final byte[] bytes = new byte[8192];
    private char[] chars = new char[8192 + 8];
    private int charPos;
    private int charCount;
    private boolean eof;
    private boolean closed;

    public InputStreamReader(InputStream in) {
        super(in);
        this.in = in;
        this.coder = new CharCoder(CharCoder.UTF8);
    }

    public InputStreamReader(InputStream in, String charsetName) throws UnsupportedEncodingException {
        super(in);
        if (charsetName == null) {
            throw new NullPointerException("charsetName");
        }
        this.in = in;
        this.coder = new CharCoder(CharCoder.kindOf(charsetName));
    }

    public InputStreamReader(InputStream in, Charset cs) {
        super(in);
        if (cs == null) {
            throw new NullPointerException("charset");
        }
        this.in = in;
        this.coder = new CharCoder(CharCoder.kindOf(cs));
    }

    public String getEncoding() {
        return closed ? null : coder.charsetName();
    }

    private void ensureOpen() throws IOException {
        if (closed) {
            throw new IOException("Stream closed");
        }
    }

    /** Refills the char buffer; returns false at end of input. */
    private boolean fill() throws IOException {
        while (charPos >= charCount) {
            if (eof) {
                return false;
            }
            int n = in.read(bytes, 0, bytes.length);
            charPos = 0;
            if (n < 0) {
                eof = true;
                charCount = coder.hasPendingInput() ? coder.decode(bytes, 0, 0, chars, true) : 0;
            } else {
                charCount = coder.decode(bytes, 0, n, chars, false);
            }
        }
        return true;
    }

    public int read() throws IOException {
        synchronized (lock) {
            ensureOpen();
            if (!fill()) {
                return -1;
            }
            return chars[charPos++];
        }
    }

    public int read(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            ensureOpen();
            OutputStream.checkFromIndexSize(off, len, cbuf.length);
            if (len == 0) {
                return 0;
            }
            if (!fill()) {
                return -1;
            }
            int n = Math.min(len, charCount - charPos);
            System.arraycopy(chars, charPos, cbuf, off, n);
            charPos += n;
            return n;
        }
    }

    public boolean ready() throws IOException {
        synchronized (lock) {
            ensureOpen();
            return charPos < charCount || in.available() > 0;
        }
    }

    public void close() throws IOException {
        synchronized (lock) {
            if (closed) {
                return;
            }
            closed = true;
            in.close();
        }
    }
}
