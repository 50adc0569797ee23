// Making and editing nodes: DAG nodes with fresh quadruples, copies of DAG nodes, insertion of
// node chains into a PDG node's order, new PDG nodes with their own block records, pads on
// control-flow links, the small resets that precede a regeneration, and copies of whole
// intervals beside their originals.
#include <cassert>
#include <cstring>

#include "dopt.h"

namespace {

DAGargT *new_args(DoptT *d, uint32_t n) { return static_cast<DAGargT *>(dopt_alloc_perm(d, (size_t)n * sizeof(DAGargT))); }

// A quadruple record all zero but for its exception-free bits, and the cell that points to it.
CattrT *fresh_quadruple(DoptT *d)
{
    CattrT q = static_cast<CattrT>(dopt_alloc_code(d, sizeof(codeattribute)));
    if (q == nullptr)
        return nullptr;
    memset(q, 0, sizeof(codeattribute));
    QUAD(q).tag_opc = TAG_OPC_EXCEPTION_FREE;
    CattrT *cell = static_cast<CattrT *>(dopt_alloc_code(d, sizeof(CattrT)));
    if (cell == nullptr)
        return nullptr;
    *cell = q;
    return cell;
}

// Whether the node closes its block and stays last (a control transfer or a return), or is
// nothing a pass must keep code behind (a removed node or a filler).
bool passed_over_at_end(const DAGnodeT *n)
{
    if (n->type == DAGN_TYPE_REMOVED)
        return true;
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr)
        return false;
    CattrT q = *n->cattr;
    if (Get_REMOVED(q))
        return true;
    uint32_t opc = Get_OPC(q);
    if (opc == OPC_OTHER) {
        uint32_t sub = Get_OTHERS_OP(q);
        return sub == OTHERS_OP_RETURN || sub == OTHERS_OP_RET || sub == OTHERS_OP_NOP;
    }
    if (opc == 213 || opc == 214)
        return true;
    return opc <= 211 && (dopt_opc_info(opc) & OPCQ_CONTROL_TRANSFER) != 0;
}

