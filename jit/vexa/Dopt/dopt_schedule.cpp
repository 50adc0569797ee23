// List scheduling of the DAG nodes inside each block: among the nodes whose same-block
// predecessors are placed, pick one by kind of operation, change in registers in use, age of
// the inputs and longest path to the block's end, under a register budget per innermost loop
// or per block. The argument copies of a call stay together right in front of it (a block whose
// new order would part them keeps its order).
//
// The uses of integer loop variables are marked uncached, and the comparison holds loop
// variables back, from the loop-variable records and marks of the induction analysis.
#include <cassert>
#include <cstring>
#include <vector>

#include "dopt.h"

namespace {

CattrT quad_of(const DAGnodeT *n)
{
    return (n->type == DAGN_TYPE_QUAD && n->cattr != nullptr) ? *n->cattr : nullptr;
}

uint32_t opc_of(const DAGnodeT *n)
{
    CattrT q = quad_of(n);
    return q != nullptr ? Get_OPC(q) : 0u;
}

bool is_fp_darg(const DAGargT *a)
{
    unsigned t = type_darg(a);
    return t == TP_FLOAT || t == TP_DOUBLE;
}

bool is_candidate(const DAGnodeT *n) { return n->type == DAGN_TYPE_QUAD; }

// A node that is neither placed nor offered: one that writes no quadruple back.
bool is_held(const DAGnodeT *n) { return dopt_is_held_dagn(n); }

// Nodes placed before every candidate: merges, side-effect tops, handler uses and the external
// definitions (a node reading one could not become ready otherwise).
bool is_leader(const DAGnodeT *n)
{
    return n->type == DAGN_TYPE_MERGE || n->type == DAGN_TYPE_SE_TOP || n->type == DAGN_TYPE_EHUSE ||
           n->type == DAGN_TYPE_EXTDEF;
}

bool is_barrier(const DAGnodeT *n)
{
    CattrT q = quad_of(n);
    if (q == nullptr)
        return false;
    uint32_t opc = Get_OPC(q);
    if (opc == DOPT_OPC_ICMP2_LENGTH0 || opc == DOPT_OPC_ICMP2_LENGTH1)
        return true;
    if (opc > OPC_LAST_INDEX || !(dopt_opc_info(opc) & OPCQ_CONTROL_TRANSFER))
        return false;
    if (opc == OPC_OTHER) {
        uint32_t sub = Get_OTHERS_OP(q);
        return sub == OTHERS_OP_RETURN || sub == OTHERS_OP_RET;
    }
    return true;
}

bool has_prop(const DAGnodeT *n, uint32_t prop)
{
    uint32_t opc = opc_of(n);
    return quad_of(n) != nullptr && opc <= OPC_LAST_INDEX && (dopt_opc_info(opc) & prop) != 0;
}

// A link that the block's order must follow: forward, between two nodes of the block.
bool in_block(const DAGlinkT *l, const PDGnodeT *P) { return !(l->attr & DAGL_ATTR_BACKWARD) && l->to->dagn->pdgn == P; }

uint32_t slot_of(const DAGargT *def) { return def->dagn->id * 2 + def->num; }

template <typename F> void each_pred(DAGnodeT *n, F f)
{
    for (uint32_t k = 0; k < n->n_dst; k++)
        for (DAGlinkT *l = n->dst[k].pred; l != nullptr; l = l->next)
            f(l);
    for (uint32_t k = 0; k < n->n_src; k++)
        for (DAGlinkT *l = n->src[k].pred; l != nullptr; l = l->next)
            f(l);
    if (n->se != nullptr)
        for (DAGlinkT *l = n->se->pred; l != nullptr; l = l->next)
            f(l);
}

template <typename F> void each_succ(DAGnodeT *n, F f)
{
    for (uint32_t k = 0; k < n->n_dst; k++)
        for (DAGlinkT *l = n->dst[k].succ; l != nullptr; l = l->next)
            f(l);
    for (uint32_t k = 0; k < n->n_src; k++)
        for (DAGlinkT *l = n->src[k].succ; l != nullptr; l = l->next)
            f(l);
    if (n->se != nullptr)
        for (DAGlinkT *l = n->se->succ; l != nullptr; l = l->next)
            f(l);
}

// ---------------------------------------------------------------------------------------
// Critical paths and loop values

void calc_critical_path_pdgn(PDGnodeT *P, DoptT *d)
{
    uint32_t length = 0;
    for (uint32_t i = P->n_dagn; i-- > 0;) {
        DAGnodeT *n = P->dagn_rpo[i];
        uint32_t lat = dopt_get_opc_latency(n, d), h = 0;
        auto take = [&](DAGlinkT *l) {
            if (in_block(l, P)) {
                uint32_t v = lat + d->cp_bot_dagn[l->to->dagn->id];
                h = h > v ? h : v;
            }
        };
        for (uint32_t k = 0; k < n->n_dst; k++)
            for (DAGlinkT *l = n->dst[k].succ; l != nullptr; l = l->next)
                take(l);
        if (n->se != nullptr)
            for (DAGlinkT *l = n->se->succ; l != nullptr; l = l->next)
                take(l);
        d->cp_bot_dagn[n->id] = h;
        length = length > h ? length : h;
    }
    for (uint32_t i = 0; i < P->n_dagn; i++) {
        DAGnodeT *n = P->dagn_rpo[i];
        uint32_t t = 0;
        auto take = [&](DAGlinkT *l) {
            if (in_block(l, P)) {
                DAGnodeT *q = l->to->dagn;
                uint32_t v = d->cp_top_dagn[q->id] + dopt_get_opc_latency(q, d);
                t = t > v ? t : v;
            }
        };
        for (uint32_t k = 0; k < n->n_src; k++)
            for (DAGlinkT *l = n->src[k].pred; l != nullptr; l = l->next)
                take(l);
        if (n->se != nullptr)
            for (DAGlinkT *l = n->se->pred; l != nullptr; l = l->next)
                take(l);
        d->cp_top_dagn[n->id] = t;
    }
    for (uint32_t i = 0; i < P->n_dagn; i++) {
        DAGnodeT *n = P->dagn_rpo[i];
        uint32_t top = d->cp_top_dagn[n->id], bot = d->cp_bot_dagn[n->id];
        n->cp_top = (uint16_t)top;
        n->cp_bot = (uint16_t)bot;
        n->slackness = (uint16_t)(top + bot <= length ? length - top - bot : 0u);
    }
}

void count_invariant_value_pdgn(PDGnodeT *P, DoptT *d)
{
    bool loop = P->itvl != nullptr && (P->itvl->opt & 0x08);
    for (uint32_t i = 0; i < P->n_dagn; i++) {
        DAGnodeT *n = P->dagn_rpo[i];
        if (n->type != DAGN_TYPE_QUAD)
            continue;
        for (uint32_t k = 0; k < n->n_src; k++) {
            if (!is_variable_darg(&n->src[k]))
                continue;
            for (DAGlinkT *l = n->src[k].pred; l != nullptr; l = l->next) {
                DAGargT *def = l->to;
                PDGnodeT *home = def->dagn->pdgn;
                if ((l->attr & DAGL_ATTR_BACKWARD) || home == P || def->num >= 2)
                    continue;
                if (loop && home != nullptr && home->itvl == P->itvl)
                    continue;
                if (DOPT_BV_TEST(d->invariant_defs, slot_of(def)))
                    continue;
                DOPT_BV_SET(d->invariant_defs, slot_of(def));
                if (is_fp_darg(def))
                    d->n_invariant_fp_reg++;
                else
                    d->n_invariant_int_reg++;
            }
        }
    }
}

void count_carried_value_pdgn(PDGnodeT *header, DoptT *d)
{
    for (uint32_t i = 0; i < header->n_dagn; i++) {
        DAGnodeT *n = header->dagn_rpo[i];
        if (n->type != DAGN_TYPE_MERGE || n->n_dst == 0)
            continue;
        if (is_fp_darg(&n->dst[0]))
            d->n_carried_fp_reg++;
        else
            d->n_carried_int_reg++;
    }
}

// ---------------------------------------------------------------------------------------
// Counts while a block is scheduled

void count_nref_dagn(DAGnodeT *n, DoptT *d)
{
    for (uint32_t i = 0; i < n->n_dst && i < 2; i++) {
        uint32_t c = 0;
        for (DAGlinkT *l = n->dst[i].succ; l != nullptr; l = l->next)
            if (l->type == DAGL_TYPE_FLOW)
                c++;
        d->n_ref_dagn[n->id * 2 + i] = c;
    }
}

void count_unsched_pred_dagn(DAGnodeT *n, DoptT *d)
{
    PDGnodeT *P = n->pdgn;
    uint32_t c = 0;
    each_pred(n, [&](DAGlinkT *l) {
        if (in_block(l, P) && l->to->dagn != n)
            c++;
    });
    d->n_us_pred_dagn[n->id] = c;
    if (c == 0 && !is_held(n))
        d->ready[d->n_ready++] = n;
}

void dec_unsched_pred_count_dagn(DAGnodeT *n, DoptT *d)
{
    if (!is_candidate(n) || d->n_us_pred_dagn[n->id] == 0)
        return;
    if (--d->n_us_pred_dagn[n->id] == 0 && !is_held(n))
        d->ready[d->n_ready++] = n;
}

void decrease_successors_unsched_pred_count(DAGnodeT *n, DoptT *d)
{
    PDGnodeT *P = n->pdgn;
    each_succ(n, [&](DAGlinkT *l) {
        if (in_block(l, P) && l->to->dagn != n)
            dec_unsched_pred_count_dagn(l->to->dagn, d);
    });
}

void dec_ref_count_dagn(DAGnodeT *n, DoptT *d)
{
    for (uint32_t k = 0; k < n->n_src; k++) {
        if (!is_local_var_darg(&n->src[k]))
            continue;
        for (DAGlinkT *l = n->src[k].pred; l != nullptr; l = l->next) {
            if (l->type != DAGL_TYPE_FLOW || (l->attr & DAGL_ATTR_BACKWARD) || l->to->num >= 2)
                continue;
            uint32_t &r = d->n_ref_dagn[slot_of(l->to)];
            if (r > 0)
                r--;
        }
    }
}

void calc_inc_reg_use_dagn(DAGnodeT *n, bool_t, DoptT *d)
{
    int di = 0, df = 0;
    if (n->type == DAGN_TYPE_QUAD)
        for (uint32_t k = 0; k < n->n_src; k++) {
            if (!is_local_var_darg(&n->src[k]))
                continue;
            for (DAGlinkT *l = n->src[k].pred; l != nullptr; l = l->next) {
                if (l->type != DAGL_TYPE_FLOW || l->to->num >= 2 || d->n_ref_dagn[slot_of(l->to)] != 1)
                    continue;
                (is_fp_darg(l->to) ? df : di)--;
            }
        }
    if (n->type == DAGN_TYPE_QUAD || n->type == DAGN_TYPE_MERGE)
        for (uint32_t k = 0; k < n->n_dst; k++)
            if (is_local_var_darg(&n->dst[k]))
                (is_fp_darg(&n->dst[k]) ? df : di)++;
    n->inc_int_reg = (int8_t)(di < -128 ? -128 : di > 127 ? 127 : di);
    n->inc_fp_reg = (int8_t)(df < -128 ? -128 : df > 127 ? 127 : df);
}

void calc_minimum_distance_dagn(DAGnodeT *n, DoptT *d)
{
    uint32_t di = 0, df = 0;
    for (uint32_t k = 0; k < n->n_src; k++) {
        if (!is_variable_darg(&n->src[k]))
            continue;
        for (DAGlinkT *l = n->src[k].pred; l != nullptr; l = l->next) {
            if (l->type != DAGL_TYPE_FLOW || !in_block(l, n->pdgn))
                continue;
            uint32_t t = d->time_dagn[l->to->dagn->id];
            uint32_t dist = d->n_dagn_sched > t ? d->n_dagn_sched - t - 1 : 0u;
            uint32_t &keep = is_fp_darg(&n->src[k]) ? df : di;
            keep = keep > dist ? keep : dist;
        }
    }
    n->int_dist = (uint16_t)(di > 0xFFFFu ? 0xFFFFu : di);
    n->fp_dist = (uint16_t)(df > 0xFFFFu ? 0xFFFFu : df);
}

void generate_one_dagn(DAGnodeT *n, uint32_t idx, bool_t, DoptT *d)
{
    d->dagn_sched[idx] = n;
    d->time_dagn[n->id] = idx;
    dec_ref_count_dagn(n, d);
    d->n_used_int_reg += n->inc_int_reg;
    if (d->n_used_int_reg < 0)
        d->n_used_int_reg = 0;
    if (d->n_used_int_reg > d->n_avail_int_reg) {
        d->n_used_int_reg = d->n_avail_int_reg;
        d->n_int_spillout++;
    }
    d->n_used_fp_reg += n->inc_fp_reg;
    if (d->n_used_fp_reg < 0)
        d->n_used_fp_reg = 0;
    if (d->n_used_fp_reg > d->n_avail_fp_reg) {
        d->n_used_fp_reg = d->n_avail_fp_reg;
        d->n_fp_spillout++;
    }
}

void place(DAGnodeT *n, DoptT *d)
{
    generate_one_dagn(n, d->n_dagn_sched, FALSE, d);
    d->n_dagn_sched++;
    decrease_successors_unsched_pred_count(n, d);
}

// While the copies of a call are being placed, the next node is another copy of that call or the
// call itself, if one is ready: the index among the ready nodes, -1 when no run is open or none
// of them is ready.
int next_of_open_run(const std::vector<DoptArgumentCopy> &copies, DoptT *d)
{
    if (copies.empty() || d->n_dagn_sched == 0)
        return -1;
    DAGnodeT *call = dopt_call_of_copy(copies, d->dagn_sched[d->n_dagn_sched - 1]);
    if (call == nullptr)
        return -1;
    for (uint32_t i = 0; i < d->n_ready; i++)
        if (d->ready[i] == call || dopt_call_of_copy(copies, d->ready[i]) == call)
            return (int)i;
    return -1;
}

// The new order keeps every node that makes code, and the closing branch stays last.
bool order_is_whole(PDGnodeT *P, DoptT *d)
{
    uint32_t expected = 0;
    for (uint32_t i = 0; i < P->n_dagn; i++)
        if (!is_held(P->dagn_rpo[i]))
            expected++;
    if (expected != d->n_dagn_sched)
        return false;
    for (uint32_t i = 0; i < d->n_dagn_sched; i++)
        if (is_barrier(d->dagn_sched[i]))
            for (uint32_t j = i + 1; j < d->n_dagn_sched; j++)
                if (d->dagn_sched[j]->type != DAGN_TYPE_SE_BOTTOM)
                    return false;
    return true;
}

bool_t schedule_dagn_pdgn(PDGnodeT *P, bool_t imprecise, DoptT *d)
{
    d->n_used_int_reg = d->n_used_fp_reg = 0;
    d->n_ready = d->n_dagn_sched = 0;
    if (P->n_dagn == 0)
        return TRUE;
    // a block holding a node kind the scheduler does not know keeps its order
    for (uint32_t i = 0; i < P->n_dagn; i++) {
        DAGnodeT *n = P->dagn_rpo[i];
        if (!is_candidate(n) && !is_leader(n) && n->type != DAGN_TYPE_SE_BOTTOM && n->type != DAGN_TYPE_REMOVED)
            return TRUE;
    }
    if (!imprecise)
        for (PDGlinkT *l = P->cf_pred; l != nullptr; l = l->next) {
            if (l->attr & PDGL_ATTR_BACKWARD)
                continue;
            int ui = d->n_used_int_reg_pdgn[l->to->id], uf = d->n_used_fp_reg_pdgn[l->to->id];
            d->n_used_int_reg = d->n_used_int_reg > ui ? d->n_used_int_reg : ui;
            d->n_used_fp_reg = d->n_used_fp_reg > uf ? d->n_used_fp_reg : uf;
        }
    const std::vector<DoptArgumentCopy> copies = dopt_argument_copies(P);
    for (uint32_t i = 0; i < P->n_dagn; i++) {
        DAGnodeT *n = P->dagn_rpo[i];
        if (is_candidate(n)) {
            count_nref_dagn(n, d);
            count_unsched_pred_dagn(n, d);
        }
    }
    for (uint32_t i = 0; i < P->n_dagn; i++) {
        DAGnodeT *n = P->dagn_rpo[i];
        if (!is_leader(n))
            continue;
        count_nref_dagn(n, d);
        n->inc_int_reg = n->inc_fp_reg = 0;
        place(n, d);
    }
    while (d->n_ready > 0) {
        for (uint32_t i = 0; i < d->n_ready; i++)
            calc_inc_reg_use_dagn(d->ready[i], imprecise, d);
        for (uint32_t i = 0; i < d->n_ready; i++)
            calc_minimum_distance_dagn(d->ready[i], d);
        int forced = next_of_open_run(copies, d);
        uint32_t best = forced >= 0 ? (uint32_t)forced : 0;
        for (uint32_t i = 1; forced < 0 && i < d->n_ready; i++)
            if (dopt_min_reg_use_compare(d->ready[best], d->ready[i], d->n_avail_fp_reg - d->n_used_fp_reg,
                                         d->n_avail_int_reg - d->n_used_int_reg, P, d) > 0)
                best = i;
        DAGnodeT *n = d->ready[best];
        memmove(&d->ready[best], &d->ready[best + 1], (d->n_ready - best - 1) * sizeof(DAGnodeT *));
        d->n_ready--;
        place(n, d);
    }
    for (uint32_t i = 0; i < P->n_dagn; i++) {
        DAGnodeT *n = P->dagn_rpo[i];
        if (n->type != DAGN_TYPE_SE_BOTTOM)
            continue;
        n->inc_int_reg = n->inc_fp_reg = 0;
        place(n, d);
    }
    d->n_used_int_reg_pdgn[P->id] = d->n_used_int_reg;
    d->n_used_fp_reg_pdgn[P->id] = d->n_used_fp_reg;
    // a dependence the counts cannot see through (a link from a node outside the order) would
    // leave nodes unplaced: such a block keeps the order it had
    if (!order_is_whole(P, d) || !dopt_argument_runs_kept(copies, d->dagn_sched, d->n_dagn_sched))
        return TRUE;
    if (!dopt_require_dagn_table_pdgn(P, d->n_dagn_sched, d))
        return FALSE;
    memcpy(P->dagn_rpo, d->dagn_sched, (size_t)d->n_dagn_sched * sizeof(DAGnodeT *));
    for (uint32_t i = 0; i < d->n_dagn_sched; i++)
        d->dagn_sched[i]->pdgn = P;
    P->n_dagn = d->n_dagn_sched;
    d->attr |= DOPT_ATTR_SCHEDULED;
    return TRUE;
}

int budget(int physical, uint32_t invariant, int carried)
{
    int b = physical - (int)invariant - carried;
    return b < 3 ? 3 : b;
}

} // namespace

