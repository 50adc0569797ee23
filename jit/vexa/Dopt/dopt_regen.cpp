// Regeneration after a pass changed the shape of the graph: every control-flow analysis again,
// and the values that meet at merges, handler uses, long words and loop copies (the components
// of merged values) relinked to the definitions that now reach their uses, with new merges
// where two definitions meet and the value is live. Links into blocks no longer reached are cut
// and the loop-carried marks of the remaining flow links follow the new order.
#include <cassert>
#include <cstring>

#include "dopt.h"

namespace {

bool long_two_word() { return opc_table_type[TP_LONG].two_word != 0; }

bool is_join(const DAGnodeT *n) { return n->type == DAGN_TYPE_MERGE || n->type == DAGN_TYPE_EHUSE; }

template <typename T> T *temp_array(DoptT *d, uint32_t n)
{
    return static_cast<T *>(dopt_alloc_temp(d, (size_t)(n > 0 ? n : 1) * sizeof(T)));
}

// ---------------------------------------------------------------------------------------
// Components of merged values

void visit_dst(DAGnodeT *n, uint32_t num, BitvecT visited, DAGargT **cc, unsigned *n_dst, DoptT *d)
{
    assert(num < n->n_dst);
    if (num < n->n_dst)
        dopt_find_merged_value_cc_trav(&n->dst[num], visited, cc, n_dst, d);
}

CCdargT *new_component(DAGargT **members, uint32_t n, DoptT *d)
{
    CCdargT *c = static_cast<CCdargT *>(dopt_alloc_perm(d, sizeof(CCdargT)));
    if (c == nullptr)
        return nullptr;
    c->darg = static_cast<DAGargT **>(dopt_alloc_perm(d, (size_t)(n > 0 ? n : 1) * sizeof(DAGargT *)));
    if (c->darg == nullptr)
        return nullptr;
    memcpy(c->darg, members, (size_t)n * sizeof(DAGargT *));
    c->n_darg = n;
    return c;
}

bool starts_component(DAGargT *a)
{
    DAGnodeT *n = a->dagn;
    if (is_join(n) || n->clone != nullptr)
        return true;
    PDGnodeT *P = n->pdgn;
    for (DAGlinkT *l = a->succ; l != nullptr; l = l->next)
        if (l->type == DAGL_TYPE_FLOW && l->to->dagn->pdgn != nullptr && l->to->dagn->pdgn->itvl != P->itvl)
            return true;
    return false;
}

} // namespace

void dopt_find_merged_value_cc_trav(DAGargT *dst, BitvecT visited, DAGargT **cc, unsigned *n_dst, DoptT *d)
{
    DAGnodeT *n = dst->dagn;
    assert(get_kind_darg(dst) == DARG_KIND_DST && dst->num < 2 && n->id < d->n_dagn);
    if (get_kind_darg(dst) != DARG_KIND_DST || dst->num >= 2 || n->id >= d->n_dagn)
        return;
    uint32_t bit = 2 * n->id + dst->num;
    if (DOPT_BV_TEST(visited, bit))
        return;
    DOPT_BV_SET(visited, bit);
    cc[(*n_dst)++] = dst;
    for (DAGlinkT *l = dst->succ; l != nullptr; l = l->next) {
        if (l->type != DAGL_TYPE_FLOW)
            continue;
        DAGnodeT *M = l->to->dagn;
        if (is_join(M) && M->n_dst > 0)
            visit_dst(M, l->to->num % M->n_dst, visited, cc, n_dst, d);
    }
    if (is_join(n)) {
        for (uint32_t s = dst->num; s < n->n_src; s += n->n_dst)
            for (DAGlinkT *l = n->src[s].pred; l != nullptr; l = l->next) {
                assert(l->type == DAGL_TYPE_FLOW);
                if (l->type == DAGL_TYPE_FLOW && get_kind_darg(l->to) == DARG_KIND_DST)
                    dopt_find_merged_value_cc_trav(l->to, visited, cc, n_dst, d);
            }
    }
    if (type_darg(dst) == TP_LONG && long_two_word()) {
        if (!(dst->attr & DARG_ATTR_AUX)) {
            assert(dst->num + 1 < n->n_dst);
            if (dst->num + 1 < n->n_dst)
                visit_dst(n, dst->num + 1, visited, cc, n_dst, d);
        } else if (dst->num != 0) {
            visit_dst(n, dst->num - 1, visited, cc, n_dst, d);
        }
    }
    for (DAGcloneT *c = n->clone; c != nullptr; c = c->next)
        if (c->dagn != n)
            visit_dst(c->dagn, dst->num, visited, cc, n_dst, d);
}

