package threadexit;

// System.exit from a thread that is not main ends every thread: main waits in join on a thread
// that never ends, another sleeps, a third spins; the exit status is the one given.
public class Main {
    public static void main(String[] args) throws Exception {
        Object never = new Object();
        Thread sleeper = new Thread(() -> {
            synchronized (never) {
                try {
                    never.wait();
                } catch (InterruptedException e) {
                    System.out.println("sleeper interrupted");
                }
            }
        }, "sleeper");
        sleeper.start();
        Thread spinner = new Thread(() -> {
            long n = 0;
            while (true) {
                n++;
            }
        }, "spinner");
        spinner.start();
        Runtime.getRuntime().addShutdownHook(new Thread(() -> System.out.println("hook runs")));
        Thread exiter = new Thread(() -> {
            try {
                Thread.sleep(100);
            } catch (InterruptedException e) {
                return;
            }
            System.out.println("exiting from " + Thread.currentThread().getName());
            System.exit(3);
        }, "exiter");
        exiter.start();
        System.out.println("main joins a thread that never ends");
        sleeper.join();
        System.out.println("not reached");
    }
}
