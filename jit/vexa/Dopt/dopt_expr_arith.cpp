// Expression arithmetic: constants, negation, sum, difference, product, quotient, conjunctions,
// comparisons with their normal form, logical not and substitution; and the tables that reverse
// or exchange a comparison and name its jump condition.
#include <cassert>

#include "dopt_expr.h"
#include "jit_jump_conditions.h"

namespace {

// Pops the single result of an interning into *result.
bool_t pop_into(DAGexpT **result, DoptT *d)
{
    *result = dopt_pop_term(d);
    return TRUE;
}

bool is_zero_const(const DAGexpT *e) { return get_type_exp(e) == EXP_TYPE_CONST && e->info.val == 0; }
bool is_one_const(const DAGexpT *e) { return get_type_exp(e) == EXP_TYPE_CONST && e->info.val == 1; }


} // namespace

// ---------------------------------------------------------------------------------------
// Constants and sums

bool_t dopt_zero_exp(DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    return dopt_intern_constant(0, tbl_type, d) && pop_into(result, d);
}

bool_t dopt_integer_exp(uint32_t val, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    assert(val <= (uint32_t)INT32_MAX || val == 0x80000000u);
    return dopt_intern_constant((int32_t)val, tbl_type, d) && pop_into(result, d);
}

bool_t dopt_signed_integer_exp(int32_t val, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    if (val >= 0)
        return dopt_integer_exp((uint32_t)val, result, tbl_type, d);
    DAGexpT *m;
    return dopt_integer_exp(0u - (uint32_t)val, &m, tbl_type, d) && dopt_negate_exp(m, result, tbl_type, d);
}

bool_t dopt_negate_exp(DAGexpT *e, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    return dopt_push_term(e, d) && dopt_intern_operation(EXP_OP_NEG, 1, tbl_type, d) && pop_into(result, d);
}

bool_t dopt_add_exp(DAGexpT *a, DAGexpT *b, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    uint32_t top = term_stack_top_dopt(d);
    if (!dopt_expand_terms_on_stack(a, d) || !dopt_expand_terms_on_stack(b, d))
        return FALSE;
    return dopt_intern_operation(EXP_OP_ADD, term_stack_top_dopt(d) - top, tbl_type, d) && pop_into(result, d);
}

bool_t dopt_subtract_exp(DAGexpT *a, DAGexpT *b, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    uint32_t top = term_stack_top_dopt(d);
    if (!dopt_expand_terms_on_stack(a, d))
        return FALSE;
    uint32_t mid = term_stack_top_dopt(d);
    if (!dopt_expand_terms_on_stack(b, d))
        return FALSE;
    uint32_t end = term_stack_top_dopt(d);
    for (uint32_t k = mid; k < end; k++) {
        DAGexpT *t = d->term_stack[k];
        if (is_negative_operation_exp(t)) {
            d->term_stack[k] = a_term_exp(t, 0);
            continue;
        }
        d->term_stack_top = k + 1;
        if (!dopt_intern_operation(EXP_OP_NEG, 1, tbl_type, d))
            return FALSE;
    }
    d->term_stack_top = end;
    return dopt_intern_operation(EXP_OP_ADD, end - top, tbl_type, d) && pop_into(result, d);
}

// ---------------------------------------------------------------------------------------
// Product and quotient

bool_t dopt_multiply_exp(DAGexpT *a, DAGexpT *b, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    if (is_zero_const(a) || is_zero_const(b))
        return dopt_zero_exp(result, tbl_type, d);
    if (is_one_const(a)) {
        *result = b;
        return TRUE;
    }
    if (is_one_const(b)) {
        *result = a;
        return TRUE;
    }
    if (get_type_exp(a) == EXP_TYPE_CONST && get_type_exp(b) == EXP_TYPE_CONST) {
        uint32_t p = (uint32_t)a->info.val * (uint32_t)b->info.val;
        return dopt_signed_integer_exp((int32_t)p, result, tbl_type, d);
    }
    bool na = is_negative_operation_exp(a), nb = is_negative_operation_exp(b);
    if (na && nb)
        return dopt_multiply_exp(a_term_exp(a, 0), a_term_exp(b, 0), result, tbl_type, d);
    if (na || nb) {
        DAGexpT *p;
        return dopt_multiply_exp(na ? a_term_exp(a, 0) : a, nb ? a_term_exp(b, 0) : b, &p, tbl_type, d) &&
               dopt_negate_exp(p, result, tbl_type, d);
    }
    return dopt_push_term(a, d) && dopt_push_term(b, d) && dopt_intern_operation(EXP_OP_MUL, 2, tbl_type, d) &&
           pop_into(result, d);
}

