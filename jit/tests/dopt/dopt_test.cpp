// The DAG optimizer on hand-built and random block graphs: the arena allocation rule, the graph
// analyses (orders, reachability, dominators, post-dominators, intervals) against brute-force
// models of the same graphs, the driver's limits and exits with the method's pool put back on
// every path, and the round trip from blocks to the graph and back, checked by running each
// graph before and after with the same branch outcomes.
#include <algorithm>
#include <functional>
#include <random>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "dopt.h"
#include "loop_graph.h"

namespace {

// The compiler with its opcode tables filled, as at start-up.
class dopt : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        jit_quadruple_initialize();
    }
};

// ---------------------------------------------------------------------------------------
// Arenas

TEST_F(dopt, ArenaChunkingRule)
{
    DoptT d{};
    d.temp_size_hint = 64;
    ASSERT_TRUE(dopt_init_temp(&d));
    // 30 bytes round to 32; the next 32 would end exactly at the limit and take a fresh chunk
    uint8_t *a = static_cast<uint8_t *>(dopt_alloc_temp(&d, 30));
    ASSERT_NE(a, nullptr);
    uint8_t *b = static_cast<uint8_t *>(dopt_alloc_temp(&d, 28));
    EXPECT_EQ(b, a + 32);   // ends at 60 < 64
    uint8_t *c = static_cast<uint8_t *>(dopt_alloc_temp(&d, 4));
    EXPECT_TRUE(c < a || c >= a + 64) << "a request ending at the limit takes a new chunk";
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(c[i], 0);
    // a request above the hint takes a chunk of exactly its size and raises the hint
    uint8_t *big = static_cast<uint8_t *>(dopt_alloc_temp(&d, 200));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(d.temp_size_hint, 200u);
    EXPECT_EQ(d.temp_lim, big + 200);
    for (int i = 0; i < 200; i++)
        ASSERT_EQ(big[i], 0);
    // emptying: the next request starts a new chunk, again zero-filled
    memset(big, 0xAB, 200);
    dopt_clear_temp(&d);
    EXPECT_EQ(d.temp_cur, nullptr);
    uint8_t *e = static_cast<uint8_t *>(dopt_alloc_temp(&d, 8));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e[0] | e[7], 0);
    dopt_free_temp(&d);
    EXPECT_EQ(d.temp_wsid, nullptr);
}

// A chunk that ends at the top of the address space (the pools' pieces come from the library
// heap, which under an emulator hands out the last page below 4 GiB once the rest is used):
// a request that does not fit must take a fresh chunk, not wrap round past the limit. The
// chunk is only named, never touched: a request it holds is handed out without a write.
TEST_F(dopt, ArenaChunkEndingAtTheTopOfTheAddressSpace)
{
    static_assert(sizeof(void *) == 4, "the compiler's address space is 32-bit");
    const uintptr_t top = 0xFFFFF000u;   // the end of the last page an emulated process gets
    struct Case {
        uint32_t room;   // bytes between the bump pointer and the chunk's end
        uint32_t size;   // the request
        bool fits;       // handed out from the chunk (strictly below its end when rounded)
    } cases[] = {
        {64, 30, true},                // ends at top - 32
        {64, 60, true},                // ends at top - 4
        {64, 64, false},               // would end at the limit itself
        {64, 0x1040, false},           // the end address wraps to 0x1000, below the limit
        {64, 0x2000, false},           // wraps to 0xFC0
        {0x1000, 0xFFC, true},         // a whole page less one word
        {0x1000, 0x1000, false},
        {0x1000, 0x100000, false},     // a request of a whole hint, far past the top
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "room " << c.room << ", size " << c.size);
        DoptT d{};
        d.temp_size_hint = 256;
        ASSERT_TRUE(dopt_init_temp(&d));
        uint8_t *lim = reinterpret_cast<uint8_t *>(top);
        uint8_t *cur = lim - c.room;
        d.temp_cur = cur;
        d.temp_lim = lim;
        uint8_t *p = static_cast<uint8_t *>(dopt_alloc_temp(&d, c.size));
        ASSERT_NE(p, nullptr);
        if (c.fits) {
            EXPECT_EQ(p, cur);
            EXPECT_EQ(d.temp_lim, lim);
            EXPECT_EQ(d.temp_cur, cur + ((c.size + 3) & ~3u));
        } else {
            // a fresh zero-filled chunk of the pool, with the whole request inside it
            ASSERT_TRUE(p < cur || p >= lim) << "handed out from the chunk at the top";
            EXPECT_NE(d.temp_lim, lim);
            EXPECT_GE((uintptr_t)d.temp_lim - (uintptr_t)p, c.size);
            EXPECT_EQ(p[0] | p[c.size - 1], 0);
            // the bump pointer stays inside the fresh chunk: the next request is sound too
            EXPECT_TRUE(d.temp_cur > p && d.temp_cur <= d.temp_lim);
            uint8_t *q = static_cast<uint8_t *>(dopt_alloc_temp(&d, 4));
            ASSERT_NE(q, nullptr);
            q[0] = q[3] = 1;
        }
        dopt_free_temp(&d);
    }
}

// ---------------------------------------------------------------------------------------
// Random graphs

// Block b of a graph of n blocks: 0 falls through, 1 jumps, 2 branches, 3 returns.
void random_graph(LoopGraph &g, int n, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> to(1, n), kind(0, 9);
    for (int b = 1; b <= n; b++) {
        int k = kind(rng);
        if (b == n || k == 0)
            g.ret(b);
        else if (k <= 2)
            g.next(b, to(rng));
        else if (k <= 4)
            g.go(b, to(rng));
        else
            g.cond(b, to(rng), to(rng), JMP_LT);
    }
    g.finish();
}

struct Model {
    DoptT d{};
    std::vector<PDGnodeT *> nodes;   // by id
    std::map<uint32_t, uint32_t> pos;
};

void start(DoptT &d, MinfoT *m)
{
    init_dopt(&d, m);
    d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
    d.code_size_hint = 1024;
    ASSERT_TRUE(dopt_init_temp(&d) && dopt_init_perm(&d) && dopt_init_eter(&d));
    ASSERT_TRUE(dopt_set_region_from_minfo(&d, m));
}

// Nodes reachable from `from` along successor (or predecessor) links, without `cut`.
std::set<const PDGnodeT *> reach(const PDGnodeT *from, const PDGnodeT *cut, bool forward,
                                 const std::function<bool(const PDGlinkT *)> &ok = nullptr)
{
    std::set<const PDGnodeT *> seen;
    std::vector<const PDGnodeT *> work;
    if (from != cut)
        work.push_back(from);
    while (!work.empty()) {
        const PDGnodeT *n = work.back();
        work.pop_back();
        if (!seen.insert(n).second)
            continue;
        for (const PDGlinkT *l = forward ? n->cf_succ : n->cf_pred; l != nullptr; l = l->next)
            if (l->to != cut && (ok == nullptr || ok(l)))
                work.push_back(l->to);
    }
    return seen;
}

