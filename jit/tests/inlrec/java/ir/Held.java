package ir;

// Dispatched calls with one target whose receivers are made in different ways: an array element,
// a field (of `this` too), a local that the arguments assign again, a local left alone, the result
// of a guarded call, and a call among the arguments of another.
public class Held {
    static class Cell {
        int v;
        Cell(int v) { this.v = v; }
        int mix(int a, int b) { return v * a - b; }
    }

    static class Holder {
        Cell cell;
        Holder(Cell c) { cell = c; }
        Cell get() { return cell; }
        int via(int k) { return this.cell.mix(k, n++); }
    }

    static int n;

    static int elem(Cell[] cs, int k) { return cs[k & 1].mix(k, n++); }

    static int field(Holder h, int k) { return h.cell.mix(k, n++); }

    static int reassign(Cell c, Cell[] cs, int k) { return c.mix(k, (c = cs[0]).v + n++); }

    static int local(Cell c, int k) { return c.mix(k, n++); }

    static int viaGet(Holder h, int k) { return h.get().mix(k, n++); }

    static int nested(Cell[] cs, Holder h, int k) { return cs[k & 1].mix(h.cell.mix(k, n++), n++); }

    static int warm(int r) {
        Cell[] cs = {new Cell(2), new Cell(3)};
        Holder h = new Holder(cs[1]);
        int s = 0;
        for (int i = 0; i < r; i++)
            s += elem(cs, i) + field(h, i) + reassign(cs[1], cs, i) + local(cs[0], i) + nested(cs, h, i) + h.via(i) + viaGet(h, i);
        return s;
    }
}
