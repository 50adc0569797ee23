// Constant folding and compare resolution on quadruples made by hand: a table of cases worked
// out from the Java rules, and the typed folding helpers against the results a Java runtime
// printed for operand pairs of every operation (fold/fold_oracle.txt, made once by
// fold/FoldOracle.java; where Java's result is NaN, infinite, denormal or -0.0 the helpers must
// refuse).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "dfQ_copypropa.h"
#include "jit_bcopt.h"
#include "qmethod.h"
#include "quad_fixture.h"

using namespace qtest;

namespace {

data_unit FT(unsigned type) { return unit(MC_IdxLITERAL, type, 0xFFFF); }   // a table constant operand
data_unit D(int v) { return unit(MC_LOCAL, TP_DOUBLE, v); }

class Fold : public QuadTest {};

// One quadruple alone in block 1 of a method of two blocks (the second the fall-through).
struct One {
    QMethod q{2, 8};
    CattrT ca = nullptr;
    explicit One(std::function<CattrT(QMethod &)> make)
    {
        ca = make(q);
        q.finish();
    }
    bool fold(int t1, intptr_t d1, int t2 = 0, intptr_t d2 = 0)
    {
        int chg = 0;
        return CalculateConst(&q.m, nullptr, q.m.bb_table[1], &q.m.bb_table[1]->ca_table[0], t1, d1, t2, d2, &chg);
    }
    std::string line() { return dump_line(q.m.bb_table[1]->ca_table[0]); }
};

intptr_t addr(const void *p) { return reinterpret_cast<intptr_t>(p); }

float f_of(uint32_t bits) { float f; memcpy(&f, &bits, 4); return f; }
double d_of(uint64_t bits) { double d; memcpy(&d, &bits, 8); return d; }

// ---------------------------------------------------------------------------------------
// The table

struct Case {
    const char *what;
    std::function<CattrT(QMethod &)> make;
    int t1;
    intptr_t d1;
    int t2;
    intptr_t d2;
    const char *expected;
};

TEST_F(Fold, IntCasesAndCanonicalForms)
{
    const Case cases[] = {
        {"MIN / -1 stays (divisor known nonzero)", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_DIV, I(1), I(2), I(3), 0); },
         tag_constant, INT32_MIN, tag_constant, -1, "IOP2/12 I1 <- I2, I3  ef=F"},
        {"x / 0 stays and may throw", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_DIV, I(1), I(2), K(0), 0); },
         tag_local, 2, tag_constant, 0, "IOP2/12 I1 <- I2, I#0  ef=0"},
        {"7 % 0 stays", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_REM, I(1), K(7), K(0), 0); },
         tag_constant, 7, tag_constant, 0, "IOP2/13 I1 <- I#7, I#0  ef=0"},
        {"x % 1 is 0", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_REM, I(1), I(2), K(1), 0); },
         tag_local, 2, tag_constant, 1, "IMOVE I1 <- I#0  ef=F t2=0008 imm=00000000"},
        {"x / 1 is x", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_DIV, I(1), I(2), K(1), 0); },
         tag_local, 2, tag_constant, 1, "IMOVE I1 <- I2  ef=F"},
        {"x - 5 is x + -5", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_SUB, I(1), I(2), K(5)); },
         tag_local, 2, tag_constant, 5, "IOP2/1 I1 <- I2, I#-5  ef=F"},
        {"x - -5 is x + 5", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_SUB, I(1), I(2), K(-5)); },
         tag_local, 2, tag_constant, -5, "IOP2/1 I1 <- I2, I#5  ef=F"},
        {"3 + x is x + 3", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_ADD, I(1), K(3), I(2)); },
         tag_constant, 3, tag_local, 2, "IOP2/1 I1 <- I2, I#3  ef=F"},
        {"x5 * x2 is x2 * x5", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_MUL, I(1), I(5), I(2)); },
         tag_local, 5, tag_local, 2, "IOP2/3 I1 <- I2, I5  ef=F"},
        {"300 * 250 is 75000 through the immediate", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_MUL, I(1), K(300), K(250)); },
         tag_constant, 300, tag_constant, 250, "IMOVE I1 <- I#imm  ef=F t2=0008 imm=000124F8"},
        {"2 - 7 is -5", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_SUB, I(1), K(2), K(7)); },
         tag_constant, 2, tag_constant, 7, "IMOVE I1 <- I#-5  ef=F t2=0008 imm=FFFFFFFB"},
        {"-70000 through the immediate", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_SUB, I(1), K(0), I(3)); },
         tag_constant, 0, tag_constant, 70000, "IMOVE I1 <- I#imm  ef=F t2=0008 imm=FFFEEE90"},
        {"shift count masked", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_SHL, I(1), K(1), K(33)); },
         tag_constant, 1, tag_constant, 33, "IMOVE I1 <- I#2  ef=F t2=0008 imm=00000002"},
        {"x << 32 is x", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_SHL, I(1), I(2), K(32)); },
         tag_local, 2, tag_constant, 32, "IMOVE I1 <- I2  ef=F"},
        {"x * 0 is 0", [](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_MUL, I(1), K(0), I(2)); },
         tag_constant, 0, tag_local, 2, "IMOVE I1 <- I#0  ef=F t2=0008 imm=00000000"},
        {"instanceof null is 0", [](QMethod &q) { return q.q1(1, OPC_INSTANCEOF, 0, I(1), unit(MC_POS_LITERAL, TP_OBJECT, 0)); },
         tag_constant, 0, 0, 0, "IMOVE I1 <- I#0  ef=F t2=0008 imm=00000000"},
        {"instanceof null of an unresolved class stays",
         [](QMethod &q) {
             CattrT ca = q.q1(1, OPC_INSTANCEOF, 0, I(1), unit(MC_POS_LITERAL, TP_OBJECT, 0));
             ca->attr |= CATTR_UNRESOLVED;
             return ca;
         },
         tag_constant, 0, 0, 0, "INSTANCEOF I1 <- A#0  ef=F"},
        {"checkcast of null goes", [](QMethod &q) { return q.q1(1, OPC_CHECKCAST, 0, NONE(), unit(MC_POS_LITERAL, TP_OBJECT, 0)); },
         tag_constant, 0, 0, 0, "removed"},
        {"lcmp of a value with itself", [](QMethod &q) { return q.q2(1, OPC_LCMP, 0, I(1), Lg(2), Lg(2)); },
         tag_local, 2, tag_local, 2, "IMOVE I1 <- I#0  ef=F t2=0008 imm=00000000"},
        {"F2L of the literal 5", [](QMethod &q) { return q.q1(1, OPC_F2L, 0, Lg(1), unit(MC_POS_LITERAL, TP_FLOAT, 5)); },
         tag_constant, 5, 0, 0, "LMOVE L1 <- I#5  ef=F"},
        {"conditional move of one candidate",
         [](QMethod &q) { return q.list(1, OPC_ICMOVE_I, 4, I(1), {I(2), I(3), I(4), I(4)}); }, 0, 0, 0, 0,
         "IMOVE I1 <- I4  ef=F"},
    };
    for (const Case &c : cases) {
        One o(c.make);
        if (Get_UD_MULTIPLEOPRND(o.ca))
            CalculateConstOplist(&o.q.m, nullptr, o.q.m.bb_table[1], &o.q.m.bb_table[1]->ca_table[0]);
        else
            EXPECT_FALSE(o.fold(c.t1, c.d1, c.t2, c.d2)) << c.what;
        EXPECT_EQ(o.line(), c.expected) << c.what;
    }
}

