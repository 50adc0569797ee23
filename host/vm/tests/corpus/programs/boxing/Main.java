package boxing;

import java.util.ArrayList;
import java.util.List;

// Autoboxing, unboxing, the small-value caches and the wrapper classes' helpers.
public class Main {
    static int sum(List<Integer> xs) { int s = 0; for (int x : xs) s += x; return s; }
    static Object box(int i) { return i; }

    public static void main(String[] args) {
        Integer a = 127, b = 127, c = 128, d = 128;
        System.out.println((a == b) + " " + (c == d) + " " + c.equals(d) + " " + (c.intValue() == d));
        Long la = 127L, lb = 127L;
        Character ca = 'x', cb = 'x';
        Boolean ba = true, bb = Boolean.valueOf("TRUE");
        Byte bya = (byte) -128, byb = (byte) -128;
        Short sa = -128, sb = -128;
        System.out.println((la == lb) + " " + (ca == cb) + " " + (ba == bb) + " " + (bya == byb) + " " + (sa == sb));
        List<Integer> xs = new ArrayList<Integer>();
        for (int i = 0; i < 20; i++) xs.add(i * i);
        System.out.println(sum(xs) + " " + xs.get(5) + " " + xs.indexOf(49) + " " + xs.contains(50));
        xs.remove(Integer.valueOf(16));  // remove(Object)
        xs.remove(0);                    // remove(int)
        System.out.println(xs);
        Integer counter = 0;
        for (int i = 0; i < 10; i++) counter++;
        counter += 5;
        System.out.println(counter);
        Double dd = 2.5;
        double prod = dd * counter;
        System.out.println(prod + " " + (dd > 2) + " " + dd.compareTo(3.0));
        Object o = box(7);
        System.out.println(o.getClass().getName() + " " + o + " " + (o instanceof Number) + " " + ((Number) o).doubleValue());
        Object[] boxed = {(byte) 1, (short) 2, 'c', 3, 4L, 5f, 6d, false};
        for (Object x : boxed) System.out.print(x.getClass().getName() + "=" + x + " ");
        System.out.println();
        // Wrapper statics.
        System.out.println(Integer.MAX_VALUE + " " + Integer.MIN_VALUE + " " + Short.MAX_VALUE + " " + Byte.MIN_VALUE + " " + (int) Character.MIN_VALUE
                           + " " + Long.MAX_VALUE + " " + Float.MAX_VALUE + " " + Double.MIN_VALUE);
        System.out.println(Integer.parseInt("-123") + " " + Integer.parseInt("+77") + " " + Integer.parseInt("ff", 16) + " " + Integer.valueOf("2147483647")
                           + " " + Integer.parseInt("-2147483648") + " " + Integer.decode("0x10") + " " + Integer.decode("-010") + " " + Short.parseShort("-300")
                           + " " + Byte.parseByte("7f", 16) + " " + Boolean.parseBoolean("yes"));
        System.out.println(Integer.toString(255, 2) + " " + Integer.toString(-255, 36) + " " + Integer.toHexString(-1) + " " + Integer.toOctalString(8)
                           + " " + Integer.toBinaryString(-8).length() + " " + Integer.toHexString(0) + " " + Integer.toUnsignedString(-1)
                           + " " + Integer.parseUnsignedInt("4294967295") + " " + Integer.divideUnsigned(-1, 3));
        int[] bits = {0, 1, -1, 0x80000000, 0x00F00000, 12345};
        for (int x : bits) {
            System.out.println(x + ": bc " + Integer.bitCount(x) + " hob " + Integer.highestOneBit(x) + " lob " + Integer.lowestOneBit(x) + " nlz "
                               + Integer.numberOfLeadingZeros(x) + " ntz " + Integer.numberOfTrailingZeros(x) + " rev " + Integer.reverse(x)
                               + " rb " + Integer.reverseBytes(x) + " rol " + Integer.rotateLeft(x, 7) + " ror " + Integer.rotateRight(x, 7)
                               + " sig " + Integer.signum(x));
        }
        System.out.println(Integer.compare(3, 5) + " " + Long.compare(5, 3) + " " + Character.compare('a', 'b') + " " + Boolean.compare(true, false)
                           + " " + Integer.valueOf(5).hashCode() + " " + Long.valueOf(-1).hashCode() + " " + Double.valueOf(1.5).hashCode()
                           + " " + Float.valueOf(1.5f).hashCode() + " " + Boolean.TRUE.hashCode() + " " + Character.valueOf('a').hashCode());
        System.out.println(Integer.max(3, 9) + " " + Integer.sum(3, 9) + " " + Long.max(-1, -2) + " " + Double.max(0.0, -0.0) + " "
                           + Short.toUnsignedInt((short) -1) + " " + Byte.toUnsignedInt((byte) -1));
        // Unboxing in conditionals and arithmetic with mixed types.
        Integer i1 = 10;
        Long l1 = 20L;
        Double d1 = 0.5;
        System.out.println(i1 + l1 + d1 + " " + (i1 < l1) + " " + (i1 == 10) + " " + (l1.equals(20) ? "eq" : "ne") + " " + l1.equals(20L));
        Integer nothing = null;
        try {
            int bad = nothing + 1;
            System.out.println(bad);
        } catch (NullPointerException e) {
            System.out.println("unboxing null: NPE");
        }
        try {
            Integer.parseInt("2147483648");
        } catch (NumberFormatException e) {
            System.out.println("NFE " + e.getMessage());
        }
        try {
            Integer.valueOf("12a");
        } catch (NumberFormatException e) {
            System.out.println("NFE " + e.getMessage());
        }
    }
}
