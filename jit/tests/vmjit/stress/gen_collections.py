#!/usr/bin/env python3
"""Writes a Java program of random methods that call collection interfaces.

    gen_collections.py SEED METHODS OUTDIR

The class gen.C<SEED> (OUTDIR/gen/C<SEED>.java) holds METHODS static methods, each a random
sequence of straight-line statements and loops over a List, a Collection, a Deque and a Map
parameter, a field holder and an int, folding what the calls return into a long. Its main calls
every method with several sets of implementations (the first set differs from method to method,
so that a method compiled at its first call meets others later) and prints each result. The
same seed always writes the same program: a failing seed replays. Orders of hash-based
collections are folded commutatively, so any correct runtime prints the same.
"""
import random
import sys

LISTS = ["ArrayList", "LinkedList", "Vector"]
COLLS = ["ArrayList", "LinkedList", "HashSet", "TreeSet", "ArrayDeque"]
DEQUES = ["ArrayDeque", "LinkedList"]
MAPS = ["HashMap", "TreeMap", "LinkedHashMap"]


class Gen:
    def __init__(self, rnd):
        self.r = rnd
        self.depth = 0
        self.tmp = 0

    def name(self, base):
        self.tmp += 1
        return "%s%d" % (base, self.tmp)

    def small(self, loopvar):
        r = self.r
        choices = ["%d" % r.randint(-3, 40), "n", "(int) (h & 31)", "b.f", "S"]
        if loopvar:
            choices += [loopvar, "%s * %d" % (loopvar, r.randint(2, 7)), "(%s ^ n)" % loopvar]
        return r.choice(choices)

    def stmt(self, loopvar):
        r = self.r
        e = self.small(loopvar)
        e2 = self.small(loopvar)
        k = r.randint(0, 24)
        if k == 0:
            return ["a.add(%s);" % e]
        if k == 1:
            return ["if (a.size() < 40) a.add(a.size() / 2, %s);" % e]
        if k == 2:
            return ["if (!a.isEmpty()) h = h * 31 + a.get(Math.abs(%s) %% a.size());" % e]
        if k == 3:
            it = self.name("it")
            v = self.name("v")
            return ["ListIterator<Integer> %s = a.listIterator();" % it,
                    "while (%s.hasNext()) {" % it,
                    "    int %s = %s.next();" % (v, it),
                    "    h = h * 31 + %s + %s.previousIndex();" % (v, it),
                    "    if (%s %% 3 == 0) %s.set(%s + 1); else if (%s %% 7 == 1) %s.remove();" % (v, it, v, v, it),
                    "}"]
        if k == 4:
            it = self.name("it")
            return ["ListIterator<Integer> %s = a.listIterator(a.size());" % it,
                    "while (%s.hasPrevious()) h = h * 17 + %s.previous() + %s.nextIndex();" % (it, it, it)]
        if k == 5:
            return ["c.add(%s);" % e]
        if k == 6:
            return ["if (c.contains(%s)) h += 5; else h -= 3;" % e]
        if k == 7:
            return ["c.remove(Integer.valueOf(%s));" % e]
        if k == 8:
            v = self.name("v")
            return ["for (Integer %s : c) h += %s * %s;" % (v, v, v)]
        if k == 9:
            it = self.name("ci")
            return ["Iterator<Integer> %s = c.iterator();" % it,
                    "while (%s.hasNext()) if ((%s.next() & 1) == 0) %s.remove();" % (it, it, it)]
        if k == 10:
            return ["d.addFirst(%s);" % e, "d.addLast(%s);" % e2]
        if k == 11:
            x = self.name("x")
            return ["Integer %s = d.pollFirst();" % x, "if (%s != null) h = h * 7 + %s;" % (x, x)]
        if k == 12:
            x = self.name("x")
            return ["Integer %s = d.pollLast();" % x, "h = h * 5 + (%s == null ? -1 : %s);" % (x, x)]
        if k == 13:
            return ["m.put(%s, %s);" % (e, e2)]
        if k == 14:
            x = self.name("g")
            return ["Integer %s = m.get(%s);" % (x, e), "if (%s != null) h += %s; else h ^= 9;" % (x, x)]
        if k == 15:
            en = self.name("en")
            return ["for (Map.Entry<Integer, Integer> %s : m.entrySet()) h += %s.getKey() * 3 + %s.getValue();"
                    % (en, en, en)]
        if k == 16:
            return ["m.remove(%s);" % e]
        if k == 17:
            return ["b.f += %s;" % e, "h += b.f;"]
        if k == 18:
            return ["S = S * 3 + %s;" % e, "h ^= S;"]
        if k == 19:
            return ["h += a.size() * 1000 + c.size() * 100 + d.size() * 10 + m.size();"]
        if k == 20:
            return ["if (a.indexOf(%s) >= 0) h += a.lastIndexOf(%s);" % (e, e)]
        if k == 21:
            return ["h += b.f * 3 + b.g;", "b.g = (int) h & 1023;"]
        if k == 22 and self.depth < 2:
            return self.loop()
        if k == 23:
            return ["if (m.containsKey(%s)) b.g++;" % e]
        return ["h = h * 13 + %s;" % e]

    def loop(self):
        r = self.r
        self.depth += 1
        i = self.name("i")
        body = []
        for _ in range(r.randint(1, 5)):
            body += self.stmt(i)
        self.depth -= 1
        bound = r.choice(["n", "%d" % r.randint(1, 12), "a.size() + 1"])
        if bound == "a.size() + 1":
            # a bound read once: the body may grow the list
            lim = self.name("lim")
            return ["int %s = Math.min(a.size() + 1, 30);" % lim,
                    "for (int %s = 0; %s < %s; %s++) {" % (i, i, lim, i)] + ["    " + s for s in body] + ["}"]
        return ["for (int %s = 0; %s < %s; %s++) {" % (i, i, bound, i)] + ["    " + s for s in body] + ["}"]

    def method(self, k):
        r = self.r
        self.tmp = 0
        lines = ["static long m%d(List<Integer> a, Collection<Integer> c, Deque<Integer> d, Map<Integer, Integer> m,"
                 " Box b, int n) {" % k, "    long h = n;"]
        straight = r.random() < 0.4
        for _ in range(r.randint(3, 9)):
            if straight:
                body = self.stmt(None)
                while body[0].startswith("for "):
                    body = self.stmt(None)
            else:
                body = self.stmt(None)
            lines += ["    " + s for s in body]
        lines += ["    return h;", "}"]
        return lines


