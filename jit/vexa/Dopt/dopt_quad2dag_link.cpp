// The dependence graph inside and across blocks: every use linked to the definition that
// reaches it, merges at loop entries and joins, handler uses and external definitions at the
// entries where execution comes from outside, the side-effect chain of every block, and the
// ordering of handler-visible definitions around exception points. The node orders, summaries
// and expression tables are made at the end.
#include <cassert>
#include <cstring>

#include "dopt.h"

namespace {

constexpr uint8_t tag_int = TP_INT << 4;
constexpr uint8_t tag_long = TP_LONG << 4;

bool long_two_word() { return opc_table_type[TP_LONG].two_word != 0; }

bool is_filler(CattrT q) { return Get_OPC(q) == OPC_OTHER && Get_OTHERS_OP(q) == OTHERS_OP_NOP; }

bool omitted(const DAGnodeT *n)
{
    CattrT q = *n->cattr;
    return (QUAD(q).tag_opc & TAG_OPC_REMOVED) != 0 || is_filler(q);
}

bool in_try(const PDGnodeT *n) { return n->bbattr != nullptr && Is_intry_bbattr(n->bbattr); }

struct link_state {
    DoptT *d;
    uint32_t V;             // variables
    DAGnodeT ***dagn_pdgn;  // per node: quad nodes in block order
    uint32_t *n_quad_pdgn;
    uint32_t *first_excp;
    uint8_t **tp;           // per node: live type per variable at entry
    uint8_t *tp_work;
    uint32_t *n_pred_pdgn;
    DAGnodeT **phi;         // per node: merge chain
    DAGnodeT **se_top;
    DAGnodeT **extdef;      // per node: external definitions and handler uses
    PDGitvlT ***df_itvl;
    uint32_t *n_df_itvl;
    DAGargT ***mod_itvl;    // per interval id
    DAGargT **se_itvl;
    DAGargT ***def_out;
    DAGargT **se_out;
    DAGargT **def_in;
    DAGargT *se_in;
};

template <typename T> T *take(DoptT *d, size_t n)
{
    return static_cast<T *>(dopt_alloc_temp(d, (n > 0 ? n : 1) * sizeof(T)));
}

uint32_t uidx(const DAGargT *a, const link_state &s)
{
    uint32_t u = dopt_get_unified_idx_darg(a, s.d);
    assert(u < s.V);
    return u;
}

// A non-auxiliary long reaching an int use: the two words were used apart.
bool long_meets_int(const DAGargT *def, const DAGargT *use)
{
    return type_darg(def) == TP_LONG && long_two_word() && !(def->attr & DARG_ATTR_AUX) && type_darg(use) == TP_INT;
}

// The division that leaves remainder and quotient as one pair: its two words are two ints, the
// remainder in the first slot, the quotient in the second. A long copy of such a pair (the
// quadruple optimizer's copies of the two words) is a pair as well.
bool is_int_pair_def(const DAGargT *def)
{
    for (;;) {
        const DAGnodeT *n = def->dagn;
        if (dopt_is_quad_dagn(n, OPC_IDIVREM))
            return true;
        if (!dopt_is_quad_dagn(n, OPC_LMOVE) || n->n_src == 0 || n->src[0].pred == nullptr || n->src[0].pred->next != nullptr)
            return false;
        def = n->src[0].pred->to;
        if (type_darg(def) != TP_LONG || (def->attr & DARG_ATTR_AUX))
            return false;
    }
}

// A quadruple reading the remainder of such a pair as an int reads its first word, which is
// what the int use names: the use takes the pair's slot, as the high word's use takes the
// slot after it. A merge or a handler reading the first word as an int stays a conflict: its
// slot would be given as the high word of a long.
bool quad_reads_long_as_int(const DAGargT *def, const DAGargT *use)
{
    return long_meets_int(def, use) && !is_int_pair_def(def);
}

bool link_flow(link_state &s, DAGargT *def, DAGargT *use, bool backward)
{
    return dopt_connect_dag_link(def, use, DAGL_TYPE_FLOW, backward, s.d);
}

bool has_seff_to(DAGargT *from, DAGargT *to)
{
    for (DAGlinkT *l = from->succ; l != nullptr; l = l->next) {
        assert(l->type == DAGL_TYPE_SEFF);
        if (l->to == to)
            return true;
    }
    return false;
}

// The definition's node orders its writes against a later exception point of its block.
bool order_before(link_state &s, DAGnodeT *defn, DAGargT *se)
{
    if (defn->se == nullptr && !dopt_create_se(defn, s.d))
        return false;
    defn->se->info.se_attr |= DARG_SE_ATTR_HANDLER_READ;
    if (defn->se != se && !has_seff_to(defn->se, se))
        return dopt_connect_dag_link(defn->se, se, DAGL_TYPE_SEFF, FALSE, s.d) != FALSE;
    return true;
}

bool alloc_tables(link_state &s)
{
    DoptT *d = s.d;
    uint32_t P = d->n_pdgn, I = d->n_itvl;
    s.V = d->n_variables;
    s.dagn_pdgn = take<DAGnodeT **>(d, P);
    s.n_quad_pdgn = take<uint32_t>(d, P);
    s.first_excp = take<uint32_t>(d, P);
    s.tp = take<uint8_t *>(d, P);
    s.tp_work = take<uint8_t>(d, s.V);
    s.n_pred_pdgn = take<uint32_t>(d, P);
    s.phi = take<DAGnodeT *>(d, P);
    s.se_top = take<DAGnodeT *>(d, P);
    s.extdef = take<DAGnodeT *>(d, P);
    s.df_itvl = take<PDGitvlT **>(d, P);
    s.n_df_itvl = take<uint32_t>(d, P);
    s.mod_itvl = take<DAGargT **>(d, I);
    s.se_itvl = take<DAGargT *>(d, I);
    s.def_out = take<DAGargT **>(d, P);
    s.se_out = take<DAGargT *>(d, P);
    s.def_in = take<DAGargT *>(d, s.V);
    if (!s.dagn_pdgn || !s.n_quad_pdgn || !s.first_excp || !s.tp || !s.tp_work || !s.n_pred_pdgn || !s.phi ||
        !s.se_top || !s.extdef || !s.df_itvl || !s.n_df_itvl || !s.mod_itvl || !s.se_itvl || !s.def_out ||
        !s.se_out || !s.def_in)
        return false;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        if ((s.tp[n->id] = take<uint8_t>(d, s.V)) == nullptr || (s.def_out[n->id] = take<DAGargT *>(d, s.V)) == nullptr)
            return false;
        if (n->n_dagn > 0 && (s.dagn_pdgn[n->id] = take<DAGnodeT *>(d, n->n_dagn)) == nullptr)
            return false;
        if (d->n_itvl_btmup > 0 && (s.df_itvl[n->id] = take<PDGitvlT *>(d, d->n_itvl_btmup)) == nullptr)
            return false;
    }
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++)
        if ((s.mod_itvl[d->itvl_btmup[k]->id] = take<DAGargT *>(d, s.V)) == nullptr)
            return false;
    return true;
}

