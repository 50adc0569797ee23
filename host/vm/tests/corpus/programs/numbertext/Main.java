package numbertext;

import java.util.Random;

// Numbers to text and back for many values: Integer/Long in several radixes, Float and Double in their
// shortest round-trip form, including subnormals, powers of ten and random bit patterns.
public class Main {
    public static void main(String[] args) {
        Random r = new Random(314159);
        StringBuilder sb = new StringBuilder();
        int bad = 0;
        for (int i = 0; i < 300; i++) {
            int x = i < 10 ? i - 5 : r.nextInt() >> r.nextInt(32);
            long y = i < 10 ? (long) i - 5 : r.nextLong() >> r.nextInt(64);
            int radix = 2 + r.nextInt(35);
            String xs = Integer.toString(x, radix), ys = Long.toString(y, radix);
            if (Integer.parseInt(xs, radix) != x || Long.parseLong(ys, radix) != y) bad++;
            if (i % 10 == 0) sb.append(x).append('/').append(radix).append('=').append(xs).append(' ').append(ys).append('\n');
        }
        System.out.print(sb);
        System.out.println("integer round trips failed: " + bad);
        bad = 0;
        sb.setLength(0);
        for (int i = 0; i < 400; i++) {
            double d;
            switch (i % 4) {
                case 0: d = Double.longBitsToDouble(r.nextLong()); break;
                case 1: d = r.nextDouble() * Double.parseDouble("1e" + (r.nextInt(40) - 20)); break;
                case 2: d = (r.nextInt(2000000) - 1000000) / 1000.0; break;
                default: d = Double.longBitsToDouble(r.nextLong() & 0x000FFFFFFFFFFFFFL); break;  // subnormal
            }
            String s = Double.toString(d);
            if (!Double.isNaN(d) && Double.parseDouble(s) != d) bad++;
            sb.append(s).append(i % 5 == 4 ? '\n' : ' ');
        }
        System.out.print(sb);
        System.out.println("double round trips failed: " + bad);
        bad = 0;
        sb.setLength(0);
        for (int i = 0; i < 300; i++) {
            float f;
            switch (i % 3) {
                case 0: f = Float.intBitsToFloat(r.nextInt()); break;
                case 1: f = r.nextFloat() * Float.parseFloat("1e" + (r.nextInt(30) - 15)); break;
                default: f = Float.intBitsToFloat(r.nextInt() & 0x007FFFFF); break;
            }
            String s = Float.toString(f);
            if (!Float.isNaN(f) && Float.parseFloat(s) != f) bad++;
            sb.append(s).append(i % 6 == 5 ? '\n' : ' ');
        }
        System.out.print(sb);
        System.out.println("float round trips failed: " + bad);
        sb.setLength(0);
        for (int e = -25; e <= 25; e++) sb.append(Double.toString(Double.parseDouble("1e" + e))).append(' ').append(Float.toString(Float.parseFloat("1e" + e))).append(e % 5 == 0 ? '\n' : ' ');
        System.out.print(sb);
        double[] special = {1e-3, 9.999999e-4, 1e7, 9999999.999, 0.001, 123456789012345678.0, 2e-323, 1.0E23, 8.41e21, 5.0E-324 * 2, 4.9e-324};
        for (double d : special) System.out.print(d + " " + (float) d + " | ");
        System.out.println();
        System.out.println(Double.toHexString(1.0) + " " + Double.toHexString(-0.1) + " " + Double.toHexString(Double.MIN_VALUE) + " " + Float.toHexString(1.5f));
    }
}
