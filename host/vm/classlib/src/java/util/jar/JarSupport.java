package java.util.jar;

final class JarSupport {
    private JarSupport() {
    }

    // The bytes of one entry of a jar file, or null when the jar has no such entry.
    static native byte[] readEntry(String jarPath, String entryName) throws java.io.IOException;
}