uint32_t dopt_get_opc_latency(DAGnodeT *n, DoptT *)
{
    CattrT q = quad_of(n);
    if (q == nullptr)
        return 0;
    switch (Get_OPC(q)) {
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD: case OPC_AALOAD: case OPC_EALOAD: case 196:
    case OPC_IGETFIELD: case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD: case OPC_AGETFIELD:
    case OPC_EGETFIELD:
    case OPC_IGETSTATIC: case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC: case OPC_AGETSTATIC:
    case OPC_ARRAYLENGTH:
        return 3;
    default:
        return 1;
    }
}

int dopt_min_reg_use_compare(DAGnodeT *n1, DAGnodeT *n2, int n_fp_reg, int n_int_reg, PDGnodeT *, DoptT *)
{
    // 1
    if (quad_of(n1) == nullptr || quad_of(n2) == nullptr)
        return 0;
    uint32_t o1 = opc_of(n1), o2 = opc_of(n2);
    // 2
    if (o1 == OPC_LAST_INDEX)
        return -1;
    if (o2 == OPC_LAST_INDEX)
        return 1;
    // 3
    if (is_barrier(n1))
        return 1;
    if (is_barrier(n2))
        return -1;
    // 4
    bool a1 = has_prop(n1, OPCQ_ARGCOPY), a2 = has_prop(n2, OPCQ_ARGCOPY);
    if (a1 && a2) {
        uint32_t u1 = n1->n_dst > 0 ? n1->dst[0].info.aidx.uidx : 0u, u2 = n2->n_dst > 0 ? n2->dst[0].info.aidx.uidx : 0u;
        return u2 > u1 ? 1 : u1 > u2 ? -1 : 0;
    }
    if (a1)
        return 1;
    if (a2)
        return -1;
    // 5
    bool c1 = has_prop(n1, OPCQ_XLOCALCOPY), c2 = has_prop(n2, OPCQ_XLOCALCOPY);
    if (c1 && c2) {
        uint32_t u1 = n1->n_src > 0 ? n1->src[0].info.aidx.uidx : 0u, u2 = n2->n_src > 0 ? n2->src[0].info.aidx.uidx : 0u;
        return u2 < u1 ? 1 : u1 < u2 ? -1 : 0;
    }
    if (c1)
        return -1;
    if (c2)
        return 1;
    // 6
    if (o1 == OPC_OBJECTLINK)
        return -1;
    if (o2 == OPC_OBJECTLINK)
        return 1;
    // 7
    if (has_prop(n1, OPCQ_INVOKE))
        return -1;
    if (has_prop(n2, OPCQ_INVOKE))
        return 1;
    // 8
    if (n1->n_dst > 0 && n2->n_dst > 0) {
        bool l1 = (n1->attr & DAGN_ATTR_LOOP_VARIABLE) != 0, l2 = (n2->attr & DAGN_ATTR_LOOP_VARIABLE) != 0;
        if (l2 && !l1 && !is_fp_darg(&n2->dst[0]))
            return -1;
        if (l1 && !l2 && !is_fp_darg(&n1->dst[0]))
            return 1;
    }
    // 9
    bool int_first = n_int_reg < n_fp_reg;
    int p1 = int_first ? n1->inc_int_reg : n1->inc_fp_reg, p2 = int_first ? n2->inc_int_reg : n2->inc_fp_reg;
    int s1 = int_first ? n1->inc_fp_reg : n1->inc_int_reg, s2 = int_first ? n2->inc_fp_reg : n2->inc_int_reg;
    uint32_t pd1 = int_first ? n1->int_dist : n1->fp_dist, pd2 = int_first ? n2->int_dist : n2->fp_dist;
    uint32_t sd1 = int_first ? n1->fp_dist : n1->int_dist, sd2 = int_first ? n2->fp_dist : n2->int_dist;
    if (p1 != p2)
        return p2 < p1 ? 1 : -1;
    if (pd1 != pd2)
        return pd2 > pd1 ? 1 : -1;
    if (s1 != s2)
        return s2 < s1 ? 1 : -1;
    if (sd1 != sd2)
        return sd2 > sd1 ? 1 : -1;
    // 10
    double pr1 = n1->cp_bot + 0.5 * n1->slackness, pr2 = n2->cp_bot + 0.5 * n2->slackness;
    if (pr1 != pr2)
        return pr2 > pr1 ? 1 : -1;
    // 11
    if (n1->slackness != n2->slackness)
        return n2->slackness < n1->slackness ? 1 : -1;
    // 12
    return 0;
}

