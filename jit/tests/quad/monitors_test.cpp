// Monitor regions on hand-built methods: thread-local and nested region removal with dense
// renumbering, and the monitors held at a throw point. Expected results are worked out by hand
// from the shape of each method (which region lies inside which, which enters are open where).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jit_bcopt.h"
#include "jit_frontend.h"
#include "jit_qopt.h"
#include "jit_syncopt.h"
#include "jit_wmem.h"
#include "qmethod.h"
#include "quad_fixture.h"

using namespace qtest;

namespace {

// A method with the data-flow rooms of a compilation and use-definition chains on demand.
struct SM : QMethod {
    SM(int n_real, int nlocals, int n_sync) : QMethod(n_real, nlocals)
    {
        m.wsid_dataflow = jit_wmem_init(0, FALSE);
        dfa.size_big_room = 0x10000;
        dfa.big_room = jit_wmem_alloc(TRUE, m.wsid_dataflow, 0x10000);
        dfa.size_perm_big_room = 0x10000;
        m.max_nargments = 8;
        m.maxstack = 4;
        mb.member.access = ACC_STATIC;
        mb.args_size = 1;
        m.n_syncpairs = m.n_syncpairs_exact = n_sync;
        for (BBattrT *bb : table)
            bb->loop_id = -1;
    }
    // enter of `obj` with id `id`, its saved state in the pair at `pair`
    CattrT enter(int b, int id, int obj, int pair) { return q1(b, OPC_SYNCENTER, id, Lg(pair), A(obj)); }
    CattrT exit(int b, int id, int pair) { return q1(b, OPC_SYNCEXIT, id, NONE(), Lg(pair)); }
    void chains()
    {
        finish();
        ASSERT_EQ(dataflow_Q_reachdef(&m, &dfa), 0);
        ASSERT_FALSE(m.method_attrib & MATTR_NO_UDCHAIN);
    }
    // "E<id>" / "X<id>" for the live monitor quadruples of a block, in order.
    std::vector<std::string> monitors(int b) const
    {
        std::vector<std::string> out;
        const BBattrT *bb = m.bb_table[b];
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (Get_REMOVED(ca))
                continue;
            if (Get_OPC(ca) == OPC_SYNCENTER)
                out.push_back("E" + std::to_string(ca->u.h.idx1));
            else if (Get_OPC(ca) == OPC_SYNCEXIT)
                out.push_back("X" + std::to_string(ca->u.h.idx1));
        }
        return out;
    }
};

using Mon = std::vector<std::string>;

class Monitors : public QuadTest {
protected:
    int saved_cpus = 0;
    void SetUp() override
    {
        QuadTest::SetUp();
        saved_cpus = lumora_processor_num;
        lumora_processor_num = 4;
    }
    void TearDown() override
    {
        lumora_processor_num = saved_cpus;
        QuadTest::TearDown();
    }
};

