// Class flow over quadruples on methods built by hand: the gates of the pass (no locals, the
// size limit at its edge, the run that found nothing), the null store whose check goes at
// once, and what the sets of objects made in the method decide (null checks, instanceof tests
// folded to a literal or turned into null tests, class guards folded with the dropped
// successor losing its predecessor), each expected result worked out by hand from the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dfQ_classflow.h"
#include "jit_cha.h"
#include "jit_frontend.h"
#include "jit_loop.h"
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

// The block graph's invariants: every block at its index, successors in range, predecessor
// counts equal to the arcs that arrive, and the terminal listing exactly the blocks whose only
// successor it is. Answers the first broken one ("" when all hold).
std::string graph_fault(const MinfoT &m)
{
    const int n = m.n_bb, term = n - 1;
    std::vector<int> arrive(n, 0);
    std::vector<int> ends;
    for (int b = 0; b < term; b++) {
        const BBattrT *bb = m.bb_table[b];
        if (bb->bb_id != b)
            return "block " + std::to_string(b) + " names itself " + std::to_string(bb->bb_id);
        for (int s = 0; s < bb->n_fwd_entry; s++) {
            const int t = bb->fwd_entry[s] < 0 ? -bb->fwd_entry[s] : bb->fwd_entry[s];
            if (t <= 0 || t > term)
                return "block " + std::to_string(b) + " has successor " + std::to_string(t);
            arrive[t]++;
        }
        if (bb->n_fwd_entry == 1 && bb->fwd_entry[0] == term)
            ends.push_back(b);
    }
    for (int b = 1; b < term; b++)
        if (m.bb_table[b]->n_bwd_entry != arrive[b])
            return "block " + std::to_string(b) + " counts " + std::to_string(m.bb_table[b]->n_bwd_entry) +
                   " predecessors, " + std::to_string(arrive[b]) + " arrive";
    const BBattrT *t = m.bb_table[term];
    std::vector<int> listed(t->fwd_entry, t->fwd_entry + t->n_bwd_entry);
    std::sort(listed.begin(), listed.end());
    if (listed != ends || t->bb_id != term)
        return "the terminal's predecessor list is wrong";
    return "";
}

// A method whose block 1 throws an object made there, inside try region 0, whose one catcher
// (class `catch_cpx` of the pool) is the handler block 2 (try region -1, receiving the object
// into local `link` or ignoring it), then block 3 returns.
struct Catching : QCF {
    CatchFrameJIT handlers[1]{};
    compiledCatchFrame frames[1]{};
    compiledCatchFrameTbl catcher{};
    Catching(int n_real, int nlocals, Classes *c, int catch_cpx) : QCF(n_real, nlocals, c)
    {
        handlers[0].handler_pc = 2;
        handlers[0].catchType = (uint16_t)catch_cpx;
        handlers[0].compiled_CatchFrame = frames;
        frames[0].n_catcher = 1;
        frames[0].entry_top = &catcher;
        catcher.handler.cf_jit_index = 0;
        catcher.cp = c->cp;
        catcher.cpx = (uint16_t)catch_cpx;
        catcher.use_object = 1;
        m.exception_handler_table = handlers;
        m.n_exception_handler_entry = 1;
        m.exception_handler_table_size = 1;
        m.compiled_catch_frame = frames;
        dfa.dfa_attr |= DFA_LATE_CLASSFLOW;
        // the pseudo entry reaches the handler too
        edges(0, {1, 2});
    }
};

// A throw of a fresh t/Shape caught by a handler of java/lang/Object (a superclass) or of
// t/Shape itself that keeps the object in another local: the throw block ends with the move
// into the handler's local and a jump to a new entry block, which holds the handler's code (its
// object link removed); the handler block keeps a copy of the link and jumps there too. A
// handler of the unrelated t/Other is not certain: nothing changes.
TEST_F(QClassFlow, ThrowCaughtHereBecomesAJump)
{
    for (int cpx : {1, 2, 3}) {
        Catching f(3, 8, &classes, cpx);
        f.fresh(1, 3, &classes.shape);
        CattrT thr = f.q(1, OPC_ATHROW, 0, NONE(), A(3), NONE(), UD_SINGLEOPRND);
        f.table[1]->try_region_no = 0;
        f.edges(1, {4});
        CattrT link = f.q(2, OPC_OBJECTLINK, 0, A(5), NONE(), NONE(), UD_NOOPRND);
        f.q(2, OPC_IMOVE, 0, I(6), K(7), NONE(), UD_SINGLEOPRND);
        f.edges(2, {3});
        f.q(3, OPC_IRETURN, 0, NONE(), I(6), NONE(), UD_SINGLEOPRND);
        f.edges(3, {4});
        f.finish();
        ASSERT_EQ(graph_fault(f.m), "");
        EXPECT_EQ(f.run(), 0) << cpx;
        EXPECT_EQ(graph_fault(f.m), "") << cpx;
        if (cpx == 3) {
            EXPECT_EQ(f.m.n_bb, 5);
            EXPECT_EQ(Get_OPC(f.m.bb_table[1]->ca_table[1]), (unsigned)OPC_ATHROW);
            EXPECT_EQ(f.m.bb_table[1]->fwd_entry[0], 4);
            continue;
        }
        // the entry block E takes index 4, the terminal moves to 5
        ASSERT_EQ(f.m.n_bb, 6) << cpx;
        BBattrT *b1 = f.m.bb_table[1], *h = f.m.bb_table[2], *e = f.m.bb_table[4];
        ASSERT_EQ(b1->n_code, 3u);
        EXPECT_EQ(f.op(1, 1).substr(0, 14), "AMOVE A5 <- A3") << f.op(1, 1);
        EXPECT_EQ(Get_OPC(b1->ca_table[2]), (unsigned)OPC_GOTO);
        EXPECT_EQ(b1->ca_table[2]->e.ext_attr, 4u);
        EXPECT_NE(b1->ca_table[1], thr);   // fresh copies of the block's records
        ASSERT_EQ(b1->n_fwd_entry, 1);
        EXPECT_EQ(b1->fwd_entry[0], 4);
        EXPECT_TRUE(b1->attr & BBATTR_PRIOR_JUMP_PATH);
        ASSERT_EQ(h->n_code, 2u);
        EXPECT_EQ(Get_OPC(h->ca_table[0]), (unsigned)OPC_OBJECTLINK);
        EXPECT_EQ(GET_DEST(h->ca_table[0]), 5);
        EXPECT_NE(h->ca_table[0], link);
        EXPECT_EQ(Get_OPC(h->ca_table[1]), (unsigned)OPC_GOTO);
        EXPECT_EQ(h->ca_table[1]->e.ext_attr, 4u);
        ASSERT_EQ(h->n_fwd_entry, 1);
        EXPECT_EQ(h->fwd_entry[0], 4);
        ASSERT_EQ(e->n_code, 2u);
        EXPECT_TRUE(removed(e->ca_table[0]));
        EXPECT_EQ(f.op(4, 1).substr(0, 15), "IMOVE I6 <- I#7") << f.op(4, 1);
        EXPECT_EQ(e->n_bwd_entry, 2);
        ASSERT_EQ(e->n_fwd_entry, 1);
        EXPECT_EQ(e->fwd_entry[0], 3);
        // E is entered from try region 0's block and lies outside it
        EXPECT_TRUE(e->attr & BBATTR_SET_TRY_REGION_NO);
        EXPECT_TRUE(f.m.method_attrib & MATTR_NO_UDCHAIN);
    }
}

