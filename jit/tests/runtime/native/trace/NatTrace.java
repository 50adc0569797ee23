// Stack traces taken in Java code that a native method called back, the native itself called
// by compiled code: the frames below the native one are the compiled callers. Also a
// callback that throws through the native into its compiled caller, natives nested through
// Java, and traces on several threads at once.
public class NatTrace {
    static { System.loadLibrary("nattrace"); }

    // Calls back `up(depth)`, or `again(depth)` when depth is odd.
    static native int callUp(int depth);
    // Calls back `fail(n)` and returns -1 when it threw (the exception stays pending).
    static native int callFail(int n);
    native int callInstance(int n);

    static void print(String title, StackTraceElement[] trace) {
        StringBuilder sb = new StringBuilder(title).append('\n');
        for (StackTraceElement e : trace) {
            if (e.getClassName().startsWith("java.") || e.getClassName().startsWith("jdk."))
                continue;   // the library's own frames differ between machines
            sb.append("  ").append(e).append('\n');
        }
        System.out.print(sb);
    }

    static int up(int depth) {
        print("up " + depth, new Throwable().getStackTrace());
        return depth * 10;
    }

    static int again(int depth) {
        return callUp(depth - 1) + 1;
    }

    static int fail(int n) {
        if (n > 0)
            throw new IllegalStateException("fail " + n);
        return 7;
    }

    int viaInstance(int n) {
        print("instance " + n, Thread.currentThread().getStackTrace());
        return n + 1;
    }

    static int level2(int depth) {
        return callUp(depth) + 2;
    }

    static int level1(int depth) {
        return level2(depth) * 3;
    }

    static int failing(int n) {
        return callFail(n) + 100;
    }

    static int catching(int n) {
        try {
            return failing(n);
        } catch (IllegalStateException e) {
            print("caught " + e.getMessage(), e.getStackTrace());
            return -n;
        }
    }

    int instanceLevel(int n) {
        return callInstance(n) * 2;
    }

    public static void main(String[] args) throws Exception {
        System.out.println("level1 " + level1(0));
        System.out.println("level1 " + level1(3));
        System.out.println("catching " + catching(0) + " " + catching(2));
        System.out.println("instance " + new NatTrace().instanceLevel(4));
        Thread[] threads = new Thread[3];
        final String[] lines = new String[threads.length];
        for (int t = 0; t < threads.length; t++) {
            final int id = t;
            threads[t] = new Thread(() -> {
                int sum = 0;
                for (int i = 0; i < 20; i++)
                    sum += level2(2 * id) + catching(i & 1);
                lines[id] = "thread " + id + " " + sum;
            });
        }
        java.io.PrintStream out = System.out;
        // The threads' traces are not printed (their order varies); their sums are.
        System.setOut(new java.io.PrintStream(new java.io.ByteArrayOutputStream()));
        for (Thread t : threads)
            t.start();
        for (Thread t : threads)
            t.join();
        System.setOut(out);
        for (String l : lines)
            System.out.println(l);
    }
}
