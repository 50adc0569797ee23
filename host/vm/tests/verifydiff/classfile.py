"""Reading and writing class files for the verification mutants: the constant pool, the members
and their attributes, a method's code as instructions (offsets and lengths) and its stack map
frames. Only what the mutator changes is decoded; every other attribute is kept as its bytes."""
import struct

# constant pool tags
UTF8, INTEGER, FLOAT, LONG, DOUBLE, CLASS, STRING = 1, 3, 4, 5, 6, 7, 8
FIELDREF, METHODREF, IMETHODREF, NAMETYPE = 9, 10, 11, 12
METHODHANDLE, METHODTYPE, DYNAMIC, INVOKEDYNAMIC, MODULE, PACKAGE = 15, 16, 17, 18, 19, 20

ACC_STATIC, ACC_ABSTRACT, ACC_NATIVE, ACC_INTERFACE = 0x0008, 0x0400, 0x0100, 0x0200

# Instruction lengths by opcode; 0 for the variable ones (tableswitch, lookupswitch, wide) and
# for the codes no class file may hold.
LENGTH = [1] * 256
for _op in range(0xca, 0x100):
    LENGTH[_op] = 0
for _ops, _n in (((0x10, 0x12, 0xa9, 0xbc), 2), ((0x11, 0x13, 0x14, 0x84, 0xbb, 0xbd, 0xc0, 0xc1,
                                                 0xc6, 0xc7), 3),
                 ((0xc5,), 4), ((0xb9, 0xba, 0xc8, 0xc9), 5), ((0xaa, 0xab, 0xc4), 0)):
    for _op in _ops:
        LENGTH[_op] = _n
for _op in list(range(0x15, 0x1a)) + list(range(0x36, 0x3b)):
    LENGTH[_op] = 2
for _op in list(range(0x99, 0xa9)) + list(range(0xb2, 0xb9)):
    LENGTH[_op] = 3

TABLESWITCH, LOOKUPSWITCH, WIDE = 0xaa, 0xab, 0xc4
BRANCH2 = set(range(0x99, 0xa9)) | {0xc6, 0xc7}     # two-byte offset: if*, goto, jsr, ifnull
BRANCH4 = {0xc8, 0xc9}                              # goto_w, jsr_w


class ClassFile:
    """A class file: cp is a list indexed like the pool (None at 0 and after a long or double),
    each entry (tag, value): value is the str of a Utf8, the number of an Integer, Float, Long or
    Double (Float and Double kept as their raw bits), a tuple of indexes otherwise."""

    def __init__(self, data):
        self.magic, self.minor, self.major = struct.unpack_from('>IHH', data, 0)
        n = struct.unpack_from('>H', data, 8)[0]
        pos = 10
        self.cp = [None] * n
        i = 1
        while i < n:
            tag = data[pos]
            pos += 1
            if tag == UTF8:
                ln = struct.unpack_from('>H', data, pos)[0]
                self.cp[i] = (tag, data[pos + 2:pos + 2 + ln])
                pos += 2 + ln
            elif tag in (INTEGER, FLOAT):
                self.cp[i] = (tag, struct.unpack_from('>I', data, pos)[0])
                pos += 4
            elif tag in (LONG, DOUBLE):
                self.cp[i] = (tag, struct.unpack_from('>Q', data, pos)[0])
                pos += 8
                i += 1
            elif tag in (CLASS, STRING, METHODTYPE, MODULE, PACKAGE):
                self.cp[i] = (tag, struct.unpack_from('>H', data, pos))
                pos += 2
            elif tag == METHODHANDLE:
                self.cp[i] = (tag, struct.unpack_from('>BH', data, pos))
                pos += 3
            elif tag in (FIELDREF, METHODREF, IMETHODREF, NAMETYPE, DYNAMIC, INVOKEDYNAMIC):
                self.cp[i] = (tag, struct.unpack_from('>HH', data, pos))
                pos += 4
            else:
                raise ValueError('constant pool tag %d at entry %d' % (tag, i))
            i += 1
        self.access, self.this_class, self.super_class, nif = struct.unpack_from('>HHHH', data, pos)
        pos += 8
        self.interfaces = list(struct.unpack_from('>%dH' % nif, data, pos))
        pos += 2 * nif
        self.fields, pos = self._members(data, pos)
        self.methods, pos = self._members(data, pos)
        self.attributes, pos = self._attributes(data, pos)

    def _attributes(self, data, pos):
        n = struct.unpack_from('>H', data, pos)[0]
        pos += 2
        out = []
        for _ in range(n):
            name, ln = struct.unpack_from('>HI', data, pos)
            out.append([name, data[pos + 6:pos + 6 + ln]])
            pos += 6 + ln
        return out, pos

    def _members(self, data, pos):
        n = struct.unpack_from('>H', data, pos)[0]
        pos += 2
        out = []
        for _ in range(n):
            access, name, desc = struct.unpack_from('>HHH', data, pos)
            attrs, pos = self._attributes(data, pos + 6)
            out.append(Member(access, name, desc, attrs))
        return out, pos

    def utf8(self, i):
        return self.cp[i][1].decode('utf-8', 'replace')

    def class_name(self, i):
        return self.utf8(self.cp[i][1][0])

    def name(self):
        return self.class_name(self.this_class)

    def indexes(self, *tags):
        return [i for i, e in enumerate(self.cp) if e is not None and e[0] in tags]

    def attr_name(self, attr):
        return self.utf8(attr[0])

    def utf8_index(self, text):
        """The index of Utf8 entry text, added at the end of the pool if missing."""
        raw = text.encode()
        for i, e in enumerate(self.cp):
            if e is not None and e[0] == UTF8 and e[1] == raw:
                return i
        self.cp.append((UTF8, raw))
        return len(self.cp) - 1

    def member_name(self, m):
        return self.utf8(m.name) + self.utf8(m.desc)

    def code_of(self, m):
        for a in m.attributes:
            if self.attr_name(a) == 'Code':
                return a
        return None

    def to_bytes(self):
        out = [struct.pack('>IHHH', self.magic, self.minor, self.major, len(self.cp))]
        for e in self.cp[1:]:
            if e is None:
                continue
            tag, v = e
            if tag == UTF8:
                out.append(struct.pack('>BH', tag, len(v)) + v)
            elif tag in (INTEGER, FLOAT):
                out.append(struct.pack('>BI', tag, v))
            elif tag in (LONG, DOUBLE):
                out.append(struct.pack('>BQ', tag, v))
            elif tag == METHODHANDLE:
                out.append(struct.pack('>BBH', tag, *v))
            else:
                out.append(struct.pack('>B%dH' % len(v), tag, *v))
        out.append(struct.pack('>HHHH', self.access, self.this_class, self.super_class,
                               len(self.interfaces)))
        out.append(struct.pack('>%dH' % len(self.interfaces), *self.interfaces))
        for members in (self.fields, self.methods):
            out.append(struct.pack('>H', len(members)))
            for m in members:
                out.append(struct.pack('>HHH', m.access, m.name, m.desc))
                out.append(attributes_bytes(m.attributes))
        out.append(attributes_bytes(self.attributes))
        return b''.join(out)


