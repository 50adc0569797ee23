// Type flow's rewrite: a last walk over the blocks from their fixed-point entry ranges, with the
// range of every int value on the simulated stack. Loads of a local of one value become that
// constant, int operations on constants are folded, conversions that change no value of their
// operand's range go, compares the ranges decide become jumps or go with their operands and the
// dead edge, and loads, stores and operations carry their ranges for the later phases.
#include <cassert>
#include <cmath>
#include <initializer_list>

#include "jit_bcopt.h"
#include "jit_frontend.h"
#include "typeflow_walk.h"

namespace typeflow {

namespace {

constexpr uint32_t ATTR_RANGE = 0x80000000u;         // minval (e) and maxval (u2) hold a range
constexpr uint32_t ATTR_LEFT_NONNEG = 0x200000u;     // the left (or only) operand is >= 0
constexpr uint32_t ATTR_RIGHT_NONNEG = 0x800000u;    // the right operand or the shift count is >= 0
constexpr uint32_t ATTR_LCONST_INLINE = 0x200000u;   // a long constant held in the immediate word

struct Final {
    MinfoT *minfo;
    DF_TYPEFLOW *df_data;
    DF_INFO *info;
    Ccb *ccb;
    int b;
    BBattrT *bb;
    localset_tf *local;
};

void annotate(CattrT ca, LATTICE r)
{
    assert(Get_OPC(ca) != OPC_IINC && "Get_OPC(cattr) != OPC_IINC");
    ca->attr |= ATTR_RANGE;
    ca->e.minval = r.min;
    ca->u2.maxval = r.max;
}

void rewrite_const(BBattrT *bb, int i, int32_t k)
{
    fill_nop_in_bb(bb, i, i);
    CattrT ca = bb->ca_table[i];
    ca->attr = OPC_ICONST;
    ca->q.uraquad.reserved3.imm32 = (uint32_t)k;
    ca->q.uraquad.reserved2 |= TAG_OPC2_IMM_OPERAND;
}

void push_const(Ccb *ccb, int i, int32_t k)
{
    Push(ccb, i, ti_const, k, 0, LATTICE{k, k});
}

void push_range(Ccb *ccb, int i, LATTICE r)
{
    Push(ccb, i, ti_reg, -1, 0, r);
}

LATTICE &running(Final &w, int local)
{
    static LATTICE none;
    if (local < 0 || local >= w.minfo->nlocals) {
        none = FULL;
        return none;
    }
    return w.local[local].in;
}

// A constant operand that may be folded away: not shuffled, made by a constant of this block.
bool foldable(const Final &w, const TosItem &t)
{
    return t.itag == ti_const && !(t.tosattr & TOS_SHUFFLED) && t.bbidx == w.b && t.codeidx >= 0 &&
           (uint32_t)t.codeidx < w.bb->n_code && Get_OPC(w.bb->ca_table[t.codeidx]) == OPC_ICONST;
}

void delete_producer(Final &w, const TosItem &t)
{
    assert((uint32_t)t.codeidx < w.bb->n_code && "(uint32_t)data->codeidx < ncode_bbattr(a_bb_minfo(minfo, data->bbidx))");
    fill_nop_in_bb(w.bb, t.codeidx, t.codeidx);
}

// ---- ranges of int operations ----

LATTICE add_ranges(LATTICE l, LATTICE r)
{
    const int64_t lo = (int64_t)l.min + r.min, hi = (int64_t)l.max + r.max;
    if (lo <= INT_MIN32 || hi >= INT_MAX32 || lo >= INT_MAX32 || hi <= INT_MIN32)
        return FULL;
    return LATTICE{(int32_t)lo, (int32_t)hi};
}

int32_t negate_sat(int32_t v) { return v == INT_MIN32 ? INT_MAX32 : -v; }

int32_t floor_shift(int32_t b, int k)
{
    return (int32_t)std::floor((double)b / (double)(1u << k));
}

// The range of l op r when the operation is one whose range is computed; false otherwise.
bool op2_range(int op, LATTICE l, LATTICE r, const TosItem &right, LATTICE *out)
{
    switch (op) {
    case OPB_ADD: *out = add_ranges(l, r); return true;
    case OPB_SUB: *out = add_ranges(l, LATTICE{negate_sat(r.max), negate_sat(r.min)}); return true;
    case OPB_MIN:
        *out = LATTICE{l.min < r.min ? l.min : r.min, l.max < r.max ? l.max : r.max};
        return true;
    case OPB_MAX:
        *out = LATTICE{l.min > r.min ? l.min : r.min, l.max > r.max ? l.max : r.max};
        return true;
    case OPB_SHR:
        if (right.itag == ti_const) {
            const int k = (int)(right.ival & 31);
            if (k < 31) {
                *out = LATTICE{floor_shift(l.min, k), floor_shift(l.max, k)};
                return true;
            }
        }
        *out = FULL;
        return true;
    case OPB_REM: {
        if (r.min == INT_MIN32) {
            *out = LATTICE{-INT_MAX32, INT_MAX32};
            return true;
        }
        int32_t d = r.max;
        if (d < 0)
            d = r.min;
        else if (r.min < 0 && d < -r.min)
            d = -r.min;
        d = d < 0 ? -d : d;
        if (d != 0)
            d -= 1;
        *out = LATTICE{-d, d};
        return true;
    }
    default:
        return false;
    }
}

void final_op2(Final &w, int i, CattrT ca)
{
    Ccb *c = w.ccb;
    TosItem *pr = PopSingle(c, i);
    const TosItem r = pr != nullptr ? *pr : TosItem{};
    TosItem *pl = pr != nullptr ? PopSingle(c, i) : nullptr;
    const TosItem l = pl != nullptr ? *pl : TosItem{};
    const int op = ca->u.h.idx1;
    if (pl != nullptr && foldable(w, l) && foldable(w, r)) {
        int32_t result;
        if (df_calc_op2(w.minfo, op, (int32_t)l.ival, (int32_t)r.ival, &result)) {
            delete_producer(w, l);
            delete_producer(w, r);
            rewrite_const(w.bb, i, result);
            push_const(c, i, result);
            return;
        }
    }
    if (pl != nullptr && l.minval >= 0)
        ca->attr |= ATTR_LEFT_NONNEG;
    if (pr != nullptr && r.minval >= 0)
        ca->attr |= ATTR_RIGHT_NONNEG;
    LATTICE range = FULL;
    bool computed = pl != nullptr && op2_range(op, range_of(&l), range_of(&r), r, &range);
    if (!computed && pr != nullptr && r.itag == ti_const && (int32_t)r.ival != 0) {
        const int32_t n = (int32_t)r.ival;
        if (op == OPB_REM) {
            const int32_t m = n == INT_MIN32 ? INT_MAX32 : (n < 0 ? -n : n) - 1;
            range = LATTICE{-m, m};
            computed = true;
        } else if (op == OPB_AND) {
            range = n < 0 ? LATTICE{INT_MIN32, n & INT_MAX32} : LATTICE{0, n};
            computed = true;
        }
    }
    if (computed) {
        annotate(ca, range);
        push_range(c, i, range);
    } else {
        push_range(c, i, FULL);
    }
}

const LATTICE *conversion_range(int op)
{
    static const LATTICE byte_r{-128, 127}, char_r{0, 65535}, short_r{-32768, 32767}, bool_r{0, 1};
    switch (op) {
    case OPU_2B: return &byte_r;
    case OPU_2C: return &char_r;
    case OPU_2S: return &short_r;
    case OPU_2Z: return &bool_r;
    default: return nullptr;
    }
}

void final_op1(Final &w, int i, CattrT ca)
{
    Ccb *c = w.ccb;
    TosItem *pv = PopSingle(c, i);
    const bool has_v = pv != nullptr;
    const TosItem v = has_v ? *pv : TosItem{};
    const int op = ca->u.h.idx1;
    if (has_v && foldable(w, v)) {
        int32_t result;
        if (df_calc_op1(w.minfo, op, (int32_t)v.ival, &result)) {
            delete_producer(w, v);
            rewrite_const(w.bb, i, result);
            push_const(c, i, result);
            return;
        }
    }
    if (has_v && v.minval >= 0)
        ca->attr |= ATTR_LEFT_NONNEG;
    const LATTICE r = has_v ? range_of(&v) : FULL;
    if (const LATTICE *t = conversion_range(op)) {
        if (has_v && r.min >= t->min && r.max <= t->max) {
            fill_nop_in_bb(w.bb, i, i);
            PushItem(c, v);
            w.info->dfa_attr->dfa_attr |= DFA_REMOVE_NOP;
        } else {
            push_range(c, i, *t);
        }
        return;
    }
    switch (op) {
    case OPU_NOT: case OPU_BNOT:
        push_range(c, i, LATTICE{0, 1});
        return;
    case OPU_NEG:
        // -MIN is MIN: a range holding MIN keeps it
        push_range(c, i, r.min == INT_MIN32 ? FULL : LATTICE{-r.max, -r.min});
        return;
    case OPU_ABS: {
        if (r.min == INT_MIN32) {
            push_range(c, i, FULL);   // Math.abs(MIN) is MIN
            return;
        }
        const int32_t a = r.min < 0 ? -r.min : r.min, b = r.max < 0 ? -r.max : r.max;
        push_range(c, i, LATTICE{0, a > b ? a : b});
        return;
    }
    default:
        push_range(c, i, FULL);
        return;
    }
}

// ---- loads, stores and the rest ----

int64_t long_constant_value(const TosItem &t, bool *known)
{
    *known = false;
    if (!(t.tosattr & TOS_LONG_RANGE))
        return 0;
    if (t.itag == ti_const) {
        *known = true;
        return t.ival;
    }
    if (t.itag == ti_constaddr && t.ival != 0) {
        *known = true;
        return *reinterpret_cast<const int64_t *>(t.ival);
    }
    return 0;
}

void final_long_and(Final &w, int i)
{
    Ccb *c = w.ccb;
    TosItem *pr = PopDouble(c, i);
    const TosItem r = pr != nullptr ? *pr : TosItem{};
    TosItem *pl = pr != nullptr ? PopDouble(c, i) : nullptr;
    const TosItem l = pl != nullptr ? *pl : TosItem{};
    for (const TosItem *t : {pl != nullptr ? &l : nullptr, pr != nullptr ? &r : nullptr}) {
        if (t == nullptr)
            continue;
        bool known;
        const int64_t v = long_constant_value(*t, &known);
        if (known && v >= 0 && v <= INT_MAX32) {
            PushDoubleMINMAX(c, i, ti_reg, -1, 0, (int32_t)v);
            return;
        }
    }
    PushDouble(c, i, ti_reg, -1);
}

void final_long_const(Final &w, int i, CattrT ca)
{
    Ccb *c = w.ccb;
    const int32_t word = (int32_t)ca->q.uraquad.reserved3.imm32;
    if (ca->attr & ATTR_LCONST_INLINE) {
        if (word == 0 || word == -1) {
            const int32_t k = word == 0 ? 0 : 1;
            PushDoubleMINMAX(c, i, ti_const, k, k, k);
        } else {
            PushDoubleFromINT(c, i, ti_constaddr, reinterpret_cast<intptr_t>(ca->q.uraquad.reserved3.ptr));
        }
    } else {
        PushDouble(c, i, ti_constaddr, reinterpret_cast<intptr_t>(ca->q.uraquad.reserved3.ptr));
    }
}

void final_load(Final &w, int i, CattrT ca)
{
    const int L = ca->u.h.idx1;
    const LATTICE r = running(w, L);
    if (is_empty(r)) {
        Push(w.ccb, i, ti_lvar, L);
    } else if (r.min != r.max) {
        annotate(ca, r);
        Push(w.ccb, i, ti_lvar, L, 0, r);
    } else {
        Delete_Load(w.minfo, w.b, i, FALSE);
        rewrite_const(w.bb, i, r.min);
        push_const(w.ccb, i, r.min);
    }
}

void final_store(Final &w, int i, CattrT ca)
{
    const int L = ca->u.h.idx1;
    TosItem *v = PopSingle(w.ccb, i);
    if (v != nullptr) {
        annotate(ca, range_of(v));
        running(w, L) = range_of(v);
    } else {
        running(w, L) = FULL;
    }
    FlushStackLVAR(w.ccb, L);
}

void final_compare(Final &w, int i, CattrT ca, bool two)
{
    Ccb *c = w.ccb;
    TosItem *pr = PopSingle(c, i);
    if (pr == nullptr)
        return;
    TosItem r = *pr;
    if (!two) {
        if (!(r.tosattr & TOS_SHUFFLED) && ResolveCompare(w.minfo, w.bb, &w.bb->ca_table[i], &r, nullptr))
            w.info->dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
        return;
    }
    TosItem *pl = PopSingle(c, i);
    if (pl == nullptr)
        return;
    TosItem l = *pl;
    if (!(l.tosattr & TOS_SHUFFLED) && !(r.tosattr & TOS_SHUFFLED) &&
        ResolveCompare(w.minfo, w.bb, &w.bb->ca_table[i], &l, &r))
        w.info->dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
    (void)ca;
}

bool final_step(Final &w, int i, CattrT ca)
{
    Ccb *c = w.ccb;
    switch (Get_OPC(ca)) {
    case OPC_ISTORE: final_store(w, i, ca); return true;
    case OPC_ILOAD: final_load(w, i, ca); return true;
    case OPC_ALOAD: case OPC_FLOAD: Push(c, i, ti_lvar, ca->u.h.idx1); return true;
    case OPC_ICONST: push_const(c, i, (int32_t)ca->q.uraquad.reserved3.imm32); return true;
    case OPC_IINC: {
        const int L = ca->u.h.idx1;
        running(w, L) = shift_or_full(running(w, L), (int16_t)ca->u.h.idx2);
        FlushStackLVAR(c, L);
        return true;
    }
    case OPC_IALOAD:
        PopN(c, i, 2);
        push_range(c, i, type_range(element_code(ca->u.h.idx1)));
        return true;
    case OPC_IGETFIELD: case OPC_IGETSTATIC: case OPC_IINVOKE: {
        const int code = known_int_result_code(w.bb, ca);
        if (Get_OPC(ca) == OPC_IGETFIELD)
            PopN(c, i, 1);
        else if (Get_OPC(ca) == OPC_IINVOKE)
            PopN(c, i, ca->u.h.idx2 & 0xFF);
        push_range(c, i, type_range(code));
        return true;
    }
    case OPC_INSTANCEOF: PopN(c, i, 1); push_range(c, i, LATTICE{0, 1}); return true;
    case OPC_ARRAYLENGTH: PopN(c, i, 1); push_range(c, i, LATTICE{0, INT_MAX32}); return true;
    case OPC_LCONST: final_long_const(w, i, ca); return true;
    case OPC_L2I: {
        TosItem *v = PopDouble(c, i);
        push_range(c, i, v != nullptr && (v->tosattr & TOS_LONG_RANGE) ? range_of(v) : FULL);
        return true;
    }
    case OPC_I2L: PopN(c, i, 1); PushDoubleFromINT(c, i, ti_reg, -1); return true;
    case OPC_LCMP: PopN(c, i, 4); push_range(c, i, LATTICE{-128, 127}); return true;
    case OPC_DCMP: PopN(c, i, 4); push_range(c, i, FULL); return true;
    case OPC_LOP2:
        if (ca->u.h.idx1 == OPB_AND) {
            final_long_and(w, i);
            return true;
        }
        return false;
    case OPC_LSHIFT: {
        TosItem *count = PopSingle(c, i);
        if (count != nullptr && count->minval >= 0)
            ca->attr |= ATTR_RIGHT_NONNEG;
        PopDouble(c, i);
        PushDouble(c, i, ti_reg, -1);
        return true;
    }
    case OPC_IOP2: final_op2(w, i, ca); return true;
    case OPC_IOP1: final_op1(w, i, ca); return true;
    case OPC_ICMP1: final_compare(w, i, ca, false); return true;
    case OPC_ICMP2: final_compare(w, i, ca, true); return true;
    default:
        return false;
    }
}

} // namespace

void Typeflow_Final(MinfoT *minfo, DF_TYPEFLOW *df_data, DF_INFO *df_info)
{
    Final w{minfo, df_data, df_info, df_info->ccb, 0, nullptr, nullptr};
    for_each_walked_block(minfo, df_info->ccb, [&](int b, BBattrT *bb) {
        if (df_data[b].local == nullptr)
            return;
        w.b = b;
        w.bb = bb;
        w.local = df_data[b].local;
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            if (!final_step(w, (int)i, ca) && !plain_stack_effect(w.ccb, (int)i, ca))
                Empty(w.ccb);
        }
    });
}

