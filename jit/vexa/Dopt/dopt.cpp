// The DAG optimizer's driver: the size limits, the private work pool that stands in for the
// method's `wsid_local` during the run, the arenas, the conversions to the graph and back, the
// pass sequence with the gate of every step, the work marks, and the repairs after a rewrite.
//
// The test mode (debug option "DOPT") converts each method to the graph and back without renaming;
// "DOPT(regen)" runs the sequence with every method's graph regenerated once.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "dopt.h"
#include "jit_compile.h"
#include "jit_hist.h"
#include "jit_loop.h"
#include "jit_options.h"
#include "jit_qopt.h"

DoptStepsT dopt_steps = {
    dopt_quad_to_dag,
    dopt_enssa_dag,
    do_dag_optimization,
    dopt_dag_to_quad,
    bb_straightening_basedon_scc,
    construct_loop_structure,
    propagate_non_rare_path_with_dfs_search,
};

namespace {

constexpr int32_t max_blocks = 1000;
constexpr int32_t max_quadruples = 2000;

// A global option of the pass table: asked only when compile options were given at all.
bool global_option(const char *name) { return optionsSet.compile && queryOption(name); }

bool method_mask(const MinfoT *m, int bit) { return method_option(m, bit); }

// Debug option "DOPT": each method to the graph and back without renaming; "DOPT(regen)"
// instead runs the sequence with every method's graph regenerated once first.
bool regen_mode() { return optionsSet.debug && queryOption("DOPT") && querySubOptionMatch("DOPT", "regen"); }

bool test_mode() { return optionsSet.debug && queryOption("DOPT") && !querySubOptionMatch("DOPT", "regen"); }

// What runs after a pass that left the regeneration request set, by the pass's step.
enum class regen_list {
    pdg,                  // the analyses and the values' links again
    pdg_assert,           // that, then assertions and loop variables
    validate_pdg_assert,  // the outer loops' validation first
    cfg_assert,           // the analyses and loop-carried marks, then assertions and loop variables
    assert_only,          // assertions and loop variables without regeneration
};

// The recovery list of a step. It runs only when the pass left the request set; the request is
// cleared by the regeneration, or after the list when the list has none.
bool_t recover(DoptT *d, regen_list list)
{
    // the sequence stops at the first step boundary once the slots ran out
    if (d->attr & DOPT_ATTR_OUT_OF_LOCALS)
        return FALSE;
    if (!(d->attr & DOPT_ATTR_REGENERATE))
        return TRUE;
    switch (list) {
    case regen_list::pdg:
        return dopt_regenerate_pdg(d);
    case regen_list::validate_pdg_assert:
        if (!dopt_validate_outer(d))
            return FALSE;
        [[fallthrough]];
    case regen_list::pdg_assert:
        return dopt_regenerate_pdg(d) && dopt_insert_assertion(d) && dopt_analyze_loop_variable(d);
    case regen_list::cfg_assert:
        if (!dopt_regenerate_cfg(d) || !dopt_insert_assertion(d) || !dopt_analyze_loop_variable(d))
            return FALSE;
        d->attr &= ~DOPT_ATTR_REGENERATE;
        return TRUE;
    case regen_list::assert_only:
        if (!dopt_insert_assertion(d) || !dopt_analyze_loop_variable(d))
            return FALSE;
        d->attr &= ~DOPT_ATTR_REGENERATE;
        return TRUE;
    }
    return FALSE;
}

// The merges that loop headers hold: one per loop variable (induction removal counts by them).
uint32_t header_merges(const DoptT *d)
{
    uint32_t n = 0;
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        const PDGnodeT *P = d->cfgn_rpo[i];
        if (P->itvl == nullptr || P->itvl->header != P)
            continue;
        for (uint32_t k = 0; k < P->n_dagn; k++)
            n += P->dagn_rpo[k]->type == DAGN_TYPE_MERGE;
    }
    return n;
}

