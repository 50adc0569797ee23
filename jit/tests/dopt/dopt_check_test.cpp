// Bound-check elimination: which comparisons follow from which (against a brute-force search over
// int values at the ends of the range), and marks left on the graph by an inquiry run that a
// normal run did not prove.
#include <climits>
#include <functional>
#include <map>

#include "dopt.h"
#include "dopt_expr.h"
#include "jit_compile.h"
#include "jit_jump_conditions.h"
#include "jit_vm.h"
#include "loop_graph.h"

namespace {

class dopt_check : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        jit_quadruple_initialize();
    }
};

// ---------------------------------------------------------------------------------------
// Implication between comparisons

struct ExpPool {
    std::vector<std::unique_ptr<DAGexpT>> recs;
    std::vector<std::unique_ptr<DAGexpT *[]>> terms;
    DAGexpT *var()
    {
        recs.emplace_back(new DAGexpT{});
        recs.back()->attr = EXP_TYPE_VAR;
        return recs.back().get();
    }
    DAGexpT *konst(int32_t v)
    {
        recs.emplace_back(new DAGexpT{});
        recs.back()->attr = EXP_TYPE_CONST;
        recs.back()->info.val = v;
        return recs.back().get();
    }
    DAGexpT *cmp(unsigned op, DAGexpT *a, DAGexpT *b)
    {
        terms.emplace_back(new DAGexpT *[2]{a, b});
        recs.emplace_back(new DAGexpT{});
        DAGexpT *e = recs.back().get();
        e->attr = EXP_TYPE_OPR;
        e->info.opr.op = (uint16_t)op;
        e->info.opr.n_term = 2;
        e->info.opr.terms = terms.back().get();
        return e;
    }
};

bool holds(unsigned op, int32_t a, int32_t b)
{
    uint32_t ua = (uint32_t)a, ub = (uint32_t)b;
    switch (op) {
    case EXP_OP_EQ: return a == b;
    case EXP_OP_NE: return a != b;
    case EXP_OP_LT: return a < b;
    case EXP_OP_LE: return a <= b;
    case EXP_OP_GT: return a > b;
    case EXP_OP_GE: return a >= b;
    case EXP_OP_AB: return ua > ub;
    case EXP_OP_BE: return ua <= ub;
    case EXP_OP_AE: return ua >= ub;
    case EXP_OP_BL: return ua < ub;
    }
    ADD_FAILURE() << "operator " << op;
    return false;
}

TEST_F(dopt_check, ImplicationIsSoundOverTheWholeRange)
{
    const int32_t values[] = {INT_MIN, INT_MIN + 1, -5, -1, 0, 1, 2, 5, INT_MAX - 1, INT_MAX};
    const unsigned ops[] = {EXP_OP_EQ, EXP_OP_NE, EXP_OP_LT, EXP_OP_LE, EXP_OP_GT,
                            EXP_OP_GE, EXP_OP_AB, EXP_OP_BE, EXP_OP_AE, EXP_OP_BL};
    ExpPool p;
    DAGexpT *x = p.var(), *y = p.var(), *zero = p.konst(0);
    DoptT d{};
    int implied = 0;
    // x op y and x op 0 against every pair of operators, with y and x ranging over the values
    for (bool against_zero : {false, true}) {
        DAGexpT *rhs = against_zero ? zero : y;
        for (unsigned req : ops) {
            for (unsigned giv : ops) {
                DAGexpT *r = p.cmp(req, x, rhs), *g = p.cmp(giv, x, rhs);
                bool valid = true;
                for (int32_t a : values)
                    for (int32_t b : values)
                        if ((!against_zero || b == 0) && holds(giv, a, b) && !holds(req, a, b))
                            valid = false;
                bool_t said = dopt_is_condition_implied(r, g, &d);
                if (said) {
                    implied++;
                    EXPECT_TRUE(valid) << "claims " << req << " from " << giv << (against_zero ? " against 0" : "");
                }
            }
        }
    }
    EXPECT_EQ(implied, 2) << "d above 0 from d greater than 0, d at or above 0 from d at or above 0";
    // the same pointer always follows from itself; other terms never
    DAGexpT *c = p.cmp(EXP_OP_LT, x, y);
    EXPECT_TRUE(dopt_is_condition_implied(c, c, &d));
    EXPECT_FALSE(dopt_is_condition_implied(p.cmp(EXP_OP_AB, y, zero), p.cmp(EXP_OP_GT, x, zero), &d));
}

// ---------------------------------------------------------------------------------------
// Marks of an inquiry run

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

CattrT make_quad(LoopGraph &g, uint32_t opc, data_unit dst, std::vector<data_unit> src, uint16_t idx1 = 0)
{
    CattrT q = static_cast<CattrT>(jit_wmem_alloc(TRUE, g.m.wsid, sizeof(codeattribute)));
    memset(q, 0, sizeof *q);
    q->attr = opc;
    q->u.h.idx1 = idx1;
    QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | src.size());
    QUAD(q).destination = dst;
    if (src.size() > 0)
        QUAD(q).source.s.first = src[0];
    if (src.size() > 1)
        QUAD(q).source.s.second = src[1];
    return q;
}

