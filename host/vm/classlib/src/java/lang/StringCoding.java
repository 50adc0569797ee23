package java.lang;

import java.io.UnsupportedEncodingException;

/** Byte/char conversion for the charsets the library supports: UTF-8, ISO-8859-1, US-ASCII, UTF-16 variants. */
final class StringCoding {
    private StringCoding() {
    }

    static final int UTF8 = 0;
    static final int LATIN1 = 1;
    static final int ASCII = 2;
    static final int UTF16BE = 3;
    static final int UTF16LE = 4;
    static final int UTF16 = 5;

    /** Returns the charset id for a name or alias, or -1 if unknown. */
    static int lookup(String name) {
        String n = name.toUpperCase();
        if (n.equals("UTF-8") || n.equals("UTF8")) {
            return UTF8;
        }
        if (n.equals("ISO-8859-1") || n.equals("ISO8859_1") || n.equals("ISO8859-1") || n.equals("LATIN1")
                || n.equals("ISO-LATIN-1") || n.equals("8859_1")) {
            return LATIN1;
        }
        if (n.equals("US-ASCII") || n.equals("ASCII") || n.equals("ISO646-US")) {
            return ASCII;
        }
        if (n.equals("UTF-16BE") || n.equals("UTF_16BE") || n.equals("UNICODEBIGUNMARKED")) {
            return UTF16BE;
        }
        if (n.equals("UTF-16LE") || n.equals("UTF_16LE") || n.equals("UNICODELITTLEUNMARKED")) {
            return UTF16LE;
        }
        if (n.equals("UTF-16") || n.equals("UTF_16")) {
            return UTF16;
        }
        return -1;
    }

    /** Canonical name for a charset id. */
    static String canonicalName(int id) {
        switch (id) {
            case UTF8:
                return "UTF-8";
            case LATIN1:
                return "ISO-8859-1";
            case ASCII:
                return "US-ASCII";
            case UTF16BE:
                return "UTF-16BE";
            case UTF16LE:
                return "UTF-16LE";
            default:
                return "UTF-16";
        }
    }

    static char[] decode(String charsetName, byte[] b, int off, int len) throws UnsupportedEncodingException {
        int id = lookup(charsetName);
        if (id < 0) {
            throw new UnsupportedEncodingException(charsetName);
        }
        return decode(id, b, off, len);
    }

    static char[] decodeKnown(String charsetName, byte[] b, int off, int len) {
        int id = lookup(charsetName);
        return decode(id < 0 ? UTF8 : id, b, off, len);
    }

    static byte[] encode(String charsetName, char[] v) throws UnsupportedEncodingException {
        int id = lookup(charsetName);
        if (id < 0) {
            throw new UnsupportedEncodingException(charsetName);
        }
        return encode(id, v, 0, v.length);
    }

    static byte[] encodeKnown(String charsetName, char[] v) {
        int id = lookup(charsetName);
        return encode(id < 0 ? UTF8 : id, v, 0, v.length);
    }

    static char[] decode(int id, byte[] b, int off, int len) {
        switch (id) {
            case UTF8:
                return decodeUtf8(b, off, len);
            case LATIN1: {
                char[] v = new char[len];
                for (int i = 0; i < len; i++) {
                    v[i] = (char) (b[off + i] & 0xff);
                }
                return v;
            }
            case ASCII: {
                char[] v = new char[len];
                for (int i = 0; i < len; i++) {
                    int c = b[off + i];
                    v[i] = c >= 0 ? (char) c : '\ufffd';
                }
                return v;
            }
            default: {
                boolean big = id != UTF16LE;
                if (id == UTF16 && len >= 2) {
                    int b0 = b[off] & 0xff;
                    int b1 = b[off + 1] & 0xff;
                    if (b0 == 0xfe && b1 == 0xff) {
                        off += 2;
                        len -= 2;
                    } else if (b0 == 0xff && b1 == 0xfe) {
                        big = false;
                        off += 2;
                        len -= 2;
                    }
                }
                int n = len / 2;
                char[] v = new char[n + (len & 1)];
                for (int i = 0; i < n; i++) {
                    int hi = b[off + 2 * i] & 0xff;
                    int lo = b[off + 2 * i + 1] & 0xff;
                    v[i] = big ? (char) ((hi << 8) | lo) : (char) ((lo << 8) | hi);
                }
                if ((len & 1) != 0) {
                    v[n] = '\ufffd';
                }
                return v;
            }
        }
    }

    static byte[] encode(int id, char[] v, int off, int len) {
        switch (id) {
            case UTF8:
                return encodeUtf8(v, off, len);
            case LATIN1:
            case ASCII: {
                int max = id == LATIN1 ? 0xff : 0x7f;
                byte[] out = new byte[len];
                int j = 0;
                for (int i = 0; i < len; i++) {
                    char c = v[off + i];
                    if (Character.isHighSurrogate(c) && i + 1 < len && Character.isLowSurrogate(v[off + i + 1])) {
                        i++;
                        out[j++] = '?';
                    } else {
                        out[j++] = c <= max ? (byte) c : (byte) '?';
                    }
                }
                if (j != len) {
                    byte[] r = new byte[j];
                    System.arraycopy(out, 0, r, 0, j);
                    return r;
                }
                return out;
            }
            default: {
                boolean bom = id == UTF16;
                boolean big = id != UTF16LE;
                byte[] out = new byte[len * 2 + (bom ? 2 : 0)];
                int j = 0;
                if (bom) {
                    out[j++] = (byte) 0xfe;
                    out[j++] = (byte) 0xff;
                }
                for (int i = 0; i < len; i++) {
                    char c = v[off + i];
                    if (big) {
                        out[j++] = (byte) (c >> 8);
                        out[j++] = (byte) c;
                    } else {
                        out[j++] = (byte) c;
                        out[j++] = (byte) (c >> 8);
                    }
                }
                return out;
            }
        }
    }

