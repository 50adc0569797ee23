// Float and double moves, and the loads and stores of the x87 top that calls and returns
// need (see gen_float_ops.h).
#include "gen_float_ops.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "gen_conv_ops.h"
#include "gen_cs_int.h"
#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_mem_ops.h"
#include "gen_memoperand.h"
#include "gen_native_code.h"
#include "gen_switch.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_regmgr.h"
#include "jit_stack.h"
#include "x87_stack.h"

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
    // Read by its own type: a float constant handed to a double in place of its widening is
    // widened here (exactly).
    bool own_double = op->dtype == DATA_DOUBLE;
    std::memcpy(w, reinterpret_cast<const void *>(op->data.offset), own_double ? 8 : 4);
    if (own_double == (is_double != 0))
        return;
    if (is_double) {
        float f;
        std::memcpy(&f, w, 4);
        double d = f;
        std::memcpy(w, &d, 8);
    } else {
        double d;
        std::memcpy(&d, w, 8);
        float f = static_cast<float>(d);
        w[1] = 0;
        std::memcpy(w, &f, 4);
    }
}

int source_width(const OPINFO *op) { return op->dtype == DATA_DOUBLE; }

namespace {

// A source local at its last use leaves its register, unless the quadruple just wrote any of
// its words: the target's binding has forgotten every register overlapping the target, and the
// register it bound holds the target's new value, which forgetting the source would lose.
void forget_if_lastuse(INSTATTR *ia, OPINFO *op, const OPINFO *toperand)
{
    if (op == nullptr || !is_op_local(op) || !is_op_lastuse(op))
        return;
    if (toperand != nullptr && is_op_local(toperand) && x87_locals_overlap(toperand, op))
        return;
    x87_forget_local(ia, static_cast<int>(op->data.offset), op->dtype == DATA_DOUBLE);
}

}  // namespace

namespace {

// The method's arithmetic runs under the control word of its precision (gen_fp_decide_precision),
// loaded once where the method is entered; the caller's word is kept in a frame word of its own
// and loaded again for the calls the method makes and where it returns.
void emit_control_word_access(INSTATTR *ia, uint8_t modrm)
{
    // fnstcw (modrm 0xBC) or fldcw (0xAC) of [esp + disp32]
    _gen_addr1(ia, 0xD9);
    _gen_addr1(ia, modrm);
    _gen_addr1(ia, 0x24);
    _gen_addr(ia, static_cast<uint32_t>(caller_control_word_disp(ia)));
}

int method_mode(INSTATTR *ia) { return ia->status & SINGLE_PRECISION_METHOD ? FLOAT_PRECISION_OP : DOUBLE_PRECISION_OP; }

bool method_word_in_force(INSTATTR *ia) { return (ia->status & (DOUBLE_PRECISION_OP | FLOAT_PRECISION_OP)) != 0; }

void enter_precision_run(INSTATTR *ia)
{
    if (method_word_in_force(ia))
        return;
    if (!(ia->status & SAVES_CONTROL_WORD)) {
        gen_give_up(ia, "float arithmetic in a method that keeps no control word");
        return;
    }
    x87_set_method_word(ia);
}

bool is_compare_branch_or_goto(int opc)
{
    switch (opc) {
    case OPC_ICMP1: case OPC_ICMP2: case OPC_ACMP1: case OPC_ACMP2: case OPC_FCMP_BRANCH: case OPC_DCMP_BRANCH:
    case OPC_LCMP_BRANCH: case 132 /* operation and branch on its result */: case OPC_GOTO:
        return true;
    default:
        return false;
    }
}

// The quadruple after (step 1) or before (step -1) `slot` in the current block, or null.
CattrT *neighbour(INSTATTR *ia, CattrT *slot, int step)
{
    if (ia->BB_tbl == nullptr)
        return nullptr;
    BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
    for (CattrT *p = slot + step; p >= bb->ca_table && p < bb->ca_table + bb->n_code; p += step)
        if (!Get_REMOVED(*p))
            return p;
    return nullptr;
}

// The calls of java/lang/Math (and of java/lang/StrictMath where its result is the same) that
// are computed inline: `op` is the floating operation, or CONV_ROUND for round. The argument
// copy and the invocation are of the types of the signature.
struct InlinedMath {
    const char *name;
    const char *signature;
    int op;
    bool strict_too;   // StrictMath's method has the same (exact) result
    int copy_opc, call_opc;
    bool keeps_x87;    // works on the x87 stack without calling out or faulting
    int n_args = 1;    // argument copies directly before the invocation
};

constexpr InlinedMath inlined_math[] = {
    {"sqrt", "(D)D", 33, true, OPC_DARGCOPY, OPC_DINVOKE, true},
    {"abs", "(D)D", 23, true, OPC_DARGCOPY, OPC_DINVOKE, true},
    {"abs", "(F)F", 23, true, OPC_FARGCOPY, OPC_FINVOKE, true},
    {"floor", "(D)D", 35, true, OPC_DARGCOPY, OPC_DINVOKE, true},
    {"ceil", "(D)D", 34, true, OPC_DARGCOPY, OPC_DINVOKE, true},
    {"sin", "(D)D", 25, false, OPC_DARGCOPY, OPC_DINVOKE, false},
    {"cos", "(D)D", 26, false, OPC_DARGCOPY, OPC_DINVOKE, false},
    {"tan", "(D)D", 27, false, OPC_DARGCOPY, OPC_DINVOKE, false},
    {"round", "(D)J", CONV_ROUND, true, OPC_DARGCOPY, OPC_LINVOKE, false},
    {"round", "(F)I", CONV_ROUND, true, OPC_FARGCOPY, OPC_IINVOKE, false},
    {"max", "(DD)D", OPB_MAX, true, OPC_DARGCOPY, OPC_DINVOKE, true, 2},
    {"min", "(DD)D", OPB_MIN, true, OPC_DARGCOPY, OPC_DINVOKE, true, 2},
    {"max", "(FF)F", OPB_MAX, true, OPC_FARGCOPY, OPC_FINVOKE, true, 2},
    {"min", "(FF)F", OPB_MIN, true, OPC_FARGCOPY, OPC_FINVOKE, true, 2},
};

// The inlined method that the static call `ca`, resolved at compile time, invokes, or null.
const InlinedMath *inlined_math_call(CattrT ca)
{
    int opc = Get_OPC(ca);
    if ((opc != OPC_DINVOKE && opc != OPC_FINVOKE && opc != OPC_IINVOKE && opc != OPC_LINVOKE) || Is_UnResolve(ca))
        return nullptr;
    auto *mb = static_cast<MethodBlock *>(QUAD(ca).imm.ptr);
    if (mb == nullptr || mb->member.clazz == nullptr || !(mb->member.access & ACC_STATIC))
        return nullptr;
    const char *cl = mb->member.clazz->name;
    if (cl == nullptr || mb->member.name == nullptr || mb->member.signature == nullptr)
        return nullptr;
    bool math = std::strcmp(cl, "java/lang/Math") == 0, strict = std::strcmp(cl, "java/lang/StrictMath") == 0;
    if (!math && !strict)
        return nullptr;
    for (const InlinedMath &m : inlined_math)
        if ((math || m.strict_too) && m.call_opc == opc && std::strcmp(mb->member.name, m.name) == 0 &&
            std::strcmp(mb->member.signature, m.signature) == 0)
            return &m;
    return nullptr;
}

// The argument copies and the invocation of a Math call computed inline: the copies directly
// before the call, in argument order (answered in copies[] and *call for any of the slots).
const InlinedMath *inline_math_site(INSTATTR *ia, CattrT *slot, CattrT *copies[2], CattrT **call)
{
    auto is_copy = [](int opc) { return opc == OPC_DARGCOPY || opc == OPC_FARGCOPY; };
    auto is_call = [](int opc) {
        return opc == OPC_DINVOKE || opc == OPC_FINVOKE || opc == OPC_IINVOKE || opc == OPC_LINVOKE;
    };
    CattrT *k = slot;
    for (int step = 0; k != nullptr && is_copy(Get_OPC(*k)) && step < 2; step++)
        k = neighbour(ia, k, 1);
    if (k == nullptr || !is_call(Get_OPC(*k)))
        return nullptr;
    const InlinedMath *m = inlined_math_call(*k);
    if (m == nullptr)
        return nullptr;
    CattrT *c = k;
    bool slot_seen = slot == k;
    for (int a = m->n_args - 1; a >= 0; a--) {
        c = neighbour(ia, c, -1);
        if (c == nullptr || static_cast<int>(Get_OPC(*c)) != m->copy_opc)
            return nullptr;
        copies[a] = c;
        slot_seen |= c == slot;
    }
    if (!slot_seen)
        return nullptr;
    *call = k;
    return m;
}

// Quadruples that neither call, fault nor leave the method, and leave the x87 stack as they
// found it or work on it through this model.
bool keeps_x87_values(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    switch (opc) {
    case OPC_FOP2: case OPC_DOP2: case OPC_FOP1: case OPC_DOP1: case OPC_FCMP: case OPC_DCMP:
    case OPC_FMOVE: case OPC_DMOVE: case OPC_F2D: case OPC_D2F: case OPC_I2F: case OPC_I2D:
    case OPC_IOP1: case OPC_IMOVE: case OPC_AMOVE: case OPC_EMOVE:
        return true;
    case OPC_IOP2: {
        int op = ca->u.h.idx1;
        return op == OPB_ADD || op == OPB_SUB || op == OPB_MUL || op == OPB_AND || op == OPB_OR || op == OPB_XOR ||
               op == OPB_SHL || op == OPB_SHR || op == OPB_USHR;
    }
    case OPC_IDIVREM: {
        // By a constant other than 0: shifts or a multiplication by the reciprocal, which neither
        // call nor fault.
        const data_unit *d = src2_cattr(ca);
        switch (Get_memclass_dunit(d)) {
        case MC_POS_LITERAL: case MC_NEG_LITERAL: return d->unit.d.data != 0;
        case MC_IdxLITERAL: return Get_type_dunit(d) == TP_INT && QUAD(ca).imm.imm32 != 0;
        default: return false;
        }
    }
    case OPC_DARGCOPY: case OPC_FARGCOPY: case OPC_DINVOKE: case OPC_FINVOKE: {
        CattrT *copies[2], *call;
        const InlinedMath *m = inline_math_site(ia, slot, copies, &call);
        return m != nullptr && m->keeps_x87;
    }
    case OPC_OTHER:
        return Get_OTHERS_OP(ca) == OTHERS_OP_BREAKPOINT || Get_OTHERS_OP(ca) == OTHERS_OP_NOP;
    case OPC_FRETURN: case OPC_DRETURN:
        return true;   // x87_return_value
    // Element, length and field accesses and bound checks: they may fault, but the throw paths
    // (the fault entry, the check stubs) empty the x87 stack before anything else runs, and a
    // handler is entered with an empty stack and reads the locals from their frame slots.
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD: case OPC_AALOAD: case OPC_EALOAD:
    case OPC_IASTORE: case OPC_LASTORE: case OPC_FASTORE: case OPC_DASTORE: case OPC_EASTORE:
    case OPC_ARRAYLENGTH: case OPC_SIZECHECK: case OPC_SIZECHECK_RANGE: case OPC_ELEMENT_ADDRESS:
        return true;
    case OPC_IGETFIELD: case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD: case OPC_AGETFIELD:
    case OPC_IPUTFIELD: case OPC_LPUTFIELD: case OPC_FPUTFIELD: case OPC_DPUTFIELD: case OPC_APUTFIELD:
    case OPC_IGETSTATIC: case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC: case OPC_AGETSTATIC:
    case OPC_IPUTSTATIC: case OPC_LPUTSTATIC: case OPC_FPUTSTATIC: case OPC_DPUTSTATIC: case OPC_APUTSTATIC:
        return !Is_UnResolve(ca);   // an unresolved one calls the resolver
    default:
        return is_compare_branch_or_goto(opc);
    }
}

}  // namespace

