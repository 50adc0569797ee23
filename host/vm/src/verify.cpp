// The bytecode verifier's entry: a class's methods checked when the class is linked.
//
// Every method's instructions are first checked for their form (known opcodes that fit, branch
// targets at instruction starts, constant-pool operands of the right kinds, locals below the
// method's count). The classes of the boot class path (the machine's own library, trusted as the
// system classes of other runtimes are) and those the machine writes for lambdas then get their
// operand-stack heights followed by flow and no more; every other class has each method's types
// checked, by inference or against its stack map frames as its version asks (see verify.h).
#include "verify.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace vm {

using namespace verify;

namespace {

// Words popped and pushed by each opcode, for the boot classes' height check; -1 marks
// operand-dependent effects.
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
        skip_field_descriptor(p);
    }
    *close = p;
    return args;
}

[[noreturn]] void malformed(const Method &m, const std::string &infer, const std::string &check) {
    refuse(m, infer, check, "Error exists in the bytecode");
}

// ----- the form of each instruction -----------------------------------------------------------

struct Operands {
    Method &m;

    bool is_start(int64_t t) const { return t >= 0 && t < int64_t(m.len) && m.starts[size_t(t)]; }
    unsigned tag(unsigned idx) const {
        if (idx == 0 || idx >= m.cb->constantpool_count) {
            malformed(m, "Illegal constant pool index",
                      "Illegal constant pool index " + std::to_string(idx) + " in class file " + m.cb->name);
        }
        return CONSTANT_POOL_TYPE_TABLE_GET_TYPE(m.cp, idx);
    }
    void need(unsigned idx, std::initializer_list<unsigned> tags) const {
        unsigned t = tag(idx);
        for (unsigned x : tags) {
            if (x == t) {
                return;
            }
        }
        refuse(m, "Illegal type in constant pool",
               "Illegal type at constant pool entry " + std::to_string(idx) + " in class " + java_name(m.cb->name),
               "Constant pool index " + std::to_string(idx) + " is invalid");
    }
    void local(unsigned idx, unsigned words, bool load = false) const {
        // the checker finds a long or double read past the locals when it reads it
        if (load && words == 2 && m.dialect == Dialect::Check) {
            return;
        }
        if (idx + words > m.mb->nlocals) {
            refuse(m, "Illegal local variable number", "Local variable table overflow",
                   "Local index " + std::to_string(idx) + " is invalid");
        }
    }
    void target(int64_t t) const {
        if (!is_start(t)) {
            malformed(m, "Illegal target of jump or branch", "Illegal target of jump or branch");
        }
    }

    // The instruction starts, the exception table, and (inference) every instruction's operands;
    // a trusted class's branch targets in the same walk (its messages' order does not matter).
    void scan(bool trusted = false) {
        m.starts.assign(m.len, 0);
        for (uint32_t pc = 0; pc < m.len;) {
            int n = insn_length(m.code, m.len, pc);
            if (n < 0) {
                m.pc = pc;
                malformed(m, "Illegal instruction found at offset " + std::to_string(pc), "Bad instruction");
            }
            m.starts[pc] = 1;
            pc += uint32_t(n);
        }
        m.pc = 0;
        for (int i = 0; i < m.mb->exception_table_length; i++) {
            const CatchFrame &cf = m.mb->exception_table[i];
            if (!is_start(cf.start_pc)) {
                refuse_format(m, "Illegal exception table range",
                              "Illegal exception table start_pc " + std::to_string(cf.start_pc));
            }
            if (cf.end_pc != m.len && !is_start(cf.end_pc)) {
                refuse_format(m, "Illegal exception table range", "Illegal exception table end_pc " + std::to_string(cf.end_pc));
            }
            if (!is_start(cf.handler_pc)) {
                refuse_format(m, "Illegal exception table handler",
                              "Illegal exception table handler_pc " + std::to_string(cf.handler_pc));
            }
            if (cf.catchType) {
                need(cf.catchType, {CONSTANT_Class});
            }
        }
        if (m.dialect == Dialect::Infer) {
            std::vector<uint32_t> to;
            for (uint32_t pc = 0; pc < m.len; pc += uint32_t(insn_length(m.code, m.len, pc))) {
                m.pc = pc;
                operands(pc);
                if (trusted) {
                    targets_at(pc, to);
                }
            }
        }
    }

