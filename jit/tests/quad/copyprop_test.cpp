// Copy propagation, dead stores, slot compaction, backward copy propagation and renaming on
// methods made by hand in quadruple form; expected code worked out by hand from the rules.
#include <gtest/gtest.h>

#include <cstring>

#include "dfQ_copypropa.h"
#include "jit_bcopt.h"
#include "qmethod.h"
#include "quad_fixture.h"

using namespace qtest;

namespace {

class CopyProp : public QuadTest {
protected:
    void SetUp() override
    {
        QuadTest::SetUp();
        copypropa::read_disable_switches();
    }
};

// The data-flow pool and the flags a first copy propagation starts with.
void ready(QMethod &q)
{
    q.m.wsid_dataflow = jit_wmem_init(0, FALSE);
    q.dfa.dfa_attr |= DFA_CONSTPROP;
}

data_unit RET(unsigned type) { return unit(MC_RETURN, type, 0); }

TEST_F(CopyProp, CopiesAndConstantsWithinABlock)
{
    QMethod q(1, 8);
    q.q1(1, OPC_IMOVE, 0, I(1), K(-5));
    q.q1(1, OPC_IMOVE, 0, I(2), I(1));
    q.q2(1, OPC_IOP2, OPB_ADD, I(3), I(2), I(4));
    q.q2(1, OPC_IOP2, OPB_MUL, I(6), I(3), I(1));
    q.q1(1, OPC_IMOVE, 0, I(1), I(4));   // x = y, then x = z: the first copy is dead
    q.q1(1, OPC_IMOVE, 0, I(1), I(5));
    q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(1));
    q.finish();
    ready(q);
    EXPECT_EQ(dataflow_Q_copypropa(&q.m, &q.dfa, TRUE), 0);
    EXPECT_EQ(q.lines(1), (Lines{"IMOVE I1 <- I#-5  ef=F", "IMOVE I2 <- I#-5  ef=F", "IOP2/1 I3 <- I4, I#-5  ef=F",
                                 "IOP2/3 I6 <- I3, I#-5  ef=F", "removed", "IMOVE I1 <- I5  ef=F",
                                 "IRETURN I:ret <- I5  ef=F"}));
    EXPECT_TRUE(q.dfa.dfa_attr & DFA_DEADSTORE_WANTED);
    EXPECT_FALSE(q.dfa.dfa_attr & DFA_BIG_ROOM_USED);
}

// x = y followed by a write of x that may throw: in a try region the handler may read x, so the
// copy stays; outside try regions it goes.
TEST_F(CopyProp, CopyBeforeAThrowingWriteInATryRegion)
{
    for (bool in_try : {true, false}) {
        QMethod q(1, 8);
        q.q1(1, OPC_IMOVE, 0, I(1), I(2));
        q.q1(1, OPC_IGETFIELD, 0, I(1), A(3), 0);
        q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(1));
        q.finish();
        if (in_try)
            q.m.bb_table[1]->attr |= BBATTR_IN_TRY;
        ready(q);
        dataflow_Q_copypropa(&q.m, &q.dfa, TRUE);
        EXPECT_EQ(q.lines(1)[0], in_try ? "IMOVE I1 <- I2  ef=F" : "removed");
    }
}

// A copy into x followed by a write of x that reads a word of x: the copy is live. The second
// half of a two-word local is a local of its own, so the later write may read it under its int
// name (long x = y; x = a[(int) x] once the long-to-int read became x's second half) or read it
// inside a long (int x = y; x = (int) z where x is z's second half). A copy followed by a write
// that reads neither word goes.
TEST_F(CopyProp, CopyBeforeAWriteReadingEitherWordStays)
{
    struct Case {
        const char *what;
        bool wide;   // the copy and the later write are of long x = L4, else of int x = I5
        data_unit read;
        bool kept;
    };
    const Case cases[] = {
        {"long x, the write reads x's second word", true, I(5), true},
        {"long x, the write reads the word before x", true, I(3), false},
        {"long x, the write reads the word after x", true, I(6), false},
        {"int x, the write reads the long whose second half x is", false, Lg(4), true},
        {"int x, the write reads the long ending before x", false, Lg(3), false},
        {"int x, the write reads the long after x", false, Lg(6), false},
    };
    for (const Case &c : cases) {
        QMethod q(1, 12);
        if (c.wide) {
            q.q1(1, OPC_LMOVE, 0, Lg(4), Lg(8));
            q.q2(1, OPC_LALOAD, 0, Lg(4), A(1), c.read);
            q.q1(1, OPC_LRETURN, 0, RET(TP_LONG), Lg(4));
        } else {
            q.q1(1, OPC_IMOVE, 0, I(5), I(10));
            q.q1(1, OPC_L2I, 0, I(5), c.read);
            q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(5));
        }
        q.finish();
        ready(q);
        dataflow_Q_copypropa(&q.m, &q.dfa, TRUE);
        const std::string first = q.lines(1)[0];
        EXPECT_EQ(first != "removed", c.kept) << c.what << ": " << first;
    }
}

