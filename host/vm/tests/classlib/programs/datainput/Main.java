package datainput;

import java.io.BufferedInputStream;
import java.io.ByteArrayInputStream;
import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.PushbackInputStream;

// DataInputStream.readLine over a table of inputs ("\n", "\r\n", a lone "\r", "\r" at the end,
// empty lines, bytes above 0x7F) and over three kinds of underlying stream (one with mark and
// reset, one without, a push-back stream): the lines read, then what the underlying stream itself
// gives next (the byte after a lone "\r" is consumed from it), then the rest through the data
// stream. PushbackInputStream on its own: unread, available, skip, its buffer limits.
@SuppressWarnings("deprecation")
public class Main {
    // An underlying stream without mark and reset.
    static final class Plain extends InputStream {
        private final byte[] b;
        private int p;
        Plain(byte[] b) { this.b = b; }
        public int read() { return p < b.length ? b[p++] & 0xff : -1; }
    }

    static String show(String s) {
        if (s == null)
            return "null";
        StringBuilder sb = new StringBuilder("\"");
        for (char c : s.toCharArray()) {
            if (c == '\r') sb.append("\\r");
            else if (c == '\n') sb.append("\\n");
            else if (c < 0x20 || c > 0x7e) sb.append(String.format("\\u%04x", (int) c));
            else sb.append(c);
        }
        return sb.append('"').toString();
    }

    static byte[] bytes(String s) {
        byte[] b = new byte[s.length()];
        for (int i = 0; i < b.length; i++) b[i] = (byte) s.charAt(i);
        return b;
    }

    static InputStream under(int kind, byte[] b) {
        switch (kind) {
        case 0: return new ByteArrayInputStream(b);
        case 1: return new Plain(b);
        case 2: return new BufferedInputStream(new ByteArrayInputStream(b), 2);
        default: return new PushbackInputStream(new ByteArrayInputStream(b), 3);
        }
    }

    static void run(String input, int kind, int lines) throws IOException {
        InputStream u = under(kind, bytes(input));
        DataInputStream in = new DataInputStream(u);
        StringBuilder out = new StringBuilder(show(input) + " kind " + kind + ":");
        for (int k = 0; k < lines; k++)
            out.append(' ').append(show(in.readLine()));
        out.append(" | underlying ").append(u.read());
        out.append(" | data ").append(in.read());
        out.append(" ").append(show(in.readLine()));
        out.append(" ").append(show(in.readLine()));
        System.out.println(out);
    }

    public static void main(String[] args) throws IOException {
        String[] inputs = {
            "ab\rcd\nef", "ab\r\ncd", "ab\ncd\r", "\r\rx", "\r\n\r\n", "one\rtwo\rthree", "\u00e9\u00ff\r\u0080z",
            "", "\r", "x\r\r\n\ny",
        };
        for (String s : inputs)
            for (int kind = 0; kind < 4; kind++)
                for (int lines = 1; lines <= 2; lines++)
                    run(s, kind, lines);

        // Lines mixed with the stream's other reads.
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(bytes("A\rBC\r\0\0\0\7tail")));
        System.out.println(show(in.readLine()) + " " + (char) in.readByte() + " " + show(in.readLine()) + " "
                + in.readInt() + " " + in.available() + " " + show(in.readLine()));

        PushbackInputStream p = new PushbackInputStream(new ByteArrayInputStream(bytes("hello")), 4);
        System.out.println(p.read() + " " + p.available() + " " + p.markSupported());
        p.unread('x');
        p.unread(bytes("yz"));
        System.out.println(p.available() + " " + p.read() + " " + p.read() + " " + p.skip(2) + " " + p.read());
        byte[] buf = new byte[8];
        p.unread(bytes("123"));
        int n = p.read(buf, 1, 6);
        System.out.println(n + " " + show(new String(buf, 0, 8, "ISO-8859-1")));
        try {
            p.unread(bytes("12345"));
        } catch (IOException e) {
            System.out.println("IOException " + e.getMessage());
        }
        try {
            p.reset();
        } catch (IOException e) {
            System.out.println("IOException " + e.getMessage());
        }
        p.close();
        try {
            p.read();
        } catch (IOException e) {
            System.out.println("IOException " + e.getMessage());
        }
        try {
            new PushbackInputStream(new ByteArrayInputStream(new byte[0]), 0);
        } catch (IllegalArgumentException e) {
            System.out.println("IllegalArgumentException " + e.getMessage());
        }
    }
}
