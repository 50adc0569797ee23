package java.io;

public class FileInputStream extends InputStream {
    private final FileDescriptor fd;
    private final String path;
    private boolean closed;

    public FileInputStream(String name) throws FileNotFoundException {
        if (name == null) {
            throw new NullPointerException();
        }
        this.path = name;
        this.fd = new FileDescriptor();
        open0(fd, name);
    }

    public FileInputStream(FileDescriptor fdObj) {
        if (fdObj == null) {
            throw new NullPointerException();
        }
        this.fd = fdObj;
        this.path = null;
    }

    private static native void open0(FileDescriptor fd, String name) throws FileNotFoundException;

    private static native int readBytes(FileDescriptor fd, byte[] b, int off, int len) throws IOException;

    private static native int available0(FileDescriptor fd) throws IOException;

    private static native long skip0(FileDescriptor fd, long n) throws IOException;

    private static native void close0(FileDescriptor fd) throws IOException;

    public int read() throws IOException {
        byte[] b = new byte[1];
        int n = readBytes(fd, b, 0, 1);
        return n <= 0 ? -1 : (b[0] & 0xff);
    }

    public int read(byte[] b) throws IOException {
        return read(b, 0, b.length);
    }

    public int read(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        return readBytes(fd, b, off, len);
    }

    public long skip(long n) throws IOException {
        return n <= 0 ? 0 : skip0(fd, n);
    }

    public int available() throws IOException {
        return available0(fd);
    }

    public void close() throws IOException {
        if (closed) {
            return;
        }
        closed = true;
        if (path != null) {
            close0(fd);
        }
    }

    public final FileDescriptor getFD() throws IOException {
        return fd;
    }
}
