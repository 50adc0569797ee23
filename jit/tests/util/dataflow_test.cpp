// Bit vectors, reference lists and the data-flow solver. Set operations are checked against
// std::set models; solves over generated control-flow graphs against a brute-force fixpoint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "bv.h"
#include "fake_vm.h"
#include "jit_dataflow.h"
#include "jit_execenv.h"
#include "jit_mem.h"
#include "jit_wmem.h"

namespace {

// ---------------------------------------------------------------------------------------
// Plain bit vectors

std::vector<uint32_t> bv_of(int nbits, std::initializer_list<int> members)
{
    std::vector<uint32_t> v(BV_NWORDS(nbits));
    for (int m : members)
        BV_SET(v.data(), m);
    return v;
}

TEST(BitVectors, WordLayoutAndWholeVectorTests)
{
    auto v = bv_of(70, {33});
    EXPECT_EQ(v[1], 2u) << "member 33 is bit 1 of word 1";
    EXPECT_EQ(BV_IS_SET(v.data(), 33), 1u);
    EXPECT_EQ(BV_IS_SET(v.data(), 32), 0u);

    auto empty = bv_of(70, {});
    EXPECT_TRUE(BV_CONTAINS(v.data(), empty.data(), 70));
    EXPECT_FALSE(BV_CONTAINS(empty.data(), v.data(), 70));
    EXPECT_TRUE(BV_IS_ZERO(empty.data(), 70));
    EXPECT_FALSE(BV_IS_ZERO(v.data(), 70));

    struct { std::initializer_list<int> members; bool one; } cases[] = {
        {{}, false}, {{0}, true}, {{69}, true}, {{64, 0}, false}, {{3, 5}, false}, {{40}, true},
    };
    for (auto &c : cases) {
        auto x = bv_of(70, c.members);
        EXPECT_EQ(BV_ONLY_ONE_BIT_SET(x.data(), 70), c.one) << c.members.size();
    }
}

// Every binary test against a set model, over random vectors of awkward lengths.
TEST(BitVectors, BinaryTestsAgreeWithASetModel)
{
    std::mt19937 rng(7);
    for (int nbits : {1, 31, 32, 33, 64, 95, 200}) {
        for (int round = 0; round < 200; round++) {
            std::set<int> a, b;
            std::vector<uint32_t> va(BV_NWORDS(nbits)), vb(BV_NWORDS(nbits));
            int density = 1 + (int)(rng() % 8);
            for (int m = 0; m < nbits; m++) {
                if (rng() % density == 0) { a.insert(m); BV_SET(va.data(), m); }
                if (rng() % density == 0) { b.insert(m); BV_SET(vb.data(), m); }
            }
            if (round % 5 == 0) { b = a; vb = va; }
            bool subset = std::includes(a.begin(), a.end(), b.begin(), b.end());
            bool overlap = std::any_of(b.begin(), b.end(), [&](int m) { return a.count(m) != 0; });
            EXPECT_EQ(BV_SAME(va.data(), vb.data(), nbits), a == b);
            EXPECT_EQ(BV_CONTAINS(va.data(), vb.data(), nbits), subset);
            EXPECT_EQ(BV_OVERLAPS(va.data(), vb.data(), nbits), overlap);
            EXPECT_EQ(BV_COUNT(va.data(), nbits), (int)a.size());
            EXPECT_EQ(BV_ONLY_ONE_BIT_SET(va.data(), nbits), a.size() == 1);
            std::vector<int> seen;
            BV_FOR_EACH(va.data(), nbits, [&](int m) { seen.push_back(m); });
            EXPECT_EQ(seen, std::vector<int>(a.begin(), a.end()));
        }
    }
}

// ---------------------------------------------------------------------------------------
// 64-bit sets

TEST(BitSets, MembersCountFromTheTopBit)
{
    EXPECT_EQ(ABIT_llshr[0], 0x8000000000000000ull);
    EXPECT_EQ(ABIT_llshr[63], 1ull);
    BitVec inl{};
    inl.b = ABIT_llshr[0] | ABIT_llshr[63];
    EXPECT_TRUE(BITVEC_IS_SET(inl, 64, 0));
    EXPECT_TRUE(BITVEC_IS_SET(inl, 64, 63));
    EXPECT_FALSE(BITVEC_IS_SET(inl, 64, 1));

    // 65 members: member 64 is the top bit of base 1; the other 63 bits of base 1 are ignored.
    uint64_t a[2] = {0, 0x8000000000000000ull}, b[2] = {0, 0xFFFFFFFFFFFFFFFFull};
    EXPECT_FALSE(SAME_BITVEC(a, b, 64 + 2));
    EXPECT_TRUE(SAME_BITVEC(a, b, 65));
    BitVec big{};
    big.v = a;
    EXPECT_TRUE(BITVEC_IS_SET(big, 65, 64));

    // 128 members: a difference in member 127 shows; a full set counts 128.
    uint64_t full[2] = {~0ull, ~0ull}, almost[2] = {~0ull, ~1ull};
    EXPECT_FALSE(SAME_BITVEC(full, almost, 128));
    EXPECT_TRUE(SAME_BITVEC(full, almost, 127));
    EXPECT_EQ(NSETS_BITVEC(full, 128), 128);
    EXPECT_EQ(NSETS_BITVEC(full, 100), 100);
    EXPECT_EQ(NSETS_BITVEC(almost, 128), 127);
    EXPECT_EQ(NSETS_BASE(0xF000000000000000ull, 2), 2);
    EXPECT_EQ(NSETS_BASE(~0ull, 0), 0);
    EXPECT_TRUE(SAME_BITVEC(nullptr, nullptr, 0));
}

// ---------------------------------------------------------------------------------------
// Work-pool fixture: a method record with its data-flow pool and room

class WithPools : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_vm_start_compiler();
        memset(&rec, 0, sizeof(rec));
        EE2JITEE(fake_vm_ee())->privateInfo = &rec;
        memset(&minfo, 0, sizeof(minfo));
        memset(&dfa, 0, sizeof(dfa));
        minfo.wsid_dataflow = jit_wmem_init(0, FALSE);
        minfo.dfa_attr = &dfa;
    }
    void TearDown() override
    {
        jit_wmem_free_all();
        EE2JITEE(fake_vm_ee())->privateInfo = nullptr;
        remove_new_work_bufs();
    }
    // A room of `size` bytes, taken for list operations.
    void open_room(int32_t size)
    {
        dfa.big_room = jit_wmem_alloc(TRUE, minfo.wsid_dataflow, (size_t)size);
        dfa.size_big_room = size;
        jit_dataflow_open_room(&dfa);
    }

    jit_ee_tmp_ext_t rec;
    MinfoT minfo;
    DFA_ATTR_TYPE dfa;
};

