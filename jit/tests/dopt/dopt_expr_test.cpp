// Symbolic expressions of the DAG optimizer: normal forms and folds worked by hand, and the
// algebra, comparisons, substitution, variable elimination and reforms checked against an
// evaluator of the expression records written here (32-bit wrapping arithmetic, truncating
// division, signed and unsigned comparisons) over small and extreme integer values.
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "dopt_expr.h"
#include "loop_graph.h"

namespace {

const unsigned L = EXP_TBL_TYPE_LOCAL;

// ---------------------------------------------------------------------------------------
// The model: the value of an expression under an assignment of the variables. `ok` turns
// false on a division by zero (the expression has no value there).

struct Model {
    std::map<const DAGargT *, int32_t> env;
    bool ok = true;

    int32_t eval(const DAGexpT *e)
    {
        switch (e->attr & 0xF) {
        case EXP_TYPE_CONST:
            return e->info.val;
        case EXP_TYPE_VAR: {
            auto it = env.find(e->info.var.def);
            EXPECT_NE(it, env.end()) << "unassigned variable";
            return it == env.end() ? 0 : it->second;
        }
        case EXP_TYPE_OPR:
            break;
        default:
            ADD_FAILURE() << "kind " << (e->attr & 0xF);
            return 0;
        }
        unsigned n = e->info.opr.n_term;
        DAGexpT **t = e->info.opr.terms;
        auto u = [&](unsigned k) { return (uint32_t)eval(t[k]); };
        switch (e->info.opr.op) {
        case EXP_OP_ADD: {
            uint32_t s = 0;
            for (unsigned k = 0; k < n; k++)
                s += u(k);
            return (int32_t)s;
        }
        case EXP_OP_SUB: {
            uint32_t s = u(0);
            for (unsigned k = 1; k < n; k++)
                s -= u(k);
            return (int32_t)s;
        }
        case EXP_OP_MUL: {
            uint32_t p = 1;
            for (unsigned k = 0; k < n; k++)
                p *= u(k);
            return (int32_t)p;
        }
        case EXP_OP_NEG:
            return (int32_t)(0u - u(0));
        case EXP_OP_DIV: {
            int32_t a = eval(t[0]), b = eval(t[1]);
            if (b == 0) {
                ok = false;
                return 0;
            }
            if (a == INT32_MIN && b == -1)
                return INT32_MIN;
            return a / b;
        }
        case EXP_OP_LOGAND:
        case EXP_OP_CAND: {
            bool all = true;
            for (unsigned k = 0; k < n; k++)
                all = all && eval(t[k]) != 0;
            return all;
        }
        case EXP_OP_LOGNOT:
            return eval(t[0]) == 0;
        case EXP_OP_EQ: return eval(t[0]) == eval(t[1]);
        case EXP_OP_NE: return eval(t[0]) != eval(t[1]);
        case EXP_OP_LT: return eval(t[0]) < eval(t[1]);
        case EXP_OP_LE: return eval(t[0]) <= eval(t[1]);
        case EXP_OP_GT: return eval(t[0]) > eval(t[1]);
        case EXP_OP_GE: return eval(t[0]) >= eval(t[1]);
        case EXP_OP_AB: return u(0) > u(1);
        case EXP_OP_BE: return u(0) <= u(1);
        case EXP_OP_AE: return u(0) >= u(1);
        case EXP_OP_BL: return u(0) < u(1);
        default:
            ADD_FAILURE() << "operator " << e->info.opr.op;
            return 0;
        }
    }
};

// The expression as text, for failure messages.
std::string text(const DAGexpT *e)
{
    switch (e->attr & 0xF) {
    case EXP_TYPE_CONST: return std::to_string(e->info.val);
    case EXP_TYPE_VAR: return "v" + std::to_string((uintptr_t)e->info.var.def % 1000);
    default: break;
    }
    std::string s = "(" + std::to_string(e->info.opr.op);
    for (unsigned k = 0; k < e->info.opr.n_term; k++)
        s += " " + text(e->info.opr.terms[k]);
    return s + ")";
}

bool cmp_holds(unsigned op, int32_t a, int32_t b)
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
    }
    ADD_FAILURE();
    return false;
}

const unsigned all_cmp_ops[] = {EXP_OP_EQ, EXP_OP_NE, EXP_OP_LT, EXP_OP_LE, EXP_OP_GT,
                                EXP_OP_GE, EXP_OP_AB, EXP_OP_BE, EXP_OP_AE, EXP_OP_BL};

// ---------------------------------------------------------------------------------------
// Fixture: a working record with its permanent arena and both expression tables, and eight
// variables defined by destination arguments of nobody's node.

class dopt_expr : public LoopTest {
protected:
    DoptT d{};
    DAGargT defs[8]{};
    DAGexpT *x, *y, *z, *w;

    void SetUp() override
    {
        LoopTest::SetUp();
        jit_quadruple_initialize();
        d.perm_size_hint = d.temp_size_hint = 4096;
        d.term_stack_size_hint = 128;
        ASSERT_TRUE(dopt_init_perm(&d));
        ASSERT_TRUE(dopt_create_hash_table(61, &d.local_exp_tbl, &d));
        ASSERT_TRUE(dopt_create_hash_table(61, &d.global_exp_tbl, &d));
        for (auto &a : defs) {
            a.attr = DARG_KIND_DST << DARG_KIND_SHIFT;
            a.tag = MC_LOCAL | (TP_INT << 4);
        }
        x = var(0);
        y = var(1);
        z = var(2);
        w = var(3);
    }
    void TearDown() override
    {
        dopt_free_perm(&d);
        LoopTest::TearDown();
    }

    DAGexpT *var(int k, unsigned tbl = L)
    {
        EXPECT_TRUE(dopt_intern_variable(&defs[k], tbl, &d));
        return dopt_pop_term(&d);
    }
    DAGexpT *c(int32_t v)
    {
        DAGexpT *r = nullptr;
        EXPECT_TRUE(dopt_signed_integer_exp(v, &r, L, &d));
        return r;
    }
    // Runs a service that returns one expression, checking that it leaves the stack alone.
    DAGexpT *run(const std::function<bool_t(DAGexpT **)> &f)
    {
        uint32_t top = d.term_stack_top;
        DAGexpT *r = nullptr;
        EXPECT_TRUE(f(&r));
        EXPECT_EQ(d.term_stack_top, top) << "the term stack moved";
        EXPECT_NE(r, nullptr);
        return r;
    }
    DAGexpT *add(DAGexpT *a, DAGexpT *b) { return run([&](DAGexpT **r) { return dopt_add_exp(a, b, r, L, &d); }); }
    DAGexpT *sub(DAGexpT *a, DAGexpT *b) { return run([&](DAGexpT **r) { return dopt_subtract_exp(a, b, r, L, &d); }); }
    DAGexpT *mul(DAGexpT *a, DAGexpT *b) { return run([&](DAGexpT **r) { return dopt_multiply_exp(a, b, r, L, &d); }); }
    DAGexpT *div(DAGexpT *a, DAGexpT *b) { return run([&](DAGexpT **r) { return dopt_divide_exp(a, b, r, L, &d); }); }
    DAGexpT *neg(DAGexpT *a) { return run([&](DAGexpT **r) { return dopt_negate_exp(a, r, L, &d); }); }
    DAGexpT *cmp(unsigned op, DAGexpT *a, DAGexpT *b)
    {
        return run([&](DAGexpT **r) { return dopt_compare_exp(op, a, b, r, L, &d); });
    }
    DAGexpT *land(DAGexpT *a, DAGexpT *b) { return run([&](DAGexpT **r) { return dopt_logand_exp(a, b, r, L, &d); }); }
    DAGexpT *cand(DAGexpT *a, DAGexpT *b) { return run([&](DAGexpT **r) { return dopt_cand_exp(a, b, r, L, &d); }); }
    DAGexpT *lnot(DAGexpT *a) { return run([&](DAGexpT **r) { return dopt_lognot_exp(a, r, L, &d); }); }
    DAGexpT *norm(DAGexpT *a) { return run([&](DAGexpT **r) { return dopt_normalize_compare_exp(a, r, L, &d); }); }
    DAGexpT *subst(DAGexpT *v, DAGexpT *val, DAGexpT *e)
    {
        return run([&](DAGexpT **r) { return dopt_substitute_exp(v, val, e, r, L, &d); });
    }
    // An operation interned straight from the stack: `terms` pushed first to last.
    DAGexpT *intern(unsigned op, std::initializer_list<DAGexpT *> terms)
    {
        for (DAGexpT *t : terms)
            EXPECT_TRUE(dopt_push_term(t, &d));
        EXPECT_TRUE(dopt_intern_operation(op, (unsigned)terms.size(), L, &d));
        return dopt_pop_term(&d);
    }

    static bool is_const(const DAGexpT *e, int32_t v) { return get_type_exp(e) == EXP_TYPE_CONST && e->info.val == v; }
    static bool is_op(const DAGexpT *e, unsigned op, unsigned n)
    {
        return get_type_exp(e) == EXP_TYPE_OPR && op_exp(e) == op && nterm_exp(e) == n;
    }
    // Whether `e` is the negation of the constant m.
    static bool is_neg_const(const DAGexpT *e, int32_t m)
    {
        return is_op(e, EXP_OP_NEG, 1) && is_const(a_term_exp(e, 0), m);
    }
};

// ---------------------------------------------------------------------------------------
// Normal forms worked by hand

