package vj;

// Stack traces of errors that the run time raises from the out-of-line code of a call or cast
// in a small method inlined into its caller: the interface call of a receiver whose class does
// not implement the interface (IncompatibleClassChangeError), or implements it without the
// method (AbstractMethodError), and a cast that misses its class cache (ClassCastException). The
// trace names the inlined method at its line, then its caller. A null receiver (raised in line)
// is the control case. Each case runs in a caller with a handler around the call and in one
// without (its caller catches), for several rounds, so that the callers are compiled after
// their first calls.
public class StubTraces {
    // Tiny callees, inlined into their callers.
    static int apply(VCalls.Op op) { return op.apply(3, 4); }

    static Runnable asTask(Object o) { return (Runnable) o; }

    static int applyCatching(VCalls.Op op) {
        try {
            return apply(op);
        } catch (RuntimeException | IncompatibleClassChangeError e) {
            show(e);
            return -1;
        }
    }

    static int applyPlain(VCalls.Op op) { return apply(op) + 1; }

    static int castCatching(Object o) {
        try {
            return asTask(o).hashCode() & 1;
        } catch (ClassCastException e) {
            show(e);
            return -1;
        }
    }

    static int castPlain(Object o) { return (asTask(o).hashCode() & 1) + 1; }

    // The exception's class and the frames of this program down to the catching method.
    static void show(Throwable e) {
        StringBuilder b = new StringBuilder(e.getClass().getName());
        for (StackTraceElement f : e.getStackTrace()) {
            if (!f.getClassName().equals("vj.StubTraces"))
                break;
            b.append(" < ").append(f.getMethodName()).append(':').append(f.getLineNumber());
            if (f.getMethodName().startsWith("run"))
                break;
        }
        System.out.println(b);
    }

    static void runPlain(VCalls.Op op) {
        try {
            System.out.println("plain " + applyPlain(op));
        } catch (RuntimeException | IncompatibleClassChangeError e) {
            show(e);
        }
    }

    static void runCast(Object o) {
        try {
            System.out.println("cast " + castPlain(o));
        } catch (ClassCastException e) {
            show(e);
        }
    }

    static final class Task implements Runnable {
        public void run() {}

        public int hashCode() { return 7; }
    }

    // The receivers (an array of the interface type would refuse the impostor); the class that
    // implements the method comes last, after the callers' first compilations.
    static VCalls.Op receiver(int k) throws Exception {
        switch (k) {
        case 0: return Impostor.op();
        case 1: return (VCalls.Op) Class.forName("vj.HollowOp").newInstance();
        case 2: return null;
        default: return (a, b) -> a + b;
        }
    }

    public static void main(String[] args) throws Exception {
        Object[] objects = {new Task(), Integer.valueOf(5), "text", new Task()};
        for (int round = 0; round < 5; round++) {
            for (int k = 0; k < 4; k++) {
                VCalls.Op op = receiver(k);
                System.out.println("catching " + applyCatching(op));
                runPlain(op);
            }
            for (Object o : objects) {
                System.out.println("cast catching " + castCatching(o));
                runCast(o);
            }
        }
    }
}
