package java.util.jar;

import java.io.ByteArrayInputStream;
import java.io.IOException;

/** A jar file opened by path; gives access to its manifest. */
public class JarFile implements java.io.Closeable {
    public static final String MANIFEST_NAME = "META-INF/MANIFEST.MF";

    private final String name;
    private Manifest manifest;
    private boolean manifestRead;
    private boolean closed;

    public JarFile(String name) throws IOException {
        this(name, true);
    }

    public JarFile(String name, boolean verify) throws IOException {
        if (name == null) {
            throw new NullPointerException();
        }
        this.name = name;
        // reading the manifest opens the archive: a missing or damaged file fails here, as it should
        readManifest();
    }

    public String getName() {
        return name;
    }

    private void readManifest() throws IOException {
        byte[] b = JarSupport.readEntry(name, MANIFEST_NAME);
        manifestRead = true;
        manifest = (b == null) ? null : new Manifest(name, new ByteArrayInputStream(b));
    }

    public Manifest getManifest() throws IOException {
        if (closed) {
            throw new IllegalStateException("zip file closed");
        }
        if (!manifestRead) {
            readManifest();
        }
        return manifest;
    }

    public void close() throws IOException {
        closed = true;
    }
}