using BitVectorArrays = WithPools;

TEST_F(BitVectorArrays, PointersComeBeforeTheirVectors)
{
    for (int from_pool : {1, 0}) {
        BV *arr = from_pool ? BV_alloc_array(minfo.wsid_dataflow, 40, 3) : BV_perm_alloc_array(40, 3);
        ASSERT_NE(arr, nullptr);
        EXPECT_EQ(reinterpret_cast<char *>(arr[0]), reinterpret_cast<char *>(arr + 3));
        EXPECT_EQ(arr[1], arr[0] + 2);
        EXPECT_EQ(arr[2], arr[0] + 4);
        BV_CLEAR_ALL(arr[2], 40);
        BV_SET(arr[2], 39);
        EXPECT_EQ(BV_COUNT(arr[2], 40), 1);
        if (!from_pool)
            jit_mem_free(arr);
    }
}

// ---------------------------------------------------------------------------------------
// Reference lists

using Lists = WithPools;

std::vector<uint32_t> positions(const variable_reference_list *l)
{
    std::vector<uint32_t> v;
    for (; l; l = l->next)
        v.push_back(l->ref.pos);
    return v;
}

uint32_t pos_of(int bb, int code)
{
    return (uint32_t)bb + 65536u * (uint32_t)code;
}

TEST_F(Lists, AddKeepsCodeIndexMajorOrderWithoutDuplicates)
{
    open_room(256);
    variable_reference_list *ref[2] = {nullptr, nullptr};
    ADD_VARREF(&minfo, &dfa, ref, 1, 0, 1);
    ADD_VARREF(&minfo, &dfa, ref, 1, 5, 0);   // (5,0) sorts before (0,1)
    ADD_VARREF(&minfo, &dfa, ref, 1, 5, 0);
    ADD_VARREF(&minfo, &dfa, ref, 1, 2, 1);
    EXPECT_EQ(positions(ref[1]), (std::vector<uint32_t>{pos_of(5, 0), pos_of(0, 1), pos_of(2, 1)}));
    EXPECT_EQ(ref[0], nullptr);
}

