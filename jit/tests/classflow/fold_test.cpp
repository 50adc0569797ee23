// Int folding with Java semantics (worked examples, and random operands against a model in
// 64-bit arithmetic), the bookkeeping after an edge goes or a path stops being rare, and the
// deletion of loads and increments with their reference chains.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "jit_bcopt.h"

namespace {

// ---------------------------------------------------------------------------------------
// Folding

struct Fold2 {
    int op;
    int32_t a, b;
    bool folds;
    int32_t result;
};

TEST(IntFolding, BinaryWorkedExamples)
{
    const Fold2 rows[] = {
        {OPB_ADD, 2147483647, 1, true, INT32_MIN},
        {OPB_SUB, INT32_MIN, 1, true, 2147483647},
        {OPB_MUL, 65536, 65536, true, 0},
        {OPB_MUL, -3, 7, true, -21},
        {OPB_AND, 0x0F0F, 0x00FF, true, 0x000F},
        {OPB_OR, 0x0F00, 0x00F0, true, 0x0FF0},
        {OPB_XOR, -1, 0x55, true, ~0x55},
        {OPB_MAX, 3, -4, true, 3},
        {OPB_MIN, 3, -4, true, -4},
        {OPB_DIV, 7, -2, true, -3},
        {OPB_REM, -7, 2, true, -1},
        {OPB_DIV, 5, 0, false, 0},
        {OPB_REM, 5, 0, false, 0},
        {OPB_DIV, INT32_MIN, -1, false, 0},
        {OPB_REM, INT32_MIN, -1, false, 0},
        {OPB_DIV, 5, INT32_MIN, false, 0},
        {OPB_REM, 5, INT32_MIN, false, 0},
        {OPB_SHL, 1, 33, true, 2},
        {OPB_SHL2, 1, 31, true, INT32_MIN},
        {OPB_SHR, -8, 1, true, -4},
        {OPB_SHR, -1, 0, true, -1},
        {OPB_SHR, -8, 33, true, -4},
        {OPB_USHR, -8, 28, true, 15},
        {OPB_USHR, -8, 32, true, -8},
        {OPB_ROTL, 1, 1, false, 0},
        {OPB_ROTR, 1, 1, false, 0},
        {OPB_IEEEREM, 1, 1, false, 0},
        {0, 1, 1, false, 0},
    };
    for (const Fold2 &r : rows) {
        SCOPED_TRACE(testing::Message() << "op " << r.op << " (" << r.a << ", " << r.b << ")");
        int32_t out = 12345;
        EXPECT_EQ(df_calc_op2(nullptr, r.op, r.a, r.b, &out), r.folds ? TRUE : FALSE);
        EXPECT_EQ(out, r.folds ? r.result : 12345) << "a refused fold leaves the result alone";
    }
}

struct Fold1 {
    int op;
    int32_t x;
    bool folds;
    int32_t result;
};

TEST(IntFolding, UnaryWorkedExamples)
{
    const Fold1 rows[] = {
        {OPU_NEG, INT32_MIN, true, INT32_MIN}, {OPU_NEG, 5, true, -5},
        {OPU_ABS, INT32_MIN, true, INT32_MIN}, {OPU_ABS, -9, true, 9},
        {OPU_2B, 200, true, -56},              {OPU_2C, -1, true, 65535},
        {OPU_2S, 40000, true, -25536},         {OPU_2Z, -5, true, 1},
        {OPU_2Z, 0, true, 0},                  {OPU_NOT, 7, true, 0},
        {OPU_NOT, 0, true, 1},                 {OPU_BNOT, 0, true, 1},
        {25 /* SIN */, 1, false, 0},           {26 /* COS */, 1, false, 0},
        {0, 1, false, 0},
    };
    for (const Fold1 &r : rows) {
        SCOPED_TRACE(testing::Message() << "op " << r.op << " (" << r.x << ")");
        int32_t out = 777;
        EXPECT_EQ(df_calc_op1(nullptr, r.op, r.x, &out), r.folds ? TRUE : FALSE);
        EXPECT_EQ(out, r.folds ? r.result : 777);
    }
}

// The Java int operations computed in 64 bits and narrowed, independently of the folder.
bool model_op2(int op, int32_t a, int32_t b, int32_t *r)
{
    int64_t x = a, y = b;
    int s = b & 31;
    switch (op) {
    case OPB_ADD: *r = (int32_t)(uint32_t)(uint64_t)(x + y); return true;
    case OPB_SUB: *r = (int32_t)(uint32_t)(uint64_t)(x - y); return true;
    case OPB_MUL: *r = (int32_t)(uint32_t)(uint64_t)(x * y); return true;
    case OPB_AND: *r = a & b; return true;
    case OPB_OR: *r = a | b; return true;
    case OPB_XOR: *r = a ^ b; return true;
    case OPB_MAX: *r = a > b ? a : b; return true;
    case OPB_MIN: *r = a < b ? a : b; return true;
    case OPB_SHL: case OPB_SHL2: *r = (int32_t)(uint32_t)((uint64_t)(uint32_t)a << s); return true;
    case OPB_SHR: *r = (int32_t)(x >> s); return true;
    case OPB_USHR: *r = (int32_t)((uint64_t)(uint32_t)a >> s); return true;
    case OPB_DIV: case OPB_REM:
        if (b == 0 || a == INT32_MIN || b == INT32_MIN)
            return false;
        *r = (int32_t)(op == OPB_DIV ? x / y : x % y);
        return true;
    default: return false;
    }
}

TEST(IntFolding, RandomOperandsAgreeWithA64BitModel)
{
    std::mt19937 rng(11);
    const int32_t edge[] = {0, 1, -1, 2, -2, 31, 32, 33, 63, INT32_MAX, INT32_MIN, 65535, -65536};
    const int ops[] = {OPB_ADD, OPB_SUB, OPB_MUL, OPB_AND, OPB_OR, OPB_XOR, OPB_MAX, OPB_MIN,
                       OPB_SHL, OPB_SHL2, OPB_SHR, OPB_USHR, OPB_DIV, OPB_REM};
    for (int round = 0; round < 4000; round++) {
        int32_t a = round % 3 == 0 ? edge[rng() % 13] : (int32_t)rng();
        int32_t b = round % 5 == 0 ? edge[rng() % 13] : (int32_t)rng();
        for (int op : ops) {
            int32_t want = 0, got = 0;
            bool folds = model_op2(op, a, b, &want);
            ASSERT_EQ(df_calc_op2(nullptr, op, a, b, &got), folds ? TRUE : FALSE) << op << " " << a << " " << b;
            if (folds) {
                ASSERT_EQ(got, want) << op << " " << a << " " << b;
            }
        }
        int32_t got = 0;
        ASSERT_TRUE(df_calc_op1(nullptr, OPU_NEG, a, &got));
        ASSERT_EQ(got, (int32_t)(uint32_t)(uint64_t)(-(int64_t)a));
        ASSERT_TRUE(df_calc_op1(nullptr, OPU_2C, a, &got));
        ASSERT_EQ(got, (int32_t)(uint16_t)a);
        ASSERT_TRUE(df_calc_op1(nullptr, OPU_2S, a, &got));
        ASSERT_EQ(got, (int32_t)(int16_t)a);
        ASSERT_TRUE(df_calc_op1(nullptr, OPU_2B, a, &got));
        ASSERT_EQ(got, (int32_t)(int8_t)a);
    }
}

// ---------------------------------------------------------------------------------------
// Blocks and instructions made by hand

struct Graph {
    std::deque<BBattrT> blocks;
    std::deque<std::vector<BBidxT>> succ;
    std::vector<BBattrT *> table;
    MinfoT minfo{};

