package conversions;

// Every primitive conversion instruction and the narrowing done by compound assignment.
public class Main {
    public static void main(String[] args) {
        int[] ints = {0, 1, -1, 127, 128, 255, 256, -128, -129, 32767, 32768, 65535, 65536, -32769, 0x12345678,
                      Integer.MAX_VALUE, Integer.MIN_VALUE, 16777217, -16777217};
        for (int i : ints) {
            System.out.println("i " + i + " b " + (byte) i + " s " + (short) i + " c " + (int) (char) i + " l " + (long) i
                               + " f " + (float) i + " d " + (double) i);
        }
        long[] longs = {0L, -1L, 0xFFFFFFFFL, 0x1FFFFFFFFL, 0x123456789ABCDEFL, Long.MAX_VALUE, Long.MIN_VALUE,
                        9007199254740993L, -9007199254740993L, 1L << 62};
        for (long l : longs) {
            System.out.println("l " + l + " i " + (int) l + " b " + (byte) l + " s " + (short) l + " c " + (int) (char) l
                               + " f " + (float) l + " d " + (double) l);
        }
        double[] ds = {0.5, -0.5, 1.5, -1.5, 1e10, -1e10, 1e-50, 3.4028235677973366E38, 1e39, -1e39, 1.401298464324817E-45, 7e-46,
                       Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, 0.1};
        for (double d : ds) {
            System.out.println("d " + d + " f " + (float) d + " i " + (int) d + " l " + (long) d + " b " + (byte) d
                               + " s " + (short) d + " c " + (int) (char) d);
        }
        float[] fs = {0.1f, -3.7f, 1e30f, Float.NaN, Float.NEGATIVE_INFINITY, 65535.9f, 65536.5f, -1.5f};
        for (float f : fs) {
            System.out.println("f " + f + " d " + (double) f + " i " + (int) f + " l " + (long) f + " c " + (int) (char) f);
        }
        char[] cs = {'a', 'Z', '0', '\u00ff', '\uffff', '\u8000', '\0'};
        for (char c : cs) {
            System.out.println("c " + (int) c + " b " + (byte) c + " s " + (short) c + " i+1 " + (c + 1) + " f " + (float) c);
        }
        // Compound assignments narrow implicitly.
        byte b = 10;
        b += 300; System.out.println("b " + b);
        b *= 50; System.out.println("b " + b);
        b >>= 1; System.out.println("b " + b);
        b = (byte) 0x80; b >>>= 1; System.out.println("b>>>1 " + b);
        short sh = 30000;
        sh += sh; System.out.println("s " + sh);
        sh--; sh = (short) -sh; System.out.println("s " + sh);
        char ch = 'A';
        ch += 2; ch++; System.out.println("ch " + ch + " " + (int) ch);
        ch = 0; ch--; System.out.println("ch " + (int) ch);
        int i = 7;
        i += 3.9; System.out.println("i " + i);
        i *= 1.5f; System.out.println("i " + i);
        long l = 3;
        l += 0.9999; System.out.println("l " + l);
        l = Long.MAX_VALUE; l += 1.0; System.out.println("l " + l);
        float f = 1; f += 1e-8; System.out.println("f " + f);
        double d = 0.1f; System.out.println("d " + d);
        // Ternary promotes the common type.
        boolean t = args.length == 0;
        System.out.println(t ? 1 : 2.0);
        System.out.println(t ? 'x' : 0);
        System.out.println(t ? (Object) 'x' : (Object) 0);
        Integer boxed = 5;
        System.out.println(t ? boxed : 2.5);
        System.out.println((char) 65 + "" + (char) ('a' + 2) + (int) 'x' + ('a' + 'b') + (int) (char) ('a' + 'b' + 65536));
    }
}
