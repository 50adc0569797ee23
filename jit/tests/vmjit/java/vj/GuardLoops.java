package vj;

// Interface calls bound to their interface's one loaded implementor, in loops. Each call's guard
// compares the receiver's class with the implementor's; where the receiver is the same on every
// trip of an innermost loop the compare runs once in front of the loop (a receiver that fails it
// runs the loop's rare copy), elsewhere it stays in the loop. Every method runs on receivers of
// the implementors, then on null receivers and receivers of subclasses that load late.
public class GuardLoops {
    interface Op {
        int apply(int v);
    }

    static class Add implements Op {
        final int k;

        Add(int k) { this.k = k; }

        public int apply(int v) { return v + k; }
    }

    interface Scale {
        int times(int v);
    }

    static class By implements Scale {
        public int times(int v) { return 3 * v; }
    }

    // Too large to put in line: the guard's passing side calls it directly.
    interface Big {
        int work(int v);
    }

    static class BigImpl implements Big {
        public int work(int v) {
            int a = v * 7 + 1, b = a ^ (v >>> 3), c = b * 31 + a, d = c - (b << 2);
            int e = d ^ (c >>> 5), f = e * 13 + d, g = f - (e >> 1), h = g ^ (f << 3);
            int p = h * 5 + g, q = p ^ (h >>> 7), r = q * 11 - p, s = r ^ (q << 1);
            int t = s * 17 + r, u = t ^ (s >>> 2), w = u * 19 - t, x = w ^ (u << 4);
            int y = x * 23 + w, z = y ^ (x >>> 6);
            return z * 29 + y + a + b + c + d + e + f + g + h + p + q + r + s + t + u + w + x;
        }
    }

    static int sum(Op o, int n) {
        int t = 0;
        for (int i = 0; i < n; i++)
            t += o.apply(i);
        return t;
    }

    static int sumEven(Op o, int n) {
        int t = 0;
        for (int i = 0; i < n; i++)
            if ((i & 1) == 0)
                t += o.apply(i);
        return t;
    }

    static int sumBig(Big b, int n) {
        int t = 0;
        for (int i = 0; i < n; i++)
            t += b.work(i);
        return t;
    }

    static int sumTwo(Op o, Scale s, int n) {
        int t = 0;
        for (int i = 0; i < n; i++)
            t += s.times(o.apply(i));
        return t;
    }

    static int sumSame(Op o, int n) {
        int t = 0;
        for (int i = 0; i < n; i++)
            t += o.apply(i) - o.apply(t & 7);
        return t;
    }

    static int nest(Op o, int n, int m) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            t ^= i;
            for (int j = 0; j < m; j++)
                t += o.apply(j);
        }
        return t;
    }

    static int sumElems(Op[] ops, int n) {
        int t = 0;
        for (int i = 0; i < n; i++)
            t += ops[i % ops.length].apply(i);
        return t;
    }

    static int sumSwap(Op a, Op b, int n) {
        int t = 0;
        for (int i = 0; i < n; i++)
            t += ((i & 1) == 0 ? a : b).apply(i);
        return t;
    }

    static int sumReplaced(Op o, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            if (i == 5)
                o = new Add(-1);
            t += o.apply(i);
        }
        return t;
    }

    // Made by name, so that no caller's compilation loads a subclass.
    static Object make(String name) throws Exception {
        return Class.forName("vj.GuardLoops$" + name).getDeclaredConstructor().newInstance();
    }

    static class AddTwice extends Add {
        AddTwice() { super(2); }

        public int apply(int v) { return 2 * v + k; }
    }

    static class ByNeg extends By {
        public int times(int v) { return -v; }
    }

    static class BigSub extends BigImpl {
    }

    static String run(Op o, Op p, Scale s, Big b, int n) {
        StringBuilder sb = new StringBuilder();
        Object[] calls = new Object[10];
        for (int k = 0; k < calls.length; k++) {
            try {
                switch (k) {
                case 0: calls[k] = sum(o, n); break;
                case 1: calls[k] = sumEven(o, n); break;
                case 2: calls[k] = sumBig(b, n); break;
                case 3: calls[k] = sumTwo(o, s, n); break;
                case 4: calls[k] = sumSame(o, n); break;
                case 5: calls[k] = nest(o, n, 3); break;
                case 6: calls[k] = sumElems(new Op[] {o, p}, n); break;
                case 7: calls[k] = sumSwap(o, p, n); break;
                case 8: calls[k] = sumReplaced(o, n); break;
                default: calls[k] = nest(o, 2, n); break;
                }
            } catch (NullPointerException e) {
                calls[k] = "NPE";
            }
            sb.append(' ').append(calls[k]);
        }
        return sb.toString();
    }

    public static void main(String[] args) throws Exception {
        Op a = new Add(3), c = new Add(5);
        Scale s = new By();
        Big b = new BigImpl();
        long total = 0;
        for (int r = 0; r < 40; r++)
            total += run(a, c, s, b, r % 9).hashCode();
        System.out.println("warm " + total);
        for (int n = 0; n < 12; n += 5) {
            System.out.println("impl " + n + run(a, c, s, b, n));
            System.out.println("null " + n + run(null, c, null, null, n));
        }
        Op twice = (Op) make("AddTwice");
        Scale neg = (Scale) make("ByNeg");
        Big sub = (Big) make("BigSub");
        for (int n = 0; n < 12; n += 5) {
            System.out.println("sub " + n + run(twice, a, neg, sub, n));
            System.out.println("impl after " + n + run(a, twice, s, b, n));
        }
    }
}