// ", <n> <what>" for a count that is not zero, the plural for more than one.
void effect_text(char *buf, size_t size, uint32_t n, const char *one, const char *many, const char *rest)
{
    size_t used = strlen(buf);
    if (n == 0 || used >= size)
        return;
    snprintf(buf + used, size - used, ", %u %s %s", n, n == 1 ? one : many, rest);
}

// The history line of the sequence: the passes that ran and what they changed.
void history_passes(const DoptT *d, bool dead, bool juggle)
{
    const MinfoT *m = d->minfo;
    if (hist_fp == nullptr || m->mb == nullptr || m->mb->member.clazz == nullptr)
        return;
    const DoptEffectsT &e = d->effects;
    char changed[256] = "";
    effect_text(changed, sizeof changed, e.checks_removed, "check", "checks", "removed");
    effect_text(changed, sizeof changed, e.guards_installed, "guard", "guards", "installed");
    effect_text(changed, sizeof changed, e.loops_unrolled, "loop", "loops", "unrolled");
    effect_text(changed, sizeof changed, e.inductions_removed, "induction", "inductions", "removed");
    effect_text(changed, sizeof changed, e.loads_reused, "load", "loads", "reused");
    fprintf(hist_fp, "DAG passes\t{%s}{%s%s}%s%s relax%s%s%s\n", m->mb->member.clazz->name, m->mb->member.name,
            m->mb->member.signature, dead ? " dead" : "", juggle ? " juggle" : "",
            (d->attr & DOPT_ATTR_DEAD_REMOVED) ? ", nodes removed" : "",
            (d->attr & DOPT_ATTR_JUGGLED) ? ", copies bypassed" : "", changed);
    fflush(hist_fp);
}

} // namespace

void dopt_history_passed_over(const MinfoT *m, const char *why)
{
    if (hist_fp == nullptr || m->mb == nullptr || m->mb->member.clazz == nullptr)
        return;
    fprintf(hist_fp, "DAG optimizer passed over (%s)\t{%s}{%s%s}\n", why, m->mb->member.clazz->name,
            m->mb->member.name, m->mb->member.signature);
    fflush(hist_fp);
}

bool_t init_dopt(DoptT *d, MinfoT *minfo)
{
    memset(d, 0, sizeof(*d));
    d->minfo = minfo;
    return TRUE;
}

bool_t clear_dopt(DoptT *d)
{
    d->n_dagn = 0;
    d->n_pdgn = 0;
    return TRUE;
}

bool_t dopt_set_region_from_minfo(DoptT *d, MinfoT *m)
{
    if (m->n_bb <= 2)
        return TRUE;
    uint32_t n = (uint32_t)(m->n_bb - 2);
    d->bb_in = static_cast<BBattrT **>(dopt_alloc_perm(d, (size_t)n * sizeof(BBattrT *)));
    if (d->bb_in == nullptr)
        return FALSE;
    for (uint32_t i = 0; i < n; i++)
        d->bb_in[i] = m->bb_table[i + 1];
    d->n_bb_in = n;
    return TRUE;
}

void set_opt_dopt(DoptT *d)
{
    for (uint32_t i = 0; i < d->n_cfgn; i++) {
        PDGnodeT *n = d->cfgn_rpo[i];
        if (n->attr & PDGN_ATTR_HAS_JSR)
            continue;
        if (n->bbattr == nullptr || !Is_rare_path_bbattr(n->bbattr))
            n->opt |= 0x08;
    }
    for (uint32_t k = 0; k < d->n_itvl_btmup; k++) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (I->attr & (ITVL_ATTR_RARE_PATH | ITVL_ATTR_JSR))
            continue;
        I->opt |= 0x20 | 0x01;
        if (I->level != 0)
            continue;
        I->opt |= 0x08;
        for (uint32_t j = 0; j < I->n_cfgn; j++) {
            PDGnodeT *n = I->cfgn_rpo[j];
            n->opt |= 0x04 | 0x01 | 0x10 | 0x02;
            n->opt &= (uint16_t)~0x08u;
        }
        if (!(I->attr & ITVL_ATTR_SPECIAL_QUAD))
            I->opt |= 0x10 | 0x04;
    }
}

