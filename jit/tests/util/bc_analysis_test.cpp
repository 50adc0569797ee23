// The control-flow graph made from bytecode: blocks and edge order, subroutine return edges,
// try regions, stack depths, the constant-pool lookups, and bytecode it must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_vm.h"
#include "jit_bc_analysis.h"
#include "jit_bytecode.h"
#include "jit_execenv.h"
#include "jit_mem.h"
#include "jit_wmem.h"
#include "mem_check.h"

namespace {

// A method of the given bytecode in a class whose constant pool the test fills.
struct Method {
    std::vector<unsigned char> code;
    std::vector<CatchFrame> handlers;
    MethodBlock mb{};
    ClassClass cb{};
    cp_item_type cp[16] = {};
    unsigned char types[16] = {};
    Method(std::vector<unsigned char> c, int maxstack, int nlocals = 4) : code(std::move(c))
    {
        cp[0].type = types;
        cb.constantpool = cp;
        cb.constantpool_count = 16;
        cb.name = const_cast<char *>("T");
        mb.member.clazz = &cb;
        mb.maxstack = (uint16_t)maxstack;
        mb.nlocals = (uint16_t)nlocals;
    }
    void handler(int start, int end, int handler_pc, int type = 0)
    {
        CatchFrame f{};
        f.start_pc = (uint16_t)start;
        f.end_pc = (uint16_t)end;
        f.handler_pc = (uint16_t)handler_pc;
        f.catchType = (uint16_t)type;
        handlers.push_back(f);
    }
    int run(bc_cfg &cfg, bc_info *info = nullptr)
    {
        mb.code = code.data();
        mb.code_length = (uint32_t)code.size();
        mb.exception_table = handlers.empty() ? nullptr : handlers.data();
        mb.exception_table_length = (uint16_t)handlers.size();
        return compute_bc_cfg(&mb, &cfg, info);
    }
};

std::vector<int> succ(const bc_cfg &c, int b) { return std::vector<int>(c.bb[b].succ, c.bb[b].succ + c.bb[b].n_succ); }
std::vector<int> pred(const bc_cfg &c, int b) { return std::vector<int>(c.bb[b].pred, c.bb[b].pred + c.bb[b].n_pred); }
using L = std::vector<int>;

class BcCfg : public ::testing::Test {
protected:
    jit_ee_tmp_ext_t rec{};
    void SetUp() override
    {
        fake_vm_start_compiler();
        EE2JITEE(fake_vm_ee())->privateInfo = &rec;
    }
    void TearDown() override
    {
        jit_wmem_free_all();
        EE2JITEE(fake_vm_ee())->privateInfo = nullptr;
    }
};

TEST_F(BcCfg, OneReturn)
{
    Method m({opc_return}, 0);
    bc_cfg c;
    ASSERT_EQ(m.run(c), 0);
    EXPECT_EQ(c.n_bb, 3);
    EXPECT_EQ(succ(c, 0), L{2});
    EXPECT_EQ(succ(c, 2), L{1});
    EXPECT_EQ(pred(c, 1), L{2});
    EXPECT_EQ(pred(c, 2), L{0});
    EXPECT_EQ(c.bb[2].start, 0);
    EXPECT_EQ(c.bb[2].end, 0);
    EXPECT_EQ(c.n_try_region, 0);
    EXPECT_EQ(c.cf, nullptr);
}

// iload_0; ifeq L; iconst_1; ireturn; L: iconst_0; ireturn
TEST_F(BcCfg, BranchesFallThroughFirst)
{
    Method m({26, 153, 0, 5, 4, 172, 3, 172}, 1);
    bc_cfg c;
    bc_info info{};
    ASSERT_EQ(m.run(c, &info), 0);
    ASSERT_EQ(c.n_bb, 5);
    EXPECT_EQ(succ(c, 2), (L{3, 4}));
    EXPECT_EQ(c.bb[3].start, 4);
    EXPECT_EQ(c.bb[4].start, 6);
    EXPECT_EQ(pred(c, 1), (L{3, 4}));
    for (int b = 2; b < 5; b++)
        EXPECT_EQ(c.bb[b].stackDepth, 0);
    EXPECT_EQ(find_basic_block_index(c.bb, c.n_bb, 5, FALSE), 3);
    EXPECT_EQ(info.n_invoke, 0);
}

// iload_0; tableswitch low = high = 7, default -> 20, case 7 -> 22; both targets return.
TEST_F(BcCfg, TableSwitchOfOneCase)
{
    //       0    1  pad   4 default      8 low        12 high       16 case 7     20 .. 23
    Method m({26, 170, 0, 0, 0, 0, 0, 19, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 21, 3, 172, 4, 172}, 1);
    bc_cfg c;
    ASSERT_EQ(m.run(c), 0);
    ASSERT_EQ(c.n_bb, 5);
    EXPECT_EQ(c.bb[3].start, 20);
    EXPECT_EQ(c.bb[4].start, 22);
    EXPECT_EQ(succ(c, 2), (L{3, 4}));   // the default first, then the case
}

// 0: jsr 6; 3: iload_0; 4: ireturn; 5: nop (dead); 6: astore_1; 7: ret 1
TEST_F(BcCfg, SubroutineReturnEdge)
{
    Method m({168, 0, 6, 26, 172, 0, 76, 169, 1}, 2);
    bc_cfg c;
    bc_info info{};
    ASSERT_EQ(m.run(c, &info), 0);
    EXPECT_EQ(info.n_jsr, 1);
    // blocks: 2 [0,2] jsr, 3 [3,4], 4 [5], 5 [6,8] the subroutine
    ASSERT_EQ(c.n_bb, 6);
    EXPECT_EQ(succ(c, 2), L{5});
    EXPECT_TRUE(c.bb[2].flags & BC_BB_ENDS_JSR);
    EXPECT_TRUE(c.bb[5].flags & BC_BB_JSR_ENTRY);
    EXPECT_TRUE(c.bb[5].flags & BC_BB_ENDS_RET);
    EXPECT_EQ(succ(c, 5), L{3});
    EXPECT_EQ(pred(c, 3), L{5});
    EXPECT_EQ(c.bb[5].stackDepth, 1);   // the return address on top
    EXPECT_EQ(c.bb[3].stackDepth, 0);
}

// Subroutine A may call B, and its ret is also reached without that call: the ret belongs to
// the subroutine whose return address the local holds, not to the one found last.
// 0: jsr 6; 3: iconst_0; 4: ireturn; 5: nop; 6: astore_1; 7: iload_0; 8: ifeq 14; 11: jsr 16;
// 14: ret 1; 16: astore_2; 17: ret 2
TEST_F(BcCfg, EachRetReturnsToItsOwnCallers)
{
    Method m({168, 0, 6, 3, 172, 0, 76, 26, 153, 0, 6, 168, 0, 5, 169, 1, 77, 169, 2}, 2);
    bc_cfg c;
    ASSERT_EQ(m.run(c), 0);
    auto at = [&](int pc) { return find_basic_block_index(c.bb, c.n_bb, pc, TRUE); };
    EXPECT_EQ(succ(c, at(14)), L{at(3)});    // A's ret, to the block after the call of A
    EXPECT_EQ(succ(c, at(16)), L{at(14)});   // B's ret, to the block after the call of B
    EXPECT_EQ(c.bb[at(6)].stackDepth, 1);
    EXPECT_EQ(c.bb[at(16)].stackDepth, 1);
    EXPECT_EQ(c.bb[at(14)].stackDepth, 0);
}

// Freeing a graph gives back every block the memory manager handed out for it, the lists that
// the return edges of subroutines added included (one subroutine, two nested ones, and none).
TEST_F(BcCfg, FreeingAGraphReleasesEveryList)
{
    const std::vector<std::vector<unsigned char>> codes = {
        {168, 0, 6, 26, 172, 0, 76, 169, 1},
        {168, 0, 6, 3, 172, 0, 76, 26, 153, 0, 6, 168, 0, 5, 169, 1, 77, 169, 2},
        {26, 153, 0, 5, 4, 172, 3, 172},
    };
    for (const auto &code : codes) {
        SCOPED_TRACE(code.size());
        Method m(code, 2);
        const int before = check_memory_invariants().reserved_blocks;
        bc_cfg c;
        ASSERT_EQ(m.run(c), 0);
        EXPECT_GT(check_memory_invariants().reserved_blocks, before);
        free_bc_cfg(&c);
        EXPECT_EQ(c.bb, nullptr);
        EXPECT_EQ(check_memory_invariants().reserved_blocks, before);
    }
}

// Two catch frames share one handler; the second range nests in the first.
// 0: iconst_0; 1: istore_1; 2: iinc 1 1; 5: iinc 1 1; 8: iload_1; 9: ireturn; 10: pop; 11: iconst_m1; 12: ireturn
TEST_F(BcCfg, TryRegionsAndHandlers)
{
    Method m({3, 60, 132, 1, 1, 132, 1, 1, 27, 172, 87, 2, 172}, 1, 2);
    m.handler(2, 10, 10, 0);   // outer: 2..9
    m.handler(5, 8, 10, 0);    // inner: 5..7
    bc_cfg c;
    ASSERT_EQ(m.run(c), 0);
    int b2 = find_basic_block_index(c.bb, c.n_bb, 2, TRUE);
    int b5 = find_basic_block_index(c.bb, c.n_bb, 5, TRUE);
    int b8 = find_basic_block_index(c.bb, c.n_bb, 8, TRUE);
    int h = find_basic_block_index(c.bb, c.n_bb, 10, TRUE);
    EXPECT_TRUE(c.bb[h].flags & BC_BB_HANDLER);
    EXPECT_EQ(c.bb[h].stackDepth, 1);
    ASSERT_EQ(c.n_cf, 2);
    EXPECT_EQ(c.cf[0].start, b2);
    EXPECT_EQ(c.cf[0].end, b8);
    EXPECT_EQ(c.cf[1].start, b5);
    EXPECT_EQ(c.cf[1].end, b5);
    auto region = [&](int b) {
        int r = c.bb[b].try_id;
        return r < 0 ? L{} : L(c.try_region[r], c.try_region[r] + c.size_try_region[r]);
    };
    EXPECT_EQ(region(b5), (L{1, 0}));   // the later table entry first
    EXPECT_EQ(region(b2), L{0});
    EXPECT_EQ(region(b8), L{0});
    EXPECT_EQ(region(h), L{});
}

// A try range up to the end of the code (as javac emits for a handler that falls off the end).
TEST_F(BcCfg, TryRangeToTheEndOfTheCode)
{
    Method m({3, 172, 87, 3, 172}, 1);
    m.handler(0, 5, 2, 0);
    bc_cfg c;
    ASSERT_EQ(m.run(c), 0);
    EXPECT_EQ(c.cf[0].end, c.n_bb - 1);
}

// iconst_0; ifeq L; iconst_1; iconst_1; goto M; L: iconst_1; M: ireturn -- depths 2 and 1 meet.
TEST_F(BcCfg, DepthsThatDisagreeAreRefused)
{
    Method m({3, 153, 0, 8, 4, 4, 167, 0, 4, 4, 172}, 2);
    bc_cfg c;
    EXPECT_EQ(m.run(c), 1);
}

// The last instruction does not end its block: no successors.
TEST_F(BcCfg, CodeFallingOffTheEnd)
{
    Method m({3, 87}, 1);
    bc_cfg c;
    ASSERT_EQ(m.run(c), 0);
    EXPECT_EQ(c.n_bb, 3);
    EXPECT_EQ(c.bb[2].n_succ, 0);
}

TEST_F(BcCfg, MalformedBytecodeIsRefused)
{
    struct Case {
        const char *what;
        std::vector<unsigned char> code;
    } cases[] = {
        {"branch past the end", {167, 0, 9, 177}},
        {"branch before the start", {167, 0xFF, 0xF0, 177}},
        {"instruction past the end", {17, 0}},
        {"opcode 186", {186, 0, 0, 0, 0, 177}},
        {"quick switch", {26, 246, 0, 0, 0, 0, 0, 0, 0, 0, 177}},
        {"tableswitch high below low", {26, 170, 0, 0, 0, 0, 0, 12, 0, 0, 0, 5, 0, 0, 0, 4, 177}},
        {"lookupswitch with negative pairs", {26, 171, 0, 0, 0, 0, 0, 12, 0xFF, 0xFF, 0xFF, 0xFF, 177}},
        {"stack underflow", {87, 177}},
        {"stack over maxstack", {3, 3, 3, 177}},
        {"multianewarray of no dimension", {197, 0, 1, 0, 177}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Method m(k.code, 2);
        bc_cfg c;
        EXPECT_EQ(m.run(c), 1);
    }
    Method bad_handler({177}, 0);
    bad_handler.handler(0, 1, 1);
    bc_cfg c;
    EXPECT_EQ(bad_handler.run(c), 1);
}

// Field and method effects come from the constant pool, resolved or not.
TEST_F(BcCfg, EffectsFromTheConstantPool)
{
    // aload_0; getfield #1 (unresolved J); pop2; aload_0; invokevirtual #5 (resolved (IJ)D); pop2; return
    Method m({42, 180, 0, 1, 88, 42, 3, 9, 182, 0, 5, 88, 177}, 4, 1);
    m.types[1] = CONSTANT_Fieldref;
    m.cp[1].u = (2u << 16) | 3u;
    m.types[2] = CONSTANT_Class;
    m.cp[2].u = 6;
    m.types[3] = CONSTANT_NameAndType;
    m.cp[3].u = (4u << 16) | 7u;
    m.types[4] = CONSTANT_Utf8;
    m.cp[4].cp = const_cast<char *>("f");
    m.types[6] = CONSTANT_Utf8;
    m.cp[6].cp = const_cast<char *>("T");
    m.types[7] = CONSTANT_Utf8;
    m.cp[7].cp = const_cast<char *>("J");
    MethodBlock callee{};
    callee.member.signature = const_cast<char *>("(IJ)D");
    m.types[5] = CONSTANT_Methodref | CONSTANT_POOL_ENTRY_RESOLVED;
    m.cp[5].mb = &callee;
    bc_cfg c;
    bc_info info{};
    ASSERT_EQ(m.run(c, &info), 0);
    EXPECT_EQ(info.n_invoke, 1);
    EXPECT_EQ(info.n_objload, 1);
    const unsigned char *gf = m.code.data() + 1;
    EXPECT_STREQ(getFieldSignature(&m.cb, gf), "J");
    EXPECT_EQ(getFieldBlock(&m.cb, gf), nullptr);
    EXPECT_EQ(getMethodBlock(&m.cb, m.code.data() + 8), &callee);
    EXPECT_STREQ(getMethodSignature(&m.cb, m.code.data() + 8), "(IJ)D");
    // A wrong tag on the way gives no signature, and the analysis refuses the method.
    m.types[3] = CONSTANT_Utf8;
    EXPECT_EQ(getFieldSignature(&m.cb, gf), nullptr);
    EXPECT_EQ(m.run(c), 1);
}

TEST_F(BcCfg, TypeLookups)
{
    Method m({187, 0, 2, 87, 187, 0, 3, 87, 177}, 1);
    ClassClass resolved{};
    resolved.name = const_cast<char *>("java/lang/Object");
    m.types[2] = CONSTANT_Class | CONSTANT_POOL_ENTRY_RESOLVED;
    m.cp[2].clazz = &resolved;
    m.types[3] = CONSTANT_Class;
    m.cp[3].u = 4;
    m.types[4] = CONSTANT_Utf8;
    m.cp[4].cp = const_cast<char *>("Foo");
    bc_cfg c;
    bc_info info{};
    ASSERT_EQ(m.run(c, &info), 0);
    EXPECT_EQ(info.n_new, 2);
    EXPECT_EQ(getTypeBlock(&m.cb, m.code.data()), &resolved);
    EXPECT_STREQ(getTypeSignature(&m.cb, m.code.data()), "java/lang/Object");
    EXPECT_EQ(getTypeBlock(&m.cb, m.code.data() + 4), nullptr);
    EXPECT_STREQ(getTypeSignature(&m.cb, m.code.data() + 4), "Foo");
}

// The stack effects of the standard opcodes agree with the compiler's own per-opcode table of
// words popped and pushed, wherever that table knows both.
TEST(BcDepthTable, AgreesWithThePopPushTable)
{
    int compared = 0;
    for (int op = 0; op <= opc_jsr_w; op++) {
        int pop = jit_opc_spec[op][JIT_OPC_NPOP], push = jit_opc_spec[op][JIT_OPC_NPUSH];
        int d = java_operand_stack_depth_change[op];
        if (pop < 0 || push < 0 || d == BC_DEPTH_BY_OPERANDS)
            continue;
        EXPECT_EQ(d, push - pop) << "opcode " << op;
        compared++;
    }
    EXPECT_GT(compared, 180);
}

} // namespace
