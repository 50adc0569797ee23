package vj;

// A null monitor in compiled code: NullPointerException at the synchronized block, caught by
// compiled and interpreted callers, with the line of the block in its trace; the monitors
// taken before it are released.
public class SyncNull {
    static int i_check(Object o, int x) {
        if (!Thread.holdsLock(o))
            throw new Error("monitor not held at " + x);
        return x;
    }

    static int lockNull(Object o, int x) {
        synchronized (o) {
            return x;
        }
    }

    static int outerThenNull(Object outer, Object o, int x) {
        synchronized (outer) {
            return i_check(outer, x) + lockNull(o, x);
        }
    }

    static synchronized int methodThenNull(Object o, int x) { return lockNull(o, x); }

    static int caught(Object outer, Object o, int x) {
        try {
            return outerThenNull(outer, o, x);
        } catch (NullPointerException e) {
            return -x;
        }
    }

    public static void main(String[] args) {
        Object a = new Object();
        int sum = 0;
        for (int i = 0; i < 5; i++) {
            sum += caught(a, i % 2 == 0 ? null : a, i) + lockNull(a, i);
            try {
                sum += methodThenNull(i % 2 == 0 ? null : a, i);
            } catch (NullPointerException e) {
                StackTraceElement top = e.getStackTrace()[0];
                System.out.println("NPE at " + top.getMethodName() + ":" + top.getLineNumber());
            }
        }
        System.out.println(sum + " " + Thread.holdsLock(a) + " " + Thread.holdsLock(SyncNull.class));
    }
}
