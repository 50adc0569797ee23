package java.nio;

// A buffer of chars kept in an array, or a read-only view of a character sequence.
public abstract class CharBuffer extends Buffer implements Comparable<CharBuffer>, Appendable, CharSequence {
    final char[] hb;          // null for a view of a sequence
    final CharSequence str;   // the sequence of a view, else null
    final int offset;
    final boolean readOnly;

    CharBuffer(int mark, int pos, int lim, int cap, char[] hb, CharSequence str, int offset, boolean readOnly) {
        super(mark, pos, lim, cap);
        this.hb = hb;
        this.str = str;
        this.offset = offset;
        this.readOnly = readOnly;
    }

    public static CharBuffer allocate(int capacity) {
        if (capacity < 0) {
            throw new IllegalArgumentException("capacity < 0: (" + capacity + " < 0)");
        }
        return new HeapCharBuffer(-1, 0, capacity, capacity, new char[capacity], 0);
    }

    public static CharBuffer wrap(char[] array, int offset, int length) {
        if ((offset | length) < 0 || length > array.length - offset) {
            throw new IndexOutOfBoundsException();
        }
        return new HeapCharBuffer(-1, offset, offset + length, array.length, array, 0);
    }

    public static CharBuffer wrap(char[] array) {
        return wrap(array, 0, array.length);
    }

    public static CharBuffer wrap(CharSequence csq, int start, int end) {
        int n = csq.length();
        if (start < 0 || start > n || end < start || end > n) {
            throw new IndexOutOfBoundsException();
        }
        return new StringCharBuffer(-1, start, end, n, csq, 0);
    }

    public static CharBuffer wrap(CharSequence csq) {
        return wrap(csq, 0, csq.length());
    }

    private CharBuffer make(int mark, int pos, int lim, int cap, int off, boolean ro) {
        if (str != null) {
            return new StringCharBuffer(mark, pos, lim, cap, str, off);
        }
        return ro ? new HeapCharBufferR(mark, pos, lim, cap, hb, off) : new HeapCharBuffer(mark, pos, lim, cap, hb, off);
    }

    public CharBuffer slice() {
        int rem = remaining();
        return make(-1, 0, rem, rem, offset + position(), readOnly);
    }

    public CharBuffer duplicate() {
        return make(markValue(), position(), limit(), capacity(), offset, readOnly);
    }

    public CharBuffer asReadOnlyBuffer() {
        return make(markValue(), position(), limit(), capacity(), offset, true);
    }

    public final boolean isReadOnly() {
        return readOnly;
    }

    public final boolean hasArray() {
        return hb != null && !readOnly;
    }

    public final char[] array() {
        if (hb == null) {
            throw new UnsupportedOperationException();
        }
        if (readOnly) {
            throw new ReadOnlyBufferException();
        }
        return hb;
    }

    public final int arrayOffset() {
        if (hb == null) {
            throw new UnsupportedOperationException();
        }
        if (readOnly) {
            throw new ReadOnlyBufferException();
        }
        return offset;
    }

    public boolean isDirect() {
        return false;
    }

    // Heap char buffers keep the machine's byte order.
    public ByteOrder order() {
        return ByteOrder.nativeOrder();
    }

    private void writable() {
        if (readOnly) {
            throw new ReadOnlyBufferException();
        }
    }

    private char at(int i) {
        return hb != null ? hb[offset + i] : str.charAt(offset + i);
    }

    public char get() {
        return at(nextGetIndex(1));
    }

    public char get(int index) {
        return at(checkIndex(index, 1));
    }

    public CharBuffer get(char[] dst, int off, int length) {
        checkRange(off, length, dst.length);
        if (length > remaining()) {
            throw new BufferUnderflowException();
        }
        int p = nextGetIndex(length);
        for (int i = 0; i < length; i++) {
            dst[off + i] = at(p + i);
        }
        return this;
    }

    public CharBuffer get(char[] dst) {
        return get(dst, 0, dst.length);
    }

    public CharBuffer put(char c) {
        writable();
        hb[offset + nextPutIndex(1)] = c;
        return this;
    }

    public CharBuffer put(int index, char c) {
        writable();
        hb[offset + checkIndex(index, 1)] = c;
        return this;
    }

    public CharBuffer put(char[] src, int off, int length) {
        writable();
        checkRange(off, length, src.length);
        if (length > remaining()) {
            throw new BufferOverflowException();
        }
        System.arraycopy(src, off, hb, offset + nextPutIndex(length), length);
        return this;
    }

    public final CharBuffer put(char[] src) {
        return put(src, 0, src.length);
    }

