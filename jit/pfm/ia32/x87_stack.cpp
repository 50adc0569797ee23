// The x87 register stack model (see x87_stack.h).
#include "x87_stack.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gen_conv_ops.h"
#include "gen_float_ops.h"
#include "gen_mem_ops.h"
#include "gen_native_code.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_regmgr.h"
#include "jit_target.h"

// ---------------------------------------------------------------------------------------
// The state

bool x87_is_local(const OPINFO &e)
{
    return e.otype == OPTYPE_LOCAL && (e.dtype == DATA_FLOAT || e.dtype == DATA_DOUBLE);
}

int x87_words(const OPINFO &e) { return e.dtype == DATA_DOUBLE ? 2 : 1; }

bool x87_locals_overlap(const OPINFO *a, const OPINFO *b)
{
    int lo_a = static_cast<int>(a->data.offset), hi_a = lo_a + x87_words(*a);
    int lo_b = static_cast<int>(b->data.offset), hi_b = lo_b + x87_words(*b);
    return lo_a < hi_b && lo_b < hi_a;
}

namespace {

bool same_local(const OPINFO &e, const OPINFO *op)
{
    return op != nullptr && is_op_local(op) && x87_is_local(e) && e.dtype == op->dtype &&
           e.data.offset == op->data.offset;
}

// Position p caches a local (in use, valid).
bool caches_local(const INSTATTR *ia, int p)
{
    return x87_holds_value(ia, p) && x87_is_local(ia->curr_fp_reg[p & 7]);
}

}  // namespace

int x87_position_of(INSTATTR *ia, const OPINFO *op)
{
    if (op == nullptr || !is_op_local(op))
        return -1;
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++)
        if (caches_local(ia, p) && same_local(x87_entry(ia, p), op))
            return p;
    return -1;
}

int query_fp_oprnd(INSTATTR *ia, OPINFO *op)
{
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++) {
        const OPINFO &e = x87_entry(ia, p);
        if (x87_holds_value(ia, p) && e.otype == op->otype && e.dtype == op->dtype && e.data.offset == op->data.offset)
            return p;
    }
    return -1;
}

int is_cached_fp_oprnd(INSTATTR *ia, OPINFO *op) { return query_fp_oprnd(ia, op) >= 0 ? 1 : 0; }

// ---------------------------------------------------------------------------------------
// Model changes that emit nothing

void x87_clear_position(INSTATTR *ia, int p)
{
    status_clear(ia->curr_fp_reg_status, x87_bit(p));
    std::memset(&x87_entry(ia, p), 0, sizeof(OPINFO));
}

void x87_swap_positions(INSTATTR *ia, int a, int b)
{
    OPINFO t = x87_entry(ia, a);
    x87_entry(ia, a) = x87_entry(ia, b);
    x87_entry(ia, b) = t;
    status_swap(ia->curr_fp_reg_status, x87_bit(a), x87_bit(b));
}

void x87_kill(INSTATTR *ia, int p)
{
    assert(!(ia->curr_fp_reg_status.hot & x87_bit(p)) && "!is_freg_hot(rdx)");
    STATUSWORD &s = ia->curr_fp_reg_status;
    uint8_t m = static_cast<uint8_t>(~x87_bit(p));
    s.valid &= m;
    s.dirty &= m;
    s.read_only &= m;
    std::memset(&x87_entry(ia, p), 0, sizeof(OPINFO));
}

void x87_claim_top(INSTATTR *ia, int is_double)
{
    int t = ia->hw_fp_stack_top - 1;
    x87_clear_position(ia, t);
    OPINFO &e = x87_entry(ia, t);
    e.otype = OPTYPE_REGISTER;
    e.dtype = is_double ? DATA_DOUBLE : DATA_FLOAT;
    e.data.offset = t;
    ia->curr_fp_reg_status.used |= x87_bit(t);
    ia->curr_fp_reg_status.in_use |= x87_bit(t);
}

int x87_push_claimed(INSTATTR *ia, int is_double)
{
    ia->hw_fp_stack_top++;
    x87_claim_top(ia, is_double);
    return ia->hw_fp_stack_top - 1;
}

void x87_drop_top(INSTATTR *ia)
{
    assert(!x87_empty(ia) && "inst_attr->hw_fp_stack_top > inst_attr->hw_fp_stack_bottom");
    x87_clear_position(ia, --ia->hw_fp_stack_top);
    if (x87_empty(ia))
        reset_empty_x87(ia);
}