// Steps 1 and 2: the quad lists, links emptied, first exception points.
void collect_quads(link_state &s)
{
    DoptT *d = s.d;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        uint32_t &k = s.n_quad_pdgn[n->id];
        for (uint32_t c = 0; c < n->n_dagn; c++) {
            DAGnodeT *q = n->dagn_rpo[c];
            if (q->type != DAGN_TYPE_QUAD)
                continue;
            s.dagn_pdgn[n->id][k++] = q;
            for (uint32_t j = 0; j < q->n_src; j++)
                q->src[j].pred = q->src[j].succ = nullptr;
            for (uint32_t j = 0; j < q->n_dst; j++)
                q->dst[j].pred = q->dst[j].succ = nullptr;
            if (q->se != nullptr)
                q->se->pred = q->se->succ = nullptr;
        }
        if (in_try(n)) {
            uint32_t f = k;
            for (uint32_t c = 0; c < k; c++) {
                DAGnodeT *q = s.dagn_pdgn[n->id][c];
                if (q->se != nullptr && (q->se->info.se_attr & DARG_SE_ATTR_EXCP)) {
                    f = c;
                    break;
                }
            }
            s.first_excp[n->id] = f;
        }
    }
}

void fill_from(uint8_t *row, const uint8_t *from, uint32_t V)
{
    for (uint32_t j = 0; j < V; j++)
        if (from[j] != 0 && row[j] == 0)
            row[j] = from[j];
}

