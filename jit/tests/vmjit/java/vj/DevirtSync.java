package vj;

// Guarded calls whose join holds a monitor: a synchronized method of a final class, bound and
// inlined between the guarded calls, in straight-line code, at a branch, in loops and in a try
// region; a synchronized block between guarded calls, and (vj.SyncJoin) a block-level monitor
// pair in the join code. The monitor's method indexes an array, so an exception leaves it while
// its monitor is held. A class that overrides the guarded targets arrives later (by
// Class.forName): the calls then take the slow paths, and the monitor must still be taken and
// given back once per call, also when the exception passes: the caller no longer holds it
// afterwards and another thread takes it.
public class DevirtSync {
    static class Cell {
        int v;
        Cell(int v) { this.v = v; }
        int weight() { return v + 1; }
        int scale() { return v * 3; }
    }

    // Loaded by name once the callers are compiled: overrides both targets.
    static class HeavyCell extends Cell {
        public HeavyCell() { super(5); }
        int weight() { return v - 100; }
        int scale() { return -v; }
    }

    static final class Box {
        int total;
        int[] slots = {5, 7, 11, 13};
        // Straight-line: an index out of bounds throws with the monitor held.
        synchronized int put(int x, int k) {
            total += x;
            return total + slots[k];
        }

        // Small enough for the join code copied at a branch.
        synchronized int peek() {
            return total;
        }
    }

    static int counter;

    // A guarded call, the monitor's call, a second guarded call.
    static int chain(Cell[] cs, Box b, int k) {
        int a = cs[0].weight();
        int q = b.put(a, k);
        return cs[1].scale() * 7 + q;
    }

    // The join after the first guarded call branches on the monitor's result to one of two more.
    static int pick(Cell[] cs, Box b) {
        int a = cs[0].weight();
        int r;
        if (b.peek() > a)
            r = cs[1].scale();
        else
            r = cs[2].weight() * 5;
        return r + a;
    }

    // pick's shape in a loop whose join branches to a second guarded call or out of the loop.
    static int pickLoop(Cell[] cs, Box b, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int a = cs[0].weight();
            if (b.peek() != a) {
                int t = cs[2].scale();
                s += t;
            } else {
                break;
            }
            s += i;
        }
        return s;
    }

    // chain's shape in a loop: the index may be out of bounds with the monitor held.
    static int chainLoop(Cell[] cs, Box b, int n, int k) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int a = cs[0].weight() + i;
            s += b.put(a, k);
            s += cs[1].scale();
        }
        return s;
    }

    // chain's shape in a try region whose handler catches the index out of bounds; the handler
    // tells whether the monitor is still held.
    static int chainTry(Cell[] cs, Box b, int k) {
        try {
            int a = cs[0].weight();
            int q = b.put(a, k);
            return cs[1].scale() * 7 + q;
        } catch (ArrayIndexOutOfBoundsException e) {
            return Thread.holdsLock(b) ? -1000 : -1;
        }
    }

    // A synchronized block between two guarded calls.
    static int block(Cell[] cs, Object lock) {
        int a = cs[0].weight();
        synchronized (lock) {
            counter += a;
        }
        return cs[1].scale() + counter;
    }

    static Object i_make(String name) {
        try {
            return Class.forName(name).newInstance();
        } catch (Exception e) {
            return e;
        }
    }

    // Whether another thread takes b's monitor (it would wait for ever if b were still held).
    static String i_taken(final Box b) {
        final boolean[] done = {false};
        Thread t = new Thread() {
            public void run() {
                synchronized (b) {
                    b.total += 0;
                }
                done[0] = true;
            }
        };
        t.setDaemon(true);
        t.start();
        try {
            t.join(60000);
        } catch (InterruptedException e) {
            return "interrupted";
        }
        return done[0] ? "taken" : "still held";
    }

    static void i_run(String tag, Cell[] cs, Box b) {
        StringBuilder sb = new StringBuilder(tag);
        sb.append(" chain ").append(chain(cs, b, 1)).append(' ').append(chain(cs, b, 3));
        sb.append(" pick ").append(pick(cs, b)).append(' ').append(pick(cs, new Box()));
        sb.append(" pickLoop ").append(pickLoop(cs, b, 5)).append(' ').append(pickLoop(cs, new Box(), 3));
        sb.append(" chainLoop ").append(chainLoop(cs, b, 5, 1)).append(' ').append(chainLoop(cs, b, 3, 2));
        sb.append(" chainTry ").append(chainTry(cs, b, 2)).append(' ').append(chainTry(cs, b, 9));
        sb.append(" held ").append(Thread.holdsLock(b));
        sb.append(" block ").append(block(cs, b)).append(' ').append(SyncJoin.block(cs, b));
        sb.append(" total ").append(b.total).append(" counter ").append(counter);
        System.out.println(sb);
    }

    // The exception leaves the compiled caller: its own frame's monitor copy must go too.
    static void i_throws(String tag, Cell[] cs, Box b) {
        String r;
        try {
            r = "chain " + chain(cs, b, 9);
        } catch (ArrayIndexOutOfBoundsException e) {
            r = "chain threw " + Thread.holdsLock(b);
        }
        try {
            r += " chainLoop " + chainLoop(cs, b, 4, 9);
        } catch (ArrayIndexOutOfBoundsException e) {
            r += " chainLoop threw " + Thread.holdsLock(b);
        }
        System.out.println(tag + " " + r + " " + i_taken(b) + " total " + b.total);
    }

    public static void main(String[] args) {
        Cell a = new Cell(4), b = new Cell(7), c = new Cell(2);
        Cell[] abc = {a, b, c}, bac = {b, a, c};
        Box box = new Box();
        for (int i = 0; i < 4; i++) {
            i_run("plain", abc, box);
            i_run("plain", bac, box);
        }
        i_throws("plain", abc, box);
        Cell heavy = (Cell) i_make("vj.DevirtSync$HeavyCell");
        Cell[] hbc = {heavy, b, c}, ahc = {a, heavy, c}, abh = {a, b, heavy};
        for (Cell[] cs : new Cell[][] {hbc, ahc, abh, abc}) {
            i_run("heavy", cs, box);
            i_throws("heavy", cs, box);
        }
        System.out.println("end " + Thread.holdsLock(box) + " " + i_taken(box));
    }
}
