// Long emitters: each long is a pair of 32-bit words worked on in a register pair, with
// immediates used directly. Registers are register-manager indices (0..6); R() turns them into
// register numbers. Sequences with local jumps are written with the scheduling scope closed.
#include "gen_long_ops.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "gen_cs_int.h"
#include "gen_driver.h"
#include "gen_int_ops.h"
#include "gen_mem_ops.h"
#include "gen_memoperand.h"
#include "gen_native_code.h"
#include "gen_throw.h"
#include "inst_sched.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_regmgr.h"
#include "jit_runtime.h"

namespace {

inline int R(int idx) { return reg_num[idx]; }

const int iEAX = 0, iEDX = 1;   // register-manager indices of EAX and EDX

// Run-time helpers of the long operations (helper table entries).
enum { HELPER_LL_MUL = 26, HELPER_LL_DIV = 27, HELPER_LL_REM = 28, HELPER_LI_DIV = 29, HELPER_LI_REM = 30 };

[[noreturn]] void not_supported(int op, const char *where)
{
    std::fprintf(stderr, "not support operation %d in %s\n", op, where);
    std::exit(-1);
}

bool present(const OPINFO *op) { return op != nullptr && !is_op_vacant(op); }

int read(INSTATTR *ia, OPINFO *op) { return _get_rd_int_oprnd(ia, op, 0, -1); }

void release(INSTATTR *ia, int reg) { _free_int_reg(ia, reg, 0, 0, 1); }

// A register with op's value that may be written: op's own register when op is a local that dies
// here and is no other source of the quadruple, else a copy.
int take(INSTATTR *ia, OPINFO *op, std::initializer_list<const OPINFO *> others)
{
    if (is_op_local(op) && is_op_lastuse(op)) {
        bool shared = false;
        for (const OPINFO *o : others)
            shared |= present(o) && is_same_op(o, op);
        if (!shared) {
            int r = read(ia, op);
            _make_work_int_reg(ia, r);
            return r;
        }
    }
    return _get_wt_int_oprnd(ia, op, 0, 1);
}

// Binds the target word to the register, or releases the register when the word is not wanted.
void bind_or_release(INSTATTR *ia, OPINFO *t, int reg)
{
    if (present(t))
        _assoc_int_oprnd(ia, t, reg, 0, 0);
    else
        release(ia, reg);
}

// Sources at their last use that are not also targets stop being cached.
void drop_sources(INSTATTR *ia, std::initializer_list<OPINFO *> sources, std::initializer_list<const OPINFO *> targets)
{
    for (OPINFO *s : sources) {
        if (!present(s) || !is_op_local(s))
            continue;
        bool is_target = false;
        for (const OPINFO *t : targets)
            is_target |= present(t) && is_same_op(s, t);
        if (!is_target)
            invalidate_if_lastuse(ia, s);
    }
}

bool is_imm_pair(const OPINFO *lo, const OPINFO *hi)
{
    return is_op_immediate(lo) && (is_op_vacant(hi) || is_op_immediate(hi));
}

// The words of a constant pair; a vacant high word is the sign word of the low one.
void imm_pair(const OPINFO *lo, const OPINFO *hi, int32_t *v1, int32_t *v2)
{
    *v1 = get_imm_int_op(lo);
    *v2 = is_op_vacant(hi) ? (*v1 < 0 ? -1 : 0) : get_imm_int_op(hi);
}

int64_t pair_value(int32_t v1, int32_t v2)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(v2)) << 32) | static_cast<uint32_t>(v1));
}

OPINFO raw_constant(int32_t v)
{
    OPINFO c{};
    c.otype = OPTYPE_RAWIMMEDIATE;
    c.dtype = DATA_INT;
    c.data.offset = v;
    return c;
}

// A stretch of code with local jumps: the scheduling scope is closed for it.
struct Stretch {
    INSTATTR *ia;
    bool closed = false;
    explicit Stretch(INSTATTR *a) : ia(a)
    {
        if (!is_no_scheduling(ia) && is_CS_scope(ia)) {
            ia->status &= ~IS_CS_SCOPE;
            ia->ccp = cs_bb_finalize(ia);
            closed = true;
        }
    }
    ~Stretch()
    {
        if (closed) {
            ia->status |= IS_CS_SCOPE;
            cs_bb_initialize(ia, ia->ccp);
        }
    }
};

// A forward label of 8-bit jumps, patched when it is placed.
struct Label {
    std::vector<CODEPTR> sites;
    void jump(INSTATTR *ia, int cond)
    {
        _gen_jmpcc(ia, cond, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)), JMP_SHORT);
        sites.push_back(ia->ccp);
    }
    void place(INSTATTR *ia)
    {
        if (ia->pass != 2)
            return;
        for (CODEPTR after : sites) {
            intptr_t d = ia->ccp - after;
            assert(d >= -128 && d <= 127 && "IS_IMM8(offset)");
            after[-1] = static_cast<unsigned char>(d);
        }
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Register-pair forms

int gen_sign_extend(INSTATTR *ia, int reg, int is_force_edx)
{
    if (R(reg) == EAX && (is_force_edx || !(ia->curr_int_reg_status.in_use & (1 << iEDX)))) {
        int w = _alloc_int_reg(ia, 0x02, 0);
        gen_cdq(ia);
        return w;
    }
    int w = _alloc_int_reg(ia, 0x7F, 0);
    gen_move_gr_gr(ia, R(w), R(reg));
    gen_shift_gr_i4(ia, gen_shr, R(w), 31);
    return w;
}

namespace {

// |pair| (or |low word| against the pair's sign) through the sign word W: (v ^ W) - W.
void abs_by_sign_word(INSTATTR *ia, int reg1, int reg2, bool pair)
{
    int w = _alloc_int_reg(ia, 0x7F & ~((1 << reg1) | (1 << reg2)), 0);
    gen_move_gr_gr(ia, R(w), R(reg2));
    gen_shift_gr_i4(ia, gen_shr, R(w), 31);
    if (pair)
        gen_arithmetic_gr_gr(ia, gen_xor, R(reg2), R(w));
    gen_arithmetic_gr_gr(ia, gen_xor, R(reg1), R(w));
    gen_arithmetic_gr_gr(ia, pair ? gen_sub2 : gen_sub, R(reg1), R(w));
    if (pair)
        gen_arithmetic_gr_gr(ia, gen_sbb, R(reg2), R(w));
    release(ia, w);
}

}  // namespace

void gen_abs_gr8(INSTATTR *ia, int reg1, int reg2) { abs_by_sign_word(ia, reg1, reg2, true); }
void gen_abs_gr4(INSTATTR *ia, int reg1, int reg2) { abs_by_sign_word(ia, reg1, reg2, false); }

void gen_op_gr8(INSTATTR *ia, int cond, int reg1, int reg2)
{
    if (cond == OPU_NEG) {
        gen_neg_gr(ia, R(reg1));
        gen_arithmetic_gr_i4(ia, gen_adc, R(reg2), 0);
        gen_neg_gr(ia, R(reg2));
    } else if (cond == OPU_ABS) {
        gen_abs_gr8(ia, reg1, reg2);
    } else {
        not_supported(cond, "gen_op_gr8");
    }
}

void gen_op_gr4(INSTATTR *ia, int cond, int reg1, int reg2)
{
    if (cond == OPU_NEG)
        gen_neg_gr(ia, R(reg1));
    else if (cond == OPU_ABS)
        gen_abs_gr4(ia, reg1, reg2);
    else
        not_supported(cond, "gen_op_gr4");
}

void gen_op_imm8(int cond, int32_t *imm1, int32_t *imm2)
{
    if (cond == OPU_NEG || (cond == OPU_ABS && *imm2 < 0)) {
        uint32_t l = static_cast<uint32_t>(*imm1), h = static_cast<uint32_t>(*imm2);
        *imm1 = static_cast<int32_t>(0u - l);
        *imm2 = static_cast<int32_t>(0u - (h + (l != 0 ? 1u : 0u)));
    }
}

namespace {

int low_kind(int op)
{
    switch (op) {
    case OPB_ADD: return gen_add2;
    case OPB_SUB: return gen_sub2;
    case OPB_AND: return gen_and;
    case OPB_OR: return gen_or;
    case OPB_XOR: return gen_xor;
    }
    return -1;
}

int high_kind(int op)
{
    switch (op) {
    case OPB_ADD: return gen_adc;
    case OPB_SUB: return gen_sbb;
    case OPB_AND: return gen_and;
    case OPB_OR: return gen_or;
    case OPB_XOR: return gen_xor;
    }
    return -1;
}

// Max or min of two pairs: the second operand replaces the first unless the first wins.
// keep_hi / lose_hi: the signed high-word conditions under which the first stays or is
// replaced; keep_lo: the unsigned low-word condition under which it stays.
void max_min_pair(INSTATTR *ia, int keep_hi, int lose_hi, int keep_lo, const std::function<void()> &cmp_hi,
                  const std::function<void()> &cmp_lo, const std::function<void()> &take_second)
{
    Stretch s(ia);
    Label keep, replace;
    cmp_hi();
    keep.jump(ia, keep_hi);
    replace.jump(ia, lose_hi);
    cmp_lo();
    keep.jump(ia, keep_lo);
    replace.place(ia);
    take_second();
    keep.place(ia);
}

}  // namespace

namespace {

void max_min_regs(INSTATTR *ia, bool max, int treg1, int treg2, int sreg1, int sreg2)
{
    max_min_pair(
        ia, max ? JMP_GT : JMP_LT, max ? JMP_LT : JMP_GT, max ? JMP_AB : JMP_BL,
        [&] { _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, R(treg2), R(sreg2), 4); },
        [&] { _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, R(treg1), R(sreg1), 4); },
        [&] {
            _gen_move_gr_gr(ia, R(treg2), R(sreg2));
            _gen_move_gr_gr(ia, R(treg1), R(sreg1));
        });
}

