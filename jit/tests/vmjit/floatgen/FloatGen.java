import java.util.ArrayList;
import java.util.List;
import java.util.Random;

// Writes the Java source of vj.GenFloats to standard output: COUNT methods of float and double
// code drawn from SEED, each m<k>(a, b, n, p, q) over a double array a, a float array b, a trip
// count n and two parameters. A method keeps 6 to 12 double and float locals (more than the eight
// x87 registers hold, all live to its end), an int and a long local, and runs a body of:
//   - assignments of expressions over the locals, the parameters, constants (NaN, the
//     infinities, -0.0, subnormals, the largest and smallest values, values an int or a long
//     cannot hold), element loads of both arrays, Math.abs/sqrt/min/max, negation, remainders,
//     conversions between int, long, float and double both ways, and calls of helpers that take
//     and return doubles (one of them throws);
//   - element stores of both types, at indexes that move with a loop counter (the last calls pass
//     a trip count that runs off the arrays' ends: the exception is caught in the method by a
//     try around or inside a loop, or by the caller);
//   - nested ifs on float and double compares (<, <=, >, >=, ==, != and their negations, NaN
//     operands among them, && and ||), conditional expressions;
//   - loops counting up and down, loops whose test is a float compare, loops inside loops;
//   - try/catch/finally around loops and inside them, the handlers reading and writing locals;
//   - blocks declaring doubles followed by a loop whose ints and a double reuse their slots
//     (javac gives the next locals of the method the slots a closed block freed, misaligned
//     against the block's pairs);
//   - copies among the locals (in the branches of ifs too, so that the blocks' ends must
//     rearrange the registers), and sums over every float and double local in scope (more than
//     eight values live at once, in loops too).
// Each method returns its locals (floats as the doubles they widen to: exact, and an unrounded
// float would show), and main calls each five times with other arrays, trip counts and
// parameters, printing the result, or the exception that left the method, and both arrays. The
// first call comes from main's straight code, interpreted, so that with transfers on the method's
// first loop goes on in compiled code.
// VARIANT, when given, leans the methods one way:
//   wide     12 to 20 float and double locals;
//   nest     statements nested one level deeper, and loops opening a loop at once;
//   handler  loops with a try inside that may run off an array, float and double locals written
//            before the fault and in the try, read and written by the handler; and loops running
//            off an array inside a try, the handler reading what the loop left in the locals;
//   deep     assignments of expressions nested to the right more than eight deep (operands
//            waiting on the x87 stack past its eight registers), calls and compares among them.
// The same SEED, COUNT and VARIANT write the same program.
//   java FloatGen.java SEED COUNT [VARIANT]
public class FloatGen {
    static final String[] DCONST = {"0.0", "-0.0", "1.0", "-1.5", "0.1", "2.5", "3.0", "0.75", "-7.0", "0.5",
        "1.0E300", "-1.0E300", "1.0E-300", "4.9E-324", "2.2250738585072014E-308", "1.0E-310", "Double.NaN",
        "Double.POSITIVE_INFINITY", "Double.NEGATIVE_INFINITY", "Double.MAX_VALUE", "123456.789", "1.0E15",
        "9.007199254740993E15", "2147483648.0", "-2.147483649E9", "-9.3E18", "1.0E19", "0.3333333333333333"};
    static final String[] FCONST = {"0.0f", "-0.0f", "1.0f", "-2.5f", "0.1f", "0.75f", "4.0f", "-3.25f",
        "3.0E38f", "-3.0E38f", "1.4E-45f", "1.0E-40f", "1.1754944E-38f", "Float.NaN", "Float.POSITIVE_INFINITY",
        "Float.NEGATIVE_INFINITY", "Float.MAX_VALUE", "1.6777217E7f", "1.0E10f", "-2.1474836E9f", "0.33333334f"};
    static final String[] CMP = {"<", "<=", ">", ">=", "==", "!="};
    static final String[] DOPS = {"+", "-", "*", "/", "+", "-", "*"};

    final Random r;
    final StringBuilder out = new StringBuilder();

