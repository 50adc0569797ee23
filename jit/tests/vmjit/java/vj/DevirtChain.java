package vj;

// Guarded calls that follow one another, and a call whose receiver is made by a guarded call.
// chain makes three guarded calls in a row with field work between them; build's receiver comes
// from a maker inlined behind a guard (an object made by `new` on the guarded path, any Shape on
// the slow one). Classes that override the targets arrive later, by Class.forName and by `new`,
// and every call of chain and build must then reach the override.
public class DevirtChain {
    static class Cell {
        int v;
        Cell(int v) { this.v = v; }
        int weight() { return v + 1; }
        int scale() { return v * 3; }
        int mix(int a, int b) { return v * a - b; }
        int tilt(int a, int b) { return (v + a) * b; }
    }

    // Loaded by name once blend is compiled: overrides both of its calls.
    static class TwistCell extends Cell {
        public TwistCell() { super(3); }
        int mix(int a, int b) { return a + b + 1000; }
        int tilt(int a, int b) { return a - b - 1000; }
    }

    // Loaded by name once chain is compiled: overrides the middle call only.
    static class HeavyCell extends Cell {
        public HeavyCell() { super(5); }
        int scale() { return -v; }
    }

    // Made by `new` once chain is compiled: overrides the first call.
    static class LightCell extends Cell {
        LightCell(int v) { super(v); }
        int weight() { return v - 100; }
    }

    abstract static class Shape {
        int n;
        Shape(int n) { this.n = n; }
        abstract int area();
    }

    static class Square extends Shape {
        Square(int n) { super(n); }
        int area() { return n * n; }
    }

    static class Maker {
        Shape make(int n) { return new Square(n); }
    }

    // Loaded by name once build is compiled: makes other shapes.
    static class RoundMaker extends Maker {
        public RoundMaker() { }
        Shape make(int n) { return new Round(n); }
    }

    static class Round extends Shape {
        Round(int n) { super(n); }
        int area() { return 3 * n * n + 1; }
    }

    // Too large to inline: its call is made direct behind a guard, and the shape it makes reaches
    // the caller through the join of the direct and the dispatched call.
    static class Factory {
        Shape make(int n) {
            int k = n;
            for (int i = 0; i < 4; i++) {
                k = k * 31 + i;
                k ^= k >>> 7;
                k += (k << 3) - i;
                k ^= k >>> 11;
                k = k * 17 + (k >>> 5);
                k ^= k << 9;
                k -= k >>> 13;
                k = k * 29 + 7;
            }
            int j = k;
            for (int i = 0; i < 3; i++) {
                j = j * 13 + (j >>> 3);
                j ^= j << 5;
                j += k >>> (i + 1);
                j ^= j >>> 17;
                j = j * 7 - i;
            }
            return (j ^ k) == 0x7fffffff ? new Round(n) : new Square(n);
        }
    }

    // Loaded by name once produce is compiled.
    static class RoundFactory extends Factory {
        public RoundFactory() { }
        Shape make(int n) { return new Round(n + 1); }
    }

    static int produce(Factory[] fs, int n) {
        Shape s = fs[0].make(n);
        return s.n * 5 + s.area();
    }

    // Three guarded calls in a row, the receivers loaded from an array between them.
    static int chain(Cell[] cs) {
        int a = cs[0].weight() * 10;
        int b = cs[1].scale() + a;
        return cs[2].weight() + b * 7;
    }

    // A guarded call whose join branches to one of two more guarded calls.
    static int pick(Cell[] cs) {
        int a = cs[0].weight();
        int r;
        if (a > 6)
            r = cs[1].scale();
        else
            r = cs[2].weight() * 5;
        return r + a;
    }

