// Commoning on methods made by hand in quadruple form: field keys, block weights and values
// worked out by hand, placements on small graphs (a diamond, a loop-invariant load, a loop
// without exits, a preferred path), the rules that keep a load that may fail below what the
// method does first, null checks, and the table of excluded expressions across runs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "dfQ_commoning.h"
#include "jit_bcopt.h"
#include "jit_options.h"
#include "jit_syncopt.h"
#include "qmethod.h"
#include "quad_fixture.h"

using namespace qtest;

namespace {

using Commoning = QuadTest;

void ready(QMethod &q)
{
    q.m.wsid_dataflow = jit_wmem_init(0, FALSE);
    q.mb.member.access = 0;   // an instance method: local 0 is the receiver
}

struct Field {
    ClassClass cb{};
    FieldBlock fb{};
    Field(const char *name, const char *sig, uint32_t offset, uint16_t access = 0)
    {
        cb.name = const_cast<char *>("q/C");
        fb.clazz = &cb;
        fb.name = const_cast<char *>(name);
        fb.signature = const_cast<char *>(sig);
        fb.access = access;
        fb.value = offset;
    }
};

// A field load (may fail unless `ef` says otherwise) or store of `f`.
CattrT getfield(QMethod &q, int b, data_unit d, data_unit obj, Field &f, uint16_t ef = 0xD)
{
    CattrT ca = q.q1(b, OPC_IGETFIELD, 0, d, obj, ef);
    ca->u2.fb = &f.fb;
    return ca;
}
CattrT putstatic(QMethod &q, int b, data_unit v, Field &f)
{
    CattrT ca = q.q1(b, OPC_IPUTSTATIC, 0, NONE(), v);
    ca->u2.fb = &f.fb;
    return ca;
}
CattrT getstatic(QMethod &q, int b, data_unit d, Field &f)
{
    CattrT ca = q.add(b, OPC_IGETSTATIC, 0, d, NONE(), NONE(), UD_NOOPRND);
    ca->u2.fb = &f.fb;
    return ca;
}
// The lines of blocks `from` to `to`, one string.
std::string all_lines(QMethod &q, int from, int to)
{
    std::string all;
    for (int b = from; b <= to; b++)
        for (const std::string &l : q.lines(b))
            all += l + "\n";
    return all;
}

CattrT branch(QMethod &q, int b, data_unit x, data_unit y)
{
    return q.q2(b, OPC_ICMP2, 0, NONE(), x, y);
}

data_unit RET(unsigned type) { return unit(MC_RETURN, type, 0); }

std::string opname(CattrT ca)
{
    std::string s = dump_line(ca);
    return s.substr(0, s.find(' '));
}

// ---------------------------------------------------------------------------------------
// Keys, weights, values

// The key of a field: the string hash of its name and signature folded to 16 bits, the low four
// bits the sub-kind of the signature. "f" "I": H("f") = 13056 ^ 408 = 0x3298, H("I") = 9344 ^ 292
// = 0x25A4, 0x3298 ^ 0x25A4 = 0x173C, sub-kind 1: 0x1731. The others from the same formula
// computed by a separate script.
TEST_F(Commoning, FieldKeys)
{
    Field f("f", "I", 8), count("count", "J", 8), next("next", "Lq/Node;", 8);
    EXPECT_EQ(commoning::field_key(&f.fb), 0x1731);
    EXPECT_EQ(commoning::field_key(&count.fb), 0x87c0);
    EXPECT_EQ(commoning::field_key(&next.fb), 0xddd8);
}

// Weights: 7 per loop level below the block's, one less for the level's entry pad and for a
// one-way exit block, 7 for an invalid loop, divided by 7 on a rare path, at most 16807.
TEST_F(Commoning, BlockWeights)
{
    QMethod q(5, 4);
    q.finish();
    loopattribute levels[7]{};
    loopattribute *inner[7];
    for (int k = 0; k < 7; k++)
        inner[k] = &levels[k];
    LinfoT deep{}, invalid{};
    deep.nest_level = 3;
    deep.inner = inner;
    deep.outer = &levels[2];
    invalid.attr = LINFO_INVALID_LOOP;
    LinfoT six{};
    six.nest_level = 6;
    six.inner = inner;
    six.outer = &levels[5];
    LinfoT *loops[3] = {&deep, &invalid, &six};
    q.m.n_loops = 3;
    q.m.loop_table = loops;
    struct Case {
        int block;
        uint32_t attr;
        uint32_t ext;
        int16_t loop, level;
        int pad;
        int weight;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, 1},                                    // outside loops
        {1, 0, BBEXT_RARE_PATH, 0, 0, 0, 0},                      // rare, outside loops
        {2, BBATTR_WITHIN_LOOP, 0, 0, 0, 0, 343},                 // innermost of three levels
        {2, BBATTR_WITHIN_LOOP, 0, 0, 0, 2, 49},                  // the innermost level's entry pad
        {3, BBATTR_WITHIN_LOOP, 0, 0, 2, 0, 7},                   // outermost level
        {4, BBATTR_WITHIN_LOOP, 0, 1, 0, 0, 7},                   // an invalid loop
        {5, BBATTR_WITHIN_LOOP, BBEXT_RARE_PATH, 2, 0, 0, 16807}, // 7^6 / 7
        {5, BBATTR_WITHIN_LOOP, 0, 2, 0, 0, 16807},               // 7^6 capped
    };
    for (const Case &c : cases) {
        BBattrT *bb = q.m.bb_table[c.block];
        bb->attr = c.attr;
        bb->ext_attr = c.ext;
        bb->loop_id = c.loop;
        bb->nest_level = c.level;
        for (auto &l : levels)
            l.entry_pad = -1;
        if (c.pad)
            levels[c.level].entry_pad = c.pad;
        int16_t mag[16];
        commoning::InitMagnitudeBB(mag, sizeof mag);
        EXPECT_EQ(commoning::GetMagnitudeBB(&q.m, mag, bb), c.weight) << "block " << c.block << " loop " << c.loop;
        EXPECT_EQ(mag[c.block], c.weight);
    }
}

commoning::EXPRESSION expr(int count, int put_count, intptr_t src0, intptr_t src1, int opc, int opc2, uint16_t attr,
                           int8_t kind, int8_t type)
{
    commoning::EXPRESSION e{};
    e.count = count;
    e.put_count = put_count;
    e.src[0] = src0;
    e.src[1] = src1;
    e.opc = (int16_t)opc;
    e.opc2 = (int16_t)opc2;
    e.expr_attr = attr;
    e.expr_type = kind;
    e.expr_opc_type = type;
    return e;
}

// Values computed by hand from the rules (each step rounded to double, truncated at the end).
TEST_F(Commoning, Valuation)
{
    commoning::GLOBAL_INFO g{};
    commoning::EXPRESSION t[5]{};
    g.exprtable = t;
    g.n_exprtable = 5;
    g.is_specialize = 0;
    const int32_t mins[9] = {0, 2, 2, 2, 2, 2, 3, 3, 2};
    memcpy(g.min_cache_count, mins, sizeof mins);
    // An int field load in a loop body at depth 3: 343 * 6 / 5 = 411.6.
    t[0] = expr(343, 0, 1, 8, OPC_IGETFIELD, 0x1731, commoning::EATTR_CONST1, commoning::EK_FIELD, OPC_TYPE_I);
    // I0 + I1 twice: 2 * 9 * 0.125 = 2.25, * 6 / 5 = 2.7, * 4 / 5 = 2.16.
    t[1] = expr(2, 0, 0, 1, OPC_IOP2, OPB_ADD, 0, commoning::EK_ARITH, OPC_TYPE_I);
    // A long product by a literal, 7 times: 7 * 2 = 14, * 4 / 5 = 11.2, * 4 / 5 = 8.96.
    t[2] = expr(7, 0, 4, 3, OPC_LOP2, OPB_MUL, commoning::EATTR_CONST1, commoning::EK_ARITH, OPC_TYPE_L);
    // A single int static load: value 1, below the minimum count of 2 without specialisation.
    t[3] = expr(1, 0, 0, 64, OPC_IGETSTATIC, 0x1731,
            commoning::EATTR_CONST0 | commoning::EATTR_CONST1, commoning::EK_STATIC, OPC_TYPE_I);
    // An object field with two loads and one store: 3 * 4 / 3 = 4.
    t[4] = expr(2, 1, 2, 12, OPC_AGETFIELD, 0x0018, commoning::EATTR_CONST1, commoning::EK_FIELD, OPC_TYPE_A);
    commoning::value_expressions(&g);
    EXPECT_EQ(t[0].eval, 411);
    EXPECT_EQ(t[1].eval, 2);
    EXPECT_EQ(t[2].eval, 8);
    EXPECT_EQ(t[3].eval, 0);
    EXPECT_EQ(t[4].eval, 4);
    g.is_specialize = 1;
    commoning::value_expressions(&g);
    EXPECT_EQ(t[3].eval, 1);
}

