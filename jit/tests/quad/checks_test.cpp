// Bound-check and class-initialisation check elimination on methods made by hand in quadruple
// form. Every expected outcome is worked out by hand from what each check proves: a check of
// index + [lo, hi] against an array's length proves every offset between; a class initialised on
// every path that reaches a point needs no check there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jit_bcopt.h"
#include "qmethod.h"
#include "quad_fixture.h"

using namespace qtest;

namespace {

class QuadChecks : public QuadTest {};

constexpr uint16_t EF_CHECK = 0x2;   // a bound check may throw

// The method's pools and the mark of the blocks holding element accesses.
void ready(QMethod &q, std::initializer_list<int> array_blocks)
{
    q.m.wsid_dataflow = jit_wmem_init(0, FALSE);
    for (int b : array_blocks)
        q.table[b]->attr |= BBATTR_HAS_ARRAY_ACCESS;
}

// Length of array local `arr` into local `len`, then a check of `index` (+[lo, hi] when a range).
CattrT check(QMethod &q, int b, int arr, int len, data_unit index, int lo = 0, int hi = 0, bool range = false)
{
    q.q1(b, OPC_ARRAYLENGTH, 0, I(len), A(arr));
    CattrT c = q.q2(b, range ? OPC_SIZECHECK_RANGE : OPC_SIZECHECK, 0, unit(MC_NOT_USE, TP_OBJECT, 0xFFFF), index,
                    I(len), EF_CHECK);
    if (range)
        c->e.ext_attr = (uint8_t)lo | ((uintptr_t)(uint8_t)hi << 8);
    return c;
}

// What a check instruction now checks, in a form independent of the dump: "i3+[0..2]",
// "i3" (offset 0), "#2", "#-2", or "-" when it is gone.
std::string what(CattrT c)
{
    if (Get_REMOVED(c))
        return "-";
    const data_unit *s = src1_cattr(c);
    std::string base;
    if (Get_memclass_dunit(s) == MC_LOCAL)
        base = "i" + std::to_string(data_dunit(s));
    else if (Get_memclass_dunit(s) == MC_POS_LITERAL)
        base = "#" + std::to_string(data_dunit(s));
    else
        base = "#-" + std::to_string(data_dunit(s));
    if (Get_OPC(c) == OPC_SIZECHECK)
        return base;
    EXPECT_EQ(Get_OPC(c), (unsigned)OPC_SIZECHECK_RANGE);
    int lo = (int8_t)(c->e.ext_attr & 0xFF), hi = (int8_t)((c->e.ext_attr >> 8) & 0xFF);
    std::string order;   // the offset whose access comes first, when the check stands for several
    if (c->e.ext_attr & SIZECHECK_ORDER)
        order = " first " + std::to_string((c->e.ext_attr & SIZECHECK_LOWER_FIRST) ? lo : hi);
    return base + "+[" + std::to_string(lo) + ".." + std::to_string(hi) + "]" + order;
}

// Locals: arrays A1, A2; indexes I3, I4, I5, I6; lengths I10, I11, ...
struct InBlockCase {
    const char *name;
    void (*build)(QMethod &q, std::vector<CattrT> &checks);
    std::vector<std::string> expected;
};

const InBlockCase in_block_cases[] = {
    {"same check twice",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3)));
         c.push_back(check(q, 1, 1, 11, I(3)));
     },
     {"i3", "-"}},
    // (one check of i .. i+2 would name i+2 where i+1 fails first)
    {"i, i+1, i+2: the check of i+1 widens to cover i+2, first i+1",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3)));
         c.push_back(check(q, 1, 1, 11, I(3), 1, 1, true));
         c.push_back(check(q, 1, 1, 12, I(3), 2, 2, true));
     },
     {"i3", "i3+[1..2] first 1", "-"}},
    {"i - 1, i + 1, i: the first check covers all three, first i - 1",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3), -1, -1, true));
         c.push_back(check(q, 1, 1, 11, I(3), 1, 1, true));
         c.push_back(check(q, 1, 1, 12, I(3)));
     },
     {"i3+[-1..1] first -1", "-", "-"}},
    {"i, a check of another array, i + 1: nothing widens across it",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3)));
         c.push_back(check(q, 1, 2, 11, I(4)));
         c.push_back(check(q, 1, 1, 12, I(3), 1, 1, true));
     },
     {"i3", "i4", "i3+[1..1]"}},
    {"i+2 then i: the first widens to cover both",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3), 2, 2, true));
         c.push_back(check(q, 1, 1, 11, I(3)));
     },
     {"i3+[0..2] first 2", "-"}},
    // (the check of 0 is raised to 2 and names the array's length, the first index to fail)
    {"literals 0, 1, 2 ascending: the first check stands for the run",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, K(0)));
         c.push_back(check(q, 1, 1, 11, K(1)));
         c.push_back(check(q, 1, 1, 12, K(2)));
     },
     {"#2", "-", "-"}},
    {"literal 3 after literal 5",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, K(5)));
         c.push_back(check(q, 1, 1, 11, K(3)));
     },
     {"#5", "-"}},
    {"literal 2 after i+[0..3] (four elements exist)",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3), 0, 3, true));
         q.q0(1, OPC_VINVOKE);   // a barrier: the literal check cannot move up
         QUAD(q.code[1].back()).tag_opc = (uint16_t)(UD_NOOPRND);
         c.push_back(check(q, 1, 1, 11, K(2)));
     },
     {"i3+[0..3]", "-"}},
    {"a call between i and i+1 keeps both",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3)));
         q.q0(1, OPC_VINVOKE);
         QUAD(q.code[1].back()).tag_opc = (uint16_t)(UD_NOOPRND);
         c.push_back(check(q, 1, 1, 11, I(3), 1, 1, true));
     },
     {"i3", "i3+[1..1]"}},
    {"a new index between two checks of i",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3)));
         q.q2(1, OPC_IOP2, OPB_MUL, I(3), I(4), I(5));
         c.push_back(check(q, 1, 1, 11, I(3)));
     },
     {"i3", "i3"}},
    {"a new array between two checks of i",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3)));
         q.q1(1, OPC_AMOVE, 0, A(1), A(2));
         c.push_back(check(q, 1, 1, 11, I(3)));
     },
     {"i3", "i3"}},
    {"other arrays are other facts",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3)));
         c.push_back(check(q, 1, 2, 11, I(3)));
         c.push_back(check(q, 1, 2, 12, I(3)));
     },
     {"i3", "i3", "-"}},
    {"i, then i = i + 1, then i: the first covers both",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3)));
         q.q2(1, OPC_IOP2, OPB_ADD, I(3), I(3), K(1));
         c.push_back(check(q, 1, 1, 11, I(3)));
     },
     {"i3+[0..1] first 0", "-"}},
    {"literal index against a literal length",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(q.q2(1, OPC_SIZECHECK, 0, unit(MC_NOT_USE, TP_OBJECT, 0xFFFF), K(0), K(10), EF_CHECK));
         c.push_back(q.q2(1, OPC_SIZECHECK, 0, unit(MC_NOT_USE, TP_OBJECT, 0xFFFF), K(10), K(10), EF_CHECK));
     },
     {"-", "#10"}},
    {"a literal range check becomes its worst literal",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, K(1), -3, 2, true));
         c.push_back(check(q, 1, 2, 11, K(1), -1, 2, true));
     },
     {"#-2", "#3"}},
    {"t = b + 1 checks b + 1",
     [](QMethod &q, std::vector<CattrT> &c) {
         q.q2(1, OPC_IOP2, OPB_ADD, I(5), I(3), K(1));
         c.push_back(check(q, 1, 1, 10, I(5)));
         q.q2(1, OPC_IOP2, OPB_ADD, I(6), I(3), K(1));
         c.push_back(check(q, 1, 1, 11, I(6)));
     },
     {"i5", "-"}},
    {"t = b + 1, then b changes: b + 1 is checked again",
     [](QMethod &q, std::vector<CattrT> &c) {
         q.q2(1, OPC_IOP2, OPB_ADD, I(5), I(3), K(1));
         q.q2(1, OPC_IOP2, OPB_MUL, I(3), I(3), I(4));
         c.push_back(check(q, 1, 1, 10, I(5)));
         q.q2(1, OPC_IOP2, OPB_ADD, I(6), I(3), K(1));
         c.push_back(check(q, 1, 1, 11, I(6)));
     },
     {"i5", "i6"}},
    {"the midpoint of two checked indexes",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3)));
         q.q0(1, OPC_VINVOKE);
         QUAD(q.code[1].back()).tag_opc = (uint16_t)(UD_NOOPRND);
         c.push_back(check(q, 1, 1, 11, I(4)));
         q.q2(1, OPC_IOP2, OPB_ADD, I(5), I(3), I(4));
         q.q2(1, OPC_IOP2, OPB_DIV, I(6), I(5), K(2));
         c.push_back(check(q, 1, 1, 12, I(6)));
     },
     {"i3", "i4", "-"}},
    {"no midpoint when a summand is known only one past itself",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3), 1, 1, true));   // proves i3 + 1, so i3 may be -1
         q.q0(1, OPC_VINVOKE);
         QUAD(q.code[1].back()).tag_opc = (uint16_t)(UD_NOOPRND);
         c.push_back(check(q, 1, 1, 11, I(4)));
         q.q2(1, OPC_IOP2, OPB_ADD, I(5), I(3), I(4));
         q.q2(1, OPC_IOP2, OPB_DIV, I(6), I(5), K(2));
         c.push_back(check(q, 1, 1, 12, I(6)));
     },
     {"i3+[1..1]", "i4", "i6"}},
    {"no midpoint when a summand changed after the sum",
     [](QMethod &q, std::vector<CattrT> &c) {
         c.push_back(check(q, 1, 1, 10, I(3)));
         q.q0(1, OPC_VINVOKE);
         QUAD(q.code[1].back()).tag_opc = (uint16_t)(UD_NOOPRND);
         c.push_back(check(q, 1, 1, 11, I(4)));
         q.q2(1, OPC_IOP2, OPB_ADD, I(5), I(3), I(4));
         q.q2(1, OPC_IOP2, OPB_MUL, I(3), I(3), I(4));
         c.push_back(check(q, 1, 1, 13, I(3)));
         q.q2(1, OPC_IOP2, OPB_DIV, I(6), I(5), K(2));
         c.push_back(check(q, 1, 1, 12, I(6)));
     },
     {"i3", "i4", "i3", "i6"}},
};

