package vj;

// Virtual and interface calls: overriding along a hierarchy, super calls, final methods and
// classes, interfaces with several implementors reached at one call site, 0 to 6 argument
// words, long arguments and results, methods of the root class on objects and arrays, null
// receivers, abstract methods, recursion through virtual and interface calls, targets that
// are compiled, interpreted (i_*) and native, receivers whose class lacks the interface. The
// methods compute from their arguments only.
public class VCalls {
    static abstract class Shape {
        abstract int area(int k);

        int sides() { return 0; }

        int describe(int k) { return sides() * 1000 + area(k); }

        final int twice(int k) { return 2 * area(k); }

        int i_slow(int k) { return k + 100; }

        int viaInterpreted(int k) { return i_slow(k) + sides(); }
    }

    static class Square extends Shape {
        int area(int k) { return k * k; }

        int sides() { return 4; }
    }

    static class Rect extends Square {
        int area(int k) { return k * (k + 1); }

        int describe(int k) { return super.describe(k) + 7; }

        int i_slow(int k) { return k - 100; }
    }

    static class Tri extends Shape {
        int area(int k) { return k * k / 2; }

        int sides() { return 3; }

        int describe(int k) { return -super.describe(k); }
    }

    static final class Circle extends Shape {
        int area(int k) { return 3 * k * k; }

        int sides() { return 1; }
    }

    interface Op {
        int apply(int a, int b);
    }

    interface Named {
        int id();
    }

    static class Add implements Op, Named {
        public int apply(int a, int b) { return a + b; }

        public int id() { return 1; }
    }

    static class Mul implements Op, Named {
        public int apply(int a, int b) { return a * b; }

        public int id() { return 2; }
    }

    static class Sub extends Add {
        public int apply(int a, int b) { return a - b; }

        public int id() { return 3; }
    }

    static class Max implements Op {
        public int apply(int a, int b) { return a > b ? a : b; }
    }

    // Argument words: the receiver and 0 to 5 more, ints and longs.
    static class Words {
        int w1() { return 11; }

        int w2(int a) { return a + 1; }

        int w3(int a, int b) { return a * 3 + b; }

        long w4(long a, int b) { return b > 0 ? a : 5L; }

        int w5(int a, int b, int c, int d) { return a - b + c * d; }

        long w6(int a, long b, int c, int d) { return a + c + d > 0 ? b : -1L; }

        int w6i(int a, int b, int c, int d, int e) { return a + b * 2 + c * 3 + d * 4 + e * 5; }
    }

    static class MoreWords extends Words {
        int w1() { return 22; }

        int w2(int a) { return a - 1; }

        int w3(int a, int b) { return a - b * 3; }

        long w4(long a, int b) { return b < 0 ? a : 6L; }

        int w5(int a, int b, int c, int d) { return a * b - c - d; }

        long w6(int a, long b, int c, int d) { return a + c + d < 0 ? b : -2L; }

        int w6i(int a, int b, int c, int d, int e) { return a * 5 + b * 4 + c * 3 + d * 2 + e; }
    }

    interface Picker {
        long pick(long a, int which, long b);
    }

    static class First implements Picker {
        public long pick(long a, int which, long b) { return which == 0 ? a : b; }
    }

    static class Second implements Picker {
        public long pick(long a, int which, long b) { return which == 0 ? b : a; }
    }

    // Recursion through virtual calls and through an interface.
    static class Fib {
        int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

        int tak(int x, int y, int z) { return y < x ? tak(tak(x - 1, y, z), tak(y - 1, z, x), tak(z - 1, x, y)) : z; }
    }

    interface Parity {
        int even(Parity other, int n);

        int odd(Parity other, int n);
    }

    static class Flip implements Parity {
        public int even(Parity other, int n) { return n == 0 ? 1 : other.odd(this, n - 1); }

        public int odd(Parity other, int n) { return n == 0 ? 0 : other.even(this, n - 1); }
    }

    static class Flop extends Flip {
        public int odd(Parity other, int n) { return n == 0 ? 0 : other.even(this, n - 1) + 0; }
    }

    // Methods of the root class.
    static class Same {
        public boolean equals(Object o) { return true; }

        public int hashCode() { return 4711; }
    }

    // ---- call sites compiled

    static int area(Shape s, int k) { return s.area(k); }

    static int describe(Shape s, int k) { return s.describe(k); }

    static int twice(Shape s, int k) { return s.twice(k); }

    static int viaInterpreted(Shape s, int k) { return s.viaInterpreted(k); }

