package sieve;

import java.util.BitSet;

// Prime sieves: boolean array, bit-packed int array, java.util.BitSet, and a segmented count.
public class Main {
    public static void main(String[] args) {
        int n = 300000;
        boolean[] composite = new boolean[n + 1];
        int count = 0;
        long sum = 0;
        for (int i = 2; i <= n; i++) {
            if (!composite[i]) {
                count++;
                sum += i;
                for (long j = (long) i * i; j <= n; j += i) composite[(int) j] = true;
            }
        }
        System.out.println("primes below " + n + ": " + count + " sum " + sum);
        StringBuilder last = new StringBuilder();
        for (int i = n, k = 0; k < 5; i--) if (!composite[i]) { last.append(i).append(' '); k++; }
        System.out.println("largest " + last);
        // Odd-only bit sieve in ints.
        int[] bits = new int[(n >> 6) + 1];
        int c2 = 1;
        for (int i = 3; i <= n; i += 2) {
            if ((bits[i >> 6] & (1 << ((i >> 1) & 31))) == 0) {
                c2++;
                for (int j = i * 3; j <= n; j += i * 2) bits[j >> 6] |= 1 << ((j >> 1) & 31);
            }
        }
        System.out.println("bit sieve " + c2);
        BitSet bs = new BitSet(n + 1);
        bs.set(2, n + 1);
        for (int i = bs.nextSetBit(0); i >= 0 && (long) i * i <= n; i = bs.nextSetBit(i + 1))
            for (int j = i * i; j <= n; j += i) bs.clear(j);
        System.out.println("bitset " + bs.cardinality() + " first " + bs.nextSetBit(100) + " " + bs.get(99991));
        // Twin primes and gaps.
        int twins = 0, maxGap = 0, prev = 2;
        for (int i = 3; i <= n; i++) {
            if (!composite[i]) {
                if (i - prev == 2) twins++;
                if (i - prev > maxGap) maxGap = i - prev;
                prev = i;
            }
        }
        System.out.println("twins " + twins + " max gap " + maxGap);
        // Euler's totient by sieve.
        int m = 20000;
        int[] phi = new int[m + 1];
        for (int i = 0; i <= m; i++) phi[i] = i;
        for (int i = 2; i <= m; i++) if (phi[i] == i) for (int j = i; j <= m; j += i) phi[j] -= phi[j] / i;
        long tot = 0;
        for (int i = 1; i <= m; i++) tot += phi[i];
        System.out.println("totient sum " + tot + " phi(9973)=" + phi[9973] + " phi(10000)=" + phi[10000]);
    }
}