void put(LoopGraph &g, int b, CattrT q)
{
    BBattrT *bb = g.bb(b);
    CattrT *table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, g.m.wsid, (bb->n_code + 2) * sizeof(CattrT)));
    uint32_t n = bb->n_code, keep_last = 0;
    if (n > 0) {
        uint32_t opc = Get_OPC(bb->ca_table[n - 1]);
        keep_last = (opc == OPC_ICMP1 || opc == OPC_ICMP2 || opc == OPC_GOTO || opc == OPC_IRETURN) ? 1 : 0;
    }
    uint32_t k = 0;
    for (uint32_t i = 0; i + keep_last < n; i++)
        table[k++] = bb->ca_table[i];
    table[k++] = q;
    if (keep_last)
        table[k++] = bb->ca_table[n - 1];
    bb->ca_table = table;
    bb->n_code = bb->ca_table_size = k;
    g.m.n_code++;
}

// A loop that checks i against 10 while i runs up to 20: the check cannot be proved.
//   1: i=0 n=10 m=20   2: if i >= m goto 4   3: check i < n; i=i+1; goto 2   4: return i
TEST_F(dopt_check, InquiryMarksAloneRemoveNothing)
{
    LoopGraph g(4);
    g.m.nlocals = 3;
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_GE);
    g.go(3, 2);
    g.ret(4);
    g.finish();
    put(g, 1, make_quad(g, OPC_ICONST, lv(0), {lit(0)}));
    put(g, 1, make_quad(g, OPC_ICONST, lv(1), {lit(10)}));
    put(g, 1, make_quad(g, OPC_ICONST, lv(2), {lit(20)}));
    {
        BBattrT *bb = g.bb(2);
        CattrT q = bb->ca_table[bb->n_code - 1];
        QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_DOUBLEOPRND);
        QUAD(q).source.s.first = lv(0);
        QUAD(q).source.s.second = lv(2);
    }
    data_unit none{};
    CattrT chk = make_quad(g, OPC_SIZECHECK, none, {lv(0), lv(1)});
    QUAD(chk).tag_opc = (uint16_t)(UD_DOUBLEOPRND);
    put(g, 3, chk);
    put(g, 3, make_quad(g, OPC_IOP2, lv(0), {lv(0), lit(1)}, OPB_ADD));
    {
        BBattrT *bb = g.bb(4);
        CattrT q = bb->ca_table[bb->n_code - 1];
        QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
        QUAD(q).source.s.first = lv(0);
    }
    DoptT d;
    init_dopt(&d, &g.m);
    d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
    d.code_size_hint = 1024;
    d.term_stack_size_hint = 128;
    ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
    ASSERT_TRUE(dopt_set_region_from_minfo(&d, &g.m));
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT | DOPT_ATTR_OUTSIDE_NUMBERING), 0u);
    ASSERT_TRUE(dopt_enssa_dag(&d));
    ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
    set_opt_dopt(&d);
    DAGnodeT *check = nullptr;
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        for (uint32_t k = 0; k < d.cfgn_rpo[i]->n_dagn; k++) {
            DAGnodeT *n = d.cfgn_rpo[i]->dagn_rpo[k];
            if (n->type == DAGN_TYPE_QUAD && n->cattr != nullptr && Get_OPC(*n->cattr) == OPC_SIZECHECK)
                check = n;
        }
    ASSERT_NE(check, nullptr);
    ASSERT_NE(check->pdgn->opt & 0x10, 0u) << "the check lies in an eligible innermost loop";

    // an inquiry run found nothing to remove here either
    ASSERT_TRUE(dopt_eliminate_check(TRUE, &d));
    EXPECT_EQ(check->attr & DAGN_ATTR_CHECK_REMOVE, 0u);
    EXPECT_EQ(d.attr & DOPT_ATTR_REGENERATE, 0u);
    // a mark left from before (an inquiry run over another graph) does not remove the check
    check->attr |= DAGN_ATTR_CHECK_REMOVE;
    ASSERT_TRUE(dopt_eliminate_check(FALSE, &d));
    EXPECT_EQ(check->type, DAGN_TYPE_QUAD) << "the normal run removed a check it did not prove";
    EXPECT_EQ(check->attr & DAGN_ATTR_CHECK_REMOVE, 0u);
    EXPECT_EQ(d.attr & (DOPT_ATTR_REGENERATE | DOPT_ATTR_GUARD_INSTALLED), 0u);
    dopt_free_temp(&d);
    dopt_free_perm(&d);
    dopt_free_eter(&d);
}

