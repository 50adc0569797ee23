package vj;

// A reference stored before a loop and overwritten in a try region whose only instructions are an
// allocation and the constructor's field stores, the handler taking the old reference on: the
// quadruple passes take the allocation to throw nothing and drop the first store as dead, while
// the DAG optimizer reads the slot at the allocation for the handler. A loop entered from the
// interpreter is moved into a copy that the method's entry also reaches (through a test that never
// branches): the copy's header joins the interpreter's value with none.
public class TransferAllocHandler {
    static class Box {
        int v;
        Box(int v) { this.v = v; }
    }

    static int si = 1;
    static char[] chars = new char[40];

    // Nested counted loops, then the allocation in the try region.
    static int nested(int n) {
        Box o = new Box(3);
        int k = 0;
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < 1; j++)
                k += j + i;
        }
        try {
            o = new Box(7);
        } catch (Throwable e) {
        }
        return o.v + k;
    }

    // The same with a long and a char array stored in the loops, an array allocation that can
    // fail after the object's in the try region, and a handler and a finally block writing locals.
    long mixed(int p) {
        int i1 = 0, i2;
        long l3 = 0L;
        Box o = new Box(21);
        for (i2 = 3; i2 < (p & 63); i2++) {
            for (i1 = 4; i1 >= 4; i1--) {
                if (14L != (l3 << p))
                    continue;
                chars[27] = (char) ((16 << p) + (si ^ i1));
            }
        }
        try {
            o = new Box(p);
            l3 ^= new int[(si - p) % 5].length;
        } catch (Throwable e) {
            p ^= -32768;
            l3 -= -23;
        } finally {
            l3++;
        }
        System.out.println("mixed p=" + p + " i1=" + i1 + " i2=" + i2 + " l3=" + l3 + " o=" + o.v);
        return p + i1 + i2 + l3;
    }

    public static void main(String[] args) {
        TransferAllocHandler t = new TransferAllocHandler();
        for (int k = 0; k < 3; k++) {
            System.out.println("nested returns " + nested(k == 0 ? 100 : k == 1 ? 0 : 7));
            System.out.println("mixed returns " + t.mixed(k == 0 ? 127 : k == 1 ? -18 : 13));
        }
    }
}
