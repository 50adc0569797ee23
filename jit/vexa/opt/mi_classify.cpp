// The final treatment of each call site of the call tree (inline the body, devirtualize only, or
// leave it), under the budgets of the tree build; the treatment of calls of the compiled method
// itself (a loop, a one-level copy of the body, or a call); and the growth of the method's tables
// that the transformations of one step need.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_loop.h"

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

// A dispatched call whose receivers all existed before the compiled method was entered may rely
// on the hierarchy's answer without a guard; the assumption is recorded, so the method is compiled
// again when a class that breaks it is loaded. A half devirtualization has no such answer, and a
// call behind an interlocking guard has its target from the class flow, not from the hierarchy.
bool_t preexistent(MIilistT *mp, MIainfoT *ai)
{
    return Is_unique_by_cha_milist(mp) && !Is_half_devirtualization_milist(mp) &&
           !Is_interlocking_guard_milist(mp) && is_preexistence_invocation(mp, ai);
}

void make_preexistent(MIilistT *mp, MIainfoT *ai)
{
    ClassClass *base = mp->_m[2]._base_class;
    MethodBlock *target = target_mb_milist(mp);
    regist_preexistence_method(ai->_method_info, target, base != nullptr ? base : target->member.clazz);
    make_invocation_exact(mp, ai);
    mp->_attr2 |= MIIATTR2_PREEXISTENCE;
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
    if (Is_specialized_milist(mp) && Is_triv_inline_by_cattr_milist(mp) && Is_pos_by_cfg_milist(mp) &&
        preexistent(mp, ai)) {
        make_preexistent(mp, ai);
        mp->_attr |= MIIATTR_ENABLE_INLINING | MIIATTR_DO_EXECUTION;
    }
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
    if (Is_specialized_milist(mp) && Is_pos_by_cfg_milist(mp)) {
        if (preexistent(mp, ai)) {
            make_preexistent(mp, ai);
            if (Is_triv_inline_by_cattr_milist(mp)) {
                mp->_attr2 &= ~MIIATTR2_TRIV_INLINE_BY_CATTR;
                mp->_attr &= ~MIIATTR_TRIVIAL;
                mp->_attr |= MIIATTR_ENABLE_INLINING | MIIATTR_DO_EXECUTION;
            }
        } else if (Is_interlocking_guard_milist(mp) && are_all_the_interlocking_guards_eliminated(mp, ai)) {
            make_invocation_exact(mp, ai);
        }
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
    auto queue_callees = [&](MIilistT *mp) {
        if (mp->_param_info == nullptr || mp->_param_info->_callee_list == nullptr)
            return;
        MIqueueT *q = alloc_miqueue(ai);
        q->_m = mp;
        q->_next_invocation = mp->_param_info->_callee_list;
        q->_analysis_depth = analysis_depth + 1;
        if (ai->_mistack_queue_tail != nullptr)
            ai->_mistack_queue_tail->_next = q;
        else
            ai->_mistack_queue_head = q;
        ai->_mistack_queue_tail = q;
    };
    auto add_body = [&](const MIsinfoT *s) {
        ai->_n_inc_bb += s->_n_bb + 5;
        ai->_n_inc_jsr_entry += s->_n_jsr;
        ai->_n_inc_handler_entry += s->_mb->exception_table_length;
        ai->_n_inc_terminal_link += s->_n_jsr + s->_n_terminal_link;
    };
    for (MIilistT *mp = list; mp != nullptr; mp = mp->_next) {
        if (mp->_attr2 & MIIATTR2_NORET_REFUSED)
            ai->_n_inc_terminal_link++;
        int32_t c = Get_classify_milist(mp);
        int32_t interlock = Is_interlocking_guard_milist(mp) ? calc_num_of_interlock_cha(mp, ai) : 0;
        // A body inlined in an earlier round holds calls that this round may expand: its
        // callees are walked as well.
        if (Has_been_inlined_milist(mp)) {
            if (Is_misinfo_milist(mp))
                queue_callees(mp);
            continue;
        }
        if (c == MI_CLASSIFY_INLINE) {
            assert(!Is_rec_milist(mp));
            if (Is_misinfo_milist(mp)) {
                add_body(mp->_m[0]._misinfo);
                ai->_n_inc_bb += interlock;
                if (Is_enable_inlining_milist(mp))
                    queue_callees(mp);
            } else if (Is_specialized_milist(mp)) {
                ai->_n_inc_bb += 5 + interlock;
            }
        } else if (c == MI_CLASSIFY_TINY && Is_misinfo_milist(mp)) {
            // A tiny direct callee given by its summary is copied block for block.
            add_body(mp->_m[0]._misinfo);
        } else if (c == MI_CLASSIFY_DEVIRTUALIZE && !Is_rec_milist(mp)) {
            ai->_n_inc_bb += 5 + interlock;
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

// ---------------------------------------------------------------------------------------
// Self-recursive calls

// The call's receiver is the compiled method's own `this`: loaded from local 0, which neither
// changes between the load and the call nor anywhere in the method.
bool_t receiver_is_root_this(const MIilistT *mp, MIainfoT *ai)
{
    const MIpinfoT *pi = mp->_param_info;
    if (Get_call_kind_milist(mp) == MICALL_STATIC || Is_const_param0_milist(mp) || pi == nullptr ||
        pi->_param0_info._lvidx != 0 || pi->_n_param == 0 || pi->_parameter_attr == nullptr ||
        !(pi->_parameter_attr[0] & MIPATTR_LOCAL_INTACT))
        return FALSE;
    BitvectorT updated = ai->_misinfo->_updated_args;
    return updated == nullptr || !BV_IS_SET(updated, 0);
}

namespace {

void append_to(MIfcT *fc, MIilistT *mp, MIainfoT *ai)
{
    MImplistT *c = ai->_unused_mplist;
    if (c != nullptr)
        ai->_unused_mplist = c->_next;
    else
        c = static_cast<MImplistT *>(jit_wmem_alloc(TRUE, ai->_wsid, sizeof(MImplistT)));
    memset(c, 0, sizeof *c);
    c->_mp = mp;
    if (fc->_tail != nullptr)
        fc->_tail->_next = c;
    else
        fc->_head = c;
    fc->_tail = c;
}

int32_t cache_length(const MIfcT *fc)
{
    int32_t n = 0;
    for (const MImplistT *c = fc->_head; c != nullptr; c = c->_next)
        n++;
    return n;
}

// Handlers or subroutines anywhere in the method as inlining has made it so far.
bool_t root_has_handlers_or_subroutines(MIainfoT *ai)
{
    const MinfoT *m = ai->_method_info;
    return m->n_exception_handler_entry > 0 || m->n_jsr_entry > 0 || m->mb->exception_table_length > 0;
}

bool_t is_root_sync_instance(MIainfoT *ai)
{
    uint16_t acc = ai->_method_info->mb->member.access;
    return (acc & ACC_SYNCHRONIZED) && !(acc & ACC_STATIC);
}

// Tail recursion when the call's result is returned at once outside any try region.
bool_t tail_call_qualifies(const MIilistT *mp, MIainfoT *ai)
{
    return (mp->_attr & MIIATTR_LAST_CALL) && !Is_in_try_milist(mp) && !cr_opt(ai, "NMI_TAILREC");
}

void to_tail_recursion(MIilistT *mp, MIainfoT *ai)
{
    Set_classify_milist(mp, MI_CLASSIFY_TAILREC);
    append_to(&ai->_tail_recursion_cache, mp, ai);
    ai->_attr |= MIAATTR_recursion_pending;
}

void to_unfolding(MIilistT *mp, MIainfoT *ai)
{
    Set_classify_milist(mp, MI_CLASSIFY_UNFOLD);
    append_to(&ai->_recursive_unfolding_cache, mp, ai);
    ai->_attr |= MIAATTR_recursion_pending;
}

// A dispatched self-call that may be treated as a direct one once the method is specialized for
// the class of `this`.
bool_t specialized_call_as_direct(const MIilistT *mp, MIainfoT *ai)
{
    if (cr_opt(ai, "NMI_VIRTUALRECURTION") || !(ai->_attr & MIAATTR_specialization_prepared) ||
        !Is_enable_inlining_milist(mp) || copt("NCHA") || cr_opt(ai, "NMI_CHAPATCH"))
        return FALSE;
    const MIpinfoT *pi = mp->_param_info;
    if (pi == nullptr || pi->_n_param == 0 || !(pi->_parameter_attr[0] & MIPATTR_LOCAL_INTACT))
        return FALSE;
    MethodBlock *root = ai->_method_info->mb;
    if (IsDirectBind(nullptr, root->member.clazz, root) != root)
        return FALSE;
    return receiver_is_root_this(mp, ai);
}

void other_self_call(MIilistT *mp)
{
    mp->_attr &= ~MIIATTR_ENABLE_INLINING;
    if (Is_unique_by_cha_milist(mp)) {
        mp->_attr &= ~MIIATTR_REC;
        Set_classify_milist(mp, MI_CLASSIFY_DEVIRTUALIZE);
    } else {
        not_executed(mp);
    }
}

} // namespace

void classify_self_recursive_invocations_without_size_limitation(MIilistT *mp, MIainfoT *ai)
{
    MethodBlock *root = ai->_method_info->mb;
    MethodBlock *target = target_mb_milist(mp);
    int32_t c = Get_classify_milist(mp);
    if (c == MI_CLASSIFY_UNFOLD || c == MI_CLASSIFY_TAILREC || (c == MI_CLASSIFY_DEVIRTUALIZE && !Is_rec_milist(mp)))
        return;   // met once already
    if (target != root) {
        Set_classify_milist(mp, MI_CLASSIFY_NONE);
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
        return;
    }
    if (!Is_do_execution_milist(mp)) {
        Set_classify_milist(mp, MI_CLASSIFY_NONE);
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
        return;
    }
    // A method that never returns gives nothing to loop on or to unfold.
    if (in_unreachable_block(mp, ai) || !Is_decide_target_method_milist(mp) ||
        (Is_interface_milist(mp) && !Is_enable_inlining_milist(mp)) ||
        (target->xe.jit_data.CompiledCodeFlags & CCF_NO_RETURN)) {
        not_executed(mp);
        return;
    }
    // The copy or the loop of a synchronized method holds the monitor of `this` only.
    if (is_root_sync_instance(ai) && !receiver_is_root_this(mp, ai)) {
        not_executed(mp);
        return;
    }
    if (!Is_specialized_milist(mp)) {
        if (!Is_enable_inlining_milist(mp))
            return;
        if (tail_call_qualifies(mp, ai))
            to_tail_recursion(mp, ai);
        else if (root_has_handlers_or_subroutines(ai) || cr_opt(ai, "NMI_RECUNFOLD"))
            not_executed(mp);
        else
            to_unfolding(mp, ai);
        return;
    }
    if (!specialized_call_as_direct(mp, ai)) {
        other_self_call(mp);
        if (Get_classify_milist(mp) == MI_CLASSIFY_DEVIRTUALIZE)
            append_to(&ai->_devirtualize_only_recursion_cache, mp, ai);
        return;
    }
    if (tail_call_qualifies(mp, ai)) {
        to_tail_recursion(mp, ai);
    } else if (root_has_handlers_or_subroutines(ai)) {
        other_self_call(mp);
        if (Get_classify_milist(mp) == MI_CLASSIFY_DEVIRTUALIZE)
            append_to(&ai->_devirtualize_only_recursion_cache, mp, ai);
        return;
    } else {
        to_unfolding(mp, ai);
    }
    ai->_attr |= MIAATTR_recursion_pending | MIAATTR_specialize_by_this;
}

bool_t has_return_avoiding_blocks(MinfoT *minfo, BBattrT *const *blocked, int32_t n_blocked)
{
    int32_t n_bb = minfo->n_bb, term = n_bb - 1;
    BitvectorT seen = static_cast<BitvectorT>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)BV_NWORDS(n_bb) * sizeof(uint32_t)));
    BV_CLEAR_ALL(seen, n_bb);
    int32_t *stack = static_cast<int32_t *>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)n_bb * sizeof(int32_t)));
    int32_t sp = 0;
    BV_SET(seen, 0);
    for (int32_t k = 0; k < n_blocked; k++)
        BV_SET(seen, blocked[k]->bb_id);
    stack[sp++] = 0;
    while (sp > 0) {
        BBattrT *bb = minfo->bb_table[stack[--sp]];
        for (int32_t i = 0; i < bb->n_fwd_entry; i++) {
            int32_t s = bb->fwd_entry[i];
            if (s == term) {
                if (bb->n_code > 0 && is_method_return(bb->ca_table[bb->n_code - 1]))
                    return TRUE;
                continue;
            }
            if (s <= 0 || s >= term || BV_IS_SET(seen, s))
                continue;
            BV_SET(seen, s);
            stack[sp++] = s;
        }
    }
    return FALSE;
}

