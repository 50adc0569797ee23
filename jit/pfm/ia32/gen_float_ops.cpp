// Float and double moves, and the loads and stores of the x87 top that calls and returns
// need (see gen_float_ops.h).
#include "gen_float_ops.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "gen_conv_ops.h"
#include "gen_cs_int.h"
#include "gen_frame.h"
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

}  // namespace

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

namespace {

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
        reset_empty_x87(ia);
}

void reset_empty_x87(INSTATTR *ia)
{
    // Nothing is left on the x87 stack: no slot keeps a mark of the value that was there.
    ia->hw_fp_stack_top = ia->hw_fp_stack_bottom = 0;
    ia->curr_fp_reg_status.strict = 0;
    ia->curr_fp_reg_status.truncated = 0;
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
    if (soperand->dtype != toperand->dtype) {
        // float to double (exact) or double to float (the store rounds once).
        int treg = gen_load_fp_top(ia, soperand, soperand->dtype == 'D');
        if (treg >= 0)
            gen_store_fp_top(ia, toperand, treg, is_double);
        return;
    }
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

// ---------------------------------------------------------------------------------------
// Library routines of the elementary functions (runtime/rt_math.S): the first argument in
// st(0), the second in st(1), the result in st(0).

#define X87_ROUTINE(n) extern "C" __attribute__((visibility("hidden"))) void jit_x87_##n(void);
X87_ROUTINE(sin)
X87_ROUTINE(cos)
X87_ROUTINE(tan)
X87_ROUTINE(asin)
X87_ROUTINE(acos)
X87_ROUTINE(atan)
X87_ROUTINE(exp)
X87_ROUTINE(log)
X87_ROUTINE(log10)
X87_ROUTINE(abs)
X87_ROUTINE(sqrt)
X87_ROUTINE(rint)
X87_ROUTINE(floor)
X87_ROUTINE(ceil)
X87_ROUTINE(cosh)
X87_ROUTINE(sinh)
X87_ROUTINE(tanh)
X87_ROUTINE(pow)
X87_ROUTINE(atan2)
X87_ROUTINE(IEEEremainder)
X87_ROUTINE(fmod)
#undef X87_ROUTINE

namespace {

struct MathRoutine {
    const char *name;
    void (*routine)(void);
};

#define R(n) {#n, jit_x87_##n}
constexpr MathRoutine one_argument[] = {R(sin),   R(cos),   R(tan),  R(asin), R(acos),  R(atan),
                                        R(exp),   R(log),   R(log10), R(abs), R(sqrt),  R(rint),
                                        R(floor), R(ceil),  R(cosh), R(sinh), R(tanh)};
constexpr MathRoutine two_arguments[] = {R(pow), R(atan2), R(IEEEremainder), R(fmod)};
#undef R

}  // namespace

int gen_special_JNI_math_call(INSTATTR *ia, const char *clname, const char *name, const char *sig)
{
    assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
    assert((std::strcmp(clname, "java/lang/Math") == 0 || std::strcmp(clname, "java/lang/StrictMath") == 0) &&
           "a class of the elementary functions");
    const MathRoutine *table;
    size_t n;
    int nargs;
    if (std::strcmp(sig, "(D)D") == 0) {
        if (std::strcmp(name, "toDegrees") == 0 || std::strcmp(name, "toRadians") == 0)
            return 0;
        table = one_argument;
        n = std::size(one_argument);
        nargs = 1;
    } else if (std::strcmp(sig, "(DD)D") == 0) {
        if (std::strcmp(name, "max") == 0 || std::strcmp(name, "min") == 0)
            return 0;
        table = two_arguments;
        n = std::size(two_arguments);
        nargs = 2;
    } else {
        return 0;
    }
    for (size_t i = 0; i < n; i++) {
        if (std::strcmp(table[i].name, name) != 0)
            continue;
        _gen_move_fr8_mm(ia, ESP, 0, 0, 0);   // fld qword [esp]
        if (nargs == 2)
            _gen_move_fr8_mm(ia, ESP, 0, 0, 8);   // fld qword [esp+8]
        _gen_call_(ia, reinterpret_cast<CODEPTR>(table[i].routine), nullptr);
        return 1;
    }
    assert(0 && "a method of the elementary functions without its routine");
    return 0;
}

// ---------------------------------------------------------------------------------------
// Arithmetic

namespace {

// Extended-precision powers of two (little-endian 80-bit values) that move a double product
// or quotient into the x87 format's subnormal range exactly where the double result is
// subnormal, so that it is rounded once at the double's own last place: 2^-15360 and 2^15360.
struct alignas(16) Extended {
    uint8_t bytes[10];
};
const Extended subnormal_bias_down = {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x03}};
const Extended subnormal_bias_up = {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7B}};

