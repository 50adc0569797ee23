// The final treatment of each call site of the call tree (inline the body, devirtualize only, or
// leave it), under the budgets of the tree build, and the growth of the method's tables that
// the transformations of one step need.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_frontend.h"

namespace {

int32_t guard_blocks(const MIilistT *mp) { return Is_interface_milist(mp) ? 3 : 2; }

bool_t take_current(MIfcT *fc, MImplistT **out)
{
    MImplistT *c = fc->_head;
    if (c == nullptr || (c->_attr & 1u) != (fc->_attr & 1u))
        return FALSE;
    fc->_head = c->_next;
    if (fc->_head == nullptr)
        fc->_tail = nullptr;
    *out = c;
    return TRUE;
}

void recycle(MImplistT *c, MIainfoT *ai)
{
    c->_next = ai->_unused_mplist;
    ai->_unused_mplist = c;
}

void put_back(MIfcT *fc, MImplistT *c)
{
    c->_attr = (uint16_t)((fc->_attr & 1u) ^ 1u);
    c->_next = nullptr;
    if (fc->_tail != nullptr)
        fc->_tail->_next = c;
    else
        fc->_head = c;
    fc->_tail = c;
}

void reset_generation(MIfcT *fc)
{
    fc->_attr = (uint16_t)((fc->_attr & ~1u) | (fc->_head != nullptr ? fc->_head->_attr & 1u : 0u));
}

bool_t cr_opt(MIainfoT *ai, const char *name) { return cr_option(ai->_crinfo_cache, name); }

bool_t frames_safe(MethodBlock *mb) { return (mb->xe.jit_data.CompiledCodeFlags & CCF_FRAMES_SAFE) != 0; }

bool_t in_unreachable_block(const MIilistT *mp, MIainfoT *ai)
{
    if (!Is_pos_by_cfg_milist(mp))
        return FALSE;
    MinfoT *minfo = ai->_method_info;
    int32_t b = mp->_pos._cfg._bb_idx;
    return b >= 0 && b < minfo->n_bb && (minfo->bb_table[b]->attr & BBATTR_UNREACHABLE_CODE) != 0;
}

void not_executed(MIilistT *mp)
{
    Set_classify_milist(mp, MI_CLASSIFY_NONE);
    mp->_attr &= ~(MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING);
}

} // namespace

