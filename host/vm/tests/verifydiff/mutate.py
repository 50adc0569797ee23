#!/usr/bin/env python3
"""Verification mutants: valid class files with one change inside one method's code, instruction
boundaries kept, at class-file version 46, 49, 50 or 52.

    mutate.py pool POOL --corpus CLASSES [--classgen GEN_CLASSES.PY --seeds "S..." --jasmin J --javac J]
    mutate.py make POOL OUT VERSION SEED[-LAST] [SEED...]
    mutate.py show POOL VERSION SEED

`pool` gathers the programs whose classes are mutated: each package below CLASSES (the corpus
programs) and, for each seed given, the program the class-file generator writes for it (jsr and
ret at version 46, no stack maps), assembled. `make` writes the mutant of each SEED at VERSION
into OUT/m<VERSION>_<SEED>/ (the whole program, moved to that package, the mutated class at
VERSION, the others as they were) and prints one line per mutant: its class name, then what was
changed. A mutant is drawn from its version and seed alone (and the pool): the same pool, version
and seed write the same bytes. `show` prints what one mutant changes.

The changes (kinds):
  opcode    an instruction's opcode swapped for another of the same length (mostly of its
            family, often of one whose operands have the same types)
  local     a local variable index (loads, stores, iinc, ret, their wide and one-byte forms)
  cpool     a constant-pool operand swapped for another entry of the same kind
  branch    a branch or switch target moved (mostly to another instruction's start)
  handler   an exception handler's start, end or handler offset moved
  catch     a handler's catch type swapped for another class entry (or any)
  stackmap  a stack map frame's verification type, offset, local count or stack changed
             (versions 49 to 52; at 49 the reference ignores the table)

Version 46 mutants lose their stack maps; at 49 and above they keep them. A class is mutated at a
version only when nothing in it is new to a later version (dynamic call sites and method handle
constants from 51; interface methods with code, and interface methods called by invokestatic or
invokespecial, from 52; class constants from 49); classes of the class-file generator (no stack
maps) are mutated at 46, 49 and 50 only. `originals` (run.py --originals) are the classes a
version takes, unchanged but for the version.
"""
import os
import random
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import classfile as cf  # noqa: E402

VERSIONS = (46, 49, 50, 52)
KIND_WEIGHTS = (('opcode', 4), ('local', 2), ('cpool', 2), ('branch', 2), ('handler', 1),
                ('catch', 1), ('stackmap', 3))

