#!/usr/bin/env python3
"""Random programs written as class files (Jasmin text), with bytecode that javac never writes.

    gen_classes.py SEED[,SEED...] DIR [METHODS]

writes, for each SEED, the Jasmin sources DIR/cg/C<SEED>*.j of one program and DIR/C<SEED>.methods,
the methods of the program that the compiler is to meet ("{cg/C<SEED>}{m0}" lines). The program's
main class is cg.C<SEED>; it needs cg.Rt (Rt.java beside this file) to print. A seed replays
exactly: the same SEED and METHODS (6 unless given) write the same files. To look at one seed:

    jit/tests/vmjit/classgen/gen_classes.py 17 /tmp/c17 && ls /tmp/c17/cg

Each method is assembled from a typed model of the operand stack and the locals, so that the
classes pass the verifier of class version 46 (no stack maps; jsr and ret allowed): shapes are
drawn from stack juggling (dup_x1, dup_x2, dup2_x1, dup2_x2, swap, pop2, dup2 over any pair),
values left on the stack across branches and switches, switches with odd keys, locals reused with
other types and wide locals up to index 65 534, handlers over odd ranges, exceptions raised in the
middle of an expression whose value goes to a local that the handler reads, jsr/ret subroutines,
monitor pairs, arrays of every type with their faults, stores into the receiver's local, super
calls naming a grandparent, calls between the program's classes, and counted and uncounted loops
hot enough to be compiled and entered by a transfer. Every loop is bounded; every value is printed
(or, inside loops, folded into a checksum that is printed), every exception caught is printed by
its class name, so a wrong value or a wrong exception shows in the output.

CLASSGEN_WITHOUT (a comma-separated list, unset normally) leaves shapes out, to look past faults
already known: jsr, receiver (stores into local 0), wide (methods of 300 to 65 535 locals), maxstack
(max_stack 65 535), super (invokespecial), boolean (boolean-array stores of values other than 0
and 1), narrow (an int leaf put into a boolean, byte, char or short field or static and read back
from it: the field keeps the low bit, the low byte or short sign-extended, or the char; drawn from
a stream of its own, so that programs without it are as before), and the loop shapes: subloop
(a subroutine whose body is a loop, called from loops and handlers), handlerloop (a handler that
runs a loop), deadloop (loops that never run: behind branches on constants, in switch cases no
constant key reaches, in a do-while that runs once around such a switch, in try regions). The
loop shapes are drawn from streams of their own, with labels (L100001 on) and tags (.501 on) of
their own, so that the rest of a program is as without them. A seed replays only with the same
list.

The classes of one program: G (root, implements Rt.Val), Q extends G implements I, R extends Q
(its instance methods are test methods), K implements I, and C (main, the driver, static test
methods, throwing helpers, and the static objects and arrays the methods work on).
"""
import random
import sys

OBJ = 'Ljava/lang/Object;'
STR = 'Ljava/lang/String;'
THR = 'Ljava/lang/Throwable;'
RT = 'cg/Rt'
PRIMS = 'IJFD'
NREPS = 4
WITHOUT = set(filter(None, __import__('os').environ.get('CLASSGEN_WITHOUT', '').split(',')))

INT_CONSTS = [0, 1, -1, 2, 3, 5, 7, -8, 31, 32, 33, 63, 64, 127, 128, -128, -129, 255, 256, 32767,
              -32768, 65535, 65536, 2147483647, -2147483648, 1431655765, -1431655766, 1000000007]
LONG_CONSTS = [0, 1, -1, 7, 63, 64, 2147483647, -2147483648, 2147483648, 4294967295, 4294967296,
               9223372036854775807, -9223372036854775808, 81985529216486895, -6148914691236517206]
MILD_FLOATS = ['0.0', '1.0', '2.0', '-1.5', '0.25', '3.75', '-7.0', '100.0', '0.1', '-999.5']
WILD_FLOATS = ['1.0E30', '-1.0E-30', '3.4028235E38', '1.4E-45', '1.17549435E-38', '16777216.0',
               '-16777217.0', '2.14748365E9', '-9.223372E18']
WILD_DOUBLES = ['1.0E300', '-1.0E-300', '1.7976931348623157E308', '4.9E-324',
                '2.2250738585072014E-308', '9.007199254740993E15', '-9.223372036854776E18',
                '2.147483647E9', '0.30000000000000004']

INT_BINOPS = ['iadd', 'isub', 'imul', 'iand', 'ior', 'ixor', 'ishl', 'ishr', 'iushr', 'idiv', 'irem']
LONG_BINOPS = ['ladd', 'lsub', 'lmul', 'land', 'lor', 'lxor', 'lshl', 'lshr', 'lushr', 'ldiv', 'lrem']
FLOAT_BINOPS = ['fadd', 'fsub', 'fmul', 'fdiv', 'frem']
DOUBLE_BINOPS = ['dadd', 'dsub', 'dmul', 'ddiv', 'drem']
BINOPS = {'I': INT_BINOPS, 'J': LONG_BINOPS, 'F': FLOAT_BINOPS, 'D': DOUBLE_BINOPS}
CONV = {('J', 'I'): 'l2i', ('F', 'I'): 'f2i', ('D', 'I'): 'd2i', ('I', 'J'): 'i2l', ('F', 'J'): 'f2l',
        ('D', 'J'): 'd2l', ('I', 'F'): 'i2f', ('J', 'F'): 'l2f', ('D', 'F'): 'd2f', ('I', 'D'): 'i2d',
        ('J', 'D'): 'l2d', ('F', 'D'): 'f2d'}
PFX = {'I': 'i', 'J': 'l', 'F': 'f', 'D': 'd'}
ARRAY_OF = {'Z': 'boolean', 'B': 'byte', 'C': 'char', 'S': 'short', 'I': 'int', 'J': 'long',
            'F': 'float', 'D': 'double'}
ELEM_OP = {'Z': 'b', 'B': 'b', 'C': 'c', 'S': 's', 'I': 'i', 'J': 'l', 'F': 'f', 'D': 'd'}
CATCHES = ['all', 'java/lang/Throwable', 'java/lang/Exception', 'java/lang/RuntimeException',
           'java/lang/ArithmeticException', 'java/lang/NullPointerException',
           'java/lang/ArrayIndexOutOfBoundsException', 'java/lang/IndexOutOfBoundsException',
           'java/lang/IllegalStateException', 'java/lang/ArrayStoreException',
           'java/lang/NegativeArraySizeException', 'java/lang/ClassCastException']


def cat2(t):
    return t in ('J', 'D')


def words(t):
    return 2 if cat2(t) else 1


def isref(t):
    return t[0] in 'L['


def stack_kind(t):
    """The type an element of an array of t is loaded as."""
    return 'I' if t in 'ZBCS' else t


def meet(a, b):
    m = {k: v for k, v in a.items() if b.get(k) == v}
    for k, v in list(m.items()):
        if cat2(v) and m.get(k + 1) != '+' + v:
            del m[k]
        if v.startswith('+') and m.get(k - 1) != v[1:]:
            del m[k]
    return m


class Try:
    def __init__(self, start, meet_):
        self.start, self.end, self.meet = start, None, meet_


class Sub:
    def __init__(self, label, slot):
        self.label, self.slot, self.entries, self.body = label, slot, [], None
        self.own = False      # a loop shape's: written from their stream


