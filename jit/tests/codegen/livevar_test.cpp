// Live variables on quadruples: block sets, last-use marks and peak counts of generated methods
// against a quad-by-quad fixpoint computed here; live ranges of small blocks; and generated
// methods emitted with the results, run against a model of the quadruples.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "codegen_fixture.h"
#include "fake_vm.h"
#include "jit_livevar.h"
#include "quad_method.h"

using namespace cg_test;
using qm_test::konst;
using qm_test::local;
using qm_test::none;

namespace {

struct QuadMethod : qm_test::QuadMethod {
    QuadMethod(int args, int nlocals, int n_real_blocks) : qm_test::QuadMethod(args, nlocals, n_real_blocks)
    {
        count_entries = true;
    }
};

void start_vm()
{
    static bool done = false;
    if (!done) {
        fake_vm_install();
        fake_vm_start_compiler();
        ASSERT_NE(jit_thread_block(lumora_EE()), nullptr);
        done = true;
    }
}

// The analysis's working records, as the pipeline sets them up.
struct Analysis {
    DFA_ATTR_TYPE dfa{};
    void run(QuadMethod &m, uint32_t flags = 0)
    {
        m.finish();
        if (!m.minfo.wsid)
            m.minfo.wsid = jit_wmem_init(0, FALSE);
        m.minfo.wsid_local = jit_wmem_init(0, FALSE);
        m.minfo.wsid_dataflow = jit_wmem_init(0, FALSE);
        dfa.size_big_room = dfa.current_size_big_room = 0x1000;
        dfa.big_room = jit_wmem_alloc(TRUE, m.minfo.wsid_dataflow, 0x1000);
        dfa.size_perm_big_room = 0x10000;
        dfa.dfa_attr = flags;
        m.minfo.dfa_attr = &dfa;
        m.minfo.method_attrib |= MATTR_QUADRUPLE;
        m.minfo.method_attrib &= ~MATTR_NO_LIVEVAR;
        ASSERT_EQ(dataflow_Q_livevar(&m.minfo, &dfa), 0);
        EXPECT_FALSE(m.minfo.method_attrib & MATTR_NO_LIVEVAR);
        EXPECT_FALSE(Is_big_room_used_dfa_attr(&dfa));
    }
};

// ---------------------------------------------------------------------------------------
// Generated methods: int locals, arithmetic, moves, compare-and-branch, a return

struct Gen {
    int args, nlocals, nblocks;
    bool forward_only;   // a DAG, so that the method terminates when run
};

// Block 1 gives every non-argument local a value; then random quads.
void generate(QuadMethod &m, std::mt19937 &rng, const Gen &g)
{
    auto any_local = [&]() { return (int)(rng() % g.nlocals); };
    auto source = [&]() { return rng() % 4 == 0 ? konst((int32_t)(rng() % 200) - 100) : local(any_local()); };
    for (int v = g.args; v < g.nlocals; v++)
        m.quad(1, OPC_IMOVE, 0, local(v), konst(v * 7 - 3), none());
    for (int b = 1; b <= g.nblocks; b++) {
        for (int k = 1 + (int)(rng() % 3); k > 0; k--) {
            if (rng() % 3 == 0)
                m.quad(b, OPC_IMOVE, 0, local(any_local()), source(), none());
            else {
                static const int ops[] = {OPB_ADD, OPB_SUB, OPB_XOR, OPB_MUL};
                m.quad(b, OPC_IOP2, ops[rng() % 4], local(any_local()), local(any_local()), source());
            }
        }
        if (b == g.nblocks) {
            m.quad(b, OPC_IRETURN, 0, none(), local(any_local()), none());
            continue;
        }
        int lo = g.forward_only ? b + 2 : 1;
        if (rng() % 3 != 0 && lo <= g.nblocks) {
            int t = lo + (int)(rng() % (g.nblocks - lo + 1));
            static const int conds[] = {JMP_EQ, JMP_NE, JMP_LT, JMP_LE, JMP_GT, JMP_GE};
            m.quad(b, OPC_ICMP1, conds[rng() % 6], none(), local(any_local()), none(), t);
            m.edges(b, {(BBidxT)(b + 1), (BBidxT)t});
        } else {
            m.edges(b, {(BBidxT)(b + 1)});
        }
    }
}

// Variables of one quad, from the operands as built above (int locals only).
void defs_uses(CattrT ca, std::vector<int> &defs, std::vector<int> &uses)
{
    defs.clear();
    uses.clear();
    if (Get_memclass_dunit(dest_cattr(ca)) == MC_LOCAL)
        defs.push_back(data_dunit(dest_cattr(ca)));
    for (data_unit *du : {src2_cattr(ca), src1_cattr(ca)})
        if (Get_memclass_dunit(du) == MC_LOCAL)
            uses.push_back(data_dunit(du));
}

// Live-after set of every quad by iteration to the least fixpoint, quad by quad; a block without
// quads passes its successors' sets on.
std::map<CattrT, std::set<int>> quad_liveness(QuadMethod &m)
{
    std::map<CattrT, std::set<int>> after;
    int n = m.minfo.n_bb;
    std::vector<std::set<int>> live_in(n);
    std::vector<int> d, u;
    for (bool changed = true; changed;) {
        changed = false;
        for (int b = n - 2; b >= 1; b--) {
            BBattrT *bb = m.table[b];
            std::set<int> live;
            for (int k = 0; k < bb->n_fwd_entry; k++)
                live.insert(live_in[bb->fwd_entry[k]].begin(), live_in[bb->fwd_entry[k]].end());
            for (int q = (int)bb->n_code - 1; q >= 0; q--) {
                CattrT ca = bb->ca_table[q];
                after[ca] = live;
                defs_uses(ca, d, u);
                for (int v : d)
                    live.erase(v);
                for (int v : u)
                    live.insert(v);
            }
            if (live != live_in[b]) {
                live_in[b] = live;
                changed = true;
            }
        }
    }
    return after;
}

std::set<int> locals_in(const BitVec &s, int nbits, int nlocals)
{
    std::set<int> r;
    for (int v = 0; v < nlocals; v++)
        if (BITVEC_IS_SET(s, nbits, v))
            r.insert(v);
    return r;
}

class Livevar : public ::testing::Test {
protected:
    void SetUp() override { start_vm(); }
};

// Entry and exit sets, the mark of every operand and the peak count of every block agree with the
// quad-level fixpoint; in both set forms (up to 64 variables, and more).
TEST_F(Livevar, GeneratedMethodsAgreeWithQuadLevelFixpoint)
{
    std::mt19937 rng(17);
    const Gen shapes[] = {{2, 6, 4, false}, {1, 10, 9, false}, {3, 58, 7, false}, {2, 70, 8, false}};
    for (const Gen &g : shapes) {
        for (int round = 0; round < 15; round++) {
            SCOPED_TRACE(testing::Message() << g.nlocals << " locals, round " << round);
            QuadMethod m(g.args, g.nlocals, g.nblocks);
            generate(m, rng, g);
            Analysis a;
            a.run(m);
            int nbits = LiveVar_Q_nbits(&m.minfo);
            EXPECT_EQ(nbits, g.nlocals + 3 + g.args);
            auto after = quad_liveness(m);
            std::vector<int> d, u;
            for (int b = 1; b <= g.nblocks; b++) {
                BBattrT *bb = m.table[b];
                if (bb->n_code == 0)
                    continue;
                std::set<int> exit_set = after[bb->ca_table[bb->n_code - 1]];
                EXPECT_EQ(locals_in(bb->exit_live_locals, nbits, g.nlocals), exit_set) << "exit of " << b;
                int peak = (int)exit_set.size();
                std::set<int> used = exit_set;
                for (int q = (int)bb->n_code - 1; q >= 0; q--) {
                    CattrT ca = bb->ca_table[q];
                    EXPECT_EQ(used, after[ca]);
                    data_unit *dest = dest_cattr(ca);
                    if (Get_memclass_dunit(dest) == MC_LOCAL) {
                        int v = data_dunit(dest);
                        EXPECT_EQ((dest->unit.tag & DU_TAG_NOT_LIVE_AFTER) != 0, used.count(v) == 0)
                            << "dead store mark, block " << b << " quad " << q;
                        used.erase(v);
                    }
                    for (data_unit *s : {src2_cattr(ca), src1_cattr(ca)}) {
                        if (Get_memclass_dunit(s) != MC_LOCAL)
                            continue;
                        int v = data_dunit(s);
                        EXPECT_EQ((s->unit.tag & DU_TAG_NOT_LIVE_AFTER) != 0, used.count(v) == 0)
                            << "last-use mark, block " << b << " quad " << q;
                        used.insert(v);
                    }
                    peak = std::max(peak, (int)used.size());
                }
                EXPECT_EQ(locals_in(bb->entry_live_locals, nbits, g.nlocals), used) << "entry of " << b;
                EXPECT_EQ(bb->n_live_locals, peak) << "peak of " << b;
            }
        }
    }
}

// Ranges inside one block, as the colouring driver asks for them.
TEST_F(Livevar, LiveRangesOfOneBlock)
{
    // Block 1: locals 0 (live in and out, untouched), 1 (defined at 0, used at 2, dead),
    // 2 (live in, last used at 1, defined again at 3, live out), 3 (defined, never used).
    QuadMethod m(3, 5, 2);
    m.quad(1, OPC_IMOVE, 0, local(1), konst(4), none());                 // 0
    m.quad(1, OPC_IOP2, OPB_ADD, local(4), local(2), konst(1));          // 1
    m.quad(1, OPC_IOP2, OPB_MUL, local(4), local(1), local(1));          // 2
    m.quad(1, OPC_IMOVE, 0, local(2), local(4), none());                 // 3
    m.quad(1, OPC_IMOVE, 0, local(3), konst(9), none());                 // 4
    m.edges(1, {2});
    m.quad(2, OPC_IOP2, OPB_ADD, local(4), local(0), local(2));
    m.quad(2, OPC_IRETURN, 0, none(), local(4), none());
    Analysis a;
    a.run(m, DFA_BUILD_LRANGE);
    auto **table = static_cast<LrangeChainT **>(m.minfo.lrange_chain);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0][1].through, LRANGE_THROUGH);
    auto ranges = [&](int v) {
        std::vector<std::pair<int, int>> r;
        if (table[v][1].through == LRANGE_THROUGH)
            return r;
        for (LrangeListT *l = table[v][1].list; l; l = l->next)
            r.emplace_back(l->def, l->lastuse);
        return r;
    };
    using R = std::vector<std::pair<int, int>>;
    EXPECT_EQ(ranges(1), (R{{0, 2}}));
    EXPECT_EQ(ranges(2), (R{{0xFFFF, 1}, {3, 0xFFFF}}));
    EXPECT_EQ(ranges(3), R{});
    EXPECT_EQ(table[3][1].list, nullptr);
    EXPECT_TRUE(m.code[1][4]->q.quadruple.destination.unit.tag & DU_TAG_NOT_LIVE_AFTER);
    // y = x op x with x dead after: the second source carries the mark, the first does not.
    EXPECT_TRUE(m.code[1][2]->q.quadruple.source.s.second.unit.tag & DU_TAG_NOT_LIVE_AFTER);
    EXPECT_FALSE(m.code[1][2]->q.quadruple.source.s.first.unit.tag & DU_TAG_NOT_LIVE_AFTER);
}

