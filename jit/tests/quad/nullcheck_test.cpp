// Null checks on hand-built methods: checks removed along chains, a check placed above a loop,
// compare edges and folded compares, and explicit checks carried down into the dereferences
// that absorb them or materialised at a block's head. Expected code is worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jit_bcopt.h"
#include "jit_frontend.h"
#include "jit_qopt.h"
#include "jit_wmem.h"
#include "qmethod.h"
#include "quad_fixture.h"

using namespace qtest;

namespace {

constexpr uint16_t NULL_FREE = 0x2;   // the null-exception-free flag among the four (bit 13)

struct NM : QMethod {
    NM(int n_real, int nlocals) : QMethod(n_real, nlocals)
    {
        m.wsid_dataflow = jit_wmem_init(0, FALSE);
        dfa.size_big_room = 0x10000;
        dfa.big_room = jit_wmem_alloc(TRUE, m.wsid_dataflow, 0x10000);
        dfa.size_perm_big_room = 0x10000;
        m.max_nargments = 8;
        m.maxstack = 4;
        mb.member.access = ACC_STATIC;
        for (BBattrT *bb : table)
            bb->loop_id = -1;
    }
    // an explicit check (emits its compare) or an implicit one
    CattrT check(int b, int v, bool expl = true)
    {
        CattrT ca = q1(b, OPC_NULLCHECK, 0, NONE(), A(v), 0xF & ~NULL_FREE);
        if (expl)
            QUAD(ca).tag_opc2 |= TAG_OPC2_NULLCHECK;
        return ca;
    }
    // a field load that faults on a null object
    CattrT getfield(int b, int dst, int obj) { return q1(b, OPC_IGETFIELD, 0, I(dst), A(obj), 0xF & ~NULL_FREE); }
    CattrT branch(int b, int opc, int cond, data_unit s, int target)
    {
        CattrT ca = q1(b, opc, cond, NONE(), s);
        ca->e.ext_attr = (uint32_t)target;
        return ca;
    }
    // the live quadruples of a block: "chk<v>" (with "!" when it emits its compare) for checks,
    // the opcode number for the rest
    std::vector<std::string> ops(int b) const
    {
        std::vector<std::string> out;
        const BBattrT *bb = m.bb_table[b];
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT ca = bb->ca_table[k];
            if (Get_REMOVED(ca))
                continue;
            if (Get_OPC(ca) == OPC_NULLCHECK)
                out.push_back("chk" + std::to_string(GET_SRC1(ca)) +
                              ((QUAD(ca).tag_opc2 & TAG_OPC2_NULLCHECK) ? "!" : ""));
            else
                out.push_back(std::to_string(Get_OPC(ca)));
        }
        return out;
    }
    int elimination()
    {
        dfa.dfa_attr |= DFA_QNULLCHECK_WANTED;
        return dataflow_Q_nullcheck(&m, &dfa);
    }
};

using Ops = std::vector<std::string>;
const std::string GETF = std::to_string(OPC_IGETFIELD);
const std::string GETS = std::to_string(OPC_AGETSTATIC);
const std::string AMOV = std::to_string(OPC_AMOVE);
const std::string ADD = std::to_string(OPC_IOP2);
const std::string CMP = std::to_string(OPC_ICMP2);
const std::string ACMP = std::to_string(OPC_ACMP1);
const std::string RET = std::to_string(OPC_IRETURN);
const std::string GOTO = std::to_string(OPC_GOTO);

class NullChecks : public QuadTest {};

// One chain of blocks: a check after a check or a dereference of the same local goes, a check
// after a new value of the local stays; the flow is not needed.
TEST_F(NullChecks, ChainedChecksGoUntilTheLocalIsRedefined)
{
    NM q(2, 6);
    q.q1(1, OPC_AGETSTATIC, 0, A(1), NONE());
    q.check(1, 1);
    q.getfield(1, 2, 1);
    q.check(1, 1);                               // known: checked and dereferenced
    q.q1(2, OPC_AMOVE, 0, A(1), A(3));           // a new value
    q.check(2, 1);                               // stays
    q.q1(2, OPC_AGETSTATIC, 0, A(4), NONE());
    q.getfield(2, 5, 4);
    q.check(2, 4);                               // known through the dereference
    q.q1(2, OPC_IRETURN, 0, NONE(), I(2));
    q.finish();
    EXPECT_EQ(q.elimination(), 0);
    EXPECT_EQ(q.ops(1), (Ops{GETS, "chk1!", GETF}));
    EXPECT_EQ(q.ops(2), (Ops{AMOV, "chk1!", GETS, GETF, RET}));
    EXPECT_FALSE(q.dfa.dfa_attr & DFA_QNULLCHECK_WANTED);
    EXPECT_FALSE(q.dfa.dfa_attr & DFA_BIG_ROOM_USED);
}

