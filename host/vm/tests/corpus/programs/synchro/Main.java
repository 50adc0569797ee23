package synchro;

// synchronized methods and blocks in one thread: reentrancy, release on exceptions, wait with timeout.
public class Main {
    private int count;
    private static int staticCount;
    private final Object lock = new Object();

    synchronized void inc() { count++; }
    synchronized int incTwice() { inc(); inc(); return count; }   // reentrant
    static synchronized void sinc() { staticCount++; }

    int blocks(int n) {
        int local = 0;
        for (int i = 0; i < n; i++) {
            synchronized (lock) {
                synchronized (this) {
                    synchronized (lock) { local += i; }
                }
            }
        }
        return local;
    }

    synchronized void failInside() {
        count += 100;
        throw new IllegalStateException("thrown while holding the monitor");
    }

    int failInBlock() {
        synchronized (lock) {
            if (count >= 0) throw new ArithmeticException("block");
            return 1;
        }
    }

    public static void main(String[] args) throws InterruptedException {
        Main m = new Main();
        for (int i = 0; i < 1000; i++) m.inc();
        System.out.println("count " + m.count + " twice " + m.incTwice());
        for (int i = 0; i < 500; i++) sinc();
        System.out.println("static " + staticCount);
        System.out.println("blocks " + m.blocks(100));
        try {
            m.failInside();
        } catch (IllegalStateException e) {
            System.out.println("caught " + e.getMessage() + " count " + m.count);
        }
        try {
            m.failInBlock();
        } catch (ArithmeticException e) {
            System.out.println("caught " + e.getMessage());
        }
        // The monitors were released: holdsLock reports it.
        System.out.println("holds " + Thread.holdsLock(m) + " " + Thread.holdsLock(m.lock));
        synchronized (m) {
            System.out.println("inside holds " + Thread.holdsLock(m) + " " + Thread.holdsLock(m.lock));
            synchronized (m.lock) { System.out.println("nested holds " + Thread.holdsLock(m.lock)); }
            System.out.println("after nested " + Thread.holdsLock(m.lock));
        }
        // Class objects and strings are monitors too.
        synchronized (Main.class) { sinc(); }
        synchronized ("interned") { System.out.println("string monitor ok " + staticCount); }
        // wait and notify need the monitor.
        try {
            m.lock.wait(1);
        } catch (IllegalMonitorStateException e) {
            System.out.println("wait without monitor: " + e.getClass().getName());
        }
        try {
            m.lock.notify();
        } catch (IllegalMonitorStateException e) {
            System.out.println("notify without monitor: " + e.getClass().getName());
        }
        synchronized (m.lock) {
            m.lock.notifyAll();
            m.lock.wait(5);   // times out, nobody notifies
            System.out.println("woke after timed wait, still holds " + Thread.holdsLock(m.lock));
        }
        System.out.println("thread " + Thread.currentThread().getName());
        // Deep reentrancy.
        System.out.println("deep " + m.deep(200));
    }

    synchronized int deep(int n) { return n == 0 ? count : deep(n - 1) + 1; }
}
