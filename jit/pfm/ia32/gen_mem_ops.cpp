// Moves between the register manager's integer registers and locals, operand-stack slots,
// constants and other registers, emitted through the scheduling-aware layer.
#include <cassert>
#include <cstring>

#include "gen_cs_int.h"
#include "gen_frame.h"
#include "gen_mem_ops.h"
#include "jit_stack.h"
#include "gen_native_code.h"
#include "gen_switch.h"
#include "inst_sched.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_regmgr.h"

namespace {
int rn(int idx)
{
    assert(idx >= 0 && idx < N_INT_REGS && "reg_idx_ok(reg)");
    return reg_num[idx];
}
int32_t write_class(INSTATTR *ia, int32_t cls)
{
    if (ia->BB_tbl != nullptr && ia->BB_tbl_idx > 0 && (ia->BB_tbl[ia->BB_tbl_idx]->attr & BBATTR_IN_TRY))
        cls |= MEMCLASS_IN_TRY;
    return cls;
}
}  // namespace

void gen_move_ireg_local(INSTATTR *ia, int treg, int vindex, int is_long, int is_low_word)
{
    assert(!is_long && !is_low_word && "!is_long && !is_low_word");
    gen_move_gr_mem(ia, rn(treg), ESP, 0, 0, local_disp(ia, vindex), 4, MEMCLASS_LOCAL_READ);
}

void gen_move_local_ireg(INSTATTR *ia, int vindex, int sreg, int is_long, int is_low_word)
{
    assert(!is_long && !is_low_word && "!is_long && !is_low_word");
    assert((0 <= vindex) && (vindex < ia->minfo->nlocals) && "(0 <= vindex) && (vindex < getNLOCALS(inst_attr->minfo))");
    gen_move_mm_gr(ia, ESP, 0, 0, local_disp(ia, vindex), rn(sreg), 4, write_class(ia, MEMCLASS_LOCAL_WRITE));
}

void gen_move_ireg_rawimmediate(INSTATTR *ia, int treg, int32_t immval) { gen_move_gr_i4(ia, rn(treg), immval); }

void gen_move_ireg_memimmediate(INSTATTR *ia, int treg, const void *cpaddr)
{
    int32_t v;
    std::memcpy(&v, cpaddr, 4);
    gen_move_gr_i4(ia, rn(treg), v);
}

void gen_move_ireg_ireg(INSTATTR *ia, int reg1, int reg2) { gen_move_gr_gr(ia, rn(reg1), rn(reg2)); }

void gen_swap_ireg_ireg(INSTATTR *ia, int reg1, int reg2) { gen_xchg_gr_gr(ia, rn(reg1), rn(reg2)); }

// Through EAX, which holds nothing at the points that refresh alias slots; the size pass counts
// the store with a displacement of the longest form.
void gen_copy_local_slot(INSTATTR *ia, int from, int to)
{
    _gen_move_gr_mem(ia, EAX, ESP, 0, 0, local_disp(ia, from), 4, no_override);
    _gen_move_mem_gr(ia, ESP, 0, 0, to < 0 ? 0x10000 : local_disp(ia, to), EAX, 4, no_override);
}

// A pseudo slot just below the deepest operand-stack slot, one further down per nested push.
static int32_t push_slot(INSTATTR *ia)
{
    MinfoT *m = ia->minfo;
    int args = ia->mb->args_size;
    int fixed = getFrameSizeWithoutLocals(ia) + m->local_object_size;
    int frame = ia->pass == 1 ? 4 * m->nlocals + fixed - 4 * args : fixed + 4 * (ia->n_spilled_locals - args);
    return 4 * m->nlocals - frame - 4 * ia->md->push_count + 44;
}

void gen_push_ireg(INSTATTR *ia, int reg)
{
    gen_push(ia, rn(reg), push_slot(ia), MEMCLASS_STACK_WRITE);
    ia->md->push_count++;
}

void gen_pop_ireg(INSTATTR *ia, int reg)
{
    gen_pop(ia, rn(reg), push_slot(ia), MEMCLASS_STACK_READ);
    ia->md->push_count--;
}

