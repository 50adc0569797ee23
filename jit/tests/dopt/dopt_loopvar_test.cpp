// Loop variables and assertions on small int methods: the iteration count of counted loops of
// every shape the count table names (and those it must not count), checked against the number
// of times a model of the loop runs its exit test; and the facts the assertion pass records,
// checked by evaluating them for many values against the comparison they stand for.
#include <cstdint>
#include <functional>
#include <map>

#include "dopt.h"
#include "dopt_expr.h"
#include "dopt_fixture.h"
#include "jit_jump_conditions.h"

namespace {

class dopt_loopvar : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        jit_quadruple_initialize();
    }
};

// Values of variables by their defining argument; a variable defined by an and of two literals
// takes that and's value.
using Env = std::map<const DAGargT *, int32_t>;

bool literal_value(const DAGargT *a, int32_t *v)
{
    if (memclass_darg(a) == MC_POS_LITERAL) {
        *v = a->info.val;
        return true;
    }
    if (memclass_darg(a) == MC_NEG_LITERAL) {
        *v = -a->info.val;
        return true;
    }
    return false;
}

// An expression's value in 32-bit two's complement; *ok goes false on anything unknown.
int32_t eval(const DAGexpT *e, const Env &env, bool *ok)
{
    auto u = [](int32_t x) { return (uint32_t)x; };
    switch (get_type_exp(e)) {
    case EXP_TYPE_CONST:
        return e->info.val;
    case EXP_TYPE_VAR: {
        auto it = env.find(def_exp(e));
        if (it != env.end())
            return it->second;
        const DAGnodeT *n = def_exp(e)->dagn;
        int32_t x = 0, y = 0;
        if (n->type == DAGN_TYPE_QUAD && n->cattr != nullptr && Get_OPC(*n->cattr) == OPC_IOP2 &&
            (*n->cattr)->u.h.idx1 == OPB_AND && n->n_src == 2 && literal_value(&n->src[0], &x) &&
            literal_value(&n->src[1], &y))
            return x & y;
        *ok = false;
        return 0;
    }
    default:
        break;
    }
    uint32_t n = nterm_exp(e);
    std::vector<int32_t> t(n);
    for (uint32_t i = 0; i < n; i++)
        t[i] = eval(a_term_exp(e, i), env, ok);
    switch (op_exp(e)) {
    case EXP_OP_ADD: {
        uint32_t s = 0;
        for (int32_t x : t)
            s += u(x);
        return (int32_t)s;
    }
    case EXP_OP_SUB: {
        uint32_t s = u(t[0]);
        for (uint32_t i = 1; i < n; i++)
            s -= u(t[i]);
        return (int32_t)s;
    }
    case EXP_OP_MUL: {
        uint32_t s = 1;
        for (int32_t x : t)
            s *= u(x);
        return (int32_t)s;
    }
    case EXP_OP_NEG: return (int32_t)(0u - u(t[0]));
    case EXP_OP_DIV:
        if (t[1] == 0 || (t[0] == INT32_MIN && t[1] == -1)) {
            *ok = false;
            return 0;
        }
        return t[0] / t[1];
    case EXP_OP_LOGAND:
    case EXP_OP_CAND: {
        for (int32_t x : t)
            if (x == 0)
                return 0;
        return 1;
    }
    case EXP_OP_LOGNOT: return t[0] == 0;
    case EXP_OP_EQ: return t[0] == t[1];
    case EXP_OP_NE: return t[0] != t[1];
    case EXP_OP_LT: return t[0] < t[1];
    case EXP_OP_LE: return t[0] <= t[1];
    case EXP_OP_GT: return t[0] > t[1];
    case EXP_OP_GE: return t[0] >= t[1];
    case EXP_OP_AB: return u(t[0]) > u(t[1]);
    case EXP_OP_BE: return u(t[0]) <= u(t[1]);
    case EXP_OP_AE: return u(t[0]) >= u(t[1]);
    case EXP_OP_BL: return u(t[0]) < u(t[1]);
    default:
        *ok = false;
        return 0;
    }
}

// Graph, DAG, single assignment, work marks, assertions and loop variables, as the driver runs
// them before its first transformation.
void analyze(DoptT &d, Prog &p)
{
    start(d, &p.g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT | DOPT_ATTR_OUTSIDE_NUMBERING), 0u);
    ASSERT_TRUE(dopt_enssa_dag(&d));
    ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
    set_opt_dopt(&d);
    ASSERT_TRUE(dopt_insert_assertion(&d));
    ASSERT_TRUE(dopt_analyze_loop_variable(&d));
}