// A proof past the nesting budget is refused without looking at the condition.
TEST_F(dopt_check, ProofPastTheBudgetIsRefused)
{
    ExpPool p;
    DAGexpT *t = p.konst(1);
    DoptT d{};
    DAGexpT *guard = nullptr;
    bool_t hold = FALSE;
    // within the budget a non-zero constant holds
    ASSERT_TRUE(dopt_confirm_condition(t, &hold, nullptr, nullptr, nullptr, FALSE, &guard, &d));
    EXPECT_TRUE(hold);
    EXPECT_EQ(d.prove_depth, 0u);
    hold = TRUE;
    d.prove_depth = DOPT_PROVE_MAX_DEPTH;
    ASSERT_TRUE(dopt_confirm_condition(t, &hold, nullptr, nullptr, nullptr, FALSE, &guard, &d));
    EXPECT_FALSE(hold);
    EXPECT_EQ(d.prove_depth, DOPT_PROVE_MAX_DEPTH) << "the nesting is given back";
    d.prove_depth = 1;
    d.prove_steps = DOPT_PROVE_MAX_STEPS;
    hold = TRUE;
    ASSERT_TRUE(dopt_confirm_condition(t, &hold, nullptr, nullptr, nullptr, FALSE, &guard, &d));
    EXPECT_FALSE(hold);
    EXPECT_EQ(guard, nullptr);
}

// Checks that can fail stay: a loop running i to 20 over an array of 10, an index of 5 against
// an array of 3, and a loop tested at its bottom (do { a[i]; i++ } while (i < a.length)) whose
// first trip runs with i = 10 over 10 elements: the test's fact does not cover the first trip.
// The checks that cannot fail go without a guard: i running from 0 while below the array's
// length, tested at the top (the facts, the loop variables and the prover all take part), and
// the same loop tested at its bottom from 0 over 10 elements (the first trip reads a[0], every
// later one an i whose i < a.length the test on the back edge states).
TEST_F(dopt_check, ChecksThatCanFailStay)
{
    struct Case {
        const char *name;
        int array_len, limit_slot, idx_const;   // idx_const < 0: the index is the loop variable
        bool removed;
        int start = 0;                          // the loop variable's first value
        bool bottom = false;                    // 1: i = start   2: check; i++; if i < limit goto 2   3: return
        bool before_step = false;               // the bottom test reads i as it was before the step
    };
    const Case cases[] = {
        {"i < 20 against 10 elements", 10, 2, -1, false},
        {"index 5 against 3 elements", 3, 4, 5, false},
        {"i < a.length against a", 10, 4, -1, true},
        {"do-while from 10 below a.length of 10", 10, 4, -1, false, 10, true},
        {"do-while from 0 below a.length", 10, 4, -1, true, 0, true},
        {"do { a[i] } while (i++ < a.length)", 10, 4, -1, false, 0, true, true},
    };
    for (const Case &c : cases) {
        LoopGraph g(c.bottom ? 3 : 4);
        g.m.nlocals = 6;
        g.next(1, 2);
        // the loop's test compares two operands, as the front end writes it
        if (c.bottom) {
            g.cond(2, 3, 2, JMP_LT, false, OPC_ICMP2);
            g.ret(3);
        } else {
            g.cond(2, 3, 4, JMP_GE, false, OPC_ICMP2);
            g.go(3, 2);
            g.ret(4);
        }
        g.finish();
        const int body = c.bottom ? 2 : 3, exit = c.bottom ? 3 : 4;
        // 0: i   2: m = 20   3: a   4: len   5: idx
        put(g, 1, make_quad(g, OPC_ICONST, lv(0), {lit(c.start)}));
        put(g, 1, make_quad(g, OPC_ICONST, lv(2), {lit(20)}));
        CattrT na = make_quad(g, OPC_NEWARRAY, lv(3, TP_OBJECT), {lit(c.array_len)});
        QUAD(na).tag_opc = (uint16_t)UD_SINGLEOPRND;
        put(g, 1, na);
        CattrT al = make_quad(g, OPC_ARRAYLENGTH, lv(4), {lv(3, TP_OBJECT)});
        put(g, 1, al);
        {
            BBattrT *bb = g.bb(2);
            CattrT q = bb->ca_table[bb->n_code - 1];
            QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_DOUBLEOPRND);
            QUAD(q).source.s.first = lv(c.before_step ? 1 : 0);
            QUAD(q).source.s.second = lv((uint16_t)c.limit_slot);
        }
        if (c.idx_const >= 0)
            put(g, body, make_quad(g, OPC_ICONST, lv(5), {lit(c.idx_const)}));
        data_unit none{};
        CattrT chk = make_quad(g, OPC_SIZECHECK, none, {lv(c.idx_const >= 0 ? 5 : 0), lv(4)});
        QUAD(chk).tag_opc = (uint16_t)(UD_DOUBLEOPRND);
        put(g, body, chk);
        if (c.before_step)
            put(g, body, make_quad(g, OPC_IMOVE, lv(1), {lv(0)}));
        put(g, body, make_quad(g, OPC_IOP2, lv(0), {lv(0), lit(1)}, OPB_ADD));
        {
            BBattrT *bb = g.bb(exit);
            CattrT q = bb->ca_table[bb->n_code - 1];
            QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
            QUAD(q).source.s.first = lv(0);
        }
        DoptT d;
        init_dopt(&d, &g.m);
        d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
        d.code_size_hint = 1024;
        d.term_stack_size_hint = 128;
        ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
        ASSERT_TRUE(dopt_set_region_from_minfo(&d, &g.m));
        ASSERT_TRUE(dopt_quad_to_dag(&d));
        ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT | DOPT_ATTR_OUTSIDE_NUMBERING), 0u)
            << c.name;
        ASSERT_TRUE(dopt_enssa_dag(&d));
        ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u) << c.name;
        set_opt_dopt(&d);
        ASSERT_TRUE(dopt_insert_assertion(&d) && dopt_analyze_loop_variable(&d)) << c.name;
        DAGnodeT *check = nullptr;
        for (uint32_t i = 0; i < d.n_cfgn; i++)
            for (uint32_t k = 0; k < d.cfgn_rpo[i]->n_dagn; k++) {
                DAGnodeT *n = d.cfgn_rpo[i]->dagn_rpo[k];
                if (n->type == DAGN_TYPE_QUAD && n->cattr != nullptr && Get_OPC(*n->cattr) == OPC_SIZECHECK)
                    check = n;
            }
        ASSERT_NE(check, nullptr) << c.name;
        ASSERT_TRUE(dopt_eliminate_check(FALSE, &d)) << c.name;
        EXPECT_EQ(check->type == DAGN_TYPE_REMOVED, c.removed) << c.name;
        EXPECT_EQ(d.attr & DOPT_ATTR_GUARD_INSTALLED, 0u) << c.name;
        dopt_free_temp(&d);
        dopt_free_perm(&d);
        dopt_free_eter(&d);
    }
}