void gen_move_stack_ireg(INSTATTR *ia, int vindex, int sreg, int is_long, int is_low_word)
{
    assert(!is_long && "!is_long");
    (void)is_low_word;
    int off = C_Style_stack(ia, vindex, acc32Bit);
    int dist = off - ia->md->current_sp_offset;
    int32_t cls = write_class(ia, MEMCLASS_STACK_WRITE);
    if (dist >= 0) {
        gen_move_mm_gr(ia, ESP, 0, 0, dist, rn(sreg), 4, cls);
    } else if (dist == -4) {
        gen_push(ia, rn(sreg), off, cls);
    } else {
        assert(dist <= -4 && "dist <= -4");
        gen_arithmetic_gr_i4(ia, gen_sub, ESP, -dist);
        gen_move_mm_gr(ia, ESP, 0, 0, 0, rn(sreg), 4, cls);
    }
}

void gen_move_stack_ival(INSTATTR *ia, int vindex, int32_t val)
{
    int off = C_Style_stack(ia, vindex, acc32Bit);
    int dist = off - ia->md->current_sp_offset;
    int32_t cls = write_class(ia, MEMCLASS_STACK_WRITE);
    if (dist >= 0) {
        gen_move_mm_i4(ia, ESP, 0, 0, dist, val, 4, cls);
    } else if (dist == -4) {
        gen_push_imm(ia, val, off, cls);
    } else {
        assert(dist <= -4 && "dist <= -4");
        gen_arithmetic_gr_i4(ia, gen_sub, ESP, -dist);
        gen_move_mm_i4(ia, ESP, 0, 0, 0, val, 4, cls);
    }
}

void gen_move_stack_local(INSTATTR *ia, int vindex, OPINFO *soperand)
{
    assert(is_op_local(soperand) && "is_op_local(soperand)");
    if (is_cached_int_oprnd(ia, soperand)) {
        int r = _get_rd_int_oprnd(ia, soperand, 0, -1);
        _assoc_int_oprnd(ia, soperand, r, 0, 1);
        gen_move_stack_ireg(ia, vindex, r, 0, 0);
        return;
    }
    int off = C_Style_stack(ia, vindex, acc32Bit);
    if (off - ia->md->current_sp_offset == -4) {
        gen_push_mm(ia, ESP, local_disp(ia, (int)soperand->data.offset), MEMCLASS_LOCAL_READ);
        return;
    }
    int w = _alloc_int_reg(ia, 0x7F & ~bit_int_regpass, 0);
    _load_int_oprnd(ia, w, soperand);
    _free_int_reg(ia, w, 0, 0, 1);
    gen_move_stack_ireg(ia, vindex, w, 0, 0);
}

// ---------------------------------------------------------------------------------------
// x87 moves. x87 registers are the register manager's slot numbers; the caller keeps
// hw_fp_stack_top (a register being loaded is already counted, its slot is the top).

namespace {

// The method-wide local table entry of a local (null when the table does not exist).
localvarinfo *local_entry(INSTATTR *ia, int vindex)
{
    if (ia->BB_tbl == nullptr || ia->BB_tbl[0] == nullptr || ia->BB_tbl[0]->BB_locals_tbl == nullptr)
        return nullptr;
    return &ia->BB_tbl[0]->BB_locals_tbl[vindex];
}

constexpr uint32_t LVAR_STRICT_STORED = 0x2000u;

uint8_t fp_bit(int reg) { return static_cast<uint8_t>(1u << (reg & 7)); }

// ESP displacement of a float (one word) or double (two words, at the lower address) local.
int32_t flocal_disp(INSTATTR *ia, int vindex, int is_double)
{
    return C_Style_local(ia, vindex, is_double ? acc64Bit : acc32Bit) - ia->md->current_sp_offset;
}

void fload(INSTATTR *ia, int treg, int breg, int32_t disp, int is_double, int32_t cls)
{
    if (is_double)
        gen_move_fr8_mm(ia, treg, breg, REG_NONE, 0, disp, cls);
    else
        gen_move_fr_mm(ia, treg, breg, REG_NONE, 0, disp, cls);
}

void fstore(INSTATTR *ia, int sreg, int breg, int32_t disp, int is_double, int32_t cls, int pop)
{
    if (is_double)
        gen_move_mm_fr8(ia, breg, REG_NONE, 0, disp, sreg, cls, pop);
    else
        gen_move_mm_fr(ia, breg, REG_NONE, 0, disp, sreg, cls, pop);
}

}  // namespace

