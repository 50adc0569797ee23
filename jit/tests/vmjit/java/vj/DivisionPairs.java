package vj;

// Int divisions by constants in loops whose dividend is the field of an object made in the
// method, its value known once the field read is forwarded from the constructor's store. The
// division with remainder leaves its two results in one pair of words (the remainder in the
// first, the quotient in the second); commoning computes the pair before the loop and the loop
// copies it as a whole, and constant folding then writes the pair's words as two int constants.
// The copy of the pair reads both words: the quotient comes out of the second.
public class DivisionPairs {
    static class Box {
        int v;
        Box(int v) { this.v = v; }
    }

    static Box kept;

    // The quotient by -1 in a loop of one trip, xor-ed into an array element, after a loop that
    // counts.
    static int quotient() {
        Box o = new Box(64);
        int[] a = new int[8];
        int s = 0;
        for (int k = 0; k < 5; k++)
            s += k;
        for (long l = 0L; l <= 0L; l += 1) {
            kept = o;
            a[6] ^= (o.v / (-1));
        }
        System.out.println("quotient a=" + a[6] + " " + a[5] + " s=" + s);
        return a[6];
    }

    // The object chosen before the loop by another loop that makes it over and over.
    static int chosen() {
        int i = 22;
        Box o = new Box(-4);
        int[] a = new int[8];
        while (--i > 6)
            o = new Box(64);
        for (int k = 0; k <= 0; k++)
            a[6] += o.v / (-3);
        System.out.println("chosen a=" + a[6] + " i=" + i);
        return a[6];
    }

    // The remainder, from the pair's first word, added up over n trips.
    static int remainder(int n) {
        Box o = new Box(-1000);
        int[] a = new int[4];
        for (int k = 0; k < n; k++) {
            kept = o;
            a[1] += o.v % 7;
        }
        System.out.println("remainder n=" + n + " a=" + a[1]);
        return a[1];
    }

    public static void main(String[] args) {
        for (int r = 0; r < 3; r++) {
            System.out.println("quotient returns " + quotient());
            System.out.println("chosen returns " + chosen());
            System.out.println("remainder returns " + remainder(r + 1));
        }
    }
}