void x87_enter_method_word(INSTATTR *ia)
{
    if (!(ia->status & SAVES_CONTROL_WORD))
        return;
    bool closed = close_fp_scope(ia);
    emit_control_word_access(ia, 0xBC);   // fnstcw: the caller's word
    ia->status &= ~static_cast<INST_STATUS>(FLOAT_PRECISION_OP | EXTENDED_PRECISION_OP | DOUBLE_PRECISION_OP);
    gen_fp_set_mode(ia, method_mode(ia));
    reopen_fp_scope(ia, closed);
}

void x87_restore_caller_word(INSTATTR *ia)
{
    if (!(ia->status & SAVES_CONTROL_WORD) || !method_word_in_force(ia))
        return;
    bool closed = close_fp_scope(ia);
    emit_control_word_access(ia, 0xAC);   // fldcw: the caller's word
    ia->status &= ~static_cast<INST_STATUS>(FLOAT_PRECISION_OP | EXTENDED_PRECISION_OP | DOUBLE_PRECISION_OP);
    reopen_fp_scope(ia, closed);
}

void x87_set_method_word(INSTATTR *ia)
{
    if (!(ia->status & SAVES_CONTROL_WORD) || method_word_in_force(ia))
        return;
    bool closed = close_fp_scope(ia);
    // Whatever word is in force (a callee's, the dispatch's) is replaced.
    ia->status &= ~static_cast<INST_STATUS>(FLOAT_PRECISION_OP | EXTENDED_PRECISION_OP | DOUBLE_PRECISION_OP);
    ia->status |= EXTENDED_PRECISION_OP;
    gen_fp_set_mode(ia, method_mode(ia));
    reopen_fp_scope(ia, closed);
}

void x87_block_start(INSTATTR *ia)
{
    ia->status &= ~static_cast<INST_STATUS>(FLOAT_PRECISION_OP | EXTENDED_PRECISION_OP | DOUBLE_PRECISION_OP);
    if (ia->status & SAVES_CONTROL_WORD)
        ia->status |= static_cast<INST_STATUS>(method_mode(ia));
}

void x87_handler_entry(INSTATTR *ia)
{
    ia->status &= ~static_cast<INST_STATUS>(FLOAT_PRECISION_OP | EXTENDED_PRECISION_OP | DOUBLE_PRECISION_OP);
    x87_set_method_word(ia);
}

namespace {

// Quadruples during which code outside the method runs with the caller's control word: the
// invocations that are not computed inline, class initialisation and a throw (which may leave
// the method).
bool runs_foreign_code(INSTATTR *ia, CattrT *slot)
{
    switch (Get_OPC(*slot)) {
    case OPC_IINVOKE: case OPC_LINVOKE: case OPC_FINVOKE: case OPC_DINVOKE: case OPC_AINVOKE: case OPC_VINVOKE:
    case OPC_ANYINVOKE: {
        CattrT *copies[2], *call;
        return inline_math_site(ia, slot, copies, &call) == nullptr;
    }
    case OPC_CLSINIT: case OPC_ATHROW:
        return true;
    default:
        return false;
    }
}

// Whether quadruple `ca` computes under the method's control word.
bool uses_method_word(CattrT *slot)
{
    switch (Get_OPC(*slot)) {
    case OPC_FOP1: case OPC_DOP1: case OPC_FOP2: case OPC_DOP2:
        return true;
    default:
        return inlined_math_call(*slot) != nullptr;
    }
}

// Whether some quadruple of the method computes under the method's control word.
bool method_uses_own_word(INSTATTR *ia)
{
    MinfoT *m = ia->minfo;
    if (m == nullptr || ia->BB_tbl == nullptr)
        return false;
    for (int b = 0; b < m->n_bb; b++) {
        BBattrT *bb = ia->BB_tbl[b];
        // (an unreachable block keeps its bytecode entries, which are no quadruples)
        if (bb == nullptr || bb->ca_table == nullptr || Is_unreach_bbattr(bb))
            continue;
        for (uint32_t k = 0; k < bb->n_code; k++)
            if (!Get_REMOVED(bb->ca_table[k]) && uses_method_word(&bb->ca_table[k]))
                return true;
    }
    return false;
}

}  // namespace

