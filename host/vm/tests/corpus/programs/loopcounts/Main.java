package loopcounts;

// Counted loops at the edges of their counts: limits below the start, loops that go on while a
// value equals its limit, loops entered only with the limit ahead, loops run one to three times,
// loops entered from two places, tests on the incremented value, nested loops with small counts,
// induction variables used after the loop, and starts and limits next to the ends of the int
// range. Every method is called many times with changing arguments so that it is compiled and
// run compiled.
public class Main {
    static int sumUp(int a, int n) {
        int s = 0;
        for (int i = a; i < n; i++) s += 3;
        return s;
    }

    // the loop entered only with its limit at or past the start: it runs n - a times
    static int guardedSum(int a, int n) {
        if (n < a) return -1;
        int s = 0;
        for (int i = a; i < n; i++) s += 3;
        return s;
    }

    static int guardedDown(int a, int n) {
        if (a < n) return -1;
        int s = 1;
        for (int i = a; i > n; i--) s += 5;
        return s;
    }

    static int lastI(int a, int n) {
        int i;
        for (i = a; i < n; i++) { }
        return i;
    }

    static int down(int a, int n) {
        int s = 7;
        for (int i = a; i > n; i--) s += 5;
        return s;
    }

    static int inclusive(int a, int n) {
        int s = 0;
        for (int i = a; i <= n; i++) s += 2;
        return s;
    }

    static int notEqual(int a, int n) {
        int s = 0;
        for (int i = a; i != n; i++) s += 1;
        return s;
    }

    static int whileEqual(int i) {
        int s = 0;
        while (i == 1) { s += 10; i++; }
        return s + i;
    }

    static int threeTrips() {
        int s = 1;
        for (int i = 0; i < 3; i++) s = s * 2 + i;
        return s;
    }

    // tested after the body: the test runs three times, as does the body
    static int threeTripsDo() {
        int s = 1;
        int i = 0;
        do { s = s * 2 + i; i++; } while (i < 3);
        return s * 10 + i;
    }

    static int oneTrip() {
        int s = 5;
        int i = 0;
        do { s += i; i++; } while (i < 1);
        return s * 10 + i;
    }

    static int twoTripsDown() {
        int s = 0;
        for (int i = 2; i > 0; i--) s = s * 10 + i;
        return s;
    }

    static int tenTimesThree() {
        int s = 0;
        for (int i = 0; i < 10; i++) s += 3;
        return s;
    }

    static int incrementedTest(int n) {
        int i = 0, s = 0;
        do { s += i; i++; } while (i + 1 < n);
        return s * 100 + i;
    }

    // the loop's header is reached from the two arms of the choice
    static int twoEntries(boolean c, int n) {
        int i = c ? 5 : 0;
        int s = 0;
        while (i < n) { s += i; i++; }
        return s * 1000 + i;
    }

    // a loop whose middle is entered when k is odd
    static int middleEntry(int k, int n) {
        int i = 0, s = 0;
        if ((k & 1) != 0) { i = 1; s = 100; }
        else { s = 0; }
        while (true) {
            if (i >= n) break;
            s += i;
            i++;
        }
        return s;
    }

    static int nestedSmall() {
        int s = 0;
        for (int i = 0; i < 2; i++)
            for (int j = 0; j < 3; j++) s = s * 3 + i + j;
        return s;
    }

    static int nearMax(int a) {
        int s = 0;
        for (int i = a; i < Integer.MAX_VALUE; i++) s += 4;
        return s;
    }

    static int nearMin(int a) {
        int s = 0;
        for (int i = a; i > Integer.MIN_VALUE; i--) s += 6;
        return s;
    }

    static int wrapLimit(int a) {
        int s = 0;
        int i = a;
        do { s += 1; i++; } while (i + 1 < Integer.MIN_VALUE + 2);
        return s;
    }

    static long longSum(int n) {
        long t = 0;
        int s = 0;
        for (int i = 0; i < n; i++) { s += 3; t += i; }
        return t * 1000 + s;
    }

    static int strided(int n) {
        int s = 0;
        for (int i = 0; i < n; i += 2) s += i;
        return s;
    }

