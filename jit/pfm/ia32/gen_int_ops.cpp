// Integer emitters: arithmetic, logic, shifts, unary operations, division and remainder
// (by variables and by constants), multiplication by constants, compares, moves, max, min.
// Registers are register-manager indices (0..6); R() turns them into register numbers.
#include "gen_int_ops.h"
#include "gen_memoperand.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "gen_cs_int.h"
#include "gen_driver.h"
#include "gen_mem_ops.h"
#include "gen_native_code.h"
#include "gen_throw.h"
#include "inst_sched.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_hist.h"
#include "jit_livevar.h"
#include "jit_options.h"
#include "jit_regmgr.h"
#include "jit_runtime.h"

namespace {

inline int R(int idx) { return reg_num[idx]; }

[[noreturn]] void not_supported(int op, const char *where)
{
    std::fprintf(stderr, "not support operation %d in %s\n", op, where);
    std::exit(-1);
}

bool is_commutative(int op)
{
    return op == OPB_ADD || op == OPB_MUL || op == OPB_AND || op == OPB_OR || op == OPB_XOR || op == OPB_MAX ||
           op == OPB_MIN;
}

bool nonneg_dividend(CattrT cattr) { return cattr != nullptr && (cattr->attr & 0x200000u) != 0; }

bool present(const OPINFO *op) { return op != nullptr && !is_op_vacant(op); }

// Closes the scheduling scope for a sequence that must keep its order; answers whether it did.
bool close_scope(INSTATTR *ia)
{
    if (!is_no_scheduling(ia) && is_CS_scope(ia)) {
        ia->status &= ~IS_CS_SCOPE;
        ia->ccp = cs_bb_finalize(ia);
        return true;
    }
    return false;
}
void reopen_scope(INSTATTR *ia, bool closed)
{
    if (closed) {
        ia->status |= IS_CS_SCOPE;
        cs_bb_initialize(ia, ia->ccp);
    }
}

// A register for the target, not loaded.
int target_reg(INSTATTR *ia, OPINFO *toperand)
{
    return dynamic_reg_propa_if(ia, _get_rd_int_oprnd(ia, toperand, 1, -1), toperand);
}

// The source's own register when it dies here, else a modifiable copy.
int own_or_copy(INSTATTR *ia, OPINFO *s, bool may_take_own)
{
    if (may_take_own && is_op_local(s) && is_op_lastuse(s)) {
        int r = _get_rd_int_oprnd(ia, s, 0, -1);
        _make_work_int_reg(ia, r);
        return r;
    }
    return _get_wt_int_oprnd(ia, s, 0, 1);
}

void bind(INSTATTR *ia, OPINFO *t, int reg) { _assoc_int_oprnd(ia, t, reg, 0, 0); }

void release(INSTATTR *ia, int reg) { _free_int_reg(ia, reg, 0, 0, 1); }

void drop_lastuse_unless(INSTATTR *ia, OPINFO *s, const OPINFO *t)
{
    if (s != nullptr && is_op_local(s) && (t == nullptr || !is_same_op(s, t)))
        invalidate_if_lastuse(ia, s);
}

// The dividend's register dropped at its last use, unless the quotient or the remainder went to
// the dividend's own local: that local's register now holds the result.
void drop_dividend_unless_target(INSTATTR *ia, OPINFO *s, const OPINFO *q, const OPINFO *r)
{
    if ((present(q) && is_same_op(s, q)) || (present(r) && is_same_op(s, r)))
        return;
    drop_lastuse_unless(ia, s, nullptr);
}

}  // namespace

// The reason goes to the compile history ahead of the method's failure line.
static void default_give_up(INSTATTR *ia, const char *what)
{
    jit_history_gave_up(ia->mb, what);
    jit_stage_exit(-25);
}
void (*gen_give_up)(INSTATTR *ia, const char *what) = default_give_up;

// ---------------------------------------------------------------------------------------
// Operand shapes: which operands are worked on in registers, which are used in place from
// their frame slots (a local that no register holds: its slot is current), which stay
// immediates. Without liveness at block ends and without folded memory operands.

int use_ireg_oprnd1(INSTATTR *, OPINFO *, CattrT) { return 1; }

namespace {

// Operand-stack registers and locals that a register holds count as being in registers.
bool in_register(INSTATTR *ia, OPINFO *op)
{
    return is_op_stack(op) || (is_op_local(op) && is_cached_int_oprnd(ia, op));
}

bool is_constant_operand(const OPINFO *op)
{
    return op->otype == OPTYPE_RAWIMMEDIATE || op->otype == OPTYPE_MEMIMMEDIATE || op->otype == OPTYPE_NEWIMMEDIATE;
}

}  // namespace

int use_ireg_oprnd2(INSTATTR *ia, OPINFO *op1, OPINFO *op2, CattrT)
{
    int imm = is_constant_operand(op2) ? OPERAND2_IMM : 0;
    if (is_op_immediate(op1)) {
        if (is_op_immediate(op2) && get_imm_int_op(op1) == get_imm_int_op(op2))
            return BOTH_OPERANDS_REG;
        return imm ? imm | OPERAND1_REG : BOTH_OPERANDS_REG;
    }
    if (is_op_immediate(op2) && !imm)
        return BOTH_OPERANDS_REG;   // a reference constant
    if (lumora_processor_type == 3 || is_same_op(op1, op2) || !is_op_local(op1))
        return imm | BOTH_OPERANDS_REG;
    if (!imm && !is_op_local(op2))
        return BOTH_OPERANDS_REG;
    int shape;
    bool r1 = in_register(ia, op1), r2 = !imm && in_register(ia, op2);
    if (r1 && r2)
        shape = BOTH_OPERANDS_REG;
    else if (r1)
        shape = OPERAND1_REG;
    else if (r2)
        shape = OPERAND2_REG;
    else if (!imm && is_op_lastuse(op2))
        shape = OPERAND1_REG;
    else if (is_op_lastuse(op1))
        shape = OPERAND2_REG;
    else
        shape = OPERAND1_REG;
    if (imm)
        shape &= ~OPERAND2_REG;
    return imm | shape;
}

int op_kind(int op)
{
    switch (op) {
    case OPB_ADD: return gen_add;
    case OPB_SUB: return gen_sub;
    case OPB_AND: return gen_and;
    case OPB_OR: return gen_or;
    case OPB_XOR: return gen_xor;
    }
    return -1;
}

namespace {

// The frame slot of a local as a memory operand.
int32_t slot_disp(INSTATTR *ia, const OPINFO *op) { return local_disp(ia, (int)op->data.offset); }


int32_t local_write_class(INSTATTR *ia)
{
    int32_t cls = MEMCLASS_LOCAL_WRITE;
    if (ia->BB_tbl != nullptr && ia->BB_tbl_idx > 0 && (ia->BB_tbl[ia->BB_tbl_idx]->attr & BBATTR_IN_TRY))
        cls |= MEMCLASS_IN_TRY;
    return cls;
}

}  // namespace

void gen_op_gr_local(INSTATTR *ia, int op, int treg, OPINFO *soperand)
{
    assert(is_op_local(soperand) && !is_cached_int_oprnd(ia, soperand) && "is_op_local(soperand)");
    gen_arithmetic_gr_mm(ia, op_kind(op), R(treg), ESP, REG_NONE, 0, slot_disp(ia, soperand), MEMCLASS_LOCAL_READ);
}

void gen_op_local_i4(INSTATTR *ia, int op, OPINFO *toperand, int32_t imm)
{
    assert(is_op_local(toperand) && !is_cached_int_oprnd(ia, toperand) && "is_op_local(toperand)");
    int kind = op_kind(op);
    if (imm == 128 && (kind == gen_add || kind == gen_sub)) {
        kind = kind == gen_add ? gen_sub : gen_add;
        imm = -128;
    }
    gen_arithmetic_xmm_i4(ia, kind, ESP, REG_NONE, 0, slot_disp(ia, toperand), imm, 4, local_write_class(ia) | 0x80);
}

void gen_op_local_gr(INSTATTR *ia, int op, OPINFO *toperand, int sreg)
{
    assert(is_op_local(toperand) && !is_cached_int_oprnd(ia, toperand) && "is_op_local(toperand)");
    gen_arithmetic_xmm_gr(ia, op_kind(op), ESP, REG_NONE, 0, slot_disp(ia, toperand), R(sreg), 4,
                          local_write_class(ia) | 0x80);
}

// ---------------------------------------------------------------------------------------
// Memory forms: a field, a static or a frame slot as an operand (see gen_memoperand.h)