// The thrown local is the handler's, or the handler ignores the object: the jump takes the
// throw's slot and no move is made. A thrown value that may be null (a field of declared class
// t/Shape) raises a NullPointerException when null: no jump.
TEST_F(QClassFlow, ThrowIntoTheSameLocalOrOfAMaybeNullValue)
{
    struct Case {
        const char *what;
        bool fresh;
        data_unit link;
        bool jumps;
    };
    const Case cases[] = {
        {"same local", true, A(3), true},
        {"object ignored", true, NONE(), true},
        {"maybe null", false, A(3), false},
    };
    FieldBlock fb{};
    fb.signature = const_cast<char *>("Lt/Shape;");
    fb.clazz = &classes.other;
    for (const Case &c : cases) {
        Catching f(3, 8, &classes, 1);
        if (c.fresh) {
            f.fresh(1, 3, &classes.shape);
        } else {
            CattrT get = f.q(1, OPC_AGETFIELD, 0, A(3), A(0), NONE(), UD_SINGLEOPRND);
            get->u2.fb = &fb;
            // the declared class is known by name: only its being maybe null stops the jump
            RegisterSig2Class(&f.m, &classes.shape);
        }
        CattrT thr = f.q(1, OPC_ATHROW, 0, NONE(), A(3), NONE(), UD_SINGLEOPRND);
        f.table[1]->try_region_no = 0;
        f.edges(1, {4});
        f.q(2, OPC_OBJECTLINK, 0, c.link, NONE(), NONE(), UD_NOOPRND);
        f.edges(2, {3});
        f.q(3, OPC_IRETURN, 0, NONE(), K(0), NONE(), UD_SINGLEOPRND);
        f.edges(3, {4});
        f.finish();
        EXPECT_EQ(f.run(), 0) << c.what;
        EXPECT_EQ(graph_fault(f.m), "") << c.what;
        BBattrT *b1 = f.m.bb_table[1];
        ASSERT_EQ(b1->n_code, 2u) << c.what;
        EXPECT_EQ(b1->ca_table[1], thr) << c.what;
        EXPECT_EQ(Get_OPC(thr), c.jumps ? (unsigned)OPC_GOTO : (unsigned)OPC_ATHROW) << c.what;
        EXPECT_EQ(f.m.n_bb, c.jumps ? 6 : 5) << c.what;
    }
}

// A throw inside two monitors entered in the handler's protected code (as inlined synchronized
// methods enter them): a release block between the throw block and the handler's entry block
// exits them, innermost first, then jumps. Entered before the protected code (the handler runs
// with them held, as javac's catch-all of a synchronized block does), none is released; with
// one entered inside and one before, the method is not synchronized and so holds none at the
// handler by its own count: the two views differ and nothing changes.
TEST_F(QClassFlow, ThrowInsideMonitorsReleasesThemOnTheWay)
{
    struct Case {
        const char *what;
        int outer_region, inner_region;
        int released;   // -1: no rewrite
    };
    const Case cases[] = {
        {"both entered in the protected code", 0, 0, 2},
        {"one entered before it", -1, 0, -1},
    };
    for (const Case &c : cases) {
        // B1: enter 0 (object A1, state L8)   B2: enter 1 (object A2, state L10), new, throw
        Catching f(4, 12, &classes, 1);
        f.m.n_syncpairs = f.m.n_syncpairs_exact = 2;
        CattrT e0 = f.q(1, OPC_SYNCENTER, 0, unit(MC_LOCAL, TP_LONG, 8), A(1), NONE(), UD_SINGLEOPRND);
        e0->attr |= 1u << 16;
        f.table[1]->try_region_no = c.outer_region;
        f.edges(1, {3});
        CattrT e1 = f.q(3, OPC_SYNCENTER, 1, unit(MC_LOCAL, TP_LONG, 10), A(2), NONE(), UD_SINGLEOPRND);
        e1->attr |= 1u << 16;
        f.fresh(3, 3, &classes.shape);
        f.q(3, OPC_ATHROW, 0, NONE(), A(3), NONE(), UD_SINGLEOPRND);
        f.table[3]->try_region_no = c.inner_region;
        f.edges(3, {5});
        f.q(2, OPC_OBJECTLINK, 0, NONE(), NONE(), NONE(), UD_NOOPRND);
        f.edges(2, {4});
        f.q(4, OPC_IRETURN, 0, NONE(), K(0), NONE(), UD_SINGLEOPRND);
        f.edges(4, {5});
        f.finish();
        f.dfs = {0, 1, 3, 2, 4, 5};
        f.m.dfs_list = f.dfs.data();
        EXPECT_EQ(f.run(), 0) << c.what;
        EXPECT_EQ(graph_fault(f.m), "") << c.what;
        BBattrT *b3 = f.m.bb_table[3];
        if (c.released < 0) {
            EXPECT_EQ(f.m.n_bb, 6) << c.what;
            EXPECT_EQ(Get_OPC(b3->ca_table[b3->n_code - 1]), (unsigned)OPC_ATHROW) << c.what;
            continue;
        }
        // release block 5, entry block 6, terminal 7
        ASSERT_EQ(f.m.n_bb, 8) << c.what;
        EXPECT_EQ(Get_OPC(b3->ca_table[b3->n_code - 1]), (unsigned)OPC_GOTO);
        EXPECT_EQ(b3->ca_table[b3->n_code - 1]->e.ext_attr, 5u);
        EXPECT_EQ(b3->fwd_entry[0], 5);
        BBattrT *rel = f.m.bb_table[5];
        ASSERT_EQ(rel->n_code, 3u);
        const int states[2] = {10, 8};   // innermost first
        for (int k = 0; k < 2; k++) {
            CattrT x = rel->ca_table[k];
            EXPECT_EQ(Get_OPC(x), (unsigned)OPC_SYNCEXIT) << k;
            EXPECT_EQ(Get_memclass_dunit(src1_cattr(x)), (unsigned)MC_LOCAL) << k;
            EXPECT_EQ(Get_type_dunit(src1_cattr(x)), (unsigned)TP_LONG) << k;
            EXPECT_EQ(GET_SRC1(x), states[k]) << k;
            EXPECT_EQ(Get_memclass_dunit(dest_cattr(x)), (unsigned)MC_NOT_USE) << k;
            EXPECT_EQ(Get_UD_SHAPE(x), (unsigned)UD_SINGLEOPRND) << k;
            EXPECT_FALSE(Get_ALL_EXCEPTION_FREE(x)) << k;
        }
        EXPECT_EQ(rel->ca_table[0]->u.h.idx1, 1);
        EXPECT_EQ(rel->ca_table[1]->u.h.idx1, 0);
        EXPECT_EQ(Get_OPC(rel->ca_table[2]), (unsigned)OPC_GOTO);
        EXPECT_EQ(rel->ca_table[2]->e.ext_attr, 6u);
        EXPECT_EQ(rel->fwd_entry[0], 6);
        EXPECT_TRUE(rel->attr & BBATTR_PRIOR_JUMP_PATH);
        EXPECT_EQ(f.m.bb_table[2]->ca_table[1]->e.ext_attr, 6u);
        EXPECT_EQ(f.m.bb_table[6]->fwd_entry[0], 4);
    }
}

