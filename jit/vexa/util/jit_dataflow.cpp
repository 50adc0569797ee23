// The data-flow framework: bit sets, reference lists, the room their storage comes from, and
// the generic iterative solver with its standard visits.
#include "jit_dataflow.h"

#include <cassert>
#include <cstring>
#include <initializer_list>

#include "jit_wmem.h"

// ---------------------------------------------------------------------------------------
// Bit sets

static constexpr uint64_t mask_entry(int k)
{
    return 0x8000000000000000ull >> k;
}

const uint64_t ABIT_llshr[64] = {
#define M4(k) mask_entry(k), mask_entry(k + 1), mask_entry(k + 2), mask_entry(k + 3)
    M4(0), M4(4), M4(8), M4(12), M4(16), M4(20), M4(24), M4(28),
    M4(32), M4(36), M4(40), M4(44), M4(48), M4(52), M4(56), M4(60),
#undef M4
};

// Members held by the last base of an nbits set: 1 to 64.
static int last_base_members(int nbits)
{
    return nbits - BITVEC_BASEBITS * (NBASES_NBITS(nbits) - 1);
}

bool_t SAME_BITVEC(const uint64_t *bvdst, const uint64_t *bvsrc, int nbits)
{
    int nbases = NBASES_NBITS(nbits);
    if (nbases <= 0)
        return TRUE;
    int i = 0;
    for (; i < nbases - 1; i++)
        if (bvdst[i] != bvsrc[i])
            return FALSE;
    assert(i == (NBASES_NBITS(nbits) - 1));
    uint64_t mask = 0;
    for (int j = 0; j < last_base_members(nbits); j++) {
        assert(0 <= j && j < 64);
        mask |= ABIT_llshr[j];
    }
    return (bvdst[i] & mask) == (bvsrc[i] & mask);
}

int NSETS_BASE(uint64_t base, int nbits)
{
    int n = 0;
    for (int i = 0; i < nbits; i++) {
        assert(0 <= i && i < 64);
        if (base & ABIT_llshr[i])
            n++;
    }
    return n;
}

int NSETS_BITVEC(const uint64_t *vec, int nbits)
{
    int nbases = NBASES_NBITS(nbits);
    if (nbases <= 0)
        return 0;
    int n = 0;
    for (int i = 0; i < nbases - 1; i++)
        n += NSETS_BASE(vec[i], BITVEC_BASEBITS);
    return n + NSETS_BASE(vec[nbases - 1], last_base_members(nbits));
}

// ---------------------------------------------------------------------------------------
// The room

void jit_dataflow_open_room(DFA_ATTR_TYPE *dfa_attr)
{
    assert(!Is_big_room_used_dfa_attr(dfa_attr));
    dfa_attr->dfa_attr |= DFA_BIG_ROOM_USED;
    dfa_attr->current_size_big_room = dfa_attr->size_big_room;
}

void jit_dataflow_close_room(DFA_ATTR_TYPE *dfa_attr)
{
    dfa_attr->dfa_attr &= ~DFA_BIG_ROOM_USED;
}

// Pieces are kept 8-byte aligned, so 64-bit bases never straddle.
static int32_t room_size(size_t bytes)
{
    return (int32_t)((bytes + 7) & ~size_t(7));
}

static void *carve(DFA_ATTR_TYPE *dfa_attr, int32_t size)
{
    dfa_attr->current_size_big_room -= size;
    return static_cast<char *>(dfa_attr->big_room) + dfa_attr->current_size_big_room;
}

// A set's storage: a larger request first replaces the room by one that holds it; what does not
// fit in the rest of the room comes from the pool by itself. Null when the pool cannot give it.
void *jit_dataflow_room_alloc(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, size_t bytes)
{
    assert(Is_big_room_used_dfa_attr(dfa_attr));
    int32_t size = room_size(bytes);
    if (size > dfa_attr->size_big_room) {
        int32_t grown = (size / 4096) * 4096 + 4096;
        void *room = jit_wmem_alloc(FALSE, minfo->wsid_dataflow, (size_t)grown);
        if (!room)
            return nullptr;
        dfa_attr->big_room = room;
        dfa_attr->size_big_room = dfa_attr->current_size_big_room = grown;
    }
    if (size <= dfa_attr->current_size_big_room)
        return carve(dfa_attr, size);
    return jit_wmem_alloc(FALSE, minfo->wsid_dataflow, (size_t)size);
}