# Opcode families: a swap stays in the instruction's family most of the time, where the result
# is nearly well-typed; otherwise any opcode of the same length.
FAMILIES = [
    list(range(0x01, 0x10)),                        # constants
    list(range(0x1a, 0x2e)),                        # loads of locals 0-3
    list(range(0x3b, 0x4f)),                        # stores of locals 0-3
    list(range(0x15, 0x1a)) + list(range(0x36, 0x3b)) + [0xa9],   # loads, stores, ret
    list(range(0x2e, 0x36)),                        # element loads
    list(range(0x4f, 0x57)),                        # element stores
    list(range(0x57, 0x60)),                        # stack operations
    list(range(0x60, 0x84)),                        # arithmetic
    list(range(0x85, 0x99)),                        # conversions and compares
    list(range(0xac, 0xb2)),                        # returns
    [0x00, 0xbe, 0xbf, 0xc2, 0xc3],                 # nop, arraylength, athrow, monitors
    list(range(0x99, 0xa9)) + [0xc6, 0xc7],         # branches
    list(range(0xb2, 0xb6)),                        # field access
    list(range(0xb6, 0xb9)),                        # invokes
    [0xbb, 0xbd, 0xc0, 0xc1],                       # class operands
    [0x13, 0x14],                                   # ldc_w, ldc2_w
    [0x10, 0x12, 0xbc],                             # bipush, ldc, newarray
    [0xb9, 0xba], [0xc8, 0xc9],
]
FAMILY_OF = {op: fam for fam in FAMILIES for op in fam}
# Narrower families, of operands of the same types: a swap among them mostly stays well-typed.
NARROW = [
    [0x60, 0x64, 0x68, 0x6c, 0x70, 0x78, 0x7a, 0x7c, 0x7e, 0x80, 0x82],    # int binary operations
    [0x61, 0x65, 0x69, 0x6d, 0x71, 0x7f, 0x81, 0x83],                      # long binary operations
    [0x79, 0x7b, 0x7d],                                                    # long shifts
    [0x62, 0x66, 0x6a, 0x6e, 0x72], [0x63, 0x67, 0x6b, 0x6f, 0x73],        # float, double
    [0x95, 0x96], [0x97, 0x98],                                            # float, double compares
    list(range(0x99, 0x9f)), list(range(0x9f, 0xa5)), [0xa5, 0xa6, 0xc6, 0xc7],   # if*
    [0xa7, 0xa8],                                                          # goto, jsr
    [0x57, 0x58], [0x59, 0x5a, 0x5b, 0x5f], [0x5c, 0x5d, 0x5e],            # pops, dups, dup2s
    [0x2e, 0x33, 0x34, 0x35], [0x4f, 0x54, 0x55, 0x56],                    # int-like elements
    [0x88, 0x8b, 0x8e], [0x85, 0x8c, 0x8f], [0x86, 0x89, 0x90], [0x87, 0x8a, 0x8d],  # conversions
    [0x91, 0x92, 0x93],
    [0xb2, 0xb4], [0xb3, 0xb5], [0xb6, 0xb7, 0xb8], [0xc0, 0xc1],
]
NARROW_OF = {op: fam for fam in NARROW for op in fam}
SAME_LENGTH = {}
for _op in range(0xca):
    if cf.LENGTH[_op]:
        SAME_LENGTH.setdefault(cf.LENGTH[_op], []).append(_op)
WIDE_OPS = list(range(0x15, 0x1a)) + list(range(0x36, 0x3b)) + [0xa9]

# constant-pool operands: opcode -> the tags of its kind
CP_KIND = {0x12: (cf.INTEGER, cf.FLOAT, cf.STRING, cf.CLASS, cf.METHODTYPE, cf.METHODHANDLE),
           0x13: (cf.INTEGER, cf.FLOAT, cf.STRING, cf.CLASS, cf.METHODTYPE, cf.METHODHANDLE),
           0x14: (cf.LONG, cf.DOUBLE),
           0xb2: (cf.FIELDREF,), 0xb3: (cf.FIELDREF,), 0xb4: (cf.FIELDREF,), 0xb5: (cf.FIELDREF,),
           0xb6: (cf.METHODREF, cf.IMETHODREF), 0xb7: (cf.METHODREF, cf.IMETHODREF),
           0xb8: (cf.METHODREF, cf.IMETHODREF), 0xb9: (cf.IMETHODREF, cf.METHODREF),
           0xba: (cf.INVOKEDYNAMIC,), 0xbb: (cf.CLASS,), 0xbd: (cf.CLASS,), 0xc0: (cf.CLASS,),
           0xc1: (cf.CLASS,), 0xc5: (cf.CLASS,)}


class Program:
    """A program of the pool: its folder (holding package/...), its package and its classes
    (paths relative to the folder, sorted)."""

    def __init__(self, root, package):
        self.root, self.package = root, package
        self.name = os.path.basename(root)
        self.classes = sorted(os.path.relpath(os.path.join(d, f), root)
                              for d, _, fs in os.walk(os.path.join(root, package))
                              for f in fs if f.endswith('.class'))


def load_pool(pool):
    progs = []
    for name in sorted(os.listdir(pool)):
        with open(os.path.join(pool, name, 'package')) as f:
            progs.append(Program(os.path.join(pool, name), f.read().strip()))
    return progs


# ---------------------------------------------------------------------------------------------
# which classes a version takes

