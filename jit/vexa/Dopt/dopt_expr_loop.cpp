// Reasoning over expressions for the loop passes: monotony in a variable, elimination of a
// variable from a conjunction of inequalities, invariance in an interval and derivation from a
// loop variable, comparisons rewritten without negated terms, and lower-and-upper bound pairs
// folded into one unsigned comparison.
#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

#include "dopt_expr.h"

namespace {

bool_t pop_into(DAGexpT **result, DoptT *d)
{
    *result = dopt_pop_term(d);
    return TRUE;
}


// The operator of the bound combined from an upper bound `l` and a lower bound `g` (both
// signed: GT or GE).
unsigned combined_op(unsigned l, unsigned g)
{
    return l == EXP_OP_GE && g == EXP_OP_GE ? EXP_OP_GE : EXP_OP_GT;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Monotony

unsigned dopt_test_monotone_exp(DAGexpT *var, DAGexpT *e, DoptT *d)
{
    if (e == var)
        return EXP_MONOTONE_INCREASING;
    if (get_type_exp(e) == EXP_TYPE_CONST || get_type_exp(e) == EXP_TYPE_VAR)
        return EXP_MONOTONE_NONE;
    if (!is_opr_exp(e))
        return EXP_MONOTONE_OTHER;
    unsigned op = op_exp(e), n = nterm_exp(e), n_inc = 0, n_dec = 0;
    for (unsigned k = 0; k < n; k++) {
        unsigned m = dopt_test_monotone_exp(var, a_term_exp(e, k), d);
        if (m == EXP_MONOTONE_OTHER)
            return EXP_MONOTONE_OTHER;
        if (m == EXP_MONOTONE_NONE)
            continue;
        bool flip = op == EXP_OP_NEG || (op == EXP_OP_SUB && k > 0);
        if (op != EXP_OP_ADD && op != EXP_OP_SUB && op != EXP_OP_NEG)
            return EXP_MONOTONE_OTHER;
        if ((m == EXP_MONOTONE_INCREASING) != flip)
            n_inc++;
        else
            n_dec++;
    }
    if (n_inc == 0 && n_dec == 0)
        return EXP_MONOTONE_NONE;
    if (n_inc == 1 && n_dec == 0)
        return EXP_MONOTONE_INCREASING;
    if (n_inc == 0 && n_dec == 1)
        return EXP_MONOTONE_DECREASING;
    return EXP_MONOTONE_OTHER;
}

// ---------------------------------------------------------------------------------------
// Elimination

bool_t dopt_fm_eliminate_exp(DAGexpT *var, DAGexpT *e, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    *result = nullptr;
    if (!is_opr_exp(e) || op_exp(e) != EXP_OP_LOGAND)
        return TRUE;
    for (unsigned k = 0; k < nterm_exp(e); k++)
        if (!is_compare_operation_exp(a_term_exp(e, k)))
            return TRUE;
    uint32_t top_orig = term_stack_top_dopt(d);
    DAGexpT *z;
    if (!dopt_zero_exp(&z, tbl_type, d))
        return FALSE;
    std::vector<DAGexpT *> L, G, I;
    for (unsigned k = 0; k < nterm_exp(e); k++) {
        DAGexpT *t = a_term_exp(e, k), *diff, *c;
        assert(nterm_exp(t) == 2);
        // offsets that may overflow prove nothing
        int64_t c0 = dopt_constant_part_exp(a_term_exp(t, 0), d), c1 = dopt_constant_part_exp(a_term_exp(t, 1), d);
        if (!is_safe_offset_exp(c0) || !is_safe_offset_exp(c1) || !is_safe_offset_exp(c0 - c1))
            return TRUE;
        if (!dopt_subtract_exp(a_term_exp(t, 0), a_term_exp(t, 1), &diff, tbl_type, d) ||
            !dopt_compare_exp(op_exp(t), diff, z, &c, tbl_type, d))
            return FALSE;
        if (!is_compare_operation_exp(c)) // folded to a truth value: nothing to eliminate
            return TRUE;
        unsigned op = op_exp(c);
        switch (dopt_test_monotone_exp(var, a_term_exp(c, 0), d)) {
        case EXP_MONOTONE_INCREASING:
        case EXP_MONOTONE_DECREASING:
            // only signed bounds combine: d AE 0 always holds and d AB 0 says only d != 0
            if (op != EXP_OP_GT && op != EXP_OP_GE)
                return TRUE;
            (dopt_test_monotone_exp(var, a_term_exp(c, 0), d) == EXP_MONOTONE_INCREASING ? G : L).push_back(c);
            break;
        case EXP_MONOTONE_NONE:
            I.push_back(c);
            break;
        default:
            return TRUE;
        }
    }
    if (L.empty() || G.empty())
        return TRUE;
    for (DAGexpT *l : L)
        for (DAGexpT *g : G) {
            DAGexpT *s;
            if (!is_safe_offset_exp(dopt_constant_part_exp(a_term_exp(l, 0), d) + dopt_constant_part_exp(a_term_exp(g, 0), d))) {
                d->term_stack_top = top_orig;
                return TRUE;
            }
            if (!dopt_add_exp(a_term_exp(l, 0), a_term_exp(g, 0), &s, tbl_type, d) || !dopt_push_term(z, d) ||
                !dopt_push_term(s, d) || !dopt_intern_operation(combined_op(op_exp(l), op_exp(g)), 2, tbl_type, d))
                return FALSE;
        }
    for (DAGexpT *c : I)
        if (!dopt_push_term(c, d))
            return FALSE;
    if (!dopt_intern_operation(EXP_OP_LOGAND, term_stack_top_dopt(d) - top_orig, tbl_type, d))
        return FALSE;
    *result = dopt_pop_term(d);
    d->term_stack_top = top_orig;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Loop tests

bool_t dopt_does_belong_to_itvl(PDGnodeT *pdgn, PDGitvlT *itvl, DoptT *)
{
    for (uint32_t k = 0; k < itvl->n_cfgn; k++)
        if (itvl->cfgn_rpo[k] == pdgn)
            return TRUE;
    return FALSE;
}

bool_t dopt_is_invariant_exp(DAGexpT *e, PDGitvlT *itvl, DoptT *d)
{
    switch (get_type_exp(e)) {
    case EXP_TYPE_CONST:
        return TRUE;
    case EXP_TYPE_VAR: {
        DAGargT *def = def_exp(e);
        assert(def != nullptr && def->dagn != nullptr && def->dagn->pdgn != nullptr);
        if (def == nullptr || def->dagn == nullptr || def->dagn->pdgn == nullptr)
            return FALSE;
        return !dopt_does_belong_to_itvl(def->dagn->pdgn, itvl, d);
    }
    case EXP_TYPE_OPR:
        for (unsigned k = 0; k < nterm_exp(e); k++)
            if (!dopt_is_invariant_exp(a_term_exp(e, k), itvl, d))
                return FALSE;
        return TRUE;
    default:
        assert(!"FALSE");
        return FALSE;
    }
}

bool_t dopt_is_derived_from_lvinfo_exp(DAGexpT *e, LVinfoT *lvinfo, DoptT *d)
{
    switch (get_type_exp(e)) {
    case EXP_TYPE_CONST:
        return TRUE;
    case EXP_TYPE_VAR:
        for (uint32_t k = 0; k < lvinfo->n_darg; k++)
            if (lvinfo->darg_rpo[k] == def_exp(e))
                return TRUE;
        return FALSE;
    case EXP_TYPE_OPR:
        for (unsigned k = 0; k < nterm_exp(e); k++)
            if (!dopt_is_derived_from_lvinfo_exp(a_term_exp(e, k), lvinfo, d))
                return FALSE;
        return TRUE;
    default:
        assert(!"FALSE");
        return FALSE;
    }
}

bool_t dopt_is_loop_variable_exp(DAGexpT *e, PDGitvlT *itvl, DoptT *d)
{
    for (uint32_t k = 0; k < itvl->n_lvinfo; k++)
        if (dopt_is_derived_from_lvinfo_exp(e, itvl->lvinfo[k], d))
            return TRUE;
    return FALSE;
}

// ---------------------------------------------------------------------------------------
// Reforms

bool_t dopt_classify_additive_exp(DAGexpT *e, DAGexpT **positive, DAGexpT **negative, unsigned tbl_type, DoptT *d)
{
    DAGexpT *p, *n;
    if (!dopt_zero_exp(&p, tbl_type, d))
        return FALSE;
    n = p;
    if (!is_opr_exp(e)) {
        p = e;
    } else if (op_exp(e) == EXP_OP_NEG) {
        assert(nterm_exp(e) == 1);
        n = a_term_exp(e, 0);
    } else if (op_exp(e) == EXP_OP_ADD) {
        for (unsigned k = 0; k < nterm_exp(e); k++) {
            DAGexpT *t = a_term_exp(e, k);
            bool neg = is_negative_operation_exp(t);
            if (neg ? !dopt_add_exp(n, a_term_exp(t, 0), &n, tbl_type, d) : !dopt_add_exp(p, t, &p, tbl_type, d))
                return FALSE;
        }
    } else {
        p = e;
    }
    *positive = p;
    *negative = n;
    return TRUE;
}

bool_t dopt_reform_exp(DAGexpT *e, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    *result = e;
    if (!is_opr_exp(e))
        return TRUE;
    unsigned op = op_exp(e), n = nterm_exp(e);
    if (op >= EXP_OP_EQ && op <= EXP_OP_BL) {
        assert(n == 2);
        DAGexpT *p1, *n1, *p2, *n2, *lhs, *rhs;
        if (!dopt_classify_additive_exp(a_term_exp(e, 0), &p1, &n1, tbl_type, d) ||
            !dopt_classify_additive_exp(a_term_exp(e, 1), &p2, &n2, tbl_type, d))
            return FALSE;
        // moving terms across is exact only while neither side's constant wraps; unsigned
        // comparisons do not survive it at all
        int64_t cp1 = dopt_constant_part_exp(p1, d), cn1 = dopt_constant_part_exp(n1, d);
        int64_t cp2 = dopt_constant_part_exp(p2, d), cn2 = dopt_constant_part_exp(n2, d);
        if (is_unsigned_compare_op(op) || !is_safe_offset_exp(cp1) || !is_safe_offset_exp(cn1) ||
            !is_safe_offset_exp(cp2) || !is_safe_offset_exp(cn2) || !is_safe_offset_exp(cp1 + cn2) ||
            !is_safe_offset_exp(cn1 + cp2))
            return TRUE;
        if (!dopt_add_exp(p1, n2, &lhs, tbl_type, d) || !dopt_add_exp(n1, p2, &rhs, tbl_type, d))
            return FALSE;
        return dopt_push_term(rhs, d) && dopt_push_term(lhs, d) && dopt_intern_operation(op, 2, tbl_type, d) &&
               pop_into(result, d);
    }
    if (is_compare_op(op))
        return TRUE;
    for (unsigned k = n; k-- > 0;) {
        DAGexpT *r;
        if (!dopt_reform_exp(a_term_exp(e, k), &r, tbl_type, d) || !dopt_push_term(r, d))
            return FALSE;
    }
    return dopt_intern_operation(op, n, tbl_type, d) && pop_into(result, d);
}

bool_t dopt_unsigned_sizecheck_exp(DAGexpT *e, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    *result = e;
    if (!is_opr_exp(e) || op_exp(e) != EXP_OP_CAND)
        return TRUE;
    uint32_t top_orig = term_stack_top_dopt(d);
    DAGexpT *z;
    if (!dopt_zero_exp(&z, tbl_type, d))
        return FALSE;
    unsigned n = nterm_exp(e);
    std::vector<DAGexpT *> w(e->info.opr.terms, e->info.opr.terms + n);
    auto is_length = [](const DAGexpT *x) { return is_opr_exp(x) && op_exp(x) == EXP_OP_ARRAYLENGTH; };
    for (unsigned i = 0; i < n; i++) {
        DAGexpT *t = w[i], *x = nullptr;
        if (t == nullptr || !is_opr_exp(t) || !is_compare_operation_exp(t) || nterm_exp(t) != 2)
            continue;
        unsigned op = op_exp(t);
        // only a signed lower bound: with it the pair is exactly one unsigned comparison (an array
        // length is never negative); x AE 0 always holds and would make the result stronger
        if (op == EXP_OP_GE && a_term_exp(t, 1) == z)
            x = a_term_exp(t, 0);
        else if (op == EXP_OP_LE && a_term_exp(t, 0) == z)
            x = a_term_exp(t, 1);
        if (x == nullptr)
            continue;
        for (unsigned j = i; j < n; j++) {
            DAGexpT *u = w[j], *len = nullptr;
            if (u == nullptr || !is_compare_operation_exp(u) || nterm_exp(u) != 2)
                continue;
            unsigned uo = op_exp(u);
            if ((uo == EXP_OP_LT || uo == EXP_OP_BL) && a_term_exp(u, 0) == x)
                len = a_term_exp(u, 1);
            else if ((uo == EXP_OP_GT || uo == EXP_OP_AB) && a_term_exp(u, 1) == x)
                len = a_term_exp(u, 0);
            if (len == nullptr || !is_length(len))
                continue;
            DAGexpT *c;
            if (!dopt_compare_exp(EXP_OP_BL, x, len, &c, tbl_type, d))
                return FALSE;
            w[i] = nullptr;
            w[j] = c;
            break;
        }
    }
    for (unsigned k = n; k-- > 0;)
        if (w[k] != nullptr && !dopt_push_term(w[k], d))
            return FALSE;
    uint32_t cnt = term_stack_top_dopt(d) - top_orig;
    if (cnt == 0)
        return TRUE;
    if (!dopt_intern_operation(EXP_OP_CAND, cnt, tbl_type, d))
        return FALSE;
    *result = dopt_pop_term(d);
    assert(term_stack_top_dopt(d) == top_orig);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Comparisons evaluated without wrapping

namespace {

// One term of a sum as the machine computes it: `coef` times the value of `atom` (a variable, an
// array length or an operation the linear algebra does not look into). Constants are no atoms.
struct scaled_atom {
    DAGexpT *atom;
    int64_t coef;
};

bool split_term(DAGexpT *t, scaled_atom *out, DoptT *d)
{
    int64_t sign = 1;
    if (is_negative_operation_exp(t)) {
        sign = -1;
        t = a_term_exp(t, 0);
    }
    if (is_constant_exp(t))
        return false;
    *out = {t, sign};
    if (!is_opr_exp(t) || op_exp(t) != EXP_OP_MUL)
        return true;
    DAGexpT *single = nullptr;
    int64_t c = sign;
    for (unsigned k = 0; k < nterm_exp(t); k++) {
        DAGexpT *f = a_term_exp(t, k);
        if (is_constant_exp(f)) {
            c *= get_constant_exp_value(f, d);
            if (c > INT32_MAX || c < -(int64_t)INT32_MAX)
                return true; // the whole product stays one atom
        } else if (single == nullptr) {
            single = f;
        } else {
            return true; // a product of several values is one atom
        }
    }
    if (single != nullptr)
        *out = {single, c};
    return true;
}

struct atom_bound {
    DAGexpT *atom;
    int64_t limit;
};

// The atoms of one side of a comparison, each with the magnitude that keeps every partial sum
// of the side inside the int range. FALSE when no such magnitude exists.
bool bound_side(DAGexpT *side, std::vector<atom_bound> &bounds, DoptT *d)
{
    if (!is_opr_exp(side) || (op_exp(side) != EXP_OP_ADD && op_exp(side) != EXP_OP_SUB))
        return true; // one value, no addition that could wrap
    std::vector<scaled_atom> atoms;
    int64_t weight = 0, konst = 0;
    for (unsigned k = 0; k < nterm_exp(side); k++) {
        DAGexpT *t = a_term_exp(side, k);
        scaled_atom a;
        if (!split_term(t, &a, d)) {
            konst += std::abs((int64_t)get_constant_exp_value(t, d));
            continue;
        }
        atoms.push_back(a);
        weight += std::abs(a.coef);
    }
    if (atoms.empty())
        return true;
    int64_t limit = (INT32_MAX - konst) / weight;
    if (limit > EXP_WRAP_ATOM_LIMIT)
        limit = EXP_WRAP_ATOM_LIMIT;
    if (limit < 1)
        return false;
    for (const scaled_atom &a : atoms) {
        bool seen = false;
        for (atom_bound &b : bounds)
            if (b.atom == a.atom) {
                b.limit = std::min(b.limit, limit);
                seen = true;
            }
        if (!seen)
            bounds.push_back({a.atom, limit});
    }
    return true;
}

bool collect_bounds(DAGexpT *e, std::vector<atom_bound> &bounds, DoptT *d)
{
    if (!is_opr_exp(e))
        return true;
    unsigned op = op_exp(e);
    if (op == EXP_OP_CAND || op == EXP_OP_LOGAND) {
        for (unsigned k = 0; k < nterm_exp(e); k++)
            if (!collect_bounds(a_term_exp(e, k), bounds, d))
                return false;
        return true;
    }
    if (!is_compare_op(op) || nterm_exp(e) != 2)
        return true;
    return bound_side(a_term_exp(e, 0), bounds, d) && bound_side(a_term_exp(e, 1), bounds, d);
}

// The test that `atom` lies in -limit .. limit: one unsigned comparison of atom + limit with
// 2 * limit, exact under wrapping; an array length (never negative) is compared with limit.
bool_t atom_in_range(const atom_bound &b, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    DAGexpT *lim = nullptr, *twice = nullptr, *shifted = nullptr;
    if (is_opr_exp(b.atom) && op_exp(b.atom) == EXP_OP_ARRAYLENGTH)
        return dopt_integer_exp((uint32_t)b.limit, &lim, tbl_type, d) &&
               dopt_compare_exp(EXP_OP_BE, b.atom, lim, result, tbl_type, d);
    return dopt_integer_exp((uint32_t)b.limit, &lim, tbl_type, d) &&
           dopt_integer_exp((uint32_t)(2 * b.limit), &twice, tbl_type, d) &&
           dopt_add_exp(b.atom, lim, &shifted, tbl_type, d) &&
           dopt_compare_exp(EXP_OP_BE, shifted, twice, result, tbl_type, d);
}

} // namespace

bool_t dopt_exclude_wrap_exp(DAGexpT *e, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    *result = e;
    std::vector<atom_bound> bounds;
    if (!collect_bounds(e, bounds, d))
        return dopt_zero_exp(result, tbl_type, d);
    DAGexpT *all = e;
    for (const atom_bound &b : bounds) {
        DAGexpT *test = nullptr;
        if (!atom_in_range(b, &test, tbl_type, d) || !dopt_cand_exp(all, test, &all, tbl_type, d))
            return FALSE;
    }
    *result = all;
    return TRUE;
}

namespace {

// Whether `var` is the header value of a loop counter whose every value leaves room for one more
// step in direction `step` (+1 or -1): its exit test, run on every trip, reads var + c (var - c)
// with c >= 1 and the counter cannot wrap.
bool counter_with_room(const DAGexpT *var, int64_t step)
{
    if (get_type_exp(var) != EXP_TYPE_VAR || (step != 1 && step != -1))
        return false;
    const DAGargT *def = def_exp(var);
    const DAGnodeT *m = def != nullptr ? def->dagn : nullptr;
    if (m == nullptr || m->type != DAGN_TYPE_MERGE || m->pdgn == nullptr || m->pdgn->itvl == nullptr)
        return false;
    const PDGitvlT *I = m->pdgn->itvl;
    uint16_t need = step == 1 ? LVINFO_ATTR_ROOM_UP : LVINFO_ATTR_ROOM_DOWN;
    for (uint32_t k = 0; k < I->n_lvinfo; k++) {
        const LVinfoT *lv = I->lvinfo[k];
        if (lv->header == m && lv->var == var && lv->itvl == I && (lv->attr & need))
            return true;
    }
    return false;
}

} // namespace

bool dopt_is_wrap_free_exp(const DAGexpT *e, DoptT *d)
{
    if (!is_opr_exp(e) || is_constant_exp(e) || op_exp(e) == EXP_OP_ARRAYLENGTH)
        return true;
    if (op_exp(e) != EXP_OP_ADD || nterm_exp(e) != 2)
        return false;
    const DAGexpT *len = nullptr, *var = nullptr;
    int64_t c = 1;
    bool constant = false;
    for (unsigned k = 0; k < 2; k++) {
        const DAGexpT *t = a_term_exp(e, k);
        if (is_constant_exp(t))
            c = get_constant_exp_value(t, d), constant = true;
        else if (is_opr_exp(t) && op_exp(t) == EXP_OP_ARRAYLENGTH)
            len = t;
        else if (get_type_exp(t) == EXP_TYPE_VAR)
            var = t;
    }
    // an outer counter plus one, the start of an inner loop `for (j = i + 1; ...)`
    if (var != nullptr && constant && counter_with_room(var, c))
        return true;
    return len != nullptr && c <= 0;
}

bool_t dopt_exact_darg_exp(DAGargT *darg, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    if (!dopt_darg_to_exp(darg, result, tbl_type, d))
        return FALSE;
    DAGlinkT *in = darg->pred;
    if (*result == nullptr || dopt_is_wrap_free_exp(*result, d) || in == nullptr || in->type != DAGL_TYPE_FLOW ||
        in->to == nullptr)
        return TRUE;
    if (!dopt_intern_variable(in->to, tbl_type, d))
        return FALSE;
    *result = dopt_pop_term(d);
    return TRUE;
}

