// Moves between the register manager's integer registers and locals, operand-stack slots,
// constants and other registers, emitted through the scheduling-aware layer.
#include <cassert>
#include <cstring>

#include "gen_cs_int.h"
#include "gen_frame.h"
#include "gen_mem_ops.h"
#include "gen_native_code.h"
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
    if (ia->BB_tbl != nullptr && ia->BB_tbl_idx > 0 && (ia->BB_tbl[ia->BB_tbl_idx]->attr & 0x20000u))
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
