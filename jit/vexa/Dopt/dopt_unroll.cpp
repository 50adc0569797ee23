// Full unrolling of small loops: an innermost loop whose exit test runs a constant one to three
// times becomes that many straight copies of its body, without the test. The copies of trip l
// link to those of trip l + 1 where the original took its back edge; the last copy leaves to the
// loop's exit target. The driver rebuilds the analyses and the DAG afterwards.
//
// Only loops entered at their header from one place outside are unrolled (another way in would
// still reach the old loop, whose exits are cut), and only counts found by running the exit test
// between constants.
#include <cassert>
#include <cstring>

#include "dopt.h"
#include "dopt_expr.h"

namespace {

constexpr uint32_t max_cfgn = 10;
constexpr uint32_t max_quads = 64;

uint32_t count_links(const PDGlinkT *l)
{
    uint32_t n = 0;
    for (; l != nullptr; l = l->next)
        n++;
    return n;
}

bool single_outside_entry(const PDGitvlT *I, BitvecT set)
{
    if ((I->attr & ITVL_ATTR_IRREDUCIBLE) || I->n_ent_pdgn != 1 || I->header == nullptr)
        return false;
    uint32_t outside = 0;
    for (PDGlinkT *l = I->header->cf_pred; l != nullptr; l = l->next)
        if (!DOPT_BV_TEST(set, l->to->id))
            outside++;
    return outside == 1;
}

LVinfoT *single_exit_counter(const PDGitvlT *I)
{
    for (uint32_t k = 0; k < I->n_lvinfo; k++)
        if (I->lvinfo[k]->attr & LVINFO_ATTR_SINGLE_EXIT)
            return I->lvinfo[k];
    return nullptr;
}

// Whether some destination of `n` is read by a merge, a handler or a node of another interval.
bool used_outside_trip(const DAGnodeT *n, const PDGitvlT *I)
{
    for (uint32_t k = 0; k < n->n_dst; k++)
        for (DAGlinkT *l = n->dst[k].succ; l != nullptr; l = l->next) {
            if (l->type != DAGL_TYPE_FLOW || l->to == nullptr)
                continue;
            const DAGnodeT *u = l->to->dagn;
            if (u->type == DAGN_TYPE_MERGE || u->type == DAGN_TYPE_EHUSE)
                return true;
            if (u->pdgn != nullptr && u->pdgn->itvl != I)
                return true;
        }
    return false;
}

struct Tables {
    uint32_t n;
    PDGnodeT ***pdgn_iter; // [trip][pdg node id]
    DAGnodeT ***dagn_iter; // [trip][dag node id]
};

bool_t fresh_locals(DAGnodeT *copy, DoptT *d)
{
    for (uint32_t k = 0; k < copy->n_dst && k < 2; k++) {
        DAGargT *a = &copy->dst[k];
        if (memclass_darg(a) != MC_LOCAL)
            continue;
        if (k == 1 && (a->attr & DARG_ATTR_AUX) && type_darg(a) == TP_LONG && opc_table_type[TP_LONG].two_word)
            a->info.idx = copy->dst[0].info.idx + 1;
        else
            a->info.idx = dopt_alloc_local_variable((unsigned)a->tag & 0xF0u, d);
    }
    return TRUE;
}

// The copy of the argument `a` (of an original node) in trip `l`.
DAGargT *copy_arg(const Tables &t, uint32_t l, const DAGargT *a)
{
    DAGnodeT *c = t.dagn_iter[l][a->dagn->id];
    if (c == nullptr)
        return nullptr;
    switch (get_kind_darg(a)) {
    case DARG_KIND_DST: return &c->dst[a->num];
    case DARG_KIND_SRC: return &c->src[a->num];
    default: return c->se;
    }
}

bool_t copy_nodes(PDGitvlT *I, BitvecT set, Tables &t, DoptT *d)
{
    for (uint32_t i = 0; i < I->n_cfgn; i++) {
        PDGnodeT *N = I->cfgn_rpo[i];
        for (uint32_t l = 0; l < t.n; l++) {
            PDGnodeT *C = nullptr;
            if (!dopt_duplicate_pdgn(N, &C, d) || !dopt_require_dagn_table_pdgn(C, N->n_dagn, d))
                return FALSE;
            t.pdgn_iter[l][N->id] = C;
            for (uint32_t j = 0; j < N->n_dagn; j++) {
                DAGnodeT *D = N->dagn_rpo[j], *Dc = nullptr;
                if (!dopt_duplicate_dagn(D, &Dc, d))
                    return FALSE;
                Dc->pdgn = C;
                C->dagn_rpo[C->n_dagn++] = Dc;
                t.dagn_iter[l][D->id] = Dc;
                if (used_outside_trip(D, I) && !dopt_add_clone_dagn(D, Dc, d))
                    return FALSE;
                if (!fresh_locals(Dc, d))
                    return FALSE;
            }
        }
    }
    (void)set;
    return TRUE;
}

bool_t copy_control(PDGitvlT *I, BitvecT set, Tables &t, DoptT *d)
{
    for (uint32_t l = 0; l < t.n; l++)
        for (uint32_t i = 0; i < I->n_cfgn; i++) {
            PDGnodeT *N = I->cfgn_rpo[i];
            for (PDGlinkT *S = N->cf_succ; S != nullptr; S = S->next) {
                if (!DOPT_BV_TEST(set, S->to->id))
                    continue;
                bool back = S->attr & PDGL_ATTR_BACKWARD;
                if (back && l + 1 == t.n)
                    continue;
                PDGnodeT *to = t.pdgn_iter[back ? l + 1 : l][S->to->id];
                if (!dopt_connect_cfg_link(t.pdgn_iter[l][N->id], to, S->succ_idx, S->pred_idx, FALSE, d))
                    return FALSE;
            }
            for (PDGlinkT *X = N->excp_succ; X != nullptr; X = X->next)
                if (!dopt_connect_excp_link(t.pdgn_iter[l][N->id], X->to, d))
                    return FALSE;
        }
    return TRUE;
}

bool_t copy_flow(PDGitvlT *I, BitvecT set, Tables &t, DoptT *d)
{
    for (uint32_t l = 0; l < t.n; l++)
        for (uint32_t i = 0; i < I->n_cfgn; i++) {
            PDGnodeT *N = I->cfgn_rpo[i];
            for (uint32_t j = 0; j < N->n_dagn; j++) {
                DAGnodeT *D = N->dagn_rpo[j];
                // links inside, from the destinations and the side-effect argument
                auto inside_links = [&](DAGargT *from, bool flow) -> bool_t {
                    for (DAGlinkT *F = from->succ; F != nullptr; F = F->next) {
                        if ((flow && F->type != DAGL_TYPE_FLOW) || (!flow && F->type != DAGL_TYPE_SEFF))
                            continue;
                        DAGargT *u = F->to;
                        if (u == nullptr || u->dagn->pdgn == nullptr || !DOPT_BV_TEST(set, u->dagn->pdgn->id))
                            continue;
                        bool back = F->attr & DAGL_ATTR_BACKWARD;
                        uint32_t lu = !back ? l : (l + 1 < t.n ? l + 1 : 0);
                        bool_t keep_back = back && l + 1 == t.n ? TRUE : FALSE;
                        DAGargT *cf = copy_arg(t, l, from), *cu = copy_arg(t, lu, u);
                        if (cf == nullptr || cu == nullptr)
                            continue;
                        if (!dopt_connect_dag_link(cf, cu, F->type, keep_back, d))
                            return FALSE;
                        if (flow && memclass_darg(cu) == MC_LOCAL)
                            cu->info = cf->info;
                    }
                    return TRUE;
                };
                for (uint32_t k = 0; k < D->n_dst; k++)
                    if (!inside_links(&D->dst[k], true))
                        return FALSE;
                if (D->se != nullptr && !inside_links(D->se, false))
                    return FALSE;
                // links from definitions outside
                DAGnodeT *Dc = t.dagn_iter[l][D->id];
                for (uint32_t k = 0; k < D->n_src; k++) {
                    if (memclass_darg(&D->src[k]) != MC_LOCAL)
                        continue;
                    for (DAGlinkT *P = D->src[k].pred; P != nullptr; P = P->next) {
                        DAGargT *def = P->to;
                        if (P->type != DAGL_TYPE_FLOW || def == nullptr || def->dagn->pdgn == nullptr ||
                            DOPT_BV_TEST(set, def->dagn->pdgn->id))
                            continue;
                        if (!dopt_connect_dag_link(def, &Dc->src[k], DAGL_TYPE_FLOW,
                                                   (P->attr & DAGL_ATTR_BACKWARD) ? TRUE : FALSE, d))
                            return FALSE;
                        Dc->src[k].info = def->info;
                    }
                }
                if (D->se != nullptr && Dc->se != nullptr)
                    for (DAGlinkT *P = D->se->pred; P != nullptr; P = P->next) {
                        DAGargT *from = P->to;
                        if (from == nullptr || from->dagn->pdgn == nullptr || DOPT_BV_TEST(set, from->dagn->pdgn->id))
                            continue;
                        if (!dopt_connect_dag_link(from, Dc->se, P->type, (P->attr & DAGL_ATTR_BACKWARD) ? TRUE : FALSE,
                                                   d))
                            return FALSE;
                    }
            }
        }
    return TRUE;
}

PDGlinkT *find_succ(PDGnodeT *from, uint32_t id)
{
    for (PDGlinkT *l = from->cf_succ; l != nullptr; l = l->next)
        if (l->id == id)
            return l;
    return nullptr;
}

bool_t redirect_entry(PDGitvlT *I, BitvecT set, Tables &t, DoptT *d)
{
    PDGnodeT *H = I->header;
    PDGlinkT *pred = nullptr;
    for (PDGlinkT *l = H->cf_pred; l != nullptr; l = l->next)
        if (!DOPT_BV_TEST(set, l->to->id)) {
            pred = l;
            break;
        }
    if (pred == nullptr)
        return TRUE;
    PDGnodeT *P = pred->to;
    PDGlinkT *succ = find_succ(P, pred->id);
    assert(succ != nullptr);
    uint32_t succ_idx = succ->succ_idx;
    bool_t back = (succ->attr & PDGL_ATTR_BACKWARD) ? TRUE : FALSE;
    dopt_disconnect_cfg_link(succ, d);
    if (!dopt_connect_cfg_link(P, t.pdgn_iter[0][H->id], succ_idx, 0, back, d))
        return FALSE;
    // a dummy test in front of the loop goes with its branch to the rare copy
    for (uint32_t j = 0; j < P->n_dagn; j++) {
        DAGnodeT *n = P->dagn_rpo[j];
        if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || Get_OPC(*n->cattr) != OPC_ICMP1 || n->n_src == 0)
            continue;
        if (memclass_darg(&n->src[0]) != MC_POS_LITERAL || n->src[0].info.val == 0)
            continue;
        for (PDGlinkT *l = P->cf_succ; l != nullptr; l = l->next)
            if (l->succ_idx == 1) {
                dopt_disconnect_cfg_link(l, d);
                break;
            }
        if (!dopt_remove_dagn(n, d))
            return FALSE;
        break;
    }
    return TRUE;
}

