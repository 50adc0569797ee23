package java.nio;

// A buffer of bytes kept in an array (heap buffers only), with relative and absolute get and put
// of bytes and of the primitive types in either byte order (big-endian unless set).
public abstract class ByteBuffer extends Buffer implements Comparable<ByteBuffer> {
    final byte[] hb;
    final int offset;
    final boolean readOnly;
    boolean bigEndian = true;

    ByteBuffer(int mark, int pos, int lim, int cap, byte[] hb, int offset, boolean readOnly) {
        super(mark, pos, lim, cap);
        this.hb = hb;
        this.offset = offset;
        this.readOnly = readOnly;
    }

    public static ByteBuffer allocate(int capacity) {
        if (capacity < 0) {
            throw new IllegalArgumentException("capacity < 0: (" + capacity + " < 0)");
        }
        return new HeapByteBuffer(-1, 0, capacity, capacity, new byte[capacity], 0);
    }

    public static ByteBuffer wrap(byte[] array, int offset, int length) {
        if ((offset | length) < 0 || length > array.length - offset) {
            throw new IndexOutOfBoundsException();
        }
        return new HeapByteBuffer(-1, offset, offset + length, array.length, array, 0);
    }

    public static ByteBuffer wrap(byte[] array) {
        return wrap(array, 0, array.length);
    }

    private ByteBuffer make(int mark, int pos, int lim, int cap, int off, boolean ro) {
        return ro ? new HeapByteBufferR(mark, pos, lim, cap, hb, off) : new HeapByteBuffer(mark, pos, lim, cap, hb, off);
    }

    public ByteBuffer slice() {
        int pos = position();
        int rem = remaining();
        return make(-1, 0, rem, rem, offset + pos, readOnly);
    }

    public ByteBuffer duplicate() {
        return make(markValue(), position(), limit(), capacity(), offset, readOnly);
    }

    public ByteBuffer asReadOnlyBuffer() {
        return make(markValue(), position(), limit(), capacity(), offset, true);
    }

    public final boolean isReadOnly() {
        return readOnly;
    }

    public final boolean hasArray() {
        return !readOnly;
    }

    public final byte[] array() {
        if (readOnly) {
            throw new ReadOnlyBufferException();
        }
        return hb;
    }

    public final int arrayOffset() {
        if (readOnly) {
            throw new ReadOnlyBufferException();
        }
        return offset;
    }

    public boolean isDirect() {
        return false;
    }

    private void writable() {
        if (readOnly) {
            throw new ReadOnlyBufferException();
        }
    }

    public final ByteOrder order() {
        return bigEndian ? ByteOrder.BIG_ENDIAN : ByteOrder.LITTLE_ENDIAN;
    }

    public final ByteBuffer order(ByteOrder bo) {
        bigEndian = bo == ByteOrder.BIG_ENDIAN;
        return this;
    }

    // Bytes

    public byte get() {
        return hb[offset + nextGetIndex(1)];
    }

    public byte get(int index) {
        return hb[offset + checkIndex(index, 1)];
    }

    public ByteBuffer get(byte[] dst, int off, int length) {
        checkRange(off, length, dst.length);
        if (length > remaining()) {
            throw new BufferUnderflowException();
        }
        System.arraycopy(hb, offset + nextGetIndex(length), dst, off, length);
        return this;
    }

    public ByteBuffer get(byte[] dst) {
        return get(dst, 0, dst.length);
    }

    public ByteBuffer put(byte b) {
        writable();
        hb[offset + nextPutIndex(1)] = b;
        return this;
    }

    public ByteBuffer put(int index, byte b) {
        writable();
        hb[offset + checkIndex(index, 1)] = b;
        return this;
    }

    public ByteBuffer put(byte[] src, int off, int length) {
        writable();
        checkRange(off, length, src.length);
        if (length > remaining()) {
            throw new BufferOverflowException();
        }
        System.arraycopy(src, off, hb, offset + nextPutIndex(length), length);
        return this;
    }

    public final ByteBuffer put(byte[] src) {
        return put(src, 0, src.length);
    }

    public ByteBuffer put(ByteBuffer src) {
        if (src == this) {
            throw new IllegalArgumentException("The source buffer is this buffer");
        }
        writable();
        int n = src.remaining();
        if (n > remaining()) {
            throw new BufferOverflowException();
        }
        System.arraycopy(src.hb, src.offset + src.nextGetIndex(n), hb, offset + nextPutIndex(n), n);
        return this;
    }

    public ByteBuffer compact() {
        writable();
        int pos = position();
        int rem = remaining();
        System.arraycopy(hb, offset + pos, hb, offset, rem);
        position(rem);
        limit(capacity());
        discardMark();
        return this;
    }

    // Multi-byte values at array index i (already offset), in the buffer's order.

    private long read(int i, int n) {
        long v = 0;
        if (bigEndian) {
            for (int k = 0; k < n; k++) {
                v = (v << 8) | (hb[i + k] & 0xFF);
            }
        } else {
            for (int k = n - 1; k >= 0; k--) {
                v = (v << 8) | (hb[i + k] & 0xFF);
            }
        }
        return v;
    }