// The builders on their own: a block ending at the terminal split by one, two and three new
// blocks, the preference marks of its branch moved to the after block, the loop's bottom block
// and block lists following; the graph checker holds after each.
TEST_F(QClassFlow, BlockBuildersKeepTheGraph)
{
    for (int k = 1; k <= 3; k++) {
        QCF f(2, 4, &classes);
        f.q(1, OPC_IMOVE, 0, I(0), K(1), NONE(), UD_SINGLEOPRND);
        f.q(2, OPC_IRETURN, 0, NONE(), I(0), NONE(), UD_SINGLEOPRND);
        f.edges(2, {3});
        f.finish();
        // blocks 1 and 2 form a loop level whose bottom is block 2, its list exactly full
        LattrT level{};
        BBattrT *list[2] = {f.m.bb_table[1], f.m.bb_table[2]};
        level.bb_table = list;
        level.n_bb = level.bb_table_size = 2;
        level.bot_index = 2;
        LinfoT loop{};
        loop.attr = LINFO_INVALID_LOOP;
        loop.outer = &level;
        LinfoT *loops[1] = {&loop};
        f.m.loop_table = loops;
        f.m.n_loops = 1;
        for (int b : {1, 2}) {
            f.m.bb_table[b]->attr |= BBATTR_WITHIN_LOOP;
            f.m.bb_table[b]->loop_id = 0;
        }
        BBattrT *org = f.m.bb_table[2];
        org->attr |= BBATTR_PRIOR_JUMP_PATH | BBATTR_LOOP_ENTRY_POINT;
        org->ext_attr |= BBEXT_PRIOR_FALL_PATH;
        BBattrT *first = k == 1 ? qclassflow::create_new_1bb(&f.m, org)
                         : k == 2 ? qclassflow::create_new_2bb(&f.m, nullptr, org)
                                  : qclassflow::create_new_3bb(&f.m, nullptr, org);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(graph_fault(f.m), "") << k;
        EXPECT_EQ(f.m.n_bb, 4 + k);
        EXPECT_EQ(first->bb_id, 3);
        BBattrT *after = f.m.bb_table[3 + k - 1];
        EXPECT_EQ(after, first + (k - 1));
        ASSERT_EQ(after->n_fwd_entry, 1);
        EXPECT_EQ(after->fwd_entry[0], 3 + k);   // the terminal, moved up
        EXPECT_EQ(org->n_fwd_entry, k == 1 ? 1 : 2);
        EXPECT_EQ(org->fwd_entry[0], k == 3 ? 3 : 3 + k - 1);   // the inline block, else the after block
        if (k > 1)
            EXPECT_EQ(org->fwd_entry[1], 3 + k - 2);
        EXPECT_FALSE(org->attr & BBATTR_PRIOR_JUMP_PATH);
        EXPECT_FALSE(org->ext_attr & BBEXT_PRIOR_FALL_PATH);
        EXPECT_TRUE(after->attr & BBATTR_PRIOR_JUMP_PATH);
        EXPECT_TRUE(after->ext_attr & BBEXT_PRIOR_FALL_PATH);
        for (int i = 0; i < k; i++) {
            EXPECT_FALSE(f.m.bb_table[3 + i]->attr & BBATTR_LOOP_ENTRY_POINT);
            EXPECT_TRUE(f.m.bb_table[3 + i]->attr & BBATTR_WITHIN_LOOP);
            EXPECT_EQ(f.m.bb_table[3 + i]->n_code, 0u);
        }
        EXPECT_EQ(level.bot_index, 3 + k - 1);
        ASSERT_EQ(level.n_bb, 2 + k);
        EXPECT_EQ(level.bb_table_size, 4 + 2 * k);   // was exactly full: 2 * 2 + 2k
        for (int i = 0; i < k; i++)
            EXPECT_EQ(level.bb_table[2 + i], f.m.bb_table[3 + i]);
    }
}

// A call bound directly to an equals that only compares its receiver with its argument (that of
// java/lang/Object, or a user class's compiled as if_acmpne) becomes a conditional move of 1 or
// 0 on the two references (condition 2: equal); the receiver's move becomes its null check and
// the argument's move goes. With the result unused the call goes too; an equals of another body
// (loading a field first) stays a call.
TEST_F(QClassFlow, IdentityEqualsBecomesACompare)
{
    static unsigned char object_body[11] = {0x2A, 0x2B, 0xA5, 0x00, 0x07, 0x03, 0xA7, 0x00, 0x04, 0x04, 0xAC};
    static unsigned char acmpne_body[11] = {0x2A, 0x2B, 0xA6, 0x00, 0x07, 0x04, 0xA7, 0x00, 0x04, 0x03, 0xAC};
    static unsigned char other_body[12] = {0x2A, 0xB4, 0x00, 0x02, 0x2B, 0xA6, 0x00, 0x07, 0x04, 0xA7, 0x00, 0x04};
    struct Case {
        const char *what;
        ClassClass *owner;
        unsigned char *body;
        uint32_t length;
        bool used, rewritten;
    };
    const Case cases[] = {
        {"Object.equals", &classes.object, object_body, 11, true, true},
        {"Object.equals, result unused", &classes.object, object_body, 11, false, true},
        {"a user class's if_acmpne form", &classes.shape, acmpne_body, 11, true, true},
        {"a user class's other body", &classes.shape, other_body, 12, true, false},
    };
    for (const Case &c : cases) {
        MethodBlock eq{};
        eq.member.clazz = c.owner;
        eq.member.name = const_cast<char *>("equals");
        eq.member.signature = const_cast<char *>("(Ljava/lang/Object;)Z");
        eq.code = c.body;
        eq.code_length = c.length;
        QCF f(1, 8, &classes);
        f.fresh(1, 1, &classes.shape);
        f.q(1, OPC_NULLCHECK, 0, NONE(), A(1), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_AARGCOPY, 0, unit(MC_ARGUMENT, TP_OBJECT, 1 << 8), A(2), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_AARGCOPY, 0, unit(MC_ARGUMENT, TP_OBJECT, 0), A(1), NONE(), UD_SINGLEOPRND);
        CattrT call = f.q(1, OPC_IINVOKE, 0, c.used ? I(5) : NONE(), NONE(), NONE(), UD_NOOPRND);
        call->attr |= (uint32_t)INVOKE_OP_NONVIRTUAL_QUICK << 16;
        QUAD(call).imm.ptr = &eq;
        f.finish();
        EXPECT_EQ(f.run(), 0) << c.what;
        BBattrT *bb = f.m.bb_table[1];
        if (!c.rewritten) {
            EXPECT_EQ(Get_OPC(bb->ca_table[4]), (unsigned)OPC_IINVOKE) << c.what;
            EXPECT_EQ(Get_OPC(bb->ca_table[3]), (unsigned)OPC_AARGCOPY) << c.what;
            continue;
        }
        EXPECT_TRUE(removed(bb->ca_table[2])) << c.what;
        EXPECT_EQ(Get_OPC(bb->ca_table[3]), (unsigned)OPC_NULLCHECK);
        EXPECT_EQ(GET_SRC1(bb->ca_table[3]), 1);
        if (!c.used) {
            EXPECT_TRUE(removed(call)) << c.what;
            continue;
        }
        ASSERT_EQ(Get_OPC(call), (unsigned)OPC_ICMOVE_A) << c.what;
        EXPECT_EQ(call->u.h.idx1, 2);
        EXPECT_EQ(GET_DEST(call), 5);
        EXPECT_TRUE(Get_ALL_EXCEPTION_FREE(call));
        ASSERT_EQ(Get_UD_SHAPE(call), (unsigned)UD_MULTIPLEOPRND);
        std::vector<std::pair<unsigned, int>> ops;
        for (const oprnd_list *l = oplist_cattr(call); l != nullptr; l = l->next)
            ops.push_back({l->source.unit.tag & 0xFFu, data_dunit(&l->source)});
        const std::vector<std::pair<unsigned, int>> want = {
            {MC_LOCAL | TP_OBJECT << 4, 1}, {MC_LOCAL | TP_OBJECT << 4, 2}, {MC_POS_LITERAL | TP_INT << 4, 1}, {MC_POS_LITERAL | TP_INT << 4, 0}};
        EXPECT_EQ(ops, want) << c.what;
    }
}

