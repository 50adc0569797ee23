// Loop construction on hand-built block graphs: the loop tables each shape gives (worked out by
// hand from the construction rules), the block graph after the controller duplication and pads,
// each option that cuts the chain short, and the faults the construction avoids. Every result is
// checked by the loop-table check, by a recount of the graph's edges, and by running the graph
// before and after with the same branch outcomes.
#include "genlinfo.h"
#include "loop_graph.h"

namespace {

using loops = LoopTest;

// Outcome scripts: every compare-and-branch holds k times and then fails, or fails k times and
// then holds, for k = 0, 1 and 5 (loops left at once, after one and after five rounds).
std::vector<std::map<int, std::vector<bool>>> scripts(const LoopGraph &g)
{
    std::vector<std::map<int, std::vector<bool>>> all;
    for (int k : {0, 1, 5}) {
        for (bool first : {true, false}) {
            std::vector<bool> v((size_t)k, first);
            v.resize(60, !first);
            std::map<int, std::vector<bool>> s;
            for (auto &c : g.cond_of)
                s[c.first] = v;
            all.push_back(s);
        }
    }
    return all;
}

std::vector<std::vector<int>> traces(LoopGraph &g, int start)
{
    std::vector<std::vector<int>> t;
    for (auto &s : scripts(g))
        t.push_back(g.run(s, start));
    return t;
}

// One shape: how it is built, the options in force, the loop table and block graph it gives.
struct Shape {
    const char *name;
    int n_real;
    void (*build)(LoopGraph &g);
    const char *options;
    const char *loops;
    const char *shape;   // null: not compared
    int start;           // built block the runs start at (0: the method's entry)
};

void self_loop(LoopGraph &g)
{
    g.next(1, 2);
    g.cond(2, 3, 2, JMP_NE);
    g.ret(3);
}

void do_while(LoopGraph &g)
{
    g.next(1, 2);
    g.next(2, 3);
    g.cond(3, 4, 2, JMP_LT);
    g.ret(4);
}

void sequence(LoopGraph &g)
{
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_GE);
    g.go(3, 2);
    g.cond(4, 5, 6, JMP_NE);
    g.go(5, 4);
    g.ret(6);
}

void perfect_nest(LoopGraph &g)
{
    g.next(1, 2);
    g.cond(2, 3, 7, JMP_GE);
    g.next(3, 4);
    g.cond(4, 5, 6, JMP_GE);
    g.go(5, 4);
    g.go(6, 2);
    g.ret(7);
}

void siblings(LoopGraph &g)
{
    g.next(1, 2);
    g.cond(2, 3, 8, JMP_GE);
    g.cond(3, 4, 5, JMP_GE);
    g.go(4, 3);
    g.cond(5, 6, 7, JMP_GE);
    g.go(6, 5);
    g.go(7, 2);
    g.ret(8);
}

// Two loops in a row inside a loop whose jump back is the second one's test: the outer loop's
// own blocks are its head alone, and both nests lie beyond it.
void siblings_second_jumps_back(LoopGraph &g)
{
    g.next(1, 2);
    g.cond(2, 3, 7, JMP_GE);
    g.cond(3, 4, 5, JMP_GE);
    g.go(4, 3);
    g.cond(5, 6, 2, JMP_GE);
    g.go(6, 5);
    g.ret(7);
}

void two_headers(LoopGraph &g)
{
    g.cond(1, 2, 3, JMP_EQ);
    g.go(2, 3);
    g.cond(3, 4, 2, JMP_NE);
    g.ret(4);
}

void handler_headed(LoopGraph &g)
{
    g.next(1, 2);
    g.ret(2);
    g.cond(3, 4, 5, JMP_GE);
    g.go(4, 3);
    g.ret(5);
    g.handler({1}, 3);
}

void transfer_headed(LoopGraph &g)
{
    g.ret(1);
    g.transfer(2, 3, 4);
    g.cond(3, 4, 5, JMP_GE);
    g.go(4, 3);
    g.ret(5);
}

void array_load_test(LoopGraph &g)
{
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_GE, true);
    g.go(3, 2);
    g.ret(4);
}

void two_exits(LoopGraph &g)
{
    g.next(1, 2);
    g.cond(2, 3, 5, JMP_GE);
    g.cond(3, 4, 5, JMP_EQ);
    g.go(4, 2);
    g.ret(5);
}