TEST_F(QuadChecks, InBlockCases)
{
    for (const InBlockCase &k : in_block_cases) {
        SCOPED_TRACE(k.name);
        QMethod q(1, 20);
        std::vector<CattrT> checks;
        k.build(q, checks);
        q.q0(1, OPC_OTHER);   // return
        q.finish();
        ready(q, {1});
        EXPECT_EQ(dataflow_Q_arraycheck(&q.m, &q.dfa), 0);
        std::vector<std::string> got;
        for (CattrT c : checks)
            got.push_back(what(c));
        EXPECT_EQ(got, k.expected);
        EXPECT_FALSE(q.dfa.dfa_attr & DFA_BIG_ROOM_USED);
        EXPECT_EQ(q.m.nlocals, 20) << "nothing was placed";
    }
}

TEST_F(QuadChecks, NothingToDoIsRemembered)
{
    QMethod q(1, 8);
    check(q, 1, 1, 5, I(3));
    q.q0(1, OPC_OTHER);
    q.finish();
    ready(q, {});   // no block marked: nothing is looked at
    EXPECT_EQ(dataflow_Q_arraycheck(&q.m, &q.dfa), 0);
    EXPECT_TRUE(q.m.method_attrib & 0x10u);
}

// A branch whose two successors both check a[i] first: the check goes to the branching block,
// behind a length loaded into a new local, and the two go. With one arm checking, nothing moves.
// The same with the branching block heading a loop whose body steps i.
TEST_F(QuadChecks, PlacementInABranchingBlockAndALoopHeader)
{
    for (int shape = 0; shape < 3; shape++) {
        SCOPED_TRACE(shape == 0 ? "diamond" : shape == 1 ? "one arm" : "loop header");
        // 1: branch on I4 to 2 or 3; 2 and 3 check A1[I3]; both go to 4 (the loop: 2 steps I3
        // and jumps back to 1, 3 leaves).
        QMethod q(4, 12);
        q.q2(1, OPC_ICMP2, 0, NONE(), I(4), K(0));
        CattrT left = check(q, 2, 1, 8, I(3));
        q.q1(2, OPC_IMOVE, 0, I(5), I(8));
        if (shape == 2)
            q.q2(2, OPC_IOP2, OPB_ADD, I(3), I(3), K(1));
        CattrT right = nullptr;
        if (shape != 1)
            right = check(q, 3, 1, 9, I(3));
        q.q1(3, OPC_IMOVE, 0, I(6), I(4));
        q.q0(4, OPC_OTHER);
        q.edges(1, {2, 3});
        q.edges(2, {BBidxT(shape == 2 ? 1 : 4)});
        q.edges(3, {4});
        q.finish();
        ready(q, {2, 3});
        EXPECT_EQ(dataflow_Q_arraycheck(&q.m, &q.dfa), 0);
        const BBattrT *head = q.m.bb_table[1];
        if (shape == 1) {
            EXPECT_EQ(head->n_code, 1u);
            EXPECT_EQ(what(left), "i3");
            EXPECT_EQ(q.m.nlocals, 12);
            continue;
        }
        EXPECT_EQ(what(left), "-");
        EXPECT_EQ(what(right), "-");
        ASSERT_EQ(head->n_code, 3u);
        CattrT len = head->ca_table[0], chk = head->ca_table[1];
        EXPECT_EQ(q.m.nlocals, 13) << "one new local for the length";
        EXPECT_EQ(Get_OPC(len), (unsigned)OPC_ARRAYLENGTH);
        EXPECT_EQ(GET_DEST(len), 12);
        EXPECT_EQ(GET_SRC1(len), 1);
        EXPECT_TRUE(Get_ALL_EXCEPTION_FREE(len));
        EXPECT_EQ(what(chk), "i3");
        EXPECT_EQ(GET_SRC2(chk), 12);
        EXPECT_FALSE(Get_ALL_EXCEPTION_FREE(chk));
        EXPECT_EQ(Get_OPC(head->ca_table[2]), (unsigned)OPC_ICMP2);
        EXPECT_TRUE(q.dfa.dfa_attr & DFA_COPYPROPA_WANTED);
    }
}

