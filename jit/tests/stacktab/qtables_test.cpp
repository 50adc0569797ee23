// Local-variable tables of the quadruple form: weighted counts, marks, constants, compact
// block tables, loop and tile tables, and local shrinking with the quadruple rewrite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "jit_loop.h"
#include "jit_qopt.h"
#include "stacktab_fixture.h"

// The chain services of the quadruple optimizer as these tests see them (the link wraps the
// library's calls of them): the chain words of these tables are made-up positions, so a deletion
// only turns the quadruple into a removed no-op, and each call is counted.
static int change_nop_calls, move_chain_calls;

extern "C" void __wrap__Z9ChangeNOPP17methodinformationii(MinfoT *minfo, int32_t bbidx, int32_t codeidx)
{
    CattrT ca = minfo->bb_table[bbidx]->ca_table[codeidx];
    ca->attr = (uint32_t)OTHERS_OP_NOP << 16;
    QUAD(ca).tag_opc |= TAG_OPC_REMOVED;
    change_nop_calls++;
}
extern "C" void __wrap__Z16MoveUDChainEntryP17methodinformationP24variable_reference_chainiiiii(
    MinfoT *, variable_reference_chain *, bool_t, int32_t, int32_t, int32_t, int32_t)
{
    move_chain_calls++;
}
extern "C" void __wrap__Z16MoveDUChainEntryP17methodinformationP24variable_reference_chainiiiii(
    MinfoT *, variable_reference_chain *, bool_t, int32_t, int32_t, int32_t, int32_t)
{
    move_chain_calls++;
}

namespace {

class QTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        stacktab_environment_up();
        change_nop_calls = move_chain_calls = 0;
        maxBigChunkOfMem = -1;
        unsetenv("LUMORA_LVARTABLEBUFFERLIMIT");
    }
    void TearDown() override { stacktab_environment_down(); }
};

struct Opnd {
    uint16_t tag = 0;
    uint16_t data = 0;
};
Opnd L(unsigned type, uint16_t k) { return {(uint16_t)(MC_LOCAL | (type << 4)), k}; }
Opnd LIT(unsigned mc, unsigned type, uint16_t v = 0) { return {(uint16_t)(mc | (type << 4)), v}; }

struct Q {
    uint32_t opc;
    Opnd dest{};
    Opnd s1{};
    Opnd s2{};
    int32_t imm = 0;
};

// A block of quadruples; the source form follows the operands given.
int qblock(Method &m, const std::vector<Q> &qs, uint32_t attr = 0)
{
    std::vector<Ins> ins;
    for (const Q &q : qs)
        ins.push_back({q.opc});
    int b = m.block(ins);
    m.bbs[b]->attr = attr;
    for (size_t i = 0; i < qs.size(); i++) {
        Quadruple *q = &QUAD(m.bbs[b]->ca_table[i]);
        memset(q, 0, sizeof *q);
        q->destination.unit.tag = qs[i].dest.tag;
        q->destination.unit.d.data = qs[i].dest.data;
        q->source.s.first.unit.tag = qs[i].s1.tag;
        q->source.s.first.unit.d.data = qs[i].s1.data;
        q->source.s.second.unit.tag = qs[i].s2.tag;
        q->source.s.second.unit.d.data = qs[i].s2.data;
        q->imm.imm32 = (uint32_t)qs[i].imm;
        q->tag_opc = qs[i].s2.tag ? UD_DOUBLEOPRND : qs[i].s1.tag ? UD_SINGLEOPRND : UD_NOOPRND;
    }
    return b;
}

// Quadruple-form method: `nlocals` locals (as many before expansion), a method with a stack.
void prepare(Method &m, int nlocals, uint16_t args_size)
{
    m.m.nlocals = (uint16_t)nlocals;
    m.m.nlocals_orig = (uint16_t)nlocals;
    m.mb.args_size = args_size;
    m.m.method_attrib |= MATTR_QUADRUPLE;
}

