// Local slots in the value DAG: the links made from the quadruples (merges at loop headers and
// joins, loop-carried sources, the give-ups), single assignment in and out, packing and the
// dense renumbering, and the whole driver on small int programs whose results a reference
// interpreter of the quadruples gives before and after.
#include <functional>
#include <map>
#include <random>
#include <set>

#include "dopt.h"
#include "dopt_fixture.h"

namespace {

const char *sequence_options =
    "NALL;NQCLASSFLOW;NBCOPT{none}{none};NDOPT{none}{none};NSHRINKLVAR{none}{none};NDOPT_SIMPLIFY;NDOPT_INDUCTION;"
    "NDOPT_COMMON;NDOPT_VERSION;NDOPT_REFORM;NDOPT_TPREMOVE";

class dopt_rename : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        jit_quadruple_initialize();
    }
    // The options of the sequence with its transformations off; the per-method bits of the
    // compile request are set as the compiler sets them from the same names.
    void with_sequence_options(LoopGraph &g)
    {
        use_options(g, sequence_options);
        for (int bit : {41, 42, 43, 44})
            g.cr._compileOptionMask[bit / 32] |= 1u << (bit % 32);
    }
};

// Fibonacci by a swap in a loop: x, y = y, x + y while i < n.
//   1: x=0 y=1 i=0 n=10          2: if i >= n goto 4
//   3: t=x+y x=y+0 y=t i=i+1; goto 2      4: return x
void fib(Prog &p)
{
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_GE);
    g.go(3, 2);
    g.ret(4);
    g.finish();
    p.iconst(1, 0, 0);
    p.iconst(1, 1, 1);
    p.iconst(1, 2, 0);
    p.iconst(1, 3, 10);
    p.compare(2, lv(2), lv(3));
    p.op(3, 4, lv(0), OPB_ADD, lv(1));
    p.op(3, 0, lv(1), OPB_ADD, lit(0));
    p.op(3, 1, lv(4), OPB_ADD, lit(0));
    p.op(3, 2, lv(2), OPB_ADD, lit(1));
    p.returns(4, lv(0));
}

// Two definitions of one slot in a block, a diamond redefining another, a join reading both.
//   1: a=5 b=7 c=a*b a=c-b; if a < b goto 3      2: b=a+1; goto 4
//   3: b=a-1                                      4: r=b+a; return r
void diamond(Prog &p)
{
    LoopGraph &g = p.g;
    g.cond(1, 2, 3, JMP_LT);
    g.go(2, 4);
    g.next(3, 4);
    g.ret(4);
    g.finish();
    p.iconst(1, 0, 5);
    p.iconst(1, 1, 7);
    p.op(1, 2, lv(0), OPB_MUL, lv(1));
    p.op(1, 0, lv(2), OPB_SUB, lv(1));
    p.compare(1, lv(0), lv(1));
    p.op(2, 1, lv(0), OPB_ADD, lit(1));
    p.op(3, 1, lv(0), OPB_SUB, lit(1));
    p.op(4, 5, lv(1), OPB_ADD, lv(0));
    p.returns(4, lv(5));
}

// Nested loops: s += i * j for i, j < 4 and 3.
//   1: s=0 i=0          2: if i >= 4 goto 6      3: j=0
//   4: if j >= 3 goto 5 else (fall) 7            7: t=i*j s=s+t j=j+1; goto 4
//   5: i=i+1; goto 2    6: return s
void nested(Prog &p)
{
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.cond(2, 3, 6, JMP_GE);
    g.next(3, 4);
    g.cond(4, 7, 5, JMP_GE);
    g.go(5, 2);
    g.ret(6);
    g.go(7, 4);
    g.finish();
    p.iconst(1, 0, 0);
    p.iconst(1, 1, 0);
    p.compare(2, lv(1), lit(4));
    p.iconst(3, 2, 0);
    p.compare(4, lv(2), lit(3));
    p.op(7, 3, lv(1), OPB_MUL, lv(2));
    p.op(7, 0, lv(0), OPB_ADD, lv(3));
    p.op(7, 2, lv(2), OPB_ADD, lit(1));
    p.op(5, 1, lv(1), OPB_ADD, lit(1));
    p.returns(6, lv(0));
}

struct Case {
    const char *name;
    void (*build)(Prog &);
    int nlocals;
    int expected;   // worked by hand
};

const Case cases[] = {
    {"fib", fib, 5, 55},
    {"diamond", diamond, 6, 29 + 28},   // a = 35 - 7 = 28, not below 7: b = 29, r = b + a
    {"nested", nested, 4, (0 + 1 + 2 + 3) * (0 + 1 + 2)},
};

// ---------------------------------------------------------------------------------------
// Links

TEST_F(dopt_rename, LoopHeaderMergesTakeTheLatchDefinitionOverTheBackEdge)
{
    Prog p(4, 5);
    fib(p);
    DoptT d;
    start(d, &p.g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT), 0u);
    PDGnodeT *header = nullptr;
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        if (d.cfgn_rpo[i]->bbattr == p.g.bb(2))
            header = d.cfgn_rpo[i];
    ASSERT_NE(header, nullptr);
    // x, y and i are redefined in the loop and live at its header; n is not redefined and t is
    // not live there
    std::set<uint32_t> merged;
    for (uint32_t k = 0; k < header->n_dagn; k++) {
        DAGnodeT *n = header->dagn_rpo[k];
        if (n->type != DAGN_TYPE_MERGE)
            continue;
        merged.insert(n->dst[0].info.idx);
        ASSERT_EQ(n->n_src, 2u);
        int backward = 0, forward = 0;
        for (uint32_t s = 0; s < n->n_src; s++) {
            ASSERT_NE(n->src[s].pred, nullptr);
            DAGlinkT *l = n->src[s].pred;
            EXPECT_EQ(l->next, nullptr);
            EXPECT_EQ(l->to->info.idx, n->dst[0].info.idx);
            if (l->attr & DAGL_ATTR_BACKWARD) {
                backward++;
                EXPECT_EQ(l->to->dagn->pdgn->bbattr, p.g.bb(3));
            } else {
                forward++;
                EXPECT_EQ(l->to->dagn->pdgn->bbattr, p.g.bb(1));
            }
        }
        EXPECT_EQ(backward, 1);
        EXPECT_EQ(forward, 1);
    }
    EXPECT_EQ(merged, (std::set<uint32_t>{0, 1, 2}));
    // the compare reads i from the merge and n from block 1
    DAGnodeT *cmp = header->dagn_rpo[header->n_dagn - 1];
    ASSERT_EQ(cmp->n_src, 2u);
    EXPECT_EQ(cmp->src[0].pred->to->dagn->type, DAGN_TYPE_MERGE);
    EXPECT_EQ(cmp->src[1].pred->to->dagn->pdgn->bbattr, p.g.bb(1));
    finish(d);
}