    // What VARIANT sets: the locals of a method (at least minLocals, up to spanLocals more), the
    // depth of its statements, a loop opening a loop at once (one in nestLoops), and the
    // handler shapes (one statement in handlerShapes), and deep expressions (one assignment in
    // deepChains).
    int minLocals = 6, spanLocals = 7, nesting = 2, nestLoops = 0, handlerShapes = 0, deepChains = 0;

    FloatGen(long seed, String variant) {
        r = new Random(seed);
        switch (variant) {
        case "": break;
        case "wide": minLocals = 12; spanLocals = 9; break;
        case "nest": nesting = 3; nestLoops = 2; break;
        case "handler": handlerShapes = 3; break;
        case "deep": deepChains = 3; break;
        default: throw new IllegalArgumentException("unknown variant " + variant);
        }
    }

    String pick(String[] a) { return a[r.nextInt(a.length)]; }
    <T> T pick(List<T> a) { return a.get(r.nextInt(a.size())); }
    boolean one(int n) { return r.nextInt(n) == 0; }

    // A local visible where a statement is written: its name and type ('D', 'F' or 'I').
    static final class Local {
        final String name;
        final char type;
        Local(String name, char type) { this.name = name; this.type = type; }
    }

    // The method being written: its locals in scope (method locals first, then those of the
    // blocks and loops around the current statement), the loop counters in scope with the
    // offsets their indexes may add, and a budget of statements.
    List<Local> scope;
    int methodDoubles;
    List<String> counters;
    int fresh, budget, tries;
    // Inside the method's first loop: what main's first call runs there must not leave the method
    // (the loop has to jump back for a transfer to find it), so h3 is caught there.
    boolean firstLoop;
    String indent;

    List<Local> of(char type) {
        List<Local> l = new ArrayList<>();
        for (Local v : scope)
            if (v.type == type)
                l.add(v);
        return l;
    }

    String name(String prefix) { return prefix + fresh++; }

    // ---- expressions

    // An index into the arrays: a loop counter plus 0 to 2 (within bounds while the trip count
    // leaves three elements), or a constant within the shortest array.
    String index() {
        if (!counters.isEmpty() && !one(5)) {
            String i = pick(counters);
            int c = r.nextInt(3);
            return c == 0 ? i : i + " + " + c;
        }
        return Integer.toString(r.nextInt(6));
    }

    String dleaf() {
        switch (r.nextInt(10)) {
        case 0: return "p";
        case 1: return pick(DCONST);
        case 2: return "a[" + index() + "]";
        case 3: return of('F').isEmpty() ? "(double) q" : "(double) " + pick(of('F')).name;
        default: return of('D').isEmpty() ? "p" : pick(of('D')).name;
        }
    }

    String fleaf() {
        switch (r.nextInt(10)) {
        case 0: return "q";
        case 1: return pick(FCONST);
        case 2: return "b[" + index() + "]";
        default: return of('F').isEmpty() ? "q" : pick(of('F')).name;
        }
    }

    String dexpr(int depth) {
        if (depth <= 0 || one(3))
            return dleaf();
        switch (r.nextInt(16)) {
        case 0: return "-(" + dleaf() + ")";
        case 1: return "Math.abs(" + dexpr(depth - 1) + ")";
        case 2: return "Math.sqrt(" + dexpr(depth - 1) + ")";
        case 3: return "Math." + (r.nextBoolean() ? "min" : "max") + "(" + dexpr(depth - 1) + ", " + dexpr(depth - 1) + ")";
        case 4: return "(double) (" + (r.nextBoolean() ? "long" : "int") + ") " + dleaf();
        case 5: return "(double) (float) " + dleaf();
        case 6: return r.nextBoolean() ? "ic" : "lc";
        case 7: return "h0(" + dexpr(depth - 1) + ", " + dexpr(depth - 1) + ")";
        case 8: return "h1(" + dexpr(depth - 1) + ", " + fexpr(depth - 1) + ")";
        case 9: return "(" + cond(depth - 1) + " ? " + dexpr(depth - 1) + " : " + dexpr(depth - 1) + ")";
        case 10: return "(" + dexpr(depth - 1) + " % " + dleaf() + ")";
        case 11: return "(" + fexpr(depth - 1) + " " + pick(DOPS) + " " + dexpr(depth - 1) + ")";
        default: return "(" + dexpr(depth - 1) + " " + pick(DOPS) + " " + dexpr(depth - 1) + ")";
        }
    }

