// Throw sites of compiled code: a test and a conditional jump to an out-of-line stub that
// raises the exception through the run time; athrow; explicit null checks.
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "gen_cs_int.h"
#include "gen_frame.h"
#include "gen_native_code.h"
#include "inst_sched.h"
#include "gen_services.h"
#include "gen_throw.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_runtime.h"

// The run time's entries for throw stubs (they align the stack for the C side).
extern "C" __attribute__((visibility("hidden"))) void jit_throw_stub(void);
extern "C" __attribute__((visibility("hidden"))) void jit_athrow_stub(void);
extern "C" __attribute__((visibility("hidden"))) void jit_throw_stub2(void);

CattrT current_site_code(INSTATTR *ia);

// After a call that never returns: the code behind it has `offset` (that of before the call's
// arguments), and the frame walker's table says so from there on, so that a fault or a call in
// that code (another block, another stub) is walked through its frame with it.
static void offset_after_noreturn(INSTATTR *ia, int offset)
{
    ia->md->current_sp_offset = static_cast<int16_t>(offset);
    if (ia->pass == 2 && ia->minfo != nullptr)
        update_sp_offset_table(ia, offset);
}

static test_and_throw *new_record(INSTATTR *ia)
{
    instgenattribute_md *md = ia->md;
    assert(md->throw_next != nullptr && "no throw-site records");
    // The driver sizes the records from the method's quadruples; a method that asks for more
    // fails its compilation rather than writing past them.
    if (md->throw_end != nullptr && md->throw_next >= md->throw_end) {
        gen_give_up(ia, "more exception checks than the code generator's table of throw sites holds");
        std::abort();   // only a test's give-up hook comes back
    }
    test_and_throw *t = md->throw_next++;
    memset(t, 0, sizeof *t);
    t->inlined_frame = inlined_frame_of_code(ia->minfo, current_site_code(ia));
    return t;
}

// The record being emitted, or null outside the blocks.
CattrT current_site_code(INSTATTR *ia)
{
    if (ia->BB_tbl == nullptr || ia->minfo == nullptr || ia->BB_tbl_idx <= 0 || ia->BB_tbl_idx >= ia->minfo->n_bb)
        return nullptr;
    BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
    if (bb == nullptr || bb->ca_table == nullptr || static_cast<uint32_t>(ia->codeattr_idx) >= bb->n_code)
        return nullptr;
    return bb->ca_table[ia->codeattr_idx];
}

// The bytecode position of the instruction being emitted (-1 when not known), for the stub
// of its throw site.
int32_t current_site_position(INSTATTR *ia)
{
    CattrT ca = current_site_code(ia);
    return ca != nullptr ? own_bytecode_position(ia, ca) : -1;
}

int32_t own_bytecode_position(INSTATTR *ia, CattrT ca)
{
    MethodBlock *frame = ia->mb;
    if (SFsuppT *leaf = inlined_frame_of_code(ia->minfo, ca))
        frame = leaf->mb;
    bool own = ca->q.quadruple.mb == nullptr || ca->q.quadruple.mb == frame;
    return own && ca->bc_pos != 0 ? ca->bc_pos - 1 : -1;
}

// The try region of the block being emitted (-1 outside the blocks and outside regions): an
// exception raised in the site's stub is caught as at the site.
int32_t current_site_try_region(INSTATTR *ia)
{
    if (ia->BB_tbl == nullptr || ia->minfo == nullptr || ia->BB_tbl_idx <= 0 || ia->BB_tbl_idx >= ia->minfo->n_bb)
        return -1;
    BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
    return bb != nullptr ? bb->try_region_no : -1;
}

// The emitted test of a throw site.
static void gen_throw_test(INSTATTR *ia, int cmp_kind, int reg1, int reg2, int32_t val, int size)
{
    switch (cmp_kind) {
    case CMP_NONE:
    case NO_TEST:
        break;
    case CMP_GR_I4:
        _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, reg1, val, size);
        break;
    case CMP_GR_GR:
        _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, reg1, reg2, size);
        break;
    case CMP_GR_MM:
        _gen_ARITHMETIC_gr_xmm(ia, gen_cmp, reg1, reg2, 0, 0, val, size);
        break;
    case ZERO_TEST:
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, reg1, reg1, size);
        break;
    case CMP_MM_I4:
        _gen_ARITHMETIC_xmm_i4(ia, gen_cmp, reg2, 0, 0, val, reg1, size);
        break;
    case TEST_MM_I4:
        _gen_ARITHMETIC_xmm_i4(ia, gen_test, reg2, 0, 0, val, reg1, size);
        break;
    case OR_GR_GR:
        _gen_ARITHMETIC_xgr_xgr(ia, gen_or, reg1, reg2, size);
        break;
    default:
        assert(0 && "unknown compare kind");
    }
}

