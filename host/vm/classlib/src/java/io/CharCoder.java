package java.io;

import java.nio.charset.Charset;

/** Incremental char/byte conversion used by the stream writers and readers. */
final class CharCoder {
    static final int UTF8 = 0;
    static final int LATIN1 = 1;
    static final int ASCII = 2;
    static final int UTF16BE = 3;
    static final int UTF16LE = 4;
    static final int UTF16 = 5;

    private final int kind;
    private char pendingHigh;
    private boolean bomDone;
    private final byte[] pendingBytes = new byte[4];
    private int pendingCount;

    CharCoder(int kind) {
        this.kind = kind;
    }

    static int kindOf(Charset cs) {
        String n = cs.name();
        if (n.equals("UTF-8")) {
            return UTF8;
        }
        if (n.equals("ISO-8859-1")) {
            return LATIN1;
        }
        if (n.equals("US-ASCII")) {
            return ASCII;
        }
        if (n.equals("UTF-16BE")) {
            return UTF16BE;
        }
        if (n.equals("UTF-16LE")) {
            return UTF16LE;
        }
        return UTF16;
    }

    static int kindOf(String charsetName) throws UnsupportedEncodingException {
        if (charsetName == null) {
            throw new NullPointerException("charsetName");
        }
        try {
            return kindOf(Charset.forName(charsetName));
        } catch (IllegalArgumentException e) {
            throw new UnsupportedEncodingException(charsetName);
        }
    }

    String charsetName() {
        switch (kind) {
            case UTF8:
                return "UTF8";
            case LATIN1:
                return "ISO8859_1";
            case ASCII:
                return "ASCII";
            case UTF16BE:
                return "UnicodeBigUnmarked";
            case UTF16LE:
                return "UnicodeLittleUnmarked";
            default:
                return "UTF-16";
        }
    }

    /** Encodes chars; returns the number of bytes stored into out (which must hold 4 * len + 6 bytes). */
    int encode(char[] c, int off, int len, byte[] out) {
        int j = 0;
        int end = off + len;
        if (kind == UTF16 && !bomDone && len > 0) {
            out[j++] = (byte) 0xfe;
            out[j++] = (byte) 0xff;
            bomDone = true;
        }
        for (int i = off; i < end; i++) {
            char ch = c[i];
            if (kind >= UTF16BE) {
                if (kind == UTF16LE) {
                    out[j++] = (byte) ch;
                    out[j++] = (byte) (ch >> 8);
                } else {
                    out[j++] = (byte) (ch >> 8);
                    out[j++] = (byte) ch;
                }
                continue;
            }
            if (pendingHigh != 0) {
                char hi = pendingHigh;
                pendingHigh = 0;
                if (Character.isLowSurrogate(ch)) {
                    int cp = Character.toCodePoint(hi, ch);
                    if (kind == UTF8) {
                        out[j++] = (byte) (0xf0 | (cp >> 18));
                        out[j++] = (byte) (0x80 | ((cp >> 12) & 0x3f));
                        out[j++] = (byte) (0x80 | ((cp >> 6) & 0x3f));
                        out[j++] = (byte) (0x80 | (cp & 0x3f));
                    } else {
                        out[j++] = '?';
                    }
                    continue;
                }
                out[j++] = '?';
            }
            if (ch < 0x80) {
                out[j++] = (byte) ch;
            } else if (Character.isHighSurrogate(ch)) {
                pendingHigh = ch;
            } else if (Character.isLowSurrogate(ch)) {
                out[j++] = '?';
            } else if (kind == LATIN1) {
                out[j++] = ch <= 0xff ? (byte) ch : (byte) '?';
            } else if (kind == ASCII) {
                out[j++] = '?';
            } else if (ch < 0x800) {
                out[j++] = (byte) (0xc0 | (ch >> 6));
                out[j++] = (byte) (0x80 | (ch & 0x3f));
            } else {
                out[j++] = (byte) (0xe0 | (ch >> 12));
                out[j++] = (byte) (0x80 | ((ch >> 6) & 0x3f));
                out[j++] = (byte) (0x80 | (ch & 0x3f));
            }
        }
        return j;
    }