    String fexpr(int depth) {
        if (depth <= 0 || one(3))
            return fleaf();
        switch (r.nextInt(12)) {
        case 0: return "-(" + fleaf() + ")";
        case 1: return "Math.abs(" + fexpr(depth - 1) + ")";
        case 2: return "Math." + (r.nextBoolean() ? "min" : "max") + "(" + fexpr(depth - 1) + ", " + fexpr(depth - 1) + ")";
        case 3: return "(float) " + dleaf();
        case 4: return "(float) (" + dexpr(depth - 1) + ")";
        case 5: return "(float) " + (r.nextBoolean() ? "ic" : "lc");
        case 6: return "h2(" + fexpr(depth - 1) + ", " + dexpr(depth - 1) + ")";
        case 7: return "(float) (int) " + fleaf();
        default: return "(" + fexpr(depth - 1) + " " + pick(DOPS) + " " + fexpr(depth - 1) + ")";
        }
    }

    // A double expression nested `length` deep to the right: each level's left operand waits
    // while the right one is computed; calls and conditionals at some levels.
    String chain(int length) {
        if (length <= 0)
            return dleaf();
        switch (r.nextInt(8)) {
        case 0: return "h0(" + dleaf() + ", " + chain(length - 1) + ")";
        case 1: return "(" + fleaf() + " " + pick(DOPS) + " " + chain(length - 1) + ")";
        case 2: return "(" + cond(0) + " ? " + dleaf() + " : " + chain(length - 1) + ")";
        case 3: return "Math.max(" + dleaf() + ", " + chain(length - 1) + ")";
        default: return "(" + dleaf() + " " + pick(DOPS) + " " + chain(length - 1) + ")";
        }
    }

    // A compare of two float or double values (NaN among them at times), negated at times,
    // sometimes two joined by && or ||.
    String cond(int depth) {
        String c;
        boolean dbl = !one(3);
        String x = dbl ? dexpr(Math.min(depth, 1)) : fexpr(Math.min(depth, 1));
        String y;
        switch (r.nextInt(6)) {
        case 0: y = dbl ? "Double.NaN" : "Float.NaN"; break;
        case 1: y = dbl ? pick(DCONST) : pick(FCONST); break;
        case 2: y = dbl ? fleaf() : dleaf(); break;
        default: y = dbl ? dleaf() : fleaf();
        }
        c = x + " " + pick(CMP) + " " + y;
        if (one(5))
            c = "!(" + c + ")";
        if (depth > 0 && one(5))
            c = "(" + c + (r.nextBoolean() ? " && " : " || ") + cond(depth - 1) + ")";
        return c;
    }

    // ---- statements

    void line(String s) { out.append(indent).append(s).append('\n'); }

    void open(String head) {
        line(head + " {");
        indent += "    ";
    }

    void close() {
        indent = indent.substring(4);
        line("}");
    }

    void assign() {
        if (deepChains > 0 && one(deepChains)) {
            line(pick(of('D')).name + " = " + chain(9 + r.nextInt(6)) + ";");
            return;
        }
        switch (r.nextInt(12)) {
        case 0: line("ic = (int) " + (r.nextBoolean() ? dexpr(1) : fexpr(1)) + ";"); break;
        case 1: line("lc = (long) " + (r.nextBoolean() ? dexpr(1) : fexpr(1)) + ";"); break;
        case 2: line("ic += (int) " + dleaf() + ";"); break;
        case 3: case 4: {
            Local f = pick(of('F'));
            line(f.name + " " + (one(3) ? pick(DOPS) : "") + "= " + fexpr(2) + ";");
            break;
        }
        default: {
            Local d = pick(of('D'));
            line(d.name + " " + (one(3) ? pick(DOPS) : "") + "= " + dexpr(2) + ";");
        }
        }
    }

