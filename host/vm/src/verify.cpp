// Structural check of method code at class load: instruction boundaries, branch and handler
// targets, local-variable and constant-pool operands, and operand-stack heights. Malformed code
// is refused with VerifyError instead of reaching the interpreter.
#include "vm.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory_resource>
#include <string>
#include <vector>

namespace vm {

namespace {

// words popped and pushed by each standard opcode; -1 marks operand-dependent effects
const signed char POPS[202] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                           // 0-19
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                           // 20-39
    0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 1, 2, 1, 1,                           // 40-59
    1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 3,                           // 60-79
    4, 3, 4, 3, 3, 3, 3, 1, 2, 1, 2, 3, 2, 3, 4, 2, 2, 4, 2, 4,                           // 80-99
    2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 1, 2, 1, 2,                           // 100-119
    2, 3, 2, 3, 2, 3, 2, 4, 2, 4, 2, 4, 0, 1, 1, 1, 2, 2, 2, 1,                           // 120-139
    1, 1, 2, 2, 2, 1, 1, 1, 4, 2, 2, 4, 4, 1, 1, 1, 1, 1, 1, 2,                           // 140-159
    2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 1, 1, 1, 2, 1, 2, 1, 0, -1, -1,                         // 160-179
    -1, -1, -1, -1, -1, -1, -1, 0, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, 1, 1,                  // 180-199
    0, 0};
const signed char PUSHES[202] = {
    0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 2, 2, 1, 1, 1, 1,                           // 0-19
    2, 1, 2, 1, 2, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2,                           // 20-39
    2, 2, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0,                           // 40-59
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                           // 60-79
    0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 4, 4, 5, 6, 2, 1, 2, 1, 2,                           // 80-99
    1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2,                           // 100-119
    1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 0, 2, 1, 2, 1, 1, 2, 1,                           // 120-139
    2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,                           // 140-159
    0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1,                         // 160-179
    -1, -1, -1, -1, -1, -1, -1, 1, 1, 1, 1, 0, 1, 1, 0, 0, -1, 1, 0, 0,                   // 180-199
    0, 1};

struct Bad {
    std::string msg;
};

inline int s2(const uint8_t *p) { return int16_t((p[0] << 8) | p[1]); }
inline unsigned u2(const uint8_t *p) { return (p[0] << 8) | p[1]; }
inline int32_t s4(const uint8_t *p) { return int32_t((uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]); }

int words_of(char c) { return c == 'J' || c == 'D' ? 2 : c == 'V' ? 0 : 1; }

// The argument words of method descriptor sig ("(...)R"); *close is left at its ')', or at the
// end of a descriptor that has none.
int arg_words(const char *sig, const char **close) {
    int args = 0;
    const char *p = sig + 1;
    while (*p && *p != ')') {
        if (*p == 'J' || *p == 'D') {
            args += 2;
            p++;
            continue;
        }
        args++;
        while (*p == '[') p++;
        if (*p == 'L') {
            while (*p && *p != ';') p++;
        }
        if (*p) p++;
    }
    *close = p;
    return args;
}

// Length of the instruction at pc, or -1 when it is not a valid instruction that fits.
int insn_length(const uint8_t *code, uint32_t len, uint32_t pc) {
    unsigned op = code[pc];
    auto fits = [&](uint32_t n) { return pc + n <= len ? int(n) : -1; };
    if (op > 201) return -1;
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
        if (pc + 1 >= len) return -1;
        unsigned w = code[pc + 1];
        if (w == 132) return fits(6);
        if ((w >= 21 && w <= 25) || (w >= 54 && w <= 58) || w == 169) return fits(4);
        return -1;
    }
    case 170: {
        uint32_t t = (pc + 4) & ~3u;
        if (t + 12 > len) return -1;
        int32_t lo = s4(code + t + 4), hi = s4(code + t + 8);
        if (hi < lo || int64_t(hi) - lo + 1 > 65536) return -1;
        uint64_t end = t + 12 + 4 * (uint64_t(int64_t(hi) - lo + 1));
        return end <= len ? int(end - pc) : -1;
    }
    case 171: {
        uint32_t t = (pc + 4) & ~3u;
        if (t + 8 > len) return -1;
        int32_t n = s4(code + t + 4);
        if (n < 0 || n > 65536) return -1;
        uint64_t end = t + 8 + 8 * uint64_t(n);
        return end <= len ? int(end - pc) : -1;
    }
    default:
        if ((op >= 153 && op <= 166)) return fits(3);
        return fits(1);
    }
}