// The last test of the loop's controller has no inverse: a flag condition, or a long compare.
void flag_test(LoopGraph &g)
{
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_C);
    g.go(3, 2);
    g.ret(4);
}

void long_compare_test(LoopGraph &g)
{
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_LT, false, OPC_LCMP_BRANCH);
    g.go(3, 2);
    g.ret(4);
}

// The outer loop's test leaves, the inner one jumps back to it; the inner loop's jump back is the
// bottom of both levels.
void shared_bottom(LoopGraph &g, bool inner_array_load)
{
    g.next(1, 2);
    g.cond(2, 3, 5, JMP_GE);
    g.cond(3, 4, 2, JMP_GE, inner_array_load);
    g.go(4, 3);
    g.ret(5);
}
void shared_bottom_while(LoopGraph &g) { shared_bottom(g, false); }
void shared_bottom_array(LoopGraph &g) { shared_bottom(g, true); }

// The outer loop's body starts with an inner loop of neither shape (its head falls into a test
// that leaves for the outer head): the outer entry pad leaves the inner loop its entry.
void inner_head_first(LoopGraph &g)
{
    g.next(1, 2);
    g.cond(2, 3, 6, JMP_GE);
    g.next(3, 4);
    g.cond(4, 5, 2, JMP_GE);
    g.go(5, 3);
    g.ret(6);
}

// A loop whose latch the depth-first order puts before the loop's exit path, its branch to the
// latch marked likely.
void scattered(LoopGraph &g)
{
    g.next(1, 2);
    g.next(2, 3);
    g.cond(3, 4, 6, JMP_LT);
    g.bb(3)->attr |= BBATTR_PRIOR_JUMP_PATH;
    g.next(4, 5);
    g.ret(5);
    g.go(6, 2);
}