    // A guarded call in a loop whose join branches to a second guarded call or out of the loop.
    static int pickLoop(Cell[] cs, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int a = cs[0].weight() + 3 - i;
            if (a > 6)
                s += cs[2].scale();
            else
                break;
            s += i;
        }
        return s;
    }

    // pick's shape in a try region whose handler catches a null receiver.
    static int pickTry(Cell[] cs) {
        try {
            int a = cs[0].weight();
            int r;
            if (a > 6)
                r = cs[1].scale();
            else
                r = cs[2].weight() * 5;
            return r + a;
        } catch (NullPointerException e) {
            return -1;
        }
    }

    // Too large to inline: a call that stays in the join's code.
    static int spread(int a) {
        int k = a;
        for (int i = 0; i < 3; i++) {
            k = k * 31 + i;
            k ^= k >>> 7;
            k += (k << 3) - i;
            k ^= k >>> 11;
            k = k * 17 + (k >>> 5);
            k ^= k << 9;
            k -= k >>> 13;
            k = k * 29 + 7;
            k ^= k >>> 3;
            k = k * 13 + (k >>> 17);
        }
        return (k & 15) + a;
    }

    // pick's shape with a call in the join's code: the slow path's copy of the join makes it too.
    static int pickCall(Cell[] cs) {
        int a = cs[0].weight();
        int r;
        if (spread(a) - a > 5)
            r = cs[1].scale();
        else
            r = cs[2].weight() * 5;
        return r + a;
    }

    static int counter;

    // Two guarded calls on a receiver held in a local: the first one's arguments store to a
    // static, so they run once before its guard and stay on the stack across it; the second
    // one's argument pushes are repeated on both paths after its guard.
    static int blend(Cell c, int k) {
        int r = c.tilt(counter++, k);
        return r * 3 + c.mix(k, k + 1);
    }

    static int measure(Shape s) {
        return s.area() + 1;
    }

    // The shape comes from a guarded call; measure's call on it is decided once measure is
    // inlined, by the classes that reach it.
    static int build(Maker[] ms, int n) {
        Shape s = ms[0].make(n);
        return measure(s);
    }

    static Object i_make(String name) {
        try {
            return Class.forName(name).newInstance();
        } catch (Exception e) {
            return e;
        }
    }

    static class Holder {
        Cell cell;
        Holder(Cell c) { cell = c; }
        // A receiver read from a field of this.
        int viaField(int k) { return this.cell.mix(k, counter++); }
    }

    static int fetches;

    // Too large to inline: its result is the receiver of a guarded call.
    static Cell fetch(Cell[] cs, int i) {
        fetches++;
        int k = i;
        for (int j = 0; j < 3; j++) {
            k = k * 31 + j;
            k ^= k >>> 7;
            k += (k << 3) - j;
            k ^= k >>> 11;
            k = k * 17 + (k >>> 5);
            k ^= k << 9;
            k -= k >>> 13;
            k = k * 29 + 7;
        }
        return cs[k & 1];
    }

    // Guarded calls whose receivers are computed (an array element, a call's result, a field)
    // or loaded from a local the arguments assign: each receiver is made once, and the argument
    // code, which bumps a counter, runs once.
    static int hold(Cell[] cs, Holder h, Cell c, int k) {
        int a = cs[k & 1].mix(k, counter++);
        int b = fetch(cs, k).tilt(a, counter++);
        int d = h.cell.mix(b, counter++);
        int e = c.tilt(k, (c = cs[0]).v + counter++);
        return a + b * 3 + d * 5 + e * 7 + c.v;
    }

    // A guarded call among the arguments of another whose receiver is an array element: the inner
    // call's code must leave the outer receiver alone.
    static int nest(Cell[] cs, Holder h, int k) {
        return cs[k & 1].mix(h.cell.tilt(k, counter++), counter++);
    }

    // Typed Object, so that verifying this class loads none of the overriding classes.
    static Object i_light(int v) { return new LightCell(v); }

    public static void main(String[] args) {
        Cell a = new Cell(4), b = new Cell(7), c = new Cell(2);
        Cell[] abc = {a, b, c};
        for (int i = 0; i < 4; i++)
            System.out.println("chain " + chain(abc));
        for (int i = 0; i < 4; i++)
            System.out.println("pick " + pick(abc) + " " + pick(new Cell[] {b, a, c}));
        Cell[] bac = {b, a, c}, cab = {c, a, b}, nac = {null, a, c};
        for (int i = 0; i < 4; i++)
            System.out.println("pickLoop " + pickLoop(abc, 5) + " " + pickLoop(bac, 3) + " " + pickLoop(abc, 400)
                               + " pickTry " + pickTry(abc) + " " + pickTry(bac) + " " + pickTry(nac)
                               + " pickCall " + pickCall(abc) + " " + pickCall(bac) + " " + pickCall(cab));
        Cell heavy = (Cell) i_make("vj.DevirtChain$HeavyCell");
        Cell[] hbc = {heavy, b, c}, ahc = {a, heavy, c}, abh = {a, b, heavy};
        System.out.println("chain heavy " + chain(hbc) + " " + chain(ahc) + " " + chain(abh) + " " + chain(abc));
        Cell light = (Cell) i_light(9);
        Cell[] lbc = {light, b, c}, alc = {a, light, c}, abl = {a, b, light};
        System.out.println("chain light " + chain(lbc) + " " + chain(alc) + " " + chain(abl) + " " + chain(abc));
        System.out.println("pick " + pick(hbc) + " " + pick(new Cell[] {b, heavy, c}) + " " + pick(lbc) + " "
                           + pick(new Cell[] {b, light, c}) + " " + pick(abl) + " " + pick(abc));
        Cell[] bhc = {b, heavy, c}, blc = {b, light, c}, chl = {c, heavy, light};
        for (Cell[] cs : new Cell[][] {hbc, bhc, abh, lbc, blc, abl, abc, chl})
            System.out.println("pickLoop " + pickLoop(cs, 4) + " " + pickLoop(cs, 300) + " pickTry " + pickTry(cs)
                               + " pickCall " + pickCall(cs));
        System.out.println("pickTry null " + pickTry(new Cell[] {null, heavy, light}));

        Maker[] m = {new Maker()};
        int t = 0;
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 50; j++)
                t += build(m, j);
            System.out.println("build " + t);
        }
        Maker[] round = {(Maker) i_make("vj.DevirtChain$RoundMaker")};
        System.out.println("build round " + build(round, 3) + " square " + build(m, 3));
        int u = 0;
        for (int j = 0; j < 50; j++)
            u += build((j & 1) == 0 ? round : m, j);
        System.out.println("build mixed " + u);

        int y = 0;
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 50; j++)
                y += blend(a, j);
            System.out.println("blend " + y + " " + counter);
        }
        try {
            blend(null, 1);
        } catch (NullPointerException e) {
            System.out.println("blend null " + counter);
        }
        Holder ha = new Holder(a), hb = new Holder(b);
        int z = 0;
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 50; j++)
                z += hold(abc, (j & 1) == 0 ? ha : hb, c, j) + ha.viaField(j);
            System.out.println("hold " + z + " " + counter + " " + fetches);
        }
        for (Cell[] cs : new Cell[][] {{null, b}, {a, null}}) {
            try {
                hold(cs, ha, c, 0);
            } catch (NullPointerException e) {
                System.out.println("hold null " + counter + " " + fetches);
            }
        }
        try {
            hold(abc, new Holder(null), c, 1);
        } catch (NullPointerException e) {
            System.out.println("hold null field " + counter + " " + fetches);
        }
        // A null receiver loaded from a local that its own arguments assign: the arguments run
        // (counter bumped, c assigned a cell) before the call throws.
        try {
            hold(abc, ha, null, 1);
        } catch (NullPointerException e) {
            System.out.println("hold null receiver " + counter + " " + fetches);
        }
        // fetch picks the other element for k = 1: the receiver made by a call is null.
        try {
            hold(new Cell[] {null, b}, ha, c, 1);
        } catch (NullPointerException e) {
            System.out.println("hold null result " + counter + " " + fetches);
        }
        int q = 0;
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 50; j++)
                q += nest(abc, (j & 1) == 0 ? ha : hb, j);
            System.out.println("nest " + q + " " + counter);
        }
        for (Cell[] cs : new Cell[][] {{null, b}, {a, null}}) {
            try {
                nest(cs, hb, 0);
            } catch (NullPointerException e) {
                System.out.println("nest null " + counter);
            }
        }
        try {
            nest(abc, new Holder(null), 1);
        } catch (NullPointerException e) {
            System.out.println("nest null field " + counter);
        }
        Cell twist = (Cell) i_make("vj.DevirtChain$TwistCell");
        Holder ht = new Holder(twist);
        Cell[] ta = {twist, a}, at = {a, twist};
        System.out.println("hold twist " + hold(ta, ha, c, 2) + " " + hold(at, ht, twist, 3) + " " + hold(ta, ht, c, 4)
                           + " " + ht.viaField(5) + " " + hold(abc, ha, c, 6) + " " + counter + " " + fetches);
        try {
            hold(ta, ht, null, 7);
        } catch (NullPointerException e) {
            System.out.println("hold twist null receiver " + counter + " " + fetches);
        }
        System.out.println("nest twist " + nest(ta, ha, 2) + " " + nest(at, ht, 3) + " " + nest(ta, ht, 4) + " " + counter);
        System.out.println("blend twist " + blend(twist, 4) + " " + blend(b, 4) + " " + counter);

        Factory[] f = {new Factory()};
        int w = 0;
        for (int i = 0; i < 4; i++) {
            for (int j = 0; j < 50; j++)
                w += produce(f, j);
            System.out.println("produce " + w);
        }
        Factory[] rf = {(Factory) i_make("vj.DevirtChain$RoundFactory")};
        System.out.println("produce round " + produce(rf, 3) + " square " + produce(f, 3));
        int x = 0;
        for (int j = 0; j < 50; j++)
            x += produce((j & 1) == 0 ? rf : f, j);
        System.out.println("produce mixed " + x);
    }
}
