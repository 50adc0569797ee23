// Null checks on quadruples. The elimination: a local scan removes checks of locals already
// known non-null along chains of blocks, a backward anticipation places checks that every path
// performs anyway at the end of earlier blocks (above loops), a forward flow of known-non-null
// locals (with the edges of compares against null) drives the rewrite that removes checks,
// moves the rest up to their barrier, marks class checks and folds compares. The explicit-check
// pass moves explicit checks down into the dereferences or later checks that absorb them.
//
// Sets hold local slots, member i at bit 63 - i%64 of word i/64; with at most 64 locals a set is
// the one word held in the BitVec itself, otherwise a vector of words. One implementation
// serves both forms.
#include "dfQ_nullcheck.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <initializer_list>

#include "dfQ_util.h"
#include "jit_bcopt.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_quad.h"

namespace {

constexpr int LOCAL_RECORDS = 128;
constexpr int MAX_SET_WORDS_TIMES_BLOCKS = 8192;
constexpr uint32_t CATTR_NONNULL_OPERAND = 0x00800000u;    // a class check's operand is non-null
constexpr uint32_t CATTR_BRANCH_MARK = 0x08000000u;
constexpr uint32_t BBEXT_BRANCH_MARKS = 0x8000u | 0x80u;
constexpr uint32_t BBEXT_RARE = 0x40u;
constexpr uint16_t TAG_OPC_NULL_FREE = 0x2000u;             // the null-exception-free flag
constexpr int OPC_GOTO_Q = 109;

// ---------------------------------------------------------------------------------------
// Sets

struct Sets {
    int nlocal = 0;
    int nw = 1;
    uint64_t tail = ~0ull;   // members of the last word that are locals

