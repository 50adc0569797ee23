// The closing analyses on the quadruples of real methods: every method of the corpus programs'
// classes goes through the pipeline up to the analyses (the bytecode optimizer passed over), and
// their results are compared with references computed here by brute force on the same
// quadruples: live variables (block sets and last-use marks, exception paths included) by a
// quad-by-quad fixpoint, live ranges by a forward walk over its sets, call dominance by a search
// of the paths from each reference, and next-use distances by their recursive definition where
// the analysis's single sweep is exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gen_driver.h"
#include "jit_frontend.h"
#include "jit_livevar.h"
#include "jit_qopt.h"
#include "jit_quad.h"
#include "vm.h"
#include "vm_host.h"

namespace {

using Set = std::set<int>;

// One reference of a local slot by an operand: the operand and which of its words.
struct Ref {
    data_unit *du;
    int word;
    int slot;
};

// The local slots of one operand: v, and v + 1 for a two-word type (long and double); for call
// dominance a fixed-point operand (a monitor's saved state) covers two slots as well.
void local_refs(data_unit *du, int nlocals, std::vector<Ref> &out, bool fixedpoint_pair = false)
{
    if (Get_memclass_dunit(du) != MC_LOCAL)
        return;
    int v = static_cast<int>(data_dunit(du));
    unsigned tp = Get_type_dunit(du);
    bool two = tp == TP_LONG || tp == TP_DOUBLE || (fixedpoint_pair && tp == TP_FIXEDPOINT);
    for (int k = 0; k < (two ? 2 : 1); k++)
        if (v + k < nlocals)
            out.push_back({du, k, v + k});
}

// Sources of a quadruple by its operand shape.
std::vector<data_unit *> sources(CattrT ca)
{
    std::vector<data_unit *> s;
    switch (Get_UD_SHAPE(ca)) {
    case UD_NOOPRND:
        break;
    case UD_SINGLEOPRND:
        s.push_back(src1_cattr(ca));
        break;
    case UD_DOUBLEOPRND:
        s.push_back(src1_cattr(ca));
        s.push_back(src2_cattr(ca));
        break;
    default:
        for (oprnd_list *l = oplist_cattr(ca); l; l = l->next)
            s.push_back(&l->source);
        break;
    }
    return s;
}

struct QuadRefs {
    std::vector<Ref> uses, defs;
    std::vector<Ref> cd_uses, cd_defs;   // as call dominance sees them
    bool call = false;
    bool throws_in_try = false;
};

bool is_subroutine_quad(CattrT ca)
{
    unsigned op = ca->attr & 0xFFu;
    return op == OPC_JSR || (op == OPC_OTHER && Get_OTHERS_OP(ca) == OTHERS_OP_RET);
}

bool mark(const Ref &r, uint16_t word0_bit, uint16_t word1_bit)
{
    return (r.du->unit.tag & (r.word == 0 ? word0_bit : word1_bit)) != 0;
}

// A method in quadruple form, read once: per block its quadruples' references, successors and
// the handler blocks its throwing quadruples reach.
struct Method {
    MinfoT *m;
    int n, nlocals;
    std::vector<std::vector<QuadRefs>> quads;
    std::vector<std::vector<int>> succ;
    std::vector<std::vector<int>> handlers;
    std::vector<bool> analysed;