void *jit_dataflow_perm_alloc(MinfoT *minfo, DFA_ATTR_TYPE *d, int32_t s)
{
    assert(Is_big_room_used_dfa_attr(d));
    if (s <= d->current_size_perm_big_room) {
        d->current_size_perm_big_room -= s;
        return static_cast<char *>(d->perm_big_room) + d->current_size_perm_big_room;
    }
    if (s <= d->size_perm_big_room) {
        d->perm_big_room = jit_wmem_alloc(TRUE, minfo->wsid, (size_t)d->size_perm_big_room);
        d->current_size_perm_big_room = d->size_perm_big_room - s;
        return static_cast<char *>(d->perm_big_room) + d->current_size_perm_big_room;
    }
    return jit_wmem_alloc(TRUE, minfo->wsid, (size_t)s);
}

BitVec jit_dataflow_perm_copy(MinfoT *minfo, DFA_ATTR_TYPE *d, const BitVec &src, int nbits)
{
    if (nbits <= BITVEC_BASEBITS)
        return src;
    int32_t bytes = NBASES_NBITS(nbits) * 8;
    BitVec r;
    r.v = static_cast<uint64_t *>(jit_dataflow_perm_alloc(minfo, d, bytes));
    memcpy(r.v, src.v, (size_t)bytes);
    return r;
}

// One list node: from the room while it lasts, then from the pool (whose exhaustion leaves the
// compilation). The room is never grown for nodes.
static variable_reference_list *alloc_node(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    int32_t size = room_size(sizeof(variable_reference_list));
    assert(Is_big_room_used_dfa_attr(dfa_attr));
    assert(dfa_attr->size_big_room > size);
    if (size <= dfa_attr->current_size_big_room)
        return static_cast<variable_reference_list *>(carve(dfa_attr, size));
    return static_cast<variable_reference_list *>(jit_wmem_alloc(TRUE, minfo->wsid_dataflow, (size_t)size));
}

static variable_reference_list *new_node(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, uint32_t pos,
                                         variable_reference_list *next)
{
    variable_reference_list *n = alloc_node(minfo, dfa_attr);
    n->ref.pos = pos;
    n->next = next;
    return n;
}

// ---------------------------------------------------------------------------------------
// Reference lists

bool_t SAME_VARREF0(const variable_reference_list *refdst, const variable_reference_list *refsrc)
{
    for (; refdst && refsrc; refdst = refdst->next, refsrc = refsrc->next)
        if (refdst->ref.pos != refsrc->ref.pos)
            return FALSE;
    return refdst == nullptr && refsrc == nullptr;
}

bool_t SAME_VARREF(variable_reference_list *const *refdst, variable_reference_list *const *refsrc, int nbits)
{
    for (int i = 0; i < nbits; i++)
        if (!SAME_VARREF0(refdst[i], refsrc[i]))
            return FALSE;
    return TRUE;
}

bool_t SAME_CHAIN(variable_reference_chain chain1, variable_reference_chain chain2, int single1, int single2)
{
    if ((single1 != 0) != (single2 != 0))
        return FALSE;
    if (single1)
        return chain1.ref.pos == chain2.ref.pos;
    return SAME_VARREF0(chain1.list, chain2.list);
}

void ADD_VARREF(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, variable_reference_list **ref, int refpos, int bbidx,
                int codeidx)
{
    uint32_t pos = (uint32_t)bbidx + 65536u * (uint32_t)codeidx;
    variable_reference_list *p = ref[refpos];
    if (!p || pos < p->ref.pos) {
        ref[refpos] = new_node(minfo, dfa_attr, pos, p);
        return;
    }
    for (;;) {
        if (p->ref.pos == pos)
            return;
        if (!p->next || p->next->ref.pos > pos)
            break;
        p = p->next;
    }
    p->next = new_node(minfo, dfa_attr, pos, p->next);
}

void DUP_VARREF0(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, variable_reference_list **refdst,
                 variable_reference_list *const *refsrc, int refpos)
{
    variable_reference_list **tail = &refdst[refpos];
    for (const variable_reference_list *s = refsrc[refpos]; s; s = s->next) {
        *tail = new_node(minfo, dfa_attr, s->ref.pos, nullptr);
        tail = &(*tail)->next;
    }
    *tail = nullptr;
}