    static char[] decodeUtf8(byte[] b, int off, int len) {
        char[] v = new char[len];
        int n = decodeUtf8(b, off, len, v);
        if (n == len) {
            return v;
        }
        char[] r = new char[n];
        System.arraycopy(v, 0, r, 0, n);
        return r;
    }

    private static boolean isCont(int b) {
        return (b & 0xc0) == 0x80;
    }

    /** Decodes UTF-8 into dst (which holds at least len chars); malformed input becomes U+FFFD. */
    static int decodeUtf8(byte[] b, int off, int len, char[] dst) {
        int end = off + len;
        int j = 0;
        int i = off;
        while (i < end) {
            int b1 = b[i] & 0xff;
            if (b1 < 0x80) {
                dst[j++] = (char) b1;
                i++;
            } else if (b1 >= 0xc2 && b1 <= 0xdf) {
                if (i + 1 < end && isCont(b[i + 1])) {
                    dst[j++] = (char) (((b1 & 0x1f) << 6) | (b[i + 1] & 0x3f));
                    i += 2;
                } else {
                    dst[j++] = '\ufffd';
                    i++;
                }
            } else if (b1 >= 0xe0 && b1 <= 0xef) {
                int lo = b1 == 0xe0 ? 0xa0 : 0x80;
                int hi = b1 == 0xed ? 0x9f : 0xbf;
                if (i + 1 < end && (b[i + 1] & 0xff) >= lo && (b[i + 1] & 0xff) <= hi) {
                    if (i + 2 < end && isCont(b[i + 2])) {
                        dst[j++] = (char) (((b1 & 0x0f) << 12) | ((b[i + 1] & 0x3f) << 6) | (b[i + 2] & 0x3f));
                        i += 3;
                    } else {
                        dst[j++] = '\ufffd';
                        i += 2;
                    }
                } else {
                    dst[j++] = '\ufffd';
                    i++;
                }
            } else if (b1 >= 0xf0 && b1 <= 0xf4) {
                int lo = b1 == 0xf0 ? 0x90 : 0x80;
                int hi = b1 == 0xf4 ? 0x8f : 0xbf;
                if (i + 1 < end && (b[i + 1] & 0xff) >= lo && (b[i + 1] & 0xff) <= hi) {
                    if (i + 2 < end && isCont(b[i + 2])) {
                        if (i + 3 < end && isCont(b[i + 3])) {
                            int cp = ((b1 & 0x07) << 18) | ((b[i + 1] & 0x3f) << 12) | ((b[i + 2] & 0x3f) << 6)
                                    | (b[i + 3] & 0x3f);
                            dst[j++] = Character.highSurrogate(cp);
                            dst[j++] = Character.lowSurrogate(cp);
                            i += 4;
                        } else {
                            dst[j++] = '\ufffd';
                            i += 3;
                        }
                    } else {
                        dst[j++] = '\ufffd';
                        i += 2;
                    }
                } else {
                    dst[j++] = '\ufffd';
                    i++;
                }
            } else {
                dst[j++] = '\ufffd';
                i++;
            }
        }
        return j;
    }

    static byte[] encodeUtf8(char[] v, int off, int len) {
        int n = 0;
        for (int i = 0; i < len; i++) {
            char c = v[off + i];
            if (c < 0x80) {
                n++;
            } else if (c < 0x800) {
                n += 2;
            } else if (Character.isHighSurrogate(c) && i + 1 < len && Character.isLowSurrogate(v[off + i + 1])) {
                n += 4;
                i++;
            } else if (Character.isSurrogate(c)) {
                n++;
            } else {
                n += 3;
            }
        }
        byte[] out = new byte[n];
        int j = 0;
        for (int i = 0; i < len; i++) {
            char c = v[off + i];
            if (c < 0x80) {
                out[j++] = (byte) c;
            } else if (c < 0x800) {
                out[j++] = (byte) (0xc0 | (c >> 6));
                out[j++] = (byte) (0x80 | (c & 0x3f));
            } else if (Character.isHighSurrogate(c) && i + 1 < len && Character.isLowSurrogate(v[off + i + 1])) {
                int cp = Character.toCodePoint(c, v[off + i + 1]);
                i++;
                out[j++] = (byte) (0xf0 | (cp >> 18));
                out[j++] = (byte) (0x80 | ((cp >> 12) & 0x3f));
                out[j++] = (byte) (0x80 | ((cp >> 6) & 0x3f));
                out[j++] = (byte) (0x80 | (cp & 0x3f));
            } else if (Character.isSurrogate(c)) {
                out[j++] = (byte) '?';
            } else {
                out[j++] = (byte) (0xe0 | (c >> 12));
                out[j++] = (byte) (0x80 | ((c >> 6) & 0x3f));
                out[j++] = (byte) (0x80 | (c & 0x3f));
            }
        }
        return out;
    }
}