// fld tword [abs32], then st(1) *= st(0) and pop: the value at st(0) scaled exactly.
void scale_top(INSTATTR *ia, const Extended &bias)
{
    uint8_t fld80[2] = {0xDB, 0x2D};
    _gen_addr1(ia, fld80[0]);
    _gen_addr1(ia, fld80[1]);
    _gen_addr(ia, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&bias)));
    _gen_mul_fr_fr(ia, 1, 0, 1);
}

bool fp_source_ok(const OPINFO *op)
{
    return is_op_local(op) || is_op_immediate(op) || op->otype == OPTYPE_NEWIMMEDIATE;
}

// The operands of an arithmetic quadruple can be worked on: an empty x87 stack, a local target.
bool fp_quadruple_ok(INSTATTR *ia, const OPINFO *toperand)
{
    if (!x87_empty(ia)) {
        gen_give_up(ia, "x87 values held across quadruples");
        return false;
    }
    if (toperand != nullptr && !is_op_local(toperand)) {
        gen_give_up(ia, "a floating result into a non-local");
        return false;
    }
    return true;
}

// The quadruple's target and sources (s2 may be null) can be worked on.
bool fp_operands_ok(INSTATTR *ia, const OPINFO *toperand, const OPINFO *s1, const OPINFO *s2)
{
    if (!fp_quadruple_ok(ia, toperand))
        return false;
    if (!fp_source_ok(s1) || (s2 != nullptr && !fp_source_ok(s2))) {
        gen_give_up(ia, "a floating source of this kind");
        return false;
    }
    return true;
}

// st(0) = st(0) rem st(1) by partial remainders until the reduction is complete; EAX is
// claimed for the status word.
void gen_rem_loop(INSTATTR *ia, int ieee)
{
    int eax = _alloc_int_reg(ia, 0x01, 0);
    CODEPTR again = ia->ccp;
    int len = ieee ? _gen_math_fr(ia, OPB_IEEEREM) : _gen_rem_fr_fr(ia, FPR1, FPR0);
    len += _gen_fnstsw(ia);
    len += _gen_sahf(ia);
    if (is_EMIT_GENINST(ia))
        _gen_jmpcc(ia, JMP_PARITY, again, JMP_SHORT);
    else
        _gen_jmpcc(ia, JMP_PARITY, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)), JMP_SHORT);
    (void)len;
    _free_int_reg(ia, eax, 0, 0, 1);
}

bool fp_arith_op(int op, arithmetic_fop *f)
{
    switch (op) {
    case OPB_ADD: *f = gen_fadd; return true;
    case OPB_SUB: *f = gen_fsub; return true;
    case OPB_MUL: *f = gen_fmul; return true;
    case OPB_DIV: *f = gen_fdiv; return true;
    case 54: *f = gen_fsubr; return true;
    case 55: *f = gen_fdivr; return true;
    default: return false;
    }
}

// st(1) = st(1) op st(0), popping st(0).
void arith_st1_st0(INSTATTR *ia, arithmetic_fop f)
{
    switch (f) {
    case gen_fadd: _gen_add_fr_fr(ia, FPR1, FPR0, 1); break;
    case gen_fsub: _gen_sub_fr_fr(ia, FPR1, FPR0, 1); break;
    case gen_fmul: _gen_mul_fr_fr(ia, FPR1, FPR0, 1); break;
    case gen_fdiv: _gen_div_fr_fr(ia, FPR1, FPR0, 1); break;
    case gen_fsubr: _gen_subr_fr_fr(ia, FPR1, FPR0, 1); break;
    case gen_fdivr: _gen_divr_fr_fr(ia, FPR1, FPR0, 1); break;
    default: assert(0 && "an arithmetic operation");
    }
}

}  // namespace

int32_t get_fp_spillarea_offset(INSTATTR *ia, int size)
{
    int32_t offset = -getFrameSizeWithoutLocals(ia) + 4 * n_this_callee_saved_regs(ia);
    assert(((ia->status & ONE_PASS_CODEGEN) || !is_EMIT_GENINST(ia) ||
            ((ia->status & IS_DOUBLE_SPILL_NEEDED) && size == SZ_QWORD) ||
            ((ia->status & (IS_FLOAT_SPILL_NEEDED | IS_DOUBLE_SPILL_NEEDED)) && size == SZ_DWORD)) &&
           "(inst_attr->status & ONE_PASS_CODEGEN) || (!is_EMIT_GENINST(inst_attr)) || ((n_float_spill(inst_attr) == 2) && (size == SZ_QWORD)) || ((n_float_spill(inst_attr) >= 1) && (size == SZ_DWORD))");
    ia->status |= size == SZ_QWORD ? IS_DOUBLE_SPILL_NEEDED : IS_FLOAT_SPILL_NEEDED;
    return offset;
}

