package switches;

// tableswitch, lookupswitch, switches on strings, chars and enums, fall-through.
public class Main {
    enum Color { RED, GREEN, BLUE, YELLOW }

    static String dense(int x) {
        switch (x) {
            case 0: return "zero";
            case 1: return "one";
            case 2: return "two";
            case 3: return "three";
            case 4: return "four";
            case 5: return "five";
            case 6: return "six";
            default: return "many(" + x + ")";
        }
    }

    static String sparse(int x) {
        switch (x) {
            case -1000000: return "minus million";
            case -5: return "minus five";
            case 10: return "ten";
            case 1000: return "thousand";
            case 65536: return "2^16";
            case Integer.MAX_VALUE: return "max";
            case Integer.MIN_VALUE: return "min";
            default: return "other";
        }
    }

    static int fall(int x) {
        int r = 0;
        switch (x) {
            case 1: r += 1;
            case 2: r += 10;
            case 3: r += 100; break;
            case 4: r += 1000;
            default: r += 10000;
        }
        return r;
    }

    static String str(String s) {
        switch (s) {
            case "apple": return "fruit";
            case "carrot": return "vegetable";
            case "Aa": return "Aa";
            case "BB": return "BB (same hash as Aa)";
            case "": return "empty";
            default: return "unknown " + s;
        }
    }

    static String ch(char c) {
        switch (c) {
            case 'a': case 'e': case 'i': case 'o': case 'u': return "vowel";
            case ' ': return "space";
            case '\uffff': return "max";
            default: return Character.isDigit(c) ? "digit" : "consonant";
        }
    }

    static String color(Color c) {
        switch (c) {
            case RED: return "warm";
            case BLUE: return "cold";
            default: return "neutral " + c;
        }
    }

    static int nested(int a, int b) {
        switch (a) {
            case 0:
                switch (b) { case 0: return 0; case 1: return 1; default: return 2; }
            case 1:
                switch (b) { case 100: return 3; case 200: return 4; default: return 5; }
            default:
                return -1;
        }
    }

    static int negRange(int x) {
        switch (x) {
            case -3: return 30;
            case -2: return 20;
            case -1: return 10;
            case 0: return 0;
            case 1: return -10;
            default: return 99;
        }
    }

    static int longSwitch(long v) {
        switch ((int) (v >>> 60)) {
            case 0: return 0;
            case 7: return 7;
            case 8: return 8;
            case 15: return 15;
            default: return -1;
        }
    }

    public static void main(String[] args) {
        for (int i = -2; i <= 8; i++) System.out.print(dense(i) + " ");
        System.out.println();
        int[] keys = {-1000000, -5, 10, 1000, 65536, Integer.MAX_VALUE, Integer.MIN_VALUE, 0, 11, 999};
        for (int k : keys) System.out.print(sparse(k) + ", ");
        System.out.println();
        for (int i = 0; i <= 5; i++) System.out.print(fall(i) + " ");
        System.out.println();
        String[] words = {"apple", "carrot", "Aa", "BB", "", "banana", "APPLE"};
        for (String w : words) System.out.print(str(w) + "; ");
        System.out.println();
        for (char c : "a quick 42\uffff".toCharArray()) System.out.print(ch(c) + " ");
        System.out.println();
        for (Color c : Color.values()) System.out.print(color(c) + " ");
        System.out.println();
        for (int a = 0; a < 3; a++) for (int b : new int[]{0, 1, 100, 200}) System.out.print(nested(a, b));
        System.out.println();
        for (int i = -5; i <= 3; i++) System.out.print(negRange(i) + " ");
        System.out.println();
        System.out.println(longSwitch(0x7000000000000000L) + " " + longSwitch(-1L) + " " + longSwitch(0x8000000000000000L) + " " + longSwitch(0x3L << 60));
        // A switch inside a loop with continue and labelled break.
        int total = 0;
        outer:
        for (int i = 0; i < 100; i++) {
            switch (i % 7) {
                case 0: continue;
                case 3: total += 3; break;
                case 6: if (i > 60) break outer; total += 6; break;
                default: total += 1;
            }
        }
        System.out.println("total " + total);
        try {
            Color c = null;
            color(c);
        } catch (NullPointerException e) {
            System.out.println("switch on null enum: NPE");
        }
        try {
            str(null);
        } catch (NullPointerException e) {
            System.out.println("switch on null string: NPE");
        }
    }
}