// ---------------------------------------------------------------------------------------
// Placement

// Blocks 1 (the loop's pre-entry), 2 (the body: sum += o.f, then i++ and the loop test), 3 (the
// exit). The load moves to the end of block 1 into a new local; the body reads that local.
TEST_F(Commoning, LoopInvariantLoadMovesToThePreEntry)
{
    Field f("f", "I", 8);
    QMethod q(3, 6);
    q.q1(1, OPC_IMOVE, 0, I(3), K(0));
    getfield(q, 2, I(2), A(1), f, 0xF);
    q.q2(2, OPC_IOP2, OPB_ADD, I(3), I(3), I(2));
    q.q2(2, OPC_IOP2, OPB_ADD, I(4), I(4), K(1));
    branch(q, 2, I(4), I(5));
    q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(3));
    q.edges(2, {3, 2});
    q.finish();
    ready(q);
    EXPECT_EQ(dataflow_Q_commoning(&q.m, &q.dfa), 0);
    EXPECT_EQ(q.lines(1), (Lines{"IMOVE I3 <- I#0  ef=F", "IGETFIELD I6 <- A1  ef=F"}));
    EXPECT_EQ(opname(q.m.bb_table[2]->ca_table[0]), "IMOVE");
    EXPECT_EQ(q.lines(2)[0], "IMOVE I2 <- I6  ef=F");
    EXPECT_EQ(q.m.nlocals, 7);
    EXPECT_TRUE(q.dfa.dfa_attr & DFA_DEADSTORE_WANTED);
    EXPECT_TRUE(q.dfa.dfa_attr & DFA_COPYPROPA_WANTED);
    EXPECT_FALSE(q.dfa.dfa_attr & DFA_BIG_ROOM_USED);
}

// A load that may fail stays below a side effect that precedes it in the loop (a static store,
// which does not change the field): moved above it, the failure would come before the store.
// An exception-free load moves.
TEST_F(Commoning, ALoadThatMayFailStaysBelowASideEffect)
{
    for (uint16_t ef : {uint16_t{0xD}, uint16_t{0xF}}) {
        Field f("f", "I", 8), s("s", "I", 0, ACC_STATIC);
        QMethod q(3, 6);
        q.q1(1, OPC_IMOVE, 0, I(3), K(0));
        putstatic(q, 2, I(4), s);
        getfield(q, 2, I(2), A(1), f, ef);
        q.q2(2, OPC_IOP2, OPB_ADD, I(3), I(3), I(2));
        q.q2(2, OPC_IOP2, OPB_ADD, I(4), I(4), K(1));
        branch(q, 2, I(4), I(5));
        q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(3));
        q.edges(2, {3, 2});
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        if (ef == 0xD) {
            EXPECT_EQ(q.lines(1).size(), 1u);
            EXPECT_EQ(opname(q.m.bb_table[2]->ca_table[1]), "IGETFIELD");
        } else {
            EXPECT_EQ(q.lines(1).size(), 2u);
            EXPECT_EQ(q.lines(2)[1], "IMOVE I2 <- I6  ef=F");
        }
    }
}

// A diamond whose arms both compute I0 + I1, and the join again: each arm computes into the
// new local, the join reads it, and no block gets a computation it did not have.
TEST_F(Commoning, DiamondFeedsTheJoin)
{
    QMethod q(4, 5);
    branch(q, 1, I(0), I(1));
    q.q2(2, OPC_IOP2, OPB_ADD, I(2), I(0), I(1));
    q.q2(3, OPC_IOP2, OPB_ADD, I(3), I(0), I(1));
    q.q2(4, OPC_IOP2, OPB_ADD, I(4), I(0), I(1));
    q.q1(4, OPC_IRETURN, 0, RET(TP_INT), I(4));
    q.edges(1, {2, 3});
    q.edges(2, {4});
    q.edges(3, {4});
    q.finish();
    ready(q);
    dataflow_Q_commoning(&q.m, &q.dfa);
    EXPECT_EQ(q.lines(1).size(), 1u);
    EXPECT_EQ(q.lines(2), (Lines{"IOP2/1 I5 <- I0, I1  ef=F", "IMOVE I2 <- I5  ef=F"}));
    EXPECT_EQ(q.lines(3), (Lines{"IOP2/1 I5 <- I0, I1  ef=F", "IMOVE I3 <- I5  ef=F"}));
    EXPECT_EQ(q.lines(4)[0], "IMOVE I4 <- I5  ef=F");
}

// Cache locals are numbered after the method's locals and must stay below 0xFFFF (the number
// that means "no operand"): a method whose locals leave no room is left as it is.
TEST_F(Commoning, NoCacheLocalPastTheLastNumber)
{
    for (int nlocals : {8, 0xFFFF}) {
        QMethod q(2, nlocals);
        q.q2(1, OPC_IOP2, OPB_ADD, I(2), I(0), I(1));
        q.q2(2, OPC_IOP2, OPB_ADD, I(3), I(0), I(1));
        q.q1(2, OPC_IRETURN, 0, RET(TP_INT), I(3));
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        if (nlocals == 8) {
            EXPECT_EQ(q.m.nlocals, 9);
            EXPECT_EQ(q.lines(2)[0], "IMOVE I3 <- I8  ef=F");
        } else {
            EXPECT_EQ(q.m.nlocals, 0xFFFF);
            EXPECT_EQ(q.lines(2)[0], "IOP2/1 I3 <- I0, I1  ef=F");
        }
    }
}

// A loop without exits beside a block that loads o.f: no path through the loop computes the load,
// so nothing is placed in the loop or in front of the branch (the loop's blocks start not
// down-safe); the other block keeps its load.
TEST_F(Commoning, NothingIsPlacedForALoopWithoutExits)
{
    Field f("f", "I", 8);
    QMethod q(4, 6);
    q.q1(1, OPC_IMOVE, 0, I(3), K(0));
    branch(q, 1, I(3), I(5));
    q.q2(2, OPC_IOP2, OPB_ADD, I(3), I(3), K(1));
    q.q1(3, OPC_IMOVE, 0, I(4), I(3));
    getfield(q, 4, I(2), A(1), f, 0xF);
    getfield(q, 4, I(4), A(1), f, 0xF);
    q.q1(4, OPC_IRETURN, 0, RET(TP_INT), I(4));
    q.edges(1, {2, 4});
    q.edges(2, {3});
    q.edges(3, {2});
    q.finish();
    loopattribute level{};
    BBattrT *body[2] = {q.m.bb_table[2], q.m.bb_table[3]};
    level.n_bb = 2;
    level.bb_table = body;
    loopattribute *inner[1] = {&level};
    LinfoT loop{};
    loop.nest_level = 1;
    loop.outer = &level;
    loop.inner = inner;
    LinfoT *loops[1] = {&loop};
    q.m.n_loops = 1;
    q.m.loop_table = loops;
    ready(q);
    dataflow_Q_commoning(&q.m, &q.dfa);
    EXPECT_EQ(q.lines(1).size(), 2u);
    EXPECT_EQ(q.lines(2).size(), 1u);
    EXPECT_EQ(q.lines(3).size(), 1u);
    EXPECT_EQ(q.lines(4), (Lines{"IGETFIELD I6 <- A1  ef=F", "IMOVE I2 <- I6  ef=F", "IMOVE I4 <- I6  ef=F",
                                 "IRETURN I:ret <- I4  ef=F"}));
}

