// Registration of the call sites the prescan meets, and the checks that decide whether a callee
// may be inlined: at registration (kind, special targets, tiny and trivial callees, the common
// restrictions), in a calling context, and against the callee's summary; the test that
// pre-resolution applies before it walks into a callee.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_frontend.h"
#include "jit_options.h"

namespace {

// State bit of a class's data: its initialization has run.
constexpr uint32_t class_state_initialized = 0x4;

bool_t is_static_group(int32_t op)
{
    return op == 1 || op == 2;
}

bool_t is_nonvirtual_group(int32_t op)
{
    return op == INVOKE_OP_NONVIRTUAL_QUICK || op == INVOKE_OP_SUPER_QUICK;
}

bool_t is_virtual_group(int32_t op)
{
    return op == INVOKE_OP_VIRTUAL || op == INVOKE_OP_VIRTUAL_QUICK || op == INVOKE_OP_VIRTUAL_QUICK_W ||
           op == INVOKE_OP_VIRTUALOBJECT_QUICK;
}

bool_t is_interface_group(int32_t op)
{
    return op == INVOKE_OP_INTERFACE || op == INVOKE_OP_INTERFACE_QUICK;
}

bool_t starts_with(const char *s, const char *p)
{
    return strncmp(s, p, strlen(p)) == 0;
}

uint32_t &flags_of(MethodBlock *mb)
{
    return mb->xe.jit_data.CompiledCodeFlags;
}

bool_t is_sync(MethodBlock *mb)
{
    return (mb->member.access & ACC_SYNCHRONIZED) != 0;
}

int trivial_kind(MethodBlock *mb)
{
    return (int)((flags_of(mb) & CCF_TRIVIAL_KIND_MASK) >> 4);
}

void enable(MIilistT *mp)
{
    mp->_attr |= MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING;
}

void disable(MIilistT *mp)
{
    mp->_attr &= ~MIIATTR_ENABLE_INLINING;
}

void disable_fully(MIilistT *mp)
{
    mp->_attr &= ~(MIIATTR_ENABLE_INLINING | MIIATTR_TRIVIAL | MIIATTR_EMPTY);
    mp->_attr2 &= ~MIIATTR2_TRIV_INLINE_BY_CATTR;
}

void no_execution(MIilistT *mp)
{
    mp->_attr &= ~(MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING);
}

void finish(MIilistT *mp)
{
    mp->_attr2 |= MIIATTR2_FIN_COMMON_CHECK;
}

void set_call_kind(MIilistT *mp, uint32_t kind)
{
    mp->_attr = (mp->_attr & ~MIIATTR_CALL_KIND_MASK) | (kind << MIIATTR_CALL_KIND_SHIFT);
}

MethodBlock *compiled_method(CRinfoT *crinfo, MIainfoT *miainfo)
{
    if (crinfo != nullptr)
        return crinfo->_mb;
    if (miainfo != nullptr && miainfo->_method_info != nullptr)
        return miainfo->_method_info->mb;
    return nullptr;
}

MethodBlock *node_method(const MCTnodeT *node)
{
    return node != nullptr && node->_misinfo != nullptr ? node->_misinfo->_mb : nullptr;
}

bool_t size_rule(MethodBlock *target)
{
    return target->code_length <= (uint32_t)micntr_info.mi_bytecode_length_of_target_method &&
           target->nlocals <= micntr_info.mi_nlocals_of_target_method &&
           target->maxstack <= micntr_info.mi_maxstack_of_target_method;
}

// The profile rule: a site passes when it is hot enough, or one of the listed exceptions holds.
bool_t profile_rule(MethodBlock *target, MIilistT *mp, CRinfoT *crinfo, MIainfoT *miainfo)
{
    const MIcontrolT &m = micntr_info;
    if ((Is_mi2ctrl(miainfo, MI2CTRL_INLINE_NONE_QUICK_INVOCATION) || Is_quick_milist(mp)) &&
        (Is_mi2ctrl(miainfo, MI2CTRL_INLINE_NONE_HOT_INVOCATION) ||
         (int32_t)target->xe.before_compile <= m.mi_threshold_for_rarely_executed_invocation))
        return TRUE;
    if (m.mi_mmi_before_compile >= 0 && m.mi_mmi_before_compile <= m.mi_threshold_for_inlining_none_quicken_invoke)
        return TRUE;
    if (crinfo != nullptr && (crinfo->_cmp_attr & CMPATTR_mmi2jit_transfer_point))
        return TRUE;
    if (Is_tiny_milist(mp) || mp->_mcc_info != nullptr)
        return TRUE;
    return Is_mi2ctrl(miainfo, MI2CTRL_INLINE_IN_LOOP_AS_POSSIBLE) && Is_within_loop_milist(mp);
}

// Tiny test and common checks of a static or non-virtual target at registration.
void check_direct_target(MIilistT *mp, MethodBlock *target, MIsinfoT *misinfo, MinfoT *minfo, const char *option)
{
    CRinfoT *crinfo = minfo->_crinfo;
    check_target_is_tiny_method(mp, target, minfo);
    if (mp->_mcc_info == nullptr && !Is_tiny_milist(mp) && !Is_rec_milist(mp) && cr_option(crinfo, option)) {
        no_execution(mp);
        finish(mp);
    } else if (check_common_info_and_restriction_using_mb(target, misinfo->_mb, mp, crinfo, mi_ainfo(minfo))) {
        enable(mp);
    } else {
        disable(mp);
    }
    if ((Is_enable_inlining_milist(mp) && Is_direct_milist(mp)) || Is_triv_inline_by_cattr_milist(mp))
        set_ncode_ext_misinfo_for_tiny_method(mp, misinfo, minfo);
}

} // namespace