void x87_bind_position(INSTATTR *ia, int p, int v, int is_double, bool dirty)
{
    x87_clear_position(ia, p);
    OPINFO &e = x87_entry(ia, p);
    e.otype = OPTYPE_LOCAL;
    e.dtype = is_double ? DATA_DOUBLE : DATA_FLOAT;
    e.data.offset = v;
    STATUSWORD &s = ia->curr_fp_reg_status;
    s.used |= x87_bit(p);
    s.in_use |= x87_bit(p);
    s.valid |= x87_bit(p);
    s.truncated |= x87_bit(p);
    if (dirty)
        s.dirty |= x87_bit(p);
}

void x87_forget_local(INSTATTR *ia, int vindex, int is_double)
{
    OPINFO w{};
    w.otype = OPTYPE_LOCAL;
    w.dtype = is_double ? DATA_DOUBLE : DATA_FLOAT;
    w.data.offset = vindex;
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++)
        if (caches_local(ia, p) && x87_locals_overlap(&x87_entry(ia, p), &w))
            x87_kill(ia, p);   // stays on the stack as a dead value until it is popped
}

void reset_empty_x87(INSTATTR *ia)
{
    ia->hw_fp_stack_top = ia->hw_fp_stack_bottom = 0;
    ia->curr_fp_reg_status.strict = 0;
    ia->curr_fp_reg_status.truncated = 0;
}

void x87_clear_state(INSTATTR *ia)
{
    std::memset(ia->curr_fp_reg, 0, sizeof(OPINFO) * 8);
    std::memset(&ia->curr_fp_reg_status, 0, sizeof(STATUSWORD));
    ia->hw_fp_stack_top = ia->hw_fp_stack_bottom = 0;
}

// ---------------------------------------------------------------------------------------
// The one try-region rule

bool x87_handler_reads(INSTATTR *ia, int v) { return is_EH_Use(ia, v) != 0; }

void x87_write_back_for_handlers(INSTATTR *ia)
{
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++)
        if (caches_local(ia, p) && x87_is_dirty(ia, p) &&
            x87_handler_reads(ia, static_cast<int>(x87_entry(ia, p).data.offset)))
            x87_write_back(ia, p);
}

// ---------------------------------------------------------------------------------------
// Emitting operations

void x87_exchange_with_top(INSTATTR *ia, int p)
{
    int top = ia->hw_fp_stack_top - 1;
    if (p == top)
        return;
    _gen_xchg_fr_fr(ia, FPR0, x87_st(ia, p));
    x87_swap_positions(ia, p, top);
}

int gen_load_fp_top(INSTATTR *ia, OPINFO *soperand, int is_double)
{
    (void)is_double;
    is_double = soperand->dtype == DATA_DOUBLE;   // read by its own type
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

int x87_push_value(INSTATTR *ia, OPINFO *op, int is_double)
{
    assert(x87_depth(ia) < 8 && "room on the x87 stack");
    int p = x87_position_of(ia, op);
    if (p >= 0) {
        _gen_move_fr_fr(ia, FPR0, x87_st(ia, p), 0);   // fld st(i)
        ia->hw_fp_stack_top++;
    } else if (gen_load_fp_top(ia, op, is_double) < 0) {
        return -1;
    }
    x87_claim_top(ia, is_double);
    return ia->hw_fp_stack_top - 1;
}

void x87_pop_top(INSTATTR *ia)
{
    int p = ia->hw_fp_stack_top - 1;
    assert(p >= ia->hw_fp_stack_bottom && "inst_attr->hw_fp_stack_top > inst_attr->hw_fp_stack_bottom");
    assert(!(ia->curr_fp_reg_status.hot & x87_bit(p)) && "!is_freg_hot(rdx)");
    const OPINFO e = x87_entry(ia, p);
    bool newer = x87_holds_value(ia, p) && x87_is_dirty(ia, p);
    if (newer && x87_is_local(e)) {
        gen_move_local_freg_p(ia, static_cast<int>(e.data.offset), p, e.dtype == DATA_DOUBLE, 1);   // fstp [slot]
    } else {
        if (newer)
            gen_give_up(ia, "an x87 operand-stack value at a block edge");
        _gen_pop_fr(ia);   // fstp st(0)
    }
    x87_drop_top(ia);
}

void x87_evict(INSTATTR *ia, int p)
{
    int top = ia->hw_fp_stack_top - 1;
    if (p != top && !(x87_holds_value(ia, p) && x87_is_dirty(ia, p))) {
        _gen_move_fr_fr(ia, x87_st(ia, p), FPR0, 1);   // fstp st(i): the top value takes p's place
        x87_clear_position(ia, p);
        x87_swap_positions(ia, p, top);
        x87_drop_top(ia);
        return;
    }
    x87_exchange_with_top(ia, p);
    x87_pop_top(ia);
}

void x87_pop_dead_top(INSTATTR *ia)
{
    while (!x87_empty(ia) && !x87_holds_value(ia, ia->hw_fp_stack_top - 1))
        x87_pop_top(ia);
}

void x87_make_room(INSTATTR *ia, int n, const OPINFO *keep1, const OPINFO *keep2)
{
    assert(n >= 0 && n <= 3 && "room for at most three values");
    while (x87_depth(ia) + n > 8) {
        // A dead value first, then the oldest value the quadruple does not read.
        int victim = -1;
        for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top && victim < 0; p++)
            if (!x87_holds_value(ia, p))
                victim = p;
        for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top && victim < 0; p++)
            if (!same_local(x87_entry(ia, p), keep1) && !same_local(x87_entry(ia, p), keep2))
                victim = p;
        x87_evict(ia, victim < 0 ? ia->hw_fp_stack_bottom : victim);
    }
}