// A loop whose body checks p on every path before anything may throw: one check goes to the
// end of the block before the loop, the one in the loop disappears. The same with p a local past
// the first 64 (sets of several words) and with the last local of 64 (one word).
TEST_F(NullChecks, CheckHoistedAboveALoop)
{
    struct Case {
        int nlocals, p;
    };
    for (Case c : {Case{6, 1}, Case{64, 63}, Case{130, 129}, Case{130, 64}}) {
        NM q(4, c.nlocals);
        q.q1(1, OPC_AGETSTATIC, 0, A(c.p), NONE());
        q.q1(1, OPC_IMOVE, 0, I(3), K(0));
        q.check(2, c.p);
        q.getfield(2, 2, c.p);
        q.branch(2, OPC_ICMP2, JMP_GE, I(3), 4);
        q.edges(2, {3, 4});
        q.q2(3, OPC_IOP2, OPB_ADD, I(3), I(3), I(2));
        q.edges(3, {2});
        q.q1(4, OPC_IRETURN, 0, NONE(), I(3));
        q.finish();
        EXPECT_EQ(q.elimination(), 0);
        std::string chk = "chk" + std::to_string(c.p) + "!";
        EXPECT_EQ(q.ops(1), (Ops{GETS, chk, std::to_string(OPC_IMOVE)})) << c.nlocals << " " << c.p;
        EXPECT_EQ(q.ops(2), (Ops{GETF, CMP})) << c.nlocals << " " << c.p;
        EXPECT_EQ(q.ops(3), (Ops{ADD})) << c.nlocals << " " << c.p;
    }
}

// The branch of a compare with null that excludes null knows the local; the other does not.
// When both successors of the compare are one block nothing is known there. A static load that
// may throw (class initialisation) stands before each check, so no check is placed above it.
TEST_F(NullChecks, CompareEdgesAndTheirSameTargetCase)
{
    for (bool same : {false, true}) {
        NM q(4, 4);
        q.q1(1, OPC_AGETSTATIC, 0, A(1), NONE());
        q.branch(1, OPC_ACMP1, JMP_EQ, A(1), same ? 2 : 3);   // jump when null
        q.edges(1, same ? std::vector<BBidxT>{2, 2} : std::vector<BBidxT>{2, 3});
        q.q1(2, OPC_AGETSTATIC, 0, A(3), NONE(), 0x7);
        q.check(2, 1);
        q.getfield(2, 2, 1);
        q.q1(2, OPC_IRETURN, 0, NONE(), I(2));
        q.edges(2, {5});
        q.q1(3, OPC_AGETSTATIC, 0, A(3), NONE(), 0x7);
        q.check(3, 1);
        q.q1(3, OPC_IRETURN, 0, NONE(), K(0));
        q.edges(3, {5});
        q.q1(4, OPC_IRETURN, 0, NONE(), K(1));
        if (same)
            q.table[3]->attr |= BBATTR_UNREACHABLE_CODE;
        q.finish();
        EXPECT_EQ(q.elimination(), 0);
        EXPECT_EQ(q.ops(1), (Ops{GETS, ACMP})) << same;
        EXPECT_EQ(q.ops(2), same ? (Ops{GETS, "chk1!", GETF, RET}) : (Ops{GETS, GETF, RET})) << same;
        EXPECT_EQ(q.ops(3), (Ops{GETS, "chk1!", RET})) << same;
    }
}