TEST_F(dopt_expr, InterningIsUniquePerTable)
{
    EXPECT_EQ(var(0), x);
    EXPECT_NE(var(0, EXP_TBL_TYPE_GLOBAL), x);
    EXPECT_EQ(var(0, EXP_TBL_TYPE_GLOBAL), var(0, EXP_TBL_TYPE_GLOBAL));
    EXPECT_EQ(c(7), c(7));
    EXPECT_EQ(add(x, y), add(y, x));
    EXPECT_EQ(add(add(x, c(1)), y), add(x, add(y, c(1))));
    EXPECT_NE(add(x, y), mul(x, y));
    EXPECT_EQ(get_dtype_exp(x), (unsigned)TP_INT);
    // an operation's terms ascend: variables by address, a constant last
    DAGexpT *s = add(add(c(4), z), add(y, x));
    ASSERT_TRUE(is_op(s, EXP_OP_ADD, 4));
    for (unsigned k = 0; k + 2 < 4; k++)
        EXPECT_LT((uintptr_t)a_term_exp(s, k), (uintptr_t)a_term_exp(s, k + 1));
    EXPECT_TRUE(is_const(a_term_exp(s, 3), 4));
}

TEST_F(dopt_expr, TermStackGrowsInStepsAndGoesWithThePermanentArena)
{
    EXPECT_EQ(d.term_stack_max, 128u) << "one step of the hint";
    ASSERT_EQ(d.term_stack_top, 0u);
    ASSERT_TRUE(dopt_push_term(x, &d));
    for (int k = 0; k < 200; k++)
        ASSERT_TRUE(dopt_push_term(k % 2 ? x : y, &d));
    EXPECT_EQ(d.term_stack_max, 256u);
    EXPECT_EQ(d.term_stack[0], x);
    EXPECT_EQ(d.term_stack[200], x);
    ASSERT_TRUE(dopt_require_term_stack(1000, &d));
    EXPECT_EQ(d.term_stack_max, 1000u);
    EXPECT_EQ(d.term_stack[199], y);
    // a sum of 201 terms folds in place: 100 y, 101 x
    ASSERT_TRUE(dopt_intern_operation(EXP_OP_ADD, 201, L, &d));
    ASSERT_EQ(d.term_stack_top, 1u);
    EXPECT_EQ(nterm_exp(dopt_pop_term(&d)), 201u);
    ASSERT_TRUE(dopt_clear_perm(&d));
    EXPECT_EQ(d.term_stack, nullptr);
    EXPECT_EQ(d.term_stack_max + d.term_stack_top, 0u);
    ASSERT_TRUE(dopt_create_hash_table(61, &d.local_exp_tbl, &d));
    EXPECT_TRUE(is_const(add(c(2), c(3)), 5));
}

TEST_F(dopt_expr, SumsFoldTheirConstantsAndCancelOppositeTerms)
{
    EXPECT_TRUE(is_const(add(add(x, c(3)), neg(x)), 3));
    EXPECT_TRUE(is_const(add(x, neg(x)), 0));
    EXPECT_TRUE(is_const(add(c(2), c(3)), 5));
    EXPECT_TRUE(is_neg_const(add(c(2), neg(c(5))), 3));
    // MAX + 1 wraps to MIN, kept as the negation of the constant MIN
    DAGexpT *m = add(c(INT32_MAX), c(1));
    EXPECT_TRUE(is_neg_const(m, INT32_MIN));
    EXPECT_EQ(get_constant_exp_value(m, &d), INT32_MIN);
    // MIN from its signed value is the negation of the constant MIN; from the unsigned one, the constant
    DAGexpT *m1 = c(INT32_MIN), *m2 = nullptr;
    EXPECT_TRUE(is_neg_const(m1, INT32_MIN));
    EXPECT_EQ(get_constant_exp_value(m1, &d), INT32_MIN);
    ASSERT_TRUE(dopt_integer_exp(0x80000000u, &m2, L, &d));
    EXPECT_TRUE(is_const(m2, INT32_MIN));
    // equal terms are not combined
    DAGexpT *xx = add(x, x);
    ASSERT_TRUE(is_op(xx, EXP_OP_ADD, 2));
    EXPECT_EQ(a_term_exp(xx, 0), x);
    EXPECT_EQ(a_term_exp(xx, 1), x);
    EXPECT_TRUE(is_const(sub(x, x), 0));
    EXPECT_EQ(sub(x, neg(y)), add(x, y));
    // a sum of one operand is that operand
    EXPECT_EQ(intern(EXP_OP_ADD, {y}), y);
}

TEST_F(dopt_expr, ProductsFoldSignsAndConstantsAndDistributeOverSums)
{
    EXPECT_TRUE(is_const(mul(x, c(0)), 0));
    EXPECT_EQ(mul(c(1), x), x);
    EXPECT_EQ(mul(neg(x), neg(y)), mul(x, y));
    DAGexpT *m3 = mul(c(3), neg(x));
    ASSERT_TRUE(is_op(m3, EXP_OP_NEG, 1));
    EXPECT_EQ(a_term_exp(m3, 0), mul(x, c(3)));
    EXPECT_TRUE(is_const(mul(c(65536), c(65536)), 0));
    // 3 * 0x40000000 = 0xC0000000: the negation of 0x40000000
    EXPECT_TRUE(is_neg_const(mul(c(3), c(0x40000000)), 0x40000000));
    // interning itself keeps a factor 0
    DAGexpT *x0 = intern(EXP_OP_MUL, {x, c(0)});
    ASSERT_TRUE(is_op(x0, EXP_OP_MUL, 2));
    EXPECT_EQ(a_term_exp(x0, 0), x);
    EXPECT_TRUE(is_const(a_term_exp(x0, 1), 0));
    // -x times 3 straight from the stack
    DAGexpT *nx3 = intern(EXP_OP_MUL, {neg(x), c(3)});
    ASSERT_TRUE(is_op(nx3, EXP_OP_NEG, 1));
    EXPECT_EQ(a_term_exp(nx3, 0), mul(x, c(3)));
    // (x + 1) * 2 = x*2 + 2
    DAGexpT *dist = mul(add(x, c(1)), c(2));
    ASSERT_TRUE(is_op(dist, EXP_OP_ADD, 2));
    DAGexpT *x2 = a_term_exp(dist, 0);
    ASSERT_TRUE(is_op(x2, EXP_OP_MUL, 2));
    EXPECT_EQ(a_term_exp(x2, 0), x);
    EXPECT_TRUE(is_const(a_term_exp(x2, 1), 2));
    EXPECT_TRUE(is_const(a_term_exp(dist, 1), 2));
    // (x + y + 1) * 3 * 2 distributes over three terms
    DAGexpT *d3 = mul(mul(add(add(x, y), c(1)), c(3)), c(2));
    ASSERT_TRUE(is_op(d3, EXP_OP_ADD, 3));
    EXPECT_TRUE(is_const(a_term_exp(d3, 2), 6));
    EXPECT_EQ(intern(EXP_OP_MUL, {z}), z);
}

TEST_F(dopt_expr, QuotientsFoldOnlyWhereTheValueIsDefined)
{
    EXPECT_TRUE(is_const(div(c(7), c(2)), 3));
    EXPECT_TRUE(is_neg_const(div(c(-7), c(2)), 3));
    EXPECT_TRUE(is_const(div(c(0), x), 0));
    EXPECT_EQ(div(x, c(1)), x);
    DAGexpT *xx = div(x, x);
    EXPECT_TRUE(is_op(xx, EXP_OP_DIV, 2));
    // a divisor 0 and MIN / -1 stay quotients (never computed by this CPU's divide)
    for (auto [a, b] : {std::pair<int32_t, int32_t>{5, 0}, {0, 0}, {INT32_MIN, -1}, {INT32_MIN, 0}}) {
        DAGexpT *q = div(c(a), c(b));
        ASSERT_TRUE(is_op(q, EXP_OP_DIV, 2)) << a << " / " << b;
        EXPECT_EQ(a_term_exp(q, 0), c(a));
        EXPECT_EQ(a_term_exp(q, 1), c(b));
    }
    EXPECT_TRUE(is_neg_const(div(c(INT32_MIN), c(2)), 0x40000000));
    // -x / 2 is not -(x / 2) when x is MIN: the model decides below
    Model m;
    m.env[&defs[0]] = INT32_MIN;
    EXPECT_EQ(m.eval(div(neg(x), c(2))), INT32_MIN / 2);
    EXPECT_EQ(m.eval(div(x, neg(c(2)))), INT32_MIN / -2);
    EXPECT_EQ(m.eval(div(neg(c(7)), neg(x))), 0);
}

TEST_F(dopt_expr, ConjunctionsUnifyAndDropTruths)
{
    DAGexpT *p = cmp(EXP_OP_LT, x, y), *q = cmp(EXP_OP_EQ, z, c(0)), *r = cmp(EXP_OP_NE, w, x);
    EXPECT_EQ(intern(EXP_OP_LOGAND, {x, c(1), x}), x);
    EXPECT_TRUE(is_const(intern(EXP_OP_LOGAND, {p, c(0), q}), 0));
    EXPECT_TRUE(is_const(intern(EXP_OP_LOGAND, {c(1), c(9)}), 1));
    EXPECT_TRUE(is_const(land(p, c(0)), 0));
    EXPECT_EQ(land(p, c(5)), p);
    EXPECT_TRUE(is_const(land(c(5), c(7)), 1));
    EXPECT_EQ(land(p, q), land(q, p));
    // the negation of 0 is false too
    EXPECT_TRUE(is_const(land(p, neg(c(0))), 0));
    DAGexpT *cc = cand(cand(p, q), r);
    ASSERT_TRUE(is_op(cc, EXP_OP_CAND, 3));
    EXPECT_EQ(a_term_exp(cc, 0), p);
    EXPECT_EQ(a_term_exp(cc, 1), q);
    EXPECT_EQ(a_term_exp(cc, 2), r);
    EXPECT_EQ(cand(p, cand(q, r)), cc);
    EXPECT_NE(cand(q, cand(p, r)), cc);
}

