package bigdecimal;

import java.math.*;
import java.util.*;
public class Main {
  public static void main(String[] a) {
    formats();
    BigDecimal x = new BigDecimal("123.4500"), y = new BigDecimal("-0.03"), z = new BigDecimal("1E+3"), w = new BigDecimal("0.000001234");
    System.out.println(x + " " + y + " " + z + " " + w + " " + new BigDecimal("1.2e-10") + " " + new BigDecimal("-0") + " " + new BigDecimal("0.00") + " " + z.toPlainString() + " " + w.toPlainString() + " " + new BigDecimal("123E5").toEngineeringString());
    System.out.println(x.add(y) + " " + x.subtract(z) + " " + x.multiply(y) + " " + x.negate().abs() + " " + x.scale() + " " + x.precision() + " " + x.unscaledValue() + " " + x.signum() + " " + x.stripTrailingZeros() + " " + z.stripTrailingZeros());
    System.out.println(x.setScale(2, RoundingMode.HALF_UP) + " " + x.setScale(1, RoundingMode.HALF_EVEN) + " " + new BigDecimal("2.5").setScale(0, RoundingMode.HALF_EVEN) + " " + new BigDecimal("-2.5").setScale(0, RoundingMode.HALF_UP) + " " + new BigDecimal("-2.5").setScale(0, RoundingMode.HALF_DOWN) + " " + new BigDecimal("-2.1").setScale(0, RoundingMode.CEILING) + " " + new BigDecimal("-2.1").setScale(0, RoundingMode.FLOOR) + " " + new BigDecimal("2.1").setScale(0, RoundingMode.UP) + " " + x.setScale(6));
    System.out.println(new BigDecimal("10").divide(new BigDecimal("4")) + " " + new BigDecimal("1.00").divide(new BigDecimal("8")) + " " + new BigDecimal("100").divide(new BigDecimal("0.5")) + " " + new BigDecimal("1").divide(new BigDecimal("3"), 10, RoundingMode.HALF_UP) + " " + new BigDecimal("2").divide(new BigDecimal("3"), MathContext.DECIMAL64) + " " + new BigDecimal("10.00").divide(new BigDecimal("2"), new MathContext(5)) + " " + new BigDecimal("7").divide(new BigDecimal("2"), RoundingMode.HALF_UP));
    System.out.println(new BigDecimal("22").divide(new BigDecimal("7"), new MathContext(20, RoundingMode.HALF_EVEN)) + " " + new BigDecimal("1").divide(new BigDecimal("1024")) + " " + new BigDecimal("123.456").divide(new BigDecimal("0.001")) + " " + new BigDecimal("5").remainder(new BigDecimal("3")) + " " + new BigDecimal("5.5").divideToIntegralValue(new BigDecimal("2")) + " " + new BigDecimal("1.1").pow(5));
    System.out.println(new BigDecimal(0.1) + " " + BigDecimal.valueOf(0.1) + " " + new BigDecimal(1.5) + " " + new BigDecimal(100.0) + " " + new BigDecimal(-1e-3) + " " + BigDecimal.valueOf(123456789, 4) + " " + BigDecimal.valueOf(1.0E10) + " " + BigDecimal.valueOf(2.5E-7));
    System.out.println(x.compareTo(new BigDecimal("123.45")) + " " + x.equals(new BigDecimal("123.45")) + " " + x.hashCode() + " " + new BigDecimal("-123.45").hashCode() + " " + x.doubleValue() + " " + x.intValue() + " " + x.longValue() + " " + x.toBigInteger() + " " + x.movePointLeft(3) + " " + x.movePointRight(6) + " " + x.max(y) + " " + new BigDecimal("123.456789").round(new MathContext(4)));
    BigDecimal total = BigDecimal.ZERO; for (int i = 1; i <= 20; i++) total = total.add(new BigDecimal("0.1").multiply(BigDecimal.valueOf(i))); System.out.println(total + " " + total.setScale(1, RoundingMode.DOWN));
    try { new BigDecimal("1").divide(new BigDecimal("3")); } catch (ArithmeticException e) { System.out.println(e); }
    try { new BigDecimal("1.25").setScale(1); } catch (ArithmeticException e) { System.out.println(e); }
    try { new BigDecimal("abc"); } catch (NumberFormatException e) { System.out.println(e); }
    try { BigDecimal.ONE.divide(BigDecimal.ZERO); } catch (ArithmeticException e) { System.out.println(e); }
    System.out.println(String.valueOf(new BigDecimal("1e400").doubleValue()) + " " + new BigDecimal("12345678901234567890.5").setScale(0, RoundingMode.HALF_EVEN));
  }
  static { }
  static void formats() {
    BigInteger b = new BigInteger("-123456789012345678901234567890");
    System.out.println(String.format("%d|%,d|%x|%X|%o|%#x|%(d|%+d|%40d|%-40d|%040d", b, b, b, b, b, b, b, b.negate(), b, b, b));
    BigDecimal d = new BigDecimal("-1234567.891234");
    System.out.println(String.format("%.2f|%,.3f|%f|%.0f|%e|%.3e|%g|%15.1f|%-15.1f|%015.2f|%(.2f", d, d, d, d, d, d, d, d, d, d, d));
    System.out.println(String.format("%.2f %.2f %.3f %e %g %.1f", new BigDecimal("0.005"), new BigDecimal("1.005"), new BigDecimal("0"), new BigDecimal("0"), new BigDecimal("123.456E10"), new BigDecimal("-0.04")));
    System.out.println(String.format("%.2f %.2f %.2f %.10f", 0.005, 2.675, 1e-10, 1.0/3));
  }
}
