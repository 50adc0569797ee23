// Float and double moves, and the loads and stores of the x87 top that calls and returns
// need (see gen_float_ops.h).
#include "gen_float_ops.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "gen_cs_int.h"
#include "gen_int_ops.h"
#include "gen_mem_ops.h"
#include "gen_native_code.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_regmgr.h"

namespace {

// The bits of a raw floating constant (0, 1 or 2 of the operand's width): low word first.
void raw_constant_words(int code, int is_double, uint32_t w[2])
{
    w[0] = w[1] = 0;
    if (is_double) {
        double d = static_cast<double>(code);
        std::memcpy(w, &d, 8);
    } else {
        float f = static_cast<float>(code);
        std::memcpy(w, &f, 4);
    }
}

void constant_words(const OPINFO *op, int is_double, uint32_t w[2])
{
    w[0] = w[1] = 0;
    if (is_op_rawimmediate(op)) {
        raw_constant_words(static_cast<int>(op->data.offset), is_double, w);
        return;
    }
    assert(is_op_memimmediate(op) && "a floating constant");
    std::memcpy(w, reinterpret_cast<const void *>(op->data.offset), is_double ? 8 : 4);
}

bool x87_empty(INSTATTR *ia) { return ia->hw_fp_stack_top == ia->hw_fp_stack_bottom; }

}  // namespace

bool is_op_fp_kind(const OPINFO *op) { return op->dtype == 'F' || op->dtype == 'D' || op->dtype == 'X'; }

int32_t local_write_class(INSTATTR *ia)
{
    int32_t cls = MEMCLASS_LOCAL_WRITE;
    if (ia->BB_tbl != nullptr && ia->BB_tbl_idx > 0 && (ia->BB_tbl[ia->BB_tbl_idx]->attr & 0x20000u))
        cls |= MEMCLASS_IN_TRY;
    return cls;
}

int32_t fp_local_disp(INSTATTR *ia, int vindex, int is_double)
{
    return C_Style_local(ia, vindex, is_double ? acc64Bit : acc32Bit) - ia->md->current_sp_offset;
}

void forget_int_copies(INSTATTR *ia, int vindex, int is_double)
{
    for (int w = 0; w < (is_double ? 2 : 1); w++) {
        OPINFO k{};
        k.otype = OPTYPE_LOCAL;
        k.dtype = DATA_INT;
        k.data.offset = vindex + w;
        if (is_cached_int_oprnd(ia, &k))
            _spillout_int_oprnd(ia, &k, 1, 0);
    }
}

void gen_copy_fp_words(INSTATTR *ia, int32_t to_disp, int32_t to_class, int32_t from_disp, int32_t from_class,
                       int words, int reg_bit)
{
    int r = _alloc_int_reg(ia, reg_bit, 0);
    int reg = reg_num[r];
    for (int w = 0; w < words; w++) {
        gen_move_gr_mem(ia, reg, ESP, 0, 0, from_disp + 4 * w, 4, from_class);
        gen_move_mm_gr(ia, ESP, 0, 0, to_disp + 4 * w, reg, 4, to_class);
    }
    _free_int_reg(ia, r, 0, 0, 1);
}

void gen_store_fp_constant(INSTATTR *ia, const OPINFO *soperand, int is_double, int32_t disp, int32_t cls)
{
    uint32_t w[2];
    constant_words(soperand, is_double, w);
    for (int i = 0; i < (is_double ? 2 : 1); i++)
        gen_move_mm_i4(ia, ESP, 0, 0, disp + 4 * i, static_cast<int32_t>(w[i]), 4, cls);
}

int gen_load_fp_top(INSTATTR *ia, OPINFO *soperand, int is_double)
{
    int treg = ia->hw_fp_stack_top;
    ia->hw_fp_stack_top++;   // the register being loaded is counted first
    switch (soperand->otype) {
    case OPTYPE_LOCAL:
        gen_move_freg_local(ia, treg, static_cast<int>(soperand->data.offset), is_double);
        break;
    case OPTYPE_RAWIMMEDIATE:
        gen_move_freg_rawimmediate(ia, treg, static_cast<int>(soperand->data.offset), is_double);
        break;
    case OPTYPE_MEMIMMEDIATE:
        gen_move_freg_idximmediate(ia, treg, reinterpret_cast<const void *>(soperand->data.offset), is_double);
        break;
    case OPTYPE_NEWIMMEDIATE:
        gen_move_freg_genimmediate(ia, treg, reinterpret_cast<const void *>(soperand->data.offset), is_double);
        break;
    default:
        ia->hw_fp_stack_top--;
        gen_give_up(ia, "a floating operand of this kind");
        return -1;
    }
    return treg;
}

void gen_store_fp_top(INSTATTR *ia, OPINFO *toperand, int treg, int is_double)
{
    assert(st_f86(ia, treg) == FPR0 && "st_f86(inst_attr, treg) == FPR0");
    if (toperand == nullptr || is_op_vacant(toperand)) {
        gen_pop_freg(ia);
    } else {
        assert(is_op_local(toperand) && "is_op_local(toperand)");
        int v = static_cast<int>(toperand->data.offset);
        forget_int_copies(ia, v, is_double);
        gen_move_local_freg_p(ia, v, treg, is_double, 1);
        ia->hw_fp_stack_top--;
    }
    if (ia->hw_fp_stack_top == ia->hw_fp_stack_bottom)
        ia->hw_fp_stack_top = ia->hw_fp_stack_bottom = 0;
}

void gen_move_FF(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, CattrT cattr)
{
    (void)cattr;
    assert(is_op_fp_kind(toperand) && is_op_fp_kind(soperand) && "is_op_fp_kind(toperand) && is_op_fp_kind(soperand)");
    if (!x87_empty(ia))
        gen_give_up(ia, "x87 values held across quadruples");
    if (!is_op_local(toperand)) {
        gen_give_up(ia, "a floating move into a non-local");
        return;
    }
    int is_double = toperand->dtype == 'D';
    int t = static_cast<int>(toperand->data.offset);
    if (is_op_local(soperand)) {
        int s = static_cast<int>(soperand->data.offset);
        if (s == t)
            return;
        // Word by word: the bits stay as they are (a signalling NaN too).
        int32_t from = fp_local_disp(ia, s, is_double);
        forget_int_copies(ia, t, is_double);
        int32_t to = fp_local_disp(ia, t, is_double);
        gen_copy_fp_words(ia, to, local_write_class(ia), from, MEMCLASS_LOCAL_READ, is_double ? 2 : 1, 0x7F);
        return;
    }
    // A constant goes through the x87 top.
    int treg = gen_load_fp_top(ia, soperand, is_double);
    gen_store_fp_top(ia, toperand, treg, is_double);
}
