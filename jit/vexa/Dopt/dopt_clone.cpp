// Loop versioning: the tests of a guard in front of a loop whose failing side continues in the
// loop's rare copy (made by dopt_clone_itvl), tests that never branch in front of the entries of
// a loop nest so that the copies are reachable before a real guard exists, their removal, and the
// move of the interpreter's transfer entries of a loop into a rare copy of its own, which leads
// back into the loop.
//
// None of these operations repairs orders, intervals or dominators: the caller sets the
// regeneration request and the driver rebuilds them.
#include <cassert>
#include <cstring>

#include "dopt.h"
#include "dopt_expr.h"

namespace {

uint32_t count_links(const PDGlinkT *l)
{
    uint32_t k = 0;
    for (; l != nullptr; l = l->next)
        k++;
    return k;
}

// A control-flow link of the same kind as `like` from `from` to `to`.
bool_t connect_like(const PDGlinkT *like, PDGnodeT *from, PDGnodeT *to, uint32_t succ_idx, uint32_t pred_idx,
                    DoptT *d)
{
    if (like->type == PDGL_TYPE_INTERNAL)
        return dopt_connect_cfg_link(from, to, succ_idx, pred_idx, (like->attr & PDGL_ATTR_BACKWARD) != 0, d);
    return dopt_connect_ext_cfg_link(from, to, like->bbattr, succ_idx, pred_idx, d);
}

// A new PDG node holding one test that never branches: its fall-through is left to the caller,
// its taken side goes to `jump`.
bool_t make_dummy_test_pdgn(PDGnodeT *jump, PDGnodeT **test, DoptT *d)
{
    PDGnodeT *T = nullptr;
    if (!dopt_create_pdgn(&T, d) || !dopt_require_dagn_table_pdgn(T, 1, d))
        return FALSE;
    DAGnodeT *n = nullptr;
    if (!dopt_create_quad_dagn(0, 1, FALSE, &n, d))
        return FALSE;
    CattrT q = *n->cattr;
    q->attr = OPC_ICMP1;
    q->u.h.idx1 = JMP_EQ;
    QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
    QUAD(q).source.s.first.unit.tag = (uint16_t)(MC_POS_LITERAL | (TP_INT << 4));
    QUAD(q).source.s.first.unit.d.data = 1;
    DAGargT *src = &n->src[0];
    src->tag = (uint16_t)(MC_POS_LITERAL | (TP_INT << 4));
    src->info.idx = 1;
    n->pdgn = T;
    T->dagn_rpo[0] = n;
    T->n_dagn = 1;
    T->attr |= PDGN_ATTR_HAS_DAGN;
    T->bbattr->ext_attr |= BBEXT_VERSIONED_JUMP;
    if (!dopt_connect_cfg_link(T, jump, 1, count_links(jump->cf_pred), FALSE, d))
        return FALSE;
    *test = T;
    return TRUE;
}

} // namespace

// Moves every link that enters `E` from outside `set` (n_set bits) to `first`, numbering the
// moved links 0, 1, ... at `first`.
static bool_t move_outside_entries(PDGnodeT *E, BitvecT set, uint32_t n_set, PDGnodeT *first, DoptT *d)
{
    uint32_t moved = 0;
    for (PDGlinkT *l = E->cf_pred, *next = nullptr; l != nullptr; l = next) {
        next = l->next;
        if (l->to->id < n_set && DOPT_BV_TEST(set, l->to->id))
            continue;
        PDGnodeT *from = l->to;
        PDGlinkT *succ = nullptr;
        for (PDGlinkT *s = from->cf_succ; s != nullptr && succ == nullptr; s = s->next)
            if (s->id == l->id)
                succ = s;
        if (succ == nullptr)
            return FALSE;
        PDGlinkT like = *succ;
        dopt_disconnect_cfg_link(succ, d);
        if (!connect_like(&like, from, first, like.succ_idx, moved++, d))
            return FALSE;
    }
    return TRUE;
}