    void store() {
        if (r.nextBoolean())
            line("a[" + index() + "] = " + dexpr(2) + ";");
        else
            line("b[" + index() + "] = " + (one(3) ? "(float) " + dleaf() : fexpr(2)) + ";");
    }

    // A sum over every float and double local in scope, written to one of them.
    void pressure() {
        StringBuilder s = new StringBuilder();
        List<Local> fp = new ArrayList<>(of('D'));
        fp.addAll(of('F'));
        for (Local v : fp) {
            if (s.length() > 0)
                s.append(r.nextInt(3) == 0 ? " * " : r.nextBoolean() ? " + " : " - ");
            s.append(v.name);
        }
        Local d = pick(of('D'));
        line(d.name + " = " + s + ";");
    }

    // Copies among the locals of one type (a float widening into a double at times): values
    // moving between registers, which the blocks' ends must rearrange.
    void copies() {
        char type = r.nextInt(3) == 0 ? 'F' : 'D';
        List<Local> l = of(type);
        int count = 2 + r.nextInt(3);
        for (int k = 0; k < count; k++) {
            Local to = pick(l);
            String from = type == 'D' && one(4) ? pick(of('F')).name : pick(l).name;
            line(to.name + " = " + from + ";");
        }
    }

    void iff(int depth) {
        open("if (" + cond(1) + ")");
        block(depth - 1, 1 + r.nextInt(3));
        if (r.nextBoolean()) {
            indent = indent.substring(4);
            line("} else {");
            indent += "    ";
            block(depth - 1, 1 + r.nextInt(3));
        }
        close();
    }

    // A counted loop up or down over [0, n), or (unless counted) a loop of a few trips whose test
    // is a compare.
    void loop(int depth, boolean counted) {
        String i = name("i");
        int kind = r.nextInt(counted ? 4 : 5);
        if (kind == 4) {
            open("for (int " + i + " = 0; " + i + " < 3 && " + cond(0) + "; " + i + "++)");
        } else if (kind >= 2) {
            open("for (int " + i + " = n - 1; " + i + " >= 0; " + i + "--)");
        } else {
            open("for (int " + i + " = 0; " + i + " < n; " + i + "++)");
        }
        int mark = scope.size();
        counters.add(i);
        if (one(3)) {
            // a double local of the body, read after it
            String z = name("z");
            line("double " + z + " = " + dexpr(1) + ";");
            scope.add(new Local(z, 'D'));
        }
        if (one(4))
            pressure();
        if (nestLoops > 0 && depth > 1 && one(nestLoops))
            loop(depth - 1, false);
        block(depth - 1, 2 + r.nextInt(3));
        counters.remove(counters.size() - 1);
        scope.subList(mark, scope.size()).clear();
        close();
    }

    // A try around statements (a loop among them at times), its handler reading and writing
    // locals; a finally at times.
    void tryCatch(int depth) {
        tries++;
        open("try");
        if (one(2))
            loop(depth - 1, false);
        block(depth - 1, 1 + r.nextInt(2));
        boolean throwsOut = false;
        if (one(3)) {
            line("ic += (int) h3(" + dexpr(1) + ", " + (counters.isEmpty() ? "n" : pick(counters)) + ");");
            throwsOut = firstLoop;
        }
        indent = indent.substring(4);
        String e = name("e");
        if (one(2) && !throwsOut) {
            line("} catch (ArrayIndexOutOfBoundsException " + e + ") {");
            indent += "    ";
            line("ic += 1000;");
        } else {
            line("} catch (RuntimeException " + e + ") {");
            indent += "    ";
            line("ic += " + e + ".getClass().getName().length();");
        }
        block(0, 1 + r.nextInt(2));
        if (one(2)) {
            indent = indent.substring(4);
            line("} finally {");
            indent += "    ";
            block(0, 1 + r.nextInt(2));
        }
        close();
    }