bool_t add_connected_component(DAGargT **work, unsigned n_dst, DAGargT **work_prm, DAGargT **work_aux,
                               CCdargT **cc_temp, unsigned *n_cc, DoptT *d)
{
    bool split = false;
    if (long_two_word())
        for (unsigned k = 0; k < n_dst && !split; k++)
            split = (work[k]->attr & DARG_ATTR_AUX) != 0;
    if (!split) {
        CCdargT *c = new_component(work, n_dst, d);
        if (c == nullptr)
            return FALSE;
        cc_temp[(*n_cc)++] = c;
        return TRUE;
    }
    unsigned np = 0, na = 0;
    for (unsigned k = 0; k < n_dst; k++) {
        DAGargT *a = work[k];
        if (!(a->attr & DARG_ATTR_AUX) && type_darg(a) == TP_LONG)
            work_prm[np++] = a;
        else
            work_aux[na++] = a;
    }
    assert(np + na > 0);
    CCdargT *p = nullptr, *x = nullptr;
    if (np > 0) {
        if ((p = new_component(work_prm, np, d)) == nullptr)
            return FALSE;
        cc_temp[(*n_cc)++] = p;
    }
    if (na > 0) {
        if ((x = new_component(work_aux, na, d)) == nullptr)
            return FALSE;
        cc_temp[(*n_cc)++] = x;
    }
    if (p != nullptr && x != nullptr) {
        x->prm = p;
        p->aux = x;
    }
    return TRUE;
}