// A quotient is exact under a sign moved out of it only when the negated term is a constant
// other than INT32_MIN: -x / y and -(x / y) differ for x = INT32_MIN.
static bool is_small_negated_constant(const DAGexpT *e)
{
    return is_negative_operation_exp(e) && get_type_exp(a_term_exp(e, 0)) == EXP_TYPE_CONST &&
           a_term_exp(e, 0)->info.val != INT32_MIN;
}

bool_t dopt_divide_exp(DAGexpT *a, DAGexpT *b, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    bool b_const = is_constant_exp(b);
    bool b_zero = b_const && get_constant_exp_value(b, d) == 0;
    if (!b_zero) {
        if (is_zero_const(a))
            return dopt_zero_exp(result, tbl_type, d);
        if (is_one_const(b)) {
            *result = a;
            return TRUE;
        }
        if (is_constant_exp(a) && b_const) {
            int32_t va = get_constant_exp_value(a, d), vb = get_constant_exp_value(b, d);
            if (!(va == INT32_MIN && vb == -1))
                return dopt_signed_integer_exp(va / vb, result, tbl_type, d);
        } else {
            bool na = is_small_negated_constant(a), nb = is_small_negated_constant(b);
            if (na || nb) {
                DAGexpT *q;
                return dopt_divide_exp(na ? a_term_exp(a, 0) : a, nb ? a_term_exp(b, 0) : b, &q, tbl_type, d) &&
                       (na && nb ? (*result = q, TRUE) : dopt_negate_exp(q, result, tbl_type, d));
            }
        }
    }
    // a divisor 0, INT32_MIN / -1, or nothing to simplify: the quotient itself
    return dopt_push_term(b, d) && dopt_push_term(a, d) && dopt_intern_operation(EXP_OP_DIV, 2, tbl_type, d) &&
           pop_into(result, d);
}

// ---------------------------------------------------------------------------------------
// Conjunctions

bool_t dopt_logand_exp(DAGexpT *a, DAGexpT *b, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    uint32_t top = term_stack_top_dopt(d);
    DAGexpT *pair[2] = {a, b};
    for (DAGexpT *e : pair) {
        if (is_opr_exp(e) && op_exp(e) == EXP_OP_LOGAND) {
            for (unsigned k = 0; k < nterm_exp(e); k++)
                if (!dopt_push_term(a_term_exp(e, k), d))
                    return FALSE;
        } else if (get_type_exp(e) == EXP_TYPE_CONST) {
            if (e->info.val == 0) {
                d->term_stack_top = top;
                *result = e;
                return TRUE;
            }
        } else if (!dopt_push_term(e, d)) {
            return FALSE;
        }
    }
    uint32_t n = term_stack_top_dopt(d) - top;
    if (n == 0)
        return dopt_integer_exp(1, result, tbl_type, d);
    if (n == 1)
        return pop_into(result, d);
    return dopt_intern_operation(EXP_OP_LOGAND, n, tbl_type, d) && pop_into(result, d);
}

bool_t dopt_cand_exp(DAGexpT *a, DAGexpT *b, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    uint32_t top = term_stack_top_dopt(d);
    DAGexpT *pair[2] = {b, a};
    for (DAGexpT *e : pair) {
        if (is_opr_exp(e) && op_exp(e) == EXP_OP_CAND) {
            for (unsigned k = nterm_exp(e); k-- > 0;)
                if (!dopt_push_term(a_term_exp(e, k), d))
                    return FALSE;
        } else if (!dopt_push_term(e, d)) {
            return FALSE;
        }
    }
    return dopt_intern_operation(EXP_OP_CAND, term_stack_top_dopt(d) - top, tbl_type, d) && pop_into(result, d);
}

// ---------------------------------------------------------------------------------------
// Comparisons