TEST_F(Lists, MergeReportsOnlyGrowth)
{
    open_room(64);   // small: later nodes come from the pool
    variable_reference_list *dst[1] = {nullptr}, *src[1] = {nullptr};
    ADD_VARREF(&minfo, &dfa, dst, 0, 3, 0);
    ADD_VARREF(&minfo, &dfa, src, 0, 1, 0);
    ADD_VARREF(&minfo, &dfa, src, 0, 2, 0);
    EXPECT_TRUE(MERGE_VARREF(&minfo, &dfa, dst, src, 1));
    EXPECT_EQ(positions(dst[0]), (std::vector<uint32_t>{1, 2, 3}));

    variable_reference_list *d2[1] = {nullptr}, *s2[1] = {nullptr};
    ADD_VARREF(&minfo, &dfa, d2, 0, 1, 0);
    ADD_VARREF(&minfo, &dfa, d2, 0, 3, 0);
    ADD_VARREF(&minfo, &dfa, s2, 0, 3, 0);
    EXPECT_FALSE(MERGE_VARREF(&minfo, &dfa, d2, s2, 1));
    EXPECT_EQ(positions(d2[0]), (std::vector<uint32_t>{1, 3}));

    // Into an empty destination: a copy, not the source's own nodes.
    variable_reference_list *d3[1] = {nullptr};
    EXPECT_TRUE(MERGE_VARREF(&minfo, &dfa, d3, s2, 1));
    EXPECT_NE(d3[0], s2[0]);
    EXPECT_TRUE(SAME_VARREF(d3, s2, 1));
}

// Random unions against the set model: order, no duplicates, the change flag.
TEST_F(Lists, MergeAgreesWithASetModel)
{
    open_room(4096);
    std::mt19937 rng(11);
    for (int round = 0; round < 300; round++) {
        const int n = 3;
        variable_reference_list *dst[n] = {}, *src[n] = {};
        std::set<uint32_t> md[n], ms[n];
        for (int i = 0; i < n; i++) {
            for (int k = (int)(rng() % 6); k > 0; k--) {
                int bb = (int)(rng() % 4), code = (int)(rng() % 4);
                ADD_VARREF(&minfo, &dfa, dst, i, bb, code);
                md[i].insert(pos_of(bb, code));
            }
            for (int k = (int)(rng() % 6); k > 0; k--) {
                int bb = (int)(rng() % 4), code = (int)(rng() % 4);
                ADD_VARREF(&minfo, &dfa, src, i, bb, code);
                ms[i].insert(pos_of(bb, code));
            }
        }
        bool grows = false;
        for (int i = 0; i < n; i++) {
            size_t before = md[i].size();
            md[i].insert(ms[i].begin(), ms[i].end());
            grows |= md[i].size() != before;
        }
        EXPECT_EQ(MERGE_VARREF(&minfo, &dfa, dst, src, n), grows);
        for (int i = 0; i < n; i++)
            EXPECT_EQ(positions(dst[i]), std::vector<uint32_t>(md[i].begin(), md[i].end()));
        variable_reference_list *copy[n] = {};
        DUP_VARREF(&minfo, &dfa, copy, dst, n);
        EXPECT_TRUE(SAME_VARREF(copy, dst, n));
        dfa.current_size_big_room = dfa.size_big_room;   // the next round starts a new solve
    }
}

TEST_F(Lists, ChainsCompareByForm)
{
    open_room(128);
    variable_reference_list *l[1] = {nullptr};
    ADD_VARREF(&minfo, &dfa, l, 0, 4, 2);
    variable_reference_chain single{}, list{};
    single.ref.pos = pos_of(4, 2);
    list.list = l[0];
    EXPECT_FALSE(SAME_CHAIN(single, list, 1, 0));
    EXPECT_TRUE(SAME_CHAIN(single, single, 1, 1));
    EXPECT_TRUE(SAME_CHAIN(list, list, 0, 0));
    variable_reference_chain other{};
    other.ref.pos = pos_of(4, 3);
    EXPECT_FALSE(SAME_CHAIN(single, other, 1, 1));
    EXPECT_TRUE(SAME_VARREF0(nullptr, nullptr));
}