// A while loop (1 its pre-entry, 2 the test, 3 the body, 4 the exit) whose test prefers the
// body: an exception-free I0 * I1 of the body is computed in the pre-entry even though the loop
// may run no iteration; a load that may fail is not.
TEST_F(Commoning, PreferredPathSpeculatesOnlyExceptionFreeComputations)
{
    for (bool load : {false, true}) {
        Field f("f", "I", 8);
        QMethod q(4, 8);
        q.q1(1, OPC_IMOVE, 0, I(3), K(0));
        branch(q, 2, I(6), I(7));
        if (load)
            getfield(q, 3, I(5), A(0), f);
        else
            q.q2(3, OPC_IOP2, OPB_MUL, I(5), I(0), I(1));
        q.q2(3, OPC_IOP2, OPB_ADD, I(3), I(3), I(5));
        q.q2(3, OPC_IOP2, OPB_ADD, I(6), I(6), K(1));
        q.q1(4, OPC_IRETURN, 0, RET(TP_INT), I(3));
        q.edges(2, {3, 4});
        q.edges(3, {2});
        q.finish();
        ready(q);
        q.m.method_attrib |= 0x01000000u;   // local 0 not known to be non-null
        q.m.bb_table[2]->ext_attr |= BBEXT_ONE_WAY | BBEXT_PRIOR_FALL_PATH;
        dataflow_Q_commoning(&q.m, &q.dfa);
        if (load) {
            EXPECT_EQ(q.lines(1).size(), 1u);
            EXPECT_EQ(opname(q.m.bb_table[3]->ca_table[0]), "IGETFIELD");
        } else {
            EXPECT_EQ(q.lines(1), (Lines{"IMOVE I3 <- I#0  ef=F", "IOP2/3 I8 <- I0, I1  ef=F"}));
            EXPECT_EQ(q.lines(3)[0], "IMOVE I5 <- I8  ef=F");
        }
    }
}

// Without a preferred path the same computation stays in the body (the loop may run no
// iteration).
TEST_F(Commoning, NoSpeculationWithoutAPreferredPath)
{
    QMethod q(4, 8);
    q.q1(1, OPC_IMOVE, 0, I(3), K(0));
    branch(q, 2, I(6), I(7));
    q.q2(3, OPC_IOP2, OPB_MUL, I(5), I(0), I(1));
    q.q2(3, OPC_IOP2, OPB_ADD, I(3), I(3), I(5));
    q.q2(3, OPC_IOP2, OPB_ADD, I(6), I(6), K(1));
    q.q1(4, OPC_IRETURN, 0, RET(TP_INT), I(3));
    q.edges(2, {3, 4});
    q.edges(3, {2});
    q.finish();
    ready(q);
    dataflow_Q_commoning(&q.m, &q.dfa);
    EXPECT_EQ(q.lines(1).size(), 1u);
    EXPECT_EQ(q.lines(3)[0], "IOP2/3 I5 <- I0, I1  ef=F");
}

// A loop (1 its pre-entry, 2 the head, 3 the body, 4 the exit) whose head ends with a guard, a
// class-hierarchy patch point whose second successor (the exit here) is taken only once the
// point is patched: down-safety and latestness at the head follow the first successor only, so
// an exception-free I0 * I1 of the body is computed once in the pre-entry. When the head ends
// with an ordinary branch it stays in the body (the loop may run no iteration).
TEST_F(Commoning, AGuardBlockTakesSafetyFromItsFirstSuccessor)
{
    for (bool guard : {true, false}) {
        SCOPED_TRACE(guard);
        QMethod q(4, 8);
        q.q1(1, OPC_IMOVE, 0, I(3), K(0));
        if (guard)
            q.q0(2, OPC_CHA_PATCH);
        else
            branch(q, 2, I(6), I(7));
        q.q2(3, OPC_IOP2, OPB_MUL, I(5), I(0), I(1));
        q.q2(3, OPC_IOP2, OPB_ADD, I(3), I(3), I(5));
        q.q2(3, OPC_IOP2, OPB_ADD, I(6), I(6), K(1));
        q.q1(4, OPC_IRETURN, 0, RET(TP_INT), I(3));
        q.edges(2, {3, 4});
        q.edges(3, {2});
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        if (guard) {
            EXPECT_EQ(q.lines(1), (Lines{"IMOVE I3 <- I#0  ef=F", "IOP2/3 I8 <- I0, I1  ef=F"}));
            EXPECT_EQ(q.lines(3)[0], "IMOVE I5 <- I8  ef=F");
        } else {
            EXPECT_EQ(q.lines(1).size(), 1u);
            EXPECT_EQ(q.lines(3)[0], "IOP2/3 I5 <- I0, I1  ef=F");
        }
    }
}

// ---------------------------------------------------------------------------------------
// Kills

// A store to the field through another local may change it (the two may name one object); a
// store to another field, or a load through another local, does not.
TEST_F(Commoning, StoresKillTheLoadsTheyMayAlias)
{
    struct Case {
        const char *what;
        int between;   // 0 store f through A2, 1 store g through A2, 2 load f through A2
        bool reused;
    } cases[] = {{"store f through another local", 0, false},
                 {"store g through another local", 1, true},
                 {"load f through another local", 2, true}};
    for (const Case &c : cases) {
        Field f("f", "I", 8), g("g", "I", 12);
        QMethod q(1, 5);
        getfield(q, 1, I(3), A(1), f, 0xF);
        if (c.between == 2) {
            getfield(q, 1, I(4), A(2), f, 0xF);
        } else {
            CattrT st = q.q2(1, OPC_IPUTFIELD, 0, NONE(), A(2), I(0));
            st->u2.fb = c.between == 0 ? &f.fb : &g.fb;
        }
        getfield(q, 1, I(4), A(1), f, 0xF);
        q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(4));
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        const int last = (int)q.m.bb_table[1]->n_code - 2;
        EXPECT_EQ(opname(q.m.bb_table[1]->ca_table[last]), c.reused ? "IMOVE" : "IGETFIELD") << c.what;
    }
}

// A store followed by a load of the same static: the store leaves the value in the cache local
// as the field holds it and the load reads the cache. The narrowed values are Java's casts worked
// by hand: (byte)300 = 44, (char)-1 = 65535, (byte)200 = -56, (short)40000 = -25536; a stored local
// of a narrow field is narrowed by a unary operation, of an int field copied.
TEST_F(Commoning, AStoreFeedsALaterLoadWithTheValueTheFieldHolds)
{
    struct Case {
        const char *sig;
        data_unit value;
        const char *feed;   // the quadruple that follows the store
    } cases[] = {
        {"B", K(300), "IMOVE I5 <- I#44  ef=F"},
        {"C", K(-1), "IMOVE I5 <- I#65535  ef=F"},
        {"B", K(200), "IMOVE I5 <- I#-56  ef=F"},
        {"S", K(40000), "IMOVE I5 <- I#-25536  ef=F"},
        {"I", I(0), "IMOVE I5 <- I0  ef=F"},
        {"B", I(0), "IOP1/44 I5 <- I0  ef=F"},
    };
    for (const Case &c : cases) {
        Field s("s", c.sig, 0, ACC_STATIC);
        QMethod q(1, 5);
        putstatic(q, 1, c.value, s);
        getstatic(q, 1, I(3), s);
        q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(3));
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        const Lines l = q.lines(1);
        ASSERT_EQ(l.size(), 4u) << c.sig;
        EXPECT_EQ(opname(q.m.bb_table[1]->ca_table[0]), "IPUTSTATIC") << c.sig;
        EXPECT_EQ(l[1], c.feed) << c.sig;
        EXPECT_EQ(l[2], "IMOVE I3 <- I5  ef=F") << c.sig;
    }
}

// A constructor called on an object made by `new` in the same block keeps what is known of that
// object, but not of a static that the constructor may change.
TEST_F(Commoning, AConstructorSparesOnlyTheNewObject)
{
    Field f("f", "I", 8), s("s", "I", 0, ACC_STATIC);
    ClassClass cb{};
    cb.name = const_cast<char *>("q/C");
    QMethod q(1, 6);
    CattrT made = q.q0(1, OPC_NEW);
    made->u2.cb = &cb;
    QUAD(made).destination = A(1);
    getfield(q, 1, I(2), A(1), f, 0xF);
    getstatic(q, 1, I(3), s);
    q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 0, 0), A(1));
    CattrT call = q.add(1, OPC_VINVOKE, 0, NONE(), NONE(), NONE(), UD_NOOPRND, 0x0);
    call->attr |= 0x04000000u | (4u << 16) | CATTR_UNRESOLVED;
    getfield(q, 1, I(4), A(1), f, 0xF);
    getstatic(q, 1, I(5), s);
    q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(5));
    q.finish();
    ready(q);
    dataflow_Q_commoning(&q.m, &q.dfa);
    const auto lines = q.lines(1);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(opname(q.m.bb_table[1]->ca_table[6]), "IMOVE");        // f of the new object: reused
    EXPECT_EQ(opname(q.m.bb_table[1]->ca_table[7]), "IGETSTATIC");   // the static: loaded again
}