void x87_flush(INSTATTR *ia)
{
    if (x87_empty(ia))
        return;
    bool closed = close_fp_scope(ia);
    while (!x87_empty(ia))
        x87_pop_top(ia);
    reopen_fp_scope(ia, closed);
}

void _flush_fp_regs(INSTATTR *ia, int reg_bit, int non_escape_regs, int force_spill, int no_force_spill_regs,
                    int bb_boundary, int curr_bbidx)
{
    (void)non_escape_regs;
    (void)force_spill;
    (void)no_force_spill_regs;
    (void)bb_boundary;
    (void)curr_bbidx;
    bool closed = close_fp_scope(ia);
    for (;;) {
        int victim = -1;
        for (int p = ia->hw_fp_stack_top - 1; p >= ia->hw_fp_stack_bottom && victim < 0; p--)
            if (x87_in_use(ia, p) && (reg_bit & x87_bit(p)))
                victim = p;
        if (victim < 0)
            break;
        x87_evict(ia, victim);
    }
    reopen_fp_scope(ia, closed);
}

void x87_write_back(INSTATTR *ia, int p)
{
    if (!caches_local(ia, p) || !x87_is_dirty(ia, p))
        return;
    const OPINFO e = x87_entry(ia, p);
    int v = static_cast<int>(e.data.offset), is_double = e.dtype == DATA_DOUBLE;
    bool closed = close_fp_scope(ia);
    int top = ia->hw_fp_stack_top - 1;
    if (p == top) {
        gen_move_local_freg_p(ia, v, p, is_double, 0);   // fst
    } else if (x87_depth(ia) < 8) {
        _gen_move_fr_fr(ia, FPR0, x87_st(ia, p), 0);   // fld st(i); fstp [slot]
        ia->hw_fp_stack_top++;
        gen_move_local_freg_p(ia, v, top + 1, is_double, 1);
        ia->hw_fp_stack_top--;
    } else {
        int i = x87_st(ia, p);
        _gen_xchg_fr_fr(ia, FPR0, i);
        gen_move_local_freg_p(ia, v, top, is_double, 0);
        _gen_xchg_fr_fr(ia, FPR0, i);
    }
    ia->curr_fp_reg_status.dirty &= static_cast<uint8_t>(~x87_bit(p));
    reopen_fp_scope(ia, closed);
}

void x87_write_back_all(INSTATTR *ia)
{
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++)
        x87_write_back(ia, p);
}

void x87_write_back_local(INSTATTR *ia, const OPINFO *op)
{
    if (op == nullptr || !is_op_local(op))
        return;
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++)
        if (caches_local(ia, p) && x87_locals_overlap(&x87_entry(ia, p), op))
            x87_write_back(ia, p);
}

void _invalidate_fp_cache_regs(INSTATTR *ia, int keep_mask)
{
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++)
        if (!(keep_mask & x87_bit(p)) && caches_local(ia, p))
            x87_kill(ia, p);
}

// ---------------------------------------------------------------------------------------
// Binding values to locals

// The local a value at the top is to be bound to, every register it was held in forgotten; -1
// (the value popped) where the result goes nowhere.
static int claim_local_for_top(INSTATTR *ia, OPINFO *toperand, int is_double)
{
    assert(ia->hw_fp_stack_top - 1 >= ia->hw_fp_stack_bottom && "a value at the top");
    if (toperand == nullptr || is_op_vacant(toperand)) {
        x87_pop_top(ia);
        return -1;
    }
    assert(is_op_local(toperand) && "is_op_local(toperand)");
    int v = static_cast<int>(toperand->data.offset);
    x87_forget_local(ia, v, is_double);
    forget_int_copies(ia, v, is_double);
    return v;
}

void x87_bind_top(INSTATTR *ia, OPINFO *toperand, int is_double, bool round)
{
    int top = ia->hw_fp_stack_top - 1;
    int v = claim_local_for_top(ia, toperand, is_double);
    if (v < 0)
        return;
    // fstp then fld rounds the value to its type (precision and exponent range); fst keeps an
    // exact value as it is.
    gen_move_local_freg_p(ia, v, top, is_double, round ? 1 : 0);
    if (round)
        gen_move_freg_local(ia, top, v, is_double);
    x87_bind_position(ia, top, v, is_double, false);
}