// ---------------------------------------------------------------------------------------
// The solver over generated control-flow graphs

// Blocks 0 (pseudo entry) to n-1 (pseudo terminal); the depth-first list holds them all.
struct Graph {
    std::vector<std::vector<int>> succ;
    std::vector<BBattrT> bbs;
    std::vector<BBattrT *> table;
    std::vector<std::vector<BBidxT>> edges;
    std::vector<int32_t> dfs;
    std::vector<std::vector<BBidxT>> jsr_lists;
    std::vector<jsrinformation> jsrs;
    std::vector<codeattribute> last_code;
    std::vector<CattrT> code_ptrs;

    explicit Graph(std::vector<std::vector<int>> s) : succ(std::move(s)) {}

    void attach(MinfoT &m, std::vector<int> main_order, std::vector<std::vector<int>> sub_orders = {},
                std::set<int> jsr_blocks = {})
    {
        int n = (int)succ.size();
        bbs.assign(n, BBattrT{});
        table.resize(n);
        edges.resize(n);
        last_code.assign(n, codeattribute{});
        code_ptrs.resize(n);
        for (int b = 0; b < n; b++) {
            edges[b].assign(succ[b].begin(), succ[b].end());
            bbs[b].bb_id = b;
            bbs[b].n_fwd_entry = (int)edges[b].size();
            bbs[b].fwd_entry = edges[b].data();
            code_ptrs[b] = &last_code[b];
            last_code[b].attr = jsr_blocks.count(b) ? OPC_JSR : OPC_IOP2;
            bbs[b].n_code = 1;
            bbs[b].ca_table = &code_ptrs[b];
            table[b] = &bbs[b];
        }
        dfs.assign(main_order.begin(), main_order.end());
        jsr_lists.clear();
        for (auto &o : sub_orders)
            jsr_lists.emplace_back(o.begin(), o.end());
        jsrs.assign(jsr_lists.size(), jsrinformation{});
        for (size_t j = 0; j < jsr_lists.size(); j++) {
            jsrs[j].n_dfs_list = (int32_t)jsr_lists[j].size();
            jsrs[j].dfs_list = jsr_lists[j].data();
        }
        m.n_bb = n;
        m.bb_table = table.data();
        m.n_dfs_list = (int32_t)dfs.size();
        m.dfs_list = dfs.data();
        m.n_jsr_entry = (int32_t)jsrs.size();
        m.jsr_entry = jsrs.data();
    }
};

// A random graph: block 1 the first real block, n-1 the terminal, blocks 1..n-2 each with one
// or two successors (among the real blocks or the terminal; block 1 only when `into_first`).
Graph random_graph(std::mt19937 &rng, int real, bool into_first = true)
{
    int n = real + 2;
    std::vector<std::vector<int>> succ(n);
    succ[0] = {1};
    for (int b = 1; b <= real; b++) {
        int k = 1 + (int)(rng() % 2);
        for (int e = 0; e < k; e++) {
            int first = into_first ? 1 : 2;
            int t = first + (int)(rng() % (real + 2 - first));   // real+1 is the terminal
            if (std::find(succ[b].begin(), succ[b].end(), t) == succ[b].end())
                succ[b].push_back(t);
        }
    }
    return Graph(succ);
}

std::vector<int> all_blocks(int n)
{
    std::vector<int> v(n);
    for (int i = 0; i < n; i++)
        v[i] = i;
    return v;
}

// Gen/kill sets of a problem of `nbits` members, as member sets per block.
struct Problem {
    int nbits;
    std::vector<std::set<int>> gen, kill;
};

Problem random_problem(std::mt19937 &rng, int n, int nbits)
{
    Problem p{nbits, std::vector<std::set<int>>(n), std::vector<std::set<int>>(n)};
    for (int b = 1; b < n - 1; b++)
        for (int m = 0; m < nbits; m++) {
            int r = (int)(rng() % 10);
            if (r == 0) p.gen[b].insert(m);
            else if (r == 1) p.kill[b].insert(m);
        }
    return p;
}

// Brute-force solutions by chaotic iteration over plain sets.
struct Model {
    std::vector<std::set<int>> in, out;
};

