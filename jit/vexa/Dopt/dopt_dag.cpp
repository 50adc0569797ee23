// The DAG optimizer's records: the four bump arenas, the link primitives of the PDG and the
// value DAG, the chained hash tables, node making and editing, and the block order.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "dopt.h"

namespace {

struct arena {
    MEM_CTR_ID_T *pool;
    uint32_t *hint;
    uint8_t **cur;
    uint8_t **lim;
};

// The one allocation rule of every arena: bump inside the chunk while the rounded end stays
// strictly below the limit, else a fresh zero-filled chunk of the hint (raised to the request).
// The room left is measured as a difference: a chunk may end at the top of the address space,
// where the end address of a request that does not fit wraps round below the limit. A chunk
// raised to an unrounded request ends below its rounded end: the bump pointer then stands up to
// three bytes past the limit, and the chunk has no room left.
void *arena_alloc(arena a, MEM_CTR_ID_T pool, size_t size)
{
    assert(size > 0 && "size > 0");
    size_t rounded = (size + 3u) & ~(size_t)3u;
    if (*a.cur != nullptr && *a.lim > *a.cur && (size_t)(*a.lim - *a.cur) > rounded) {
        void *r = *a.cur;
        *a.cur += rounded;
        return r;
    }
    if (*a.hint < size)
        *a.hint = (uint32_t)size;
    uint8_t *chunk = pool != nullptr ? static_cast<uint8_t *>(jit_wmem_alloc(FALSE, pool, *a.hint)) : nullptr;
    if (chunk == nullptr) {
        *a.cur = nullptr;
        return nullptr;
    }
    memset(chunk, 0, *a.hint);
    *a.lim = chunk + *a.hint;
    *a.cur = chunk + rounded;
    return chunk;
}

arena temp_of(DoptT *d) { return {&d->temp_wsid, &d->temp_size_hint, &d->temp_cur, &d->temp_lim}; }
arena perm_of(DoptT *d) { return {&d->perm_wsid, &d->perm_size_hint, &d->perm_cur, &d->perm_lim}; }
arena eter_of(DoptT *d) { return {&d->eter_wsid, &d->eter_size_hint, &d->eter_cur, &d->eter_lim}; }

bool_t init_arena(arena a)
{
    assert(*a.hint > 0 && "size_hint_dopt (dopt) > 0");
    *a.pool = jit_wmem_init(*a.hint, FALSE);
    *a.cur = *a.lim = nullptr;
    return *a.pool != nullptr ? TRUE : FALSE;
}

bool_t clear_arena(arena a)
{
    if (*a.pool != nullptr)
        jit_wmem_clear(*a.pool);
    *a.cur = *a.lim = nullptr;
    return TRUE;
}

bool_t free_arena(arena a)
{
    if (*a.pool != nullptr)
        jit_wmem_free(*a.pool);
    *a.pool = nullptr;
    *a.cur = *a.lim = nullptr;
    return TRUE;
}

PDGlinkT *new_pdgl(DoptT *d) { return static_cast<PDGlinkT *>(dopt_alloc_perm(d, sizeof(PDGlinkT))); }

// One link as two records with one id: `a` in the source's list, `b` in the target's.
bool_t link_pair(PDGnodeT *from, PDGnodeT *to, PDGlinkT **from_list, PDGlinkT **to_list, uint16_t type, uint16_t attr,
                 uint32_t succ_idx, uint32_t pred_idx, BBattrT *bb, DoptT *d)
{
    uint32_t id = d->n_pdgl++;
    PDGlinkT *a = new_pdgl(d);
    if (a == nullptr)
        return FALSE;
    *a = {id, attr, type, pred_idx, succ_idx, from, to, bb, *from_list};
    *from_list = a;
    PDGlinkT *b = new_pdgl(d);
    if (b == nullptr)
        return FALSE;
    *b = {id, attr, type, pred_idx, succ_idx, to, from, bb, *to_list};
    *to_list = b;
    return TRUE;
}

void unlink_record(PDGlinkT **list, PDGlinkT *rec)
{
    for (PDGlinkT **p = list; *p != nullptr; p = &(*p)->next) {
        if (*p == rec) {
            *p = rec->next;
            rec->next = nullptr;
            return;
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Arenas

bool_t dopt_init_temp(DoptT *d) { return init_arena(temp_of(d)); }
bool_t dopt_init_perm(DoptT *d) { return init_arena(perm_of(d)); }
bool_t dopt_init_eter(DoptT *d) { return init_arena(eter_of(d)); }
bool_t dopt_clear_temp(DoptT *d) { return clear_arena(temp_of(d)); }
// The expression term stack lives in the permanent arena: it goes with it.
static void forget_term_stack(DoptT *d)
{
    d->term_stack = nullptr;
    d->term_stack_max = d->term_stack_top = 0;
}

bool_t dopt_clear_perm(DoptT *d)
{
    forget_term_stack(d);
    return clear_arena(perm_of(d));
}
bool_t dopt_free_temp(DoptT *d) { return free_arena(temp_of(d)); }
bool_t dopt_free_perm(DoptT *d)
{
    forget_term_stack(d);
    return free_arena(perm_of(d));
}
bool_t dopt_free_eter(DoptT *d) { return free_arena(eter_of(d)); }

void *dopt_alloc_temp(DoptT *d, size_t size) { return arena_alloc(temp_of(d), d->temp_wsid, size); }
void *dopt_alloc_perm(DoptT *d, size_t size) { return arena_alloc(perm_of(d), d->perm_wsid, size); }
void *dopt_alloc_eter(DoptT *d, size_t size) { return arena_alloc(eter_of(d), d->eter_wsid, size); }

void *dopt_alloc_code(DoptT *d, size_t size)
{
    MEM_CTR_ID_T pool = d->minfo != nullptr ? d->minfo->wsid : nullptr;
    MEM_CTR_ID_T dummy = pool;
    return arena_alloc({&dummy, &d->code_size_hint, &d->code_cur, &d->code_lim}, pool, size);
}

BitvecT dopt_alloc_bv_temp(DoptT *d, uint32_t n)
{
    return static_cast<BitvecT>(dopt_alloc_temp(d, (size_t)(DOPT_BV_WORDS(n) > 0 ? DOPT_BV_WORDS(n) : 1) * 4u));
}

BitvecT dopt_alloc_bv_perm(DoptT *d, uint32_t n)
{
    return static_cast<BitvecT>(dopt_alloc_perm(d, (size_t)(DOPT_BV_WORDS(n) > 0 ? DOPT_BV_WORDS(n) : 1) * 4u));
}

// ---------------------------------------------------------------------------------------
// PDG links

PDGlinkT *dopt_concat_pdg_link(PDGlinkT *pdgl1, PDGlinkT *pdgl2)
{
    if (pdgl1 == nullptr)
        return pdgl2;
    PDGlinkT *l = pdgl1;
    while (l->next != nullptr)
        l = l->next;
    l->next = pdgl2;
    return pdgl1;
}

bool_t dopt_connect_cfg_link(PDGnodeT *from, PDGnodeT *to, uint32_t succ_idx, uint32_t pred_idx, bool_t backward,
                             DoptT *d)
{
    return link_pair(from, to, &from->cf_succ, &to->cf_pred, PDGL_TYPE_INTERNAL,
                     backward ? PDGL_ATTR_BACKWARD : 0, succ_idx, pred_idx, nullptr, d);
}

bool_t dopt_connect_ext_cfg_link(PDGnodeT *from, PDGnodeT *to, BBattrT *bb, uint32_t succ_idx, uint32_t pred_idx,
                                 DoptT *d)
{
    uint16_t type = PDGL_TYPE_EXTERNAL;
    if (to->bbattr != nullptr && (to->bbattr->attr & BBATTR_HANDLER_ENTRY_POINT))
        type = PDGL_TYPE_EXCP;
    if (to->bbattr != nullptr && Is_transfer_entry_point_bbattr(to->bbattr))
        type = PDGL_TYPE_TP;
    return link_pair(from, to, &from->cf_succ, &to->cf_pred, type, 0, succ_idx, pred_idx, bb, d);
}

bool_t dopt_connect_subr_link(PDGnodeT *from, PDGnodeT *to, DoptT *d)
{
    return link_pair(from, to, &from->subr_succ, &to->subr_pred, PDGL_TYPE_SUBR, 0, 0, 0, nullptr, d);
}

bool_t dopt_connect_excp_link(PDGnodeT *from, PDGnodeT *to, DoptT *d)
{
    return link_pair(from, to, &from->excp_succ, &to->excp_pred, PDGL_TYPE_EXCP, 0, 0, 0, nullptr, d);
}

bool_t dopt_connect_dom_link(PDGnodeT *parent, PDGnodeT *child, DoptT *d)
{
    PDGlinkT *l = new_pdgl(d);
    if (l == nullptr)
        return FALSE;
    l->from = parent;
    l->to = child;
    l->next = parent->dom_children;
    parent->dom_children = l;
    child->dom_parent = parent;
    return TRUE;
}

bool_t dopt_connect_pdom_link(PDGnodeT *parent, PDGnodeT *child, DoptT *d)
{
    PDGlinkT *l = new_pdgl(d);
    if (l == nullptr)
        return FALSE;
    l->from = parent;
    l->to = child;
    l->next = parent->pdom_children;
    parent->pdom_children = l;
    child->pdom_parent = parent;
    return TRUE;
}

bool_t dopt_connect_cdg_link(PDGnodeT *from, PDGnodeT *to, uint32_t succ_idx, bool_t backward, DoptT *d)
{
    return link_pair(from, to, &from->cd_succ, &to->cd_pred, 0, backward ? PDGL_ATTR_BACKWARD : 0, succ_idx, 0,
                     nullptr, d);
}

void dopt_disconnect_cfg_link(PDGlinkT *succ, DoptT *)
{
    PDGnodeT *from = succ->from, *to = succ->to;
    for (PDGlinkT *p = to->cf_pred; p != nullptr; p = p->next) {
        if (p->id == succ->id && p->to == from) {
            unlink_record(&to->cf_pred, p);
            break;
        }
    }
    unlink_record(&from->cf_succ, succ);
}

// ---------------------------------------------------------------------------------------
// DAG links

bool_t dopt_connect_dag_link(DAGargT *from, DAGargT *to, uint32_t type, bool_t backward, DoptT *d)
{
    assert(type <= 5 && "get_type_dagl (dagl) <= 5");
    uint32_t id = d->n_dagl++;
    uint16_t attr = backward ? DAGL_ATTR_BACKWARD : 0;
    DAGlinkT *a = static_cast<DAGlinkT *>(dopt_alloc_perm(d, sizeof(DAGlinkT)));
    if (a == nullptr)
        return FALSE;
    *a = {id, attr, (uint16_t)type, from, to, from->succ};
    from->succ = a;
    DAGlinkT *b = static_cast<DAGlinkT *>(dopt_alloc_perm(d, sizeof(DAGlinkT)));
    if (b == nullptr)
        return FALSE;
    *b = {id, attr, (uint16_t)type, to, from, to->pred};
    to->pred = b;
    if (type == DAGL_TYPE_FLOW && type_darg(from) == 0)
        from->tag = (uint16_t)((from->tag & ~0xF0u) | (to->tag & 0xF0u));
    return TRUE;
}

bool_t dopt_is_connected_dag_link(DAGargT *from, DAGargT *to, uint32_t type, bool_t backward, DoptT *)
{
    for (DAGlinkT *l = from->succ; l != nullptr; l = l->next)
        if (l->to == to && l->type == type && ((l->attr & DAGL_ATTR_BACKWARD) != 0) == (backward != FALSE))
            return TRUE;
    return FALSE;
}

DAGnodeT *dopt_concat_dag_node(DAGnodeT *dagn1, DAGnodeT *dagn2)
{
    if (dagn1 == nullptr)
        return dagn2;
    DAGnodeT *n = dagn1;
    while (n->next != nullptr)
        n = n->next;
    n->next = dagn2;
    return dagn1;
}

DAGlinkT *dopt_concat_dag_link(DAGlinkT *dagl1, DAGlinkT *dagl2)
{
    if (dagl1 == nullptr)
        return dagl2;
    DAGlinkT *l = dagl1;
    while (l->next != nullptr)
        l = l->next;
    l->next = dagl2;
    return dagl1;
}

bool_t dopt_create_se(DAGnodeT *dagn, DoptT *d)
{
    DAGargT *se = static_cast<DAGargT *>(dopt_alloc_perm(d, sizeof(DAGargT)));
    if (se == nullptr)
        return FALSE;
    se->attr = (uint16_t)(DARG_KIND_SE << DARG_KIND_SHIFT);
    se->dagn = dagn;
    dagn->se = se;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Hash tables

bool_t dopt_create_hash_table(uint32_t size, HashtblT **ret, DoptT *d)
{
    HashtblT *t = static_cast<HashtblT *>(dopt_alloc_perm(d, sizeof(HashtblT)));
    if (t == nullptr)
        return FALSE;
    t->size = size;
    if (size > 0) {
        t->items = static_cast<HashitemT **>(dopt_alloc_perm(d, (size_t)size * sizeof(HashitemT *)));
        if (t->items == nullptr)
            return FALSE;
    }
    *ret = t;
    return TRUE;
}

bool_t dopt_clear_hash_table(HashtblT *tbl, DoptT *)
{
    for (uint32_t i = 0; i < tbl->size; i++)
        tbl->items[i] = nullptr;
    return TRUE;
}

HashitemT *dopt_concat_hash_item(HashitemT *item1, HashitemT *item2)
{
    if (item1 == nullptr)
        return item2;
    HashitemT *i = item1;
    while (i->next != nullptr)
        i = i->next;
    i->next = item2;
    return item1;
}

// ---------------------------------------------------------------------------------------
// Nodes

bool dopt_is_quad_dagn(const DAGnodeT *n, uint32_t opc)
{
    return n != nullptr && n->type == DAGN_TYPE_QUAD && n->cattr != nullptr && *n->cattr != nullptr &&
           Get_OPC(*n->cattr) == opc;
}

PDGnodeT *dopt_new_pdgn(DoptT *d, uint16_t type, BBattrT *bb)
{
    PDGnodeT *n = static_cast<PDGnodeT *>(dopt_alloc_perm(d, sizeof(PDGnodeT)));
    if (n == nullptr)
        return nullptr;
    n->id = d->n_pdgn++;
    n->type = type;
    n->bbattr = bb;
    return n;
}

bool_t dopt_require_dagn_table_pdgn(PDGnodeT *pdgn, uint32_t n, DoptT *d)
{
    if (n <= pdgn->dagn_tbl_size)
        return TRUE;
    uint32_t size = pdgn->dagn_tbl_size * 2 > n ? pdgn->dagn_tbl_size * 2 : n;
    DAGnodeT **t = static_cast<DAGnodeT **>(dopt_alloc_perm(d, (size_t)size * sizeof(DAGnodeT *)));
    if (t == nullptr)
        return FALSE;
    if (pdgn->dagn_rpo != nullptr && pdgn->n_dagn > 0)
        memcpy(t, pdgn->dagn_rpo, (size_t)pdgn->n_dagn * sizeof(DAGnodeT *));
    pdgn->dagn_rpo = t;
    pdgn->dagn_tbl_size = size;
    return TRUE;
}

bool_t dopt_disconnect_dag_link(DAGargT *from, DAGargT *to, uint32_t type, DoptT *)
{
    bool found = false;
    for (DAGlinkT **p = &from->succ; *p != nullptr; p = &(*p)->next) {
        if ((*p)->to == to && (*p)->type == type) {
            uint32_t id = (*p)->id;
            *p = (*p)->next;
            for (DAGlinkT **q = &to->pred; *q != nullptr; q = &(*q)->next) {
                if ((*q)->id == id) {
                    *q = (*q)->next;
                    break;
                }
            }
            found = true;
            break;
        }
    }
    return found ? TRUE : FALSE;
}

bool_t dopt_remove_darg(DAGargT *x, DoptT *d)
{
    uint32_t kind = get_kind_darg(x);
    if (kind == DARG_KIND_SRC) {
        if (!is_variable_darg(x))
            return TRUE;
        while (x->pred != nullptr) {
            assert(x->pred->type == DAGL_TYPE_FLOW);
            if (!dopt_disconnect_dag_link(x->pred->to, x, x->pred->type, d))
                return FALSE;
        }
        while (x->succ != nullptr) {
            assert(x->succ->type == DAGL_TYPE_ANTI);
            if (!dopt_disconnect_dag_link(x, x->succ->to, x->succ->type, d))
                return FALSE;
        }
        return TRUE;
    }
    DAGlinkT *P = x->pred, *S = x->succ;
    for (DAGlinkT *L = S; L != nullptr; L = L->next) {
        if (L->type == DAGL_TYPE_FLOW || L->to == x)
            continue;
        for (DAGlinkT *R = P; R != nullptr; R = R->next) {
            if (R->to == x)
                continue;
            bool backward = ((R->attr | L->attr) & DAGL_ATTR_BACKWARD) != 0;
            if (!dopt_connect_dag_link(R->to, L->to, R->type, backward ? TRUE : FALSE, d))
                return FALSE;
        }
    }
    while (x->pred != nullptr)
        if (!dopt_disconnect_dag_link(x->pred->to, x, x->pred->type, d))
            return FALSE;
    while (x->succ != nullptr)
        if (!dopt_disconnect_dag_link(x, x->succ->to, x->succ->type, d))
            return FALSE;
    return TRUE;
}

bool_t dopt_remove_dagn(DAGnodeT *dagn, DoptT *d)
{
    for (uint32_t k = 0; k < dagn->n_src; k++)
        if (!dopt_remove_darg(&dagn->src[k], d))
            return FALSE;
    for (uint32_t k = 0; k < dagn->n_dst; k++)
        if (!dopt_remove_darg(&dagn->dst[k], d))
            return FALSE;
    if (dagn->se != nullptr && !dopt_remove_darg(dagn->se, d))
        return FALSE;
    dagn->type = DAGN_TYPE_REMOVED;
    dagn->n_dst = dagn->n_src = 0;
    dagn->dst = dagn->src = nullptr;
    dagn->se = nullptr;
    return TRUE;
}

bool_t dopt_migrate_darg(DAGargT *from, DAGargT *to, DoptT *d)
{
    while (from->pred != nullptr) {
        DAGlinkT *l = from->pred;
        DAGargT *other = l->to;
        uint32_t type = l->type;
        bool_t backward = (l->attr & DAGL_ATTR_BACKWARD) ? TRUE : FALSE;
        if (!dopt_disconnect_dag_link(other, from, type, d) || !dopt_connect_dag_link(other, to, type, backward, d))
            return FALSE;
    }
    while (from->succ != nullptr) {
        DAGlinkT *l = from->succ;
        DAGargT *other = l->to;
        uint32_t type = l->type;
        bool_t backward = (l->attr & DAGL_ATTR_BACKWARD) ? TRUE : FALSE;
        if (!dopt_disconnect_dag_link(from, other, type, d) || !dopt_connect_dag_link(to, other, type, backward, d))
            return FALSE;
    }
    return TRUE;
}

namespace {

bool is_barrier_quad(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr)
        return false;
    CattrT q = *n->cattr;
    uint32_t opc = Get_OPC(q);
    if (opc == OPC_OTHER)
        return Get_OTHERS_OP(q) == OTHERS_OP_RETURN || Get_OTHERS_OP(q) == OTHERS_OP_RET;
    return (opc <= 211 && (dopt_opc_info(opc) & OPCQ_CONTROL_TRANSFER)) || opc == 213 || opc == 214;
}

// Calls `f` with every forward link out of the node's variable sources, destinations and
// side-effect argument (sources of constants included when `all_sources`).
template <typename F> void each_forward_link(DAGnodeT *n, bool all_sources, F f)
{
    for (uint32_t k = 0; k < n->n_src; k++)
        if (all_sources || is_variable_darg(&n->src[k]))
            for (DAGlinkT *l = n->src[k].succ; l != nullptr; l = l->next)
                if (!(l->attr & DAGL_ATTR_BACKWARD))
                    f(l);
    for (uint32_t k = 0; k < n->n_dst; k++)
        for (DAGlinkT *l = n->dst[k].succ; l != nullptr; l = l->next)
            if (!(l->attr & DAGL_ATTR_BACKWARD))
                f(l);
    if (n->se != nullptr)
        for (DAGlinkT *l = n->se->succ; l != nullptr; l = l->next)
            if (!(l->attr & DAGL_ATTR_BACKWARD))
                f(l);
}

struct reorder_walk {
    PDGnodeT *P;
    DAGnodeT **work;
    BitvecT visited;
    uint32_t clog, n_ord_sched, limit;
};

void traverse(reorder_walk &w, DAGnodeT *n)
{
    if (n->pdgn != w.P || DOPT_BV_TEST(w.visited, n->id))
        return;
    DOPT_BV_SET(w.visited, n->id);
    each_forward_link(n, true, [&](DAGlinkT *l) { traverse(w, l->to->dagn); });
    assert(w.clog + w.n_ord_sched < w.limit);
    w.work[w.clog + w.n_ord_sched++] = n;
}

} // namespace

bool dopt_is_held_dagn(const DAGnodeT *n)
{
    if (n->type == DAGN_TYPE_REMOVED)
        return true;
    if (n->type != DAGN_TYPE_QUAD)
        return false;
    CattrT q = n->cattr != nullptr ? *n->cattr : nullptr;
    if (q == nullptr || (QUAD(q).tag_opc & TAG_OPC_REMOVED))
        return true;
    return Get_OPC(q) == OPC_OTHER && Get_OTHERS_OP(q) == OTHERS_OP_NOP;
}

namespace {

bool is_argument_copy_dagn(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr)
        return false;
    uint32_t opc = Get_OPC(*n->cattr);
    return opc <= OPC_LAST_INDEX && (dopt_opc_info(opc) & OPCQ_ARGCOPY) != 0;
}

} // namespace

std::vector<DoptArgumentCopy> dopt_argument_copies(const PDGnodeT *P)
{
    std::vector<DoptArgumentCopy> copies;
    size_t open = 0;
    for (uint32_t i = 0; i < P->n_dagn; i++) {
        DAGnodeT *n = P->dagn_rpo[i];
        if (dopt_is_held_dagn(n))
            continue;
        if (is_argument_copy_dagn(n)) {
            copies.push_back({n, nullptr});
            continue;
        }
        for (; open < copies.size(); open++)
            copies[open].call = n;
    }
    return copies;
}

DAGnodeT *dopt_call_of_copy(const std::vector<DoptArgumentCopy> &copies, const DAGnodeT *n)
{
    for (const DoptArgumentCopy &c : copies)
        if (c.copy == n)
            return c.call;
    return nullptr;
}

bool dopt_argument_runs_kept(const std::vector<DoptArgumentCopy> &copies, DAGnodeT *const *order, uint32_t n)
{
    auto next_placed = [&](uint32_t j) {
        while (j < n && dopt_is_held_dagn(order[j]))
            j++;
        return j;
    };
    for (uint32_t i = next_placed(0); i < n; i = next_placed(i + 1)) {
        DAGnodeT *call = dopt_call_of_copy(copies, order[i]);
        if (call == nullptr) {
            if (is_argument_copy_dagn(order[i]))
                return false;   // a copy with nothing after it
            continue;
        }
        uint32_t j = next_placed(i + 1);
        while (j < n && dopt_call_of_copy(copies, order[j]) == call)
            j = next_placed(j + 1);
        if (j == n || order[j] != call)
            return false;
        i = j;
    }
    return true;
}

namespace {

// The first node of `order` that writes a quadruple back, when it is a handler's head (the link
// of the caught object); null otherwise.
DAGnodeT *handler_head(DAGnodeT *const *order, uint32_t n)
{
    for (uint32_t i = 0; i < n; i++) {
        DAGnodeT *N = order[i];
        if (N->type != DAGN_TYPE_QUAD || dopt_is_held_dagn(N))
            continue;
        return Get_OPC(*N->cattr) == OPC_OBJECTLINK ? N : nullptr;
    }
    return nullptr;
}

// What a new order of a block must keep of its old one for the code generator: every run of
// argument copies in front of its call, and the handler's head first.
struct code_shape {
    std::vector<DoptArgumentCopy> copies;
    DAGnodeT *head;
    bool kept_by(DAGnodeT *const *order, uint32_t n) const
    {
        return (head == nullptr || handler_head(order, n) == head) && dopt_argument_runs_kept(copies, order, n);
    }
};

// Where the walk and the stable order put a node: side-effect tops first, merges next, the
// barrier quadruples last, every other node in between.
enum class band { top, merge, ordinary, barrier };

band band_of(const DAGnodeT *N)
{
    if (N->type == DAGN_TYPE_SE_TOP)
        return band::top;
    if (N->type == DAGN_TYPE_MERGE)
        return band::merge;
    return is_barrier_quad(N) ? band::barrier : band::ordinary;
}

// The order of the block nearest to its own that every forward link between its ordinary nodes
// follows (links into merges and handler uses aside: those take their sources on the way into
// the block), with each call and the run of argument copies in front of it placed as one unit
// in their old order: of the units whose predecessors are placed, the one that came first goes
// next. False when the links between the units make a cycle, or go backward inside one.
bool stable_order(const PDGnodeT *P, const code_shape &shape, uint32_t n_ids, std::vector<DAGnodeT *> &out)
{
    constexpr uint32_t none = UINT32_MAX;
    const uint32_t n = P->n_dagn;
    out.clear();
    for (band b : {band::top, band::merge})
        for (uint32_t i = 0; i < n; i++)
            if (band_of(P->dagn_rpo[i]) == b)
                out.push_back(P->dagn_rpo[i]);
    // the ordinary nodes, by their old position; each one's unit, named by its first member
    std::vector<uint32_t> pos;
    std::vector<uint32_t> local(n_ids, none);
    for (uint32_t i = 0; i < n; i++)
        if (band_of(P->dagn_rpo[i]) == band::ordinary) {
            local[P->dagn_rpo[i]->id] = (uint32_t)pos.size();
            pos.push_back(i);
        }
    const uint32_t m = (uint32_t)pos.size();
    std::vector<uint32_t> unit(m);
    for (uint32_t k = 0; k < m; k++)
        unit[k] = k;
    for (const DoptArgumentCopy &c : shape.copies) {
        if (c.call == nullptr || c.call->pdgn != P || local[c.call->id] == none || local[c.copy->id] == none)
            continue;
        unit[local[c.call->id]] = std::min(unit[local[c.call->id]], local[c.copy->id]);
    }
    for (const DoptArgumentCopy &c : shape.copies)
        if (c.call != nullptr && c.call->pdgn == P && local[c.call->id] != none && local[c.copy->id] != none)
            unit[local[c.copy->id]] = unit[local[c.call->id]];
    std::vector<uint32_t> preds(m, 0);
    std::vector<std::vector<uint32_t>> succs(m);
    bool inside_backward = false;
    for (uint32_t k = 0; k < m; k++)
        each_forward_link(P->dagn_rpo[pos[k]], true, [&](DAGlinkT *l) {
            DAGnodeT *M = l->to->dagn;
            if (M->pdgn != P || M->type == DAGN_TYPE_MERGE || M->type == DAGN_TYPE_EHUSE || local[M->id] == none)
                return;
            uint32_t j = local[M->id];
            if (unit[j] == unit[k]) {
                inside_backward |= j < k;
                return;
            }
            succs[unit[k]].push_back(unit[j]);
            preds[unit[j]]++;
        });
    if (inside_backward)
        return false;
    // units are named by their first member, so the smallest ready name came first
    std::vector<bool> placed(m, false);
    uint32_t n_placed = 0;
    for (;;) {
        uint32_t next = none;
        for (uint32_t u = 0; u < m && next == none; u++)
            if (unit[u] == u && !placed[u] && preds[u] == 0)
                next = u;
        if (next == none)
            break;
        placed[next] = true;
        for (uint32_t k = next; k < m; k++)
            if (unit[k] == next) {
                out.push_back(P->dagn_rpo[pos[k]]);
                n_placed++;
            }
        for (uint32_t v : succs[next])
            preds[v]--;
    }
    if (n_placed != m)
        return false;
    for (uint32_t i = 0; i < n; i++)
        if (band_of(P->dagn_rpo[i]) == band::barrier)
            out.push_back(P->dagn_rpo[i]);
    return true;
}

} // namespace

bool_t dopt_reorder_rpo_pdgn(PDGnodeT *P, DAGnodeT **work, BitvecT visited, DoptT *d, bool_t *kept)
{
    if (kept != nullptr)
        *kept = TRUE;
    uint32_t n = P->n_dagn, m = d->n_dagn;
    if (n == 0)
        return TRUE;
    if (work == nullptr)
        work = static_cast<DAGnodeT **>(dopt_alloc_temp(d, (size_t)m * sizeof(DAGnodeT *)));
    if (visited == nullptr)
        visited = dopt_alloc_bv_temp(d, m);
    if (work == nullptr || visited == nullptr)
        return FALSE;
    // the position of every node of P, kept in the work table as numbers
    uintptr_t *posn = reinterpret_cast<uintptr_t *>(work);
    for (uint32_t i = 0; i < n; i++)
        posn[P->dagn_rpo[i]->id] = i;
    bool consistent = true;
    for (uint32_t i = 0; i < n && consistent; i++) {
        DAGnodeT *N = P->dagn_rpo[i];
        each_forward_link(N, false, [&](DAGlinkT *l) {
            DAGnodeT *M = l->to->dagn;
            if (M->pdgn == P && posn[M->id] < i)
                consistent = false;
        });
    }
    if (consistent)
        return TRUE;
    const code_shape shape{dopt_argument_copies(P), handler_head(P->dagn_rpo, n)};
    memset(visited, 0, (size_t)DOPT_BV_WORDS(m) * 4u);
    uint32_t n_top = 0, n_merge = 0, n_ctrl = 0;
    for (uint32_t i = 0; i < n; i++) {
        DAGnodeT *N = P->dagn_rpo[i];
        if (N->type == DAGN_TYPE_SE_TOP)
            n_top++;
        else if (N->type == DAGN_TYPE_MERGE)
            n_merge++;
        else if (is_barrier_quad(N))
            n_ctrl++;
    }
    assert(n_top + n_merge + n_ctrl <= n);
    uint32_t n_ord = n - n_top - n_merge - n_ctrl;
    uint32_t at_ctrl = 0, at_merge = n_ctrl + n_ord, at_top = at_merge + n_merge;
    for (uint32_t i = n; i-- > 0;) {
        DAGnodeT *N = P->dagn_rpo[i];
        if (N->type == DAGN_TYPE_SE_TOP)
            work[at_top++] = N;
        else if (N->type == DAGN_TYPE_MERGE)
            work[at_merge++] = N;
        else if (is_barrier_quad(N))
            work[at_ctrl++] = N;
        else
            continue;
        DOPT_BV_SET(visited, N->id);
    }
    reorder_walk w{P, work, visited, n_ctrl, 0, m};
    for (uint32_t i = 0; i < n; i++)
        traverse(w, P->dagn_rpo[i]);
    assert(w.n_ord_sched == n_ord);
    std::vector<DAGnodeT *> order(work, work + n);
    std::reverse(order.begin(), order.end());
    // the walk may put a node between a call and its argument copies, or ahead of the handler's
    // head: the stable order then, and when that cannot keep them either the block stays as it was
    if (!shape.kept_by(order.data(), n) && (!stable_order(P, shape, m, order) || !shape.kept_by(order.data(), n))) {
        if (kept != nullptr)
            *kept = FALSE;
        return TRUE;
    }
    std::copy(order.begin(), order.end(), P->dagn_rpo);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Merge, external-definition, handler-use and side-effect top nodes

namespace {

bool two_word_tag(unsigned tp) { return tp == (TP_LONG << 4) && opc_table_type[TP_LONG].two_word != 0; }

// Sets the variable of argument `a`: class, type in tag form, index (the second word of a long
// at index + 1 and marked auxiliary).
void set_var_darg(DAGargT *a, unsigned mc, unsigned tp, uint32_t idx, uint32_t kind, DAGnodeT *n, uint32_t num)
{
    a->dagn = n;
    a->num = num;
    a->tag = (uint16_t)((mc & 0xFu) | (tp & 0xF0u));
    a->attr = (uint16_t)((a->attr & ~DARG_KIND_MASK) | (kind << DARG_KIND_SHIFT));
    if (mc == MC_ARGUMENT || mc == MC_RETURN || mc == 7u) {
        a->info.aidx.sidx = 0;
        a->info.aidx.uidx = (uint16_t)idx;
    } else {
        a->info.idx = idx;
    }
}

DAGnodeT *new_dagn(DoptT *d, uint16_t type, uint32_t n_dst, uint32_t n_src)
{
    DAGnodeT *n = static_cast<DAGnodeT *>(dopt_alloc_perm(d, sizeof(DAGnodeT)));
    if (n == nullptr)
        return nullptr;
    n->id = d->n_dagn++;
    n->type = type;
    if (n_dst > 0 && (n->dst = static_cast<DAGargT *>(dopt_alloc_perm(d, n_dst * sizeof(DAGargT)))) == nullptr)
        return nullptr;
    if (n_src > 0 && (n->src = static_cast<DAGargT *>(dopt_alloc_perm(d, n_src * sizeof(DAGargT)))) == nullptr)
        return nullptr;
    n->n_dst = n_dst;
    n->n_src = n_src;
    return n;
}

// A node whose destinations (and, with `with_src`, matching sources repeated `groups` times)
// all name one variable.
bool_t variable_node(DAGnodeT **ret, uint16_t type, unsigned mc, unsigned tp, uint32_t idx, uint32_t groups,
                     bool with_src, bool aux_all, DoptT *d)
{
    uint32_t k = (mc == MC_LOCAL || mc == MC_ARGUMENT) && two_word_tag(tp) && !aux_all ? 2u : 1u;
    DAGnodeT *n = new_dagn(d, type, k, with_src ? k * groups : 0);
    if (n == nullptr)
        return FALSE;
    for (uint32_t j = 0; j < k; j++) {
        set_var_darg(&n->dst[j], mc, tp, idx + j, DARG_KIND_DST, n, j);
        if (j == 1 || aux_all)
            n->dst[j].attr |= DARG_ATTR_AUX;
    }
    for (uint32_t s = 0; s < n->n_src; s++) {
        set_var_darg(&n->src[s], mc, tp, idx + s % k, DARG_KIND_SRC, n, s);
        if (s % k == 1 || aux_all)
            n->src[s].attr |= DARG_ATTR_AUX;
    }
    *ret = n;
    return TRUE;
}

} // namespace

bool_t dopt_generate_merge_dagn_correctly(DAGnodeT **merge, unsigned mc, unsigned tp, unsigned idx, unsigned n_src,
                                          DoptT *d)
{
    return variable_node(merge, DAGN_TYPE_MERGE, mc, tp, idx, n_src, true, false, d);
}

bool_t dopt_generate_merge_dagn(DAGnodeT **merge, DAGargT *dst, unsigned n_src, DoptT *d)
{
    assert(is_variable_darg(dst));
    unsigned mc = memclass_darg(dst);
    uint32_t idx = (mc == MC_LOCAL || mc == 13u) ? dst->info.idx : dst->info.aidx.uidx;
    bool aux = (dst->attr & DARG_ATTR_AUX) != 0;
    if (!variable_node(merge, DAGN_TYPE_MERGE, mc, dst->tag & 0xF0u, idx, n_src, true, aux, d))
        return FALSE;
    if (mc == MC_ARGUMENT) {
        DAGnodeT *m = *merge;
        for (uint32_t j = 0; j < m->n_dst; j++)
            m->dst[j].info.aidx.sidx = dst->info.aidx.sidx;
        for (uint32_t j = 0; j < m->n_src; j++)
            m->src[j].info.aidx.sidx = dst->info.aidx.sidx;
    }
    return TRUE;
}

bool_t dopt_generate_extdef_dagn(DAGnodeT **extdef, unsigned lvidx, uint16_t type, DoptT *d)
{
    return variable_node(extdef, DAGN_TYPE_EXTDEF, MC_LOCAL, type, lvidx, 1, false, false, d);
}

bool_t dopt_generate_ehuse_dagn(DAGnodeT **ehuse, unsigned lvidx, uint16_t type, DoptT *d)
{
    return variable_node(ehuse, DAGN_TYPE_EHUSE, MC_LOCAL, type, lvidx, 1, true, false, d);
}

bool_t dopt_generate_se_merge_dagn(unsigned short type, DAGnodeT **se_merge, DoptT *d)
{
    assert(type == DAGN_TYPE_SE_TOP || type == DAGN_TYPE_SE_BOTTOM);
    DAGnodeT *n = new_dagn(d, type, 0, 0);
    if (n == nullptr || !dopt_create_se(n, d))
        return FALSE;
    n->se->info.se_attr = DARG_SE_ATTR_BARRIER;
    *se_merge = n;
    return TRUE;
}

bool_t search_merge_dagn(const DAGargT *darg, const DAGnodeT *dagn)
{
    for (; dagn != nullptr; dagn = dagn->next)
        for (uint32_t k = 0; k < dagn->n_dst; k++)
            if (memclass_darg(&dagn->dst[k]) == memclass_darg(darg) &&
                (memclass_darg(darg) == MC_LOCAL ? dagn->dst[k].info.idx == darg->info.idx
                                                 : dagn->dst[k].info.aidx.uidx == darg->info.aidx.uidx))
                return TRUE;
    return FALSE;
}