class Meth:
    """A method being assembled: its code, the types on its operand stack and in its locals."""

    def __init__(self, prog, owner, name, static, strict, maxl, wide):
        self.p, self.rnd = prog, prog.rnd
        self.owner, self.name, self.static, self.strict = owner, name, static, strict
        self.lines, self.catches = [], []
        self.stack, self.maxstack = [], 0
        self.locals = {}
        self.reachable = True
        self.incoming, self.placed = {}, {}
        self.tries, self.frozen, self.reserved = [], [], set()
        self.fold = 0
        self.subs = []
        self.ntag = 0
        self.xtag = 500
        self.maxl = maxl
        base = 0 if static else 1
        if not static:
            self.locals[0] = prog.TR
        self.p_slot, self.q_slot, self.o_slot = base, base + 1, base + 2
        self.locals[base] = 'I'
        self.locals[base + 1] = 'I'
        self.locals[base + 2] = prog.TG
        self.next_free = base + 12
        self.hi = self.next_free
        self.pool = list(range(base + 3, base + 12))
        if wide:
            self.pool += [255, 256, 257, 1000, maxl - 3, maxl - 2, maxl - 1]
        self.pool = [s for s in self.pool if s < maxl]
        self.acc = self.fresh('J')
        self.reserved.update({self.acc, self.acc + 1})
        self.op('lconst_0', [], ['J'])
        self.store(self.acc, 'J')

    # --- the model ---
    def emit(self, text):
        self.lines.append('  ' + text)

    def op(self, text, pops, pushes):
        for t in reversed(pops):
            got = self.stack.pop()
            assert words(got) == words(t) and isref(got) == isref(t), (text, got, t, self.stack)
        self.stack += pushes
        self.maxstack = max(self.maxstack, sum(words(t) for t in self.stack))
        self.emit(text)

    def label(self):
        self.p.nlabel += 1
        return 'L%d' % self.p.nlabel

    def changed(self):
        for t in self.tries:
            t.meet = meet(t.meet, self.locals)

    def jump(self, text, target, pops=()):
        self.op('%s %s' % (text, target), list(pops), [])
        self.record(target)
        if text == 'goto':
            self.reachable = False

    def record(self, target):
        state = (dict(self.locals), list(self.stack))
        if target in self.placed:
            head, hstack = self.placed[target]
            assert len(hstack) == len(self.stack), (target, hstack, self.stack)
            for k, v in head.items():
                assert self.locals.get(k) == v, ('back edge', target, k, v, self.locals.get(k))
        else:
            self.incoming.setdefault(target, []).append(state)

    def place(self, lab):
        states = self.incoming.pop(lab, [])
        if self.reachable:
            states.append((dict(self.locals), list(self.stack)))
        assert states, 'label %s reached by nothing' % lab
        loc, st = states[0]
        for l2, s2 in states[1:]:
            assert [words(t) for t in s2] == [words(t) for t in st], (lab, st, s2)
            loc = meet(loc, l2)
            st = [a if a == b else (OBJ if isref(a) else a) for a, b in zip(st, s2)]
        self.locals, self.stack, self.reachable = loc, st, True
        self.placed[lab] = (dict(loc), list(st))
        self.lines.append(lab + ':')
        self.changed()

    def mark(self, lab):
        self.lines.append(lab + ':')

    def frozen_slots(self):
        out = set()
        for f in self.frozen:
            out |= f
        return out

    def after_store(self, slot, t):
        loc = dict(self.locals)
        old = loc.get(slot)
        if old is not None and old.startswith('+'):
            loc.pop(slot - 1, None)
        if old is not None and cat2(old):
            loc.pop(slot + 1, None)
        loc[slot] = t
        if cat2(t):
            nxt = loc.get(slot + 1)
            if nxt is not None and cat2(nxt):
                loc.pop(slot + 2, None)
            loc[slot + 1] = '+' + t
        return loc

    def can_store(self, slot, t):
        if slot in self.reserved or slot >= self.maxl or (cat2(t) and (slot + 1 in self.reserved or slot + 1 >= self.maxl)):
            return False
        new = self.after_store(slot, t)
        return all(self.locals.get(f) == new.get(f) for f in self.frozen_slots())

    def store(self, slot, t):
        self.op('%sstore %d' % ('a' if isref(t) else PFX[t], slot), [t], [])
        self.hi = max(self.hi, slot + words(t))
        self.locals = self.after_store(slot, t)
        self.changed()

    def load(self, slot):
        t = self.locals[slot]
        self.op('%sload %d' % ('a' if isref(t) else PFX[t], slot), [], [t])

    def fresh(self, t):
        s = self.next_free
        self.next_free += words(t)
        self.hi = max(self.hi, self.next_free)
        assert self.next_free <= self.maxl
        return s

    def slots_of(self, t):
        return sorted(k for k, v in self.locals.items() if v == t and k not in self.reserved)

    def pick_store(self, t):
        """A slot to store a t into: one holding a t, another of the pool (reused with another
        type), or a fresh one."""
        same = [s for s in self.slots_of(t) if self.can_store(s, t)]
        r = self.rnd.random()
        if same and r < 0.45:
            return self.rnd.choice(same)
        cands = [s for s in self.pool if self.can_store(s, t)]
        if cands:
            return self.rnd.choice(cands)
        return self.fresh(t)

    def reserve_fresh(self, t):
        s = self.fresh(t)
        self.reserved.update(range(s, s + words(t)))
        return s

    def tag(self, what=''):
        self.ntag += 1
        return '%s.%d%s' % (self.name, self.ntag, what)

    def consume(self, what=''):
        """The value on top of the stack printed, or inside a loop folded into the checksum."""
        t = self.stack[-1]
        if self.fold:
            if isref(t):
                self.op('invokestatic %s/h(%s)I' % (RT, OBJ), [OBJ], ['I'])
                t = 'I'
            if t != 'J':
                self.op(CONV[(t, 'J')], [t], ['J'])
            self.load(self.acc)
            self.op('ladd', ['J', 'J'], ['J'])
            self.store(self.acc, 'J')
            return
        self.op('ldc "%s"' % self.tag(what), [], [STR])
        if isref(t):
            self.op('invokestatic %s/po(%s%s)V' % (RT, OBJ, STR), [OBJ, STR], [])
        else:
            self.op('invokestatic %s/p%s(%s%s)V' % (RT, PFX[t] if t != 'J' else 'j', t, STR), [t, STR], [])

    # --- try ranges and handlers ---
    def try_begin(self):
        t = Try(self.label(), dict(self.locals))
        self.mark(t.start)
        self.tries.append(t)
        return t

    def try_end(self, t):
        t.end = self.label()
        self.mark(t.end)
        self.tries.remove(t)

    def handler(self, trys, ctype=None):
        """Places a handler for the ranges (each closed or still open), its entry state the meet
        of theirs; the exception on the stack."""
        assert not self.reachable
        ctype = ctype or self.rnd.choice(CATCHES)
        h = self.label()
        loc = None
        for t in trys:
            self.catches.append((t, ctype, h))
            loc = dict(t.meet) if loc is None else meet(loc, t.meet)
        self.locals = loc
        self.stack = [THR if ctype == 'all' else 'L%s;' % ctype]
        self.maxstack = max(self.maxstack, 1)
        self.reachable = True
        self.lines.append(h + ':')
        self.changed()
        return h

    def text(self):
        flags = 'public' + (' static' if self.static else '') + (' strictfp' if self.strict else '')
        out = ['.method %s %s(II%s)J' % (flags, self.name, self.p.TG),
               '  .limit stack %d' % self.p.stack_limit(self),
               '  .limit locals %d' % self.maxl]
        out += self.lines
        for t, ctype, h in self.catches:
            out.append('.catch %s from %s to %s using %s' % (ctype, t.start, t.end, h))
        out.append('.end method')
        return '\n'.join(out) + '\n'