// ---------------------------------------------------------------------------------------
// A loop nest compiled again: the inquiry run and the outer loop's versioning

// The int subset with arrays, which stand for their length only: a reference is 0x10000 plus
// the length. A failing bound check ends the run as an exception does.
struct ArrayRun {
    bool returned = false, threw = false;
    int value = 0;
};

ArrayRun run_with_arrays(const MinfoT *m)
{
    ArrayRun out;
    std::vector<int> locals(m->nlocals, 0x5a5a);
    auto val = [&](const data_unit &u) -> int {
        switch (Get_memclass_dunit(&u)) {
        case MC_LOCAL:
            EXPECT_LT(u.unit.d.data, m->nlocals);
            return u.unit.d.data < m->nlocals ? locals[u.unit.d.data] : 0;
        case MC_POS_LITERAL: return u.unit.d.data;
        case MC_NEG_LITERAL: return -(int)u.unit.d.data;
        default: ADD_FAILURE() << "operand class " << Get_memclass_dunit(&u); return 0;
        }
    };
    auto set = [&](const data_unit &u, int v) {
        if (Get_memclass_dunit(&u) == MC_LOCAL && u.unit.d.data < m->nlocals)
            locals[u.unit.d.data] = v;
        else
            ADD_FAILURE() << "destination class " << Get_memclass_dunit(&u);
    };
    auto taken = [](int cc, int x, int y) {
        uint32_t ux = (uint32_t)x, uy = (uint32_t)y;
        switch (cc) {
        case JMP_EQ: return x == y;
        case JMP_NE: return x != y;
        case JMP_LT: return x < y;
        case JMP_LE: return x <= y;
        case JMP_GT: return x > y;
        case JMP_GE: return x >= y;
        case JMP_AB: return ux > uy;
        case JMP_AE: return ux >= uy;
        case JMP_BL: return ux < uy;
        case JMP_BE: return ux <= uy;
        }
        ADD_FAILURE() << "condition " << cc;
        return false;
    };
    int b = m->bb_table[0]->fwd_entry[0];
    for (int steps = 0; steps < 20000;) {
        if (b <= 0 || b >= m->n_bb - 1)
            return out;
        const BBattrT *bb = m->bb_table[b];
        int next = bb->n_fwd_entry > 0 ? bb->fwd_entry[0] : -1;
        for (uint32_t i = 0; i < bb->n_code; i++, steps++) {
            CattrT q = bb->ca_table[i];
            const Quadruple &Q = QUAD(q);
            if (Q.tag_opc & TAG_OPC_REMOVED)
                continue;
            uint32_t shape = Q.tag_opc & 3;
            SCOPED_TRACE("opcode " + std::to_string(Get_OPC(q)) + " shape " + std::to_string(shape));
            switch (Get_OPC(q)) {
            case OPC_ICONST:
            case OPC_ILOAD:
            case OPC_ISTORE:
            case OPC_ALOAD:
            case OPC_ASTORE:
            case OPC_IMOVE:
            case OPC_AMOVE:
                if (shape != UD_NOOPRND)   // the graph's filler loads read nothing
                    set(Q.destination, val(Q.source.s.first));
                break;
            case OPC_IOP2: {
                int x = val(Q.source.s.first), y = val(Q.source.s.second);
                switch (q->u.h.idx1) {
                case OPB_ADD: set(Q.destination, (int)((uint32_t)x + (uint32_t)y)); break;
                case OPB_SUB: set(Q.destination, (int)((uint32_t)x - (uint32_t)y)); break;
                case OPB_AND: set(Q.destination, x & y); break;
                default: ADD_FAILURE() << "operation " << q->u.h.idx1;
                }
                break;
            }
            case OPC_NEWARRAY:
                set(Q.destination, 0x10000 + val(Q.source.s.first));
                break;
            case OPC_ARRAYLENGTH:
                set(Q.destination, val(Q.source.s.first) - 0x10000);
                break;
            case OPC_NULLCHECK:
                if (val(Q.source.s.first) == 0) {
                    out.threw = true;
                    return out;
                }
                break;
            case OPC_SIZECHECK:
                if ((uint32_t)val(Q.source.s.first) >= (uint32_t)val(Q.source.s.second)) {
                    out.threw = true;
                    return out;
                }
                break;
            case OPC_ICMP1:
            case OPC_ICMP2:
            case OPC_ACMP1:
            case OPC_ACMP2: {
                int x = val(Q.source.s.first), y = shape == UD_DOUBLEOPRND ? val(Q.source.s.second) : 0;
                next = taken(q->u.h.idx1, x, y) ? bb->fwd_entry[1] : bb->fwd_entry[0];
                break;
            }
            case OPC_IRETURN:
                out.returned = true;
                out.value = shape == UD_SINGLEOPRND ? val(Q.source.s.first) : 0;
                return out;
            case OPC_GOTO:
                break;
            default:
                if (!(Get_OPC(q) == OPC_OTHER))
                    ADD_FAILURE() << "opcode " << Get_OPC(q);
            }
        }
        b = next;
    }
    ADD_FAILURE() << "no end";
    return out;
}