    uint64_t *w(BitVec &s) const { return nw == 1 ? &s.b : s.v; }
    const uint64_t *w(const BitVec &s) const { return nw == 1 ? &s.b : s.v; }
    static uint64_t bit(int i) { return 1ull << (63 - (i & 63)); }
    bool has(const BitVec &s, int i) const { return (w(s)[i >> 6] & bit(i)) != 0; }
    void add(BitVec &s, int i) const { w(s)[i >> 6] |= bit(i); }
    void del(BitVec &s, int i) const { w(s)[i >> 6] &= ~bit(i); }
    void clear(BitVec &s) const
    {
        for (int k = 0; k < nw; k++)
            w(s)[k] = 0;
    }
    void fill(BitVec &s) const
    {
        for (int k = 0; k < nw; k++)
            w(s)[k] = k == nw - 1 ? tail : ~0ull;
    }
    bool empty(const BitVec &s) const
    {
        for (int k = 0; k < nw; k++)
            if (w(s)[k])
                return false;
        return true;
    }
    bool same(const BitVec &a, const BitVec &b) const
    {
        for (int k = 0; k < nw; k++)
            if (w(a)[k] != w(b)[k])
                return false;
        return true;
    }
    void copy(BitVec &d, const BitVec &s) const
    {
        for (int k = 0; k < nw; k++)
            w(d)[k] = w(s)[k];
    }
    // d := op(words of d, words of a, words of b) for every word, trailing bits masked
    template <typename F>
    void map(BitVec &d, const BitVec &a, const BitVec &b, F f) const
    {
        for (int k = 0; k < nw; k++)
            w(d)[k] = f(w(d)[k], w(a)[k], w(b)[k]) & (k == nw - 1 ? tail : ~0ull);
    }
    void or_in(BitVec &d, const BitVec &s) const { map(d, s, s, [](uint64_t x, uint64_t y, uint64_t) { return x | y; }); }
    void and_in(BitVec &d, const BitVec &s) const { map(d, s, s, [](uint64_t x, uint64_t y, uint64_t) { return x & y; }); }
    void minus(BitVec &d, const BitVec &s) const { map(d, s, s, [](uint64_t x, uint64_t y, uint64_t) { return x & ~y; }); }
    // d := g | (i & ~k)
    void transfer(BitVec &d, const BitVec &g, const BitVec &i, const BitVec &k) const
    {
        for (int x = 0; x < nw; x++)
            w(d)[x] = (w(g)[x] | (w(i)[x] & ~w(k)[x])) & (x == nw - 1 ? tail : ~0ull);
    }
};

// A scratch set: inline with one word, else words from the room.
struct Scratch {
    BitVec s{};
    Scratch(MinfoT *m, DFA_ATTR_TYPE *d, const Sets &S)
    {
        if (S.nw > 1)
            s.v = static_cast<uint64_t *>(dfq::scratch(m, d, sizeof(uint64_t) * (size_t)S.nw));
        S.clear(s);
    }
};

Sets sets_of(const GLOBAL_INFO *g)
{
    Sets S;
    S.nlocal = g->all_nlocal;
    S.nw = g->all_nlocal <= 64 ? 1 : (g->all_nlocal + 63) / 64;
    int r = g->all_nlocal - (S.nw - 1) * 64;
    S.tail = r >= 64 ? ~0ull : (r <= 0 ? 0 : ~0ull << (64 - r));
    return S;
}

// ---------------------------------------------------------------------------------------
// Quadruple facts

inline BBattrT *blk(MinfoT *m, int b)
{
    return m->bb_table[b];
}
inline unsigned prop(int opc)
{
    return opc_info_quadruple[opc];
}
inline bool is_nop(CattrT ca)
{
    return Get_REMOVED(ca);
}
inline bool obj_local(const data_unit *du)
{
    return Get_memclass_dunit(du) == MC_LOCAL && Get_type_dunit(du) == TP_OBJECT;
}
inline bool null_constant(const data_unit *du)
{
    return Get_memclass_dunit(du) == MC_POS_LITERAL && data_dunit(du) == 0;
}
inline bool barrier(CattrT ca)
{
    return (prop((int)Get_OPC(ca)) & OPCQ_SIDE_EFFECT) || !Get_ALL_EXCEPTION_FREE(ca);
}
inline bool field_access_explicit(CattrT ca)
{
    return (prop((int)Get_OPC(ca)) & (OPCQ_GETFIELD | OPCQ_PUTFIELD)) && (QUAD(ca).tag_opc2 & TAG_OPC2_NULLCHECK);
}
inline bool check_of_local(CattrT ca)
{
    return Get_OPC(ca) == OPC_NULLCHECK && Get_memclass_dunit(src1_cattr(ca)) == MC_LOCAL;
}
bool is_static(MinfoT *m)
{
    return (m->mb->member.access & ACC_STATIC) != 0;
}
// `this` is taken as non-null at entry.
bool this_nonnull(MinfoT *m)
{
    return !is_static(m) && !(m->method_attrib & MATTR_RECEIVER_UNTRACKED);
}
bool has_handlers(MinfoT *m)
{
    return m->n_exception_handler_entry != 0;
}
bool in_try(const BBattrT *bb)
{
    return (bb->attr & BBATTR_IN_TRY) != 0;
}
int succ(const BBattrT *bb, int k)
{
    int s = bb->fwd_entry[k];
    return s < 0 ? -s : s;
}
int n_succ(MinfoT *m, const BBattrT *bb)
{
    return bb->bb_id == m->n_bb - 1 ? 0 : bb->n_fwd_entry;
}
// The slots a destination local occupies (0 when the destination is not a local).
int dest_slots(CattrT ca, int slots[2])
{
    return dfq::local_slots(dest_cattr(ca), slots);
}

// The local a quadruple dereferences at position p of its block, or -1. Invocations count only
// with their receiver copied just before them and a call sequence that tests it.
int dereferenced_local(BBattrT *bb, int p, bool for_rewrite)
{
    CattrT q = bb->ca_table[p];
    int opc = (int)Get_OPC(q);
    if (!(prop(opc) & OPCQ_DEREFERENCE))
        return -1;
    if (Get_UD_SHAPE(q) != UD_MULTIPLEOPRND) {
        if (field_access_explicit(q) || (for_rewrite && opc == OPC_SYNCENTER))
            return -1;
        return obj_local(src1_cattr(q)) ? data_dunit(src1_cattr(q)) : -1;
    }
    if (prop(opc) & OPCQ_INVOKE) {
        unsigned kind = Get_INVOKE_OP(q);
        // these kinds test the receiver (argument word 0) in their call sequence
        if ((kind != 3 && kind != 10 && kind != 11) || p == 0)
            return -1;
        CattrT a = bb->ca_table[p - 1];
        if (Get_OPC(a) != OPC_AARGCOPY || is_nop(a) || !obj_local(src1_cattr(a)) ||
            Get_Unified_Arg_Num(dest_cattr(a)) != 0)
            return -1;
        return data_dunit(src1_cattr(a));
    }
    oprnd_list *l = oplist_cattr(q);
    return l != nullptr && obj_local(&l->source) ? data_dunit(&l->source) : -1;
}

// The local a class check takes as non-null without testing it (the elimination's mark on a
// check of a local known non-null there), or -1: the check that made it known must stay in
// front of it.
int unchecked_class_operand(CattrT q)
{
    if (!(q->attr & CATTR_NONNULL_OPERAND) || Get_UD_SHAPE(q) == UD_MULTIPLEOPRND)
        return -1;
    const data_unit *o;
    switch ((int)Get_OPC(q)) {
    case OPC_CHECKCAST: case OPC_INSTANCEOF: o = src1_cattr(q); break;
    case OPC_AASTORE_INSTANCEOF: o = src2_cattr(q); break;
    default: return -1;
    }
    return obj_local(o) ? data_dunit(o) : -1;
}

// Whether the definition at q makes its destination non-null (new objects, copies of a local
// known non-null in `known`).
bool defines_nonnull(const Sets &S, CattrT q, const BitVec &known)
{
    int opc = (int)Get_OPC(q);
    if (Get_type_dunit(dest_cattr(q)) != TP_OBJECT)
        return false;
    switch (opc) {
    case OPC_NEW: case OPC_NEWARRAY: case OPC_ANEWARRAY: case OPC_MULTIANEWARRAY: case OPC_SCONST:
        return true;
    default:
        break;
    }
    if ((prop(opc) & OPCQ_COPY) && Get_UD_SHAPE(q) != UD_MULTIPLEOPRND && obj_local(src1_cattr(q)))
        return S.has(known, data_dunit(src1_cattr(q)));
    return false;
}

// ---------------------------------------------------------------------------------------
// Storage of one run

struct Storage {
    DF_NULLCHECK local[LOCAL_RECORDS];
};

// The records and, for the vector form, their sets; false when memory ran out.
bool take_records(MinfoT *m, GLOBAL_INFO *g, Storage &st)
{
    int n = m->n_bb;
    Sets S = sets_of(g);
    if (n <= LOCAL_RECORDS)
        g->df_data = st.local;
    else
        g->df_data = static_cast<DF_NULLCHECK *>(jit_dataflow_room_alloc(m, g->dfa_attr, sizeof(DF_NULLCHECK) * (size_t)n));
    if (g->df_data == nullptr)
        return false;
    memset(g->df_data, 0, sizeof(DF_NULLCHECK) * (size_t)n);
    if (S.nw == 1)
        return true;
    size_t words = (size_t)8 * (size_t)S.nw * (size_t)n;
    auto *piece = static_cast<uint64_t *>(jit_dataflow_room_alloc(m, g->dfa_attr, sizeof(uint64_t) * words));
    if (piece == nullptr)
        return false;
    memset(piece, 0, sizeof(uint64_t) * words);
    uint64_t *p = piece + words;
    for (int b = n - 1; b >= 0; b--) {
        DF_NULLCHECK &r = g->df_data[b];
        for (BitVec *s : {&r.in_bwd, &r.kill_delay, &r.gen_delay, &r.earliest, &r.out, &r.in, &r.kill, &r.gen}) {
            p -= S.nw;
            s->v = p;
        }
    }
    assert(p == piece);
    return true;
}

void regenerate_order_if_edges_went(MinfoT *m, GLOBAL_INFO *g)
{
    DFA_ATTR_TYPE *d = g->dfa_attr;
    if (!(d->dfa_attr & DFA_REGENERATE_DFS))
        return;
    d->dfa_attr &= ~DFA_REGENERATE_DFS;
    d->ndfs = 0;
    d->dfs_list = nullptr;
    regenerate_dfs_list(m);
}

// ---------------------------------------------------------------------------------------
// Elimination: local scan

struct InitScan {
    MinfoT *m;
    GLOBAL_INFO *g;
    Sets S;
    BitVec before{};
    bool interesting = false;

