package vj;

// Interface calls bound to the one loaded implementor of their interface, then given a receiver
// whose class does not implement the interface (vj.Stranger, assembled apart, has methods of the
// same names and signatures): the call raises IncompatibleClassChangeError, and a receiver of a
// class that inherits the implementation takes it. Small's method is inlined into its caller,
// Large's is too large to inline (called directly), Bound's implementation has a slot past the
// end of Stranger's method table. Each caller is compiled after its first calls, before the
// subclasses load; at the end an implementor of Small without the method (vj.HollowSmall) loads
// and its call raises AbstractMethodError. The same calls run in loops whose receiver (null among
// them) stays the same on every trip.
public class ForeignReceivers {
    interface Small {
        int f(int v);
    }

    static class SmallImpl implements Small {
        public int f(int v) { return v + 1; }
    }

    // Implements Small through its superclass.
    static class SmallSub extends SmallImpl {
    }

    interface Large {
        int g(int v);
    }

    static class LargeImpl implements Large {
        public int g(int v) {
            int t = v;
            for (int i = 0; i < 6; i++) {
                switch ((t + i) & 3) {
                case 0: t = t * 3 + i; break;
                case 1: t = t - 7 * i; break;
                case 2: t = (t ^ 0x55) + i * i; break;
                default: t = t / 2 + 11; break;
                }
                if (t > 100000 || t < -100000)
                    t %= 1000;
            }
            return t;
        }
    }

    static class LargeSub extends LargeImpl {
    }

    interface Bound {
        int h(int v);
    }

    static class BoundImpl implements Bound {
        int a1() { return 1; }
        int a2() { return 2; }
        int a3() { return 3; }
        int a4() { return 4; }
        int a5() { return 5; }
        int a6() { return 6; }
        int a7() { return 7; }
        int a8() { return 8; }
        int a9() { return 9; }
        int a10() { return 10; }
        int a11() { return 11; }
        int a12() { return 12; }

        public int h(int v) { return v + a12(); }
    }

    static class BoundOver extends BoundImpl {
        public int h(int v) { return v - a3(); }
    }

    static int small(Small s, int v) { return s.f(v); }

    static int large(Large l, int v) { return l.g(v); }

    static int bound(Bound b, int v) { return b.h(v); }

    // The same calls in loops whose receiver stays the same on every trip, which check its class
    // once in front of the loop: out[0] records the trip that made the call, so that a receiver
    // that is null or of another class shows where its exception came; with `from` above zero
    // the call is made only from that trip on (a null receiver then raises nothing in a loop that
    // ends sooner).
    static int smallLoop(Small s, int n, int from, int[] out) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            out[0] = i;
            if (i >= from)
                t += s.f(i);
        }
        return t;
    }

    static int largeLoop(Large l, int n, int from, int[] out) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            out[0] = i;
            if (i >= from)
                t += l.g(i);
        }
        return t;
    }

    static int boundLoop(Bound b, int n, int from, int[] out) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            out[0] = i;
            if (i >= from)
                t += b.h(i);
        }
        return t;
    }

    // Made by name, so that compiling a caller loads no subclass (a loaded subclass withdraws
    // the binding).
    static Object make(String name) {
        try {
            return Class.forName("vj.ForeignReceivers$" + name).newInstance();
        } catch (Exception e) {
            return e;
        }
    }

    // The receivers: the implementor, the stranger, the subclass, and (k == 3) the hollow
    // implementor, loaded by name.
    static Small smallReceiver(int k) throws Exception {
        switch (k) {
        case 0: return new SmallImpl();
        case 1: return Stranger.small();
        case 2: return (Small) make("SmallSub");
        default: return (Small) Class.forName("vj.HollowSmall").newInstance();
        }
    }

    static Large largeReceiver(int k) {
        switch (k) {
        case 0: return new LargeImpl();
        case 1: return Stranger.large();
        default: return (Large) make("LargeSub");
        }
    }

    static Bound boundReceiver(int k) {
        switch (k) {
        case 0: return new BoundImpl();
        case 1: return Stranger.bound();
        default: return (Bound) make("BoundOver");
        }
    }

    static String callSmall(int k, int v) throws Exception {
        try {
            return String.valueOf(small(smallReceiver(k), v));
        } catch (IncompatibleClassChangeError e) {
            return e.getClass().getName();
        }
    }

    static String callLarge(int k, int v) {
        try {
            return String.valueOf(large(largeReceiver(k), v));
        } catch (IncompatibleClassChangeError e) {
            return e.getClass().getName();
        }
    }

    static String callBound(int k, int v) {
        try {
            return String.valueOf(bound(boundReceiver(k), v));
        } catch (IncompatibleClassChangeError e) {
            return e.getClass().getName();
        }
    }

    // One loop over receiver k (-1: null) of n trips calling from trip `from` on: its sum and the
    // last trip, or the exception and the trip it came from.
    static String loops(String which, int k, int n, int from) throws Exception {
        int[] out = {-1};
        try {
            switch (which) {
            case "small": return smallLoop(k < 0 ? null : smallReceiver(k), n, from, out) + " at " + out[0];
            case "large": return largeLoop(k < 0 ? null : largeReceiver(k), n, from, out) + " at " + out[0];
            default: return boundLoop(k < 0 ? null : boundReceiver(k), n, from, out) + " at " + out[0];
            }
        } catch (NullPointerException | IncompatibleClassChangeError e) {
            return e.getClass().getName() + " at " + out[0];
        }
    }

    static final String[] LOOPS = {"small", "large", "bound"};

    static void loopRound(int round, int kinds) throws Exception {
        for (String which : LOOPS)
            for (int k = -1; k < kinds; k++)
                for (int n = 0; n < 4; n += 3)
                    for (int from = 0; from < 3; from += 2)
                        System.out.println(which + " loop " + round + " " + k + " " + n + " " + from + " "
                                           + loops(which, k, n, from));
    }

    public static void main(String[] args) throws Exception {
        // The subclasses load from the fourth round on, once the callers are compiled.
        for (int round = 0; round < 6; round++) {
            loopRound(round, round < 3 ? 2 : 3);
            for (int k = 0; k < (round < 3 ? 2 : 3); k++) {
                System.out.println("small " + round + " " + k + " " + callSmall(k, round));
                System.out.println("large " + round + " " + k + " " + callLarge(k, round));
                System.out.println("bound " + round + " " + k + " " + callBound(k, round));
            }
        }
        System.out.println("small hollow " + callSmall(3, 1));
        System.out.println("small loop hollow " + loops("small", 3, 3, 0));
        loopRound(6, 3);
        for (int k = 0; k < 3; k++)
            System.out.println("small after " + k + " " + callSmall(k, 2));
    }
}