void check_method(ClassClass *cb, MethodBlock *mb) {
    const uint8_t *code = mb->code;
    uint32_t len = mb->code_length;
    cp_item_type *cp = cb->constantpool;
    unsigned cpn = cb->constantpool_count;
    std::vector<int32_t> height(len, -2); // -2: not an instruction start, -1: not reached yet
    std::vector<uint32_t> starts;
    for (uint32_t pc = 0; pc < len;) {
        int n = insn_length(code, len, pc);
        if (n < 0) throw Bad{"Bad instruction at " + std::to_string(pc)};
        height[pc] = -1;
        starts.push_back(pc);
        pc += uint32_t(n);
    }
    auto is_start = [&](int64_t t) { return t >= 0 && t < int64_t(len) && height[size_t(t)] != -2; };
    auto cp_tag = [&](unsigned idx) -> unsigned {
        if (idx == 0 || idx >= cpn) throw Bad{"Illegal constant pool index " + std::to_string(idx)};
        return cp[0].type[idx] & CONSTANT_POOL_ENTRY_TYPEMASK;
    };
    auto need_tag = [&](unsigned idx, std::initializer_list<unsigned> tags) {
        unsigned t = cp_tag(idx);
        for (unsigned x : tags) {
            if (x == t) return;
        }
        throw Bad{"Illegal type at constant pool entry " + std::to_string(idx)};
    };
    auto local = [&](unsigned idx, unsigned words) {
        if (idx + words > mb->nlocals) throw Bad{"Illegal local variable number"};
    };
    for (int i = 0; i < mb->exception_table_length; i++) {
        CatchFrame &cf = mb->exception_table[i];
        if (!is_start(cf.start_pc) || !is_start(cf.handler_pc) || (cf.end_pc != len && !is_start(cf.end_pc))) {
            throw Bad{"Illegal exception table range"};
        }
        if (cf.catchType) need_tag(cf.catchType, {CONSTANT_Class});
    }
    // stack heights by flow
    std::vector<uint32_t> work;
    auto flow = [&](int64_t target, int32_t h) {
        if (!is_start(target)) throw Bad{"Illegal target of jump or branch"};
        int32_t &cur = height[size_t(target)];
        if (cur == -1) {
            cur = h;
            work.push_back(uint32_t(target));
        } else if (cur != h) {
            throw Bad{"Inconsistent stack height " + std::to_string(cur) + " != " + std::to_string(h)};
        }
    };
    flow(0, 0);
    for (int i = 0; i < mb->exception_table_length; i++) {
        flow(mb->exception_table[i].handler_pc, 1);
    }
    while (!work.empty()) {
        uint32_t pc = work.back();
        work.pop_back();
        int32_t h = height[pc];
        unsigned op = code[pc];
        int n = insn_length(code, len, pc);
        int pops = POPS[op], pushes = PUSHES[op];
        bool falls = true;
        switch (op) {
        case 18: need_tag(code[pc + 1], {CONSTANT_Integer, CONSTANT_Float, CONSTANT_String, CONSTANT_Class}); break;
        case 19: need_tag(u2(code + pc + 1), {CONSTANT_Integer, CONSTANT_Float, CONSTANT_String, CONSTANT_Class}); break;
        case 20: need_tag(u2(code + pc + 1), {CONSTANT_Long, CONSTANT_Double}); break;
        case 21: case 23: case 25: case 54: case 56: case 58: local(code[pc + 1], 1); break;
        case 22: case 24: case 55: case 57: local(code[pc + 1], 2); break;
        case 132: local(code[pc + 1], 1); break;
        case 188: if (code[pc + 1] < T_BOOLEAN || code[pc + 1] > T_LONG) throw Bad{"Illegal newarray type"}; break;
        case 187: case 189: case 192: case 193: need_tag(u2(code + pc + 1), {CONSTANT_Class}); break;
        case 197:
            need_tag(u2(code + pc + 1), {CONSTANT_Class});
            if (code[pc + 3] == 0) throw Bad{"Illegal dimension in multianewarray"};
            pops = code[pc + 3];
            pushes = 1;
            break;
        case 178: case 179: case 180: case 181: {
            unsigned idx = u2(code + pc + 1);
            need_tag(idx, {CONSTANT_Fieldref});
            unsigned nat = cp[idx].u & 0xFFFF;
            int w = words_of(cp[cp[nat].u & 0xFFFF].cp[0]);
            pops = op == 178 ? 0 : op == 179 ? w : op == 180 ? 1 : w + 1;
            pushes = (op == 178 || op == 180) ? w : 0;
            break;
        }
        case 182: case 183: case 184: case 185: {
            unsigned idx = u2(code + pc + 1);
            if (op == 185) {
                need_tag(idx, {CONSTANT_InterfaceMethodref});
                if (code[pc + 3] == 0 || code[pc + 4] != 0) throw Bad{"Inconsistent args count operand in invokeinterface"};
            } else if (op == 182) {
                need_tag(idx, {CONSTANT_Methodref});
            } else {
                need_tag(idx, {CONSTANT_Methodref, CONSTANT_InterfaceMethodref});
            }
            unsigned nat = cp[idx].u & 0xFFFF;
            const char *name = cp[cp[nat].u >> 16].cp;
            const char *sig = cp[cp[nat].u & 0xFFFF].cp;
            if (sig[0] != '(') throw Bad{"Illegal method signature"};
            if (name[0] == '<' && !(op == 183 && !strcmp(name, "<init>"))) throw Bad{"Illegal call to internal method"};
            const char *p;
            int args = arg_words(sig, &p);
            if (*p != ')') throw Bad{"Illegal method signature"};
            pops = args + (op == 184 ? 0 : 1);
            pushes = words_of(p[1]);
            break;
        }
        case 186: {
            unsigned idx = u2(code + pc + 1);
            need_tag(idx, {CONSTANT_InvokeDynamic});
            if (code[pc + 3] != 0 || code[pc + 4] != 0) throw Bad{"Third and fourth operand bytes of invokedynamic must be zero"};
            unsigned nat = cp[idx].u & 0xFFFF;
            const char *sig = cp[cp[nat].u & 0xFFFF].cp;
            const char *p;
            int args = arg_words(sig, &p);
            if (*p != ')') throw Bad{"Illegal method signature"};
            pops = args;
            pushes = words_of(p[1]);
            break;
        }
        case 196: {
            unsigned w = code[pc + 1];
            unsigned idx = u2(code + pc + 2);
            bool wide2 = w == 22 || w == 24 || w == 55 || w == 57;
            local(idx, wide2 ? 2 : 1);
            pops = POPS[w];
            pushes = PUSHES[w];
            if (w == 169) falls = false;
            break;
        }
        case 172: case 174: case 176:
            if (mb->return_words != 1) throw Bad{"Wrong return type in function"};
            falls = false;
            break;
        case 173: case 175:
            if (mb->return_words != 2) throw Bad{"Wrong return type in function"};
            falls = false;
            break;
        case 177:
            if (mb->return_words != 0) throw Bad{"Method expects a return value"};
            falls = false;
            break;
        case 169: local(code[pc + 1], 1); falls = false; break;
        case 191: falls = false; break;
        default:
            if (op >= 26 && op <= 45) local((op - 26) % 4, (op >= 30 && op <= 33) || (op >= 38 && op <= 41) ? 2 : 1);
            if (op >= 59 && op <= 78) local((op - 59) % 4, (op >= 63 && op <= 66) || (op >= 71 && op <= 74) ? 2 : 1);
            break;
        }
        if (h < pops) throw Bad{"Unable to pop operand off an empty stack"};
        int32_t nh = h - pops + pushes;
        if (nh > mb->maxstack) throw Bad{"Stack size too large"};
        if ((op >= 153 && op <= 168) || op == 198 || op == 199) {
            flow(int64_t(pc) + s2(code + pc + 1), op == 168 ? nh : nh);
            if (op == 167) falls = false;
            if (op == 168) nh = h; // returns here through ret with the height it had
        } else if (op == 200 || op == 201) {
            flow(int64_t(pc) + s4(code + pc + 1), nh);
            if (op == 200) falls = false;
            else nh = h;
        } else if (op == 170 || op == 171) {
            uint32_t t = (pc + 4) & ~3u;
            flow(int64_t(pc) + s4(code + t), nh);
            if (op == 170) {
                int32_t lo = s4(code + t + 4), hi = s4(code + t + 8);
                for (int64_t k = 0; k <= int64_t(hi) - lo; k++) flow(int64_t(pc) + s4(code + t + 12 + 4 * k), nh);
            } else {
                int32_t np = s4(code + t + 4);
                for (int32_t k = 0; k < np; k++) flow(int64_t(pc) + s4(code + t + 12 + 8 * k), nh);
            }
            falls = false;
        }
        if (falls) {
            if (pc + uint32_t(n) >= len) throw Bad{"Falling off the end of the code"};
            flow(pc + uint32_t(n), nh);
        }
    }
}

