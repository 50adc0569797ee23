import java.util.ArrayList;
import java.util.List;
import java.util.Random;

// Writes the Java source of vj.Large to standard output: one large method `big` of a SHAPE grown
// to SIZE (statements, cases, nesting levels, clauses ... as the shape counts them), with the
// helpers it calls. main calls big four times (the first or the third call runs compiled, as the
// machine's threshold says) with arguments that take different paths, and prints each result
// or the class of what it threw. The program's output does not depend on the machine: the host's
// Java runtime gives the reference.
//   java LargeGen.java SHAPE SIZE [SEED]   (java LargeGen.java lists the shapes)
// The constants and operators drawn come from SEED (by default one made of the shape and size), so
// a run replays from the three.
public class LargeGen {
    static final String[] NAMES = {"straight", "ifchain", "returns", "throws", "sparse", "dense", "switches", "lookup",
        "strings", "loopnest", "loops", "trynest", "catches", "trys", "locals", "doubles", "longs", "inlined", "virtual",
        "sync", "arrayinit", "far"};

    final StringBuilder out = new StringBuilder();
    final StringBuilder helpers = new StringBuilder();
    final Random r;
    // What big takes and returns, and the arguments of main's four calls.
    String params = "int x, int y";
    String result = "long";
    String[] calls = {"3, 5", "-7, 11", "1000, -2", "3, 5"};

    final long seed;

    LargeGen(long seed) {
        this.seed = seed;
        r = new Random(seed);
    }

    static long defaultSeed(String shape, int n) { return shape.hashCode() * 31L + n; }

    void line(String s) { out.append("        ").append(s).append('\n'); }

    int small() { return 1 + r.nextInt(97); }

    // Long straight-line code: int updates of four locals.
    void straight(int n) {
        line("int a = x, b = y, c = x ^ y, d = 7;");
        String[] v = {"a", "b", "c", "d"};
        for (int i = 0; i < n; i++) {
            String t = v[i % 4], u = v[(i + 1 + r.nextInt(3)) % 4];
            switch (r.nextInt(5)) {
            case 0: line(t + " += " + u + " * " + small() + ";"); break;
            case 1: line(t + " ^= " + u + " >>> " + (1 + r.nextInt(30)) + ";"); break;
            case 2: line(t + " = " + t + " * " + small() + " + " + u + ";"); break;
            case 3: line(t + " -= (" + u + " | " + small() + ");"); break;
            default: line(t + " = (" + t + " << " + (1 + r.nextInt(5)) + ") - " + u + ";");
            }
        }
        line("return ((long) a << 32) + b + c * 3L + d;");
    }

    // A long if-else chain on x, every branch a different update.
    void ifchain(int n) {
        line("long s = y;");
        for (int i = 0; i < n; i++)
            line((i == 0 ? "" : "else ") + "if (x == " + (i * 3 - n) + ") s = s * " + small() + " + " + i + ";");
        line("else s -= x;");
        for (int i = 0; i < n; i++)
            line("if (y > " + (i * 7 - n * 3) + ") s += " + small() + "; else s ^= " + i + ";");
        line("return s;");
    }

    // Hundreds of returns: a test and a return per value.
    void returns(int n) {
        for (int i = 0; i < n; i++)
            line("if (x == " + (i * 5 - 2 * n) + ") return " + (long) i * small() + "L + y;");
        line("return -y;");
    }

    // Hundreds of throws: main prints the class and message of what big throws.
    void throwsShape(int n) {
        for (int i = 0; i < n; i++) {
            String what = i % 3 == 0 ? "IllegalStateException" : i % 3 == 1 ? "IllegalArgumentException" : "ArithmeticException";
            line("if (x == " + (i * 3 - n) + ") throw new " + what + "(\"t" + i + "\");");
        }
        line("return x * (long) y;");
        int mid = n / 2 * 3 - n, last = (n - 1) * 3 - n;
        calls = new String[] {mid + ", 5", (mid + 1) + ", 2", last + ", 3", mid + ", 5"};
    }

    // A switch of n cases, sparse keys (a lookupswitch) or dense ones (a tableswitch).
    void switchShape(int n, boolean sparse) {
        line("long s = y;");
        line("switch (x) {");
        List<Integer> keys = new ArrayList<>();
        int k = -n;
        for (int i = 0; i < n; i++) {
            keys.add(k);
            k += sparse ? 3 + r.nextInt(400) : 1;
        }
        for (int i = 0; i < n; i++) {
            line("case " + keys.get(i) + ":");
            if (r.nextInt(3) == 0)
                line("    return s + " + i + ";");
            else
                line("    s = s * " + small() + " + " + i + "; break;");
        }
        line("default: s = -s;");
        line("}");
        line("return s;");
        calls = new String[] {keys.get(n / 2) + ", 5", keys.get(0) + ", 11", "1000000, -2", keys.get(n - 1) + ", 5"};
    }

