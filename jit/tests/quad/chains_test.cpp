// Use-definition chains on methods built by hand in quadruple form: the chains of small graphs
// (a loop, a handler, a subroutine call, a transfer point, a parameter redefined on the way back
// to the first block) against the path-walking checker of chains_check.h; the chain services;
// and each chain-driven rewrite in one table, a case where it applies and one where it must not,
// the expected code worked out by hand from the rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "chains_check.h"
#include "jit_loop.h"
#include "jit_qopt.h"
#include "jit_wmem.h"
#include "lumora_services.h"
#include "quad_fixture.h"
#include "quad_graph.h"

namespace {

data_unit unit(unsigned mc, unsigned type, int data)
{
    data_unit u{};
    u.unit.tag = (uint16_t)(mc | (type << 4));
    u.unit.d.data = (uint16_t)data;
    return u;
}
data_unit I(int v) { return unit(MC_LOCAL, TP_INT, v); }
data_unit A(int v) { return unit(MC_LOCAL, TP_OBJECT, v); }
data_unit Lg(int v) { return unit(MC_LOCAL, TP_LONG, v); }
data_unit K(int v) { return v < 0 ? unit(MC_NEG_LITERAL, TP_INT, -v) : unit(MC_POS_LITERAL, TP_INT, v); }
data_unit NONE() { return data_unit{}; }
data_unit ARG(unsigned type, int word)
{
    data_unit u = unit(MC_ARGUMENT, type, 0);
    u.unit.d.data_pair.first = (uint8_t)word;
    u.unit.d.data_pair.second = (uint8_t)word;
    return u;
}

// A method in quadruple form: blocks 1..n between the pseudo entry and terminal, with the
// data-flow rooms of a compilation.
struct CM : QuadGraph {
    CM(int n_real, int nlocals, int args = 0) : QuadGraph(n_real, nlocals)
    {
        m.wsid_dataflow = jit_wmem_init(0, FALSE);
        dfa.size_big_room = 0x10000;
        dfa.big_room = jit_wmem_alloc(TRUE, m.wsid_dataflow, 0x10000);
        dfa.size_perm_big_room = 0x10000;
        m.max_nargments = 8;
        m.maxstack = 4;
        mb.member.access = ACC_STATIC;
        mb.args_size = (uint16_t)args;
        for (BBattrT *bb : table)
            bb->loop_id = -1;
    }
    CattrT at_end(int b) { return code[b].back(); }
    // Chains as the checker finds them: nothing wrong when empty.
    std::vector<std::string> check(bool exact = true)
    {
        std::vector<std::string> bad;
        chains_check::Checker(&m).check(exact, bad);
        return bad;
    }
    bool chains() { return !(m.method_attrib & MATTR_NO_UDCHAIN); }
};

using Lines = std::vector<std::string>;
using chains_check::pos;

std::set<uint32_t> ud(const data_unit *du)
{
    bool s;
    return chains_check::chain_set(du, &s);
}

class Chains : public QuadTest {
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
// Chains of small graphs against the checker

TEST_F(Chains, LoopJoinsTwoDefinitionsOfTheCounter)
{
    // i = 0; while (i < n) i = i + 1; return i;    (n the parameter in local 0)
    CM q(4, 3, 1);
    q.q1(1, OPC_IMOVE, 0, I(1), K(0));
    q.q2(2, OPC_ICMP2, JMP_GE, NONE(), I(1), I(0));
    q.edges(2, {3, 4});
    q.q2(3, OPC_IOP2, OPB_ADD, I(1), I(1), K(1));
    q.edges(3, {2});
    q.q1(4, OPC_IRETURN, 0, NONE(), I(1));
    q.finish();
    ASSERT_EQ(dataflow_Q_reachdef(&q.m, &q.dfa), 0);
    ASSERT_TRUE(q.chains());
    EXPECT_EQ(q.check(), Lines{});
    // the compare and the return see both definitions, ascending by code index then block
    EXPECT_EQ(ud(src1_cattr(q.at(2, 0))), (std::set<uint32_t>{pos(1, 0), pos(3, 0)}));
    EXPECT_EQ(ud(src2_cattr(q.at(2, 0))), (std::set<uint32_t>{pos(0, 0xFFFF)}));
    EXPECT_EQ(ud(dest_cattr(q.at(3, 0))), (std::set<uint32_t>{pos(2, 0), pos(3, 0), pos(4, 0)}));
}

TEST_F(Chains, ParameterRedefinedOnTheWayBackToTheFirstBlock)
{
    // The first block is a loop head: the parameter's entry value and the value the loop
    // stores both reach its use there (the seeded entry merges what the back edge brings).
    CM q(3, 2, 1);
    q.q2(1, OPC_ICMP2, JMP_LT, NONE(), I(0), K(10));
    q.edges(1, {2, 3});
    q.q2(2, OPC_IOP2, OPB_ADD, I(0), I(0), K(3));
    q.edges(2, {1});
    q.q1(3, OPC_IRETURN, 0, NONE(), I(0));
    q.finish();
    ASSERT_EQ(dataflow_Q_reachdef(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.check(), Lines{});
    EXPECT_EQ(ud(src1_cattr(q.at(1, 0))), (std::set<uint32_t>{pos(0, 0xFFFF), pos(2, 0)}));
}

TEST_F(Chains, HandlerSeesItsPseudoDefinitionAndTheThrowingQuadruplesUseEveryLocal)
{
    // block 2 in a try region stores local 1 and may throw; block 4 is the handler, entered
    // from the pseudo entry, reading local 1 and parameter 0
    CM q(4, 3, 1);
    q.q1(1, OPC_IMOVE, 0, I(1), K(5));
    q.q1(2, OPC_IMOVE, 0, I(1), K(6));
    q.q2(2, OPC_IOP2, OPB_DIV, I(2), I(0), I(1), 0x0);
    q.q1(3, OPC_IRETURN, 0, NONE(), I(2));
    q.edges(3, {5});
    q.q1(4, OPC_IRETURN, 0, NONE(), I(1));
    q.q1(4, OPC_IRETURN, 0, NONE(), I(0));
    q.edges(4, {5});
    q.edges(0, {1, -4});
    q.table[2]->attr |= BBATTR_IN_TRY;
    q.table[4]->attr |= BBATTR_HANDLER_ENTRY_POINT;
    q.m.n_exception_handler_entry = 1;
    q.dfs = {0, 1, 2, 3, 4, 5};
    q.finish();
    ASSERT_EQ(dataflow_Q_reachdef(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.check(), Lines{});
    EXPECT_EQ(ud(src1_cattr(q.at(4, 0))), (std::set<uint32_t>{pos(0, 0xFFFD)}));
    EXPECT_EQ(ud(src1_cattr(q.at(4, 1))), std::set<uint32_t>{});   // never assigned: not seeded
    // the division may throw: the store before it lists it as a use of local 1
    EXPECT_TRUE(ud(dest_cattr(q.at(2, 0))).count(pos(2, 1)));
}

TEST_F(Chains, SubroutineCallDefinesEveryVariableInItsBlockAndTheDefinedLocalsAfter)
{
    CM q(3, 4, 1);
    q.q1(1, OPC_IMOVE, 0, I(1), K(5));
    q.q0(2, OPC_JSR)->q.quadruple.destination = A(3);
    q.q2(2, OPC_IOP2, OPB_ADD, I(2), I(0), I(1));
    q.q2(3, OPC_IOP2, OPB_ADD, I(2), I(0), I(1));
    q.m.n_jsr_entry = 1;
    jsrinformation js{};
    q.m.jsr_entry = &js;
    q.finish();
    ASSERT_EQ(dataflow_Q_reachdef(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.check(), Lines{});
    EXPECT_EQ(ud(src1_cattr(q.at(2, 1))), (std::set<uint32_t>{pos(0, 0xFFFC)}));   // even the parameter
    EXPECT_EQ(ud(src1_cattr(q.at(3, 0))), (std::set<uint32_t>{pos(0, 0xFFFF)}));   // not defined anywhere
    EXPECT_EQ(ud(src2_cattr(q.at(3, 0))), (std::set<uint32_t>{pos(0, 0xFFFC)}));
}

TEST_F(Chains, MovedTransferPointSeedsItsEntryAndMergesWithTheLoop)
{
    // glue block 1 leads into the loop head 2, the transfer-point entry
    CM q(3, 2, 0);
    q.q1(1, OPC_IMOVE, 0, I(0), K(0));
    q.q2(2, OPC_IOP2, OPB_ADD, I(0), I(0), K(1));
    q.q2(2, OPC_ICMP2, JMP_LT, NONE(), I(0), K(9));
    q.edges(2, {2, 3});
    q.q1(3, OPC_IRETURN, 0, NONE(), I(0));
    q.finish();
    TPentryT tp{};
    tp._tp_entry_bbattr = q.table[2];
    tp._tp_glue_last_bbattr = q.table[1];
    q.table[1]->ext_attr |= 0x2000u | 0x100000u;
    q.m.transfer_point_info.n_tp_entry = 1;
    q.m.transfer_point_info.tp_table = &tp;
    q.m.method_attrib |= MATTR_TRANSFER_POINT;
    ASSERT_EQ(dataflow_Q_reachdef(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.check(), Lines{});
    EXPECT_EQ(ud(src1_cattr(q.at(2, 0))), (std::set<uint32_t>{pos(1, 0), pos(2, 0), pos(0, 0xFFFE)}));
}

TEST_F(Chains, LongDefinitionCoversBothSlotsAndSizeLimitsSkip)
{
    CM q(2, 6, 0);
    q.q1(1, OPC_LMOVE, 0, Lg(4), Lg(0));
    q.q1(1, OPC_IMOVE, 0, I(5), K(1));
    q.q1(2, OPC_LRETURN, 0, NONE(), Lg(4));
    q.q1(2, OPC_IRETURN, 0, NONE(), I(5));
    q.finish();
    ASSERT_EQ(dataflow_Q_reachdef(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.check(), Lines{});
    // the long reads its second word as the int store left it
    EXPECT_EQ(ud(src1_cattr(q.at(2, 0))), (std::set<uint32_t>{pos(1, 0), pos(1, 1)}));
    EXPECT_EQ(ud(src1_cattr(q.at(2, 1))), (std::set<uint32_t>{pos(1, 1)}));
    // the same method with no operand stack gets no chains
    q.m.maxstack = 0;
    q.m.method_attrib |= MATTR_NO_UDCHAIN;
    EXPECT_EQ(dataflow_Q_reachdef(&q.m, &q.dfa), 0);
    EXPECT_FALSE(q.chains());
}

// ---------------------------------------------------------------------------------------
// The chain services

TEST_F(Chains, DeletingTheOnlyUseOfAMarkedDeadStoreCascades)
{
    CM q(1, 4, 1);
    q.q1(1, OPC_IMOVE, 0, I(1), I(0));
    q.q2(1, OPC_IOP2, OPB_ADD, I(2), I(1), K(1));
    q.q1(1, OPC_IRETURN, 0, NONE(), I(2));
    q.finish();
    ASSERT_EQ(dataflow_Q_reachdef(&q.m, &q.dfa), 0);
    dest_cattr(q.at(1, 1))->unit.tag |= DU_TAG_SHARED_MEMOP;
    ChangeNOP(&q.m, 1, 2);   // the return goes: the add is a dead marked store, the move is not marked
    EXPECT_EQ(q.lines(1), (Lines{"IMOVE I1 <- I0  ef=F", "removed", "removed"}));
    EXPECT_EQ(ud(dest_cattr(q.at(1, 0))), std::set<uint32_t>{});
    EXPECT_EQ(q.check(false), Lines{});
}

// ---------------------------------------------------------------------------------------
// The rewrites: one row per rule, a case where it applies and one where it must not

struct RuleCase {
    const char *name;
    std::function<void(CM &)> build;   // blocks of a 3-block method
    Lines block1;                      // block 1 after the pass
    int processor = 5;
};


// A specialisation record: the array in parameter `param` has `length` elements.
specinfoT *spec_length(int param, int length)
{
    static specinfoT rec[2];
    specinfoT &r = rec[param & 1];
    r = specinfoT{};
    r._location_type = LOC_param;
    r._spec_type = SPEC_arraylength | SPEC_nonnull;
    r._location_data._param_index = param;
    r._spec_data._i = length;
    return &r;
}

MethodBlock *arraycopy_method()
{
    static ClassClass system{};
    static MethodBlock mb{};
    system.name = const_cast<char *>("java/lang/System");
    mb.member.clazz = &system;
    mb.member.name = const_cast<char *>("arraycopy");
    mb.member.signature = const_cast<char *>("(Ljava/lang/Object;ILjava/lang/Object;II)V");
    mb.member.access = ACC_STATIC;
    return &mb;
}

// System.arraycopy(a, 0, b, 1, 2) of two arrays of four ints, the first made by `first`.
void arraycopy_call(CM &q, int first)
{
    if (first == OPC_NEWARRAY)
        q.q1(1, OPC_NEWARRAY, 10, A(3), K(4), 0x0);
    else
        q.q1(1, OPC_AMOVE, 0, A(3), A(0));
    q.q1(1, OPC_NEWARRAY, 10, A(4), K(4), 0x0);
    q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 0), A(3));
    q.q1(1, OPC_IARGCOPY, 0, ARG(TP_INT, 1), K(0));
    q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 2), A(4));
    q.q1(1, OPC_IARGCOPY, 0, ARG(TP_INT, 3), K(1));
    q.q1(1, OPC_IARGCOPY, 0, ARG(TP_INT, 4), K(2));
    CattrT call = q.list(1, OPC_VINVOKE, 0, NONE(),
                         {ARG(TP_OBJECT, 0), ARG(TP_INT, 1), ARG(TP_OBJECT, 2), ARG(TP_INT, 3), ARG(TP_INT, 4)}, 0x0);
    call->u.h.idx2 = 5;
    QUAD(call).imm.ptr = arraycopy_method();
}

// new String(new StringBuffer()) as the call of the String constructor leaves it; the string
// returned or not.
void string_from_buffer(CM &q, bool string_used)
{
    static ClassClass string_class{}, buffer_class{};
    q.q0(1, OPC_NEW)->q.quadruple.destination = A(3);
    q.q0(1, OPC_NEW)->q.quadruple.destination = A(4);
    q.at_end(1)->e.ext_attr = reinterpret_cast<uintptr_t>(&buffer_class);
    q.code[1][0]->e.ext_attr = reinterpret_cast<uintptr_t>(&string_class);
    for (CattrT n : {q.code[1][0], q.code[1][1]})
        QUAD(n).tag_opc = (uint16_t)(QUAD(n).tag_opc & ~TAG_OPC_EXCEPTION_FREE);
    q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 0), A(3));
    q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 1), A(4));
    CattrT call = q.list(1, OPC_VINVOKE, 0, NONE(), {ARG(TP_OBJECT, 0), ARG(TP_OBJECT, 1)}, 0x0);
    call->u.h.idx2 = 2;
    QUAD(call).tag_opc2 |= TAG_OPC2_FINAL_INTEGER;
    q.q1(1, OPC_IRETURN, 0, NONE(), string_used ? A(3) : A(4));
}

