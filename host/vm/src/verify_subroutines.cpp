// Subroutines (jsr and ret) under type inference. Every frame carries the subroutines its
// instruction lies in, innermost last, and for each the locals written since it was entered. A
// jsr enters one more; a ret leaves the subroutine its return address names (and any entered
// inside it) and goes on after each jsr that called it, with the locals the subroutine wrote as
// the ret has them and every other local as it was at that jsr: a subroutine shared by callers
// that keep different types in a local it does not touch gives each caller its own back.
#include "verify.h"

namespace vm::verify {

SubContext enter_subroutine(Method &m, const SubContext &c, uint16_t entry) {
    for (const SubEntry &e : c) {
        if (e.entry == entry) {
            refuse_infer(m, "Recursive call to jsr entry");
        }
    }
    SubContext out = c;
    out.push_back(SubEntry{entry, std::vector<uint64_t>((m.mb->nlocals + 63) / 64, 0)});
    return out;
}

void note_written(SubContext &c, uint32_t first, uint32_t words) {
    for (SubEntry &e : c) {
        for (uint32_t i = first; i < first + words; i++) {
            e.written[i / 64] |= uint64_t(1) << (i % 64);
        }
    }
}

bool merge_context(SubContext &into, const SubContext &in) {
    if (into == in) {
        return false;
    }
    SubContext out;
    for (const SubEntry &e : into) {
        for (const SubEntry &o : in) {
            if (o.entry == e.entry) {
                SubEntry u = e;
                for (size_t w = 0; w < u.written.size(); w++) {
                    u.written[w] |= o.written[w];
                }
                out.push_back(std::move(u));
                break;
            }
        }
    }
    if (out == into) {
        return false;
    }
    into = std::move(out);
    return true;
}

void return_from(Method &m, uint16_t entry, const Frame &ret, const SubContext &rc, const Frame &call,
                 const SubContext &cc, Frame &out, SubContext &out_context) {
    const SubEntry *sub = nullptr;
    for (const SubEntry &e : rc) {
        if (e.entry == entry) {
            sub = &e;
        }
    }
    if (!sub) {
        refuse_infer(m, "Illegal return from subroutine");
    }
    out.stack = ret.stack;
    out.this_uninit = ret.this_uninit;
    out.locals.resize(call.locals.size());
    for (size_t i = 0; i < call.locals.size(); i++) {
        bool written = (sub->written[i / 64] >> (i % 64)) & 1;
        out.locals[i] = written ? ret.locals[i] : call.locals[i];
    }
    // what the subroutine wrote, the subroutines around the call wrote too
    out_context = cc;
    for (SubEntry &e : out_context) {
        for (size_t w = 0; w < e.written.size(); w++) {
            e.written[w] |= sub->written[w];
        }
    }
}

} // namespace vm::verify