void max_min_imm(INSTATTR *ia, bool max, int reg1, int reg2, int32_t imm1, int32_t imm2)
{
    max_min_pair(
        ia, max ? JMP_GT : JMP_LT, max ? JMP_LT : JMP_GT, max ? JMP_AB : JMP_BL,
        [&] { _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, R(reg2), imm2, 4); },
        [&] { _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, R(reg1), imm1, 4); },
        [&] {
            _gen_move_gr_i4(ia, R(reg2), imm2);
            _gen_move_gr_i4(ia, R(reg1), imm1);
        });
}

}  // namespace

void gen_max_gr8_gr8(INSTATTR *ia, int treg1, int treg2, int sreg1, int sreg2)
{
    max_min_regs(ia, true, treg1, treg2, sreg1, sreg2);
}
void gen_min_gr8_gr8(INSTATTR *ia, int treg1, int treg2, int sreg1, int sreg2)
{
    max_min_regs(ia, false, treg1, treg2, sreg1, sreg2);
}
void gen_max_gr8_i8(INSTATTR *ia, int reg1, int reg2, int32_t imm1, int32_t imm2)
{
    max_min_imm(ia, true, reg1, reg2, imm1, imm2);
}
void gen_min_gr8_i8(INSTATTR *ia, int reg1, int reg2, int32_t imm1, int32_t imm2)
{
    max_min_imm(ia, false, reg1, reg2, imm1, imm2);
}

void gen_op_gr8_gr8(INSTATTR *ia, int cond, int treg1, int treg2, int sreg1, int sreg2)
{
    if (cond == OPB_MAX) {
        gen_max_gr8_gr8(ia, treg1, treg2, sreg1, sreg2);
        return;
    }
    if (cond == OPB_MIN) {
        gen_min_gr8_gr8(ia, treg1, treg2, sreg1, sreg2);
        return;
    }
    if (low_kind(cond) < 0)
        not_supported(cond, "gen_op_gr8_gr8");
    gen_arithmetic_gr_gr(ia, low_kind(cond), R(treg1), R(sreg1));
    if (treg2 >= 0)
        gen_arithmetic_gr_gr(ia, high_kind(cond), R(treg2), R(sreg2));
}

void gen_op_gr8_i8(INSTATTR *ia, int cond, int treg1, int treg2, int32_t imm1, int32_t imm2)
{
    assert((treg1 >= 0) && (treg2 >= 0) && "(treg1 >= 0) && (treg2 >= 0)");
    switch (cond) {
    case OPB_ADD:
    case OPB_SUB:
    case OPB_AND:
    case OPB_OR:
    case OPB_XOR:
        // add2/sub2 and adc/sbb are never elided: the carry chain needs both halves.
        gen_arithmetic_gr_i4(ia, low_kind(cond), R(treg1), imm1);
        gen_arithmetic_gr_i4(ia, high_kind(cond), R(treg2), imm2);
        break;
    case OPB_MAX: gen_max_gr8_i8(ia, treg1, treg2, imm1, imm2); break;
    case OPB_MIN: gen_min_gr8_i8(ia, treg1, treg2, imm1, imm2); break;
    default: not_supported(cond, "gen_op_gr8_i8");
    }
}

void gen_shift_gr8_gr(INSTATTR *ia, int op, int treg1, int treg2, int sreg)
{
    assert(R(sreg) == ECX && R(treg1) != ECX && R(treg2) != ECX && "sreg == ECX");
    int lo = R(treg1), hi = R(treg2);
    Stretch s(ia);
    Label big, end;
    _gen_ARITHMETIC_xgr_i4(ia, gen_and, ECX, 63, 4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, ECX, 32, 4);
    big.jump(ia, JMP_AE);
    switch (op) {
    case OPB_SHL:
        _gen_SHIFT8_gr_gr_gr(ia, gen_shld, hi, lo, ECX);
        _gen_SHIFT_gr(ia, gen_shl, lo);
        break;
    case OPB_SHR:
        _gen_SHIFT8_gr_gr_gr(ia, gen_shrd, lo, hi, ECX);
        _gen_SHIFT_gr(ia, gen_shr, hi);
        break;
    case OPB_USHR:
        _gen_SHIFT8_gr_gr_gr(ia, gen_shrd, lo, hi, ECX);
        _gen_SHIFT_gr(ia, gen_ushr, hi);
        break;
    default:
        not_supported(op, "gen_shift_gr8_gr");
    }
    end.jump(ia, JMP_UNCOND);
    big.place(ia);
    // The processor masks CL to five bits: these shift by count - 32.
    switch (op) {
    case OPB_SHL:
        _gen_move_gr_gr(ia, hi, lo);
        _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, lo, lo, 4);
        _gen_SHIFT_gr(ia, gen_shl, hi);
        break;
    case OPB_SHR:
        _gen_move_gr_gr(ia, lo, hi);
        _gen_SHIFT_gr_i4(ia, gen_shr, hi, 31);
        _gen_SHIFT_gr(ia, gen_shr, lo);
        break;
    default:
        _gen_move_gr_gr(ia, lo, hi);
        _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, hi, hi, 4);
        _gen_SHIFT_gr(ia, gen_ushr, lo);
        break;
    }
    end.place(ia);
}