void gen_move_freg_local(INSTATTR *ia, int treg, int vindex, int is_double)
{
    fload(ia, treg, ESP, flocal_disp(ia, vindex, is_double), is_double, MEMCLASS_LOCAL_READ);
    localvarinfo *e = local_entry(ia, vindex);
    if (e != nullptr && (e->attrib & LVAR_STRICT_STORED))
        ia->curr_fp_reg_status.strict |= fp_bit(treg);
}

void gen_move_fregi_local(INSTATTR *ia, int treg, int vindex, int is_double)
{
    // vindex names the word at the lower address: its 32-bit offset addresses the whole value.
    gen_move_fri_mm(ia, treg, ESP, REG_NONE, 0, local_disp(ia, vindex), is_double ? SZ_QWORD : SZ_DWORD,
                    MEMCLASS_LOCAL_READ);
}

void gen_move_fregi_memimmediate(INSTATTR *ia, int treg, const void *cpaddr, int is_double)
{
    gen_move_fri_mm(ia, treg, REG_NONE, REG_NONE, 0, static_cast<int32_t>(reinterpret_cast<uintptr_t>(cpaddr)),
                    is_double ? SZ_QWORD : SZ_DWORD, MEMCLASS_CONST_READ);
}

void gen_move_freg_idximmediate(INSTATTR *ia, int treg, const void *cpaddr, int is_double)
{
    fload(ia, treg, REG_NONE, static_cast<int32_t>(reinterpret_cast<uintptr_t>(cpaddr)), is_double,
          MEMCLASS_CONST_READ);
}

void gen_move_freg_rawimmediate(INSTATTR *ia, int treg, int immval, int is_double)
{
    (void)is_double;
    switch (immval) {
    case 0:
    case 1:
        gen_move_fr_imm(ia, treg, immval);
        break;
    case 2:
        gen_move_fr_mm(ia, treg, REG_NONE, REG_NONE, 0,
                       static_cast<int32_t>(reinterpret_cast<uintptr_t>(_GET_FCONST_BASE())) + 8, MEMCLASS_CONST_READ);
        break;
    default:
        assert(0 && "0");
    }
}

void gen_move_freg_genimmediate(INSTATTR *ia, int treg, const void *addr, int is_double)
{
    assert(st_f86(ia, treg) == FPR0 && "st_f86(inst_attr, treg) == FPR0");
    // The load carries a data-table address that is patched later: it is emitted directly,
    // outside any scheduling scope.
    bool closed = false;
    if (is_CS_scope(ia) && !is_no_scheduling(ia)) {
        ia->status &= ~IS_CS_SCOPE;
        ia->ccp = cs_bb_finalize(ia);
        closed = true;
    }
    const int32_t placeholder = static_cast<int32_t>(0xDEADBEEFu);
    if (is_double)
        _gen_move_fr8_mm(ia, REG_NONE, REG_NONE, 0, placeholder);
    else
        _gen_move_fr_mm(ia, REG_NONE, REG_NONE, 0, placeholder);
    uint32_t w[2] = {0, 0};
    std::memcpy(w, addr, is_double ? 8 : 4);
    if (is_double)
        register_datatable(ia, nullptr, ia->ccp - 4, DATATABLE_DOUBLE, static_cast<int32_t>(w[0]),
                           static_cast<int32_t>(w[1]), 8);
    else
        register_datatable(ia, nullptr, ia->ccp - 4, DATATABLE_FLOAT, static_cast<int32_t>(w[0]), -1, 4);
    if (closed) {
        ia->status |= IS_CS_SCOPE;
        cs_bb_initialize(ia, ia->ccp);
    }
}

void gen_move_local_freg_p(INSTATTR *ia, int vindex, int sreg, int is_double, int pop)
{
    fstore(ia, sreg, ESP, flocal_disp(ia, vindex, is_double), is_double, write_class(ia, MEMCLASS_LOCAL_WRITE), pop);
    localvarinfo *e = local_entry(ia, vindex);
    if (e != nullptr && (ia->curr_fp_reg_status.strict & fp_bit(sreg)))
        e->attrib |= LVAR_STRICT_STORED;
}

void gen_move_local_freg(INSTATTR *ia, int vindex, int sreg, int is_double)
{
    gen_move_local_freg_p(ia, vindex, sreg, is_double, 1);
}