    // `count` switches of n sparse keys in a row, the cases of each returning one value, the
    // default going on to the next switch: many keys into few blocks.
    void switches(int n, int count) {
        List<Integer> probes = new ArrayList<>();
        for (int s = 0; s < count; s++) {
            line("switch (x) {");
            int k = -50 * n + s;
            for (int i = 0; i < n; i++) {
                line("case " + k + ":");
                if (i == n / 2 || i == 0)
                    probes.add(k);
                k += 5 + r.nextInt(90);
            }
            line("    return " + (s + 1) * 1000 + "L;");
            line("}");
        }
        line("return -y;");
        int last = probes.size() - 1;
        calls = new String[] {probes.get(1) + ", 5", probes.get(last - 1) + ", 11", "1, -2", probes.get(last) + ", 5"};
    }

    // A switch on strings of n cases.
    void strings(int n) {
        params = "int x, int y";
        line("String k = \"key\" + x;");
        line("long s = y;");
        line("switch (k) {");
        for (int i = 0; i < n; i++)
            line("case \"key" + (i * 2) + "\": s = s * " + small() + " + " + i + "; break;");
        line("default: s = -s;");
        line("}");
        line("return s;");
        calls = new String[] {(n / 2 * 2) + ", 5", "0, 11", "1, -2", ((n - 1) * 2) + ", 5"};
    }

    // Loops nested n deep; a loop at every third level turns twice, the others once, so the
    // innermost body runs 2^(n/3) times at most (main keeps n small enough).
    void loopnest(int n) {
        line("long s = y;");
        StringBuilder ind = new StringBuilder();
        for (int i = 0; i < n; i++) {
            int trips = i % 3 == 0 && i < 30 ? 2 : 1;
            line(ind + "for (int i" + i + " = 0; i" + i + " < " + trips + " + (x & 0); i" + i + "++) {");
            ind.append("  ");
            if (i % 5 == 4)
                line(ind + "s += i" + i + " + " + i + ";");
        }
        line(ind + "s = s * 3 + x;");
        for (int i = n - 1; i >= 0; i--) {
            ind.setLength(ind.length() - 2);
            line(ind + "}");
        }
        line("return s;");
    }

    // n sibling loops over a small array.
    void loops(int n) {
        line("long s = y;");
        line("int[] a = new int[16];");
        for (int i = 0; i < n; i++) {
            int lim = 1 + r.nextInt(16);
            switch (r.nextInt(3)) {
            case 0: line("for (int i = 0; i < " + lim + "; i++) a[i] += i * " + small() + " + x;"); break;
            case 1: line("for (int i = " + (lim - 1) + "; i >= 0; i--) s += a[i] ^ " + i + ";"); break;
            default: line("for (int i = 0; i < " + lim + " && s < 1000000000L; i += 2) s = s * 3 + a[i];");
            }
        }
        line("for (int v : a) s += v;");
        line("return s;");
    }

    // Try regions nested n deep; the innermost throws for some arguments.
    void trynest(int n) {
        line("long s = y;");
        for (int i = 0; i < n; i++)
            line("try { s += " + (i % 7) + ";");
        line("if (x > 100) throw new IllegalStateException(\"deep\");");
        line("if (x < 0) s /= (x + 7) / 10;");
        for (int i = n - 1; i >= 0; i--) {
            if (i % 2 == 0)
                line("} catch (IllegalStateException e" + i + ") { s = s * 3 + " + i + "; }");
            else
                line("} catch (ArithmeticException e" + i + ") { s -= " + i + "; if (x == -7) throw e" + i + "; }");
        }
        line("return s;");
    }

    // One try with n catch clauses of unrelated exception classes; x picks the class thrown.
    void catches(int n) {
        for (int i = 0; i < n; i++)
            helpers.append("    static class E").append(i).append(" extends RuntimeException {}\n");
        helpers.append("    static RuntimeException pick(int x) {\n        switch (x) {\n");
        for (int i = 0; i < n; i += Math.max(1, n / 8))
            helpers.append("        case ").append(i).append(": return new E").append(i).append("();\n");
        helpers.append("        default: return null;\n        }\n    }\n");
        line("long s = y;");
        line("try {");
        line("    RuntimeException e = pick(x);");
        line("    if (e != null) throw e;");
        line("    s += x;");
        for (int i = 0; i < n; i++)
            line((i == 0 ? "} " : "  ") + "catch (E" + i + " e) { s = s * 7 + " + i + "; }");
        line("return s;");
        int step = Math.max(1, n / 8), last = (n - 1) / step * step;
        calls = new String[] {"0, 5", last + ", 11", "-1, -2", "0, 5"};
    }