// count = count + 1 on a static int field: load, add of the constant, store back.
void static_increment(CM &q)
{
    static ClassClass owner{};
    static FieldBlock count{};
    count.clazz = &owner;
    count.signature = const_cast<char *>("I");
    count.name = const_cast<char *>("count");
    q.q0(1, OPC_IGETSTATIC)->q.quadruple.destination = I(3);
    q.q2(1, OPC_IOP2, OPB_ADD, I(4), I(3), K(1));
    q.q1(1, OPC_IPUTSTATIC, 0, NONE(), I(4));
    q.code[1][0]->u2.fb = &count;
    q.code[1][2]->u2.fb = &count;
}

void run_case(const RuleCase &c)
{
    CM q(3, 8, 2);
    c.build(q);
    q.finish();
    lumora_processor_type = c.processor;
    ASSERT_EQ(dataflow_Q_reachdef(&q.m, &q.dfa), 0) << c.name;
    ASSERT_TRUE(q.chains()) << c.name;
    EXPECT_EQ(dataflow_Q_UD_DU(&q.m, &q.dfa, FALSE), 0) << c.name;
    EXPECT_EQ(q.lines(1), c.block1) << c.name;
    EXPECT_EQ(q.check(false), Lines{}) << c.name << ": chains after the pass";
}

