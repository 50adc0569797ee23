"""The loop shapes of gen_program.py drawn from a stream of the seed's own (the methods m<k> and
what they print stay as they were before these shapes were added; their output follows):

  - guarded calls (methods g<k>): interface and virtual calls in loops beside instanceof and
    checkcast of their receiver (a parameter, an element picked on each trip, a static or an
    instance field, a receiver the loop reassigns), called while one implementor of the interface
    and one class of the virtual method are loaded, then with null receivers, then with a foreign
    implementor, a subclass that overrides and a subclass of the virtual method's class, the three
    made by name after the warm-up (no method names them); each trip adds to a static, so that
    the trip where an exception leaves shows in the output;
  - nests (methods s<k>): loops nested and in a row, of constant trips, updating static and
    instance fields, static array elements and locals through compound assignments, shifts (by
    counts read from long fields, counters and narrowed values) and narrowing casts; the fields
    and arrays printed after each call;
  - loops that never run: in a switch case that no key reaches (the selector a constant), under a
    test of a local that keeps its constant, over an empty range, and in a do-while that runs
    once around a switch; nested in live loops and try regions of both kinds of methods.

Transfers at every loop: each g<k> and s<k> takes a count of trips of an empty loop it runs first
(`pad`). Its first call passes the threshold the machine transfers at (VARDEN_TRANSFER_THRESHOLD,
read by the program; no output depends on it) less the backward jumps its loops take before the
first jump back of a loop the generator chose, so that a transfer starts at that loop whatever the
threshold, as long as the chosen loop's first jump back comes at or after it: at threshold 2 most
transfers start at the first loop (or the pad), at a threshold of some hundreds at any loop of a
nest, outer, inner or in a row (proggen_check.sh's dxfer<N>). The chosen loop is named in a
comment above the method. PROGGEN_WITHOUT (a comma-separated list) leaves shapes out: guards,
nests, dead (loops that never run), null (the guarded calls' rounds with null receivers), to look
past faults already known; a seed replays only with the same list.
"""
import os
import random

WITHOUT = set(filter(None, os.environ.get("PROGGEN_WITHOUT", "").split(",")))
# a chosen loop's first jump back comes at most this many jumps into the method
REACH = 600
# the n of the guard methods' first call
GUARD_FIRST_N = 4

INT_EDGES = ["0", "1", "-1", "7", "31", "32", "33", "63", "114", "-128", "127", "32767", "-32768", "65535",
             "-6295", "0x7fffffff", "(-2147483648)", "0x55555555", "-139", "12093"]
LONG_EDGES = ["0L", "1L", "-1L", "63L", "64L", "(-1291395999L)", "0x7fffffffL", "0x80000000L",
              "Long.MIN_VALUE", "Long.MAX_VALUE", "(1L << 40)", "(-76212L)", "0x123456789abcdefL"]
NARROW = ("byte", "short", "char")
COMPOUND = ["+=", "-=", "*=", "<<=", ">>=", ">>>=", "^=", "|=", "&=", "+=", "-=", "<<=", ">>="]


class Loop:
    """A loop that runs: its trips (a function of the method's n), whether it tests at the
    bottom (a do-while: one jump back fewer than its trips), the loops its body runs, in order."""

    def __init__(self, what, trips, bottom):
        self.what, self.trips, self.bottom, self.kids = what, trips, bottom, []


def first_jumps(loops, n):
    """The backward jumps an interpreted call takes, counted from 1, up to each loop's first one
    (javac jumps back once per trip of a for or while loop, to its test, and once per trip but the
    last of a do-while); loops past REACH jumps are left out."""
    first, count = {}, [0]

    class Far(Exception):
        pass

    def run(seq):
        for lp in seq:
            t = lp.trips(n)
            for trip in range(t):
                run(lp.kids)
                if not lp.bottom or trip < t - 1:
                    count[0] += 1
                    if count[0] > REACH:
                        raise Far()
                    first.setdefault(lp, count[0])
    try:
        run(loops)
    except Far:
        pass
    return first


class Method:
    def __init__(self, name, static):
        self.name, self.static = name, static
        self.locals = []      # (type, name, init)
        self.counters = []    # int locals that only their loops write
        self.busy = set()     # counters of the loops around
        self.known = {}       # counter -> (lo, hi) in its loop
        self.loops = []       # the top level's loops that run
        self.cur = self.loops # where a loop that runs goes
        self.elements = True  # array elements among the values and targets
        self.calls = True     # calls and divisions among the values