// The pass sequence on a graph in single assignment form, each step under its option, with the
// recovery list that follows a step which reshaped the graph.
bool_t do_dag_optimization(DoptT *d)
{
    MinfoT *m = d->minfo;
    set_opt_dopt(d);
    // every method's graph regenerated once, as after a pass that reshaped it (a test switch)
    if (regen_mode())
        d->attr |= DOPT_ATTR_REGENERATE;
    if (!method_mask(m, 44) && !dopt_move_transfer_point(d))
        return FALSE;
    if (!recover(d, regen_list::pdg))
        return FALSE;
    if (!method_mask(m, 43) && !dopt_reform_nested_do_loop(d))
        return FALSE;
    if (!recover(d, regen_list::pdg))
        return FALSE;
    // facts about values and the loop variables, which every later step reads
    if (!dopt_insert_assertion(d) || !dopt_analyze_loop_variable(d))
        return FALSE;
    if (!global_option("NDOPT_SIMPLIFY")) {
        for (int round = 0; round < 2; round++) {
            bool_t simplified = FALSE;
            if (!dopt_do_simplification(d, &simplified))
                return FALSE;
            if (!simplified)
                break;
            if (!recover(d, regen_list::pdg_assert))
                return FALSE;
        }
    }
    bool version = !method_mask(m, 42);
    bool first = m->_crinfo != nullptr && (m->_crinfo->_cmp_attr & CMPATTR_first_compilation) != 0;
    if (version && !first && !dopt_eliminate_check(TRUE, d))
        return FALSE;
    if (!recover(d, regen_list::validate_pdg_assert))
        return FALSE;
    if (version && !dopt_eliminate_check(FALSE, d))
        return FALSE;
    if (!recover(d, regen_list::pdg_assert))
        return FALSE;
    if (!method_mask(m, 41) && !dopt_eliminate_array_access(d))
        return FALSE;
    if (!recover(d, regen_list::pdg_assert))
        return FALSE;
    if (version && !dopt_version_class_check(d))
        return FALSE;
    if (!recover(d, regen_list::pdg_assert))
        return FALSE;
    if (!method_mask(m, 44) && version && !dopt_remove_dummy_guard(d))
        return FALSE;
    if (!recover(d, regen_list::pdg_assert))
        return FALSE;
    bool ran_dead = !global_option("NDOPT_DEADSTORE");
    if (ran_dead && !dopt_eliminate_deadstore(d))
        return FALSE;
    if (!global_option("NDOPT_INDUCTION")) {
        uint32_t before = header_merges(d);
        if (!dopt_remove_induction(d))
            return FALSE;
        uint32_t after = header_merges(d);
        d->effects.inductions_removed += before > after ? before - after : 0;
    }
    if (!recover(d, regen_list::cfg_assert))
        return FALSE;
    bool ran_juggle = !global_option("NDOPT_JUGGLE");
    if (ran_juggle && !dopt_ban_juggling(d))
        return FALSE;
    if (!recover(d, regen_list::assert_only))
        return FALSE;
    if (!global_option("NDOPT_DEADSTORE") && !dopt_eliminate_deadstore(d))
        return FALSE;
    if (!dopt_relax_ordering_constraint(d) || !dopt_calc_path_dag(d))
        return FALSE;
    if (!dopt_dessa_dag(d) || (d->attr & DOPT_ATTR_OUT_OF_LOCALS))
        return FALSE;
    // leaving single assignment declined the method (its history line is written)
    if (d->attr & DOPT_ATTR_SSA_REFUSED)
        return TRUE;
    if (!dopt_relax_ordering_constraint(d))
        return FALSE;
    // a block whose order no longer follows its links would be written back wrong: the method
    // is left as it was
    bool_t consistent = TRUE;
    if (!dopt_check_order(d, &consistent))
        return FALSE;
    if (!consistent) {
        dopt_history_passed_over(m, "block order does not follow its links");
        d->attr |= DOPT_ATTR_SSA_REFUSED;
        return TRUE;
    }
    if (!global_option("NDOPT_SCHEDULE") &&
        (!dopt_do_memory_operand(d) || !dopt_schedule_dag(d) || !dopt_undo_memory_operand(d)))
        return FALSE;
    if (!global_option("NDOPT_SHRINK_DAG") && !dopt_shrink_dag(d, TRUE, TRUE))
        return FALSE;
    history_passes(d, ran_dead, ran_juggle);
    return TRUE;
}

