// Local slots of the value DAG: into single assignment (a slot per definition, uses following
// their flow links), out of it (one slot per group of values that meet at merges, copies where
// two members of a group would overwrite a value still read, ordering links inside a block) and
// the packing and dense renumbering of the slots that remain.
#include <cassert>
#include <cstring>
#include <initializer_list>

#include "dopt.h"

namespace {

bool long_two_word() { return opc_table_type[TP_LONG].two_word != 0; }

bool is_local_copy(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr)
        return false;
    uint32_t opc = Get_OPC(*n->cattr);
    return opc < N_OPC_QUADRUPLE && IS_QUADRUPLE_XLOCALCOPY(opc);
}

bool is_join_node(const DAGnodeT *n) { return n->type == DAGN_TYPE_MERGE || n->type == DAGN_TYPE_EHUSE; }

bool is_long_word(const DAGargT *a) { return is_variable_darg(a) && type_darg(a) == TP_LONG && long_two_word(); }

uint32_t slot_of(const DAGargT *a) { return a->info.idx; }
void set_slot(DAGargT *a, uint32_t s) { a->info.idx = s; }

template <typename F> void each_flow_succ(DAGargT *a, F f)
{
    for (DAGlinkT *l = a->succ; l != nullptr; l = l->next)
        if (l->type == DAGL_TYPE_FLOW)
            f(l);
}

uint32_t count_flow_succ(DAGargT *a)
{
    uint32_t k = 0;
    each_flow_succ(a, [&](DAGlinkT *) { k++; });
    return k;
}

// Every DAG node in control-flow order and node order.
template <typename F> void each_dagn(DoptT *d, F f)
{
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *p = d->cfgn_rpo[i];
        for (uint32_t k = 0; k < p->n_dagn; k++)
            f(p->dagn_rpo[k]);
    }
}

// The slot number must stay within the method record's 16-bit count.
bool room_for(const DoptT *d, uint32_t slots) { return (uint32_t)d->minfo->nlocals + slots < 0xFFF0u; }

bool two_slots(unsigned tp) { return tp < N_OPC_TABLE_TYPE && opc_table_type[tp].two_word != 0; }

struct components {
    DAGargT ***cc;
    uint32_t *n_cc;
    uint32_t count;
};

// Collects the component of every walk start `starts` admits, in control-flow and node order.
template <typename Starts>
bool collect_components(DoptT *d, BitvecT visited, DAGargT **work, components &c, Starts starts)
{
    c.cc = static_cast<DAGargT ***>(dopt_alloc_temp(d, (size_t)2 * d->n_dagn * sizeof(DAGargT **) + 4));
    c.n_cc = static_cast<uint32_t *>(dopt_alloc_temp(d, (size_t)2 * d->n_dagn * sizeof(uint32_t) + 4));
    c.count = 0;
    if (c.cc == nullptr || c.n_cc == nullptr)
        return false;
    bool ok = true;
    each_dagn(d, [&](DAGnodeT *n) {
        for (uint32_t k = 0; k < n->n_dst && ok; k++) {
            if (!starts(n, &n->dst[k]))
                continue;
            uint32_t m = 0;
            dopt_find_merged_value_trav(&n->dst[k], visited, work, &m, d);
            if (m == 0)
                continue;
            DAGargT **copy = static_cast<DAGargT **>(dopt_alloc_temp(d, (size_t)m * sizeof(DAGargT *)));
            if (copy == nullptr) {
                ok = false;
                return;
            }
            memcpy(copy, work, (size_t)m * sizeof(DAGargT *));
            c.cc[c.count] = copy;
            c.n_cc[c.count++] = m;
        }
    });
    return ok;
}

// Writes `slot` into a definition and every use its flow links reach.
void rename_def(DAGargT *def, uint32_t slot)
{
    set_slot(def, slot);
    each_flow_succ(def, [&](DAGlinkT *l) {
        assert(is_local_var_darg(l->to));
        set_slot(l->to, slot);
    });
}

} // namespace

// ---------------------------------------------------------------------------------------
// Use predicates and the component walk

bool_t is_used_as_long_operand_darg(DAGargT *a)
{
    bool r = false;
    each_flow_succ(a, [&](DAGlinkT *l) { r = r || (is_variable_darg(l->to) && type_darg(l->to) == TP_LONG); });
    return r;
}

bool_t is_used_via_backward_darg(DAGargT *a, DoptT *)
{
    assert(get_kind_darg(a) == DARG_KIND_DST);
    bool r = false;
    each_flow_succ(a, [&](DAGlinkT *l) { r = r || (l->attr & DAGL_ATTR_BACKWARD) != 0; });
    return r;
}

bool_t is_used_by_merge_darg(DAGargT *a, DoptT *)
{
    assert(get_kind_darg(a) == DARG_KIND_DST);
    bool r = false;
    each_flow_succ(a, [&](DAGlinkT *l) { r = r || l->to->dagn->type == DAGN_TYPE_MERGE; });
    return r;
}

bool_t is_used_by_ehuse_darg(DAGargT *a, DoptT *)
{
    assert(get_kind_darg(a) == DARG_KIND_DST);
    bool r = false;
    each_flow_succ(a, [&](DAGlinkT *l) { r = r || l->to->dagn->type == DAGN_TYPE_EHUSE; });
    return r;
}