// An operand list of a quadruple with one immediate: a constant beyond the literal range goes
// into the immediate only while it is free, so of two such constants the first operand takes it
// and the second keeps its local (a conditional move x = 0x3FFFFFFF < p ? -128 : 0x80000000 once
// compared p with 0x80000000, the second constant written over the first). Small constants
// become literals whatever the immediate holds.
TEST_F(CopyProp, OperandListConstantsShareOneImmediate)
{
    struct Case {
        const char *what;
        int32_t first, second;   // the constants of locals 1 and 2, the list's first and third operands
        bool taken;              // the immediate already holds a constant of the list's quadruple
        const char *line;
    };
    const Case cases[] = {
        {"two constants past the literal range", 0x3FFFFFFF, INT32_MIN, false,
         "ICMOVE_I/7 I3 <- [I#imm, I6, I2, I#-128]  ef=F t2=0008 imm=3FFFFFFF"},
        {"a literal, then a constant past the range", 12, INT32_MIN, false,
         "ICMOVE_I/7 I3 <- [I#12, I6, I#imm, I#-128]  ef=F t2=0008 imm=80000000"},
        {"two literals", 12, -65535, false, "ICMOVE_I/7 I3 <- [I#12, I6, I#-65535, I#-128]  ef=F"},
        {"the immediate taken before", 0x3FFFFFFF, INT32_MIN, true,
         "ICMOVE_I/7 I3 <- [I1, I6, I2, I#-128]  ef=F t2=0008 imm=00000007"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QMethod q(1, 8);
        ready(q);
        int local = 1;
        for (int32_t v : {c.first, c.second}) {
            if (v >= -65535 && v <= 65535) {
                q.q1(1, OPC_IMOVE, 0, I(local), K(v));
            } else {
                CattrT k = q.q1(1, OPC_IMOVE, 0, I(local), unit(MC_IdxLITERAL, TP_INT, 0xFFFF));
                QUAD(k).imm.imm32 = (uint32_t)v;
                QUAD(k).tag_opc2 = TAG_OPC2_IMM_OPERAND;
            }
            local++;
        }
        q.q1(1, OPC_IMOVE, 0, I(4), K(-128));
        CattrT m = q.list(1, OPC_ICMOVE_I, 7, I(3), {I(1), I(6), I(2), I(4)});
        if (c.taken) {
            QUAD(m).imm.imm32 = 7;
            QUAD(m).tag_opc2 = TAG_OPC2_IMM_OPERAND;
        }
        q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(3));
        q.finish();
        dataflow_Q_copypropa(&q.m, &q.dfa, TRUE);
        EXPECT_EQ(q.lines(1)[3], c.line);
    }
}

// A division by a local known to hold a constant cannot throw only when that constant is not 0;
// for a long the constant lies in the constant table.
TEST_F(CopyProp, KnownDivisorsMakeDivisionsExceptionFree)
{
    for (int64_t divisor : {int64_t{0}, int64_t{1} << 40}) {
        QMethod q(1, 12);
        ready(q);
        uint32_t *at = AddConstTable(&q.m, &q.m.const_table.cp, 5, reinterpret_cast<uint32_t *>(&divisor));
        CattrT k = q.q1(1, OPC_LMOVE, 0, Lg(5), unit(MC_IdxLITERAL, TP_LONG, 0xFFFF));
        QUAD(k).imm.ptr = at;
        QUAD(k).tag_opc2 = TAG_OPC2_IMM_OPERAND;
        q.q2(1, OPC_LOP2, OPB_DIV, Lg(1), Lg(3), Lg(5), 0);
        q.q1(1, OPC_LRETURN, 0, RET(TP_LONG), Lg(1));
        q.finish();
        dataflow_Q_copypropa(&q.m, &q.dfa, TRUE);
        char imm[16];
        snprintf(imm, sizeof imm, "%08X", (unsigned)(uintptr_t)at);
        EXPECT_EQ(q.lines(1)[1], std::string("LOP2/12 L1 <- L3, L#imm  ef=") + (divisor != 0 ? "F" : "0") + " t2=0008 imm=" + imm);
    }
    // An int divisor: the same with the value itself.
    for (int divisor : {0, 3}) {
        QMethod q(1, 8);
        ready(q);
        q.q1(1, OPC_IMOVE, 0, I(5), K(divisor));
        q.q2(1, OPC_IOP2, OPB_REM, I(1), I(3), I(5), 0);
        q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(1));
        q.finish();
        dataflow_Q_copypropa(&q.m, &q.dfa, TRUE);
        EXPECT_EQ(q.lines(1)[1], divisor != 0 ? "IOP2/13 I1 <- I3, I#3  ef=F" : "IOP2/13 I1 <- I3, I#0  ef=0");
    }
}