TEST_F(QTables, stacktab_WeightedCountsMarksAndConstants)
{
    Method m(4, 9, "()V", ACC_STATIC);
    prepare(m, 9, 0);
    m.m.method_attrib |= MATTR_SKIP_OPT;   // no shrinking: the numbers stay
    qblock(m, {{OPC_IOP2, L(TP_INT, 2), L(TP_INT, 2), LIT(MC_POS_LITERAL, TP_INT, 1)},
               {OPC_IMOVE, L(TP_EADDRESS, 3), LIT(MC_IdxLITERAL, TP_INT), {}, 77}});
    qblock(m, {{OPC_IGETFIELD, L(TP_INT, 4), L(TP_OBJECT, 1)},
               {OPC_LPUTFIELD, {}, L(TP_OBJECT, 1), L(TP_LONG, 5)},
               {OPC_SYNCENTER, L(TP_LONG, 7)},
               {OPC_IMOVE, L(TP_INT, 0), LIT(MC_POS_LITERAL, TP_INT, 1)}},
           BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INNERMOST_LOOP);
    m.finish();
    ASSERT_EQ(generate_Q_lvar_tbl(&m.m), JIT_SUCCESS_RETURN);
    localvarinfo *mt = m.mtbl(), *b1 = m.btbl(1), *b2 = m.btbl(2);
    const uint32_t w = 0x8001;

    EXPECT_EQ(b1[2].attrib, LVAR_READ_FIRST | LVAR_READ | LVAR_WRITTEN | LVAR_FLAGGED_STORE | LREG_INT_TYPE);
    EXPECT_EQ(b1[2].count, 2u);
    EXPECT_EQ(mt[2].attrib, LVAR_READ | LVAR_WRITTEN | LVAR_FLAGGED_STORE | LREG_INT_TYPE);
    EXPECT_EQ(b1[3].attrib, LVAR_WRITTEN_FIRST | LVAR_WRITTEN | LREG_REF_TYPE);   // address: not flagged
    EXPECT_EQ(b2[1].attrib, LVAR_READ_FIRST | LVAR_READ | 0xEu);
    EXPECT_EQ(b2[1].count, 6 * w);                          // object base of getfield and putfield
    EXPECT_EQ(b2[4].attrib, LVAR_WRITTEN_FIRST | LVAR_WRITTEN | LREG_INT_TYPE);   // loop block: not flagged
    EXPECT_EQ(b2[4].count, w);
    EXPECT_EQ(b2[5].attrib & 0xFFFFu, LREG_LONG1_TYPE);
    EXPECT_EQ(b2[6].attrib & 0xFFFFu, LREG_LONG2_TYPE);
    EXPECT_EQ(b2[5].count, w);
    EXPECT_EQ(b2[6].count, w);
    EXPECT_TRUE(b2[7].attrib & LVAR_MONITOR_LONG);
    EXPECT_TRUE(mt[8].attrib & LVAR_MONITOR_LONG);
    EXPECT_EQ(mt[1].count, 6 * w);
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(mt[k].attrib & (LVAR_READ_FIRST | LVAR_WRITTEN_FIRST), 0u) << k;

    // constants: kind (class << 16 | type bits), value, cost by weight
    ASSERT_EQ(m.bb(1)->n_BB_const, 2);
    EXPECT_EQ(m.bb(1)->BB_const_tbl[0].attrib, (MC_POS_LITERAL << 16) | LREG_INT_TYPE);
    EXPECT_EQ(m.bb(1)->BB_const_tbl[0].value, 1);
    EXPECT_EQ(m.bb(1)->BB_const_tbl[1].attrib, (MC_IdxLITERAL << 16) | LREG_INT_TYPE);
    EXPECT_EQ(m.bb(1)->BB_const_tbl[1].value, 77);
    ASSERT_EQ(m.bb(0)->n_BB_const, 2);
    EXPECT_EQ(m.bb(0)->BB_const_tbl[0].count, (int32_t)(1 + w));

    // compact tables: referenced locals in increasing order, full tables poisoned
    ASSERT_EQ(allocate_lvattr_tbl(&m.m, m.bb(1)), 0);
    lvarattribute *lv = m.bb(1)->BB_lvattr_tbl;
    ASSERT_NE(lv, nullptr);
    ASSERT_EQ(lv[0].index, 2);
    EXPECT_EQ(lv[1].index, 2);
    EXPECT_EQ(lv[2].index, 3);
    EXPECT_EQ(lv[2].attrib, b1[3].attrib);
    EXPECT_EQ((uintptr_t)m.bb(1)->BB_locals_tbl, 0xDEADBEEFu);
    EXPECT_EQ((uintptr_t)m.bb(1)->BB_const_tbl, 0xDEADBEEFu);
    ASSERT_EQ(allocate_lvattr_tbl(&m.m, m.bb(0)), 0);
    EXPECT_EQ(m.bb(0)->BB_locals_tbl, mt);
    EXPECT_EQ((uintptr_t)m.bb(0)->BB_const_tbl, 0xDEADBEEFu);
}

