// Conversions between int, long, float and double, and the recovery stubs of the float to
// integer conversions (see gen_conv_ops.h).
#include "gen_conv_ops.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "gen_cs_int.h"
#include "gen_float_ops.h"
#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_mem_ops.h"
#include "gen_native_code.h"
#include "gen_services.h"
#include "inst_sched.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_regmgr.h"
#include "x87_stack.h"

namespace {

// One recovery site.
struct invalid_fop {
    invalid_fop *next;
    CODEPTR cp_patch;   // the rel32 field of the inline jump to the stub
    CODEPTR cp_back;    // where the stub jumps back to
    CODEPTR cp_correct; // int: where the rounding correction begins (see the stub)
    int treg;           // int: the result register; long: high << 16 | low
    REGINFO *reg_info;  // the register state at the jump (math kinds only)
    int16_t kind;
    int16_t sp_offset;
};

CODEPTR placeholder() { return reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)); }

// A short jump with an open displacement; answers the end of the jump.
CODEPTR short_jump(INSTATTR *ia, int cond)
{
    _gen_jmpcc(ia, cond, placeholder(), JMP_SHORT);
    return ia->ccp;
}

// Points the short jump that ends at `after` here.
void land_short(INSTATTR *ia, CODEPTR after)
{
    if (!is_EMIT_GENINST(ia))
        return;
    intptr_t d = ia->ccp - after;
    assert(d >= -128 && d <= 127 && "IS_IMM8(offset)");
    after[-1] = static_cast<unsigned char>(d);
}

// The value of an int constant operand ('C' raw, 'X'/'Y' in the constant pool).
bool int_constant(const OPINFO *op, int32_t *value)
{
    if (!is_op_immediate(op))
        return false;
    *value = get_imm_int_op(op);
    return true;
}

// Writes the bits of a float or double constant into the target local's slot.
void store_constant_result(INSTATTR *ia, OPINFO *toperand, double value)
{
    int is_double = toperand->dtype == DATA_DOUBLE;
    int v = static_cast<int>(toperand->data.offset);
    uint32_t w[2] = {0, 0};
    if (is_double) {
        std::memcpy(w, &value, 8);
    } else {
        float f = static_cast<float>(value);
        std::memcpy(w, &f, 4);
    }
    forget_int_copies(ia, v, is_double);
    int32_t disp = fp_local_disp(ia, v, is_double);
    for (int i = 0; i < (is_double ? 2 : 1); i++)
        gen_move_mm_i4(ia, ESP, 0, 0, disp + 4 * i, static_cast<int32_t>(w[i]), 4, local_write_class(ia));
}

// The frame's floating spill slot (`size` bytes), as an ESP displacement: the scratch memory of
// a conversion whose int or long operand lives in registers.
int32_t spill_slot_disp(INSTATTR *ia, int size)
{
    return get_fp_spillarea_offset(ia, size) - ia->md->current_sp_offset;
}

// The home slot of an int local holding its current value (its register written back).
int32_t int_home_disp(INSTATTR *ia, OPINFO *soperand)
{
    if (is_cached_int_oprnd(ia, soperand))
        _spillout_int_oprnd(ia, soperand, 0, 1);
    return local_disp(ia, static_cast<int>(soperand->data.offset));
}

// A float or double source at st(0); answers its position (0 when the kind cannot be loaded).
bool load_source(INSTATTR *ia, OPINFO *soperand)
{
    if (!is_op_local(soperand) && !is_op_immediate(soperand) && soperand->otype != OPTYPE_NEWIMMEDIATE) {
        gen_give_up(ia, "a floating source of this kind");
        return false;
    }
    return gen_load_fp_top(ia, soperand, soperand->dtype == DATA_DOUBLE) >= 0;
}

void pop_source(INSTATTR *ia)
{
    _gen_pop_fr(ia);
    x87_drop_top(ia);
}