// A long read of a local whose two words were last written as ints, as the folding of a division
// with remainder writes its pair (remainder 3 in the first word, quotient 10000 in the second):
// the first word's constant, or copy, says nothing of the second, so the long keeps its local
// (it once read the first word's constant as the whole long) and so does the copy of the long
// that reads it; an int read of the first word still takes the constant. Within a block and from
// a block before.
TEST_F(CopyProp, LongReadOfWordsWrittenAsInts)
{
    for (bool across : {false, true}) {
        for (bool constant : {true, false}) {
            SCOPED_TRACE(std::string(across ? "across blocks" : "one block") + (constant ? ", constants" : ", copies"));
            QMethod q(across ? 2 : 1, 12);
            const int b = across ? 2 : 1;
            q.q1(1, OPC_IMOVE, 0, I(5), constant ? K(10000) : I(1));
            q.q1(1, OPC_IMOVE, 0, I(4), constant ? K(3) : I(2));
            q.q1(b, OPC_LMOVE, 0, Lg(8), Lg(4));
            q.q2(b, OPC_IOP2, OPB_ADD, I(6), I(4), I(3));
            q.q1(b, OPC_LRETURN, 0, RET(TP_LONG), Lg(8));
            q.finish();
            ready(q);
            dataflow_Q_copypropa(&q.m, &q.dfa, TRUE);
            const Lines lines = q.lines(b);
            const size_t at = across ? 0 : 2;
            EXPECT_EQ(lines[at], "LMOVE L8 <- L4  ef=F");
            EXPECT_EQ(lines[at + 1], constant ? "IOP2/1 I6 <- I3, I#3  ef=F" : "IOP2/1 I6 <- I2, I3  ef=F");
            EXPECT_EQ(lines[at + 2], "LRETURN L:ret <- L4  ef=F");
        }
    }
}

// A copy made before a diamond reaches the join through the global phase unless one arm kills it.
TEST_F(CopyProp, CopiesAvailableOnEveryPathReachTheJoin)
{
    for (bool killed : {false, true}) {
        for (int final_off : {0, 1}) {
            QMethod q(3, 8);
            q.q1(1, OPC_IMOVE, 0, I(1), I(2));
            q.q1(1, OPC_ICMP1, JMP_EQ, NONE(), I(6))->e.ext_attr = 3;
            q.q1(2, OPC_IMOVE, 0, killed ? I(2) : I(5), K(7));
            q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(1));
            q.edges(1, {2, 3});
            q.finish();
            ready(q);
            const int saved = copypropa::disable_copypropa_final;
            copypropa::disable_copypropa_final = final_off;
            dataflow_Q_copypropa(&q.m, &q.dfa, TRUE);
            copypropa::disable_copypropa_final = saved;
            EXPECT_EQ(q.lines(3)[0], !killed && !final_off ? "IRETURN I:ret <- I2  ef=F" : "IRETURN I:ret <- I1  ef=F")
                << killed << final_off;
            EXPECT_TRUE(q.m.method_attrib & MATTR_NO_UDCHAIN);
        }
    }
}

