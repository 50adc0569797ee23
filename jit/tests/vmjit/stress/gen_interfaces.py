#!/usr/bin/env python3
"""Writes a Java program of random methods whose loops call interfaces of one loaded implementor.

    gen_interfaces.py SEED METHODS OUTDIR

The class gen.I<SEED> (OUTDIR/gen/I<SEED>.java) holds METHODS static methods, each a random
sequence of statements and loops (nested, left by break, around a try region) calling four
interfaces through receivers that stay the same in a loop, that the loop reassigns, picks on each
trip or reads from an array. Its main calls every method while each interface has its one
implementor loaded, then with null receivers, then loads (by name) a second implementor and a
subclass that overrides the first and calls every method again with receivers of every class. A
method compiled while an interface had one implementor meets the others later. The same seed
always writes the same program: a failing seed replays.
"""
import random
import sys

# interface, method, parameter and result types, the first implementor's body, the second's, the
# overriding subclass's
IFACES = [
    ("Ia", "a", "int", "int", "return v * 3 + 1;", "return v ^ 0x55;", "return v - 7;"),
    ("Ib", "b", "int", "int", None, "return v + 11;", "return v * 5;"),
    ("Ic", "c", "long", "long", "return v * 31 + 7;", "return v >>> 3;", "return -v;"),
    ("Id", "d", "double", "double", "return v * 0.5 + 1.0;", "return v - 0.25;", "return v * v;"),
]

# a body too large to put in line: the guard's passing side calls it directly
LARGE_BODY = """int a = v * 7 + 1, b = a ^ (v >>> 3), c = b * 31 + a, d = c - (b << 2);
            int e = d ^ (c >>> 5), f = e * 13 + d, g = f - (e >> 1), h = g ^ (f << 3);
            int p = h * 5 + g, q = p ^ (h >>> 7), r = q * 11 - p, s = r ^ (q << 1);
            int t = s * 17 + r, u = t ^ (s >>> 2), w = u * 19 - t, x = w ^ (u << 4);
            return x * 23 + w + a + b + c + d + e + f + g + h + p + q + r + s + t + u;"""


class Gen:
    def __init__(self, rnd):
        self.r = rnd
        self.tmp = 0
        self.depth = 0

    def name(self, base):
        self.tmp += 1
        return "%s%d" % (base, self.tmp)

    def call(self, recv, i):
        """An expression of type long calling through receiver `recv` (a local of an interface)."""
        kind = recv[1]
        if kind == "a":
            return "%s.a(%s)" % (recv, self.r.choice([i, "(int) h & 63", i + " + 1"]))
        if kind == "b":
            return "%s.b(%s)" % (recv, self.r.choice([i, "(int) (h >>> 5)"]))
        if kind == "c":
            return "%s.c(h + %s)" % (recv, i)
        return "(long) %s.d(%s * 0.5)" % (recv, i)

    def receiver(self):
        return self.r.choice(["ia", "ia", "ib", "ic", "id"])

    def stmt(self, ind, i, out):
        r = self.r
        k = r.randrange(14) if self.depth < 2 else r.randrange(10)
        recv = self.receiver()
        if k <= 2:
            out.append("%sh += %s;" % (ind, self.call(recv, i)))
        elif k == 3:
            out.append("%sif ((%s & 1) == 0) h += %s;" % (ind, i, self.call(recv, i)))
        elif k == 4:
            # the receiver reassigned in the loop
            out.append("%sif (%s == 3) ia = ia2;" % (ind, i))
        elif k == 5:
            l = self.name("pick")
            out.append("%sIa %s = (%s & 2) == 0 ? ia : ia2;" % (ind, l, i))
            out.append("%sh += %s.a(%s);" % (ind, l, i))
        elif k == 6:
            out.append("%sh += ((Ia) objs[%s %% objs.length]).a(%s);" % (ind, i, i))
        elif k == 7:
            out.append("%sarr[%s %% arr.length] += ia.a(%s);" % (ind, i, i))
        elif k == 8:
            out.append("%sh = h * 3 + ia2.a(%s) + arr[%s %% arr.length];" % (ind, i, i))
        elif k == 9 and self.depth > 0:
            out.append("%sif (h > %dL) break;" % (ind, r.choice([1000, 100000, 1 << 40])))
        elif k == 9:
            out.append("%sh -= %s;" % (ind, self.call(recv, i)))
        else:
            self.loop(ind, out)

    def loop(self, ind, out):
        r = self.r
        self.depth += 1
        i = self.name("i")
        lim = r.choice(["n", "n % 5", "arr.length", "3", "n + 1"])
        form = r.randrange(3)
        if form == 0:
            out.append("%sfor (int %s = 0; %s < %s; %s++) {" % (ind, i, i, lim, i))
            for _ in range(r.randint(1, 4)):
                self.stmt(ind + "    ", i, out)
            out.append(ind + "}")
        elif form == 1:
            out.append("%sint %s = 0;" % (ind, i))
            out.append("%swhile (%s < %s) {" % (ind, i, lim))
            for _ in range(r.randint(1, 3)):
                self.stmt(ind + "    ", i, out)
            out.append("%s    %s++;" % (ind, i))
            out.append(ind + "}")
        else:
            out.append("%stry {" % ind)
            out.append("%s    for (int %s = 0; %s < %s; %s++) {" % (ind, i, i, lim, i))
            for _ in range(r.randint(1, 3)):
                self.stmt(ind + "        ", i, out)
            out.append("%s        h += arr[%s + 4];" % (ind, i))
            out.append("%s    }" % ind)
            out.append("%s} catch (ArrayIndexOutOfBoundsException e) {" % ind)
            out.append("%s    h ^= 77;" % ind)
            out.append(ind + "}")
        self.depth -= 1

    def method(self, k):
        out = ["    static long m%d(Ia ia, Ia ia2, Ib ib, Ic ic, Id id, Object[] objs, int[] arr, int n) {" % k,
               "        long h = n;"]
        for _ in range(self.r.randint(1, 3)):
            if self.r.randrange(3) == 0:
                self.stmt("        ", "n", out)
            else:
                self.loop("        ", out)
        out.append("        return h;")
        out.append("    }")
        return out