void gen_op_memop_i4(INSTATTR *ia, int cond, MEMOP_REGS *memop, int32_t imm)
{
    assert((cond >= OPB_ADD) && (cond <= OPB_XOR) && op_kind(cond) >= 0 && "(cond >= OPB_ADD) && (cond <= OPB_XOR)");
    _memop_assign_spill_offset(ia, memop, 3);
    int kind = op_kind(cond);
    if (imm == 128 && (kind == gen_add || kind == gen_sub)) {
        kind = kind == gen_add ? gen_sub : gen_add;
        imm = -128;
    }
    int size = memop->size < 4 ? memop->size : 4;
    gen_arithmetic_xmm_i4(ia, kind, memop->breg, memop->ireg, memop->scale, memop->offset, imm, size,
                          memop->mem_class | 0x81);
}

void gen_op_memop_gr4(INSTATTR *ia, int cond, MEMOP_REGS *memop, int sreg)
{
    assert((cond >= OPB_ADD) && (cond <= OPB_XOR) && op_kind(cond) >= 0 && "(cond >= OPB_ADD) && (cond <= OPB_XOR)");
    _memop_assign_spill_offset(ia, memop, 3);
    int size = memop->size < 4 ? memop->size : 4;
    gen_arithmetic_xmm_gr(ia, op_kind(cond), memop->breg, memop->ireg, memop->scale, memop->offset, sreg, size,
                          memop->mem_class | 0x81);
}

void gen_op_gr_memop(INSTATTR *ia, int cond, int treg, MEMOP_REGS *memop)
{
    assert((cond >= OPB_ADD) && (cond <= OPB_XOR) && op_kind(cond) >= 0 && "(cond >= OPB_ADD) && (cond <= OPB_XOR)");
    assert((memop->size == 4 || memop->size == 8) && "memop->size == SZ_DWORD || memop->size == SZ_QWORD");
    _memop_assign_spill_offset(ia, memop, 3);
    gen_arithmetic_gr_mm(ia, op_kind(cond), treg, memop->breg, memop->ireg, memop->scale, memop->offset,
                         memop->mem_class & ~1);
}