// ---------------------------------------------------------------------------------------
// Compares the ranges decide

namespace {

enum class Outcome { unknown, taken, not_taken };

Outcome decide(int rel, LATTICE l, LATTICE r)
{
    const int32_t a = l.min, b = l.max, c = r.min, d = r.max;
    if (a > b || c > d)
        return Outcome::unknown;
    switch (rel) {
    case JMP_LE: return c >= b ? Outcome::taken : (d < a ? Outcome::not_taken : Outcome::unknown);
    case JMP_LT: return c > b ? Outcome::taken : (d <= a ? Outcome::not_taken : Outcome::unknown);
    case JMP_GE: return d <= a ? Outcome::taken : (c > b ? Outcome::not_taken : Outcome::unknown);
    case JMP_GT: return d < a ? Outcome::taken : (c >= b ? Outcome::not_taken : Outcome::unknown);
    case JMP_EQ:
        if (a == b && b == c && c == d)
            return Outcome::taken;
        return (d < a || c > b) ? Outcome::not_taken : Outcome::unknown;
    case JMP_NE:
        if (d < a || c > b)
            return Outcome::taken;
        return (a == b && b == c && c == d) ? Outcome::not_taken : Outcome::unknown;
    default:
        return Outcome::unknown;
    }
}

// The successor that closes the block's loop: the block itself, else the first block of the
// depth-first list up to the block that is one of its two successors; -1 when none.
int32_t back_edge_successor(MinfoT *minfo, BBattrT *bb)
{
    const int32_t self = bb->bb_id;
    if (bb->fwd_entry[0] == self || bb->fwd_entry[1] == self)
        return self;
    for (int32_t k = 0; k < minfo->n_dfs_list; k++) {
        const int32_t d = minfo->dfs_list[k];
        if (d == self)
            break;
        if (d == bb->fwd_entry[0] || d == bb->fwd_entry[1])
            return d;
    }
    return -1;
}

} // namespace

