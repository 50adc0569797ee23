package vj;

// Loads and computations that repeat, in loops and across blocks, next to what may change them:
// a callee that changes a field only on the last iteration, a flag waited for under a lock,
// stores made before an exception, an array reached through two locals, a constructor that
// changes a static, an object that escapes through a copy of its local, a load of a null object
// after output, a volatile field, a handler inside a loop, narrow fields stored and read back,
// stores in loops that may be written back after them. Every method runs several times, so
// that its later calls run compiled.
public class Commons {
    static int total;
    static int seen;
    static volatile int vflag;
    static int[] shared = new int[4];

    int f;
    int g;
    long w;
    Commons next;
    byte b8;
    char c16;
    short s16;
    static byte sb;

    Commons(int f) {
        this.f = f;
    }

    static class Counter {
        static int made;
        int v;

        Counter() {
            made++;
            v = made * 10;
        }
    }

    // A loop summing this.f and a static: both loaded once, before the loop.
    int sumFields(int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += f + total;
        return s;
    }

    // Repeated arithmetic and a long field in a loop.
    long mixed(int n, int a, int b) {
        long s = 0;
        for (int i = 0; i < n; i++) {
            s += (a * b) + (a * b >> 3) + w;
            if ((i & 3) == 0)
                s ^= a * b;
        }
        return s;
    }

    void bumpOnLast(int i, int n) {
        if (i == n - 1)
            f += 100;
    }