std::set<int> transfer_model(const std::set<int> &x, const std::set<int> &kill, const std::set<int> &gen)
{
    std::set<int> r;
    for (int m : x)
        if (!kill.count(m))
            r.insert(m);
    r.insert(gen.begin(), gen.end());
    return r;
}

// Backward: union (liveness) or intersection (dominance) of the successors' in-sets; blocks
// without successors, and the terminal, keep empty out-sets.
Model backward_model(const Graph &g, const Problem &p, bool intersect)
{
    int n = (int)g.succ.size();
    Model m{std::vector<std::set<int>>(n), std::vector<std::set<int>>(n)};
    std::set<int> all;
    for (int i = 0; i < p.nbits; i++)
        all.insert(i);
    if (intersect)   // greatest fixpoint: start full (the terminal stays empty)
        for (int b = 1; b < n - 1; b++)
            m.in[b] = all;
    for (bool changed = true; changed;) {
        changed = false;
        for (int b = 1; b < n - 1; b++) {
            std::set<int> out;
            for (size_t e = 0; e < g.succ[b].size(); e++) {
                const std::set<int> &si = m.in[g.succ[b][e]];
                if (e == 0) out = si;
                else if (intersect) {
                    std::set<int> r;
                    std::set_intersection(out.begin(), out.end(), si.begin(), si.end(), std::inserter(r, r.end()));
                    out = r;
                } else out.insert(si.begin(), si.end());
            }
            std::set<int> in = transfer_model(out, p.kill[b], p.gen[b]);
            if (out != m.out[b] || in != m.in[b]) changed = true;
            m.out[b] = out;
            m.in[b] = in;
        }
    }
    return m;
}

// The solver's side of a test: fills gen/kill in the problem's flavour, solves with the given
// iter and visit, and reads the sets back.
class Solve : public WithPools {
protected:
    template <typename Read>
    void solve(Graph &g, const Problem &p, FLOWITER_TYPE *iter, FLOWEQN_TYPE *visit, FLOWINIT_TYPE *init,
               std::vector<DataFlow> &flow)
    {
        int n = (int)g.succ.size();
        flow.assign(n, DataFlow{});
        FlowEqn eqn{};
        eqn.n_local = p.nbits;
        FlowFns &fns = p.nbits <= 64 ? eqn.fn.bv.b : eqn.fn.bv.v;
        fns.init = init;
        fns.iter = iter;
        fns.visit = visit;
        jit_dataflow_open_room(&dfa);
        ASSERT_TRUE(Alloc_DataFlow(&minfo, &dfa, flow.data(), n, &eqn));
        for (int b = 0; b < n; b++) {
            for (int m : p.gen[b]) set_member(flow[b].gen, p.nbits, m);
            for (int m : p.kill[b]) set_member(flow[b].kill, p.nbits, m);
        }
        Init_DataFlow(&minfo, &dfa, flow.data(), n, &eqn);
        Iter_DataFlow(&minfo, &dfa, flow.data(), n, &eqn);
        Final_DataFlow(&minfo, &dfa, flow.data(), n, &eqn);
        Free_DataFlow(&minfo, &dfa, flow.data(), n, &eqn);
        jit_dataflow_close_room(&dfa);
    }
    static void set_member(BitVec &s, int nbits, int m)
    {
        if (nbits <= 64) s.b |= ABIT_llshr[m];
        else s.v[m >> 6] |= ABIT_llshr[m & 63];
    }
    static std::set<int> members(const BitVec &s, int nbits)
    {
        std::set<int> r;
        for (int m = 0; m < nbits; m++)
            if (BITVEC_IS_SET(s, nbits, m))
                r.insert(m);
        return r;
    }
};

struct Flavour {
    int nbits;
    FLOWITER_TYPE *rdfs;
    FLOWEQN_TYPE *bwd, *dom;
};