namespace {

// The x87 control word is the thread's (the native code the method calls may want the full
// 64-bit precision): a double operation runs under the word of 53-bit precision, and the
// thread's word, kept in the float spill slot, is loaded again after it.
int32_t enter_double_precision(INSTATTR *ia)
{
    int32_t disp = get_fp_spillarea_offset(ia, SZ_DWORD) - ia->md->current_sp_offset;
    // fnstcw [esp + disp32]
    _gen_addr1(ia, 0xD9);
    _gen_addr1(ia, 0xBC);
    _gen_addr1(ia, 0x24);
    _gen_addr(ia, static_cast<uint32_t>(disp));
    _gen_fldcw_mm(ia, 0);
    return disp;
}

void leave_double_precision(INSTATTR *ia, int32_t disp)
{
    // fldcw [esp + disp32]
    _gen_addr1(ia, 0xD9);
    _gen_addr1(ia, 0xAC);
    _gen_addr1(ia, 0x24);
    _gen_addr(ia, static_cast<uint32_t>(disp));
}

}  // namespace

bool is_strict_method(INSTATTR *ia) { return ia->mb != nullptr && (ia->mb->member.access & ACC_STRICT) != 0; }

void gen_op2_FFF(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr)
{
    (void)cattr;
    if (!fp_operands_ok(ia, toperand, soperand1, soperand2))
        return;
    int is_double = toperand->dtype == 'D';
    arithmetic_fop f = gen_fadd;
    bool arith = fp_arith_op(op, &f);
    if (!arith && op != OPB_REM && op != OPB_IEEEREM) {
        gen_give_up(ia, "a floating operation of this kind");
        return;
    }
    bool closed = close_fp_scope(ia);
    if (!arith) {
        // The dividend at st(0), the divisor at st(1); the remainder is exact.
        gen_load_fp_top(ia, soperand2, is_double);
        gen_load_fp_top(ia, soperand1, is_double);
        gen_rem_loop(ia, op == OPB_IEEEREM);
        _gen_move_fr_fr(ia, FPR1, FPR0, 1);   // fstp st(1)
        ia->hw_fp_stack_top--;
    } else {
        // A double product or quotient of a strictfp method is scaled into place around the
        // operation (its first operand down, the result back up).
        bool scaled = is_double && is_strict_method(ia) && (f == gen_fmul || f == gen_fdiv || f == gen_fdivr);
        OPINFO *first = f == gen_fdivr ? soperand2 : soperand1, *second = f == gen_fdivr ? soperand1 : soperand2;
        arithmetic_fop g = f == gen_fdivr ? gen_fdiv : f;
        int32_t cw_disp = is_double ? enter_double_precision(ia) : 0;
        gen_load_fp_top(ia, first, is_double);
        if (scaled)
            scale_top(ia, subnormal_bias_down);
        if (is_op_local(second)) {
            int32_t disp = fp_local_disp(ia, static_cast<int>(second->data.offset), is_double);
            _gen_ARITHMETIC_fr_mm(ia, g, ESP, 0, 0, disp, is_double ? SZ_QWORD : SZ_DWORD);
        } else {
            gen_load_fp_top(ia, second, is_double);
            arith_st1_st0(ia, g);
            ia->hw_fp_stack_top--;
        }
        if (scaled)
            scale_top(ia, subnormal_bias_up);
        if (is_double)
            leave_double_precision(ia, cw_disp);
    }
    gen_store_fp_top(ia, toperand, ia->hw_fp_stack_top - 1, is_double);
    reopen_fp_scope(ia, closed);
    invalidate_if_lastuse(ia, soperand1);
    invalidate_if_lastuse(ia, soperand2);
}

void gen_op1_FF(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand, CattrT cattr)
{
    (void)cattr;
    if (!fp_operands_ok(ia, toperand, soperand, nullptr))
        return;
    if (op != 22 && op != 23 && op != 33 && op != 34 && op != 35 && op != 36) {
        gen_give_up(ia, "a floating operation of this kind");
        return;
    }
    int is_double = toperand->dtype == 'D';
    bool closed = close_fp_scope(ia);
    gen_load_fp_top(ia, soperand, is_double);
    switch (op) {
    case 22: _gen_neg_fr(ia, FPR0); break;
    case 23: _gen_abs_fr(ia, FPR0); break;
    case 33: _gen_math_fr(ia, 33); break;   // fsqrt
    case 36: _gen_math_fr(ia, 36); break;   // frndint
    case 34: _gen_call(ia, 39); break;      // ceiling, without an integer register
    case 35: _gen_call(ia, 37); break;      // floor
    }
    gen_store_fp_top(ia, toperand, ia->hw_fp_stack_top - 1, is_double);
    reopen_fp_scope(ia, closed);
    invalidate_if_lastuse(ia, soperand);
}