def program(seed, methods):
    g = Gen(random.Random(seed))
    cls = "I%d" % seed
    out = ["package gen;", "", "// Written by gen_interfaces.py, seed %d." % seed, "public class %s {" % cls]
    for (iface, m, pt, rt, first, second, sub) in IFACES:
        out.append("    interface %s { %s %s(%s v); }" % (iface, rt, m, pt))
        body = first if first is not None else LARGE_BODY
        out.append("    static class %s0 implements %s { public %s %s(%s v) { %s } }" % (iface, iface, rt, m, pt, body))
        out.append("    static class %s1 implements %s { public %s %s(%s v) { %s } }" % (iface, iface, rt, m, pt, second))
        out.append("    static class %s0s extends %s0 { public %s %s(%s v) { %s } }" % (iface, iface, rt, m, pt, sub))
    out.append("")
    for k in range(methods):
        out.extend(g.method(k))
        out.append("")
    out.append("    static String call(int k, Ia ia, Ia ia2, Ib ib, Ic ic, Id id, Object[] objs, int[] arr, int n) {")
    out.append("        try {")
    out.append("            switch (k) {")
    for k in range(methods):
        out.append("            case %d: return String.valueOf(m%d(ia, ia2, ib, ic, id, objs, arr, n));" % (k, k))
    out.append("            default: return \"none\";")
    out.append("            }")
    out.append("        } catch (NullPointerException e) {")
    out.append("            return \"NPE\";")
    out.append("        }")
    out.append("    }")
    out.append("")
    out.append("    // Made by name: no method's compilation loads these classes.")
    out.append("    static Object make(String name) throws Exception {")
    out.append("        return Class.forName(\"gen.%s$\" + name).getDeclaredConstructor().newInstance();" % cls)
    out.append("    }")
    out.append("")
    out.append("    static void round(String what, Ia ia, Ia ia2, Ib ib, Ic ic, Id id, Object[] objs) {")
    out.append("        for (int k = 0; k < %d; k++)" % methods)
    out.append("            for (int n = 0; n < 10; n += 4) {")
    out.append("                int[] arr = new int[5 + n % 3];")
    out.append("                System.out.println(what + \" m\" + k + \" \" + n + \" \" + call(k, ia, ia2, ib, ic, id, objs, arr, n)")
    out.append("                                   + \" \" + java.util.Arrays.toString(arr));")
    out.append("            }")
    out.append("    }")
    out.append("")
    out.append("    public static void main(String[] args) throws Exception {")
    out.append("        Ia a0 = new Ia0(), a0b = new Ia0();")
    out.append("        Ib b0 = new Ib0();")
    out.append("        Ic c0 = new Ic0();")
    out.append("        Id d0 = new Id0();")
    out.append("        Object[] objs = {a0, a0b};")
    out.append("        for (int r = 0; r < 3; r++)")
    out.append("            round(\"one \" + r, a0, a0b, b0, c0, d0, objs);")
    out.append("        round(\"null a\", null, a0, b0, c0, d0, objs);")
    out.append("        round(\"null a2\", a0, null, b0, c0, d0, objs);")
    out.append("        round(\"null b c d\", a0, a0b, null, null, null, objs);")
    out.append("        Ia a1 = (Ia) make(\"Ia1\"), as = (Ia) make(\"Ia0s\");")
    out.append("        Ib b1 = (Ib) make(\"Ib1\"), bs = (Ib) make(\"Ib0s\");")
    out.append("        Ic c1 = (Ic) make(\"Ic1\"), cs = (Ic) make(\"Ic0s\");")
    out.append("        Id d1 = (Id) make(\"Id1\"), ds = (Id) make(\"Id0s\");")
    out.append("        Object[] mixed = {a1, as, a0};")
    out.append("        round(\"second\", a1, a0, b1, c1, d1, mixed);")
    out.append("        round(\"sub\", as, a1, bs, cs, ds, mixed);")
    out.append("        round(\"first again\", a0, as, b0, c0, d0, objs);")
    out.append("    }")
    out.append("}")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 4:
        sys.stderr.write("usage: gen_interfaces.py SEED METHODS OUTDIR\n")
        sys.exit(2)
    seed, methods, outdir = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    import os
    os.makedirs(os.path.join(outdir, "gen"), exist_ok=True)
    with open(os.path.join(outdir, "gen", "I%d.java" % seed), "w") as f:
        f.write(program(seed, methods))


if __name__ == "__main__":
    main()
