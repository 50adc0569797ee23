package textproc;

import java.util.*;

// Text processing: word frequencies, run-length coding, Caesar and Vigenere ciphers, palindromes, wrapping and a CSV parser.
public class Main {
    static final String TEXT =
        "It was the best of times, it was the worst of times, it was the age of wisdom, it was the age of foolishness, "
        + "it was the epoch of belief, it was the epoch of incredulity, it was the season of Light, it was the season of Darkness, "
        + "it was the spring of hope, it was the winter of despair.";

    static String rle(String s) {
        StringBuilder sb = new StringBuilder();
        for (int i = 0; i < s.length(); ) {
            int j = i;
            while (j < s.length() && s.charAt(j) == s.charAt(i)) j++;
            sb.append(j - i).append(s.charAt(i));
            i = j;
        }
        return sb.toString();
    }

    static String unrle(String s) {
        StringBuilder sb = new StringBuilder();
        int n = 0;
        for (char c : s.toCharArray()) {
            if (Character.isDigit(c)) n = n * 10 + (c - '0');
            else { for (int k = 0; k < n; k++) sb.append(c); n = 0; }
        }
        return sb.toString();
    }

    static String caesar(String s, int k) {
        char[] out = s.toCharArray();
        for (int i = 0; i < out.length; i++) {
            char c = out[i];
            if (c >= 'a' && c <= 'z') out[i] = (char) ('a' + (c - 'a' + k + 26) % 26);
            else if (c >= 'A' && c <= 'Z') out[i] = (char) ('A' + (c - 'A' + k + 26) % 26);
        }
        return new String(out);
    }

    static String vigenere(String s, String key, boolean enc) {
        StringBuilder sb = new StringBuilder();
        int j = 0;
        for (char c : s.toCharArray()) {
            if (Character.isLetter(c)) {
                int k = key.charAt(j++ % key.length()) - 'a';
                char base = Character.isUpperCase(c) ? 'A' : 'a';
                sb.append((char) (base + (c - base + (enc ? k : 26 - k)) % 26));
            } else sb.append(c);
        }
        return sb.toString();
    }

    static boolean palindrome(String s) {
        int i = 0, j = s.length() - 1;
        while (i < j) {
            char a = s.charAt(i), b = s.charAt(j);
            if (!Character.isLetterOrDigit(a)) { i++; continue; }
            if (!Character.isLetterOrDigit(b)) { j--; continue; }
            if (Character.toLowerCase(a) != Character.toLowerCase(b)) return false;
            i++; j--;
        }
        return true;
    }

    static List<String> wrap(String text, int width) {
        List<String> lines = new ArrayList<String>();
        StringBuilder line = new StringBuilder();
        for (String w : text.split(" ")) {
            if (line.length() > 0 && line.length() + 1 + w.length() > width) { lines.add(line.toString()); line.setLength(0); }
            if (line.length() > 0) line.append(' ');
            line.append(w);
        }
        if (line.length() > 0) lines.add(line.toString());
        return lines;
    }

    static List<List<String>> csv(String src) {
        List<List<String>> rows = new ArrayList<List<String>>();
        List<String> row = new ArrayList<String>();
        StringBuilder field = new StringBuilder();
        boolean quoted = false;
        for (int i = 0; i < src.length(); i++) {
            char c = src.charAt(i);
            if (quoted) {
                if (c == '"' && i + 1 < src.length() && src.charAt(i + 1) == '"') { field.append('"'); i++; }
                else if (c == '"') quoted = false;
                else field.append(c);
            } else if (c == '"') quoted = true;
            else if (c == ',') { row.add(field.toString()); field.setLength(0); }
            else if (c == '\n') { row.add(field.toString()); field.setLength(0); rows.add(row); row = new ArrayList<String>(); }
            else field.append(c);
        }
        if (field.length() > 0 || !row.isEmpty()) { row.add(field.toString()); rows.add(row); }
        return rows;
    }

    public static void main(String[] args) {
        Map<String, Integer> freq = new TreeMap<String, Integer>();
        StringBuilder word = new StringBuilder();
        for (char c : (TEXT + " ").toCharArray()) {
            if (Character.isLetter(c)) word.append(Character.toLowerCase(c));
            else if (word.length() > 0) {
                String w = word.toString();
                Integer n = freq.get(w);
                freq.put(w, n == null ? 1 : n + 1);
                word.setLength(0);
            }
        }
        System.out.println(freq);
        List<Map.Entry<String, Integer>> entries = new ArrayList<Map.Entry<String, Integer>>(freq.entrySet());
        Collections.sort(entries, new Comparator<Map.Entry<String, Integer>>() {
            public int compare(Map.Entry<String, Integer> a, Map.Entry<String, Integer> b) {
                int c = b.getValue().compareTo(a.getValue());
                return c != 0 ? c : a.getKey().compareTo(b.getKey());
            }
        });
        System.out.println("top " + entries.subList(0, 5));
        String runs = "WWWWWWWWWWWWBWWWWWWWWWWWWBBBWWWWWWWWWWWWWWWWWWWWWWWWBWWWWWWWWWWWWWW";
        String enc = rle(runs);
        System.out.println(enc + " " + unrle(enc).equals(runs));
        String secret = caesar("Attack at Dawn, Zebra!", 3);
        System.out.println(secret + " -> " + caesar(secret, -3));
        String v = vigenere("Meet me at the Usual Place.", "lemon", true);
        System.out.println(v + " -> " + vigenere(v, "lemon", false));
        for (String s : new String[]{"A man, a plan, a canal: Panama", "No lemon, no melon", "Not a palindrome", ""}) System.out.print(palindrome(s) + " ");
        System.out.println();
        for (String l : wrap(TEXT, 38)) System.out.println("|" + l);
        List<List<String>> rows = csv("name,qty,note\n\"Widget, large\",3,\"says \"\"hi\"\"\"\nGadget,,plain\n,,\nlast,1,x");
        for (List<String> r : rows) System.out.println(r.size() + " " + r);
        // Building a big string and counting through it.
        StringBuilder big = new StringBuilder();
        for (int i = 0; i < 3000; i++) big.append(Integer.toString(i, 7)).append(i % 13 == 0 ? '\n' : ',');
        String s = big.toString();
        int lines = 0, commas = 0, sixes = 0;
        for (int i = 0; i < s.length(); i++) { char c = s.charAt(i); if (c == '\n') lines++; else if (c == ',') commas++; else if (c == '6') sixes++; }
        System.out.println(s.length() + " " + lines + " " + commas + " " + sixes + " " + s.hashCode() + " " + s.substring(s.length() - 12).replace('\n', '/'));
        System.out.println(new StringBuilder(TEXT).reverse().substring(0, 40));
    }
}
