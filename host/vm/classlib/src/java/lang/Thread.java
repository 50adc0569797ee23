package java.lang;

public class Thread implements Runnable {
    public static final int MIN_PRIORITY = 1;
    public static final int NORM_PRIORITY = 5;
    public static final int MAX_PRIORITY = 10;

    private static Thread mainThread;
    private static long nextId = 1;

    private String name;
    private int priority = NORM_PRIORITY;
    private boolean daemon;
    private Runnable target;
    private final long tid;
    private boolean interrupted;
    private ThreadGroup group;

    public Thread() {
        this(null, null, "Thread-" + (nextId - 1));
    }

    public Thread(Runnable target) {
        this(null, target, "Thread-" + (nextId - 1));
    }

    public Thread(String name) {
        this(null, null, name);
    }

    public Thread(Runnable target, String name) {
        this(null, target, name);
    }

    public Thread(ThreadGroup group, Runnable target, String name) {
        if (name == null) {
            throw new NullPointerException("name cannot be null");
        }
        this.name = name;
        this.target = target;
        this.tid = nextId++;
        this.group = group != null ? group : (mainThread != null ? mainThread.group : null);
    }

    // The first thread, made by the virtual machine at start-up.
    private static Thread makeMainThread() {
        Thread t = new Thread(null, null, "main");
        t.group = new ThreadGroup("main");
        mainThread = t;
        return t;
    }

    public static Thread currentThread() {
        return mainThread;
    }

    public void run() {
        if (target != null) {
            target.run();
        }
    }

    public void start() {
        throw new UnsupportedOperationException("threads are not supported yet");
    }

    public final String getName() {
        return name;
    }

    public final void setName(String name) {
        if (name == null) {
            throw new NullPointerException("name cannot be null");
        }
        this.name = name;
    }

    public long getId() {
        return tid;
    }

    public final int getPriority() {
        return priority;
    }

    public final void setPriority(int p) {
        if (p < MIN_PRIORITY || p > MAX_PRIORITY) {
            throw new IllegalArgumentException();
        }
        priority = p;
    }

    public final boolean isDaemon() {
        return daemon;
    }

    public final void setDaemon(boolean on) {
        daemon = on;
    }

    public final boolean isAlive() {
        return this == mainThread;
    }

    public final ThreadGroup getThreadGroup() {
        return group;
    }

    public void interrupt() {
        interrupted = true;
    }

    public boolean isInterrupted() {
        return interrupted;
    }

    public static boolean interrupted() {
        Thread t = currentThread();
        boolean r = t.interrupted;
        t.interrupted = false;
        return r;
    }

    public final void join() throws InterruptedException {
    }

    public final void join(long millis) throws InterruptedException {
    }

    public static native void sleep(long millis) throws InterruptedException;

    public static void sleep(long millis, int nanos) throws InterruptedException {
        if (nanos < 0 || nanos > 999999) {
            throw new IllegalArgumentException("nanosecond timeout value out of range");
        }
        sleep(millis + (nanos >= 500000 ? 1 : 0));
    }

    // True when the current thread holds the monitor of obj.
    public static native boolean holdsLock(Object obj);

    public static void yield() {
    }

    public static void onSpinWait() {
    }

    public StackTraceElement[] getStackTrace() {
        return new Throwable().getStackTrace();
    }

    public String toString() {
        return "Thread[" + name + "," + priority + "," + (group != null ? group.getName() : "") + "]";
    }

    public interface UncaughtExceptionHandler {
        void uncaughtException(Thread t, Throwable e);
    }

    private static UncaughtExceptionHandler defaultHandler;
    private UncaughtExceptionHandler handler;

    public static void setDefaultUncaughtExceptionHandler(UncaughtExceptionHandler h) {
        defaultHandler = h;
    }

    public static UncaughtExceptionHandler getDefaultUncaughtExceptionHandler() {
        return defaultHandler;
    }

    public void setUncaughtExceptionHandler(UncaughtExceptionHandler h) {
        handler = h;
    }

    // Called by the virtual machine for an exception that left the thread's run (or main).
    private void dispatchUncaughtException(Throwable e) {
        UncaughtExceptionHandler h = handler != null ? handler : defaultHandler;
        if (h != null) {
            h.uncaughtException(this, e);
            return;
        }
        if (e instanceof ThreadDeath) {
            return;
        }
        System.err.print("Exception in thread \"" + getName() + "\" ");
        e.printStackTrace(System.err);
    }
}