void x87_bind_top_exact(INSTATTR *ia, OPINFO *toperand, int is_double)
{
    int top = ia->hw_fp_stack_top - 1;
    int v = claim_local_for_top(ia, toperand, is_double);
    if (v < 0)
        return;
    x87_bind_position(ia, top, v, is_double, true);
    if (x87_handler_reads(ia, v))
        x87_write_back(ia, top);
}

void x87_store_top_pop(INSTATTR *ia, OPINFO *toperand, int is_double)
{
    int top = ia->hw_fp_stack_top - 1;
    int v = static_cast<int>(toperand->data.offset);
    x87_forget_local(ia, v, is_double);
    forget_int_copies(ia, v, is_double);
    gen_move_local_freg_p(ia, v, top, is_double, 1);   // fstp: the store rounds
    x87_drop_top(ia);
}

void x87_rebind(INSTATTR *ia, int p, int t, int is_double)
{
    x87_forget_local(ia, t, is_double);
    forget_int_copies(ia, t, is_double);
    x87_entry(ia, p).data.offset = t;
    ia->curr_fp_reg_status.dirty |= x87_bit(p);
    if (x87_handler_reads(ia, t))
        x87_write_back(ia, p);
}

int x87_load_bound(INSTATTR *ia, OPINFO *toperand, int is_double, void (*emit_fld)(INSTATTR *, const void *),
                   const void *arg)
{
    bool closed = close_fp_scope(ia);
    x87_make_room(ia, 1, nullptr, nullptr);
    emit_fld(ia, arg);
    x87_push_claimed(ia, is_double);
    x87_bind_top_exact(ia, toperand, is_double);
    x87_pop_dead_top(ia);
    reopen_fp_scope(ia, closed);
    return 0;
}

bool x87_store_cached(INSTATTR *ia, const OPINFO *soperand, int store_double,
                      void (*emit_fst)(INSTATTR *, const void *, int pop), const void *arg)
{
    if (soperand == nullptr || !is_op_local(soperand))
        return false;
    int p = x87_position_of(ia, soperand);
    bool widened = (soperand->dtype == DATA_DOUBLE) != (store_double != 0);
    if (p < 0 && soperand->dtype != DATA_DOUBLE && !widened)
        return false;   // a float's word moves as it is
    bool closed = close_fp_scope(ia);
    if (p < 0) {
        // A double from its frame slot (fld, then fstp: two instructions for its two words), or a
        // float stored as a double in place of its widening.
        x87_make_room(ia, 1, nullptr, nullptr);
        gen_load_fp_top(ia, const_cast<OPINFO *>(soperand), soperand->dtype == DATA_DOUBLE);
        emit_fst(ia, arg, 1);
        x87_drop_top(ia);
        reopen_fp_scope(ia, closed);
        return true;
    }
    int top = ia->hw_fp_stack_top - 1;
    if (p == top && is_op_lastuse(soperand)) {
        emit_fst(ia, arg, 1);   // the value's last use: fstp
        x87_drop_top(ia);
    } else if (p == top) {
        emit_fst(ia, arg, 0);
    } else if (x87_depth(ia) < 8) {
        _gen_move_fr_fr(ia, FPR0, x87_st(ia, p), 0);   // fld st(i), then fstp
        emit_fst(ia, arg, 1);
    } else {
        int i = x87_st(ia, p);
        _gen_xchg_fr_fr(ia, FPR0, i);
        emit_fst(ia, arg, 0);
        _gen_xchg_fr_fr(ia, FPR0, i);
    }
    reopen_fp_scope(ia, closed);
    return true;
}

void x87_return_value(INSTATTR *ia, OPINFO *soperand, int is_double)
{
    bool closed = close_fp_scope(ia);
    int p = x87_position_of(ia, soperand);
    if (p < 0) {
        // The values die with the method: popped without a store, then the result loaded.
        while (!x87_empty(ia)) {
            _gen_pop_fr(ia);
            x87_drop_top(ia);
        }
        gen_load_fp_top(ia, soperand, is_double);
    } else {
        // The result's register comes to the top and every other value goes from under it.
        x87_exchange_with_top(ia, p);
        for (int n = x87_depth(ia); n > 1; n--)
            _gen_move_fr_fr(ia, FPR1, FPR0, 1);   // fstp st(1)
        x87_clear_state(ia);
        ia->hw_fp_stack_top = 1;
    }
    reopen_fp_scope(ia, closed);
}

// ---------------------------------------------------------------------------------------
// Block edges

