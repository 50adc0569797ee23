package interrupts;

// Interrupts: of a sleeping thread, of a waiting thread, before sleep and wait, the flag after the
// exception, interrupted() clearing it; timed waits that end by their timeout; timed joins.
public class Main {
    static final Object lock = new Object();
    static volatile boolean ready;

    public static void main(String[] args) throws Exception {
        // a sleeping thread interrupted
        final String[] result = new String[1];
        Thread sleeper = new Thread(() -> {
            ready = true;
            try {
                Thread.sleep(60000);
                result[0] = "slept";
            } catch (InterruptedException e) {
                result[0] = "interrupted: " + e.getMessage() + ", flag now " + Thread.currentThread().isInterrupted();
            }
        }, "sleeper");
        sleeper.start();
        while (!ready) {
            Thread.sleep(1);
        }
        Thread.sleep(50);
        sleeper.interrupt();
        sleeper.join();
        System.out.println("sleeper " + result[0]);

        // a waiting thread interrupted: it gets the monitor back before the exception
        ready = false;
        Thread waiter = new Thread(() -> {
            synchronized (lock) {
                ready = true;
                try {
                    lock.wait();
                    result[0] = "woken";
                } catch (InterruptedException e) {
                    result[0] = "interrupted in wait, holds lock " + Thread.holdsLock(lock) + ", message "
                            + e.getMessage();
                }
            }
        }, "waiter");
        waiter.start();
        while (true) {
            synchronized (lock) {
                if (ready) {
                    break;
                }
            }
            Thread.sleep(1);
        }
        synchronized (lock) {
            waiter.interrupt(); // the waiter needs the lock to leave wait: it waits for us
            Thread.sleep(20);
            System.out.println("waiter still alive while the lock is held: " + waiter.isAlive());
        }
        waiter.join();
        System.out.println("waiter " + result[0]);

        // an interrupt that is pending before sleep and before wait
        Thread.currentThread().interrupt();
        System.out.println("isInterrupted: " + Thread.currentThread().isInterrupted());
        try {
            Thread.sleep(10);
            System.out.println("slept despite the interrupt");
        } catch (InterruptedException e) {
            System.out.println("pending interrupt before sleep: " + e.getMessage());
        }
        System.out.println("flag after the exception: " + Thread.currentThread().isInterrupted());
        Thread.currentThread().interrupt();
        synchronized (lock) {
            try {
                lock.wait(10);
                System.out.println("waited despite the interrupt");
            } catch (InterruptedException e) {
                System.out.println("pending interrupt before wait: " + e.getClass().getName());
            }
        }
        Thread.currentThread().interrupt();
        System.out.println("interrupted(): " + Thread.interrupted() + " then " + Thread.interrupted());

        // timed wait without notify ends by the timeout
        long t0 = System.nanoTime();
        synchronized (lock) {
            lock.wait(100);
        }
        long waited = (System.nanoTime() - t0) / 1000000;
        System.out.println("timed wait ended after at least 90 ms: " + (waited >= 90));
        synchronized (lock) {
            lock.wait(0, 500000); // rounds up to 1 ms
        }
        System.out.println("wait(0, 500000) returned");

        // timed join on a thread that outlives it, then a join that sees its end
        Thread slow = new Thread(() -> {
            try {
                Thread.sleep(300);
            } catch (InterruptedException e) {
                System.out.println("slow interrupted");
            }
        }, "slow");
        slow.start();
        t0 = System.nanoTime();
        slow.join(50);
        System.out.println("join(50) on a 300 ms sleeper: alive " + slow.isAlive());
        slow.join();
        System.out.println("after join: alive " + slow.isAlive() + ", took at least 250 ms: "
                + ((System.nanoTime() - t0) / 1000000 >= 250));

        // interrupting a thread that has not started or has ended does nothing harmful
        Thread idle = new Thread(() -> { });
        idle.interrupt();
        System.out.println("unstarted interrupted: " + idle.isInterrupted());
        slow.interrupt();
        System.out.println("done");
    }
}
