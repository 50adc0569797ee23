package strings;

import java.util.*;
public class Main {
  static void p(Object o) { System.out.println(o); }
  public static void main(String[] args) throws Exception {
    String s = "Hello, World";
    p(s.length() + " " + s.charAt(4) + " " + s.indexOf('o') + " " + s.lastIndexOf('o') + " " + s.indexOf("World") + " " + s.indexOf("zz"));
    p(s.substring(7) + "|" + s.substring(0, 5) + "|" + s.toUpperCase() + "|" + s.toLowerCase() + "|" + "  x y  ".trim() + "|");
    p(s.replace('l', 'L') + " " + s.replace("World", "There") + " " + s.contains("lo,") + " " + s.startsWith("He") + " " + s.endsWith("ld"));
    p(s.hashCode() + " " + "".hashCode() + " " + "abc".compareTo("abd") + " " + "a".compareTo("abc") + " " + "ABC".equalsIgnoreCase("abc") + " " + "b".compareToIgnoreCase("A"));
    p(Arrays.toString("a,b,,c,,".split(",")) + Arrays.toString("a,b,,c,,".split(",", -1)) + Arrays.toString("a1b22c333d".split("\\d+")) + Arrays.toString(" hello  world ".split("\\s+")) + Arrays.toString("a.b.c".split("\\.")) + Arrays.toString("abc".split("")));
    p(String.join("-", "a", "b", "c") + " " + String.join(", ", Arrays.asList("x", "y")));
    p(String.valueOf(new char[]{'h','i'}) + String.valueOf(3.0f) + String.valueOf(10L) + String.valueOf((Object) null));
    p(new String(new byte[]{(byte)0xc3,(byte)0xa9,0x41}, "UTF-8").length() + " " + Arrays.toString("héllo€".getBytes("UTF-8")) + Arrays.toString("héllo".getBytes("ISO-8859-1")));
    p("Straße".toUpperCase() + " " + "ΑΒΓ".toLowerCase() + " " + "İ".toLowerCase().length());
    p(Integer.toString(255, 16) + " " + Integer.toHexString(-1) + " " + Integer.toBinaryString(10) + " " + Integer.toOctalString(8) + " " + Integer.parseInt("-123") + " " + Integer.parseInt("+7f", 16) + " " + Integer.MAX_VALUE + " " + Integer.MIN_VALUE);
    p(Long.toString(Long.MIN_VALUE) + " " + Long.toHexString(-255L) + " " + Long.parseLong("9223372036854775807") + " " + Long.toBinaryString(5L) + " " + Long.toString(-35L, 36) + " " + Long.toUnsignedString(-1L));
    p(Integer.valueOf(127) == Integer.valueOf(127));
    p(Integer.valueOf(128) == Integer.valueOf(128));
    p(Integer.bitCount(255) + " " + Integer.reverse(1) + " " + Integer.highestOneBit(100) + " " + Integer.numberOfLeadingZeros(1) + " " + Integer.numberOfTrailingZeros(8) + " " + Integer.rotateLeft(1, 33) + " " + Integer.signum(-5) + " " + Integer.reverseBytes(0x01020304) + " " + Long.numberOfTrailingZeros(0x100000000L));
    p(Character.isLetter('a') + " " + Character.isDigit('5') + " " + Character.isWhitespace('\t') + " " + Character.toUpperCase('z') + " " + Character.getNumericValue('Z') + " " + Character.digit('f', 16) + " " + Character.forDigit(11, 16) + " " + Character.isLetterOrDigit('_') + " " + Character.getType('A') + " " + Character.isUpperCase('É') + " " + Character.toChars(0x1F600).length + " " + Character.isJavaIdentifierStart('$'));
    p(Boolean.parseBoolean("TRUE") + " " + Boolean.valueOf("x") + " " + Boolean.TRUE.hashCode() + " " + Byte.parseByte("-12") + " " + Short.MAX_VALUE + " " + Byte.toUnsignedInt((byte)-1));
    StringBuilder sb = new StringBuilder();
    sb.append(1).append('x').append(2.5).append(true).append((Object)null).append(new char[]{'a','b'}).append(-7L).append(1.0f/3);
    p(sb + " " + sb.length() + " " + sb.reverse() + " " + sb.indexOf("x"));
    sb.setLength(3); sb.insert(0, "ab").insert(2, 9).deleteCharAt(0).replace(0, 1, "ZZ"); p(sb);
    p(new StringBuilder("abc").capacity() + " " + new StringBuilder().capacity());
    p(String.format("%d|%5d|%-5d|%05d|%,d|%+d|%x|%X|%o|%08.3f|%.2f|%e|%.3e|%g|%s|%10s|%-10s|%c|%b|%%|%n", 42, 42, 42, 42, 1234567, 5, 255, 255, 8, 3.14159, 2.005, 12345.678, 0.000123, 0.0001234, "hi", "hi", "hi", 'z', null).replace("\n", "\\n"));
    p(String.format("%.2f %.2f %.2f %.1f %.0f %.0f %.3f %f", 1.005, 0.125, -0.0, 0.05, 0.5, 1.5, 1e10, 1e-7));
    p(String.format("%,.2f %(d %(,.1f % d %#x %#o %h %S %2$s %1$s", 1234567.891, -5, -1234.56, 7, 255, 8, "hi", "a", "b"));
    p(String.format("%s %s %s", 1.0f, 100.0, 1e21) + String.format(" %.3g %g %g %10.4f|", 123456.0, 1e-5, 123.0, Math.PI));
    p(String.format("%d %d %x %x", (byte)-1, (short)-1, (byte)-1, -1L));
    p(String.format("[%5b] [%-6c] [%3.1s]", true, 'q', "xyz"));
    p(Objects.toString(null) + Objects.hash(1, 2, 3) + Objects.equals(null, null) + Arrays.hashCode(new int[]{1,2}));
    p("abc".matches("[a-c]+") + " " + "a1b2".replaceAll("[0-9]", "#") + " " + "hello world".replaceFirst("o", "0"));
    p("A-B_C".replaceAll("([A-Z])", "<$1>") + " " + "aaa".replaceAll("a*", "X") + " " + "tel: 555-1234".replaceAll("(\\d{3})-(\\d{4})", "$2-$1"));
    p("\u2003x".trim().length());
    p(Double.toString(0.1 + 0.2) + " " + (float) 0.1 + " " + 100.0 / 3 + " " + 1e7 + " " + 1.0E-5 + " " + Double.MAX_VALUE + " " + (0.0 / 0.0) + " " + (int) 'A');
    p(String.valueOf((Object)"x") + "abc".codePointAt(1) + "abc".concat("def") + "a\tb".indexOf('\t') + "mississippi".lastIndexOf("ss") + "mississippi".indexOf("ss", 3));
    char[] dst = new char[5]; "hello".getChars(1, 4, dst, 1); p(new String(dst, 1, 3) + "hello".toCharArray().length + String.copyValueOf(dst, 1, 2));
    p("Comparison: " + "apple".compareTo("banana") + " " + "b".compareTo("a") + " " + "abc".contentEquals(new StringBuilder("abc")) + " " + "abcabc".regionMatches(true, 3, "ABC", 0, 3));
  }
}