// ----- operand types -------------------------------------------------------------------------
//
// The types of locals and operand-stack slots by flow, as far as the interpreter and compiled
// code rely on them: ints, floats, the two halves of longs and doubles, return addresses and
// references, with the class or array descriptor of a reference where it is known. A reference
// that joins two different ones is "some reference" (or "some array of references"); a class is
// checked against the class a field or method wants when both are known (see known()). Methods
// with subroutines keep the structural check only.

enum Kind : uint8_t { K_TOP, K_INT, K_FLOAT, K_LONG, K_LONG2, K_DOUBLE, K_DOUBLE2, K_REF, K_RET };

// Reference names: nullptr is the null type; ANY_REF and ANY_REF_ARRAY are joins of different
// references; every other name is interned ("java/lang/String", "[I", "[Ljava/lang/Object;").
const char ANY_REF[] = "?";
const char ANY_REF_ARRAY[] = "[?";

struct VType {
    Kind kind = K_TOP;
    const char *ref = nullptr;
    bool operator==(const VType &o) const { return kind == o.kind && (kind != K_REF || ref == o.ref); }
};

// The frames where a method's flow starts or joins are kept until its check ends: they take their
// storage from one arena per method (see check_types), the working frame from the heap.
struct VFrame {
    std::pmr::vector<VType> locals;
    std::pmr::vector<VType> stack;
    bool set = false;
    VFrame() = default;
    explicit VFrame(std::pmr::memory_resource *r) : locals(r), stack(r) {}
};

inline VType ref_of(const char *name) { return VType{K_REF, name}; }
inline bool is_array(const char *r) { return r && r != ANY_REF && r[0] == '['; }

VType join(const VType &a, const VType &b) {
    if (a == b) return a;
    if (a.kind != K_REF || b.kind != K_REF) return VType{};
    if (!a.ref) return b;
    if (!b.ref) return a;
    bool ra = is_array(a.ref) && (a.ref[1] == '[' || a.ref[1] == 'L' || a.ref[1] == '?');
    bool rb = is_array(b.ref) && (b.ref[1] == '[' || b.ref[1] == 'L' || b.ref[1] == '?');
    return ref_of(ra && rb ? ANY_REF_ARRAY : ANY_REF);
}