namespace {

// The slot of the quadruple being emitted.
CattrT *current_slot(INSTATTR *ia, CattrT cattr) { return memop_slot_of(ia, cattr); }

bool is_folded_source(INSTATTR *ia, OPINFO *op, CattrT *slot)
{
    return slot != nullptr && is_op_local(op) && !is_cached_int_oprnd(ia, op) && memop_is_used(ia, op, slot) != nullptr;
}

// A folded source loaded into a register that then holds its local.
void unfold(INSTATTR *ia, OPINFO *op, CattrT *slot)
{
    MEMOP_REGS m;
    if (_memop_getregs(ia, &m, op, slot, 0x7F, 0, 0x7F, 0) == nullptr)
        return;
    bind(ia, op, _memop_alloc_move_to_reg(ia, &m, 0x7F, 0));
}

// target = soperand1 op [field]: the second source read in place by the operation. Answers
// false when the quadruple is left to the register forms (its folded sources loaded first).
bool fold_memory_source(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr)
{
    CattrT *slot = current_slot(ia, cattr);
    bool c1 = is_folded_source(ia, soperand1, slot), c2 = is_folded_source(ia, soperand2, slot);
    if (!c1 && !c2)
        return false;
    if (c1 && !c2 && is_commutative(op)) {
        std::swap(soperand1, soperand2);
        std::swap(c1, c2);
    }
    if (c1)
        unfold(ia, soperand1, slot);
    MEMOP_REGS m;
    if (!c2 || op_kind(op) < 0) {
        if (c2)
            unfold(ia, soperand2, slot);
        return false;
    }
    int treg = is_same_op(toperand, soperand1) ? _get_rd_int_oprnd(ia, toperand, 0, -1) : own_or_copy(ia, soperand1, true);
    _memop_getregs(ia, &m, soperand2, slot, 0x7F & ~(1 << treg), 1 << treg, 0x7F, 0);
    if (m.size != 4) {
        int sreg = _memop_alloc_move_to_reg(ia, &m, 0x7F & ~(1 << treg), 1 << treg);
        gen_op_gr_gr(ia, op, treg, sreg);
        release(ia, sreg);
    } else {
        bool closed = memop_fault_site_begin(ia, &m);
        gen_op_gr_memop(ia, op, R(treg), &m);
        memop_fault_site_end(ia, closed);
        memop_freeregs(ia, treg, -1, &m);
        memop_invalidate_if_lastuse(ia, toperand, nullptr, &m);
    }
    bind(ia, toperand, treg);
    drop_lastuse_unless(ia, soperand1, toperand);
    return true;
}

// cmp with a folded field or static: cmp [m], imm / cmp [m], reg / cmp reg, [m].
bool fold_memory_compare(INSTATTR *ia, OPINFO *operand1, OPINFO *operand2, CattrT cattr, int invalidate, uint8_t keep)
{
    CattrT *slot = current_slot(ia, cattr);
    bool c1 = is_folded_source(ia, operand1, slot), c2 = is_folded_source(ia, operand2, slot);
    if (!c1 && !c2)
        return false;
    // Packed elements of 1 or 2 bytes are compared from a register.
    if (c1 && (c2 || memop_folded_size(ia, operand1, slot) != 4)) {
        unfold(ia, operand1, slot);
        c1 = false;
    }
    if (c2 && memop_folded_size(ia, operand2, slot) != 4) {
        unfold(ia, operand2, slot);
        c2 = false;
    }
    if (!c1 && !c2)
        return false;
    MEMOP_REGS m;
    int reg = -1;
    if (c2) {
        reg = _get_rd_int_oprnd(ia, operand1, 0, -1);
        _memop_getregs(ia, &m, operand2, slot, 0x7F & ~(1 << reg), 1 << reg, 0x7F, 0);
        assert(m.size == 4);
        bool closed = memop_fault_site_begin(ia, &m);
        gen_cmp_gr_xmm(ia, R(reg), m.breg, m.ireg, m.scale, m.offset, 4, m.mem_class);
        memop_fault_site_end(ia, closed);
    } else if (is_op_rawimmediate(operand2)) {
        _memop_getregs(ia, &m, operand1, slot, 0x7F, 0, 0x7F, 0);
        assert(m.size == 4);
        bool closed = memop_fault_site_begin(ia, &m);
        gen_cmp_mm_imm(ia, m.breg, m.ireg, m.scale, m.offset, get_imm_int_op(operand2), 4, m.mem_class);
        memop_fault_site_end(ia, closed);
    } else {
        reg = _get_rd_int_oprnd(ia, operand2, 0, -1);
        _memop_getregs(ia, &m, operand1, slot, 0x7F & ~(1 << reg), 1 << reg, 0x7F, 0);
        assert(m.size == 4);
        bool closed = memop_fault_site_begin(ia, &m);
        gen_cmp_xmm_gr(ia, m.breg, m.ireg, m.scale, m.offset, R(reg), 4, m.mem_class);
        memop_fault_site_end(ia, closed);
    }
    if (reg >= 0 && !(keep & (1 << reg)))
        release(ia, reg);
    // The address may use the compared local's own register (cmp i, [a + i*4]): that one is
    // released above, or kept, once.
    memop_freeregs(ia, reg, -1, &m);
    memop_invalidate_if_lastuse(ia, nullptr, nullptr, &m);
    if (invalidate)
        drop_lastuse_unless(ia, c1 ? operand2 : operand1, nullptr);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Register forms

void gen_op_gr_gr(INSTATTR *ia, int cond, int treg, int sreg)
{
    switch (cond) {
    case OPB_ADD: gen_arithmetic_gr_gr(ia, gen_add, R(treg), R(sreg)); break;
    case OPB_SUB: gen_arithmetic_gr_gr(ia, gen_sub, R(treg), R(sreg)); break;
    case OPB_AND: gen_arithmetic_gr_gr(ia, gen_and, R(treg), R(sreg)); break;
    case OPB_OR: gen_arithmetic_gr_gr(ia, gen_or, R(treg), R(sreg)); break;
    case OPB_XOR: gen_arithmetic_gr_gr(ia, gen_xor, R(treg), R(sreg)); break;
    case OPB_MUL: gen_mul_gr_gr(ia, R(treg), R(sreg)); break;
    case OPB_MAX: if (treg != sreg) gen_max_gr_gr(ia, treg, sreg); break;
    case OPB_MIN: if (treg != sreg) gen_min_gr_gr(ia, treg, sreg); break;
    default: not_supported(cond, "gen_op_gr_gr");
    }
}

void gen_op_gr_i4(INSTATTR *ia, int cond, int treg, int32_t imm)
{
    switch (cond) {
    case OPB_ADD:
        if (imm == 128)
            gen_arithmetic_gr_i4(ia, gen_sub, R(treg), -128);
        else
            gen_arithmetic_gr_i4(ia, gen_add, R(treg), imm);
        break;
    case OPB_SUB:
        if (imm == 128)
            gen_arithmetic_gr_i4(ia, gen_add, R(treg), -128);
        else
            gen_arithmetic_gr_i4(ia, gen_sub, R(treg), imm);
        break;
    case OPB_AND: gen_arithmetic_gr_i4(ia, gen_and, R(treg), imm); break;
    case OPB_OR: gen_arithmetic_gr_i4(ia, gen_or, R(treg), imm); break;
    case OPB_XOR: gen_arithmetic_gr_i4(ia, gen_xor, R(treg), imm); break;
    case OPB_MUL: {
        int k = PowerOfTwo(imm);
        if (imm == 0)
            gen_move_gr_i4(ia, R(treg), 0);
        else if (imm == 1)
            ;
        else if (imm == -1)
            gen_neg_gr(ia, R(treg));
        else if (k >= 1)
            gen_shift_gr_i4(ia, gen_shl, R(treg), k);
        else if (imm == 3 || imm == 5 || imm == 9)
            gen_lea_gr_mm(ia, R(treg), R(treg), R(treg), imm - 1, 0);
        else if (lumora_processor_type == 4 || !gen_mul_gr_i4_by_shift(ia, treg, imm))
            gen_mul_gr_i4(ia, R(treg), R(treg), imm);
        break;
    }
    case OPB_MAX: gen_max_gr_i4(ia, treg, imm); break;
    case OPB_MIN: gen_min_gr_i4(ia, treg, imm); break;
    default: not_supported(cond, "gen_op_gr_i4");
    }
}

bool gen_mul_gr_i4_by_shift(INSTATTR *ia, int treg, int32_t val)
{
    if (_num_of_free_int_regs(ia, 0xFF) == 0 || val == INT32_MIN)
        return false;
    int pos[32];
    int32_t a = val < 0 ? -val : val;
    if (val & 1) {
        int count = count_bit_pos(pos, a - 1);
        if (count == 2) {
            int w1 = _alloc_int_reg(ia, 0x7F, 0);
            int w2 = _alloc_int_reg(ia, 0x7F, 0);
            gen_move_gr_gr(ia, R(w1), R(treg));
            gen_move_gr_gr(ia, R(w2), R(treg));
            gen_shift_gr_i4(ia, gen_shl, R(treg), pos[0]);
            gen_shift_gr_i4(ia, gen_shl, R(w1), pos[1]);
            gen_arithmetic_gr_gr(ia, gen_add, R(treg), R(w2));
            gen_arithmetic_gr_gr(ia, gen_add, R(treg), R(w1));
            if (val < 0)
                gen_neg_gr(ia, R(treg));
            release(ia, w2);
            release(ia, w1);
            return true;
        }
        if (count == 1) {
            int w = _alloc_int_reg(ia, 0x7F, 0);
            gen_move_gr_gr(ia, R(w), R(treg));
            gen_shift_gr_i4(ia, gen_shl, R(treg), pos[0]);
            gen_arithmetic_gr_gr(ia, gen_add, R(treg), R(w));
            if (val < 0)
                gen_neg_gr(ia, R(treg));
            release(ia, w);
            return true;
        }
        return false;
    }
    int count = count_bit_pos(pos, a);
    if (count != 2)
        return false;
    int w = _alloc_int_reg(ia, 0x7F, 0);
    gen_move_gr_gr(ia, R(w), R(treg));
    gen_shift_gr_i4(ia, gen_shl, R(treg), pos[0]);
    gen_shift_gr_i4(ia, gen_shl, R(w), pos[1]);
    gen_arithmetic_gr_gr(ia, gen_add, R(treg), R(w));
    if (val < 0)
        gen_neg_gr(ia, R(treg));
    release(ia, w);
    return true;
}

// ---------------------------------------------------------------------------------------
// Two-operand quadruple

void gen_op2_II(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand, CattrT cattr)
{
    int optype = use_ireg_oprnd2(ia, toperand, soperand, cattr);
    if (op_kind(op) < 0)
        optype |= OPERAND1_REG;   // multiply, max and min work in registers
    if (!(optype & OPERAND1_REG)) {
        // The target is updated in its frame slot.
        if (optype & OPERAND2_IMM) {
            gen_op_local_i4(ia, op, toperand, get_imm_int_op(soperand));
        } else {
            int sreg = _get_rd_int_oprnd(ia, soperand, 0, -1);
            gen_op_local_gr(ia, op, toperand, sreg);
            release(ia, sreg);
        }
        drop_lastuse_unless(ia, soperand, toperand);
        return;
    }
    if (!(optype & (OPERAND2_REG | OPERAND2_IMM))) {
        // The source is read from its frame slot.
        int treg = _get_rd_int_oprnd(ia, toperand, 0, -1);
        if (op_kind(op) >= 0) {
            gen_op_gr_local(ia, op, treg, soperand);
        } else {
            int sreg = _get_rd_int_oprnd(ia, soperand, 0, -1);
            gen_op_gr_gr(ia, op, treg, sreg);
            if (sreg != treg)
                release(ia, sreg);
        }
        bind(ia, toperand, treg);
        drop_lastuse_unless(ia, soperand, toperand);
        return;
    }
    int treg = _get_rd_int_oprnd(ia, toperand, 0, -1);
    if (optype & OPERAND2_IMM) {
        assert(is_op_immediate(soperand) && "is_op_immediate(soperand)");
        gen_op_gr_i4(ia, op, treg, get_imm_int_op(soperand));
    } else {
        int sreg = _get_rd_int_oprnd(ia, soperand, 0, -1);
        gen_op_gr_gr(ia, op, treg, sreg);
        if (sreg != treg)
            release(ia, sreg);
    }
    bind(ia, toperand, treg);
    drop_lastuse_unless(ia, soperand, toperand);
}

void gen_op2_III(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr)
{
    if (op == OPB_SHL || op == OPB_SHR || op == OPB_USHR || op == OPB_DIV || op == OPB_REM) {
        // Shifts, divisions and remainders take their sources in registers only.
        CattrT *slot = current_slot(ia, cattr);
        for (OPINFO *s : {soperand1, soperand2})
            if (is_folded_source(ia, s, slot))
                unfold(ia, s, slot);
    }
    if (op == OPB_SHL || op == OPB_SHR || op == OPB_USHR) {
        gen_shift_III(ia, op, toperand, soperand1, soperand2, cattr);
        return;
    }
    if (op == OPB_DIV) {
        gen_div_rem_LII(ia, toperand, nullptr, soperand1, soperand2, cattr);
        return;
    }
    if (op == OPB_REM) {
        gen_div_rem_LII(ia, nullptr, toperand, soperand1, soperand2, cattr);
        return;
    }
    assert(!is_op_vacant(toperand) && "!is_op_vacant(toperand)");
    if (fold_memory_source(ia, op, toperand, soperand1, soperand2, cattr))
        return;
    if (is_same_op(toperand, soperand1)) {
        gen_op2_II(ia, op, toperand, soperand2, cattr);
        return;
    }
    if (is_commutative(op)) {
        if (is_same_op(toperand, soperand2)) {
            gen_op2_II(ia, op, toperand, soperand1, cattr);
            return;
        }
        reorder_commutative_int_oprnds(&soperand1, &soperand2);
    }
    int optype = use_ireg_oprnd2(ia, soperand1, soperand2, cattr);
    if (op == OPB_MUL || op == OPB_MAX || op == OPB_MIN)
        optype |= OPERAND1_REG;
    if (is_commutative(op) && optype == OPERAND2_REG) {
        OPINFO *t = soperand1;
        soperand1 = soperand2;
        soperand2 = t;
        optype = OPERAND1_REG;
    }
    optype |= OPERAND1_REG;

    // Address arithmetic: the first source stays live, so one lea makes the result.
    if (!(is_op_local(soperand1) && is_op_lastuse(soperand1)) && !is_op_immediate(soperand1) &&
        (optype & (OPERAND2_REG | OPERAND2_IMM)) &&
        (op == OPB_ADD || (op == OPB_SUB && (optype & OPERAND2_IMM)))) {
        int sreg = _get_rd_int_oprnd(ia, soperand1, 0, -1);
        int index = -1, scale = 0;
        int32_t disp = 0;
        if (optype & OPERAND2_IMM) {
            disp = get_imm_int_op(soperand2);
            if (op == OPB_SUB)
                disp = static_cast<int32_t>(0u - static_cast<uint32_t>(disp));
        } else {
            assert(op == OPB_ADD && "op == OPB_ADD");
            index = _get_rd_int_oprnd(ia, soperand2, 0, -1);
            scale = 1;
        }
        int treg = target_reg(ia, toperand);
        gen_lea_gr_mm(ia, R(treg), R(sreg), index >= 0 ? R(index) : 0, scale, disp);
        bind(ia, toperand, treg);
        if (sreg != treg)
            release(ia, sreg);
        if (index >= 0 && index != treg && index != sreg)
            release(ia, index);
        drop_lastuse_unless(ia, soperand1, toperand);
        if (!is_same_op(soperand2, soperand1))
            drop_lastuse_unless(ia, soperand2, toperand);
        return;
    }

    int treg = own_or_copy(ia, soperand1, true);
    if (is_op_immediate(soperand2) && (optype & OPERAND2_IMM)) {
        gen_op_gr_i4(ia, op, treg, get_imm_int_op(soperand2));
    } else if (!(optype & (OPERAND2_REG | OPERAND2_IMM)) && op_kind(op) >= 0 && is_op_local(soperand2) &&
               !is_cached_int_oprnd(ia, soperand2)) {
        gen_op_gr_local(ia, op, treg, soperand2);   // the second source from its frame slot
    } else {
        int sreg = _get_rd_int_oprnd(ia, soperand2, 0, -1);
        gen_op_gr_gr(ia, op, treg, sreg);
        if (sreg != treg)
            release(ia, sreg);
    }
    bind(ia, toperand, treg);
    drop_lastuse_unless(ia, soperand2, toperand);
}

void gen_shift_III(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr)
{
    (void)cattr;
    assert(!is_op_vacant(toperand) && "!is_op_vacant(toperand)");
    int kind = op == OPB_SHL ? gen_shl : op == OPB_SHR ? gen_shr : gen_ushr;
    int treg;
    if (is_op_immediate(soperand2)) {
        treg = own_or_copy(ia, soperand1, true);
        gen_shift_gr_i4(ia, kind, R(treg), get_imm_int_op(soperand2));
    } else {
        if (is_op_immediate(soperand1) || (is_op_local(soperand1) && is_op_lastuse(soperand1)))
            treg = _set_rd_int_oprnd(ia, soperand1, 0x7B, 0, 0);
        else
            treg = _set_wt_int_oprnd(ia, soperand1, 0x7B, 0, 0, 1);
        int sreg = _set_rd_int_oprnd(ia, soperand2, 0x04, 0, 0);
        assert(R(sreg) == ECX && "sreg == ECX");
        gen_shift_gr(ia, kind, R(treg));
        release(ia, sreg);
    }
    bind(ia, toperand, treg);
    drop_lastuse_unless(ia, soperand2, toperand);
}

// ---------------------------------------------------------------------------------------
// Unary quadruple

void gen_abs_gr(INSTATTR *ia, int reg)
{
    int w = _alloc_int_reg(ia, 0x7F & ~(1 << reg), 0);
    gen_move_gr_gr(ia, R(w), R(reg));
    gen_shift_gr_i4(ia, gen_shr, R(w), 31);
    gen_arithmetic_gr_gr(ia, gen_xor, R(reg), R(w));
    gen_arithmetic_gr_gr(ia, gen_sub, R(reg), R(w));
    release(ia, w);
}

void gen_op_gr(INSTATTR *ia, int cond, int reg, CattrT *next_cattr)
{
    (void)next_cattr;   // the char mask is always kept
    switch (cond) {
    case OPU_NEG: gen_neg_gr(ia, R(reg)); break;
    case OPU_ABS: gen_abs_gr(ia, reg); break;
    case OPU_2S:
        if (lumora_processor_type >= 4) {
            gen_movesx_gr_gr(ia, R(reg), R(reg), 2);
        } else {
            gen_shift_gr_i4(ia, gen_shl, R(reg), 16);
            gen_shift_gr_i4(ia, gen_shr, R(reg), 16);
        }
        break;
    case OPU_2B:
        if (lumora_processor_type >= 4 && R(reg) <= EBX) {
            gen_movesx_gr_gr(ia, R(reg), R(reg), 1);
        } else {
            gen_shift_gr_i4(ia, gen_shl, R(reg), 24);
            gen_shift_gr_i4(ia, gen_shr, R(reg), 24);
        }
        break;
    case OPU_2C: gen_arithmetic_gr_i4(ia, gen_and, R(reg), 0xFFFF); break;
    default: not_supported(cond, "gen_op_gr");
    }
}

void gen_op_bool_gr(INSTATTR *ia, int cond, int reg)
{
    switch (cond) {
    case OPU_NOT:
        gen_cmp_gr_i4(ia, R(reg), 1);
        gen_arithmetic_gr_gr(ia, gen_sbb, R(reg), R(reg));
        gen_neg_gr(ia, R(reg));
        break;
    case OPU_BNOT: gen_arithmetic_gr_i4(ia, gen_xor, R(reg), 1); break;
    case OPU_2Z: gen_cmp_gr_i4_jmp_move_gr_i4(ia, R(reg), 0, JMP_EQ, R(reg), 1); break;
    default: not_supported(cond, "gen_op_bool_gr");
    }
}

void gen_op_bool_lm(INSTATTR *ia, int cond, int vindex)
{
    assert((0 <= vindex) && (vindex < ia->minfo->nlocals) && "(0 <= vindex) && (vindex < getNLOCALS(inst_attr->minfo))");
    int32_t disp = local_disp(ia, vindex);
    if (cond == OPU_BNOT) {
        gen_arithmetic_mm_i4(ia, gen_xor, ESP, 0, 0, disp, 1, MEMCLASS_LOCAL_WRITE);
    } else if (cond == OPU_2Z) {
        // The slot may hold any value: it becomes 1 exactly when it is not 0.
        int w = _alloc_int_reg(ia, 0x7F, 0);
        gen_move_gr_mem(ia, R(w), ESP, REG_NONE, 0, disp, 4, MEMCLASS_LOCAL_READ);
        gen_op_bool_gr(ia, OPU_2Z, w);
        gen_move_mm_gr(ia, ESP, REG_NONE, 0, disp, R(w), 4, MEMCLASS_LOCAL_WRITE);
        release(ia, w);
    } else {
        not_supported(cond, "gen_op_bool_lm");
    }
}

void gen_op1_II(INSTATTR *ia, int op, CattrT cattr, CattrT *next_cattr, OPINFO *toperand, OPINFO *soperand)
{
    assert(!is_op_vacant(toperand) && "!is_op_vacant(toperand)");
    CattrT *slot = current_slot(ia, cattr);
    if (is_folded_source(ia, soperand, slot)) {
        if ((op == OPU_2S || op == OPU_2C || op == OPU_2B) &&
            memop_folded_size(ia, soperand, slot) >= (op == OPU_2B ? 1 : 2)) {
            // Narrowing straight from the field: the load itself extends its low bytes.
            MEMOP_REGS m;
            _memop_getregs(ia, &m, soperand, slot, 0x7F, 0, 0x7F, 0);
            m.size = op == OPU_2B ? 1 : 2;
            m.signed_value = op != OPU_2C;
            bind(ia, toperand, _memop_alloc_move_to_reg(ia, &m, 0x7F, 0));
            return;
        }
        unfold(ia, soperand, slot);
    }
    if ((op == OPU_2S || op == OPU_2C || op == OPU_2B) && lumora_processor_type >= 4 && is_op_local(soperand) &&
        !is_same_op(toperand, soperand) && !is_cached_int_oprnd(ia, soperand)) {
        // Narrowing straight from the local's frame slot: the load itself extends.
        int treg = target_reg(ia, toperand);
        int32_t disp = local_disp(ia, (int)soperand->data.offset);
        if (op == OPU_2C)
            gen_movezx_gr_xmm(ia, R(treg), ESP, REG_NONE, 0, disp, 2, MEMCLASS_LOCAL_READ);
        else
            gen_movesx_gr_xmm(ia, R(treg), ESP, REG_NONE, 0, disp, op == OPU_2B ? 1 : 2, MEMCLASS_LOCAL_READ);
        bind(ia, toperand, treg);
        drop_lastuse_unless(ia, soperand, toperand);
        return;
    }
    int reg;
    if (is_same_op(toperand, soperand))
        reg = _get_rd_int_oprnd(ia, soperand, 0, -1);
    else
        reg = own_or_copy(ia, soperand, true);
    if (op == OPU_NOT || op == OPU_BNOT || op == OPU_2Z)
        gen_op_bool_gr(ia, op, reg);
    else
        gen_op_gr(ia, op, reg, next_cattr);
    bind(ia, toperand, reg);
    drop_lastuse_unless(ia, soperand, toperand);
}

// ---------------------------------------------------------------------------------------
// Division and remainder

void gen_div_gr_i4_by_shift(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, int ix, int32_t imm, CattrT cattr,
                            int RemOPnext)
{
    assert(ix >= 0 && ix < (int)sizeof(int) * 8 && "ix >= 0 && ix < sizeof(int)*8");
    assert((!RemOPnext || !is_same_op(toperand, soperand)) && "!RemOPnext || !is_same_op(toperand, soperand)");
    int t = own_or_copy(ia, soperand, !RemOPnext);
    if (!nonneg_dividend(cattr)) {
        if (imm == 2 && _num_of_free_int_regs(ia, 0xFF) > 0) {
            // The dividend's own register, when it still holds it; once t has taken that register
            // over, the dividend lives only in t (its frame slot may never have been written).
            int s = is_cached_int_oprnd(ia, soperand) ? _get_rd_int_oprnd(ia, soperand, 0, -1) : t;
            bool scratch = false;
            if (s == t) {
                s = _alloc_int_reg(ia, 0x7F, 0);
                gen_move_gr_gr(ia, R(s), R(t));
                scratch = true;
            }
            gen_shift_gr_i4(ia, gen_ushr, R(t), 31);
            gen_arithmetic_gr_gr(ia, gen_add, R(t), R(s));
            if (scratch || s != t)
                release(ia, s);
        } else {
            bool closed = close_scope(ia);
            _gen_ARITHMETIC_xgr_xgr(ia, gen_test, R(t), R(t), 4);
            _gen_jmpcc(ia, JMP_GE, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)), JMP_SHORT);
            CODEPTR after_jcc = ia->ccp;
            int n = _gen_ARITHMETIC_xgr_i4(ia, gen_add, R(t), imm - 1, 4);
            if (is_EMIT_GENINST(ia))
                after_jcc[-1] = static_cast<unsigned char>(n);
            reopen_scope(ia, closed);
        }
    }
    gen_shift_gr_i4(ia, gen_shr, R(t), ix);
    bind(ia, toperand, t);
}