TEST_F(dopt, AnalysesAgreeWithBruteForceOnRandomGraphs)
{
    std::mt19937 rng(67);
    int reducible_loops = 0, irreducible = 0;
    for (int round = 0; round < 120; round++) {
        LoopGraph g(3 + round % 10);
        random_graph(g, g.n_real, rng);
        DoptT d;
        start(d, &g.m);
        ASSERT_TRUE(dopt_generate_cfg(&d));
        ASSERT_TRUE(dopt_generate_cfgn_rpo(&d));
        ASSERT_TRUE(dopt_generate_rcfgn_rpo(&d));
        ASSERT_TRUE(dopt_generate_fwd_reach_table(&d));
        ASSERT_TRUE(dopt_generate_dom_table(&d));
        ASSERT_TRUE(dopt_generate_pdom_table(&d));
        std::map<const PDGnodeT *, uint32_t> pos;
        for (uint32_t i = 0; i < d.n_cfgn; i++)
            pos[d.cfgn_rpo[i]] = i;
        // the order: every reachable node once, and every link not marked backward goes forward
        EXPECT_EQ(reach(d.top_pdgn, nullptr, true).size(), d.n_cfgn);
        uint32_t backward = 0;
        for (uint32_t i = 0; i < d.n_cfgn; i++)
            for (PDGlinkT *l = d.cfgn_rpo[i]->cf_succ; l != nullptr; l = l->next) {
                if (l->attr & PDGL_ATTR_BACKWARD) {
                    backward++;
                    EXPECT_LE(pos[l->to], i);
                } else {
                    EXPECT_GT(pos[l->to], i);
                }
            }
        EXPECT_EQ(backward, d.n_bwd_link);
        for (uint32_t i = 0; i < d.n_cfgn; i++) {
            PDGnodeT *y = d.cfgn_rpo[i];
            // links from unreached nodes are gone
            for (PDGlinkT *l = y->cf_pred; l != nullptr; l = l->next)
                EXPECT_TRUE(pos.count(l->to));
            auto fwd = [&](const PDGlinkT *l) { return pos[l->from] > pos[l->to]; };   // on pred lists
            std::set<const PDGnodeT *> reaches_y = reach(y, nullptr, false, fwd);
            const PDGnodeT *idom = nullptr;
            size_t idom_doms = 0;
            for (uint32_t j = 0; j < d.n_cfgn; j++) {
                PDGnodeT *x = d.cfgn_rpo[j];
                EXPECT_EQ(DOPT_BV_TEST(d.fwd_reach_tbl[y->id], x->id), reaches_y.count(x) == 1);
                bool dominates = x == y || !reach(d.top_pdgn, x, true).count(y);
                EXPECT_EQ(DOPT_BV_TEST(d.dom_tbl[y->id], x->id), dominates) << "round " << round;
                if (dominates && x != y) {
                    size_t k = 0;
                    for (uint32_t z = 0; z < d.n_cfgn; z++)
                        if (d.cfgn_rpo[z] == x || !reach(d.top_pdgn, d.cfgn_rpo[z], true).count(x))
                            k++;
                    if (k > idom_doms)
                        idom = x, idom_doms = k;
                }
            }
            EXPECT_EQ(y->dom_parent, idom) << "round " << round;
        }
        std::set<const PDGnodeT *> in_r(d.rcfgn_rpo, d.rcfgn_rpo + d.n_rcfgn);
        EXPECT_EQ(reach(d.bottom_pdgn, nullptr, false), in_r);
        for (uint32_t i = 0; i < d.n_rcfgn; i++) {
            PDGnodeT *y = d.rcfgn_rpo[i];
            for (uint32_t j = 0; j < d.n_rcfgn; j++) {
                PDGnodeT *x = d.rcfgn_rpo[j];
                // a successor that cannot reach the bottom has an empty set: a path into it
                // escapes every post-dominator as the path to the bottom does
                bool escapes = false;
                for (const PDGnodeT *z : reach(y, x, true))
                    if (z == d.bottom_pdgn || !in_r.count(z))
                        escapes = true;
                bool pdom = x == y || !escapes;
                EXPECT_EQ(DOPT_BV_TEST(d.pdom_tbl[y->id], x->id), pdom) << "round " << round;
            }
        }

        // intervals: in a reducible graph each is the natural loop of its header
        bool reducible = true;
        for (uint32_t i = 0; i < d.n_cfgn; i++)
            for (PDGlinkT *l = d.cfgn_rpo[i]->cf_succ; l != nullptr; l = l->next)
                if ((l->attr & PDGL_ATTR_BACKWARD) && !DOPT_BV_TEST(d.dom_tbl[l->from->id], l->to->id))
                    reducible = false;
        ASSERT_TRUE(dopt_generate_cdg(&d));
        ASSERT_TRUE(dopt_generate_interval(&d));
        ASSERT_TRUE(dopt_generate_cfgn_rpo(&d));
        ASSERT_TRUE(dopt_sort_pdgn_in_itvl(&d));
        ASSERT_TRUE(dopt_generate_fwd_itvl_list(&d));
        ASSERT_TRUE(dopt_generate_df_domain(&d));
        std::map<const PDGnodeT *, std::set<const PDGnodeT *>> loop_of;
        for (uint32_t k = 0; k < d.n_itvl_btmup; k++) {
            PDGitvlT *I = d.itvl_btmup[k];
            std::set<const PDGnodeT *> body(I->cfgn_rpo, I->cfgn_rpo + I->n_cfgn);
            EXPECT_EQ(body.size(), I->n_cfgn);
            loop_of[I->header] = body;
            if (!reducible) {
                irreducible += (I->attr & ITVL_ATTR_IRREDUCIBLE) != 0;
                continue;
            }
            reducible_loops++;
            std::set<const PDGnodeT *> natural = {I->header};
            for (PDGlinkT *l = I->header->cf_pred; l != nullptr; l = l->next)
                if (DOPT_BV_TEST(d.dom_tbl[l->to->id], I->header->id))
                    for (const PDGnodeT *n : reach(l->to, I->header, false))
                        natural.insert(n);
            EXPECT_EQ(body, natural) << "round " << round;
            EXPECT_EQ(I->attr & ITVL_ATTR_IRREDUCIBLE, 0);
            EXPECT_EQ(I->n_ent_pdgn, 1u);
            EXPECT_EQ(I->ent_dom, I->header);
            EXPECT_EQ(I->n_df_domain, I->n_cfgn);
            // the node list in the (loop-aware) order, the level above every child's
            std::map<const PDGnodeT *, uint32_t> pos2;
            for (uint32_t j = 0; j < d.n_cfgn; j++)
                pos2[d.cfgn_rpo[j]] = j;
            for (uint32_t j = 1; j < I->n_cfgn; j++)
                EXPECT_LT(pos2[I->cfgn_rpo[j - 1]], pos2[I->cfgn_rpo[j]]);
            for (uint32_t c = 0; c < I->n_children; c++) {
                EXPECT_EQ(I->children[c]->parent, I);
                EXPECT_GT(I->level, I->children[c]->level);
            }
        }
        if (reducible) {
            // each node's interval is the smallest loop holding it
            for (uint32_t i = 0; i < d.n_cfgn; i++) {
                const PDGnodeT *n = d.cfgn_rpo[i];
                const PDGnodeT *best = nullptr;
                for (auto &l : loop_of)
                    if (l.second.count(n) && (best == nullptr || l.second.size() < loop_of[best].size()))
                        best = l.first;
                EXPECT_EQ(n->itvl != nullptr ? n->itvl->header : nullptr, best) << "round " << round;
            }
        }
        // the forward interval list puts every interval after its parent
        std::map<const PDGitvlT *, uint32_t> fpos;
        for (uint32_t k = 0; k < d.n_itvl_fwd; k++)
            fpos[d.itvl_fwd[k]] = k;
        EXPECT_EQ(d.n_itvl_fwd, d.n_itvl_btmup);
        for (auto &f : fpos) {
            if (f.first->parent != nullptr) {
                EXPECT_LT(fpos[f.first->parent], f.second);
            }
        }
    }
    EXPECT_GT(reducible_loops, 20);
    EXPECT_GT(irreducible, 0);
}

// Control dependence and the dominance-frontier domains of the intervals against their
// definitions, worked by brute force over the same random graphs. Y depends on branch r of q when
// Y post-dominates r's target (or is it) and does not strictly post-dominate q, post-dominance as
// the post-dominator tree has it. A loop's domain is
// its nodes, the nodes other than its entry dominator (the nearest node dominating all its
// entries) that lie on a forward path from that node to an entry, and the domains of the loops
// around such a node that do not hold the entry dominator.
struct Facts {
    std::map<const PDGnodeT *, uint32_t> first;   // positions in the first order
    std::set<const PDGnodeT *> reach_bottom;
    const PDGnodeT *top = nullptr, *bottom = nullptr;

    // Every path from y to the bottom passes x; a node that cannot reach the bottom is
    // post-dominated by itself alone (the tree's convention: paths into endless loops never
    // reach the bottom and do not count for the others).
    bool pdom(const PDGnodeT *x, const PDGnodeT *y) const
    {
        if (x == y)
            return true;
        return reach_bottom.count(y) && !reach(y, x, true).count(bottom);
    }
    bool dom(const PDGnodeT *x, const PDGnodeT *y) const { return x == y || !reach(top, x, true).count(y); }
    // along links that go forward in the first order
    bool fwd_reaches(const PDGnodeT *from, const PDGnodeT *to) const
    {
        auto fwd = [&](const PDGlinkT *l) {
            auto a = first.find(l->from), b = first.find(l->to);
            return a != first.end() && b != first.end() && b->second > a->second;
        };
        return reach(from, nullptr, true, fwd).count(to) == 1;
    }
};

using Dep = std::tuple<const PDGnodeT *, const PDGnodeT *, uint32_t>;   // controller, dependent, label