    void mark(DF_NULLCHECK &r, BitVec &nullchk, int v, CattrT x)
    {
        if (!S.has(r.kill, v)) {
            S.add(r.gen, v);
            if (Get_OPC(x) == OPC_NULLCHECK && (QUAD(x).tag_opc2 & TAG_OPC2_NULLCHECK))
                g->is_any_gen_explicit = TRUE;
        }
        S.add(r.gen_delay, v);
        S.add(nullchk, v);
    }
    void define(DF_NULLCHECK &r, BitVec &nullchk, CattrT x)
    {
        int slots[2];
        int n = dest_slots(x, slots);
        for (int k = 0; k < n; k++) {
            S.add(r.kill, slots[k]);
            S.add(r.kill_delay, slots[k]);
            S.del(r.gen_delay, slots[k]);
            S.del(nullchk, slots[k]);
        }
    }
    void compare_edge(BBattrT *bb, CattrT x, int v)
    {
        if (bb->n_fwd_entry != 2 || succ(bb, 0) == succ(bb, 1))
            return;
        int c = x->u.h.idx1;
        int t = (int)x->e.ext_attr;
        int target;
        if (c == JMP_EQ)
            target = succ(bb, 0) != t ? succ(bb, 0) : succ(bb, 1);
        else if (c == JMP_NE)
            target = t;
        else
            return;
        if (g->acmp1_edge == nullptr && !AllocACMP1_EDGE(m, g))
            return;
        g->acmp1_edge[bb->bb_id].tgt_bb = (uint16_t)target;
        g->acmp1_edge[bb->bb_id].lvar = (uint16_t)v;
        interesting = true;
    }
    void scan(BBattrT *bb, BitVec &nullchk);
};

void InitScan::scan(BBattrT *bb, BitVec &nullchk)
{
    int b = bb->bb_id;
    DF_NULLCHECK &r = g->df_data[b];
    for (int i = 0; i < (int)bb->n_code; i++) {
        CattrT x = bb->ca_table[i];
        if (is_nop(x))
            continue;
        int opc = (int)Get_OPC(x);
        if (opc == OPC_NULLCHECK) {
            if (Get_memclass_dunit(src1_cattr(x)) == MC_LOCAL) {
                int v = data_dunit(src1_cattr(x));
                assert(v < S.nlocal);
                if (S.has(nullchk, v))
                    ChangeNOP(m, b, i);
                mark(r, nullchk, v, x);
                interesting = true;
            } else if (null_constant(src1_cattr(x))) {
                QUAD(x).tag_opc2 |= TAG_OPC2_NULLCHECK;
            }
            continue;
        }
        if (g->use_dereferences) {
            int d = dereferenced_local(bb, i, false);
            if (d >= 0)
                mark(r, nullchk, d, x);
        }
        int slots[2];
        if (dest_slots(x, slots) > 0) {
            int v = slots[0];
            if (prop(opc) & OPCQ_XLOCALCOPY) {
                const data_unit *a = src1_cattr(x);
                int arg = Get_Unified_Arg_Num(a);
                if (arg != v)
                    define(r, nullchk, x);
                bool known = (arg == 0 && this_nonnull(m)) || (arg < S.nlocal && S.has(nullchk, arg));
                if (known && Get_type_dunit(dest_cattr(x)) == TP_OBJECT) {
                    S.add(r.gen_delay, v);
                    S.add(nullchk, v);
                }
            } else {
                S.copy(before, nullchk);
                define(r, nullchk, x);
                if (defines_nonnull(S, x, before)) {
                    S.add(r.gen_delay, v);
                    S.add(nullchk, v);
                }
            }
        } else if (opc == OPC_ACMP1 && obj_local(src1_cattr(x))) {
            compare_edge(bb, x, data_dunit(src1_cattr(x)));
        } else if (opc == OPC_ICMP1 && i > 0 && Get_memclass_dunit(src1_cattr(x)) == MC_LOCAL) {
            CattrT p = bb->ca_table[i - 1];
            int d = data_dunit(src1_cattr(x));
            if (!is_nop(p) && Get_OPC(p) == OPC_INSTANCEOF && Get_memclass_dunit(dest_cattr(p)) == MC_LOCAL &&
                data_dunit(dest_cattr(p)) == d && obj_local(src1_cattr(p)) && data_dunit(src1_cattr(p)) != d)
                compare_edge(bb, x, data_dunit(src1_cattr(p)));
        }
        if (barrier(x)) {
            bool keep = opc == OPC_CHECKCAST && Get_memclass_dunit(src1_cattr(x)) == MC_LOCAL;
            int l = keep ? data_dunit(src1_cattr(x)) : -1;
            bool was = keep && S.has(r.kill, l);
            S.fill(r.kill);
            if (keep && !was)
                S.del(r.kill, l);
        }
    }
}

bool init_scan(MinfoT *m, GLOBAL_INFO *g)
{
    InitScan s{m, g, sets_of(g)};
    const Sets &S = s.S;
    Scratch init(m, g->dfa_attr, S), nullchk(m, g->dfa_attr, S), before(m, g->dfa_attr, S);
    s.before = before.s;
    if (this_nonnull(m))
        S.add(init.s, 0);
    S.copy(nullchk.s, init.s);
    bool need_iter = false, any_gen = false;
    int prev = 0;
    for (int k = 0; k < g->ndfs; k++) {
        int b = g->dfs_list[k];
        BBattrT *bb = blk(m, b);
        if (b == 0 || b == m->n_bb - 1 || bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        BBattrT *pb = blk(m, prev);
        bool chained = bb->n_bwd_entry == 1 && pb->n_fwd_entry >= 1 &&
                       (succ(pb, 0) == b || (prev != 0 && pb->n_fwd_entry >= 2 && succ(pb, 1) == b));
        if (!chained) {
            need_iter = true;
            S.copy(nullchk.s, init.s);
        }
        prev = b;
        DF_NULLCHECK &r = g->df_data[b];
        if (in_try(bb)) {
            S.fill(r.kill);
            for (int e = 0; e < n_succ(m, bb); e++) {
                S.fill(g->df_data[succ(bb, e)].kill);
                S.clear(g->df_data[succ(bb, e)].gen);
            }
        }
        s.scan(bb, nullchk.s);
        if (!S.empty(r.gen) || !S.empty(r.gen_delay))
            any_gen = true;
    }
    if (!s.interesting)
        m->method_attrib |= MATTR_NO_QNULLCHECK_WORK;
    return any_gen && need_iter && s.interesting;
}

// ---------------------------------------------------------------------------------------
// Elimination: flow

void iterate(MinfoT *m, GLOBAL_INFO *g)
{
    Sets S = sets_of(g);
    DF_NULLCHECK *D = g->df_data;
    const int n = g->ndfs;
    auto block = [&](int k) { return blk(m, g->dfs_list[k]); };
    auto only_self = [&](BBattrT *bb) { return n_succ(m, bb) == 1 && succ(bb, 0) == bb->bb_id; };

    // anticipation start: all, none in loops without exits
    for (int k = 1; k < n; k++)
        S.fill(D[g->dfs_list[k]].in_bwd);
    for (int l = 0; l < m->n_loops; l++) {
        LinfoT *li = m->loop_table[l];
        if (li == nullptr || li->outer == nullptr || li->outer->n_loop_exit_bb != 0)
            continue;
        for (int j = 0; j < li->outer->n_bb; j++)
            S.clear(D[li->outer->bb_table[j]->bb_id].in_bwd);
    }
    Scratch meet(m, g->dfa_attr, S), nw(m, g->dfa_attr, S);
    if (g->do_backward_propa) {
        for (bool change = true; change;) {
            change = false;
            for (int k = n - 1; k >= 1; k--) {
                BBattrT *bb = block(k);
                DF_NULLCHECK &r = D[bb->bb_id];
                if (n_succ(m, bb) > 0) {
                    S.fill(r.out);
                    for (int e = 0; e < n_succ(m, bb); e++)
                        S.and_in(r.out, D[succ(bb, e)].in_bwd);
                }
                S.transfer(nw.s, r.gen, r.out, r.kill);
                if (!S.same(nw.s, r.in_bwd)) {
                    S.copy(r.in_bwd, nw.s);
                    change = true;
                }
            }
        }
    }

    // hoisting places: anticipated at a block's exit but not at the exit of some predecessor
    bool is_earliest = false;
    BBattrT *entry = blk(m, 0);
    for (int e = 0; e < entry->n_fwd_entry; e++)
        S.fill(D[succ(entry, e)].earliest);
    Scratch notout(m, g->dfa_attr, S);
    for (int k = 1; k < n; k++) {
        BBattrT *bb = block(k);
        S.fill(notout.s);
        S.minus(notout.s, D[bb->bb_id].out);
        for (int e = 0; e < n_succ(m, bb); e++)
            S.or_in(D[succ(bb, e)].earliest, notout.s);
    }
    for (int k = 1; k < n; k++) {
        DF_NULLCHECK &r = D[g->dfs_list[k]];
        BBattrT *bb = block(k);
        if (!g->do_backward_propa || bb->bb_id == m->n_bb - 1 || in_try(bb)) {
            S.clear(r.earliest);
            continue;
        }
        S.and_in(r.earliest, r.out);
        S.minus(r.earliest, r.gen_delay);
        if (!S.empty(r.earliest)) {
            is_earliest = true;
            S.or_in(r.gen_delay, r.earliest);
        }
    }

    // forward: locals known non-null
    for (int k = 0; k < n; k++) {
        BBattrT *bb = block(k);
        if (only_self(bb))
            S.clear(D[bb->bb_id].in);
        else
            S.fill(D[bb->bb_id].in);
        S.clear(D[bb->bb_id].out);
    }
    for (int e = 0; e < entry->n_fwd_entry; e++)
        S.clear(D[succ(entry, e)].in);
    if (entry->n_fwd_entry > 0 && this_nonnull(m))
        S.add(D[succ(entry, 0)].in, 0);
    for (bool change = true; change;) {
        change = false;
        for (int k = 1; k < n; k++) {
            BBattrT *bb = block(k);
            DF_NULLCHECK &r = D[bb->bb_id];
            S.transfer(nw.s, r.gen_delay, r.in, r.kill_delay);
            if (!S.same(nw.s, r.out)) {
                S.copy(r.out, nw.s);
                change = true;
            }
            const DF_ACMP1_EDGE *edge = g->acmp1_edge ? &g->acmp1_edge[bb->bb_id] : nullptr;
            for (int e = 0; e < n_succ(m, bb); e++) {
                int s = succ(bb, e);
                if (edge && edge->tgt_bb != 0 && edge->tgt_bb == s) {
                    S.copy(meet.s, r.out);
                    S.add(meet.s, edge->lvar);
                    S.and_in(D[s].in, meet.s);
                } else {
                    S.and_in(D[s].in, r.out);
                }
            }
        }
    }
    if (!is_earliest)
        return;
    for (int k = 1; k < n; k++) {
        BBattrT *bb = block(k);
        DF_NULLCHECK &r = D[bb->bb_id];
        S.clear(meet.s);
        for (int e = 0; e < n_succ(m, bb); e++)
            S.or_in(meet.s, D[succ(bb, e)].in);
        S.copy(nw.s, r.in);
        S.minus(nw.s, r.kill_delay);
        S.minus(meet.s, nw.s);
        S.and_in(r.earliest, meet.s);
    }
}

// ---------------------------------------------------------------------------------------
// Elimination: rewrite

// Where a null check stands in the program: its bytecode position, the record of its inlined
// frame and its method.
struct CheckPosition {
    MethodBlock *mb;
    uint16_t bc_pos;
    uint16_t info_offset;
    bool known;
};

CheckPosition position_of(CattrT c)
{
    return {QUAD(c).mb, c->bc_pos, c->info_offset, true};
}

void put_position(CattrT c, const CheckPosition &p)
{
    c->bc_pos = p.bc_pos;
    c->info_offset = p.info_offset;
    QUAD(c).mb = p.mb;
}

struct Rewrite {
    MinfoT *m;
    GLOBAL_INFO *g;
    Sets S;
    int32_t *codeidx;
    BitVec before{};
    BitVec pending{};
    CattrT *hoisted;   // by local: the hoisted check that has not yet taken the place of one
    bool moved = false;

    void reset_positions() { std::fill(codeidx, codeidx + S.nlocal, -1); }
    void shift_positions(int lo, int hi)
    {
        for (int v = 0; v < S.nlocal; v++)
            if (codeidx[v] >= lo && codeidx[v] < hi)
                codeidx[v]++;
    }
    // moves the check at i of block bb up to its barrier j
    void move_up(BBattrT *bb, int i, int v)
    {
        int j = codeidx[v];
        CattrT *t = bb->ca_table;
        CattrT x = t[i];
        int to;
        if (Get_OPC(t[j]) == OPC_CHECKCAST && obj_local(src1_cattr(t[j])) && data_dunit(src1_cattr(t[j])) == v) {
            t[j]->attr |= CATTR_NONNULL_OPERAND;
            to = j;
        } else if (j + 1 < i) {
            to = j + 1;
        } else {
            return;
        }
        memmove(&t[to + 1], &t[to], sizeof(CattrT) * (size_t)(i - to));
        t[to] = x;
        shift_positions(to, i);
        moved = true;
    }
    // The first check that a hoisted check of v makes redundant lends it its position, so that
    // the NullPointerException it raises names the line (and the inlined frame) of that check.
    void take_position(int v, CattrT x)
    {
        if (hoisted[v] == nullptr)
            return;
        put_position(hoisted[v], position_of(x));
        hoisted[v] = nullptr;
    }
    void fold(BBattrT *bb, int i, CattrT x);
    void block(BBattrT *bb);
    void insert_hoisted(BBattrT *bb, BitVec &K);
};

void Rewrite::fold(BBattrT *bb, int i, CattrT x)
{
    if (bb->n_fwd_entry != 2)
        return;
    int c = x->u.h.idx1;
    int t = (int)x->e.ext_attr;
    int removed;
    if (c == JMP_EQ) {
        ChangeNOP(m, bb->bb_id, i);
        removed = t;
        if (bb->fwd_entry[0] == t)
            bb->fwd_entry[0] = bb->fwd_entry[1];
    } else if (c == JMP_NE) {
        x->attr = (uint32_t)OPC_GOTO_Q;
        x->e.ext_attr = (uint32_t)t;
        x->u.index = 0;
        x->u2.fb = nullptr;
        src1_cattr(x)->unit.tag = 0;
        src1_cattr(x)->unit.d.data = 0xFFFF;
        src1_cattr(x)->ref_chain.ref.pos = 0;
        QUAD(x).tag_opc = (uint16_t)(QUAD(x).tag_opc & ~TAG_OPC_SHAPE);
        removed = bb->fwd_entry[0] == t ? bb->fwd_entry[1] : bb->fwd_entry[0];
        bb->fwd_entry[0] = (BBidxT)t;
    } else {
        return;
    }
    bb->n_fwd_entry--;
    bb->ext_attr &= ~BBEXT_BRANCH_MARKS;
    bb->attr &= ~CATTR_BRANCH_MARK;
    if (!(bb->ext_attr & BBEXT_RARE))
        ClearRarePath(m, bb->fwd_entry[0]);
    delete_loop_exit_edge(m, bb, removed);
    DecrementBackward(m, bb->bb_id, removed);
    g->dfa_attr->dfa_attr |= DFA_REGENERATE_DFS;
    g->dfa_attr->dfs_list = nullptr;
    g->dfa_attr->ndfs = 0;
}

void Rewrite::block(BBattrT *bb)
{
    int b = bb->bb_id;
    BitVec &K = g->df_data[b].in;
    reset_positions();
    const bool try_block = in_try(bb);
    for (int i = 0; i < (int)bb->n_code; i++) {
        CattrT x = bb->ca_table[i];
        if (is_nop(x))
            continue;
        int opc = (int)Get_OPC(x);
        if (opc == OPC_NULLCHECK) {
            if (Get_memclass_dunit(src1_cattr(x)) == MC_LOCAL) {
                int v = data_dunit(src1_cattr(x));
                if (S.has(K, v)) {
                    take_position(v, x);
                    ChangeNOP(m, b, i);
                    continue;
                }
                // only a check that emits its compare moves: an implicit one marks the
                // dereference right behind it
                if (codeidx[v] >= 0 && !try_block && (QUAD(x).tag_opc2 & TAG_OPC2_NULLCHECK))
                    move_up(bb, i, v);
                S.add(K, v);
            } else if (null_constant(src1_cattr(x))) {
                QUAD(x).tag_opc2 |= TAG_OPC2_NULLCHECK;
            }
            continue;
        }
        const data_unit *s1 = src1_cattr(x);
        if (opc == OPC_CHECKCAST && obj_local(s1) && S.has(K, data_dunit(s1))) {
            x->attr |= CATTR_NONNULL_OPERAND;
        } else if (opc == OPC_CHECKCAST && null_constant(s1)) {
            ChangeNOP(m, b, i);
            continue;
        } else if (opc == OPC_INSTANCEOF && obj_local(s1) && S.has(K, data_dunit(s1))) {
            x->attr |= CATTR_NONNULL_OPERAND;
        } else if (opc == OPC_AASTORE_INSTANCEOF && Get_UD_SHAPE(x) != UD_MULTIPLEOPRND &&
                   obj_local(src2_cattr(x)) && S.has(K, data_dunit(src2_cattr(x)))) {
            x->attr |= CATTR_NONNULL_OPERAND;
        } else if (g->use_dereferences) {
            int d = dereferenced_local(bb, i, true);
            if (d >= 0)
                S.add(K, d);
        }
        int slots[2];
        int ns = dest_slots(x, slots);
        if (ns > 0) {
            S.copy(before, K);
            for (int k = 0; k < ns; k++) {
                S.del(K, slots[k]);
                codeidx[slots[k]] = i;
            }
            if (!(prop(opc) & OPCQ_XLOCALCOPY) && defines_nonnull(S, x, before))
                S.add(K, slots[0]);
        } else if (opc == OPC_ACMP1 && obj_local(s1) && S.has(K, data_dunit(s1))) {
            fold(bb, i, x);
        }
        if (barrier(x))
            std::fill(codeidx, codeidx + S.nlocal, i);
    }
    insert_hoisted(bb, K);
}

// Checks placed at the end of the block by the hoisting: in front of its final transfer, in
// increasing local order, each then moved up to its barrier like any check.
void Rewrite::insert_hoisted(BBattrT *bb, BitVec &K)
{
    DF_NULLCHECK &r = g->df_data[bb->bb_id];
    BitVec &P = pending;
    S.copy(P, r.earliest);
    S.minus(P, K);
    if (S.empty(P))
        return;
    assert(!in_try(bb));
    int mcount = 0;
    for (int v = 0; v < S.nlocal; v++)
        if (S.has(P, v))
            mcount++;
    int n = (int)bb->n_code;
    int p = n;
    while (p > 0 && !is_nop(bb->ca_table[p - 1]) && (prop((int)Get_OPC(bb->ca_table[p - 1])) & OPCQ_CONTROL_TRANSFER))
        p--;
    int shift = 0;
    bool ok = p < n ? InsertNOP_codeattr(m, bb->bb_id, p, mcount, 0, &shift)
                    : InsertNOP_codeattr(m, bb->bb_id, n - 1, 0, mcount, &shift);
    if (!ok)
        jit_stage_exit(JIT_WMEM_NOMEM);
    int at = p;
    CattrT near = bb->ca_table[p < n ? p + mcount : (n > 0 ? n - 1 : 0)];
    for (int v = 0; v < S.nlocal; v++) {
        if (!S.has(P, v))
            continue;
        CattrT c = bb->ca_table[at];
        init_nop_codeattr(c);
        c->attr = OPC_NULLCHECK;
        c->bc_pos = near->bc_pos;
        c->info_offset = near->info_offset;
        QUAD(c).tag_opc = (uint16_t)(UD_SINGLEOPRND | (TAG_OPC_EXCEPTION_FREE & ~TAG_OPC_NULL_FREE));
        QUAD(c).tag_opc2 = TAG_OPC2_NULLCHECK;
        src1_cattr(c)->unit.tag = (uint16_t)(MC_LOCAL | (TP_OBJECT << 4));
        src1_cattr(c)->unit.d.data = (uint16_t)v;
        hoisted[v] = c;
        if (codeidx[v] >= 0)
            move_up(bb, at, v);
        S.add(K, v);
        at++;
    }
    moved = true;
}

// ---------------------------------------------------------------------------------------
// Explicit checks moved down

// Locals the method gives the null constant somewhere. A check of one stays where it is and
// holds back the checks pending before it: it is where the exception is raised, and another copy
// of the same null may be dereferenced right after it by a quadruple taken as safe because of
// this very check (an inlined callee reading a field of a null receiver).
void null_defined_locals(MinfoT *m, const GLOBAL_INFO *g, const Sets &S, BitVec &out)
{
    S.clear(out);
    for (int k = 0; k < g->ndfs; k++) {
        BBattrT *bb = blk(m, g->dfs_list[k]);
        if (Is_unreach_bbattr(bb))
            continue;   // (a block merged into another keeps a code table nothing looks after)
        for (int i = 0; i < (int)bb->n_code; i++) {
            CattrT q = bb->ca_table[i];
            if (is_nop(q) || !(prop((int)Get_OPC(q)) & OPCQ_COPY) || Get_UD_SHAPE(q) == UD_MULTIPLEOPRND ||
                !null_constant(src1_cattr(q)))
                continue;
            int slots[2];
            int n = dest_slots(q, slots);
            for (int k = 0; k < n; k++)
                S.add(out, slots[k]);
        }
    }
}

struct Explicit {
    MinfoT *m;
    GLOBAL_INFO *g;
    Sets S;
    BitVec null_defined{};
    bool any_explicit = false;

    void kill_all(DF_NULLCHECK &r)
    {
        S.fill(r.kill);
        S.fill(r.kill_delay);
        S.clear(r.gen_delay);
    }
    void scan(BBattrT *bb);
};

void Explicit::scan(BBattrT *bb)
{
    DF_NULLCHECK &r = g->df_data[bb->bb_id];
    if (in_try(bb)) {
        kill_all(r);
        return;
    }
    if (has_handlers(m))
        for (int e = 0; e < n_succ(m, bb); e++)
            if (in_try(blk(m, succ(bb, e)))) {
                kill_all(r);
                break;
            }
    for (int i = (int)bb->n_code - 1; i >= 0; i--) {
        CattrT q = bb->ca_table[i];
        if (is_nop(q))
            continue;
        if (Get_OPC(q) == OPC_NULLCHECK) {
            if (Get_memclass_dunit(src1_cattr(q)) == MC_LOCAL) {
                int v = data_dunit(src1_cattr(q));
                if (S.has(null_defined, v)) {
                    kill_all(r);
                    continue;
                }
                if (!S.has(r.kill, v))
                    S.add(r.gen, v);
                S.add(r.gen_delay, v);
                any_explicit = true;
            }
            continue;
        }
        if (barrier(q)) {
            kill_all(r);
        } else {
            int slots[2];
            int n = dest_slots(q, slots);
            for (int k = 0; k < n; k++) {
                S.add(r.kill, slots[k]);
                S.add(r.kill_delay, slots[k]);
                S.del(r.gen_delay, slots[k]);
            }
        }
        if (g->use_dereferences) {
            int d = dereferenced_local(bb, i, false);
            if (d >= 0) {
                S.add(r.kill, d);
                S.add(r.kill_delay, d);
                S.del(r.gen_delay, d);
                // only a dereference that faults on null stands for a check at the entry
                if (Get_OPC(q) != OPC_SYNCENTER && Get_OPC(q) != OPC_SYNCEXIT && !(QUAD(q).tag_opc & TAG_OPC_NULL_FREE))
                    S.add(r.gen_delay, d);
            }
        }
        // a class check that leaves its null test out holds the check back
        int u = unchecked_class_operand(q);
        if (u >= 0) {
            S.add(r.kill, u);
            S.add(r.kill_delay, u);
            S.del(r.gen_delay, u);
        }
    }
}

bool explicit_init(MinfoT *m, GLOBAL_INFO *g)
{
    Sets S = sets_of(g);
    Scratch nulls(m, g->dfa_attr, S);
    null_defined_locals(m, g, S, nulls.s);
    Explicit e{m, g, S, nulls.s};
    for (int k = 0; k < g->ndfs; k++) {
        BBattrT *bb = blk(m, g->dfs_list[k]);
        if (bb->bb_id == 0 || bb->bb_id == m->n_bb - 1 || bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        e.scan(bb);
    }
    return e.any_explicit || has_handlers(m);
}

void explicit_iter(MinfoT *m, GLOBAL_INFO *g)
{
    Sets S = sets_of(g);
    DF_NULLCHECK *D = g->df_data;
    const int n = g->ndfs;
    const int last = m->n_bb - 1;
    auto block = [&](int k) { return blk(m, g->dfs_list[k]); };
    Scratch nw(m, g->dfa_attr, S);

    // phase 1, forward: checks pending at entry and exit
    for (int k = 0; k < n; k++) {
        BBattrT *bb = block(k);
        DF_NULLCHECK &r = D[bb->bb_id];
        bool only_self = n_succ(m, bb) == 1 && succ(bb, 0) == bb->bb_id;
        if (bb->bb_id == 0 || bb->bb_id == last || only_self)
            S.clear(r.in);
        else
            S.fill(r.in);
        S.clear(r.out);
    }
    for (bool change = true; change;) {
        change = false;
        for (int k = 0; k < n; k++) {
            BBattrT *bb = block(k);
            DF_NULLCHECK &r = D[bb->bb_id];
            S.transfer(nw.s, r.gen, r.in, r.kill);
            if (!S.same(nw.s, r.out)) {
                S.copy(r.out, nw.s);
                change = true;
            }
            int ns = bb->bb_id == last ? 0 : bb->n_fwd_entry;
            for (int e = 0; e < ns; e++) {
                int s = succ(bb, e);
                if (s == last)
                    continue;
                S.and_in(D[s].in, r.out);
            }
        }
    }
    // phase 2: pending checks that do not reach every successor materialise
    Scratch u(m, g->dfa_attr, S), c(m, g->dfa_attr, S);
    for (int k = 1; k < n; k++) {
        BBattrT *bb = block(k);
        DF_NULLCHECK &r = D[bb->bb_id];
        S.clear(r.earliest);
        if (bb->bb_id == last || n_succ(m, bb) == 0)
            continue;
        S.clear(u.s);
        for (int e = 0; e < n_succ(m, bb); e++) {
            S.fill(c.s);
            S.minus(c.s, D[succ(bb, e)].in);
            S.or_in(u.s, c.s);
        }
        S.copy(r.earliest, r.in);
        S.and_in(r.earliest, u.s);
        S.or_in(r.gen_delay, r.earliest);
    }
    // phase 3, backward: the checks every successor expects at its entry
    S.clear(D[last].in);
    for (bool change = true; change;) {
        change = false;
        for (int k = n - 1; k >= 1; k--) {
            BBattrT *bb = block(k);
            if (bb->bb_id == last)
                continue;
            DF_NULLCHECK &r = D[bb->bb_id];
            if (n_succ(m, bb) > 0) {
                S.fill(r.out);
                for (int e = 0; e < n_succ(m, bb); e++)
                    S.and_in(r.out, D[succ(bb, e)].in);
            }
            S.transfer(nw.s, r.gen_delay, r.out, r.kill_delay);
            if (!S.same(nw.s, r.in)) {
                S.copy(r.in, nw.s);
                change = true;
            }
        }
    }
}

struct ExplicitRewrite {
    MinfoT *m;
    GLOBAL_INFO *g;
    Sets S;
    int32_t *codeidx;
    BitVec nullchk{};
    BitVec null_defined{};
    // A check moved down keeps the position (bytecode, inlined frame) of the check it stands
    // for, so that its NullPointerException names that line.
    CheckPosition *origin;   // by local: the last check moved on to the successors
    BBattrT *bb = nullptr;
    int i = 0;
    bool any_check = false;

    void nop_at(int pos) { ChangeNOP(m, bb->bb_id, pos); }
    void clear_null_free(CattrT q) { QUAD(q).tag_opc = (uint16_t)(QUAD(q).tag_opc & ~TAG_OPC_NULL_FREE); }
    void absorb(int d, CattrT q)
    {
        if (S.has(nullchk, d)) {
            if (codeidx[d] >= 0)
                nop_at(codeidx[d]);
            clear_null_free(q);
        }
        S.del(nullchk, d);
        codeidx[d] = -1;
    }
    // a new explicit check of j at the block's head; the scan stays on its quadruple
    void insert_check(int j)
    {
        int shift = 0;
        CattrT near = bb->ca_table[0];
        int bc = near->bc_pos;
        int info = near->info_offset;
        if (!InsertNOP_codeattr(m, bb->bb_id, 0, 1, 0, &shift))
            jit_stage_exit(JIT_WMEM_NOMEM);
        assert(shift == 1);
        for (int v = 0; v < S.nlocal; v++)
            if (codeidx[v] >= 0)
                codeidx[v]++;
        i++;
        CattrT c = bb->ca_table[0];
        init_nop_codeattr(c);
        c->attr = OPC_NULLCHECK;
        c->bc_pos = (decltype(c->bc_pos))bc;
        c->info_offset = (decltype(c->info_offset))info;
        QUAD(c).tag_opc = (uint16_t)(UD_SINGLEOPRND | (TAG_OPC_EXCEPTION_FREE & ~TAG_OPC_NULL_FREE));
        QUAD(c).tag_opc2 = TAG_OPC2_NULLCHECK;
        src1_cattr(c)->unit.tag = (uint16_t)(MC_LOCAL | (TP_OBJECT << 4));
        src1_cattr(c)->unit.d.data = (uint16_t)j;
        if (origin[j].known)
            put_position(c, origin[j]);
        m->method_attrib |= MATTR_NO_UDCHAIN;
    }
    // v's pending check stays in front of quadruple i: where it stands in the block, or new at
    // the block's head when it came pending from the predecessors
    void hold(int v)
    {
        if (S.has(nullchk, v) && codeidx[v] < 0)
            insert_check(v);
        S.del(nullchk, v);
        codeidx[v] = -1;
    }
    void materialise()
    {
        for (int j = S.nlocal - 1; j >= 0; j--) {
            if (!S.has(nullchk, j))
                continue;
            if (codeidx[j] >= 0)
                codeidx[j] = -1;
            else
                insert_check(j);
        }
        S.clear(nullchk);
    }
    void try_block();
    void block();
};

void ExplicitRewrite::try_block()
{
    for (int k = 0; k + 1 < (int)bb->n_code; k++) {
        CattrT c = bb->ca_table[k];
        if (is_nop(c) || !check_of_local(c) || !g->use_dereferences)
            continue;
        int v = data_dunit(src1_cattr(c));
        CattrT q = bb->ca_table[k + 1];
        if (is_nop(q) || Get_OPC(q) == OPC_SYNCENTER || Get_UD_SHAPE(q) == UD_MULTIPLEOPRND)
            continue;
        if (!(prop((int)Get_OPC(q)) & OPCQ_DEREFERENCE) || field_access_explicit(q) || !obj_local(src1_cattr(q)) ||
            data_dunit(src1_cattr(q)) != v)
            continue;
        nop_at(k);
        clear_null_free(q);
    }
}

void ExplicitRewrite::block()
{
    DF_NULLCHECK &r = g->df_data[bb->bb_id];
    S.copy(nullchk, r.earliest);
    std::fill(codeidx, codeidx + S.nlocal, -1);
    any_check = false;
    for (i = 0; i < (int)bb->n_code; i++) {
        CattrT q = bb->ca_table[i];
        if (is_nop(q))
            continue;
        int opc = (int)Get_OPC(q);
        if (opc == OPC_NULLCHECK) {
            if (Get_memclass_dunit(src1_cattr(q)) == MC_LOCAL) {
                int v = data_dunit(src1_cattr(q));
                if (S.has(null_defined, v)) {
                    materialise();
                    continue;
                }
                if (S.has(nullchk, v)) {
                    if (codeidx[v] >= 0) {
                        put_position(q, position_of(bb->ca_table[codeidx[v]]));
                        nop_at(codeidx[v]);
                    } else if (origin[v].known) {
                        put_position(q, origin[v]);
                    }
                    clear_null_free(q);
                    QUAD(q).tag_opc2 |= TAG_OPC2_NULLCHECK;
                }
                S.add(nullchk, v);
                codeidx[v] = i;
                any_check = true;
            }
            continue;
        }
        bool side = barrier(q);
        if (prop(opc) & OPCQ_DEREFERENCE) {
            if (g->use_dereferences) {
                int d = dereferenced_local(bb, i, true);
                if (d >= 0)
                    absorb(d, q);
            }
        }
        // a class check that leaves its null test out relies on the check of its operand
        int u = unchecked_class_operand(q);
        if (u >= 0)
            hold(u);
        // a class cast or an array copy materialises pending checks like any other barrier:
        // neither is sure to fault on a null operand whatever its target
        if (side) {
            materialise();
        } else {
            int slots[2];
            int n = dest_slots(q, slots);
            for (int k = 0; k < n; k++)
                hold(slots[k]);
        }
    }
    if (any_check && !S.empty(r.out))
        for (int j = S.nlocal - 1; j >= 0; j--)
            if (codeidx[j] >= 0 && S.has(r.out, j)) {
                origin[j] = position_of(bb->ca_table[codeidx[j]]);
                nop_at(codeidx[j]);
                codeidx[j] = -1;
                S.del(nullchk, j);
            }
    materialise();
}

void explicit_final(MinfoT *m, GLOBAL_INFO *g)
{
    Sets S = sets_of(g);
    auto *codeidx = static_cast<int32_t *>(dfq::scratch(m, g->dfa_attr, sizeof(int32_t) * (size_t)(S.nlocal + 1)));
    Scratch nullchk(m, g->dfa_attr, S);
    auto *origin = static_cast<CheckPosition *>(
        dfq::scratch(m, g->dfa_attr, sizeof(CheckPosition) * (size_t)(S.nlocal + 1)));
    std::fill(origin, origin + S.nlocal + 1, CheckPosition{});
    Scratch nulls(m, g->dfa_attr, S);
    null_defined_locals(m, g, S, nulls.s);
    ExplicitRewrite w{m, g, S, codeidx, nullchk.s, nulls.s, origin};
    for (int k = 0; k < g->ndfs; k++) {
        BBattrT *bb = blk(m, g->dfs_list[k]);
        if (bb->bb_id == 0 || bb->bb_id == m->n_bb - 1 || bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        w.bb = bb;
        if (in_try(bb))
            w.try_block();
        else
            w.block();
    }
}

void final_rewrite(MinfoT *m, GLOBAL_INFO *g)
{
    Sets S = sets_of(g);
    auto *codeidx = static_cast<int32_t *>(dfq::scratch(m, g->dfa_attr, sizeof(int32_t) * (size_t)(S.nlocal + 1)));
    Scratch before(m, g->dfa_attr, S), pending(m, g->dfa_attr, S);
    auto *hoisted = static_cast<CattrT *>(dfq::scratch(m, g->dfa_attr, sizeof(CattrT) * (size_t)(S.nlocal + 1)));
    std::fill(hoisted, hoisted + S.nlocal + 1, nullptr);
    Rewrite w{m, g, S, codeidx, before.s, pending.s, hoisted};
    for (int k = 0; k < g->ndfs; k++) {
        BBattrT *bb = blk(m, g->dfs_list[k]);
        if (bb->bb_id == 0 || bb->bb_id == m->n_bb - 1 || bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        w.block(bb);
    }
    if (w.moved)
        m->method_attrib |= MATTR_NO_UDCHAIN;
}

// Opens a run: the room, the records, the block order; false when the run cannot go on.
bool open_run(MinfoT *m, DFA_ATTR_TYPE *d, GLOBAL_INFO *g, Storage &st)
{
    assert(m->method_attrib & MATTR_QUADRUPLE);
    memset(g, 0, sizeof *g);
    assert(!Is_big_room_used_dfa_attr(d));
    jit_dataflow_open_room(d);
    g->dfa_attr = d;
    g->all_nlocal = m->nlocals;
    g->do_backward_propa = TRUE;
    g->use_dereferences = copt("NQNULLCHECK_DEREFS") ? FALSE : TRUE;
    if (g->all_nlocal == 0)
        return false;
    Sets S = sets_of(g);
    if (S.nw > 1 && (long)S.nw * m->n_bb > MAX_SET_WORDS_TIMES_BLOCKS)
        return false;
    if (!take_records(m, g, st))
        return false;
    g->ndfs = CreateDFSforDFQuadruple(m, d, &g->dfs_list);
    return g->ndfs > 0 && g->dfs_list[0] == 0;
}

} // namespace

bool_t AllocACMP1_EDGE(MinfoT *minfo, GLOBAL_INFO *ginfo)
{
    assert(ginfo->acmp1_edge == nullptr);
    auto *e = static_cast<DF_ACMP1_EDGE *>(
        jit_dataflow_room_alloc(minfo, ginfo->dfa_attr, sizeof(DF_ACMP1_EDGE) * (size_t)minfo->n_bb));
    if (e == nullptr)
        return FALSE;
    memset(e, 0, sizeof(DF_ACMP1_EDGE) * (size_t)minfo->n_bb);
    ginfo->acmp1_edge = e;
    return TRUE;
}

bool_t Nullcheck_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo) { return init_scan(minfo, ginfo); }
bool_t Nullcheck_Init_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo) { return init_scan(minfo, ginfo); }
void Nullcheck_Iter_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo) { iterate(minfo, ginfo); }
void Nullcheck_Iter_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo) { iterate(minfo, ginfo); }
void Nullcheck_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo) { final_rewrite(minfo, ginfo); }
void Nullcheck_Final_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo) { final_rewrite(minfo, ginfo); }
bool_t Nullcheck_Explicit_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo) { return explicit_init(minfo, ginfo); }
bool_t Nullcheck_Explicit_Init_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo) { return explicit_init(minfo, ginfo); }
void Nullcheck_Explicit_Iter_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo) { explicit_iter(minfo, ginfo); }
void Nullcheck_Explicit_Iter_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo) { explicit_iter(minfo, ginfo); }
void Nullcheck_Explicit_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo) { explicit_final(minfo, ginfo); }
void Nullcheck_Explicit_Final_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo) { explicit_final(minfo, ginfo); }