void dopt_mark_uncached_darg(DAGargT *a, DoptT *)
{
    DAGnodeT *n = a->dagn;
    CattrT q = quad_of(n);
    if (q == nullptr)
        return;
    data_unit *du = nullptr;
    uint32_t kind = get_kind_darg(a);
    if (kind == DARG_KIND_DST)
        du = &QUAD(q).destination;
    else if (kind == DARG_KIND_SRC && a->num == 0)
        du = &QUAD(q).source.s.first;
    else if (kind == DARG_KIND_SRC && a->num == 1)
        du = &QUAD(q).source.s.second;
    if (du == nullptr)
        return;
    du->unit.tag |= DU_TAG_DEDICATED;
    du->color = 0;
    a->tag |= DARG_TAG_UNCACHED;
}

void mark_uncached_darg_itvl(PDGitvlT *I, DoptT *d)
{
    for (uint32_t v = 0; v < I->n_lvinfo; v++) {
        LVinfoT *lv = I->lvinfo[v];
        if (lv == nullptr || lv->header == nullptr || lv->header->n_dst == 0 || type_darg(&lv->header->dst[0]) != TP_INT ||
            lv->n_darg == 0)
            continue;
        // the uses inside the loop: at most two, each an operand 0 or 1 of an int operation or compare
        uint32_t n_use = 0;
        bool simple = true;
        for (uint32_t k = 0; simple && k < lv->n_darg; k++)
            for (DAGlinkT *l = lv->darg_rpo[k]->succ; simple && l != nullptr; l = l->next) {
                DAGnodeT *u = l->to->dagn;
                if (l->type != DAGL_TYPE_FLOW || u->type != DAGN_TYPE_QUAD || u->pdgn == nullptr || u->pdgn->itvl != I)
                    continue;
                uint32_t opc = opc_of(u);
                simple = (opc == OPC_IOP2 || opc == OPC_ICMP2) && l->to->num < 2 && ++n_use <= 2;
            }
        if (!simple || n_use == 0)
            continue;
        for (uint32_t k = 0; k < lv->n_darg; k++) {
            DAGargT *a = lv->darg_rpo[k];
            for (DAGlinkT *l = a->succ; l != nullptr; l = l->next) {
                DAGnodeT *u = l->to->dagn;
                if (l->type == DAGL_TYPE_FLOW && u->type == DAGN_TYPE_QUAD && u->pdgn != nullptr && u->pdgn->itvl == I)
                    dopt_mark_uncached_darg(l->to, d);
            }
            if (a->dagn->type == DAGN_TYPE_QUAD)
                dopt_mark_uncached_darg(a, d);
        }
    }
}