// A static, a field and an element loaded twice in one block around one quadruple: which of
// the second loads read the first one's value, by the rule of that quadruple.
TEST_F(Commoning, WhatEndsAvailabilityInABlock)
{
    Field f("f", "I", 8), s("s", "I", 0, ACC_STATIC);
    struct Case {
        const char *what;
        std::function<void(QMethod &)> add;
        bool static_kept, field_kept, element_kept;
    };
    const std::vector<Case> cases = {
        {"an operation on locals", [](QMethod &q) { q.q2(1, OPC_IOP2, OPB_ADD, I(9), I(9), K(1)); }, true, true, true},
        {"an array copy", [](QMethod &q) { q.q0(1, OPC_MEMCOPY); }, true, true, false},
        {"a class initialisation", [](QMethod &q) { q.q0(1, OPC_CLSINIT); }, false, false, false},
        {"a class initialisation that leaves fields and elements",
         [](QMethod &q) { QUAD(q.q0(1, OPC_CLSINIT)).tag_opc2 |= 0x4; }, false, true, true},
        {"a monitor exit", [](QMethod &q) { q.q1(1, OPC_SYNCEXIT, 0, NONE(), A(10)); }, false, false, false},
        {"an element store at another literal index",
         [](QMethod &q) { q.list(1, OPC_IASTORE, 1, NONE(), {A(10), K(1), I(9)}); }, true, true, true},
        {"an element store at a local index",
         [](QMethod &q) { q.list(1, OPC_IASTORE, 1, NONE(), {A(10), I(9), I(9)}); }, true, true, false},
        {"a float element store", [](QMethod &q) {
             q.list(1, OPC_FASTORE, 6, NONE(), {A(10), I(9), unit(MC_LOCAL, TP_FLOAT, 11)});
         }, true, true, true},
        {"a new value of the array local", [](QMethod &q) { q.q1(1, OPC_AMOVE, 0, A(5), A(10)); }, true, true, false},
    };
    for (const Case &c : cases) {
        QMethod q(1, 12);
        getstatic(q, 1, I(2), s);
        getfield(q, 1, I(3), A(1), f, 0xF);
        q.q2(1, OPC_IALOAD, 1, I(4), A(5), K(0));
        c.add(q);
        getstatic(q, 1, I(6), s);
        getfield(q, 1, I(7), A(1), f, 0xF);
        q.q2(1, OPC_IALOAD, 1, I(8), A(5), K(0));
        q.q2(1, OPC_IOP2, OPB_ADD, I(2), I(2), I(3));
        q.q2(1, OPC_IOP2, OPB_ADD, I(2), I(2), I(4));
        q.q2(1, OPC_IOP2, OPB_ADD, I(2), I(2), I(6));
        q.q2(1, OPC_IOP2, OPB_ADD, I(2), I(2), I(7));
        q.q2(1, OPC_IOP2, OPB_ADD, I(2), I(2), I(8));
        q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(2));
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        int statics = 0, fields = 0, elements = 0;
        for (const std::string &l : q.lines(1)) {
            statics += l.rfind("IGETSTATIC", 0) == 0;
            fields += l.rfind("IGETFIELD", 0) == 0;
            elements += l.rfind("IALOAD", 0) == 0;
        }
        EXPECT_EQ(statics, c.static_kept ? 1 : 2) << c.what;
        EXPECT_EQ(fields, c.field_kept ? 1 : 2) << c.what;
        EXPECT_EQ(elements, c.element_kept ? 1 : 2) << c.what;
    }
}

// A volatile read ends what is known of memory: a load after it is made again.
TEST_F(Commoning, AVolatileReadOrdersLaterLoads)
{
    Field f("f", "I", 8), v("v", "I", 16, ACC_VOLATILE);
    QMethod q(1, 6);
    getfield(q, 1, I(2), A(1), f, 0xF);
    getfield(q, 1, I(3), A(1), v, 0xF);
    getfield(q, 1, I(4), A(1), f, 0xF);
    q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(4));
    q.finish();
    ready(q);
    dataflow_Q_commoning(&q.m, &q.dfa);
    EXPECT_EQ(opname(q.m.bb_table[1]->ca_table[2]), "IGETFIELD");
}

// ---------------------------------------------------------------------------------------
// Null checks

// A check of the receiver of an instance method goes, unless the method writes local 0; a check
// of a local after a check of its copy goes.
TEST_F(Commoning, RedundantNullChecks)
{
    for (bool writes_this : {false, true}) {
        QMethod q(1, 4);
        if (writes_this)
            q.q1(1, OPC_AMOVE, 0, A(0), A(2));
        q.q1(1, OPC_NULLCHECK, 0, NONE(), A(0), 0xD);
        q.q1(1, OPC_NULLCHECK, 0, NONE(), A(1), 0xD);
        q.q1(1, OPC_AMOVE, 0, A(3), A(1));
        q.q1(1, OPC_NULLCHECK, 0, NONE(), A(3), 0xD);
        q.q1(1, OPC_ARETURN, 0, RET(TP_OBJECT), A(3));
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        const auto lines = q.lines(1);
        const size_t o = writes_this ? 1 : 0;
        EXPECT_EQ(lines[o] == "removed", !writes_this) << lines[o];
        EXPECT_NE(lines[o + 1], "removed");
        EXPECT_EQ(lines[o + 3], "removed");
    }
}

// A conversion's kind is part of its value: Math.round in line (kind 37) and the truncating cast
// (40 to int, 47 to long) of one source are two values, while a second cast of the same kind
// takes the first one's cache local.
TEST_F(Commoning, RoundingAndTruncatingConversionsOfOneValueStayApart)
{
    struct Case {
        int opc, cast;
        data_unit src;
        data_unit (*dest)(int);
        Lines want;   // cache locals numbered from 12, the method's local count
    };
    const Case cases[] = {
        {OPC_F2I, 40, F(0), I,
         {"F2I/40 I12 <- F0  ef=F", "IMOVE I2 <- I12  ef=F", "F2I/37 I13 <- F0  ef=F", "IMOVE I4 <- I13  ef=F",
          "IMOVE I6 <- I12  ef=F", "IMOVE I8 <- I13  ef=F", "IRETURN I:ret <- I0  ef=F"}},
        {OPC_D2L, 47, unit(MC_LOCAL, TP_DOUBLE, 0), Lg,
         {"D2L/47 L12 <- D0  ef=F", "LMOVE L2 <- L12  ef=F", "D2L/37 L14 <- D0  ef=F", "LMOVE L4 <- L14  ef=F",
          "LMOVE L6 <- L12  ef=F", "LMOVE L8 <- L14  ef=F", "IRETURN I:ret <- I0  ef=F"}},
    };
    for (const Case &c : cases) {
        QMethod q(1, 12);
        q.q1(1, c.opc, c.cast, c.dest(2), c.src);
        q.q1(1, c.opc, 37, c.dest(4), c.src);
        q.q1(1, c.opc, c.cast, c.dest(6), c.src);
        q.q1(1, c.opc, 37, c.dest(8), c.src);
        q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(0));
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        EXPECT_EQ(q.lines(1), c.want);
    }
}

// ---------------------------------------------------------------------------------------
// Exclusions

