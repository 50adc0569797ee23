// Symbolic expressions: the term stack, interning into the expression tables, and the normal form
// interning imposes (folded and sorted sums and products, unified conjunctions, comparisons
// without LT/LE/BL/BE, folded constant comparisons, products distributed over sums).
#include <cassert>
#include <cstring>

#include "dopt_expr.h"

// ---------------------------------------------------------------------------------------
// Term stack

bool_t dopt_require_term_stack(uint32_t size, DoptT *d)
{
    if (size <= d->term_stack_max)
        return TRUE;
    assert(d->term_stack_size_hint > 0);
    uint32_t cap = d->term_stack_max + d->term_stack_size_hint;
    if (size > cap)
        cap = size;
    DAGexpT **a = static_cast<DAGexpT **>(dopt_alloc_perm(d, (size_t)cap * sizeof(DAGexpT *)));
    if (a == nullptr)
        return FALSE;
    if (d->term_stack_max > 0)
        memcpy(a, d->term_stack, (size_t)d->term_stack_max * sizeof(DAGexpT *));
    d->term_stack = a;
    d->term_stack_max = cap;
    return TRUE;
}

bool_t dopt_push_term(DAGexpT *jexp, DoptT *d)
{
    if (!dopt_require_term_stack(d->term_stack_top + 1, d))
        return FALSE;
    d->term_stack[d->term_stack_top++] = jexp;
    return TRUE;
}

DAGexpT *dopt_pop_term(DoptT *d)
{
    assert(term_stack_top_dopt(d) > 0);
    return d->term_stack[--d->term_stack_top];
}

int32_t get_constant_exp_value(const DAGexpT *e, DoptT *)
{
    assert(is_constant_exp(e));
    if (get_type_exp(e) == EXP_TYPE_CONST)
        return e->info.val;
    return (int32_t)(0u - (uint32_t)a_term_exp(e, 0)->info.val);
}

bool_t dopt_expand_terms_on_stack(DAGexpT *e, DoptT *d)
{
    if (is_opr_exp(e) && op_exp(e) == EXP_OP_ADD) {
        for (unsigned k = 0; k < nterm_exp(e); k++)
            if (!dopt_push_term(a_term_exp(e, k), d))
                return FALSE;
        return TRUE;
    }
    return dopt_push_term(e, d);
}

int64_t dopt_constant_part_exp(const DAGexpT *e, DoptT *d)
{
    if (is_constant_exp(e))
        return get_constant_exp_value(e, d);
    int64_t c = 0;
    if (is_opr_exp(e) && op_exp(e) == EXP_OP_ADD) // a negated constant sorts among the variables
        for (unsigned k = 0; k < nterm_exp(e); k++)
            if (is_constant_exp(a_term_exp(e, k)))
                c += get_constant_exp_value(a_term_exp(e, k), d);
    return c;
}

// ---------------------------------------------------------------------------------------
// Interning of leaves

HashtblT *get_exp_tbl_dopt(DoptT *d, unsigned tbl_type)
{
    assert(tbl_type == EXP_TBL_TYPE_LOCAL || tbl_type == EXP_TBL_TYPE_GLOBAL);
    HashtblT *t = tbl_type == EXP_TBL_TYPE_GLOBAL ? d->global_exp_tbl : d->local_exp_tbl;
    assert(t != nullptr && t->size > 0);
    return t;
}

// A new item at the head of bucket `key % size`.
static bool_t enter_item(HashtblT *t, uint32_t key, DAGexpT *e, DoptT *d)
{
    HashitemT *it = static_cast<HashitemT *>(dopt_alloc_perm(d, sizeof(HashitemT)));
    if (it == nullptr)
        return FALSE;
    uint32_t b = key % t->size;
    it->entry = e;
    it->next = t->items[b];
    t->items[b] = it;
    return TRUE;
}

bool_t dopt_intern_constant(int32_t val, unsigned tbl_type, DoptT *d)
{
    assert(val >= 0 || val == (int32_t)0x80000000);
    HashtblT *t = get_exp_tbl_dopt(d, tbl_type);
    uint32_t key = (uint32_t)val;
    for (HashitemT *it = t->items[key % t->size]; it != nullptr; it = it->next) {
        DAGexpT *e = static_cast<DAGexpT *>(it->entry);
        if (get_type_exp(e) == EXP_TYPE_CONST && e->info.val == val)
            return dopt_push_term(e, d);
    }
    DAGexpT *e = static_cast<DAGexpT *>(dopt_alloc_perm(d, sizeof(DAGexpT)));
    if (e == nullptr)
        return FALSE;
    e->attr = EXP_TYPE_CONST;
    e->info.val = val;
    if (!enter_item(t, key, e, d))
        return FALSE;
    return dopt_push_term(e, d);
}

