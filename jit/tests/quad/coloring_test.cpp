// Local-slot colouring on hand-built methods: pair scores against the falling thresholds, the
// only free pair merged, a long moved down one slot, a monitor entry's local kept apart, the
// composed shrink table, both set forms, and the transfer point's copy set. Expected tables are
// worked out by hand from the methods' live ranges.
#include <gtest/gtest.h>

#include <vector>

#include "coloring_quad.h"
#include "jit_frontend.h"
#include "jit_qopt.h"
#include "jit_wmem.h"
#include "qmethod.h"
#include "quad_fixture.h"

using namespace qtest;

namespace {

struct CM : QMethod {
    CM(int n_real, int nlocals) : QMethod(n_real, nlocals)
    {
        m.wsid_dataflow = jit_wmem_init(0, FALSE);
        dfa.size_big_room = 0x10000;
        dfa.big_room = jit_wmem_alloc(TRUE, m.wsid_dataflow, 0x10000);
        dfa.size_perm_big_room = 0x10000;
        mb.member.access = ACC_STATIC;
        for (BBattrT *bb : table)
            bb->loop_id = -1;
    }
    void def(int b, int v) { q1(b, OPC_IMOVE, 0, I(v), K(v + 1)); }
    void use(int b, std::vector<int> vs)
    {
        std::vector<data_unit> s;
        for (int v : vs)
            s.push_back(I(v));
        list(b, OPC_OTHER, 0, NONE(), s);
    }
    std::vector<int32_t> shrink() const
    {
        return std::vector<int32_t>(m.shrink_table, m.shrink_table + m.nlocals_before_first_shrink);
    }
    int local(int b, int i, bool dest) const
    {
        CattrT ca = m.bb_table[b]->ca_table[i];
        return dest ? data_dunit(dest_cattr(ca)) : data_dunit(&QUAD(ca).source.op_list->source);
    }
};

class Colouring : public QuadTest {};

// Six locals 0..5 live to the end, 6 dead before 7 is born: 6 and 7 have the same neighbours.
// `extra` unused locals pad the method (past 64 the sets become vectors).
void free_pair_method(CM &q, bool with5 = true, bool monitor = false)
{
    for (int v = 0; v < 6; v++)
        if (v != 5 || with5)
            q.def(1, v);
    q.def(1, 6);
    q.use(1, {6});
    if (monitor)
        q.q1(1, OPC_SYNCENTER, 0, A(7), A(0));
    else
        q.def(1, 7);
    std::vector<int> all = {0, 1, 2, 3, 4, 7};
    if (with5)
        all.push_back(5);
    q.use(1, all);
    q.finish();
}

TEST_F(Colouring, PairScoresAgainstTheThresholds)
{
    // The thresholds: 1.0 less 0.1 per round, each step rounded to a double.
    std::vector<double> thresholds;
    for (volatile double t = 1.0; t > 0.0; t = t - 0.1)
        thresholds.push_back((double)t);
    ASSERT_EQ(thresholds.size(), 11u);
    EXPECT_EQ(thresholds[3], 0.7000000000000001);
    EXPECT_EQ(thresholds[10], 1.3877787807814457e-16);

    const int n = 24;
    std::vector<BitVec> ig(n, BitVec{});
    auto edge = [&](int a, int b) {
        BITVEC_ADD(ig[a], 64, b);
        BITVEC_ADD(ig[b], 64, a);
    };
    // 0 and 1: ten and twelve neighbours, seven shared.
    for (int k = 2; k < 12; k++)
        edge(0, k);
    for (int k = 5; k < 17; k++)
        edge(1, k);
    // 17 and 18: no neighbours; 19 and 20: one each, none shared.
    edge(19, 21);
    edge(20, 22);
    BitVec common{};
    struct Case {
        int a, b;
        double score;
    } cases[] = {{0, 1, 7.0 / 10.0}, {1, 0, 7.0 / 10.0}, {17, 18, 1.0}, {17, 19, 1.0}, {19, 20, 0.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
        double s = compute_pair_score(ig.data(), c.a, c.b, common, n);
        EXPECT_EQ(s, c.score);
    }
    // A share of exactly 7/10 fails the fourth round and passes the fifth.
    double s = compute_pair_score(ig.data(), 0, 1, common, n);
    EXPECT_TRUE(s < thresholds[3]);
    EXPECT_FALSE(s < thresholds[4]);
}

TEST_F(Colouring, TheOnlyFreePairSharesASlot)
{
    for (int nlocals : {8, 64, 65}) {
        SCOPED_TRACE(nlocals);
        CM q(1, nlocals);
        free_pair_method(q);
        ASSERT_EQ(coloring_driver(&q.m, &q.dfa), 0);
        EXPECT_EQ(q.m.nlocals, 7);
        std::vector<int32_t> want = {0, 1, 2, 3, 4, 5, 6, 6};
        want.resize((size_t)nlocals, -1);
        EXPECT_EQ(q.shrink(), want);
        EXPECT_EQ(q.local(1, 7, false), 6);   // the use of 6
        EXPECT_EQ(q.local(1, 8, true), 6);    // 7 defined into 6's slot
        EXPECT_NE(q.m.lrange_chain, nullptr);
    }
}

TEST_F(Colouring, NothingMergesWithinTheRegisters)
{
    // Seven slots in use fit the registers; a monitor entry's local shares no slot.
    struct Case {
        const char *name;
        bool with5, monitor;
        int nlocals;
    } cases[] = {{"seven slots", false, false, 8}, {"monitor entry", true, true, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CM q(1, c.nlocals);
        free_pair_method(q, c.with5, c.monitor);
        ASSERT_EQ(coloring_driver(&q.m, &q.dfa), 0);
        EXPECT_EQ(q.m.nlocals, c.nlocals);
        EXPECT_EQ(q.m.shrink_table, nullptr);
        EXPECT_EQ(q.m.lrange_chain, nullptr);
    }
    // Options in force: nothing happens.
    CM q(1, 8);
    free_pair_method(q);
    q.cr._compileOptionMask[CROPT_NCOLORQUAD / 32] |= 1u << (CROPT_NCOLORQUAD % 32);
    ASSERT_EQ(coloring_driver(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.m.nlocals, 8);
    EXPECT_EQ(q.m.lrange_chain, nullptr);
}

TEST_F(Colouring, ALongMovesDownOneSlot)
{
    // 0..3 and 7 live to the end; 4 dies before the long at 5-6 is born.
    CM q(1, 8);
    for (int v : {0, 1, 2, 3, 7})
        q.def(1, v);
    q.def(1, 4);
    q.use(1, {4});
    q.q1(1, OPC_LMOVE, 0, Lg(5), unit(MC_IdxLITERAL, TP_LONG, 0xFFFF));
    q.list(1, OPC_OTHER, 0, NONE(), {I(0), I(1), I(2), I(3), I(7), Lg(5)});
    q.finish();
    ASSERT_EQ(coloring_driver(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.m.nlocals, 7);
    EXPECT_EQ(q.shrink(), (std::vector<int32_t>{0, 1, 2, 3, 4, 4, 5, 6}));
    EXPECT_EQ(data_dunit(dest_cattr(q.m.bb_table[1]->ca_table[7])), 4);   // the long now at 4-5
    EXPECT_EQ(q.local(1, 4, true), 6);                  // 7 at 6
}

TEST_F(Colouring, TheShrinkTableComposes)
{
    // An earlier shrink left ten locals as eight (locals 2 and 6 gone).
    CM q(1, 8);
    free_pair_method(q);
    std::vector<int32_t> earlier = {0, 1, -1, 2, 3, 4, -1, 5, 6, 7};
    q.m.shrink_table = earlier.data();
    q.m.nlocals_before_first_shrink = 10;
    ASSERT_EQ(coloring_driver(&q.m, &q.dfa), 0);
    EXPECT_EQ(earlier, (std::vector<int32_t>{0, 1, -1, 2, 3, 4, -1, 5, 6, 6}));
}

TEST_F(Colouring, TheTransferCopiesOnlyLiveLocals)
{
    // Six interpreter locals, five before colouring (local 4 gone); slots 1 and 3 are live at the
    // transfer block, slot 4 (local 5) is not; local 0 arrives in a register.
    CM q(2, 6);
    q.q1(1, OPC_IPARAM, 0, I(0), ARG(TP_INT, 0, 0));
    q.def(1, 1);
    q.finish();
    q.mb.args_size = 1;
    q.m.n_expand_locals_by_arg = 1;
    std::vector<int32_t> shrink = {0, 1, 2, 3, -1, 4};
    q.m.shrink_table = shrink.data();
    q.m.nlocals_before_first_shrink = 6;
    q.m.nlocals = 5;
    BitVec live{};
    for (int v : {0, 1, 3})
        BITVEC_ADD(live, 64, v);
    q.table[2]->entry_live_locals = live;
    TPentryT tp{};
    tp.bwd_jump_address = &tp;
    tp._tp_entry_bbattr = q.table[2];
    q.m.transfer_point_info.n_tp_entry = 1;
    q.m.transfer_point_info.tp_table = &tp;
    ASSERT_EQ(set_tpentry_coloring_info(&q.m, &q.dfa), 0);
    std::vector<int> members;
    for (int i = 0; i < 6; i++)
        if (BITVEC_IS_SET(tp.require_copy, 6, i))
            members.push_back(i);
    EXPECT_EQ(members, (std::vector<int>{1, 3}));

    // Colouring then puts the dead local 5 into local 3's slot: only 3 is copied there.
    shrink[5] = 3;
    q.m.nlocals = 4;
    std::vector<uint16_t> spill = {1, 1, 1, 1};
    std::vector<int16_t> map(6, -7);
    auto mapped = [&](int v) {
        return set_rmmi_locals_map_with_coloring(nullptr, &q.m, &q.m.transfer_point_info, map.data(), spill.data(), v);
    };
    EXPECT_TRUE(mapped(1));
    EXPECT_TRUE(mapped(3));
    EXPECT_EQ(map[1], 1);
    EXPECT_EQ(map[3], 3);
    for (int v : {2, 4, 5})
        EXPECT_FALSE(mapped(v));
    EXPECT_EQ(map[5], -7);
    // No frame slot, no copy.
    spill[3] = 0;
    EXPECT_FALSE(mapped(3));
    // A floating twin in the copy set takes the copy of a local outside it.
    std::vector<uint16_t> twins = {0, 1, 1, 3, 4, 5};
    q.m.fptable = twins.data();
    EXPECT_TRUE(mapped(2));
    EXPECT_EQ(map[2], 1);

    // Without a transfer point the copy set is empty.
    tp.bwd_jump_address = nullptr;
    tp.require_copy.b = ~0ull;
    ASSERT_EQ(set_tpentry_coloring_info(&q.m, &q.dfa), 0);
    EXPECT_EQ(tp.require_copy.b, 0u);
}

TEST_F(Colouring, ADeadArgumentReceiptKeepsApartFromLocalsLiveAtTheTransfer)
{
    // A static method with one register argument received into local 8 and never read again;
    // locals 1..7 are defined in block 1 and read in block 2, where the transfer enters. Eight
    // slots in use exceed the seven registers, and the receipt is the only local without a
    // neighbour in the method's own flow. But the transfer entry stores the argument into its
    // receipt whether it is live or not: sharing a slot with one of 1..7 would overwrite that
    // local's copied value. With the transfer block marked, every pair interferes (nothing
    // merges); without the mark the receipt takes local 1's slot.
    for (bool transfer : {false, true}) {
        SCOPED_TRACE(transfer ? "transfer entry" : "no transfer entry");
        CM q(2, 9);
        q.q1(1, OPC_IPARAM, 0, I(8), ARG(TP_INT, 0, 0));
        for (int v = 1; v <= 7; v++)
            q.def(1, v);
        q.use(2, {1, 2, 3, 4, 5, 6, 7});
        q.finish();
        q.mb.args_size = 1;
        q.m.n_expand_locals_by_arg = 2;
        TPentryT tp{};
        if (transfer) {
            q.table[2]->ext_attr |= BBEXT_TRANSFER_ENTRY_POINT;
            tp.bwd_jump_address = &tp;
            tp._tp_entry_bbattr = q.table[2];
            q.m.transfer_point_info.n_tp_entry = 1;
            q.m.transfer_point_info.tp_table = &tp;
        }
        ASSERT_EQ(coloring_driver(&q.m, &q.dfa), 0);
        if (transfer) {
            EXPECT_EQ(q.m.nlocals, 9);
            EXPECT_EQ(q.m.shrink_table, nullptr);
            // Nothing merged: every interpreter local is copied.
            for (int i = 0; i < 9; i++)
                EXPECT_TRUE(BITVEC_IS_SET(tp.require_copy, 9, i)) << i;
        } else {
            EXPECT_EQ(q.m.nlocals, 8);
            EXPECT_EQ(q.shrink(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 1}));
            EXPECT_EQ(q.local(1, 0, true), 1);
        }
    }
}

} // namespace