// An expression that got no cache local in a run that made one is left out of the tables of
// later runs of the compilation; one that got a cache local is not.
TEST_F(Commoning, ExclusionsLastAcrossRuns)
{
    QMethod q(1, 8);
    q.q2(1, OPC_IOP2, OPB_ADD, I(2), I(0), I(1));
    q.q2(1, OPC_IOP2, OPB_ADD, I(3), I(0), I(1));   // reuses the sum
    q.q2(1, OPC_IOP2, OPB_SUB, I(4), I(6), I(7));
    q.q1(1, OPC_IMOVE, 0, I(6), I(2));              // ends the difference
    q.q2(1, OPC_IOP2, OPB_SUB, I(5), I(6), I(7));
    q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(5));
    q.finish();
    ready(q);
    dataflow_Q_commoning(&q.m, &q.dfa);
    EXPECT_EQ(q.lines(1)[2], "IMOVE I3 <- I8  ef=F");
    auto *ex = static_cast<commoning::LIST_EXPRESSION *>(q.dfa.commoning_excludes);
    ASSERT_NE(ex, nullptr);
    int subs = 0, adds = 0;
    for (int b = 0; b < commoning::HASH_BUCKETS; b++)
        for (auto *l = &ex[b]; l != nullptr && l->ref != nullptr; l = l->next)
            (l->ref->opc2 == OPB_SUB ? subs : adds)++;
    EXPECT_EQ(subs, 1);
    EXPECT_EQ(adds, 0);

    // A second run: the difference is not a candidate any more, the sum (read once) still is.
    commoning::GLOBAL_INFO g{};
    g.dfa_attr = &q.dfa;
    g.is_specialize = 1;
    g.max_exprtable = 64;
    g.exprtable = static_cast<commoning::EXPRESSION *>(jit_wmem_alloc(TRUE, q.m.wsid_local, sizeof(commoning::EXPRESSION) * 64));
    int16_t mag[8];
    commoning::InitMagnitudeBB(mag, sizeof mag);
    g.mag_bb = mag;
    g.nbb = q.m.n_bb;
    jit_dataflow_open_room(&q.dfa);
    g.ndfs = CreateDFSforDFQuadruple(&q.m, &q.dfa, &g.dfs_list);
    commoning::Commoning_Create_Table(&q.m, &g);
    jit_dataflow_close_room(&q.dfa);
    bool sub_seen = false;
    for (int i = 0; i < g.n_exprtable; i++)
        sub_seen |= g.exprtable[i].opc2 == OPB_SUB;
    EXPECT_FALSE(sub_seen);
    EXPECT_GE(g.n_exprtable, 1);
}

// ---------------------------------------------------------------------------------------
// Stores delayed in the cache local

// A counted loop (1 its pre-entry, 2 the body and test, 3 the exit) adding I4 into static s:
// the load moves to the pre-entry (into cache local 6), the body's store only writes the cache,
// and the exit writes the cache back once, before the return.
TEST_F(Commoning, AStaticStoredInALoopIsWrittenBackAtItsExit)
{
    Field s("s", "I", 0, ACC_STATIC);
    QMethod q(3, 6);
    q.q1(1, OPC_IMOVE, 0, I(4), K(0));
    getstatic(q, 2, I(2), s);
    q.q2(2, OPC_IOP2, OPB_ADD, I(2), I(2), I(4));
    putstatic(q, 2, I(2), s);
    q.q2(2, OPC_IOP2, OPB_ADD, I(4), I(4), K(1));
    branch(q, 2, I(4), I(5));
    q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(4));
    q.edges(2, {3, 2});
    q.finish();
    ready(q);
    dataflow_Q_commoning(&q.m, &q.dfa);
    EXPECT_EQ(q.lines(1), (Lines{"IMOVE I4 <- I#0  ef=F", "IGETSTATIC I6 <-  ef=F"}));
    EXPECT_EQ(q.lines(2), (Lines{"IMOVE I2 <- I6  ef=F", "IOP2/1 I2 <- I2, I4  ef=F", "IMOVE I6 <- I2  ef=F",
                                 "IOP2/1 I4 <- I4, I#1  ef=F", "ICMP2 - <- I4, I5  ef=F"}));
    EXPECT_EQ(q.lines(3), (Lines{"IPUTSTATIC - <- I6  ef=F", "IRETURN I:ret <- I4  ef=F"}));
    EXPECT_EQ(q.m.nlocals, 7);
}

// a[i] += k on every iteration, a and i unchanged in the loop and the accesses unable to fail
// (their checks proven): a[i] is read once before the loop, the loop keeps the sum in a cache
// local and a[i] is written once, at the exit.
TEST_F(Commoning, AnElementStoredInALoopIsWrittenBackAtItsExit)
{
    QMethod q(3, 6);
    q.q1(1, OPC_IMOVE, 0, I(4), K(0));
    q.q2(2, OPC_IALOAD, 1, I(2), A(0), I(1));
    q.q2(2, OPC_IOP2, OPB_ADD, I(2), I(2), I(4));
    q.list(2, OPC_IASTORE, 1, NONE(), {A(0), I(1), I(2)});
    q.q2(2, OPC_IOP2, OPB_ADD, I(4), I(4), K(1));
    branch(q, 2, I(4), I(5));
    q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(4));
    q.edges(2, {3, 2});
    q.finish();
    ready(q);
    dataflow_Q_commoning(&q.m, &q.dfa);
    EXPECT_EQ(q.lines(1), (Lines{"IMOVE I4 <- I#0  ef=F", "IALOAD/1 I6 <- A0, I1  ef=F"}));
    EXPECT_EQ(q.lines(2), (Lines{"IMOVE I2 <- I6  ef=F", "IOP2/1 I2 <- I2, I4  ef=F", "IMOVE I6 <- I2  ef=F",
                                 "IOP2/1 I4 <- I4, I#1  ef=F", "ICMP2 - <- I4, I5  ef=F"}));
    EXPECT_EQ(q.lines(3), (Lines{"IASTORE/1 - <- [A0, I1, I6]  ef=F", "IRETURN I:ret <- I4  ef=F"}));
    EXPECT_EQ(q.m.nlocals, 7);
}

// The same loop with one more quadruple after the store: what may see a[i] or change it ends the
// delayed store, so a[i] is stored on every iteration as before; what cannot leaves it delayed.
TEST_F(Commoning, WhatMaySeeTheElementEndsItsDelayedStore)
{
    Field s("s", "I", 0, ACC_STATIC);
    Field f("f", "I", 8);
    struct Case {
        const char *what;
        std::function<void(QMethod &)> add;
        bool stays;
    };
    const std::vector<Case> cases = {
        {"a load of a[j]", [](QMethod &q) { q.q2(2, OPC_IALOAD, 1, I(3), A(0), I(5)); }, true},
        {"a load of b[i]", [](QMethod &q) { q.q2(2, OPC_IALOAD, 1, I(3), A(3), I(1)); }, true},
        {"a store to b[0]", [](QMethod &q) { q.list(2, OPC_IASTORE, 1, NONE(), {A(3), K(0), I(4)}); }, true},
        {"a store to a[j]", [](QMethod &q) { q.list(2, OPC_IASTORE, 1, NONE(), {A(0), I(5), I(4)}); }, true},
        {"a call",
         [](QMethod &q) {
             CattrT call = q.add(2, OPC_VINVOKE, 0, NONE(), NONE(), NONE(), UD_NOOPRND, 0x0);
             call->attr |= CATTR_UNRESOLVED | (4u << 16);
         },
         true},
        {"a load that may fail", [&f](QMethod &q) { getfield(q, 2, I(3), A(3), f); }, true},
        {"a check of j", [](QMethod &q) {
             q.q2(2, OPC_SIZECHECK, 0, unit(MC_NOT_USE, TP_OBJECT, 0xFFFF), I(5), K(8), 0x0);
         }, true},
        {"a new i", [](QMethod &q) { q.q2(2, OPC_IOP2, OPB_ADD, I(1), I(1), K(1)); }, true},
        {"a load of a float array", [](QMethod &q) { q.q2(2, OPC_FALOAD, 6, unit(MC_LOCAL, TP_FLOAT, 3), A(3), I(1)); },
         false},
        {"a static store", [&s](QMethod &q) { putstatic(q, 2, I(4), s); }, false},
    };
    for (const Case &c : cases) {
        QMethod q(3, 6);
        q.q1(1, OPC_IMOVE, 0, I(4), K(0));
        q.q2(2, OPC_IALOAD, 1, I(2), A(0), I(1));
        q.q2(2, OPC_IOP2, OPB_ADD, I(2), I(2), I(4));
        q.list(2, OPC_IASTORE, 1, NONE(), {A(0), I(1), I(2)});
        c.add(q);
        q.q2(2, OPC_IOP2, OPB_ADD, I(4), I(4), K(1));
        branch(q, 2, I(4), I(5));
        q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(4));
        q.edges(2, {3, 2});
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        bool in_loop = false, at_exit = false;
        for (const std::string &l : q.lines(2))
            in_loop |= l.rfind("IASTORE/1 - <- [A0, I1, I2]", 0) == 0 || l.rfind("IASTORE/1 - <- [A0, I1, I6]", 0) == 0;
        for (const std::string &l : q.lines(3))
            at_exit |= l.rfind("IASTORE", 0) == 0;
        EXPECT_EQ(in_loop, c.stays) << c.what;
        EXPECT_EQ(at_exit, !c.stays) << c.what;
    }
}

