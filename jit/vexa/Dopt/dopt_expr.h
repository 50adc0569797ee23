// Symbolic integer expressions of the DAG optimizer: interned records in a normal form (sorted and
// folded sums and products, folded constant comparisons, products distributed over sums), the
// term stack every service works on, their arithmetic, comparisons and substitution, the
// expressions read from DAG arguments and written back as DAG nodes or branch chains, and the
// loop-level reasoning (monotony, variable elimination over inequalities, invariance, condition
// reforms) the loop passes build on.
//
// Every expression is unique within its table, so equal expressions have equal pointers. Every
// service that hands back an expression through `result` leaves the term stack at the depth it
// found it; the interning functions and `dopt_expand_terms_on_stack` leave their result on it.
// FALSE from a service means the permanent arena had no memory left.
#pragma once

#include "dopt.h"

struct dag_exp_t;
typedef struct dag_exp_t DAGexpT;
struct loop_var_info_t;
typedef struct loop_var_info_t LVinfoT;

// ---------------------------------------------------------------------------------------
// The record

// kinds (bits 0-3 of attr)
#define EXP_TYPE_CONST 1u
#define EXP_TYPE_VAR 2u
#define EXP_TYPE_OPR 3u
#define EXP_ATTR_TYPE_MASK 0x000Fu
#define EXP_ATTR_DTYPE_MASK 0x00F0u // a variable's data type, as bits 4-7 of its definition's tag

// operators; 1, 2, 3, 12, 14 and 22 are the integer quadruples' own sub-operation numbers
#define EXP_OP_ADD 1u
#define EXP_OP_SUB 2u
#define EXP_OP_MUL 3u
#define EXP_OP_DIV 12u
#define EXP_OP_SHL 14u
#define EXP_OP_NEG 22u
#define EXP_OP_ARRAYLENGTH 54u
#define EXP_OP_LOGAND 55u
#define EXP_OP_LOGNOT 57u
#define EXP_OP_EQ 58u
#define EXP_OP_NE 59u
#define EXP_OP_LT 60u
#define EXP_OP_LE 61u
#define EXP_OP_GT 62u
#define EXP_OP_GE 63u
#define EXP_OP_AB 64u // unsigned >
#define EXP_OP_BE 65u // unsigned <=
#define EXP_OP_AE 66u // unsigned >=
#define EXP_OP_BL 67u // unsigned <
#define EXP_OP_O 68u
#define EXP_OP_NO 69u
#define EXP_OP_CAND 70u

// the interning tables
#define EXP_TBL_TYPE_LOCAL 1u
#define EXP_TBL_TYPE_GLOBAL 2u

struct dag_exp_t {
    uint16_t attr;
    union {
        int32_t val; // a constant: 0 .. INT32_MAX, or exactly INT32_MIN
        struct {
            uint16_t op;
            uint16_t n_term;
            DAGexpT **terms;
        } opr;
        struct {
            DAGexpT *base, *idx;
        } aref; // never built
        struct {
            DAGexpT *obj;
            CattrT *cattr;
        } fref; // never built
        struct {
            DAGargT *def; // the defining destination argument
            uint32_t n_def;
        } var;
        struct {
            DAGargT **def;
            uint32_t n_def;
        } mvar; // never built
    } info;
};

static inline unsigned get_type_exp(const DAGexpT *e) { return e->attr & EXP_ATTR_TYPE_MASK; }
static inline unsigned get_dtype_exp(const DAGexpT *e) { return (e->attr & EXP_ATTR_DTYPE_MASK) >> 4; }
static inline bool is_opr_exp(const DAGexpT *e) { return get_type_exp(e) == EXP_TYPE_OPR; }
static inline unsigned op_exp(const DAGexpT *e) { return e->info.opr.op; }
static inline unsigned nterm_exp(const DAGexpT *e) { return e->info.opr.n_term; }
static inline DAGexpT *a_term_exp(const DAGexpT *e, unsigned i) { return e->info.opr.terms[i]; }
static inline DAGargT *def_exp(const DAGexpT *e) { return e->info.var.def; }
static inline bool is_negative_operation_exp(const DAGexpT *e)
{
    return is_opr_exp(e) && op_exp(e) == EXP_OP_NEG && nterm_exp(e) == 1;
}
// A constant, or the negation of a constant.
static inline bool is_constant_exp(const DAGexpT *e)
{
    return get_type_exp(e) == EXP_TYPE_CONST ||
           (is_negative_operation_exp(e) && get_type_exp(a_term_exp(e, 0)) == EXP_TYPE_CONST);
}
static inline bool is_compare_op(unsigned op) { return op >= EXP_OP_EQ && op <= EXP_OP_NO; }
static inline bool is_compare_operation_exp(const DAGexpT *e) { return is_opr_exp(e) && is_compare_op(op_exp(e)); }
static inline bool is_unsigned_compare_op(unsigned op) { return op >= EXP_OP_AB && op <= EXP_OP_BL; }

