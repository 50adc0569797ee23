package vj;

// Exceptions thrown by compiled code: objects passed in (unchecked, errors, checked), null,
// rethrown from a handler and from a finally block, caught in the throwing method, by compiled
// and by interpreted callers, and at the end one that nothing catches. Methods named i_* stay
// interpreted.
public class Throws {
    static class Checked extends Exception {
        Checked(String m) { super(m); }
    }

    static void i_finally(int x) { System.out.println("  finally " + x); }

    static int throwRuntime(RuntimeException e, int x) {
        if (x % 3 == 0)
            throw e;
        return x + 1;
    }
    static int throwError(Error e, int x) {
        if (x < 0)
            throw e;
        return x * 2;
    }
    static int throwChecked(Checked e, int x) throws Checked {
        if (x > 3)
            throw e;
        return x - 1;
    }
    // A null operand: the throw raises NullPointerException at its own line.
    static int throwMaybeNull(RuntimeException e, int x) {
        if (x == 0)
            throw e;
        return 10 / x;
    }

    // Caught in the method that throws, with locals changed before the throw.
    static int catchOwn(RuntimeException e, int x) {
        int a = x * 5, b = x + 7;
        try {
            a += 3;
            b *= 2;
            if ((x & 1) != 0)
                throw e;
            a -= 1;
        } catch (RuntimeException r) {
            return a * 100 + b + (r == e ? 1 : 0);
        }
        return a * 1000 + b;
    }
    // A handler of another class: the exception goes on to the caller.
    static int catchOther(RuntimeException e, int x) {
        int keep = x;
        try {
            keep += throwRuntime(e, x);
        } catch (IllegalStateException r) {
            keep = -1;
        }
        return keep;
    }
    // Thrown and caught in a loop.
    static int loopCatch(RuntimeException e, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            try {
                if (i % 3 == 1)
                    throw e;
                s += i;
            } catch (RuntimeException r) {
                s -= 100;
            }
        }
        return s;
    }
    static int loopThrow(RuntimeException e, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += i;
            if (s > 20)
                throw e;
        }
        return s;
    }
    // Caught by a compiled caller.
    static int catchCompiled(RuntimeException e, Error err, int x) {
        int r = x * 11;
        try {
            r += throwRuntime(e, x);
            r += throwError(err, x - 2);
        } catch (RuntimeException c) {
            r -= 1000;
        } catch (Error c) {
            r -= 2000;
        }
        return r;
    }
    static int catchChecked(Checked e, int x) {
        try {
            return throwChecked(e, x);
        } catch (Checked c) {
            return -x;
        }
    }
    // Rethrown from a handler, and passing through a finally block.
    static int rethrow(RuntimeException e, int x) {
        int n = x;
        try {
            n = throwRuntime(e, x);
        } catch (RuntimeException r) {
            n = -n;
            throw r;
        }
        return n;
    }
    static int withFinally(RuntimeException e, int x) {
        try {
            return throwRuntime(e, x) * 2;
        } finally {
            i_finally(x);
        }
    }
    // Frames of a recursion that an exception passes through.
    static int dive(RuntimeException e, int n) {
        if (n == 0)
            throw e;
        return dive(e, n - 1) + 1;
    }
    static int divePastNull(int n) {
        if (n == 0)
            return throwMaybeNull(null, 0);
        return divePastNull(n - 1) + 1;
    }

    static String i_round(int x, RuntimeException e, Error err, Checked chk) {
        StringBuilder s = new StringBuilder();
        s.append(catchOwn(e, x)).append(',').append(loopCatch(e, x + 3)).append(',')
            .append(catchCompiled(e, err, x)).append(',').append(catchChecked(chk, x));
        try {
            s.append(',').append(catchOther(e, x));
        } catch (RuntimeException r) {
            s.append(",R(").append(r.getMessage()).append(')');
        }
        try {
            s.append(',').append(loopThrow(e, x + 4));
        } catch (RuntimeException r) {
            s.append(",L(").append(r.getMessage()).append(')');
        }
        try {
            s.append(',').append(rethrow(e, x));
        } catch (RuntimeException r) {
            s.append(",T(").append(r == e).append(')');
        }
        try {
            s.append(',').append(withFinally(e, x));
        } catch (RuntimeException r) {
            s.append(",F(").append(r.getMessage()).append(')');
        }
        try {
            s.append(',').append(throwMaybeNull(x == 4 ? e : null, x % 4));
        } catch (NullPointerException r) {
            s.append(",NPE");
        } catch (RuntimeException r) {
            s.append(",N(").append(r.getMessage()).append(')');
        }
        try {
            s.append(',').append(throwError(err, x - 3));
        } catch (Throwable t) {
            s.append(",E(").append(t.getMessage()).append(')');
        }
        return s.toString();
    }

    public static void main(String[] args) {
        RuntimeException e = new IllegalArgumentException("arg");
        Error err = new AssertionError("err");
        Checked chk = new Checked("chk");
        for (int round = 0; round < 3; round++) {
            System.out.println("round " + round);
            for (int x = -2; x <= 6; x++)
                System.out.println(" " + x + ": " + i_round(x, e, err, chk));
        }
        for (int n = 0; n < 4; n++) {
            try {
                System.out.println(dive(e, n));
            } catch (RuntimeException r) {
                System.out.println("dive " + n + " " + (r == e));
            }
        }
        for (int n = 0; n < 3; n++) {
            try {
                System.out.println(divePastNull(n));
            } catch (NullPointerException r) {
                r.printStackTrace();
            }
        }
        e.printStackTrace();
        System.out.println(divePastNull(3));
    }
}