bool_t dopt_guard_fast_itvl(DAGexpT *guard, PDGitvlT *fast, DoptT *d)
{
    PDGnodeT *H = fast->header;
    if (H->clone == nullptr) {
        if (!dopt_clone_itvl(fast, TRUE, d))
            return FALSE;
        H->clone->attr |= PDGN_ATTR_GUARDED_CLONE_ENTRY;
    } else {
        assert((H->clone->attr & PDGN_ATTR_GUARDED_CLONE_ENTRY) &&
               "is_attr_pdgn (clone_pdgn (header_itvl (fast)), PDGN_ATTR_GUARDED_CLONE_ENTRY)");
    }
    if (d->exp_dagn_tbl != nullptr && !dopt_clear_hash_table(d->exp_dagn_tbl, d))
        return FALSE;
    // the tests compute in 32 bits: the sums they compare are kept from wrapping by range tests
    // of their terms (a guard that holds only through a wrapped sum would run the loop unchecked
    // with indexes far outside the array)
    DAGexpT *reformed = nullptr, *exact = nullptr, *tests = nullptr;
    if (!dopt_reform_exp(guard, &reformed, EXP_TBL_TYPE_LOCAL, d) || reformed == nullptr ||
        !dopt_exclude_wrap_exp(reformed, &exact, EXP_TBL_TYPE_LOCAL, d) || exact == nullptr ||
        !dopt_unsigned_sizecheck_exp(exact, &tests, EXP_TBL_TYPE_LOCAL, d) || tests == nullptr)
        return FALSE;
    PDGnodeT *list = nullptr;
    if (!dopt_conditional_exp_to_pdgn(tests, H, H->clone, &list, d))
        return FALSE;
    assert(!(fast->attr & ITVL_ATTR_IRREDUCIBLE) && "!is_attr_itvl (fast, ITVL_ATTR_IRREDUCIBLE)");
    assert(fast->n_ent_pdgn == 1 && "nent_pdgn_itvl (fast) == 1");
    assert(fast->ent_pdgn[0] == H && "a_ent_pdgn_itvl (fast, 0) == header_itvl (fast)");
    if (list == nullptr)
        return TRUE;
    PDGnodeT *last = list;
    while (last->next != nullptr)
        last = last->next;
    uint32_t n_set = d->n_pdgn;
    BitvecT set = dopt_alloc_bv_temp(d, n_set);
    if (set == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < fast->n_cfgn; i++)
        DOPT_BV_SET(set, fast->cfgn_rpo[i]->id);
    if (!move_outside_entries(H, set, n_set, list, d))
        return FALSE;
    return dopt_connect_cfg_link(last, H, 0, 0, FALSE, d);
}

bool_t dopt_is_dummy_test_dagn(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr)
        return FALSE;
    CattrT q = *n->cattr;
    if (Get_OPC(q) != OPC_ICMP1 || q->u.h.idx1 != JMP_EQ || n->n_src < 1)
        return FALSE;
    const DAGargT *a = &n->src[0];
    return memclass_darg(a) == MC_POS_LITERAL && a->info.idx != 0;
}

