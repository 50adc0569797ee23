// Sieve of Eratosthenes over a boolean array, repeated.
public class Sieve {
    public static void main(String[] args) {
        int n = args.length > 0 ? Integer.parseInt(args[0]) : 2000000;
        int rounds = args.length > 1 ? Integer.parseInt(args[1]) : 5;
        int count = 0;
        for (int r = 0; r < rounds; r++) {
            boolean[] composite = new boolean[n + 1];
            count = 0;
            for (int i = 2; i <= n; i++) {
                if (!composite[i]) {
                    count++;
                    for (long j = (long) i * i; j <= n; j += i) composite[(int) j] = true;
                }
            }
        }
        System.out.println("primes up to " + n + ": " + count);
    }
}
