// The IR consistency checks: silent on sound IR, and each kind of broken IR they are there to
// catch stops the process with its assertion text (after its line on the standard error stream
// where the check prints one).
#include "quad_fixture.h"

namespace {

using quad_verify = QuadTest;
using quad_verify_DeathTest = QuadTest;

std::string quoted(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (strchr("\\^$.|?*+()[]{}", c) != nullptr)
            out += '\\';
        out += c;
    }
    return out;
}

// Three blocks in a chain; the middle one is a loop of its own, entered from the first.
struct LoopMethod : QuadMethod {
    loopattribute level{};
    loopattribute *levels[1] = {&level};
    loopinformation loop{};
    loopinformation *loops[1] = {&loop};
    BBattrT *loop_blocks[2]{};
    BBlistT entering{};

    LoopMethod() : QuadMethod(4, 2, 0)
    {
        for (int i = 0; i < 3; i++) {
            int b = block();
            with_code(b);
        }
        finish();
        BBattrT &body = bbs[2];
        body.attr |= BBATTR_WITHIN_LOOP | BBATTR_LOOP_ENTRY_POINT;
        body.loop_id = 0;
        body.nest_level = 0;
        loop_blocks[0] = &body;
        level.bb_table = loop_blocks;
        level.n_bb = 1;
        level.bb_table_size = 2;
        entering.bbattr = &bbs[1];
        level.pre_entry = &entering;
        loop.nest_level = 1;
        loop.outer = &level;
        loop.inner = levels;
        m.n_loops = 1;
        m.loop_table_size = 1;
        m.loop_table = loops;
        for (int b = 1; b <= 3; b++)
            bbs[b].loop_id = b == 2 ? 0 : -1;
    }
    void with_code(int b) { add(b, OPC_ILOAD, -1, 0)->u.h.idx1 = 1; }
};

void all_checks(MinfoT *m)
{
    jit_verify_methodinfo(m);
    jit_verify_ncode(m);
    jit_verify_lvar_access(m);
    jit_verify_quadruple(m);
    jit_verify_loop_pre_entry(m, stderr);
}