TEST_F(dopt_expr, ComparisonsExchangeAwayBelowAndLessAndFoldByTheirSignedness)
{
    struct Row {
        unsigned op, stored;
        bool swapped;
    } rows[] = {
        {EXP_OP_LT, EXP_OP_GT, true}, {EXP_OP_LE, EXP_OP_GE, true}, {EXP_OP_BL, EXP_OP_AB, true},
        {EXP_OP_BE, EXP_OP_AE, true}, {EXP_OP_GT, EXP_OP_GT, false}, {EXP_OP_GE, EXP_OP_GE, false},
        {EXP_OP_AB, EXP_OP_AB, false}, {EXP_OP_AE, EXP_OP_AE, false},
    };
    for (const Row &row : rows) {
        DAGexpT *e = cmp(row.op, x, y);
        ASSERT_TRUE(is_op(e, row.stored, 2)) << row.op;
        EXPECT_EQ(a_term_exp(e, 0), row.swapped ? y : x);
        EXPECT_EQ(a_term_exp(e, 1), row.swapped ? x : y);
    }
    // EQ and NE sort their terms
    for (unsigned op : {EXP_OP_EQ, EXP_OP_NE}) {
        DAGexpT *e = cmp(op, y, x);
        EXPECT_EQ(e, cmp(op, x, y));
        EXPECT_LT((uintptr_t)a_term_exp(e, 0), (uintptr_t)a_term_exp(e, 1));
        EXPECT_EQ(a_term_exp(cmp(op, c(4), x), 1), c(4)) << "a constant sorts last";
    }
    // constants: every operator against the host's own comparison of the values, in both the
    // comparison service and plain interning
    const int32_t vals[] = {-1, 0, 1, 5, INT32_MIN, INT32_MAX, -5};
    for (unsigned op : all_cmp_ops)
        for (int32_t a : vals)
            for (int32_t b : vals) {
                bool want = cmp_holds(op, a, b);
                EXPECT_TRUE(is_const(cmp(op, c(a), c(b)), want)) << op << " " << a << " " << b;
                EXPECT_TRUE(is_const(intern(op, {c(b), c(a)}), want)) << op << " " << a << " " << b;
            }
    EXPECT_TRUE(is_const(cmp(EXP_OP_BL, c(-1), c(5)), 0));
    EXPECT_TRUE(is_const(cmp(EXP_OP_LT, c(-1), c(5)), 1));
    EXPECT_TRUE(is_const(cmp(EXP_OP_AB, c(-1), c(1)), 1));
    EXPECT_TRUE(is_const(cmp(EXP_OP_GT, c(-1), c(1)), 0));
    // the overflow conditions are never folded
    EXPECT_TRUE(is_op(cmp(EXP_OP_O, c(1), c(2)), EXP_OP_O, 2));
}

TEST_F(dopt_expr, ComparisonCodeTables)
{
    // reverse: holds exactly when op does not; exchange: same truth with operands swapped
    const int32_t vals[] = {-3, -1, 0, 1, 3, INT32_MIN, INT32_MAX};
    for (unsigned op : all_cmp_ops)
        for (int32_t a : vals)
            for (int32_t b : vals) {
                EXPECT_EQ(cmp_holds(dopt_reverse_cmp_op(op), a, b), !cmp_holds(op, a, b));
                EXPECT_EQ(cmp_holds(dopt_exchange_cmp_op(op), b, a), cmp_holds(op, a, b));
            }
    const unsigned jmp[][2] = {{EXP_OP_EQ, JMP_EQ}, {EXP_OP_NE, JMP_NE}, {EXP_OP_LT, JMP_LT}, {EXP_OP_LE, JMP_LE},
                               {EXP_OP_GT, JMP_GT}, {EXP_OP_GE, JMP_GE}, {EXP_OP_AB, JMP_AB}, {EXP_OP_BE, JMP_BE},
                               {EXP_OP_AE, JMP_AE}, {EXP_OP_BL, JMP_BL}, {EXP_OP_O, JMP_O}, {EXP_OP_NO, JMP_NO}};
    for (auto &r : jmp)
        EXPECT_EQ(get_dopt_jmp_op_from_cmp_op(r[0]), r[1]);
    EXPECT_EQ(dopt_reverse_cmp_op(EXP_OP_O), EXP_OP_NO);
    EXPECT_EQ(dopt_exchange_cmp_op(EXP_OP_NO), EXP_OP_NO);
}

TEST_F(dopt_expr, NormalisedComparisonsAreDifferencesAgainstZero)
{
    // i < n: (n - 1 - i) >= 0
    DAGexpT *lt = norm(cmp(EXP_OP_LT, x, y));
    ASSERT_TRUE(is_op(lt, EXP_OP_GE, 2));
    EXPECT_TRUE(is_const(a_term_exp(lt, 1), 0));
    DAGexpT *diff = a_term_exp(lt, 0);
    ASSERT_TRUE(is_op(diff, EXP_OP_ADD, 3));
    EXPECT_TRUE(is_neg_const(a_term_exp(diff, 2), 1));
    // i >= 0 is its own normal form
    DAGexpT *ge0 = cmp(EXP_OP_GE, x, c(0));
    EXPECT_EQ(norm(ge0), ge0);
    // the same fact in two spellings meets in one record
    EXPECT_EQ(norm(cmp(EXP_OP_LT, x, y)), norm(cmp(EXP_OP_LE, add(x, c(1)), y)));
    EXPECT_EQ(norm(cmp(EXP_OP_GT, y, x)), norm(cmp(EXP_OP_GE, y, add(x, c(1)))));
    // a logical and is normalised term by term
    DAGexpT *both = land(cmp(EXP_OP_LT, x, y), cmp(EXP_OP_GE, z, c(0)));
    EXPECT_EQ(norm(both), land(lt, cmp(EXP_OP_GE, z, c(0))));
}

// Normalising, then putting constants for the variables, must give the truth of the comparison
// of those constants, whatever the operator: an unsigned bound test too (its difference
// against 0 would always hold), and offsets next to MIN and MAX (whose difference may wrap).
TEST_F(dopt_expr, NormalisedComparisonsKeepTheirTruthUnderSubstitution)
{
    struct Side {
        DAGexpT *e;
        int32_t off; // e is the variable plus off
    };
    const int32_t offs[] = {0, 1, -1, 3, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MIN + 1};
    // values of the variables below 2^29 in magnitude: then only offsets can wrap
    const int32_t big = (1 << 29) - 1;
    const int32_t vals[] = {-4, -1, 0, 1, 2, 3, 5, big, -big};
    for (unsigned op : all_cmp_ops)
        for (int32_t oa : offs)
            for (int32_t ob : {0, 1, -1, 3, INT32_MIN, INT32_MAX}) {
                // x + oa  op  ob,  and  x + oa  op  y + ob
                DAGexpT *lhs = add(x, c(oa)), *e1 = cmp(op, lhs, c(ob)), *e2 = cmp(op, lhs, add(y, c(ob)));
                DAGexpT *n1 = norm(e1), *n2 = norm(e2);
                for (int32_t vx : vals) {
                    int32_t a = (int32_t)((uint32_t)vx + (uint32_t)oa);
                    DAGexpT *s1 = subst(x, c(vx), n1);
                    ASSERT_TRUE(is_constant_exp(s1));
                    EXPECT_EQ(get_constant_exp_value(s1, &d), (int)cmp_holds(op, a, ob))
                        << "op " << op << ": x + " << oa << " vs " << ob << " at x = " << vx;
                    for (int32_t vy : {0, 3, -2, big}) {
                        int32_t b = (int32_t)((uint32_t)vy + (uint32_t)ob);
                        DAGexpT *s2 = subst(y, c(vy), subst(x, c(vx), n2));
                        ASSERT_TRUE(is_constant_exp(s2));
                        EXPECT_EQ(get_constant_exp_value(s2, &d), (int)cmp_holds(op, a, b))
                            << "op " << op << ": x + " << oa << " vs y + " << ob << " at " << vx << ", " << vy << ": "
                            << text(n2) << " from " << text(e2);
                    }
                }
            }
}

TEST_F(dopt_expr, UnsignedBoundTestSubstitutedStaysUnsigned)
{
    // i = c ? 5 : 1 against an array of length 3: the bound test i below 3 holds for 1 only
    DAGexpT *n = norm(cmp(EXP_OP_BL, x, c(3)));
    EXPECT_TRUE(is_const(subst(x, c(5), n), 0));
    EXPECT_TRUE(is_const(subst(x, c(1), n), 1));
    EXPECT_TRUE(is_const(subst(x, c(-1), n), 0));
}

TEST_F(dopt_expr, LogicalNot)
{
    EXPECT_EQ(lnot(cmp(EXP_OP_LT, x, y)), cmp(EXP_OP_GE, x, y));
    EXPECT_EQ(lnot(cmp(EXP_OP_BL, x, y)), cmp(EXP_OP_AE, x, y));
    EXPECT_TRUE(is_const(lnot(c(0)), 1));
    EXPECT_TRUE(is_const(lnot(c(7)), 0));
    EXPECT_TRUE(is_const(lnot(neg(c(0))), 1));
    DAGexpT *nx = lnot(x);
    ASSERT_TRUE(is_op(nx, EXP_OP_LOGNOT, 1));
    EXPECT_TRUE(is_op(lnot(nx), EXP_OP_LOGNOT, 1)) << "a double not stays";
}

TEST_F(dopt_expr, Substitution)
{
    EXPECT_TRUE(is_neg_const(subst(x, c(2), neg(add(x, c(1)))), 3));
    EXPECT_EQ(subst(x, w, mul(x, z)), mul(w, z));
    EXPECT_EQ(subst(x, add(y, c(1)), add(x, c(2))), add(y, c(3)));
    EXPECT_EQ(subst(x, y, cmp(EXP_OP_LT, x, z)), cmp(EXP_OP_LT, y, z));
    EXPECT_EQ(subst(x, c(4), z), z);
}

