package vj;

// Calls from compiled methods whose targets are settled when they first run: static methods of
// classes not yet initialized (each initializer prints when it runs, so the order shows when),
// then calls that cannot be resolved, caught by compiled and interpreted callers. Every method
// here but main and the i_* ones runs compiled from its third call on; the first calls take the
// path without the call (sel 0), so the call itself first runs compiled.
public class Unres {
    static int first(int x, int sel) {
        if (sel == 0)
            return x;
        return UnresFirst.twice(x) + 1;
    }

    // The argument's call runs (and initializes its class) before the outer call's class.
    static int nested(int x, int sel) {
        if (sel == 0)
            return x;
        return UnresOuter.add(x, UnresInner.neg(x));
    }

    // A static method inherited from a superclass: only the declaring class is initialized.
    static int inherited(int x, int sel) {
        if (sel == 0)
            return x;
        return UnresSub.base(x);
    }

    // A subclass's initialization initializes its superclass first.
    static int subclass(int x, int sel) {
        if (sel == 0)
            return x;
        return UnresSub2.own(x);
    }

    // The class's initializer calls this method again while it runs: the inner call goes
    // through at once (the class is being initialized by this thread).
    static int reentrant(int x, int sel) {
        if (sel == 0)
            return x;
        return UnresReentrant.get(x);
    }

    // A loop whose call is settled on its first round.
    static int loop(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += UnresLoop.step(i);
        return s;
    }

    // An initializer that throws: ExceptionInInitializerError, then NoClassDefFoundError.
    static int badInit(int x, int sel) {
        if (sel == 0)
            return x;
        return UnresBadInit.f(x);
    }

    // Calls that fail to resolve: the class is gone, the method is gone, the method became an
    // instance method, the method became private.
    static int failing(int x, int sel) {
        if (sel == 1)
            return UnresGone.f(x);
        if (sel == 2)
            return UnresChanged.gone(x);
        if (sel == 3)
            return UnresChanged.nowInstance(x);
        if (sel == 4)
            return UnresChanged.hidden(x);
        return x;
    }

    // A virtual call of a method that became static.
    static int virtualCall(UnresChanged o, int x, int sel) {
        if (sel == 0)
            return x;
        return o.nowStatic(x);
    }

    // The same failures caught by a compiled caller.
    static int catching(int x, int sel) {
        try {
            if (sel == 1)
                return UnresGone.f(x);
            if (sel == 2)
                return UnresChanged.gone(x);
            if (sel == 3)
                return UnresChanged.nowInstance(x);
            if (sel == 4)
                return UnresChanged.hidden(x);
            return x;
        } catch (LinkageError e) {
            return i_report(e) + x;
        }
    }

    static int i_report(Throwable t) {
        System.out.println("caught in a compiled caller: " + t);
        return 1000;
    }

    static void i_print(String what, int v) {
        System.out.println(what + " " + v);
    }

    public static void main(String[] args) {
        System.out.println("start");
        for (int i = 0; i < 3; i++) {
            first(i, 0);
            nested(i, 0);
            inherited(i, 0);
            subclass(i, 0);
            reentrant(i, 0);
            loop(0);
            badInit(i, 0);
            failing(i, 0);
            catching(i, 0);
            virtualCall(null, i, 0);
        }
        System.out.println("compiled");
        i_print("first", first(5, 1));
        int s = 0;
        for (int i = 0; i < 300; i++)
            s += first(i, 1);
        i_print("first x300", s);
        i_print("nested", nested(7, 1));
        i_print("nested again", nested(8, 1));
        i_print("inherited", inherited(3, 1));
        i_print("subclass", subclass(4, 1));
        i_print("reentrant", reentrant(6, 1));
        i_print("reentrant again", reentrant(7, 1));
        i_print("loop", loop(1000));
        i_print("loop again", loop(10));
        for (int k = 0; k < 2; k++) {
            try {
                i_print("badInit", badInit(1, 1));
            } catch (Throwable t) {
                System.out.println("caught: " + t);
            }
        }
        for (int k = 0; k < 2; k++) {
            for (int sel = 1; sel <= 4; sel++) {
                try {
                    i_print("failing", failing(1, sel));
                } catch (LinkageError e) {
                    System.out.println("caught in main: " + e);
                }
                i_print("catching", catching(2, sel));
            }
        }
        UnresChanged changed = new UnresChanged();
        for (int k = 0; k < 2; k++) {
            try {
                i_print("virtualCall", virtualCall(changed, 3, 1));
            } catch (IncompatibleClassChangeError e) {
                System.out.println("caught in main: " + e);
            }
        }
        i_print("failing, no call", failing(9, 0));
        System.out.println("end");
    }
}

class UnresFirst {
    static {
        System.out.println("UnresFirst initialized");
    }

    static int twice(int x) {
        return 2 * x;
    }
}

class UnresOuter {
    static {
        System.out.println("UnresOuter initialized");
    }

    static int add(int a, int b) {
        return a + b + 100;
    }
}

class UnresInner {
    static {
        System.out.println("UnresInner initialized");
    }

    static int neg(int x) {
        return -x - 10;
    }
}

class UnresBase {
    static {
        System.out.println("UnresBase initialized");
    }

    static int base(int x) {
        return x * 3;
    }
}

class UnresSub extends UnresBase {
    static {
        System.out.println("UnresSub initialized");
    }
}

class UnresBase2 {
    static {
        System.out.println("UnresBase2 initialized");
    }
}

class UnresSub2 extends UnresBase2 {
    static {
        System.out.println("UnresSub2 initialized");
    }

    static int own(int x) {
        return x + 40;
    }
}

class UnresReentrant {
    static int seen;

    static {
        System.out.println("UnresReentrant initializing");
        seen = Unres.reentrant(1, 1);
        System.out.println("UnresReentrant initialized, inner call gave " + seen);
    }

    static int get(int x) {
        return x * 10 + seen;
    }
}

class UnresLoop {
    static {
        System.out.println("UnresLoop initialized");
    }

    static int step(int i) {
        return i ^ 5;
    }
}

class UnresBadInit {
    static {
        System.out.println("UnresBadInit initializing");
        fail();
    }

    static void fail() {
        throw new IllegalStateException("initializer failed");
    }

    static int f(int x) {
        return x;
    }
}

// Deleted after compiling: its calls fail with NoClassDefFoundError.
class UnresGone {
    static int f(int x) {
        return x + 1;
    }
}