namespace {

// The saved option names in strcmp order with their places in crSaveOptions: the inliner asks for
// options by name many times per compiled method, so a name is found by binary search.
struct SavedOptionPlaces {
    std::array<int, CR_SAVE_OPTIONS> place;
    SavedOptionPlaces()
    {
        for (int i = 0; i < CR_SAVE_OPTIONS; i++)
            place[i] = i;
        std::sort(place.begin(), place.end(),
                  [](int a, int b) { return strcmp(crSaveOptions[a], crSaveOptions[b]) < 0; });
    }
};

int saved_option_place(const char *name)
{
    static const SavedOptionPlaces sorted;
    int lo = 0, hi = CR_SAVE_OPTIONS;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        int c = strcmp(crSaveOptions[sorted.place[mid]], name);
        if (c == 0)
            return sorted.place[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

} // namespace

bool_t cr_option(CRinfoT *crinfo, const char *name)
{
    if (crinfo == nullptr)
        return FALSE;
    int i = saved_option_place(name);
    if (i < 0)
        return FALSE;
    return (crinfo->_compileOptionMask[i / 32] >> (i % 32)) & 1u;
}

MIilistT *check_and_register_invocation_common_info(MinfoT *minfo, MIsinfoT *misinfo, bool_t resolve_status,
                                                    MethodBlock *imb, MIsigT *misig, int32_t invoke_op,
                                                    int32_t pc, bool_t is_last_call, bool_t is_quick,
                                                    bool_t is_psc)
{
    MIainfoT *ai = mi_ainfo(minfo);
    CRinfoT *crinfo = minfo->_crinfo;
    MethodBlock *caller = misinfo->_mb;
    // A dispatched site keeps its resolved method (and class) beside the target; an interface
    // site one slot more for the implementing method. A call through invokeinterface of a
    // method of a class is dispatched as a virtual call.
    bool_t interface = imb != nullptr && is_interface_group(invoke_op) && cbIsInterface(imb->member.clazz);
    bool_t virt = imb != nullptr && (is_virtual_group(invoke_op) || (is_interface_group(invoke_op) && !interface));
    size_t slots = interface ? 4 : virt ? 3 : 1;
    size_t size = sizeof(MIilistT) + (slots - 1) * sizeof(MImethodT);
    MIilistT *mp = static_cast<MIilistT *>(jit_wmem_alloc(TRUE, ai != nullptr ? ai->_wsid : minfo->wsid, size));
    memset(mp, 0, size);

    if (resolve_status)
        mp->_attr2 |= MIIATTR2_RESOLVED;
    if (is_last_call && caller == minfo->mb)
        mp->_attr |= MIIATTR_LAST_CALL;
    if (is_quick)
        mp->_attr2 |= MIIATTR2_QUICK;
    if (is_psc)
        mp->_attr2 |= MIIATTR2_PSC;
    mp->_attr |= (uint32_t)invoke_op & MIIATTR_INVOKE_OP_MASK;
    if (misig != nullptr && misig->_signature != nullptr) {
        const char *ret = strchr(misig->_signature, ')');
        if (ret != nullptr && (ret[1] == '[' || ret[1] == 'L'))
            mp->_attr2 |= MIIATTR2_AINVOKE;
    }
    mp->_pos._pc = pc;
    mp->_pos._cfg._bb_idx = -1;
    mp->_pos._cfg._ca_idx = -1;
    mp->_attr |= MIIATTR_POS_BY_PC;

    if (imb == nullptr) {
        MIsigT *sig = static_cast<MIsigT *>(jit_wmem_alloc(TRUE, ai != nullptr ? ai->_wsid : minfo->wsid,
                                                           sizeof(MIsigT)));
        if (misig != nullptr)
            *sig = *misig;
        else
            memset(sig, 0, sizeof *sig);
        mp->_m[0]._sig = sig;
        if (is_static_group(invoke_op)) {
            set_call_kind(mp, MICALL_STATIC);
            int32_t math = get_Math_class_method_index(nullptr, sig->_cb_name, sig->_mb_name, sig->_signature);
            if (math != 0) {
                no_execution(mp);
                mp->_attr2 |= (uint32_t)math & MIIATTR2_MATH_MASK;
            }
        } else if (is_virtual_group(invoke_op)) {
            set_call_kind(mp, MICALL_VIRTUAL);
        } else if (is_interface_group(invoke_op)) {
            set_call_kind(mp, MICALL_INTERFACE);
        } else {
            set_call_kind(mp, MICALL_NONVIRTUAL);
        }
    } else {
        mp->_m[0]._mb = imb;
        mp->_attr |= MIIATTR_TARGET_MB;
        for (int i = 0; i < caller->exception_table_length; i++) {
            const CatchFrame *cf = &caller->exception_table[i];
            if (pc >= (int32_t)cf->start_pc && pc < (int32_t)cf->end_pc) {
                mp->_attr2 |= MIIATTR2_IN_TRY;
                break;
            }
        }
        bool_t is_static = (imb->member.access & ACC_STATIC) != 0;
        if (is_static_group(invoke_op)) {
            set_call_kind(mp, MICALL_STATIC);
            int32_t math;
            if (is_static)
                mp->_attr2 |= MIIATTR2_DECIDE_TARGET_METHOD;
            if (!is_static) {
                // A static call of an instance method fails when it runs: never inlined.
                disable(mp);
                finish(mp);
            } else if (is_forName(imb)) {
                misinfo->_n_code_extentions += 2;
                disable(mp);
                finish(mp);
                mp->_attr2 |= MIIATTR2_FORNAME;
            } else if (is_getCallerClassLoader_method(imb)) {
                disable(mp);
                mp->_attr2 |= MIIATTR2_CALLER_CLASSLOADER;
                finish(mp);
                mp->_attr |= MIIATTR_CALLER_CLASSLOADER;
            } else if ((math = get_Math_class_method_index(imb, imb->member.clazz->name, imb->member.name,
                                                           imb->member.signature)) != 0) {
                no_execution(mp);
                finish(mp);
                mp->_attr2 |= (uint32_t)math & MIIATTR2_MATH_MASK;
            } else if (imb->member.access & (ACC_NATIVE | ACC_ABSTRACT)) {
                disable(mp);
                finish(mp);
            } else {
                check_direct_target(mp, imb, misinfo, minfo, "NMI_STATIC");
            }
        } else if (is_nonvirtual_group(invoke_op)) {
            set_call_kind(mp, MICALL_NONVIRTUAL);
            if (!is_static)
                mp->_attr2 |= MIIATTR2_DECIDE_TARGET_METHOD;
            if (is_static) {
                disable(mp);
                finish(mp);
            } else if (is_newInstance(imb)) {
                misinfo->_n_code_extentions += 2;
                disable(mp);
                finish(mp);
                mp->_attr2 |= MIIATTR2_NEWINSTANCE;
            } else if (imb->member.access & (ACC_NATIVE | ACC_ABSTRACT)) {
                disable(mp);
                finish(mp);
            } else {
                check_direct_target(mp, imb, misinfo, minfo, "NMI_NONVIRTUAL");
            }
        } else if (virt || interface) {
            set_call_kind(mp, interface ? MICALL_INTERFACE : MICALL_VIRTUAL);
            mp->_m[1]._mb = imb;
            if (interface)
                mp->_attr2 |= MIIATTR2_INTERFACE_METHOD;
            else
                mp->_m[2]._base_class = imb->member.clazz;
            flags_of(caller) |= CCF_FRAMES_UNSAFE;
            misinfo->_attr |= MISATTR_DISPATCHED;
            if (ai != nullptr)
                ai->_attr |= MIAATTR_has_dispatched_invocation;
            if (!cr_option(crinfo, interface ? "NMI_DINTERFACE" : "NMI_DVIRTUAL")) {
                enable(mp);
                mp->_attr |= MIIATTR_DECIDE_BY_RECEIVER;
                if (interface)
                    decide_interface_invocation_target_by_cb(mp, nullptr, caller, ai);
                else
                    decide_virtual_invocation_target_by_cb(mp, caller, ai);
            }
        } else {
            set_call_kind(mp, MICALL_NONVIRTUAL);   // operation 3: neither executed nor inlined
        }
    }
    mp->_next = misinfo->_callee_list;
    misinfo->_callee_list = mp;
    return mp;
}

void check_target_is_tiny_method(MIilistT *mp, MethodBlock *target, MinfoT *minfo)
{
    assert(Is_decide_target_method_milist(mp));
    if (Is_tiny_milist(mp))
        return;
    CRinfoT *crinfo = minfo != nullptr ? minfo->_crinfo : nullptr;
    uint32_t &tf = flags_of(target);
    bool_t sync = is_sync(target);
    uint32_t direct = Is_specialized_milist(mp) ? 0 : MIIATTR_DIRECT;
    if (!cr_option(crinfo, "NMI_TRIVIAL") && trivial_kind(target) != 0 && !(sync && cr_option(crinfo, "NMI_SYNC")) &&
        trivJudgeSetFlag(target)) {
        if (!cr_option(crinfo, "NMI_TRIVIAL_BY_CATTR") && can_inline_as_triv_method_by_cattr(target, minfo)) {
            mp->_attr |= MIIATTR_TRIVIAL | MIIATTR_TINY | direct;
            if (!sync)
                tf |= CCF_FRAMES_SAFE;
            enable(mp);
            mp->_attr2 |= MIIATTR2_TRIV_INLINE_BY_CATTR;
            return;
        }
        if (!sync) {
            mp->_attr |= MIIATTR_TRIVIAL | MIIATTR_TINY | direct;
            tf |= CCF_FRAMES_SAFE;
            return;
        }
    }
    if (tf & CCF_USELESS) {
        mp->_attr |= MIIATTR_EMPTY | MIIATTR_TINY | direct;
        if (!sync)
            tf |= CCF_FRAMES_SAFE;
    } else if ((tf & CCF_TINY) || (!(target->member.access & 0x200) &&
                                   target->code_length <= (uint32_t)micntr_info.mi_nbyte_of_tyny_method)) {
        mp->_attr |= MIIATTR_TINY;
    }
}

bool_t check_common_info_and_restriction_using_mb(MethodBlock *target, MethodBlock *caller, MIilistT *mp,
                                                  CRinfoT *crinfo, MIainfoT *miainfo)
{
    uint32_t &tf = flags_of(target);
    MethodBlock *root = compiled_method(crinfo, miainfo);
    bool_t sync = is_sync(target);
    if (mp != nullptr) {
        finish(mp);
        if (sync)
            mp->_attr |= MIIATTR_SYNC;
    }
    bool_t guided = mp != nullptr && mp->_mcc_info != nullptr;
    if (target->member.access & ACC_STRICT)
        return FALSE;
    // Inlined code takes its catchers from the callee's exception table as it stands: a table
    // whose ranges overlap without nesting would need the cut the front end makes for the method
    // itself, so such a callee keeps its frame.
    if (!exception_ranges_nest(target->exception_table, target->exception_table_length))
        return FALSE;
    if (target == root)
        return TRUE;
    if (tf & CCF_PRESCAN_REJECTED)
        return FALSE;
    if (tf & CCF_FRAMES_UNSAFE) {
        if (cr_option(crinfo, "NMI_NESTEDVIRTUAL")) {
            flags_of(caller) |= CCF_PRESCAN_REJECTED_B;
            return FALSE;
        }
        flags_of(caller) |= CCF_FRAMES_UNSAFE;
    }
    if (target->member.access & (ACC_NATIVE | ACC_ABSTRACT)) {
        tf |= CCF_FRAMES_UNSAFE;
        return FALSE;
    }
    if (mp != nullptr && Is_tiny_milist(mp) && cr_option(crinfo, "NMI_TINY"))
        return FALSE;
    if (tf & CCF_PRESCAN_REJECTED_B)
        return FALSE;
    if (target->exception_table_length > 0 && cr_option(crinfo, "NMI_TRY"))
        return FALSE;
    if (sync && cr_option(crinfo, "NMI_SYNC"))
        return FALSE;
    if (guided)
        return TRUE;
    if (tf & CCF_COMMONLY_OVERRIDDEN)
        return FALSE;
    const char *cname = target->member.clazz->name;
    if (strcmp(cname, "java/lang/String") == 0 && strcmp(target->member.name, "indexOf") == 0) {
        tf |= CCF_PRESCAN_REJECTED_B;
        return FALSE;
    }
    if (starts_with(cname, "java/lang/Security") || starts_with(cname, "java/security") ||
        starts_with(cname, "pellam/security"))
        return FALSE;
    bool_t profile = mp != nullptr && miainfo != nullptr;
    size_t clen = strlen(cname);
    if (mp != nullptr && !Is_trivial_milist(mp) && !Is_empty_milist(mp) && clen >= 19 &&
        strcmp(cname + clen - 9, "Exception") == 0) {
        if (!jit_Edo_compile)
            return FALSE;
        profile = FALSE;
    }
    if (profile && !profile_rule(target, mp, crinfo, miainfo))
        return FALSE;
    if (mp != nullptr && Is_trivial_milist(mp))
        return FALSE;   // trivial callees are expanded by the IR generator
    if (mp == nullptr) {
        if (!cr_option(crinfo, "NMI_TRIVIAL") && trivial_kind(target) != 0 && !(sync && cr_option(crinfo, "NMI_SYNC")))
            return TRUE;
        if (target == root)
            return TRUE;
        if (tf & CCF_COMMONLY_OVERRIDDEN)
            return FALSE;
        return size_rule(target);
    }
    if (tf & CCF_COMMONLY_OVERRIDDEN)
        return FALSE;
    if (guided || Is_tiny_milist(mp) || Is_rec_milist(mp))
        return TRUE;
    return size_rule(target);
}

void set_ncode_ext_misinfo_for_tiny_method(MIilistT *mp, MIsinfoT *caller_misinfo, MinfoT *minfo)
{
    assert(Is_enable_inlining_milist(mp) || Is_triv_inline_by_cattr_milist(mp));
    assert(!Is_specialized_milist(mp) && Is_direct_milist(mp) && (Is_trivial_milist(mp) || Is_empty_milist(mp)));
    MethodBlock *target = Get_target_mb_milist(mp);
    assert(target != nullptr);
    int32_t n;
    if (Is_triv_inline_by_cattr_milist(mp)) {
        n = ncode_for_triv_method(target, minfo);
    } else {
        n = Is_sync_milist(mp) ? 5 : 0;
        bool_t is_static = (target->member.access & ACC_STATIC) != 0;
        ClassClass *cb = target->member.clazz;
        MethodBlock *root = minfo != nullptr ? minfo->mb : nullptr;
        bool_t other_class = root == nullptr || cb != root->member.clazz;
        if (!(is_static && other_class && !(cb->shared_state & class_state_initialized)))
            n += 1;
        if (!is_static && target->args_size > 1)
            n += 1;
    }
    caller_misinfo->_n_code_extentions += n;
}

bool_t is_inlinable_method_invocation(MethodBlock *caller, MethodBlock **target, int32_t pc, int32_t invoke_op,
                                      bool_t within_virtual, bool_t *is_virtual, MEM_CTR_ID_T wsid,
                                      CRinfoT *crinfo)
{
    MethodBlock *t = *target;
    *is_virtual = FALSE;
    if (t == nullptr)
        return FALSE;
    bool_t nested = cr_option(crinfo, "NMI_NESTEDVIRTUAL") && within_virtual;
    bool_t half = FALSE;
    if (is_static_group(invoke_op)) {
        if (!(t->member.access & ACC_STATIC) || cr_option(crinfo, "NMI_STATIC"))
            t = nullptr;
    } else if (is_nonvirtual_group(invoke_op)) {
        if ((t->member.access & ACC_STATIC) || cr_option(crinfo, "NMI_NONVIRTUAL"))
            t = nullptr;
    } else if (is_virtual_group(invoke_op)) {
        *is_virtual = TRUE;
        if (!(t->member.access & ACC_STATIC) && !nested && !cr_option(crinfo, "NMI_DVIRTUAL") &&
            !cr_option(crinfo, "NMI_VIRTUAL")) {
            t = get_target_method_of_vinvoke(t, pc, &half, crinfo, wsid, nullptr);
            *target = t;
        } else {
            t = nullptr;
        }
    } else if (is_interface_group(invoke_op)) {
        *is_virtual = TRUE;
        if (cbIsInterface(t->member.clazz) && !nested && !cr_option(crinfo, "NCHA") &&
            !cr_option(crinfo, "NMI_DINTERFACE") && !cr_option(crinfo, "NMI_CHAPATCH") &&
            !cr_option(crinfo, "NMI_INTERFACE")) {
            MethodBlock *impl = get_implementing_virtual_method(t, caller, &half, nullptr, crinfo);
            t = impl != nullptr && !(impl->member.access & ACC_STATIC)
                    ? get_target_method_of_vinvoke(impl, pc, &half, crinfo, wsid, nullptr)
                    : nullptr;
            *target = t;
        } else {
            t = nullptr;
        }
    }
    if (t == nullptr)
        return FALSE;
    if (t == caller) {
        flags_of(t) |= CCF_RECURSIVE;
        return FALSE;
    }
    return check_common_info_and_restriction_using_mb(t, caller, nullptr, crinfo, nullptr);
}

void set_context_specific_info_of_invocation_using_mb(MIilistT *mp, MIsinfoT *caller_misinfo, MCCinfoT *mccinfo,
                                                      MIainfoT *miainfo)
{
    CRinfoT *crinfo = miainfo->_crinfo_cache;
    if (!cr_option(crinfo, "NMI_USE_MCCINFO") && mccinfo != nullptr && crinfo != nullptr) {
        crinfo->_current_mccinfo = mccinfo;
        for (MIilistT *p = mp; p != nullptr; p = p->_next)
            if (Is_mb_milist(p) && p->_m[0]._mb != nullptr)
                check_target_method_using_mcc_information(p, miainfo, crinfo);
    }
    for (MIilistT *p = mp; p != nullptr; p = p->_next)
        if (Is_decide_target_method_milist(p) && Is_do_execution_milist(p))
            set_a_context_specific_info_of_invocation_using_mb(p, Get_target_mb_milist(p), caller_misinfo, miainfo);
}

void set_a_context_specific_info_of_invocation_using_mb(MIilistT *mp, MethodBlock *target,
                                                        MIsinfoT *caller_misinfo, MIainfoT *miainfo)
{
    assert(Is_fin_common_check_milist(mp));
    if (target == nullptr)
        return;
    CRinfoT *crinfo = miainfo->_crinfo_cache;
    const MI2ctrlT *ctrl = &miainfo->_mi2_control;
    MCTnodeT *node = mp->_caller_mct_node;
    MethodBlock *root = compiled_method(crinfo, miainfo);
    MethodBlock *caller = caller_misinfo->_mb;

    mp->_attr2 |= MIIATTR2_FIN_CS_MB_CHECK;
    if (node != nullptr) {
        if (node->_attr & MCTATTR_IN_TRY)
            mp->_attr2 |= MIIATTR2_IN_TRY;
        if (node->_attr & MCTATTR_IN_LOOP)
            mp->_attr |= MIIATTR_WITHIN_LOOP;
        if (node->_attr & MCTATTR_SYNC)
            mp->_attr2 |= MIIATTR2_SYNC_CONTEXT;
    }
    if (is_sync(target))
        mp->_attr |= MIIATTR_SYNC;
    bool_t handlers = target->exception_table_length > 0;
    if (handlers)
        mp->_attr2 |= MIIATTR2_CALLEE_HAS_HANDLERS;

    if (mp->_mcc_info == nullptr) {
        if (target == root) {
            mp->_attr |= MIIATTR_REC;
            flags_of(target) |= CCF_RECURSIVE;
            flags_of(caller) |= CCF_RECURSIVE;
            if (root != nullptr)
                flags_of(root) |= CCF_RECURSIVE;
            if (flags_of(target) & CCF_NO_RECURSION_INLINING) {
                disable_fully(mp);
            } else if (Is_specialized_milist(mp)) {
                miainfo->_attr |= MIAATTR_specialize_by_this;
                mp->_attr &= ~0x20u;
            }
        } else if (target == caller || ((flags_of(target) & CCF_RECURSIVE) && !(flags_of(caller) & CCF_RECURSIVE)) ||
                   is_relative_recursive_invocation(node, target)) {
            disable(mp);
        }
    }
    bool_t in_loop = Is_within_loop_milist(mp);
    bool_t in_try = Is_in_try_milist(mp);
    bool_t sync_place = Is_sync_milist(mp) || (mp->_attr2 & MIIATTR2_SYNC_CONTEXT) != 0;
    if (Is_enable_inlining_milist(mp) && in_loop && cr_option(crinfo, "NMI_IN_LOOP"))
        disable(mp);
    if (Is_sync_milist(mp) && in_try && mi2ctrl_is_set(ctrl, MI2CTRL_NMI_SYNC_INTO_TRY))
        disable_fully(mp);
    if (Is_enable_inlining_milist(mp) && in_try && cr_option(crinfo, "NMI_IN_TRY"))
        disable(mp);
    if (handlers && in_loop && mp->_mcc_info == nullptr && mi2ctrl_is_set(ctrl, MI2CTRL_NMI_TRY_INTO_LOOP_AT_ALL))
        disable_fully(mp);
    if (Is_enable_inlining_milist(mp) && sync_place && cr_option(crinfo, "NMI_IN_SYNC"))
        disable(mp);
    if (handlers && sync_place && mi2ctrl_is_set(ctrl, MI2CTRL_NMI_TRY_INTO_SYNC))
        disable_fully(mp);
    if (cr_option(crinfo, "NMI_NESTEDVIRTUAL") && Is_enable_inlining_milist(mp) && !Is_rec_milist(mp) &&
        ((flags_of(target) & CCF_FRAMES_UNSAFE) ||
         (node != nullptr && (node->_attr & MCTATTR_DISPATCHED) && Is_specialized_milist(mp))))
        disable_fully(mp);
    if (Is_specialized_milist(mp) && !Is_enable_inlining_milist(mp)) {
        if (Is_interface_milist(mp)) {
            disable_fully(mp);
            mp->_attr &= ~MIIATTR_DO_EXECUTION;
        } else if (Is_half_devirtualization_milist(mp)) {
            no_execution(mp);
        }
    }
}

void check_context_specific_info_of_normal_invocation_using_misinfo(MIilistT *mp, MIsinfoT *callee,
                                                                     MIainfoT *miainfo)
{
    assert(Is_fin_cs_mb_check_milist(mp));
    CRinfoT *crinfo = miainfo->_crinfo_cache;
    const MI2ctrlT *ctrl = &miainfo->_mi2_control;
    MethodBlock *cmb = callee->_mb;
    MethodBlock *root = compiled_method(crinfo, miainfo);
    bool_t loops = (callee->_attr & MISATTR_HAS_LOOPS) != 0;
    bool_t handlers = cmb->exception_table_length > 0;
    bool_t guided = mp->_mcc_info != nullptr;

    mp->_attr2 |= MIIATTR2_FIN_MISINFO_CHECK;
    if (loops)
        mp->_attr2 |= MIIATTR2_CALLEE_HAS_LOOPS;
    if (is_sync(cmb))
        mp->_attr |= MIIATTR_SYNC;
    if (handlers)
        mp->_attr2 |= MIIATTR2_CALLEE_HAS_HANDLERS;
    MIsinfoT *calling = mp->_caller_mct_node != nullptr ? mp->_caller_mct_node->_misinfo : nullptr;
    if (calling == nullptr || calling->_bb_on_hot_path == nullptr ||
        BV_IS_SET(calling->_bb_on_hot_path, (uint32_t)mp->_pos._pc))
        mp->_attr2 |= MIIATTR2_ON_HOT_PATH;

    bool_t in_loop = Is_within_loop_milist(mp);
    bool_t in_try = Is_in_try_milist(mp);
    bool_t sync_place = Is_sync_milist(mp) || (mp->_attr2 & MIIATTR2_SYNC_CONTEXT) != 0;
    if (cr_option(crinfo, "NMI_NESTEDVIRTUAL") && (flags_of(cmb) & CCF_FRAMES_UNSAFE))
        disable_fully(mp);
    if (Is_enable_inlining_milist(mp) && !guided) {
        const MIcontrolT &m = micntr_info;
        int32_t ncode = callee->_n_code + callee->_n_code_extentions;
        bool_t fits = in_try    ? ncode <= m.mi_ncode_in_try && callee->_n_bb <= m.mi_nbb_in_try
                      : in_loop ? ncode <= m.mi_ncode_within_loop && callee->_n_bb <= m.mi_nbb_within_loop
                                : ncode <= m.mi_ncode_outof_loop && callee->_n_bb <= m.mi_nbb_outof_loop;
        if (!fits)
            disable(mp);
    }
    if (Is_enable_inlining_milist(mp) && (callee->_attr & MISATTR_MONITOR) && mi2ctrl_is_set(ctrl, MI2CTRL_NMI_MONITOR))
        disable(mp);
    if (Is_enable_inlining_milist(mp) && !guided && (flags_of(cmb) & CCF_NO_RETURN) &&
        !mi2ctrl_is_set(ctrl, MI2CTRL_INLINE_NORET)) {
        disable(mp);
        mp->_attr2 |= MIIATTR2_NORET_REFUSED;
    }
    if (Is_enable_inlining_milist(mp) &&
        ((loops && cr_option(crinfo, "NMI_LOOP")) || (!loops && cr_option(crinfo, "NMI_OUTOF_LOOP"))))
        disable(mp);
    if (handlers && cr_option(crinfo, "NMI_TRY"))
        disable_fully(mp);
    if (callee->_n_jsr > 0 && cr_option(crinfo, "NMI_JSR"))
        disable_fully(mp);
    if (Is_sync_milist(mp) && in_try && mi2ctrl_is_set(ctrl, MI2CTRL_NMI_SYNC_INTO_TRY))
        disable_fully(mp);
    if (loops && in_try &&
        (mi2ctrl_is_set(ctrl, MI2CTRL_NMI_LOOP_INTO_TRY_AT_ALL) ||
         (!guided && !mi2ctrl_is_set(ctrl, MI2CTRL_INLINING_LOOP_INTO_TRY))))
        disable_fully(mp);
    if (handlers && in_loop && !guided && mi2ctrl_is_set(ctrl, MI2CTRL_NMI_TRY_INTO_LOOP_AT_ALL))
        disable_fully(mp);
    if (handlers && sync_place && mi2ctrl_is_set(ctrl, MI2CTRL_NMI_TRY_INTO_SYNC))
        disable_fully(mp);
    if ((callee->_attr & MISATTR_UNRESOLVED) && cr_option(crinfo, "NMI_UNRESOLVED") && root != nullptr &&
        cmb->member.clazz != root->member.clazz)
        disable_fully(mp);
}

bool_t check_recursive_invocation(MCTnodeT *node, MethodBlock *target, MethodBlock **table, int32_t *n_table)
{
    MethodBlock *own = node_method(node);
    assert(*n_table < DEFAULT_inlining_depth_of_overall && own != target);
    table[(*n_table)++] = own;
    for (MCTnodeT *a = node->_caller_mct_node; a != nullptr; a = a->_caller_mct_node)
        if (node_method(a) == target)
            return TRUE;
    return FALSE;
}

bool_t is_relative_recursive_invocation(MCTnodeT *node, MethodBlock *target)
{
    if (node == nullptr || node_method(node) == target || node->_caller_mct_node == nullptr)
        return FALSE;
    MethodBlock *table[DEFAULT_inlining_depth_of_overall];
    int32_t n = 0;
    if (!check_recursive_invocation(node, target, table, &n))
        return FALSE;
    if (node_method(node) != nullptr)
        flags_of(node_method(node)) |= CCF_RECURSIVE;
    return TRUE;
}

void check_unresolved_method_invocation(CattrT ca, const char *cb_name, const char *mb_name, const char *sig)
{
    if (cb_name == nullptr || mb_name == nullptr || sig == nullptr)
        return;
    if (cb_name[0] == 'j' && mb_name[0] == '<' && sig[0] == '(' && strcmp(cb_name, "java/lang/Integer") == 0 &&
        strcmp(mb_name, "<init>") == 0 && strcmp(sig, "(I)V") == 0)
        ca->attr |= 0x4000000u;
}