// Every successor checks p before anything may throw: the check goes up to the end of the
// block that branches, in front of its compare, and leaves both successors.
TEST_F(NullChecks, ChecksOfBothSuccessorsMeetAboveTheBranch)
{
    NM q(3, 4);
    q.q1(1, OPC_AGETSTATIC, 0, A(1), NONE());
    q.branch(1, OPC_ICMP2, JMP_GE, I(2), 3);
    q.edges(1, {2, 3});
    q.check(2, 1);
    q.getfield(2, 2, 1);
    q.q1(2, OPC_IRETURN, 0, NONE(), I(2));
    q.edges(2, {4});
    q.check(3, 1);
    q.q1(3, OPC_IRETURN, 0, NONE(), K(0));
    q.edges(3, {4});
    q.finish();
    EXPECT_EQ(q.elimination(), 0);
    EXPECT_EQ(q.ops(1), (Ops{GETS, "chk1!", CMP}));
    EXPECT_EQ(q.ops(2), (Ops{GETF, RET}));
    EXPECT_EQ(q.ops(3), (Ops{RET}));
}

// A compare with null of a local known non-null: jumping when null never happens (the compare
// goes with its edge), jumping when non-null always does (an unconditional jump).
TEST_F(NullChecks, CompareOfAKnownLocalIsFolded)
{
    for (int cond : {JMP_EQ, JMP_NE}) {
        NM q(4, 4);
        q.q1(1, OPC_AGETSTATIC, 0, A(1), NONE());
        q.branch(1, OPC_ICMP2, JMP_GE, I(2), 3);
        q.edges(1, {2, 3});
        q.getfield(2, 2, 1);
        q.q1(2, OPC_AMOVE, 0, A(3), A(1));
        q.branch(2, OPC_ACMP1, cond, A(3), 4);
        q.edges(2, {3, 4});
        q.q1(3, OPC_IRETURN, 0, NONE(), K(0));
        q.edges(3, {5});
        q.q1(4, OPC_IRETURN, 0, NONE(), K(1));
        q.edges(4, {5});
        q.finish();
        int preds3 = q.table[3]->n_bwd_entry, preds4 = q.table[4]->n_bwd_entry;
        EXPECT_EQ(q.elimination(), 0);
        BBattrT *b2 = q.m.bb_table[2];
        ASSERT_EQ(b2->n_fwd_entry, 1) << cond;
        if (cond == JMP_EQ) {
            EXPECT_EQ(q.ops(2), (Ops{GETF, AMOV})) << cond;
            EXPECT_EQ(b2->fwd_entry[0], 3);
            EXPECT_EQ(q.table[4]->n_bwd_entry, preds4 - 1);
        } else {
            EXPECT_EQ(q.ops(2), (Ops{GETF, AMOV, GOTO})) << cond;
            EXPECT_EQ(b2->fwd_entry[0], 4);
            EXPECT_EQ(q.table[3]->n_bwd_entry, preds3 - 1);
        }
        EXPECT_FALSE(q.dfa.dfa_attr & DFA_REGENERATE_DFS);
    }
}

// A method without checks of locals and without compares with null is marked as having
// nothing to do and left alone.
TEST_F(NullChecks, NothingOfInterestMarksTheMethod)
{
    NM q(1, 4);
    q.q1(1, OPC_AGETSTATIC, 0, A(1), NONE());
    q.getfield(1, 2, 1);
    q.q1(1, OPC_IRETURN, 0, NONE(), I(2));
    q.finish();
    EXPECT_EQ(q.elimination(), 0);
    EXPECT_TRUE(q.m.method_attrib & MATTR_NO_QNULLCHECK_WORK);
    EXPECT_EQ(q.ops(1), (Ops{GETS, GETF, RET}));
}

