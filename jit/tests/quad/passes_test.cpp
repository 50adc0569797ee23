// The block passes of the quadruple level on hand-built methods, each shape worked out by hand:
// conditional moves from diamonds over one int store, branch reversal along the layout order,
// straightening of block chains, dominator and post-dominator sets, and the constant table.
#include "quad_fixture.h"

#include <algorithm>
#include <set>
#include <string>

#include "bv.h"
#include "jit_bcopt.h"
#include "jit_cha.h"
#include "jit_jump_conditions.h"
#include "jit_frontend.h"
#include "jit_qopt.h"
#include "jit_syncopt.h"
#include "jump_model.h"
#include "qmethod.h"

namespace {

using quad_passes = QuadTest;

constexpr int NL = 6, MI = 4, MF = 2;   // integer stack register k is variable 6 + k

CattrT with_u(CattrT ca, unsigned idx1)
{
    ca->u.h.idx1 = (uint16_t)idx1;
    return ca;
}

CattrT branch(CattrT ca, int cond, int target)
{
    ca->u.h.idx1 = (uint16_t)cond;
    ca->e.ext_attr = (uintptr_t)target;
    return ca;
}

// The dump lines of a block's code as its own table holds it (passes replace the table).
std::vector<std::string> code_of(QuadMethod &q, int b)
{
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < q.bbs[b].n_code; i++)
        lines.push_back(dump_line(q.bbs[b].ca_table[i]));
    return lines;
}

void two_way(QuadMethod &q, int b, int fall, int jump)
{
    q.bbs[b].n_fwd_entry = 2;
    q.succ[b][0] = fall;
    q.succ[b][1] = jump;
}

void preds(QuadMethod &q, std::initializer_list<std::pair<int, int>> counts)
{
    for (auto &c : counts)
        q.bbs[c.first].n_bwd_entry = c.second;
}

// if (l0 < l1) skip; else l3 = l2;  return l3  -- the branch jumps over the store to the join.
struct Diamond {
    QuadMethod q{NL, MI, MF};
    int b1, b2, b3;
    explicit Diamond(bool against_zero, int stores = 1)
    {
        b1 = q.block();
        b2 = q.block();
        b3 = q.block();
        with_u(q.add(b1, OPC_ILOAD, -1, 0), 0);
        if (against_zero) {
            branch(q.add(b1, OPC_ICMP1, 0, -1), JMP_NE, b3);
        } else {
            with_u(q.add(b1, OPC_ILOAD, 0, 1), 1);
            branch(q.add(b1, OPC_ICMP2, 1, -1), JMP_LT, b3);
        }
        for (int s = 0; s < stores; s++) {
            with_u(q.add(b2, OPC_ILOAD, -1, 0), 2);
            with_u(q.add(b2, OPC_ISTORE, 0, -1), 3 + s);
        }
        with_u(q.add(b3, OPC_ILOAD, -1, 0), 3);
        q.add(b3, OPC_IRETURN, 0, -1);
        q.finish();
        two_way(q, b1, b2, b3);
        preds(q, {{b3, 2}});
    }
    bool_t run()
    {
        EXPECT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
        remove_nop(&q.m);
        return bb_goto_elimination(&q.m);
    }
};

} // namespace

// The compare's operands, the stored local and the stored value become the conditional move's
// list; the store's block is left unreachable and the branch block leads to the join alone.
TEST_F(quad_passes, DiamondOverOneStoreBecomesAConditionalMove)
{
    Diamond d(false);
    ASSERT_TRUE(d.run());
    EXPECT_EQ(code_of(d.q, d.b1), (std::vector<std::string>{"IMOVE I6 <- I0  ef=F", "IMOVE/1 I7 <- I1  ef=F",
                                                               "ICMOVE_I/4 I3 <- [I6, I7, I3, I2]  ef=F"}));
    EXPECT_EQ(d.q.bbs[d.b1].n_fwd_entry, 1);
    EXPECT_EQ(d.q.bbs[d.b1].fwd_entry[0], d.b3);
    EXPECT_TRUE(Is_unreach_bbattr(&d.q.bbs[d.b2]));
    EXPECT_EQ(d.q.bbs[d.b3].n_bwd_entry, 1);
    EXPECT_EQ(d.q.m.n_dfs_list, 4);   // 0, the branch block, the join, the terminal
}

// A compare with zero gets the constant 0 as its second operand.
TEST_F(quad_passes, CompareWithZeroTakesTheConstantZero)
{
    Diamond d(true);
    ASSERT_TRUE(d.run());
    EXPECT_EQ(code_of(d.q, d.b1).back(), "ICMOVE_I/3 I3 <- [I6, I#0, I3, I2]  ef=F");
}

// Two stores in the fall block, or a third way into the join: the branch stays.
TEST_F(quad_passes, DiamondsThatKeepTheirBranch)
{
    {
        Diamond d(false, 2);
        EXPECT_FALSE(d.run());
        EXPECT_EQ(Get_OPC(d.q.at(d.b1, d.q.bbs[d.b1].n_code - 1)), (unsigned)OPC_ICMP2);
        EXPECT_FALSE(Is_unreach_bbattr(&d.q.bbs[d.b2]));
    }
    {
        Diamond d(false);
        preds(d.q, {{d.b3, 3}});
        EXPECT_FALSE(d.run());
        EXPECT_EQ(d.q.bbs[d.b1].n_fwd_entry, 2);
    }
}

// The branch block alone is a loop level whose two edges both leave it (to the store's block and
// to the join): once the edge to the store's block is gone, the level has one exit edge left,
// from the branch block, as the loop build would count it.
TEST_F(quad_passes, AConditionalMoveDropsTheExitEdgeItRemoved)
{
    Diamond d(false);
    MinfoT *m = &d.q.m;
    LattrT *a = static_cast<LattrT *>(jit_wmem_alloc(TRUE, m->wsid, sizeof(LattrT)));
    memset(a, 0, sizeof *a);
    BBattrT *b1 = &d.q.bbs[d.b1];
    a->n_bb = a->bb_table_size = 1;
    a->bb_table = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, m->wsid, sizeof(BBattrT *)));
    a->bb_table[0] = b1;
    a->top_index = a->ent_index = a->bot_index = a->bwd_entry = d.b1;
    a->n_loop_exit_bb = 2;
    a->loop_exit_bb = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, m->wsid, 2 * sizeof(BBattrT *)));
    a->loop_exit_bb[0] = a->loop_exit_bb[1] = b1;
    LinfoT *l = static_cast<LinfoT *>(jit_wmem_alloc(TRUE, m->wsid, sizeof(LinfoT)));
    memset(l, 0, sizeof *l);
    l->nest_level = 1;
    l->inner = static_cast<LattrT **>(jit_wmem_alloc(TRUE, m->wsid, sizeof(LattrT *)));
    l->inner[0] = l->outer = a;
    m->loop_table = static_cast<LinfoT **>(jit_wmem_alloc(TRUE, m->wsid, sizeof(LinfoT *)));
    m->loop_table[0] = l;
    m->n_loops = m->loop_table_size = 1;
    b1->attr |= BBATTR_WITHIN_LOOP | BBATTR_LOOP_EXIT_POINT | BBATTR_LOOP_INNERMOST_EXIT_POINT;
    b1->loop_id = 0;
    b1->nest_level = 0;
    ASSERT_TRUE(d.run());
    ASSERT_EQ(b1->n_fwd_entry, 1);
    EXPECT_EQ(a->n_loop_exit_bb, 1);
    ASSERT_NE(a->loop_exit_bb, nullptr);
    EXPECT_EQ(a->loop_exit_bb[0], b1);
    EXPECT_TRUE(b1->attr & BBATTR_LOOP_EXIT_POINT);
}

// A branch whose jump target is laid out right after it gets the reverse condition, swapped
// successors and swapped priority marks; one that already falls into the next block is kept.
TEST_F(quad_passes, BranchToTheNextBlockIsReversed)
{
    QuadMethod q(NL, MI, MF);
    int b1 = q.block(), b2 = q.block(), b3 = q.block(), b4 = q.block();
    with_u(q.add(b1, OPC_ILOAD, -1, 0), 0);
    branch(q.add(b1, OPC_ICMP1, 0, -1), JMP_LT, b3);   // falls to b2: stays
    with_u(q.add(b2, OPC_ILOAD, -1, 0), 1);
    branch(q.add(b2, OPC_ICMP1, 0, -1), JMP_GE, b3);   // jumps to b3, the next block; falls to b4
    with_u(q.add(b3, OPC_ILOAD, -1, 0), 2);
    q.add(b3, OPC_IRETURN, 0, -1);
    with_u(q.add(b4, OPC_ILOAD, -1, 0), 3);
    q.add(b4, OPC_IRETURN, 0, -1);
    q.finish();
    two_way(q, b1, b2, b3);
    two_way(q, b2, b4, b3);
    q.bbs[b3].fwd_entry = q.succ[b3];
    q.succ[b3][0] = 5;
    preds(q, {{b3, 2}, {b4, 1}});
    q.bbs[b2].attr |= BBATTR_PRIOR_JUMP_PATH;
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    reverse_cond_along_dfs(&q.m);
    CattrT c1 = q.at(b1, q.bbs[b1].n_code - 1), c2 = q.at(b2, q.bbs[b2].n_code - 1);
    EXPECT_EQ(c1->u.h.idx1, JMP_LT);
    EXPECT_EQ(q.succ[b1][0], b2);
    EXPECT_EQ(c2->u.h.idx1, JMP_LT);
    EXPECT_EQ(q.bbs[b2].fwd_entry[0], b3);
    EXPECT_EQ(q.bbs[b2].fwd_entry[1], b4);
    EXPECT_EQ(c2->e.ext_attr, (uintptr_t)b4);
    EXPECT_FALSE(Is_prior_jump_path_bbattr(&q.bbs[b2]));
    EXPECT_TRUE(Is_prior_fall_path_bbattr(&q.bbs[b2]));
}

