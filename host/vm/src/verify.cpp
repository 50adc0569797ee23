// Structural check of method code at class load: instruction boundaries, branch and handler
// targets, local-variable and constant-pool operands, and operand-stack heights. Malformed code
// is refused with VerifyError instead of reaching the interpreter.
#include "vm.h"

#include <string>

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

} // namespace

// Returns an empty string when every method of cb is well formed, else the reason.
std::string verify_class(ClassClass *cb) {
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        if (!mb->code) continue;
        try {
            check_method(cb, mb);
        } catch (const Bad &b) {
            return "(class: " + std::string(cb->name) + ", method: " + mb->member.name + " signature: " +
                   mb->member.signature + ") " + b.msg;
        }
    }
    return "";
}

} // namespace vm
