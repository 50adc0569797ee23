#!/usr/bin/env python3
"""Writes a random Java program of loops, arrays, fields, exceptions and switches.

    gen_program.py SEED[,SEED...] OUTDIR [METHODS]

The class gen.P<SEED> (OUTDIR/gen/P<SEED>.java) of each seed holds METHODS (5 unless given) static and
instance methods m0, m1, ... of random statements over int, long, byte, short, char, boolean,
float, double and object locals, parameters, static and instance fields, and 1-D and 2-D arrays of
every element type (local ones and fields, array-valued instance fields read in instance methods):

  - int and long arithmetic at the edges: MIN/MAX values and their neighbours, shifts by large
    and negative counts and by counts converted from doubles, division and remainder by -1 and
    by zero (the ArithmeticException caught), narrowing and widening conversions;
  - loops of every shape: for, while and do-while, counting up and down, ++i and i++ in the test,
    long and byte/short/char counters, loops nested and in a row inside loops, inner bounds from
    the outer counter, loops never entered (a false guard or an empty range), empty bodies, early
    break and continue, counters not reset between loops;
  - exceptions thrown (explicitly, by helpers, by division, indexes, null elements, casts and
    negative sizes) and caught inside and outside loops, with handlers that change locals;
  - dense and sparse switches, calls of small static, instance and virtual methods;
  - a parameter or local overwritten just before a try region that holds a loop;
  - x = a op b in a try region, one operand raising an exception (a field or a getter of a null
    Box, inlined or not, an element out of bounds, a division by zero, a call that throws, a
    failed cast) for every operator and operand order of int, long, float and double, x (a local
    of its own) read by the handler, after the handler or only at the end.

Every method ends by printing all its locals and parameters, the fields and arrays it touched.
main calls each method three times with arguments near the ends of the ranges (so that a method
runs interpreted, then compiled at a threshold of 2, and loops of its first calls may move into
compiled code) and prints each result or the class of the exception it threw. Loop trips are
bounded (counters are written only by their loops, indexes stay in their arrays unless the
exception is caught), so a program ends within a fraction of a second on a host runtime.
OUTDIR/P<SEED>.methods lists the methods m<k> as "{gen/P<SEED>}{m<k>}" for the compile check.
The same seed always writes the same program: a failing seed replays. The statements of the last
shape come from a second random stream of the seed and write only locals of their own (printed
after the others): the rest of a seed's program, and what it prints, stay as they were before
that shape was added. The loop shapes of loop_shapes.py (guarded calls whose receivers turn null,
foreign or a subclass after warm-up, nests over fields and arrays, loops that never run; methods
g<k> and s<k>, their output after the rest) come from a third stream; PROGGEN_WITHOUT leaves them
out (its header).
"""
import os
import random
import sys

sys.dont_write_bytecode = True   # (no cache of loop_shapes beside the sources)
from loop_shapes import LoopShapes  # noqa: E402

INT_EDGES = ["0", "1", "-1", "2", "-2", "3", "7", "-8", "13", "31", "32", "33", "63", "64", "-31", "-32", "-33",
             "127", "-128", "128", "255", "32767", "-32768", "65535", "65536", "0x7fffffff", "0x7ffffffe",
             "(-2147483648)", "(-2147483647)", "0x40000000", "0x3fffffff", "(-0x40000000)", "0xffff",
             "Integer.MIN_VALUE", "Integer.MAX_VALUE", "-19112", "12530", "1000000007", "0x55555555",
             "(-0x7ffffff0)"]
LONG_EDGES = ["0L", "1L", "-1L", "2L", "44L", "-7L", "63L", "64L", "0x7fffffffL", "0x80000000L", "(-0x80000000L)",
              "0xffffffffL", "0x100000000L", "(-0x100000001L)", "Long.MIN_VALUE", "Long.MAX_VALUE",
              "0x7ffffffffffffffeL", "(-0x7fffffffffffffffL)", "(1L << 62)", "12530L", "(-76212L)",
              "0x123456789abcdefL", "(-0x55aa55aa55aa55aL)"]
SHIFTS = [0, 1, 3, -1, -3, 31, 32, 33, 42, 63, 64, 65, -31, -33, -64, 100, -2147483648, 2147483647]
DOUBLES = ["0.0", "-0.0", "0.5", "-0.5", "1.0", "-1.0", "42.0", "42.9", "-63.5", "3.0", "1e10", "-1e10", "1e20",
           "-1e300", "2147483647.0", "2147483648.5", "-2147483649.0", "9.2233720368547758E18", "Double.NaN",
           "Double.POSITIVE_INFINITY", "Double.MIN_VALUE", "0.1", "1.5e-5"]
FLOATS = ["0.0f", "-0.0f", "0.5f", "-1.5f", "42.0f", "3.0f", "1e10f", "-1e20f", "2.5e9f", "Float.NaN",
          "Float.MAX_VALUE", "0.1f", "-7.75f"]

INTLIKE = ("int", "byte", "short", "char")
PRIM = ("int", "long", "byte", "short", "char", "boolean", "float", "double")
ELEMS = ("int", "long", "byte", "short", "char", "boolean", "float", "double", "Box")
PREFIX = {"int": "i", "long": "l", "byte": "b", "short": "s", "char": "c", "boolean": "z", "float": "f",
          "double": "d", "Box": "o"}
INIT = {"int": lambda r: r.choice(["0", "1", "13", "-6", str(r.randint(-40, 40)), r.choice(INT_EDGES)]),
        "long": lambda r: r.choice(["0L", "44L", "-3L", "%dL" % r.randint(-99, 99), r.choice(LONG_EDGES)]),
        "byte": lambda r: r.choice(["0", "(byte) 1", "(byte) -128", "(byte) 127", "(byte) %d" % r.randint(-9, 9)]),
        "short": lambda r: r.choice(["0", "(short) -32768", "(short) 32767", "(short) %d" % r.randint(-99, 99)]),
        "char": lambda r: r.choice(["'a'", "(char) 0", "(char) 65535", "(char) %d" % r.randint(0, 300)]),
        "boolean": lambda r: r.choice(["true", "false"]),
        "float": lambda r: r.choice(FLOATS),
        "double": lambda r: r.choice(DOUBLES)}

# exception classes thrown, and the classes a handler names that catch each
CATCHERS = {
    "ArithmeticException": ["ArithmeticException", "RuntimeException"],
    "ArrayIndexOutOfBoundsException": ["ArrayIndexOutOfBoundsException", "IndexOutOfBoundsException",
                                       "RuntimeException"],
    "NullPointerException": ["NullPointerException", "RuntimeException"],
    "IllegalStateException": ["IllegalStateException", "RuntimeException"],
    "NegativeArraySizeException": ["NegativeArraySizeException", "RuntimeException"],
    "ClassCastException": ["ClassCastException", "RuntimeException"],
}
BROAD = ["RuntimeException", "Exception", "Throwable"]

BUDGET = 1500      # innermost trips of one method's call, about
MAX_TRIP = 60      # the most trips of one loop
COUNTER_MIN = -6   # counters never go below this (loops counting down have a start)


def lit(v, t="int"):
    """The literal v of an int or long, in parentheses when negative."""
    x = "%d%s" % (v, "L" if t == "long" else "")
    return "(%s)" % x if v < 0 else x


class Var:
    def __init__(self, name, type_, kind, counter=False):
        self.name, self.type, self.kind, self.counter = name, type_, kind, counter


class Arr:
    def __init__(self, name, elem, dims, n, m, kind):
        self.name, self.elem, self.dims, self.n, self.m, self.kind = name, elem, dims, n, m, kind

    def decl(self):
        return self.elem + "[]" * self.dims

    def alloc(self):
        if self.dims == 1:
            return "new %s[%d]" % (self.elem, self.n)
        return "new %s[%d][%d]" % (self.elem, self.n, self.m)


