package readers;

import java.io.BufferedReader;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.Reader;
import java.io.StringReader;
import java.nio.CharBuffer;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

// Readers read into char buffers: through the buffer's array from its position up to its limit,
// the position moved past what was read, the chars outside that range left alone.
public class Main {
    public static void main(String[] args) throws IOException {
        suiteShape();
        positionAndLimit();
        sliceAndWrap();
        fullAndEnded();
        readOnly();
        throughReadable();
    }

    // The shape of a string test of another suite: a reader over encoded bytes read in chunks into
    // one buffer until the end, then the buffer flipped and read back as a string.
    static void suiteShape() throws IOException {
        String text = "gr\u00fc\u00dfe \u4e16\u754c, caf\u00e9 \u00e0 la carte; \ud83d\ude00 end";
        InputStreamReader in = new InputStreamReader(new ByteArrayInputStream(text.getBytes(StandardCharsets.UTF_8)),
                "UTF-8");
        CharBuffer cb = CharBuffer.allocate(64);
        StringBuilder counts = new StringBuilder();
        int n;
        while ((n = in.read(cb)) != -1) {
            counts.append(n).append(' ');
        }
        cb.flip();
        System.out.println("suite: " + counts + "| " + cb.remaining() + " " + cb.toString().equals(text) + " " + cb);
        in.close();
    }

    static void positionAndLimit() throws IOException {
        char[] backing = "..........".toCharArray();
        CharBuffer cb = CharBuffer.wrap(backing);
        cb.position(2);
        cb.limit(6);
        int n = new StringReader("abcdefgh").read(cb);
        System.out.println("window: " + n + " pos=" + cb.position() + " lim=" + cb.limit() + " " + new String(backing));
        // a short source: fewer chars than the room, the rest untouched
        cb.clear();
        cb.position(7);
        n = new InputStreamReader(new ByteArrayInputStream("xy".getBytes(StandardCharsets.UTF_8))).read(cb);
        System.out.println("short: " + n + " pos=" + cb.position() + " " + new String(backing));
        // a buffered reader over a string, line by line into a small buffer
        BufferedReader br = new BufferedReader(new StringReader("one\ntwo\nthree"));
        CharBuffer small = CharBuffer.allocate(4);
        StringBuilder got = new StringBuilder();
        while (br.read(small) > 0) {
            small.flip();
            got.append('[').append(small).append(']');
            small.clear();
        }
        System.out.println("chunks: " + got.toString().replace('\n', '/'));
    }

    static void sliceAndWrap() throws IOException {
        char[] backing = new char[12];
        Arrays.fill(backing, '-');
        // a slice starts inside the array: its array offset shifts every index
        CharBuffer whole = CharBuffer.wrap(backing);
        whole.position(3);
        CharBuffer slice = whole.slice();
        slice.position(1);
        int n = new StringReader("XYZW").read(slice);
        System.out.println("slice: " + n + " offset=" + slice.arrayOffset() + " pos=" + slice.position() + " "
                + new String(backing));
        // a wrapped range: the position is the range's start
        CharBuffer range = CharBuffer.wrap(backing, 8, 3);
        n = new StringReader("pqrstu").read(range);
        System.out.println("range: " + n + " pos=" + range.position() + " rem=" + range.remaining() + " "
                + new String(backing));
    }

    static void fullAndEnded() throws IOException {
        CharBuffer cb = CharBuffer.allocate(3);
        Reader r = new StringReader("abcd");
        int first = r.read(cb);
        int full = r.read(cb);
        cb.clear();
        int rest = r.read(cb);
        int end = r.read(cb);
        System.out.println("full: " + first + " " + full + " " + rest + " " + end + " pos=" + cb.position());
    }

    static void readOnly() throws IOException {
        for (CharBuffer cb : new CharBuffer[] {CharBuffer.allocate(4).asReadOnlyBuffer(), CharBuffer.wrap("abc")}) {
            try {
                System.out.println("read-only: " + new StringReader("q").read(cb));
            } catch (RuntimeException e) {
                System.out.println("read-only: " + e.getClass().getName() + " pos=" + cb.position());
            }
        }
    }

    static void throughReadable() throws IOException {
        Readable rd = new InputStreamReader(new ByteArrayInputStream(new byte[] {'o', 'k', (byte) 0xc3, (byte) 0xa9}),
                StandardCharsets.UTF_8);
        CharBuffer cb = CharBuffer.allocate(8);
        int n = rd.read(cb);
        cb.flip();
        System.out.println("readable: " + n + " " + cb + " " + (int) cb.get(2));
    }
}