void gen_rem_gr_i4_by_shift(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, int ix, int32_t imm, CattrT cattr,
                            int DivOPnext)
{
    (void)imm;
    assert(ix >= 0 && ix < (int)sizeof(int) * 8 && "ix >= 0 && ix < sizeof(int)*8");
    assert((!DivOPnext || !is_same_op(toperand, soperand)) && "!DivOPnext || !is_same_op(toperand, soperand)");
    int32_t mask = static_cast<int32_t>(0xFFFFFFFFu >> (32 - ix));
    int t = own_or_copy(ia, soperand, !DivOPnext);
    if (nonneg_dividend(cattr)) {
        gen_arithmetic_gr_i4(ia, gen_and, R(t), mask);
    } else {
        bool closed = close_scope(ia);
        CODEPTR ph = reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER));
        _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, R(t), 0x7FFFFFFF, 4);
        _gen_jmpcc(ia, JMP_AB, ph, JMP_SHORT);
        CODEPTR j1 = ia->ccp;
        int n1 = _gen_ARITHMETIC_xgr_i4(ia, gen_and, R(t), mask, 4);
        n1 += _gen_jmpcc(ia, JMP_UNCOND, ph, JMP_SHORT);
        CODEPTR j2 = ia->ccp;
        int n2 = _gen_ARITHMETIC_xgr_i4(ia, gen_xor, R(t), -1, 4);
        n2 += _gen_ARITHMETIC_xgr_i4(ia, gen_add, R(t), 1, 4);
        n2 += _gen_ARITHMETIC_xgr_i4(ia, gen_and, R(t), mask, 4);
        n2 += _gen_ARITHMETIC_xgr_i4(ia, gen_xor, R(t), -1, 4);
        n2 += _gen_ARITHMETIC_xgr_i4(ia, gen_add, R(t), 1, 4);
        if (is_EMIT_GENINST(ia)) {
            j1[-1] = static_cast<unsigned char>(n1);
            j2[-1] = static_cast<unsigned char>(n2);
        }
        reopen_scope(ia, closed);
    }
    bind(ia, toperand, t);
}