// Explicit checks carried down: absorbed by the dereferences of one successor, materialised at
// the head of the other in ascending local order, gone from the block that held them; with one
// word of locals and with several.
TEST_F(NullChecks, ExplicitChecksAbsorbedOrMaterialisedAtTheHead)
{
    for (int off : {0, 70}) {
        NM q(3, 6 + off);
        int a = 1 + off, b = 2 + off;
        q.q1(1, OPC_AGETSTATIC, 0, A(a), NONE());
        q.q1(1, OPC_AGETSTATIC, 0, A(b), NONE());
        q.check(1, b);
        q.check(1, a);
        q.branch(1, OPC_ICMP2, JMP_GE, I(5), 3);
        q.edges(1, {2, 3});
        CattrT f1 = q.q1(2, OPC_IGETFIELD, 0, I(3), A(a));   // null-exception-free as it stands
        CattrT f2 = q.q1(2, OPC_IGETFIELD, 0, I(4), A(b));
        q.q1(2, OPC_IRETURN, 0, NONE(), I(3));
        q.edges(2, {4});
        q.q1(3, OPC_IRETURN, 0, NONE(), K(0));
        q.edges(3, {4});
        q.finish();
        EXPECT_EQ(dataflow_Q_explicit_nullcheck(&q.m, &q.dfa), 0);
        EXPECT_EQ(q.ops(1), (Ops{GETS, GETS, CMP})) << off;
        EXPECT_EQ(q.ops(2), (Ops{GETF, GETF, RET})) << off;
        // the loads now carry the checks: their null-exception-free flags are clear
        EXPECT_FALSE((QUAD(f1).tag_opc >> 12) & NULL_FREE) << off;
        EXPECT_FALSE((QUAD(f2).tag_opc >> 12) & NULL_FREE) << off;
        EXPECT_EQ(q.ops(3), (Ops{"chk" + std::to_string(a) + "!", "chk" + std::to_string(b) + "!", RET})) << off;
        CattrT c = q.m.bb_table[3]->ca_table[0];
        EXPECT_EQ(QUAD(c).tag_opc >> 12, 0xF & ~NULL_FREE) << off;
        EXPECT_FALSE(q.dfa.dfa_attr & DFA_BIG_ROOM_USED) << off;
    }
}