void classify_self_recursive_invocations(MIainfoT *ai)
{
    MIfcT *fc = &ai->_classify_fcb._front_recursion;
    while (fc->_head != nullptr) {
        MImplistT *c = fc->_head;
        fc->_head = c->_next;
        MIilistT *mp = c->_mp;
        recycle(c, ai);
        classify_self_recursive_invocations_without_size_limitation(mp, ai);
    }
    fc->_tail = nullptr;
    // A recursion that cannot end (no return is reached but through the self-calls) keeps its
    // calls: as a loop it would run for ever where the calls end with a StackOverflowError.
    MIfcT *tail = &ai->_tail_recursion_cache;
    if (!front_cache_is_empty(tail)) {
        MinfoT *minfo = ai->_method_info;
        int32_t n = cache_length(tail), k = 0;
        BBattrT **blocks = static_cast<BBattrT **>(jit_wmem_alloc(TRUE, minfo->wsid, (size_t)n * sizeof(BBattrT *)));
        for (MImplistT *c = tail->_head; c != nullptr; c = c->_next)
            if (Is_pos_by_cfg_milist(c->_mp) && c->_mp->_pos._cfg._bb_idx > 0 && c->_mp->_pos._cfg._bb_idx < minfo->n_bb)
                blocks[k++] = minfo->bb_table[c->_mp->_pos._cfg._bb_idx];
        if (!has_return_avoiding_blocks(minfo, blocks, k)) {
            while (tail->_head != nullptr) {
                MImplistT *c = tail->_head;
                tail->_head = c->_next;
                not_executed(c->_mp);
                recycle(c, ai);
            }
            tail->_tail = nullptr;
        }
    }
    if (cr_opt(ai, "NMI_EXTTAILREC") || !front_cache_is_empty(&ai->_tail_recursion_cache) ||
        !front_cache_is_empty(&ai->_devirtualize_only_recursion_cache) ||
        cache_length(&ai->_recursive_unfolding_cache) != 1)
        return;
    MIilistT *mp = get_mp_if_applicable_for_extended_tail_recursion(ai);
    if (mp == nullptr)
        return;
    MIfcT *u = &ai->_recursive_unfolding_cache;
    assert(u->_head->_mp == mp);
    recycle(u->_head, ai);
    u->_head = u->_tail = nullptr;
    ai->_ext_tail_recursion_mp = mp;
}

