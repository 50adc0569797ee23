// Escape analysis: the state operations on a hand-made node space (loads, stores, the escape
// closures, joins, monitors, reachability), and the whole pass on methods built by hand in
// quadruple form (monitors on objects that never escape removed and the others kept, objects
// placed in the frame all or none, and the limits on monitor pairs, nodes and allocation sites),
// objects and small arrays dissolved into locals.
// Expected sets and sizes are worked out by hand from the rules.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "jit_frontend.h"
#include "jit_fsescape.h"
#include "jit_options.h"
#include "jit_vm.h"
#include "jit_wmem.h"
#include "mem_check.h"
#include "qmethod.h"
#include "quad_fixture.h"

using namespace qtest;

namespace {

std::set<int> members(const uint32_t *s, int nbits)
{
    std::set<int> out;
    for (int i = 0; i < nbits; i++)
        if (BV_IS_SET(s, i))
            out.insert(i);
    return out;
}

// A node space of 0 global, 1 parameter, 2 load node, 3 and 4 allocation sites; four variables.
class FseaState : public QuadTest {
protected:
    fsescape_analysis f{};
    fsescape_data *s = nullptr;
    void SetUp() override
    {
        QuadTest::SetUp();
        f.wsid_local = jit_wmem_init(0, FALSE);
        f.nLocalVars = 4;
        f.n_bb = 3;
        f.nParamNodes = 1;
        f.nLocalLoadNodes = f.nLoadNodes = 1;
        f.nLocalOCSNodes = f.nOCSNodes = 2;
        f.nNodes = 5;
        f.bcinfo.n_sync = 32;
        ASSERT_EQ(alloc_sets(&f, nullptr), 0);
        f.heap_alloc = fsea_new_set(&f);
        s = &f.bb_in_sets[1];
        BV_SET(s->g_escape, 0);
        BV_SET(s->l_escape, 1);
        BV_SET(s->l_escape, 2);
    }
    void put(int v, std::vector<int> nodes)
    {
        load_const_null(&f, s, (local_ct)v);
        for (int n : nodes)
            BV_SET(s->locals[v], n);
    }
    std::set<int> var(int v) { return members(s->locals[v], f.nNodes); }
};

TEST_F(FseaState, LoadsThroughNullUnknownParameterAndFreshObject)
{
    struct Case {
        std::vector<int> obj;
        std::set<int> result;
        bool edge;
    } cases[] = {
        {{}, {}, false},          // null: nothing
        {{0}, {0}, false},        // an unknown object: anything
        {{1}, {2}, true},         // a parameter: the load site's node, edge 1 -> 2
        {{3}, {}, false},         // a fresh object without stored fields: nothing
    };
    for (const Case &c : cases) {
        BV_CLEAR_ALL(f.outnodes_outedges[0], f.nNodes);
        put(1, c.obj);
        load(&f, s, 2, 1, 3, 2);
        EXPECT_EQ(var(2), c.result);
        EXPECT_EQ(BV_IS_SET(f.outnodes_outedges[0], 2) != 0, c.edge);
    }
    // Outside node index 0: an unknown object, and no outside edge.
    BV_CLEAR_ALL(f.outnodes_outedges[0], f.nNodes);
    put(1, {1});
    load(&f, s, 2, 1, 3, 0);
    EXPECT_EQ(var(2), (std::set<int>{0}));
    EXPECT_EQ(members(f.outnodes_outedges[0], f.nNodes), std::set<int>{});
}

TEST_F(FseaState, StoresCloseEscapesOverFieldEdges)
{
    // A fresh object 4 stored into fresh object 3, which is stored into the parameter: both
    // become visible to the caller, neither escapes globally.
    put(0, {3});
    put(1, {4});
    put(2, {1});
    ASSERT_EQ(store(&f, s, 0, 5, 1), 0);
    EXPECT_EQ(members(f.nodes[3][5], f.nNodes), std::set<int>{4});
    EXPECT_EQ(f.nFields[3], 6);
    ASSERT_EQ(store(&f, s, 2, 1, 0), 0);
    EXPECT_EQ(members(s->l_escape, f.nNodes), (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(members(s->g_escape, f.nNodes), std::set<int>{0});
    // The parameter stored into a static: it and everything reachable from it escape.
    store_global_escaped(&f, s, 2);
    EXPECT_EQ(members(s->g_escape, f.nNodes), (std::set<int>{0, 1, 3, 4}));
    // A load through it now gives the unknown object and the load site, no field edge of 1.
    load(&f, s, 3, 2, 1, 2);
    EXPECT_EQ(var(3), (std::set<int>{0, 2}));
    // A store into a globally escaping object adds no edge and makes the value escape.
    BV_CLEAR_ALL(s->g_escape, f.nNodes);
    BV_SET(s->g_escape, 0);
    BV_SET(s->g_escape, 3);
    BV_CLEAR_ALL(s->l_escape, f.nNodes);
    put(0, {3});
    put(1, {4});
    f.nFields[4] = 0;
    f.nodes[4] = nullptr;
    ASSERT_EQ(store(&f, s, 0, 7, 1), 0);
    EXPECT_LT(f.nFields[3], 8);
    EXPECT_TRUE(BV_IS_SET(s->g_escape, 4));
    EXPECT_FALSE(BV_IS_SET(s->l_escape, 4));
}

TEST_F(FseaState, VariablesJoinsAndArguments)
{
    put(0, {3});
    put(1, {4, 1});
    merge_local_var(&f, s, 0, 1, 0);
    EXPECT_EQ(var(0), (std::set<int>{1, 3, 4}));
    swap_local_var(&f, s, 0, 2);
    EXPECT_EQ(var(0), std::set<int>{});
    EXPECT_EQ(var(2), (std::set<int>{1, 3, 4}));

    // Joining pending argument sets: equal counts merge, different counts leave the destination.
    fsescape_data &d = f.bb_in_sets[2];
    d.args = BV_alloc_array(f.wsid_local, f.nNodes, 2);
    BV_CLEAR_ALL(d.args[0], f.nNodes);
    BV_CLEAR_ALL(d.args[1], f.nNodes);
    d.nargs = 2;
    s->args = BV_alloc_array(f.wsid_local, f.nNodes, 3);
    for (int a = 0; a < 3; a++) {
        BV_CLEAR_ALL(s->args[a], f.nNodes);
        BV_SET(s->args[a], 3);
    }
    s->nargs = 3;
    f.change = false;
    union_set(&f, &d, s);
    EXPECT_TRUE(f.change);   // the variables grew
    EXPECT_EQ(d.nargs, 2);
    EXPECT_EQ(members(d.args[0], f.nNodes), std::set<int>{});
    s->nargs = 2;
    f.change = false;
    union_set(&f, &d, s);
    EXPECT_TRUE(f.change);
    EXPECT_EQ(members(d.args[1], f.nNodes), std::set<int>{3});
    f.change = false;
    union_set(&f, &d, s);
    EXPECT_FALSE(f.change);   // nothing new
    // The exit node takes only the escape sets.
    union_with_exit_node(&f, s, 2);
    EXPECT_EQ(members(d.l_escape, f.nNodes), (std::set<int>{1, 2}));
}

TEST_F(FseaState, MonitorsAndReachability)
{
    // Id 31 on an object that never escapes: the pair may go.
    put(0, {3});
    sync_enter(&f, s, 0, 31);
    sync_exit(&f, s, 31);
    EXPECT_EQ(f.syncs, 0u);
    // Id 5 on an object that escapes between enter and exit: the exit marks it.
    put(1, {4});
    sync_enter(&f, s, 1, 5);
    EXPECT_EQ(f.syncs, 0u);
    store_global_escaped(&f, s, 1);
    sync_exit(&f, s, 5);
    EXPECT_EQ(f.syncs, 1u << 5);
    // Id 6 on a parameter: marked at the enter.
    put(2, {1});
    sync_enter(&f, s, 2, 6);
    EXPECT_EQ(f.syncs, (1u << 5) | (1u << 6));

    // Reachable from the caller: the parameter, what it points to, what it was read through.
    BV_SET(f.outnodes_outedges[0], 2);
    put(0, {2});
    put(1, {3});
    ASSERT_EQ(store(&f, s, 0, 0, 1), 0);   // 2.f0 = 3
    BV r = fsea_new_set(&f);
    find_reachable_local_escape_nodes(&f, s, &r);
    EXPECT_EQ(members(r, f.nNodes), (std::set<int>{1, 2, 3}));
    BV_SET(f.ret, 4);
    find_reachable_local_escape_nodes(&f, s, &r);
    EXPECT_EQ(members(r, f.nNodes), (std::set<int>{1, 2, 3, 4}));
}

// ---------------------------------------------------------------------------------------
// The pass on methods built by hand

class FseaPass : public QuadTest {
protected:
    ClassClass cls{};
    SFsuppT root{};
    FieldBlock fb{};
    void SetUp() override
    {
        QuadTest::SetUp();
        cls.name = const_cast<char *>("C");
        cls.instance_size = 400;
        cls.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
        fb.value = 8;
    }
    void prepare(QMethod &q)
    {
        q.mb.member.access = ACC_STATIC;
        q.m.n_sf_supplement_info = 1;
        q.m.sf_supplement_info = &root;
    }
    CattrT new_object(QMethod &q, int b, int local)
    {
        CattrT ca = q.add(b, OPC_NEW, 0, A(local), NONE(), NONE(), UD_NOOPRND);
        ca->e.ext_attr = reinterpret_cast<uintptr_t>(&cls);
        return ca;
    }
    std::pair<CattrT, CattrT> monitor(QMethod &q, int b, int id, int local, int pair)
    {
        CattrT enter = q.q1(b, OPC_SYNCENTER, id, Lg(pair), A(local), 0);
        enter->attr |= 1u << 16;
        CattrT exit = q.q1(b, OPC_SYNCEXIT, id, NONE(), Lg(pair), 0);
        exit->attr |= 1u << 16;
        return {enter, exit};
    }
    CattrT field_load(QMethod &q, int b, int dest, int obj)
    {
        CattrT ca = q.q1(b, OPC_AGETFIELD, 1, A(dest), A(obj));
        ca->u2.fb = &fb;
        return ca;
    }
};

TEST_F(FseaPass, MonitorOnAnObjectThatStaysGoesAndTheObjectTakesTheFrame)
{
    for (bool escapes : {false, true}) {
        QMethod q(1, 4);
        prepare(q);
        CattrT site = new_object(q, 1, 0);
        if (escapes)
            q.q1(1, OPC_APUTSTATIC, 1, NONE(), A(0));
        auto [enter, exit] = monitor(q, 1, 1, 0, 2);
        q.m.n_syncpairs = 2;
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        EXPECT_EQ(Get_REMOVED(enter), !escapes);
        EXPECT_EQ(Get_REMOVED(exit), !escapes);
        EXPECT_EQ(Get_NOT_ESCAPED(site), !escapes);
        EXPECT_EQ(q.m.local_object_size, escapes ? 0 : 412);
        EXPECT_EQ((q.dfa.dfa_attr & DFA_COPYPROPA_WANTED) != 0, !escapes);
    }
}

TEST_F(FseaPass, FrameAreaIsAllOrNothing)
{
    // 400 bytes of fields and 12 of header: two fit in 1024 bytes (824), three do not (1236).
    for (int n : {2, 3}) {
        QMethod q(1, 4);
        prepare(q);
        std::vector<CattrT> sites;
        for (int i = 0; i < n; i++)
            sites.push_back(new_object(q, 1, i));
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        EXPECT_EQ(q.m.local_object_size, n == 2 ? 824 : 0);
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(Get_NOT_ESCAPED(sites[i]), n == 2) << i;
            if (n == 2) {
                EXPECT_EQ(sites[i]->ext_attr2, (uintptr_t)(412 * i));
            }
        }
    }
}

TEST_F(FseaPass, MonitorPairLimit)
{
    // Sync ids below 32 fit the mask: a method whose ids reach 31 is analysed, one more is not.
    for (int bound : {32, 33}) {
        QMethod q(1, 4);
        prepare(q);
        new_object(q, 1, 0);
        auto [enter, exit] = monitor(q, 1, bound - 1 < 32 ? bound - 1 : 31, 0, 2);
        q.m.n_syncpairs = bound;
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        EXPECT_EQ(Get_REMOVED(enter), bound == 32) << bound;
        EXPECT_EQ(Get_REMOVED(exit), bound == 32) << bound;
    }
}

TEST_F(FseaPass, NodeLimit)
{
    // A static method: the global node, `loads` load nodes and one allocation site.
    for (int loads : {510, 511}) {
        QMethod q(1, 6);
        prepare(q);
        for (int i = 0; i < loads; i++)
            field_load(q, 1, 3, 4);
        new_object(q, 1, 0);
        auto [enter, exit] = monitor(q, 1, 1, 0, 1);
        q.m.n_syncpairs = 2;
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        EXPECT_EQ(Get_REMOVED(enter), loads == 510) << loads + 2 << " nodes";
        // The load sites keep their second attribute word.
        EXPECT_EQ(q.code[1][0]->ext_attr2, 0u);
    }
}

TEST_F(FseaPass, AllocationSiteLimit)
{
    // 129 allocation sites: the first 128 are tracked, the 129th stands for the global node, so a
    // monitor on the 128th goes and one on the 129th stays.
    QMethod q(1, 140);
    prepare(q);
    cls.instance_size = 0;
    for (int i = 0; i < 129; i++)
        new_object(q, 1, i);
    auto [enter128, exit128] = monitor(q, 1, 1, 127, 130);
    auto [enter129, exit129] = monitor(q, 1, 2, 128, 132);
    q.m.n_syncpairs = 3;
    q.finish();
    ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
    EXPECT_TRUE(Get_REMOVED(enter128));
    EXPECT_TRUE(Get_REMOVED(exit128));
    EXPECT_FALSE(Get_REMOVED(enter129));
    EXPECT_FALSE(Get_REMOVED(exit129));
}

TEST_F(FseaPass, DeadAllocationsGoUnlessTheyInitialiseAClass)
{
    for (bool initialised : {true, false}) {
        QMethod q(1, 4);
        prepare(q);
        cls.mirrored_data.mirrored_state = initialised ? MIRRORED_INITIALIZED : 0;
        CattrT dead = new_object(q, 1, 0);
        QUAD(dead).destination = NONE();
        CattrT live = new_object(q, 1, 1);
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        EXPECT_EQ(Get_REMOVED(dead), initialised);
        EXPECT_FALSE(Get_REMOVED(live));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Objects dissolved into locals

namespace {

// A class of four words: int i at 0, reference a at 4, long l at 8; and a byte b at 0 seen
// through another field block.
class FseaScalar : public FseaPass {
protected:
    ClassClass small{};
    FieldBlock fi{}, fa{}, fl{}, fbyte{};
    void SetUp() override
    {
        FseaPass::SetUp();
        small.name = const_cast<char *>("P");
        small.instance_size = 16;
        small.mirrored_data.mirrored_state = MIRRORED_INITIALIZED;
        fi.signature = const_cast<char *>("I");
        fi.offset = 0;
        fa.signature = const_cast<char *>("Ljava/lang/Object;");
        fa.offset = 4;
        fl.signature = const_cast<char *>("J");
        fl.offset = 8;
        fbyte.signature = const_cast<char *>("B");
        fbyte.offset = 0;
    }
    void TearDown() override
    {
        jit_options_discard();
        FseaPass::TearDown();
    }
    CattrT alloc(QMethod &q, int b, int local)
    {
        CattrT ca = q.add(b, OPC_NEW, 0, A(local), NONE(), NONE(), UD_NOOPRND);
        ca->e.ext_attr = reinterpret_cast<uintptr_t>(&small);
        return ca;
    }
    CattrT put(QMethod &q, int b, int opc, FieldBlock &f, int obj, data_unit value, uint16_t ef = 0xF)
    {
        CattrT ca = q.q2(b, opc, 0, NONE(), A(obj), value, ef);
        ca->u2.fb = &f;
        return ca;
    }
    CattrT get(QMethod &q, int b, int opc, FieldBlock &f, data_unit dest, int obj, uint16_t ef = 0xF)
    {
        CattrT ca = q.q1(b, opc, 0, dest, A(obj), ef);
        ca->u2.fb = &f;
        return ca;
    }
};

bool is_move(CattrT ca, unsigned opc, data_unit d, data_unit s)
{
    const Quadruple &q = QUAD(ca);
    return !Get_REMOVED(ca) && Get_OPC(ca) == opc && Get_UD_SINGLEOPRND(ca) && Get_ALL_EXCEPTION_FREE(ca) &&
           (q.destination.unit.tag & 0xFF) == (d.unit.tag & 0xFF) && q.destination.unit.d.data == d.unit.d.data &&
           (q.source.s.first.unit.tag & 0xFF) == (s.unit.tag & 0xFF) && q.source.s.first.unit.d.data == s.unit.d.data;
}

} // namespace

// P p = new P(); p.i = v; p.a = null; p.l = w; then the three fields read back, and once more
// through a copy after a null check: the object becomes locals 8 (i), 9 (a) and 10-11 (l) after
// the method's 8, its stores and loads moves, the copy and the check go.
TEST_F(FseaScalar, ObjectWhoseFieldsAreWrittenFirstBecomesLocals)
{
    QMethod q(1, 8);
    prepare(q);
    CattrT site = alloc(q, 1, 0);
    CattrT si = put(q, 1, OPC_IPUTFIELD, fi, 0, I(1));
    CattrT sa = put(q, 1, OPC_APUTFIELD, fa, 0, unit(MC_POS_LITERAL, TP_OBJECT, 0));
    CattrT sl = put(q, 1, OPC_LPUTFIELD, fl, 0, Lg(3));
    CattrT li = get(q, 1, OPC_IGETFIELD, fi, I(2), 0);
    CattrT ll = get(q, 1, OPC_LGETFIELD, fl, Lg(3), 0);
    CattrT la = get(q, 1, OPC_AGETFIELD, fa, A(5), 0);
    CattrT copy = q.q1(1, OPC_AMOVE, 0, A(6), A(0));
    CattrT check = q.q1(1, OPC_NULLCHECK, 0, NONE(), A(6), 0x1);
    QUAD(check).tag_opc2 |= TAG_OPC2_NULLCHECK;
    CattrT li2 = get(q, 1, OPC_IGETFIELD, fi, I(7), 6);
    q.q1(1, OPC_IRETURN, 0, NONE(), I(2));
    q.finish();
    ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
    EXPECT_TRUE(Get_REMOVED(site));
    EXPECT_TRUE(Get_REMOVED(copy));
    EXPECT_TRUE(Get_REMOVED(check));
    EXPECT_EQ(q.m.nlocals, 12);
    EXPECT_TRUE(is_move(si, OPC_IMOVE, I(8), I(1)));
    EXPECT_TRUE(is_move(sa, OPC_AMOVE, A(9), unit(MC_POS_LITERAL, TP_OBJECT, 0)));
    EXPECT_TRUE(is_move(sl, OPC_LMOVE, Lg(10), Lg(3)));
    EXPECT_TRUE(is_move(li, OPC_IMOVE, I(2), I(8)));
    EXPECT_TRUE(is_move(ll, OPC_LMOVE, Lg(3), Lg(10)));
    EXPECT_TRUE(is_move(la, OPC_AMOVE, A(5), A(9)));
    EXPECT_TRUE(is_move(li2, OPC_IMOVE, I(7), I(8)));
    EXPECT_EQ(q.m.local_object_size, 0);
    EXPECT_NE(q.dfa.dfa_attr & DFA_COPYPROPA_WANTED, 0u);
}

// The same object in a loop, a new one each round: v = 1; loop { p = new P(); p.i = v; v += p.i; }
// with the loop's block marked as loop construction marks it. A site within a loop lives on the
// heap: the object stays whole (its allocation, store and load kept, no local added) and nothing
// takes the frame. The same code outside any loop dissolves into a local.
TEST_F(FseaScalar, ObjectOfALoopStaysOnTheHeap)
{
    for (bool in_loop : {true, false}) {
        SCOPED_TRACE(in_loop ? "in a loop" : "outside loops");
        QMethod q(3, 4);
        prepare(q);
        q.q1(1, OPC_IMOVE, 0, I(1), K(1));
        q.edges(1, {2});
        CattrT site = alloc(q, 2, 0);
        CattrT s = put(q, 2, OPC_IPUTFIELD, fi, 0, I(1));
        CattrT l = get(q, 2, OPC_IGETFIELD, fi, I(2), 0);
        q.q2(2, OPC_IOP2, OPB_ADD, I(1), I(1), I(2));
        if (in_loop) {
            q.table[2]->attr |= BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INNERMOST_LOOP;
            q.table[2]->nest_level = 1;
            q.edges(2, {2, 3});
        } else {
            q.edges(2, {3});
        }
        q.q1(3, OPC_IRETURN, 0, NONE(), I(1));
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        if (in_loop) {
            EXPECT_FALSE(Get_REMOVED(site));
            EXPECT_EQ(Get_OPC(site), (unsigned)OPC_NEW);
            EXPECT_EQ(Get_OPC(s), (unsigned)OPC_IPUTFIELD);
            EXPECT_EQ(Get_OPC(l), (unsigned)OPC_IGETFIELD);
            EXPECT_EQ(q.m.nlocals, 4);
            EXPECT_EQ(q.m.local_object_size, 0);
        } else {
            EXPECT_TRUE(Get_REMOVED(site));
            EXPECT_TRUE(is_move(s, OPC_IMOVE, I(4), I(1)));
            EXPECT_TRUE(is_move(l, OPC_IMOVE, I(2), I(4)));
            EXPECT_EQ(q.m.nlocals, 8);
        }
    }
}

// What keeps the object whole (it then takes the frame: 16 bytes of fields and 12 of header,
// unless an earlier object of the site is still in use): a read through a variable that may
// hold null, a read before any write, a byte field, a use of the reference
// itself, an earlier instance still read after the allocation, and the option.
TEST_F(FseaScalar, ObjectStaysWholeWhenTheRewriteCannotCoverIt)
{
    enum { MAYBE_NULL, READ_FIRST, BYTE_FIELD, REFERENCE_USED, EARLIER_INSTANCE, LINKED, OPTION, WRITE_ONLY_OK };
    for (int c : {MAYBE_NULL, READ_FIRST, BYTE_FIELD, REFERENCE_USED, EARLIER_INSTANCE, LINKED, OPTION, WRITE_ONLY_OK}) {
        SCOPED_TRACE(c);
        jit_options_discard();
        if (c == OPTION)
            setCompileOptions("NQFSEA_SCALAR_REPLACE");
        QMethod q(2, 8);
        prepare(q);
        if (c == MAYBE_NULL)   // the first round reads through null: prev.i; p = new P(); ...
            get(q, 1, OPC_IGETFIELD, fi, I(2), 6);
        CattrT site = alloc(q, 1, 0);
        switch (c) {
        case MAYBE_NULL:
            put(q, 1, OPC_IPUTFIELD, fi, 0, I(1));
            q.q1(1, OPC_AMOVE, 0, A(6), A(0));
            q.edges(1, {1, 2});
            break;
        case READ_FIRST:
            get(q, 1, OPC_IGETFIELD, fi, I(2), 0);
            put(q, 1, OPC_IPUTFIELD, fi, 0, I(1));
            break;
        case BYTE_FIELD:
            put(q, 1, OPC_IPUTFIELD, fbyte, 0, I(1));
            get(q, 1, OPC_IGETFIELD, fbyte, I(2), 0);
            break;
        case REFERENCE_USED:
            put(q, 1, OPC_IPUTFIELD, fi, 0, I(1));
            q.q1(1, OPC_LOAD_METHODTABLE, 0, I(2), A(0));
            break;
        case EARLIER_INSTANCE:
            // Round by round: the previous object's field is read after the new one's is written.
            put(q, 1, OPC_IPUTFIELD, fi, 0, I(1));
            get(q, 1, OPC_IGETFIELD, fi, I(2), 6);
            q.q1(1, OPC_AMOVE, 0, A(6), A(0));
            q.edges(1, {1, 2});
            break;
        case LINKED:
            // Round by round each object is linked to the previous one: p.a = prev; prev = p.
            put(q, 1, OPC_IPUTFIELD, fi, 0, I(1));
            put(q, 1, OPC_APUTFIELD, fa, 0, A(6));
            q.q1(1, OPC_AMOVE, 0, A(6), A(0));
            q.edges(1, {1, 2});
            break;
        case OPTION:
        case WRITE_ONLY_OK:
            put(q, 1, OPC_IPUTFIELD, fi, 0, I(1));
            get(q, 1, OPC_IGETFIELD, fi, I(2), 0);
            break;
        }
        q.q1(2, OPC_IRETURN, 0, NONE(), I(2));
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        const bool replaced = c == WRITE_ONLY_OK;
        EXPECT_EQ(Get_REMOVED(site), replaced);
        EXPECT_EQ(q.m.nlocals, replaced ? 12 : 8);
        // Two objects of the site in use at once cannot share one place in the frame either.
        const bool framed = !replaced && c != EARLIER_INSTANCE && c != LINKED;
        EXPECT_EQ(Get_NOT_ESCAPED(site), framed);
        EXPECT_EQ(q.m.local_object_size, framed ? 28 : 0);
    }
}

// x instanceof P on a fresh P gives 1 without a test; on a variable that holds the P of the
// round before (null in the first round) the test stays, since null gives 0.
TEST_F(FseaScalar, InstanceofOnAKnownObjectIsOne)
{
    cp_item_type pool[2]{};
    pool[1].clazz = &small;
    for (bool maybe_null : {false, true}) {
        QMethod q(2, 8);
        prepare(q);
        q.cb.constantpool = pool;
        CattrT test = nullptr;
        if (maybe_null)
            test = q.q1(1, OPC_INSTANCEOF, 1, I(2), A(6));
        alloc(q, 1, 0);
        if (!maybe_null)
            test = q.q1(1, OPC_INSTANCEOF, 1, I(2), A(0));
        q.q1(1, OPC_AMOVE, 0, A(6), A(0));
        q.edges(1, {1, 2});
        q.q1(2, OPC_IRETURN, 0, NONE(), I(2));
        for (CattrT ca : q.code[1])
            QUAD(ca).mb = &q.mb;
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        if (maybe_null) {
            EXPECT_EQ(Get_OPC(test), (unsigned)OPC_INSTANCEOF);
        } else {
            data_unit one = unit(MC_POS_LITERAL, TP_INT, 1);
            EXPECT_TRUE(is_move(test, OPC_IMOVE, I(2), one));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Small arrays dissolved into locals

namespace {

class FseaArrays : public FseaScalar {
protected:
    // new <elem>[len] into A(local), its elements given explicit zeros first as the quadruple
    // generator does.
    CattrT new_array(QMethod &q, int b, int local, unsigned elem, int len)
    {
        CattrT ca = q.q1(b, OPC_NEWARRAY, (int)elem, A(local), K(len), 0x3);
        QUAD(ca).tag_opc2 |= TAG_OPC2_PRECEDING_LENGTH;
        return ca;
    }
};

bool is_op(CattrT ca, unsigned opc, unsigned op, data_unit d, data_unit s)
{
    return is_move(ca, opc, d, s) && ca->u.h.idx1 == op;
}

} // namespace

// int[] a = new int[2] (its two zero stores); a[1] = v; i = 1; n = a.length; check i < n;
// r = a[i] + a[0]: the array becomes locals 8 and 9, its stores and loads moves, its length the
// constant 2, and the bounds check of the constant index goes.
TEST_F(FseaArrays, ArrayWithConstantIndicesBecomesLocals)
{
    QMethod q(1, 8);
    prepare(q);
    CattrT site = new_array(q, 1, 0, T_INT, 2);
    CattrT z0 = q.list(1, OPC_IASTORE, 1, NONE(), {A(0), K(0), K(0)});
    CattrT z1 = q.list(1, OPC_IASTORE, 1, NONE(), {A(0), K(1), K(0)});
    CattrT s1 = q.list(1, OPC_IASTORE, 1, NONE(), {A(0), K(1), I(1)});
    q.q1(1, OPC_IMOVE, 0, I(2), K(1));
    CattrT len = q.q1(1, OPC_ARRAYLENGTH, 0, I(3), A(0));
    CattrT check = q.q2(1, OPC_SIZECHECK, 1, NONE(), I(2), I(3), 0x2);
    CattrT l1 = q.q2(1, OPC_IALOAD, 1, I(4), A(0), I(2));
    CattrT l0 = q.q2(1, OPC_IALOAD, 1, I(5), A(0), K(0));
    q.q2(1, OPC_IOP2, OPB_ADD, I(4), I(4), I(5));
    q.q1(1, OPC_IRETURN, 0, NONE(), I(4));
    q.finish();
    ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
    EXPECT_TRUE(Get_REMOVED(site));
    EXPECT_EQ(q.m.nlocals, 10);
    EXPECT_TRUE(is_move(z0, OPC_IMOVE, I(8), K(0)));
    EXPECT_TRUE(is_move(z1, OPC_IMOVE, I(9), K(0)));
    EXPECT_TRUE(is_move(s1, OPC_IMOVE, I(9), I(1)));
    EXPECT_TRUE(is_move(len, OPC_IMOVE, I(3), K(2)));
    EXPECT_TRUE(Get_REMOVED(check));
    EXPECT_TRUE(is_move(l1, OPC_IMOVE, I(4), I(9)));
    EXPECT_TRUE(is_move(l0, OPC_IMOVE, I(5), I(8)));
    EXPECT_EQ(q.m.local_object_size, 0);
}

// Elements of each kind: long (two locals each), byte stores narrowed (a variable through the
// narrowing operation, a constant narrowed here: 200 is -56 as a byte) and read back signed and
// unsigned, a char store, and a reference array given null and read.
TEST_F(FseaArrays, ElementsOfEachKind)
{
    QMethod q(1, 12);
    prepare(q);
    CattrT longs = new_array(q, 1, 0, T_LONG, 2);
    CattrT bytes = new_array(q, 1, 1, T_BYTE, 2);
    CattrT chars = new_array(q, 1, 2, T_CHAR, 1);
    CattrT refs = q.q1(1, OPC_ANEWARRAY, 0, A(3), K(3), 0x3);
    CattrT ls = q.list(1, OPC_LASTORE, 0, NONE(), {A(0), K(1), Lg(4)});
    CattrT ll = q.q2(1, OPC_LALOAD, 0, Lg(6), A(0), K(1));
    CattrT bs0 = q.list(1, OPC_IASTORE, 3, NONE(), {A(1), K(0), I(8)});
    CattrT bs1 = q.list(1, OPC_IASTORE, 3, NONE(), {A(1), K(1), K(200)});
    CattrT bl = q.q2(1, OPC_IALOAD, 3, I(9), A(1), K(1));
    CattrT bu = q.q2(1, OPC_IALOAD, 6, I(10), A(1), K(0));
    CattrT cs = q.list(1, OPC_IASTORE, 5, NONE(), {A(2), K(0), I(8)});
    CattrT as = q.list(1, OPC_AASTORE, 2, NONE(), {A(3), K(2), unit(MC_POS_LITERAL, TP_OBJECT, 0)});
    CattrT al = q.q2(1, OPC_AALOAD, 2, A(11), A(3), K(2));
    q.q1(1, OPC_IRETURN, 0, NONE(), I(9));
    q.finish();
    ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
    for (CattrT site : {longs, bytes, chars, refs})
        EXPECT_TRUE(Get_REMOVED(site));
    // longs: 12-15, bytes: 16-17, chars: 18, refs: 19-21.
    EXPECT_EQ(q.m.nlocals, 22);
    EXPECT_TRUE(is_move(ls, OPC_LMOVE, Lg(14), Lg(4)));
    EXPECT_TRUE(is_move(ll, OPC_LMOVE, Lg(6), Lg(14)));
    EXPECT_TRUE(is_op(bs0, OPC_IOP1, OPU_2B, I(16), I(8)));
    EXPECT_TRUE(is_move(bs1, OPC_IMOVE, I(17), K(-56)));
    EXPECT_TRUE(is_move(bl, OPC_IMOVE, I(9), I(17)));
    EXPECT_EQ(Get_OPC(bu), (unsigned)OPC_IOP2);
    EXPECT_EQ(bu->u.h.idx1, OPB_AND);
    EXPECT_TRUE(Get_UD_DOUBLEOPRND(bu));
    EXPECT_EQ(data_dunit(src1_cattr(bu)), 16);
    EXPECT_EQ(Get_memclass_dunit(src2_cattr(bu)), (unsigned)MC_POS_LITERAL);
    EXPECT_EQ(data_dunit(src2_cattr(bu)), 255);
    EXPECT_TRUE(is_op(cs, OPC_IOP1, OPU_2C, I(18), I(8)));
    EXPECT_TRUE(is_move(as, OPC_AMOVE, A(21), unit(MC_POS_LITERAL, TP_OBJECT, 0)));
    EXPECT_TRUE(is_move(al, OPC_AMOVE, A(11), A(21)));
}

// What keeps the array whole: an index in a variable not known here (set in another block, or a
// parameter), a constant index past either end (the access must throw on a real array), a length
// above what is dissolved, and the array stored into a static. The accesses stay.
TEST_F(FseaArrays, ArrayStaysWholeWhenAnAccessIsNotCovered)
{
    enum { UNKNOWN_INDEX, INDEX_FROM_OTHER_BLOCK, PAST_END, NEGATIVE, LONG_ARRAY, PUBLISHED, OK };
    for (int c : {UNKNOWN_INDEX, INDEX_FROM_OTHER_BLOCK, PAST_END, NEGATIVE, LONG_ARRAY, PUBLISHED, OK}) {
        SCOPED_TRACE(c);
        QMethod q(2, 8);
        prepare(q);
        q.q1(1, OPC_IMOVE, 0, I(2), K(1));
        const int len = c == LONG_ARRAY ? 65 : 2;
        CattrT site = new_array(q, 2, 0, T_INT, len);
        for (int i = 0; i < 2; i++)
            q.list(2, OPC_IASTORE, 1, NONE(), {A(0), K(i), K(0)});
        if (c == PUBLISHED)
            q.q1(2, OPC_APUTSTATIC, 1, NONE(), A(0));
        data_unit index = c == UNKNOWN_INDEX ? I(1) : c == INDEX_FROM_OTHER_BLOCK ? I(2) : c == PAST_END ? K(2)
                        : c == NEGATIVE ? K(-1) : K(1);
        CattrT load = q.q2(2, OPC_IALOAD, 1, I(3), A(0), index);
        q.q1(2, OPC_IRETURN, 0, NONE(), I(3));
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        const bool replaced = c == OK;
        EXPECT_EQ(Get_REMOVED(site), replaced);
        EXPECT_EQ(Get_OPC(load), replaced ? (unsigned)OPC_IMOVE : (unsigned)OPC_IALOAD);
        EXPECT_EQ(q.m.nlocals, replaced ? 10 : 8);
    }
}

// Elements read where no write since the allocation reaches them on any path read zero: int
// (no explicit zeros), long (two words) and reference elements; an element read before its
// write and again after it reads zero first and its local then. The array dissolves.
TEST_F(FseaArrays, ElementNeverWrittenReadsZero)
{
    QMethod q(1, 12);
    prepare(q);
    CattrT ints = new_array(q, 1, 0, T_INT, 2);
    CattrT longs = new_array(q, 1, 1, T_LONG, 2);
    CattrT refs = q.q1(1, OPC_ANEWARRAY, 0, A(2), K(2), 0x3);
    CattrT i1 = q.q2(1, OPC_IALOAD, 1, I(3), A(0), K(1));
    CattrT l0 = q.q2(1, OPC_LALOAD, 0, Lg(4), A(1), K(0));
    CattrT r1 = q.q2(1, OPC_AALOAD, 2, A(6), A(2), K(1));
    CattrT rs = q.list(1, OPC_AASTORE, 2, NONE(), {A(2), K(1), A(7)});
    CattrT r1b = q.q2(1, OPC_AALOAD, 2, A(8), A(2), K(1));
    q.q1(1, OPC_IRETURN, 0, NONE(), I(3));
    q.finish();
    ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
    for (CattrT site : {ints, longs, refs})
        EXPECT_TRUE(Get_REMOVED(site));
    // ints: 12-13, longs: 14-17, refs: 18-19.
    EXPECT_EQ(q.m.nlocals, 20);
    EXPECT_TRUE(is_move(i1, OPC_IMOVE, I(3), K(0)));
    EXPECT_TRUE(is_move(l0, OPC_LMOVE, Lg(4), unit(MC_POS_LITERAL, TP_LONG, 0)));
    EXPECT_TRUE(is_move(r1, OPC_AMOVE, A(6), unit(MC_POS_LITERAL, TP_OBJECT, 0)));
    EXPECT_TRUE(is_move(rs, OPC_AMOVE, A(19), A(7)));
    EXPECT_TRUE(is_move(r1b, OPC_AMOVE, A(8), A(19)));
}

// n = 2; Object[] a = new Object[n]; a[0] = x; y = a[0]: a length in a variable set to a constant
// earlier in the block dissolves like a raw one. Set in the block before, it is not known there
// and the array stays.
TEST_F(FseaArrays, LengthInAVariableSetEarlierInTheBlock)
{
    for (bool same_block : {true, false}) {
        SCOPED_TRACE(same_block);
        QMethod q(2, 8);
        prepare(q);
        q.q1(same_block ? 2 : 1, OPC_IMOVE, 0, I(1), K(2));
        CattrT site = q.q1(2, OPC_ANEWARRAY, 0, A(0), I(1), 0x3);
        CattrT store = q.list(2, OPC_AASTORE, 2, NONE(), {A(0), K(0), A(2)});
        CattrT load = q.q2(2, OPC_AALOAD, 2, A(3), A(0), K(0));
        q.q1(2, OPC_ARETURN, 0, NONE(), A(3));
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        EXPECT_EQ(Get_REMOVED(site), same_block);
        EXPECT_EQ(q.m.nlocals, same_block ? 10 : 8);
        if (same_block) {
            EXPECT_TRUE(is_move(store, OPC_AMOVE, A(8), A(2)));
            EXPECT_TRUE(is_move(load, OPC_AMOVE, A(3), A(8)));
        } else {
            EXPECT_EQ(Get_OPC(load), (unsigned)OPC_AALOAD);
        }
    }
}

// Reads that are neither written on every path nor on none keep the array whole: a write on one
// branch only (of an int and of a float element), and a write in a loop around the read (the
// array made before the loop). The control writes both branches.
TEST_F(FseaArrays, ElementWrittenOnSomePathsKeepsTheArray)
{
    enum { ONE_BRANCH, LOOP, FLOAT_ELEMENT, BOTH_BRANCHES };
    for (int c : {ONE_BRANCH, LOOP, FLOAT_ELEMENT, BOTH_BRANCHES}) {
        SCOPED_TRACE(c);
        QMethod q(4, 8);
        prepare(q);
        CattrT site = new_array(q, 1, 0, c == FLOAT_ELEMENT ? T_FLOAT : T_INT, 2);
        CattrT load = nullptr;
        switch (c) {
        case ONE_BRANCH:
        case BOTH_BRANCHES:
            // 1 -> 2 | 3 -> 4; block 2 writes a[0], block 3 only when both branches write.
            q.edges(1, {2, 3});
            q.list(2, OPC_IASTORE, 1, NONE(), {A(0), K(0), I(1)});
            q.edges(2, {4});
            if (c == BOTH_BRANCHES)
                q.list(3, OPC_IASTORE, 1, NONE(), {A(0), K(0), K(5)});
            else
                q.q2(3, OPC_IOP2, OPB_ADD, I(1), I(1), K(1));
            load = q.q2(4, OPC_IALOAD, 1, I(2), A(0), K(0));
            break;
        case LOOP:
            // 1 -> 2; 2: v += a[0]; a[0] = v; 2 -> 2 | 3 -> 4.
            q.edges(1, {2});
            load = q.q2(2, OPC_IALOAD, 1, I(2), A(0), K(0));
            q.q2(2, OPC_IOP2, OPB_ADD, I(1), I(1), I(2));
            q.list(2, OPC_IASTORE, 1, NONE(), {A(0), K(0), I(1)});
            q.edges(2, {2, 3});
            q.q2(3, OPC_IOP2, OPB_ADD, I(1), I(1), K(1));
            break;
        case FLOAT_ELEMENT:
            q.edges(1, {2, 3});
            q.list(2, OPC_FASTORE, 0, NONE(), {A(0), K(0), F(1)});
            q.edges(2, {4});
            load = q.q2(4, OPC_FALOAD, 0, F(2), A(0), K(0));
            break;
        }
        q.q1(4, OPC_IRETURN, 0, NONE(), I(2));
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        const bool replaced = c == BOTH_BRANCHES;
        EXPECT_EQ(Get_REMOVED(site), replaced);
        EXPECT_EQ(Get_OPC(load), replaced ? (unsigned)OPC_IMOVE : c == FLOAT_ELEMENT ? (unsigned)OPC_FALOAD
                                                                                  : (unsigned)OPC_IALOAD);
        EXPECT_EQ(q.m.nlocals, replaced ? 10 : 8);
    }
}

// float[] f = new float[2]; double[] d = new double[2], no explicit zeros; x = f[1]; y = d[0];
// then f[1] = x; z = f[1]: the unwritten elements read positive zero (all bits clear, so 1/x is
// +Infinity) from the constant table, the written one its local. Both arrays dissolve.
TEST_F(FseaArrays, FloatAndDoubleElementsNeverWrittenReadPositiveZero)
{
    QMethod q(1, 12);
    prepare(q);
    CattrT floats = new_array(q, 1, 0, T_FLOAT, 2);
    CattrT doubles = new_array(q, 1, 1, T_DOUBLE, 2);
    CattrT f1 = q.q2(1, OPC_FALOAD, 0, F(2), A(0), K(1));
    CattrT d0 = q.q2(1, OPC_DALOAD, 0, unit(MC_LOCAL, TP_DOUBLE, 4), A(1), K(0));
    CattrT fs = q.list(1, OPC_FASTORE, 0, NONE(), {A(0), K(1), F(2)});
    CattrT f1b = q.q2(1, OPC_FALOAD, 0, F(6), A(0), K(1));
    q.q1(1, OPC_FRETURN, 0, NONE(), F(6));
    q.finish();
    ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
    EXPECT_TRUE(Get_REMOVED(floats));
    EXPECT_TRUE(Get_REMOVED(doubles));
    // floats: 12-13, doubles: 14-17.
    EXPECT_EQ(q.m.nlocals, 18);
    struct Zero {
        CattrT ca;
        unsigned opc, type;
        int dest, words;
    };
    for (const Zero &z : {Zero{f1, OPC_FMOVE, TP_FLOAT, 2, 1}, Zero{d0, OPC_DMOVE, TP_DOUBLE, 4, 2}}) {
        SCOPED_TRACE(z.type);
        ASSERT_FALSE(Get_REMOVED(z.ca));
        EXPECT_EQ(Get_OPC(z.ca), z.opc);
        EXPECT_TRUE(Get_UD_SINGLEOPRND(z.ca));
        EXPECT_EQ(data_dunit(dest_cattr(z.ca)), z.dest);
        const data_unit *src = src1_cattr(z.ca);
        EXPECT_TRUE(Is_MC_IDXIMMEDIATE_dunit(src));
        EXPECT_EQ(Get_type_dunit(src), z.type);
        ASSERT_NE(QUAD(z.ca).tag_opc2 & TAG_OPC2_IMM_OPERAND, 0u);
        const uint32_t *words = static_cast<const uint32_t *>(QUAD(z.ca).imm.ptr);
        ASSERT_NE(words, nullptr);
        for (int i = 0; i < z.words; i++)
            EXPECT_EQ(words[i], 0u) << i;   // +0.0, not -0.0 (sign bit set)
    }
    EXPECT_TRUE(is_move(fs, OPC_FMOVE, F(13), F(2)));
    EXPECT_TRUE(is_move(f1b, OPC_FMOVE, F(6), F(13)));
}

// E[] a = new E[2] (its exact class known from the allocation here); v = ...; the store
// a[0] = v as the quadruple generator makes it (the element-class load of the array, the store
// check of v against it, the store); r = a[0]. The check cannot fail, and the array dissolves
// with its element-class load and its check, for: a null held in a variable, a null literal, a
// string constant into String[], an object made here of the element class, and any value into
// Object[]. The array stays whole, its load and check in place (the check must throw), for: a
// string into P[], a class literal into String[] (loaded by the same quadruple as a string, its
// pool entry a class), an object of another class, a value of unknown class, and an element
// class still read after the check.
TEST_F(FseaArrays, ReferenceStoreChecksGoWithTheArrayWhenTheyCannotFail)
{
    ClassClass string_class{}, object_class{};
    string_class.name = const_cast<char *>("java/lang/String");
    object_class.name = const_cast<char *>("java/lang/Object");
    // The pool: entry 1 a string, entry 2 a class.
    unsigned char types[3] = {0, CONSTANT_String, CONSTANT_Class};
    cp_item_type pool[3]{};
    pool[0].type = types;
    enum { NULL_VARIABLE, NULL_LITERAL, STRING, SAME_CLASS, INTO_OBJECTS,
           STRING_INTO_P, CLASS_LITERAL, OTHER_CLASS, UNKNOWN, CLASS_READ_LATER };
    for (int c : {NULL_VARIABLE, NULL_LITERAL, STRING, SAME_CLASS, INTO_OBJECTS, STRING_INTO_P, CLASS_LITERAL,
                  OTHER_CLASS, UNKNOWN, CLASS_READ_LATER}) {
        SCOPED_TRACE(c);
        QMethod q(1, 12);
        prepare(q);
        q.cb.constantpool = pool;
        q.cb.constantpool_count = 3;
        ClassClass *elem = c == STRING || c == CLASS_LITERAL ? &string_class : c == INTO_OBJECTS ? &object_class : &small;
        CattrT site = q.q1(1, OPC_ANEWARRAY, 0, A(0), K(2), 0x3);
        site->e.ext_attr = reinterpret_cast<uintptr_t>(elem);
        data_unit value = A(5);
        switch (c) {
        case NULL_VARIABLE: q.q1(1, OPC_AMOVE, 0, A(5), unit(MC_POS_LITERAL, TP_OBJECT, 0)); break;
        case NULL_LITERAL: value = unit(MC_POS_LITERAL, TP_OBJECT, 0); break;
        case STRING: case STRING_INTO_P: case CLASS_LITERAL: {
            CattrT k = q.add(1, OPC_SCONST, 0, A(5), NONE(), NONE(), UD_NOOPRND);
            k->e.ext_attr = c == CLASS_LITERAL ? 2 : 1;
            QUAD(k).mb = &q.mb;
            break;
        }
        case SAME_CLASS: alloc(q, 1, 5); break;
        case OTHER_CLASS: new_object(q, 1, 5); break;
        case INTO_OBJECTS: case UNKNOWN: case CLASS_READ_LATER:
            q.q1(1, OPC_AGETFIELD, 0, A(5), A(7))->u2.fb = &fa;   // of unknown class
            break;
        }
        q.q1(1, OPC_ARRAYLENGTH, 0, I(4), A(0));
        CattrT ecl = q.q2(1, OPC_ELEMCLASSLOAD, 0, unit(MC_LOCAL, TP_SADDRESS, 3), A(0), I(4));
        CattrT chk = q.q2(1, OPC_AASTORE_INSTANCEOF, 0, NONE(), unit(MC_LOCAL, TP_SADDRESS, 3), value, 0x3);
        CattrT store = q.list(1, OPC_AASTORE, 2, NONE(), {A(0), K(0), value});
        if (c == CLASS_READ_LATER)
            q.q1(1, OPC_APUTSTATIC, 1, NONE(), unit(MC_LOCAL, TP_SADDRESS, 3));
        CattrT load = q.q2(1, OPC_AALOAD, 2, A(6), A(0), K(0));
        q.q1(1, OPC_ARETURN, 0, NONE(), A(6));
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        const bool replaced = c == NULL_VARIABLE || c == NULL_LITERAL || c == STRING || c == SAME_CLASS ||
                              c == INTO_OBJECTS;
        EXPECT_EQ(Get_REMOVED(site), replaced);
        EXPECT_EQ(Get_REMOVED(ecl), replaced);
        EXPECT_EQ(Get_REMOVED(chk), replaced);
        EXPECT_EQ(q.m.nlocals, replaced ? 14 : 12);
        if (replaced) {
            EXPECT_TRUE(is_move(store, OPC_AMOVE, A(12), value));
            EXPECT_TRUE(is_move(load, OPC_AMOVE, A(6), A(12)));
        } else {
            EXPECT_EQ(Get_OPC(ecl), (unsigned)OPC_ELEMCLASSLOAD);
            EXPECT_EQ(Get_OPC(chk), (unsigned)OPC_AASTORE_INSTANCEOF);
            EXPECT_EQ(Get_OPC(store), (unsigned)OPC_AASTORE);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Summaries: the built-in table and its search, a callee's summary applied at a call, and the
// summary a method's analysis leaves for its callers

namespace {

std::set<int> bits(const uint32_t *s, int nbits)
{
    return members(s, nbits);
}

class FseaDatabase : public QuadTest {};

TEST_F(FseaDatabase, KeysOfNames)
{
    // (len << 21) ^ (c[len/3] << 14) ^ (c[2len/3] << 7) ^ c[len-1], characters as signed bytes:
    // "read": 0x800000 ^ ('e' << 14 = 0x194000) ^ ('a' << 7 = 0x3080) ^ 'd' (0x64).
    EXPECT_EQ(fsea_database_key("read", 4), 0x9970E4u);
    // "a\xE9b": 0x600000 ^ (0xFFFFFFE9 << 14 = 0xFFFA4000) ^ ('b' << 7 = 0x3100) ^ 'b' (0x62).
    EXPECT_EQ(fsea_database_key("a\xE9" "b", 3), 0xFF9A7162u);
}

TEST_F(FseaDatabase, LookupsByMethodClassAndDescriptor)
{
    jit_options_discard();
    struct Case {
        const char *cls, *name, *sig;
        int params, loads;   // -1: not found
        std::set<int> r;
    } cases[] = {
        {"java/util/Vector", "elementAt", "(I)Ljava/lang/Object;", 1, 2, {3}},
        {"java/util/Vector", "elementAt", "(J)Ljava/lang/Object;", -1, 0, {}},   // another descriptor
        {"java/util/Stack", "elementAt", "(I)Ljava/lang/Object;", -1, 0, {}},    // a subclass
        {"java/util/Vector", "elementA", "(I)Ljava/lang/Object;", -1, 0, {}},    // a shorter name
        {"java/util/Vector", "removeElementAt", "(I)V", 1, 2, {}},
        {"java/lang/System", "currentTimeMillis", "()J", 0, 0, {}},
        {"java/lang/Thread", "currentThread", "()Ljava/lang/Thread;", 0, 0, {0}},
        {"java/lang/Object", "hashCode", "()I", 1, 0, {}},
        {"java/lang/String", "equals", "(Ljava/lang/Object;)Z", 2, 0, {}},
        {"java/io/InputStream", "read", "()I", 1, 0, {}},
        {"java/lang/Double", "doubleToLongBits", "(D)J", 0, 0, {}},
        {"java/lang/Double", "longBitsToDouble", "(J)D", 0, 0, {}},
        {"java/lang/Throwable", "printStackTrace0", "(Ljava/lang/Object;)V", 1, 0, {}},
        // The receiver comes back as the result.
        {"java/lang/Throwable", "fillInStackTrace", "()Ljava/lang/Throwable;", 1, 0, {1}},
        {"java/lang/Object", "foo", "()I", -1, 0, {}},                 // shorter than any name
        {"java/lang/Object", "currentTimeMillisX", "()J", -1, 0, {}},  // longer than any name
        {"java/lang/Object", "toString", "()Ljava/lang/String;", -1, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + "." + c.name + c.sig);
        const fsescape_summary *s = lookUpResultsInDatabase(nullptr, c.cls, c.name, c.sig);
        if (c.params < 0) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(fsea_is_builtin_summary(s));
        EXPECT_TRUE(s->isComplete);
        EXPECT_EQ(s->numOfParamNodes, c.params);
        EXPECT_EQ(s->numOfLoadNodes, c.loads);
        EXPECT_EQ(s->numOfOCSNodes, 0);
        EXPECT_EQ(bits(s->r, fsea_summary_nodes(s)), c.r);
        EXPECT_EQ(bits(s->escape, fsea_summary_nodes(s)), std::set<int>{0});
    }
    const fsescape_summary *e = lookUpResultsInDatabase(nullptr, "java/util/Vector", "elementAt", "(I)Ljava/lang/Object;");
    EXPECT_EQ(bits(e->heapalloc, 4), (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(bits(e->outsideEdges[0], 4), std::set<int>{2});
    EXPECT_EQ(bits(e->outsideEdges[1], 4), std::set<int>{3});
    EXPECT_EQ(bits(e->outsideEdges[2], 4), std::set<int>{});
    EXPECT_EQ(e->loadNodeFields[0], 1);
    EXPECT_EQ(e->loadNodeFields[1], 0);
    // With the option every lookup misses.
    setCompileOptions("NQFSEA_DB");
    EXPECT_EQ(lookUpResultsInDatabase(nullptr, "java/lang/System", "currentTimeMillis", "()J"), nullptr);
    jit_options_discard();
}

// Caller node spaces for a call site 0 of a callee with two load nodes: the caller's loads
// reserved for it are the first load nodes after its own.
class FseaInvoke : public QuadTest {
protected:
    fsescape_analysis f{};
    fsescape_data *s = nullptr;
    uint16_t mapped_loads[1] = {0}, mapped_ocs[1] = {0};
    void make(int params, int local_loads, int loads, int local_ocs, int ocs)
    {
        f.wsid_local = jit_wmem_init(0, FALSE);
        f.nLocalVars = 4;
        f.n_bb = 3;
        f.nParamNodes = (node_ct)params;
        f.nLocalLoadNodes = (node_ct)local_loads;
        f.nLoadNodes = (node_ct)loads;
        f.nLocalOCSNodes = (node_ct)local_ocs;
        f.nOCSNodes = (node_ct)ocs;
        f.nNodes = (node_ct)(params + loads + ocs + 1);
        ASSERT_EQ(alloc_sets(&f, nullptr), 0);
        f.heap_alloc = fsea_new_set(&f);
        f.loadnodes_fields = static_cast<uint16_t *>(jit_wmem_alloc(TRUE, f.wsid_local, 2 * (size_t)(loads + 1)));
        mapped_loads[0] = (uint16_t)local_loads;
        mapped_ocs[0] = (uint16_t)local_ocs;
        f.mappedLoadNodeIndex = mapped_loads;
        f.mappedOCSNodeIndex = mapped_ocs;
        s = &f.bb_in_sets[1];
        BV_SET(s->g_escape, 0);
        for (int p = 1; p <= params; p++)
            BV_SET(s->l_escape, p);
        s->args = BV_alloc_array(f.wsid_local, f.nNodes, 3);
        for (int a = 0; a < 3; a++)
            BV_CLEAR_ALL(s->args[a], f.nNodes);
        s->nargs = 3;
    }
    std::set<int> set_of(const uint32_t *b) { return members(b, f.nNodes); }
    const fsescape_summary *db(const char *cls, const char *name, const char *sig)
    {
        return lookUpResultsInDatabase(nullptr, cls, name, sig);
    }
};

// A vector held in the caller's parameter (node 1); the caller's loads 2 and 3 are reserved.
TEST_F(FseaInvoke, ElementAtOfAVectorFromOutside)
{
    make(1, 0, 2, 0, 0);
    BV_SET(s->args[0], 1);
    BV_SET(s->locals[3], 0);
    ASSERT_EQ(invoke(&f, nullptr, s, 3, OPC_AINVOKE, INVOKE_OP_VIRTUAL, "(I)Ljava/lang/Object;",
                     db("java/util/Vector", "elementAt", "(I)Ljava/lang/Object;"), 0, s->args),
              0);
    EXPECT_EQ(set_of(s->locals[3]), std::set<int>{3});
    EXPECT_EQ(f.loadnodes_fields[0], 1);   // the array, through field index 1
    EXPECT_EQ(f.loadnodes_fields[1], 0);   // an element
    EXPECT_EQ(set_of(f.outnodes_outedges[0]), std::set<int>{2});
    EXPECT_EQ(set_of(f.outnodes_outedges[1]), std::set<int>{3});
    EXPECT_EQ(set_of(f.heap_alloc), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(set_of(f.require_ref), (std::set<int>{2, 3}));
    EXPECT_EQ(set_of(s->l_escape), (std::set<int>{1, 2, 3}));
    EXPECT_EQ(set_of(s->g_escape), std::set<int>{0});
}

// A vector (3) the caller made, its array (4) and the element it stored (5): the loads follow
// the caller's own edges, no reserved node (1, 2) is used.
TEST_F(FseaInvoke, ElementAtOfTheCallersOwnVector)
{
    make(0, 0, 2, 3, 3);
    add_edge(&f, s, 3, 1, 4);
    add_edge(&f, s, 4, 0, 5);
    BV_SET(s->args[0], 3);
    ASSERT_EQ(invoke(&f, nullptr, s, 2, OPC_AINVOKE, INVOKE_OP_VIRTUAL, "(I)Ljava/lang/Object;",
                     db("java/util/Vector", "elementAt", "(I)Ljava/lang/Object;"), 0, s->args),
              0);
    EXPECT_EQ(set_of(s->locals[2]), std::set<int>{5});
    EXPECT_EQ(set_of(f.heap_alloc), (std::set<int>{3, 4, 5}));
    EXPECT_EQ(set_of(f.require_ref), (std::set<int>{4, 5}));
    EXPECT_EQ(set_of(s->l_escape), std::set<int>{});
    EXPECT_EQ(set_of(s->g_escape), std::set<int>{0});
}

TEST_F(FseaInvoke, ReceiverThatEscapesAndCallsThatChangeNothing)
{
    // An escaping receiver: what the callee reads is anything.
    make(0, 0, 2, 1, 1);
    BV_SET(s->args[0], 3);
    BV_SET(s->g_escape, 3);
    ASSERT_EQ(invoke(&f, nullptr, s, 1, OPC_AINVOKE, INVOKE_OP_VIRTUAL, "(I)Ljava/lang/Object;",
                     db("java/util/Vector", "elementAt", "(I)Ljava/lang/Object;"), 0, s->args),
              0);
    EXPECT_EQ(set_of(s->locals[1]), std::set<int>{0});

    // currentTimeMillis: nothing changes; a discarded result leaves the variable alone.
    make(0, 0, 0, 1, 1);
    BV_SET(s->locals[1], 1);
    ASSERT_EQ(invoke(&f, nullptr, s, 1, OPC_VINVOKE, 1, "()J", db("java/lang/System", "currentTimeMillis", "()J"), 0,
                     s->args),
              0);
    EXPECT_EQ(set_of(s->locals[1]), std::set<int>{1});
    EXPECT_EQ(set_of(s->g_escape), std::set<int>{0});
    EXPECT_EQ(set_of(f.heap_alloc), std::set<int>{});

    // fillInStackTrace answers its receiver: the result is the caller's object.
    make(0, 0, 0, 1, 1);
    BV_SET(s->args[0], 1);
    ASSERT_EQ(invoke(&f, nullptr, s, 2, OPC_AINVOKE, INVOKE_OP_NONVIRTUAL_QUICK, "()Ljava/lang/Throwable;",
                     db("java/lang/Throwable", "fillInStackTrace", "()Ljava/lang/Throwable;"), 0, s->args),
              0);
    EXPECT_EQ(set_of(s->locals[2]), std::set<int>{1});
    EXPECT_EQ(set_of(s->g_escape), std::set<int>{0});

    // A descriptor with fewer references than the summary has parameters.
    make(0, 0, 0, 1, 1);
    EXPECT_EQ(invoke(&f, nullptr, s, 1, OPC_VINVOKE, INVOKE_OP_NONVIRTUAL_QUICK, "(I)Z",
                     db("java/lang/String", "equals", "(Ljava/lang/Object;)Z"), 0, s->args),
              -1);
}

// removeElementAt stores the elements read from the array back into it: on an array reached
// through the caller's parameter the edge joins the two reserved nodes.
TEST_F(FseaInvoke, FieldWritesOfTheCallee)
{
    make(1, 0, 2, 0, 0);
    BV_SET(s->args[0], 1);
    ASSERT_EQ(invoke(&f, nullptr, s, 0, OPC_VINVOKE, INVOKE_OP_VIRTUAL, "(I)V",
                     db("java/util/Vector", "removeElementAt", "(I)V"), 0, s->args),
              0);
    ASSERT_GE(f.nFields[2], 1);
    EXPECT_EQ(set_of(f.nodes[2][0]), std::set<int>{3});
    // Into an object that escapes, what is stored escapes.
    make(0, 0, 2, 2, 2);
    add_edge(&f, s, 3, 1, 4);   // the caller's vector 3 holds its array 4 ...
    BV_SET(s->args[0], 3);
    BV_SET(s->g_escape, 3);     // ... but the vector escapes
    ASSERT_EQ(invoke(&f, nullptr, s, 0, OPC_VINVOKE, INVOKE_OP_VIRTUAL, "(I)V",
                     db("java/util/Vector", "removeElementAt", "(I)V"), 0, s->args),
              0);
    EXPECT_TRUE(BV_IS_SET(s->g_escape, 0));
}

// A callee with two reference parameters and a long between them: "(JLjava/lang/Object;)" puts
// the object in argument slot 3 of an instance call (receiver 0, the long 1-2).
TEST_F(FseaInvoke, ParametersFollowTheArgumentSlots)
{
    fsescape_summary sum{};
    uint32_t r[1] = {0x4u}, esc[1] = {0x1u}, heap[1] = {0};
    uint16_t nf[3] = {0, 0, 0};
    sum.r = r;
    sum.escape = esc;
    sum.heapalloc = heap;
    sum.nFields = nf;
    sum.numOfParamNodes = 2;
    sum.isComplete = true;
    make(0, 0, 0, 3, 3);
    s->args = BV_alloc_array(f.wsid_local, f.nNodes, 4);
    for (int a = 0; a < 4; a++)
        BV_CLEAR_ALL(s->args[a], f.nNodes);
    s->nargs = 4;
    BV_SET(s->args[0], 1);
    BV_SET(s->args[3], 2);
    ASSERT_EQ(invoke(&f, nullptr, s, 0, OPC_AINVOKE, INVOKE_OP_NONVIRTUAL_QUICK, "(JLjava/lang/Object;)Ljava/lang/Object;",
                     &sum, 0, s->args),
              0);
    EXPECT_EQ(set_of(s->locals[0]), std::set<int>{2});
    // The same summary with the second parameter escaping.
    esc[0] = 0x5u;
    ASSERT_EQ(invoke(&f, nullptr, s, 0, OPC_VINVOKE, INVOKE_OP_NONVIRTUAL_QUICK, "(JLjava/lang/Object;)Ljava/lang/Object;",
                     &sum, 0, s->args),
              0);
    EXPECT_EQ(set_of(s->g_escape), (std::set<int>{0, 2}));
}

// Whole methods: a caller passes an object it made to a callee; the callee's record decides
// whether the object takes the frame. And a method's own analysis leaves its summary.
class FseaSummary : public FseaPass {
protected:
    ClassClass callee_cls{};
    MethodBlock callee{};
    void SetUp() override
    {
        FseaPass::SetUp();
        callee_cls.name = const_cast<char *>("Callee");
        callee.member.clazz = &callee_cls;
        callee.member.name = const_cast<char *>("take");
        callee.member.signature = const_cast<char *>("(Ljava/lang/Object;)V");
        callee.member.access = ACC_STATIC;
        callee.args_size = 1;
    }
    void TearDown() override
    {
        free_pdata(&callee);
        jit_options_discard();
        FseaPass::TearDown();
    }
    // o = new C; take(o)
    CattrT caller(QMethod &q)
    {
        prepare(q);
        CattrT site = new_object(q, 1, 0);
        q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 0, 0), A(0));
        CattrT call = q.q0(1, OPC_VINVOKE, 0);
        call->attr |= 1u << 16;   // a static call
        QUAD(call).imm.ptr = &callee;
        q.finish();
        return site;
    }
};

TEST_F(FseaSummary, AnObjectPassedToACalleeThatKeepsItStaysInTheFrame)
{
    enum { NO_RECORD, ALL_ESCAPE, KEEPS, STORES_IT_AWAY };
    for (int c : {NO_RECORD, ALL_ESCAPE, KEEPS, STORES_IT_AWAY}) {
        SCOPED_TRACE(c);
        free_pdata(&callee);
        if (c == ALL_ESCAPE)
            ASSERT_TRUE(fsea_attach_summary(&callee, nullptr));
        if (c == KEEPS || c == STORES_IT_AWAY) {
            // The callee's own analysis: take(p) { } leaves a summary in which p stays;
            // take(p) { S.f = p; } lets everything escape and leaves the all-escaping record.
            QMethod t(1, 2);
            t.m.mb = &callee;
            t.q1(1, OPC_APARAM, 0, A(0), ARG(TP_OBJECT, 0, 0));
            if (c == STORES_IT_AWAY)
                t.q1(1, OPC_APUTSTATIC, 1, NONE(), A(0));
            t.finish();
            ASSERT_EQ(dataflow_Q_fsescape(&t.m, &t.dfa), 0);
            const fsescape_summary *s = nullptr;
            ASSERT_TRUE(fsea_summary_record(&callee, &s));
            if (c == KEEPS) {
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(s->numOfParamNodes, 1);
                EXPECT_EQ(bits(s->escape, 2), std::set<int>{0});
                EXPECT_EQ(bits(s->r, 2), std::set<int>{});
            } else {
                EXPECT_EQ(s, nullptr);
            }
        }
        QMethod q(1, 4);
        CattrT site = caller(q);
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        EXPECT_EQ(Get_NOT_ESCAPED(site), c == KEEPS);
        EXPECT_EQ(q.m.local_object_size, c == KEEPS ? 412 : 0);
    }
}

TEST_F(FseaSummary, SummaryOfAMethodThatReturnsWhatItMakesAndWhatItReads)
{
    // static Object make(Object p) { Object o = new C(); o.f = p.g; return o; }: the parameter,
    // the object read through it (load node 2, field index 2 from offset 8) and the new object
    // (allocation node 3), which is returned and points to the loaded one.
    callee.member.signature = const_cast<char *>("(Ljava/lang/Object;)Ljava/lang/Object;");
    QMethod t(1, 4);
    prepare(t);
    t.m.mb = &callee;
    t.q1(1, OPC_APARAM, 0, A(0), ARG(TP_OBJECT, 0, 0));
    new_object(t, 1, 1);
    field_load(t, 1, 2, 0);
    CattrT put = t.q2(1, OPC_APUTFIELD, 1, NONE(), A(1), A(2));
    put->u2.fb = &fb;
    t.q1(1, OPC_ARETURN, 0, NONE(), A(1));
    t.finish();
    ASSERT_EQ(dataflow_Q_fsescape(&t.m, &t.dfa), 0);
    const fsescape_summary *s = nullptr;
    ASSERT_TRUE(fsea_summary_record(&callee, &s));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->numOfParamNodes, 1);
    EXPECT_EQ(s->numOfLoadNodes, 1);
    EXPECT_EQ(s->numOfOCSNodes, 1);
    EXPECT_EQ(bits(s->r, 4), std::set<int>{3});
    EXPECT_EQ(bits(s->escape, 4), std::set<int>{0});
    EXPECT_EQ(bits(s->outsideEdges[0], 4), std::set<int>{2});
    EXPECT_EQ(s->loadNodeFields[0], 2);
    ASSERT_NE(s->succNodes, nullptr);
    ASSERT_EQ(s->nFields[3], 3);
    EXPECT_EQ(bits(s->succNodes[3][2], 4), std::set<int>{2});

    // A second analysis keeps the first summary; one in which everything escapes puts the
    // all-escaping record in front of it.
    for (bool escapes : {false, true}) {
        QMethod t2(1, 4);
        prepare(t2);
        t2.m.mb = &callee;
        t2.q1(1, OPC_APARAM, 0, A(0), ARG(TP_OBJECT, 0, 0));
        if (escapes)
            t2.q1(1, OPC_APUTSTATIC, 1, NONE(), A(0));
        t2.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&t2.m, &t2.dfa), 0);
        const fsescape_summary *again = nullptr;
        ASSERT_TRUE(fsea_summary_record(&callee, &again));
        EXPECT_EQ(again, escapes ? nullptr : s);
    }

    // With "NQFSEA_SAVE" a method gets none.
    free_pdata(&callee);
    setCompileOptions("NQFSEA_SAVE");
    QMethod t3(1, 4);
    prepare(t3);
    t3.m.mb = &callee;
    t3.q1(1, OPC_APARAM, 0, A(0), ARG(TP_OBJECT, 0, 0));
    t3.finish();
    ASSERT_EQ(dataflow_Q_fsescape(&t3.m, &t3.dfa), 0);
    EXPECT_FALSE(fsea_summary_record(&callee, &s));
}

} // namespace

namespace {

// A resolved callee without a record of its own takes the built-in summary as its record; the
// method's data is freed later without freeing the built-in summary, which other methods share.
TEST_F(FseaSummary, BuiltInSummaryRecordedWithTheCalleeAndNeverFreed)
{
    ClassClass sys{};
    sys.name = const_cast<char *>("java/lang/System");
    MethodBlock millis{};
    millis.member.clazz = &sys;
    millis.member.name = const_cast<char *>("currentTimeMillis");
    millis.member.signature = const_cast<char *>("()J");
    const fsescape_summary *db = lookUpResultsInDatabase(nullptr, "java/lang/System", "currentTimeMillis", "()J");
    ASSERT_NE(db, nullptr);
    const fsescape_summary *rec = nullptr;
    EXPECT_FALSE(fsea_summary_record(&millis, &rec));
    EXPECT_EQ(get_callee_summary_resolved(nullptr, &millis, nullptr, 0), db);
    ASSERT_TRUE(fsea_summary_record(&millis, &rec));
    EXPECT_EQ(rec, db);
    // A callee the table does not hold gets no record.
    EXPECT_EQ(get_callee_summary_resolved(nullptr, &callee, nullptr, 0), nullptr);
    EXPECT_FALSE(fsea_summary_record(&callee, &rec));
    free_pdata(&millis);
    EXPECT_FALSE(fsea_summary_record(&millis, &rec));
    // The shared summary is intact and found again.
    EXPECT_EQ(lookUpResultsInDatabase(nullptr, "java/lang/System", "currentTimeMillis", "()J"), db);
    EXPECT_TRUE(fsea_is_builtin_summary(db));
    EXPECT_EQ(bits(db->escape, 1), std::set<int>{0});
}

} // namespace

namespace {

// o = new C; [S.f = o;] o.take() as a call bound before run time (kind 4): the call is marked as
// one through which the receiver stays only when the callee's summary keeps it and it has not
// escaped before; a call without summary loses the mark it had.
TEST_F(FseaSummary, BoundCallsThatKeepTheReceiverAreMarked)
{
    const fsescape_summary *keeps = lookUpResultsInDatabase(nullptr, "java/io/InputStream", "read", "()I");
    ASSERT_NE(keeps, nullptr);
    callee.member.access = 0;
    callee.member.signature = const_cast<char *>("()V");
    enum { KEEPS, ALL_ESCAPE, PUBLISHED_BEFORE, STATIC_CALL };
    for (int c : {KEEPS, ALL_ESCAPE, PUBLISHED_BEFORE, STATIC_CALL}) {
        SCOPED_TRACE(c);
        free_pdata(&callee);
        const fsescape_summary *none = lookUpResultsInDatabase(nullptr, "java/lang/System", "currentTimeMillis", "()J");
        ASSERT_TRUE(fsea_attach_summary(&callee, c == ALL_ESCAPE ? nullptr : c == STATIC_CALL ? none : keeps));
        QMethod q(1, 4);
        prepare(q);
        CattrT site = new_object(q, 1, 0);
        if (c == PUBLISHED_BEFORE)
            q.q1(1, OPC_APUTSTATIC, 1, NONE(), A(0));
        q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 0, 0), A(0));
        CattrT call = q.q0(1, OPC_VINVOKE, 0);
        call->attr |= (c == STATIC_CALL ? 1u : 4u) << 16;
        QUAD(call).imm.ptr = &callee;
        // A mark left from elsewhere: cleared where the call lets the receiver go, and kept
        // on a static call, which has no receiver.
        QUAD(call).tag_opc2 = c == KEEPS ? 0 : TAG_OPC2_ARGS_STAY;
        call->ext_attr2 = 0x5A5A;
        q.finish();
        ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
        const bool stays = c == KEEPS || c == STATIC_CALL;
        EXPECT_EQ((QUAD(call).tag_opc2 & TAG_OPC2_ARGS_STAY) != 0, stays);
        EXPECT_EQ(Get_NOT_ESCAPED(site), stays);
        // The call-site number the pass wrote is gone again.
        EXPECT_EQ(call->ext_attr2, 0x5A5Au);
    }
}

// The prepass writes each bound call's site number into ext_attr2 (-1 for a call without a
// summary: a dispatched one, or one whose callee has the all-escaping record), and the clean-up
// puts the words back.
TEST_F(FseaSummary, CallSitesCarryTheirNumbers)
{
    const fsescape_summary *keeps = lookUpResultsInDatabase(nullptr, "java/io/InputStream", "read", "()I");
    ASSERT_NE(keeps, nullptr);
    callee.member.access = 0;
    callee.member.signature = const_cast<char *>("()V");
    ASSERT_TRUE(fsea_attach_summary(&callee, keeps));
    MethodBlock other{};
    other.member = callee.member;
    other.args_size = 1;
    ASSERT_TRUE(fsea_attach_summary(&other, nullptr));
    QMethod q(1, 4);
    prepare(q);
    new_object(q, 1, 0);
    // kind 6 (dispatched), 4 with a summary, 4 all-escaping, 4 with a summary
    std::vector<std::pair<int, MethodBlock *>> calls = {{6, &callee}, {4, &callee}, {4, &other}, {4, &callee}};
    std::vector<CattrT> quads;
    for (auto [kind, mb] : calls) {
        q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 0, 0), A(0));
        CattrT call = q.q0(1, OPC_VINVOKE, 0);
        call->attr |= (unsigned)kind << 16;
        QUAD(call).imm.ptr = mb;
        call->ext_attr2 = 0x700 + quads.size();
        quads.push_back(call);
    }
    q.m.n_invoke = 4;
    q.finish();
    fsescape_analysis f{};
    f.wsid_local = jit_wmem_init(0, FALSE);
    f.mb = q.m.mb;
    f.nLocalVars = (local_ct)q.m.nlocals;
    f.n_bb = q.m.n_bb;
    f.bcinfo.n_invoke = 4;
    ASSERT_EQ(alloc_mappings(&f), 0);
    parseMethodSignature(&f);
    ASSERT_EQ(prepass(&f, &q.m, q.m.bb_table, q.m.n_bb), 0);
    ASSERT_EQ(f.nCallSites, 2);
    const intptr_t expect[] = {-1, 0, -1, 1};
    for (size_t i = 0; i < quads.size(); i++) {
        EXPECT_EQ((intptr_t)quads[i]->ext_attr2, expect[i]) << i;
        EXPECT_EQ(fsea_callsite_of(&f, quads[i]), (int)expect[i]) << i;
    }
    postpass(&f);
    for (size_t i = 0; i < quads.size(); i++)
        EXPECT_EQ(quads[i]->ext_attr2, 0x700 + i) << i;
    free_pdata(&other);
    jit_wmem_free(f.wsid_local);
}

} // namespace

namespace {

// A callee given as bytecode in a class of its own, its constant pool filled by the test.
struct BcCallee {
    std::vector<unsigned char> code;
    std::vector<CatchFrame> handlers;
    MethodBlock mb{};
    ClassClass cb{};
    cp_item_type cp[8] = {};
    unsigned char types[8] = {};
    BcCallee(std::vector<unsigned char> c, int maxstack, std::vector<CatchFrame> h = {})
        : code(std::move(c)), handlers(std::move(h))
    {
        cp[0].type = types;
        cb.constantpool = cp;
        cb.constantpool_count = 8;
        cb.name = const_cast<char *>("Callee");
        mb.member.clazz = &cb;
        mb.member.name = const_cast<char *>("take");
        mb.member.signature = const_cast<char *>("(Ljava/lang/Object;)V");
        mb.member.access = ACC_STATIC;
        mb.args_size = 1;
        mb.nlocals = 1;
        mb.maxstack = (uint16_t)maxstack;
        mb.code = code.data();
        mb.code_length = (uint32_t)code.size();
        mb.exception_table = handlers.empty() ? nullptr : handlers.data();
        mb.exception_table_length = (uint16_t)handlers.size();
    }
};

// o = new C; take(o), where take was never compiled: under "QFSEA_IPA" its bytecode says what
// it does with o, so o takes the caller's frame when take keeps it to itself (also through a
// callee of its own), and stays on the heap when take publishes it, in its body or in a handler
// reached only by an exception; without the switch the call has no summary and o escapes.
TEST_F(FseaSummary, CalleesWithoutSummaryAreAnalysedOnTheirBytecode)
{
    FieldBlock stat{};
    stat.signature = const_cast<char *>("Ljava/lang/Object;");
    stat.access = ACC_STATIC;
    const unsigned char RET = opc_return, ALOAD0 = 42, PUTSTATIC = opc_putstatic, NOP = 0, POP = 87,
                        INVOKESTATIC = opc_invokestatic;
    struct Case {
        const char *name;
        std::vector<unsigned char> code;
        int maxstack;
        std::vector<CatchFrame> handlers;
        bool stays;
    };
    CatchFrame h{};
    h.start_pc = 0;
    h.end_pc = 1;
    h.handler_pc = 2;
    const std::vector<Case> cases = {
        {"keeps", {RET}, 0, {}, true},
        {"publishes", {ALOAD0, PUTSTATIC, 0, 1, RET}, 1, {}, false},
        {"publishes in a handler", {NOP, RET, POP, ALOAD0, PUTSTATIC, 0, 1, RET}, 1, {h}, false},
        {"hands it to a callee that keeps it", {ALOAD0, INVOKESTATIC, 0, 2, RET}, 1, {}, true},
        {"hands it to a callee that publishes it", {ALOAD0, INVOKESTATIC, 0, 3, RET}, 1, {}, false},
    };
    BcCallee keeper({RET}, 0), publisher({ALOAD0, PUTSTATIC, 0, 1, RET}, 1);
    for (BcCallee *c : {&keeper, &publisher}) {
        c->types[1] = CONSTANT_Fieldref | CONSTANT_POOL_ENTRY_RESOLVED;
        c->cp[1].fb = &stat;
    }
    for (bool ipa : {false, true}) {
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(k.name) + (ipa ? " with QFSEA_IPA" : ""));
            jit_options_discard();
            if (ipa)
                setCompileOptions("QFSEA_IPA");
            BcCallee t(k.code, k.maxstack, k.handlers);
            t.types[1] = CONSTANT_Fieldref | CONSTANT_POOL_ENTRY_RESOLVED;
            t.cp[1].fb = &stat;
            t.types[2] = CONSTANT_Methodref | CONSTANT_POOL_ENTRY_RESOLVED;
            t.cp[2].mb = &keeper.mb;
            t.types[3] = CONSTANT_Methodref | CONSTANT_POOL_ENTRY_RESOLVED;
            t.cp[3].mb = &publisher.mb;
            for (MethodBlock *mb : {&keeper.mb, &publisher.mb})
                free_pdata(mb);
            QMethod q(1, 4);
            prepare(q);
            CattrT site = new_object(q, 1, 0);
            q.q1(1, OPC_AARGCOPY, 0, ARG(TP_OBJECT, 0, 0), A(0));
            CattrT call = q.q0(1, OPC_VINVOKE, 0);
            call->attr |= 1u << 16;
            QUAD(call).imm.ptr = &t.mb;
            q.finish();
            ASSERT_EQ(dataflow_Q_fsescape(&q.m, &q.dfa), 0);
            EXPECT_EQ(Get_NOT_ESCAPED(site), ipa && k.stays);
            EXPECT_EQ(q.m.local_object_size, ipa && k.stays ? 412 : 0);
            // The callee keeps what its analysis found (all-escaping: a record without summary).
            const fsescape_summary *s = nullptr;
            EXPECT_EQ(fsea_summary_record(&t.mb, &s), ipa);
            if (ipa && k.stays) {
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(bits(s->escape, fsea_summary_nodes(s)), std::set<int>{0});
            }
            free_pdata(&t.mb);
        }
    }
    for (MethodBlock *mb : {&keeper.mb, &publisher.mb})
        free_pdata(mb);
    jit_options_discard();
}

// A callee with subroutines gets no summary from its bytecode, and its analysis gives back
// every block of its control-flow graph, the lists of the subroutines' return edges included.
TEST_F(FseaSummary, CalleesWithSubroutinesLeaveNoMemoryBehind)
{
    // 0: jsr 6; 3: iconst_0; 4: ireturn; 5: nop; 6: astore_1; 7: iload_0; 8: ifeq 14; 11: jsr 16;
    // 14: ret 1; 16: astore_2; 17: ret 2 -- and the same with one subroutine.
    const std::vector<std::vector<unsigned char>> codes = {
        {168, 0, 6, 3, 172, 0, 76, 26, 153, 0, 6, 168, 0, 5, 169, 1, 77, 169, 2},
        {168, 0, 6, 3, 172, 0, 76, 169, 1},
    };
    setCompileOptions("QFSEA_IPA");
    for (const auto &code : codes) {
        SCOPED_TRACE(code.size());
        BcCallee t(code, 2);
        t.mb.nlocals = 3;
        const int before = check_memory_invariants().reserved_blocks;
        EXPECT_EQ(dataflow_bc_fsescape(nullptr, nullptr, &t.mb, nullptr, 0), 0);
        EXPECT_EQ(check_memory_invariants().reserved_blocks, before);
        const fsescape_summary *s = nullptr;
        EXPECT_FALSE(fsea_summary_record(&t.mb, &s));
        free_pdata(&t.mb);
    }
}

} // namespace