// The type of a field or argument descriptor starting at d; *end is left after it.
VType desc_type(const char *d, const char **end) {
    const char *p = d;
    while (*p == '[') p++;
    if (*p == 'L') {
        while (*p && *p != ';') p++;
    }
    *end = *p ? p + 1 : p;
    switch (d[0]) {
    case 'Z': case 'B': case 'C': case 'S': case 'I': return VType{K_INT};
    case 'F': return VType{K_FLOAT};
    case 'J': return VType{K_LONG};
    case 'D': return VType{K_DOUBLE};
    case 'L': return ref_of(utf8_intern(d + 1, size_t(*end - d) - 2));
    case '[': return ref_of(utf8_intern(d, size_t(*end - d)));
    default: throw Bad{"Illegal signature"};
    }
}

// The reference type named by a class entry ("java/lang/String" or an array descriptor).
VType class_type(const char *name) { return ref_of(utf8_intern(name, strlen(name))); }

inline int width(Kind k) { return k == K_LONG || k == K_DOUBLE ? 2 : 1; }
inline Kind upper(Kind k) { return k == K_LONG ? K_LONG2 : K_DOUBLE2; }

struct TypeCheck {
    ClassClass *cb;
    MethodBlock *mb;
    const uint8_t *code;
    uint32_t len;
    cp_item_type *cp;
    VFrame cur;

    [[noreturn]] void bad_operand(uint32_t pc) {
        throw Bad{"Bad type on operand stack at " + std::to_string(pc)};
    }

    // The class of that name when it is linked: the system's classes are loaded for the check
    // (they cannot lead back to a class of the application being loaded), other classes only
    // when they are loaded already.
    ClassClass *known(const char *name) {
        ClassClass *c = find_class_nothrow(nullptr, name);
        if (!c && !(cb->vm_flags & VMF_BOOT) && !strncmp(name, "java/", 5)) {
            ExecEnv *ee = current_ee();
            if (ee && !exception_pending(ee)) {
                c = find_class(ee, name);
                if (!c) exception_clear(ee);
            }
        }
        if (c && c != cb && (c->vm_flags & VMF_LOADING)) return nullptr;
        return c;
    }

    // true unless the reference of type `have` can be seen not to be a `want` (a class or array name)
    bool may_be(const char *have, const char *want) {
        if (!have || have == ANY_REF || !strcmp(want, "java/lang/Object")) return true;
        if (have == ANY_REF_ARRAY) return want[0] == '[' ? (want[1] == 'L' || want[1] == '[') : true;
        if (have == want) return true;
        if (want[0] == '[') {
            if (have[0] != '[') return false;
            // element types: references compare by their classes, primitives exactly
            const char *h = have + 1, *w = want + 1;
            if (*w != 'L' && *w != '[') return !strcmp(h, w);
            if (*h != 'L' && *h != '[') return false;
            if (*w == '[') return *h == '[' && may_be(utf8_intern(h, strlen(h)), utf8_intern(w, strlen(w)));
            const char *we = utf8_intern(w + 1, strlen(w) - 2);
            if (*h == '[') return !strcmp(we, "java/lang/Object") || !strcmp(we, "java/lang/Cloneable") || !strcmp(we, "java/io/Serializable");
            return may_be(utf8_intern(h + 1, strlen(h) - 2), we);
        }
        ClassClass *wc = known(want);
        if (!wc || (wc->access & ACC_INTERFACE)) return true;
        if (have[0] == '[') return false; // arrays are only Objects (and the interfaces above)
        ClassClass *hc = known(have);
        if (!hc) return true;
        return is_assignable(hc, wc);
    }

    void push(VType t) {
        cur.stack.push_back(t);
        if (t.kind == K_LONG || t.kind == K_DOUBLE) cur.stack.push_back(VType{upper(t.kind)});
    }
    VType pop_any(uint32_t pc) {
        if (cur.stack.empty()) throw Bad{"Unable to pop operand off an empty stack"};
        VType t = cur.stack.back();
        cur.stack.pop_back();
        if (t.kind == K_LONG2 || t.kind == K_DOUBLE2) {
            if (cur.stack.empty()) bad_operand(pc);
            cur.stack.pop_back();
            t.kind = t.kind == K_LONG2 ? K_LONG : K_DOUBLE;
        }
        return t;
    }
    VType pop(uint32_t pc, Kind k) {
        VType t = pop_any(pc);
        if (t.kind != k) bad_operand(pc);
        return t;
    }
    // pops a reference that may be a `want` (nullptr: any reference)
    VType pop_ref(uint32_t pc, const char *want = nullptr) {
        VType t = pop(pc, K_REF);
        if (want && !may_be(t.ref, want)) bad_operand(pc);
        return t;
    }
    // pops a value of the field or argument type `t`
    void pop_as(uint32_t pc, const VType &t) {
        if (t.kind == K_REF) pop_ref(pc, t.ref);
        else pop(pc, t.kind);
    }
    // the top k slots start at a whole value
    void whole(uint32_t pc, size_t k) {
        if (cur.stack.size() < k) throw Bad{"Unable to pop operand off an empty stack"};
        Kind at = cur.stack[cur.stack.size() - k].kind;
        if (at == K_LONG2 || at == K_DOUBLE2) bad_operand(pc);
    }