const Shape shapes[] = {
    {"SelfLoop", 3, self_loop, "NDUPLPCNTR",
     "  LOOP 0 attr=80000000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=2 ent=2 bot=2 bwd=2 pad=0 nexit=1 blocks={2} exits={2} pre={1}\n",
     "1:2 2:3,2/3 3:4", 0},
    // a do-while: pads before the top and after the bottom, nothing copied
    {"SelfLoopPads", 3, self_loop, nullptr,
     "  LOOP 0 attr=80000000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=2 ent=2 bot=4 bwd=3 pad=2 nexit=1 blocks={2 3 4} exits={4} pre={1}\n",
     "1:2 2~:3 3:4,3/3 4~:5 5:6", 0},
    {"DoWhile", 4, do_while, nullptr,
     "  LOOP 0 attr=80000000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=2 ent=2 bot=5 bwd=3 pad=2 nexit=1 blocks={2 3 4 5} exits={5} pre={1}\n",
     "1:2 2~:3 3:4 4:5,3/4 5~:6 6:7", 0},
    // two loops in sequence, the later one first in the table; as while loops each becomes a
    // guard, an entry pad, the body, the inverted test at the bottom and an exit pad
    {"SequenceBuilt", 6, sequence, "NDUPLPCNTR",
     "  LOOP 0 attr=80000000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=4 ent=4 bot=5 bwd=4 pad=0 nexit=1 blocks={4 5} exits={4} pre={2}\n"
     "  LOOP 1 attr=80000000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=2 ent=2 bot=3 bwd=2 pad=0 nexit=1 blocks={2 3} exits={2} pre={1}\n",
     "1:2 2:3,4/7 3:2 4:5,6/3 5:4 6:7", 0},
    {"SequenceWhileLoops", 6, sequence, nullptr,
     "  LOOP 0 attr=80000800 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=8 ent=8 bot=11 bwd=9 pad=8 nexit=1 blocks={8 9 10 11} exits={11} pre={10 7}\n"
     "  LOOP 1 attr=80000800 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=3 ent=3 bot=6 bwd=4 pad=3 nexit=1 blocks={3 4 5 6} exits={6} pre={5 2}\n",
     "1:2 2:3,7/7 3~:4 4:5 5:6,4/4 6~:7 7:8,12/3 8~:9 9:10 10:11,9/2 11~:12 12:13", 0},
    {"PerfectNest", 7, perfect_nest, "NDUPLPCNTR",
     "  LOOP 0 attr=80000000 nest_level=2 outside=-1\n"
     "    LEVEL 1 top=2 ent=2 bot=6 bwd=2 pad=0 nexit=1 blocks={2 3 4 5 6} exits={2} pre={1}\n"
     "    LEVEL 0 top=4 ent=4 bot=5 bwd=4 pad=0 nexit=1 blocks={4 5} pre={3}\n",
     nullptr, 0},
    {"PerfectNestTransformed", 7, perfect_nest, nullptr, nullptr, nullptr, 0},
    // a loop around two sibling loops is invalid; the siblings are nests of their own under it
    {"Siblings", 8, siblings, "NDUPLPCNTR",
     "  LOOP 0 attr=80000020 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=2 ent=2 bot=7 bwd=2 pad=0 nexit=1 blocks={2 7} exits={2} pre={1}\n"
     "  LOOP 1 attr=80000000 nest_level=1 outside=0\n"
     "    LEVEL 0 top=3 ent=3 bot=4 bwd=3 pad=0 nexit=1 blocks={3 4} exits={3} pre={2}\n"
     "  LOOP 2 attr=80000000 nest_level=1 outside=0\n"
     "    LEVEL 0 top=5 ent=5 bot=6 bwd=5 pad=0 nexit=1 blocks={5 6} exits={5} pre={3}\n",
     nullptr, 0},
    {"SiblingsTransformed", 8, siblings, nullptr, nullptr, nullptr, 0},
    // the edges into the nests it encloses do not leave the invalid loop: one exit, its test
    {"SiblingsSecondJumpsBack", 7, siblings_second_jumps_back, "NDUPLPCNTR",
     "  LOOP 0 attr=80000020 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=2 ent=2 bot=2 bwd=2 pad=0 nexit=1 blocks={2} exits={2} pre={1}\n"
     "  LOOP 1 attr=80000000 nest_level=1 outside=0\n"
     "    LEVEL 0 top=3 ent=3 bot=4 bwd=3 pad=0 nexit=1 blocks={3 4} exits={3} pre={2}\n"
     "  LOOP 2 attr=80000000 nest_level=1 outside=0\n"
     "    LEVEL 0 top=5 ent=5 bot=6 bwd=5 pad=0 nexit=1 blocks={5 6} exits={5} pre={3}\n",
     nullptr, 0},
    {"SiblingsSecondJumpsBackTransformed", 7, siblings_second_jumps_back, nullptr, nullptr, nullptr, 0},
    // entered at two blocks: one invalid loop, left as it is; the straightening puts the header
    // first and the branches along the depth-first order are inverted
    {"TwoHeaders", 4, two_headers, nullptr,
     "  LOOP 0 attr=80000020 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=2 ent=3 bot=3 bwd=3 pad=0 nexit=1 blocks={2 3} exits={2} pre={1 1}\n",
     "1:2,3/3 2:3,4/2 3:2 4:5", 0},
    {"HandlerHeadedBuilt", 5, handler_headed, "NDUPLPCNTR",
     "  LOOP 0 attr=80000000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=3 ent=3 bot=4 bwd=3 pad=0 nexit=1 blocks={3 4} exits={3} pre={}\n",
     nullptr, 3},
    {"HandlerHeaded", 5, handler_headed, nullptr,
     "  LOOP 0 attr=80000800 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=4 ent=4 bot=7 bwd=5 pad=4 nexit=1 blocks={4 5 6 7} exits={7} pre={6 3}\n",
     "1:2 2:9 3:4,8/7 4~:5 5:6 6:7,5/4 7~:8 8:9", 3},
    {"TransferHeadedBuilt", 5, transfer_headed, "NDUPLPCNTR",
     "  LOOP 0 attr=80001000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=3 ent=3 bot=4 bwd=3 pad=0 nexit=1 blocks={3 4} exits={3} pre={2}\n",
     nullptr, 2},
    // the head holds the transfer point: nothing is copied; the entry pad that nothing but the
    // transfer glue would enter is dropped again
    {"TransferHeaded", 5, transfer_headed, nullptr,
     "  LOOP 0 attr=80001000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=4 ent=4 bot=5 bwd=4 pad=0 nexit=1 blocks={4 5} exits={4} pre={2}\n",
     "1:7 2:4 4:5,6/7 5:4 6:7", 2},
    // the test loads an array element: no copy; an entry pad, but no exit pad (the bottom's jump
    // back is no exit)
    {"ArrayLoadInTheTest", 4, array_load_test, nullptr,
     "  LOOP 0 attr=80000000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=2 ent=2 bot=4 bwd=3 pad=2 nexit=1 blocks={2 3 4} exits={3} pre={1}\n",
     "1:2 2~:3 3:4,5/7 4:3 5:6", 0},
    // both tests are copied; their two exits meet in one exit pad
    {"TwoExitsOnePad", 5, two_exits, nullptr,
     "  LOOP 0 attr=80000800 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=4 ent=4 bot=8 bwd=5 pad=4 nexit=1 blocks={4 5 6 7 8} exits={8} pre={7 3}\n",
     "1:2 2:3,9/7 3:4,9/2 4~:5 5:6 6:7,8/7 7:8,5/3 8~:9 9:10", 0},
    // a controller whose test cannot be inverted is not copied
    {"FlagTestNotCopied", 4, flag_test, nullptr,
     "  LOOP 0 attr=80000000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=2 ent=2 bot=4 bwd=3 pad=2 nexit=1 blocks={2 3 4} exits={3} pre={1}\n",
     "1:2 2~:3 3:4,5/12 4:3 5:6", 0},
    {"LongCompareNotCopied", 4, long_compare_test, nullptr,
     "  LOOP 0 attr=80000000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=2 ent=2 bot=4 bwd=3 pad=2 nexit=1 blocks={2 3 4} exits={3} pre={1}\n",
     "1:2 2~:3 3:4,5/4 4:3 5:6", 0},
    {"SharedBottom", 5, shared_bottom_while, nullptr, nullptr, nullptr, 0},
    {"SharedBottomInnerKept", 5, shared_bottom_array, nullptr, nullptr, nullptr, 0},
    {"InnerHeadFirst", 6, inner_head_first, nullptr, nullptr, nullptr, 0},
    // neither a while nor a do-while level: it keeps its shape
    {"NeitherShape", 6, scattered, nullptr,
     "  LOOP 0 attr=80000000 nest_level=1 outside=-1\n"
     "    LEVEL 0 top=2 ent=2 bot=4 bwd=2 pad=0 nexit=1 blocks={2 3 4} exits={3} pre={1}\n",
     "1:2 2:3 3:4,5/7 4:2 5:6 6:7", 0},
};