bool_t classify_a_normal_invocations(MIilistT *mp, MIainfoT *ai)
{
    assert(!Is_rec_milist(mp) && Is_decide_target_method_milist(mp) && Is_fin_common_check_milist(mp));
    MCTnodeT *caller = mp->_caller_mct_node;
    if (Is_do_execution_milist(mp) && !Is_fin_cs_mb_check_milist(mp))
        set_a_context_specific_info_of_invocation_using_mb(mp, target_mb_milist(mp), caller->_misinfo, ai);
    if (Is_do_execution_milist(mp) && Is_misinfo_milist(mp) && !(mp->_attr2 & MIIATTR2_FIN_MISINFO_CHECK))
        check_context_specific_info_of_normal_invocation_using_misinfo(mp, mp->_m[0]._misinfo, ai);
    if (!Is_do_execution_milist(mp)) {
        Set_classify_milist(mp, MI_CLASSIFY_NONE);
        return FALSE;
    }
    if (in_unreachable_block(mp, ai)) {
        not_executed(mp);
        return FALSE;
    }
    MethodBlock *target = target_mb_milist(mp);
    if (caller->_depth > ai->_n_analysis_depth_maximum)
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
    if (!frames_safe(target) && cr_opt(ai, "NMI_FRAMEINFO"))
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
    if (Is_enable_inlining_milist(mp)) {
        const MIpinfoT *pi = mp->_param_info;
        if ((!frames_safe(target) && cr_opt(ai, "NMI_NESTEDVIRTUAL")) ||
            (Get_call_kind_milist(mp) != MICALL_STATIC && pi != nullptr && pi->_lvar_conv_attr != nullptr &&
             (pi->_lvar_conv_attr[0] & CONVTBL_xconst)))
            mp->_attr &= ~MIIATTR_ENABLE_INLINING;
    }
    // A static callee of a class not yet initialised would need its initialisation checked
    // ahead of the body: such a call stays a call.
    if (Is_enable_inlining_milist(mp) && Get_call_kind_milist(mp) == MICALL_STATIC) {
        ClassClass *cb = target->member.clazz;
        if (cb != ai->_method_info->mb->member.clazz && !(cb->shared_state & 0x4))
            mp->_attr &= ~MIIATTR_ENABLE_INLINING;
    }
    if (Is_interface_milist(mp) && !Is_enable_inlining_milist(mp) &&
        Is_mi2ctrl(ai, MI2CTRL_SW4A_DVIR_UNINLINED_INTERFACE)) {
        not_executed(mp);
        return FALSE;
    }
    if (!Is_misinfo_milist(mp) && !Is_empty_milist(mp) && !Is_trivial_milist(mp))
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
    bool_t result;
    if (!Is_do_execution_milist(mp)) {
        Set_classify_milist(mp, MI_CLASSIFY_NONE);
        return FALSE;
    }
    if (Is_enable_inlining_milist(mp)) {
        if (Is_specialized_milist(mp) || !Is_direct_milist(mp)) {
            Set_classify_milist(mp, MI_CLASSIFY_INLINE);
            if (Is_misinfo_milist(mp))
                add_callee_to_estimates(ai, mp->_m[0]._misinfo, caller);
            if (Is_specialized_milist(mp)) {
                ai->_n_estimated_bb += guard_blocks(mp);
                if (ai->_n_estimated_maxstack < 0)
                    ai->_n_estimated_maxstack = 0;
                if (ai->_n_estimated_nlocals < 0)
                    ai->_n_estimated_nlocals = 0;
            }
        } else {
            Set_classify_milist(mp, MI_CLASSIFY_TINY);
        }
        result = TRUE;
    } else if (Is_specialized_milist(mp)) {
        Set_classify_milist(mp, MI_CLASSIFY_DEVIRTUALIZE);
        ai->_n_estimated_bb += guard_blocks(mp);
        result = TRUE;
    } else {
        Set_classify_milist(mp, MI_CLASSIFY_NONE);
        return FALSE;
    }
    int32_t c = Get_classify_milist(mp);
    if (c == MI_CLASSIFY_INLINE || c == MI_CLASSIFY_DEVIRTUALIZE) {
        set_bb_mark_and_update_misinfo(mp, caller->_misinfo);
        register_a_milist_to_front_cache(mp, &ai->_inline_fcb, ai, FALSE);
    }
    return result;
}

bool_t classify_normal_invocations_of_front_cache(MIfcT *fc, MIainfoT *ai, bool_t use_size_limitation)
{
    bool_t progress = FALSE, stopped = FALSE;
    MImplistT *c;
    while (take_current(fc, &c)) {
        MIilistT *mp = c->_mp;
        if (!Is_decide_target_method_milist(mp)) {
            put_back(fc, c);
            continue;
        }
        recycle(c, ai);
        if (classify_a_normal_invocations(mp, ai)) {
            progress = TRUE;
            if (mp->_param_info != nullptr && mp->_param_info->_callee_list != nullptr)
                register_milist_to_front_cache(mp->_param_info->_callee_list, &ai->_classify_fcb, ai, TRUE);
        }
        if (use_size_limitation && !stopped && estimates_exceed_budget(ai)) {
            stop_inlining_for_size_limitation(fc, ai);
            stopped = TRUE;
        }
    }
    return progress;
}