void DUP_VARREF(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, variable_reference_list **refdst,
                variable_reference_list *const *refsrc, int nbits)
{
    for (int i = nbits - 1; i >= 0; i--)
        DUP_VARREF0(minfo, dfa_attr, refdst, refsrc, i);
}

// Sorted union of one destination list with its source list, in one forward walk.
static bool_t merge_one(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, variable_reference_list **refdst,
                        variable_reference_list *const *refsrc, int i)
{
    const variable_reference_list *s = refsrc[i];
    if (!s)
        return FALSE;
    if (!refdst[i]) {
        DUP_VARREF0(minfo, dfa_attr, refdst, refsrc, i);
        return TRUE;
    }
    bool_t changed = FALSE;
    variable_reference_list *prev = nullptr;
    variable_reference_list *d = refdst[i];
    for (; s; s = s->next) {
        while (d && d->ref.pos < s->ref.pos) {
            prev = d;
            d = d->next;
        }
        if (d && d->ref.pos == s->ref.pos)
            continue;
        variable_reference_list *n = new_node(minfo, dfa_attr, s->ref.pos, d);
        if (prev)
            prev->next = n;
        else
            refdst[i] = n;
        prev = n;
        changed = TRUE;
    }
    return changed;
}

bool_t MERGE_VARREF(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, variable_reference_list **refdst,
                    variable_reference_list *const *refsrc, int nbits)
{
    bool_t changed = FALSE;
    for (int i = 0; i < nbits; i++)
        if (merge_one(minfo, dfa_attr, refdst, refsrc, i))
            changed = TRUE;
    return changed;
}

// ---------------------------------------------------------------------------------------
// Set allocation

DataFlow *jit_dataflow_flow_records(MinfoT *minfo, DataFlow (&on_stack)[64])
{
    DataFlow *flow = on_stack;
    if (minfo->n_bb > 64) {
        flow = static_cast<DataFlow *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(DataFlow) * (size_t)minfo->n_bb));
        if (!flow)
            return nullptr;
    }
    memset(flow, 0, sizeof(DataFlow) * (size_t)minfo->n_bb);
    return flow;
}

bool_t Alloc_DataFlow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    if (eqn->n_local <= BITVEC_BASEBITS)
        return TRUE;
    return ALLOC_ALL_BITVECS_FLOW(minfo, dfa_attr, flow, n_flow, eqn->n_local);
}

// Cleared storage for one set, or FALSE.
template <typename T>
static bool_t alloc_filled(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, T **set, int n, T fill)
{
    T *p = static_cast<T *>(jit_dataflow_room_alloc(minfo, dfa_attr, (size_t)n * sizeof(T)));
    if (!p && n > 0)
        return FALSE;
    for (int k = 0; k < n; k++)
        p[k] = fill;
    *set = p;
    return TRUE;
}

bool_t ALLOC_ALL_BITVECS_FLOW(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, int nbits)
{
    int nbases = NBASES_NBITS(nbits);
    if ((int64_t)nbases * n_flow > DATAFLOW_MAX_BASES)
        return FALSE;
    for (int o = 0; o < n_flow; o++) {
        DataFlow &f = flow[o];
        for (BitVec *set : {&f.in, &f.out, &f.gen, &f.kill})
            if (!alloc_filled<uint64_t>(minfo, dfa_attr, &set->v, nbases, 0))
                return FALSE;
        assert(FLOW_IN_V(flow[o]) || (NBASES_NBITS(nbits) == 0));
        assert(FLOW_OUT_V(flow[o]) || (NBASES_NBITS(nbits) == 0));
        assert(FLOW_GEN_V(flow[o]) || (NBASES_NBITS(nbits) == 0));
        assert(FLOW_KILL_V(flow[o]) || (NBASES_NBITS(nbits) == 0));
    }
    return TRUE;
}

bool_t Alloc_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    return ALLOC_SOME_VARREFS_FLOW(minfo, dfa_attr, flow, n_flow, eqn->n_local);
}

bool_t ALLOC_SOME_VARREFS_FLOW(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, int nbits)
{
    if ((int64_t)nbits * n_flow > 65536)
        return FALSE;
    for (int o = 0; o < n_flow; o++) {
        DataFlow &f = flow[o];
        for (BitVec *set : {&f.in, &f.out, &f.gen})
            if (!alloc_filled<variable_reference_list *>(minfo, dfa_attr, &set->r, nbits, nullptr))
                return FALSE;
    }
    return TRUE;
}

