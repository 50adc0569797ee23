// A compiled-method frame for emitter tests: arguments where the caller pushed them, the four
// callee-saved registers, the squeezed local area; size pass then write pass of one body, run
// as a cdecl function whose arguments are the method's locals in reverse order.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "encoder_test_support.h"
#include "gen_float_ops.h"
#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_mem_ops.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_regmgr.h"

namespace cg_test {

// Bit patterns of floating values, and the halves of a double's pattern.
inline uint64_t bits(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}
inline uint32_t bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline int32_t hi(uint64_t u) { return static_cast<int32_t>(u >> 32); }
inline int32_t lo(uint64_t u) { return static_cast<int32_t>(u); }

// The x87 tag word: 0xFFFF when every register is empty.
inline uint16_t fpu_tags()
{
    unsigned char env[28];
    asm volatile("fnstenv %0" : "=m"(env));
    asm volatile("fldenv %0" : : "m"(env));
    uint16_t t;
    std::memcpy(&t, env + 8, 2);
    return t;
}

// Operands of a test body.
struct Ops {
    std::vector<data_unit> units = std::vector<data_unit>(64);
    int used = 0;
    OPINFO L(int i, bool lastuse = false)
    {
        OPINFO o{};
        o.otype = OPTYPE_LOCAL;
        o.dtype = DATA_INT;
        o.data.offset = i;
        data_unit &u = units[used++ % 64];
        u = data_unit{};
        u.unit.tag = static_cast<uint16_t>(MC_LOCAL | (TP_INT << 4) | (lastuse ? 0x100 : 0));
        o.dunit = &u;
        return o;
    }
    static OPINFO C(int32_t v)
    {
        OPINFO o{};
        o.otype = OPTYPE_RAWIMMEDIATE;
        o.dtype = DATA_INT;
        o.data.offset = v;
        return o;
    }
};

typedef std::function<void(INSTATTR *, Ops &)> Body;

struct Frame {
    MethodBlock mb{};
    MinfoT minfo{};
    enc_test::Emission e;
    std::vector<local_spill_table> spill;
    uint32_t size_pass_bytes = 0;
    bool with_fixed_area = false;
    CODEPTR start = nullptr;

    Frame(int args, int nlocals) : spill(nlocals)
    {
        mb.args_size = static_cast<uint16_t>(args);
        mb.nlocals = static_cast<uint16_t>(nlocals);
        mb.member.access = ACC_STATIC;
        minfo.mb = &mb;
        minfo.nlocals = static_cast<uint16_t>(nlocals);
        minfo.wsid = enc_test::pool_minfo()->wsid;
        INSTATTR *a = &e.ia;
        a->mb = &mb;
        a->minfo = &minfo;
        a->local_spill_offset = spill.data();
    }

    void pass(const Body &body, int result_local)
    {
        INSTATTR *a = &e.ia;
        Ops ops;
        a->md->current_sp_offset = 0;
        a->md->n_saved_regs = 4;
        initialize_reg_alloc(a, nullptr);
        // A frame with the fixed area keeps the caller's control word there, as a compiled
        // method with float arithmetic does.
        if (with_fixed_area)
            a->status |= SAVES_CONTROL_WORD;
        else
            a->status &= ~static_cast<INST_STATUS>(SAVES_CONTROL_WORD);
        // The locals lie below the frame's fixed area (larger in the size pass) in a compiled
        // method's frame, whose callee-saved registers are at its bottom, below the float spill
        // slot; bodies that address only locals may ask for it.
        int above_saved = with_fixed_area ? getFrameSizeWithoutLocals(a) - 4 * n_this_callee_saved_regs(a) : 0;
        if (above_saved > 0)
            _gen_ARITHMETIC_xgr_i4(a, gen_sub, ESP, above_saved, 4);
        for (int r : {EBX, ESI, EDI, EBP})
            _gen_push(a, r);
        int nl = a->pass == 1 ? minfo.nlocals : a->n_spilled_locals;
        int frame = 4 * (nl - mb.args_size);
        if (frame > 0)
            _gen_ARITHMETIC_xgr_i4(a, gen_sub, ESP, frame, 4);
        x87_block_start(a);
        x87_enter_method_word(a);
        body(a, ops);
        _TICK(a, nullptr, 3);
        BB_reg_finalize(a, 1, -1, 1);
        gen_move_gr_mem(a, EAX, ESP, 0, 0, local_disp(a, result_local), 4, MEMCLASS_LOCAL_READ);
        x87_restore_caller_word(a);
        if (frame > 0)
            _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, frame, 4);
        for (int r : {EBP, EDI, ESI, EBX})
            _gen_pop(a, r);
        if (above_saved > 0)
            _gen_ARITHMETIC_xgr_i4(a, gen_add, ESP, above_saved, 4);
        _gen_ret(a);
    }

    // Both passes; answers the entry.
    void *emit(const Body &body, int result_local)
    {
        e.size_pass();
        for (auto &s : spill)
            s = local_spill_table{};
        pass(body, result_local);
        size_pass_bytes = e.ia.native_code_size;
        squeeze_local_variable_index(&e.ia);
        // The float spill slot that the size pass asked for is part of the write pass's frame.
        uint32_t spill = e.ia.status & (IS_FLOAT_SPILL_NEEDED | IS_DOUBLE_SPILL_NEEDED);
        e.write_pass();
        e.ia.status |= spill;
        start = e.ia.ccp;
        pass(body, result_local);
        return start;
    }
    size_t written() const { return static_cast<size_t>(e.ia.ccp - start); }
};

// Calls code whose method has up to four int arguments (local i = x[i]).
inline int32_t call(void *entry, const std::vector<int32_t> &x)
{
    switch (x.size()) {
    case 0: return reinterpret_cast<int32_t (*)()>(entry)();
    case 1: return reinterpret_cast<int32_t (*)(int32_t)>(entry)(x[0]);
    case 2: return reinterpret_cast<int32_t (*)(int32_t, int32_t)>(entry)(x[1], x[0]);
    case 3: return reinterpret_cast<int32_t (*)(int32_t, int32_t, int32_t)>(entry)(x[2], x[1], x[0]);
    default: return reinterpret_cast<int32_t (*)(int32_t, int32_t, int32_t, int32_t)>(entry)(x[3], x[2], x[1], x[0]);
    }
}

}  // namespace cg_test