bool_t dag_optimization_step(MinfoT *m) { return dag_optimization_driver(m); }

namespace {

struct pool_swap {
    MinfoT *m;
    MEM_CTR_ID_T saved;
    MEM_CTR_ID_T own;
    bool restored;
    void put_back()
    {
        if (restored)
            return;
        if (own != nullptr)
            jit_wmem_free(own);
        own = nullptr;
        m->wsid_local = saved;
        restored = true;
    }
};

enum class exit_kind { common, unchanged };

// Why the first construction left the graph unusable, or null.
const char *graph_refusal(uint32_t attr)
{
    if (attr & DOPT_ATTR_NO_REACHING_DEF)
        return "no reaching definitions";
    if (attr & DOPT_ATTR_HAS_JSR)
        return "subroutines";
    if (attr & DOPT_ATTR_LONG_INT_CONFLICT)
        return "a slot read as long and as int";
    if (attr & DOPT_ATTR_OUTSIDE_NUMBERING)
        return "an operand outside the variable numbering";
    return nullptr;
}

// A step ran out of slots: the method is passed over as it was (nothing was written back, and the
// driver puts the count of locals back).
bool out_of_locals(const DoptT &d)
{
    if (!(d.attr & DOPT_ATTR_OUT_OF_LOCALS))
        return false;
    dopt_history_passed_over(d.minfo, "out of local slots");
    return true;
}

// Steps 4 to 13 of the driver, with the private pool in place. `ret` is the result on the
// common exit; the answer tells which exit to take.
exit_kind run(DoptT &d, MinfoT *m, DFA_ATTR_TYPE *dfa, bool_t &ret, bool &rewrite_began)
{
    ret = FALSE;
    init_dopt(&d, m);
    d.temp_size_hint = d.perm_size_hint = d.eter_size_hint = 4096;
    d.code_size_hint = 1024;
    d.term_stack_size_hint = 128;
    if (!dopt_init_temp(&d) || !dopt_init_perm(&d) || !dopt_init_eter(&d))
        return exit_kind::common;
    if (m->n_bb > 2) {
        clear_dopt(&d);
        if (!dopt_set_region_from_minfo(&d, m))
            return exit_kind::common;
        d.n_physical_int_reg = 7;
        d.n_physical_fp_reg = 7;
        bool testing = test_mode();
        if (!dopt_steps.quad_to_dag(&d))
            return exit_kind::common;
        if (const char *why = graph_refusal(d.attr)) {
            dopt_history_passed_over(m, why);
            ret = TRUE;
            return exit_kind::unchanged;
        }
        if (!testing) {
            bool_t renamed = dopt_steps.enssa(&d);
            if (out_of_locals(d)) {
                ret = TRUE;
                return exit_kind::unchanged;
            }
            if (!renamed)
                return exit_kind::common;
            if (d.attr & DOPT_ATTR_SSA_REFUSED) {
                dopt_history_passed_over(m, "single assignment refused");
                ret = TRUE;
                return exit_kind::unchanged;
            }
            // a step that declines the method (it writes its own history line) leaves it as it
            // was, also when it stopped the sequence: nothing was written back yet
            bool_t done = dopt_steps.sequence(&d);
            // the graph is written back only after a sequence that went through: otherwise the
            // transfer entries it moved into loop copies go back to their blocks
            if (!done || (d.attr & (DOPT_ATTR_OUT_OF_LOCALS | DOPT_ATTR_SSA_REFUSED)))
                dopt_undo_transfer_moves(&d);
            if (out_of_locals(d)) {
                ret = TRUE;
                return exit_kind::unchanged;
            }
            if (!done && !(d.attr & DOPT_ATTR_SSA_REFUSED))
                return exit_kind::common;
            if (d.attr & DOPT_ATTR_SSA_REFUSED) {
                ret = TRUE;
                return exit_kind::unchanged;
            }
        }
        rewrite_began = true;
        if (!dopt_steps.dag_to_quad(&d))
            return exit_kind::common;
        if (testing && hist_fp != nullptr && m->mb != nullptr && m->mb->member.clazz != nullptr) {
            fprintf(hist_fp, "DAG round trip\t{%s}{%s%s} %d blocks\n", m->mb->member.clazz->name,
                    m->mb->member.name, m->mb->member.signature, m->n_bb);
            fflush(hist_fp);
        }
        dopt_clear_temp(&d);
        dopt_clear_perm(&d);
    }
    m->method_attrib |= 0x40000u;
    if (d.attr & DOPT_ATTR_REWRITTEN) {
        if ((d.attr & DOPT_ATTR_SIMPLIFIED) && dfa != nullptr)
            dfa->dfa_attr |= DFA_COPYPROPA_WANTED;
        if (dopt_steps.straighten(m) == JIT_FAIL_RETURN)
            return exit_kind::common;
        if (!dopt_steps.loop_structure(m))
            return exit_kind::common;
        setBBSetTryRegionNo(m, m->bb_table, m->n_bb, m->n_exception_handler_entry, m->n_jsr_entry);
    }
    if (optionsSet.debug) {
        if (queryOption("phases"))
            querySubOptionMatch("phases", "il");
        (void)queryOption("DOPT");
    }
    dopt_free_temp(&d);
    dopt_free_perm(&d);
    dopt_free_eter(&d);
    ret = TRUE;
    return exit_kind::common;
}

} // namespace