// Random expressions over three variables and constants near 0, MIN and MAX, built by the
// services, against the model applied to the parts.
TEST_F(dopt_expr, AlgebraAgreesWithTheModel)
{
    std::mt19937 rng(69);
    const int32_t consts[] = {0, 1, 2, 3, -1, -2, 7, 0x40000000, INT32_MIN, INT32_MAX, 65536};
    std::vector<DAGexpT *> pool = {x, y, z};
    for (int32_t v : consts)
        pool.push_back(c(v));
    std::uniform_int_distribution<int> pick_op(0, 6);
    const int32_t vals[] = {0, 1, -1, 2, 5, -7, INT32_MIN, INT32_MAX, 0x40000000, 12345};
    std::uniform_int_distribution<int> pick_val(0, 9);
    for (int round = 0; round < 400; round++) {
        DAGexpT *a = pool[rng() % pool.size()], *b = pool[rng() % pool.size()], *r;
        int op = pick_op(rng);
        switch (op) {
        case 0: r = add(a, b); break;
        case 1: r = sub(a, b); break;
        case 2: r = mul(a, b); break;
        case 3: r = neg(a); break;
        case 4: r = div(a, b); break;
        case 5: r = subst(x, b, a); break;
        default: r = run([&](DAGexpT **res) { return dopt_distribute_exp(a, res, L, &d); }); break;
        }
        for (int t = 0; t < 6; t++) {
            Model m;
            for (int k = 0; k < 3; k++)
                m.env[&defs[k]] = vals[pick_val(rng)];
            int32_t va = m.eval(a), vb = m.eval(b);
            if (!m.ok)
                continue;
            int32_t want = 0;
            switch (op) {
            case 0: want = (int32_t)((uint32_t)va + (uint32_t)vb); break;
            case 1: want = (int32_t)((uint32_t)va - (uint32_t)vb); break;
            case 2: want = (int32_t)((uint32_t)va * (uint32_t)vb); break;
            case 3: want = (int32_t)(0u - (uint32_t)va); break;
            case 4:
                if (vb == 0)
                    continue;
                want = va == INT32_MIN && vb == -1 ? INT32_MIN : va / vb;
                break;
            case 5: {
                Model m2 = m;
                m2.env[&defs[0]] = vb;
                want = m2.eval(a);
                break;
            }
            default: want = va; break;
            }
            int32_t got = m.eval(r);
            if (m.ok) {
                ASSERT_EQ(got, want) << "round " << round << " op " << op;
            }
        }
        if (pool.size() < 60 && get_type_exp(r) == EXP_TYPE_OPR && nterm_exp(r) <= 4)
            pool.push_back(r);
    }
}

// ---------------------------------------------------------------------------------------
// Monotony, elimination, reforms

TEST_F(dopt_expr, Monotony)
{
    DAGexpT *i = x, *n = y;
    struct Row {
        DAGexpT *e;
        unsigned want;
    } rows[] = {
        {add(i, n), EXP_MONOTONE_INCREASING}, {sub(n, i), EXP_MONOTONE_DECREASING}, {c(5), EXP_MONOTONE_NONE},
        {add(i, i), EXP_MONOTONE_OTHER}, {mul(c(2), i), EXP_MONOTONE_OTHER}, {div(n, i), EXP_MONOTONE_OTHER},
        {div(n, c(2)), EXP_MONOTONE_NONE}, {i, EXP_MONOTONE_INCREASING}, {neg(i), EXP_MONOTONE_DECREASING},
        {neg(sub(n, i)), EXP_MONOTONE_INCREASING}, {add(sub(n, i), i), EXP_MONOTONE_NONE},
        {intern(EXP_OP_SUB, {i, n}), EXP_MONOTONE_DECREASING}, {intern(EXP_OP_SUB, {n, i}), EXP_MONOTONE_INCREASING},
        {add(add(i, c(4)), neg(z)), EXP_MONOTONE_INCREASING}, {z, EXP_MONOTONE_NONE},
    };
    for (const Row &r : rows)
        EXPECT_EQ(dopt_test_monotone_exp(i, r.e, &d), r.want) << (&r - rows);
}

TEST_F(dopt_expr, EliminationOfTheHandWorkedCases)
{
    DAGexpT *i = x, *a = y, *b = z, *cc = w, *zero = c(0), *res;
    auto fm = [&](DAGexpT *e) { return run([&](DAGexpT **r) { return dopt_fm_eliminate_exp(i, e, r, L, &d) && (*r != nullptr || (*r = zero, true)); }); };
    auto ge0 = [&](DAGexpT *e) { return cmp(EXP_OP_GE, e, zero); };
    auto gt0 = [&](DAGexpT *e) { return cmp(EXP_OP_GT, e, zero); };
    EXPECT_EQ(fm(land(ge0(sub(i, a)), ge0(sub(b, i)))), ge0(sub(b, a)));
    EXPECT_EQ(fm(land(gt0(sub(i, a)), ge0(sub(b, i)))), gt0(sub(b, a)));
    EXPECT_EQ(fm(land(land(ge0(sub(i, a)), ge0(sub(b, i))), ge0(cc))), land(ge0(sub(b, a)), ge0(cc)));
    // no elimination: no upper bound, a lone comparison, a coefficient 2, an unsigned bound
    for (DAGexpT *e : {land(ge0(sub(i, a)), ge0(cc)), ge0(sub(i, a)),
                       land(ge0(sub(mul(c(2), i), a)), ge0(sub(b, i))),
                       land(cmp(EXP_OP_AB, sub(i, a), zero), ge0(sub(b, i)))}) {
        ASSERT_TRUE(dopt_fm_eliminate_exp(i, e, &res, L, &d));
        EXPECT_EQ(res, nullptr);
    }
    // bounds whose constants together would wrap are refused
    ASSERT_TRUE(dopt_fm_eliminate_exp(i, land(ge0(add(sub(i, a), c(INT32_MIN + 1))), ge0(add(sub(b, i), c(-5)))),
                                      &res, L, &d));
    EXPECT_EQ(res, nullptr);
}

// Whenever some i satisfies the conjunction, the eliminated condition holds (checked over
// small values of the other variables, with i searched over a wide range); for bounds that
// are all non-strict it also holds only then.
TEST_F(dopt_expr, EliminationAgainstBruteForce)
{
    std::mt19937 rng(1969);
    DAGexpT *i = x, *zero = c(0);
    DAGexpT *others[] = {y, z};
    std::uniform_int_distribution<int> k(-3, 3), which(0, 3), opk(0, 3);
    const unsigned ops[] = {EXP_OP_GE, EXP_OP_GT, EXP_OP_LE, EXP_OP_LT};
    int eliminated = 0;
    for (int round = 0; round < 150; round++) {
        int n_terms = 2 + (int)(rng() % 3);
        DAGexpT *conj = nullptr;
        bool all_ge = true;
        for (int t = 0; t < n_terms; t++) {
            // (+-i or nothing) + (another variable or nothing) + constant, op, 0 or a variable
            DAGexpT *lhs = c(k(rng));
            int shape = which(rng);
            if (shape != 3)
                lhs = add(lhs, shape == 1 ? neg(i) : i);
            if (rng() % 2)
                lhs = add(lhs, others[rng() % 2]);
            unsigned op = ops[opk(rng)];
            all_ge = all_ge && (op == EXP_OP_GE || op == EXP_OP_LE);
            DAGexpT *rhs = rng() % 2 ? zero : others[rng() % 2];
            DAGexpT *cmpe = cmp(op, lhs, rhs);
            conj = conj == nullptr ? cmpe : land(conj, cmpe);
        }
        if (!is_op(conj, EXP_OP_LOGAND, nterm_exp(conj)) || get_type_exp(conj) != EXP_TYPE_OPR)
            continue;
        DAGexpT *e;
        uint32_t top = d.term_stack_top;
        ASSERT_TRUE(dopt_fm_eliminate_exp(i, conj, &e, L, &d));
        ASSERT_EQ(d.term_stack_top, top);
        if (e == nullptr)
            continue;
        eliminated++;
        for (int vy = -4; vy <= 4; vy++)
            for (int vz = -4; vz <= 4; vz++) {
                Model m;
                m.env[&defs[1]] = vy;
                m.env[&defs[2]] = vz;
                bool exists = false;
                for (int vi = -40; vi <= 40 && !exists; vi++) {
                    m.env[&defs[0]] = vi;
                    exists = m.eval(conj) != 0;
                }
                m.env[&defs[0]] = 0;
                if (dopt_test_monotone_exp(i, e, &d) != EXP_MONOTONE_NONE)
                    continue; // a term that still names i (an exchanged comparison) is kept as it is
                bool holds = m.eval(e) != 0;
                if (exists)
                    ASSERT_TRUE(holds) << "round " << round << " at " << vy << ", " << vz;
                else if (all_ge)
                    ASSERT_FALSE(holds) << "round " << round << " at " << vy << ", " << vz;
            }
    }
    EXPECT_GT(eliminated, 20) << "too few eliminations to say anything";
}

TEST_F(dopt_expr, ReformMovesNegatedTermsAcross)
{
    DAGexpT *a = x, *b = y, *cc = z, *dd = w;
    DAGexpT *r = run([&](DAGexpT **res) { return dopt_reform_exp(cmp(EXP_OP_LT, sub(a, b), sub(cc, dd)), res, L, &d); });
    EXPECT_EQ(r, cmp(EXP_OP_GT, add(cc, b), add(a, dd)));
    // inside a conjunction, and with constants; truth kept over small values
    DAGexpT *e = land(cmp(EXP_OP_GE, sub(a, c(3)), neg(b)), cmp(EXP_OP_NE, sub(cc, dd), c(-2)));
    DAGexpT *re = run([&](DAGexpT **res) { return dopt_reform_exp(e, res, L, &d); });
    for (int va = -3; va <= 3; va++)
        for (int vb = -3; vb <= 3; vb++)
            for (int vc = -2; vc <= 2; vc++) {
                Model m;
                m.env = {{&defs[0], va}, {&defs[1], vb}, {&defs[2], vc}, {&defs[3], 1}};
                EXPECT_EQ(m.eval(re), m.eval(e));
            }
    // near MAX the move would wrap: left as it was
    DAGexpT *big = cmp(EXP_OP_GT, sub(a, c(5)), add(b, c(INT32_MAX)));
    EXPECT_EQ(run([&](DAGexpT **res) { return dopt_reform_exp(big, res, L, &d); }), big);
}

