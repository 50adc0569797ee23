package vj;

// Interface and virtual call sites whose receivers stay the same, alternate between two classes,
// or cycle through many; receivers that change after a site has settled on one class, classes
// first loaded after the site has run, default methods, an interface method that a superclass
// implements, null receivers, recursion through interface calls and one site shared by several
// threads with different receivers. Methods named i_* run interpreted.
public class ICalls {
    interface Shape {
        int area();

        default int twice() {
            return 2 * area();
        }

        default String kind() {
            return "shape";
        }
    }

    static class Square implements Shape {
        final int s;

        Square(int s) {
            this.s = s;
        }

        public int area() {
            return s * s;
        }
    }

    static class Rect implements Shape {
        final int w, h;

        Rect(int w, int h) {
            this.w = w;
            this.h = h;
        }

        public int area() {
            return w * h;
        }

        public String kind() {
            return "rect";
        }
    }

    static class Tri implements Shape {
        final int b, h;

        Tri(int b, int h) {
            this.b = b;
            this.h = h;
        }

        public int area() {
            return b * h / 2;
        }

        public int twice() {
            return b * h;
        }
    }

    static class Ring implements Shape {
        final int r;

        Ring(int r) {
            this.r = r;
        }

        public int area() {
            return 3 * r * r - 1;
        }
    }

    static class Dot implements Shape {
        public int area() {
            return 1;
        }
    }

    // The interface method comes from the superclass, which does not implement the interface.
    static class Plate {
        public int area() {
            return 77;
        }

        public String kind() {
            return "plate";
        }
    }

    static class SubPlate extends Plate implements Shape {
    }

    // A square whose area another class computes: a subclass with the same interface.
    static class BigSquare extends Square {
        BigSquare(int s) {
            super(s);
        }

        public int area() {
            return super.area() * 100;
        }
    }

    // Loaded only when the late phase creates one, long after the sites have run.
    // An abstract class that takes three interface methods without declaring them and calls them
    // on itself: the calls name the interface's methods, whose numbers in the interface are not
    // slots of the class's method table.
    interface Gauge {
        int low();

        int mid();

        int high();
    }

    abstract static class Meter implements Gauge {
        int spread(int k) {
            int s = 0;
            for (int i = 0; i < k; i++)
                s += high() * 100 + mid() * 10;
            return s + lowest();
        }

        int lowest() {
            return low();
        }
    }

    static class Dial extends Meter {
        public int low() {
            return 1;
        }

        public int mid() {
            return 2;
        }

        public int high() {
            return 3;
        }

        public int hashCode() {
            return 77;
        }
    }

    static class Late implements Shape {
        public int area() {
            return -5;
        }

        public String kind() {
            return "late";
        }
    }

    static class LateToo extends Late {
        public int area() {
            return -6;
        }
    }

    interface Mixer {
        long mix(int a, long b, int c, int d);
    }

    static class AddMix implements Mixer {
        public long mix(int a, long b, int c, int d) {
            return a + b + c + d;
        }
    }

    static class XorMix implements Mixer {
        public long mix(int a, long b, int c, int d) {
            return (a ^ b) * 31 + c - d;
        }
    }

    // Recursion through interface calls: two implementations calling each other.
    interface Step {
        int run(Step other, int n);
    }

    static class Ping implements Step {
        public int run(Step other, int n) {
            return n <= 0 ? 0 : 1 + other.run(this, n - 1);
        }
    }

    static class Pong implements Step {
        public int run(Step other, int n) {
            return n <= 0 ? 100 : 2 + other.run(this, n - 1);
        }
    }

    // Receivers without fields: their methods compile too.
    static class One implements Shape {
        public int area() {
            return 11;
        }
    }

    static class Two implements Shape {
        public int area() {
            return 22;
        }

        public int twice() {
            return 45;
        }
    }

    static class Three extends Two {
        public int area() {
            return 33;
        }
    }

    abstract static class Animal {
        abstract int legs();

        int twiceLegs() {
            return 2 * legs();
        }
    }

    static class Bird extends Animal {
        int legs() {
            return 2;
        }
    }

    static class Cat extends Animal {
        int legs() {
            return 4;
        }
    }

    static class Ant extends Animal {
        int legs() {
            return 6;
        }
    }

    static class Spider extends Animal {
        int legs() {
            return 8;
        }
    }

    static class Snake extends Animal {
        int legs() {
            return 0;
        }
    }

    // ---------------------------------------------------------------- the call sites

    static int areaOf(Shape s) {
        return s.area();
    }

    static int twiceOf(Shape s) {
        return s.twice();
    }

    static String kindOf(Shape s) {
        return s.kind();
    }

    // A second site that sees one class first and another one later.
    static int areaAgain(Shape s) {
        return s.area();
    }

    static int sumAreas(Shape[] shapes, int times) {
        int sum = 0;
        for (int t = 0; t < times; t++)
            for (int i = 0; i < shapes.length; i++)
                sum += shapes[i].area() + t;
        return sum;
    }

    static long mixOf(Mixer m, int a, long b, int c, int d) {
        return m.mix(a, b, c, d);
    }

    static int areaOrMinus(Shape s) {
        try {
            return s.area();
        } catch (NullPointerException e) {
            return -1;
        }
    }

    static int legsOf(Animal a) {
        return a.legs();
    }

    static int i_areaOrMinus(Shape s) {
        try {
            return areaOf(s);
        } catch (NullPointerException e) {
            return -2;
        }
    }

    static int areaOrIncompatible(Shape s) {
        try {
            return s.area();
        } catch (IncompatibleClassChangeError e) {
            return i_report(e);
        }
    }