    // Branch, switch and jsr targets at instruction starts (the checker finds those that are
    // not when it looks for their frames).
    void targets() {
        std::vector<uint32_t> to;
        for (uint32_t pc = 0; pc < m.len; pc += uint32_t(insn_length(m.code, m.len, pc))) {
            m.pc = pc;
            targets_at(pc, to);
        }
    }
    void targets_at(uint32_t pc, std::vector<uint32_t> &to) {
        unsigned op = m.code[pc];
        if (op == 168 || op == 201) {
            target(int64_t(pc) + (op == 168 ? s2(m.code + pc + 1) : s4(m.code + pc + 1)));
        }
        if (!has_targets(op)) {
            return;
        }
        successors(m, pc, to);
        for (uint32_t t : to) {
            target(int64_t(int32_t(t)));
        }
    }

    void member(unsigned op, unsigned idx) const {
        const uint8_t *p = m.code + m.pc;
        if (op == 185) {
            need(idx, {CONSTANT_InterfaceMethodref});
        } else if (op == 182) {
            need(idx, {CONSTANT_Methodref});
        } else if (op == 186) {
            need(idx, {CONSTANT_InvokeDynamic});
            if (p[3] != 0 || p[4] != 0) {
                malformed(m, "Third and fourth operand bytes of invokedynamic must be zero",
                          "Third and fourth operand bytes of invokedynamic must be zero");
            }
        } else {
            need(idx, {CONSTANT_Methodref, m.cb->major_version >= 52 ? unsigned(CONSTANT_InterfaceMethodref)
                                                                      : unsigned(CONSTANT_Methodref)});
        }
        unsigned nat = m.cp[idx].u & 0xFFFF;
        const char *name = m.cp[m.cp[nat].u >> 16].cp;
        const char *sig = m.cp[m.cp[nat].u & 0xFFFF].cp;
        const char *close;
        int args = arg_words(sig, &close);
        if (sig[0] != '(' || *close != ')') {
            malformed(m, "Illegal method signature", "Illegal method signature");
        }
        if (op != 186 && name[0] == '<' && !(op == 183 && !strcmp(name, "<init>"))) {
            malformed(m, strcmp(name, "<init>") ? "Illegal call to internal method" : "Must call initializers using invokespecial",
                      "Illegal call to internal method");
        }
        if (op == 185 && (p[3] != args + 1 || p[4] != 0)) {
            malformed(m, "Inconsistent args count operand in invokeinterface",
                      "Inconsistent args count operand in invokeinterface");
        }
    }

    void operands(uint32_t pc) const {
        const uint8_t *p = m.code + pc;
        unsigned op = p[0];
        // class constants from version 49, method handles and types from 51, interface methods
        // called directly from 52 (a tag the version lacks stands in as one already allowed)
        unsigned klass = m.cb->major_version >= 49 ? unsigned(CONSTANT_Class) : unsigned(CONSTANT_Integer);
        unsigned handle = m.cb->major_version >= 51 ? unsigned(CONSTANT_MethodHandle) : unsigned(CONSTANT_Integer);
        unsigned type = m.cb->major_version >= 51 ? unsigned(CONSTANT_MethodType) : unsigned(CONSTANT_Integer);
        switch (op) {
        case 18: need(p[1], {CONSTANT_Integer, CONSTANT_Float, CONSTANT_String, klass, handle, type}); break;
        case 19: need(u2(p + 1), {CONSTANT_Integer, CONSTANT_Float, CONSTANT_String, klass, handle, type}); break;
        case 20: need(u2(p + 1), {CONSTANT_Long, CONSTANT_Double}); break;
        case 21: case 23: case 25: case 54: case 56: case 58: case 132: case 169: local(p[1], 1); break;
        case 22: case 24: local(p[1], 2, true); break; // lload, dload
        case 55: case 57: local(p[1], 2); break;
        case 188:
            if (p[1] < T_BOOLEAN || p[1] > T_LONG) {
                malformed(m, "Bad type passed to newarray", "Illegal newarray instruction");
            }
            break;
        case 187: case 189: case 192: case 193: need(u2(p + 1), {CONSTANT_Class}); break;
        case 197:
            need(u2(p + 1), {CONSTANT_Class});
            if (p[3] == 0) {
                malformed(m, "Illegal dimension argument", "Illegal dimension argument");
            }
            break;
        case 178: case 179: case 180: case 181: need(u2(p + 1), {CONSTANT_Fieldref}); break;
        case 182: case 183: case 184: case 185: case 186: member(op, u2(p + 1)); break;
        case 196: {
            unsigned w = p[1];
            local(u2(p + 2), w == 22 || w == 24 || w == 55 || w == 57 ? 2 : 1, w == 22 || w == 24);
            break;
        }
        default:
            if (op >= 26 && op <= 45) {
                local((op - 26) % 4, (op >= 30 && op <= 33) || (op >= 38 && op <= 41) ? 2 : 1, true);
            } else if (op >= 59 && op <= 78) {
                local((op - 59) % 4, (op >= 63 && op <= 66) || (op >= 71 && op <= 74) ? 2 : 1);
            }
            break;
        }
    }
};