void add_impact_fp_precision(INSTATTR *) {}

// A float-only method would run under 24 bits, but a float result in the subnormal range would
// then be rounded twice (to 24 bits, then to the fewer bits of its subnormal form), which the
// language does not allow; 53 bits round every float result exactly once more than the store
// does, which cannot change it (53 >= 2 * 24 + 2). Every method's runs are double precision.
int gen_fp_decide_precision(INSTATTR *ia)
{
    ia->status &= ~static_cast<INST_STATUS>(IS_STRICT_FP | FLOAT_PRECISION_OP | EXTENDED_PRECISION_OP |
                                            DOUBLE_PRECISION_OP | SINGLE_PRECISION_METHOD | SAVES_CONTROL_WORD);
    if (method_uses_own_word(ia))
        ia->status |= SAVES_CONTROL_WORD;
    if (is_strict_method(ia))
        ia->status |= IS_STRICT_FP;
    else
        add_impact_fp_precision(ia);
    return DOUBLE_PRECISION_OP;
}

void gen_fp_set_mode(INSTATTR *ia, int new_mode)
{
    if (ia->status & IS_STRICT_FP)
        new_mode = DOUBLE_PRECISION_OP;   // rounds explicitly, always under 53 bits
    INST_STATUS current = ia->status & (FLOAT_PRECISION_OP | EXTENDED_PRECISION_OP | DOUBLE_PRECISION_OP);
    int wanted = new_mode == 0 ? static_cast<int>(DOUBLE_PRECISION_OP) : new_mode;
    if (current == static_cast<INST_STATUS>(wanted))
        return;
    // The run time's control words: 53-bit precision at 0, 24-bit at 4, both rounding to nearest.
    _gen_fldcw_mm(ia, wanted == FLOAT_PRECISION_OP ? 4 : 0);
    if (new_mode != 0) {
        ia->status &= ~static_cast<INST_STATUS>(FLOAT_PRECISION_OP | EXTENDED_PRECISION_OP | DOUBLE_PRECISION_OP);
        ia->status |= static_cast<INST_STATUS>(new_mode);
    }
}

namespace {

// A quadruple writing a local of another type than float or double (an int, a long, a
// reference in a reused slot): an x87 register holding an older float or double in those words
// is forgotten, so that it is never stored over the new value.
void forget_overwritten_locals(INSTATTR *ia, CattrT ca)
{
    const data_unit *d = dest_cattr(ca);
    if (x87_empty(ia) || Get_memclass_dunit(d) != MC_LOCAL)
        return;
    unsigned type = Get_type_dunit(d);
    if (type == TP_FLOAT || type == TP_DOUBLE || type == TP_NOTYPE)
        return;
    int v = static_cast<int>(d->unit.d.data);
    x87_forget_local(ia, v, type == TP_LONG);
}

}  // namespace

void x87_before_quadruple(INSTATTR *ia, CattrT *slot)
{
    if (keeps_x87_values(ia, slot)) {
        // A handler reads the locals from their frame slots.
        x87_write_back_for_handlers(ia);
        return;
    }
    x87_flush(ia);
    if (runs_foreign_code(ia, slot))
        x87_restore_caller_word(ia);
}

void x87_after_quadruple(INSTATTR *ia, CattrT *slot)
{
    forget_overwritten_locals(ia, *slot);
    if (runs_foreign_code(ia, slot) && Get_OPC(*slot) != OPC_ATHROW)
        x87_set_method_word(ia);
}

bool gen_inline_math_call(INSTATTR *ia, CattrT *slot)
{
    CattrT *copies[2], *call;
    const InlinedMath *m = inline_math_site(ia, slot, copies, &call);
    if (m == nullptr)
        return false;
    if (slot != call)
        return true;   // the invocation reads the copies' sources itself
    CattrT *copy = copies[0];
    OPINFO t{}, t_hi{}, s{};
    set_foperand(ia, copy, &s, src1_cattr(*copy));
    if (m->n_args == 2) {
        // max and min: exact, with the language's NaN and signed-zero results
        OPINFO s2{};
        set_foperand(ia, copies[1], &s2, src1_cattr(*copies[1]));
        set_foperand(ia, call, &t, dest_cattr(*call));
        if (!is_op_vacant(&t))
            gen_op2_FFF(ia, m->op, &t, &s, &s2, *call);
        return true;
    }
    if (m->op == CONV_ROUND) {
        // The conversion of the argument to int or long, rounded half up.
        if (m->call_opc == OPC_IINVOKE) {
            set_ioperand(ia, call, &t, dest_cattr(*call));
            if (!is_op_vacant(&t))
                gen_F2I(ia, CONV_ROUND, &t, &s, *call);
        } else {
            set_loperand(ia, call, &t, &t_hi, dest_cattr(*call));
            if (!is_op_vacant(&t))
                gen_F2L(ia, CONV_ROUND, &t, &t_hi, &s, *call);
        }
        return true;
    }
    set_foperand(ia, call, &t, dest_cattr(*call));
    if (is_op_vacant(&t))
        return true;   // nothing to compute: none of them has an effect besides its result
    if (m->op == OPU_ABS)
        gen_abs_bits(ia, &t, &s);
    else
        gen_op1_FF(ia, m->op, &t, &s, *call);   // sqrt rounded once under 53-bit precision
    return true;
}

bool is_op_fp_kind(const OPINFO *op) { return op->dtype == 'F' || op->dtype == 'D' || op->dtype == 'X'; }