// Conversions and floating operations of table constants: the folded value read back.
TEST_F(Fold, ConversionsAndFloatingCases)
{
    struct Conv {
        int opc;
        int idx1;
        unsigned src_type;
        double value;   // the table constant (stored as the source type)
        bool folds;
        double expected;
    };
    const Conv convs[] = {
        {OPC_D2I, 0, TP_DOUBLE, 3.9, true, 3},          {OPC_D2I, 0, TP_DOUBLE, -3.9, true, -3},
        {OPC_D2I, 0, TP_DOUBLE, 1e10, true, 2147483647}, {OPC_D2I, 0, TP_DOUBLE, -1e10, true, -2147483648.0},
        {OPC_D2I, 0, TP_DOUBLE, 2147483520.0, true, 2147483520.0},
        {OPC_D2I, 0, TP_DOUBLE, NAN, false, 0},         {OPC_D2I, 0, TP_DOUBLE, INFINITY, false, 0},
        {OPC_D2I, 0, TP_DOUBLE, -0.0, false, 0},        {OPC_F2I, 0, TP_FLOAT, 1e10, true, 2147483647},
        {OPC_F2I, 7, TP_FLOAT, -1e10, true, -2147483648.0}, {OPC_F2I, 0, TP_FLOAT, 3.9, false, 0},
        {OPC_F2I, 40, TP_FLOAT, 3.9, true, 3},          {OPC_F2L, 0, TP_FLOAT, 5.0, false, 0},
        {OPC_D2L, 0, TP_DOUBLE, 5.0, false, 0},
    };
    for (const Conv &c : convs) {
        float f = (float)c.value;
        double d = c.value;
        One o([&](QMethod &q) {
            unsigned dt = c.opc == OPC_F2L || c.opc == OPC_D2L ? TP_LONG : TP_INT;
            return q.q1(1, c.opc, c.idx1, unit(MC_LOCAL, dt, 1), FT(c.src_type));
        });
        const void *p = c.src_type == TP_FLOAT ? (const void *)&f : (const void *)&d;
        o.fold(tag_constant_addr, addr(p));
        CattrT ca = o.q.m.bb_table[1]->ca_table[0];
        if (!c.folds) {
            EXPECT_EQ(Get_OPC(ca), (uint32_t)c.opc) << c.opc << " " << c.value;
            continue;
        }
        ASSERT_EQ(Get_OPC(ca), (uint32_t)OPC_IMOVE) << c.opc << " " << c.value;
        EXPECT_EQ((int32_t)QUAD(ca).imm.imm32, (int32_t)c.expected) << c.opc << " " << c.value;
    }

    // x / 4.0f is x * 0.25f through the compiler's own constants; x / 3.0f stays.
    float four = 4.0f, three = 3.0f;
    One div4([](QMethod &q) { return q.q2(1, OPC_FOP2, OPB_DIV, F(1), F(2), FT(TP_FLOAT)); });
    QUAD(div4.ca).imm.ptr = &four;
    QUAD(div4.ca).tag_opc2 = TAG_OPC2_IMM_OPERAND;
    div4.fold(tag_local, 2, tag_constant_addr, addr(&four));
    EXPECT_EQ(div4.line().substr(0, 29), "FOP2/3 F1 <- F2, F#imm*  ef=F");
    EXPECT_EQ(*static_cast<float *>(QUAD(div4.ca).imm.ptr), 0.25f);
    One div3([](QMethod &q) { return q.q2(1, OPC_FOP2, OPB_DIV, F(1), F(2), FT(TP_FLOAT)); });
    QUAD(div3.ca).imm.ptr = &three;
    QUAD(div3.ca).tag_opc2 = TAG_OPC2_IMM_OPERAND;
    div3.fold(tag_local, 2, tag_constant_addr, addr(&three));
    EXPECT_EQ(div3.line().substr(0, 28), "FOP2/12 F1 <- F2, F#imm  ef=");
    // 2.0f * x is x + x; -1.0 * x (double) is NEG x; 1.0 * x a move.
    One twice([](QMethod &q) { return q.q2(1, OPC_FOP2, OPB_MUL, F(1), unit(MC_POS_LITERAL, TP_FLOAT, 2), F(2)); });
    twice.fold(tag_constant, 2, tag_local, 2);
    EXPECT_EQ(twice.line(), "FOP2/1 F1 <- F2, F2  ef=F");
    double minus_one = -1.0;
    One neg([](QMethod &q) { return q.q2(1, OPC_DOP2, OPB_MUL, D(1), FT(TP_DOUBLE), D(2)); });
    neg.fold(tag_constant_addr, addr(&minus_one), tag_local, 2);
    EXPECT_EQ(neg.line().substr(0, 25), "DOP1/22 D1 <- D2  ef=F");
    One once([](QMethod &q) { return q.q2(1, OPC_DOP2, OPB_MUL, D(1), D(2), unit(MC_POS_LITERAL, TP_DOUBLE, 1)); });
    once.fold(tag_local, 2, tag_constant, 1);
    EXPECT_EQ(once.line(), "DMOVE D1 <- D2  ef=F");

    // 0.1f + 0.2f rounds once to the float 0.3f; 0.0 * -1.0 (-0.0) and an overflow are refused.
    float a = 0.1f, b = 0.2f;
    One sum([](QMethod &q) { return q.q2(1, OPC_FOP2, OPB_ADD, F(1), FT(TP_FLOAT), FT(TP_FLOAT)); });
    sum.fold(tag_constant_addr, addr(&a), tag_constant_addr, addr(&b));
    ASSERT_EQ(Get_OPC(sum.ca), (uint32_t)OPC_FMOVE);
    EXPECT_EQ(F2HEX(*static_cast<float *>(QUAD(sum.ca).imm.ptr)), 0x3E99999Au);
    One negzero([](QMethod &q) { return q.q2(1, OPC_DOP2, OPB_MUL, D(1), unit(MC_POS_LITERAL, TP_DOUBLE, 0), FT(TP_DOUBLE)); });
    negzero.fold(tag_constant, 0, tag_constant_addr, addr(&minus_one));
    EXPECT_EQ(Get_OPC(negzero.ca), (uint32_t)OPC_DOP2);
    float big = 3e38f, ten = 10.0f;
    One over([](QMethod &q) { return q.q2(1, OPC_FOP2, OPB_MUL, F(1), FT(TP_FLOAT), FT(TP_FLOAT)); });
    over.fold(tag_constant_addr, addr(&big), tag_constant_addr, addr(&ten));
    EXPECT_EQ(Get_OPC(over.ca), (uint32_t)OPC_FOP2);

    // A long result 2^40 is entered in the compiler's own constants.
    int64_t two40 = int64_t{1} << 40, one = 1;
    One shl([](QMethod &q) { return q.q2(1, OPC_LSHIFT, OPB_SHL, Lg(1), FT(TP_LONG), K(40)); });
    shl.fold(tag_constant_addr, addr(&one), tag_constant, 40);
    EXPECT_EQ(shl.line().substr(0, 24), "LMOVE L1 <- L#imm*  ef=F");
    EXPECT_EQ(*static_cast<int64_t *>(QUAD(shl.ca).imm.ptr), two40);
    EXPECT_EQ(SearchConstTable(&shl.q.m, &shl.q.m.const_table.new_, 5, reinterpret_cast<uint32_t *>(&two40)),
              QUAD(shl.ca).imm.ptr);
}

