package biginteger;

import java.math.BigInteger;
import java.util.*;
public class Main {
  public static void main(String[] a) {
    BigInteger f = BigInteger.ONE; for (int i = 1; i <= 60; i++) f = f.multiply(BigInteger.valueOf(i)); System.out.println(f + " " + f.bitLength() + " " + f.hashCode());
    BigInteger x = new BigInteger("-123456789012345678901234567890"); BigInteger y = new BigInteger("987654321987654321");
    System.out.println(x.add(y) + " " + x.subtract(y) + " " + x.multiply(y) + " " + x.divide(y) + " " + x.remainder(y) + " " + x.mod(y) + " " + Arrays.toString(x.divideAndRemainder(y)));
    System.out.println(x.negate().pow(3) + " " + y.gcd(BigInteger.valueOf(123456789)) + " " + y.modPow(BigInteger.valueOf(65537), BigInteger.valueOf(1000000007)) + " " + BigInteger.valueOf(3).modInverse(BigInteger.valueOf(11)));
    System.out.println(x.shiftLeft(70) + " " + x.shiftRight(13) + " " + y.shiftRight(3) + " " + x.and(y) + " " + x.or(y) + " " + x.xor(y) + " " + x.not() + " " + x.testBit(5) + " " + x.bitCount() + " " + x.bitLength() + " " + x.getLowestSetBit());
    System.out.println(x.toString(16) + " " + y.toString(2) + " " + x.toString(36) + " " + x.longValue() + " " + x.intValue() + " " + y.doubleValue() + " " + Arrays.toString(x.toByteArray()) + " " + x.compareTo(y) + " " + x.signum() + " " + x.abs().equals(x.negate()));
    Random r = new Random(99); long chk = 0;
    for (int i = 0; i < 300; i++) {
      BigInteger p = new BigInteger(1 + r.nextInt(200), r); BigInteger q = new BigInteger(1 + r.nextInt(120), r).add(BigInteger.ONE);
      if (r.nextBoolean()) p = p.negate(); if (r.nextBoolean()) q = q.negate();
      BigInteger[] dr = p.divideAndRemainder(q);
      chk = chk * 31 + dr[0].hashCode() + 7 * dr[1].hashCode() + p.multiply(q).hashCode() + p.xor(q).hashCode() + p.shiftRight(i % 70).hashCode() + p.toString().length();
      if (!dr[0].multiply(q).add(dr[1]).equals(p)) System.out.println("BAD " + p + " " + q);
    }
    System.out.println(chk + " " + new BigInteger("97").isProbablePrime(20) + " " + BigInteger.valueOf(1000).nextProbablePrime() + " " + new BigInteger("0").toString() + " " + new BigInteger("+0042") + " " + new BigInteger("ff", 16));
    try { new BigInteger("12a"); } catch (NumberFormatException e) { System.out.println(e); }
    try { new BigInteger(""); } catch (NumberFormatException e) { System.out.println(e); }
    try { new BigInteger("1-2"); } catch (NumberFormatException e) { System.out.println(e); }
    try { BigInteger.ONE.divide(BigInteger.ZERO); } catch (ArithmeticException e) { System.out.println(e); }
  }
}
