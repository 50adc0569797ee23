package java.net;

import java.io.Closeable;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

public class Socket implements Closeable {
    private int fd = -1;
    private final InetAddress address;
    private final int port;
    private int timeout;
    private boolean closed;
    private InputStream in;
    private OutputStream out;

    public Socket(String host, int port) throws IOException {
        this(InetAddress.getByName(host), port);
    }

    public Socket(InetAddress address, int port) throws IOException {
        if (port < 0 || port > 0xFFFF) {
            throw new IllegalArgumentException("port out of range:" + port);
        }
        this.address = address;
        this.port = port;
        fd = NetSupport.socket0();
        try {
            NetSupport.connect0(fd, address.raw(), port);
        } catch (IOException e) {
            close();
            throw e;
        }
    }

    Socket(int fd, InetAddress address, int port) {
        this.fd = fd;
        this.address = address;
        this.port = port;
    }

    public InetAddress getInetAddress() {
        return address;
    }

    public int getPort() {
        return port;
    }

    public int getLocalPort() {
        try {
            return closed ? -1 : NetSupport.localPort0(fd);
        } catch (IOException e) {
            return -1;
        }
    }

    public void setSoTimeout(int timeout) throws SocketException {
        if (timeout < 0) {
            throw new IllegalArgumentException("timeout can't be negative");
        }
        this.timeout = timeout;
    }

    public int getSoTimeout() {
        return timeout;
    }

    public boolean isClosed() {
        return closed;
    }

    public InputStream getInputStream() throws IOException {
        if (closed) {
            throw new SocketException("Socket is closed");
        }
        if (in == null) {
            in = new InputStream() {
                public int read() throws IOException {
                    byte[] b = new byte[1];
                    return read(b, 0, 1) <= 0 ? -1 : b[0] & 0xff;
                }

                public int read(byte[] b, int off, int len) throws IOException {
                    if (off < 0 || len < 0 || len > b.length - off) {
                        throw new IndexOutOfBoundsException();
                    }
                    if (len == 0) {
                        return 0;
                    }
                    if (closed) {
                        throw new SocketException("Socket closed");
                    }
                    return NetSupport.recv0(fd, b, off, len, timeout);
                }

                public int available() throws IOException {
                    return closed ? 0 : NetSupport.available0(fd);
                }

                public void close() throws IOException {
                    Socket.this.close();
                }
            };
        }
        return in;
    }

    public OutputStream getOutputStream() throws IOException {
        if (closed) {
            throw new SocketException("Socket is closed");
        }
        if (out == null) {
            out = new OutputStream() {
                public void write(int b) throws IOException {
                    write(new byte[] {(byte) b}, 0, 1);
                }

                public void write(byte[] b, int off, int len) throws IOException {
                    if (off < 0 || len < 0 || len > b.length - off) {
                        throw new IndexOutOfBoundsException();
                    }
                    if (closed) {
                        throw new SocketException("Socket closed");
                    }
                    if (len > 0) {
                        NetSupport.send0(fd, b, off, len);
                    }
                }

                public void close() throws IOException {
                    Socket.this.close();
                }
            };
        }
        return out;
    }

    public void close() throws IOException {
        if (!closed) {
            closed = true;
            NetSupport.close0(fd);
        }
    }

    public String toString() {
        return "Socket[addr=" + address + ",port=" + port + ",localport=" + getLocalPort() + "]";
    }
}