// 65 global copies: the sets are vectors of words, and the constants still reach the join.
TEST_F(CopyProp, SixtyFiveGlobalCopies)
{
    QMethod q(3, 70);
    for (int k = 0; k < 65; k++)
        q.q1(1, OPC_IMOVE, 0, I(k), K(k + 100));
    q.q1(1, OPC_ICMP1, JMP_EQ, NONE(), I(66))->e.ext_attr = 3;
    q.q1(2, OPC_IMOVE, 0, I(67), K(1));
    q.q2(3, OPC_IOP2, OPB_ADD, I(68), I(0), I(69));
    q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(64));
    q.edges(1, {2, 3});
    q.finish();
    ready(q);
    dataflow_Q_copypropa(&q.m, &q.dfa, TRUE);
    EXPECT_EQ(q.lines(3), (Lines{"IOP2/1 I68 <- I69, I#100  ef=F", "IRETURN I:ret <- I#164  ef=F"}));
}

// t = a + b; x = t with t a short-lived temporary and x not: x = a + b; t = x, and later reads of
// t read x.
TEST_F(CopyProp, CopyFromAShortLivedTemporaryIsTurnedAround)
{
    for (bool short_lived : {true, false}) {
        QMethod q(1, 8);
        q.q2(1, OPC_IOP2, OPB_ADD, I(3), I(1), I(2));
        q.q1(1, OPC_IMOVE, 0, I(4), I(3));
        q.q2(1, OPC_IOP2, OPB_MUL, I(5), I(3), I(3));
        q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(5));
        q.finish();
        ready(q);
        uint32_t set[1] = {};
        if (short_lived)
            BV_SET(set, 3);
        q.dfa.short_lifetime_lvar = set;
        q.dfa.nlocal_short_lifetime_lvar = 8;
        dataflow_Q_copypropa(&q.m, &q.dfa, TRUE);
        if (short_lived)
            EXPECT_EQ(q.lines(1), (Lines{"IOP2/1 I4 <- I1, I2  ef=F", "IMOVE I3 <- I4  ef=F", "IOP2/3 I5 <- I4, I4  ef=F",
                                         "IRETURN I:ret <- I5  ef=F"}));
        else
            EXPECT_EQ(q.lines(1), (Lines{"IOP2/1 I3 <- I1, I2  ef=F", "IMOVE I4 <- I3  ef=F", "IOP2/3 I5 <- I3, I3  ef=F",
                                         "IRETURN I:ret <- I5  ef=F"}));
    }
}

TEST_F(CopyProp, ArrayLengthLocalsPerMethodSize)
{
    const std::pair<int, int> cases[] = {{10, 4}, {62, 2}, {64, 4}, {200, 6}, {65533, 2}, {65535, 0}};
    for (auto [n, extra] : cases)
        EXPECT_EQ(copypropa::arraylen_locals(n), extra) << n;
}

// a = new int[10]; n = a.length: the length read becomes the literal.
TEST_F(CopyProp, LengthOfANewArray)
{
    QMethod q(1, 8);
    q.q1(1, OPC_NEWARRAY, 10, A(1), K(10), 0);
    q.q1(1, OPC_ARRAYLENGTH, 0, I(2), A(1), 0);
    q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(2));
    q.finish();
    ready(q);
    dataflow_Q_copypropa(&q.m, &q.dfa, TRUE);
    EXPECT_EQ(q.lines(1)[1], "IMOVE I2 <- I#10  ef=F t2=0008 imm=0000000A");
}

// ---------------------------------------------------------------------------------------
// Dead stores

TEST_F(CopyProp, DeadStoresKeepTheirExceptions)
{
    QMethod q(1, 8);
    ClassClass ready_cls{}, fresh_cls{};
    ready_cls.name = const_cast<char *>("Ready");
    ready_cls.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
    fresh_cls.name = const_cast<char *>("Fresh");
    static char tostring[] = "toString", sig[] = "()Ljava/lang/String;", str[] = "java/lang/String";
    ClassClass string_cls{};
    string_cls.name = str;
    MethodBlock ts{};
    ts.member.name = tostring;
    ts.member.signature = sig;
    ts.member.clazz = &string_cls;
    q.q1(1, OPC_IPARAM, 0, I(7), ARG(TP_INT, 0, 0), 0);                // an argument nobody reads
    q.q1(1, OPC_IMOVE, 0, I(1), I(2));                                  // overwritten below
    q.add(1, OPC_NEW, 0, A(3), NONE(), NONE(), UD_NOOPRND)->u2.cb = &ready_cls;
    q.add(1, OPC_NEW, 0, A(4), NONE(), NONE(), UD_NOOPRND)->u2.cb = &fresh_cls;
    q.q2(1, OPC_IOP2, OPB_DIV, I(5), I(2), I(6), 0);
    q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 0, 0), A(8));
    CattrT call = q.add(1, OPC_AINVOKE, 0, A(3), NONE(), NONE(), UD_NOOPRND, 0);
    QUAD(call).tag_opc2 = 0x4;
    QUAD(call).imm.ptr = &ts;
    q.q1(1, OPC_IMOVE, 0, I(1), K(3));
    q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(1));
    q.finish();
    ready(q);
    EXPECT_EQ(dataflow_Q_deadstore(&q.m, &q.dfa, FALSE), 0);
    EXPECT_EQ(q.lines(1), (Lines{"removed", "removed", "removed", "CLSINIT - <-  ef=0", "IOP2/12 - <- I#0, I6  ef=0", "removed",
                                 "NULLCHECK - <- A8  ef=D t2=0001", "IMOVE I1 <- I#3  ef=F",
                                 "IRETURN I:ret <- I1  ef=F"}));
    EXPECT_EQ(q.m.bb_table[1]->ca_table[3]->q.quadruple.imm.ptr, &fresh_cls);
    EXPECT_FALSE(q.dfa.dfa_attr & (DFA_BIG_ROOM_USED | DFA_DEADSTORE_WANTED));
}