// Sizes of the problem: one argument word at least; 64 variables inline, 65 in word vectors.
TEST_F(Livevar, ProblemSizeAndSetForm)
{
    QuadMethod none_args(0, 3, 1);
    EXPECT_EQ(LiveVar_Q_nbits(&none_args.minfo), 3 + 4);
    for (int nlocals : {60, 61}) {
        QuadMethod m(1, nlocals, 1);
        m.quad(1, OPC_IRETURN, 0, none(), local(nlocals - 1), none());
        Analysis a;
        a.run(m);
        int nbits = LiveVar_Q_nbits(&m.minfo);
        EXPECT_EQ(nbits, nlocals + 4);
        EXPECT_TRUE(BITVEC_IS_SET(m.table[1]->entry_live_locals, nbits, nlocals - 1));
        if (nbits > 64) {
            EXPECT_NE(m.table[1]->entry_live_locals.v, nullptr);
        }
    }
}


// ---------------------------------------------------------------------------------------
// Next-use distances against a recursive definition on acyclic methods: the distance from a
// block's entry is the index of the first reference in it, else its length plus the successors'
// distances averaged (rounded toward zero; -1 for no next reference), a distance past the 16-bit
// range being the farthest one, 0x7FFF.

struct NextUseOracle {
    QuadMethod &m;
    std::map<std::pair<int, int>, int16_t> memo;
    explicit NextUseOracle(QuadMethod &mm) : m(mm) {}
    static bool refers(CattrT ca, int v)
    {
        for (data_unit *du : {dest_cattr(ca), src1_cattr(ca), src2_cattr(ca)})
            if (Get_memclass_dunit(du) == MC_LOCAL && data_dunit(du) == v)
                return true;
        return false;
    }
    int16_t entry(int b, int v)
    {
        if (b == m.minfo.n_bb - 1)
            return -1;
        auto key = std::make_pair(b, v);
        if (memo.count(key))
            return memo[key];
        BBattrT *bb = m.table[b];
        int16_t r = -1;
        for (uint32_t q = 0; q < bb->n_code; q++)
            if (refers(bb->ca_table[q], v)) {
                r = (int16_t)q;
                break;
            }
        if (r < 0) {
            int16_t out = exit(b, v);
            r = out < 0 ? -1 : far((int)out + (int)bb->n_code);
        }
        return memo[key] = r;
    }
    static int16_t far(int d) { return (int16_t)std::min(d, 0x7FFF); }
    int16_t exit(int b, int v)
    {
        BBattrT *bb = m.table[b];
        int n = bb->n_fwd_entry;
        if (n == 1)
            return entry(bb->fwd_entry[0], v);
        int sum = 0;
        for (int k = 0; k < n; k++)
            sum += entry(bb->fwd_entry[k], v);
        return far(sum / n);
    }
};