def newest_feature(c):
    """The lowest class-file version that holds everything class c uses."""
    need = 46
    if any(e is not None and e[0] in (cf.METHODHANDLE, cf.METHODTYPE, cf.INVOKEDYNAMIC,
                                      cf.DYNAMIC) for e in c.cp):
        need = 51
    if c.access & cf.ACC_INTERFACE and any(
            c.code_of(m) is not None and c.utf8(m.name) != '<clinit>' for m in c.methods):
        need = max(need, 52)
    for m in c.methods:
        a = c.code_of(m)
        if a is None:
            continue
        code = cf.Code(a[1])
        for pc, op, _ in cf.instructions(code.code):
            idx = code.code[pc + 1] if op == 0x12 else \
                struct.unpack_from('>H', code.code, pc + 1)[0] if op in (0x13, 0xb7, 0xb8) else None
            tag = c.cp[idx][0] if idx is not None and c.cp[idx] is not None else None
            if tag == cf.CLASS:
                need = max(need, 49)
            elif tag == cf.IMETHODREF:      # an interface's static or super method called
                need = max(need, 52)
    return need


def has_stack_maps(c):
    for m in c.methods:
        a = c.code_of(m)
        if a is not None and any(c.attr_name(x) == 'StackMapTable'
                                 for x in cf.Code(a[1]).attributes):
            return True
    return False


_eligible_cache = {}


def eligible(prog, version, newer=False):
    """The classes of prog that are mutated at version; with newer, also those that use what
    only a later version allows."""
    key = (prog.root, version, newer)
    if key not in _eligible_cache:
        out = []
        for rel in prog.classes:
            with open(os.path.join(prog.root, rel), 'rb') as f:
                c = cf.ClassFile(f.read())
            if not any(c.code_of(m) is not None for m in c.methods):
                continue
            if not newer and newest_feature(c) > version:
                continue
            if version >= 51 and not has_stack_maps(c) and c.major < 50:
                continue
            if prog.package == 'cg' and c.major >= 50:     # the generator's printing helper
                continue
            out.append(rel)
        _eligible_cache[key] = out
    return _eligible_cache[key]


# ---------------------------------------------------------------------------------------------
# the changes

class Change(Exception):
    """Raised when a kind finds nothing to change."""


def pick_other(rng, values, old):
    values = [v for v in values if v != old]
    if not values:
        raise Change()
    return rng.choice(values)


def put(code, at, width, value):
    code[at:at + width] = struct.pack('>b' if width == 1 else '>h' if width == 2 else '>i',
                                      value) if value < 0 else \
        struct.pack('>B' if width == 1 else '>H' if width == 2 else '>I', value)