// The same loop with a call after the store: the callee may read s, so the store reaches memory
// before the call on every iteration and nothing is written back at the exit.
TEST_F(Commoning, ACallInTheLoopSeesTheStoredValue)
{
    Field s("s", "I", 0, ACC_STATIC);
    QMethod q(3, 6);
    q.q1(1, OPC_IMOVE, 0, I(4), K(0));
    getstatic(q, 2, I(2), s);
    q.q2(2, OPC_IOP2, OPB_ADD, I(2), I(2), I(4));
    putstatic(q, 2, I(2), s);
    CattrT call = q.add(2, OPC_VINVOKE, 0, NONE(), NONE(), NONE(), UD_NOOPRND, 0x0);
    call->attr |= CATTR_UNRESOLVED | (4u << 16);
    q.q2(2, OPC_IOP2, OPB_ADD, I(4), I(4), K(1));
    branch(q, 2, I(4), I(5));
    q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(4));
    q.edges(2, {3, 2});
    q.finish();
    ready(q);
    dataflow_Q_commoning(&q.m, &q.dfa);
    const Lines body = q.lines(2);
    int store = -1, invoke = -1;
    for (size_t k = 0; k < body.size(); k++) {
        if (body[k].rfind("IPUTSTATIC", 0) == 0)
            store = (int)k;
        if (body[k].rfind("VINVOKE", 0) == 0)
            invoke = (int)k;
    }
    EXPECT_GE(store, 0);
    EXPECT_LT(store, invoke);
    EXPECT_EQ(q.lines(3), (Lines{"IRETURN I:ret <- I4  ef=F"}));
}

namespace {

// A resolved callee whose store summary, found through the compilation's summary records, is
// `stored` (IPAst_Is_VALID added).
struct Callee {
    MethodBlock mb{};
    IPAsummaryT summary{};
    MIsinfoT info{};
    MIainfoT analysis{};
    Callee(const char *name, IPAstinfoT stored)
    {
        mb.member.name = const_cast<char *>(name);
        summary.stinfo = stored | IPAst_Is_VALID;
        info._mb = &mb;
        info._ipa_info = &summary;
        analysis._hash[mb.code_length & 7] = &info;
    }
    CattrT call(QMethod &q, int b)
    {
        q.m.miainfo = &analysis;
        CattrT ca = q.add(b, OPC_VINVOKE, 0, NONE(), NONE(), NONE(), UD_NOOPRND, 0x0);
        ca->attr |= 1u << 16;   // a static call
        QUAD(ca).imm.ptr = &mb;
        return ca;
    }
};

} // namespace

// A loop loading s (or the final field f) around a resolved call: the load leaves the loop when
// the callee's store summary leaves out the kind of s (a final field survives any call but a
// constructor's); a store of s in the loop still reaches memory before the call, whatever the
// summary says (the callee may read it).
TEST_F(Commoning, ACallKillsWhatItsStoreSummaryNames)
{
    const IPAstinfoT static_int = IPAst_KIND(IPAst_PLACE_STATIC, 1), field_int = IPAst_KIND(IPAst_PLACE_FIELD, 1);
    struct Case {
        const char *what;
        const char *callee;
        IPAstinfoT stored;
        bool final_field, store_first, hoisted;
    };
    const std::vector<Case> cases = {
        {"the callee stores nothing", "run", 0, false, false, true},
        {"the callee stores an int static", "run", static_int, false, false, false},
        {"the callee stores int fields", "run", field_int, false, false, true},
        {"the callee stores long statics and may throw", "run", IPAst_KIND(IPAst_PLACE_STATIC, 0) | IPAst_MAY_THROW,
         false, false, true},
        {"the callee stores every kind", "run", IPAst_ALL_KINDS, false, false, false},
        {"a final field, the callee stores int fields", "run", field_int, true, false, true},
        {"a final field, a constructor storing int fields", "<init>", field_int, true, false, false},
        {"a final field, a constructor storing statics", "<init>", static_int, true, false, true},
        {"a store of s before a callee storing nothing", "run", 0, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Field s("s", "I", 0, ACC_STATIC), f("f", "I", 8, ACC_FINAL);
        Callee callee(c.callee, c.stored);
        QMethod q(3, 6);
        q.q1(1, OPC_IMOVE, 0, I(4), K(0));
        if (c.final_field)
            getfield(q, 2, I(2), A(1), f, 0xF);
        else
            getstatic(q, 2, I(2), s);
        q.q2(2, OPC_IOP2, OPB_ADD, I(3), I(3), I(2));
        if (c.store_first)
            putstatic(q, 2, I(3), s);
        callee.call(q, 2);
        q.q2(2, OPC_IOP2, OPB_ADD, I(4), I(4), K(1));
        branch(q, 2, I(4), I(5));
        q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(3));
        q.edges(2, {3, 2});
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        const std::string entry = all_lines(q, 1, 1), body = all_lines(q, 2, 2);
        const char *load = c.final_field ? "IGETFIELD" : "IGETSTATIC";
        if (!c.store_first) {
            EXPECT_EQ(entry.find(load) != std::string::npos, c.hoisted) << entry << body;
            EXPECT_EQ(body.find(load) == std::string::npos, c.hoisted) << entry << body;
        } else {
            const size_t st = body.find("IPUTSTATIC"), call = body.find("VINVOKE");
            EXPECT_NE(st, std::string::npos) << body;
            EXPECT_LT(st, call) << body;
            EXPECT_EQ(all_lines(q, 3, 3).find("IPUTSTATIC"), std::string::npos);
        }
    }
}

// A byte static stored 300 in a loop: the delayed store leaves (byte)300 = 44 in the cache, so
// the value written back at the exit is the one the field would hold.
TEST_F(Commoning, ADelayedNarrowStoreWritesBackTheNarrowedValue)
{
    Field b("b", "B", 0, ACC_STATIC);
    QMethod q(3, 6);
    q.q1(1, OPC_IMOVE, 0, I(4), K(0));
    getstatic(q, 2, I(2), b);
    q.q2(2, OPC_IOP2, OPB_ADD, I(3), I(3), I(2));
    putstatic(q, 2, K(300), b);
    q.q2(2, OPC_IOP2, OPB_ADD, I(4), I(4), K(1));
    branch(q, 2, I(4), I(5));
    q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(3));
    q.edges(2, {3, 2});
    q.finish();
    ready(q);
    dataflow_Q_commoning(&q.m, &q.dfa);
    const Lines body = q.lines(2);
    ASSERT_EQ(body.size(), 5u);
    EXPECT_EQ(body[2], "IMOVE I6 <- I#44  ef=F");
    EXPECT_EQ(q.lines(3), (Lines{"IPUTSTATIC - <- I6  ef=F", "IRETURN I:ret <- I3  ef=F"}));
}

// `t = a + b; s = t; x = s` in one block: the sum goes straight into the cache local, t copies
// it, the store stores t, and the load reads the cache.
TEST_F(Commoning, AComputedValueStoredGoesStraightIntoTheCache)
{
    Field s("s", "I", 0, ACC_STATIC);
    QMethod q(2, 6);
    q.q2(1, OPC_IOP2, OPB_ADD, I(2), I(3), I(4));
    putstatic(q, 1, I(2), s);
    getstatic(q, 1, I(5), s);
    q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(5));
    q.finish();
    ready(q);
    dataflow_Q_commoning(&q.m, &q.dfa);
    EXPECT_EQ(q.lines(1), (Lines{"IOP2/1 I6 <- I3, I4  ef=F", "IMOVE I2 <- I6  ef=F", "IPUTSTATIC - <- I2  ef=F",
                                 "IMOVE I5 <- I6  ef=F", "IRETURN I:ret <- I5  ef=F"}));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Objects the method made