    // A loop of a few trips more than the arrays may hold, with a try inside: locals written
    // before it and in it (after a load that may fault) are read and written by its handler,
    // which leaves the loop at times.
    void loopWithHandler(int depth) {
        tries++;
        String i = name("i");
        open("for (int " + i + " = 0; " + i + " < n + " + r.nextInt(3) + "; " + i + "++)");
        counters.add(i);
        Local d = pick(of('D')), f = pick(of('F'));
        line(d.name + " = " + dexpr(1) + ";");
        open("try");
        Local g = pick(of('F')), e = pick(of('D'));
        line(g.name + " = b[" + i + " + " + r.nextInt(3) + "] " + pick(DOPS) + " " + fexpr(1) + ";");
        line(e.name + " " + pick(DOPS) + "= a[" + i + " + " + r.nextInt(3) + "];");
        block(depth - 1, 1 + r.nextInt(2));
        line("a[" + i + " + 2] = " + dexpr(1) + ";");
        indent = indent.substring(4);
        line("} catch (ArrayIndexOutOfBoundsException " + name("e") + ") {");
        indent += "    ";
        line(f.name + " = " + fexpr(1) + " + " + g.name + ";");
        line(pick(of('D')).name + " = " + d.name + " + " + e.name + " + " + f.name + ";");
        if (one(2))
            line("break;");
        close();
        counters.remove(counters.size() - 1);
        close();
    }

    // A try around a loop that runs off the arrays when the trip count is long, writing locals
    // each trip; the handler reads what the loop left in them.
    void handlerAfterLoop(int depth) {
        tries++;
        open("try");
        String i = name("i");
        open("for (int " + i + " = 0; " + i + " < n + 3; " + i + "++)");
        counters.add(i);
        Local d = pick(of('D')), f = pick(of('F'));
        line(d.name + " = " + d.name + " * 0.5 + a[" + i + "];");
        line(f.name + " " + pick(DOPS) + "= b[" + i + "];");
        block(depth - 1, 1 + r.nextInt(2));
        counters.remove(counters.size() - 1);
        close();
        indent = indent.substring(4);
        line("} catch (ArrayIndexOutOfBoundsException " + name("e") + ") {");
        indent += "    ";
        line(pick(of('D')).name + " = " + d.name + " - " + f.name + ";");
        if (one(2))
            pressure();
        close();
    }

    // A block of doubles, then a loop whose counter, ints and a double take the slots the block
    // freed: the double's pair straddles the block's pairs.
    void sharedSlots(int depth) {
        int mark = scope.size();
        line("{");
        indent += "    ";
        int count = 2 + r.nextInt(2);
        List<Local> t = new ArrayList<>();
        for (int k = 0; k < count; k++) {
            Local v = new Local(name("t"), 'D');
            line("double " + v.name + " = " + dexpr(2) + ";");
            t.add(v);
            scope.add(v);
        }
        if (one(2))
            assign();
        for (Local v : t)
            line(pick(of('D').subList(0, methodDoubles)).name + " = " + v.name + ";");
        scope.subList(mark, scope.size()).clear();
        close();
        String i = name("i");
        open("for (int " + i + " = 0; " + i + " < n; " + i + "++)");
        counters.add(i);
        int ints = r.nextInt(3);
        String last = i;
        for (int k = 0; k < ints; k++) {
            String u = name("u");
            line("int " + u + " = " + last + (k == 0 ? " + 1" : " + 1") + ";");
            last = u;
        }
        String z = name("z");
        line("double " + z + " = a[" + (ints == 0 ? i : last) + "];");
        scope.add(new Local(z, 'D'));
        block(depth - 1, 2 + r.nextInt(2));
        counters.remove(counters.size() - 1);
        scope.subList(mark, scope.size()).clear();
        close();
    }