bool_t Alloc_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn,
                        int16_t start)
{
    for (int o = 0; o < n_flow; o++) {
        DataFlow &f = flow[o];
        for (BitVec *set : {&f.in, &f.out, &f.gen, &f.kill})
            if (!alloc_filled<int16_t>(minfo, dfa_attr, &set->i, eqn->n_local, start))
                return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Dispatchers

static const FlowFns &bit_fns(const FlowEqn *eqn)
{
    return eqn->n_local <= BITVEC_BASEBITS ? eqn->fn.bv.b : eqn->fn.bv.v;
}

#define CALL_IF_SET(fp) \
    do { \
        if (fp) \
            (fp)(minfo, dfa_attr, flow, n_flow, eqn); \
    } while (0)

void Init_DataFlow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    CALL_IF_SET(bit_fns(eqn).init);
}
void Iter_DataFlow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    CALL_IF_SET(bit_fns(eqn).iter);
}
void Final_DataFlow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    CALL_IF_SET(bit_fns(eqn).final);
}
void Init_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    CALL_IF_SET(eqn->fn.r.init);
}
void Iter_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    CALL_IF_SET(eqn->fn.r.iter);
}
void Final_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    CALL_IF_SET(eqn->fn.r.final);
}
void Init_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    CALL_IF_SET(eqn->fn.i.init);
}
void Iter_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    CALL_IF_SET(eqn->fn.i.iter);
}
void Final_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    CALL_IF_SET(eqn->fn.i.final);
}
#undef CALL_IF_SET

// The sets go with the work pools.
void Free_DataFlow(MinfoT *, DFA_ATTR_TYPE *, DataFlow *, int, FlowEqn *) {}
void Free_DataFlow_R(MinfoT *, DFA_ATTR_TYPE *, DataFlow *, int, FlowEqn *) {}
void Free_DataFlow_I(MinfoT *, DFA_ATTR_TYPE *, DataFlow *, int, FlowEqn *) {}

// ---------------------------------------------------------------------------------------
// Sweeps

// One sweep: the main list without its pseudo entry and terminal, then every subroutine's list,
// forward or backward. TRUE when some visit reported a change.
static bool_t sweep(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, FlowEqn *eqn, FLOWEQN_TYPE *visit,
                    bool_t reverse, int n_jsr)
{
    bool_t changed = FALSE;
    auto run = [&](int ndx) {
        if (visit(minfo, dfa_attr, flow, ndx, eqn) == TRUE)
            changed = TRUE;
    };
    int n = minfo->n_dfs_list;
    if (!reverse) {
        for (int k = 1; k <= n - 2; k++)
            run(minfo->dfs_list[k]);
    } else {
        for (int k = n - 2; k >= 1; k--)
            run(minfo->dfs_list[k]);
    }
    for (int j = 0; j < n_jsr; j++) {
        const jsrinformation &js = minfo->jsr_entry[j];
        if (!reverse) {
            for (int k = 0; k < js.n_dfs_list; k++)
                run(js.dfs_list[k]);
        } else {
            for (int k = js.n_dfs_list - 1; k >= 0; k--)
                run(js.dfs_list[k]);
        }
    }
    return changed;
}

static void sweep_until_stable(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, FlowEqn *eqn,
                               FLOWEQN_TYPE *visit, bool_t reverse)
{
    int n_jsr = minfo->n_jsr_entry;
    while (sweep(minfo, dfa_attr, flow, eqn, visit, reverse, n_jsr))
        ;
}

void DFS_Iter_DataFlow_B(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    sweep_until_stable(minfo, dfa_attr, flow, eqn, eqn->fn.bv.b.visit, FALSE);
}
void DFS_Iter_DataFlow_V(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    sweep_until_stable(minfo, dfa_attr, flow, eqn, eqn->fn.bv.v.visit, FALSE);
}
void DFS_Iter_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    sweep_until_stable(minfo, dfa_attr, flow, eqn, eqn->fn.r.visit, FALSE);
}
void RDFS_Iter_DataFlow_B(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    sweep_until_stable(minfo, dfa_attr, flow, eqn, eqn->fn.bv.b.visit, TRUE);
}
void RDFS_Iter_DataFlow_V(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    sweep_until_stable(minfo, dfa_attr, flow, eqn, eqn->fn.bv.v.visit, TRUE);
}
void RDFS_Iter_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    assert(eqn->iter_count > 0);
    int n_jsr = minfo->n_jsr_entry;
    for (int s = 0; s < eqn->iter_count; s++)
        sweep(minfo, dfa_attr, flow, eqn, eqn->fn.i.visit, TRUE, n_jsr);
}

