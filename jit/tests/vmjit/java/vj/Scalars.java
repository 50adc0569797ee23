package vj;

// Small objects that never leave their method, in loops while the collector runs: value objects
// whose fields are written before they are read, objects read before any write, long and double
// fields, an object read in a handler, and sites whose earlier objects are still in use when the
// next one is made (a previous object kept in a variable, a chain of objects linked through a
// field), and a small array whose elements are written before they are read. Helpers named i_*
// stay interpreted.
public class Scalars {
    static final class Point {
        int x, y;
        Point(int x, int y) { this.x = x; this.y = y; }
        int dot(Point o) { return x * o.x + y * o.y; }
    }

    static final class Wide {
        long l;
        double d;
        int tag;
        Wide(long l, double d) { this.l = l; this.d = d; }
    }

    static final class Acc {
        int total;
        int count;
    }

    static final class Node {
        int v;
        Node next;
        Node(int v) { this.v = v; }
    }

    static void i_gc() { System.gc(); }
    static boolean i_rare(int i) { return i % 97 == 13; }

    static int points(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            Point p = new Point(i, i * 2);
            Point q = new Point(p.y + 1, p.x - 1);
            s += p.dot(q) ^ q.x;
            if ((i & 127) == 0)
                i_gc();
        }
        return s;
    }

    static int previous(int n) {
        int s = 0;
        Point prev = null;
        for (int i = 0; i < n; i++) {
            Point p = new Point(i, -i);
            if (prev != null)
                s += prev.x * 3 + p.x;
            prev = p;
            if ((i & 63) == 0)
                i_gc();
        }
        return s;
    }

    static int chain(int n) {
        Node head = null;
        for (int i = 0; i < n; i++) {
            Node x = new Node(i);
            x.next = head;
            head = x;
        }
        int s = 0, len = 0;
        for (Node x = head; x != null && len <= n; x = x.next) {
            s = s * 31 + x.v;
            len++;
        }
        return s + len;
    }

    static int counted(int n) {
        Acc a = new Acc();
        for (int i = 0; i < n; i++) {
            a.total += i;
            a.count++;
        }
        return a.total * 7 + a.count;
    }

    static long wide(int n) {
        long s = 0;
        for (int i = 0; i < n; i++) {
            Wide w = new Wide(0x100000000L * i + 5, i * 0.5);
            w.tag = i;
            s += w.l + (long) (w.d * 4) + w.tag;
            if ((i & 255) == 0)
                i_gc();
        }
        return s;
    }

    static int guarded(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            Point p = new Point(i, i + 7);
            try {
                if (i_rare(i))
                    throw new IllegalStateException("rare " + i);
                s += p.x;
            } catch (IllegalStateException e) {
                s += p.y * 1000;
            }
        }
        return s;
    }

    static int pairs(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int[] p = {i, i * 3};
            s += p[0] * 7 + p[1] + p.length;
            if ((i & 127) == 0)
                i_gc();
        }
        return s;
    }

    static int locked(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            synchronized (new Object()) {
                s += i & 3;
            }
        }
        return s;
    }

    public static void main(String[] args) {
        for (int round = 0; round < 6; round++) {
            int n = 300 + round * 50;
            System.out.println("points " + points(n));
            System.out.println("previous " + previous(n));
            System.out.println("chain " + chain(n));
            System.out.println("counted " + counted(n));
            System.out.println("wide " + wide(n));
            System.out.println("guarded " + guarded(n));
            System.out.println("locked " + locked(n));
            System.out.println("pairs " + pairs(n));
        }
    }
}