class loop_shapes : public LoopTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(loop_shapes, GiveTheirLoopTable)
{
    const Shape &s = GetParam();
    LoopGraph g(s.n_real);
    s.build(g);
    g.finish();
    if (s.options != nullptr)
        use_options(g, s.options);
    std::vector<std::vector<int>> before = traces(g, s.start > 0 ? g.id(s.start) : 0);

    ASSERT_EQ(construct_loops_bare(&g.m), 0u);
    jit_verify_loop_table(&g.m, FALSE);
    if (s.loops != nullptr) {
        EXPECT_EQ(g.loops(), s.loops);
    }
    if (s.shape != nullptr) {
        EXPECT_EQ(g.shape(), s.shape);
    }
    g.expect_consistent_graph();
    EXPECT_EQ(traces(g, s.start > 0 ? g.id(s.start) : 0), before);
    EXPECT_EQ(g.m.cins_list, nullptr);
}

INSTANTIATE_TEST_SUITE_P(hand_built, loop_shapes, ::testing::ValuesIn(shapes),
                         [](const ::testing::TestParamInfo<Shape> &i) { return std::string(i.param.name); });

// The loop and block marks of a perfect nest: the levels' kinds on their blocks, the exit list
// on the outermost level only; transformed, both levels carry the duplication and pads.
TEST_F(loops, PerfectNestMarks)
{
    LoopGraph g(7);
    perfect_nest(g);
    g.finish();
    use_options(g, "NDUPLPCNTR");
    ASSERT_EQ(construct_loops_bare(&g.m), 0u);
    LinfoT *l = g.m.loop_table[0];
    EXPECT_EQ(l->inner[1], l->outer);
    EXPECT_NE(l->outer->loop_exit_bb, nullptr);
    EXPECT_EQ(l->inner[0]->loop_exit_bb, nullptr);
    EXPECT_EQ(g.bb(4)->attr & 0x488u, 0x488u);   // entry of an innermost level of a nest
    EXPECT_EQ(g.bb(2)->attr & 0x488u, 0x8u);     // entry of the outermost level
    EXPECT_EQ(g.bb(4)->attr & 0x910u, 0x910u);   // leaves the inner level
    EXPECT_EQ(g.bb(2)->attr & 0x910u, 0x10u);
    EXPECT_EQ(g.bb(5)->attr & 0x8201u, 0x8201u);
    EXPECT_EQ(g.bb(3)->attr & 0x8201u, 0x1u);
    EXPECT_EQ(g.bb(5)->nest_level, 0);
    EXPECT_EQ(g.bb(3)->nest_level, 1);
    EXPECT_EQ(g.bb(2)->attr & (BBATTR_LOOP_REGION_TOP | BBATTR_LOOP_REGION_BOTTOM), BBATTR_LOOP_REGION_TOP);
    EXPECT_EQ(g.bb(6)->attr & (BBATTR_LOOP_REGION_TOP | BBATTR_LOOP_REGION_BOTTOM), BBATTR_LOOP_REGION_BOTTOM);

    jit_options_discard();
    LoopGraph t(7);
    perfect_nest(t);
    t.finish();
    ASSERT_EQ(construct_loops_bare(&t.m), 0u);
    l = t.m.loop_table[0];
    EXPECT_EQ(l->attr & LINFO_CONTROLLER_DUPLICATED, LINFO_CONTROLLER_DUPLICATED);
    for (int k = 0; k < 2; k++) {
        EXPECT_NE(l->inner[k]->entry_pad, 0) << "level " << k;
        EXPECT_EQ(t.m.bb_table[l->inner[k]->bot_index]->n_code, 1u) << "exit pad of level " << k;
    }
    // the old tests guard the nest from outside it
    EXPECT_FALSE(Is_inloop_bbattr(t.bb(2)));
    EXPECT_EQ(t.bb(2)->loop_id, -1);
    EXPECT_EQ(t.bb(4)->nest_level, 1);
}

