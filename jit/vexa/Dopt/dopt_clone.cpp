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

// A new PDG node holding the `n` DAG nodes of `nodes` in that order, the last a branch: its
// fall-through is left to the caller, its taken side goes to `jump`, a versioned (rare) side.
bool_t make_test_pdgn(DAGnodeT *const *nodes, uint32_t n, PDGnodeT *jump, PDGnodeT **test, DoptT *d)
{
    PDGnodeT *T = nullptr;
    if (!dopt_create_pdgn(&T, d) || !dopt_require_dagn_table_pdgn(T, n, d))
        return FALSE;
    for (uint32_t k = 0; k < n; k++) {
        nodes[k]->pdgn = T;
        T->dagn_rpo[k] = nodes[k];
    }
    T->n_dagn = n;
    T->attr |= PDGN_ATTR_HAS_DAGN;
    T->bbattr->ext_attr |= BBEXT_VERSIONED_JUMP;
    if (!dopt_connect_cfg_link(T, jump, 1, count_links(jump->cf_pred), FALSE, d))
        return FALSE;
    *test = T;
    return TRUE;
}

// A new PDG node holding one test that never branches: its fall-through is left to the caller,
// its taken side goes to `jump`.
bool_t make_dummy_test_pdgn(PDGnodeT *jump, PDGnodeT **test, DoptT *d)
{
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
    return make_test_pdgn(&n, 1, jump, test, d);
}

// Moves every link that enters `E` from outside `set` (n_set bits) to `first`, numbering the
// moved links 0, 1, ... at `first`.
bool_t move_outside_entries(PDGnodeT *E, BitvecT set, uint32_t n_set, PDGnodeT *first, DoptT *d)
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

// The header of the rare copy of `fast` that the failing tests of its guards lead to: made by the
// first guard, the same for every later one; null when an arena has no room.
PDGnodeT *guard_clone_entry(PDGitvlT *fast, DoptT *d)
{
    PDGnodeT *H = fast->header;
    if (H->clone == nullptr) {
        if (!dopt_clone_itvl(fast, TRUE, d))
            return nullptr;
        H->clone->attr |= PDGN_ATTR_GUARDED_CLONE_ENTRY;
    } else {
        assert((H->clone->attr & PDGN_ATTR_GUARDED_CLONE_ENTRY) &&
               "is_attr_pdgn (clone_pdgn (header_itvl (fast)), PDGN_ATTR_GUARDED_CLONE_ENTRY)");
    }
    return H->clone;
}

// Puts a chain of new test nodes (linked through `next`, each falling through to the next, every
// taken side already leading to the copy's header) in front of the header of `fast`, which must be
// its only entry: the links that entered the header from outside enter the first test, the last
// test falls through to the header.
bool_t put_tests_in_front(PDGnodeT *list, PDGitvlT *fast, DoptT *d)
{
    PDGnodeT *H = fast->header;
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

} // namespace

