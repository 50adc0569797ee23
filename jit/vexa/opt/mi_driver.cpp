// Inlining driver: the rounds of normal inlining between the devirtualization steps, the frame
// supplement records of the inlined frames, then the calls of the method to itself (the root
// method's analysis is in mi_root.cpp).
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_frontend.h"

// ---------------------------------------------------------------------------------------
// The inlining of one compilation

namespace {

bool_t method_opt(MIainfoT *ai, const char *name) { return cr_option(ai->_crinfo_cache, name); }

// The stack maps of the calls come from the class flow about to run: a map left from an earlier
// round describes a block as it was then.
void forget_call_stack_maps(MinfoT *minfo)
{
    for (int32_t b = 0; b < minfo->n_bb; b++) {
        BBattrT *bb = minfo->bb_table[b];
        for (uint32_t i = 0; bb != nullptr && i < bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            uint32_t opc = ca != nullptr ? Get_OPC(ca) : 0;
            if (opc >= OPC_IINVOKE && opc <= OPC_ANYINVOKE)
                ca->e.ext_attr = 0;
        }
    }
}

} // namespace

JIT_Result_type mi2_driver_for_normal_invocations(MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    bool_t go_on = TRUE;
    for (int32_t iteration = 0;; iteration++) {
        if (!front_cache_is_empty(&ai->_unsolved_vinvoke_cache) ||
            (iteration == 0 && (ai->_attr & MIAATTR_has_dispatched_invocation))) {
            if (go_on && !method_opt(ai, "NMI_CLASSFLOW")) {
                generate_dfs_list(minfo);
                forget_call_stack_maps(minfo);
                dataflow_classflow(minfo, minfo->dfa_attr, TRUE,
                                   Is_mi2ctrl(ai, MI2CTRL_SW4A_INTERLOCK_CHAPATCH) ? FALSE : TRUE);
                ExecEnv *ee = ai->_ee != nullptr ? ai->_ee : lumora_EE();
                if (ee->exceptionKind != 0)
                    return JIT_FAIL_RETURN;
                analyze_virtual_method_invocation(ai);
                if (ee->exceptionKind != 0)
                    return JIT_FAIL_RETURN;
            } else {
                devirtualize_by_using_resolved_mb(ai, TRUE);
            }
        }
        go_on = FALSE;
        eliminate_unreachable_bb_by_dfs_search(minfo);
        search_and_make_call_tree(ai);
        reflect_callee_info_in_the_caller(ai);
        bool_t selected = classify_normal_invocations(ai);
        calculate_expansion_buffer_size_for_normal_invocatoin_inlining(ai);
        bool_t regen = FALSE;
        table_expansion(minfo, ai->_n_inc_bb, ai->_n_inc_handler_entry, 0, ai->_n_inc_terminal_link,
                        ai->_n_inc_jsr_entry, 0, FALSE, &regen);
        ai->_terminal_bb = minfo->bb_table[minfo->n_bb - 1];
        minfo->n_bb--;
        if (ai->_n_inc_jsr_entry > 0)
            ai->_jsr_body_entry_table =
                static_cast<int32_t *>(jit_wmem_alloc(TRUE, ai->_wsid, (size_t)ai->_n_inc_jsr_entry * sizeof(int32_t)));
        assert(ai->_mct_node._callee_list != nullptr);
        if (do_normal_invocation_inlining(ai) != JIT_SUCCESS_RETURN)
            return JIT_FAIL_RETURN;
        if (ai->_n_jsr_body_entry_table > 0) {
            assert(minfo->n_jsr_entry + ai->_n_jsr_body_entry_table <= minfo->jsr_entry_size);
            add_jsr_entry(minfo, ai->_jsr_body_entry_table, ai->_n_jsr_body_entry_table);
            ai->_n_jsr_body_entry_table = 0;
        }
        relink_terminal_link(minfo, ai->_terminal_bb, minfo->n_bb);
        minfo->n_bb++;
        assert(minfo->n_bb <= minfo->bb_table_size);
        update_maxstack_and_nlocals(minfo, ai->_n_inc_maxstack);
        // The handlers of the bodies inlined in this round need their catcher lists before the
        // next round's depth-first search asks which handlers a block reaches.
        if (minfo->n_cf_chunk >= 1 && minfo->n_try_region != minfo->n_exception_handler_entry &&
            generate_ccf(minfo) != 0)
            return JIT_FAIL_RETURN;
        go_on = selected && iteration < ai->_n_inline_iteration_maximum &&
                !front_cache_is_empty(&ai->_unsolved_vinvoke_cache);
        if (!go_on && front_cache_is_empty(&ai->_unsolved_vinvoke_cache))
            break;
    }
    if (ai->_n_sf_supplement_info > 0)
        generate_runtime_sf_supplementation_info(ai);
    return JIT_SUCCESS_RETURN;
}