// ---------------------------------------------------------------------------------------
// Standard visits. Block 0 (the pseudo entry, never visited) keeps the previous value.

namespace {

// Operations on one flavour of bit set: Inline works on the `b` value, Bases on the `v` arrays
// from the last base down.
struct Inline {
    int nbits;
    uint64_t &at(BitVec &s, int) const { return s.b; }
    int nbases() const { return 1; }
    bool_t same(const BitVec &a, const BitVec &b) const { return a.b == b.b; }
};
struct Bases {
    int nbits;
    uint64_t &at(BitVec &s, int k) const { return s.v[k]; }
    int nbases() const { return NBASES_NBITS(nbits); }
    bool_t same(const BitVec &a, const BitVec &b) const { return SAME_BITVEC(a.v, b.v, nbits); }
};

template <typename S, typename F>
void each_base(const S &s, F f)
{
    for (int k = s.nbases() - 1; k >= 0; k--)
        f(k);
}

template <typename S>
void assign(const S &s, BitVec &dst, BitVec &src)
{
    each_base(s, [&](int k) { s.at(dst, k) = s.at(src, k); });
}

// dst = (src - kill) | gen
template <typename S>
void transfer(const S &s, BitVec &dst, BitVec &src, BitVec &kill, BitVec &gen)
{
    each_base(s, [&](int k) { s.at(dst, k) = (s.at(src, k) & ~s.at(kill, k)) | s.at(gen, k); });
}

BBattrT *block(MinfoT *minfo, int ndx)
{
    return minfo->bb_table[ndx];
}

// Successor e of a block (edges may be stored negated).
int successor(const BBattrT *bb, int e)
{
    int s = bb->fwd_entry[e];
    return s < 0 ? -s : s;
}

template <typename S>
bool_t fwd_visit(const S &s, MinfoT *minfo, DataFlow *flow, int ndx)
{
    DataFlow &f = flow[ndx];
    assign(s, flow[0].out, f.out);
    transfer(s, f.out, f.in, f.kill, f.gen);
    BBattrT *bb = block(minfo, ndx);
    if ((bb->ext_attr & 0x102000u) != BBEXT_TRANSFER_GLUE_LAST) {
        for (int e = 0; e < bb->n_fwd_entry; e++) {
            DataFlow &succ = flow[successor(bb, e)];
            if (succ.visited) {
                each_base(s, [&](int k) { s.at(succ.in, k) &= s.at(f.out, k); });
            } else {
                succ.visited = TRUE;
                assign(s, succ.in, f.out);
            }
        }
    }
    return !s.same(f.out, flow[0].out);
}

// out = the meet of the successors' in; without successors out keeps its value.
template <typename S>
void meet_successors(const S &s, DataFlow *flow, DataFlow &f, BBattrT *bb, bool intersect)
{
    for (int e = 0; e < bb->n_fwd_entry; e++) {
        BitVec &in = flow[successor(bb, e)].in;
        if (e == 0)
            assign(s, f.out, in);
        else if (intersect)
            each_base(s, [&](int k) { s.at(f.out, k) &= s.at(in, k); });
        else
            each_base(s, [&](int k) { s.at(f.out, k) |= s.at(in, k); });
    }
}

bool ends_in_jsr(const BBattrT *bb)
{
    return bb->n_code > 0 && (bb->ca_table[bb->n_code - 1]->attr & 0xFFu) == OPC_JSR;
}

// The backward visit up to its change test; the caller compares with block 0's `in`.
template <typename S>
void bwd_visit_sets(const S &s, MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int ndx, bool intersect)
{
    DataFlow &f = flow[ndx];
    BBattrT *bb = block(minfo, ndx);
    assign(s, flow[0].in, f.in);
    meet_successors(s, flow, f, bb, intersect);
    if (!intersect && ends_in_jsr(bb))
        assign(s, f.out, dfa_attr->JSR_Use);
    transfer(s, f.in, f.out, f.kill, f.gen);
}

// The compiled catch frame of a try region; an entry marked as the previous one's twin stands
// for the nearest real entry before it.
const compiledCatchFrame &catch_frame(MinfoT *minfo, int region)
{
    const compiledCatchFrame *ccf = static_cast<const compiledCatchFrame *>(minfo->compiled_catch_frame);
    while (region > 0 && ccf[region].n_catcher == CCF_SAME_AS_PREVIOUS)
        region--;
    return ccf[region];
}

template <typename S>
void add_handler_uses(const S &s, MinfoT *minfo, DataFlow *flow, int ndx)
{
    BBattrT *bb = block(minfo, ndx);
    const uint32_t both = BBATTR_IN_TRY | BBATTR_SET_TRY_REGION_NO;
    if ((bb->attr & both) != both)
        return;
    assert(bb->try_region_no >= 0);
    const compiledCatchFrame &cf = catch_frame(minfo, bb->try_region_no);
    if (cf.n_catcher == CCF_SAME_AS_PREVIOUS)
        return;
    for (uint32_t k = 0; k < cf.n_catcher; k++) {
        uint32_t index = cf.entry_top[k].handler.cf_jit_index;
        BitVec &handler_in = flow[minfo->exception_handler_table[index].handler_pc].in;
        each_base(s, [&](int b) { s.at(flow[ndx].in, b) |= s.at(handler_in, b); });
    }
}

template <typename S>
bool_t bwd_visit(const S &s, MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int ndx, bool intersect,
                 bool handlers)
{
    bwd_visit_sets(s, minfo, dfa_attr, flow, ndx, intersect);
    if (handlers)
        add_handler_uses(s, minfo, flow, ndx);
    return !s.same(flow[ndx].in, flow[0].in);
}

template <typename S>
void recv_init(const S &s, DataFlow *flow)
{
    s.at(flow[1].in, 0) |= ABIT_llshr[0];
    transfer(s, flow[1].out, flow[1].in, flow[1].kill, flow[1].gen);
}

} // namespace

