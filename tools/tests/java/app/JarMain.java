package app;

// The Main-Class of the test jar.
public class JarMain {
    public static void main(String[] args) {
        System.out.println("JarMain " + String.join(" ", args) + " class path "
                           + System.getProperty("java.class.path"));
    }
}