// The calls of the compiled method to itself, after the normal calls: a loop for calls whose
// result is returned (with accumulators for one call whose result is combined first), a one-level
// copy of the body for the others.
JIT_Result_type mi2_driver_for_recursive_invocaitons(MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    // A method whose only calls are calls of itself has had no context budget set: the copies
    // are held to the totals.
    if (ai->_n_bb_maximum <= 0)
        set_budget_for_context(ai, 0, micntr_info.mi_inlining_depth_outof_loop, FALSE);
    analyze_ctree_front_cache(&ai->_ctree_fcb._front_recursion, ai, FALSE);
    classify_self_recursive_invocations(ai);
    calculate_expansion_buffer_size_for_recursive_invocatoin_optimization(ai);
    bool_t regen = FALSE;
    table_expansion(minfo, ai->_n_inc_bb, ai->_n_inc_handler_entry, 0, ai->_n_inc_terminal_link,
                    ai->_n_inc_jsr_entry, 0, FALSE, &regen);
    ai->_terminal_bb = minfo->bb_table[minfo->n_bb - 1];
    minfo->n_bb--;
    if (ai->_ext_tail_recursion_mp != nullptr) {
        do_extended_tail_recursion(ai->_ext_tail_recursion_mp, ai);
    } else {
        if (!front_cache_is_empty(&ai->_devirtualize_only_recursion_cache))
            (void)do_devirtualization_of_front_cache(&ai->_devirtualize_only_recursion_cache, ai);
        if (!front_cache_is_empty(&ai->_tail_recursion_cache))
            do_tail_recursion_method_invocation_optimization(ai);
        // The terminal goes above every block, so that copies of the body tell it apart.
        relink_terminal_link(minfo, ai->_terminal_bb, minfo->n_bb);
        update_maxstack_and_nlocals(minfo, ai->_n_inc_maxstack);
        if (!front_cache_is_empty(&ai->_recursive_unfolding_cache))
            do_self_recursive_method_unfolding(ai);
    }
    relink_terminal_link(minfo, ai->_terminal_bb, minfo->n_bb);
    minfo->n_bb++;
    assert(minfo->n_bb <= minfo->bb_table_size);
    // The method's version for other receivers, when a self-call was treated as direct.
    if ((ai->_attr & MIAATTR_specialize_by_this) && (ai->_attr & MIAATTR_specialization_prepared)) {
        ai->_terminal_bb = minfo->bb_table[minfo->n_bb - 1];
        minfo->n_bb--;
        execute_method_specialization_by_this(ai);
        relink_terminal_link(minfo, ai->_terminal_bb, minfo->n_bb);
        minfo->n_bb++;
        assert(minfo->n_bb <= minfo->bb_table_size);
    }
    return JIT_SUCCESS_RETURN;
}

void count_up_ncode_minfo(MinfoT *minfo)
{
    int32_t n = 0;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        if (!(bb->attr & BBATTR_UNREACHABLE_CODE))
            n += (int32_t)bb->n_code;
        bb->chapatch_info = nullptr;
    }
    minfo->n_code = n;
}

JIT_Result_type mi2_driver(MinfoT *minfo)
{
    MIainfoT *ai = mi_ainfo(minfo);
    ai->_n_inline_iteration_maximum = micntr_info.mi_n_iteration_of_normal_inlining_process;
    register_milist_to_front_cache(ai->_mct_node._callee_list, &ai->_ctree_fcb, ai, TRUE);
    register_milist_to_front_cache(ai->_mct_node._callee_list, &ai->_classify_fcb, ai, TRUE);
    // The version body of specialization by `this`: the body as it is before any inlining.
    MinfoT version;
    if (ai->_attr & MIAATTR_specialize_by_this) {
        if (!copt("NCHA") && minfo->n_exception_handler_entry == 0 && minfo->n_jsr_entry == 0) {
            ai->_original_method_info = &version;
            if (prepare_method_specialization_by_this(ai) == JIT_SUCCESS_RETURN)
                ai->_attr |= MIAATTR_specialization_prepared;
            else
                ai->_original_method_info = nullptr;
        }
        ai->_attr &= ~MIAATTR_specialize_by_this;
    }
    JIT_Result_type r = mi2_driver_for_normal_invocations(ai);
    if (r == JIT_SUCCESS_RETURN && !front_cache_is_empty(&ai->_classify_fcb._front_recursion))
        r = mi2_driver_for_recursive_invocaitons(ai);
    ai->_original_method_info = nullptr;
    ai->_attr &= ~(MIAATTR_specialization_prepared | MIAATTR_specialize_by_this);
    if (r != JIT_SUCCESS_RETURN)
        return JIT_FAIL_RETURN;
    count_up_ncode_minfo(minfo);
    close_miainfo(ai);
    return JIT_SUCCESS_RETURN;
}