    void load(uint32_t pc, unsigned n, Kind k) {
        if (cur.locals[n].kind != k) throw Bad{"Bad local variable type at " + std::to_string(pc)};
        if (width(k) == 2 && cur.locals[n + 1].kind != upper(k)) throw Bad{"Bad local variable type at " + std::to_string(pc)};
        push(cur.locals[n]);
    }
    void store(unsigned n, VType t) {
        auto split = [&](unsigned i) {
            Kind k = cur.locals[i].kind;
            if ((k == K_LONG || k == K_DOUBLE) && i + 1 < cur.locals.size()) cur.locals[i + 1] = VType{};
            if ((k == K_LONG2 || k == K_DOUBLE2) && i > 0) cur.locals[i - 1] = VType{};
        };
        split(n);
        cur.locals[n] = t;
        if (width(t.kind) == 2) {
            split(n + 1);
            cur.locals[n + 1] = VType{upper(t.kind)};
        }
    }

    // pops the arguments of method descriptor sig, last first; returns the result type
    VType pop_args(uint32_t pc, const char *sig) {
        std::vector<VType> args;
        const char *p = sig + 1;
        while (*p && *p != ')') args.push_back(desc_type(p, &p));
        for (size_t i = args.size(); i-- > 0;) pop_as(pc, args[i]);
        if (p[0] != ')') throw Bad{"Illegal method signature"};
        if (p[1] == 'V') return VType{};
        const char *e;
        return desc_type(p + 1, &e);
    }

    // array element kinds: I J F D A B C S (the order of the array opcodes)
    void array_load(uint32_t pc, unsigned which) {
        pop(pc, K_INT);
        VType a = pop_ref(pc);
        static const char elem[] = "IJFDABCS";
        char e = elem[which];
        if (!a.ref) {
            push(e == 'A' ? VType{K_REF, nullptr} : e == 'J' ? VType{K_LONG} : e == 'F' ? VType{K_FLOAT}
                 : e == 'D' ? VType{K_DOUBLE} : VType{K_INT});
            return;
        }
        if (!is_array(a.ref)) bad_operand(pc);
        if (e == 'A') {
            if (a.ref == ANY_REF_ARRAY) { push(ref_of(ANY_REF)); return; }
            if (a.ref[1] != 'L' && a.ref[1] != '[') bad_operand(pc);
            const char *end;
            push(desc_type(a.ref + 1, &end));
            return;
        }
        if (a.ref == ANY_REF_ARRAY || !(a.ref[1] == e || (e == 'B' && a.ref[1] == 'Z')) || a.ref[2]) bad_operand(pc);
        const char *end;
        push(desc_type(a.ref + 1, &end));
    }
    void array_store(uint32_t pc, unsigned which) {
        static const char elem[] = "IJFDABCS";
        char e = elem[which];
        if (e == 'A') pop_ref(pc);
        else pop(pc, e == 'J' ? K_LONG : e == 'F' ? K_FLOAT : e == 'D' ? K_DOUBLE : K_INT);
        pop(pc, K_INT);
        VType a = pop_ref(pc);
        if (!a.ref) return;
        if (!is_array(a.ref)) bad_operand(pc);
        if (e == 'A') {
            if (a.ref != ANY_REF_ARRAY && a.ref[1] != 'L' && a.ref[1] != '[') bad_operand(pc);
            return;
        }
        if (a.ref == ANY_REF_ARRAY || !(a.ref[1] == e || (e == 'B' && a.ref[1] == 'Z')) || a.ref[2]) bad_operand(pc);
    }

    // the name of a class entry; the entries of the implemented interfaces are resolved already
    const char *class_name(unsigned idx) {
        if (cp[0].type[idx] & CONSTANT_POOL_ENTRY_RESOLVED) return cp[idx].clazz->name;
        return cp[cp[idx].u].cp;
    }
    const char *member_class(unsigned idx) { return class_name(cp[idx].u >> 16); }
    const char *member_sig(unsigned idx) {
        unsigned nat = cp[idx].u & 0xFFFF;
        return cp[cp[nat].u & 0xFFFF].cp;
    }

    // the effect of the instruction at pc on cur (its operands were checked by check_method)
    void step(uint32_t pc);
};

// pops (bottom first) ">" pushes, for the instructions whose operand types are fixed; nullptr
// for the others
constexpr const char *SIMPLE_CONSTS[] = {">", ">N", ">I", ">I", ">I", ">I", ">I", ">I", ">I", ">J", ">J", ">F", ">F",
                                         ">F", ">D", ">D", ">I", ">I"};                       // 0-17
constexpr const char *SIMPLE_ARITH[] = {
    "II>I", "JJ>J", "FF>F", "DD>D", "II>I", "JJ>J", "FF>F", "DD>D", "II>I", "JJ>J", "FF>F", "DD>D", // add sub mul
    "II>I", "JJ>J", "FF>F", "DD>D", "II>I", "JJ>J", "FF>F", "DD>D",                     // div rem
    "I>I", "J>J", "F>F", "D>D", "II>I", "JI>J", "II>I", "JI>J", "II>I", "JI>J",         // neg, shifts
    "II>I", "JJ>J", "II>I", "JJ>J", "II>I", "JJ>J", nullptr,                            // and or xor, iinc
    "I>J", "I>F", "I>D", "J>I", "J>F", "J>D", "F>I", "F>J", "F>D", "D>I", "D>J", "D>F", // conversions
    "I>I", "I>I", "I>I", "JJ>I", "FF>I", "FF>I", "DD>I", "DD>I"};                       // 96-152
