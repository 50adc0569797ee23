package vj;

// Exceptions crossing compiled and interpreted frames in every mix: nested try regions, handlers
// that do not match passing the exception on, faults and throws several frames down, callers
// whose values must survive a handler below them, handlers entered again and again in loops,
// monitors of synchronized methods released by the unwinding, and the stack trace of a caught
// exception. The i_* methods stay interpreted.
public class Unwind {
    static int zero;
    static int[] none;

    static int div(int a, int b) { return a / b; }

    // Nested regions: the inner handler takes divisions, the outer one null accesses; a fault
    // between them belongs to the outer region only.
    static int nested(int a, int b, int[] arr) {
        int r = 1;
        try {
            r += a;
            try {
                r += div(a, b);
                r += i_first(arr);
            } catch (ArithmeticException e) {
                r -= 1000;
            }
            r += 100 / (b + 1);
            r += i_length(arr);
        } catch (NullPointerException e) {
            r -= 5000;
        } catch (ArithmeticException e) {
            r -= 7000;
        }
        return r;
    }

    static int i_first(int[] a) { return a[0]; }

    // A handler of another class: the exception goes on to the interpreted caller.
    static int wrongClass(int a, int b) {
        try {
            return div(a, b) + 1;
        } catch (NullPointerException e) {
            return -1;
        }
    }

    static int i_callsWrongClass(int a, int b) {
        try {
            return wrongClass(a, b);
        } catch (ArithmeticException e) {
            return -2;
        }
    }

    // compiled (catches) -> interpreted -> compiled -> interpreted -> compiled (faults)
    static int leaf(int a, int b) { return a / b + 1; }
    static int i_inner(int a, int b) { return leaf(a, b) * 2; }
    static int middle(int a, int b) { return i_inner(a, b) + 3; }
    static int i_outer(int a, int b) { return middle(a, b) - 4; }
    static int top(int a, int b) {
        try {
            return i_outer(a, b);
        } catch (ArithmeticException e) {
            return -10;
        }
    }

    // The same chain with a handler in the interpreted frame between.
    static int i_catching(int a, int b) {
        try {
            return middle(a, b);
        } catch (ArithmeticException e) {
            return -20;
        }
    }
    static int aroundInterpretedHandler(int a, int b) {
        try {
            return i_catching(a, b) + 1;
        } catch (ArithmeticException e) {
            return -30;
        }
    }

    // An exception thrown by interpreted code (a null array) caught by a compiled caller.
    static int i_length(int[] a) { return a.length; }
    static int catchInterpretedThrow(int[] a) {
        try {
            return i_length(a);
        } catch (NullPointerException e) {
            return -40;
        }
    }

    // Several compiled frames with handlers of other classes between the fault and its handler.
    static int miss3(int a, int b) {
        try {
            return div(a, b);
        } catch (NullPointerException e) {
            return -51;
        }
    }
    static int miss2(int a, int b) {
        try {
            return miss3(a, b) + 1;
        } catch (ArrayIndexOutOfBoundsException e) {
            return -52;
        }
    }
    static int catch1(int a, int b) {
        try {
            return miss2(a, b) + 1;
        } catch (ArithmeticException e) {
            return -53;
        }
    }

    // Many values live in the caller across a call whose callee catches an exception thrown
    // below it: the caller's registers must come back as they were.
    static int busy(int a, int b, int c) {
        int s = 0;
        for (int i = 0; i < 6; i++)
            s += (a * i) ^ (b - i) ^ (c + i * i);
        return s;
    }
    static int catchBelow(int a, int b) {
        try {
            return busy(a, b, a + b) + div(a, b);
        } catch (ArithmeticException e) {
            return busy(b, a, 3);
        }
    }
    static int keepsValues(int a, int b, int c) {
        int x = a * 3 + 1, y = b ^ 0x5A5A, z = c - 17, w = a + b + c, v = x * y;
        int r = catchBelow(a, b - b);
        return r + x * 7 + y * 11 + z * 13 + w * 17 + v;
    }