// Step 3: live types at every node's entry.
void live_types(link_state &s)
{
    DoptT *d = s.d;
    bool changed = true;
    while (changed) {
        changed = false;
        for (uint32_t i = d->n_cfgn; i-- > 0;) {
            PDGnodeT *n = d->cfgn_rpo[i];
            uint8_t *row = s.tp[n->id];
            memcpy(s.tp_work, row, s.V);
            for (PDGlinkT *l = n->cf_succ; l != nullptr; l = l->next)
                if (s.tp[l->to->id] != nullptr)
                    fill_from(row, s.tp[l->to->id], s.V);
            for (uint32_t k = s.n_quad_pdgn[n->id]; k-- > 0;) {
                DAGnodeT *q = s.dagn_pdgn[n->id][k];
                for (uint32_t j = 0; j < q->n_dst; j++)
                    if (is_variable_darg(&q->dst[j]))
                        row[uidx(&q->dst[j], s)] = 0;
                if (in_try(n) && k == s.first_excp[n->id])
                    for (PDGlinkT *l = n->excp_succ; l != nullptr; l = l->next)
                        if (s.tp[l->to->id] != nullptr)
                            fill_from(row, s.tp[l->to->id], s.V);
                for (uint32_t j = 0; j < q->n_src; j++) {
                    DAGargT *a = &q->src[j];
                    if (is_variable_darg(a))
                        row[uidx(a, s)] = (a->attr & DARG_ATTR_AUX) ? tag_int : (uint8_t)(a->tag & 0xF0u);
                }
            }
            if (memcmp(row, s.tp_work, s.V) != 0)
                changed = true;
        }
    }
}

bool new_merge(link_state &s, PDGnodeT *e, uint32_t j, uint8_t type)
{
    DoptT *d = s.d;
    DAGnodeT *m = nullptr;
    if (!dopt_generate_merge_dagn_correctly(&m, dopt_get_memclass_from_uidx(j, d), type,
                                             dopt_get_separated_idx_from_uidx(j, d), s.n_pred_pdgn[e->id], d))
        return false;
    m->next = s.phi[e->id];
    s.phi[e->id] = m;
    return true;
}

bool new_se_top(link_state &s, PDGnodeT *n)
{
    DAGnodeT *t = nullptr;
    if (!dopt_generate_se_merge_dagn(DAGN_TYPE_SE_TOP, &t, s.d))
        return false;
    s.se_top[n->id] = t;
    n->top_dagn = t;
    return true;
}