// for (r = 0; r < 3; r++) for (i = 0; i < n; i++) { a[i]; s += i; } over a = new int[5]: the
// inner loop's check holds only under n <= a.length, a guard the nest can test once per row.
// Slots: 0 i, 1 r, 2 n, 3 a, 4 len, 5 rows, 6 s, 7 lo.
//   1: r=0 n=N&0xff a=new int[5] len=a.length rows=3 s=0    2: if r >= rows goto 7    3: i=0
//   4: if i >= n goto 6    5: check i < len; s=s+i; i=i+1; goto 4    6: r=r+1; goto 2
//   7: return s
// With a start given, each row starts at lo = (START & 0xff) - 3 instead (lo=.. in 1, i=lo in 3),
// and the guard also needs lo >= 0.
constexpr int no_start = INT_MIN;

void row_nest(LoopGraph &g, int n, int start = no_start)
{
    g.m.nlocals = 8;
    g.next(1, 2);
    g.cond(2, 3, 7, JMP_GE, false, OPC_ICMP2);
    g.next(3, 4);
    g.cond(4, 5, 6, JMP_GE, false, OPC_ICMP2);
    g.go(5, 4);
    g.go(6, 2);
    g.ret(7);
    g.finish();
    put(g, 1, make_quad(g, OPC_ICONST, lv(1), {lit(0)}));
    put(g, 1, make_quad(g, OPC_IOP2, lv(2), {lit(n), lit(0xff)}, OPB_AND));
    CattrT na = make_quad(g, OPC_NEWARRAY, lv(3, TP_OBJECT), {lit(5)});
    QUAD(na).tag_opc = (uint16_t)UD_SINGLEOPRND;
    put(g, 1, na);
    put(g, 1, make_quad(g, OPC_ARRAYLENGTH, lv(4), {lv(3, TP_OBJECT)}));
    put(g, 1, make_quad(g, OPC_ICONST, lv(5), {lit(3)}));
    put(g, 1, make_quad(g, OPC_ICONST, lv(6), {lit(0)}));
    auto compare = [&g](int b, data_unit x, data_unit y) {
        BBattrT *bb = g.bb(b);
        CattrT q = bb->ca_table[bb->n_code - 1];
        QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_DOUBLEOPRND);
        QUAD(q).source.s.first = x;
        QUAD(q).source.s.second = y;
    };
    compare(2, lv(1), lv(5));
    if (start == no_start) {
        put(g, 3, make_quad(g, OPC_ICONST, lv(0), {lit(0)}));
    } else {
        put(g, 1, make_quad(g, OPC_IOP2, lv(7), {lit(start), lit(0xff)}, OPB_AND));
        put(g, 1, make_quad(g, OPC_IOP2, lv(7), {lv(7), lit(3)}, OPB_SUB));
        put(g, 3, make_quad(g, OPC_IMOVE, lv(0), {lv(7)}));
    }
    compare(4, lv(0), lv(2));
    CattrT chk = make_quad(g, OPC_SIZECHECK, data_unit{}, {lv(0), lv(4)});
    QUAD(chk).tag_opc = (uint16_t)UD_DOUBLEOPRND;
    put(g, 5, chk);
    put(g, 5, make_quad(g, OPC_IOP2, lv(6), {lv(6), lv(0)}, OPB_ADD));
    put(g, 5, make_quad(g, OPC_IOP2, lv(0), {lv(0), lit(1)}, OPB_ADD));
    put(g, 6, make_quad(g, OPC_IOP2, lv(1), {lv(1), lit(1)}, OPB_ADD));
    BBattrT *bb = g.bb(7);
    CattrT q = bb->ca_table[bb->n_code - 1];
    QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
    QUAD(q).source.s.first = lv(6);
}