struct Meantime : Analysis {
    void run_meantime(QuadMethod &m)
    {
        run(m);
        m.minfo.method_attrib &= ~MATTR_NO_MEANTIME;
        ASSERT_EQ(dataflow_Q_meantime(&m.minfo, &dfa), 0);
        EXPECT_FALSE(m.minfo.method_attrib & MATTR_NO_MEANTIME);
        EXPECT_FALSE(Is_big_room_used_dfa_attr(&dfa));
    }
};

TEST_F(Livevar, NextUseDistancesOfAcyclicMethods)
{
    std::mt19937 rng(41);
    const Gen shapes[] = {{2, 5, 6, true}, {3, 9, 10, true}, {1, 70, 8, true}};
    for (const Gen &g : shapes) {
        for (int round = 0; round < 15; round++) {
            SCOPED_TRACE(testing::Message() << g.nlocals << " locals, round " << round);
            QuadMethod m(g.args, g.nlocals, g.nblocks);
            generate(m, rng, g);
            Meantime a;
            a.run_meantime(m);
            NextUseOracle o(m);
            for (int b = 1; b <= g.nblocks; b++) {
                BBattrT *bb = m.table[b];
                ASSERT_NE(bb->meantimes, nullptr);
                std::vector<std::pair<int16_t, int>> sorted;
                for (int v = 0; v < g.nlocals; v++) {
                    EXPECT_EQ(bb->meantimes[v], o.entry(b, v)) << "block " << b << " local " << v;
                    sorted.emplace_back(o.entry(b, v), v);
                }
                // The sorted table: every local once, in ascending distance (-1 first).
                std::set<int> seen;
                for (int k = 0; k < g.nlocals; k++) {
                    const lvarmeantime &e = bb->BB_meantime_tbl[k];
                    seen.insert(e.index);
                    EXPECT_EQ(e.meantime, o.entry(b, e.index));
                    if (k > 0) {
                        EXPECT_LE(bb->BB_meantime_tbl[k - 1].meantime, e.meantime);
                    }
                }
                EXPECT_EQ((int)seen.size(), g.nlocals);
                // Operands, in execution order: sources (first, second), then the destination. An
                // operand's distance is to the next reference after it; at the block's last
                // reference of the local, to the next one past the block (every operand of that
                // quad); 0x7FFF after a last use or when nothing follows.
                struct Ref {
                    data_unit *du;
                    int q, v;
                };
                std::vector<Ref> refs;
                for (uint32_t q = 0; q < bb->n_code; q++) {
                    CattrT ca = bb->ca_table[q];
                    for (data_unit *du : {src1_cattr(ca), src2_cattr(ca), dest_cattr(ca)})
                        if (Get_memclass_dunit(du) == MC_LOCAL)
                            refs.push_back({du, (int)q, data_dunit(du)});
                }
                std::map<int, int> last_quad;
                for (const Ref &r : refs)
                    last_quad[r.v] = r.q;
                std::map<data_unit *, int> want;
                for (size_t i = 0; i < refs.size(); i++) {
                    const Ref &r = refs[i];
                    int d;
                    if (last_quad[r.v] == r.q) {
                        int16_t out = o.exit(b, r.v);
                        d = out < 0 ? 0x7FFF : NextUseOracle::far((int)out + (int)bb->n_code - r.q);
                    } else {
                        size_t j = i + 1;
                        while (refs[j].v != r.v)
                            j++;
                        d = refs[j].q - r.q;
                    }
                    if (r.du->unit.tag & DU_TAG_NOT_LIVE_AFTER)
                        d = 0x7FFF;
                    want[r.du] = d;
                }
                for (auto &[du, d] : want)
                    EXPECT_EQ(du->meantime, d) << "block " << b;
            }
        }
    }
}

