// The quadruple optimizer's driver: the quadruple form made, then the passes of the quadruple
// level in their fixed order with the gates of the optimisation level, the per-method options
// and the requests the passes leave in the flag words, and a core loop of array-check
// elimination and commoning followed by copy propagation. The first step that fails names
// itself through the sub-code; the pipeline then abandons the attempt.
//
// Debug option "phases" with sub-option "il" (restricted to a method) prints the IR after each
// pass, named by the pass.
#include <cstdio>
#include <string>

#include "jit_bcopt.h"
#include "jit_frontend.h"
#include "jit_livevar.h"
#include "jit_loop.h"
#include "jit_options.h"
#include "jit_qopt.h"
#include "jit_stack.h"

namespace {

// The code generator's own rule of long and floating memory operands, beside the marks of the
// chain walk.
void library_memory_operands(MinfoT *minfo) { memop_mark_candidates(minfo); }

// Every pass keeps the loop table consistent (the levels' block ranges only up to the blocks made
// since the last renumbering): the debug build checks it.
void library_check_loop_table([[maybe_unused]] MinfoT *minfo, [[maybe_unused]] const char *pass)
{
#if defined(VEXA_DEBUG)
    if (minfo->n_loops > 0)
        jit_verify_loop_table_unnumbered(minfo, pass);
#endif
}

} // namespace

const qopt_passes jit_qopt_library_passes = {
    Initialize_const_table,
    generate_quadruple,
    bb_straightening,
    regenerate_dfs_list,
    eliminate_unreachable_bb_from_loop_table,
    bb_renumbering,
    Initialize_lvar_characteristics,
    dataflow_Q_copypropa,
    dataflow_Q_deadstore,
    remove_nop,
    rename_local_variables,
    dataflow_Q_clsinitialize,
    dataflow_Q_classflow,
    TransformForArchitecture_first,
    cha_opt,
    dataflow_Q_nullcheck,
    dataflow_Q_fsescape,
    dataflow_Q_arraycheck,
    dataflow_Q_commoning,
    dataflow_Q_bwd_copypropa,
    dag_optimization_step,
    dataflow_Q_explicit_nullcheck,
    coloring_driver,
    bb_goto_elimination,
    dataflow_Q_reachdef,
    dataflow_Q_UD_DU,
    dataflow_Q_syncopt,
    TransformForArchitecture_last,
    library_memory_operands,
    generate_Q_lvar_tbl,
    dataflow_Q_livevar,
    add_and_allocate_color,
    dataflow_athrow,
    allocate_lvattr_tbl,
    dataflow_Q_meantime,
    dataflow_Q_spoptimize,
    dataflow_Q_calldom,
    dataflow_Q_delayed_index,
    dataflow_Q_constraint_back_propa,
    propagate_non_rare_path_with_dfs_search,
    library_check_loop_table,
};

qopt_passes jit_qopt_passes = jit_qopt_library_passes;

namespace {

// The steps of one run; 0 when every step succeeded, else the failing step's sub-code.
class QoptRun {
public:
    QoptRun(MinfoT *minfo) : m(minfo), d(minfo->dfa_attr), P(jit_qopt_passes) {}
    int run();

private:
    MinfoT *m;
    DFA_ATTR_TYPE *d;
    const qopt_passes &P;

    // The IR after a pass (debug option "phases(il)"); answers the pass's result.
    template <typename R>
    R dumped(const char *pass, R result)
    {
        if (optionsSet.debug && querySubOptionMatch("phases", "il"))
            jit_dump_ir(stdout, m, (std::string("after ") + pass).c_str());
        return result;
    }
    // The same, and the check of the loop table.
    template <typename R>
    R after(const char *pass, R result)
    {
        dumped(pass, result);
        P.check_loop_table(m, pass);
        return result;
    }
    bool skip_opt() const { return (m->method_attrib & MATTR_SKIP_OPT) != 0; }
    bool has_handlers_or_jsr() const { return m->n_exception_handler_entry > 0 || m->n_jsr_entry > 0; }
    bool option(int bit) const { return method_option(m, bit); }
    void forget_block_order()
    {
        d->ndfs = 0;
        d->dfs_list = nullptr;
    }
    void rebuild_block_order()
    {
        d->dfa_attr &= ~DFA_REGENERATE_DFS;
        forget_block_order();
        after("regenerate_dfs_list", P.regenerate_dfs_list(m));
    }
    int copypropa(bool_t is_first) { return after("dataflow_Q_copypropa", P.copypropa(m, d, is_first)) == 1 ? 10 : 0; }
    int deadstore(bool_t is_shrink) { return after("dataflow_Q_deadstore", P.deadstore(m, d, is_shrink)) == 1 ? 11 : 0; }
    int nullcheck() { return after("dataflow_Q_nullcheck", P.nullcheck(m, d)) == 1 ? 20 : 0; }
    int classflow() { return after("dataflow_Q_classflow", P.classflow(m, d)) == 1 ? 15 : 0; }
    void initialize_lvar_characteristics()
    {
        P.initialize_lvar_characteristics(m, d);
    }