// System.arraycopy on arrays whose classes the sets give. Within one int array from 0 to 4 by
// 4 the ranges [0, 4) and [4, 8) are apart; to 2 they overlap. Between two t/Shape arrays the
// copy is in line only into an array made here (exactly of that class), not into one read from
// a field (it may be an array of a subclass). Worked out by hand: the moves go, the arrays are
// null-checked (one check when they are the same), and the call becomes OPC_MEMCOPY with the
// type code (10 for int, 2 for references), the no-overlap flag and the three literal flags.
TEST_F(QClassFlow, ArrayCopiesInLine)
{
    MethodBlock copy{};
    ClassClass system{};
    system.name = const_cast<char *>("java/lang/System");
    copy.member.clazz = &system;
    copy.member.name = const_cast<char *>("arraycopy");
    copy.member.signature = const_cast<char *>("(Ljava/lang/Object;ILjava/lang/Object;II)V");
    copy.member.access = ACC_STATIC | ACC_NATIVE;
    FieldBlock fb{};
    fb.signature = const_cast<char *>("[Lt/Shape;");
    fb.clazz = &classes.other;
    struct Case {
        const char *what;
        bool ints, into_field;
        int dest_start;
        bool inline_copy;
        int code, apart;
    };
    const Case cases[] = {
        {"one int array, apart", true, false, 4, true, 10, 1},
        {"one int array, overlapping", true, false, 2, true, 10, 0},
        {"shapes into a new array", false, false, 4, true, 2, 1},
        {"shapes into an array of a field", false, true, 4, false, 0, 0},
    };
    for (const Case &c : cases) {
        QCF f(1, 8, &classes);
        f.m.method_attrib &= ~MATTR_NO_UDCHAIN;
        int src = 1, dst = 1;
        if (c.ints) {
            f.q(1, OPC_NEWARRAY, 10, A(1), K(8), NONE(), UD_SINGLEOPRND);
        } else {
            f.q(1, OPC_ANEWARRAY, 2, A(1), K(8), NONE(), UD_SINGLEOPRND);
            if (c.into_field) {
                CattrT get = f.q(1, OPC_AGETFIELD, 0, A(2), A(0), NONE(), UD_SINGLEOPRND);
                get->u2.fb = &fb;
            } else {
                f.q(1, OPC_ANEWARRAY, 2, A(2), K(8), NONE(), UD_SINGLEOPRND);
            }
            dst = 2;
        }
        const int first = (int)f.code[1].size();
        f.q(1, OPC_IARGCOPY, 0, unit(MC_ARGUMENT, TP_INT, 4 << 8), K(4), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_IARGCOPY, 0, unit(MC_ARGUMENT, TP_INT, 3 << 8), K(c.dest_start), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_AARGCOPY, 0, unit(MC_ARGUMENT, TP_OBJECT, 2 << 8), A(dst), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_IARGCOPY, 0, unit(MC_ARGUMENT, TP_INT, 1 << 8), K(0), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_AARGCOPY, 0, unit(MC_ARGUMENT, TP_OBJECT, 0), A(src), NONE(), UD_SINGLEOPRND);
        CattrT call = f.q(1, OPC_VINVOKE, 0, NONE(), NONE(), NONE(), UD_NOOPRND);
        call->attr |= (uint32_t)INVOKE_OP_NONVIRTUAL_QUICK << 16;
        call->u.h.idx2 = 5;
        QUAD(call).imm.ptr = &copy;
        RegisterSig2Class(&f.m, &classes.shape);
        f.finish();
        f.m.dfa_attr = &f.dfa;
        EXPECT_EQ(f.run(), 0) << c.what;
        BBattrT *bb = f.m.bb_table[1];
        if (!c.inline_copy) {
            EXPECT_EQ(Get_OPC(call), (unsigned)OPC_VINVOKE) << c.what;
            EXPECT_EQ(Get_OPC(bb->ca_table[first + 4]), (unsigned)OPC_AARGCOPY) << c.what;
            continue;
        }
        for (int k = 0; k < 3; k++)
            EXPECT_TRUE(removed(bb->ca_table[first + k])) << c.what << k;
        CattrT check_d = bb->ca_table[first + 3], check_s = bb->ca_table[first + 4];
        if (dst == src) {
            EXPECT_TRUE(removed(check_d)) << c.what;
        } else {
            EXPECT_EQ(Get_OPC(check_d), (unsigned)OPC_NULLCHECK) << c.what;
            EXPECT_EQ(GET_SRC1(check_d), dst);
        }
        EXPECT_EQ(Get_OPC(check_s), (unsigned)OPC_NULLCHECK) << c.what;
        EXPECT_EQ(GET_SRC1(check_s), src);
        ASSERT_EQ(Get_OPC(call), (unsigned)OPC_MEMCOPY) << c.what;
        EXPECT_EQ((call->attr >> 16) & 0xFu, (unsigned)c.code) << c.what;
        EXPECT_EQ(call->attr & 0xE00000u, 0xE00000u) << c.what;
        EXPECT_EQ(call->u.h.idx1, c.apart) << c.what;
        std::vector<int> data;
        for (const oprnd_list *l = oplist_cattr(call); l != nullptr; l = l->next)
            data.push_back(data_dunit(&l->source));
        EXPECT_EQ(data, (std::vector<int>{src, 0, dst, c.dest_start, 4})) << c.what;
        const oprnd_list *count = oplist_cattr(call)->next->next->next->next;
        EXPECT_EQ(count->source.color, 4);
        EXPECT_TRUE(count->source.unit.tag & DU_TAG_DEDICATED);
    }
}


// A method table for `cb` of the given slots (slot 0 empty); it lives as long as the process.
methodtable *give_table(ClassClass *cb, std::vector<MethodBlock *> slots)
{
    auto *mem = new unsigned char[sizeof(methodtable) + sizeof(MethodBlock *) * slots.size()]();
    auto *mt = reinterpret_cast<methodtable *>(mem);
    mt->classdescriptor = cb;
    for (size_t i = 0; i < slots.size(); i++)
        mt->methods[i] = slots[i];
    cb->methodtable = mt;
    cb->methodtable_size = (uint16_t)slots.size();
    return mt;
}

MethodBlock object_method(ClassClass *owner, const char *name, const char *sig, uint16_t slot)
{
    MethodBlock mb{};
    mb.member.clazz = owner;
    mb.member.name = const_cast<char *>(name);
    mb.member.signature = const_cast<char *>(sig);
    mb.member.offset = slot;
    return mb;
}