// The averages of the worked examples: a branch to a block that reads v after ten quads and to
// one that never does gives (10 + -1) / 2 = 4; with the read first, (0 + -1) / 2 = 0.
TEST_F(Livevar, NextUseAveragesOverBranches)
{
    for (int lead : {10, 0}) {
        QuadMethod m(1, 3, 4);
        m.quad(1, OPC_ICMP1, JMP_EQ, none(), local(0), none(), 3);
        m.edges(1, {2, 3});
        for (int k = 0; k < lead; k++)
            m.quad(2, OPC_IMOVE, 0, local(2), konst(k), none());
        m.quad(2, OPC_IOP2, OPB_ADD, local(2), local(1), konst(1));
        m.edges(2, {4});
        m.quad(3, OPC_IMOVE, 0, local(2), konst(7), none());
        m.edges(3, {4});
        m.quad(4, OPC_IRETURN, 0, none(), local(2), none());
        m.quad(1, OPC_IMOVE, 0, local(1), konst(5), none());   // block 1: compare, then v = 5
        std::swap(m.code[1][0], m.code[1][1]);
        Meantime a;
        a.run_meantime(m);
        int16_t want = lead == 10 ? 4 : 0;
        EXPECT_EQ(m.table[2]->meantimes[1], lead);
        EXPECT_EQ(m.table[3]->meantimes[1], -1);
        // The write of v at index 0 of the two-quad block: out + n - h = want + 2 - 0.
        EXPECT_EQ(m.code[1][0]->q.quadruple.destination.meantime, want + 2);
        EXPECT_EQ(m.table[1]->meantimes[1], 0);
    }
}

// Distances whose sums pass the 16-bit range: a block branching four ways to blocks that each
// read v after 8500 quads (34000 together) is 8500 from it, and w, read 25000 quads into the
// join after them, is as far as a distance goes. (Sums that wrapped took v for a local without
// a next reference, and turned w's distances negative.)
TEST_F(Livevar, NextUseDistancesPastTheRange)
{
    QuadMethod m(1, 4, 6);
    m.quad(1, OPC_IMOVE, 0, local(1), konst(5), none());
    m.quad(1, OPC_IMOVE, 0, local(3), konst(6), none());
    m.quad(1, OPC_ICMP1, JMP_EQ, none(), local(0), none(), 3);
    m.edges(1, {2, 3, 4, 5});
    for (int b = 2; b <= 5; b++) {
        for (int k = 0; k < 8500; k++)
            m.quad(b, OPC_IMOVE, 0, local(2), konst(k), none());
        m.quad(b, OPC_IOP2, OPB_ADD, local(2), local(1), konst(b));
        m.edges(b, {6});
    }
    for (int k = 0; k < 25000; k++)
        m.quad(6, OPC_IMOVE, 0, local(0), konst(k), none());
    m.quad(6, OPC_IOP2, OPB_ADD, local(2), local(2), local(3));
    m.quad(6, OPC_IRETURN, 0, none(), local(2), none());
    Meantime a;
    a.run_meantime(m);
    for (int b = 2; b <= 5; b++) {
        EXPECT_EQ(m.table[b]->meantimes[1], 8500) << "block " << b;
        EXPECT_EQ(m.table[b]->meantimes[3], 0x7FFF) << "block " << b;
    }
    // v's write at index 0 of block 1: out + n - h = 8500 + 3 - 0; w's write is as far as it goes
    EXPECT_EQ(m.code[1][0]->q.quadruple.destination.meantime, 8503);
    EXPECT_EQ(m.code[1][1]->q.quadruple.destination.meantime, 0x7FFF);
    EXPECT_EQ(m.table[1]->meantimes[1], 0);
    EXPECT_EQ(m.table[6]->meantimes[3], 25000);
}

TEST_F(Livevar, NextUseSkipsMethodsWithoutStack)
{
    QuadMethod m(1, 2, 1);
    m.quad(1, OPC_IOP2, OPB_ADD, local(1), local(0), konst(1));
    m.quad(1, OPC_IRETURN, 0, none(), local(1), none());
    m.code[1][0]->q.quadruple.destination.meantime = 123;
    Analysis a;
    a.run(m);
    m.minfo.maxstack = 0;
    m.minfo.method_attrib &= ~MATTR_NO_MEANTIME;
    EXPECT_EQ(dataflow_Q_meantime(&m.minfo, &a.dfa), 0);
    EXPECT_TRUE(m.minfo.method_attrib & MATTR_NO_MEANTIME);
    EXPECT_EQ(m.code[1][0]->q.quadruple.destination.meantime, 123);
    EXPECT_EQ(m.table[1]->meantimes, nullptr);
}