// ---------------------------------------------------------------------------------------
// Term stack and interning (dopt_expr.cpp)

bool_t dopt_require_term_stack(uint32_t size, DoptT *dopt);
bool_t dopt_push_term(DAGexpT *jexp, DoptT *dopt);
int32_t get_constant_exp_value(const DAGexpT *jexp, DoptT *dopt);
// Pushes the terms of a sum (terms[0] first), or the expression itself.
bool_t dopt_expand_terms_on_stack(DAGexpT *jexp, DoptT *dopt);
// Distributes a product whose other factors are constants over the sum that is its first factor.
bool_t dopt_distribute_exp(DAGexpT *jexp, DAGexpT **result, unsigned tbl_type, DoptT *dopt);

// The constant term of an expression: a constant expression's value, a sum's constant term, else 0.
int64_t dopt_constant_part_exp(const DAGexpT *jexp, DoptT *dopt);
// Offsets beyond +-2^30 may overflow once a value is added to them: the services that move or
// combine offsets (normal form of comparisons, elimination, reform) decline such expressions.
#define EXP_SAFE_OFFSET_LIMIT ((int64_t)1 << 30)
static inline bool is_safe_offset_exp(int64_t c) { return c >= -EXP_SAFE_OFFSET_LIMIT && c <= EXP_SAFE_OFFSET_LIMIT; }