bool_t dopt_compare_exp(unsigned opb, DAGexpT *a, DAGexpT *b, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    assert(is_compare_op(opb));
    // constant operands fold inside interning, signed or unsigned by the operator; the overflow
    // conditions are not folded
    return dopt_push_term(b, d) && dopt_push_term(a, d) && dopt_intern_operation(opb, 2, tbl_type, d) &&
           pop_into(result, d);
}

bool_t dopt_normalize_compare_exp(DAGexpT *e, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    uint32_t top_orig = term_stack_top_dopt(d);
    *result = e;
    if (!is_opr_exp(e))
        return TRUE;
    unsigned op = op_exp(e);
    if (!is_compare_op(op)) {
        unsigned n = nterm_exp(e);
        for (unsigned k = n; k-- > 0;) {
            DAGexpT *r;
            if (!dopt_normalize_compare_exp(a_term_exp(e, k), &r, tbl_type, d) || !dopt_push_term(r, d))
                return FALSE;
        }
        return dopt_intern_operation(op, n, tbl_type, d) && pop_into(result, d);
    }
    assert(nterm_exp(e) == 2);
    // a difference compared with 0 says nothing for the unsigned and the overflow conditions
    if (is_unsigned_compare_op(op) || op == EXP_OP_O || op == EXP_OP_NO)
        return TRUE;
    DAGexpT *a = a_term_exp(e, 0), *b = a_term_exp(e, 1), *c = e, *one, *z;
    if (!dopt_integer_exp(1, &one, tbl_type, d) || !dopt_zero_exp(&z, tbl_type, d))
        return FALSE;
    if (!is_safe_offset_exp(dopt_constant_part_exp(a, d)) || !is_safe_offset_exp(dopt_constant_part_exp(b, d)))
        return TRUE; // offsets that may overflow: left as it is
    if (op == EXP_OP_LT || op == EXP_OP_GT) {
        int64_t off = dopt_constant_part_exp(b, d) + (op == EXP_OP_LT ? -1 : 1);
        if (!is_safe_offset_exp(off))
            return TRUE;
        DAGexpT *b1;
        if (!(op == EXP_OP_LT ? dopt_subtract_exp(b, one, &b1, tbl_type, d) : dopt_add_exp(b, one, &b1, tbl_type, d)) ||
            !dopt_compare_exp(op == EXP_OP_LT ? EXP_OP_LE : EXP_OP_GE, a, b1, &c, tbl_type, d))
            return FALSE;
        if (!is_compare_operation_exp(c)) {
            *result = c;
            return TRUE;
        }
    }
    if (a_term_exp(c, 1) == z) {
        *result = c;
        return TRUE;
    }
    if (!is_safe_offset_exp(dopt_constant_part_exp(a_term_exp(c, 0), d) - dopt_constant_part_exp(a_term_exp(c, 1), d)))
        return TRUE;
    DAGexpT *diff;
    if (!dopt_subtract_exp(a_term_exp(c, 0), a_term_exp(c, 1), &diff, tbl_type, d) ||
        !dopt_compare_exp(op_exp(c), diff, z, result, tbl_type, d))
        return FALSE;
    assert(term_stack_top_dopt(d) == top_orig);
    (void)top_orig;
    return TRUE;
}

bool_t dopt_lognot_exp(DAGexpT *e, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    if (is_compare_operation_exp(e)) {
        assert(nterm_exp(e) == 2);
        return dopt_push_term(a_term_exp(e, 1), d) && dopt_push_term(a_term_exp(e, 0), d) &&
               dopt_intern_operation(dopt_reverse_cmp_op(op_exp(e)), 2, tbl_type, d) && pop_into(result, d);
    }
    if (is_constant_exp(e)) // by value: the negation of 0 is false as well
        return dopt_integer_exp(get_constant_exp_value(e, d) == 0 ? 1u : 0u, result, tbl_type, d);
    return dopt_push_term(e, d) && dopt_intern_operation(EXP_OP_LOGNOT, 1, tbl_type, d) && pop_into(result, d);
}

// ---------------------------------------------------------------------------------------
// Substitution

