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

    // The class this one is a member of (from the class's InnerClasses attribute); null for a
    // top-level, local or anonymous class, an array or a primitive type.
    public Class<?> getDeclaringClass() {
        return isArray() || isPrimitive() ? null : declaringClass0();
    }

    // The class whose code encloses this one: the class of the method a local or anonymous class
    // is defined in (its EnclosingMethod attribute), else the declaring class.
    public Class<?> getEnclosingClass() {
        if (isArray() || isPrimitive()) {
            return null;
        }
        Class<?> c = enclosingClass0();
        return c != null ? c : declaringClass0();
    }

    // The member classes this class declares, public or not, in the order its InnerClasses
    // attribute lists them; none for an array or a primitive type.
    public Class<?>[] getDeclaredClasses() {
        return isArray() || isPrimitive() ? new Class<?>[0] : memberClasses0();
    }

    private native Class<?> declaringClass0();

    private native Class<?>[] memberClasses0();

    private native Class<?> enclosingClass0();

    // The constructor of this class with exactly these parameter types, whatever its access.
    public java.lang.reflect.Constructor<T> getDeclaredConstructor(Class<?>... parameterTypes)
            throws NoSuchMethodException {
        return constructor(parameterTypes, false);
    }

    // The public constructor of this class with exactly these parameter types.
    public java.lang.reflect.Constructor<T> getConstructor(Class<?>... parameterTypes) throws NoSuchMethodException {
        return constructor(parameterTypes, true);
    }

    private java.lang.reflect.Constructor<T> constructor(Class<?>[] parameterTypes, boolean publicOnly)
            throws NoSuchMethodException {
        Class<?>[] types = parameterTypes == null ? new Class<?>[0] : parameterTypes.clone();
        int m = isArray() || isPrimitive() || isInterface() ? 0 : method0("<init>", descriptor(types), false);
        if (m == 0 || (publicOnly && (modifiers0(m) & 1) == 0)) {
            throw new NoSuchMethodException(noSuchMethod("<init>", types));
        }
        return newConstructor(m, types);
    }

    // The public method of this name and parameter types that this class has, declared here, in a
    // superclass or in a superinterface.
    public java.lang.reflect.Method getMethod(String name, Class<?>... parameterTypes) throws NoSuchMethodException {
        if (name == null) {
            throw new NullPointerException();
        }
        Class<?>[] types = parameterTypes == null ? new Class<?>[0] : parameterTypes.clone();
        int m = isPrimitive() || name.equals("<init>") || name.equals("<clinit>") ? 0
                : method0(name, descriptor(types), true);
        if (m == 0) {
            throw new NoSuchMethodException(noSuchMethod(name, types));
        }
        return newMethod(m, name, types);
    }

    private String noSuchMethod(String name, Class<?>[] types) {
        StringBuilder sb = new StringBuilder(getName()).append('.').append(name).append('(');
        for (int i = 0; i < types.length; i++) {
            if (i > 0) {
                sb.append(',');
            }
            sb.append(types[i] == null ? "null" : types[i].getName());
        }
        return sb.append(')').toString();
    }

    // The parameter part of a method descriptor, "(I[Ljava/lang/String;)"; null when a type is
    // null (nothing matches it).
    private static String descriptor(Class<?>[] types) {
        StringBuilder sb = new StringBuilder("(");
        for (Class<?> c : types) {
            if (c == null) {
                return null;
            }
            sb.append(c.descriptorString0());
        }
        return sb.append(')').toString();
    }

    private String descriptorString0() {
        if (isPrimitive()) {
            String n = getName();
            switch (n) {
            case "boolean": return "Z";
            case "byte": return "B";
            case "char": return "C";
            case "short": return "S";
            case "int": return "I";
            case "long": return "J";
            case "float": return "F";
            case "double": return "D";
            default: return "V";
            }
        }
        String n = getName().replace('.', '/');
        return isArray() ? n : "L" + n + ";";
    }

    // The method record (its address) of the method of this name whose descriptor begins with
    // the parameter part: declared here, or with publicOnly the public one found here, in a
    // superclass or in a superinterface; 0 when there is none.
    private native int method0(String name, String parameters, boolean publicOnly);

    private static native int modifiers0(int vmMethod);

    private native java.lang.reflect.Constructor<T> newConstructor(int vmMethod, Class<?>[] types);

    private native java.lang.reflect.Method newMethod(int vmMethod, String name, Class<?>[] types);
}