    static int twoExits(int n, int stop) {
        int i;
        for (i = 0; i < n; i++) if (i == stop) break;
        return i;
    }

    static int arrayWalk(int[] a) {
        int s = 0;
        for (int i = 0; i < a.length; i++) s += a[i];
        return s;
    }

    static int throwsInside(int[] a, int n) {
        int s = 0;
        try {
            for (int i = 0; i < n; i++) { s += 3; a[i] = s; }
        } catch (ArrayIndexOutOfBoundsException e) {
            return -s;
        }
        return s;
    }

    public static void main(String[] args) {
        long h = 0;
        int[] arr = new int[4];
        for (int r = 0; r < 300; r++) {
            int a = r % 7, n = (r * 3) % 11 - 2;
            h = h * 31 + sumUp(a, n);
            h = h * 31 + lastI(a, n);
            h = h * 31 + guardedSum(a, n) + guardedSum(n, a) + guardedDown(a, n) + guardedDown(n, a);
            h = h * 31 + guardedSum(Integer.MAX_VALUE - 9 + a, Integer.MAX_VALUE - (r % 4))
                    + guardedDown(Integer.MIN_VALUE + 9 - a, Integer.MIN_VALUE + (r % 4));
            h = h * 31 + down(n, a);
            h = h * 31 + inclusive(a, n);
            h = h * 31 + notEqual(a, a + (r % 5));
            h = h * 31 + whileEqual(r % 3);
            h = h * 31 + threeTrips() + oneTrip() + twoTripsDown() + tenTimesThree() + threeTripsDo();
            h = h * 31 + incrementedTest(n);
            h = h * 31 + twoEntries((r & 1) != 0, n + 4);
            h = h * 31 + middleEntry(r, n + 3);
            h = h * 31 + nestedSmall();
            h = h * 31 + nearMax(Integer.MAX_VALUE - (r % 4));
            h = h * 31 + nearMin(Integer.MIN_VALUE + (r % 4));
            h = h * 31 + wrapLimit(Integer.MAX_VALUE - (r % 3));
            h = h * 31 + longSum(n + 5);
            h = h * 31 + strided(n + 3);
            h = h * 31 + twoExits(n + 4, r % 6);
            arr[r % 4] = r;
            h = h * 31 + arrayWalk(arr);
            h = h * 31 + throwsInside(arr, r % 7);
            if (r < 3 || r == 299) {
                System.out.println("r=" + r + " guarded=" + guardedSum(a, n) + "," + guardedSum(n, a) + ","
                        + guardedDown(a, n) + "," + guardedDown(n, a) + ","
                        + guardedSum(Integer.MAX_VALUE - 9 + a, Integer.MAX_VALUE - (r % 4)) + ","
                        + guardedDown(Integer.MIN_VALUE + 9 - a, Integer.MIN_VALUE + (r % 4)));
                System.out.println("r=" + r + " sumUp=" + sumUp(a, n) + " lastI=" + lastI(a, n) + " down=" + down(n, a)
                        + " inclusive=" + inclusive(a, n) + " whileEqual=" + whileEqual(r % 3) + " three=" + threeTrips()
                        + " threeDo=" + threeTripsDo() + " one=" + oneTrip() + " two=" + twoTripsDown() + " ten=" + tenTimesThree()
                        + " inc=" + incrementedTest(n) + " entries=" + twoEntries((r & 1) != 0, n + 4)
                        + " middle=" + middleEntry(r, n + 3) + " nested=" + nestedSmall()
                        + " nearMax=" + nearMax(Integer.MAX_VALUE - (r % 4))
                        + " nearMin=" + nearMin(Integer.MIN_VALUE + (r % 4))
                        + " wrap=" + wrapLimit(Integer.MAX_VALUE - (r % 3)) + " long=" + longSum(n + 5)
                        + " strided=" + strided(n + 3) + " exits=" + twoExits(n + 4, r % 6)
                        + " throws=" + throwsInside(arr, r % 7));
            }
        }
        System.out.println("hash " + h);
    }
}
