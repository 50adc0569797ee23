// Generation in the optimised build (assertions off): input that the debug build stops on makes
// the generation fail instead of leaving unconverted or wrapped operands behind; and what the
// code emission refuses there.
#include <functional>

#include "jit_hist.h"
#include "qmethod.h"
#include "quad_fixture.h"

namespace {

using quad_release = QuadTest;

TEST_F(quad_release, OpcodeWithoutARuleFailsTheGeneration)
{
    QuadMethod q(6, 4, 2);
    int b = q.block();
    q.add(b, OPC_DUP, 0, 1);   // a stack shuffle the lowering should have expanded
    q.finish();
    EXPECT_EQ(generate_quadruple(&q.m), JIT_FAIL_RETURN);
    EXPECT_FALSE(q.m.method_attrib & MATTR_QUADRUPLE);
}

TEST_F(quad_release, UnknownKindsFailTheGeneration)
{
    const uint32_t attrs[] = {OPC_GOTO | (9u << 16), OPC_OTHER | (7u << 16), OPC_SYNCENTER | (3u << 16),
                              OPC_XSTORE | (4u << 16), OPC_ICMOVE_L};
    for (uint32_t attr : attrs) {
        QuadMethod q(6, 4, 2);
        int b = q.block();
        q.add(b, attr, 0, 0);
        q.finish();
        EXPECT_EQ(generate_quadruple(&q.m), JIT_FAIL_RETURN) << std::hex << attr;
    }
}

TEST_F(quad_release, NumberBeyondSixteenBitsFailsTheGeneration)
{
    QuadMethod q(65530, 4, 0);
    q.m.n_expand_locals_by_arg = 4;
    int b = q.block();
    q.add(b, OPC_ISTORE, 0, -1)->u.h.idx1 = 2;   // register argument local 2: 65534 + 2, past the room
    q.finish();
    EXPECT_EQ(generate_quadruple(&q.m), JIT_FAIL_RETURN);
}

TEST_F(quad_release, ArrayLengthThatIsNotASmallConstantStaysInItsRegister)
{
    QuadMethod q(6, 4, 2);
    int b = q.block();
    q.add(b, OPC_ICONST, -1, 0)->q.quadruple.imm.imm32 = 70000;
    q.add(b, OPC_NEWARRAY, 0, 0)->q.quadruple.tag_opc2 = TAG_OPC2_PRECEDING_LENGTH;
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(dump_line(q.at(b, 1)), "NEWARRAY A6 <- I6  ef=F t2=0100");
}

} // namespace

namespace {

TEST_F(quad_release, BooleanIdiomsWithoutALocalTableAreLeftAlone)
{
    QuadMethod q(6, 4, 2);
    q.bbs[0].BB_locals_tbl = nullptr;
    int b = q.block();
    q.add(b, OPC_ILOAD, -1, 0)->u.h.idx1 = 3;
    q.add(b, OPC_IOP1, 0, 0)->u.h.idx1 = 46;
    q.add(b, OPC_ISTORE, 0, -1)->u.h.idx1 = 3;
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    EXPECT_EQ(dump_block(q, b), (std::vector<std::string>{"removed", "IOP1/46 I6 <- I3  ef=F", "IMOVE/3 I3 <- I6  ef=F"}));
}

// A quadruple that names a local past the method's count (4 here) would be emitted as a frame
// slot that is not there: the code emission stage fails the attempt before it writes code, its
// reason in the history. A long's second word counts; a removed quadruple, which nothing emits,
// does not, nor does a method not yet in quadruple form.
TEST_F(quad_release, LocalPastTheCountIsNotEmitted)
{
    using namespace qtest;
    struct Case {
        const char *what;
        std::function<void(QMethod &)> add;
        int32_t past;   // the local named, or -1 for none
    };
    const Case cases[] = {
        {"all within", [](QMethod &q) { q.q2(1, OPC_IOP2, OPB_ADD, I(3), I(0), I(2)); }, -1},
        {"destination", [](QMethod &q) { q.q2(1, OPC_IOP2, OPB_ADD, I(4), I(0), I(2)); }, 4},
        {"second source", [](QMethod &q) { q.q2(1, OPC_IOP2, OPB_ADD, I(1), I(0), I(6)); }, 6},
        {"long's second word", [](QMethod &q) { q.q1(1, OPC_LMOVE, 0, Lg(0), Lg(3)); }, 3},
        {"operand list", [](QMethod &q) { q.list(1, OPC_VINVOKE, 0, NONE(), {I(0), A(7)}); }, 7},
        {"removed", [](QMethod &q) { QUAD(q.q1(1, OPC_IMOVE, 0, I(9), I(0))).tag_opc |= TAG_OPC_REMOVED; }, -1},
        {"bytecode form", [](QMethod &q) { q.q1(1, OPC_IMOVE, 0, I(9), I(0)); q.m.method_attrib &= ~MATTR_QUADRUPLE; }, -1},
    };
    for (const Case &c : cases) {
        QMethod q(1, 4);
        q.q1(1, OPC_IMOVE, 0, I(1), I(0));
        c.add(q);
        q.finish();
        EXPECT_EQ(jit_local_past_count(&q.m), c.past) << c.what;
        if (c.past < 0)
            continue;
        jit_history_attempt_begins();
        EXPECT_NE(jit_pipeline[JIT_STAGE_EMIT].run(&q.m, nullptr), 0) << c.what;
        EXPECT_TRUE(jit_history_reason_given()) << c.what;
    }
}

} // namespace