bool_t guard_itvl_by_dummy_test_trav(PDGitvlT *itvl, DoptT *d)
{
    uint32_t n_set = d->n_pdgn;
    BitvecT set = dopt_alloc_bv_temp(d, n_set);
    if (set == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < itvl->n_cfgn; i++)
        DOPT_BV_SET(set, itvl->cfgn_rpo[i]->id);
    auto outside = [&](const PDGlinkT *l) { return l->to->id >= n_set || !DOPT_BV_TEST(set, l->to->id); };
    for (uint32_t e = 0; e < itvl->n_ent_pdgn; e++) {
        PDGnodeT *E = itvl->ent_pdgn[e];
        bool any = false;
        for (PDGlinkT *l = E->cf_pred; l != nullptr; l = l->next)
            any = any || outside(l);
        if (!any)
            continue;
        assert(E->clone != nullptr && !(E->attr & PDGN_ATTR_GUARDED_CLONE_ENTRY) &&
               "clone_pdgn (pdgn) && !is_attr_pdgn (pdgn, PDGN_ATTR_GUARDED_CLONE_ENTRY)");
        if (E->clone == nullptr)
            return FALSE;
        PDGnodeT *T = nullptr;
        if (!make_dummy_test_pdgn(E->clone, &T, d))
            return FALSE;
        for (PDGlinkT *l = E->cf_pred; l != nullptr; l = l->next)
            assert((!outside(l) || l->to->bbattr == nullptr || !Is_transfer_glue_last_bbattr(l->to->bbattr)) &&
                   "!is_mmi_glue_last_pdgn (to_pdgl (cf_pred))");
        if (!move_outside_entries(E, set, n_set, T, d))
            return FALSE;
        if (!dopt_connect_cfg_link(T, E, 0, 0, FALSE, d))
            return FALSE;
        E->clone->attr |= PDGN_ATTR_GUARDED_CLONE_ENTRY;
    }
    for (uint32_t c = 0; c < itvl->n_children; c++)
        if (!guard_itvl_by_dummy_test_trav(itvl->children[c], d))
            return FALSE;
    return TRUE;
}

bool_t dopt_guard_itvl_by_dummy_test(PDGitvlT *itvl, DoptT *d) { return guard_itvl_by_dummy_test_trav(itvl, d); }

bool_t dopt_remove_dummy_guard(DoptT *d)
{
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        for (uint32_t k = 0; k < P->n_dagn; k++) {
            DAGnodeT *n = P->dagn_rpo[k];
            if (!dopt_is_dummy_test_dagn(n))
                continue;
            PDGlinkT *taken = nullptr;
            for (PDGlinkT *l = P->cf_succ; l != nullptr && taken == nullptr; l = l->next)
                if (l->succ_idx == 1)
                    taken = l;
            assert(taken != nullptr && "FALSE");
            if (taken == nullptr)
                return FALSE;
            dopt_disconnect_cfg_link(taken, d);
            if (!dopt_remove_dagn(n, d))
                return FALSE;
            d->attr |= DOPT_ATTR_REGENERATE;
            break;
        }
    }
    return TRUE;
}

void dopt_undo_transfer_moves(DoptT *d)
{
    for (DoptTransferMoveT *move = d->transfer_moves; move != nullptr; move = move->next) {
        if (move->entry != nullptr)
            move->entry->tp_bbattr = move->tp_bbattr;
        move->glue->ext_attr &= ~BBEXT_TRANSFER_MOVED;
        move->point->ext_attr |= BBEXT_TRANSFER_POINT;
    }
    d->transfer_moves = nullptr;
}

// The first control-flow link into `P` from the last block of a transfer glue, or null.
static PDGlinkT *glue_pred(const PDGnodeT *P)
{
    for (PDGlinkT *l = P->cf_pred; l != nullptr; l = l->next)
        if (l->to->bbattr != nullptr && Is_transfer_glue_last_bbattr(l->to->bbattr))
            return l;
    return nullptr;
}

// The copy of `itvl` that a transfer enters runs the rest of its trip and then goes on in the
// original loop: the copy's back edges, and the entries of the original from outside, lead to a
// new node in front of the original header. The header keeps one entry from outside (its loop
// variables one initial value, which a guard can test); the copy is no loop of its own any more
// and is entered from the glue only.
static bool_t join_copy_to_original(PDGitvlT *itvl, DoptT *d)
{
    PDGnodeT *H = itvl->header, *C = H->clone;
    uint32_t n_set = d->n_pdgn;
    BitvecT set = dopt_alloc_bv_temp(d, n_set);
    if (set == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < itvl->n_cfgn; i++)
        DOPT_BV_SET(set, itvl->cfgn_rpo[i]->id);
    PDGnodeT *J = nullptr;
    if (!dopt_create_pdgn(&J, d))
        return FALSE;
    dopt_inherit_region_attribute_pdgn(H, J, d);
    if (!move_outside_entries(H, set, n_set, J, d))
        return FALSE;
    uint32_t n_in = count_links(J->cf_pred);
    for (PDGlinkT *l = C->cf_pred, *next = nullptr; l != nullptr; l = next) {
        next = l->next;
        PDGnodeT *from = l->to;
        if (from->orig == nullptr || from->orig->id >= n_set || !DOPT_BV_TEST(set, from->orig->id))
            continue;
        PDGlinkT *succ = nullptr;
        for (PDGlinkT *s = from->cf_succ; s != nullptr && succ == nullptr; s = s->next)
            if (s->id == l->id)
                succ = s;
        if (succ == nullptr)
            return FALSE;
        uint32_t succ_idx = succ->succ_idx;
        dopt_disconnect_cfg_link(succ, d);
        if (!dopt_connect_cfg_link(from, J, succ_idx, n_in++, FALSE, d))
            return FALSE;
    }
    return dopt_connect_cfg_link(J, H, 0, 0, FALSE, d);
}