class Site:
    """One method's code as the kinds see it."""

    def __init__(self, c, m, version):
        self.c, self.m, self.version = c, m, version
        self.attr = c.code_of(m)
        self.code = cf.Code(self.attr[1])
        self.insns = cf.instructions(self.code.code)
        self.starts = [pc for pc, _, _ in self.insns]
        self.map_attr = None
        if version >= 49:
            for a in self.code.attributes:
                if c.attr_name(a) == 'StackMapTable':
                    self.map_attr = a

    def store(self):
        self.attr[1] = self.code.to_bytes()

    def where(self, pc):
        return '%s pc %d' % (self.c.member_name(self.m), pc)

    # -- which instructions each kind can change
    def opcode_sites(self):
        return [(pc, op, n) for pc, op, n in self.insns if op not in (cf.TABLESWITCH, cf.LOOKUPSWITCH)]

    def local_sites(self):
        return [(pc, op, n) for pc, op, n in self.insns
                if op in WIDE_OPS or op == 0x84 or 0x1a <= op <= 0x2d or 0x3b <= op <= 0x4e
                or op == cf.WIDE]

    def cpool_sites(self):
        return [(pc, op, n) for pc, op, n in self.insns if op in CP_KIND]

    def branch_sites(self):
        return [(pc, op, n) for pc, op, n in self.insns if cf.branch_slots(self.code.code, pc, op)]

    def applies(self, kind):
        if kind == 'handler' or kind == 'catch':
            return bool(self.code.handlers)
        if kind == 'stackmap':
            return self.map_attr is not None and bool(cf.read_stack_map(self.map_attr[1]))
        return bool(getattr(self, kind + '_sites')())

    # -- the kinds
    def opcode(self, rng):
        pc, op, n = rng.choice(self.opcode_sites())
        code = self.code.code
        if op == cf.WIDE:
            inner = code[pc + 1]
            if inner == 0x84:
                raise Change()
            new = pick_other(rng, WIDE_OPS, inner)
            code[pc + 1] = new
            return 'opcode %s wide %02x->%02x' % (self.where(pc), inner, new)
        r = rng.random()
        if r < 0.45 and op in NARROW_OF:
            new = pick_other(rng, NARROW_OF[op], op)
        elif r < 0.8 and op in FAMILY_OF:
            new = pick_other(rng, FAMILY_OF[op], op)
        else:
            new = pick_other(rng, SAME_LENGTH[n], op)
        code[pc] = new
        return 'opcode %s %02x->%02x' % (self.where(pc), op, new)

    def new_local(self, rng, old, limit):
        r = rng.random()
        ml = self.code.max_locals
        if r < 0.7 and ml > 0:
            values = range(ml)
        elif r < 0.85:
            values = [max(ml - 1, 0), ml, ml + 1]
        else:
            values = range(limit)
        return pick_other(rng, [v for v in values if v < limit], old)

    def local(self, rng):
        pc, op, n = rng.choice(self.local_sites())
        code = self.code.code
        if 0x1a <= op <= 0x2d or 0x3b <= op <= 0x4e:
            base = 0x1a if op <= 0x2d else 0x3b
            kind, k = divmod(op - base, 4)
            new = base + 4 * kind + pick_other(rng, range(4), k)
            code[pc] = new
            return 'local %s %02x->%02x' % (self.where(pc), op, new)
        if op == cf.WIDE:
            old = struct.unpack_from('>H', code, pc + 2)[0]
            new = self.new_local(rng, old, 65536)
            put(code, pc + 2, 2, new)
        else:
            old = code[pc + 1]
            new = self.new_local(rng, old, 256)
            code[pc + 1] = new
        return 'local %s %d->%d' % (self.where(pc), old, new)

    def cpool(self, rng):
        pc, op, n = rng.choice(self.cpool_sites())
        code = self.code.code
        width = 1 if op == 0x12 else 2
        old = code[pc + 1] if width == 1 else struct.unpack_from('>H', code, pc + 1)[0]
        tags = CP_KIND[op]
        if rng.random() < 0.8 and self.c.cp[old] is not None:
            tags = (self.c.cp[old][0],)
        cands = [i for i in self.c.indexes(*tags) if width == 2 or i < 256]
        new = pick_other(rng, cands, old)
        put(code, pc + 1, width, new)
        return 'cpool %s #%d->#%d' % (self.where(pc), old, new)

    def new_target(self, rng, pc, old):
        r = rng.random()
        if r < 0.8:
            t = pick_other(rng, self.starts, old)
        elif r < 0.9:
            k = self.starts.index(old) if old in self.starts else 0
            t = self.starts[max(0, min(len(self.starts) - 1, k + rng.choice((-2, -1, 1, 2))))]
        elif r < 0.95:
            t = pick_other(rng, [x for x in range(len(self.code.code)) if x not in self.starts]
                           or [len(self.code.code)], old)
        else:
            t = rng.choice((0, pc, len(self.code.code), -1))
        if t == old:
            raise Change()
        return t

    def branch(self, rng):
        pc, op, n = rng.choice(self.branch_sites())
        code = self.code.code
        at, width = rng.choice(cf.branch_slots(code, pc, op))
        off = struct.unpack_from('>h' if width == 2 else '>i', code, at)[0]
        t = self.new_target(rng, pc, pc + off)
        new = t - pc
        if width == 2 and not -32768 <= new <= 32767:
            raise Change()
        put(code, at, width, new)
        return 'branch %s slot %d: %d->%d' % (self.where(pc), at - pc, pc + off, t)

    def handler(self, rng):
        k = rng.randrange(len(self.code.handlers))
        h = self.code.handlers[k]
        field = rng.randrange(3)
        ends = self.starts + [len(self.code.code)]
        if rng.random() < 0.9:
            new = pick_other(rng, ends if field == 1 else self.starts, h[field])
        else:
            new = pick_other(rng, range(len(self.code.code) + 1), h[field])
        old, h[field] = h[field], new
        return 'handler %s entry %d %s %d->%d' % (self.where(0), k, ('start', 'end', 'handler')[field],
                                                  old, new)

    def catch(self, rng):
        k = rng.randrange(len(self.code.handlers))
        h = self.code.handlers[k]
        new = 0 if rng.random() < 0.1 else pick_other(rng, self.c.indexes(cf.CLASS), h[3])
        if new == h[3]:
            raise Change()
        old, h[3] = h[3], new
        return 'catch %s entry %d #%d->#%d' % (self.where(0), k, old, new)

    def random_type(self, rng):
        tag = rng.choice((cf.TOP, cf.INT, cf.FLT, cf.DBL, cf.LNG, cf.NULL, cf.UTHIS, cf.OBJ, cf.OBJ,
                          cf.OBJ, cf.UNINIT))
        if tag == cf.OBJ:
            return (tag, rng.choice(self.c.indexes(cf.CLASS)))
        if tag == cf.UNINIT:
            news = [pc for pc, op, _ in self.insns if op == 0xbb]
            return (tag, rng.choice(news) if news and rng.random() < 0.8 else rng.choice(self.starts))
        return (tag,)

    def stackmap(self, rng):
        frames = cf.read_stack_map(self.map_attr[1])
        k = rng.randrange(len(frames))
        f = frames[k]
        what = rng.choice(('type', 'type', 'type', 'delta', 'drop', 'locals', 'stack'))
        if what == 'type':
            slots = [(2, i) for i in range(len(f[2]) if f[0] != 'chop' else 0)] + \
                [(3, i) for i in range(len(f[3]))]
            if not slots:
                raise Change()
            part, i = rng.choice(slots)
            old = f[part][i]
            f[part][i] = self.random_type(rng)
            if f[part][i] == old:
                raise Change()
            detail = '%s %d %s->%s' % ('local' if part == 2 else 'stack', i, old, f[part][i])
        elif what == 'delta':
            old = f[1]
            f[1] = max(0, old + rng.choice((-3, -2, -1, 1, 2, 3, rng.randrange(-old, 64) or 1)))
            if f[1] == old or f[1] > 65535:
                raise Change()
            if k + 1 < len(frames):     # the frames after it stay where they were
                frames[k + 1][1] -= f[1] - old
                if frames[k + 1][1] < 0:
                    raise Change()
            detail = 'delta %d->%d' % (old, f[1])
        elif what == 'drop':
            del frames[k]
            if k < len(frames):
                frames[k][1] += f[1] + 1
            detail = 'dropped'
        elif what == 'locals':
            if f[0] == 'chop':
                old = f[2]
                f[2] = pick_other(rng, (1, 2, 3), old)
                detail = 'chop %d->%d' % (old, f[2])
            elif f[0] in ('append', 'full') and f[2] and rng.random() < 0.5:
                del f[2][rng.randrange(len(f[2]))]
                if f[0] == 'append' and not f[2]:
                    f[0] = 'same'
                detail = 'local removed'
            elif f[0] in ('append', 'full') and (f[0] == 'full' or len(f[2]) < 3):
                f[2].insert(rng.randint(0, len(f[2])), self.random_type(rng))
                detail = 'local added'
            elif f[0] == 'same':
                f[0], f[2] = 'append', [self.random_type(rng)]
                detail = 'local appended'
            else:
                raise Change()
        else:
            if f[0] == 'same':
                f[0], f[3] = 'same1', [self.random_type(rng)]
                detail = 'stack item added'
            elif f[0] == 'same1':
                f[0], f[3] = 'same', []
                detail = 'stack item removed'
            elif f[0] == 'full' and f[3] and rng.random() < 0.5:
                del f[3][rng.randrange(len(f[3]))]
                detail = 'stack item removed'
            elif f[0] == 'full':
                f[3].insert(rng.randint(0, len(f[3])), self.random_type(rng))
                detail = 'stack item added'
            else:
                raise Change()
        self.map_attr[1] = cf.stack_map_bytes(frames)
        return 'stackmap %s frame %d (%s) %s' % (self.where(0), k, f[0], detail)


