package decimalformat;

import java.text.*;
import java.math.*;
public class Main {
  public static void main(String[] a) throws ParseException {
    more();
    String[] pats = {"#.##", "0.00", "#,##0.00", "0.0", "#", "000", "#,###", "0.###", "#%", "0.0%", "$#,##0.00;($#,##0.00)", "0.00E0", "0.###E0", "##0.##", "'#'0.0", "0.000 units", "#,##0.###"};
    double[] vals = {0, 0.5, 0.125, 0.15, 0.25, 0.35, 1.005, 2.5, 3.5, -1.5, -0.04, 1234567.891, -9876.5432, 1e-7, 123456789012.0, 0.999, 100, Double.NaN, Double.POSITIVE_INFINITY, -0.0};
    for (String p : pats) {
      DecimalFormat df = new DecimalFormat(p);
      StringBuilder sb = new StringBuilder(p).append(" ->");
      for (double v : vals) sb.append(' ').append(df.format(v));
      sb.append(" | ").append(df.format(42L)).append(' ').append(df.format(-1234567L));
      System.out.println(sb);
    }
    NumberFormat nf = NumberFormat.getInstance(); System.out.println(nf.format(1234567.8915) + " " + nf.format(-0.0001) + " " + nf.format(42));
    nf.setMaximumFractionDigits(2); nf.setMinimumFractionDigits(2); System.out.println(nf.format(3.14159) + " " + nf.format(2));
    nf.setGroupingUsed(false); System.out.println(nf.format(1234567.5));
    NumberFormat pf = NumberFormat.getPercentInstance(); System.out.println(pf.format(0.256) + " " + pf.format(1.5));
    NumberFormat inf = NumberFormat.getIntegerInstance(); System.out.println(inf.format(2.5) + " " + inf.format(3.5) + " " + inf.format(-2.5));
    DecimalFormat d2 = new DecimalFormat("0.00"); d2.setRoundingMode(RoundingMode.HALF_UP); System.out.println(d2.format(0.125) + " " + d2.format(1.005) + " " + d2.format(2.675));
    d2.setRoundingMode(RoundingMode.DOWN); System.out.println(d2.format(1.999) + " " + d2.format(-1.999));
    System.out.println(new DecimalFormat("#,##0.00").format(new BigDecimal("12345.675")) + " " + new DecimalFormat("0.0").format(new BigInteger("123456789012345678901234567890")));
  }
  static void more() throws ParseException {
    String[] pats = {"00.00", "#.#", "#,##,###", "0.00##", "##.##%", "#.", "0000.0000", "#,##0.0#;(#)", "0.0E00", "00.###E0"};
    double[] vals = {3.14159, 0.05, 0.95, 1234567, -42.125, 0.000123, 99.995};
    for (String p : pats) { DecimalFormat df = new DecimalFormat(p); StringBuilder sb = new StringBuilder(p + " ->"); for (double v : vals) sb.append(' ').append(df.format(v)); System.out.println(sb); }
    System.out.println(NumberFormat.getCurrencyInstance().format(-1234.5) + " " + NumberFormat.getCurrencyInstance().format(0.125));
    NumberFormat nf = NumberFormat.getInstance();
    System.out.println(nf.parse("1,234.56") + " " + nf.parse("-42") + " " + nf.parse("3.0") + " " + nf.parse("12abc") + " " + new DecimalFormat("#%").parse("45%"));
    try { nf.parse("abc"); } catch (ParseException e) { System.out.println(e + " " + e.getErrorOffset()); }
    DecimalFormat d = new DecimalFormat("#,##0.00"); d.setMaximumFractionDigits(4); d.setMinimumIntegerDigits(3); System.out.println(d.format(1.23456789) + " " + d.format(12345.6));
    d.setGroupingSize(2); System.out.println(d.format(1234567.891));
  }
}