bool_t ResolveCompare(MinfoT *minfo, BBattrT *BB, CattrT *cattr, TosItem *data, TosItem *data2)
{
    const int32_t self = BB->bb_id;
    if (data->bbidx != self || (data2 != nullptr && data2->bbidx != self))
        return FALSE;
    if ((BB->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) ==
        (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP))
        return FALSE;
    CattrT ca = *cattr;
    const LATTICE r = data2 != nullptr ? range_of(data2) : LATTICE{0, 0};
    const Outcome o = decide(ca->u.h.idx1, range_of(data), r);
    if (o == Outcome::unknown)
        return FALSE;
    if (BB->n_fwd_entry != 2)
        return FALSE;
    const int32_t target = (int32_t)ca->e.ext_attr;
    if (BB->attr & BBATTR_WITHIN_LOOP) {
        const int32_t back = back_edge_successor(minfo, BB);
        if (back >= 0 && ((o == Outcome::not_taken && back == BB->fwd_entry[0]) ||
                          (o == Outcome::taken && back == target)))
            return FALSE;
    }
    assert(BB->n_fwd_entry == 2 && "BB->n_fwd_entry == 2");
    if (data2 == nullptr) {
        if (!Delete_BytecodeTree(minfo, self, data->codeidx, TRUE))
            return FALSE;
    } else {
        if (!Delete_BytecodeTree(minfo, self, data->codeidx, FALSE))
            return FALSE;
        if (!Delete_BytecodeTree(minfo, self, data2->codeidx, TRUE))
            return FALSE;
        Delete_BytecodeTree(minfo, self, data->codeidx, TRUE);
    }
    const int32_t idx = (int32_t)(cattr - BB->ca_table);
    const bool target_first = BB->fwd_entry[0] == target;
    fill_nop_in_bb(BB, idx, idx);
    if (o == Outcome::taken) {
        ca->attr = OPC_GOTO;
        ca->e.ext_attr = (uintptr_t)target;
        keep_one_successor(minfo, BB, target_first ? 0 : 1);
    } else {
        keep_one_successor(minfo, BB, target_first ? 1 : 0);
    }
    return TRUE;
}

} // namespace typeflow