void x87_settle_for_edge(INSTATTR *ia)
{
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++) {
        const STATUSWORD &s = ia->curr_fp_reg_status;
        if (!x87_holds_value(ia, p) || (s.hot & x87_bit(p)) || x87_is_local(x87_entry(ia, p)))
            continue;
        if (x87_is_dirty(ia, p)) {
            gen_give_up(ia, "an x87 operand-stack value at a block edge");
            return;
        }
        x87_kill(ia, p);
    }
}

void x87_forget_dead_on_edge(INSTATTR *ia, int from, int to)
{
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++)
        if (caches_local(ia, p) && local_dead_on_edge(ia, from, to, x87_entry(ia, p).data.offset))
            x87_kill(ia, p);
}

namespace {

// Local o (a float or a double) loaded onto a new top and cached clean. An integer register
// holding one of its words (newer than the frame slot when dirty) is written back and let go
// first: the load then reads the newest value of every word, and no word stays held by an
// integer register and an x87 register at once.
void load_clean(INSTATTR *ia, const OPINFO &o)
{
    int is_double = o.dtype == DATA_DOUBLE;
    forget_int_copies(ia, static_cast<int>(o.data.offset), is_double);
    int p = ia->hw_fp_stack_top;
    gen_load_fp_top(ia, const_cast<OPINFO *>(&o), is_double);
    x87_bind_position(ia, p, static_cast<int>(o.data.offset), is_double, false);
}

bool want_holds(const REGINFO *want, int q)
{
    uint8_t b = x87_bit(q);
    return (want->fp_status[1] & b) && (want->fp_status[3] & b);   // in_use, valid
}

bool want_dirty(const REGINFO *want, int q) { return (want->fp_status[5] & x87_bit(q)) != 0; }

const OPINFO &want_entry(const REGINFO *want, int q) { return want->fp_reg[q & 7]; }

// The position of `want` caching local e, or -1.
int wanted_position(const REGINFO *want, const OPINFO &e)
{
    for (int q = want->hw_fp_stack_bottom; q < want->hw_fp_stack_top; q++)
        if (want_holds(want, q) && x87_is_local(want_entry(want, q)) && want_entry(want, q).dtype == e.dtype &&
            want_entry(want, q).data.offset == e.data.offset)
            return q;
    return -1;
}

// The x87 values renumbered from the bottom `wb` (the same registers, the model's positions
// shifted).
void renumber(INSTATTR *ia, int wb)
{
    int cb = ia->hw_fp_stack_bottom, n = x87_depth(ia);
    if (cb == wb)
        return;
    OPINFO ents[8];
    uint8_t planes[8][sizeof kStatusPlanes / sizeof kStatusPlanes[0]];
    const STATUSWORD old = ia->curr_fp_reg_status;
    for (int i = 0; i < n; i++) {
        ents[i] = x87_entry(ia, cb + i);
        for (size_t k = 0; k < sizeof kStatusPlanes / sizeof kStatusPlanes[0]; k++)
            planes[i][k] = (old.*kStatusPlanes[k] & x87_bit(cb + i)) != 0;
    }
    for (int p = 0; p < 8; p++)
        x87_clear_position(ia, p);
    for (int i = 0; i < n; i++) {
        x87_entry(ia, wb + i) = ents[i];
        for (size_t k = 0; k < sizeof kStatusPlanes / sizeof kStatusPlanes[0]; k++)
            if (planes[i][k])
                ia->curr_fp_reg_status.*kStatusPlanes[k] |= x87_bit(wb + i);
    }
    ia->hw_fp_stack_bottom = wb;
    ia->hw_fp_stack_top = wb + n;
}

// Step 1 of an edge: values `want` does not hold leave (dirty locals stored); as many dead
// values as `want` has dead places stay as placeholders; a kept local that `want` has clean is
// written back.
void remove_unwanted(INSTATTR *ia, const REGINFO *want)
{
    int dead_places = 0;
    for (int q = want->hw_fp_stack_bottom; q < want->hw_fp_stack_top; q++)
        dead_places += !want_holds(want, q);
    for (int p = ia->hw_fp_stack_top - 1; p >= ia->hw_fp_stack_bottom; p--) {
        if (caches_local(ia, p)) {
            int q = wanted_position(want, x87_entry(ia, p));
            bool twice = false;
            for (int r = p + 1; q >= 0 && r < ia->hw_fp_stack_top; r++)
                twice |= caches_local(ia, r) && same_local(x87_entry(ia, r), &x87_entry(ia, p));
            if (q >= 0 && !twice) {
                if (x87_is_dirty(ia, p) && !want_dirty(want, q))
                    x87_write_back(ia, p);
                continue;
            }
        } else if (!x87_holds_value(ia, p) && dead_places > 0) {
            dead_places--;
            continue;
        }
        x87_evict(ia, p);
    }
}

// Step 2: the wanted locals missing are loaded (in the order of their wanted places), and dead
// values pushed for the dead places still without one.
void load_missing(INSTATTR *ia, const REGINFO *want)
{
    int dead_here = 0;
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++)
        dead_here += !x87_holds_value(ia, p);
    int dead_places = 0;
    for (int q = want->hw_fp_stack_bottom; q < want->hw_fp_stack_top; q++) {
        if (!want_holds(want, q)) {
            dead_places++;
            continue;
        }
        const OPINFO &w = want_entry(want, q);
        if (x87_position_of(ia, &w) < 0)
            load_clean(ia, w);
    }
    for (; dead_here < dead_places; dead_here++) {
        gen_move_fr_imm(ia, ia->hw_fp_stack_top++, 0);   // fldz: a dead value, anything does
        x87_claim_top(ia, 1);
        x87_kill(ia, ia->hw_fp_stack_top - 1);
    }
}