// A two-word local covers v and v + 1: both slots share the operand's distance, the second last.
TEST_F(Livevar, NextUseOfTwoWordLocals)
{
    QuadMethod m(0, 4, 1);
    data_unit l0 = local(0);
    l0.unit.tag = (uint16_t)(MC_LOCAL | (TP_LONG << 4));
    data_unit l1 = local(1);   // the long's second word, read as an int
    m.quad(1, OPC_LMOVE, 0, l0, konst(3), none());                    // 0
    m.quad(1, OPC_IMOVE, 0, local(2), konst(1), none());              // 1
    m.quad(1, OPC_IOP2, OPB_ADD, local(3), l1, local(2));             // 2
    m.quad(1, OPC_IRETURN, 0, none(), local(3), none());              // 3
    Meantime a;
    a.run_meantime(m);
    // The write is the last reference of local 0 in the block, and nothing follows it.
    EXPECT_EQ(m.code[1][0]->q.quadruple.destination.meantime, 0x7FFF);
    EXPECT_EQ(m.table[1]->meantimes[0], 0);
    EXPECT_EQ(m.table[1]->meantimes[1], 0);
    EXPECT_EQ(m.table[1]->meantimes[3], 2);
}

// ---------------------------------------------------------------------------------------
// Locals kept across calls in loop blocks: the four nearest integer locals read again after the
// call, found by scanning forward from the call here.

// The index of the next read of v after the call at `call`, or -1 when the call or a later quad
// writes v first or nothing reads it in the block (the test blocks end by writing every local).
int next_read_after(BBattrT *bb, int call, int v)
{
    auto is = [&](data_unit *du) { return Get_memclass_dunit(du) == MC_LOCAL && data_dunit(du) == v; };
    if (is(dest_cattr(bb->ca_table[call])))
        return -1;
    for (int j = call + 1; j < (int)bb->n_code; j++) {
        CattrT ca = bb->ca_table[j];
        if (is(src1_cattr(ca)) || is(src2_cattr(ca)))
            return j;
        if (is(dest_cattr(ca)))
            return -1;
    }
    return -1;
}

TEST_F(Livevar, LocalsKeptAcrossCallsInLoops)
{
    std::mt19937 rng(43);
    const int nlocals = 9;
    // Kinds: 6 floating point, 7 none (never referenced), the others integer.
    auto kind = [](int v) -> uint32_t { return v == 6 ? LREG_FLOAT_TYPE : v == 7 ? 0 : 0x1; };
    int calls = 0, full = 0;
    for (int round = 0; round < 25; round++) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QuadMethod m(2, nlocals, 3);
        auto any = [&]() {
            int v = (int)(rng() % (nlocals - 1));
            return v == 7 ? 8 : v;
        };
        for (int v = 2; v < nlocals; v++)
            if (v != 7)
                m.quad(1, OPC_IMOVE, 0, local(v), konst(v), none());
        for (int k = 0; k < 14; k++) {
            int r = (int)(rng() % 3);
            if (r == 0)
                m.quad(2, OPC_IINVOKE, 0, local(any()), local(any()), none());
            else if (r == 1)
                m.quad(2, OPC_IMOVE, 0, local(any()), local(any()), none());
            else
                m.quad(2, OPC_IOP2, OPB_ADD, local(any()), local(any()), local(any()));
        }
        for (int v = 0; v < nlocals; v++)
            if (v != 7)
                m.quad(2, OPC_IMOVE, 0, local(v), konst(1), none());
        m.quad(3, OPC_IINVOKE, 0, local(0), local(1), none());   // outside the loop
        m.quad(3, OPC_IRETURN, 0, none(), local(0), none());
        m.table[2]->attr |= BBATTR_WITHIN_LOOP;
        std::vector<localvarinfo> tbl(nlocals);
        for (int v = 0; v < nlocals; v++)
            tbl[v] = {(uint32_t)v, kind(v), kind(v) ? 1u : 0u, 0};
        m.table[0]->BB_locals_tbl = tbl.data();
        m.code[3][0]->nvinfo = reinterpret_cast<nonvolatileinfo *>(&tbl);   // must be cleared
        Meantime a;
        a.run_meantime(m);
        EXPECT_EQ(m.code[3][0]->nvinfo, nullptr);
        BBattrT *bb = m.table[2];
        for (int c = 0; c < (int)bb->n_code; c++) {
            CattrT ca = bb->ca_table[c];
            if ((ca->attr & 0xFF) != OPC_IINVOKE)
                continue;
            calls++;
            std::vector<std::pair<int, int>> cand;   // (distance, local), fp locals included
            for (int v = 0; v < nlocals; v++) {
                int nx = next_read_after(bb, c, v);
                if (kind(v) != 0 && nx >= 0)
                    cand.emplace_back(nx - c, v);
            }
            std::sort(cand.begin(), cand.end());
            std::vector<int> want;
            for (auto &[d, v] : cand)
                if (want.size() < 4 && kind(v) != LREG_FLOAT_TYPE)
                    want.push_back(v);
            ASSERT_NE(ca->nvinfo, nullptr);
            std::vector<int> got(ca->nvinfo->int_nonvolatiles, ca->nvinfo->int_nonvolatiles + ca->nvinfo->n_int_nonvolatiles);
            EXPECT_EQ(got, want) << "call at " << c;
            EXPECT_EQ(ca->nvinfo->n_fp_nonvolatiles, 0);
            EXPECT_EQ(ca->nvinfo->fp_nonvolatiles, nullptr);
            full += want.size() == 4;
        }
    }
    EXPECT_GT(calls, 50);
    EXPECT_GT(full, 0);
}


// ---------------------------------------------------------------------------------------
// Colour constraints: the worked cases of the register requirements

