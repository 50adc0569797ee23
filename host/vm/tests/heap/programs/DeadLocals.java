// Run with -Xmx16m: what only a dead local still names is collected; what a handler reads stays.
// Each shape is a method of its own.
public class DeadLocals {
    static Object[] chain(int links) {
        Object[] c = null;
        for (int i = 0; i < links; i++) {
            Object[] n = new Object[1000];
            n[0] = c;
            c = n;
        }
        return c;
    }

    // a chain built until the heap is full, then a new array once the handler has run
    static String caught() {
        boolean caught = false;
        try {
            Object[] c = null;
            while (true) {
                Object[] n = new Object[1000];
                n[0] = c;
                c = n;
            }
        } catch (OutOfMemoryError e) {
            caught = true;
        }
        Object[] big = new Object[100000];
        return "caught " + caught + ", allocated " + big.length;
    }

    // the chain's local and an int share a slot: dead where the branches join
    static String joined(boolean build) {
        int r;
        if (build) {
            Object[] c = chain(2300);
            r = c.length;
        } else {
            int x = 5;
            r = x;
        }
        Object[] big = new Object[2300000];
        return "joined " + r + ", allocated " + big.length;
    }

    // a local only the handler reads stays whole through the collections of the try region
    static String readByHandler() {
        int[] keep = new int[100000];
        for (int i = 0; i < keep.length; i++) {
            keep[i] = i * 3;
        }
        try {
            Object[] c = null;
            while (true) {
                Object[] n = new Object[1000];
                n[0] = c;
                c = n;
            }
        } catch (OutOfMemoryError e) {
            int same = 0;
            for (int i = 0; i < keep.length; i++) {
                if (keep[i] == i * 3) {
                    same++;
                }
            }
            return "handler read " + same;
        }
    }

    // each shape three times (compiled at its first call, or at its third), main without a loop
    public static void main(String[] args) {
        System.out.println(caught());
        System.out.println(joined(true));
        System.out.println(readByHandler());
        System.out.println(caught());
        System.out.println(joined(true));
        System.out.println(readByHandler());
        System.out.println(caught());
        System.out.println(joined(true));
        System.out.println(readByHandler());
    }
}