// Step 3: the values are placed by exchanges with the top. Each value's wanted place (relative
// to the bottom) makes a permutation: a local goes to its place in `want`, a dead value to a
// dead place (its own when that is dead, else the next one left). Each cycle through the top
// costs its length less one exchange, every other cycle its length plus one. False when the
// places do not make a permutation.
bool permute(INSTATTR *ia, const REGINFO *want)
{
    int n = x87_depth(ia), cb = ia->hw_fp_stack_bottom, wb = want->hw_fp_stack_bottom;
    if (n != want->hw_fp_stack_top - wb)
        return false;
    int dest[8];
    bool taken[8] = {};
    for (int i = 0; i < n; i++) {
        dest[i] = -1;
        if (caches_local(ia, cb + i)) {
            int q = wanted_position(want, x87_entry(ia, cb + i));
            if (q < 0 || taken[q - wb])
                return false;
            dest[i] = q - wb;
            taken[q - wb] = true;
        }
    }
    for (int i = 0; i < n; i++)   // dead values staying where a dead value is wanted
        if (dest[i] < 0 && !want_holds(want, wb + i) && !taken[i]) {
            dest[i] = i;
            taken[i] = true;
        }
    for (int i = 0, j = 0; i < n; i++) {
        if (dest[i] >= 0)
            continue;
        while (j < n && (taken[j] || want_holds(want, wb + j)))
            j++;
        if (j == n)
            return false;
        dest[i] = j;
        taken[j] = true;
    }
    if (n == 0)
        return true;
    int top = n - 1;
    for (;;) {
        while (dest[top] != top) {
            int j = dest[top];
            x87_exchange_with_top(ia, cb + j);
            dest[top] = dest[j];
            dest[j] = j;
        }
        int i = 0;
        while (i < n && dest[i] == i)
            i++;
        if (i == n)
            return true;
        x87_exchange_with_top(ia, cb + i);
        std::swap(dest[top], dest[i]);
    }
}

// Every value written back and popped, then the wanted ones loaded in order: always reaches
// `want`.
void reload_in_order(INSTATTR *ia, const REGINFO *want)
{
    while (!x87_empty(ia))
        x87_pop_top(ia);
    reset_empty_x87(ia);
    for (int q = want->hw_fp_stack_bottom; q < want->hw_fp_stack_top; q++) {
        int p = ia->hw_fp_stack_top;
        if (want_holds(want, q)) {
            load_clean(ia, want_entry(want, q));
        } else {
            gen_move_fr_imm(ia, ia->hw_fp_stack_top++, 0);
            x87_claim_top(ia, 1);
            x87_kill(ia, p);
        }
    }
}

}  // namespace

void x87_drop_dead_from_snapshot(INSTATTR *ia, REGINFO *want, int from, int to)
{
    for (int q = want->hw_fp_stack_bottom; q < want->hw_fp_stack_top; q++) {
        const OPINFO &w = want_entry(want, q);
        if (!want_holds(want, q) || !x87_is_local(w) || !local_dead_on_edge(ia, from, to, w.data.offset))
            continue;
        uint8_t b = x87_bit(q);
        want->fp_status[3] &= static_cast<uint8_t>(~b);   // valid
        want->fp_status[5] &= static_cast<uint8_t>(~b);   // dirty
        want->fp_status[6] &= static_cast<uint8_t>(~b);   // read_only
        std::memset(&want->fp_reg[q & 7], 0, sizeof(OPINFO));
    }
}

