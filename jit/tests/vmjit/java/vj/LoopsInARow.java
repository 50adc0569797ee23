package vj;

// Loops one after another inside a loop whose jump back is the last one's test: the outer loop's
// own blocks are its head alone and the loops it encloses lie after it, and their heads were
// once counted among its exits (the debug build's loop-table check stopped the compiler).
public class LoopsInARow {
    static int twoInWhile() {
        int i = 0, j = 0, k = 0;
        while (++i < 36) {
            while (++j < 23) ;
            while (++k < 23) ;
        }
        return i * 10000 + j * 100 + k;
    }

    static int threeInWhile(int n) {
        int i = 0, j = 0, k = 0, m = 0;
        while (++i < n) {
            while (++j < 23) ;
            while (++k < 2 * n) m += k;
            while (++m < 100) ;
        }
        return ((i * 100 + j) * 100 + k) * 1000 + m;
    }

    static long twoInDo(int[] a) {
        int i = 0, j = 0, k = 0;
        long s = 0;
        do {
            while (++j < a.length) s += a[j];
            while (++k < a.length) a[k] += k;
        } while (++i < 5);
        return s * 1000 + i * 100 + j * 10 + k;
    }

    public static void main(String[] args) {
        for (int r = 0; r < 3; r++) {
            int[] a = {3, 1, 4, 1, 5, 9, 2, 6};
            System.out.println("two " + twoInWhile() + " three " + threeInWhile(7 + r) + " do " + twoInDo(a) + " "
                               + a[7]);
        }
    }
}