class Member:
    def __init__(self, access, name, desc, attributes):
        self.access, self.name, self.desc, self.attributes = access, name, desc, attributes


def attributes_bytes(attrs):
    out = [struct.pack('>H', len(attrs))]
    for name, body in attrs:
        out.append(struct.pack('>HI', name, len(body)) + bytes(body))
    return b''.join(out)


class Code:
    """A Code attribute's body: code is a bytearray, handlers a list of [start, end, handler,
    catch_type], attributes as in ClassFile."""

    def __init__(self, body):
        self.max_stack, self.max_locals, ln = struct.unpack_from('>HHI', body, 0)
        self.code = bytearray(body[8:8 + ln])
        pos = 8 + ln
        n = struct.unpack_from('>H', body, pos)[0]
        pos += 2
        self.handlers = [list(struct.unpack_from('>HHHH', body, pos + 8 * k)) for k in range(n)]
        pos += 8 * n
        self.attributes, _ = ClassFile._attributes(None, body, pos)

    def to_bytes(self):
        out = [struct.pack('>HHI', self.max_stack, self.max_locals, len(self.code)), bytes(self.code),
               struct.pack('>H', len(self.handlers))]
        for h in self.handlers:
            out.append(struct.pack('>HHHH', *h))
        out.append(attributes_bytes(self.attributes))
        return b''.join(out)


def instructions(code):
    """The (offset, opcode, length) of each instruction of code; the length of a wide instruction
    includes its prefix. Stops at an opcode no class file may hold."""
    out = []
    pc = 0
    while pc < len(code):
        op = code[pc]
        n = LENGTH[op]
        if op == TABLESWITCH or op == LOOKUPSWITCH:
            p = (pc + 4) & ~3
            if p + 12 > len(code):
                break
            if op == TABLESWITCH:
                lo, hi = struct.unpack_from('>ii', code, p + 4)
                n = p + 12 + 4 * (hi - lo + 1) - pc
            else:
                npairs = struct.unpack_from('>i', code, p + 4)[0]
                n = p + 8 + 8 * npairs - pc
        elif op == WIDE:
            if pc + 1 >= len(code):
                break
            n = 6 if code[pc + 1] == 0x84 else 4
        if n <= 0 or pc + n > len(code):
            break
        out.append((pc, op, n))
        pc += n
    return out


def branch_slots(code, pc, op):
    """The places of the branch offsets of the instruction at pc: (where, width) pairs, each an
    offset from pc."""
    if op in BRANCH2:
        return [(pc + 1, 2)]
    if op in BRANCH4:
        return [(pc + 1, 4)]
    if op in (TABLESWITCH, LOOKUPSWITCH):
        p = (pc + 4) & ~3
        slots = [(p, 4)]
        if op == TABLESWITCH:
            lo, hi = struct.unpack_from('>ii', code, p + 4)
            slots += [(p + 12 + 4 * k, 4) for k in range(hi - lo + 1)]
        else:
            npairs = struct.unpack_from('>i', code, p + 4)[0]
            slots += [(p + 12 + 8 * k, 4) for k in range(npairs)]
        return slots
    return []