// Invalid loops keep their shape; the nests inside are transformed and their old tests join the
// invalid loop.
TEST_F(loops, NestsInsideAnInvalidLoop)
{
    LoopGraph g(8);
    siblings(g);
    g.finish();
    ASSERT_EQ(construct_loops_bare(&g.m), 0u);
    ASSERT_EQ(g.m.n_loops, 3);
    EXPECT_EQ(g.m.loop_table[0]->attr & (LINFO_INVALID_LOOP | LINFO_CONTROLLER_DUPLICATED), LINFO_INVALID_LOOP);
    for (int i : {1, 2})
        EXPECT_EQ(g.m.loop_table[i]->attr & LINFO_CONTROLLER_DUPLICATED, LINFO_CONTROLLER_DUPLICATED);
    for (int b : {3, 5}) {
        EXPECT_EQ(g.bb(b)->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP),
                  BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP) << "block " << b;
        EXPECT_EQ(g.bb(b)->loop_id, 0) << "block " << b;
    }
}

// ---------------------------------------------------------------------------------------
// The options that cut the chain short

TEST_F(loops, NoStraighteningLeavesEverything)
{
    LoopGraph g(6);
    scattered(g);
    g.finish();
    use_options(g, "NBBDFSSORT");
    std::vector<int32_t> dfs(g.m.dfs_list, g.m.dfs_list + g.m.n_dfs_list);
    ASSERT_EQ(construct_loops_bare(&g.m), 0u);
    EXPECT_EQ(g.m.n_loops, 0);
    for (int b = 0; b < g.m.n_bb; b++)
        EXPECT_EQ(g.m.bb_table[b], g.bb(b));
    EXPECT_EQ(std::vector<int32_t>(g.m.dfs_list, g.m.dfs_list + g.m.n_dfs_list), dfs);
    EXPECT_EQ(g.shape(), "1:2 2:3 3:4,6/4 4:5 5:7 6:2");
}

TEST_F(loops, NoLoopInfoStraightensAndReverses)
{
    LoopGraph g(6);
    scattered(g);
    g.finish();
    use_options(g, "NLOOPINFO");
    std::vector<std::vector<int>> before = traces(g, 0);
    ASSERT_EQ(construct_loops_bare(&g.m), 0u);
    EXPECT_EQ(g.m.n_loops, 0);
    // the latch follows the loop's test; the test now falls into it on the inverted condition
    EXPECT_EQ(g.id(6), 4);
    EXPECT_EQ(g.shape(), "1:2 2:3 3:4,5/7 4:2 5:6 6:7");
    EXPECT_TRUE(Is_prior_fall_path_bbattr(g.bb(3)));
    EXPECT_FALSE(Is_prior_jump_path_bbattr(g.bb(3)));
    for (int b = 1; b < g.m.n_bb - 1; b++)
        EXPECT_EQ(g.m.bb_table[b]->attr & (BBATTR_WITHIN_LOOP | 0x488u), 0u) << "block " << b;
    g.expect_consistent_graph();
    EXPECT_EQ(traces(g, 0), before);
}

