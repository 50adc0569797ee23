// The verifier's frame: the method's locals and operand stack as types, with the pushes, pops,
// loads and stores every instruction is made of, and the two ways frames meet at a join:
// inference merges them, the checker asks that one be assignable to the declared other.
//
// A long or double takes two slots, its upper word (Long2, Double2) above or after it. No
// operation splits the two: a pop of one word refuses an upper word, a store over either word
// of a long left in the locals makes the other word Top.
#include "verify.h"

namespace vm::verify {

namespace {

const char *infer_kind_name(Kind k) {
    switch (k) {
    case Kind::Int: return "integer";
    case Kind::Float: return "float";
    case Kind::Long: return "long";
    case Kind::Double: return "double";
    default: return "object/array";
    }
}

// One past the highest local inference sees as set: reading a local at or beyond it is reading
// an uninitialized register, below it a register of the wrong type.
unsigned registers_set(const Frame &f) {
    unsigned n = unsigned(f.locals.size());
    while (n > 0 && f.locals[n - 1].kind == Kind::Top) {
        n--;
    }
    return n;
}

[[noreturn]] void bad_local(const Method &m, const Frame &f, unsigned n, const std::string &want) {
    refuse_check(m, "Bad local variable type",
                 "Type " + type_name(f.locals[n]) + " (current frame, locals[" + std::to_string(n) +
                     "]) is not assignable to " + want);
}

[[noreturn]] void underflow(const Method &m) {
    refuse(m, "Unable to pop operand off an empty stack", "Operand stack underflow", "Attempt to pop empty stack.");
}

} // namespace

Frame entry_frame(Method &m) {
    Frame f;
    f.locals.assign(m.mb->nlocals, vt(Kind::Top));
    unsigned n = 0;
    if (!(m.mb->member.access & ACC_STATIC)) {
        if (m.is_init && m.cb != classJavaLangObject) {
            f.locals[n++] = vt(Kind::UninitThis);
            f.this_uninit = true;
        } else {
            f.locals[n++] = vt_class(m.cb->name);
        }
    }
    for (const char *p = m.mb->member.signature + 1; *p && *p != ')';) {
        VType t = descriptor_type(p);
        f.locals[n++] = t;
        if (is_cat2(t.kind)) {
            f.locals[n++] = vt(upper_of(t.kind));
        }
    }
    return f;
}

void push(Method &m, Frame &f, VType t) {
    size_t words = is_cat2(t.kind) ? 2 : 1;
    if (f.stack.size() + words > m.mb->maxstack) {
        refuse(m, "Stack size too large", "Operand stack overflow", "Exceeded max stack size.");
    }
    f.stack.push_back(t);
    if (words == 2) {
        f.stack.push_back(vt(upper_of(t.kind)));
    }
}

void bad_stack(const Method &m, const Frame &f, size_t i, const std::string &want, const std::string &infer,
               const std::string &first) {
    refuse(m, infer, first,
           "Type " + type_name(f.stack[i]) + " (current frame, stack[" + std::to_string(i) + "]) is not assignable to " +
               want);
}

const VType &top(const Method &m, const Frame &f) {
    if (f.stack.empty()) {
        underflow(m);
    }
    return f.stack.back();
}

VType pop_kind(Method &m, Frame &f, Kind k) {
    // (the refusal's text is made only when the check fails)
    auto wrong = [&](Kind want) {
        bad_stack(m, f, f.stack.size() - 1, type_name(vt(want)),
                  std::string("Expecting to find ") + infer_kind_name(k) + " on stack");
    };
    if (is_cat2(k) && m.dialect == Dialect::Check && f.stack.size() < 2) {
        underflow(m);
    }
    if (is_cat2(k)) {
        Kind up = upper_of(k);
        if (top(m, f).kind != up) {
            wrong(up);
        }
        f.stack.pop_back();
        if (top(m, f).kind != k) {
            wrong(k);
        }
    } else if (top(m, f).kind != k) {
        wrong(k);
    }
    VType t = f.stack.back();
    f.stack.pop_back();
    return t;
}

VType pop_cat1(Method &m, Frame &f) {
    if (is_upper(top(m, f).kind)) {
        bad_stack(m, f, f.stack.size() - 1, "category1 type", "Attempt to split long or double on the stack");
    }
    VType t = f.stack.back();
    f.stack.pop_back();
    return t;
}

void pop_cat2(Method &m, Frame &f, VType out[2]) {
    if (!is_upper(top(m, f).kind)) {
        bad_stack(m, f, f.stack.size() - 1, "category2_2nd type", "Attempt to split long or double on the stack");
    }
    out[1] = f.stack.back();
    f.stack.pop_back();
    out[0] = top(m, f);
    f.stack.pop_back();
}

bool top_is_cat1(const Frame &f) { return !f.stack.empty() && !is_upper(f.stack.back().kind); }

VType read_local(Method &m, const Frame &f, unsigned n, Kind k) {
    if (m.dialect == Dialect::Check && is_cat2(k) && n + 1 >= registers_set(f)) {
        // (the checker's only test of a long or double local's index)
        refuse_check(m, "get long/double overflows locals", "Local index " + std::to_string(n) + " is invalid");
    }
    VType t = f.locals[n];
    if (m.dialect == Dialect::Check) {
        if (k == Kind::Ref) {
            if (!is_reference(t.kind)) {
                bad_local(m, f, n, "reference type");
            }
        } else if (t.kind != k) {
            bad_local(m, f, n, type_name(vt(k)));
        } else if (is_cat2(k) && f.locals[n + 1].kind != upper_of(k)) {
            bad_local(m, f, n + 1, type_name(vt(upper_of(k))));
        }
    } else {
        unsigned set = registers_set(f);
        std::string reg = std::to_string(n);
        if (is_cat2(k)) {
            std::string pair = reg + "/" + std::to_string(n + 1);
            if (n + 1 >= set) {
                refuse_infer(m, "Accessing value from uninitialized register pair " + pair);
            }
            if (t.kind != k || f.locals[n + 1].kind != upper_of(k)) {
                refuse_infer(m, "Register pair " + pair + " contains wrong type");
            }
        } else {
            if (k == Kind::Ref && t.kind == Kind::RetAddr) {
                refuse_infer(m, "Cannot load return address from register " + reg);
            }
            if (n >= set) {
                refuse_infer(m, "Accessing value from uninitialized register " + reg);
            }
            if (k == Kind::Ref ? !is_reference(t.kind) : t.kind != k) {
                refuse_infer(m, "Register " + reg + " contains wrong type");
            }
        }
    }
    return t;
}

VType load(Method &m, Frame &f, unsigned n, Kind k) {
    VType t = read_local(m, f, n, k);
    push(m, f, t);
    return t;
}

void store(Method &m, Frame &f, unsigned n, VType t) {
    // a store over either word of a long or double leaves the other word unusable
    auto unpair = [&](unsigned i) {
        Kind k = f.locals[i].kind;
        if (is_upper(k) && i > 0) {
            f.locals[i - 1] = vt(Kind::Top);
        } else if (is_cat2(k) && i + 1 < f.locals.size()) {
            f.locals[i + 1] = vt(Kind::Top);
        }
    };
    unsigned words = is_cat2(t.kind) ? 2 : 1;
    for (unsigned i = 0; i < words; i++) {
        unpair(n + i);
    }
    f.locals[n] = t;
    if (words == 2) {
        f.locals[n + 1] = vt(upper_of(t.kind));
    }
    m.wrote = n;
    m.wrote_words = words;
}

bool merge_frame(Method &m, Frame &into, const Frame &in) {
    if (into.stack.size() != in.stack.size()) {
        refuse_infer(m, "Inconsistent stack height " + std::to_string(in.stack.size()) + " != " +
                            std::to_string(into.stack.size()));
    }
    bool changed = false;
    for (size_t i = 0; i < in.stack.size(); i++) {
        if (into.stack[i] != in.stack[i]) {
            VType t = merge_types(into.stack[i], in.stack[i]);
            if (t.kind == Kind::Top) {
                refuse_infer(m, "Mismatched stack types");
            }
            if (t != into.stack[i]) {
                into.stack[i] = t;
                changed = true;
            }
        }
    }
    for (size_t i = 0; i < in.locals.size(); i++) {
        if (into.locals[i] != in.locals[i] && into.locals[i].kind != Kind::Top) {
            VType t = merge_types(into.locals[i], in.locals[i]);
            if (t != into.locals[i]) {
                into.locals[i] = t;
                changed = true;
            }
        }
    }
    if (in.this_uninit && !into.this_uninit) {
        into.this_uninit = true;
        changed = true;
    }
    return changed;
}

bool frame_assignable(const Frame &in, const Frame &target, std::string *why) {
    if (in.stack.size() != target.stack.size()) {
        *why = "Current frame's stack size doesn't match stackmap.";
        return false;
    }
    auto slot = [&](const VType &a, const VType &b, const char *where, size_t i) {
        if (assignable(Dialect::Check, a, b)) {
            return true;
        }
        std::string at = std::string(where) + "[" + std::to_string(i) + "]";
        *why = "Type " + type_name(a) + " (current frame, " + at + ") is not assignable to " + type_name(b) +
               " (stack map, " + at + ")";
        return false;
    };
    for (size_t i = 0; i < in.locals.size(); i++) {
        if (!slot(in.locals[i], target.locals[i], "locals", i)) {
            return false;
        }
    }
    for (size_t i = 0; i < in.stack.size(); i++) {
        if (!slot(in.stack[i], target.stack[i], "stack", i)) {
            return false;
        }
    }
    if (in.this_uninit && !target.this_uninit) {
        *why = "Current frame's flags are not assignable to stack map frame's.";
        return false;
    }
    return true;
}

} // namespace vm::verify