// Three regions on one object, nested across blocks: the two inner ones go, the outer keeps
// the first free id after the empty method-level entry 0.
TEST_F(Monitors, NestedRegionsOnOneObjectLeaveTheOuterOne)
{
    SM q(4, 12, 4);
    q.q1(1, OPC_AMOVE, 0, A(1), A(0));
    q.enter(1, 1, 1, 2);
    q.enter(2, 2, 1, 4);
    q.enter(2, 3, 1, 6);
    q.q2(2, OPC_IOP2, OPB_ADD, I(8), I(8), K(1));
    q.exit(2, 3, 6);
    q.exit(3, 2, 4);
    q.exit(3, 1, 2);
    q.q1(4, OPC_IRETURN, 0, NONE(), I(8));
    q.chains();
    EXPECT_EQ(dataflow_Q_syncopt(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.monitors(1), (Mon{"E1"}));
    EXPECT_EQ(q.monitors(2), (Mon{}));
    EXPECT_EQ(q.monitors(3), (Mon{"X1"}));
    EXPECT_EQ(q.m.n_syncpairs, 2);
    EXPECT_EQ(q.m.n_syncpairs_exact, 2);
    EXPECT_FALSE(q.dfa.dfa_attr & DFA_BIG_ROOM_USED);
}

// Regions that are not nested, or whose objects differ, all stay; ids are only renumbered.
TEST_F(Monitors, SequentialReassignedAndUnchainedRegionsStay)
{
    struct Case {
        const char *what;
        bool reassign;   // local 1 gets a new value between the enters
        bool sequential; // the first region ends before the second starts
        bool chains;
    };
    const Case cases[] = {
        {"sequential", false, true, true},
        {"reassigned", true, false, true},
        {"no chains", false, false, false},
    };
    for (const Case &c : cases) {
        SM q(2, 12, 3);
        q.q1(1, OPC_AMOVE, 0, A(1), A(0));
        q.enter(1, 1, 1, 2);
        if (c.sequential)
            q.exit(1, 1, 2);
        if (c.reassign)
            q.q1(1, OPC_AMOVE, 0, A(1), A(0));
        q.enter(1, 2, 1, 4);
        q.exit(1, 2, 4);
        if (!c.sequential)
            q.exit(1, 1, 2);
        q.q1(2, OPC_IRETURN, 0, NONE(), K(0));
        if (c.chains)
            q.chains();
        else
            q.finish();
        EXPECT_EQ(dataflow_Q_syncopt(&q.m, &q.dfa), 0) << c.what;
        Mon want = c.sequential ? Mon{"E1", "X1", "E2", "X2"} : Mon{"E1", "E2", "X2", "X1"};
        EXPECT_EQ(q.monitors(1), want) << c.what;
        EXPECT_EQ(q.m.n_syncpairs, 3) << c.what;
    }
}

// The method's own monitor (id 0) encloses everything: an inner region on the same literal goes
// whatever the number of exits of id 0; a thread-local region goes only with one exit.
TEST_F(Monitors, MethodMonitorAndThreadLocalRegions)
{
    SM q(4, 12, 4);
    auto lit = [](CattrT ca) {
        QUAD(ca).source.s.first = unit(MC_IdxLITERAL, TP_OBJECT, 0xFFFF);
        QUAD(ca).imm.imm32 = 0x5000;
        QUAD(ca).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    };
    lit(q.enter(1, 0, 0, 2));
    q.q1(1, OPC_AMOVE, 0, A(1), A(0));
    lit(q.enter(1, 1, 0, 4));                      // the same class: nested in id 0
    q.exit(1, 1, 4);
    CattrT tl = q.enter(1, 2, 1, 6);               // thread-local, one exit
    QUAD(tl).tag_opc2 |= TAG2_SYNC_THREAD_LOCAL;
    q.exit(1, 2, 6);
    CattrT tl2 = q.enter(1, 3, 1, 8);              // thread-local, two exits
    QUAD(tl2).tag_opc2 |= TAG2_SYNC_THREAD_LOCAL;
    q.q2(1, OPC_ICMP2, JMP_GE, NONE(), I(10), K(0));
    q.edges(1, {2, 3});
    q.exit(2, 3, 8);
    q.exit(2, 0, 2);
    q.q1(2, OPC_IRETURN, 0, NONE(), K(0));
    q.edges(2, {5});
    q.exit(3, 3, 8);
    q.exit(3, 0, 2);
    q.q1(3, OPC_IRETURN, 0, NONE(), K(1));
    q.edges(3, {5});
    q.q1(4, OPC_IRETURN, 0, NONE(), K(1));
    q.chains();
    EXPECT_EQ(dataflow_Q_syncopt(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.monitors(1), (Mon{"E0", "E1"}));
    EXPECT_EQ(q.monitors(2), (Mon{"X1", "X0"}));
    EXPECT_EQ(q.monitors(3), (Mon{"X1", "X0"}));
    EXPECT_EQ(q.m.n_syncpairs, 2);
}

// Monitors held at throw points, inner first, with the table built as class flow builds it.
TEST_F(Monitors, MonitorsHeldAtAThrowInnerFirst)
{
    // B1: enter 1 (obj 1), throw        B2: enter 2 (obj 3), enter 3 (obj 5), throw
    // B3: exit 3, exit 2, exit 1, enter 4 (obj 1), throw       B4: exit 4
    SM q(4, 16, 5);
    q.enter(1, 1, 1, 2);
    q.q1(1, OPC_ATHROW, 0, NONE(), A(7));
    q.enter(2, 2, 3, 6);
    q.enter(2, 3, 5, 8);
    q.q1(2, OPC_ATHROW, 0, NONE(), A(7));
    q.exit(3, 3, 8);
    q.exit(3, 2, 6);
    q.exit(3, 1, 2);
    q.enter(3, 4, 1, 10);
    q.q1(3, OPC_ATHROW, 0, NONE(), A(7));
    q.exit(4, 4, 10);
    q.q1(4, OPC_IRETURN, 0, NONE(), K(0));
    q.finish();
    MEM_CTR_ID_T pool = jit_wmem_init(0, FALSE);
    std::vector<char> room(sizeof_sync_global_info());
    auto *g = reinterpret_cast<SYNC_GLOBAL_INFO *>(room.data());
    q.dfa.dfa_attr |= DFA_BIG_ROOM_USED;
    ASSERT_EQ(init_sync_global_info(&q.m, g, &q.dfa, nullptr, 0), 0);
    int n = create_sync_table(&q.m, g);
    ASSERT_EQ(n, 4);
    ASSERT_EQ(init_bb_sync_info(&q.m, g, &q.dfa, pool, n), 0);
    ASSERT_EQ(get_n_sync_table(g), 5u);
    auto held = [&](int b, int k) {
        std::vector<dominance> a(get_n_sync_table(g));
        int c = search_for_unexited_syncenter(&q.m, g, (uint16_t)k, (uint16_t)b, a.data());
        std::vector<std::string> out;
        for (int i = 0; i < c; i++)
            out.push_back(std::to_string(a[i].bbidx) + ":" + std::to_string(a[i].caidx));
        return out;
    };
    // at the throw of block 2: the enters of block 2 in ascending order (each block holds the
    // other's), the one of block 1, held when block 2 was entered, behind them
    EXPECT_EQ(held(2, 2), (Mon{"2:0", "2:1", "1:0"}));
    EXPECT_EQ(held(2, 1), (Mon{"2:0", "1:0"}));
    // a monitor exited anywhere in the throw's block does not count; an enter at or after the
    // throw's position does not either
    EXPECT_EQ(held(3, 4), (Mon{"3:3"}));
    EXPECT_EQ(held(3, 3), (Mon{}));
    EXPECT_EQ(held(3, 0), (Mon{}));
    EXPECT_EQ(held(1, 0), (Mon{}));
    EXPECT_EQ(held(1, 1), (Mon{"1:0"}));
    q.dfa.dfa_attr &= ~DFA_BIG_ROOM_USED;
}

// No enters: the throw-point state is left alone.
TEST_F(Monitors, NoEntersLeaveTheStateUntouched)
{
    SM q(1, 4, 1);
    q.q1(1, OPC_IRETURN, 0, NONE(), K(0));
    q.finish();
    std::vector<char> room(sizeof_sync_global_info());
    auto *g = reinterpret_cast<SYNC_GLOBAL_INFO *>(room.data());
    q.dfa.dfa_attr |= DFA_BIG_ROOM_USED;
    ASSERT_EQ(init_sync_global_info(&q.m, g, &q.dfa, nullptr, 0), 0);
    EXPECT_EQ(create_sync_table(&q.m, g), 0);
    EXPECT_EQ(init_bb_sync_info(&q.m, g, &q.dfa, q.m.wsid_local, 0), 0);
    EXPECT_EQ(g->n_syncenter, 0);
    EXPECT_EQ(g->lock_root, nullptr);
    q.dfa.dfa_attr &= ~DFA_BIG_ROOM_USED;
}


// Loops for the hoisting of monitor regions. Blocks: 1 takes the object (local 1) and sets the
// counter (local 3) to 0; 2 is the loop's entry pad; 3 is the header, taking and releasing
// the monitor around an add and branching to 4 or 5; 4 holds what `between` puts there (between
// the release and the next iteration's take); 5 counts (local 3 up by one while below local 2)
// and jumps back to 3; 6 returns. The loop record is built as loop construction leaves it: the
// pad is the level's entry, its top, and the header's predecessors are block 1 and block 5.
enum class Between { nothing, call, rare_call, volatile_store, plain_store };

struct SyncLoop {
    SM q{6, 12, 2};
    FieldBlock fb{};
    BBlistT back{}, outside{};
    LattrT level{};
    LattrT *levels[1]{};
    LinfoT loop{};
    LinfoT *loops[1]{};

    explicit SyncLoop(Between between)
    {
        q.q1(1, OPC_AMOVE, 0, A(1), A(0));
        q.q1(1, OPC_IMOVE, 0, I(3), K(0));
        q.q1(1, OPC_IMOVE, 0, I(8), K(0));
        q.q1(2, OPC_IMOVE, 0, I(9), K(0));
        q.enter(3, 1, 1, 6);
        q.q2(3, OPC_IOP2, OPB_ADD, I(8), I(8), I(3));
        q.exit(3, 1, 6);
        CattrT k = q.q2(3, OPC_ICMP2, JMP_GT, NONE(), I(8), K(1000));
        k->e.ext_attr = 5;
        q.edges(3, {4, 5});
        switch (between) {
        case Between::nothing: q.q1(4, OPC_IMOVE, 0, I(9), K(1)); break;
        case Between::call:
        case Between::rare_call: q.q0(4, OPC_VINVOKE); break;
        case Between::volatile_store:
        case Between::plain_store:
            fb.access = between == Between::volatile_store ? ACC_VOLATILE : 0;
            q.q1(4, OPC_IPUTSTATIC, 0, NONE(), I(8))->u2.fb = &fb;
            break;
        }
        q.q2(5, OPC_IOP2, OPB_ADD, I(3), I(3), K(1));
        CattrT c = q.q2(5, OPC_ICMP2, JMP_LT, NONE(), I(3), I(2));
        c->e.ext_attr = 3;
        q.edges(5, {6, 3});
        q.q1(6, OPC_IRETURN, 0, NONE(), I(8));
        q.chains();
        for (int b = 2; b <= 5; b++) {
            q.table[b]->attr |= BBATTR_WITHIN_LOOP;
            q.table[b]->loop_id = 0;
            q.table[b]->nest_level = 0;
        }
        q.table[5]->attr |= BBATTR_LOOP_EXIT_POINT;
        if (between == Between::rare_call)
            q.table[4]->ext_attr |= BBEXT_RARE_PATH;
        back = BBlistT{q.table[5], nullptr};
        outside = BBlistT{q.table[1], &back};
        level.pre_entry = &outside;
        level.top_index = level.ent_index = level.entry_pad = 2;
        level.bwd_entry = 3;
        level.bot_index = 5;
        level.n_bb = 0;
        level.bb_table_size = 4;
        level.bb_table = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, q.m.wsid, sizeof(BBattrT *) * 4));
        for (int b = 2; b <= 5; b++)
            level.bb_table[level.n_bb++] = q.table[b];
        level.n_loop_exit_bb = 1;
        level.loop_exit_bb = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, q.m.wsid, sizeof(BBattrT *)));
        level.loop_exit_bb[0] = q.table[5];
        levels[0] = &level;
        loop.loop_id = 0;
        loop.nest_level = 1;
        loop.inner = levels;
        loop.outer = &level;
        loops[0] = &loop;
        q.m.n_loops = q.m.loop_table_size = 1;
        q.m.loop_table = loops;
    }
    // The monitors of every block from 1 to the one before the pseudo-terminal, "|" between.
    std::string all() const
    {
        std::string out;
        for (int b = 1; b < q.m.n_bb - 1; b++) {
            if (b > 1)
                out += "|";
            for (const std::string &s : q.monitors(b))
                out += s;
        }
        return out;
    }
};