    explicit Graph(int n)
    {
        for (int b = 0; b < n; b++) {
            blocks.emplace_back();
            memset(&blocks.back(), 0, sizeof(BBattrT));
            blocks.back().bb_id = b;
            succ.emplace_back();
            table.push_back(&blocks.back());
        }
        minfo.bb_table = table.data();
        minfo.n_bb = n;
    }
    void edge(int from, int to)
    {
        succ[from].push_back(to);
        blocks[from].fwd_entry = succ[from].data();
        blocks[from].n_fwd_entry = (int32_t)succ[from].size();
        blocks[to].n_bwd_entry++;
    }
    bool rare(int b) const { return (blocks[b].ext_attr & BBEXT_RARE_PATH) != 0; }
};

TEST(EdgeBookkeeping, PredecessorCountsDropOnlyWhereThereAreSome)
{
    Graph g(5);
    g.edge(1, 2);
    g.edge(1, 3);
    g.edge(4, 2);
    g.blocks[3].attr |= BBATTR_UNREACHABLE_CODE;
    DecrementBackward(&g.minfo, 1, 2);
    EXPECT_EQ(g.blocks[2].n_bwd_entry, 1);
    DecrementBackward(&g.minfo, 4, 2);
    DecrementBackward(&g.minfo, 4, 2);
    EXPECT_EQ(g.blocks[2].n_bwd_entry, 0) << "never below zero";
    DecrementBackward(&g.minfo, 1, 3);
    EXPECT_EQ(g.blocks[3].n_bwd_entry, 1) << "an unreachable block keeps its count";
    EXPECT_EQ(g.succ[1].size(), 2u) << "successor lists are the caller's";
}

// A rare loop header whose body is rare: the whole rare region reachable from it is cleared,
// and the walk stops at the first blocks that are not rare (what lies behind them stays rare).
TEST(EdgeBookkeeping, RarePathClearingStopsAtFrequentBlocks)
{
    Graph g(8);
    g.edge(1, 2);
    g.edge(2, 3);
    g.edge(3, 1);   // the loop
    g.edge(3, 4);   // a frequent exit
    g.edge(4, 5);   // rare again behind it
    g.edge(2, 6);
    g.edge(6, 7);
    for (int b : {1, 2, 3, 5, 6, 7})
        g.blocks[b].ext_attr |= BBEXT_RARE_PATH;
    ClearRarePath(&g.minfo, 1);
    for (int b : {1, 2, 3, 6, 7})
        EXPECT_FALSE(g.rare(b)) << b;
    EXPECT_TRUE(g.rare(5));
    EXPECT_FALSE(g.rare(4));
    ClearRarePath(&g.minfo, 5);
    EXPECT_FALSE(g.rare(5));
}

// ---------------------------------------------------------------------------------------
// Reference chains

variable_reference ref(int bb, int idx)
{
    variable_reference r;
    r.r.bbidx = (uint16_t)bb;
    r.r.codeidx = (uint16_t)idx;
    return r;
}

TEST(ReferenceChains, UnlinkingLeavesTheSingleFormAtOneReference)
{
    variable_reference_list n3{ref(3, 1), nullptr}, n2{ref(2, 5), &n3}, n1{ref(1, 4), &n2};
    variable_reference_chain c;
    c.list = &n1;
    EXPECT_FALSE(delete_ref_from_refchain(&c, ref(9, 9))) << "not found";
    EXPECT_EQ(c.list, &n1);
    EXPECT_FALSE(delete_ref_from_refchain(&c, ref(2, 5))) << "two are left";
    EXPECT_EQ(c.list, &n1);
    EXPECT_EQ(n1.next, &n3);
    EXPECT_TRUE(delete_ref_from_refchain(&c, ref(1, 4)));
    EXPECT_EQ(c.ref.pos, ref(3, 1).pos) << "the chain now is the one reference itself";
}

struct Code {
    std::vector<codeattribute> records;
    std::vector<CattrT> table;
    explicit Code(int n) : records((size_t)n), table((size_t)n + 1)
    {
        for (int i = 0; i < n; i++) {
            memset(&records[(size_t)i], 0, sizeof(codeattribute));
            table[(size_t)i] = &records[(size_t)i];
        }
    }
};

variable_reference_chain *d6(CattrT ca)
{
    return reinterpret_cast<variable_reference_chain *>(&ca->q.uraquad.d6);
}
variable_reference_chain *d13(CattrT ca)
{
    return reinterpret_cast<variable_reference_chain *>(&ca->q.uraquad.u1.s1.d13);
}

constexpr uint32_t SINGLE = 0x02000000u;
constexpr uint32_t NOP = 0x50000u;

// Block 1: [0] store v, [1] load v, [2] load v, [3] iinc v, [4] load v (from the increment).
TEST(ReferenceChains, DeletingLoadsAndIncrementsEditsTheirDefinitionsAndUses)
{
    Graph g(3);
    Code c(5);
    g.blocks[1].ca_table = c.table.data();
    g.blocks[1].n_code = 5;
    CattrT store = c.table[0], load1 = c.table[1], load2 = c.table[2], inc = c.table[3], load3 = c.table[4];
    store->attr = OPC_ISTORE;
    load1->attr = OPC_ILOAD | SINGLE;
    load2->attr = OPC_ILOAD;
    inc->attr = OPC_IINC | 0x10000u;   // a single use beyond it
    load3->attr = OPC_ILOAD | SINGLE;
    // the store reaches the two loads and the increment; load2 is also reached by the entry
    variable_reference_list u3{ref(1, 3), nullptr}, u2{ref(1, 2), &u3}, u1{ref(1, 1), &u2};
    d6(store)->list = &u1;
    d6(load1)->ref = ref(1, 0);
    variable_reference_list e2{ref(1, 0), nullptr}, e1{ref(0, 0), &e2};
    d6(load2)->list = &e1;
    d6(inc)->ref = ref(1, 0);
    inc->attr |= SINGLE;
    d13(inc)->ref = ref(1, 4);
    d6(load3)->ref = ref(1, 3);

    Delete_Load(&g.minfo, 1, 1, TRUE);
    EXPECT_EQ(load1->attr, NOP) << "deleted in place";
    EXPECT_EQ(load1->q.uraquad.u1.s1.data19.pc, -1);
    EXPECT_EQ(d6(store)->list, &u2) << "the store keeps its other two uses as a list";
    EXPECT_FALSE(store->attr & SINGLE);

    Delete_Load(&g.minfo, 1, 2, FALSE);
    EXPECT_EQ(Get_OPC(load2), (uint32_t)OPC_ILOAD) << "only the chains change";
    EXPECT_TRUE(store->attr & SINGLE) << "one use is left: the single form";
    EXPECT_EQ(d6(store)->ref.pos, ref(1, 3).pos);

    Delete_IINC(&g.minfo, 1, 3, TRUE);
    EXPECT_EQ(d6(store)->list, nullptr) << "its last use went";
    EXPECT_EQ(d6(load3)->list, nullptr) << "the load the increment defined lost it";
    EXPECT_EQ(inc->attr, NOP);
}

TEST(ReferenceChains, ChainsAreLeftAloneWhileNotMaintained)
{
    Graph g(3);
    Code c(2);
    g.blocks[1].ca_table = c.table.data();
    g.blocks[1].n_code = 2;
    g.minfo.method_attrib |= MATTR_NO_BC_DEADSTORE;
    c.table[0]->attr = OPC_ISTORE | SINGLE;
    d6(c.table[0])->ref = ref(1, 1);
    c.table[1]->attr = OPC_ILOAD | SINGLE;
    d6(c.table[1])->ref = ref(1, 0);
    Delete_Load(&g.minfo, 1, 1, TRUE);
    EXPECT_EQ(c.table[1]->attr, NOP);
    EXPECT_EQ(d6(c.table[0])->ref.pos, ref(1, 1).pos);
    // a load reached only by the method entry changes no chain
    g.minfo.method_attrib = 0;
    c.table[1]->attr = OPC_ILOAD | SINGLE;
    d6(c.table[1])->ref = ref(0, 0);
    Delete_Load(&g.minfo, 1, 1, FALSE);
    EXPECT_EQ(d6(c.table[0])->ref.pos, ref(1, 1).pos);
    EXPECT_TRUE(c.table[0]->attr & SINGLE);
}

} // namespace
