// Class flow over quadruples on methods built by hand: the gates of the pass (no locals, the
// size limit at its edge, the run that found nothing), the null store whose check goes at
// once, and what the sets of objects made in the method decide (null checks, instanceof tests
// folded to a literal or turned into null tests, class guards folded with the dropped
// successor losing its predecessor), each expected result worked out by hand from the rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dfQ_classflow.h"
#include "jit_cha.h"
#include "jit_options.h"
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
data_unit S(int v) { return unit(MC_LOCAL, TP_SADDRESS, v); }
data_unit K(int v) { return unit(MC_POS_LITERAL, TP_INT, v); }
data_unit NONE() { return data_unit{}; }

// Two classes and java/lang/Object, with method tables and a constant pool naming them.
struct Classes {
    ClassClass object{}, shape{}, other{};
    ClassClass *object_cell = &object;
    methodtable shape_mt{}, other_mt{};
    unsigned char types[4] = {0, CONSTANT_POOL_ENTRY_RESOLVED | CONSTANT_Class, CONSTANT_POOL_ENTRY_RESOLVED | CONSTANT_Class,
                              CONSTANT_POOL_ENTRY_RESOLVED | CONSTANT_Class};
    cp_item_type cp[4]{};
    Classes()
    {
        object.name = const_cast<char *>("java/lang/Object");
        shape.name = const_cast<char *>("t/Shape");
        other.name = const_cast<char *>("t/Other");
        shape.superclass = &object;
        other.superclass = &object;
        shape_mt.classdescriptor = &shape;
        other_mt.classdescriptor = &other;
        shape.methodtable = &shape_mt;
        other.methodtable = &other_mt;
        cp[0].type = types;
        cp[1].clazz = &object;
        cp[2].clazz = &shape;
        cp[3].clazz = &other;
    }
};

struct QCF : QuadGraph {
    QCF(int n_real, int nlocals, Classes *c) : QuadGraph(n_real, nlocals)
    {
        m.wsid_dataflow = jit_wmem_init(0, FALSE);
        dfa.size_big_room = 0x10000;
        dfa.big_room = jit_wmem_alloc(TRUE, m.wsid_dataflow, 0x10000);
        dfa.size_perm_big_room = 0x10000;
        m.max_nargments = 8;
        m.maxstack = 4;
        mb.member.access = ACC_STATIC;
        m.method_attrib &= ~MATTR_NO_UDCHAIN;
        if (c != nullptr)
            cb.constantpool = c->cp;
        for (BBattrT *bb : table) {
            bb->loop_id = -1;
            bb->mb = &mb;
        }
    }
    // An allocation of `cls` into local a (the class given directly, no pool entry).
    CattrT fresh(int b, int a, ClassClass *cls)
    {
        CattrT ca = q(b, OPC_NEW, 0, A(a), NONE(), NONE(), UD_NOOPRND);
        ca->e.ext_attr = reinterpret_cast<uintptr_t>(cls);
        return ca;
    }
    CattrT q(int b, int opc, int idx1, data_unit d, data_unit s1, data_unit s2, unsigned shape)
    {
        CattrT ca = add(b, opc, idx1, d, s1, s2, shape);
        QUAD(ca).mb = &mb;
        return ca;
    }
    int run() { return dataflow_Q_classflow(&m, &dfa); }
    std::string op(int b, int i) { return dump_line(m.bb_table[b]->ca_table[i]); }
};

class QClassFlow : public QuadTest {
protected:
    void SetUp() override
    {
        QuadTest::SetUp();
        saved_object = lumora_classJavaLangObject;
        lumora_classJavaLangObject = &classes.object_cell;
        saved_subclass = lumora_is_subclass_of;
        lumora_is_subclass_of = [](ClassClass *cb, ClassClass *super, ExecEnv *) -> bool_t {
            for (; cb != nullptr; cb = cb->superclass)
                if (cb == super)
                    return TRUE;
            return FALSE;
        };
    }
    void TearDown() override
    {
        lumora_classJavaLangObject = saved_object;
        lumora_is_subclass_of = saved_subclass;
        QuadTest::TearDown();
    }
    Classes classes;
    ClassClass **saved_object = nullptr;
    bool_t (*saved_subclass)(ClassClass *, ClassClass *, ExecEnv *) = nullptr;
};

bool removed(CattrT ca)
{
    return Get_REMOVED(ca) || Get_OPC(ca) == 0;
}