# ---------------------------------------------------------------------------------------------
# one mutant

def draw(progs, version, seed):
    """The mutant of seed at version: (program, class path, mutated ClassFile, description)."""
    rng = random.Random('%d:%d' % (version, seed))
    cands = [p for p in progs if eligible(p, version)]
    if version >= 51:
        cands = [p for p in cands if p.package != 'cg']
    for _ in range(100):
        gen = [p for p in cands if p.package == 'cg']
        pool = gen if gen and rng.random() < 0.35 else [p for p in cands if p.package != 'cg'] or gen
        prog = rng.choice(pool)
        rel = rng.choice(eligible(prog, version))
        with open(os.path.join(prog.root, rel), 'rb') as f:
            c = cf.ClassFile(f.read())
        c.major, c.minor = version, 0
        methods = [m for m in c.methods if c.code_of(m) is not None]
        sites = [Site(c, m, version) for m in methods]
        kinds = [(k, w) for k, w in KIND_WEIGHTS if any(s.applies(k) for s in sites)]
        kind = rng.choices([k for k, _ in kinds], [w for _, w in kinds])[0]
        site = rng.choice([s for s in sites if s.applies(kind)])
        try:
            what = getattr(site, kind)(rng)
        except Change:
            continue
        # the change keeps every instruction where it was, and changes something
        after = cf.Code(site.code.to_bytes())
        if [pc for pc, _, _ in cf.instructions(after.code)] != site.starts or \
                site.code.to_bytes() == site.attr[1]:
            raise RuntimeError('version %d seed %d: %s moved an instruction or changed nothing'
                               % (version, seed, what))
        site.store()
        if version < 49:
            for s in sites:
                s.code.attributes = [a for a in s.code.attributes
                                     if c.attr_name(a) != 'StackMapTable']
                s.store()
        return prog, rel, c, what
    raise RuntimeError('no change found for version %d seed %d' % (version, seed))