// Every condition the table inverts is answered by a jump taken exactly when the condition's is
// not, on every operand pair; the unconditional jump and codes outside the table are refused.
TEST(quad_conditions, InverseIsTheNegationOnEveryOperandPair)
{
    for (int c = JMP_EQ; c <= JMP_NO; c++) {
        int32_t inv = -1;
        ASSERT_TRUE(jump_cond_inverse(c, &inv)) << c;
        EXPECT_EQ(reverse_jump_cond_common(c), inv);
        for (auto &p : jump_operand_pairs())
            EXPECT_NE(jump_taken(c, p.first, p.second), jump_taken(inv, p.first, p.second))
                << "condition " << c << ", inverse " << inv << ", operands " << p.first << ", " << p.second;
    }
    for (int c : {(int)JMP_UNCOND, 0, (int)JMP_NO + 1, -1, 0xFFFF}) {
        int32_t inv = 77;
        EXPECT_FALSE(jump_cond_inverse(c, &inv)) << c;
        EXPECT_EQ(inv, 77);
    }
}

// A branch into the next block is turned around whatever its condition: on every operand pair
// the reversed branch goes where the original went. A code without an inverse keeps its branch.
TEST_F(quad_passes, ReversedBranchGoesWhereTheOriginalWent)
{
    for (int cond = JMP_UNCOND; cond <= JMP_NO; cond++) {
        QuadMethod q(NL, MI, MF);
        int b1 = q.block(), b2 = q.block(), b3 = q.block();
        with_u(q.add(b1, OPC_ILOAD, -1, 0), 0);
        branch(q.add(b1, OPC_ICMP1, 0, -1), cond, b2);   // jumps to b2, the next block; falls to b3
        with_u(q.add(b2, OPC_ILOAD, -1, 0), 1);
        q.add(b2, OPC_IRETURN, 0, -1);
        with_u(q.add(b3, OPC_ILOAD, -1, 0), 2);
        q.add(b3, OPC_IRETURN, 0, -1);
        q.finish();
        two_way(q, b1, b3, b2);
        preds(q, {{b2, 1}, {b3, 1}});
        ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
        reverse_cond_along_dfs(&q.m);
        CattrT c = q.at(b1, q.bbs[b1].n_code - 1);
        int now = c->u.h.idx1, fall = q.bbs[b1].fwd_entry[0], jump = q.bbs[b1].fwd_entry[1];
        EXPECT_EQ(c->e.ext_attr, (uintptr_t)jump) << cond;
        if (cond == JMP_UNCOND) {
            EXPECT_EQ(now, cond);
            EXPECT_EQ(jump, b2);
            continue;
        }
        EXPECT_EQ(fall, b2) << cond;
        for (auto &p : jump_operand_pairs())
            ASSERT_EQ(jump_taken(now, p.first, p.second) ? jump : fall, jump_taken(cond, p.first, p.second) ? b2 : b3)
                << "condition " << cond << " became " << now << ", operands " << p.first << ", " << p.second;
    }
}

// ---------------------------------------------------------------------------------------
// Straightening

namespace {

// b1 -> b2 -goto-> b3 -> b4 (return), a straight line in the layout order.
struct Line {
    QuadMethod q{NL, MI, MF};
    int b1, b2, b3, b4;
    Line()
    {
        b1 = q.block();
        b2 = q.block();
        b3 = q.block();
        b4 = q.block();
        with_u(q.add(b1, OPC_ILOAD, -1, 0), 0);
        with_u(q.add(b1, OPC_ISTORE, 0, -1), 1);
        with_u(q.add(b2, OPC_ILOAD, -1, 0), 1);
        with_u(q.add(b2, OPC_ISTORE, 0, -1), 2);
        q.add(b2, OPC_GOTO, -1, -1)->e.ext_attr = 3;
        with_u(q.add(b3, OPC_ILOAD, -1, 0), 2);
        with_u(q.add(b3, OPC_ISTORE, 0, -1), 3);
        q.add(b3, OPC_GOTO, -1, -1)->e.ext_attr = 4;
        with_u(q.add(b4, OPC_ILOAD, -1, 0), 3);
        q.add(b4, OPC_IRETURN, 0, -1);
        q.finish();
    }
};

} // namespace

// Block 1 keeps its place; b2, b3 and b4 become one block: the jump inside the chain goes, the
// one at a chain's end (none here: b4 returns) would become a no-operation.
TEST_F(quad_passes, ChainMergesIntoItsHeadWithoutItsJumps)
{
    Line l;
    ASSERT_EQ(generate_quadruple(&l.q.m), JIT_SUCCESS_RETURN);
    remove_nop(&l.q.m);
    const int32_t code_before = l.q.m.n_code;
    bool_t regen = FALSE;
    ASSERT_EQ(bb_straightening(&l.q.m, TRUE, &regen), 0);
    EXPECT_TRUE(regen);
    EXPECT_EQ(l.q.bbs[l.b1].n_code, 1u);
    EXPECT_EQ(code_of(l.q, l.b2), (std::vector<std::string>{"IMOVE/2 I2 <- I1  ef=F", "IMOVE/3 I3 <- I2  ef=F",
                                                               "IMOVE/3 I6 <- I3  ef=F", "IRETURN I:ret <- I6{c=01!}  ef=F"}));
    EXPECT_TRUE(Is_unreach_bbattr(&l.q.bbs[l.b3]));
    EXPECT_TRUE(Is_unreach_bbattr(&l.q.bbs[l.b4]));
    EXPECT_EQ(l.q.bbs[l.b2].fwd_entry[0], 5);   // the terminal, b4's successor
    EXPECT_EQ(l.q.terminal_preds[0], l.b2);     // and the terminal's link names the head
    EXPECT_EQ(l.q.m.n_code, code_before - 2);
}

// A jump that ends a chain stays as a no-operation.
TEST_F(quad_passes, JumpAtTheEndOfAChainBecomesANoOperation)
{
    Line l;
    l.q.bbs[l.b4].n_bwd_entry = 2;   // b4 entered from elsewhere too: the chain b2, b3 ends at b3
    ASSERT_EQ(generate_quadruple(&l.q.m), JIT_SUCCESS_RETURN);
    remove_nop(&l.q.m);
    bool_t regen = FALSE;
    ASSERT_EQ(bb_straightening(&l.q.m, TRUE, &regen), 0);
    std::vector<std::string> code = code_of(l.q, l.b2);
    ASSERT_EQ(code.size(), 3u);
    EXPECT_EQ(Get_OPC(l.q.bbs[l.b2].ca_table[2]), (unsigned)OPC_OTHER);
    EXPECT_EQ(Get_OTHERS_OP(l.q.bbs[l.b2].ca_table[2]), (unsigned)OTHERS_OP_NOP);
    EXPECT_TRUE(Is_unreach_bbattr(&l.q.bbs[l.b3]));
    EXPECT_FALSE(Is_unreach_bbattr(&l.q.bbs[l.b4]));
    EXPECT_EQ(l.q.bbs[l.b2].fwd_entry[0], l.b4);
}

// What ends a chain: a subroutine call, another try region, a loop boundary; and a method of
// three blocks is left alone without asking for a new list.
TEST_F(quad_passes, WhatKeepsBlocksApart)
{
    const std::function<void(Line &)> cuts[] = {
        [](Line &l) { l.q.bbs[l.b3].try_region_no = 1, l.q.bbs[l.b3].attr |= BBATTR_IN_TRY; },
        [](Line &l) { l.q.bbs[l.b3].attr |= BBATTR_WITHIN_LOOP; },
        [](Line &l) { l.q.bbs[l.b3].tile_id = 2; },
        [](Line &l) { l.q.bbs[l.b3].ext_attr |= BBEXT_TRANSFER_POINT; },
    };
    for (size_t k = 0; k < std::size(cuts); k++) {
        Line l;
        cuts[k](l);
        ASSERT_EQ(generate_quadruple(&l.q.m), JIT_SUCCESS_RETURN);
        bool_t regen = FALSE;
        ASSERT_EQ(bb_straightening(&l.q.m, TRUE, &regen), 0);
        EXPECT_FALSE(Is_unreach_bbattr(&l.q.bbs[l.b3])) << k;
    }
    QuadMethod q(NL, MI, MF);
    int b = q.block();
    q.add(b, OPC_OTHER | (OTHERS_OP_RETURN << 16), -1, -1);
    q.finish();
    bool_t regen = TRUE;
    EXPECT_EQ(bb_straightening(&q.m, TRUE, &regen), 0);
    EXPECT_FALSE(regen);
}

// ---------------------------------------------------------------------------------------
// Dominators

namespace {

std::set<int> members(const uint32_t *bv, int n)
{
    std::set<int> s;
    BV_FOR_EACH(bv, n, [&](int i) { s.insert(i); });
    return s;
}

} // namespace

