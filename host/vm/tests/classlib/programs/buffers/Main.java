package buffers;

import java.nio.Buffer;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.CharBuffer;

// Heap ByteBuffers and CharBuffers: allocate and wrap, relative and absolute get and put of bytes
// and of char, short, int, long, float and double in both byte orders (the bytes shown), bulk
// transfers, flip, rewind, compact, clear, mark and reset, slices, duplicates and read-only
// views, equality, hashing and order, and the exceptions of every misuse.
public class Main {
    interface Op {
        Object run() throws Exception;
    }

    static void tryOp(String what, Op op) {
        try {
            System.out.println(what + ": " + op.run());
        } catch (Exception e) {
            System.out.println(what + ": " + e);
        }
    }

    static String bytes(ByteBuffer b) {
        StringBuilder sb = new StringBuilder("[");
        for (int i = 0; i < b.limit(); i++)
            sb.append(i == 0 ? "" : " ").append(Integer.toHexString(b.get(i) & 0xff));
        return sb.append("] ").append(b).toString();
    }

    public static void main(String[] args) {
        for (ByteOrder order : new ByteOrder[] { ByteOrder.BIG_ENDIAN, ByteOrder.LITTLE_ENDIAN }) {
            ByteBuffer b = ByteBuffer.allocate(40).order(order);
            b.put((byte) -1).putChar('\u1234').putShort((short) -2).putInt(0x01020304).putLong(0x1122334455667788L)
                    .putFloat(1.5f).putDouble(-0.1);
            System.out.println(order + " " + b.order() + " " + bytes(b));
            b.flip();
            System.out.println(b.get() + " " + (int) b.getChar() + " " + b.getShort() + " " + b.getInt() + " "
                    + b.getLong() + " " + b.getFloat() + " " + b.getDouble() + " " + b.remaining());
            System.out.println((int) b.getChar(1) + " " + b.getShort(3) + " " + b.getInt(5) + " " + b.getLong(9) + " "
                    + b.getFloat(17) + " " + b.getDouble(21) + " " + b.get(0));
            b.clear();
            b.putInt(0, 0xCAFEBABE).putShort(4, (short) 7).putLong(29, -1L).putDouble(21, Double.NaN).putFloat(17, -0f)
                    .putChar(1, 'z').put(39, (byte) 5);
            System.out.println(bytes(b));
        }
        ByteBuffer w = ByteBuffer.wrap(new byte[] { 1, 2, 3, 4, 5, 6, 7, 8 }, 2, 4);
        System.out.println(w + " " + w.arrayOffset() + " " + w.hasArray() + " " + w.get() + " " + w.isDirect() + " "
                + w.isReadOnly());
        w.mark();
        w.get();
        w.reset();
        System.out.println(w.position() + " " + w.get() + " " + w.compact() + " " + bytes(w));
        w.clear();
        w.position(3).limit(6);
        ByteBuffer s = w.slice();
        s.put(0, (byte) 99);
        System.out.println(s + " " + s.arrayOffset() + " " + w.get(3) + " " + s.order());
        ByteBuffer d = w.duplicate();
        d.position(4);
        System.out.println(d + " " + w + " " + d.equals(w) + " " + w.slice().equals(s) + " " + (s.hashCode() == w.slice().hashCode()));
        ByteBuffer r = w.asReadOnlyBuffer();
        System.out.println(r + " " + r.isReadOnly() + " " + r.hasArray() + " " + r.get(3) + " " + r.equals(w));
        byte[] dst = new byte[3];
        ByteBuffer src = ByteBuffer.wrap("abcdef".getBytes());
        src.get(dst, 1, 2);
        System.out.println(new String(dst, 1, 2) + " " + src);
        ByteBuffer t = ByteBuffer.allocate(10);
        t.put("xy".getBytes()).put(src).put(new byte[] { 9, 8, 7 }, 1, 2);
        System.out.println(bytes(t) + " " + src);
        System.out.println(ByteBuffer.wrap(new byte[] { 1, 2 }).compareTo(ByteBuffer.wrap(new byte[] { 1, 3 })) + " "
                + ByteBuffer.wrap(new byte[] { 1, 2, 3 }).compareTo(ByteBuffer.wrap(new byte[] { 1, 2 })) + " "
                + ByteBuffer.wrap(new byte[] { -1 }).compareTo(ByteBuffer.wrap(new byte[] { 1 })) + " "
                + ByteBuffer.wrap(new byte[] { 4, 5, 6 }).hashCode() + " " + ByteOrder.nativeOrder());
        Buffer asBuffer = ByteBuffer.allocate(4).put((byte) 1);
        asBuffer.flip();
        System.out.println(asBuffer + " " + asBuffer.remaining() + " " + asBuffer.hasRemaining());

        ByteBuffer e = ByteBuffer.allocate(8);
        tryOp("get past limit", () -> e.get(8));
        tryOp("getInt near end", () -> e.getInt(5));
        tryOp("negative index", () -> e.getLong(-1));
        tryOp("underflow", () -> { e.position(6); return e.getInt(); });
        tryOp("overflow", () -> { e.position(6); return e.putInt(1); });
        tryOp("bulk range", () -> e.get(new byte[3], 2, 5));
        tryOp("bulk underflow", () -> { e.position(6); return e.get(new byte[3]); });
        tryOp("bulk overflow", () -> { e.position(6); return e.put(new byte[3]); });
        tryOp("self put", () -> e.put(e));
        tryOp("negative capacity", () -> ByteBuffer.allocate(-1));
        tryOp("bad wrap", () -> ByteBuffer.wrap(new byte[4], 3, 2));
        tryOp("position past limit", () -> e.position(9));
        tryOp("negative limit", () -> e.limit(-2));
        tryOp("reset without mark", () -> { e.clear(); return e.reset(); });
        tryOp("mark dropped", () -> { e.position(5).mark(); e.position(2); return e.reset(); });
        tryOp("read-only put", () -> e.asReadOnlyBuffer().put((byte) 1));
        tryOp("read-only putInt", () -> e.asReadOnlyBuffer().putInt(0, 1));
        tryOp("read-only array", () -> e.asReadOnlyBuffer().array());
        tryOp("read-only compact", () -> e.asReadOnlyBuffer().compact());

        CharBuffer c = CharBuffer.allocate(12);
        c.put('a').put("bcd").put(new char[] { 'x', 'e', 'f', 'y' }, 1, 2).put("-ghij-", 1, 5);
        System.out.println(c.position() + " " + c.remaining() + " " + c.order());
        c.flip();
        System.out.println(c + "|" + c.length() + " " + c.charAt(2) + " " + c.subSequence(1, 4) + " " + c.get() + " "
                + c.get(5) + " " + c.remaining());
        char[] out = new char[4];
        c.get(out, 1, 3);
        System.out.println(new String(out, 1, 3) + " " + c + " " + c.compact() + " " + c.position());
        c.clear();
        c.append("Hi").append('!').append("xyz", 1, 3).append(null);
        c.flip();
        System.out.println(c + " " + c.hashCode() + " " + c.equals(CharBuffer.wrap("Hi!yznull")) + " "
                + c.compareTo(CharBuffer.wrap("Hi!yz")) + " " + CharBuffer.wrap("abc").compareTo(CharBuffer.wrap("abd")));
        CharBuffer v = CharBuffer.wrap("hello world", 6, 11);
        System.out.println(v + " " + v.position() + " " + v.limit() + " " + v.capacity() + " " + v.isReadOnly() + " "
                + v.hasArray() + " " + v.slice() + " " + v.duplicate().position() + " " + v.getClass().getName());
        CharBuffer wa = CharBuffer.wrap(new char[] { 'p', 'q', 'r', 's' }, 1, 2);
        System.out.println(wa + " " + wa.arrayOffset() + " " + wa.slice().arrayOffset() + " " + wa.asReadOnlyBuffer() + " "
                + wa.getClass().getName() + " " + wa.asReadOnlyBuffer().getClass().getName());
        CharBuffer ce = CharBuffer.allocate(2);
        tryOp("char overflow", () -> ce.put("abc"));
        tryOp("char underflow", () -> ce.get(new char[3]));
        tryOp("charAt", () -> ce.charAt(5));
        tryOp("char get index", () -> ce.get(5));
        tryOp("subSequence", () -> ce.subSequence(1, 3));
        tryOp("string put", () -> CharBuffer.wrap("ro").put('x'));
        tryOp("string array", () -> CharBuffer.wrap("ro").array());
        tryOp("read-only char array", () -> ce.asReadOnlyBuffer().array());
        tryOp("bad char wrap", () -> CharBuffer.wrap("abc", 2, 1));
    }
}