// The target of a converted value: a float or double local.
bool fp_target_ok(INSTATTR *ia, OPINFO *toperand)
{
    if (!is_op_local(toperand)) {
        gen_give_up(ia, "a conversion into a non-local");
        return false;
    }
    if (!x87_empty(ia)) {
        gen_give_up(ia, "x87 values held across quadruples");
        return false;
    }
    return true;
}

// The integer load from memory that `fild` makes, then the rounding store into the target.
void fild_to_target(INSTATTR *ia, OPINFO *toperand, int32_t disp, int size)
{
    bool closed = close_fp_scope(ia);
    _gen_move_fri_mm(ia, ESP, 0, 0, disp, size);
    int treg = x87_push_claimed(ia, toperand->dtype == DATA_DOUBLE);
    reopen_fp_scope(ia, closed);
    gen_store_fp_top(ia, toperand, treg, toperand->dtype == DATA_DOUBLE);
}

}  // namespace

bool close_fp_scope(INSTATTR *ia)
{
    if (!is_no_scheduling(ia) && is_CS_scope(ia)) {
        ia->status &= ~IS_CS_SCOPE;
        ia->ccp = cs_bb_finalize(ia);
        return true;
    }
    return false;
}

void reopen_fp_scope(INSTATTR *ia, bool closed)
{
    if (closed) {
        ia->status |= IS_CS_SCOPE;
        cs_bb_initialize(ia, ia->ccp);
    }
}

// ---------------------------------------------------------------------------------------
// int and long to float and double

void gen_I2F(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, CattrT cattr)
{
    (void)cattr;
    if (!is_op_local(toperand)) {
        gen_give_up(ia, "a conversion into a non-local");
        return;
    }
    int is_double = toperand->dtype == DATA_DOUBLE;
    int32_t c;
    if (int_constant(soperand, &c)) {
        // A constant converts once, here: the store keeps its correctly rounded bits.
        x87_forget_local(ia, static_cast<int>(toperand->data.offset), is_double);
        store_constant_result(ia, toperand, is_double ? static_cast<double>(c)
                                                      : static_cast<double>(static_cast<float>(c)));
        return;
    }
    bool in_local = is_op_local(soperand);
    if (!in_local && !(is_op_stack(soperand) && is_op_int_kind(soperand))) {
        gen_give_up(ia, "an int source of this kind");
        return;
    }
    // An operand-stack source is in a register: it goes through the frame's spill slot.
    // fild is exact; the store into the target rounds once, and the reloaded value caches it.
    bool closed = close_fp_scope(ia);
    x87_make_room(ia, 1, nullptr, nullptr);
    int32_t disp;
    if (in_local) {
        disp = int_home_disp(ia, soperand);
    } else {
        int r = _get_rd_int_oprnd(ia, soperand, 0, -1);
        disp = spill_slot_disp(ia, SZ_DWORD);
        _gen_move_mm_gr(ia, ESP, 0, 0, disp, reg_num[r], 4);
        _free_int_reg(ia, r, 0, 0, 1);
    }
    _gen_move_fri_mm(ia, ESP, 0, 0, disp, SZ_DWORD);
    x87_push_claimed(ia, is_double);
    // An int is exact as a double; as a float it is rounded by the store into its slot.
    if (is_double)
        x87_bind_top_exact(ia, toperand, is_double);
    else
        x87_bind_top(ia, toperand, is_double, true);
    reopen_fp_scope(ia, closed);
    invalidate_if_lastuse(ia, soperand);
}