bool_t Fwd_Visit_DataFlow_B(MinfoT *minfo, DFA_ATTR_TYPE *, DataFlow *flow, int ndx, FlowEqn *eqn)
{
    return fwd_visit(Inline{eqn->n_local}, minfo, flow, ndx);
}
bool_t Fwd_Visit_DataFlow_V(MinfoT *minfo, DFA_ATTR_TYPE *, DataFlow *flow, int ndx, FlowEqn *eqn)
{
    return fwd_visit(Bases{eqn->n_local}, minfo, flow, ndx);
}
bool_t Bwd_Visit_DataFlow_B(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int ndx, FlowEqn *eqn)
{
    return bwd_visit(Inline{eqn->n_local}, minfo, dfa_attr, flow, ndx, false, false);
}
bool_t Bwd_Visit_DataFlow_V(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int ndx, FlowEqn *eqn)
{
    return bwd_visit(Bases{eqn->n_local}, minfo, dfa_attr, flow, ndx, false, false);
}
bool_t Bwd_Visit_DataFlow_Exception_B(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int ndx,
                                      FlowEqn *eqn)
{
    return bwd_visit(Inline{eqn->n_local}, minfo, dfa_attr, flow, ndx, false, true);
}
bool_t Bwd_Visit_DataFlow_Exception_V(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int ndx,
                                      FlowEqn *eqn)
{
    return bwd_visit(Bases{eqn->n_local}, minfo, dfa_attr, flow, ndx, false, true);
}
bool_t Dom_Visit_DataFlow_B(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int ndx, FlowEqn *eqn)
{
    return bwd_visit(Inline{eqn->n_local}, minfo, dfa_attr, flow, ndx, true, false);
}
bool_t Dom_Visit_DataFlow_V(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int ndx, FlowEqn *eqn)
{
    return bwd_visit(Bases{eqn->n_local}, minfo, dfa_attr, flow, ndx, true, false);
}

void Recv_Init_DataFlow_B(MinfoT *, DFA_ATTR_TYPE *, DataFlow *flow, int, FlowEqn *eqn)
{
    recv_init(Inline{eqn->n_local}, flow);
}
void Recv_Init_DataFlow_V(MinfoT *, DFA_ATTR_TYPE *, DataFlow *flow, int, FlowEqn *eqn)
{
    recv_init(Bases{eqn->n_local}, flow);
}