TEST_F(loops, NoDuplicationRegistersWithoutPads)
{
    LoopGraph g(6);
    sequence(g);
    g.finish();
    use_options(g, "NDUPLPCNTR");
    ASSERT_EQ(construct_loops_bare(&g.m), 0u);
    ASSERT_EQ(g.m.n_loops, 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(g.m.loop_table[i]->attr & LINFO_CONTROLLER_DUPLICATED, 0u);
        EXPECT_EQ(g.m.loop_table[i]->outer->entry_pad, 0);
    }
    EXPECT_EQ(g.m.n_bb, 8);
}

// ---------------------------------------------------------------------------------------
// Faults the construction avoids

// A branch on a flag condition has no inverse: its successors are not swapped.
TEST_F(loops, FlagBranchReversedOnlyWithItsInverse)
{
    LoopGraph g(6);
    scattered(g);
    g.bb(3)->ca_table[1]->u.h.idx1 = JMP_C;
    g.cond_of[g.bb(3)->ca_table[1]->q.uraquad.u1.s1.data19.pc] = JMP_C;
    g.finish();
    use_options(g, "NLOOPINFO");
    std::vector<std::vector<int>> before = traces(g, 0);
    ASSERT_EQ(construct_loops_bare(&g.m), 0u);
    // Carry has its inverse in the one table of conditions: the branch is either left alone or
    // tests no-carry with its successors swapped, and goes where it went either way.
    const int32_t cond = g.bb(3)->ca_table[1]->u.h.idx1;
    ASSERT_TRUE(cond == JMP_C || cond == JMP_NC) << cond;
    if (cond == JMP_NC) {
        EXPECT_EQ(g.bb(3)->fwd_entry[0], g.id(6));
        EXPECT_EQ(g.bb(3)->fwd_entry[1], g.id(4));
    } else {
        EXPECT_EQ(g.bb(3)->fwd_entry[0], g.id(4));
        EXPECT_EQ(g.bb(3)->fwd_entry[1], g.id(6));
    }
    EXPECT_TRUE(Is_swap_candidate(g.bb(3)));
    EXPECT_EQ(traces(g, 0), before);
}

// Local-variable allocation fills n_fp_locals after loop construction; the table growth of the
// duplication keeps its own count and leaves the field alone.
TEST_F(loops, DuplicationLeavesTheLocalCounts)
{
    LoopGraph g(6);
    sequence(g);
    g.finish();
    ASSERT_EQ(bb_straightening_basedon_scc(&g.m), JIT_SUCCESS_RETURN);
    reverse_cond_along_dfs(&g.m);
    ASSERT_TRUE(construct_loop_structure(&g.m));
    jit_verify_loop_table(&g.m, TRUE);
    ASSERT_TRUE(generate_dfs_list(&g.m));
    for (int i = 0; i < g.m.n_loops; i++) {
        g.m.loop_table[i]->n_fp_locals = 5;
        g.m.loop_table[i]->n_int_locals = 3;
    }
    ASSERT_TRUE(transform_loop_structure(&g.m));
    jit_verify_loop_table(&g.m, FALSE);
    for (int i = 0; i < g.m.n_loops; i++) {
        EXPECT_EQ(g.m.loop_table[i]->n_fp_locals, 5);
        EXPECT_EQ(g.m.loop_table[i]->n_int_locals, 3);
        EXPECT_EQ(g.m.loop_table[i]->n_inc_bb, 0);
        EXPECT_EQ(g.m.loop_table[i]->attr & LINFO_CONTROLLER_DUPLICATED, LINFO_CONTROLLER_DUPLICATED);
    }
}

