// The call tree of inlining candidates: front caches that order the call sites per context, the
// walk that prescans callees and grows the tree within the depth and size budgets of each
// context, block boundaries after candidate calls, and the frame-traversal safety of the methods
// in the tree.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_frontend.h"

namespace {

MImplistT *alloc_cell(MIainfoT *ai)
{
    MImplistT *c = ai->_unused_mplist;
    if (c != nullptr)
        ai->_unused_mplist = c->_next;
    else
        c = static_cast<MImplistT *>(jit_wmem_alloc(TRUE, ai->_wsid, sizeof(MImplistT)));
    memset(c, 0, sizeof *c);
    return c;
}

void free_cell(MImplistT *c, MIainfoT *ai)
{
    c->_next = ai->_unused_mplist;
    ai->_unused_mplist = c;
}

void push_head(MIfcT *fc, MIilistT *mp, MIainfoT *ai)
{
    MImplistT *c = alloc_cell(ai);
    c->_mp = mp;
    c->_attr = fc->_attr & 1u;
    c->_next = fc->_head;
    fc->_head = c;
    if (fc->_tail == nullptr)
        fc->_tail = c;
}

void append_tail(MIfcT *fc, MImplistT *c)
{
    c->_next = nullptr;
    if (fc->_tail != nullptr)
        fc->_tail->_next = c;
    else
        fc->_head = c;
    fc->_tail = c;
}

MImplistT *take_head(MIfcT *fc)
{
    MImplistT *c = fc->_head;
    fc->_head = c->_next;
    if (fc->_head == nullptr)
        fc->_tail = nullptr;
    return c;
}

bool_t has_current(const MIfcT *fc)
{
    return fc->_head != nullptr && (fc->_head->_attr & 1u) == (fc->_attr & 1u);
}

void reset_generation(MIfcT *fc)
{
    fc->_attr = (uint16_t)((fc->_attr & ~1u) | (fc->_head != nullptr ? fc->_head->_attr & 1u : 0u));
}

bool_t target_decided(const MIilistT *mp)
{
    return Is_decide_target_method_milist(mp);
}

int32_t guard_blocks(const MIilistT *mp) { return Is_interface_milist(mp) ? 3 : 2; }

uint32_t &ccflags(MethodBlock *mb) { return mb->xe.jit_data.CompiledCodeFlags; }

} // namespace

bool_t front_cache_is_empty(const MIfcT *fc) { return fc->_head == nullptr; }

void register_a_milist_to_front_cache(MIilistT *mp, MIfcbundleT *fcb, MIainfoT *miainfo, bool_t use_waiting)
{
    assert(Is_do_execution_milist(mp));
    MIfcT *fc;
    if (use_waiting && !target_decided(mp))
        fc = &fcb->_front_waiting;
    else if (Is_rec_milist(mp))
        fc = &fcb->_front_recursion;
    else if (mp->_mcc_info != nullptr)
        fc = &fcb->_front_mcc;
    else if (Is_tiny_milist(mp))
        fc = &fcb->_front_tiny;
    else if (Is_in_try_milist(mp))
        fc = &fcb->_front_in_try;
    else if (Is_within_loop_milist(mp))
        fc = &fcb->_front_in_loop;
    else
        fc = &fcb->_front_outof_loop;
    push_head(fc, mp, miainfo);
}

void register_milist_to_front_cache(MIilistT *list, MIfcbundleT *fcb, MIainfoT *miainfo, bool_t use_waiting)
{
    for (MIilistT *mp = list; mp != nullptr; mp = mp->_next)
        if (Is_do_execution_milist(mp))
            register_a_milist_to_front_cache(mp, fcb, miainfo, use_waiting);
}