    private void write(int i, int n, long v) {
        writable();
        for (int k = 0; k < n; k++) {
            int shift = 8 * (bigEndian ? n - 1 - k : k);
            hb[i + k] = (byte) (v >>> shift);
        }
    }

    private int at(int n) {
        return offset + nextGetIndex(n);
    }

    private int atPut(int n) {
        writable();
        return offset + nextPutIndex(n);
    }

    private int at(int index, int n) {
        return offset + checkIndex(index, n);
    }

    public char getChar() { return (char) read(at(2), 2); }
    public char getChar(int index) { return (char) read(at(index, 2), 2); }
    public ByteBuffer putChar(char value) { write(atPut(2), 2, value); return this; }
    public ByteBuffer putChar(int index, char value) { write(at(index, 2), 2, value); return this; }

    public short getShort() { return (short) read(at(2), 2); }
    public short getShort(int index) { return (short) read(at(index, 2), 2); }
    public ByteBuffer putShort(short value) { write(atPut(2), 2, value); return this; }
    public ByteBuffer putShort(int index, short value) { write(at(index, 2), 2, value); return this; }

    public int getInt() { return (int) read(at(4), 4); }
    public int getInt(int index) { return (int) read(at(index, 4), 4); }
    public ByteBuffer putInt(int value) { write(atPut(4), 4, value); return this; }
    public ByteBuffer putInt(int index, int value) { write(at(index, 4), 4, value); return this; }

    public long getLong() { return read(at(8), 8); }
    public long getLong(int index) { return read(at(index, 8), 8); }
    public ByteBuffer putLong(long value) { write(atPut(8), 8, value); return this; }
    public ByteBuffer putLong(int index, long value) { write(at(index, 8), 8, value); return this; }

    public float getFloat() { return Float.intBitsToFloat(getInt()); }
    public float getFloat(int index) { return Float.intBitsToFloat(getInt(index)); }
    public ByteBuffer putFloat(float value) { return putInt(Float.floatToRawIntBits(value)); }
    public ByteBuffer putFloat(int index, float value) { return putInt(index, Float.floatToRawIntBits(value)); }

    public double getDouble() { return Double.longBitsToDouble(getLong()); }
    public double getDouble(int index) { return Double.longBitsToDouble(getLong(index)); }
    public ByteBuffer putDouble(double value) { return putLong(Double.doubleToRawLongBits(value)); }
    public ByteBuffer putDouble(int index, double value) { return putLong(index, Double.doubleToRawLongBits(value)); }

    // The buffer's own type from the position and limit changes.

    public ByteBuffer position(int newPosition) { super.position(newPosition); return this; }
    public ByteBuffer limit(int newLimit) { super.limit(newLimit); return this; }
    public ByteBuffer mark() { super.mark(); return this; }
    public ByteBuffer reset() { super.reset(); return this; }
    public ByteBuffer clear() { super.clear(); return this; }
    public ByteBuffer flip() { super.flip(); return this; }
    public ByteBuffer rewind() { super.rewind(); return this; }

    // The remaining bytes decide equality, hash and order.

    public int hashCode() {
        int h = 1;
        for (int i = limit() - 1; i >= position(); i--) {
            h = 31 * h + get(i);
        }
        return h;
    }

    public boolean equals(Object ob) {
        if (this == ob) {
            return true;
        }
        if (!(ob instanceof ByteBuffer)) {
            return false;
        }
        ByteBuffer that = (ByteBuffer) ob;
        if (remaining() != that.remaining()) {
            return false;
        }
        for (int i = 0; i < remaining(); i++) {
            if (get(position() + i) != that.get(that.position() + i)) {
                return false;
            }
        }
        return true;
    }

    public int compareTo(ByteBuffer that) {
        int n = Math.min(remaining(), that.remaining());
        for (int i = 0; i < n; i++) {
            int c = Byte.compare(get(position() + i), that.get(that.position() + i));
            if (c != 0) {
                return c;
            }
        }
        return remaining() - that.remaining();
    }

    public String toString() {
        return getClass().getName() + "[pos=" + position() + " lim=" + limit() + " cap=" + capacity() + "]";
    }
}

class HeapByteBuffer extends ByteBuffer {
    HeapByteBuffer(int mark, int pos, int lim, int cap, byte[] hb, int offset) {
        super(mark, pos, lim, cap, hb, offset, false);
    }

    HeapByteBuffer(int mark, int pos, int lim, int cap, byte[] hb, int offset, boolean readOnly) {
        super(mark, pos, lim, cap, hb, offset, readOnly);
    }
}

final class HeapByteBufferR extends HeapByteBuffer {
    HeapByteBufferR(int mark, int pos, int lim, int cap, byte[] hb, int offset) {
        super(mark, pos, lim, cap, hb, offset, true);
    }
}