// In a try region a store read only by the handler stays; outside it goes.
// (With 70 slots the sets are vectors of words, with the same results.)
TEST_F(CopyProp, StoresReadByAHandlerStay)
{
    for (int nlocals : {8, 70})
    for (bool in_try : {true, false}) {
        QMethod q(2, nlocals);
        q.q1(1, OPC_IMOVE, 0, I(1), K(1));
        q.q2(1, OPC_IOP2, OPB_DIV, I(2), I(3), I(4), 0);
        q.q1(1, OPC_IMOVE, 0, I(1), K(2));
        q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(2));
        q.q1(2, OPC_IRETURN, 0, RET(TP_INT), I(1));   // the handler
        q.edges(0, {1, 2});
        q.edges(1, {3});
        q.finish();
        q.m.n_exception_handler_entry = 1;
        if (in_try)
            q.m.bb_table[1]->attr |= BBATTR_IN_TRY;
        ready(q);
        dataflow_Q_deadstore(&q.m, &q.dfa, FALSE);
        EXPECT_EQ(q.lines(1)[0], in_try ? "IMOVE I1 <- I#1  ef=F" : "removed") << in_try << " " << nlocals;
    }
}

// Slots 0 to 2 are arguments, slot 3 goes with its dead store, slot 4 holds a long: the map is 0, 1,
// 2, -1, 3, 4; a second compaction after which the long is unused composes into the table.
TEST_F(CopyProp, SlotCompactionComposesTheShrinkTable)
{
    QMethod q(3, 6);
    q.mb.args_size = 3;
    q.q1(1, OPC_ICMP1, JMP_EQ, NONE(), I(2))->e.ext_attr = 3;
    q.q1(2, OPC_IRETURN, 0, RET(TP_INT), K(0));
    q.q1(3, OPC_IMOVE, 0, I(3), I(0));
    q.q1(3, OPC_I2L, 0, Lg(4), I(1));
    q.q1(3, OPC_LRETURN, 0, RET(TP_LONG), Lg(4));
    q.edges(1, {2, 3});
    q.edges(2, {4});
    q.finish();
    ready(q);
    ASSERT_EQ(dataflow_Q_deadstore(&q.m, &q.dfa, TRUE), 0);
    EXPECT_EQ(q.m.nlocals, 5);
    ASSERT_NE(q.m.shrink_table, nullptr);
    EXPECT_EQ(q.m.nlocals_before_first_shrink, 6);
    EXPECT_EQ(std::vector<int32_t>(q.m.shrink_table, q.m.shrink_table + 6), (std::vector<int32_t>{0, 1, 2, -1, 3, 4}));
    EXPECT_EQ(q.lines(3), (Lines{"removed", "I2L L3 <- I1  ef=F", "LRETURN L:ret <- L3  ef=F"}));
    // The long is no longer read: a second compaction composes its map into the table.
    q.m.bb_table[3]->ca_table[2]->q.quadruple.source.s.first = unit(MC_POS_LITERAL, TP_INT, 0);
    ASSERT_EQ(dataflow_Q_deadstore(&q.m, &q.dfa, TRUE), 0);
    EXPECT_EQ(q.m.nlocals, 3);
    EXPECT_EQ(std::vector<int32_t>(q.m.shrink_table, q.m.shrink_table + 6), (std::vector<int32_t>{0, 1, 2, -1, -1, -1}));

    // A straight-line method needs no final walk: the identity table, the same slots.
    QMethod t(1, 4);
    t.q1(1, OPC_IMOVE, 0, I(3), I(0));
    t.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(0));
    t.finish();
    ready(t);
    dataflow_Q_deadstore(&t.m, &t.dfa, TRUE);
    EXPECT_EQ(t.m.nlocals, 4);
    EXPECT_EQ(std::vector<int32_t>(t.m.shrink_table, t.m.shrink_table + 4), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(t.lines(1)[0], "removed");
}