namespace {

// The tail of the three-way compares: t = 0, 1 or -1 by the label reached.
void compare_tail(INSTATTR *ia, int t, Label &one, Label &minus)
{
    Label end;
    _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, R(t), R(t), 4);
    end.jump(ia, JMP_UNCOND);
    one.place(ia);
    _gen_move_gr_i4(ia, R(t), 1);
    end.jump(ia, JMP_UNCOND);
    minus.place(ia);
    _gen_move_gr_i4(ia, R(t), -1);
    end.place(ia);
}

}  // namespace

void gen_cmp_gr_gr8_gr8(INSTATTR *ia, int reg_t, int reg_s11, int reg_s12, int reg_s21, int reg_s22)
{
    Stretch s(ia);
    Label one, minus;
    _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, R(reg_s22), R(reg_s12), 4);
    one.jump(ia, JMP_LT);
    minus.jump(ia, JMP_GT);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, R(reg_s21), R(reg_s11), 4);
    minus.jump(ia, JMP_AB);
    one.jump(ia, JMP_BL);
    compare_tail(ia, reg_t, one, minus);
}

void gen_cmp_gr_gr8_i8(INSTATTR *ia, int reg_t, int reg_s1, int reg_s2, int32_t imm_1, int32_t imm_2)
{
    Stretch s(ia);
    Label one, minus;
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, R(reg_s2), imm_2, 4);
    one.jump(ia, JMP_GT);
    minus.jump(ia, JMP_LT);
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, R(reg_s1), imm_1, 4);
    minus.jump(ia, JMP_BL);
    one.jump(ia, JMP_AB);
    compare_tail(ia, reg_t, one, minus);
}

// ---------------------------------------------------------------------------------------
// Quadruples: arithmetic and logic

namespace {

bool is_commutative(int op)
{
    return op == OPB_ADD || op == OPB_AND || op == OPB_OR || op == OPB_XOR || op == OPB_MAX || op == OPB_MIN;
}

// t op= s on a long local that no register holds: both words are updated in their frame slots
// (add/sub/and/or/xor; the second operand is neither word of the target).
bool updates_frame_slots(INSTATTR *ia, int op, OPINFO *t1, OPINFO *t2, OPINFO *s11, OPINFO *s12, OPINFO *s21,
                         OPINFO *s22)
{
    if (low_kind(op) < 0 || !present(t1) || !present(t2) || !is_op_local(t1) || !is_op_local(t2) ||
        is_op_vacant(s22) || !is_same_op(t1, s11) || !is_same_op(t2, s12))
        return false;
    if (is_cached_int_oprnd(ia, t1) || is_cached_int_oprnd(ia, t2))
        return false;
    for (OPINFO *s : {s21, s22})
        if (is_same_op(s, t1) || is_same_op(s, t2))
            return false;
    return true;
}

// A long word that lives in its frame slot only (no register holds it).
bool in_frame_slot(INSTATTR *ia, OPINFO *op) { return is_op_local(op) && !is_cached_int_oprnd(ia, op); }

void op_in_frame_slots(INSTATTR *ia, int op, OPINFO *t1, OPINFO *t2, OPINFO *s21, OPINFO *s22)
{
    int32_t cls = MEMCLASS_LOCAL_WRITE | 0x80;   // 0x80: the layer keeps each instruction whole
    if (ia->BB_tbl != nullptr && ia->BB_tbl_idx > 0 && (ia->BB_tbl[ia->BB_tbl_idx]->attr & BBATTR_IN_TRY))
        cls |= MEMCLASS_IN_TRY;
    int32_t lo_disp = local_disp(ia, static_cast<int>(t1->data.offset));
    int32_t hi_disp = local_disp(ia, static_cast<int>(t2->data.offset));
    if (is_imm_pair(s21, s22)) {
        int32_t i1, i2;
        imm_pair(s21, s22, &i1, &i2);
        // add2/sub2 and adc/sbb are never elided: the carry chain needs both words.
        gen_arithmetic_xmm_i4(ia, low_kind(op), ESP, REG_NONE, 0, lo_disp, i1, 4, cls);
        gen_arithmetic_xmm_i4(ia, high_kind(op), ESP, REG_NONE, 0, hi_disp, i2, 4, cls);
        return;
    }
    int r21 = read(ia, s21), r22 = read(ia, s22);
    gen_arithmetic_xmm_gr(ia, low_kind(op), ESP, REG_NONE, 0, lo_disp, R(r21), 4, cls);
    gen_arithmetic_xmm_gr(ia, high_kind(op), ESP, REG_NONE, 0, hi_disp, R(r22), 4, cls);
    if (r22 != r21)
        release(ia, r22);
    release(ia, r21);
}

// t = s1 op [m]: the second pair a folded long field or static, read in place word by word
// (op lo, [m]; adc/sbb/op hi, [m+4]).
void op_with_folded_pair(INSTATTR *ia, int op, OPINFO *t1, OPINFO *t2, OPINFO *s11, OPINFO *s12, OPINFO *s21,
                         CattrT *slot)
{
    int lo = take(ia, s11, {s12});
    int hi = is_op_vacant(s12) ? gen_sign_extend(ia, lo, 0) : take(ia, s12, {s11});
    int held = 1 << lo | 1 << hi;
    MEMOP_REGS m;
    _memop_getregs(ia, &m, s21, slot, 0x7F & ~held, held, 0x7F & ~held, held);
    assert(m.size == 8 && "memop->size == SZ_QWORD");
    int32_t cls = m.mem_class & ~1;
    bool closed = memop_fault_site_begin(ia, &m);
    gen_arithmetic_gr_mm(ia, low_kind(op), R(lo), m.breg, m.ireg, m.scale, m.offset, cls);
    memop_fault_site_end(ia, closed);
    bool carries = op == OPB_ADD || op == OPB_SUB;
    gen_arithmetic_gr_mm(ia, high_kind(op), R(hi), m.breg, m.ireg, m.scale, m.breg_ofs_high, carries ? cls | 0x80 : cls);
    memop_freeregs(ia, lo, hi, &m);
    memop_invalidate_if_lastuse(ia, t1, t2, &m);
    bind_or_release(ia, t1, lo);
    bind_or_release(ia, t2, hi);
    drop_sources(ia, {s11, s12}, {t1, t2});
}

}  // namespace