TEST_F(dopt_expr, BoundPairsBecomeOneUnsignedTest)
{
    DAGexpT *i = x, *j = y, *len = intern(EXP_OP_ARRAYLENGTH, {z}), *zero = c(0);
    auto fold = [&](DAGexpT *e) { return run([&](DAGexpT **r) { return dopt_unsigned_sizecheck_exp(e, r, L, &d); }); };
    DAGexpT *e = cand(cand(cmp(EXP_OP_GE, i, zero), cmp(EXP_OP_LT, i, len)), cmp(EXP_OP_GE, j, zero));
    DAGexpT *r = fold(e);
    ASSERT_TRUE(is_op(r, EXP_OP_CAND, 2));
    EXPECT_EQ(a_term_exp(r, 0), cmp(EXP_OP_BL, i, len));
    EXPECT_TRUE(is_op(a_term_exp(r, 0), EXP_OP_AB, 2));
    EXPECT_EQ(a_term_exp(r, 1), cmp(EXP_OP_GE, j, zero));
    // not a conditional and; an upper bound that is not an array length; an unsigned lower
    // bound (which always holds): unchanged
    EXPECT_EQ(fold(cmp(EXP_OP_GE, i, zero)), cmp(EXP_OP_GE, i, zero));
    DAGexpT *e2 = cand(cmp(EXP_OP_GE, i, zero), cmp(EXP_OP_LT, i, j));
    EXPECT_EQ(fold(e2), e2);
    DAGexpT *e3 = cand(cmp(EXP_OP_AE, i, zero), cmp(EXP_OP_LT, i, len));
    EXPECT_EQ(fold(e3), e3);
}

// The value of an expression over the integers (no wrapping): sums, differences, negations,
// products, signed comparisons and conjunctions of them.
int64_t exact_value(const DAGexpT *e, const std::map<const DAGargT *, int32_t> &env)
{
    if (get_type_exp(e) == EXP_TYPE_CONST)
        return e->info.val;
    if (get_type_exp(e) == EXP_TYPE_VAR)
        return env.at(e->info.var.def);
    unsigned n = nterm_exp(e);
    auto v = [&](unsigned k) { return exact_value(a_term_exp(e, k), env); };
    int64_t r = 0;
    switch (op_exp(e)) {
    case EXP_OP_ADD: for (unsigned k = 0; k < n; k++) r += v(k); return r;
    case EXP_OP_SUB: r = v(0); for (unsigned k = 1; k < n; k++) r -= v(k); return r;
    case EXP_OP_MUL: r = 1; for (unsigned k = 0; k < n; k++) r *= v(k); return r;
    case EXP_OP_NEG: return -v(0);
    case EXP_OP_LOGAND:
    case EXP_OP_CAND: for (unsigned k = 0; k < n; k++) if (!v(k)) return 0; return 1;
    case EXP_OP_EQ: return v(0) == v(1);
    case EXP_OP_NE: return v(0) != v(1);
    case EXP_OP_LT: return v(0) < v(1);
    case EXP_OP_LE: return v(0) <= v(1);
    case EXP_OP_GT: return v(0) > v(1);
    case EXP_OP_GE: return v(0) >= v(1);
    default: ADD_FAILURE() << "operator " << op_exp(e); return 0;
    }
}

TEST_F(dopt_expr, GuardTestsComputeTheirSumsWithoutWrapping)
{
    // guards over x, y, z as a versioned loop's would read; each with the range tests added is
    // evaluated in 32 bits (the model) against the guard over the integers, on values at the
    // ends of the range and on ordinary ones
    struct Row { const char *what; DAGexpT *guard; };
    const Row rows[] = {
        {"x + y <= z", cmp(EXP_OP_LE, add(x, y), z)},
        {"x + 5 >= 0", cmp(EXP_OP_GE, add(x, c(5)), c(0))},
        {"x - y < z + 7", cmp(EXP_OP_LT, sub(x, y), add(z, c(7)))},
        {"3x + y >= z", cmp(EXP_OP_GE, add(mul(c(3), x), y), z)},
        {"x + y + z > 100 and x <= y", cand(cmp(EXP_OP_GT, add(add(x, y), z), c(100)), cmp(EXP_OP_LE, x, y))},
        {"x <= y", cmp(EXP_OP_LE, x, y)},
    };
    const int32_t vals[] = {INT32_MIN, INT32_MIN + 1, -0x40000000, -0x20000001, -0x20000000, -5, -1, 0, 1, 5,
                            0x20000000, 0x20000001, 0x40000000, INT32_MAX - 5, INT32_MAX};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        DAGexpT *tests = run([&](DAGexpT **r) { return dopt_exclude_wrap_exp(row.guard, r, L, &d); });
        for (int32_t vx : vals)
            for (int32_t vy : vals)
                for (int32_t vz : vals) {
                    Model m;
                    m.env = {{&defs[0], vx}, {&defs[1], vy}, {&defs[2], vz}};
                    bool exact = exact_value(row.guard, m.env) != 0;
                    bool small = std::abs((int64_t)vx) <= 5 && std::abs((int64_t)vy) <= 5 && std::abs((int64_t)vz) <= 5;
                    if (m.eval(tests) != 0) {
                        ASSERT_TRUE(exact) << vx << " " << vy << " " << vz << ": the tests pass, the guard fails";
                    } else if (small) {
                        ASSERT_FALSE(exact) << vx << " " << vy << " " << vz << ": an ordinary value refused";
                    }
                }
    }
    // a comparison of single values needs no test; one whose constant leaves no room never holds
    EXPECT_EQ(run([&](DAGexpT **r) { return dopt_exclude_wrap_exp(rows[5].guard, r, L, &d); }), rows[5].guard);
    DAGexpT *tight = intern(EXP_OP_GE, {c(0), intern(EXP_OP_ADD, {x, c(INT32_MAX)})});
    EXPECT_TRUE(is_const(run([&](DAGexpT **r) { return dopt_exclude_wrap_exp(tight, r, L, &d); }), 0));
}

// ---------------------------------------------------------------------------------------
// Expressions read from the arguments of a small built graph

data_unit lv(uint16_t slot, unsigned type = TP_INT)
{
    data_unit u{};
    u.unit.tag = (uint16_t)(MC_LOCAL | (type << 4));
    u.unit.d.data = slot;
    return u;
}

data_unit lit(int v)
{
    data_unit u{};
    u.unit.tag = (uint16_t)((v < 0 ? MC_NEG_LITERAL : MC_POS_LITERAL) | (TP_INT << 4));
    u.unit.d.data = (uint16_t)(v < 0 ? -v : v);
    return u;
}

// A counted loop whose body computes from the counter:
//   1: i=0 n=10                  2: if i >= n goto 4
//   3: t=i+3 u=t-1 v=u*4 w=i<<2 q=i*i r=i<<-1 p=t*-2 s=3*i h=(i+1)<<1 i=i+1; goto 2
//   4: return i
struct BuiltProgram {
    LoopGraph g;
    std::map<std::string, CattrT> q;
    explicit BuiltProgram(int n_blocks) : g(n_blocks) {}

    CattrT quad(uint32_t opc, data_unit dst, std::vector<data_unit> src, uint16_t idx1 = 0)
    {
        CattrT c = static_cast<CattrT>(jit_wmem_alloc(TRUE, g.m.wsid, sizeof(codeattribute)));
        memset(c, 0, sizeof *c);
        c->attr = opc;
        c->u.h.idx1 = idx1;
        QUAD(c).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | src.size());
        QUAD(c).destination = dst;
        if (src.size() > 0)
            QUAD(c).source.s.first = src[0];
        if (src.size() > 1)
            QUAD(c).source.s.second = src[1];
        return c;
    }
    void put(int b, const char *name, CattrT c)
    {
        BBattrT *bb = g.bb(b);
        CattrT *table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, g.m.wsid, (bb->n_code + 2) * sizeof(CattrT)));
        uint32_t n = bb->n_code, keep_last = 0;
        if (n > 0) {
            uint32_t opc = Get_OPC(bb->ca_table[n - 1]);
            keep_last = (opc == OPC_ICMP1 || opc == OPC_GOTO || opc == OPC_IRETURN) ? 1 : 0;
        }
        uint32_t k = 0;
        for (uint32_t i = 0; i + keep_last < n; i++)
            table[k++] = bb->ca_table[i];
        table[k++] = c;
        if (keep_last)
            table[k++] = bb->ca_table[n - 1];
        bb->ca_table = table;
        bb->n_code = bb->ca_table_size = k;
        g.m.n_code++;
        q[name] = c;
    }
    void op(int b, const char *name, uint16_t dst, data_unit x, int opb, data_unit y)
    {
        put(b, name, quad(OPC_IOP2, lv(dst), {x, y}, (uint16_t)opb));
    }

    // The exit test of block b (built by cond) compares x and y.
    void compare(int b, const char *name, data_unit x, data_unit y)
    {
        CattrT c = g.bb(b)->ca_table[g.bb(b)->n_code - 1];
        QUAD(c).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_DOUBLEOPRND);
        QUAD(c).source.s.first = x;
        QUAD(c).source.s.second = y;
        q[name] = c;
    }
    void returns(int b, data_unit x)
    {
        CattrT r = g.bb(b)->ca_table[g.bb(b)->n_code - 1];
        QUAD(r).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
        QUAD(r).source.s.first = x;
    }
};