void gen_L2F(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr)
{
    assert(!is_op_vacant(soperand2) && "!is_op_vacant(soperand2)");
    if (!fp_target_ok(ia, toperand))
        return;
    int32_t lo = 0, hi = 0;
    if (int_constant(soperand1, &lo)) {
        bool both = int_constant(soperand2, &hi);
        assert(both && "is_op_rawimmediate(soperand2)");
        (void)both;
        int64_t v = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32) |
                                         static_cast<uint32_t>(lo));
        store_constant_result(ia, toperand, toperand->dtype == DATA_DOUBLE ? static_cast<double>(v)
                                                                          : static_cast<double>(static_cast<float>(v)));
        (void)cattr;
        return;
    }
    assert(is_op_local(soperand1) && "is_op_local(soperand1)");
    int32_t offs2 = int_home_disp(ia, soperand2);
    int32_t offs1 = int_home_disp(ia, soperand1);
    if (offs2 != offs1 + 4) {
        gen_give_up(ia, "a long whose halves are not adjacent");
        return;
    }
    fild_to_target(ia, toperand, offs1, SZ_QWORD);
    invalidate_if_lastuse(ia, soperand1);
    invalidate_if_lastuse(ia, soperand2);
}

// ---------------------------------------------------------------------------------------
// float and double to int and long

void gen_round_toward_zero(INSTATTR *ia, int treg1, int treg2, int32_t disp, int scratch)
{
    assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
    const int W = scratch;
    bool is_long = treg2 >= 0;
    // st(0) = R (exact), st(1) = X; D = R - X, its sign as a float.
    _gen_move_fri_mm(ia, ESP, 0, 0, disp, is_long ? SZ_QWORD : SZ_DWORD);
    _gen_sub_fr_fr(ia, 0, 1, NO_POP);
    _gen_move_mm_fr(ia, ESP, 0, 0, disp, 1);
    _gen_move_gr_mm(ia, W, ESP, 0, 0, disp);
    int sign_reg = is_long ? treg2 : treg1;
    _gen_ARITHMETIC_xgr_xgr(ia, gen_test, sign_reg, sign_reg, 4);
    CODEPTR to_neg = short_jump(ia, JMP_SIGN);
    CODEPTR to_end1, to_end2 = nullptr, to_pos = nullptr;
    if (!is_long) {
        to_end1 = short_jump(ia, JMP_EQ);
    } else {
        to_pos = short_jump(ia, JMP_NE);
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, treg1, treg1, 4);
        to_end1 = short_jump(ia, JMP_EQ);
        land_short(ia, to_pos);
    }
    // R > 0: one less when D > 0 (the store rounded up).
    _gen_ARITHMETIC_xgr_i4(ia, gen_xor, W, static_cast<int32_t>(0x80000000u), 4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_add2, W, 0x7FFFFFFF, 4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_sbb, treg1, 0, 4);
    if (is_long)
        _gen_ARITHMETIC_xgr_i4(ia, gen_sbb, treg2, 0, 4);
    to_end2 = short_jump(ia, JMP_UNCOND);
    // R < 0: one more when D < 0 (the store rounded down).
    land_short(ia, to_neg);
    _gen_ARITHMETIC_xgr_i4(ia, gen_add2, W, 0x7FFFFFFF, 4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_adc, treg1, 0, 4);
    if (is_long)
        _gen_ARITHMETIC_xgr_i4(ia, gen_adc, treg2, 0, 4);
    land_short(ia, to_end1);
    land_short(ia, to_end2);
}

namespace {

const float one_half = 0.5f;

}  // namespace

void gen_round_half_up(INSTATTR *ia, int treg1, int treg2, int32_t disp, int scratch)
{
    assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
    const int W = scratch;
    bool is_long = treg2 >= 0;
    // The store rounded X to the nearest R, a tie to the even one. D = R - X is exact, and so is
    // E = D + 1/2: it is 0 exactly for a tie rounded down (D = -1/2), which moves one up; any
    // other E is at least 2^-54 and stays above 0 as a float.
    _gen_move_fri_mm(ia, ESP, 0, 0, disp, is_long ? SZ_QWORD : SZ_DWORD);
    _gen_sub_fr_fr(ia, 0, 1, NO_POP);
    // fadd dword [one_half]
    _gen_addr1(ia, 0xD8);
    _gen_addr1(ia, 0x05);
    _gen_addr(ia, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&one_half)));
    _gen_move_mm_fr(ia, ESP, 0, 0, disp, 1);
    _gen_move_gr_mm(ia, W, ESP, 0, 0, disp);
    // CF = (E's bits below 1) = (E == 0)
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, W, 1, 4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_adc, treg1, 0, 4);
    if (is_long)
        _gen_ARITHMETIC_xgr_i4(ia, gen_adc, treg2, 0, 4);
}