// ---------------------------------------------------------------------------------------
// Decided branches and switches: the block keeps one successor, the other loses an arc.

struct Branch {
    QMethod q{3, 8};
    CattrT br = nullptr;
    // Block 1 branches to block 3 (the target) or falls into block 2.
    Branch(int opc, int cond, data_unit a, data_unit b, unsigned shape)
    {
        br = q.add(1, opc, cond, NONE(), a, b, shape);
        br->e.ext_attr = 3;
        q.q1(2, OPC_IMOVE, 0, I(1), K(1));
        q.q1(3, OPC_IMOVE, 0, I(1), K(2));
        q.edges(1, {2, 3});
        q.finish();
    }
    BBattrT *bb(int b) { return q.m.bb_table[b]; }
    CattrT *slot() { return &bb(1)->ca_table[0]; }
};

TEST_F(Fold, CompareResolution)
{
    struct BCase {
        const char *what;
        int opc, cond;
        int32_t a, b;
        bool one_operand;
        bool resolved, taken;
    };
    const BCase cases[] = {
        {"!= 0 on 0: falls through", OPC_ICMP1, JMP_NE, 0, 0, true, true, false},
        {"3 < 5: taken", OPC_ICMP2, JMP_LT, 3, 5, false, true, true},
        {"-1 below 1 (unsigned): not taken", OPC_ICMP2, 10, -1, 1, false, true, false},
        {"unknown condition code", OPC_ICMP2, 12, 1, 1, false, false, false},
    };
    for (const BCase &c : cases) {
        Branch t(c.opc, c.cond, I(1), c.one_operand ? NONE() : I(2), c.one_operand ? UD_SINGLEOPRND : UD_DOUBLEOPRND);
        const int32_t preds2 = t.bb(2)->n_bwd_entry, preds3 = t.bb(3)->n_bwd_entry;
        bool r = ResolveCompareConst(&t.q.m, t.bb(1), t.slot(), &c.a, c.one_operand ? nullptr : &c.b);
        EXPECT_EQ(r, c.resolved) << c.what;
        if (!c.resolved) {
            EXPECT_EQ(t.bb(1)->n_fwd_entry, 2) << c.what;
            continue;
        }
        ASSERT_EQ(t.bb(1)->n_fwd_entry, 1) << c.what;
        EXPECT_EQ(t.bb(1)->fwd_entry[0], c.taken ? 3 : 2) << c.what;
        EXPECT_EQ(t.bb(2)->n_bwd_entry, preds2 - (c.taken ? 1 : 0)) << c.what;
        EXPECT_EQ(t.bb(3)->n_bwd_entry, preds3 - (c.taken ? 0 : 1)) << c.what;
        CattrT ca = *t.slot();
        if (c.taken) {
            EXPECT_EQ(Get_OPC(ca), (uint32_t)OPC_GOTO) << c.what;
            EXPECT_EQ(ca->e.ext_attr, 3u) << c.what;
        } else {
            EXPECT_TRUE(Get_REMOVED(ca)) << c.what;
        }
    }

    // A target that is also the fall-through: one arc goes.
    Branch same(OPC_ICMP2, JMP_EQ, I(1), I(2), UD_DOUBLEOPRND);
    same.bb(1)->fwd_entry[1] = 2;
    same.br->e.ext_attr = 2;
    same.bb(2)->n_bwd_entry = 2;
    same.bb(3)->n_bwd_entry = 0;
    int32_t one = 1;
    ASSERT_TRUE(ResolveCompareConst(&same.q.m, same.bb(1), same.slot(), &one, &one));
    EXPECT_EQ(same.bb(2)->n_bwd_entry, 1);

    // Floating compares with NaN or -0.0 stay; long -1 < 2^32 is taken.
    float fnan = NAN, fone = 1.0f;
    Branch fl(OPC_FCMP_BRANCH, JMP_LT, FT(TP_FLOAT), FT(TP_FLOAT), UD_DOUBLEOPRND);
    EXPECT_FALSE(ResolveCompareConstAddr(&fl.q.m, fl.bb(1), fl.slot(), tag_constant_addr, addr(&fone), tag_constant_addr, addr(&fnan)));
    double dzero = -0.0;
    Branch dl(OPC_DCMP_BRANCH, JMP_LE, FT(TP_DOUBLE), FT(TP_DOUBLE), UD_DOUBLEOPRND);
    EXPECT_FALSE(ResolveCompareConstAddr(&dl.q.m, dl.bb(1), dl.slot(), tag_constant_addr, addr(&dzero), tag_constant, 1));
    int64_t two32 = int64_t{1} << 32;
    Branch lg(OPC_LCMP_BRANCH, JMP_LT, Lg(1), FT(TP_LONG), UD_DOUBLEOPRND);
    ASSERT_TRUE(ResolveCompareConstAddr(&lg.q.m, lg.bb(1), lg.slot(), tag_constant, -1, tag_constant_addr, addr(&two32)));
    EXPECT_EQ(lg.bb(1)->fwd_entry[0], 3);

    // The remaining successor of a block that is not rare loses its rare mark; a rare block's
    // successor keeps it.
    Branch rare(OPC_ICMP1, JMP_EQ, I(1), NONE(), UD_SINGLEOPRND);
    rare.bb(3)->ext_attr |= BBEXT_RARE_PATH;
    rare.bb(1)->ext_attr |= BBEXT_RARE_PATH;
    int32_t zero = 0;
    ASSERT_TRUE(ResolveCompareConst(&rare.q.m, rare.bb(1), rare.slot(), &zero, nullptr));
    EXPECT_TRUE(rare.bb(3)->ext_attr & BBEXT_RARE_PATH);
    Branch plain(OPC_ICMP1, JMP_EQ, I(1), NONE(), UD_SINGLEOPRND);
    plain.bb(3)->ext_attr |= BBEXT_RARE_PATH;
    ASSERT_TRUE(ResolveCompareConst(&plain.q.m, plain.bb(1), plain.slot(), &zero, nullptr));
    EXPECT_FALSE(plain.bb(3)->ext_attr & BBEXT_RARE_PATH);
}

