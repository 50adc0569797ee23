// Check elimination: array bound checks of innermost loops that the recorded facts prove
// redundant are removed, with the null checks of the same array in the loop and the exception of
// the length load that feeds the check. A check that holds only under a loop-invariant condition
// goes as well; the loop is then versioned, the condition tested once in front of it, a rare copy
// with every check taken when it fails. A loop is versioned only where that pays: a loop of a
// known small number of trips, whose guard would cost more at each entry than the checks it lets
// go, keeps those checks.
//
// The prover works on normalized comparisons (dopt_expr.h) and tries, for each variable of the
// condition, the facts of its definition, the facts of the branches that control the use, and the
// values that meet at its merge. It has a budget of nesting and of steps; past it the condition
// counts as not proved. Conditions whose constants come near the ends of the int range are not
// proved at all: the expressions are sums over the integers, the program's values wrap.
#include <cassert>
#include <cstring>
#include <vector>

#include "dopt.h"
#include "dopt_expr.h"

namespace {

constexpr int32_t near_limit = 0x3FFFFFFF;

// A normalized comparison with a constant that reaches into the outer quarter of the int range
// (at or beyond +-2^30): the algebra could overflow on it.
bool may_overflow_exp(const DAGexpT *e)
{
    if (get_type_exp(e) == EXP_TYPE_CONST) {
        int32_t v = e->info.val;
        return v > near_limit || v < -near_limit;
    }
    if (!is_opr_exp(e))
        return false;
    if (op_exp(e) == EXP_OP_ARRAYLENGTH)
        return false;
    for (unsigned i = 0; i < nterm_exp(e); i++)
        if (may_overflow_exp(a_term_exp(e, i)))
            return true;
    return false;
}

bool is_const_value(const DAGexpT *e, int32_t *v)
{
    if (!is_constant_exp(e))
        return false;
    if (get_type_exp(e) == EXP_TYPE_CONST) {
        *v = e->info.val;
        return true;
    }
    int32_t x = a_term_exp(e, 0)->info.val;
    if (x == INT32_MIN)
        return false;
    *v = -x;
    return true;
}

// One level of the prover's nesting, counted against the budget.
struct nesting {
    DoptT *d;
    bool over;
    explicit nesting(DoptT *dd) : d(dd)
    {
        if (d->prove_depth == 0)
            d->prove_steps = 0;
        over = d->prove_depth >= DOPT_PROVE_MAX_DEPTH || ++d->prove_steps > DOPT_PROVE_MAX_STEPS;
        d->prove_depth++;
    }
    ~nesting() { d->prove_depth--; }
};

// The assertion table's facts about `var`.
template <typename F> bool_t each_assertion(DAGexpT *var, DoptT *d, F f)
{
    HashtblT *t = d->asrt_tbl;
    if (t == nullptr || t->size == 0)
        return TRUE;
    uint32_t b = (uint32_t)((uintptr_t)var % t->size);
    for (HashitemT *it = t->items[b]; it != nullptr; it = it->next) {
        DAGasrtT *a = static_cast<DAGasrtT *>(it->entry);
        if (a == nullptr || a->var != var)
            continue;
        bool_t stop = FALSE;
        if (!f(a, &stop))
            return FALSE;
        if (stop)
            return TRUE;
    }
    return TRUE;
}

struct ctx {
    PDGnodeT *use_pdgn;
    PDGlinkT *use_pdgl;
    PDGitvlT *use_itvl;
    bool_t backward;
    DAGexpT **guard_exp;
};

bool_t confirm(DAGexpT *cond, bool_t *hold, const ctx &c, DoptT *d)
{
    return dopt_confirm_condition(cond, hold, c.use_pdgn, c.use_pdgl, c.use_itvl, c.backward, c.guard_exp, d);
}

bool_t confirm_cond_trav_by_fme(DAGexpT *var, DAGexpT *required, DAGexpT *given, bool_t *hold, const ctx &c, DoptT *d);
bool_t confirm_cond_trav_by_replace(DAGexpT *var, DAGexpT *required, DAGexpT *given, bool_t *hold, const ctx &c,
                                    DoptT *d);

} // namespace

// An unsigned comparison follows from the signed one of the same direction only against zero:
// d > 0 means d is in 1 .. MAX, which is above 0 unsigned as well; x < y signed says nothing
// about x < y unsigned when x may be negative, and d < 0 signed is never below 0 unsigned.
bool_t dopt_is_condition_implied(DAGexpT *required, DAGexpT *given, DoptT *)
{
    if (required == given)
        return TRUE;
    if (!is_compare_operation_exp(required) || !is_compare_operation_exp(given))
        return FALSE;
    if (nterm_exp(required) != 2 || nterm_exp(given) != 2)
        return FALSE;
    if (a_term_exp(required, 0) != a_term_exp(given, 0) || a_term_exp(required, 1) != a_term_exp(given, 1))
        return FALSE;
    const DAGexpT *rhs = a_term_exp(required, 1);
    if (get_type_exp(rhs) != EXP_TYPE_CONST || rhs->info.val != 0)
        return FALSE;
    switch (op_exp(required)) {
    case EXP_OP_AB:
        return op_exp(given) == EXP_OP_GT;
    case EXP_OP_AE:
        return op_exp(given) == EXP_OP_GE;
    default:
        return FALSE;
    }
}