void gen_div_gr_i4(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand, int32_t d, CattrT cattr)
{
    assert((d != 1) && (d != 0) && (d != -1) && "(val != 1) && (val != 0) && (val != -1)");
    const int iEAX = reg_index[EAX], iEDX = reg_index[EDX];
    bool want_q = present(toperand1), want_r = present(toperand2);
    if (is_op_local(soperand) && is_op_lastuse(soperand))
        _make_work_int_reg(ia, _set_rd_int_oprnd(ia, soperand, 0x01, 0x02, 0));
    else
        _set_wt_int_oprnd(ia, soperand, 0x01, 0, 0, 1);
    int s;
    int32_t m = magic4(d, &s);
    int edx = _set_wt_int_oprnd(ia, soperand, 0x02, 0x01, 1, 1);   // claimed, not loaded
    (void)edx;
    int w = -1;
    if (want_r || (m < 0 && d > 0) || (m >= 0 && d < 0)) {
        w = _alloc_int_reg(ia, 0x7F, 0);
        gen_move_gr_gr(ia, R(w), EAX);
    }
    gen_move_gr_i4_5bytes(ia, EDX, m);
    gen_imul_gr(ia, EDX);
    if (m < 0 && d > 0)
        gen_arithmetic_gr_gr(ia, gen_add, EDX, R(w));
    else if (m >= 0 && d < 0)
        gen_arithmetic_gr_gr(ia, gen_sub, EDX, R(w));
    if (s != 0)
        gen_shift_gr_i4(ia, gen_shr, EDX, s);
    int q = iEDX, f = iEAX;
    if (!(nonneg_dividend(cattr) && d > 0)) {
        gen_move_gr_gr(ia, EAX, EDX);
        gen_arithmetic_gr_i4_for_cc(ia, gen_add, EDX, INT32_MIN);
        gen_arithmetic_gr_i4(ia, gen_adc, EAX, 0);
        q = iEAX;
        f = iEDX;
    }
    int rem = -1;
    if (want_r) {
        gen_mul_gr_i4(ia, R(f), R(q), d);
        gen_arithmetic_gr_gr(ia, gen_sub, R(w), R(f));
        rem = w;
        release(ia, f);
    } else {
        if (w >= 0)
            release(ia, w);
        release(ia, f);
    }
    if (want_q)
        bind(ia, toperand1, q);
    else
        release(ia, q);
    if (want_r)
        bind(ia, toperand2, rem);
    drop_dividend_unless_target(ia, soperand, toperand1, toperand2);
}

namespace {

// A word of a quotient-and-remainder pair that nothing reads after the division (the not-live
// marks of its destination: the first slot holds the remainder, the second the quotient) is left
// uncomputed: its operand becomes vacant.
void vacate_dead_words(INSTATTR *ia, CattrT cattr, OPINFO *q, OPINFO *r)
{
    if (cattr == nullptr || ia->minfo == nullptr || (ia->minfo->method_attrib & MATTR_NO_LIVEVAR))
        return;
    const data_unit *d = dest_cattr(cattr);
    if (Get_memclass_dunit(d) != MC_LOCAL || Get_type_dunit(d) != TP_LONG)
        return;
    intptr_t n = d->unit.d.data;
    if ((d->unit.tag & DU_TAG_NOT_LIVE_AFTER) && present(r) && is_op_local(r) && r->data.offset == n)
        r->otype = OPTYPE_VACANT;
    if ((d->unit.tag & DU_TAG_NOT_LIVE_AFTER2) && present(q) && is_op_local(q) && q->data.offset == n + 1)
        q->otype = OPTYPE_VACANT;
}

}  // namespace

