package java.io;

public class FileOutputStream extends OutputStream {
    private final FileDescriptor fd;
    private final String path;
    private boolean closed;

    public FileOutputStream(String name) throws FileNotFoundException {
        this(name, false);
    }

    public FileOutputStream(String name, boolean append) throws FileNotFoundException {
        if (name == null) {
            throw new NullPointerException();
        }
        this.path = name;
        this.fd = new FileDescriptor();
        open0(fd, name, append);
    }

    public FileOutputStream(FileDescriptor fdObj) {
        if (fdObj == null) {
            throw new NullPointerException();
        }
        this.fd = fdObj;
        this.path = null;
    }

    private static native void open0(FileDescriptor fd, String name, boolean append) throws FileNotFoundException;

    private static native void writeBytes(FileDescriptor fd, byte[] b, int off, int len) throws IOException;

    private static native void close0(FileDescriptor fd) throws IOException;

    public void write(int b) throws IOException {
        writeBytes(fd, new byte[] { (byte) b }, 0, 1);
    }

    public void write(byte[] b) throws IOException {
        writeBytes(fd, b, 0, b.length);
    }

    public void write(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
        writeBytes(fd, b, off, len);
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
