package java.lang.reflect;

public final class Constructor<T> extends Executable {
    // Made by Class.getDeclaredConstructor and Class.getConstructor.
    Constructor(int vmMethod, Class<T> clazz, Class<?>[] parameterTypes) {
        super(vmMethod, clazz, "<init>", parameterTypes);
    }

    @SuppressWarnings("unchecked")
    public Class<T> getDeclaringClass() {
        return (Class<T>) clazz;
    }

    public String getName() {
        return clazz.getName();
    }

    // A new object of the class, made by the constructor with the arguments; what the
    // constructor throws comes wrapped in an InvocationTargetException.
    @SuppressWarnings("unchecked")
    public T newInstance(Object... initargs)
            throws InstantiationException, IllegalAccessException, IllegalArgumentException,
                   InvocationTargetException {
        if (Modifier.isAbstract(clazz.getModifiers())) {
            throw new InstantiationException();
        }
        checkAccess();
        Object[] a = convertArguments(initargs);
        return (T) construct0(vmMethod, a);
    }

    public String toString() {
        StringBuilder sb = new StringBuilder();
        int mod = getModifiers() & (Modifier.PUBLIC | Modifier.PROTECTED | Modifier.PRIVATE);
        if (mod != 0) {
            sb.append(Modifier.toString(mod)).append(' ');
        }
        return sb.append(typeName(clazz)).append(parameterList()).toString();
    }

    private static native Object construct0(int vmMethod, Object[] args) throws InvocationTargetException;
}