// One processor: the region is taken once in the entry pad and released once in a new block on
// the loop's exit edge (placed right after the loop's bottom, before the returning block), unless
// something harmful runs between the release and the next take on the common path; a call on a
// rare path gets the monitor released around it. Several processors: nothing moves.
TEST_F(Monitors, RegionsLeaveLoopsOnOneProcessorOnly)
{
    struct Case {
        const char *what;
        Between between;
        int cpus;
        const char *want;   // monitors per block, blocks 1 to the last real one
    };
    const Case cases[] = {
        {"nothing between", Between::nothing, 1, "|E1||||X1|"},
        {"nothing between, four processors", Between::nothing, 4, "||E1X1|||"},
        {"a call between", Between::call, 1, "||E1X1|||"},
        {"a call between on a rare path", Between::rare_call, 1, "|E1||X1E1||X1|"},
        {"a volatile static stored between", Between::volatile_store, 1, "||E1X1|||"},
        {"a plain static stored between", Between::plain_store, 1, "|E1||||X1|"},
    };
    for (const Case &c : cases) {
        SyncLoop l(c.between);
        lumora_processor_num = c.cpus;
        EXPECT_EQ(dataflow_Q_syncopt(&l.q.m, &l.q.dfa), 0) << c.what;
        EXPECT_EQ(l.all(), c.want) << c.what;
        EXPECT_FALSE(l.q.dfa.dfa_attr & DFA_BIG_ROOM_USED) << c.what;
        EXPECT_EQ(l.q.m.n_syncpairs, 2) << c.what;
        // A hoisted region: the exit pad is block 6, entered from the loop's bottom (5) and
        // going on to the returning block (7).
        if (std::string(c.want).rfind("|E1", 0) == 0) {
            EXPECT_EQ(l.q.m.n_bb, 9) << c.what;
            EXPECT_TRUE(l.q.m.method_attrib & MATTR_NO_UDCHAIN) << c.what;
            const BBattrT *pad = l.q.m.bb_table[6];
            ASSERT_EQ(pad->n_fwd_entry, 1) << c.what;
            EXPECT_EQ(pad->fwd_entry[0], 7) << c.what;
            EXPECT_EQ(l.q.m.bb_table[5]->fwd_entry[0], 6) << c.what;
        } else {
            EXPECT_EQ(l.q.m.n_bb, 8) << c.what;
        }
    }
}