namespace {

// An int or long target: both halves locals or both operand-stack values.
bool int_target_kind_ok(const OPINFO *toperand1, const OPINFO *toperand2)
{
    if (is_op_local(toperand1))
        return toperand2 == nullptr || is_op_local(toperand2);
    return is_op_stack(toperand1) && is_op_int_kind(toperand1) &&
           (toperand2 == nullptr || (is_op_stack(toperand2) && is_op_int_kind(toperand2)));
}

}  // namespace

// An int or long target (both halves locals or both operand-stack values), an empty x87 stack
// and a conversion of this kind.
bool int_target_ok(INSTATTR *ia, int op, const OPINFO *toperand1, const OPINFO *toperand2)
{
    (void)op;
    if (!int_target_kind_ok(toperand1, toperand2)) {
        gen_give_up(ia, "a conversion into a non-local");
        return false;
    }
    if (!x87_empty(ia)) {
        gen_give_up(ia, "x87 values held across quadruples");
        return false;
    }
    return true;
}

void gen_F2I(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand, CattrT cattr)
{
    (void)cattr;
    if (!int_target_ok(ia, op, toperand, nullptr) || !load_source(ia, soperand))
        return;
    // A local target's home slot is the scratch memory of the conversion and takes the result;
    // an operand-stack target gets its register, the frame's spill slot serving as scratch.
    bool in_local = is_op_local(toperand);
    int v = static_cast<int>(toperand->data.offset);
    int t;
    if (in_local) {
        forget_int_copies(ia, v, 0);
        t = _alloc_int_reg(ia, 0x7F, 0);
    } else {
        t = _get_rd_int_oprnd(ia, toperand, 1, -1);
    }
    int T = reg_num[t];
    int w = _alloc_int_reg(ia, 0x7F, 0);   // the correction's scratch, taken on both paths
    bool closed = close_fp_scope(ia);
    int32_t disp = in_local ? local_disp(ia, v) : spill_slot_disp(ia, SZ_DWORD);
    _gen_move_mm_fr4i(ia, ESP, disp);
    _gen_move_gr_mm(ia, T, ESP, 0, 0, disp);
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, T, static_cast<int32_t>(0x80000000u), 4);
    _gen_jmpcc(ia, JMP_EQ, placeholder(), JMP_FORCE_LONG);
    CODEPTR cp_patch = ia->ccp - 4;
    CODEPTR cp_correct = ia->ccp;
    if (op == CONV_ROUND)
        gen_round_half_up(ia, T, -1, disp, reg_num[w]);
    else
        gen_round_toward_zero(ia, T, -1, disp, reg_num[w]);
    register_invalid_fop_recovery(ia, T, cp_patch, FOP_RECOVER_INT, cp_correct);
    if (in_local)
        _gen_move_mm_gr(ia, ESP, 0, 0, disp, T, 4);
    pop_source(ia);
    reopen_fp_scope(ia, closed);
    _free_int_reg(ia, w, 0, 0, 1);
    if (in_local)
        _free_int_reg(ia, t, 0, 0, 1);
    else
        _assoc_int_oprnd(ia, toperand, t, 0, 0);
    invalidate_if_lastuse(ia, soperand);
}

