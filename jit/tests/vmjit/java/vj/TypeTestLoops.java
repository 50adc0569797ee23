package vj;

// Interface and virtual calls in loops beside type tests of their receivers (instanceof before or
// after the call, in the loop's condition, in an outer loop; casts), in for, while and do loops.
// Each method is warmed up on receivers of the one loaded implementor, then runs on null
// receivers, on receivers of subclasses that load late (one inheriting the implementation, one
// overriding it) and on a receiver whose class does not implement the interface
// (vj.TypeTestStranger, assembled apart). The receiver's null check may be taken out of the loop
// in front of it, where the type test that nothing else in the loop changes goes too and then
// reads the receiver's class without testing it for null: a null receiver must still raise
// NullPointerException where the program first dereferences it.
public class TypeTestLoops {
    interface Op {
        int apply(int v);
    }

    static class Add implements Op {
        int k = 1;

        public int apply(int v) { return v + k; }
    }

    static class AddSub extends Add {
    }

    static class AddOver extends Add {
        public int apply(int v) { return v + 7; }
    }

    abstract static class Base {
        abstract int get(int v);
    }

    static class Impl extends Base {
        int k = 3;

        int get(int v) { return v * 2 + k; }
    }

    static class ImplSub extends Impl {
    }

    static class Holder {
        final Op op;

        Holder(Op op) { this.op = op; }
    }

    static int[] out = new int[1];

