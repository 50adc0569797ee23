// Type inference over a whole method, for class files before version 50 (and version-50 methods
// whose stack map frames do not hold). A frame is kept where flow starts or joins: the entry,
// branch and switch targets, handlers, the instructions after jsr (where rets come back) and
// after instructions that do not fall through. The method is swept in code order, each changed
// start walked along its straight code, until no frame changes; frames meet by merge_frame.
//
// Every instruction in a handler's range hands the handler its frame as it was before the
// instruction (locals, and the caught class alone on the stack). Subroutines: see
// verify_subroutines.cpp.
#include "verify.h"

#include <map>

namespace vm::verify {

namespace {

struct Node {
    Frame frame;
    SubContext context;
    bool set = false;
    bool changed = false;
};

// A jsr as it was last walked: its frame before the call.
struct CallSite {
    Frame frame;
    SubContext context;
};

// A subroutine: the jsrs that call it and its ret, once walked.
struct Subroutine {
    std::vector<uint32_t> callers;
    int64_t ret_pc = -1;
    Frame ret_frame;
    SubContext ret_context;
};

constexpr unsigned JSR = 168, RET = 169, WIDE = 196, JSR_W = 201;

struct Inference {
    Method &m;
    std::vector<int32_t> node_of; // per pc: its node, -1 where flow neither starts nor joins
    std::vector<uint32_t> start_pcs;
    std::vector<Node> nodes;
    std::vector<const char *> catch_types; // per handler
    std::map<uint32_t, CallSite> calls;     // by the jsr's pc
    std::map<uint16_t, Subroutine> subs;    // by the subroutine's entry
    std::vector<uint32_t> targets;
    Frame handler_frame;

    explicit Inference(Method &method) : m(method) {}

    uint32_t jsr_target(uint32_t pc) const {
        const uint8_t *p = m.code + pc;
        return uint32_t(int64_t(pc) + (p[0] == JSR ? s2(p + 1) : s4(p + 1)));
    }
    uint32_t next(uint32_t pc) const { return pc + uint32_t(insn_length(m.code, m.len, pc)); }

    void find_starts() {
        std::vector<uint8_t> mark(m.len, 0);
        mark[0] = 1;
        for (int i = 0; i < m.mb->exception_table_length; i++) {
            mark[m.mb->exception_table[i].handler_pc] = 1;
        }
        for (uint32_t pc = 0; pc < m.len; pc = next(pc)) {
            unsigned op = m.code[pc];
            bool falls = successors(m, pc, targets);
            for (uint32_t t : targets) {
                mark[t] = 1;
            }
            if (op == JSR || op == JSR_W) {
                mark[jsr_target(pc)] = 1;
            }
            uint32_t n = next(pc);
            if (n < m.len && (!falls || op == JSR || op == JSR_W)) {
                mark[n] = 1;
            }
        }
        node_of.assign(m.len, -1);
        for (uint32_t pc = 0; pc < m.len; pc++) {
            if (mark[pc]) {
                node_of[pc] = int32_t(start_pcs.size());
                start_pcs.push_back(pc);
            }
        }
        nodes.resize(start_pcs.size());
    }

    // The classes the handlers catch, each a Throwable. A handler at the method's entry would
    // take the entry's empty stack: the class file is malformed.
    void check_handlers() {
        VType throwable = vt_class("java/lang/Throwable");
        for (int i = 0; i < m.mb->exception_table_length; i++) {
            const CatchFrame &cf = m.mb->exception_table[i];
            if (cf.handler_pc == 0) {
                m.pc = 0;
                refuse_format(m, "Illegal exception table handler", "");
            }
            const char *c = cf.catchType ? cp_class_name(m, cf.catchType) : "java/lang/Throwable";
            if (cf.catchType && !assignable(Dialect::Infer, vt_class(c), throwable)) {
                m.pc = cf.handler_pc;
                refuse_infer(m, "catch_type not a subclass of Throwable");
            }
            catch_types.push_back(vt_class(c).name);
        }
    }

    void flow(uint32_t target, const Frame &f, const SubContext &c) {
        Node &n = nodes[size_t(node_of[target])];
        if (!n.set) {
            n.frame = f;
            n.context = c;
            n.set = n.changed = true;
            return;
        }
        bool changed = merge_frame(m, n.frame, f);
        changed |= merge_context(n.context, c);
        n.changed |= changed;
    }