TEST_F(Chains, EachRewriteAppliesWhereItShouldAndNowhereElse)
{
    const RuleCase cases[] = {
        {"constant move forwarded into its one use",
         [](CM &q) {
             q.q1(1, OPC_IMOVE, 0, I(3), K(7));
             q.q2(1, OPC_IOP2, OPB_ADD, I(4), I(0), I(3));
             q.q1(1, OPC_IRETURN, 0, NONE(), I(4));
         },
         {"removed", "IOP2/1 I4 <- I0, I#7  ef=F", "IRETURN - <- I4  ef=F"}},
        {"constant move with two uses stays",
         [](CM &q) {
             q.q1(1, OPC_IMOVE, 0, I(3), K(7));
             q.q2(1, OPC_IOP2, OPB_ADD, I(4), I(3), I(3));
             q.q1(1, OPC_IRETURN, 0, NONE(), I(4));
         },
         {"IMOVE I3 <- I#7  ef=F", "IOP2/1 I4 <- I3, I3  ef=F", "IRETURN - <- I4  ef=F"}},
        {"constant move into the first word of a long read whole stays, with the second word's",
         [](CM &q) {
             q.q1(1, OPC_IMOVE, 0, I(5), K(-64));
             q.q1(1, OPC_IMOVE, 0, I(4), K(0));
             q.q1(1, OPC_LMOVE, 0, Lg(6), Lg(4));
             q.q1(1, OPC_LRETURN, 0, NONE(), Lg(6));
         },
         {"IMOVE I5 <- I#-64  ef=F", "IMOVE I4 <- I#0  ef=F", "LMOVE L6 <- L4  ef=F", "LRETURN - <- L6  ef=F"}},
        {"select of 1 and 0 feeding a test for non-zero becomes the compare",
         [](CM &q) {
             q.list(1, OPC_ICMOVE_I, JMP_LT, I(3), {I(0), I(1), K(1), K(0)});
             q.q1(1, OPC_ICMP1, JMP_NE, NONE(), I(3));
             q.edges(1, {2, 3});
         },
         {"removed", "ICMP2/4 - <- I0, I1  ef=F"}},
        {"select of 2 and 3 is no boolean",
         [](CM &q) {
             q.list(1, OPC_ICMOVE_I, JMP_LT, I(3), {I(0), I(1), K(2), K(3)});
             q.q1(1, OPC_ICMP1, JMP_NE, NONE(), I(3));
             q.edges(1, {2, 3});
         },
         {"ICMOVE_I/4 I3 <- [I0, I1, I#2, I#3]  ef=F", "ICMP1/3 - <- I3  ef=F"}},
        {"0/1 normalization of a boolean select is a move",
         [](CM &q) {
             q.list(1, OPC_ICMOVE_I, JMP_EQ, I(3), {I(0), I(1), K(0), K(1)});
             q.q1(1, OPC_IOP1, 46, I(4), I(3));
             q.q1(1, OPC_IRETURN, 0, NONE(), I(4));
         },
         // the select's result then goes straight into the local the move wrote
         {"ICMOVE_I/2 I4 <- [I0, I1, I#0, I#1]  ef=F", "removed", "IRETURN - <- I4  ef=F"}},
        {"0/1 normalization of anything else stays",
         [](CM &q) {
             q.q1(1, OPC_IOP1, 46, I(4), I(0));
             q.q1(1, OPC_IRETURN, 0, NONE(), I(4));
         },
         {"IOP1/46 I4 <- I0  ef=F", "IRETURN - <- I4  ef=F"}},
        {"store check of null goes",
         [](CM &q) { q.q2(1, OPC_AASTORE_INSTANCEOF, 0, NONE(), A(0), K(0), 0x0); },
         {"removed"}},
        {"store check of an object of unknown class stays",
         [](CM &q) { q.q2(1, OPC_AASTORE_INSTANCEOF, 0, NONE(), A(0), A(1), 0x0); },
         {"AASTORE_INSTANCEOF - <- A0, A1  ef=0"}},
        {"cast of null goes",
         [](CM &q) { q.q1(1, OPC_CHECKCAST, 5, NONE(), K(0), 0x0); },
         {"removed"}},
        {"cast of a parameter stays",
         [](CM &q) { q.q1(1, OPC_CHECKCAST, 5, NONE(), A(0), 0x0); },
         {"CHECKCAST/5 - <- A0  ef=0"}},
        {"byte store of the value narrowed just before takes the value",
         [](CM &q) {
             q.q1(1, OPC_IOP1, OPU_2B, I(3), I(1));
             q.list(1, OPC_IASTORE, 3, NONE(), {A(0), K(0), I(3)}, 0x0);
         },
         {"removed", "IASTORE/3 - <- [A0, I#0, I1]  ef=0"}},
        {"byte store of a value narrowed to short keeps the narrowing",
         [](CM &q) {
             q.q1(1, OPC_IOP1, OPU_2S, I(3), I(1));
             q.list(1, OPC_IASTORE, 3, NONE(), {A(0), K(0), I(3)}, 0x0);
         },
         {"IOP1/42 I3 <- I1  ef=F", "IASTORE/3 - <- [A0, I#0, I3]  ef=0"}},
        {"exception-free result nobody reads is deleted",
         [](CM &q) {
             q.q2(1, OPC_IOP2, OPB_ADD, I(3), I(0), I(1));
             q.q1(1, OPC_IRETURN, 0, NONE(), I(0));
         },
         {"removed", "IRETURN - <- I0  ef=F"}},
        {"the same result of a quadruple that may throw stays",
         [](CM &q) {
             q.q2(1, OPC_IOP2, OPB_DIV, I(3), I(0), I(1), 0x0);
             q.q1(1, OPC_IRETURN, 0, NONE(), I(0));
         },
         {"IOP2/12 I3 <- I0, I1  ef=0", "IRETURN - <- I0  ef=F"}},
        {"size check of 3 against 10 goes",
         [](CM &q) { q.q2(1, OPC_SIZECHECK, 0, NONE(), K(3), K(10), 0x0); },
         {"removed"}},
        {"size check of 10 against 10 stays",
         [](CM &q) { q.q2(1, OPC_SIZECHECK, 0, NONE(), K(10), K(10), 0x0); },
         {"SIZECHECK - <- I#10, I#10  ef=0"}},
        {"size check of x & 7 against 8 goes",
         [](CM &q) {
             q.q2(1, OPC_IOP2, OPB_AND, I(3), I(0), K(7));
             q.q2(1, OPC_SIZECHECK, 0, NONE(), I(3), K(8), 0x0);
             q.q1(1, OPC_IRETURN, 0, NONE(), I(3));
         },
         {"IOP2/4 I3 <- I0, I#7  ef=F", "removed", "IRETURN - <- I3  ef=F"}},
        {"computation into a temporary merged with the move into a local",
         [](CM &q) {
             q.q2(1, OPC_IOP2, OPB_MUL, I(3), I(0), I(1));
             q.q1(1, OPC_IMOVE, 0, I(5), I(3));
             q.q1(1, OPC_IRETURN, 0, NONE(), I(5));
         },
         {"IOP2/3 I5 <- I0, I1  ef=F", "removed", "IRETURN - <- I5  ef=F"}},
        {"length of an array the compile request specialises becomes the constant",
         [](CM &q) {
             q.cr._spec_info = spec_length(0, 7);
             q.q1(1, OPC_APARAM, 0, A(3), ARG(TP_OBJECT, 0));
             q.q1(1, OPC_ARRAYLENGTH, 0, I(4), A(3), 0x0);
             q.q1(1, OPC_IRETURN, 0, NONE(), I(4));
         },
         // (the argument copy was marked live through the length before the rewrite)
         {"APARAM A3 <- A@0/0  ef=F", "removed", "IRETURN - <- I#7  ef=F"}},
        {"length of an array specialised for another parameter stays",
         [](CM &q) {
             q.cr._spec_info = spec_length(1, 7);
             q.q1(1, OPC_APARAM, 0, A(3), ARG(TP_OBJECT, 0));
             q.q1(1, OPC_ARRAYLENGTH, 0, I(4), A(3), 0x0);
             q.q1(1, OPC_IRETURN, 0, NONE(), I(4));
         },
         {"APARAM A3 <- A@0/0  ef=F", "ARRAYLENGTH I4 <- A3  ef=0", "IRETURN - <- I4  ef=F"}},
        {"copy within one array whose literal ranges do not meet is marked apart",
         [](CM &q) {
             q.q1(1, OPC_AMOVE, 0, A(3), A(0));
             q.list(1, OPC_MEMCOPY, 0, NONE(), {A(3), K(0), A(3), K(10), K(10)}, 0x0)->attr |= 10u << 16;
         },
         {"AMOVE A3 <- A0  ef=F", "MEMCOPY.10/1 - <- [A3, I#0, A3, I#10, I#10]  ef=0"}},
        {"copy within one array whose literal ranges meet is not",
         [](CM &q) {
             q.q1(1, OPC_AMOVE, 0, A(3), A(0));
             q.list(1, OPC_MEMCOPY, 0, NONE(), {A(3), K(0), A(3), K(10), K(11)}, 0x0)->attr |= 10u << 16;
         },
         {"AMOVE A3 <- A0  ef=F", "MEMCOPY.10 - <- [A3, I#0, A3, I#10, I#11]  ef=0"}},
        {"arraycopy between two fresh int arrays becomes one copy quadruple",
         [](CM &q) { arraycopy_call(q, OPC_NEWARRAY); },
         {"NEWARRAY/10 A3 <- I#4  ef=0", "NEWARRAY/10 A4 <- I#4  ef=0", "removed", "removed", "removed", "removed",
          "removed", "MEMCOPY.10/1 - <- [A3, I#0, A4, I#1, I#2{c=04!}]  ef=0"}},
        {"arraycopy from an array of unknown type stays a call",
         [](CM &q) { arraycopy_call(q, OPC_AMOVE); },
         {"AMOVE A3 <- A0  ef=F", "NEWARRAY/10 A4 <- I#4  ef=0", "AARGCOPY A@0/0 <- A3  ef=F",
          "IARGCOPY I@1/1 <- I#0  ef=F", "AARGCOPY A@2/2 <- A4  ef=F", "IARGCOPY I@3/3 <- I#1  ef=F",
          "IARGCOPY I@4/4 <- I#2  ef=F", "VINVOKE/0 - <- [A@0/0, I@1/1, A@2/2, I@3/3, I@4/4]  ef=0"}},
        {"string built from a fresh buffer and never used goes with its allocation",
         [](CM &q) { string_from_buffer(q, false); },
         {"removed", "NEW A4 <-  ef=0", "removed", "removed", "removed", "IRETURN - <- A4  ef=F"}},
        {"string built from a fresh buffer and returned stays",
         [](CM &q) { string_from_buffer(q, true); },
         {"NEW A3 <-  ef=0", "NEW A4 <-  ef=0", "AARGCOPY A@0/0 <- A3  ef=F", "AARGCOPY A@1/1 <- A4  ef=F",
          "VINVOKE/0 - <- [A@0/0, A@1/1]  ef=0 t2=0004", "IRETURN - <- A3  ef=F"}},
        {"static int incremented in place becomes one read-modify-write",
         [](CM &q) { static_increment(q); },
         {"MEMOP_STATIC.10/1 - <- I#1  ef=F", "removed", "removed"},
         4},
        {"the same on an older processor stays three quadruples, the load into the add's local",
         [](CM &q) { static_increment(q); },
         {"IGETSTATIC I4 <-  ef=F", "IOP2/1 I4 <- I4, I#1  ef=F", "IPUTSTATIC - <- I4  ef=F"},
         3},
    };
    for (const RuleCase &c : cases)
        run_case(c);
}