bool_t dopt_intern_variable(DAGargT *def, unsigned tbl_type, DoptT *d)
{
    // a definition; a use only when it stands for an unknown value of its own
    assert(get_kind_darg(def) == DARG_KIND_DST || get_kind_darg(def) == DARG_KIND_SRC);
    HashtblT *t = get_exp_tbl_dopt(d, tbl_type);
    uint32_t key = (uint32_t)(uintptr_t)def;
    for (HashitemT *it = t->items[key % t->size]; it != nullptr; it = it->next) {
        DAGexpT *e = static_cast<DAGexpT *>(it->entry);
        if (get_type_exp(e) == EXP_TYPE_VAR && e->info.var.def == def)
            return dopt_push_term(e, d);
    }
    DAGexpT *e = static_cast<DAGexpT *>(dopt_alloc_perm(d, sizeof(DAGexpT)));
    if (e == nullptr)
        return FALSE;
    e->attr = (uint16_t)(EXP_TYPE_VAR | (def->tag & EXP_ATTR_DTYPE_MASK));
    e->info.var.def = def;
    if (!enter_item(t, key, e, d))
        return FALSE;
    return dopt_push_term(e, d);
}

// ---------------------------------------------------------------------------------------
// Term order and sorting

// Constants above everything else; then the higher address is the greater.
static bool term_greater(const DAGexpT *a, const DAGexpT *b)
{
    bool ca = get_type_exp(a) == EXP_TYPE_CONST, cb = get_type_exp(b) == EXP_TYPE_CONST;
    if (ca != cb)
        return ca;
    return (uintptr_t)a > (uintptr_t)b;
}

bool_t dopt_term_compare(unsigned i, unsigned j, DAGexpT *const *terms, unsigned n_term)
{
    assert(i < n_term && j < n_term);
    (void)n_term;
    return term_greater(terms[i], terms[j]);
}

void dopt_qsort_terms_trav(int from, int to, DAGexpT **terms, unsigned n_term)
{
    if (to <= from)
        return;
    // Hoare partition into descending order around the entry first at `from`
    DAGexpT *pivot = terms[from];
    int i = from - 1, j = to + 1;
    for (;;) {
        do
            j--;
        while (term_greater(pivot, terms[j]));
        do
            i++;
        while (term_greater(terms[i], pivot));
        if (j <= i)
            break;
        DAGexpT *t = terms[i];
        terms[i] = terms[j];
        terms[j] = t;
    }
    dopt_qsort_terms_trav(from, j, terms, n_term);
    dopt_qsort_terms_trav(j + 1, to, terms, n_term);
}

void dopt_qsort_terms(DAGexpT **terms, unsigned n_term)
{
    assert(n_term > 1);
    dopt_qsort_terms_trav(0, (int)n_term - 1, terms, n_term);
}

// ---------------------------------------------------------------------------------------
// Folding

// Interns the constant of 32-bit value `v` on top of the stack: the constant itself, or the
// negation of the constant -v.
static bool_t intern_value(uint32_t v, unsigned tbl_type, DoptT *d)
{
    if ((int32_t)v >= 0)
        return dopt_intern_constant((int32_t)v, tbl_type, d);
    if (!dopt_intern_constant((int32_t)(0u - v), tbl_type, d))
        return FALSE;
    return dopt_intern_operation(EXP_OP_NEG, 1, tbl_type, d);
}

// The kept terms sit at base + n .. base + n + k - 1; they are moved down over the operands at
// base, sorted, and become the top of the stack.
static void settle_kept(uint32_t base, unsigned n, unsigned k, unsigned *n_term, DoptT *d)
{
    DAGexpT **s = d->term_stack;
    for (unsigned m = 0; m < k; m++)
        s[base + m] = s[base + n + m];
    if (k > 1)
        dopt_qsort_terms(s + base, k);
    d->term_stack_top = base + k;
    *n_term = k;
}