struct CountedLoop : BuiltProgram {
    CountedLoop() : BuiltProgram(4)
    {
        g.m.nlocals = 12;
        g.next(1, 2);
        g.cond(2, 3, 4, JMP_GE);
        g.go(3, 2);
        g.ret(4);
        g.finish();
        put(1, "i0", quad(OPC_ICONST, lv(0), {lit(0)}));
        put(1, "n", quad(OPC_ICONST, lv(1), {lit(10)}));
        compare(2, "cmp", lv(0), lv(1));
        op(3, "t", 2, lv(0), OPB_ADD, lit(3));
        op(3, "u", 3, lv(2), OPB_SUB, lit(1));
        op(3, "v", 4, lv(3), OPB_MUL, lit(4));
        op(3, "w", 5, lv(0), OPB_SHL, lit(2));
        op(3, "q", 6, lv(0), OPB_MUL, lv(0));
        op(3, "r", 7, lv(0), OPB_SHL, lit(-1));
        op(3, "p", 8, lv(2), OPB_MUL, lit(-2));
        op(3, "s", 9, lit(3), OPB_MUL, lv(0));
        op(3, "j", 10, lv(0), OPB_ADD, lit(1));
        op(3, "h", 11, lv(10), OPB_SHL, lit(1));
        op(3, "i", 0, lv(0), OPB_ADD, lit(1));
        returns(4, lv(0));
    }
};

// Nested loops:
//   1: s=0 i=0            2: if i >= 4 goto 6          3: j=0 a=i+5
//   4: e=j+1; if j >= 3 goto 5 (else 7)                7: b=a+j s=s+b j=j+1; goto 4
//   5: f=e+2 i=i+1; goto 2                              6: return s
struct NestedLoops : BuiltProgram {
    NestedLoops() : BuiltProgram(7)
    {
        g.m.nlocals = 8;
        g.next(1, 2);
        g.cond(2, 3, 6, JMP_GE);
        g.next(3, 4);
        g.cond(4, 7, 5, JMP_GE);
        g.go(5, 2);
        g.ret(6);
        g.go(7, 4);
        g.finish();
        put(1, "s0", quad(OPC_ICONST, lv(0), {lit(0)}));
        put(1, "i0", quad(OPC_ICONST, lv(1), {lit(0)}));
        compare(2, "outer", lv(1), lit(4));
        put(3, "j0", quad(OPC_ICONST, lv(2), {lit(0)}));
        op(3, "a", 3, lv(1), OPB_ADD, lit(5));
        op(4, "e", 4, lv(2), OPB_ADD, lit(1));
        compare(4, "inner", lv(2), lit(3));
        op(7, "b", 5, lv(3), OPB_ADD, lv(2));
        op(7, "s", 0, lv(0), OPB_ADD, lv(5));
        op(7, "j", 2, lv(2), OPB_ADD, lit(1));
        op(5, "f", 6, lv(4), OPB_ADD, lit(2));
        op(5, "i", 1, lv(1), OPB_ADD, lit(1));
        returns(6, lv(0));
    }
};

class dopt_expr_dag : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        jit_quadruple_initialize();
    }
};

TEST_F(dopt_expr_dag, ValuesOfTheLoopBody)
{
    CountedLoop p;
    DoptT d;
    init_dopt(&d, &p.g.m);
    d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
    d.code_size_hint = 1024;
    ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
    ASSERT_TRUE(dopt_set_region_from_minfo(&d, &p.g.m));
    d.term_stack_size_hint = 128; // as the driver sets it
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT), 0u);
    ASSERT_NE(d.local_exp_tbl, nullptr);

    // the DAG node of each named quadruple, and the merge of i at the loop header
    std::map<std::string, DAGnodeT *> node;
    DAGargT *i_merge = nullptr;
    for (uint32_t k = 0; k < d.n_cfgn; k++) {
        PDGnodeT *pn = d.cfgn_rpo[k];
        for (uint32_t m = 0; m < pn->n_dagn; m++) {
            DAGnodeT *n = pn->dagn_rpo[m];
            if (n->type == DAGN_TYPE_MERGE && n->n_dst > 0 && n->dst[0].info.idx == 0 && pn->bbattr == p.g.bb(2))
                i_merge = &n->dst[0];
            if (n->type == DAGN_TYPE_QUAD && n->cattr != nullptr)
                for (auto &[name, c] : p.q)
                    if (*n->cattr == c)
                        node[name] = n;
        }
    }
    ASSERT_NE(i_merge, nullptr);
    ASSERT_EQ(node.size(), p.q.size());
    auto val = [&](DAGargT *a) {
        DAGexpT *r = nullptr;
        uint32_t top = d.term_stack_top;
        EXPECT_TRUE(dopt_darg_to_exp(a, &r, L, &d));
        EXPECT_EQ(d.term_stack_top, top);
        return r;
    };
    auto is_const = [](const DAGexpT *e, int32_t v) { return get_type_exp(e) == EXP_TYPE_CONST && e->info.val == v; };
    auto is_op = [](const DAGexpT *e, unsigned op, unsigned n) {
        return get_type_exp(e) == EXP_TYPE_OPR && op_exp(e) == op && nterm_exp(e) == n;
    };
    // the counter at the header is a variable of the merge
    DAGexpT *I = val(&node["t"]->src[0]);
    ASSERT_EQ(get_type_exp(I), EXP_TYPE_VAR);
    EXPECT_EQ(def_exp(I), i_merge);
    // the limit read by the exit test, defined before the loop: the constant
    DAGexpT *c10 = val(&node["cmp"]->src[1]);
    EXPECT_TRUE(is_const(c10, 10));
    auto add = [&](DAGexpT *a, DAGexpT *b) {
        DAGexpT *r = nullptr;
        EXPECT_TRUE(dopt_add_exp(a, b, &r, L, &d));
        return r;
    };
    // t = i + 3 read by u, and u = t - 1: i + 2
    DAGexpT *t = val(&node["u"]->src[0]), *u = val(&node["u"]->dst[0]);
    ASSERT_TRUE(is_op(t, EXP_OP_ADD, 2));
    EXPECT_EQ(a_term_exp(t, 0), I);
    EXPECT_TRUE(is_const(a_term_exp(t, 1), 3));
    ASSERT_TRUE(is_op(u, EXP_OP_ADD, 2));
    EXPECT_EQ(a_term_exp(u, 0), I);
    EXPECT_TRUE(is_const(a_term_exp(u, 1), 2));
    // v = u * 4: i*4 + 8
    DAGexpT *v = val(&node["v"]->dst[0]);
    ASSERT_TRUE(is_op(v, EXP_OP_ADD, 2));
    ASSERT_TRUE(is_op(a_term_exp(v, 0), EXP_OP_MUL, 2));
    EXPECT_EQ(a_term_exp(a_term_exp(v, 0), 0), I);
    EXPECT_TRUE(is_const(a_term_exp(a_term_exp(v, 0), 1), 4));
    EXPECT_TRUE(is_const(a_term_exp(v, 1), 8));
    // w = i << 2 and s = 3 * i: products with the constant
    DAGexpT *w = val(&node["w"]->dst[0]), *s = val(&node["s"]->dst[0]);
    ASSERT_TRUE(is_op(w, EXP_OP_MUL, 2));
    EXPECT_EQ(a_term_exp(w, 0), I);
    EXPECT_TRUE(is_const(a_term_exp(w, 1), 4));
    ASSERT_TRUE(is_op(s, EXP_OP_MUL, 2));
    EXPECT_EQ(a_term_exp(s, 0), I);
    EXPECT_TRUE(is_const(a_term_exp(s, 1), 3));
    // q = i * i: no constant operand, a variable of its own
    DAGexpT *qq = val(&node["q"]->dst[0]);
    ASSERT_EQ(get_type_exp(qq), EXP_TYPE_VAR);
    EXPECT_EQ(def_exp(qq), &node["q"]->dst[0]);
    // r = i << -1: the count is 31, the multiplier MIN
    DAGexpT *r = val(&node["r"]->dst[0]);
    ASSERT_TRUE(is_op(r, EXP_OP_MUL, 2));
    DAGexpT *factor = a_term_exp(r, 0) == I ? a_term_exp(r, 1) : a_term_exp(r, 0);
    ASSERT_TRUE(is_constant_exp(factor));
    EXPECT_EQ(get_constant_exp_value(factor, &d), INT32_MIN);
    // h = (i + 1) << 1 = i*2 + 2, one term of the value
    DAGexpT *h = val(&node["h"]->dst[0]);
    ASSERT_TRUE(is_op(h, EXP_OP_ADD, 2));
    EXPECT_TRUE(is_const(a_term_exp(h, 1), 2));
    // the values at a few counters, by hand: p = (i + 3) * -2, the new i = i + 1
    DAGexpT *pp = val(&node["p"]->dst[0]), *in = val(&node["i"]->dst[0]), *pm = nullptr;
    ASSERT_TRUE(dopt_darg_to_mul_exp(&node["p"]->dst[0], &pm, L, &d));
    for (int32_t vi : {0, 1, 7, -5, INT32_MAX}) {
        Model m;
        m.env[i_merge] = vi;
        EXPECT_EQ(m.eval(pp), (int32_t)((uint32_t)vi * (uint32_t)-2 + (uint32_t)-6)) << vi;
        EXPECT_EQ(m.eval(pm), m.eval(pp)) << vi;
        EXPECT_EQ(m.eval(in), (int32_t)((uint32_t)vi + 1u)) << vi;
        EXPECT_EQ(m.eval(h), (int32_t)(((uint32_t)vi + 1u) << 1)) << vi;
        EXPECT_EQ(m.eval(r), (int32_t)((uint32_t)vi << 31)) << vi;
    }
    // the loop: i + 1 is derived from the counter's cycle, i * i (a variable of the body) and
    // the limit are not; the limit is invariant, the counter is not
    PDGitvlT *itvl = i_merge->dagn->pdgn->itvl;
    ASSERT_NE(itvl, nullptr);
    EXPECT_TRUE(dopt_does_belong_to_itvl(node["t"]->pdgn, itvl, &d));
    EXPECT_FALSE(dopt_does_belong_to_itvl(node["n"]->pdgn, itvl, &d));
    EXPECT_TRUE(dopt_is_invariant_exp(val(&node["cmp"]->src[1]), itvl, &d));
    EXPECT_FALSE(dopt_is_invariant_exp(t, itvl, &d));
    EXPECT_FALSE(dopt_is_invariant_exp(qq, itvl, &d));
    LVinfoT lv{};
    DAGargT *cycle[] = {i_merge, &node["i"]->dst[0]};
    lv.darg_rpo = cycle;
    lv.n_darg = 2;
    LVinfoT *lvs[] = {&lv};
    LVinfoT **saved = itvl->lvinfo;
    uint32_t n_saved = itvl->n_lvinfo;
    itvl->lvinfo = lvs;
    itvl->n_lvinfo = 1;
    EXPECT_TRUE(dopt_is_loop_variable_exp(in, itvl, &d));
    EXPECT_TRUE(dopt_is_loop_variable_exp(v, itvl, &d));
    EXPECT_FALSE(dopt_is_loop_variable_exp(add(qq, I), itvl, &d));
    EXPECT_TRUE(dopt_is_derived_from_lvinfo_exp(c10, &lv, &d));
    itvl->lvinfo = saved;
    itvl->n_lvinfo = n_saved;
    dopt_free_temp(&d);
    dopt_free_perm(&d);
    dopt_free_eter(&d);
}