int _gen_test_and_throw_exception(INSTATTR *ia, int cond, int cmp_kind, int reg1, int reg2, int32_t val, int size,
                                  uint32_t exception_type, uint32_t param1, uint32_t param2)
{
    CODEPTR start = ia->ccp;
    uint32_t before = ia->native_code_size;
    gen_throw_test(ia, cmp_kind, reg1, reg2, val, size);
    test_and_throw *t = new_record(ia);
    t->exception_type = exception_type;
    t->param1 = param1;
    t->param2 = param2;
    t->sp_offset = ia->md->current_sp_offset;
    t->bc_position = current_site_position(ia);
    t->try_region = current_site_try_region(ia);
    _gen_jmpcc(ia, cond, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_FORCE_LONG);
    t->patch = register_jmp_patch(ia, JMP_PATCH_NEAR, ia->ccp - 4);
    return ia->pass == 2 ? (int)(ia->ccp - start) : (int)(ia->native_code_size - before);
}

// Exception types whose test may stay inside a scheduling scope.
static bool stays_in_scope(uint32_t type)
{
    return type == EXCEPTION_ARRAY_OUTOFBOUNDS || type == EXCEPTION_THROWN || type == EXCEPTION_ARRAYSTORE ||
           type == EXCEPTION_NULL_POINTER || type == EXCEPTION_NEGATIVE_ARRAYSIZE;
}

// A throw site handed to the scheduler: the compare through the scheduling-aware layer, the
// jump as a scheduled record whose displacement field the scheduler moves with it (the
// record's patch entry is keyed by the field's place in the record).
static int scheduled_test_and_throw(INSTATTR *ia, int cond, int cmp_kind, int reg1, int reg2, int32_t val, int size,
                                    uint32_t exception_type, uint32_t param1, uint32_t param2)
{
    switch (cmp_kind) {
    case CMP_NONE:
    case NO_TEST:
        break;
    case CMP_GR_I4:
        gen_cmp_gr_i4(ia, reg1, val);
        break;
    case CMP_GR_GR:
        gen_cmp_gr_gr(ia, reg1, reg2);
        break;
    case ZERO_TEST:
        gen_test_gr_gr(ia, reg1, reg1, size);
        break;
    case OR_GR_GR:
        gen_arithmetic_gr_gr(ia, gen_or, reg1, reg2);
        break;
    default:
        assert(0 && "compare kind with a memory operand inside a scheduling scope");
    }
    test_and_throw *t = new_record(ia);
    t->exception_type = exception_type;
    t->param1 = param1;
    t->param2 = param2;
    t->sp_offset = ia->md->current_sp_offset;
    t->bc_position = current_site_position(ia);
    t->try_region = current_site_try_region(ia);
    inst_buf *in = ia->cs_ctrl->input_buf_ptr;
    int len = cond == JMP_UNCOND ? 5 : 6;
    gen_jmp_schedule(ia, cond, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_FORCE_LONG);
    if (ia->pass == 2)
        t->patch = register_jmp_patch(ia, JMP_PATCH_NEAR, in->code_buf + len - 4);
    return len;
}

// Compare kinds that the scheduling-aware layer takes with their operands as given.
static bool schedulable_kind(int cmp_kind, int size)
{
    switch (cmp_kind) {
    case CMP_NONE:
    case NO_TEST:
        return true;
    case ZERO_TEST:
        return size == 4 || size == 2 || size == 1;
    case CMP_GR_I4:
    case CMP_GR_GR:
    case OR_GR_GR:
        return size == 4;
    default:
        return false;   // memory operands: kept in order, outside the window
    }
}

int gen_test_and_throw_exception(INSTATTR *ia, int cond, int cmp_kind, int reg1, int reg2, int32_t val, int size,
                                 uint32_t exception_type, uint32_t param1, uint32_t param2)
{
    if (!is_CS_scope(ia))
        return _gen_test_and_throw_exception(ia, cond, cmp_kind, reg1, reg2, val, size, exception_type, param1,
                                             param2);
    if (stays_in_scope(exception_type) && schedulable_kind(cmp_kind, size))
        return scheduled_test_and_throw(ia, cond, cmp_kind, reg1, reg2, val, size, exception_type, param1, param2);
    // Any other site keeps its place: the window is written out before it and opened again
    // behind it.
    ia->status &= ~IS_CS_SCOPE;
    ia->ccp = cs_bb_finalize(ia);
    int n = _gen_test_and_throw_exception(ia, cond, cmp_kind, reg1, reg2, val, size, exception_type, param1, param2);
    ia->status |= IS_CS_SCOPE;
    cs_bb_initialize(ia, ia->ccp);
    return n;
}