TEST_F(dopt_rename, MissingDefinitionsAndLongIntMixesGiveTheMethodUp)
{
    // 1: if a < b goto 3    2: v=1; goto 4    3: if a < b goto 5 (else 4)    5: v=2 (falls into 4)
    // 4: return v -- the path 1-3-4 brings no definition of v to the merge at 4
    {
        Prog p(5, 3);
        LoopGraph &g = p.g;
        g.cond(1, 2, 3, JMP_LT);
        g.go(2, 4);
        g.cond(3, 4, 5, JMP_LT);
        g.next(5, 4);
        g.ret(4);
        g.finish();
        p.iconst(1, 0, 1);
        p.iconst(1, 1, 2);
        p.compare(1, lv(0), lv(1));
        p.compare(3, lv(0), lv(1));
        p.iconst(2, 2, 1);
        p.iconst(5, 2, 2);
        p.returns(4, lv(2));
        DoptT d;
        start(d, &p.g.m);
        ASSERT_TRUE(dopt_quad_to_dag(&d));
        EXPECT_TRUE(d.attr & DOPT_ATTR_NO_REACHING_DEF);
        finish(d);
        BBattrT **table = p.g.m.bb_table;
        with_sequence_options(p.g);
        ASSERT_TRUE(dag_optimization_driver(&p.g.m));
        EXPECT_EQ(p.g.m.bb_table, table);
        EXPECT_EQ(p.g.m.method_attrib & 0x40000u, 0u);
    }
    // a long constant in slots 0-1 read as an int
    {
        Prog p(1, 4);
        p.g.ret(1);
        p.g.finish();
        data_unit wide = lv(0, TP_LONG);
        data_unit lc = lit(3);
        lc.unit.tag = (uint16_t)(MC_POS_LITERAL | (TP_LONG << 4));
        p.put(1, p.quad(OPC_LCONST, wide, {lc}));
        p.op(1, 3, lv(0), OPB_ADD, lit(1));
        p.returns(1, lv(3));
        DoptT d;
        start(d, &p.g.m);
        ASSERT_TRUE(dopt_quad_to_dag(&d));
        EXPECT_TRUE(d.attr & DOPT_ATTR_LONG_INT_CONFLICT);
        finish(d);
    }
}

// ---------------------------------------------------------------------------------------
// Single assignment

struct Def {
    DAGargT *arg;
    DAGnodeT *node;
};

std::vector<DAGnodeT *> all_nodes(DoptT &d)
{
    std::vector<DAGnodeT *> v;
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        for (uint32_t k = 0; k < d.cfgn_rpo[i]->n_dagn; k++)
            v.push_back(d.cfgn_rpo[i]->dagn_rpo[k]);
    return v;
}

// Every use with a definition has exactly one, of its own slot.
void expect_uses_name_their_definition(DoptT &d, const char *name)
{
    for (DAGnodeT *n : all_nodes(d))
        for (uint32_t s = 0; s < n->n_src; s++) {
            DAGargT *a = &n->src[s];
            if (!is_local_var_darg(a) || a->pred == nullptr)
                continue;
            uint32_t flows = 0;
            for (DAGlinkT *l = a->pred; l != nullptr; l = l->next)
                if (l->type == DAGL_TYPE_FLOW) {
                    flows++;
                    EXPECT_EQ(l->to->info.idx, a->info.idx) << name;
                }
            EXPECT_EQ(flows, 1u) << name;
        }
}

TEST_F(dopt_rename, InSingleAssignmentEverySlotHasOneWriterAndOutOfItMergesNameTheirSlot)
{
    for (const Case &c : cases) {
        Prog p(7, (uint16_t)c.nlocals);
        c.build(p);
        DoptT d;
        start(d, &p.g.m);
        ASSERT_TRUE(dopt_quad_to_dag(&d)) << c.name;
        ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT), 0u) << c.name;
        uint32_t before = p.g.m.nlocals;
        ASSERT_TRUE(dopt_enssa_dag(&d)) << c.name;
        ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u) << c.name;
        EXPECT_TRUE(d.attr & DOPT_ATTR_IN_SSA);
        std::map<uint32_t, int> writers;
        for (DAGnodeT *n : all_nodes(d))
            for (uint32_t k = 0; k < n->n_dst; k++)
                if (is_local_var_darg(&n->dst[k])) {
                    writers[n->dst[k].info.idx]++;
                    EXPECT_GE(n->dst[k].info.idx, before) << c.name;   // a fresh slot each
                }
        for (auto &w : writers)
            EXPECT_EQ(w.second, 1) << c.name << " slot " << w.first;
        expect_uses_name_their_definition(d, c.name);
        ASSERT_TRUE(dopt_dessa_dag(&d)) << c.name;
        EXPECT_FALSE(d.attr & DOPT_ATTR_IN_SSA);
        int merges = 0;
        for (DAGnodeT *n : all_nodes(d)) {
            if (n->type != DAGN_TYPE_MERGE)
                continue;
            merges++;
            for (uint32_t s = 0; s < n->n_src; s++)
                EXPECT_EQ(n->src[s].info.idx, n->dst[s % n->n_dst].info.idx) << c.name;
        }
        EXPECT_GT(merges, 0) << c.name;
        expect_uses_name_their_definition(d, c.name);
        finish(d);
    }
}