TEST_F(QTables, stacktab_BlockWithoutReferencedLocalsHasNoCompactTable)
{
    Method m(4, 2, "()V", ACC_STATIC);
    prepare(m, 2, 0);
    qblock(m, {{OPC_OTHER}});
    m.finish();
    ASSERT_EQ(generate_Q_lvar_tbl(&m.m), JIT_SUCCESS_RETURN);
    ASSERT_EQ(allocate_lvattr_tbl(&m.m, m.bb(1)), 0);
    EXPECT_EQ(m.bb(1)->BB_lvattr_tbl, nullptr);
}

TEST_F(QTables, stacktab_MethodsWithoutLocalsOrStack)
{
    {
        Method m(4, 0, "()V", ACC_STATIC);
        prepare(m, 0, 0);
        qblock(m, {{OPC_OTHER}});
        m.finish();
        ASSERT_EQ(generate_Q_lvar_tbl(&m.m), JIT_SUCCESS_RETURN);
        EXPECT_TRUE(m.m.method_attrib & MATTR_NO_LOCAL_TABLES);
        EXPECT_EQ(m.mtbl(), nullptr);
    }
    {
        Method m(0, 2, "()V", ACC_STATIC);
        prepare(m, 2, 0);
        qblock(m, {{OPC_IMOVE, L(TP_INT, 1), LIT(MC_POS_LITERAL, TP_INT, 3)}}, 0x8201 | 0x40000000u);
        m.finish();
        ASSERT_EQ(generate_Q_lvar_tbl(&m.m), JIT_SUCCESS_RETURN);
        EXPECT_TRUE(m.m.method_attrib & MATTR_NO_LOCAL_TABLES);
        EXPECT_EQ(m.mtbl(), nullptr);
        EXPECT_EQ(m.btbl(1), nullptr);
        EXPECT_EQ(m.m.n_tiles, 0);
        EXPECT_EQ(m.bb(1)->tile_id, 0);
        EXPECT_EQ(m.bb(1)->attr, 0u);   // loop bits cleared
    }
}

TEST_F(QTables, stacktab_TableLimitOfLargelyExpandedMethods)
{
    struct { const char *value; bool fails; } rows[] = {
        {"16", true}, {"0", false}, {"-5", false}, {"lots", false}, {nullptr, false}};
    for (auto &r : rows) {
        SCOPED_TRACE(r.value ? r.value : "(unset)");
        maxBigChunkOfMem = -1;
        if (r.value)
            setenv("LUMORA_LVARTABLEBUFFERLIMIT", r.value, 1);
        else
            unsetenv("LUMORA_LVARTABLEBUFFERLIMIT");
        Method m(4, 30, "()V", ACC_STATIC);
        prepare(m, 30, 0);
        m.m.nlocals_orig = 1;   // 29 locals came with inlining
        qblock(m, {{OPC_IMOVE, L(TP_INT, 20), LIT(MC_POS_LITERAL, TP_INT, 3)}});
        m.finish();
        EXPECT_EQ(generate_Q_lvar_tbl(&m.m), r.fails ? JIT_FAIL_RETURN : JIT_SUCCESS_RETURN);
    }
}

// ---------------------------------------------------------------------------------------
// Tiles

TEST_F(QTables, stacktab_OneTileWithoutLoops)
{
    Method m(4, 6, "()V", ACC_STATIC);
    prepare(m, 6, 0);
    m.m.method_attrib |= MATTR_SKIP_OPT;
    qblock(m, {{OPC_LMOVE, L(TP_LONG, 0), LIT(MC_IdxLITERAL, TP_LONG)},
               {OPC_IMOVE, L(TP_INT, 2), L(TP_INT, 3)},
               {OPC_IMOVE, L(TP_INT, 2), L(TP_INT, 3)},
               {OPC_FMOVE, L(TP_FLOAT, 4), L(TP_FLOAT, 4)}});
    m.finish();
    ASSERT_EQ(generate_Q_lvar_tbl(&m.m), JIT_SUCCESS_RETURN);
    ASSERT_EQ(m.m.n_tiles, 1);
    TileinfoT *t = &m.m.tile_table[0];
    EXPECT_EQ(t->tile_id, 1);
    ASSERT_EQ(t->n_int_locals, 4);
    // counts 2, 2, 1, 1: equal counts keep their order, the long's first slot first
    EXPECT_EQ(t->int_locals_tbl[0].index, 2u);
    EXPECT_EQ(t->int_locals_tbl[1].index, 3u);
    EXPECT_EQ(t->int_locals_tbl[2].index, 0u);
    EXPECT_EQ(t->int_locals_tbl[3].index, 1u);
    ASSERT_EQ(t->n_fp_locals, 1);
    EXPECT_EQ(t->fp_locals_tbl[0].index, 4u);
    EXPECT_EQ(t->fp_locals_tbl[0].count, 2u);
    EXPECT_EQ(m.bb(0)->tile_id, 1);
    EXPECT_EQ(m.bb(1)->tile_id, 0);   // block 1 ends with tile 0
}