// Pushes `e` with `var` replaced by `val`, negated when `negative`.
static bool_t substitute_trav(DAGexpT *var, DAGexpT *val, DAGexpT *e, bool_t negative, unsigned tbl_type, DoptT *d)
{
    if (var != nullptr && e == var)
        return substitute_trav(nullptr, nullptr, val, negative, tbl_type, d);
    if (!is_opr_exp(e))
        return dopt_push_term(e, d) && (!negative || dopt_intern_operation(EXP_OP_NEG, 1, tbl_type, d));
    unsigned op = op_exp(e), n = nterm_exp(e);
    if (op == EXP_OP_ADD) {
        uint32_t top = term_stack_top_dopt(d);
        for (unsigned k = n; k-- > 0;) {
            if (!substitute_trav(var, val, a_term_exp(e, k), negative, tbl_type, d))
                return FALSE;
            DAGexpT *r = top_term_dopt(d);
            if (is_opr_exp(r) && op_exp(r) == EXP_OP_ADD) {
                dopt_pop_term(d);
                if (!dopt_expand_terms_on_stack(r, d))
                    return FALSE;
            }
        }
        return dopt_intern_operation(EXP_OP_ADD, term_stack_top_dopt(d) - top, tbl_type, d);
    }
    if (op == EXP_OP_NEG && n == 1)
        return substitute_trav(var, val, a_term_exp(e, 0), !negative, tbl_type, d);
    for (unsigned k = n; k-- > 0;)
        if (!substitute_trav(var, val, a_term_exp(e, k), FALSE, tbl_type, d))
            return FALSE;
    return dopt_intern_operation(op, n, tbl_type, d) &&
           (!negative || dopt_intern_operation(EXP_OP_NEG, 1, tbl_type, d));
}

bool_t dopt_substitute_exp(DAGexpT *var, DAGexpT *val, DAGexpT *e, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    uint32_t top_orig = term_stack_top_dopt(d);
    if (!substitute_trav(var, val, e, FALSE, tbl_type, d))
        return FALSE;
    *result = dopt_pop_term(d);
    assert(term_stack_top_dopt(d) == top_orig);
    (void)top_orig;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Comparison code tables

unsigned dopt_reverse_cmp_op(unsigned op)
{
    switch (op) {
    case EXP_OP_EQ: return EXP_OP_NE;
    case EXP_OP_NE: return EXP_OP_EQ;
    case EXP_OP_LT: return EXP_OP_GE;
    case EXP_OP_LE: return EXP_OP_GT;
    case EXP_OP_GT: return EXP_OP_LE;
    case EXP_OP_GE: return EXP_OP_LT;
    case EXP_OP_AB: return EXP_OP_BE;
    case EXP_OP_BE: return EXP_OP_AB;
    case EXP_OP_AE: return EXP_OP_BL;
    case EXP_OP_BL: return EXP_OP_AE;
    case EXP_OP_O: return EXP_OP_NO;
    case EXP_OP_NO: return EXP_OP_O;
    default: assert(!"FALSE"); return 0;
    }
}

unsigned dopt_exchange_cmp_op(unsigned op)
{
    switch (op) {
    case EXP_OP_EQ: return EXP_OP_EQ;
    case EXP_OP_NE: return EXP_OP_NE;
    case EXP_OP_LT: return EXP_OP_GT;
    case EXP_OP_LE: return EXP_OP_GE;
    case EXP_OP_GT: return EXP_OP_LT;
    case EXP_OP_GE: return EXP_OP_LE;
    case EXP_OP_AB: return EXP_OP_BL;
    case EXP_OP_BE: return EXP_OP_AE;
    case EXP_OP_AE: return EXP_OP_BE;
    case EXP_OP_BL: return EXP_OP_AB;
    case EXP_OP_O: return EXP_OP_O;
    case EXP_OP_NO: return EXP_OP_NO;
    default: assert(!"FALSE"); return 0;
    }
}

unsigned get_dopt_jmp_op_from_cmp_op(unsigned op)
{
    switch (op) {
    case EXP_OP_EQ: return JMP_EQ;
    case EXP_OP_NE: return JMP_NE;
    case EXP_OP_LT: return JMP_LT;
    case EXP_OP_LE: return JMP_LE;
    case EXP_OP_GT: return JMP_GT;
    case EXP_OP_GE: return JMP_GE;
    case EXP_OP_AB: return JMP_AB;
    case EXP_OP_BE: return JMP_BE;
    case EXP_OP_AE: return JMP_AE;
    case EXP_OP_BL: return JMP_BL;
    case EXP_OP_O: return JMP_O;
    case EXP_OP_NO: return JMP_NO;
    default: assert(!"FALSE"); return 0;
    }
}
