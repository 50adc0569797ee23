package java.net;

import java.io.Closeable;
import java.io.IOException;

public class ServerSocket implements Closeable {
    private int fd = -1;
    private int timeout;
    private boolean closed;

    public ServerSocket(int port) throws IOException {
        this(port, 50, null);
    }

    public ServerSocket(int port, int backlog) throws IOException {
        this(port, backlog, null);
    }

    public ServerSocket(int port, int backlog, InetAddress bindAddr) throws IOException {
        if (port < 0 || port > 0xFFFF) {
            throw new IllegalArgumentException("Port value out of range: " + port);
        }
        fd = NetSupport.socket0();
        try {
            NetSupport.bind0(fd, bindAddr == null ? new byte[4] : bindAddr.raw(), port);
            NetSupport.listen0(fd, backlog < 1 ? 50 : backlog);
        } catch (IOException e) {
            close();
            throw e;
        }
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
            throw new IllegalArgumentException("timeout < 0");
        }
        this.timeout = timeout;
    }

    public int getSoTimeout() {
        return timeout;
    }

    public Socket accept() throws IOException {
        if (closed) {
            throw new SocketException("Socket is closed");
        }
        int[] peer = new int[2];
        int s = NetSupport.accept0(fd, timeout, peer);
        return new Socket(s, InetAddress.fromInt(peer[0]), peer[1]);
    }

    public boolean isClosed() {
        return closed;
    }

    public void close() throws IOException {
        if (!closed) {
            closed = true;
            NetSupport.close0(fd);
        }
    }
}