PDGnodeT *node_of(DoptT &d, BBattrT *bb)
{
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        if (d.cfgn_rpo[i]->bbattr == bb)
            return d.cfgn_rpo[i];
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Iteration counts

enum class Form {
    lt,       // continue while i < n
    gt_swap,  // continue while n > i (operands the other way round)
    inc_lt,   // continue while i + 1 < n
    le,       // continue while i <= n
    ne,       // continue while i != n
    eq,       // continue while i == n
    gt,       // continue while i > n
    ge,       // continue while i >= n
};

struct CountCase {
    const char *name;
    int a;          // initial value
    int n;          // limit
    int step;       // added on every trip
    Form form;
    bool opaque;    // a and n come from an and of literals (not constants to the analysis)
    bool bottom;    // the test after the body (do-while) rather than before it
    bool counted;   // worked by hand from the count table
};

// The exit test's continuation as a model loop: how many times the test runs (the oracle).
int64_t brute_force_count(const CountCase &c)
{
    auto step = [&](int32_t v) { return (int32_t)((uint32_t)v + (uint32_t)c.step); };
    int32_t i = c.a;
    for (int64_t k = 1; k < 100000; k++) {
        if (c.bottom)
            i = step(i);
        int32_t x = c.form == Form::inc_lt ? (int32_t)((uint32_t)i + 1u) : i;
        bool go = false;
        switch (c.form) {
        case Form::lt: case Form::gt_swap: case Form::inc_lt: go = x < c.n; break;
        case Form::le: go = x <= c.n; break;
        case Form::ne: go = x != c.n; break;
        case Form::eq: go = x == c.n; break;
        case Form::gt: go = x > c.n; break;
        case Form::ge: go = x >= c.n; break;
        }
        if (!go)
            return k;
        if (!c.bottom)
            i = step(i);
    }
    return -1;
}

// The count table's value for the case, by hand: the variable starts at a (the header value),
// the limit is n shifted by the test's offset from the header value.
int64_t table_count(const CountCase &c)
{
    int64_t off = (c.form == Form::inc_lt ? 1 : 0) + (c.bottom ? c.step : 0);
    int64_t lim = (int64_t)c.n - off;
    switch (c.form) {
    case Form::lt: case Form::gt_swap: case Form::inc_lt: case Form::ne:
        return c.step == 1 ? lim - c.a + 1 : c.a - lim + 1;
    case Form::le: return lim - c.a + 2;
    case Form::gt: return c.a - lim + 1;
    case Form::ge: return c.a - lim + 2;
    default: return 0;
    }
}

// A constant load of v; a value beyond the 16 bits of a literal operand goes into the
// quadruple's immediate (an indexed literal).
void load_constant(Prog &p, int b, uint16_t slot, int32_t v)
{
    if (v >= -0xffff && v <= 0xffff) {
        p.iconst(b, slot, v);
        return;
    }
    data_unit u{};
    u.unit.tag = (uint16_t)(MC_IdxLITERAL | (TP_INT << 4));
    CattrT q = p.quad(OPC_ICONST, lv(slot), {u});
    QUAD(q).imm.imm32 = (uint32_t)v;
    p.put(b, q);
}

// Slots: 0 i, 1 n, 2 s, 3 x (the tested value when it is not i itself).
//   top:    1: i=a n=.. s=0     2: [x=i+1] if !cont goto 4     3: s=s+3 i=i+step; goto 2    4: return s
//   bottom: 1: i=a n=.. s=0     2: s=s+3 i=i+step [x=i+1]; if cont goto 2     3: return s
void counted_loop(Prog &p, const CountCase &c)
{
    LoopGraph &g = p.g;
    int cont = 0;
    data_unit x = c.form == Form::inc_lt ? lv(3) : lv(0), lim = lv(1);
    bool swapped = c.form == Form::gt_swap;
    switch (c.form) {
    case Form::lt: case Form::inc_lt: cont = JMP_LT; break;
    case Form::gt_swap: cont = JMP_GT; break;
    case Form::le: cont = JMP_LE; break;
    case Form::ne: cont = JMP_NE; break;
    case Form::eq: cont = JMP_EQ; break;
    case Form::gt: cont = JMP_GT; break;
    case Form::ge: cont = JMP_GE; break;
    }
    g.next(1, 2);
    if (c.bottom) {
        g.cond(2, 3, 2, cont, false, OPC_ICMP2);
        g.ret(3);
    } else {
        g.cond(2, 3, 4, JMP_INVERSE[cont], false, OPC_ICMP2);
        g.go(3, 2);
        g.ret(4);
    }
    g.finish();
    if (c.opaque) {
        p.op(1, 0, lit(c.a), OPB_AND, lit(0xffff));
        p.op(1, 1, lit(c.n), OPB_AND, lit(0xffff));
    } else {
        load_constant(p, 1, 0, c.a);
        load_constant(p, 1, 1, c.n);
    }
    p.iconst(1, 2, 0);
    int body = c.bottom ? 2 : 3;
    p.op(body, 2, lv(2), OPB_ADD, lit(3));
    p.op(body, 0, lv(0), OPB_ADD, lit(c.step));
    if (c.form == Form::inc_lt)
        p.op(2, 3, lv(0), OPB_ADD, lit(1));
    if (swapped)
        p.compare(2, lim, x);
    else
        p.compare(2, x, lim);
    p.returns(c.bottom ? 3 : 4, lv(2));
}

const CountCase count_cases[] = {
    {"lt", 0, 10, 1, Form::lt, false, false, true},
    {"lt opaque", 4, 9, 1, Form::lt, true, false, true},
    {"n > i", 2, 7, 1, Form::gt_swap, true, false, true},
    {"i + 1 < n", 0, 6, 1, Form::inc_lt, true, false, true},
    {"le", 1, 5, 1, Form::le, false, false, true},
    {"ne", 3, 8, 1, Form::ne, true, false, true},
    {"gt down", 9, 2, -1, Form::gt, false, false, true},
    {"ge down", 9, 2, -1, Form::ge, true, false, true},
    {"ne down", 9, 2, -1, Form::ne, false, false, true},
    {"three trips", 0, 3, 1, Form::lt, false, true, true},
    {"one trip bottom", 0, 1, 1, Form::lt, false, true, true},
    {"two trips top", 5, 6, 1, Form::lt, false, false, true},
    // limits below the start: the table gives a count of 0 or less, the test runs once
    {"n below a", 9, 4, 1, Form::lt, true, false, true},
    {"n below a constant", 9, 4, 1, Form::lt, false, false, true},
    // not counted
    {"continue while equal", 1, 1, 1, Form::eq, false, false, false},
    {"stride 2", 0, 10, 2, Form::lt, false, false, false},
    {"down with lt", 9, 2, -1, Form::lt, false, false, false},
    {"up with gt", 2, 9, 1, Form::gt, false, false, false},
};

TEST_F(dopt_loopvar, IterationCountsFollowTheTableAndAreProvenOnlyWhenTheTestRunsThatOften)
{
    for (const CountCase &c : count_cases) {
        SCOPED_TRACE(c.name);
        Prog p(4, 4);
        counted_loop(p, c);
        DoptT d;
        analyze(d, p);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(d.n_itvl_btmup, 1u);
        PDGitvlT *I = d.itvl_btmup[0];
        DAGexpT *count = nullptr;
        ASSERT_TRUE(dopt_count_number_of_iteration(I, &count, &d));
        if (!c.counted) {
            EXPECT_EQ(count, nullptr);
            finish(d);
            continue;
        }
        ASSERT_NE(count, nullptr);
        bool ok = true;
        int32_t value = eval(count, Env{}, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(value, (int32_t)table_count(c));
        int64_t truth = brute_force_count(c);
        ASSERT_GT(truth, 0);
        uint32_t proven = 0;
        bool_t symbolic = FALSE;
        ASSERT_TRUE(dopt_proven_trip_count(I, count, &proven, &symbolic, &d));
        bool exact = table_count(c) == truth;
        if (!c.opaque)
            EXPECT_EQ(proven, exact ? (uint32_t)truth : 0u);
        else
            EXPECT_EQ(proven, 0u);
        EXPECT_EQ(symbolic != FALSE, c.form == Form::ne);
        // the counter: the header merge of i, tested on every trip
        int counters = 0;
        for (uint32_t k = 0; k < I->n_lvinfo; k++) {
            LVinfoT *lv = I->lvinfo[k];
            if (lv->attr & LVINFO_ATTR_COUNTER) {
                counters++;
                EXPECT_TRUE(lv->attr & LVINFO_ATTR_SINGLE_EXIT);
                ASSERT_NE(lv->cmp, nullptr);
                EXPECT_EQ(lv->cmp->pdgn->bbattr, p.g.bb(2));
            }
        }
        EXPECT_EQ(counters, 1);
        finish(d);
    }
}

TEST_F(dopt_loopvar, LoopVariablesHaveTheirInitialValueStrideAndCycle)
{
    // i from 4 by 1 and s from 0 by 3, counted by i < 9: two records; s is linear but not the
    // counter; both cycles hold the header merge first and the add after it
    CountCase c{"lt", 4, 9, 1, Form::lt, false, false, true};
    Prog p(4, 4);
    counted_loop(p, c);
    DoptT d;
    analyze(d, p);
    if (HasFatalFailure())
        return;
    PDGitvlT *I = d.itvl_btmup[0];
    ASSERT_EQ(I->n_lvinfo, 2u);
    std::map<int32_t, LVinfoT *> by_stride;
    for (uint32_t k = 0; k < I->n_lvinfo; k++) {
        LVinfoT *lv = I->lvinfo[k];
        ASSERT_TRUE(lv->attr & LVINFO_ATTR_INDUCTIVE);
        ASSERT_TRUE(lv->attr & LVINFO_ATTR_LINEAR);
        bool ok = true;
        by_stride[eval(lv->strd, Env{}, &ok)] = lv;
        ASSERT_TRUE(ok);
        ASSERT_EQ(lv->n_darg, 2u);
        EXPECT_EQ(lv->darg_rpo[0]->dagn, lv->header);
        EXPECT_EQ(lv->darg_rpo[1]->dagn->pdgn->bbattr, p.g.bb(3));
        EXPECT_TRUE(lv->header->attr & DAGN_ATTR_LOOP_VARIABLE);
        EXPECT_TRUE(lv->darg_rpo[1]->dagn->attr & DAGN_ATTR_LOOP_VARIABLE);
    }
    ASSERT_EQ(by_stride.size(), 2u);
    LVinfoT *i = by_stride[1], *s = by_stride[3];
    ASSERT_NE(i, nullptr);
    ASSERT_NE(s, nullptr);
    bool ok = true;
    EXPECT_EQ(eval(i->ini, Env{}, &ok), 4);
    EXPECT_EQ(eval(s->ini, Env{}, &ok), 0);
    EXPECT_EQ(eval(i->lim, Env{}, &ok), 9);
    EXPECT_TRUE(ok);
    EXPECT_EQ(i->cmpop, EXP_OP_LT);
    EXPECT_TRUE(i->attr & LVINFO_ATTR_COUNTER);
    EXPECT_FALSE(s->attr & LVINFO_ATTR_COUNTER);
    finish(d);
}

TEST_F(dopt_loopvar, LoopsThatAreNotSimpleCountsHaveNone)
{
    // two exits testing i: 1: i=0 n=8    2: if i >= n goto 5    3: if i == 3 goto 5
    //                      4: i=i+1; goto 2    5: return i
    {
        Prog p(5, 2);
        LoopGraph &g = p.g;
        g.next(1, 2);
        g.cond(2, 3, 5, JMP_GE, false, OPC_ICMP2);
        g.cond(3, 4, 5, JMP_EQ, false, OPC_ICMP2);
        g.go(4, 2);
        g.ret(5);
        g.finish();
        p.iconst(1, 0, 0);
        p.iconst(1, 1, 8);
        p.compare(2, lv(0), lv(1));
        p.compare(3, lv(0), lit(3));
        p.op(4, 0, lv(0), OPB_ADD, lit(1));
        p.returns(5, lv(0));
        DoptT d;
        analyze(d, p);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(d.n_itvl_btmup, 1u);
        DAGexpT *count = nullptr;
        ASSERT_TRUE(dopt_count_number_of_iteration(d.itvl_btmup[0], &count, &d));
        EXPECT_EQ(count, nullptr);
        finish(d);
    }
    // a trip that skips the test: 1: i=0    2: if i >= 9 goto 5    3: if i == 4 goto 6
    //   4: i=i+1; goto 2    6: i=i+2; goto 2    5: return i
    // (one exit node, but the way through 6 never runs the test of 2 twice in one trip -- the
    // test is on every trip; so a counter exists but stride differs: no stride, no count)
    {
        Prog p(6, 1);
        LoopGraph &g = p.g;
        g.next(1, 2);
        g.cond(2, 3, 5, JMP_GE, false, OPC_ICMP2);
        g.cond(3, 4, 6, JMP_EQ, false, OPC_ICMP2);
        g.go(4, 2);
        g.go(6, 2);
        g.ret(5);
        g.finish();
        p.iconst(1, 0, 0);
        p.compare(2, lv(0), lit(9));
        p.compare(3, lv(0), lit(4));
        p.op(4, 0, lv(0), OPB_ADD, lit(1));
        p.op(6, 0, lv(0), OPB_ADD, lit(2));
        p.returns(5, lv(0));
        DoptT d;
        analyze(d, p);
        if (HasFatalFailure())
            return;
        DAGexpT *count = nullptr;
        ASSERT_TRUE(dopt_count_number_of_iteration(d.itvl_btmup[0], &count, &d));
        EXPECT_EQ(count, nullptr);
        finish(d);
    }
    // a loop entered at its header from two places outside: 1: i=0; if k == 0 goto 3
    //   2: i=5 (falls into 3)    3: if i >= 7 goto 5    4: i=i+1; goto 3    5: return i
    // the header merge takes two values from outside: no initial value, no count
    {
        Prog p(5, 2);
        LoopGraph &g = p.g;
        g.cond(1, 2, 3, JMP_EQ, false, OPC_ICMP2);
        g.next(2, 3);
        g.cond(3, 4, 5, JMP_GE, false, OPC_ICMP2);
        g.go(4, 3);
        g.ret(5);
        g.finish();
        p.iconst(1, 0, 0);
        p.op(1, 1, lit(1), OPB_AND, lit(1));
        p.compare(1, lv(1), lit(0));
        p.iconst(2, 0, 5);
        p.compare(3, lv(0), lit(7));
        p.op(4, 0, lv(0), OPB_ADD, lit(1));
        p.returns(5, lv(0));
        DoptT d;
        analyze(d, p);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(d.n_itvl_btmup, 1u);
        DAGexpT *count = nullptr;
        ASSERT_TRUE(dopt_count_number_of_iteration(d.itvl_btmup[0], &count, &d));
        EXPECT_EQ(count, nullptr);
        finish(d);
    }
}

// ---------------------------------------------------------------------------------------
// Assertions

std::vector<DAGasrtT *> assertions(DoptT &d)
{
    std::vector<DAGasrtT *> v;
    for (uint32_t b = 0; b < d.asrt_tbl->size; b++)
        for (HashitemT *it = d.asrt_tbl->items[b]; it != nullptr; it = it->next)
            v.push_back(static_cast<DAGasrtT *>(it->entry));
    return v;
}

// The variable a use reads (the expression of its definition).
DAGexpT *var_of(DoptT &d, DAGargT *use)
{
    DAGexpT *e = nullptr;
    EXPECT_TRUE(dopt_darg_to_exp(use->pred->to, &e, EXP_TBL_TYPE_LOCAL, &d));
    return e;
}

// Whether `cond` agrees with `truth` for every pair of values of x and y in a range around 0
// and the ends of the int range.
void expect_means(const DAGexpT *cond, const DAGexpT *x, const DAGexpT *y, std::function<bool(int32_t, int32_t)> truth)
{
    const int32_t vals[] = {INT32_MIN, INT32_MIN + 1, -9, -1, 0, 1, 4, 5, 6, 7, 8, 9, INT32_MAX - 1, INT32_MAX};
    for (int32_t a : vals)
        for (int32_t b : vals) {
            Env env;
            env[def_exp(x)] = a;
            if (y != nullptr)
                env[def_exp(y)] = b;
            bool ok = true;
            int32_t r = eval(cond, env, &ok);
            ASSERT_TRUE(ok);
            // the normal form moves terms across the comparison, which is only exact where the
            // difference does not wrap around: values that far apart are not compared
            int64_t diff = (int64_t)a - (y != nullptr ? (int64_t)b : 0);
            if (diff > INT32_MAX - 16 || diff < INT32_MIN + 16)
                continue;
            EXPECT_EQ(r != 0, truth(a, b)) << a << " " << b;
        }
}

// The header values a counted loop takes, run as the machine runs it (32-bit wrapping), up to
// `room` trips.
std::vector<int32_t> header_values(const CountCase &c, int room)
{
    auto step = [&](int32_t v) { return (int32_t)((uint32_t)v + (uint32_t)c.step); };
    std::vector<int32_t> v;
    int32_t h = c.a;
    for (int k = 0; k < room; k++) {
        v.push_back(h);
        int32_t i = c.bottom ? step(h) : h;
        int32_t x = c.form == Form::inc_lt ? (int32_t)((uint32_t)i + 1u) : i;
        bool go = false;
        switch (c.form) {
        case Form::lt: case Form::gt_swap: case Form::inc_lt: go = x < c.n; break;
        case Form::le: go = x <= c.n; break;
        case Form::ne: go = x != c.n; break;
        case Form::eq: go = x == c.n; break;
        case Form::gt: go = x > c.n; break;
        case Form::ge: go = x >= c.n; break;
        }
        if (!go)
            break;
        h = step(h);
    }
    return v;
}

// The counted loop of case c built into p and analysed: its one interval and that loop's counter,
// which has a variable.
void analyze_counted(DoptT &d, Prog &p, const CountCase &c, PDGitvlT **I, LVinfoT **counter)
{
    counted_loop(p, c);
    analyze(d, p);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(d.n_itvl_btmup, 1u);
    *I = d.itvl_btmup[0];
    *counter = nullptr;
    for (uint32_t j = 0; j < (*I)->n_lvinfo; j++)
        if ((*I)->lvinfo[j]->attr & LVINFO_ATTR_COUNTER)
            *counter = (*I)->lvinfo[j];
    ASSERT_NE(*counter, nullptr);
    ASSERT_NE((*counter)->var, nullptr);
}

// The counter's facts (its header value stays on the side of its start that it moves to) are
// stated only where it cannot wrap around: outright when the test and the start leave room, under
// the condition start < bound (tested in front of the loop) where only a do-loop's unknown start
// could leave none, and not at all where it wraps. The oracle is the loop run as the machine runs
// it: every fact stated outright holds for every header value the loop takes; a conditional one
// holds for all of them wherever its condition holds; where the counter wraps, no fact is stated
// outright and the condition of a conditional one is false.
TEST_F(dopt_loopvar, CounterFactsOnlyWhereTheCounterCannotWrap)
{
    enum class Facts { outright, needing, none };
    struct Case {
        CountCase c;
        Facts want;
    };
    const int32_t max = INT32_MAX, min = INT32_MIN;
    const Case cases[] = {
        {{"top i < n near the top", max - 3, max, 1, Form::lt, false, false, true}, Facts::outright},
        {{"do-loop i < n from 0", 0, 10, 1, Form::lt, false, true, true}, Facts::outright},
        {{"do-loop i + 1 < n from 0", 0, 10, 1, Form::inc_lt, false, true, true}, Facts::outright},
        {{"do-loop i < n from INT_MAX", max, 5, 1, Form::lt, false, true, true}, Facts::none},
        {{"do-loop i + 1 < n from INT_MAX - 1", max - 1, 5, 1, Form::inc_lt, false, true, true}, Facts::none},
        {{"do-loop i < n from an unknown start", 4, 9, 1, Form::lt, true, true, true}, Facts::needing},
        {{"top i + 1 < n from an unknown start", 4, 9, 1, Form::inc_lt, true, false, true}, Facts::needing},
        {{"down do-loop i > n from INT_MIN", min, -5, -1, Form::gt, false, true, true}, Facts::none},
        {{"down i >= 2", 9, 2, -1, Form::ge, false, false, true}, Facts::outright},
        {{"down do-loop i >= n from INT_MIN", min, -5, -1, Form::ge, false, true, true}, Facts::none},
        {{"top i <= INT_MAX", max - 2, max, 1, Form::le, false, false, true}, Facts::none},
    };
    for (const Case &k : cases) {
        const CountCase &c = k.c;
        SCOPED_TRACE(c.name);
        Prog p(4, 4);
        DoptT d;
        PDGitvlT *I = nullptr;
        LVinfoT *counter = nullptr;
        analyze_counted(d, p, c, &I, &counter);
        if (HasFatalFailure())
            return;
        std::vector<int32_t> hs = header_values(c, 64);
        bool wraps = false;
        for (int32_t h : hs)
            wraps = wraps || (c.step > 0 ? h < c.a : h > c.a);
        int outright = 0, needing = 0;
        for (DAGasrtT *a : assertions(d)) {
            if (a->var != counter->var || a->cd_pred != nullptr || a->dom != nullptr)
                continue;
            bool ok = true, need = true;
            if (a->need != nullptr) {
                needing++;
                EXPECT_EQ(a->need_itvl, I);
                need = eval(a->need, Env{}, &ok) != 0;
                ASSERT_TRUE(ok);
                EXPECT_FALSE(need && wraps) << "the condition lets a wrapping counter through";
            } else {
                outright++;
                EXPECT_FALSE(wraps) << "a fact of a wrapping counter";
            }
            for (int32_t h : hs) {
                if (!need)
                    break;
                Env env;
                env[def_exp(counter->var)] = h;
                EXPECT_NE(eval(a->cond, env, &ok), 0) << "header value " << h;
                ASSERT_TRUE(ok);
            }
        }
        EXPECT_EQ(outright > 0, k.want == Facts::outright);
        EXPECT_EQ(needing > 0, k.want == Facts::needing);
        finish(d);
    }
}

// An expression's value over the integers (no wrapping); *ok goes false on anything unknown or
// on an operation this model does not know.
int64_t eval_wide(const DAGexpT *e, const Env &env, bool *ok)
{
    if (get_type_exp(e) == EXP_TYPE_CONST || get_type_exp(e) == EXP_TYPE_VAR)
        return eval(e, env, ok);
    uint32_t n = nterm_exp(e);
    std::vector<int64_t> t(n);
    for (uint32_t i = 0; i < n; i++)
        t[i] = eval_wide(a_term_exp(e, i), env, ok);
    int64_t s = 0;
    switch (op_exp(e)) {
    case EXP_OP_ADD: for (int64_t x : t) s += x; return s;
    case EXP_OP_SUB: s = t[0]; for (uint32_t i = 1; i < n; i++) s -= t[i]; return s;
    case EXP_OP_NEG: return -t[0];
    case EXP_OP_LOGAND: case EXP_OP_CAND: for (int64_t x : t) if (x == 0) return 0; return 1;
    case EXP_OP_LOGNOT: return t[0] == 0;
    case EXP_OP_EQ: return t[0] == t[1];
    case EXP_OP_NE: return t[0] != t[1];
    case EXP_OP_LT: return t[0] < t[1];
    case EXP_OP_LE: return t[0] <= t[1];
    case EXP_OP_GT: return t[0] > t[1];
    case EXP_OP_GE: return t[0] >= t[1];
    default: *ok = false; return 0;
    }
}

// The exit test's facts read the tested sum i + c over the integers (not as the variable its
// definition makes) only where the counter cannot wrap: outright, or under the condition tested
// in front of the loop. The oracle is the loop run as the machine runs it: at every header value
// it takes (where a fact's condition holds), the fact along the outcome the machine's 32-bit
// compare chose holds over the integers.
TEST_F(dopt_loopvar, ExitTestFactsReadTheSumOnlyWhereTheCounterCannotWrap)
{
    struct Case {
        CountCase c;
        bool sum_read; // some fact about the counter reads its tested sum
    };
    const int32_t max = INT32_MAX;
    const Case cases[] = {
        {{"top i + 1 < n from 0", 0, 10, 1, Form::inc_lt, false, false, true}, true},
        {{"do-loop i + 1 < n from 0", 0, 10, 1, Form::inc_lt, false, true, true}, true},
        {{"top i + 1 < n from an unknown start", 4, 9, 1, Form::inc_lt, true, false, true}, true},
        // tested two past the header value: a start not known to leave room for two gives none
        {{"do-loop i + 1 < n from an unknown start", 4, 9, 1, Form::inc_lt, true, true, true}, false},
        {{"do-loop i < n from an unknown start", 4, 9, 1, Form::lt, true, true, true}, true},
        {{"do-loop i + 1 < n from INT_MAX - 1", max - 1, 5, 1, Form::inc_lt, false, true, true}, false},
        {{"do-loop i + 1 < n from INT_MAX", max, 5, 1, Form::inc_lt, false, true, true}, false},
    };
    for (const Case &k : cases) {
        const CountCase &c = k.c;
        SCOPED_TRACE(c.name);
        Prog p(4, 4);
        DoptT d;
        PDGitvlT *I = nullptr;
        LVinfoT *counter = nullptr;
        analyze_counted(d, p, c, &I, &counter);
        if (HasFatalFailure())
            return;
        std::vector<int32_t> hs = header_values(c, 64);
        int reading = 0;
        for (DAGasrtT *a : assertions(d)) {
            if (a->var != counter->var || a->cd_pred == nullptr)
                continue;
            bool ok = true;
            Env env;
            env[def_exp(counter->var)] = hs[0];
            eval_wide(a->cond, env, &ok);
            if (!ok)
                continue; // a fact about the variable of the tested sum
            reading++;
            bool need = a->need == nullptr || eval(a->need, Env{}, &ok) != 0;
            ASSERT_TRUE(ok);
            for (size_t t = 0; t < hs.size() && need; t++) {
                // the branch jumps out of a loop tested on top, back into one tested at the bottom
                bool go = t + 1 < hs.size() || hs.size() == 64;
                bool taken = c.bottom ? go : !go;
                if (taken != (a->cd_pred->succ_idx == 1))
                    continue;
                env[def_exp(counter->var)] = hs[t];
                EXPECT_NE(eval_wide(a->cond, env, &ok), 0) << "header value " << hs[t];
                ASSERT_TRUE(ok);
            }
        }
        EXPECT_EQ(reading > 0, k.sum_read);
        finish(d);
    }
}

// 1: i=0 n=.. k=..     2: if i >= n goto 6     3: if <test> goto 5     4: (falls into 5)
// 5: i=i+1; goto 2     6: return i
// The compare of block 3 controls block 4 (fall-through, label 0), which is in the loop.
struct BranchProg {
    Prog p{6, 4};
    BranchProg(std::function<void(Prog &)> test, int cc)
    {
        LoopGraph &g = p.g;
        g.next(1, 2);
        g.cond(2, 3, 6, JMP_GE, false, OPC_ICMP2);
        g.cond(3, 4, 5, cc, false, OPC_ICMP2);
        g.next(4, 5);
        g.go(5, 2);
        g.ret(6);
        g.finish();
        p.iconst(1, 0, 0);
        p.op(1, 1, lit(10), OPB_AND, lit(0xff));
        p.op(1, 2, lit(3), OPB_AND, lit(0xff));
        p.compare(2, lv(0), lv(1));
        test(p);
        p.op(4, 3, lv(0), OPB_ADD, lv(2));
        p.op(5, 0, lv(0), OPB_ADD, lit(1));
        p.returns(6, lv(0));
    }
};

TEST_F(dopt_loopvar, BranchFactsHoldOnTheirLabelAndNameTheLocalOperand)
{
    struct Case {
        const char *name;
        bool both_locals;   // if (i < k) rather than if (5 > i)
        std::function<bool(int32_t, int32_t)> taken;
    };
    const Case cases[] = {
        {"i < k", true, [](int32_t i, int32_t k) { return i < k; }},
        {"5 > i", false, [](int32_t i, int32_t) { return 5 > i; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BranchProg b(
            [&](Prog &p) {
                if (c.both_locals)
                    p.compare(3, lv(0), lv(2));
                else
                    p.compare(3, lit(5), lv(0));
            },
            c.both_locals ? JMP_LT : JMP_GT);
        DoptT d;
        analyze(d, b.p);
        if (HasFatalFailure())
            return;
        PDGnodeT *P3 = node_of(d, b.p.g.bb(3)), *P4 = node_of(d, b.p.g.bb(4));
        ASSERT_NE(P3, nullptr);
        ASSERT_NE(P4, nullptr);
        DAGnodeT *cmp = P3->dagn_rpo[P3->n_dagn - 1];
        DAGexpT *i = var_of(d, &cmp->src[c.both_locals ? 0 : 1]);
        DAGexpT *k = c.both_locals ? var_of(d, &cmp->src[1]) : nullptr;
        int on_fall = 0;
        for (DAGasrtT *a : assertions(d)) {
            if (a->cd_pred == nullptr || a->cd_pred->to != P3)
                continue;
            // facts of this compare are on i only
            EXPECT_EQ(a->var, i);
            ASSERT_EQ(a->cd_pred->from, P4);
            ASSERT_EQ(a->cd_pred->succ_idx, 0u);
            on_fall++;
            expect_means(a->cond, i, k, [&](int32_t x, int32_t y) { return !c.taken(x, y); });
        }
        EXPECT_EQ(on_fall, 1);
        // again: nothing new
        size_t before = assertions(d).size();
        ASSERT_TRUE(dopt_insert_assertion(&d));
        EXPECT_EQ(assertions(d).size(), before);
        finish(d);
    }
}

TEST_F(dopt_loopvar, DefinitionFactsOfAndsAndAllocations)
{
    // x = k & 7 used in the loop: 0 <= x <= 7; y = k & i (no literal): nothing
    BranchProg b(
        [](Prog &p) {
            p.op(1, 3, lv(2), OPB_AND, lit(7));
            p.compare(3, lv(0), lv(3));
        },
        JMP_LT);
    DoptT d;
    analyze(d, b.p);
    if (HasFatalFailure())
        return;
    PDGnodeT *P1 = node_of(d, b.p.g.bb(1));
    DAGnodeT *andn = nullptr;
    for (uint32_t j = 0; j < P1->n_dagn; j++) {
        DAGnodeT *n = P1->dagn_rpo[j];
        if (n->type == DAGN_TYPE_QUAD && n->n_src == 2 && memclass_darg(&n->src[1]) == MC_POS_LITERAL &&
            n->src[1].info.val == 7)
            andn = n;
    }
    ASSERT_NE(andn, nullptr);
    DAGexpT *x = nullptr;
    ASSERT_TRUE(dopt_darg_to_exp(&andn->dst[0], &x, EXP_TBL_TYPE_LOCAL, &d));
    int facts = 0;
    for (DAGasrtT *a : assertions(d)) {
        if (a->var != x || a->cd_pred != nullptr)
            continue;
        facts++;
        EXPECT_EQ(a->dom, nullptr);
        expect_means(a->cond, x, nullptr, [](int32_t v, int32_t) { return v >= 0 && v <= 7; });
    }
    EXPECT_EQ(facts, 1);
    finish(d);
}

TEST_F(dopt_loopvar, AMethodWithoutEligibleLoopsGetsNoBranchFacts)
{
    // 1: if a < b goto 3    2: r=1; goto 4    3: r=2    4: return r
    Prog p(4, 3);
    LoopGraph &g = p.g;
    g.cond(1, 2, 3, JMP_LT, false, OPC_ICMP2);
    g.go(2, 4);
    g.next(3, 4);
    g.ret(4);
    g.finish();
    p.op(1, 0, lit(3), OPB_AND, lit(0xff));
    p.op(1, 1, lit(4), OPB_AND, lit(0xff));
    p.compare(1, lv(0), lv(1));
    p.iconst(2, 2, 1);
    p.iconst(3, 2, 2);
    p.returns(4, lv(2));
    DoptT d;
    analyze(d, p);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(assertions(d).empty());
    finish(d);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Unrolling and induction removal through the sequence

namespace {

class dopt_loopopt : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        jit_quadruple_initialize();
    }
    // The sequence with simplification and induction removal on and the other transformations
    // off, from the quadruples to the rewritten blocks.
    void run_sequence(Prog &p)
    {
        use_options(p.g, "NALL;NQCLASSFLOW;NBCOPT{none}{none};NDOPT{none}{none};NSHRINKLVAR{none}{none};"
                         "NDOPT_COMMON;NDOPT_VERSION;NDOPT_REFORM;NDOPT_TPREMOVE");
        for (int bit : {41, 42, 43, 44})
            p.g.cr._compileOptionMask[bit / 32] |= 1u << (bit % 32);
        DoptT d;
        start(d, &p.g.m);
        ASSERT_TRUE(dopt_quad_to_dag(&d));
        ASSERT_TRUE(dopt_enssa_dag(&d));
        ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
        ASSERT_TRUE(do_dag_optimization(&d));
        ASSERT_TRUE(dopt_dag_to_quad(&d));
        attr = d.attr;
        finish(d);
    }
    uint32_t attr = 0;
};

// Whether the rewritten blocks still hold a cycle (a loop).
bool has_cycle(const MinfoT *m)
{
    std::vector<int> state((size_t)m->n_bb, 0);
    std::function<bool(int)> dfs = [&](int b) {
        if (b <= 0 || b >= m->n_bb - 1)
            return false;
        if (state[(size_t)b] == 1)
            return true;
        if (state[(size_t)b] == 2)
            return false;
        state[(size_t)b] = 1;
        const BBattrT *bb = m->bb_table[b];
        for (uint32_t k = 0; k < bb->n_fwd_entry; k++)
            if (dfs(bb->fwd_entry[k]))
                return true;
        state[(size_t)b] = 2;
        return false;
    };
    return dfs(m->bb_table[0]->fwd_entry[0]);
}

// How many quadruples add the literal `k` to something.
int adds_of(const MinfoT *m, int k)
{
    int n = 0;
    for (int b = 1; b < m->n_bb - 1; b++) {
        const BBattrT *bb = m->bb_table[b];
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT q = bb->ca_table[i];
            if (Get_OPC(q) != OPC_IOP2 || q->u.h.idx1 != OPB_ADD || (QUAD(q).tag_opc & TAG_OPC_REMOVED))
                continue;
            const data_unit &s2 = QUAD(q).source.s.second;
            if (Get_memclass_dunit(&s2) == MC_POS_LITERAL && s2.unit.d.data == k)
                n++;
        }
    }
    return n;
}

struct SeqCase {
    CountCase loop;
    bool unrolled;   // no loop left
    bool s_removed;  // the s += 3 cycle gone
};

TEST_F(dopt_loopopt, SmallConstantCountsAreUnrolledAndClosedFormsReplaceInductions)
{
    const SeqCase cases[] = {
        // the test after the body: runs 3 times, body 3 times
        {{"three trips bottom", 0, 3, 1, Form::lt, false, true, true}, true, false},
        {{"one trip bottom", 0, 1, 1, Form::lt, false, true, true}, true, false},
        // the test before the body: 2 and 3 evaluations
        {{"two tests top", 5, 6, 1, Form::lt, false, false, true}, true, false},
        {{"three tests top", 4, 6, 1, Form::lt, false, false, true}, true, false},
        // a count of 4 stays a loop, and s is computed before it
        {{"four tests", 0, 3, 1, Form::lt, false, false, true}, false, true},
        {{"ten trips", 0, 10, 1, Form::lt, false, false, true}, false, true},
        // the limit below the start: the table's count is -4, the loop stays and so does s
        {{"n below a", 9, 4, 1, Form::lt, false, false, true}, false, false},
        {{"n below a opaque", 9, 4, 1, Form::lt, true, false, true}, false, false},
        // a symbolic limit with <: the count is not proven, nothing happens
        {{"symbolic lt", 2, 9, 1, Form::lt, true, false, true}, false, false},
        // continuing while different: exact for every value
        {{"symbolic ne", 3, 8, 1, Form::ne, true, false, true}, false, true},
        // continuing while equal is not counted
        {{"while equal", 1, 1, 1, Form::eq, false, false, false}, false, false},
    };
    for (const SeqCase &c : cases) {
        SCOPED_TRACE(c.loop.name);
        Prog p(4, 4);
        counted_loop(p, c.loop);
        // the model's answer: s grows by 3 on every trip that passes the test
        int64_t trips = brute_force_count(c.loop) - (c.loop.bottom ? 0 : 1);
        int expected = (int)(3 * trips);
        ASSERT_EQ(interpret(&p.g.m).value, expected);
        ASSERT_TRUE(has_cycle(&p.g.m));
        run_sequence(p);
        if (HasFatalFailure())
            return;
        p.g.expect_consistent_graph();
        Outcome after = interpret(&p.g.m, -77);
        EXPECT_TRUE(after.returned);
        EXPECT_EQ(after.value, expected);
        EXPECT_EQ(!has_cycle(&p.g.m), c.unrolled);
        if (!c.unrolled)
            EXPECT_EQ(adds_of(&p.g.m, 3) == 0, c.s_removed);
    }
}

// Nests of loops of two trips each, tested after their bodies: the first run unrolls the
// innermost loop, the second the loop that has become innermost, and there is no third run.
// Slots: 0 s, 1 + l the variable of level l (0 outermost). For two levels:
//   1: s=0   2: v0=0   3: v1=0   4: s=s*3+v1; s=s+v0; v1=v1+1; if v1 < 2 goto 4
//   5: v0=v0+1; if v0 < 2 goto 3   6: return s
TEST_F(dopt_loopopt, NestsOfSmallLoopsUnrollInTwoRunsAtMost)
{
    for (int levels : {2, 3}) {
        SCOPED_TRACE(std::to_string(levels) + " levels");
        Prog p(2 * levels + 2, (uint16_t)(levels + 1));
        LoopGraph &g = p.g;
        const int body = levels + 2, ret = 2 * levels + 2;
        for (int b = 1; b < body; b++)
            g.next(b, b + 1);
        g.cond(body, body + 1, body, JMP_LT, false, OPC_ICMP2);
        // the closing test of level l follows that of level l + 1 and jumps back to level l + 1's start
        for (int l = levels - 2, b = body + 1; l >= 0; l--, b++)
            g.cond(b, b + 1, 3 + l, JMP_LT, false, OPC_ICMP2);
        g.ret(ret);
        g.finish();
        p.iconst(1, 0, 0);
        for (int l = 0; l < levels; l++)
            p.iconst(2 + l, (uint16_t)(1 + l), 0);
        const uint16_t inner = (uint16_t)levels;
        p.op(body, 0, lv(0), OPB_MUL, lit(3));
        p.op(body, 0, lv(0), OPB_ADD, lv(inner));
        p.op(body, 0, lv(0), OPB_ADD, lv(1));
        p.op(body, inner, lv(inner), OPB_ADD, lit(1));
        p.compare(body, lv(inner), lit(2));
        for (int l = levels - 2, b = body + 1; l >= 0; l--, b++) {
            p.op(b, (uint16_t)(1 + l), lv((uint16_t)(1 + l)), OPB_ADD, lit(1));
            p.compare(b, lv((uint16_t)(1 + l)), lit(2));
        }
        p.returns(ret, lv(0));
        // the model: the nest run directly
        int s = 0;
        std::vector<int> v((size_t)levels, 0);
        std::function<void(int)> nest = [&](int l) {
            for (v[(size_t)l] = 0; v[(size_t)l] < 2; v[(size_t)l]++) {
                if (l + 1 < levels)
                    nest(l + 1);
                else
                    s = s * 3 + v[(size_t)l] + v[0];
            }
        };
        nest(0);
        ASSERT_EQ(interpret(&p.g.m).value, s);
        run_sequence(p);
        if (HasFatalFailure())
            return;
        p.g.expect_consistent_graph();
        Outcome after = interpret(&p.g.m, -77);
        EXPECT_TRUE(after.returned);
        EXPECT_EQ(after.value, s);
        EXPECT_TRUE(attr & DOPT_ATTR_SIMPLIFIED);
        // two levels: both unrolled; three: the outermost loop stays
        EXPECT_EQ(has_cycle(&p.g.m), levels == 3);
    }
}

// A count that is not a constant holds when the loop is entered with its limit ahead of the
// variable; then s's cycle gives way to its closed form. Slots: 0 i, 1 n, 2 s, 3 a.
//   1: a = A & 0xffff; n = N & 0xffff; s = 0; if <guard> goto 6    2: i = a
//   3: if i >= n goto 5    4: s = s + 3; i = i + 1; goto 3    5: return s    6: return -1
TEST_F(dopt_loopopt, SymbolicCountsAreUsedOnlyWhereTheEntryKeepsTheLimitAhead)
{
    struct Guard {
        const char *name;
        int cc;          // the branch around the loop, n against a (or 0)
        bool against_zero;
        bool proven;     // the loop entered only with n >= a
    };
    const Guard guards[] = {
        {"skip when n < a", JMP_LT, false, true},
        {"skip when n >= a", JMP_GE, false, false},
        {"skip when n < 0", JMP_LT, true, false},
        {"skip when n == a", JMP_EQ, false, false},
    };
    const int inputs[][2] = {{2, 9}, {9, 4}, {5, 5}, {0, 1}, {7, 8}};
    auto build = [](Prog &p, const Guard &gd, int a, int n) {
        LoopGraph &g = p.g;
        g.cond(1, 2, 6, gd.cc, false, OPC_ICMP2);
        g.next(2, 3);
        g.cond(3, 4, 5, JMP_GE, false, OPC_ICMP2);
        g.go(4, 3);
        g.ret(5);
        g.ret(6);
        g.finish();
        p.op(1, 3, lit(a), OPB_AND, lit(0xffff));
        p.op(1, 1, lit(n), OPB_AND, lit(0xffff));
        p.iconst(1, 2, 0);
        p.compare(1, lv(1), gd.against_zero ? lit(0) : lv(3));
        p.put(2, p.quad(OPC_IMOVE, lv(0), {lv(3)}));
        p.compare(3, lv(0), lv(1));
        p.op(4, 2, lv(2), OPB_ADD, lit(3));
        p.op(4, 0, lv(0), OPB_ADD, lit(1));
        p.returns(5, lv(2));
        p.returns(6, lit(-1));
    };
    for (const Guard &gd : guards)
        for (const auto &in : inputs) {
            int a = in[0], n = in[1];
            SCOPED_TRACE(std::string(gd.name) + " a " + std::to_string(a) + " n " + std::to_string(n));
            // by hand: the guard's branch, else three per trip from a up to n
            bool skip = false;
            int right = gd.against_zero ? 0 : a;
            switch (gd.cc) {
            case JMP_LT: skip = n < right; break;
            case JMP_GE: skip = n >= right; break;
            case JMP_EQ: skip = n == right; break;
            }
            int expected = skip ? -1 : 3 * (n > a ? n - a : 0);
            {
                Prog p(6, 4);
                build(p, gd, a, n);
                ASSERT_EQ(interpret(&p.g.m).value, expected);
                DoptT d;
                analyze(d, p);
                if (HasFatalFailure())
                    return;
                ASSERT_EQ(d.n_itvl_btmup, 1u);
                DAGexpT *count = nullptr;
                ASSERT_TRUE(dopt_count_number_of_iteration(d.itvl_btmup[0], &count, &d));
                ASSERT_NE(count, nullptr);
                uint32_t proven = 0;
                bool_t symbolic = FALSE;
                ASSERT_TRUE(dopt_proven_trip_count(d.itvl_btmup[0], count, &proven, &symbolic, &d));
                EXPECT_EQ(proven, 0u);
                EXPECT_EQ(symbolic != FALSE, gd.proven);
                finish(d);
            }
            Prog p(6, 4);
            build(p, gd, a, n);
            run_sequence(p);
            if (HasFatalFailure())
                return;
            p.g.expect_consistent_graph();
            Outcome after = interpret(&p.g.m, -77);
            EXPECT_TRUE(after.returned);
            EXPECT_EQ(after.value, expected);
            EXPECT_TRUE(has_cycle(&p.g.m));
            EXPECT_EQ(adds_of(&p.g.m, 3) == 0, gd.proven);
        }
}

TEST_F(dopt_loopopt, ALoopEnteredFromTwoPlacesIsNeitherUnrolledNorCounted)
{
    // 1: s=0; if k == 0 goto 3    2: i=1 (falls into 3)    with i=0 set in 1 before the branch
    // 3: if i >= 2 goto 5    4: s=s+3 i=i+1; goto 3    5: return s
    for (int k : {0, 1}) {
        Prog p(5, 3);
        LoopGraph &g = p.g;
        g.cond(1, 2, 3, JMP_EQ, false, OPC_ICMP2);
        g.next(2, 3);
        g.cond(3, 4, 5, JMP_GE, false, OPC_ICMP2);
        g.go(4, 3);
        g.ret(5);
        g.finish();
        p.iconst(1, 0, 0);
        p.iconst(1, 1, 0);
        p.op(1, 2, lit(k), OPB_AND, lit(1));
        p.compare(1, lv(2), lit(0));
        p.iconst(2, 0, 1);
        p.compare(3, lv(0), lit(2));
        p.op(4, 1, lv(1), OPB_ADD, lit(3));
        p.op(4, 0, lv(0), OPB_ADD, lit(1));
        p.returns(5, lv(1));
        int expected = k == 0 ? 6 : 3;   // by hand: from 0, two trips; from 1, one
        ASSERT_EQ(interpret(&p.g.m).value, expected);
        run_sequence(p);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(interpret(&p.g.m, -77).value, expected) << "k " << k;
        EXPECT_TRUE(has_cycle(&p.g.m));
    }
}

} // namespace
