package java.util.jar;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.HashMap;
import java.util.Map;

/** A jar manifest: main attributes plus per-entry sections ("Name: ..."), lines continued with a leading space. */
public class Manifest implements Cloneable {
    private final Attributes attr = new Attributes();
    private final Map<String, Attributes> entries = new HashMap<String, Attributes>();
    private final String jarName;

    public Manifest() {
        jarName = null;
    }

    public Manifest(InputStream is) throws IOException {
        this(null, is);
    }

    Manifest(String jarName, InputStream is) throws IOException {
        this.jarName = jarName;
        read(is);
    }

    public Manifest(Manifest man) {
        jarName = null;
        attr.putAll(man.getMainAttributes());
        for (Map.Entry<String, Attributes> e : man.getEntries().entrySet()) {
            entries.put(e.getKey(), (Attributes) e.getValue().clone());
        }
    }

    public Attributes getMainAttributes() {
        return attr;
    }

    public Map<String, Attributes> getEntries() {
        return entries;
    }

    public Attributes getAttributes(String name) {
        return getEntries().get(name);
    }

    public void clear() {
        attr.clear();
        entries.clear();
    }

    public void write(OutputStream out) throws IOException {
        attr.write(out, true);
        for (Map.Entry<String, Attributes> e : entries.entrySet()) {
            println72(out, "Name: " + e.getKey());
            e.getValue().write(out, false);
        }
        out.flush();
    }

    static void println(OutputStream out) throws IOException {
        out.write('\r');
        out.write('\n');
    }

    /** Writes a line as UTF-8, breaking it into 72-byte pieces joined by CRLF and a space. */
    static void println72(OutputStream out, String line) throws IOException {
        if (!line.isEmpty()) {
            byte[] lineBytes = line.getBytes("UTF-8");
            int length = lineBytes.length;
            out.write(lineBytes[0]);
            int pos = 1;
            while (length - pos > 71) {
                out.write(lineBytes, pos, 71);
                pos += 71;
                println(out);
                out.write(' ');
            }
            out.write(lineBytes, pos, length - pos);
        }
        println(out);
    }

    static String getErrorPosition(String filename, final int lineNumber) {
        if (filename == null) {
            return "line " + lineNumber;
        }
        return "manifest of " + filename + ":" + lineNumber;
    }

    public void read(InputStream is) throws IOException {
        LineReader fis = new LineReader(is);
        byte[] lbuf = new byte[512];
        int lineNumber = attr.read(fis, lbuf, jarName, 0);
        int len;
        String name = null;
        boolean skipEmptyLines = true;
        byte[] lastline = null;
        while ((len = fis.readLine(lbuf)) != -1) {
            byte c = lbuf[--len];
            lineNumber++;
            if (c != '\n' && c != '\r') {
                throw new IOException("manifest line too long (" + getErrorPosition(jarName, lineNumber) + ")");
            }
            if (len > 0 && lbuf[len - 1] == '\r') {
                --len;
            }
            if (len == 0 && skipEmptyLines) {
                continue;
            }
            skipEmptyLines = false;
            if (name == null) {
                name = parseName(lbuf, len);
                if (name == null) {
                    throw new IOException("invalid manifest format (" + getErrorPosition(jarName, lineNumber) + ")");
                }
                if (fis.peek() == ' ') {
                    lastline = new byte[len - 6];
                    System.arraycopy(lbuf, 6, lastline, 0, len - 6);
                    continue;
                }
            } else {
                byte[] buf = new byte[lastline.length + len - 1];
                System.arraycopy(lastline, 0, buf, 0, lastline.length);
                System.arraycopy(lbuf, 1, buf, lastline.length, len - 1);
                if (fis.peek() == ' ') {
                    lastline = buf;
                    continue;
                }
                name = new String(buf, 0, buf.length, "UTF-8");
                lastline = null;
            }
            Attributes attr = getAttributes(name);
            if (attr == null) {
                attr = new Attributes(2);
                entries.put(name, attr);
            }
            lineNumber = attr.read(fis, lbuf, jarName, lineNumber);
            name = null;
            skipEmptyLines = true;
        }
    }

    private static String parseName(byte[] lbuf, int len) throws IOException {
        if (toLower(lbuf[0]) == 'n' && toLower(lbuf[1]) == 'a' && toLower(lbuf[2]) == 'm' && toLower(lbuf[3]) == 'e'
                && lbuf[4] == ':' && lbuf[5] == ' ') {
            return new String(lbuf, 6, len - 6, "UTF-8");
        }
        return null;
    }

    private static int toLower(int c) {
        return (c >= 'A' && c <= 'Z') ? 'a' + (c - 'A') : c;
    }

    public boolean equals(Object o) {
        if (o instanceof Manifest) {
            Manifest m = (Manifest) o;
            return attr.equals(m.getMainAttributes()) && entries.equals(m.getEntries());
        }
        return false;
    }

    public int hashCode() {
        return attr.hashCode() + entries.hashCode();
    }

    public Object clone() {
        return new Manifest(this);
    }

    /** Reads lines ending in LF, CRLF or a lone CR, keeping the terminator; allows one byte of look-ahead. */
    static final class LineReader {
        private final byte[] data;
        private int pos;

        LineReader(InputStream in) throws IOException {
            ByteArrayOutputStream bos = new ByteArrayOutputStream();
            byte[] b = new byte[4096];
            int n;
            while ((n = in.read(b, 0, b.length)) > 0) {
                bos.write(b, 0, n);
            }
            data = bos.toByteArray();
        }

        int readLine(byte[] b) {
            if (pos >= data.length) {
                return -1;
            }
            int total = 0;
            while (total < b.length && pos < data.length) {
                byte c = data[pos++];
                b[total++] = c;
                if (c == '\n') {
                    break;
                }
                if (c == '\r') {
                    if (pos < data.length && data[pos] == '\n') {
                        if (total < b.length) {
                            b[total++] = '\n';
                        } else {
                            b[total - 1] = '\n';
                        }
                        pos++;
                    }
                    break;
                }
            }
            return total;
        }

        int peek() {
            return pos < data.length ? data[pos] : -1;
        }
    }
}