void gen_F2L(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand, CattrT cattr)
{
    (void)cattr;
    if (!int_target_ok(ia, op, toperand1, toperand2))
        return;
    bool in_local = is_op_local(toperand1);
    int v1 = static_cast<int>(toperand1->data.offset), v2 = static_cast<int>(toperand2->data.offset);
    if (in_local && local_disp(ia, v2) != local_disp(ia, v1) + 4) {
        gen_give_up(ia, "a long whose halves are not adjacent");
        return;
    }
    if (!load_source(ia, soperand))
        return;
    int l, h;
    if (in_local) {
        forget_int_copies(ia, v1, 0);
        forget_int_copies(ia, v2, 0);
        l = _alloc_int_reg(ia, 0x7F, 0);
        h = _alloc_int_reg(ia, 0x7F, 0);
    } else {
        // Operand-stack halves: their registers, the frame's spill slot as scratch.
        l = _get_rd_int_oprnd(ia, toperand1, 1, -1);
        h = _get_rd_int_oprnd(ia, toperand2, 1, -1);
    }
    int L = reg_num[l], H = reg_num[h];
    int w = _alloc_int_reg(ia, 0x7F, 0);   // the correction's scratch, taken on both paths
    bool closed = close_fp_scope(ia);
    int32_t disp = in_local ? local_disp(ia, v1) : spill_slot_disp(ia, SZ_QWORD);
    // A copy is stored and popped; the source stays at st(0) for the correction.
    _gen_move_fr_fr(ia, 0, 0, 0);
    x87_push_claimed(ia, 1);
    _gen_move_mm_fr8i(ia, ESP, disp);
    x87_drop_top(ia);
    _gen_move_gr_mm(ia, L, ESP, 0, 0, disp);
    _gen_move_gr_mm(ia, H, ESP, 0, 0, disp + 4);
    // Only the whole indefinite pattern (high 0x80000000, low 0) needs the stub: a value in
    // [-2^63, -2^63 + 2^32) has the same high word and is exact.
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, H, static_cast<int32_t>(0x80000000u), 4);
    CODEPTR over = short_jump(ia, JMP_NE);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_test, L, L, 4);
    _gen_jmpcc(ia, JMP_EQ, placeholder(), JMP_FORCE_LONG);
    CODEPTR cp_patch = ia->ccp - 4;
    land_short(ia, over);
    if (op == CONV_ROUND)
        gen_round_half_up(ia, L, H, disp, reg_num[w]);
    else
        gen_round_toward_zero(ia, L, H, disp, reg_num[w]);
    register_invalid_fop_recovery(ia, (H << 16) | L, cp_patch, FOP_RECOVER_LONG);
    if (in_local) {
        _gen_move_mm_gr(ia, ESP, 0, 0, disp, L, 4);
        _gen_move_mm_gr(ia, ESP, 0, 0, disp + 4, H, 4);
    }
    pop_source(ia);
    reopen_fp_scope(ia, closed);
    _free_int_reg(ia, w, 0, 0, 1);
    if (in_local) {
        _free_int_reg(ia, l, 0, 0, 1);
        _free_int_reg(ia, h, 0, 0, 1);
    } else {
        _assoc_int_oprnd(ia, toperand1, l, 0, 0);
        _assoc_int_oprnd(ia, toperand2, h, 0, 0);
    }
    invalidate_if_lastuse(ia, soperand);
}

// ---------------------------------------------------------------------------------------
// Recovery

void init_invalid_fop_exception(methodinformation *mip) { mip->invalid_fop_anchor = nullptr; }

void register_invalid_fop_recovery(INSTATTR *ia, int treg, CODEPTR cp_patch, int kind, CODEPTR cp_correct)
{
    auto *p = static_cast<invalid_fop *>(cg_wmem_alloc(ia, sizeof(invalid_fop)));
    p->cp_patch = cp_patch;
    p->cp_back = ia->ccp;
    p->cp_correct = cp_correct;
    p->treg = treg;
    p->reg_info = nullptr;
    p->kind = static_cast<int16_t>(kind);
    p->sp_offset = ia->md->current_sp_offset;
    p->next = static_cast<invalid_fop *>(ia->minfo->invalid_fop_anchor);
    ia->minfo->invalid_fop_anchor = p;
}