    void statement(int depth) {
        budget--;
        if (handlerShapes > 0 && depth > 0 && tries < 4 && one(handlerShapes)) {
            if (r.nextBoolean())
                loopWithHandler(depth);
            else
                handlerAfterLoop(depth);
            return;
        }
        int k = r.nextInt(depth > 0 ? 16 : 8);
        switch (k) {
        case 0: case 1: store(); break;
        case 2: pressure(); break;
        case 3: case 4: copies(); break;
        case 8: case 9: iff(depth); break;
        case 10: case 11: loop(depth, false); break;
        case 12: if (tries < 3) tryCatch(depth); else iff(depth); break;
        case 13: sharedSlots(depth); break;
        case 14: {
            Local d = pick(of('D'));
            line(d.name + (r.nextBoolean() ? " = h0(" + dexpr(1) + ", " + dexpr(1) : " = h1(" + dexpr(1) + ", " + fexpr(1))
                 + ");");
            break;
        }
        default: assign();
        }
    }

    void block(int depth, int count) {
        for (int k = 0; k < count && (budget > 0 || k == 0); k++)
            statement(depth);
    }

    void method(int m) {
        int total = minLocals + r.nextInt(spanLocals);
        int nd = 2 + r.nextInt(total - 3);
        int nf = total - nd;
        methodDoubles = nd;
        scope = new ArrayList<>();
        counters = new ArrayList<>();
        fresh = 0;
        tries = 0;
        budget = 10 + r.nextInt(10);
        indent = "        ";
        out.append("    static String m").append(m).append("(double[] a, float[] b, int n, double p, float q) {\n");
        line("int ic = " + r.nextInt(5) + ";");
        line("long lc = " + (r.nextInt(9) - 4) + "L;");
        for (int k = 0; k < nd; k++) {
            String init = k == 0 ? "p" : one(2) ? pick(DCONST) : dexpr(1);
            line("double d" + k + " = " + init + ";");
            scope.add(new Local("d" + k, 'D'));
        }
        for (int k = 0; k < nf; k++) {
            String init = k == 0 ? "q" : one(2) ? pick(FCONST) : fexpr(1);
            line("float f" + k + " = " + init + ";");
            scope.add(new Local("f" + k, 'F'));
        }
        // at least one loop, so that a transfer finds one in the method's first call
        firstLoop = true;
        loop(nesting, true);
        firstLoop = false;
        while (budget > 0)
            statement(nesting);
        StringBuilder ret = new StringBuilder("return d0");
        for (int k = 1; k < nd; k++)
            ret.append(" + \" \" + d").append(k);
        for (int k = 0; k < nf; k++)
            ret.append(" + \" \" + (double) f").append(k);
        ret.append(" + \" \" + ic + \" \" + lc;");
        line(ret.toString());
        out.append("    }\n\n");
    }

    // Helpers the methods call: two doubles to a double, a double and a float to a double, a
    // float and a double to a float, and one that throws for some arguments.
    void helpers() {
        out.append("    static double h0(double x, double y) {\n        return ").append(pick(new String[] {
            "x * 0.5 - y", "x / (y + 2.0)", "Math.max(x, y) - Math.min(x, 1.5)", "x * y + 0.25"}))
           .append(";\n    }\n\n");
        out.append("    static double h1(double x, float y) {\n        return ").append(pick(new String[] {
            "x - y * 3.0", "(x + y) * 0.75", "y < x ? x - y : y + 1.0"}))
           .append(";\n    }\n\n");
        out.append("    static float h2(float x, double y) {\n        return ").append(pick(new String[] {
            "(float) (x * 2.0 - y)", "x + (float) y", "x * 0.5f - (float) y"}))
           .append(";\n    }\n\n");
        out.append("    static double h3(double x, int k) {\n"
                   + "        if (k > 6 || x != x)\n"
                   + "            throw new IllegalStateException(\"h3 \" + k);\n"
                   + "        return x + k;\n    }\n\n");
    }

