package vj;

// Ordinary methods that every mode must compile, in two families, one method per case, each run
// on a few inputs and its results printed.
//
// Arguments widened at the call: an int local passed where the callee takes a long (or a float
// where it takes a double), next to the call's other arguments, with callees that throw:
//   argCopy       two callees with two throw sites each, around a (long, int) callee twice
//   twoLongs      two long arguments, both ints of the caller
//   mixedWords    int, long, double, long and a reference in one call
//   floatToDouble a float passed as a double beside an int passed as a long
//   callerThrows  a throw site in the caller ahead of the calls
//   manyCallees   four callees in a row, each result widened into the next call
//   instanceLong  a long argument of an instance method beside its receiver
//   inTry         the calls inside a try region of the caller
//   virtualLong   a dispatched call with a long argument (two classes override the method)
//   otherClass    a static call into a class of its own initialisation, two longs and an int
//
// Interface calls whose receiver the compiler knows to be of an abstract class that implements
// the interface without declaring the method:
//   fromArray     the receiver read from an array of the abstract class (the class flow narrows it)
//   twoLevels     the abstract class two levels above the concrete ones
//   defaultMethod the method a default one of the interface, overridden by one subclass
//   joined        two allocations of sibling classes joined at the call
//   declared      the abstract class declares the method abstract itself (the shape that compiled)
//   subInterface  the abstract class implements a sub-interface of the method's interface
//   viaHelper     a helper taking the interface, inlined where its argument is of the abstract class
//   classTyped    the call written on the abstract class's type (an interface method reached
//                 through a class)
//   oneImplementor a default method of an interface that one loaded class implements, called on
//                 a receiver the class flow does not know
//   twoInterfaces the abstract class implements two interfaces that declare the same method
public class OrdinaryCalls {
    // ---- arguments widened at the call

    static int t1(int v) {
        if (v == 1001) throw new IllegalStateException("t1 " + v);
        if (v == 1002) throw new IllegalArgumentException("t1 " + v);
        return v + 1;
    }

    static long t3(long v, int w) {
        if (w == 1004) throw new IllegalStateException("t3 " + w);
        if (v == 1005) throw new IllegalArgumentException("t3 " + v);
        return v * 3 + w;
    }

    static long pair(long a, long b) {
        if (a == b) throw new IllegalStateException("pair " + a);
        return a * 7 - b;
    }

    static double mixed(int i, long a, double d, long b, String s) {
        if (s == null) throw new NullPointerException("mixed");
        return i + a * 2 + d / 4 + b * 3 + s.length();
    }

    static double fd(double d, long l) {
        if (l < -1000) throw new IllegalStateException("fd " + l);
        return d * 2 + l;
    }

    static long argCopy(int x) {
        long s = x;
        int y = x;
        s = t3(s, y);
        y = t1(y);
        s = t3(s, y);
        return s + y;
    }

    static long twoLongs(int x) {
        long a = x;
        long b = x + 1;
        long r = pair(a, b);
        return r + pair(b, a);
    }

    static double mixedWords(int x) {
        long a = x;
        double d = x;
        long b = x - 2;
        return mixed(x, a, d, b, "w" + x);
    }

    static double floatToDouble(int x) {
        float f = x * 0.5f;
        double d = f;
        long l = x;
        return fd(d, l);
    }

    static long callerThrows(int x) {
        if (x == 1007) throw new IllegalStateException("caller " + x);
        long s = x;
        s = t3(s, x);
        return s + t1(x);
    }

    static long manyCallees(int x) {
        long s = x;
        int y = t1(x);
        s = t3(s, y);
        int z = t1(y);
        long u = z;
        s = t3(u, (int) s);
        int w = t1(z);
        long v = w;
        return t3(v, w) + s;
    }

    long base;

    OrdinaryCalls(long base) { this.base = base; }

    long addTo(long v, int w) {
        if (w == 1009) throw new IllegalStateException("addTo " + w);
        return base + v * w;
    }

    static long instanceLong(int x) {
        OrdinaryCalls o = new OrdinaryCalls(x);
        long v = x;
        return o.addTo(v, x) + o.addTo(v + 1, x + 1);
    }

    static long inTry(int x) {
        try {
            long s = x;
            return t3(s, x) + t1(x);
        } catch (IllegalStateException e) {
            return -1;
        }
    }

    abstract static class Scaler { abstract long scale(long v, int w); }
    static class Twice extends Scaler { long scale(long v, int w) { return v * 2 + w; } }
    static class Thrice extends Scaler {
        long scale(long v, int w) {
            if (w == 1003) throw new IllegalStateException("thrice " + w);
            return v * 3 - w;
        }
    }
    static Scaler[] scalers = { new Twice(), new Thrice() };

    static long virtualLong(int x) {
        Scaler s = scalers[x & 1];
        long v = x;
        return s.scale(v, x) + s.scale(v, -x);
    }

    static class Late {
        static final long BASE = System.currentTimeMillis() > 0 ? 11 : 0;
        static long shift(int a, long v, long w) { return (v << a) + w + BASE; }
    }

    static long otherClass(int x) {
        long v = x;
        long w = x - 1;
        return Late.shift(x & 7, v, w);
    }

    // ---- interface calls on a receiver of an abstract class

    interface Shape { int area(int v); }
    abstract static class AShape implements Shape { }
    static class Tri extends AShape { public int area(int v) { return v / 2; } }
    static class Sq extends AShape { public int area(int v) { return v * v; } }