void gen_op2_LLL(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand11,
                 OPINFO *soperand12, OPINFO *soperand21, OPINFO *soperand22, CattrT cattr)
{
    if (op == OPB_DIV || op == OPB_REM) {
        gen_div_LLL(ia, op, toperand1, toperand2, soperand11, soperand12, soperand21, soperand22, cattr);
        return;
    }
    if (op == OPB_MUL) {
        gen_mul_LLL(ia, toperand1, toperand2, soperand11, soperand12, soperand21, soperand22, cattr);
        return;
    }
    if (low_kind(op) < 0 && op != OPB_MAX && op != OPB_MIN)
        not_supported(op, "gen_op2_LLL");
    CattrT *slot = memop_slot_of(ia, cattr);
    if (low_kind(op) >= 0 && memop_is_folded_pair(ia, soperand11, slot) && is_commutative(op)) {
        std::swap(soperand11, soperand21);
        std::swap(soperand12, soperand22);
    }
    if (memop_is_folded_pair(ia, soperand11, slot))
        memop_unfold_long(ia, soperand11, soperand12, slot);
    if (memop_is_folded_pair(ia, soperand21, slot)) {
        if (low_kind(op) >= 0 && (present(toperand1) || present(toperand2))) {
            op_with_folded_pair(ia, op, toperand1, toperand2, soperand11, soperand12, soperand21, slot);
            return;
        }
        memop_unfold_long(ia, soperand21, soperand22, slot);
    }
    if (!present(toperand1) && !present(toperand2)) {
        drop_sources(ia, {soperand11, soperand12, soperand21, soperand22}, {});
        return;
    }
    // Only the low word wanted: the int operation on the low words.
    if (!present(toperand2) && op != OPB_MAX && op != OPB_MIN) {
        gen_op2_III(ia, op, toperand1, soperand11, soperand21, cattr);
        drop_sources(ia, {soperand12, soperand22}, {toperand1});
        return;
    }
    if (updates_frame_slots(ia, op, toperand1, toperand2, soperand11, soperand12, soperand21, soperand22)) {
        op_in_frame_slots(ia, op, toperand1, toperand2, soperand21, soperand22);
        drop_sources(ia, {soperand21, soperand22}, {toperand1, toperand2});
        return;
    }
    if (is_commutative(op) && is_imm_pair(soperand11, soperand12) && !is_imm_pair(soperand21, soperand22)) {
        std::swap(soperand11, soperand21);
        std::swap(soperand12, soperand22);
    }
    int lo = take(ia, soperand11, {soperand12, soperand21, soperand22});
    int hi = is_op_vacant(soperand12) ? gen_sign_extend(ia, lo, 0) : take(ia, soperand12, {soperand11, soperand21, soperand22});
    if (is_imm_pair(soperand21, soperand22)) {
        int32_t i1, i2;
        imm_pair(soperand21, soperand22, &i1, &i2);
        gen_op_gr8_i8(ia, op, lo, hi, i1, i2);
    } else if (low_kind(op) >= 0 && in_frame_slot(ia, soperand21) && in_frame_slot(ia, soperand22)) {
        // The second pair read in place from its frame slots: op lo, [low]; adc/sbb/op hi, [high].
        gen_arithmetic_gr_mm(ia, low_kind(op), R(lo), ESP, REG_NONE, 0,
                             local_disp(ia, static_cast<int>(soperand21->data.offset)), MEMCLASS_LOCAL_READ);
        gen_arithmetic_gr_mm(ia, high_kind(op), R(hi), ESP, REG_NONE, 0,
                             local_disp(ia, static_cast<int>(soperand22->data.offset)), MEMCLASS_LOCAL_READ);
    } else {
        int r21 = read(ia, soperand21);
        int r22 = is_op_vacant(soperand22) ? gen_sign_extend(ia, r21, 0) : read(ia, soperand22);
        gen_op_gr8_gr8(ia, op, lo, hi, r21, r22);
        if (r22 != r21)
            release(ia, r22);
        release(ia, r21);
    }
    bind_or_release(ia, toperand1, lo);
    bind_or_release(ia, toperand2, hi);
    drop_sources(ia, {soperand11, soperand12, soperand21, soperand22}, {toperand1, toperand2});
}

void gen_op1_LL(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1, OPINFO *soperand2,
                CattrT cattr)
{
    (void)cattr;
    if (op != OPU_NEG && op != OPU_ABS)
        not_supported(op, "gen_op1_LL");
    if (!present(toperand1) && !present(toperand2)) {
        drop_sources(ia, {soperand1, soperand2}, {});
        return;
    }
    if (is_imm_pair(soperand1, soperand2)) {
        int32_t i1, i2;
        imm_pair(soperand1, soperand2, &i1, &i2);
        gen_op_imm8(op, &i1, &i2);
        for (auto [t, v] : {std::pair<OPINFO *, int32_t>{toperand1, i1}, {toperand2, i2}}) {
            if (!present(t))
                continue;
            OPINFO c = raw_constant(v);
            gen_move_II(ia, t, &c, 1);
        }
        return;
    }
    int lo = take(ia, soperand1, {soperand2});
    int hi = is_op_vacant(soperand2) ? gen_sign_extend(ia, lo, 0) : take(ia, soperand2, {soperand1});
    if (present(toperand2))
        gen_op_gr8(ia, op, lo, hi);
    else
        gen_op_gr4(ia, op, lo, hi);
    bind_or_release(ia, toperand1, lo);
    bind_or_release(ia, toperand2, hi);
    drop_sources(ia, {soperand1, soperand2}, {toperand1, toperand2});
}

// ---------------------------------------------------------------------------------------
// Shifts

namespace {

void shift_pair_by_constant(INSTATTR *ia, int op, int lo, int hi, int c)
{
    int L = R(lo), H = R(hi);
    if (c == 0)
        return;
    switch (op) {
    case OPB_SHL:
        if (c < 32) {
            gen_shift8_gr_gr_i4(ia, gen_shld, H, L, c);
            gen_shift_gr_i4(ia, gen_shl, L, c);
        } else {
            gen_move_gr_gr(ia, H, L);
            gen_move_gr_i4(ia, L, 0);
            gen_shift_gr_i4(ia, gen_shl, H, c - 32);
        }
        break;
    case OPB_SHR:
    case OPB_USHR: {
        int kind = op == OPB_SHR ? gen_shr : gen_ushr;
        if (c < 32) {
            gen_shift8_gr_gr_i4(ia, gen_shrd, L, H, c);
            gen_shift_gr_i4(ia, kind, H, c);
        } else {
            gen_move_gr_gr(ia, L, H);
            if (op == OPB_SHR)
                gen_shift_gr_i4(ia, gen_shr, H, 31);
            else
                gen_move_gr_i4(ia, H, 0);
            gen_shift_gr_i4(ia, kind, L, c - 32);
        }
        break;
    }
    default:
        not_supported(op, "gen_op15_LLI");
    }
}

}  // namespace

