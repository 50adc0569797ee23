// The effect of each instruction on the verifier's frame: what it pops, of which types, and what
// it pushes. The instructions whose operands have fixed types are rows of one table (OPS); the
// others (locals, arrays, the stack shuffles, fields, calls, objects) have a function each below.
// Control flow (branch targets, jsr and ret, handlers) is the drivers'; this module only says
// where an instruction may go.
#include "verify.h"

#include <cstring>

namespace vm::verify {

namespace {

// Name and, for the instructions whose operand types are fixed, their effect: the types popped
// (bottom first) ">" the type pushed. I F J D are int, float, long, double; A a reference (the
// checker takes an uninitialized one too, inference only null, a class or an array); R any
// reference, uninitialized ones included, in both; N null.
struct OpInfo {
    const char *name;
    const char *effect;
};
const OpInfo OPS[202] = {
    {"nop", ">"}, {"aconst_null", ">N"}, {"iconst_m1", ">I"}, {"iconst_0", ">I"}, {"iconst_1", ">I"},
    {"iconst_2", ">I"}, {"iconst_3", ">I"}, {"iconst_4", ">I"}, {"iconst_5", ">I"}, {"lconst_0", ">J"},
    {"lconst_1", ">J"}, {"fconst_0", ">F"}, {"fconst_1", ">F"}, {"fconst_2", ">F"}, {"dconst_0", ">D"},
    {"dconst_1", ">D"}, {"bipush", ">I"}, {"sipush", ">I"}, {"ldc", nullptr}, {"ldc_w", nullptr},
    {"ldc2_w", nullptr}, {"iload", nullptr}, {"lload", nullptr}, {"fload", nullptr}, {"dload", nullptr},
    {"aload", nullptr}, {"iload_0", nullptr}, {"iload_1", nullptr}, {"iload_2", nullptr},
    {"iload_3", nullptr}, {"lload_0", nullptr}, {"lload_1", nullptr}, {"lload_2", nullptr},
    {"lload_3", nullptr}, {"fload_0", nullptr}, {"fload_1", nullptr}, {"fload_2", nullptr},
    {"fload_3", nullptr}, {"dload_0", nullptr}, {"dload_1", nullptr}, {"dload_2", nullptr},
    {"dload_3", nullptr}, {"aload_0", nullptr}, {"aload_1", nullptr}, {"aload_2", nullptr},
    {"aload_3", nullptr}, {"iaload", nullptr}, {"laload", nullptr}, {"faload", nullptr},
    {"daload", nullptr}, {"aaload", nullptr}, {"baload", nullptr}, {"caload", nullptr},
    {"saload", nullptr}, {"istore", nullptr}, {"lstore", nullptr}, {"fstore", nullptr},
    {"dstore", nullptr}, {"astore", nullptr}, {"istore_0", nullptr}, {"istore_1", nullptr},
    {"istore_2", nullptr}, {"istore_3", nullptr}, {"lstore_0", nullptr}, {"lstore_1", nullptr},
    {"lstore_2", nullptr}, {"lstore_3", nullptr}, {"fstore_0", nullptr}, {"fstore_1", nullptr},
    {"fstore_2", nullptr}, {"fstore_3", nullptr}, {"dstore_0", nullptr}, {"dstore_1", nullptr},
    {"dstore_2", nullptr}, {"dstore_3", nullptr}, {"astore_0", nullptr}, {"astore_1", nullptr},
    {"astore_2", nullptr}, {"astore_3", nullptr}, {"iastore", nullptr}, {"lastore", nullptr},
    {"fastore", nullptr}, {"dastore", nullptr}, {"aastore", nullptr}, {"bastore", nullptr},
    {"castore", nullptr}, {"sastore", nullptr}, {"pop", nullptr}, {"pop2", nullptr}, {"dup", nullptr},
    {"dup_x1", nullptr}, {"dup_x2", nullptr}, {"dup2", nullptr}, {"dup2_x1", nullptr},
    {"dup2_x2", nullptr}, {"swap", nullptr}, {"iadd", "II>I"}, {"ladd", "JJ>J"}, {"fadd", "FF>F"},
    {"dadd", "DD>D"}, {"isub", "II>I"}, {"lsub", "JJ>J"}, {"fsub", "FF>F"}, {"dsub", "DD>D"},
    {"imul", "II>I"}, {"lmul", "JJ>J"}, {"fmul", "FF>F"}, {"dmul", "DD>D"}, {"idiv", "II>I"},
    {"ldiv", "JJ>J"}, {"fdiv", "FF>F"}, {"ddiv", "DD>D"}, {"irem", "II>I"}, {"lrem", "JJ>J"},
    {"frem", "FF>F"}, {"drem", "DD>D"}, {"ineg", "I>I"}, {"lneg", "J>J"}, {"fneg", "F>F"}, {"dneg", "D>D"},
    {"ishl", "II>I"}, {"lshl", "JI>J"}, {"ishr", "II>I"}, {"lshr", "JI>J"}, {"iushr", "II>I"},
    {"lushr", "JI>J"}, {"iand", "II>I"}, {"land", "JJ>J"}, {"ior", "II>I"}, {"lor", "JJ>J"},
    {"ixor", "II>I"}, {"lxor", "JJ>J"}, {"iinc", nullptr}, {"i2l", "I>J"}, {"i2f", "I>F"}, {"i2d", "I>D"},
    {"l2i", "J>I"}, {"l2f", "J>F"}, {"l2d", "J>D"}, {"f2i", "F>I"}, {"f2l", "F>J"}, {"f2d", "F>D"},
    {"d2i", "D>I"}, {"d2l", "D>J"}, {"d2f", "D>F"}, {"i2b", "I>I"}, {"i2c", "I>I"}, {"i2s", "I>I"},
    {"lcmp", "JJ>I"}, {"fcmpl", "FF>I"}, {"fcmpg", "FF>I"}, {"dcmpl", "DD>I"}, {"dcmpg", "DD>I"},
    {"ifeq", "I>"}, {"ifne", "I>"}, {"iflt", "I>"}, {"ifge", "I>"}, {"ifgt", "I>"}, {"ifle", "I>"},
    {"if_icmpeq", "II>"}, {"if_icmpne", "II>"}, {"if_icmplt", "II>"}, {"if_icmpge", "II>"},
    {"if_icmpgt", "II>"}, {"if_icmple", "II>"}, {"if_acmpeq", "AA>"}, {"if_acmpne", "AA>"}, {"goto", ">"},
    {"jsr", nullptr}, {"ret", nullptr}, {"tableswitch", "I>"}, {"lookupswitch", "I>"},
    {"ireturn", nullptr}, {"lreturn", nullptr}, {"freturn", nullptr}, {"dreturn", nullptr},
    {"areturn", nullptr}, {"return", nullptr}, {"getstatic", nullptr}, {"putstatic", nullptr},
    {"getfield", nullptr}, {"putfield", nullptr}, {"invokevirtual", nullptr}, {"invokespecial", nullptr},
    {"invokestatic", nullptr}, {"invokeinterface", nullptr}, {"invokedynamic", nullptr}, {"new", nullptr},
    {"newarray", nullptr}, {"anewarray", nullptr}, {"arraylength", nullptr}, {"athrow", nullptr},
    {"checkcast", nullptr}, {"instanceof", nullptr}, {"monitorenter", "A>"}, {"monitorexit", "A>"},
    {"wide", nullptr}, {"multianewarray", nullptr}, {"ifnull", "R>"}, {"ifnonnull", "R>"}, {"goto_w", ">"},
    {"jsr_w", nullptr}};

enum : unsigned {
    OP_LDC = 18, OP_LDC_W = 19, OP_LDC2_W = 20, OP_ILOAD = 21, OP_ALOAD = 25, OP_ILOAD_0 = 26, OP_ALOAD_3 = 45,
    OP_IALOAD = 46, OP_SALOAD = 53, OP_ISTORE = 54, OP_ASTORE = 58, OP_ISTORE_0 = 59, OP_ASTORE_3 = 78,
    OP_IASTORE = 79, OP_SASTORE = 86, OP_POP = 87, OP_POP2 = 88, OP_DUP = 89, OP_DUP_X1 = 90, OP_DUP_X2 = 91,
    OP_DUP2 = 92, OP_DUP2_X1 = 93, OP_DUP2_X2 = 94, OP_SWAP = 95, OP_IINC = 132, OP_IFEQ = 153, OP_GOTO = 167,
    OP_JSR = 168, OP_RET = 169, OP_TABLESWITCH = 170, OP_LOOKUPSWITCH = 171, OP_IRETURN = 172, OP_RETURN = 177,
    OP_GETSTATIC = 178, OP_PUTSTATIC = 179, OP_GETFIELD = 180, OP_PUTFIELD = 181, OP_INVOKEVIRTUAL = 182,
    OP_INVOKESPECIAL = 183, OP_INVOKESTATIC = 184, OP_INVOKEINTERFACE = 185, OP_INVOKEDYNAMIC = 186, OP_NEW = 187,
    OP_NEWARRAY = 188, OP_ANEWARRAY = 189, OP_ARRAYLENGTH = 190, OP_ATHROW = 191, OP_CHECKCAST = 192,
    OP_INSTANCEOF = 193, OP_WIDE = 196, OP_MULTIANEWARRAY = 197, OP_IFNULL = 198, OP_IFNONNULL = 199,
    OP_GOTO_W = 200, OP_JSR_W = 201,
};

Kind kind_of_letter(char c) {
    return c == 'I' ? Kind::Int : c == 'J' ? Kind::Long : c == 'F' ? Kind::Float : Kind::Double;
}
// the kinds of the typed load and store families, in opcode order: i l f d a
const Kind FAMILY[5] = {Kind::Int, Kind::Long, Kind::Float, Kind::Double, Kind::Ref};

[[noreturn]] void not_reference(const Method &m, const Frame &f, const char *infer) {
    bad_stack(m, f, f.stack.size() - 1, "reference type", infer);
}

// Pops a reference the instruction uses as an object of type `want` (any reference the dialect
// allows here when null). Inference refuses a value that is no initialized object with
// `not_object` and an object of another class with `wrong_class`; the checker refuses whatever is
// not assignable to `want` with its first line `first` (naming the constant-pool entry
// `pool_index` when there is one).
VType pop_object(Method &m, Frame &f, const VType *want, const char *not_object, const char *wrong_class,
                 const char *first = "Bad type on operand stack", int pool_index = -1) {
    VType t = top(m, f);
    size_t i = f.stack.size() - 1;
    if (m.dialect == Dialect::Infer) {
        if (!is_object(t.kind)) {
            refuse_infer(m, not_object);
        }
        if (want && !assignable(Dialect::Infer, t, *want)) {
            refuse_infer(m, wrong_class);
        }
    } else if (want ? !assignable(Dialect::Check, t, *want) : !is_reference(t.kind)) {
        std::string origin = pool_index >= 0 ? " (constant pool " + std::to_string(pool_index) + ")" : "";
        bad_stack(m, f, i, want ? type_name(*want) + origin : std::string("reference type"), "", first);
    }
    f.stack.pop_back();
    return t;
}

void simple(Method &m, Frame &f, const char *effect) {
    const char *gt = strchr(effect, '>');
    for (const char *q = gt; q-- > effect;) {
        if (*q == 'A' || *q == 'R') {
            const VType &t = top(m, f);
            bool ok = *q == 'R' || m.dialect == Dialect::Check ? is_reference(t.kind) : is_object(t.kind);
            if (!ok) {
                not_reference(m, f, "Expecting to find object/array on stack");
            }
            f.stack.pop_back();
        } else {
            pop_kind(m, f, kind_of_letter(*q));
        }
    }
    if (gt[1] == 'N') {
        push(m, f, vt(Kind::Null));
    } else if (gt[1]) {
        push(m, f, vt(kind_of_letter(gt[1])));
    }
}

// ----- constants and locals -------------------------------------------------------------------

void ldc(Method &m, Frame &f, unsigned idx) {
    switch (CONSTANT_POOL_TYPE_TABLE_GET_TYPE(m.cp, idx)) {
    case CONSTANT_Integer: return push(m, f, vt(Kind::Int));
    case CONSTANT_Float: return push(m, f, vt(Kind::Float));
    case CONSTANT_Long: return push(m, f, vt(Kind::Long));
    case CONSTANT_Double: return push(m, f, vt(Kind::Double));
    case CONSTANT_String: return push(m, f, vt_class("java/lang/String"));
    case CONSTANT_Class: return push(m, f, vt_class("java/lang/Class"));
    case CONSTANT_MethodType: return push(m, f, vt_class("java/lang/invoke/MethodType"));
    default: return push(m, f, vt_class("java/lang/invoke/MethodHandle"));
    }
}

void store_from_stack(Method &m, Frame &f, unsigned n, Kind k) {
    if (k != Kind::Ref) {
        return store(m, f, n, pop_kind(m, f, k));
    }
    // astore takes any reference, uninitialized ones included, and (inference) a return address
    const VType &t = top(m, f);
    if (!is_reference(t.kind) && !(t.kind == Kind::RetAddr && m.dialect == Dialect::Infer)) {
        not_reference(m, f, "Expecting to find object/array on stack");
    }
    VType v = t;
    f.stack.pop_back();
    store(m, f, n, v);
}

void iinc(Method &m, Frame &f, unsigned n) { read_local(m, f, n, Kind::Int); }

// ret reads a return address; the driver follows it
void ret(Method &m, Frame &f, unsigned n) {
    const VType &t = f.locals[n];
    if (t.kind == Kind::RetAddr) {
        return;
    }
    if (m.dialect == Dialect::Check) {
        refuse_check(m, "Bad instruction: a9", "Error exists in the bytecode");
    }
    // as any other read of a local that holds no return address
    read_local(m, f, n, Kind::RetAddr);
    refuse_infer(m, "Register " + std::to_string(n) + " contains wrong type");
}

// ----- arrays ---------------------------------------------------------------------------------

// The element of each array load and store, in opcode order (iaload .. saload): its
// descriptor, the array type the checker names, and inference's words for the array.
struct ArrayOp {
    char element;
    const char *array;
    const char *infer;
};
const ArrayOp ARRAY_OPS[8] = {
    {'I', "'[I'", "Expecting to find array of ints on stack"},
    {'J', "'[J'", "Expecting to find array of longs on stack"},
    {'F', "'[F'", "Expecting to find array of floats on stack"},
    {'D', "'[D'", "Expecting to find array of doubles on stack"},
    {'L', "reference type", "Expecting to find array of objects or arrays on stack"},
    {'B', "'[B'", "Expecting to find array of bytes or Booleans on stack"},
    {'C', "'[C'", "Expecting to find array of chars on stack"},
    {'S', "'[S'", "Expecting to find array of shorts on stack"},
};

// Pops the array of an element access; null for the null reference.
VType pop_array(Method &m, Frame &f, const ArrayOp &a, unsigned op) {
    VType t = top(m, f);
    if (!is_reference(t.kind)) {
        bad_stack(m, f, f.stack.size() - 1, "reference type", a.infer);
    }
    bool ok = t.kind == Kind::Null;
    if (is_array(t)) {
        char e = t.name[1];
        ok = a.element == 'L' ? (e == 'L' || e == '[') : (e == a.element || (a.element == 'B' && e == 'Z'));
    }
    if (!ok) {
        std::string first = std::string("Bad type on operand stack in ") + OPS[op].name;
        if (a.element == 'B') { // of two array types, the checker names neither
            refuse(m, a.infer, first,
                   "Invalid type: " + type_name(t) + " (current frame, stack[" + std::to_string(f.stack.size() - 1) + "])");
        }
        bad_stack(m, f, f.stack.size() - 1, a.array, a.infer, first);
    }
    f.stack.pop_back();
    return t;
}

void array_load(Method &m, Frame &f, unsigned op) {
    const ArrayOp &a = ARRAY_OPS[op - OP_IALOAD];
    pop_kind(m, f, Kind::Int);
    VType arr = pop_array(m, f, a, op);
    if (a.element == 'L') {
        push(m, f, arr.kind == Kind::Null ? vt(Kind::Null) : component_of(arr));
    } else {
        const char d[2] = {a.element, 0};
        const char *p = d;
        push(m, f, descriptor_type(p));
    }
}

void array_store(Method &m, Frame &f, unsigned op) {
    const ArrayOp &a = ARRAY_OPS[op - OP_IASTORE];
    if (a.element == 'L') {
        VType object = vt_class("java/lang/Object");
        pop_object(m, f, &object, "Expecting to find object/array on stack", "");
    } else {
        const char d[2] = {a.element, 0};
        const char *p = d;
        pop_kind(m, f, descriptor_type(p).kind);
    }
    pop_kind(m, f, Kind::Int);
    pop_array(m, f, a, op);
}

// ----- the stack shuffles -------------------------------------------------------------------

// pop, pop2, dup and friends, swap: one-word values popped one at a time, a long or double
// whole, so that none is split or reordered half by half.
void shuffle(Method &m, Frame &f, unsigned op) {
    VType a, b, c, d, w[2], x[2];
    auto put = [&](std::initializer_list<VType> ts) {
        for (const VType &t : ts) {
            if (f.stack.size() >= m.mb->maxstack) {
                refuse(m, "Stack size too large", "Operand stack overflow", "Exceeded max stack size.");
            }
            f.stack.push_back(t);
        }
    };
    switch (op) {
    case OP_POP: pop_cat1(m, f); return;
    case OP_POP2:
        if (top_is_cat1(f)) {
            pop_cat1(m, f);
            pop_cat1(m, f);
        } else {
            pop_cat2(m, f, w);
        }
        return;
    case OP_DUP: a = pop_cat1(m, f); return put({a, a});
    case OP_DUP_X1: a = pop_cat1(m, f); b = pop_cat1(m, f); return put({a, b, a});
    case OP_DUP_X2:
        a = pop_cat1(m, f);
        if (top_is_cat1(f)) {
            b = pop_cat1(m, f);
            c = pop_cat1(m, f);
            return put({a, c, b, a});
        }
        pop_cat2(m, f, w);
        return put({a, w[0], w[1], a});
    case OP_DUP2:
        if (top_is_cat1(f)) {
            a = pop_cat1(m, f);
            b = pop_cat1(m, f);
            return put({b, a, b, a});
        }
        pop_cat2(m, f, w);
        return put({w[0], w[1], w[0], w[1]});
    case OP_DUP2_X1:
        if (top_is_cat1(f)) {
            a = pop_cat1(m, f);
            b = pop_cat1(m, f);
            c = pop_cat1(m, f);
            return put({b, a, c, b, a});
        }
        pop_cat2(m, f, w);
        c = pop_cat1(m, f);
        return put({w[0], w[1], c, w[0], w[1]});
    case OP_DUP2_X2:
        if (top_is_cat1(f)) {
            a = pop_cat1(m, f);
            b = pop_cat1(m, f);
            if (top_is_cat1(f)) {
                c = pop_cat1(m, f);
                d = pop_cat1(m, f);
                return put({b, a, d, c, b, a});
            }
            pop_cat2(m, f, x);
            return put({b, a, x[0], x[1], b, a});
        }
        pop_cat2(m, f, w);
        if (top_is_cat1(f)) {
            c = pop_cat1(m, f);
            d = pop_cat1(m, f);
            return put({w[0], w[1], d, c, w[0], w[1]});
        }
        pop_cat2(m, f, x);
        return put({w[0], w[1], x[0], x[1], w[0], w[1]});
    default: // swap
        a = pop_cat1(m, f);
        b = pop_cat1(m, f);
        return put({a, b});
    }
}

// ----- fields and calls ---------------------------------------------------------------------

struct MemberRef {
    unsigned class_index;
    const char *cls;
    const char *name;
    const char *desc;
};

MemberRef member_ref(const Method &m, unsigned idx) {
    unsigned ci = m.cp[idx].u >> 16, nat = m.cp[idx].u & 0xFFFF;
    return {ci, cp_class_name(m, ci), m.cp[m.cp[nat].u >> 16].cp, m.cp[m.cp[nat].u & 0xFFFF].cp};
}

bool same_package(const char *a, const char *b) {
    const char *sa = strrchr(a, '/'), *sb = strrchr(b, '/');
    size_t la = sa ? size_t(sa - a) : 0, lb = sb ? size_t(sb - b) : 0;
    return la == lb && !strncmp(a, b, la);
}

// Whether the member that `r` names is protected, declared in another package, and reached
// through a superclass of the current class: then the object it is used on must be of the
// current class (or a subclass).
bool protected_access(const Method &m, const MemberRef &r, bool method) {
    ClassClass *c = m.cb->superclass;
    while (c && strcmp(c->name, r.cls)) {
        c = c->superclass;
    }
    if (!c) {
        return false;
    }
    const fieldblock *member = nullptr;
    if (method) {
        if (MethodBlock *mb = find_method(c, r.name, r.desc)) {
            member = &mb->member;
        }
    } else {
        member = find_field(c, r.name, r.desc);
    }
    return member && (member->access & ACC_PROTECTED) && !same_package(member->clazz->name, m.cb->name);
}

void check_protected(Method &m, const Frame &f, const MemberRef &r, bool method, const VType &object, size_t slot,
                     unsigned op) {
    if (is_array(object) || !protected_access(m, r, method)) {
        return;
    }
    if (!assignable(m.dialect, object, vt_class(m.cb->name))) {
        bad_stack(m, f, slot, type_name(vt_class(m.cb->name)), "Bad access to protected data",
                  std::string("Bad access to protected data in ") + OPS[op].name);
    }
}

// Pops a value of field or argument type t; `wrong_class` is inference's words for a reference
// of the wrong class.
void pop_value(Method &m, Frame &f, const VType &t, const char *wrong_class) {
    if (t.kind == Kind::Ref) {
        pop_object(m, f, &t, "Expecting to find object/array on stack", wrong_class);
    } else {
        pop_kind(m, f, t.kind);
    }
}

void field(Method &m, Frame &f, unsigned op, unsigned idx) {
    MemberRef r = member_ref(m, idx);
    const char *d = r.desc;
    VType t = descriptor_type(d);
    if (op == OP_GETSTATIC) {
        return push(m, f, t);
    }
    // a constructor sets its own class's fields before it calls the super constructor (and,
    // to inference, may store its receiver there as an object of its class)
    const FieldBlock *own = find_field(m.cb, r.name, r.desc);
    bool own_field = !strcmp(r.cls, m.cb->name) && own && own->clazz == m.cb;
    size_t words = is_cat2(t.kind) ? 2 : 1;
    bool on_this = op == OP_PUTFIELD && own_field && f.stack.size() > words &&
                   f.stack[f.stack.size() - 1 - words].kind == Kind::UninitThis;
    if (on_this && m.dialect == Dialect::Infer && f.stack.back().kind == Kind::UninitThis) {
        f.stack.back() = vt_class(m.cb->name);
    }
    if (op == OP_PUTSTATIC || op == OP_PUTFIELD) {
        pop_value(m, f, t, "Bad type in putfield/putstatic");
    }
    if (op == OP_PUTSTATIC) {
        return;
    }
    if (on_this) {
        f.stack.pop_back();
        return;
    }
    VType owner = vt_class(r.cls);
    size_t slot = f.stack.size() - 1;
    bool put = op == OP_PUTFIELD;
    VType object = pop_object(m, f, &owner, "Expecting to find object/array on stack",
                              "Incompatible type for getting or setting field",
                              put ? "Bad type on operand stack in putfield" : "Bad type on operand stack",
                              put ? static_cast<int>(idx) : -1);
    f.stack.push_back(object); // for the message's frame
    check_protected(m, f, r, false, object, slot, op);
    f.stack.pop_back();
    if (op == OP_GETFIELD) {
        push(m, f, t);
    }
}

// Pops the arguments of method descriptor `desc`, last first; returns the result type (Top for
// void).
VType pop_arguments(Method &m, Frame &f, const char *desc) {
    VType args[256];
    unsigned n = 0;
    const char *p = desc + 1;
    while (*p && *p != ')' && n < 256) {
        args[n++] = descriptor_type(p);
    }
    while (n > 0) {
        pop_value(m, f, args[--n], "Incompatible argument to function");
    }
    if (p[1] == 'V') {
        return vt(Kind::Top);
    }
    p++;
    return descriptor_type(p);
}

// Every copy of the uninitialized object `from` becomes `to` once its <init> has run.
void initialize(Frame &f, const VType &from, const VType &to) {
    for (VType &t : f.locals) {
        if (t == from) {
            t = to;
        }
    }
    for (VType &t : f.stack) {
        if (t == from) {
            t = to;
        }
    }
}

bool is_superclass_name(const Method &m, const char *name) {
    for (ClassClass *c = m.cb->superclass; c; c = c->superclass) {
        if (!strcmp(c->name, name)) {
            return true;
        }
    }
    return false;
}

void invoke_init(Method &m, Frame &f, const MemberRef &r, unsigned idx) {
    VType result = pop_arguments(m, f, r.desc);
    (void)result;
    const VType &o = top(m, f);
    size_t slot = f.stack.size() - 1;
    if (o.kind == Kind::Uninit) {
        unsigned ci = u2(m.code + o.pc + 1);
        const char *made = cp_class_name(m, ci);
        if (strcmp(made, r.cls)) {
            refuse(m, "Call to wrong initialization method", "Call to wrong <init> method",
                   "Type '" + std::string(made) + "' (constant pool " + std::to_string(ci) +
                       ") is not assignable to '" + r.cls + "' (constant pool " + std::to_string(idx) + ")");
        }
        VType from = o;
        f.stack.pop_back();
        initialize(f, from, vt_class(r.cls));
        return;
    }
    if (o.kind == Kind::UninitThis) {
        if (strcmp(r.cls, m.cb->name) && !(m.cb->superclass && !strcmp(r.cls, m.cb->superclass->name))) {
            refuse(m, "Call to wrong initialization method", "Bad <init> method call",
                   "Type '" + std::string(r.cls) + "' is not assignable to '" + m.cb->name + "'");
        }
        f.stack.pop_back();
        initialize(f, vt(Kind::UninitThis), vt_class(m.cb->name));
        f.this_uninit = false;
        return;
    }
    if (!is_reference(o.kind)) {
        bad_stack(m, f, slot, "reference type", "Expecting to find unitialized object on stack");
    }
    refuse(m, "Expecting to find unitialized object on stack", "Bad operand type when invoking <init>",
           "Invalid type: " + type_name(o) + " (current frame, stack[" + std::to_string(slot) + "])");
}

// Inference checks a call's operands from the deepest: the receiver (as an object of the
// method's class, then, for invokespecial, of the current class), then each argument in order.
void invoke_inferred(Method &m, Frame &f, unsigned op, const MemberRef &r) {
    VType args[256];
    unsigned n = 0;
    size_t words = op == OP_INVOKESTATIC ? 0 : 1;
    const char *p = r.desc + 1;
    while (*p && *p != ')' && n < 256) {
        args[n] = descriptor_type(p);
        words += is_cat2(args[n++].kind) ? 2 : 1;
    }
    if (f.stack.size() < words) {
        refuse_infer(m, "Unable to pop operand off an empty stack");
    }
    size_t at = f.stack.size() - words;
    VType object;
    if (op != OP_INVOKESTATIC) {
        object = f.stack[at++];
        if (!is_object(object.kind)) {
            refuse_infer(m, "Expecting to find object/array on stack");
        }
        if (!assignable(Dialect::Infer, object, vt_class(r.cls))) {
            refuse_infer(m, "Incompatible object argument for function call");
        }
        if (op == OP_INVOKESPECIAL && !assignable(Dialect::Infer, object, vt_class(m.cb->name))) {
            refuse_infer(m, "Incompatible object argument for invokespecial");
        }
    }
    for (unsigned i = 0; i < n; i++) {
        const VType &want = args[i], &have = f.stack[at];
        if (want.kind == Kind::Ref) {
            if (!is_object(have.kind)) {
                refuse_infer(m, "Expecting to find object/array on stack");
            }
            if (!assignable(Dialect::Infer, have, want)) {
                refuse_infer(m, "Incompatible argument to function");
            }
        } else if (have.kind != want.kind || (is_cat2(want.kind) && f.stack[at + 1].kind != upper_of(want.kind))) {
            refuse_infer(m, std::string("Expecting to find ") + type_name(want) + " on stack");
        }
        at += is_cat2(want.kind) ? 2 : 1;
    }
    f.stack.resize(f.stack.size() - words);
    if (op == OP_INVOKEVIRTUAL && !is_array(object) && protected_access(m, r, true) &&
        !assignable(Dialect::Infer, object, vt_class(m.cb->name))) {
        refuse_infer(m, "Bad access to protected data");
    }
    p++;
    if (*p != 'V') {
        push(m, f, descriptor_type(p));
    }
}

void invoke(Method &m, Frame &f, unsigned op, unsigned idx) {
    if (op == OP_INVOKEDYNAMIC) {
        unsigned nat = m.cp[idx].u & 0xFFFF;
        VType result = pop_arguments(m, f, m.cp[m.cp[nat].u & 0xFFFF].cp);
        if (result.kind != Kind::Top) {
            push(m, f, result);
        }
        return;
    }
    MemberRef r = member_ref(m, idx);
    if (op == OP_INVOKESPECIAL && !strcmp(r.name, "<init>")) {
        return invoke_init(m, f, r, idx);
    }
    VType self = vt_class(m.cb->name);
    if (op == OP_INVOKESPECIAL) {
        bool ok = m.dialect == Dialect::Infer ? (!strcmp(r.cls, m.cb->name) || is_superclass_name(m, r.cls))
                                              : assignable(Dialect::Check, self, vt_class(r.cls));
        if (!ok) {
            refuse(m, "Illegal use of nonvirtual function call",
                   "Bad invokespecial instruction: current class isn't assignable to reference class.",
                   "Error exists in the bytecode");
        }
    }
    if (m.dialect == Dialect::Infer) {
        return invoke_inferred(m, f, op, r);
    }
    VType result = pop_arguments(m, f, r.desc);
    if (op != OP_INVOKESTATIC) {
        VType owner = op == OP_INVOKESPECIAL ? self : vt_class(r.cls);
        size_t slot = f.stack.size() - 1;
        VType object = pop_object(m, f, &owner, "Expecting to find object/array on stack",
                                  op == OP_INVOKESPECIAL ? "Incompatible object argument for invokespecial"
                                                         : "Incompatible object argument for function call");
        if (op == OP_INVOKEVIRTUAL) {
            f.stack.push_back(object);
            check_protected(m, f, r, true, object, slot, op);
            f.stack.pop_back();
        }
    }
    if (result.kind != Kind::Top) {
        push(m, f, result);
    }
}

// ----- objects --------------------------------------------------------------------------------

void new_object(Method &m, Frame &f, unsigned idx) {
    const char *c = cp_class_name(m, idx);
    if (c[0] == '[') {
        refuse(m, "Illegal creation of multi-dimensional array", "Illegal new instruction",
               "Invalid type: '" + std::string(c) + "' (constant pool " + std::to_string(idx) + ")");
    }
    push(m, f, vt_at(Kind::Uninit, m.pc));
}

void multianewarray(Method &m, Frame &f, unsigned idx, unsigned dims) {
    const char *c = cp_class_name(m, idx);
    if (strspn(c, "[") < dims) {
        refuse(m, "Illegal dimension argument", "Illegal dimension in multianewarray instruction: " + std::to_string(dims),
               "Error exists in the bytecode");
    }
    for (unsigned d = 0; d < dims; d++) {
        pop_kind(m, f, Kind::Int);
    }
    push(m, f, vt_class(c));
}

void arraylength(Method &m, Frame &f) {
    const VType &t = top(m, f);
    if (t.kind != Kind::Null && !is_array(t)) {
        refuse(m, "Expecting to find array on stack", "Bad type on operand stack in arraylength",
               "Invalid type: " + type_name(t) + " (current frame, stack[" + std::to_string(f.stack.size() - 1) + "])");
    }
    f.stack.pop_back();
    push(m, f, vt(Kind::Int));
}

void athrow(Method &m, Frame &f) {
    VType throwable = vt_class("java/lang/Throwable");
    pop_object(m, f, &throwable, "Expecting to find object on stack", "Can only throw Throwable objects");
}

void type_test(Method &m, Frame &f, unsigned op, unsigned idx) {
    VType object = vt_class("java/lang/Object");
    pop_object(m, f, &object, "Expecting to find object/array on stack", "");
    push(m, f, op == OP_CHECKCAST ? vt_class(cp_class_name(m, idx)) : vt(Kind::Int));
}

void newarray(Method &m, Frame &f, unsigned atype) {
    static const char *const arrays[] = {"[Z", "[C", "[F", "[D", "[B", "[S", "[I", "[J"};
    pop_kind(m, f, Kind::Int);
    push(m, f, vt_class(arrays[atype - T_BOOLEAN]));
}

// loads, stores, iinc and ret with local index n (wide or not)
void local_op(Method &m, Frame &f, unsigned op, unsigned n) {
    if (op >= OP_ILOAD && op <= OP_ALOAD) {
        load(m, f, n, FAMILY[op - OP_ILOAD]);
    } else if (op >= OP_ISTORE && op <= OP_ASTORE) {
        store_from_stack(m, f, n, FAMILY[op - OP_ISTORE]);
    } else if (op == OP_IINC) {
        iinc(m, f, n);
    } else {
        ret(m, f, n);
    }
}

} // namespace

const char *opcode_name(unsigned op) { return op < 202 ? OPS[op].name : "<illegal>"; }

const char *cp_class_name(const Method &m, unsigned idx) {
    if (m.cp[0].type[idx] & CONSTANT_POOL_ENTRY_RESOLVED) {
        return m.cp[idx].clazz->name;
    }
    return m.cp[m.cp[idx].u].cp;
}

int insn_length(const uint8_t *code, uint32_t len, uint32_t pc) {
    unsigned op = code[pc];
    auto fits = [&](uint32_t n) { return pc + n <= len ? int(n) : -1; };
    if (op > 201) {
        return -1;
    }
    switch (op) {
    case 16: case 18: case 21: case 22: case 23: case 24: case 25: case 54: case 55: case 56: case 57: case 58:
    case 169: case 188:
        return fits(2);
    case 17: case 19: case 20: case 132: case 178: case 179: case 180: case 181: case 182: case 183: case 184:
    case 187: case 189: case 192: case 193: case 198: case 199: case 167: case 168:
        return fits(3);
    case 197:
        return fits(4);
    case 185: case 186: case 200: case 201:
        return fits(5);
    case 196: {
        if (pc + 1 >= len) {
            return -1;
        }
        unsigned w = code[pc + 1];
        if (w == 132) {
            return fits(6);
        }
        if ((w >= 21 && w <= 25) || (w >= 54 && w <= 58) || w == 169) {
            return fits(4);
        }
        return -1;
    }
    case 170: {
        uint32_t t = (pc + 4) & ~3u;
        if (t + 12 > len) {
            return -1;
        }
        int32_t lo = s4(code + t + 4), hi = s4(code + t + 8);
        if (hi < lo || int64_t(hi) - lo + 1 > 65536) {
            return -1;
        }
        uint64_t end = t + 12 + 4 * (uint64_t(int64_t(hi) - lo + 1));
        return end <= len ? int(end - pc) : -1;
    }
    case 171: {
        uint32_t t = (pc + 4) & ~3u;
        if (t + 8 > len) {
            return -1;
        }
        int32_t n = s4(code + t + 4);
        if (n < 0 || n > 65536) {
            return -1;
        }
        uint64_t end = t + 8 + 8 * uint64_t(n);
        return end <= len ? int(end - pc) : -1;
    }
    default:
        if (op >= 153 && op <= 166) {
            return fits(3);
        }
        return fits(1);
    }
}

void step(Method &m, Frame &f) {
    const uint8_t *p = m.code + m.pc;
    unsigned op = p[0];
    m.wrote_words = 0;
    if (const char *e = OPS[op].effect) {
        return simple(m, f, e);
    }
    if (op >= OP_ILOAD_0 && op <= OP_ALOAD_3) {
        load(m, f, (op - OP_ILOAD_0) % 4, FAMILY[(op - OP_ILOAD_0) / 4]);
        return;
    }
    if (op >= OP_ISTORE_0 && op <= OP_ASTORE_3) {
        return store_from_stack(m, f, (op - OP_ISTORE_0) % 4, FAMILY[(op - OP_ISTORE_0) / 4]);
    }
    if ((op >= OP_ILOAD && op <= OP_ALOAD) || (op >= OP_ISTORE && op <= OP_ASTORE) || op == OP_RET) {
        return local_op(m, f, op, p[1]);
    }
    if (op >= OP_IALOAD && op <= OP_SALOAD) {
        return array_load(m, f, op);
    }
    if (op >= OP_IASTORE && op <= OP_SASTORE) {
        return array_store(m, f, op);
    }
    if (op >= OP_POP && op <= OP_SWAP) {
        return shuffle(m, f, op);
    }
    switch (op) {
    case OP_LDC: return ldc(m, f, p[1]);
    case OP_LDC_W: case OP_LDC2_W: return ldc(m, f, u2(p + 1));
    case OP_IINC: return iinc(m, f, p[1]);
    case OP_GETSTATIC: case OP_PUTSTATIC: case OP_GETFIELD: case OP_PUTFIELD: return field(m, f, op, u2(p + 1));
    case OP_INVOKEVIRTUAL: case OP_INVOKESPECIAL: case OP_INVOKESTATIC: case OP_INVOKEINTERFACE:
    case OP_INVOKEDYNAMIC:
        return invoke(m, f, op, u2(p + 1));
    case OP_NEW: return new_object(m, f, u2(p + 1));
    case OP_NEWARRAY: return newarray(m, f, p[1]);
    case OP_ANEWARRAY:
        pop_kind(m, f, Kind::Int);
        return push(m, f, array_of(cp_class_name(m, u2(p + 1))));
    case OP_ARRAYLENGTH: return arraylength(m, f);
    case OP_ATHROW: return athrow(m, f);
    case OP_CHECKCAST: case OP_INSTANCEOF: return type_test(m, f, op, u2(p + 1));
    case OP_MULTIANEWARRAY: return multianewarray(m, f, u2(p + 1), p[3]);
    case OP_WIDE: return local_op(m, f, p[1], u2(p + 2));
    case OP_JSR: case OP_JSR_W:
        if (m.dialect == Dialect::Check) {
            refuse_check(m, std::string("Bad instruction: ") + (op == OP_JSR ? "a8" : "c9"), "Error exists in the bytecode");
        }
        return push(m, f, vt_at(Kind::RetAddr, uint32_t(int64_t(m.pc) + (op == OP_JSR ? s2(p + 1) : s4(p + 1)))));
    default:
        if (op >= OP_IRETURN && op <= OP_RETURN) {
            return check_return(m, f);
        }
        refuse(m, "Illegal instruction found at offset " + std::to_string(m.pc), "Bad instruction",
               "Error exists in the bytecode");
    }
}

void check_return(Method &m, Frame &f) {
    unsigned op = m.code[m.pc];
    const char *r = strchr(m.mb->member.signature, ')') + 1;
    VType want = r[0] == 'V' ? vt(Kind::Top) : [&] { const char *q = r; return descriptor_type(q); }();
    if (op == OP_RETURN) {
        if (want.kind != Kind::Top) {
            refuse(m, "Wrong return type in function", "Method expects a return value", "Error exists in the bytecode");
        }
        if (m.is_init && f.this_uninit) {
            refuse(m, "Constructor must call super() or this()", "Constructor must call super() or this() before return",
                   "Error exists in the bytecode");
        }
        return;
    }
    // the value of the instruction's own kind first, then the method's result type
    static const Kind RETURNS[5] = {Kind::Int, Kind::Long, Kind::Float, Kind::Double, Kind::Ref};
    Kind k = RETURNS[op - OP_IRETURN];
    VType v;
    if (k == Kind::Ref) {
        const VType &t = top(m, f);
        if (m.dialect == Dialect::Infer ? !is_object(t.kind) : !is_reference(t.kind)) {
            not_reference(m, f, "Expecting to find object/array on stack");
        }
        v = t;
        f.stack.pop_back();
    } else {
        v = pop_kind(m, f, k);
    }
    f.stack.push_back(v); // the value's slot, for the message
    size_t slot = f.stack.size() - 1;
    if (want.kind == Kind::Top) {
        bad_stack(m, f, slot, "top (from method signature)", "Wrong return type in function",
                  "Method does not expect a return value");
    }
    if (want.kind != k || !assignable(m.dialect, v, want)) {
        bad_stack(m, f, slot, type_name(want) + " (from method signature)", "Wrong return type in function", "Bad return type");
    }
    f.stack.pop_back();
}

bool successors(const Method &m, uint32_t pc, std::vector<uint32_t> &targets) {
    const uint8_t *p = m.code + pc;
    unsigned op = p[0];
    targets.clear();
    if ((op >= OP_IFEQ && op <= OP_GOTO) || op == OP_IFNULL || op == OP_IFNONNULL) {
        targets.push_back(uint32_t(int64_t(pc) + s2(p + 1)));
        return op != OP_GOTO;
    }
    if (op == OP_GOTO_W) {
        targets.push_back(uint32_t(int64_t(pc) + s4(p + 1)));
        return false;
    }
    if (op == OP_TABLESWITCH || op == OP_LOOKUPSWITCH) {
        uint32_t b = (pc + 4) & ~3u;
        targets.push_back(uint32_t(int64_t(pc) + s4(m.code + b)));
        if (op == OP_TABLESWITCH) {
            int32_t lo = s4(m.code + b + 4), hi = s4(m.code + b + 8);
            for (int64_t k = 0; k <= int64_t(hi) - lo; k++) {
                targets.push_back(uint32_t(int64_t(pc) + s4(m.code + b + 12 + 4 * k)));
            }
        } else {
            int32_t np = s4(m.code + b + 4);
            for (int32_t k = 0; k < np; k++) {
                targets.push_back(uint32_t(int64_t(pc) + s4(m.code + b + 12 + 8 * k)));
            }
        }
        return false;
    }
    return !(op == OP_JSR || op == OP_JSR_W || op == OP_RET || op == OP_ATHROW || (op >= OP_IRETURN && op <= OP_RETURN) ||
             (op == OP_WIDE && p[1] == OP_RET));
}

} // namespace vm::verify