constexpr const char *SIMPLE_CONTROL[] = {
    "I>", "I>", "I>", "I>", "I>", "I>", "II>", "II>", "II>", "II>", "II>", "II>",       // if<cond>, if_icmp<cond>
    "AA>", "AA>", ">", nullptr, nullptr, "I>", "I>",                                    // if_acmp, goto jsr ret, switches
    "I>", "J>", "F>", "D>", "A>", ">",                                                  // returns
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,    // fields, invokes
    nullptr, nullptr, nullptr, nullptr, "A>", nullptr, "A>I", "A>", "A>", nullptr, nullptr, // new .. multianewarray
    "A>", "A>", ">", nullptr};                                                           // 153-201
static_assert(std::size(SIMPLE_CONSTS) == 18 && std::size(SIMPLE_ARITH) == 153 - 96 &&
              std::size(SIMPLE_CONTROL) == 202 - 153);

const char *simple_effect(unsigned op) {
    if (op < 18) return SIMPLE_CONSTS[op];
    if (op >= 96 && op < 153) return SIMPLE_ARITH[op - 96];
    if (op >= 153 && op < 202) return SIMPLE_CONTROL[op - 153];
    return nullptr;
}

                                                          // 198-201

Kind kind_of(char c) {
    return c == 'I' ? K_INT : c == 'J' ? K_LONG : c == 'F' ? K_FLOAT : c == 'D' ? K_DOUBLE : K_REF;
}

void TypeCheck::step(uint32_t pc) {
    unsigned op = code[pc];
    if (const char *s = simple_effect(op)) {
        const char *gt = strchr(s, '>');
        for (const char *q = gt; q-- > s;) {
            if (*q == 'A') pop_ref(pc);
            else pop(pc, kind_of(*q));
        }
        for (const char *q = gt + 1; *q; q++) push(*q == 'N' ? VType{K_REF, nullptr} : VType{kind_of(*q)});
        return;
    }
    auto kind_local = [&](unsigned k) { return k == 0 ? K_INT : k == 1 ? K_LONG : k == 2 ? K_FLOAT : k == 3 ? K_DOUBLE : K_REF; };
    if (op >= 21 && op <= 25) {
        if (op == 25) {
            if (cur.locals[code[pc + 1]].kind != K_REF) throw Bad{"Bad local variable type at " + std::to_string(pc)};
            push(cur.locals[code[pc + 1]]);
        } else {
            load(pc, code[pc + 1], kind_local(op - 21));
        }
        return;
    }
    if (op >= 26 && op <= 45) {
        unsigned k = (op - 26) / 4, n = (op - 26) % 4;
        if (k == 4) {
            if (cur.locals[n].kind != K_REF) throw Bad{"Bad local variable type at " + std::to_string(pc)};
            push(cur.locals[n]);
        } else {
            load(pc, n, kind_local(k));
        }
        return;
    }
    if (op >= 46 && op <= 53) return array_load(pc, op - 46);
    if (op >= 54 && op <= 58) {
        VType t = op == 58 ? pop_any(pc) : pop(pc, kind_local(op - 54));
        if (op == 58 && t.kind != K_REF && t.kind != K_RET) bad_operand(pc);
        return store(code[pc + 1], t);
    }
    if (op >= 59 && op <= 78) {
        unsigned k = (op - 59) / 4, n = (op - 59) % 4;
        VType t = k == 4 ? pop_any(pc) : pop(pc, kind_local(k));
        if (k == 4 && t.kind != K_REF && t.kind != K_RET) bad_operand(pc);
        return store(n, t);
    }
    if (op >= 79 && op <= 86) return array_store(pc, op - 79);
    switch (op) {
    case 18: case 19: case 20: {
        unsigned idx = op == 18 ? code[pc + 1] : u2(code + pc + 1);
        switch (cp[0].type[idx] & CONSTANT_POOL_ENTRY_TYPEMASK) {
        case CONSTANT_Integer: push(VType{K_INT}); break;
        case CONSTANT_Float: push(VType{K_FLOAT}); break;
        case CONSTANT_Long: push(VType{K_LONG}); break;
        case CONSTANT_Double: push(VType{K_DOUBLE}); break;
        case CONSTANT_String: push(class_type("java/lang/String")); break;
        case CONSTANT_Class: push(class_type("java/lang/Class")); break;
        default: push(ref_of(ANY_REF)); break;
        }
        return;
    }
    case 87: whole(pc, 1); cur.stack.pop_back(); return;
    case 88: whole(pc, 2); cur.stack.resize(cur.stack.size() - 2); return;
    case 89: case 90: case 91: case 92: case 93: case 94: case 95: {
        // dup dup_x1 dup_x2 dup2 dup2_x1 dup2_x2 swap: the slots taken, the slots copied, and
        // how deep the copy goes
        static const unsigned take[] = {1, 2, 3, 2, 3, 4, 2}, copy[] = {1, 1, 1, 2, 2, 2, 0};
        unsigned i = op - 89;
        whole(pc, take[i]);
        if (copy[i]) whole(pc, copy[i]);
        auto &st = cur.stack;
        if (op == 95) {
            std::swap(st[st.size() - 1], st[st.size() - 2]);
            return;
        }
        VType top[2];
        std::copy(st.end() - copy[i], st.end(), top);
        st.insert(st.end() - take[i], top, top + copy[i]);
        return;
    }
    case 132: load(pc, code[pc + 1], K_INT); cur.stack.pop_back(); return;
    case 178: case 179: case 180: case 181: {
        unsigned idx = u2(code + pc + 1);
        const char *e;
        VType t = desc_type(member_sig(idx), &e);
        if (op == 179 || op == 181) pop_as(pc, t);
        if (op == 180 || op == 181) pop_ref(pc, member_class(idx));
        if (op == 178 || op == 180) push(t);
        return;
    }
    case 182: case 183: case 184: case 185: case 186: {
        unsigned idx = u2(code + pc + 1);
        VType r = pop_args(pc, member_sig(idx));
        if (op == 182 || op == 185) pop_ref(pc, op == 185 ? nullptr : member_class(idx));
        if (op == 183) pop_ref(pc, member_class(idx));
        if (r.kind != K_TOP) push(r);
        return;
    }
    case 187: push(class_type(class_name(u2(code + pc + 1)))); return;
    case 188: {
        static const char *const arrays[] = {"[Z", "[C", "[F", "[D", "[B", "[S", "[I", "[J"};
        pop(pc, K_INT);
        push(class_type(arrays[code[pc + 1] - T_BOOLEAN]));
        return;
    }
    case 189: {
        pop(pc, K_INT);
        const char *c = class_name(u2(code + pc + 1));
        push(class_type((c[0] == '[' ? std::string("[") + c : "[L" + std::string(c) + ";").c_str()));
        return;
    }
    case 190: {
        VType a = pop_ref(pc);
        if (a.ref && !is_array(a.ref)) bad_operand(pc);
        push(VType{K_INT});
        return;
    }
    case 192: pop_ref(pc); push(class_type(class_name(u2(code + pc + 1)))); return;
    case 196: {
        unsigned w = code[pc + 1], n = u2(code + pc + 2);
        if (w == 132) {
            load(pc, n, K_INT);
            cur.stack.pop_back();
        } else if (w == 25) {
            if (cur.locals[n].kind != K_REF) throw Bad{"Bad local variable type at " + std::to_string(pc)};
            push(cur.locals[n]);
        } else if (w >= 21 && w <= 24) {
            load(pc, n, kind_local(w - 21));
        } else {
            VType t = w == 58 ? pop_any(pc) : pop(pc, kind_local(w - 54));
            if (w == 58 && t.kind != K_REF && t.kind != K_RET) bad_operand(pc);
            store(n, t);
        }
        return;
    }
    case 197: {
        for (unsigned d = code[pc + 3]; d > 0; d--) pop(pc, K_INT);
        const char *c = class_name(u2(code + pc + 1));
        if (c[0] != '[' || strspn(c, "[") < code[pc + 3]) throw Bad{"Illegal dimension in multianewarray"};
        push(class_type(c));
        return;
    }
    default:
        throw Bad{"Illegal instruction at " + std::to_string(pc)};
    }
}