// i = 0; do i = i <step> 1 while (i < n); return n;   the loop (block 2) with its one entry from
// block 1 and its exit to block 3. Answers whether the sweep bypassed it.
bool empty_loop_bypassed(int op, int cond)
{
    CM q(3, 4, 1);
    q.q1(1, OPC_IMOVE, 0, I(2), K(0));
    q.q2(2, OPC_IOP2, op, I(2), I(2), K(1));
    CattrT k = q.q2(2, OPC_ICMP2, cond, NONE(), I(2), I(0));
    k->e.ext_attr = 2;
    q.edges(2, {2, 3});
    q.q1(3, OPC_IRETURN, 0, NONE(), I(0));
    q.finish();
    BBattrT *loop_bb = q.table[2];
    loop_bb->attr |= BBATTR_WITHIN_LOOP;
    loop_bb->loop_id = 0;
    loop_bb->nest_level = 0;
    BBlistT inside{loop_bb, nullptr}, outside{q.table[1], &inside};
    LattrT level{};
    level.pre_entry = &outside;
    level.top_index = level.bot_index = level.ent_index = level.bwd_entry = 2;
    level.n_loop_exit_bb = 1;
    BBattrT *members[1] = {loop_bb};
    level.n_bb = level.bb_table_size = 1;
    level.bb_table = members;
    LattrT *levels[1] = {&level};
    LinfoT loop{};
    loop.nest_level = 1;
    loop.inner = levels;
    loop.outer = &level;
    LinfoT *loops[1] = {&loop};
    q.m.n_loops = 1;
    q.m.loop_table = loops;
    EXPECT_EQ(dataflow_Q_reachdef(&q.m, &q.dfa), 0);
    EXPECT_EQ(dataflow_Q_UD_DU(&q.m, &q.dfa, FALSE), 0);
    return q.table[1]->fwd_entry[0] == 3;
}

TEST_F(Chains, EmptyCountingLoopIsBypassedOnlyWhenItsStepEndsIt)
{
    EXPECT_TRUE(empty_loop_bypassed(OPB_ADD, JMP_LT));    // i + 1 while i < n
    EXPECT_FALSE(empty_loop_bypassed(OPB_MUL, JMP_LT));   // i * 1 never ends
    EXPECT_FALSE(empty_loop_bypassed(OPB_SUB, JMP_LT));   // i - 1 moves away from n
    EXPECT_FALSE(empty_loop_bypassed(OPB_ADD, JMP_LE));   // the compare's form is not accepted
}

} // namespace