TEST_F(dopt_rename, ResultsAreKeptThroughTheWholeDriver)
{
    for (const Case &c : cases) {
        Prog p(7, (uint16_t)c.nlocals);
        c.build(p);
        Outcome before = interpret(&p.g.m);
        ASSERT_TRUE(before.returned) << c.name;
        ASSERT_EQ(before.value, c.expected) << c.name;
        BBattrT **table = p.g.m.bb_table;
        with_sequence_options(p.g);
        ASSERT_TRUE(dag_optimization_driver(&p.g.m)) << c.name;
        EXPECT_NE(p.g.m.bb_table, table) << c.name << ": the method was not rewritten";
        p.g.expect_consistent_graph();
        Outcome after = interpret(&p.g.m, -77);
        EXPECT_TRUE(after.returned) << c.name;
        EXPECT_EQ(after.value, c.expected) << c.name;
        // shrinking leaves no more slots than the method had
        EXPECT_LE(p.g.m.nlocals, c.nlocals) << c.name;
    }
}

TEST_F(dopt_rename, TheWholeSequenceUnderTheDefaultOptionsKeepsTheResult)
{
    // the compiler's default options and every transformation on, scheduling included
    for (const char *options : {"NMMI2JIT;NDOPT_SCHEDULE;NCOLORQUAD", "NALL;NDOPT{none}{none}"}) {
        Prog p(7, 5);
        fib(p);
        BBattrT **table = p.g.m.bb_table;
        use_options(p.g, options);
        ASSERT_TRUE(dag_optimization_driver(&p.g.m));
        EXPECT_NE(p.g.m.bb_table, table) << options;
        p.g.expect_consistent_graph();
        EXPECT_EQ(interpret(&p.g.m).value, 55) << options;
    }
}

TEST_F(dopt_rename, RefusedRenamingsLeaveTheMethodAsItWas)
{
    // an int definition read as the first word of a long
    {
        Prog p(1, 6);
        p.g.ret(1);
        p.g.finish();
        p.iconst(1, 0, 1);
        p.iconst(1, 1, 2);
        p.put(1, p.quad(OPC_LOP2, lv(2, TP_LONG), {lv(0, TP_LONG), lv(0, TP_LONG)}, OPB_ADD));
        p.returns(1, lv(1));
        DoptT d;
        start(d, &p.g.m);
        ASSERT_TRUE(dopt_quad_to_dag(&d));
        ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT), 0u);
        EXPECT_TRUE(dopt_enssa_dag(&d));
        EXPECT_TRUE(d.attr & DOPT_ATTR_SSA_REFUSED);
        EXPECT_FALSE(d.attr & DOPT_ATTR_IN_SSA);
        finish(d);
    }
    // a loop entered from the method's start with a value no definition gives: the merge at its
    // header must keep the slot the value arrives in
    //   1: if x >= 3 goto 3    2: x = x + 2; goto 1    3: return x
    {
        Prog p(3, 1);
        p.g.cond(1, 2, 3, JMP_GE);
        p.g.go(2, 1);
        p.g.ret(3);
        p.g.finish();
        p.compare(1, lv(0), lit(3));
        p.op(2, 0, lv(0), OPB_ADD, lit(2));
        p.returns(3, lv(0));
        ASSERT_EQ(interpret(&p.g.m, -77, {0}).value, 4);
        with_sequence_options(p.g);
        ASSERT_TRUE(dag_optimization_driver(&p.g.m));
        EXPECT_EQ(p.g.m.nlocals, 1);
        EXPECT_EQ(interpret(&p.g.m, -77, {0}).value, 4);
    }
}

// ---------------------------------------------------------------------------------------
// Shrinking

