// Nested do-loop reform on hand-built graphs: a header with latches one inside the other becomes
// a nest of loops with one back edge each; the shapes the rewrite must leave alone stay as they
// were.
#include <map>
#include <string>

#include "dopt.h"
#include "dopt_fixture.h"
#include "jit_jump_conditions.h"

namespace {

class dopt_reform : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        jit_quadruple_initialize();
    }
};

PDGnodeT *node_of(DoptT &d, BBattrT *bb)
{
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        if (d.cfgn_rpo[i]->bbattr == bb)
            return d.cfgn_rpo[i];
    return nullptr;
}

int n_links(const PDGlinkT *l)
{
    int n = 0;
    for (; l != nullptr; l = l->next)
        n++;
    return n;
}

// The single successor of `from` along a link with the given backward bit, or null.
PDGnodeT *succ(PDGnodeT *from, bool backward)
{
    PDGnodeT *to = nullptr;
    for (PDGlinkT *l = from->cf_succ; l != nullptr; l = l->next)
        if (((l->attr & PDGL_ATTR_BACKWARD) != 0) == backward)
            to = l->to;
    return to;
}

void prepare(DoptT &d, Prog &p)
{
    start(d, &p.g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    set_opt_dopt(&d);
}

// 1: i=0    2: i=i+1    3: if i < 2 goto 2    4: if i < 5 goto 2    5: if i < 9 goto 2    6: return i
// (latches 3, 4 and 5 each dominate the next; with one more latch test at 5 when `three`)
void latches(Prog &p, bool three)
{
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.next(2, 3);
    g.cond(3, 4, 2, JMP_LT, false, OPC_ICMP2);
    if (three) {
        g.cond(4, 5, 2, JMP_LT, false, OPC_ICMP2);
        g.cond(5, 6, 2, JMP_LT, false, OPC_ICMP2);
        g.ret(6);
    } else {
        g.cond(4, 5, 2, JMP_LT, false, OPC_ICMP2);
        g.next(5, 6);
        g.ret(6);
    }
    g.finish();
    p.iconst(1, 0, 0);
    p.op(2, 0, lv(0), OPB_ADD, lit(1));
    p.compare(3, lv(0), lit(2));
    p.compare(4, lv(0), lit(5));
    if (three)
        p.compare(5, lv(0), lit(9));
    p.returns(6, lv(0));
}

TEST_F(dopt_reform, ThreeNestedLatchesBecomeThreeLoopsWithTwoPads)
{
    Prog p(6, 1);
    latches(p, true);
    DoptT d;
    prepare(d, p);
    if (HasFatalFailure())
        return;
    PDGnodeT *E = node_of(d, p.g.bb(1)), *H = node_of(d, p.g.bb(2)), *L1 = node_of(d, p.g.bb(3)),
             *L2 = node_of(d, p.g.bb(4)), *L3 = node_of(d, p.g.bb(5));
    ASSERT_EQ(n_links(H->cf_pred), 4);
    uint32_t before = d.n_pdgn;
    ASSERT_TRUE(dopt_reform_nested_do_loop(&d));
    EXPECT_TRUE(d.attr & DOPT_ATTR_REGENERATE);
    EXPECT_EQ(d.n_pdgn, before + 2);
    // E -> P3 -> P2 -> H; L1 -> H, L2 -> P2, L3 -> P3 backward
    PDGnodeT *P3 = succ(E, false);
    ASSERT_NE(P3, nullptr);
    PDGnodeT *P2 = succ(P3, false);
    ASSERT_NE(P2, nullptr);
    EXPECT_EQ(succ(P2, false), H);
    EXPECT_EQ(succ(L1, true), H);
    EXPECT_EQ(succ(L2, true), P2);
    EXPECT_EQ(succ(L3, true), P3);
    EXPECT_EQ(n_links(P2->cf_pred), 2);
    EXPECT_EQ(n_links(P3->cf_pred), 2);
    EXPECT_EQ(n_links(H->cf_pred), 2);
    EXPECT_EQ(n_links(P2->cf_succ), 1);
    EXPECT_EQ(n_links(P3->cf_succ), 1);
    EXPECT_EQ(P2->n_dagn, 0u);
    finish(d);
}

TEST_F(dopt_reform, TheWholeDriverKeepsTheResultAndLeavesANestOfThreeLoops)
{
    Prog p(6, 1);
    latches(p, true);
    // worked by hand: i climbs to 2, then 5, then 9
    ASSERT_EQ(interpret(&p.g.m).value, 9);
    use_options(p.g, "NALL;NQCLASSFLOW;NBCOPT{none}{none};NDOPT{none}{none};NSHRINKLVAR{none}{none};NDOPT_SIMPLIFY;"
                     "NDOPT_INDUCTION;NDOPT_COMMON;NDOPT_VERSION;NDOPT_TPREMOVE");
    for (int bit : {41, 42, 44})
        p.g.cr._compileOptionMask[bit / 32] |= 1u << (bit % 32);
    BBattrT **table = p.g.m.bb_table;
    ASSERT_TRUE(dag_optimization_driver(&p.g.m));
    ASSERT_NE(p.g.m.bb_table, table) << "the method was not rewritten";
    p.g.expect_consistent_graph();
    EXPECT_EQ(interpret(&p.g.m, -77).value, 9);
    // one nest of three loops, one inside the other, headed by the two pads and the old header
    EXPECT_NE(p.g.loops().find("nest_level=3"), std::string::npos) << p.g.shape() << "\n" << p.g.loops();
}

TEST_F(dopt_reform, ShapesThatAreNotNestedDoLoopsStayAsTheyWere)
{
    // one latch
    {
        Prog p(4, 1);
        LoopGraph &g = p.g;
        g.next(1, 2);
        g.next(2, 3);
        g.cond(3, 4, 2, JMP_LT, false, OPC_ICMP2);
        g.ret(4);
        g.finish();
        p.iconst(1, 0, 0);
        p.op(2, 0, lv(0), OPB_ADD, lit(1));
        p.compare(3, lv(0), lit(4));
        p.returns(4, lv(0));
        DoptT d;
        prepare(d, p);
        if (HasFatalFailure())
            return;
        uint32_t before = d.n_pdgn;
        ASSERT_TRUE(dopt_reform_nested_do_loop(&d));
        EXPECT_FALSE(d.attr & DOPT_ATTR_REGENERATE);
        EXPECT_EQ(d.n_pdgn, before);
        finish(d);
    }
    // two latches on either side of a choice: neither dominates the other
    //   1: i=0   2: i=i+1; if i < 3 goto 4   3: if i < 7 goto 2 (else 5)   4: if i < 9 goto 2 (else 5)
    //   5: return i
    {
        Prog p(5, 1);
        LoopGraph &g = p.g;
        g.next(1, 2);
        g.cond(2, 3, 4, JMP_LT, false, OPC_ICMP2);
        g.cond(3, 5, 2, JMP_LT, false, OPC_ICMP2);
        g.cond(4, 5, 2, JMP_LT, false, OPC_ICMP2);
        g.ret(5);
        g.finish();
        p.iconst(1, 0, 0);
        p.op(2, 0, lv(0), OPB_ADD, lit(1));
        p.compare(2, lv(0), lit(3));
        p.compare(3, lv(0), lit(7));
        p.compare(4, lv(0), lit(9));
        p.returns(5, lv(0));
        DoptT d;
        prepare(d, p);
        if (HasFatalFailure())
            return;
        uint32_t before = d.n_pdgn;
        ASSERT_TRUE(dopt_reform_nested_do_loop(&d));
        EXPECT_FALSE(d.attr & DOPT_ATTR_REGENERATE);
        EXPECT_EQ(d.n_pdgn, before);
        finish(d);
    }
    // the options exclude the loop (rare): its work marks are clear
    {
        Prog p(6, 1);
        latches(p, true);
        DoptT d;
        start(d, &p.g.m);
        ASSERT_TRUE(dopt_quad_to_dag(&d));
        uint32_t before = d.n_pdgn;
        ASSERT_TRUE(dopt_reform_nested_do_loop(&d));
        EXPECT_EQ(d.n_pdgn, before);
        finish(d);
    }
}

} // namespace
