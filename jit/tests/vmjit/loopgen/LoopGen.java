import java.util.ArrayList;
import java.util.List;
import java.util.Random;

// Writes the Java source of vj.GenLoops to standard output: COUNT counted loops over a small
// array drawn from SEED, with starts, bounds, offsets and strides near the ends of the int range.
// Each loop is a method m<k>(a, b, p, q) whose every trip reads or writes a, and sometimes b too,
// at indexes that move with the counter (so a run leaves the arrays, and ends, within a few trips
// whatever the values; two accesses of one trip go to different arrays, whose checks the compiler
// may merge or order freely); main calls it three times with small values (the third call runs
// compiled), then with values near the limits, and prints each result or exception message with
// the arrays' contents and whether the arrays allocated around them changed.
//   java LoopGen.java SEED COUNT
public class LoopGen {
    static final String[] OFFSETS = {"0", "0", "1", "-1", "2", "-2", "3", "5", "-5", "9", "10", "-10",
        "0x20000000", "-0x20000000", "0x3fffffff", "-0x3fffffff", "0x40000000", "-0x40000000",
        "2147483647", "-2147483648", "2147483645", "-2147483646", "2147483640", "-2147483640"};
    static final String[] EDGES = {"2147483647", "2147483646", "2147483645", "2147483642", "2147483638",
        "-2147483648", "-2147483647", "-2147483646", "-2147483643", "-2147483639", "-1", "-2", "0", "1", "3", "5",
        "9", "10", "11", "0x20000000", "-0x20000000", "0x3fffffff", "-0x40000000", "0x40000000", "0x7ffffff6",
        "715827883", "1431655766", "-715827883"};

    final Random r;
    final StringBuilder out = new StringBuilder();

    LoopGen(long seed) { r = new Random(seed); }

    String pick(String[] a) { return a[r.nextInt(a.length)]; }

    // An offset: mostly small, often near the limits.
    String offset() { return r.nextInt(3) == 0 ? pick(OFFSETS) : Integer.toString(r.nextInt(7) - 3); }

    // "e + c" written so that javac folds nothing away.
    static String plus(String e, String c) { return c.equals("0") ? e : "(" + e + " + " + c + ")"; }

    // The start of the counter.
    String start() {
        switch (r.nextInt(6)) {
        case 0: return "p";
        case 1: return "q";
        case 2: return plus("p", offset());
        case 3: return "0";
        case 4: return "a.length - 1";
        default: return pick(OFFSETS);
        }
    }

    // The limit the counter is tested against.
    String limit() {
        switch (r.nextInt(8)) {
        case 0: return "q";
        case 1: return "p";
        case 2: return plus("q", offset());
        case 3: return "a.length";
        case 4: return plus("a.length", offset());
        case 5: return "q * " + (2 + r.nextInt(2));
        case 6: return "(p + q)";
        default: return pick(OFFSETS);
        }
    }

    // An index that moves with the counter i (coefficient +1 or -1).
    String index(String i) {
        String base;
        switch (r.nextInt(4)) {
        case 0: base = "p"; break;
        case 1: base = "q"; break;
        default: base = null;
        }
        String c = offset();
        String e = r.nextInt(5) == 0 ? "-" + i : i;
        if (base != null)
            e = base + (e.startsWith("-") ? " - " + i : " + " + i);
        return c.equals("0") ? e : e + " + " + c;
    }

