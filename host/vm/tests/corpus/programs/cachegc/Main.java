package cachegc;

// Collections while the only references to objects are in the frames of threads that wait, and
// the objects lie in those threads' allocation caches, which no collection has seen yet. The
// threads take turns: at its turn a thread checks the chain of cells and the array it made at its
// last turn, collects, fills the heap with garbage, makes a new chain and array and hands the
// turn on; while it waits, every other thread collects. A cell that a collection missed has a
// free chunk's header written over its class word, or its memory given to the garbage of the
// thread whose turn it is. Before the threads start, play runs often enough alone to be compiled,
// and the cell classes are loaded, so that compiled code allocates the cells from its cache.
public class Main {
    abstract static class Cell {
        final int value;
        final Cell next;

        Cell(int value, Cell next) {
            this.value = value;
            this.next = next;
        }

        abstract int weight();
    }

    static final class Odd extends Cell {
        Odd(int value, Cell next) {
            super(value, next);
        }

        int weight() {
            return value * 3;
        }
    }

    static final class Even extends Cell {
        final long pad;

        Even(int value, Cell next) {
            super(value, next);
            pad = (long) value << 33;
        }

        int weight() {
            return value * 5 + (int) (pad >>> 33);
        }
    }

    static final class Baton {
        private final int players;
        private int turn;

        Baton(int players) {
            this.players = players;
        }

        synchronized void await(int me) throws InterruptedException {
            while (turn != me) {
                wait();
            }
        }

        synchronized void pass() {
            turn = (turn + 1) % players;
            notifyAll();
        }
    }

    static final int CELLS = 60;

    static Cell build(int seed) {
        Cell c = null;
        for (int i = 0; i < CELLS; i++) {
            int v = seed * 131 + i;
            c = (v & 1) == 0 ? new Even(v, c) : new Odd(v, c);
        }
        return c;
    }

    // The weight of a chain made by build(seed), or a negative number naming what is wrong.
    static long weigh(Cell c, int seed) {
        long sum = 0;
        int i = CELLS;
        for (; c != null; c = c.next) {
            i--;
            int v = seed * 131 + i;
            if (c.value != v || (c instanceof Even) != ((v & 1) == 0)) {
                return -1000 - i;
            }
            sum = sum * 31 + c.weight();
        }
        return i == 0 ? sum : -1;
    }

    static int[] numbers(int seed) {
        int[] a = new int[23];
        for (int i = 0; i < a.length; i++) {
            a[i] = seed * 7 + i * i;
        }
        return a;
    }

    static long total(int[] a, int seed) {
        long sum = 0;
        for (int i = 0; i < a.length; i++) {
            if (a[i] != seed * 7 + i * i) {
                return -2000 - i;
            }
            sum += a[i];
        }
        return a.length == 23 ? sum : -3;
    }

    static Object sink;

    // Garbage of every size the caches take and some they do not, then a collection.
    static long garbage(int n, boolean collect) {
        long sum = 0;
        for (int i = 0; i < n; i++) {
            Object o;
            switch (i & 3) {
            case 0:
                o = new long[i % 70];
                break;
            case 1:
                o = new Odd(i, null);
                break;
            default:
                o = new char[i % 300];
            }
            sink = o;
            sum += o instanceof Odd ? 1 : 2;
        }
        sink = null;
        if (collect) {
            System.gc();
        }
        return sum;
    }

    // `rounds` turns of player `me`; its last chain and array live only in this frame's locals.
    static long play(Baton b, int me, int rounds, int seedBase, int churn) throws InterruptedException {
        Cell chain = null;
        int[] nums = null;
        int seed = 0;
        long acc = 0;
        for (int r = 0; r <= rounds; r++) {
            b.await(me);
            if (chain != null) {
                acc = acc * 17 + weigh(chain, seed) + total(nums, seed);
            }
            if (r < rounds) {
                acc += garbage(churn, churn > 0);
                seed = seedBase + r;
                chain = build(seed);
                nums = numbers(seed);
            }
            b.pass();
        }
        return acc;
    }

    public static void main(String[] args) throws Exception {
        // both cell classes loaded before build is compiled: its allocations take the caches
        sink = new Odd(0, new Even(0, null));
        Baton alone = new Baton(1);
        long warm = 0;
        for (int i = 0; i < 1100; i++) {
            warm += play(alone, 0, 1, i, 0);
        }
        System.out.println("alone: " + warm);
        int players = 3;
        Baton baton = new Baton(players);
        long[] results = new long[players];
        Thread[] ts = new Thread[players];
        for (int k = 0; k < players; k++) {
            final int me = k;
            ts[k] = new Thread(() -> {
                try {
                    results[me] = play(baton, me, 12, 5000 + me * 100, 4000);
                } catch (InterruptedException e) {
                    results[me] = -9;
                }
            });
        }
        for (Thread t : ts) {
            t.start();
        }
        for (Thread t : ts) {
            t.join();
        }
        for (int k = 0; k < players; k++) {
            System.out.println("player " + k + ": " + results[k]);
        }
    }
}