    public CharBuffer put(String src, int start, int end) {
        writable();
        checkRange(start, end - start, src.length());
        int n = end - start;
        if (n > remaining()) {
            throw new BufferOverflowException();
        }
        int p = nextPutIndex(n);
        for (int i = 0; i < n; i++) {
            hb[offset + p + i] = src.charAt(start + i);
        }
        return this;
    }

    public final CharBuffer put(String src) {
        return put(src, 0, src.length());
    }

    public CharBuffer put(CharBuffer src) {
        if (src == this) {
            throw new IllegalArgumentException("The source buffer is this buffer");
        }
        writable();
        int n = src.remaining();
        if (n > remaining()) {
            throw new BufferOverflowException();
        }
        int p = nextPutIndex(n);
        int q = src.nextGetIndex(n);
        for (int i = 0; i < n; i++) {
            hb[offset + p + i] = src.at(q + i);
        }
        return this;
    }

    public CharBuffer compact() {
        writable();
        int rem = remaining();
        System.arraycopy(hb, offset + position(), hb, offset, rem);
        position(rem);
        limit(capacity());
        discardMark();
        return this;
    }

    // CharSequence: the remaining chars.

    public final int length() {
        return remaining();
    }

    public final char charAt(int index) {
        if (index < 0 || index >= remaining()) {
            throw new IndexOutOfBoundsException();
        }
        return at(position() + index);
    }

    public CharBuffer subSequence(int start, int end) {
        int pos = position();
        int rem = remaining();
        if (start < 0 || end > rem || start > end) {
            throw new IndexOutOfBoundsException("Range [" + start + ", " + end + ") out of bounds for length " + rem);
        }
        return make(-1, pos + start, pos + end, capacity(), offset, readOnly);
    }

    public String toString() {
        StringBuilder sb = new StringBuilder(remaining());
        for (int i = position(); i < limit(); i++) {
            sb.append(at(i));
        }
        return sb.toString();
    }

    // Appendable: puts.

    public CharBuffer append(CharSequence csq) {
        return put(String.valueOf(csq));
    }

    public CharBuffer append(CharSequence csq, int start, int end) {
        CharSequence cs = csq == null ? "null" : csq;
        return put(cs.subSequence(start, end).toString());
    }

    public CharBuffer append(char c) {
        return put(c);
    }

    // The buffer's own type from the position and limit changes.

    public CharBuffer position(int newPosition) { super.position(newPosition); return this; }
    public CharBuffer limit(int newLimit) { super.limit(newLimit); return this; }
    public CharBuffer mark() { super.mark(); return this; }
    public CharBuffer reset() { super.reset(); return this; }
    public CharBuffer clear() { super.clear(); return this; }
    public CharBuffer flip() { super.flip(); return this; }
    public CharBuffer rewind() { super.rewind(); return this; }

    // The remaining chars decide equality, hash and order.

    public int hashCode() {
        int h = 1;
        for (int i = limit() - 1; i >= position(); i--) {
            h = 31 * h + at(i);
        }
        return h;
    }

    public boolean equals(Object ob) {
        if (this == ob) {
            return true;
        }
        if (!(ob instanceof CharBuffer)) {
            return false;
        }
        CharBuffer that = (CharBuffer) ob;
        if (remaining() != that.remaining()) {
            return false;
        }
        for (int i = 0; i < remaining(); i++) {
            if (at(position() + i) != that.at(that.position() + i)) {
                return false;
            }
        }
        return true;
    }

    public int compareTo(CharBuffer that) {
        int n = Math.min(remaining(), that.remaining());
        for (int i = 0; i < n; i++) {
            int c = Character.compare(at(position() + i), that.at(that.position() + i));
            if (c != 0) {
                return c;
            }
        }
        return remaining() - that.remaining();
    }
}

class HeapCharBuffer extends CharBuffer {
    HeapCharBuffer(int mark, int pos, int lim, int cap, char[] hb, int offset) {
        super(mark, pos, lim, cap, hb, null, offset, false);
    }

    HeapCharBuffer(int mark, int pos, int lim, int cap, char[] hb, int offset, boolean readOnly) {
        super(mark, pos, lim, cap, hb, null, offset, readOnly);
    }
}

final class HeapCharBufferR extends HeapCharBuffer {
    HeapCharBufferR(int mark, int pos, int lim, int cap, char[] hb, int offset) {
        super(mark, pos, lim, cap, hb, offset, true);
    }
}

final class StringCharBuffer extends CharBuffer {
    StringCharBuffer(int mark, int pos, int lim, int cap, CharSequence str, int offset) {
        super(mark, pos, lim, cap, null, str, offset, true);
    }
}
