package vj;

import java.util.BitSet;

// A main entered compiled at its first loop, whose later loop tests (long) i * i against a bound:
// a long product of two ints. The sieve's counts show a product lost on the way (the loop then
// stops at once and nothing is cleared).
public class TransferLongProduct {
    public static void main(String[] args) {
        int n = 300000;
        boolean[] composite = new boolean[n + 1];
        int count = 0;
        for (int i = 2; i <= n; i++) {
            if (!composite[i]) {
                count++;
                for (int j = i * 2; j <= n; j += i) composite[j] = true;
            }
        }
        System.out.println("primes " + count);
        BitSet bs = new BitSet(n + 1);
        bs.set(2, n + 1);
        for (int i = bs.nextSetBit(0); i >= 0 && (long) i * i <= n; i = bs.nextSetBit(i + 1))
            bs.clear(i * i);
        System.out.println("bitset " + bs.cardinality() + " first " + bs.nextSetBit(100) + " " + bs.get(99991));
        long big = 0;
        for (int i = 46340; i < 46345; i++)
            big += (long) i * i - (long) -i * i;
        System.out.println("squares " + big);
    }
}
