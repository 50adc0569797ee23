package threadbasics;

// Thread life: start, join, isAlive, names, priorities, daemon flags, groups, currentThread,
// a second start, setDaemon on a live thread, holdsLock, join with a timeout.
public class Main {
    static final Object gate = new Object();
    static boolean open;

    static int recurse(int n) {
        return recurse(n + 1) + 1;
    }

    public static void main(String[] args) throws Exception {
        Thread main = Thread.currentThread();
        System.out.println("main: " + main + " alive=" + main.isAlive() + " daemon=" + main.isDaemon());

        String[] seen = new String[3];
        Thread[] ts = new Thread[3];
        for (int i = 0; i < ts.length; i++) {
            final int k = i;
            ts[i] = new Thread(() -> {
                Thread me = Thread.currentThread();
                seen[k] = me.getName() + " prio=" + me.getPriority() + " daemon=" + me.isDaemon() + " alive="
                        + me.isAlive() + " group=" + me.getThreadGroup().getName();
            });
        }
        ts[1].setName("renamed");
        ts[2].setPriority(Thread.MAX_PRIORITY);
        ts[2].setDaemon(true);
        for (Thread t : ts) {
            System.out.println("before start: " + t.getName() + " alive=" + t.isAlive());
            t.start();
        }
        for (Thread t : ts) {
            t.join();
            System.out.println("after join: " + t.getName() + " alive=" + t.isAlive());
        }
        for (String s : seen) {
            System.out.println("inside: " + s);
        }
        System.out.println("ended: " + ts[0] + " group " + ts[0].getThreadGroup());

        // a stack overflow inside a thread is caught there
        Thread deep = new Thread(() -> {
            try {
                recurse(0);
            } catch (StackOverflowError e) {
                System.out.println("stack overflow caught in " + Thread.currentThread().getName());
            }
        }, "deep");
        deep.start();
        deep.join();

        // inherited from the creating thread
        Thread parent = new Thread(() -> {
            Thread child = new Thread(() -> { });
            System.out.println("child of a daemon at 3: daemon=" + child.isDaemon() + " prio=" + child.getPriority());
        }, "parent");
        parent.setDaemon(true);
        parent.setPriority(3);
        parent.start();
        parent.join();

        // a thread that waits until the main thread opens the gate
        Thread held = new Thread(() -> {
            synchronized (gate) {
                while (!open) {
                    try {
                        gate.wait();
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }
        }, "held");
        held.start();
        try {
            held.start();
        } catch (IllegalThreadStateException e) {
            System.out.println("second start: " + e.getClass().getName());
        }
        try {
            held.setDaemon(true);
        } catch (IllegalThreadStateException e) {
            System.out.println("setDaemon on a live thread: " + e.getClass().getName());
        }
        held.join(50);
        System.out.println("timed join returns, held alive=" + held.isAlive());
        synchronized (gate) {
            System.out.println("holdsLock inside: " + Thread.holdsLock(gate));
            open = true;
            gate.notifyAll();
        }
        System.out.println("holdsLock outside: " + Thread.holdsLock(gate));
        held.join();
        System.out.println("held alive=" + held.isAlive());

        // priorities out of range
        try {
            held.setPriority(11);
        } catch (IllegalArgumentException e) {
            System.out.println("priority 11: " + e.getClass().getName());
        }
        try {
            Thread.sleep(-1);
        } catch (IllegalArgumentException e) {
            System.out.println("sleep(-1): " + e.getMessage());
        }
        try {
            held.join(-1);
        } catch (IllegalArgumentException e) {
            System.out.println("join(-1): " + e.getMessage());
        }

        // many short threads, each joined in turn, results collected in order
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < 20; i++) {
            final int k = i;
            final int[] out = new int[1];
            Thread t = new Thread(() -> out[0] = k * k);
            t.start();
            t.join();
            sb.append(out[0]).append(' ');
        }
        System.out.println("squares: " + sb.toString().trim());
        Thread.yield();
        System.out.println("done " + Thread.currentThread().getName());
    }
}