struct Loop {
    LattrT outer{};
    LinfoT info{};
    std::vector<BBattrT *> blocks;
};

TEST_F(QTables, stacktab_TilesAroundOutermostLoops)
{
    // 1 | loop A: 2 3 (with an inner loop 3) | 4 5 (5 not reachable from 4) | loop B: 6 7 | 8
    Method m(4, 4, "()V", ACC_STATIC);
    prepare(m, 4, 0);
    m.m.method_attrib |= MATTR_SKIP_OPT;
    for (int b = 1; b <= 8; b++) {
        uint32_t attr = (b == 2 || b == 3 || b == 6 || b == 7) ? BBATTR_WITHIN_LOOP : 0;
        qblock(m, {{OPC_IMOVE, L(TP_INT, (uint16_t)(b % 4)), LIT(MC_POS_LITERAL, TP_INT, (uint16_t)b)}}, attr);
    }
    m.finish({{2}, {3}, {2, 4}, {6}, {6}, {7}, {6, 8}, {-1}});
    Loop a, inner, bl;
    auto loop = [&](Loop &l, uint32_t attr, int top, int bot) {
        for (int b = top; b <= bot; b++)
            l.blocks.push_back(m.bb(b));
        l.outer.top_index = top;
        l.outer.bot_index = bot;
        l.outer.n_bb = (int32_t)l.blocks.size();
        l.outer.bb_table = l.blocks.data();
        l.info.attr = attr;
        l.info.outer = &l.outer;
    };
    loop(a, 0x20, 2, 3);
    loop(inner, 0, 3, 3);
    loop(bl, 0x20, 6, 7);
    LinfoT *loops[3] = {&a.info, &inner.info, &bl.info};
    m.m.n_loops = 3;
    m.m.loop_table = loops;
    ASSERT_EQ(generate_Q_lvar_tbl(&m.m), JIT_SUCCESS_RETURN);
    ASSERT_EQ(m.m.n_tiles, 6);
    int want[9] = {6, 0, 1, 1, 4, 5, 3, 3, 6};
    for (int b = 0; b <= 8; b++)
        EXPECT_EQ(m.bb(b)->tile_id, want[b]) << b;
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(m.m.tile_table[k].tile_id, k + 1);
    // a loop tile carries its loop's tables; the inner loop has its own but no tile
    EXPECT_EQ(m.m.tile_table[0].int_locals_tbl, a.info.int_local_tbl);
    ASSERT_EQ(inner.info.n_int_locals, 1);
    EXPECT_EQ(inner.info.int_local_tbl[0].index, 3u);
    EXPECT_EQ(a.info.n_int_locals, 2);
    EXPECT_EQ(a.info.n_loop_const, 2);
    EXPECT_EQ(a.info.loop_const_tbl[1].value, 3);
    EXPECT_EQ(m.m.tile_table[3].n_int_locals, 1);
    EXPECT_EQ(m.m.tile_table[3].int_locals_tbl[0].index, 0u);   // block 4 writes local 0
}

// ---------------------------------------------------------------------------------------
// Shrinking