bool_t dag_optimization_driver(MinfoT *minfo)
{
    bool_t ret = FALSE;
    DFA_ATTR_TYPE *dfa = minfo->dfa_attr;
    pool_swap pool{minfo, minfo->wsid_local, nullptr, false};
    exit_kind how = exit_kind::unchanged;
    if (minfo->n_bb > max_blocks || minfo->n_code > max_quadruples) {
        dopt_history_passed_over(minfo, minfo->n_bb > max_blocks ? "more than 1000 blocks" : "more than 2000 quadruples");
        ret = TRUE;
    } else {
        pool.own = jit_wmem_init(4096, FALSE);
        if (pool.own == nullptr)
            return FALSE;
        minfo->wsid_local = pool.own;
        DoptT d;
        uint16_t nlocals = minfo->nlocals;
        bool rewrite_began = false;
        how = run(d, minfo, dfa, ret, rewrite_began);
        // A failure once the blocks were being rewritten leaves a record that is neither the old
        // method nor the new one: no later attempt may go on from it.
        if (!ret && rewrite_began)
            minfo->method_attrib |= MATTR_NO_RETRY;
        // slots taken by a renaming that was then declined are not referenced by any quadruple
        if (how == exit_kind::unchanged)
            minfo->nlocals = nlocals;
    }
    if (how == exit_kind::unchanged) {
        pool.put_back();
        if (dopt_steps.rare_paths(minfo) == 1)
            ret = FALSE;
    }
    pool.put_back();
    return ret;
}