// Step 5: merges at interval entries for the variables the interval defines.
bool interval_merges(link_state &s)
{
    DoptT *d = s.d;
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        for (uint32_t x = 0; x < I->n_df_domain; x++) {
            PDGnodeT *n = I->df_domain[x];
            if (s.df_itvl[n->id] == nullptr)
                continue;
            s.df_itvl[n->id][s.n_df_itvl[n->id]++] = I;
        }
        s.se_itvl[I->id] = nullptr;
    }
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        if (n->bbattr == nullptr)
            continue;
        for (uint32_t c = 0; c < s.n_quad_pdgn[n->id]; c++) {
            DAGnodeT *q = s.dagn_pdgn[n->id][c];
            for (uint32_t x = 0; x < s.n_df_itvl[n->id]; x++) {
                PDGitvlT *I = s.df_itvl[n->id][x];
                for (uint32_t j = 0; j < q->n_dst; j++) {
                    DAGargT *a = &q->dst[j];
                    if (is_variable_darg(a) && s.mod_itvl[I->id][uidx(a, s)] == nullptr)
                        s.mod_itvl[I->id][uidx(a, s)] = a;
                }
                if (q->se != nullptr && s.se_itvl[I->id] == nullptr)
                    s.se_itvl[I->id] = q->se;
            }
        }
    }
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        DAGargT **mod = s.mod_itvl[I->id];
        for (uint32_t j = 0; j < s.V; j++) {
            DAGargT *m = mod[j];
            if (m == nullptr)
                continue;
            for (uint32_t e_i = 0; e_i < I->n_ent_pdgn; e_i++) {
                PDGnodeT *e = I->ent_pdgn[e_i];
                assert(e->bbattr != nullptr);
                if (e->bbattr == nullptr || s.tp[e->id][j] == 0)
                    continue;
                if ((m->attr & DARG_ATTR_AUX) && j > 0 && mod[j - 1] != nullptr && s.tp[e->id][j - 1] != 0)
                    continue;
                if (search_merge_dagn(m, s.phi[e->id]))
                    continue;
                if (memclass_darg(m) == MC_LOCAL && long_two_word()) {
                    bool def_long = type_darg(m) == TP_LONG, live_long = s.tp[e->id][j] == tag_long;
                    if (def_long != live_long) {
                        d->attr |= DOPT_ATTR_LONG_INT_CONFLICT;
                        return true;
                    }
                }
                if (!new_merge(s, e, j, s.tp[e->id][j]))
                    return false;
            }
        }
        if (s.se_itvl[I->id] != nullptr)
            for (uint32_t e_i = 0; e_i < I->n_ent_pdgn; e_i++)
                if (s.se_top[I->ent_pdgn[e_i]->id] == nullptr && !new_se_top(s, I->ent_pdgn[e_i]))
                    return false;
    }
    return true;
}

// Step 6: handler uses at handler entries, external definitions at transfer-point entries.
bool entry_nodes(link_state &s)
{
    DoptT *d = s.d;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        BBattrT *bb = n->bbattr;
        if (bb == nullptr)
            continue;
        bool handler = (bb->attr & BBATTR_HANDLER_ENTRY_POINT) != 0, transfer = Is_transfer_entry_point_bbattr(bb);
        if (!handler && !transfer)
            continue;
        const uint8_t *row = s.tp[n->id];
        for (uint32_t j = 0; j < d->n_locals; j++) {
            uint8_t t = row[j];
            if (t == 0)
                continue;
            if (t == tag_int && j >= 1 && row[j - 1] == tag_long && long_two_word())
                continue;
            DAGnodeT *x = nullptr;
            if (handler && !dopt_generate_ehuse_dagn(&x, j, t, d))
                return false;
            if (!handler && !dopt_generate_extdef_dagn(&x, j, t, d))
                return false;
            x->next = s.extdef[n->id];
            s.extdef[n->id] = x;
        }
    }
    return true;
}

template <typename F> void each_fwd_pred(PDGnodeT *n, F f)
{
    for (PDGlinkT *l = n->cf_pred; l != nullptr; l = l->next)
        if (!(l->attr & PDGL_ATTR_BACKWARD) && l->to->bbattr != nullptr)
            f(l->to, l->pred_idx);
}

// Step 7.2: merges at joins where different definitions meet.
bool join_merges(link_state &s, PDGnodeT *n)
{
    bool ok = true;
    each_fwd_pred(n, [&](PDGnodeT *P, uint32_t) {
        if (!ok || (s.d->attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT)))
            return;
        const uint8_t *row = s.tp[n->id];
        for (uint32_t j = 0; j < s.V; j++) {
            if (row[j] == 0)
                continue;
            DAGargT *D = s.def_out[P->id][j];
            DAGargT *&in = s.def_in[j];
            if (in == nullptr) {
                in = D;
            } else if (D != nullptr && D != in && !search_merge_dagn(in, s.phi[n->id])) {
                if (((in->attr | D->attr) & DARG_ATTR_AUX) && j > 0 && row[j - 1] != 0)
                    continue;
                if (!new_merge(s, n, j, row[j])) {
                    ok = false;
                    return;
                }
            }
        }
        DAGargT *S = s.se_out[P->id];
        if (S != nullptr) {
            if (s.se_in == nullptr) {
                s.se_in = S;
            } else if (S != s.se_in && s.se_top[n->id] == nullptr) {
                if (!new_se_top(s, n)) {
                    ok = false;
                    return;
                }
                s.se_in = s.se_top[n->id]->se;
            }
        }
    });
    return ok;
}