// Two counted loops, the inner one calling a synchronized method. Blocks: 1 takes the object
// (local 1) and sets the outer counter (local 3) to 0; 2 is the outer loop's entry pad; 3 its
// header, setting the inner counter (local 4) to 0; 4 the inner loop's entry pad; 5 the inner
// header, taking the monitor and branching to 6 or 7; 7 releases it and counts local 4 up to 8,
// jumping back to 5; 8 is the inner loop's exit pad; 9 holds what `outer_call` puts there and
// counts local 3 up to local 2, jumping back to 3; 10 is the outer loop's exit pad; 11 returns.
// One loop record with two levels, as loop construction leaves it (pads as entries, the
// headers' predecessors listed as the pads' predecessors and the back-edge blocks).
struct NestedSyncLoop {
    SM q{11, 12, 2};
    BBlistT back0{}, outside0{}, back1{}, outside1{};
    LattrT inner{}, outer{};
    LattrT *levels[2]{};
    LinfoT loop{};
    LinfoT *loops[1]{};

    static void level(MinfoT &m, LattrT &a, int pad, int header, int bottom, BBlistT *pre, int back)
    {
        a.pre_entry = pre;
        a.top_index = a.ent_index = a.entry_pad = pad;
        a.bwd_entry = header;
        a.bot_index = bottom;
        a.bb_table_size = bottom - pad + 1;
        a.bb_table = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, m.wsid, sizeof(BBattrT *) * (size_t)a.bb_table_size));
        a.n_bb = 0;
        for (int b = pad; b <= bottom; b++)
            a.bb_table[a.n_bb++] = m.bb_table[b];
        a.n_loop_exit_bb = 1;
        a.loop_exit_bb = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, m.wsid, sizeof(BBattrT *)));
        a.loop_exit_bb[0] = m.bb_table[back];
    }

    explicit NestedSyncLoop(bool outer_call)
    {
        q.q1(1, OPC_AMOVE, 0, A(1), A(0));
        q.q1(1, OPC_IMOVE, 0, I(3), K(0));
        q.q1(1, OPC_IMOVE, 0, I(8), K(0));
        q.q1(2, OPC_IMOVE, 0, I(9), K(0));
        q.q1(3, OPC_IMOVE, 0, I(4), K(0));
        q.q1(4, OPC_IMOVE, 0, I(10), K(0));
        q.enter(5, 1, 1, 6);
        q.q2(5, OPC_IOP2, OPB_ADD, I(8), I(8), I(4));
        CattrT t = q.q2(5, OPC_ICMP2, JMP_GT, NONE(), I(8), K(1000));
        t->e.ext_attr = 7;
        q.edges(5, {6, 7});
        q.q1(6, OPC_IMOVE, 0, I(9), K(1));
        q.exit(7, 1, 6);
        q.q2(7, OPC_IOP2, OPB_ADD, I(4), I(4), K(1));
        CattrT c0 = q.q2(7, OPC_ICMP2, JMP_LT, NONE(), I(4), K(8));
        c0->e.ext_attr = 5;
        q.edges(7, {8, 5});
        q.q1(8, OPC_IMOVE, 0, I(10), K(1));
        if (outer_call)
            q.q0(9, OPC_VINVOKE);
        q.q2(9, OPC_IOP2, OPB_ADD, I(3), I(3), K(1));
        CattrT c1 = q.q2(9, OPC_ICMP2, JMP_LT, NONE(), I(3), I(2));
        c1->e.ext_attr = 3;
        q.edges(9, {10, 3});
        q.q1(10, OPC_IMOVE, 0, I(9), K(2));
        q.q1(11, OPC_IRETURN, 0, NONE(), I(8));
        q.chains();
        for (int b = 2; b <= 10; b++) {
            q.table[b]->attr |= BBATTR_WITHIN_LOOP;
            q.table[b]->loop_id = 0;
            q.table[b]->nest_level = b >= 4 && b <= 8 ? 0 : 1;
        }
        q.table[7]->attr |= BBATTR_LOOP_EXIT_POINT;
        q.table[9]->attr |= BBATTR_LOOP_EXIT_POINT;
        back0 = BBlistT{q.table[7], nullptr};
        outside0 = BBlistT{q.table[3], &back0};
        back1 = BBlistT{q.table[9], nullptr};
        outside1 = BBlistT{q.table[1], &back1};
        level(q.m, inner, 4, 5, 8, &outside0, 7);
        level(q.m, outer, 2, 3, 10, &outside1, 9);
        levels[0] = &inner;
        levels[1] = &outer;
        loop.loop_id = 0;
        loop.nest_level = 2;
        loop.inner = levels;
        loop.outer = &outer;
        loops[0] = &loop;
        q.m.n_loops = q.m.loop_table_size = 1;
        q.m.loop_table = loops;
    }
    std::string all() const
    {
        std::string out;
        for (int b = 1; b < q.m.n_bb - 1; b++) {
            if (b > 1)
                out += "|";
            for (const std::string &s : q.monitors(b))
                out += s;
        }
        return out;
    }
};