    explicit Method(MinfoT *mi) : m(mi), n(mi->n_bb), nlocals(mi->nlocals), quads(n), succ(n), handlers(n), analysed(n)
    {
        for (int b = 1; b < n - 1; b++) {
            BBattrT *bb = m->bb_table[b];
            analysed[b] = bb->n_code != 0 && !Is_unreach_bbattr(bb);
            for (int k = 0; k < bb->n_fwd_entry; k++)
                succ[b].push_back(bb->fwd_entry[k]);
            if (Is_intry_bbattr(bb))
                handlers[b] = handler_blocks(bb->try_region_no);
            for (uint32_t q = 0; q < bb->n_code; q++) {
                CattrT ca = bb->ca_table[q];
                QuadRefs r;
                if (!Get_REMOVED(ca)) {
                    for (data_unit *du : sources(ca))
                        local_refs(du, nlocals, r.uses);
                    local_refs(dest_cattr(ca), nlocals, r.defs);
                    for (data_unit *du : sources(ca))
                        local_refs(du, nlocals, r.cd_uses, true);
                    local_refs(dest_cattr(ca), nlocals, r.cd_defs, true);
                    r.call = NeedCall(&ca) != 0;
                    r.throws_in_try = Is_intry_bbattr(bb) && !Get_ALL_EXCEPTION_FREE(ca);
                }
                quads[b].push_back(r);
            }
        }
    }
    // The first blocks of the handlers of try region r, from the method's catch frames.
    std::vector<int> handler_blocks(int r) const
    {
        std::vector<int> hb;
        auto *ccf = static_cast<const compiledCatchFrame *>(m->compiled_catch_frame);
        if (ccf == nullptr || r < 0)
            return hb;
        while (r > 0 && ccf[r].n_catcher == CCF_SAME_AS_PREVIOUS)
            r--;
        if (ccf[r].n_catcher == CCF_SAME_AS_PREVIOUS)
            return hb;
        for (uint32_t k = 0; k < ccf[r].n_catcher; k++)
            hb.push_back(m->exception_handler_table[ccf[r].entry_top[k].handler.cf_jit_index].handler_pc);
        return hb;
    }
    bool has_subroutines() const
    {
        for (int b = 1; b < n - 1; b++)
            for (uint32_t q = 0; q < m->bb_table[b]->n_code; q++)
                if (is_subroutine_quad(m->bb_table[b]->ca_table[q]))
                    return true;
        return false;
    }
    // The locals of a set of the live-variable problem's size (locals, argument registers and
    // words), or of `nbits` members.
    Set locals_in(const BitVec &s, int nbits = 0) const
    {
        Set r;
        for (int v = 0; v < nlocals; v++)
            if (BITVEC_IS_SET(s, nbits ? nbits : LiveVar_Q_nbits(m), v))
                r.insert(v);
        return r;
    }
};

// ---------------------------------------------------------------------------------------
// Live variables: the least fixpoint, quad by quad. Before a quadruple: what is live after it
// on the normal path, less what it defines, plus what it reads, plus, when it may throw inside a
// try region, what its handlers' first blocks need.

struct Liveness {
    const Method &mt;
    std::vector<Set> in;
    explicit Liveness(const Method &m) : mt(m), in(m.n)
    {
        for (bool changed = true; changed;) {
            changed = false;
            for (int b = mt.n - 2; b >= 1; b--) {
                Set live = out(b);
                for (int q = static_cast<int>(mt.quads[b].size()) - 1; q >= 0; q--)
                    live = before(b, q, live);
                if (live != in[b]) {
                    in[b] = live;
                    changed = true;
                }
            }
        }
    }
    Set out(int b) const
    {
        Set s;
        for (int t : mt.succ[b])
            if (t > 0 && t < mt.n)
                s.insert(in[t].begin(), in[t].end());
        return s;
    }
    Set before(int b, int q, const Set &after) const
    {
        const QuadRefs &r = mt.quads[b][q];
        Set s = after;
        for (const Ref &d : r.defs)
            s.erase(d.slot);
        for (const Ref &u : r.uses)
            s.insert(u.slot);
        if (r.throws_in_try)
            for (int h : mt.handlers[b])
                s.insert(in[h].begin(), in[h].end());
        return s;
    }
};

// The analysis's block sets and marks against the fixpoint; the failures' descriptions.
void check_liveness(const Method &mt, const Liveness &lv, std::vector<std::string> &bad)
{
    for (int b = 1; b < mt.n - 1; b++) {
        if (!mt.analysed[b])
            continue;
        BBattrT *bb = mt.m->bb_table[b];
        std::string where = "block " + std::to_string(b);
        Set after = lv.out(b);
        if (mt.locals_in(bb->exit_live_locals) != after)
            bad.push_back(where + ": live-out set");
        for (int q = static_cast<int>(mt.quads[b].size()) - 1; q >= 0; q--) {
            const QuadRefs &r = mt.quads[b][q];
            std::string at = where + " quad " + std::to_string(q);
            for (const Ref &d : r.defs)
                if (mark(d, DU_TAG_NOT_LIVE_AFTER, DU_TAG_NOT_LIVE_AFTER2) != (after.count(d.slot) == 0))
                    bad.push_back(at + ": dead-store mark of local " + std::to_string(d.slot));
            // The reads: of the references of one local, exactly one carries the last-use mark
            // when the local is dead after the quadruple (and no definition of it keeps it), none
            // otherwise.
            Set kept = after;
            for (const Ref &d : r.defs)
                kept.erase(d.slot);
            std::map<int, int> marked;
            for (const Ref &u : r.uses)
                marked[u.slot] += mark(u, DU_TAG_NOT_LIVE_AFTER, DU_TAG_NOT_LIVE_AFTER2) ? 1 : 0;
            for (auto &[v, count] : marked)
                if (count != (kept.count(v) ? 0 : 1))
                    bad.push_back(at + ": " + std::to_string(count) + " last-use marks of local " + std::to_string(v));
            after = lv.before(b, q, after);
        }
        if (mt.locals_in(bb->entry_live_locals) != after || after != lv.in[b])
            bad.push_back(where + ": live-in set");
    }
}

// Live ranges inside each block, walked forward over the fixpoint's sets: a range opens at a
// definition whose value is used later (or at the block's entry when the local is live there)
// and closes at its last use (a read, or a throwing quadruple whose handlers need the local), or
// stays open at the block's end when the local is live out. A local live through a block
// without a reference or definition is marked as such instead of getting a range.

using Ranges = std::vector<std::pair<int, int>>;

// What is live after each quadruple of block b, on the normal path.
std::vector<Set> live_after(const Method &mt, const Liveness &lv, int b)
{
    std::vector<Set> after(mt.quads[b].size());
    Set a = lv.out(b);
    for (int q = static_cast<int>(mt.quads[b].size()) - 1; q >= 0; q--) {
        after[q] = a;
        a = lv.before(b, q, a);
    }
    return after;
}

Ranges ranges_of(const Method &mt, const Liveness &lv, const std::vector<Set> &after, int b, int v, bool &through)
{
    Ranges r;
    constexpr int open_end = LRANGE_OPEN;
    int start = lv.in[b].count(v) ? open_end : -1;
    bool live_in = start == open_end;
    bool touched = false;
    for (size_t q = 0; q < mt.quads[b].size(); q++) {
        const QuadRefs &qr = mt.quads[b][q];
        bool uses = false, defs = false;
        for (const Ref &u : qr.uses)
            uses = uses || u.slot == v;
        for (const Ref &d : qr.defs)
            defs = defs || d.slot == v;
        if (qr.throws_in_try)
            for (int h : mt.handlers[b])
                uses = uses || lv.in[h].count(v) != 0;
        bool live_after = after[q].count(v) != 0;
        if (uses && (defs || !live_after) && start != -1) {
            r.emplace_back(start, static_cast<int>(q));
            start = -1;
            touched = true;
        }
        if (defs && live_after) {
            start = static_cast<int>(q);
            touched = true;
        }
    }
    if (start != -1)
        r.emplace_back(start, open_end);
    through = live_in && !touched;
    if (through)
        r.clear();
    return r;
}

void check_ranges(const Method &mt, const Liveness &lv, std::vector<std::string> &bad)
{
    auto **table = static_cast<LrangeChainT **>(mt.m->lrange_chain);
    if (table == nullptr) {
        bad.push_back("no live ranges");
        return;
    }
    for (int b = 1; b < mt.n - 1; b++) {
        if (!mt.analysed[b])
            continue;
        std::vector<Set> after = live_after(mt, lv, b);
        for (int v = 0; v < mt.nlocals; v++) {
            bool through = false;
            Ranges want = ranges_of(mt, lv, after, b, v, through);
            // One word: null, the mark of a local live through the block, or the first range.
            const LrangeChainT &e = table[v][b];
            bool got_through = e.through == LRANGE_THROUGH;
            Ranges got;
            for (LrangeListT *l = got_through ? nullptr : e.list; l; l = l->next)
                got.emplace_back(l->def, l->lastuse);
            if (got != want || got_through != through)
                bad.push_back("block " + std::to_string(b) + ": live ranges of local " + std::to_string(v));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Call dominance: whether every path from a point reaches a call before a reference of the local
// (leaving the method, or a cycle without a call, does not). Steps of a quadruple in execution
// order: its reads, its call, its definitions.

struct Step {
    const Ref *ref;   // null for the call
};

struct CallDominance {
    const Method &mt;
    std::vector<std::vector<Step>> steps;
    std::map<std::pair<int, int>, bool> memo;
    explicit CallDominance(const Method &m) : mt(m), steps(m.n)
    {
        for (int b = 1; b < mt.n - 1; b++)
            for (const QuadRefs &r : mt.quads[b]) {
                for (const Ref &u : r.cd_uses)
                    steps[b].push_back({&u});
                if (r.call)
                    steps[b].push_back({nullptr});
                for (const Ref &d : r.cd_defs)
                    steps[b].push_back({&d});
            }
    }
    // From step i of block b: a call first, a reference of v first, or on at the block's end.
    bool from(int b, size_t i, int v, std::set<int> &on_path)
    {
        for (; i < steps[b].size(); i++) {
            if (steps[b][i].ref == nullptr)
                return true;
            if (steps[b][i].ref->slot == v)
                return false;
        }
        if (mt.succ[b].empty())
            return false;
        for (int t : mt.succ[b])
            if (!enter(t, v, on_path))
                return false;
        return true;
    }
    // Into block b at its start. A result found while a cycle through a block on the path was
    // cut may be too small, so only those that cannot depend on one are kept.
    bool enter(int b, int v, std::set<int> &on_path)
    {
        if (b <= 0 || b >= mt.n - 1)
            return false;   // leaves the method
        auto key = std::make_pair(b, v);
        if (auto it = memo.find(key); it != memo.end())
            return it->second;
        if (on_path.count(b))
            return false;   // a cycle without a call
        on_path.insert(b);
        bool r = from(b, 0, v, on_path);
        on_path.erase(b);
        if (r || on_path.empty())
            memo[key] = r;
        return r;
    }
    bool at(int b, size_t i, int v)
    {
        std::set<int> on_path;
        if (i == 0)
            return enter(b, v, on_path);
        on_path.insert(b);
        return from(b, i, v, on_path);
    }
};

void check_call_dominance(const Method &mt, CallDominance &cd, std::vector<std::string> &bad)
{
    auto text = [](const Set &s) {
        std::string t = "{";
        for (int v : s)
            t += (t.size() > 1 ? " " : "") + std::to_string(v);
        return t + "}";
    };
    for (int b = 1; b < mt.n - 1; b++) {
        if (!mt.analysed[b])
            continue;
        BBattrT *bb = mt.m->bb_table[b];
        std::string where = "block " + std::to_string(b);
        Set entry, exit;
        for (int v = 0; v < mt.nlocals; v++) {
            if (cd.at(b, 0, v))
                entry.insert(v);
            if (cd.at(b, cd.steps[b].size(), v))
                exit.insert(v);
        }
        if (Set got = mt.locals_in(bb->entry_calldominated_locals, mt.nlocals); got != entry)
            bad.push_back(where + ": call-dominated entry set " + text(got) + ", want " + text(entry));
        if (Set got = mt.locals_in(bb->exit_calldominated_locals, mt.nlocals); got != exit)
            bad.push_back(where + ": call-dominated exit set " + text(got) + ", want " + text(exit));
        // An operand is marked when some word of it is not a last use and the local is call
        // dominated right after that reference. Operands naming one local twice in one quadruple
        // are left out (which of them the analysis takes as the later one is its own order).
        std::map<data_unit *, bool> want;
        std::map<std::pair<const QuadRefs *, int>, int> refs_in_quad;
        for (const QuadRefs &r : mt.quads[b])
            for (const Ref &u : r.cd_uses)
                refs_in_quad[{&r, u.slot}]++;
        std::set<data_unit *> ambiguous;
        for (const QuadRefs &r : mt.quads[b])
            for (const Ref &u : r.cd_uses)
                if (refs_in_quad[{&r, u.slot}] > 1)
                    ambiguous.insert(u.du);
        for (size_t i = 0; i < cd.steps[b].size(); i++) {
            const Step &s = cd.steps[b][i];
            if (s.ref == nullptr)
                continue;
            bool m = cd.at(b, i + 1, s.ref->slot) && !mark(*s.ref, DU_TAG_NOT_LIVE_AFTER, DU_TAG_NOT_LIVE_AFTER2);
            want[s.ref->du] = want[s.ref->du] || m;
        }
        for (auto &[du, m] : want)
            if (!ambiguous.count(du) && ((du->unit.tag & DU_TAG_CALL_DOMINATED) != 0) != m)
                bad.push_back(where + ": call-dominated mark of local " + std::to_string(data_dunit(du)));
    }
}

// ---------------------------------------------------------------------------------------
// Next-use distances of methods without cycles, by their recursive definition: from a block's
// entry, the index of the local's first reference in the block, else the block's length plus
// the distance from its end; from a block's end, its successors' distances averaged (16-bit sums,
// rounded toward zero); -1 when no reference follows. Here a long, double or fixed-point operand
// refers to two slots.

struct NextUse {
    const Method &mt;
    std::map<std::pair<int, int>, int16_t> memo;
    explicit NextUse(const Method &m) : mt(m) {}
    bool refers(int b, uint32_t q, int v) const
    {
        const QuadRefs &r = mt.quads[b][q];
        for (const std::vector<Ref> *refs : {&r.cd_uses, &r.cd_defs})
            for (const Ref &x : *refs)
                if (x.slot == v)
                    return true;
        return false;
    }
    int16_t entry(int b, int v)
    {
        if (b <= 0 || b >= mt.n - 1)
            return -1;
        auto key = std::make_pair(b, v);
        if (auto it = memo.find(key); it != memo.end())
            return it->second;
        int16_t r = -1;
        for (uint32_t q = 0; q < mt.quads[b].size(); q++)
            if (refers(b, q, v)) {
                r = static_cast<int16_t>(q);
                break;
            }
        if (r < 0) {
            int16_t out = exit(b, v);
            r = out < 0 ? -1 : static_cast<int16_t>(out + mt.quads[b].size());
        }
        return memo[key] = r;
    }
    int16_t exit(int b, int v)
    {
        const std::vector<int> &s = mt.succ[b];
        if (s.empty())
            return -1;
        if (s.size() == 1)
            return entry(s[0], v);
        int16_t sum = 0;
        for (int t : s)
            sum = static_cast<int16_t>(sum + entry(t, v));
        return static_cast<int16_t>(sum / static_cast<int>(s.size()));
    }
};

// Whether one backward sweep over the depth-first list (the analysis's single sweep for a
// method without loops) sees every successor before its block: each block's successors come
// later in the list. Handler blocks listed before the blocks they flow into are swept too early
// and keep "no next reference" (the sweep count is fixed): such methods are left out.
bool one_sweep_exact(const Method &mt)
{
    std::vector<int> pos(mt.n, -1);
    for (int k = 0; k < mt.m->n_dfs_list; k++)
        pos[mt.m->dfs_list[k]] = k;
    for (int b = 1; b < mt.n - 1; b++) {
        if (pos[b] < 0)
            continue;
        for (int t : mt.succ[b])
            if (t > 0 && t < mt.n - 1 && (pos[t] < 0 || pos[t] <= pos[b]))
                return false;
    }
    return true;
}

void check_next_use(const Method &mt, NextUse &nu, std::vector<std::string> &bad)
{
    for (int b = 1; b < mt.n - 1; b++) {
        if (!mt.analysed[b])
            continue;
        BBattrT *bb = mt.m->bb_table[b];
        if (bb->meantimes == nullptr) {
            bad.push_back("block " + std::to_string(b) + ": no next-use distances");
            continue;
        }
        for (int v = 0; v < mt.nlocals; v++)
            if (bb->meantimes[v] != nu.entry(b, v))
                bad.push_back("block " + std::to_string(b) + ": next use of local " + std::to_string(v) + " at " +
                              std::to_string(bb->meantimes[v]) + ", want " + std::to_string(nu.entry(b, v)));
    }
}

// ---------------------------------------------------------------------------------------
// The pipeline up to the analyses, then the checks

struct Tally {
    int methods = 0, checked = 0, with_handlers = 0, with_loops_or_calls = 0, call_dominance = 0, next_use = 0;
    std::vector<std::string> failures;
};
Tally tally;
std::string current;
jit_stage_fn real_analyses;

int pass_stage(MinfoT *, ExecEnv *) { return 0; }

int analyses_then_check(MinfoT *m, ExecEnv *ee)
{
    int r = real_analyses(m, ee);
    if (r != 0 || !(m->method_attrib & MATTR_QUADRUPLE) || (m->method_attrib & MATTR_NO_LIVEVAR))
        return 1;
    // ANALYSES_DUMP=<part of a method's name> dumps that method with the analyses' results.
    if (const char *d = std::getenv("ANALYSES_DUMP"); d && current.find(d) != std::string::npos)
        jit_dump_ir(stderr, m, "analysed", DUMP_LIVE | DUMP_NEXT_USE);
    Method mt(m);
    if (mt.has_subroutines())
        return 1;
    tally.checked++;
    if (m->n_exception_handler_entry != 0)
        tally.with_handlers++;
    std::vector<std::string> bad;
    Liveness lv(mt);
    check_liveness(mt, lv, bad);
    if (m->n_exception_handler_entry == 0 && !(m->method_attrib & MATTR_SKIP_OPT)) {
        CallDominance cd(mt);
        bool any_call = false;
        for (int b = 1; b < mt.n - 1; b++)
            for (const QuadRefs &q : mt.quads[b])
                any_call = any_call || q.call;
        if (any_call)
            tally.with_loops_or_calls++;
        tally.call_dominance++;
        check_call_dominance(mt, cd, bad);
    }
    // The ranges, which only the colouring asks for: the live variables once more with them.
    m->dfa_attr->dfa_attr |= DFA_BUILD_LRANGE | DFA_BUILD_FULL_LIVEVAR;
    int again = dataflow_Q_livevar(m, m->dfa_attr);
    m->dfa_attr->dfa_attr &= ~(DFA_BUILD_LRANGE | DFA_BUILD_FULL_LIVEVAR);
    if (again != 0)
        bad.push_back("the live variables with ranges failed");
    else
        check_ranges(mt, lv, bad);
    if (!(m->method_attrib & MATTR_NO_MEANTIME) && one_sweep_exact(mt)) {
        NextUse nu(mt);
        tally.next_use++;
        check_next_use(mt, nu, bad);
    }
    for (const std::string &s : bad)
        tally.failures.push_back(current + ": " + s);
    return 1;   // nothing after the analyses is wanted here
}

// The passes of the quadruple optimizer that later parts bring, declining as under their options.
void decline_later_passes()
{
    qopt_passes &p = jit_qopt_passes;
    p.copypropa = [](MinfoT *, DFA_ATTR_TYPE *, bool_t) { return 0; };
    p.deadstore = [](MinfoT *, DFA_ATTR_TYPE *, bool_t) { return 0; };
    auto none = [](MinfoT *, DFA_ATTR_TYPE *) { return 0; };
    p.rename_local_variables = p.clsinitialize = p.classflow = p.nullcheck = p.fsescape = p.arraycheck =
        p.commoning = p.bwd_copypropa = p.explicit_nullcheck = p.reachdef = p.syncopt = none;
    p.cha_opt = [](MinfoT *) -> bool_t { return 0; };
    p.dag_optimization = [](MinfoT *) -> bool_t { return TRUE; };
    p.coloring = [](MinfoT *, DFA_ATTR_TYPE *) -> bool_t { return 0; };
    p.ud_du = [](MinfoT *, DFA_ATTR_TYPE *, bool_t) { return 0; };
    p.propagate_non_rare_path = [](MinfoT *) -> bool_t { return 0; };
}

struct CorpusAnalyses : VmHostTest<CorpusAnalyses> {
    static constexpr const char *classpath = ANALYSES_CLASSPATH;
    static void after_boot() { jit_quadruple_initialize(); }
};

// The classes below the corpus class folder, by name.
std::vector<std::string> corpus_classes()
{
    std::vector<std::string> names;
    std::filesystem::path root(ANALYSES_CLASSDIR);
    for (auto &e : std::filesystem::recursive_directory_iterator(root))
        if (e.path().extension() == ".class") {
            std::string rel = std::filesystem::relative(e.path(), root).replace_extension("").string();
            names.push_back(rel);
        }
    std::sort(names.begin(), names.end());
    return names;
}

void compile_up_to_the_analyses(VmHostCompileState &state, MethodBlock *mb)
{
    mb->xe.jit_data.CompiledCodeFlags = 0;
    MIuresT unresolved{};
    initialize_method_unresolved_info(&unresolved);
    CRinfoT crinfo{};
    crinfo._mb = mb;
    crinfo._opt_level = OPTLEVEL_full_optimization;
    crinfo._cmp_attr = CMPATTR_first_compilation | CMPATTR_enable_resolution;
    MinfoT *pre = static_cast<MinfoT *>(calloc(1, sizeof(MinfoT)));
    pre->_crinfo = &crinfo;
    pre->unresolved_info = &unresolved;
    MinfoT *mip = pre;
    void *cc = nullptr;
    jit_code_mem_alloc(&cc, &pre->m_block_list, sizeof(committed_code));
    intfast_t level = 2;
    jmp_buf env;
    state.rec.p_env = &env;
    if (setjmp(env) == 0) {
        jit_preresolve_call_graph(mb, &unresolved, &crinfo, vm::main_ee);
        JITGenNativeCode(mb, &mip, &level, 0);
    }
    state.rec.p_env = nullptr;
    free(pre);
}

TEST_F(CorpusAnalyses, ResultsAgreeWithBruteForceOnEveryCorpusMethod)
{
    jit_stage_fn bc = jit_set_stage(JIT_STAGE_BYTECODE_OPT, pass_stage);
    // The quadruple optimizer with its passes of later parts declining: what is left are the
    // library's own passes and the closing analyses.
    const qopt_passes saved = jit_qopt_passes;
    decline_later_passes();
    real_analyses = jit_pipeline[JIT_STAGE_QUAD_OPT].run;
    jit_set_stage(JIT_STAGE_QUAD_OPT, analyses_then_check);
    int classes = 0;
    for (const std::string &name : corpus_classes()) {
        ClassClass *cb = vm::find_class(vm::main_ee, name.c_str());
        if (cb == nullptr) {
            vm::exception_clear(vm::main_ee);
            continue;   // a class the programs load only to see it fail
        }
        vm::link_class(vm::main_ee, cb);
        classes++;
        for (int i = 0; i < cb->methods_count; i++) {
            MethodBlock *mb = &cb->methods[i];
            if (mb->code == nullptr || mb->code_length == 0)
                continue;
            tally.methods++;
            current = name + "." + mb->member.name + mb->member.signature;
            compile_up_to_the_analyses(*this, mb);
        }
    }
    jit_set_stage(JIT_STAGE_QUAD_OPT, real_analyses);
    jit_set_stage(JIT_STAGE_BYTECODE_OPT, bc);
    jit_qopt_passes = saved;
    std::printf("%d classes, %d methods; %d reached the analyses and were checked (%d with handlers), "
                "%d for call dominance (%d with calls), %d swept in order for next-use distances\n",
                classes, tally.methods, tally.checked, tally.with_handlers, tally.call_dominance,
                tally.with_loops_or_calls, tally.next_use);
    // The corpus is large enough that most methods must get this far.
    EXPECT_GT(classes, 100);
    EXPECT_GT(tally.checked, 500);
    EXPECT_GT(tally.with_handlers, 20);
    EXPECT_GT(tally.with_loops_or_calls, 200);
    EXPECT_GT(tally.next_use, 300);
    for (size_t k = 0; k < tally.failures.size() && k < 40; k++)
        ADD_FAILURE() << tally.failures[k];
    EXPECT_EQ(tally.failures.size(), 0u);
}

} // namespace