// Interns the constant `v` as one more kept term above the top (at base + n + *k).
static bool_t keep_value(uint32_t v, uint32_t base, unsigned n, unsigned *k, unsigned tbl_type, DoptT *d)
{
    d->term_stack_top = base + n + *k;
    if (!intern_value(v, tbl_type, d))
        return FALSE;
    (*k)++;
    return TRUE;
}

bool_t dopt_fold_and_sort_add_terms(unsigned *n_term, unsigned tbl_type, DoptT *d)
{
    unsigned n = *n_term;
    assert(n > 0 && n <= term_stack_top_dopt(d));
    uint32_t top = d->term_stack_top, base = top - n;
    if (!dopt_require_term_stack(top + n + 1, d))
        return FALSE;
    uint32_t sum = 0;
    unsigned k = 0;
    for (unsigned i = 0; i < n; i++) {
        DAGexpT **s = d->term_stack;
        DAGexpT *e = s[base + i];
        if (e == nullptr)
            continue;
        if (get_type_exp(e) == EXP_TYPE_CONST) {
            sum += (uint32_t)e->info.val;
            continue;
        }
        if (is_negative_operation_exp(e) && get_type_exp(a_term_exp(e, 0)) == EXP_TYPE_CONST) {
            sum -= (uint32_t)a_term_exp(e, 0)->info.val;
            continue;
        }
        bool cancelled = false;
        for (unsigned j = i + 1; j < n && !cancelled; j++) {
            DAGexpT *f = s[base + j];
            if (f == nullptr)
                continue;
            bool opposite = is_negative_operation_exp(e) ? f == a_term_exp(e, 0)
                                                         : (is_negative_operation_exp(f) && a_term_exp(f, 0) == e);
            if (opposite) {
                s[base + j] = nullptr;
                cancelled = true;
            }
        }
        if (!cancelled)
            s[base + n + k++] = e;
    }
    if (sum != 0 || k == 0) {
        if (!keep_value(sum, base, n, &k, tbl_type, d))
            return FALSE;
    }
    settle_kept(base, n, k, n_term, d);
    return TRUE;
}

bool_t dopt_fold_and_sort_multiply_terms(unsigned *n_term, bool_t *positive, unsigned tbl_type, DoptT *d)
{
    unsigned n = *n_term;
    assert(n > 0 && n <= term_stack_top_dopt(d));
    uint32_t top = d->term_stack_top, base = top - n;
    if (!dopt_require_term_stack(top + n + 1, d))
        return FALSE;
    uint32_t prod = 1;
    unsigned k = 0;
    for (unsigned i = 0; i < n; i++) {
        DAGexpT **s = d->term_stack;
        DAGexpT *e = s[base + i];
        if (e == nullptr)
            continue;
        if (is_negative_operation_exp(e)) {
            e = a_term_exp(e, 0);
            *positive = !*positive;
        }
        if (get_type_exp(e) == EXP_TYPE_CONST)
            prod *= (uint32_t)e->info.val;
        else
            s[base + n + k++] = e;
    }
    if (prod != 1 || k == 0) {
        if (!keep_value(prod, base, n, &k, tbl_type, d))
            return FALSE;
    }
    settle_kept(base, n, k, n_term, d);
    return TRUE;
}

