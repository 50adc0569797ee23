package java.lang;

public class Thread implements Runnable {
    public static final int MIN_PRIORITY = 1;
    public static final int NORM_PRIORITY = 5;
    public static final int MAX_PRIORITY = 10;

    private static Thread mainThread;
    private static long nextId = 1;
    private static int threadInitNumber;

    private String name;
    private int priority = NORM_PRIORITY;
    private boolean daemon;
    private Runnable target;
    private final long tid;
    private volatile boolean interrupted;
    private ThreadGroup group;
    private boolean started;
    // the machine's record of the running thread; 0 before the start and after the end
    private volatile int eetop;

    private static synchronized int nextThreadNum() {
        return threadInitNumber++;
    }

    private static synchronized long nextThreadId() {
        return nextId++;
    }

    public Thread() {
        this(null, null, "Thread-" + nextThreadNum());
    }

    public Thread(Runnable target) {
        this(null, target, "Thread-" + nextThreadNum());
    }

    public Thread(String name) {
        this(null, null, name);
    }

    public Thread(Runnable target, String name) {
        this(null, target, name);
    }

    public Thread(ThreadGroup group, String name) {
        this(group, null, name);
    }

    public Thread(ThreadGroup group, Runnable target) {
        this(group, target, "Thread-" + nextThreadNum());
    }

    public Thread(ThreadGroup group, Runnable target, String name) {
        if (name == null) {
            throw new NullPointerException("name cannot be null");
        }
        Thread parent = currentThread();
        this.name = name;
        this.target = target;
        this.tid = nextThreadId();
        if (group == null) {
            group = parent != null ? parent.group : (mainThread != null ? mainThread.group : null);
        }
        this.group = group;
        if (parent != null) {
            this.daemon = parent.daemon;
            this.priority = parent.priority;
        }
        if (group != null && priority > group.getMaxPriority()) {
            priority = group.getMaxPriority();
        }
    }

    // The first thread, made by the virtual machine at start-up.
    private static Thread makeMainThread() {
        ThreadGroup system = new ThreadGroup(null, "system");
        Thread t = new Thread(new ThreadGroup(system, "main"), null, "main");
        t.started = true;
        mainThread = t;
        return t;
    }

    // A native thread that joins the virtual machine.
    private static Thread makeAttachedThread(String name, boolean daemon, ThreadGroup group) {
        Thread t = new Thread(group, null, name != null ? name : "Thread-" + nextThreadNum());
        t.daemon = daemon;
        t.started = true;
        return t;
    }

    public static native Thread currentThread();

    public void run() {
        if (target != null) {
            target.run();
        }
    }

    public synchronized void start() {
        if (started) {
            throw new IllegalThreadStateException();
        }
        started = true;
        start0();
    }

    private native void start0();

    public final String getName() {
        return name;
    }

    public final synchronized void setName(String name) {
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
        if (group != null && p > group.getMaxPriority()) {
            p = group.getMaxPriority();
        }
        priority = p;
    }

    public final boolean isDaemon() {
        return daemon;
    }

    public final void setDaemon(boolean on) {
        if (isAlive()) {
            throw new IllegalThreadStateException();
        }
        daemon = on;
    }

    public final boolean isAlive() {
        return eetop != 0;
    }

    public final ThreadGroup getThreadGroup() {
        return isAlive() || !started ? group : null;
    }

    public void interrupt() {
        interrupted = true;
        interrupt0();
    }

    private native void interrupt0();

    public boolean isInterrupted() {
        return interrupted;
    }

    public static boolean interrupted() {
        Thread t = currentThread();
        boolean r = t.interrupted;
        if (r) {
            t.interrupted = false;
        }
        return r;
    }

    public final void join() throws InterruptedException {
        join(0);
    }

    public final synchronized void join(long millis) throws InterruptedException {
        if (millis < 0) {
            throw new IllegalArgumentException("timeout value is negative");
        }
        if (millis == 0) {
            while (isAlive()) {
                wait(0);
            }
            return;
        }
        long start = System.nanoTime();
        long delay = millis;
        while (isAlive() && delay > 0) {
            wait(delay);
            delay = millis - (System.nanoTime() - start) / 1000000;
        }
    }

    public final void join(long millis, int nanos) throws InterruptedException {
        if (millis < 0) {
            throw new IllegalArgumentException("timeout value is negative");
        }
        if (nanos < 0 || nanos > 999999) {
            throw new IllegalArgumentException("nanosecond timeout value out of range");
        }
        if (nanos > 0 && millis < Long.MAX_VALUE) {
            millis++;
        }
        join(millis);
    }

    public static native void sleep(long millis) throws InterruptedException;

    public static void sleep(long millis, int nanos) throws InterruptedException {
        if (millis < 0) {
            throw new IllegalArgumentException("timeout value is negative");
        }
        if (nanos < 0 || nanos > 999999) {
            throw new IllegalArgumentException("nanosecond timeout value out of range");
        }
        if (nanos > 0 && millis < Long.MAX_VALUE) {
            millis++;
        }
        sleep(millis);
    }

    // True when the current thread holds the monitor of obj.
    public static native boolean holdsLock(Object obj);

    public static native void yield();

    public static void onSpinWait() {
    }

    public StackTraceElement[] getStackTrace() {
        return new Throwable().getStackTrace();
    }

    public String toString() {
        ThreadGroup g = getThreadGroup();
        return "Thread[" + name + "," + priority + "," + (g != null ? g.getName() : "") + "]";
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

    public UncaughtExceptionHandler getUncaughtExceptionHandler() {
        return handler != null ? handler : group;
    }

    // Called by the virtual machine for an exception that left the thread's run (or main).
    private void dispatchUncaughtException(Throwable e) {
        UncaughtExceptionHandler h = getUncaughtExceptionHandler();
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
