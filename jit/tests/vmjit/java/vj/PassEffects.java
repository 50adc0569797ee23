package vj;

// One small method per quadruple pass, each compiled at its third call under the default options.
public class PassEffects {
    static int sink;
    int field = 5;
    int[] cells = {1, 2, 3, 4};

    static final class Box {
        int v;
        Box(int v) { this.v = v; }
        synchronized int get() { return v; }
        synchronized void add(int d) { v += d; }
    }

    static final class Later {
        static int base = 40 + sink;
    }

    static final class Point {
        int x, y;
    }

    // Forward copy propagation: b and c are copies of a.
    static int copyForward(int a) {
        int b = a;
        int c = b;
        return c * 3 + b;
    }

    // Backward copy propagation: the product is computed into t and copied into r, and t is
    // written again before r is read.
    static int copyBackward(int a, int b) {
        int t = a * b;
        int r = t;
        t = a - b;
        return r * t;
    }

    // A dead store: x is written and overwritten before any read.
    static int deadStore(int a) {
        int x = a * 7;
        x = a + 1;
        return x;
    }

    // Folding: k is a constant, so the branch is decided.
    static int foldBranch(int a) {
        int k = 6 * 7;
        if (k > 40)
            return a + k;
        return a - k;
    }

    // A common subexpression within a block.
    static int cseBlock(int a, int b) {
        int x = (a * b) + 1;
        int y = (a * b) + 2;
        return x ^ y;
    }

    // A common subexpression across blocks.
    static int cseBlocks(int a, int b, boolean f) {
        int x = a * b;
        if (f)
            sink++;
        return x + a * b;
    }

    // A loop invariant: a * b does not change in the loop.
    static int invariant(int[] v, int a, int b) {
        int s = 0;
        for (int i = 0; i < v.length; i++)
            s += v[i] + a * b;
        return s;
    }

    // Null checks: the same array read twice.
    static int nullRepeated(int[] v) { return v[0] + v[1] + v.length; }

    // Null checks of this.
    int nullThis() { return field + cells[0] + field; }

    // Null checks after new.
    static int nullAfterNew(int a) {
        int[] v = new int[a & 7 | 1];
        v[0] = a;
        return v[0] + v.length;
    }

    // A null check hoisted out of a loop: the loop reads p's field on every trip.
    static int nullHoisted(PassEffects p, int n) {
        int s = 0;
        for (int i = 0; i < n; i++)
            s += p.field;
        return s;
    }

    // An explicit null check: the getClass call's check on o.
    static int nullExplicit(Object o, int[] v) {
        o.getClass();
        return v.length;
    }

    // Explicit checks held by a type test: the receiver's check and the type test, which nothing
    // in the loop changes, leave the loop; the test reads the receiver's class without testing it
    // for null, so the check stays in front of it.
    interface Step {
        int step(int v);
    }

    static class Ahead implements Step {
        public int step(int v) { return v + 1; }
    }

    static int typeTestLoop(Step s, int n) {
        int t = 0;
        for (int i = 0; i < n; i++) {
            if (s instanceof Ahead)
                t += 2;
            t += s.step(i);
        }
        return t;
    }

    // Bound checks at constant indices: the check of index 3 covers 0 to 2.
    static int constIndices(int[] v) { return v[3] + v[0] + v[1] + v[2]; }

    // A cast after instanceof.
    static int castAfterInstanceof(Object o) {
        if (o instanceof String)
            return ((String) o).length();
        return -1;
    }

    // Class-initialisation checks: Later is read twice, and it is not yet initialised when the
    // method compiles (its first three calls return early).
    static int clinitTwice(int a) {
        if (a < 3)
            return a;
        return Later.base + a + Later.base;
    }

    // Scalar replacement outside loops: the point never leaves.
    static int scalar(int a, int b) {
        Point p = new Point();
        p.x = a;
        p.y = b;
        return p.x * p.y + p.x;
    }

    // An inlined synchronized callee on an object nobody else sees.
    static int lockRemoval(int a) {
        Box b = new Box(a);
        b.add(3);
        return b.get();
    }