// A check in a try region is kept where it is: the arms of a branch inside a try region are not
// merged into the branching block.
TEST_F(QuadChecks, NoPlacementInsideATryRegion)
{
    QMethod q(4, 12);
    q.q2(1, OPC_ICMP2, 0, NONE(), I(4), K(0));
    CattrT left = check(q, 2, 1, 8, I(3));
    CattrT right = check(q, 3, 1, 9, I(3));
    q.q0(4, OPC_OTHER);
    q.edges(1, {2, 3});
    q.edges(2, {4});
    q.edges(3, {4});
    q.finish();
    for (int b = 1; b <= 3; b++)
        q.table[b]->attr |= BBATTR_IN_TRY;
    ready(q, {2, 3});
    EXPECT_EQ(dataflow_Q_arraycheck(&q.m, &q.dfa), 0);
    EXPECT_EQ(what(left), "i3");
    EXPECT_EQ(what(right), "i3");
    EXPECT_EQ(q.m.bb_table[1]->n_code, 1u);
}

// 65 arrays each checked twice with one index: 64 get numbers (from the highest local down) and
// lose their second check; the lowest-numbered array keeps both.
TEST_F(QuadChecks, SixtyFiveArrays)
{
    const int n = 65, idx = 70;
    QMethod q(1, 300);
    std::vector<std::pair<CattrT, CattrT>> checks;
    for (int k = 0; k < n; k++) {
        CattrT a = check(q, 1, 1 + k, 100 + 2 * k, I(idx));
        CattrT b = check(q, 1, 1 + k, 101 + 2 * k, I(idx));
        checks.push_back({a, b});
    }
    q.q0(1, OPC_OTHER);
    q.finish();
    ready(q, {1});
    EXPECT_EQ(dataflow_Q_arraycheck(&q.m, &q.dfa), 0);
    for (int k = 0; k < n; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(what(checks[(size_t)k].first), "i70");
        EXPECT_EQ(what(checks[(size_t)k].second), k == 0 ? "i70" : "-");
    }
}