bool_t is_used_across_interval_darg(DAGargT *a, DoptT *)
{
    assert(get_kind_darg(a) == DARG_KIND_DST);
    PDGnodeT *home = a->dagn->pdgn;
    bool r = false;
    each_flow_succ(a, [&](DAGlinkT *l) {
        PDGnodeT *p = l->to->dagn->pdgn;
        r = r || (p != nullptr && home != nullptr && p->itvl != home->itvl);
    });
    return r;
}

void dopt_find_merged_value_trav(DAGargT *dst, BitvecT visited, DAGargT **work, uint32_t *n_dst, DoptT *d)
{
    DAGnodeT *N = dst->dagn;
    assert(dst->num < 2);
    uint32_t bit = N->id * 2 + dst->num;
    if (DOPT_BV_TEST(visited, bit))
        return;
    DOPT_BV_SET(visited, bit);
    work[(*n_dst)++] = dst;
    each_flow_succ(dst, [&](DAGlinkT *l) {
        DAGnodeT *M = l->to->dagn;
        if (is_join_node(M) && M->n_dst > 0)
            dopt_find_merged_value_trav(&M->dst[l->to->num % M->n_dst], visited, work, n_dst, d);
    });
    if (is_join_node(N) && N->n_dst > 0)
        for (uint32_t s = dst->num; s < N->n_src; s += N->n_dst)
            for (DAGlinkT *l = N->src[s].pred; l != nullptr; l = l->next)
                if (l->type == DAGL_TYPE_FLOW && get_kind_darg(l->to) == DARG_KIND_DST)
                    dopt_find_merged_value_trav(l->to, visited, work, n_dst, d);
    if (is_long_word(dst)) {
        if (dst->attr & DARG_ATTR_AUX) {
            if (dst->num != 0)
                dopt_find_merged_value_trav(&N->dst[dst->num - 1], visited, work, n_dst, d);
        } else if (dst->num + 1 < N->n_dst) {
            dopt_find_merged_value_trav(&N->dst[dst->num + 1], visited, work, n_dst, d);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Node editing used here

uint32_t dopt_alloc_local_variable(unsigned type, DoptT *d)
{
    MinfoT *m = d->minfo;
    uint32_t slot = m->nlocals, width = two_slots(type >> 4) ? 2 : 1;
    // a count wrapped past 16 bits would hand out the numbers of slots in use, and quadruples
    // naming slots past the count
    if (!room_for(d, width)) {
        d->attr |= DOPT_ATTR_OUT_OF_LOCALS;
        return slot - width;
    }
    m->nlocals = (uint16_t)(slot + width);
    return slot;
}

bool_t dopt_shorten_dag_link(DAGargT *dst, DoptT *d)
{
    DAGlinkT *P = nullptr, *S = nullptr;
    auto keep = [&](DAGlinkT *&list, DAGlinkT *l) {
        DAGlinkT *r = static_cast<DAGlinkT *>(dopt_alloc_temp(d, sizeof(DAGlinkT)));
        if (r == nullptr)
            return false;
        *r = *l;
        r->next = list;
        list = r;
        return true;
    };
    while (dst->pred != nullptr) {
        DAGlinkT *l = dst->pred;
        if (!keep(P, l) || !dopt_disconnect_dag_link(l->to, dst, l->type, d))
            return FALSE;
    }
    for (DAGlinkT *l = dst->succ; l != nullptr;) {
        DAGlinkT *next = l->next;
        if (l->type == DAGL_TYPE_OUT && (!keep(S, l) || !dopt_disconnect_dag_link(dst, l->to, l->type, d)))
            return FALSE;
        l = next;
    }
    for (DAGlinkT *p = P; p != nullptr; p = p->next)
        for (DAGlinkT *s = S; s != nullptr; s = s->next)
            if (!dopt_connect_dag_link(p->to, s->to, p->type, ((p->attr | s->attr) & DAGL_ATTR_BACKWARD) ? TRUE : FALSE, d))
                return FALSE;
    return TRUE;
}

bool_t dopt_create_move_dagn(DAGargT *dst, DAGargT *src, DAGnodeT **move, DoptT *d)
{
    assert(type_darg(dst) == type_darg(src));
    uint32_t k = is_long_word(dst) && !(dst->attr & DARG_ATTR_AUX) ? 2u : 1u;
    DAGnodeT *n = static_cast<DAGnodeT *>(dopt_alloc_perm(d, sizeof(DAGnodeT)));
    CattrT *cell = static_cast<CattrT *>(dopt_alloc_perm(d, sizeof(CattrT)));
    CattrT q = static_cast<CattrT>(dopt_alloc_code(d, sizeof(codeattribute)));
    DAGargT *args = static_cast<DAGargT *>(dopt_alloc_perm(d, 2 * k * sizeof(DAGargT)));
    if (n == nullptr || cell == nullptr || q == nullptr || args == nullptr)
        return FALSE;
    memset(q, 0, sizeof(codeattribute));
    unsigned tp = (dst->attr & DARG_ATTR_AUX) ? (unsigned)TP_INT : type_darg(dst);
    q->attr = opc_table_type[tp].xmove;
    QUAD(q).tag_opc = TAG_OPC_EXCEPTION_FREE;
    *cell = q;
    n->id = d->n_dagn++;
    n->type = DAGN_TYPE_QUAD;
    n->cattr = cell;
    n->dst = args;
    n->src = args + k;
    n->n_dst = n->n_src = k;
    for (uint32_t j = 0; j < k; j++) {
        DAGargT *D = &n->dst[j], *S = &n->src[j];
        D->tag = (uint16_t)((dst->tag & ~0xF0u) | ((k == 1 ? tp : type_darg(dst)) << 4));
        D->attr = (uint16_t)((DARG_KIND_DST << DARG_KIND_SHIFT) | ((j == 1 || (dst->attr & DARG_ATTR_AUX)) ? DARG_ATTR_AUX : 0));
        D->info = dst->info;
        D->info.idx += j;
        S->tag = (uint16_t)((src->tag & ~0xF0u) | ((k == 1 ? tp : type_darg(src)) << 4));
        S->attr = (uint16_t)((DARG_KIND_SRC << DARG_KIND_SHIFT) | ((j == 1 || (src->attr & DARG_ATTR_AUX)) ? DARG_ATTR_AUX : 0));
        S->info = src->info;
        S->info.idx += j;
        D->dagn = S->dagn = n;
        D->num = S->num = j;
    }
    *move = n;
    return TRUE;
}

bool_t dopt_insert_dagn_into_pdgn(DAGnodeT *dagn_list, unsigned idx, PDGnodeT *pdgn, DoptT *d)
{
    uint32_t k = 0;
    for (DAGnodeT *x = dagn_list; x != nullptr; x = x->next)
        k++;
    if (!dopt_require_dagn_table_pdgn(pdgn, pdgn->n_dagn + k, d))
        return FALSE;
    assert(idx <= pdgn->n_dagn);
    memmove(&pdgn->dagn_rpo[idx + k], &pdgn->dagn_rpo[idx], (pdgn->n_dagn - idx) * sizeof(DAGnodeT *));
    uint32_t at = idx;
    for (DAGnodeT *x = dagn_list; x != nullptr; x = x->next) {
        x->pdgn = pdgn;
        pdgn->dagn_rpo[at++] = x;
    }
    pdgn->n_dagn += k;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Into single assignment

namespace {

bool refuse(DoptT *d)
{
    d->attr |= DOPT_ATTR_SSA_REFUSED;
    return true;
}

// A merge source that no definition reaches takes the value the slot holds where the method
// starts; a fresh slot for the merge would lose it.
bool has_entry_value(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_MERGE || n->n_dst == 0 || !is_local_var_darg(&n->dst[0]))
        return false;
    for (uint32_t s = 0; s < n->n_src; s++)
        if (n->src[s].pred == nullptr)
            return true;
    return false;
}

} // namespace

bool_t dopt_enssa_dag(DoptT *d)
{
    MinfoT *m = d->minfo;
    uint32_t nlocals = m->nlocals;
    if (d->n_cfgn == 0 || d->n_dagn == 0 || nlocals == 0)
        return TRUE;
    dopt_clear_temp(d);
    uint32_t N = d->n_dagn;
    BitvecT visited = dopt_alloc_bv_temp(d, 2 * N);
    DAGargT **work = static_cast<DAGargT **>(dopt_alloc_temp(d, (size_t)2 * N * sizeof(DAGargT *)));
    uint32_t *cc_dagn = static_cast<uint32_t *>(dopt_alloc_temp(d, (size_t)N * sizeof(uint32_t)));
    DAGnodeT **extdef_lvidx = static_cast<DAGnodeT **>(dopt_alloc_temp(d, (size_t)nlocals * sizeof(DAGnodeT *)));
    DAGnodeT **localcopy_lvidx = static_cast<DAGnodeT **>(dopt_alloc_temp(d, (size_t)nlocals * sizeof(DAGnodeT *)));
    if (visited == nullptr || work == nullptr || cc_dagn == nullptr || extdef_lvidx == nullptr ||
        localcopy_lvidx == nullptr)
        return FALSE;
    components c{};
    if (!collect_components(d, visited, work, c, [](DAGnodeT *n, DAGargT *) {
            return is_join_node(n) && n->n_dst > 0 && is_local_var_darg(&n->dst[0]);
        }))
        return FALSE;
    const uint32_t none = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < N; i++)
        cc_dagn[i] = none;
    for (uint32_t k = 0; k < c.count; k++)
        for (uint32_t j = 0; j < c.n_cc[k]; j++)
            cc_dagn[c.cc[k][j]->dagn->id] = k;
    bool entry_value = false;
    uint32_t slots = 0;
    each_dagn(d, [&](DAGnodeT *n) {
        if (n->type == DAGN_TYPE_EXTDEF)
            for (uint32_t k = 0; k < n->n_dst; k++)
                if (slot_of(&n->dst[k]) < nlocals)
                    extdef_lvidx[slot_of(&n->dst[k])] = n;
        if (is_local_copy(n))
            for (uint32_t k = 0; k < n->n_dst; k++)
                if (is_local_var_darg(&n->dst[k]) && slot_of(&n->dst[k]) < nlocals)
                    localcopy_lvidx[slot_of(&n->dst[k])] = n;
        entry_value = entry_value || has_entry_value(n);
        if ((n->type == DAGN_TYPE_QUAD && !is_local_copy(n)) || n->type == DAGN_TYPE_MERGE)
            slots += 2 * n->n_dst;
    });
    for (uint32_t s = 0; s < nlocals; s++) {
        DAGnodeT *x = extdef_lvidx[s], *y = localcopy_lvidx[s];
        if (x != nullptr && y != nullptr && (cc_dagn[x->id] == none || cc_dagn[x->id] != cc_dagn[y->id]))
            return refuse(d) ? TRUE : FALSE;
    }
    if (entry_value || !room_for(d, slots))
        return refuse(d) ? TRUE : FALSE;
    bool ok = true, refused = false;
    each_dagn(d, [&](DAGnodeT *n) {
        if (!ok || refused)
            return;
        if ((n->type != DAGN_TYPE_QUAD && n->type != DAGN_TYPE_MERGE) || is_local_copy(n))
            return;
        uint32_t long_slot = 0;
        for (uint32_t k = 0; k < n->n_dst; k++) {
            DAGargT *a = &n->dst[k];
            if (!is_local_var_darg(a))
                continue;
            if (type_darg(a) == TP_INT && is_used_as_long_operand_darg(a)) {
                refused = true;
                return;
            }
            uint32_t slot;
            if (is_long_word(a)) {
                assert(k < 2);
                if (k == 0) {
                    slot = long_slot = dopt_alloc_local_variable(TP_LONG << 4, d);
                } else {
                    assert(a->attr & DARG_ATTR_AUX);
                    slot = long_slot + 1;
                }
            } else {
                slot = dopt_alloc_local_variable(a->tag & 0xF0u, d);
            }
            rename_def(a, slot);
            if (!dopt_shorten_dag_link(a, d)) {
                ok = false;
                return;
            }
        }
    });
    if (!ok)
        return FALSE;
    if (refused)
        return refuse(d) ? TRUE : FALSE;
    d->attr |= DOPT_ATTR_IN_SSA;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Out of single assignment

namespace {

bool is_barrier(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr)
        return false;
    CattrT q = *n->cattr;
    uint32_t opc = Get_OPC(q);
    if (opc == OPC_OTHER && Get_OTHERS_OP(q) != OTHERS_OP_RETURN && Get_OTHERS_OP(q) != OTHERS_OP_RET)
        return false;
    return (dopt_opc_info(opc) & 0x20u) != 0 || opc == 213 || opc == 214;
}

struct dessa_state {
    DoptT *d;
    uint32_t n_entry;        // node count at entry: ids past it are copies made here
    uint32_t *rpo_num_pdgn;
    uint32_t *rpo_dagn;
    BitvecT *reachable_dagn; // per node id
    BitvecT req_reachable;
    BitvecT cc_dagn;
    DAGargT ***def_idx;      // per PDG node id, lazily
    uint32_t nlocals;
};

bool row_has(const dessa_state &s, const DAGnodeT *x, const DAGnodeT *y)
{
    BitvecT r = x->id < s.n_entry ? s.reachable_dagn[x->id] : nullptr;
    assert(r != nullptr);
    return r != nullptr && DOPT_BV_TEST(r, s.rpo_dagn[y->id]);
}

// Whether member i comes before member j.
bool cc_before(const dessa_state &s, DAGargT *a, DAGargT *b)
{
    PDGnodeT *pa = a->dagn->pdgn, *pb = b->dagn->pdgn;
    if (s.rpo_num_pdgn[pa->id] != s.rpo_num_pdgn[pb->id])
        return s.rpo_num_pdgn[pa->id] < s.rpo_num_pdgn[pb->id];
    uint16_t ta = a->dagn->type, tb = b->dagn->type;
    for (uint16_t t : {(uint16_t)DAGN_TYPE_EHUSE, (uint16_t)DAGN_TYPE_MERGE}) {
        if (ta == t && tb == DAGN_TYPE_QUAD)
            return true;
        if (ta == DAGN_TYPE_QUAD && tb == t)
            return false;
    }
    if (a != b && row_has(s, a->dagn, b->dagn))
        return false;
    if (a == b)
        return false;
    return row_has(s, b->dagn, a->dagn);
}

void qsort_cc(const dessa_state &s, DAGargT **v, int32_t from, int32_t to)
{
    if (to <= from)
        return;
    int32_t i = from - 1, j = to + 1;
    for (;;) {
        do
            j--;
        while (cc_before(s, v[from], v[j]));
        do
            i++;
        while (cc_before(s, v[i], v[from]));
        if (j > i) {
            DAGargT *t = v[i];
            v[i] = v[j];
            v[j] = t;
        } else {
            break;
        }
    }
    qsort_cc(s, v, from, j);
    qsort_cc(s, v, j + 1, to);
}

// The rows of the nodes of one PDG node: own position and every in-node node it is reached from.
bool make_rows(dessa_state &s, PDGnodeT *P, uint32_t max_n)
{
    DoptT *d = s.d;
    uint32_t n = P->n_dagn, W = DOPT_BV_WORDS(max_n);
    BitvecT *rows = static_cast<BitvecT *>(dopt_alloc_temp(d, (size_t)n * sizeof(BitvecT) + 4));
    if (rows == nullptr)
        return false;
    for (uint32_t k = 0; k < n; k++) {
        s.rpo_dagn[P->dagn_rpo[k]->id] = k;
        if ((rows[k] = dopt_alloc_bv_temp(d, max_n)) == nullptr)
            return false;
    }
    for (uint32_t k = 0; k < n; k++) {
        DAGnodeT *X = P->dagn_rpo[k];
        DOPT_BV_SET(rows[k], k);
        auto take_from = [&](DAGlinkT *l, bool any_type) {
            if ((l->attr & DAGL_ATTR_BACKWARD) || (!any_type && l->type != DAGL_TYPE_FLOW))
                return;
            DAGnodeT *Y = l->to->dagn;
            if (Y->pdgn != P || Y->id >= s.n_entry || Y == X)
                return;
            BitvecT r = rows[s.rpo_dagn[Y->id]];
            for (uint32_t w = 0; w < W; w++)
                rows[k][w] |= r[w];
        };
        for (uint32_t j = 0; j < X->n_src; j++)
            for (DAGlinkT *l = X->src[j].pred; l != nullptr; l = l->next)
                take_from(l, false);
        if (X->se != nullptr)
            for (DAGlinkT *l = X->se->pred; l != nullptr; l = l->next)
                take_from(l, true);
        if (is_barrier(X))
            for (uint32_t w = 0; w < W; w++)
                rows[k][w] = 0xFFFFFFFFu;
    }
    for (uint32_t k = 0; k < n; k++) {
        DAGnodeT *X = P->dagn_rpo[k];
        if (X->id < s.n_entry && DOPT_BV_TEST(s.cc_dagn, X->id))
            s.reachable_dagn[X->id] = rows[k];
    }
    return true;
}

DAGargT **def_row(dessa_state &s, PDGnodeT *P, bool make)
{
    if (s.def_idx[P->id] == nullptr && make)
        s.def_idx[P->id] = static_cast<DAGargT **>(dopt_alloc_temp(s.d, (size_t)s.nlocals * sizeof(DAGargT *)));
    return s.def_idx[P->id];
}

bool interferes(const dessa_state &s, DAGargT *use, DAGargT *def)
{
    PDGnodeT *pu = use->dagn->pdgn, *pd = def->dagn->pdgn;
    if (pu == pd)
        return row_has(s, use->dagn, def->dagn);
    if (use->dagn->type == DAGN_TYPE_MERGE)
        return false;
    return DOPT_BV_TEST(s.d->fwd_reach_tbl[pu->id], pd->id);
}

// One member: the nearest earlier definition of its slot up the dominator tree, the copies its
// reads need and the ordering links inside the member's block.
bool order_member(dessa_state &s, DAGargT *def)
{
    DoptT *d = s.d;
    PDGnodeT *P = def->dagn->pdgn;
    uint32_t slot = slot_of(def);
    DAGargT *prev = nullptr;
    for (PDGnodeT *x = P; x != nullptr && prev == nullptr; x = x->dom_parent) {
        DAGargT **row = def_row(s, x, false);
        if (row != nullptr && slot < s.nlocals)
            prev = row[slot];
    }
    DAGargT **own = def_row(s, P, true);
    if (own == nullptr)
        return false;
    if (slot < s.nlocals)
        own[slot] = def;
    if (prev == nullptr)
        return true;
    DAGnodeT *copy = nullptr;
    for (DAGlinkT *l = prev->succ, *next; l != nullptr; l = next) {
        next = l->next;
        if (l->type != DAGL_TYPE_FLOW || (l->attr & DAGL_ATTR_BACKWARD))
            continue;
        DAGargT *use = l->to;
        if (use->dagn->id >= s.n_entry || use->dagn == def->dagn)
            continue;
        if (interferes(s, use, def)) {
            // a word of a long value read past its redefinition: the method is left as it was
            if (is_long_word(use) || two_slots(type_darg(use))) {
                if (!(d->attr & DOPT_ATTR_SSA_REFUSED))
                    dopt_history_passed_over(d->minfo, "leaving single assignment: a long word read past its redefinition");
                d->attr |= DOPT_ATTR_SSA_REFUSED;
                continue;
            }
            if (copy == nullptr) {
                if (!dopt_create_move_dagn(use, use, &copy, d))
                    return false;
                set_slot(&copy->dst[0], dopt_alloc_local_variable(use->tag & 0xF0u, d));
                set_slot(&copy->src[0], slot_of(prev));
                PDGnodeT *pp = prev->dagn->pdgn;
                uint32_t at = 0;
                while (at < pp->n_dagn && pp->dagn_rpo[at] != prev->dagn)
                    at++;
                if (!dopt_insert_dagn_into_pdgn(copy, at + 1, pp, d))
                    return false;
                pp->attr |= PDGN_ATTR_REORDER;
                if (!dopt_connect_dag_link(prev, &copy->src[0], DAGL_TYPE_FLOW, FALSE, d))
                    return false;
            }
            if (!dopt_disconnect_dag_link(prev, use, DAGL_TYPE_FLOW, d) || !dopt_remove_darg(use, d) ||
                !dopt_connect_dag_link(&copy->dst[0], use, DAGL_TYPE_FLOW, FALSE, d))
                return false;
            set_slot(use, slot_of(&copy->dst[0]));
            use = &copy->src[0];
        }
        if (use->dagn->pdgn == P && !dopt_is_connected_dag_link(use, def, DAGL_TYPE_ANTI, FALSE, d)) {
            if (!dopt_connect_dag_link(use, def, DAGL_TYPE_ANTI, FALSE, d))
                return false;
            P->attr |= PDGN_ATTR_REORDER;
        }
    }
    if (prev->dagn->pdgn == P && !dopt_is_connected_dag_link(prev, def, DAGL_TYPE_OUT, FALSE, d)) {
        if (!dopt_connect_dag_link(prev, def, DAGL_TYPE_OUT, FALSE, d))
            return false;
        P->attr |= PDGN_ATTR_REORDER;
    }
    return true;
}

} // namespace

bool_t dopt_dessa_dag(DoptT *d)
{
    if (d->n_dagn == 0 || d->n_pdgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    dessa_state s{};
    s.d = d;
    s.n_entry = d->n_dagn;
    uint32_t N = d->n_dagn;
    uint32_t max_n = 0;
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        if (d->cfgn_rpo[i]->n_dagn > max_n)
            max_n = d->cfgn_rpo[i]->n_dagn;
    if (max_n == 0)
        return TRUE;
    BitvecT visited = dopt_alloc_bv_temp(d, 2 * N);
    DAGargT **work = static_cast<DAGargT **>(dopt_alloc_temp(d, (size_t)2 * N * sizeof(DAGargT *)));
    s.rpo_num_pdgn = static_cast<uint32_t *>(dopt_alloc_temp(d, (size_t)d->n_pdgn * 4u));
    s.rpo_dagn = static_cast<uint32_t *>(dopt_alloc_temp(d, (size_t)N * 4u));
    s.reachable_dagn = static_cast<BitvecT *>(dopt_alloc_temp(d, (size_t)N * sizeof(BitvecT)));
    s.req_reachable = dopt_alloc_bv_temp(d, d->n_pdgn);
    s.cc_dagn = dopt_alloc_bv_temp(d, N);
    BitvecT def_pdgn = dopt_alloc_bv_temp(d, d->n_pdgn);
    // blocks holding a definition of some component and a read of some component: components
    // that share a slot meet there when the definitions are ordered
    BitvecT any_def = dopt_alloc_bv_temp(d, d->n_pdgn);
    BitvecT any_use = dopt_alloc_bv_temp(d, d->n_pdgn);
    if (visited == nullptr || work == nullptr || s.rpo_num_pdgn == nullptr || s.rpo_dagn == nullptr ||
        s.reachable_dagn == nullptr || s.req_reachable == nullptr || s.cc_dagn == nullptr || def_pdgn == nullptr ||
        any_def == nullptr || any_use == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        s.rpo_num_pdgn[d->cfgn_rpo[i]->id] = i;
    components c{};
    if (!collect_components(d, visited, work, c, [&](DAGnodeT *n, DAGargT *a) {
            return is_local_var_darg(a) && (is_join_node(n) || is_used_via_backward_darg(a, d));
        }))
        return FALSE;
    // one slot per component
    for (uint32_t k = 0; k < c.count; k++) {
        DAGargT **v = c.cc[k];
        uint32_t n = c.n_cc[k];
        bool is_long = false;
        for (uint32_t j = 0; j < n; j++)
            is_long = is_long || is_long_word(v[j]);
        unsigned type = is_long ? (TP_LONG << 4) : (v[0]->tag & 0xF0u);
        uint32_t slot = 0;
        bool found = false;
        for (uint32_t j = 0; j < n && !found; j++) {
            DAGargT *a = v[j];
            if ((a->attr & DARG_ATTR_AUX) || !(is_local_copy(a->dagn) || a->dagn->type == DAGN_TYPE_EXTDEF))
                continue;
            found = true;
            slot = slot_of(a) - (is_long && type_darg(a) != TP_LONG ? 1 : 0);
        }
        if (!found)
            slot = dopt_alloc_local_variable(type, d);
        memset(def_pdgn, 0, DOPT_BV_WORDS(d->n_pdgn) * 4u);
        for (uint32_t j = 0; j < n; j++) {
            DAGargT *a = v[j];
            uint32_t own = slot + (is_long && ((a->attr & DARG_ATTR_AUX) || type_darg(a) != TP_LONG) ? 1 : 0);
            PDGnodeT *p = a->dagn->pdgn;
            if (DOPT_BV_TEST(def_pdgn, p->id))
                DOPT_BV_SET(s.req_reachable, p->id);
            DOPT_BV_SET(def_pdgn, p->id);
            DOPT_BV_SET(any_def, p->id);
            DOPT_BV_SET(s.cc_dagn, a->dagn->id);
            set_slot(a, own);
            each_flow_succ(a, [&](DAGlinkT *l) {
                assert(is_local_var_darg(l->to));
                set_slot(l->to, own);
                DOPT_BV_SET(s.cc_dagn, l->to->dagn->id);
                DOPT_BV_SET(any_use, l->to->dagn->pdgn->id);
                if (DOPT_BV_TEST(def_pdgn, l->to->dagn->pdgn->id))
                    DOPT_BV_SET(s.req_reachable, l->to->dagn->pdgn->id);
            });
        }
        for (uint32_t j = 0; j < n; j++)
            each_flow_succ(v[j], [&](DAGlinkT *l) {
                if (DOPT_BV_TEST(def_pdgn, l->to->dagn->pdgn->id))
                    DOPT_BV_SET(s.req_reachable, l->to->dagn->pdgn->id);
            });
    }
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        bool needed = DOPT_BV_TEST(s.req_reachable, P->id) ||
                      (DOPT_BV_TEST(any_def, P->id) && DOPT_BV_TEST(any_use, P->id));
        if (needed && !make_rows(s, P, max_n))
            return FALSE;
    }
    s.nlocals = d->minfo->nlocals;
    if (s.nlocals > 0) {
        s.def_idx = static_cast<DAGargT ***>(dopt_alloc_temp(d, (size_t)d->n_pdgn * sizeof(DAGargT **)));
        if (s.def_idx == nullptr)
            return FALSE;
        for (uint32_t k = 0; k < c.count; k++) {
            if (c.n_cc[k] >= 2)
                qsort_cc(s, c.cc[k], 0, (int32_t)c.n_cc[k] - 1);
            for (uint32_t j = 0; j < c.n_cc[k]; j++)
                if (!order_member(s, c.cc[k][j]))
                    return FALSE;
        }
        DAGnodeT **w2 = static_cast<DAGnodeT **>(dopt_alloc_temp(d, (size_t)d->n_dagn * sizeof(DAGnodeT *)));
        BitvecT v2 = dopt_alloc_bv_temp(d, d->n_dagn);
        if (w2 == nullptr || v2 == nullptr)
            return FALSE;
        for (uint32_t i = 0; i < d->n_cfgn; i++) {
            PDGnodeT *P = d->cfgn_rpo[i];
            if (!(P->attr & PDGN_ATTR_REORDER))
                continue;
            bool_t kept = TRUE;
            if (!dopt_reorder_rpo_pdgn(P, w2, v2, d, &kept))
                return FALSE;
            P->attr &= (uint16_t)~PDGN_ATTR_REORDER;
            // the slots chosen need an order of the block that would part a call from its
            // argument copies or put something ahead of a handler's head: the method is left
            // as it was
            if (!kept) {
                if (!(d->attr & DOPT_ATTR_SSA_REFUSED))
                    dopt_history_passed_over(d->minfo, "leaving single assignment: no block order keeps the argument copies by their call");
                d->attr |= DOPT_ATTR_SSA_REFUSED;
            }
        }
    }
    dopt_clear_temp(d);
    d->attr &= ~DOPT_ATTR_IN_SSA;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// The temporary-local pool and shrinking

bool_t dopt_define_local_variable(DAGargT *dst, LvarT **ret, DoptT *d)
{
    unsigned want = dst->tag & 0xF0u;
    // a reference and an int do not share a slot: the register that holds one where the other
    // takes the slot would go through the frame at the change
    auto word_like = [](unsigned t) { return t == (TP_INT << 4) || t == (TP_EADDRESS << 4); };
    LvarT *found = nullptr;
    for (LvarT **p = &d->lvar_top; *p != nullptr; p = &(*p)->next) {
        unsigned have = (*p)->type;
        if (have == want || (word_like(want) && word_like(have))) {
            found = *p;
            *p = found->next;
            found->next = nullptr;
            break;
        }
    }
    if (found == nullptr) {
        found = static_cast<LvarT *>(dopt_alloc_perm(d, sizeof(LvarT)));
        if (found == nullptr)
            return FALSE;
        found->idx = dopt_alloc_local_variable(want, d);
        found->type = (uint16_t)want;
        if (want == (TP_DOUBLE << 4) || want == (TP_FLOAT << 4))
            d->n_fp_temp_var++;
        else
            d->n_int_temp_var++;
    }
    found->n_ref = count_flow_succ(dst);
    if (is_long_word(dst) && !(dst->attr & DARG_ATTR_AUX)) {
        DAGargT *second = dst + 1;
        assert(second->attr & DARG_ATTR_AUX);
        found->n_ref += count_flow_succ(second);
    }
    *ret = found;
    return TRUE;
}

void dopt_use_local_variable(DAGargT *src, LvarT *lvar, DoptT *d)
{
    if (lvar->n_ref > 0)
        lvar->n_ref--;
    if (lvar->n_ref != 0)
        return;
    DAGnodeT *n = src->dagn;
    if (n->type == DAGN_TYPE_QUAD && n->cattr != nullptr && Get_OPC(*n->cattr) == OPC_SYNCEXIT)
        return;
    lvar->next = d->lvar_top;
    d->lvar_top = lvar;
}

namespace {

bool stays_put(DAGargT *a, DoptT *d)
{
    return is_used_by_ehuse_darg(a, d) || is_used_across_interval_darg(a, d) || is_used_via_backward_darg(a, d);
}

bool pack(DoptT *d)
{
    dopt_clear_temp(d);
    uint32_t limit = (uint32_t)d->minfo->nlocals + 2 * d->n_dagn;
    LvarT **lvar_all = static_cast<LvarT **>(dopt_alloc_temp(d, (size_t)limit * sizeof(LvarT *)));
    if (lvar_all == nullptr)
        return false;
    d->lvar_top = nullptr;
    d->n_int_temp_var = d->n_fp_temp_var = 0;
    bool ok = true;
    each_dagn(d, [&](DAGnodeT *n) {
        if (!ok || n->type != DAGN_TYPE_QUAD || is_local_copy(n))
            return;
        // sources first: a value this node reads for the last time gives its slot back before
        // the node's definitions take theirs, so a definition can land in the slot of an operand
        // (the two-address form then needs no copy in front of the operation). The last source
        // gives its slot back first: the pool hands out the most recent slot, so a definition
        // takes its first operand's slot where that one dies, x = x op y, and the other operand
        // stays free to be read from memory by the operation itself.
        for (uint32_t k = n->n_src; k-- > 0;) {
            DAGargT *a = &n->src[k];
            if (!is_local_var_darg(a) || a->pred == nullptr)
                continue;
            DAGargT *def = a->pred->to;
            uint32_t s = slot_of(def);
            if (s < limit && lvar_all[s] != nullptr)
                dopt_use_local_variable(a, lvar_all[s], d);
            else if ((def->attr & DARG_ATTR_AUX) && s >= 1 && s - 1 < limit && lvar_all[s - 1] != nullptr)
                dopt_use_local_variable(a, lvar_all[s - 1], d);
            else
                assert(slot_of(a) == s);
        }
        for (uint32_t k = 0; k < n->n_dst; k++) {
            DAGargT *a = &n->dst[k];
            if (!is_local_var_darg(a) || (a->attr & DARG_ATTR_AUX) || is_used_by_merge_darg(a, d))
                continue;
            bool pair = is_long_word(a);
            if (pair) {
                if (k + 1 >= n->n_dst)
                    continue;
                DAGargT *b = &n->dst[k + 1];
                if (is_used_by_merge_darg(b, d) || stays_put(b, d))
                    continue;
            }
            if (stays_put(a, d))
                continue;
            LvarT *lv = nullptr;
            if (!dopt_define_local_variable(a, &lv, d)) {
                ok = false;
                return;
            }
            assert(lv->idx < limit);
            if (lv->idx >= limit) {
                ok = false;
                return;
            }
            lvar_all[lv->idx] = lv;
            rename_def(a, lv->idx);
            if (pair)
                rename_def(&n->dst[k + 1], lv->idx + 1);
        }
    });
    return ok;
}

bool wide_local(const DAGargT *a)
{
    return (is_long_word(a) && !(a->attr & DARG_ATTR_AUX)) || type_darg(a) == TP_DOUBLE;
}

bool shrink(DoptT *d)
{
    MinfoT *m = d->minfo;
    uint32_t n = m->nlocals;
    if (n == 0)
        return true;
    uint32_t args = m->mb != nullptr ? m->mb->args_size : 0;
    int32_t *map = static_cast<int32_t *>(dopt_alloc_temp(d, (size_t)(n + 1) * 4u));
    BitvecT used = dopt_alloc_bv_temp(d, n + 1), fixed = dopt_alloc_bv_temp(d, n + 1);
    if (map == nullptr || used == nullptr || fixed == nullptr)
        return false;
    each_dagn(d, [&](DAGnodeT *x) {
        for (uint32_t k = 0; k < x->n_src; k++) {
            DAGargT *a = &x->src[k];
            if (!is_local_var_darg(a) || slot_of(a) >= n)
                continue;
            DOPT_BV_SET(used, slot_of(a));
            if (wide_local(a) && slot_of(a) + 1 < n)
                DOPT_BV_SET(used, slot_of(a) + 1);
            // a value no definition of the graph reaches is where the method's entry put it
            if (a->pred == nullptr) {
                DOPT_BV_SET(fixed, slot_of(a));
                if (wide_local(a) && slot_of(a) + 1 < n)
                    DOPT_BV_SET(fixed, slot_of(a) + 1);
            }
        }
        for (uint32_t k = 0; k < x->n_dst; k++) {
            DAGargT *a = &x->dst[k];
            if (!is_local_var_darg(a) || slot_of(a) >= n)
                continue;
            uint32_t s = slot_of(a);
            DOPT_BV_SET(used, s);
            if (s < args) {
                DOPT_BV_SET(fixed, s);
                if (wide_local(a) && s + 1 < n)
                    DOPT_BV_SET(fixed, s + 1);
            }
            if (wide_local(a) && s + 1 < n)
                DOPT_BV_SET(used, s + 1);
        }
    });
    // a value from the entry in a slot past the arguments would meet the dense numbering: the
    // slots stay as they are
    for (uint32_t i = args; i < n; i++)
        if (DOPT_BV_TEST(fixed, i))
            return true;
    // without a shrink table the interpreter's locals enter at a transfer point in the slots of
    // the same numbers, which renumbering would move
    bool transfer_entry = false;
    each_dagn(d, [&](DAGnodeT *x) { transfer_entry = transfer_entry || x->type == DAGN_TYPE_EXTDEF; });
    if (transfer_entry && m->shrink_table == nullptr)
        return true;
    uint32_t counter = args;
    for (uint32_t i = 0; i < n; i++) {
        map[i] = -1;
        if (!DOPT_BV_TEST(used, i))
            continue;
        if (DOPT_BV_TEST(fixed, i))
            map[i] = (int32_t)i;
        else
            map[i] = (int32_t)counter++;
    }
    each_dagn(d, [&](DAGnodeT *x) {
        for (uint32_t k = 0; k < x->n_src; k++)
            if (is_local_var_darg(&x->src[k]) && slot_of(&x->src[k]) < n)
                set_slot(&x->src[k], (uint32_t)map[slot_of(&x->src[k])]);
        for (uint32_t k = 0; k < x->n_dst; k++)
            if (is_local_var_darg(&x->dst[k]) && slot_of(&x->dst[k]) < n)
                set_slot(&x->dst[k], (uint32_t)map[slot_of(&x->dst[k])]);
    });
    if (m->shrink_table != nullptr)
        for (uint32_t i = 0; i < m->nlocals_before_first_shrink; i++)
            if (m->shrink_table[i] != -1)
                m->shrink_table[i] = (uint32_t)m->shrink_table[i] < n ? map[m->shrink_table[i]] : -1;
    assert(counter <= n);
    if (counter < n)
        m->nlocals = (uint16_t)counter;
    return true;
}

} // namespace

bool_t dopt_shrink_dag(DoptT *d, bool_t do_pack, bool_t do_shrink)
{
    if (d->n_dagn == 0)
        return TRUE;
    // A method compiled for a transfer from the interpreter keeps its slots: the interpreter's
    // locals enter at the transfer point in the slots the entry reads, and a value packed into
    // a pooled slot there was read as null (a loop of a class initializer entered that way).
    if (d->minfo->method_attrib & MATTR_TRANSFER_POINT)
        return TRUE;
    if (do_pack && !pack(d))
        return FALSE;
    if (do_shrink && !shrink(d))
        return FALSE;
    dopt_clear_temp(d);
    return TRUE;
}
