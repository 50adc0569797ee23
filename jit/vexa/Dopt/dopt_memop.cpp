// Array-length loads folded into their only user around list scheduling: a size check or an
// int compare and branch in the same block reads the length straight from the array while the
// blocks are scheduled, so that the pair is placed as one node; afterwards every folded user is
// split again, a new length load into a fresh temporary placed right before it.
#include <cassert>
#include <cstring>

#include "dopt.h"

namespace {

CattrT quad_of(const DAGnodeT *n)
{
    return (n->type == DAGN_TYPE_QUAD && n->cattr != nullptr) ? *n->cattr : nullptr;
}

void set_opc(CattrT q, uint32_t opc) { q->attr = (q->attr & ~0xFFu) | opc; }

// The one use of a destination: a forward flow link to a node of the same block.
bool_t is_single_use_darg(DAGargT *dst, DAGargT **use_darg)
{
    assert(get_kind_darg(dst) == DARG_KIND_DST);
    *use_darg = nullptr;
    uint32_t count = 0;
    for (DAGlinkT *l = dst->succ; l != nullptr; l = l->next) {
        if (l->type != DAGL_TYPE_FLOW)
            continue;
        if ((l->attr & DAGL_ATTR_BACKWARD) || l->to->dagn->pdgn != dst->dagn->pdgn)
            return FALSE;
        *use_darg = l->to;
        count++;
    }
    return count == 1 ? TRUE : FALSE;
}

bool scheduled_block(const PDGnodeT *P) { return (P->opt & 0x08) || (P->itvl != nullptr && (P->itvl->opt & 0x08)); }

// Whether a node between the load and its user has a side effect that the load's own
// exception must stay ahead of.
bool effects_between(const PDGnodeT *P, uint32_t from, const DAGnodeT *user)
{
    for (uint32_t i = from + 1; i < P->n_dagn; i++) {
        const DAGnodeT *n = P->dagn_rpo[i];
        if (n == user)
            return false;
        if (n->se != nullptr && n->se->info.se_attr != 0)
            return true;
    }
    return true;   // the user does not follow the load
}

bool_t fold(DAGnodeT *L, DAGargT *s, DoptT *d)
{
    DAGargT *array = &L->src[0];
    if (!dopt_disconnect_dag_link(&L->dst[0], s, DAGL_TYPE_FLOW, d) || !dopt_remove_darg(s, d))
        return FALSE;
    s->tag = (uint16_t)((s->tag & ~0xFFu) | (array->tag & 0xFFu));
    // the whole operand, an argument's pair of indices included
    s->info = array->info;
    if (!dopt_migrate_darg(array, s, d))
        return FALSE;
    FoldedLoadT *rec = static_cast<FoldedLoadT *>(dopt_alloc_perm(d, sizeof(FoldedLoadT)));
    if (rec == nullptr)
        return FALSE;
    rec->user = s->dagn;
    rec->load = quad_of(L);
    rec->next = d->folded_loads;
    d->folded_loads = rec;
    return dopt_remove_dagn(L, d);
}

CattrT load_of(const DAGnodeT *user, const DoptT *d)
{
    for (const FoldedLoadT *r = d->folded_loads; r != nullptr; r = r->next)
        if (r->user == user)
            return r->load;
    return nullptr;
}

// A length load of the array operand `s` into a new int temporary, placed at index j of P.
bool_t split(PDGnodeT *P, uint32_t j, DAGargT *s, DoptT *d)
{
    DAGnodeT *U = s->dagn;
    DAGnodeT *N = static_cast<DAGnodeT *>(dopt_alloc_perm(d, sizeof(DAGnodeT)));
    CattrT *cell = static_cast<CattrT *>(dopt_alloc_perm(d, sizeof(CattrT)));
    CattrT q = static_cast<CattrT>(dopt_alloc_code(d, sizeof(codeattribute)));
    DAGargT *args = static_cast<DAGargT *>(dopt_alloc_perm(d, 2 * sizeof(DAGargT)));
    if (N == nullptr || cell == nullptr || q == nullptr || args == nullptr)
        return FALSE;
    // the folded load's own quadruple as the pattern (its position and exception marks); a user
    // with none gets a load that keeps every check
    if (CattrT old = load_of(U, d))
        memcpy(q, old, sizeof(codeattribute));
    else
        memset(q, 0, sizeof(codeattribute));
    QUAD(q).tag_opc &= (uint16_t)~TAG_OPC_REMOVED;
    set_opc(q, OPC_ARRAYLENGTH);
    *cell = q;
    N->id = d->n_dagn++;
    N->type = DAGN_TYPE_QUAD;
    N->cattr = cell;
    N->dst = args;
    N->src = args + 1;
    N->n_dst = N->n_src = 1;
    uint32_t lvidx = dopt_alloc_local_variable(TP_INT << 4, d);
    DAGargT *D = &N->dst[0], *S = &N->src[0];
    D->dagn = S->dagn = N;
    D->attr = (uint16_t)(DARG_KIND_DST << DARG_KIND_SHIFT);
    D->tag = (uint16_t)(MC_LOCAL | (TP_INT << 4));
    D->info.idx = lvidx;
    S->attr = (uint16_t)(DARG_KIND_SRC << DARG_KIND_SHIFT);
    S->tag = (uint16_t)(s->tag & 0xFFu);
    S->info = s->info;
    if (!dopt_migrate_darg(s, S, d) || !dopt_connect_dag_link(D, s, DAGL_TYPE_FLOW, FALSE, d))
        return FALSE;
    s->tag = (uint16_t)((s->tag & ~0xFFu) | MC_LOCAL | (TP_INT << 4));
    s->info.idx = lvidx;
    uint32_t opc = Get_OPC(*U->cattr);
    set_opc(*U->cattr, opc == DOPT_OPC_SIZECHECK_LENGTH ? (uint32_t)OPC_SIZECHECK : (uint32_t)OPC_ICMP2);
    return dopt_insert_dagn_into_pdgn(N, j, P, d);
}

} // namespace