// The returns must give the method's result type: ireturn for int-like results, etc.
void check_return(TypeCheck &t, uint32_t pc, unsigned op) {
    const char *p = strchr(t.mb->member.signature, ')');
    char r = p ? p[1] : 'V';
    char want = strchr("ZBCSI", r) ? 'I' : r == '[' ? 'L' : r;
    static const char ret[] = "IJFDLV";
    if (ret[op - 172] != want) throw Bad{"Wrong return type in function"};
    if (op != 177) {
        const char *e;
        t.pop_as(pc, desc_type(p + 1, &e));
    }
}

// The instructions flow can reach other than from the one before: the entry, branch and switch
// targets, handler starts, and the instruction after one that does not fall through. Only these
// keep a frame; the walk carries its frame along the straight code between them.
std::vector<bool> flow_starts(const MethodBlock *mb) {
    const uint8_t *code = mb->code;
    uint32_t len = mb->code_length;
    std::vector<bool> starts(len, false);
    auto mark = [&](int64_t target) {
        if (target >= 0 && target < int64_t(len)) starts[size_t(target)] = true;
    };
    mark(0);
    for (int i = 0; i < mb->exception_table_length; i++) mark(mb->exception_table[i].handler_pc);
    for (uint32_t pc = 0; pc < len;) {
        unsigned op = code[pc];
        uint32_t next = pc + uint32_t(insn_length(code, len, pc));
        if ((op >= 153 && op <= 167) || op == 198 || op == 199) {
            mark(int64_t(pc) + s2(code + pc + 1));
        } else if (op == 200) {
            mark(int64_t(pc) + s4(code + pc + 1));
        } else if (op == 170 || op == 171) {
            uint32_t b = (pc + 4) & ~3u;
            mark(int64_t(pc) + s4(code + b));
            if (op == 170) {
                int32_t lo = s4(code + b + 4), hi = s4(code + b + 8);
                for (int64_t k = 0; k <= int64_t(hi) - lo; k++) mark(int64_t(pc) + s4(code + b + 12 + 4 * k));
            } else {
                int32_t np = s4(code + b + 4);
                for (int32_t k = 0; k < np; k++) mark(int64_t(pc) + s4(code + b + 12 + 8 * k));
            }
        }
        if (op == 167 || op == 200 || op == 170 || op == 171 || op == 191 || (op >= 172 && op <= 177)) mark(next);
        pc = next;
    }
    return starts;
}

