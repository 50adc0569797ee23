package tf;

// The differential program of type flow and the check eliminations: every method runs often
// enough to be compiled, with arguments that fault only now and then (an index out of bounds
// on the last round, a reference that is null once in a thousand calls), values at the limits
// of byte and int, and counters that wrap past the largest int. What it prints is what the
// reference runtime prints, exceptions included.
public class Diff {
    static final class Box {
        int v;
        Box(int v) { this.v = v; }
        int take(Box other) { return other == null ? -1 : other.v; }

        void nothing() {
        }
    }

    static int sumTo(int[] a, int n) {
        int s = 0;
        for (int i = 0; i <= n; i++)
            s += a[i];
        return s;
    }

    static int pairs(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += a[i];
            s += a[i + 1];
        }
        return s;
    }

    static int backwards(int[] a) {
        int s = 0;
        int i = a.length - 1;
        while (i >= 0) {
            s += a[i] * 3;
            i--;
        }
        return s + a[0];
    }

    // The increment moves the index past the accessed element: the second access is not
    // proven by the first, and throws for an array of one element.
    static int g(int[] a, int j, boolean p, boolean q) {
        int s = a[j];
        if (p)
            s += 1;
        j++;
        s += a[j];
        if (q)
            s += 2;
        return s;
    }

    static int len(String s, int k) {
        int n = s.length();
        if (k > 0)
            n += s.hashCode() & 7;
        return n + s.length();
    }

    // Calls of an empty method that only check their receiver
    static int ignoredCalls(Box b, int k) {
        b.nothing();
        int s = k;
        if (k > 2)
            s++;
        b.nothing();
        b.nothing();
        return s + b.v;
    }

    static int fieldTwice(Box b, int k) {
        int v = b.v;
        if (k > 2)
            v++;
        return v + b.v;
    }

    static int sumBoxes(Box[] bs) {
        int s = 0;
        for (int i = 0; i < bs.length; i++) {
            Box b = bs[i];
            s += b.v;
            if (b != null)
                s += b.v;
        }
        return s;
    }

    // The receiver's local is set to null while the receiver is on the stack: the later use
    // of the local must still be checked.
    static int reassignReceiver(Box b, int k) {
        int r = 0;
        if (k > 1)
            r++;
        r += b.take(b = null);
        if (k > 2)
            r++;
        return r + b.v;
    }

    static int reassignHere(Box b, int k) {
        int r = 0;
        if (k > 1)
            r++;
        r += b.take(b = null);
        r += b.v;
        if (k > 2)
            r++;
        return r;
    }

    static int byteOf(int x) {
        int s = 0;
        for (int k = 0; k < 3; k++) {
            byte b = (byte) x;
            s += b;
            if (b < 0)
                s += 1000;
        }
        return s;
    }

    static int absOf(int x) {
        int s = 0;
        for (int k = 0; k < 2; k++) {
            int a = Math.abs(x);
            if (a < 0)
                s += 7;
            s += a & 15;
        }
        return s;
    }

    static int negOf(int x) {
        int s = 0;
        for (int k = 0; k < 2; k++) {
            int a = -x;
            if (a < 0)
                s += 5;
        }
        return s;
    }

    static int wrapBy(int start, int n) {
        int i = start;
        for (int k = 0; k < n; k++)
            i += 1000000;
        return i > start ? 1 : (i < 0 ? -1 : 0);
    }

    static int countPast(int n) {
        int c = Integer.MAX_VALUE - 3;
        for (int k = 0; k < n; k++)
            c++;
        if (c + 1 > 0)
            return 1;
        return c < 0 ? -1 : 0;
    }

    static int plusCompare(int x, int n) {
        int s = 0;
        for (int k = 0; k < n; k++) {
            if (x + 10 < 5)
                s++;
        }
        return s;
    }

    static int byteCompare(byte[] b, int i) {
        int s = 0;
        for (int k = 0; k < 2; k++) {
            if (b[i] < 128)
                s++;
        }
        return s;
    }

    static int shortMix(short x, char c) {
        int s = 0;
        for (int k = 0; k < 2; k++) {
            s += (short) (x + c);
            s += (char) (x - 1);
        }
        return s;
    }

    static int constLoop(int n) {
        int seven = 7;
        int s = 0;
        for (int k = 0; k < n; k++)
            s += seven * k;
        return s;
    }

    static void run(String name, java.util.function.IntSupplier f) {
        try {
            System.out.println(name + " " + f.getAsInt());
        } catch (RuntimeException e) {
            System.out.println(name + " threw " + e.getClass().getName());
        }
    }

    public static void main(String[] args) {
        int[] ten = new int[10];
        for (int i = 0; i < ten.length; i++)
            ten[i] = i * i;
        Box[] boxes = {new Box(1), new Box(2), null, new Box(4)};
        byte[] bytes = {-128, -1, 0, 1, 127};
        long total = 0;
        for (int r = 0; r < 2000; r++) {
            try {
                total += sumTo(ten, r % 10);
                total += pairs(ten, r % 9);
                total += backwards(ten);
                total += g(ten, r % 9, (r & 1) != 0, (r & 2) != 0);
                total += len((r % 1000) == 999 ? null : "abc" + (r & 3), r & 1);
            } catch (RuntimeException e) {
                System.out.println("round " + r + " threw " + e.getClass().getName());
            }
            total += fieldTwice(new Box(r), r & 3);
            try {
                total += ignoredCalls((r % 1000) == 998 ? null : new Box(r), r & 3);
            } catch (NullPointerException e) {
                System.out.println("round " + r + " ignoredCalls threw");
            }
            total += new Box(r).take(new Box(r & 7));
            try {
                total += reassignReceiver(new Box(r), r & 3) + reassignHere(new Box(r), r & 3);
            } catch (NullPointerException e) {
                total += 11;
            }
            total += byteOf(r * 37) + absOf(r - 1000) + negOf(r) + wrapBy(r, r & 7);
            total += countPast(r & 7) + plusCompare(r - 20, 2) + byteCompare(bytes, r % 5);
            total += shortMix((short) (r * 101), (char) (r * 77)) + constLoop(r & 15);
        }
        System.out.println("total " + total);
        run("sumTo last", () -> sumTo(ten, 10));
        run("g counterexample", () -> g(new int[1], 0, false, false));
        run("g fits", () -> g(new int[2], 0, true, true));
        run("sumBoxes", () -> sumBoxes(boxes));
        run("reassignReceiver", () -> reassignReceiver(new Box(3), 3));
        run("reassignHere", () -> reassignHere(new Box(3), 0));
        run("len null", () -> len(null, 1));
        run("byteOf 200", () -> byteOf(200));
        run("byteOf -129", () -> byteOf(-129));
        run("byteOf 127", () -> byteOf(127));
        run("absOf MIN", () -> absOf(Integer.MIN_VALUE));
        run("absOf MIN+1", () -> absOf(Integer.MIN_VALUE + 1));
        run("negOf MIN", () -> negOf(Integer.MIN_VALUE));
        run("wrapBy MAX-5", () -> wrapBy(Integer.MAX_VALUE - 5, 3));
        run("wrapBy 2147", () -> wrapBy(2147, 2200));
        run("countPast 3", () -> countPast(3));
        run("countPast 4", () -> countPast(4));
        run("plusCompare MAX", () -> plusCompare(Integer.MAX_VALUE, 3));
        run("byteCompare bad index", () -> byteCompare(bytes, 5));
        run("byteCompare null", () -> byteCompare(null, 0));
        run("shortMix limits", () -> shortMix(Short.MIN_VALUE, Character.MAX_VALUE));
    }
}
