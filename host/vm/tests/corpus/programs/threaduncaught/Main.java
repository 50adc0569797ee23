package threaduncaught;

// Exceptions that leave a thread's run: the default report (on the standard error stream), a
// handler of the thread, the default handler, and the thread's group; the machine goes on and
// ends with status 0.
public class Main {
    public static void main(String[] args) throws Exception {
        Thread plain = new Thread(() -> {
            throw new IllegalStateException("from a thread");
        }, "plain-worker");
        plain.start();
        plain.join();
        System.out.println("after the default report, alive " + plain.isAlive());

        Thread handled = new Thread(() -> {
            throw new UnsupportedOperationException("handled");
        }, "handled-worker");
        handled.setUncaughtExceptionHandler(
                (t, e) -> System.out.println("handler of " + t.getName() + ": " + e));
        handled.start();
        handled.join();

        Thread.setDefaultUncaughtExceptionHandler(
                (t, e) -> System.out.println("default handler, " + t.getName() + ": " + e.getMessage()));
        Thread viaDefault = new Thread(() -> {
            throw new ArithmeticException("via the default handler");
        });
        viaDefault.start();
        viaDefault.join();

        ThreadGroup group = new ThreadGroup("custom") {
            @Override
            public void uncaughtException(Thread t, Throwable e) {
                System.out.println("group " + getName() + " got " + e.getClass().getSimpleName() + " from "
                        + t.getName());
            }
        };
        Thread inGroup = new Thread(group, () -> {
            Object o = null;
            o.hashCode();
        }, "grouped");
        inGroup.start();
        inGroup.join();

        Thread.setDefaultUncaughtExceptionHandler(null);
        Thread error = new Thread(() -> {
            throw new Error("an error");
        }, "erring");
        error.start();
        error.join();
        System.out.println("main ends normally");
    }
}