std::multiset<Dep> expected_dependences(const DoptT &d, const Facts &f)
{
    std::multiset<Dep> deps;
    for (uint32_t i = 0; i < d.n_cfgn; i++) {
        const PDGnodeT *q = d.cfgn_rpo[i];
        for (const PDGlinkT *r = q->cf_succ; r != nullptr; r = r->next) {
            if (r->to == nullptr)
                continue;
            for (uint32_t j = 0; j < d.n_cfgn; j++) {
                const PDGnodeT *y = d.cfgn_rpo[j];
                if (f.pdom(y, r->to) && !(y != q && f.pdom(y, q)))
                    deps.insert({q, y, r->succ_idx});
            }
        }
    }
    return deps;
}

const PDGnodeT *nearest_common_dominator(const DoptT &d, const PDGitvlT *I, const Facts &f)
{
    const PDGnodeT *best = nullptr;
    size_t best_depth = 0;
    for (uint32_t j = 0; j < d.n_cfgn; j++) {
        const PDGnodeT *x = d.cfgn_rpo[j];
        bool all = true;
        for (uint32_t e = 0; e < I->n_ent_pdgn; e++)
            all = all && f.dom(x, I->ent_pdgn[e]);
        if (!all)
            continue;
        size_t depth = 0;   // the nodes that dominate x
        for (uint32_t k = 0; k < d.n_cfgn; k++)
            depth += f.dom(d.cfgn_rpo[k], x);
        if (depth > best_depth)
            best = x, best_depth = depth;
    }
    return best;
}

void domain_of(const DoptT &d, const PDGitvlT *I, const Facts &f,
               std::map<const PDGitvlT *, std::set<const PDGnodeT *>> &memo)
{
    if (memo.count(I))
        return;
    std::set<const PDGnodeT *> &dom = memo[I];   // empty while under way
    std::set<const PDGnodeT *> body(I->cfgn_rpo, I->cfgn_rpo + I->n_cfgn), all = body;
    const PDGnodeT *ed = nearest_common_dominator(d, I, f);
    for (uint32_t j = 0; j < d.n_cfgn; j++) {
        const PDGnodeT *p = d.cfgn_rpo[j];
        if (p == ed || body.count(p) || !f.fwd_reaches(ed, p))
            continue;
        bool to_entry = false;
        for (uint32_t e = 0; e < I->n_ent_pdgn; e++)
            to_entry = to_entry || f.fwd_reaches(p, I->ent_pdgn[e]);
        if (!to_entry)
            continue;
        all.insert(p);
        for (const PDGitvlT *S = p->itvl; S != nullptr && S != I; S = S->parent) {
            std::set<const PDGnodeT *> sbody(S->cfgn_rpo, S->cfgn_rpo + S->n_cfgn);
            if (sbody.count(ed))
                break;
            domain_of(d, S, f, memo);
            all.insert(memo[S].begin(), memo[S].end());
        }
    }
    memo[I] = all;
    (void)dom;
}

TEST_F(dopt, ControlDependenceAndDomainsAgreeWithTheirDefinitions)
{
    std::mt19937 rng(1105);
    size_t dependences = 0, drawn_in = 0, irreducible = 0;
    for (int round = 0; round < 160; round++) {
        LoopGraph g(3 + round % 12);
        random_graph(g, g.n_real, rng);
        DoptT d;
        start(d, &g.m);
        ASSERT_TRUE(dopt_generate_cfg(&d));
        ASSERT_TRUE(dopt_generate_cfgn_rpo(&d));
        ASSERT_TRUE(dopt_generate_rcfgn_rpo(&d));
        ASSERT_TRUE(dopt_generate_fwd_reach_table(&d));
        ASSERT_TRUE(dopt_generate_dom_table(&d));
        ASSERT_TRUE(dopt_generate_pdom_table(&d));
        Facts f;
        f.top = d.top_pdgn;
        f.bottom = d.bottom_pdgn;
        for (uint32_t i = 0; i < d.n_cfgn; i++)
            f.first[d.cfgn_rpo[i]] = i;
        f.reach_bottom = reach(d.bottom_pdgn, nullptr, false);

        ASSERT_TRUE(dopt_generate_cdg(&d));
        std::multiset<Dep> got, twins;
        for (uint32_t i = 0; i < d.n_cfgn; i++) {
            const PDGnodeT *n = d.cfgn_rpo[i];
            for (const PDGlinkT *l = n->cd_succ; l != nullptr; l = l->next)
                got.insert({n, l->to, l->succ_idx});
            for (const PDGlinkT *l = n->cd_pred; l != nullptr; l = l->next)
                twins.insert({l->to, n, l->succ_idx});
        }
        std::multiset<Dep> want = expected_dependences(d, f);
        EXPECT_EQ(got, want) << "round " << round;
        EXPECT_EQ(twins, want) << "round " << round;
        dependences += want.size();

        ASSERT_TRUE(dopt_generate_interval(&d));
        ASSERT_TRUE(dopt_generate_cfgn_rpo(&d));
        ASSERT_TRUE(dopt_sort_pdgn_in_itvl(&d));
        ASSERT_TRUE(dopt_generate_fwd_itvl_list(&d));
        ASSERT_TRUE(dopt_generate_df_domain(&d));
        std::map<const PDGitvlT *, std::set<const PDGnodeT *>> memo;
        for (uint32_t k = 0; k < d.n_itvl_btmup; k++) {
            const PDGitvlT *I = d.itvl_btmup[k];
            EXPECT_EQ(I->ent_dom, nearest_common_dominator(d, I, f)) << "round " << round;
            domain_of(d, I, f, memo);
            std::set<const PDGnodeT *> domain(I->df_domain, I->df_domain + I->n_df_domain);
            EXPECT_EQ(domain.size(), I->n_df_domain) << "round " << round << ": a node twice";
            EXPECT_EQ(domain, memo[I]) << "round " << round;
            // the interval's own nodes first, in its order
            for (uint32_t j = 0; j < I->n_cfgn && j < I->n_df_domain; j++)
                EXPECT_EQ(I->df_domain[j], I->cfgn_rpo[j]) << "round " << round;
            drawn_in += I->n_df_domain - I->n_cfgn;
            irreducible += (I->attr & ITVL_ATTR_IRREDUCIBLE) != 0;
        }
    }
    // the graphs hold dependences, irreducible loops and domains larger than their loops
    EXPECT_GT(dependences, 500u);
    EXPECT_GT(irreducible, 5u);
    EXPECT_GT(drawn_in, 5u);
}