# Stack map frames: each frame is [offset_delta, locals, stack] in the full form, each
# verification type a tuple (tag,) or (tag, operand) for Object (7, cp index) and
# Uninitialized (8, offset). ITEM_* tags follow the class-file format.
TOP, INT, FLT, DBL, LNG, NULL, UTHIS, OBJ, UNINIT = range(9)


def read_type(body, pos):
    tag = body[pos]
    if tag in (OBJ, UNINIT):
        return (tag, struct.unpack_from('>H', body, pos + 1)[0]), pos + 3
    return (tag,), pos + 1


def type_bytes(t):
    return struct.pack('>BH', *t) if len(t) == 2 else struct.pack('>B', t[0])


def read_stack_map(body):
    """The frames of a StackMapTable attribute's body, each (kind, delta, locals, stack) where
    kind is the form it was written in ('same', 'same1', 'chop', 'append', 'full'), chop
    keeping the count of locals dropped in locals."""
    n = struct.unpack_from('>H', body, 0)[0]
    pos = 2
    frames = []
    for _ in range(n):
        ft = body[pos]
        pos += 1
        if ft < 64:
            frames.append(['same', ft, [], []])
        elif ft < 128:
            t, pos = read_type(body, pos)
            frames.append(['same1', ft - 64, [], [t]])
        elif ft < 247:
            raise ValueError('reserved frame type %d' % ft)
        elif ft == 247:
            d = struct.unpack_from('>H', body, pos)[0]
            t, pos = read_type(body, pos + 2)
            frames.append(['same1', d, [], [t]])
        elif ft < 251:
            d = struct.unpack_from('>H', body, pos)[0]
            pos += 2
            frames.append(['chop', d, 251 - ft, []])
        elif ft == 251:
            d = struct.unpack_from('>H', body, pos)[0]
            pos += 2
            frames.append(['same', d, [], []])
        elif ft < 255:
            d = struct.unpack_from('>H', body, pos)[0]
            pos += 2
            locs = []
            for _ in range(ft - 251):
                t, pos = read_type(body, pos)
                locs.append(t)
            frames.append(['append', d, locs, []])
        else:
            d, nl = struct.unpack_from('>HH', body, pos)
            pos += 4
            locs = []
            for _ in range(nl):
                t, pos = read_type(body, pos)
                locs.append(t)
            ns = struct.unpack_from('>H', body, pos)[0]
            pos += 2
            stack = []
            for _ in range(ns):
                t, pos = read_type(body, pos)
                stack.append(t)
            frames.append(['full', d, locs, stack])
    return frames


def stack_map_bytes(frames):
    """A StackMapTable body of frames (as read_stack_map gives them); each frame is written in
    the shortest form of its kind that holds its delta."""
    out = [struct.pack('>H', len(frames))]
    for kind, d, locs, stack in frames:
        if kind == 'same':
            out.append(struct.pack('>B', d) if d < 64 else struct.pack('>BH', 251, d))
        elif kind == 'same1':
            out.append((struct.pack('>B', 64 + d) if d < 64 else struct.pack('>BH', 247, d))
                       + type_bytes(stack[0]))
        elif kind == 'chop':
            out.append(struct.pack('>BH', 251 - locs, d))
        elif kind == 'append':
            out.append(struct.pack('>BH', 251 + len(locs), d) + b''.join(map(type_bytes, locs)))
        else:
            out.append(struct.pack('>BHH', 255, d, len(locs)) + b''.join(map(type_bytes, locs))
                       + struct.pack('>H', len(stack)) + b''.join(map(type_bytes, stack)))
    return b''.join(out)


def rename_package(data, old, new):
    """The class file data with every class of package old (and its subpackages) moved to
    package new: class names, descriptors and signatures in its Utf8 entries are rewritten
    ("old/X" at the start of an entry, "Lold/X" anywhere). Only the constant pool changes."""
    cf_head = struct.unpack_from('>H', data, 8)[0]
    pos = 10
    out = [data[:10]]
    i = 1
    o1, o2 = (old + '/').encode(), ('L' + old + '/').encode()
    n1, n2 = (new + '/').encode(), ('L' + new + '/').encode()
    while i < cf_head:
        tag = data[pos]
        if tag == UTF8:
            ln = struct.unpack_from('>H', data, pos + 1)[0]
            s = data[pos + 3:pos + 3 + ln]
            if o1 in s:
                s2 = s.replace(o2, n2)
                if s2.startswith(o1):
                    s2 = n1 + s2[len(o1):]
                s = s2
            out.append(struct.pack('>BH', UTF8, len(s)) + s)
            pos += 3 + ln
        else:
            ln = {INTEGER: 4, FLOAT: 4, LONG: 8, DOUBLE: 8, CLASS: 2, STRING: 2, METHODTYPE: 2,
                  MODULE: 2, PACKAGE: 2, METHODHANDLE: 3}.get(tag, 4)
            out.append(data[pos:pos + 1 + ln])
            pos += 1 + ln
            if tag in (LONG, DOUBLE):
                i += 1
        i += 1
    out.append(data[pos:])
    return b''.join(out)