class Program:
    def __init__(self, seed, nmethods):
        self.seed, self.rnd = seed, random.Random(seed * 7919 + 17)
        self.nrnd = random.Random(seed * 104729 + 71)   # the narrowing puts' own stream
        self.narrow_used = False
        # the loop shapes' own streams (their narrowing puts too), labels and tags
        self.lrnd = random.Random(seed * 15485863 + 5)
        self.lnrnd = random.Random(seed * 32452843 + 9)
        self.lshape = None
        self.xlabel = 100000
        c = 'cg/C%d' % seed
        self.C, self.G, self.Q, self.R, self.K, self.I = c, c + 'G', c + 'Q', c + 'R', c + 'K', c + 'I'
        self.TG, self.TR, self.TQ = 'L%s;' % self.G, 'L%s;' % self.R, 'L%s;' % self.Q
        self.TI = 'L%s;' % self.I
        self.nmethods = nmethods
        self.nlabel = 0
        self.methods = []
        self.m = None

    # --- limits ---
    def stack_limit(self, m):
        return 65535 if self.rnd.random() < 0.05 and 'maxstack' not in WITHOUT else m.maxstack

    # --- values ---
    def const(self, t):
        m, r = self.m, self.rnd
        if t == 'I':
            v = r.choice(INT_CONSTS) if r.random() < 0.8 else r.randint(-300, 300)
            if -1 <= v <= 5:
                m.op('iconst_%s' % ('m1' if v == -1 else v), [], ['I'])
            elif -128 <= v <= 127:
                m.op('bipush %d' % v, [], ['I'])
            elif -32768 <= v <= 32767:
                m.op('sipush %d' % v, [], ['I'])
            else:
                m.op('ldc %d' % v, [], ['I'])
        elif t == 'J':
            v = r.choice(LONG_CONSTS)
            m.op('lconst_%d' % v if v in (0, 1) else 'ldc2_w %dL' % v, [], ['J'])
        elif t in 'FD':
            wild = m.strict and r.random() < 0.4
            special = m.strict and r.random() < 0.15
            if special:
                z = 'fconst_0' if t == 'F' else 'dconst_0'
                kind = r.randint(0, 2)
                if kind == 0:      # NaN
                    m.op(z, [], [t]); m.op(z, [], [t]); m.op(PFX[t] + 'div', [t, t], [t])
                elif kind == 1:    # an infinity
                    m.op(z.replace('0', '1'), [], [t]); m.op(z, [], [t]); m.op(PFX[t] + 'div', [t, t], [t])
                else:              # negative zero
                    m.op(z, [], [t]); m.op(PFX[t] + 'neg', [t], [t])
            elif t == 'F':
                m.op('ldc %s' % r.choice(WILD_FLOATS if wild else MILD_FLOATS), [], ['F'])
            else:
                m.op('ldc2_w %sD' % r.choice(WILD_DOUBLES if wild else MILD_FLOATS), [], ['D'])
        else:
            self.ref(t)

    def ref(self, t):
        """Pushes a reference of type t (never null unless the type has no other way)."""
        m, r = self.m, self.rnd
        have = m.slots_of(t)
        if have and r.random() < 0.3:
            m.load(r.choice(have))
            return
        if t in (self.TG, self.TR, OBJ):
            name = r.choice(['r0', 'r1']) if t != OBJ else r.choice(['r0', 'r1', 'g0', 'q0', 'k0', 'oa', 'ia'])
            m.op('getstatic %s/%s %s' % (self.C, name, self.static_type(name)), [], [self.static_type(name)])
            if t == OBJ:
                m.stack[-1] = OBJ
            return
        if t[0] == '[':
            name = {'[I': 'ia', '[J': 'la', '[F': 'fa', '[D': 'da', '[Z': 'za', '[B': 'ba', '[C': 'ca',
                    '[S': 'sa', '[' + OBJ: 'oa'}.get(t)
            if name:
                m.op('getstatic %s/%s %s' % (self.C, name, t), [], [t])
                return
            self.const('I'); m.op('iconst_3', [], ['I']); m.op('iand', ['I', 'I'], ['I'])
            self.newarray(t)
            return
        if t == STR:
            m.op('ldc "s%d"' % r.randint(0, 99), [], [STR])
            return
        m.op('aconst_null', [], [t])

    def static_type(self, name):
        return {'r0': self.TR, 'r1': self.TR, 'nul': self.TR, 'g0': self.TG, 'q0': self.TG, 'k0': self.TI,
                'ia': '[I', 'la': '[J', 'fa': '[F', 'da': '[D', 'za': '[Z', 'ba': '[B', 'ca': '[C',
                'sa': '[S', 'oa': '[' + OBJ, 'xa': '[' + OBJ, 'na': '[I', 'ma': '[[I'}[name]

    def newarray(self, t):
        m = self.m
        e = t[1:]
        if e in ARRAY_OF:
            m.op('newarray %s' % ARRAY_OF[e], ['I'], [t])
        else:
            m.op('anewarray %s' % (e[1:-1] if e[0] == 'L' else e), ['I'], [t])

    def leaf(self, t, throw):
        self.plain_leaf(t, throw)
        if t == 'I' and 'narrow' not in WITHOUT and self.nrnd.random() < 0.1:
            self.narrow_put()

    def narrow_put(self):
        """The int on top of the stack put into a boolean, byte, char or short static, or a field
        of r0 or r1 (brought under the value by a swap), and read back."""
        m, n = self.m, self.nrnd
        f = n.choice('ZBCS')
        self.narrow_used = True
        if n.random() < 0.5:
            m.op('putstatic %s/n%s %s' % (self.C, f.lower(), f), ['I'], [])
            m.op('getstatic %s/n%s %s' % (self.C, f.lower(), f), [], ['I'])
            return
        obj = 'getstatic %s/%s %s' % (self.C, n.choice(['r0', 'r1']), self.TR)
        m.op(obj, [], [self.TR])
        m.op('swap', ['I', self.TR], [self.TR, 'I'])
        m.op('putfield %s/n%s %s' % (self.G, f.lower(), f), [self.TG, 'I'], [])
        m.op(obj, [], [self.TR])
        m.op('getfield %s/n%s %s' % (self.G, f.lower(), f), [self.TG], ['I'])

    def plain_leaf(self, t, throw):
        m, r = self.m, self.rnd
        if throw and r.random() < 0.5:
            return self.thrower(t)
        k = r.random()
        have = m.slots_of(t)
        if k < 0.3 and have:
            m.load(r.choice(have))
        elif k < 0.42 and t == 'I':
            m.load(r.choice([m.p_slot, m.q_slot]))
        elif k < 0.55 and t in PRIMS:
            if not m.static and r.random() < 0.5:
                m.load(0) if m.locals.get(0) == self.TR else m.op('getstatic %s/r0 %s' % (self.C, self.TR), [], [self.TR])
            else:
                m.op('getstatic %s/%s %s' % (self.C, r.choice(['r0', 'r1']), self.TR), [], [self.TR])
            m.op('getfield %s/f%s %s' % (self.G, PFX[t], t), [self.TG], [t])
        elif k < 0.65 and t in PRIMS:
            m.op('getstatic %s/s%s %s' % (self.C, PFX[t], t), [], [t])
        elif k < 0.75 and t in PRIMS:
            arr = {'I': 'ia', 'J': 'la', 'F': 'fa', 'D': 'da'}[t]
            m.op('getstatic %s/%s [%s' % (self.C, arr, t), [], ['[' + t])
            self.expr('I', 1)
            m.op('iconst_3', [], ['I']); m.op('iand', ['I', 'I'], ['I'])
            m.op('%saload' % PFX[t], ['[' + t, 'I'], [t])
        else:
            self.const(t)

    def thrower(self, t):
        """Pushes a t by something that throws for some of the calls' arguments."""
        m, r = self.m, self.rnd
        if isref(t):
            m.load(m.o_slot)
            m.op('checkcast %s' % self.R, [self.TG], [self.TR])
            return
        k = r.randint(0, 7)
        if k <= 1:           # a field of the parameter object, null for some calls
            m.load(m.o_slot)
            if k == 1:
                m.op('getfield %s/fo %s' % (self.G, self.TG), [self.TG], [self.TG])
            m.op('getfield %s/f%s %s' % (self.G, PFX[t], t), [self.TG], [t])
        elif k == 2:                          # a field through an object whose link is null
            m.op('getstatic %s/r1 %s' % (self.C, self.TR), [], [self.TR])
            m.op('getfield %s/fo %s' % (self.G, self.TG), [self.TG], [self.TG])
            m.op('getfield %s/f%s %s' % (self.G, PFX[t], t), [self.TG], [t])
        elif k == 3:                          # an element at an index out of bounds for some calls
            arr = {'I': 'ia', 'J': 'la', 'F': 'fa', 'D': 'da'}[t]
            m.op('getstatic %s/%s [%s' % (self.C, arr, t), [], ['[' + t])
            m.load(r.choice([m.p_slot, m.q_slot]))
            m.op('%saload' % PFX[t], ['[' + t, 'I'], [t])
        elif k == 4 and t in 'IJ':            # a division by a value that is zero for some calls
            self.expr(t, 1)
            m.load(r.choice([m.p_slot, m.q_slot]))
            if t == 'J':
                m.op('i2l', ['I'], ['J'])
            m.op('%s%s' % (PFX[t], r.choice(['div', 'rem'])), [t, t], [t])
        elif k == 5:                          # a static call that throws for negative arguments
            m.load(r.choice([m.p_slot, m.q_slot]))
            m.op('invokestatic %s/t%s(I)%s' % (self.C, PFX[t], t), ['I'], [t])
        elif k == 6:                          # a virtual call on the parameter object
            m.load(m.o_slot)
            m.load(m.p_slot)
            m.op('invokevirtual %s/t%s(I)%s' % (self.G, PFX[t], t), [self.TG, 'I'], [t])
        else:                                 # the length of a null array, or a failed cast
            if r.random() < 0.5:
                m.op('getstatic %s/na [I' % self.C, [], ['[I'])
            else:
                m.op('getstatic %s/oa [%s' % (self.C, OBJ), [], ['[' + OBJ])
                m.op('checkcast [I', ['[' + OBJ], ['[I'])
            m.op('arraylength', ['[I'], ['I'])
            if t != 'I':
                m.op(CONV[('I', t)], ['I'], [t])

    def binops(self, t):
        ops = list(BINOPS[t])
        if not self.m.strict and t == 'F':
            ops = ['fadd', 'fsub']
        if not self.m.strict and t == 'D' and self.m.fold:
            ops = ['dadd', 'dsub']
        return ops

    def binop(self, t, opname, lhs, rhs):
        """Emits lhs, rhs (callables pushing the operands) and the operator; a divisor that must
        not throw is made odd."""
        m = self.m
        lhs()
        rhs()
        if opname[1:] in ('shl', 'shr', 'ushr') and t == 'J':
            m.op('l2i', ['J'], ['I'])
            m.op(opname, ['J', 'I'], ['J'])
            return
        m.op(opname, [t, t], [t])

    def expr(self, t, d=2, throw=False):
        m, r = self.m, self.rnd
        if d <= 0 or r.random() < 0.3 or isref(t):
            return self.leaf(t, throw) if not isref(t) else self.ref(t)
        k = r.random()
        if k < 0.5:
            opname = r.choice(self.binops(t))
            safe_div = opname[1:] in ('div', 'rem') and t in 'IJ' and not throw
            left_throw = throw and r.random() < 0.5

            def rhs():
                self.expr(t, d - 1, throw and not left_throw)
                if safe_div:
                    m.op('iconst_1' if t == 'I' else 'lconst_1', [], [t])
                    m.op(PFX[t] + 'or', [t, t], [t])
            self.binop(t, opname, lambda: self.expr(t, d - 1, left_throw), rhs)
        elif k < 0.62:
            self.expr(t, d - 1, throw)
            m.op(PFX[t] + 'neg', [t], [t])
        elif k < 0.85:
            src = r.choice([s for s in PRIMS if s != t])
            if not m.strict and t == 'F' and src == 'D':
                src = 'I'
            self.expr(src, d - 1, throw)
            m.op(CONV[(src, t)], [src], [t])
            if t == 'I' and r.random() < 0.3:
                m.op(r.choice(['i2b', 'i2c', 'i2s']), ['I'], ['I'])
        elif k < 0.93 and t == 'I':
            src = r.choice('JFD')
            self.expr(src, d - 1, throw)
            self.expr(src, d - 1)
            m.op({'J': 'lcmp', 'F': r.choice(['fcmpl', 'fcmpg']), 'D': r.choice(['dcmpl', 'dcmpg'])}[src],
                 [src, src], ['I'])
        else:
            self.call(t, d, throw)

    def call(self, t, d, throw):
        """A call to a helper of another class: static, virtual on G/Q/R objects, interface, or a
        super call from R's own methods."""
        m, r = self.m, self.rnd
        if t != 'I':
            self.expr(t, d - 1, throw)
            m.op('invokestatic %s/id%s(%s)%s' % (self.G, PFX[t], t, t), [t], [t])
            return
        k = r.randint(0, 3)
        if k == 0 or (k == 3 and (m.static or self.owner_is_not_R() or 'super' in WITHOUT)):
            self.expr('I', d - 1, throw)
            m.op('invokestatic %s/st(I)I' % self.K, ['I'], ['I'])
        elif k == 1:
            name = r.choice(['r0', 'r1', 'g0', 'q0'])
            m.op('getstatic %s/%s %s' % (self.C, name, self.static_type(name)), [], [self.static_type(name)])
            self.expr('I', d - 1, throw)
            m.op('invokevirtual %s/%s(I)I' % (self.G, r.choice(['v', 'u'])), [self.TG, 'I'], ['I'])
        elif k == 2:
            m.op('getstatic %s/%s %s' % (self.C, r.choice(['k0', 'k1']), self.TI), [], [self.TI])
            self.expr('I', d - 1, throw)
            m.op('invokeinterface %s/k(I)I 2' % self.I, [self.TI, 'I'], ['I'])
        else:
            # from a method of R: the parent's v, or v named at the grandparent (the lookup still
            # starts at the parent, which overrides it), or u, which only the grandparent declares
            if m.locals.get(0) != self.TR:
                m.op('getstatic %s/r0 %s' % (self.C, self.TR), [], [self.TR])
                self.expr('I', d - 1, throw)
                m.op('invokevirtual %s/v(I)I' % self.G, [self.TG, 'I'], ['I'])
                return
            m.load(0)
            self.expr('I', d - 1, throw)
            named = r.choice([self.Q, self.G])
            m.op('invokespecial %s/%s(I)I' % (named, r.choice(['v', 'u'])), [self.TR, 'I'], ['I'])

    def owner_is_not_R(self):
        return self.m.owner != self.R

    # --- segments: each starts and ends with an empty stack ---
    def segment(self, depth):
        if depth < 2 and self.lshape is None and self.lrnd.random() < 0.25:
            shapes = [f for f, name in ((self.seg_subloop, 'subloop'), (self.seg_handlerloop, 'handlerloop'),
                                        (self.seg_deadloop, 'deadloop'))
                      if name not in WITHOUT and not (name == 'subloop' and 'jsr' in WITHOUT)]
            if shapes:
                self.own_stream(self.lrnd.choice(shapes), depth)
        r = self.rnd
        kinds = [(self.seg_juggle, 3), (self.seg_midexpr, 4), (self.seg_branchstack, 2),
                 (self.seg_switch, 2), (self.seg_handlers, 2), (self.seg_arrays, 2), (self.seg_calls, 2),
                 (self.seg_retype, 1)]
        if depth < 2:
            kinds += [(self.seg_loop, 3), (self.seg_monitor, 1)] + ([(self.seg_jsr, 1)] if 'jsr' not in WITHOUT else [])
        if not self.m.static and depth == 0 and self.m.locals.get(0) == self.TR and 'receiver' not in WITHOUT:
            kinds.append((self.seg_receiver, 1))
        total = sum(w for _, w in kinds)
        x = r.uniform(0, total)
        for f, w in kinds:
            x -= w
            if x <= 0:
                break
        f(depth)

    def body(self, depth, n=None):
        for _ in range(n if n is not None else self.rnd.randint(1, 2)):
            self.segment(depth)

    def seg_juggle(self, depth):
        """A walk over the operand stack: pushes, juggling, operators, stores; drained at the end."""
        m, r = self.m, self.rnd
        for _ in range(r.randint(4, 14)):
            s = m.stack
            top = [words(t) for t in s[-4:]][::-1]    # words of the top values, the top first
            cands = []
            if len(s) < 7:
                cands += ['push'] * 3
            if s:
                cands += ['store', 'consume']
            if top[:1] == [1]:
                cands += ['dup', 'pop']
            if top[:2] == [1, 1]:
                cands += ['dup_x1', 'swap', 'dup2', 'pop2', 'dup2_x1' if top[2:3] == [1] else 'dup_x1']
            if top[:1] == [2]:
                cands += ['dup2', 'pop2']
                if top[1:2] == [1]:
                    cands.append('dup2_x1')
                if top[1:2] == [2]:
                    cands.append('dup2_x2')
            if top[:1] == [1] and (top[1:3] == [1, 1] or top[1:2] == [2]):
                cands.append('dup_x2')
            if top[:2] == [1, 1] and top[2:3] == [2]:
                cands.append('dup2_x2')
            if top[:4] == [1, 1, 1, 1]:
                cands.append('dup2_x2')
            if top[:1] == [2] and top[1:3] == [1, 1]:
                cands.append('dup2_x2')
            if len(s) >= 2 and s[-1] == s[-2] and s[-1] in PRIMS:
                cands += ['binop'] * 2
            if sum(words(t) for t in s) > 12:
                cands = [c for c in cands if c not in ('push',) and not c.startswith('dup')] or ['consume']
            c = r.choice(cands)
            if c == 'push':
                self.expr(r.choice(['I', 'I', 'J', 'F', 'D', self.TG, '[I']), r.randint(0, 2))
            elif c == 'store':
                t = s[-1]
                if t in PRIMS and r.random() < 0.3:
                    self.field_store(t)
                else:
                    m.store(m.pick_store(t), t)
            elif c == 'consume':
                m.consume()
            elif c == 'binop':
                t = s[-1]
                opname = r.choice(self.binops(t))
                if opname[1:] in ('div', 'rem') and t in 'IJ':
                    m.op('iconst_1' if t == 'I' else 'lconst_1', [], [t])
                    m.op(PFX[t] + 'or', [t, t], [t])
                if opname[1:] in ('shl', 'shr', 'ushr') and t == 'J':
                    m.op('l2i', ['J'], ['I'])
                    m.op(opname, ['J', 'I'], ['J'])
                else:
                    m.op(opname, [t, t], [t])
            else:
                self.juggle(c)
        while m.stack:
            if m.stack[-1] in PRIMS and r.random() < 0.3:
                t = m.stack[-1]
                slot = m.pick_store(t)
                m.store(slot, t)
                m.load(slot)
            m.consume()

    def field_store(self, t):
        """The value on top of the stack into a static field or a field of r0 or r1 (their object
        pushed and brought under the value by a swap, or a dup_x2 and a pop for a long or double)."""
        m, r = self.m, self.rnd
        if r.random() < 0.4:
            m.op('putstatic %s/s%s %s' % (self.C, PFX[t], t), [t], [])
            return
        m.op('getstatic %s/%s %s' % (self.C, r.choice(['r0', 'r1']), self.TR), [], [self.TR])
        if cat2(t):
            m.op('dup_x2', [t, self.TR], [self.TR, t, self.TR])
            m.op('pop', [self.TR], [])
        else:
            m.op('swap', [t, self.TR], [self.TR, t])
        m.op('putfield %s/f%s %s' % (self.G, PFX[t], t), [self.TG, t], [])

    def juggle(self, c):
        """Applies a stack instruction to the model."""
        m = self.m
        s = m.stack
        vals = []          # the top values as (type) groups of words
        if c == 'pop':
            m.op('pop', [s[-1]], [])
        elif c == 'pop2':
            m.op('pop2', list(s[-2:]) if words(s[-1]) == 1 else [s[-1]], [])
        elif c == 'swap':
            a, b = s[-2], s[-1]
            m.op('swap', [a, b], [b, a])
        else:
            # the values the instruction copies (1 or 2 words) and those it skips (0, 1 or 2 words)
            ncopy = 2 if c.startswith('dup2') else 1
            nskip = {'': 0, '_x1': 1, '_x2': 2}[c[4 if ncopy == 2 else 3:]]
            i, w = len(s), 0
            while w < ncopy:
                i -= 1
                w += words(s[i])
            copy = s[i:]
            j, w = i, 0
            while w < nskip:
                j -= 1
                w += words(s[j])
            skip = s[j:i]
            assert sum(words(t) for t in copy) == ncopy and sum(words(t) for t in skip) == nskip, (c, s)
            vals = skip + copy
            m.op(c, vals, copy + skip + copy)

    def seg_retype(self, depth):
        """One slot of the pool given values of several types in turn, each read back."""
        m, r = self.m, self.rnd
        slots = [s for s in m.pool if all(m.can_store(s, t) for t in PRIMS)]
        if not slots:
            return self.seg_juggle(depth)
        slot = r.choice(slots)
        for t in r.sample(['I', 'J', 'F', 'D', self.TG, '[J'], r.randint(2, 4)):
            self.expr(t, 1)
            m.store(slot, t)
            if t == 'I' and r.random() < 0.5:
                m.emit('iinc %d %d' % (slot, r.choice([1, -1, 127, -128, 1000, -32768])))
            m.load(slot)
            m.consume()

    def seg_midexpr(self, depth):
        """x = a op b where a or b throws: the handler (or the caller) must see x's old value."""
        m, r = self.m, self.rnd
        t = r.choice(PRIMS)
        slot = m.pick_store(t)
        self.expr(t, 1)
        m.store(slot, t)
        tr = m.try_begin()
        ops = self.binops(t)
        opname = r.choice(ops)
        thrower_left = r.random() < 0.5

        def plain():
            k = r.random()
            if k < 0.4:
                m.load(slot)
            elif k < 0.7:
                self.const(t)
            else:
                self.expr(t, 1)

        def throwing():
            if r.random() < 0.7:
                self.thrower(t)
            else:
                self.expr(t, 2, True)
        if opname[1:] in ('div', 'rem') and t in 'IJ' and not thrower_left and r.random() < 0.5:
            self.binop(t, opname, plain, lambda: self.thrower(t))
        elif thrower_left:
            self.binop(t, opname, throwing, plain)
        else:
            self.binop(t, opname, plain, throwing)
        if r.random() < 0.3:
            m.op(PFX[t] + 'neg', [t], [t])
        m.store(slot, t)
        if r.random() < 0.3:          # more after the store, still in the range
            m.load(slot)
            self.thrower(t) if r.random() < 0.5 else self.const(t)
            m.op(r.choice(['iadd', 'isub']).replace('i', PFX[t], 1), [t, t], [t])
            m.store(slot, t)
        after = m.label()
        m.jump('goto', after)
        m.try_end(tr)
        m.handler([tr], r.choice(['all', 'java/lang/Throwable', 'java/lang/RuntimeException',
                                  'java/lang/Exception', 'java/lang/RuntimeException']))
        m.consume('!')
        m.load(slot)
        m.consume('h')
        m.place(after)
        m.load(slot)
        m.consume()

    def cond_jump(self, target):
        """A conditional branch to target on values of the parameters and fields."""
        m, r = self.m, self.rnd
        k = r.randint(0, 3)
        if k == 0:
            self.expr('I', 1)
            m.jump(r.choice(['ifeq', 'ifne', 'iflt', 'ifge', 'ifgt', 'ifle']), target, ['I'])
        elif k == 1:
            self.expr('I', 1)
            self.expr('I', 1)
            m.jump(r.choice(['if_icmpeq', 'if_icmpne', 'if_icmplt', 'if_icmpge', 'if_icmpgt', 'if_icmple']),
                   target, ['I', 'I'])
        elif k == 2:
            m.load(m.o_slot)
            m.jump(r.choice(['ifnull', 'ifnonnull']), target, [self.TG])
        else:
            t = r.choice('JFD')
            self.expr(t, 1)
            self.expr(t, 1)
            m.op({'J': 'lcmp', 'F': r.choice(['fcmpl', 'fcmpg']), 'D': r.choice(['dcmpl', 'dcmpg'])}[t],
                 [t, t], ['I'])
            m.jump(r.choice(['ifeq', 'ifne', 'iflt', 'ifge', 'ifgt', 'ifle']), target, ['I'])

    def path_effect(self, effect):
        """Code with the given net effect on the stack: ('push', t) or ('replace', t)."""
        m, r = self.m, self.rnd
        kind, t = effect
        if kind == 'push':
            self.expr(t, r.randint(0, 2))
        else:
            if t in PRIMS:
                self.expr(t, 1)
                opname = r.choice([o for o in self.binops(t) if o[1:] not in ('div', 'rem', 'shl', 'shr', 'ushr')])
                m.op(opname, [t, t], [t])
            else:
                m.op('pop', [t], [])
                self.ref(t)

    def seg_branchstack(self, depth):
        """Values on the operand stack while a branch or a switch picks what is added to them."""
        m, r = self.m, self.rnd
        for _ in range(r.randint(1, 3)):
            self.expr(r.choice(['I', 'J', 'F', 'D', self.TG]), 1)
        for _ in range(r.randint(1, 2)):
            effect = ('replace', m.stack[-1]) if r.random() < 0.4 else ('push', r.choice(['I', 'J', 'D', 'F']))
            join = m.label()
            if r.random() < 0.6:
                other = m.label()
                self.cond_jump(other)
                self.path_effect(effect)
                m.jump('goto', join)
                m.place(other)
                self.path_effect(effect)
            else:
                targets = self.switch_head()
                for lab in targets[1:]:
                    m.place(lab)
                    self.path_effect(effect)
                    m.jump('goto', join)
                m.place(targets[0])
                self.path_effect(effect)
            m.place(join)
        while m.stack:
            m.consume()

    def switch_keys(self):
        r = self.rnd
        k = r.randint(0, 5)
        if k == 0:
            lo = r.randint(-40, 5)
            return list(range(lo, lo + r.randint(1, 8)))
        if k == 1:
            return sorted(set([-2147483648, -2147483647, 2147483647, 2147483646, 0] [:r.randint(1, 5)]))
        if k == 2:
            return sorted(set(r.randint(-100000, 100000) for _ in range(r.randint(1, 6))))
        if k == 3:
            lo = r.choice([2147483647 - 3, -2147483648])
            return list(range(lo, lo + 4))
        if k == 4:
            return [r.choice([-1, 0, 1, 65536, -129])]
        return sorted(set([-5, -3, 0, 7, 8, 64, 1000, -1000][:r.randint(2, 8)]))

    def switch_head(self):
        """A switch on a value of the parameters: the labels [default, case...] to place."""
        m, r = self.m, self.rnd
        keys = self.switch_keys()
        m.load(r.choice([m.p_slot, m.q_slot]))
        bias = r.choice([0, keys[0], keys[-1], keys[len(keys) // 2]])
        if bias:
            m.op('ldc %d' % bias, [], ['I'])
            m.op('iadd', ['I', 'I'], ['I'])
        dflt = m.label()
        labs = [m.label() for _ in keys]
        dense = keys == list(range(keys[0], keys[0] + len(keys)))
        m.op('tableswitch %d %d' % (keys[0], keys[-1]) if dense and r.random() < 0.7 else 'lookupswitch', ['I'], [])
        if m.lines[-1].strip().startswith('tableswitch'):
            for lab in labs:
                m.emit('    ' + lab)
        else:
            for key, lab in zip(keys, labs):
                m.emit('    %d : %s' % (key, lab))
        m.emit('    default : %s' % dflt)
        for lab in labs + [dflt]:
            m.record(lab)
        m.reachable = False
        distinct = []
        for lab in labs:
            if lab not in distinct:
                distinct.append(lab)
        return [dflt] + distinct

    def seg_switch(self, depth):
        """A switch whose cases give a local different values, some falling through."""
        m, r = self.m, self.rnd
        t = r.choice(['I', 'J', 'D'])
        slot = m.pick_store(t)
        self.const(t)
        m.store(slot, t)
        join = m.label()
        targets = self.switch_head()
        order = targets[1:] + [targets[0]]
        for i, lab in enumerate(order):
            m.place(lab)
            self.expr(t, 1)
            if r.random() < 0.3:
                m.load(slot)
                m.op(PFX[t] + 'add', [t, t], [t])
            m.store(slot, t)
            if i + 1 < len(order) and r.random() < 0.3:
                continue             # falls through into the next case
            m.jump('goto', join)
        m.place(join)
        m.load(slot)
        m.consume()

    def seg_handlers(self, depth):
        """Handlers over odd ranges: nested, overlapping, part of a loop, or inside their own range."""
        m, r = self.m, self.rnd
        k = r.randint(0, 3)
        if k == 0:                           # nested, the inner or the outer listed first
            outer = m.try_begin()
            self.body_throwing()
            inner = m.try_begin()
            self.body_throwing()
            m.try_end(inner)
            self.body_throwing()
            after = m.label()
            m.jump('goto', after)
            m.try_end(outer)
            pairs = [(inner, 'java/lang/NullPointerException'), (outer, r.choice(['all', 'java/lang/Throwable']))]
            if r.random() < 0.3:
                pairs.reverse()
            for tr, ct in pairs:
                m.handler([tr], ct)
                m.consume('!')
                m.jump('goto', after)
            m.place(after)
        elif k == 1:                         # overlapping, neither inside the other
            a = m.try_begin()
            self.body_throwing()
            b = m.try_begin()
            self.body_throwing()
            m.try_end(a)
            self.body_throwing()
            after = m.label()
            m.jump('goto', after)
            m.try_end(b)
            for tr in r.sample([a, b], 2):
                m.handler([tr], r.choice(CATCHES[:4] + ['java/lang/ArithmeticException']))
                m.consume('!')
                m.jump('goto', after)
            m.place(after)
        elif k == 2:                         # part of a loop: the range ends past the back edge
            self.loop(depth, partial_try=True)
        else:                                # a handler inside its own range, bounded by a count
            c = m.reserve_fresh('I')
            m.op('iconst_0', [], ['I'])
            m.store(c, 'I')
            m.frozen.append({c})
            tr = m.try_begin()
            self.body_throwing()
            after = m.label()
            m.jump('goto', after)
            m.handler([tr], r.choice(['all', 'java/lang/Throwable', 'java/lang/RuntimeException']))
            m.consume('!')
            m.emit('iinc %d 1' % c)
            m.load(c)
            m.op('iconst_3', [], ['I'])
            m.jump('if_icmpge', after, ['I', 'I'])
            self.thrower('I')
            m.consume('r')
            m.jump('goto', after)
            m.try_end(tr)
            m.place(after)
            m.frozen.pop()
            m.load(c)
            m.consume('c')

    def body_throwing(self):
        """A short piece of code in a range that may throw, storing into locals the handler reads."""
        m, r = self.m, self.rnd
        if r.random() < 0.4:
            return self.seg_midexpr(2)
        t = r.choice(PRIMS)
        self.expr(t, 2, True)
        if r.random() < 0.5:
            m.consume()
        else:
            m.store(m.pick_store(t), t)

    def loop(self, depth, partial_try=False):
        """A counted loop (a reserved counter) or an uncounted one (a value shifted until zero),
        its body other segments, at most a few hundred trips."""
        m, r = self.m, self.rnd
        counted = partial_try or r.random() < 0.7
        i = m.reserve_fresh('I')
        if counted:
            m.op('iconst_0', [], ['I'])
        else:
            self.expr('I', 1)
            m.op('iconst_1', [], ['I'])
            m.op('ior', ['I', 'I'], ['I'])
        m.store(i, 'I')
        head, exit_ = m.label(), m.label()
        m.frozen.append(set(m.locals))
        m.fold += 1
        bottom_test = not partial_try and r.random() < 0.4
        n = r.choice([3, 20, 37, 64, 100, 150] if depth == 0 else [2, 5, 11])
        if bottom_test and counted:
            m.place(head)
        else:
            m.place(head)
            m.load(i)
            if counted:
                m.op('ldc %d' % n, [], ['I'])
                m.jump('if_icmpge', exit_, ['I', 'I'])
            else:
                m.jump('ifeq', exit_, ['I'])
        tr = None
        if partial_try:
            self.body(depth + 1, 1)
            tr = m.try_begin()
            self.body_throwing()
        else:
            self.body(depth + 1)
        if counted:
            m.emit('iinc %d %d' % (i, 1))
        else:
            m.load(i)
            m.op('iconst_1', [], ['I'])
            m.op(r.choice(['iushr', 'iushr', 'ishl']), ['I', 'I'], ['I'])
            m.store(i, 'I')
        if bottom_test and counted:
            m.load(i)
            m.op('ldc %d' % n, [], ['I'])
            m.jump('if_icmplt', head, ['I', 'I'])
        else:
            m.jump('goto', head)
        if tr:
            m.try_end(tr)
            m.handler([tr], r.choice(['all', 'java/lang/Throwable', 'java/lang/RuntimeException']))
            m.consume('!')
            m.emit('iinc %d %d' % (i, 1))
            m.jump('goto', head)
        if not (bottom_test and counted):
            m.place(exit_)
        m.fold -= 1
        m.frozen.pop()
        m.load(m.acc)
        m.consume('acc')

    def seg_loop(self, depth):
        self.loop(depth)

    def seg_monitor(self, depth):
        """A monitor held over code that may throw; the handler exits it, then goes on or rethrows."""
        m, r = self.m, self.rnd
        k = r.randint(0, 2)
        if k == 0 and not m.static and m.locals.get(0) == self.TR:
            m.load(0)
        elif k == 1:
            m.load(m.o_slot)          # null for some calls: monitorenter throws
        else:
            name = r.choice(['r0', 'g0', 'k0'])
            m.op('getstatic %s/%s %s' % (self.C, name, self.static_type(name)), [], [OBJ])
        m.stack[-1] = OBJ
        lock = m.reserve_fresh(OBJ)
        m.op('dup', [OBJ], [OBJ, OBJ])
        m.store(lock, OBJ)
        m.op('monitorenter', [OBJ], [])
        tr = m.try_begin()
        self.body(depth + 1, 1)
        m.load(lock)
        m.op('monitorexit', [OBJ], [])
        after = m.label()
        m.jump('goto', after)
        m.try_end(tr)
        m.handler([tr], 'all')
        e = m.reserve_fresh(THR)
        m.store(e, THR)
        m.load(lock)
        m.op('monitorexit', [OBJ], [])
        m.load(e)
        if r.random() < 0.5:
            m.op('athrow', [THR], [])
            m.reachable = False
        else:
            m.consume('!')
            m.jump('goto', after)
        m.place(after)

    def seg_jsr(self, depth):
        """A subroutine (empty, with a handler, or folding a value) called from one or more places,
        in a loop too."""
        m, r = self.m, self.rnd
        sub = Sub(m.label(), m.reserve_fresh('I'))
        sub.body = r.choice(['empty', 'value', 'handler'])
        m.subs.append(sub)
        for _ in range(r.randint(1, 3)):
            if r.random() < 0.3:
                self.jsr_loop(sub)
            else:
                self.jsr_call(sub)
                if r.random() < 0.5:
                    self.segment(2)

    def jsr_call(self, sub):
        m = self.m
        m.emit('jsr %s' % sub.label)
        sub.entries.append(dict(m.locals))
        m.locals = m.after_store(sub.slot, 'ret')
        m.changed()

    def jsr_loop(self, sub):
        m = self.m
        i = m.reserve_fresh('I')
        m.op('iconst_0', [], ['I'])
        m.store(i, 'I')
        # the slot of the return address holds one at the head after the first trip
        self.jsr_call(sub)
        head = m.label()
        m.frozen.append(set(m.locals))
        m.place(head)
        self.jsr_call(sub)
        m.emit('iinc %d 1' % i)
        m.load(i)
        m.op('ldc %d' % self.rnd.choice([5, 30, 90]), [], ['I'])
        m.jump('if_icmplt', head, ['I', 'I'])
        m.frozen.pop()

    def emit_sub(self, sub):
        if sub.own and self.lshape is None:
            return self.own_stream(lambda depth: self.emit_sub(sub), 0)
        m = self.m
        loc = sub.entries[0]
        for e in sub.entries[1:]:
            loc = meet(loc, e)
        m.locals, m.stack, m.reachable = loc, ['ret'], True
        m.lines.append(sub.label + ':')
        m.op('astore %d' % sub.slot, ['ret'], [])
        m.locals = m.after_store(sub.slot, 'ret')
        if sub.body == 'value':
            m.fold += 1
            self.expr('J', 1)
            m.consume()
            m.fold -= 1
        elif sub.body == 'handler':
            m.fold += 1
            tr = m.try_begin()
            self.expr('I', 1, True)
            m.consume()
            back = m.label()
            m.jump('goto', back)
            m.try_end(tr)
            m.handler([tr], 'java/lang/RuntimeException')
            m.consume('!')
            m.place(back)
            m.fold -= 1
        elif sub.body == 'loop':
            self.sub_loop(0)
        m.emit('ret %d' % sub.slot)
        m.reachable = False

    # --- loop shapes: drawn from a stream of their own (lrnd, with labels and tags of their own),
    # so that the rest of a seed's program is what it was before them ---
    def own_stream(self, f, depth):
        """Runs f(depth) with the loop shapes' streams, labels and tags in place of the others."""
        m = self.m
        saved = (self.rnd, m.rnd, self.nrnd, m.ntag, self.nlabel)
        self.rnd = m.rnd = self.lrnd
        self.nrnd = self.lnrnd
        m.ntag, self.nlabel = m.xtag, self.xlabel
        self.lshape = f
        try:
            f(depth)
        finally:
            m.xtag, self.xlabel = m.ntag, self.nlabel
            self.rnd, m.rnd, self.nrnd, m.ntag, self.nlabel = saved
            self.lshape = None

    def seg_subloop(self, depth):
        """A subroutine whose body is a loop (sub_loop), called from one or more places, from
        inside a loop too; the first call's trips enough for a transfer to start in it."""
        m, r = self.m, self.rnd
        sub = Sub(m.label(), m.reserve_fresh('I'))
        sub.body, sub.own = 'loop', True
        m.subs.append(sub)
        for _ in range(r.randint(1, 3)):
            if r.random() < 0.3:
                self.jsr_loop(sub)
            else:
                self.jsr_call(sub)
                if r.random() < 0.4:
                    self.segment(2)

    def sub_loop(self, nest):
        """A loop in a subroutine: counted down from a parameter's low bits or a constant with
        the test at the bottom, or up to a constant with the test at the head; its body folds
        values into the checksum (a local the caller reads after the ret), stores into fields,
        calls, catches what an operand throws, or runs a loop of its own. It writes no local but
        the checksum and its counters: the caller's locals keep their types across the ret."""
        m, r = self.m, self.rnd
        i = m.reserve_fresh('I')
        down = r.random() < 0.6
        if down and r.random() < 0.6:
            m.load(r.choice([m.p_slot, m.q_slot]))
            m.op('bipush %d' % (15 if nest == 0 else 3), [], ['I'])
            m.op('iand', ['I', 'I'], ['I'])
            m.op('iconst_2', [], ['I'])
            m.op('iadd', ['I', 'I'], ['I'])
        elif down:
            m.op('bipush %d' % r.choice([2, 3, 10, 20] if nest == 0 else [2, 3]), [], ['I'])
        else:
            m.op('iconst_0', [], ['I'])
        m.store(i, 'I')
        head, exit_ = m.label(), m.label()
        m.frozen.append(set(m.locals))
        m.fold += 1
        m.place(head)
        n = r.choice([3, 12, 20] if nest == 0 else [2, 4])
        if not down:
            m.load(i)
            m.op('bipush %d' % n, [], ['I'])
            m.jump('if_icmpge', exit_, ['I', 'I'])
        for _ in range(r.randint(1, 3)):
            k = r.randint(0, 5)
            if k <= 1:
                self.expr(r.choice(PRIMS), 2)
                m.consume()
            elif k == 2:
                t = r.choice(PRIMS)
                self.expr(t, 1)
                self.field_store(t)
            elif k == 3:
                self.call('I', 2, False)
                m.consume()
            elif k == 4:
                tr = m.try_begin()
                self.expr(r.choice(PRIMS), 2, True)
                m.consume()
                back = m.label()
                m.jump('goto', back)
                m.try_end(tr)
                m.handler([tr], r.choice(['all', 'java/lang/RuntimeException']))
                m.consume('!')
                m.place(back)
            elif nest == 0:
                self.sub_loop(1)
            else:
                m.load(i)
                m.consume()
        if down:
            m.emit('iinc %d -1' % i)
            m.load(i)
            m.jump('ifgt', head, ['I'])
        else:
            m.emit('iinc %d 1' % i)
            m.jump('goto', head)
            m.place(exit_)
        m.fold -= 1
        m.frozen.pop()

    def seg_handlerloop(self, depth):
        """A handler whose code runs a loop (and now and then calls a subroutine whose body is a
        loop), over a range that throws on every call or on some."""
        m, r = self.m, self.rnd
        tr = m.try_begin()
        if r.random() < 0.5:
            m.op('getstatic %s/na [I' % self.C, [], ['[I'])      # null: throws on every call
            m.op('arraylength', ['[I'], ['I'])
            m.consume()
        else:
            self.body_throwing()
        after = m.label()
        m.jump('goto', after)
        m.try_end(tr)
        m.handler([tr], r.choice(['all', 'java/lang/Throwable', 'java/lang/RuntimeException']))
        m.consume('!')
        if r.random() < 0.3 and 'jsr' not in WITHOUT and 'subloop' not in WITHOUT:
            sub = Sub(m.label(), m.reserve_fresh('I'))
            sub.body, sub.own = 'loop', True
            m.subs.append(sub)
            self.jsr_call(sub)
        self.loop(depth)
        m.jump('goto', after)
        m.place(after)

    def seg_deadloop(self, depth):
        """A loop that never runs: behind a branch on constants, in switch cases no constant key
        reaches, behind a test of a local that keeps its constant, or in such a switch inside a
        do-while that runs once; now and then inside a try region."""
        m, r = self.m, self.rnd
        tr = m.try_begin() if r.random() < 0.4 else None
        k = r.randint(0, 3)
        if k == 0:
            skip = m.label()
            c = r.randint(0, 2)
            if c == 0:
                m.op('iconst_0', [], ['I'])
                m.jump('ifeq', skip, ['I'])
            elif c == 1:
                m.op('iconst_1', [], ['I'])
                m.jump('ifne', skip, ['I'])
            else:
                m.op('bipush 7', [], ['I'])
                m.op('iconst_3', [], ['I'])
                m.jump('if_icmpgt', skip, ['I', 'I'])
            self.loop(depth)
            m.place(skip)
        elif k == 1:
            self.dead_switch(depth)
        elif k == 2:
            x = m.reserve_fresh('I')
            m.op('iconst_0', [], ['I'])
            m.store(x, 'I')
            m.frozen.append({x})
            self.segment(2) if r.random() < 0.5 else None
            skip = m.label()
            m.load(x)
            m.jump('ifeq', skip, ['I'])
            self.loop(depth)
            m.place(skip)
            m.frozen.pop()
        else:
            i = m.reserve_fresh('I')
            m.op('iconst_0', [], ['I'])
            m.store(i, 'I')
            head = m.label()
            m.frozen.append(set(m.locals))
            m.place(head)
            self.dead_switch(depth)
            m.emit('iinc %d 1' % i)
            m.load(i)
            m.op('iconst_1', [], ['I'])
            m.jump('if_icmplt', head, ['I', 'I'])
            m.frozen.pop()
        if tr:
            after = m.label()
            m.jump('goto', after)
            m.try_end(tr)
            m.handler([tr], r.choice(['java/lang/IllegalStateException', 'java/lang/ArithmeticException', 'all']))
            m.consume('!')
            m.place(after)

    def dead_switch(self, depth):
        """A switch on a constant: its cases, which the key never reaches, run loops; the default
        runs other code."""
        m, r = self.m, self.rnd
        key = r.choice([1, 7, -1, 100000])
        keys = sorted(set(r.choice([0, 2, 3, 5, -5, 64, 99999]) for _ in range(r.randint(1, 3))))
        m.op('ldc %d' % key, [], ['I'])
        dflt, join = m.label(), m.label()
        labs = [m.label() for _ in keys]
        dense = keys == list(range(keys[0], keys[0] + len(keys)))
        if dense and r.random() < 0.7:
            m.op('tableswitch %d %d' % (keys[0], keys[-1]), ['I'], [])
            for lab in labs:
                m.emit('    ' + lab)
        else:
            m.op('lookupswitch', ['I'], [])
            for key_, lab in zip(keys, labs):
                m.emit('    %d : %s' % (key_, lab))
        m.emit('    default : %s' % dflt)
        for lab in labs + [dflt]:
            m.record(lab)
        m.reachable = False
        for lab in labs:
            m.place(lab)
            self.loop(depth)
            m.jump('goto', join)
        m.place(dflt)
        if r.random() < 0.5:
            self.segment(2)
        m.place(join)

    def seg_arrays(self, depth):
        """An array of some type made, written, read and shown; with a size, an index or a store
        that fails for some calls."""
        m, r = self.m, self.rnd
        k = r.randint(0, 4)
        e = r.choice(list('ZBCSIJFD') + [OBJ, self.TG, '[I'])
        t = '[' + e
        tr = m.try_begin()
        if k == 0:                                   # multi-dimensional, a size from the arguments
            dims = r.randint(2, 3)
            et = r.choice(['I', 'J', 'D', 'Z', OBJ])
            t = '[' * dims + et
            m.load(m.p_slot if r.random() < 0.5 else m.q_slot)
            m.op('iconst_3', [], ['I'])
            m.op('irem', ['I', 'I'], ['I'])
            for _ in range(dims - 1):
                m.op(r.choice(['iconst_m1', 'iconst_0', 'iconst_1', 'iconst_2', 'iconst_2', 'iconst_3']), [], ['I'])
            m.op('multianewarray %s %d' % (t, dims), ['I'] * dims, [t])
        else:
            m.load(m.p_slot if r.random() < 0.5 else m.q_slot)
            m.op('bipush 7', [], ['I'])
            m.op('iand', ['I', 'I'], ['I'])
            if k == 1:
                m.op('iconst_3', [], ['I'])
                m.op('isub', ['I', 'I'], ['I'])      # negative for some calls
            self.newarray(t)
        a = m.pick_store(t)
        m.store(a, t)
        if k == 3 and e == OBJ:
            # an Object[] that is a String[]: storing anything else fails
            m.op('iconst_2', [], ['I'])
            m.op('anewarray java/lang/String', ['I'], [t])
            m.store(a, t)
        if k != 0:
            for _ in range(r.randint(1, 3)):
                m.load(a)
                if k == 2:
                    m.load(r.choice([m.p_slot, m.q_slot]))      # out of bounds for some calls
                else:
                    self.expr('I', 1)
                    m.op('iconst_3', [], ['I'])
                    m.op('iand', ['I', 'I'], ['I'])
                if e in ARRAY_OF:
                    self.expr(stack_kind(e), 1)
                    if e == 'Z' and r.random() < 0.5 and 'boolean' not in WITHOUT:
                        m.op('iconst_3', [], ['I'])      # the stored value masked to its low bit
                        m.op('iadd', ['I', 'I'], ['I'])
                    elif e == 'Z' and 'boolean' in WITHOUT:
                        m.op('iconst_1', [], ['I'])
                        m.op('iand', ['I', 'I'], ['I'])
                    m.op('%sastore' % ELEM_OP[e], [t, 'I', stack_kind(e)], [])
                else:
                    self.ref(e if e != OBJ else r.choice([OBJ, self.TG, STR]))
                    m.op('aastore', [t, 'I', OBJ], [])
            if r.random() < 0.5:
                m.load(a)
                m.op('arraylength', [t], ['I'])
                m.consume()
            if e in ARRAY_OF or r.random() < 0.5:
                m.load(a)
                self.expr('I', 1)
                m.op('iconst_3', [], ['I'])
                m.op('iand', ['I', 'I'], ['I'])
                m.op('%saload' % (ELEM_OP[e] if e in ARRAY_OF else 'a'), [t, 'I'], [stack_kind(e) if e in ARRAY_OF else e])
                m.consume()
        if k == 4:                                   # a null array of the type
            m.op('aconst_null', [], [t])
            m.op('arraylength', [t], ['I'])
            m.consume()
        m.load(a)
        m.consume()
        after = m.label()
        m.jump('goto', after)
        m.try_end(tr)
        m.handler([tr], r.choice(['all', 'java/lang/RuntimeException', 'java/lang/Throwable']))
        m.consume('!')
        m.place(after)

    def seg_calls(self, depth):
        """Calls to the other classes' methods: static, virtual, interface, super; some throw."""
        m, r = self.m, self.rnd
        for _ in range(r.randint(1, 3)):
            self.call('I', 2, False)
            m.consume()
        if r.random() < 0.5:
            t = r.choice(PRIMS)
            tr = m.try_begin()
            m.load(m.o_slot)
            m.load(m.q_slot)
            m.op('invokevirtual %s/t%s(I)%s' % (self.G, PFX[t], t), [self.TG, 'I'], [t])
            m.consume()
            after = m.label()
            m.jump('goto', after)
            m.try_end(tr)
            m.handler([tr], r.choice(['java/lang/IllegalStateException', 'java/lang/RuntimeException', 'all']))
            m.consume('!')
            m.place(after)

    def seg_receiver(self, depth):
        """Local 0 of an instance method overwritten (with null for some calls, or another object)
        and the receiver's field read in a later block; then the receiver put back."""
        m, r = self.m, self.rnd
        keep = m.reserve_fresh(self.TR)
        m.load(0)
        m.store(keep, self.TR)
        m.reserved.add(0)
        read = m.label()
        if r.random() < 0.5:
            m.load(m.p_slot)
            m.op('iconst_1', [], ['I'])
            m.op('iand', ['I', 'I'], ['I'])
            m.jump('ifeq', read, ['I'])
        k = r.randint(0, 2)
        if k == 0:
            m.op('aconst_null', [], [self.TR])
        elif k == 1:
            m.op('getstatic %s/r1 %s' % (self.C, self.TR), [], [self.TR])
        else:
            m.op('getstatic %s/nul %s' % (self.C, self.TR), [], [self.TR])
        m.op('astore_0' if r.random() < 0.5 else 'astore 0', [self.TR], [])
        if r.random() < 0.5:
            m.jump('goto', read)
        m.place(read)
        guarded = r.random() < 0.6
        tr = m.try_begin() if guarded else None
        for _ in range(r.randint(1, 2)):
            t = r.choice(PRIMS)
            m.op('aload_0', [], [self.TR])
            m.op('getfield %s/f%s %s' % (self.G, PFX[t], t), [self.TG], [t])
            m.consume()
        if guarded:
            after = m.label()
            m.jump('goto', after)
            m.try_end(tr)
            m.handler([tr], r.choice(['java/lang/NullPointerException', 'all']))
            m.consume('!')
            m.place(after)
        m.load(keep)
        m.op('astore_0', [self.TR], [])
        m.reserved.discard(0)

    # --- methods and classes ---
    def method(self, owner, name, static):
        r = self.rnd
        wide = r.random() < 0.15 and 'wide' not in WITHOUT
        maxl = r.choice([300, 4096, 32767, 32768, 65535]) if wide else 200
        strict = r.random() < 0.5
        m = Meth(self, owner, name, static, strict, maxl, wide)
        self.m = m
        self.body(0, r.randint(2, 4))
        m.load(m.acc)
        m.op('lreturn', ['J'], [])
        m.reachable = False
        for sub in m.subs:
            self.emit_sub(sub)
        if not wide:
            m.maxl = m.hi + r.choice([0, 0, 0, 1, 5, 40])
        self.methods.append(m)
        self.m = None
        return m

    def classes(self):
        out = {}
        statics = [m for m in self.methods if m.static]
        inst = [m for m in self.methods if not m.static]
        out[self.C] = self.class_c(statics)
        out[self.G] = self.class_g()
        out[self.Q] = self.class_q()
        out[self.R] = self.class_r(inst)
        out[self.K] = self.class_k()
        out[self.I] = '.interface public abstract %s\n.super java/lang/Object\n\n' \
                      '.method public abstract k(I)I\n.end method\n' % self.I
        return out

    def class_g(self):
        G = self.G
        s = ['.class public %s' % G, '.super java/lang/Object', '.implements cg/Rt$Val',
             '.field public fi I', '.field public fl J', '.field public ff F', '.field public fd D',
             '.field public fo L%s;' % G, '.field public fa [I'] + self.narrow_fields('') + ['',
             '.method public <init>()V\n  .limit stack 3\n  .limit locals 1\n  aload_0\n'
             '  invokespecial java/lang/Object/<init>()V\n  return\n.end method',
             '.method public v()I\n  .limit stack 2\n  .limit locals 1\n  aload_0\n  getfield %s/fi I\n'
             '  ireturn\n.end method' % G,
             '.method public v(I)I\n  .limit stack 2\n  .limit locals 2\n  iload_1\n  iconst_3\n  imul\n'
             '  iconst_1\n  iadd\n  ireturn\n.end method',
             '.method public u(I)I\n  .limit stack 2\n  .limit locals 2\n  iload_1\n  bipush 100\n  isub\n'
             '  ireturn\n.end method']
        for t in PRIMS:
            s.append('.method public static id%s(%s)%s\n  .limit stack 4\n  .limit locals 2\n  %sload_0\n'
                     '  %sreturn\n.end method' % (PFX[t], t, t, PFX[t], PFX[t]))
            # throws for a negative argument, else a value of the field
            s.append('.method public t%s(I)%s\n  .limit stack 4\n  .limit locals 2\n  iload_1\n  ifge Ok\n'
                     '  new java/lang/IllegalStateException\n  dup\n'
                     '  invokespecial java/lang/IllegalStateException/<init>()V\n  athrow\nOk:\n  aload_0\n'
                     '  getfield %s/f%s %s\n  %sreturn\n.end method' % (PFX[t], t, G, PFX[t], t, PFX[t]))
        return '\n'.join(s) + '\n'

    def class_q(self):
        return '\n'.join([
            '.class public %s' % self.Q, '.super %s' % self.G, '.implements %s' % self.I, '',
            '.method public <init>()V\n  .limit stack 1\n  .limit locals 1\n  aload_0\n'
            '  invokespecial %s/<init>()V\n  return\n.end method' % self.G,
            '.method public v(I)I\n  .limit stack 2\n  .limit locals 2\n  iload_1\n  iconst_5\n  imul\n'
            '  iconst_2\n  iadd\n  ireturn\n.end method',
            '.method public k(I)I\n  .limit stack 2\n  .limit locals 2\n  iload_1\n  bipush 11\n  iadd\n'
            '  ireturn\n.end method']) + '\n'

    def class_r(self, inst):
        s = ['.class public %s' % self.R, '.super %s' % self.Q, '',
             '.method public <init>()V\n  .limit stack 1\n  .limit locals 1\n  aload_0\n'
             '  invokespecial %s/<init>()V\n  return\n.end method' % self.Q,
             '.method public v(I)I\n  .limit stack 2\n  .limit locals 2\n  iload_1\n  bipush 7\n  imul\n'
             '  iconst_3\n  iadd\n  ireturn\n.end method',
             '.method public u(I)I\n  .limit stack 2\n  .limit locals 2\n  iload_1\n  bipush 9\n  ixor\n'
             '  ireturn\n.end method']
        s += [m.text() for m in inst]
        return '\n'.join(s) + '\n'

    def class_k(self):
        return '\n'.join([
            '.class public %s' % self.K, '.super java/lang/Object', '.implements %s' % self.I, '',
            '.method public <init>()V\n  .limit stack 1\n  .limit locals 1\n  aload_0\n'
            '  invokespecial java/lang/Object/<init>()V\n  return\n.end method',
            '.method public k(I)I\n  .limit stack 2\n  .limit locals 2\n  iload_1\n  bipush 13\n  isub\n'
            '  ireturn\n.end method',
            '.method public static st(I)I\n  .limit stack 2\n  .limit locals 1\n  iload_0\n  iload_0\n'
            '  imul\n  bipush 17\n  iadd\n  ireturn\n.end method']) + '\n'

    def narrow_fields(self, kind):
        return ['.field public %sn%s %s' % (kind, f.lower(), f) for f in 'ZBCS'] if self.narrow_used else []

    def class_c(self, statics):
        C, G, R, r = self.C, self.G, self.R, self.rnd
        s = ['.class public %s' % C, '.super java/lang/Object']
        for name in ['r0', 'r1', 'nul', 'g0', 'q0', 'k0', 'k1', 'ia', 'la', 'fa', 'da', 'za', 'ba', 'ca',
                     'sa', 'oa', 'xa', 'na', 'ma']:
            s.append('.field public static %s %s' % (name, self.static_type(name) if name != 'k1' else self.TI))
        for t in PRIMS:
            s.append('.field public static s%s %s' % (PFX[t], t))
        s += self.narrow_fields('static ')
        s.append('')
        # the objects and arrays the methods work on
        ci = ['new %s' % R, 'dup', 'invokespecial %s/<init>()V' % R, 'putstatic %s/r0 %s' % (C, self.TR),
              'new %s' % R, 'dup', 'invokespecial %s/<init>()V' % R, 'putstatic %s/r1 %s' % (C, self.TR),
              'new %s' % G, 'dup', 'invokespecial %s/<init>()V' % G, 'putstatic %s/g0 %s' % (C, self.TG),
              'new %s' % self.Q, 'dup', 'invokespecial %s/<init>()V' % self.Q, 'putstatic %s/q0 %s' % (C, self.TG),
              'new %s' % self.K, 'dup', 'invokespecial %s/<init>()V' % self.K, 'putstatic %s/k0 %s' % (C, self.TI),
              'getstatic %s/q0 %s' % (C, self.TG), 'putstatic %s/k1 %s' % (C, self.TI),
              'getstatic %s/r0 %s' % (C, self.TR), 'getstatic %s/r1 %s' % (C, self.TR),
              'putfield %s/fo L%s;' % (G, G)]
        vals = {'I': ['ldc %d' % v for v in (7, -3, 1000, 2147483647, -2147483648)],
                'J': ['ldc2_w %dL' % v for v in (5, -9, 4294967296, 9223372036854775807, -1)],
                'F': ['ldc %s' % v for v in ('1.5', '-0.25', '100.0', '3.0', '-8.0')],
                'D': ['ldc2_w %sD' % v for v in ('2.5', '-0.125', '1000.0', '7.0', '-3.0')]}
        for obj, off in (('r0', 0), ('r1', 1), ('g0', 2), ('q0', 3)):
            for t in PRIMS:
                ci += ['getstatic %s/%s %s' % (C, obj, self.static_type(obj)), vals[t][off],
                       'putfield %s/f%s %s' % (G, PFX[t], t)]
        for t in PRIMS:
            ci += [vals[t][4], 'putstatic %s/s%s %s' % (C, PFX[t], t)]
        for name, e in (('ia', 'I'), ('la', 'J'), ('fa', 'F'), ('da', 'D'), ('za', 'Z'), ('ba', 'B'),
                        ('ca', 'C'), ('sa', 'S')):
            ci += ['iconst_5', 'newarray %s' % ARRAY_OF[e]]
            for i in range(5):
                v = vals[stack_kind(e)][i] if e in 'IJFD' else 'ldc %d' % [1, -2, 300, 65, 0][i]
                if e == 'Z':
                    v = 'iconst_%d' % (i & 1)
                ci += ['dup', 'iconst_%d' % i, v, '%sastore' % ELEM_OP[e]]
            ci.append('putstatic %s/%s [%s' % (C, name, e))
        ci += ['iconst_3', 'anewarray java/lang/Object', 'dup', 'iconst_0', 'getstatic %s/r0 %s' % (C, self.TR),
               'aastore', 'dup', 'iconst_1', 'ldc "x"', 'aastore', 'putstatic %s/oa [%s' % (C, OBJ),
               'iconst_2', 'anewarray java/lang/String', 'putstatic %s/xa [%s' % (C, OBJ),
               'iconst_2', 'iconst_3', 'multianewarray [[I 2', 'putstatic %s/ma [[I' % C, 'return']
        s.append('.method static <clinit>()V\n  .limit stack 8\n  .limit locals 0\n' +
                 ''.join('  %s\n' % l for l in ci) + '.end method')
        s.append('.method public static main([Ljava/lang/String;)V\n  .limit stack 1\n  .limit locals 1\n'
                 '  invokestatic %s/run()V\n  return\n.end method' % C)
        # the static throwing helpers
        for t in PRIMS:
            s.append('.method public static t%s(I)%s\n  .limit stack 4\n  .limit locals 1\n  iload_0\n'
                     '  ifge Ok\n  new java/lang/IllegalStateException\n  dup\n'
                     '  invokespecial java/lang/IllegalStateException/<init>()V\n  athrow\nOk:\n  iload_0\n'
                     '  %s%sreturn\n.end method' % (PFX[t], t, (CONV[('I', t)] + '\n  ') if t != 'I' else '', PFX[t]))
        s.append(self.driver())
        s += [m.text() for m in statics]
        return '\n'.join(s) + '\n'

    def driver(self):
        """run(): every test method called NREPS times with arguments that make some of its code
        throw, each result (or the exception that left it) printed."""
        C, r = self.C, self.rnd
        pool = [0, 1, -1, 2, 3, 4, 5, 7, -8, 100, 65535, -2147483648, 2147483647]
        lines = []
        catches = []
        n = 0
        for rep in range(NREPS):
            for m in self.methods:
                n += 1
                a, b, h = 'D%da' % n, 'D%db' % n, 'D%dh' % n
                lines += ['%s:' % a]
                if not m.static:
                    lines.append('getstatic %s/%s %s' % (C, 'r0' if rep % 2 == 0 else 'r1', self.TR))
                p, q = r.choice(pool), r.choice(pool)
                o = r.choice(['r0', 'r1', 'g0', 'q0', 'nul'])
                lines += ['ldc %d' % p, 'ldc %d' % q, 'getstatic %s/%s %s' % (C, o, self.static_type(o))]
                if not m.static:
                    lines.append('invokevirtual %s/%s(II%s)J' % (self.R, m.name, self.TG))
                else:
                    lines.append('invokestatic %s/%s(II%s)J' % (C, m.name, self.TG))
                lines += ['ldc "%s/%d"' % (m.name, rep), 'invokestatic %s/pj(J%s)V' % (RT, STR), '%s:' % b,
                          'goto D%dn' % n, '%s:' % h, 'ldc "%s/%d!"' % (m.name, rep),
                          'invokestatic %s/po(%s%s)V' % (RT, OBJ, STR), 'D%dn:' % n]
                catches.append('.catch java/lang/Throwable from %s to %s using %s' % (a, b, h))
        return ('.method public static run()V\n  .limit stack 8\n  .limit locals 1\n' +
                ''.join('  %s\n' % l if not l.endswith(':') else l + '\n' for l in lines) +
                '  return\n' + ''.join(c + '\n' for c in catches) + '.end method')


def generate(seed, nmethods):
    p = Program(seed, nmethods)
    for k in range(nmethods):
        static = p.rnd.random() < 0.5
        p.method(p.C if static else p.R, 'm%d' % k, static)
    return p


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    seeds = [int(s) for s in argv[1].split(',')]
    out = argv[2]
    nmethods = int(argv[3]) if len(argv) > 3 else 6
    import os
    os.makedirs(os.path.join(out, 'cg'), exist_ok=True)
    for seed in seeds:
        p = generate(seed, nmethods)
        for cls, text in p.classes().items():
            with open(os.path.join(out, cls + '.j'), 'w') as f:
                f.write(text)
        with open(os.path.join(out, 'C%d.methods' % seed), 'w') as f:
            for m in p.methods:
                f.write('{%s}{%s}\n' % (m.owner, m.name))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
