package misc;

import java.io.*;
import java.util.*;
import java.util.regex.*;
public class Main {
  interface R { void run() throws Exception; }
  static void t(String n, R r) { try { r.run(); System.out.println(n + " ok"); } catch (Throwable e) { System.out.println(n + " " + e); } }
  public static void main(String[] a) throws Exception {
    Pattern p = Pattern.compile("(\\w+)@(\\w+)\\.(com|org)");
    Matcher m = p.matcher("mail bob@example.com and amy@site.org now");
    while (m.find()) System.out.println(m.group() + " " + m.group(1) + " " + m.group(3) + " " + m.start() + "-" + m.end() + " " + m.groupCount());
    System.out.println(Pattern.matches("a*b", "aaab") + " " + "2024-01-15".matches("\\d{4}-\\d{2}-\\d{2}") + " " + "AbC".matches("(?i)abc") + " " + "x".matches("[^abc]"));
    System.out.println(Arrays.toString("one, two,three ,  four".split("\\s*,\\s*")) + Arrays.toString("a:b:c".split(":", 2)) + Arrays.toString(Pattern.compile("\\|").split("x|y||z|")));
    Matcher m2 = Pattern.compile("(?<year>\\d{4})-(?<mon>\\d\\d)").matcher("on 2023-07 and 1999-12"); StringBuffer sb = new StringBuffer();
    while (m2.find()) m2.appendReplacement(sb, "${mon}/${year}"); m2.appendTail(sb); System.out.println(sb);
    System.out.println("aaa bbb".replaceAll("(a+)|(b+)", "[$1$2]") + " " + "hello".replaceAll("l(?=o)", "L") + " " + "x1y22z".replaceAll("(?<=\\d)(?=[a-z])", "_") + " " + "abcabc".replaceAll("(abc)\\1", "dup"));
    System.out.println("The Quick brown".replaceAll("\\b(\\w)", "<$1>") + " " + "tabs\tand  spaces".replaceAll("\\s+", " ") + " " + "a.b.c".replace(".", "\\") + " " + Matcher.quoteReplacement("$1\\"));
    System.out.println("line1\nline2\nline3".replaceAll("(?m)^", "> ").replace("\n", "|") + " " + "foo123bar".replaceAll("[a-z]+?", "#") + " " + "aaaa".replaceAll("a{2}", "b") + " " + "<<a>><<b>>".replaceAll("<<(.*?)>>", "$1"));
    t("badregex", new R() { public void run() throws Exception { Pattern.compile("(abc"); } });
    t("badregex2", new R() { public void run() throws Exception { Pattern.compile("*a"); } });
    t("badgroup", new R() { public void run() throws Exception { "abc".replaceAll("(a)", "$2"); } });
    t("nomatch", new R() { public void run() throws Exception { Matcher mm = Pattern.compile("a").matcher("b"); mm.group(); } });
    StringWriter sw = new StringWriter(); PrintWriter pw = new PrintWriter(sw); pw.println("hello"); pw.printf("%05.1f|%s%n", 3.14159, "x"); pw.print(42); pw.flush(); System.out.print(sw.toString().replace("\n", "\\n") + "\n");
    BufferedReader br = new BufferedReader(new StringReader("first\nsecond\r\nthird\rfourth")); String line; int n = 0; while ((line = br.readLine()) != null) System.out.println(++n + ":" + line);
    ByteArrayOutputStream bos = new ByteArrayOutputStream(); PrintStream ps = new PrintStream(bos, true, "UTF-8"); ps.print("ümlaut €"); ps.println(1.5f); ps.printf("%x", 255); ps.close(); System.out.println(Arrays.toString(bos.toByteArray()));
    byte[] utf = "añ€😀z".getBytes("UTF-8"); InputStreamReader isr = new InputStreamReader(new ByteArrayInputStream(utf), "UTF-8"); int c; StringBuilder o = new StringBuilder(); while ((c = isr.read()) != -1) o.append(c).append(','); System.out.println(o);
    System.out.println(new String(new byte[]{(byte)0xff, 0x41, (byte)0xc3}, "UTF-8").length() + " " + (int) new String(new byte[]{(byte)0xff}, "UTF-8").charAt(0));
    DataHolder dh = new DataHolder(); System.out.println(dh);
    BufferedWriter bw = new BufferedWriter(new OutputStreamWriter(System.out)); bw.write("buffered writer"); bw.newLine(); bw.flush();
    t("aioobe", new R() { public void run() throws Exception { int[] x = new int[2]; x[2] = 1; } });
    t("nfe", new R() { public void run() throws Exception { Integer.parseInt("12a"); } });
    t("nfe2", new R() { public void run() throws Exception { Long.parseLong("99999999999999999999"); } });
    t("iae", new R() { public void run() throws Exception { new ArrayList<Integer>(-5); } });
    t("sioobe", new R() { public void run() throws Exception { "abc".substring(2, 1); } });
    t("charat", new R() { public void run() throws Exception { "abc".charAt(3); } });
    t("sbins", new R() { public void run() throws Exception { new StringBuilder("ab").insert(3, "x"); } });
    t("cce", new R() { public void run() throws Exception { Object o2 = 1; String s = (String) o2; } });
    t("arith", new R() { public void run() throws Exception { int z = 0; System.out.println(5 % z); } });
    t("format", new R() { public void run() throws Exception { String.format("%d", 1.5); } });
    t("format2", new R() { public void run() throws Exception { String.format("%s %s", "a"); } });
    t("uoe", new R() { public void run() throws Exception { Collections.unmodifiableMap(new HashMap<String,String>()).put("a", "b"); } });
    t("ise", new R() { public void run() throws Exception { new ArrayList<String>().iterator().remove(); } });
    t("nsee", new R() { public void run() throws Exception { new TreeSet<String>().first(); } });
    t("assert", new R() { public void run() throws Exception { throw new AssertionError("boom " + 42); } });
    t("chained", new R() { public void run() throws Exception { try { throw new IOException("inner"); } catch (IOException e) { throw new RuntimeException("outer", e); } } });
    t("cause", new R() { public void run() throws Exception { Exception e = new RuntimeException(new IllegalStateException("x")); System.out.println(e.getMessage() + " / " + e.getCause()); } });
    t("uncheckedio", new R() { public void run() throws Exception { throw new UncheckedIOException(new FileNotFoundException("f.txt")); } });
    t("exinit", new R() { public void run() throws Exception { throw new ExceptionInInitializerError(new ArithmeticException("a")); } });
    t("enumvalueof", new R() { public void run() throws Exception { Col.valueOf("PURPLE"); } });
    System.out.println(Col.valueOf("RED") + " " + Col.RED.compareTo(Col.BLUE) + " " + Arrays.toString(Col.values()) + " " + Col.BLUE.name() + Col.BLUE.ordinal());
  }
  enum Col { RED, GREEN, BLUE }
  static class DataHolder { public String toString() { return String.format("%-8s|%8.3f|%+,d|%o|%e|%.0e|%b|%c", "left", Math.E, 1234567, 64, 0.0, 9.5e10, "s", 65); } }
}
