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

} // namespace
