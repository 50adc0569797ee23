package vj;

// Strings built by StringBuffer chains of every shape: two strings, a string and a char, a string
// and an int (or a byte, short or boolean widened to one), three strings, each with and without a
// string given to the constructor, and the shapes that fit no one-step String constructor (a
// number or char first, a fourth piece, a capacity, no piece appended, a chain across blocks).
// Null strings read "null".
public class StrChains {
    static final String[] S = {"", "a", "xyz", null, "\u00e9t\u00e9"};
    static final int[] I = {0, -1, 42, Integer.MIN_VALUE};
    static final char[] C = {'x', '\u20ac', '0'};

    static String ss(String a, String b) { return new StringBuffer().append(a).append(b).toString(); }
    static String ssInit(String a, String b) { return new StringBuffer(a).append(b).toString(); }
    static String sc(String a, char c) { return new StringBuffer().append(a).append(c).toString(); }
    static String scInit(String a, char c) { return new StringBuffer(a).append(c).toString(); }
    static String si(String a, int i) { return new StringBuffer().append(a).append(i).toString(); }
    static String siInit(String a, int i) { return new StringBuffer(a).append(i).toString(); }
    static String sb(String a, byte b) { return new StringBuffer().append(a).append(b).toString(); }
    static String sss(String a, String b, String c) {
        return new StringBuffer().append(a).append(b).append(c).toString();
    }
    static String sssInit(String a, String b, String c) { return new StringBuffer(a).append(b).append(c).toString(); }
    static String sssExpr(String a, int i) {
        return new StringBuffer().append(a).append(S[i & 3]).append(a.substring(0, a.length() / 2)).toString();
    }

    static String is(int i, String a) { return new StringBuffer().append(i).append(a).toString(); }
    static String cs(char c, String a) { return new StringBuffer().append(c).append(a).toString(); }
    static String ssc(String a, String b, char c) { return new StringBuffer().append(a).append(b).append(c).toString(); }
    static String ssss(String a, String b, String c, String d) {
        return new StringBuffer().append(a).append(b).append(c).append(d).toString();
    }
    static String capacity(String a) { return new StringBuffer(16).append(a).toString(); }
    static String initOnly(String a) { return new StringBuffer(a).toString(); }
    static String acrossBlocks(String a, String b, boolean z) {
        return new StringBuffer().append(a).append(z ? b : "-").toString();
    }
    static String kept(String a, String b) {
        StringBuffer buf = new StringBuffer().append(a);
        String first = buf.toString();
        return first + buf.append(b).toString();
    }

    public static void main(String[] args) {
        for (int round = 0; round < 3; round++) {
            StringBuilder out = new StringBuilder();
            for (String a : S) {
                out.append(capacity(a)).append('|').append(initOnly(a == null ? "n" : a)).append('\n');
                for (String b : S) {
                    out.append(ss(a, b)).append('|').append(ssInit(a == null ? "n" : a, b)).append('|');
                    out.append(acrossBlocks(a, b, b != null)).append('|').append(kept(a, b)).append('\n');
                    for (String c : S)
                        out.append(sss(a, b, c)).append('|').append(sssInit(a == null ? "N" : a, b, c)).append('|')
                           .append(ssc(a, b, 'q')).append('|').append(ssss(a, b, c, "!")).append('\n');
                }
                for (int i : I)
                    out.append(si(a, i)).append('|').append(siInit(a == null ? "" : a, i)).append('|')
                       .append(sb(a, (byte) i)).append('|').append(is(i, a)).append('|')
                       .append(sssExpr(a == null ? "abcd" : a, i)).append('\n');
                for (char c : C)
                    out.append(sc(a, c)).append('|').append(scInit(a == null ? "?" : a, c)).append('|')
                       .append(cs(c, a)).append('\n');
            }
            if (round == 2)
                System.out.print(out);
        }
    }
}