void gen_div_rem_LII(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1, OPINFO *soperand2,
                     CattrT cattr)
{
    vacate_dead_words(ia, cattr, toperand1, toperand2);
    bool want_q = present(toperand1), want_r = present(toperand2);
    if (is_op_immediate(soperand2)) {
        int32_t d = get_imm_int_op(soperand2);
        if (d == 0) {
            // The division throws when it is reached; no target is written.
            gen_test_and_throw_exception(ia, JMP_UNCOND, CMP_NONE, 0, 0, 0, 0, EXCEPTION_DIV0, 0, 0);
            return;
        }
        if (d == 1 || d == -1) {
            if (want_q) {
                int r;
                if ((is_op_local(soperand1) && is_op_lastuse(soperand1)) || is_same_op(soperand1, toperand1))
                    r = is_op_immediate(soperand1) ? _get_wt_int_oprnd(ia, soperand1, 0, 1)
                                                   : _get_rd_int_oprnd(ia, soperand1, 0, -1);
                else
                    r = _get_wt_int_oprnd(ia, soperand1, 0, 1);
                if (d == -1)
                    gen_neg_gr(ia, R(r));
                bind(ia, toperand1, r);
            }
            if (want_r) {
                int r = _alloc_int_reg(ia, 0x7F, 0);
                gen_move_gr_i4(ia, R(r), 0);
                bind(ia, toperand2, r);
            }
            drop_dividend_unless_target(ia, soperand1, toperand1, toperand2);
            return;
        }
        if (is_op_immediate(soperand1)) {
            int32_t n = get_imm_int_op(soperand1);
            if (want_q) {
                int r = _alloc_int_reg(ia, 0x7F, 0);
                gen_move_gr_i4(ia, R(r), n / d);
                bind(ia, toperand1, r);
            }
            if (want_r) {
                int r = _alloc_int_reg(ia, 0x7F, 0);
                gen_move_gr_i4(ia, R(r), n % d);
                bind(ia, toperand2, r);
            }
            return;
        }
        int k = PowerOfTwo(d);
        if (k >= 0) {
            bool q_is_src = want_q && is_same_op(toperand1, soperand1);
            if (want_q && !(want_r && q_is_src))
                gen_div_gr_i4_by_shift(ia, toperand1, soperand1, k, d, cattr, want_r);
            if (want_r)
                gen_rem_gr_i4_by_shift(ia, toperand2, soperand1, k, d, cattr, want_q && q_is_src);
            if (want_q && want_r && q_is_src)
                gen_div_gr_i4_by_shift(ia, toperand1, soperand1, k, d, cattr, 0);
            drop_dividend_unless_target(ia, soperand1, toperand1, toperand2);
            return;
        }
        gen_div_gr_i4(ia, toperand1, toperand2, soperand1, d, cattr);
        return;
    }

    // Hardware division; a zero divisor and MIN / -1 fault, and the run time handles both (the
    // fault is reported in the Java frame that the block's code belongs to).
    const int iEAX = reg_index[EAX], iEDX = reg_index[EDX];
    if (is_op_local(soperand1) && is_op_lastuse(soperand1))
        _make_work_int_reg(ia, _set_rd_int_oprnd(ia, soperand1, 0x01, 0x02, 0));
    else
        _set_wt_int_oprnd(ia, soperand1, 0x01, 0, 0, 1);
    _set_wt_int_oprnd(ia, soperand1, 0x02, 0x01, 1, 1);   // EDX claimed, not loaded
    if (nonneg_dividend(cattr))
        gen_arithmetic_gr_gr(ia, gen_xor, EDX, EDX);
    else
        gen_cdq(ia);
    int dreg = _set_rd_int_oprnd(ia, soperand2, 0x7C, 0x03, 0);
    assert(R(dreg) != EAX && R(dreg) != EDX && "divisor in ECX, EBX, EBP, ESI or EDI");
    gen_div_gr(ia, R(dreg));
    release(ia, dreg);
    if (!want_q)
        release(ia, iEAX);
    if (!want_r)
        release(ia, iEDX);
    if (want_q)
        bind(ia, toperand1, iEAX);
    if (want_r)
        bind(ia, toperand2, iEDX);
    if (!(want_q && is_same_op(soperand1, toperand1)) && !(want_r && is_same_op(soperand1, toperand2)))
        drop_lastuse_unless(ia, soperand1, nullptr);
    if (!(want_q && is_same_op(soperand2, toperand1)) && !(want_r && is_same_op(soperand2, toperand2)))
        drop_lastuse_unless(ia, soperand2, nullptr);
}

// ---------------------------------------------------------------------------------------
// Compares, tests, moves

static void compare_in_registers(INSTATTR *ia, OPINFO *operand1, OPINFO *operand2, int optype, uint8_t keep)
{
    int reg1 = _get_rd_int_oprnd(ia, operand1, 0, -1);
    if (optype & OPERAND2_IMM) {
        gen_cmp_gr_i4(ia, R(reg1), get_imm_int_op(operand2));
        if (!(keep & (1 << reg1)))
            release(ia, reg1);
    } else {
        int reg2 = _get_rd_int_oprnd(ia, operand2, 0, -1);
        gen_cmp_gr_gr(ia, R(reg1), R(reg2));
        if (!(keep & (1 << reg2)))
            release(ia, reg2);
        if (reg1 != reg2 && !(keep & (1 << reg1)))
            release(ia, reg1);
    }
}

void gen_cmp_II(INSTATTR *ia, OPINFO *operand1, OPINFO *operand2, int *cond, CattrT cattr, int invalidate)
{
    (void)cond;
    uint8_t keep = invalidate ? 0 : ia->curr_int_reg_status.hot;
    if (fold_memory_compare(ia, operand1, operand2, cattr, invalidate, keep))
        return;
    int optype = use_ireg_oprnd2(ia, operand1, operand2, cattr);
    if (!(optype & OPERAND1_REG) && is_op_local(operand1) && !is_cached_int_oprnd(ia, operand1)) {
        // The first operand compared in its frame slot.
        int32_t disp = slot_disp(ia, operand1);
        if (optype & OPERAND2_IMM) {
            gen_cmp_mm_imm(ia, ESP, REG_NONE, 0, disp, get_imm_int_op(operand2), 4, MEMCLASS_LOCAL_READ);
        } else {
            int reg2 = _get_rd_int_oprnd(ia, operand2, 0, -1);
            gen_cmp_xmm_gr(ia, ESP, REG_NONE, 0, disp, R(reg2), 4, MEMCLASS_LOCAL_READ);
            if (!(keep & (1 << reg2)))
                release(ia, reg2);
        }
    } else if (!(optype & (OPERAND2_REG | OPERAND2_IMM)) && is_op_local(operand2) &&
               !is_cached_int_oprnd(ia, operand2)) {
        // The second operand compared in its frame slot.
        int reg1 = _get_rd_int_oprnd(ia, operand1, 0, -1);
        gen_cmp_gr_xmm(ia, R(reg1), ESP, REG_NONE, 0, slot_disp(ia, operand2), 4, MEMCLASS_LOCAL_READ);
        if (!(keep & (1 << reg1)))
            release(ia, reg1);
    } else {
        optype |= OPERAND1_REG;
        if (!(optype & OPERAND2_IMM))
            optype |= OPERAND2_REG;
        compare_in_registers(ia, operand1, operand2, optype, keep);
    }
    if (invalidate) {
        drop_lastuse_unless(ia, operand1, nullptr);
        drop_lastuse_unless(ia, operand2, nullptr);
    }
}


// x = s1 op s2 and a branch on x against 0. When x dies at the branch and is not s1, a
// subtraction is a compare of its operands (whose flags answer equality and, by the sign, less
// and greater-or-equal) and an and is a test; a branch on greater or less-or-equal of a difference
// needs the sign and zero of the difference together: the difference is computed, as in place.
int gen_op2_branch_III(INSTATTR *ia, int op, int cond, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2,
                       CattrT cattr)
{
    // A condition on the carry, overflow or parity needs the operation's own flags, which the
    // layer's identities may not set: the fusion never makes one.
    bool known_cond = (cond >= JMP_EQ && cond <= JMP_BE) || cond == JMP_SIGN || cond == JMP_NSIGN;
    if (!known_cond) {
        gen_give_up(ia, "a branch on the carry or parity of an operation's result");
        return cond;
    }
    if (!is_same_op(toperand, soperand1)) {
        if (op == OPB_AND) {
            gen_test_II(ia, soperand1, soperand2, cattr);
            return cond;
        }
        if (op == OPB_SUB && cond >= JMP_EQ && cond <= JMP_GE && cond != JMP_GT && cond != JMP_LE) {
            gen_cmp_II(ia, soperand1, soperand2, &cond, cattr, 1);
            return cond == JMP_LT ? JMP_SIGN : cond == JMP_GE ? JMP_NSIGN : cond;
        }
    }
    // The operation, then its result compared with 0 (the layer's identities may emit nothing,
    // so the operation's own flags are not relied on).
    gen_op2_III(ia, op, toperand, soperand1, soperand2, cattr);
    OPINFO zero{};
    zero.otype = OPTYPE_RAWIMMEDIATE;
    zero.dtype = DATA_INT;
    zero.data.offset = 0;
    gen_cmp_II(ia, toperand, &zero, &cond, cattr, 1);
    return cond;
}

void gen_test_II(INSTATTR *ia, OPINFO *operand1, OPINFO *operand2, CattrT cattr)
{
    (void)cattr;
    int reg1 = _get_rd_int_oprnd(ia, operand1, 0, -1);
    if (is_op_immediate(operand2)) {
        gen_test_gr_i4(ia, R(reg1), get_imm_int_op(operand2), 4);
    } else {
        assert(is_op_local(operand2) && "is_op_local(operand2)");
        int reg2 = _get_rd_int_oprnd(ia, operand2, 0, -1);
        gen_test_gr_gr(ia, R(reg1), R(reg2), 4);
        if (reg2 != reg1)
            release(ia, reg2);
    }
    release(ia, reg1);
    drop_lastuse_unless(ia, operand1, nullptr);
    drop_lastuse_unless(ia, operand2, nullptr);
}