BBattrT *new_bbattr(DoptT *d)
{
    BBattrT *b = static_cast<BBattrT *>(dopt_alloc_code(d, sizeof(BBattrT)));
    if (b != nullptr)
        memset(b, 0, sizeof(BBattrT));
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------
// DAG nodes

bool_t dopt_create_dagn(unsigned n_dst, unsigned n_src, bool_t se, DAGnodeT **new_dagn, DoptT *d)
{
    DAGnodeT *n = static_cast<DAGnodeT *>(dopt_alloc_perm(d, sizeof(DAGnodeT)));
    if (n == nullptr)
        return FALSE;
    n->id = d->n_dagn++;
    if (n_dst > 0) {
        if ((n->dst = new_args(d, n_dst)) == nullptr)
            return FALSE;
        for (uint32_t i = 0; i < n_dst; i++) {
            n->dst[i].num = i;
            n->dst[i].dagn = n;
            n->dst[i].attr = (uint16_t)(DARG_KIND_DST << DARG_KIND_SHIFT);
        }
    }
    if (n_src > 0) {
        if ((n->src = new_args(d, n_src)) == nullptr)
            return FALSE;
        for (uint32_t i = 0; i < n_src; i++) {
            n->src[i].num = i;
            n->src[i].dagn = n;
            n->src[i].attr = (uint16_t)(DARG_KIND_SRC << DARG_KIND_SHIFT);
        }
    }
    n->n_dst = n_dst;
    n->n_src = n_src;
    if (se && !dopt_create_se(n, d))
        return FALSE;
    *new_dagn = n;
    return TRUE;
}

bool_t dopt_create_quad_dagn(unsigned n_dst, unsigned n_src, bool_t se, DAGnodeT **new_dagn, DoptT *d)
{
    DAGnodeT *n = nullptr;
    if (!dopt_create_dagn(n_dst, n_src, se, &n, d))
        return FALSE;
    n->type = DAGN_TYPE_QUAD;
    if ((n->cattr = fresh_quadruple(d)) == nullptr)
        return FALSE;
    *new_dagn = n;
    return TRUE;
}

bool_t dopt_duplicate_dagn(DAGnodeT *dagn, DAGnodeT **duplicate, DoptT *d)
{
    assert(dagn->type <= 11);
    DAGnodeT *n = nullptr;
    if (!dopt_create_dagn(dagn->n_dst, dagn->n_src, dagn->se != nullptr ? TRUE : FALSE, &n, d))
        return FALSE;
    for (uint32_t i = 0; i < dagn->n_dst; i++) {
        n->dst[i].tag = dagn->dst[i].tag;
        n->dst[i].attr = dagn->dst[i].attr;
        n->dst[i].info = dagn->dst[i].info;
    }
    for (uint32_t i = 0; i < dagn->n_src; i++) {
        n->src[i].tag = dagn->src[i].tag;
        n->src[i].attr = dagn->src[i].attr;
        n->src[i].info = dagn->src[i].info;
    }
    if (dagn->se != nullptr)
        n->se->info.se_attr = dagn->se->info.se_attr;
    n->type = dagn->type;
    if (dagn->cattr != nullptr && *dagn->cattr != nullptr) {
        CattrT *cell = fresh_quadruple(d);
        if (cell == nullptr)
            return FALSE;
        memcpy(*cell, *dagn->cattr, sizeof(codeattribute));
        n->cattr = cell;
    }
    *duplicate = n;
    return TRUE;
}

bool_t dopt_insert_dagn_forward_into_pdgn(DAGnodeT *dagn_list, PDGnodeT *pdgn, DoptT *d)
{
    if (dagn_list == nullptr)
        return TRUE;
    uint32_t p = 0;
    for (uint32_t i = pdgn->n_dagn; i > 0; i--) {
        uint16_t t = pdgn->dagn_rpo[i - 1]->type;
        if (t == DAGN_TYPE_MERGE || t == DAGN_TYPE_SE_TOP) {
            p = i;
            break;
        }
    }
    return dopt_insert_dagn_into_pdgn(dagn_list, p, pdgn, d);
}

bool_t dopt_insert_dagn_backward_into_pdgn(DAGnodeT *dagn_list, PDGnodeT *pdgn, DoptT *d)
{
    if (dagn_list == nullptr)
        return TRUE;
    uint32_t p = pdgn->n_dagn;
    while (p > 0 && passed_over_at_end(pdgn->dagn_rpo[p - 1]))
        p--;
    return dopt_insert_dagn_into_pdgn(dagn_list, p, pdgn, d);
}

bool_t dopt_replace_dagn_in_pdgn(DAGnodeT *dagn_orig, DAGnodeT *dagn_new, PDGnodeT *pdgn, DoptT *d)
{
    for (uint32_t k = 0; k < dagn_orig->n_src; k++)
        if (!dopt_remove_darg(&dagn_orig->src[k], d))
            return FALSE;
    for (uint32_t k = 0; k < dagn_orig->n_dst; k++)
        if (!dopt_remove_darg(&dagn_orig->dst[k], d))
            return FALSE;
    if (dagn_orig->se != nullptr && !dopt_remove_darg(dagn_orig->se, d))
        return FALSE;
    for (uint32_t i = 0; i < pdgn->n_dagn; i++) {
        if (pdgn->dagn_rpo[i]->id == dagn_orig->id) {
            pdgn->dagn_rpo[i] = dagn_new;
            dagn_new->pdgn = pdgn;
            break;
        }
    }
    return TRUE;
}

DAGlinkT *dopt_delete_dag_link(DAGlinkT *dagl, DAGargT *to, unsigned type, DoptT *)
{
    assert(dagl && "dagl");
    for (DAGlinkT **p = &dagl; *p != nullptr; p = &(*p)->next) {
        if ((*p)->to == to && (*p)->type == type) {
            *p = (*p)->next;
            return dagl;
        }
    }
    assert(!"FALSE");
    return dagl;
}

PDGlinkT *dopt_delete_pdg_link(PDGlinkT *pdgl, PDGnodeT *to, unsigned id, DoptT *)
{
    assert(pdgl && "pdgl");
    for (PDGlinkT **p = &pdgl; *p != nullptr; p = &(*p)->next) {
        if ((*p)->id == id) {
            assert((*p)->to == to && "to_pdgl (pdgl) == to");
            (void)to;
            *p = (*p)->next;
            return pdgl;
        }
    }
    assert(!"FALSE");
    return pdgl;
}

bool_t dopt_disconnect_cfg_link(PDGnodeT *from, PDGnodeT *to, unsigned id, DoptT *d)
{
    from->cf_succ = dopt_delete_pdg_link(from->cf_succ, to, id, d);
    to->cf_pred = dopt_delete_pdg_link(to->cf_pred, from, id, d);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// PDG nodes

bool_t dopt_create_pdgn(PDGnodeT **new_pdgn, DoptT *d)
{
    PDGnodeT *n = dopt_new_pdgn(d, 0, nullptr);
    if (n == nullptr)
        return FALSE;
    BBattrT *b = new_bbattr(d);
    if (b == nullptr)
        return FALSE;
    b->try_region_no = -1;
    b->cfinfo_idx = (uint32_t)-1;
    b->rsfs_idx = -2;
    n->bbattr = b;
    *new_pdgn = n;
    return TRUE;
}

PDGnodeT *dopt_concat_pdg_node(PDGnodeT *pdgn1, PDGnodeT *pdgn2)
{
    if (pdgn1 == nullptr)
        return pdgn2;
    PDGnodeT *n = pdgn1;
    while (n->next != nullptr)
        n = n->next;
    n->next = pdgn2;
    return pdgn1;
}

bool_t dopt_duplicate_pdgn(PDGnodeT *pdgn, PDGnodeT **duplicate, DoptT *d)
{
    PDGnodeT *n = nullptr;
    if (!dopt_create_pdgn(&n, d))
        return FALSE;
    dopt_copy_attribute_pdgn(pdgn, n, d);
    *duplicate = n;
    return TRUE;
}

void dopt_copy_attribute_pdgn(PDGnodeT *from, PDGnodeT *to, DoptT *)
{
    assert(from->bbattr != nullptr && to->bbattr != nullptr);
    if (from->bbattr == nullptr || to->bbattr == nullptr)
        return;
    to->bbattr->attr = from->bbattr->attr;
    to->bbattr->ext_attr = from->bbattr->ext_attr;
    to->bbattr->try_region_no = from->bbattr->try_region_no;
}

void dopt_inherit_region_attribute_pdgn(PDGnodeT *from, PDGnodeT *to, DoptT *)
{
    assert(to->bbattr && "bbattr_pdgn (to)");
    if (to->bbattr == nullptr)
        return;
    if (from->bbattr == nullptr)
        return;
    to->bbattr->try_region_no = from->bbattr->try_region_no;
    to->bbattr->attr |= from->bbattr->attr & (BBATTR_IN_TRY | BBATTR_IN_HANDLER);
    to->bbattr->ext_attr |= from->bbattr->ext_attr & BBEXT_RARE_PATH;
}

bool_t dopt_insert_pad_pdgn(PDGnodeT *from, PDGnodeT *to, unsigned id, PDGnodeT **pad_pdgn, DoptT *d)
{
    PDGlinkT *succ = nullptr, *pred = nullptr;
    for (PDGlinkT *l = from->cf_succ; l != nullptr && succ == nullptr; l = l->next)
        if (l->id == id)
            succ = l;
    for (PDGlinkT *l = to->cf_pred; l != nullptr && pred == nullptr; l = l->next)
        if (l->id == id)
            pred = l;
    assert(succ != nullptr && pred != nullptr && "succ_found && pred_found");
    if (succ == nullptr || pred == nullptr)
        return FALSE;
    assert(succ->to == to && "to_pdgl (succ) == to");
    assert(pred->to == from && "to_pdgl (pred) == from");
    bool backward = (succ->attr & PDGL_ATTR_BACKWARD) != 0;
    uint32_t succ_idx = succ->succ_idx, pred_idx = pred->pred_idx;
    if (!dopt_disconnect_cfg_link(from, to, id, d))
        return FALSE;
    PDGnodeT *pad = dopt_new_pdgn(d, 0, nullptr);
    if (pad == nullptr)
        return FALSE;
    if (!dopt_connect_cfg_link(from, pad, succ_idx, 0, FALSE, d) ||
        !dopt_connect_cfg_link(pad, to, 0, pred_idx, backward ? TRUE : FALSE, d))
        return FALSE;
    if ((pad->bbattr = new_bbattr(d)) == nullptr)
        return FALSE;
    dopt_inherit_region_attribute_pdgn(from, pad, d);
    *pad_pdgn = pad;
    return TRUE;
}

void dopt_reset_pdgl_predidx(DoptT *d)
{
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        uint32_t k = 0;
        for (PDGlinkT *p = n->cf_pred; p != nullptr; p = p->next, k++) {
            p->pred_idx = k;
            for (PDGlinkT *s = p->to->cf_succ; s != nullptr; s = s->next) {
                if (s->id == p->id) {
                    assert(s->succ_idx == p->succ_idx && "succidx_pdgl (cf_succ) == succidx_pdgl (cf_pred)");
                    s->pred_idx = k;
                    break;
                }
            }
        }
    }
}

bool_t dopt_reset_pdgn_itvl_trav(PDGnodeT *pdgn, BitvecT visited, DoptT *d)
{
    if (DOPT_BV_TEST(visited, pdgn->id))
        return TRUE;
    DOPT_BV_SET(visited, pdgn->id);
    pdgn->attr &= (uint16_t)0xFFF0u;
    pdgn->itvl = nullptr;
    for (PDGlinkT *l = pdgn->cf_succ; l != nullptr; l = l->next)
        if (!dopt_reset_pdgn_itvl_trav(l->to, visited, d))
            return FALSE;
    return TRUE;
}

bool_t dopt_reset_pdgn_itvl(DoptT *d)
{
    if (d->n_pdgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    BitvecT visited = dopt_alloc_bv_temp(d, d->n_pdgn);
    if (visited == nullptr)
        return FALSE;
    if (d->top_pdgn == nullptr)
        return TRUE;
    return dopt_reset_pdgn_itvl_trav(d->top_pdgn, visited, d);
}

// ---------------------------------------------------------------------------------------
// Copies of intervals

bool_t dopt_add_clone_dagn(DAGnodeT *dagn, DAGnodeT *dagn_new, DoptT *d)
{
    if (dagn->clone == nullptr) {
        DAGcloneT *first = static_cast<DAGcloneT *>(dopt_alloc_perm(d, sizeof(DAGcloneT)));
        if (first == nullptr)
            return FALSE;
        first->dagn = dagn;
        dagn->clone = first;
    }
    DAGcloneT *e = static_cast<DAGcloneT *>(dopt_alloc_perm(d, sizeof(DAGcloneT)));
    if (e == nullptr)
        return FALSE;
    e->dagn = dagn_new;
    DAGcloneT *last = dagn->clone;
    while (last->next != nullptr)
        last = last->next;
    last->next = e;
    dagn_new->clone = dagn->clone;
    return TRUE;
}

void dopt_leave_clone_list_dagn(DAGnodeT *dagn)
{
    DAGcloneT *first = dagn->clone;
    if (first == nullptr)
        return;
    dagn->clone = nullptr;
    if (first->dagn != dagn) {
        for (DAGcloneT *e = first; e->next != nullptr; e = e->next)
            if (e->next->dagn == dagn) {
                e->next = e->next->next;
                break;
            }
        return;
    }
    for (DAGcloneT *e = first->next; e != nullptr; e = e->next)
        e->dagn->clone = first->next;
}

namespace {

uint32_t count_pred(const PDGnodeT *n)
{
    uint32_t k = 0;
    for (const PDGlinkT *l = n->cf_pred; l != nullptr; l = l->next)
        k++;
    return k;
}

// Fresh locals for the copy's destinations that are locals (a long pair takes two slots).
void renumber_copied_locals(DAGnodeT *c, DoptT *d)
{
    for (uint32_t k = 0; k < c->n_dst; k++) {
        DAGargT *a = &c->dst[k];
        if (!is_local_var_darg(a))
            continue;
        assert(k < 2 && "k < 2");
        bool long_pair = opc_table_type[TP_LONG].two_word != 0 && type_darg(a) == TP_LONG;
        if (long_pair && k == 1) {
            assert((a->attr & DARG_ATTR_AUX) && "is_attr_darg (darg, DARG_ATTR_AUX)");
            a->info.idx = c->dst[0].info.idx + 1;
            continue;
        }
        a->info.idx = dopt_alloc_local_variable(long_pair ? (TP_LONG << 4) : (a->tag & 0xF0u), d);
    }
}

} // namespace

bool_t dopt_clone_itvl(PDGitvlT *itvl, bool_t rare, DoptT *d)
{
    if (d->n_pdgn == 0 || d->n_dagn == 0)
        return TRUE;
    uint32_t n_pdgn = d->n_pdgn, n_dagn = d->n_dagn;
    PDGnodeT **pcopy = static_cast<PDGnodeT **>(dopt_alloc_temp(d, (size_t)n_pdgn * sizeof(PDGnodeT *)));
    DAGnodeT **dcopy = static_cast<DAGnodeT **>(dopt_alloc_temp(d, (size_t)n_dagn * sizeof(DAGnodeT *)));
    BitvecT in = dopt_alloc_bv_temp(d, n_pdgn);
    if (pcopy == nullptr || dcopy == nullptr || in == nullptr)
        return FALSE;
    auto inside = [&](const PDGnodeT *p) { return p != nullptr && p->id < n_pdgn && DOPT_BV_TEST(in, p->id); };
    auto copy_of_dagn = [&](const DAGnodeT *n) { return n->id < n_dagn ? dcopy[n->id] : nullptr; };
    // nodes
    for (uint32_t i = 0; i < itvl->n_cfgn; i++) {
        PDGnodeT *o = itvl->cfgn_rpo[i];
        DOPT_BV_SET(in, o->id);
        PDGnodeT *c = nullptr;
        if (o->bbattr == nullptr) {
            if ((c = dopt_new_pdgn(d, o->type, nullptr)) == nullptr)
                return FALSE;
        } else if (!dopt_duplicate_pdgn(o, &c, d)) {
            return FALSE;
        }
        if (rare && c->bbattr != nullptr)
            c->bbattr->ext_attr |= BBEXT_RARE_PATH;
        o->clone = c;
        c->orig = o;
        pcopy[o->id] = c;
        if (!dopt_require_dagn_table_pdgn(c, o->n_dagn, d))
            return FALSE;
        for (uint32_t k = 0; k < o->n_dagn; k++) {
            DAGnodeT *on = o->dagn_rpo[k], *cn = nullptr;
            if (!dopt_duplicate_dagn(on, &cn, d))
                return FALSE;
            cn->pdgn = c;
            c->dagn_rpo[k] = cn;
            dcopy[on->id] = cn;
            if (!dopt_add_clone_dagn(on, cn, d))
                return FALSE;
            renumber_copied_locals(cn, d);
        }
        c->n_dagn = o->n_dagn;
        if (o->top_dagn != nullptr)
            c->top_dagn = copy_of_dagn(o->top_dagn);
    }
    // control flow inside, then the shared exits
    for (uint32_t i = 0; i < itvl->n_cfgn; i++) {
        PDGnodeT *o = itvl->cfgn_rpo[i];
        for (PDGlinkT *l = o->cf_succ; l != nullptr; l = l->next) {
            PDGnodeT *t = inside(l->to) ? pcopy[l->to->id] : l->to;
            bool backward = (l->attr & PDGL_ATTR_BACKWARD) != 0;
            if (l->type != PDGL_TYPE_INTERNAL) {
                if (!dopt_connect_ext_cfg_link(pcopy[o->id], t, l->bbattr, l->succ_idx, count_pred(t), d))
                    return FALSE;
            } else if (!dopt_connect_cfg_link(pcopy[o->id], t, l->succ_idx, count_pred(t), backward ? TRUE : FALSE, d)) {
                return FALSE;
            }
        }
        if (o->bbattr != nullptr && Is_intry_bbattr(o->bbattr))
            for (PDGlinkT *l = o->excp_succ; l != nullptr; l = l->next)
                if (!dopt_connect_excp_link(pcopy[o->id], l->to, d))
                    return FALSE;
    }
    // values: links inside between the copies, links from outside repeated into the copies
    for (uint32_t i = 0; i < itvl->n_cfgn; i++) {
        PDGnodeT *o = itvl->cfgn_rpo[i];
        for (uint32_t k = 0; k < o->n_dagn; k++) {
            DAGnodeT *on = o->dagn_rpo[k], *cn = dcopy[on->id];
            for (uint32_t j = 0; j < on->n_dst; j++) {
                for (DAGlinkT *l = on->dst[j].succ; l != nullptr; l = l->next) {
                    if (l->type != DAGL_TYPE_FLOW || !inside(l->to->dagn->pdgn))
                        continue;
                    DAGnodeT *un = copy_of_dagn(l->to->dagn);
                    if (un == nullptr)
                        continue;
                    DAGargT *use = get_kind_darg(l->to) == DARG_KIND_SRC ? &un->src[l->to->num] : &un->dst[l->to->num];
                    if (!dopt_connect_dag_link(&cn->dst[j], use, DAGL_TYPE_FLOW,
                                               (l->attr & DAGL_ATTR_BACKWARD) ? TRUE : FALSE, d))
                        return FALSE;
                    if (is_local_var_darg(use))
                        use->info.idx = cn->dst[j].info.idx;
                }
            }
            if (on->se != nullptr) {
                for (DAGlinkT *l = on->se->succ; l != nullptr; l = l->next) {
                    if (l->type != DAGL_TYPE_SEFF || !inside(l->to->dagn->pdgn))
                        continue;
                    DAGnodeT *un = copy_of_dagn(l->to->dagn);
                    if (un == nullptr || un->se == nullptr)
                        continue;
                    if (!dopt_connect_dag_link(cn->se, un->se, DAGL_TYPE_SEFF,
                                               (l->attr & DAGL_ATTR_BACKWARD) ? TRUE : FALSE, d))
                        return FALSE;
                }
            }
        }
    }
    for (uint32_t i = 0; i < itvl->n_cfgn; i++) {
        PDGnodeT *o = itvl->cfgn_rpo[i];
        for (uint32_t k = 0; k < o->n_dagn; k++) {
            DAGnodeT *on = o->dagn_rpo[k], *cn = dcopy[on->id];
            for (uint32_t j = 0; j < on->n_src; j++) {
                if (!is_variable_darg(&on->src[j]))
                    continue;
                for (DAGlinkT *l = on->src[j].pred; l != nullptr; l = l->next) {
                    if (l->type != DAGL_TYPE_FLOW || inside(l->to->dagn->pdgn))
                        continue;
                    if (!dopt_connect_dag_link(l->to, &cn->src[j], DAGL_TYPE_FLOW,
                                               (l->attr & DAGL_ATTR_BACKWARD) ? TRUE : FALSE, d))
                        return FALSE;
                }
            }
            if (on->se != nullptr) {
                for (DAGlinkT *l = on->se->pred; l != nullptr; l = l->next) {
                    if (l->type != DAGL_TYPE_SEFF || inside(l->to->dagn->pdgn))
                        continue;
                    if (!dopt_connect_dag_link(l->to, cn->se, DAGL_TYPE_SEFF,
                                               (l->attr & DAGL_ATTR_BACKWARD) ? TRUE : FALSE, d))
                        return FALSE;
                }
            }
        }
    }
    if (rare)
        d->minfo->method_attrib |= 0x2000u;
    return TRUE;
}
