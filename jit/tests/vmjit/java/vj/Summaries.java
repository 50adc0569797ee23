package vj;

// Objects made in a method and handed to small callees: callees that only read their argument,
// store it into another argument's field, return it, return what they read from it, store it
// into a static, throw it inside another object on a rare path, or store it into a static in a
// handler; the callers' objects then stay or escape with what the callee does. Each caller
// allocates outside any loop and runs many times from a driver while the collector runs; a
// later round checks that what escaped still holds its values. Helpers named i_* stay
// interpreted.
public class Summaries {
    static final class Box {
        int v;
        Object ref;
        Box(int v) { this.v = v; }
    }

    static final class Holder extends RuntimeException {
        final Box box;
        Holder(Box box) { this.box = box; }
    }

    // A receiver of one class until a subclass, loaded late, publishes what it is handed.
    static class Taker {
        void take(Box b) { b.v++; }
    }
    static class LateTaker extends Taker {
        void take(Box b) { late = b; }
    }

    static Object sink;
    static Box kept, pub, late, split;
    static Taker taker = new Taker();
    static Box[] saved = new Box[8];

    static void i_gc() { System.gc(); }
    static Taker i_lateTaker() { return new LateTaker(); }

    // Compiles the callees (and the constructors) before their callers.
    static void i_warm() {
        Box b = new Box(1), c = new Box(2);
        read(b);
        link(b, c);
        same(b);
        field(b);
        fresh(3);
        rare(b, 0);
        handler(b, 0);
        new Summaries().twice(b);
        taker.take(c);
        split(b, c);
    }

    // The callees.
    static int read(Box b) { return b.v * 3 + 1; }
    static void link(Box from, Object to) { from.ref = to; }
    static Box same(Box b) { return b; }
    static void publish(Box b) { pub = b; }
    static void split(Box keep, Box away) {
        keep.v++;
        away.ref = keep.ref;
        split = away;
    }
    static Object field(Box b) { return b.ref; }
    static Box fresh(int v) { return new Box(v); }
    static void rare(Box b, int i) {
        if (i % 211 == 200)
            throw new Holder(b);
    }
    static void handler(Box b, int i) {
        try {
            if (i % 97 == 90)
                throw new IllegalStateException();
        } catch (IllegalStateException e) {
            sink = b;
        }
    }
    private int twice(Box b) { return b.v * 2; }
    // Not warmed: compiled only after its caller.
    static int readCold(Box b) { return b.v * 5 - 2; }

    // The callers.
    static int stays(int i) {
        Box b = new Box(i);
        return read(b) + read(b);
    }
    static int coldCallee(int i) {
        Box b = new Box(i);
        return readCold(b);
    }
    static int linked(int i) {
        Box a = new Box(i);
        Box b = new Box(i + 1);
        link(a, b);
        return ((Box) a.ref).v + a.v;
    }
    static int linkedThenKept(int i) {
        Box a = new Box(i);
        Box b = new Box(i * 5);
        link(a, b);
        if ((i & 3) == 0)
            kept = a;
        return a.v;
    }
    static int returned(int i) {
        Box b = new Box(i * 7);
        Box c = same(b);
        if ((i & 7) == 1)
            sink = c;
        return c.v;
    }
    static int published(int i) {
        Box b = new Box(i * 11);
        publish(b);
        return b.v;
    }
    static int readBack(int i) {
        Box a = new Box(i);
        a.ref = new Box(i * 13);
        Object r = field(a);
        if ((i & 15) == 3)
            saved[(i >> 4) & 7] = (Box) r;
        return ((Box) r).v;
    }
    static int madeByCallee(int i) {
        Box a = new Box(i);
        Box h = fresh(i * 17);
        link(a, h);
        i_gc();
        return ((Box) a.ref).v + a.v;
    }
    static int thrown(int i) {
        Box b = new Box(i * 19);
        try {
            rare(b, i);
        } catch (Holder h) {
            sink = h;
        }
        return b.v;
    }
    static int handled(int i) {
        Box b = new Box(i * 23);
        handler(b, i);
        return b.v;
    }
    int instance(int i) {
        Box b = new Box(i * 29);
        return twice(b);
    }
    static int throwable(int i) {
        Throwable t = new Throwable("t" + (i & 3));
        Throwable u = t.fillInStackTrace();
        if ((i & 31) == 5)
            sink = u;
        return u.getMessage().length();
    }
    static int halfEscapes(int i) {
        Box a = new Box(i);
        Box b = new Box(i * 37);
        split(a, b);
        return a.v;
    }
    static int viaVirtual(int i) {
        Box b = new Box(i * 31);
        taker.take(b);
        return b.v;
    }
    static int noise(int i) {
        Box a = new Box(-i), b = new Box(-2 * i), c = new Box(-3 * i);
        link(a, b);
        link(b, c);
        return a.v + b.v + c.v;
    }

    static long round(int n) {
        long s = 0;
        Summaries me = new Summaries();
        for (int i = 0; i < n; i++) {
            s += stays(i);
            s += linked(i);
            s += linkedThenKept(i);
            s += returned(i);
            s += published(i);
            s += readBack(i);
            if ((i & 63) == 0)
                s += madeByCallee(i);
            s += thrown(i);
            s += handled(i);
            s += me.instance(i);
            if ((i & 7) == 0)
                s += throwable(i);
            s += noise(i);
            s += viaVirtual(i);
            s += halfEscapes(i);
            s += coldCallee(i);
            if ((i & 255) == 0)
                i_gc();
        }
        return s;
    }

    static String escaped() {
        StringBuilder sb = new StringBuilder();
        sb.append("kept=").append(kept.v).append(" pub=").append(pub.v);
        Object r = kept.ref;
        sb.append(" kept.ref=").append(r == null ? "null" : String.valueOf(((Box) r).v));
        Object o = sink;
        if (o instanceof Box)
            sb.append(" sink box=").append(((Box) o).v);
        else if (o instanceof Holder)
            sb.append(" sink holder=").append(((Holder) o).box.v);
        else if (o instanceof Throwable)
            sb.append(" sink throwable=").append(((Throwable) o).getMessage());
        sb.append(" split=").append(split.v);
        sb.append(" late=").append(late == null ? "-" : String.valueOf(late.v));
        for (Box b : saved)
            sb.append(' ').append(b == null ? "-" : String.valueOf(b.v));
        return sb.toString();
    }

    public static void main(String[] args) {
        for (int i = 0; i < 4; i++)
            i_warm();
        for (int r = 0; r < 6; r++) {
            if (r == 3)
                taker = i_lateTaker();
            long s = round(400 + r * 100);
            // Calls that overwrite the frames of the callers above.
            long t = 0;
            for (int i = 0; i < 300; i++)
                t += noise(i) + stays(i);
            System.out.println("round " + r + ": " + s + " " + t + " " + escaped());
        }
    }
}