bool_t dopt_do_memory_operand(DoptT *d)
{
    d->folded_loads = nullptr;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        if (!scheduled_block(P))
            continue;
        uint32_t n = P->n_dagn;
        for (uint32_t k = 0; k < n; k++) {
            DAGnodeT *L = P->dagn_rpo[k];
            CattrT lq = quad_of(L);
            if (lq == nullptr || Get_OPC(lq) != OPC_ARRAYLENGTH || (QUAD(lq).tag_opc & TAG_OPC_REMOVED))
                continue;
            assert(L->n_dst > 0);
            if (L->n_dst != 1 || L->n_src != 1 || !is_variable_darg(&L->src[0]))
                continue;
            // the load's exception must not move past a side effect, nor may it have one other
            // than its exception
            if (L->se != nullptr && (L->se->info.se_attr & (DARG_SE_ATTR_WRITE | DARG_SE_ATTR_CONTROL)))
                continue;
            DAGargT *u = nullptr;
            if (!is_single_use_darg(&L->dst[0], &u))
                continue;
            DAGnodeT *U = u->dagn;
            CattrT uq = quad_of(U);
            if (uq == nullptr || (QUAD(uq).tag_opc & TAG_OPC_REMOVED) || effects_between(P, k, U))
                continue;
            uint32_t opc = Get_OPC(uq);
            if (opc == OPC_SIZECHECK && u->num == 1) {
                assert(U->n_src >= 2);
                if (!fold(L, u, d))
                    return FALSE;
                set_opc(uq, DOPT_OPC_SIZECHECK_LENGTH);
            } else if (opc == OPC_ICMP2 && u->num < 2) {
                uint32_t num = u->num;
                if (!fold(L, u, d))
                    return FALSE;
                set_opc(uq, num == 0 ? DOPT_OPC_ICMP2_LENGTH0 : DOPT_OPC_ICMP2_LENGTH1);
            }
        }
    }
    return TRUE;
}

bool_t dopt_undo_memory_operand(DoptT *d)
{
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        for (uint32_t j = 0; j < P->n_dagn; j++) {
            DAGnodeT *U = P->dagn_rpo[j];
            CattrT q = quad_of(U);
            if (q == nullptr)
                continue;
            uint32_t opc = Get_OPC(q), num;
            if (opc == DOPT_OPC_SIZECHECK_LENGTH || opc == DOPT_OPC_ICMP2_LENGTH1)
                num = 1;
            else if (opc == DOPT_OPC_ICMP2_LENGTH0)
                num = 0;
            else
                continue;
            assert(num < U->n_src);
            if (!split(P, j, &U->src[num], d))
                return FALSE;
            j++;   // past the new load: the next index is the restored user
        }
    }
    d->folded_loads = nullptr;
    return TRUE;
}
