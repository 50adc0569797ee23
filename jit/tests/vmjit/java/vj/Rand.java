package vj;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Random;

// java.util.Random with fixed seeds, called from compiled and interpreted code (methods named
// i_* stay interpreted), from subclasses and from several threads sharing one generator.
public class Rand {
    // Reaches next(int) through a subclass that overrides nothing.
    static class Open extends Random {
        Open(long seed) { super(seed); }
        int raw(int bits) { return next(bits); }
        int rawSuper(int bits) { return super.next(bits); }
    }

    // Overrides next(int) and reports a stack trace at one chosen draw.
    static class Tracing extends Random {
        int count;
        int trigger;
        Tracing(long seed, int trigger) { super(seed); this.trigger = trigger; }
        protected int next(int bits) { return i_check(this, super.next(bits)); }
    }

    static int i_check(Tracing t, int v) {
        if (++t.count == t.trigger) {
            StackTraceElement[] st = new Throwable().getStackTrace();
            StringBuilder sb = new StringBuilder("trace at draw " + t.count + ":");
            for (StackTraceElement e : st) {
                sb.append("\n  ").append(e.getClassName()).append('.').append(e.getMethodName());
                if (e.getClassName().startsWith("vj."))
                    sb.append(':').append(e.getLineNumber());
            }
            System.out.println(sb);
        }
        return v;
    }

    // Compiled callers.
    static int draw(Random r) { return r.nextInt(); }
    static int drawBounded(Random r, int bound) { return r.nextInt(bound); }
    static boolean flip(Random r) { return r.nextBoolean(); }
    static int raw(Open o, int bits) { return o.raw(bits); }
    static int rawSuper(Open o, int bits) { return o.rawSuper(bits); }
    static int sum(Random r, int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s = s * 31 + r.nextInt();
        return s;
    }
    static int deep(Random r, int n) {
        if (n == 0)
            return r.nextInt();
        return deep(r, n - 1) + 1;
    }

    static String i_hex(double d) { return Long.toHexString(Double.doubleToLongBits(d)); }
    static long i_gauss(double d) { return Math.round(d * 1e9); }

    static void i_sequences() {
        long[] seeds = {0L, 1L, 42L, -1L, 0x5DEECE66DL, Long.MIN_VALUE, 123456789012345L};
        for (long seed : seeds) {
            Random r = new Random(seed);
            StringBuilder sb = new StringBuilder("seed " + seed + ":");
            for (int i = 0; i < 6; i++)
                sb.append(' ').append(draw(r));
            for (int bound : new int[] {1, 2, 7, 16, 100, 1 << 30, Integer.MAX_VALUE})
                sb.append(' ').append(drawBounded(r, bound));
            sb.append(' ').append(flip(r)).append(' ').append(flip(r));
            sb.append(' ').append(r.nextLong()).append(' ').append(i_hex(r.nextDouble()));
            sb.append(' ').append(Float.floatToIntBits(r.nextFloat()));
            // (to 9 places: the logarithm behind it may differ in its last bit between runtimes)
            sb.append(' ').append(i_gauss(r.nextGaussian())).append(' ').append(i_gauss(r.nextGaussian()));
            byte[] b = new byte[7];
            r.nextBytes(b);
            sb.append(' ').append(Arrays.toString(b));
            sb.append(' ').append(sum(r, 500));
            System.out.println(sb);
        }
        Random r = new Random(7);
        int a = sum(r, 100);
        r.setSeed(7);
        System.out.println("setSeed repeats: " + (a == sum(r, 100)));
    }

    // Every bit count next(int) may be given, the odd ones included (the shift is taken mod 64).
    static void i_bits() {
        int[] bits = {0, 1, 16, 31, 32, 33, 47, 48, 49, 63, 64, 100, -1, -16, Integer.MIN_VALUE};
        Open o = new Open(99);
        Open p = new Open(99);
        StringBuilder sb = new StringBuilder("bits:");
        for (int b : bits) {
            int x = raw(o, b), y = rawSuper(p, b);
            sb.append(' ').append(b).append('=').append(x);
            if (x != y)
                sb.append("(super ").append(y).append(')');
        }
        System.out.println(sb);
        // The subclass draws the sequence of the class itself.
        Open o2 = new Open(77);
        Random q2 = new Random(77);
        boolean same = true;
        for (int i = 0; i < 50; i++)
            same &= raw(o2, 32) == q2.nextInt() && rawSuper(o2, 17) == q2.nextInt(1 << 17);
        System.out.println("subclass draws the class's sequence: " + same);
    }

    static void i_deep() {
        Tracing t = new Tracing(5, 3);
        int s = 0;
        for (int i = 0; i < 4; i++)
            s += deep(t, 6);
        System.out.println("deep: " + s + " draws " + t.count);
    }

    // Threads share one generator: together they take exactly the values of its sequence.
    static class Taker extends Thread {
        final Random r;
        final int[] got;
        Taker(Random r, int n) { this.r = r; this.got = new int[n]; }
        public void run() {
            for (int i = 0; i < got.length; i++) {
                got[i] = draw(r);
                if ((i & 63) == 0)
                    Thread.yield();
            }
        }
    }

    static void i_threads() throws InterruptedException {
        final int nThreads = 4, each = 1500;
        Random shared = new Random(2024);
        Taker[] ts = new Taker[nThreads];
        for (int i = 0; i < nThreads; i++)
            ts[i] = new Taker(shared, each);
        for (Taker t : ts)
            t.start();
        for (Taker t : ts)
            t.join();
        int[] all = new int[nThreads * each];
        for (int i = 0; i < nThreads; i++)
            System.arraycopy(ts[i].got, 0, all, i * each, each);
        Random single = new Random(2024);
        int[] want = new int[all.length];
        for (int i = 0; i < want.length; i++)
            want[i] = single.nextInt();
        Arrays.sort(all);
        Arrays.sort(want);
        System.out.println("threads: each value of the sequence taken once: " + Arrays.equals(all, want));
        // Each thread's own values keep the sequence's order.
        ArrayList<Integer> order = new ArrayList<>();
        Random again = new Random(2024);
        int[] pos = new int[nThreads];
        boolean ordered = true;
        for (int i = 0; i < want.length && ordered; i++) {
            int v = again.nextInt();
            int k = 0;
            while (k < nThreads && (pos[k] >= each || ts[k].got[pos[k]] != v))
                k++;
            if (k == nThreads)
                ordered = false;
            else
                pos[k]++;
        }
        order.add(ordered ? 1 : 0);
        System.out.println("threads: each thread's values in sequence order: " + order);
    }

    public static void main(String[] args) throws Exception {
        i_sequences();
        i_bits();
        i_deep();
        i_threads();
    }
}
