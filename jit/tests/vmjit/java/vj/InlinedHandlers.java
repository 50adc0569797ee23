package vj;

// Exception handlers around and inside inlined callees: exceptions raised in inlined callees
// (processor faults, throw sites and explicit throws) caught by the caller, caught inside the
// callee, rethrown, passing through finally blocks and nested try regions, caught by a handler in
// a loop; an exception of a class loaded late, out of a call that stays a call, caught by the
// inlined callee around the call; a synchronized callee whose exception is caught by its caller leaves its monitor free,
// one that catches its own keeps it while its handler runs. The stack traces of exceptions from
// inside name every Java frame with its source line.
public class InlinedHandlers {
    static int finallies;
    private int count;

    static int divide(int a, int b) {
        return a / b;
    }

    static int element(int[] a, int i) {
        return a[i];
    }

    static int length(String s) {
        return s.length();
    }

    static int checked(int v) {
        if (v < 0)
            throw new IllegalArgumentException("negative " + v);
        return v * 3;
    }

    static int inner(int a, int b) {
        return divide(a, b) + 1;
    }

    // A caller with handlers around inlined calls.
    static int caughtInCaller(int[] a, int i, int d) {
        try {
            return inner(100, d) + element(a, i) + checked(d - 2);
        } catch (ArithmeticException e) {
            return -1;
        } catch (ArrayIndexOutOfBoundsException e) {
            return -2;
        } catch (IllegalArgumentException e) {
            return -3;
        }
    }

    // A callee with its own handler; its caller has none.
    static int safeDivide(int a, int b) {
        try {
            return a / b;
        } catch (ArithmeticException e) {
            return Integer.MIN_VALUE;
        }
    }

    static int caughtInCallee(int a, int b) {
        return safeDivide(a, b) + safeDivide(b, a);
    }

    // An exception of the program's own class, its class loaded only when first thrown, out of a
    // call that stays a call, caught by the inlined callee around it.
    static final class Oops extends RuntimeException {
        final int code;

        Oops(int code) {
            this.code = code;
        }
    }

    static int mayThrow(int v) {
        if (v == 2)
            throw new Oops(v * 7);
        if (v == 3)
            throw new IllegalArgumentException("three");
        return v;
    }

    static int safeCall(int v) {
        try {
            return mayThrow(v);
        } catch (Oops e) {
            return -e.code;
        }
    }

    static int callsCaught(int v) {
        try {
            return safeCall(v) + safeCall(v - 1);
        } catch (IllegalArgumentException e) {
            return -100;
        }
    }

    // A callee that catches and throws another exception, caught by its caller.
    static int wrapped(int[] a, int i) {
        try {
            return element(a, i);
        } catch (RuntimeException e) {
            throw new IllegalStateException("wrapped " + e.getClass().getSimpleName());
        }
    }

    static String rethrown(int[] a, int i) {
        try {
            return "value " + wrapped(a, i);
        } catch (IllegalStateException e) {
            return e.getMessage();
        }
    }

    // Finally blocks of an inlined callee, left normally and by an exception.
    static int guardedDivide(int a, int b) {
        try {
            return divide(a, b);
        } finally {
            finallies++;
        }
    }

    static int throughFinally(int a, int b) {
        try {
            return guardedDivide(a, b) + guardedDivide(b + 1, 1);
        } catch (ArithmeticException e) {
            return -finallies;
        }
    }

    // Nested try regions in a callee, the outer one catching what the inner one's handler raises,
    // inlined into a caller with a try region of its own after the call; what none of them catches
    // leaves the caller.
    static int nested(int[] a, int i, int d) {
        try {
            try {
                return a[i] / d;
            } catch (ArithmeticException e) {
                return a[i - 1];
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            return -20;
        }
    }

    static int aroundNested(int[] a, int i, int d) {
        int r = nested(a, i, d);
        try {
            r += element(a, i + d);
        } catch (ArrayIndexOutOfBoundsException e) {
            r -= 1000;
        }
        return r;
    }

    static int aroundNestedOrNot(int[] a, int i, int d) {
        try {
            return aroundNested(a, i, d);
        } catch (NullPointerException e) {
            return -40;
        }
    }

    // A handler inside a loop, around inlined calls that fault now and then.
    static int inLoop(int[] a, String[] s) {
        int sum = 0;
        int caught = 0;
        for (int i = 0; i < 12; i++) {
            try {
                sum += divide(60, i % 4) + element(a, i) + length(s[i % s.length]);
            } catch (ArithmeticException e) {
                caught += 1;
            } catch (ArrayIndexOutOfBoundsException e) {
                caught += 100;
            } catch (NullPointerException e) {
                caught += 10000;
            }
        }
        return sum * 1000000 + caught;
    }

    // Synchronized callees: one faulting (its caller catches), one catching its own fault.
    private synchronized int share(int v) {
        count++;
        return 1000 / v;
    }

    private synchronized int holdingInHandler(int v) {
        try {
            return 1000 / v;
        } catch (ArithmeticException e) {
            return Thread.holdsLock(this) ? -7 : -8;
        }
    }

    static int shared(InlinedHandlers o, int v) {
        try {
            return o.share(v);
        } catch (ArithmeticException e) {
            return -1;
        }
    }

    static String held(InlinedHandlers o, int v) {
        int r = o.holdingInHandler(v);
        return r + " after " + Thread.holdsLock(o);
    }

    static void printTrace(Throwable t) {
        System.out.println(t.getClass().getName() + ": " + t.getMessage());
        for (StackTraceElement e : t.getStackTrace())
            if (e.getClassName().startsWith("vj."))
                System.out.println("  at " + e.getClassName() + "." + e.getMethodName() + " line " + e.getLineNumber());
    }

    // Traces of exceptions raised inside inlined callees and caught by the caller.
    static void traced(int[] a, int i, int d) {
        try {
            System.out.println(inner(element(a, i), d) + checked(i - 1));
        } catch (RuntimeException e) {
            printTrace(e);
        }
    }

    public static void main(String[] args) {
        int[] a = {4, 5, 6};
        String[] s = {"ab", "cde", null, "f"};
        InlinedHandlers o = new InlinedHandlers();
        StringBuilder out = new StringBuilder();
        // The callees run (and compile) first: their callers compile with them known.
        for (int k = 0; k < 3; k++)
            out.append(nested(a, k, 1) + wrapped(a, k));
        out.append('\n');
        for (int k = 0; k < 8; k++) {
            out.append(caughtInCaller(a, k % 4, k % 3)).append(' ');
            out.append(caughtInCallee(k % 3, 2 - k % 3)).append(' ');
            out.append(callsCaught(k % 5)).append(' ');
            out.append(rethrown(a, k % 4)).append(' ');
            out.append(throughFinally(k % 2 + 3, k % 3)).append(' ');
            out.append(aroundNestedOrNot(k % 5 == 4 ? null : a, k % 4, k % 2)).append(' ');
            out.append(shared(o, k % 3)).append(' ');
            out.append(held(o, k % 2)).append('\n');
        }
        System.out.print(out);
        int l = 0;
        for (int k = 0; k < 5; k++)
            l += inLoop(a, s);
        System.out.println("loop " + l + " finallies " + finallies + " count " + o.count);
        System.out.println("held " + Thread.holdsLock(o));
        for (int k = 0; k < 8; k++)
            traced(a, k % 4, 1 - k % 2);
    }
}