// 1 -> {2, 3} -> 4 -> terminal 5, with 3 in a try region.
TEST_F(quad_passes, DominatorsAndPostDominatorsOfADiamond)
{
    QuadMethod q(NL, MI, MF);
    int b1 = q.block(), b2 = q.block(), b3 = q.block(), b4 = q.block();
    for (int b : {b1, b2, b3, b4})
        q.add(b, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
    q.finish();
    two_way(q, b1, b2, b3);
    q.succ[b2][0] = b4;
    q.succ[b3][0] = b4;
    q.bbs[b4].n_bwd_entry = 2;
    q.bbs[b3].attr |= BBATTR_IN_TRY;
    q.dfs[2] = b2, q.dfs[3] = b3;
    DFA_ATTR_TYPE dfa{};
    BitvectorT *dom = create_dominator_bv(&q.m, &dfa);
    ASSERT_NE(dom, nullptr);
    const int n = q.m.n_bb;
    EXPECT_EQ(members(dom[0], n), std::set<int>{});
    EXPECT_EQ(members(dom[b1], n), (std::set<int>{b1}));
    EXPECT_EQ(members(dom[b2], n), (std::set<int>{b1, b2}));
    EXPECT_EQ(members(dom[b3], n), (std::set<int>{b1, b3}));
    EXPECT_EQ(members(dom[b4], n), (std::set<int>{b1, b4}));
    EXPECT_EQ(members(dom[5], n), (std::set<int>{b1, b4, 5}));
    BitvectorT *pdom = create_post_dominator_bv(&q.m, &dfa);
    ASSERT_NE(pdom, nullptr);
    EXPECT_EQ(members(pdom[5], n), (std::set<int>{5}));
    EXPECT_EQ(members(pdom[b4], n), (std::set<int>{b4, 5}));
    EXPECT_EQ(members(pdom[b3], n), std::set<int>{});   // in a try region
    EXPECT_EQ(members(pdom[b2], n), (std::set<int>{b2, b4, 5}));
    EXPECT_EQ(members(pdom[b1], n), (std::set<int>{b1}));   // one way leads into the try region
    EXPECT_EQ(dfa.dfs_list, q.m.dfs_list);   // no subroutines: the method's own list
}

// A loop 1 -> 2 -> 3 -> 2 (back) / 3 -> 4: the back edge is met in the order and settles.
TEST_F(quad_passes, DominatorsAroundALoop)
{
    QuadMethod q(NL, MI, MF);
    int b1 = q.block(), b2 = q.block(), b3 = q.block(), b4 = q.block();
    for (int b : {b1, b2, b3, b4})
        q.add(b, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
    q.finish();
    two_way(q, b3, b4, b2);
    q.bbs[b2].n_bwd_entry = 2;
    DFA_ATTR_TYPE dfa{};
    BitvectorT *dom = create_dominator_bv(&q.m, &dfa);
    BitvectorT *pdom = create_post_dominator_bv(&q.m, &dfa);
    const int n = q.m.n_bb;
    EXPECT_EQ(members(dom[b3], n), (std::set<int>{b1, b2, b3}));
    EXPECT_EQ(members(dom[b4], n), (std::set<int>{b1, b2, b3, b4}));
    EXPECT_EQ(members(pdom[b1], n), (std::set<int>{b1, b2, b3, b4, 5}));
    EXPECT_EQ(members(pdom[b2], n), (std::set<int>{b2, b3, b4, 5}));
}

// ---------------------------------------------------------------------------------------
// Constant table

TEST_F(quad_passes, ConstantTableSetsAndGrowth)
{
    QuadMethod q(NL, MI, MF);
    CONST_SET &made = q.m.const_table.new_;
    const uint32_t d1[2] = {0, 0x3ff00000u};   // 1.0
    EXPECT_EQ(SearchConstTable(&q.m, &made, CONSTANT_Double, d1), nullptr);
    uint32_t *p1 = AddConstTable(&q.m, &made, CONSTANT_Double, d1);
    EXPECT_EQ(AddConstTable(&q.m, &made, CONSTANT_Double, d1), p1);
    EXPECT_EQ(made.n_const_table, 2);
    // a float and a long whose first word has the same bits are different constants
    const uint32_t f[1] = {0x3ff00000u}, l[2] = {0x3ff00000u, 0};
    uint32_t *pf = AddConstTable(&q.m, &made, CONSTANT_Float, f);
    uint32_t *pl = AddConstTable(&q.m, &made, CONSTANT_Long, l);
    EXPECT_NE(pf, pl);
    EXPECT_EQ(SearchConstTable(&q.m, &made, CONSTANT_Long, l), pl);
    EXPECT_EQ(made.n_const_table, 5);
    // more doubles than 16 words hold: the array grows, earlier copies keep their values
    std::vector<uint32_t *> kept;
    for (uint32_t k = 0; k < 8; k++) {
        const uint32_t v[2] = {k + 1, 0x40000000u};
        kept.push_back(AddConstTable(&q.m, &made, CONSTANT_Double, v));
    }
    EXPECT_EQ(made.max_const_table, 32);
    for (uint32_t k = 0; k < 8; k++) {
        EXPECT_EQ(kept[k][0], k + 1);
        EXPECT_EQ(kept[k][1], 0x40000000u);
        const uint32_t v[2] = {k + 1, 0x40000000u};
        EXPECT_NE(SearchConstTable(&q.m, &made, CONSTANT_Double, v), nullptr);
    }
    EXPECT_EQ(p1[0], 0u);
    EXPECT_EQ(p1[1], 0x3ff00000u);
}

// The class constants are entered where they lie in the pool; an unresolved one is not.
TEST_F(quad_passes, ClassConstantsInPlace)
{
    QuadMethod q(NL, MI, MF);
    unsigned char types[8] = {0, CONSTANT_Float | CONSTANT_POOL_ENTRY_RESOLVED, CONSTANT_Long, CONSTANT_POOL_ENTRY_RESOLVED,
                              CONSTANT_Long, 0, CONSTANT_Integer | CONSTANT_POOL_ENTRY_RESOLVED, 0};
    cp_item_type cp[8]{};
    cp[0].type = types;
    cp[1].u = 0x40490fdbu;        // a float
    cp[2].u = 7, cp[3].u = 0;     // a resolved long
    cp[4].u = 9, cp[5].u = 0;     // an unresolved long
    cp[6].u = 42;
    q.cb.constantpool = cp;
    q.cb.constantpool_count = 7;
    Initialize_const_table(&q.m);
    CONST_SET &pool = q.m.const_table.cp;
    EXPECT_TRUE(pool.const_set_attr & CONST_SET_IN_PLACE);
    const uint32_t f[1] = {0x40490fdbu}, l7[2] = {7, 0}, l9[2] = {9, 0};
    EXPECT_EQ(SearchConstTable(&q.m, &pool, CONSTANT_Float, f), &cp[1].u);
    EXPECT_EQ(SearchConstTable(&q.m, &pool, CONSTANT_Long, l7), &cp[2].u);
    EXPECT_EQ(SearchConstTable(&q.m, &pool, CONSTANT_Long, l9), nullptr);
    EXPECT_EQ(pool.n_const_table, 3);
    EXPECT_EQ(q.m.const_table.new_.n_const_table, 0);
}

// ---------------------------------------------------------------------------------------
// Guards and rare paths

namespace {

// 1: a class-hierarchy patch (assumption on its jump path) to 3, patch target 2; 2 -> 5 -> 4 and
// 3 -> 4; 4 returns. Blocks reached only over the patch target's edge are rare.
struct Guarded {
    QuadMethod q{NL, MI, MF};
    int b1, b2, b3, b4, b5;
    explicit Guarded(uint16_t kind)
    {
        b1 = q.block();
        b2 = q.block();
        b3 = q.block();
        b4 = q.block();
        b5 = q.block();
        CattrT p = q.add(b1, OPC_CHA_PATCH, -1, -1);
        p->u.h.idx1 = (uint16_t)(CHAPATCH_OP_JUMP_PATH | kind | 0x1000);
        p->u.h.idx2 = (uint16_t)b2;
        p->ext_attr2 = (uintptr_t)&q.mb;
        p->u2.cb = &q.cb;
        q.add(b2, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
        q.add(b3, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
        q.add(b4, OPC_OTHER | (OTHERS_OP_RETURN << 16), -1, -1);
        q.add(b5, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
        q.finish();
        two_way(q, b1, b2, b3);
        q.succ[b2][0] = b5;
        q.succ[b3][0] = b4;
        q.succ[b4][0] = q.m.n_bb - 1;
        q.succ[b5][0] = b4;
        q.terminal_preds[0] = b4;
        preds(q, {{b4, 2}, {b5, 1}, {b2, 1}, {b3, 1}});
        q.m.method_attrib |= MATTR_QUADRUPLE;
        q.m.bb_table_size = QuadMethod::MAX_BB;
    }
};

// Independent of the pass: the blocks reached from the entry without crossing a patch-target edge.
std::set<int> not_rare_by_search(QuadMethod &q)
{
    std::set<int> seen{1};
    std::vector<int> work{1};
    while (!work.empty()) {
        int b = work.back();
        work.pop_back();
        BBattrT &bb = q.bbs[b];
        CattrT last = bb.n_code > 0 ? bb.ca_table[bb.n_code - 1] : nullptr;
        for (int i = 0; i < bb.n_fwd_entry && b != q.m.n_bb - 1; i++) {
            if (last != nullptr && Get_OPC(last) == OPC_CHA_PATCH && bb.fwd_entry[i] == (BBidxT)last->u.h.idx2)
                continue;
            if (seen.insert(bb.fwd_entry[i]).second)
                work.push_back(bb.fwd_entry[i]);
        }
    }
    return seen;
}

} // namespace

TEST_F(quad_passes, BlocksReachedOnlyOverAPatchTargetAreRareAndGoLast)
{
    Guarded g(0x10);
    g.q.bbs[g.b3].attr |= BBATTR_UNREACHABLE_CODE;
    std::set<int> expect = not_rare_by_search(g.q);
    ASSERT_EQ(propagate_non_rare_path_with_dfs_search(&g.q.m), FALSE);
    for (int b = 1; b <= g.q.m.n_bb - 2; b++) {
        EXPECT_EQ(Is_rare_path_bbattr(&g.q.bbs[b]), expect.count(b) == 0) << "BB " << b;
        EXPECT_FALSE(Is_unreach_bbattr(&g.q.bbs[b])) << "BB " << b << " was reached";
    }
    EXPECT_TRUE(Is_rare_path_bbattr(&g.q.bbs[g.b2]) && Is_rare_path_bbattr(&g.q.bbs[g.b5]));
    path_reordering(&g.q.m);
    std::vector<int> order(g.q.m.dfs_list, g.q.m.dfs_list + g.q.m.n_dfs_list);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4, 2, 5, 6}));
}

namespace {

// A method of real blocks 1..n given by their successors (0 standing for the terminal) and the
// rare ones, in the depth-first order 1..n.
struct RareShape {
    const char *what;
    std::vector<std::vector<int>> succs;   // of blocks 1..n
    std::set<int> rare;
    std::vector<int> entries;              // besides block 1: handler entries
};

// Independent of the pass: whether every block of the order but the method's entries follows one
// of its predecessors, the common blocks before the rare ones, each block once.
std::string order_fault(const RareShape &s, const std::vector<int> &order)
{
    int n = (int)s.succs.size();
    if ((int)order.size() != n + 2 || order.front() != 0 || order.back() != n + 1)
        return "not the entry, the blocks and the terminal";
    std::set<int> seen;
    bool rare_seen = false;
    for (size_t i = 1; i + 1 < order.size(); i++) {
        int b = order[i];
        if (b < 1 || b > n || !seen.insert(b).second)
            return "block " + std::to_string(b) + " out of range or twice";
        bool rare = s.rare.count(b) != 0;
        if (rare_seen && !rare)
            return "common block " + std::to_string(b) + " after a rare one";
        rare_seen |= rare;
        bool entry = b == 1 || std::find(s.entries.begin(), s.entries.end(), b) != s.entries.end();
        bool pred_ahead = false;
        for (size_t k = 1; k < i; k++)
            for (int t : s.succs[(size_t)order[k] - 1])
                pred_ahead |= t == b;
        if (!entry && !pred_ahead)
            return "block " + std::to_string(b) + " before all its predecessors";
    }
    return "";
}

} // namespace

// Rare blocks go behind the common ones, and each block still follows a predecessor: a common
// block that the depth-first order reached over a rare one, entered commonly only over a back
// edge from behind, waits for that predecessor (the code generator enters a block with the state
// a predecessor emitted before it left).
TEST_F(quad_passes, RarePathReorderingKeepsEveryBlockBehindAPredecessor)
{
    const RareShape shapes[] = {
        {"no rare block", {{2, 3}, {4}, {4}, {0}}, {}, {}},
        {"a rare arm of a diamond", {{2, 3}, {4}, {4}, {0}}, {2}, {}},
        {"a loop entered over a rare block and, commonly, at its inner loop from the entry",
         {{2, 4}, {3}, {4}, {5, 6}, {4}, {3, 7}, {0}}, {2}, {}},
        {"the same with the inner loop's entry rare too and a handler entering the loop",
         {{2, 4}, {3}, {4}, {5, 6}, {4}, {3, 7}, {0}, {4}}, {2, 8}, {8}},
        {"two waiting blocks in a chain", {{2, 5}, {3}, {4}, {5}, {6}, {3, 7}, {0}}, {2}, {}},
    };
    for (const RareShape &s : shapes) {
        SCOPED_TRACE(s.what);
        QuadMethod q{NL, MI, MF};
        int n = (int)s.succs.size();
        for (int b = 1; b <= n; b++)
            q.block();
        q.finish();
        int term = q.m.n_bb - 1;
        q.succ[0][0] = 1;
        for (int e : s.entries) {
            q.succ[0][q.bbs[0].n_fwd_entry++] = e;
            q.bbs[e].attr |= BBATTR_EXCEPTION_ENTRY;
        }
        for (int b = 1; b <= n; b++) {
            const std::vector<int> &t = s.succs[(size_t)b - 1];
            q.bbs[b].n_fwd_entry = (int32_t)t.size();
            for (size_t k = 0; k < t.size(); k++)
                q.succ[b][k] = (BBidxT)(t[k] == 0 ? term : t[k]);
            if (s.rare.count(b))
                q.bbs[b].ext_attr |= BBEXT_RARE_PATH;
        }
        q.m.bb_table_size = QuadMethod::MAX_BB;
        path_reordering(&q.m);
        std::vector<int> order(q.m.dfs_list, q.m.dfs_list + q.m.n_dfs_list);
        EXPECT_EQ(order_fault(s, order), "");
        // blocks that need not wait keep the depth-first order
        std::vector<int> plain{0};
        for (int b = 1; b <= n; b++)
            if (!s.rare.count(b))
                plain.push_back(b);
        for (int b = 1; b <= n; b++)
            if (s.rare.count(b))
                plain.push_back(b);
        plain.push_back(term);
        if (order_fault(s, plain).empty())
            EXPECT_EQ(order, plain);
    }
}

// Class flow removed the patch of the interface guard's assumption path: the guard goes, its
// block leads to the patch target alone, and the assumption path loses that predecessor.
TEST_F(quad_passes, UselessInterfacePatchGoesWithItsEdge)
{
    Guarded g(0x50);
    BBattrT *fast = &g.q.bbs[g.b3];
    BBattrT *guard = &g.q.bbs[g.b1];
    fast->ext_attr |= BBEXT_GUARD_TO_PATCH;
    g.q.bbs[g.b2].ext_attr |= BBEXT_CHA_PATCH | BBEXT_CHA_PATCH_2;
    ASSERT_EQ(generate_quadruple(&g.q.m), JIT_SUCCESS_RETURN);
    g.q.m.method_attrib |= MATTR_NO_UDCHAIN;   // no chains built
    ASSERT_EQ(cha_opt(&g.q.m), FALSE);
    ASSERT_EQ(guard->n_fwd_entry, 1);
    EXPECT_EQ(g.q.m.bb_table[guard->fwd_entry[0]], &g.q.bbs[g.b2]);
    EXPECT_EQ(fast->n_bwd_entry, 0) << "the removed edge no longer counts";
    EXPECT_FALSE(g.q.bbs[g.b2].ext_attr & (BBEXT_CHA_PATCH | BBEXT_CHA_PATCH_2));
}

namespace {

CattrT patch_to(QuadMethod &q, int b, int target)
{
    CattrT p = q.add(b, OPC_CHA_PATCH, -1, -1);
    p->u.h.idx1 = (uint16_t)(CHAPATCH_OP_JUMP_PATH | CHAPATCH_KIND_VIRTUAL | CHAPATCH_RECEIVER_LOCAL);
    p->u.h.idx2 = (uint16_t)target;
    p->ext_attr2 = (uintptr_t)&q.mb;
    p->u2.cb = &q.cb;
    return p;
}

// Two guarded calls in a row. 1: patch (assumption on the jump path) to the fast path 3, target
// 2; 2 (rare) and 3 (an element load into l3) join at 4, which copies l3 to l4 and ends in the
// second patch: fast path 6, target 5 (rare); both join at 7, which returns.
// With `in_loop`, 7 branches on l4 back to 1 or falls through to 8, which returns: 1-7 are a
// loop headed by 1 whose exit is 7.
struct GuardChain {
    QuadMethod q{NL, MI, MF};
    int b1, b2, b3, b4, b5, b6, b7, b8 = 0;
    LinfoT linfo{};
    LattrT level{};
    LattrT *levels[1] = {&level};
    LinfoT *loops[1] = {&linfo};
    BBattrT *members[16]{};
    BBattrT *exits[1]{};
    BBlistT from_entry{};
    explicit GuardChain(bool in_loop = false)
    {
        b1 = q.block(), b2 = q.block(), b3 = q.block(), b4 = q.block();
        b5 = q.block(), b6 = q.block(), b7 = q.block();
        if (in_loop)
            b8 = q.block();
        patch_to(q, b1, b2);
        q.add(b2, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
        with_u(q.add(b3, OPC_ALOAD, -1, 0), 0);
        with_u(q.add(b3, OPC_ILOAD, 0, 1), 1);
        q.add(b3, OPC_IALOAD, 1, 0);
        with_u(q.add(b3, OPC_ISTORE, 0, -1), 3);
        with_u(q.add(b4, OPC_ILOAD, -1, 0), 3);
        with_u(q.add(b4, OPC_ISTORE, 0, -1), 4);
        patch_to(q, b4, b5);
        q.add(b5, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
        q.add(b6, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
        if (in_loop) {
            with_u(q.add(b7, OPC_ILOAD, -1, 0), 4);
            branch(q.add(b7, OPC_ICMP1, 0, -1), JMP_NE, b1);
            q.add(b8, OPC_OTHER | (OTHERS_OP_RETURN << 16), -1, -1);
        } else {
            q.add(b7, OPC_OTHER | (OTHERS_OP_RETURN << 16), -1, -1);
        }
        q.finish();
        two_way(q, b1, b2, b3);
        q.succ[b2][0] = b4;
        q.succ[b3][0] = b4;
        two_way(q, b4, b5, b6);
        q.succ[b5][0] = b7;
        q.succ[b6][0] = b7;
        q.succ[b7][0] = q.m.n_bb - 1;
        q.terminal_preds[0] = b7;
        preds(q, {{b4, 2}, {b7, 2}});
        if (in_loop) {
            two_way(q, b7, b8, b1);
            q.succ[b8][0] = q.m.n_bb - 1;
            q.terminal_preds[0] = b8;
            preds(q, {{b1, 2}});
            int n = 0;
            for (int b : {b1, b2, b3, b4, b5, b6, b7}) {
                q.bbs[b].attr |= BBATTR_WITHIN_LOOP;
                members[n++] = &q.bbs[b];
            }
            q.bbs[b1].attr |= BBATTR_LOOP_ENTRY_POINT;
            q.bbs[b7].attr |= BBATTR_LOOP_EXIT_POINT;
            exits[0] = &q.bbs[b7];
            from_entry.bbattr = &q.bbs[0];
            level = LattrT{&from_entry, (BBidxT)b1, (BBidxT)b1, 0, (BBidxT)b1, (BBidxT)b7, n, 16, members, 0, 1, exits};
            linfo.nest_level = 1;
            linfo.outer = &level;
            linfo.inner = levels;
            q.m.n_loops = 1;
            q.m.loop_table_size = 1;
            q.m.loop_table = loops;
        }
        for (int b : {b2, b5})
            q.bbs[b].ext_attr |= BBEXT_RARE_PATH;
        for (int b : {b4, b7})
            q.bbs[b].ext_attr |= BBEXT_JOIN_AFTER_GUARD;
        for (int b = 0; b < q.m.n_bb; b++)
            q.bbs[b].try_region_no = -1;   // outside every try region
        q.m.method_attrib |= MATTR_QUADRUPLE;
        q.m.bb_table_size = QuadMethod::MAX_BB;
    }
};

BBattrT *succ_of(MinfoT *m, const BBattrT *bb, int i)
{
    return m->bb_table[bb->fwd_entry[i]];
}

} // namespace

// Worked by hand: the join code of block 4 (l4 = l3, one move) goes onto both paths. Fast path: 3, a copy
// of the join code, then 4 holding only its patch. Slow path: 2, a second copy of the join code,
// then straight into 5, the second call's slow path, which no guard is passed on the way to. 4's
// patch target becomes a block of its own holding one jump to 5, so 5 has two predecessors.
TEST_F(quad_passes, GuardedCallsInARowMergeIntoOneHotChain)
{
    GuardChain g;
    ASSERT_EQ(generate_quadruple(&g.q.m), JIT_SUCCESS_RETURN);
    g.q.m.method_attrib |= MATTR_NO_UDCHAIN;   // no chains built
    // The join code as the quadruples have it (removed codes go with the merge's clean-up).
    std::vector<std::string> join;
    for (const std::string &line : code_of(g.q, g.b4))
        if (line != "removed")
            join.push_back(line);
    join.pop_back();
    ASSERT_EQ(join, (std::vector<std::string>{"IMOVE/4 I4 <- I3  ef=F"}));
    ASSERT_EQ(cha_opt(&g.q.m), FALSE);
    MinfoT *m = &g.q.m;

    BBattrT *first = m->bb_table[1];
    ASSERT_EQ(Get_OPC(first->ca_table[first->n_code - 1]), (uint32_t)OPC_CHA_PATCH);
    BBattrT *slow1 = succ_of(m, first, 0), *fast1 = succ_of(m, first, 1);
    ASSERT_EQ(fast1->n_fwd_entry, 1);
    BBattrT *fast_copy = succ_of(m, fast1, 0);
    ASSERT_EQ(fast_copy->n_fwd_entry, 1);
    BBattrT *second = succ_of(m, fast_copy, 0);
    ASSERT_EQ(second->n_code, 1u) << "the second guard holds its patch alone";
    CattrT p2 = second->ca_table[0];
    ASSERT_EQ(Get_OPC(p2), (uint32_t)OPC_CHA_PATCH);
    EXPECT_EQ(second->n_bwd_entry, 1);
    std::vector<std::string> fast_codes;
    for (uint32_t i = 0; i < fast_copy->n_code; i++)
        fast_codes.push_back(dump_line(fast_copy->ca_table[i]));
    EXPECT_EQ(fast_codes, join);
    EXPECT_FALSE(Is_rare_path_bbattr(fast_copy));

    ASSERT_EQ(slow1->n_fwd_entry, 1);
    BBattrT *slow_copy = succ_of(m, slow1, 0);
    EXPECT_TRUE(Is_rare_path_bbattr(slow_copy));
    std::vector<std::string> slow_codes;
    for (uint32_t i = 0; i < slow_copy->n_code; i++)
        slow_codes.push_back(dump_line(slow_copy->ca_table[i]));
    EXPECT_EQ(slow_codes, join);
    ASSERT_EQ(slow_copy->n_fwd_entry, 1);
    BBattrT *slow2 = succ_of(m, slow_copy, 0);
    EXPECT_EQ(slow2->n_code, 1u);
    EXPECT_TRUE(Is_rare_path_bbattr(slow2));
    EXPECT_EQ(slow2->n_bwd_entry, 2);

    BBattrT *own = succ_of(m, second, 0);
    EXPECT_EQ((int)p2->u.h.idx2, (int)own->bb_id) << "the patch target is the successor";
    ASSERT_EQ(own->n_code, 1u);
    EXPECT_EQ(Get_OPC(own->ca_table[0]), (uint32_t)OPC_GOTO);
    EXPECT_EQ((int)own->ca_table[0]->e.ext_attr, (int)slow2->bb_id);
    ASSERT_EQ(own->n_fwd_entry, 1);
    EXPECT_EQ(succ_of(m, own, 0), slow2);
    EXPECT_TRUE(Is_rare_path_bbattr(own));
    EXPECT_TRUE(second->attr & BBATTR_PRIOR_JUMP_PATH) << "the assumption path stays the likely one";
}

// Worked by hand: the same chain inside a loop. The copies of the join code and the second guard's
// patch-target block lie in the loop, which lists them (ten blocks, its one exit still 7), and
// the loop table passes the loop check.
TEST_F(quad_passes, GuardedCallsInARowMergeInsideALoop)
{
    GuardChain g(true);
    ASSERT_EQ(generate_quadruple(&g.q.m), JIT_SUCCESS_RETURN);
    g.q.m.method_attrib |= MATTR_NO_UDCHAIN;
    MinfoT *m = &g.q.m;
    jit_verify_loop_table(m, FALSE);
    BBattrT *exit_block = &g.q.bbs[g.b7];
    ASSERT_EQ(cha_opt(m), FALSE);
    jit_verify_loop_table(m, FALSE);

    BBattrT *first = m->bb_table[1];
    BBattrT *slow1 = succ_of(m, first, 0), *fast1 = succ_of(m, first, 1);
    BBattrT *fast_copy = succ_of(m, fast1, 0);
    BBattrT *second = succ_of(m, fast_copy, 0);
    ASSERT_EQ(second->n_code, 1u) << "the second guard still holds the join code";
    BBattrT *slow_copy = succ_of(m, slow1, 0);
    BBattrT *own = succ_of(m, second, 0);
    EXPECT_TRUE(Is_rare_path_bbattr(slow_copy));
    EXPECT_EQ(own->n_code, 1u);
    for (BBattrT *b : {fast_copy, slow_copy, own}) {
        EXPECT_TRUE(Is_inloop_bbattr(b)) << "BB " << b->bb_id;
        EXPECT_EQ(b->loop_id, 0);
    }
    LattrT *level = m->loop_table[0]->outer;
    EXPECT_EQ(level->n_bb, 10);
    ASSERT_EQ(level->n_loop_exit_bb, 1);
    EXPECT_EQ(level->loop_exit_bb[0], exit_block);
}

namespace {

// A guarded call whose join ends in a branch to a second guarded call. 1: patch to the fast path
// 3 (an element load into l3), target 2 (rare); both join at 4, which branches on l3: falls
// through to 5, which copies l2 to l4 and ends in the second patch (fast path 8, target 6, rare),
// or jumps to 7; 6 and 7 lead to 8, the second join, which returns.
// With `call_in_join`, 4 passes l3 to a static call and branches on its result.
struct GuardIf {
    QuadMethod q{NL, MI, MF};
    int b1, b2, b3, b4, b5, b6, b7, b8;
    stackmap call_words[2]{};
    explicit GuardIf(bool call_in_join = false)
    {
        b1 = q.block(), b2 = q.block(), b3 = q.block(), b4 = q.block();
        b5 = q.block(), b6 = q.block(), b7 = q.block(), b8 = q.block();
        patch_to(q, b1, b2);
        q.add(b2, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
        with_u(q.add(b3, OPC_ALOAD, -1, 0), 0);
        with_u(q.add(b3, OPC_ILOAD, 0, 1), 1);
        q.add(b3, OPC_IALOAD, 1, 0);
        with_u(q.add(b3, OPC_ISTORE, 0, -1), 3);
        with_u(q.add(b4, OPC_ILOAD, -1, 0), 3);
        if (call_in_join) {
            CattrT call = q.add(b4, OPC_IINVOKE | ((uint32_t)INVOKE_OP_NONVIRTUAL_QUICK << 16), 0, 0);
            call->u.h.idx2 = 1;   // one argument word, an int
            call_words[0].u.n = 1;
            call_words[1].type = LREG_INT_TYPE;
            call->e.ext_attr = (uintptr_t)call_words;
            q.bbs[b4].attr |= BBATTR_HAS_INVOCATIONS;
        }
        branch(q.add(b4, OPC_ICMP1, 0, -1), JMP_NE, b7);
        with_u(q.add(b5, OPC_ILOAD, -1, 0), 2);
        with_u(q.add(b5, OPC_ISTORE, 0, -1), 4);
        patch_to(q, b5, b6);
        q.add(b6, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
        with_u(q.add(b7, OPC_ICONST, -1, 0), 5);
        with_u(q.add(b7, OPC_ISTORE, 0, -1), 4);
        q.add(b8, OPC_OTHER | (OTHERS_OP_RETURN << 16), -1, -1);
        q.finish();
        two_way(q, b1, b2, b3);
        q.succ[b2][0] = b4;
        q.succ[b3][0] = b4;
        two_way(q, b4, b5, b7);
        two_way(q, b5, b6, b8);
        q.succ[b6][0] = b8;
        q.succ[b7][0] = b8;
        q.succ[b8][0] = q.m.n_bb - 1;
        q.terminal_preds[0] = b8;
        preds(q, {{b4, 2}, {b8, 3}});
        for (int b : {b2, b6})
            q.bbs[b].ext_attr |= BBEXT_RARE_PATH;
        for (int b : {b4, b8})
            q.bbs[b].ext_attr |= BBEXT_JOIN_AFTER_GUARD;
        for (int b = 0; b < q.m.n_bb; b++)
            q.bbs[b].try_region_no = -1;
        q.m.method_attrib |= MATTR_QUADRUPLE;
        q.m.bb_table_size = QuadMethod::MAX_BB;
    }
};

std::vector<std::string> live_code(const BBattrT *bb)
{
    std::vector<std::string> lines;
    for (uint32_t i = 0; i < bb->n_code; i++) {
        std::string line = dump_line(bb->ca_table[i]);
        if (line != "removed")
            lines.push_back(line);
    }
    return lines;
}

} // namespace

// Worked by hand: the first guard's slow path 2 no longer enters the join 4 (and through it the
// second guard 5). It runs into a rare copy of 4's code and branch, whose fall-through is a rare
// copy of 5's code ahead of its patch leading straight to 5's slow path 6, and whose jump goes to
// 7 as 4's does. 5's patch target becomes a block of its own holding one jump to 6.
TEST_F(quad_passes, SlowPathIntoAJoinEndingInABranchRunsStraightIntoTheNextSlowPath)
{
    GuardIf g;
    ASSERT_EQ(generate_quadruple(&g.q.m), JIT_SUCCESS_RETURN);
    g.q.m.method_attrib |= MATTR_NO_UDCHAIN;
    MinfoT *m = &g.q.m;
    std::vector<std::string> join = live_code(&g.q.bbs[g.b4]);
    std::vector<std::string> before_patch = live_code(&g.q.bbs[g.b5]);
    before_patch.pop_back();
    ASSERT_FALSE(join.empty());
    ASSERT_EQ(Get_OPC(g.q.bbs[g.b4].ca_table[g.q.bbs[g.b4].n_code - 1]), (uint32_t)OPC_ICMP1);
    ASSERT_FALSE(before_patch.empty());
    ASSERT_EQ(cha_opt(m), FALSE);

    BBattrT *first = m->bb_table[1];
    BBattrT *slow1 = succ_of(m, first, 0), *fast1 = succ_of(m, first, 1);
    BBattrT *M = succ_of(m, fast1, 0);
    EXPECT_EQ(live_code(M), join);
    EXPECT_EQ(M->n_bwd_entry, 1) << "only the fast path enters the join";
    BBattrT *second = succ_of(m, M, 0), *other = succ_of(m, M, 1);
    ASSERT_EQ(Get_OPC(second->ca_table[second->n_code - 1]), (uint32_t)OPC_CHA_PATCH);
    CattrT p2 = second->ca_table[second->n_code - 1];
    BBattrT *own = succ_of(m, second, 0);
    ASSERT_EQ(own->n_code, 1u);
    EXPECT_EQ((int)p2->u.h.idx2, (int)own->bb_id);
    EXPECT_EQ(Get_OPC(own->ca_table[0]), (uint32_t)OPC_GOTO);
    BBattrT *slow2 = succ_of(m, own, 0);
    EXPECT_EQ((int)own->ca_table[0]->e.ext_attr, (int)slow2->bb_id);
    EXPECT_TRUE(Is_rare_path_bbattr(own));

    ASSERT_EQ(slow1->n_fwd_entry, 1);
    BBattrT *NM = succ_of(m, slow1, 0);
    ASSERT_NE(NM, M);
    EXPECT_TRUE(Is_rare_path_bbattr(NM));
    EXPECT_EQ(live_code(NM), join);
    ASSERT_EQ(NM->n_fwd_entry, 2);
    BBattrT *NC = succ_of(m, NM, 0);
    EXPECT_TRUE(Is_rare_path_bbattr(NC));
    EXPECT_EQ(live_code(NC), before_patch);
    ASSERT_EQ(NC->n_fwd_entry, 1);
    EXPECT_EQ(succ_of(m, NC, 0), slow2);
    EXPECT_EQ(succ_of(m, NM, 1), other);
    EXPECT_EQ((int)NM->ca_table[NM->n_code - 1]->e.ext_attr, (int)other->bb_id) << "the copy jumps where the join does";
    EXPECT_EQ(slow2->n_bwd_entry, 2);
    EXPECT_EQ(other->n_bwd_entry, 2);
    for (int b = 1; b < m->n_bb - 1; b++) {
        BBattrT *bb = m->bb_table[b];
        if (!Is_rare_path_bbattr(bb))
            continue;
        for (int i = 0; i < bb->n_fwd_entry; i++)
            EXPECT_NE(succ_of(m, bb, i), second) << "the rare BB " << b << " enters the second guard";
    }
}

namespace {

// The guarded call and the branch at its join of GuardIf, inside a loop or a try region.
// 1: patch to the fast path 3 (an element load into l3), target 2 (rare); both join at 4, which
// branches on l3: falls through to 5 (l4 = l2, then the second patch: fast path 8, target 6,
// rare) or jumps to 7 (l4 = 5); 6 and 5's fast path join at 8, which branches on l4 to 1 or falls
// through to 9, which returns. In the loop form 1 heads a loop of 1-6 and 8, and 7 leaves it
// (then runs into 9), so 4 and 8 are the loop's exits; in the try form 1-9 lie in one try region
// whose handler 10 returns, and 7 goes on to 8.
struct GuardIfAround {
    QuadMethod q{NL, MI, MF};
    int b1, b2, b3, b4, b5, b6, b7, b8, b9, b10 = 0;
    LinfoT linfo{};
    LattrT level{};
    LattrT *levels[1] = {&level};
    LinfoT *loops[1] = {&linfo};
    BBattrT *members[16]{};
    BBattrT *exits[2]{};
    BBlistT from_entry{};
    CatchFrameJIT handler{};
    BBidxT entries[2]{};

    explicit GuardIfAround(bool in_loop)
    {
        b1 = q.block(), b2 = q.block(), b3 = q.block(), b4 = q.block(), b5 = q.block();
        b6 = q.block(), b7 = q.block(), b8 = q.block(), b9 = q.block();
        if (!in_loop)
            b10 = q.block();
        patch_to(q, b1, b2);
        q.add(b2, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
        with_u(q.add(b3, OPC_ALOAD, -1, 0), 0);
        with_u(q.add(b3, OPC_ILOAD, 0, 1), 1);
        q.add(b3, OPC_IALOAD, 1, 0);
        with_u(q.add(b3, OPC_ISTORE, 0, -1), 3);
        with_u(q.add(b4, OPC_ILOAD, -1, 0), 3);
        branch(q.add(b4, OPC_ICMP1, 0, -1), JMP_NE, b7);
        with_u(q.add(b5, OPC_ILOAD, -1, 0), 2);
        with_u(q.add(b5, OPC_ISTORE, 0, -1), 4);
        patch_to(q, b5, b6);
        q.add(b6, OPC_OTHER | (OTHERS_OP_NOP << 16), -1, -1);
        with_u(q.add(b7, OPC_ICONST, -1, 0), 5);
        with_u(q.add(b7, OPC_ISTORE, 0, -1), 4);
        with_u(q.add(b8, OPC_ILOAD, -1, 0), 4);
        branch(q.add(b8, OPC_ICMP1, 0, -1), JMP_NE, b1);
        q.add(b9, OPC_OTHER | (OTHERS_OP_RETURN << 16), -1, -1);
        if (b10 != 0)
            q.add(b10, OPC_OTHER | (OTHERS_OP_RETURN << 16), -1, -1);
        q.finish();
        const int term = q.m.n_bb - 1;
        two_way(q, b1, b2, b3);
        q.succ[b2][0] = b4;
        q.succ[b3][0] = b4;
        two_way(q, b4, b5, b7);
        two_way(q, b5, b6, b8);
        q.succ[b6][0] = b8;
        q.succ[b7][0] = in_loop ? b9 : b8;
        two_way(q, b8, b9, b1);
        q.succ[b9][0] = term;
        q.terminal_preds[0] = b9;
        q.bbs[term].n_bwd_entry = 1;
        preds(q, {{b1, 2}, {b4, 2}, {b8, in_loop ? 2 : 3}, {b9, in_loop ? 2 : 1}});
        if (b10 != 0) {
            q.succ[b10][0] = term;
            q.terminal_preds[1] = b10;
            q.bbs[term].n_bwd_entry = 2;
            // The handler is a second entry of the method.
            entries[0] = b1;
            entries[1] = b10;
            q.bbs[0].fwd_entry = entries;
            q.bbs[0].n_fwd_entry = 2;
            q.bbs[b10].attr |= BBATTR_IN_HANDLER | BBATTR_HANDLER_ENTRY_POINT;
        }
        for (int b : {b2, b6})
            q.bbs[b].ext_attr |= BBEXT_RARE_PATH;
        for (int b : {b4, b8})
            q.bbs[b].ext_attr |= BBEXT_JOIN_AFTER_GUARD;
        for (int b = 0; b < q.m.n_bb; b++)
            q.bbs[b].try_region_no = -1;
        if (in_loop)
            make_loop();
        else
            make_try();
        q.m.method_attrib |= MATTR_QUADRUPLE;
        q.m.bb_table_size = QuadMethod::MAX_BB;
    }

    void make_loop()
    {
        int n = 0;
        for (int b : {b1, b2, b3, b4, b5, b6, b8}) {
            q.bbs[b].attr |= BBATTR_WITHIN_LOOP;
            q.bbs[b].loop_id = 0;
            q.bbs[b].nest_level = 0;
            members[n++] = &q.bbs[b];
        }
        q.bbs[b1].attr |= BBATTR_LOOP_ENTRY_POINT;
        q.bbs[b4].attr |= BBATTR_LOOP_EXIT_POINT;
        q.bbs[b8].attr |= BBATTR_LOOP_EXIT_POINT;
        exits[0] = &q.bbs[b4];
        exits[1] = &q.bbs[b8];
        from_entry.bbattr = &q.bbs[0];
        level.pre_entry = &from_entry;
        level.top_index = (BBidxT)b1;
        level.ent_index = (BBidxT)b1;
        level.bwd_entry = (BBidxT)b1;
        level.bot_index = (BBidxT)b8;
        level.n_bb = n;
        level.bb_table_size = 16;
        level.bb_table = members;
        level.nest = 0;
        level.n_loop_exit_bb = 2;
        level.loop_exit_bb = exits;
        linfo.loop_id = 0;
        linfo.nest_level = 1;
        linfo.outer = &level;
        linfo.inner = levels;
        q.m.n_loops = 1;
        q.m.loop_table_size = 1;
        q.m.loop_table = loops;
    }

    void make_try()
    {
        for (int b : {b1, b2, b3, b4, b5, b6, b7, b8, b9}) {
            q.bbs[b].attr |= BBATTR_IN_TRY;
            q.bbs[b].try_region_no = 0;
        }
        handler.handler_pc = (uint16_t)b10;
        q.m.exception_handler_table = &handler;
        q.m.n_exception_handler_entry = 1;
        q.m.exception_handler_table_size = 1;
        q.m.n_try_region = 1;
    }
};

// The blocks around the merge, found along the edges after it: the first guard, its slow path,
// the join, the second guard, its patch-target block and slow path, the join's copy NM and the copy
// NC of the second guard's code, the join's other successor.
struct MergedIf {
    BBattrT *first = nullptr, *slow1 = nullptr, *M = nullptr, *second = nullptr, *own = nullptr, *slow2 = nullptr,
            *NM = nullptr, *NC = nullptr, *other = nullptr;
};

MergedIf walk_merged_if(MinfoT *m)
{
    MergedIf r;
    r.first = m->bb_table[1];
    r.slow1 = succ_of(m, r.first, 0);
    BBattrT *fast1 = succ_of(m, r.first, 1);
    r.M = succ_of(m, fast1, 0);
    r.second = succ_of(m, r.M, 0);
    r.other = succ_of(m, r.M, 1);
    r.own = succ_of(m, r.second, 0);
    r.slow2 = succ_of(m, r.own, 0);
    r.NM = succ_of(m, r.slow1, 0);
    if (r.NM->n_fwd_entry == 2)
        r.NC = succ_of(m, r.NM, 0);
    return r;
}

} // namespace

// Worked by hand: the merge at a branch inside a loop. The slow path 2 runs into a rare copy NM
// of the join 4 and its branch: its fall-through is a rare copy NC of 5's code ahead of the patch
// leading to 5's slow path 6, its jump leaves the loop for 7 as 4's does. NM, NC and 5's own
// patch-target block lie in the loop: the loop lists them, NM's jump is a third exit edge (the
// exit list names 4, 8 and NM), and the table passes the loop check.
TEST_F(quad_passes, MergeAtABranchInsideALoopKeepsTheLoopTable)
{
    GuardIfAround g(true);
    ASSERT_EQ(generate_quadruple(&g.q.m), JIT_SUCCESS_RETURN);
    g.q.m.method_attrib |= MATTR_NO_UDCHAIN;
    MinfoT *m = &g.q.m;
    jit_verify_loop_table(m, FALSE);
    std::vector<std::string> join = live_code(&g.q.bbs[g.b4]);
    std::vector<std::string> before_patch = live_code(&g.q.bbs[g.b5]);
    before_patch.pop_back();
    BBattrT *exit_block = &g.q.bbs[g.b7];
    ASSERT_EQ(cha_opt(m), FALSE);
    jit_verify_loop_table(m, FALSE);

    MergedIf r = walk_merged_if(m);
    EXPECT_EQ(live_code(r.M), join);
    EXPECT_EQ(r.M->n_bwd_entry, 1) << "only the fast path enters the join";
    ASSERT_NE(r.NM, r.M) << "the slow path still enters the join";
    EXPECT_EQ(live_code(r.NM), join);
    EXPECT_TRUE(Is_rare_path_bbattr(r.NM));
    ASSERT_NE(r.NC, nullptr);
    EXPECT_EQ(live_code(r.NC), before_patch);
    EXPECT_EQ(succ_of(m, r.NC, 0), r.slow2);
    EXPECT_EQ(succ_of(m, r.NM, 1), exit_block);
    EXPECT_EQ(r.other, exit_block);
    EXPECT_EQ(exit_block->n_bwd_entry, 2);
    for (BBattrT *b : {r.NM, r.NC, r.own}) {
        EXPECT_TRUE(Is_inloop_bbattr(b)) << "BB " << b->bb_id;
        EXPECT_EQ(b->loop_id, 0);
        EXPECT_EQ(b->nest_level, 0);
    }
    EXPECT_FALSE(Is_inloop_bbattr(exit_block));
    LattrT *level = m->loop_table[0]->outer;
    EXPECT_EQ(level->n_bb, 10) << "the loop's seven blocks and the three copies";
    ASSERT_EQ(level->n_loop_exit_bb, 3);
    std::set<int> exit_sources;
    for (int i = 0; i < level->n_loop_exit_bb; i++)
        exit_sources.insert(level->loop_exit_bb[i]->bb_id);
    EXPECT_EQ(exit_sources, (std::set<int>{r.M->bb_id, r.NM->bb_id, succ_of(m, r.second, 1)->bb_id}));
    EXPECT_TRUE(r.NM->attr & BBATTR_LOOP_EXIT_POINT);
    EXPECT_FALSE(r.NC->attr & BBATTR_LOOP_EXIT_POINT);
}

// Worked by hand: the same merge inside a try region. The copies lie in the region (its handler
// covers them): NM, NC and the patch-target block carry the region's number and mark.
TEST_F(quad_passes, MergeAtABranchInsideATryRegionKeepsTheCopiesCovered)
{
    GuardIfAround g(false);
    ASSERT_EQ(generate_quadruple(&g.q.m), JIT_SUCCESS_RETURN);
    g.q.m.method_attrib |= MATTR_NO_UDCHAIN;
    MinfoT *m = &g.q.m;
    std::vector<std::string> join = live_code(&g.q.bbs[g.b4]);
    ASSERT_EQ(cha_opt(m), FALSE);

    MergedIf r = walk_merged_if(m);
    ASSERT_NE(r.NM, r.M) << "the slow path still enters the join";
    EXPECT_EQ(live_code(r.NM), join);
    ASSERT_NE(r.NC, nullptr);
    EXPECT_EQ(succ_of(m, r.NC, 0), r.slow2);
    EXPECT_EQ(succ_of(m, r.NM, 1), r.other);
    for (BBattrT *b : {r.NM, r.NC, r.own}) {
        EXPECT_TRUE(Is_intry_bbattr(b)) << "BB " << b->bb_id;
        EXPECT_EQ(b->try_region_no, 0) << "BB " << b->bb_id;
        EXPECT_FALSE(b->attr & BBATTR_IN_HANDLER);
        EXPECT_TRUE(Is_rare_path_bbattr(b));
    }
    EXPECT_EQ((int)m->exception_handler_table[0].handler_pc, (int)m->bb_table[0]->fwd_entry[1]);
}

// Worked by hand: a join whose code calls. The slow path's copy NM of the join makes the call too
// (one more call site: the method's count grows by one), on an argument list of its own that
// names the same operands; the fast path still makes the original call in the join.
TEST_F(quad_passes, MergeAtABranchCarriesACallInTheJoin)
{
    GuardIf g(true);
    ASSERT_EQ(generate_quadruple(&g.q.m), JIT_SUCCESS_RETURN);
    g.q.m.method_attrib |= MATTR_NO_UDCHAIN;
    MinfoT *m = &g.q.m;
    std::vector<std::string> join = live_code(&g.q.bbs[g.b4]);
    ASSERT_EQ(join.size(), 3u);
    CattrT call = g.q.bbs[g.b4].ca_table[1];
    ASSERT_EQ(Get_OPC(call), (uint32_t)OPC_IINVOKE);
    ASSERT_NE(oplist_cattr(call), nullptr) << "the call takes an argument list";
    m->n_invoke = 1;
    ASSERT_EQ(cha_opt(m), FALSE);

    MergedIf r = walk_merged_if(m);
    ASSERT_NE(r.NM, r.M) << "the slow path still enters the join";
    EXPECT_EQ(live_code(r.M), join);
    EXPECT_EQ(live_code(r.NM), join);
    CattrT copy = nullptr;
    for (uint32_t i = 0; i < r.NM->n_code; i++)
        if (Get_OPC(r.NM->ca_table[i]) == OPC_IINVOKE)
            copy = r.NM->ca_table[i];
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, call);
    ASSERT_NE(oplist_cattr(copy), nullptr);
    EXPECT_NE(oplist_cattr(copy), oplist_cattr(call)) << "the copy shares the original's argument list";
    EXPECT_EQ(memcmp(&oplist_cattr(copy)->source.unit, &oplist_cattr(call)->source.unit,
                     sizeof oplist_cattr(call)->source.unit),
              0);
    EXPECT_EQ(m->n_invoke, 2);
    EXPECT_TRUE(r.NM->attr & BBATTR_HAS_INVOCATIONS);
    EXPECT_TRUE(Is_rare_path_bbattr(r.NM));
    ASSERT_NE(r.NC, nullptr);
    EXPECT_EQ(succ_of(m, r.NC, 0), r.slow2);
}

// Under NCHAOPT the chain is left as it is.
TEST_F(quad_passes, GuardChainsStayUnderTheOptionThatKeepsThem)
{
    GuardChain g;
    ASSERT_EQ(generate_quadruple(&g.q.m), JIT_SUCCESS_RETURN);
    g.q.m.method_attrib |= MATTR_NO_UDCHAIN;
    g.q.cr._compileOptionMask[CROPT_NCHAOPT / 32] |= 1u << (CROPT_NCHAOPT % 32);
    int n_bb = g.q.m.n_bb;
    ASSERT_EQ(cha_opt(&g.q.m), FALSE);
    EXPECT_EQ(g.q.m.n_bb, n_bb);
    EXPECT_EQ(g.q.bbs[g.b2].fwd_entry[0], g.b4);
}

namespace {

// Guarded calls with a monitor of an inlined synchronized method (frame record 1, sync id 1) in
// their join code, made in quadruple form. Locals: 0 the receiver of the guarded calls, 1 the
// monitor's object, 2, 3 and 6 ints, 4-5 the pair that saves the lock state.
struct MonitorJoin : qtest::QMethod {
    SFsuppT frames[2]{};
    MEM_CTR_ID_T pool = jit_wmem_init(0, FALSE);

    explicit MonitorJoin(int n_real) : QMethod(n_real, 8)
    {
        m.wsid_dataflow = jit_wmem_init(0, FALSE);
        dfa.size_big_room = 0x10000;
        dfa.big_room = jit_wmem_alloc(TRUE, m.wsid_dataflow, 0x10000);
        dfa.size_perm_big_room = 0x10000;
        frames[0].mb = &mb;
        frames[1].mb = &mb;
        frames[1].parent = &frames[0];
        frames[1].u.sync.syncentered = 1;
        frames[1].u.sync.n_syncentered = 1;
        m.sf_supplement_info = frames;
        m.n_sf_supplement_info = 2;
        m.method_attrib |= MATTR_SYNCHRONIZED_FRAMES;
        m.n_syncpairs = 2;
        m.n_syncpairs_exact = 1;
    }
    ~MonitorJoin() { jit_wmem_free(pool); }
    CattrT framed(CattrT ca)
    {
        ca->info_offset = 1;
        return ca;
    }
    CattrT enter(int b) { return framed(q1(b, OPC_SYNCENTER | (1 << 16), 1, qtest::Lg(4), qtest::A(1))); }
    CattrT exit(int b) { return framed(q1(b, OPC_SYNCEXIT | (1 << 16), 1, qtest::NONE(), qtest::Lg(4))); }
    CattrT patch(int b, int target)
    {
        CattrT p = q1(b, OPC_CHA_PATCH, CHAPATCH_OP_JUMP_PATH | CHAPATCH_KIND_VIRTUAL | CHAPATCH_RECEIVER_LOCAL,
                      qtest::NONE(), qtest::A(0));
        p->u.h.idx2 = (uint16_t)target;
        p->ext_attr2 = (uintptr_t)&mb;
        p->u2.cb = &cb;
        return p;
    }
    void marks(std::initializer_list<int> rare, std::initializer_list<int> joins)
    {
        for (int b : rare)
            table[b]->ext_attr |= BBEXT_RARE_PATH;
        for (int b : joins)
            table[b]->ext_attr |= BBEXT_JOIN_AFTER_GUARD;
    }

    // The live monitor codes of a block, "E<id>@<frame>" or "X<id>@<frame>".
    std::vector<std::string> monitors(const BBattrT *bb) const
    {
        std::vector<std::string> out;
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (Get_REMOVED(ca) || (Get_OPC(ca) != OPC_SYNCENTER && Get_OPC(ca) != OPC_SYNCEXIT))
                continue;
            out.push_back(std::string(Get_OPC(ca) == OPC_SYNCENTER ? "E" : "X") + std::to_string(ca->u.h.idx1) + "@" +
                          std::to_string(ca->info_offset));
        }
        return out;
    }

    // The sync table as the monitor passes and class flow build it from the code: the number of
    // enter positions, and the single-enter and single-exit marks of id 1.
    struct Table {
        int enters;
        bool enter_single, exit_single, removed;
    };
    Table table_of_id1(SYNC_GLOBAL_INFO *g)
    {
        dfa.dfa_attr |= DFA_BIG_ROOM_USED;
        EXPECT_EQ(init_sync_global_info(&m, g, &dfa, nullptr, 0), 0);
        int n = create_sync_table(&m, g);
        const SYNC_TABLE &e = g->sync_table[1];
        return {n, (e.sync_attr & SYNC_ATTR_ENTER_SINGLE) != 0, (e.sync_attr & SYNC_ATTR_EXIT_SINGLE) != 0,
                (e.sync_attr & SYNC_ATTR_REMOVED) != 0};
    }
};

// A position "block:code".
std::string pos(int b, int k)
{
    return std::to_string(b) + ":" + std::to_string(k);
}

} // namespace

// Worked by hand: 1 guards the first call (fast path 3, patch target 2, rare); both join at 4,
// which enters the monitor of an inlined synchronized method, reads a field of its object and
// ends in the second guard (fast path 6, patch target 5, rare); both join at 7, which exits the
// monitor and returns. The merge copies 4's monitor enter onto both paths: each copy keeps sync
// id 1 and frame record 1, the slow copy enters the monitor once on its way into 5. The region is
// then id 1 with two enter positions (one per path) and one exit: the sync table built from the
// code lists both enters (so a thread-local mark no longer removes the region, which would take
// the frame record's monitor away from the other path), the frame record and the method's region
// counts are as before (each path enters the one frame's monitor once), and at a throw in either
// second call's path the enter of that path is the one still held.
TEST_F(quad_passes, MergeCarriesAMonitorEnterInTheJoin)
{
    using namespace qtest;
    MonitorJoin q(7);
    q.patch(1, 2);
    q.edges(1, {2, 3});
    q.q0(2, OPC_OTHER | (OTHERS_OP_NOP << 16));
    q.edges(2, {4});
    q.q1(3, OPC_IGETFIELD, 0, I(2), A(0));
    q.edges(3, {4});
    CattrT enter = q.enter(4);
    QUAD(enter).tag_opc2 |= TAG2_SYNC_THREAD_LOCAL;
    q.framed(q.q1(4, OPC_IGETFIELD, 0, I(3), A(1)));
    q.patch(4, 5);
    q.edges(4, {5, 6});
    q.q1(5, OPC_IMOVE, 0, I(6), K(1));
    q.edges(5, {7});
    q.q1(6, OPC_IGETFIELD, 0, I(6), A(0));
    q.edges(6, {7});
    q.exit(7);
    q.q1(7, OPC_IRETURN, 0, NONE(), I(6));
    q.finish();
    q.marks({2, 5}, {4, 7});
    q.table[4]->rsfs_idx = 1;
    MinfoT *m = &q.m;
    ASSERT_EQ(cha_opt(m), FALSE);

    BBattrT *first = m->bb_table[1];
    BBattrT *slow1 = succ_of(m, first, 0), *fast1 = succ_of(m, first, 1);
    BBattrT *fast_copy = succ_of(m, fast1, 0);
    BBattrT *second = succ_of(m, fast_copy, 0);
    BBattrT *slow_copy = succ_of(m, slow1, 0);
    ASSERT_NE(slow_copy, second) << "the slow path still enters the second guard";
    ASSERT_EQ(Get_OPC(second->ca_table[second->n_code - 1]), (uint32_t)OPC_CHA_PATCH);
    EXPECT_EQ(q.monitors(second), Lines{});
    EXPECT_EQ(q.monitors(fast_copy), Lines{"E1@1"});
    EXPECT_EQ(q.monitors(slow_copy), Lines{"E1@1"});
    ASSERT_EQ(slow_copy->n_code, 2u);
    ASSERT_EQ(fast_copy->n_code, 2u);
    CattrT slow_enter = slow_copy->ca_table[0], fast_enter = fast_copy->ca_table[0];
    EXPECT_NE(slow_enter, fast_enter);
    EXPECT_EQ(memcmp(&QUAD(slow_enter).destination, &QUAD(fast_enter).destination, sizeof(data_unit)), 0)
        << "both copies save the lock state in the same pair";
    EXPECT_EQ(memcmp(&QUAD(slow_enter).source.s.first, &QUAD(fast_enter).source.s.first, sizeof(data_unit)), 0);
    EXPECT_EQ(slow_copy->ca_table[1]->info_offset, 1) << "the monitor's body stays in its frame";
    EXPECT_EQ(slow_copy->rsfs_idx, 1);
    EXPECT_EQ(fast_copy->rsfs_idx, 1);
    EXPECT_TRUE(Is_rare_path_bbattr(slow_copy));
    BBattrT *slow2 = succ_of(m, slow_copy, 0);
    BBattrT *fast2 = succ_of(m, second, 1);
    ASSERT_EQ(slow2->n_code, 1u);
    EXPECT_EQ(Get_OPC(slow2->ca_table[0]), (uint32_t)OPC_IMOVE);
    BBattrT *last = succ_of(m, fast2, 0);
    EXPECT_EQ(q.monitors(last), Lines{"X1@1"});

    // The records of the frame and the method are those of one region on one frame.
    EXPECT_EQ(q.frames[1].u.sync.syncentered, 1u);
    EXPECT_EQ(q.frames[1].u.sync.n_syncentered, 1u);
    EXPECT_EQ(m->n_syncpairs, 2);
    EXPECT_EQ(m->n_syncpairs_exact, 1);

    std::vector<char> room(sizeof_sync_global_info());
    auto *g = reinterpret_cast<SYNC_GLOBAL_INFO *>(room.data());
    MonitorJoin::Table t = q.table_of_id1(g);
    EXPECT_EQ(t.enters, 2) << "one enter position per path";
    EXPECT_FALSE(t.enter_single);
    EXPECT_TRUE(t.exit_single);
    EXPECT_FALSE(t.removed) << "a thread-local mark removes a region of one enter only";
    EXPECT_EQ(q.monitors(fast_copy), Lines{"E1@1"});
    EXPECT_EQ(q.monitors(slow_copy), Lines{"E1@1"});
    EXPECT_EQ(q.frames[1].u.sync.syncentered, 1u);

    ASSERT_EQ(init_bb_sync_info(m, g, &q.dfa, q.pool, t.enters), 0);
    std::set<std::string> listed;
    for (int i = 0; i < g->n_syncenter; i++)
        listed.insert(pos(g->syncenters[i].bbidx, g->syncenters[i].caidx));
    EXPECT_EQ(listed, (std::set<std::string>{pos(fast_copy->bb_id, 0), pos(slow_copy->bb_id, 0)}));
    auto held = [&](const BBattrT *bb) {
        std::vector<dominance> a(get_n_sync_table(g));
        int c = search_for_unexited_syncenter(m, g, 0, (uint16_t)bb->bb_id, a.data());
        Lines out;
        for (int i = 0; i < c; i++)
            out.push_back(pos(a[i].bbidx, a[i].caidx));
        return out;
    };
    EXPECT_EQ(held(slow2), Lines{pos(slow_copy->bb_id, 0)});
    EXPECT_EQ(held(fast2), Lines{pos(fast_copy->bb_id, 0)});
    q.dfa.dfa_attr &= ~DFA_BIG_ROOM_USED;
}

// Worked by hand: the first guarded call's join 4 holds a whole monitor region (enter, a field
// read, exit) and branches on the field to the second guard 5 (patch target 6, rare) or to 7;
// 6, 5's fast path 8 and 7 join at 9. The slow path's copy of the join holds the region too, with
// the same id and frame record: the sync table sees id 1 with two enters and two exits, and no
// monitor is held where the copy's branch leads.
TEST_F(quad_passes, MergeAtABranchCarriesAMonitorRegionInTheJoin)
{
    using namespace qtest;
    MonitorJoin q(9);
    q.patch(1, 2);
    q.edges(1, {2, 3});
    q.q0(2, OPC_OTHER | (OTHERS_OP_NOP << 16));
    q.edges(2, {4});
    q.q1(3, OPC_IGETFIELD, 0, I(2), A(0));
    q.edges(3, {4});
    q.enter(4);
    q.framed(q.q1(4, OPC_IGETFIELD, 0, I(3), A(1)));
    q.exit(4);
    CattrT branch = q.q1(4, OPC_ICMP1, JMP_NE, NONE(), I(3));
    branch->e.ext_attr = 7;
    q.edges(4, {5, 7});
    q.q1(5, OPC_IMOVE, 0, I(6), I(2));
    q.patch(5, 6);
    q.edges(5, {6, 8});
    q.q1(6, OPC_IMOVE, 0, I(6), K(1));
    q.edges(6, {9});
    q.q1(7, OPC_IMOVE, 0, I(6), K(5));
    q.edges(7, {9});
    q.q1(8, OPC_IGETFIELD, 0, I(6), A(0));
    q.edges(8, {9});
    q.q1(9, OPC_IRETURN, 0, NONE(), I(6));
    q.finish();
    q.marks({2, 6}, {4, 9});
    MinfoT *m = &q.m;
    ASSERT_EQ(cha_opt(m), FALSE);

    MergedIf r = walk_merged_if(m);
    ASSERT_NE(r.NM, r.M) << "the slow path still enters the join";
    EXPECT_EQ(q.monitors(r.M), (Lines{"E1@1", "X1@1"}));
    EXPECT_EQ(q.monitors(r.NM), (Lines{"E1@1", "X1@1"}));
    EXPECT_TRUE(Is_rare_path_bbattr(r.NM));
    ASSERT_NE(r.NC, nullptr);
    EXPECT_EQ(succ_of(m, r.NC, 0), r.slow2);
    EXPECT_EQ(q.frames[1].u.sync.n_syncentered, 1u);
    EXPECT_EQ(m->n_syncpairs, 2);

    std::vector<char> room(sizeof_sync_global_info());
    auto *g = reinterpret_cast<SYNC_GLOBAL_INFO *>(room.data());
    MonitorJoin::Table t = q.table_of_id1(g);
    EXPECT_EQ(t.enters, 2);
    EXPECT_FALSE(t.enter_single);
    EXPECT_FALSE(t.exit_single);
    ASSERT_EQ(init_bb_sync_info(m, g, &q.dfa, q.pool, t.enters), 0);
    for (const BBattrT *bb : {r.NC, r.slow2, r.other, r.second}) {
        std::vector<dominance> a(get_n_sync_table(g));
        EXPECT_EQ(search_for_unexited_syncenter(m, g, 0, (uint16_t)bb->bb_id, a.data()), 0) << "BB " << bb->bb_id;
    }
    q.dfa.dfa_attr &= ~DFA_BIG_ROOM_USED;
}
