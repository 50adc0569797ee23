package java.lang;

public final class Class<T> implements java.io.Serializable {
    // Filled by the virtual machine: the address of the class record.
    private transient int vmClass;
    private transient String name;

    private Class() {
    }

    public String toString() {
        return (isInterface() ? "interface " : (isPrimitive() ? "" : "class ")) + getName();
    }

    public String getName() {
        String n = name;
        if (n == null) {
            n = getName0();
            name = n;
        }
        return n;
    }

    private native String getName0();

    public static Class<?> forName(String className) throws ClassNotFoundException {
        return forName0(className, true);
    }

    public static Class<?> forName(String name, boolean initialize, ClassLoader loader)
            throws ClassNotFoundException {
        return forName0(name, initialize);
    }

    private static native Class<?> forName0(String name, boolean initialize) throws ClassNotFoundException;

    // What compiled code calls for forName(String): the class loader of the calling class given
    // (this machine has one loader for every class).
    private static Class<?> forName0(String name, boolean initialize, ClassLoader loader)
            throws ClassNotFoundException {
        return forName0(name, initialize);
    }

    public native boolean isInstance(Object obj);

    public native boolean isAssignableFrom(Class<?> cls);

    public native boolean isInterface();

    public native boolean isArray();

    public native boolean isPrimitive();

    public boolean isAnnotation() {
        return (getModifiers() & 0x2000) != 0;
    }

    public boolean isSynthetic() {
        return (getModifiers() & 0x1000) != 0;
    }

    public boolean isEnum() {
        return (getModifiers() & 0x4000) != 0 && getSuperclass() == Enum.class;
    }

    public native Class<? super T> getSuperclass();

    public native Class<?>[] getInterfaces();

    public native Class<?> getComponentType();

    public native int getModifiers();

    public ClassLoader getClassLoader() {
        return null;
    }

    public boolean desiredAssertionStatus() {
        return false;
    }

    public String getSimpleName() {
        if (isArray()) {
            return getComponentType().getSimpleName() + "[]";
        }
        String n = getName();
        int dot = n.lastIndexOf('.');
        String simple = n.substring(dot + 1);
        int dollar = simple.lastIndexOf('$');
        if (dollar >= 0) {
            simple = simple.substring(dollar + 1);
            int i = 0;
            while (i < simple.length() && Character.isDigit(simple.charAt(i))) {
                i++;
            }
            simple = simple.substring(i);
        }
        return simple;
    }

    public String getTypeName() {
        if (isArray()) {
            return getComponentType().getTypeName() + "[]";
        }
        return getName();
    }

    public String getCanonicalName() {
        if (isArray()) {
            String c = getComponentType().getCanonicalName();
            return c == null ? null : c + "[]";
        }
        return getName().replace('$', '.');
    }

    public String getPackageName() {
        Class<?> c = this;
        while (c.isArray()) {
            c = c.getComponentType();
        }
        if (c.isPrimitive()) {
            return "java.lang";
        }
        String n = c.getName();
        int dot = n.lastIndexOf('.');
        return dot < 0 ? "" : n.substring(0, dot);
    }

    @SuppressWarnings("unchecked")
    public T cast(Object obj) {
        if (obj != null && !isInstance(obj)) {
            throw new ClassCastException("Cannot cast " + obj.getClass().getName() + " to " + getName());
        }
        return (T) obj;
    }

    @SuppressWarnings("unchecked")
    public T newInstance() throws InstantiationException, IllegalAccessException {
        return (T) newInstance0();
    }

    private native Object newInstance0() throws InstantiationException, IllegalAccessException;

    private transient T[] enumConstants;

    @SuppressWarnings("unchecked")
    public T[] getEnumConstants() {
        if (!isEnum() && !(getSuperclass() != null && getSuperclass().isEnum())) {
            return null;
        }
        T[] e = enumConstants;
        if (e == null) {
            e = (T[]) enumValues0();
            enumConstants = e;
        }
        return e == null ? null : e.clone();
    }

    // Calls the enum's static values().
    private native Object[] enumValues0();

    public Object[] getSigners() {
        return null;
    }

    static native Class<?> getPrimitiveClass(String name);

    public boolean isAnonymousClass() {
        return getSimpleName().isEmpty();
    }
}