bool_t redirect_exit(LVinfoT *counter, BitvecT set, Tables &t, DoptT *d)
{
    PDGnodeT *X = counter->cmp->pdgn;
    for (PDGlinkT *L = X->cf_succ, *next = nullptr; L != nullptr; L = next) {
        next = L->next;
        if (DOPT_BV_TEST(set, L->to->id))
            continue;
        PDGnodeT *target = L->to;
        dopt_disconnect_cfg_link(L, d);
        for (uint32_t l = 0; l < t.n; l++) {
            PDGnodeT *Xc = t.pdgn_iter[l][X->id];
            assert(count_links(Xc->cf_succ) <= 1);
            if (Xc->cf_succ != nullptr) {
                PDGlinkT *s = Xc->cf_succ;
                s->succ_idx = 0;
                for (PDGlinkT *p = s->to->cf_pred; p != nullptr; p = p->next)
                    if (p->id == s->id)
                        p->succ_idx = 0;
            }
        }
        PDGnodeT *last = t.pdgn_iter[t.n - 1][X->id];
        if (last->cf_succ != nullptr)
            dopt_disconnect_cfg_link(last->cf_succ, d);
        if (!dopt_connect_cfg_link(last, target, 0, 0, FALSE, d))
            return FALSE;
    }
    return TRUE;
}

} // namespace