    // n try regions one after another, each with its handler.
    void trys(int n) {
        line("long s = y;");
        line("int[] a = new int[4];");
        for (int i = 0; i < n; i++) {
            switch (i % 3) {
            case 0: line("try { s += a[(x + " + i + ") & 7]; } catch (ArrayIndexOutOfBoundsException e) { s -= " + i + "; }"); break;
            case 1: line("try { s += 1000 / (x + " + (i % 11) + "); } catch (ArithmeticException e) { s *= 3; }"); break;
            default: line("try { if (s > " + i * 1000 + ") throw new IllegalStateException(); s++; } catch (IllegalStateException e) { s ^= " + i + "; }");
            }
        }
        line("return s;");
    }

    // n locals of int, long and double, all live to the end.
    void locals(int n) {
        for (int i = 0; i < n; i++) {
            String prev = i == 0 ? "x" : "v" + (i - 1);
            switch (i % 3) {
            case 0: line("int v" + i + " = (int) " + prev + " * " + small() + " + y;"); break;
            case 1: line("long v" + i + " = (long) " + prev + " * " + small() + "L - x;"); break;
            default: line("double v" + i + " = " + prev + " * 0.5 + " + small() + ";");
            }
        }
        StringBuilder sum = new StringBuilder("long s = 0");
        for (int i = 0; i < n; i++)
            sum.append(i % 3 == 2 ? " + (long) v" + i : " + v" + i);
        line(sum + ";");
        line("return s;");
    }

    // A double expression of n terms (its values kept away from overflow and subnormals).
    void doubles(int n) {
        params = "int x, int y";
        line("double a = x * 0.25 + 1.5, b = y * 0.125 - 2.0, c = 0.5;");
        StringBuilder e = new StringBuilder("double s = c");
        for (int i = 0; i < n; i++) {
            String v = i % 3 == 0 ? "a" : i % 3 == 1 ? "b" : "c";
            switch (r.nextInt(4)) {
            case 0: e.append(" + ").append(v).append(" * ").append(r.nextInt(9) + 1).append(".25"); break;
            case 1: e.append(" - ").append(v).append(" / ").append(r.nextInt(9) + 1).append(".5"); break;
            case 2: e.append(" + (").append(v).append(" * ").append(v).append(") * 0.001"); break;
            default: e.append(" + ").append(r.nextInt(100)).append(".0625");
            }
        }
        line(e + ";");
        line("return Double.doubleToLongBits(s);");
    }

    // A long expression of n terms.
    void longs(int n) {
        line("long a = x * 1234567L, b = y - 99L, c = 0x123456789L;");
        StringBuilder e = new StringBuilder("long s = c");
        for (int i = 0; i < n; i++) {
            String v = i % 3 == 0 ? "a" : i % 3 == 1 ? "b" : "c";
            switch (r.nextInt(5)) {
            case 0: e.append(" + ").append(v).append(" * ").append(small()).append("L"); break;
            case 1: e.append(" ^ (").append(v).append(" >>> ").append(r.nextInt(63)).append(")"); break;
            case 2: e.append(" - (").append(v).append(" << ").append(r.nextInt(20)).append(")"); break;
            case 3: e.append(" + ").append(v).append(" / ").append(small()).append("L"); break;
            default: e.append(" + (").append(v).append(" & ").append(r.nextInt(1 << 20)).append("L)");
            }
        }
        line(e + ";");
        line("return s;");
    }

    // n calls of small static methods, which the inliner takes.
    void inlined(int n) {
        helpers.append("    static int f0(int v) { return v * 3 + 1; }\n");
        helpers.append("    static int f1(int v, int w) { return v > w ? v - w : w - v; }\n");
        helpers.append("    static long f2(long v) { return v ^ (v >>> 7); }\n");
        helpers.append("    static int f3(int[] a, int i) { return a[i & 3]; }\n");
        line("long s = y;");
        line("int[] a = {x, y, 3, 4};");
        for (int i = 0; i < n; i++) {
            switch (i % 4) {
            case 0: line("s += f0(x + " + i + ");"); break;
            case 1: line("s += f1(x, " + i + ");"); break;
            case 2: line("s = f2(s + " + i + ");"); break;
            default: line("s += f3(a, " + i + ");");
            }
        }
        line("return s;");
    }