bool_t dopt_find_cc_dag(DoptT *d)
{
    d->n_cc = 0;
    if (d->n_dagn == 0 || d->n_pdgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    // Every destination is visited once and joins one component, so there are at most as many
    // components as destinations (two per node: a long's two words).
    uint32_t slots = 2 * d->n_dagn;
    BitvecT visited = dopt_alloc_bv_temp(d, slots);
    CCdargT **cc_temp = temp_array<CCdargT *>(d, slots);
    DAGargT **work = temp_array<DAGargT *>(d, slots);
    DAGargT **work_prm = temp_array<DAGargT *>(d, slots);
    DAGargT **work_aux = temp_array<DAGargT *>(d, slots);
    if (visited == nullptr || cc_temp == nullptr || work == nullptr || work_prm == nullptr || work_aux == nullptr)
        return FALSE;
    unsigned n_cc = 0;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        for (uint32_t k = 0; k < P->n_dagn; k++) {
            DAGnodeT *n = P->dagn_rpo[k];
            for (uint32_t j = 0; j < n->n_dst; j++) {
                DAGargT *a = &n->dst[j];
                if (!is_variable_darg(a) || j >= 2 || !starts_component(a))
                    continue;
                unsigned n_dst = 0;
                dopt_find_merged_value_cc_trav(a, visited, work, &n_dst, d);
                if (n_dst > 0) {
                    assert(n_cc + 2 <= slots);
                    if (!add_connected_component(work, n_dst, work_prm, work_aux, cc_temp, &n_cc, d))
                        return FALSE;
                }
            }
        }
    }
    if (n_cc > 0) {
        CCdargT **cc = static_cast<CCdargT **>(dopt_alloc_perm(d, (size_t)n_cc * sizeof(CCdargT *)));
        if (cc == nullptr)
            return FALSE;
        memcpy(cc, cc_temp, (size_t)n_cc * sizeof(CCdargT *));
        d->cc = cc;
        d->n_cc = n_cc;
    }
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        for (uint32_t k = 0; k < P->n_dagn; k++)
            P->dagn_rpo[k]->clone = nullptr;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// The regeneration table

bool_t enumerate_darg_for_regen(DAGargT *darg, unsigned cc_idx, DoptT *d)
{
    HashtblT *t = d->regen_dag_tbl;
    HashitemT *it = static_cast<HashitemT *>(dopt_alloc_perm(d, sizeof(HashitemT)));
    if (it == nullptr)
        return FALSE;
    uint32_t b = (uint32_t)(uintptr_t)darg % t->size;
    it->entry = darg;
    it->pair = reinterpret_cast<void *>((uintptr_t)cc_idx);
    it->next = t->items[b];
    t->items[b] = it;
    darg->attr |= DARG_ATTR_REGEN;
    darg->dagn->attr |= DAGN_ATTR_REGEN;
    return TRUE;
}

unsigned get_cc_idx_for_regen(DAGargT *darg, DoptT *d)
{
    HashtblT *t = d->regen_dag_tbl;
    if (t != nullptr && t->size > 0)
        for (HashitemT *it = t->items[(uint32_t)(uintptr_t)darg % t->size]; it != nullptr; it = it->next)
            if (it->entry == darg)
                return (unsigned)(uintptr_t)it->pair;
    assert(!"FALSE");
    return 0;
}

bool_t reconnect_dagl_for_regen(DAGargT *from, DAGargT *to, bool_t backward, DoptT *d)
{
    assert(from != nullptr && to != nullptr);
    if (from == nullptr || to == nullptr)
        return FALSE;
    assert(get_kind_darg(from) == DARG_KIND_DST && get_kind_darg(to) == DARG_KIND_SRC);
    if (!dopt_connect_dag_link(from, to, DAGL_TYPE_FLOW, backward, d))
        return FALSE;
    if (memclass_darg(to) == MC_LOCAL)
        to->info = from->info;
    return TRUE;
}

namespace {

// ---------------------------------------------------------------------------------------
// The value regeneration's working data

struct regen {
    DoptT *d;
    uint32_t n_cc, W; // components, words per component vector
    BitvecT reachable, excp_try;
    BitvecT *entry_live, *exit_live, *gen_live, *kill_live, *kill_try;
    BitvecT *def_in_try;
    uint32_t n_dagn0;
    uint32_t *n_pred;
    DAGnodeT ***merge_list; // per PDG node, per component
    DAGargT ***def_out;     // per PDG node, per component
    PDGitvlT ***df_itvl;
    uint32_t *n_df_itvl;
    DAGargT **def_in;
    BitvecT work1, work2;
    bool undefined;         // a use or a way into a merge that no definition reaches
};

bool in_try(const PDGnodeT *P) { return P->bbattr != nullptr && Is_intry_bbattr(P->bbattr); }

bool reached(const regen &r, const PDGnodeT *P) { return P != nullptr && P->id < r.d->n_pdgn && DOPT_BV_TEST(r.reachable, P->id); }

bool is_exception_point(const DAGnodeT *n)
{
    return n->type == DAGN_TYPE_QUAD && n->se != nullptr && (n->se->info.se_attr & DARG_SE_ATTR_EXCP) != 0;
}

void bv_fill(BitvecT v, uint32_t W, uint32_t word) { for (uint32_t w = 0; w < W; w++) v[w] = word; }

bool alloc_tables(regen &r)
{
    DoptT *d = r.d;
    uint32_t N = d->n_pdgn;
    r.W = DOPT_BV_WORDS(r.n_cc);
    r.excp_try = dopt_alloc_bv_temp(d, N);
    r.entry_live = temp_array<BitvecT>(d, N);
    r.exit_live = temp_array<BitvecT>(d, N);
    r.gen_live = temp_array<BitvecT>(d, N);
    r.kill_live = temp_array<BitvecT>(d, N);
    r.kill_try = temp_array<BitvecT>(d, N);
    r.n_dagn0 = d->n_dagn;
    r.def_in_try = temp_array<BitvecT>(d, d->n_dagn);
    r.n_pred = temp_array<uint32_t>(d, N);
    r.merge_list = temp_array<DAGnodeT **>(d, N);
    r.def_out = temp_array<DAGargT **>(d, N);
    r.df_itvl = temp_array<PDGitvlT **>(d, N);
    r.n_df_itvl = temp_array<uint32_t>(d, N);
    r.def_in = temp_array<DAGargT *>(d, r.n_cc);
    r.work1 = dopt_alloc_bv_temp(d, r.n_cc);
    r.work2 = dopt_alloc_bv_temp(d, r.n_cc);
    if (r.excp_try == nullptr || r.entry_live == nullptr || r.exit_live == nullptr || r.gen_live == nullptr ||
        r.kill_live == nullptr || r.kill_try == nullptr || r.def_in_try == nullptr || r.n_pred == nullptr ||
        r.merge_list == nullptr || r.def_out == nullptr || r.df_itvl == nullptr || r.n_df_itvl == nullptr ||
        r.def_in == nullptr || r.work1 == nullptr || r.work2 == nullptr)
        return false;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        uint32_t id = d->cfgn_rpo[i]->id;
        r.entry_live[id] = dopt_alloc_bv_temp(d, r.n_cc);
        r.exit_live[id] = dopt_alloc_bv_temp(d, r.n_cc);
        r.gen_live[id] = dopt_alloc_bv_temp(d, r.n_cc);
        r.kill_live[id] = dopt_alloc_bv_temp(d, r.n_cc);
        r.kill_try[id] = dopt_alloc_bv_temp(d, r.n_cc);
        r.merge_list[id] = temp_array<DAGnodeT *>(d, r.n_cc);
        r.def_out[id] = temp_array<DAGargT *>(d, r.n_cc);
        r.df_itvl[id] = temp_array<PDGitvlT *>(d, d->n_itvl_btmup);
        if (r.entry_live[id] == nullptr || r.exit_live[id] == nullptr || r.gen_live[id] == nullptr ||
            r.kill_live[id] == nullptr || r.kill_try[id] == nullptr || r.merge_list[id] == nullptr ||
            r.def_out[id] == nullptr || r.df_itvl[id] == nullptr)
            return false;
        bv_fill(r.kill_live[id], r.W, ~0u);
        bv_fill(r.kill_try[id], r.W, ~0u);
    }
    return true;
}

// Liveness of the components: set-up, the kill of the exceptional path, and the backward
// iteration over the reverse of the control-flow order.
bool liveness(regen &r)
{
    DoptT *d = r.d;
    for (uint32_t i = 0; i < r.n_cc; i++) {
        CCdargT *c = d->cc[i];
        for (uint32_t m = 0; m < c->n_darg; m++) {
            DAGargT *a = c->darg[m];
            DAGnodeT *N = a->dagn;
            PDGnodeT *B = N->pdgn;
            assert(get_kind_darg(a) == DARG_KIND_DST);
            bool merge = N->type == DAGN_TYPE_MERGE;
            bool tracked = N->id < r.n_dagn0;
            if (B != nullptr && in_try(B) && tracked && r.def_in_try[N->id] == nullptr) {
                if ((r.def_in_try[N->id] = dopt_alloc_bv_temp(d, r.n_cc)) == nullptr)
                    return false;
                bv_fill(r.def_in_try[N->id], r.W, ~0u);
            }
            if (reached(r, B) && !merge) {
                DOPT_BV_CLR(r.kill_live[B->id], i);
                if (in_try(B) && tracked)
                    DOPT_BV_CLR(r.def_in_try[N->id], i);
            }
            for (DAGlinkT *l = a->succ; l != nullptr; l = l->next) {
                if (l->type != DAGL_TYPE_FLOW)
                    continue;
                DAGnodeT *U = l->to->dagn;
                PDGnodeT *UB = U->pdgn;
                if (!(l->attr & DAGL_ATTR_BACKWARD) && UB == B && !merge)
                    continue;
                if (U->type == DAGN_TYPE_MERGE || !reached(r, UB))
                    continue;
                DOPT_BV_SET(r.gen_live[UB->id], i);
            }
        }
    }
    for (uint32_t k = 0; k < d->n_cfgn; k++) {
        PDGnodeT *B = d->cfgn_rpo[k];
        if (!in_try(B))
            continue;
        uint32_t first = B->n_dagn;
        for (uint32_t x = 0; x < B->n_dagn && first == B->n_dagn; x++)
            if (is_exception_point(B->dagn_rpo[x]))
                first = x;
        if (first == B->n_dagn) {
            bv_fill(r.kill_try[B->id], r.W, 0u);
            continue;
        }
        DOPT_BV_SET(r.excp_try, B->id);
        bv_fill(r.kill_try[B->id], r.W, ~0u);
        for (uint32_t x = 0; x < first; x++) {
            DAGnodeT *n = B->dagn_rpo[x];
            if (n->id < r.n_dagn0 && r.def_in_try[n->id] != nullptr)
                for (uint32_t w = 0; w < r.W; w++)
                    r.kill_try[B->id][w] &= r.def_in_try[n->id][w];
        }
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (uint32_t k = d->n_cfgn; k-- > 0;) {
            PDGnodeT *B = d->cfgn_rpo[k];
            uint32_t id = B->id;
            memcpy(r.work1, r.exit_live[id], r.W * 4u);
            for (PDGlinkT *l = B->cf_succ; l != nullptr; l = l->next)
                if (reached(r, l->to))
                    for (uint32_t w = 0; w < r.W; w++)
                        r.exit_live[id][w] |= r.entry_live[l->to->id][w];
            if (memcmp(r.work1, r.exit_live[id], r.W * 4u) != 0)
                changed = true;
            memcpy(r.work1, r.entry_live[id], r.W * 4u);
            for (uint32_t w = 0; w < r.W; w++)
                r.entry_live[id][w] = r.exit_live[id][w] & r.kill_live[id][w];
            if (in_try(B) && DOPT_BV_TEST(r.excp_try, id)) {
                bv_fill(r.work2, r.W, 0u);
                for (PDGlinkT *l = B->excp_succ; l != nullptr; l = l->next)
                    if (reached(r, l->to))
                        for (uint32_t w = 0; w < r.W; w++)
                            r.work2[w] |= r.entry_live[l->to->id][w];
                for (uint32_t w = 0; w < r.W; w++)
                    r.entry_live[id][w] |= r.work2[w] & r.kill_try[id][w];
            }
            for (uint32_t w = 0; w < r.W; w++)
                r.entry_live[id][w] |= r.gen_live[id][w];
            if (memcmp(r.work1, r.entry_live[id], r.W * 4u) != 0)
                changed = true;
        }
    }
    return true;
}

bool enter_once(DAGargT *a, uint32_t i, DoptT *d)
{
    if (a->attr & DARG_ATTR_REGEN)
        return true;
    return enumerate_darg_for_regen(a, i, d) != FALSE;
}

// A merge for component `i` at `H` from the template definition `t`, with a fresh slot.
bool place_merge(regen &r, uint32_t i, PDGnodeT *H, DAGargT *t)
{
    DoptT *d = r.d;
    if (!is_variable_darg(t) || type_darg(t) == 0)
        return false;
    if (r.n_pred[H->id] < 2)
        return false;
    DAGnodeT *M = nullptr;
    if (!dopt_generate_merge_dagn(&M, t, r.n_pred[H->id], d))
        return false;
    assert(M->n_dst <= 2);
    CCdargT *c = d->cc[i];
    if (memclass_darg(t) == MC_LOCAL) {
        uint32_t slot = dopt_alloc_local_variable(t->tag & 0xF0u, d);
        if (d->attr & DOPT_ATTR_OUT_OF_LOCALS)
            return false;
        for (uint32_t k = 0; k < M->n_dst; k++)
            M->dst[k].info.idx = (M->dst[k].attr & DARG_ATTR_AUX) && c->prm == nullptr ? slot + 1 : slot;
        for (uint32_t k = 0; k < M->n_src; k++)
            M->src[k].info.idx = M->dst[k % M->n_dst].info.idx;
    }
    M->pdgn = H;
    r.merge_list[H->id][i] = M;
    auto comp_of = [&](const DAGargT *a) -> uint32_t {
        if ((a->attr & DARG_ATTR_AUX) && c->prm == nullptr) {
            assert(i + 1 < r.n_cc && d->cc[i + 1] == c->aux && "aux_cc (cc) == a_cc_dopt (dopt, i + 1)");
            return i + 1;
        }
        return i;
    };
    for (uint32_t k = 0; k < M->n_dst; k++)
        if (!enumerate_darg_for_regen(&M->dst[k], comp_of(&M->dst[k]), d))
            return false;
    for (uint32_t k = 0; k < M->n_src; k++)
        if (!enumerate_darg_for_regen(&M->src[k], comp_of(&M->src[k]), d))
            return false;
    return true;
}

// Whether the definition of component `i` is carried into `B`: the component is live there, or it
// is the second word of a long whose first word is live (a merge of the long placed further on
// takes both words from each predecessor, also from one that only passes the value on).
bool carried(const regen &r, uint32_t i, const PDGnodeT *B)
{
    if (DOPT_BV_TEST(r.entry_live[B->id], i))
        return true;
    return r.d->cc[i]->prm != nullptr && i > 0 && DOPT_BV_TEST(r.entry_live[B->id], i - 1);
}

// Whether a merge for component `i` is wanted at `H`: the component is live there, has no
// merge yet, and is not the second word of a long whose first word is live (that merge carries
// both words).
bool wants_merge(const regen &r, uint32_t i, const PDGnodeT *H)
{
    if (!DOPT_BV_TEST(r.entry_live[H->id], i) || r.merge_list[H->id][i] != nullptr)
        return false;
    if (r.d->cc[i]->prm != nullptr && i > 0 && DOPT_BV_TEST(r.entry_live[H->id], i - 1))
        return false;
    return true;
}

bool mark_and_place_header_merges(regen &r)
{
    DoptT *d = r.d;
    for (uint32_t i = 0; i < r.n_cc; i++) {
        CCdargT *c = d->cc[i];
        for (uint32_t m = 0; m < c->n_darg; m++) {
            DAGargT *a = c->darg[m];
            DAGnodeT *N = a->dagn;
            PDGnodeT *B = N->pdgn;
            if (N->type != DAGN_TYPE_MERGE && reached(r, B)) {
                if (!enter_once(a, i, d))
                    return false;
                for (uint32_t k = 0; k < r.n_df_itvl[B->id]; k++) {
                    PDGnodeT *H = r.df_itvl[B->id][k]->header;
                    if (reached(r, H) && wants_merge(r, i, H) && !place_merge(r, i, H, a))
                        return false;
                }
            }
            for (DAGlinkT *l = a->succ; l != nullptr; l = l->next) {
                if (l->type != DAGL_TYPE_FLOW || l->to->dagn->type == DAGN_TYPE_MERGE || !reached(r, l->to->dagn->pdgn))
                    continue;
                assert(is_variable_darg(l->to));
                if (!enter_once(l->to, i, d))
                    return false;
            }
        }
    }
    return true;
}

bool cut_old_links(regen &r)
{
    DoptT *d = r.d;
    for (uint32_t i = 0; i < r.n_cc; i++) {
        CCdargT *c = d->cc[i];
        for (uint32_t m = 0; m < c->n_darg; m++) {
            DAGargT *a = c->darg[m];
            if (!dopt_remove_darg(a, d))
                return false;
            if (a->dagn->type == DAGN_TYPE_MERGE && !dopt_remove_dagn(a->dagn, d))
                return false;
        }
    }
    return true;
}

bool link_from_def_in(regen &r, DAGargT *s)
{
    uint32_t ci = get_cc_idx_for_regen(s, r.d);
    DAGargT *def = ci < r.n_cc ? r.def_in[ci] : nullptr;
    // a use no definition reaches: the graph cannot be relinked soundly
    if (def == nullptr) {
        r.undefined = true;
        return false;
    }
    return reconnect_dagl_for_regen(def, s, FALSE, r.d) != FALSE;
}

// The source of a merge for the way from `P`: linked from the definition that leaves `P`.
bool link_merge_source(regen &r, DAGargT *s, const PDGnodeT *P, bool backward)
{
    uint32_t ci = get_cc_idx_for_regen(s, r.d);
    DAGargT *def = ci < r.n_cc ? r.def_out[P->id][ci] : nullptr;
    if (def == nullptr) {
        r.undefined = true;
        return false;
    }
    return reconnect_dagl_for_regen(def, s, backward ? TRUE : FALSE, r.d) != FALSE;
}

bool forward_walk(regen &r)
{
    DoptT *d = r.d;
    for (uint32_t k = 0; k < d->n_cfgn; k++) {
        PDGnodeT *B = d->cfgn_rpo[k];
        uint32_t id = B->id;
        for (uint32_t j = 0; j < r.n_cc; j++)
            r.def_in[j] = nullptr;
        for (PDGlinkT *L = B->cf_pred; L != nullptr; L = L->next) {
            if (L->attr & PDGL_ATTR_BACKWARD)
                continue;
            DAGargT **out = r.def_out[L->to->id];
            for (uint32_t j = 0; j < r.n_cc; j++) {
                if (!carried(r, j, B))
                    continue;
                if (r.def_in[j] == nullptr) {
                    r.def_in[j] = out[j];
                } else if (out[j] != nullptr && out[j] != r.def_in[j]) {
                    assert(type_darg(r.def_in[j]) != TP_NOTYPE);
                    if (wants_merge(r, j, B) && !place_merge(r, j, B, r.def_in[j]))
                        return false;
                }
            }
        }
        for (PDGlinkT *L = B->cf_pred; L != nullptr; L = L->next) {
            if (L->attr & PDGL_ATTR_BACKWARD)
                continue;
            uint32_t p = L->pred_idx;
            assert(p < r.n_pred[id]);
            for (uint32_t j = 0; j < r.n_cc; j++) {
                DAGnodeT *M = r.merge_list[id][j];
                if (M == nullptr)
                    continue;
                for (uint32_t x = 0; x < M->n_dst; x++) {
                    uint32_t si = M->n_dst * p + x;
                    if (si >= M->n_src)
                        return false;
                    DAGargT *s = &M->src[si];
                    if ((s->attr & DARG_ATTR_REGEN) && !link_merge_source(r, s, L->to, false))
                        return false;
                }
            }
        }
        for (uint32_t j = 0; j < r.n_cc; j++) {
            DAGnodeT *M = r.merge_list[id][j];
            if (M == nullptr)
                continue;
            for (uint32_t x = 0; x < M->n_dst; x++)
                if (M->dst[x].attr & DARG_ATTR_REGEN)
                    r.def_in[get_cc_idx_for_regen(&M->dst[x], d)] = &M->dst[x];
        }
        bool try_block = in_try(B);
        for (uint32_t x = 0; x < B->n_dagn; x++) {
            DAGnodeT *N = B->dagn_rpo[x];
            if (!(N->attr & DAGN_ATTR_REGEN) && !(try_block && N->se != nullptr))
                continue;
            if (N->type != DAGN_TYPE_EHUSE)
                for (uint32_t s = 0; s < N->n_src; s++)
                    if ((N->src[s].attr & DARG_ATTR_REGEN) && !link_from_def_in(r, &N->src[s]))
                        return false;
            if (try_block && is_exception_point(N)) {
                for (PDGlinkT *E = B->excp_succ; E != nullptr; E = E->next) {
                    PDGnodeT *H = E->to;
                    for (uint32_t y = 0; y < H->n_dagn; y++) {
                        DAGnodeT *U = H->dagn_rpo[y];
                        if (U->type != DAGN_TYPE_EHUSE || !(U->attr & DAGN_ATTR_REGEN))
                            continue;
                        for (uint32_t s = 0; s < U->n_src; s++) {
                            DAGargT *use = &U->src[s];
                            if (!(use->attr & DARG_ATTR_REGEN))
                                continue;
                            uint32_t ci = get_cc_idx_for_regen(use, d);
                            DAGargT *def = ci < r.n_cc ? r.def_in[ci] : nullptr;
                            if (def == nullptr || dopt_is_connected_dag_link(def, use, DAGL_TYPE_FLOW, FALSE, d))
                                continue;
                            if (!reconnect_dagl_for_regen(def, use, FALSE, d))
                                return false;
                        }
                    }
                }
            }
            for (uint32_t t = 0; t < N->n_dst; t++) {
                DAGargT *a = &N->dst[t];
                if ((a->attr & DARG_ATTR_REGEN) && is_variable_darg(a))
                    r.def_in[get_cc_idx_for_regen(a, d)] = a;
            }
        }
        memcpy(r.def_out[id], r.def_in, (size_t)r.n_cc * sizeof(DAGargT *));
    }
    return true;
}

bool back_edges_and_insertion(regen &r)
{
    DoptT *d = r.d;
    // every node with merges takes its loop-carried values here (headers of intervals are the
    // nodes merges are placed at for them)
    for (uint32_t k = 0; k < d->n_cfgn; k++) {
        PDGnodeT *H = d->cfgn_rpo[k];
        for (PDGlinkT *L = H->cf_pred; L != nullptr; L = L->next) {
            if (!(L->attr & PDGL_ATTR_BACKWARD))
                continue;
            uint32_t p = L->pred_idx;
            for (uint32_t j = 0; j < r.n_cc; j++) {
                DAGnodeT *M = r.merge_list[H->id][j];
                if (M == nullptr)
                    continue;
                for (uint32_t x = 0; x < M->n_dst; x++) {
                    uint32_t si = M->n_dst * p + x;
                    if (si >= M->n_src)
                        return false;
                    DAGargT *s = &M->src[si];
                    if ((s->attr & DARG_ATTR_REGEN) && !link_merge_source(r, s, L->to, true))
                        return false;
                }
            }
        }
    }
    for (uint32_t k = 0; k < d->n_cfgn; k++) {
        PDGnodeT *B = d->cfgn_rpo[k];
        DAGnodeT *chain = nullptr;
        for (uint32_t j = 0; j < r.n_cc; j++) {
            DAGnodeT *M = r.merge_list[B->id][j];
            if (M == nullptr)
                continue;
            M->next = chain;
            chain = M;
        }
        if (chain != nullptr && !dopt_insert_dagn_forward_into_pdgn(chain, B, d))
            return false;
    }
    return true;
}

// Whether every node that a live value enters through a back edge is the header of an interval,
// where the merges for loop-carried values are placed; another such node would lose the value
// that arrives around the loop, so the regeneration fails rather than link it wrongly.
bool entries_are_headers(regen &r)
{
    DoptT *d = r.d;
    for (uint32_t k = 0; k < d->n_cfgn; k++) {
        PDGnodeT *B = d->cfgn_rpo[k];
        bool back = false;
        for (PDGlinkT *L = B->cf_pred; L != nullptr; L = L->next)
            if (L->attr & PDGL_ATTR_BACKWARD)
                back = true;
        if (!back)
            continue;
        bool header = false;
        for (uint32_t i = 0; i < d->n_itvl_btmup; i++)
            if (d->itvl_btmup[i]->header == B)
                header = true;
        if (!header)
            for (uint32_t w = 0; w < r.W; w++)
                if (r.entry_live[B->id][w] != 0)
                    return false;
    }
    return true;
}

template <typename F> bool each_arg(DAGnodeT *n, F f)
{
    for (uint32_t s = 0; s < n->n_src; s++)
        if (!f(&n->src[s]))
            return false;
    for (uint32_t s = 0; s < n->n_dst; s++)
        if (!f(&n->dst[s]))
            return false;
    if (n->se != nullptr && !f(n->se))
        return false;
    return true;
}

bool cut_unreachable_ends(DoptT *d, BitvecT reachable)
{
    auto gone = [&](const DAGargT *a) {
        const PDGnodeT *P = a->dagn->pdgn;
        return P == nullptr || P->id >= d->n_pdgn || !DOPT_BV_TEST(reachable, P->id);
    };
    for (uint32_t k = 0; k < d->n_cfgn; k++) {
        PDGnodeT *B = d->cfgn_rpo[k];
        for (uint32_t x = 0; x < B->n_dagn; x++) {
            bool ok = each_arg(B->dagn_rpo[x], [&](DAGargT *a) {
                for (DAGlinkT *l = a->pred; l != nullptr;) {
                    DAGlinkT *next = l->next;
                    if (gone(l->to) && !dopt_disconnect_dag_link(l->to, a, l->type, d))
                        return false;
                    l = next;
                }
                for (DAGlinkT *l = a->succ; l != nullptr;) {
                    DAGlinkT *next = l->next;
                    if (gone(l->to) && !dopt_disconnect_dag_link(a, l->to, l->type, d))
                        return false;
                    l = next;
                }
                return true;
            });
            if (!ok)
                return false;
        }
    }
    return true;
}

// The loop-carried marks of the flow links into variable sources, from the positions of the
// two ends' PDG nodes in the control-flow order; `skip_marked` leaves the sources relinked by
// the regeneration as they are.
bool refresh_backward_marks(DoptT *d, bool skip_marked)
{
    uint32_t *rponum = temp_array<uint32_t>(d, d->n_pdgn);
    if (rponum == nullptr)
        return false;
    for (uint32_t k = 0; k < d->n_cfgn; k++)
        rponum[d->cfgn_rpo[k]->id] = k;
    for (uint32_t k = 0; k < d->n_cfgn; k++) {
        PDGnodeT *P = d->cfgn_rpo[k];
        for (uint32_t x = 0; x < P->n_dagn; x++) {
            DAGnodeT *n = P->dagn_rpo[x];
            for (uint32_t s = 0; s < n->n_src; s++) {
                DAGargT *a = &n->src[s];
                if (!is_variable_darg(a) || (skip_marked && (a->attr & DARG_ATTR_REGEN)))
                    continue;
                for (DAGlinkT *l = a->pred; l != nullptr; l = l->next) {
                    PDGnodeT *Q = l->to->dagn->pdgn;
                    if (Q == nullptr || Q == P)
                        continue;
                    bool backward = rponum[P->id] < rponum[Q->id];
                    auto set = [&](DAGlinkT *x) {
                        x->attr = (uint16_t)(backward ? (x->attr | DAGL_ATTR_BACKWARD) : (x->attr & ~DAGL_ATTR_BACKWARD));
                    };
                    set(l);
                    for (DAGlinkT *t = l->to->succ; t != nullptr; t = t->next)
                        if (t->id == l->id) {
                            set(t);
                            break;
                        }
                }
            }
        }
    }
    return true;
}

void clear_marks(DoptT *d)
{
    for (uint32_t k = 0; k < d->n_cfgn; k++) {
        PDGnodeT *B = d->cfgn_rpo[k];
        for (uint32_t x = 0; x < B->n_dagn; x++) {
            DAGnodeT *n = B->dagn_rpo[x];
            n->attr &= (uint16_t)~DAGN_ATTR_REGEN;
            for (uint32_t s = 0; s < n->n_src; s++)
                n->src[s].attr &= (uint16_t)~DARG_ATTR_REGEN;
            for (uint32_t s = 0; s < n->n_dst; s++)
                n->dst[s].attr &= (uint16_t)~DARG_ATTR_REGEN;
        }
    }
}

// Links into the bottom node from nodes the top no longer reaches. The forward order drops the
// links from unreached nodes into reached ones; when the bottom itself is not reached (the
// method no longer ends), its links from unreached code would put that code into the reverse
// order and its post-dominators.
bool cut_unreached_links_into_bottom(DoptT *d)
{
    PDGnodeT *bottom = d->bottom_pdgn;
    if (bottom == nullptr)
        return true;
    BitvecT in = dopt_alloc_bv_temp(d, d->n_pdgn);
    if (in == nullptr)
        return false;
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        DOPT_BV_SET(in, d->cfgn_rpo[i]->id);
    if (DOPT_BV_TEST(in, bottom->id))
        return true;
    for (PDGlinkT *p = bottom->cf_pred; p != nullptr;) {
        PDGlinkT *next = p->next;
        if (!DOPT_BV_TEST(in, p->to->id))
            dopt_disconnect_cfg_link(p->to, bottom, p->id, d);
        p = next;
    }
    return true;
}

// The analyses that the first construction ran, on the existing nodes and links.
bool_t regenerate_analyses(DoptT *d, bool full)
{
    if (!dopt_reset_pdgn_itvl(d) || !dopt_generate_cfgn_rpo(d) || !cut_unreached_links_into_bottom(d) ||
        !dopt_generate_rcfgn_rpo(d))
        return FALSE;
    if (full)
        dopt_reset_pdgl_predidx(d);
    if (!dopt_generate_fwd_reach_table(d) || !dopt_generate_dom_table(d) || !dopt_generate_pdom_table(d) ||
        !dopt_generate_cdg(d) || !dopt_generate_interval(d) || !dopt_generate_cfgn_rpo(d) ||
        !dopt_sort_pdgn_in_itvl(d) || !dopt_generate_fwd_itvl_list(d) || !dopt_generate_df_domain(d))
        return FALSE;
    if (full && !dopt_regenerate_dag(d))
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        dopt_set_pdgn_contain_info(d->cfgn_rpo[i], d);
    for (uint32_t i = 0; i < d->n_itvl_btmup; i++)
        dopt_set_itvl_contain_info(d->itvl_btmup[i], d);
    if (!full) {
        dopt_clear_temp(d);
        if (!refresh_backward_marks(d, false))
            return FALSE;
    }
    set_opt_dopt(d);
    d->attr &= ~DOPT_ATTR_REGENERATE;
    return TRUE;
}

} // namespace