    // The callee changes this.f on the last iteration only.
    int calleeChanges(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += f;
            bumpOnLast(i, n);
            s += f;
        }
        return s;
    }

    // Stores made in the loop before an exception thrown on its last iteration.
    static int storesThenThrow(Commons o, int n) {
        for (int i = 0; i < n; i++) {
            o.g = o.g + i;
            total = total + 1;
            if (i == n - 1)
                throw new IllegalStateException("last " + o.g + " " + total);
        }
        return o.g;
    }

    // Narrow fields stored and read back in a loop: each read sees the value as the field holds
    // it (wrapped to a byte, a char, a short), whether the stored value is a constant or computed.
    static int narrowStores(Commons o, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            o.b8 = (byte) (i * 100 + 27);
            s += o.b8;
            o.c16 = (char) (-i - 1);
            s += o.c16;
            o.s16 = (short) (40000 + i);
            s += o.s16;
            sb = (byte) 200;
            s += sb + o.b8;
            o.g = s;
            s += o.g & 7;
        }
        return s + o.b8 + o.c16 + o.s16 + sb;
    }

    // One array through two locals.
    static int aliased(int[] a, int[] b, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += a[0];
            b[0] = b[0] + 1;
            s += a[0];
        }
        return s;
    }

    // A constructor changes the static read before and after `new`.
    static int ctorStatic() {
        int before = Counter.made;
        Counter c = new Counter();
        int after = Counter.made;
        return before * 1000 + after * 10 + c.v;
    }

    static void touch(int[] x) {
        x[0] += 7;
    }

    // The array escapes through the local it was copied from.
    static int escapeThroughCopy() {
        int[] a = new int[2];
        int[] b = a;
        b[0] = 1;
        touch(a);
        return b[0];
    }

    static void bump() {
        total += 3;
    }

    // An array the method made and keeps to itself: its first element is read again after the
    // calls and the monitor of the loop, and is written before the callee that gets the array
    // reads and changes it.
    static int ownArray(int n) {
        int[] a = new int[2];
        a[0] = n;
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += a[0];
            bump();
            synchronized (a) {
                a[1] += i;
            }
            s += a[0];
        }
        a[0] += s;
        touch(a);
        return s * 1000 + a[0] * 10 + a[1] + total;
    }

    // A null object read in a loop after output: the exception comes after the output.
    static int nullAfterOutput(Commons o, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            seen++;
            System.out.println("iteration " + i);
            s += o.f;
        }
        return s;
    }

    // The loop runs no iteration when the object is null.
    static int nullNoIteration(Commons o, int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += o.f + o.g;
        return s;
    }

    // A volatile flag read again on every iteration.
    static int volatileLoop(Commons o) {
        int s = 0;
        while (vflag < 3) {
            s += o.f;
            vflag = vflag + 1;
        }
        vflag = 0;
        return s;
    }

    // A handler inside the loop catches the failure of a load that would have moved out of it.
    static int handlerInLoop(Commons[] os) {
        int s = 0;
        for (int i = 0; i < os.length; i++) {
            try {
                s += os[i].f;
            } catch (NullPointerException e) {
                s += 1000;
            }
        }
        return s;
    }

    // A linked walk: o.next.f and o.f loaded again after the local changes.
    static int walk(Commons o) {
        int s = 0;
        while (o != null) {
            s += o.f * 3 + o.f;
            o = o.next;
        }
        return s;
    }

    // Element loads repeated around a store into another element.
    static int elements(int[] a, int k) {
        int s = a[1] + a[2];
        a[3] = k;
        s += a[1] + a[2] + a[3];
        a[k & 3] = 5;
        s += a[1] + a[3];
        return s;
    }

    // Stores of a field and a static in a loop: written to memory once, after the loop.
    static int sinkStores(Commons o, int n) {
        for (int i = 0; i < n; i++) {
            o.g = o.g + i;
            total = total + 2;
        }
        return o.g * 100 + total;
    }

    // A static and a field of `this` stored in a loop without other exception points: both
    // stores leave the loop.
    int sinkThis(int n) {
        for (int i = 0; i < n; i++) {
            g = g + i;
            seen = seen + 1;
        }
        return g;
    }

    int peekG() {
        return g;
    }

    // The callee reads the field stored in the loop, on the last iteration only.
    static int sinkThenCall(Commons o, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            o.g = o.g + 3;
            if (i == n - 1)
                s += o.peekG();
        }
        return s * 1000 + o.g;
    }

    // Stores through one local, loads through another that may hold the same object.
    static int sinkAliased(Commons a, Commons b, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            a.g = a.g + 1;
            s += b.g;
        }
        return s * 100 + a.g;
    }

    // No iteration: the field keeps its value.
    static int sinkNoIteration(Commons o, int n) {
        for (int i = 0; i < n; i++)
            o.g = i;
        return o.g;
    }

    // Long and narrow fields stored in a loop and read after it.
    static long sinkWide(Commons o, int n) {
        for (int i = 0; i < n; i++) {
            o.w = o.w + i;
            o.b8 = (byte) (o.b8 + 70);
            o.c16 = (char) (o.c16 - 1);
            o.s16 = (short) (o.s16 + 9000);
        }
        return o.w + o.b8 + o.c16 + o.s16;
    }

    static final Object lock = new Object();
    static boolean ready;

    // A flag waited for under a lock, set by another thread.
    static int waitForFlag() throws InterruptedException {
        ready = false;
        Thread t = new Thread(() -> {
            synchronized (lock) {
                ready = true;
                lock.notifyAll();
            }
        });
        int waits = 0;
        synchronized (lock) {
            t.start();
            while (!ready) {
                lock.wait();
                waits++;
            }
        }
        t.join();
        return waits > 0 ? 1 : 0;
    }

    public static void main(String[] args) throws Exception {
        for (int round = 0; round < 4; round++) {
            Commons c = new Commons(3 + round);
            c.w = 1L << 33;
            total = round;
            System.out.println("sumFields " + c.sumFields(10));
            System.out.println("mixed " + c.mixed(9, 7, round + 2));
            System.out.println("calleeChanges " + c.calleeChanges(5) + " " + c.f);
            Commons o = new Commons(1);
            try {
                storesThenThrow(o, 4);
            } catch (IllegalStateException e) {
                System.out.println("caught " + e.getMessage() + " g=" + o.g + " total=" + total);
            }
            System.out.println("narrowStores " + narrowStores(o, 3 + round));
            int[] arr = new int[3];
            System.out.println("aliased " + aliased(arr, arr, 5) + " " + arr[0]);
            System.out.println("ctorStatic " + ctorStatic());
            System.out.println("escapeThroughCopy " + escapeThroughCopy());
            System.out.println("ownArray " + ownArray(round + 2));
            try {
                nullAfterOutput(round == 3 ? null : c, 2);
            } catch (NullPointerException e) {
                System.out.println("npe after seen=" + seen);
            }
            System.out.println("nullNoIteration " + nullNoIteration(null, 0) + " " + nullNoIteration(c, 3));
            System.out.println("volatileLoop " + volatileLoop(c));
            Commons[] os = {c, null, o, null};
            System.out.println("handlerInLoop " + handlerInLoop(os));
            Commons chain = new Commons(2);
            chain.next = new Commons(5);
            chain.next.next = c;
            System.out.println("walk " + walk(chain));
            System.out.println("elements " + elements(new int[] {1, 2, 3, 4}, round));
            System.out.println("waitForFlag " + waitForFlag());
            Commons p = new Commons(4);
            System.out.println("sinkStores " + sinkStores(p, 6 + round) + " " + p.g + " " + total);
            System.out.println("sinkThis " + p.sinkThis(7 + round) + " " + p.g + " " + seen);
            System.out.println("sinkThenCall " + sinkThenCall(p, 4) + " " + p.g);
            System.out.println("sinkAliased " + sinkAliased(p, p, 5) + " " + sinkAliased(p, c, 5) + " " + p.g);
            System.out.println("sinkNoIteration " + sinkNoIteration(p, 0) + " " + sinkNoIteration(p, round));
            System.out.println("sinkWide " + sinkWide(p, 5 + round) + " " + p.w + " " + p.b8 + " " + (int) p.c16);
        }
    }
}