namespace {

// Why the current x87 stack is not the one `want` describes, or null when it is.
const char *mismatch(INSTATTR *ia, const REGINFO *want)
{
    if (ia->hw_fp_stack_top != want->hw_fp_stack_top || ia->hw_fp_stack_bottom != want->hw_fp_stack_bottom)
        return "x87 stack depth at a block edge differs from the target's state";
    for (int p = want->hw_fp_stack_bottom; p < want->hw_fp_stack_top; p++) {
        if (!x87_in_use(ia, p))
            return "x87 position at a block edge empty where the target's state has a value";
        if (!want_holds(want, p))
            continue;
        const OPINFO &c = x87_entry(ia, p), &w = want_entry(want, p);
        if (!x87_holds_value(ia, p) || c.otype != w.otype || c.dtype != w.dtype || c.data.offset != w.data.offset)
            return "x87 value at a block edge not where the target's state keeps it";
        if (x87_is_dirty(ia, p) && !want_dirty(want, p))
            return "x87 value at a block edge newer than the frame slot the target's state reads";
    }
    return nullptr;
}

void print_state(const char *what, const OPINFO *regs, const uint8_t *status, int bottom, int top)
{
    std::fprintf(stderr, " %s:", what);
    for (int p = top - 1; p >= bottom; p--) {
        uint8_t b = x87_bit(p);
        const OPINFO &e = regs[p & 7];
        bool holds = (status[1] & status[3] & b) != 0;
        std::fprintf(stderr, " %c%ld%s%s", e.dtype ? e.dtype : '-', static_cast<long>(e.data.offset), holds ? "" : "x",
                     (status[5] & b) ? "*" : "");
    }
}

}  // namespace

bool x87_matches(INSTATTR *ia, const REGINFO *want) { return mismatch(ia, want) == nullptr; }

void check_fp_edge_state(INSTATTR *ia, const REGINFO *want)
{
    const char *why = mismatch(ia, want);
    if (why == nullptr)
        return;
    uint8_t now[sizeof want->fp_status];
    std::memcpy(now, &ia->curr_fp_reg_status, sizeof now);
    std::fprintf(stderr, "%s (block %d);", why, static_cast<int>(ia->BB_tbl_idx));
    print_state("now", ia->curr_fp_reg, now, ia->hw_fp_stack_bottom, ia->hw_fp_stack_top);
    print_state("wanted", want->fp_reg, want->fp_status, want->hw_fp_stack_bottom, want->hw_fp_stack_top);
    std::fprintf(stderr, "\n");
    std::abort();
}

bool x87_change_state(INSTATTR *ia, const REGINFO *want)
{
    int n = want->hw_fp_stack_top - want->hw_fp_stack_bottom;
    if (n < 0 || n > 8) {
        gen_give_up(ia, "an x87 state of a block edge out of range");
        return false;
    }
    for (int q = want->hw_fp_stack_bottom; q < want->hw_fp_stack_top; q++)
        if (want_holds(want, q) && !x87_is_local(want_entry(want, q))) {
            gen_give_up(ia, "an x87 value other than a local at a block edge");
            return false;
        }
    bool closed = close_fp_scope(ia);
    remove_unwanted(ia, want);
    if (x87_empty(ia))
        reset_empty_x87(ia);
    load_missing(ia, want);
    bool placed = permute(ia, want);
    if (placed)
        renumber(ia, want->hw_fp_stack_bottom);
    // The exchanges always reach the state: a miss is a fault of the steps above, which the
    // debug build stops at and the release build mends below.
    assert(placed && x87_matches(ia, want) && "an edge's exchanges reach the target's x87 state");
    if (!placed || !x87_matches(ia, want)) {
        // Never a wrong state: everything through memory, in the wanted order.
        reload_in_order(ia, want);
        renumber(ia, want->hw_fp_stack_bottom);
    }
    reopen_fp_scope(ia, closed);
    if (!x87_matches(ia, want)) {
        gen_give_up(ia, "an x87 state that a block edge cannot reach");
        return false;
    }
    return true;
}

bool x87_same_as(INSTATTR *ia, const REGINFO *saved)
{
    if (std::memcmp(&ia->curr_fp_reg_status, saved->fp_status, sizeof saved->fp_status) != 0)
        return false;
    if (ia->hw_fp_stack_top != saved->hw_fp_stack_top || ia->hw_fp_stack_bottom != saved->hw_fp_stack_bottom)
        return false;
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++) {
        const OPINFO &c = x87_entry(ia, p), &w = saved->fp_reg[p & 7];
        if (x87_in_use(ia, p) && (c.otype != w.otype || c.dtype != w.dtype || c.data.offset != w.data.offset))
            return false;
    }
    return true;
}

int x87_slots_caching(INSTATTR *ia, const uint8_t *locals, int n)
{
    int m = 0;
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++) {
        if (!x87_in_use(ia, p) || !x87_is_local(x87_entry(ia, p)))
            continue;
        intptr_t v = x87_entry(ia, p).data.offset;
        if (v >= 0 && v < n && locals[v])
            m |= x87_bit(p);
    }
    return m;
}