// The gates: the size limit (nlocals / 2) * n_bb * 16 at 0x80000 runs and one block more does
// not; one local never skips by size; a method whose earlier run found nothing is skipped except
// by the late run. The method holds a null check of an object it made: the run removes it.
TEST_F(QClassFlow, GatesAndTheSizeLimit)
{
    struct Case {
        const char *what;
        int n_real, nlocals;
        uint32_t attrib, dfa;
        bool runs;
    };
    const Case cases[] = {
        {"at the size limit: 8192 * 4 * 16 = 0x80000", 2, 16384, 0, 0, true},
        {"one block beyond it", 3, 16384, 0, 0, false},
        {"one local never skips by size", 1, 1, 0, 0, true},
        {"found nothing before, not the late run", 1, 2, MATTR_NO_QCLASSFLOW_WORK, 0, false},
        {"found nothing before, the late run", 1, 2, MATTR_NO_QCLASSFLOW_WORK, DFA_LATE_CLASSFLOW, true},
    };
    for (const Case &c : cases) {
        QCF f(c.n_real, c.nlocals, &classes);
        f.fresh(1, 0, &classes.shape);
        CattrT check = f.q(1, OPC_NULLCHECK, 0, NONE(), A(0), NONE(), UD_SINGLEOPRND);
        f.finish();
        f.m.method_attrib |= c.attrib;
        f.dfa.dfa_attr |= c.dfa;
        EXPECT_EQ(f.run(), 0) << c.what;
        EXPECT_EQ(removed(check), c.runs) << c.what;
        EXPECT_FALSE(Is_big_room_used_dfa_attr(&f.dfa)) << c.what;
    }
    // no locals: nothing is looked at, and a method that acts on nothing is marked
    QCF none(1, 0, &classes);
    none.q(1, OPC_GOTO, 0, NONE(), NONE(), NONE(), UD_NOOPRND);
    none.finish();
    EXPECT_EQ(none.run(), 0);
    EXPECT_FALSE(none.m.method_attrib & MATTR_NO_QCLASSFLOW_WORK);
    QCF idle(1, 2, &classes);
    idle.q(1, OPC_IMOVE, 0, I(0), K(3), NONE(), UD_SINGLEOPRND);
    idle.finish();
    EXPECT_EQ(idle.run(), 0);
    EXPECT_TRUE(idle.m.method_attrib & MATTR_NO_QCLASSFLOW_WORK);
}

// Storing the null literal: the store check goes in Init already, and dead stores are asked for.
TEST_F(QClassFlow, NullStoreLosesItsCheck)
{
    QCF f(1, 4, &classes);
    f.q(1, OPC_ELEMCLASSLOAD, 0, S(2), A(1), I(3), UD_DOUBLEOPRND);
    f.q(1, OPC_AASTORE_INSTANCEOF, 0, NONE(), S(2), K(0), UD_DOUBLEOPRND);
    f.finish();
    EXPECT_EQ(f.run(), 0);
    EXPECT_TRUE(removed(f.m.bb_table[1]->ca_table[1]));
    EXPECT_FALSE(removed(f.m.bb_table[1]->ca_table[0]));
    EXPECT_TRUE(f.dfa.dfa_attr & DFA_DEADSTORE_WANTED);
}

// Objects made in the method: a null check of one goes; an instanceof of its own class becomes
// the literal 1, of the unrelated class the literal 0 (both classes loaded, the object exact);
// an instanceof of java/lang/Object on a value of unknown class followed by a compare of its
// result becomes a null test of that value; a null check of the unknown value stays.
TEST_F(QClassFlow, TestsOnObjectsMadeHere)
{
    QCF f(2, 8, &classes);
    f.fresh(1, 1, &classes.shape);
    f.q(1, OPC_NULLCHECK, 0, NONE(), A(1), NONE(), UD_SINGLEOPRND);
    f.q(1, OPC_INSTANCEOF, 2, I(2), A(1), NONE(), UD_SINGLEOPRND);
    f.q(1, OPC_INSTANCEOF, 3, I(3), A(1), NONE(), UD_SINGLEOPRND);
    f.q(1, OPC_AGETFIELD, 0, A(4), A(1), NONE(), UD_SINGLEOPRND);   // a field of no known type
    f.q(1, OPC_NULLCHECK, 0, NONE(), A(4), NONE(), UD_SINGLEOPRND);
    f.q(1, OPC_INSTANCEOF, 1, I(5), A(4), NONE(), UD_SINGLEOPRND);
    CattrT cmp = f.q(1, OPC_ICMP1, 2, NONE(), I(5), NONE(), UD_SINGLEOPRND);
    f.edges(1, {2, 3});
    f.q(2, OPC_IMOVE, 0, I(6), K(1), NONE(), UD_SINGLEOPRND);
    f.finish();
    EXPECT_EQ(f.run(), 0);
    BBattrT *bb = f.m.bb_table[1];
    EXPECT_TRUE(removed(bb->ca_table[1])) << f.op(1, 1);
    EXPECT_EQ(f.op(1, 2).substr(0, 15), "IMOVE I2 <- I#1") << f.op(1, 2);
    EXPECT_EQ(f.op(1, 3).substr(0, 15), "IMOVE I3 <- I#0") << f.op(1, 3);
    EXPECT_FALSE(removed(bb->ca_table[5])) << f.op(1, 5);
    EXPECT_EQ(Get_OPC(bb->ca_table[6]), (unsigned)OPC_INSTANCEOF);
    EXPECT_EQ(Get_OPC(cmp), (unsigned)OPC_ACMP1);
    EXPECT_EQ(GET_SRC1(cmp), 4);
    EXPECT_EQ(Get_type_dunit(src1_cattr(cmp)), (unsigned)TP_OBJECT);
    EXPECT_EQ(cmp->u.h.idx1, 2);   // the condition stays
    EXPECT_TRUE(f.m.method_attrib & MATTR_NO_UDCHAIN);   // new uses: the chains are stale
}

