package strings;

import java.util.Arrays;

// java.lang.String: construction, search, comparison, case, splitting, joining and conversions.
public class Main {
    public static void main(String[] args) {
        String s = "Hello, World";
        System.out.println(s.length() + " " + s.charAt(4) + " " + s.indexOf('o') + " " + s.lastIndexOf('o') + " " + s.indexOf("World")
                           + " " + s.indexOf('o', 5) + " " + s.indexOf("xyz") + " " + s.lastIndexOf("l", 5));
        System.out.println(s.substring(7) + "|" + s.substring(0, 5) + "|" + s.substring(3, 3) + "|" + s.subSequence(1, 4));
        System.out.println(s.toUpperCase() + " " + s.toLowerCase() + " " + s.replace('l', 'L') + " " + s.replace("World", "There"));
        System.out.println(s.startsWith("Hell") + " " + s.endsWith("ld") + " " + s.contains(", ") + " " + s.startsWith("World", 7) + " " + s.isEmpty() + " " + "".isEmpty());
        System.out.println("  padded \t".trim() + "|" + "abc".concat("def") + "|" + String.valueOf(new char[]{'x', 'y'}) + "|" + "ab".compareTo("abc") + " "
                           + "b".compareTo("a") + " " + "Apple".compareToIgnoreCase("apple") + " " + "HeLLo".equalsIgnoreCase("hello"));
        System.out.println(String.valueOf(true) + String.valueOf('c') + String.valueOf(12) + String.valueOf(-3L) + String.valueOf(1.5f)
                           + String.valueOf(2.25) + String.valueOf((Object) null));
        // Equality versus identity and interning.
        String a = "lit", b = "lit", c = new String("lit"), d = "li" + "t";
        String e = new StringBuilder("li").append('t').toString();
        System.out.println((a == b) + " " + (a == c) + " " + a.equals(c) + " " + (a == d) + " " + (a == e) + " " + (a == e.intern()) + " " + (c.intern() == a));
        // Hash codes are defined by the language.
        String[] hs = {"", "a", "hello", "Aa", "BB", "The quick brown fox jumps over the lazy dog", "\u0000\u00ff"};
        for (String h : hs) System.out.print(h.hashCode() + " ");
        System.out.println();
        // split with literal separators, limits and trailing empties.
        System.out.println(Arrays.toString("a,b,,c,,".split(",")) + Arrays.toString("a,b,,c,,".split(",", -1)) + Arrays.toString("a,b,c".split(",", 2))
                           + Arrays.toString("no separator".split(";")) + Arrays.toString("x y  z".split(" ")));
        System.out.println(String.join("-", "a", "b", "c") + " " + String.join("/", Arrays.asList("usr", "local", "bin")));
        char[] chars = s.toCharArray();
        Arrays.sort(chars);
        System.out.println(new String(chars) + " " + new String(chars, 2, 5) + " " + String.copyValueOf(chars, 0, 3));
        byte[] bytes = "ASCII text 123".getBytes();
        System.out.println(bytes.length + " " + bytes[0] + " " + new String(bytes, 6, 4));
        // Non-ASCII characters, printed as code points.
        String u = "gr\u00fc\u00dfe \u20ac \u4e2d\u6587";
        StringBuilder cps = new StringBuilder();
        for (int i = 0; i < u.length(); i++) cps.append((int) u.charAt(i)).append(' ');
        System.out.println(u.length() + " " + cps + u.toUpperCase().length() + " " + (int) u.toUpperCase().charAt(2) + " " + u.indexOf('\u20ac'));
        // Building by concatenation of every type.
        Object nul = null;
        String all = "" + 1 + 2L + 3.0f + 4.0 + 'c' + true + nul + new int[0].length + (char) 97 + (byte) -1 + (short) 300;
        System.out.println(all);
        System.out.println(1 + 2 + "3" + 4 + 5);
        String repeat = "";
        for (int i = 0; i < 10; i++) repeat += i;
        System.out.println(repeat + " " + repeat.length());
        // Character class helpers on ASCII.
        StringBuilder kinds = new StringBuilder();
        for (char ch : "aZ9 _-\n".toCharArray()) {
            kinds.append(Character.isLetter(ch) ? 'L' : '.').append(Character.isDigit(ch) ? 'D' : '.').append(Character.isWhitespace(ch) ? 'W' : '.')
                 .append(Character.isUpperCase(ch) ? 'U' : '.').append(Character.isLetterOrDigit(ch) ? 'A' : '.').append(Character.toUpperCase(ch)).append(' ');
        }
        System.out.println(kinds.toString().replace('\n', '#'));
        System.out.println(Character.getNumericValue('7') + " " + Character.digit('f', 16) + " " + Character.forDigit(11, 16) + " " + (int) Character.MAX_VALUE
                           + " " + Character.toChars(65)[0] + " " + Character.isSurrogate('\ud800'));
        // Matches without regular expressions: regionMatches and chars.
        System.out.println("Hello".regionMatches(true, 1, "XELLX", 1, 3) + " " + "abcabc".indexOf("ca") + " " + "aaa".replace("aa", "b") + " " + "x".compareTo("xx"));
        try {
            s.substring(5, 2);
        } catch (StringIndexOutOfBoundsException ex) {
            System.out.println("SIOOBE " + ex.getClass().getName());
        }
        System.out.println("tab\there \"quoted\" back\\slash " + 'q' + '\'' );
        System.out.println(String.valueOf(new char[]{'a', 'b', 'c'}, 1, 2) + " " + "Mississippi".lastIndexOf("ss") + " " + "Mississippi".indexOf("ss", 3)
                           + " " + "a-b-c".replace("-", "") + " " + "ABC".codePointAt(1));
    }
}
