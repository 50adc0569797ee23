// Measures of every block of the graph: latency-weighted heights and depths of its DAG nodes,
// the critical path, the work and the average parallelism, and how many integer and
// floating-point temporary slots its block-local values need at once.
#include <cassert>
#include <cstring>

#include "dopt.h"

namespace {

bool counted(const DAGlinkT *l, const PDGnodeT *P)
{
    return !(l->attr & DAGL_ATTR_BACKWARD) && l->to->dagn->pdgn == P;
}

bool is_fp_type(unsigned tp) { return tp == TP_FLOAT || tp == TP_DOUBLE; }

} // namespace

void dopt_calc_height_pdgn(PDGnodeT *P, DoptT *d)
{
    P->cp_length = P->work_total = 0;
    P->ilp_avg = 0.0f;
    for (uint32_t i = 0; i < P->n_dagn; i++) {
        DAGnodeT *N = P->dagn_rpo[i];
        N->slackness = N->cp_bot = N->cp_top = 0;
        N->ord_top = 0;
    }
    // heights, last node first
    for (uint32_t i = P->n_dagn; i-- > 0;) {
        DAGnodeT *N = P->dagn_rpo[i];
        uint32_t lat = dopt_get_opc_latency(N, d), h = 0;
        for (uint32_t k = 0; k < N->n_src; k++)
            for (DAGlinkT *l = N->src[k].succ; l != nullptr; l = l->next)
                if (counted(l, P)) {
                    assert(l->type == DAGL_TYPE_ANTI);
                    h = h > l->to->dagn->cp_bot ? h : l->to->dagn->cp_bot;
                }
        for (uint32_t k = 0; k < N->n_dst; k++)
            for (DAGlinkT *l = N->dst[k].succ; l != nullptr; l = l->next) {
                if (!counted(l, P))
                    continue;
                uint32_t s = l->to->dagn->cp_bot;
                if (l->type == DAGL_TYPE_FLOW)
                    s += lat;
                h = h > s ? h : s;
            }
        if (N->se != nullptr)
            for (DAGlinkT *l = N->se->succ; l != nullptr; l = l->next)
                if (counted(l, P))
                    h = h > l->to->dagn->cp_bot ? h : l->to->dagn->cp_bot;
        N->cp_bot = (uint16_t)h;
        P->cp_length = P->cp_length > h ? P->cp_length : h;
        P->work_total += lat;
    }
    if (P->cp_length != 0)
        P->ilp_avg = (float)((double)P->work_total / (double)P->cp_length);
    // depths, first node first
    for (uint32_t i = 0; i < P->n_dagn; i++) {
        DAGnodeT *N = P->dagn_rpo[i];
        uint32_t t = 0, o = 0;
        auto take = [&](DAGlinkT *l, bool with_latency) {
            if (!counted(l, P))
                return;
            DAGnodeT *Q = l->to->dagn;
            uint32_t v = Q->cp_top + (with_latency ? dopt_get_opc_latency(Q, d) : 0u);
            t = t > v ? t : v;
            o = o > Q->ord_top + 1 ? o : Q->ord_top + 1;
        };
        for (uint32_t k = 0; k < N->n_src; k++)
            for (DAGlinkT *l = N->src[k].pred; l != nullptr; l = l->next)
                take(l, l->type == DAGL_TYPE_FLOW);
        for (uint32_t k = 0; k < N->n_dst; k++)
            for (DAGlinkT *l = N->dst[k].pred; l != nullptr; l = l->next)
                take(l, false);
        if (N->se != nullptr)
            for (DAGlinkT *l = N->se->pred; l != nullptr; l = l->next)
                take(l, false);
        N->cp_top = (uint16_t)t;
        N->ord_top = o;
        N->slackness = (uint16_t)(P->cp_length - t - N->cp_bot);
    }
}

namespace {

// The width count with a slot table of `n_all` entries.
bool_t calc_width(PDGnodeT *P, LvarT **lvar_all, uint32_t n_all, DoptT *d)
{
    d->lvar_top = nullptr;
    P->int_width = P->fp_width = 0;
    bool two_word_long = opc_table_type[TP_LONG].two_word != 0;
    for (uint32_t i = 0; i < P->n_dagn; i++) {
        DAGnodeT *N = P->dagn_rpo[i];
        if (N->type != DAGN_TYPE_QUAD || N->cattr == nullptr || *N->cattr == nullptr)
            continue;
        if (dopt_opc_info(Get_OPC(*N->cattr)) & OPCQ_XLOCALCOPY)
            continue;
        for (uint32_t k = 0; k < N->n_src; k++) {
            DAGargT *s = &N->src[k];
            // a value read without a definition in the graph, or from several, has no record
            if (!is_local_var_darg(s) || s->pred == nullptr || s->pred->next != nullptr)
                continue;
            DAGargT *def = s->pred->to;
            uint32_t slot = def->info.idx;
            if (slot < n_all && lvar_all[slot] != nullptr)
                dopt_use_local_variable(s, lvar_all[slot], d);
            else if ((def->attr & DARG_ATTR_AUX) && slot >= 1 && slot - 1 < n_all && lvar_all[slot - 1] != nullptr)
                dopt_use_local_variable(s, lvar_all[slot - 1], d);
        }
        for (uint32_t k = 0; k < N->n_dst; k++) {
            DAGargT *x = &N->dst[k];
            if (!is_local_var_darg(x) || (x->attr & DARG_ATTR_AUX) || is_used_by_merge_darg(x, d))
                continue;
            if (type_darg(x) == TP_LONG && two_word_long) {
                if (k + 1 >= N->n_dst)
                    continue;
                DAGargT *y = &N->dst[k + 1];
                if (is_used_by_merge_darg(y, d) || is_used_by_ehuse_darg(y, d) || is_used_across_interval_darg(y, d) ||
                    is_used_via_backward_darg(y, d))
                    continue;
            }
            if (is_used_by_ehuse_darg(x, d) || is_used_across_interval_darg(x, d) || is_used_via_backward_darg(x, d))
                continue;
            LvarT *lv = nullptr;
            if (!dopt_define_local_variable(x, &lv, d))
                return FALSE;
            if (x->info.idx < n_all)
                lvar_all[x->info.idx] = lv;
        }
    }
    for (LvarT *lv = d->lvar_top; lv != nullptr; lv = lv->next) {
        unsigned tp = lv->type >> 4;
        if (is_fp_type(tp))
            P->fp_width++;
        else if (tp == TP_LONG)
            P->int_width += two_word_long ? 2u : 1u;
        else
            P->int_width++;
    }
    return TRUE;
}

} // namespace

// `lvar_all` holds an entry for every slot below the method's local count on entry.
bool_t dopt_calc_width_pdgn(PDGnodeT *P, LvarT **lvar_all, DoptT *d)
{
    return calc_width(P, lvar_all, d->minfo->nlocals, d);
}

bool_t dopt_calc_path_dag(DoptT *d)
{
    dopt_clear_temp(d);
    uint32_t n_all = d->minfo->nlocals;
    LvarT **lvar_all = nullptr;
    if (n_all != 0 && (lvar_all = static_cast<LvarT **>(dopt_alloc_temp(d, (size_t)n_all * sizeof(LvarT *)))) == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        dopt_calc_height_pdgn(P, d);
        if (n_all != 0)
            memset(lvar_all, 0, (size_t)n_all * sizeof(LvarT *));
        if (!calc_width(P, lvar_all, n_all, d))
            return FALSE;
    }
    return TRUE;
}