void check_types(ClassClass *cb, MethodBlock *mb) {
    const uint8_t *code = mb->code;
    uint32_t len = mb->code_length;
    // subroutines keep the structural check (their return points take the caller's locals)
    for (uint32_t pc = 0; pc < len; pc += uint32_t(insn_length(code, len, pc))) {
        unsigned op = code[pc];
        if (op == 168 || op == 169 || op == 201 || (op == 196 && code[pc + 1] == 169)) return;
    }
    TypeCheck t{cb, mb, code, len, cb->constantpool, {}};
    // the frames where flow starts or joins, numbered in code order; each is set once and then
    // only joined in place: a bump arena spares the allocator a call per frame
    std::vector<bool> starts = flow_starts(mb);
    std::vector<uint32_t> slot(len, UINT32_MAX);
    uint32_t nframes = 0;
    for (uint32_t pc = 0; pc < len; pc++) {
        if (starts[pc]) slot[pc] = nframes++;
    }
    std::pmr::monotonic_buffer_resource arena;
    std::vector<VFrame> at;
    at.reserve(nframes);
    for (uint32_t i = 0; i < nframes; i++) at.emplace_back(&arena);
    std::vector<uint32_t> work;
    auto flow = [&](int64_t target, const VFrame &f) {
        VFrame &d = at[slot[size_t(target)]];
        if (!d.set) {
            d = f;
            d.set = true;
            work.push_back(uint32_t(target));
            return;
        }
        if (d.stack.size() != f.stack.size()) throw Bad{"Inconsistent stack height"};
        bool changed = false;
        for (size_t i = 0; i < f.stack.size(); i++) {
            VType j = join(d.stack[i], f.stack[i]);
            if (j.kind == K_TOP) throw Bad{"Mismatched stack types"};
            if (!(j == d.stack[i])) d.stack[i] = j, changed = true;
        }
        for (size_t i = 0; i < f.locals.size(); i++) {
            VType j = join(d.locals[i], f.locals[i]);
            if (!(j == d.locals[i])) d.locals[i] = j, changed = true;
        }
        if (changed) work.push_back(uint32_t(target));
    };
    VFrame entry;
    entry.locals.resize(mb->nlocals);
    unsigned n = 0;
    if (!(mb->member.access & ACC_STATIC)) entry.locals[n++] = class_type(cb->name);
    for (const char *p = mb->member.signature + 1; *p && *p != ')';) {
        VType a = desc_type(p, &p);
        entry.locals[n++] = a;
        if (width(a.kind) == 2) entry.locals[n++] = VType{upper(a.kind)};
    }
    flow(0, entry);
    VFrame h; // the frame a handler starts with, reused
    auto handlers = [&](uint32_t pc, const VFrame &f) {
        for (int i = 0; i < mb->exception_table_length; i++) {
            CatchFrame &cf = mb->exception_table[i];
            if (pc < cf.start_pc || pc >= cf.end_pc) continue;
            h.locals = f.locals;
            h.stack.clear();
            h.stack.push_back(class_type(cf.catchType ? t.class_name(cf.catchType) : "java/lang/Throwable"));
            flow(cf.handler_pc, h);
        }
    };
    // the effect of the instruction at pc on t.cur, flowing to its other successors; false when
    // it does not fall through
    auto visit = [&](uint32_t pc) {
        handlers(pc, t.cur);
        unsigned op = code[pc];
        if (op >= 172 && op <= 177) {
            check_return(t, pc, op);
            return false;
        }
        t.step(pc);
        handlers(pc, t.cur); // a store in a try region reaches the handler with its new local
        if (op == 191) return false;
        if ((op >= 153 && op <= 167) || op == 198 || op == 199) {
            flow(int64_t(pc) + s2(code + pc + 1), t.cur);
            return op != 167;
        }
        if (op == 200) {
            flow(int64_t(pc) + s4(code + pc + 1), t.cur);
            return false;
        }
        if (op == 170 || op == 171) {
            uint32_t b = (pc + 4) & ~3u;
            flow(int64_t(pc) + s4(code + b), t.cur);
            if (op == 170) {
                int32_t lo = s4(code + b + 4), hi = s4(code + b + 8);
                for (int64_t k = 0; k <= int64_t(hi) - lo; k++) flow(int64_t(pc) + s4(code + b + 12 + 4 * k), t.cur);
            } else {
                int32_t np = s4(code + b + 4);
                for (int32_t k = 0; k < np; k++) flow(int64_t(pc) + s4(code + b + 12 + 8 * k), t.cur);
            }
            return false;
        }
        return true;
    };
    while (!work.empty()) {
        uint32_t pc = work.back();
        work.pop_back();
        t.cur = at[slot[pc]];
        while (visit(pc)) {
            pc += uint32_t(insn_length(code, len, pc));
            if (starts[pc]) {
                flow(pc, t.cur);
                break;
            }
        }
    }
}

} // namespace

// Returns an empty string when every method of cb is well formed, else the reason. The classes
// of the boot class path (the machine's own library, trusted like the system classes of other
// runtimes) get the structural check only: their operand types are not followed by flow, which
// was about a third of the instructions a short program's start ran.
std::string verify_class(ClassClass *cb) {
    const bool trusted = (cb->vm_flags & VMF_BOOT) != 0;
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        if (!mb->code) continue;
        try {
            check_method(cb, mb);
            if (!trusted) check_types(cb, mb);
        } catch (const Bad &b) {
            return "(class: " + std::string(cb->name) + ", method: " + mb->member.name + " signature: " +
                   mb->member.signature + ") " + b.msg;
        }
    }
    return "";
}

} // namespace vm
