package vj;

// Null checks and monitors of the quadruple optimizer in compiled code: a loop whose check of a
// reference is the same on every path (run zero times with null, and with a null that appears
// only on the last iteration, so the partial output comes before the exception), compares with
// null and instanceof tests that make later checks redundant, explicit checks of calls on null
// receivers, an exception inside a synchronized block in a loop (another thread takes the lock
// afterwards), nested synchronized blocks on one object left by an exception, and a long loop
// that the interpreter may hand over while it runs. Each method runs several times so that its
// later calls are compiled.
public class QNulls {
    static final class Node {
        int v;
        Node next;
        Node(int v, Node next) { this.v = v; this.next = next; }
        int get() { return v; }
    }

    // Synchronized methods calling each other on one object: inlined into the outer one, the
    // inner monitors are the outer's and go; a negative amount throws from the innermost.
    static final class Counter {
        int count;
        synchronized int addA(int x) { return addB(x) + 1; }
        synchronized int addB(int x) { return addC(x) * 2; }
        synchronized int addC(int x) {
            if (x < 0) {
                throw new IllegalStateException("negative");
            }
            count += x;
            return count;
        }
    }

    static final Object LOCK = new Object();
    static int shared;

    // The same check of p on every iteration; with k = 0 the loop never touches p.
    static int loopSum(Node p, int k) {
        int s = 0;
        for (int i = 0; i < k; i++) {
            s += p.v * i;
        }
        return s;
    }

    // A loop run at least once that reads p on every path: one check before the loop serves it.
    static int doSum(Node p, int k) {
        int s = 0;
        int i = 0;
        do {
            s += p.v + i;
            i++;
        } while (i < k);
        return s;
    }

    // A null met only on the last element.
    static int walk(Node[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++) {
            Node n = a[i];
            s += n.v;
            System.out.println("walk " + i + " " + s);
        }
        return s;
    }

    // Compares with null and instanceof: the branch that excludes null needs no check.
    static int compare(Node p, Object o) {
        int r = 0;
        if (p != null) {
            r += p.v;
            r += p.get();
        } else {
            r -= 1;
        }
        if (o instanceof Node) {
            Node q = (Node) o;
            r += q.v + q.get();
        }
        if (p == null) {
            return r;
        }
        return r + p.next.v;
    }

    // Calls on a receiver that may be null, then a field of the same receiver.
    static int calls(Node p, String s) {
        int h = s.length();
        h += p.get();
        h += p.v;
        return h + s.hashCode() % 7;
    }

    // A synchronized block in a loop; the last element throws while the lock is held.
    static int syncLoop(int[] data, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            synchronized (LOCK) {
                t += data[i];
                shared += data[i];
            }
        }
        return t;
    }

    // Nested blocks on one object, left by an exception from the innermost.
    static int nested(Object o, Node p) {
        int r = 0;
        synchronized (o) {
            r += 1;
            synchronized (o) {
                r += 2;
                synchronized (o) {
                    r += p.v;
                }
            }
        }
        return r;
    }

    // A long loop over a list that a transfer can enter while it runs.
    static long longWalk(Node head, int rounds) {
        long s = 0;
        for (int r = 0; r < rounds; r++) {
            for (Node n = head; n != null; n = n.next) {
                s += n.v ^ r;
            }
        }
        return s;
    }

    static String name(Throwable t) {
        return t.getClass().getName();
    }

    public static void main(String[] args) throws Exception {
        Node list = null;
        for (int i = 5; i > 0; i--) {
            list = new Node(i, list);
        }
        for (int k = 0; k < 6; k++) {
            System.out.println("loopSum " + loopSum(list, 10 + k) + " " + loopSum(null, 0));
            try {
                System.out.println("loopSum null " + loopSum(null, k));
            } catch (NullPointerException e) {
                System.out.println("loopSum " + k + " " + name(e));
            }
        }
        for (int k = 0; k < 6; k++) {
            try {
                System.out.println("doSum " + doSum(k < 4 ? list : null, k));
            } catch (NullPointerException e) {
                System.out.println("doSum " + k + " " + name(e));
            }
        }
        for (int k = 0; k < 5; k++) {
            Node[] a = new Node[3];
            for (int i = 0; i < a.length; i++) {
                a[i] = (k < 3 || i < 2) ? new Node(i + k, null) : null;
            }
            try {
                System.out.println("walk " + walk(a));
            } catch (NullPointerException e) {
                System.out.println("walk " + k + " " + name(e));
            }
        }
        for (int k = 0; k < 6; k++) {
            Node p = (k % 3 == 2) ? null : list;
            Object o = (k % 2 == 0) ? list.next : "x";
            System.out.println("compare " + compare(p, o));
            try {
                System.out.println("calls " + calls(k < 4 ? list : null, "abc" + k));
            } catch (NullPointerException e) {
                System.out.println("calls " + k + " " + name(e));
            }
        }
        for (int k = 0; k < 5; k++) {
            int[] data = {1, 2, 3, 4};
            try {
                System.out.println("syncLoop " + syncLoop(data, k < 3 ? 4 : 5));
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("syncLoop " + k + " " + name(e) + " " + shared);
            }
            Thread th = new Thread(() -> {
                synchronized (LOCK) {
                    shared += 100;
                }
            });
            th.start();
            th.join();
            System.out.println("shared " + shared);
        }
        Object o = new Object();
        for (int k = 0; k < 5; k++) {
            try {
                System.out.println("nested " + nested(o, k < 3 ? list : null));
            } catch (NullPointerException e) {
                System.out.println("nested " + k + " " + name(e));
            }
            Thread th = new Thread(() -> {
                synchronized (o) {
                    System.out.println("other thread holds the lock");
                }
            });
            th.start();
            th.join();
        }
        Counter c = new Counter();
        for (int k = 0; k < 6; k++) {
            try {
                System.out.println("addA " + c.addA(k < 5 ? k : -1));
            } catch (IllegalStateException e) {
                System.out.println("addA " + k + " " + name(e));
            }
            Thread th = new Thread(() -> {
                synchronized (c) {
                    c.count += 10;
                }
            });
            th.start();
            th.join();
            System.out.println("count " + c.count);
        }
        for (int k = 0; k < 4; k++) {
            System.out.println("longWalk " + longWalk(list, 200 + k));
        }
    }
}
