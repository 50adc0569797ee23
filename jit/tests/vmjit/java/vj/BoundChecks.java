package vj;

// Array accesses whose bound checks cover one another: neighbours in a loop, stores of
// neighbouring elements, literal indexes, a binary search with a midpoint, both arms of a branch,
// a try region, steps of two, a sum whose summand changes between two accesses, indexes near
// Integer.MAX_VALUE, arrays of fixed length; and classes first initialised on a rare path inside a
// loop and on both arms of a branch. Every failing access fails only on the last round, so an
// out-of-bounds exception thrown too early or too late shows in what was written before it.
public class BoundChecks {
    static class Lazy {
        static int v;
        static {
            System.out.println("Lazy initialised");
            v = 7;
        }
    }
    static class Arms {
        static int hits;
        static {
            System.out.println("Arms initialised");
        }
        static void left() { hits += 1; }
        static void right() { hits += 10; }
        static int total() { return hits; }
    }

    static int[] out = new int[64];

    // a[i - 1], a[i] and a[i + 1] in one round; `n` past the end fails on the last round
    static int neighbours(int[] a, int n) {
        int s = 0;
        for (int i = 1; i < n; i++) {
            out[i] = a[i - 1] + a[i] + a[i + 1];
            s += out[i];
        }
        return s;
    }

    // the store to a[i] happens before a[i + 1] fails
    static void pairs(int[] a, int from, int to) {
        for (int i = from; i < to; i++) {
            a[i] = i;
            a[i + 1] = -i;
        }
    }

    static int literals(int[] a) {
        return a[0] * 100 + a[1] * 10 + a[2];
    }

    static int literalsReversed(int[] a) {
        return a[2] + a[1] * 10 + a[0] * 100;
    }

