// The bytecode optimizer on methods built by the real front end: the special entry block and
// the renumbering around it, the order and gates of the passes, the flags it leaves for the
// flow analyses, failing passes, loops entered from the method's start, and the stage as the
// pipeline driver runs it.
#include "bcopt_fixture.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

const char *const ALL_PASSES_OFF = "NALL";

int32_t succ_index(int32_t s) { return s < 0 ? -s : s; }

// The control-flow graph by block identity: what each block leads to and jumps to.
struct Graph {
    std::map<BBattrT *, std::vector<BBattrT *>> succ;
    std::map<BBattrT *, BBattrT *> target;   // jump or subroutine target of the last instruction
    std::vector<BBattrT *> handlers;
    BBattrT *first = nullptr;

    static bool has_target(CattrT ca)
    {
        uint32_t opc = Get_OPC(ca);
        return opc == OPC_ICMP1 || opc == OPC_ICMP2 || opc == OPC_ACMP1 || opc == OPC_ACMP2 || opc == OPC_GOTO ||
               opc == OPC_JSR;
    }

    explicit Graph(MinfoT *m, int32_t entry_slot = 0)
    {
        for (int32_t b = 0; b < m->n_bb - 1; b++) {
            BBattrT *bb = m->bb_table[b];
            if (Is_unreach_bbattr(bb))
                continue;
            for (int32_t i = 0; i < bb->n_fwd_entry; i++)
                succ[bb].push_back(m->bb_table[succ_index(bb->fwd_entry[i])]);
            if (b != 0 && bb->n_code > 0 && has_target(last_code_bbattr(bb)))
                target[bb] = m->bb_table[last_code_bbattr(bb)->e.ext_attr];
        }
        for (int32_t i = 0; i < m->n_exception_handler_entry; i++)
            handlers.push_back(m->bb_table[m->exception_handler_table[i].handler_pc]);
        first = m->bb_table[m->bb_table[0]->fwd_entry[entry_slot]];
    }
};

bool is_special_entry(const BBattrT *bb)
{
    return bb->n_code == 1 && bb->ca_table[0]->attr == ((uint32_t)OTHERS_OP_NOP << 16) &&
           bb->ca_table[0]->q.uraquad.u1.s1.data19.pc == -1 && bb->n_fwd_entry == 1 && bb->n_bwd_entry == 1 &&
           bb->try_region_no == -1 && bb->rsfs_idx == -2 && bb->attr == 0;
}

} // namespace

