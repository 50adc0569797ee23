// Commoning's placement: the edge view of the blocks and the lazy-code-motion equations of the
// loads and computations (down-safety, up-safety, earliest, delay, latest, isolation, the
// insertion points and where an inserted value is available), with speculation of exception-free
// computations on a recorded preferred path.
#include <cassert>
#include <cstring>

#include "dfQ_commoning.h"
#include "jit_compile.h"

namespace commoning {

namespace {

struct Graph {
    MinfoT *minfo;
    GLOBAL_INFO *g;
    int32_t *order;   // working order: the cached order without unreachable blocks
    int32_t n;
    uint32_t *work;
    int words;

    void fill_work()
    {
        for (int k = 0; k < words; k++)
            work[k] = ~0u;
    }
    bool queued(int b) const { return (work[b >> 5] >> (b & 31)) & 1u; }
    void queue(int b) { work[b >> 5] |= 1u << (b & 31); }
    void unqueue(int b) { work[b >> 5] &= ~(1u << (b & 31)); }
    bool empty() const
    {
        for (int k = 0; k < words; k++) {
            uint32_t w = work[k];
            if (k == words - 1 && (g->nbb & 31))
                w &= (1u << (g->nbb & 31)) - 1;
            if (w)
                return false;
        }
        return true;
    }
};

// Solves one iterated step: `step(b)` recomputes block b and answers whether its iterated set
// changed; the neighbours in the direction of the flow are queued then.
template <typename Step>
void iterate(Graph &G, bool forward, Step step, bool first_pass_initial = false, bool keep_entry_clear = false)
{
    GLOBAL_INFO *g = G.g;
    G.fill_work();
    bool first = true;
    for (;;) {
        bool changed = false;
        for (int i = 0; i < G.n; i++) {
            const int b = forward ? G.order[i] : G.order[G.n - 1 - i];
            if (!G.queued(b))
                continue;
            G.unqueue(b);
            if (!step(b, first))
                continue;
            changed = true;
            const BB_INFO &bi = g->BB[b];
            if (forward) {
                for (int k = 0; k < bi.n_fwd; k++)
                    G.queue(bi.fwd_entry[k]);
            } else {
                for (int k = 0; k < bi.n_bwd; k++)
                    G.queue(bi.bwd_entry[k]);
            }
        }
        if (first && first_pass_initial) {
            G.fill_work();
            first = false;
            continue;
        }
        first = false;
        if (keep_entry_clear)
            G.unqueue(0);
        if (!changed || G.empty())
            break;
    }
}

void build_edges(Graph &G)
{
    MinfoT *minfo = G.minfo;
    GLOBAL_INFO *g = G.g;
    for (int b = minfo->n_bb - 1; b >= 0; b--) {
        BBattrT *bb = minfo->bb_table[b];
        BB_INFO &bi = g->BB[b];
        const int nf = b == minfo->n_bb - 1 ? 0 : bb->n_fwd_entry;
        bi.fwd_entry = static_cast<int32_t *>(room(minfo, g, sizeof(int32_t) * (size_t)(nf > 0 ? nf : 1)));
        int kept = 0;
        int32_t largest = -1;
        for (int k = 0; k < nf; k++) {
            int32_t s = bb->fwd_entry[k];
            if (s < 0)
                s = -s;   // a subroutine entry recorded negative
            if (nf >= 4 && kept > 0 && (s == largest || s == bi.fwd_entry[kept - 1]))
                continue;
            bi.fwd_entry[kept++] = s;
            if (s > largest)
                largest = s;
        }
        bi.n_fwd = (int16_t)kept;
        bi.bbinfo_attr = 0;
        if (kept == 2 && bb->n_code != 0) {
            CattrT last = bb->ca_table[bb->n_code - 1];
            if (Get_OPC(last) == OPC_CHA_PATCH)
                bi.bbinfo_attr |= BBINFO_CHA_PATCH;
            else if ((bb->ext_attr & BBEXT_ONE_WAY) && (bb->ext_attr & BBEXT_PRIOR_FALL_PATH))
                bi.bbinfo_attr |= BBINFO_CALC_ONLY_FALLTHROUGH;
            else if ((bb->ext_attr & BBEXT_ONE_WAY) && (bb->attr & BBATTR_PRIOR_JUMP_PATH))
                bi.bbinfo_attr |= BBINFO_CALC_ONLY_TAKEN;
        }
    }
    // Working order.
    G.order = static_cast<int32_t *>(room(minfo, g, sizeof(int32_t) * (size_t)(g->ndfs > 0 ? g->ndfs : 1)));
    G.n = 0;
    for (int i = 0; i < g->ndfs; i++) {
        const int b = g->dfs_list[i];
        if (!(minfo->bb_table[b]->attr & BBATTR_UNREACHABLE_CODE))
            G.order[G.n++] = b;
    }
    // Predecessor lists from the successor lists of the working order.
    int32_t *count = static_cast<int32_t *>(room(minfo, g, sizeof(int32_t) * (size_t)minfo->n_bb));
    memset(count, 0, sizeof(int32_t) * (size_t)minfo->n_bb);
    for (int i = 0; i < G.n; i++) {
        const BB_INFO &bi = g->BB[G.order[i]];
        for (int k = 0; k < bi.n_fwd; k++)
            count[bi.fwd_entry[k]]++;
    }
    for (int b = 0; b < minfo->n_bb; b++) {
        g->BB[b].n_bwd = 0;
        g->BB[b].bwd_entry = count[b] > 0 ? static_cast<int32_t *>(room(minfo, g, sizeof(int32_t) * (size_t)count[b])) : nullptr;
    }
    for (int i = 0; i < G.n; i++) {
        const int b = G.order[i];
        const BB_INFO &bi = g->BB[b];
        for (int k = bi.n_fwd - 1; k >= 0; k--) {
            BB_INFO &s = g->BB[bi.fwd_entry[k]];
            if (s.n_bwd > 0 && s.bwd_entry[s.n_bwd - 1] == b)
                continue;
            s.bwd_entry[s.n_bwd++] = b;
        }
    }
    // The graph functions below only see blocks of the working order.
    G.words = (g->nbb + 31) / 32;
    if (g->worklist == nullptr)
        g->worklist = static_cast<uint32_t *>(room(minfo, g, sizeof(uint32_t) * (size_t)(G.words > 0 ? G.words : 1)));
    G.work = g->worklist;
}

// Successors that down-safety and latestness look at: a patch point's target is left out.
int safe_successors(const BB_INFO &bi)
{
    return (bi.bbinfo_attr & BBINFO_CHA_PATCH) ? bi.n_fwd - 1 : bi.n_fwd;
}

void get_side(Graph &G)
{
    MinfoT *minfo = G.minfo;
    GLOBAL_INFO *g = G.g;
    DF_COMMONING *df = g->df_data;
    const uint64_t all = ~0ull;

    // Initial values.
    for (int i = 0; i < G.n; i++) {
        DF_COMMONING &d = df[G.order[i]];
        d.nd_safe = d.xu_safe = d.x_delayed = d.n_isolated = all;
    }
    for (int l = 0; l < minfo->n_loops; l++) {
        LinfoT *li = minfo->loop_table[l];
        if (li == nullptr || li->outer == nullptr || li->outer->n_loop_exit_bb != 0 || li->outer->bb_table == nullptr)
            continue;
        for (int k = 0; k < li->outer->n_bb; k++) {
            BBattrT *bb = li->outer->bb_table[k];
            if (bb != nullptr) {
                df[bb->bb_id].nd_safe = 0;
                df[bb->bb_id].n_isolated = 0;
            }
        }
    }
    for (int i = 0; i < G.n; i++) {
        const int b = G.order[i];
        const BB_INFO &bi = g->BB[b];
        if (bi.bbinfo_attr & BBINFO_CALC_ONLY_FALLTHROUGH) {
            df[b].nd_safe = 0;
            df[bi.fwd_entry[0]].nd_safe = 0;
        } else if (bi.bbinfo_attr & BBINFO_CALC_ONLY_TAKEN) {
            df[b].nd_safe = 0;
            df[bi.fwd_entry[1]].nd_safe = 0;
        }
    }
    df[0].nd_safe = 0;

    // Down-safety, backward.
    iterate(
        G, false,
        [&](int b, bool first) {
            if (b == G.order[0])
                return false;
            DF_COMMONING &d = df[b];
            const BB_INFO &bi = g->BB[b];
            const int ns = safe_successors(bi);
            uint64_t x = d.xd_safe;
            if (ns > 0) {
                x = all;
                for (int k = 0; k < ns; k++)
                    x &= df[bi.fwd_entry[k]].nd_safe;
            }
            if (!first) {
                if (bi.bbinfo_attr & BBINFO_CALC_ONLY_FALLTHROUGH)
                    x |= g->movable_mask_fallthrough & df[bi.fwd_entry[0]].nd_safe;
                else if (bi.bbinfo_attr & BBINFO_CALC_ONLY_TAKEN)
                    x |= g->movable_mask_fallthrough & df[bi.fwd_entry[1]].nd_safe;
            }
            x |= d.x_comp;
            d.xd_safe = x;
            const uint64_t n = d.n_comp | (x & ~d.kill_bwd);
            if (n == d.nd_safe)
                return false;
            d.nd_safe = n;
            return true;
        },
        true, true);

    // Up-safety, forward.
    iterate(G, true, [&](int b, bool) {
        DF_COMMONING &d = df[b];
        const BB_INFO &bi = g->BB[b];
        uint64_t n = d.nu_safe;
        if (bi.n_bwd > 0) {
            n = all;
            for (int k = 0; k < bi.n_bwd; k++)
                n &= df[bi.bwd_entry[k]].xu_safe | df[bi.bwd_entry[k]].x_comp;
        } else {
            n = 0;
        }
        d.nu_safe = n;
        const uint64_t x = (n | d.n_comp) & ~d.kill_fwd;
        if (x == d.xu_safe)
            return false;
        d.xu_safe = x;
        return true;
    });

    // Earliestness, one pass.
    for (int i = 0; i < G.n; i++) {
        DF_COMMONING &d = df[G.order[i]];
        d.x_latest = ~(d.xd_safe | d.xu_safe);
    }
    for (int i = 0; i < G.n; i++) {
        const int b = G.order[i];
        DF_COMMONING &d = df[b];
        const BB_INFO &bi = g->BB[b];
        if (i == 0) {
            d.n_earliest = all & d.nd_safe;
        } else {
            uint64_t o = 0;
            for (int k = 0; k < bi.n_bwd; k++)
                o |= df[bi.bwd_entry[k]].x_latest;
            d.n_earliest = o & d.nd_safe;
        }
        d.x_earliest = d.kill_bwd & d.xd_safe;
    }

    // Delay, forward.
    iterate(G, true, [&](int b, bool) {
        DF_COMMONING &d = df[b];
        const BB_INFO &bi = g->BB[b];
        uint64_t n = all;
        if (bi.n_bwd > 0) {
            for (int k = 0; k < bi.n_bwd; k++)
                n &= df[bi.bwd_entry[k]].x_delayed & ~df[bi.bwd_entry[k]].x_comp;
        } else {
            n = 0;
        }
        n |= d.n_earliest;
        d.n_delayed = n;
        const uint64_t x = d.x_earliest | (n & ~d.n_comp);
        if (x == d.x_delayed)
            return false;
        d.x_delayed = x;
        return true;
    });

    // Latestness, one pass.
    for (int i = 0; i < G.n; i++) {
        const int b = G.order[i];
        DF_COMMONING &d = df[b];
        const BB_INFO &bi = g->BB[b];
        const int ns = safe_successors(bi);
        uint64_t t = d.x_latest;
        if (ns > 0) {
            t = all;
            for (int k = 0; k < ns; k++)
                t &= df[bi.fwd_entry[k]].n_delayed;
        }
        if (bi.bbinfo_attr & BBINFO_CALC_ONLY_FALLTHROUGH)
            t |= g->movable_mask_fallthrough & df[bi.fwd_entry[0]].n_delayed;
        else if (bi.bbinfo_attr & BBINFO_CALC_ONLY_TAKEN)
            t |= g->movable_mask_fallthrough & df[bi.fwd_entry[1]].n_delayed;
        d.x_latest = (~t | d.x_comp) & d.x_delayed;
        d.n_latest = d.n_comp & d.n_delayed;
    }

    // Isolation, backward.
    df[minfo->n_bb - 1].x_isolated = all;
    iterate(G, false, [&](int b, bool) {
        DF_COMMONING &d = df[b];
        const BB_INFO &bi = g->BB[b];
        uint64_t x = d.x_isolated;
        if (bi.n_fwd > 0) {
            x = all;
            for (int k = 0; k < bi.n_fwd; k++) {
                const DF_COMMONING &s = df[bi.fwd_entry[k]];
                x &= s.n_earliest | (s.n_isolated & ~s.n_comp);
            }
        }
        d.x_isolated = x;
        const uint64_t n = x | d.x_earliest;
        if (n == d.n_isolated)
            return false;
        d.n_isolated = n;
        return true;
    });

    // Insertion points. A computation that may fail is not inserted as a new computation in a
    // try region (its failure would reach the region's handler).
    g->all_OPT = 0;
    for (int i = 1; i < G.n; i++) {
        const int b = G.order[i];
        DF_COMMONING &d = df[b];
        d.OPT = (d.x_latest & ~d.x_isolated) | (d.n_latest & ~d.n_isolated);
        if (minfo->bb_table[b]->attr & (BBATTR_IN_TRY | BBATTR_IN_HANDLER))
            d.OPT &= ~(g->may_throw_mask & ~d.x_comp);
        g->all_OPT |= d.OPT;
    }
}

void availability(Graph &G)
{
    GLOBAL_INFO *g = G.g;
    DF_COMMONING *df = g->df_data;
    for (int i = 0; i < G.n; i++)
        df[G.order[i]].out_OPT = ~0ull;
    iterate(G, true, [&](int b, bool) {
        DF_COMMONING &d = df[b];
        const BB_INFO &bi = g->BB[b];
        uint64_t n = 0;
        if (bi.n_bwd > 0) {
            n = ~0ull;
            for (int k = 0; k < bi.n_bwd; k++)
                n &= df[bi.bwd_entry[k]].out_OPT;
        }
        d.in_OPT = n;
        const uint64_t x = d.OPT | (n & ~d.kill_fwd);
        if (x == d.out_OPT)
            return false;
        d.out_OPT = x;
        return true;
    });
    for (int i = 0; i < G.n; i++) {
        DF_COMMONING &d = df[G.order[i]];
        d.OPT &= ~(d.in_OPT & ~d.kill_fwd);
    }
}

// Blocks from which no path reaches the pseudo terminal block (the blocks of loops without
// exits, whether or not the loop table knows them): a store delayed there would never be
// written back.
void mark_no_exit(Graph &G, uint8_t *no_exit)
{
    MinfoT *minfo = G.minfo;
    GLOBAL_INFO *g = G.g;
    const int t = minfo->n_bb - 1;
    for (int b = 0; b < minfo->n_bb; b++)
        no_exit[b] = 1;
    int32_t *stack = static_cast<int32_t *>(room(minfo, g, sizeof(int32_t) * (size_t)(minfo->n_bb + 1)));
    int n = 0;
    no_exit[t] = 0;
    stack[n++] = t;
    while (n > 0) {
        const BB_INFO &bi = g->BB[stack[--n]];
        for (int k = 0; k < bi.n_bwd; k++) {
            const int p = bi.bwd_entry[k];
            if (no_exit[p]) {
                no_exit[p] = 0;
                stack[n++] = p;
            }
        }
    }
    for (int l = 0; l < minfo->n_loops; l++) {
        LinfoT *li = minfo->loop_table[l];
        if (li == nullptr || li->outer == nullptr || li->outer->n_loop_exit_bb != 0 || li->outer->bb_table == nullptr)
            continue;
        for (int k = 0; k < li->outer->n_bb; k++)
            if (BBattrT *bb = li->outer->bb_table[k])
                no_exit[bb->bb_id] = 1;
    }
}

// The put side: the same placement on the reversed graph, so that the stores of an expression
// write its cache local and memory is written once where the stores' region ends (the exits of
// a loop). P.in_OPT ends up holding the expressions for which a write-back follows on every
// path from the block's entry before anything that may observe memory.
bool_t Commoning_Put_Iterate_Dataflow_B(Graph &G)
{
    MinfoT *minfo = G.minfo;
    GLOBAL_INFO *g = G.g;
    DF_COMMONING *P = g->df_data_put;
    const DF_COMMONING *df = g->df_data;
    const uint64_t all = ~0ull;
    const int term = minfo->n_bb - 1;
    if (copt("NQCOMMONING_PUT"))
        return FALSE;

    auto *no_exit = static_cast<uint8_t *>(room(minfo, g, (size_t)minfo->n_bb));
    mark_no_exit(G, no_exit);
    for (int i = 0; i < G.n; i++) {
        const int b = G.order[i];
        DF_COMMONING &p = P[b];
        p.xd_safe = p.n_delayed = p.x_isolated = p.in_OPT = all;
        if (no_exit[b])
            p.n_delayed = p.in_OPT = 0;
        // A load inserted at the block's end (where no occurrence of the block leaves the value
        // in the cache) ends the motion of the stores it may read; one that may fail ends every
        // store's motion.
        const uint64_t loads = df[b].OPT & ~df[b].x_comp;
        const uint64_t ins = loads | field_reads(g, loads);
        p.kill_bwd |= ins;
        p.kill_fwd |= ins;
        if (loads & g->may_throw_mask) {
            p.kill_bwd = p.kill_fwd = all;
            p.x_comp = 0;
        }
        // So does a load of the block that reads memory itself: one upward exposed that no value
        // placed in the cache reaches (a path into the block, a transfer entry among them, has
        // no value for it). The stores of its own expression must be in memory before it.
        const uint64_t reads = df[b].n_comp & ~df[b].in_OPT & g->put_mask;
        p.kill_bwd |= reads;
        p.kill_fwd |= reads;
        p.n_comp &= ~reads;
    }

    // Safety, forward: on every path to here the value was stored (or loaded into the cache).
    iterate(G, true, [&](int b, bool) {
        DF_COMMONING &p = P[b];
        const BB_INFO &bi = g->BB[b];
        if (bi.n_bwd > 0) {
            uint64_t n = all;
            for (int k = 0; k < bi.n_bwd; k++)
                n &= P[bi.bwd_entry[k]].xd_safe;
            p.nd_safe = n;
        }
        const uint64_t x = (g->all_gen_put & df[b].OPT) | p.x_comp | (p.nd_safe & ~p.kill_fwd);
        if (x == p.xd_safe)
            return false;
        p.xd_safe = x;
        return true;
    });

    for (int i = 0; i < G.n; i++)
        P[G.order[i]].n_latest = ~P[G.order[i]].nd_safe;

    // Earliestness (of the reversed problem), one pass from the last block to the first.
    P[term].x_earliest = all;
    for (int i = G.n - 1; i >= 0; i--) {
        const int b = G.order[i];
        DF_COMMONING &p = P[b];
        const BB_INFO &bi = g->BB[b];
        uint64_t o = p.x_earliest;
        if (bi.n_fwd > 0) {
            o = 0;
            for (int k = 0; k < bi.n_fwd; k++)
                o |= P[bi.fwd_entry[k]].n_latest;
        }
        p.x_earliest = o & p.xd_safe;
        p.n_earliest = p.kill_bwd & p.nd_safe;
    }

    // Delay, backward.
    iterate(G, false, [&](int b, bool) {
        DF_COMMONING &p = P[b];
        const BB_INFO &bi = g->BB[b];
        uint64_t x = p.x_delayed;
        if (bi.n_fwd > 0) {
            x = all;
            for (int k = 0; k < bi.n_fwd; k++) {
                const DF_COMMONING &s = P[bi.fwd_entry[k]];
                x &= ~s.n_comp & s.n_delayed;
            }
        }
        p.x_delayed = x | p.x_earliest;
        const uint64_t n = (~p.x_comp & p.x_delayed) | p.n_earliest;
        if (n == p.n_delayed)
            return false;
        p.n_delayed = n;
        return true;
    });

    // Latestness, one pass in order.
    for (int i = 0; i < G.n; i++) {
        const int b = G.order[i];
        DF_COMMONING &p = P[b];
        const BB_INFO &bi = g->BB[b];
        uint64_t t = p.n_latest;
        if (bi.n_bwd > 0) {
            t = all;
            for (int k = 0; k < bi.n_bwd; k++)
                t &= P[bi.bwd_entry[k]].x_delayed;
        }
        p.n_latest = (~t | p.n_comp) & p.n_delayed;
        p.x_latest = p.x_comp & p.x_delayed;
    }

    // Isolation, forward.
    P[0].n_isolated = all;
    iterate(G, true, [&](int b, bool) {
        DF_COMMONING &p = P[b];
        const BB_INFO &bi = g->BB[b];
        if (bi.n_bwd > 0) {
            uint64_t n = all;
            for (int k = 0; k < bi.n_bwd; k++) {
                const DF_COMMONING &q = P[bi.bwd_entry[k]];
                n &= (~q.x_comp & q.x_isolated) | q.x_earliest;
            }
            p.n_isolated = n;
        }
        const uint64_t x = p.n_isolated | p.n_earliest;
        if (x == p.x_isolated)
            return false;
        p.x_isolated = x;
        return true;
    });

    // Store insertion points; the pseudo terminal block never gets one.
    g->all_put_OPT = 0;
    for (int i = 0; i < G.n; i++) {
        const int b = G.order[i];
        DF_COMMONING &p = P[b];
        if (b == term)
            continue;
        p.OPT = ((p.n_latest & ~p.n_isolated) | (p.x_latest & ~p.x_isolated)) & g->put_mask;
        g->all_put_OPT |= p.OPT;
    }
    if (g->all_put_OPT == 0) {
        for (int i = 0; i < G.n; i++)
            P[G.order[i]].in_OPT = 0;
        return FALSE;
    }

    // A write-back follows on every path from the block's entry, backward.
    iterate(G, false, [&](int b, bool) {
        DF_COMMONING &p = P[b];
        const BB_INFO &bi = g->BB[b];
        if (bi.n_fwd > 0) {
            uint64_t o = all;
            for (int k = 0; k < bi.n_fwd; k++)
                o &= P[bi.fwd_entry[k]].in_OPT;
            p.out_OPT = o;
        }
        const uint64_t n = (~p.kill_bwd & p.out_OPT) | p.OPT;
        if (n == p.in_OPT)
            return false;
        p.in_OPT = n;
        return true;
    });
    for (int i = 0; i < G.n; i++) {
        DF_COMMONING &p = P[G.order[i]];
        p.OPT &= ~(~p.kill_bwd & p.out_OPT);
    }
    return TRUE;
}

} // namespace

bool_t Commoning_Iterate_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    Graph G{};
    G.minfo = minfo;
    G.g = g;
    build_edges(G);
    for (int i = 0; i < g->n_exprtable; i++)
        g->exprtable[i].cache_lvar = -1;
    if (G.n == 0)
        return FALSE;
    assert(G.order[0] == 0);
    // The working order is the order of the pass from here on.
    g->ndfs = G.n;
    g->dfs_list = G.order;
    get_side(G);
    bool_t result = FALSE;
    if (g->all_OPT != 0) {
        availability(G);
        result = TRUE;
    }
    if (g->all_gen_put & g->put_mask)
        result = Commoning_Put_Iterate_Dataflow_B(G) || result;
    return Analyze_Specialize_Expression_B(minfo, g) || result;
}