    String program(int count) {
        out.append("package vj;\n\n// Written by FloatGen: float and double code under register pressure.\n"
                   + "public class GenFloats {\n");
        helpers();
        for (int m = 0; m < count; m++)
            method(m);
        out.append("    static String call(int k, double[] a, float[] b, int n, double p, float q) {\n"
                   + "        switch (k) {\n");
        for (int m = 0; m < count; m++)
            out.append("        case ").append(m).append(": return m").append(m).append("(a, b, n, p, q);\n");
        out.append("        default: return \"\";\n        }\n    }\n\n");
        out.append("    static String show(double[] a, float[] b) {\n        StringBuilder s = new StringBuilder();\n"
                   + "        for (double v : a) s.append(' ').append(v);\n        s.append(\" |\");\n"
                   + "        for (float v : b) s.append(' ').append((double) v);\n        return s.toString();\n    }\n\n");
        // The calls: the first ones within the arrays, the last one past their ends.
        int len = 9 + r.nextInt(4);
        out.append("    static final double[] P = {");
        for (int t = 0; t < 5; t++)
            out.append(t > 0 ? ", " : "").append(t == 3 ? pick(DCONST) : (r.nextInt(41) - 20) * 0.25 + "");
        out.append("};\n    static final float[] Q = {");
        for (int t = 0; t < 5; t++)
            out.append(t > 0 ? ", " : "").append(t == 3 ? pick(FCONST) : (r.nextInt(41) - 20) * 0.5 + "f");
        out.append("};\n\n");
        // Each method's first call comes from main's straight code, interpreted, where the
        // method's first loop may go on in compiled code (with transfers on); the others from run.
        out.append("    static void fill(double[] a, float[] b, int k, int t) {\n"
                   + "        for (int i = 0; i < a.length; i++) {\n"
                   + "            a[i] = i * 0.75 - 2 + t;\n"
                   + "            b[i] = 1.5f - i * 0.5f + t;\n"
                   + "        }\n"
                   + "        if (t == 3) {\n"
                   + "            a[(k + 1) % a.length] = -0.0;\n"
                   + "            b[(k + 2) % b.length] = 1.0E-40f;\n"
                   + "        }\n"
                   + "    }\n\n");
        out.append("    static String thrown(RuntimeException e) {\n"
                   + "        return \"! \" + e.getClass().getName() + \": \" + e.getMessage();\n"
                   + "    }\n\n");
        out.append("    static void report(int k, int t, String s, double[] a, float[] b) {\n"
                   + "        System.out.println(\"m\" + k + \"(\" + t + \") \" + s + \" |\" + show(a, b));\n"
                   + "    }\n\n");
        out.append("    static void run(int k, int t) {\n"
                   + "        double[] a = new double[" + len + "];\n"
                   + "        float[] b = new float[" + len + "];\n"
                   + "        fill(a, b, k, t);\n"
                   + "        String s;\n"
                   + "        try {\n"
                   + "            s = \"= \" + call(k, a, b, t == 4 ? a.length : 3 + t, P[t], Q[t]);\n"
                   + "        } catch (RuntimeException e) {\n"
                   + "            s = thrown(e);\n"
                   + "        }\n"
                   + "        report(k, t, s, a, b);\n"
                   + "    }\n\n");
        out.append("    public static void main(String[] args) {\n"
                   + "        double[] a;\n        float[] b;\n        String s;\n");
        for (int m = 0; m < count; m++)
            out.append("        a = new double[" + len + "];\n"
                       + "        b = new float[" + len + "];\n"
                       + "        fill(a, b, " + m + ", 0);\n"
                       + "        try {\n"
                       + "            s = \"= \" + m" + m + "(a, b, 3, P[0], Q[0]);\n"
                       + "        } catch (RuntimeException e) {\n"
                       + "            s = thrown(e);\n"
                       + "        }\n"
                       + "        report(" + m + ", 0, s, a, b);\n");
        out.append("        for (int t = 1; t < 5; t++)\n"
                   + "            for (int k = 0; k < " + count + "; k++)\n"
                   + "                run(k, t);\n"
                   + "    }\n}\n");
        return out.toString();
    }

    public static void main(String[] args) {
        System.out.print(new FloatGen(Long.parseLong(args[0]), args.length > 2 ? args[2] : "").program(Integer.parseInt(args[1])));
    }
}
