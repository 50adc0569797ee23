// Register manager: integer registers for locals, work values and constants, within and across blocks.
// See jit_regmgr.h for the model (entry snapshots per block, reconciliation at the edges).
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "gen_cs_int.h"
#include "gen_instattr.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_dataflow.h"
#include "jit_livevar.h"
#include "jit_regmgr.h"
#include "jit_target.h"
#include "x87_stack.h"

namespace {

inline uint8_t bit(int i) { return static_cast<uint8_t>(1u << i); }

STATUSWORD &st(INSTATTR *ia) { return ia->curr_int_reg_status; }
OPINFO &ent(INSTATTR *ia, int i) { return ia->curr_int_reg[i]; }

bool in_use(INSTATTR *ia, int i) { return st(ia).in_use & bit(i); }
bool hot(INSTATTR *ia, int i) { return st(ia).hot & bit(i); }
bool dirty(INSTATTR *ia, int i) { return st(ia).dirty & bit(i); }
bool valid(INSTATTR *ia, int i) { return st(ia).valid & bit(i); }
bool lazy(INSTATTR *ia, int i) { return st(ia).lazy & bit(i); }

void set_bits(INSTATTR *ia, int i, std::initializer_list<uint8_t STATUSWORD::*> planes)
{
    for (auto p : planes)
        st(ia).*p |= bit(i);
}
void empty(INSTATTR *ia, int i)
{
    status_clear(st(ia), bit(i));
    if (ia->curr_int_reg != nullptr)
        std::memset(&ent(ia, i), 0, sizeof(OPINFO));
}

// The key of a cached operand: constants are cached by value.
OPINFO key_of(const OPINFO *op)
{
    OPINFO k{};
    if (is_op_immediate(op)) {
        k.otype = OPTYPE_RAWIMMEDIATE;
        k.dtype = DATA_INT;
        k.data.offset = get_imm_int_op(op);
    } else {
        k.otype = op->otype;
        k.dtype = op->dtype;
        k.data.offset = op->data.offset;
        k.dunit = op->dunit;
    }
    return k;
}

bool same_key(const OPINFO &a, const OPINFO &b)
{
    if (a.otype != b.otype || a.data.offset != b.data.offset)
        return false;
    if (a.otype == OPTYPE_LOCAL)   // int kinds of one local share its slot
        return true;
    return a.dtype == b.dtype;
}

int find(INSTATTR *ia, const OPINFO &k)
{
    if (k.otype == OPTYPE_REGISTER || k.otype == OPTYPE_VACANT)
        return -1;
    for (int i = 0; i < N_INT_REGS; i++)
        if (in_use(ia, i) && same_key(ent(ia, i), k))
            return i;
    return -1;
}

// Writes back a dirty local.
void write_back(INSTATTR *ia, int i)
{
    if (dirty(ia, i) && ent(ia, i).otype == OPTYPE_LOCAL)
        gen_move_local_ireg(ia, (int)ent(ia, i).data.offset, i, 0, 0);
    st(ia).dirty &= static_cast<uint8_t>(~bit(i));
}

void spill(INSTATTR *ia, int i)
{
    assert(!hot(ia, i) && "!is_ireg_hot(reg)");
    write_back(ia, i);
    empty(ia, i);
}

// Cost of taking register i away from its content: 0 free, 1 clean cache, 2 dirty local,
// -1 impossible (held by the current instruction or a work value).
int eviction_cost(INSTATTR *ia, int i)
{
    if (!in_use(ia, i))
        return 0;
    if (hot(ia, i) || ia->curr_int_reg == nullptr || ent(ia, i).otype == OPTYPE_REGISTER)
        return -1;
    return dirty(ia, i) ? 2 : 1;
}

// A register of reg_bit, free or made free (never one of avoid), preferring `dedicated`.
int choose(INSTATTR *ia, int reg_bit, int dedicated, int avoid = 0)
{
    int mask = reg_bit & 0x7F & ~avoid;
    if (dedicated >= 0 && (mask & bit(dedicated)) && !in_use(ia, dedicated))
        return dedicated;
    int best = -1, best_cost = 3;
    for (int i = 0; i < N_INT_REGS; i++) {
        if (!(mask & bit(i)))
            continue;
        int c = eviction_cost(ia, i);
        if (c >= 0 && c < best_cost) {
            best = i;
            best_cost = c;
        }
    }
    if (best < 0) {
        std::fprintf(stderr, "JIT GENCODE: no register left (mask %#x)\n", reg_bit);
        std::abort();
    }
    if (best_cost > 0)
        spill(ia, best);
    return best;
}

void hold_as(INSTATTR *ia, int i, const OPINFO &k)
{
    // The encoder's own tests claim scratch registers without a register model.
    if (ia->curr_int_reg != nullptr)
        ent(ia, i) = k;
    status_clear(st(ia), bit(i));
    set_bits(ia, i, {&STATUSWORD::used, &STATUSWORD::in_use, &STATUSWORD::hot, &STATUSWORD::valid});
    if (k.otype == OPTYPE_RAWIMMEDIATE)
        set_bits(ia, i, {&STATUSWORD::read_only});
}

void make_work(INSTATTR *ia, int i)
{
    OPINFO w{};
    w.otype = OPTYPE_REGISTER;
    w.dtype = DATA_INT;
    w.data.offset = i;
    hold_as(ia, i, w);
}

void load_key(INSTATTR *ia, int i, const OPINFO &k)
{
    OPINFO tmp = k;
    _load_int_oprnd(ia, i, &tmp);
}

// A register whose load was deferred gets its value now.
void materialize(INSTATTR *ia, int i)
{
    OPINFO k = ent(ia, i);
    load_key(ia, i, k);
    st(ia).valid |= bit(i);
    st(ia).lazy &= static_cast<uint8_t>(~bit(i));
}

// Before an operand is read or written: a deferred load of it is done (read) or dropped (the
// operand gets a new value; memory holds the old one).
void resolve_lazy(INSTATTR *ia, const OPINFO &k, int is_dest)
{
    int i = find(ia, k);
    if (i < 0 || !lazy(ia, i))
        return;
    if (is_dest)
        empty(ia, i);
    else
        materialize(ia, i);
}

// Moves the content of register i elsewhere (not into avoid) or spills it.
void vacate(INSTATTR *ia, int i, int avoid)
{
    if (!in_use(ia, i))
        return;
    if (lazy(ia, i)) {   // nothing loaded yet: memory holds the value
        empty(ia, i);
        return;
    }
    assert(!hot(ia, i) && "!is_ireg_hot(reg)");
    int to = -1;
    for (int j = 0; j < N_INT_REGS; j++)
        if (j != i && !in_use(ia, j) && !(avoid & bit(j))) {
            to = j;
            break;
        }
    if (to < 0) {
        spill(ia, i);
        return;
    }
    gen_move_ireg_ireg(ia, to, i);
    ent(ia, to) = ent(ia, i);
    STATUSWORD &s = st(ia);
    for (uint8_t STATUSWORD::*p : {&STATUSWORD::used, &STATUSWORD::in_use, &STATUSWORD::valid, &STATUSWORD::dirty,
                                   &STATUSWORD::read_only})
        if (s.*p & bit(i))
            s.*p |= bit(to);
    empty(ia, i);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Operand tests

bool is_op_immediate(const OPINFO *op)
{
    return op->otype == OPTYPE_RAWIMMEDIATE || op->otype == OPTYPE_MEMIMMEDIATE || op->otype == OPTYPE_NEWIMMEDIATE ||
           op->otype == OPTYPE_ADDRIMMEDIATE;
}
bool is_op_memimmediate(const OPINFO *op)
{
    return op->otype == OPTYPE_MEMIMMEDIATE || op->otype == OPTYPE_NEWIMMEDIATE;
}
bool is_op_int_kind(const OPINFO *op)
{
    return op->dtype == 'I' || op->dtype == 'O' || op->dtype == '1' || op->dtype == '2';
}
bool is_same_op(const OPINFO *a, const OPINFO *b)
{
    return a->otype == b->otype && a->dtype == b->dtype && a->data.offset == b->data.offset;
}
bool is_op_lastuse(const OPINFO *op) { return op->dunit != nullptr && (op->dunit->unit.tag & 0x100u) != 0; }

int32_t get_imm_int_op(const OPINFO *op)
{
    if (is_op_memimmediate(op)) {
        int32_t v;
        std::memcpy(&v, reinterpret_cast<const void *>(op->data.offset), 4);
        return v;
    }
    return static_cast<int32_t>(op->data.offset);
}

// ---------------------------------------------------------------------------------------
// Integer registers

int _num_of_free_int_regs(INSTATTR *ia, int reg_bit)
{
    int n = 0;
    for (int i = 0; i < N_INT_REGS; i++)
        if ((reg_bit & bit(i)) && !in_use(ia, i))
            n++;
    return n;
}

int ireg_bit_count(int reg_bit, int *lowest)
{
    int n = 0;
    for (int i = 6; i >= 0; i--)
        if (reg_bit & bit(i)) {
            n++;
            if (lowest != nullptr)
                *lowest = i;
        }
    return n;
}

void _load_int_oprnd(INSTATTR *ia, int idx, OPINFO *op)
{
    assert(idx >= 0 && idx < N_INT_REGS && "reg_idx_ok(reg)");
    switch (op->otype) {
    case OPTYPE_LOCAL:
        assert(is_op_int_kind(op) && "is_op_int_kind(op)");
        gen_move_ireg_local(ia, idx, (int)op->data.offset, 0, 0);
        break;
    case OPTYPE_RAWIMMEDIATE:
    case OPTYPE_ADDRIMMEDIATE:
        gen_move_ireg_rawimmediate(ia, idx, static_cast<int32_t>(op->data.offset));
        break;
    case OPTYPE_MEMIMMEDIATE:
    case OPTYPE_NEWIMMEDIATE:
        gen_move_ireg_memimmediate(ia, idx, reinterpret_cast<const void *>(op->data.offset));
        break;
    default:
        assert(0 && "is_op_int_kind(op)");
    }
}

int query_int_oprnd(INSTATTR *ia, OPINFO *op)
{
    int i = find(ia, key_of(op));
    return (i >= 0 && valid(ia, i)) ? i : -1;
}

int is_cached_int_oprnd(INSTATTR *ia, OPINFO *op) { return find(ia, key_of(op)) >= 0 ? 1 : 0; }

int _get_rd_int_oprnd(INSTATTR *ia, OPINFO *op, int is_dest, int dedicated)
{
    OPINFO k = key_of(op);
    resolve_lazy(ia, k, is_dest);
    int i = find(ia, k);
    if (i >= 0 && valid(ia, i)) {
        st(ia).hot |= bit(i);
        return i;
    }
    if (i >= 0 && !hot(ia, i))
        empty(ia, i);
    int pref = 0x7F;
    if (op->otype == OPTYPE_LOCAL && op->dunit != nullptr && (op->dunit->color & 0x7F) != 0)
        pref = op->dunit->color & 0x7F;
    int r;
    if (pref != 0x7F && _num_of_free_int_regs(ia, pref) == 0)
        r = choose(ia, 0x7F, dedicated);
    else
        r = choose(ia, pref, dedicated);
    if (!is_dest)
        load_key(ia, r, k);
    hold_as(ia, r, k);
    if (is_dest)
        st(ia).valid &= static_cast<uint8_t>(~bit(r));
    return r;
}

int _get_wt_int_oprnd(INSTATTR *ia, OPINFO *op, int is_dest, int as_work)
{
    assert(as_work && "as_work");
    OPINFO k = key_of(op);
    resolve_lazy(ia, k, is_dest);
    int i = find(ia, k);
    if (is_op_immediate(op)) {
        if (i >= 0 && !hot(ia, i)) {
            make_work(ia, i);
            return i;
        }
        int w = choose(ia, 0x7F, -1);
        if (!is_dest)
            load_key(ia, w, k);
        make_work(ia, w);
        return w;
    }
    if (i >= 0 && valid(ia, i)) {
        bool was_hot = hot(ia, i);
        st(ia).hot |= bit(i);   // keep the cache while the copy's register is chosen
        int w = choose(ia, 0x7F, -1);
        if (!was_hot)
            st(ia).hot &= static_cast<uint8_t>(~bit(i));
        if (!is_dest)
            gen_move_ireg_ireg(ia, w, i);
        make_work(ia, w);
        return w;
    }
    if (!is_dest && _num_of_free_int_regs(ia, 0x7F) >= 2) {
        int c = choose(ia, 0x7F, -1);
        load_key(ia, c, k);
        hold_as(ia, c, k);
        int w = choose(ia, 0x7F, -1);
        gen_move_ireg_ireg(ia, w, c);
        st(ia).hot &= static_cast<uint8_t>(~bit(c));
        make_work(ia, w);
        return w;
    }
    int w = choose(ia, 0x7F, -1);
    if (!is_dest)
        load_key(ia, w, k);
    make_work(ia, w);
    return w;
}

int _set_rd_int_oprnd(INSTATTR *ia, OPINFO *op, int reg_bit, int non_escape_regs, int is_dest)
{
    OPINFO k = key_of(op);
    resolve_lazy(ia, k, is_dest);
    int i = find(ia, k);
    if (i >= 0 && valid(ia, i) && (reg_bit & bit(i))) {
        st(ia).hot |= bit(i);
        return i;
    }
    int t = -1;
    for (int j = 0; j < N_INT_REGS && t < 0; j++)
        if ((reg_bit & bit(j)) && !in_use(ia, j))
            t = j;
    if (t < 0) {
        for (int j = 0; j < N_INT_REGS && t < 0; j++)
            if ((reg_bit & bit(j)) && eviction_cost(ia, j) > 0 && j != i)
                t = j;
        assert(t >= 0 && "a register of the set can be taken");
        vacate(ia, t, non_escape_regs | reg_bit);
    }
    if (!is_dest) {
        if (i >= 0 && valid(ia, i)) {
            // The value (and the cache with it) moves to t.
            gen_move_ireg_ireg(ia, t, i);
            bool d = dirty(ia, i);
            if (hot(ia, i))
                make_work(ia, i);   // still held by this instruction as a plain value
            else
                empty(ia, i);
            hold_as(ia, t, k);
            if (d)
                st(ia).dirty |= bit(t);
            return t;
        }
        load_key(ia, t, k);
    }
    if (i >= 0 && !hot(ia, i))
        spill(ia, i);
    hold_as(ia, t, k);
    if (is_dest)
        st(ia).valid &= static_cast<uint8_t>(~bit(t));
    return t;
}

int _set_wt_int_oprnd(INSTATTR *ia, OPINFO *op, int reg_bit, int non_escape_regs, int is_dest, int as_work)
{
    assert(as_work && "as_work");
    OPINFO k = key_of(op);
    resolve_lazy(ia, k, is_dest);
    int i = find(ia, k);
    int t = -1;
    for (int j = 0; j < N_INT_REGS && t < 0; j++)
        if ((reg_bit & bit(j)) && !in_use(ia, j))
            t = j;
    if (t < 0) {
        for (int j = 0; j < N_INT_REGS && t < 0; j++)
            if ((reg_bit & bit(j)) && eviction_cost(ia, j) > 0)
                t = j;
        assert(t >= 0 && "a register of the set can be taken");
        vacate(ia, t, non_escape_regs | reg_bit);
        i = find(ia, k);   // the operand's own cache may have moved
    }
    if (!is_dest) {
        if (i >= 0 && valid(ia, i))
            gen_move_ireg_ireg(ia, t, i);
        else
            load_key(ia, t, k);
    }
    make_work(ia, t);
    return t;
}

void _assoc_int_oprnd(INSTATTR *ia, OPINFO *op, int idx, int write_thru, int with_self)
{
    assert((is_op_stack(op) || is_op_local(op) || (is_op_immediate(op) && with_self)) &&
           "is_op_stack(op) || is_op_local(op) || (is_op_immediate(op) && with_self)");
    OPINFO k = key_of(op);
    assert((!with_self || same_key(k, ent(ia, idx))) && "!with_self || is_same_op(op, &ireg_op(reg))");
    for (int j = 0; j < N_INT_REGS; j++)
        if (j != idx && in_use(ia, j) && same_key(ent(ia, j), k)) {
            if (hot(ia, j))
                make_work(ia, j);   // the instruction still holds it as a plain value
            else
                empty(ia, j);
        }
    bool was_dirty = dirty(ia, idx);
    ent(ia, idx) = k;
    STATUSWORD &s = st(ia);
    uint8_t m = static_cast<uint8_t>(~bit(idx));
    s.used |= bit(idx);
    s.in_use |= bit(idx);
    s.valid |= bit(idx);
    s.hot &= m;
    s.lazy &= m;
    s.write_first &= m;
    s.aliased &= m;
    if (!with_self) {
        s.dirty |= bit(idx);
        s.read_only &= m;
    } else if (!was_dirty) {
        s.dirty &= m;
    }
    if (is_op_immediate(op))
        s.dirty &= m;
    if (is_op_local(op) && (write_thru || is_EH_Use(ia, (int)op->data.offset)))
        write_back(ia, idx);
}

void _make_work_int_reg(INSTATTR *ia, int idx)
{
    assert(in_use(ia, idx) && hot(ia, idx) && "is_ireg_hot(reg)");
    make_work(ia, idx);
}

int _alloc_int_reg(INSTATTR *ia, int reg_bit, int non_escape_regs)
{
    (void)non_escape_regs;
    int r = choose(ia, reg_bit, -1);
    make_work(ia, r);
    return r;
}

void _free_int_reg(INSTATTR *ia, int idx, int invalidate, int invalid_regs, int spill_it)
{
    assert(in_use(ia, idx) && "is_ireg_in_use(reg)");
    assert(hot(ia, idx) && "is_ireg_hot(reg)");
    if (ia->curr_int_reg == nullptr) {
        empty(ia, idx);
        return;
    }
    OPINFO &e = ent(ia, idx);
    st(ia).hot &= static_cast<uint8_t>(~bit(idx));
    st(ia).aliased &= static_cast<uint8_t>(~bit(idx));
    if (e.otype == OPTYPE_REGISTER || !valid(ia, idx)) {
        empty(ia, idx);
        return;
    }
    if (invalidate && (invalid_regs & bit(idx))) {
        if (spill_it)
            write_back(ia, idx);
        empty(ia, idx);
    }
}

int _spillout_int_oprnd(INSTATTR *ia, OPINFO *op, int invalidate_local, int long_opt)
{
    (void)long_opt;
    int i = find(ia, key_of(op));
    if (i >= 0) {
        assert(!hot(ia, i) && "!is_ireg_hot(reg)");
        write_back(ia, i);
        if (!(is_op_local(op) && !invalidate_local))
            empty(ia, i);
    }
    if (is_op_local(op) || is_op_stack(op))
        return (int)op->data.offset;
    return -1;
}

void _flush_int_regs(INSTATTR *ia, int reg_bit, int non_escape_regs, int force_spill, int no_force_spill_regs,
                     int bb_boundary, int curr_bbidx)
{
    (void)non_escape_regs;
    (void)force_spill;
    (void)no_force_spill_regs;
    (void)bb_boundary;
    (void)curr_bbidx;
    for (int i = 0; i < N_INT_REGS; i++)
        if ((reg_bit & bit(i)) && in_use(ia, i) && !hot(ia, i))
            spill(ia, i);
}

void _flush_cache(INSTATTR *ia, int tentative_only, int a2, int a3)
{
    (void)tentative_only;
    (void)a2;
    (void)a3;
    for (int i = 0; i < N_INT_REGS; i++)
        if (in_use(ia, i))
            write_back(ia, i);
}

void _load_lazy_registers(INSTATTR *ia, int a1, int a2)
{
    (void)a1;
    (void)a2;
    for (int i = 0; i < N_INT_REGS; i++)
        if (in_use(ia, i) && lazy(ia, i))
            materialize(ia, i);
}

void _invalidate_int_cache_regs(INSTATTR *ia, int keep_mask)
{
    for (int i = 0; i < N_INT_REGS; i++) {
        if ((keep_mask & bit(i)) || !in_use(ia, i) || ent(ia, i).otype != OPTYPE_LOCAL)
            continue;
        assert(!hot(ia, i) && "!is_ireg_hot(rdx)");
        empty(ia, i);
    }
}

namespace {

// The front end marks a block of a try region both ways (the mark and the region's number).
bool in_try_region(const BBattrT *bb) { return Is_intry_bbattr(bb) || try_region_no_bbattr(bb) >= 0; }

// Whether a handler of the try region enclosing bb reads the local: the region's entry of the
// handler-use table. A block outside every try region has no handler to feed; without the table
// (no liveness for this method) every local of a try block counts as read.
bool region_handlers_read(const MinfoT *m, const BBattrT *bb, int local)
{
    if (m == nullptr || m->n_exception_handler_entry == 0)
        return false;
    if (bb == nullptr)
        return true;
    if (!in_try_region(bb))
        return false;
    int r = try_region_no_bbattr(bb);
    if (m->EH_Use_Table == nullptr || (m->method_attrib & MATTR_NO_LIVEVAR) || r < 0 || r >= m->n_try_region ||
        local < 0 || local >= m->nlocals)
        return true;
    int nbits = LiveVar_Q_nbits(m);
    const BitVec &uses = m->EH_Use_Table[r];
    if (nbits > BITVEC_BASEBITS && uses.v == nullptr)
        return true;
    return BITVEC_IS_SET(uses, nbits, local);
}

BBattrT *block_at(INSTATTR *ia, int b)
{
    return ia->BB_tbl != nullptr && b >= 0 && ia->minfo != nullptr && b < ia->minfo->n_bb ? ia->BB_tbl[b] : nullptr;
}

}  // namespace

int is_EH_Use(INSTATTR *ia, int local)
{
    return region_handlers_read(ia->minfo, block_at(ia, ia->BB_tbl_idx), local) ? 1 : 0;
}

void reorder_commutative_int_oprnds(OPINFO **op_wt, OPINFO **op_rd)
{
    auto rank = [](const OPINFO *op) {
        assert(op->otype != OPTYPE_REGISTER && "!is_op_register(*op_wt) && !is_op_register(*op_rd)");
        if (is_op_local(op))
            return 3;
        if (is_op_stack(op))
            return 2;
        if (is_op_immediate(op))
            return 0;
        return 4;
    };
    if (rank(*op_rd) > rank(*op_wt)) {
        OPINFO *t = *op_wt;
        *op_wt = *op_rd;
        *op_rd = t;
    }
}

int dynamic_reg_propa_if(INSTATTR *ia, int idx, OPINFO *target)
{
    // Preferences are not propagated: the choice of registers stays with the operands' colours.
    (void)ia;
    (void)target;
    return idx;
}

void invalidate_if_lastuse(INSTATTR *ia, OPINFO *op)
{
    if (!is_op_lastuse(op) || !is_op_local(op))
        return;
    int i = find(ia, key_of(op));
    if (i >= 0 && !hot(ia, i))
        empty(ia, i);
}

void invalidate_source_if_lastuse(INSTATTR *ia, OPINFO *op, const OPINFO *t, const OPINFO *t_hi)
{
    if (!is_op_local(op))
        return;
    for (const OPINFO *w : {t, t_hi})
        if (w != nullptr && is_op_local(w) && same_key(key_of(op), key_of(w)))
            return;   // the slot holds the target's word now
    invalidate_if_lastuse(ia, op);
}

void _TICK(INSTATTR *ia, CattrT cattr, int n)
{
    (void)cattr;
    (void)n;
    // The quadruple is done: nothing stays held, work values end.
    for (int i = 0; i < N_INT_REGS; i++)
        if (in_use(ia, i) && ent(ia, i).otype == OPTYPE_REGISTER)
            empty(ia, i);
    st(ia).hot = 0;
}

// ---------------------------------------------------------------------------------------
// Method and block state

void initialize_reg_alloc(INSTATTR *ia, void *wsid)
{
    (void)wsid;
    // Each pass takes its own from the pool of that pass (the size pass's is thrown away).
    ia->curr_int_reg = static_cast<OPINFO *>(cg_wmem_alloc(ia, sizeof(OPINFO) * N_INT_REGS, 2));
    ia->curr_fp_reg = static_cast<OPINFO *>(cg_wmem_alloc(ia, sizeof(OPINFO) * 8, 2));
    clear_current_register_info(ia);
}

void prepare_reg_alloc(INSTATTR *ia) { clear_current_register_info(ia); }

void finalize_reg_alloc(INSTATTR *ia, void *wsid)
{
    (void)ia;
    (void)wsid;
}

void clear_current_register_info(INSTATTR *ia)
{
    for (int i = 0; i < N_INT_REGS; i++)
        empty(ia, i);
    x87_clear_state(ia);
    ia->int_stack_top = 0;
    ia->fp_stack_top = 0;
}

// ---------------------------------------------------------------------------------------
// Register state at block edges

namespace {

BBattrT *block(INSTATTR *ia, int b) { return ia->BB_tbl != nullptr ? ia->BB_tbl[b] : nullptr; }

// Blocks that are entered other than by the ordinary edges the emitter sees (exception
// handlers, interpreter transfer points, switch tables) expect every value in memory.
bool enters_from_memory(BBattrT *bb)
{
    if ((bb->attr & (BBATTR_HANDLER_ENTRY_POINT | BBATTR_SWITCH_TARGET)) != 0 ||
        (bb->ext_attr & BBEXT_TRANSFER_ENTRY_POINT) != 0)
        return true;
    return bb->n_code > 0 && bb->ca_table != nullptr && Get_OPC(bb->ca_table[0]) == OPC_OBJECTLINK;
}

// A try block's handlers read their locals from the frame: an edge into one first stores the
// locals they read that a register holds newer (code outside the region does not write them
// through). The target's entry snapshot is then clean for them, and every other edge into it
// conforms to that.
void store_for_handlers_of(INSTATTR *ia, const BBattrT *target)
{
    if (target == nullptr || !in_try_region(target))
        return;
    for (int i = 0; i < N_INT_REGS; i++)
        if (in_use(ia, i) && !hot(ia, i) && dirty(ia, i) && ent(ia, i).otype == OPTYPE_LOCAL &&
            region_handlers_read(ia->minfo, target, (int)ent(ia, i).data.offset))
            write_back(ia, i);
    for (int p = ia->hw_fp_stack_bottom; p < ia->hw_fp_stack_top; p++)
        if (x87_holds_value(ia, p) && x87_is_dirty(ia, p) && x87_is_local(x87_entry(ia, p)) &&
            region_handlers_read(ia->minfo, target, (int)x87_entry(ia, p).data.offset))
            x87_write_back(ia, p);
}

// What a block's entry may keep of the current state: valid cached locals. Constants are
// dropped (no code), anything else is written back and emptied. Emits only stores.
void settle_for_edge(INSTATTR *ia)
{
    for (int i = 0; i < N_INT_REGS; i++) {
        if (!in_use(ia, i) || hot(ia, i))
            continue;
        if (ent(ia, i).otype == OPTYPE_LOCAL && valid(ia, i))
            continue;
        if (ent(ia, i).otype == OPTYPE_RAWIMMEDIATE)
            empty(ia, i);
        else
            spill(ia, i);
    }
    x87_settle_for_edge(ia);
}

bool snapshot_holds_local(const REGINFO *r, int j)
{
    return (r->int_status[1] & bit(j)) && (r->int_status[3] & bit(j)) && r->int_reg[j].otype == OPTYPE_LOCAL;
}
bool snapshot_dirty(const REGINFO *r, int j) { return (r->int_status[5] & bit(j)) != 0; }

// The register where the snapshot wants the local cached in register i, or -1.
int wanted_at(INSTATTR *ia, const REGINFO *want, int i)
{
    for (int j = 0; j < N_INT_REGS; j++)
        if (snapshot_holds_local(want, j) && same_key(want->int_reg[j], ent(ia, i)))
            return j;
    return -1;
}

void move_entry(INSTATTR *ia, int to, int from)
{
    ent(ia, to) = ent(ia, from);
    STATUSWORD &s = st(ia);
    for (uint8_t STATUSWORD::*p : {&STATUSWORD::used, &STATUSWORD::in_use, &STATUSWORD::valid, &STATUSWORD::dirty,
                                   &STATUSWORD::read_only})
        if (s.*p & bit(from))
            s.*p |= bit(to);
    empty(ia, from);
}

void swap_entries(INSTATTR *ia, int a, int b)
{
    OPINFO t = ent(ia, a);
    ent(ia, a) = ent(ia, b);
    ent(ia, b) = t;
    status_swap(st(ia), bit(a), bit(b));
}

void change_registers(INSTATTR *ia, REGINFO *want, bool defer_loads);

REGINFO *empty_snapshot(INSTATTR *ia)
{
    auto *r = static_cast<REGINFO *>(cg_wmem_alloc(ia, sizeof(REGINFO), 2));
    std::memset(r, 0, sizeof(REGINFO));
    return r;
}

}  // namespace

REGINFO *create_default_register_info(INSTATTR *ia) { return empty_snapshot(ia); }

namespace {

bool live_at_exit(INSTATTR *ia, const BBattrT *bb, intptr_t n);

bool live_at_entry(INSTATTR *ia, const BBattrT *bb, intptr_t n)
{
    int nbits = LiveVar_Q_nbits(ia->minfo);
    if (n < 0 || n >= ia->minfo->nlocals || (nbits > BITVEC_BASEBITS && bb->entry_live_locals.v == nullptr))
        return true;
    return BITVEC_IS_SET(bb->entry_live_locals, nbits, (int)n);
}

// Whether local n holds no value the edge from block `from` to block `to` must carry: dead
// where the edge leaves or where it enters, and read by no handler.
bool dead_on_edge(INSTATTR *ia, BBattrT *from, BBattrT *to, intptr_t n)
{
    return !(live_at_exit(ia, from, n) && live_at_entry(ia, to, n)) && !is_EH_Use(ia, (int)n);
}

bool has_liveness(INSTATTR *ia) { return ia->minfo != nullptr && !(ia->minfo->method_attrib & MATTR_NO_LIVEVAR); }

// Whether block b comes after block `from` in the order the emitter writes blocks (its code,
// which starts from the block's wanted state, is still to be written).
bool emitted_later(INSTATTR *ia, int from, int b)
{
    const MinfoT *m = ia->minfo;
    BBattrT *bb = block(ia, b);
    if (m == nullptr || m->dfs_list == nullptr || bb == nullptr || (bb->attr & BBATTR_EMITTED))
        return false;
    int here = -1, there = -1;
    for (int i = 0; i < m->n_dfs_list; i++) {
        if (m->dfs_list[i] == from)
            here = i;
        if (m->dfs_list[i] == b)
            there = i;
    }
    return here >= 0 && there > here;
}

// The integer locals the state wanted at block `target` holds that are dead where the edge from
// block `from` enters it (not live at from's end, not read by a handler) leave that state when
// the target's code is still to be written: no edge loads them, and the target never stores
// them. An edge that reached the target earlier with such a local still in a register leaves a
// dead value there, which the target's code overwrites as a free register.
void drop_dead_wanted_locals(INSTATTR *ia, REGINFO *want, int from, int target)
{
    BBattrT *src = block(ia, from), *dst = block(ia, target);
    if (src == nullptr || dst == nullptr || ia->minfo == nullptr || (ia->minfo->method_attrib & MATTR_NO_LIVEVAR) ||
        !emitted_later(ia, from, target))
        return;
    for (int j = 0; j < N_INT_REGS; j++) {
        if (!snapshot_holds_local(want, j) || !dead_on_edge(ia, src, dst, want->int_reg[j].data.offset))
            continue;
        for (auto &plane : want->int_status)
            plane &= static_cast<uint8_t>(~bit(j));
        std::memset(&want->int_reg[j], 0, sizeof want->int_reg[j]);
    }
    x87_drop_dead_from_snapshot(ia, want, from, target);
}

// The registers holding locals the edge from block `from` to block `to` does not carry are
// emptied without a store (the edge's code runs on its own path: the state it leaves is the
// target's).
void forget_dead_locals(INSTATTR *ia, int from, int to)
{
    BBattrT *src = block(ia, from), *dst = block(ia, to);
    if (src == nullptr || dst == nullptr || !has_liveness(ia))
        return;
    for (int i = 0; i < N_INT_REGS; i++)
        if (in_use(ia, i) && !hot(ia, i) && ent(ia, i).otype == OPTYPE_LOCAL &&
            dead_on_edge(ia, src, dst, ent(ia, i).data.offset))
            empty(ia, i);
    x87_forget_dead_on_edge(ia, from, to);
}

// The register state on the edge from block `from` to block `to` turned into `want`. The locals
// the edge does not carry are dropped without a store only where the edge's code runs on that
// edge alone (`own_path`): a block with another successor may still need them there.
void change_on_edge(INSTATTR *ia, REGINFO *want, int from, int to, bool own_path)
{
    drop_dead_wanted_locals(ia, want, from, to);
    if (own_path)
        forget_dead_locals(ia, from, to);
    change_registers(ia, want, false);
}

// The state of the first edge reaching block `to` (from block `from`, or -1) recorded as the
// state the block starts from; the x87 locals the edge does not carry are dead values in it.
REGINFO *record_entry_state(INSTATTR *ia, int from, int to)
{
    REGINFO *r = save_register_info(ia);
    if (has_liveness(ia) && block(ia, from) != nullptr && block(ia, to) != nullptr)
        x87_drop_dead_from_snapshot(ia, r, from, to);
    return r;
}

bool single_successor(INSTATTR *ia, int b)
{
    BBattrT *bb = block(ia, b);
    return bb != nullptr && bb->n_fwd_entry == 1;
}

}  // namespace

bool local_dead_on_edge(INSTATTR *ia, int from, int to, intptr_t n)
{
    BBattrT *src = block(ia, from), *dst = block(ia, to);
    return src != nullptr && dst != nullptr && has_liveness(ia) && dead_on_edge(ia, src, dst, n);
}

bool local_live_at_block_exit(INSTATTR *ia, int b, intptr_t n)
{
    BBattrT *bb = block(ia, b);
    return bb == nullptr || !has_liveness(ia) || live_at_exit(ia, bb, n);
}

void gen_change_registers(INSTATTR *ia, REGINFO *want, int bb_boundary, int curr_bbidx, int succ_bbidx,
                          int no_force_spill_iregs, int no_force_spill_fregs)
{
    (void)bb_boundary;
    (void)no_force_spill_iregs;
    (void)no_force_spill_fregs;
    change_on_edge(ia, want, curr_bbidx, succ_bbidx, true);
}

namespace {

// Turns the current state into `want`. With defer_loads, the integer registers that `want`
// holds but the current state lacks are not loaded: they become lazy (bound, loaded at their
// first read or by _load_lazy_registers, dropped when written or flushed).
void change_registers(INSTATTR *ia, REGINFO *want, bool defer_loads)
{
    assert(want != nullptr && "reg_info != 0");
    // 0. Deferred loads are dropped (memory holds their values); the wanted ones load below.
    for (int i = 0; i < N_INT_REGS; i++)
        if (in_use(ia, i) && lazy(ia, i))
            empty(ia, i);
    bool fp_reached = x87_change_state(ia, want);
    // 1. Values the snapshot does not keep go to memory; so do all but valid locals.
    for (int i = 0; i < N_INT_REGS; i++) {
        if (!in_use(ia, i))
            continue;
        assert(!hot(ia, i) && "!is_ireg_hot(reg)");
        if (ent(ia, i).otype != OPTYPE_LOCAL || !valid(ia, i) || wanted_at(ia, want, i) < 0)
            spill(ia, i);
    }
    // 2. Locals in the wrong register move to the wanted one: into a free register first,
    //    then the remaining cycles by exchanges.
    for (bool progress = true; progress;) {
        progress = false;
        for (int i = 0; i < N_INT_REGS; i++) {
            if (!in_use(ia, i))
                continue;
            int j = wanted_at(ia, want, i);
            if (j != i && !in_use(ia, j)) {
                gen_move_ireg_ireg(ia, j, i);
                move_entry(ia, j, i);
                progress = true;
            }
        }
    }
    for (int i = 0; i < N_INT_REGS; i++) {
        while (in_use(ia, i)) {
            int j = wanted_at(ia, want, i);
            if (j == i)
                break;
            gen_swap_ireg_ireg(ia, i, j);   // j receives its local; i gets j's, to place next
            swap_entries(ia, i, j);
        }
    }
    // 3. Locals wanted but not cached are loaded; the wanted dirty/clean state is reached
    //    (a value the snapshot keeps clean must be in memory).
    uint8_t deferred = 0;
    for (int j = 0; j < N_INT_REGS; j++) {
        if (!snapshot_holds_local(want, j))
            continue;
        if (!in_use(ia, j)) {
            if (defer_loads)
                deferred |= bit(j);
            else
                load_key(ia, j, want->int_reg[j]);
        } else if (dirty(ia, j) && !snapshot_dirty(want, j)) {
            write_back(ia, j);
        }
    }
#ifndef NDEBUG
    // The x87 values the edge keeps must already be where the target's state says: the model
    // is replaced by that state below, which would hide a value left elsewhere.
    if (fp_reached)
        check_fp_edge_state(ia, want);
#else
    (void)fp_reached;
#endif
    restore_register_info(ia, want);
    x87_check_model(ia, "at a block edge");
    // A deferred register holds nothing yet; memory holds its local (so it is not dirty).
    STATUSWORD &s = st(ia);
    s.lazy = static_cast<uint8_t>((s.lazy & ~deferred) | deferred);
    s.valid &= static_cast<uint8_t>(~deferred);
    s.dirty &= static_cast<uint8_t>(~deferred);
}

}  // namespace

void BB_reg_initialize(INSTATTR *ia, int bbidx)
{
    BBattrT *bb = block(ia, bbidx);
    if (bb == nullptr) {
        clear_current_register_info(ia);
        return;
    }
    if (bb->reg_info == nullptr || enters_from_memory(bb)) {
        // No edge reached the block yet (or it is entered from elsewhere): every value is in
        // memory, and every later edge must bring it so.
        clear_current_register_info(ia);
        if (bb->reg_info == nullptr)
            bb->reg_info = empty_snapshot(ia);
        return;
    }
    restore_register_info(ia, bb->reg_info);
}

void BB_reg_finalize(INSTATTR *ia, int bbidx, int target_bb, int end_of_bb)
{
    (void)bbidx;
    (void)end_of_bb;
    BBattrT *t = target_bb >= 0 ? block(ia, target_bb) : nullptr;
    if (t == nullptr) {
        for (int i = 0; i < N_INT_REGS; i++)
            if (in_use(ia, i) && !hot(ia, i))
                spill(ia, i);
        return;
    }
    store_for_handlers_of(ia, t);
    settle_for_edge(ia);
    if (t->reg_info == nullptr && enters_from_memory(t))
        t->reg_info = empty_snapshot(ia);
    if (t->reg_info == nullptr)
        t->reg_info = record_entry_state(ia, bbidx, target_bb);
    else
        change_on_edge(ia, t->reg_info, bbidx, target_bb, single_successor(ia, bbidx));
}

void BB_set_register_info(INSTATTR *ia, int bbidx, int target_bb, int end_of_bb)
{
    (void)bbidx;
    (void)end_of_bb;
    BBattrT *t = block(ia, target_bb);
    store_for_handlers_of(ia, t);
    settle_for_edge(ia);
    if (t != nullptr && t->reg_info == nullptr)
        t->reg_info = enters_from_memory(t) ? empty_snapshot(ia) : record_entry_state(ia, bbidx, target_bb);
}

void BB_change_register_info(INSTATTR *ia, int src_bb, int target_bb, int emit)
{
    (void)emit;
    BBattrT *t = target_bb >= 0 ? block(ia, target_bb) : nullptr;
    if (t == nullptr) {
        _load_lazy_registers(ia, 0, 0);
        for (int i = 0; i < N_INT_REGS; i++)
            if (in_use(ia, i) && !hot(ia, i))
                spill(ia, i);
        return;
    }
    assert(t->reg_info != nullptr && "REG_INFO(target_bb)");
    store_for_handlers_of(ia, t);
    gen_change_registers(ia, t->reg_info, 1, src_bb, target_bb, 0, 0);
}

int is_same_register_info(INSTATTR *ia, REGINFO *saved)
{
    const STATUSWORD &s = ia->curr_int_reg_status;
    const uint8_t now[] = {s.used, s.in_use, s.hot, s.valid, s.lazy, s.dirty, s.read_only};
    for (int p = 0; p < 7; p++)
        if ((now[p] & 0x7F) != (saved->int_status[p] & 0x7F))
            return 0;
    for (int i = 0; i < N_INT_REGS; i++)
        if (in_use(ia, i) && !same_key(ent(ia, i), saved->int_reg[i]))
            return 0;
    return x87_same_as(ia, saved) ? 1 : 0;
}

void free_saved_register_info(INSTATTR *ia)
{
    // The snapshots live in the emission's work memory; the blocks forget them.
    MinfoT *m = ia->minfo;
    if (m == nullptr || ia->BB_tbl == nullptr)
        return;
    for (int b = 0; b < m->n_bb; b++)
        ia->BB_tbl[b]->reg_info = nullptr;
}

REGINFO *save_register_info(INSTATTR *ia)
{
    auto *r = static_cast<REGINFO *>(cg_wmem_alloc(ia, sizeof(REGINFO), 2));
    std::memcpy(r->int_reg, ia->curr_int_reg, sizeof r->int_reg);
    std::memcpy(r->int_status, &ia->curr_int_reg_status, sizeof r->int_status);
    std::memcpy(r->fp_reg, ia->curr_fp_reg, sizeof r->fp_reg);
    std::memcpy(r->fp_status, &ia->curr_fp_reg_status, sizeof r->fp_status);
    r->int_stack_top = ia->int_stack_top;
    r->fp_stack_top = ia->fp_stack_top;
    r->hw_fp_stack_top = ia->hw_fp_stack_top;
    r->hw_fp_stack_bottom = ia->hw_fp_stack_bottom;
    return r;
}

void restore_register_info(INSTATTR *ia, REGINFO *reg_info)
{
    assert(reg_info != 0 && "reg_info != 0");
    std::memcpy(ia->curr_int_reg, reg_info->int_reg, sizeof reg_info->int_reg);
    std::memcpy(&ia->curr_int_reg_status, reg_info->int_status, sizeof reg_info->int_status);
    std::memcpy(ia->curr_fp_reg, reg_info->fp_reg, sizeof reg_info->fp_reg);
    std::memcpy(&ia->curr_fp_reg_status, reg_info->fp_status, sizeof reg_info->fp_status);
    ia->int_stack_top = reg_info->int_stack_top;
    ia->fp_stack_top = reg_info->fp_stack_top;
    ia->hw_fp_stack_top = reg_info->hw_fp_stack_top;
    ia->hw_fp_stack_bottom = reg_info->hw_fp_stack_bottom;
}

void free_register_info(INSTATTR *ia, REGINFO *reg_info)
{
    (void)ia;
    (void)reg_info;   // work memory is released with the emission
}

// ---------------------------------------------------------------------------------------
// Cache services at jumps: paths that end in a return, loop entries, liveness, the state
// before a conditional branch.

namespace {

bool is_return_quad(CattrT ca)
{
    int opc = Get_OPC(ca);
    return (opc >= 43 && opc <= 47) || (opc == OPC_OTHER && Get_OTHERS_OP(ca) == 1);
}

// The locals a block names (a long's or double's second word too), as flags by local number.
void mark_local(std::vector<uint8_t> &set, const data_unit *du)
{
    if (Get_memclass_dunit(du) != MC_LOCAL)
        return;
    size_t n = data_dunit(du);
    if (set.size() < n + 2)
        set.resize(n + 2, 0);
    set[n] = set[n + 1] = 1;
}

void add_locals_of(const BBattrT *bb, std::vector<uint8_t> &set)
{
    for (uint32_t k = 0; k < bb->n_code; k++) {
        CattrT ca = bb->ca_table[k];
        if (Get_REMOVED(ca))
            continue;
        mark_local(set, &QUAD(ca).destination);
        unsigned shape = Get_UD_SHAPE(ca);
        if (shape == UD_MULTIPLEOPRND) {
            for (oprnd_list *l = QUAD(ca).source.op_list; l != nullptr; l = l->next)
                mark_local(set, &l->source);
        } else {
            if (shape == UD_SINGLEOPRND || shape == UD_DOUBLEOPRND)
                mark_local(set, &QUAD(ca).source.s.first);
            if (shape == UD_DOUBLEOPRND)
                mark_local(set, &QUAD(ca).source.s.second);
        }
    }
}

bool in_set(const std::vector<uint8_t> &set, intptr_t n) { return n >= 0 && static_cast<size_t>(n) < set.size() && set[n]; }

// The float and double locals a block's quadruples read, in order of first reading, with their
// types (DATA_FLOAT or DATA_DOUBLE).
void add_fp_sources_of(const BBattrT *bb, std::vector<OPINFO> &list)
{
    auto note = [&list](const data_unit *du) {
        unsigned type = Get_type_dunit(du);
        if (Get_memclass_dunit(du) != MC_LOCAL || (type != TP_FLOAT && type != TP_DOUBLE))
            return;
        OPINFO o{};
        o.otype = OPTYPE_LOCAL;
        o.dtype = type == TP_FLOAT ? DATA_FLOAT : DATA_DOUBLE;
        o.data.offset = static_cast<intptr_t>(data_dunit(du));
        for (const OPINFO &e : list)
            if (e.data.offset == o.data.offset)
                return;
        list.push_back(o);
    };
    for (uint32_t k = 0; k < bb->n_code; k++) {
        CattrT ca = bb->ca_table[k];
        if (Get_REMOVED(ca))
            continue;
        unsigned shape = Get_UD_SHAPE(ca);
        if (shape == UD_SINGLEOPRND || shape == UD_DOUBLEOPRND)
            note(&QUAD(ca).source.s.first);
        if (shape == UD_DOUBLEOPRND)
            note(&QUAD(ca).source.s.second);
    }
}

std::vector<uint8_t> locals_of_block(INSTATTR *ia, int bbidx)
{
    std::vector<uint8_t> set;
    if (BBattrT *bb = block(ia, bbidx))
        add_locals_of(bb, set);
    return set;
}

int int_regs_caching(INSTATTR *ia, const std::vector<uint8_t> &locals)
{
    int m = 0;
    for (int i = 0; i < N_INT_REGS; i++)
        if (in_use(ia, i) && ent(ia, i).otype == OPTYPE_LOCAL && in_set(locals, ent(ia, i).data.offset))
            m |= bit(i);
    return m;
}

bool in_valid_innermost_loop(const BBattrT *bb)
{
    return (bb->attr & 3u) == BBATTR_WITHIN_LOOP && (bb->attr & BBATTR_WITHIN_INNERMOST_LOOP) != 0;
}

// Whether local n is live at the exit of bb, from the live-variable analysis's sets (a block
// without a word-array set keeps every local).
bool live_at_exit(INSTATTR *ia, const BBattrT *bb, intptr_t n)
{
    int nlocals = ia->minfo->nlocals;
    if (n < 0 || n >= nlocals)
        return true;
    int nbits = LiveVar_Q_nbits(ia->minfo);
    if (nbits > BITVEC_BASEBITS && bb->exit_live_locals.v == nullptr)
        return true;
    return BITVEC_IS_SET(bb->exit_live_locals, nbits, (int)n);
}

}  // namespace

int invalidate_target_bb(INSTATTR *ia, int target_bb)
{
    MinfoT *m = ia->minfo;
    if (m == nullptr || ia->BB_tbl == nullptr)
        return -1;
    // A synchronized instance method's return still needs the receiver for its monitor exit.
    if (m->mb != nullptr && (m->mb->member.access & ACC_SYNCHRONIZED) && !(m->mb->member.access & ACC_STATIC))
        return -1;
    int b = target_bb;
    for (int steps = 0; steps < m->n_bb; steps++) {   // a chain of jumps, never a cycle
        if (b <= 0 || b >= m->n_bb - 1)
            return -1;
        BBattrT *bb = block(ia, b);
        CattrT only = nullptr, last = nullptr;
        int n = 0;
        for (uint32_t k = 0; k < bb->n_code; k++)
            if (!Get_REMOVED(bb->ca_table[k])) {
                last = bb->ca_table[k];
                if (n++ == 0)
                    only = last;
            }
        if (last == nullptr || enters_from_memory(bb))
            return -1;
        if (is_return_quad(last))
            return b;
        if (n == 1 && Get_OPC(only) == OPC_GOTO && bb->n_fwd_entry == 1) {
            b = bb->fwd_entry[0];
            continue;
        }
        return -1;
    }
    return -1;
}

int used_int_cache_regs(INSTATTR *ia, int bbidx) { return int_regs_caching(ia, locals_of_block(ia, bbidx)); }

int used_fp_cache_regs(INSTATTR *ia, int bbidx)
{
    std::vector<uint8_t> locals = locals_of_block(ia, bbidx);
    return x87_slots_caching(ia, locals.data(), static_cast<int>(locals.size()));
}

void flush_cache_innermost_loop(INSTATTR *ia, int bbidx, int target_bb)
{
    BBattrT *t = block(ia, target_bb);
    if (t == nullptr)
        return;
    // The locals of the loop keep their registers; every other cached value goes to memory and
    // leaves its register to the loop.
    std::vector<uint8_t> loop_locals;
    std::vector<OPINFO> reads;
    for (int b = 1; b < ia->minfo->n_bb - 1; b++) {
        BBattrT *bb = block(ia, b);
        if (in_valid_innermost_loop(bb) && bb->loop_id == t->loop_id) {
            add_locals_of(bb, loop_locals);
            add_fp_sources_of(bb, reads);
        }
    }
    int keep = int_regs_caching(ia, loop_locals);
    for (int i = 0; i < N_INT_REGS; i++)
        if (in_use(ia, i) && !hot(ia, i) && !((keep & bit(i)) && valid(ia, i)))
            spill(ia, i);
    x87_enter_loop(ia, bbidx, loop_locals.data(), static_cast<int>(loop_locals.size()), reads.data(),
                   static_cast<int>(reads.size()));
}

void _exit_invalidate_dead_cache_regs(INSTATTR *ia, int is_last)
{
    (void)is_last;
    assert(!(ia->minfo->method_attrib & MATTR_NO_LIVEVAR) && "!Is_no_livevar_minfo(inst_attr->minfo)");
    BBattrT *bb = block(ia, ia->BB_tbl_idx);
    if (bb == nullptr)
        return;
    for (int i = 0; i < N_INT_REGS; i++) {
        if (!in_use(ia, i) || hot(ia, i) || ent(ia, i).otype != OPTYPE_LOCAL)
            continue;
        intptr_t n = ent(ia, i).data.offset;
        if (!live_at_exit(ia, bb, n) && !is_EH_Use(ia, (int)n))
            empty(ia, i);
    }
    x87_forget_dead_at_exit(ia);
}

void BB_change_register_info_before_branch(INSTATTR *ia, int bbidx, int fall_bb, int skip_bb)
{
    (void)bbidx;
    (void)skip_bb;
    BBattrT *f = block(ia, fall_bb);
    if (f == nullptr)
        return;
    // Only moves, exchanges, loads and stores go here: the compare's flags must survive.
    ia->status |= KEEP_CONDITION_FLAGS;
    store_for_handlers_of(ia, f);
    settle_for_edge(ia);
    if (f->reg_info == nullptr && !enters_from_memory(f)) {
        f->reg_info = record_entry_state(ia, bbidx, fall_bb);
    } else {
        if (f->reg_info == nullptr)
            f->reg_info = empty_snapshot(ia);
        // The loads the fall-through wants wait for their first use there (or for a branch
        // that needs them loaded), so that the taken branch does not execute them.
        change_registers(ia, f->reg_info, true);
    }
    ia->status &= ~KEEP_CONDITION_FLAGS;
}