def mutant_package(version, seed):
    return 'm%d_%d' % (version, seed)


def write_mutant(progs, out, version, seed):
    """Writes the mutant of seed at version below out; returns (class name, description)."""
    prog, rel, c, what = draw(progs, version, seed)
    return write_program(prog, rel, c, out, mutant_package(version, seed)), \
        '%s %s %s' % (prog.name, rel, what)


def originals(progs, version, newer=False):
    """The classes mutated at version (with newer, also those eligible() leaves out for using
    what a later version allows), in order: (program, class path) pairs."""
    return [(p, rel) for p in progs for rel in eligible(p, version, newer)]


def write_original(progs, out, version, k, newer=False):
    """Writes the k-th class of originals(progs, version, newer) unchanged but for its version
    (and stack maps below 49), in package o<version>_<k>; returns (class name, description)."""
    prog, rel = originals(progs, version, newer)[k]
    with open(os.path.join(prog.root, rel), 'rb') as f:
        c = cf.ClassFile(f.read())
    c.major, c.minor = version, 0
    if version < 49:
        for m in c.methods:
            a = c.code_of(m)
            if a is not None:
                code = cf.Code(a[1])
                code.attributes = [x for x in code.attributes if c.attr_name(x) != 'StackMapTable']
                a[1] = code.to_bytes()
    return write_program(prog, rel, c, out, 'o%d_%d' % (version, k)), '%s %s unchanged' % (prog.name, rel)