int32_t local_write_class(INSTATTR *ia)
{
    int32_t cls = MEMCLASS_LOCAL_WRITE;
    if (ia->BB_tbl != nullptr && ia->BB_tbl_idx > 0 && (ia->BB_tbl[ia->BB_tbl_idx]->attr & BBATTR_IN_TRY))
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

int copy_word_order(int32_t to_disp, int32_t from_disp, int words, int k)
{
    return to_disp > from_disp ? words - 1 - k : k;
}

void gen_copy_fp_words(INSTATTR *ia, int32_t to_disp, int32_t to_class, int32_t from_disp, int32_t from_class,
                       int words, int reg_bit)
{
    int r = _alloc_int_reg(ia, reg_bit, 0);
    int reg = reg_num[r];
    for (int k = 0; k < words; k++) {
        int w = copy_word_order(to_disp, from_disp, words, k);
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

void gen_store_fp_top(INSTATTR *ia, OPINFO *toperand, int treg, int is_double)
{
    assert(st_f86(ia, treg) == FPR0 && "st_f86(inst_attr, treg) == FPR0");
    (void)treg;
    if (toperand == nullptr || is_op_vacant(toperand)) {
        gen_pop_fr(ia);
        x87_drop_top(ia);
    } else {
        assert(is_op_local(toperand) && "is_op_local(toperand)");
        x87_store_top_pop(ia, toperand, is_double);
    }
}

namespace {

// The move of a local at its last use whose register holds it: the register becomes the
// target's without code (the target's frame slot is then older than the register). False when
// the source is not cached or shares words with the target.
bool rebind_source(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, int is_double)
{
    if (!is_op_lastuse(soperand))
        return false;
    int p = x87_position_of(ia, soperand);
    if (p < 0 || x87_locals_overlap(soperand, toperand))
        return false;
    x87_rebind(ia, p, static_cast<int>(toperand->data.offset), is_double);
    return true;
}

}  // namespace

void gen_move_FF(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, CattrT cattr)
{
    (void)cattr;
    assert(is_op_fp_kind(toperand) && is_op_fp_kind(soperand) && "is_op_fp_kind(toperand) && is_op_fp_kind(soperand)");
    if (!is_op_local(toperand)) {
        gen_give_up(ia, "a floating move into a non-local");
        return;
    }
    int is_double = toperand->dtype == 'D';
    bool closed = close_fp_scope(ia);
    if (soperand->dtype != toperand->dtype) {
        // float to double (exact) or double to float (rounded once by the store): the
        // converted value caches the target.
        x87_make_room(ia, 1, soperand, nullptr);
        if (x87_push_value(ia, soperand, soperand->dtype == 'D') >= 0) {
            if (is_double)
                x87_bind_top_exact(ia, toperand, is_double);
            else
                x87_bind_top(ia, toperand, is_double, true);
        }
    } else if (is_op_local(soperand) && soperand->data.offset == toperand->data.offset) {
        // a move onto itself
    } else if (is_op_local(soperand) || is_op_rawimmediate(soperand) || is_op_memimmediate(soperand) ||
               soperand->otype == OPTYPE_NEWIMMEDIATE) {
        // The source's register rebound at its last use, else a copy of it (fld st(i)) or its
        // load (a local's frame slot, a constant) bound to the target.
        if (!is_op_local(soperand) || !rebind_source(ia, toperand, soperand, is_double)) {
            x87_make_room(ia, 1, soperand, nullptr);
            if (x87_push_value(ia, soperand, is_double) >= 0)
                x87_bind_top_exact(ia, toperand, is_double);
        }
    } else {
        gen_give_up(ia, "a floating source of this kind");
    }
    forget_if_lastuse(ia, soperand, toperand);
    x87_pop_dead_top(ia);
    reopen_fp_scope(ia, closed);
}

void gen_abs_bits(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand)
{
    if (!is_op_local(toperand)) {
        gen_give_up(ia, "a floating result into a non-local");
        return;
    }
    int is_double = toperand->dtype == 'D';
    int words = is_double ? 2 : 1;
    int t = static_cast<int>(toperand->data.offset);
    bool closed = close_fp_scope(ia);
    if (is_op_rawimmediate(soperand) || is_op_memimmediate(soperand)) {
        uint32_t w[2];
        constant_words(soperand, is_double, w);
        if (is_double || (w[0] & 0x7FFFFFFFu) <= 0x7F800000u)
            w[words - 1] &= 0x7FFFFFFFu;
        x87_forget_local(ia, t, is_double);
        forget_int_copies(ia, t, is_double);
        int32_t to = fp_local_disp(ia, t, is_double);
        for (int i = 0; i < words; i++)
            gen_move_mm_i4(ia, ESP, 0, 0, to + 4 * i, static_cast<int32_t>(w[i]), 4, local_write_class(ia));
    } else if (is_op_local(soperand)) {
        // Word by word from the frame slot (written from its register first when that is
        // newer); the sign word loses its sign bit and nothing else changes (a NaN keeps its
        // payload, a signalling one too).
        x87_write_back_local(ia, soperand);
        int32_t from = fp_local_disp(ia, static_cast<int>(soperand->data.offset), is_double);
        x87_forget_local(ia, t, is_double);
        forget_int_copies(ia, t, is_double);
        int32_t to = fp_local_disp(ia, t, is_double);
        int r = _alloc_int_reg(ia, 0x7F, 0);
        int reg = reg_num[r];
        for (int k = 0; k < words; k++) {
            int i = copy_word_order(to, from, words, k);
            gen_move_gr_mem(ia, reg, ESP, 0, 0, from + 4 * i, 4, MEMCLASS_LOCAL_READ);
            if (i == words - 1) {
                _gen_ARITHMETIC_xgr_i4(ia, gen_and, reg, 0x7FFFFFFF, 4);
                if (!is_double) {
                    // A float NaN keeps its sign too.
                    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, reg, 0x7F800000, 4);
                    _gen_jmpcc(ia, JMP_BE, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)), JMP_SHORT);
                    CODEPTR jump_end = ia->ccp;
                    int n = _gen_move_gr_mem(ia, reg, ESP, 0, 0, from, 4, no_override);
                    if (is_EMIT_GENINST(ia))
                        jump_end[-1] = static_cast<unsigned char>(n);
                }
            }
            gen_move_mm_gr(ia, ESP, 0, 0, to + 4 * i, reg, 4, local_write_class(ia));
        }
        _free_int_reg(ia, r, 0, 0, 1);
    } else {
        gen_give_up(ia, "a floating source of this kind");
    }
    forget_if_lastuse(ia, soperand, toperand);
    x87_pop_dead_top(ia);
    reopen_fp_scope(ia, closed);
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
X87_ROUTINE(max)
X87_ROUTINE(min)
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

CODEPTR x87_math_routine(int op)
{
    switch (op) {
    case OPF_SIN: return reinterpret_cast<CODEPTR>(jit_x87_sin);
    case OPF_COS: return reinterpret_cast<CODEPTR>(jit_x87_cos);
    case OPF_TAN: return reinterpret_cast<CODEPTR>(jit_x87_tan);
    default: return nullptr;
    }
}

namespace {

// The routine that computes a floating operation the processor has no instruction for: the
// elementary functions the Math calls became (the greater or smaller of two values is computed
// in line, gen_max_min_fr_fr).
void (*library_fop(int op, bool two))(void)
{
    if (two) {
        switch (op) {
        case OPF_ATAN2: return jit_x87_atan2;
        case OPF_POW: return jit_x87_pow;
        default: return nullptr;
        }
    }
    switch (op) {
    case OPF_ASIN: return jit_x87_asin;
    case OPF_ACOS: return jit_x87_acos;
    case OPF_ATAN: return jit_x87_atan;
    case OPF_EXP: return jit_x87_exp;
    case OPF_LOG: return jit_x87_log;
    default: return nullptr;
    }
}

// The operation computed by its routine: the operands alone on the x87 stack, the first at st(0)
// and the second below it, the routine called with EAX, ECX and EDX free (it may change them)
// and the caller's control word, its result bound to the target.
void gen_library_fop(INSTATTR *ia, void (*routine)(void), OPINFO *toperand, OPINFO *soperand1,
                     OPINFO *soperand2)
{
    int is_double = toperand->dtype == DATA_DOUBLE;
    x87_restore_caller_word(ia);
    bool closed = close_fp_scope(ia);
    x87_flush(ia);
    x87_make_room(ia, soperand2 != nullptr ? 2 : 1, soperand1, soperand2);
    int regs[3];
    const int masks[3] = {0x01, 0x02, 0x04};
    for (int k = 0; k < 3; k++)
        regs[k] = _alloc_int_reg(ia, masks[k], 0);
    if (soperand2 != nullptr)
        x87_push_value(ia, soperand2, source_width(soperand2));
    x87_push_value(ia, soperand1, source_width(soperand1));
    _gen_call_(ia, reinterpret_cast<CODEPTR>(routine), nullptr);
    x87_set_method_word(ia);
    if (soperand2 != nullptr) {
        x87_drop_top(ia);   // the routine takes both operands and leaves its result
    }
    for (int k = 2; k >= 0; k--)
        _free_int_reg(ia, regs[k], 0, 0, 1);
    x87_bind_top(ia, toperand, is_double, !is_double);
    forget_if_lastuse(ia, soperand1, toperand);
    if (soperand2 != nullptr)
        forget_if_lastuse(ia, soperand2, toperand);
    x87_pop_dead_top(ia);
    reopen_fp_scope(ia, closed);
}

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

// The target of an arithmetic quadruple is a local.
bool fp_quadruple_ok(INSTATTR *ia, const OPINFO *toperand)
{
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
    // A float operation rounds its double operands first, which only a conversion quadruple
    // does: no pass hands a double to a float operation.
    if (toperand != nullptr && toperand->dtype == DATA_FLOAT &&
        (source_width(s1) || (s2 != nullptr && source_width(s2)))) {
        gen_give_up(ia, "a double source of a float operation");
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

// 1 or 2 when op is the floating constant 1.0 or 2.0 of its width, else 0.
int unit_factor(const OPINFO *op, int is_double)
{
    if (!is_op_rawimmediate(op) && !is_op_memimmediate(op))
        return 0;
    uint32_t w[2];
    constant_words(op, is_double, w);
    double v;
    if (is_double) {
        std::memcpy(&v, w, 8);
    } else {
        float f;
        std::memcpy(&f, w, 4);
        v = f;
    }
    return v == 1.0 ? 1 : v == 2.0 ? 2 : 0;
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

// The one recorded use of the value cattr defines, with the block that holds it; null when its
// destination records no single use.
CattrT recorded_use(INSTATTR *ia, CattrT cattr, const BBattrT **block = nullptr)
{
    const MinfoT *m = ia->minfo;
    if (m == nullptr || m->bb_table == nullptr || cattr == nullptr)
        return nullptr;
    const data_unit *d = dest_cattr(cattr);
    if (!(d->unit.tag & DU_TAG_SINGLE_CHAIN))
        return nullptr;
    const variable_reference r = d->ref_chain.ref;
    if (r.r.bbidx == 0 || r.r.bbidx >= m->n_bb)
        return nullptr;
    const BBattrT *bb = m->bb_table[r.r.bbidx];
    if (bb == nullptr || r.r.codeidx >= bb->n_code)
        return nullptr;
    CattrT use = bb->ca_table[r.r.codeidx];
    if (use == nullptr || Get_REMOVED(use))
        return nullptr;
    if (block != nullptr)
        *block = bb;
    return use;
}

// The source of quadruple q that reads local `local` as a float or double, or null.
const data_unit *floating_read_of(CattrT q, intptr_t local)
{
    auto reads = [&](const data_unit *u) {
        unsigned t = Get_type_dunit(u);
        return Get_memclass_dunit(u) == MC_LOCAL && (t == TP_DOUBLE || t == TP_FLOAT) &&
               static_cast<intptr_t>(u->unit.d.data) == local;
    };
    switch (Get_UD_SHAPE(q)) {
    case UD_SINGLEOPRND:
        return reads(src1_cattr(q)) ? src1_cattr(q) : nullptr;
    case UD_DOUBLEOPRND:
        return reads(src1_cattr(q)) ? src1_cattr(q) : reads(src2_cattr(q)) ? src2_cattr(q) : nullptr;
    case UD_MULTIPLEOPRND:
        for (const oprnd_list *o = oplist_cattr(q); o != nullptr; o = o->next)
            if (reads(&o->source))
                return &o->source;
        return nullptr;
    default:
        return nullptr;
    }
}

}  // namespace

CattrT next_use(INSTATTR *ia, CattrT cattr)
{
    // A chain of copies is followed a few steps at most.
    for (int step = 0; cattr != nullptr && step < 8; step++) {
        CattrT use = recorded_use(ia, cattr);
        if (use == nullptr || !(opc_info_quadruple[Get_OPC(use)] & OPCQ_COPY))
            return use;
        cattr = use;
    }
    return nullptr;
}

bool next_stores_as_is(INSTATTR *ia, CattrT cattr, const OPINFO *toperand, int is_double)
{
    if (toperand == nullptr || !is_op_local(toperand) || ia->BB_tbl == nullptr)
        return false;
    const BBattrT *bb = nullptr;
    CattrT use = recorded_use(ia, cattr, &bb);
    if (use == nullptr || bb != ia->BB_tbl[ia->BB_tbl_idx])
        return false;
    switch (Get_OPC(use)) {
    case OPC_DPUTFIELD: case OPC_DPUTSTATIC: case OPC_DASTORE:
        if (!is_double)
            return false;
        break;
    case OPC_FPUTFIELD: case OPC_FPUTSTATIC: case OPC_FASTORE:
        if (is_double)
            return false;
        break;
    default:
        return false;
    }
    const data_unit *u = floating_read_of(use, static_cast<intptr_t>(toperand->data.offset));
    return u != nullptr && Get_type_dunit(u) == (is_double ? TP_DOUBLE : TP_FLOAT) && (u->unit.tag & 0x100u) != 0;
}

bool next_is_write_to_mem(INSTATTR *ia, CattrT cattr)
{
    CattrT use = next_use(ia, cattr);
    return use != nullptr && ((opc_info_quadruple[Get_OPC(use)] & OPCQ_SIDE_EFFECT) || Get_OPC(use) == OPC_D2F);
}

bool is_strict_method(INSTATTR *ia) { return ia->mb != nullptr && (ia->mb->member.access & ACC_STRICT) != 0; }

namespace {

// st(0) = st(0) op [m]: the second operand a folded field, static or element, read in place
// (its local names no value: a register of the model caching it is stale).
bool apply_folded_second(INSTATTR *ia, arithmetic_fop g, OPINFO *second, CattrT cattr)
{
    int is_double = source_width(second);
    CattrT *slot = memop_slot_of(ia, cattr);
    if (slot == nullptr || !is_op_local(second) || memop_is_used(ia, second, slot) == nullptr)
        return false;
    MEMOP_REGS m;
    if (_memop_getregs(ia, &m, second, slot, 0x7F, 0, 0x7F, 0) == nullptr)
        return false;
    assert(m.size == (is_double ? 8 : 4) && "memop->size == SZ_QWORD");
    bool closed = memop_fault_site_begin(ia, &m);
    _gen_ARITHMETIC_fr_mm(ia, g, m.breg, m.ireg, m.scale, m.offset, is_double ? SZ_QWORD : SZ_DWORD);
    memop_fault_site_end(ia, closed);
    memop_freeregs(ia, -1, -1, &m);
    memop_invalidate_if_lastuse(ia, nullptr, nullptr, &m);
    return true;
}

// st(0) = st(0) op (the second operand): from the register caching it, from its frame slot,
// or pushed (a constant) and popped with the operation.
void apply_second(INSTATTR *ia, arithmetic_fop g, OPINFO *second)
{
    int is_double = source_width(second);
    int q = x87_position_of(ia, second);
    if (q >= 0) {
        int i = x87_st(ia, q);
        switch (g) {
        case gen_fadd: _gen_add_fr_fr(ia, FPR0, i, 0); break;
        case gen_fsub: _gen_sub_fr_fr(ia, FPR0, i, 0); break;
        case gen_fmul: _gen_mul_fr_fr(ia, FPR0, i, 0); break;
        case gen_fdiv: _gen_div_fr_fr(ia, FPR0, i, 0); break;
        case gen_fsubr: _gen_subr_fr_fr(ia, FPR0, i, 0); break;
        case gen_fdivr: _gen_divr_fr_fr(ia, FPR0, i, 0); break;
        default: assert(0 && "an arithmetic operation");
        }
    } else if (is_op_local(second)) {
        int32_t disp = fp_local_disp(ia, static_cast<int>(second->data.offset), is_double);
        _gen_ARITHMETIC_fr_mm(ia, g, ESP, 0, 0, disp, is_double ? SZ_QWORD : SZ_DWORD);
    } else if (second->otype == OPTYPE_NEWIMMEDIATE || is_op_rawimmediate(second)) {
        // A constant of the method's data table (a raw 0, 1 or 2 too, which would otherwise be
        // pushed and popped): its address is patched in when the table is placed behind the code
        // (the scheduling scope is closed here).
        assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
        _gen_ARITHMETIC_fr_mm(ia, g, REG_NONE, REG_NONE, 0, static_cast<int32_t>(0xDEADBEEFu),
                              is_double ? SZ_QWORD : SZ_DWORD);
        uint32_t w[2];
        if (is_op_rawimmediate(second))
            raw_constant_words(static_cast<int>(second->data.offset), is_double, w);
        else
            std::memcpy(w, reinterpret_cast<const void *>(second->data.offset), is_double ? 8 : 4);
        if (is_double)
            register_datatable(ia, nullptr, ia->ccp - 4, DATATABLE_DOUBLE, static_cast<int32_t>(w[0]),
                               static_cast<int32_t>(w[1]), 8);
        else
            register_datatable(ia, nullptr, ia->ccp - 4, DATATABLE_FLOAT, static_cast<int32_t>(w[0]), -1, 4);
    } else if (is_op_memimmediate(second)) {
        // A constant of the constant pool, read where it lies.
        _gen_ARITHMETIC_fr_mm(ia, g, REG_NONE, REG_NONE, 0,
                              static_cast<int32_t>(static_cast<uintptr_t>(second->data.offset)),
                              is_double ? SZ_QWORD : SZ_DWORD);
    } else {
        x87_push_value(ia, second, is_double);
        arith_st1_st0(ia, g);
        x87_drop_top(ia);
    }
}

// Max or min of a at st(1) and b at st(0), left at st(0) with one register popped: ordered
// and different operands are chosen by the compare (a conditional move, or a jump over the
// exchange); equal or unordered ones go to the helper, which orders the signed zeros and
// answers NaN, in st(1).
void gen_max_min_fr_fr(INSTATTR *ia, bool max)
{
    assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
    bool cmov = lumora_processor_cmov_support != 0;
    int eax = cmov ? -1 : _alloc_int_reg(ia, 0x01, 0);
    if (cmov) {
        _gen_cmpi_fr_fr(ia, FPR1, FPR0, 0);   // fcomi st, st(1)
    } else {
        _gen_cmp_fr_fr(ia, FPR1, FPR0, 0);    // fcom st(1)
        _gen_fnstsw(ia);
        _gen_sahf(ia);
    }
    CODEPTR ph = reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER));
    _gen_jmpcc(ia, JMP_NE, ph, JMP_SHORT);
    CODEPTR to_ordered = ia->ccp;
    int helper = _gen_call(ia, max ? 34 : 35);
    helper += _gen_jmpcc(ia, JMP_UNCOND, ph, JMP_SHORT);
    CODEPTR helper_to_end = ia->ccp;
    int ordered;
    CODEPTR skip_exchange = nullptr;
    if (cmov) {
        // b below a: st(0) = a for max; not below: st(0) = a for min. The exchange leaves the
        // choice at st(1).
        ordered = _gen_cmove_fr_fr(ia, max ? JMP_C : JMP_NC, FPR0, FPR1);
        ordered += _gen_xchg_fr_fr(ia, FPR0, FPR1);
    } else {
        ordered = _gen_jmpcc(ia, max ? JMP_BL : JMP_AB, ph, JMP_SHORT);
        skip_exchange = ia->ccp;
        ordered += _gen_xchg_fr_fr(ia, FPR0, FPR1);
    }
    if (is_EMIT_GENINST(ia)) {
        to_ordered[-1] = static_cast<unsigned char>(helper);
        helper_to_end[-1] = static_cast<unsigned char>(ordered);
        if (skip_exchange != nullptr)
            skip_exchange[-1] = static_cast<unsigned char>(ia->ccp - skip_exchange);
    }
    _gen_pop_fr(ia);   // fstp st(0): the choice comes to the top
    if (eax >= 0)
        _free_int_reg(ia, eax, 0, 0, 1);
}

// Whether the quadruple after cattr (the one being emitted) in its block empties the x87 stack
// before it runs.
bool next_flushes(INSTATTR *ia, CattrT cattr)
{
    if (cattr == nullptr || ia->BB_tbl == nullptr)
        return false;
    const BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
    uint32_t at = static_cast<uint32_t>(ia->codeattr_idx);
    if (bb == nullptr || at >= bb->n_code || bb->ca_table[at] != cattr)
        return false;
    for (uint32_t k = at + 1; k < bb->n_code; k++) {
        CattrT *slot = &bb->ca_table[k];
        if (!Get_REMOVED(*slot))
            return !keeps_x87_values(ia, slot);
    }
    return false;   // the block's end keeps the stack for its successors
}

// Whether the double local `op` holds an int converted by the quadruple just before cattr (the
// one being emitted) in its block: 0, or a magnitude from 1 to 2^31.
bool converted_int_just_before(INSTATTR *ia, CattrT cattr, const OPINFO *op)
{
    if (cattr == nullptr || ia->BB_tbl == nullptr || !is_op_local(op) || op->dtype != DATA_DOUBLE)
        return false;
    const BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
    uint32_t at = static_cast<uint32_t>(ia->codeattr_idx);
    if (bb == nullptr || at >= bb->n_code || bb->ca_table[at] != cattr)
        return false;
    for (uint32_t k = at; k-- > 0;) {
        CattrT q = bb->ca_table[k];
        if (Get_REMOVED(q))
            continue;
        const data_unit *d = dest_cattr(q);
        return Get_OPC(q) == OPC_I2D && Get_memclass_dunit(d) == MC_LOCAL && Get_type_dunit(d) == TP_DOUBLE &&
               static_cast<intptr_t>(d->unit.d.data) == op->data.offset;
    }
    return false;
}

// Whether c / n, for a constant c and an int n converted to double, is a double as it comes out
// of the operation under the 53-bit precision: |c| / 2^31 <= |c / n| <= |c| lies in the normal
// double range when 2^-991 <= |c| <= the largest double, and n = 0 gives an infinity.
bool quotient_in_range(INSTATTR *ia, CattrT cattr, const OPINFO *c, const OPINFO *n)
{
    if (!is_op_rawimmediate(c) && !is_op_memimmediate(c))
        return false;
    if (!converted_int_just_before(ia, cattr, n))
        return false;
    uint32_t w[2];
    constant_words(c, 1, w);
    double v;
    std::memcpy(&v, w, 8);
    v = std::fabs(v);
    return v >= std::ldexp(1.0, -991) && v <= std::numeric_limits<double>::max();
}

// The result at the top rounded into toperand's slot. When the next quadruple empties the stack
// anyway, or the value's next real use stores it to memory (which rounds it by itself), the
// stored value is not loaded again: the local is then read from its slot, which holds the
// rounded value, wherever it is used.
void bind_rounded_result(INSTATTR *ia, OPINFO *toperand, int is_double, CattrT cattr, bool exact)
{
    if (exact && toperand != nullptr && is_op_local(toperand)) {
        x87_bind_top_exact(ia, toperand, is_double);
        return;
    }
    if (next_stores_as_is(ia, cattr, toperand, is_double)) {
        // its store rounds it to the bits a store into the slot and a load would give
        x87_bind_top_exact(ia, toperand, is_double);
        return;
    }
    if (toperand == nullptr || !is_op_local(toperand) ||
        !(next_flushes(ia, cattr) || next_is_write_to_mem(ia, cattr))) {
        x87_bind_top(ia, toperand, is_double, true);
        return;
    }
    x87_store_top_pop(ia, toperand, is_double);
}

// Whether op's register may take a result: it caches the local and the quadruple reads its
// value last (its last use, or the local is the target).
bool consumable(INSTATTR *ia, const OPINFO *op, const OPINFO *toperand)
{
    if (!is_op_local(op) || x87_position_of(ia, const_cast<OPINFO *>(op)) < 0)
        return false;
    return is_op_lastuse(op) ||
           (toperand != nullptr && is_op_local(toperand) && toperand->data.offset == op->data.offset &&
            toperand->dtype == op->dtype);
}

// st(0) = st(0) g st(0).
void arith_top_top(INSTATTR *ia, arithmetic_fop g)
{
    switch (g) {
    case gen_fadd: _gen_add_fr_fr(ia, FPR0, FPR0, 0); break;
    case gen_fsub: _gen_sub_fr_fr(ia, FPR0, FPR0, 0); break;
    case gen_fmul: _gen_mul_fr_fr(ia, FPR0, FPR0, 0); break;
    case gen_fdiv: _gen_div_fr_fr(ia, FPR0, FPR0, 0); break;
    default: assert(0 && "an arithmetic operation");
    }
}

// Whether first or second (not both the same local) may take the result of first g second.
bool operand_takes_result(INSTATTR *ia, OPINFO *first, OPINFO *second, OPINFO *toperand)
{
    bool same = is_op_local(first) && is_op_local(second) && first->data.offset == second->data.offset &&
                first->dtype == second->dtype;
    return consumable(ia, first, toperand) || (!same && consumable(ia, second, toperand));
}

// The same operation with its operands exchanged: first g second = second r first.
arithmetic_fop reversed_fop(arithmetic_fop g)
{
    switch (g) {
    case gen_fsub: return gen_fsubr;
    case gen_fdiv: return gen_fdivr;
    default: return g;
    }
}

// first g second computed in the register of an operand whose value dies here, without a copy:
// both operands at the top two positions give st(1) = st(1) g st(0) (or its reversed form) with
// a pop; else the first one, or the second when only it dies (a subtraction or a division then
// reversed), is brought to the top and operated on there. The result is left at the top as a
// work value; false when no operand may take it.
bool compute_in_operand(INSTATTR *ia, arithmetic_fop g, OPINFO *first, OPINFO *second, OPINFO *toperand,
                        int is_double, CattrT cattr)
{
    int top = ia->hw_fp_stack_top - 1;
    bool same = is_op_local(first) && is_op_local(second) && first->data.offset == second->data.offset &&
                first->dtype == second->dtype;
    bool c1 = consumable(ia, first, toperand), c2 = !same && consumable(ia, second, toperand);
    int p1 = c1 ? x87_position_of(ia, first) : -1, p2 = c2 ? x87_position_of(ia, second) : -1;
    if (c1 && c2 && ((p1 == top - 1 && p2 == top) || (p1 == top && p2 == top - 1))) {
        arith_st1_st0(ia, p1 == top ? reversed_fop(g) : g);
        x87_drop_top(ia);
        x87_claim_top(ia, is_double);
        return true;
    }
    // The operand at the top takes the result when both may: no exchange.
    if (c2 && (!c1 || (p2 == top && p1 != top))) {
        std::swap(first, second);
        std::swap(p1, p2);
        g = reversed_fop(g);
        c1 = true;
    }
    if (!c1)
        return false;
    if (p1 != top) {
        _gen_xchg_fr_fr(ia, FPR0, x87_st(ia, p1));
        x87_swap_positions(ia, p1, top);
    }
    x87_claim_top(ia, is_double);
    if (same)
        arith_top_top(ia, g);
    else if (!apply_folded_second(ia, g, second, cattr))
        apply_second(ia, g, second);
    return true;
}

}  // namespace

void gen_op2_FFF(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr)
{
    if (!fp_operands_ok(ia, toperand, soperand1, soperand2))
        return;
    if (auto routine = library_fop(op, true)) {
        gen_library_fop(ia, routine, toperand, soperand1, soperand2);
        return;
    }
    int is_double = toperand->dtype == 'D';
    arithmetic_fop f = gen_fadd;
    bool arith = fp_arith_op(op, &f);
    if (!arith && op != OPB_REM && op != OPB_IEEEREM && op != OPB_MAX && op != OPB_MIN) {
        gen_give_up(ia, "a floating operation of this kind");
        return;
    }
    bool closed = close_fp_scope(ia);
    if (op == OPB_MAX || op == OPB_MIN) {
        // Exact: no rounding of the result.
        x87_make_room(ia, 2, soperand1, soperand2);
        x87_push_value(ia, soperand1, source_width(soperand1));
        x87_push_value(ia, soperand2, source_width(soperand2));
        gen_max_min_fr_fr(ia, op == OPB_MAX);
        x87_drop_top(ia);
        x87_bind_top_exact(ia, toperand, is_double);
        forget_if_lastuse(ia, soperand1, toperand);
        forget_if_lastuse(ia, soperand2, toperand);
        x87_pop_dead_top(ia);
        reopen_fp_scope(ia, closed);
        return;
    }
    // Registers the quadruple pushes at most: the first operand's copy, and the second operand
    // unless a register or the frame slot supplies it (a remainder pushes both, a strictfp
    // scaling its factor).
    bool scaled = is_double && is_strict_method(ia) && (f == gen_fmul || f == gen_fdiv || f == gen_fdivr);
    OPINFO *second_source = f == gen_fsubr || f == gen_fdivr ? soperand1 : soperand2;
    bool second_in_memory = is_op_local(second_source) || is_op_memimmediate(second_source) ||
                            is_op_rawimmediate(second_source) || second_source->otype == OPTYPE_NEWIMMEDIATE;
    int room = !arith || scaled || !second_in_memory ? 2 : 1;
    if (!arith) {
        x87_make_room(ia, room, soperand1, soperand2);
        // The dividend at st(0), the divisor at st(1); the remainder is exact.
        x87_push_value(ia, soperand2, source_width(soperand2));
        x87_push_value(ia, soperand1, source_width(soperand1));
        gen_rem_loop(ia, op == OPB_IEEEREM);
        _gen_move_fr_fr(ia, FPR1, FPR0, 1);   // fstp st(1)
        x87_drop_top(ia);
    } else {
        // Reversed forms swap their operands. A double product or quotient of a strictfp
        // method is scaled into place around the operation (its first operand down, the result
        // back up).
        OPINFO *first = soperand1, *second = soperand2;
        arithmetic_fop g = f;
        if (f == gen_fsubr || f == gen_fdivr) {
            std::swap(first, second);
            g = f == gen_fsubr ? gen_fsub : gen_fdiv;
        }
        // x * 1.0 and x / 1.0 are x, x * 2.0 is x + x: exact either way, so the same value
        // without the constant (and without a strictfp method's scaling).
        int factor = g == gen_fmul || g == gen_fdiv ? unit_factor(second, source_width(second)) : 0;
        if (factor == 0 && g == gen_fmul && (factor = unit_factor(first, source_width(first))) != 0)
            std::swap(first, second);
        if (factor == 2 && g != gen_fmul)
            factor = 0;
        // A result computed in an operand's register pushes nothing but an operand that is
        // neither a local nor a constant in memory.
        bool in_operand = factor == 0 && !scaled && operand_takes_result(ia, first, second, toperand);
        bool both_in_memory = second_in_memory && (is_op_local(first) || is_op_memimmediate(first));
        x87_make_room(ia, in_operand ? (both_in_memory ? 0 : 1) : room, soperand1, soperand2);
        enter_precision_run(ia);
        in_operand = in_operand && compute_in_operand(ia, g, first, second, toperand, is_double, cattr);
        if (!in_operand)
            x87_push_value(ia, first, source_width(first));
        if (in_operand) {
            // the result is the work value at the top
        } else if (factor == 2) {
            _gen_add_fr_fr(ia, FPR0, FPR0, 0);   // fadd st, st
        } else if (factor == 0) {
            if (scaled)
                scale_top(ia, subnormal_bias_down);
            if (!apply_folded_second(ia, g, second, cattr))
                apply_second(ia, g, second);
            if (scaled)
                scale_top(ia, subnormal_bias_up);
        }
    }
    // A quotient whose range is known needs no rounding store.
    bool exact = is_double && f == gen_fdiv && !is_strict_method(ia) && quotient_in_range(ia, cattr, soperand1, soperand2);
    bind_rounded_result(ia, toperand, is_double, cattr, exact);
    forget_if_lastuse(ia, soperand1, toperand);
    forget_if_lastuse(ia, soperand2, toperand);
    x87_pop_dead_top(ia);
    reopen_fp_scope(ia, closed);
}

namespace {

// The absolute value of the float at st(0) as the language's float abs gives it: the sign
// cleared, except on a NaN, which is left as it is (its sign too). fxam's condition bits C3, C2
// and C0 (0x4500 of the status word) read 0x0100 for a NaN alone.
void gen_float_abs_top(INSTATTR *ia)
{
    int eax = _alloc_int_reg(ia, 0x01, 0);
    _gen_fxam(ia);
    _gen_fnstsw(ia);
    _gen_ARITHMETIC_xgr_i4(ia, gen_and, EAX, 0x4500, 4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, EAX, 0x0100, 4);
    _gen_jmpcc(ia, JMP_EQ, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)), JMP_SHORT);
    CODEPTR jump_end = ia->ccp;
    int n = _gen_abs_fr(ia, FPR0);
    if (is_EMIT_GENINST(ia))
        jump_end[-1] = static_cast<unsigned char>(n);
    _free_int_reg(ia, eax, 0, 0, 1);
}

// The largest double not above pi/4: within it fsin, fcos and fptan take their argument as it is,
// without a reduction by the processor's approximation of pi, and are exact to within an ulp of
// the 64-bit significand; beyond it the library routine computes the result.
const double trig_direct_limit = 0.78539816339744830962;

// sin, cos or tan of the value at st(0), its result left in its place: the instruction within
// trig_direct_limit, the library routine in the recovery stub otherwise (NaN stays with the
// instruction, which answers NaN). Other values on the x87 stack have been popped.
void gen_trig_top(INSTATTR *ia, int op)
{
    assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
    assert(ia->hw_fp_stack_top - ia->hw_fp_stack_bottom == 1 && "the argument alone on the x87 stack");
    int eax = _alloc_int_reg(ia, 0x01, 0);
    _gen_move_fr_fr(ia, FPR0, FPR0, 0);   // fld st(0)
    _gen_abs_fr(ia, FPR0);
    // fcomp qword [trig_direct_limit]
    _gen_addr1(ia, 0xDC);
    _gen_addr1(ia, 0x1D);
    _gen_addr(ia, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&trig_direct_limit)));
    _gen_fnstsw(ia);
    _gen_sahf(ia);
    _gen_jmpcc(ia, JMP_AB, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)), JMP_FORCE_LONG);
    CODEPTR cp_patch = ia->ccp - 4;
    _gen_math_fr(ia, op);
    if (op == OPF_TAN)
        _gen_pop_fr(ia);   // the 1.0 that fptan pushes
    register_invalid_fop_recovery(ia, ia->hw_fp_stack_top - 1, cp_patch, op);
    _free_int_reg(ia, eax, 0, 0, 1);
}

}  // namespace