bool_t dopt_unify_terms(unsigned *n_term, unsigned tbl_type, DoptT *d)
{
    unsigned n = *n_term;
    assert(n > 0 && n <= term_stack_top_dopt(d));
    uint32_t top = d->term_stack_top, base = top - n;
    if (!dopt_require_term_stack(top + n + 1, d))
        return FALSE;
    unsigned k = 0;
    bool is_false = false;
    // from the top down; a constant whose value is 0 (also a negated 0) is false, any other
    // constant is true
    for (unsigned i = n; i-- > 0 && !is_false;) {
        DAGexpT **s = d->term_stack;
        DAGexpT *e = s[base + i];
        if (is_constant_exp(e)) {
            if (get_constant_exp_value(e, d) == 0)
                is_false = true;
            continue;
        }
        bool dup = false;
        for (unsigned m = 0; m < k && !dup; m++)
            dup = s[top + m] == e;
        if (!dup)
            s[top + k++] = e;
    }
    d->term_stack_top = base;
    if (is_false) {
        *n_term = 1;
        return dopt_intern_constant(0, tbl_type, d);
    }
    if (k == 0) {
        *n_term = 1;
        return dopt_intern_constant(1, tbl_type, d);
    }
    // back in their former order, nearest the bottom first
    DAGexpT **s = d->term_stack;
    for (unsigned m = 0; m < k; m++)
        s[base + m] = s[top + k - 1 - m];
    d->term_stack_top = base + k;
    *n_term = k;
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Interning of operations

uint32_t get_operation_hash_key(DAGexpT *const *terms, unsigned n)
{
    uint32_t key = 0;
    for (unsigned k = 0; k < n; k++)
        key += (uint32_t)(uintptr_t)terms[k];
    return key;
}

static bool fold_compare(unsigned op, int32_t a, int32_t b)
{
    switch (op) {
    case EXP_OP_EQ: return a == b;
    case EXP_OP_NE: return a != b;
    case EXP_OP_LT: return a < b;
    case EXP_OP_LE: return a <= b;
    case EXP_OP_GT: return a > b;
    case EXP_OP_GE: return a >= b;
    case EXP_OP_AB: return (uint32_t)a > (uint32_t)b;
    case EXP_OP_BE: return (uint32_t)a <= (uint32_t)b;
    case EXP_OP_AE: return (uint32_t)a >= (uint32_t)b;
    case EXP_OP_BL: return (uint32_t)a < (uint32_t)b;
    default: assert(!"FALSE"); return false;
    }
}

// The generic step: the unique operation `op` over the top n entries (the top one first).
static bool_t intern_generic(unsigned op, unsigned n, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    HashtblT *t = get_exp_tbl_dopt(d, tbl_type);
    DAGexpT **top = d->term_stack + d->term_stack_top; // top[-1] is terms[0]
    uint32_t key = get_operation_hash_key(top - n, n);
    for (HashitemT *it = t->items[key % t->size]; it != nullptr; it = it->next) {
        DAGexpT *e = static_cast<DAGexpT *>(it->entry);
        if (!is_opr_exp(e) || op_exp(e) != op || nterm_exp(e) != n)
            continue;
        unsigned j = 0;
        while (j < n && a_term_exp(e, j) == top[-1 - (int)j])
            j++;
        if (j == n) {
            d->term_stack_top -= n;
            *result = e;
            return TRUE;
        }
    }
    assert((sizeof(DAGexpT *) * n) > 0);
    DAGexpT *e = static_cast<DAGexpT *>(dopt_alloc_perm(d, sizeof(DAGexpT)));
    DAGexpT **terms = static_cast<DAGexpT **>(dopt_alloc_perm(d, sizeof(DAGexpT *) * n));
    if (e == nullptr || terms == nullptr)
        return FALSE;
    top = d->term_stack + d->term_stack_top;
    for (unsigned j = 0; j < n; j++)
        terms[j] = top[-1 - (int)j];
    e->attr = EXP_TYPE_OPR;
    e->info.opr.op = (uint16_t)op;
    e->info.opr.n_term = (uint16_t)n;
    e->info.opr.terms = terms;
    if (!enter_item(t, key, e, d))
        return FALSE;
    d->term_stack_top -= n;
    *result = e;
    return TRUE;
}

bool_t dopt_intern_operation(unsigned op, unsigned n, unsigned tbl_type, DoptT *d)
{
    assert(n >= 1);
    assert(n <= term_stack_top_dopt(d));
    bool_t positive = TRUE;
    DAGexpT **s;
    switch (op) {
    case EXP_OP_ADD:
        if (n >= 2 && !dopt_fold_and_sort_add_terms(&n, tbl_type, d))
            return FALSE;
        if (n == 1)
            return TRUE;
        break;
    case EXP_OP_MUL:
        if (n >= 2 && !dopt_fold_and_sort_multiply_terms(&n, &positive, tbl_type, d))
            return FALSE;
        if (n == 1)
            return positive ? TRUE : dopt_intern_operation(EXP_OP_NEG, 1, tbl_type, d);
        break;
    case EXP_OP_LOGAND:
        if (!dopt_unify_terms(&n, tbl_type, d))
            return FALSE;
        if (n == 1)
            return TRUE;
        dopt_qsort_terms(d->term_stack + d->term_stack_top - n, n);
        break;
    case EXP_OP_CAND:
        if (!dopt_unify_terms(&n, tbl_type, d))
            return FALSE;
        if (n == 1)
            return TRUE;
        break;
    case EXP_OP_EQ: case EXP_OP_NE: case EXP_OP_LT: case EXP_OP_LE: case EXP_OP_GT:
    case EXP_OP_GE: case EXP_OP_AB: case EXP_OP_BE: case EXP_OP_AE: case EXP_OP_BL: {
        assert(n == 2);
        s = d->term_stack + d->term_stack_top - 2; // s[1] is the top, terms[0]
        if (op == EXP_OP_EQ || op == EXP_OP_NE) {
            dopt_qsort_terms(s, 2);
        } else if (op == EXP_OP_LT || op == EXP_OP_LE || op == EXP_OP_BL || op == EXP_OP_BE) {
            DAGexpT *x = s[0];
            s[0] = s[1];
            s[1] = x;
            op = dopt_exchange_cmp_op(op);
        }
        if (is_constant_exp(s[0]) && is_constant_exp(s[1])) {
            bool v = fold_compare(op, get_constant_exp_value(s[1], d), get_constant_exp_value(s[0], d));
            d->term_stack_top -= 2;
            return dopt_intern_constant(v ? 1 : 0, tbl_type, d);
        }
        break;
    }
    default:
        break;
    }
    DAGexpT *r;
    if (!intern_generic(op, n, &r, tbl_type, d))
        return FALSE;
    if (op == EXP_OP_MUL) {
        DAGexpT *dist;
        if (dopt_distribute_exp(r, &dist, tbl_type, d))
            r = dist;
    }
    if (!dopt_push_term(r, d))
        return FALSE;
    if (op == EXP_OP_MUL && !positive)
        return dopt_intern_operation(EXP_OP_NEG, 1, tbl_type, d);
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Distribution

bool_t dopt_distribute_exp(DAGexpT *e, DAGexpT **result, unsigned tbl_type, DoptT *d)
{
    uint32_t top_orig = term_stack_top_dopt(d);
    if (!is_opr_exp(e)) {
        *result = e;
        return TRUE;
    }
    unsigned op = op_exp(e), n = nterm_exp(e);
    if (op == EXP_OP_ADD) {
        unsigned cnt = 0;
        for (unsigned k = 0; k < n; k++) {
            DAGexpT *r;
            if (!dopt_distribute_exp(a_term_exp(e, k), &r, tbl_type, d))
                return FALSE;
            uint32_t before = term_stack_top_dopt(d);
            if (!dopt_expand_terms_on_stack(r, d))
                return FALSE;
            cnt += term_stack_top_dopt(d) - before;
        }
        if (!dopt_intern_operation(EXP_OP_ADD, cnt, tbl_type, d))
            return FALSE;
        *result = dopt_pop_term(d);
    } else if (op == EXP_OP_NEG && n == 1) {
        DAGexpT *r;
        if (!dopt_distribute_exp(a_term_exp(e, 0), &r, tbl_type, d) || !dopt_push_term(r, d) ||
            !dopt_intern_operation(EXP_OP_NEG, 1, tbl_type, d))
            return FALSE;
        *result = dopt_pop_term(d);
    } else if (op == EXP_OP_MUL && n >= 2 && is_opr_exp(a_term_exp(e, 0)) && op_exp(a_term_exp(e, 0)) == EXP_OP_ADD) {
        for (unsigned k = 1; k < n; k++)
            if (!is_constant_exp(a_term_exp(e, k))) {
                *result = e;
                return TRUE;
            }
        DAGexpT *sum = a_term_exp(e, 0);
        for (unsigned m = 0; m < nterm_exp(sum); m++) {
            if (!dopt_push_term(a_term_exp(sum, m), d))
                return FALSE;
            for (unsigned k = 1; k < n; k++)
                if (!dopt_push_term(a_term_exp(e, k), d))
                    return FALSE;
            if (!dopt_intern_operation(EXP_OP_MUL, n, tbl_type, d))
                return FALSE;
        }
        if (!dopt_intern_operation(EXP_OP_ADD, nterm_exp(sum), tbl_type, d))
            return FALSE;
        *result = dopt_pop_term(d);
    } else {
        *result = e;
    }
    assert(term_stack_top_dopt(d) == top_orig);
    (void)top_orig;
    return TRUE;
}