    void loop(int k) {
        boolean up = r.nextInt(3) != 0;
        int stride = 1 + (r.nextInt(3) == 0 ? 1 + r.nextInt(2) : 0);
        String test = up ? (r.nextBoolean() ? "<" : "<=") : (r.nextBoolean() ? ">" : ">=");
        String lhs = r.nextInt(4) == 0 ? plus("i", offset()) : "i";
        String step = up ? (stride == 1 ? "i++" : "i += " + stride) : (stride == 1 ? "i--" : "i -= " + stride);
        boolean nested = r.nextInt(5) == 0;
        String i = nested ? "(i + r)" : "i";
        // sometimes a second variable j stepping along with the counter, which the second access
        // reads (the first always moves with i, so every trip still moves an index)
        boolean second = r.nextInt(4) == 0;
        int jstride = new int[] {1, -1, 2, -2, 3}[r.nextInt(5)];
        String jinit = start().replace("i", "0");
        List<String> body = new ArrayList<>();
        int accesses = second ? 2 : 1 + r.nextInt(2);
        for (int n = 0; n < accesses; n++) {
            String x = index(n == 1 && second ? "j" : i), arr = n == 0 ? "a" : "b";
            body.add(r.nextBoolean() ? "s += " + arr + "[" + x + "];" : arr + "[" + x + "] = i + " + n + ";");
        }
        out.append("    static int m").append(k).append("(int[] a, int[] b, int p, int q) {\n        int s = 0;\n");
        String indent = "        ";
        if (nested) {
            out.append("        for (int r = 0; r < 2; r++)\n");
            indent = "            ";
        }
        out.append(indent).append("for (int i = ").append(start());
        if (second)
            out.append(", j = ").append(jinit);
        out.append("; ").append(lhs).append(' ').append(test).append(' ').append(limit()).append("; ").append(step);
        if (second)
            out.append(", j += ").append(jstride);
        out.append(") {\n");
        for (String b : body)
            out.append(indent).append("    ").append(b).append('\n');
        out.append(indent).append("}\n        return s;\n    }\n");
    }

    void calls(int k) {
        for (int n = 0; n < 3; n++)
            out.append("        run(").append(k).append(", ").append(r.nextInt(12)).append(", ").append(r.nextInt(12))
               .append(");\n");
        for (int n = 0; n < 8; n++) {
            String p = r.nextInt(3) == 0 ? Integer.toString(r.nextInt(12)) : pick(EDGES);
            String q = r.nextInt(3) == 0 ? Integer.toString(r.nextInt(12)) : pick(EDGES);
            out.append("        run(").append(k).append(", ").append(p).append(", ").append(q).append(");\n");
        }
    }

    String program(int count) {
        out.append("package vj;\n\n// Written by LoopGen: counted loops at the ends of the int range.\npublic class GenLoops {\n");
        out.append("    static int[] before, t, u, after;\n\n");
        for (int k = 0; k < count; k++)
            loop(k);
        out.append("\n    static int call(int k, int p, int q) {\n        switch (k) {\n");
        for (int k = 0; k < count; k++)
            out.append("        case ").append(k).append(": return m").append(k).append("(t, u, p, q);\n");
        out.append("        default: return 0;\n        }\n    }\n\n");
        out.append("    static String show(int[] a) {\n        StringBuilder b = new StringBuilder();\n"
                   + "        for (int v : a) b.append(' ').append(v);\n        return b.toString();\n    }\n\n");
        out.append("    static void run(int k, int p, int q) {\n"
                   + "        for (int i = 0; i < t.length; i++) { t[i] = 100 + i; u[i] = 200 + i; }\n"
                   + "        String head = \"m\" + k + \"(\" + p + \", \" + q + \")\";\n"
                   + "        try {\n"
                   + "            System.out.println(head + \" = \" + call(k, p, q) + \" |\" + show(t) + \" |\" + show(u));\n"
                   + "        } catch (ArrayIndexOutOfBoundsException e) {\n"
                   + "            System.out.println(head + \" ! \" + e.getMessage() + \" |\" + show(t) + \" |\" + show(u));\n"
                   + "        }\n"
                   + "        for (int i = 0; i < before.length; i++)\n"
                   + "            if (before[i] != 0 || after[i] != 0) {\n"
                   + "                System.out.println(\"  neighbours changed:\" + show(before) + \" /\" + show(after));\n"
                   + "                java.util.Arrays.fill(before, 0);\n"
                   + "                java.util.Arrays.fill(after, 0);\n"
                   + "                break;\n"
                   + "            }\n"
                   + "    }\n\n");
        out.append("    public static void main(String[] args) {\n"
                   + "        before = new int[10];\n        t = new int[10];\n        u = new int[10];\n        after = new int[10];\n");
        for (int k = 0; k < count; k++)
            calls(k);
        out.append("    }\n}\n");
        return out.toString();
    }

    public static void main(String[] args) {
        System.out.print(new LoopGen(Long.parseLong(args[0])).program(Integer.parseInt(args[1])));
    }
}