// Inside a block: a later check takes over, a store into the local or a call pins the check
// where it stands, a monitor enter never absorbs one.
TEST_F(NullChecks, ExplicitChecksInsideOneBlock)
{
    NM q(1, 8);
    q.q1(1, OPC_AGETSTATIC, 0, A(1), NONE());
    q.check(1, 1);                                      // taken over by the next one
    q.q1(1, OPC_IMOVE, 0, I(5), K(1));
    q.check(1, 1);                                      // absorbed by the load
    q.getfield(1, 2, 1);
    q.q1(1, OPC_AGETSTATIC, 0, A(3), NONE());
    q.check(1, 3);                                      // pinned by the store into 3
    q.q1(1, OPC_AMOVE, 0, A(3), A(1));
    q.q1(1, OPC_AGETSTATIC, 0, A(4), NONE());
    q.check(1, 4);                                      // pinned by the monitor enter
    q.q1(1, OPC_SYNCENTER, 1, Lg(6), A(4), 0xF & ~NULL_FREE);
    q.q1(1, OPC_IRETURN, 0, NONE(), I(2));
    q.finish();
    EXPECT_EQ(dataflow_Q_explicit_nullcheck(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.ops(1), (Ops{GETS, std::to_string(OPC_IMOVE), GETF, GETS, "chk3!", AMOV, GETS, "chk4!",
                             std::to_string(OPC_SYNCENTER), RET}));
}

// A type test marked as taking its operand non-null (its null test left out because of the check
// above it) reads the object's class at once: the check of that object stays in front of it,
// in its own block or, when it came pending from the block before, at the head of the test's
// block; a later dereference no longer absorbs it. Unmarked, the test lets the check pass on to
// the load.
TEST_F(NullChecks, ExplicitCheckStaysInFrontOfATypeTestRelyingOnIt)
{
    const std::string INST = std::to_string(OPC_INSTANCEOF);
    for (bool marked : {true, false}) {
        for (bool apart : {false, true}) {
            NM q(2, 4);
            q.q1(1, OPC_AGETSTATIC, 0, A(1), NONE());
            q.check(1, 1);
            int tb = apart ? 2 : 1;
            if (apart)
                q.edges(1, {2});
            CattrT t = q.q1(tb, OPC_INSTANCEOF, 0, I(2), A(1));
            if (marked)
                t->attr |= 0x00800000u;
            CattrT f = q.q1(tb, OPC_IGETFIELD, 0, I(3), A(1));   // null-exception-free as it stands
            q.q2(tb, OPC_IOP2, OPB_ADD, I(3), I(3), I(2));
            q.q1(tb, OPC_IRETURN, 0, NONE(), I(3));
            q.edges(tb, {3});
            if (!apart) {
                q.q1(2, OPC_IRETURN, 0, NONE(), K(0));
                q.edges(2, {3});
            }
            q.finish();
            EXPECT_EQ(dataflow_Q_explicit_nullcheck(&q.m, &q.dfa), 0);
            Ops body = marked ? Ops{"chk1!", INST, GETF, ADD, RET} : Ops{INST, GETF, ADD, RET};
            if (!apart)
                body.insert(body.begin(), GETS);
            EXPECT_EQ(q.ops(tb), body) << marked << apart;
            if (apart) {
                EXPECT_EQ(q.ops(1), (Ops{GETS})) << marked;
            }
            // the load faults on null where it takes the check over, and only there
            EXPECT_EQ(((QUAD(f).tag_opc >> 12) & NULL_FREE) != 0, marked) << marked << apart;
        }
    }
}

// In a try region only a check right before a dereference of its local merges into it.
TEST_F(NullChecks, TryRegionMergesOnlyAdjacentChecks)
{
    NM q(1, 6);
    q.q1(1, OPC_AGETSTATIC, 0, A(1), NONE());
    q.check(1, 1);
    q.getfield(1, 2, 1);
    q.check(1, 3);
    q.q1(1, OPC_IMOVE, 0, I(4), K(1));
    q.getfield(1, 5, 3);
    q.q1(1, OPC_IRETURN, 0, NONE(), I(2));
    q.table[1]->attr |= BBATTR_IN_TRY;
    q.finish();
    q.m.n_exception_handler_entry = 1;
    EXPECT_EQ(dataflow_Q_explicit_nullcheck(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.ops(1), (Ops{GETS, GETF, "chk3!", std::to_string(OPC_IMOVE), GETF, RET}));
}

} // namespace

namespace {

// `this` of an instance method is non-null at entry, unless the method says its receiver is not
// to be tracked: then the check of local 0 where two paths meet is needed, and goes up to the
// branch above them (both paths check before anything may throw).
TEST_F(NullChecks, ReceiverAtEntryOnlyWhenTracked)
{
    for (bool untracked : {false, true}) {
        NM q(3, 4);
        q.mb.member.access = 0;
        if (untracked)
            q.m.method_attrib |= MATTR_RECEIVER_UNTRACKED;
        q.branch(1, OPC_ICMP2, JMP_GE, I(1), 3);
        q.edges(1, {2, 3});
        q.q2(2, OPC_IOP2, OPB_ADD, I(1), I(1), K(1));
        q.check(3, 0);
        q.getfield(3, 2, 0);
        q.q1(3, OPC_IRETURN, 0, NONE(), I(2));
        q.finish();
        EXPECT_EQ(q.elimination(), 0);
        EXPECT_EQ(q.ops(1), untracked ? (Ops{"chk0!", CMP}) : (Ops{CMP})) << untracked;
        EXPECT_EQ(q.ops(3), (Ops{GETF, RET})) << untracked;
    }
}

} // namespace

namespace {

// A call whose receiver is copied into argument word 0 right before it: a nonvirtual call (kind
// 3), whose call sequence tests that word, absorbs the pending check of the receiver; a static
// call (kind 2) does not, and the check stays in front of it.
TEST_F(NullChecks, ReceiverCheckAbsorbedOnlyByACallThatTestsIt)
{
    for (unsigned kind : {3u, 2u}) {
        NM q(1, 4);
        q.q1(1, OPC_AGETSTATIC, 0, A(1), NONE());
        q.check(1, 1);
        q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 0, 0), A(1));
        CattrT call = q.list(1, OPC_VINVOKE, 0, NONE(), {});
        call->attr |= kind << 16;
        QUAD(call).tag_opc = (uint16_t)((QUAD(call).tag_opc & 0x0FFF) | 0x7000);
        q.q1(1, OPC_IRETURN, 0, NONE(), K(0));
        q.finish();
        EXPECT_EQ(dataflow_Q_explicit_nullcheck(&q.m, &q.dfa), 0);
        std::string copy = std::to_string(OPC_AARGCOPY), inv = std::to_string(OPC_VINVOKE);
        EXPECT_EQ(q.ops(1), kind == 3 ? (Ops{GETS, copy, inv, RET}) : (Ops{GETS, "chk1!", copy, inv, RET})) << kind;
    }
}

} // namespace
