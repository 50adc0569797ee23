// Copy juggling: quadruple code moves values between locals and stack values through simple
// copies, so a value is often read through a copy made a few nodes earlier in its block. The
// reader is given the copy's input instead; a copy left without readers goes in the next dead-node
// scan. Works on the graph in single assignment form.
#include <cassert>

#include "dopt.h"

namespace {

bool is_copy_dagn(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr)
        return false;
    uint32_t opc = Get_OPC(*n->cattr);
    return opc < N_OPC_QUADRUPLE && IS_QUADRUPLE_SIMPLE_COPY(opc) && !IS_QUADRUPLE_XLOCALCOPY(opc);
}

bool is_local_copy_dagn(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr)
        return false;
    uint32_t opc = Get_OPC(*n->cattr);
    return opc < N_OPC_QUADRUPLE && IS_QUADRUPLE_XLOCALCOPY(opc);
}

// The only flow link into a source, or null when it has none or several.
DAGlinkT *single_flow_pred(DAGargT *src)
{
    DAGlinkT *found = nullptr;
    for (DAGlinkT *l = src->pred; l != nullptr; l = l->next) {
        if (l->type != DAGL_TYPE_FLOW)
            continue;
        if (found != nullptr)
            return nullptr;
        found = l;
    }
    return found;
}

bool two_words(const DAGargT *a)
{
    unsigned tp = type_darg(a);
    return (a->attr & DARG_ATTR_AUX) || (tp < N_OPC_TABLE_TYPE && opc_table_type[tp].two_word != 0);
}

// Whether the slot of a definition stays its own until the graph leaves single assignment: it
// meets no other value at a merge, a handler or around a loop, and its node gives it a fresh
// slot (a local-copy quadruple keeps a fixed one that others may share).
bool keeps_own_slot(DAGargT *def, DoptT *d)
{
    const DAGnodeT *n = def->dagn;
    if (n->type == DAGN_TYPE_MERGE || n->type == DAGN_TYPE_EHUSE || is_local_copy_dagn(n))
        return false;
    if (n->type != DAGN_TYPE_QUAD && n->type != DAGN_TYPE_EXTDEF)
        return false;
    return !is_used_by_merge_darg(def, d) && !is_used_by_ehuse_darg(def, d) && !is_used_via_backward_darg(def, d);
}

// The definition the source may read instead of the copy it reads now, or null.
DAGargT *bypass_of(DAGargT *src, bool &backward, DoptT *d)
{
    DAGlinkT *in = single_flow_pred(src);
    if (in == nullptr)
        return nullptr;
    DAGargT *dst_copy = in->to;
    DAGnodeT *K = dst_copy->dagn;
    if (get_kind_darg(dst_copy) != DARG_KIND_DST || !is_copy_dagn(K) || dst_copy->num >= K->n_src)
        return nullptr;
    DAGargT *input = &K->src[dst_copy->num];
    if (type_darg(input) != type_darg(dst_copy) || !is_local_var_darg(input) || two_words(dst_copy) || two_words(src))
        return nullptr;
    if (is_used_across_pdgn_darg(dst_copy, d) || is_used_by_control_darg(dst_copy, d))
        return nullptr;
    DAGlinkT *orig = single_flow_pred(input);
    if (orig == nullptr)
        return nullptr;
    DAGargT *dst_orig = orig->to;
    if (get_kind_darg(dst_orig) != DARG_KIND_DST || !is_local_var_darg(dst_orig) || !keeps_own_slot(dst_orig, d))
        return nullptr;
    backward = ((in->attr | orig->attr) & DAGL_ATTR_BACKWARD) != 0;
    return dst_orig;
}

bool reader_considered(DAGnodeT *n, DoptT *d)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr)
        return false;
    for (uint32_t k = 0; k < n->n_dst; k++)
        if (get_kind_darg(&n->dst[k]) == DARG_KIND_DST &&
            (is_used_by_merge_darg(&n->dst[k], d) || is_used_by_ehuse_darg(&n->dst[k], d)))
            return false;
    return true;
}

} // namespace

bool_t is_used_across_pdgn_darg(DAGargT *a, DoptT *)
{
    assert(get_kind_darg(a) == DARG_KIND_DST);
    for (DAGlinkT *l = a->succ; l != nullptr; l = l->next)
        if (l->type == DAGL_TYPE_FLOW && ((l->attr & DAGL_ATTR_BACKWARD) || l->to->dagn->pdgn != a->dagn->pdgn))
            return TRUE;
    return FALSE;
}

bool_t is_used_by_control_darg(DAGargT *a, DoptT *)
{
    assert(get_kind_darg(a) == DARG_KIND_DST);
    for (DAGlinkT *l = a->succ; l != nullptr; l = l->next)
        if (l->type == DAGL_TYPE_FLOW && dopt_is_barrier_dagn(l->to->dagn))
            return TRUE;
    return FALSE;
}

bool_t dopt_ban_juggling(DoptT *d)
{
    if (d->n_dagn == 0 || d->n_cfgn == 0)
        return TRUE;
    // the reader takes the input's slot, which is only its own in single assignment form
    if (!(d->attr & DOPT_ATTR_IN_SSA))
        return TRUE;
    dopt_clear_temp(d);
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        if (P->bbattr != nullptr && Is_rare_path_bbattr(P->bbattr))
            continue;
        for (uint32_t k = 0; k < P->n_dagn; k++) {
            DAGnodeT *X = P->dagn_rpo[k];
            if (!reader_considered(X, d))
                continue;
            for (uint32_t j = 0; j < X->n_src; j++) {
                DAGargT *src = &X->src[j];
                if (memclass_darg(src) != MC_LOCAL)
                    continue;
                bool backward = false;
                DAGargT *dst_orig = bypass_of(src, backward, d);
                if (dst_orig == nullptr)
                    continue;
                DAGargT *dst_copy = single_flow_pred(src)->to;
                if (!dopt_disconnect_dag_link(dst_copy, src, DAGL_TYPE_FLOW, d) ||
                    !dopt_connect_dag_link(dst_orig, src, DAGL_TYPE_FLOW, backward ? TRUE : FALSE, d))
                    return FALSE;
                src->info.idx = dst_orig->info.idx;
                d->attr |= DOPT_ATTR_JUGGLED | DOPT_ATTR_REGENERATE;
                P->attr |= PDGN_ATTR_REORDER;
            }
        }
    }
    return TRUE;
}