class Ctx:
    """Where a statement is generated: what may be written, the counters' known ranges, the
    exceptions caught around it, how often it runs."""
    def __init__(self, method):
        self.m = method
        self.protected = set()   # names that must not change here (live counters, bounds)
        self.known = {}          # counter name -> (lo, hi) of its value here
        self.caught = set()      # exception classes some enclosing handler catches
        self.mult = 1            # trips of the enclosing loops, multiplied
        self.loops = 0           # enclosing loops (break and continue)
        self.depth = 0

    def sub(self, **kw):
        c = Ctx(self.m)
        c.protected, c.known, c.caught = set(self.protected), dict(self.known), set(self.caught)
        c.mult, c.loops, c.depth = self.mult, self.loops, self.depth + 1
        for k, v in kw.items():
            setattr(c, k, v)
        return c

    def catches(self, exc):
        return bool(self.caught & set(CATCHERS[exc] + BROAD))


class Method:
    def __init__(self, k, static):
        self.k, self.static = k, static
        self.vars = []      # params and locals in order
        self.arrays = []    # local arrays
        self.touched = []   # fields and field arrays read or written (in order)
        self.nexc = 0
        self.own = []       # (Var, initial value): the locals of the throwing-operand statements
        self.own_left = 0   # throwing-operand statements still to place

    def writable(self, ctx, types):
        return [v for v in self.vars if v.type in types and not v.counter and v.name not in ctx.protected]


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        # the throwing-operand statements' own stream: the rest of the program does not see it
        self.s = random.Random(seed * 1000003 + 19)
        self.seed = seed
        self.cls = "P%d" % seed
        self.sfields = []    # static Var
        self.ifields = []    # instance Var
        self.sarrays = []    # static Arr
        self.iarrays = []    # instance Arr
        self.helpers = []    # (name, ret, params, static, throws)
        self.m = None
        self.shapes = LoopShapes(seed, self.cls)

    # ---------------------------------------------------------------- names and values

    def pick(self, seq):
        return self.r.choice(seq)

    def chance(self, p):
        return self.r.random() < p

    def fresh(self, t, kind, counter=False):
        m = self.m
        name = PREFIX[t] + ("" if not m.vars and kind == "local" else str(len(m.vars)))
        v = Var(name, t, kind, counter)
        m.vars.append(v)
        return v

    def const(self, t):
        r = self.r
        if t == "long":
            c = self.pick(LONG_EDGES) if self.chance(0.5) else lit(r.randint(-50, 50), "long")
            return "(%s)" % c if c.startswith("-") else c
        if t == "double":
            return self.pick(DOUBLES)
        if t == "float":
            return self.pick(FLOATS)
        if t == "boolean":
            return self.pick(["true", "false"])
        c = self.pick(INT_EDGES) if self.chance(0.5) else lit(r.randint(-40, 40))
        return "(%s)" % c if c.startswith("-") else c

    def touch(self, name):
        if name not in self.m.touched:
            self.m.touched.append(name)

    def fields(self, types):
        fs = [f for f in self.sfields if f.type in types]
        if not self.m.static:
            fs += [f for f in self.ifields if f.type in types]
        return fs

    def arrays(self, elems=None, dims=None):
        arrs = list(self.m.arrays) + self.sarrays + ([] if self.m.static else self.iarrays)
        return [a for a in arrs if (elems is None or a.elem in elems) and (dims is None or a.dims == dims)]

    def use_array(self, a):
        if a.kind != "local":
            self.touch(a.name)
        return a.name

    # ---------------------------------------------------------------- indexes

    def index(self, n, ctx, risky=False):
        """An index expression into a dimension of length n: within it unless risky."""
        r = self.r
        if risky:
            k = r.randint(0, 3)
            if k == 0:
                return lit(n)
            if k == 1:
                return "-1"
            if k == 2 and ctx.known:
                c = self.pick(sorted(ctx.known))
                lo, hi = ctx.known[c]
                base = "(int) " + c if self.var_type(c) == "long" else c
                return "%s + %d" % (base, n - hi) if n - hi >= 0 else "%s - %d" % (base, hi - n)
            return "(%s & 0xff) - 100" % self.int_expr(ctx, 1)
        choice = r.randint(0, 9)
        if ctx.known and choice < 6:
            c = self.pick(sorted(ctx.known))
            lo, hi = ctx.known[c]
            cexpr = "(int) " + c if self.var_type(c) == "long" else c
            if self.var_type(c) == "long" and self.chance(0.5):
                cexpr = None
            if r.randint(0, 3) > 0:
                ks = (-lo, n - 1 - hi)
                if ks[0] <= ks[1]:
                    k = r.randint(*ks)
                    if cexpr is None:
                        return "(int) (%s + %d)" % (c, k) if k >= 0 else "(int) (%s - %d)" % (c, -k)
                    return cexpr if k == 0 else ("%s + %d" % (cexpr, k) if k > 0 else "%s - %d" % (cexpr, -k))
            else:
                ks = (hi, n - 1 + lo)
                if ks[0] <= ks[1]:
                    k = r.randint(*ks)
                    return "%d - %s" % (k, cexpr or "(int) " + c)
        if choice < 8:
            return str(r.randint(0, n - 1))
        e = self.int_expr(ctx, 1)
        if n & (n - 1) == 0:
            return "(%s) & %d" % (e, n - 1)
        return "((%s) & 0xffff) %% %d" % (e, n)

    def var_type(self, name):
        for v in self.m.vars:
            if v.name == name:
                return v.type
        return "int"

    def element(self, a, ctx, risky=False):
        """An element access of a (a dims-deep one), in bounds unless risky."""
        name = self.use_array(a)
        i = self.index(a.n, ctx, risky and (a.dims == 1 or self.chance(0.5)))
        if a.dims == 1:
            return "%s[%s]" % (name, i)
        j = self.index(a.m, ctx, risky and "[" not in i and self.chance(0.7))
        return "%s[%s][%s]" % (name, i, j)

    # ---------------------------------------------------------------- expressions

    def leaf(self, t, ctx):
        """A variable, field, element or constant of type t (int covers byte, short, char)."""
        r = self.r
        types = INTLIKE if t == "int" else (t,)
        k = r.randint(0, 9)
        vs = [v for v in self.m.vars if v.type in types]
        if k < 5 and vs:
            return self.pick(vs).name
        if k < 6:
            fs = self.fields(types)
            if fs:
                f = self.pick(fs)
                self.touch(f.name)
                return f.name
        if k < 8:
            arrs = self.arrays(types)
            if arrs:
                return self.element(self.pick(arrs), ctx)
        return self.const(t)

    def shift_count(self, ctx, long_count=False):
        r = self.r
        k = r.randint(0, 6)
        if k < 3:
            return lit(self.pick(SHIFTS), "long" if long_count else "int")
        ds = [v for v in self.m.vars if v.type in ("double", "float")]
        if k < 5 and ds:
            return "(%s) %s" % ("long" if long_count or self.chance(0.5) else "int", self.pick(ds).name)
        return self.leaf("long" if long_count else "int", ctx)

    def divisor(self, t, ctx):
        if ctx.catches("ArithmeticException") and self.chance(0.6):
            if self.chance(0.3):
                return "0" if t == "int" else "0L"
            return self.leaf(t, ctx)
        return lit(self.pick([-1, 1, 3, 7, -7, 10, 64, -2147483648, 65536, 1000000007]), t)

    def int_expr(self, ctx, d=2):
        r = self.r
        if d <= 0 or self.chance(0.3):
            return self.leaf("int", ctx)
        k = r.randint(0, 19)
        a = self.int_expr(ctx, d - 1)
        if k < 6:
            return "(%s %s %s)" % (a, self.pick(["+", "-", "*", "&", "|", "^", "+", "-"]), self.int_expr(ctx, d - 1))
        if k < 8:
            return "(%s %s %s)" % (a, self.pick(["<<", ">>", ">>>"]), self.shift_count(ctx, self.chance(0.2)))
        if k < 9:
            return "(%s %s %s)" % (a, self.pick(["/", "%"]), self.divisor("int", ctx))
        if k < 10:
            return "(%s%s)" % (self.pick(["-", "~"]), a)
        if k < 11:
            return "(int) %s" % self.long_expr(ctx, d - 1)
        if k < 12:
            return "(%s) %s" % (self.pick(["byte", "short", "char"]), a)
        if k < 13:
            return "(%s ? %s : %s)" % (self.bool_expr(ctx, d - 1), a, self.int_expr(ctx, d - 1))
        if k < 14:
            return self.call("int", ctx, d - 1) or a
        if k < 15:
            arrs = self.arrays()
            if arrs:
                a2 = self.pick(arrs)
                if a2.dims == 2 and self.chance(0.5):
                    return "%s[%s].length" % (self.use_array(a2), self.index(a2.n, ctx))
                return "%s.length" % self.use_array(a2)
            return a
        if k < 16:
            ds = [v for v in self.m.vars if v.type in ("double", "float")]
            if ds:
                return "(int) %s" % self.pick(ds).name
            return "(int) %s" % self.double_expr(ctx, 1)
        if k < 17:
            return self.pick(["Math.abs(%s)" % a, "Math.max(%s, %s)" % (a, self.int_expr(ctx, d - 1)),
                              "Math.min(%s, %s)" % (a, self.int_expr(ctx, d - 1))])
        if k < 18:
            return self.risky_int(ctx) or a
        if k < 19:
            os_ = [v for v in self.m.vars if v.type == "Box"]
            if os_:
                o = self.pick(os_).name
                return self.pick(["%s.v" % o, "%s.f(%s)" % (o, a)])
        return a

    def risky_int(self, ctx):
        """An int expression that may throw an exception some handler here catches."""
        opts = []
        if ctx.catches("NullPointerException"):
            ras = self.arrays(("Box",))
            if ras:
                opts.append(lambda: "%s.v" % self.element(self.pick(ras), ctx))
        if ctx.catches("ArrayIndexOutOfBoundsException"):
            arrs = self.arrays(INTLIKE + ("long",))
            if arrs:
                opts.append(lambda: "(int) %s" % self.element(self.pick(arrs), ctx, True))
        if ctx.catches("NegativeArraySizeException"):
            opts.append(lambda: "new %s[%s %% 5].length" % (self.pick(["int", "byte", "long"]), self.int_expr(ctx, 1)))
        if ctx.catches("ClassCastException"):
            os_ = [v for v in self.m.vars if v.type == "Box"]
            if os_:
                opts.append(lambda: "((Box2) %s).v" % self.pick(os_).name)
        if ctx.catches("ArithmeticException"):
            opts.append(lambda: "(%s %s %s)" % (self.int_expr(ctx, 1), self.pick(["/", "%"]),
                                                self.leaf("int", ctx)))
        if ctx.catches("IllegalStateException"):
            opts += [lambda: self.call("int", ctx, 1, throwing=True) or "0"]
        return self.pick(opts)() if opts else None

    def long_expr(self, ctx, d=2):
        r = self.r
        if d <= 0 or self.chance(0.3):
            return self.leaf("long", ctx) if self.chance(0.8) else self.leaf("int", ctx)
        k = r.randint(0, 14)
        a = self.long_expr(ctx, d - 1)
        if k < 5:
            b = self.long_expr(ctx, d - 1) if self.chance(0.7) else self.int_expr(ctx, d - 1)
            return "(%s %s %s)" % (a, self.pick(["+", "-", "*", "&", "|", "^", "+"]), b)
        if k < 8:
            return "(%s %s %s)" % (a, self.pick(["<<", ">>", ">>>"]), self.shift_count(ctx, self.chance(0.5)))
        if k < 9:
            return "(%s %s %s)" % (a, self.pick(["/", "%"]), self.divisor("long", ctx))
        if k < 10:
            return "(%s%s)" % (self.pick(["-", "~"]), a)
        if k < 11:
            return "(long) %s" % self.int_expr(ctx, d - 1)
        if k < 12:
            return "(long) %s" % self.double_expr(ctx, 1)
        if k < 13:
            return "(%s ? %s : %s)" % (self.bool_expr(ctx, d - 1), a, self.long_expr(ctx, d - 1))
        if k < 14:
            return self.call("long", ctx, d - 1) or a
        return self.pick(["Math.abs(%s)" % a, "Math.max(%s, %s)" % (a, self.long_expr(ctx, d - 1))])

    def double_expr(self, ctx, d=1):
        if d <= 0 or self.chance(0.4):
            k = self.r.randint(0, 3)
            if k == 0:
                return self.leaf("double", ctx)
            if k == 1:
                return self.leaf("float", ctx)
            if k == 2:
                return "(double) %s" % self.leaf(self.pick(["int", "long"]), ctx)
            return self.pick(DOUBLES)
        return "(%s %s %s)" % (self.double_expr(ctx, d - 1), self.pick(["+", "-", "*", "/", "%"]),
                               self.double_expr(ctx, d - 1))

    def float_expr(self, ctx, d=1):
        if d <= 0 or self.chance(0.5):
            k = self.r.randint(0, 2)
            if k == 0:
                return self.leaf("float", ctx)
            if k == 1:
                return "(float) %s" % self.leaf(self.pick(["int", "long", "double"]), ctx)
            return self.pick(FLOATS)
        return "(%s %s %s)" % (self.float_expr(ctx, d - 1), self.pick(["+", "-", "*", "/"]), self.float_expr(ctx, d - 1))

    def bool_expr(self, ctx, d=1):
        r = self.r
        k = r.randint(0, 9)
        if k < 4:
            return "%s %s %s" % (self.int_expr(ctx, d), self.pick(["<", "<=", ">", ">=", "==", "!="]),
                                 self.int_expr(ctx, d))
        if k < 6:
            return "%s %s %s" % (self.long_expr(ctx, d), self.pick(["<", ">=", "==", "!=", ">"]),
                                 self.long_expr(ctx, d))
        if k < 7:
            return "%s %s %s" % (self.double_expr(ctx, 0), self.pick(["<", ">=", "==", "!="]), self.double_expr(ctx, 0))
        if k < 8:
            return self.leaf("boolean", ctx)
        if k < 9 and d > 0:
            return "(%s %s %s)" % (self.bool_expr(ctx, d - 1), self.pick(["&&", "||", "&", "^"]),
                                   self.bool_expr(ctx, d - 1))
        return "(%s & %d) == 0" % (self.int_expr(ctx, 1), self.pick([1, 3, 7]))

    def expr(self, t, ctx, d=2):
        if t in INTLIKE:
            e = self.int_expr(ctx, d)
            return e if t == "int" else "(%s) %s" % (t, e)
        if t == "long":
            return self.long_expr(ctx, d)
        if t == "double":
            return self.double_expr(ctx, 1)
        if t == "float":
            return self.float_expr(ctx, 1)
        if t == "boolean":
            return self.bool_expr(ctx, 1)
        return self.new_box(ctx)

    def new_box(self, ctx):
        os_ = [v.name for v in self.m.vars if v.type == "Box"]
        if os_ and self.chance(0.3):
            return self.pick(os_)
        return "new %s(%s)" % (self.pick(["Box", "Box2"]), self.int_expr(ctx, 1))

    def call(self, t, ctx, d, throwing=False):
        hs = [h for h in self.helpers if h[1] == t and (h[3] or not self.m.static)
              and (throwing == h[4] or (h[4] and ctx.catches("IllegalStateException")))]
        if not hs:
            return None
        name, ret, params, static, throws = self.pick(hs)
        args = [self.expr(p, ctx, d) for p in params]
        return "%s(%s)" % (name, ", ".join(args))

    # ---------------------------------------------------------------- statements

    def assign(self, ctx):
        r = self.r
        k = r.randint(0, 9)
        if ctx.known and k < 4:
            k += 6    # in a loop, half of the stores go to elements
        if k < 5:
            vs = self.m.writable(ctx, PRIM)
            if vs:
                v = self.pick(vs)
                return [self.assign_to(v.name, v.type, ctx) + ";"]
        if k < 6:
            fs = [f for f in self.fields(PRIM) if f.name not in ctx.protected]
            if fs:
                f = self.pick(fs)
                self.touch(f.name)
                return [self.assign_to(f.name, f.type, ctx) + ";"]
        if k < 9:
            arrs = self.arrays()
            if arrs:
                a = self.pick(arrs)
                if a.dims == 2 and self.chance(0.1):
                    return self.row_store(a, ctx)
                risky = ctx.catches("ArrayIndexOutOfBoundsException") and self.chance(0.3)
                if a.elem == "Box":
                    el = self.element(a, ctx, risky)
                    if self.chance(0.2):
                        return ["%s = null;" % el]
                    return ["%s = %s;" % (el, self.new_box(ctx))]
                return [self.assign_to(self.element(a, ctx, risky), a.elem, ctx) + ";"]
        os_ = [v for v in self.m.vars if v.type == "Box"]
        if os_:
            o = self.pick(os_).name
            return [self.pick(["%s = %s;" % (o, self.new_box(ctx)), "%s.v += %s;" % (o, self.int_expr(ctx, 1))])]
        vs = self.m.writable(ctx, ("int", "long"))
        if vs:
            v = self.pick(vs)
            return ["%s%s;" % (v.name, self.pick(["++", "--"]))]
        return []

    def row_store(self, a, ctx):
        name = self.use_array(a)
        i = self.index(a.n, ctx)
        if self.chance(0.5):
            return ["%s[%s] = %s[%s];" % (name, i, name, self.index(a.n, ctx))]
        return ["%s[%s] = new %s[%d];" % (name, i, a.elem, a.m)]

    def assign_to(self, target, t, ctx):
        """target = or op= an expression of type t."""
        r = self.r
        if t == "boolean":
            return "%s %s %s" % (target, self.pick(["=", "=", "|=", "&=", "^="]), self.bool_expr(ctx, 1))
        if t in ("double", "float"):
            if self.chance(0.5):
                return "%s %s %s" % (target, self.pick(["+=", "-=", "*="]), self.expr(t, ctx))
            return "%s = %s" % (target, self.expr(t, ctx))
        if self.chance(0.4):
            return "%s = %s" % (target, self.expr(t, ctx))
        op = self.pick(["+=", "-=", "*=", "^=", "|=", "&=", "<<=", ">>=", ">>>=", "/=", "%=", "+=", "-="])
        if op in ("<<=", ">>=", ">>>="):
            return "%s %s %s" % (target, op, self.shift_count(ctx, t == "long" and self.chance(0.5)))
        if op in ("/=", "%="):
            return "%s %s %s" % (target, op, self.divisor("long" if t == "long" else "int", ctx))
        src = self.int_expr(ctx, 2) if t != "long" or self.chance(0.3) else self.long_expr(ctx, 2)
        if t != "long" and self.chance(0.2):
            src = self.long_expr(ctx, 1)
        return "%s %s %s" % (target, op, src)

    def block(self, ctx, n):
        out = []
        for _ in range(n):
            out += self.stmt(ctx)
            out += self.throwing_operand(ctx)
        return out

    def stmt(self, ctx):
        r = self.r
        deep = ctx.depth >= 4
        k = r.randint(0, 29)
        if ctx.loops == 0 and k >= 24:
            k -= 15   # outside loops, more loops
        if k < 9 or deep and k < 20:
            return self.assign(ctx)
        if k < 14:
            return self.loop(ctx) or self.assign(ctx)
        if k < 16:
            return self.if_stmt(ctx)
        if k < 18:
            return self.try_stmt(ctx)
        if k < 19:
            return self.switch_stmt(ctx)
        if k < 20:
            return self.throw_stmt(ctx) or self.assign(ctx)
        if k < 21:
            return self.divide_stmt(ctx)
        if k < 22 and ctx.loops:
            return ["if (%s) %s;" % (self.bool_expr(ctx, 1), self.pick(["break", "continue"]))]
        if k < 23:
            return self.never_entered(ctx)
        if k < 24:
            return self.call_stmt(ctx)
        if k < 26:
            return self.shift_stmt(ctx)
        return self.assign(ctx)

    def call_stmt(self, ctx):
        vs = self.m.writable(ctx, ("int", "long"))
        if not vs:
            return []
        v = self.pick(vs)
        c = self.call("long" if v.type == "long" and self.chance(0.5) else "int", ctx, 1)
        if c is None:
            return []
        return ["%s %s %s;" % (v.name, self.pick(["=", "+=", "^="]), c)]

    def shift_stmt(self, ctx):
        """A long (or int) shifted by a count converted from a double."""
        vs = self.m.writable(ctx, ("long", "int"))
        ds = [v for v in self.m.vars if v.type == "double"]
        if not vs or not ds:
            return self.assign(ctx)
        v = self.pick(vs)
        src = self.leaf(v.type, ctx)
        d = self.pick(ds).name
        out = ["%s %s %s %s (%s) %s;" % (v.name, self.pick(["-=", "+=", "=", "^="]), src,
                                        self.pick([">>", "<<", ">>>"]), self.pick(["long", "int"]), d)]
        if d not in ctx.protected and self.chance(0.5):
            out.append("%s = %s;" % (d, self.pick(DOUBLES)))
        return out

    def divide_stmt(self, ctx):
        """A division or remainder by a value that may be zero or -1, the exception caught."""
        vs = self.m.writable(ctx, ("int", "long"))
        if not vs:
            return []
        v = self.pick(vs)
        t = v.type
        num = self.leaf(t, ctx) if self.chance(0.5) else self.pick(["Integer.MIN_VALUE", "Long.MIN_VALUE"] if t == "long" else ["Integer.MIN_VALUE"])
        den = self.pick(["-1", "0", self.leaf(t, ctx), self.leaf("int", ctx)])
        e = self.exc_name()
        body = ["%s = %s %s %s;" % (v.name, num, self.pick(["/", "%"]), den)]
        handler = ["%s = %s;" % (v.name, self.const(t))]
        if self.chance(0.5):
            handler = self.handler(ctx, e) or handler
        return ["try {"] + ["    " + s for s in body] + \
               ["} catch (%s %s) {" % (self.pick(["ArithmeticException", "RuntimeException"]), e)] + \
               ["    " + s for s in handler] + ["}"]

    def exc_name(self):
        self.m.nexc += 1
        return "ex%d" % self.m.nexc

    def handler(self, ctx, e):
        vs = self.m.writable(ctx, ("int", "long", "boolean"))
        if not vs:
            return []
        out = []
        for _ in range(self.r.randint(1, 2)):
            v = self.pick(vs)
            if v.type == "boolean":
                out.append("%s = !%s;" % (v.name, v.name))
            elif self.chance(0.3):
                out.append("%s += %s.getClass().getName().length();" % (v.name, e))
            else:
                out.append("%s %s %s;" % (v.name, self.pick(["+=", "-=", "^=", "="]), self.const("int")))
        return out

    def if_stmt(self, ctx):
        c = ctx.sub()
        out = ["if (%s) {" % self.bool_expr(ctx, 1)] + ["    " + s for s in self.block(c, self.r.randint(1, 3))]
        if self.chance(0.5):
            out += ["} else {"] + ["    " + s for s in self.block(ctx.sub(), self.r.randint(1, 2))]
        return out + ["}"]

    def try_stmt(self, ctx):
        r = self.r
        excs = r.sample(sorted(CATCHERS), r.randint(1, 2))
        clauses = []
        for x in excs:
            clauses.append(self.pick(CATCHERS[x]) if self.chance(0.7) else self.pick(BROAD))
        # a handler naming a class a later one's subclass is an error in Java: keep the broad ones last
        order = {c: i for i, c in enumerate(["ArithmeticException", "ArrayIndexOutOfBoundsException",
                                             "NullPointerException", "IllegalStateException",
                                             "NegativeArraySizeException", "ClassCastException",
                                             "IndexOutOfBoundsException", "RuntimeException", "Exception",
                                             "Throwable"])}
        clauses = sorted(set(clauses), key=lambda c: order[c])
        kept = []
        for c in clauses:
            if any(self.subclass(c, p) for p in kept):
                continue
            kept.append(c)
        inner = ctx.sub()
        inner.caught |= set(kept)
        body = []
        # something in the body that throws what is caught, most of the time
        n = r.randint(1, 3)
        for i in range(n):
            if i == n // 2 and self.chance(0.7):
                body += self.risky_stmt(inner)
            else:
                body += self.stmt(inner)
            body += self.throwing_operand(inner)
        out = ["try {"] + ["    " + s for s in body]
        for c in kept:
            e = self.exc_name()
            out += ["} catch (%s %s) {" % (c, e)] + ["    " + s for s in self.handler(ctx, e)]
        if self.chance(0.2):
            vs = self.m.writable(ctx, ("int", "long"))
            if vs:
                out += ["} finally {", "    %s++;" % self.pick(vs).name]
        return out + ["}"]

    def subclass(self, c, p):
        if c == p or p == "Throwable":
            return True
        if p == "Exception":
            return c != "Throwable"
        if p == "RuntimeException":
            return c not in ("Exception", "Throwable")
        if p == "IndexOutOfBoundsException":
            return c == "ArrayIndexOutOfBoundsException"
        return False

    def risky_stmt(self, ctx):
        """A statement that throws what a handler here catches (now and then)."""
        r = self.r
        opts = [lambda: self.throw_stmt(ctx)]
        vs = self.m.writable(ctx, ("int", "long"))
        if vs:
            e = self.risky_int(ctx)
            if e:
                v = self.pick(vs)
                opts.append(lambda: ["%s %s %s;" % (v.name, self.pick(["=", "+=", "^="]), e)])
        if ctx.catches("ArrayIndexOutOfBoundsException"):
            arrs = self.arrays(INTLIKE + ("long",))
            if arrs:
                a = self.pick(arrs)
                opts.append(lambda: [self.assign_to(self.element(a, ctx, True), a.elem, ctx) + ";"])
        for _ in range(4):
            s = self.pick(opts)()
            if s:
                return s
        return self.stmt(ctx)

    # ---------------------------------------------------------------- throwing operands

    # the operators of each type, and the literal forms of its constants
    OWN_OPS = {"int": ["+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", ">>>"],
               "long": ["+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", ">>>"],
               "float": ["+", "-", "*", "/", "%"], "double": ["+", "-", "*", "/", "%"]}
    OWN_READS = {"int": INTLIKE, "long": INTLIKE + ("long",), "float": INTLIKE + ("long", "float"),
                 "double": INTLIKE + ("long", "float", "double")}

    def own_const(self, t):
        s = self.s
        if t == "long":
            return s.choice(["7L", "0L", "-1L", "(-9L)", "44L", "0x7fffffffL", "Long.MIN_VALUE", "%dL" % s.randint(-50, 50)])
        if t == "float":
            return s.choice(["7.5f", "0.0f", "-1.5f", "42.0f", "1e10f", "Float.NaN"])
        if t == "double":
            return s.choice(["7.5", "-0.0", "42.0", "-63.5", "1e300", "Double.NaN"])
        return s.choice(["7", "0", "1", "-1", "(-8)", "31", "33", "Integer.MIN_VALUE", str(s.randint(-40, 40))])

    def own_local(self, t):
        """A new local of this method's throwing-operand statements (its initial value kept for
        the declaration)."""
        m = self.m
        v = Var("x%d" % len(m.own), t, "local")
        m.own.append((v, self.own_const(t) if t != "Box" else "null"))
        return v

    def own_box(self, ctx):
        """A Box that may be null: an element of a Box array, a Box local, or a local of its own."""
        s = self.s
        arrs = self.arrays(("Box",), 1)
        k = s.randint(0, 3)
        if k < 2 and arrs:
            # (a field array read here alone is not printed: these statements change no array)
            a = s.choice(arrs)
            return "%s[%d]" % (a.name, s.randint(0, a.n - 1))
        boxes = [v for v in self.m.vars if v.type == "Box"]
        if k < 3 and boxes:
            return s.choice(boxes).name
        v = self.own_local("Box")
        if s.random() < 0.4:
            self.m.own[-1] = (v, "new %s(%d)" % (s.choice(["Box", "Box2"]), s.randint(-3, 9)))
        return v.name

    def own_index(self, n, ctx):
        """An index into a dimension of length n: out of bounds now and then."""
        s = self.s
        k = s.randint(0, 5)
        if k == 0:
            return str(n)
        if k == 1:
            return "-1"
        if k == 2 and ctx.known:
            c = s.choice(sorted(ctx.known))
            lo, hi = ctx.known[c]
            base = "(int) " + c if self.var_type(c) == "long" else c
            off = s.randint(n - hi - 2, n - lo)
            return "%s + %d" % (base, off) if off >= 0 else "%s - %d" % (base, -off)
        return str(s.randint(0, n - 1))

    def own_operand(self, t, ctx):
        """An operand of type t that may throw: (expression, the exception classes it may raise)."""
        s = self.s
        box_field = {"int": "v", "long": "lv", "float": "fv", "double": "dv"}[t]
        getter = {"int": "gi", "long": "gl", "float": "gf", "double": "gd"}[t]
        method = {"int": "iv", "long": "lg", "float": "fg", "double": "dg"}[t]
        kinds = ["field", "static getter", "getter", "element", "element"]
        if t in ("int", "long"):
            kinds += ["division", "call"]
        if t == "int":
            kinds.append("cast")
        kind = s.choice(kinds)
        if kind == "element":
            arrs = [a for a in self.arrays(self.OWN_READS[t], 1) if a.elem != "boolean"]
            if arrs:
                a = s.choice(arrs)
                return "%s[%s]" % (a.name, self.own_index(a.n, ctx)), ["ArrayIndexOutOfBoundsException"]
            kind = "field"
        if kind == "division":
            z = s.choice(["0" if t == "int" else "0L"] + [v.name for v in self.m.vars if v.type in self.OWN_READS[t]])
            return "(%s %s %s)" % (self.own_read(t, ctx), s.choice(["/", "%"]), z), ["ArithmeticException"]
        if kind == "call":
            hs = [h for h in self.helpers if h[3] and h[4] and h[1] in ("int", "long") and (t == "long" or h[1] == "int")]
            if hs:
                name, ret, params, static, throws = s.choice(hs)
                args = [s.choice(["13", "-1", "0", "7", "5"]) + ("L" if p == "long" else "") for p in params]
                return "%s(%s)" % (name, ", ".join(args)), ["IllegalStateException"]
            kind = "field"
        if kind == "cast":
            return "((Box2) %s).v" % self.own_box(ctx), ["ClassCastException", "NullPointerException"]
        b = self.own_box(ctx)
        if kind == "static getter":
            return "%s(%s)" % (getter, b), ["NullPointerException"]
        if kind == "getter":
            return "%s.%s()" % (b, method), ["NullPointerException"]
        return "%s.%s" % (b, box_field), ["NullPointerException"]

    def own_read(self, t, ctx):
        """An operand of type t that raises nothing: a constant or a variable read."""
        s = self.s
        vs = [v for v in self.m.vars if v.type in self.OWN_READS[t]]
        if vs and s.random() < 0.6:
            return s.choice(vs).name
        return self.own_const(t)

    def throwing_operand(self, ctx):
        """x = a op b in a try region, a or b raising an exception for some values, x a local of
        its own that the handler, the code after it or the method's print reads."""
        m, s = self.m, self.s
        if m.own_left <= 0 or s.random() < 0.75:
            return []
        m.own_left -= 1
        t = s.choice(["int", "int", "long", "long", "float", "double"])
        x = self.own_local(t)
        op = s.choice(self.OWN_OPS[t])
        thrower, excs = self.own_operand(t, ctx)
        other = s.choice([self.own_read(t, ctx), self.own_read(t, ctx), x.name])
        if op in ("<<", ">>", ">>>") and s.random() < 0.5:
            # the count raises: an int one for an int shift
            if t == "long":
                thrower, excs = self.own_operand(s.choice(["int", "long"]), ctx)
            else:
                thrower, excs = self.own_operand("int", ctx)
        if s.random() < 0.2:
            # the throwing operand inside a term
            inner = s.choice(self.OWN_OPS[t][:4])
            thrower = "(%s %s %s)" % (thrower, inner, self.own_read(t, ctx)) if s.random() < 0.5 else \
                "(%s %s %s)" % (self.own_read(t, ctx), inner, thrower)
            if inner in ("/", "%") and t in ("int", "long"):
                excs = excs + ["ArithmeticException"]
        a, b = (other, thrower) if s.random() < 0.5 else (thrower, other)
        if op in ("/", "%") and t in ("int", "long"):
            excs = excs + ["ArithmeticException"]
        body = "%s = %s %s %s;" % (x.name, a, op, b)
        if s.random() < 0.15:
            body = "%s %s= %s;" % (x.name, op, thrower)
        excs = sorted(set(excs))
        catch = excs[0] if len(excs) == 1 and s.random() < 0.6 else s.choice(["RuntimeException", "Exception", "Throwable"])
        e = "ex%d" % (1000 + len(m.own))
        k = s.randint(0, 3)
        if k == 0:
            handler = []
        elif k == 1:
            y = self.own_local(t)
            handler = ["%s = %s;" % (y.name, x.name)]
        elif k == 2:
            handler = ["%s = (%s) (%s + 1);" % (x.name, t, x.name)]
        else:
            y = self.own_local("int")
            handler = ["%s += %s.getClass().getName().length() + (int) %s;" % (y.name, e, x.name)]
        out = ["try {", "    " + body, "} catch (%s %s) {" % (catch, e)] + ["    " + h for h in handler] + ["}"]
        if s.random() < 0.3:
            y = self.own_local(t)
            out.append("%s = (%s) (%s + %s);" % (y.name, t, y.name, x.name))
        return out

    def throw_stmt(self, ctx):
        if ctx.catches("IllegalStateException") or self.chance(0.05):
            return ["if (%s) throw new IllegalStateException();" % self.bool_expr(ctx, 1)]
        return []

    def switch_stmt(self, ctx):
        r = self.r
        if self.chance(0.5):
            cases = sorted(r.sample(range(0, 10), r.randint(2, 6)))
            sel = self.pick(["(%s) & 7" % self.int_expr(ctx, 1), "(%s) %% 6" % self.int_expr(ctx, 1)]
                            + sorted(ctx.known))
            if sel in ctx.known and self.var_type(sel) == "long":
                sel = "(int) " + sel
        else:
            cases = sorted(r.sample([-1000000, -7, 0, 1, 12, 400, 1000, 2000, 4096, 65536, 99999, 2147483647,
                                     -2147483648], r.randint(2, 5)))
            # (int expressions all: case labels beyond a byte, short or char selector are errors)
            sel = self.pick(["(%s & 3) * 1000" % self.int_expr(ctx, 1), "(%s) + %d" % (self.int_expr(ctx, 1), r.choice([0, 1, 12])),
                             "%s << 12" % self.int_expr(ctx, 0)])
        out = ["switch (%s) {" % sel]
        for c in cases:
            out.append("case %s:" % lit(c))
            out += ["    " + s for s in self.block(ctx.sub(), r.randint(0, 2))]
            if self.chance(0.7):
                out.append("    break;")
        if self.chance(0.6):
            out.append("default:")
            out += ["    " + s for s in self.block(ctx.sub(), r.randint(1, 2))]
        return out + ["}"]

    # ---------------------------------------------------------------- loops

    def counter(self, ctx, types):
        cs = [v for v in self.m.vars if v.counter and v.type in types and v.name not in ctx.protected]
        return self.pick(cs) if cs else None

    def start(self, low):
        """Where a counter starts (or stops, counting down): mostly near 0."""
        return max(low, self.pick([0, 0, 1, 1, 2, -1, -2, 3, 5, self.r.randint(-5, 40)]))

    def trips(self, ctx, most=MAX_TRIP):
        room = max(0, min(most, BUDGET // max(1, ctx.mult)))
        if room < 1:
            return None
        r = self.r
        t = r.choice([0, 1, 2, 3, r.randint(1, min(room, 33)), r.randint(1, min(room, 33)), r.randint(1, room),
                      min(room, 29)]) if room > 3 else r.randint(0, room)
        return min(t, room)

    def body(self, ctx, loop_ctx):
        r = self.r
        k = r.randint(0, 9)
        if k == 0:
            return []
        if k == 1:
            # loops in a row inside a loop
            return (self.loop(loop_ctx) or []) + (self.loop(loop_ctx) or []) + self.block(loop_ctx, r.randint(0, 1))
        return self.block(loop_ctx, r.randint(1, 4))

    def wrap(self, head, body, tail="}"):
        if not body:
            return [head.rstrip(" {") + " ;"] if tail == "}" else [head] + [tail]
        return [head] + ["    " + s for s in body] + [tail]

    def loop(self, ctx):
        r = self.r
        kind = r.randint(0, 9)
        if kind < 3:
            return self.for_up(ctx)
        if kind < 4:
            return self.for_down(ctx)
        if kind < 6:
            return self.while_loop(ctx)
        if kind < 7:
            return self.do_loop(ctx)
        if kind < 8:
            return self.unreset_loop(ctx)
        if kind < 9:
            return self.inner_from_outer(ctx)
        return self.for_limit_var(ctx)

    def enter(self, ctx, c, lo, hi, trips):
        inner = ctx.sub(mult=ctx.mult * max(1, trips), loops=ctx.loops + 1)
        inner.protected.add(c.name)
        if lo <= hi:
            inner.known[c.name] = (lo, hi)
        return inner

    def for_up(self, ctx):
        r = self.r
        c = self.counter(ctx, ("int", "long") if self.chance(0.85) else ("byte", "short", "char"))
        t = self.trips(ctx)
        if c is None or t is None:
            return None
        s = self.start(0 if c.type == "char" else -5)
        e = s + t
        test = self.pick(["<", "<=", "!="])
        lim = e if test != "<=" else e - 1
        if test == "<=" and lim < s - 1:
            test, lim = "<", e
        cond = "%s %s %s" % (c.name, test, lit(lim, c.type)) if self.chance(0.7) else \
            "%s %s %s" % (lit(lim, c.type), {"<": ">", "<=": ">=", "!=": "!="}[test], c.name)
        step = self.pick(["%s++", "++%s", "%s += 1"]) % c.name
        if test != "!=" and self.chance(0.15):
            step = "%s += 2" % c.name
        inner = self.enter(ctx, c, s, e - 1, t)
        return self.wrap("for (%s = %s; %s; %s) {" % (c.name, lit(s, c.type), cond, step), self.body(ctx, inner))

    def for_down(self, ctx):
        r = self.r
        c = self.counter(ctx, ("int", "long") if self.chance(0.85) else ("byte", "short", "char"))
        t = self.trips(ctx)
        if c is None or t is None:
            return None
        e = self.start(0 if c.type == "char" else -5)
        s = e + t
        test = self.pick([">", ">="])
        lim = e if test == ">" else e + 1
        step = self.pick(["%s--", "--%s", "%s -= 1"]) % c.name
        inner = self.enter(ctx, c, e + 1, s, t)
        return self.wrap("for (%s = %s; %s %s %s; %s) {" % (c.name, lit(s, c.type), c.name, test, lit(lim, c.type), step),
                         self.body(ctx, inner))

    def while_loop(self, ctx):
        r = self.r
        c = self.counter(ctx, ("int", "long"))
        t = self.trips(ctx)
        if c is None or t is None:
            return None
        up = self.chance(0.7)
        pre = self.chance(0.6)
        s = r.randint(-5, 30)
        if up:
            # ++c < e: the body sees s+1 .. e-1; c++ < e: s+1 .. e
            e = s + t + (1 if pre else 0)
            cond = ("++%s < %s" if pre else "%s++ < %s") % (c.name, lit(e, c.type))
            lo, hi = s + 1, (e - 1 if pre else e)
        else:
            e = s - t - (1 if pre else 0)
            if e <= COUNTER_MIN:
                # c-- > e leaves e - 1 behind
                s, e = s - e + COUNTER_MIN + 1, COUNTER_MIN + 1
            cond = ("--%s > %s" if pre else "%s-- > %s") % (c.name, lit(e, c.type))
            lo, hi = (e + 1, s - 1) if pre else (e, s - 1)
        inner = self.enter(ctx, c, lo, hi, t)
        return ["%s = %s;" % (c.name, lit(s, c.type))] + self.wrap("while (%s) {" % cond, self.body(ctx, inner))

    def do_loop(self, ctx):
        r = self.r
        c = self.counter(ctx, ("int", "long"))
        t = self.trips(ctx)
        if c is None or t is None:
            return None
        s = r.randint(-5, 30)
        e = s + max(t, 1)
        pre = self.chance(0.5)
        cond = ("++%s < %s" if pre else "%s++ < %s") % (c.name, lit(e, c.type))
        inner = self.enter(ctx, c, s, e if not pre else e - 1, t)
        body = self.body(ctx, inner)
        return ["%s = %s;" % (c.name, lit(s, c.type)), "do {"] + ["    " + x for x in body] + ["} while (%s);" % cond]

    def unreset_loop(self, ctx):
        """while (++c < e) with c as earlier loops left it: the counter only grows here, so every
        such loop runs at most e - COUNTER_MIN trips."""
        c = self.counter(ctx, ("int", "long"))
        room = BUDGET // max(1, ctx.mult)
        if c is None or room < 1:
            return None
        e = self.r.randint(1, max(1, min(MAX_TRIP, room) + COUNTER_MIN))
        inner = self.enter(ctx, c, 1, 0, e - COUNTER_MIN)
        if self.chance(0.6):
            return ["while (++%s < %s) ;" % (c.name, lit(e, c.type))]
        return self.wrap("while (%s++ < %s) {" % (c.name, lit(e, c.type)), self.block(inner, self.r.randint(1, 2)))

    def inner_from_outer(self, ctx):
        """A loop whose start or bound is an enclosing counter plus a constant."""
        outer = [n for n in sorted(ctx.known) if self.var_type(n) == "int"]
        if not outer:
            return self.for_up(ctx)
        o = self.pick(outer)
        lo, hi = ctx.known[o]
        c = self.counter(ctx, ("int",))
        if c is None:
            return None
        r = self.r
        if self.chance(0.5):
            # for (c = o + k; c < e; c++): c in lo + k .. e - 1
            k = r.randint(-1, 2)
            e = max(hi + k + 1, r.randint(lo, hi + 10))
            t = e - (lo + k)
            if t > BUDGET // max(1, ctx.mult) or t > MAX_TRIP:
                return None
            start = o if k == 0 else ("%s + %d" % (o, k) if k > 0 else "%s - %d" % (o, -k))
            inner = self.enter(ctx, c, lo + k, e - 1, t)
            return self.wrap("for (%s = %s; %s < %s; %s++) {" % (c.name, start, c.name, lit(e), c.name),
                             self.body(ctx, inner))
        # for (c = s; c < o + k; ++c): c in s .. hi + k - 1
        k = r.randint(0, 2)
        s = r.randint(min(lo, 0), max(lo, 0))
        t = hi + k - s
        if t > BUDGET // max(1, ctx.mult) or t > MAX_TRIP:
            return None
        bound = o if k == 0 else "%s + %d" % (o, k)
        inner = self.enter(ctx, c, s, hi + k - 1, t)
        return self.wrap("for (%s = %s; %s < %s; ++%s) {" % (c.name, lit(s), c.name, bound, c.name),
                         self.body(ctx, inner))

    def for_limit_var(self, ctx):
        """for (c = s; c < (v & mask); c++) with v left alone in the loop."""
        vs = self.m.writable(ctx, ("int",))
        c = self.counter(ctx, ("int",))
        mask = self.pick([7, 15, 31, 63])
        if not vs or c is None or mask > BUDGET // max(1, ctx.mult):
            return None
        v = self.pick(vs)
        s = self.r.randint(0, 3)
        inner = self.enter(ctx, c, s, mask - 1, mask)
        inner.protected.add(v.name)
        return self.wrap("for (%s = %s; %s < (%s & %d); %s++) {" % (c.name, s, c.name, v.name, mask, c.name),
                         self.body(ctx, inner))

    def never_entered(self, ctx):
        """A nest of loops behind a test that never holds (counters never go below COUNTER_MIN),
        or a loop whose range is empty."""
        cs = [v for v in self.m.vars if v.counter and v.type in ("int", "long")]
        if not cs:
            return []
        guard = "if (%s == %d) " % (self.pick(cs).name, COUNTER_MIN - 113)
        inner = ctx.sub(mult=BUDGET)
        nest = []
        depth = self.r.randint(1, 3)
        used = set()
        for _ in range(depth):
            c = self.counter(inner, ("int", "long"))
            if c is None or c.name in used:
                break
            used.add(c.name)
            inner.protected.add(c.name)
            sfx = "L" if c.type == "long" else ""
            if self.chance(0.5):
                nest.append("for (%s = 1%s; %s < 29%s; %s++)" % (c.name, sfx, c.name, sfx, c.name))
            else:
                nest.append("for (%s = 29%s; 1 < %s; %s--)" % (c.name, sfx, c.name, c.name))
        if not nest:
            return []
        body = self.block(inner.sub(), self.r.randint(0, 1)) if self.chance(0.4) else []
        lines = [guard + nest[0]] + ["    " * (i + 1) + h for i, h in enumerate(nest[1:])]
        ind = "    " * len(nest)
        if body:
            lines[-1] += " {"
            lines += [ind + s for s in body] + ["    " * (len(nest) - 1) + "}"]
        else:
            lines[-1] += " ;"
        return lines

    # ---------------------------------------------------------------- methods

    def overwritten_before_try(self, ctx):
        """A parameter or local given a constant just before a try region that holds a loop."""
        vs = [v for v in self.m.vars if v.type in ("int", "long") and not v.counter]
        c = self.counter(ctx, ("int",))
        if not vs or c is None:
            return []
        v = self.pick(vs)
        t = self.r.randint(3, MAX_TRIP)
        inner = self.enter(ctx, c, 1, t, t)
        inner.caught.add("ArithmeticException")
        body = self.block(inner, self.r.randint(0, 2)) if self.chance(0.5) else []
        return ["%s = %s;" % (v.name, self.const(v.type))] + \
               ["try {"] + ["    " + s for s in self.wrap("for (%s = 1; %s < %d; ++%s) {" % (c.name, c.name, t + 1, c.name), body)] + \
               ["} catch (ArithmeticException %s) {" % self.exc_name(), "}"]

    def method(self, k):
        r = self.r
        static = self.chance(0.5)
        m = self.m = Method(k, static)
        params = []
        for _ in range(r.randint(1, 3)):
            v = self.fresh(self.pick(["int", "int", "long", "double"]), "param")
            v.name = "p" + v.name
            params.append(v)
        decls = []
        counters = r.randint(2, 4)
        for j in range(counters):
            t = "long" if j == 1 and self.chance(0.5) else ("int" if j < 3 or self.chance(0.7) else self.pick(["byte", "short", "char"]))
            v = self.fresh(t, "local", counter=True)
            decls.append((v, lit(r.randint(COUNTER_MIN, 40), t) if t in ("int", "long") and self.chance(0.3) else "0"))
        for _ in range(r.randint(2, 6)):
            t = self.pick(["int", "int", "long", "long", "byte", "short", "char", "boolean", "float", "double", "double"])
            v = self.fresh(t, "local")
            decls.append((v, INIT[t](r)))
        if self.chance(0.6):
            v = self.fresh("Box", "local")
            decls.append((v, "new %s(%d)" % (self.pick(["Box", "Box2"]), r.randint(-5, 9))))
        arrs = []
        for _ in range(r.randint(1, 3)):
            elem = self.pick(ELEMS)
            dims = 2 if self.chance(0.35) else 1
            n = self.pick([4, 8, 16, 29, 32, 33, 40]) if dims == 1 else self.pick([2, 3, 4, 8])
            mm = self.pick([2, 4, 5, 8]) if dims == 2 else 0
            a = Arr("a%s%d" % (PREFIX[elem], len(m.vars) + len(arrs)), elem, dims, n, mm, "local")
            arrs.append(a)
        m.arrays = arrs
        ctx = Ctx(m)
        body = []
        if self.chance(0.35):
            body += self.overwritten_before_try(ctx)
        m.own_left = self.s.randint(1, 4) if self.s.random() < 0.7 else 0
        for _ in range(r.randint(4, 8)):
            body += self.stmt(ctx)
            body += self.throwing_operand(ctx)
        while not any("for (" in s or "while (" in s for s in body):
            body += self.loop(ctx) or []
        ret = self.pick(["void", "long", "int"])
        sig = "%s%s m%d(%s)" % ("static " if static else "", ret, k,
                                ", ".join("%s %s" % (p.type, p.name) for p in params))
        lines = [sig + " {"]
        for v, init in decls:
            lines.append("    %s %s = %s;" % (v.type, v.name, init))
        for a in arrs:
            lines.append("    %s %s = %s;" % (a.decl(), a.name, a.alloc()))
        for v, init in m.own:
            lines.append("    %s %s = %s;" % (v.type, v.name, init))
        lines += ["    " + s for s in body]
        lines += ["    " + s for s in self.print_state(k)]
        if ret != "void":
            ints = [v.name for v in m.vars if v.type in ("int", "long", "byte", "short", "char")]
            lines.append("    return %s;" % (("(%s) (" % ret) + " + ".join(ints[:4]) + ")" if ints else "0"))
        lines.append("}")
        return lines, params, static, ret

    def show(self, name, t):
        if t == "char":
            return "(int) " + name
        return name

    def print_state(self, k):
        m = self.m
        parts = ["\"%s=\" + %s" % (v.name, self.show(v.name, v.type)) for v in m.vars + [v for v, _ in m.own]]
        fields = {f.name: f for f in self.sfields + self.ifields}
        farrs = {a.name: a for a in self.sarrays + self.iarrays}
        for n in m.touched:
            if n in fields:
                parts.append("\"%s=\" + %s" % (n, self.show(n, fields[n].type)))
        arrs = [a.name for a in m.arrays] + [n for n in m.touched if n in farrs]
        out = ["System.out.println(\"m%d \" + %s);" % (k, " + \" \" + ".join(parts))]
        if arrs:
            out.append("System.out.println(\"  \" + %s);" % " + \" \" + ".join("\"%s=\" + p(%s)" % (a, a) for a in arrs))
        return out

    def helper_defs(self):
        r = self.r
        out = []
        self.m = Method(-1, True)
        ctx = Ctx(self.m)
        shapes = [("int", ["int", "int"]), ("long", ["long", "int"]), ("int", ["int"]), ("int", ["long"]),
                  ("long", ["int"])]
        for h in range(r.randint(2, 4)):
            ret, params = self.pick(shapes)
            static = h == 0 or self.chance(0.6)
            throws = h == 1 or self.chance(0.2)
            self.m = Method(-1, static)
            ps = [self.fresh(t, "param") for t in params]
            for p in ps:
                p.name = "q" + p.name
            ctx = Ctx(self.m)
            lines = ["%s%s h%d(%s) {" % ("static " if static else "", ret, h, ", ".join("%s %s" % (p.type, p.name) for p in ps))]
            if throws:
                lines.append("    if (%s == %s) throw new IllegalStateException();" % (
                    ps[0].name, self.pick(["13", "-1", "0", "7"]) + ("L" if ps[0].type == "long" else "")))
            if not static and self.ifields and self.chance(0.7):
                f = self.pick([f for f in self.ifields if f.type in ("int", "long")] or self.ifields[:1])
                if f.type in ("int", "long"):
                    lines.append("    %s += %s;" % (f.name, ps[0].name if f.type == "long" or ps[0].type == "int" else "(int) " + ps[0].name))
            lines.append("    return %s;" % self.expr(ret, ctx, 2))
            lines.append("}")
            self.helpers.append(("h%d" % h, ret, params, static, throws))
            out += lines
        return out

    def class_fields(self):
        r = self.r
        out = []
        for kind, store, arrs, pfx in (("static", self.sfields, self.sarrays, "s"), ("inst", self.ifields, self.iarrays, "f")):
            for j in range(r.randint(1, 3)):
                t = self.pick(["int", "long", "int", "long", "double", "byte", "char", "boolean"])
                name = "%s%s%d" % (pfx, PREFIX[t], j)
                store.append(Var(name, t, kind))
                out.append("%s%s %s = %s;" % ("static " if kind == "static" else "", t, name, INIT[t](r)))
            for j in range(r.randint(1, 3)):
                elem = self.pick(ELEMS)
                dims = 2 if self.chance(0.3) else 1
                n = self.pick([8, 16, 30, 32, 33, 40]) if dims == 1 else self.pick([3, 4, 8])
                mm = self.pick([4, 5, 8]) if dims == 2 else 0
                a = Arr("%sa%s%d" % (pfx, PREFIX[elem], j), elem, dims, n, mm, kind)
                arrs.append(a)
                out.append("%s%s %s = %s;" % ("static " if kind == "static" else "", a.decl(), a.name, a.alloc()))
        return out

    def program(self, count):
        r = self.r
        cls = self.cls
        src = ["package gen;", "", "// Written by gen_program.py, seed %d." % self.seed, "public class %s {" % cls]
        src += ["    static class Box {",
                "        int v;",
                "        long lv;",
                "        float fv;",
                "        double dv;",
                "        Box(int v) { this.v = v; lv = v * 1000003L; fv = v * 0.75f; dv = v * -1.5; }",
                "        int f(int x) { return x + v; }",
                "        int iv() { return v; }",
                "        long lg() { return lv; }",
                "        float fg() { return fv; }",
                "        double dg() { return dv; }",
                "        public String toString() { return \"A\" + v; }",
                "    }",
                "    static class Box2 extends Box {",
                "        Box2(int v) { super(v * 3); }",
                "        int f(int x) { return x * 3 - v; }",
                "        public String toString() { return \"B\" + v; }",
                "    }", ""]
        src += ["    static int gi(Box b) { return b.v; }", "    static long gl(Box b) { return b.lv; }",
                "    static float gf(Box b) { return b.fv; }", "    static double gd(Box b) { return b.dv; }", ""]
        src += ["    " + s for s in self.class_fields()] + [""]
        src += ["    " + s for s in self.helper_defs()] + [""]
        methods = []
        for k in range(count):
            lines, params, static, ret = self.method(k)
            methods.append((k, params, static, ret))
            src += ["    " + s for s in lines] + [""]
        shapes = self.shapes.class_parts()
        src += ["    " + s if s else "" for s in shapes] + [""]
        src += ["    " + s for s in self.printers()] + [""]
        src += ["    public static void main(String[] args) {", "        %s o = new %s();" % (cls, cls),
                "        for (int k = 0; k < 3; k++) {"]
        for k, params, static, ret in methods:
            args = []
            for p in params:
                vals = [self.const(p.type) for _ in range(3)]
                args.append("k == 0 ? %s : k == 1 ? %s : %s" % tuple(vals))
            call = "%sm%d(%s)" % ("" if static else "o.", k, ", ".join("(%s)" % a for a in args))
            src.append("            try {")
            if ret == "void":
                src.append("                %s;" % call)
            else:
                src.append("                System.out.println(\"m%d returns \" + %s);" % (k, call))
            src += ["            } catch (Throwable e) {",
                    "                System.out.println(\"m%d throws \" + e.getClass().getName());" % k,
                    "            }"]
        src.append("        }")
        parts = ["\"%s=\" + %s" % (f.name, self.show(("" if f.kind == "static" else "o.") + f.name, f.type))
                 for f in self.sfields + self.ifields]
        parts += ["\"%s=\" + p(%s%s)" % (a.name, "" if a.kind == "static" else "o.", a.name)
                  for a in self.sarrays + self.iarrays]
        src.append("        System.out.println(%s);" % " + \" \" + ".join(parts))
        src.append("        runShapes(o);")
        src += ["    }", "}"]
        return "\n".join(src) + "\n"

    def printers(self):
        out = []
        for t in ELEMS:
            show = {"char": "(int) a[i]", "Box": "a[i] == null ? \"-\" : a[i].toString()"}.get(t, "a[i]")
            out += ["static String p(%s[] a) {" % t,
                    "    StringBuilder b = new StringBuilder(\"[\");",
                    "    for (int i = 0; i < a.length; i++) b.append(i == 0 ? \"\" : \",\").append(%s);" % show,
                    "    return b.append(']').toString();",
                    "}",
                    "static String p(%s[][] a) {" % t,
                    "    StringBuilder b = new StringBuilder();",
                    "    for (int i = 0; i < a.length; i++) b.append(p(a[i]));",
                    "    return b.toString();",
                    "}"]
        return out


def write_program(seed, outdir, count):
    g = Gen(seed)
    text = g.program(count)
    os.makedirs(os.path.join(outdir, "gen"), exist_ok=True)
    with open(os.path.join(outdir, "gen", "%s.java" % g.cls), "w") as f:
        f.write(text)
    with open(os.path.join(outdir, "%s.methods" % g.cls), "w") as f:
        for k in range(count):
            f.write("{gen/%s}{m%d}\n" % (g.cls, k))
        for name in g.shapes.methods():
            f.write("{gen/%s}{%s}\n" % (g.cls, name))


def main():
    seeds, outdir = [int(s) for s in sys.argv[1].split(",")], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    for seed in seeds:
        write_program(seed, outdir, count)


if __name__ == "__main__":
    main()