// A switch on a constant keeps one successor: successor 0 is the default, case k of a table switch
// is successor k - low + 1 (the order the front end builds and the code generator reads).
TEST_F(Fold, SwitchOnAConstant)
{
    auto be = [](uint8_t *p, int32_t v) {
        p[0] = (uint8_t)(v >> 24), p[1] = (uint8_t)(v >> 16), p[2] = (uint8_t)(v >> 8), p[3] = (uint8_t)v;
    };
    // lookupswitch data: default, npairs, then (match, offset) pairs.
    uint8_t lookup[8 + 3 * 8] = {};
    be(lookup + 4, 3);
    for (int k = 0; k < 3; k++)
        be(lookup + 8 + 8 * k, 1 + 4 * k);
    struct SCase {
        int kind;
        int32_t key;
        int expected;   // the successor index kept
    };
    const SCase cases[] = {{SWITCH_OP_TABLE, 7, 3}, {SWITCH_OP_TABLE, 11, 0}, {SWITCH_OP_TABLE, 5, 1},
                           {SWITCH_OP_TABLE, 4, 0}, {SWITCH_OP_LOOKUP, 5, 2}, {SWITCH_OP_LOOKUP, 6, 0},
                           {SWITCH_OP_LOOKUP, 9, 3}, {SWITCH_OP_LOOKUP, 0, 0}};
    for (const SCase &c : cases) {
        const int n = c.kind == SWITCH_OP_TABLE ? 7 : 4;   // successors, default first
        QMethod q(n + 1, 4);
        CattrT sw = q.q1(1, OPC_SWITCH, c.kind, NONE(), I(0));
        if (c.kind == SWITCH_OP_TABLE) {
            sw->e.minval = 5;
            sw->ext_attr2 = 10;
        } else {
            sw->e.ext_attr = 3;
            sw->ext_attr2 = reinterpret_cast<uintptr_t>(lookup);
        }
        std::vector<BBidxT> succ;
        for (int k = 0; k < n; k++) {
            succ.push_back((BBidxT)(k + 2));
            q.q1(k + 2, OPC_IMOVE, 0, I(1), K(k));
        }
        q.edges(1, succ);
        q.finish();
        std::vector<int32_t> preds;
        for (int k = 0; k < n; k++)
            preds.push_back(q.m.bb_table[k + 2]->n_bwd_entry);
        int chg = 0;
        CalculateConst(&q.m, nullptr, q.m.bb_table[1], &q.m.bb_table[1]->ca_table[0], tag_constant, c.key, 0, 0, &chg);
        ASSERT_EQ(q.m.bb_table[1]->n_fwd_entry, 1) << c.kind << " " << c.key;
        EXPECT_EQ(q.m.bb_table[1]->fwd_entry[0], c.expected + 2) << c.kind << " " << c.key;
        EXPECT_EQ(Get_OPC(q.m.bb_table[1]->ca_table[0]), (uint32_t)OPC_GOTO);
        EXPECT_EQ(q.m.bb_table[1]->ca_table[0]->e.ext_attr, (uintptr_t)(c.expected + 2));
        for (int k = 0; k < n; k++)
            EXPECT_EQ(q.m.bb_table[k + 2]->n_bwd_entry, preds[k] - (k == c.expected ? 0 : 1)) << c.kind << " " << c.key;
    }
}