// Int local i pinned to the registers `colour`.
data_unit pinned(int i, uint8_t colour)
{
    data_unit u = local(i);
    u.unit.tag |= 0x1000;
    u.color = colour;
    return u;
}

struct Colours : Analysis {
    void run_colours(QuadMethod &m)
    {
        run(m);
        ASSERT_EQ(dataflow_Q_constraint_back_propa(&m.minfo, &dfa), 0);
    }
};

Quadruple &quad_of(QuadMethod &m, int b, int k) { return m.code[b][k]->q.quadruple; }

TEST_F(Livevar, ColoursAtCallsAndAllocations)
{
    // A local read after the call keeps off EAX, EDX and ECX where the call reads it (0x78); one
    // not read after it gets every register; a pinned local whose only register the call
    // destroys is no longer reserved above the call.
    QuadMethod m(3, 6, 1);
    m.quad(1, OPC_IMOVE, 0, local(4), local(0), none());                        // 0
    m.quad(1, OPC_IINVOKE, 0, local(3), local(2), local(1));                    // 1
    m.quad(1, OPC_IOP2, OPB_ADD, local(2), local(2), pinned(0, 0x01));          // 2
    m.quad(1, OPC_NEWARRAY, 0, local(5), local(2), none());                     // 3
    m.quad(1, OPC_IRETURN, 0, none(), local(5), none());                        // 4
    m.code[1][3]->q.quadruple.tag_opc = (uint16_t)((m.code[1][3]->q.quadruple.tag_opc & ~TAG_OPC_SHAPE) | UD_SINGLEOPRND);
    Colours a;
    a.run_colours(m);
    EXPECT_EQ(quad_of(m, 1, 3).source.s.first.color, 0x78);   // the allocation's length
    EXPECT_EQ(quad_of(m, 1, 2).source.s.second.color, 0x81);  // pinned to EAX, reserved
    EXPECT_EQ(quad_of(m, 1, 1).int_occupied_color, 0x01);
    EXPECT_EQ(quad_of(m, 1, 1).source.s.first.color, 0x78);   // read again after the call
    EXPECT_EQ(quad_of(m, 1, 1).source.s.second.color, 0x7F);  // dead after it
    EXPECT_EQ(quad_of(m, 1, 0).int_occupied_color, 0x00);
    EXPECT_EQ(quad_of(m, 1, 0).source.s.first.color, 0x78);   // no longer reserved above the call
}

TEST_F(Livevar, ColoursOfADivisionAndACopy)
{
    // The divisor of a division whose dividend is pinned to EAX stays off EDX; a copy whose source
    // dies hands the destination's colour to the source.
    QuadMethod m(2, 5, 1);
    m.quad(1, OPC_IMOVE, 0, local(2), local(0, true), none());                   // 0
    m.quad(1, OPC_IOP2, OPB_DIV, local(3), pinned(2, 0x01), local(1));           // 1
    m.quad(1, OPC_IRETURN, 0, none(), local(3), none());                         // 2
    Colours a;
    a.run_colours(m);
    EXPECT_EQ(quad_of(m, 1, 1).source.s.first.color, 0x81);
    EXPECT_EQ(quad_of(m, 1, 1).source.s.second.color, 0x7C);
    EXPECT_EQ(quad_of(m, 1, 0).destination.color, 0x81);
    EXPECT_EQ(quad_of(m, 1, 0).source.s.first.color, 0x81);
    EXPECT_EQ(quad_of(m, 1, 0).int_occupied_color, 0x01);
}

TEST_F(Livevar, ColoursAtJoinsAndBranches)
{
    // Block 1 branches to 2 and 3, which pin local 0 to EBX and to ESI; both go on to the join 4.
    for (bool rare : {false, true}) {
        SCOPED_TRACE(rare ? "block 3 rare" : "both common");
        QuadMethod m(2, 4, 4);
        m.quad(1, OPC_IMOVE, 0, local(3), local(0), none());
        m.quad(1, OPC_ICMP1, JMP_EQ, none(), local(1), none(), 3);
        m.edges(1, {2, 3});
        m.quad(2, OPC_IOP2, OPB_ADD, local(2), pinned(0, 0x08), local(3));
        m.edges(2, {4});
        m.quad(3, OPC_IOP2, OPB_SUB, local(2), pinned(0, 0x20), local(3));
        m.edges(3, {4});
        m.quad(4, OPC_IOP2, OPB_ADD, local(2), local(2), local(1));
        m.quad(4, OPC_IRETURN, 0, none(), local(2), none());
        if (rare)
            m.table[3]->ext_attr |= BBEXT_RARE_PATH;
        Colours a;
        a.run_colours(m);
        EXPECT_EQ(quad_of(m, 1, 0).source.s.first.color, rare ? 0x88 : 0xA8);
        EXPECT_EQ(m.table[2]->entry_color_locals, nullptr);
        EXPECT_EQ(m.table[3]->entry_color_locals, nullptr);
        ASSERT_NE(m.table[4]->entry_color_locals, nullptr);
        EXPECT_EQ(m.table[4]->entry_color_locals[1], 0x7F);
        EXPECT_EQ(m.table[4]->entry_color_locals[2], 0x7F);
    }
}