bool_t dopt_move_transfer_point_itvl(PDGitvlT *itvl, DoptT *d)
{
    // a transfer point without glue stays where it is
    bool any = false;
    for (uint32_t i = 0; i < itvl->n_cfgn && !any; i++) {
        PDGnodeT *P = itvl->cfgn_rpo[i];
        any = P->bbattr != nullptr && Is_transfer_point_bbattr(P->bbattr) && glue_pred(P) != nullptr;
    }
    if (!any)
        return TRUE;
    if (!dopt_clone_itvl(itvl, TRUE, d))
        return FALSE;
    MinfoT *m = d->minfo;
    for (uint32_t i = 0; i < itvl->n_cfgn; i++) {
        PDGnodeT *P = itvl->cfgn_rpo[i];
        if (P->bbattr == nullptr || !Is_transfer_point_bbattr(P->bbattr))
            continue;
        PDGlinkT *glue = glue_pred(P);
        if (glue == nullptr)
            continue;
        PDGnodeT *G = glue->to, *C = P->clone;
        assert(C != nullptr && "clone_pdgn (pdgn)");
        if (C == nullptr)
            return FALSE;
        PDGlinkT *succ = nullptr;
        for (PDGlinkT *s = G->cf_succ; s != nullptr && succ == nullptr; s = s->next)
            if (s->id == glue->id)
                succ = s;
        if (succ == nullptr)
            return FALSE;
        auto *move = static_cast<DoptTransferMoveT *>(dopt_alloc_perm(d, sizeof(DoptTransferMoveT)));
        if (move == nullptr)
            return FALSE;
        *move = DoptTransferMoveT{nullptr, nullptr, G->bbattr, P->bbattr, d->transfer_moves};
        d->transfer_moves = move;
        dopt_disconnect_cfg_link(succ, d);
        if (!dopt_connect_cfg_link(G, C, 0, count_links(C->cf_pred), FALSE, d))
            return FALSE;
        G->bbattr->ext_attr |= BBEXT_TRANSFER_MOVED;
        C->bbattr->ext_attr |= BBEXT_TRANSFER_MOVED;
        if (m != nullptr) {
            for (int32_t t = 0; t < m->transfer_point_info.n_tp_entry && m->transfer_point_info.tp_table != nullptr; t++) {
                TPentryT *e = &m->transfer_point_info.tp_table[t];
                if (e->_tp_glue_last_bbattr == G->bbattr) {
                    move->entry = e;
                    move->tp_bbattr = e->tp_bbattr;
                    e->tp_bbattr = C->bbattr;
                    break;
                }
            }
        }
        assert(move->entry != nullptr && "FALSE");
        P->bbattr->ext_attr &= ~BBEXT_TRANSFER_POINT;
    }
    if (!join_copy_to_original(itvl, d))
        return FALSE;
    // the copy belongs to the transfer alone: a guard of one of these loops makes its own
    for (uint32_t i = 0; i < itvl->n_cfgn; i++)
        itvl->cfgn_rpo[i]->clone = nullptr;
    d->attr |= DOPT_ATTR_TP_MOVED | DOPT_ATTR_REGENERATE;
    return TRUE;
}