TEST_F(Solve, BackwardProblemsMatchTheBruteForceFixpoint)
{
    std::mt19937 rng(3);
    const Flavour flavours[] = {
        {5, RDFS_Iter_DataFlow_B, Bwd_Visit_DataFlow_B, Dom_Visit_DataFlow_B},
        {64, RDFS_Iter_DataFlow_B, Bwd_Visit_DataFlow_B, Dom_Visit_DataFlow_B},
        {65, RDFS_Iter_DataFlow_V, Bwd_Visit_DataFlow_V, Dom_Visit_DataFlow_V},
        {150, RDFS_Iter_DataFlow_V, Bwd_Visit_DataFlow_V, Dom_Visit_DataFlow_V},
    };
    for (const Flavour &f : flavours) {
        for (int round = 0; round < 25; round++) {
            Graph g = random_graph(rng, 2 + (int)(rng() % 12));
            int n = (int)g.succ.size();
            g.attach(minfo, all_blocks(n));
            Problem p = random_problem(rng, n, f.nbits);
            for (bool intersect : {false, true}) {
                SCOPED_TRACE(testing::Message() << f.nbits << " members, round " << round << (intersect ? " dom" : " live"));
                Model want = backward_model(g, p, intersect);
                std::vector<DataFlow> flow;
                // The dominance solve starts from full in-sets, as its init does.
                FLOWINIT_TYPE *init = nullptr;
                if (intersect)
                    init = [](MinfoT *mi, DFA_ATTR_TYPE *, DataFlow *fl, int nf, FlowEqn *eq) {
                        for (int b = 1; b < nf - 1; b++)
                            for (int m = 0; m < eq->n_local; m++)
                                set_member(fl[b].in, eq->n_local, m);
                        (void)mi;
                    };
                solve<int>(g, p, f.rdfs, intersect ? f.dom : f.bwd, init, flow);
                for (int b = 1; b < n - 1; b++) {
                    EXPECT_EQ(members(flow[b].in, f.nbits), want.in[b]) << "in of block " << b;
                    EXPECT_EQ(members(flow[b].out, f.nbits), want.out[b]) << "out of block " << b;
                }
            }
        }
    }
}

// Reverse postorder of the blocks reachable from block 1, between the pseudo entry and the
// terminal, as the depth-first list holds them.
std::vector<int> depth_first_list(const Graph &g)
{
    int n = (int)g.succ.size();
    std::vector<bool> seen(n, false);
    std::vector<int> post;
    auto dfs = [&](auto &&self, int b) -> void {
        seen[b] = true;
        for (int t : g.succ[b])
            if (t != n - 1 && !seen[t])
                self(self, t);
        post.push_back(b);
    };
    dfs(dfs, 1);
    std::vector<int> list{0};
    list.insert(list.end(), post.rbegin(), post.rend());
    list.push_back(n - 1);
    return list;
}

// Forward intersection: every listed block but the first is visited after a predecessor pushed
// to it, so the solve reaches the greatest fixpoint over the listed blocks, with nothing known
// on entry to block 1 (which has no predecessor here).
TEST_F(Solve, ForwardIntersectionMatchesTheGreatestFixpoint)
{
    std::mt19937 rng(5);
    for (int nbits : {7, 64, 90}) {
        for (int round = 0; round < 25; round++) {
            Graph g = random_graph(rng, 2 + (int)(rng() % 10), false);
            int n = (int)g.succ.size();
            std::vector<int> list = depth_first_list(g);
            g.attach(minfo, list);
            Problem p = random_problem(rng, n, nbits);
            std::set<int> listed(list.begin() + 1, list.end() - 1), all;
            for (int i = 0; i < nbits; i++)
                all.insert(i);
            std::vector<std::set<int>> in(n, all), out(n, all);
            in[1].clear();
            for (bool changed = true; changed;) {
                changed = false;
                for (int b : listed) {
                    std::set<int> meet = b == 1 ? std::set<int>{} : all;
                    for (int q : listed) {
                        if (std::find(g.succ[q].begin(), g.succ[q].end(), b) == g.succ[q].end())
                            continue;
                        std::set<int> r;
                        std::set_intersection(meet.begin(), meet.end(), out[q].begin(), out[q].end(),
                                              std::inserter(r, r.end()));
                        meet = r;
                    }
                    std::set<int> o = transfer_model(meet, p.kill[b], p.gen[b]);
                    if (meet != in[b] || o != out[b])
                        changed = true;
                    in[b] = meet;
                    out[b] = o;
                }
            }
            std::vector<DataFlow> flow;
            bool inl = nbits <= 64;
            solve<int>(g, p, inl ? DFS_Iter_DataFlow_B : DFS_Iter_DataFlow_V,
                       inl ? Fwd_Visit_DataFlow_B : Fwd_Visit_DataFlow_V, nullptr, flow);
            for (int b : listed) {
                SCOPED_TRACE(testing::Message() << nbits << " members, round " << round << ", block " << b);
                EXPECT_EQ(members(flow[b].out, nbits), out[b]);
                if (b != 1) {
                    EXPECT_EQ(members(flow[b].in, nbits), in[b]);
                }
            }
        }
    }
}