// A field or static expression is in `out_spec` of a block when no path from the method's entry
// to the block's exit changes it; the argument copies of the entry block do not count (an
// instance field is read through the argument's local).
bool_t Analyze_Specialize_Expression_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    const int entry = g->entry_bb;
    if (!g->is_specialize || entry < 0 || minfo->_crinfo == nullptr || minfo->_crinfo->_spec_info == nullptr)
        return FALSE;
    uint64_t spec = 0;
    for (int i = 0; i < g->n_exprtable; i++)
        if (g->exprtable[i].expr_type == EK_FIELD || g->exprtable[i].expr_type == EK_STATIC)
            spec |= bit(i);
    if (spec == 0)
        return FALSE;
    // The entry block must be entered once, from the pseudo entry only.
    for (int k = 0; k < g->BB[entry].n_bwd; k++)
        if (g->BB[entry].bwd_entry[k] != 0)
            return FALSE;
    DF_COMMONING *df = g->df_data;
    for (int i = 0; i < g->ndfs; i++)
        df[g->dfs_list[i]].out_spec = ~0ull;
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < g->ndfs; i++) {
            const int b = g->dfs_list[i];
            DF_COMMONING &d = df[b];
            const BB_INFO &bi = g->BB[b];
            uint64_t in = 0, out = 0;
            if (b == entry) {
                in = spec;
                out = spec & ~g->entry_spec_kill;
            } else {
                if (bi.n_bwd > 0) {
                    in = ~0ull;
                    for (int k = 0; k < bi.n_bwd; k++)
                        in &= df[bi.bwd_entry[k]].out_spec;
                }
                out = in & ~d.kill_fwd;
            }
            d.in_spec = in;
            if (out != d.out_spec) {
                d.out_spec = out;
                changed = true;
            }
        }
    }
    return TRUE;
}

} // namespace commoning
