// The roots of an interpreted frame: which locals the method may still read, and how many
// operand-stack words it holds, before each of its instructions. A backward analysis of the
// locals' uses over the method's control flow (exception handlers and subroutine returns
// included) and a forward one of the operand-stack depth, run for a method the first time a
// collection meets one of its frames, on its code as the interpreter has left it (quick forms
// included), and kept with the method.
#include "vm.h"
#include "interp_ops.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vm {

namespace {

// A method whose table would take more words than this keeps no map: its frames are taken
// whole, as code the analysis does not follow is.
constexpr size_t MAX_TABLE_WORDS = size_t(1) << 20;

struct FrameMap {
    uint32_t words = 0;               // words of a locals bit set
    std::vector<uint32_t> starts;     // the instructions' offsets, ascending
    std::vector<int32_t> depth;       // operand-stack words before each instruction; -1: unreached
    std::vector<uint32_t> live;       // the locals live before each instruction, `words` each
};

// What a method without a map keeps in its method block.
FrameMap no_map;

// How control leaves an instruction.
enum class Flow : uint8_t {
    next,    // to the next instruction
    branch,  // to the next one or the target
    jump,    // to the target
    jsr,     // to the target, pushing the return point (the next instruction)
    ret,     // to a return point of the method's subroutine calls
    table,   // tableswitch (target: the operand table's offset)
    lookup,  // lookupswitch (target: the operand table's offset)
    leave,   // returns or throws
};

struct Insn {
    uint32_t len = 0;
    int32_t delta = 0;           // operand-stack words after the instruction less those before
    int32_t local = -1;          // the local it reads or writes
    uint8_t local_words = 0;     // 1, or 2 for a long or double
    bool reads = false;          // reads the local (iinc reads and writes it)
    Flow flow = Flow::next;
    int32_t target = 0;
};

int value_words(char c) { return c == 'J' || c == 'D' ? 2 : c == 'V' ? 0 : 1; }

// The argument words and the result words of a method descriptor.
bool descriptor_words(const char *sig, int *args, int *result) {
    if (sig == nullptr || *sig != '(') {
        return false;
    }
    int n = 0;
    const char *p = sig + 1;
    while (*p && *p != ')') {
        n += value_words(*p);
        while (*p == '[') {
            p++;
        }
        if (*p == 'L') {
            while (*p && *p != ';') {
                p++;
            }
        }
        if (*p == 0) {
            return false;
        }
        p++;
    }
    if (*p != ')') {
        return false;
    }
    *args = n;
    *result = value_words(p[1]);
    return true;
}

// The descriptor of the field or method a constant-pool entry names (resolved or not).
const char *member_descriptor(const ClassClass *cb, unsigned idx, bool method) {
    const cp_item_type *cp = cb->constantpool;
    if (idx == 0 || idx >= unsigned(cb->constantpool_count)) {
        return nullptr;
    }
    unsigned t = cp[0].type[idx];
    unsigned tag = t & CONSTANT_POOL_ENTRY_TYPEMASK;
    bool ok = method ? tag == CONSTANT_Methodref || tag == CONSTANT_InterfaceMethodref : tag == CONSTANT_Fieldref;
    if (!ok) {
        return nullptr;
    }
    if (t & CONSTANT_POOL_ENTRY_RESOLVED) {
        return method ? cp[idx].mb->member.signature : cp[idx].fb->signature;
    }
    unsigned nat = cp[idx].u & 0xFFFF;
    return nat < unsigned(cb->constantpool_count) ? cp[cp[nat].u & 0xFFFF].cp : nullptr;
}

// The operand-stack change of a call of the method of descriptor `sig`, with a receiver or not.
bool call_delta(const char *sig, bool receiver, int32_t *delta) {
    int args, result;
    if (!descriptor_words(sig, &args, &result)) {
        return false;
    }
    *delta = result - args - (receiver ? 1 : 0);
    return true;
}

// The same for a method block the interpreter calls through a quick form.
bool method_delta(const MethodBlock *m, int32_t *delta) {
    if (m == nullptr) {
        return false;
    }
    *delta = int32_t(m->return_words) - int32_t(m->args_size);
    return true;
}

// A field access: `get` pushes the value (a getfield pops the object), a put pops both.
bool field_delta(const char *sig, bool get, bool instance, int32_t *delta) {
    if (sig == nullptr) {
        return false;
    }
    int w = value_words(sig[0]);
    *delta = (get ? w : -w) - (instance ? 1 : 0);
    return true;
}

// The constant-pool entry at `idx` as a resolved method (quick forms name one).
const MethodBlock *resolved_method(const ClassClass *cb, unsigned idx) {
    if (idx == 0 || idx >= unsigned(cb->constantpool_count) ||
        !(cb->constantpool[0].type[idx] & CONSTANT_POOL_ENTRY_RESOLVED)) {
        return nullptr;
    }
    return cb->constantpool[idx].mb;
}

// A load (words of the value) or store of local `n`.
void local_access(Insn &in, int n, int words, bool load) {
    in.local = n;
    in.local_words = uint8_t(words);
    in.reads = load;
    in.delta = load ? words : -words;
}

// The operand-stack words each of the plain instructions 0..152 leaves less those it takes
// (those with operands or locals are set by decode below).
constexpr int8_t PLAIN_DELTA[] = {
    0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1, 2, 2,          // nop .. dconst_1
    1, 1, 1, 1, 2,                                           // bipush .. ldc2_w
    0, 0, 0, 0, 0,                                           // iload .. aload (decode)
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // iload_0 .. aload_3 (decode)
    -1, 0, -1, 0, -1, -1, -1, -1,                            // iaload .. saload
    0, 0, 0, 0, 0,                                           // istore .. astore (decode)
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // istore_0 .. astore_3 (decode)
    -3, -4, -3, -4, -3, -3, -3, -3,                          // iastore .. sastore
    -1, -2, 1, 1, 1, 2, 2, 2, 0,                             // pop .. swap
    -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, -1, -2, // iadd .. drem
    0, 0, 0, 0,                                              // ineg .. dneg
    -1, -1, -1, -1, -1, -1,                                  // ishl .. lushr
    -1, -2, -1, -2, -1, -2,                                  // iand .. lxor
    0,                                                       // iinc (decode)
    1, 0, 1, -1, -1, 0, 0, 1, 1, -1, 0, -1, 0, 0, 0,         // i2l .. i2s
    -3, -1, -1, -3, -3,                                      // lcmp .. dcmpg
};
static_assert(sizeof PLAIN_DELTA == 153, "one entry for each of the instructions 0 .. 152");

// The wide forms of the local instructions.
bool decode_wide(const unsigned char *p, uint32_t room, Insn &in) {
    if (room < 4) {
        return false;
    }
    int op = p[1], n = int(u2(p + 2));
    in.len = 4;
    if (op >= 21 && op <= 25) {
        local_access(in, n, op == 22 || op == 24 ? 2 : 1, true);
    } else if (op >= 54 && op <= 58) {
        local_access(in, n, op == 55 || op == 57 ? 2 : 1, false);
    } else if (op == 169) {
        local_access(in, n, 1, true);
        in.delta = 0;
        in.flow = Flow::ret;
    } else if (op == 132 && room >= 6) {
        local_access(in, n, 1, true);
        in.delta = 0;
        in.len = 6;
    } else {
        return false;
    }
    return true;
}

// The length, operand-stack change, local access and flow of the instruction at `pc`.
bool decode(const MethodBlock *mb, uint32_t pc, Insn &in) {
    const unsigned char *code = mb->code, *p = code + pc;
    const ClassClass *cb = mb->member.clazz;
    uint32_t room = mb->code_length - pc;
    int op = *p;
    if (op >= opc_ifeq_quick && op <= opc_if_acmpne_quick) {
        op = op <= 241 ? op - 77 : op <= 243 ? op - 44 : op - 79; // the plain form
    }
    in = Insn{};
    in.len = 1;
    bool local_op = (op >= 21 && op <= 45) || (op >= 54 && op <= 78) || op == 132;
    if (op < 153 && !local_op) {
        in.delta = PLAIN_DELTA[op];
        in.len = op == 16 || op == 18 ? 2 : op == 17 || op == 19 || op == 20 ? 3 : 1;
    } else if (op >= 21 && op <= 25) {
        local_access(in, p[1], op == 22 || op == 24 ? 2 : 1, true);
        in.len = 2;
    } else if (op >= 26 && op <= 45) {
        int k = (op - 26) / 4;
        local_access(in, (op - 26) % 4, k == 1 || k == 3 ? 2 : 1, true);
    } else if (op >= 54 && op <= 58) {
        local_access(in, p[1], op == 55 || op == 57 ? 2 : 1, false);
        in.len = 2;
    } else if (op >= 59 && op <= 78) {
        int k = (op - 59) / 4;
        local_access(in, (op - 59) % 4, k == 1 || k == 3 ? 2 : 1, false);
    } else if (op == 132) {
        local_access(in, p[1], 1, true);
        in.delta = 0;
        in.len = 3;
    } else if ((op >= 153 && op <= 168) || op == 198 || op == 199) {
        in.len = 3;
        in.target = int32_t(pc) + s2(p + 1);
        in.delta = op <= 158 || op >= 198 ? -1 : op <= 166 ? -2 : op == 168 ? 1 : 0;
        in.flow = op == 167 ? Flow::jump : op == 168 ? Flow::jsr : Flow::branch;
    } else if (op == 200 || op == 201) {
        in.len = 5;
        in.target = int32_t(pc) + (room >= 5 ? s4(p + 1) : 0);
        in.delta = op == 201 ? 1 : 0;
        in.flow = op == 200 ? Flow::jump : Flow::jsr;
    } else if (op == 169) {
        local_access(in, p[1], 1, true);
        in.delta = 0;
        in.len = 2;
        in.flow = Flow::ret;
    } else if (op == 170 || op == 171 || op == opc_tableswitch_quick || op == opc_lookupswitch_quick) {
        uint32_t t = (pc + 4) & ~3u;
        bool table = op == 170 || op == opc_tableswitch_quick;
        if (t + (table ? 12 : 8) > mb->code_length) {
            return false;
        }
        int64_t n = table ? int64_t(s4(code + t + 8)) - s4(code + t + 4) + 1 : s4(code + t + 4);
        int64_t end = int64_t(t) + (table ? 12 + 4 * n : 8 + 8 * n);
        if (n < 0 || end > int64_t(mb->code_length)) {
            return false;
        }
        in.len = uint32_t(end - pc);
        in.delta = -1;
        in.target = int32_t(t);
        in.flow = table ? Flow::table : Flow::lookup;
    } else if (op >= 172 && op <= 177) {
        in.delta = op == 177 ? 0 : op == 173 || op == 175 ? -2 : -1;
        in.flow = Flow::leave;
    } else if (op >= 178 && op <= 181) {
        in.len = 3;
        if (!field_delta(member_descriptor(cb, u2(p + 1), false), op == 178 || op == 180, op >= 180, &in.delta)) {
            return false;
        }
    } else if (op >= 182 && op <= 185) {
        in.len = op == 185 ? 5 : 3;
        if (!call_delta(member_descriptor(cb, u2(p + 1), true), op != 184, &in.delta)) {
            return false;
        }
    } else if (op == 186) {
        in.len = 5;
        unsigned idx = u2(p + 1);
        if (idx == 0 || idx >= unsigned(cb->constantpool_count) ||
            (cb->constantpool[0].type[idx] & CONSTANT_POOL_ENTRY_TYPEMASK) != CONSTANT_InvokeDynamic) {
            return false;
        }
        if (cb->constantpool[0].type[idx] & CONSTANT_POOL_ENTRY_RESOLVED) {
            if (!method_delta(cb->constantpool[idx].mb, &in.delta)) {
                return false;
            }
        } else {
            unsigned nat = cb->constantpool[idx].u & 0xFFFF;
            if (nat >= unsigned(cb->constantpool_count) ||
                !call_delta(cb->constantpool[cb->constantpool[nat].u & 0xFFFF].cp, false, &in.delta)) {
                return false;
            }
        }
    } else if (op == 187 || op == opc_new_quick) {
        in.len = 3;
        in.delta = 1;
    } else if (op == 188) {
        in.len = 2;
    } else if (op == 189 || op == 192 || op == 193 || (op >= opc_anewarray_quick && op <= opc_instanceof_quick && op != opc_multianewarray_quick)) {
        in.len = 3;
    } else if (op == 190) {
    } else if (op == 191) {
        in.delta = -1;
        in.flow = Flow::leave;
    } else if (op == 194 || op == 195) {
        in.delta = -1;
    } else if (op == 196) {
        return decode_wide(p, room, in);
    } else if (op == 197 || op == opc_multianewarray_quick) {
        in.len = 4;
        in.delta = room >= 4 ? 1 - int32_t(p[3]) : 0;
    } else if (op == opc_ldc_quick) {
        in.len = 2;
        in.delta = 1;
    } else if (op == opc_ldc_w_quick || op == opc_ldc2_w_quick) {
        in.len = 3;
        in.delta = op == opc_ldc_w_quick ? 1 : 2;
    } else if (op >= opc_getfield_quick && op <= opc_putstatic2_quick) {
        // getfield, putfield, getfield2, putfield2, getstatic, putstatic, getstatic2, putstatic2
        static constexpr int8_t delta[] = {0, -2, 1, -3, 1, -1, 2, -2};
        in.len = 3;
        in.delta = delta[op - opc_getfield_quick];
    } else if (op == opc_getfield_quick_w || op == opc_putfield_quick_w) {
        in.len = 3;
        unsigned idx = u2(p + 1);
        if (idx == 0 || idx >= unsigned(cb->constantpool_count) ||
            !(cb->constantpool[0].type[idx] & CONSTANT_POOL_ENTRY_RESOLVED) ||
            !field_delta(cb->constantpool[idx].fb->signature, op == opc_getfield_quick_w, true, &in.delta)) {
            return false;
        }
    } else if (op == opc_invokevirtual_quick || op == opc_invokevirtualobject_quick) {
        in.len = 3;
        if (!method_delta(resolved_method(cb, p[2]), &in.delta)) {
            return false;
        }
    } else if (op == opc_invokenonvirtual_quick || op == opc_invokestatic_quick || op == opc_invokevirtual_quick_w ||
               op == opc_invokeinterface_quick) {
        in.len = op == opc_invokeinterface_quick ? 5 : 3;
        if (!method_delta(resolved_method(cb, u2(p + 1)), &in.delta)) {
            return false;
        }
    } else if (op == opc_invokesuper_quick) {
        in.len = 3;
        const methodtable *mt = cb->superclass ? cb->superclass->methodtable : nullptr;
        if (mt == nullptr || !method_delta(mt->methods[u2(p + 1)], &in.delta)) {
            return false;
        }
    } else {
        return false; // not an instruction the interpreter runs
    }
    return in.len <= room;
}

// An instruction's index by its offset; -1 when no instruction starts there.
int index_of(const std::vector<uint32_t> &starts, int64_t offset) {
    auto it = std::lower_bound(starts.begin(), starts.end(), uint32_t(offset));
    return offset >= 0 && it != starts.end() && *it == uint32_t(offset) ? int(it - starts.begin()) : -1;
}

// The method's instructions and their maps; null when its code is not one the analysis follows.
FrameMap *analyse(const MethodBlock *mb) {
    auto map = std::make_unique<FrameMap>();
    std::vector<Insn> insns;
    for (uint32_t pc = 0; pc < mb->code_length;) {
        Insn in;
        if (!decode(mb, pc, in)) {
            return nullptr;
        }
        map->starts.push_back(pc);
        insns.push_back(in);
        pc += in.len;
    }
    const std::vector<uint32_t> &starts = map->starts;
    const size_t n = insns.size();
    const uint32_t words = (uint32_t(mb->nlocals) + 31) / 32;
    if (n == 0 || n * words > MAX_TABLE_WORDS) {
        return nullptr;
    }
    const unsigned char *code = mb->code;
    // Successors of instruction i along normal flow (a subroutine's return points for a ret).
    std::vector<int> return_points;
    for (size_t i = 0; i < n; i++) {
        if (insns[i].flow == Flow::jsr) {
            if (i + 1 >= n) {
                return nullptr;
            }
            return_points.push_back(int(i + 1));
        }
    }
    auto successors = [&](size_t i, auto &&visit) -> bool {
        const Insn &in = insns[i];
        auto to = [&](int64_t offset) {
            int s = index_of(starts, offset);
            return s >= 0 && visit(s);
        };
        switch (in.flow) {
        case Flow::next:
            return i + 1 < n && visit(int(i + 1));
        case Flow::branch:
            return i + 1 < n && visit(int(i + 1)) && to(in.target);
        case Flow::jump:
        case Flow::jsr:
            return to(in.target);
        case Flow::ret:
            for (int r : return_points) {
                if (!visit(r)) {
                    return false;
                }
            }
            return true;
        case Flow::table:
        case Flow::lookup: {
            const unsigned char *t = code + in.target;
            int64_t at = int64_t(starts[i]);
            if (!to(at + s4(t))) {
                return false;
            }
            int64_t count = in.flow == Flow::table ? int64_t(s4(t + 8)) - s4(t + 4) + 1 : s4(t + 4);
            for (int64_t k = 0; k < count; k++) {
                if (!to(at + s4(in.flow == Flow::table ? t + 12 + 4 * k : t + 12 + 8 * k))) {
                    return false;
                }
            }
            return true;
        }
        case Flow::leave:
            return true;
        }
        return false;
    };
    // Handlers: the instructions each entry of the exception table covers, and where it goes.
    struct Handler {
        uint32_t start, end;
        int at;
    };
    std::vector<Handler> handlers;
    for (int k = 0; k < mb->exception_table_length; k++) {
        const CatchFrame &cf = mb->exception_table[k];
        int h = index_of(starts, cf.handler_pc);
        if (h < 0) {
            return nullptr;
        }
        handlers.push_back({cf.start_pc, cf.end_pc, h});
    }

    // Forward: the operand-stack depth before each instruction.
    std::vector<int32_t> &depth = map->depth;
    depth.assign(n, -1);
    std::vector<int> work;
    bool consistent = true;
    auto reach = [&](int s, int32_t d) {
        if (d < 0 || d > int32_t(mb->maxstack)) {
            consistent = false;
        } else if (depth[size_t(s)] < 0) {
            depth[size_t(s)] = d;
            work.push_back(s);
        } else if (depth[size_t(s)] != d) {
            consistent = false;
        }
        return consistent;
    };
    reach(0, 0);
    for (const Handler &h : handlers) {
        reach(h.at, 1);
    }
    while (consistent && !work.empty()) {
        size_t i = size_t(work.back());
        work.pop_back();
        const Insn &in = insns[i];
        int32_t after = depth[i] + in.delta;
        if (in.flow == Flow::jsr && !reach(int(i + 1), depth[i])) {
            break;
        }
        if (in.flow != Flow::ret && !successors(i, [&](int s) { return reach(s, after); })) {
            consistent = false;
        }
    }
    if (!consistent) {
        return nullptr;
    }

    // Backward: the locals live before each instruction, to a fixed point.
    map->words = words;
    std::vector<uint32_t> &live = map->live;
    live.assign(n * words, 0);
    std::vector<uint32_t> next(words);
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = n; i-- > 0;) {
            const Insn &in = insns[i];
            std::fill(next.begin(), next.end(), 0u);
            auto gather = [&](int s) {
                const uint32_t *from = &live[size_t(s) * words];
                for (uint32_t w = 0; w < words; w++) {
                    next[w] |= from[w];
                }
                return true;
            };
            successors(i, gather);
            for (int k = 0; k < in.local_words; k++) {
                uint32_t l = uint32_t(in.local + k);
                if (l >= mb->nlocals) {
                    return nullptr;
                }
                if (in.reads) {
                    next[l / 32] |= 1u << (l % 32);
                } else {
                    next[l / 32] &= ~(1u << (l % 32));
                }
            }
            // an exception thrown here finds what its handler reads
            for (const Handler &h : handlers) {
                if (starts[i] >= h.start && starts[i] < h.end) {
                    gather(h.at);
                }
            }
            uint32_t *to = &live[i * words];
            if (!std::equal(next.begin(), next.end(), to)) {
                std::copy(next.begin(), next.end(), to);
                changed = true;
            }
        }
    }
    return map.release();
}

} // namespace

bool frame_roots(MethodBlock *mb, uint32_t pc, const uint32_t **live, uint32_t *depth) {
    auto *map = static_cast<FrameMap *>(mb->vm_private);
    if (map == nullptr) {
        map = analyse(mb);
        mb->vm_private = map ? map : &no_map;
    }
    if (map == nullptr || map == &no_map) {
        return false;
    }
    int i = index_of(map->starts, pc);
    if (i < 0 || map->depth[size_t(i)] < 0) {
        return false;
    }
    *live = &map->live[size_t(i) * map->words];
    *depth = uint32_t(map->depth[size_t(i)]);
    return true;
}

} // namespace vm