void mark_throw_site_registers(INSTATTR *ia, int param_regs)
{
    assert(ia->md->throw_next != nullptr && "no throw site");
    (ia->md->throw_next - 1)->param_regs = static_cast<uint8_t>(param_regs);
}

void gen_explicit_nullpointer_check(INSTATTR *ia, int reg)
{
    gen_test_and_throw_exception(ia, JMP_EQ, ZERO_TEST, reg, 0, 0, 4, EXCEPTION_NULL_POINTER, 0, 0);
}

void gen_call_rtlib_to_throw_exception(INSTATTR *ia, int reg_bits, int spill_offset)
{
    (void)reg_bits;
    (void)spill_offset;
    instgenattribute_md *md = ia->md;
    test_and_throw *first = ia->minfo != nullptr ? static_cast<test_and_throw *>(ia->minfo->test_and_throw_anchor)
                                                 : nullptr;
    if (first == nullptr)
        return;
    int16_t saved = md->current_sp_offset;
    for (test_and_throw *t = first; t < md->throw_next; t++) {
        if (t->has_stub)
            continue;
        // Sites with the same exception, parameter, stack offset and bytecode position share
        // one stub (its code is attributed to that position).
        test_and_throw *same = nullptr;
        for (test_and_throw *u = first; u < t; u++)
            if (u->has_stub && u->exception_type == t->exception_type && u->param1 == t->param1 &&
                u->sp_offset == t->sp_offset && u->bc_position == t->bc_position &&
                u->try_region == t->try_region && u->param2 == t->param2 && u->param_regs == t->param_regs &&
                u->inlined_frame == t->inlined_frame) {
                same = u;
                break;
            }
        CODEPTR stub = same != nullptr ? same->stub : ia->ccp;
        if (ia->pass == 2) {
            CODEPTR field = t->patch->field;
            int32_t rel = (int32_t)(stub - (field + 4));
            memcpy(field, &rel, 4);
        }
        t->has_stub = 1;
        t->stub = stub;
        if (same != nullptr)
            continue;
        if (md->current_sp_offset != t->sp_offset) {
            md->current_sp_offset = t->sp_offset;
            if (ia->pass == 2 && ia->minfo != nullptr)
                update_sp_offset_table(ia, t->sp_offset);
        }
        register_bytecode_position(ia, t->bc_position, ia->ccp);
        note_inlined_frame(ia, static_cast<SFsuppT *>(t->inlined_frame));
        // Without registration records the stub's code belongs to the site's try region.
        if (ia->pass == 2 && jit_unwind_stack && ia->minfo != nullptr && ia->minfo->n_exception_handler_entry > 0)
            regist_try_region(ia->minfo, ia->ccp, t->try_region);
        if (t->param_regs != 0) {
            // push param2; push param1 (the values of the registers they name, or themselves);
            // push type; call the two-word throw routine (it does not return).
            uint32_t p[2] = {t->param2, t->param1};
            for (int i = 0; i < 2; i++) {
                if (t->param_regs & (2 >> i))
                    _gen_push(ia, (int)p[i]);
                else
                    _gen_push_imm(ia, (int32_t)p[i]);
            }
            _gen_push_imm(ia, (int32_t)t->exception_type);
            _gen_call_(ia, reinterpret_cast<CODEPTR>(jit_throw_stub2), ia->mb);
            offset_after_noreturn(ia, t->sp_offset);
            continue;
        }
        // push param1; push type; call the throw routine (it does not return). An index out
        // of bounds passes the value of the index register that param1 names.
        if (t->exception_type == EXCEPTION_ARRAY_OUTOFBOUNDS && t->param1 >= EAX && t->param1 <= EDI)
            _gen_push(ia, (int)t->param1);
        else
            _gen_push_imm(ia, (int32_t)t->param1);
        _gen_push_imm(ia, (int32_t)t->exception_type);
        _gen_call_(ia, reinterpret_cast<CODEPTR>(jit_throw_stub), ia->mb);
        offset_after_noreturn(ia, t->sp_offset);
    }
    md->current_sp_offset = saved;
}

void gen_athrow(INSTATTR *ia, int reg)
{
    gen_explicit_nullpointer_check(ia, reg);
    _gen_push(ia, reg);
    _gen_call_(ia, reinterpret_cast<CODEPTR>(jit_athrow_stub), ia->mb);
    offset_after_noreturn(ia, ia->md->current_sp_offset + 4);
}