bool_t dopt_guard_fast_itvl(DAGexpT *guard, PDGitvlT *fast, DoptT *d)
{
    PDGnodeT *H = fast->header, *copy = guard_clone_entry(fast, d);
    if (copy == nullptr)
        return FALSE;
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
    if (!dopt_conditional_exp_to_pdgn(tests, H, copy, &list, d))
        return FALSE;
    return put_tests_in_front(list, fast, d);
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

// ---------------------------------------------------------------------------------------
// Class checks out of loops. The guard of an interface call bound to its one loaded implementor
// compares the receiver's method table with the implementor's (an exact class check: the verifier
// lets a receiver of any class reach the call). When the receiver is defined outside the loop, the
// check answers the same on every trip: it runs once in front of the loop, where a null receiver
// or one of another class goes to the loop's rare copy (which keeps the check, its dispatched call
// and the null behaviour of the first dereference), and in the loop itself it goes, the loop
// running on along its passing side.

namespace {

// One check to take out of a loop.
struct class_check {
    DAGnodeT *chk;    // the check (the last node of its PDG node)
    DAGnodeT *load;   // the load of the method table it compares, in the loop; null when the table
                      // is defined outside the loop
    DAGargT *source;  // what the test in front of the loop reads: the object the load reads, or
                      // the table
};

constexpr uint32_t no_side = ~0u;

// The one definition that reaches `use`, or null.
DAGargT *only_definition(const DAGargT *use)
{
    DAGargT *def = nullptr;
    for (DAGlinkT *l = use->pred; l != nullptr; l = l->next) {
        if (l->type != DAGL_TYPE_FLOW)
            continue;
        if (def != nullptr)
            return nullptr;
        def = l->to;
    }
    return def;
}

// The successor index that a class check takes when the table is the expected one.
uint32_t passing_side(const DAGnodeT *chk)
{
    switch ((*chk->cattr)->u.h.idx1) {
    case JMP_EQ: return 1;
    case JMP_NE: return 0;
    default: return no_side;
    }
}

bool in_set(BitvecT set, uint32_t n_set, const PDGnodeT *P) { return P != nullptr && P->id < n_set && DOPT_BV_TEST(set, P->id); }

// Whether `n` is a class check of P that a test in front of P's loop (the nodes of `set`) decides.
bool decided_outside(DAGnodeT *n, PDGnodeT *P, BitvecT set, uint32_t n_set, class_check *c)
{
    if (!dopt_is_quad_dagn(n, OPC_MTADDRESSCHECK) || n->n_src < 1 || !is_local_var_darg(&n->src[0]) ||
        P->n_dagn == 0 || P->dagn_rpo[P->n_dagn - 1] != n || passing_side(n) == no_side)
        return false;
    uint32_t sides = 0;
    for (const PDGlinkT *l = P->cf_succ; l != nullptr; l = l->next)
        sides |= l->succ_idx < 2 ? 1u << l->succ_idx : 4u;
    if (sides != 3)
        return false;
    DAGargT *table = only_definition(&n->src[0]);
    if (table == nullptr || table->dagn == nullptr)
        return false;
    if (!in_set(set, n_set, table->dagn->pdgn)) {
        *c = class_check{n, nullptr, table};
        return true;
    }
    DAGnodeT *load = table->dagn;
    if (!dopt_is_quad_dagn(load, OPC_LOAD_METHODTABLE) || load->n_src < 1 || load->n_dst != 1 ||
        !is_local_var_darg(&load->src[0]) || type_darg(&load->src[0]) != TP_OBJECT)
        return false;
    DAGargT *object = only_definition(&load->src[0]);
    if (object == nullptr || object->dagn == nullptr || in_set(set, n_set, object->dagn->pdgn))
        return false;
    *c = class_check{n, load, object};
    return true;
}

// Whether tests may go in front of loop I: the loop is not itself on a rare path (its rare blocks
// are the slow paths of its checks), its header is its one entry, entered from outside only along
// ordinary links, and no transfer from the interpreter lands in it; a copy made for an earlier
// guard is reused only when that guard's tests lead there.
bool versionable(const PDGitvlT *I, BitvecT set, uint32_t n_set)
{
    const PDGnodeT *H = I->header;
    if ((I->attr & (ITVL_ATTR_IRREDUCIBLE | ITVL_ATTR_JSR)) || I->n_ent_pdgn != 1 || I->ent_pdgn[0] != H ||
        H->bbattr == nullptr || Is_rare_path_bbattr(H->bbattr))
        return false;
    if (H->clone != nullptr && !(H->clone->attr & PDGN_ATTR_GUARDED_CLONE_ENTRY))
        return false;
    for (const PDGlinkT *l = H->cf_pred; l != nullptr; l = l->next)
        if (!in_set(set, n_set, l->to) && (l->type != PDGL_TYPE_INTERNAL || l->to->bbattr == nullptr ||
                                           Is_transfer_glue_last_bbattr(l->to->bbattr)))
            return false;
    for (uint32_t i = 0; i < I->n_cfgn; i++) {
        const BBattrT *b = I->cfgn_rpo[i]->bbattr;
        if (b != nullptr && (Is_transfer_point_bbattr(b) || Is_transfer_entry_point_bbattr(b)))
            return false;
    }
    return true;
}

// `use` reads the variable that `def` defines.
bool_t read_definition(DAGargT *use, DAGargT *def, DoptT *d)
{
    use->tag = (uint16_t)((use->tag & ~0xFFu) | (def->tag & 0xFFu));
    use->info = def->info;
    return dopt_connect_dag_link(def, use, DAGL_TYPE_FLOW, FALSE, d);
}

// The tests of check c in front of the loop, appended to the chain ending in *tail: a null object
// and then a table other than the expected one go to `copy`.
bool_t make_class_tests(const class_check &c, PDGnodeT *copy, PDGnodeT **list, PDGnodeT **tail, DoptT *d)
{
    auto append = [&](DAGnodeT *const *nodes, uint32_t n) {
        PDGnodeT *T = nullptr;
        if (!make_test_pdgn(nodes, n, copy, &T, d))
            return FALSE;
        if (*tail != nullptr && !dopt_connect_cfg_link(*tail, T, 0, 0, FALSE, d))
            return FALSE;
        *(*tail != nullptr ? &(*tail)->next : list) = T;
        *tail = T;
        return TRUE;
    };
    DAGnodeT *chk = nullptr;
    if (!dopt_duplicate_dagn(c.chk, &chk, d))
        return FALSE;
    (*chk->cattr)->u.h.idx1 = JMP_NE;
    if (c.load == nullptr)
        return read_definition(&chk->src[0], c.source, d) && append(&chk, 1);
    DAGnodeT *null_test = nullptr, *load = nullptr;
    if (!dopt_create_quad_dagn(0, 1, FALSE, &null_test, d) || !dopt_duplicate_dagn(c.load, &load, d))
        return FALSE;
    CattrT q = *null_test->cattr;
    q->attr = OPC_ACMP1;
    q->u.h.idx1 = JMP_EQ;
    QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
    if (!dopt_set_se_dagn(null_test, d) || !read_definition(&null_test->src[0], c.source, d) ||
        !read_definition(&load->src[0], c.source, d))
        return FALSE;
    // the object is not null where the load runs: it cannot fault
    QUAD(*load->cattr).tag_opc |= TAG_OPC_EXCEPTION_FREE;
    if (load->se != nullptr) {
        load->se->info.se_attr &= ~(DARG_SE_ATTR_EXCP | DARG_SE_ATTR_CAUSE_ACCV);
        if (load->se->info.se_attr == DARG_SE_ATTR_NONE)
            load->se = nullptr;
    }
    load->dst[0].info.idx = dopt_alloc_local_variable(load->dst[0].tag & 0xF0u, d);
    if (!read_definition(&chk->src[0], &load->dst[0], d))
        return FALSE;
    DAGnodeT *loaded[2] = {load, chk};
    return append(&null_test, 1) && append(loaded, 2);
}

// The check goes from the loop: its PDG node keeps only the link of its passing side, as its
// fall-through. The load of the table goes with it when nothing else reads it (it cannot fault:
// the object is not null in the loop).
bool_t take_passing_side(const class_check &c, DoptT *d)
{
    DAGnodeT *chk = c.chk;
    PDGnodeT *P = chk->pdgn;
    uint32_t pass = passing_side(chk);
    PDGlinkT *keep = nullptr, *drop = nullptr;
    for (PDGlinkT *l = P->cf_succ; l != nullptr; l = l->next)
        (l->succ_idx == pass ? keep : drop) = l;
    if (keep == nullptr || drop == nullptr)
        return FALSE;
    dopt_disconnect_cfg_link(drop, d);
    if (!dopt_remove_dagn(chk, d))
        return FALSE;
    for (PDGlinkT *l = keep->to->cf_pred; l != nullptr; l = l->next)
        if (l->id == keep->id && l->to == P)
            l->succ_idx = 0;
    keep->succ_idx = 0;
    if (c.load == nullptr || c.load->type == DAGN_TYPE_REMOVED)
        return TRUE;
    for (const DAGlinkT *l = c.load->dst[0].succ; l != nullptr; l = l->next)
        if (l->type == DAGL_TYPE_FLOW)
            return TRUE;
    dopt_leave_clone_list_dagn(c.load);
    return dopt_remove_dagn(c.load, d);
}

// The null checks in loop I of the object of check c go: the test in front of the loop found it
// not null.
bool_t drop_null_checks(PDGitvlT *I, const class_check &c, DoptT *d)
{
    if (c.load == nullptr)
        return TRUE;
    for (uint32_t i = 0; i < I->n_cfgn; i++) {
        PDGnodeT *P = I->cfgn_rpo[i];
        for (uint32_t k = 0; k < P->n_dagn; k++) {
            DAGnodeT *n = P->dagn_rpo[k];
            if (!dopt_is_quad_dagn(n, OPC_NULLCHECK) || n->n_src < 1 || only_definition(&n->src[0]) != c.source)
                continue;
            if (!dopt_remove_dagn(n, d))
                return FALSE;
            d->effects.checks_removed++;
        }
    }
    return TRUE;
}

// The class checks of innermost loop I decided in front of it, into `out` (room for one per PDG
// node of I); answers their number.
uint32_t loop_class_checks(PDGitvlT *I, BitvecT set, uint32_t n_set, class_check *out)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < I->n_cfgn; i++) {
        PDGnodeT *P = I->cfgn_rpo[i];
        if (P->n_dagn > 0 && decided_outside(P->dagn_rpo[P->n_dagn - 1], P, set, n_set, &out[n]))
            n++;
    }
    return n;
}

