package controlflow;

// Branches of every kind: loops, labelled break and continue, short-circuit operators, conditional
// expressions, reference comparisons and null tests, and an assert statement (disabled by default).
public class Main {
    static int calls;
    static boolean t(String tag, StringBuilder log) { calls++; log.append(tag); return true; }
    static boolean f(String tag, StringBuilder log) { calls++; log.append(tag); return false; }

    static String classify(int x) {
        return x < 0 ? "neg" : x == 0 ? "zero" : x < 10 ? "small" : x < 100 ? "medium" : "large";
    }

    static int collatz(long n) {
        int steps = 0;
        while (n != 1) { n = (n & 1) == 0 ? n >> 1 : 3 * n + 1; steps++; }
        return steps;
    }

    public static void main(String[] args) {
        StringBuilder log = new StringBuilder();
        boolean r1 = f("a", log) && t("b", log);
        boolean r2 = t("c", log) || f("d", log);
        boolean r3 = f("e", log) || t("f", log) && f("g", log);
        boolean r4 = t("h", log) & f("i", log) | t("j", log) ^ t("k", log);
        System.out.println(r1 + " " + r2 + " " + r3 + " " + r4 + " " + log + " calls " + calls);
        for (int x : new int[]{-5, 0, 3, 42, 1000}) System.out.print(classify(x) + " ");
        System.out.println();
        // Loops of every form.
        int sum = 0;
        for (int i = 0, j = 10; i < j; i++, j--) sum += i * j;
        int k = 0;
        do { sum += k; k += 3; } while (k < 20);
        int w = 100;
        while (true) { if (--w % 7 == 0) break; sum++; }
        for (long l = 1L << 40; l > 0; l >>= 5) sum += (int) (l & 0xff);
        for (double d = 0; d < 1; d += 0.125) sum += (int) (d * 8);
        System.out.println("sum " + sum + " w " + w);
        // Labelled break and continue across nested loops.
        StringBuilder pairs = new StringBuilder();
        outer:
        for (int i = 0; i < 6; i++) {
            inner:
            for (int j = 0; j < 6; j++) {
                if (j > i) continue outer;
                if ((i + j) % 4 == 3) continue inner;
                if (i * j > 12) break outer;
                pairs.append(i).append(j).append(' ');
            }
        }
        System.out.println(pairs);
        block: {
            if (sum > 0) break block;
            System.out.println("not printed");
        }
        // Comparisons of every operand kind.
        Object a = new Object(), b = a, c = null;
        String s1 = "x", s2 = new String("x");
        System.out.println((a == b) + " " + (a != b) + " " + (c == null) + " " + (c != null) + " " + (s1 == s2) + " " + (s1 != s2.intern())
                           + " " + (a != c));
        long big = 5000000000L, small = -5000000000L;
        float fn = Float.NaN; double dn = Double.NaN;
        System.out.println((big > small) + " " + (big < small) + " " + (big == 5000000000L) + " " + (fn < 1) + " " + (fn > 1) + " " + !(dn >= 0)
                           + " " + (dn != dn) + " " + (-0.0 == 0.0) + " " + (1.0f > 0.99999994f));
        // Collatz: long arithmetic in a tight loop.
        int maxSteps = 0; long arg = 0;
        for (long n = 1; n < 30000; n++) { int st = collatz(n); if (st > maxSteps) { maxSteps = st; arg = n; } }
        System.out.println("collatz " + arg + " " + maxSteps);
        // Integer loop edge: counting across the overflow boundary with a long guard.
        int wraps = 0;
        int i = Integer.MAX_VALUE - 3;
        for (long guard = 0; guard < 8; guard++, i++) if (i < 0) wraps++;
        System.out.println("wraps " + wraps + " i " + i);
        // Assertions are disabled unless asked for: the condition is not even evaluated.
        int evaluated = 0;
        assert ++evaluated > 100 : "assertion message";
        System.out.println("assert evaluated " + evaluated);
        // A state machine driven by a switch in a loop.
        String input = "aabxbbbayab";
        int state = 0, accepted = 0;
        for (char ch : input.toCharArray()) {
            switch (state) {
                case 0: state = ch == 'a' ? 1 : 0; break;
                case 1: state = ch == 'b' ? 2 : ch == 'a' ? 1 : 0; break;
                case 2: if (ch == 'b' || ch == 'a') { accepted++; state = ch == 'a' ? 1 : 0; } else state = 0; break;
                default: throw new IllegalStateException();
            }
        }
        System.out.println("accepted " + accepted);
    }
}
