// Array-load reuse: a load of an array element becomes a copy of an earlier load of the same
// element when the earlier one dominates it in the same loop and nothing in between may change
// the element. A store to an element of an array proved to be another object does not stand in
// the way (the proof may need a loop-invariant condition, which versions the loop); a store to an
// element of any other array, a write of memory other than a field, a field store not yet
// resolved (it may run a class initialiser), a monitor operation and a volatile read do.
#include <cassert>
#include <cstring>

#include "dopt.h"
#include "dopt_expr.h"
#include "jit_vm.h"

namespace {

typedef struct commoning_info_t {
    DAGnodeT *primary;
    DAGnodeT *secondary;
    DAGexpT *diff;
    struct commoning_info_t *next;
} ACinfoT;

uint32_t opc_of(const DAGnodeT *n)
{
    return n->type == DAGN_TYPE_QUAD && n->cattr != nullptr && *n->cattr != nullptr ? Get_OPC(*n->cattr) : 0xFFFFFFFFu;
}

bool has_opc_prop(const DAGnodeT *n, uint32_t prop)
{
    uint32_t opc = opc_of(n);
    return opc != 0xFFFFFFFFu && (dopt_opc_info(opc) & prop) != 0;
}

bool is_array_load(const DAGnodeT *n) { return has_opc_prop(n, OPCQ_ARRAY_LOAD) && n->n_src >= 2 && n->n_dst >= 1; }
bool is_array_store(const DAGnodeT *n) { return has_opc_prop(n, OPCQ_ARRAY_STORE) && n->n_src >= 1; }

// Operations after which no earlier load may be reused: monitor enter and exit (and the
// operations ordered like them), and reads of volatile or unresolved fields.
bool is_ordering_point(const DAGnodeT *n)
{
    uint32_t opc = opc_of(n);
    if (opc == OPC_SYNCENTER || opc == OPC_SYNCEXIT || opc == 52)
        return true;
    if (!has_opc_prop(n, OPCQ_GETFIELD | OPCQ_GETSTATIC))
        return false;
    CattrT q = *n->cattr;
    return Is_UnResolve(q) || q->u2.fb == nullptr || (q->u2.fb->access & ACC_VOLATILE) != 0;
}

// The position of a backward walk over the method in visiting order.
struct scan_pos {
    uint32_t cfgn;   // index in cfgn_rpo
    uint32_t dagn;   // index in that node's dagn_rpo of the next node to look at, plus 1
};

bool step_back(scan_pos &p, DoptT *d, DAGnodeT **out)
{
    while (p.dagn == 0) {
        if (p.cfgn == 0)
            return false;
        p.cfgn--;
        p.dagn = d->cfgn_rpo[p.cfgn]->n_dagn;
    }
    *out = d->cfgn_rpo[p.cfgn]->dagn_rpo[--p.dagn];
    return true;
}

bool dominates(const PDGnodeT *x, const PDGnodeT *y, DoptT *d)
{
    return x == y || (d->dom_tbl != nullptr && DOPT_BV_TEST(d->dom_tbl[y->id], x->id));
}

bool_t and_guard(DAGexpT **slot, DAGexpT *g, DoptT *d)
{
    if (g == nullptr)
        return TRUE;
    if (*slot == nullptr) {
        *slot = g;
        return TRUE;
    }
    DAGexpT *both = nullptr;
    if (!dopt_cand_exp(*slot, g, &both, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    *slot = both;
    return TRUE;
}

// Plans the reuse for the load `L` at position `at`.
bool_t plan_load(DAGnodeT *L, scan_pos at, DAGexpT **guard_itvl, ACinfoT **plan, DoptT *d)
{
    PDGnodeT *P = L->pdgn;
    PDGitvlT *itvl = P->itvl;
    DAGexpT *base = nullptr, *idx = nullptr, *eaddr = nullptr;
    if (!dopt_darg_to_exp(&L->src[0], &base, EXP_TBL_TYPE_LOCAL, d) ||
        !dopt_darg_to_exp(&L->src[1], &idx, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    if (base == nullptr || idx == nullptr)
        return TRUE;
    if (!dopt_add_exp(base, idx, &eaddr, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    if (eaddr == nullptr)
        return TRUE;
    HashtblT *t = d->eaddr_dagn_tbl;
    uint32_t b = (uint32_t)((uintptr_t)eaddr % t->size);
    HashitemT *item = static_cast<HashitemT *>(dopt_alloc_perm(d, sizeof(HashitemT)));
    if (item == nullptr)
        return FALSE;
    item->entry = eaddr;
    item->pair = L;
    item->next = t->items[b];
    t->items[b] = item;

    scan_pos pos = at;
    DAGexpT *guard = nullptr;
    DAGnodeT *primary = nullptr;
    bool stopped = false;
    for (HashitemT *it = item->next; it != nullptr && !stopped; it = it->next) {
        DAGnodeT *Q = static_cast<DAGnodeT *>(it->pair);
        if (it->entry != eaddr || Q == L || Q->pdgn == nullptr)
            continue;
        if (!dominates(Q->pdgn, P, d) || Q->pdgn->itvl != itvl)
            continue;
        DAGnodeT *D = nullptr;
        while (step_back(pos, d, &D)) {
            if (D == Q) {
                primary = Q;
                break;
            }
            if (is_ordering_point(D)) {
                stopped = true;
                break;
            }
            if (D->se == nullptr || !(D->se->info.se_attr & DARG_SE_ATTR_WRITE))
                continue;
            if (D->type != DAGN_TYPE_QUAD) {
                stopped = true;   // a barrier
                break;
            }
            // A field store that is not resolved yet may initialise its class first, and the
            // initialiser may write any array: it stands in the way like a call. A resolved
            // store, volatile or not, does not (a later plain read may see an earlier value).
            if ((D->se->info.se_attr & DARG_SE_ATTR_BARRIER) == DARG_SE_ATTR_BARRIER) {
                stopped = true;
                break;
            }
            uint32_t cls = (D->se->info.se_attr >> 24) & 0xFu;
            if (cls == 2 || cls == 3)
                continue;
            if (cls != 1 || !is_array_store(D)) {
                stopped = true;
                break;
            }
            DAGexpT *other = nullptr, *ne = nullptr;
            if (!dopt_darg_to_exp(&D->src[0], &other, EXP_TBL_TYPE_LOCAL, d))
                return FALSE;
            if (other == nullptr || other == base) {
                stopped = true;
                break;
            }
            if (!dopt_compare_exp(EXP_OP_NE, base, other, &ne, EXP_TBL_TYPE_LOCAL, d))
                return FALSE;
            bool_t hold = FALSE;
            if (!dopt_confirm_condition(ne, &hold, P, nullptr, itvl, FALSE, &guard, d))
                return FALSE;
            if (!hold || (guard != nullptr && (itvl == nullptr || (itvl->attr & ITVL_ATTR_IRREDUCIBLE) ||
                                               itvl->n_ent_pdgn != 1 || itvl->ent_pdgn[0] != itvl->header))) {
                stopped = true;
                break;
            }
        }
        if (D != Q)
            break;   // the walk ran out or stopped before this candidate
        if (guard != nullptr && !and_guard(&guard_itvl[itvl->id], guard, d))
            return FALSE;
        guard = nullptr;
    }
    if (primary != nullptr) {
        ACinfoT *a = static_cast<ACinfoT *>(dopt_alloc_temp(d, sizeof(ACinfoT)));
        if (a == nullptr)
            return FALSE;
        a->primary = primary;
        a->secondary = L;
        a->next = *plan;
        *plan = a;
    }
    return TRUE;
}

bool_t replace_load(ACinfoT *a, DoptT *d)
{
    DAGnodeT *S = a->secondary, *R = a->primary, *M = nullptr;
    if (S->n_dst == 0 || R->n_dst == 0 || S->n_dst != R->n_dst)
        return TRUE;
    if (!dopt_create_move_dagn(&S->dst[0], &R->dst[0], &M, d))
        return FALSE;
    for (uint32_t i = 0; i < S->n_dst && i < M->n_dst; i++)
        if (!dopt_migrate_darg(&S->dst[i], &M->dst[i], d))
            return FALSE;
    for (uint32_t i = 0; i < R->n_dst && i < M->n_src; i++)
        if (!dopt_connect_dag_link(&R->dst[i], &M->src[i], DAGL_TYPE_FLOW, FALSE, d))
            return FALSE;
    if (S->clone != nullptr) {
        assert(S->clone->dagn == S && "dagn_clone (clone_dagn (sec_acinfo (acinfo))) == sec_acinfo (acinfo)");
        S->clone->dagn = M;
        M->clone = S->clone;
        for (DAGcloneT *e = S->clone->next; e != nullptr; e = e->next)
            e->dagn->clone = S->clone;
        S->clone = nullptr;
    }
    PDGnodeT *P = S->pdgn;
    if (!dopt_remove_dagn(S, d))
        return FALSE;
    for (uint32_t k = 0; k < P->n_dagn; k++) {
        if (P->dagn_rpo[k] == S) {
            P->dagn_rpo[k] = M;
            M->pdgn = P;
            break;
        }
    }
    d->attr |= DOPT_ATTR_LOAD_REUSED;
    d->effects.loads_reused++;
    return TRUE;
}

} // namespace

bool_t dopt_eliminate_array_access(DoptT *d)
{
    if (d->n_dagn == 0 || d->n_itvl == 0 || d->n_cfgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    if (d->eaddr_dagn_tbl == nullptr) {
        if (!dopt_create_hash_table(d->n_dagn, &d->eaddr_dagn_tbl, d))
            return FALSE;
    } else if (!dopt_clear_hash_table(d->eaddr_dagn_tbl, d)) {
        return FALSE;
    }
    DAGexpT **guard_itvl = static_cast<DAGexpT **>(dopt_alloc_temp(d, (size_t)(d->n_itvl + 1) * sizeof(DAGexpT *)));
    if (guard_itvl == nullptr)
        return FALSE;
    ACinfoT *plan = nullptr;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        if (!(P->opt & 0x2))
            continue;
        for (uint32_t k = 0; k < P->n_dagn; k++) {
            DAGnodeT *L = P->dagn_rpo[k];
            if (is_array_load(L) && !plan_load(L, scan_pos{i, k}, guard_itvl, &plan, d))
                return FALSE;
        }
    }
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (I->id <= d->n_itvl && guard_itvl[I->id] != nullptr) {
            if (!dopt_guard_fast_itvl(guard_itvl[I->id], I, d))
                return FALSE;
            d->attr |= DOPT_ATTR_REGENERATE;
        }
    }
    for (ACinfoT *a = plan; a != nullptr; a = a->next)
        if (!replace_load(a, d))
            return FALSE;
    return TRUE;
}
