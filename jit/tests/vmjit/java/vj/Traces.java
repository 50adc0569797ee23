package vj;

// Exceptions crossing compiled and interpreted frames (methods named i_* stay interpreted) and
// the stack traces that pass through compiled frames.
public class Traces {
    static IllegalStateException i_make(int x) { return new IllegalStateException("value " + x); }

    static int i_throwIfNegative(int x) {
        if (x < 0)
            throw i_make(x);
        return x * 2;
    }

    // Thrown in compiled code.
    static int throwIfOdd(int x) {
        if ((x & 1) != 0)
            throw i_make(x);
        return x + 1;
    }

    // Compiled frames that an exception passes through.
    static int outer(int x) { return middle(x + 1) * 2; }
    static int middle(int x) { return inner(x - 1) + 3; }
    static int inner(int x) { return throwIfOdd(x) + i_throwIfNegative(x); }

    // Caught in compiled code: thrown by an interpreted callee and by a compiled one.
    static int catchInterpreted(int x) {
        try {
            return i_throwIfNegative(x);
        } catch (IllegalStateException e) {
            return -1;
        }
    }
    static int catchCompiled(int x) {
        int keep = x * 7;
        try {
            keep += outer(x);
        } catch (IllegalStateException e) {
            keep -= 5;
        }
        return keep;
    }

    // Caught in interpreted code that a compiled method called.
    static int i_catch(int x) {
        try {
            return outer(x);
        } catch (IllegalStateException e) {
            return -100 - x;
        }
    }
    static int aroundInterpretedCatch(int x) { return i_catch(x) + i_catch(x + 1) * 1000; }

    // A stack trace taken while compiled frames are on the stack.
    static int i_trace(int x) {
        new Throwable("trace at " + x).printStackTrace();
        return x;
    }
    static int traced(int n, int x) {
        if (n == 0)
            return i_trace(x);
        return traced(n - 1, x + 1) + 1;
    }

    static int recurseAndThrow(int n) {
        if (n == 0)
            throw i_make(-1);
        return recurseAndThrow(n - 1) + 1;
    }

    // A trace deeper than the frames a trace keeps: the newest ones, as many as the reference
    // keeps, the oldest kept one still inside the recursion.
    static String i_traceEnds() {
        StackTraceElement[] t = new Throwable().getStackTrace();
        return t.length + " " + t[t.length - 1];
    }
    static String deepTrace(int n) {
        if (n == 0)
            return i_traceEnds();
        return deepTrace(n - 1);
    }

    public static void main(String[] args) {
        for (int round = 0; round < 3; round++) {
            StringBuilder line = new StringBuilder("round " + round + ":");
            for (int x = -4; x <= 5; x++) {
                line.append(' ').append(catchInterpreted(x)).append(',').append(catchCompiled(x)).append(',')
                    .append(aroundInterpretedCatch(x));
                try {
                    line.append(',').append(outer(x));
                } catch (IllegalStateException e) {
                    line.append(",ISE(").append(e.getMessage()).append(')');
                }
            }
            System.out.println(line);
        }
        System.out.println(traced(4, 10));
        for (int x = 1; x <= 3; x++) {
            try {
                System.out.println(outer(x));
            } catch (IllegalStateException e) {
                e.printStackTrace();
            }
        }
        try {
            recurseAndThrow(5);
        } catch (IllegalStateException e) {
            e.printStackTrace();
        }
        System.out.println(deepTrace(100));
        System.out.println(deepTrace(1500));
        System.out.println(outer(-3));
    }
}