// Links the sources of predecessor group `p` of every merge of `n` from `defs`.
bool merge_sources(link_state &s, PDGnodeT *n, uint32_t p, DAGargT **defs, bool backward)
{
    for (DAGnodeT *M = s.phi[n->id]; M != nullptr; M = M->next) {
        for (uint32_t k = 0; k < M->n_dst; k++) {
            uint32_t pos = p * M->n_dst + k;
            assert(pos < M->n_src);
            if (pos >= M->n_src)
                continue;
            DAGargT *src = &M->src[pos];
            DAGargT *D = defs[uidx(src, s)];
            if (D == nullptr) {
                assert(!backward && "def");
                s.d->attr |= DOPT_ATTR_NO_REACHING_DEF;
                return true;
            }
            if (!link_flow(s, D, src, backward))
                return false;
            if (long_meets_int(D, src)) {
                s.d->attr |= DOPT_ATTR_LONG_INT_CONFLICT;
                return true;
            }
        }
    }
    return true;
}

bool stopped(const link_state &s) { return (s.d->attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT)) != 0; }

// Step 7.6.1: the handler's reads of the definitions in effect at an exception point.
bool handler_reads(link_state &s, PDGnodeT *n, DAGnodeT *Q)
{
    for (PDGlinkT *l = n->excp_succ; l != nullptr; l = l->next)
        for (DAGnodeT *H = s.extdef[l->to->id]; H != nullptr; H = H->next) {
            if (H->type != DAGN_TYPE_EHUSE)
                continue;
            for (uint32_t k = 0; k < H->n_src; k++) {
                DAGargT *src = &H->src[k];
                DAGargT *D = s.def_in[uidx(src, s)];
                if (D == nullptr) {
                    s.d->attr |= DOPT_ATTR_NO_REACHING_DEF;
                    return true;
                }
                if (dopt_is_connected_dag_link(D, src, DAGL_TYPE_FLOW, FALSE, s.d))
                    continue;
                if (!link_flow(s, D, src, false) || !order_before(s, D->dagn, Q->se))
                    return false;
                if (long_meets_int(D, src)) {
                    s.d->attr |= DOPT_ATTR_LONG_INT_CONFLICT;
                    return true;
                }
            }
        }
    return true;
}