void gen_op15_LLI(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1, OPINFO *soperand2,
                  OPINFO *soperand3, CattrT cattr)
{
    (void)cattr;
    if (!present(toperand1) && !present(toperand2)) {
        drop_sources(ia, {soperand1, soperand2, soperand3}, {});
        return;
    }
    int lo, hi;
    if (is_op_immediate(soperand3)) {
        int c = get_imm_int_op(soperand3) & 63;
        lo = take(ia, soperand1, {soperand2, soperand3});
        hi = is_op_vacant(soperand2) ? gen_sign_extend(ia, lo, 0) : take(ia, soperand2, {soperand1, soperand3});
        shift_pair_by_constant(ia, op, lo, hi, c);
    } else {
        // The pair outside ECX, then the count in ECX (a copy: the sequence masks it).
        lo = _set_wt_int_oprnd(ia, soperand1, 0x7B, 0x04, 0, 1);
        if (is_op_vacant(soperand2)) {
            hi = _alloc_int_reg(ia, 0x7B, 0x04);
            gen_move_gr_gr(ia, R(hi), R(lo));
            gen_shift_gr_i4(ia, gen_shr, R(hi), 31);
        } else {
            hi = _set_wt_int_oprnd(ia, soperand2, 0x7B, 0x04, 0, 1);
        }
        int cnt = _set_wt_int_oprnd(ia, soperand3, 0x04, 0, 0, 1);
        assert(R(cnt) == ECX && "sreg == ECX");
        gen_shift_gr8_gr(ia, op, lo, hi, cnt);
        release(ia, cnt);
    }
    bind_or_release(ia, toperand1, lo);
    bind_or_release(ia, toperand2, hi);
    drop_sources(ia, {soperand1, soperand2, soperand3}, {toperand1, toperand2});
}

// ---------------------------------------------------------------------------------------
// Compares

namespace {

// The three-way compare of two pairs into a newly claimed register.
int compare_pairs(INSTATTR *ia, OPINFO *s11, OPINFO *s12, OPINFO *s21, OPINFO *s22)
{
    int r11 = read(ia, s11);
    int r12 = is_op_vacant(s12) ? gen_sign_extend(ia, r11, 0) : read(ia, s12);
    int t;
    if (is_imm_pair(s21, s22)) {
        int32_t i1, i2;
        imm_pair(s21, s22, &i1, &i2);
        t = _alloc_int_reg(ia, 0x7F, 0);
        gen_cmp_gr_gr8_i8(ia, t, r11, r12, i1, i2);
    } else {
        int r21 = read(ia, s21);
        int r22 = is_op_vacant(s22) ? gen_sign_extend(ia, r21, 0) : read(ia, s22);
        t = _alloc_int_reg(ia, 0x7F, 0);
        gen_cmp_gr_gr8_gr8(ia, t, r11, r12, r21, r22);
        if (r22 != r21 && r22 != r12 && r22 != r11)
            release(ia, r22);
        if (r21 != r12 && r21 != r11)
            release(ia, r21);
    }
    if (r12 != r11)
        release(ia, r12);
    release(ia, r11);
    return t;
}

}  // namespace

void gen_cmp_ILL(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand11, OPINFO *soperand12, OPINFO *soperand21,
                 OPINFO *soperand22)
{
    int t = compare_pairs(ia, soperand11, soperand12, soperand21, soperand22);
    bind_or_release(ia, toperand, t);
    drop_sources(ia, {soperand11, soperand12, soperand21, soperand22}, {toperand});
}

namespace {

// The three jumps of a long branch condition: on the words compared first to the target, past
// the rest when those words already decide against the branch, on the other words to the
// target. 0: no such jump.
struct SplitJumps {
    int first, second, third;
    bool low_first;   // equality compares the low words first (they differ more often)
};

SplitJumps split_condition(int cond)
{
    switch (cond) {
    case JMP_EQ: return {0, JMP_NE, JMP_EQ, true};
    case JMP_NE: return {JMP_NE, 0, JMP_NE, true};
    case JMP_LT: return {JMP_LT, JMP_GT, JMP_BL, false};
    case JMP_LE: return {JMP_LT, JMP_GT, JMP_BE, false};
    case JMP_GT: return {JMP_GT, JMP_LT, JMP_AB, false};
    case JMP_GE: return {JMP_GT, JMP_LT, JMP_AE, false};
    }
    assert(0 && "a long branch condition");
    std::abort();
}

// One word of the first pair against the same word of the second: a register, a constant or
// (of one pair at most) a word of a folded long field or static.
struct Word {
    int reg = -1;
    int32_t imm = 0;
    const MEMOP_REGS *mem = nullptr;
    int32_t disp = 0;
};

// The first compare that reads the folded field is its null check: a registered fault site.
void compare_words(INSTATTR *ia, const Word &a, const Word &b, bool fault_site)
{
    const MEMOP_REGS *m = a.mem != nullptr ? a.mem : b.mem;
    bool closed = m != nullptr && fault_site && memop_fault_site_begin(ia, m);
    int32_t cls = m != nullptr ? m->mem_class & ~1 : 0;
    if (a.mem != nullptr && b.reg >= 0)
        gen_cmp_xmm_gr(ia, m->breg, m->ireg, m->scale, a.disp, R(b.reg), 4, cls);
    else if (a.mem != nullptr)
        gen_cmp_mm_imm(ia, m->breg, m->ireg, m->scale, a.disp, b.imm, 4, cls);
    else if (b.mem != nullptr)
        gen_cmp_gr_xmm(ia, R(a.reg), m->breg, m->ireg, m->scale, b.disp, 4, cls);
    else if (b.reg >= 0)
        _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, R(a.reg), R(b.reg), 4);
    else
        _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, R(a.reg), b.imm, 4);
    memop_fault_site_end(ia, closed);
}

// The words of a folded pair, read in place from `m`.
void folded_words(INSTATTR *ia, MEMOP_REGS *m, OPINFO *lo, CattrT *slot, int held, Word *w_lo, Word *w_hi)
{
    _memop_getregs(ia, m, lo, slot, 0x7F & ~held, held, 0x7F & ~held, held);
    assert(m->size == 8 && "memop->size == SZ_QWORD");
    w_lo->mem = w_hi->mem = m;
    w_lo->disp = m->offset;
    w_hi->disp = m->breg_ofs_high;
}

}  // namespace