    static int circle(Circle c, int k) { return c.area(k) + c.sides(); }

    static int apply(Op op, int a, int b) { return op.apply(a, b); }

    static int id(Named n) { return n.id(); }

    static int fold(Op op, int n) {
        int s = 0;
        for (int i = 1; i <= n; i++)
            s = op.apply(s, i);
        return s;
    }

    static int mixed(Op a, Op b, Shape s, int k) { return a.apply(s.area(k), b.apply(k, s.sides())); }

    static int words(Words w, int a, int b, int c) {
        return w.w1() + w.w2(a) + w.w3(a, b) + w.w5(a, b, c, 3) + w.w6i(a, b, c, 4, 5);
    }

    static long wordsLong(Words w, long l, int b) { return w.w4(l, b); }

    static long wordsLong6(Words w, int a, long l, int c) { return w.w6(a, l, c, 1); }

    static long pick(Picker p, long a, int which, long b) { return p.pick(a, which, b); }

    static int fib(Fib f, int n) { return f.fib(n); }

    static int tak(Fib f, int x, int y, int z) { return f.tak(x, y, z); }

    static int even(Parity p, Parity q, int n) { return p.even(q, n); }

    static int hashIsIdentity(Object o) { return o.hashCode() == System.identityHashCode(o) ? 1 : 0; }

    static int hash(Object o) { return o.hashCode(); }

    static int equal(Object a, Object b) { return a.equals(b) ? 1 : 0; }

    static int areaOrNull(Shape s, int k) {
        try {
            return s.area(k);
        } catch (NullPointerException e) {
            return -1;
        }
    }

    static int applyOrNull(Op op, int a, int b) {
        try {
            return op.apply(a, b);
        } catch (NullPointerException e) {
            return -2;
        }
    }

    static int hashOrNull(Object o) {
        try {
            return o.hashCode();
        } catch (NullPointerException e) {
            return -4;
        }
    }

    static int areaOrAbstract(Shape s, int k) {
        try {
            return s.area(k);
        } catch (AbstractMethodError e) {
            return -3;
        }
    }

    static int applyOrAbstract(Op op, int a, int b) {
        try {
            return op.apply(a, b);
        } catch (AbstractMethodError e) {
            return -5;
        }
    }

    static int applyOrIncompatible(Op op, int a, int b) {
        try {
            return op.apply(a, b);
        } catch (IncompatibleClassChangeError e) {
            return -6;
        }
    }

    // ---- interpreted catchers

    static void i_catchIncompatible(Op op) {
        try {
            System.out.println("apply " + apply(op, 3, 4));
        } catch (IncompatibleClassChangeError e) {
            System.out.println(e.getMessage());
            i_show("apply", e);
        }
    }

    static void i_catchNull(Shape s, Op op, Object o) {
        try {
            System.out.println("area " + area(s, 3));
        } catch (NullPointerException e) {
            System.out.println("area: NullPointerException");
        }
        try {
            System.out.println("apply " + apply(op, 3, 4));
        } catch (NullPointerException e) {
            System.out.println("apply: NullPointerException");
        }
        try {
            System.out.println("hash " + hash(o));
        } catch (NullPointerException e) {
            System.out.println("hash: NullPointerException");
        }
    }

    static void i_catchAbstract(Shape s, Op op) {
        try {
            System.out.println("area " + area(s, 3));
        } catch (AbstractMethodError e) {
            i_show("area", e);
        }
        try {
            System.out.println("apply " + apply(op, 3, 4));
        } catch (AbstractMethodError e) {
            i_show("apply", e);
        }
        // Called from here, not from compiled code.
        try {
            System.out.println("direct " + s.area(3));
        } catch (AbstractMethodError e) {
            System.out.println("direct: " + e.getClass().getName());
        }
    }

    // The exception's class and the two innermost frames of its stack trace.
    static void i_show(String what, Throwable e) {
        System.out.println(what + ": " + e.getClass().getName());
        StackTraceElement[] trace = e.getStackTrace();
        for (int i = 0; i < trace.length && i < 2; i++)
            System.out.println("  at " + trace[i]);
    }

    static Object i_make(String name) {
        try {
            return Class.forName(name).newInstance();
        } catch (Exception e) {
            return null;
        }
    }