// ---------------------------------------------------------------------------------------
// Growth of the tables for the transformations of self-calls

int32_t calc_num_of_interlock_cha(MIilistT *mp, MIainfoT *ai)
{
    (void)ai;
    assert(Is_interlocking_guard_milist(mp));
    const ILGinfoT *g = static_cast<const ILGinfoT *>(mp->_m[2]._ilg_info);
    int32_t n = 0;
    for (const BBlistT *l = g != nullptr ? g->_ilg_bb_list : nullptr; l != nullptr; l = l->next) {
        const BBattrT *bb = l->bbattr;
        if (Is_unreach_bbattr(bb))
            continue;
        for (uint32_t i = 0; i < bb->n_code; i++)
            if (Get_OPC(bb->ca_table[i]) == OPC_CHA_PATCH)
                n++;
    }
    return n;
}

void calc_callee_expansion_buffer_size_for_recursive_method_inlining(MIainfoT *ai)
{
    const MIcontrolT &m = micntr_info;
    MinfoT *minfo = ai->_method_info;
    for (MImplistT *c = ai->_tail_recursion_cache._head; c != nullptr; c = c->_next)
        if (Get_classify_milist(c->_mp) == MI_CLASSIFY_TAILREC)
            ai->_n_inc_bb += 1;
    int32_t a = cache_length(&ai->_recursive_unfolding_cache);
    if (a == 0)
        return;
    int32_t b = minfo->n_bb + ai->_n_inc_bb + 1 + ((minfo->method_attrib & MATTR_TRANSFER_POINT) ? 1 : 0);
    if ((a + 1) * minfo->n_code > m.mi_ncode_result || (a + 1) * b > m.mi_nbb_result ||
        2 * (int32_t)minfo->maxstack > m.mi_maxstack_result || 2 * (int32_t)minfo->nlocals > m.mi_nlocals_result) {
        MIfcT *u = &ai->_recursive_unfolding_cache;
        while (u->_head != nullptr) {
            MImplistT *c = u->_head;
            u->_head = c->_next;
            MIilistT *mp = c->_mp;
            mp->_attr &= ~MIIATTR_ENABLE_INLINING;
            if (Is_specialized_milist(mp) && Is_unique_by_cha_milist(mp)) {
                Set_classify_milist(mp, MI_CLASSIFY_DEVIRTUALIZE);
                mp->_attr &= ~MIIATTR_REC;
                c->_next = nullptr;
                if (ai->_devirtualize_only_recursion_cache._tail != nullptr)
                    ai->_devirtualize_only_recursion_cache._tail->_next = c;
                else
                    ai->_devirtualize_only_recursion_cache._head = c;
                ai->_devirtualize_only_recursion_cache._tail = c;
            } else {
                not_executed(mp);
                recycle(c, ai);
            }
        }
        u->_tail = nullptr;
        return;
    }
    int32_t jsr_before = ai->_n_inc_jsr_entry;
    ai->_n_inc_bb += a * b;
    ai->_n_inc_jsr_entry += a * (ai->_n_inc_jsr_entry + minfo->n_jsr_entry);
    ai->_n_inc_handler_entry += a * (ai->_n_inc_handler_entry + minfo->n_exception_handler_entry);
    ai->_n_inc_terminal_link +=
        a * (jsr_before + minfo->n_jsr_entry + minfo->bb_table[minfo->n_bb - 1]->n_bwd_entry + ai->_n_inc_terminal_link);
}

