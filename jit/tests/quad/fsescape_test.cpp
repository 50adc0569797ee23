// Escape analysis: the state operations on a hand-made node space (loads, stores, the escape
// closures, joins, monitors, reachability), and the whole pass on methods built by hand in
// quadruple form (monitors on objects that never escape removed and the others kept, objects
// placed in the frame all or none, and the limits on monitor pairs, nodes and allocation sites).
// Expected sets and sizes are worked out by hand from the rules.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "jit_frontend.h"
#include "jit_fsescape.h"
#include "jit_vm.h"
#include "jit_wmem.h"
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