// One processor: the region leaves the inner loop (enter at the end of its pad 4, exit in its
// exit pad 8), then the outer one too (pad 2, exit pad 10), nothing harmful lying between the
// release and the next take at either level. A call in the outer loop keeps the region in the
// outer loop, out of the inner one only. Four processors: nothing moves.
TEST_F(Monitors, RegionsLeaveNestedLoopsToTheOutermostThatAllows)
{
    struct Case {
        const char *what;
        bool outer_call;
        int cpus;
        const char *want;   // monitors per block, blocks 1 to 11
    };
    const Case cases[] = {
        {"nothing in either loop", false, 1, "|E1||||||||X1|"},
        {"a call in the outer loop", true, 1, "|||E1||||X1|||"},
        {"four processors", false, 4, "||||E1||X1||||"},
    };
    for (const Case &c : cases) {
        NestedSyncLoop l(c.outer_call);
        lumora_processor_num = c.cpus;
        EXPECT_EQ(dataflow_Q_syncopt(&l.q.m, &l.q.dfa), 0) << c.what;
        EXPECT_EQ(l.all(), c.want) << c.what;
        EXPECT_FALSE(l.q.dfa.dfa_attr & DFA_BIG_ROOM_USED) << c.what;
        // Both levels had their exit pads: no block was added.
        EXPECT_EQ(l.q.m.n_bb, 13) << c.what;
    }
}

} // namespace