    interface Solid { int volume(int v); }
    abstract static class Upper implements Solid { }
    abstract static class Middle extends Upper { }
    static class Cube extends Middle { public int volume(int v) { return v * v * v; } }
    static class Rod extends Middle { public int volume(int v) { return v * 10; } }

    interface Priced { int price(int v); default int tax(int v) { return v / 10; } }
    abstract static class Good implements Priced { }
    static class Bread extends Good { public int price(int v) { return v + 2; } }
    static class Wine extends Good {
        public int price(int v) { return v * 4; }
        public int tax(int v) { return v / 2; }
    }

    interface Walker { int walk(int v); }
    abstract static class Legged implements Walker { public abstract int walk(int v); }
    static class Dog extends Legged { public int walk(int v) { return v * 4; } }
    static class Bird extends Legged { public int walk(int v) { return v * 2; } }

    interface Named { int size(int v); }
    interface Labelled extends Named { int mark(); }
    abstract static class Tag implements Labelled { }
    static class Small extends Tag {
        public int size(int v) { return v & 7; }
        public int mark() { return 1; }
    }
    static class Large extends Tag {
        public int size(int v) { return v | 256; }
        public int mark() { return 2; }
    }

    interface Sized { int area(int v); }
    abstract static class Both implements Shape, Sized { }
    static class Pad extends Both { public int area(int v) { return v + 100; } }
    static class Mat extends Both { public int area(int v) { return v - 100; } }

    static int twoInterfaces(int x) {
        Both[] all = { new Pad(), new Mat() };
        Shape s = all[x & 1];
        Sized z = all[(x + 1) & 1];
        return s.area(x) * 3 + z.area(x);
    }

    static int fromArray(int x) {
        AShape[] all = { new Tri(), new Sq() };
        Shape q = all[x & 1];
        return q.area(x);
    }

    static int twoLevels(int x) {
        Middle[] all = { new Cube(), new Rod() };
        Solid s = all[x & 1];
        return s.volume(x);
    }

    static int defaultMethod(int x) {
        Good[] all = { new Bread(), new Wine() };
        Priced p = all[x & 1];
        return p.price(x) + p.tax(x * 10);
    }

    static int joined(int x) {
        Shape q = (x & 1) == 0 ? new Tri() : new Sq();
        return q.area(x);
    }

    static int declared(int x) {
        Legged[] all = { new Dog(), new Bird() };
        Walker w = all[x & 1];
        return w.walk(x);
    }

    static int subInterface(int x) {
        Tag[] all = { new Small(), new Large() };
        Named n = all[x & 1];
        Labelled l = all[(x >> 1) & 1];
        return n.size(x) + l.mark();
    }

    interface Counter { default int count(int v) { return v + 5; } }
    static class OnlyCounter implements Counter { }

    static int countOf(Counter c, int x) { return c.count(x) * 2; }

    static Counter counter = new OnlyCounter();

    static int oneImplementor(int x) { return countOf(counter, x) + counter.count(-x); }

    static int areaOf(Shape s, int x) { return s.area(x) + 1; }

    static int viaHelper(int x) {
        AShape[] all = { new Sq(), new Tri() };
        return areaOf(all[x & 1], x);
    }

    static int classTyped(int x) {
        AShape[] all = { new Tri(), new Sq() };
        AShape a = all[x & 1];
        return a.area(x) - 1;
    }

    // ---- the table

    static void show(String name, int x, Object r) { System.out.println(name + "(" + x + ") = " + r); }

    static void show(String name, int x, Throwable t) {
        System.out.println(name + "(" + x + ") threw " + t.getClass().getName() + ": " + t.getMessage());
    }

    static void i_widened(int x) {
        try { show("argCopy", x, argCopy(x)); } catch (RuntimeException e) { show("argCopy", x, e); }
        try { show("twoLongs", x, twoLongs(x)); } catch (RuntimeException e) { show("twoLongs", x, e); }
        try { show("mixedWords", x, mixedWords(x)); } catch (RuntimeException e) { show("mixedWords", x, e); }
        try { show("floatToDouble", x, floatToDouble(x)); } catch (RuntimeException e) { show("floatToDouble", x, e); }
        try { show("callerThrows", x, callerThrows(x)); } catch (RuntimeException e) { show("callerThrows", x, e); }
        try { show("manyCallees", x, manyCallees(x)); } catch (RuntimeException e) { show("manyCallees", x, e); }
        try { show("instanceLong", x, instanceLong(x)); } catch (RuntimeException e) { show("instanceLong", x, e); }
        try { show("inTry", x, inTry(x)); } catch (RuntimeException e) { show("inTry", x, e); }
        try { show("virtualLong", x, virtualLong(x)); } catch (RuntimeException e) { show("virtualLong", x, e); }
        show("otherClass", x, otherClass(x));
    }

    static void i_dispatched(int x) {
        show("fromArray", x, fromArray(x));
        show("twoLevels", x, twoLevels(x));
        show("defaultMethod", x, defaultMethod(x));
        show("joined", x, joined(x));
        show("declared", x, declared(x));
        show("subInterface", x, subInterface(x));
        show("viaHelper", x, viaHelper(x));
        show("classTyped", x, classTyped(x));
        show("oneImplementor", x, oneImplementor(x));
        show("twoInterfaces", x, twoInterfaces(x));
    }

    public static void main(String[] args) {
        int[] inputs = { 3, 7, -4, 1000, 1001, 1002, 1003, 1004, 1005, 1007, 1009, -2000, 0, 2147483647 };
        for (int x : inputs)
            i_widened(x);
        for (int x = -3; x < 5; x++)
            i_dispatched(x);
    }
}
