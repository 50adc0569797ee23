package java.io;

import java.nio.charset.Charset;

public class OutputStreamWriter extends Writer {
    private final OutputStream out;
    private final CharCoder coder;
    private byte[] bytes = new byte[8192];
    private int count;
    private boolean closed;

    public OutputStreamWriter(OutputStream out, String charsetName) throws UnsupportedEncodingException {
        super(out);
        this.out = out;
        this.coder = new CharCoder(CharCoder.kindOf(charsetName));
    }

    public OutputStreamWriter(OutputStream out) {
        super(out);
        this.out = out;
        this.coder = new CharCoder(CharCoder.UTF8);
    }

    public OutputStreamWriter(OutputStream out, Charset cs) {
        super(out);
        if (cs == null) {
            throw new NullPointerException("charset");
        }
        this.out = out;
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

    void flushBuffer() throws IOException {
        synchronized (lock) {
            ensureOpen();
            if (count > 0) {
                out.write(bytes, 0, count);
                count = 0;
            }
        }
    }

    public void write(int c) throws IOException {
        write(new char[] {(char) c}, 0, 1);
    }

    public void write(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            ensureOpen();
            OutputStream.checkFromIndexSize(off, len, cbuf.length);
            while (len > 0) {
                int chunk = Math.min(len, 1024);
                if (bytes.length - count < chunk * 3 + 8) {
                    flushBuffer();
                }
                if (scratch == null) {
                    scratch = new byte[1024 * 3 + 8];
                }
                int n = coder.encode(cbuf, off, chunk, scratch);
                System.arraycopy(scratch, 0, bytes, count, n);
                count += n;
                off += chunk;
                len -= chunk;
            }
        }
    }

    private byte[] scratch;

    public void write(String str, int off, int len) throws IOException {
        if (len < 0) {
            throw new IndexOutOfBoundsException();
        }
        char[] cbuf = new char[len];
        str.getChars(off, off + len, cbuf, 0);
        write(cbuf, 0, len);
    }

    public void flush() throws IOException {
        synchronized (lock) {
            flushBuffer();
            out.flush();
        }
    }

    public void close() throws IOException {
        synchronized (lock) {
            if (closed) {
                return;
            }
            byte[] b = new byte[4];
            int n = coder.finish(b);
            flushBuffer();
            if (n > 0) {
                out.write(b, 0, n);
            }
            closed = true;
            out.close();
        }
    }
}