// ----- operand-stack heights (the boot classes) ------------------------------------------------

void check_heights(Method &m) {
    const uint8_t *code = m.code;
    cp_item_type *cp = m.cp;
    std::vector<int32_t> height(m.len, -1);
    std::vector<uint32_t> work, targets;
    auto flow = [&](uint32_t target, int32_t h) {
        int32_t &cur = height[target];
        if (cur == -1) {
            cur = h;
            work.push_back(target);
        } else if (cur != h) {
            refuse_infer(m, "Inconsistent stack height " + std::to_string(cur) + " != " + std::to_string(h));
        }
    };
    flow(0, 0);
    for (int i = 0; i < m.mb->exception_table_length; i++) {
        flow(m.mb->exception_table[i].handler_pc, 1);
    }
    while (!work.empty()) {
        uint32_t pc = work.back();
        work.pop_back();
        m.pc = pc;
        int32_t h = height[pc];
        const uint8_t *p = code + pc;
        unsigned op = p[0];
        int pops = POPS[op], pushes = PUSHES[op];
        switch (op) {
        case 197: pops = p[3]; pushes = 1; break;
        case 178: case 179: case 180: case 181: {
            unsigned nat = cp[u2(p + 1)].u & 0xFFFF;
            int w = words_of(cp[cp[nat].u & 0xFFFF].cp[0]);
            pops = op == 178 ? 0 : op == 179 ? w : op == 180 ? 1 : w + 1;
            pushes = (op == 178 || op == 180) ? w : 0;
            break;
        }
        case 182: case 183: case 184: case 185: case 186: {
            unsigned nat = cp[u2(p + 1)].u & 0xFFFF;
            const char *close;
            pops = arg_words(cp[cp[nat].u & 0xFFFF].cp, &close) + (op == 184 || op == 186 ? 0 : 1);
            pushes = words_of(close[1]);
            break;
        }
        case 196: pops = POPS[p[1]]; pushes = PUSHES[p[1]]; break;
        case 172: case 174: case 176: case 173: case 175: case 177:
            if (m.mb->return_words != (op == 177 ? 0 : op == 173 || op == 175 ? 2 : 1)) {
                refuse_infer(m, "Wrong return type in function");
            }
            break;
        default: break;
        }
        if (h < pops) {
            refuse_infer(m, "Unable to pop operand off an empty stack");
        }
        int32_t nh = h - pops + pushes;
        if (nh > m.mb->maxstack) {
            refuse_infer(m, "Stack size too large");
        }
        bool falls = true;
        if (has_targets(op)) {
            falls = successors(m, pc, targets);
            for (uint32_t t : targets) {
                flow(t, nh);
            }
        } else if (op == 169 || op == 191 || (op >= 172 && op <= 177) || (op == 196 && p[1] == 169)) {
            falls = false;   // ret, athrow, the returns
        }
        if (op == 168 || op == 201) {
            // the subroutine starts with the return address pushed; the ret comes back with the
            // height the jsr had
            flow(uint32_t(int64_t(pc) + (op == 168 ? s2(p + 1) : s4(p + 1))), nh);
            falls = true;
            nh = h;
        }
        if (falls) {
            uint32_t next = pc + uint32_t(insn_length(code, m.len, pc));
            if (next >= m.len) {
                refuse_infer(m, "Falling off the end of the code");
            }
            flow(next, nh);
        }
    }
}

// ----- messages ------------------------------------------------------------------------------

std::string method_location(const ClassClass *cb, const MethodBlock *mb) {
    return std::string(cb->name) + "." + mb->member.name + mb->member.signature;
}