void gen_op1_FF(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand, CattrT cattr)
{
    (void)cattr;
    if (!fp_operands_ok(ia, toperand, soperand, nullptr))
        return;
    if (auto routine = library_fop(op, false)) {
        gen_library_fop(ia, routine, toperand, soperand, nullptr);
        return;
    }
    bool trig = op == OPF_SIN || op == OPF_COS || op == OPF_TAN;
    if (op != OPU_NEG && op != OPU_ABS && op != OPF_SQRT && op != OPF_CEIL && op != OPF_FLOOR && op != OPF_RINT &&
        !trig) {
        gen_give_up(ia, "a floating operation of this kind");
        return;
    }
    int is_double = toperand->dtype == 'D';
    bool closed = close_fp_scope(ia);
    // The trigonometric functions may call the library, which wants the x87 stack to itself.
    if (trig)
        x87_flush(ia);
    x87_make_room(ia, trig ? 2 : 1, soperand, nullptr);
    // Negation and absolute value are exact; the others run under the double precision.
    bool exact = op == OPU_NEG || op == OPU_ABS;
    if (!exact)
        enter_precision_run(ia);
    x87_push_value(ia, soperand, source_width(soperand));
    switch (op) {
    case OPU_NEG: _gen_neg_fr(ia, FPR0); break;
    case OPU_ABS:
        if (is_double)
            _gen_abs_fr(ia, FPR0);
        else
            gen_float_abs_top(ia);
        break;
    case OPF_SQRT: _gen_math_fr(ia, OPF_SQRT); break;   // fsqrt
    case OPF_RINT: _gen_math_fr(ia, OPF_RINT); break;   // frndint
    case OPF_CEIL: _gen_call(ia, 39); break;            // ceiling, without an integer register
    case OPF_FLOOR: _gen_call(ia, 37); break;           // floor
    default: gen_trig_top(ia, op); break;
    }
    // The square root of a double is in the double range and rounded once under the 53-bit
    // precision: exact, as are negation and absolute value.
    if (exact || (op == OPF_SQRT && is_double))
        x87_bind_top_exact(ia, toperand, is_double);
    else
        x87_bind_top(ia, toperand, is_double, true);
    forget_if_lastuse(ia, soperand, toperand);
    x87_pop_dead_top(ia);
    reopen_fp_scope(ia, closed);
}