def combos(rnd, k):
    out = []
    first = k % len(LISTS)
    for j in range(3):
        out.append((LISTS[(first + j) % len(LISTS)], COLLS[(k + 2 * j) % len(COLLS)],
                    DEQUES[(k + j) % len(DEQUES)], MAPS[(k + j) % len(MAPS)], rnd.randint(0, 9)))
    return out


def main():
    seed, count, outdir = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rnd = random.Random(seed)
    g = Gen(rnd)
    src = ["package gen;", "", "import java.util.*;", "",
           "// Written by gen_collections.py, seed %d." % seed,
           "public class C%d {" % seed,
           "    static final class Box { int f; int g; }",
           "    static int S;", ""]
    calls = []
    for k in range(count):
        src += ["    " + s for s in g.method(k)]
        src.append("")
        for (l, c, d, m, n) in combos(rnd, k):
            calls.append('        S = %d; System.out.println("m%d %s %s %s %s " + m%d(new %s<Integer>(), new %s<Integer>(),'
                         ' new %s<Integer>(), new %s<Integer, Integer>(), new Box(), %d) + " " + S);'
                         % (k, k, l, c, d, m, k, l, c, d, m, n))
    src += ["    public static void main(String[] args) {"] + calls + ["    }", "}"]
    import os
    os.makedirs(os.path.join(outdir, "gen"), exist_ok=True)
    with open(os.path.join(outdir, "gen", "C%d.java" % seed), "w") as f:
        f.write("\n".join(src) + "\n")


if __name__ == "__main__":
    main()