void gen_cmp_CLL(INSTATTR *ia, int jmp_op, OPINFO *soperand11, OPINFO *soperand12, OPINFO *soperand21,
                 OPINFO *soperand22, int target_bb, int bbidx, int next_dfs, CattrT cattr)
{
    if (is_op_vacant(soperand12) && is_op_vacant(soperand22)) {
        // Two ints: the int compare and its branch.
        gen_cmp_II(ia, soperand11, soperand21, &jmp_op, cattr, 1);
        _TICK(ia, cattr, 3);
        if (target_bb == next_dfs) {
            jmp_op = reverse_jump(ia, jmp_op, bbidx, next_dfs);
            target_bb = ia->BB_tbl[bbidx]->fwd_entry[1];
        }
        gen_jmp_and_patch(ia, jmp_op, target_bb, bbidx, next_dfs, 0);
        return;
    }
    // A constant first pair against a variable one, or a register pair against a folded field
    // or static: the operands change places.
    CattrT *slot = memop_slot_of(ia, cattr);
    if (memop_is_folded_pair(ia, soperand11, slot) && memop_is_folded_pair(ia, soperand21, slot))
        memop_unfold_long(ia, soperand11, soperand12, slot);
    if ((is_imm_pair(soperand11, soperand12) && !is_imm_pair(soperand21, soperand22)) ||
        (memop_is_folded_pair(ia, soperand21, slot) && !is_imm_pair(soperand11, soperand12))) {
        std::swap(soperand11, soperand21);
        std::swap(soperand12, soperand22);
        jmp_op = reverse_jump_cond_for_operand(jmp_op);
    }
    Word a_lo, a_hi, b_lo, b_hi;
    MEMOP_REGS m;
    // (After the exchange a folded pair is the first one.)
    bool folded = memop_is_folded_pair(ia, soperand11, slot);
    if (!folded) {
        a_lo.reg = read(ia, soperand11);
        a_hi.reg = is_op_vacant(soperand12) ? gen_sign_extend(ia, a_lo.reg, 0) : read(ia, soperand12);
    }
    if (is_imm_pair(soperand21, soperand22)) {
        imm_pair(soperand21, soperand22, &b_lo.imm, &b_hi.imm);
    } else {
        b_lo.reg = read(ia, soperand21);
        b_hi.reg = is_op_vacant(soperand22) ? gen_sign_extend(ia, b_lo.reg, 0) : read(ia, soperand22);
    }
    if (folded)
        folded_words(ia, &m, soperand11, slot, b_lo.reg < 0 ? 0 : (1 << b_lo.reg | 1 << b_hi.reg), &a_lo, &a_hi);
    // Released now: they keep their values through the compares and jumps below, which claim
    // no register.
    std::vector<int> held;
    for (int r : {a_lo.reg, a_hi.reg, b_lo.reg, b_hi.reg})
        if (r >= 0 && std::find(held.begin(), held.end(), r) == held.end())
            held.push_back(r);
    for (int r : held)
        release(ia, r);
    if (folded) {
        memop_freeregs(ia, -1, -1, &m);
        memop_invalidate_if_lastuse(ia, nullptr, nullptr, &m);
    }
    drop_sources(ia, {soperand11, soperand12, soperand21, soperand22}, {});
    _TICK(ia, cattr, 3);
    // A branch to the block that follows is turned around, so that it jumps to the other one.
    if (target_bb == next_dfs) {
        assert(ia->BB_tbl[bbidx]->fwd_entry[1] == target_bb && "BB_tbl[bbidx]->fwd_entry[1] == target_bb");
        jmp_op = reverse_jump(ia, jmp_op, bbidx, next_dfs);
        target_bb = ia->BB_tbl[bbidx]->fwd_entry[1];
    }
    assert(target_bb != next_dfs && "target_bb != next_dfs");
    SplitJumps j = split_condition(jmp_op);
    const Word &a1 = j.low_first ? a_lo : a_hi, &b1 = j.low_first ? b_lo : b_hi;
    const Word &a2 = j.low_first ? a_hi : a_lo, &b2 = j.low_first ? b_hi : b_lo;
    Stretch stretch(ia);
    compare_words(ia, a1, b1, true);
    if (j.first != 0)
        gen_jmp_and_patch(ia, j.first, target_bb, bbidx, next_dfs, 0);
    Label skip;
    if (j.second != 0) {
        _load_lazy_registers(ia, 0, 0);
        skip.jump(ia, j.second);
    }
    compare_words(ia, a2, b2, false);
    if (j.first == 0) {
        // Equality: the skip lands on the branch's edge code (the write-backs the target wants,
        // which keep the flags) and then on the branch itself, which the unequal first words
        // leave untaken. The fall-through thus has one state, whichever path reached it: had
        // the skip gone past that code, its path would enter the next block with values the
        // state there takes for written back still only in registers.
        skip.place(ia);
        gen_jmp_and_patch(ia, j.third, target_bb, bbidx, next_dfs, 0);
        return;
    }
    gen_jmp_to_block_linkage(ia, j.third, bbidx);
    skip.place(ia);
}

// ---------------------------------------------------------------------------------------
// Multiplication, division, remainder

namespace {

// The first long operand as writable copies in EAX (low) and EDX (high).
void pair_into_eax_edx(INSTATTR *ia, OPINFO *lo, OPINFO *hi)
{
    int a = _set_wt_int_oprnd(ia, lo, 0x01, 0x02, 0, 1);
    int d;
    if (is_op_vacant(hi)) {
        d = _alloc_int_reg(ia, 0x02, 0x01);
        gen_cdq(ia);
    } else {
        d = _set_wt_int_oprnd(ia, hi, 0x02, 0x01, 0, 1);
    }
    assert((R(a) == EAX) && (R(d) == EDX) && "(treg1 == EAX) && (treg2 == EDX)");
    (void)a;
    (void)d;
}

// A word of the second operand in a register other than EAX and EDX.
int outside_eax_edx(INSTATTR *ia, OPINFO *op) { return _set_rd_int_oprnd(ia, op, 0x7C, 0x03, 0); }

// The pushes of a helper's four argument words: first operand EDX:EAX, second s2:s1.
void push_operands(INSTATTR *ia, int s1, int s2)
{
    _gen_push(ia, R(s2));
    _gen_push(ia, R(s1));
    _gen_push(ia, EDX);
    _gen_push(ia, EAX);
}

void call_helper(INSTATTR *ia, int helper, int arg_bytes)
{
    _gen_call(ia, helper);
    _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, arg_bytes, 4);
}

void bind_result(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2)
{
    bind_or_release(ia, toperand1, iEAX);
    bind_or_release(ia, toperand2, iEDX);
}

// A long times a constant whose high word is 0 or -1 (k = k1 as unsigned, or k1 - 2^32), inline:
// the product's low 64 bits are lo * k1 (unsigned) plus, in the high word, hi * k1 (and - lo
// for a negative k).
void mul_by_constant(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1, OPINFO *soperand2,
                     int32_t k1, int32_t k2)
{
    pair_into_eax_edx(ia, soperand1, soperand2);
    int w = _alloc_int_reg(ia, 0x7C, 0x03);
    gen_mul_gr_i4(ia, R(w), EDX, k1);
    if (k2 == -1)
        gen_arithmetic_gr_gr(ia, gen_sub, R(w), EAX);
    gen_move_gr_i4(ia, EDX, k1);
    gen_umul_gr(ia, EDX);
    gen_arithmetic_gr_gr(ia, gen_add, EDX, R(w));
    release(ia, w);
    bind_result(ia, toperand1, toperand2);
    drop_sources(ia, {soperand1, soperand2}, {toperand1, toperand2});
}

}  // namespace

