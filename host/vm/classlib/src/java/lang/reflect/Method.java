package java.lang.reflect;

public final class Method extends Executable {
    private final Class<?> returnType;

    // Made by Class.getMethod.
    Method(int vmMethod, Class<?> clazz, String name, Class<?>[] parameterTypes) {
        super(vmMethod, clazz, name, parameterTypes);
        this.returnType = returnType0(vmMethod);
    }

    public Class<?> getReturnType() {
        return returnType;
    }

    public boolean isBridge() {
        return (getModifiers() & 0x40) != 0;
    }

    public boolean isDefault() {
        return (getModifiers() & (Modifier.ABSTRACT | Modifier.PUBLIC | Modifier.STATIC)) == Modifier.PUBLIC
                && clazz.isInterface();
    }

    // Calls the method: a static one on no object, an instance one on obj as a virtual call
    // would (a private one as it is). What it throws comes wrapped in an
    // InvocationTargetException.
    public Object invoke(Object obj, Object... args)
            throws IllegalAccessException, IllegalArgumentException, InvocationTargetException {
        if (!Modifier.isStatic(getModifiers())) {
            if (obj == null) {
                throw new NullPointerException();
            }
            if (!clazz.isInstance(obj)) {
                throw new IllegalArgumentException("object is not an instance of declaring class");
            }
        }
        checkAccess();
        Object[] a = convertArguments(args);
        return invoke0(vmMethod, Modifier.isStatic(getModifiers()) ? null : obj, a);
    }

    public String toString() {
        StringBuilder sb = new StringBuilder();
        int mod = getModifiers() & (Modifier.PUBLIC | Modifier.PROTECTED | Modifier.PRIVATE | Modifier.ABSTRACT
                | Modifier.STATIC | Modifier.FINAL | Modifier.SYNCHRONIZED | Modifier.NATIVE | Modifier.STRICT);
        if (mod != 0 && !isDefault()) {
            sb.append(Modifier.toString(mod)).append(' ');
        } else if (isDefault()) {
            int m = mod & (Modifier.PUBLIC | Modifier.PROTECTED | Modifier.PRIVATE);
            if (m != 0) {
                sb.append(Modifier.toString(m)).append(' ');
            }
            sb.append("default ");
            m = mod & ~(Modifier.PUBLIC | Modifier.PROTECTED | Modifier.PRIVATE);
            if (m != 0) {
                sb.append(Modifier.toString(m)).append(' ');
            }
        }
        sb.append(typeName(returnType)).append(' ').append(typeName(clazz)).append('.').append(name);
        return sb.append(parameterList()).toString();
    }

    private static native Class<?> returnType0(int vmMethod);

    private static native Object invoke0(int vmMethod, Object receiver, Object[] args)
            throws InvocationTargetException;
}