    // n virtual calls on receivers of three classes.
    void virtual(int n) {
        helpers.append("    static abstract class B { abstract long f(long v); int g(int v) { return v + 1; } }\n");
        helpers.append("    static class C1 extends B { long f(long v) { return v * 3; } }\n");
        helpers.append("    static class C2 extends B { long f(long v) { return v - 5; } int g(int v) { return v * 2; } }\n");
        helpers.append("    static class C3 extends C1 { long f(long v) { return v ^ 0x55; } }\n");
        helpers.append("    static final B[] ALL = {new C1(), new C2(), new C3()};\n");
        line("long s = y;");
        line("B p = ALL[(x & 0x7fffffff) % 3], q = ALL[(y & 0x7fffffff) % 3];");
        for (int i = 0; i < n; i++)
            line(i % 2 == 0 ? "s = p.f(s + " + i + ");" : "s += q.g((int) s + " + i + ");");
        line("return s;");
    }

    // n synchronized blocks on two objects.
    void sync(int n) {
        helpers.append("    static final Object L1 = new Object(), L2 = new Object();\n");
        line("long s = y;");
        for (int i = 0; i < n; i++)
            line("synchronized (" + (i % 2 == 0 ? "L1" : "L2") + ") { s = s * 3 + " + i + " + x; }");
        line("return s;");
    }

    // An int array initializer of n elements and a long one of n / 4.
    void arrayinit(int n) {
        StringBuilder a = new StringBuilder("int[] a = {");
        for (int i = 0; i < n; i++)
            a.append(i == 0 ? "" : ", ").append(r.nextInt(2000) - 1000);
        line(a + "};");
        StringBuilder b = new StringBuilder("long[] b = {");
        for (int i = 0; i < n / 4 + 1; i++)
            b.append(i == 0 ? "" : ", ").append(r.nextLong() >> 8).append("L");
        line(b + "};");
        line("long s = y;");
        line("for (int v : a) s = s * 31 + v + x;");
        line("for (long v : b) s ^= v;");
        line("return s;");
    }

    // Far branches: a loop and two tests whose bodies are n statements long.
    void far(int n) {
        line("int a = x, b = y, c = 1;");
        line("for (int k = 0; k < 3; k++) {");
        line("    if (a > b) {");
        for (int i = 0; i < n; i++)
            line("        a = a * " + small() + " + b ^ " + i + ";");
        line("    } else {");
        for (int i = 0; i < n; i++)
            line("        b = b * " + small() + " - c + " + i + ";");
        line("    }");
        line("    if (c > a) continue;");
        line("    c += a ^ b;");
        line("}");
        line("return ((long) a << 32) ^ b ^ c;");
    }

    String program(String shape, int n) {
        switch (shape) {
        case "straight": straight(n); break;
        case "ifchain": ifchain(n); break;
        case "returns": returns(n); break;
        case "throws": throwsShape(n); break;
        case "sparse": switchShape(n, true); break;
        case "dense": switchShape(n, false); break;
        case "switches": switches(n, 5); break;
        case "lookup": switches(n, 1); break;
        case "strings": strings(n); break;
        case "loopnest": loopnest(n); break;
        case "loops": loops(n); break;
        case "trynest": trynest(n); break;
        case "catches": catches(n); break;
        case "trys": trys(n); break;
        case "locals": locals(n); break;
        case "doubles": doubles(n); break;
        case "longs": longs(n); break;
        case "inlined": inlined(n); break;
        case "virtual": virtual(n); break;
        case "sync": sync(n); break;
        case "arrayinit": arrayinit(n); break;
        case "far": far(n); break;
        default: throw new IllegalArgumentException("no shape " + shape);
        }
        StringBuilder p = new StringBuilder();
        p.append("package vj;\n\n// Written by LargeGen: shape ").append(shape).append(", size ").append(n)
         .append(", seed ").append(seed).append(".\n");
        p.append("public class Large {\n").append(helpers);
        p.append("    static ").append(result).append(" big(").append(params).append(") {\n").append(out).append("    }\n\n");
        p.append("    public static void main(String[] args) {\n");
        for (String c : calls) {
            p.append("        try {\n            System.out.println(\"big(").append(c).append(") = \" + big(").append(c)
             .append("));\n        } catch (RuntimeException e) {\n")
             .append("            System.out.println(\"big(").append(c).append(") threw \" + e.getClass().getName() + \": \" + e.getMessage());\n")
             .append("        }\n");
        }
        p.append("    }\n}\n");
        return p.toString();
    }

    public static void main(String[] args) {
        if (args.length != 2 && args.length != 3) {
            System.err.println("usage: java LargeGen.java SHAPE SIZE [SEED]; shapes: " + String.join(" ", NAMES));
            System.exit(2);
        }
        int n = Integer.parseInt(args[1]);
        long seed = args.length == 3 ? Long.parseLong(args[2]) : defaultSeed(args[0], n);
        System.out.print(new LargeGen(seed).program(args[0], n));
    }
}
