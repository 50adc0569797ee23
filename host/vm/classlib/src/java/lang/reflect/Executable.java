package java.lang.reflect;

// What methods and constructors share: the method they stand for (the address of its record in
// the virtual machine), its class, name, parameter types and modifiers, and the checks and
// conversions of the arguments of a call through reflection.
public abstract class Executable extends AccessibleObject implements Member {
    final int vmMethod;
    final Class<?> clazz;
    final String name;
    final Class<?>[] parameterTypes;
    final int modifiers;

    Executable(int vmMethod, Class<?> clazz, String name, Class<?>[] parameterTypes) {
        this.vmMethod = vmMethod;
        this.clazz = clazz;
        this.name = name;
        this.parameterTypes = parameterTypes;
        this.modifiers = modifiers0(vmMethod);
    }

    public Class<?> getDeclaringClass() {
        return clazz;
    }

    public String getName() {
        return name;
    }

    public int getModifiers() {
        return modifiers;
    }

    public Class<?>[] getParameterTypes() {
        return parameterTypes.clone();
    }

    public int getParameterCount() {
        return parameterTypes.length;
    }

    public boolean isVarArgs() {
        return (modifiers & 0x80) != 0;
    }

    public boolean isSynthetic() {
        return (modifiers & 0x1000) != 0;
    }

    // A caller outside the member's reach is refused unless setAccessible(true) was called: a
    // private member is for its own class, a package-private one for its package, a protected one
    // for its package and subclasses; a member of a class that is not public is for the class's
    // package.
    void checkAccess() throws IllegalAccessException {
        int mods = getModifiers();
        if (override || (Modifier.isPublic(mods) && Modifier.isPublic(clazz.getModifiers()))) {
            return;
        }
        Class<?> caller = callerClass0();
        if (caller == null || caller == clazz) {
            return;
        }
        boolean samePackage = caller.getPackageName().equals(clazz.getPackageName());
        boolean ok;
        if (Modifier.isPrivate(mods)) {
            ok = false;
        } else if (!Modifier.isPublic(clazz.getModifiers()) && !samePackage) {
            ok = false;
        } else if (Modifier.isPublic(mods)) {
            ok = true;
        } else if (Modifier.isProtected(mods)) {
            ok = samePackage || clazz.isAssignableFrom(caller);
        } else {
            ok = samePackage;
        }
        if (!ok) {
            throw new IllegalAccessException(caller + " cannot access a member of " + clazz + " with modifiers \""
                    + Modifier.toString(mods) + "\"");
        }
    }

    private static native Class<?> callerClass0();

    // The arguments converted to the parameter types: a primitive parameter takes its wrapper or
    // a wrapper of a type that widens to it, as the wrapper of its own type.
    Object[] convertArguments(Object[] args) {
        int n = args == null ? 0 : args.length;
        if (n != parameterTypes.length) {
            throw new IllegalArgumentException("wrong number of arguments");
        }
        Object[] out = new Object[n];
        for (int i = 0; i < n; i++) {
            out[i] = convert(args[i], parameterTypes[i]);
        }
        return out;
    }

    private static Object convert(Object arg, Class<?> type) {
        if (!type.isPrimitive()) {
            if (arg != null && !type.isInstance(arg)) {
                throw new IllegalArgumentException("argument type mismatch");
            }
            return arg;
        }
        if (arg == null) {
            throw new IllegalArgumentException();
        }
        if (type == boolean.class) {
            if (arg instanceof Boolean) {
                return arg;
            }
            throw new IllegalArgumentException("argument type mismatch");
        }
        // The widening order: byte < short < int < long < float < double, char < int.
        int from = rank(arg);
        if (from < 0) {
            throw new IllegalArgumentException("argument type mismatch");
        }
        if (type == char.class) {
            if (from == 1) {
                return arg;
            }
        } else if (type == byte.class) {
            if (from == 0) {
                return arg;
            }
        } else if (type == short.class) {
            if (from == 0 || from == 2) {
                return Short.valueOf(((Number) arg).shortValue());
            }
        } else {
            long l = from == 1 ? (long) ((Character) arg).charValue() : 0;
            Number num = from == 1 ? Long.valueOf(l) : (Number) arg;
            int to = type == int.class ? 3 : type == long.class ? 4 : type == float.class ? 5 : 6;
            if (from <= to && !(from == 1 && to < 3)) {
                switch (to) {
                case 3: return Integer.valueOf(num.intValue());
                case 4: return Long.valueOf(num.longValue());
                case 5: return Float.valueOf(num.floatValue());
                default: return Double.valueOf(num.doubleValue());
                }
            }
        }
        throw new IllegalArgumentException("argument type mismatch");
    }

    // 0 byte, 1 char, 2 short, 3 int, 4 long, 5 float, 6 double; -1 not a primitive wrapper.
    private static int rank(Object o) {
        if (o instanceof Byte) return 0;
        if (o instanceof Character) return 1;
        if (o instanceof Short) return 2;
        if (o instanceof Integer) return 3;
        if (o instanceof Long) return 4;
        if (o instanceof Float) return 5;
        if (o instanceof Double) return 6;
        return -1;
    }

    static String typeName(Class<?> c) {
        return c.getTypeName();
    }

    String parameterList() {
        StringBuilder sb = new StringBuilder("(");
        for (int i = 0; i < parameterTypes.length; i++) {
            if (i > 0) {
                sb.append(',');
            }
            sb.append(typeName(parameterTypes[i]));
        }
        return sb.append(')').toString();
    }

    public boolean equals(Object obj) {
        if (!(obj instanceof Executable) || obj.getClass() != getClass()) {
            return false;
        }
        Executable e = (Executable) obj;
        return e.vmMethod == vmMethod;
    }

    public int hashCode() {
        return clazz.getName().hashCode() ^ name.hashCode();
    }

    private static native int modifiers0(int vmMethod);
}
