package daemonexit;

// The end of the machine: a daemon thread still running does not hold it up; a thread that is not
// a daemon runs on after main has returned; shutdown hooks run once at the end.
public class Main {
    public static void main(String[] args) throws Exception {
        Thread daemon = new Thread(() -> {
            while (true) {
                try {
                    Thread.sleep(5);
                } catch (InterruptedException e) {
                    return;
                }
            }
        }, "spinner");
        daemon.setDaemon(true);
        daemon.start();
        Thread busyDaemon = new Thread(() -> {
            long x = 0;
            while (true) {
                x++;
            }
        }, "busy");
        busyDaemon.setDaemon(true);
        busyDaemon.start();
        Runtime.getRuntime().addShutdownHook(new Thread(() -> System.out.println("shutdown hook")));
        Thread late = new Thread(() -> {
            try {
                Thread.sleep(200);
            } catch (InterruptedException e) {
                return;
            }
            System.out.println("the last thread ends after main");
        }, "late");
        late.start();
        System.out.println("main returns, daemon alive " + daemon.isAlive());
    }
}
