package vj;

// Loops whose arrays are indexed by a long counter converted to int. The counter's copy that the
// index reads (the copy's second word) lives in the long local the element load then writes:
// copy propagation once took that copy for dead, and the load read an index never set (a
// NullPointerException the program never raises, or an element of another index).
public class LongIndexLoops {
    long[] arr = new long[31];
    static int[] ints = new int[40];

    void run() {
        int i, i1 = 13, i16 = -6, i19, i21;
        long l = 44L, l1;
        for (i = 1; 29 > i; ++i) {
            i1 = i;
            l = 1;
            while (++l < 29) arr[(int) (l + 1)] += i16;
            if (i == 119)
                for (l1 = 1; l1 < 29; l1++)
                    for (i19 = 29; 1 < i19; i19--)
                        for (i21 = 1; 2 > i21; ++i21) ;
        }
        System.out.println("i i1 l = " + i + "," + i1 + "," + l + " arr[5] = " + arr[5]);
    }

    // The same read-modify-write with the element read back at the counter itself.
    static long sums(long[] a) {
        long l = 1, s = 0;
        while (++l < 29) {
            a[(int) (l + 1)] += l;
            s += a[(int) l];
        }
        return s * 100 + l;
    }

    // An int array indexed by long counters stepping up and down.
    static int ints() {
        long l, m = 38;
        int s = 0;
        for (l = 3; l < 35; l += 2) {
            ints[(int) (l + 1)] += (int) l;
            s += ints[(int) (l - 1)] + ints[(int) --m];
        }
        return s * 100 + (int) (l + m);
    }

    public static void main(String[] args) {
        for (int k = 0; k < 3; k++) {
            new LongIndexLoops().run();
            long[] a = new long[31];
            System.out.println("sums " + sums(a) + " " + a[5] + " " + a[29]);
            System.out.println("ints " + ints() + " " + ints[4] + " " + ints[34]);
        }
    }
}