// Every shape leaves with the special entry block at index 1 in front of its former first
// block; every other block keeps its successors, jump targets and handlers (by identity), the
// indices are the positions again and the depth-first list is rebuilt over the new table.
TEST_F(BcoptTest, SpecialEntryBlockKeepsTheGraph)
{
    struct Row {
        const char *cls, *name;
    } rows[] = {
        {"bo/Shapes", "straight"}, {"bo/Shapes", "cond"}, {"bo/Shapes", "noLocals"}, {"bo/Shapes", "spin"},
        {"bo/Shapes", "nested"}, {"bo/Shapes", "guarded"}, {"bo/Shapes", "choose"}, {"bo/Shapes", "sumField"},
        {"bo/Shapes", "caller"}, {"bo/Shapes", "<clinit>"}, {"bo/BoSub", "twice"}, {"bo/BoSub", "thrower"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        MethodBlock *mb = method(r.cls, r.name);
        ASSERT_NE(mb, nullptr);
        Compilation probe(mb);
        vm_host_use_options(ALL_PASSES_OFF, mb, &probe.crinfo);
        ASSERT_EQ(JITTraverseByteCode(&probe.minfo, vm::main_ee, 0), JIT_SUCCESS_RETURN);
        // the subroutine analysis changes the graph on its own: compare with the graph after it
        if (probe.minfo.n_jsr_entry > 0) {
            std::vector<uint32_t> v((size_t)(probe.minfo.n_bb + 31) / 32 + 1);
            analyze_noret_jsr(&probe.minfo, v.data());
        }
        Graph before(&probe.minfo);

        Optimized o(mb, ALL_PASSES_OFF);
        ASSERT_EQ(o.exit_value, 0);
        ASSERT_EQ(o.result, JIT_SUCCESS_RETURN);
        MinfoT *m = &o.c.minfo;
        EXPECT_EQ(m->n_bb, o.n_bb_before + 1);
        EXPECT_EQ(m->bb_table[0]->fwd_entry[0], 1);
        BBattrT *entry = m->bb_table[1];
        EXPECT_TRUE(is_special_entry(entry));
        EXPECT_EQ(entry->mb, mb);
        for (int32_t b = 0; b < m->n_bb; b++)
            EXPECT_EQ(m->bb_table[b]->bb_id, b);
        EXPECT_EQ(m->cins_list, nullptr);

        // the same graph, by the blocks' first bytecode positions (the new block's is -1)
        Graph after(m, 0);
        auto key = [](BBattrT *bb) -> int64_t {
            if (bb->n_code == 0)
                return bb->bb_id == 0 ? -100 : -200;   // pseudo entry, pseudo terminal
            return bb->ca_table[0]->q.uraquad.u1.s1.data19.pc;
        };
        auto keys = [&](const std::vector<BBattrT *> &v) {
            std::vector<int64_t> k;
            for (BBattrT *bb : v)
                k.push_back(key(bb));
            return k;
        };
        std::map<int64_t, std::vector<int64_t>> succ_before, succ_after;
        std::map<int64_t, int64_t> target_before, target_after;
        for (auto &[bb, s] : after.succ)
            succ_after[key(bb)] = keys(s);
        for (auto &[bb, t] : after.target)
            target_after[key(bb)] = key(t);
        // blocks the new depth-first list found unreachable drop out of the comparison and out
        // of the method's instruction count
        int32_t dropped_code = 0;
        for (auto &[bb, s] : before.succ) {
            if (succ_after.count(key(bb)))
                succ_before[key(bb)] = keys(s);
            else
                dropped_code += (int32_t)bb->n_code;
        }
        EXPECT_EQ(m->n_code, o.n_code_before + 1 - dropped_code);
        for (auto &[bb, t] : before.target)
            if (succ_after.count(key(bb)))
                target_before[key(bb)] = key(t);
        EXPECT_EQ(succ_after.size(), succ_before.size() + 1);
        ASSERT_EQ(after.succ[entry].size(), 1u);
        EXPECT_EQ(key(after.succ[entry][0]), key(before.first));
        // the pseudo entry leads to the new block first, the new block to the former first block
        succ_before[-100][0] = -1;
        succ_before[-1] = {key(before.first)};
        EXPECT_EQ(succ_after, succ_before);
        EXPECT_EQ(target_after, target_before);
        EXPECT_EQ(keys(after.handlers), keys(before.handlers));
        EXPECT_EQ(after.first, entry);

        // the depth-first list over the new indices: block 0 first, the terminal last, no
        // repeats, and every reachable block in it or in a subroutine's own list
        ASSERT_GE(m->n_dfs_list, 4);
        EXPECT_EQ(m->dfs_list[0], 0);
        EXPECT_EQ(m->dfs_list[m->n_dfs_list - 1], m->n_bb - 1);
        std::set<int32_t> seen(m->dfs_list, m->dfs_list + m->n_dfs_list);
        EXPECT_EQ((int32_t)seen.size(), m->n_dfs_list);
        EXPECT_TRUE(seen.count(1));
        for (int32_t j = 0; j < m->n_jsr_entry; j++)
            seen.insert(m->jsr_entry[j].dfs_list, m->jsr_entry[j].dfs_list + m->jsr_entry[j].n_dfs_list);
        for (int32_t b = 1; b < m->n_bb - 1; b++)
            if (!Is_unreach_bbattr(m->bb_table[b])) {
                EXPECT_TRUE(seen.count(b)) << b;
            }
    }
}

TEST_F(BcoptTest, SubroutinesAreAnalysedAndKeepTheirEntries)
{
    for (const char *name : {"twice", "thrower"}) {
        SCOPED_TRACE(name);
        bool returns = strcmp(name, "twice") == 0;
        Optimized o(method("bo/BoSub", name), ALL_PASSES_OFF);
        ASSERT_EQ(o.result, JIT_SUCCESS_RETURN);
        MinfoT *m = &o.c.minfo;
        ASSERT_EQ(m->n_jsr_entry, 1);
        EXPECT_EQ((m->jsr_entry[0].attr & JSRATTR_NO_RETURN) != 0, !returns);
        // the subroutine's entry stays among the pseudo entry's successors, negated
        BBattrT *bb0 = m->bb_table[0];
        ASSERT_EQ(bb0->n_fwd_entry, 2);
        int32_t sub = -bb0->fwd_entry[1];
        ASSERT_GT(sub, 1);
        ASSERT_LT(sub, m->n_bb - 1);
        BBattrT *body = m->bb_table[sub];
        EXPECT_TRUE(body->attr & BBATTR_JSR_ENTRY_POINT);
        // every subroutine call jumps to that block
        int calls = 0;
        for (int32_t b = 2; b < m->n_bb - 1; b++) {
            BBattrT *bb = m->bb_table[b];
            if (Is_unreach_bbattr(bb) || bb->n_code == 0 || Get_OPC(last_code_bbattr(bb)) != OPC_JSR)
                continue;
            calls++;
            EXPECT_EQ((int32_t)last_code_bbattr(bb)->e.ext_attr, sub);
            if (!returns) {
                ASSERT_EQ(bb->n_fwd_entry, 1);
                EXPECT_EQ(bb->fwd_entry[0], m->n_bb - 1);   // a call that never comes back ends the method
            }
        }
        EXPECT_EQ(calls, returns ? 2 : 1);
    }
}

// Which passes run for which shapes and options; the flow analyses and inlining are recorded.
TEST_F(BcoptTest, PassOrderAndGates)
{
    const std::vector<std::string> FLOW = {"classflow", "nullcheck", "privatize", "typeflow", "nullcheck", "arraycheck"};
    const std::vector<std::string> FLOW_WITHOUT_PRIVATIZATION = {"classflow", "typeflow", "nullcheck", "arraycheck"};
    auto cat = [](std::vector<std::string> a, const std::vector<std::string> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const char *const KEEP_FLOWS = "NINLINING;NPSEUDOOP;NSWOPT;NBBDFSSORT;NPRIVATIZE";
    struct Row {
        const char *cls, *name, *options;
        bool skip_opt;   // as the pipeline driver leaves it below level 2
        std::vector<std::string> calls;
    } rows[] = {
        // one body block and few instructions: no idioms, no flow analysis
        {"bo/Shapes", "straight", "", false, {"loops"}},
        {"bo/Shapes", "straight", KEEP_FLOWS, false, {}},
        {"bo/Shapes", "cond", KEEP_FLOWS, false, FLOW},
        {"bo/Shapes", "cond", "", false, cat({"idioms", "loops"}, FLOW)},
        // the first null-check run goes with privatization
        {"bo/Shapes", "cond", "NINLINING;NPSEUDOOP;NSWOPT;NBBDFSSORT;NDFPRIVATIZE", false, FLOW_WITHOUT_PRIVATIZATION},
        // without locals: class flow and privatization only
        {"bo/Shapes", "noLocals", KEEP_FLOWS, false, {"classflow", "privatize"}},
        // a subroutine: no first null-check run, no privatization
        {"bo/BoSub", "twice", KEEP_FLOWS, false, FLOW_WITHOUT_PRIVATIZATION},
        // switches: idioms and switch optimisation, both off under NBCOPT and below level 2
        {"bo/Shapes", "choose", "NDATAFLOW", false, {"idioms", "switches", "loops"}},
        {"bo/Shapes", "choose", "NDATAFLOW;NSWOPT", false, {"idioms", "loops"}},
        {"bo/Shapes", "choose", "NDATAFLOW;NBCOPT", false, {"loops"}},
        {"bo/Shapes", "choose", "NDATAFLOW", true, {"loops"}},
        {"bo/Shapes", "choose", "NDATAFLOW;NPSEUDOOP", false, {"switches", "loops"}},
        // a call site: inlining first, unless NINLINING or optimisation off
        {"bo/Shapes", "caller", "NDATAFLOW", false, {"mi2_driver", "loops"}},
        {"bo/Shapes", "caller", "NDATAFLOW;NINLINING", false, {"loops"}},
        {"bo/Shapes", "caller", "NDATAFLOW;NBCOPT", false, {"loops"}},
        // no flow analysis in a class initialiser
        {"bo/Shapes", "<clinit>", "NINLINING;NPSEUDOOP;NBBDFSSORT", false, {}},
        // no loop table under NBBDFSSORT
        {"bo/Shapes", "sumField", "NINLINING;NPSEUDOOP;NDATAFLOW;NBBDFSSORT", false, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.name) + " [" + r.options + "]" + (r.skip_opt ? " level 1" : ""));
        passes = PassDoubles{};
        passes.mode = PassMode::record;
        Optimized o(method(r.cls, r.name), r.options, r.skip_opt);
        EXPECT_EQ(o.exit_value, 0);
        EXPECT_EQ(o.result, JIT_SUCCESS_RETURN);
        EXPECT_EQ(passes.calls, r.calls);
        EXPECT_TRUE(is_special_entry(o.c.minfo.bb_table[1]));
    }
}

// The flags the driver leaves for the flow analyses and the quadruple level.
TEST_F(BcoptTest, FlowAnalysisFlags)
{
    passes.mode = PassMode::record;
    MethodBlock *mb = method("bo/Shapes", "cond");
    Optimized o(mb, "NINLINING;NPSEUDOOP;NSWOPT;NBBDFSSORT");
    ASSERT_EQ(o.result, JIT_SUCCESS_RETURN);
    MinfoT *m = &o.c.minfo;
    EXPECT_EQ(passes.dfa_attr_at_classflow, DFA_NULLCHECK | DFA_ARRAYCHECK | DFA_CONSTPROP | DFA_TYPEFLOW | DFA_PRIVATIZE);
    EXPECT_EQ(passes.old_nlocals_at_classflow, mb->nlocals);
    // both null-check runs find "no null-check results" cleared
    EXPECT_EQ(passes.nullchecked_flag_at_nullcheck, (std::vector<bool>{false, false}));
    EXPECT_TRUE(m->method_attrib & MATTR_NO_BC_DEADSTORE);
    EXPECT_FALSE(m->method_attrib & MATTR_MANY_LOCALS);
    EXPECT_EQ(m->dfa_attr->dfa_attr & 0x2FFu, DFA_NULLCHECK | DFA_ARRAYCHECK | DFA_CONSTPROP | DFA_TYPEFLOW | DFA_PRIVATIZE);

    // with the flow analyses off the flags stay clear, the method attributes are set all the same
    passes = PassDoubles{};
    passes.mode = PassMode::record;
    Optimized off(mb, "NALL");
    ASSERT_EQ(off.result, JIT_SUCCESS_RETURN);
    EXPECT_EQ(off.c.minfo.dfa_attr->dfa_attr, 0u);
    EXPECT_EQ(off.c.minfo.method_attrib & (MATTR_NO_BC_DEADSTORE | MATTR_NO_NULLCHECKED),
              MATTR_NO_BC_DEADSTORE | MATTR_NO_NULLCHECKED);
}

// A pass that fails ends the stage at once: nothing after it runs and no entry block is made.
TEST_F(BcoptTest, FailingPassFailsTheStage)
{
    struct Row {
        const char *name, *options;
        void (*configure)();
        std::vector<std::string> calls;
    } rows[] = {
        {"caller", "NDATAFLOW", [] { passes.mi2_result = JIT_FAIL_RETURN; }, {"mi2_driver"}},
        {"straight", "NDATAFLOW", [] { passes.loops_result = 1; }, {"loops"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        passes = PassDoubles{};
        passes.mode = PassMode::record;
        r.configure();
        Optimized o(method("bo/Shapes", r.name), r.options);
        EXPECT_EQ(o.exit_value, 0);
        EXPECT_EQ(o.result, JIT_FAIL_RETURN);
        EXPECT_EQ(passes.calls, r.calls);
        EXPECT_EQ(o.c.minfo.n_bb, o.n_bb_before);
    }
}

// ---- loops entered from the method's start ----------------------------------------------

namespace {

template <typename T> T *pool_new(MinfoT *m, size_t n = 1)
{
    T *p = static_cast<T *>(jit_wmem_alloc(TRUE, m->wsid, n * sizeof(T)));
    memset(p, 0, n * sizeof(T));
    return p;
}

BBlistT *pre_entry_node(MinfoT *m, BBattrT *bb, BBlistT *next)
{
    BBlistT *n = pool_new<BBlistT>(m);
    n->bbattr = bb;
    n->next = next;
    return n;
}

// A loop whose header is the method's first block: one level per block that jumps back to it,
// innermost (the nearest back edge) first, as loop construction would record it.
void loop_at_first_block(MinfoT *m)
{
    int32_t first = m->bb_table[0]->fwd_entry[0];
    std::vector<int32_t> back;
    for (int32_t b = first; b < m->n_bb - 1; b++)
        for (int32_t i = 0; i < m->bb_table[b]->n_fwd_entry; i++)
            if (m->bb_table[b]->fwd_entry[i] == first)
                back.push_back(b);
    ASSERT_FALSE(back.empty());
    int16_t levels = (int16_t)back.size();
    LinfoT *l = pool_new<LinfoT>(m);
    l->nest_level = levels;
    l->inner = pool_new<LattrT *>(m, (size_t)levels);
    for (int16_t k = 0; k < levels; k++) {
        LattrT *a = pool_new<LattrT>(m);
        a->top_index = a->ent_index = first;
        a->bot_index = back[k];
        a->n_bb = a->bb_table_size = back[k] - first + 1;
        a->bb_table = pool_new<BBattrT *>(m, (size_t)a->n_bb);
        for (int32_t i = 0; i < a->n_bb; i++)
            a->bb_table[i] = m->bb_table[first + i];
        a->nest = k;
        a->pre_entry = pre_entry_node(m, m->bb_table[0], nullptr);
        for (int16_t o = k + 1; o < levels; o++)   // outer back edges enter the inner levels
            a->pre_entry = pre_entry_node(m, m->bb_table[back[o]], a->pre_entry);
        l->inner[k] = a;
    }
    l->outer = l->inner[levels - 1];
    LattrT *outer = l->outer;
    int32_t n_exit = 0;
    outer->loop_exit_bb = pool_new<BBattrT *>(m, (size_t)outer->n_bb);
    for (int32_t i = 0; i < outer->n_bb; i++) {
        BBattrT *bb = outer->bb_table[i];
        bb->attr |= BBATTR_WITHIN_LOOP;
        bb->loop_id = 0;
        int16_t nest = levels - 1;
        for (int16_t k = 0; k < levels; k++)
            if (bb->bb_id <= back[k]) {
                nest = k;
                break;
            }
        bb->nest_level = nest;
        for (int32_t s = 0; s < bb->n_fwd_entry; s++)
            if (bb->fwd_entry[s] > back[levels - 1]) {
                outer->loop_exit_bb[n_exit++] = bb;
                bb->attr |= BBATTR_LOOP_EXIT_POINT;
                break;
            }
    }
    outer->n_loop_exit_bb = n_exit;
    m->bb_table[first]->attr |= BBATTR_LOOP_ENTRY_POINT;
    m->loop_table = pool_new<LinfoT *>(m);
    m->loop_table[0] = l;
    m->n_loops = m->loop_table_size = 1;
}

std::vector<int32_t> ids_of(const BBlistT *n)
{
    std::vector<int32_t> v;
    for (; n != nullptr; n = n->next)
        v.push_back(n->bbattr->bb_id);
    std::sort(v.begin(), v.end());
    return v;
}

// A loop the loop construction marked invalid, of the block before the terminal.
void one_invalid_loop(MinfoT *m)
{
    // one loop of the method's blocks between the loop test and the back jump
    int32_t n = m->n_bb;
    LinfoT *l = pool_new<LinfoT>(m);
    LattrT *a = pool_new<LattrT>(m);
    a->top_index = a->ent_index = a->bot_index = n - 2;
    a->n_bb = a->bb_table_size = 1;
    a->bb_table = pool_new<BBattrT *>(m);
    a->bb_table[0] = m->bb_table[n - 2];
    l->nest_level = 1;
    l->attr = LINFO_INVALID_LOOP;
    l->outer = a;
    m->bb_table[n - 2]->attr |= BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP;
    m->bb_table[n - 2]->loop_id = 0;
    m->loop_table = pool_new<LinfoT *>(m);
    m->loop_table[0] = l;
    m->n_loops = m->loop_table_size = 1;
}

} // namespace

// The pseudo entry block in the pre-entry lists of every level around the first block gives way
// to the special entry block; the loop's indices follow the renumbering.
TEST_F(BcoptTest, LoopPreEntryMovesToTheSpecialEntryBlock)
{
    struct Row {
        const char *name;
        int levels;
    } rows[] = {{"spin", 1}, {"nested", 2}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        passes.mode = PassMode::record;
        passes.build_loops = loop_at_first_block;
        Optimized o(method("bo/Shapes", r.name), "NINLINING;NPSEUDOOP;NSWOPT;NDATAFLOW");
        ASSERT_EQ(o.result, JIT_SUCCESS_RETURN);
        MinfoT *m = &o.c.minfo;
        ASSERT_EQ(m->n_loops, 1);
        LinfoT *l = m->loop_table[0];
        ASSERT_EQ(l->nest_level, r.levels);
        BBattrT *entry = m->bb_table[1];
        ASSERT_TRUE(is_special_entry(entry));
        EXPECT_FALSE(entry->attr & BBATTR_WITHIN_LOOP);
        int32_t header = entry->fwd_entry[0];
        EXPECT_EQ(header, 2);
        EXPECT_TRUE(m->bb_table[header]->attr & BBATTR_LOOP_ENTRY_POINT);
        for (int k = 0; k < r.levels; k++) {
            SCOPED_TRACE(k);
            LattrT *a = l->inner[k];
            EXPECT_EQ(a->top_index, header);
            EXPECT_EQ(a->ent_index, header);
            std::vector<int32_t> expected = {1};
            for (int o = k + 1; o < r.levels; o++)
                expected.push_back(l->inner[o]->bot_index);   // the outer back edge's block
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(ids_of(a->pre_entry), expected);
            for (int32_t i = 0; i < a->n_bb; i++) {
                EXPECT_GE(a->bb_table[i]->bb_id, a->top_index);
                EXPECT_LE(a->bb_table[i]->bb_id, a->bot_index);
            }
        }
        // the back edges still reach the header under its new index
        BBattrT *bottom = m->bb_table[l->outer->bot_index];
        bool back = false;
        for (int32_t i = 0; i < bottom->n_fwd_entry; i++)
            back = back || bottom->fwd_entry[i] == header;
        EXPECT_TRUE(back);
        jit_verify_loop_pre_entry(m, stderr);
    }
}

// An instance method with a loop and no calls gets field privatization; a failure there ends
// the stage.
TEST_F(BcoptTest, FieldPrivatizationGateAndFailure)
{
    for (bool_t ok : {TRUE, FALSE}) {
        SCOPED_TRACE(ok);
        passes = PassDoubles{};
        passes.mode = PassMode::record;
        passes.build_loops = one_invalid_loop;
        passes.privatization_result = ok;
        Optimized o(method("bo/Shapes", "sumField"), "NINLINING;NPSEUDOOP;NSWOPT;NDATAFLOW");
        EXPECT_EQ(o.result, ok ? JIT_SUCCESS_RETURN : JIT_FAIL_RETURN);
        EXPECT_EQ(passes.calls, (std::vector<std::string>{"loops", "field_privatization"}));
    }
    // barred by the method attribute, by NPRIVATIZE, or in a static method
    passes = PassDoubles{};
    passes.mode = PassMode::record;
    passes.build_loops = loop_at_first_block;
    Optimized st(method("bo/Shapes", "spin"), "NINLINING;NPSEUDOOP;NSWOPT;NDATAFLOW");
    EXPECT_EQ(passes.calls, (std::vector<std::string>{"loops"}));
    passes.calls.clear();
    passes.build_loops = one_invalid_loop;
    Optimized barred(method("bo/Shapes", "sumField"), "NINLINING;NPSEUDOOP;NSWOPT;NDATAFLOW;NPRIVATIZE");
    EXPECT_EQ(passes.calls, (std::vector<std::string>{"loops"}));
}

// ---- the stage in the pipeline -----------------------------------------------------------

namespace {

// Compiles mb through the pipeline driver; the value of the compile loop's exit (0 when the
// attempt returned) and the attempt's result.
struct Attempt {
    int exit_value = 0;
    JIT_Result_type result = JIT_SUCCESS_RETURN;
    intfast_t level;
    bool wsid_local_freed = false;
    Attempt(MethodBlock *mb, const char *options, intfast_t start_level = 2) : level(start_level)
    {
        mb->xe.jit_data.CompiledCodeFlags = 0;
        MIuresT unresolved{};
        initialize_method_unresolved_info(&unresolved);
        CRinfoT crinfo{};
        crinfo._mb = mb;
        vm_host_use_options(options, mb, &crinfo);
        jit_preresolve_call_graph(mb, &unresolved, &crinfo, vm::main_ee);
        MinfoT *pre = static_cast<MinfoT *>(calloc(1, sizeof(MinfoT)));
        pre->_crinfo = &crinfo;
        pre->unresolved_info = &unresolved;
        MinfoT *mip = pre;
        void *cc = nullptr;
        jit_code_mem_alloc(&cc, &pre->m_block_list, sizeof(committed_code));
        jit_ee_tmp_ext_t *rec = jit_tmp_ext(vm::main_ee);
        jmp_buf env;
        rec->p_env = &env;
        intfast_t *lv = &level;
        volatile int v = setjmp(env);
        if (v == 0)
            result = JITGenNativeCode(mb, &mip, lv, 0);
        exit_value = v;
        rec->p_env = nullptr;
        wsid_local_freed = pre->wsid_local == nullptr;
        free(pre);
        jit_wmem_free_all();
    }
};

MinfoT *seen_after_stage;
int32_t seen_n_bb;
bool seen_special_entry;
jit_stage_fn real_stage_ten;

// The stages after the quadruple optimizer are not this test's: the attempt ends where they begin.
int end_before_the_dfs_map(MinfoT *, ExecEnv *)
{
    jit_stage_exit(-jit_pipeline[JIT_STAGE_DFS_MAP].number);
}

int stage_ten_then_look(MinfoT *m, ExecEnv *ee)
{
    int r = real_stage_ten(m, ee);
    seen_after_stage = m;
    seen_n_bb = m->n_bb;
    seen_special_entry = r == 0 && m->n_bb > 2 && is_special_entry(m->bb_table[1]);
    return r;
}

} // namespace

// Under NALL every shape passes the stage and the stack-register and quadruple stages after it;
// without options a pass not yet in the library ends it at the stage's number; the
// stage's own failure makes the attempt fail by return at a lower level.
TEST_F(BcoptTest, StageTenInThePipeline)
{
    real_stage_ten = jit_pipeline[JIT_STAGE_BYTECODE_OPT].run;
    jit_set_stage(JIT_STAGE_BYTECODE_OPT, stage_ten_then_look);
    jit_stage_fn dfs_map = jit_set_stage(JIT_STAGE_DFS_MAP, end_before_the_dfs_map);
    const int after_quadruples = -jit_pipeline[JIT_STAGE_DFS_MAP].number;
    struct Row {
        const char *cls, *name;
    } rows[] = {
        {"bo/Shapes", "straight"}, {"bo/Shapes", "cond"}, {"bo/Shapes", "noLocals"}, {"bo/Shapes", "spin"},
        {"bo/Shapes", "nested"}, {"bo/Shapes", "guarded"}, {"bo/Shapes", "choose"}, {"bo/Shapes", "sumField"},
        {"bo/Shapes", "caller"}, {"bo/BoSub", "twice"}, {"bo/BoSub", "thrower"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        MethodBlock *mb = method(r.cls, r.name);
        ASSERT_NE(mb, nullptr);
        // past the stage, through the stack registers and the quadruples
        seen_special_entry = false;
        Attempt all_off(mb, "NALL");
        EXPECT_TRUE(seen_special_entry);
        EXPECT_EQ(all_off.exit_value, after_quadruples);
        seen_special_entry = false;
        Attempt level1(mb, "NINLINING;NPSEUDOOP;NSWOPT;NBBDFSSORT;NPRIVATIZE;NDATAFLOW;NQOPTIMIZE;NSEPARATE_RARE_PATH", 1);
        EXPECT_TRUE(seen_special_entry);
        EXPECT_EQ(level1.exit_value, after_quadruples);
        Attempt none(mb, "");
        EXPECT_EQ(none.exit_value, -10);
    }
    // a failing pass: the attempt returns failure, one level lower, its scratch pool freed
    passes.mode = PassMode::record;
    passes.loops_result = 1;
    Attempt failed(method("bo/Shapes", "straight"), "NDATAFLOW");
    EXPECT_EQ(failed.exit_value, 0);
    EXPECT_EQ(failed.result, JIT_FAIL_RETURN);
    EXPECT_EQ(failed.level, 1);
    EXPECT_TRUE(failed.wsid_local_freed);
    jit_set_stage(JIT_STAGE_BYTECODE_OPT, real_stage_ten);
    jit_set_stage(JIT_STAGE_DFS_MAP, dfs_map);
}

// ---- what the passes ask of the driver -------------------------------------------------------

namespace {

BBattrT *inserted, *thinned;
uint32_t thinned_n_code;

// Field privatization's kind of edit: a block between the method's first block and its first
// successor (a jump to it when the first block ends in one, else a no-operation it falls through),
// recorded as an insertion and renumbered into place.
void insert_block_after_first(MinfoT *m, bool_t *regenerate)
{
    inserted = nullptr;
    BBattrT *first = m->bb_table[m->bb_table[0]->fwd_entry[0]];
    ASSERT_EQ(first->n_fwd_entry, 1);
    CattrT last = last_code_bbattr(first);
    bool jumps = Get_OPC(last) == OPC_GOTO;
    bool_t grown = FALSE;
    table_expansion(m, 1, 0, 0, 0, 0, 0, FALSE, &grown);
    int32_t at = m->n_bb - 1;
    BBattrT *term = m->bb_table[at];
    BBattrT *bb = pool_new<BBattrT>(m);
    bb->bb_id = at;
    bb->try_region_no = -1;
    bb->rsfs_idx = SF_SUPPL_NOT_SET;
    bb->mb = m->mb;
    bb->n_fwd_entry = bb->n_bwd_entry = 1;
    bb->fwd_entry = pool_new<BBidxT>(m);
    bb->fwd_entry[0] = first->fwd_entry[0];
    CattrT ca = pool_new<codeattribute>(m);
    ca->q.uraquad.u1.s1.data19.pc = -1;
    if (jumps) {
        ca->attr = OPC_GOTO;
        ca->e.ext_attr = (uintptr_t)first->fwd_entry[0];
        last->e.ext_attr = (uintptr_t)at;
    } else {
        ca->attr = (uint32_t)OTHERS_OP_NOP << 16;
    }
    bb->ca_table = pool_new<CattrT>(m);
    bb->ca_table[0] = ca;
    bb->n_code = bb->ca_table_size = 1;
    m->n_code++;
    m->bb_table[at] = bb;
    first->fwd_entry[0] = at;
    ASSERT_TRUE(gen_cins_info(m, first->bb_id, at, at, FALSE));
    relink_terminal_link(m, term, at + 1);
    m->n_bb++;
    ASSERT_TRUE(bb_renumbering(m, FALSE));
    *regenerate = TRUE;
    inserted = bb;
}

// Type flow's kind of edit: an instruction deleted in place (it becomes a no-operation), with
// the requests for a new depth-first list and for the removal of no-operations.
void delete_an_instruction(MinfoT *m)
{
    thinned = nullptr;
    for (int32_t b = 1; b < m->n_bb - 1; b++)
        if (!Is_unreach_bbattr(m->bb_table[b]) && (thinned == nullptr || m->bb_table[b]->n_code > thinned->n_code))
            thinned = m->bb_table[b];
    ASSERT_GT(thinned->n_code, 2u);
    thinned_n_code = thinned->n_code;
    CattrT ca = thinned->ca_table[0];
    memset(ca, 0, sizeof(codeattribute));
    ca->attr = (uint32_t)OTHERS_OP_NOP << 16;
    ca->q.uraquad.u1.s1.data19.pc = -1;
    m->dfa_attr->dfa_attr |= DFA_REGENERATE_DFS | DFA_REMOVE_NOP;
}

} // namespace

// Blocks added by field privatization are in the depth-first list the flow analyses walk, and
// in the table and list the stage leaves; no-operations left by a flow analysis go.
TEST_F(BcoptTest, BlocksAndNoOperationsLeftByThePasses)
{
    passes.mode = PassMode::record;
    passes.build_loops = one_invalid_loop;
    passes.privatization_work = insert_block_after_first;
    passes.typeflow_work = delete_an_instruction;
    Optimized o(method("bo/Shapes", "sumField"), "NINLINING;NPSEUDOOP;NSWOPT");
    ASSERT_EQ(o.result, JIT_SUCCESS_RETURN);
    ASSERT_NE(inserted, nullptr);
    ASSERT_NE(thinned, nullptr);
    MinfoT *m = &o.c.minfo;
    EXPECT_EQ(passes.calls, (std::vector<std::string>{"loops", "field_privatization", "classflow", "nullcheck",
                                                      "privatize", "typeflow", "nullcheck", "arraycheck"}));
    EXPECT_EQ(std::count(passes.dfs_at_classflow.begin(), passes.dfs_at_classflow.end(), inserted), 1);
    EXPECT_EQ(m->n_bb, o.n_bb_before + 2);
    EXPECT_TRUE(is_special_entry(m->bb_table[1]));
    EXPECT_EQ(inserted->bb_id, 3);   // after the former first block, now at 2
    EXPECT_EQ(m->bb_table[3], inserted);
    EXPECT_EQ(std::count(m->dfs_list, m->dfs_list + m->n_dfs_list, 3), 1);
    EXPECT_EQ(thinned->n_code, thinned_n_code - 1);
    EXPECT_NE(m->top_free_cattr_single, nullptr);
    EXPECT_EQ(m->n_code, o.n_code_before + 2 - 1);
}

// The method attribute for more than 64 locals follows the count either way.
TEST_F(BcoptTest, ManyLocalsAttribute)
{
    struct Row {
        const char *cls, *name;
        bool many;
    } rows[] = {{"bo/BoSub", "wide", true}, {"bo/Shapes", "cond", false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Optimized o(method(r.cls, r.name), "NALL");
        ASSERT_EQ(o.result, JIT_SUCCESS_RETURN);
        EXPECT_EQ((o.c.minfo.method_attrib & MATTR_MANY_LOCALS) != 0, r.many);
    }
}