// Visit order: the main list without its pseudo blocks, then each subroutine's list; a block
// ending in a jsr takes JSR_Use as its out-set; the fixed-count sweep visits exactly that often.
TEST_F(Solve, SweepOrderJsrUseAndFixedCount)
{
    // 0 -> 1 -> 2 -> 5 (terminal); subroutine blocks 3, 4.
    Graph g({{1}, {2}, {5}, {4}, {}, {}});
    g.attach(minfo, {0, 1, 2, 5}, {{3, 4}}, {1});
    static std::vector<int> order;
    order.clear();
    FlowEqn eqn{};
    eqn.n_local = 4;
    eqn.fn.bv.b.visit = [](MinfoT *, DFA_ATTR_TYPE *, DataFlow *, int ndx, FlowEqn *) -> bool_t {
        order.push_back(ndx);
        return order.size() <= 4 ? TRUE : FALSE;   // a change in the first sweep only
    };
    std::vector<DataFlow> flow(6);
    DFS_Iter_DataFlow_B(&minfo, &dfa, flow.data(), 6, &eqn);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4}));
    order.clear();
    RDFS_Iter_DataFlow_B(&minfo, &dfa, flow.data(), 6, &eqn);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 4, 3, 2, 1, 4, 3}));

    order.clear();
    eqn.iter_count = 2;
    eqn.fn.i.visit = [](MinfoT *, DFA_ATTR_TYPE *, DataFlow *, int ndx, FlowEqn *) -> bool_t {
        order.push_back(ndx);
        return FALSE;
    };
    RDFS_Iter_DataFlow_I(&minfo, &dfa, flow.data(), 6, &eqn);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 4, 3, 2, 1, 4, 3}));

    // Block 1 ends in a jsr: its out is JSR_Use whatever block 2 holds.
    flow.assign(6, DataFlow{});
    flow[2].gen.b = ABIT_llshr[0];
    dfa.JSR_Use.b = ABIT_llshr[3];
    eqn.fn.bv.b.visit = Bwd_Visit_DataFlow_B;
    RDFS_Iter_DataFlow_B(&minfo, &dfa, flow.data(), 6, &eqn);
    EXPECT_EQ(flow[1].out.b, ABIT_llshr[3]);
    EXPECT_EQ(flow[2].in.b, ABIT_llshr[0]);

    // A block without successors keeps the out-set its init gave it.
    flow.assign(6, DataFlow{});
    flow[4].out.b = ABIT_llshr[2];
    RDFS_Iter_DataFlow_B(&minfo, &dfa, flow.data(), 6, &eqn);
    EXPECT_EQ(flow[4].out.b, ABIT_llshr[2]);
    EXPECT_EQ(flow[3].in.b, ABIT_llshr[2]);
}

// Handlers of a block's try region add their in-sets to the block's in-set; an entry marked as
// its predecessor's twin uses that predecessor's handlers.
TEST_F(Solve, ExceptionEdgesReachTheHandlers)
{
    // 1 -> 2 -> 4 (terminal); 3 is the handler of region 1 (the twin of region 0).
    Graph g({{1}, {2}, {4}, {4}, {}});
    g.attach(minfo, {0, 1, 2, 3, 4});
    CatchFrameJIT table[1] = {};
    table[0].handler_pc = 3;   // the handler's block number
    compiledCatchFrameTbl entries[1] = {};
    entries[0].handler.cf_jit_index = 0;
    compiledCatchFrame frames[2] = {{1, entries}, {CCF_SAME_AS_PREVIOUS, entries}};
    minfo.exception_handler_table = table;
    minfo.compiled_catch_frame = frames;
    g.bbs[1].attr |= BBATTR_IN_TRY | BBATTR_SET_TRY_REGION_NO;
    g.bbs[1].try_region_no = 1;

    Problem p{70, std::vector<std::set<int>>(5), std::vector<std::set<int>>(5)};
    p.gen[3] = {66};   // the handler uses member 66
    p.gen[2] = {1};
    std::vector<DataFlow> flow;
    solve<int>(g, p, RDFS_Iter_DataFlow_V, Bwd_Visit_DataFlow_Exception_V, nullptr, flow);
    EXPECT_EQ(members(flow[1].in, 70), (std::set<int>{1, 66}));
    EXPECT_EQ(members(flow[2].in, 70), (std::set<int>{1}));
    solve<int>(g, p, RDFS_Iter_DataFlow_V, Bwd_Visit_DataFlow_V, nullptr, flow);
    EXPECT_EQ(members(flow[1].in, 70), (std::set<int>{1}));
}