void gen_mul_LLI(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1, OPINFO *soperand2,
                 OPINFO *soperand3, CattrT cattr)
{
    if (!present(toperand1) && !present(toperand2)) {
        drop_sources(ia, {soperand1, soperand2, soperand3}, {});
        return;
    }
    if (!present(toperand2)) {
        // The low word of the product is the low words' product.
        gen_op2_III(ia, OPB_MUL, toperand1, soperand1, soperand3, cattr);
        drop_sources(ia, {soperand2}, {toperand1});
        return;
    }
    if (is_op_vacant(soperand2)) {
        // Two ints: the one-operand signed multiply gives the whole product.
        _set_wt_int_oprnd(ia, soperand1, 0x01, 0x02, 0, 1);
        _alloc_int_reg(ia, 0x02, 0x01);
        int f = outside_eax_edx(ia, soperand3);
        gen_imul_gr(ia, R(f));
        release(ia, f);
        bind_result(ia, toperand1, toperand2);
        drop_sources(ia, {soperand1, soperand3}, {toperand1, toperand2});
        return;
    }
    pair_into_eax_edx(ia, soperand1, soperand2);
    int f = outside_eax_edx(ia, soperand3);
    int w = _alloc_int_reg(ia, 0x7C & ~(1 << f), 0x03);
    {
        // A factor of 0 .. 2^31-1 multiplies the pair unsigned: lo * f, and hi * f into the high
        // word (one mul when the high word is 0). A negative factor: the run-time helper with
        // the factor widened to a long.
        Stretch st(ia);
        Label helper, end, high_zero;
        bool constant = is_op_immediate(soperand3);
        if (!constant) {
            _gen_ARITHMETIC_xgr_xgr(ia, gen_test, R(f), R(f), 4);
            helper.jump(ia, JMP_LT);
        }
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EDX, EDX, 4);
        high_zero.jump(ia, JMP_EQ);
        _gen_move_gr_gr(ia, R(w), EAX);
        _gen_move_gr_gr(ia, EAX, EDX);
        _gen_umul_gr(ia, R(f));
        _gen_xchg_gr_gr(ia, EAX, R(w));
        _gen_umul_gr(ia, R(f));
        _gen_ARITHMETIC_xgr_xgr(ia, gen_add, EDX, R(w), 4);
        end.jump(ia, JMP_UNCOND);
        high_zero.place(ia);
        _gen_umul_gr(ia, R(f));
        if (!constant) {
            end.jump(ia, JMP_UNCOND);
            helper.place(ia);
            _gen_push_imm(ia, -1);
            _gen_push(ia, R(f));
            _gen_push(ia, EDX);
            _gen_push(ia, EAX);
            call_helper(ia, HELPER_LL_MUL, 16);
        }
        end.place(ia);
    }
    release(ia, w);
    release(ia, f);
    bind_result(ia, toperand1, toperand2);
    drop_sources(ia, {soperand1, soperand2, soperand3}, {toperand1, toperand2});
}

void gen_mul_LLL(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand11, OPINFO *soperand12,
                 OPINFO *soperand21, OPINFO *soperand22, CattrT cattr)
{
    if (!present(toperand1) && !present(toperand2)) {
        drop_sources(ia, {soperand11, soperand12, soperand21, soperand22}, {});
        return;
    }
    if (!present(toperand2)) {
        // The low word of the product is the low word of the low words' product.
        gen_op2_III(ia, OPB_MUL, toperand1, soperand11, soperand21, cattr);
        drop_sources(ia, {soperand12, soperand22}, {toperand1});
        return;
    }
    if (is_imm_pair(soperand11, soperand12) && !is_imm_pair(soperand21, soperand22)) {
        std::swap(soperand11, soperand21);
        std::swap(soperand12, soperand22);
    }
    if (is_imm_pair(soperand21, soperand22)) {
        int32_t k1, k2;
        imm_pair(soperand21, soperand22, &k1, &k2);
        if (k2 == 0 || k2 == -1) {
            mul_by_constant(ia, toperand1, toperand2, soperand11, soperand12, k1, k2);
            return;
        }
    }
    // A factor that is an int: the long-by-int multiply.
    if (is_op_vacant(soperand22)) {
        gen_mul_LLI(ia, toperand1, toperand2, soperand11, soperand12, soperand21, cattr);
        return;
    }
    if (is_op_vacant(soperand12)) {
        gen_mul_LLI(ia, toperand1, toperand2, soperand21, soperand22, soperand11, cattr);
        return;
    }
    pair_into_eax_edx(ia, soperand11, soperand12);
    int s1 = outside_eax_edx(ia, soperand21);
    int s2 = outside_eax_edx(ia, soperand22);
    {
        // Both high words 0: one unsigned mul. Otherwise the helper (it keeps every register
        // but EAX and EDX).
        Stretch s(ia);
        Label call, end;
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, R(s2), R(s2), 4);
        call.jump(ia, JMP_NE);
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EDX, EDX, 4);
        call.jump(ia, JMP_NE);
        _gen_umul_gr(ia, R(s1));
        end.jump(ia, JMP_UNCOND);
        call.place(ia);
        push_operands(ia, s1, s2);
        call_helper(ia, HELPER_LL_MUL, 16);
        end.place(ia);
    }
    if (s2 != s1)
        release(ia, s2);
    release(ia, s1);
    bind_result(ia, toperand1, toperand2);
    drop_sources(ia, {soperand11, soperand12, soperand21, soperand22}, {toperand1, toperand2});
}

namespace {

// A constant divisor of 1 or -1: a move or a negation for the quotient, 0 for the remainder.
void divide_by_unit(INSTATTR *ia, int op, int32_t d, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1,
                    OPINFO *soperand2, CattrT cattr)
{
    if (op == OPB_REM) {
        OPINFO zero = raw_constant(0);
        for (OPINFO *t : {toperand1, toperand2})
            if (present(t))
                gen_move_II(ia, t, &zero, 1);
        drop_sources(ia, {soperand1, soperand2}, {toperand1, toperand2});
        return;
    }
    if (d == -1) {
        gen_op1_LL(ia, OPU_NEG, toperand1, toperand2, soperand1, soperand2, cattr);
        return;
    }
    int lo = take(ia, soperand1, {soperand2});
    int hi = is_op_vacant(soperand2) ? gen_sign_extend(ia, lo, 0) : take(ia, soperand2, {soperand1});
    bind_or_release(ia, toperand1, lo);
    bind_or_release(ia, toperand2, hi);
    drop_sources(ia, {soperand1, soperand2}, {toperand1, toperand2});
}

}  // namespace