// A receiver read from a field declared t/Shape (a class a subclass may extend) calls hashCode
// of java/lang/Object through the Object-method kind: the call now dispatches through the
// method block of slot 1 of the receiver's method table, loaded by a new quadruple in front of
// the argument moves into a new local (8, the first past the method's 8), as an ordinary
// virtual call bound to the slot's method; the method-table load stays. A receiver known only
// as java/lang/Object (which arrays are too) keeps its kind-9 call.
TEST_F(QClassFlow, ObjectMethodOfAnOverridableClassDispatchesThroughItsSlot)
{
    MethodBlock hash = object_method(&classes.object, "hashCode", "()I", 1);
    give_table(&classes.shape, {nullptr, &hash});
    give_table(&classes.object, {nullptr, &hash});
    struct Case {
        const char *what, *declared;
        bool rewritten;
    };
    const Case cases[] = {{"declared t/Shape", "Lt/Shape;", true}, {"declared java/lang/Object", "Ljava/lang/Object;", false}};
    for (const Case &c : cases) {
        FieldBlock fb{};
        fb.signature = const_cast<char *>(c.declared);
        fb.clazz = &classes.other;
        QCF f(1, 8, &classes);
        CattrT get = f.q(1, OPC_AGETFIELD, 0, A(1), A(0), NONE(), UD_SINGLEOPRND);
        get->u2.fb = &fb;
        f.q(1, OPC_LOAD_METHODTABLE, 0, S(3), A(1), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_AARGCOPY, 0, unit(MC_ARGUMENT, TP_OBJECT, 0), A(1), NONE(), UD_SINGLEOPRND);
        CattrT call = f.q(1, OPC_IINVOKE, 0, I(5), S(3), NONE(), UD_SINGLEOPRND);
        call->attr |= (uint32_t)INVOKE_OP_VIRTUALOBJECT_QUICK << 16;
        QUAD(call).imm.ptr = &hash;
        f.q(1, OPC_IRETURN, 0, NONE(), I(5), NONE(), UD_SINGLEOPRND);
        RegisterSig2Class(&f.m, &classes.shape);
        RegisterSig2Class(&f.m, &classes.object);
        f.finish();
        EXPECT_EQ(f.run(), 0) << c.what;
        BBattrT *bb = f.m.bb_table[1];
        if (!c.rewritten) {
            EXPECT_EQ(bb->n_code, 5u) << c.what;
            EXPECT_EQ(Get_INVOKE_OP(call), (unsigned)INVOKE_OP_VIRTUALOBJECT_QUICK) << c.what;
            EXPECT_EQ(f.m.nlocals, 8) << c.what;
            continue;
        }
        ASSERT_EQ(bb->n_code, 6u) << c.what;
        EXPECT_EQ(Get_OPC(bb->ca_table[1]), (unsigned)OPC_LOAD_METHODTABLE);
        CattrT ld = bb->ca_table[2];
        ASSERT_EQ(Get_OPC(ld), (unsigned)OPC_LOAD_METHODBLOCK);
        EXPECT_FALSE(Get_REMOVED(ld));
        EXPECT_EQ(Get_UD_SHAPE(ld), (unsigned)UD_DOUBLEOPRND);
        EXPECT_EQ(dest_cattr(ld)->unit.tag & 0xFFu, (unsigned)(MC_LOCAL | TP_SADDRESS << 4));
        EXPECT_EQ(GET_DEST(ld), 8);
        EXPECT_EQ(src1_cattr(ld)->unit.tag & 0xFFu, (unsigned)(MC_LOCAL | TP_SADDRESS << 4));
        EXPECT_EQ(GET_SRC1(ld), 3);
        EXPECT_EQ(src2_cattr(ld)->unit.tag & 0xFFu, (unsigned)(MC_POS_LITERAL | TP_SADDRESS << 4));
        EXPECT_EQ(GET_SRC2(ld), 1);
        EXPECT_EQ(Get_OPC(bb->ca_table[3]), (unsigned)OPC_AARGCOPY);
        ASSERT_EQ(bb->ca_table[4], call);
        EXPECT_EQ(Get_INVOKE_OP(call), (unsigned)INVOKE_OP_VIRTUAL_QUICK_W);
        EXPECT_EQ(call->u.h.idx1, 0);
        EXPECT_EQ(QUAD(call).imm.ptr, &hash);
        EXPECT_EQ(GET_SRC1(call), 8);
        EXPECT_EQ(call->u2.cb, &classes.shape);
        EXPECT_EQ(f.m.nlocals, 9);
    }
}

// Classes registered with the class hierarchy: java/lang/Object with equals (slot 1), t/Plain
// below it inheriting it, and t/Own below t/Plain overriding it (registered only when a case
// asks). They live as long as the process, as the database keeps them.
struct Hierarchy {
    ClassClass object{}, plain{}, own{};
    MethodBlock equals_obj{}, equals_own{};
    unsigned char types[1] = {0};
    cp_item_type cp[1]{};
    bool own_added = false;
    Hierarchy()
    {
        static unsigned char body[11] = {0x2A, 0x2B, 0xA5, 0x00, 0x07, 0x03, 0xA7, 0x00, 0x04, 0x04, 0xAC};
        object.name = const_cast<char *>("java/lang/Object");
        plain.name = const_cast<char *>("t/Plain");
        own.name = const_cast<char *>("t/Own");
        plain.superclass = &object;
        own.superclass = &plain;
        equals_obj = object_method(&object, "equals", "(Ljava/lang/Object;)Z", 1);
        equals_obj.code = body;
        equals_obj.code_length = 11;
        equals_own = object_method(&own, "equals", "(Ljava/lang/Object;)Z", 1);
        cp[0].type = types;
        for (ClassClass *c : {&object, &plain, &own}) {
            c->shared_state = CCS_LINKED;
            c->constantpool = cp;
            c->constantpool_count = 1;
        }
        object.methods = &equals_obj;
        object.methods_count = 1;
        own.methods = &equals_own;
        own.methods_count = 1;
        give_table(&object, {nullptr, &equals_obj});
        give_table(&plain, {nullptr, &equals_obj});
        give_table(&own, {nullptr, &equals_own});
        EXPECT_EQ(jit_init_cha(), 0);
        EXPECT_EQ(AddClass(&object, TRUE, FALSE, 0, FALSE), JIT_SUCCESS_RETURN);
        EXPECT_EQ(AddClass(&plain, TRUE, FALSE, 0, FALSE), JIT_SUCCESS_RETURN);
    }
    static Hierarchy &get()
    {
        static Hierarchy *h = new Hierarchy();
        return *h;
    }
};