// A nest whose tables lack the room of its transformation (here: tables as the loop table was
// built, not grown) is left whole, its loop table as built, rather than wired half way.
TEST_F(loops, NestWithoutRoomKeepsItsShape)
{
    LoopGraph g(7);
    perfect_nest(g);
    g.finish();
    ASSERT_EQ(bb_straightening_basedon_scc(&g.m), JIT_SUCCESS_RETURN);
    reverse_cond_along_dfs(&g.m);
    ASSERT_TRUE(construct_loop_structure(&g.m));
    ASSERT_TRUE(generate_dfs_list(&g.m));
    std::string table = g.loops(), shape = g.shape();
    int32_t n_bb = g.m.n_bb;
    ASSERT_EQ(g.m.n_loops, 1);
    EXPECT_TRUE(do_dup_a_loop_controller(&g.m, g.m.loop_table[0]));
    EXPECT_EQ(g.m.n_bb, n_bb);
    EXPECT_EQ(g.m.cins_list, nullptr);
    EXPECT_EQ(g.loops(), table);
    EXPECT_EQ(g.shape(), shape);
    jit_verify_loop_table(&g.m, TRUE);
    g.expect_consistent_graph();
}

// Two handlers with a loop each: the handlers' loops are laid out in the order opposite to the
// depth-first order of their heads, and the straightening still finds both.
TEST_F(loops, LoopsInTwoHandlers)
{
    LoopGraph g(9);
    g.next(1, 2);
    g.next(2, 3);
    g.ret(3);
    g.cond(4, 5, 6, JMP_GE);
    g.go(5, 4);
    g.ret(6);
    g.cond(7, 8, 9, JMP_GE);
    g.go(8, 7);
    g.ret(9);
    g.handler({1}, 4);
    g.handler({2}, 7);
    g.finish();
    std::vector<std::vector<int>> before[2] = {traces(g, g.id(4)), traces(g, g.id(7))};
    ASSERT_EQ(construct_loops_bare(&g.m), 0u);
    ASSERT_EQ(g.m.n_loops, 2);
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(g.m.loop_table[i]->attr & LINFO_CONTROLLER_DUPLICATED, LINFO_CONTROLLER_DUPLICATED);
    EXPECT_EQ(g.m.exception_handler_table[0].handler_pc, g.id(4));
    EXPECT_EQ(g.m.exception_handler_table[1].handler_pc, g.id(7));
    g.expect_consistent_graph();
    EXPECT_EQ(traces(g, g.id(4)), before[0]);
    EXPECT_EQ(traces(g, g.id(7)), before[1]);
}

// ---------------------------------------------------------------------------------------
// The loop-table check catches broken tables

using loops_DeathTest = LoopTest;

struct Broken {
    const char *name;
    void (*breakit)(MinfoT *m);
    const char *message;
};

const Broken broken[] = {
    {"ExitCount", [](MinfoT *m) { m->loop_table[0]->outer->n_loop_exit_bb++; },
     "n_loop_exit_bb is the number of exit edges"},
    {"ExitSource", [](MinfoT *m) { m->loop_table[0]->outer->loop_exit_bb[0] = m->bb_table[5]; },
     "loop_exit_bb names the source of every exit edge"},
    {"PreEntryMissing", [](MinfoT *m) { m->loop_table[1]->outer->pre_entry = nullptr; }, "exist_pre_entry"},
    {"EntryAfterBottom", [](MinfoT *m) { m->loop_table[1]->outer->ent_index = 4; },
     "top_index <= ent_index <= bot_index"},
    {"BlockOfAnotherLoop", [](MinfoT *m) { m->bb_table[3]->loop_id = 0; },
     "loopid_bbattr\\(loop block\\) == loop_id"},
    {"BlockOutsideItsLevels", [](MinfoT *m) { m->bb_table[1]->attr |= BBATTR_WITHIN_LOOP; },
     "a loop block is listed by its loop"},
    {"LevelTableOverfull", [](MinfoT *m) { m->loop_table[0]->outer->bb_table_size = 1; },
     "lattr->n_bb <= lattr->bb_table_size"},
    {"HeaderNotLast", [](MinfoT *m) { std::swap(m->loop_table[0]->outer->bb_table[0], m->loop_table[0]->outer->bb_table[1]); },
     "the header is the last entry of bb_table"},
};

TEST_F(loops_DeathTest, BrokenTablesStopTheCompiler)
{
    for (const Broken &b : broken) {
        SCOPED_TRACE(b.name);
        LoopGraph g(6);
        sequence(g);
        g.finish();
        use_options(g, "NDUPLPCNTR");
        ASSERT_EQ(construct_loops_bare(&g.m), 0u);
        ::testing::internal::CaptureStderr();
        jit_verify_loop_table(&g.m, TRUE);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        b.breakit(&g.m);
        EXPECT_DEATH(jit_verify_loop_table(&g.m, TRUE), b.message);
    }
}

} // namespace
