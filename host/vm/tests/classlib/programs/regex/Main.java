package regex;

import java.util.*;
import java.util.regex.*;
public class Main {
  public static void main(String[] args) {
    String[] pats = {"a*", "a+?b", "(ab|a)(bc|c)", "^\\w+$", "(?i)hello", "\\bcat\\b", "[^aeiou\\s]+", "(\\d+)-(\\d+)", "x{2,3}", "(a|b)*c", "(?:ab)+", "\\s*,\\s*", "[a-z&&[^m-p]]+", ".*?x", "(\\w)\\1", "(?=.*\\d)\\w+", "\\w+(?!\\d)", "(?<=\\$)\\d+", "(?<!-)\\b\\d+", "a{0}b", "(a*)*b", "[\\[\\]]+", "\\Qa.b\\E", "(?m)^\\w", "(?s)a.b", "(a)|(b)", "([a-c])([a-c])?", "a|ab|abc", "\\p{Upper}\\p{Lower}*", "\\p{L}+", "[\\p{Punct}]", "(?x) a b # c", "\\D\\S\\W", "\\t|\\n", "[0-9a-fA-F]{2}", "(\\w+)@(\\w+)\\.com", "a++b", "(?>a*)ab", "^$", "$", "^", "\\Z", "(x?)*y"};
    String[] ins = {"", "aaa", "abcabc", "hello world HELLO", "cat concat cat.", "a1b22c333", "12-34 5-6", "xxxxx", "aabbcc", "a,b , c,,d", "mississippi", "x$100 -5 7", "line1\nline2\r\nline3", "a\nb", "A Big Cat", "ÄÖÜ äöü 中文", "a.b a-b", "[x][y]", "tab\there", "user@example.com bob@site.com", "aaab", "ab", "yyy"};
    long h = 0; int n = 0; StringBuilder sample = new StringBuilder();
    for (String p : pats) {
      Pattern pt = Pattern.compile(p);
      for (String in : ins) {
        Matcher m = pt.matcher(in);
        StringBuilder sb = new StringBuilder();
        while (m.find()) { sb.append(m.start()).append(',').append(m.end()); for (int g = 1; g <= m.groupCount(); g++) sb.append(':').append(m.group(g)); sb.append(';'); if (sb.length() > 2000) break; }
        sb.append(pt.matcher(in).matches()).append(pt.matcher(in).lookingAt());
        sb.append(Arrays.toString(pt.split(in))).append(pt.matcher(in).replaceAll("<$0>"));
        String r = sb.toString(); h = h * 31 + r.hashCode(); n++;
        System.out.println(p + " | " + in.replace("\n", "\\n").replace("\r", "\\r") + " => " + r.replace("\n", "\\n").replace("\r", "\\r"));
      }
    }
    System.out.println(n + " " + h);
  }
}