namespace {

CattrT make_object(QMethod &q, int b, int local, ClassClass &cb)
{
    CattrT ca = q.q0(b, OPC_NEW);
    ca->u2.cb = &cb;
    QUAD(ca).destination = A(local);
    QUAD(ca).tag_opc &= 0x0FFF;   // may fail
    return ca;
}

void call_with(QMethod &q, int b, int arg)
{
    if (arg >= 0)
        q.q1(b, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 0, 0), A(arg));
    CattrT call = q.add(b, OPC_VINVOKE, 0, NONE(), NONE(), NONE(), UD_NOOPRND, 0x0);
    call->attr |= (4u << 16) | CATTR_UNRESOLVED;
}

} // namespace

// A field of an object that nothing else can see yet keeps its value across a call, until the
// object is passed on; with the option "NQUSE_ESCAPEINFO" the call ends what is known.
TEST_F(Commoning, AFieldOfANewObjectSurvivesCallsUntilTheObjectIsPassedOn)
{
    Field f("f", "I", 8);
    for (bool option : {false, true}) {
        SCOPED_TRACE(option);
        jit_options_discard();
        if (option)
            setCompileOptions("NQUSE_ESCAPEINFO");
        QMethod q(1, 6);
        make_object(q, 1, 1, f.cb);
        getfield(q, 1, I(2), A(1), f);
        call_with(q, 1, -1);
        getfield(q, 1, I(3), A(1), f);   // 4: the object is still the method's own
        call_with(q, 1, 1);
        getfield(q, 1, I(4), A(1), f);   // 7: the callee had it
        q.q2(1, OPC_IOP2, OPB_ADD, I(3), I(3), I(4));
        q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(3));
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        const Lines l = q.lines(1);
        ASSERT_EQ(l.size(), option ? 9u : 10u) << ::testing::PrintToString(l);
        EXPECT_EQ(opname(q.m.bb_table[1]->ca_table[option ? 3 : 4]), option ? "IGETFIELD" : "IMOVE")
            << ::testing::PrintToString(l);
        EXPECT_EQ(opname(q.m.bb_table[1]->ca_table[option ? 6 : 7]), "IGETFIELD") << ::testing::PrintToString(l);
    }
    jit_options_discard();
}

// The object reaches the callee through one local while another local holds it too: the field
// read through the other local is loaded again, in the block of the copy and in a later one.
TEST_F(Commoning, AnObjectPassedOnThroughOneLocalLeavesEveryLocalHoldingIt)
{
    Field f("f", "I", 8);
    for (bool later_block : {false, true}) {
        SCOPED_TRACE(later_block);
        QMethod q(2, 6);
        make_object(q, 1, 1, f.cb);
        q.q1(1, OPC_AMOVE, 0, A(4), A(1));
        getfield(q, 1, I(2), A(4), f);
        const int b = later_block ? 2 : 1;
        call_with(q, b, 1);
        getfield(q, b, I(3), A(4), f);
        q.q2(2, OPC_IOP2, OPB_ADD, I(3), I(3), I(2));
        q.q1(2, OPC_IRETURN, 0, RET(TP_INT), I(3));
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        const Lines l = q.lines(b);
        bool reloaded = false;
        for (size_t k = 0; k < l.size(); k++)
            if (l[k].rfind("VINVOKE", 0) == 0)
                reloaded = k + 1 < l.size() && l[k + 1].rfind("IGETFIELD I3", 0) == 0;
        EXPECT_TRUE(reloaded) << ::testing::PrintToString(l);
    }
}

// A store to a field of the method's own object (stored first before the loop), in a loop that
// calls out and may fail, is kept in a cache local and written back once at the loop's exit; when the object was passed on
// before the loop, or with "NQUSE_ESCAPEINFO", the store stays in the loop.
TEST_F(Commoning, AStoreToTheMethodsOwnObjectIsWrittenBackAtTheLoopExit)
{
    Field f("f", "I", 8);
    enum { OWN, PASSED_ON, OPTION };
    for (int c : {OWN, PASSED_ON, OPTION}) {
        SCOPED_TRACE(c);
        jit_options_discard();
        if (c == OPTION)
            setCompileOptions("NQUSE_ESCAPEINFO");
        QMethod q(3, 6);
        make_object(q, 1, 1, f.cb);
        CattrT init = q.q2(1, OPC_IPUTFIELD, 0, NONE(), A(1), K(0), 0xD);
        init->u2.fb = &f.fb;
        if (c == PASSED_ON)
            call_with(q, 1, 1);
        q.q1(1, OPC_IMOVE, 0, I(4), K(0));
        CattrT st = q.q2(2, OPC_IPUTFIELD, 0, NONE(), A(1), I(4), 0xD);
        st->u2.fb = &f.fb;
        call_with(q, 2, -1);
        q.q2(2, OPC_IOP2, OPB_ADD, I(4), I(4), K(1));
        branch(q, 2, I(4), I(5));
        getfield(q, 3, I(2), A(1), f);
        q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(2));
        q.edges(2, {3, 2});
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        auto stores = [&](int b) {
            int n = 0;
            for (const std::string &l : q.lines(b))
                n += l.rfind("IPUTFIELD", 0) == 0;
            return n;
        };
        EXPECT_EQ(stores(2), c == OWN ? 0 : 1) << ::testing::PrintToString(q.lines(2));
        EXPECT_EQ(stores(3), c == OWN ? 1 : 0) << ::testing::PrintToString(q.lines(3));
    }
    jit_options_discard();
}

// A monitor region on an object the method made and keeps to itself, within one block, gets the
// thread-local mark; not when the object reaches a callee inside the region, when the region's
// exit lies in another block, or when the method waits or notifies.
TEST_F(Commoning, AMonitorOnTheMethodsOwnObjectIsMarkedThreadLocal)
{
    Field f("f", "I", 8);
    enum { OWN, PASSED_ON, OTHER_BLOCK, NOTIFY };
    for (int c : {OWN, PASSED_ON, OTHER_BLOCK, NOTIFY}) {
        SCOPED_TRACE(c);
        QMethod q(2, 8);
        make_object(q, 1, 1, f.cb);
        getfield(q, 1, I(2), A(1), f);
        CattrT enter = q.q1(1, OPC_SYNCENTER, 0, Lg(4), A(1), 0x0);
        getfield(q, 1, I(3), A(1), f);
        if (c == PASSED_ON)
            call_with(q, 1, 1);
        if (c == NOTIFY)
            q.q1(1, OPC_MONITOR, 0, NONE(), A(1), 0x0);
        q.q1(c == OTHER_BLOCK ? 2 : 1, OPC_SYNCEXIT, 0, NONE(), Lg(4), 0x0);
        q.q2(2, OPC_IOP2, OPB_ADD, I(3), I(3), I(2));
        q.q1(2, OPC_IRETURN, 0, RET(TP_INT), I(3));
        q.finish();
        ready(q);
        dataflow_Q_commoning(&q.m, &q.dfa);
        EXPECT_EQ((QUAD(enter).tag_opc2 & TAG2_SYNC_THREAD_LOCAL) != 0, c == OWN);
    }
}

// ---------------------------------------------------------------------------------------
// Specialisation on the values of method entry