// ---------------------------------------------------------------------------------------
// Class-initialisation checks

CattrT clsinit(QMethod &q, int b, ClassClass *cb)
{
    CattrT c = q.q0(b, OPC_CLSINIT);
    QUAD(c).imm.ptr = cb;
    QUAD(c).tag_opc = 0;   // may throw
    return c;
}

void ready_clsinit(QMethod &q)
{
    q.m.wsid_dataflow = jit_wmem_init(0, FALSE);
    q.m.method_attrib2 |= 0x1u;
}

TEST_F(QuadChecks, ClassInitialisationInADiamond)
{
    static ClassClass c{};
    for (bool both : {true, false}) {
        SCOPED_TRACE(both ? "both arms" : "one arm");
        QMethod q(4, 4);
        CattrT self = clsinit(q, 1, q.mb.member.clazz);
        q.q2(1, OPC_ICMP2, 0, NONE(), I(1), K(0));
        CattrT left = clsinit(q, 2, &c);
        CattrT left2 = clsinit(q, 2, &c);
        CattrT right = both ? clsinit(q, 3, &c) : q.q0(3, OPC_OTHER);
        CattrT join = clsinit(q, 4, &c);
        q.edges(1, {2, 3});
        q.edges(2, {4});
        q.edges(3, {4});
        q.finish();
        ready_clsinit(q);
        EXPECT_EQ(dataflow_Q_clsinitialize(&q.m, &q.dfa), 0);
        EXPECT_TRUE(Get_REMOVED(self)) << "the method's own class is initialised";
        EXPECT_FALSE(Get_REMOVED(left));
        EXPECT_TRUE(Get_REMOVED(left2));
        if (both) {
            EXPECT_FALSE(Get_REMOVED(right));
        }
        EXPECT_EQ(Get_REMOVED(join), both);
        EXPECT_FALSE(q.dfa.dfa_attr & DFA_BIG_ROOM_USED);
    }
}

