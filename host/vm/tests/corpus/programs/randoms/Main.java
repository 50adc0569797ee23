package randoms;

import java.util.Random;

// java.util.Random with fixed seeds: the sequence is defined exactly by the library.
public class Main {
    public static void main(String[] args) {
        Random r = new Random(42);
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < 10; i++) sb.append(r.nextInt()).append(' ');
        System.out.println(sb);
        sb.setLength(0);
        for (int bound : new int[]{1, 2, 3, 7, 10, 16, 100, 1000, 1 << 30, Integer.MAX_VALUE}) sb.append(r.nextInt(bound)).append(' ');
        System.out.println(sb);
        sb.setLength(0);
        for (int i = 0; i < 5; i++) sb.append(r.nextLong()).append(' ');
        System.out.println(sb);
        sb.setLength(0);
        for (int i = 0; i < 5; i++) sb.append(r.nextDouble()).append(' ').append(r.nextFloat()).append(' ').append(r.nextBoolean()).append(' ');
        System.out.println(sb);
        sb.setLength(0);
        for (int i = 0; i < 6; i++) sb.append(r.nextGaussian()).append(' ');
        System.out.println(sb);
        byte[] bytes = new byte[13];
        r.nextBytes(bytes);
        System.out.println(java.util.Arrays.toString(bytes));
        r.setSeed(-1L);
        System.out.println(r.nextInt() + " " + r.nextInt(5));
        // Distribution check: 100000 dice rolls.
        Random dice = new Random(2024);
        int[] counts = new int[6];
        for (int i = 0; i < 100000; i++) counts[dice.nextInt(6)]++;
        System.out.println(java.util.Arrays.toString(counts));
        // Monte-Carlo estimate of pi: deterministic with the seed.
        Random mc = new Random(0);
        int inside = 0, n = 200000;
        for (int i = 0; i < n; i++) {
            double x = mc.nextDouble(), y = mc.nextDouble();
            if (x * x + y * y <= 1) inside++;
        }
        System.out.println("pi ~ " + 4.0 * inside / n + " (" + inside + ")");
        // Two generators with the same seed agree; a different seed differs.
        Random a = new Random(99), b = new Random(99), c = new Random(100);
        boolean same = true, differ = false;
        for (int i = 0; i < 100; i++) {
            int x = a.nextInt();
            same &= x == b.nextInt();
            differ |= x != c.nextInt();
        }
        System.out.println(same + " " + differ);
        // A linear congruential generator of our own, in long arithmetic.
        long seed = 0x5DEECE66DL;
        long acc = 0;
        for (int i = 0; i < 1000; i++) {
            seed = (seed * 6364136223846793005L + 1442695040888963407L);
            acc ^= seed >>> 33;
        }
        System.out.println("lcg " + seed + " " + acc);
    }
}