    public static void main(String[] args) {
        Shape[] shapes = {new Square(), new Rect(), new Tri(), new Circle()};
        Op[] ops = {new Add(), new Mul(), new Sub(), new Max()};
        Named[] names = {new Add(), new Mul(), new Sub()};
        Words[] words = {new Words(), new MoreWords()};
        Picker[] pickers = {new First(), new Second()};
        int[] ints = {1, 2, 3};
        Object[] objects = {new Same(), new Object(), ints, "text", new Add()};

        // Several rounds: the first calls run interpreted, later ones compiled.
        for (int round = 0; round < 4; round++) {
            StringBuilder sb = new StringBuilder("round " + round + ":");
            for (int i = 0; i < shapes.length; i++) {
                Shape s = shapes[i];
                sb.append(' ').append(area(s, i + round)).append('/').append(describe(s, i + 2))
                        .append('/').append(twice(s, round + 1)).append('/').append(viaInterpreted(s, i));
            }
            sb.append(" circle ").append(circle((Circle) shapes[3], round));
            for (int i = 0; i < ops.length; i++) {
                sb.append(" op").append(i).append('=').append(apply(ops[i], 7 + round, 3 - round))
                        .append(',').append(fold(ops[i], 5 + round));
                sb.append(",mixed ").append(mixed(ops[i], ops[(i + 1) % ops.length], shapes[i], round + 2));
            }
            for (int i = 0; i < names.length; i++)
                sb.append(" id").append(id(names[i]));
            System.out.println(sb);

            sb = new StringBuilder("words " + round + ":");
            for (int i = 0; i < words.length; i++) {
                Words w = words[i];
                sb.append(' ').append(words(w, round, -round - 1, 9));
                sb.append(' ').append(wordsLong(w, 0x123456789ABCDEFL + round, round - 1));
                sb.append(' ').append(wordsLong(w, Long.MIN_VALUE, 1 - round));
                sb.append(' ').append(wordsLong6(w, round - 2, -0x7FFFFFFF00000001L, 0));
                sb.append(' ').append(wordsLong6(w, round + 2, Long.MAX_VALUE, 0));
            }
            for (int i = 0; i < pickers.length; i++)
                sb.append(" pick ").append(pick(pickers[i], -5L, round & 1, 0x100000000L + round));
            System.out.println(sb);

            sb = new StringBuilder("rec " + round + ":");
            Fib f = new Fib();
            sb.append(" fib ").append(fib(f, 12 + round)).append(" tak ").append(tak(f, 12, 6 + round, 2));
            Parity a = new Flip(), b = new Flop();
            sb.append(" even ").append(even(a, b, 101 + round)).append(' ').append(even(b, a, 300 + round));
            System.out.println(sb);

            sb = new StringBuilder("root " + round + ":");
            for (int i = 0; i < objects.length; i++) {
                Object o = objects[i];
                sb.append(' ').append(o == objects[0] ? hash(o) : hashIsIdentity(o));
                sb.append(equal(o, objects[(i + round) % objects.length])).append(equal(o, o));
            }
            sb.append(" null ").append(areaOrNull(round == 2 ? null : shapes[round], 5))
                    .append(' ').append(areaOrNull(null, 5))
                    .append(' ').append(applyOrNull(round == 1 ? null : ops[round], 5, 6))
                    .append(' ').append(applyOrNull(null, 5, 6))
                    .append(' ').append(hashOrNull(round == 3 ? null : objects[0]))
                    .append(' ').append(hashOrNull(null));
            System.out.println(sb);
        }

        // Null receivers of compiled call sites caught by interpreted callers.
        i_catchNull(shapes[0], ops[0], objects[0]);
        for (int i = 0; i < 2; i++)
            i_catchNull(null, null, null);

        // Abstract methods: classes that leave a method unimplemented (assembled, not compiled).
        Shape hollow = (Shape) i_make("vj.HollowShape");
        Op hollowOp = (Op) i_make("vj.HollowOp");
        for (int round = 0; round < 4; round++) {
            System.out.println("abstract " + round + ": " + areaOrAbstract(hollow, round) + ' '
                    + areaOrAbstract(shapes[round], round) + ' ' + applyOrAbstract(hollowOp, round, 1) + ' '
                    + applyOrAbstract(ops[round], round, 1));
            i_catchAbstract(hollow, hollowOp);
        }

        // A receiver whose class does not implement the interface of the call.
        Op impostor = Impostor.op();
        for (int round = 0; round < 4; round++) {
            System.out.println("incompatible " + round + ": " + applyOrIncompatible(impostor, round, 1) + ' '
                    + applyOrIncompatible(ops[round], round, 1));
            i_catchIncompatible(round == 3 ? ops[0] : impostor);
        }
    }
}