    static int i_report(Throwable e) {
        StackTraceElement[] trace = e.getStackTrace();
        System.out.println("  " + e.getClass().getName() + ": " + e.getMessage() + " at " + trace[0] + " < "
                + trace[1]);
        return -3;
    }

    static int sharedSite(Shape s, int n) {
        int sum = 0;
        for (int i = 0; i < n; i++)
            sum += s.area();
        return sum;
    }

    public static void main(String[] args) throws Exception {
        Square sq = new Square(3);
        Rect re = new Rect(2, 5);
        Shape[] many = {sq, re, new Tri(4, 3), new Ring(2), new Dot(), new SubPlate(), new BigSquare(2), new One(),
            new Two(), new Three()};

        for (int round = 0; round < 3; round++) {
            // One class only.
            int mono = 0;
            for (int i = 0; i < 300; i++)
                mono += areaOf(sq);
            // Two classes, alternating.
            int bi = 0;
            for (int i = 0; i < 300; i++)
                bi += areaOf(i % 2 == 0 ? sq : re) + twiceOf(i % 3 == 0 ? re : sq);
            // Many classes at one site, and at the loop's own site.
            int mega = 0;
            for (int i = 0; i < 700; i++)
                mega += areaOf(many[i % many.length]) * (i % 5 + 1) + twiceOf(many[(i * 3) % many.length]);
            StringBuilder kinds = new StringBuilder();
            for (int i = 0; i < many.length; i++)
                kinds.append(kindOf(many[i])).append(i + 1 < many.length ? "," : "");
            System.out.println("round " + round + ": mono " + mono + " bi " + bi + " mega " + mega + " loop "
                    + sumAreas(many, 50) + " kinds " + kinds);
        }

        // A site that settled on squares meets other classes, then squares again.
        int changed = 0;
        for (int i = 0; i < 200; i++)
            changed += areaAgain(sq);
        for (int i = 0; i < 200; i++)
            changed += areaAgain(re) * 3;
        for (int i = 0; i < 200; i++)
            changed += areaAgain(many[(i * 7) % many.length]);
        for (int i = 0; i < 200; i++)
            changed += areaAgain(sq) * 5;
        System.out.println("changed: " + changed);

        // Classes loaded only now, at sites that settled long ago.
        Shape late = new Late();
        Shape lateToo = new LateToo();
        int lateSum = 0;
        for (int i = 0; i < 100; i++)
            lateSum += areaOf(late) + areaAgain(lateToo) + twiceOf(i % 2 == 0 ? late : lateToo);
        System.out.println("late: " + lateSum + " " + kindOf(late) + " " + kindOf(lateToo) + " "
                + sumAreas(new Shape[] {late, lateToo, sq}, 10));

        // Interface methods called on an abstract class's own receiver.
        Meter meter = new Dial();
        int gauge = 0;
        for (int i = 0; i < 200; i++)
            gauge += meter.spread(i % 4);
        System.out.println("gauge: " + gauge);

        // Long words and many arguments through an interface.
        Mixer[] mixers = {new AddMix(), new XorMix()};
        long mixed = 0;
        for (int i = 0; i < 200; i++)
            mixed += mixOf(mixers[i % 2], i, 0x100000000L * i - 7, -i, i * 3);
        System.out.println("mixed: " + mixed + " " + mixOf(mixers[1], Integer.MIN_VALUE, Long.MAX_VALUE, 1, -1));

        // Recursion through interface calls.
        Ping ping = new Ping();
        Pong pong = new Pong();
        System.out.println("steps: " + ping.run(pong, 301) + " " + pong.run(ping, 300) + " " + ping.run(ping, 250));

        // Null receivers: caught by the compiled caller, and by an interpreted one.
        int nulls = 0;
        for (int i = 0; i < 60; i++) {
            Shape s = i % 3 == 0 ? null : many[i % many.length];
            nulls += areaOrMinus(s) + i_areaOrMinus(s);
        }
        try {
            twiceOf(null);
            System.out.println("no exception");
        } catch (NullPointerException e) {
            System.out.println("nulls: " + nulls + " and NullPointerException");
        }

        // Objects of a class without the interface typed as the interface.
        for (int round = 0; round < 3; round++) {
            int got = areaOrIncompatible(Impostors.shape()) + areaOrIncompatible(many[round])
                    + areaOrIncompatible(round == 1 ? Impostors.shape() : many[round + 4]);
            System.out.println("incompatible " + round + ": " + got);
        }

        // Virtual sites: one class, two, five.
        Animal[] zoo = {new Bird(), new Cat(), new Ant(), new Spider(), new Snake()};
        int legs = 0;
        for (int i = 0; i < 500; i++)
            legs += legsOf(zoo[0]) + legsOf(zoo[i % 2]) * 10 + legsOf(zoo[i % 5]) * 100 + zoo[i % 5].twiceLegs();
        System.out.println("legs: " + legs);

        // One site, four threads, each with its own receivers.
        final Shape[][] perThread = {{sq}, {re}, {new Tri(6, 4), new Dot()}, {new Ring(3), new SubPlate(), sq}};
        final int[] sums = new int[perThread.length];
        Thread[] threads = new Thread[perThread.length];
        for (int t = 0; t < threads.length; t++) {
            final int k = t;
            threads[t] = new Thread(() -> {
                int sum = 0;
                for (int i = 0; i < 400; i++)
                    sum += sharedSite(perThread[k][i % perThread[k].length], 3);
                sums[k] = sum;
            });
        }
        for (Thread th : threads)
            th.start();
        for (Thread th : threads)
            th.join();
        System.out.println("threads: " + sums[0] + " " + sums[1] + " " + sums[2] + " " + sums[3]);
    }
}