TEST_F(Solve, ReceiverCountsAsSetOnEntry)
{
    Graph g({{1}, {2}, {}});
    g.attach(minfo, {0, 1, 2});
    Problem p{3, std::vector<std::set<int>>(3), std::vector<std::set<int>>(3)};
    p.gen[1] = {2};
    std::vector<DataFlow> flow;
    solve<int>(g, p, DFS_Iter_DataFlow_B, Fwd_Visit_DataFlow_B, Recv_Init_DataFlow_B, flow);
    EXPECT_EQ(members(flow[1].out, 3), (std::set<int>{0, 2}));
}

// Allocation: inline sets allocate nothing; the limits refuse before allocating; two solves in a
// row reuse the room; a request larger than the room replaces it.
TEST_F(Solve, AllocationLimitsAndRoomReuse)
{
    std::vector<DataFlow> flow(10);
    FlowEqn eqn{};
    eqn.n_local = 64;
    jit_dataflow_open_room(&dfa);
    EXPECT_TRUE(Alloc_DataFlow(&minfo, &dfa, flow.data(), 10, &eqn));
    EXPECT_EQ(dfa.big_room, nullptr);
    EXPECT_FALSE(ALLOC_ALL_BITVECS_FLOW(&minfo, &dfa, flow.data(), 16385, 64));
    EXPECT_FALSE(ALLOC_SOME_VARREFS_FLOW(&minfo, &dfa, flow.data(), 2, 32769));
    EXPECT_EQ(dfa.big_room, nullptr);

    eqn.n_local = 65;   // two bases per set: 10 blocks x 4 sets x 16 bytes
    EXPECT_TRUE(Alloc_DataFlow(&minfo, &dfa, flow.data(), 10, &eqn));
    ASSERT_NE(dfa.big_room, nullptr);
    EXPECT_EQ(dfa.size_big_room, 4096);
    void *room = dfa.big_room;
    uint64_t *first_in = flow[0].in.v;
    EXPECT_EQ(first_in[0] | first_in[1], 0u);
    jit_dataflow_close_room(&dfa);
    jit_dataflow_open_room(&dfa);
    EXPECT_TRUE(Alloc_DataFlow(&minfo, &dfa, flow.data(), 10, &eqn));
    EXPECT_EQ(dfa.big_room, room);
    EXPECT_EQ(flow[0].in.v, first_in);
    jit_dataflow_close_room(&dfa);

    jit_dataflow_open_room(&dfa);
    eqn.n_local = 3;
    std::vector<DataFlow> iflow(3);
    EXPECT_TRUE(Alloc_DataFlow_I(&minfo, &dfa, iflow.data(), 3, &eqn, -1));
    EXPECT_EQ(iflow[2].kill.i[2], -1);
    std::vector<DataFlow> rflow(2);
    rflow[1].kill.b = 77;
    EXPECT_TRUE(Alloc_DataFlow_R(&minfo, &dfa, rflow.data(), 2, &eqn));
    EXPECT_EQ(rflow[1].gen.r[2], nullptr);
    EXPECT_EQ(rflow[1].kill.b, 77u) << "kill is not allocated for reference lists";
    jit_dataflow_close_room(&dfa);

    // A set larger than the room: a new room of whole 4 KiB pages.
    jit_dataflow_open_room(&dfa);
    eqn.n_local = 64 * 600;   // 4800 bytes a set
    std::vector<DataFlow> big(1);
    EXPECT_TRUE(Alloc_DataFlow(&minfo, &dfa, big.data(), 1, &eqn));
    EXPECT_EQ(dfa.size_big_room, 8192);
    jit_dataflow_close_room(&dfa);
}

} // namespace