TEST_F(Fold, NothingChangesWhenSwitchedOff)
{
    const int saved = copypropa::disable_calc_const;
    copypropa::disable_calc_const = 1;
    One o([](QMethod &q) { return q.q2(1, OPC_IOP2, OPB_ADD, I(1), K(2), K(3)); });
    o.fold(tag_constant, 2, tag_constant, 3);
    copypropa::disable_calc_const = saved;
    EXPECT_EQ(o.line(), "IOP2/1 I1 <- I#2, I#3  ef=F");
}

// ---------------------------------------------------------------------------------------
// The helpers against the Java runtime's results

struct OracleLine {
    std::string op;
    uint64_t a, b;
    bool throws;
    uint64_t r;
};

std::vector<OracleLine> read_oracle()
{
    std::ifstream in(FOLD_ORACLE);
    std::vector<OracleLine> lines;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream s(text);
        OracleLine l;
        std::string a, b, r;
        s >> l.op >> a >> b >> r;
        l.a = std::stoull(a, nullptr, 16);
        l.b = std::stoull(b, nullptr, 16);
        l.throws = r == "x";
        l.r = l.throws ? 0 : std::stoull(r, nullptr, 16);
        lines.push_back(l);
    }
    return lines;
}

template <typename T>
bool usable(T v)
{
    return std::fpclassify(v) == FP_NORMAL || (v == 0 && !std::signbit(v));
}

