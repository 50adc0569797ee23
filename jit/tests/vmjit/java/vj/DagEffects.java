package vj;

// One method for each effect the DAG optimizer reports in the compile history: a loop to the
// array's length (its size and null checks proved), a store loop to an unknown bound (versioned
// behind a guard), a loop of three trips (unrolled in full), a counter only read after its loop
// (replaced by its closed form) and an element read twice in one trip (the second read reuses
// the first); and two loops reading the remainder of a division, which the combined division
// leaves as the first word of a quotient/remainder pair: one to the array's length, one of
// three trips. A loop to an unknown bound versioned behind its guards, with a second counter
// stepping by 3 only read after it: the guards stand between the test in front of the loop and
// its header, and the counter still becomes its closed form.
public class DagEffects {
    static int sum(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++) {
            s += a[i];
        }
        return s;
    }

    static void fill(int[] a, int lo, int n) {
        for (int i = lo; i < n; i++) {
            a[i] = i;
        }
    }

    // tested after the body: three trips
    static int three(int x) {
        int s = x;
        int k = 0;
        do {
            s = s * 3 + k;
            k++;
        } while (k < 3);
        return s;
    }

    // entered only with n >= 0: n trips
    static int count(int n) {
        if (n < 0) {
            return -1;
        }
        int c = 7;
        for (int i = 0; i < n; i++) {
            c += 2;
        }
        return c;
    }

    static int twice(int[] a, int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            int x = a[1];
            s += x * 1000 + a[1];
        }
        return s;
    }

    // entered only with n >= 0
    static int strided(int[] a, int n) {
        if (n < 0) {
            return -1;
        }
        int s = 0;
        int j = 0;
        for (int i = 0; i < n; i++, j += 3) {
            s += a[i];
        }
        return s + j;
    }

    static int sumRem(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++) {
            s += a[i] % 13;
        }
        return s;
    }

    // tested after the body: three trips, the remainder of a negative dividend negative
    static int threeRem(int x) {
        int s = x;
        int k = 0;
        do {
            s = s * 3 + (s + k) % 7;
            k++;
        } while (k < 3);
        return s;
    }

    public static void main(String[] args) {
        int[] a = new int[40];
        long h = 0;
        for (int r = 0; r < 6; r++) {
            fill(a, r, 40 - r);
            h = h * 31 + sum(a) + three(r) + count(r * 5) + twice(a, r);
        }
        System.out.println(h);
        for (int i = 0; i < a.length; i++) {
            a[i] = i * 37 - 700;
        }
        long g = 0;
        for (int r = 0; r < 6; r++) {
            g = g * 31 + sumRem(a) + threeRem(r * 5 - 12) + strided(a, r * 7);
        }
        System.out.println(g);
        int[] b = new int[40];
        try {
            fill(b, 30, 45);
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("out of bounds after " + b[29] + " " + b[30] + " " + b[39]);
        }
    }
}