// The compile request assumes s == 7 and, of the object in argument 1, f == 9 at entry. Loads
// that still read the entry value on every path become the constants; a load after a store to
// the field, after a call, or through a local that is not the argument stays a load.
TEST_F(Commoning, LoadsOfTheEntryValueTakeTheAssumedConstant)
{
    Field f("f", "I", 8), s("s", "I", 0, ACC_STATIC);
    LOCinstanceT inst{};
    inst._base._param_index = 1;
    inst._field = &f.fb;
    specinfoT on_s{}, on_f{};
    on_s._location_type = LOC_staticfield;
    on_s._location_data._static_field = &s.fb;
    on_s._spec_type = SPEC_value;
    on_s._spec_data._i = 7;
    on_s._next = &on_f;
    on_f._location_type = LOC_instancefield;
    on_f._location_data._instance_field = &inst;
    on_f._spec_type = SPEC_value;
    on_f._spec_data._i = 9;
    CRinfoT cr{};
    cr._spec_info = &on_s;
    enum { PLAIN, STORED, CALLED, OTHER_LOCAL };
    for (int c : {PLAIN, STORED, CALLED, OTHER_LOCAL}) {
        SCOPED_TRACE(c);
        QMethod q(2, 8);
        q.q1(1, OPC_APARAM, 0, A(1), ARG(TP_OBJECT, 0, 1));
        q.q1(1, OPC_AMOVE, 0, A(5), A(6));
        getstatic(q, 1, I(2), s);
        getfield(q, 1, I(3), A(c == OTHER_LOCAL ? 5 : 1), f);
        if (c == STORED) {
            putstatic(q, 2, I(4), s);
            CattrT st = q.q2(2, OPC_IPUTFIELD, 0, NONE(), A(1), I(4), 0xD);
            st->u2.fb = &f.fb;
        }
        if (c == CALLED)
            call_with(q, 2, -1);
        getstatic(q, 2, I(6), s);
        getfield(q, 2, I(7), A(c == OTHER_LOCAL ? 5 : 1), f);
        q.q2(2, OPC_IOP2, OPB_ADD, I(2), I(2), I(6));
        q.q2(2, OPC_IOP2, OPB_ADD, I(2), I(2), I(3));
        q.q2(2, OPC_IOP2, OPB_ADD, I(2), I(2), I(7));
        q.q1(2, OPC_IRETURN, 0, RET(TP_INT), I(2));
        q.finish();
        ready(q);
        q.m._crinfo = &cr;
        dataflow_Q_commoning(&q.m, &q.dfa);
        std::string all;
        for (int b = 1; b <= 2; b++)
            for (const std::string &l : q.lines(b))
                all += l + "\n";
        auto has = [&](const std::string &line) { return all.find(line) != std::string::npos; };
        // In the entry block the loads read the entry values whatever follows (through the
        // cache locals that also serve the later loads).
        EXPECT_TRUE(has("<- I#7")) << all;
        EXPECT_EQ(has("<- I#9"), c != OTHER_LOCAL) << all;
        // In the later block only where nothing changed them since entry.
        EXPECT_EQ(has("IGETSTATIC"), c == CALLED) << all;
        EXPECT_EQ(has("IGETFIELD"), c == CALLED || c == OTHER_LOCAL) << all;
        EXPECT_FALSE(c == STORED && (has("I6 <- I#7") || has("I7 <- I#9"))) << all;
    }
}

namespace {

// The conditions of a compile request: s == 7 and, of the object in argument 1, f == 9 at entry.
struct EntryValues {
    Field f{"f", "I", 8}, s{"s", "I", 0, ACC_STATIC};
    LOCinstanceT inst{};
    specinfoT on_s{}, on_f{};
    CRinfoT cr{};
    EntryValues()
    {
        inst._base._param_index = 1;
        inst._field = &f.fb;
        on_s._location_type = LOC_staticfield;
        on_s._location_data._static_field = &s.fb;
        on_s._spec_type = SPEC_value;
        on_s._spec_data._i = 7;
        on_s._next = &on_f;
        on_f._location_type = LOC_instancefield;
        on_f._location_data._instance_field = &inst;
        on_f._spec_type = SPEC_value;
        on_f._spec_data._i = 9;
        cr._spec_info = &on_s;
    }
};

} // namespace

// A loop reading s and the argument's f: both loads move to the end of the entry block, the
// loop's pre-entry. There they still read the entry values, so the loads placed there take the
// assumed constants; after a call in the entry block they stay loads.
TEST_F(Commoning, LoadsPlacedAtABlocksEndTakeTheAssumedConstant)
{
    for (bool called : {false, true}) {
        SCOPED_TRACE(called);
        EntryValues v;
        QMethod q(3, 7);
        q.q1(1, OPC_APARAM, 0, A(1), ARG(TP_OBJECT, 0, 1));
        q.q1(1, OPC_IMOVE, 0, I(3), K(0));
        if (called)
            call_with(q, 1, -1);
        getstatic(q, 2, I(2), v.s);
        getfield(q, 2, I(6), A(1), v.f, 0xF);
        q.q2(2, OPC_IOP2, OPB_ADD, I(3), I(3), I(2));
        q.q2(2, OPC_IOP2, OPB_ADD, I(3), I(3), I(6));
        q.q2(2, OPC_IOP2, OPB_ADD, I(4), I(4), K(1));
        branch(q, 2, I(4), I(5));
        q.q1(3, OPC_IRETURN, 0, RET(TP_INT), I(3));
        q.edges(2, {3, 2});
        q.finish();
        ready(q);
        q.m._crinfo = &v.cr;
        dataflow_Q_commoning(&q.m, &q.dfa);
        const std::string entry = all_lines(q, 1, 1), loop = all_lines(q, 2, 2);
        // The loop reads the two cache locals only.
        EXPECT_EQ(loop.find("GET"), std::string::npos) << loop;
        EXPECT_NE(loop.find("IMOVE I2 <- I"), std::string::npos) << loop;
        EXPECT_EQ(entry.find("IGETSTATIC") != std::string::npos, called) << entry;
        EXPECT_EQ(entry.find("IGETFIELD") != std::string::npos, called) << entry;
        EXPECT_EQ(entry.find("<- I#7") != std::string::npos, !called) << entry;
        EXPECT_EQ(entry.find("<- I#9") != std::string::npos, !called) << entry;
    }
}

// Whether loads may be specialised on entry values: always without "NQIMPACT" (bit 34 of the
// request's option mask); with it only when the request has a usable condition on a field.
TEST_F(Commoning, SpecialisationUnderTheNoImpactOption)
{
    Field s("s", "I", 0, ACC_STATIC);
    LOCinstanceT inst{};
    specinfoT param{}, stat{}, stat_unused{}, field{};
    param._location_type = LOC_param;
    stat._location_type = LOC_staticfield;
    stat_unused._location_type = LOC_staticfield;
    stat_unused._spec_attr = SPEC_ATTR_UNUSED;
    field._location_type = LOC_instancefield;
    field._location_data._instance_field = &inst;
    struct Case {
        const char *what;
        bool request, noimpact;
        std::vector<specinfoT *> records;
        int32_t want;
    };
    const std::vector<Case> cases = {
        {"no compile request", false, false, {}, 1},
        {"no conditions", true, false, {}, 1},
        {"NQIMPACT, no conditions", true, true, {}, 0},
        {"NQIMPACT, a condition on a parameter", true, true, {&param}, 0},
        {"NQIMPACT, a condition on a static", true, true, {&stat}, 1},
        {"NQIMPACT, a condition on a static not to be used", true, true, {&stat_unused}, 0},
        {"NQIMPACT, an instance field after a parameter", true, true, {&param, &field}, 1},
        {"NQIMPACT, an unused static and a parameter", true, true, {&stat_unused, &param}, 0},
    };
    for (const Case &c : cases) {
        for (size_t i = 0; i < c.records.size(); i++)
            c.records[i]->_next = i + 1 < c.records.size() ? c.records[i + 1] : nullptr;
        CRinfoT cr{};
        cr._spec_info = c.records.empty() ? nullptr : c.records[0];
        if (c.noimpact)
            cr._compileOptionMask[1] |= 1u << (34 - 32);
        QMethod q(1, 2);
        q.m._crinfo = c.request ? &cr : nullptr;
        EXPECT_EQ(commoning::specialize_wanted(&q.m), c.want) << c.what;
    }
    // End to end: one load of s and one of the argument's f, outside loops, under "NQIMPACT"
    // with the request's conditions on them take the constants; with the conditions marked not
    // to be used they stay loads.
    for (bool unused : {false, true}) {
        SCOPED_TRACE(unused);
        EntryValues v;
        v.cr._compileOptionMask[1] |= 1u << (34 - 32);
        if (unused) {
            v.on_s._spec_attr = SPEC_ATTR_UNUSED;
            v.on_f._spec_attr = SPEC_ATTR_UNUSED;
        }
        QMethod q(1, 4);
        q.q1(1, OPC_APARAM, 0, A(1), ARG(TP_OBJECT, 0, 1));
        getstatic(q, 1, I(2), v.s);
        getfield(q, 1, I(3), A(1), v.f);
        q.q2(1, OPC_IOP2, OPB_ADD, I(2), I(2), I(3));
        q.q1(1, OPC_IRETURN, 0, RET(TP_INT), I(2));
        q.finish();
        ready(q);
        q.m._crinfo = &v.cr;
        dataflow_Q_commoning(&q.m, &q.dfa);
        const std::string all = all_lines(q, 1, 1);
        EXPECT_EQ(all.find("I2 <- I#7") != std::string::npos, !unused) << all;
        EXPECT_EQ(all.find("I3 <- I#9") != std::string::npos, !unused) << all;
        EXPECT_EQ(all.find("IGETSTATIC") != std::string::npos, unused) << all;
    }
}
