package java.net;

import java.util.Arrays;

public final class InetAddress {
    private final String hostName;
    private final byte[] address;

    InetAddress(String hostName, byte[] address) {
        this.hostName = hostName;
        this.address = address;
    }

    public static InetAddress getLoopbackAddress() {
        return new InetAddress("localhost", new byte[] {127, 0, 0, 1});
    }

    public static InetAddress getByName(String host) throws UnknownHostException {
        if (host == null || host.isEmpty()) {
            return getLoopbackAddress();
        }
        byte[] a = NetSupport.lookup0(host);
        if (a == null) {
            throw new UnknownHostException(host + ": Name or service not known");
        }
        return new InetAddress(host, a);
    }

    static InetAddress fromInt(int a) {
        return new InetAddress(null, new byte[] {(byte) (a >>> 24), (byte) (a >>> 16), (byte) (a >>> 8), (byte) a});
    }

    public byte[] getAddress() {
        return address.clone();
    }

    public String getHostAddress() {
        return (address[0] & 0xff) + "." + (address[1] & 0xff) + "." + (address[2] & 0xff) + "." + (address[3] & 0xff);
    }

    public String getHostName() {
        return hostName != null ? hostName : getHostAddress();
    }

    public boolean isLoopbackAddress() {
        return address[0] == 127;
    }

    byte[] raw() {
        return address;
    }

    public boolean equals(Object o) {
        return o instanceof InetAddress && Arrays.equals(address, ((InetAddress) o).address);
    }

    public int hashCode() {
        return ((address[0] & 0xff) << 24) | ((address[1] & 0xff) << 16) | ((address[2] & 0xff) << 8) | (address[3] & 0xff);
    }

    public String toString() {
        return (hostName != null ? hostName : "") + "/" + getHostAddress();
    }
}
