package longarith;

// 64-bit integer arithmetic: a 32-bit machine has to do all of this in pairs of registers.
public class Main {
    static long[] VALUES = {0L, 1L, -1L, 3L, -3L, 0xFFFFFFFFL, 0x100000000L, -0x100000000L, 0x7FFFFFFFL,
                            0x80000000L, 1234567890123L, -987654321987L, Long.MAX_VALUE, Long.MIN_VALUE,
                            Long.MAX_VALUE - 1, Long.MIN_VALUE + 1, 0x5555555555555555L};

    static long div(long a, long b) { return a / b; }
    static long rem(long a, long b) { return a % b; }
    static int cmp(long a, long b) { return a < b ? -1 : (a == b ? 0 : 1); }

    public static void main(String[] args) {
        long hash = 17;
        for (long a : VALUES) {
            for (long b : VALUES) {
                StringBuilder sb = new StringBuilder();
                sb.append(a).append(' ').append(b).append(": ");
                sb.append(a + b).append(' ').append(a - b).append(' ').append(a * b).append(' ');
                try {
                    sb.append(div(a, b)).append(' ').append(rem(a, b));
                } catch (ArithmeticException e) {
                    sb.append("AE(").append(e.getMessage()).append(')');
                }
                sb.append(' ').append(a & b).append(' ').append(a | b).append(' ').append(a ^ b);
                sb.append(' ').append(cmp(a, b)).append(' ').append(Long.compare(a, b));
                System.out.println(sb);
                hash = hash * 1000003L ^ (a * 31 + b);
            }
        }
        System.out.println("hash " + hash);
        long min = Long.MIN_VALUE, m1 = -1;
        System.out.println("MIN/-1 = " + (min / m1) + " MIN%-1 = " + (min % m1));
        long x = 0x8000000180000001L;
        for (int s = -65; s <= 130; s += 9) {
            System.out.println("shift " + s + ": " + (x << s) + " " + (x >> s) + " " + (x >>> s) + " " + (1L << s));
        }
        long v = 1;
        for (int i = 1; i <= 25; i++) {
            v *= i;
            System.out.println(i + "! = " + v + " hex " + Long.toHexString(v));
        }
        long l = 5;
        l += 7; l -= 3; l *= -4000000000L; l /= 3; l %= 1000000007L; l <<= 13; l >>= 2; l >>>= 1; l ^= -1;
        System.out.println("compound " + l + " " + (~l) + " " + (-l));
        System.out.println((7L / 2) + " " + (-7L / 2) + " " + (7L / -2) + " " + (-7L / -2));
        System.out.println((7L % 3) + " " + (-7L % 3) + " " + (7L % -3) + " " + (-7L % -3));
        System.out.println("overflow " + (Long.MAX_VALUE + 1) + " " + (Long.MIN_VALUE - 1) + " " + (Long.MAX_VALUE * 3));
        // Mixed int/long expressions promote.
        int i = Integer.MAX_VALUE;
        System.out.println("promote " + (i + 1L) + " " + (i * 2L) + " " + (long) (i + 1));
        try {
            System.out.println(rem(5L, 0L));
        } catch (ArithmeticException e) {
            System.out.println("rem by zero: " + e.getMessage());
        }
        // Unsigned helpers.
        System.out.println(Long.toUnsignedString(-1L) + " " + Long.divideUnsigned(-1L, 10) + " " + Long.remainderUnsigned(-1L, 10));
        System.out.println(Long.numberOfLeadingZeros(0x00F0000000000000L) + " " + Long.numberOfTrailingZeros(0x100000000L)
                           + " " + Long.bitCount(0xF0F0F0F0F0F0F0F0L) + " " + Long.reverse(1L) + " " + Long.reverseBytes(0x0102030405060708L));
        System.out.println(Long.parseLong("-9223372036854775808") + " " + Long.parseLong("7fffffffffffffff", 16) + " " + Long.toString(-255L, 16)
                           + " " + Long.toBinaryString(10L) + " " + Long.toOctalString(-1L));
    }
}