// A value of the enclosing loop read in the inner loop is taken apart; a value of the inner
// loop read by the enclosing one after it is a variable of its own.
TEST_F(dopt_expr_dag, LoopLevelsDecideWhatIsTakenApart)
{
    NestedLoops p;
    DoptT d;
    init_dopt(&d, &p.g.m);
    d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
    d.code_size_hint = 1024;
    ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
    ASSERT_TRUE(dopt_set_region_from_minfo(&d, &p.g.m));
    d.term_stack_size_hint = 128;
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT), 0u);
    std::map<std::string, DAGnodeT *> node;
    std::map<uint32_t, DAGargT *> merge_at_outer; // slot -> merge destination at block 2
    for (uint32_t k = 0; k < d.n_cfgn; k++) {
        PDGnodeT *pn = d.cfgn_rpo[k];
        for (uint32_t m = 0; m < pn->n_dagn; m++) {
            DAGnodeT *n = pn->dagn_rpo[m];
            if (n->type == DAGN_TYPE_MERGE && pn->bbattr == p.g.bb(2))
                merge_at_outer[n->dst[0].info.idx] = &n->dst[0];
            if (n->type == DAGN_TYPE_QUAD && n->cattr != nullptr)
                for (auto &[name, c] : p.q)
                    if (*n->cattr == c)
                        node[name] = n;
        }
    }
    ASSERT_EQ(node.size(), p.q.size());
    ASSERT_EQ(merge_at_outer.count(1), 1u);
    PDGitvlT *inner = node["b"]->pdgn->itvl, *outer = node["a"]->pdgn->itvl;
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, outer);
    ASSERT_EQ(inner->parent, outer);
    auto val = [&](DAGargT *a) {
        DAGexpT *r = nullptr;
        EXPECT_TRUE(dopt_darg_to_exp(a, &r, L, &d));
        return r;
    };
    // a = i + 5 read by b inside the inner loop: i + 5
    DAGexpT *a = val(&node["b"]->src[0]);
    ASSERT_EQ(get_type_exp(a), EXP_TYPE_OPR);
    ASSERT_EQ(nterm_exp(a), 2u);
    EXPECT_EQ(def_exp(a_term_exp(a, 0)), merge_at_outer[1]);
    EXPECT_EQ(a_term_exp(a, 1)->info.val, 5);
    // e = j + 1 read by f after the inner loop: the variable of e
    DAGexpT *e = val(&node["f"]->src[0]);
    ASSERT_EQ(get_type_exp(e), EXP_TYPE_VAR);
    EXPECT_EQ(def_exp(e), &node["e"]->dst[0]);
    // and f = e + 2 itself, in the outer loop, takes e as that variable
    DAGexpT *f = val(&node["f"]->dst[0]);
    ASSERT_EQ(get_type_exp(f), EXP_TYPE_OPR);
    EXPECT_EQ(a_term_exp(f, 0), e);
    EXPECT_EQ(a_term_exp(f, 1)->info.val, 2);
    // the loop tests: a is invariant in the inner loop, not in the outer; e is in neither
    EXPECT_TRUE(dopt_is_invariant_exp(a, inner, &d));
    EXPECT_FALSE(dopt_is_invariant_exp(a, outer, &d));
    EXPECT_FALSE(dopt_is_invariant_exp(e, inner, &d));
    dopt_free_temp(&d);
    dopt_free_perm(&d);
    dopt_free_eter(&d);
}

// ---------------------------------------------------------------------------------------
// Expressions written as nodes

// Runs a materialised node list: locals start from `locals` (the variables' slots), every node
// in list order. Returns false at a branch that is taken (the chain was left); `value` is the
// value of `result` afterwards.
struct NodeRunner {
    std::map<uint32_t, int32_t> locals;
    int n_nodes = 0;

    int32_t read(const DAGargT &a)
    {
        const DAGnodeT *n = a.dagn;
        switch (memclass_darg(&a)) {
        case MC_LOCAL: {
            auto it = locals.find(a.info.idx);
            EXPECT_NE(it, locals.end()) << "local " << a.info.idx << " read before it is written";
            return it == locals.end() ? 0 : it->second;
        }
        case MC_POS_LITERAL: return a.info.val;
        case MC_NEG_LITERAL: return (int32_t)(0u - (uint32_t)a.info.val);
        case MC_IdxLITERAL: return (int32_t)(*n->cattr)->q.quadruple.imm.imm32;
        }
        ADD_FAILURE() << "operand class " << memclass_darg(&a);
        return 0;
    }
    bool run(DAGnodeT *list)
    {
        for (DAGnodeT *n = list; n != nullptr; n = n->next) {
            n_nodes++;
            CattrT q = *n->cattr;
            unsigned opc = Get_OPC(q), xop = q->u.h.idx1;
            auto src = [&](unsigned k) { return read(n->src[k]); };
            auto u = [&](unsigned k) { return (uint32_t)src(k); };
            int32_t r = 0;
            switch (opc) {
            case OPC_IMOVE: r = src(0); break;
            case OPC_IOP1: EXPECT_EQ(xop, (unsigned)OPU_NEG); r = (int32_t)(0u - u(0)); break;
            case OPC_IOP2:
            case OPC_EADDR_STRIDE:
                switch (xop) {
                case OPB_ADD: r = (int32_t)(u(0) + u(1)); break;
                case OPB_SUB: r = (int32_t)(u(0) - u(1)); break;
                case OPB_MUL: r = (int32_t)(u(0) * u(1)); break;
                case OPB_DIV: r = src(1) == 0 ? 0 : src(0) == INT32_MIN && src(1) == -1 ? INT32_MIN : src(0) / src(1); break;
                case OPB_SHL: r = (int32_t)(u(0) << (u(1) & 31)); break;
                default: ADD_FAILURE() << "operation " << xop;
                }
                break;
            case OPC_ICMOVE_I:
            case OPC_ICMOVE_A:
                r = jump_holds(xop, src(0), src(1)) ? src(2) : src(3);
                break;
            case OPC_ICMP2:
            case OPC_ACMP2:
                if (jump_holds(xop, src(0), src(1)))
                    return false;
                continue;
            case OPC_ICMP1:
                if (jump_holds(xop, src(0), 0))
                    return false;
                continue;
            default:
                ADD_FAILURE() << "opcode " << opc;
            }
            EXPECT_EQ(n->n_dst, 1u);
            locals[n->dst[0].info.idx] = r;
        }
        return true;
    }
    static bool jump_holds(unsigned cc, int32_t a, int32_t b)
    {
        switch (cc) {
        case JMP_EQ: return a == b;
        case JMP_NE: return a != b;
        case JMP_LT: return a < b;
        case JMP_LE: return a <= b;
        case JMP_GT: return a > b;
        case JMP_GE: return a >= b;
        case JMP_AB: return (uint32_t)a > (uint32_t)b;
        case JMP_AE: return (uint32_t)a >= (uint32_t)b;
        case JMP_BL: return (uint32_t)a < (uint32_t)b;
        case JMP_BE: return (uint32_t)a <= (uint32_t)b;
        }
        ADD_FAILURE() << "condition " << cc;
        return false;
    }
};

class dopt_expr_node : public dopt_expr {
protected:
    std::unique_ptr<LoopGraph> g; // the method, made once the compiler's memory is up

    void SetUp() override
    {
        dopt_expr::SetUp();
        g = std::make_unique<LoopGraph>(1);
        g->ret(1);
        g->finish();
        g->m.nlocals = 8;
        d.minfo = &g->m;
        d.code_size_hint = 1024;
        ASSERT_TRUE(dopt_create_hash_table(31, &d.exp_dagn_tbl, &d));
        for (int k = 0; k < 8; k++)
            defs[k].info.idx = (uint32_t)k;
    }
    // Materialises `e` into a fresh source argument (value context) or as branches.
    void TearDown() override
    {
        dopt_free_perm(&d);
        g.reset();
        dopt_expr::TearDown();
    }
    DAGnodeT *emit(DAGexpT *e, DAGargT *result)
    {
        DAGnodeT *list = reinterpret_cast<DAGnodeT *>(1);
        uint32_t top = d.term_stack_top;
        EXPECT_TRUE(dopt_exp_to_darg(e, result, &list, &d));
        EXPECT_EQ(d.term_stack_top, top);
        return list;
    }
    DAGargT *fresh_src()
    {
        DAGargT *a = static_cast<DAGargT *>(dopt_alloc_perm(&d, sizeof(DAGargT)));
        a->attr = DARG_KIND_SRC << DARG_KIND_SHIFT;
        return a;
    }
    static int count(DAGnodeT *list)
    {
        int n = 0;
        for (; list != nullptr; list = list->next)
            n++;
        return n;
    }
};

