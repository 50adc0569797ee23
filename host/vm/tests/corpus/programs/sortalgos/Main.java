package sortalgos;

// Classic sorting algorithms written out in full, checked against each other.
public class Main {
    static long seed = 20240601L;
    static int next() { seed = (seed * 1103515245L + 12345L) & 0x7fffffffL; return (int) (seed >>> 8); }

    static void insertion(int[] a) {
        for (int i = 1; i < a.length; i++) {
            int v = a[i], j = i - 1;
            while (j >= 0 && a[j] > v) { a[j + 1] = a[j]; j--; }
            a[j + 1] = v;
        }
    }

    static void quick(int[] a, int lo, int hi) {
        while (lo < hi) {
            int p = a[(lo + hi) >>> 1], i = lo, j = hi;
            while (i <= j) {
                while (a[i] < p) i++;
                while (a[j] > p) j--;
                if (i <= j) { int t = a[i]; a[i] = a[j]; a[j] = t; i++; j--; }
            }
            if (j - lo < hi - i) { quick(a, lo, j); lo = i; } else { quick(a, i, hi); hi = j; }
        }
    }

    static void merge(int[] a, int[] tmp, int lo, int hi) {
        if (hi - lo < 2) return;
        int mid = (lo + hi) / 2;
        merge(a, tmp, lo, mid);
        merge(a, tmp, mid, hi);
        int i = lo, j = mid, k = lo;
        while (i < mid && j < hi) tmp[k++] = a[i] <= a[j] ? a[i++] : a[j++];
        while (i < mid) tmp[k++] = a[i++];
        while (j < hi) tmp[k++] = a[j++];
        System.arraycopy(tmp, lo, a, lo, hi - lo);
    }

    static void heap(int[] a) {
        int n = a.length;
        for (int i = n / 2 - 1; i >= 0; i--) sift(a, i, n);
        for (int end = n - 1; end > 0; end--) {
            int t = a[0]; a[0] = a[end]; a[end] = t;
            sift(a, 0, end);
        }
    }

    static void sift(int[] a, int i, int n) {
        while (true) {
            int l = 2 * i + 1, r = l + 1, m = i;
            if (l < n && a[l] > a[m]) m = l;
            if (r < n && a[r] > a[m]) m = r;
            if (m == i) return;
            int t = a[i]; a[i] = a[m]; a[m] = t;
            i = m;
        }
    }

    static void shell(int[] a) {
        for (int gap = a.length / 2; gap > 0; gap = gap == 2 ? 1 : gap * 5 / 11) {
            for (int i = gap; i < a.length; i++) {
                int v = a[i], j = i;
                while (j >= gap && a[j - gap] > v) { a[j] = a[j - gap]; j -= gap; }
                a[j] = v;
            }
        }
    }

    static void radix(int[] a) {
        int[] out = new int[a.length];
        for (int shift = 0; shift < 32; shift += 8) {
            int[] count = new int[257];
            for (int v : a) count[((v ^ (shift == 24 ? 0x80000000 : 0)) >>> shift & 0xff) + 1]++;
            for (int i = 0; i < 256; i++) count[i + 1] += count[i];
            for (int v : a) out[count[(v ^ (shift == 24 ? 0x80000000 : 0)) >>> shift & 0xff]++] = v;
            System.arraycopy(out, 0, a, 0, a.length);
        }
    }

    static void bubble(long[] a) {
        boolean swapped = true;
        for (int n = a.length; swapped; n--) {
            swapped = false;
            for (int i = 1; i < n; i++) if (a[i - 1] > a[i]) { long t = a[i]; a[i] = a[i - 1]; a[i - 1] = t; swapped = true; }
        }
    }

    static void strings(String[] a) {
        for (int i = 1; i < a.length; i++) {
            String v = a[i]; int j = i - 1;
            while (j >= 0 && a[j].compareTo(v) > 0) { a[j + 1] = a[j]; j--; }
            a[j + 1] = v;
        }
    }

    static long checksum(int[] a) { long h = 0; for (int v : a) h = h * 1000003 + v; return h; }

    public static void main(String[] args) {
        int n = 3000;
        int[] base = new int[n];
        for (int i = 0; i < n; i++) base[i] = next() - (1 << 22);
        int[] a1 = base.clone(), a2 = base.clone(), a3 = base.clone(), a4 = base.clone(), a5 = base.clone(), a6 = base.clone();
        insertion(a1);
        quick(a2, 0, n - 1);
        merge(a3, new int[n], 0, n);
        heap(a4);
        shell(a5);
        radix(a6);
        System.out.println("insertion " + checksum(a1));
        System.out.println("quick     " + checksum(a2));
        System.out.println("merge     " + checksum(a3));
        System.out.println("heap      " + checksum(a4));
        System.out.println("shell     " + checksum(a5));
        System.out.println("radix     " + checksum(a6));
        System.out.println("min " + a1[0] + " median " + a1[n / 2] + " max " + a1[n - 1]);
        long[] la = new long[400];
        for (int i = 0; i < la.length; i++) la[i] = ((long) next() << 20) ^ next();
        bubble(la);
        boolean ok = true;
        for (int i = 1; i < la.length; i++) ok &= la[i - 1] <= la[i];
        System.out.println("bubble sorted " + ok + " " + la[0] + " " + la[399]);
        String[] words = new String[300];
        for (int i = 0; i < words.length; i++) words[i] = Integer.toString(next(), 36);
        strings(words);
        System.out.println(words[0] + " " + words[150] + " " + words[299]);
        // Already sorted and reversed inputs.
        int[] sorted = new int[2000];
        for (int i = 0; i < sorted.length; i++) sorted[i] = i;
        int[] reversed = new int[2000];
        for (int i = 0; i < reversed.length; i++) reversed[i] = -i;
        quick(sorted, 0, sorted.length - 1);
        quick(reversed, 0, reversed.length - 1);
        heap(sorted);
        System.out.println(checksum(sorted) + " " + checksum(reversed));
    }
}