bool_t dopt_unroll_itvl(PDGitvlT *I, uint32_t unrolling_type, uint32_t n, DoptT *d)
{
    // full copies without a back edge or a remainder are the one kind there is
    assert(unrolling_type == 3);
    if (unrolling_type != 3)
        return FALSE;
    LVinfoT *counter = single_exit_counter(I);
    assert(counter != nullptr && "counter");
    if (counter == nullptr || n == 0)
        return TRUE;
    dopt_clear_temp(d);
    if (d->exp_dagn_tbl != nullptr)
        dopt_clear_hash_table(d->exp_dagn_tbl, d);
    Tables t{n, nullptr, nullptr};
    t.pdgn_iter = static_cast<PDGnodeT ***>(dopt_alloc_temp(d, n * sizeof(PDGnodeT **)));
    t.dagn_iter = static_cast<DAGnodeT ***>(dopt_alloc_temp(d, n * sizeof(DAGnodeT **)));
    BitvecT set = dopt_alloc_bv_temp(d, d->n_pdgn);
    if (t.pdgn_iter == nullptr || t.dagn_iter == nullptr || set == nullptr)
        return FALSE;
    uint32_t n_pdgn = d->n_pdgn, n_dagn = d->n_dagn;
    for (uint32_t l = 0; l < n; l++) {
        t.pdgn_iter[l] = static_cast<PDGnodeT **>(dopt_alloc_temp(d, n_pdgn * sizeof(PDGnodeT *)));
        t.dagn_iter[l] = static_cast<DAGnodeT **>(dopt_alloc_temp(d, n_dagn * sizeof(DAGnodeT *)));
        if (t.pdgn_iter[l] == nullptr || t.dagn_iter[l] == nullptr)
            return FALSE;
    }
    for (uint32_t i = 0; i < I->n_cfgn; i++)
        DOPT_BV_SET(set, I->cfgn_rpo[i]->id);
    if (!copy_nodes(I, set, t, d) || !copy_control(I, set, t, d) || !copy_flow(I, set, t, d))
        return FALSE;
    for (uint32_t l = 0; l < n; l++) {
        DAGnodeT *c = t.dagn_iter[l][counter->cmp->id];
        if (c != nullptr && !dopt_remove_dagn(c, d))
            return FALSE;
    }
    if (!redirect_entry(I, set, t, d) || !redirect_exit(counter, set, t, d))
        return FALSE;
    return TRUE;
}