// ---------------------------------------------------------------------------------------
// Compares

namespace {

// Compares x (a copy pushed at st(0)) with y (from the register caching it, from its frame
// slot, or pushed below x) and pops what was pushed; the flags then say: CF x < y or
// unordered, ZF x == y or unordered, PF unordered. With `eq_test` the flags say instead ZF
// exactly when x == y (ordered). EAX is left claimed as `*eax`.
void compare_x_y(INSTATTR *ia, OPINFO *x, OPINFO *y, bool eq_test, int *eax)
{
    int y_double = y->dtype == 'D';
    x87_make_room(ia, 2, x, y);
    bool folded = is_op_local(y);
    if (!folded)
        x87_push_value(ia, y, y_double);
    x87_push_value(ia, x, x->dtype == 'D');
    *eax = _alloc_int_reg(ia, 0x01, 0);
    int q = x87_position_of(ia, y);
    if (!folded) {
        _gen_cmp_fr_fr(ia, FPR1, FPR0, 2);   // fcompp
    } else if (q >= 0) {
        _gen_cmp_fr_fr(ia, x87_st(ia, q), FPR0, 1);   // fcomp st(i)
    } else {
        int32_t disp = fp_local_disp(ia, static_cast<int>(y->data.offset), y_double);
        _gen_ARITHMETIC_fr_mm(ia, gen_fcomp, ESP, 0, 0, disp, y_double ? SZ_QWORD : SZ_DWORD);
    }
    for (int n = folded ? 1 : 2; n > 0; n--)
        x87_drop_top(ia);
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
    x87_forget_local(ia, v, 0);
    forget_if_lastuse(ia, soperand1, nullptr);
    forget_if_lastuse(ia, soperand2, nullptr);
    x87_pop_dead_top(ia);
    reopen_fp_scope(ia, closed);
    _free_int_reg(ia, eax, 0, 0, 1);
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
    // Pops keep the flags.
    forget_if_lastuse(ia, soperand1, nullptr);
    forget_if_lastuse(ia, soperand2, nullptr);
    x87_pop_dead_top(ia);
    reopen_fp_scope(ia, closed);
    _free_int_reg(ia, eax, 0, 0, 1);
    return cond;
}