// Used by the expression modules only (and their tests).
HashtblT *get_exp_tbl_dopt(DoptT *dopt, unsigned tbl_type);
static inline uint32_t term_stack_top_dopt(const DoptT *dopt) { return dopt->term_stack_top; }
static inline DAGexpT *top_term_dopt(const DoptT *dopt) { return dopt->term_stack[dopt->term_stack_top - 1]; }
DAGexpT *dopt_pop_term(DoptT *dopt);
bool_t dopt_intern_constant(int32_t val, unsigned tbl_type, DoptT *dopt);
bool_t dopt_intern_variable(DAGargT *def, unsigned tbl_type, DoptT *dopt);
// Replaces the top `n_term` entries by the normalised result of `op` over them; the top entry
// becomes terms[0].
bool_t dopt_intern_operation(unsigned op, unsigned n_term, unsigned tbl_type, DoptT *dopt);
uint32_t get_operation_hash_key(DAGexpT *const *terms, unsigned n);
bool_t dopt_term_compare(unsigned i, unsigned j, DAGexpT *const *terms, unsigned n_term);
void dopt_qsort_terms(DAGexpT **terms, unsigned n_term);
void dopt_qsort_terms_trav(int from, int to, DAGexpT **terms, unsigned n_term);
bool_t dopt_fold_and_sort_add_terms(unsigned *n_term, unsigned tbl_type, DoptT *dopt);
bool_t dopt_fold_and_sort_multiply_terms(unsigned *n_term, bool_t *positive, unsigned tbl_type, DoptT *dopt);
bool_t dopt_unify_terms(unsigned *n_term, unsigned tbl_type, DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Arithmetic, comparisons, substitution (dopt_expr_arith.cpp)

bool_t dopt_zero_exp(DAGexpT **result, unsigned tbl_type, DoptT *dopt);
// `val` at most INT32_MAX, or exactly 0x80000000.
bool_t dopt_integer_exp(uint32_t val, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_signed_integer_exp(int32_t val, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_negate_exp(DAGexpT *jexp, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_add_exp(DAGexpT *exp1, DAGexpT *exp2, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_subtract_exp(DAGexpT *exp1, DAGexpT *exp2, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_multiply_exp(DAGexpT *exp1, DAGexpT *exp2, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
// Truncating quotient. A constant divisor 0, and INT32_MIN over -1, are left as a quotient
// operation (never computed here); signs are moved out of a quotient only where that is exact.
bool_t dopt_divide_exp(DAGexpT *exp1, DAGexpT *exp2, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_logand_exp(DAGexpT *exp1, DAGexpT *exp2, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_cand_exp(DAGexpT *exp1, DAGexpT *exp2, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_compare_exp(unsigned opb, DAGexpT *exp1, DAGexpT *exp2, DAGexpT **result, unsigned tbl_type,
                        DoptT *dopt);
// A signed comparison becomes d op 0 (d a difference, op GE/GT/EQ/NE), so equal facts meet. An
// unsigned comparison has no such form (d AE 0 always holds) and is returned as interned; so is a
// signed one whose offsets are not safe (is_safe_offset_exp).
bool_t dopt_normalize_compare_exp(DAGexpT *jexp, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_lognot_exp(DAGexpT *jexp, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
// `jexp` with every occurrence of `var` replaced by `val`.
bool_t dopt_substitute_exp(DAGexpT *var, DAGexpT *val, DAGexpT *jexp, DAGexpT **result, unsigned tbl_type,
                           DoptT *dopt);
unsigned dopt_reverse_cmp_op(unsigned op);
unsigned dopt_exchange_cmp_op(unsigned op);
unsigned get_dopt_jmp_op_from_cmp_op(unsigned op);

// ---------------------------------------------------------------------------------------
// Expressions read from DAG arguments (dopt_expr_darg.cpp)

typedef enum { trav_add = 0, trav_mul = 1 } trav_t;

// The value of a destination or source argument, as a sum / as a product.
bool_t dopt_darg_to_exp(DAGargT *darg, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_darg_to_mul_exp(DAGargT *darg, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_darg_to_exp_trav(DAGargT *darg, bool_t negative, trav_t trav_type, unsigned tbl_type, DoptT *dopt);
bool_t is_newarray_var_exp(const DAGexpT *jexp);

// ---------------------------------------------------------------------------------------
// Expressions written as DAG nodes (dopt_expr_node.cpp)

// Empties *dagn_list, then materialises `jexp`: with `result`, a value that `result` reads;
// with `result` null, a chain of branches that all fall through exactly when `jexp` holds.
bool_t dopt_exp_to_darg(DAGexpT *jexp, DAGargT *result, DAGnodeT **dagn_list, DoptT *dopt);
bool_t dopt_exp_to_darg_trav(DAGexpT *jexp, DAGargT *result, DAGnodeT **dagn_list, bool_t negative, DoptT *dopt);
bool_t dopt_exp_to_darg_enter_hash(DAGexpT *jexp, DAGargT *dst, DoptT *dopt);
// The condition as a chain of new PDG nodes, each ending in a branch to `pdgn_false`; the nodes
// that end in a branch go to *pdgn_list in order. The last fall-through is the caller's.
bool_t dopt_conditional_exp_to_pdgn(DAGexpT *jexp, PDGnodeT *pdgn_true, PDGnodeT *pdgn_false,
                                    PDGnodeT **pdgn_list, DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Monotony, elimination, loop tests and reforms (dopt_expr_loop.cpp)

#define EXP_MONOTONE_NONE 0u       // does not contain the variable
#define EXP_MONOTONE_INCREASING 1u // contains it once with coefficient +1
#define EXP_MONOTONE_DECREASING 2u // once with coefficient -1
#define EXP_MONOTONE_OTHER 3u

unsigned dopt_test_monotone_exp(DAGexpT *var, DAGexpT *jexp, DoptT *dopt);
// Eliminates `var` from a logical and of comparisons; *result null when that is not possible
// (also for unsigned bounds on `var`, and when an offset is not safe).
bool_t dopt_fm_eliminate_exp(DAGexpT *var, DAGexpT *jexp, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_does_belong_to_itvl(PDGnodeT *pdgn, PDGitvlT *itvl, DoptT *dopt);
bool_t dopt_is_invariant_exp(DAGexpT *jexp, PDGitvlT *itvl, DoptT *dopt);
bool_t dopt_is_derived_from_lvinfo_exp(DAGexpT *jexp, LVinfoT *lvinfo, DoptT *dopt);
bool_t dopt_is_loop_variable_exp(DAGexpT *jexp, PDGitvlT *itvl, DoptT *dopt);
bool_t dopt_classify_additive_exp(DAGexpT *jexp, DAGexpT **positive, DAGexpT **negative, unsigned tbl_type,
                                  DoptT *dopt);
bool_t dopt_reform_exp(DAGexpT *jexp, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
// The comparisons of `jexp` as the machine evaluates them, in 32-bit arithmetic: every value that
// a side sums up (a variable, an array length, an operation the algebra does not look into) is
// required to lie within a magnitude that keeps the side's partial sums inside the int range, so
// that the tests compute what the expression says. `*result` is `jexp` and those range tests, or
// the constant 0 (never holds) when no magnitude does.
// Whether the machine's value of `jexp` is what the expression says over the integers, whatever
// the values of its variables: no arithmetic, or an array length (0 .. MAX) less a constant.
bool dopt_is_wrap_free_exp(const DAGexpT *jexp, DoptT *dopt);
// The value of `darg` as an expression that states the machine's value: its expansion when that
// cannot wrap, else the variable its definition makes, an unknown value of its own (a branch on
// i + 1 or p + q compares the wrapped sum, a loop started at p + 9 starts at the wrapped one).
bool_t dopt_exact_darg_exp(DAGargT *darg, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
#define EXP_WRAP_ATOM_LIMIT ((int64_t)1 << 29)
bool_t dopt_exclude_wrap_exp(DAGexpT *jexp, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
bool_t dopt_unsigned_sizecheck_exp(DAGexpT *jexp, DAGexpT **result, unsigned tbl_type, DoptT *dopt);