// r = p.equals(q) on p read from a field declared t/Plain, as the front end makes it (method-
// table load, argument moves, an Object-method call): class flow makes the call dispatch
// through its slot, and as the hierarchy binds t/Plain's equals to Object's identity compare
// the call becomes a diamond. The block ends in a patchable guard on p (the two loads gone)
// falling through to a block with an explicit null check of p and the compare of p and q, and
// jumping when patched to a rare block with the loads, the moves and the call; both go on to
// the block with the return. Once t/Own, which overrides equals, is loaded, nothing changes.
TEST_F(QClassFlow, OverridableEqualsBecomesAGuardedDiamond)
{
    Hierarchy &h = Hierarchy::get();
    for (bool overridden : {false, true}) {
        if (overridden && !h.own_added) {
            ASSERT_EQ(AddClass(&h.own, TRUE, FALSE, 0, FALSE), JIT_SUCCESS_RETURN);
            h.own_added = true;
        }
        const char *what = overridden ? "overridden below" : "not overridden";
        FieldBlock fb{};
        fb.signature = const_cast<char *>("Lt/Plain;");
        fb.clazz = &h.plain;
        Classes none;
        QCF f(1, 8, &none);
        CattrT get = f.q(1, OPC_AGETFIELD, 0, A(1), A(0), NONE(), UD_SINGLEOPRND);
        get->u2.fb = &fb;
        f.q(1, OPC_LOAD_METHODTABLE, 0, S(3), A(1), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_AARGCOPY, 0, unit(MC_ARGUMENT, TP_OBJECT, 1 << 8), A(2), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_AARGCOPY, 0, unit(MC_ARGUMENT, TP_OBJECT, 0), A(1), NONE(), UD_SINGLEOPRND);
        CattrT call = f.q(1, OPC_IINVOKE, 0, I(5), NONE(), NONE(), UD_MULTIPLEOPRND);
        auto *method_op = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, f.m.wsid, sizeof(oprnd_list)));
        method_op->source = S(3);
        method_op->next = nullptr;
        QUAD(call).source.op_list = method_op;
        call->attr |= (uint32_t)INVOKE_OP_VIRTUALOBJECT_QUICK << 16;
        QUAD(call).imm.ptr = &h.equals_obj;
        CattrT ret = f.q(1, OPC_IRETURN, 0, NONE(), I(5), NONE(), UD_SINGLEOPRND);
        RegisterSig2Class(&f.m, &h.plain);
        f.finish();
        EXPECT_EQ(f.run(), 0) << what;
        EXPECT_EQ(graph_fault(f.m), "") << what;
        if (overridden) {
            EXPECT_EQ(f.m.n_bb, 3) << what;
            EXPECT_EQ(Get_OPC(call), (unsigned)OPC_IINVOKE) << what;
            EXPECT_EQ(Get_INVOKE_OP(call), (unsigned)INVOKE_OP_VIRTUAL_QUICK_W) << what;
            continue;
        }
        ASSERT_EQ(f.m.n_bb, 6) << what;
        BBattrT *g = f.m.bb_table[1];
        ASSERT_GE(g->n_code, 1u);
        CattrT guard = g->ca_table[g->n_code - 1];
        ASSERT_EQ(Get_OPC(guard), (unsigned)OPC_CHA_PATCH);
        EXPECT_EQ(Get_CHAPATCH_MB(guard), &h.equals_obj);
        EXPECT_EQ(Get_CHAPATCH_CB(guard), &h.plain);
        EXPECT_EQ(Get_CHAPATCH_OP(guard), (unsigned)CHAPATCH_OP_FALL_PATH);
        EXPECT_EQ(guard->u.h.idx1 & CHAPATCH_KIND_MASK, (unsigned)CHAPATCH_KIND_VIRTUAL);
        EXPECT_TRUE(guard->u.h.idx1 & CHAPATCH_RECEIVER_LOCAL);
        EXPECT_EQ(guard->e.ext_attr, 1u);
        EXPECT_EQ(GET_SRC1(guard), 1);
        for (uint32_t i = 1; i + 1 < g->n_code; i++)
            EXPECT_TRUE(removed(g->ca_table[i])) << i;
        ASSERT_EQ(g->n_fwd_entry, 2);
        BBattrT *inl = f.m.bb_table[g->fwd_entry[0]], *inv = f.m.bb_table[g->fwd_entry[1]];
        EXPECT_EQ(Get_CHAPATCH_PATCH_TARGET(guard), inv->bb_id);
        EXPECT_TRUE(g->ext_attr & BBEXT_PRIOR_FALL_PATH);
        EXPECT_TRUE(inv->ext_attr & BBEXT_RARE_PATH);
        EXPECT_TRUE(inl->ext_attr & BBEXT_CHA_PATCH);
        EXPECT_TRUE(f.m.method_attrib & MATTR_RARE_PATHS);
        // the inline path
        ASSERT_EQ(inl->n_code, 2u);
        CattrT check = inl->ca_table[0], cmp = inl->ca_table[1];
        EXPECT_EQ(Get_OPC(check), (unsigned)OPC_NULLCHECK);
        EXPECT_EQ(GET_SRC1(check), 1);
        EXPECT_TRUE(QUAD(check).tag_opc2 & 1u) << "the check is explicit: nothing behind it dereferences p";
        ASSERT_EQ(Get_OPC(cmp), (unsigned)OPC_ICMOVE_A);
        EXPECT_EQ(GET_DEST(cmp), 5);
        std::vector<int> data;
        for (const oprnd_list *l = oplist_cattr(cmp); l != nullptr; l = l->next)
            data.push_back(data_dunit(&l->source));
        EXPECT_EQ(data, (std::vector<int>{1, 2, 1, 0}));
        // the patched path
        ASSERT_EQ(inv->n_code, 5u);
        EXPECT_EQ(Get_OPC(inv->ca_table[0]), (unsigned)OPC_LOAD_METHODTABLE);
        EXPECT_EQ(Get_OPC(inv->ca_table[1]), (unsigned)OPC_LOAD_METHODBLOCK);
        EXPECT_FALSE(removed(inv->ca_table[0]));
        EXPECT_FALSE(removed(inv->ca_table[1]));
        EXPECT_EQ(GET_SRC1(inv->ca_table[1]), GET_DEST(inv->ca_table[0]));
        EXPECT_EQ(Get_OPC(inv->ca_table[2]), (unsigned)OPC_AARGCOPY);
        EXPECT_EQ(Get_OPC(inv->ca_table[3]), (unsigned)OPC_AARGCOPY);
        EXPECT_EQ(inv->ca_table[4], call);
        EXPECT_EQ(data_dunit(&oplist_cattr(call)->source), GET_DEST(inv->ca_table[1]));
        // both meet at the return
        ASSERT_EQ(inl->n_fwd_entry, 1);
        ASSERT_EQ(inv->n_fwd_entry, 1);
        EXPECT_EQ(inl->fwd_entry[0], inv->fwd_entry[0]);
        BBattrT *after = f.m.bb_table[inl->fwd_entry[0]];
        ASSERT_EQ(after->n_code, 1u);
        EXPECT_EQ(after->ca_table[0], ret);
        EXPECT_TRUE(after->ext_attr & BBEXT_JOIN_AFTER_GUARD);
        EXPECT_EQ(after->n_bwd_entry, 2);
    }
}

// inline_if_then_else splitting a block at its last group (nothing behind it): the after block
// holds one jump to the block's former successor, which is the merge block; asking the split
// block for more slots than it has gives it a larger table while the moved instructions still
// come from the old one.
TEST_F(QClassFlow, DiamondAtTheEndOfABlock)
{
    for (int p : {0, 3}) {
        QCF f(2, 4, &classes);
        CattrT a = f.q(1, OPC_IMOVE, 0, I(0), K(1), NONE(), UD_SINGLEOPRND);
        CattrT b = f.q(1, OPC_IMOVE, 0, I(1), K(2), NONE(), UD_SINGLEOPRND);
        CattrT c = f.q(1, OPC_IMOVE, 0, I(2), K(3), NONE(), UD_SINGLEOPRND);
        f.edges(1, {2});
        f.q(2, OPC_IRETURN, 0, NONE(), I(0), NONE(), UD_SINGLEOPRND);
        f.edges(2, {3});
        f.finish();
        BBattrT *org = f.m.bb_table[1];
        int made = 0;
        BBattrT *merge = nullptr;
        const int n_code = f.m.n_code;
        BBattrT *first = qclassflow::inline_if_then_else(&f.m, nullptr, org, 1, 1, 2, p, 0, true, true, &made, &merge);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(made, 3);
        EXPECT_EQ(graph_fault(f.m), "") << p;
        EXPECT_EQ(org->n_code, (uint32_t)(2 + p));
        EXPECT_EQ(org->ca_table[0], a);
        BBattrT *invoke = first + 1, *after = first + 2;
        ASSERT_EQ(invoke->n_code, 3u);
        EXPECT_EQ(invoke->ca_table[1], b);
        EXPECT_EQ(invoke->ca_table[2], c);
        ASSERT_EQ(after->n_code, 1u);
        EXPECT_EQ(Get_OPC(after->ca_table[0]), (unsigned)OPC_GOTO);
        EXPECT_EQ(after->ca_table[0]->e.ext_attr, 2u);
        EXPECT_EQ(merge, f.m.bb_table[2]);
        EXPECT_EQ(f.m.n_code, n_code + 1);
    }
}

