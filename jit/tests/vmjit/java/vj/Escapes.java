package vj;

// Objects that escape a compiled method and objects that do not: through statics, array
// elements, fields of other objects, return values and calls; through a method of a subclass
// loaded late, an exception thrown on a rare path, a handler that stores into a static, the
// result of fillInStackTrace and another thread; and local objects locked, cast and dropped in
// loops while the collector runs. Helpers named i_* stay interpreted.
public class Escapes {
    static Object sink;
    static Object[] shelf = new Object[4];
    static Escapes keeper;
    static Throwable lastThrown;
    static int seen;

    Object slot;
    int value;

    static class Box {
        int v;
        long w;
        Box next;
        Box(int v) { this.v = v; }
        synchronized int get() { return v; }
        synchronized void add(int d) { v += d; }
        int peek() { return v; }
    }

    // Final: its calls are bound and inlined, so nothing of a local cell leaves its method.
    static final class Cell {
        int v;
        synchronized void inc(int d) { v += d; }
        synchronized int get() { return v; }
    }

    static class Counter extends Box {
        Counter(int v) { super(v); }
    }

    static class Shape {
        int area() { return 1; }
        void leak() { }
    }

    static void i_gc() { System.gc(); }
    static int i_hash(Object o) { return o == null ? -1 : (o == sink ? 1 : 0); }
    static boolean i_rare(int i) { return i == 997; }
    static Shape i_load(String name) {
        try {
            return (Shape) Class.forName(name).getDeclaredConstructor().newInstance();
        } catch (ReflectiveOperationException e) {
            throw new RuntimeException(e);
        }
    }

    // ---- objects that do not escape -----------------------------------------------------

    static int localSum(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            Box b = new Box(i);
            b.add(3);
            s += b.get();
            if ((i & 255) == 0)
                i_gc();
        }
        return s;
    }

    static int cellOnce(int k) {
        Cell c = new Cell();
        c.inc(k);
        c.inc(2);
        return c.get();
    }

    static int lockedLoop(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            Object lock = new Object();
            synchronized (lock) {
                s += i;
            }
        }
        return s;
    }

    static int castLocal(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            Object o = new Counter(i);
            Box b = (Box) o;
            s += b.peek();
            if (o instanceof Counter)
                s++;
        }
        return s;
    }

    static int smallArray(int k) {
        int[] a = new int[4];
        a[0] = k;
        a[1] = k * 2;
        a[3] = a[0] + a[1];
        Object[] o = new Object[2];
        o[0] = a;
        return a[3] + a.length + (o[0] == a ? 1 : 0) + (o[1] == null ? 1 : 0);
    }

    static int dropped(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            new Box(i);
            int[] unused = new int[10];
            s += i;
        }
        return s;
    }

    // ---- objects that escape ------------------------------------------------------------

    static int toStatic(int k) {
        Box b = new Box(k);
        b.add(1);
        sink = b;
        return b.get();
    }

    static int toArray(int k) {
        Box b = new Box(k);
        shelf[k & 3] = b;
        synchronized (b) {
            b.v++;
        }
        return ((Box) shelf[k & 3]).v;
    }

    int toField(int k) {
        Box b = new Box(k);
        this.slot = b;
        keeper = this;
        return ((Box) keeper.slot).get();
    }

    static Box toReturn(int k) {
        Box b = new Box(k);
        b.next = new Box(k + 1);
        return b;
    }

    static int toCall(int k) {
        Box b = new Box(k);
        return i_hash(b) + keep(b);
    }

    static int keep(Box b) {
        sink = b;
        return b.get();
    }

    static int lateSubclass(Shape s, int k) {
        Box b = new Box(k);
        synchronized (b) {
            s.leak();
        }
        s.area();
        return b.get();
    }

    static int rareThrow(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            RuntimeException e = new RuntimeException("rare " + i);
            try {
                if (i_rare(i))
                    throw e;
                s += 1;
            } catch (RuntimeException x) {
                lastThrown = x;
            }
        }
        return s;
    }

    static int handlerStores(int k) {
        Box b = new Box(k);
        try {
            if (k > 2)
                throw new IllegalStateException("k=" + k);
        } catch (IllegalStateException e) {
            sink = b;
        }
        return b.get();
    }

    static Throwable filled(int k) {
        Throwable t = new Throwable("filled " + k);
        return t.fillInStackTrace();
    }

    static int shared(int k) throws InterruptedException {
        final Box b = new Box(0);
        Thread[] ts = new Thread[3];
        for (int i = 0; i < ts.length; i++) {
            ts[i] = new Thread(() -> {
                for (int j = 0; j < k; j++)
                    b.add(1);
            });
            ts[i].start();
        }
        for (Thread t : ts)
            t.join();
        return b.get();
    }

    public static void main(String[] args) throws Exception {
        for (int round = 0; round < 4; round++) {
            System.out.println("localSum " + localSum(2000));
            System.out.println("cellOnce " + cellOnce(round));
            System.out.println("lockedLoop " + lockedLoop(500));
            System.out.println("castLocal " + castLocal(300));
            System.out.println("smallArray " + smallArray(round));
            System.out.println("dropped " + dropped(100));
            System.out.println("toStatic " + toStatic(round) + " " + ((Box) sink).v);
            System.out.println("toArray " + toArray(round) + " " + ((Box) shelf[round & 3]).v);
            System.out.println("toField " + new Escapes().toField(round) + " " + ((Box) keeper.slot).v);
            Box r = toReturn(round);
            System.out.println("toReturn " + r.v + " " + r.next.v);
            System.out.println("toCall " + toCall(round) + " " + ((Box) sink).v);
            Shape s = round < 3 ? new Shape() : i_load("vj.EscapesLate");
            System.out.println("lateSubclass " + lateSubclass(s, round) + " " + seen);
            System.out.println("rareThrow " + rareThrow(1000) + " " + lastThrown.getMessage());
            System.out.println("handlerStores " + handlerStores(round + 1) + " " + ((Box) sink).v);
            Throwable t = filled(round);
            System.out.println("filled " + t.getMessage() + " " + (t.getStackTrace().length > 0));
            System.out.println("shared " + shared(200));
        }
    }
}

// Loaded only in the last round: its override lets the receiver's state escape.
class EscapesLate extends Escapes.Shape {
    public EscapesLate() { }
    @Override
    void leak() {
        Escapes.seen++;
        Escapes.sink = this;
    }
    @Override
    int area() { return 2; }
}