void gen_invalid_fop_recovery(INSTATTR *ia)
{
    for (auto *p = static_cast<invalid_fop *>(ia->minfo->invalid_fop_anchor); p != nullptr; p = p->next) {
        assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
        if (is_EMIT_GENINST(ia)) {
            int32_t rel = static_cast<int32_t>(ia->ccp - (p->cp_patch + 4));
            std::memcpy(p->cp_patch, &rel, 4);
        }
        if (ia->md->current_sp_offset != p->sp_offset) {
            ia->md->current_sp_offset = p->sp_offset;
            if (is_EMIT_GENINST(ia) && ia->minfo != nullptr)
                update_sp_offset_table(ia, p->sp_offset);
        }
        assert(ia->md->current_sp_offset <= 4 && "current_sp_offset_ia_md(inst_attr) <= 4");
        if (p->kind != FOP_RECOVER_INT && p->kind != FOP_RECOVER_LONG) {
            // A trigonometric function beyond the instruction's range: the argument, alone on
            // the x87 stack, goes to the library routine, which leaves the result in its place.
            CODEPTR routine = x87_math_routine(p->kind);
            assert(routine != nullptr && "is_math_op(p->kind)");
            _gen_push(ia, ECX);
            _gen_push(ia, EDX);
            _gen_call_(ia, routine, nullptr);
            _gen_pop(ia, EDX);
            _gen_pop(ia, ECX);
            _gen_jmpcc(ia, JMP_UNCOND, p->cp_back, JMP_FORCE_LONG);
            continue;
        }
        int reg1 = p->kind == FOP_RECOVER_INT ? p->treg : (p->treg & 0xFFFF);
        int reg2 = p->kind == FOP_RECOVER_INT ? -1 : (p->treg >> 16);
        assert(reg1 != reg2 && "reg1 != reg2");
        bool save_eax = reg1 != EAX && reg2 != EAX, save_edx = reg1 != EDX && reg2 != EDX;
        if (save_eax)
            _gen_push(ia, EAX);
        if (save_edx)
            _gen_push(ia, EDX);
        // The helper classifies st(0): EAX the int result (and the long's high word), EDX the
        // long's low word.
        _gen_call(ia, 40);
        if (p->kind == FOP_RECOVER_INT) {
            if (reg1 != EAX)
                _gen_move_gr_gr(ia, reg1, EAX);
        } else if (reg1 == EAX && reg2 == EDX) {
            _gen_xchg_gr_gr(ia, EAX, EDX);
        } else if (reg1 == EAX) {
            _gen_move_gr_gr(ia, reg2, EAX);
            _gen_move_gr_gr(ia, EAX, EDX);
        } else {
            if (reg1 != EDX)
                _gen_move_gr_gr(ia, reg1, EDX);
            if (reg2 != EAX)
                _gen_move_gr_gr(ia, reg2, EAX);
        }
        if (save_edx)
            _gen_pop(ia, EDX);
        if (save_eax)
            _gen_pop(ia, EAX);
        if (p->kind == FOP_RECOVER_INT) {
            // The store answers the pattern 0x80000000 for a value out of range and for an
            // in-range one rounded to -2^31: a value in (-2^31, -2^31 + 1) truncates to
            // -2^31 + 1 (and Math.round of -2^31 + 1/2 is that too). On the negative answer the
            // correction runs against the stored -2^31, which it leaves alone below -2^31 and
            // raises by one above it.
            _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, reg1, static_cast<int32_t>(0x80000000u), 4);
            _gen_jmpcc(ia, JMP_EQ, p->cp_correct, JMP_FORCE_LONG);
        }
        _gen_jmpcc(ia, JMP_UNCOND, p->cp_back, JMP_FORCE_LONG);
    }
}