    static int forBefore(Op o, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            if (o instanceof Add)
                t += 2;
            t += o.apply(i);
        }
        return t;
    }

    static int forAfter(Op o, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            t += o.apply(i);
            if (o instanceof Add)
                t += 2;
        }
        return t;
    }

    static int whileBefore(Op o, int n) {
        int t = 0, i = 0;
        while (i < n) {
            if (o instanceof Op)
                t += 3;
            t += o.apply(i);
            i++;
        }
        return t;
    }

    static int whileAfter(Op o, int n) {
        int t = 0, i = n;
        while (i-- > 0) {
            t += o.apply(i);
            if (!(o instanceof Op))
                t -= 5;
        }
        return t;
    }

    static int doBoth(Op o, int n) {
        int t = 0, i = 0;
        do {
            t += o instanceof Add ? 1 : 0;
            t += o.apply(i);
            t += o instanceof Op ? 1 : 2;
        } while (++i < n);
        return t;
    }

    static int castEach(Object x, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            if (x instanceof Op)
                t++;
            t += ((Op) x).apply(i);
        }
        return t;
    }

    static int castAfter(Op o, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            t += o.apply(i);
            Add a = (Add) o;
            if (a != null)
                t++;
        }
        return t;
    }

    static int virtBefore(Base b, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            if (b instanceof Impl)
                t += 2;
            t += b.get(i);
        }
        return t;
    }

    static int virtAfter(Base b, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            t += b.get(i);
            if (b instanceof Impl)
                t += 9;
        }
        return t;
    }

    static int innerBefore(Op o, int n) {
        int t = 0;
        for (int j = 0; j < 2; j++) {
            t ^= j;
            for (int i = 0; i < n; i++) {
                if (o instanceof Add)
                    t += 2;
                t += o.apply(i);
            }
        }
        return t;
    }

    static int outerTest(Op o, int n) {
        int t = 0;
        for (int j = 0; j < 2; j++) {
            if (o instanceof Add)
                t += 5;
            for (int i = 0; i < n; i++)
                t += o.apply(i);
        }
        return t;
    }

    static int guardedCall(Op o, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            if (o instanceof Add)
                t += o.apply(i);
            t += o.apply(t & 3);
        }
        return t;
    }

    static int fieldReceiver(Holder h, int n) {
        Op o = h.op;
        int t = 0;
        for (int i = 0; i < n; i++) {
            if (o instanceof Add)
                t += 2;
            t += o.apply(i);
        }
        return t;
    }

    static int exitTest(Op o, int n) {
        int t = 0, i = 0;
        while (o instanceof Add && i < n) {
            t += o.apply(i);
            i++;
        }
        return t + i;
    }

    static int twoReceivers(Op o, Op p, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            if (p instanceof Add)
                t++;
            t += o.apply(i) + p.apply(i);
            if (o instanceof Add)
                t += 2;
        }
        return t;
    }

    static int someTrips(Op o, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            if (o instanceof Add)
                t += 2;
            if ((i & 1) == 0)
                t += o.apply(i);
        }
        return t;
    }

    static int callFirst(Op o, int n) {
        int t = o.apply(-1);
        for (int i = 0; i < n; i++) {
            if (o instanceof Add)
                t += 2;
            t += o.apply(i);
        }
        return t;
    }

    static int nullTest(Op o, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            t += o.apply(i);
            if (o == null)
                t = -1;
            if (o instanceof Add)
                t += 2;
        }
        return t;
    }

    static int testStored(Op o, int n, int[] into) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            into[0] = o instanceof Add ? i : -i;
            t += o.apply(i);
        }
        return t;
    }

    static final int SHAPES = 19;

    // The shapes on one receiver; an exception a call raises is named by its class.
    static String run(Op o, Base b, int n) {
        StringBuilder sb = new StringBuilder();
        for (int k = 0; k < SHAPES; k++) {
            Object r;
            try {
                switch (k) {
                case 0: r = forBefore(o, n); break;
                case 1: r = forAfter(o, n); break;
                case 2: r = whileBefore(o, n); break;
                case 3: r = whileAfter(o, n); break;
                case 4: r = doBoth(o, n); break;
                case 5: r = castEach(o, n); break;
                case 6: r = castAfter(o, n); break;
                case 7: r = virtBefore(b, n); break;
                case 8: r = virtAfter(b, n); break;
                case 9: r = innerBefore(o, n); break;
                case 10: r = outerTest(o, n); break;
                case 11: r = guardedCall(o, n); break;
                case 12: r = fieldReceiver(new Holder(o), n); break;
                case 13: r = exitTest(o, n); break;
                case 14: r = twoReceivers(o, o, n) + twoReceivers(new Add(), o, n); break;
                case 15: r = someTrips(o, n); break;
                case 16: r = callFirst(o, n); break;
                case 17: r = nullTest(o, n); break;
                default: r = testStored(o, n, out) + "/" + out[0]; break;
                }
            } catch (RuntimeException | IncompatibleClassChangeError e) {
                r = e.getClass().getSimpleName();
            }
            sb.append(' ').append(r);
        }
        return sb.toString();
    }

    // The first call of each shape, from code that runs interpreted: with transfers on, each
    // shape's loop goes on in compiled code from that call.
    static long firstCalls(Op a, Base b) {
        long t = forBefore(a, 3) + forAfter(a, 3) + whileBefore(a, 3) + whileAfter(a, 3) + doBoth(a, 3);
        t = t * 31 + castEach(a, 3) + castAfter(a, 3) + virtBefore(b, 3) + virtAfter(b, 3) + innerBefore(a, 3);
        t = t * 31 + outerTest(a, 3) + guardedCall(a, 3) + fieldReceiver(new Holder(a), 3) + exitTest(a, 3);
        t = t * 31 + twoReceivers(a, a, 3) + someTrips(a, 3) + callFirst(a, 3) + nullTest(a, 3);
        return t * 31 + testStored(a, 3, out);
    }

    // Made by name, so that no compilation before loads a subclass.
    static Object make(String name) throws Exception {
        return Class.forName("vj.TypeTestLoops$" + name).getDeclaredConstructor().newInstance();
    }

    static void nulls(String when) {
        for (int n = 0; n < 7; n += 3)
            System.out.println("null " + when + " " + n + run(null, null, n));
    }

    public static void main(String[] args) throws Exception {
        Op a = new Add();
        Base b = new Impl();
        System.out.println("first " + firstCalls(a, b));
        for (int r = 0; r < 4; r++)
            System.out.println("warm" + run(a, b, 3 + r % 2));
        nulls("first");
        System.out.println("impl" + run(a, b, 5));
        Op sub = (Op) make("AddSub");
        Base bsub = (Base) make("ImplSub");
        for (int n = 0; n < 7; n += 3)
            System.out.println("sub " + n + run(sub, bsub, n));
        nulls("after sub");
        Op stranger = TypeTestStranger.op();
        for (int n = 0; n < 7; n += 3)
            System.out.println("stranger " + n + run(stranger, b, n));
        nulls("after stranger");
        Op over = (Op) make("AddOver");
        for (int n = 0; n < 7; n += 3)
            System.out.println("over " + n + run(over, b, n));
        nulls("after over");
        System.out.println("impl" + run(a, b, 5));
    }
}
