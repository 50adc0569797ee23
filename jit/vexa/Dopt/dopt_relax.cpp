// Relaxation of side-effect ordering: the graph chains the nodes of a block that have side
// effects in program order. Links between nodes whose effects cannot conflict are cut, and every
// order a cut link implied through its ends is restated by a direct link, so that two
// conflicting operations never swap. Links across blocks and loop-carried links stay.
#include <cassert>

#include "dopt.h"

namespace {

constexpr uint32_t se_monitor = 0x200u;
constexpr uint32_t se_opc160 = 0x400u;
constexpr uint32_t se_argcopy = 0x800u;
constexpr uint32_t se_all = 0x10000u;
constexpr uint32_t se_write_or_handler = DARG_SE_ATTR_WRITE | DARG_SE_ATTR_HANDLER_READ;

uint32_t se_word(const DAGnodeT *n) { return n->se->info.se_attr; }

bool relaxed_here(const PDGnodeT *P)
{
    return (P->opt & 0x08u) || (P->itvl != nullptr && (P->itvl->opt & 0x08u));
}

struct cut_state {
    BitvecT *pred_vec; // per DAG node id: its direct side-effect predecessors
    DAGargT **pred_list;
    uint32_t n_list;
};

bool has_pred(const cut_state &s, const DAGnodeT *of, const DAGnodeT *pred)
{
    return s.pred_vec[of->id] != nullptr && DOPT_BV_TEST(s.pred_vec[of->id], pred->id);
}

void set_pred(cut_state &s, const DAGnodeT *of, const DAGnodeT *pred)
{
    if (s.pred_vec[of->id] != nullptr)
        DOPT_BV_SET(s.pred_vec[of->id], pred->id);
}

// Cuts the link P -> X and restates through direct links what it ordered.
bool cut_one(cut_state &s, DAGnodeT *Pn, DAGnodeT *X, PDGnodeT *home, DoptT *d)
{
    if (!dopt_disconnect_dag_link(Pn->se, X->se, DAGL_TYPE_SEFF, d))
        return false;
    // Q before P before X: Q before X
    for (DAGlinkT *l = Pn->se->pred; l != nullptr; l = l->next) {
        if (l->type != DAGL_TYPE_SEFF)
            continue;
        DAGnodeT *Q = l->to->dagn;
        if (Q->pdgn != home || Q == X || has_pred(s, X, Q))
            continue;
        if (!dopt_connect_dag_link(Q->se, X->se, DAGL_TYPE_SEFF, (l->attr & DAGL_ATTR_BACKWARD) ? TRUE : FALSE, d))
            return false;
        set_pred(s, X, Q);
        assert(s.n_list < d->n_dagn);
        if (s.n_list >= d->n_dagn)
            return false;
        s.pred_list[s.n_list++] = Q->se;
    }
    // P before X before S: P before S
    for (DAGlinkT *l = X->se->succ; l != nullptr; l = l->next) {
        if (l->type != DAGL_TYPE_SEFF)
            continue;
        DAGnodeT *S = l->to->dagn;
        if (S->pdgn != home || S == Pn || has_pred(s, S, Pn))
            continue;
        if (!dopt_connect_dag_link(Pn->se, S->se, DAGL_TYPE_SEFF, (l->attr & DAGL_ATTR_BACKWARD) ? TRUE : FALSE, d))
            return false;
        set_pred(s, S, Pn);
    }
    return true;
}

bool relax_pdgn(cut_state &s, PDGnodeT *P, DoptQueryCutLinkT query, DoptT *d)
{
    for (uint32_t k = 0; k < P->n_dagn; k++) {
        DAGnodeT *X = P->dagn_rpo[k];
        if (X->se == nullptr)
            continue;
        if ((s.pred_vec[X->id] = dopt_alloc_bv_temp(d, d->n_dagn)) == nullptr)
            return false;
        for (DAGlinkT *l = X->se->pred; l != nullptr; l = l->next)
            if (l->type == DAGL_TYPE_SEFF)
                DOPT_BV_SET(s.pred_vec[X->id], l->to->dagn->id);
    }
    for (uint32_t k = 0; k < P->n_dagn; k++) {
        DAGnodeT *X = P->dagn_rpo[k];
        if (X->se == nullptr)
            continue;
        s.n_list = 0;
        for (DAGlinkT *l = X->se->pred; l != nullptr; l = l->next)
            if (l->type == DAGL_TYPE_SEFF && !(l->attr & DAGL_ATTR_BACKWARD) && s.n_list < d->n_dagn)
                s.pred_list[s.n_list++] = l->to;
        for (uint32_t j = 0; j < s.n_list; j++) {
            DAGnodeT *Pn = s.pred_list[j]->dagn;
            if (Pn->pdgn != P || Pn->se == nullptr || Pn == X)
                continue;
            // the entry may stand for a link already cut or never made forward
            bool linked = false;
            for (DAGlinkT *l = Pn->se->succ; l != nullptr && !linked; l = l->next)
                linked = l->to == X->se && l->type == DAGL_TYPE_SEFF && !(l->attr & DAGL_ATTR_BACKWARD);
            if (!linked)
                continue;
            assert(se_word(Pn) != DARG_SE_ATTR_NONE && se_word(X) != DARG_SE_ATTR_NONE);
            bool_t conflict = TRUE;
            if (!query(Pn, X, &conflict, d))
                return false;
            if (conflict)
                continue;
            if (!cut_one(s, Pn, X, P, d))
                return false;
        }
    }
    return true;
}

} // namespace