bool_t dopt_regenerate_dag(DoptT *d)
{
    if (d->n_pdgn == 0 || d->n_dagn == 0)
        return TRUE;
    if (!dopt_find_cc_dag(d))
        return FALSE;
    regen r{};
    r.d = d;
    r.n_cc = d->n_cc;
    if ((r.reachable = dopt_alloc_bv_temp(d, d->n_pdgn)) == nullptr)
        return FALSE;
    for (uint32_t k = 0; k < d->n_cfgn; k++)
        DOPT_BV_SET(r.reachable, d->cfgn_rpo[k]->id);
    if (r.n_cc > 0) {
        if (!alloc_tables(r) || !liveness(r))
            return FALSE;
        if (!entries_are_headers(r)) {
            // nothing was relinked yet: the method is left as it was
            dopt_history_passed_over(d->minfo, "regeneration: a value enters a loop elsewhere than at its header");
            d->attr |= DOPT_ATTR_SSA_REFUSED;
            return FALSE;
        }
        if (d->regen_dag_tbl != nullptr)
            dopt_clear_hash_table(d->regen_dag_tbl, d);
        else if (!dopt_create_hash_table(d->n_dagn, &d->regen_dag_tbl, d))
            return FALSE;
        for (uint32_t k = 0; k < d->n_cfgn; k++) {
            PDGnodeT *B = d->cfgn_rpo[k];
            for (PDGlinkT *l = B->cf_pred; l != nullptr; l = l->next)
                r.n_pred[B->id]++;
        }
        for (uint32_t i = 0; i < d->n_itvl_btmup; i++) {
            PDGitvlT *I = d->itvl_btmup[i];
            for (uint32_t k = 0; k < I->n_df_domain; k++) {
                PDGnodeT *P = I->df_domain[k];
                if (reached(r, P))
                    r.df_itvl[P->id][r.n_df_itvl[P->id]++] = I;
            }
        }
        if (!mark_and_place_header_merges(r) || !cut_old_links(r) || !forward_walk(r) || !back_edges_and_insertion(r)) {
            // A value that arrives on no definition along some way (a slot whose store the
            // quadruple passes found dead, read only by a handler that the graph takes an
            // exception-free instruction to reach) makes the method one the first construction
            // passes over: so does the regeneration (the links are not written back).
            if (r.undefined) {
                dopt_history_passed_over(d->minfo, "regeneration: a value reached by no definition on some way");
                d->attr |= DOPT_ATTR_SSA_REFUSED;
            }
            return FALSE;
        }
    }
    if (!cut_unreachable_ends(d, r.reachable))
        return FALSE;
    if (!refresh_backward_marks(d, true))
        return FALSE;
    clear_marks(d);
    return TRUE;
}

bool_t dopt_regenerate_pdg(DoptT *d) { return regenerate_analyses(d, true); }

bool_t dopt_regenerate_cfg(DoptT *d) { return regenerate_analyses(d, false); }
