// Stack traces through compiled frames: the test compiler installs hand-made code for depth,
// deeper, viaCompiled, keep, quot, length, initByCall and initByNew; the other methods stay
// interpreted, so the traces interleave compiled and interpreted frames.
public class RtTrace {
    static int depth(int n) {
        if (n == 0) {
            return boom(7);
        }
        return depth(n - 1) + 1;
    }

    static int boom(int x) {
        return deeper(x) * 2;
    }

    static int deeper(int x) {
        return fail(x) + 3;
    }

    static int fail(int x) {
        throw new IllegalStateException("boom " + x);
    }

    // The current thread's trace, seen from an interpreted method that compiled code called.
    static int where() {
        StackTraceElement[] trace = Thread.currentThread().getStackTrace();
        for (StackTraceElement e : trace) {
            if (e.getClassName().equals("RtTrace")) {
                System.out.println("  " + e);
            }
        }
        return 1;
    }

    static int viaCompiled(int n) {
        return where() + n;
    }

    static int quot(int a, int b) {
        return a / b;
    }

    static int length(int[] a) {
        return a.length;
    }

    static int[] make(int n) {
        int[] a = new int[100];
        for (int k = 0; k < a.length; k++) {
            a[k] = k * n;
        }
        return a;
    }

    static void garbage(int rounds) {
        for (int i = 0; i < rounds; i++) {
            Object[] chunk = new Object[64];
            for (int k = 0; k < chunk.length; k++) {
                chunk[k] = new int[32];
            }
        }
        System.gc();
    }

    // While garbage runs, the array lives only in keep's compiled frame (a register and a
    // stack slot).
    static int[] keep(int n) {
        int[] a = make(n);
        garbage(200);
        return a;
    }

    // Static initializers that compiled code runs (through a static-initializer site before a
    // call, and through the allocation of a new object) print the trace taken inside them.
    static class Lazy {
        static int value = 40;

        static {
            new Throwable("Lazy initialized").printStackTrace(System.out);
        }

        static int get() {
            return value;
        }
    }

    static class Made {
        static {
            new Throwable("Made initialized").printStackTrace(System.out);
        }
    }

    // Compiled at their third call, the first one that touches the class.
    static int initByCall(boolean touch, int n) {
        if (!touch) {
            return n;
        }
        return Lazy.get() + n;
    }

    static Object initByNew(boolean touch) {
        if (!touch) {
            return null;
        }
        return new Made();
    }

    public static void main(String[] args) {
        for (int i = 0; i < 4; i++) {
            System.out.println("round " + i);
            try {
                depth(i);
            } catch (IllegalStateException e) {
                e.printStackTrace(System.out);
            }
            System.out.println(viaCompiled(i));
            int[] kept = keep(i + 2);
            int sum = 0;
            for (int v : kept) {
                sum += v;
            }
            System.out.println("kept " + kept.length + " " + sum);
        }
        for (int i = 0; i < 3; i++) {
            System.out.println("init " + initByCall(i == 2, i) + " " + (initByNew(i == 2) != null));
        }
        // Faults in compiled code (the reference machine cannot take them under the emulator).
        if (args.length > 0) {
            for (int i = 0; i < 5; i++) {
                try {
                    quot(i, 0);
                } catch (ArithmeticException e) {
                    e.printStackTrace(System.out);
                }
                try {
                    length(null);
                } catch (NullPointerException e) {
                    e.printStackTrace(System.out);
                }
            }
        }
    }
}
