package qd;

// Shapes that the generation folds or marks: array initialisers, objects with a finalizer,
// boolean idioms, type checks of tested objects.
public class More {
    static class Fin {
        int v;

        protected void finalize() { v = 0; }
    }

    static int[] small() { return new int[] {1, 2, 3}; }

    static Object finalizable() { return new Fin(); }

    static boolean flip(boolean b) {
        b = !b;
        return b;
    }

    static String tested(Object o) {
        if (o != null)
            return (String) o;
        return null;
    }

    static int branchOnType(Object o) {
        if (o instanceof String)
            return 1;
        return 0;
    }

    static int copyLocal(int a) {
        int b = a;
        return b;
    }
}
