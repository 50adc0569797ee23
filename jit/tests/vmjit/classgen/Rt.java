package cg;

/**
 * What the generated class files (gen_classes.py) call to show their values: each print takes the
 * value first and its tag second, so that a value already on the operand stack needs no juggling.
 * Objects are shown by what they hold (an exception by its class name, an array by its elements,
 * a generated object by its Val), never by an identity hash.
 */
public final class Rt {
    /** Implemented by the generated classes' root: the value an object shows. */
    public interface Val {
        int v();
    }

    private Rt() {
    }

    public static void pi(int v, String tag) {
        System.out.println(tag + " " + v);
    }

    public static void pj(long v, String tag) {
        System.out.println(tag + " " + v);
    }

    public static void pf(float v, String tag) {
        System.out.println(tag + " " + v);
    }

    public static void pd(double v, String tag) {
        System.out.println(tag + " " + v);
    }

    public static void po(Object o, String tag) {
        System.out.println(tag + " " + show(o));
    }

    /** Folded into a checksum: an object's value as an int. */
    public static int h(Object o) {
        return o == null ? -1 : show(o).hashCode();
    }

    static String show(Object o) {
        if (o == null) {
            return "null";
        }
        if (o instanceof Throwable) {
            return o.getClass().getName();
        }
        if (o instanceof Val) {
            return "V" + ((Val) o).v();
        }
        if (o instanceof String) {
            return "'" + o + "'";
        }
        StringBuilder b = new StringBuilder();
        if (o instanceof boolean[]) {
            for (boolean e : (boolean[]) o) b.append(e).append(',');
        } else if (o instanceof byte[]) {
            for (byte e : (byte[]) o) b.append(e).append(',');
        } else if (o instanceof char[]) {
            for (char e : (char[]) o) b.append((int) e).append(',');
        } else if (o instanceof short[]) {
            for (short e : (short[]) o) b.append(e).append(',');
        } else if (o instanceof int[]) {
            for (int e : (int[]) o) b.append(e).append(',');
        } else if (o instanceof long[]) {
            for (long e : (long[]) o) b.append(e).append(',');
        } else if (o instanceof float[]) {
            for (float e : (float[]) o) b.append(e).append(',');
        } else if (o instanceof double[]) {
            for (double e : (double[]) o) b.append(e).append(',');
        } else if (o instanceof Object[]) {
            for (Object e : (Object[]) o) b.append(show(e)).append(',');
        } else {
            return o.getClass().getName();
        }
        return o.getClass().getName() + "{" + b + "}";
    }
}