// One block initialising 128 classes twice each: with the method's own class that makes 129
// facts, and the last class gets none, so both of its checks stay.
TEST_F(QuadChecks, TheHundredAndTwentyNinthClassFact)
{
    static ClassClass classes[128]{};
    QMethod q(1, 4);
    std::vector<std::pair<CattrT, CattrT>> checks;
    for (auto &c : classes)
        checks.push_back({clsinit(q, 1, &c), clsinit(q, 1, &c)});
    q.q0(1, OPC_OTHER);
    q.finish();
    ready_clsinit(q);
    EXPECT_EQ(dataflow_Q_clsinitialize(&q.m, &q.dfa), 0);
    for (size_t k = 0; k < checks.size(); k++) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(Get_REMOVED(checks[k].first));
        EXPECT_EQ(Get_REMOVED(checks[k].second), k < 127);
    }
}

// Past 64 facts the sets grow to two words in the middle of the walk; a join after that still
// sees what both arms initialised.
TEST_F(QuadChecks, ClassFactsBeyondSixtyFourAcrossAJoin)
{
    static ClassClass classes[80]{};
    QMethod q(4, 4);
    for (auto &c : classes)
        clsinit(q, 1, &c);
    q.q2(1, OPC_ICMP2, 0, NONE(), I(1), K(0));
    CattrT l = clsinit(q, 2, &classes[79]);
    CattrT r = clsinit(q, 3, &classes[70]);
    CattrT j1 = clsinit(q, 4, &classes[79]);
    CattrT j2 = clsinit(q, 4, &classes[3]);
    q.edges(1, {2, 3});
    q.edges(2, {4});
    q.edges(3, {4});
    q.finish();
    ready_clsinit(q);
    EXPECT_EQ(dataflow_Q_clsinitialize(&q.m, &q.dfa), 0);
    EXPECT_TRUE(Get_REMOVED(l));
    EXPECT_TRUE(Get_REMOVED(r));
    EXPECT_TRUE(Get_REMOVED(j1));
    EXPECT_TRUE(Get_REMOVED(j2));
}

TEST_F(QuadChecks, NoClassInitialisationQuadsNoWork)
{
    static ClassClass c{};
    QMethod q(1, 4);
    CattrT a = clsinit(q, 1, &c);
    CattrT b = clsinit(q, 1, &c);
    q.q0(1, OPC_OTHER);
    q.finish();
    q.m.wsid_dataflow = jit_wmem_init(0, FALSE);   // method_attrib2 bit 0 clear
    EXPECT_EQ(dataflow_Q_clsinitialize(&q.m, &q.dfa), 0);
    EXPECT_FALSE(Get_REMOVED(a));
    EXPECT_FALSE(Get_REMOVED(b));
}

} // namespace
