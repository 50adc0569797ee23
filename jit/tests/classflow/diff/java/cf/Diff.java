package cf;

// Shapes where a class fact is easy to overrate, each run often enough for its method to be
// compiled: casts and array stores that must still fail where they fail on the reference
// runtime, and type tests of references that are sometimes null.
public class Diff {
    static class A {
        int v() {
            return 1;
        }
    }

    static class B extends A {
        int v() {
            return 2;
        }
    }

    public interface I {
        int w();

        static I none() {
            return null;
        }
    }

    static int sink;

    static void use(Object o) {
        sink += o == null ? 1 : 2;
    }

    // Throws for a plain Object (the try region's call in DiffJ.reassignInTry).
    static void thrower(Object o) {
        if (o != null && o.getClass() == Object.class)
            throw new IllegalStateException("plain");
        sink++;
    }

    // A cast that fails only for the last element of a mixed array.
    static int castAll(Object[] arr) {
        int s = 0;
        for (int i = 0; i < arr.length; i++) {
            Object o = arr[i];
            use(o);
            A a = (A) o;
            s += a.v();
        }
        return s;
    }

    // An array of one of two types, then a store of a value of one of them.
    static int storeMixed(boolean c, Object v) {
        Object[] a;
        if (c)
            a = new String[1];
        else
            a = new Integer[1];
        use(a);
        a[0] = v;
        return a.length;
    }

    static int storeTernary(boolean c, Object v) {
        Object[] a = c ? new String[1] : new Integer[1];
        use(a);
        a[0] = v;
        return a.length;
    }

    // The element of such an array, cast to one of the types.
    static int elementOfMixed(boolean c) {
        Object[] a;
        if (c)
            a = new String[] {"s"};
        else
            a = new Integer[] {7};
        use(a);
        Object e = a[0];
        use(e);
        return ((String) e).length();
    }

    // A fresh A, or a cast value that is null once in a thousand calls.
    static int instSometimesNull(int i, Object p) {
        Object o;
        if (i % 1000 == 999)
            o = (A) p;
        else
            o = new A();
        use(o);
        if (o instanceof A)
            return 1;
        return 0;
    }

    // An argument of an interface type, cast to that type: the argument was not checked where it
    // was passed (DiffJ passes a plain Object).
    public static int castInterface(I i) {
        I j = i;
        if (j == null)
            sink++;
        use(I.none());
        return ((I) (Object) j).w();
    }

    static String name(Throwable t) {
        return t.getClass().getName();
    }

    public static void main(String[] args) {
        Object[] mixed = {new A(), new B(), new A(), "last"};
        int ok = 0;
        for (int k = 0; k < 50; k++) {
            try {
                castAll(mixed);
            } catch (ClassCastException e) {
                ok++;
            }
        }
        System.out.println("castAll: " + ok + " casts failed, " + castAll(new Object[] {new A(), new B()}));

        int stores = 0, failed = 0;
        for (int k = 0; k < 40; k++) {
            boolean c = k % 2 == 0;
            Object v = k % 4 < 2 ? (Object) "text" : (Object) Integer.valueOf(k);
            try {
                stores += storeMixed(c, v);
            } catch (ArrayStoreException e) {
                failed++;
            }
            try {
                stores += storeTernary(c, v);
            } catch (ArrayStoreException e) {
                failed++;
            }
        }
        System.out.println("stores: " + stores + " done, " + failed + " failed");

        int lengths = 0, casts = 0;
        for (int k = 0; k < 40; k++) {
            try {
                lengths += elementOfMixed(k % 3 != 0);
            } catch (ClassCastException e) {
                casts++;
            }
        }
        System.out.println("elements: " + lengths + " lengths, " + casts + " casts failed");

        int yes = 0;
        for (int i = 0; i < 3000; i++)
            yes += instSometimesNull(i, null);
        System.out.println("instanceof: " + yes + " of 3000");

        int handled = 0, handlerCasts = 0;
        for (int k = 0; k < 20; k++) {
            try {
                handled += DiffJ.reassignInTry(new B());
            } catch (ClassCastException e) {
                handlerCasts++;
            }
        }
        System.out.println("handler: " + handled + " returned, " + handlerCasts + " casts failed");

        int reassigned = 0, tested = 0;
        for (int k = 0; k < 20; k++) {
            try {
                reassigned += DiffJ.testThenReassign(k % 2 == 0 ? new A() : "s");
            } catch (ClassCastException e) {
                tested++;
            }
        }
        System.out.println("tested then reassigned: " + reassigned + " returned, " + tested + " casts failed");

        int interfaces = 0;
        for (int k = 0; k < 20; k++) {
            try {
                DiffJ.passObjectAsI();
            } catch (ClassCastException e) {
                interfaces++;
            } catch (Throwable t) {
                System.out.println("interface: " + name(t));
                break;
            }
        }
        System.out.println("interface: " + interfaces + " casts failed");
        System.out.println("sink " + sink);
    }
}