TEST_F(quad_verify, SoundMethodPassesEveryCheck)
{
    LoopMethod q;
    ::testing::internal::CaptureStderr();
    all_checks(&q.m);
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    all_checks(&q.m);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(quad_verify, EntryWithHandlersSubroutineAndTransferPoint)
{
    QuadMethod q(4, 2, 0);
    for (int i = 0; i < 4; i++)
        q.add(q.block(), OPC_ILOAD, -1, 0)->u.h.idx1 = 0;
    q.finish();
    q.m.n_exception_handler_entry = 2;
    q.m.n_jsr_entry = 1;
    BBidxT entry[5] = {1, 2, 3, -4, 0};
    q.bbs[0].fwd_entry = entry;
    q.bbs[0].n_fwd_entry = 4;
    jit_verify_methodinfo(&q.m);
    q.m.method_attrib |= MATTR_TRANSFER_POINT;
    entry[4] = 2;
    q.bbs[0].n_fwd_entry = 5;
    jit_verify_methodinfo(&q.m);
}

// Argument words in their three roles (a copy's target, a receipt's source, an invocation's
// list) and the absorbed mark on an int add and an element load are sound.
TEST_F(quad_verify, ArgumentWordsInTheirRolesAndTheAbsorbedIndexPass)
{
    LoopMethod q;
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    q.m.max_nargments = 4;
    CattrT copy = q.at(1, 0), receipt = q.at(2, 0), call = q.at(3, 0);
    copy->attr = (copy->attr & ~0xFFu) | OPC_IARGCOPY;
    dest_cattr(copy)->unit.tag = 0x12;
    dest_cattr(copy)->unit.d.data_pair.second = 0;
    receipt->attr = (receipt->attr & ~0xFFu) | OPC_IPARAM;
    src1_cattr(receipt)->unit.tag = 0x12;
    src1_cattr(receipt)->unit.d.data_pair.second = 1;
    call->attr = (call->attr & ~0xFFu) | OPC_IINVOKE;
    call->q.quadruple.tag_opc |= 3;
    call->q.quadruple.source.op_list = nullptr;
    Set_OPRAND_ARG(0x10, 0, 0, 0, FALSE, call, &q.m);
    ::testing::internal::CaptureStderr();
    all_checks(&q.m);
    for (int opc : {static_cast<int>(OPC_IOP2), static_cast<int>(OPC_IALOAD)}) {
        receipt->attr = (receipt->attr & ~0xFFu) | static_cast<uint32_t>(opc);
        src1_cattr(receipt)->unit.tag = 0x11;
        src1_cattr(receipt)->unit.d.data = 1;
        receipt->q.quadruple.tag_opc2 |= TAG_OPC2_ABSORBED;
        all_checks(&q.m);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Each row breaks one invariant of a sound method.
struct Broken {
    const char *name;
    void (*breakit)(LoopMethod &q);
    const char *message;
    bool generated;   // break the quadruple form rather than the bytecode-level form
};

const Broken broken_rows[] = {
    {"NoInstructions", [](LoopMethod &q) { q.m.n_code = 0; }, "mbinfo->n_code > 0", false},
    {"EntryWithCode", [](LoopMethod &q) { q.bbs[0].n_code = 1; }, "bbp->n_code == 0", false},
    {"EntryFlags", [](LoopMethod &q) { q.bbs[0].attr = BBATTR_WITHIN_LOOP; },
     "(bbp->attr & ~BBATTR_SET_TRY_REGION_NO) == 0", false},
    {"EntrySuccessorCount", [](LoopMethod &q) { q.m.n_exception_handler_entry = 1; },
     "bbp->n_fwd_entry == 1 + n_exception_handler_entry + n_jsr_entry (+ transfer point)", false},
    {"TerminalWithSuccessor", [](LoopMethod &q) { q.bbs[4].n_fwd_entry = 1; }, "bbp->n_fwd_entry == 0", false},
    {"BlockWithoutSuccessors", [](LoopMethod &q) { q.bbs[1].n_fwd_entry = 0; }, "bbp->n_fwd_entry > 0", false},
    {"SuccessorOutOfRange", [](LoopMethod &q) { q.succ[2][0] = 7; }, "0 < fwd_entry && fwd_entry <= n_bb - 1",
     false},
    {"TerminalLinkNotCounted", [](LoopMethod &q) { q.bbs[4].n_bwd_entry = 2; }, "n_terminal_link == bbp->n_bwd_entry",
     false},
    {"TerminalLinkWithoutTheEdge", [](LoopMethod &q) { q.terminal_preds[0] = 1; }, "fwd_idx < bbp->n_fwd_entry",
     false},
    {"LoopIdOutOfRange", [](LoopMethod &q) { q.bbs[2].loop_id = 1; }, "0 <= loop_id && loop_id < n_loops", false},
    {"LoopLevelTooDeep", [](LoopMethod &q) { q.bbs[2].nest_level = 1; },
     "0 <= nest_level && nest_level < linfo->nest_level", false},
    {"BlockTwiceInItsLoop",
     [](LoopMethod &q) {
         q.loop_blocks[1] = &q.bbs[2];
         q.level.n_bb = 2;
     },
     "is_good == FALSE", false},
    {"InstructionCount", [](LoopMethod &q) { q.m.n_code = 4; }, "n_code == ncode_minfo(minfo)", false},
    {"LongLoadOfTheLastLocal",
     [](LoopMethod &q) {
         q.at(1, 0)->attr = OPC_LLOAD;
         q.at(1, 0)->u.h.idx1 = 3;
     },
     "Get_XLOAD_INDEX(cattr) + 1 < nlocals_interim(minfo)", false},
    {"StoreBeyondTheLocals", [](LoopMethod &q) { q.at(1, 0)->attr = OPC_ISTORE, q.at(1, 0)->u.h.idx1 = 4; },
     "Get_XSTORE_INDEX(cattr) < nlocals_interim(minfo)", false},
    {"QuadDestinationBeyondTheVariables", [](LoopMethod &q) { dest_cattr(q.at(1, 0))->unit.d.data = 6; },
     "GET_DEST(cattr) < nlocal", true},
    {"QuadLongDestinationAtTheLastVariable",
     [](LoopMethod &q) {
         dest_cattr(q.at(1, 0))->unit.tag = 0x31;
         dest_cattr(q.at(1, 0))->unit.d.data = 5;
     },
     "0 <= GET_DEST(cattr)+1 && GET_DEST(cattr)+1 < nlocal", true},
    {"QuadSourceBeyondTheVariables", [](LoopMethod &q) { src1_cattr(q.at(2, 0))->unit.d.data = 9; },
     "GET_SRC1(cattr) < nlocal", true},
    {"QuadArgumentBeyondTheArguments",
     [](LoopMethod &q) {
         CattrT ca = q.at(3, 0);
         dest_cattr(ca)->unit.tag = 0x12;
         dest_cattr(ca)->unit.d.data_pair.second = 8;
     },
     "Get_Unified_Arg_Num(dest_cattr(cattr)) < maxnarg", true},
    {"ArgumentWordWrittenByAMove",
     [](LoopMethod &q) {
         q.m.max_nargments = 4;
         dest_cattr(q.at(1, 0))->unit.tag = 0x52;   // float argument word 0
         dest_cattr(q.at(1, 0))->unit.d.data_pair.second = 0;
     },
     "an argument word is written only by an argument copy", true},
    {"ArgumentWordReadByAMove",
     [](LoopMethod &q) {
         src1_cattr(q.at(2, 0))->unit.tag = 0x52;
         src1_cattr(q.at(2, 0))->unit.d.data_pair.second = 0;
     },
     "an argument word is read only by a receipt into a local", true},
    {"ArgumentWordAsASecondSource",
     [](LoopMethod &q) {
         CattrT ca = q.at(2, 0);
         ca->attr = (ca->attr & ~0xFFu) | OPC_FOP2;
         ca->u.h.idx1 = OPB_ADD;
         ca->q.quadruple.tag_opc = static_cast<uint16_t>((ca->q.quadruple.tag_opc & ~3u) | UD_DOUBLEOPRND);
         dest_cattr(ca)->unit.tag = 0x51;
         src1_cattr(ca)->unit.tag = 0x51;
         src2_cattr(ca)->unit.tag = 0x52;
         src2_cattr(ca)->unit.d.data_pair.second = 1;
     },
     "an argument word is read only by a receipt into a local", true},
    {"ArgumentWordInTheListOfAConditionalMove",
     [](LoopMethod &q) {
         CattrT ca = q.at(3, 0);
         ca->attr = (ca->attr & ~0xFFu) | OPC_ICMOVE_I;
         ca->q.quadruple.tag_opc |= 3;
         ca->q.quadruple.source.op_list = nullptr;
         Set_OPRAND(0x11, 0, ca, &q.m);
         Set_OPRAND(0x11, 1, ca, &q.m);
         Set_OPRAND_ARG(0x10, 0, 0, 0, FALSE, ca, &q.m);
         Set_OPRAND(0x11, 1, ca, &q.m);
     },
     "an argument word is listed only by an invocation", true},
    {"AbsorbedMarkOnADoubleOperation",
     [](LoopMethod &q) {
         CattrT ca = q.at(2, 0);
         ca->attr = (ca->attr & ~0xFFu) | OPC_DOP2;
         ca->q.quadruple.tag_opc2 |= TAG_OPC2_ABSORBED;
     },
     "the absorbed mark stands only on an int operation or an element access", true},
    {"AbsorbedMarkOnALongOperation",
     [](LoopMethod &q) {
         CattrT ca = q.at(2, 0);
         ca->attr = (ca->attr & ~0xFFu) | OPC_LOP2;
         ca->q.quadruple.tag_opc2 |= TAG_OPC2_ABSORBED;
     },
     "the absorbed mark stands only on an int operation or an element access", true},
    {"QuadListOperandBeyondTheVariables",
     [](LoopMethod &q) {
         CattrT ca = q.at(3, 0);
         ca->q.quadruple.tag_opc |= 3;
         ca->q.quadruple.source.op_list = nullptr;
         Set_OPRAND(0x21, 1, ca, &q.m);
         Set_OPRAND(0x11, 6, ca, &q.m);
     },
     "data_dunit(dunit) < nlocal", true},
    {"QuadInstructionCount", [](LoopMethod &q) { q.bbs[3].n_code = 0; }, "n_code == ncode_minfo(minfo)", true},
    {"LoopEnteredFromOutsideItsPreEntries", [](LoopMethod &q) { q.level.pre_entry = nullptr; }, "exist_pre_entry",
     false},
};

class BrokenIR : public QuadTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(BrokenIR, StopsWithItsAssertion)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const Broken &row = broken_rows[GetParam()];
    EXPECT_DEATH(
        {
            LoopMethod q;
            if (row.generated && generate_quadruple(&q.m) != JIT_SUCCESS_RETURN)
                return;
            row.breakit(q);
            all_checks(&q.m);
        },
        quoted(std::string("assertion \"") + row.message + "\" failed"));
}

INSTANTIATE_TEST_SUITE_P(quad_verify, BrokenIR, ::testing::Range<size_t>(0, sizeof broken_rows / sizeof broken_rows[0]),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             return std::string(broken_rows[info.param].name);
                         });

TEST_F(quad_verify_DeathTest, CountAndPreEntryChecksPrintTheirLine)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            LoopMethod q;
            q.m.n_code = 5;
            jit_verify_ncode(&q.m);
        },
        "Fixture/run: ncode=3, ncode_minfo\\(minfo\\)=5");
    EXPECT_DEATH(
        {
            LoopMethod q;
            q.level.pre_entry = nullptr;
            jit_verify_loop_pre_entry(&q.m, stdout);
        },
        "Error in Fixture run : loopid 0");
}