std::string message(const ClassClass *cb, const Fault &f) {
    const MethodBlock *mb = f.mb;
    bool format = !strcmp(f.error, FORMAT_ERROR);
    if (f.dialect == Dialect::Infer) {
        std::string text = f.text;
        if (!format && text.find(" at offset ") == std::string::npos) {
            text += " at offset " + std::to_string(f.pc);
        }
        return "(class: " + std::string(cb->name) + ", method: " + mb->member.name + " signature: " +
               mb->member.signature + ") " + text;
    }
    if (format) {
        return f.text + " in method '" + method_description(cb->name, mb->member.name, mb->member.signature) + "'";
    }
    const char *op = f.pc < mb->code_length ? opcode_name(mb->code[f.pc]) : "<invalid>";
    return f.text + "\nException Details:\n  Location:\n    " + method_location(cb, mb) + " @" + std::to_string(f.pc) +
           ": " + op + "\n  Reason:\n    " + f.reason;
}

std::unordered_map<const MethodBlock *, std::vector<uint8_t>> stack_maps;

// Every method of cb checked in dialect d: a boot or generated class's form and heights, or its
// types by inference or against its stack map frames.
void verify_methods(ClassClass *cb, Dialect d, bool trusted) {
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        if (!mb->code) {
            continue;
        }
        Method m{cb, mb, mb->code, mb->code_length, cb->constantpool, d, !strcmp(mb->member.name, "<init>"), 0, 0, 0, {}};
        Operands{m}.scan(trusted);
        if (d == Dialect::Infer) {
            if (trusted) {
                check_heights(m);
            } else {
                Operands{m}.targets();
                infer_method(m);
            }
        } else {
            auto it = stack_maps.find(mb);
            bool has = it != stack_maps.end();
            check_method_frames(m, has ? it->second.data() : nullptr, has ? uint32_t(it->second.size()) : 0);
        }
    }
}

// The class by its version: inference before 50, the stack map frames from 50; a version-50
// class whose frames do not hold is inferred, and refused only when that fails too (with the
// frames' reason, as a malformed class file when inference says so).
void verify_by_version(ClassClass *cb) {
    bool trusted = (cb->vm_flags & (VMF_BOOT | VMF_GENERATED)) != 0;
    if (trusted || cb->major_version < 50) {
        return verify_methods(cb, Dialect::Infer, trusted);
    }
    try {
        verify_methods(cb, Dialect::Check, false);
    } catch (const Fault &f) {
        if (cb->major_version != 50) {
            throw;
        }
        try {
            verify_methods(cb, Dialect::Infer, false);
        } catch (const Fault &g) {
            Fault both = f;
            both.error = g.error;
            throw both;
        }
    }
}

} // namespace

namespace verify {

void refuse(const Method &m, const std::string &infer, const std::string &check_first, const std::string &reason) {
    if (m.dialect == Dialect::Infer) {
        refuse_infer(m, infer);
    }
    refuse_check(m, check_first, reason);
}

void refuse_infer(const Method &m, const std::string &msg) { throw Fault{Dialect::Infer, msg, "", m.mb, m.pc}; }

void refuse_check(const Method &m, const std::string &first, const std::string &reason) {
    throw Fault{Dialect::Check, first, reason, m.mb, m.pc};
}

void refuse_format(const Method &m, const std::string &infer, const std::string &check) {
    if (m.dialect == Dialect::Infer) {
        throw Fault{Dialect::Infer, infer, "", m.mb, m.pc, FORMAT_ERROR};
    }
    throw Fault{Dialect::Check, check, "", m.mb, m.pc, FORMAT_ERROR};
}

void check_operands(Method &m) { Operands{m}.operands(m.pc); }

} // namespace verify

void keep_stack_map(const MethodBlock *mb, const uint8_t *data, uint32_t len) {
    if (data) {
        stack_maps[mb].assign(data, data + len);
    } else {
        stack_maps.erase(mb);
    }
}

bool verify_class(ExecEnv *ee, ClassClass *cb) {
    try {
        verify_by_version(cb);
    } catch (const Fault &f) {
        throw_new(ee, f.error, message(cb, f).c_str());
        return false;
    } catch (const Pending &) {
        return false;
    }
    for (int i = 0; i < cb->methods_count; i++) {
        stack_maps.erase(&cb->methods[i]);
    }
    return true;
}

} // namespace vm