// ---------------------------------------------------------------------------------------
// Compares

namespace {

// Loads y then x (x at st(0), y at st(1)), compares them and pops both; the flags then say:
// CF x < y or unordered, ZF x == y or unordered, PF unordered. With `eq_test` the flags say
// instead ZF exactly when x == y (ordered). EAX is left claimed as `*eax`.
void compare_x_y(INSTATTR *ia, OPINFO *x, OPINFO *y, bool eq_test, int *eax)
{
    gen_load_fp_top(ia, y, y->dtype == 'D');
    gen_load_fp_top(ia, x, x->dtype == 'D');
    *eax = _alloc_int_reg(ia, 0x01, 0);
    _gen_cmp_fr_fr(ia, FPR1, FPR0, 2);   // fcompp
    ia->hw_fp_stack_top -= 2;
    if (ia->hw_fp_stack_top == ia->hw_fp_stack_bottom)
        reset_empty_x87(ia);
    _gen_fnstsw(ia);
    if (eq_test) {
        _gen_ARITHMETIC_xgr_i4(ia, gen_and, EAX, 0x4500, 4);
        _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, EAX, 0x4000, 4);
    } else {
        _gen_sahf(ia);
    }
}

}  // namespace

void gen_fcmpu_IFF(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr)
{
    (void)cattr;
    if (!fp_operands_ok(ia, toperand, soperand1, soperand2))
        return;
    int v = static_cast<int>(toperand->data.offset);
    forget_int_copies(ia, v, 0);
    bool closed = close_fp_scope(ia);
    int eax;
    compare_x_y(ia, soperand1, soperand2, false, &eax);
    // Branch-free from here to END except for the short jumps over the moves (which keep the
    // flags): unordered first, then equal, greater, less.
    CODEPTR ph = reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER));
    _gen_move_gr_i4(ia, EAX, op == JMP_LT ? -1 : 1);
    _gen_jmpcc(ia, JMP_PARITY, ph, JMP_SHORT);
    CODEPTR j1 = ia->ccp;
    int n1 = _gen_move_gr_i4(ia, EAX, 0);
    n1 += _gen_jmpcc(ia, JMP_EQ, ph, JMP_SHORT);
    CODEPTR j2 = ia->ccp;
    int n2 = _gen_move_gr_i4(ia, EAX, 1);
    n2 += _gen_jmpcc(ia, JMP_AB, ph, JMP_SHORT);
    CODEPTR j3 = ia->ccp;
    int n3 = _gen_move_gr_i4(ia, EAX, -1);
    if (is_EMIT_GENINST(ia)) {
        j3[-1] = static_cast<unsigned char>(n3);
        j2[-1] = static_cast<unsigned char>(n2 + n3);
        j1[-1] = static_cast<unsigned char>(n1 + n2 + n3);
    }
    _gen_move_mm_gr(ia, ESP, 0, 0, local_disp(ia, v), EAX, 4);
    reopen_fp_scope(ia, closed);
    _free_int_reg(ia, eax, 0, 0, 1);
    invalidate_if_lastuse(ia, soperand1);
    invalidate_if_lastuse(ia, soperand2);
}

int gen_fcmpu_CFF(INSTATTR *ia, int op, int jmp_op, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr)
{
    (void)cattr;
    if (!fp_operands_ok(ia, nullptr, soperand1, soperand2))
        return jmp_op;
    bool lform = op == JMP_LT;
    OPINFO *x = soperand1, *y = soperand2;
    int cond;
    switch (jmp_op) {
    case JMP_EQ:
    case JMP_NE: cond = jmp_op; break;
    // The l-forms take an unordered compare as less, the g-forms as greater: with a at st(0)
    // CF (below) holds for a < b and for unordered, with b at st(0) for b < a and unordered.
    case JMP_GT: cond = lform ? JMP_AB : JMP_BL; break;
    case JMP_GE: cond = lform ? JMP_AE : JMP_BE; break;
    case JMP_LT: cond = lform ? JMP_BL : JMP_AB; break;
    case JMP_LE: cond = lform ? JMP_BE : JMP_AE; break;
    default:
        gen_give_up(ia, "a floating compare of this kind");
        return jmp_op;
    }
    if (!lform && jmp_op != JMP_EQ && jmp_op != JMP_NE) {
        x = soperand2;
        y = soperand1;
    }
    bool closed = close_fp_scope(ia);
    int eax;
    compare_x_y(ia, x, y, jmp_op == JMP_EQ || jmp_op == JMP_NE, &eax);
    reopen_fp_scope(ia, closed);
    _free_int_reg(ia, eax, 0, 0, 1);
    invalidate_if_lastuse(ia, soperand1);
    invalidate_if_lastuse(ia, soperand2);
    return cond;
}