TEST_F(Livevar, ColoursOffClearOccupiedRegisters)
{
    QuadMethod m(1, 2, 1);
    m.quad(1, OPC_IOP2, OPB_ADD, local(1), pinned(0, 0x01), konst(1));
    m.quad(1, OPC_IRETURN, 0, none(), local(1), none());
    quad_of(m, 1, 0).int_occupied_color = 0x33;
    quad_of(m, 1, 1).fp_occupied_color = 0x05;
    CRinfoT cr{};
    cr._compileOptionMask[CROPT_NQCONSTRAINTPROPA / 32] |= 1u << (CROPT_NQCONSTRAINTPROPA % 32);
    m.minfo._crinfo = &cr;
    Colours a;
    a.run_colours(m);
    EXPECT_EQ(quad_of(m, 1, 0).int_occupied_color, 0);
    EXPECT_EQ(quad_of(m, 1, 1).fp_occupied_color, 0);
    EXPECT_EQ(quad_of(m, 1, 0).source.s.first.color, 0x01);   // untouched
}

// Generated methods with loops and calls: every occupied set is a set of registers, and a pinned
// operand keeps its registers, reserved (except at a copy whose source dies, where the source
// takes the destination's colour).
TEST_F(Livevar, ColoursOfGeneratedMethods)
{
    std::mt19937 rng(47);
    const Gen shapes[] = {{2, 6, 6, false}, {3, 12, 9, false}};
    for (const Gen &g : shapes) {
        for (int round = 0; round < 15; round++) {
            QuadMethod m(g.args, g.nlocals, g.nblocks);
            generate(m, rng, g);
            for (int b = 1; b <= g.nblocks; b++)
                for (auto &c : m.code[b]) {
                    if ((c->attr & 0xFF) == OPC_IOP2 && rng() % 4 == 0)
                        c->attr = OPC_IINVOKE;
                    data_unit &s = c->q.quadruple.source.s.first;
                    if ((c->attr & 0xFF) != OPC_IMOVE && Get_memclass_dunit(&s) == MC_LOCAL && rng() % 5 == 0) {
                        s.unit.tag |= 0x1000;
                        s.color = (uint8_t)(1u << (rng() % 7));
                    }
                }
            Colours a;
            a.run_colours(m);
            for (int b = 1; b <= g.nblocks; b++)
                for (auto &c : m.code[b]) {
                    EXPECT_EQ(c->q.quadruple.int_occupied_color & 0x80, 0);
                    const data_unit &s = c->q.quadruple.source.s.first;
                    if (s.unit.tag & 0x1000) {
                        EXPECT_TRUE(s.color & 0x80);
                        EXPECT_EQ(__builtin_popcount(s.color & 0x7F), 1);
                    }
                }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Call dominance against a search of the call-free paths from each point

// The references of one quad in execution order: sources (first, then second), the call, then
// the destination. Each step is (operand or null for the call, local).
struct Step {
    data_unit *du;
    int local;
};
std::vector<Step> steps_of(CattrT ca)
{
    std::vector<Step> st;
    for (data_unit *du : {src1_cattr(ca), src2_cattr(ca)})
        if (Get_memclass_dunit(du) == MC_LOCAL)
            st.push_back({du, data_dunit(du)});
    if (NeedCall(&ca))
        st.push_back({nullptr, -1});
    if (Get_memclass_dunit(dest_cattr(ca)) == MC_LOCAL)
        st.push_back({dest_cattr(ca), data_dunit(dest_cattr(ca))});
    return st;
}

// Whether every path from step `i` of block b's step list reaches a call before a reference of v,
// without leaving the method or cycling without a call.
struct CallDomOracle {
    QuadMethod &m;
    std::vector<std::vector<Step>> steps;   // per block, all steps in order
    explicit CallDomOracle(QuadMethod &mm) : m(mm), steps(mm.minfo.n_bb)
    {
        for (int b = 1; b < m.minfo.n_bb - 1; b++)
            for (uint32_t q = 0; q < m.table[b]->n_code; q++)
                for (Step s : steps_of(m.table[b]->ca_table[q]))
                    steps[b].push_back(s);
    }
    // States are (block, index); `on_path` finds cycles.
    bool dominated(int b, size_t i, int v, std::set<std::pair<int, size_t>> &on_path,
                   std::set<std::pair<int, size_t>> &good)
    {
        int n = m.minfo.n_bb;
        if (b == n - 1)
            return false;   // leaves the method
        if (i == steps[b].size()) {
            BBattrT *bb = m.table[b];
            for (int k = 0; k < bb->n_fwd_entry; k++)
                if (!dominated(bb->fwd_entry[k], 0, v, on_path, good))
                    return false;
            return true;
        }
        auto key = std::make_pair(b, i);
        if (good.count(key))
            return true;
        if (on_path.count(key))
            return false;   // a call-free cycle
        const Step &s = steps[b][i];
        if (s.du == nullptr)
            return true;
        if (s.local == v)
            return false;
        on_path.insert(key);
        bool r = dominated(b, i + 1, v, on_path, good);
        on_path.erase(key);
        if (r)
            good.insert(key);
        return r;
    }
    bool at(int b, size_t i, int v)
    {
        std::set<std::pair<int, size_t>> on_path, good;
        return dominated(b, i, v, on_path, good);
    }
};

TEST_F(Livevar, CallDominanceAgreesWithAPathSearch)
{
    std::mt19937 rng(31);
    const Gen shapes[] = {{2, 5, 5, false}, {2, 8, 8, false}, {1, 66, 6, false}};
    for (const Gen &g : shapes) {
        for (int round = 0; round < 15; round++) {
            SCOPED_TRACE(testing::Message() << g.nlocals << " locals, round " << round);
            QuadMethod m(g.args, g.nlocals, g.nblocks);
            generate(m, rng, g);
            // Calls: some quads become static calls of one or two arguments.
            for (int b = 1; b <= g.nblocks; b++)
                for (auto &c : m.code[b])
                    if ((c->attr & 0xFF) == OPC_IOP2 && rng() % 3 == 0)
                        c->attr = OPC_IINVOKE;
            Analysis a;
            a.run(m);
            ASSERT_EQ(dataflow_Q_calldom(&m.minfo, &a.dfa), 0);
            CallDomOracle o(m);
            int nbits = g.nlocals;
            for (int b = 1; b <= g.nblocks; b++) {
                BBattrT *bb = m.table[b];
                std::set<int> entry_want, exit_want;
                for (int v = 0; v < g.nlocals; v++) {
                    if (o.at(b, 0, v))
                        entry_want.insert(v);
                    if (o.at(b, o.steps[b].size(), v))
                        exit_want.insert(v);
                }
                EXPECT_EQ(locals_in(bb->entry_calldominated_locals, nbits, g.nlocals), entry_want) << "entry of " << b;
                EXPECT_EQ(locals_in(bb->exit_calldominated_locals, nbits, g.nlocals), exit_want) << "exit of " << b;
                // A reference is marked when the local is call-dominated right after it, unless
                // it is the local's last use there; an operand referenced twice in one quad takes
                // the mark of its latest step.
                std::map<data_unit *, bool> want;
                for (size_t i = 0; i < o.steps[b].size(); i++) {
                    const Step &s = o.steps[b][i];
                    if (s.du == nullptr)
                        continue;
                    bool mark = o.at(b, i + 1, s.local) && !(s.du->unit.tag & DU_TAG_NOT_LIVE_AFTER);
                    want[s.du] = want[s.du] || mark;
                }
                for (auto &[du, mark] : want)
                    EXPECT_EQ((du->unit.tag & DU_TAG_CALL_DOMINATED) != 0, mark) << "block " << b;
            }
        }
    }
}

TEST_F(Livevar, CallDominanceSkipsMethodsWithHandlers)
{
    QuadMethod m(1, 2, 3);
    m.quad(1, OPC_IINVOKE, 0, local(1), local(0), none());
    m.quad(2, OPC_IINVOKE, 0, local(1), local(1), none());
    m.quad(3, OPC_IRETURN, 0, none(), local(1), none());
    m.entries.push_back({2, 3, 3, 1});
    Analysis a;
    a.run(m);
    ASSERT_EQ(dataflow_Q_calldom(&m.minfo, &a.dfa), 0);
    for (int b = 1; b <= 3; b++)
        for (auto &c : m.code[b])
            for (data_unit *du : {dest_cattr(c.get()), src1_cattr(c.get())})
                EXPECT_FALSE(du->unit.tag & DU_TAG_CALL_DOMINATED);
}

// ---------------------------------------------------------------------------------------
// Emitted with the results: the code generator drops dead cached locals and frees registers at
// last uses; the methods still compute what the quadruples say.

int32_t run_model(QuadMethod &m, std::vector<int32_t> args)
{
    std::vector<int32_t> locals(m.minfo.nlocals, 0);
    for (size_t i = 0; i < args.size(); i++)
        locals[i] = args[i];
    auto value = [&](const data_unit &du) -> int32_t {
        unsigned mc = du.unit.tag & 0xFu;
        if (mc == MC_LOCAL)
            return locals[du.unit.d.data];
        return mc == MC_NEG_LITERAL ? -(int32_t)du.unit.d.data : (int32_t)du.unit.d.data;
    };
    for (int b = 1;;) {
        int next = b + 1;
        for (auto &c : m.code[b]) {
            Quadruple &q = c->q.quadruple;
            int op = c->attr & 0xFF;
            if (op == OPC_IRETURN)
                return value(q.source.s.first);
            if (op == OPC_IMOVE)
                locals[q.destination.unit.d.data] = value(q.source.s.first);
            if (op == OPC_IOP2) {
                uint32_t x = (uint32_t)value(q.source.s.first), y = (uint32_t)value(q.source.s.second);
                uint32_t r = c->u.h.idx1 == OPB_ADD ? x + y : c->u.h.idx1 == OPB_SUB ? x - y
                           : c->u.h.idx1 == OPB_XOR ? x ^ y : x * y;
                locals[q.destination.unit.d.data] = (int32_t)r;
            }
            if (op == OPC_ICMP1) {
                int32_t v = value(q.source.s.first);
                int cond = c->u.h.idx1;
                bool taken = cond == JMP_EQ ? v == 0 : cond == JMP_NE ? v != 0 : cond == JMP_LT ? v < 0
                           : cond == JMP_LE ? v <= 0 : cond == JMP_GT ? v > 0 : v >= 0;
                if (taken)
                    next = (int)c->e.ext_attr;
            }
        }
        b = next;
    }
}

TEST_F(Livevar, EmittedWithLivenessComputeTheModel)
{
    std::mt19937 rng(23);
    const Gen shapes[] = {{2, 5, 5, true}, {3, 9, 8, true}, {1, 12, 10, true}};
    int emitted = 0;
    for (const Gen &g : shapes) {
        for (int round = 0; round < 12; round++) {
            SCOPED_TRACE(testing::Message() << g.nlocals << " locals, round " << round);
            QuadMethod m(g.args, g.nlocals, g.nblocks);
            generate(m, rng, g);
            Analysis a;
            a.run(m);
            ASSERT_TRUE(m.emit(nullptr)) << m.given_up;
            ASSERT_EQ(m.result, JIT_SUCCESS_RETURN) << m.given_up;
            ASSERT_EQ(m.result, JIT_SUCCESS_RETURN);
            void *entry = gen_last_emitted.entry;
            emitted++;
            for (int t = 0; t < 6; t++) {
                std::vector<int32_t> x(g.args);
                for (auto &v : x)
                    v = (int32_t)(rng() % 400) - 200;
                ASSERT_EQ(call(entry, x), run_model(m, x));
            }
        }
    }
    EXPECT_EQ(emitted, 36);
}

}  // namespace