// Step 7: the forward walk linking every use to its definition.
bool forward_walk(link_state &s)
{
    DoptT *d = s.d;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        if (n->bbattr == nullptr)
            continue;
        for (uint32_t j = 0; j < s.V; j++)
            s.def_in[j] = nullptr;
        s.se_in = nullptr;
        if (!join_merges(s, n))
            return false;
        if (stopped(s))
            return true;
        bool ok = true;
        each_fwd_pred(n, [&](PDGnodeT *P, uint32_t p) {
            if (ok && !stopped(s))
                ok = merge_sources(s, n, p, s.def_out[P->id], false);
        });
        if (!ok)
            return false;
        if (stopped(s))
            return true;
        if (DAGnodeT *T = s.se_top[n->id]) {
            each_fwd_pred(n, [&](PDGnodeT *P, uint32_t) {
                DAGargT *S = s.se_out[P->id];
                if (ok && S != nullptr && !has_seff_to(S, T->se))
                    ok = dopt_connect_dag_link(S, T->se, DAGL_TYPE_SEFF, FALSE, d) != FALSE;
            });
            if (!ok)
                return false;
            s.se_in = T->se;
        }
        for (DAGnodeT *M = s.phi[n->id]; M != nullptr; M = M->next)
            for (uint32_t k = 0; k < M->n_dst; k++)
                s.def_in[uidx(&M->dst[k], s)] = &M->dst[k];
        for (DAGnodeT *X = s.extdef[n->id]; X != nullptr; X = X->next)
            for (uint32_t k = 0; k < X->n_dst; k++)
                s.def_in[uidx(&X->dst[k], s)] = &X->dst[k];
        for (uint32_t c = 0; c < s.n_quad_pdgn[n->id]; c++) {
            DAGnodeT *Q = s.dagn_pdgn[n->id][c];
            if (omitted(Q))
                continue;
            if (in_try(n) && Q->se != nullptr && (Q->se->info.se_attr & DARG_SE_ATTR_EXCP)) {
                if (!handler_reads(s, n, Q))
                    return false;
                if (stopped(s))
                    return true;
            }
            for (uint32_t k = 0; k < Q->n_src; k++) {
                DAGargT *a = &Q->src[k];
                if (!is_variable_darg(a))
                    continue;
                DAGargT *D = s.def_in[uidx(a, s)];
                if (D == nullptr)
                    continue;
                if (!link_flow(s, D, a, false))
                    return false;
                if (quad_reads_long_as_int(D, a)) {
                    d->attr |= DOPT_ATTR_LONG_INT_CONFLICT;
                    return true;
                }
            }
            for (uint32_t k = 0; k < Q->n_dst; k++)
                if (is_variable_darg(&Q->dst[k]))
                    s.def_in[uidx(&Q->dst[k], s)] = &Q->dst[k];
            if (Q->se != nullptr) {
                assert(Q->se->info.se_attr != DARG_SE_ATTR_NONE);
                if (s.se_in != nullptr && !dopt_connect_dag_link(s.se_in, Q->se, DAGL_TYPE_SEFF, FALSE, d))
                    return false;
                s.se_in = Q->se;
            }
        }
        memcpy(s.def_out[n->id], s.def_in, s.V * sizeof(DAGargT *));
        s.se_out[n->id] = s.se_in;
    }
    return true;
}

// Step 8: the loop-carried sources of the header merges.
bool loop_carried(link_state &s)
{
    DoptT *d = s.d;
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGnodeT *h = d->itvl_btmup[k]->header;
        if (h == nullptr)
            continue;
        for (PDGlinkT *l = h->cf_pred; l != nullptr; l = l->next) {
            if (!(l->attr & PDGL_ATTR_BACKWARD) || l->to->bbattr == nullptr)
                continue;
            PDGnodeT *P = l->to;
            if (!merge_sources(s, h, l->pred_idx, s.def_out[P->id], true))
                return false;
            if (stopped(s))
                return true;
            DAGnodeT *T = s.se_top[h->id];
            if (T != nullptr && s.se_out[P->id] != nullptr &&
                !dopt_connect_dag_link(s.se_out[P->id], T->se, DAGL_TYPE_SEFF, TRUE, d))
                return false;
        }
    }
    return true;
}

// Step 9: a redefinition of a handler-visible variable stays after the exception point.
bool order_after_exceptions(link_state &s)
{
    DoptT *d = s.d;
    for (uint32_t i = d->n_cfgn; i-- > 0;) {
        PDGnodeT *n = d->cfgn_rpo[i];
        if (n->bbattr == nullptr)
            continue;
        for (uint32_t j = 0; j < s.V; j++)
            s.def_in[j] = nullptr; // `later`
        for (uint32_t c = s.n_quad_pdgn[n->id]; c-- > 0;) {
            DAGnodeT *Q = s.dagn_pdgn[n->id][c];
            if (omitted(Q))
                continue;
            for (uint32_t k = 0; k < Q->n_dst; k++)
                if (is_variable_darg(&Q->dst[k]))
                    s.def_in[uidx(&Q->dst[k], s)] = &Q->dst[k];
            if (!in_try(n) || Q->se == nullptr || !(Q->se->info.se_attr & DARG_SE_ATTR_EXCP))
                continue;
            for (PDGlinkT *l = n->excp_succ; l != nullptr; l = l->next) {
                const uint8_t *hrow = s.tp[l->to->id];
                if (hrow == nullptr)
                    continue;
                for (uint32_t j = 0; j < s.V; j++) {
                    DAGargT *L = s.def_in[j];
                    if (hrow[j] == 0 || L == nullptr || L->dagn == Q)
                        continue;
                    DAGnodeT *Ln = L->dagn;
                    if (Ln->se == nullptr && !dopt_create_se(Ln, d))
                        return false;
                    Ln->se->info.se_attr |= DARG_SE_ATTR_HANDLER_READ;
                    if (!dopt_is_connected_dag_link(Q->se, Ln->se, DAGL_TYPE_SEFF, FALSE, d) &&
                        !dopt_connect_dag_link(Q->se, Ln->se, DAGL_TYPE_SEFF, FALSE, d))
                        return false;
                }
            }
        }
    }
    return true;
}

