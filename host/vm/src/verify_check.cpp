// Type checking against the method's stack map frames (class files from version 50 on). The
// StackMapTable declares the frame at every branch target, handler and instruction that follows
// one that does not fall through; the method is walked once in code order, each instruction's
// effect applied to the frame before it, and the frame flows only where a declared one is:
// it must be assignable to the declared frame, which then holds.
#include "verify.h"

namespace vm::verify {

namespace {

struct MapFrame {
    uint32_t pc;
    Frame frame;
};

struct Reader {
    const Method &m;
    const uint8_t *p, *end;
    unsigned u1() {
        if (p >= end) {
            refuse_format(m, "", "StackMapTable format error: reading frame past end of table");
        }
        return *p++;
    }
    unsigned u2() {
        unsigned hi = u1();
        return (hi << 8) | u1();
    }
};

// One verification_type_info entry.
VType read_type(Method &m, Reader &r) {
    unsigned tag = r.u1();
    switch (tag) {
    case 0: return vt(Kind::Top);
    case 1: return vt(Kind::Int);
    case 2: return vt(Kind::Float);
    case 3: return vt(Kind::Double);
    case 4: return vt(Kind::Long);
    case 5: return vt(Kind::Null);
    case 6: return vt(Kind::UninitThis);
    case 7: {
        unsigned idx = r.u2();
        if (idx == 0 || idx >= m.cb->constantpool_count ||
            CONSTANT_POOL_TYPE_TABLE_GET_TYPE(m.cp, idx) != CONSTANT_Class) {
            refuse_format(m, "", "StackMapTable format error: bad class index");
        }
        return vt_class(cp_class_name(m, idx));
    }
    case 8: {
        unsigned at = r.u2();
        if (at >= m.len || !m.starts[at] || m.code[at] != 187) {
            refuse_format(m, "", "StackMapTable format error: bad offset for Uninitialized");
        }
        return vt_at(Kind::Uninit, at);
    }
    default:
        refuse_format(m, "", "StackMapTable format error: bad verification type");
    }
}

// The frame of declared locals (a long or double one entry) and stack, its words laid out.
void expand(Method &m, const std::vector<VType> &locals, const std::vector<VType> &stack, Frame &out) {
    out.locals.assign(m.mb->nlocals, vt(Kind::Top));
    out.stack.clear();
    out.this_uninit = false;
    size_t n = 0;
    for (const VType &t : locals) {
        if (n + (is_cat2(t.kind) ? 2 : 1) > out.locals.size()) {
            refuse_format(m, "", "StackMapTable format error: bad type array size");
        }
        out.locals[n++] = t;
        if (is_cat2(t.kind)) {
            out.locals[n++] = vt(upper_of(t.kind));
        }
        out.this_uninit |= t.kind == Kind::UninitThis;
    }
    for (const VType &t : stack) {
        out.stack.push_back(t);
        if (is_cat2(t.kind)) {
            out.stack.push_back(vt(upper_of(t.kind)));
        }
    }
    if (out.stack.size() > m.mb->maxstack) {
        refuse_format(m, "", "StackMapTable format error: bad type array size");
    }
}

// The declared frames, in code order. Frames are written as differences from the one before,
// the first from the entry frame.
std::vector<MapFrame> read_stack_map(Method &m, const Frame &entry, const uint8_t *map, uint32_t map_len) {
    std::vector<MapFrame> frames;
    if (!map) {
        return frames;
    }
    Reader r{m, map, map + map_len};
    std::vector<VType> locals, stack;
    for (size_t i = 0; i < entry.locals.size(); i++) {
        if (!is_upper(entry.locals[i].kind)) {
            locals.push_back(entry.locals[i]);
        }
    }
    while (!locals.empty() && locals.back().kind == Kind::Top) {
        locals.pop_back();
    }
    unsigned count = r.u2();
    int64_t pc = -1;
    for (unsigned i = 0; i < count; i++) {
        unsigned type = r.u1(), delta;
        stack.clear();
        if (type < 64) {
            delta = type;
        } else if (type < 128) {
            delta = type - 64;
            stack.push_back(read_type(m, r));
        } else if (type < 247) {
            refuse_format(m, "", "StackMapTable format error: reserved frame type");
        } else if (type == 247) {
            delta = r.u2();
            stack.push_back(read_type(m, r));
        } else if (type < 251) {
            delta = r.u2();
            for (unsigned k = 251 - type; k > 0; k--) {
                if (locals.empty()) {
                    refuse_format(m, "", "StackMapTable format error: bad type array size");
                }
                locals.pop_back();
            }
        } else if (type == 251) {
            delta = r.u2();
        } else if (type < 255) {
            delta = r.u2();
            for (unsigned k = type - 251; k > 0; k--) {
                locals.push_back(read_type(m, r));
            }
        } else {
            delta = r.u2();
            locals.clear();
            for (unsigned k = r.u2(); k > 0; k--) {
                locals.push_back(read_type(m, r));
            }
            for (unsigned k = r.u2(); k > 0; k--) {
                stack.push_back(read_type(m, r));
            }
        }
        pc = i == 0 ? int64_t(delta) : pc + delta + 1;
        if (pc >= m.len || !m.starts[size_t(pc)]) {
            refuse_check(m, "StackMapTable error: bad offset", "Error exists in the bytecode");
        }
        frames.push_back(MapFrame{uint32_t(pc), Frame{}});
        expand(m, locals, stack, frames.back().frame);
    }
    if (r.p != r.end) {
        refuse_format(m, "", "StackMapTable format error: table length does not match the entries");
    }
    return frames;
}

struct Checker {
    Method &m;
    std::vector<MapFrame> frames;
    std::vector<int32_t> frame_at; // per pc: its declared frame, -1 where none is
    std::vector<bool> catch_checked;
    std::vector<uint32_t> targets;
    Frame handler_frame;
    std::string why;