// A class guard on an object made here: the guard compares its method table with the table of
// the class it was made of (holds) or of another class (fails); the block keeps the successor
// the guard's truth selects, and the other successor loses a predecessor.
TEST_F(QClassFlow, ClassGuardsFold)
{
    struct Case {
        bool same_class;
        int condition;   // 2: jump when equal, 3: jump when not equal
        int kept;
    };
    // successors of block 1: {2 (fall-through), 3 (jump)}
    const Case cases[] = {{true, 2, 3}, {false, 2, 2}, {true, 3, 2}, {false, 3, 3}};
    for (const Case &c : cases) {
        QCF f(3, 4, &classes);
        f.fresh(1, 1, &classes.shape);
        f.q(1, OPC_LOAD_METHODTABLE, 0, S(2), A(1), NONE(), UD_SINGLEOPRND);
        CattrT g = f.q(1, OPC_MTADDRESSCHECK, c.condition, NONE(), S(2), NONE(), UD_SINGLEOPRND);
        g->ext_attr2 = reinterpret_cast<uintptr_t>(c.same_class ? &classes.shape_mt : &classes.other_mt);
        f.edges(1, {2, 3});
        f.edges(2, {4});
        f.q(2, OPC_IMOVE, 0, I(3), K(1), NONE(), UD_SINGLEOPRND);
        f.q(3, OPC_IMOVE, 0, I(3), K(2), NONE(), UD_SINGLEOPRND);
        f.finish();
        const int dropped = c.kept == 2 ? 3 : 2;
        const int preds_before = f.m.bb_table[dropped]->n_bwd_entry;
        EXPECT_EQ(f.run(), 0);
        BBattrT *bb = f.m.bb_table[1];
        ASSERT_EQ(bb->n_fwd_entry, 1) << c.same_class << c.condition;
        EXPECT_EQ(bb->fwd_entry[0], c.kept);
        EXPECT_TRUE(removed(g));
        EXPECT_EQ(f.m.bb_table[dropped]->n_bwd_entry, preds_before - 1);
        EXPECT_FALSE(f.dfa.dfa_attr & DFA_REGENERATE_DFS);   // the driver rebuilt the order
        EXPECT_TRUE(f.dfa.dfa_attr & DFA_DEADSTORE_WANTED);
    }
}

// The command lists of Init and their growth: a first list of 32 commands per 400 quadruples
// (128 beyond 1200), grown two-fold, three-fold past 200 quadruples, four-fold past 1000. A
// block of n allocations makes n commands; the capacities are worked out by hand.
TEST_F(QClassFlow, CommandListsGrowByTheBlockSize)
{
    struct Case {
        int n, size;
    };
    const Case cases[] = {
        {10, 32},              // 32
        {33, 64},              // 32 -> 64
        {250, 288},            // 32 -> 96 -> 288
        {450, 576},            // 64 -> 192 -> 576
        {1100, 1536},          // 96 -> 384 -> 1536
        {1300, 2048},          // 128 -> 512 -> 2048
    };
    for (const Case &c : cases) {
        QCF f(1, 4, &classes);
        for (int i = 0; i < c.n; i++)
            f.fresh(1, i % 4, i % 2 ? &classes.shape : &classes.other);
        f.finish();
        jit_dataflow_open_room(&f.dfa);
        CLASSFLOW_COMMON comm{};
        CLASSTABLE_INFO ci{nullptr, 1, 0};
        qclassflow::GLOBAL_INFO g{&comm, 0};
        std::vector<DF_CLASSFLOW> df(f.m.n_bb);
        std::vector<int16_t> o2b(4, -1), b2o(4, -1);
        comm.classinfo = &ci;
        comm.dfa_attr = &f.dfa;
        comm.df_data = df.data();
        comm.objref2bv = o2b.data();
        comm.bv2objref = b2o.data();
        comm.ndfs = f.m.n_dfs_list;
        comm.dfsp = f.m.dfs_list;
        int fail = 0;
        // nothing to act on: no test, guard or call
        EXPECT_FALSE(qclassflow::Classflow_Q_Init_Dataflow(&f.m, &g, &fail)) << c.n;
        EXPECT_EQ(df[1].func_pos, c.n);
        EXPECT_EQ(df[1].func_size, c.size) << c.n;
        EXPECT_EQ(comm.objrefnum, 4);
        EXPECT_EQ(ci.n_classtable, 3);   // unknown, and each class once
        for (int i = 0; i < c.n; i++) {
            EXPECT_EQ(df[1].func[i].cmd, cmd_set);
            EXPECT_EQ(df[1].func[i].lvar, comm.objref2bv[i % 4]);
        }
        EXPECT_EQ(fail, 0);
        jit_dataflow_close_room(&f.dfa);
    }
}

} // namespace