void gen_move_II(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, int invalidate)
{
    if (is_op_vacant(toperand) || is_same_op(toperand, soperand))
        return;
    if (is_op_immediate(soperand)) {
        int32_t v = get_imm_int_op(soperand);
        OPINFO c{};
        c.otype = OPTYPE_RAWIMMEDIATE;
        c.dtype = DATA_INT;
        c.data.offset = v;
        int treg;
        if (query_int_oprnd(ia, &c) >= 0) {
            // The register caching the constant becomes the target's.
            treg = _get_wt_int_oprnd(ia, &c, 0, 1);
        } else {
            treg = target_reg(ia, toperand);
            gen_move_gr_i4(ia, R(treg), v);
        }
        bind(ia, toperand, treg);
        return;
    }
    assert(is_op_local(soperand) && "is_op_local(soperand)");
    if (is_op_lastuse(soperand)) {
        // The dead source's register simply becomes the target's.
        int sreg = _get_rd_int_oprnd(ia, soperand, 0, -1);
        _make_work_int_reg(ia, sreg);
        bind(ia, toperand, sreg);
        return;
    }
    int sreg = _get_rd_int_oprnd(ia, soperand, 0, -1);
    int treg = target_reg(ia, toperand);
    gen_move_gr_gr(ia, R(treg), R(sreg));
    _assoc_int_oprnd(ia, soperand, sreg, 0, 1);
    bind(ia, toperand, treg);
    if (invalidate)
        invalidate_if_lastuse(ia, soperand);
}

void gen_pindown(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand)
{
    assert(!is_op_vacant(toperand) && is_op_local(soperand));
    int reg = _get_rd_int_oprnd(ia, soperand, 0, -1);
    gen_move_local_ireg(ia, (int)toperand->data.offset, reg, 0, 0);
    release(ia, reg);
    drop_lastuse_unless(ia, soperand, toperand);
}

void gen_move_gr_I(INSTATTR *ia, int treg, OPINFO *soperand)
{
    if (is_op_immediate(soperand)) {
        assert(is_op_rawimmediate(soperand) && "is_op_rawimmediate(soperand)");
        gen_move_gr_i4(ia, R(treg), get_imm_int_op(soperand));
        return;
    }
    assert(is_op_local(soperand) && "is_op_local(soperand)");
    if (query_int_oprnd(ia, soperand) < 0) {
        gen_move_gr_mem(ia, R(treg), ESP, 0, 0, local_disp(ia, (int)soperand->data.offset), 4, MEMCLASS_LOCAL_READ);
        return;
    }
    int sreg = _get_rd_int_oprnd(ia, soperand, 0, -1);
    gen_move_gr_gr(ia, R(treg), R(sreg));
    if (sreg != treg)
        release(ia, sreg);
}

// ---------------------------------------------------------------------------------------
// Max and min

void gen_max_gr_gr(INSTATTR *ia, int treg, int sreg)
{
    if (lumora_processor_cmov_support) {
        gen_cmp_gr_gr(ia, R(treg), R(sreg));
        gen_cmove_gr_gr(ia, JMP_LT, R(treg), R(sreg));
    } else {
        gen_cmp_gr_gr_jmp_move_gr_gr(ia, R(treg), R(sreg), JMP_GT, R(treg), R(sreg));
    }
}

void gen_min_gr_gr(INSTATTR *ia, int treg, int sreg)
{
    if (lumora_processor_cmov_support) {
        gen_cmp_gr_gr(ia, R(treg), R(sreg));
        gen_cmove_gr_gr(ia, JMP_GT, R(treg), R(sreg));
    } else {
        gen_cmp_gr_gr_jmp_move_gr_gr(ia, R(treg), R(sreg), JMP_LT, R(treg), R(sreg));
    }
}

static void max_min_i4(INSTATTR *ia, int treg, int32_t imm, int cmov_cond, int jump_cond)
{
    if (lumora_processor_cmov_support && _num_of_free_int_regs(ia, 0xFF) > 0) {
        int w = _alloc_int_reg(ia, 0x7F, 0);
        gen_move_gr_i4(ia, R(w), imm);
        gen_cmp_gr_i4(ia, R(treg), imm);
        gen_cmove_gr_gr(ia, cmov_cond, R(treg), R(w));
        release(ia, w);
    } else {
        gen_cmp_gr_i4_jmp_move_gr_i4(ia, R(treg), imm, jump_cond, R(treg), imm);
    }
}

void gen_max_gr_i4(INSTATTR *ia, int treg, int32_t imm) { max_min_i4(ia, treg, imm, JMP_LT, JMP_GT); }
void gen_min_gr_i4(INSTATTR *ia, int treg, int32_t imm) { max_min_i4(ia, treg, imm, JMP_GT, JMP_LT); }

// ---------------------------------------------------------------------------------------
// Conditional moves
//
// Between the compare and the conditional moves nothing may change the flags: every value
// and constant the moves need is in a register before the compare, or is read from its frame
// slot by the move itself; the register manager only spills and loads with mov.

namespace {

bool is_source_of(const OPINFO *t, std::initializer_list<const OPINFO *> sources)
{
    for (const OPINFO *s : sources)
        if (present(s) && is_same_op(t, s))
            return true;
    return false;
}

// A value operand of a conditional move must be a constant or a local.
void check_value(INSTATTR *ia, const OPINFO *s)
{
    if (!is_op_rawimmediate(s) && !is_op_local(s))
        gen_give_up(ia, "conditional move of this operand kind");
}

// A constant of another kind (a reference constant, a constant held in memory) becomes the
// raw constant of its value.
void as_raw_constant(OPINFO *op)
{
    if (is_op_vacant(op) || !is_op_immediate(op) || is_op_rawimmediate(op))
        return;
    int32_t v = get_imm_int_op(op);
    *op = OPINFO{};
    op->otype = OPTYPE_RAWIMMEDIATE;
    op->dtype = DATA_INT;
    op->data.offset = v;
}

// Reads a local into its register now (cached for the moves after the compare); the register
// is released unless the quadruple already held it.
void preload(INSTATTR *ia, OPINFO *s)
{
    if (!is_op_local(s))
        return;
    uint8_t hot_before = ia->curr_int_reg_status.hot;
    int r = _get_rd_int_oprnd(ia, s, 0, -1);
    if (!(hot_before & (1 << r)))
        release(ia, r);
}

// Patches the 8-bit displacement of the short jump that ends at `after` to reach here.
void patch_short(INSTATTR *ia, CODEPTR after)
{
    if (ia->pass != 2)
        return;
    intptr_t d = ia->ccp - after;
    assert(d >= -128 && d <= 127 && "IS_IMM8(offset)");
    after[-1] = static_cast<unsigned char>(d);
}

CODEPTR short_jump(INSTATTR *ia, int cond)
{
    gen_jmp_short(ia, cond, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)));
    return ia->ccp;
}

}  // namespace

void gen_cmove_gr_I(INSTATTR *ia, int cond, int treg, OPINFO *soperand)
{
    assert(is_op_local(soperand) && "is_op_local(soperand)");
    if (query_int_oprnd(ia, soperand) >= 0) {
        int sreg = _get_rd_int_oprnd(ia, soperand, 0, -1);
        gen_cmove_gr_gr(ia, cond, R(treg), R(sreg));
        if (sreg != treg)
            release(ia, sreg);
        return;
    }
    bool closed = close_scope(ia);
    _gen_cmove_gr_mm(ia, cond, R(treg), ESP, REG_NONE, 0, local_disp(ia, (int)soperand->data.offset), 4);
    reopen_scope(ia, closed);
}

void gen_jmp_move_gr_I(INSTATTR *ia, int cond, int treg, OPINFO *soperand)
{
    assert(cond != JMP_UNCOND && "cond != JMP_UNCOND");
    bool closed = close_scope(ia);
    CODEPTR over = short_jump(ia, reverse_jump_cond(cond));
    gen_move_gr_I(ia, treg, soperand);
    patch_short(ia, over);
    reopen_scope(ia, closed);
}