// Whether a test made for check a decides check b too.
bool same_test(const class_check &a, const class_check &b)
{
    return a.source == b.source && (a.load == nullptr) == (b.load == nullptr) &&
           (*a.chk->cattr)->ext_attr2 == (*b.chk->cattr)->ext_attr2;
}

} // namespace

bool_t dopt_version_class_check(DoptT *d)
{
    if (d->n_pdgn == 0 || d->n_cfgn == 0)
        return TRUE;
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (I->level != 0)
            continue;
        dopt_clear_temp(d);
        uint32_t n_set = d->n_pdgn;
        BitvecT set = dopt_alloc_bv_temp(d, n_set);
        if (set == nullptr)
            return FALSE;
        for (uint32_t i = 0; i < I->n_cfgn; i++)
            DOPT_BV_SET(set, I->cfgn_rpo[i]->id);
        if (!versionable(I, set, n_set))
            continue;
        class_check *checks = static_cast<class_check *>(dopt_alloc_temp(d, I->n_cfgn * sizeof(class_check)));
        if (checks == nullptr)
            return FALSE;
        uint32_t n = loop_class_checks(I, set, n_set, checks);
        if (n == 0)
            continue;
        PDGnodeT *copy = guard_clone_entry(I, d), *list = nullptr, *tail = nullptr;
        if (copy == nullptr)
            return FALSE;
        for (uint32_t c = 0; c < n; c++) {
            bool tested = false;
            for (uint32_t e = 0; e < c && !tested; e++)
                tested = same_test(checks[e], checks[c]);
            if (!tested && !make_class_tests(checks[c], copy, &list, &tail, d))
                return FALSE;
        }
        if (!put_tests_in_front(list, I, d))
            return FALSE;
        for (uint32_t c = 0; c < n; c++)
            if (!take_passing_side(checks[c], d) || !drop_null_checks(I, checks[c], d))
                return FALSE;
        d->attr |= DOPT_ATTR_GUARD_INSTALLED | DOPT_ATTR_REGENERATE;
        d->effects.guards_installed++;
    }
    dopt_clear_temp(d);
    return TRUE;
}
