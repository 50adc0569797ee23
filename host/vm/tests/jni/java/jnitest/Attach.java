package jnitest;

// Java side of the attach test: native threads that join the machine call these.
public class Attach {
    static int counter;
    static int guarded;                 // changed by native threads inside JNI MonitorEnter/Exit
    static final Object lock = new Object();
    static boolean signalled;

    public static synchronized void bump(int n) {
        for (int i = 0; i < n; i++) {
            counter++;
        }
    }

    public static int counter() {
        return counter;
    }

    public static String describe() {
        Thread t = Thread.currentThread();
        return t.getName() + " daemon=" + t.isDaemon() + " alive=" + t.isAlive() + " priority=" + t.getPriority()
                + " group=" + t.getThreadGroup().getName();
    }

    public static void fail(String why) {
        throw new IllegalStateException(why);
    }

    // Blocks in Object.wait until signal() (the caller is an attached thread).
    public static String waitForSignal() throws InterruptedException {
        synchronized (lock) {
            while (!signalled) {
                lock.wait();
            }
        }
        return "signalled";
    }

    public static void signal() {
        synchronized (lock) {
            signalled = true;
            lock.notifyAll();
        }
    }

    // Registered by the embedding program: starts native threads that attach, call bump and detach,
    // and waits for them in native code.
    public static native int spawn(int threads, int rounds);

    public static int spawnAndCount(int threads, int rounds) {
        int before = counter();
        int joined = spawn(threads, rounds);
        return joined * 1000 + (counter() - before) / rounds;
    }
}