bool_t dopt_is_guardian_exception(DAGnodeT *dagn1, DAGnodeT *dagn2, DoptT *)
{
    assert(dagn1->se != nullptr && (se_word(dagn1) & DARG_SE_ATTR_EXCP));
    assert(dagn2->se != nullptr && (se_word(dagn2) & DARG_SE_ATTR_CAUSE_ACCV));
    assert(dagn1->cattr != nullptr && dagn2->cattr != nullptr);
    (void)dagn1;
    (void)dagn2;
    return TRUE;
}

bool_t dopt_se_may_conflict(DAGnodeT *dagn1, DAGnodeT *dagn2, bool_t *conflict, DoptT *d)
{
    uint32_t s1 = se_word(dagn1), s2 = se_word(dagn2);
    auto both = [&](uint32_t bits) { return (s1 & bits) && (s2 & bits); };
    auto either = [&](uint32_t bits) { return (s1 & bits) || (s2 & bits); };
    bool c;
    if (either(se_monitor) || either(se_all) || both(se_opc160) || both(se_argcopy))
        c = true;
    else if ((s1 & DARG_SE_ATTR_EXCP) && (s2 & DARG_SE_ATTR_CAUSE_ACCV) && dopt_is_guardian_exception(dagn1, dagn2, d))
        c = true;
    else if (((s1 & se_write_or_handler) && (s2 & DARG_SE_ATTR_EXCP)) ||
             ((s2 & se_write_or_handler) && (s1 & DARG_SE_ATTR_EXCP)))
        c = true;
    else if (both(DARG_SE_ATTR_EXCP))   // of two that may raise, the earlier one raises first, even of one kind
        c = true;
    else if (both(DARG_SE_ATTR_MEMORY) && both(DARG_SE_ATTR_WRITE))
        c = true;
    else if (both(DARG_SE_ATTR_MEMORY) && either(DARG_SE_ATTR_WRITE) && ((s1 >> 24) & 0xFFu) == ((s2 >> 24) & 0xFFu))
        c = true;
    else
        c = false;
    *conflict = c ? TRUE : FALSE;
    return TRUE;
}

bool_t dopt_cut_se_link(DoptT *d, DoptQueryCutLinkT query)
{
    if (d->n_dagn == 0 || d->n_cfgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    cut_state s{};
    s.pred_vec = static_cast<BitvecT *>(dopt_alloc_temp(d, (size_t)d->n_dagn * sizeof(BitvecT)));
    s.pred_list = static_cast<DAGargT **>(dopt_alloc_temp(d, (size_t)d->n_dagn * sizeof(DAGargT *)));
    if (s.pred_vec == nullptr || s.pred_list == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        if (relaxed_here(P) && !relax_pdgn(s, P, query, d))
            return FALSE;
    }
    dopt_clear_temp(d);
    return TRUE;
}

bool_t dopt_relax_ordering_constraint(DoptT *d) { return dopt_cut_se_link(d, dopt_se_may_conflict); }

bool_t dopt_check_order(DoptT *d, bool_t *consistent)
{
    *consistent = TRUE;
    if (d->n_dagn == 0 || d->n_cfgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    uint32_t *posn = static_cast<uint32_t *>(dopt_alloc_temp(d, (size_t)d->n_dagn * 4u));
    if (posn == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn && *consistent; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        for (uint32_t k = 0; k < P->n_dagn; k++)
            posn[P->dagn_rpo[k]->id] = k;
        auto follows = [&](DAGargT *a, uint32_t k) {
            for (DAGlinkT *l = a->succ; l != nullptr; l = l->next) {
                DAGnodeT *M = l->to->dagn;
                // merges and handler uses take their sources on the way into the block
                if (M->type == DAGN_TYPE_MERGE || M->type == DAGN_TYPE_EHUSE)
                    continue;
                if (!(l->attr & DAGL_ATTR_BACKWARD) && M->pdgn == P && posn[M->id] <= k)
                    return false;
            }
            return true;
        };
        for (uint32_t k = 0; k < P->n_dagn && *consistent; k++) {
            DAGnodeT *N = P->dagn_rpo[k];
            bool ok = N->se == nullptr || follows(N->se, k);
            for (uint32_t j = 0; j < N->n_src && ok; j++)
                ok = follows(&N->src[j], k);
            for (uint32_t j = 0; j < N->n_dst && ok; j++)
                ok = follows(&N->dst[j], k);
            if (!ok)
                *consistent = FALSE;
        }
    }
    dopt_clear_temp(d);
    return TRUE;
}
