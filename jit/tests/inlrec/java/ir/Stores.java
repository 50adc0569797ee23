package ir;

// Callees whose store summaries the tests read: each stores into one kind of location, throws,
// calls, locks or touches a volatile field.
public class Stores {
    int i;
    long l;
    volatile int v;
    static int si;
    int[] ia = new int[2];
    byte[] ba = new byte[2];
    Object[] oa = new Object[2];

    static void intField(Stores s) {
        s.i = 1;
    }

    static void longField(Stores s) {
        s.l = 2;
    }

    static void staticInt() {
        si = 3;
    }

    static void arrays(Stores s) {
        s.ia[0] = 1;
        s.ba[0] = 2;
        s.oa[0] = s;
    }

    static int loadsOnly(Stores s) {
        return s.i + s.ia[0] + si;
    }

    static void throwOnly() {
        throw new IllegalStateException();
    }

    static void storeThenThrow(Stores s) {
        s.i = 5;
        throw new IllegalStateException();
    }

    static int guardedThrow(Stores s, int x) {
        if (x < 0) {
            s.l = 1;
            throw new IllegalArgumentException();
        }
        s.i = x;
        return x;
    }

    void over() {
        i++;
    }

    final void fin() {
        l = 7;
    }

    static void virtualCall(Stores s) {
        s.over();
    }

    static void finalCall(Stores s) {
        s.fin();
    }

    static void calls(Stores s) {
        intField(s);
        staticInt();
    }

    static void cycleA(int n) {
        if (n > 0)
            cycleB(n - 1);
    }

    static void cycleB(int n) {
        if (n > 0)
            cycleA(n - 1);
    }

    static void copy(int[] a, int[] b) {
        System.arraycopy(a, 0, b, 0, 1);
    }

    static void monitor(Stores s) {
        synchronized (s) {
            s.i = 1;
        }
    }

    static void volatileStore(Stores s) {
        s.v = 1;
    }

    static int volatileLoad(Stores s) {
        return s.v;
    }

    static synchronized void syncMethod() {
        si = 4;
    }

    static void initOther() {
        Other.x = 1;
    }

    // Runs every callee once (but initOther), so that their references are resolved.
    public static int warm(int n) {
        Stores s = new Stores();
        intField(s);
        longField(s);
        staticInt();
        arrays(s);
        loadsOnly(s);
        try {
            throwOnly();
        } catch (IllegalStateException e) {
        }
        try {
            storeThenThrow(s);
        } catch (IllegalStateException e) {
        }
        guardedThrow(s, n);
        virtualCall(s);
        finalCall(s);
        calls(s);
        cycleA(n);
        copy(s.ia, s.ia);
        monitor(s);
        volatileStore(s);
        volatileLoad(s);
        syncMethod();
        return s.i;
    }

    public static int warmOther(int n) {
        initOther();
        return n;
    }
}

class Other {
    static int x;
}
