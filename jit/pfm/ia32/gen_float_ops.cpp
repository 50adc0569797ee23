// Float and double moves, and the loads and stores of the x87 top that calls and returns
// need (see gen_float_ops.h).
#include "gen_float_ops.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <iterator>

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
