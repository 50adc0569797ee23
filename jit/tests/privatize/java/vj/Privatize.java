package vj;

// Fields kept in locals inside loops: read-only fields of `this` and statics, fields read and
// written in loops, two references to one object, try regions, an exception on the last round
// (seen by the handler and by the caller), a reference that is null only on the last round, a
// failing cast, a flag that another thread sets under a lock, a loop entered from the
// interpreter, and a static of a class that is initialised only after the method is compiled.
// Every method runs several times so that its later calls run compiled.
public class Privatize {
    int count;
    int limit = 7;
    long total;
    int[] data = {3, 1, 4, 1, 5, 9, 2, 6};
    Holder holder = new Holder(5);
    boolean flag;

    static int sCount;
    static long sTotal;
    static int sStep = 3;
    static volatile boolean started;

    static class Holder {
        int v;
        int w = 2;
        Holder next;

        Holder(int v) { this.v = v; }
    }

    static class Late {
        static int base = announce();

        static int announce() {
            System.out.println("Late initialised");
            return 11;
        }
    }

    // Read-only fields of this and a static read in a loop.
    int readOnly(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += limit + (int) total + sStep + data[i & 7];
        return s;
    }

    // A field of this read and written in a loop, a long field and statics.
    void countUp(int n) {
        for (int i = 0; i < n; i++) {
            count += i;
            total += count;
            sCount++;
            sTotal += sCount;
        }
    }

    // Two references to one object: a write through one must be seen through the other.
    static int alias(Privatize a, Privatize b, int n) {
        int s = 0;
        a.count = 0;
        b.count = 0;
        for (int i = 0; i < n; i++) {
            a.count++;
            s += b.count;
        }
        return s;
    }

    // A field of an object in a local, written in a loop after the object was checked.
    int throughLocal(int n) {
        Holder h = holder;
        h.v = 1;
        for (int i = 0; i < n; i++)
            h.v = h.v * 3 % 1001;
        return h.v;
    }

    // The index runs past the end on the last round: the handler sees the count of the rounds
    // before.
    int lastRound(int[] arr) {
        count = 0;
        try {
            for (int i = 0; i <= arr.length; i++) {
                count += 2;
                total += arr[i];
            }
        } catch (ArrayIndexOutOfBoundsException e) {
            return count * 1000 + (int) total;
        }
        return -1;
    }

    // The same, with the exception going to the caller.
    void escapes(int[] arr) {
        for (int i = 0; i <= arr.length; i++) {
            count++;
            total += arr[i];
        }
    }

    // The last holder is null: the counts written before must be in memory.
    int nullLast(Holder[] hs) {
        int s = 0;
        for (int i = 0; i < hs.length; i++) {
            count++;
            s += hs[i].v;
        }
        return s;
    }

    // A loop run at least once that reads two fields of a reference after a write of another
    // field; on the last call the reference is null from the start.
    int nullInLoop(Holder p, int n) {
        count = 10;
        int s = 0;
        int i = 0;
        do {
            count++;
            s += p.v + p.w;
            i++;
        } while (i < n);
        return s;
    }

    // The cast runs on the last round only, after the write of the round; on the last call it
    // fails.
    Holder castLoop(Object o, int n) {
        count = 0;
        Holder h = null;
        for (int i = 0; i < n; i++) {
            count += 3;
            if (i == n - 1)
                h = (Holder) o;
        }
        return h;
    }

    // Waits under the lock for a flag that another thread sets under the lock.
    void waitForFlag() {
        boolean seen = false;
        while (!seen) {
            synchronized (this) {
                seen = flag;
            }
        }
    }

    // Writes in a try region with a handler that reads them.
    int tryRegion(int n, int bad) {
        count = 0;
        int r = 0;
        try {
            for (int i = 0; i < n; i++) {
                count += i;
                r += 100 / (i - bad);
            }
        } catch (ArithmeticException e) {
            r = -count;
        }
        return r + count;
    }

    // Reads a static of a class first initialised on a late call.
    int lateLoop(boolean use, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            if (use)
                s += Late.base;
            else
                s += i;
        }
        return s;
    }

    // A long loop called once: the interpreter hands it over at its loop head.
    int transferLoop(int n) {
        count = 0;
        for (int i = 0; i < n; i++) {
            count += limit;
            total += count & 15;
        }
        return count;
    }

    // A field read before the loop and in it, and a long field written before the loop and read
    // and written in it.
    int dumpLoop(int n) {
        int s = limit;
        total = 0;
        for (int i = 0; i < n; i++) {
            count += i;
            total += count;
            s += limit;
        }
        return s;
    }

    // Reads a field of a cached reference in a loop.
    int chain(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += holder.v + holder.next.v;
        return s;
    }

    public static void main(String[] args) throws Exception {
        Privatize p = new Privatize();
        Privatize q = new Privatize();
        for (int round = 0; round < 4; round++) {
            System.out.println("readOnly " + p.readOnly(20 + round));
            p.countUp(30 + round);
            System.out.println("countUp " + p.count + " " + p.total + " " + sCount + " " + sTotal);
            System.out.println("alias " + alias(p, p, 10 + round) + " " + alias(p, q, 10 + round) + " " + p.count
                    + " " + q.count);
            System.out.println("throughLocal " + p.throughLocal(25 + round) + " " + p.holder.v);
            p.total = 0;
            System.out.println("lastRound " + p.lastRound(new int[] {1, 2, 3, round}) + " " + p.count + " " + p.total);
            p.count = 0;
            p.total = 0;
            try {
                p.escapes(new int[] {5, 6, 7, round});
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("escapes caught " + p.count + " " + p.total);
            }
            Holder[] hs = {new Holder(1), new Holder(2), new Holder(3), null};
            p.count = 0;
            try {
                p.nullLast(hs);
            } catch (NullPointerException e) {
                System.out.println("nullLast caught " + p.count);
            }
            try {
                System.out.println("nullInLoop " + p.nullInLoop(round < 3 ? new Holder(4) : null, 6 + round));
            } catch (NullPointerException e) {
                System.out.println("nullInLoop caught " + p.count);
            }
            try {
                System.out.println("castLoop " + p.castLoop(round < 3 ? new Holder(round) : "three", 5).v + " " + p.count);
            } catch (ClassCastException e) {
                System.out.println("castLoop caught " + p.count);
            }
            System.out.println("tryRegion " + p.tryRegion(8, 5) + " " + p.tryRegion(4, 9) + " " + p.count);
            System.out.println("lateLoop " + p.lateLoop(false, 5 + round));
            p.holder.next = new Holder(round);
            System.out.println("chain " + p.chain(6));
            System.out.println("dumpLoop " + p.dumpLoop(9 + round) + " " + p.count + " " + p.total);
        }
        System.out.println("calling lateLoop with the late class");
        System.out.println("lateLoop " + p.lateLoop(true, 4));

        for (int round = 0; round < 4; round++) {
            final Privatize w = new Privatize();
            w.flag = round < 3;
            // The other thread holds the lock while the flag is still false, and sets it before
            // letting go: the first look under the lock already sees it set.
            Thread t = new Thread(() -> {
                synchronized (w) {
                    started = true;
                    try {
                        Thread.sleep(30);
                    } catch (InterruptedException e) {
                    }
                    w.flag = true;
                }
            });
            started = false;
            t.start();
            while (!started)
                Thread.yield();
            w.waitForFlag();
            t.join();
            System.out.println("waitForFlag " + round + " done");
        }

        Privatize t = new Privatize();
        System.out.println("transferLoop " + t.transferLoop(3000) + " " + t.total);
    }
}
