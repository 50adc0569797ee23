package java.lang;

public abstract class ClassLoader {
    private static ClassLoader system;
    private final ClassLoader parent;

    protected ClassLoader() {
        this(null);
    }

    protected ClassLoader(ClassLoader parent) {
        this.parent = parent;
    }

    public final ClassLoader getParent() {
        return parent;
    }

    public Class<?> loadClass(String name) throws ClassNotFoundException {
        return Class.forName(name, false, this);
    }

    public static synchronized ClassLoader getSystemClassLoader() {
        if (system == null) {
            system = new AppLoader();
        }
        return system;
    }

    static final class AppLoader extends ClassLoader {
        AppLoader() {
            super(null);
        }
    }
}