bool_t classify_normal_invocations(MIainfoT *ai)
{
    const MIcontrolT &m = micntr_info;
    MIsinfoT *root = ai->_misinfo;
    MethodBlock *mb = ai->_method_info->mb;
    ai->_n_estimated_code = root->_n_code;
    ai->_n_estimated_bb = root->_n_bb;
    ai->_n_estimated_maxstack = mb->maxstack;
    ai->_n_estimated_nlocals = mb->nlocals;
    MIfcbundleT *b = &ai->_classify_fcb;
    MIfcT *caches[5] = {&b->_front_mcc, &b->_front_in_loop, &b->_front_outof_loop, &b->_front_in_try, &b->_front_tiny};
    for (MIfcT *fc : caches)
        reset_generation(fc);
    check_waiting_cache(b, ai);
    bool_t result = FALSE;
    for (;;) {
        bool_t work = FALSE;
        for (int k = 0; k < 5; k++) {
            MIfcT *fc = caches[k];
            if (fc->_head == nullptr || (fc->_head->_attr & 1u) != (fc->_attr & 1u))
                continue;
            work = TRUE;
            if (k == 0 || k == 4) {
                set_budget_for_context(ai, 0, k == 0 ? m.mi_inlining_depth_for_mcc : m.mi_inlining_depth_for_tiny, TRUE);
            } else {
                int32_t f = k == 1 ? m.mi_size_factor_in_loop : k == 2 ? m.mi_size_factor_outof_loop : m.mi_size_factor_in_try;
                int32_t d = k == 1 ? m.mi_inlining_depth_in_loop : k == 2 ? m.mi_inlining_depth_outof_loop : m.mi_inlining_depth_in_try;
                set_budget_for_context(ai, f, d, FALSE);
            }
            if (estimates_exceed_budget(ai))
                stop_inlining_for_size_limitation(fc, ai);
            result |= classify_normal_invocations_of_front_cache(fc, ai, TRUE);
        }
        if (!work)
            break;
    }
    if (!front_cache_is_empty(&b->_front_recursion))
        cut_bb_after_invocation(&b->_front_recursion, ai);
    return result;
}

// ---------------------------------------------------------------------------------------
// Growth of the tables

void calc_callee_expansion_buffer_size_for_method_inlining(MIilistT *list, MIainfoT *ai, int32_t analysis_depth,
                                                           MIilistT *calling)
{
    (void)calling;
    for (MIilistT *mp = list; mp != nullptr; mp = mp->_next) {
        if (mp->_attr2 & MIIATTR2_NORET_REFUSED)
            ai->_n_inc_terminal_link++;
        int32_t c = Get_classify_milist(mp);
        if (c == MI_CLASSIFY_INLINE) {
            assert(!Is_rec_milist(mp));
            if (Is_misinfo_milist(mp) && !Has_been_inlined_milist(mp)) {
                const MIsinfoT *s = mp->_m[0]._misinfo;
                ai->_n_inc_bb += s->_n_bb + 5;
                ai->_n_inc_jsr_entry += s->_n_jsr;
                ai->_n_inc_handler_entry += s->_mb->exception_table_length;
                ai->_n_inc_terminal_link += s->_n_jsr + s->_n_terminal_link;
                if (Is_enable_inlining_milist(mp) && mp->_param_info != nullptr && mp->_param_info->_callee_list != nullptr) {
                    MIqueueT *q = alloc_miqueue(ai);
                    q->_m = mp;
                    q->_next_invocation = mp->_param_info->_callee_list;
                    q->_analysis_depth = analysis_depth + 1;
                    if (ai->_mistack_queue_tail != nullptr)
                        ai->_mistack_queue_tail->_next = q;
                    else
                        ai->_mistack_queue_head = q;
                    ai->_mistack_queue_tail = q;
                }
            } else if (!Is_misinfo_milist(mp) && !Has_been_inlined_milist(mp) && Is_specialized_milist(mp)) {
                ai->_n_inc_bb += 5;
            }
        } else if (c == MI_CLASSIFY_DEVIRTUALIZE && !Is_rec_milist(mp)) {
            ai->_n_inc_bb += 5;
        }
    }
}

void calculate_expansion_buffer_size_for_normal_invocatoin_inlining(MIainfoT *ai)
{
    ai->_n_inc_bb = ai->_n_inc_jsr_entry = ai->_n_inc_handler_entry = 0;
    ai->_n_inc_terminal_link = ai->_misinfo->_n_jsr;
    ai->_mistack_queue_head = ai->_mistack_queue_tail = nullptr;
    calc_callee_expansion_buffer_size_for_method_inlining(ai->_mct_node._callee_list, ai, 0, nullptr);
    while (ai->_mistack_queue_head != nullptr) {
        MIqueueT *q = ai->_mistack_queue_head;
        ai->_mistack_queue_head = q->_next;
        if (ai->_mistack_queue_head == nullptr)
            ai->_mistack_queue_tail = nullptr;
        calc_callee_expansion_buffer_size_for_method_inlining(q->_next_invocation, ai, q->_analysis_depth,
                                                              static_cast<MIilistT *>(q->_m));
        free_miqueue(q, ai);
    }
}