def write_program(prog, rel, c, out, pkg):
    """Writes prog's classes below out in package pkg, c in place of class rel; returns c's
    class name."""
    for r in prog.classes:
        data = c.to_bytes() if r == rel else open(os.path.join(prog.root, r), 'rb').read()
        dest = os.path.join(out, pkg + r[len(prog.package):])
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        with open(dest, 'wb') as f:
            f.write(cf.rename_package(data, prog.package, pkg))
    return (pkg + rel[len(prog.package):-len('.class')]).replace('/', '.')


def seeds_of(args):
    out = []
    for a in args:
        for part in a.replace(',', ' ').split():
            if '-' in part:
                lo, hi = part.split('-')
                out.extend(range(int(lo), int(hi) + 1))
            else:
                out.append(int(part))
    return out


# ---------------------------------------------------------------------------------------------
# the pool

def make_pool(pool, corpus, classgen=None, seeds=(), jasmin='jasmin', javac='javac'):
    if os.path.exists(pool):
        shutil.rmtree(pool)
    os.makedirs(pool)
    skip = {'malformed', 'missingclass'}       # programs about classes missing or damaged
    for p in sorted(os.listdir(corpus)):
        if p in skip or not os.path.isdir(os.path.join(corpus, p)):
            continue
        dest = os.path.join(pool, 'corpus.' + p)
        shutil.copytree(os.path.join(corpus, p), os.path.join(dest, p))
        with open(os.path.join(dest, 'package'), 'w') as f:
            f.write(p + '\n')
    if not (classgen and seeds):
        return
    with tempfile.TemporaryDirectory() as tmp:
        src, classes = os.path.join(tmp, 'src'), os.path.join(tmp, 'classes')
        subprocess.run(shlex.split(javac) + ['--release', '8', '-nowarn', '-d', classes,
                                             os.path.join(os.path.dirname(classgen), 'Rt.java')],
                       check=True)
        for s in seeds:
            subprocess.run([sys.executable, classgen, str(s), src], check=True,
                           stdout=subprocess.DEVNULL)
        js = sorted(os.path.join(src, 'cg', f) for f in os.listdir(os.path.join(src, 'cg')))
        subprocess.run(shlex.split(jasmin) + ['-d', classes] + js, check=True,
                       stdout=subprocess.DEVNULL)
        made = os.listdir(os.path.join(classes, 'cg'))
        for s in seeds:
            dest = os.path.join(pool, 'classgen.%d' % s, 'cg')
            os.makedirs(dest)
            for f in made:
                if re.fullmatch(r'C%d[A-Z]*\.class|Rt\b.*\.class' % s, f):
                    shutil.copy(os.path.join(classes, 'cg', f), dest)
            with open(os.path.join(pool, 'classgen.%d' % s, 'package'), 'w') as f:
                f.write('cg\n')


def main(argv):
    if len(argv) >= 3 and argv[1] == 'pool':
        import argparse
        ap = argparse.ArgumentParser(prog='mutate.py pool')
        ap.add_argument('pool')
        ap.add_argument('--corpus', required=True)
        ap.add_argument('--classgen')
        ap.add_argument('--seeds', default='')
        ap.add_argument('--jasmin', default='jasmin')
        ap.add_argument('--javac', default='javac')
        a = ap.parse_args(argv[2:])
        make_pool(a.pool, a.corpus, a.classgen, seeds_of([a.seeds]), a.jasmin, a.javac)
        return 0
    if len(argv) >= 6 and argv[1] == 'make':
        progs = load_pool(argv[2])
        for s in seeds_of(argv[5:]):
            name, what = write_mutant(progs, argv[3], int(argv[4]), s)
            print('%s %s' % (name, what))
        return 0
    if len(argv) == 5 and argv[1] == 'show':
        prog, rel, c, what = draw(load_pool(argv[2]), int(argv[3]), int(argv[4]))
        print('%s %s %s' % (prog.name, rel, what))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