    /** Bytes for a dangling high surrogate at end of output, or 0. */
    int finish(byte[] out) {
        if (pendingHigh != 0) {
            pendingHigh = 0;
            out[0] = '?';
            return 1;
        }
        return 0;
    }

    private static boolean cont(int b) {
        return (b & 0xc0) == 0x80;
    }

    /**
     * Decodes bytes into out (capacity at least len + 4 chars), keeping an incomplete trailing sequence for
     * the next call unless endOfInput. Returns the number of chars stored.
     */
    int decode(byte[] in, int off, int len, char[] out, boolean endOfInput) {
        byte[] b;
        int start;
        int end;
        if (pendingCount > 0) {
            b = new byte[pendingCount + len];
            System.arraycopy(pendingBytes, 0, b, 0, pendingCount);
            System.arraycopy(in, off, b, pendingCount, len);
            start = 0;
            end = b.length;
            pendingCount = 0;
        } else {
            b = in;
            start = off;
            end = off + len;
        }
        int j = 0;
        int i = start;
        if (kind == LATIN1 || kind == ASCII) {
            for (; i < end; i++) {
                int v = b[i] & 0xff;
                out[j++] = (kind == ASCII && v >= 0x80) ? '\ufffd' : (char) v;
            }
            return j;
        }
        if (kind >= UTF16BE) {
            boolean little = kind == UTF16LE;
            for (; i + 1 < end; i += 2) {
                int a = b[i] & 0xff;
                int c = b[i + 1] & 0xff;
                if (kind == UTF16 && !bomDone) {
                    bomDone = true;
                    if (a == 0xfe && c == 0xff) {
                        continue;
                    }
                    if (a == 0xff && c == 0xfe) {
                        little = true;
                        continue;
                    }
                }
                out[j++] = little ? (char) ((c << 8) | a) : (char) ((a << 8) | c);
            }
            if (i < end) {
                if (endOfInput) {
                    out[j++] = '\ufffd';
                } else {
                    pendingBytes[0] = b[i];
                    pendingCount = 1;
                }
            }
            return j;
        }
        while (i < end) {
            int b1 = b[i] & 0xff;
            if (b1 < 0x80) {
                out[j++] = (char) b1;
                i++;
                continue;
            }
            int need;
            int lo = 0x80;
            int hi = 0xbf;
            if (b1 >= 0xc2 && b1 <= 0xdf) {
                need = 1;
            } else if (b1 >= 0xe0 && b1 <= 0xef) {
                need = 2;
                if (b1 == 0xe0) {
                    lo = 0xa0;
                } else if (b1 == 0xed) {
                    hi = 0x9f;
                }
            } else if (b1 >= 0xf0 && b1 <= 0xf4) {
                need = 3;
                if (b1 == 0xf0) {
                    lo = 0x90;
                } else if (b1 == 0xf4) {
                    hi = 0x8f;
                }
            } else {
                out[j++] = '\ufffd';
                i++;
                continue;
            }
            int k = 1;
            boolean bad = false;
            while (k <= need && i + k < end) {
                int v = b[i + k] & 0xff;
                if (k == 1 ? (v < lo || v > hi) : !cont(v)) {
                    bad = true;
                    break;
                }
                k++;
            }
            if (bad) {
                out[j++] = '\ufffd';
                i += k;
                continue;
            }
            if (k <= need) {
                if (endOfInput) {
                    out[j++] = '\ufffd';
                    i = end;
                } else {
                    pendingCount = end - i;
                    System.arraycopy(b, i, pendingBytes, 0, pendingCount);
                    i = end;
                }
                break;
            }
            if (need == 1) {
                out[j++] = (char) (((b1 & 0x1f) << 6) | (b[i + 1] & 0x3f));
            } else if (need == 2) {
                out[j++] = (char) (((b1 & 0x0f) << 12) | ((b[i + 1] & 0x3f) << 6) | (b[i + 2] & 0x3f));
            } else {
                int cp = ((b1 & 0x07) << 18) | ((b[i + 1] & 0x3f) << 12) | ((b[i + 2] & 0x3f) << 6)
                        | (b[i + 3] & 0x3f);
                out[j++] = Character.highSurrogate(cp);
                out[j++] = Character.lowSurrogate(cp);
            }
            i += need + 1;
        }
        return j;
    }

    boolean hasPendingInput() {
        return pendingCount > 0;
    }
}