    explicit Checker(Method &method) : m(method) {}

    const Frame *declared(uint32_t pc) const {
        return pc >= m.len || frame_at[pc] < 0 ? nullptr : &frames[size_t(frame_at[pc])].frame;
    }

    void to_target(uint32_t target, const Frame &f) {
        const Frame *d = declared(target);
        if (!d) {
            refuse_check(m, "Expecting a stackmap frame at branch target " + std::to_string(int32_t(target)),
                         "Expected stackmap frame at this location.");
        }
        if (!frame_assignable(f, *d, &why)) {
            refuse_check(m, "Inconsistent stackmap frames at branch target " + std::to_string(target), why);
        }
    }

    // A handler's catch type is checked when the first instruction of its range is reached.
    void check_catch_type(int i) {
        const CatchFrame &cf = m.mb->exception_table[i];
        if (!cf.catchType || catch_checked[size_t(i)]) {
            return;
        }
        catch_checked[size_t(i)] = true;
        const char *c = cp_class_name(m, cf.catchType);
        if (!assignable(Dialect::Check, vt_class(c), vt_class("java/lang/Throwable"))) {
            m.pc = cf.handler_pc;
            refuse_check(m, "Catch type is not a subclass of Throwable in exception handler " + std::to_string(cf.handler_pc),
                         "Type '" + std::string(c) + "' (constant pool " + std::to_string(cf.catchType) +
                             ") is not assignable to 'java/lang/Throwable'");
        }
    }

    void to_handlers(uint32_t pc, const Frame &f) {
        for (int i = 0; i < m.mb->exception_table_length; i++) {
            const CatchFrame &cf = m.mb->exception_table[i];
            if (pc < cf.start_pc || pc >= cf.end_pc) {
                continue;
            }
            check_catch_type(i);
            const Frame *d = declared(cf.handler_pc);
            if (!d) {
                refuse_check(m, "Expecting a stackmap frame at branch target " + std::to_string(cf.handler_pc),
                             "Expected stackmap frame at this location.");
            }
            handler_frame.locals = f.locals;
            handler_frame.stack.assign(1, cf.catchType ? vt_class(cp_class_name(m, cf.catchType))
                                                       : vt_class("java/lang/Throwable"));
            handler_frame.this_uninit = f.this_uninit;
            if (!frame_assignable(handler_frame, *d, &why)) {
                refuse_check(m, "Stack map does not match the one at exception handler " + std::to_string(cf.handler_pc), why);
            }
        }
    }

    void run(const uint8_t *map, uint32_t map_len) {
        Frame cur = entry_frame(m);
        frames = read_stack_map(m, cur, map, map_len);
        frame_at.assign(m.len, -1);
        for (size_t i = 0; i < frames.size(); i++) {
            frame_at[frames[i].pc] = int32_t(i);
        }
        catch_checked.assign(m.mb->exception_table_length, false);
        bool falls = true;
        for (uint32_t pc = 0; pc < m.len; pc += uint32_t(insn_length(m.code, m.len, pc))) {
            m.pc = pc;
            if (const Frame *d = declared(pc)) {
                if (falls && !frame_assignable(cur, *d, &why)) {
                    refuse_check(m, "Instruction type does not match stack map", why);
                }
                cur = *d;
            } else if (!falls) {
                refuse_check(m, "Expecting a stack map frame", "Error exists in the bytecode");
            }
            unsigned op = m.code[pc];
            if (op == 168 || op == 201 || op == 169 || (op == 196 && m.code[pc + 1] == 169)) {
                refuse_check(m, op == 168 ? "Bad instruction: a8" : op == 201 ? "Bad instruction: c9" : "Bad instruction: a9",
                             "Error exists in the bytecode");
            }
            to_handlers(pc, cur);
            check_operands(m);
            step(m, cur);
            falls = successors(m, pc, targets);
            for (uint32_t t : targets) {
                to_target(t, cur);
            }
        }
        if (falls) {
            m.pc = m.len;
            refuse_check(m, "Control flow falls through code end", "Error exists in the bytecode");
        }
    }
};

} // namespace

void check_method_frames(Method &m, const uint8_t *stack_map, uint32_t map_len) {
    m.dialect = Dialect::Check;
    Checker(m).run(stack_map, map_len);
}

} // namespace vm::verify