bool int_reg_holds_word_of(INSTATTR *ia, const OPINFO &e)
{
    int lo = static_cast<int>(e.data.offset), hi = lo + x87_words(e);
    const STATUSWORD &s = ia->curr_int_reg_status;
    for (int i = 0; i < N_INT_REGS; i++) {
        uint8_t bi = static_cast<uint8_t>(1u << i);
        const OPINFO &r = ia->curr_int_reg[i];
        if ((s.in_use & bi) && (s.valid & bi || s.lazy & bi) && r.otype == OPTYPE_LOCAL && r.data.offset >= lo &&
            r.data.offset < hi)
            return true;
    }
    return false;
}

void x87_enter_loop(INSTATTR *ia, int from, const uint8_t *locals, int n, const OPINFO *reads, int n_reads)
{
    int keep = 0;
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++) {
        if (!caches_local(ia, p))
            continue;
        intptr_t v = x87_entry(ia, p).data.offset;
        if (v >= 0 && v < n && locals[v])
            keep |= x87_bit(p);
    }
    _flush_fp_regs(ia, 0xFF & ~keep, 0, 0, 0, 1, from);
    if (ia->minfo == nullptr || (ia->minfo->method_attrib & MATTR_NO_LIVEVAR))
        return;
    // The locals to load, in the order the loop first reads them; loaded last first, so that the
    // first one read is on top, where the loop's first operation takes it. A local sharing a word
    // with one cached (in an x87 or an integer register) or chosen is left out: slot colouring
    // gives locals whose lives do not meet overlapping slots, and the liveness of a word does not
    // tell which of them holds it.
    int chosen[4], n_chosen = 0;
    for (int k = 0; k < n_reads && x87_depth(ia) + n_chosen < 4; k++) {
        const OPINFO &o = reads[k];
        if (!local_live_at_block_exit(ia, from, o.data.offset))
            continue;
        bool overlap = int_reg_holds_word_of(ia, o);
        for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top && !overlap; p++)
            overlap = caches_local(ia, p) && x87_locals_overlap(&x87_entry(ia, p), &o);
        for (int c = 0; c < n_chosen && !overlap; c++)
            overlap = x87_locals_overlap(&reads[chosen[c]], &o);
        if (!overlap)
            chosen[n_chosen++] = k;
    }
    bool closed = close_fp_scope(ia);
    while (n_chosen > 0)
        load_clean(ia, reads[chosen[--n_chosen]]);
    reopen_fp_scope(ia, closed);
}

void x87_forget_dead_at_exit(INSTATTR *ia)
{
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++) {
        if (!caches_local(ia, p) || (ia->curr_fp_reg_status.hot & x87_bit(p)))
            continue;
        intptr_t v = x87_entry(ia, p).data.offset;
        if (!local_live_at_block_exit(ia, ia->BB_tbl_idx, v) && !x87_handler_reads(ia, static_cast<int>(v)))
            x87_kill(ia, p);
    }
}

// ---------------------------------------------------------------------------------------
// Debug check

void x87_check_model(INSTATTR *ia, const char *where)
{
#ifdef NDEBUG
    (void)ia;
    (void)where;
#else
    int b = ia->hw_fp_stack_bottom, t = ia->hw_fp_stack_top;
    auto fail = [&](const char *what, int p) {
        std::fprintf(stderr, "x87 model broken %s (block %d, quadruple %d, position %d): %s;", where,
                     static_cast<int>(ia->BB_tbl_idx), static_cast<int>(ia->codeattr_idx), p, what);
        uint8_t now[sizeof REGINFO::fp_status];
        std::memcpy(now, &ia->curr_fp_reg_status, sizeof now);
        print_state("now", ia->curr_fp_reg, now, b, t);
        std::fprintf(stderr, "\n");
        assert(0 && "the x87 model keeps its invariants");
    };
    if (t - b < 0 || t - b > 8 || (t == b && t != 0))
        fail("depth out of range", -1);
    for (int slot = 0; slot < 8; slot++) {
        bool inside = ((slot - b) % 8 + 8) % 8 < t - b;
        if (inside != ((ia->curr_fp_reg_status.in_use & x87_bit(slot)) != 0))
            fail(inside ? "position inside the stack not in use" : "position outside the stack in use", slot);
    }
    for (int p = b; p < t; p++) {
        if (ia->curr_fp_reg_status.hot & x87_bit(p))
            fail("a register still held between quadruples", p);
        if (!caches_local(ia, p))
            continue;
        const OPINFO &e = x87_entry(ia, p);
        for (int q = p + 1; q < t; q++)
            if (caches_local(ia, q) && x87_locals_overlap(&e, &x87_entry(ia, q)))
                fail("two registers hold one word of a local", q);
        if (int_reg_holds_word_of(ia, e))
            fail("an integer register and an x87 register hold one word of a local", p);
    }
#endif
}