bool_t dopt_do_simplification(DoptT *d, bool_t *simplified)
{
    *simplified = FALSE;
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (!(I->opt & 0x04))
            continue;
        DAGexpT *count = nullptr;
        if (!dopt_count_number_of_iteration(I, &count, d))
            return FALSE;
        uint32_t proven = 0;
        bool_t symbolic = FALSE;
        if (!dopt_proven_trip_count(I, count, &proven, &symbolic, d))
            return FALSE;
        if (proven < 1 || proven > 3)
            continue;
        uint32_t n_cfgn = I->n_cfgn, n_quads = 0;
        for (uint32_t i = 0; i < I->n_cfgn; i++)
            for (uint32_t j = 0; j < I->cfgn_rpo[i]->n_dagn; j++)
                if (I->cfgn_rpo[i]->dagn_rpo[j]->type == DAGN_TYPE_QUAD)
                    n_quads++;
        if (n_cfgn > max_cfgn || n_quads > max_quads)
            continue;
        // one way in: the header, from one place outside
        dopt_clear_temp(d);
        BitvecT set = dopt_alloc_bv_temp(d, d->n_pdgn);
        if (set == nullptr)
            return FALSE;
        for (uint32_t i = 0; i < I->n_cfgn; i++)
            DOPT_BV_SET(set, I->cfgn_rpo[i]->id);
        if (!single_outside_entry(I, set))
            continue;
        if (!dopt_unroll_itvl(I, 3, proven, d))
            return FALSE;
        d->effects.loops_unrolled++;
        d->attr |= DOPT_ATTR_REGENERATE | DOPT_ATTR_SIMPLIFIED;
        *simplified = TRUE;
    }
    dopt_clear_temp(d);
    return TRUE;
}
