// Dead DAG nodes: quadruple nodes whose results nothing needs. Values are followed along flow
// links only, so one backward scan over the blocks decides (every forward use is seen before its
// definition) and one forward scan removes. A value that goes around a loop survives.
#include "dopt.h"

bool_t dopt_is_barrier_dagn(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr)
        return FALSE;
    CattrT q = *n->cattr;
    uint32_t opc = Get_OPC(q);
    if (opc == OPC_OTHER && Get_OTHERS_OP(q) != OTHERS_OP_RETURN && Get_OTHERS_OP(q) != OTHERS_OP_RET)
        return FALSE;
    return ((dopt_opc_info(opc) & OPCQ_CONTROL_TRANSFER) != 0 || opc == 213 || opc == 214) ? TRUE : FALSE;
}

namespace {

struct dead_scan {
    BitvecT live;
    BitvecT seen; // nodes the backward scan has passed
};

// Whether a quadruple node may go at all when nothing reads it: no side effect, not a barrier,
// no subroutine or object link, not a local copy, and every destination a local slot whose uses
// the graph knows (other classes are read where no flow link says so).
bool removable(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr)
        return false;
    if (dopt_is_barrier_dagn(n) || n->se != nullptr)
        return false;
    uint32_t opc = Get_OPC(*n->cattr);
    if (opc == OPC_JSR || opc == OPC_OBJECTLINK || opc >= N_OPC_QUADRUPLE || IS_QUADRUPLE_XLOCALCOPY(opc))
        return false;
    if (n->n_dst == 0)
        return false;
    for (uint32_t k = 0; k < n->n_dst; k++)
        if (!is_local_var_darg(&n->dst[k]))
            return false;
    return true;
}

bool needed(const dead_scan &s, const DAGnodeT *n)
{
    if (!removable(n))
        return true;
    for (uint32_t k = 0; k < n->n_dst; k++)
        for (DAGlinkT *l = n->dst[k].succ; l != nullptr; l = l->next) {
            if (l->type != DAGL_TYPE_FLOW)
                continue;
            const DAGnodeT *user = l->to->dagn;
            if ((l->attr & DAGL_ATTR_BACKWARD) || user->type == DAGN_TYPE_EHUSE)
                return true;
            // a use the scan has not passed yet lies outside the forward order: keep the value
            if (!DOPT_BV_TEST(s.seen, user->id) || DOPT_BV_TEST(s.live, user->id))
                return true;
        }
    return false;
}

} // namespace

bool_t dopt_eliminate_deadstore(DoptT *d)
{
    if (d->n_pdgn == 0 || d->n_cfgn == 0 || d->n_dagn == 0)
        return TRUE;
    dopt_clear_temp(d);
    dead_scan s{dopt_alloc_bv_temp(d, d->n_dagn), dopt_alloc_bv_temp(d, d->n_dagn)};
    if (s.live == nullptr || s.seen == nullptr)
        return FALSE;
    for (uint32_t i = d->n_cfgn; i-- > 0;) {
        PDGnodeT *P = d->cfgn_rpo[i];
        for (uint32_t k = P->n_dagn; k-- > 0;) {
            DAGnodeT *n = P->dagn_rpo[k];
            if (needed(s, n))
                DOPT_BV_SET(s.live, n->id);
            DOPT_BV_SET(s.seen, n->id);
        }
    }
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        for (uint32_t k = 0; k < P->n_dagn; k++) {
            DAGnodeT *n = P->dagn_rpo[k];
            if (DOPT_BV_TEST(s.live, n->id) || n->type == DAGN_TYPE_REMOVED)
                continue;
            if (!dopt_remove_dagn(n, d))
                return FALSE;
            d->attr |= DOPT_ATTR_DEAD_REMOVED;
        }
    }
    dopt_clear_temp(d);
    return TRUE;
}