// Distance in units of the last place between two finite doubles of the same sign.
int64_t ulps(double x, double y)
{
    int64_t a, b;
    memcpy(&a, &x, 8);
    memcpy(&b, &y, 8);
    return a > b ? a - b : b - a;
}

TEST_F(Fold, HelpersAgreeWithTheJavaRuntime)
{
    const std::vector<OracleLine> lines = read_oracle();
    ASSERT_GT(lines.size(), 3000u);
    QMethod q(1, 8);
    CattrT ca = q.q2(1, OPC_IOP2, 0, I(1), I(2), I(3));
    q.finish();
    CattrT *slot = &q.m.bb_table[1]->ca_table[0];
    auto op_of = [](const std::string &s) {
        static const std::pair<const char *, int> names[] = {
            {"add", OPB_ADD}, {"sub", OPB_SUB}, {"mul", OPB_MUL}, {"div", OPB_DIV}, {"rem", OPB_REM},
            {"ushr", OPB_USHR}, {"shl", OPB_SHL}, {"shr", OPB_SHR}, {"and", OPB_AND}, {"or", OPB_OR},
            {"xor", OPB_XOR}, {"neg", OPU_NEG}, {"abs", OPU_ABS}, {"sin", 25}, {"cos", 26}, {"tan", 27},
            {"asin", 28}, {"acos", 29}, {"atan", 30}, {"exp", 31}, {"log", 32}, {"sqrt", 33}, {"ceil", 34},
            {"floor", 35}};
        for (auto &n : names)
            if (s == n.first)
                return n.second;
        return 0;
    };
    static const char *const math[] = {"sqrt", "ceil", "floor", "sin", "cos", "tan", "asin", "acos", "atan", "exp", "log"};
    int checked = 0;
    for (const OracleLine &l : lines) {
        SCOPED_TRACE(l.op + " " + std::to_string(l.a) + " " + std::to_string(l.b));
        char kind = l.op[0];
        std::string name = l.op.substr(1);
        for (const char *m : math)
            if (l.op == m)
                kind = 'd', name = l.op;
        const bool through_entry = l.op.find('2') != std::string::npos || name == "neg" || name == "abs" ||
                                   op_of(name) >= 25;
        ca->u.h.idx1 = (uint16_t)op_of(name);
        if (kind == 'i' && !through_entry) {
            int32_t r = 0, a = (int32_t)l.a, b = (int32_t)l.b;
            bool folded = df_calc_op2(&q.m, ca->u.h.idx1, a, b, &r);
            if (folded) {
                EXPECT_FALSE(l.throws);
                EXPECT_EQ((uint32_t)r, (uint32_t)l.r);
            } else {
                EXPECT_TRUE(l.throws || a == INT32_MIN || b == INT32_MIN);
            }
        } else if (kind == 'l' && !through_entry) {
            int64_t a = (int64_t)l.a, b = (int64_t)l.b, r = 0;
            int32_t c = 0;
            bool folded;
            if (name == "cmp")
                folded = df_calc_lcmp2(&q.m, ca, tag_constant_addr, addr(&a), tag_constant_addr, addr(&b), &c), r = c;
            else if (name == "shl" || name == "shr" || name == "ushr")
                folded = df_calc_lop15(&q.m, ca, tag_constant_addr, addr(&a), tag_constant, (int32_t)b, &r);
            else
                folded = df_calc_lop2(&q.m, ca, tag_constant_addr, addr(&a), tag_constant_addr, addr(&b), &r);
            EXPECT_EQ(folded, !l.throws);
            if (folded) {
                EXPECT_EQ((uint64_t)(name == "cmp" ? (uint32_t)r : (uint64_t)r), l.r);
            }
        } else {
            // Conversions and floating operations through the entries, with table constants.
            const bool is_float = kind == 'f' || l.op == "i2f" || l.op == "l2f";
            float fa = f_of((uint32_t)l.a), fb = f_of((uint32_t)l.b);
            double da = d_of(l.a), db = d_of(l.b);
            int64_t la = (int64_t)l.a;
            int32_t ia = (int32_t)l.a;
            const void *pa = kind == 'f' ? (const void *)&fa : kind == 'd' ? (const void *)&da : (const void *)&la;
            const void *pb = kind == 'f' ? (const void *)&fb : (const void *)&db;
            if (name == "add" || name == "sub" || name == "mul" || name == "div") {
                QUAD(ca).source.s.first = FT(is_float ? TP_FLOAT : TP_DOUBLE);
                QUAD(ca).source.s.second = FT(is_float ? TP_FLOAT : TP_DOUBLE);
                if (is_float) {
                    float r;
                    bool folded = df_calc_fop2(&q.m, ca, tag_constant_addr, addr(pa), tag_constant_addr, addr(pb), &r);
                    float jr = f_of((uint32_t)l.r);
                    EXPECT_EQ(folded, usable(fa) && usable(fb) && usable(jr));
                    if (folded) {
                        EXPECT_EQ(F2HEX(r), (uint32_t)l.r);
                    }
                } else {
                    double r;
                    bool folded = df_calc_dop2(&q.m, ca, tag_constant_addr, addr(pa), tag_constant_addr, addr(pb), &r);
                    double jr = d_of(l.r);
                    EXPECT_EQ(folded, usable(da) && usable(db) && usable(jr));
                    if (folded) {
                        EXPECT_EQ(ulps(r, jr), 0);
                    }
                }
                ++checked;
                continue;
            }
            if (name == "cmp") {
                int32_t r;
                QUAD(ca).source.s.first = FT(is_float ? TP_FLOAT : TP_DOUBLE);
                QUAD(ca).source.s.second = FT(is_float ? TP_FLOAT : TP_DOUBLE);
                bool folded = is_float ? df_calc_fcmp2(&q.m, ca, tag_constant_addr, addr(pa), tag_constant_addr, addr(pb), &r)
                                       : df_calc_dcmp2(&q.m, ca, tag_constant_addr, addr(pa), tag_constant_addr, addr(pb), &r);
                EXPECT_EQ(folded, is_float ? usable(fa) && usable(fb) : usable(da) && usable(db));
                if (folded) {
                    EXPECT_EQ((uint32_t)r, (uint32_t)l.r);
                }
                ++checked;
                continue;
            }
            // Through CalculateConst: rebuild the quadruple as the conversion or unary operation.
            int opc = 0;
            unsigned src = kind == 'f' ? TP_FLOAT : kind == 'd' ? TP_DOUBLE : kind == 'l' ? TP_LONG : TP_INT;
            unsigned dst = TP_DOUBLE;
            if (l.op == "f2i") opc = OPC_F2I, dst = TP_INT;
            else if (l.op == "f2d") opc = OPC_F2D;
            else if (l.op == "d2i") opc = OPC_D2I, dst = TP_INT;
            else if (l.op == "d2f") opc = OPC_D2F, dst = TP_FLOAT;
            else if (l.op == "l2f") opc = OPC_L2F, dst = TP_FLOAT;
            else if (l.op == "l2d") opc = OPC_L2D;
            else if (l.op == "i2f") opc = OPC_I2F, dst = TP_FLOAT;
            else if (kind == 'f') opc = OPC_FOP1, dst = TP_FLOAT;
            else opc = OPC_DOP1;
            *ca = codeattribute{};
            ca->attr = (uint32_t)opc;
            ca->u.h.idx1 = (uint16_t)(opc == OPC_F2I ? 40 : op_of(name));
            QUAD(ca).tag_opc = 0xF000 | UD_SINGLEOPRND;
            QUAD(ca).destination = unit(MC_LOCAL, dst, 1);
            QUAD(ca).source.s.first = src == TP_INT ? unit(MC_LOCAL, TP_INT, 2) : FT(src);
            int chg;
            if (src == TP_INT)
                CalculateConst(&q.m, nullptr, q.m.bb_table[1], slot, tag_constant, ia, 0, 0, &chg);
            else
                CalculateConst(&q.m, nullptr, q.m.bb_table[1], slot, tag_constant_addr, addr(pa), 0, 0, &chg);
            ca = *slot;
            const bool input_ok = src == TP_FLOAT    ? usable(fa)
                                  : src == TP_DOUBLE ? usable(da) || (opc == OPC_DOP1 && name == "abs" && da == 0)
                                                     : true;
            bool folded = Get_OPC(ca) != (uint32_t)opc;
            uint64_t got = 0;
            if (folded) {
                const data_unit *s = src1_cattr(ca);
                const bool literal = Is_MC_RAWIMMEDIATE_dunit(s);
                if (dst == TP_INT)
                    got = QUAD(ca).imm.imm32;
                else if (dst == TP_FLOAT)
                    got = literal ? F2HEX((float)data_dunit(s)) : *static_cast<uint32_t *>(QUAD(ca).imm.ptr);
                else if (literal) {
                    double one = data_dunit(s);
                    memcpy(&got, &one, 8);
                } else
                    memcpy(&got, QUAD(ca).imm.ptr, 8);
            }
            if (dst == TP_INT) {
                EXPECT_EQ(folded, input_ok);
                if (folded) {
                    EXPECT_EQ((uint32_t)got, (uint32_t)l.r);
                }
            } else if (opc == OPC_DOP1 && op_of(name) >= 25 && op_of(name) <= 32) {
                const double jr = d_of(l.r);
                EXPECT_EQ(folded, input_ok && usable(jr));
                if (folded) {
                    EXPECT_LE(ulps(d_of(got), jr), 1);
                }
            } else {
                // Java's result; unary operations and the narrowing to float must give a usable
                // value, the other conversions keep what they give.
                const bool keeps_any = opc == OPC_D2F || opc == OPC_L2F || opc == OPC_L2D || opc == OPC_I2F || opc == OPC_F2D;
                const bool result_ok = dst == TP_FLOAT ? usable(f_of((uint32_t)l.r)) : usable(d_of(l.r));
                EXPECT_EQ(folded, input_ok && (keeps_any || result_ok));
                if (folded) {
                    EXPECT_EQ(got, dst == TP_FLOAT ? (uint32_t)l.r : l.r);
                }
            }
            ca = q.m.bb_table[1]->ca_table[0];
            *ca = codeattribute{};
            ca->attr = OPC_IOP2;
        }
        ++checked;
    }
    EXPECT_EQ(checked, (int)lines.size());
}

} // namespace