TEST_F(QTables, stacktab_ShrinkingNumbersLeastUsedFirst)
{
    // static void f(int p): locals 1, 2, 3 referenced 5, 1 and 4 times, a long in 4-5 twice, 6 not at all
    Method m(4, 7, "(I)V", ACC_STATIC);
    prepare(m, 7, 1);
    m.m.method_attrib |= MATTR_NO_UDCHAIN;
    std::vector<Q> qs;
    for (int i = 0; i < 5; i++)
        qs.push_back({OPC_IMOVE, L(TP_INT, 1), LIT(MC_POS_LITERAL, TP_INT, 1)});
    qs.push_back({OPC_IMOVE, L(TP_INT, 2), L(TP_INT, 0)});
    for (int i = 0; i < 2; i++)
        qs.push_back({OPC_IMOVE, L(TP_INT, 3), LIT(MC_POS_LITERAL, TP_INT, 2)});
    qs.push_back({OPC_IMOVE, L(TP_INT, 3), L(TP_INT, 3)});   // a copy into itself: a read and a write
    qs.push_back({OPC_LMOVE, L(TP_LONG, 4), LIT(MC_IdxLITERAL, TP_LONG)});
    qs.push_back({OPC_LMOVE, L(TP_LONG, 4), LIT(MC_IdxLITERAL, TP_LONG)});
    qblock(m, qs);
    m.block({});
    m.bbs[2]->attr = BBATTR_UNREACHABLE_CODE;
    m.finish();
    int32_t recorded[9] = {0, 1, 2, 3, 4, 5, 6, -1, 3};
    m.m.shrink_table = recorded;
    m.m.nlocals_before_first_shrink = 9;
    ASSERT_EQ(generate_Q_lvar_tbl(&m.m), JIT_SUCCESS_RETURN);

    // keys: local 2 -> 1, long (2, 2) -> 2, local 3 -> 4, local 1 -> 5
    EXPECT_EQ(m.m.nlocals, 6);
    CattrT *ca = m.bb(1)->ca_table;
    EXPECT_EQ(QUAD(ca[0]).destination.unit.d.data, 5);
    EXPECT_EQ(QUAD(ca[5]).destination.unit.d.data, 1);
    EXPECT_EQ(QUAD(ca[5]).source.s.first.unit.d.data, 0);   // the parameter keeps its number
    EXPECT_EQ(QUAD(ca[6]).destination.unit.d.data, 4);
    EXPECT_EQ(QUAD(ca[9]).destination.unit.d.data, 2);
    EXPECT_EQ(change_nop_calls, 1);
    EXPECT_TRUE(QUAD(ca[8]).tag_opc & TAG_OPC_REMOVED);
    int32_t want[9] = {0, 5, 1, 4, 2, 3, -1, -1, 4};
    for (int k = 0; k < 9; k++)
        EXPECT_EQ(recorded[k], want[k]) << k;
    localvarinfo *mt = m.mtbl();
    EXPECT_EQ(mt[1].count, 1u);
    EXPECT_EQ(mt[2].attrib & 0xFFFFu, LREG_LONG1_TYPE);
    EXPECT_EQ(mt[3].attrib & 0xFFFFu, LREG_LONG2_TYPE);
    EXPECT_EQ(mt[5].count, 5u);
    EXPECT_EQ(m.btbl(1)[5].count, 5u);
    ASSERT_NE(m.btbl(2), nullptr);   // the unreachable block gets an empty table of the new size
    EXPECT_EQ(m.btbl(2)[5].count, 0u);
    ASSERT_GE(m.m.n_tiles, 1);
    EXPECT_EQ(m.m.tile_table[0].int_locals_tbl[0].index, 5u);
}

TEST_F(QTables, stacktab_ShrinkingKeepsAMethodOfParametersOnly)
{
    Method m(4, 3, "(IJ)V", ACC_STATIC);
    prepare(m, 3, 3);
    qblock(m, {{OPC_IMOVE, L(TP_INT, 0), LIT(MC_POS_LITERAL, TP_INT, 1)},
               {OPC_LMOVE, L(TP_LONG, 1), L(TP_LONG, 1)}});
    m.finish();
    ASSERT_EQ(generate_Q_lvar_tbl(&m.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(m.m.nlocals, 3);
    EXPECT_EQ(QUAD(m.ca(1, 1)).destination.unit.d.data, 1);
    EXPECT_EQ(change_nop_calls, 0);
}

TEST_F(QTables, stacktab_SelfCopyWithSingleChainEntries)
{
    Method m(4, 2, "()V", ACC_STATIC);
    prepare(m, 2, 0);
    qblock(m, {{OPC_IMOVE, L(TP_INT, 1), L(TP_INT, 1)}, {OPC_IMOVE, L(TP_INT, 1), L(TP_INT, 1)}});
    m.finish();
    for (int i = 0; i < 2; i++) {
        Quadruple *q = &QUAD(m.ca(1, i));
        q->destination.unit.tag |= 0x800;
        q->source.s.first.unit.tag |= 0x800;
        q->destination.ref_chain.ref.r.bbidx = 1;
        q->destination.ref_chain.ref.r.codeidx = 5;
        q->source.s.first.ref_chain.ref.r.bbidx = i == 0 ? 1 : 0;   // the second has no definition
    }
    ASSERT_EQ(generate_Q_lvar_tbl(&m.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(change_nop_calls, 1);
    EXPECT_EQ(move_chain_calls, 2);
    EXPECT_TRUE(QUAD(m.ca(1, 0)).tag_opc & TAG_OPC_REMOVED);
    EXPECT_FALSE(QUAD(m.ca(1, 1)).tag_opc & TAG_OPC_REMOVED);
}

} // namespace