void calc_devirtualize_only_recursion_cache_miainfo(MIainfoT *ai)
{
    for (MImplistT *c = ai->_devirtualize_only_recursion_cache._head; c != nullptr; c = c->_next) {
        MIilistT *mp = c->_mp;
        assert(Get_classify_milist(mp) == MI_CLASSIFY_DEVIRTUALIZE && !Is_enable_inlining_milist(mp) &&
               Is_specialized_milist(mp));
        ai->_n_inc_bb += 5;
        if (Is_interlocking_guard_milist(mp))
            ai->_n_inc_bb += calc_num_of_interlock_cha(mp, ai);
    }
}

void calculate_expansion_buffer_size_for_recursive_invocatoin_optimization(MIainfoT *ai)
{
    MinfoT *minfo = ai->_method_info;
    ai->_n_inc_bb = ai->_n_inc_jsr_entry = ai->_n_inc_handler_entry = ai->_n_inc_terminal_link = 0;
    if (ai->_ext_tail_recursion_mp != nullptr) {
        assert(front_cache_is_empty(&ai->_tail_recursion_cache) &&
               front_cache_is_empty(&ai->_recursive_unfolding_cache));
        ai->_n_inc_bb += 1;
    } else {
        calc_callee_expansion_buffer_size_for_recursive_method_inlining(ai);
    }
    calc_devirtualize_only_recursion_cache_miainfo(ai);
    if ((ai->_attr & MIAATTR_specialize_by_this) && (ai->_attr & MIAATTR_specialization_prepared) &&
        ai->_original_method_info != nullptr) {
        MinfoT *o = ai->_original_method_info;
        ai->_n_inc_bb += o->n_bb + 1 + ((minfo->method_attrib & MATTR_TRANSFER_POINT) ? 1 : 0);
        ai->_n_inc_jsr_entry += o->n_jsr_entry;
        ai->_n_inc_terminal_link += o->n_jsr_entry + o->bb_table[o->n_bb - 1]->n_bwd_entry;
        ai->_n_inc_handler_entry += o->n_exception_handler_entry;
    }
    while (ai->_mistack_queue_head != nullptr) {
        MIqueueT *q = ai->_mistack_queue_head;
        ai->_mistack_queue_head = q->_next;
        free_miqueue(q, ai);
    }
    ai->_mistack_queue_tail = nullptr;
}