TEST_F(dopt_expr_node, ConstantsAndNegations)
{
    DAGargT *r = fresh_src();
    DAGnodeT *l = emit(c(70000), r);
    ASSERT_EQ(count(l), 1);
    EXPECT_EQ(Get_OPC(*l->cattr), 134u);
    EXPECT_EQ((*l->cattr)->q.quadruple.imm.imm32, 70000u);
    EXPECT_EQ(memclass_darg(r), (unsigned)MC_LOCAL);
    EXPECT_EQ(r->info.idx, l->dst[0].info.idx);
    EXPECT_GE(l->dst[0].info.idx, 8u) << "a new local";
    r = fresh_src();
    EXPECT_EQ(emit(c(5), r), nullptr);
    EXPECT_EQ(memclass_darg(r), (unsigned)MC_POS_LITERAL);
    EXPECT_EQ(r->info.val, 5);
    r = fresh_src();
    EXPECT_EQ(emit(c(-7), r), nullptr);
    EXPECT_EQ(memclass_darg(r), (unsigned)MC_NEG_LITERAL);
    EXPECT_EQ(r->info.val, 7);
    // a constant as a branch: one compare of the literal with 0
    l = emit(c(1), nullptr);
    ASSERT_EQ(count(l), 1);
    EXPECT_EQ(Get_OPC(*l->cattr), (unsigned)OPC_ICMP1);
}

TEST_F(dopt_expr_node, SumsChainFromANonNegatedTermAndAreReused)
{
    DAGexpT *e = add(sub(x, y), z); // a - b + c
    DAGargT *r = fresh_src();
    DAGnodeT *l = emit(e, r);
    ASSERT_EQ(count(l), 2);
    for (DAGnodeT *n = l; n != nullptr; n = n->next)
        EXPECT_EQ(Get_OPC(*n->cattr), (unsigned)OPC_IOP2);
    // the first node starts from a non-negated term and subtracts b
    EXPECT_NE(l->src[0].info.idx, 1u);
    EXPECT_TRUE(l->src[1].info.idx == 1u ? (*l->cattr)->u.h.idx1 == OPB_SUB : (*l->cattr)->u.h.idx1 == OPB_ADD);
    EXPECT_TRUE(dopt_is_connected_dag_link(&l->dst[0], &l->next->src[0], DAGL_TYPE_FLOW, FALSE, &d));
    EXPECT_TRUE(dopt_is_connected_dag_link(&l->next->dst[0], r, DAGL_TYPE_FLOW, FALSE, &d));
    EXPECT_TRUE(dopt_is_connected_dag_link(&defs[0], &l->src[0], DAGL_TYPE_FLOW, FALSE, &d) ||
                dopt_is_connected_dag_link(&defs[0], &l->src[1], DAGL_TYPE_FLOW, FALSE, &d));
    // the same sum again: no node, the recorded local read through a new link
    DAGargT *r2 = fresh_src();
    EXPECT_EQ(emit(e, r2), nullptr);
    EXPECT_EQ(r2->info.idx, r->info.idx);
    EXPECT_TRUE(dopt_is_connected_dag_link(&l->next->dst[0], r2, DAGL_TYPE_FLOW, FALSE, &d));
    ASSERT_TRUE(dopt_clear_hash_table(d.exp_dagn_tbl, &d));
    EXPECT_EQ(count(emit(e, fresh_src())), 2);
}

TEST_F(dopt_expr_node, AddressSumsAndObjectComparisons)
{
    defs[4].tag = MC_LOCAL | (TP_OBJECT << 4);
    DAGexpT *p = var(4);
    DAGargT *r = fresh_src();
    DAGnodeT *l = emit(add(p, x), r);
    ASSERT_EQ(count(l), 1);
    EXPECT_EQ(Get_OPC(*l->cattr), 118u);
    EXPECT_EQ(type_darg(&l->dst[0]), (unsigned)TP_EADDRESS);
    EXPECT_EQ(l->src[0].info.idx, 4u) << "the chain starts with the address";
    l = emit(cmp(EXP_OP_EQ, p, c(0)), fresh_src());
    ASSERT_EQ(count(l), 1);
    EXPECT_EQ(Get_OPC(*l->cattr), (unsigned)OPC_ICMOVE_A);
    EXPECT_NE(l->se, nullptr);
}

// Random values and conditions over four variables and constants of every size: the node list
// computes the value the model gives, and the branch chain falls through exactly when the
// condition holds.
TEST_F(dopt_expr_node, MaterialisedValuesAndConditionsAgreeWithTheModel)
{
    std::mt19937 rng(104);
    const int32_t consts[] = {0, 1, 2, 7, -3, 65535, 65536, -65535, -70000, INT32_MAX, INT32_MIN};
    std::vector<DAGexpT *> pool = {x, y, z, w};
    for (int32_t v : consts)
        pool.push_back(c(v));
    const int32_t vals[] = {0, 1, -1, 3, 100, -100, INT32_MAX, INT32_MIN};
    for (int round = 0; round < 200; round++) {
        DAGexpT *a = pool[rng() % pool.size()], *b = pool[rng() % pool.size()], *e;
        switch (rng() % 7) {
        case 0: e = add(a, b); break;
        case 1: e = sub(a, b); break;
        case 2: e = mul(a, b); break;
        case 3: e = neg(a); break;
        case 4: e = div(a, add(b, c(1000))); break;
        case 5: e = cmp(all_cmp_ops[rng() % 10], a, b); break;
        default: e = cand(cmp(all_cmp_ops[rng() % 10], a, b), cmp(EXP_OP_LT, a, c(50))); break;
        }
        if (pool.size() < 40 && get_type_exp(e) == EXP_TYPE_OPR && !is_compare_operation_exp(e) && op_exp(e) != EXP_OP_CAND)
            pool.push_back(e);
        ASSERT_TRUE(dopt_clear_hash_table(d.exp_dagn_tbl, &d));
        bool condition = is_compare_operation_exp(e) || (is_opr_exp(e) && op_exp(e) == EXP_OP_CAND);
        DAGargT *r = fresh_src();
        DAGnodeT *vl = condition && op_exp(e) == EXP_OP_CAND ? nullptr : emit(e, r);
        // the branch chain must not lean on locals of the value chain
        EXPECT_TRUE(dopt_clear_hash_table(d.exp_dagn_tbl, &d));
        DAGnodeT *bl = condition ? emit(e, nullptr) : nullptr;
        for (int t = 0; t < 5; t++) {
            Model m;
            NodeRunner run;
            for (int k = 0; k < 4; k++) {
                int32_t v = vals[rng() % 8];
                m.env[&defs[k]] = v;
                run.locals[(uint32_t)k] = v;
            }
            int32_t want = m.eval(e);
            if (!m.ok)
                continue;
            if (!(condition && op_exp(e) == EXP_OP_CAND)) {
                NodeRunner rv = run;
                ASSERT_TRUE(rv.run(vl));
                ASSERT_EQ(rv.read(*r), want) << "round " << round << ": " << text(e);
            }
            if (condition) {
                NodeRunner rb = run;
                ASSERT_EQ(rb.run(bl), want != 0) << "round " << round << ": " << text(e);
            }
        }
    }
}

TEST_F(dopt_expr_node, ConditionAsAChainOfBlocks)
{
    PDGnodeT *t = nullptr, *f = nullptr, *list = nullptr;
    ASSERT_TRUE(dopt_create_pdgn(&t, &d) && dopt_create_pdgn(&f, &d));
    DAGexpT *e = cand(cmp(EXP_OP_LT, x, y), cmp(EXP_OP_LT, z, w)); // i < n and j < m
    ASSERT_TRUE(dopt_conditional_exp_to_pdgn(e, t, f, &list, &d));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->next->next, nullptr);
    struct {
        DAGexpT *a, *b;
    } want[] = {{x, y}, {z, w}};
    int k = 0;
    for (PDGnodeT *p = list; p != nullptr; p = p->next, k++) {
        ASSERT_EQ(p->n_dagn, 1u);
        DAGnodeT *n = p->dagn_rpo[0];
        EXPECT_EQ(n->pdgn, p);
        EXPECT_EQ(Get_OPC(*n->cattr), (unsigned)OPC_ICMP2);
        // i < n is kept as n > i: the branch reads (n, i) and is taken when n <= i
        EXPECT_EQ((*n->cattr)->u.h.idx1, (unsigned)JMP_LE);
        EXPECT_EQ(n->src[0].info.idx, want[k].b->info.var.def->info.idx);
        EXPECT_EQ(n->src[1].info.idx, want[k].a->info.var.def->info.idx);
        EXPECT_NE(p->bbattr->ext_attr & 0x40000u, 0u);
        // successor 1 (taken) to false; successor 0 (fall-through) to the next block
        bool to_false = false, to_next = p->next == nullptr;
        for (PDGlinkT *l = p->cf_succ; l != nullptr; l = l->next) {
            if (l->succ_idx == 1 && l->to == f)
                to_false = true;
            if (l->succ_idx == 0 && l->to == p->next)
                to_next = true;
        }
        EXPECT_TRUE(to_false);
        EXPECT_TRUE(to_next);
    }
}

} // namespace