namespace {

// Whether `a` dominates `b` and is not `b`: a fact of a dereference in `a` then holds in `b` (the
// object's definition dominates the dereference, so it is not defined anew on the way to `b`).
bool strictly_dominates(const PDGnodeT *a, const PDGnodeT *b, const DoptT *d)
{
    if (a == nullptr || b == nullptr || a == b)
        return false;
    uint32_t room = d->n_pdgn + 1;
    for (const PDGnodeT *x = b->dom_parent; x != nullptr && room > 0; x = x->dom_parent, room--)
        if (x == a)
            return true;
    return false;
}

// Whether a branch's fact holds at `use` although its dependence link is marked loop-carried
// (every dependence on a branch outcome that also leads back to the branch itself is): the
// outcome's successor S is entered only from the branch and dominates the use. Every path to the
// use then passes S after the last run of the branch, so that run took this outcome; and the
// values it tested are defined where they dominate the branch, so none of them is defined anew
// between that run and the use (a new definition would open a path to the use around S).
bool outcome_dominates(const PDGlinkT *cd_pred, const PDGnodeT *use, const DoptT *d)
{
    const PDGnodeT *branch = cd_pred->to;
    const PDGnodeT *s = nullptr;
    for (const PDGlinkT *l = branch->cf_succ; l != nullptr; l = l->next)
        if (l->succ_idx == cd_pred->succ_idx) {
            if (s != nullptr)
                return false;
            s = l->to;
        }
    if (s == nullptr || s == branch || s->cf_pred == nullptr || s->cf_pred->next != nullptr ||
        s->cf_pred->to != branch || s->excp_pred != nullptr)
        return false;
    uint32_t room = d->n_pdgn + 1;
    for (const PDGnodeT *x = use; x != nullptr && room > 0; x = x->dom_parent, room--)
        if (x == s)
            return true;
    return false;
}

// A fact that holds under a condition invariant in its loop serves a proof in that loop only, and
// the condition joins what is tested in front of it (proved there, or the guard).
bool_t confirm_need(const DAGasrtT *a, bool_t *hold, const ctx &c, DoptT *d)
{
    if (a->need == nullptr)
        return TRUE;
    *hold = FALSE;
    if (c.use_itvl == nullptr || c.use_itvl != a->need_itvl || c.guard_exp == nullptr)
        return TRUE;
    ctx at_header{c.use_itvl->header, nullptr, c.use_itvl, FALSE, c.guard_exp};
    DAGexpT *need = a->need;
    bool conj = is_opr_exp(need) && (op_exp(need) == EXP_OP_CAND || op_exp(need) == EXP_OP_LOGAND);
    uint32_t n = conj ? nterm_exp(need) : 1;
    for (uint32_t k = 0; k < n; k++) {
        if (!confirm(conj ? a_term_exp(need, k) : need, hold, at_header, d))
            return FALSE;
        if (!*hold)
            return TRUE;
    }
    return TRUE;
}

bool_t confirm_cond_trav_by_def(DAGexpT *var, DAGexpT *cond, bool_t *hold, const ctx &c, DoptT *d)
{
    *hold = FALSE;
    PDGnodeT *entry = c.use_itvl != nullptr ? c.use_itvl->header : nullptr;
    return each_assertion(var, d, [&](DAGasrtT *a, bool_t *stop) -> bool_t {
        if (a->cd_pred != nullptr)
            return TRUE;
        if (a->need != nullptr && (c.use_itvl == nullptr || c.use_itvl != a->need_itvl))
            return TRUE;
        if (a->dom != nullptr && !strictly_dominates(a->dom, c.use_pdgn, d)) {
            if (entry == nullptr || d->entry_dom_tbl == nullptr || a->dom == entry ||
                !DOPT_BV_TEST(d->entry_dom_tbl[entry->id], a->dom->id))
                return TRUE;
        }
        DAGexpT *saved_guard = c.guard_exp != nullptr ? *c.guard_exp : nullptr;
        *hold = dopt_is_condition_implied(cond, a->cond, d);
        if (!*hold && !confirm_cond_trav_by_replace(var, cond, a->cond, hold, c, d))
            return FALSE;
        if (!*hold && !confirm_cond_trav_by_fme(var, cond, a->cond, hold, c, d))
            return FALSE;
        if (*hold && !confirm_need(a, hold, c, d))
            return FALSE;
        if (!*hold && c.guard_exp != nullptr)
            *c.guard_exp = saved_guard;
        *stop = *hold;
        return TRUE;
    });
}

bool_t confirm_cond_trav_by_cd(DAGexpT *var, DAGexpT *cond, PDGlinkT *cd_pred, bool_t *hold, const ctx &c, DoptT *d)
{
    *hold = FALSE;
    bool cd_backward = (cd_pred->attr & 1u) != 0;
    // a loop-carried outcome whose successor dominates the use speaks about this trip
    if (cd_backward && !c.backward && c.use_pdgn != nullptr && outcome_dominates(cd_pred, c.use_pdgn, d))
        cd_backward = false;
    if (cd_backward != (c.backward != FALSE))
        return TRUE;
    return each_assertion(var, d, [&](DAGasrtT *a, bool_t *stop) -> bool_t {
        PDGlinkT *l = a->cd_pred;
        if (l == nullptr || l->to != cd_pred->to || l->succ_idx != cd_pred->succ_idx ||
            (l->attr & 1u) != (cd_pred->attr & 1u))
            return TRUE;
        if (a->need != nullptr && (c.use_itvl == nullptr || c.use_itvl != a->need_itvl))
            return TRUE;
        DAGexpT *saved_guard = c.guard_exp != nullptr ? *c.guard_exp : nullptr;
        *hold = dopt_is_condition_implied(cond, a->cond, d);
        if (!*hold && !confirm_cond_trav_by_fme(var, cond, a->cond, hold, c, d))
            return FALSE;
        if (*hold && !confirm_need(a, hold, c, d))
            return FALSE;
        if (!*hold && c.guard_exp != nullptr)
            *c.guard_exp = saved_guard;
        *stop = *hold;
        return TRUE;
    });
}

bool_t confirm_cond_trav_by_control(DAGexpT *var, DAGexpT *cond, bool_t *hold, const ctx &c, DoptT *d)
{
    *hold = FALSE;
    if (c.use_pdgl != nullptr && c.use_pdgn == nullptr)
        return confirm_cond_trav_by_cd(var, cond, c.use_pdgl, hold, c, d);
    if (c.use_pdgn == nullptr || c.use_pdgl != nullptr) {
        assert(!"FALSE");
        return TRUE;
    }
    if (c.use_pdgn->cd_pred == nullptr)
        return TRUE;
    for (PDGlinkT *l = c.use_pdgn->cd_pred; l != nullptr; l = l->next) {
        bool_t one = FALSE;
        if (!confirm_cond_trav_by_cd(var, cond, l, &one, c, d))
            return FALSE;
        if (!one)
            return TRUE;
    }
    *hold = TRUE;
    return TRUE;
}

bool_t confirm_cond_trav_by_merge(DAGexpT *var, DAGexpT *cond, bool_t *hold, const ctx &c, DoptT *d)
{
    *hold = FALSE;
    if (c.backward || c.use_itvl == nullptr || get_type_exp(var) != EXP_TYPE_VAR)
        return TRUE;
    DAGargT *def = def_exp(var);
    DAGnodeT *m = def != nullptr ? def->dagn : nullptr;
    if (m == nullptr || m->type != DAGN_TYPE_MERGE || m->pdgn == nullptr || m->n_dst == 0)
        return TRUE;
    if (!dopt_does_belong_to_itvl(m->pdgn, c.use_itvl, d))
        return TRUE;
    // only the sources of the variable's own word
    uint32_t k = m->n_dst;
    DAGexpT *saved_guard = *c.guard_exp;
    for (uint32_t i = def->num; i < m->n_src; i += k) {
        DAGargT *src = &m->src[i];
        DAGlinkT *in = nullptr;
        for (DAGlinkT *l = src->pred; l != nullptr && in == nullptr; l = l->next)
            if (l->type == DAGL_TYPE_FLOW)
                in = l;
        PDGlinkT *pred = nullptr;
        for (PDGlinkT *l = m->pdgn->cf_pred; l != nullptr && pred == nullptr; l = l->next)
            if (l->pred_idx == i / k)
                pred = l;
        if (in == nullptr || pred == nullptr) {
            *c.guard_exp = saved_guard;
            return TRUE;
        }
        // a value entering from outside is the machine's (a start p + 9 may have wrapped); the
        // value coming around stays the step's sum, which the loop's own facts speak about
        DAGexpT *val = nullptr, *f = nullptr;
        bool around = (in->attr & DAGL_ATTR_BACKWARD) != 0;
        if (!(around ? dopt_darg_to_exp(src, &val, EXP_TBL_TYPE_LOCAL, d)
                     : dopt_exact_darg_exp(src, &val, EXP_TBL_TYPE_LOCAL, d)))
            return FALSE;
        if (val == nullptr) {
            *c.guard_exp = saved_guard;
            return TRUE;
        }
        if (!dopt_substitute_exp(var, val, cond, &f, EXP_TBL_TYPE_LOCAL, d))
            return FALSE;
        if (f == nullptr) {
            *c.guard_exp = saved_guard;
            return TRUE;
        }
        ctx c2 = c;
        c2.backward = around;
        PDGlinkT *cd = nullptr;
        for (PDGlinkT *l = m->pdgn->cd_pred; l != nullptr && cd == nullptr; l = l->next)
            if (l->to == pred->to && l->succ_idx == pred->succ_idx)
                cd = l;
        c2.use_pdgl = cd;
        c2.use_pdgn = cd != nullptr ? nullptr : pred->to;
        bool_t one = FALSE;
        if (!confirm(f, &one, c2, d))
            return FALSE;
        if (!one) {
            *c.guard_exp = saved_guard;
            return TRUE;
        }
    }
    *hold = TRUE;
    return TRUE;
}

bool_t confirm_cond_trav_by_replace(DAGexpT *var, DAGexpT *required, DAGexpT *given, bool_t *hold, const ctx &c,
                                    DoptT *d)
{
    *hold = FALSE;
    if (!is_compare_operation_exp(given) || op_exp(given) != EXP_OP_EQ || nterm_exp(given) != 2)
        return TRUE;
    DAGexpT *s = nullptr, *zero = nullptr, *at0 = nullptr, *unit = nullptr, *val = nullptr, *req = nullptr;
    if (!dopt_subtract_exp(a_term_exp(given, 0), a_term_exp(given, 1), &s, EXP_TBL_TYPE_LOCAL, d) ||
        !dopt_zero_exp(&zero, EXP_TBL_TYPE_LOCAL, d) || !dopt_substitute_exp(var, zero, s, &at0, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    switch (dopt_test_monotone_exp(var, s, d)) {
    case EXP_MONOTONE_INCREASING:
        // s = var + r: var = -r
        if (!dopt_subtract_exp(s, var, &unit, EXP_TBL_TYPE_LOCAL, d))
            return FALSE;
        if (unit != at0)
            return TRUE;
        if (!dopt_subtract_exp(zero, unit, &val, EXP_TBL_TYPE_LOCAL, d))
            return FALSE;
        break;
    case EXP_MONOTONE_DECREASING:
        // s = r - var: var = r
        if (!dopt_add_exp(s, var, &unit, EXP_TBL_TYPE_LOCAL, d))
            return FALSE;
        if (unit != at0)
            return TRUE;
        val = unit;
        break;
    default:
        return TRUE;
    }
    if (!dopt_substitute_exp(var, val, required, &req, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    return confirm(req, hold, c, d);
}

bool_t confirm_cond_trav_by_fme(DAGexpT *var, DAGexpT *required, DAGexpT *given, bool_t *hold, const ctx &c, DoptT *d)
{
    *hold = FALSE;
    if (c.use_itvl == nullptr)
        return TRUE;
    DAGargT *def = get_type_exp(var) == EXP_TYPE_VAR ? def_exp(var) : nullptr;
    PDGitvlT *def_itvl = def != nullptr && def->dagn != nullptr && def->dagn->pdgn != nullptr ? def->dagn->pdgn->itvl : nullptr;
    // a variable of the use's loop, or the counter of an outer loop read by an inner one (the
    // start i + 1 of `for (j = i + 1; ...)` against the outer counter's i >= 0)
    if (!dopt_is_loop_variable_exp(var, c.use_itvl, d) &&
        (def_itvl == nullptr || def_itvl == c.use_itvl || !dopt_is_loop_variable_exp(var, def_itvl, d)))
        return TRUE;
    DAGexpT *notreq = nullptr, *both = nullptr, *e = nullptr, *note = nullptr;
    if (!dopt_lognot_exp(required, &notreq, EXP_TBL_TYPE_LOCAL, d) ||
        !dopt_logand_exp(given, notreq, &both, EXP_TBL_TYPE_LOCAL, d) ||
        !dopt_fm_eliminate_exp(var, both, &e, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    if (e == nullptr)
        return TRUE;
    if (def_itvl != nullptr && !dopt_is_invariant_exp(e, def_itvl, d))
        return TRUE;
    if (!dopt_is_invariant_exp(e, c.use_itvl, d))
        return TRUE;
    if (!dopt_lognot_exp(e, &note, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    return confirm(note, hold, c, d);
}

bool_t confirm_condition_trav(DAGexpT *jexp, DAGexpT *cond, bool_t *hold, const ctx &c, DoptT *d)
{
    *hold = FALSE;
    int32_t v = 0;
    if (is_constant_exp(cond)) {
        *hold = is_const_value(cond, &v) && v != 0;
        return TRUE;
    }
    if (is_opr_exp(jexp)) {
        for (unsigned i = 0; i < nterm_exp(jexp) && !*hold; i++)
            if (!confirm_condition_trav(a_term_exp(jexp, i), cond, hold, c, d))
                return FALSE;
        return TRUE;
    }
    if (get_type_exp(jexp) != EXP_TYPE_VAR)
        return TRUE;
    if (!confirm_cond_trav_by_def(jexp, cond, hold, c, d) || *hold)
        return *hold ? TRUE : FALSE;
    if (!confirm_cond_trav_by_control(jexp, cond, hold, c, d) || *hold)
        return *hold ? TRUE : FALSE;
    return confirm_cond_trav_by_merge(jexp, cond, hold, c, d);
}

// Every array length the condition reads must be of an array proved not null.
bool_t confirm_subcondition(DAGexpT *jexp, bool_t *hold, const ctx &c, DoptT *d)
{
    *hold = TRUE;
    if (!is_opr_exp(jexp))
        return TRUE;
    if (op_exp(jexp) == EXP_OP_ARRAYLENGTH && nterm_exp(jexp) == 1) {
        DAGexpT *zero = nullptr, *nn = nullptr;
        if (!dopt_zero_exp(&zero, EXP_TBL_TYPE_LOCAL, d) ||
            !dopt_compare_exp(EXP_OP_NE, a_term_exp(jexp, 0), zero, &nn, EXP_TBL_TYPE_LOCAL, d))
            return FALSE;
        return confirm(nn, hold, c, d);
    }
    for (unsigned i = 0; i < nterm_exp(jexp) && *hold; i++)
        if (!confirm_subcondition(a_term_exp(jexp, i), hold, c, d))
            return FALSE;
    return TRUE;
}

// Whether value `v` is still the one its variable holds where loop I is entered from outside:
// no other member of its merged group (the values that meet it at merges, handler uses and loop
// copies) is defined after it on a way to I's header. A guard reads its values there, and the
// regeneration relinks each read of a group to the member that reaches it: a value read past
// such a redefinition (i of `while (--i > 0)` before the decrement) would become the new one.
bool current_at_entry(DAGargT *v, PDGitvlT *I, DoptT *d)
{
    DAGnodeT *n = v->dagn;
    PDGnodeT *P = n != nullptr ? n->pdgn : nullptr, *H = I->header;
    if (P == nullptr || P == H || v->num >= 2 || n->id >= d->n_dagn || P->id >= d->n_pdgn || H->id >= d->n_pdgn)
        return false;
    BitvecT visited = dopt_alloc_bv_temp(d, 2 * d->n_dagn);
    DAGargT **members = static_cast<DAGargT **>(dopt_alloc_temp(d, (size_t)2 * d->n_dagn * sizeof(DAGargT *)));
    if (visited == nullptr || members == nullptr)
        return false;
    unsigned count = 0;
    dopt_find_merged_value_cc_trav(v, visited, members, &count, d);
    auto position = [](const PDGnodeT *X, const DAGnodeT *x) {
        uint32_t k = 0;
        while (k < X->n_dagn && X->dagn_rpo[k] != x)
            k++;
        return k;
    };
    for (unsigned k = 0; k < count; k++) {
        DAGargT *w = members[k];
        PDGnodeT *X = w->dagn != nullptr ? w->dagn->pdgn : nullptr;
        if (w == v || w->dagn == n || X == H)
            continue;
        if (X == nullptr || X->id >= d->n_pdgn)
            return false;
        if (X == P ? position(P, w->dagn) > position(P, n)
                   : DOPT_BV_TEST(d->fwd_reach_tbl[X->id], P->id) && DOPT_BV_TEST(d->fwd_reach_tbl[H->id], X->id))
            return false;
    }
    return true;
}

// Whether every variable of `e` is current where loop I is entered.
bool vars_current_at_entry(DAGexpT *e, PDGitvlT *I, DoptT *d)
{
    if (get_type_exp(e) == EXP_TYPE_VAR)
        return def_exp(e) != nullptr && current_at_entry(def_exp(e), I, d);
    if (!is_opr_exp(e))
        return true;
    for (unsigned i = 0; i < nterm_exp(e); i++)
        if (!vars_current_at_entry(a_term_exp(e, i), I, d))
            return false;
    return true;
}

} // namespace

bool_t dopt_confirm_condition(DAGexpT *cond, bool_t *hold, PDGnodeT *use_pdgn, PDGlinkT *use_pdgl, PDGitvlT *use_itvl,
                              bool_t backward, DAGexpT **guard_exp, DoptT *d)
{
    *hold = FALSE;
    if (cond == nullptr)
        return TRUE;
    nesting level(d);
    if (level.over)
        return TRUE;
    ctx c{use_pdgn, use_pdgl, use_itvl, backward, guard_exp};
    bool_t side = FALSE;
    if (!confirm_subcondition(cond, &side, c, d))
        return FALSE;
    if (!side)
        return TRUE;
    DAGexpT *n = cond;
    if (is_compare_operation_exp(cond) && !dopt_normalize_compare_exp(cond, &n, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    if (n == nullptr || may_overflow_exp(n))
        return TRUE;
    if (!confirm_condition_trav(n, n, hold, c, d))
        return FALSE;
    if (*hold || use_itvl == nullptr || is_constant_exp(n))
        return TRUE;
    // a condition the loop cannot change may be tested once in front of it
    if (!dopt_is_invariant_exp(n, use_itvl, d))
        return TRUE;
    ctx at_header{use_itvl->header, nullptr, use_itvl, backward, guard_exp};
    if (!confirm_subcondition(n, &side, at_header, d))
        return FALSE;
    if (!side || !vars_current_at_entry(n, use_itvl, d))
        return TRUE;
    if (*guard_exp == nullptr) {
        *guard_exp = n;
    } else {
        DAGexpT *g = nullptr;
        if (!dopt_cand_exp(*guard_exp, n, &g, EXP_TBL_TYPE_LOCAL, d))
            return FALSE;
        *guard_exp = g;
    }
    *hold = TRUE;
    return TRUE;
}

namespace {

bool is_check(const DAGnodeT *n)
{
    if (n->type != DAGN_TYPE_QUAD || n->cattr == nullptr || *n->cattr == nullptr || n->n_src < 2)
        return false;
    uint32_t opc = Get_OPC(*n->cattr);
    return opc == OPC_SIZECHECK || opc == OPC_SIZECHECK_RANGE;
}

DAGnodeT *definition_of(const DAGargT *src)
{
    for (DAGlinkT *l = src->pred; l != nullptr; l = l->next)
        if (l->type == DAGL_TYPE_FLOW)
            return l->to->dagn;
    return nullptr;
}

bool_t offset_exp(DAGexpT *idx, int32_t off, DAGexpT **out, DoptT *d)
{
    if (off == 0) {
        *out = idx;
        return TRUE;
    }
    DAGexpT *k = nullptr;
    if (!dopt_signed_integer_exp(off, &k, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    return dopt_add_exp(idx, k, out, EXP_TBL_TYPE_LOCAL, d);
}

// Whether every conjunct of `need` is one of `have`.
bool conjuncts_within(DAGexpT *need, DAGexpT *have)
{
    if (have == nullptr)
        return false;
    auto within = [have](DAGexpT *t) {
        if (t == have)
            return true;
        if (!is_opr_exp(have) || op_exp(have) != EXP_OP_CAND)
            return false;
        for (unsigned i = 0; i < nterm_exp(have); i++)
            if (a_term_exp(have, i) == t)
                return true;
        return false;
    };
    if (is_opr_exp(need) && op_exp(need) == EXP_OP_CAND) {
        for (unsigned i = 0; i < nterm_exp(need); i++)
            if (!within(a_term_exp(need, i)))
                return false;
        return true;
    }
    return within(need);
}

// Whether `array` is proved not null at `pdgn`, with no condition in front of the loop or with
// one that the check's own guard `have` (tested in front of the loop already) contains: only
// then may a null check or the length load's exception there go.
bool_t non_null_at(DAGexpT *array, PDGnodeT *pdgn, PDGitvlT *itvl, DAGexpT *have, bool_t *hold, DoptT *d)
{
    DAGexpT *zero = nullptr, *nn = nullptr, *guard = nullptr;
    if (!dopt_zero_exp(&zero, EXP_TBL_TYPE_LOCAL, d) ||
        !dopt_compare_exp(EXP_OP_NE, array, zero, &nn, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    if (!dopt_confirm_condition(nn, hold, pdgn, nullptr, itvl, FALSE, &guard, d))
        return FALSE;
    if (guard != nullptr && !conjuncts_within(guard, have))
        *hold = FALSE;
    return TRUE;
}

// The marks of one check whose conditions were proved.
bool_t mark_check(DAGnodeT *chk, DAGexpT *guard, DoptT *d)
{
    PDGitvlT *itvl = chk->pdgn->itvl;
    chk->attr |= DAGN_ATTR_CHECK_REMOVE;
    DAGnodeT *len = is_local_var_darg(&chk->src[1]) ? definition_of(&chk->src[1]) : nullptr;
    if (len == nullptr || !dopt_is_quad_dagn(len, OPC_ARRAYLENGTH) || len->n_src < 1 || len->pdgn == nullptr)
        return TRUE;
    DAGexpT *array = nullptr;
    if (!dopt_darg_to_exp(&len->src[0], &array, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    if (array == nullptr)
        return TRUE;
    bool_t nn = FALSE;
    if (len->se != nullptr && len->pdgn->itvl == itvl) {
        if (!non_null_at(array, len->pdgn, itvl, guard, &nn, d))
            return FALSE;
        if (nn)
            len->attr |= DAGN_ATTR_CHECK_NOEXCP;
    }
    if (!is_local_var_darg(&len->src[0]))
        return TRUE;
    DAGnodeT *adef = definition_of(&len->src[0]);
    if (adef == nullptr || adef->n_dst == 0)
        return TRUE;
    for (DAGlinkT *l = adef->dst[0].succ; l != nullptr; l = l->next) {
        DAGnodeT *u = l->to->dagn;
        if (l->type != DAGL_TYPE_FLOW || !dopt_is_quad_dagn(u, OPC_NULLCHECK) || u->pdgn == nullptr || u->pdgn->itvl != itvl)
            continue;
        if (!non_null_at(array, u->pdgn, itvl, guard, &nn, d))
            return FALSE;
        if (nn)
            u->attr |= DAGN_ATTR_CHECK_REMOVE;
    }
    return TRUE;
}

bool_t and_guard(DAGexpT **slot, DAGexpT *g, DoptT *d)
{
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

// A check proved under a condition in front of its loop: marked once the loop is known to be
// versioned.
struct guarded_check {
    DAGnodeT *chk;
    DAGexpT *guard;
};

// Proves one check; one that needs no guard is marked at once, one that needs a guard is
// recorded in `guarded` with the guard joined to its loop's.
bool_t try_check(DAGnodeT *chk, DAGexpT **guard_itvl, std::vector<guarded_check> &guarded, DoptT *d)
{
    PDGnodeT *P = chk->pdgn;
    PDGitvlT *itvl = P->itvl;
    CattrT q = *chk->cattr;
    int32_t lower = 0, upper = 0;
    if (Get_OPC(q) == OPC_SIZECHECK_RANGE) {
        lower = (int8_t)(q->e.ext_attr & 0xFFu);
        upper = (int8_t)((q->e.ext_attr >> 8) & 0xFFu);
    }
    DAGexpT *idx = nullptr, *len = nullptr, *lidx = nullptr, *uidx = nullptr, *zero = nullptr, *c1 = nullptr,
            *c2 = nullptr, *c3 = nullptr, *guard = nullptr;
    if (!dopt_darg_to_exp(&chk->src[0], &idx, EXP_TBL_TYPE_LOCAL, d) ||
        !dopt_darg_to_exp(&chk->src[1], &len, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    if (idx == nullptr || len == nullptr)
        return TRUE;
    if (!offset_exp(idx, lower, &lidx, d) || !offset_exp(idx, upper, &uidx, d) ||
        !dopt_zero_exp(&zero, EXP_TBL_TYPE_LOCAL, d) ||
        !dopt_compare_exp(EXP_OP_GE, lidx, zero, &c1, EXP_TBL_TYPE_LOCAL, d) ||
        !dopt_compare_exp(EXP_OP_BL, uidx, len, &c2, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    // against an array length (never negative) the unsigned bound is the pair of signed ones
    // 0 <= uidx and uidx < len, which the facts of branches speak about
    DAGnodeT *len_def = is_local_var_darg(&chk->src[1]) ? definition_of(&chk->src[1]) : nullptr;
    if (len_def != nullptr && dopt_is_quad_dagn(len_def, OPC_ARRAYLENGTH)) {
        if (!dopt_compare_exp(EXP_OP_GE, uidx, zero, &c3, EXP_TBL_TYPE_LOCAL, d) ||
            !dopt_compare_exp(EXP_OP_LT, uidx, len, &c2, EXP_TBL_TYPE_LOCAL, d))
            return FALSE;
        if (c3 == c1)
            c3 = nullptr;
    }
    if (c1 == nullptr || c2 == nullptr)
        return TRUE;
    bool_t hold = FALSE;
    if (!dopt_confirm_condition(c1, &hold, P, nullptr, itvl, FALSE, &guard, d))
        return FALSE;
    if (!hold)
        return TRUE;
    if (c3 != nullptr) {
        if (!dopt_confirm_condition(c3, &hold, P, nullptr, itvl, FALSE, &guard, d))
            return FALSE;
        if (!hold)
            return TRUE;
    }
    if (!dopt_confirm_condition(c2, &hold, P, nullptr, itvl, FALSE, &guard, d))
        return FALSE;
    if (!hold)
        return TRUE;
    if (guard != nullptr) {
        if (itvl == nullptr || (itvl->attr & ITVL_ATTR_IRREDUCIBLE) || itvl->n_ent_pdgn != 1 ||
            itvl->ent_pdgn[0] != itvl->header)
            return TRUE;
        if (!and_guard(&guard_itvl[itvl->id], guard, d))
            return FALSE;
        guarded.push_back({chk, guard});
        return TRUE;
    }
    return mark_check(chk, nullptr, d);
}

// The guest instructions a guard's test costs at each entry of the loop (the length or value
// loaded, the bound formed, compared and branched on), and those a removed bound check costs at
// each trip (the length loaded, compared and branched on, with what the check keeps from being
// scheduled across it).
constexpr uint32_t guard_test_cost = 5;
constexpr uint32_t check_cost = 3;
// Counts past this are not looked at: such a loop pays for any guard.
constexpr uint32_t few_trips = 64;

uint32_t n_conjuncts(DAGexpT *g)
{
    return is_opr_exp(g) && op_exp(g) == EXP_OP_CAND ? nterm_exp(g) : 1;
}

// Whether versioning loop I with `guard` pays for itself: true unless the loop runs a known
// small number of trips and the tests of the guard cost more than the `n_checks` checks they
// remove over those trips.
bool_t guard_pays(PDGitvlT *I, DAGexpT *guard, uint32_t n_checks, bool *pays, DoptT *d)
{
    *pays = true;
    DAGexpT *count = nullptr;
    if (!dopt_count_number_of_iteration(I, &count, d))
        return FALSE;
    uint32_t trips = 0;
    bool_t symbolic = FALSE;
    if (!dopt_proven_trip_count(I, count, &trips, &symbolic, d))
        return FALSE;
    if (trips == 0 || trips > few_trips)
        return TRUE;
    *pays = n_checks * trips * check_cost > n_conjuncts(guard) * guard_test_cost;
    return TRUE;
}

// Drops the guards that do not pay for themselves and marks the checks of the loops that keep
// theirs.
bool_t settle_guards(DAGexpT **guard_itvl, const std::vector<guarded_check> &guarded, DoptT *d)
{
    std::vector<uint32_t> n_checks((size_t)d->n_itvl + 1, 0);
    for (const guarded_check &g : guarded)
        n_checks[g.chk->pdgn->itvl->id]++;
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (I->id > d->n_itvl || guard_itvl[I->id] == nullptr)
            continue;
        bool pays = true;
        if (!guard_pays(I, guard_itvl[I->id], n_checks[I->id], &pays, d))
            return FALSE;
        if (!pays)
            guard_itvl[I->id] = nullptr;
    }
    for (const guarded_check &g : guarded)
        if (guard_itvl[g.chk->pdgn->itvl->id] != nullptr && !mark_check(g.chk, g.guard, d))
            return FALSE;
    return TRUE;
}

bool_t apply_marks(PDGitvlT *I, DoptT *d)
{
    for (uint32_t i = 0; i < I->n_cfgn; i++) {
        PDGnodeT *P = I->cfgn_rpo[i];
        for (uint32_t k = 0; k < P->n_dagn; k++) {
            DAGnodeT *n = P->dagn_rpo[k];
            if (n->attr & DAGN_ATTR_CHECK_REMOVE) {
                n->attr &= (uint16_t)~DAGN_ATTR_CHECK_REMOVE;
                if (!dopt_remove_dagn(n, d))
                    return FALSE;
                d->effects.checks_removed++;
            } else if ((n->attr & DAGN_ATTR_CHECK_NOEXCP) && n->se != nullptr) {
                n->se->info.se_attr &= ~(DARG_SE_ATTR_EXCP | DARG_SE_ATTR_CAUSE_ACCV);
                if (n->se->info.se_attr == DARG_SE_ATTR_NONE) {
                    if (!dopt_remove_darg(n->se, d))
                        return FALSE;
                    n->se = nullptr;
                }
            }
        }
    }
    return TRUE;
}

// Whether an array length is one of the terms of `e`, at any depth.
bool reads_array_length(const DAGexpT *e)
{
    if (!is_opr_exp(e))
        return false;
    if (op_exp(e) == EXP_OP_ARRAYLENGTH)
        return true;
    for (unsigned k = 0; k < nterm_exp(e); k++)
        if (reads_array_length(a_term_exp(e, k)))
            return true;
    return false;
}

// Whether `e` is a normalised signed test d >= 0 or d > 0: its difference in *diff, its
// operator in *op.
bool sign_test(DAGexpT *e, DAGexpT **diff, unsigned *op, DoptT *d)
{
    if (!is_compare_operation_exp(e) || nterm_exp(e) != 2 || (op_exp(e) != EXP_OP_GE && op_exp(e) != EXP_OP_GT))
        return false;
    DAGexpT *rhs = a_term_exp(e, 1);
    if (get_type_exp(rhs) != EXP_TYPE_CONST || get_constant_exp_value(rhs, d) != 0)
        return false;
    *diff = a_term_exp(e, 0);
    *op = op_exp(e);
    return true;
}

// A test a >= 0 (or a > 0) of a guard goes when another test b >= 0 that stays and a - b >= 0
// (> 0) holds at the loop's header without a guard of its own: the facts in front of the loop
// make it follow from b (i < len(y) from 5 <= len(y) where the loop is entered only with
// i + 1 < 5: the outer index bounds the inner start). A test kept is never dropped later for the
// sake of one dropped, so every dropped test follows from tests that remain.
bool_t drop_implied_conjuncts(DAGexpT **guard, PDGitvlT *I, DoptT *d)
{
    DAGexpT *g = *guard;
    if (g == nullptr || !is_opr_exp(g) || op_exp(g) != EXP_OP_CAND || I->header == nullptr)
        return TRUE;
    unsigned n = nterm_exp(g);
    std::vector<DAGexpT *> terms(g->info.opr.terms, g->info.opr.terms + n);
    std::vector<bool> dropped(n, false);
    DAGexpT *zero = nullptr;
    if (!dopt_zero_exp(&zero, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    bool any = false;
    for (unsigned i = 0; i < n; i++) {
        DAGexpT *a = nullptr;
        unsigned a_op = 0;
        if (!sign_test(terms[i], &a, &a_op, d))
            continue;
        for (unsigned j = 0; j < n && !dropped[i]; j++) {
            DAGexpT *b = nullptr;
            unsigned b_op = 0;
            if (j == i || dropped[j] || !sign_test(terms[j], &b, &b_op, d) || b_op != EXP_OP_GE)
                continue;
            DAGexpT *rest = nullptr, *cond = nullptr, *extra = nullptr;
            if (!dopt_subtract_exp(a, b, &rest, EXP_TBL_TYPE_LOCAL, d) || rest == nullptr ||
                !dopt_compare_exp(a_op, rest, zero, &cond, EXP_TBL_TYPE_LOCAL, d) || cond == nullptr)
                return FALSE;
            if (reads_array_length(rest))
                continue;
            bool_t hold = FALSE;
            if (!dopt_confirm_condition(cond, &hold, I->header, nullptr, I->parent != nullptr ? I->parent : I, FALSE,
                                        &extra, d))
                return FALSE;
            if (hold && extra == nullptr)
                dropped[i] = any = true;
        }
    }
    if (!any)
        return TRUE;
    DAGexpT *kept = nullptr;
    for (unsigned i = 0; i < n; i++) {
        if (dropped[i])
            continue;
        if (kept == nullptr)
            kept = terms[i];
        else if (!dopt_cand_exp(kept, terms[i], &kept, EXP_TBL_TYPE_LOCAL, d))
            return FALSE;
    }
    *guard = kept;
    return TRUE;
}

} // namespace

bool_t dopt_eliminate_check(bool_t inquiry, DoptT *d)
{
    if (d->n_pdgn == 0 || d->n_cfgn == 0)
        return TRUE;
    dopt_clear_temp(d);
    DAGexpT **guard_itvl = static_cast<DAGexpT **>(dopt_alloc_temp(d, (size_t)(d->n_itvl + 1) * sizeof(DAGexpT *)));
    DAGexpT *zero = nullptr;
    if (guard_itvl == nullptr || !dopt_zero_exp(&zero, EXP_TBL_TYPE_LOCAL, d))
        return FALSE;
    // the marks of an earlier (inquiry) run were made on another graph and under other facts: a
    // check goes only when this run proves it
    if (!inquiry) {
        for (uint32_t i = 0; i < d->n_cfgn; i++) {
            PDGnodeT *P = d->cfgn_rpo[i];
            for (uint32_t k = 0; k < P->n_dagn; k++)
                P->dagn_rpo[k]->attr &= (uint16_t)~(DAGN_ATTR_CHECK_REMOVE | DAGN_ATTR_CHECK_NOEXCP);
        }
    }
    std::vector<guarded_check> guarded;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *P = d->cfgn_rpo[i];
        if (!(P->opt & 0x10) || P->itvl == nullptr)
            continue;
        for (uint32_t k = 0; k < P->n_dagn; k++) {
            DAGnodeT *n = P->dagn_rpo[k];
            if (is_check(n) && !try_check(n, guard_itvl, guarded, d))
                return FALSE;
        }
    }
    if (!settle_guards(guard_itvl, guarded, d))
        return FALSE;
    // (on the graph as the facts were proved on: installing a guard reshapes it)
    for (uint32_t k = 0; k < d->n_itvl_btmup && !inquiry; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (I->id <= d->n_itvl && guard_itvl[I->id] != nullptr && !drop_implied_conjuncts(&guard_itvl[I->id], I, d))
            return FALSE;
    }
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        DAGexpT *g = I->id <= d->n_itvl ? guard_itvl[I->id] : nullptr;
        if (g != nullptr) {
            if (inquiry) {
                I->attr |= ITVL_ATTR_NEEDS_GUARD;
            } else {
                if (!dopt_guard_fast_itvl(g, I, d))
                    return FALSE;
                d->attr |= DOPT_ATTR_GUARD_INSTALLED;
                d->effects.guards_installed++;
            }
            d->attr |= DOPT_ATTR_REGENERATE;
        }
        if (!inquiry && !apply_marks(I, d))
            return FALSE;
    }
    dopt_clear_temp(d);
    return TRUE;
}

bool_t dopt_validate_outer(DoptT *d)
{
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (!(I->attr & ITVL_ATTR_NEEDS_GUARD) || I->parent == nullptr)
            continue;
        PDGitvlT *top = I;
        while (top->parent != nullptr)
            top = top->parent;
        top->attr |= ITVL_ATTR_OUTER_VERSION;
    }
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (!(I->attr & ITVL_ATTR_OUTER_VERSION))
            continue;
        if (I->header->clone == nullptr) {
            if (!dopt_clone_itvl(I, TRUE, d))
                return FALSE;
        } else {
            assert((I->header->clone->attr & PDGN_ATTR_GUARDED_CLONE_ENTRY) &&
                   "is_attr_pdgn (clone_pdgn (header_itvl (fast)), PDGN_ATTR_GUARDED_CLONE_ENTRY)");
            // entries tested already (by transfer-point motion) need no second test
            if (I->header->clone->attr & PDGN_ATTR_GUARDED_CLONE_ENTRY)
                continue;
        }
        if (!dopt_guard_itvl_by_dummy_test(I, d))
            return FALSE;
    }
    return TRUE;
}
