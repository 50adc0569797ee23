// The quadruple optimizer's driver with recording passes: the order of the calls for each
// optimisation level with and without loops, under the minimal path and the per-method option
// bits, and each tested step failing in turn (its sub-code, nothing called after it). The
// expected orders are the step list of the driver written out by hand; the recording passes
// act on the request flags as the passes do (copy propagation clears its request, dead-store
// elimination its own, commoning asks for copy propagation while the case lets it).
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "jit_qopt.h"
#include "jit_stack.h"
#include "jit_wmem.h"
#include "qopt_recorder.h"
#include "quad_fixture.h"

namespace {

using namespace qopt_test;

// A method of one real block between the pseudo entry and terminal.
struct DriverMethod {
    MinfoT m{};
    BBattrT bbs[3]{};
    BBattrT *table[3]{};
    int32_t dfs[3] = {0, 1, 2};
    DFA_ATTR_TYPE dfa{};
    CRinfoT cr{};

    DriverMethod(OPTlevelT level, int loops, std::initializer_list<int> option_bits, bool skip_opt)
    {
        m.wsid = jit_wmem_init(0, FALSE);
        m.wsid_local = jit_wmem_init(0, FALSE);
        m.nlocals = 5;
        m.n_bb = 3;
        for (int b = 0; b < 3; b++) {
            table[b] = &bbs[b];
            bbs[b].bb_id = b;
        }
        m.bb_table = table;
        m.n_dfs_list = 3;
        m.dfs_list = dfs;
        m.dfa_attr = &dfa;
        m.n_loops = loops;
        cr._opt_level = level;
        for (int bit : option_bits)
            cr._compileOptionMask[bit / 32] |= 1u << (bit % 32);
        m._crinfo = &cr;
        if (skip_opt)
            m.method_attrib |= MATTR_SKIP_OPT;
    }
};

class QoptDriver : public QuadTest {
protected:
    qopt_passes saved{};
    void SetUp() override
    {
        QuadTest::SetUp();
        saved = jit_qopt_passes;
        trace = Recorder{};
        install_recorders();
    }
    void TearDown() override
    {
        jit_qopt_passes = saved;
        QuadTest::TearDown();
    }
};

Calls cat(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
Calls times(int n, const Calls &part)
{
    Calls all;
    for (int i = 0; i < n; i++)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The step list, segment by segment.
const Calls generation = {"const", "genquad", "straighten", "renumber", "lvarchar", "copypropa(first)",
                          "deadstore(shrink)"};
const Calls shrink_rename_classes = {"remove_nop", "rename", "lvarchar", "clsinit", "classflow"};
const Calls early_transforms = {"arch_first"};
const Calls guards_nullchecks_escape = {"cha_opt", "nullcheck", "fsescape"};
const Calls iteration = {"arraycheck", "commoning", "copypropa", "deadstore", "nullcheck"};
const Calls last_look = {"arraycheck", "commoning"};
const Calls after_iterations = {"classflow", "copypropa", "deadstore(shrink)"};
const Calls backward_copies = {"bwd_copypropa"};
const Calls dag = {"dag"};
const Calls colouring = {"deadstore(shrink)", "explicit_nullcheck", "coloring", "lvarchar", "remove_nop", "goto_elim"};
const Calls chains = {"reachdef", "ud_du", "syncopt"};
const Calls late_classflow = {"classflow"};
const Calls late_transforms = {"arch_last"};
const Calls stale_chains = {"deadstore(shrink)", "remove_nop", "reachdef"};
const Calls stale_chains_minimal = {"remove_nop", "reachdef"};
const Calls tables_and_analyses = {"memops", "lvar_tbl", "livevar", "colors", "athrow", "lvattr(0)", "lvattr"};
const Calls next_use = {"meantime"};
const Calls last_calls = {"spoptimize", "calldom", "delayed_index", "constraint", "rare_path"};
const Calls last_calls_minimal = {"spoptimize", "delayed_index", "constraint", "rare_path"};

// Every commoning run asks for copy propagation: the core loop runs until its budget is spent.
struct LevelCase {
    OPTlevelT level;
    int loops;
    int iterations;   // budget + 1
};

TEST_F(QoptDriver, CallOrderPerLevelWithAndWithoutLoops)
{
    const LevelCase cases[] = {
        {OPTLEVEL_base_optimization, 0, 0}, {OPTLEVEL_base_optimization, 1, 0},
        {OPTLEVEL_quick_optimization, 0, 0}, {OPTLEVEL_quick_optimization, 1, 1},
        {OPTLEVEL_normal_optimization, 0, 3}, {OPTLEVEL_normal_optimization, 1, 4},
        {OPTLEVEL_full_optimization, 0, 5}, {OPTLEVEL_full_optimization, 1, 6},
    };
    for (const LevelCase &c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.loops ? " with a loop" : " without loops"));
        trace = Recorder{};
        trace.copy_requests = 100;
        DriverMethod d(c.level, c.loops, {}, false);
        int subcode = 47;
        ASSERT_EQ(quadruple_optimization(&d.m, &subcode), JIT_SUCCESS_RETURN);
        EXPECT_EQ(subcode, 47);
        // Level 4 asks for copy propagation before the core loop. Without an iteration the
        // loop looks at array checks and commoning once (at levels 1 and 2 without loops the
        // budget is spent before the first look).
        Calls middle = guards_nullchecks_escape;
        if (c.level == OPTLEVEL_full_optimization)
            middle.push_back("copypropa");
        Calls loop = times(c.iterations, iteration);
        Calls after = c.iterations > 0 ? after_iterations : Calls{};
        Calls expected = cat({generation, shrink_rename_classes, early_transforms, middle, loop, after,
                              backward_copies, dag, colouring, chains, late_classflow, late_transforms, stale_chains,
                              tables_and_analyses, next_use, last_calls});
        EXPECT_EQ(trace.calls, expected);
    }
}

// Level 3 with no pass asking for copy propagation: one look at array checks and commoning, and
// the dead-store request is left as it was.
TEST_F(QoptDriver, LevelThreeWithoutRequestsLooksOnce)
{
    DriverMethod d(OPTLEVEL_normal_optimization, 0, {}, false);
    int subcode = 47;
    ASSERT_EQ(quadruple_optimization(&d.m, &subcode), JIT_SUCCESS_RETURN);
    Calls expected = cat({generation, shrink_rename_classes, early_transforms, guards_nullchecks_escape, last_look,
                          backward_copies, dag, colouring, chains, late_classflow, late_transforms, stale_chains,
                          tables_and_analyses, next_use, last_calls});
    EXPECT_EQ(trace.calls, expected);
}

// Exception handlers ask for dead stores early, and the late dead-store runs keep the locals.
TEST_F(QoptDriver, HandlersAskForDeadStoresWithoutShrinking)
{
    DriverMethod d(OPTLEVEL_normal_optimization, 0, {}, false);
    d.m.n_exception_handler_entry = 1;
    int subcode = 47;
    ASSERT_EQ(quadruple_optimization(&d.m, &subcode), JIT_SUCCESS_RETURN);
    Calls expected = cat({generation, shrink_rename_classes, early_transforms, guards_nullchecks_escape,
                          {"deadstore"}, last_look, backward_copies, dag,
                          {"deadstore(shrink)", "explicit_nullcheck", "coloring", "lvarchar", "deadstore", "remove_nop",
                           "goto_elim"},
                          chains, late_classflow, late_transforms, {"deadstore", "remove_nop", "reachdef"},
                          tables_and_analyses, next_use, last_calls});
    EXPECT_EQ(trace.calls, expected);
}

// The minimal path (NBCOPT, or below the quick level): from the early transforms straight to the
// late ones, no dead stores for stale chains, no next-use distances, no call dominance.
TEST_F(QoptDriver, MinimalPathSkipsTheMiddle)
{
    DriverMethod d(OPTLEVEL_full_optimization, 1, {}, true);
    trace.copy_requests = 100;
    int subcode = 47;
    ASSERT_EQ(quadruple_optimization(&d.m, &subcode), JIT_SUCCESS_RETURN);
    Calls expected = cat({generation, early_transforms, late_transforms, stale_chains_minimal, tables_and_analyses,
                          last_calls_minimal});
    EXPECT_EQ(trace.calls, expected);
    EXPECT_TRUE(d.m.method_attrib & MATTR_NO_MEANTIME);
    EXPECT_EQ(d.m.shrink_table, nullptr);
}

// The per-method option bits the driver tests itself.
TEST_F(QoptDriver, PerMethodOptionBits)
{
    struct BitCase {
        const char *name;
        int bit;
        Calls dag_part, chains_part, classflow_part, next_use_part;
    };
    const BitCase cases[] = {
        {"NDOPT", CROPT_NDOPT, {}, chains, late_classflow, next_use},
        {"NSHRINKLVAR", CROPT_NSHRINKLVAR, {}, chains, late_classflow, next_use},
        {"NDATAFLOW", CROPT_NDATAFLOW, dag, {}, late_classflow, {}},
        {"NINLINE_ATHROW", CROPT_NINLINE_ATHROW, dag, chains, {}, next_use},
    };
    for (const BitCase &c : cases) {
        SCOPED_TRACE(c.name);
        trace = Recorder{};
        DriverMethod d(OPTLEVEL_normal_optimization, 0, {c.bit}, false);
        int subcode = 47;
        ASSERT_EQ(quadruple_optimization(&d.m, &subcode), JIT_SUCCESS_RETURN);
        Calls expected = cat({generation, shrink_rename_classes, early_transforms, guards_nullchecks_escape, last_look,
                              backward_copies, c.dag_part, colouring, c.chains_part, c.classflow_part,
                              late_transforms, stale_chains, tables_and_analyses, c.next_use_part, last_calls});
        EXPECT_EQ(trace.calls, expected);
        EXPECT_EQ((d.m.method_attrib & MATTR_NO_MEANTIME) != 0, c.bit == CROPT_NDATAFLOW);
        EXPECT_EQ((d.dfa.dfa_attr & DFA_LATE_CLASSFLOW) != 0, c.bit != CROPT_NINLINE_ATHROW);
    }
}

// Shrinking built no table: the identity of the method's locals, one entry per local.
TEST_F(QoptDriver, IdentityShrinkTableWhenNoneWasBuilt)
{
    DriverMethod d(OPTLEVEL_normal_optimization, 0, {}, false);
    int subcode = 47;
    ASSERT_EQ(quadruple_optimization(&d.m, &subcode), JIT_SUCCESS_RETURN);
    ASSERT_NE(d.m.shrink_table, nullptr);
    EXPECT_EQ(d.m.nlocals_before_first_shrink, 5);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(d.m.shrink_table[i], i);
    EXPECT_TRUE(d.dfa.dfa_attr & DFA_LOCALS_RENAMED);
    EXPECT_TRUE(d.m.method_attrib & MATTR_ATHROW_DONE);
    EXPECT_TRUE(d.m.method_attrib & MATTR_QUADRUPLE);
}

// Each tested step fails in turn: its sub-code, nothing called after it, and the method is no
// longer in quadruple form.
TEST_F(QoptDriver, EachFailingStepNamesItselfAndEndsTheRun)
{
    struct FailCase {
        const char *label;
        int occurrence;
        int subcode;
        bool regenerates = false;
        int loops = 0;
    };
    const FailCase cases[] = {
        {"genquad", 1, 5},
        {"straighten", 1, 7},
        {"regen_dfs", 1, 8, true},
        {"elim_unreach", 1, 9, true, 1},
        {"copypropa(first)", 1, 10},
        {"deadstore(shrink)", 1, 11},
        {"clsinit", 1, 42},
        {"classflow", 1, 15},
        {"arch_first", 1, 31},
        {"cha_opt", 1, 16},
        {"nullcheck", 1, 20},
        {"fsescape", 1, 18},
        {"copypropa", 1, 10},
        {"arraycheck", 1, 21},
        {"commoning", 1, 22},
        {"deadstore", 1, 11},
        {"nullcheck", 2, 20},
        {"classflow", 2, 15},
        {"deadstore(shrink)", 2, 11},
        {"bwd_copypropa", 1, 24},
        {"dag", 1, 25},
        {"coloring", 1, 30},
        {"classflow", 3, 15},
        {"arch_last", 1, 32},
        {"lvar_tbl", 1, 34},
        {"livevar", 1, 35},
        {"colors", 1, 36},
        {"athrow", 1, 1},
        {"lvattr(0)", 1, 48},
        {"lvattr", 1, 48},
        {"meantime", 1, 37},
        {"spoptimize", 1, 38},
        {"constraint", 1, 39},
        {"rare_path", 1, 40},
    };
    for (const FailCase &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " #" + std::to_string(c.occurrence));
        trace = Recorder{};
        trace.fail_label = c.label;
        trace.fail_occurrence = c.occurrence;
        trace.copy_requests = 1;
        trace.straightening_regenerates = c.regenerates;
        DriverMethod d(OPTLEVEL_full_optimization, c.loops, {}, false);
        int subcode = 47;
        EXPECT_EQ(quadruple_optimization(&d.m, &subcode), JIT_FAIL_RETURN);
        EXPECT_EQ(subcode, c.subcode);
        ASSERT_FALSE(trace.calls.empty());
        EXPECT_EQ(trace.calls.back(), c.label) << "a pass ran after the failing one";
        EXPECT_EQ(trace.seen, c.occurrence);
        EXPECT_FALSE(d.m.method_attrib & MATTR_QUADRUPLE);
    }
}

// The passes whose result the driver ignores cannot stop it.
TEST_F(QoptDriver, IgnoredResultsDoNotStopTheRun)
{
    for (const char *label : {"renumber", "rename", "explicit_nullcheck", "reachdef", "ud_du", "syncopt", "calldom",
                              "delayed_index"}) {
        SCOPED_TRACE(label);
        trace = Recorder{};
        trace.fail_label = label;
        DriverMethod d(OPTLEVEL_normal_optimization, 0, {}, false);
        int subcode = 47;
        EXPECT_EQ(quadruple_optimization(&d.m, &subcode), JIT_SUCCESS_RETURN);
        EXPECT_EQ(subcode, 47);
        EXPECT_EQ(trace.calls.back(), "rare_path");
    }
}

} // namespace