TEST_F(dopt_rename, ShrinkKeepsWrittenArgumentSlotsAndPacksTheRestAboveThem)
{
    // two argument slots, both written; the other slots in use are 7 and 9
    Prog p(1, 10);
    p.g.mb.args_size = 2;
    p.g.ret(1);
    p.g.finish();
    p.iconst(1, 0, 3);
    p.iconst(1, 1, 4);
    p.op(1, 7, lv(0), OPB_MUL, lv(1));
    p.op(1, 9, lv(7), OPB_SUB, lv(0));
    p.returns(1, lv(9));
    DoptT d;
    start(d, &p.g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_TRUE(dopt_shrink_dag(&d, FALSE, TRUE));
    EXPECT_EQ(p.g.m.nlocals, 4);
    std::vector<uint32_t> dsts;
    for (DAGnodeT *n : all_nodes(d))
        for (uint32_t k = 0; k < n->n_dst; k++)
            dsts.push_back(n->dst[k].info.idx);
    EXPECT_EQ(dsts, (std::vector<uint32_t>{0, 1, 2, 3}));
    ASSERT_TRUE(dopt_dag_to_quad(&d));
    finish(d);
    EXPECT_EQ(interpret(&p.g.m).value, 9);
}

TEST_F(dopt_rename, PackingGivesADefinitionTheSlotOfAnOperandItReadsLast)
{
    // t1 = a + b; t2 = t1 * 4; t3 = a - t2: b dies at t1, t1 at t2, a and t2 at t3; each node's
    // reads give their slots back before its definition takes one
    Prog p(1, 8);
    p.g.ret(1);
    p.g.finish();
    p.iconst(1, 0, 2);
    p.iconst(1, 1, 3);
    p.op(1, 4, lv(0), OPB_ADD, lv(1));
    p.op(1, 5, lv(4), OPB_MUL, lit(4));
    p.op(1, 6, lv(0), OPB_SUB, lv(5));
    p.returns(1, lv(6));
    DoptT d;
    start(d, &p.g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_TRUE(dopt_enssa_dag(&d));
    ASSERT_TRUE(dopt_dessa_dag(&d));
    ASSERT_TRUE(dopt_shrink_dag(&d, TRUE, FALSE));
    std::vector<uint32_t> slot;   // a, b, t1, t2, t3
    for (DAGnodeT *n : all_nodes(d))
        if (n->n_dst > 0)
            slot.push_back(n->dst[0].info.idx);
    ASSERT_EQ(slot.size(), 5u);
    // worked by hand: t1 takes the slot b left at t1 itself, t2 the one t1 left; at t3 both a
    // and t2 die, t2's slot given back first, so t3 takes the slot of its first operand a
    EXPECT_EQ(slot[2], slot[1]);
    EXPECT_EQ(slot[3], slot[2]);
    EXPECT_EQ(slot[4], slot[0]);
    // a is read again by t3: its slot is not handed out before
    EXPECT_NE(slot[0], slot[2]);
    ASSERT_TRUE(dopt_shrink_dag(&d, FALSE, TRUE));
    EXPECT_EQ(p.g.m.nlocals, 2);
    ASSERT_TRUE(dopt_dag_to_quad(&d));
    finish(d);
    EXPECT_EQ(interpret(&p.g.m).value, 2 - (2 + 3) * 4);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------
// Copies of loops and regeneration

// An edit of the graph in single assignment form, run by the driver in place of its sequence
// before the sequence itself; the edit asks for regeneration, which the sequence's first
// recovery list honours.
std::function<void(DoptT &)> graph_edit;

bool_t edited_sequence(DoptT *d)
{
    graph_edit(*d);
    EXPECT_TRUE(d->attr & DOPT_ATTR_REGENERATE);
    bool_t ok = do_dag_optimization(d);
    EXPECT_FALSE(d->attr & DOPT_ATTR_REGENERATE);
    return ok;
}

struct SequenceSwap {
    DoptStepsT keep = dopt_steps;
    SequenceSwap() { dopt_steps.sequence = edited_sequence; }
    ~SequenceSwap() { dopt_steps = keep; }
};

PDGnodeT *pdgn_of(DoptT &d, BBattrT *bb)
{
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        if (d.cfgn_rpo[i]->bbattr == bb)
            return d.cfgn_rpo[i];
    return nullptr;
}

PDGitvlT *itvl_headed_by(DoptT &d, PDGnodeT *h)
{
    for (uint32_t k = 0; k < d.n_itvl_btmup; k++)
        if (d.itvl_btmup[k]->header == h)
            return d.itvl_btmup[k];
    return nullptr;
}

uint32_t n_cf_pred(const PDGnodeT *n)
{
    uint32_t k = 0;
    for (const PDGlinkT *l = n->cf_pred; l != nullptr; l = l->next)
        k++;
    return k;
}

// Moves the control-flow link from -> to onto from -> to_new, keeping its successor position.
void retarget(DoptT &d, PDGnodeT *from, PDGnodeT *to, PDGnodeT *to_new)
{
    PDGlinkT *l = from->cf_succ;
    while (l != nullptr && l->to != to)
        l = l->next;
    ASSERT_NE(l, nullptr);
    uint32_t id = l->id, succ_idx = l->succ_idx;
    ASSERT_TRUE(dopt_disconnect_cfg_link(from, to, id, &d));
    ASSERT_TRUE(dopt_connect_cfg_link(from, to_new, succ_idx, n_cf_pred(to_new), FALSE, &d));
}

struct CloneCase {
    const char *name;
    void (*build)(Prog &);
    int nlocals;
    int expected;
    int header;      // block heading the copied loop
    int from, to;    // the link moved onto the copy: from -> to becomes from -> copy of to
};

const CloneCase clone_cases[] = {
    // later iterations run in the copy: the copy's header merges the original's values with
    // its own
    {"fib, back edge into the copy", fib, 5, 55, 2, 3, 2},
    // the whole loop runs in the copy; the original is left unreached
    {"fib, entry into the copy", fib, 5, 55, 2, 1, 2},
    // the inner loop's later iterations in the copy: both leave through the shared exit, where
    // the values of the two meet
    {"nested, inner back edge into the copy", nested, 4, 18, 4, 7, 4},
    {"nested, outer loop copied and entered", nested, 4, 18, 2, 1, 2},
};

TEST_F(dopt_rename, CopiedLoopsKeepTheResultsThroughRegeneration)
{
    for (const CloneCase &c : clone_cases) {
        Prog p(7, (uint16_t)c.nlocals);
        c.build(p);
        ASSERT_EQ(interpret(&p.g.m).value, c.expected) << c.name;
        int copies = 0;
        graph_edit = [&](DoptT &d) {
            PDGnodeT *h = pdgn_of(d, p.g.bb(c.header));
            PDGitvlT *I = itvl_headed_by(d, h);
            ASSERT_NE(I, nullptr) << c.name;
            uint32_t n_before = d.n_pdgn;
            ASSERT_TRUE(dopt_clone_itvl(I, TRUE, &d)) << c.name;
            ASSERT_EQ(d.n_pdgn, n_before + I->n_cfgn) << c.name;
            for (uint32_t j = 0; j < I->n_cfgn; j++) {
                PDGnodeT *o = I->cfgn_rpo[j], *k = o->clone;
                ASSERT_NE(k, nullptr);
                EXPECT_EQ(k->orig, o);
                EXPECT_EQ(k->n_dagn, o->n_dagn);
                EXPECT_TRUE(Is_rare_path_bbattr(k->bbattr)) << c.name;
                copies++;
            }
            retarget(d, pdgn_of(d, p.g.bb(c.from)), pdgn_of(d, p.g.bb(c.to)), pdgn_of(d, p.g.bb(c.to))->clone);
            d.attr |= DOPT_ATTR_REGENERATE;
        };
        SequenceSwap swap;
        with_sequence_options(p.g);
        ASSERT_TRUE(dag_optimization_driver(&p.g.m)) << c.name;
        EXPECT_GT(copies, 0) << c.name;
        p.g.expect_consistent_graph();
        Outcome after = interpret(&p.g.m, -77);
        EXPECT_TRUE(after.returned) << c.name;
        EXPECT_EQ(after.value, c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------------------
// Components of merged values

TEST_F(dopt_rename, ComponentsJoinMergedDefinitionsAndValuesReadInAnotherLoop)
{
    Prog p(4, 5);
    fib(p);
    DoptT d;
    start(d, &p.g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_TRUE(dopt_enssa_dag(&d));
    ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
    d.n_cc = 0;
    d.cc = nullptr;
    ASSERT_TRUE(dopt_find_cc_dag(&d));
    // by hand: x, y and i each meet their redefinition in block 3 at the header's merge; n is
    // defined before the loop and read by its compare, alone; t lives inside block 3
    ASSERT_EQ(d.n_cc, 4u);
    std::vector<size_t> sizes;
    for (uint32_t i = 0; i < d.n_cc; i++) {
        CCdargT *c = d.cc[i];
        sizes.push_back(c->n_darg);
        EXPECT_EQ(c->prm, nullptr);
        EXPECT_EQ(c->aux, nullptr);
        std::multiset<int> blocks;
        int merges = 0;
        for (uint32_t m = 0; m < c->n_darg; m++) {
            EXPECT_EQ(get_kind_darg(c->darg[m]), DARG_KIND_DST);
            blocks.insert(c->darg[m]->dagn->pdgn->bbattr->bb_id);
            merges += c->darg[m]->dagn->type == DAGN_TYPE_MERGE;
        }
        if (c->n_darg == 3) {
            EXPECT_EQ(blocks, (std::multiset<int>{1, 2, 3}));
            EXPECT_EQ(merges, 1);
            // found from the definition before the loop, the first member
            EXPECT_EQ(c->darg[0]->dagn->pdgn->bbattr->bb_id, 1);
        } else {
            EXPECT_EQ(blocks, (std::multiset<int>{1}));
        }
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{3, 3, 3, 1}));
    // a second search finds the same, no member twice
    CCdargT **first = d.cc;
    ASSERT_TRUE(dopt_find_cc_dag(&d));
    EXPECT_EQ(d.n_cc, 4u);
    EXPECT_NE(d.cc, first);
    finish(d);
}

TEST_F(dopt_rename, ALongMergedAtALoopHeaderMakesAPrimaryAndAnAuxiliaryComponent)
{
    ASSERT_TRUE(opc_table_type[TP_LONG].two_word);
    // 1: l = 1L; i = 0     2: if i >= 3 goto 4     3: l = l + l; i = i + 1; goto 2     4: return i
    Prog p(4, 6);
    p.g.next(1, 2);
    p.g.cond(2, 3, 4, JMP_GE);
    p.g.go(3, 2);
    p.g.ret(4);
    p.g.finish();
    p.put(1, p.quad(OPC_LCONST, lv(4, TP_LONG), {lit(1)}));
    p.iconst(1, 0, 0);
    p.compare(2, lv(0), lit(3));
    p.put(3, p.quad(OPC_LOP2, lv(4, TP_LONG), {lv(4, TP_LONG), lv(4, TP_LONG)}, OPB_ADD));
    p.op(3, 0, lv(0), OPB_ADD, lit(1));
    p.returns(4, lv(0));
    DoptT d;
    start(d, &p.g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT), 0u);
    ASSERT_TRUE(dopt_enssa_dag(&d));
    ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
    ASSERT_TRUE(dopt_find_cc_dag(&d));
    int pairs = 0;
    for (uint32_t i = 0; i < d.n_cc; i++) {
        CCdargT *c = d.cc[i];
        if (c->aux == nullptr)
            continue;
        pairs++;
        ASSERT_LT(i + 1, d.n_cc);
        EXPECT_EQ(d.cc[i + 1], c->aux);
        EXPECT_EQ(c->aux->prm, c);
        // the first words (the definitions before and in the loop, and the header's merge)
        // and the second words of the same three nodes
        ASSERT_EQ(c->n_darg, 3u);
        ASSERT_EQ(c->aux->n_darg, 3u);
        for (uint32_t m = 0; m < 3; m++) {
            EXPECT_FALSE(c->darg[m]->attr & DARG_ATTR_AUX);
            EXPECT_EQ(type_darg(c->darg[m]), (unsigned)TP_LONG);
            EXPECT_TRUE(c->aux->darg[m]->attr & DARG_ATTR_AUX);
        }
        std::set<DAGnodeT *> a, b;
        for (uint32_t m = 0; m < 3; m++) {
            a.insert(c->darg[m]->dagn);
            b.insert(c->aux->darg[m]->dagn);
        }
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(pairs, 1);
    // the regeneration places one two-word merge at the header for the pair
    d.attr |= DOPT_ATTR_REGENERATE;
    ASSERT_TRUE(dopt_regenerate_pdg(&d));
    PDGnodeT *header = pdgn_of(d, p.g.bb(2));
    ASSERT_NE(header, nullptr);
    int long_merges = 0;
    for (uint32_t k = 0; k < header->n_dagn; k++) {
        DAGnodeT *n = header->dagn_rpo[k];
        if (n->type != DAGN_TYPE_MERGE || type_darg(&n->dst[0]) != TP_LONG)
            continue;
        long_merges++;
        ASSERT_EQ(n->n_dst, 2u);
        EXPECT_EQ(n->dst[1].info.idx, n->dst[0].info.idx + 1);
        ASSERT_EQ(n->n_src, 4u);
        for (uint32_t s = 0; s < 4; s++) {
            ASSERT_NE(n->src[s].pred, nullptr) << s;
            DAGargT *def = n->src[s].pred->to;
            EXPECT_EQ((def->attr & DARG_ATTR_AUX) != 0, s % 2 == 1);
            EXPECT_EQ(def->info.idx, n->src[s].info.idx);
        }
    }
    EXPECT_EQ(long_merges, 1);
    // every use of a local reads exactly one definition, of its slot
    expect_uses_name_their_definition(d, "long loop");
    finish(d);
}

// A handler reading a local defined in its protected block: the handler's use joins the
// definitions in effect at the block's exception points, and the regeneration links it again
// from each of them once.
//   1: v = 1                      2 (protected): v = 2; t = v + v [may raise]; v = 3;
//   3 (handler): return v            t = v + v [may raise]; t = v + v [may raise]; goto 4
//   4: return v
TEST_F(dopt_rename, HandlerUsesJoinTheDefinitionsInEffectAtEachExceptionPoint)
{
    Prog p(4, 3);
    p.g.next(1, 2);
    p.g.go(2, 4);
    p.g.ret(3);
    p.g.ret(4);
    p.g.handler({2}, 3);
    p.g.finish();
    auto may_raise = [&](uint16_t dst, uint16_t src) {
        CattrT q = p.quad(OPC_IOP2, lv(dst), {lv(src), lv(src)}, OPB_ADD);
        QUAD(q).tag_opc &= (uint16_t)~TAG_OPC_EXCEPTION_FREE;
        p.put(2, q);
    };
    p.iconst(1, 0, 1);
    p.iconst(2, 0, 2);
    may_raise(1, 0);
    p.iconst(2, 0, 3);
    may_raise(1, 0);
    may_raise(1, 0);
    p.returns(3, lv(0));
    p.returns(4, lv(0));
    DoptT d;
    start(d, &p.g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT), 0u);
    ASSERT_TRUE(dopt_enssa_dag(&d));
    ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
    PDGnodeT *handler = pdgn_of(d, p.g.bb(3)), *prot = pdgn_of(d, p.g.bb(2));
    ASSERT_TRUE(handler && prot);
    DAGnodeT *ehuse = nullptr;
    for (uint32_t k = 0; k < handler->n_dagn; k++)
        if (handler->dagn_rpo[k]->type == DAGN_TYPE_EHUSE)
            ehuse = handler->dagn_rpo[k];
    ASSERT_NE(ehuse, nullptr);
    // the constants 2 and 3 of block 2, by hand
    auto constant_of = [](DAGargT *def) -> int {
        if (def->dagn->cattr == nullptr || Get_OPC(*def->dagn->cattr) != OPC_ICONST)
            return -1;
        return QUAD(*def->dagn->cattr).source.s.first.unit.d.data;
    };
    auto handler_reads = [&]() {
        std::multiset<int> v;
        for (DAGlinkT *l = ehuse->src[0].pred; l != nullptr; l = l->next) {
            EXPECT_EQ(l->type, DAGL_TYPE_FLOW);
            EXPECT_EQ(l->to->dagn->pdgn, prot);
            v.insert(constant_of(l->to));
        }
        return v;
    };
    ASSERT_EQ(handler_reads(), (std::multiset<int>{2, 3}));
    ASSERT_TRUE(dopt_find_cc_dag(&d));
    bool found = false;
    for (uint32_t i = 0; i < d.n_cc; i++) {
        std::set<DAGargT *> m(d.cc[i]->darg, d.cc[i]->darg + d.cc[i]->n_darg);
        if (!m.count(&ehuse->dst[0]))
            continue;
        found = true;
        std::multiset<int> defs;
        for (DAGargT *a : m)
            if (a->dagn->pdgn == prot)
                defs.insert(constant_of(a));
        EXPECT_EQ(defs, (std::multiset<int>{2, 3}));
    }
    EXPECT_TRUE(found);
    d.attr |= DOPT_ATTR_REGENERATE;
    ASSERT_TRUE(dopt_regenerate_pdg(&d));
    EXPECT_EQ(handler_reads(), (std::multiset<int>{2, 3}));
    // every other use reads one definition, of its slot
    for (DAGnodeT *n : all_nodes(d))
        for (uint32_t k = 0; k < n->n_src && n != ehuse; k++) {
            DAGargT *a = &n->src[k];
            if (!is_local_var_darg(a))
                continue;
            ASSERT_NE(a->pred, nullptr);
            EXPECT_EQ(a->pred->next, nullptr);
            EXPECT_EQ(a->pred->to->info.idx, a->info.idx);
        }
    finish(d);
}

// Random int programs: a counter in slot 0 that every block raises and every branch tests, so
// that loops end, and random sums of four locals. Each runs through the driver with a
// regeneration after single assignment, once without a change to the graph and once with its
// first loop copied and its back edge moved onto the copy; the reference interpreter's result
// stays that of the original.
void random_program(Prog &p, int n, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> to(1, n), kind(0, 9), slot(1, 3), small(0, 9), ops(1, 3);
    LoopGraph &g = p.g;
    std::vector<int> ending((size_t)n + 1);
    for (int b = 1; b <= n; b++) {
        int k = b == n ? 0 : kind(rng);
        ending[(size_t)b] = k;
        if (k == 0)
            g.ret(b);
        else if (k <= 2)
            g.next(b, to(rng));
        else if (k <= 4)
            g.go(b, to(rng));
        else
            g.cond(b, to(rng), to(rng), JMP_LT);
    }
    g.finish();
    for (uint16_t v = 0; v < 4; v++)
        p.iconst(1, v, v == 0 ? 0 : small(rng));
    for (int b = 1; b <= n; b++) {
        for (int k = ops(rng); k > 0; k--) {
            int d = slot(rng), x = slot(rng);
            if (kind(rng) < 5)
                p.op(b, (uint16_t)d, lv((uint16_t)x), OPB_ADD, lv((uint16_t)slot(rng)));
            else
                p.op(b, (uint16_t)d, lv((uint16_t)x), OPB_SUB, lit(small(rng)));
        }
        p.op(b, 0, lv(0), OPB_ADD, lit(1));
        if (ending[(size_t)b] == 0)
            p.returns(b, lv((uint16_t)slot(rng)));
        else if (ending[(size_t)b] > 4)
            p.compare(b, lv(0), lit(4 + small(rng)));
    }
}

TEST_F(dopt_rename, RandomProgramsKeepTheirResultsThroughRegeneration)
{
    std::mt19937 rng(132);
    int returned = 0, copied = 0, rewritten = 0;
    for (int round = 0; round < 60; round++) {
        int n = 3 + round % 7;
        for (bool copy : {false, true}) {
            std::mt19937 same(rng());
            Prog p(n, 4);
            random_program(p, n, same);
            Outcome before = interpret(&p.g.m);
            bool moved = false;
            graph_edit = [&](DoptT &d) {
                d.attr |= DOPT_ATTR_REGENERATE;
                if (!copy || d.n_itvl_btmup == 0)
                    return;
                PDGitvlT *I = d.itvl_btmup[0];
                PDGnodeT *h = I->header;
                PDGlinkT *back = h->cf_pred;
                while (back != nullptr && !(back->attr & PDGL_ATTR_BACKWARD))
                    back = back->next;
                if (back == nullptr || (I->attr & ITVL_ATTR_IRREDUCIBLE))
                    return;
                ASSERT_TRUE(dopt_clone_itvl(I, FALSE, &d));
                retarget(d, back->to, h, h->clone);
                moved = true;
            };
            SequenceSwap swap;
            with_sequence_options(p.g);
            BBattrT **table = p.g.m.bb_table;
            ASSERT_TRUE(dag_optimization_driver(&p.g.m)) << "round " << round << (copy ? " copied" : "");
            if (p.g.m.bb_table == table)
                continue;   // left as it was (a give-up)
            rewritten++;
            copied += moved;
            p.g.expect_consistent_graph();
            Outcome after = interpret(&p.g.m, -77);
            EXPECT_EQ(after.returned, before.returned) << "round " << round << (copy ? " copied" : "");
            if (before.returned && after.returned) {
                returned++;
                EXPECT_EQ(after.value, before.value) << "round " << round << (copy ? " copied" : "");
            }
        }
    }
    EXPECT_GT(rewritten, 60);
    EXPECT_GT(copied, 10);
    EXPECT_GT(returned, 40);
}

// ---------------------------------------------------------------------------------------
// Loop nests prepared for versioning and transfer entries moved into a rare copy

// Every block's code has no test that never branches left.
bool no_dummy_test_left(const MinfoT *m)
{
    for (int b = 1; b + 1 < m->n_bb; b++) {
        const BBattrT *bb = m->bb_table[b];
        for (uint32_t i = 0; i < bb->n_code; i++) {
            CattrT q = bb->ca_table[i];
            if (Get_OPC(q) == OPC_ICMP1 && (QUAD(q).tag_opc & 3u) == UD_SINGLEOPRND &&
                Get_memclass_dunit(&QUAD(q).source.s.first) == MC_POS_LITERAL && QUAD(q).source.s.first.unit.d.data != 0)
                return false;
        }
    }
    return true;
}

// Every block's quadruples, in block order (to compare a method before and after the driver).
std::vector<std::vector<CattrT>> block_codes(const MinfoT &m)
{
    std::vector<std::vector<CattrT>> codes;
    for (int32_t b = 0; b < m.n_bb; b++)
        codes.emplace_back(m.bb_table[b]->ca_table, m.bb_table[b]->ca_table + m.bb_table[b]->n_code);
    return codes;
}

// A regeneration that finds a value entering a loop elsewhere than at its header refuses the
// graph: here the link into the inner loop's body (block 7) is marked as a back edge before the
// merges are placed again, as a pass that left such a link behind would. The driver then takes
// its unchanged exit: the method keeps its blocks and quadruples and computes what it did, where
// the refusal used to fail the compilation.
TEST_F(dopt_rename, RefusedRegenerationLeavesTheMethodAsItWas)
{
    Prog p(7, 4);
    nested(p);
    const int expected = (0 + 1 + 2 + 3) * (0 + 1 + 2);
    ASSERT_EQ(interpret(&p.g.m).value, expected);
    const std::vector<std::vector<CattrT>> before = block_codes(p.g.m);
    const int32_t n_bb = p.g.m.n_bb;
    const uint16_t nlocals = p.g.m.nlocals;
    static BBattrT *body;
    static bool refused;
    body = p.g.bb(7);
    refused = false;
    DoptStepsT keep = dopt_steps;
    dopt_steps.sequence = [](DoptT *d) -> bool_t {
        PDGnodeT *b = pdgn_of(*d, body);
        EXPECT_NE(b, nullptr);
        if (b == nullptr)
            return FALSE;
        EXPECT_FALSE(b->attr & PDGN_ATTR_ITVL_HEADER);
        for (PDGlinkT *l = b->cf_pred; l != nullptr; l = l->next) {
            l->attr |= PDGL_ATTR_BACKWARD;
            for (PDGlinkT *t = l->to->cf_succ; t != nullptr; t = t->next)
                if (t->to == b)
                    t->attr |= PDGL_ATTR_BACKWARD;
        }
        bool_t ok = dopt_regenerate_dag(d);
        refused = !ok && (d->attr & DOPT_ATTR_SSA_REFUSED);
        return ok;
    };
    with_sequence_options(p.g);
    bool_t done = dag_optimization_driver(&p.g.m);
    dopt_steps = keep;
    EXPECT_TRUE(done);
    EXPECT_TRUE(refused);
    EXPECT_EQ(p.g.m.nlocals, nlocals);
    ASSERT_EQ(p.g.m.n_bb, n_bb);
    const std::vector<std::vector<CattrT>> now = block_codes(p.g.m);
    for (int32_t b = 0; b < n_bb; b++)
        EXPECT_EQ(now[b], before[b]) << "block " << b;
    Outcome after = interpret(&p.g.m, -77);
    EXPECT_TRUE(after.returned);
    EXPECT_EQ(after.value, expected);
}

// A step that wants slots past the room of the method record's 16-bit count of locals (loops
// nested 142 deep, compiled for a transfer, were renamed into some 65 000 slots) gets numbers the
// method has, and the count neither wraps nor passes the room; the driver then takes its
// unchanged exit. Once the wrapped count left quadruples naming slots past it, and merges placed
// again without room failed the compilation. Both ways: a step allocating until it runs out, and
// a regeneration with the count at the edge.
TEST_F(dopt_rename, RunningOutOfSlotsLeavesTheMethodAsItWas)
{
    static int way;
    for (way = 0; way < 2; way++) {
        Prog p(7, 4);
        nested(p);
        const int expected = (0 + 1 + 2 + 3) * (0 + 1 + 2);
        ASSERT_EQ(interpret(&p.g.m).value, expected);
        const std::vector<std::vector<CattrT>> before = block_codes(p.g.m);
        const int32_t n_bb = p.g.m.n_bb;
        static bool ran_out;
        ran_out = false;
        DoptStepsT keep = dopt_steps;
        dopt_steps.sequence = [](DoptT *d) -> bool_t {
            MinfoT *m = d->minfo;
            // room for one more slot: the second merge runs out
            m->nlocals = way == 0 ? 0xFFE8 : 0xFFEE;
            if (way == 1) {
                bool_t ok = dopt_regenerate_dag(d);
                ran_out = !ok && (d->attr & DOPT_ATTR_OUT_OF_LOCALS);
                return ok;
            }
            for (int k = 0; k < 40; k++) {
                const bool wide = k % 3 == 0;
                const uint16_t count = m->nlocals;
                const uint32_t slot = dopt_alloc_local_variable((wide ? TP_LONG : TP_INT) << 4, d);
                EXPECT_GE(m->nlocals, count) << k;
                EXPECT_LT(m->nlocals, 0xFFF0) << k;
                EXPECT_LE(slot + (wide ? 2 : 1), m->nlocals) << k;
            }
            ran_out = (d->attr & DOPT_ATTR_OUT_OF_LOCALS) != 0;
            return TRUE;
        };
        with_sequence_options(p.g);
        bool_t done = dag_optimization_driver(&p.g.m);
        dopt_steps = keep;
        EXPECT_TRUE(done) << way;
        EXPECT_TRUE(ran_out) << way;
        EXPECT_EQ(p.g.m.nlocals, 4) << way;
        ASSERT_EQ(p.g.m.n_bb, n_bb) << way;
        const std::vector<std::vector<CattrT>> now = block_codes(p.g.m);
        for (int32_t b = 0; b < n_bb; b++)
            EXPECT_EQ(now[b], before[b]) << "way " << way << " block " << b;
        Outcome after = interpret(&p.g.m, -77);
        EXPECT_TRUE(after.returned) << way;
        EXPECT_EQ(after.value, expected) << way;
    }
}

TEST_F(dopt_rename, LoopsPreparedForVersioningKeepTheResults)
{
    struct NestCase {
        const char *name;
        void (*build)(Prog &);
        int nlocals, expected, marked_header;
        bool remove;
    };
    // (a nest's inner copy is entered from the original outer loop as well, which makes the
    // outer copy a loop with two entries; such loops are not regenerated, see
    // DummyTestsGuardEveryEntryOfTheNestAndGoAway for the nest's shape)
    const NestCase cases[] = {
        {"fib, its loop needs a guard, tests stay", fib, 5, 55, 2, false},
        {"fib, its loop needs a guard, tests removed", fib, 5, 55, 2, true},
    };
    for (const NestCase &c : cases) {
        Prog p(7, (uint16_t)c.nlocals);
        c.build(p);
        ASSERT_EQ(interpret(&p.g.m).value, c.expected) << c.name;
        graph_edit = [&](DoptT &d) {
            PDGitvlT *I = itvl_headed_by(d, pdgn_of(d, p.g.bb(c.marked_header)));
            ASSERT_NE(I, nullptr) << c.name;
            // an outermost loop marked for versioning, as an inquiry run marks the loop around
            // one that needs a guard: it is copied and its entry tested
            ASSERT_EQ(I->parent, nullptr) << c.name;
            I->attr |= ITVL_ATTR_OUTER_VERSION;
            ASSERT_TRUE(dopt_validate_outer(&d));
            ASSERT_NE(I->header->clone, nullptr) << c.name;
            EXPECT_TRUE(I->header->clone->attr & PDGN_ATTR_GUARDED_CLONE_ENTRY) << c.name;
            d.attr |= DOPT_ATTR_REGENERATE;
            if (c.remove) {
                ASSERT_TRUE(dopt_regenerate_pdg(&d));
                ASSERT_TRUE(dopt_remove_dummy_guard(&d));
                EXPECT_TRUE(d.attr & DOPT_ATTR_REGENERATE) << c.name;
            }
        };
        SequenceSwap swap;
        with_sequence_options(p.g);
        ASSERT_TRUE(dag_optimization_driver(&p.g.m)) << c.name;
        p.g.expect_consistent_graph();
        Outcome after = interpret(&p.g.m, -77);
        EXPECT_TRUE(after.returned) << c.name;
        EXPECT_EQ(after.value, c.expected) << c.name;
        EXPECT_EQ(no_dummy_test_left(&p.g.m), c.remove) << c.name;
    }
}

// fib whose loop head is the interpreter's transfer point; the glue (block 5) sets the locals as
// the interpreter's frame would, here x = 3, y = 5, i = 7 (three trips to n = 10 remain).
TEST_F(dopt_rename, TransferEntryIntoTheRareCopyKeepsBothEntries)
{
    Prog p(5, 5);
    LoopGraph &g = p.g;
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_GE);
    g.go(3, 2);
    g.ret(4);
    g.transfer(5, 2, 3);
    g.finish();
    p.iconst(1, 0, 0);
    p.iconst(1, 1, 1);
    p.iconst(1, 2, 0);
    p.iconst(1, 3, 10);
    p.iconst(5, 0, 3);
    p.iconst(5, 1, 5);
    p.iconst(5, 2, 7);
    p.iconst(5, 3, 10);
    p.iconst(5, 4, 0);
    p.compare(2, lv(2), lv(3));
    p.op(3, 4, lv(0), OPB_ADD, lv(1));
    p.op(3, 0, lv(1), OPB_ADD, lit(0));
    p.op(3, 1, lv(4), OPB_ADD, lit(0));
    p.op(3, 2, lv(2), OPB_ADD, lit(1));
    p.returns(4, lv(0));
    // from the glue: (3, 5) -> (5, 8) -> (8, 13) -> (13, 21), x = 13 (worked by hand)
    auto from_glue = [&](int poison) {
        BBattrT *entry = g.m.bb_table[0];
        int saved = entry->fwd_entry[0];
        entry->fwd_entry[0] = g.bb(5)->bb_id;
        Outcome o = interpret(&g.m, poison);
        entry->fwd_entry[0] = saved;
        return o;
    };
    ASSERT_EQ(interpret(&g.m).value, 55);
    ASSERT_EQ(from_glue(0).value, 13);
    BBattrT *head_before = g.bb(2);
    // the sequence with transfer-point motion and the removal of the tests on (the driver's gate
    // would pass the method over while other steps it needs are missing)
    with_sequence_options(g);
    for (int bit : {42, 44})
        g.cr._compileOptionMask[bit / 32] &= ~(1u << (bit % 32));
    DoptT d;
    start(d, &g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_LONG_INT_CONFLICT | DOPT_ATTR_OUTSIDE_NUMBERING), 0u);
    ASSERT_TRUE(dopt_enssa_dag(&d));
    ASSERT_EQ(d.attr & DOPT_ATTR_SSA_REFUSED, 0u);
    ASSERT_TRUE(do_dag_optimization(&d));
    EXPECT_TRUE(d.attr & DOPT_ATTR_TP_MOVED);
    EXPECT_FALSE(d.attr & DOPT_ATTR_REGENERATE);
    ASSERT_TRUE(dopt_dag_to_quad(&d));
    finish(d);
    g.expect_consistent_graph();
    Outcome normal = interpret(&g.m, -77);
    EXPECT_TRUE(normal.returned);
    EXPECT_EQ(normal.value, 55);
    Outcome glued = from_glue(-77);
    EXPECT_TRUE(glued.returned);
    EXPECT_EQ(glued.value, 13);
    EXPECT_NE(g.m.transfer_point_info.tp_table[0].tp_bbattr, head_before) << "the glue enters the copy";
    EXPECT_TRUE(Is_rare_path_bbattr(g.m.transfer_point_info.tp_table[0].tp_bbattr));
    EXPECT_NE(g.m.method_attrib & MATTR_RARE_PATHS, 0u);
    EXPECT_TRUE(no_dummy_test_left(&g.m));
}

} // namespace
