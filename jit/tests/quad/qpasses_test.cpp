// The quadruple optimizer's own passes on methods built by hand in quadruple form: NOP slots,
// the early and late IA-32 transforms with the constant splitter, the colour hints, the
// every-path-throws and last-call marks, the delayed index update and compare fusion, the
// classification of locals and the receiver test of calls. Expected code is written as dump
// lines worked out by hand from the rules; the constant splitter is checked against the sums
// its terms make.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jit_bcopt.h"
#include "jit_qopt.h"
#include "jit_stack.h"
#include "jit_wmem.h"
#include "qmethod.h"
#include "quad_fixture.h"

using namespace qtest;

namespace {


class QPasses : public QuadTest {
protected:
    int saved_type = 0;
    void SetUp() override
    {
        QuadTest::SetUp();
        saved_type = lumora_processor_type;
    }
    void TearDown() override
    {
        lumora_processor_type = saved_type;
        QuadTest::TearDown();
    }
};

// ---------------------------------------------------------------------------------------
// The constant splitter

TEST_F(QPasses, SplitShiftAndAddWorkedExamples)
{
    struct Case {
        uint32_t val;
        std::vector<int> terms;   // +p as p, -p as -(p + 1)
    };
    auto term = [](char pos, char sign) { return sign ? -(pos + 1) : (int)pos; };
    const Case cases[] = {
        {3, {0, 1}}, {7, {-1, 3}}, {10, {1, 3}}, {23, {-1, 3, 4}}, {0xFFFFFFFFu, {-1}},
        {0xE0000001u, {-30, 0}}, {0, {}}, {8, {3}}, {1, {0}}, {0xFFFFFFF8u, {-4}},
    };
    for (const Case &c : cases) {
        char pos[64], sign[64];
        int n = split_shift_and_add(pos, sign, c.val);
        std::vector<int> got;
        for (int k = 0; k < n; k++)
            got.push_back(term(pos[k], sign[k]));
        EXPECT_EQ(got, c.terms) << std::hex << c.val;
    }
}

// Every split sums to its value modulo 2^32, and its last term is an addition whenever one is.
TEST_F(QPasses, SplitShiftAndAddSumsToTheValue)
{
    std::vector<uint32_t> values = {0x80000000u, 0x7FFFFFFFu, 0x55555555u, 0xAAAAAAAAu, 65535, 65536, 0xFFFF0000u};
    for (uint32_t v = 0; v < 5000; v++)
        values.push_back(v);
    for (uint32_t v = 0; v < 2000; v++)
        values.push_back(0u - v);
    for (uint32_t x = 12345; values.size() < 20000; x = x * 1103515245u + 12345u)
        values.push_back(x);
    for (uint32_t v : values) {
        char pos[64], sign[64];
        int n = split_shift_and_add(pos, sign, v);
        uint32_t sum = 0;
        bool any_add = false;
        for (int k = 0; k < n; k++) {
            ASSERT_GE(pos[k], 0);
            ASSERT_LT(pos[k], 32);
            sum += sign[k] ? 0u - (1u << pos[k]) : (1u << pos[k]);
            any_add = any_add || sign[k] == 0;
        }
        ASSERT_EQ(sum, v) << std::hex << v;
        if (any_add) {
            ASSERT_EQ(sign[n - 1], 0) << std::hex << v;
        }
    }
}

// ---------------------------------------------------------------------------------------
// NOP slots

TEST_F(QPasses, InsertNopSlots)
{
    struct Case {
        int tgt, before, after;
        Lines expected;
        int offset;
    };
    const Case cases[] = {
        {0, 2, 0, {"removed", "removed", "IMOVE I0 <- I#0  ef=F", "IMOVE I1 <- I#1  ef=F", "IMOVE I2 <- I#2  ef=F"}, 2},
        {2, 0, 1, {"IMOVE I0 <- I#0  ef=F", "IMOVE I1 <- I#1  ef=F", "IMOVE I2 <- I#2  ef=F", "removed"}, 0},
        {1, 1, 2,
         {"IMOVE I0 <- I#0  ef=F", "removed", "IMOVE I1 <- I#1  ef=F", "removed", "removed", "IMOVE I2 <- I#2  ef=F"},
         1},
        {7, 0, 0, {"IMOVE I0 <- I#0  ef=F", "IMOVE I1 <- I#1  ef=F", "IMOVE I2 <- I#2  ef=F"}, 0},
    };
    for (const Case &c : cases) {
        QMethod q(1, 4);
        for (int i = 0; i < 3; i++)
            q.q1(1, OPC_IMOVE, 0, I(i), K(i));
        q.finish();
        int offset = -1;
        ASSERT_TRUE(InsertNOP_codeattr(&q.m, 1, c.tgt, c.before, c.after, &offset));
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(q.lines(1), c.expected);
        EXPECT_EQ(q.m.n_code, 3 + c.before + c.after);
        for (uint32_t k = 0; k < q.m.bb_table[1]->n_code; k++) {
            CattrT ca = q.m.bb_table[1]->ca_table[k];
            if (Get_REMOVED(ca)) {
                EXPECT_EQ(Get_OPC(ca), 0u);
                EXPECT_EQ(QUAD(ca).tag_opc, 0xF100);
            }
        }
    }
}

TEST_F(QPasses, SingleNopSlotComesFromTheFreeList)
{
    QMethod q(1, 2);
    q.q1(1, OPC_IMOVE, 0, I(0), K(0));
    q.finish();
    codeattribute spare[2]{};
    *reinterpret_cast<void **>(&spare[0]) = &spare[1];
    *reinterpret_cast<void **>(&spare[1]) = nullptr;
    q.m.top_free_cattr_single = &spare[0];
    int offset = -1;
    ASSERT_TRUE(InsertNOP_codeattr(&q.m, 1, 0, 1, 0, &offset));
    EXPECT_EQ(q.m.bb_table[1]->ca_table[0], &spare[0]);
    EXPECT_EQ(q.m.top_free_cattr_single, &spare[1]);
}

// ---------------------------------------------------------------------------------------
// Early transforms

TEST_F(QPasses, InPlaceComplementsCancelInPairs)
{
    QMethod q(1, 4);
    for (int i = 0; i < 3; i++)
        q.q1(1, OPC_IOP1, 38, I(1), I(1));
    q.finish();
    ASSERT_EQ(TransformForArchitecture_first(&q.m, &q.dfa), JIT_SUCCESS_RETURN);
    EXPECT_EQ(q.lines(1), (Lines{"IOP1/38 I1 <- I1  ef=F", "removed", "removed"}));
    EXPECT_TRUE(q.dfa.dfa_attr & DFA_COPYPROPA_WANTED);

    QMethod r(1, 4);
    r.q1(1, OPC_IOP1, 38, I(1), I(1));
    r.q1(1, OPC_IOP1, 38, I(2), I(2));
    r.q1(1, OPC_IOP1, 38, I(1), I(1));
    r.finish();
    TransformForArchitecture_first(&r.m, &r.dfa);
    EXPECT_EQ(r.lines(1), (Lines{"removed", "IOP1/38 I2 <- I2  ef=F", "removed"}));

    // Another quadruple between them stops the search.
    QMethod t(1, 4);
    t.q1(1, OPC_IOP1, 38, I(1), I(1));
    t.q1(1, OPC_IMOVE, 0, I(3), I(1));
    t.q1(1, OPC_IOP1, 38, I(1), I(1));
    t.finish();
    TransformForArchitecture_first(&t.m, &t.dfa);
    EXPECT_EQ(t.lines(1), (Lines{"IOP1/38 I1 <- I1  ef=F", "IMOVE I3 <- I1  ef=F", "IOP1/38 I1 <- I1  ef=F"}));
    EXPECT_FALSE(t.dfa.dfa_attr & DFA_COPYPROPA_WANTED);
}

TEST_F(QPasses, CommutativeOperandsInCodeGeneratorOrder)
{
    QMethod q(1, 4);
    CattrT k = q.q2(1, OPC_IOP2, OPB_ADD, I(3), K(5), I(1));
    k->attr |= 0x200000u;   // the literal is non-negative
    q.q2(1, OPC_IOP2, OPB_MUL, I(3), I(2), I(1));
    q.q2(1, OPC_IOP2, OPB_SUB, I(3), I(1), K(5));
    q.q2(1, OPC_IOP2, OPB_SUB, I(3), K(5), I(1));
    q.q2(1, OPC_IOP2, OPB_XOR, I(3), K(5), K(6));
    q.q2(1, OPC_FOP2, OPB_MUL, F(3), F(2), F(0));
    q.finish();
    TransformForArchitecture_first(&q.m, &q.dfa);
    EXPECT_EQ(q.lines(1), (Lines{"IOP2/1 I3 <- I1, I#5  ef=F", "IOP2/3 I3 <- I1, I2  ef=F", "IOP2/2 I3 <- I1, I#5  ef=F",
                                 "IOP2/2 I3 <- I#5, I1  ef=F", "IOP2/6 I3 <- I#6, I#5  ef=F",
                                 "FOP2/3 F3 <- F0, F2  ef=F"}));
    EXPECT_EQ(k->attr & 0xA00000u, 0x800000u);
}

// A table switch whose three cases and default all go to a block that another block enters
// too: one jump block, entered four times from the switch, and the target entered once from it.
TEST_F(QPasses, SharedSwitchTargetGetsAJumpBlock)
{
    QMethod q(4, 4);
    q.q1(1, OPC_ICMP1, JMP_EQ, NONE(), I(0))->e.ext_attr = 3;
    q.edges(1, {2, 3});
    CattrT sw = q.q1(2, OPC_SWITCH, SWITCH_OP_TABLE, NONE(), I(1));
    sw->e.minval = 0;
    sw->ext_attr2 = 2;
    q.edges(2, {4, 4, 4, 4});
    q.q1(3, OPC_IMOVE, 0, I(2), K(1));
    q.edges(3, {4});
    q.q1(4, OPC_IRETURN, 0, unit(MC_RETURN, TP_INT, 0), I(2));
    q.finish();
    ASSERT_EQ(q.m.bb_table[4]->n_bwd_entry, 5);
    TransformForArchitecture_first(&q.m, &q.dfa);
    ASSERT_EQ(q.m.n_bb, 7);
    BBattrT *S = q.m.bb_table[2], *B = q.m.bb_table[5], *T = q.m.bb_table[4];
    EXPECT_EQ(std::vector<BBidxT>(S->fwd_entry, S->fwd_entry + 4), (std::vector<BBidxT>{5, 5, 5, 5}));
    EXPECT_EQ(B->bb_id, 5);
    EXPECT_EQ(B->n_bwd_entry, 4);
    ASSERT_EQ(B->n_fwd_entry, 1);
    EXPECT_EQ(B->fwd_entry[0], 4);
    EXPECT_EQ(T->n_bwd_entry, 2);
    EXPECT_TRUE(B->attr & BBATTR_SWITCH_TARGET);
    EXPECT_FALSE(T->attr & BBATTR_SWITCH_TARGET);
    ASSERT_EQ(B->n_code, 1u);
    EXPECT_EQ(Get_OPC(B->ca_table[0]), (uint32_t)OPC_GOTO);
    EXPECT_EQ(B->ca_table[0]->e.ext_attr, 4u);
    EXPECT_EQ(q.m.bb_table[6]->bb_id, 6);   // the terminal moved to the end
    EXPECT_EQ(T->fwd_entry[0], 6);
    EXPECT_TRUE(q.m.method_attrib & MATTR_NO_UDCHAIN);
    // The new block is in the depth-first order.
    bool listed = false;
    for (int k = 0; k < q.m.n_dfs_list; k++)
        listed = listed || q.m.dfs_list[k] == 5;
    EXPECT_TRUE(listed);
    // The late transforms find every target marked: nothing more to split.
    ASSERT_EQ(TransformForArchitecture_last(&q.m, &q.dfa), JIT_SUCCESS_RETURN);
    EXPECT_EQ(q.m.n_bb, 7);
}

TEST_F(QPasses, SwitchWithSingleEntryTargetsOnlyMarksThem)
{
    QMethod q(3, 4);
    CattrT sw = q.q1(1, OPC_SWITCH, SWITCH_OP_LOOKUP, NONE(), I(1));
    sw->e.minval = 1;
    q.edges(1, {2, 3});
    q.q1(2, OPC_IRETURN, 0, unit(MC_RETURN, TP_INT, 0), I(2));
    q.edges(2, {4});
    q.q1(3, OPC_IRETURN, 0, unit(MC_RETURN, TP_INT, 0), I(3));
    q.finish();
    EXPECT_FALSE(rewrite_switch_body_all_single_entry(&q.m, q.m.bb_table[1], 0));
    EXPECT_EQ(q.m.n_bb, 5);
    EXPECT_TRUE(q.m.bb_table[2]->attr & BBATTR_SWITCH_TARGET);
    EXPECT_TRUE(q.m.bb_table[3]->attr & BBATTR_SWITCH_TARGET);
}

// ---------------------------------------------------------------------------------------
// Late transforms

struct LastCase {
    const char *name;
    int type;   // processor type
    std::vector<Lines> expected_by_type;
};

// Runs the late transforms over block 1 built by `build` and answers its dump lines.
template <typename Build>
Lines late(int processor_type, Build build, QMethod **keep = nullptr)
{
    lumora_processor_type = processor_type;
    auto *q = new QMethod(1, 5);
    build(*q);
    q->finish();
    EXPECT_EQ(TransformForArchitecture_last(&q->m, &q->dfa), JIT_SUCCESS_RETURN);
    Lines l = q->lines(1);
    if (keep != nullptr)
        *keep = q;
    else
        delete q;
    return l;
}

TEST_F(QPasses, DivisionByAPowerOfTwoOfANonNegativeLocal)
{
    auto div = [](data_unit d, int k, bool nonneg) {
        return [=](QMethod &q) {
            CattrT c = q.q2(1, OPC_IOP2, OPB_DIV, d, I(1), K(k), 0);
            if (nonneg)
                c->attr |= 0x200000u;
        };
    };
    EXPECT_EQ(late(3, div(I(1), 8, true)), (Lines{"IOP2/15 I1 <- I1, I#3  ef=0"}));
    EXPECT_EQ(late(3, div(I(1), -8, true)), (Lines{"IOP2/15 I1 <- I1, I#3  ef=0", "IOP1/22 I1 <- I1  ef=F"}));
    EXPECT_EQ(late(3, div(I(2), 8, true)), (Lines{"IMOVE I2 <- I1  ef=F", "IOP2/15 I2 <- I2, I#3  ef=0"}));
    EXPECT_EQ(late(3, div(I(1), 1, true)), (Lines{"IMOVE I1 <- I1  ef=0"}));
    EXPECT_EQ(late(3, div(I(2), -1, true)), (Lines{"IOP1/22 I2 <- I1  ef=0"}));
    EXPECT_EQ(late(3, div(I(1), 6, true)), (Lines{"IOP2/12 I1 <- I1, I#6  ef=0"}));
    EXPECT_EQ(late(3, div(I(1), 8, false)), (Lines{"IOP2/12 I1 <- I1, I#8  ef=0"}));
}

TEST_F(QPasses, MultiplicationByConstants)
{
    auto mul = [](int k) { return [=](QMethod &q) { q.q2(1, OPC_IOP2, OPB_MUL, I(2), I(1), K(k)); }; };
    const Lines by10 = {"IMOVE I2 <- I1  ef=F", "IOP2/14 I2 <- I2, I#3  ef=F", "IMOVE I5 <- I1  ef=F",
                        "IOP2/14 I5 <- I5, I#1  ef=F", "IOP2/1 I2 <- I2, I5  ef=F"};
    EXPECT_EQ(late(3, mul(10)), by10);
    EXPECT_EQ(late(5, mul(10)), by10);
    EXPECT_EQ(late(4, mul(10)), (Lines{"IMOVE I2 <- I1  ef=F", "IOP2/3 I2 <- I2, I#10  ef=F"}));
    EXPECT_EQ(late(3, mul(7)), (Lines{"IMOVE I2 <- I1  ef=F", "IOP2/14 I2 <- I2, I#3  ef=F", "IOP2/2 I2 <- I2, I1  ef=F"}));
    EXPECT_EQ(late(3, mul(8)), (Lines{"IMOVE I2 <- I1  ef=F", "IOP2/14 I2 <- I2, I#3  ef=F"}));
    EXPECT_EQ(late(3, mul(-8)), (Lines{"IMOVE I2 <- I1  ef=F", "IOP2/14 I2 <- I2, I#3  ef=F", "IOP1/22 I2 <- I2  ef=F"}));
    EXPECT_EQ(late(3, mul(-1)), (Lines{"IOP1/22 I2 <- I1  ef=F"}));
    EXPECT_EQ(late(3, mul(1)), (Lines{"IMOVE I2 <- I1  ef=F"}));
    EXPECT_EQ(late(3, mul(23)), (Lines{"IMOVE I2 <- I1  ef=F", "IOP2/3 I2 <- I2, I#23  ef=F"}));
    // x = x * 10 with the destination its own source: both shifts in temporaries.
    EXPECT_EQ(late(5, [](QMethod &q) { q.q2(1, OPC_IOP2, OPB_MUL, I(1), K(10), I(1)); }),
              (Lines{"IMOVE I5 <- I1  ef=F", "IOP2/14 I5 <- I5, I#3  ef=F", "IMOVE I6 <- I1  ef=F",
                     "IOP2/14 I6 <- I6, I#1  ef=F", "IOP2/1 I1 <- I5, I6  ef=F"}));
}

TEST_F(QPasses, TwoAddressForm)
{
    auto op = [](int opc, int o, data_unit d, data_unit a, data_unit b) {
        return [=](QMethod &q) { q.q2(1, opc, o, d, a, b); };
    };
    // Three-address additions stay on processor type 4 and above.
    for (int type : {4, 5})
        EXPECT_EQ(late(type, op(OPC_IOP2, OPB_ADD, I(3), I(1), I(2))), (Lines{"IOP2/1 I3 <- I1, I2  ef=F"}));
    EXPECT_EQ(late(4, op(OPC_IOP2, OPB_SUB, I(3), I(1), K(4))), (Lines{"IOP2/2 I3 <- I1, I#4  ef=F"}));
    EXPECT_EQ(late(3, op(OPC_IOP2, OPB_ADD, I(3), I(1), I(2))), (Lines{"IMOVE I3 <- I2  ef=F", "IOP2/1 I3 <- I3, I1  ef=F"}));
    // d = a - d needs a temporary; for floats the code generator has the reversed form.
    EXPECT_EQ(late(4, op(OPC_IOP2, OPB_SUB, I(2), I(1), I(2))),
              (Lines{"IMOVE I5 <- I2  ef=F", "IMOVE I2 <- I1  ef=F", "IOP2/2 I2 <- I2, I5  ef=F"}));
    EXPECT_EQ(late(4, op(OPC_FOP2, OPB_SUB, F(2), F(1), F(2))), (Lines{"FOP2/2 F2 <- F1, F2  ef=F"}));
    // d = a * d: the operands exchanged.
    EXPECT_EQ(late(4, op(OPC_IOP2, OPB_MUL, I(2), I(1), I(2))), (Lines{"IOP2/3 I2 <- I2, I1  ef=F"}));
    // A long whose second source overlaps the destination's second word.
    EXPECT_EQ(late(4, op(OPC_LOP2, OPB_SUB, Lg(2), Lg(0), Lg(3))),
              (Lines{"LMOVE L5 <- L3  ef=F", "LMOVE L2 <- L0  ef=F", "LOP2/2 L2 <- L2, L5  ef=F"}));
}

TEST_F(QPasses, TryRegionKeepsTheDestination)
{
    Lines l = late(4, [](QMethod &q) {
        q.table[1]->attr |= BBATTR_IN_TRY;
        q.q2(1, OPC_IOP2, OPB_DIV, I(2), I(1), I(3), 0);
    });
    EXPECT_EQ(l, (Lines{"IMOVE I5 <- I1  ef=F", "IOP2/12 I5 <- I5, I3  ef=0", "IMOVE I2 <- I5  ef=F"}));
    // The same outside a try region writes d at once.
    EXPECT_EQ(late(4, [](QMethod &q) { q.q2(1, OPC_IOP2, OPB_DIV, I(2), I(1), I(3), 0); }),
              (Lines{"IMOVE I2 <- I1  ef=F", "IOP2/12 I2 <- I2, I3  ef=0"}));
}

TEST_F(QPasses, SmallRulesOfTheLateTransforms)
{
    // An int local passed where a long argument is expected is widened first.
    EXPECT_EQ(late(4, [](QMethod &q) { q.q1(1, OPC_LARGCOPY, 0, ARG(TP_LONG, 0, 0), I(1)); }),
              (Lines{"I2L/47 L5 <- I1  ef=F", "LARGCOPY L@0/0 <- L5  ef=F"}));
    // x = x goes, x = abs(x) reads a copy.
    EXPECT_EQ(late(4, [](QMethod &q) { q.q1(1, OPC_IMOVE, 0, I(1), I(1)); }), (Lines{"removed"}));
    EXPECT_EQ(late(4, [](QMethod &q) { q.q1(1, OPC_IOP1, OPU_ABS, I(1), I(1)); }),
              (Lines{"IMOVE I5 <- I1  ef=F", "IOP1/23 I1 <- I5  ef=F"}));
    // Argument loads are marked as the pass's own.
    EXPECT_EQ(late(4, [](QMethod &q) { q.q1(1, OPC_IPARAM, 0, I(1), ARG(TP_INT, 0, 0), 0); }),
              (Lines{"IPARAM I1 <- I@0/0  ef=F"}));
    CattrT nops[3];
    codeattribute recs[3]{};
    for (int i = 0; i < 3; i++) {
        nops[i] = &recs[i];
        init_nop_codeattr(nops[i]);
    }
    EXPECT_EQ(SkipNopBackward(&nops[2], &nops[0]), nullptr);
    EXPECT_EQ(SkipNopForward(&nops[0], &nops[2]), nullptr);
}

// A short-lived temporary computed just before: the computation writes the destination itself.
TEST_F(QPasses, ShortLivedFirstSourceIsCoalesced)
{
    Lines l = late(3, [](QMethod &q) {
        q.m.nlocals = 6;
        static uint32_t short_lived[1];
        short_lived[0] = 1u << 5;
        q.dfa.short_lifetime_lvar = short_lived;
        q.dfa.nlocal_short_lifetime_lvar = 6;
        q.q1(1, OPC_IOP1, OPU_NEG, I(5), I(1));
        q.q2(1, OPC_IOP2, OPB_MUL, I(2), I(5), I(3));
    });
    EXPECT_EQ(l, (Lines{"IOP1/22 I2 <- I1  ef=F", "IMOVE I5 <- I2  ef=F", "IOP2/3 I2 <- I2, I3  ef=F"}));
}

// A load shared as a memory operand with the quadruple stays next to it; when it computes the
// first source, the move takes the mark along.
TEST_F(QPasses, SharedMemoryOperandStaysAdjacent)
{
    auto shared = [](data_unit first, data_unit second, bool second_marked) {
        return [=](QMethod &m) {
            CattrT p = m.q1(1, OPC_IGETFIELD, 0, I(4), A(0), 0);
            p->q.quadruple.destination.unit.tag |= DU_TAG_SHARED_MEMOP;
            CattrT mul = m.q2(1, OPC_IOP2, OPB_MUL, I(2), first, second);
            (second_marked ? mul->q.quadruple.source.s.second : mul->q.quadruple.source.s.first).unit.tag |=
                DU_TAG_SHARED_MEMOP;
        };
    };
    QMethod *q = nullptr;
    Lines l = late(3, shared(I(6), I(4), true), &q);
    EXPECT_EQ(l, (Lines{"IMOVE I2 <- I6  ef=F", "IGETFIELD I4 <- A0  ef=0", "IOP2/3 I2 <- I2, I4  ef=F"}));
    EXPECT_TRUE(dest_cattr(q->m.bb_table[1]->ca_table[1])->unit.tag & DU_TAG_SHARED_MEMOP);
    EXPECT_TRUE(src2_cattr(q->m.bb_table[1]->ca_table[2])->unit.tag & DU_TAG_SHARED_MEMOP);
    delete q;
    // I2 = I1 * I4 puts the higher-numbered I4 first, and the load's value goes to the move.
    l = late(3, shared(I(1), I(4), true), &q);
    EXPECT_EQ(l, (Lines{"IGETFIELD I4 <- A0  ef=0", "IMOVE I2 <- I4  ef=F", "IOP2/3 I2 <- I2, I1  ef=F"}));
    EXPECT_TRUE(src1_cattr(q->m.bb_table[1]->ca_table[1])->unit.tag & DU_TAG_SHARED_MEMOP);
    EXPECT_FALSE(src1_cattr(q->m.bb_table[1]->ca_table[2])->unit.tag & DU_TAG_SHARED_MEMOP);
    delete q;
}

// In a try region a load that may throw stays in front of the move d = s1: a handler may read d,
// which keeps its old value until the load has run (the marks stay: the code generator reads the
// field in place only where no handler reads d). A load that cannot throw moves next to the
// quadruple as outside a region.
TEST_F(QPasses, LoadThatMayThrowStaysBeforeTheMoveInATryRegion)
{
    auto shared = [](uint16_t load_ef) {
        return [=](QMethod &m) {
            m.table[1]->attr |= BBATTR_IN_TRY;
            CattrT p = m.q1(1, OPC_IGETFIELD, 0, I(4), A(0), load_ef);
            p->q.quadruple.destination.unit.tag |= DU_TAG_SHARED_MEMOP;
            CattrT sub = m.q2(1, OPC_IOP2, OPB_SUB, I(2), I(6), I(4));
            sub->q.quadruple.source.s.second.unit.tag |= DU_TAG_SHARED_MEMOP;
        };
    };
    QMethod *q = nullptr;
    Lines l = late(3, shared(0), &q);
    EXPECT_EQ(l, (Lines{"IGETFIELD I4 <- A0  ef=0", "IMOVE I2 <- I6  ef=F", "IOP2/2 I2 <- I2, I4  ef=F"}));
    EXPECT_TRUE(dest_cattr(q->m.bb_table[1]->ca_table[0])->unit.tag & DU_TAG_SHARED_MEMOP);
    EXPECT_TRUE(src2_cattr(q->m.bb_table[1]->ca_table[2])->unit.tag & DU_TAG_SHARED_MEMOP);
    delete q;
    EXPECT_EQ(late(3, shared(0xF)),
              (Lines{"IMOVE I2 <- I6  ef=F", "IGETFIELD I4 <- A0  ef=F", "IOP2/2 I2 <- I2, I4  ef=F"}));
}

// No temporary once the numbers of locals are used up: the quadruple stays as it is.
TEST_F(QPasses, NoTemporaryPastTheLastLocalNumber)
{
    QMethod *q = nullptr;
    Lines l = late(
        4,
        [](QMethod &m) {
            m.m.nlocals = 0xFFFF;
            m.q2(1, OPC_IOP2, OPB_SUB, I(2), I(1), I(2));
        },
        &q);
    EXPECT_EQ(l, (Lines{"IOP2/2 I2 <- I1, I2  ef=F"}));
    EXPECT_EQ(q->m.nlocals, 0xFFFF);
    delete q;
    l = late(
        4,
        [](QMethod &m) {
            m.m.nlocals = 0xFFFE;
            m.q1(1, OPC_LARGCOPY, 0, ARG(TP_LONG, 0, 0), I(1));
        },
        &q);
    EXPECT_EQ(l, (Lines{"LARGCOPY L@0/0 <- I1  ef=F"}));
    EXPECT_EQ(q->m.nlocals, 0xFFFE);
    delete q;
}

// ---------------------------------------------------------------------------------------
// Colour hints

TEST_F(QPasses, FixedRegisterColourHints)
{
    QMethod q(1, 8);
    q.q2(1, OPC_IOP2, OPB_SHL, I(2), I(2), I(3));
    q.q2(1, OPC_IOP2, OPB_SHL, I(2), I(2), K(3));
    q.q2(1, OPC_IOP2, OPB_DIV, I(2), I(2), K(7));
    q.q2(1, OPC_IDIVREM, OPB_REM, Lg(4), I(1), I(3));
    q.q2(1, OPC_LSHIFT, OPB_USHR, Lg(4), Lg(4), I(3));
    q.q2(1, OPC_LOP2, OPB_MUL, Lg(4), Lg(6), Lg(4));
    q.q1(1, OPC_LARGCOPY, 0, ARG(TP_LONG, 0, 0), Lg(4));
    q.q1(1, OPC_LARGCOPY, 0, ARG(TP_LONG, 1, 2), Lg(4));
    q.q1(1, OPC_LARGCOPY, 0, ARG(TP_LONG, 2, 4), Lg(4));
    q.q1(1, OPC_LARGCOPY, 0, ARG(TP_LONG, 3, 6), Lg(4));
    q.q1(1, OPC_MONITOR, 0, NONE(), A(0));
    q.q1(1, OPC_LRETURN, 0, unit(MC_RETURN, TP_LONG, 0), Lg(4));
    q.finish();
    EXPECT_EQ(add_and_allocate_color(&q.m), 0);
    EXPECT_EQ(q.lines(1),
              (Lines{"IOP2/14 I2 <- I2, I3{c=04!}  ef=F", "IOP2/14 I2 <- I2, I#3  ef=F", "IOP2/12 I2 <- I2{c=01!}, I#7  ef=F",
                     "IDIVREM/13 L4 <- I1{c=01!}, I3  ef=F", "LSHIFT/16 L4 <- L4, I3{c=04!}  ef=F",
                     "LOP2/3 L4 <- L6{c=02!}, L4  ef=F", "LARGCOPY L@0/0 <- L4{c=01!}  ef=F",
                     "LARGCOPY L@1/2 <- L4{c=02!}  ef=F", "LARGCOPY L@2/4 <- L4{c=04!}  ef=F",
                     "LARGCOPY L@3/6 <- L4  ef=F", "MONITOR - <- A0{c=06!}  ef=F", "LRETURN L:ret <- L4{c=02!}  ef=F"}));
    const data_unit *ret = src1_cattr(q.m.bb_table[1]->ca_table[11]);
    EXPECT_EQ(ret->color_aux, 1);
    EXPECT_EQ(src1_cattr(q.m.bb_table[1]->ca_table[6])->color_aux, 2);
    EXPECT_EQ(src1_cattr(q.m.bb_table[1]->ca_table[7])->color_aux, 4);
    EXPECT_EQ(src1_cattr(q.m.bb_table[1]->ca_table[8])->color_aux, 0);
}

// ---------------------------------------------------------------------------------------
// Every-path-throws and last calls

TEST_F(QPasses, EveryPathThrowsAndReachesACall)
{
    // 1 branches to 2 (throws) and 3 (returns).
    QMethod q(3, 2);
    q.q1(1, OPC_ICMP1, JMP_EQ, NONE(), I(1));
    q.edges(1, {3, 2});
    q.q1(2, OPC_ATHROW, 0, NONE(), A(0), 0);
    q.edges(2, {4});
    q.q1(3, OPC_IRETURN, 0, unit(MC_RETURN, TP_INT, 0), I(1));
    q.edges(3, {4});
    q.finish();
    ASSERT_EQ(dataflow_athrow(&q.m, &q.dfa), 0);
    EXPECT_FALSE(q.m.bb_table[1]->ext_attr & BBEXT_ALWAYS_THROWS);
    EXPECT_TRUE(q.m.bb_table[2]->ext_attr & BBEXT_ALWAYS_THROWS);
    EXPECT_FALSE(q.m.bb_table[3]->ext_attr & BBEXT_ALWAYS_THROWS);
    EXPECT_FALSE(q.m.bb_table[4]->ext_attr & (BBEXT_ALWAYS_THROWS | BBEXT_ALWAYS_REACHES_CALL));

    // A call in the block that dominates both exits; a path around it.
    QMethod c(3, 2);
    c.q1(1, OPC_ICMP1, JMP_EQ, NONE(), I(1));
    c.edges(1, {2, 3});
    c.q0(2, OPC_VINVOKE);
    c.edges(2, {3});
    c.q1(3, OPC_IRETURN, 0, unit(MC_RETURN, TP_INT, 0), I(1));
    c.edges(3, {4});
    c.finish();
    c.m.bb_table[2]->ext_attr |= BBEXT_HAS_CALL;
    ASSERT_EQ(dataflow_athrow(&c.m, &c.dfa), 0);
    EXPECT_TRUE(c.m.bb_table[2]->ext_attr & BBEXT_ALWAYS_REACHES_CALL);
    EXPECT_FALSE(c.m.bb_table[1]->ext_attr & BBEXT_ALWAYS_REACHES_CALL);
    EXPECT_FALSE(c.m.bb_table[3]->ext_attr & BBEXT_ALWAYS_REACHES_CALL);

    // A loop without exit keeps the optimistic start.
    QMethod l(2, 2);
    l.q0(1, OPC_GOTO);
    l.edges(1, {2});
    l.q0(2, OPC_GOTO);
    l.edges(2, {1});
    l.finish();
    ASSERT_EQ(dataflow_athrow(&l.m, &l.dfa), 0);
    for (int b : {1, 2})
        EXPECT_EQ(l.m.bb_table[b]->ext_attr & 3u, 3u);
}

TEST_F(QPasses, LastCallOfEachBlockIsMarked)
{
    QMethod q(2, 2);
    CattrT first = q.q0(1, OPC_VINVOKE);
    CattrT last = q.q0(1, OPC_IINVOKE);
    CattrT init = q.q0(1, OPC_CLSINIT);
    CattrT only = q.q0(2, OPC_VINVOKE);
    CattrT removed = q.q0(2, OPC_VINVOKE);
    QUAD(removed).tag_opc |= TAG_OPC_REMOVED;
    q.finish();
    EXPECT_EQ(dataflow_Q_spoptimize(&q.m), 0);
    EXPECT_FALSE(QUAD(first).tag_opc2 & TAG_OPC2_LAST_CALL);
    EXPECT_TRUE(QUAD(last).tag_opc2 & TAG_OPC2_LAST_CALL);
    EXPECT_FALSE(QUAD(init).tag_opc2 & TAG_OPC2_LAST_CALL);
    EXPECT_TRUE(QUAD(only).tag_opc2 & TAG_OPC2_LAST_CALL);
    EXPECT_FALSE(QUAD(removed).tag_opc2 & TAG_OPC2_LAST_CALL);
}

// ---------------------------------------------------------------------------------------
// Compare fusion and the delayed index update

QMethod *fusion_case(std::vector<std::function<void(QMethod &)>> code, bool chains = true)
{
    auto *q = new QMethod(3, 8);
    for (auto &f : code)
        f(*q);
    q->q1(1, OPC_ICMP1, JMP_LT, NONE(), Iu(3))->e.ext_attr = 3;
    q->edges(1, {2, 3});
    q->finish();
    if (chains)
        q->m.method_attrib &= ~MATTR_NO_UDCHAIN;
    return q;
}

TEST_F(QPasses, CompareFusion)
{
    auto op = [](int o, data_unit d, data_unit a, data_unit b) {
        return [=](QMethod &q) { q.q2(1, OPC_IOP2, o, d, a, b); };
    };
    struct Case {
        const char *name;
        std::vector<std::function<void(QMethod &)>> code;
        Lines expected;
    };
    const Case cases[] = {
        {"x dies: subtraction into it", {op(OPB_SUB, I(3), I(1), I(2))}, {"IOP2_BRANCH/2 if4 I3 <- I1, I2  ef=F"}},
        {"a move absorbed",
         {[](QMethod &q) { q.q1(1, OPC_IMOVE, 0, I(3), I(1)); }, op(OPB_SUB, I(3), I(3), I(2))},
         {"removed", "IOP2_BRANCH/2 if4 I3 <- I1, I2  ef=F"}},
        {"in place", {op(OPB_ADD, I(3), I(3), K(1))}, {"IOP2_BRANCH/1 if4 I3 <- I3, I#1  ef=F"}},
        {"multiplication", {op(OPB_MUL, I(3), I(3), I(2))}, {"IOP2/3 I3 <- I3, I2  ef=F", "ICMP1/4 - <- I3  ef=F"}},
        {"addition into a dying x", {op(OPB_ADD, I(3), I(1), I(2))},
         {"IOP2/1 I3 <- I1, I2  ef=F", "ICMP1/4 - <- I3  ef=F"}},
        {"shift by 3", {op(OPB_SHL, I(3), I(3), K(3))}, {"IOP2_BRANCH/14 if4 I3 <- I3, I#3  ef=F"}},
        {"shift by 32", {op(OPB_SHL, I(3), I(3), K(32))}, {"IOP2/14 I3 <- I3, I#32  ef=F", "ICMP1/4 - <- I3  ef=F"}},
        {"shift by 0", {op(OPB_SHR, I(3), I(3), K(0))}, {"IOP2/15 I3 <- I3, I#0  ef=F", "ICMP1/4 - <- I3  ef=F"}},
        {"shift by a local", {op(OPB_USHR, I(3), I(3), I(2))},
         {"IOP2/16 I3 <- I3, I2  ef=F", "ICMP1/4 - <- I3  ef=F"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMethod *q = fusion_case(c.code);
        EXPECT_EQ(dataflow_Q_delayed_index(&q->m), 0);
        EXPECT_EQ(q->lines(1), c.expected);
        // The method's count stays the sum of its blocks' counts (the branch left the block).
        int32_t sum = 0;
        for (int32_t b = 0; b < q->m.n_bb; b++)
            sum += (int32_t)q->m.bb_table[b]->n_code;
        EXPECT_EQ(q->m.n_code, sum);
        CattrT a = q->m.bb_table[1]->ca_table[q->m.bb_table[1]->n_code - 1];
        if (Get_OPC(a) == OPC_IOP2_BRANCH) {
            EXPECT_EQ(a->e.ext_attr, 3u);
        }
        delete q;
    }
    // Without chains, or under NQDELAYEDINDEX, nothing changes.
    QMethod *q = fusion_case({op(OPB_SUB, I(3), I(1), I(2))}, false);
    dataflow_Q_delayed_index(&q->m);
    EXPECT_EQ(q->lines(1), (Lines{"IOP2/2 I3 <- I1, I2  ef=F", "ICMP1/4 - <- I3  ef=F"}));
    delete q;
    q = fusion_case({op(OPB_SUB, I(3), I(1), I(2))});
    q->cr._compileOptionMask[CROPT_NQDELAYEDINDEX / 32] |= 1u << (CROPT_NQDELAYEDINDEX % 32);
    dataflow_Q_delayed_index(&q->m);
    EXPECT_EQ(q->lines(1), (Lines{"IOP2/2 I3 <- I1, I2  ef=F", "ICMP1/4 - <- I3  ef=F"}));
    delete q;
}

// t = i + 1 whose one use is the index of a load `gap` quadruples later.
struct IndexCase {
    const char *name;
    int gap;
    bool i_dies;
    bool writes_i;
    bool single;
    bool marked;
};

TEST_F(QPasses, DelayedIndexUpdate)
{
    const IndexCase cases[] = {
        {"adjacent", 1, false, false, true, true},
        {"40 apart, i live", 40, false, false, true, true},
        {"41 apart, i live", 41, false, false, true, false},
        {"200 apart, i dies", 200, true, false, true, true},
        {"201 apart, i dies", 201, true, false, true, false},
        {"i written between", 5, false, true, true, false},
        {"several uses", 1, false, false, false, false},
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(c.name);
        QMethod q(1, 12);
        CattrT inc = q.q2(1, OPC_IOP2, OPB_ADD, I(4), c.i_dies ? Iu(1) : I(1), K(1));
        for (int k = 1; k < c.gap; k++)
            q.q1(1, OPC_IMOVE, 0, c.writes_i && k == 2 ? I(1) : I(6), K(k));
        CattrT load = q.q2(1, OPC_IALOAD, 1, I(5), A(2), I(4), 0);
        q.finish();
        q.m.method_attrib &= ~MATTR_NO_UDCHAIN;
        data_unit *d = dest_cattr(inc);
        d->ref_chain.ref.r.bbidx = 1;
        d->ref_chain.ref.r.codeidx = (uint16_t)c.gap;
        if (c.single)
            d->unit.tag |= DU_TAG_SINGLE_CHAIN;
        dataflow_Q_delayed_index(&q.m);
        EXPECT_EQ((QUAD(inc).tag_opc2 & TAG_OPC2_ABSORBED) != 0, c.marked);
        EXPECT_EQ((QUAD(load).tag_opc2 & TAG_OPC2_ABSORBED) != 0, c.marked);
    }
    // i = i + 1 followed by the access: marked only when they are adjacent.
    for (int gap : {1, 2}) {
        QMethod q(1, 12);
        CattrT inc = q.q2(1, OPC_IOP2, OPB_ADD, I(1), I(1), K(1));
        if (gap == 2)
            q.q1(1, OPC_IMOVE, 0, I(6), K(0));
        CattrT store = q.list(1, OPC_IASTORE, 1, NONE(), {A(2), I(1), I(7)});
        q.finish();
        q.m.method_attrib &= ~MATTR_NO_UDCHAIN;
        dest_cattr(inc)->ref_chain.ref.r.bbidx = 1;
        dest_cattr(inc)->ref_chain.ref.r.codeidx = (uint16_t)gap;
        dest_cattr(inc)->unit.tag |= DU_TAG_SINGLE_CHAIN;
        dataflow_Q_delayed_index(&q.m);
        EXPECT_EQ((QUAD(store).tag_opc2 & TAG_OPC2_ABSORBED) != 0, gap == 1) << gap;
    }
}

// ---------------------------------------------------------------------------------------
// Locals and receivers

TEST_F(QPasses, LocalsOfTheBytecodeAndShortLivedTemporaries)
{
    QMethod q(1, 5);
    q.mb.nlocals = 3;
    q.m.nlocals_orig = 3;
    q.q1(1, OPC_IPARAM, 0, I(4), ARG(TP_INT, 0, 0), 0);
    q.finish();
    Initialize_lvar_characteristics(&q.m, &q.dfa);
    std::vector<int> orig, short_lived;
    for (int v = 0; v < 5; v++) {
        if (lvar_set_has(q.dfa.lvar_orig_bytecode, q.dfa.nlocal_lvar_orig_bytecode, v))
            orig.push_back(v);
        if (lvar_set_has(q.dfa.short_lifetime_lvar, q.dfa.nlocal_short_lifetime_lvar, v))
            short_lived.push_back(v);
    }
    EXPECT_EQ(orig, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(short_lived, (std::vector<int>{3}));

    QMethod none(1, 0);
    none.finish();
    Initialize_lvar_characteristics(&none.m, &none.dfa);
    EXPECT_EQ(none.dfa.lvar_orig_bytecode, nullptr);
    EXPECT_EQ(none.dfa.short_lifetime_lvar, nullptr);
    EXPECT_EQ(none.dfa.nlocal_short_lifetime_lvar, 0);
}

TEST_F(QPasses, ReceiverMadeByNewInTheBlock)
{
    auto receiver = [](bool overwritten, bool argcopy) {
        QMethod q(1, 6);
        q.q0(1, OPC_NEW);
        QUAD(q.code[1][0]).destination = A(3);
        if (overwritten)
            q.q1(1, OPC_AMOVE, 0, A(3), A(1));
        if (argcopy)
            q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 0, 0), A(3));
        q.q0(1, OPC_VINVOKE);
        q.finish();
        BBattrT *bb = q.m.bb_table[1];
        return CheckThisFromNew(&q.m, bb, &bb->ca_table[bb->n_code - 1]);
    };
    EXPECT_EQ(receiver(false, true), 1);
    EXPECT_EQ(receiver(true, true), 0);
    EXPECT_EQ(receiver(false, false), 0);
}

// What a specialised compilation knows of its parameters starts copy propagation: an int known
// 0 (or an object known null) as the constant 0, a float value as the address of its copy in the
// constant table (the class pool's when it is there, else a new one).
TEST_F(QPasses, SpecialisedParametersSeedTheCopyTable)
{
    QMethod q(1, 4);
    q.finish();
    static char sig_int[] = "I", sig_float[] = "F", sig_obj[] = "Ljava/lang/Object;";
    char *sigs[4] = {sig_obj, sig_float, sig_int, sig_float};
    q.cr._param_sig_table = sigs;
    q.mb.args_size = 4;
    specinfoT zero{}, null_obj{}, in_pool{}, fresh{}, unused{};
    zero._location_type = LOC_param;
    zero._location_data._param_index = 2;
    zero._spec_type = SPEC_zero;
    null_obj = zero;
    null_obj._location_data._param_index = 0;
    null_obj._spec_type = SPEC_null;
    in_pool._location_type = LOC_param;
    in_pool._location_data._param_index = 1;
    in_pool._spec_type = SPEC_value;
    in_pool._spec_data._f = 1.5f;
    fresh = in_pool;
    fresh._location_data._param_index = 3;
    fresh._spec_data._f = 2.5f;
    unused = zero;
    unused._location_data._param_index = 3;
    unused._spec_attr = SPEC_ATTR_UNUSED;
    zero._next = &null_obj;
    null_obj._next = &in_pool;
    in_pool._next = &fresh;
    fresh._next = &unused;
    q.cr._spec_info = &zero;
    float pool_value = 1.5f;
    uint32_t *pooled = AddConstTable(&q.m, &q.m.const_table.cp, 4, reinterpret_cast<uint32_t *>(&pool_value));
    LOCAL_COPY_TBL table[4]{};
    EXPECT_TRUE(IncludeSpecializedData(&q.m, nullptr, table));
    EXPECT_EQ(table[2].tag, tag_constant);
    EXPECT_EQ(table[2].data, 0u);
    EXPECT_EQ(table[2].copy_attr, TP_INT);
    EXPECT_EQ(table[2].type, 0x10);
    EXPECT_EQ(table[2].idx, 0xFFFF);
    EXPECT_EQ(table[2].bbidx, 1);
    EXPECT_EQ(table[0].tag, tag_constant);
    EXPECT_EQ(table[0].copy_attr, TP_OBJECT);
    EXPECT_EQ(table[1].tag, tag_constant_addr);
    EXPECT_EQ(table[1].data, reinterpret_cast<uintptr_t>(pooled));
    EXPECT_EQ(table[1].copy_attr, TP_FLOAT);
    EXPECT_EQ(table[3].tag, tag_constant_addr_new);
    float stored;
    memcpy(&stored, reinterpret_cast<const void *>(table[3].data), sizeof stored);
    EXPECT_EQ(stored, 2.5f);
}

} // namespace