// A block of a copy, a move and a call in quadruple form; the move removed (as a pass leaves
// what it deletes) or still there, between the copy and its call.
void copy_move_call(QuadMethod &q, bool move_removed)
{
    int b = q.block();
    for (int i = 0; i < 3; i++)
        q.add(b, OPC_ILOAD, -1, 0)->u.h.idx1 = 1;
    q.finish();
    ASSERT_EQ(generate_quadruple(&q.m), JIT_SUCCESS_RETURN);
    q.m.max_nargments = 4;
    CattrT copy = q.at(b, 0), move = q.at(b, 1), call = q.at(b, 2);
    copy->attr = (copy->attr & ~0xFFu) | OPC_IARGCOPY;
    dest_cattr(copy)->unit.tag = 0x12;
    dest_cattr(copy)->unit.d.data_pair.second = 0;
    if (move_removed)
        move->q.quadruple.tag_opc |= TAG_OPC_REMOVED;
    call->attr = (call->attr & ~0xFFu) | OPC_IINVOKE;
    call->q.quadruple.tag_opc |= 3;
    call->q.quadruple.source.op_list = nullptr;
    Set_OPRAND_ARG(0x10, 0, 0, 0, FALSE, call, &q.m);
}

// The stage verifier wants every argument copy in the run right in front of its call, where the
// code generator takes it: removed quadruples may lie in between, nothing else.
TEST_F(quad_verify_DeathTest, ArgumentCopiesStandRightInFrontOfTheirCall)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const jit_stage &stage = jit_pipeline[JIT_STAGE_QUAD_OPT];
    {
        QuadMethod q(4, 2, 0);
        copy_move_call(q, true);
        ::testing::internal::CaptureStderr();
        jit_verify_after_stage(&q.m, &stage);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    EXPECT_DEATH(
        {
            QuadMethod q(4, 2, 0);
            copy_move_call(q, false);
            jit_verify_after_stage(&q.m, &stage);
        },
        "Fixture/run: argument copy apart from its invocation in block 1, quadruple 0\n.*"
        "assertion \"an argument copy stands in the run right in front of its invocation\" failed");
}