    void to_handlers(uint32_t pc, const Frame &f, const SubContext &c) {
        for (int i = 0; i < m.mb->exception_table_length; i++) {
            const CatchFrame &cf = m.mb->exception_table[i];
            if (pc < cf.start_pc || pc >= cf.end_pc) {
                continue;
            }
            handler_frame.locals = f.locals;
            handler_frame.stack.assign(1, VType{Kind::Ref, 0, catch_types[size_t(i)]});
            handler_frame.this_uninit = f.this_uninit;
            flow(cf.handler_pc, handler_frame, c);
        }
    }

    CallSite &call_at(uint32_t pc) { return calls[pc]; }
    Subroutine &sub_at(uint16_t entry) { return subs[entry]; }

    // From the ret of subroutine `entry` back past the jsr at `call`.
    void come_back(uint16_t entry, uint32_t call) {
        Subroutine &s = sub_at(entry);
        CallSite &c = call_at(call);
        Frame out;
        SubContext context;
        return_from(m, entry, s.ret_frame, s.ret_context, c.frame, c.context, out, context);
        flow(next(call), out, context);
    }

    void jsr(uint32_t pc, Frame &f, SubContext &c) {
        uint16_t entry = uint16_t(jsr_target(pc));
        CallSite &site = call_at(pc);
        site.frame = f;
        site.context = c;
        step(m, f); // pushes the return address
        flow(entry, f, enter_subroutine(m, c, entry));
        Subroutine &s = sub_at(entry);
        bool known = false;
        for (uint32_t x : s.callers) {
            known |= x == pc;
        }
        if (!known) {
            s.callers.push_back(pc);
        }
        if (s.ret_pc >= 0) {
            come_back(entry, pc);
        }
    }

    void ret(uint32_t pc, Frame &f, const SubContext &c) {
        step(m, f); // a return address in the local
        const uint8_t *p = m.code + pc;
        unsigned n = p[0] == WIDE ? u2(p + 2) : p[1];
        uint16_t entry = f.locals[n].pc;
        Subroutine &s = sub_at(entry);
        if (s.ret_pc >= 0 && s.ret_pc != pc) {
            refuse_infer(m, "Multiple returns to single jsr");
        }
        s.ret_pc = pc;
        s.ret_frame = f;
        s.ret_context = c;
        std::vector<uint32_t> callers = s.callers;
        for (uint32_t call : callers) {
            come_back(entry, call);
        }
    }

    // Walks the straight code from the start at `pc`.
    void walk(uint32_t pc) {
        Node &n = nodes[size_t(node_of[pc])];
        Frame f = n.frame;
        SubContext c = n.context;
        for (;;) {
            m.pc = pc;
            to_handlers(pc, f, c);
            const uint8_t *p = m.code + pc;
            unsigned op = p[0];
            if (op == JSR || op == JSR_W) {
                return jsr(pc, f, c);
            }
            if (op == RET || (op == WIDE && p[1] == RET)) {
                return ret(pc, f, c);
            }
            step(m, f);
            if (m.wrote_words && !c.empty()) {
                note_written(c, m.wrote, m.wrote_words);
            }
            bool falls = successors(m, pc, targets);
            for (uint32_t t : targets) {
                flow(t, f, c);
            }
            if (!falls) {
                return;
            }
            pc = next(pc);
            if (pc >= m.len) {
                m.pc = pc;
                refuse_infer(m, "Falling off the end of the code");
            }
            if (node_of[pc] >= 0) {
                return flow(pc, f, c);
            }
        }
    }

    void run() {
        find_starts();
        check_handlers();
        flow(0, entry_frame(m), SubContext{});
        for (bool any = true; any;) {
            any = false;
            for (size_t k = 0; k < start_pcs.size(); k++) {
                if (nodes[k].changed) {
                    nodes[k].changed = false;
                    any = true;
                    walk(start_pcs[k]);
                }
            }
        }
    }
};

} // namespace

void infer_method(Method &m) {
    m.dialect = Dialect::Infer;
    Inference(m).run();
}

} // namespace vm::verify
