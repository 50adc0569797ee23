package java.net;

import java.io.IOException;

// The machine's socket natives. Sockets are the host's numbers; addresses are IPv4, four bytes
// in network order.
final class NetSupport {
    private NetSupport() {
    }

    static native int socket0() throws IOException;

    static native void bind0(int fd, byte[] addr, int port) throws IOException;

    static native void listen0(int fd, int backlog) throws IOException;

    static native int localPort0(int fd) throws IOException;

    // The accepted socket; peer receives the peer's address (as an int) and port. A timeout of 0
    // waits without limit.
    static native int accept0(int fd, int timeout, int[] peer) throws IOException;

    static native void connect0(int fd, byte[] addr, int port) throws IOException;

    // Bytes read, -1 at the end of the stream.
    static native int recv0(int fd, byte[] b, int off, int len, int timeout) throws IOException;

    static native void send0(int fd, byte[] b, int off, int len) throws IOException;

    static native int available0(int fd) throws IOException;

    static native void close0(int fd);

    // The first IPv4 address of a host name, null when it has none.
    static native byte[] lookup0(String host);
}