// A reference compare of the method's two arguments under a specialisation record saying the
// pair (0, 1) is one object: the branch folds to its jump (the compare is "equal"), to its
// fall-through when the record is reversed; an ignored record or one of another pair leaves
// the compare.
TEST_F(QClassFlow, ArgumentsAssumedTheSameObjectFoldTheirCompare)
{
    struct Case {
        const char *what;
        uint16_t attr;
        int16_t first, second;
        int kept;   // successor kept, 0 when unchanged
    };
    const Case cases[] = {
        {"the same object", 0, 0, 1, 3},
        {"the pair the other way round", 0, 1, 0, 3},
        {"reversed: different objects", SPEC_ATTR_REVERSED, 0, 1, 2},
        {"ignored", SPEC_ATTR_UNUSED, 0, 1, 0},
        {"another pair", 0, 0, 2, 0},
    };
    for (const Case &c : cases) {
        QCF f(3, 4, &classes);
        f.mb.member.signature = const_cast<char *>("(Ljava/lang/Object;Ljava/lang/Object;I)I");
        specinfoT rec{};
        rec._location_type = LOC_param_pair;
        rec._spec_type = SPEC_obj_equal;
        rec._location_data._pair._first = c.first;
        rec._location_data._pair._second = c.second;
        rec._spec_attr = c.attr;
        f.cr._spec_info = &rec;
        f.cr._n_spec_info = 1;
        CattrT cmp = f.q(1, OPC_ACMP2, 2, NONE(), A(0), A(1), UD_DOUBLEOPRND);
        f.edges(1, {2, 3});
        f.q(2, OPC_IRETURN, 0, NONE(), K(0), NONE(), UD_SINGLEOPRND);
        f.q(3, OPC_IRETURN, 0, NONE(), K(1), NONE(), UD_SINGLEOPRND);
        f.edges(2, {4});
        f.edges(3, {4});
        f.finish();
        EXPECT_EQ(f.run(), 0) << c.what;
        BBattrT *bb = f.m.bb_table[1];
        if (c.kept == 0) {
            EXPECT_FALSE(removed(cmp)) << c.what;
            EXPECT_EQ(bb->n_fwd_entry, 2) << c.what;
            continue;
        }
        EXPECT_TRUE(removed(cmp)) << c.what;
        ASSERT_EQ(bb->n_fwd_entry, 1) << c.what;
        EXPECT_EQ(bb->fwd_entry[0], c.kept) << c.what;
        EXPECT_EQ(f.m.bb_table[5 - c.kept]->n_bwd_entry, 0) << c.what;
    }
}


// A throw, caught here by a handler that ignores the object, of an exception made just before
// whose constructor (inlined) filled in its stack trace: in a compilation for methods that throw
// and catch often the stack-trace call, its argument copy and target loads and the stores into
// the exception's fields are removed; the allocation stays. Nothing is removed when the
// exception is also stored into a static, passed to a second call, has an int field read (a use
// not known to be harmless), is read from its local after the handler, allocated more than 17
// instructions before the throw, or in an ordinary compilation.
TEST_F(QClassFlow, UnseenStackTraceIsNotFilledIn)
{
    ClassClass throwable{};
    throwable.name = const_cast<char *>("java/lang/Throwable");
    MethodBlock fill = object_method(&throwable, "fillInStackTrace", "()Ljava/lang/Throwable;", 2);
    FieldBlock msg{};
    msg.signature = const_cast<char *>("Ljava/lang/String;");
    msg.clazz = &classes.shape;
    FieldBlock count{};
    count.signature = const_cast<char *>("I");
    count.clazz = &classes.shape;
    enum Extra { NONE_EXTRA, STATIC_STORE, SECOND_CALL, INT_FIELD, READ_AFTER, FAR, ORDINARY };
    struct Case {
        const char *what;
        Extra extra;
        bool eliminated;
    };
    const Case cases[] = {
        {"nothing else sees it", NONE_EXTRA, true},
        {"stored into a static", STATIC_STORE, false},
        {"passed to a second call", SECOND_CALL, false},
        {"an int field read from it", INT_FIELD, false},
        {"read from its local after the handler", READ_AFTER, false},
        {"allocated 18 instructions before the throw", FAR, false},
        {"an ordinary compilation", ORDINARY, false},
    };
    const bool_t saved_edo = jit_Edo_compile;
    for (const Case &c : cases) {
        jit_Edo_compile = c.extra == ORDINARY ? FALSE : TRUE;
        Catching f(3, 8, &classes, 1);
        CattrT alloc = f.fresh(1, 3, &classes.shape);
        if (c.extra == FAR)
            for (int k = 0; k < 12; k++)
                f.q(1, OPC_IMOVE, 0, I(7), K(k), NONE(), UD_SINGLEOPRND);
        std::vector<CattrT> gone;
        gone.push_back(f.q(1, OPC_LOAD_METHODTABLE, 0, S(4), A(3), NONE(), UD_SINGLEOPRND));
        gone.push_back(f.q(1, OPC_LOAD_METHODBLOCK, 0, S(5), S(4), unit(MC_POS_LITERAL, TP_SADDRESS, 2), UD_DOUBLEOPRND));
        gone.push_back(f.q(1, OPC_AARGCOPY, 0, unit(MC_ARGUMENT, TP_OBJECT, 0), A(3), NONE(), UD_SINGLEOPRND));
        CattrT call = f.q(1, OPC_AINVOKE, 0, A(6), NONE(), NONE(), UD_NOOPRND);
        call->attr |= (uint32_t)INVOKE_OP_NONVIRTUAL_QUICK << 16;
        QUAD(call).imm.ptr = &fill;
        gone.push_back(call);
        CattrT put = f.q(1, OPC_APUTFIELD, 0, NONE(), A(3), A(2), UD_DOUBLEOPRND);
        put->u2.fb = &msg;
        gone.push_back(put);
        if (c.extra == STATIC_STORE) {
            CattrT ps = f.q(1, OPC_APUTSTATIC, 0, NONE(), A(3), NONE(), UD_SINGLEOPRND);
            ps->u2.fb = &msg;
        } else if (c.extra == SECOND_CALL) {
            f.q(1, OPC_AARGCOPY, 0, unit(MC_ARGUMENT, TP_OBJECT, 0), A(3), NONE(), UD_SINGLEOPRND);
            CattrT again = f.q(1, OPC_AINVOKE, 0, A(6), NONE(), NONE(), UD_NOOPRND);
            again->attr |= (uint32_t)INVOKE_OP_NONVIRTUAL_QUICK << 16;
            QUAD(again).imm.ptr = &fill;
        } else if (c.extra == INT_FIELD) {
            CattrT get = f.q(1, OPC_IGETFIELD, 0, I(7), A(3), NONE(), UD_SINGLEOPRND);
            get->u2.fb = &count;
        }
        CattrT thr = f.q(1, OPC_ATHROW, 0, NONE(), A(3), NONE(), UD_SINGLEOPRND);
        f.table[1]->try_region_no = 0;
        f.edges(1, {4});
        f.q(2, OPC_OBJECTLINK, 0, NONE(), NONE(), NONE(), UD_NOOPRND);
        f.edges(2, {3});
        if (c.extra == READ_AFTER)
            f.q(3, OPC_ARETURN, 0, NONE(), A(3), NONE(), UD_SINGLEOPRND);
        else
            f.q(3, OPC_IRETURN, 0, NONE(), K(0), NONE(), UD_SINGLEOPRND);
        f.edges(3, {4});
        f.finish();
        EXPECT_EQ(f.run(), 0) << c.what;
        EXPECT_EQ(graph_fault(f.m), "") << c.what;
        EXPECT_EQ(Get_OPC(thr), (unsigned)OPC_GOTO) << c.what << ": the throw is a jump either way";
        EXPECT_FALSE(removed(alloc)) << c.what;
        for (size_t k = 0; k < gone.size(); k++)
            EXPECT_EQ(Get_REMOVED(gone[k]) != 0, c.eliminated) << c.what << " " << k;
    }
    jit_Edo_compile = saved_edo;
}