void gen_move_freg_stack(INSTATTR *ia, int treg, int vindex, int is_double)
{
    int c_ofst = C_Style_stack(ia, vindex, is_double ? acc64Bit : acc32Bit);
    assert(ia->md->current_sp_offset == c_ofst && "GET_SP_OFFSET(inst_attr) == c_ofst");
    (void)c_ofst;
    fload(ia, treg, ESP, 0, is_double, MEMCLASS_STACK_READ);
    gen_arithmetic_gr_i4(ia, gen_add, ESP, is_double ? 8 : 4);
}

void gen_move_stack_freg0(INSTATTR *ia, int vindex, int sreg, int is_double, int pop)
{
    assert(st_f86(ia, sreg) == FPR0 && "st_f86(inst_attr, sreg) == FPR0");
    int off = C_Style_stack(ia, vindex, is_double ? acc64Bit : acc32Bit);
    int dist = off - ia->md->current_sp_offset;
    if (dist < 0) {
        assert(dist <= -4 && "dist <= -4");
        gen_arithmetic_gr_i4(ia, gen_sub, ESP, -dist);
    }
    fstore(ia, sreg, ESP, off - ia->md->current_sp_offset, is_double, write_class(ia, MEMCLASS_STACK_WRITE), pop);
}

void gen_move_stack_freg(INSTATTR *ia, int vindex, int sreg, int is_double)
{
    gen_move_stack_freg0(ia, vindex, sreg, is_double, 1);
}

void gen_spillin_freg_stack(INSTATTR *ia, int treg, int vindex, int is_double)
{
    // The register manager never reloads a spilled x87 value from the operand stack.
    (void)ia;
    (void)treg;
    (void)vindex;
    (void)is_double;
    assert(0 && "0");
}

// ---------------------------------------------------------------------------------------
// Transfer points: the interpreter's frame holds a local that the compiled code also keeps in an
// fp alias; after the locals were renumbered the alias slot is refreshed from the local's slot.

void gen_copy_data_for_alias_local(INSTATTR *inst_attr, uint16_t *fptable, TPinfoT *)
{
    MinfoT *minfo = inst_attr->minfo;
    const int32_t *shrink_table = minfo->shrink_table;
    if (fptable == nullptr || shrink_table == nullptr || minfo->lrange_chain != nullptr)
        return;
    const int n = minfo->nlocals_before_first_shrink;
    for (int i = 0; i < inst_attr->mb->nlocals && i < n; i++) {
        int s = fptable[i];
        if (s == i || s >= n)
            continue;
        int t = shrink_table[i], u = shrink_table[s];
        if (t == -1 || u == -1 || t >= minfo->nlocals || u >= minfo->nlocals)
            continue;
        if (inst_attr->pass == 1) {
            // Sizing: the alias slot's use is not known before the squeeze, so the copy is
            // counted at its longest without claiming the slot; the write pass emits it only
            // when the slot exists, never more than counted here.
            gen_copy_local_slot(inst_attr, t, -1);
            continue;
        }
        if (inst_attr->local_spill_offset[u].spill_count == 0)
            continue;
        gen_copy_local_slot(inst_attr, t, u);
    }
}

// The same refresh for a method whose locals kept the interpreter's numbering (no squeeze):
// each local with an fp alias is copied to the alias's slot, in local order, when
// both have a frame slot.
void gen_copy_data_for_alias_local_nshrinklvar(INSTATTR *inst_attr, uint16_t *fptable)
{
    MinfoT *minfo = inst_attr->minfo;
    if (fptable == nullptr || minfo == nullptr)
        return;
    // The interpreter's locals come first; their aliases are numbered after all of them.
    const int n = inst_attr->mb->nlocals < minfo->nlocals ? inst_attr->mb->nlocals : minfo->nlocals;
    for (int i = 0; i < n; i++) {
        int s = fptable[i];
        if (s == i || s >= minfo->nlocals)
            continue;
        if (inst_attr->pass == 1) {
            // Sizing: counted at the longest form; the write pass emits no more.
            gen_copy_local_slot(inst_attr, i, -1);
            continue;
        }
        if (inst_attr->local_spill_offset[i].spill_count == 0 || inst_attr->local_spill_offset[s].spill_count == 0)
            continue;
        gen_copy_local_slot(inst_attr, i, s);
    }
}
