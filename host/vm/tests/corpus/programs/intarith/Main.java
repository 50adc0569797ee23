package intarith;

// 32-bit integer arithmetic, including the edge cases the instruction set defines.
public class Main {
    static int[] VALUES = {0, 1, -1, 2, -2, 7, -7, 100, 12345, -98765, Integer.MAX_VALUE, Integer.MIN_VALUE,
                           Integer.MAX_VALUE - 1, Integer.MIN_VALUE + 1, 0x55555555, 0xAAAAAAAA};

    static int div(int a, int b) { return a / b; }
    static int rem(int a, int b) { return a % b; }

    public static void main(String[] args) {
        long sum = 0;
        for (int a : VALUES) {
            for (int b : VALUES) {
                StringBuilder sb = new StringBuilder();
                sb.append(a).append(' ').append(b).append(": ");
                sb.append(a + b).append(' ').append(a - b).append(' ').append(a * b).append(' ');
                try {
                    sb.append(div(a, b)).append(' ').append(rem(a, b));
                } catch (ArithmeticException e) {
                    sb.append("AE(").append(e.getMessage()).append(')');
                }
                sb.append(' ').append(a & b).append(' ').append(a | b).append(' ').append(a ^ b);
                sb.append(' ').append(a < b).append(a <= b).append(a == b).append(a != b).append(a > b).append(a >= b);
                System.out.println(sb);
                sum += a * 31 + b;
            }
        }
        System.out.println("sum " + sum);
        // MIN_VALUE / -1 overflows silently, remainder is 0.
        int min = Integer.MIN_VALUE, m1 = -1;
        System.out.println("MIN/-1 = " + (min / m1) + " MIN%-1 = " + (min % m1));
        System.out.println("-MIN = " + (-min) + " abs(MIN) = " + Math.abs(min));
        // Shift distances are masked to 5 bits.
        int x = 0x80000001;
        for (int s = -33; s <= 65; s += 7) {
            System.out.println("shift " + s + ": " + (x << s) + " " + (x >> s) + " " + (x >>> s) + " " + (1 << s));
        }
        // Unary, increments, compound assignment.
        int i = 5;
        i += 7; i -= 3; i *= -4; i /= 3; i %= 5; i <<= 3; i >>= 1; i >>>= 1; i &= 0xff; i |= 0x100; i ^= 0x3c;
        System.out.println("compound " + i + " " + (~i) + " " + (-i) + " " + (i++ + ++i) + " " + i);
        int o = Integer.MAX_VALUE;
        o++;
        System.out.println("overflow " + o + " " + (Integer.MAX_VALUE * 2) + " " + (Integer.MIN_VALUE - 1));
        // Division rounds towards zero, remainder takes the sign of the dividend.
        System.out.println((7 / 2) + " " + (-7 / 2) + " " + (7 / -2) + " " + (-7 / -2));
        System.out.println((7 % 3) + " " + (-7 % 3) + " " + (7 % -3) + " " + (-7 % -3));
        // Constants of every load form: iconst, bipush, sipush, ldc.
        int[] consts = {-1, 0, 5, 6, -128, 127, 128, -129, 32767, -32768, 32768, 1000000, -1000000};
        int c = 0;
        for (int k : consts) c = c * 7 + k;
        System.out.println("consts " + c);
        try {
            System.out.println(rem(5, 0));
        } catch (ArithmeticException e) {
            System.out.println("rem by zero: " + e.getMessage());
        }
    }
}