void gen_jmp_move_gr_II(INSTATTR *ia, int cond, int treg, OPINFO *soperand1, OPINFO *soperand2)
{
    assert(cond != JMP_UNCOND && "cond != JMP_UNCOND");
    bool closed = close_scope(ia);
    CODEPTR to_l1 = short_jump(ia, reverse_jump_cond(cond));
    gen_move_gr_I(ia, treg, soperand1);
    CODEPTR to_l2 = short_jump(ia, JMP_UNCOND);
    patch_short(ia, to_l1);
    gen_move_gr_I(ia, treg, soperand2);
    patch_short(ia, to_l2);
    reopen_scope(ia, closed);
}

// if (soperand11 cond soperand12) toperand := soperand2; otherwise toperand keeps its value.
void gen_cmove_IIII(INSTATTR *ia, int cond, OPINFO *toperand, OPINFO *soperand11, OPINFO *soperand12,
                    OPINFO *soperand2, CattrT cattr)
{
    check_value(ia, soperand2);
    // The target keeps its value when the condition fails: it is read before the compare.
    int t = _get_rd_int_oprnd(ia, toperand, 0, -1);
    preload(ia, soperand2);
    if (!lumora_processor_cmov_support) {
        gen_cmp_II(ia, soperand11, soperand12, &cond, cattr, 0);
        gen_jmp_move_gr_I(ia, cond, t, soperand2);
    } else if (!is_op_immediate(soperand2)) {
        gen_cmp_II(ia, soperand11, soperand12, &cond, cattr, 0);
        gen_cmove_gr_I(ia, cond, t, soperand2);
    } else {
        int c = _alloc_int_reg(ia, 0x7F, 0);
        gen_move_gr_i4(ia, R(c), get_imm_int_op(soperand2));
        gen_cmp_II(ia, soperand11, soperand12, &cond, cattr, 0);
        gen_cmove_gr_gr(ia, cond, R(t), R(c));
        release(ia, c);
    }
    bind(ia, toperand, t);
    for (OPINFO *s : {soperand11, soperand12, soperand2})
        drop_lastuse_unless(ia, s, toperand);
}

namespace {

// toperand := cond ? val1 : val2 for two constants: setcc and at most three arithmetic steps.
void cmove_imm_imm(INSTATTR *ia, int cond, OPINFO *toperand, OPINFO *soperand11, OPINFO *soperand12,
                   int32_t val1, int32_t val2, CattrT cattr)
{
    int32_t diff = static_cast<int32_t>(static_cast<uint32_t>(val1) - static_cast<uint32_t>(val2));
    assert(diff != 0 && "diffval != 0");
    // The result register has a byte form and is 0 before the compare.
    int r = _alloc_int_reg(ia, 0x0F, 0);
    gen_move_gr_i4(ia, R(r), 0);
    gen_cmp_II(ia, soperand11, soperand12, &cond, cattr, 1);
    int rev = reverse_jump_cond(cond);
    auto add = [&](int32_t v) {
        if (v != 0)
            gen_arithmetic_gr_i4(ia, gen_add, R(r), v);
    };
    // With the condition set in R (0 or 1), the value for "set" is base + k and otherwise base.
    auto scaled = [&](int setcond, int32_t k, int32_t base) {
        gen_setcc_gr(ia, R(r), setcond, 1);
        if (k == 1) {
            add(base);
        } else if (k == 2 && base == 0) {
            gen_arithmetic_gr_gr(ia, gen_add, R(r), R(r));
        } else if (k == 2 || k == 4 || k == 8) {
            gen_lea_gr_mm(ia, R(r), REG_NONE, R(r), k, base);
        } else {
            gen_lea_gr_mm(ia, R(r), R(r), R(r), k - 1, base);
        }
    };
    auto masked = [&](int setcond, int32_t mask, int32_t base) {
        gen_setcc_gr(ia, R(r), setcond, 1);
        gen_arithmetic_gr_i4(ia, gen_add, R(r), -1);
        gen_arithmetic_gr_i4(ia, gen_and, R(r), mask);
        add(base);
    };
    auto lea_form = [](int32_t k) { return k == 1 || k == 2 || k == 3 || k == 4 || k == 5 || k == 8 || k == 9; };
    int32_t neg = static_cast<int32_t>(0u - static_cast<uint32_t>(diff));
    if (diff > 0 && lea_form(diff))
        scaled(cond, diff, val2);
    else if (diff > 0)
        masked(rev, diff, val2);
    else if (diff != INT32_MIN && lea_form(neg))
        scaled(rev, neg, val1);
    else
        masked(cond, neg, val1);
    for (OPINFO *s : {soperand11, soperand12})
        drop_lastuse_unless(ia, s, toperand);
    bind(ia, toperand, r);
}

}  // namespace

void gen_cmove_IIIII(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand11, OPINFO *soperand12, OPINFO *soperand21,
                     OPINFO *soperand22, CattrT cattr)
{
    int cond = cattr->u.h.idx1;
    assert(cond != JMP_UNCOND && "cond != JMP_UNCOND");
    assert(!is_op_vacant(toperand) && "!is_op_vacant(toperand)");
    if (!is_op_local(toperand))
        gen_give_up(ia, "conditional move into this operand kind");
    as_raw_constant(soperand21);
    as_raw_constant(soperand22);
    if (is_op_vacant(soperand21) || is_same_op(soperand21, toperand)) {
        if (is_op_vacant(soperand22) || is_same_op(soperand22, toperand))
            return;   // the target keeps its value either way
        gen_cmove_IIII(ia, reverse_jump_cond(cond), toperand, soperand11, soperand12, soperand22, cattr);
        return;
    }
    if (is_op_vacant(soperand22) || is_same_op(soperand22, toperand)) {
        gen_cmove_IIII(ia, cond, toperand, soperand11, soperand12, soperand21, cattr);
        return;
    }
    check_value(ia, soperand21);
    check_value(ia, soperand22);
    bool among = is_source_of(toperand, {soperand11, soperand12});
    if (is_op_immediate(soperand21) && is_op_immediate(soperand22)) {
        int32_t v1 = get_imm_int_op(soperand21), v2 = get_imm_int_op(soperand22);
        if (v1 != v2) {
            cmove_imm_imm(ia, cond, toperand, soperand11, soperand12, v1, v2, cattr);
            return;
        }
        // Both values equal: the compare decides nothing.
        int t = among ? _alloc_int_reg(ia, 0x7F, 0) : target_reg(ia, toperand);
        gen_move_gr_i4(ia, R(t), v1);
        for (OPINFO *s : {soperand11, soperand12})
            drop_lastuse_unless(ia, s, toperand);
        bind(ia, toperand, t);
        return;
    }
    if (lumora_processor_cmov_support && (is_op_immediate(soperand21) || is_op_immediate(soperand22))) {
        // One constant: it is loaded into the result register before the compare, and the
        // other value is moved in when its condition holds.
        bool first_imm = is_op_immediate(soperand21);
        OPINFO *imm = first_imm ? soperand21 : soperand22;
        OPINFO *other = first_imm ? soperand22 : soperand21;
        preload(ia, other);
        int t = among ? _alloc_int_reg(ia, 0x7F, 0) : target_reg(ia, toperand);
        gen_move_gr_i4(ia, R(t), get_imm_int_op(imm));
        gen_cmp_II(ia, soperand11, soperand12, &cond, cattr, 0);
        gen_cmove_gr_I(ia, first_imm ? reverse_jump_cond(cond) : cond, t, other);
        for (OPINFO *s : {soperand11, soperand12, other})
            drop_lastuse_unless(ia, s, toperand);
        bind(ia, toperand, t);
        return;
    }
    preload(ia, soperand21);
    preload(ia, soperand22);
    int t = among ? _alloc_int_reg(ia, 0x7F, 0) : target_reg(ia, toperand);
    gen_cmp_II(ia, soperand11, soperand12, &cond, cattr, 0);
    if (lumora_processor_cmov_support) {
        gen_cmove_gr_I(ia, cond, t, soperand21);
        gen_cmove_gr_I(ia, reverse_jump_cond(cond), t, soperand22);
    } else {
        gen_jmp_move_gr_II(ia, cond, t, soperand21, soperand22);
    }
    for (OPINFO *s : {soperand11, soperand12, soperand21, soperand22})
        drop_lastuse_unless(ia, s, toperand);
    bind(ia, toperand, t);
}

void gen_move_LL(INSTATTR *ia, OPINFO *t_lo, OPINFO *t_hi, OPINFO *s_lo, OPINFO *s_hi)
{
    // Word by word; when the pairs overlap, the word the other move still reads goes last.
    if (is_op_local(t_hi) && is_op_local(s_lo) && is_same_op(t_hi, s_lo)) {
        gen_move_II(ia, t_lo, s_lo, 1);
        gen_move_II(ia, t_hi, s_hi, 1);
    } else {
        gen_move_II(ia, t_hi, s_hi, 1);
        gen_move_II(ia, t_lo, s_lo, 1);
    }
}