    int quadruples_and_blocks();
    int early_passes();
    int middle_passes();
    int core_loop();
    int late_passes();
    int closing_passes();
    int local_attribute_tables();
};

#define STEP(expr)        \
    do {                  \
        int code_ = expr; \
        if (code_ != 0)   \
            return code_; \
    } while (0)

// Steps 1 to 4: the quadruple form, straightened and renumbered.
int QoptRun::quadruples_and_blocks()
{
    m->shrink_table = nullptr;
    P.initialize_const_table(m);
    if (after("generate_quadruple", P.generate_quadruple(m)) == JIT_FAIL_RETURN)
        return 5;
#if defined(VEXA_DEBUG)
    jit_verify_loop_pre_entry(m, nullptr);
#endif
    m->method_attrib |= MATTR_NO_UDCHAIN;
    m->method_attrib &= ~(MATTR_NO_QNULLCHECK_WORK | MATTR_NO_QARRAYCHECK_WORK | MATTR_NO_QCLASSFLOW_WORK);
    bool_t regen = FALSE;
    // (the blocks it leaves unreachable leave the loop table in the next step)
    if (dumped("bb_straightening", P.bb_straightening(m, TRUE, &regen)) == 1)
        return 7;
    m->after_bb_straightening = 1;
    if (regen) {
        if (!P.regenerate_dfs_list(m))
            return 8;
        if (m->n_loops > 0 && !P.eliminate_unreachable_bb_from_loop_table(m))
            return 9;
    }
    after("bb_renumbering", P.bb_renumbering(m, TRUE));
    // The blocks have new numbers: an order cached by the bytecode optimizer names old ones.
    forget_block_order();
    return 0;
}

// Steps 5 to 8: the first copy propagation and dead stores, renaming and the class passes, the
// early architecture transforms.
int QoptRun::early_passes()
{
    initialize_lvar_characteristics();
    d->dfa_attr |= DFA_CONSTPROP;
    STEP(copypropa(TRUE));
    STEP(deadstore(TRUE));
    if (!skip_opt()) {
        if (m->shrink_table == nullptr || m->nlocals_before_first_shrink == 0) {
            m->shrink_table = static_cast<int32_t *>(jit_wmem_alloc(TRUE, m->wsid, sizeof(int32_t) * (m->nlocals + 1u)));
            m->nlocals_before_first_shrink = m->nlocals;
            for (int32_t i = 0; i < m->nlocals; i++)
                m->shrink_table[i] = i;
        }
        P.remove_nop(m);
        after("rename_local_variables", P.rename_local_variables(m, d));
        d->dfa_attr |= DFA_LOCALS_RENAMED;
        if (has_handlers_or_jsr())
            d->dfa_attr |= DFA_DEADSTORE_WANTED;
        initialize_lvar_characteristics();
        if (after("dataflow_Q_clsinitialize", P.clsinitialize(m, d)) == 1)
            return 42;
        STEP(classflow());
    }
    if (after("TransformForArchitecture_first", P.arch_first(m, d)) == JIT_FAIL_RETURN)
        return 31;
    return 0;
}

// Steps 10 to 13: class-hierarchy guards, null checks, escape analysis, the copy propagation and
// dead stores they asked for.
int QoptRun::middle_passes()
{
    if (after("cha_opt", P.cha_opt(m)) == 1)
        return 16;
    forget_block_order();
    if (d->dfa_attr & DFA_REGENERATE_DFS) {
        rebuild_block_order();
        m->method_attrib |= MATTR_NO_UDCHAIN;
    }
    STEP(nullcheck());
    if (after("dataflow_Q_fsescape", P.fsescape(m, d)) == 1)
        return 18;
    if (m->_crinfo != nullptr && m->_crinfo->_opt_level == OPTLEVEL_full_optimization)
        d->dfa_attr |= DFA_COPYPROPA_WANTED;
    if (d->dfa_attr & DFA_COPYPROPA_WANTED)
        STEP(copypropa(FALSE));
    if (d->dfa_attr & DFA_DEADSTORE_WANTED)
        STEP(deadstore(FALSE));
    return 0;
}

// Steps 14 and 15: array checks and commoning, then copy propagation, dead stores and null
// checks, for as long as a pass asks for copy propagation and the level's budget lasts.
int QoptRun::core_loop()
{
    int budget = 2;
    if (m->_crinfo != nullptr) {
        switch (m->_crinfo->_opt_level) {
        case OPTLEVEL_base_optimization: budget = -5; break;
        case OPTLEVEL_quick_optimization: budget = -1; break;
        case OPTLEVEL_full_optimization: budget = 4; break;
        default: break;
        }
    }
    if (m->n_loops > 0)
        budget += 1;
    bool completed = false;
    while (budget >= 0) {
        if (d->dfa_attr & DFA_REGENERATE_DFS)
            rebuild_block_order();
        if (after("dataflow_Q_arraycheck", P.arraycheck(m, d)) == 1)
            return 21;
        if (after("dataflow_Q_commoning", P.commoning(m, d)) == 1)
            return 22;
        if (!(d->dfa_attr & DFA_COPYPROPA_WANTED))
            break;
        completed = true;
        STEP(copypropa(FALSE));
        STEP(deadstore(FALSE));
        STEP(nullcheck());
        budget--;
    }
    if (completed) {
        STEP(classflow());
        STEP(copypropa(FALSE));
        if (d->dfa_attr & DFA_DEADSTORE_WANTED) {
            STEP(deadstore(FALSE));
            STEP(nullcheck());
        } else {
            d->dfa_attr |= DFA_DEADSTORE_WANTED;
        }
    }
    return 0;
}

// Steps 16 to 21: shrinking dead stores, backward copy propagation, the DAG optimizer, slot
// colouring, goto elimination, the chains and what runs on them.
int QoptRun::late_passes()
{
    if (d->dfa_attr & DFA_DEADSTORE_WANTED)
        STEP(deadstore(TRUE));
    d->commoning_excludes = nullptr;
    if (after("dataflow_Q_bwd_copypropa", P.bwd_copypropa(m, d)) == 1)
        return 24;
    if (!option(CROPT_NDOPT) && !option(CROPT_NSHRINKLVAR)) {
        d->dfa_attr |= DFA_DAG_REACHED;
        if (!after("dag_optimization_driver", P.dag_optimization(m)))
            return 25;
        forget_block_order();
    }
    if (d->dfa_attr & DFA_COPYPROPA_WANTED)
        STEP(copypropa(FALSE));
    STEP(deadstore(TRUE));
    after("dataflow_Q_explicit_nullcheck", P.explicit_nullcheck(m, d));
    d->dfa_attr |= DFA_DAG_REACHED;
    if (after("coloring_driver", P.coloring(m, d)) == 1)
        return 30;
    initialize_lvar_characteristics();
    if (has_handlers_or_jsr())
        d->dfa_attr |= DFA_DEADSTORE_WANTED;
    if (d->dfa_attr & DFA_DEADSTORE_WANTED)
        STEP(deadstore(!has_handlers_or_jsr()));
    P.remove_nop(m);
    if (after("bb_goto_elimination", P.goto_elimination(m)))
        forget_block_order();
    if (option(CROPT_NDATAFLOW)) {
        m->method_attrib |= MATTR_NO_UDCHAIN;
    } else {
        after("dataflow_Q_reachdef", P.reachdef(m, d));
        after("dataflow_Q_UD_DU", P.ud_du(m, d, FALSE));
        after("dataflow_Q_syncopt", P.syncopt(m, d));
        if (d->dfa_attr & DFA_REGENERATE_DFS) {
            rebuild_block_order();
            m->method_attrib |= MATTR_NO_UDCHAIN;
        }
    }
    if (!option(CROPT_NINLINE_ATHROW)) {
        d->dfa_attr |= DFA_LATE_CLASSFLOW;
        STEP(classflow());
    }
    return 0;
}

// Step 26: the local attribute tables of the blocks (none when the method keeps no tables).
int QoptRun::local_attribute_tables()
{
    if (P.allocate_lvattr_tbl(m, m->bb_table[0]) == 1)
        return 48;
    if (m->method_attrib & MATTR_NO_LOCAL_TABLES) {
        for (int32_t l = 0; l < m->n_loops; l++) {
            LinfoT *loop = m->loop_table[l];
            if (loop == nullptr)
                continue;
            loop->int_local_tbl = loop->fp_local_tbl = nullptr;
            loop->n_int_locals = loop->n_fp_locals = 0;
        }
        for (int32_t t = 0; t < m->n_tiles && m->tile_table != nullptr; t++) {
            TileinfoT *tile = &m->tile_table[t];
            tile->int_locals_tbl = tile->fp_locals_tbl = nullptr;
            tile->n_int_locals = tile->n_fp_locals = 0;
        }
        for (int32_t b = 1; b <= m->n_bb - 2; b++) {
            m->bb_table[b]->BB_locals_tbl = nullptr;
            m->bb_table[b]->BB_lvattr_tbl = nullptr;
        }
        m->method_attrib |= MATTR_NO_LOCAL_TABLES;
        return 0;
    }
    for (int32_t b = 1; b <= m->n_bb - 2; b++)
        if (P.allocate_lvattr_tbl(m, m->bb_table[b]) == 1)
            return 48;
    return 0;
}

// Steps 22 to 30: the late architecture transforms, the local tables, liveness, the colour hints
// and block marks, next-use distances, the last-call marks, the delayed index update, the colour
// constraints and the rare-path marks.
int QoptRun::closing_passes()
{
    if (after("TransformForArchitecture_last", P.arch_last(m, d)) == JIT_FAIL_RETURN)
        return 32;
    if (m->method_attrib & MATTR_NO_UDCHAIN) {
        if (!skip_opt())
            after("dataflow_Q_deadstore", P.deadstore(m, d, !has_handlers_or_jsr()));
        P.remove_nop(m);
        after("dataflow_Q_reachdef", P.reachdef(m, d));
    }
    P.memory_operands(m);
    if (after("generate_Q_lvar_tbl", P.generate_lvar_tbl(m)) == JIT_FAIL_RETURN)
        return 34;
    d->dfa_attr |= DFA_BUILD_FULL_LIVEVAR;
    m->method_attrib &= ~MATTR_NO_LIVEVAR;
    if (after("dataflow_Q_livevar", P.livevar(m, d)) == 1)
        return 35;
    d->dfa_attr &= ~DFA_BUILD_FULL_LIVEVAR;
    if (after("add_and_allocate_color", P.add_and_allocate_color(m)) == 1)
        return 36;
    if (after("dataflow_athrow", P.athrow(m, d)) == 1)
        return 1;
    m->method_attrib |= MATTR_ATHROW_DONE;
    STEP(local_attribute_tables());
    if (option(CROPT_NDATAFLOW) || skip_opt()) {
        m->method_attrib |= MATTR_NO_MEANTIME;
    } else {
        m->method_attrib &= ~MATTR_NO_MEANTIME;
        if (after("dataflow_Q_meantime", P.meantime(m, d)) == 1)
            return 37;
    }
    if (after("dataflow_Q_spoptimize", P.spoptimize(m)) == 1)
        return 38;
    if (!skip_opt())
        after("dataflow_Q_calldom", P.calldom(m, d));
    after("dataflow_Q_delayed_index", P.delayed_index(m));
    for (int32_t b = 0; b < m->n_bb; b++)
        if (!Is_unreach_bbattr(m->bb_table[b]))
            m->bb_table[b]->entry_color_locals = nullptr;
    if (after("dataflow_Q_constraint_back_propa", P.constraint_back_propa(m, d)) == 1)
        return 39;
    if (after("propagate_non_rare_path_with_dfs_search", P.propagate_non_rare_path(m)) == 1)
        return 40;
    return 0;
}

int QoptRun::run()
{
    STEP(quadruples_and_blocks());
    STEP(early_passes());
    if (!skip_opt()) {
        STEP(middle_passes());
        STEP(core_loop());
        STEP(late_passes());
    }
    return closing_passes();
}

#undef STEP

} // namespace

JIT_Result_type quadruple_optimization(MinfoT *minfo, int *subcode)
{
    int code = QoptRun(minfo).run();
    if (code != 0) {
        *subcode = code;
        minfo->method_attrib &= ~MATTR_QUADRUPLE;
        return JIT_FAIL_RETURN;
    }
    if (minfo->wsid_local != nullptr)
        jit_wmem_reset(minfo->wsid_local);
    return JIT_SUCCESS_RETURN;
}
