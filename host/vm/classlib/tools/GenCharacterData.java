import java.util.*;
/** Writes java/lang/CharacterData.java from the running JDK's Unicode tables: java GenCharacterData > CharacterData.java */
public class GenCharacterData {
  static StringBuilder enc(List<Integer> v) {
    StringBuilder sb = new StringBuilder();
    for (int x : v) { if (x < 0) throw new RuntimeException(); sb.append((char)((x >>> 15) + 1)); sb.append((char)((x & 0x7fff) + 1)); }
    return sb;
  }
  static int props(int cp) {
    int t = Character.getType(cp);
    if (Character.isUpperCase(cp)) t |= 1 << 5;
    if (Character.isLowerCase(cp)) t |= 1 << 6;
    if (Character.isAlphabetic(cp)) t |= 1 << 7;
    if (Character.isIdeographic(cp)) t |= 1 << 8;
    if (Character.isMirrored(cp)) t |= 1 << 9;
    return t;
  }
  static String lit(String name, StringBuilder s) {
    StringBuilder out = new StringBuilder();
    int chunk = 12000; int n = 0;
    List<String> parts = new ArrayList<>();
    for (int i = 0; i < s.length(); i += chunk) {
      String p = s.substring(i, Math.min(s.length(), i + chunk));
      StringBuilder q = new StringBuilder("\"");
      for (char c : p.toCharArray()) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') q.append(c);
        else if (c < 0x100) q.append(String.format("\\%03o", (int)c)); // octal: \\u escapes of CR/LF/quote break literals
        else q.append(String.format("\\u%04x", (int)c));
      }
      q.append("\"");
      out.append("    private static String " + name + n + "() {\n        return " + q + ";\n    }\n\n");
      parts.add(name + n + "()");
      n++;
    }
    out.append("    static final String " + name + " = " + String.join(" + ", parts) + ";\n\n");
    return out.toString();
  }
  public static void main(String[] a) {
    List<Integer> runs = new ArrayList<>();
    int prev = -1;
    for (int cp = 0; cp <= 0x10FFFF; cp++) { int p = props(cp); if (p != prev) { runs.add(cp); runs.add(p); prev = p; } }
    List<Integer> up = new ArrayList<>(), lo = new ArrayList<>(), ti = new ArrayList<>();
    for (int cp = 0; cp <= 0x10FFFF; cp++) {
      int u = Character.toUpperCase(cp), l = Character.toLowerCase(cp), t = Character.toTitleCase(cp);
      if (u != cp) { up.add(cp); up.add(u); }
      if (l != cp) { lo.add(cp); lo.add(l); }
      if (t != u) { ti.add(cp); ti.add(t); }
    }
    // numeric values: runs with mode (0 const, 1 linear) encoded as start, mode, base (+2 bias so -2/-1 representable)
    List<Integer> num = new ArrayList<>();
    int cp = 0;
    while (cp <= 0x10FFFF) {
      int v = Character.getNumericValue(cp);
      int start = cp;
      int end = cp + 1;
      // try linear
      while (end <= 0x10FFFF && v != -1 && v != -2 && Character.getNumericValue(end) == v + (end - start)) end++;
      if (end - start >= 2) { num.add(start); num.add(1); num.add(v + 2); cp = end; continue; }
      end = cp + 1;
      while (end <= 0x10FFFF && Character.getNumericValue(end) == v) end++;
      num.add(start); num.add(0); num.add(v + 2); cp = end;
    }
    // chars whose full (String) upper case mapping is more than one char: char, length, mapped chars
    StringBuilder special = new StringBuilder();
    for (int c = 0; c < 0x10000; c++) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      String u = String.valueOf((char) c).toUpperCase(java.util.Locale.ROOT);
      if (!u.equals(String.valueOf(Character.toUpperCase((char) c)))) {
        special.append((char) c).append((char) u.length()).append(u);
      }
    }
    StringBuilder src = new StringBuilder();
    src.append("package java.lang;\n\n/** Unicode property tables for Character (generated data: run starts, mappings). */\nfinal class CharacterData {\n    private CharacterData() {\n    }\n\n");
    src.append(lit("PROPS", enc(runs)));
    src.append(lit("UPPER", enc(up)));
    src.append(lit("LOWER", enc(lo)));
    src.append(lit("TITLE", enc(ti)));
    src.append(lit("NUMERIC", enc(num)));
    src.append(lit("UPPER_SPECIAL", special));
    src.append("}\n");
    System.out.print(src);
    System.err.println("runs " + runs.size()/2 + " up " + up.size()/2 + " lo " + lo.size()/2 + " ti " + ti.size()/2 + " num " + num.size()/3);
  }
}