TEST_F(quad_verify, QuadruplesAreCheckedOnlyInQuadrupleForm)
{
    LoopMethod q;
    dest_cattr(q.at(1, 0))->unit.tag = 0x11;
    dest_cattr(q.at(1, 0))->unit.d.data = 100;
    jit_verify_quadruple(&q.m);   // still the bytecode-level form: nothing to check
}

} // namespace

namespace {

// A block that calls a subroutine which never returns has no successor; the pseudo terminal
// lists it among its predecessors without an edge to it, and the IR is sound.
TEST_F(quad_verify, CallOfASubroutineThatNeverReturnsIsATerminalLink)
{
    QuadMethod q(4, 2, 0);
    int b1 = q.block(), b2 = q.block();
    q.add(b1, OPC_JSR, -1, 0)->e.ext_attr = (uintptr_t)b2;
    q.add(b2, OPC_ATHROW, 0, -1);
    q.finish();
    q.m.n_jsr_entry = 1;
    BBidxT entry[2] = {1, -2};
    q.bbs[0].fwd_entry = entry;
    q.bbs[0].n_fwd_entry = 2;
    q.bbs[b1].n_fwd_entry = 0;          // the subroutine never returns
    q.bbs[b2].n_fwd_entry = 1;          // its throw ends the method
    q.succ[b2][0] = 3;
    BBidxT preds[2] = {1, 2};
    q.bbs[3].fwd_entry = preds;
    q.bbs[3].n_bwd_entry = 2;
    jit_verify_methodinfo(&q.m);
}

} // namespace