// Conversions that keep the value, read by a later quadruple. A float widened to a double keeps
// its double local wherever a double is read (the code generator reads a double operation's
// operands at eight bytes); an int widened to a long gives its int local to the long operation,
// which widens it itself; a double copy is still followed, and an int-to-double conversion is no
// copy at all. Locals: I3 int, F2 float, D0, D4 and D6 doubles, L8 and L10 longs.
TEST_F(CopyProp, WideningConversionsReadByTheirUsers)
{
    data_unit D0 = unit(MC_LOCAL, TP_DOUBLE, 0), D4 = unit(MC_LOCAL, TP_DOUBLE, 4), D6 = unit(MC_LOCAL, TP_DOUBLE, 6);
    struct Case {
        const char *name;
        int conv;            // opcode of the first quadruple, made from `from` into `into`
        data_unit from, into;
        int use;             // 0: DOP2 into, 1: DOP2 first, 2: DMOVE, 3: DRETURN, 4: call argument, 5: LOP2
        unsigned type;       // the operand the user reads afterwards
        int local;
    };
    const Case cases[] = {
        {"float to double, second operand of a double operation", OPC_F2D, F(2), D6, 0, TP_DOUBLE, 6},
        {"float to double, first operand of a double operation", OPC_F2D, F(2), D6, 1, TP_DOUBLE, 6},
        {"float to double, source of a double move", OPC_F2D, F(2), D6, 2, TP_DOUBLE, 6},
        {"float to double, returned", OPC_F2D, F(2), D6, 3, TP_DOUBLE, 6},
        {"float to double, argument of a call", OPC_F2D, F(2), D6, 4, TP_DOUBLE, 6},
        {"int to double, second operand of a double operation", OPC_I2D, I(3), D6, 0, TP_DOUBLE, 6},
        {"double move, second operand of a double operation", OPC_DMOVE, D0, D6, 0, TP_DOUBLE, 0},
        {"int to long, second operand of a long operation", OPC_I2L, I(3), Lg(8), 5, TP_INT, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMethod q(1, 12);
        q.q1(1, c.conv, 0, c.into, c.from);
        data_unit *read = nullptr;
        switch (c.use) {
        case 0: read = src2_cattr(q.q2(1, OPC_DOP2, OPB_MUL, D4, D4, c.into)); break;
        case 1: read = src1_cattr(q.q2(1, OPC_DOP2, OPB_SUB, D4, c.into, D4)); break;
        case 2: read = src1_cattr(q.q1(1, OPC_DMOVE, 0, D4, c.into)); break;
        case 3: read = src1_cattr(q.q1(1, OPC_DRETURN, 0, RET(TP_DOUBLE), c.into)); break;
        case 4: read = &QUAD(q.list(1, OPC_VINVOKE, 0, NONE(), {c.into})).source.op_list->source; break;
        default: read = src2_cattr(q.q2(1, OPC_LOP2, OPB_ADD, Lg(10), Lg(10), c.into)); break;
        }
        if (c.use != 3)
            q.q1(1, c.use == 5 ? OPC_LRETURN : OPC_DRETURN, 0, RET(c.use == 5 ? TP_LONG : TP_DOUBLE), c.use == 5 ? Lg(10) : D4);
        q.finish();
        ready(q);
        dataflow_Q_copypropa(&q.m, &q.dfa, TRUE);
        EXPECT_EQ(Get_memclass_dunit(read), (unsigned)MC_LOCAL);
        EXPECT_EQ(Get_type_dunit(read), c.type);
        EXPECT_EQ((int)data_dunit(read), c.local);
    }
}

// ---------------------------------------------------------------------------------------
// Backward copy propagation and renaming

TEST_F(CopyProp, BackwardCopyPropagation)
{
    QMethod q(1, 8);
    q.q2(1, OPC_IOP2, OPB_ADD, I(3), I(1), I(2));
    q.q1(1, OPC_IMOVE, 0, I(4), I(3));
    q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(4));
    q.finish();
    ready(q);
    EXPECT_EQ(dataflow_Q_bwd_copypropa(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.lines(1), (Lines{"IOP2/1 I4 <- I1, I2  ef=F", "IMOVE I3 <- I4  ef=F", "IRETURN I:ret <- I4  ef=F"}));
    EXPECT_TRUE(q.dfa.dfa_attr & DFA_DEADSTORE_WANTED);

    // A read of x between the definition and the copy cancels it.
    QMethod r(1, 8);
    r.q2(1, OPC_IOP2, OPB_ADD, I(3), I(1), I(2));
    r.q1(1, OPC_IMOVE, 0, I(5), I(4));
    r.q1(1, OPC_IMOVE, 0, I(4), I(3));
    r.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(4));
    r.finish();
    ready(r);
    dataflow_Q_bwd_copypropa(&r.m, &r.dfa);
    EXPECT_EQ(r.lines(1)[0], "IOP2/1 I3 <- I1, I2  ef=F");
    EXPECT_FALSE(r.dfa.dfa_attr & DFA_DEADSTORE_WANTED);
}