int checks_in(const MinfoT *m)
{
    int n = 0;
    for (int b = 1; b < m->n_bb - 1; b++)
        for (uint32_t i = 0; i < m->bb_table[b]->n_code; i++) {
            CattrT q = m->bb_table[b]->ca_table[i];
            if (Get_OPC(q) == OPC_SIZECHECK && !(QUAD(q).tag_opc & TAG_OPC_REMOVED))
                n++;
        }
    return n;
}

// Compiled again (no first-compilation mark), the nest goes the inquiry way: the inquiry run
// marks the inner loop as needing a guard, the outer loop gets a rare copy behind a test that
// never branches, and the normal run guards the inner loop, failing into the copy of the whole
// nest. A first compilation guards the inner loop alone. Either way the method computes what
// it did, throwing where it did, and every step of the driver succeeds.
TEST_F(dopt_check, ANestCompiledAgainVersionsItsOuterLoopFirst)
{
    std::map<int, int> blocks_again;
    for (bool again : {true, false}) {
        SCOPED_TRACE(again ? "compiled again" : "first compilation");
        // the passes one by one up to the normal run, to see the marks
        {
            LoopGraph g(7);
            row_nest(g, 4);
            if (!again)
                g.cr._cmp_attr |= CMPATTR_first_compilation;
            DoptT d;
            init_dopt(&d, &g.m);
            d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
            d.code_size_hint = 1024;
            d.term_stack_size_hint = 128;
            ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
            ASSERT_TRUE(dopt_set_region_from_minfo(&d, &g.m));
            ASSERT_TRUE(dopt_quad_to_dag(&d));
            ASSERT_TRUE(dopt_enssa_dag(&d));
            ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
            set_opt_dopt(&d);
            ASSERT_TRUE(dopt_insert_assertion(&d) && dopt_analyze_loop_variable(&d));
            ASSERT_EQ(d.n_itvl_btmup, 2u);
            PDGitvlT *inner = d.itvl_btmup[0]->level == 0 ? d.itvl_btmup[0] : d.itvl_btmup[1];
            PDGitvlT *outer = inner->parent;
            ASSERT_NE(outer, nullptr);
            if (again) {
                ASSERT_TRUE(dopt_eliminate_check(TRUE, &d));
                EXPECT_TRUE(inner->attr & ITVL_ATTR_NEEDS_GUARD);
                EXPECT_TRUE(d.attr & DOPT_ATTR_REGENERATE);
                EXPECT_EQ(d.attr & DOPT_ATTR_GUARD_INSTALLED, 0u);
            }
            uint32_t blocks = d.n_cfgn;
            ASSERT_TRUE(dopt_validate_outer(&d));
            EXPECT_EQ((outer->attr & ITVL_ATTR_OUTER_VERSION) != 0, again);
            EXPECT_EQ(outer->header->clone != nullptr, again);
            if (d.attr & DOPT_ATTR_REGENERATE)
                ASSERT_TRUE(dopt_regenerate_pdg(&d) && dopt_insert_assertion(&d) && dopt_analyze_loop_variable(&d));
            // the rare copy of the nest: its two loops and at least as many blocks again
            EXPECT_EQ(d.n_itvl_btmup, again ? 4u : 2u);
            if (again)
                EXPECT_GE(d.n_cfgn, blocks + 5);   // the outer loop's five blocks copied
            ASSERT_TRUE(dopt_eliminate_check(FALSE, &d));
            EXPECT_TRUE(d.attr & DOPT_ATTR_GUARD_INSTALLED);
            dopt_free_temp(&d);
            dopt_free_perm(&d);
            dopt_free_eter(&d);
        }
        // the whole sequence, against the method as written
        for (int start : {no_start, 0, 3, 5})
        for (int n : {0, 3, 5, 6, 200}) {
            SCOPED_TRACE("n " + std::to_string(n) + " start " + std::to_string(start));
            LoopGraph g(7);
            row_nest(g, n, start);
            if (!again)
                g.cr._cmp_attr |= CMPATTR_first_compilation;
            ArrayRun before = run_with_arrays(&g.m);
            ASSERT_TRUE(before.returned || before.threw);
            // by hand: rows from lo up to n in an array of 5
            int lo = start == no_start ? 0 : start - 3, sum = 0;
            for (int i = lo; i < n; i++)
                sum += i;
            EXPECT_EQ(before.threw, lo < n && (lo < 0 || n > 5));
            if (!before.threw)
                EXPECT_EQ(before.value, 3 * sum);
            use_options(g, "NALL;NQCLASSFLOW;NBCOPT{none}{none};NDOPT{none}{none};NSHRINKLVAR{none}{none};"
                           "NDOPT_SCHEDULE");
            DoptT d;
            init_dopt(&d, &g.m);
            d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
            d.code_size_hint = 1024;
            d.term_stack_size_hint = 128;
            ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
            ASSERT_TRUE(dopt_set_region_from_minfo(&d, &g.m));
            ASSERT_TRUE(dopt_quad_to_dag(&d));
            ASSERT_TRUE(dopt_enssa_dag(&d));
            ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
            ASSERT_TRUE(do_dag_optimization(&d));
            ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);   // no step declined the method
            ASSERT_TRUE(dopt_dag_to_quad(&d));
            EXPECT_TRUE(d.attr & DOPT_ATTR_GUARD_INSTALLED);
            dopt_free_temp(&d);
            dopt_free_perm(&d);
            dopt_free_eter(&d);
            g.expect_consistent_graph();
            // the checked copy stays for the rows the guard turns away: the whole nest's copy
            // when compiled again, the inner loop's on a first compilation
            EXPECT_EQ(checks_in(&g.m), 1);
            if (again)
                blocks_again[n * 1000 + start] = g.m.n_bb;
            else
                EXPECT_GT(blocks_again[n * 1000 + start], g.m.n_bb);
            ArrayRun after = run_with_arrays(&g.m);
            EXPECT_EQ(after.threw, before.threw);
            EXPECT_EQ(after.returned, before.returned);
            if (before.returned)
                EXPECT_EQ(after.value, before.value);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Array-load reuse and what stops it

// x = a[i]; <between>; y = a[i] in a loop: the second load becomes a copy of the first only when
// nothing between them may make the element read differently. A monitor enter or exit (another
// thread may have written the element and released the lock), a volatile read (it orders later
// reads after another thread's writes), a read of an unresolved field (it may be volatile) and a
// store to an unresolved field or static (resolving it may run a class initialiser, which may
// write the element: `class C { static int f; static { arr[0] = 42; } }`, x = arr[0]; C.f = 1;
// y = arr[0] gives y = 42 in one thread) keep the second load. A plain read of a resolved field,
// nothing, or a resolved store to a field, even a volatile one, does not: a plain read after a
// volatile write may read what it read before the write (nothing orders it after the write).
// That is, x = a[i]; v = i; y = a[i] with volatile v may leave y == x. A call (the callee may
// store into the array) and an allocation (its class initialiser may) keep both loads too.
//   1: i=0 n=20 a=new int[10] o=a   2: if i >= n goto 4   3: x=a[i] <between> y=a[i] i++ goto 2   4: return
TEST_F(dopt_check, LoadReuseStopsAtOrderingPoints)
{
    enum Between {
        nothing, plain_field, volatile_field, unresolved_field, monitor_enter, monitor_exit,
        plain_store, volatile_store, unresolved_store, unresolved_static_store, a_call, an_allocation
    };
    struct Case {
        const char *name;
        Between between;
        int loads_left;
    };
    const Case cases[] = {
        {"nothing between", nothing, 1},
        {"a plain field read", plain_field, 1},
        {"a volatile field read", volatile_field, 2},
        {"an unresolved field read", unresolved_field, 2},
        {"a monitor enter", monitor_enter, 2},
        {"a monitor exit", monitor_exit, 2},
        {"a plain field store", plain_store, 1},
        {"a volatile field store", volatile_store, 1},
        {"an unresolved field store", unresolved_store, 2},
        {"an unresolved static store", unresolved_static_store, 2},
        {"a call", a_call, 2},
        {"an allocation", an_allocation, 2},
    };
    for (const Case &c : cases) {
        LoopGraph g(4);
        g.m.nlocals = 8;
        g.next(1, 2);
        g.cond(2, 3, 4, JMP_GE, false, OPC_ICMP2);
        g.go(3, 2);
        g.ret(4);
        g.finish();
        // 0: i   2: n = 20   3: a   5: x   6: y   7: field value
        put(g, 1, make_quad(g, OPC_ICONST, lv(0), {lit(0)}));
        put(g, 1, make_quad(g, OPC_ICONST, lv(2), {lit(20)}));
        CattrT na = make_quad(g, OPC_NEWARRAY, lv(3, TP_OBJECT), {lit(10)});
        QUAD(na).tag_opc = (uint16_t)UD_SINGLEOPRND;
        put(g, 1, na);
        {
            BBattrT *bb = g.bb(2);
            CattrT q = bb->ca_table[bb->n_code - 1];
            QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_DOUBLEOPRND);
            QUAD(q).source.s.first = lv(0);
            QUAD(q).source.s.second = lv(2);
        }
        CattrT first = make_quad(g, OPC_IALOAD, lv(5), {lv(3, TP_OBJECT), lv(0)});
        QUAD(first).tag_opc = (uint16_t)UD_DOUBLEOPRND;
        put(g, 3, first);
        FieldBlock *fb = static_cast<FieldBlock *>(jit_wmem_alloc(TRUE, g.m.wsid, sizeof(FieldBlock)));
        memset(fb, 0, sizeof *fb);
        fb->offset = 4;
        CattrT mid = nullptr;
        switch (c.between) {
        case nothing:
            break;
        case plain_field:
        case volatile_field:
        case unresolved_field:
            mid = make_quad(g, OPC_IGETFIELD, lv(7), {lv(3, TP_OBJECT)});
            QUAD(mid).tag_opc = (uint16_t)UD_SINGLEOPRND;
            mid->u2.fb = fb;
            if (c.between == volatile_field)
                fb->access = ACC_VOLATILE;
            if (c.between == unresolved_field)
                mid->attr |= CATTR_UNRESOLVED;
            break;
        case monitor_enter:
        case monitor_exit:
            mid = make_quad(g, c.between == monitor_enter ? OPC_SYNCENTER : OPC_SYNCEXIT, data_unit{},
                            {lv(3, TP_OBJECT)});
            QUAD(mid).tag_opc = (uint16_t)UD_SINGLEOPRND;
            break;
        case plain_store:
        case volatile_store:
        case unresolved_store:
            mid = make_quad(g, OPC_IPUTFIELD, data_unit{}, {lv(3, TP_OBJECT), lv(0)});
            QUAD(mid).tag_opc = (uint16_t)UD_DOUBLEOPRND;
            mid->u2.fb = fb;
            if (c.between == volatile_store)
                fb->access = ACC_VOLATILE;
            if (c.between == unresolved_store)
                mid->attr |= CATTR_UNRESOLVED;
            break;
        case unresolved_static_store:
            mid = make_quad(g, OPC_IPUTSTATIC, data_unit{}, {lv(0)});
            QUAD(mid).tag_opc = (uint16_t)UD_SINGLEOPRND;
            mid->u2.fb = fb;
            mid->attr |= CATTR_UNRESOLVED;
            break;
        case a_call:
            // the callee may store into the array
            mid = make_quad(g, OPC_VINVOKE, data_unit{}, {});
            QUAD(mid).tag_opc = (uint16_t)UD_MULTIPLEOPRND;
            break;
        case an_allocation:
            // a new object may run a class initialiser, which may store into the array
            mid = make_quad(g, OPC_NEW, lv(7, TP_OBJECT), {});
            QUAD(mid).tag_opc = (uint16_t)UD_NOOPRND;
            break;
        }
        if (mid != nullptr)
            put(g, 3, mid);
        CattrT second = make_quad(g, OPC_IALOAD, lv(6), {lv(3, TP_OBJECT), lv(0)});
        QUAD(second).tag_opc = (uint16_t)UD_DOUBLEOPRND;
        put(g, 3, second);
        put(g, 3, make_quad(g, OPC_IOP2, lv(0), {lv(0), lit(1)}, OPB_ADD));
        {
            BBattrT *bb = g.bb(4);
            CattrT q = bb->ca_table[bb->n_code - 1];
            QUAD(q).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
            QUAD(q).source.s.first = lv(0);
        }
        DoptT d;
        init_dopt(&d, &g.m);
        d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
        d.code_size_hint = 1024;
        d.term_stack_size_hint = 128;
        ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
        ASSERT_TRUE(dopt_set_region_from_minfo(&d, &g.m));
        ASSERT_TRUE(dopt_quad_to_dag(&d));
        ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT | DOPT_ATTR_OUTSIDE_NUMBERING), 0u)
            << c.name;
        ASSERT_TRUE(dopt_enssa_dag(&d));
        ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u) << c.name;
        set_opt_dopt(&d);
        ASSERT_TRUE(dopt_insert_assertion(&d) && dopt_analyze_loop_variable(&d)) << c.name;
        auto loads = [&d]() {
            int n = 0;
            for (uint32_t i = 0; i < d.n_cfgn; i++)
                for (uint32_t k = 0; k < d.cfgn_rpo[i]->n_dagn; k++) {
                    DAGnodeT *x = d.cfgn_rpo[i]->dagn_rpo[k];
                    if (x->type == DAGN_TYPE_QUAD && x->cattr != nullptr && *x->cattr != nullptr &&
                        Get_OPC(*x->cattr) == OPC_IALOAD)
                        n++;
                }
            return n;
        };
        ASSERT_EQ(loads(), 2) << c.name;
        ASSERT_TRUE(dopt_eliminate_array_access(&d)) << c.name;
        EXPECT_EQ(loads(), c.loads_left) << c.name;
        EXPECT_EQ((d.attr & DOPT_ATTR_LOAD_REUSED) != 0, c.loads_left == 1) << c.name;
        dopt_free_temp(&d);
        dopt_free_perm(&d);
        dopt_free_eter(&d);
    }
}

} // namespace