void check_waiting_cache(MIfcbundleT *fcb, MIainfoT *miainfo)
{
    MIfcT *w = &fcb->_front_waiting;
    reset_generation(w);
    while (has_current(w)) {
        MImplistT *c = take_head(w);
        MIilistT *mp = c->_mp;
        if (target_decided(mp) && Is_do_execution_milist(mp)) {
            free_cell(c, miainfo);
            register_a_milist_to_front_cache(mp, fcb, miainfo, FALSE);
        } else {
            c->_attr = (uint16_t)((w->_attr & 1u) ^ 1u);
            append_tail(w, c);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Budgets

void set_budget_for_context(MIainfoT *ai, int32_t factor, int32_t depth, bool_t at_least_totals)
{
    const MIcontrolT &m = micntr_info;
    ai->_n_analysis_depth_maximum = depth;
    if (at_least_totals) {
        ai->_n_code_maximum = std::max(2 * ai->_n_code_orig, m.mi_ncode_result);
        ai->_n_bb_maximum = std::max(2 * ai->_n_bb_orig, m.mi_nbb_result);
        ai->_n_maxstack_maximum = std::max(2 * ai->_n_maxstack_orig, m.mi_maxstack_result);
        ai->_n_nlocals_maximum = std::max(2 * ai->_n_nlocals_orig, m.mi_nlocals_result);
    } else if (factor >= 1) {
        ai->_n_code_maximum = std::min(factor * ai->_n_code_orig, m.mi_ncode_result);
        ai->_n_bb_maximum = std::min((factor + 3) * ai->_n_bb_orig, m.mi_nbb_result);
        ai->_n_maxstack_maximum = std::min(factor * ai->_n_maxstack_orig, m.mi_maxstack_result);
        ai->_n_nlocals_maximum = std::min(factor * ai->_n_nlocals_orig, m.mi_nlocals_result);
    } else {
        ai->_n_code_maximum = m.mi_ncode_result;
        ai->_n_bb_maximum = m.mi_nbb_result;
        ai->_n_maxstack_maximum = m.mi_maxstack_result;
        ai->_n_nlocals_maximum = m.mi_nlocals_result;
    }
}

bool_t estimates_exceed_budget(const MIainfoT *ai)
{
    return ai->_n_estimated_code > ai->_n_code_maximum || ai->_n_estimated_bb > ai->_n_bb_maximum ||
           ai->_n_estimated_maxstack > ai->_n_maxstack_maximum || ai->_n_estimated_nlocals > ai->_n_nlocals_maximum;
}

void add_callee_to_estimates(MIainfoT *ai, MIsinfoT *callee, MCTnodeT *caller)
{
    MethodBlock *mb = callee->_mb;
    ai->_n_estimated_code += callee->_n_code;
    ai->_n_estimated_bb += callee->_n_bb;
    ai->_n_estimated_maxstack = std::max(ai->_n_estimated_maxstack, (int32_t)mb->maxstack + caller->_maxstack);
    ai->_n_estimated_nlocals = std::max(ai->_n_estimated_nlocals, (int32_t)mb->nlocals + caller->_nlocals);
    ai->_n_estimated_nlocals_no_overlap += mb->nlocals;
}

void stop_inlining_for_size_limitation(MIfcT *fc, MIainfoT *miainfo)
{
    bool_t out_of_blocks = FALSE;
    for (MImplistT *c = fc->_head; c != nullptr; c = c->_next) {
        MIilistT *mp = c->_mp;
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
        if (Is_do_execution_milist(mp) && Is_specialized_milist(mp) && !out_of_blocks) {
            if (miainfo->_n_estimated_bb > miainfo->_n_bb_maximum) {
                mp->_attr &= ~MIIATTR_DO_EXECUTION;
                out_of_blocks = TRUE;
            } else {
                miainfo->_n_estimated_bb += guard_blocks(mp);
            }
        } else {
            mp->_attr &= ~MIIATTR_DO_EXECUTION;
        }
    }
}

// ---------------------------------------------------------------------------------------
// The tree

MIsinfoT *mi_prescan_a_method(MinfoT *minfo, MethodBlock *mb, MIsinfoT *caller, MCTnodeT *node, ExecEnv *ee)
{
    (void)node;
    assert(search_existing_misinfo(minfo, mb) == nullptr);
    MIsinfoT *mis = setup_misinfo_for_analyzed_invocation(minfo, mb, caller);
    if (mis == nullptr)
        return nullptr;
    if (prescan_bytecode(minfo, mis, ee) != JIT_SUCCESS_RETURN)
        return nullptr;
    // The front end refuses a dynamic call site, and with it the whole caller the callee would
    // be put into: the callee stays a call, and later compilations skip it at once.
    if (mis->_attr & MISATTR_DYNAMIC_CALL) {
        mb->xe.jit_data.CompiledCodeFlags |= CCF_PRESCAN_REJECTED_B;
        return nullptr;
    }
    MIainfoT *ai = mi_ainfo(minfo);
    mis->_next_hash_entry = ai->_hash[mb->code_length & 7];
    ai->_hash[mb->code_length & 7] = mis;
    return mis;
}

MIsinfoT *mi_traverse_a_method(MinfoT *minfo, MethodBlock *mb, MIsinfoT *caller, ExecEnv *ee, int analysis_depth)
{
    (void)analysis_depth;
    return mi_prescan_a_method(minfo, mb, caller, nullptr, ee);
}

void check_and_traverse_invocations_to_make_ctree(MIilistT *mp, MIainfoT *ai)
{
    MCTnodeT *caller = mp->_caller_mct_node;
    assert(caller != nullptr && target_decided(mp) && Is_fin_common_check_milist(mp));
    MinfoT *minfo = ai->_method_info;
    if (Is_do_execution_milist(mp) && !Is_fin_cs_mb_check_milist(mp))
        set_a_context_specific_info_of_invocation_using_mb(mp, target_mb_milist(mp), caller->_misinfo, ai);
    if (!Is_enable_inlining_milist(mp))
        return;
    if (Is_rec_milist(mp)) {
        mp->_m[0]._misinfo = ai->_misinfo;
        mp->_attr = (mp->_attr & ~MIIATTR_TARGET_KIND_MASK) | MIIATTR_TARGET_MISINFO;
        return;
    }
    MethodBlock *target = target_mb_milist(mp);
    if (mp->_mcc_info == nullptr && (ccflags(target) & CCF_COMMONLY_OVERRIDDEN)) {
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
        return;
    }
    if (Is_trivial_milist(mp))
        return;
    if (Is_empty_milist(mp)) {
        assert(Is_useless_method_mb(target));
        return;
    }
    if (caller->_depth > ai->_n_analysis_depth_maximum) {
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
        return;
    }
    MIsinfoT *callee = Is_misinfo_milist(mp) ? mp->_m[0]._misinfo : search_existing_misinfo(minfo, target);
    if (callee == nullptr) {
        if (ai->_crinfo_cache != nullptr)
            ai->_crinfo_cache->_current_mccinfo = nullptr;
        callee = mi_prescan_a_method(minfo, target, caller->_misinfo, caller, ai->_ee != nullptr ? ai->_ee : lumora_EE());
        if (callee != nullptr && callee->_callee_list != nullptr)
            cut_bb_after_inlining_candidate_invocations_by_misinfo(callee);
        if (callee == nullptr) {
            mp->_attr &= ~MIIATTR_ENABLE_INLINING;
            return;
        }
    }
    mp->_m[0]._misinfo = callee;
    mp->_attr = (mp->_attr & ~MIIATTR_TARGET_KIND_MASK) | MIIATTR_TARGET_MISINFO;
    check_context_specific_info_of_normal_invocation_using_misinfo(mp, callee, ai);
    bool_t enabled_before = Is_enable_inlining_milist(mp);
    if (!(mp->_attr2 & MIIATTR2_PARAM_ANALYSED) && (Is_enable_inlining_milist(mp) || Is_specialized_milist(mp))) {
        parameter_analysis_for_lvar_table(mp, caller->_misinfo, ai);
        MIilistT *calling = caller->_calling_mp;
        if (Is_do_execution_milist(mp) && !Is_lvctbl_updated_milist(mp) && calling != nullptr &&
            Has_been_inlined_milist(calling)) {
            const MIpinfoT *cpi = calling->_param_info;
            assert(cpi->_lvar_offset >= 0);
            update_a_convtbl_for_inlining(mp, calling, cpi->_lvar_offset, target_mb_milist(calling)->args_size,
                                          cpi->_lvar_conv_attr, cpi->_lvar_conv_table, TRUE);
        }
    }
    (void)enabled_before;
    if (Is_enable_inlining_milist(mp)) {
        if (callee->_callee_list != nullptr) {
            if (!(callee->_attr & MISATTR_ANALYSED)) {
                if (callee->_attr & MISATTR_HAS_LOOPS)
                    detect_invocations_within_loop(callee, ai);
                parameter_analysis_on_bytecode_for_common_information(callee, ai);
                callee->_attr |= MISATTR_ANALYSED;
            }
            MCTnodeT *node = allocate_mct_node(mp, callee, caller, ai);
            MIilistT *list = duplicate_callee_list_to_milist(callee, node, ai);
            mp->_param_info->_callee_list = list;
            node->_callee_list = list;
            node->_current_mcc_info = mp->_mcc_info;
            set_context_specific_info_of_invocation_using_mb(list, callee,
                                                             nullptr, ai);
            if (Is_enable_inlining_milist(mp))
                register_milist_to_front_cache(list, &ai->_ctree_fcb, ai, TRUE);
        }
        add_callee_to_estimates(ai, callee, caller);
        if (Is_specialized_milist(mp))
            ai->_n_estimated_bb += guard_blocks(mp);
        if (ai->_n_estimated_maxstack < 0)
            ai->_n_estimated_maxstack = 0;
        if (ai->_n_estimated_nlocals < 0)
            ai->_n_estimated_nlocals = 0;
        add_a_misinfo_to_caller_list(minfo, caller->_misinfo, callee);
    } else if (Is_do_execution_milist(mp) && Is_specialized_milist(mp)) {
        ai->_n_estimated_bb += guard_blocks(mp);
    }
}

void analyze_ctree_front_cache(MIfcT *fc, MIainfoT *miainfo, bool_t use_size_limitation)
{
    bool_t stopped = FALSE;
    while (has_current(fc)) {
        MImplistT *c = take_head(fc);
        MIilistT *mp = c->_mp;
        if (target_decided(mp)) {
            free_cell(c, miainfo);
            check_and_traverse_invocations_to_make_ctree(mp, miainfo);
            if (use_size_limitation && !stopped && estimates_exceed_budget(miainfo)) {
                stop_inlining_for_size_limitation(fc, miainfo);
                stopped = TRUE;
            }
        } else {
            c->_attr = (uint16_t)((fc->_attr & 1u) ^ 1u);
            append_tail(fc, c);
        }
    }
}

void search_and_make_call_tree(MIainfoT *ai)
{
    assert(ai->_mct_node._callee_list != nullptr);
    const MIcontrolT &m = micntr_info;
    MIsinfoT *root = ai->_misinfo;
    MethodBlock *mb = ai->_method_info->mb;
    ai->_n_estimated_code = root->_n_code;
    ai->_n_estimated_bb = root->_n_bb;
    ai->_n_estimated_maxstack = mb->maxstack;
    ai->_n_estimated_nlocals = mb->nlocals;
    ai->_n_estimated_nlocals_no_overlap += mb->nlocals;
    MIfcbundleT *b = &ai->_ctree_fcb;
    MIfcT *caches[5] = {&b->_front_mcc, &b->_front_in_loop, &b->_front_outof_loop, &b->_front_in_try, &b->_front_tiny};
    for (MIfcT *fc : caches)
        reset_generation(fc);
    check_waiting_cache(b, ai);
    for (;;) {
        bool_t work = FALSE;
        for (int k = 0; k < 5; k++) {
            MIfcT *fc = caches[k];
            if (!has_current(fc))
                continue;
            work = TRUE;
            switch (k) {
            case 0:
                set_budget_for_context(ai, 0, m.mi_inlining_depth_for_mcc, TRUE);
                analyze_ctree_front_cache(fc, ai, TRUE);
                break;
            case 4:
                set_budget_for_context(ai, 0, m.mi_inlining_depth_for_tiny, TRUE);
                analyze_ctree_front_cache(fc, ai, FALSE);
                break;
            default: {
                int32_t f = k == 1 ? m.mi_size_factor_in_loop : k == 2 ? m.mi_size_factor_outof_loop : m.mi_size_factor_in_try;
                int32_t d = k == 1 ? m.mi_inlining_depth_in_loop : k == 2 ? m.mi_inlining_depth_outof_loop : m.mi_inlining_depth_in_try;
                set_budget_for_context(ai, f, d, FALSE);
                if (estimates_exceed_budget(ai))
                    stop_inlining_for_size_limitation(fc, ai);
                analyze_ctree_front_cache(fc, ai, TRUE);
                break;
            }
            }
        }
        if (!work)
            break;
    }
}

// ---------------------------------------------------------------------------------------
// Block boundaries after candidate calls

void set_bb_mark_and_update_misinfo(MIilistT *mp, MIsinfoT *misinfo)
{
    int32_t op = Get_invoke_op_milist(mp);
    bool_t five = (mp->_attr2 & MIIATTR2_INTERFACE_METHOD) || op == INVOKE_OP_INTERFACE || op == INVOKE_OP_INTERFACE_QUICK;
    int32_t next = mp->_pos._pc + (five ? 5 : 3);
    assert(next > 0 && (uint32_t)next <= misinfo->_mb->code_length);
    if ((uint32_t)next >= misinfo->_mb->code_length)
        return;
    if (!BV_IS_SET(misinfo->_bb_boundaries, (uint32_t)next)) {
        BV_SET(misinfo->_bb_boundaries, (uint32_t)next);
        BV_SET(misinfo->_reachable_bb_boundaries, (uint32_t)next);
        misinfo->_n_bb++;
    }
}

void cut_bb_after_inlining_candidate_invocations(MIilistT *list)
{
    for (MIilistT *mp = list; mp != nullptr; mp = mp->_next) {
        if (!Is_do_execution_milist(mp))
            continue;
        bool_t body = Is_enable_inlining_milist(mp) && !Is_empty_milist(mp) && !Is_trivial_milist(mp);
        if ((body || Is_specialized_milist(mp)) && mp->_caller_mct_node != nullptr)
            set_bb_mark_and_update_misinfo(mp, mp->_caller_mct_node->_misinfo);
    }
}

void cut_bb_after_inlining_candidate_invocations_by_misinfo(MIsinfoT *misinfo)
{
    for (MIilistT *mp = misinfo->_callee_list; mp != nullptr; mp = mp->_next)
        if (Is_do_execution_milist(mp) && Is_enable_inlining_milist(mp) && !Is_empty_milist(mp) &&
            !Is_trivial_milist(mp))
            set_bb_mark_and_update_misinfo(mp, misinfo);
}

void cut_bb_after_invocation(MIfcT *fc, MIainfoT *miainfo)
{
    (void)miainfo;
    for (MImplistT *c = fc->_head; c != nullptr; c = c->_next)
        if (Is_do_execution_milist(c->_mp) && c->_mp->_caller_mct_node != nullptr)
            set_bb_mark_and_update_misinfo(c->_mp, c->_mp->_caller_mct_node->_misinfo);
}

// ---------------------------------------------------------------------------------------
// Frame-traversal safety

void reflect_a_list_of_callee_info_in_the_caller(MCTnodeT *node, MIainfoT *miainfo)
{
    (void)miainfo;
    MethodBlock *own = node->_misinfo->_mb;
    bool_t safe = TRUE, unsafe = FALSE;
    for (MIilistT *mp = node->_callee_list; mp != nullptr; mp = mp->_next) {
        if (Is_rec_milist(mp)) {
            ccflags(own) |= CCF_RECURSIVE;
            node->_attr |= MCTATTR_RECURSION_BELOW;
            continue;
        }
        if (mp->_caller_mct_node != nullptr && (mp->_caller_mct_node->_attr & MCTATTR_RECURSION_BELOW)) {
            ccflags(own) |= CCF_RECURSIVE;
            node->_attr |= MCTATTR_RECURSION_BELOW;
        }
        MethodBlock *t = target_mb_milist(mp);
        if (t == nullptr || (ccflags(t) & CCF_FRAMES_UNSAFE) || !(ccflags(t) & CCF_FRAMES_SAFE)) {
            safe = FALSE;
            if (t != nullptr && (ccflags(t) & CCF_FRAMES_UNSAFE))
                unsafe = TRUE;
            mp->_attr |= MIIATTR_FRAME_UNSAFE_TARGET;
        }
    }
    if (node->_misinfo->_attr & MISATTR_UNRESOLVED)
        safe = FALSE;
    if (node->_misinfo->_attr & MISATTR_SIDE_EFFECTS) {
        safe = FALSE;
        unsafe = TRUE;
    }
    if (unsafe)
        ccflags(own) |= CCF_FRAMES_UNSAFE;
    else if (safe)
        ccflags(own) |= CCF_FRAMES_SAFE;
}

void reflect_callee_info_in_the_caller(MIainfoT *ai)
{
    MCTnodeT *root = &ai->_mct_node;
    if (root->_callee_list == nullptr)
        return;
    MIqueueT *top = alloc_miqueue(ai);
    top->_m = root;
    top->_next_invocation = root->_callee_list;
    while (top != nullptr) {
        MIilistT *mp = top->_next_invocation;
        if (mp != nullptr) {
            top->_next_invocation = mp->_next;
            MIpinfoT *pi = mp->_param_info;
            MethodBlock *t = target_mb_milist(mp);
            if (pi != nullptr && pi->_callee_list != nullptr && t != nullptr && !(ccflags(t) & CCF_FRAMES_SAFE) &&
                pi->_callee_list->_caller_mct_node != nullptr) {
                if (Is_misinfo_milist(mp))
                    mp->_m[0]._misinfo->_attr |= MISATTR_USED_AS_CALLEE;
                MIqueueT *q = alloc_miqueue(ai);
                q->_m = pi->_callee_list->_caller_mct_node;
                q->_next_invocation = pi->_callee_list;
                q->_next = top;
                top = q;
            }
            continue;
        }
        MCTnodeT *node = static_cast<MCTnodeT *>(top->_m);
        MethodBlock *own = node->_misinfo->_mb;
        if (!(ccflags(own) & (CCF_FRAMES_SAFE | CCF_FRAMES_UNSAFE)))
            reflect_a_list_of_callee_info_in_the_caller(node, ai);
        MIqueueT *next = top->_next;
        free_miqueue(top, ai);
        top = next;
    }
    if (!(ccflags(ai->_method_info->mb) & CCF_FRAMES_SAFE))
        ai->_attr |= MIAATTR_frames_unsafe;
}