// An irreducible loop: 1 branches to 2 and 3, which jump to each other; 3 leaves for 4.
TEST_F(dopt, IrreducibleLoopHasTwoEntriesAndItsDomain)
{
    LoopGraph g(4);
    g.cond(1, 2, 3, JMP_LT);
    g.go(2, 3);
    g.cond(3, 2, 4, JMP_LT);
    g.ret(4);
    g.finish();
    DoptT d;
    start(d, &g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    ASSERT_EQ(d.n_itvl_btmup, 1u);
    PDGitvlT *I = d.itvl_btmup[0];
    EXPECT_TRUE(I->attr & ITVL_ATTR_IRREDUCIBLE);
    ASSERT_EQ(I->n_ent_pdgn, 2u);
    EXPECT_EQ(I->ent_pdgn[0], I->header);
    EXPECT_TRUE(I->ent_pdgn[1]->attr & PDGN_ATTR_ITVL_ENTRY);
    std::set<int> blocks;
    for (uint32_t k = 0; k < I->n_cfgn; k++)
        blocks.insert(I->cfgn_rpo[k]->bbattr->bb_id);
    EXPECT_EQ(blocks, (std::set<int>{2, 3}));
    // the entry dominator is the branch; the domain is the loop (block 1 is the entry dominator)
    ASSERT_NE(I->ent_dom, nullptr);
    EXPECT_EQ(I->ent_dom->bbattr->bb_id, 1);
    EXPECT_EQ(I->n_df_domain, 2u);
}

// ---------------------------------------------------------------------------------------
// Driver

struct Steps {
    DoptStepsT saved = dopt_steps;
    ~Steps() { dopt_steps = saved; }
};

void debug_options(LoopGraph &g, const char *options)
{
    jit_options_discard();
    setDebugOptions(options);
    activateOptions(g.cb.name, g.mb.member.name, g.mb.member.signature);
}

TEST_F(dopt, SizeLimitsAndSmallMethods)
{
    // 998 real blocks (1000 with the pseudo blocks) are handled; one more is not
    for (int n_real : {998, 999}) {
        LoopGraph g(n_real);
        for (int b = 1; b < n_real; b++)
            g.next(b, b + 1);
        g.ret(n_real);
        g.finish();
        debug_options(g, "DOPT");
        MEM_CTR_ID_T pool = g.m.wsid_local;
        BBattrT **table = g.m.bb_table;
        EXPECT_TRUE(dag_optimization_driver(&g.m));
        EXPECT_EQ(g.m.wsid_local, pool);
        bool rewritten = (g.m.method_attrib & 0x40000u) != 0;
        EXPECT_EQ(rewritten, n_real == 998) << n_real;
        EXPECT_EQ(g.m.bb_table == table, n_real == 999);
    }
    // 2001 quadruples are not handled
    LoopGraph q(2);
    q.next(1, 2);
    q.ret(2);
    q.finish();
    debug_options(q, "DOPT");
    q.m.n_code = 2001;
    EXPECT_TRUE(dag_optimization_driver(&q.m));
    EXPECT_EQ(q.m.method_attrib & 0x40000u, 0u);
    // no real block: only the mark
    LoopGraph s(0);
    s.m.bb_table[0]->n_fwd_entry = 0;
    MEM_CTR_ID_T pool = s.m.wsid_local;
    EXPECT_TRUE(dag_optimization_driver(&s.m));
    EXPECT_EQ(s.m.method_attrib & 0x40000u, 0x40000u);
    EXPECT_EQ(s.m.wsid_local, pool);
}

TEST_F(dopt, WithoutTheTestModeTheSequenceRunsAndPutsThePoolBack)
{
    LoopGraph g(3);
    g.cond(1, 2, 3, JMP_LT);
    g.go(2, 1);
    g.ret(3);
    g.finish();
    MEM_CTR_ID_T pool = g.m.wsid_local;
    EXPECT_TRUE(dag_optimization_driver(&g.m));
    EXPECT_EQ(g.m.wsid_local, pool);
    EXPECT_NE(g.m.method_attrib & 0x40000u, 0u);
    g.expect_consistent_graph();
}

TEST_F(dopt, SubroutineCallsLeaveTheMethodUnchanged)
{
    LoopGraph g(3);
    g.next(1, 2);
    g.ret(2);
    g.ret(3);
    g.finish();
    // block 1 calls the subroutine at block 3
    CattrT last = g.bb(1)->ca_table[0];
    last->attr = OPC_JSR;
    last->e.ext_attr = 3;
    g.bb(3)->attr &= ~BBATTR_UNREACHABLE_CODE;   // entered through the call
    debug_options(g, "DOPT");
    BBattrT **table = g.m.bb_table;
    EXPECT_TRUE(dag_optimization_driver(&g.m));
    EXPECT_EQ(g.m.bb_table, table);
    EXPECT_EQ(g.m.method_attrib & 0x40000u, 0u);
}

TEST_F(dopt, EveryFailingStepReturnsFalseWithThePoolPutBack)
{
    enum { quad_to_dag, dag_to_quad, straighten, loops, rare };
    for (int failing : {quad_to_dag, dag_to_quad, straighten, loops, rare}) {
        Steps keep;
        if (failing == quad_to_dag)
            dopt_steps.quad_to_dag = [](DoptT *) -> bool_t { return FALSE; };
        if (failing == dag_to_quad)
            dopt_steps.dag_to_quad = [](DoptT *) -> bool_t { return FALSE; };
        if (failing == straighten)
            dopt_steps.straighten = [](MinfoT *) -> JIT_Result_type { return JIT_FAIL_RETURN; };
        if (failing == loops)
            dopt_steps.loop_structure = [](MinfoT *) -> bool_t { return FALSE; };
        if (failing == rare)
            dopt_steps.rare_paths = [](MinfoT *) -> bool_t { return 1; };
        LoopGraph g(3);
        if (failing != rare) {
            g.cond(1, 2, 3, JMP_LT);
            g.go(2, 1);
            g.ret(3);
            g.finish();
        } else {
            // a subroutine call leaves the method as it was: its rare paths are recomputed
            g.next(1, 2);
            g.ret(2);
            g.ret(3);
            g.finish();
            CattrT last = g.bb(1)->ca_table[0];
            last->attr = OPC_JSR;
            last->e.ext_attr = 3;
            g.bb(3)->attr &= ~BBATTR_UNREACHABLE_CODE;
        }
        debug_options(g, "DOPT");
        MEM_CTR_ID_T pool = g.m.wsid_local;
        EXPECT_FALSE(dag_optimization_driver(&g.m)) << failing;
        EXPECT_EQ(g.m.wsid_local, pool) << failing;
    }
}

// ---------------------------------------------------------------------------------------
// Round trip

std::vector<std::map<int, std::vector<bool>>> scripts(const LoopGraph &g)
{
    std::vector<std::map<int, std::vector<bool>>> all;
    for (int k : {0, 1, 3}) {
        for (bool first : {true, false}) {
            std::vector<bool> v((size_t)k, first);
            v.resize(40, !first);
            std::map<int, std::vector<bool>> s;
            for (auto &c : g.cond_of)
                s[c.first] = v;
            all.push_back(s);
        }
    }
    return all;
}

TEST_F(dopt, RoundTripKeepsEveryRunOfRandomGraphs)
{
    std::mt19937 rng(68);
    for (int round = 0; round < 60; round++) {
        LoopGraph g(3 + round % 9);
        random_graph(g, g.n_real, rng);
        std::vector<std::vector<int>> before;
        for (auto &s : scripts(g))
            before.push_back(g.run(s));
        debug_options(g, "DOPT");
        ASSERT_TRUE(dag_optimization_driver(&g.m)) << round;
        ASSERT_TRUE(g.m.method_attrib & 0x40000u);
        g.expect_consistent_graph();
        size_t i = 0;
        for (auto &s : scripts(g))
            EXPECT_EQ(g.run(s), before[i++]) << "round " << round;
    }
}

// The blocks in the graph's order: handler code and loops placed by the traversal rules.
TEST_F(dopt, BlocksAreNumberedInTheGraphOrder)
{
    // 1 -> 2 (loop 2 <-> 3) -> 4 returns; handler 5 for block 2 returns
    LoopGraph g(5);
    g.next(1, 2);
    g.cond(2, 3, 4, JMP_LT);
    g.go(3, 2);
    g.ret(4);
    g.ret(5);
    g.handler({2}, 5);
    g.finish();
    g.bb(5)->attr |= BBATTR_HANDLER_ENTRY_POINT;
    DoptT d;
    start(d, &g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    std::vector<int> order;
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        order.push_back(d.cfgn_rpo[i]->bbattr != nullptr ? d.cfgn_rpo[i]->bbattr->bb_id : -(int)d.cfgn_rpo[i]->type);
    // worked by hand: the top node's handler link sorts after the link to the method's entry,
    // so it is followed last and its block comes right after the top node; from block 2 the
    // loop's exit link to 4 is followed before the successor 3, so 4 ends after 3
    EXPECT_EQ(order, (std::vector<int>{-4, 5, 1, 2, 3, 4, -5}));
    ASSERT_NE(g.bb(5)->ca_table, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Argument removal, migration and node order, on nodes made by hand

namespace {

struct Hand {
    DoptT d{};
    PDGnodeT *P = nullptr;
    Hand()
    {
        d.perm_size_hint = d.temp_size_hint = 1024;
        EXPECT_TRUE(dopt_init_perm(&d) && dopt_init_temp(&d));
        P = dopt_new_pdgn(&d, PDGN_TYPE_BB, nullptr);
    }
    // A node with one local destination and one local source; `type` its node type.
    DAGnodeT *node(uint16_t type = DAGN_TYPE_MERGE + 100)
    {
        DAGnodeT *n = static_cast<DAGnodeT *>(dopt_alloc_perm(&d, sizeof(DAGnodeT)));
        n->id = d.n_dagn++;
        n->type = type == DAGN_TYPE_MERGE + 100 ? 0 : type;
        n->pdgn = P;
        n->dst = static_cast<DAGargT *>(dopt_alloc_perm(&d, sizeof(DAGargT)));
        n->src = static_cast<DAGargT *>(dopt_alloc_perm(&d, sizeof(DAGargT)));
        n->n_dst = n->n_src = 1;
        n->dst->tag = n->src->tag = MC_LOCAL | (TP_INT << 4);
        n->dst->attr = DARG_KIND_DST << DARG_KIND_SHIFT;
        n->src->attr = DARG_KIND_SRC << DARG_KIND_SHIFT;
        n->dst->dagn = n->src->dagn = n;
        return n;
    }
    void order(std::vector<DAGnodeT *> v)
    {
        ASSERT_TRUE(dopt_require_dagn_table_pdgn(P, (uint32_t)v.size(), &d));
        for (size_t i = 0; i < v.size(); i++)
            P->dagn_rpo[i] = v[i];
        P->n_dagn = (uint32_t)v.size();
    }
    std::vector<DAGnodeT *> order() { return std::vector<DAGnodeT *>(P->dagn_rpo, P->dagn_rpo + P->n_dagn); }
    // A quadruple node of opcode `opc`.
    DAGnodeT *quad(uint32_t opc)
    {
        DAGnodeT *n = node(DAGN_TYPE_QUAD);
        CattrT q = static_cast<CattrT>(dopt_alloc_perm(&d, sizeof(codeattribute)));
        n->cattr = static_cast<CattrT *>(dopt_alloc_perm(&d, sizeof(CattrT)));
        q->attr = opc;
        *n->cattr = q;
        return n;
    }
    void flow(DAGnodeT *from, DAGnodeT *to) { ASSERT_TRUE(dopt_connect_dag_link(from->dst, to->src, DAGL_TYPE_FLOW, FALSE, &d)); }
    void anti(DAGnodeT *from, DAGnodeT *to) { ASSERT_TRUE(dopt_connect_dag_link(from->src, to->dst, DAGL_TYPE_ANTI, FALSE, &d)); }
    // Whether every forward link between two nodes of the block goes down the order.
    bool follows_links()
    {
        std::vector<DAGnodeT *> o = order();
        auto at = [&](const DAGnodeT *n) { return std::find(o.begin(), o.end(), n) - o.begin(); };
        for (DAGnodeT *n : o)
            for (DAGargT *a : {n->src, n->dst})
                for (DAGlinkT *l = a->succ; l != nullptr; l = l->next)
                    if (at(l->to->dagn) <= at(n))
                        return false;
        return true;
    }
};

TEST_F(dopt, RemovingADefinitionBridgesItsOrdering)
{
    for (bool backward : {false, true}) {
        Hand h;
        DAGnodeT *U = h.node(), *X = h.node(), *Y = h.node(), *use = h.node();
        ASSERT_TRUE(dopt_connect_dag_link(U->src, X->dst, DAGL_TYPE_ANTI, backward ? TRUE : FALSE, &h.d));
        ASSERT_TRUE(dopt_connect_dag_link(X->dst, Y->dst, DAGL_TYPE_OUT, FALSE, &h.d));
        ASSERT_TRUE(dopt_connect_dag_link(X->dst, use->src, DAGL_TYPE_FLOW, FALSE, &h.d));
        ASSERT_TRUE(dopt_remove_dagn(X, &h.d));
        EXPECT_EQ(X->type, DAGN_TYPE_REMOVED);
        EXPECT_TRUE(dopt_is_connected_dag_link(U->src, Y->dst, DAGL_TYPE_ANTI, backward ? TRUE : FALSE, &h.d));
        EXPECT_FALSE(dopt_is_connected_dag_link(U->src, Y->dst, DAGL_TYPE_ANTI, backward ? FALSE : TRUE, &h.d));
        EXPECT_EQ(use->src->pred, nullptr) << "uses lose their definition and get no other";
        EXPECT_EQ(Y->dst->pred->next, nullptr);
        // removing twice finds nothing more to do
        EXPECT_TRUE(dopt_remove_dagn(X, &h.d));
        // migration keeps types and backward marks
        DAGnodeT *A = h.node(), *B = h.node();
        ASSERT_TRUE(dopt_connect_dag_link(A->dst, Y->src, DAGL_TYPE_FLOW, TRUE, &h.d));
        ASSERT_TRUE(dopt_migrate_darg(A->dst, B->dst, &h.d));
        EXPECT_EQ(A->dst->succ, nullptr);
        EXPECT_TRUE(dopt_is_connected_dag_link(B->dst, Y->src, DAGL_TYPE_FLOW, TRUE, &h.d));
    }
}

TEST_F(dopt, NodeOrderFollowsForwardLinksWithFixedNodesAtTheEnds)
{
    Hand h;
    DAGnodeT *A = h.node(), *B = h.node(), *C = h.node(), *top = h.node(DAGN_TYPE_SE_TOP),
             *merge = h.node(DAGN_TYPE_MERGE);
    // a consistent order stays, even with the fixed nodes inside
    ASSERT_TRUE(dopt_connect_dag_link(A->dst, C->src, DAGL_TYPE_FLOW, FALSE, &h.d));
    h.order({A, top, B, merge, C});
    ASSERT_TRUE(dopt_reorder_rpo_pdgn(h.P, nullptr, nullptr, &h.d));
    EXPECT_EQ(h.order(), (std::vector<DAGnodeT *>{A, top, B, merge, C}));
    // C before A breaks the link: top, merge, then the ordinary nodes in reverse post-order of
    // the walks (B, which nothing leads to, ahead of A and C)
    h.order({C, top, A, merge, B});
    ASSERT_TRUE(dopt_reorder_rpo_pdgn(h.P, nullptr, nullptr, &h.d));
    EXPECT_EQ(h.order(), (std::vector<DAGnodeT *>{top, merge, B, A, C}));
}

// A block whose links no longer follow its order, after leaving single assignment: the new order
// keeps a call's argument copies whole right in front of it and a handler's head (the caught
// object's link) first, which the walk alone would not; when no order can, the block stays as it
// was and the caller learns it. The expected orders are worked by hand: among the units (a call
// with its copies is one) whose predecessors are placed, the one that came first goes next.
TEST_F(dopt, NodeOrderKeepsArgumentRunsAndTheHandlersHead)
{
    struct Shape {
        const char *name;
        bool kept;
        // nodes by name: H handler head, S and Y ordinary, C1 and C2 copies of K, the call
        std::vector<const char *> before, after;
        std::function<void(Hand &, std::map<std::string, DAGnodeT *> &)> links;
    };
    const std::vector<Shape> shapes = {
        // Y must come before S; the walk puts Y, S, C1 first and H between the copies
        {"a late node ahead of a copy's input", true, {"H", "S", "C1", "C2", "K", "Y"},
         {"H", "Y", "S", "C1", "C2", "K"},
         [](Hand &h, std::map<std::string, DAGnodeT *> &n) {
             h.flow(n["S"], n["C1"]);
             h.flow(n["H"], n["C2"]);
             h.flow(n["C1"], n["K"]);
             h.flow(n["C2"], n["K"]);
             h.anti(n["Y"], n["S"]);
         }},
        // the walk would put the head last
        {"the head without calls", true, {"H", "S", "Y"}, {"H", "Y", "S"},
         [](Hand &h, std::map<std::string, DAGnodeT *> &n) { h.anti(n["Y"], n["S"]); }},
        // C2 reads the head's value before S takes its slot, and C1 reads S: no order keeps the
        // copies together
        {"a copy before and one after a redefinition", false, {"H", "S", "C1", "C2", "K"},
         {"H", "S", "C1", "C2", "K"},
         [](Hand &h, std::map<std::string, DAGnodeT *> &n) {
             h.flow(n["S"], n["C1"]);
             h.flow(n["H"], n["C2"]);
             h.flow(n["C1"], n["K"]);
             h.flow(n["C2"], n["K"]);
             h.anti(n["C2"], n["S"]);
         }},
    };
    const std::map<std::string, uint32_t> opcs = {{"H", OPC_OBJECTLINK}, {"S", OPC_IOP2}, {"Y", OPC_IOP2},
                                                  {"C1", OPC_IARGCOPY}, {"C2", OPC_AARGCOPY}, {"K", OPC_VINVOKE}};
    for (const Shape &c : shapes) {
        Hand h;
        std::map<std::string, DAGnodeT *> n;
        std::vector<DAGnodeT *> before, after;
        for (const char *name : c.before)
            before.push_back(n[name] = h.quad(opcs.at(name)));
        for (const char *name : c.after)
            after.push_back(n.at(name));
        c.links(h, n);
        h.order(before);
        ASSERT_FALSE(h.follows_links()) << c.name;
        bool_t kept = !c.kept;
        ASSERT_TRUE(dopt_reorder_rpo_pdgn(h.P, nullptr, nullptr, &h.d, &kept)) << c.name;
        EXPECT_EQ(kept, c.kept ? TRUE : FALSE) << c.name;
        EXPECT_EQ(h.order(), after) << c.name;
        if (c.kept)
            EXPECT_TRUE(h.follows_links()) << c.name;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Operands through the round trip

namespace {

data_unit du(unsigned mc, unsigned type, uint16_t data, uint8_t color = 0)
{
    data_unit d{};
    d.unit.tag = (uint16_t)(mc | (type << 4));
    d.unit.d.data = data;
    d.color = color;
    d.meantime = 7;
    return d;
}

data_unit arg(unsigned type, uint8_t ordinal, uint8_t word)
{
    data_unit d = du(MC_ARGUMENT, type, 0);
    d.unit.d.data_pair.first = ordinal;
    d.unit.d.data_pair.second = word;
    return d;
}

// The operands of a quadruple as text: form, destination, sources (tag, data, colour, next use).
std::string operands(CattrT q)
{
    auto one = [](const data_unit &d) {
        char b[64];
        snprintf(b, sizeof b, "%x:%x:%u:%d", d.unit.tag, d.unit.d.data, d.color, d.meantime);
        return std::string(b);
    };
    const Quadruple &Q = QUAD(q);
    std::string s = std::to_string(Get_OPC(q)) + " f" + std::to_string(Q.tag_opc & 3) + " d=";
    s += (Q.destination.unit.tag & 0xF) ? one(Q.destination) : "-";
    switch (Q.tag_opc & 3) {
    case 1:
        s += " " + one(Q.source.s.first);
        break;
    case 2:
        s += " " + one(Q.source.s.first) + " " + one(Q.source.s.second);
        break;
    case 3:
        for (oprnd_list *o = Q.source.op_list; o != nullptr; o = o->next)
            s += " [" + one(o->source) + "]";
        break;
    }
    return s;
}

TEST_F(dopt, RoundTripKeepsEveryOperand)
{
    LoopGraph g(3);
    g.cond(1, 2, 3, JMP_LT);
    g.go(2, 1);
    g.ret(3);
    g.finish();
    g.m.nlocals = 12;
    g.m.max_nargments = 6;
    MinfoT *m = &g.m;
    auto quad = [&](uint32_t opc, uint16_t form, data_unit dst, std::vector<data_unit> src) {
        CattrT q = static_cast<CattrT>(jit_wmem_alloc(TRUE, m->wsid, sizeof(codeattribute)));
        memset(q, 0, sizeof *q);
        q->attr = opc;
        QUAD(q).tag_opc = form;
        QUAD(q).destination = dst;
        if (form == UD_MULTIPLEOPRND) {
            oprnd_list *prev = nullptr;
            for (size_t i = src.size(); i-- > 0;) {
                oprnd_list *o = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, m->wsid, sizeof(oprnd_list)));
                o->source = src[i];
                o->next = prev;
                prev = o;
            }
            QUAD(q).source.op_list = prev;
        } else {
            if (src.size() > 0)
                QUAD(q).source.s.first = src[0];
            if (src.size() > 1)
                QUAD(q).source.s.second = src[1];
        }
        return q;
    };
    std::vector<CattrT> extra = {
        // long locals: two arguments each in the graph, one operand again afterwards
        quad(OPC_LOP2, UD_DOUBLEOPRND, du(MC_LOCAL, TP_LONG, 4, 3), {du(MC_LOCAL, TP_LONG, 2, 1), du(MC_LOCAL, TP_LONG, 6)}),
        // a long return word followed by another source keeps that source
        quad(OPC_LOP2, UD_DOUBLEOPRND, du(MC_LOCAL, TP_LONG, 8), {du(MC_RETURN, TP_LONG, 0), du(MC_POS_LITERAL, TP_INT, 5)}),
        // a call: its operands stay a list, also a list of one
        quad(OPC_IINVOKE, UD_MULTIPLEOPRND, du(MC_RETURN, TP_INT, 0),
             {arg(TP_INT, 0, 0), arg(TP_LONG, 0, 1), du(MC_LOCAL, TP_DOUBLE, 10, 2), du(MC_LOCAL, TP_LONG, 0)}),
        quad(OPC_VINVOKE, UD_MULTIPLEOPRND, du(MC_NOT_USE, 0, 0), {du(MC_LOCAL, TP_OBJECT, 1)}),
        // an argument copy of a long into the outgoing slots
        quad(OPC_LARGCOPY, UD_SINGLEOPRND, arg(TP_LONG, 1, 4), {du(MC_LOCAL, TP_LONG, 2)}),
        quad(OPC_ICONST, UD_SINGLEOPRND, du(MC_LOCAL, TP_INT, 11), {du(MC_NEG_LITERAL, TP_INT, 3)}),
    };
    BBattrT *b1 = g.bb(1);
    CattrT *table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, m->wsid, (b1->n_code + extra.size() + 1) * sizeof(CattrT)));
    uint32_t k = 0;
    for (CattrT q : extra)
        table[k++] = q;
    for (uint32_t i = 0; i < b1->n_code; i++)
        table[k++] = b1->ca_table[i];
    b1->ca_table = table;
    b1->n_code = b1->ca_table_size = k;
    m->n_code += (int32_t)extra.size();
    std::vector<std::string> before;
    for (CattrT q : extra)
        before.push_back(operands(q));
    debug_options(g, "DOPT");
    ASSERT_TRUE(dag_optimization_driver(m));
    ASSERT_TRUE(m->method_attrib & 0x40000u);
    // the block that holds the quadruples now
    BBattrT *now = nullptr;
    for (int32_t b = 0; b < m->n_bb; b++)
        for (uint32_t i = 0; i < m->bb_table[b]->n_code; i++)
            if (m->bb_table[b]->ca_table[i] == extra[0])
                now = m->bb_table[b];
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(now->n_code, k);
    for (size_t i = 0; i < extra.size(); i++) {
        EXPECT_EQ(now->ca_table[i], extra[i]);
        EXPECT_EQ(operands(extra[i]), before[i]) << i;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Side-effect words, worked out from the classification rules opcode by opcode

namespace {

TEST_F(dopt, SideEffectWordsByOpcode)
{
    struct Case {
        uint32_t attr;       // opcode and sub-operation bits
        uint16_t idx1;       // index word
        bool exception_free;
        uint32_t expected;   // 0: no side-effect argument
    };
    const Case cases[] = {
        {OPC_OTHER | (OTHERS_OP_RETURN << 16), 0, true, 0x4},
        {OPC_OTHER | (OTHERS_OP_NOP << 16), 0, true, 0},
        {OPC_IINVOKE, 0, true, 0x1ffff},
        {OPC_IALOAD, 1, false, 0x141u | (1u << 24) | (5u << 28)},
        {OPC_IPUTFIELD | CATTR_UNRESOLVED, 0, true, 0x1ffffu | (2u << 24) | (5u << 28)},
        {OPC_IOP2, OPB_DIV, false, 0x48},
        {OPC_IOP2, OPB_DIV, true, 0},
        {OPC_SIZECHECK, 0, false, 0x60},
        {OPC_OBJECTLINK, 0, false, 0},
        {OPC_SYNCEXIT, 0, false, 0xac0},
        {OPC_DASTORE, 0, false, 0x143u | (1u << 24) | (8u << 28)},
        {OPC_LARGCOPY, 0, true, 0x800},
        {212, 0, false, 0x40},   // the optimizer's own opcodes have no properties to read
    };
    LoopGraph g(1);
    g.ret(1);
    g.finish();
    DoptT d;
    start(d, &g.m);
    for (const Case &c : cases) {
        codeattribute q{};
        q.attr = c.attr;
        q.u.h.idx1 = c.idx1;
        QUAD(&q).tag_opc = c.exception_free ? TAG_OPC_EXCEPTION_FREE : 0;
        CattrT cell = &q;
        DAGnodeT n{};
        n.type = DAGN_TYPE_QUAD;
        n.cattr = &cell;
        ASSERT_TRUE(dopt_set_se_dagn(&n, &d));
        EXPECT_EQ(n.se != nullptr ? n.se->info.se_attr : 0u, c.expected) << "opcode " << (c.attr & 0xFF);
        if (n.se != nullptr) {
            EXPECT_EQ(get_kind_darg(n.se), DARG_KIND_SE);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Operands outside the method's numbering give the method up

namespace {

TEST_F(dopt, VariablesOutsideTheNumberingLeaveTheMethodAsItWas)
{
    struct Case {
        uint16_t tag;
        uint16_t data;
    };
    // a pair of small indices, a register variable, a local past nlocals, a long whose second
    // word is past nlocals, an outgoing argument past the most any call has
    const Case cases[] = {{13 | (TP_INT << 4), 0x0102}, {7 | (TP_INT << 4), 1}, {MC_LOCAL | (TP_INT << 4), 4},
                          {MC_LOCAL | (TP_LONG << 4), 3}, {MC_ARGUMENT | (TP_INT << 4), 0x0500}};
    for (const Case &c : cases) {
        LoopGraph g(2);
        g.next(1, 2);
        g.ret(2);
        g.finish();
        g.m.nlocals = 4;
        g.m.max_nargments = 2;
        CattrT q = g.bb(1)->ca_table[0];
        QUAD(q).destination.unit.tag = c.tag;
        QUAD(q).destination.unit.d.data = c.data;
        debug_options(g, "DOPT");
        BBattrT **table = g.m.bb_table;
        MEM_CTR_ID_T pool = g.m.wsid_local;
        EXPECT_TRUE(dag_optimization_driver(&g.m));
        EXPECT_EQ(g.m.bb_table, table) << std::hex << c.tag;
        EXPECT_EQ(g.m.method_attrib & 0x40000u, 0u) << std::hex << c.tag;
        EXPECT_EQ(g.m.wsid_local, pool);
        EXPECT_EQ(QUAD(q).destination.unit.d.data, c.data);
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------------------------------
// Regeneration of the analyses

// A random graph as a list of block endings, so that the same graph can be built again with
// one branch turned into a fall-through.
struct Ending {
    int kind, a, b;   // 0 return, 1 fall-through to a, 2 jump to a, 3 branch falling to a, jumping to b
};

std::vector<Ending> random_endings(int n, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> to(1, n), kind(0, 9);
    std::vector<Ending> e((size_t)n + 1);
    for (int b = 1; b <= n; b++) {
        int k = kind(rng);
        if (b == n || k == 0)
            e[(size_t)b] = {0, 0, 0};
        else if (k <= 2)
            e[(size_t)b] = {1, to(rng), 0};
        else if (k <= 4)
            e[(size_t)b] = {2, to(rng), 0};
        else
            e[(size_t)b] = {3, to(rng), to(rng)};
    }
    return e;
}

void build(LoopGraph &g, const std::vector<Ending> &e)
{
    for (int b = 1; b <= g.n_real; b++) {
        const Ending &x = e[(size_t)b];
        if (x.kind == 0)
            g.ret(b);
        else if (x.kind == 1)
            g.next(b, x.a);
        else if (x.kind == 2)
            g.go(b, x.a);
        else
            g.cond(b, x.a, x.b, JMP_LT);
    }
    g.finish();
}

// The analyses' results with nodes named by their blocks (-1 the top, -2 the bottom).
std::string analyses(DoptT &d)
{
    auto key = [](const PDGnodeT *n) -> int {
        if (n == nullptr)
            return -9;
        return n->bbattr != nullptr ? n->bbattr->bb_id : (n->type == PDGN_TYPE_TOP ? -1 : -2);
    };
    std::ostringstream o;
    o << "rpo";
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        o << ' ' << key(d.cfgn_rpo[i]);
    o << "\nreverse";
    for (uint32_t i = 0; i < d.n_rcfgn; i++)
        o << ' ' << key(d.rcfgn_rpo[i]);
    o << '\n';
    auto bits = [&](BitvecT v) {
        std::set<int> s;
        for (uint32_t j = 0; j < d.n_cfgn; j++)
            if (DOPT_BV_TEST(v, d.cfgn_rpo[j]->id))
                s.insert(key(d.cfgn_rpo[j]));
        std::string t;
        for (int x : s)
            t += std::to_string(x) + ",";
        return t;
    };
    for (uint32_t i = 0; i < d.n_cfgn; i++) {
        PDGnodeT *n = d.cfgn_rpo[i];
        o << key(n) << ": idom " << key(n->dom_parent) << " ipdom " << key(n->pdom_parent) << " reach "
          << bits(d.fwd_reach_tbl[n->id]) << " dom " << bits(d.dom_tbl[n->id]);
        if (d.pdom_tbl[n->id] != nullptr)
            o << " pdom " << bits(d.pdom_tbl[n->id]);
        o << " itvl " << (n->itvl != nullptr ? key(n->itvl->header) : -9) << " roles " << (n->attr & 0xF) << " succ";
        std::set<std::string> succ, cd;
        for (PDGlinkT *l = n->cf_succ; l != nullptr; l = l->next)
            succ.insert(std::to_string(key(l->to)) + "/" + std::to_string(l->succ_idx) +
                        ((l->attr & PDGL_ATTR_BACKWARD) ? "b" : ""));
        for (PDGlinkT *l = n->cd_succ; l != nullptr; l = l->next)
            cd.insert(std::to_string(key(l->to)) + "/" + std::to_string(l->succ_idx));
        for (auto &s : succ)
            o << ' ' << s;
        o << " cd";
        for (auto &s : cd)
            o << ' ' << s;
        o << '\n';
    }
    for (uint32_t k = 0; k < d.n_itvl_btmup; k++) {
        PDGitvlT *I = d.itvl_btmup[k];
        o << "interval " << key(I->header) << " attr " << (I->attr & ITVL_ATTR_IRREDUCIBLE) << " level " << I->level << " nodes";
        for (uint32_t j = 0; j < I->n_cfgn; j++)
            o << ' ' << key(I->cfgn_rpo[j]);
        std::set<int> dom;
        for (uint32_t j = 0; j < I->n_df_domain; j++)
            dom.insert(key(I->df_domain[j]));
        o << " domain";
        for (int x : dom)
            o << ' ' << x;
        o << " parent " << (I->parent != nullptr ? key(I->parent->header) : -9) << '\n';
    }
    return o.str();
}

// A branch cut from a graph, then the analyses regenerated: they equal those of a fresh build
// of the graph in which that block falls through to the branch's other successor.
TEST_F(dopt, RegenerationAfterCuttingABranchEqualsAFreshBuild)
{
    std::mt19937 rng(130);
    int compared = 0, loops_changed = 0;
    for (int round = 0; round < 80; round++) {
        int n = 3 + round % 10;
        std::vector<Ending> e = random_endings(n, rng);
        int b = 0;
        for (int x = 1; x <= n && b == 0; x++)
            if (e[(size_t)x].kind == 3 && e[(size_t)x].a != e[(size_t)x].b)
                b = x;
        if (b == 0)
            continue;
        for (bool full : {true, false}) {
            LoopGraph g(n);
            build(g, e);
            DoptT d;
            start(d, &g.m);
            ASSERT_TRUE(dopt_quad_to_dag(&d));
            if (d.attr & (DOPT_ATTR_NO_REACHING_DEF | DOPT_ATTR_HAS_JSR | DOPT_ATTR_LONG_INT_CONFLICT |
                          DOPT_ATTR_OUTSIDE_NUMBERING))
                break;
            set_opt_dopt(&d);
            uint32_t itvl_before = d.n_itvl_btmup;
            PDGnodeT *from = nullptr;
            for (uint32_t i = 0; i < d.n_cfgn; i++)
                if (d.cfgn_rpo[i]->bbattr == g.bb(b))
                    from = d.cfgn_rpo[i];
            if (from == nullptr)
                break;   // the branch is not reached
            PDGlinkT *cut = from->cf_succ;
            while (cut != nullptr && cut->succ_idx != 1)
                cut = cut->next;
            ASSERT_NE(cut, nullptr);
            ASSERT_TRUE(dopt_disconnect_cfg_link(from, cut->to, cut->id, &d));
            d.attr |= DOPT_ATTR_REGENERATE;
            ASSERT_TRUE(full ? dopt_regenerate_pdg(&d) : dopt_regenerate_cfg(&d)) << "round " << round;
            EXPECT_FALSE(d.attr & DOPT_ATTR_REGENERATE);
            std::string regenerated = analyses(d);
            loops_changed += d.n_itvl_btmup != itvl_before;

            std::vector<Ending> e2 = e;
            e2[(size_t)b] = {1, e[(size_t)b].a, 0};
            LoopGraph g2(n);
            build(g2, e2);
            DoptT d2;
            start(d2, &g2.m);
            ASSERT_TRUE(dopt_quad_to_dag(&d2));
            set_opt_dopt(&d2);
            EXPECT_EQ(regenerated, analyses(d2)) << "round " << round << (full ? " (graph)" : " (control flow)");
            compared++;
        }
    }
    EXPECT_GT(compared, 60);
    EXPECT_GT(loops_changed, 3);
}

// ---------------------------------------------------------------------------------------
// New nodes: pads, copies, and the resets before a regeneration

PDGnodeT *node_of(DoptT &d, BBattrT *bb)
{
    for (uint32_t i = 0; i < d.n_cfgn; i++)
        if (d.cfgn_rpo[i]->bbattr == bb)
            return d.cfgn_rpo[i];
    return nullptr;
}

PDGlinkT *link_between(PDGlinkT *list, const PDGnodeT *other)
{
    for (; list != nullptr; list = list->next)
        if (list->to == other)
            return list;
    return nullptr;
}

TEST_F(dopt, PadsKeepLinkPositionsAndTakeTheRegionOfTheirSource)
{
    // 1: branch to 2 or 3    2: jump back to 1    3: return
    LoopGraph g(3);
    g.cond(1, 3, 2, JMP_LT);
    g.go(2, 1);
    g.ret(3);
    g.finish();
    g.bb(2)->attr |= BBATTR_IN_TRY;
    g.bb(2)->try_region_no = 3;
    g.bb(2)->ext_attr |= BBEXT_RARE_PATH;
    DoptT d;
    start(d, &g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    PDGnodeT *head = node_of(d, g.bb(1)), *latch = node_of(d, g.bb(2));
    ASSERT_TRUE(head && latch);
    PDGlinkT *back = link_between(latch->cf_succ, head);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->attr & PDGL_ATTR_BACKWARD);
    uint32_t succ_idx = back->succ_idx, pred_idx = link_between(head->cf_pred, latch)->pred_idx;
    uint32_t ids = d.n_pdgn;
    PDGnodeT *pad = nullptr;
    ASSERT_TRUE(dopt_insert_pad_pdgn(latch, head, back->id, &pad, &d));
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->id, ids);
    EXPECT_EQ(link_between(latch->cf_succ, head), nullptr);
    PDGlinkT *to_pad = link_between(latch->cf_succ, pad), *to_head = link_between(pad->cf_succ, head);
    ASSERT_TRUE(to_pad && to_head);
    EXPECT_FALSE(to_pad->attr & PDGL_ATTR_BACKWARD);
    EXPECT_TRUE(to_head->attr & PDGL_ATTR_BACKWARD);
    EXPECT_EQ(to_pad->succ_idx, succ_idx);
    EXPECT_EQ(link_between(head->cf_pred, pad)->pred_idx, pred_idx);
    ASSERT_NE(pad->bbattr, nullptr);
    EXPECT_TRUE(Is_intry_bbattr(pad->bbattr));
    EXPECT_EQ(pad->bbattr->try_region_no, 3);
    EXPECT_TRUE(Is_rare_path_bbattr(pad->bbattr));
    EXPECT_EQ(pad->bbattr->cfinfo_idx, 0u);
    EXPECT_EQ(pad->bbattr->rsfs_idx, 0);

    // a copy of the latch: its block's attributes and region, the rest as for a new node
    PDGnodeT *copy = nullptr;
    ASSERT_TRUE(dopt_duplicate_pdgn(latch, &copy, &d));
    EXPECT_EQ(copy->bbattr->attr, g.bb(2)->attr);
    EXPECT_EQ(copy->bbattr->ext_attr, g.bb(2)->ext_attr);
    EXPECT_EQ(copy->bbattr->try_region_no, 3);
    EXPECT_EQ(copy->bbattr->cfinfo_idx, (uint32_t)-1);
    EXPECT_EQ(copy->bbattr->rsfs_idx, -2);
    EXPECT_EQ(copy->cf_pred, nullptr);
    EXPECT_EQ(copy->n_dagn, 0u);
    PDGnodeT *fresh = nullptr;
    ASSERT_TRUE(dopt_create_pdgn(&fresh, &d));
    EXPECT_EQ(fresh->bbattr->try_region_no, -1);
    EXPECT_EQ(fresh->bbattr->attr, 0u);

    // the predecessor positions renumbered: 0 .. k - 1, newest first, the same on both records
    ASSERT_TRUE(dopt_regenerate_cfg(&d));
    dopt_reset_pdgl_predidx(&d);
    for (uint32_t i = 0; i < d.n_cfgn; i++) {
        uint32_t k = 0;
        for (PDGlinkT *p = d.cfgn_rpo[i]->cf_pred; p != nullptr; p = p->next, k++) {
            EXPECT_EQ(p->pred_idx, k);
            PDGlinkT *twin = p->to->cf_succ;
            while (twin != nullptr && twin->id != p->id)
                twin = twin->next;
            ASSERT_NE(twin, nullptr);
            EXPECT_EQ(twin->pred_idx, k);
        }
    }
    // the interval now runs through the pad: 1, 2 and the pad, the pad the latch
    ASSERT_EQ(d.n_itvl_btmup, 1u);
    EXPECT_EQ(d.itvl_btmup[0]->n_cfgn, 3u);
    EXPECT_EQ(pad->itvl, d.itvl_btmup[0]);
    EXPECT_TRUE(pad->attr & PDGN_ATTR_ITVL_LATCH);
    EXPECT_FALSE(latch->attr & PDGN_ATTR_ITVL_LATCH);
    // the reset clears every reachable node's interval and roles once, cycle or not
    ASSERT_TRUE(dopt_reset_pdgn_itvl(&d));
    for (uint32_t i = 0; i < d.n_cfgn; i++) {
        EXPECT_EQ(d.cfgn_rpo[i]->itvl, nullptr);
        EXPECT_EQ(d.cfgn_rpo[i]->attr & PDGN_ATTR_ITVL_ROLES, 0);
    }
}

TEST_F(dopt, LinksFromUnreachedBlocksLeaveNoGapInTheIncomingPositions)
{
    // 1: branch to 3 or 4    2 (nothing reaches it): jump to 4    3: jump to 4    4: return.
    // Block 2 is not marked unreachable (as after passes that cut its only way in), so it has a
    // node, and block 4's links are made in block order: the one from 2, dropped by the forward
    // order, sat between the others. A merge at 4 has one source group per remaining link, found
    // by the link's position.
    LoopGraph g(4);
    g.cond(1, 3, 4, JMP_LT);
    g.go(2, 4);
    g.go(3, 4);
    g.ret(4);
    g.finish();
    g.bb(2)->attr &= ~BBATTR_UNREACHABLE_CODE;
    DoptT d;
    start(d, &g.m);
    ASSERT_TRUE(dopt_quad_to_dag(&d));
    PDGnodeT *join = node_of(d, g.bb(4)), *one = node_of(d, g.bb(1)), *three = node_of(d, g.bb(3));
    ASSERT_TRUE(join && one && three);
    EXPECT_EQ(node_of(d, g.bb(2)), nullptr);
    std::set<uint32_t> seen;
    uint32_t k = 0;
    for (PDGlinkT *p = join->cf_pred; p != nullptr; p = p->next, k++) {
        EXPECT_NE(p->to->bbattr, g.bb(2));
        EXPECT_LT(p->pred_idx, 2u);
        seen.insert(p->pred_idx);
        PDGlinkT *twin = link_between(p->to->cf_succ, join);
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->pred_idx, p->pred_idx);
    }
    EXPECT_EQ(k, 2u);
    EXPECT_EQ(seen.size(), 2u);
    // the older link keeps the lower position
    EXPECT_LT(link_between(join->cf_pred, one)->pred_idx, link_between(join->cf_pred, three)->pred_idx);
}

// ---------------------------------------------------------------------------------------
// Failures after the rewrite began

// A failure once the blocks were being rewritten leaves the record half old and half new: the
// compile loop must not try the method again from it. A failure before that leaves the
// method as it was, and another attempt may follow.
TEST_F(dopt, AFailureDuringOrAfterTheRewriteForbidsAnotherAttempt)
{
    enum { quad_to_dag, half_rewrite, straighten, loops };
    for (int failing : {quad_to_dag, half_rewrite, straighten, loops}) {
        Steps keep;
        if (failing == quad_to_dag)
            dopt_steps.quad_to_dag = [](DoptT *) -> bool_t { return FALSE; };
        if (failing == half_rewrite)
            dopt_steps.dag_to_quad = [](DoptT *d) -> bool_t {
                // the block table is already replaced when the rest fails
                dopt_alloc_new_bbidx(d);
                dopt_generate_bbattr(d);
                return FALSE;
            };
        if (failing == straighten)
            dopt_steps.straighten = [](MinfoT *) -> JIT_Result_type { return JIT_FAIL_RETURN; };
        if (failing == loops)
            dopt_steps.loop_structure = [](MinfoT *) -> bool_t { return FALSE; };
        LoopGraph g(3);
        g.cond(1, 2, 3, JMP_LT);
        g.go(2, 1);
        g.ret(3);
        g.finish();
        debug_options(g, "DOPT");
        EXPECT_FALSE(dag_optimization_driver(&g.m)) << failing;
        EXPECT_EQ((g.m.method_attrib & MATTR_NO_RETRY) != 0, failing != quad_to_dag) << failing;
    }
}

} // namespace
