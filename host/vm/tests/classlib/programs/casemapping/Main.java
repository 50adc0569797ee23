package casemapping;

public class Main {
  public static void main(String[] a) {
    System.out.println("ΟΔΟΣ ΣΑΣ Σ aΣb ΣΣ Σ.".toLowerCase() + " | " + "straße ŉ ǰ ﬀ ﬁ ΐ և ᾳ".toUpperCase() + " | " + "İstanbul".toLowerCase().length() + " | " + "Hello World".toUpperCase() + "hello".toLowerCase());
    StringBuilder sb = new StringBuilder(); for (char c = 0; c < 0x800; c++) sb.append(c); String s = sb.toString();
    System.out.println(s.toUpperCase().hashCode() + " " + s.toLowerCase().hashCode() + " " + s.toUpperCase().length());
  }
}