// ExtendedSystem.resizeArray(16, arr, 1, 4) on an array whose class the sets give, worked out by
// hand: the array is null-checked first, the new array of 16 elements is allocated into the
// result and an OPC_MEMCOPY copies 4 elements from index 1 into it at 0 (the destination is
// new: idx1 1; start, destination start and count literal). Storing the result into the
// array's own local first copies the array into a new local (8), which the copy then reads,
// after the check of the array. A reference array allocates through the method's constant-pool
// entry of its element class. A result nobody uses, a count held in the result's local, an
// array of unknown class or a call in a try region (a handler would see the result's local
// written when the copy's bound test throws) leave the call; so does an array of t/Shape read
// from a field declared so, which may hold an array of a subclass whose class the new array must
// take. The null check is made by a compare of its own: the allocation between it and the copy
// throws for a negative size, and a null array must throw first.
TEST_F(QClassFlow, ResizedArraysInLine)
{
    MethodBlock resize{};
    ClassClass ext{};
    ext.name = const_cast<char *>("com/varden/jvm/ExtendedSystem");
    resize.member.clazz = &ext;
    resize.member.name = const_cast<char *>("resizeArray");
    resize.member.signature = const_cast<char *>("(ILjava/lang/Object;II)Ljava/lang/Object;");
    resize.member.access = ACC_STATIC | ACC_NATIVE;
    FieldBlock fb{};
    fb.signature = const_cast<char *>("Ljava/lang/Object;");
    fb.clazz = &classes.other;
    FieldBlock shapes_fb{};
    shapes_fb.signature = const_cast<char *>("[Lt/Shape;");
    shapes_fb.clazz = &classes.other;
    enum Kind { INTS, SHAPES, UNKNOWN, DECLARED_SHAPES };
    struct Case {
        const char *what;
        Kind kind;
        int result;        // object local of the result, -1 unused
        bool count_in_result, rewritten;
    };
    const Case cases[] = {
        {"int array into another local", INTS, 2, false, true},
        {"int array into its own local", INTS, 1, false, true},
        {"shapes into another local", SHAPES, 2, false, true},
        {"result unused", INTS, -1, false, false},
        {"count in the result's local", INTS, 2, true, false},
        {"array of unknown class", UNKNOWN, 2, false, false},
        {"inside a try region", INTS, 2, false, false},
        {"shapes of a field declared so", DECLARED_SHAPES, 2, false, false},
    };
    for (const Case &c : cases) {
        QCF f(1, 8, &classes);
        f.cb.constantpool_count = 4;
        if (c.kind == INTS) {
            f.q(1, OPC_NEWARRAY, 10, A(1), K(8), NONE(), UD_SINGLEOPRND);
        } else if (c.kind == SHAPES) {
            f.q(1, OPC_ANEWARRAY, 2, A(1), K(8), NONE(), UD_SINGLEOPRND);
        } else {
            CattrT get = f.q(1, OPC_AGETFIELD, 0, A(1), A(0), NONE(), UD_SINGLEOPRND);
            get->u2.fb = c.kind == DECLARED_SHAPES ? &shapes_fb : &fb;
        }
        const int first = (int)f.code[1].size();
        f.q(1, OPC_IARGCOPY, 0, unit(MC_ARGUMENT, TP_INT, 3 << 8), c.count_in_result ? I(2) : K(4), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_IARGCOPY, 0, unit(MC_ARGUMENT, TP_INT, 2 << 8), K(1), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_AARGCOPY, 0, unit(MC_ARGUMENT, TP_OBJECT, 1 << 8), A(1), NONE(), UD_SINGLEOPRND);
        f.q(1, OPC_IARGCOPY, 0, unit(MC_ARGUMENT, TP_INT, 0), K(16), NONE(), UD_SINGLEOPRND);
        CattrT call = f.q(1, OPC_AINVOKE, 0, c.result >= 0 ? A(c.result) : NONE(), NONE(), NONE(), UD_NOOPRND);
        call->attr |= (uint32_t)INVOKE_OP_NONVIRTUAL_QUICK << 16;
        call->u.h.idx2 = 4;
        QUAD(call).imm.ptr = &resize;
        f.q(1, OPC_ARETURN, 0, NONE(), c.result >= 0 ? A(c.result) : A(1), NONE(), UD_SINGLEOPRND);
        RegisterSig2Class(&f.m, &classes.shape);
        f.finish();
        f.m.dfa_attr = &f.dfa;
        if (strcmp(c.what, "inside a try region") == 0)
            f.m.bb_table[1]->try_region_no = 0;
        EXPECT_EQ(f.run(), 0) << c.what;
        BBattrT *bb = f.m.bb_table[1];
        if (!c.rewritten) {
            EXPECT_EQ(Get_OPC(call), (unsigned)OPC_AINVOKE) << c.what;
            EXPECT_EQ(Get_OPC(bb->ca_table[first + 2]), (unsigned)OPC_AARGCOPY) << c.what;
            EXPECT_EQ(f.m.nlocals, 8) << c.what;
            continue;
        }
        const bool own = c.result == 1;
        const int from = own ? 8 : 1;
        CattrT check = bb->ca_table[first], keep = bb->ca_table[first + 1], alloc = bb->ca_table[first + 2];
        ASSERT_EQ(Get_OPC(check), (unsigned)OPC_NULLCHECK) << c.what;
        EXPECT_EQ(GET_SRC1(check), 1) << c.what;
        EXPECT_EQ(QUAD(check).tag_opc2 & 0x1u, 0x1u) << c.what;
        if (own) {
            ASSERT_EQ(Get_OPC(keep), (unsigned)OPC_AMOVE) << c.what;
            EXPECT_EQ(GET_DEST(keep), 8);
            EXPECT_EQ(GET_SRC1(keep), 1);
            EXPECT_EQ(f.m.nlocals, 9);
        } else {
            EXPECT_TRUE(removed(keep)) << c.what;
            EXPECT_EQ(f.m.nlocals, 8) << c.what;
        }
        ASSERT_EQ(Get_OPC(alloc), (unsigned)(c.kind == SHAPES ? OPC_ANEWARRAY : OPC_NEWARRAY)) << c.what;
        EXPECT_EQ(alloc->u.h.idx1, c.kind == SHAPES ? 2 : 10) << c.what;
        EXPECT_EQ(GET_DEST(alloc), c.result);
        EXPECT_EQ(src1_cattr(alloc)->unit.tag & 0xFFu, (unsigned)(MC_POS_LITERAL | TP_INT << 4));
        EXPECT_EQ(GET_SRC1(alloc), 16);
        EXPECT_TRUE(removed(bb->ca_table[first + 3])) << c.what;
        ASSERT_EQ(Get_OPC(call), (unsigned)OPC_MEMCOPY) << c.what;
        EXPECT_EQ((call->attr >> 16) & 0xFu, c.kind == SHAPES ? 2u : 10u) << c.what;
        EXPECT_EQ(call->attr & 0xE00000u, 0xE00000u) << c.what;
        EXPECT_EQ(call->u.h.idx1, 1) << c.what;
        EXPECT_EQ(Get_memclass_dunit(dest_cattr(call)), (unsigned)MC_NOT_USE);
        std::vector<int> data;
        for (const oprnd_list *l = oplist_cattr(call); l != nullptr; l = l->next)
            data.push_back(data_dunit(&l->source));
        EXPECT_EQ(data, (std::vector<int>{from, 1, c.result, 0, 4})) << c.what;
        const oprnd_list *count = oplist_cattr(call)->next->next->next->next;
        EXPECT_EQ(count->source.color, 4);
    }
}

} // namespace