void gen_div_LLL(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand11, OPINFO *soperand12,
                 OPINFO *soperand21, OPINFO *soperand22, CattrT cattr)
{
    assert((op == OPB_DIV || op == OPB_REM) && "op == OPB_REM");
    if (is_imm_pair(soperand21, soperand22)) {
        int32_t d1, d2;
        imm_pair(soperand21, soperand22, &d1, &d2);
        int64_t d = pair_value(d1, d2);
        if (d == 0) {
            gen_test_and_throw_exception(ia, JMP_UNCOND, CMP_NONE, 0, 0, 0, 0, EXCEPTION_DIV0, 0, 0);
            drop_sources(ia, {soperand11, soperand12}, {});
            return;
        }
        if (d == 1 || d == -1) {
            divide_by_unit(ia, op, static_cast<int32_t>(d), toperand1, toperand2, soperand11, soperand12, cattr);
            return;
        }
        if ((d2 == 0 && d1 > 0) || (d2 == -1 && d1 < 0)) {
            OPINFO divisor = raw_constant(d1);
            gen_div_LLI(ia, op, toperand1, toperand2, soperand11, soperand12, &divisor, cattr);
            return;
        }
    }
    pair_into_eax_edx(ia, soperand11, soperand12);
    int s1 = outside_eax_edx(ia, soperand21);
    int s2 = is_op_vacant(soperand22) ? gen_sign_extend(ia, s1, 0) : outside_eax_edx(ia, soperand22);
    {
        Stretch s(ia);
        Label helper, check, end;
        // Both values below 2^32 (high words 0): one unsigned div. A zero divisor with a zero
        // dividend high word faults in the div, which the run time raises as "/ by zero".
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, R(s2), R(s2), 4);
        helper.jump(ia, JMP_NE);
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EDX, EDX, 4);
        check.jump(ia, JMP_NE);
        _gen_udiv_gr(ia, R(s1));
        if (op == OPB_REM)
            _gen_move_gr_gr(ia, EAX, EDX);
        _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, EDX, EDX, 4);
        end.jump(ia, JMP_UNCOND);
        check.place(ia);
        _gen_test_and_throw_exception(ia, JMP_EQ, ZERO_TEST, R(s1), 0, 0, 4, EXCEPTION_DIV0, 0, 0);
        helper.place(ia);
        push_operands(ia, s1, s2);
        call_helper(ia, op == OPB_DIV ? HELPER_LL_DIV : HELPER_LL_REM, 16);
        end.place(ia);
    }
    if (s2 != s1)
        release(ia, s2);
    release(ia, s1);
    bind_result(ia, toperand1, toperand2);
    drop_sources(ia, {soperand11, soperand12, soperand21, soperand22}, {toperand1, toperand2});
}

void gen_div_LLI(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1, OPINFO *soperand2,
                 OPINFO *soperand3, CattrT cattr)
{
    assert((op == OPB_DIV || op == OPB_REM) && "op == OPB_REM");
    if (is_op_rawimmediate(soperand3)) {
        int32_t d = get_imm_int_op(soperand3);
        assert(d != 0 && "imm != 0");
        if (d == 1 || d == -1) {
            divide_by_unit(ia, op, d, toperand1, toperand2, soperand1, soperand2, cattr);
            return;
        }
    }
    pair_into_eax_edx(ia, soperand1, soperand2);
    int s = -1;
    bool want_hi = present(toperand2);
    {
        Stretch st(ia);
        Label general, end;
        if (is_op_rawimmediate(soperand3)) {
            // 0 <= dividend < 2^31: a multiply by the divisor's reciprocal.
            int32_t d = get_imm_int_op(soperand3);
            s = _alloc_int_reg(ia, 0x7C, 0x03);
            int w = (op == OPB_REM || d < 0) ? _alloc_int_reg(ia, 0x7C & ~(1 << s), 0x03) : -1;
            _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EDX, EDX, 4);
            general.jump(ia, JMP_NE);
            _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EAX, EAX, 4);
            general.jump(ia, JMP_SIGN);
            int shift;
            int32_t m = magic4(d, &shift);
            if (w >= 0)
                _gen_move_gr_gr(ia, R(w), EAX);
            _gen_move_gr_i4(ia, EDX, m);
            _gen_umul_gr(ia, EDX);
            if (d < 0)
                _gen_ARITHMETIC_xgr_xgr(ia, gen_sub, EDX, R(w), 4);
            if (shift != 0)
                _gen_SHIFT_gr_i4(ia, gen_shr, EDX, shift);
            _gen_move_gr_gr(ia, EAX, EDX);
            _gen_ARITHMETIC_xgr_i4(ia, gen_add2, EDX, INT32_MIN, 4);
            _gen_ARITHMETIC_xgr_i4(ia, gen_adc, EAX, 0, 4);
            if (op == OPB_REM) {
                _gen_mul_gr_i4(ia, EAX, EAX, d);
                _gen_ARITHMETIC_xgr_xgr(ia, gen_sub, R(w), EAX, 4);
                _gen_move_gr_gr(ia, EAX, R(w));
            }
            if (want_hi)
                _gen_cdq(ia);
            end.jump(ia, JMP_UNCOND);
            general.place(ia);
            _gen_move_gr_i4(ia, R(s), d);
            if (w >= 0)
                release(ia, w);
        } else {
            // An int divisor in a register: one idiv when the quotient fits in 32 bits, that is
            // when the dividend's high word (unsigned) is below half the divisor's magnitude.
            // The magnitude of 0x80000000 is 2^31: the halving is logical, so its bound is
            // 0x40000000. Zero divisors and negative dividends take the helper.
            s = outside_eax_edx(ia, soperand3);
            int w = _alloc_int_reg(ia, 0x7C & ~(1 << s), 0x03);
            Label positive;
            _gen_move_gr_gr(ia, R(w), R(s));
            _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, R(w), 0, 4);
            positive.jump(ia, JMP_GE);
            _gen_neg_gr(ia, R(w));
            positive.place(ia);
            _gen_SHIFT_gr_i4(ia, gen_ushr, R(w), 1);
            _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, EDX, R(w), 4);
            general.jump(ia, JMP_AE);
            release(ia, w);
            _gen_div_gr(ia, R(s));
            if (op == OPB_REM)
                _gen_move_gr_gr(ia, EAX, EDX);
            if (want_hi)
                _gen_cdq(ia);
            end.jump(ia, JMP_UNCOND);
            general.place(ia);
        }
        _gen_test_and_throw_exception(ia, JMP_EQ, ZERO_TEST, R(s), 0, 0, 4, EXCEPTION_DIV0, 0, 0);
        _gen_push(ia, R(s));
        call_helper(ia, op == OPB_DIV ? HELPER_LI_DIV : HELPER_LI_REM, 4);
        end.place(ia);
    }
    release(ia, s);
    bind_result(ia, toperand1, toperand2);
    drop_sources(ia, {soperand1, soperand2, soperand3}, {toperand1, toperand2});
}

// ---------------------------------------------------------------------------------------
// Widening and narrowing

namespace {

// One word into a target: the int move for locals and constants, else the source's register.
void move_word(INSTATTR *ia, OPINFO *t, OPINFO *s)
{
    if (is_op_local(s) || is_op_immediate(s)) {
        gen_move_II(ia, t, s, 1);
        return;
    }
    int r = take(ia, s, {});
    _assoc_int_oprnd(ia, t, r, 0, 0);
}

}  // namespace

void gen_I2L(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand)
{
    if (is_op_immediate(soperand)) {
        int32_t v = get_imm_int_op(soperand);
        OPINFO hi = raw_constant(v < 0 ? -1 : 0), lo = raw_constant(v);
        if (present(toperand2))
            gen_move_II(ia, toperand2, &hi, 1);
        if (present(toperand1))
            gen_move_II(ia, toperand1, &lo, 1);
        return;
    }
    if (!present(toperand2)) {
        if (present(toperand1))
            move_word(ia, toperand1, soperand);
        else
            drop_sources(ia, {soperand}, {});
        return;
    }
    int lo = take(ia, soperand, {});
    int hi = gen_sign_extend(ia, lo, 0);
    bind_or_release(ia, toperand1, lo);
    bind_or_release(ia, toperand2, hi);
    drop_sources(ia, {soperand}, {toperand1, toperand2});
}

void gen_L2I(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2)
{
    if (present(toperand))
        move_word(ia, toperand, soperand1);
    else
        drop_sources(ia, {soperand1}, {});
    drop_sources(ia, {soperand2}, {toperand});
}