    // A handler entered in every round of a loop: the stack pointer must come back each time.
    static int loopCatches(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            try {
                s += div(i, i & 3);
            } catch (ArithmeticException e) {
                s += 1;
            }
        }
        return s;
    }

    // A null access in compiled code caught there.
    static final class Cell {
        int v;
        Cell(int v) { this.v = v; }
    }
    static int cellValue(Cell c, int k) {
        try {
            return c.v * k;
        } catch (NullPointerException e) {
            return -60;
        }
    }

    // Monitors: an exception leaving a synchronized method releases its monitor, one caught
    // inside keeps it until the return.
    static final Object lock = new Object();
    static synchronized int syncDiv(int a, int b) { return a / b; }
    static synchronized int syncCatch(int a, int b) {
        try {
            return a / b;
        } catch (ArithmeticException e) {
            return Thread.holdsLock(Unwind.class) ? -70 : -71;
        }
    }
    static int callsSync(int a, int b) {
        try {
            return syncDiv(a, b);
        } catch (ArithmeticException e) {
            return -72;
        }
    }

    // The stack trace of an exception caught in a compiled handler.
    static int traceLeaf(int a) { return 10 / a; }
    static int i_traceMid(int a) { return traceLeaf(a) + 1; }
    static String traced(int a) {
        try {
            return "value " + i_traceMid(a);
        } catch (ArithmeticException e) {
            StringBuilder s = new StringBuilder(e.toString());
            for (StackTraceElement t : e.getStackTrace()) {
                if (t.getMethodName().equals("main"))
                    break;
                s.append(" <- ").append(t.getMethodName()).append(':').append(t.getLineNumber());
            }
            return s.toString();
        }
    }

    // Thrown by interpreted code, passing a compiled caller without a handler, caught by the
    // interpreted method above it, with the frames between them in its stack trace.
    static int passOn(int[] a, int k) { return i_length(a) * k + 1; }
    static String i_catchPassed(int[] a, int k) {
        try {
            return "passed " + passOn(a, k);
        } catch (NullPointerException e) {
            StringBuilder s = new StringBuilder("caught");
            for (StackTraceElement t : e.getStackTrace()) {
                if (t.getMethodName().equals("main"))
                    break;
                s.append(" <- ").append(t.getMethodName()).append(':').append(t.getLineNumber());
            }
            return s.toString();
        }
    }

    // Uncaught in the compiled frames: the interpreted main takes it.
    static int noHandler(int a, int b) { return catch1(a, b) + div(b, a - a); }

    public static void main(String[] args) {
        int[] one = {5};
        int[][] ab = {{7, 2}, {7, 0}, {-9, -1}, {Integer.MIN_VALUE, -1}, {0, 0}, {12, 3}};
        for (int round = 0; round < 3; round++) {
            StringBuilder line = new StringBuilder("round " + round + ":");
            for (int[] p : ab) {
                int a = p[0], b = p[1];
                line.append(' ').append(nested(a, b, one)).append(',').append(nested(a, b, none));
                line.append(',').append(nested(a, -1, one));
                line.append(' ').append(i_callsWrongClass(a, b));
                line.append(' ').append(top(a, b)).append(',').append(aroundInterpretedHandler(a, b));
                line.append(' ').append(catch1(a, b));
                line.append(' ').append(keepsValues(a, b, round));
                line.append(' ').append(cellValue(b == 0 ? null : new Cell(a), round));
                line.append(' ').append(callsSync(a, b)).append(',').append(syncCatch(a, b));
                try {
                    line.append(' ').append(noHandler(a, b));
                } catch (ArithmeticException e) {
                    line.append(" main:").append(e.getClass().getSimpleName());
                }
            }
            line.append(' ').append(catchInterpretedThrow(one)).append(',').append(catchInterpretedThrow(none));
            line.append(" lock:").append(Thread.holdsLock(Unwind.class));
            System.out.println(line);
            System.out.println("loop " + loopCatches(7000 + round));
            System.out.println(traced(5 - round));
            System.out.println(traced(zero));
            System.out.println(i_catchPassed(one, round) + " " + i_catchPassed(none, round));
        }
    }
}