// Step 10: every block's node order.
bool node_orders(link_state &s)
{
    DoptT *d = s.d;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        if (n->bbattr == nullptr)
            continue;
        uint32_t count = s.se_top[n->id] != nullptr ? 1 : 0;
        for (DAGnodeT *x = s.phi[n->id]; x != nullptr; x = x->next)
            count++;
        for (DAGnodeT *x = s.extdef[n->id]; x != nullptr; x = x->next)
            count++;
        count += s.n_quad_pdgn[n->id];
        if (count == 0) {
            n->n_dagn = 0;
            continue;
        }
        if (!dopt_require_dagn_table_pdgn(n, count, d))
            return false;
        uint32_t k = 0;
        auto place = [&](DAGnodeT *x) {
            x->pdgn = n;
            n->dagn_rpo[k++] = x;
        };
        if (s.se_top[n->id] != nullptr)
            place(s.se_top[n->id]);
        for (DAGnodeT *x = s.phi[n->id]; x != nullptr; x = x->next)
            place(x);
        for (DAGnodeT *x = s.extdef[n->id]; x != nullptr; x = x->next)
            place(x);
        for (uint32_t c = 0; c < s.n_quad_pdgn[n->id]; c++)
            if (!omitted(s.dagn_pdgn[n->id][c]))
                place(s.dagn_pdgn[n->id][c]);
        n->n_dagn = k;
    }
    return true;
}

} // namespace

bool_t dopt_generate_dag(DoptT *d)
{
    if (d->n_pdgn == 0 || d->n_cfgn == 0)
        return TRUE;
    // operands outside the numbering have no place in the per-variable tables: the driver
    // gives the method up
    if (d->attr & DOPT_ATTR_OUTSIDE_NUMBERING)
        return TRUE;
    dopt_clear_temp(d);
    link_state s{};
    s.d = d;
    if (!alloc_tables(s))
        return FALSE;
    collect_quads(s);
    live_types(s);
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        for (PDGlinkT *l = n->cf_pred; l != nullptr; l = l->next)
            s.n_pred_pdgn[n->id]++;
    }
    if (!interval_merges(s))
        return FALSE;
    if (stopped(s))
        return TRUE;
    if (!entry_nodes(s) || !forward_walk(s))
        return FALSE;
    if (stopped(s))
        return TRUE;
    if (!loop_carried(s))
        return FALSE;
    if (stopped(s))
        return TRUE;
    if (!order_after_exceptions(s) || !node_orders(s))
        return FALSE;
    for (uint32_t i = 0; i < d->n_cfgn; i++)
        dopt_set_pdgn_contain_info(d->cfgn_rpo[i], d);
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++)
        dopt_set_itvl_contain_info(d->itvl_btmup[k], d);
    uint32_t size = d->n_dagn > 0 ? d->n_dagn : 1;
    if (!dopt_create_hash_table(size, &d->local_exp_tbl, d) || !dopt_create_hash_table(size, &d->global_exp_tbl, d) ||
        !dopt_create_hash_table(size, &d->asrt_tbl, d) || !dopt_create_hash_table(size, &d->exp_dagn_tbl, d))
        return FALSE;
    dopt_clear_temp(d);
    return TRUE;
}