bool_t dopt_schedule_dag(DoptT *d)
{
    uint32_t n = d->n_dagn, np = d->n_pdgn;
    if (n == 0 || np == 0)
        return TRUE;
    dopt_clear_temp(d);
    auto u32 = [&](uint32_t k) { return static_cast<uint32_t *>(dopt_alloc_temp(d, (size_t)k * sizeof(uint32_t))); };
    d->cp_top_dagn = u32(n);
    d->cp_bot_dagn = u32(n);
    d->ilp_avg_pdgn = static_cast<float *>(dopt_alloc_temp(d, (size_t)np * sizeof(float)));
    d->n_pred_dagn = u32(n);
    d->n_succ_dagn = u32(n);
    d->invariant_defs = dopt_alloc_bv_temp(d, 2 * n);
    d->n_used_int_reg_pdgn = static_cast<int *>(dopt_alloc_temp(d, (size_t)np * sizeof(int)));
    d->n_used_fp_reg_pdgn = static_cast<int *>(dopt_alloc_temp(d, (size_t)np * sizeof(int)));
    d->ready = static_cast<DAGnodeT **>(dopt_alloc_temp(d, (size_t)n * sizeof(DAGnodeT *)));
    d->n_ref_dagn = u32(2 * n);
    d->n_us_pred_dagn = u32(n);
    d->dagn_sched = static_cast<DAGnodeT **>(dopt_alloc_temp(d, (size_t)n * sizeof(DAGnodeT *)));
    d->time_dagn = u32(n);
    bool_t ok = d->cp_top_dagn && d->cp_bot_dagn && d->ilp_avg_pdgn && d->n_pred_dagn && d->n_succ_dagn &&
                d->invariant_defs && d->n_used_int_reg_pdgn && d->n_used_fp_reg_pdgn && d->ready && d->n_ref_dagn &&
                d->n_us_pred_dagn && d->dagn_sched && d->time_dagn;
    size_t bv_bytes = (size_t)DOPT_BV_WORDS(2 * n) * 4u;
    d->n_int_spillout = d->n_fp_spillout = d->n_int_work = d->n_fp_work = 0;
    if (ok) {
        for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
            PDGitvlT *I = d->itvl_btmup[k];
            if (I->opt & 0x08)
                for (uint32_t j = 0; j < I->n_cfgn; j++)
                    calc_critical_path_pdgn(I->cfgn_rpo[j], d);
        }
        for (uint32_t i = 0; i < d->n_cfgn; i++)
            if (d->cfgn_rpo[i]->opt & 0x08)
                calc_critical_path_pdgn(d->cfgn_rpo[i], d);
        // innermost loops, with the values live through them taken from the budget
        for (uint32_t k = 0; ok && k < d->n_itvl_btmup; k++) {
            PDGitvlT *I = d->itvl_btmup[k];
            if (!(I->opt & 0x08))
                continue;
            d->n_carried_int_reg = d->n_carried_fp_reg = 0;
            d->n_invariant_int_reg = d->n_invariant_fp_reg = 0;
            memset(d->invariant_defs, 0, bv_bytes);
            for (uint32_t j = 0; j < I->n_cfgn; j++)
                count_invariant_value_pdgn(I->cfgn_rpo[j], d);
            if (I->header != nullptr)
                count_carried_value_pdgn(I->header, d);
            d->n_avail_int_reg = budget(d->n_physical_int_reg, d->n_invariant_int_reg, d->n_carried_int_reg);
            d->n_avail_fp_reg = budget(d->n_physical_fp_reg, d->n_invariant_fp_reg, d->n_carried_fp_reg);
            if ((int)(d->n_carried_int_reg + d->n_invariant_int_reg) >= d->n_physical_int_reg)
                mark_uncached_darg_itvl(I, d);
            memset(d->n_used_int_reg_pdgn, 0, (size_t)np * sizeof(int));
            memset(d->n_used_fp_reg_pdgn, 0, (size_t)np * sizeof(int));
            for (uint32_t j = 0; ok && j < I->n_cfgn; j++)
                ok = schedule_dagn_pdgn(I->cfgn_rpo[j], FALSE, d);
        }
        // the other selected blocks, one budget each
        for (uint32_t i = 0; ok && i < d->n_cfgn; i++) {
            PDGnodeT *P = d->cfgn_rpo[i];
            memset(d->invariant_defs, 0, bv_bytes);
            if (!(P->opt & 0x08))
                continue;
            d->n_invariant_int_reg = d->n_invariant_fp_reg = 0;
            count_invariant_value_pdgn(P, d);
            d->n_avail_int_reg = budget(d->n_physical_int_reg, d->n_invariant_int_reg, 0);
            d->n_avail_fp_reg = budget(d->n_physical_fp_reg, d->n_invariant_fp_reg, 0);
            ok = schedule_dagn_pdgn(P, TRUE, d);
        }
    }
    dopt_clear_temp(d);
    d->cp_top_dagn = d->cp_bot_dagn = d->n_pred_dagn = d->n_succ_dagn = nullptr;
    d->ilp_avg_pdgn = nullptr;
    d->invariant_defs = nullptr;
    d->n_used_int_reg_pdgn = d->n_used_fp_reg_pdgn = nullptr;
    d->ready = d->dagn_sched = nullptr;
    d->n_ref_dagn = d->n_us_pred_dagn = d->time_dagn = nullptr;
    d->n_ready = d->n_dagn_sched = 0;
    return ok;
}