    // hi starts one past the end: a key above every element probes a[a.length] last
    static int search(int[] a, int key, int hi) {
        int lo = 0;
        int probes = 0;
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            probes++;
            out[0] = probes;
            if (a[mid] < key)
                lo = mid + 1;
            else if (a[mid] > key)
                hi = mid;
            else
                return mid;
        }
        return -lo - 1;
    }

    // the length read first: both arms then check a[i] on a non-null array
    static int diamond(int[] a, int i, boolean f) {
        int r = a.length;
        if (f)
            r = a[i] * 2;
        else
            r = a[i] + 3;
        return r;
    }

    static int inTry(int[] a, int i) {
        int r = 0;
        try {
            r = a[i];
            r += a[i + 1];
        } catch (ArrayIndexOutOfBoundsException e) {
            r = -r - 1;
        }
        return r;
    }

    // steps of two over pairs; an odd length fails on the second element of the last pair
    static int stepTwo(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i += 2) {
            s += a[i] - a[i + 1];
            out[1] = s;
        }
        return s;
    }

    // t = b + 1 checks b + 1; after b changes, a[b + 1] is a check of its own
    static int summand(int[] a, int b, int c) {
        int t = b + 1;
        b = b * c;
        int x = a[t];
        int y = a[b + 1];
        return x + y;
    }

    // i + 2 wraps below zero for i near Integer.MAX_VALUE
    static int nearMax(int[] a, int i) {
        return a[i + 2] + a[i] + a[i + 1];
    }

    static int nearMin(int[] a, int i) {
        return a[i - 2] + a[i];
    }

    static int fixed(int k) {
        int[] t = new int[5];
        t[4] = k;
        t[0] = t[4] + 1;
        return t[0] + t[3] + t[4];
    }

    // Lazy is first used on a rare path inside the loop
    static int rare(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            if (a[i] == 99) {
                System.out.println("rare path at " + i);
                s += Lazy.v;
                s += Lazy.v;
            }
            s += a[i];
        }
        return s;
    }

    // the class is first used by compiled code: mode 0 leaves it alone
    static int arms(int mode) {
        if (mode == 0)
            return -1;
        if (mode == 1)
            Arms.left();
        else
            Arms.right();
        Arms.left();
        return Arms.total();
    }

    static String name(Throwable t) {
        return t.getClass().getName();
    }

    static int sum(int[] a) {
        int s = 0;
        for (int x : a)
            s += x;
        return s;
    }

    public static void main(String[] args) {
        int[] a = new int[40];
        for (int i = 0; i < a.length; i++)
            a[i] = i * 3 + 1;
        for (int r = 0; r < 5; r++)
            System.out.println("neighbours " + neighbours(a, a.length - 1));
        try {
            neighbours(a, a.length);
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("neighbours failed: " + name(e) + " out=" + sum(out));
        }

        int[] p = new int[12];
        for (int r = 0; r < 5; r++) {
            pairs(p, r, p.length - 1);
            System.out.println("pairs " + sum(p));
        }
        try {
            pairs(p, 3, p.length);
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("pairs failed: " + name(e) + " last=" + p[p.length - 1] + " sum=" + sum(p));
        }

        int[] three = {1, 2, 3};
        int[] two = {4, 5};
        for (int r = 0; r < 5; r++)
            System.out.println("literals " + literals(three) + " " + literalsReversed(three));
        try {
            System.out.println(literals(two));
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("literals failed: " + name(e));
        }
        try {
            System.out.println(literalsReversed(two));
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("literalsReversed failed: " + name(e));
        }

        int[] sorted = new int[33];
        for (int i = 0; i < sorted.length; i++)
            sorted[i] = i * 2;
        for (int r = 0; r < 5; r++)
            System.out.println("search " + search(sorted, r * 7, sorted.length) + " " + search(sorted, r * 7 + 1, sorted.length));
        try {
            search(sorted, 1000, sorted.length + 1);
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("search failed: " + name(e) + " probes=" + out[0]);
        }

        for (int r = 0; r < 5; r++)
            System.out.println("diamond " + diamond(a, r, true) + " " + diamond(a, r + 1, false));
        for (int i : new int[] {-1, 40}) {
            try {
                System.out.println(diamond(a, i, i > 0));
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("diamond failed: " + name(e));
            }
        }

        for (int r = 0; r < 5; r++)
            System.out.println("inTry " + inTry(a, r) + " " + inTry(a, a.length - 1) + " " + inTry(a, -1));

        int[] even = {5, 1, 7, 2, 9, 3};
        int[] odd = {5, 1, 7, 2, 9};
        for (int r = 0; r < 5; r++)
            System.out.println("stepTwo " + stepTwo(even));
        try {
            stepTwo(odd);
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("stepTwo failed: " + name(e) + " out=" + out[1]);
        }

        for (int r = 0; r < 5; r++)
            System.out.println("summand " + summand(a, r, 2));
        try {
            System.out.println(summand(a, 20, 2));
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("summand failed: " + name(e));
        }

        for (int r = 0; r < 5; r++)
            System.out.println("nearMax " + nearMax(a, r) + " nearMin " + nearMin(a, r + 2));
        for (int i : new int[] {Integer.MAX_VALUE - 1, Integer.MAX_VALUE - 2, Integer.MAX_VALUE, 38, 39}) {
            try {
                System.out.println(nearMax(a, i));
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("nearMax failed: " + name(e));
            }
        }
        for (int i : new int[] {Integer.MIN_VALUE, Integer.MIN_VALUE + 1, 1, 40}) {
            try {
                System.out.println(nearMin(a, i));
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("nearMin failed: " + name(e));
            }
        }

        for (int r = 0; r < 5; r++)
            System.out.println("fixed " + fixed(r));

        int[] plain = new int[20];
        for (int i = 0; i < plain.length; i++)
            plain[i] = i;
        for (int r = 0; r < 5; r++)
            System.out.println("rare " + rare(plain, plain.length));
        plain[13] = 99;
        System.out.println("before the rare path");
        System.out.println("rare " + rare(plain, plain.length));
        System.out.println("rare again " + rare(plain, plain.length));

        for (int r = 0; r < 7; r++)
            System.out.println("arms " + arms(r < 3 ? 0 : 1 + r % 2));
    }
}