// A temporary (local 12 of a method whose bytecode has 10) that holds an object copied elsewhere
// and an int: its object uses move to a new local.
TEST_F(CopyProp, TemporaryOfObjectsAndIntsIsSplit)
{
    QMethod q(2, 14);
    q.mb.nlocals = 10;
    q.q1(1, OPC_AMOVE, 0, A(12), A(1));
    q.q1(1, OPC_AMOVE, 0, A(5), A(12));
    q.q1(2, OPC_IMOVE, 0, I(12), K(3));
    q.q1(2, OPC_IRETURN, 0, RET(TP_INT), I(12));
    q.finish();
    ready(q);
    EXPECT_EQ(rename_local_variables(&q.m, &q.dfa), 1);
    EXPECT_EQ(q.m.nlocals, 15);
    EXPECT_EQ(q.lines(1), (Lines{"AMOVE A14 <- A1  ef=F", "AMOVE A5 <- A14  ef=F"}));
    EXPECT_EQ(q.lines(2), (Lines{"IMOVE I12 <- I#3  ef=F", "IRETURN I:ret <- I12  ef=F"}));
    EXPECT_TRUE(q.dfa.dfa_attr & DFA_COPYPROPA_WANTED);

    // A bytecode local is never split.
    QMethod b(2, 14);
    b.mb.nlocals = 13;
    b.q1(1, OPC_AMOVE, 0, A(12), A(1));
    b.q1(1, OPC_AMOVE, 0, A(5), A(12));
    b.q1(2, OPC_IMOVE, 0, I(12), K(3));
    b.finish();
    ready(b);
    EXPECT_EQ(rename_local_variables(&b.m, &b.dfa), 0);
}

// The default target of a switch is its successor 0 for both the early transforms (which give a
// shared target a jump block of its own) and the folding of the switch.
TEST_F(CopyProp, SwitchDefaultIsSuccessorZeroForBothPasses)
{
    QMethod q(4, 4);
    CattrT sw = q.q1(1, OPC_SWITCH, SWITCH_OP_TABLE, NONE(), I(0));
    sw->e.minval = 1;
    sw->ext_attr2 = 2;
    q.q1(2, OPC_IMOVE, 0, I(1), K(2));
    q.q1(3, OPC_IMOVE, 0, I(1), K(3));
    q.q1(4, OPC_IMOVE, 0, I(1), K(4));
    q.edges(1, {4, 2, 3});   // default: block 4, which block 3 also enters
    q.finish();
    ready(q);
    TransformForArchitecture_first(&q.m, &q.dfa);
    BBattrT *s = q.m.bb_table[1];
    const BBidxT jump = s->fwd_entry[0];
    ASSERT_NE(jump, 4);
    EXPECT_EQ(q.m.bb_table[jump]->fwd_entry[0], 4);
    int chg;
    CalculateConst(&q.m, nullptr, s, &s->ca_table[0], tag_constant, 9, 0, 0, &chg);
    ASSERT_EQ(s->n_fwd_entry, 1);
    EXPECT_EQ(s->fwd_entry[0], jump);
}

} // namespace