    // An array and two objects that stay in the frame: no allocator is called.
    static int frameObjects(int a, int b) {
        int[] t = new int[4];
        Point p = new Point();
        Point q = new Point();
        t[a & 3] = a;
        t[b & 3] += b;
        Point r = a > b ? p : q;
        r.x = t[(a + b) & 3];
        r.y = r.x * 3 + t[0];
        return p.x * 31 + p.y - q.x * 7 + q.y + t[1] - t[2] + t[3];
    }

    // Arrays of every element size side by side in the frame, each filled to its last element:
    // a body laid out too small would overwrite its neighbour.
    static long frameArrays(int a) {
        long[] l = new long[2];
        byte[] b = new byte[7];
        char[] c = new char[3];
        Object[] o = new Object[2];
        short[] s = new short[5];
        for (int i = 0; i < 7; i++) {
            b[(a + i) % 7] = (byte) (a * 37 + i);
            s[(a + i) % 5] = (short) (a * 1001 - i);
            c[(a + i) % 3] = (char) ('a' + a + i);
            l[(a + i) & 1] += (long) a << (20 + i);
            o[(a + i) & 1] = i % 3 == 0 ? null : c;
        }
        long h = l[0] * 3 + l[1];
        for (int i = 0; i < 7; i++)
            h = h * 31 + b[i] + (i < 5 ? s[i] : 0) + (i < 3 ? c[i] : 0) + (i < 2 && o[i] == null ? 1 : 0);
        return h;
    }

    // Recursive, so that neither copy method has it in line.
    static int probe(int k) {
        if (k < 0)
            throw new IllegalArgumentException("negative " + k);
        return k > 1 ? probe(k - 2) + 2 : k;
    }

    // A try region around a call, then a loop outside it; copyPlain is the same without the region.
    static int copyAfterTry(int[] src, int[] dst, int k) {
        int n;
        try {
            n = probe(k);
        } catch (IllegalArgumentException e) {
            n = -1;
        }
        for (int i = 0; i < src.length; i++)
            dst[i] = src[i];
        return n;
    }

    static int copyPlain(int[] src, int[] dst, int k) {
        int n = probe(k);
        for (int i = 0; i < src.length; i++)
            dst[i] = src[i];
        return n;
    }

    public static void main(String[] args) {
        PassEffects pe = new PassEffects();
        Step ahead = new Ahead();
        int[] v = {3, 1, 4, 1, 5, 9};
        long h = 0;
        for (int i = 0; i < 4; i++) {
            h = h * 31 + copyForward(i);
            h = h * 31 + copyBackward(i, 5);
            h = h * 31 + deadStore(i);
            h = h * 31 + foldBranch(i);
            h = h * 31 + cseBlock(i, 7);
            h = h * 31 + cseBlocks(i, 9, i % 2 == 0);
            h = h * 31 + invariant(v, i, 3);
            h = h * 31 + nullRepeated(v);
            h = h * 31 + pe.nullThis();
            h = h * 31 + nullAfterNew(i);
            h = h * 31 + nullHoisted(pe, i + 1);
            h = h * 31 + nullExplicit(pe, v);
            h = h * 31 + typeTestLoop(ahead, i + 1);
            h = h * 31 + constIndices(v);
            h = h * 31 + castAfterInstanceof(i % 2 == 0 ? "abc" : (Object) v);
            h = h * 31 + clinitTwice(i);
            h = h * 31 + scalar(i, 11);
            h = h * 31 + lockRemoval(i);
            h = h * 31 + frameObjects(i, i * 7 - 5);
            h = h * 31 + frameArrays(i);
            int[] dst = new int[v.length];
            h = h * 31 + copyAfterTry(v, dst, i == 2 ? -1 : i) + dst[i];
            h = h * 31 + copyPlain(v, dst, i) + dst[5 - i];
            System.out.println(i + " " + h + " " + sink);
        }
        try {
            nullExplicit(null, v);
        } catch (NullPointerException e) {
            System.out.println("null caught");
        }
        try {
            typeTestLoop(null, 2);
        } catch (NullPointerException e) {
            System.out.println("null receiver caught");
        }
    }
}