int dataflow_Q_nullcheck(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if (copt("NQNULLCHECK") || (minfo->method_attrib & MATTR_NO_QNULLCHECK_WORK) ||
        !(dfa_attr->dfa_attr & DFA_QNULLCHECK_WANTED))
        return 0;
    dfa_attr->dfa_attr &= ~DFA_QNULLCHECK_WANTED;
    GLOBAL_INFO g;
    Storage st;
    if (open_run(minfo, dfa_attr, &g, st)) {
        bool vec = g.all_nlocal > 64;
        if (vec ? Nullcheck_Init_Dataflow_V(minfo, &g) : Nullcheck_Init_Dataflow_B(minfo, &g)) {
            if (vec) {
                Nullcheck_Iter_Dataflow_V(minfo, &g);
                Nullcheck_Final_Dataflow_V(minfo, &g);
            } else {
                Nullcheck_Iter_Dataflow_B(minfo, &g);
                Nullcheck_Final_Dataflow_B(minfo, &g);
            }
        }
    }
    regenerate_order_if_edges_went(minfo, &g);
    jit_dataflow_close_room(dfa_attr);
    return 0;
}

int dataflow_Q_explicit_nullcheck(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if (copt("NQNULLCHECK") || (minfo->method_attrib & MATTR_NO_QNULLCHECK_WORK))
        return 0;
    GLOBAL_INFO g;
    Storage st;
    if (open_run(minfo, dfa_attr, &g, st)) {
        bool vec = g.all_nlocal > 64;
        if (vec ? Nullcheck_Explicit_Init_Dataflow_V(minfo, &g) : Nullcheck_Explicit_Init_Dataflow_B(minfo, &g)) {
            if (vec) {
                Nullcheck_Explicit_Iter_Dataflow_V(minfo, &g);
                Nullcheck_Explicit_Final_Dataflow_V(minfo, &g);
            } else {
                Nullcheck_Explicit_Iter_Dataflow_B(minfo, &g);
                Nullcheck_Explicit_Final_Dataflow_B(minfo, &g);
            }
        }
    }
    regenerate_order_if_edges_went(minfo, &g);
    jit_dataflow_close_room(dfa_attr);
    return 0;
}

int dataflow_Q_nullexception_propa(MinfoT *, DFA_ATTR_TYPE *)
{
    return 0;
}

int dataflow_Q_eliminate_explicit_nullcheck(MinfoT *, DFA_ATTR_TYPE *)
{
    return 0;
}