class LoopShapes:
    def __init__(self, seed, cls):
        self.u = random.Random(seed * 7368787 + 101)
        self.cls = cls
        self.statics = []     # (type, name, init) of the nests' static fields
        self.fields = []      # (type, name, init) of the nests' instance fields
        self.arrays = []      # (elem, name, length), static
        self.guards = []      # (name, static, first jump back of the chosen loop)
        self.nests = []       # (name, static, first jump back of the chosen loop)
        self.ndead = 0
        self.m = None

    def pick(self, seq):
        return self.u.choice(seq)

    def chance(self, p):
        return self.u.random() < p

    def methods(self):
        """The names of the methods the compiler is to meet."""
        return [g[0] for g in self.guards] + [s[0] for s in self.nests]

    # ------------------------------------------------------------------ class parts

    def class_parts(self):
        """The lines of the class body: the interface and classes, the fields, the methods and
        the drivers; main calls runShapes."""
        u = self.u
        methods = []
        if "guards" not in WITHOUT:
            for k in range(u.randint(1, 3)):
                methods += self.guard_method(k) + [""]
        if "nests" not in WITHOUT:
            for k in range(u.randint(1, 3)):
                methods += self.nest_method(k) + [""]
        out = []
        if self.guards:
            k1, k2 = u.randint(1, 9), u.randint(-9, 9)
            out += ["interface Op { int ap(int v); long al(long v); }",
                    "static class OpA implements Op {",
                    "    int k;",
                    "    OpA() { this(%d); }" % k1,
                    "    OpA(int k) { this.k = k; }",
                    "    public int ap(int v) { return v * 3 + k; }",
                    "    public long al(long v) { return (v << 1) - k; }",
                    "}",
                    "// (OpF, OpS and Vs are made by name after the warm-up: no method names them)",
                    "static class OpF implements Op {",
                    "    public int ap(int v) { return v ^ 0x55; }",
                    "    public long al(long v) { return v >>> 3; }",
                    "}",
                    "static class OpS extends OpA {",
                    "    public int ap(int v) { return v - 7 + k; }",
                    "}",
                    "static class Vb {",
                    "    int w = %d;" % k2,
                    "    int vf(int v) { return v + w; }",
                    "    long vl(long v) { return v * 7 + w; }",
                    "}",
                    "static class Vs extends Vb {",
                    "    int vf(int v) { return v * 2 - w; }",
                    "}",
                    "static Op sop;",
                    "static long gacc;",
                    "static int[] ga = new int[8];",
                    "Op fop;"]
        for t, n, init in self.statics:
            out.append("static %s %s = %s;" % (t, n, init))
        for e, n, length in self.arrays:
            out.append("static %s[] %s = new %s[%d];" % (e, n, e, length))
        for t, n, init in self.fields:
            out.append("%s %s = %s;" % (t, n, init))
        if self.nests:
            out.append("static long usum;")
        if self.arrays:
            # (elements other than zero, that shifts and products do not leave as they were)
            out += ["static {", "    for (int i = 0; i < 45; i++) {"]
            for e, n, length in self.arrays:
                out.append("        if (i < %d) %s[i] = (%s) ((i + %d) * 0x9e3779b97f4a7c15L >> %d);"
                           % (length, n, e, self.u.randint(0, 99), self.pick([20, 40, 57, 61])))
            out += ["    }", "}"]
        return out + [""] + methods + self.drivers()

    # ------------------------------------------------------------------ loops that never run

    def dead(self, body, default=None, k=None):
        """A loop (its body's lines) that never runs: k picks the shape (drawn when None)."""
        u = self.u
        self.ndead += 1
        q = "q%d" % self.ndead
        k = u.randint(0, 4) if k is None else k
        inner = ["    " + s for s in body]
        if k == 0:
            key = u.randint(0, 3)
            case = self.pick([c for c in range(-1, 5) if c != key])
            lines = ["switch (%d) {" % key, "case %d: {" % case, "    int %s = -1;" % q,
                     "    while (++%s < 1) {" % q] + ["    " + s for s in inner] + ["    }", "}"]
            if default and self.chance(0.5):
                lines += ["default:", "    " + default]
            return lines + ["}"]
        if k == 1:
            return ["for (int %s = 0; %s < 0; %s++) {" % (q, q, q)] + inner + ["}"]
        if k == 2:
            return ["int %s = %d;" % (q, u.randint(0, 3)), "if (%s == -1) {" % q,
                    "    for (; %s < 30; %s++) {" % (q, q)] + ["    " + s for s in inner] + ["    }", "}"]
        if k == 3:
            return ["int %s = 0;" % q, "while (%s > 0) {" % q] + inner + ["    %s--;" % q, "}"]
        return ["int %s = 0;" % q, "do {", "    switch (1) {", "    case 0: {",
                "        int %s_ = -1;" % q, "        while (++%s_ < 1) {" % q] + \
               ["        " + s for s in inner] + ["        }", "    }", "    }", "} while (++%s < 1);" % q]

    def dead_body(self, stmt):
        """dead() around statements written by stmt(out) that are never run: their loops are
        kept out of the count of jumps."""
        m = self.m
        cur, m.cur = m.cur, []
        body = []
        for _ in range(self.u.randint(1, 2)):
            stmt(body)
        m.cur = cur
        return body

    def begin(self, what, trips, bottom):
        lp = Loop(what, trips, bottom)
        self.m.cur.append(lp)
        outer, self.m.cur = self.m.cur, lp.kids
        return outer

    def choose(self, n):
        """The loop a transfer is to start at: one of those whose first jump back comes within
        REACH jumps, drawn from the stream."""
        m = self.m
        first = first_jumps(m.loops, n)
        order = []

        def walk(seq):
            for lp in seq:
                order.append(lp)
                walk(lp.kids)
        walk(m.loops)
        cands = [lp for lp in order if lp in first]
        if not cands:
            return ["// (no loop runs on the first call)"], 0
        lp = self.pick(cands)
        return ["// the first call's transfer starts at %s (loop %d of %d, its first jump back the jump number %d)"
                % (lp.what, order.index(lp) + 1, len(order), first[lp])], first[lp]

    # ------------------------------------------------------------------ guarded calls

    def guard_stmt(self, i, depth, out):
        u, m = self.u, self.m
        k = u.randint(0, 19)
        if k == 0:
            out.append("if (o instanceof OpA) t += %d;" % u.randint(1, 9))
        elif k == 1:
            out.append("t += o.ap(%s);" % self.pick([i, i + " + 1", "t & 15"]))
        elif k == 2:
            out.append("if (o instanceof OpA) t ^= ((OpA) o).k;")
        elif k == 3:
            out.append("t += ((OpA) o).ap(%s);" % i)
        elif k == 4:
            out.append("if (!(o instanceof OpA)) t += 5;")
        elif k == 5:
            out.append("lt += o.al(lt + %s);" % i)
        elif k == 6:
            self.ndead += 1
            p = "p%d" % self.ndead
            out += ["Op %s = os[%s %% os.length];" % (p, i), "if (%s instanceof OpA) t++;" % p,
                    "t += %s.ap(%s);" % (p, i)]
        elif k == 7:
            out.append("t += b.vf(%s);" % i)
        elif k == 8:
            out.append("if (b instanceof Vb) lt += b.vl(t);")
        elif k == 9:
            out.append("t += sop.ap(%s);" % i)
        elif k == 10:
            out.append("if (sop instanceof OpA) t -= ((OpA) sop).k;")
        elif k == 11:
            out.append("ga[%s & 7] += o.ap(%s);" % (i, i))
        elif k == 12:
            out.append("if (%s == %d) o = os[(%s + 1) %% os.length];" % (i, u.randint(0, 3), i))
        elif k == 13 and not m.static:
            out.append("t += fop.ap(%s);" % i)
        elif k == 14 and not m.static:
            out.append("if (fop instanceof OpA) t += ((OpA) fop).ap(t & 7);")
        elif k == 15 and "dead" not in WITHOUT:
            body = self.dead_body(lambda b: self.guard_stmt(i, depth + 1, b))
            out += self.dead(body + ["t++;"], "t ^= 1;")
        elif k in (16, 17) and depth < 2:
            self.guard_loop(depth + 1, out)
        else:
            out.append("t += o.ap(%s) * 3 + (o instanceof OpA ? 1 : 2);" % i)

    def guard_loop(self, depth, out):
        u = self.u
        i = "i%d" % depth
        lims = {"n": lambda n: n, "n + 1": lambda n: n + 1, "3": lambda n: 3, "(n & 3) + 1": lambda n: (n & 3) + 1}
        lim = self.pick(sorted(lims))
        form = u.randint(0, 3)
        trips = lims[lim]
        what = "the loop of %s" % i
        if form == 2:
            outer = self.begin(what, lambda n: max(1, trips(n)), True)
        else:
            outer = self.begin(what, lambda n: max(0, trips(n)), False)
        body = []
        for _ in range(u.randint(1, 4)):
            self.guard_stmt(i, depth, body)
        body.append("gacc += t;")
        self.m.cur = outer
        if form == 0:
            lines = ["for (int %s = 0; %s < %s; %s++) {" % (i, i, lim, i)] + ["    " + s for s in body] + ["}"]
        elif form == 1:
            lines = ["int %s = 0;" % i, "while (%s < %s) {" % (i, lim)] + ["    " + s for s in body] + \
                    ["    %s++;" % i, "}"]
        elif form == 2:
            lines = ["int %s = 0;" % i, "do {"] + ["    " + s for s in body] + ["} while (++%s < %s);" % (i, lim)]
        else:
            exc = self.pick(["NullPointerException", "ClassCastException", "RuntimeException"])
            lines = ["try {", "    for (int %s = 0; %s < %s; %s++) {" % (i, i, lim, i)] + \
                    ["        " + s for s in body] + ["    }", "} catch (%s e%d) {" % (exc, depth),
                                                       "    t += %d;" % u.randint(100, 999), "}"]
        out += ["{"] + ["    " + x for x in lines] + ["}"]

    def guard_method(self, k):
        u = self.u
        static = self.chance(0.6)
        name = "g%d" % k
        self.m = Method(name, static)
        body = []
        if self.chance(0.3):
            body.append("if (o instanceof OpA) t = ((OpA) o).k;")
        for _ in range(u.randint(1, 2)):
            self.guard_loop(0, body)
        note, first = self.choose(GUARD_FIRST_N)
        self.guards.append((name, static, first))
        out = note + ["public %sint %s(Op o, Vb b, Op[] os, int n, int pad) {" % ("static " if static else "", name),
                      "    int t = 0;", "    long lt = 1;", "    for (int w = 0; w < pad; w++) ;"]
        out += ["    " + s for s in body]
        out += ["    return t + (int) lt;", "}"]
        return out

    # ------------------------------------------------------------------ nests over fields and arrays

    def static_field(self, t):
        have = [n for tt, n, _ in self.statics if tt == t]
        if have and self.chance(0.7):
            return self.pick(have)
        n = "u%s%d" % (t[0], len(self.statics))
        init = {"int": lambda: self.pick(INT_EDGES), "long": lambda: self.pick(LONG_EDGES),
                "byte": lambda: "(byte) %d" % self.u.randint(-128, 127),
                "short": lambda: "(short) %d" % self.u.randint(-32768, 32767),
                "char": lambda: "(char) %d" % self.u.randint(0, 65535)}[t]()
        self.statics.append((t, n, init))
        return n

    def inst_field(self, t):
        have = [n for tt, n, _ in self.fields if tt == t]
        if have and self.chance(0.6):
            return self.pick(have)
        n = "uf%s%d" % (t[0], len(self.fields))
        self.fields.append((t, n, self.pick(INT_EDGES) if t == "int" else self.pick(LONG_EDGES)))
        return n

    def static_array(self, e):
        have = [(n, length) for ee, n, length in self.arrays if ee == e]
        if have and self.chance(0.7):
            return self.pick(have)
        n, length = "ua%s%d" % (e[0], len(self.arrays)), self.pick([8, 16, 40, 45])
        self.arrays.append((e, n, length))
        return n, length

    def local(self, t):
        m = self.m
        have = [n for tt, n, _ in m.locals if tt == t]
        if have and self.chance(0.6):
            return self.pick(have)
        n = "v%s%d" % (t[0], len(m.locals))
        init = {"int": lambda: self.pick(INT_EDGES + ["22", "70", "28488", "-230"]),
                "long": lambda: self.pick(LONG_EDGES), "byte": lambda: str(self.u.randint(-128, 127)),
                "short": lambda: str(self.u.randint(-32768, 32767)),
                "char": lambda: str(self.u.randint(0, 65535))}[t]()
        m.locals.append((t, n, init))
        return n

    def element(self, e):
        """An element of a static array of e, at a counter's index when one fits."""
        n, length = self.static_array(e)
        m = self.m
        ks = [c for c in sorted(m.known) if m.known[c][1] - m.known[c][0] < length]
        if ks and self.chance(0.8):
            c = self.pick(ks)
            lo, hi = m.known[c]
            off = self.u.randint(-lo, length - 1 - hi)
            return "%s[%s]" % (n, c if off == 0 else ("%s + %d" % (c, off) if off > 0 else "%s - %d" % (c, -off)))
        return "%s[%d]" % (n, self.u.randint(0, length - 1))

    def target(self):
        """Where a statement stores: (text, type)."""
        t = self.pick(["int", "int", "long", "long", "byte", "short", "char"])
        k = self.u.randint(0, 9)
        if k < 4:
            return self.static_field(t), t
        if k < 5 and not self.m.static and t in ("int", "long"):
            return self.inst_field(t), t
        if k < 7 and self.m.elements:
            e = t if t != "char" else "int"
            return self.element(e), e
        return self.local(t), t

    def leaf(self):
        k = self.u.randint(0, 11)
        if k < 3 and self.m.known:
            return self.pick(sorted(self.m.known))
        if k < 5:
            return self.static_field(self.pick(["int", "long", "byte", "short", "char"]))
        if k < 6 and not self.m.static:
            return self.inst_field(self.pick(["int", "long"]))
        if k < 8:
            return self.local(self.pick(["int", "long", "byte", "short", "char"]))
        if k < 9 and self.m.elements:
            return self.element(self.pick(["int", "long", "byte", "short"]))
        return self.pick(INT_EDGES + LONG_EDGES[:6])

    def value(self, d=2):
        if d <= 0 or self.chance(0.35):
            return self.leaf()
        k = self.u.randint(0, 9)
        a = self.value(d - 1)
        if k < 4:
            return "(%s %s %s)" % (a, self.pick(["+", "-", "*", "&", "|", "^", "+"]), self.value(d - 1))
        if k < 6:
            return "(%s %s %s)" % (a, self.pick(["<<", ">>", ">>>"]), self.count())
        if k < 8 or not self.m.calls:
            return "(%s) %s" % (self.pick(NARROW + ("int", "int")), a)
        if k < 9:
            return self.pick(["Integer.bitCount((int) %s)", "Long.numberOfTrailingZeros(%s)",
                              "Math.abs((int) %s)", "Integer.reverse((int) %s)"]) % a
        return "(%s / (%s | 1))" % (a, self.value(d - 1))

    def count(self):
        """A shift count: a counter, a long field narrowed, a narrowed value, a constant."""
        k = self.u.randint(0, 4)
        if k == 0 and self.m.known:
            return self.pick(sorted(self.m.known))
        if k == 1:
            return "(int) %s" % self.static_field("long")
        if k == 2:
            return "(%s) %s" % (self.pick(NARROW), self.leaf())
        if k == 3:
            return self.leaf()
        return self.pick(["1", "3", "31", "33", "63", "-1", "114"])

    def assign(self):
        tgt, t = self.target()
        op = self.pick(COMPOUND + ["=", "/=", "%="])
        if op in ("/=", "%=") and not self.m.calls:
            op = "-="
        if op in ("<<=", ">>=", ">>>="):
            return "%s %s %s;" % (tgt, op, self.count())
        if op in ("/=", "%="):
            return "%s %s (%s | 1);" % (tgt, op, self.value(1))
        if op == "=":
            return "%s = (%s) %s;" % (tgt, t, self.value())
        if self.chance(0.3):
            return "%s %s (%s) %s;" % (tgt, op, self.pick(NARROW + ("int",)), self.leaf())
        return "%s %s %s;" % (tgt, op, self.value())

    def nest_stmt(self, depth, out):
        k = self.u.randint(0, 11)
        if k < 6 or depth >= 3:
            out.append(self.assign())
        elif k < 9:
            self.nest_loop(depth + 1, out)
        elif k < 10 and "dead" not in WITHOUT:
            out += self.dead(self.dead_body(lambda b: self.nest_stmt(depth + 1, b)), self.assign())
        elif k < 11 and self.m.known:
            c = self.pick(sorted(self.m.known))
            out += ["if ((%s & %d) == 0) {" % (c, self.pick([1, 3])), "    " + self.assign(), "}"]
        else:
            out.append(self.assign())

    def nest_loop(self, depth, out):
        """A loop of a constant number of trips, its body more statements and loops."""
        u, m = self.u, self.m
        free = [c for c in m.counters if c not in m.busy]
        if not free or depth > 3:
            out.append(self.assign())
            return
        c = self.pick(free)
        trips = u.randint(3, 33) if depth <= 1 else u.randint(1, 6)
        form = u.randint(0, 4)
        pre = []
        if form == 0:
            head, tail = "for (%s = 1; %s < %d; %s++) {" % (c, c, trips + 1, c), "}"
        elif form == 1:
            head, tail = "for (%s = %d; %s > 0; --%s) {" % (c, trips, c, c), "}"
        elif form == 2:
            head, tail = "for (%s = 1; %s < %d; ++%s) {" % (c, c, trips + 1, c), "}"
        elif form == 3:
            pre, head, tail = ["%s = 0;" % c], "while (++%s < %d) {" % (c, trips + 1), "}"
        else:
            pre, head, tail = ["%s = 1;" % c], "do {", "} while (++%s < %d);" % (c, trips + 1)
        outer = self.begin("the loop of %s" % c, lambda n, t=trips: t, form == 4)
        m.busy.add(c)
        m.known[c] = (1, trips)
        body = []
        if depth < 2 and self.chance(0.3):
            # loops in a row inside the loop
            if self.chance(0.5):
                body.append(self.assign())
            self.nest_loop(depth + 1, body)
            self.nest_loop(depth + 1, body)
        for _ in range(u.randint(0 if body else 1, 3)):
            self.nest_stmt(depth, body)
        m.busy.discard(c)
        del m.known[c]
        m.cur = outer
        out += pre + [head] + ["    " + s for s in body] + [tail]

    def nest_method(self, k):
        u = self.u
        static = self.chance(0.7)
        name = "s%d" % k
        m = self.m = Method(name, static)
        m.counters = ["c%d" % j for j in range(u.randint(3, 5))]
        # (nests of fields and locals alone, and of plain arithmetic: an element access, a call or
        # a division in a loop keeps the fields in memory there)
        m.elements = self.chance(0.5)
        m.calls = m.elements or self.chance(0.4)
        body = []
        for _ in range(u.randint(1, 3)):
            body.append(self.assign())
        if self.chance(0.4):
            f = self.static_field("int") if static or self.chance(0.5) else self.inst_field("int")
            body.append("%s += %s(%s);" % (f, self.pick(["Integer.bitCount", "Integer.reverse", "Long.bitCount",
                                                        "Integer.numberOfTrailingZeros"]), f))
        for j in range(u.randint(1, 3)):
            if self.chance(0.3):
                # a try region of a loop, and a loop around a switch whose case no key reaches
                tries = []
                self.nest_stmt(0, tries)
                self.nest_loop(0, tries)
                if "dead" not in WITHOUT and self.chance(0.6):
                    tries += self.dead(self.dead_body(lambda b: self.nest_stmt(1, b)), None, 4)
                body += ["try {"] + ["    " + s for s in tries] + \
                        ["} catch (%s e%d) {" % (self.pick(["IllegalStateException", "ArithmeticException"]), j),
                         "    " + self.assign(), "}"]
            else:
                self.nest_loop(0, body)
        note, first = self.choose(0)
        self.nests.append((name, static, first))
        out = note + ["public %sint %s(int pad) {" % ("static " if static else "", name)]
        out += ["    int %s = %d;" % (c, u.randint(-5, 40)) for c in m.counters]
        out += ["    %s %s = %s;" % (t, n, ("(%s) %s" % (t, init)) if t in NARROW else init) for t, n, init in m.locals]
        out.append("    for (int w = 0; w < pad; w++) ;")
        out += ["    " + s for s in body]
        terms = m.counters + [n for _, n, _ in m.locals]
        out += ["    long r = %s;" % " + ".join(terms), "    usum += r;", "    return (int) r;", "}"]
        return out

    # ------------------------------------------------------------------ the drivers

    def drivers(self):
        """pad, make, the reflective call and the rounds. The methods g<k> and s<k> are called
        through reflection: a compiled caller would have them inlined, and the compile check wants
        each compiled on its own."""
        cls = self.cls
        out = ["static int pad(int first) {",
               "    String s = System.getenv(\"VARDEN_TRANSFER_THRESHOLD\");",
               "    int at = 0;",
               "    try {",
               "        at = s == null ? 0 : Integer.parseInt(s.trim());",
               "    } catch (NumberFormatException e) {",
               "    }",
               "    return first > 0 && at >= first ? at - first : 0;",
               "}",
               "",
               "static java.lang.reflect.Method shape(String name, Class<?>... types) {",
               "    try {",
               "        return %s.class.getMethod(name, types);" % cls,
               "    } catch (NoSuchMethodException e) {",
               "        throw new IllegalStateException(name);",
               "    }",
               "}",
               "",
               "static String call(java.lang.reflect.Method m, Object on, Object... args) {",
               "    try {",
               "        return String.valueOf(m.invoke(on, args));",
               "    } catch (java.lang.reflect.InvocationTargetException e) {",
               "        return \"throws \" + e.getCause().getClass().getName();",
               "    } catch (IllegalAccessException e) {",
               "        return \"fails \" + e;",
               "    }",
               "}",
               ""]
        if self.guards:
            out += ["static Object make(String name) {",
                    "    try {",
                    "        return Class.forName(\"gen.%s$\" + name).getDeclaredConstructor().newInstance();" % cls,
                    "    } catch (Exception e) {",
                    "        throw new RuntimeException(e);",
                    "    }",
                    "}",
                    "",
                    "static java.lang.reflect.Method[] gm = {%s};" % ", ".join(
                        "shape(\"%s\", Op.class, Vb.class, Op[].class, int.class, int.class)" % g[0] for g in self.guards),
                    "",
                    "static void round(%s o, String what, Op x, Vb b, Op[] os, int n, boolean first) {" % cls]
            for k, (name, static, first) in enumerate(self.guards):
                out.append("    System.out.println(what + \" %s \" + call(gm[%d], o, x, b, os, n, first ? pad(%d) : 0) + \" \" + gacc);"
                           % (name, k, first))
            out += ["    System.out.println(what + \" ga=\" + p(ga));", "}", ""]
        out += ["public static void runShapes(%s o) {" % cls]
        if self.guards:
            out += ["    Op a0 = new OpA(), a1 = new OpA(2);",
                    "    Vb v0 = new Vb();",
                    "    Op[] os0 = {a0, a1};",
                    "    sop = a0;",
                    "    o.fop = a1;",
                    "    round(o, \"warm0\", a0, v0, os0, %d, true);" % GUARD_FIRST_N,
                    "    round(o, \"warm1\", a1, v0, os0, 1, false);",
                    "    round(o, \"warm2\", a0, v0, os0, 5, false);",
                    ] + ([] if "null" in WITHOUT else [
                    "    round(o, \"null o\", null, v0, os0, 3, false);",
                    "    round(o, \"null b\", a0, null, os0, 4, false);",
                    "    round(o, \"null in os\", a1, v0, new Op[] {a0, null, a1}, 5, false);",
                    "    sop = null;",
                    "    o.fop = null;",
                    "    round(o, \"null fields\", a0, v0, os0, 3, false);"]) + [
                    "    Op f = (Op) make(\"OpF\"), s = (Op) make(\"OpS\");",
                    "    Vb vs = (Vb) make(\"Vs\");",
                    "    sop = a0;",
                    "    o.fop = a0;",
                    "    round(o, \"foreign\", f, v0, new Op[] {f, a0}, 4, false);",
                    "    sop = f;",
                    "    o.fop = s;",
                    "    round(o, \"sub\", s, vs, new Op[] {s, a0, f}, 5, false);",
                    "    sop = a1;",
                    "    round(o, \"first again\", a0, v0, os0, 4, false);"]
        shown = ["\" %s=\" + %s" % (n, "(int) " + n if t == "char" else n) for t, n, _ in self.statics]
        shown += ["\" %s=\" + p(%s)" % (n, n) for _, n, _ in self.arrays]
        shown += ["\" %s=\" + o.%s" % (n, n) for _, n, _ in self.fields]
        for name, static, first in self.nests:
            out += ["    java.lang.reflect.Method %s_ = shape(\"%s\", int.class);" % (name, name),
                    "    for (int k = 0; k < 6; k++) {",
                    "        System.out.println(\"%s \" + k + \" \" + call(%s_, o, k == 0 ? pad(%d) : 0) + \" \" + usum);"
                    % (name, name, first)]
            if shown:
                out.append("        System.out.println(\"  \"%s);" % "".join(" + " + s for s in shown))
            out.append("    }")
        return out + ["}", ""]

