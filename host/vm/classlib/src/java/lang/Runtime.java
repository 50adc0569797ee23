package java.lang;

public class Runtime {
    private static final Runtime currentRuntime = new Runtime();
    private Thread[] hooks = new Thread[0];
    private boolean exiting;

    private Runtime() {
    }

    public static Runtime getRuntime() {
        return currentRuntime;
    }

    public void exit(int status) {
        runHooks();
        halt(status);
    }

    // The end of the machine without exit (the last thread that is not a daemon has ended).
    private static void shutdown() {
        currentRuntime.runHooks();
    }

    private void runHooks() {
        Thread[] h;
        synchronized (this) {
            h = exiting ? new Thread[0] : hooks;
            exiting = true;
        }
        for (Thread t : h) {
            try {
                t.run();
            } catch (Throwable e) {
                // a failing hook does not stop the others
            }
        }
    }

    public synchronized void addShutdownHook(Thread hook) {
        if (hook == null) {
            throw new NullPointerException();
        }
        for (Thread t : hooks) {
            if (t == hook) {
                throw new IllegalArgumentException("Hook previously registered");
            }
        }
        Thread[] n = new Thread[hooks.length + 1];
        System.arraycopy(hooks, 0, n, 0, hooks.length);
        n[hooks.length] = hook;
        hooks = n;
    }

    public synchronized boolean removeShutdownHook(Thread hook) {
        for (int i = 0; i < hooks.length; i++) {
            if (hooks[i] == hook) {
                Thread[] n = new Thread[hooks.length - 1];
                System.arraycopy(hooks, 0, n, 0, i);
                System.arraycopy(hooks, i + 1, n, i, hooks.length - i - 1);
                hooks = n;
                return true;
            }
        }
        return false;
    }

    public native void halt(int status);

    public native void gc();

    public native long freeMemory();

    public native long totalMemory();

    public native long maxMemory();

    public native int availableProcessors();

    public void runFinalization() {
    }
}
