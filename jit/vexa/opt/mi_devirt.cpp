// Devirtualization analysis: a dispatched call gets its one target from the class hierarchy (a
// class-hierarchy assumption that a patch guard protects, or a method-table compare when only a
// half devirtualization is possible), or from the method recorded at resolution; the interface
// method-table lookup; pre-existence of a receiver; the interlocking guards.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_loop.h"

namespace {

constexpr uint32_t ACC_VM_CREATED = 0x8000u;

CRinfoT *crinfo_of(MIainfoT *ai)
{
    return ai->_crinfo_cache != nullptr ? ai->_crinfo_cache : ai->_method_info->_crinfo;
}

void set_target(MIilistT *mp, MethodBlock *t)
{
    mp->_m[0]._mb = t;
    mp->_attr = (mp->_attr & ~MIIATTR_TARGET_KIND_MASK) | MIIATTR_TARGET_MB;
}


ClassClass *recorded_base_class(const MIilistT *mp)
{
    if (Is_interlocking_guard_milist(mp))
        return static_cast<const ILGinfoT *>(mp->_m[2]._ilg_info)->_base_class;
    return mp->_m[2]._base_class;
}

bool_t is_final_target(const MethodBlock *t)
{
    return (t->member.access & ACC_FINAL) != 0 || cbIsFinal(t->member.clazz);
}

// What follows a decided target: native and abstract targets are not inlined, the tiny test,
// the inlining check, and the devirtualize-only fallback while the hierarchy may be relied on.
void settle_decided(MIilistT *mp, MethodBlock *t, MethodBlock *caller, MIainfoT *ai, const char *own_option,
                    const char *only_option)
{
    CRinfoT *crinfo = crinfo_of(ai);
    if (t->member.access & (ACC_NATIVE | ACC_ABSTRACT)) {
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
        if (t->member.access & ACC_ABSTRACT)
            mp->_attr &= ~MIIATTR_DO_EXECUTION;
        mp->_attr2 |= MIIATTR2_FIN_COMMON_CHECK;
        return;
    }
    check_target_is_tiny_method(mp, t, ai->_method_info);
    if (mp->_mcc_info == nullptr && !Is_tiny_milist(mp) && !Is_rec_milist(mp) && cr_option(crinfo, own_option)) {
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
        mp->_attr2 |= MIIATTR2_FIN_COMMON_CHECK;
    } else if (check_common_info_and_restriction_using_mb(t, caller, mp, crinfo, ai)) {
        mp->_attr |= MIIATTR_ENABLE_INLINING | MIIATTR_UNIQUE_BY_CHA;
    } else {
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
    }
    if (!Is_enable_inlining_milist(mp) && !copt("NCHA") && !cr_option(crinfo, "NMI_CHAPATCH") &&
        !cr_option(crinfo, only_option))
        mp->_attr |= MIIATTR_DO_EXECUTION | MIIATTR_UNIQUE_BY_CHA;
}

MethodBlock *object_equals_mb;
bool_t object_equals_looked_up;

} // namespace

void decide_virtual_invocation_target_by_cb(MIilistT *mp, MethodBlock *caller, MIainfoT *ai)
{
    if (ai == nullptr || Is_decide_target_method_milist(mp) || recorded_base_class(mp) == nullptr)
        return;
    MethodBlock *mb = Is_specialized_milist(mp) ? mp->_m[1]._mb : target_mb_milist(mp);
    if (mb == nullptr)
        return;
    bool_t half = FALSE;
    MethodBlock *t = get_target_method_of_vinvoke(mb, mp->_pos._pc, &half, crinfo_of(ai), ai->_wsid, mp);
    if (t == nullptr || (t->member.access & ACC_STATIC) ||
        (half && Get_invoke_op_milist(mp) == INVOKE_OP_VIRTUALOBJECT_QUICK))
        return;
    mp->_attr2 |= MIIATTR2_DECIDE_TARGET_METHOD;
    mp->_attr |= MIIATTR_DO_EXECUTION;
    set_target(mp, t);
    if (half)
        mp->_attr |= MIIATTR_HALF_DEVIRTUALIZATION;
    settle_decided(mp, t, caller, ai, "NMI_VIRTUAL", "NMI_DINTERFACE_ONLY");
}

void decide_interface_invocation_target_by_cb(MIilistT *mp, ClassClass *receiver, MethodBlock *caller,
                                              MIainfoT *ai)
{
    if (ai == nullptr || Is_decide_target_method_milist(mp))
        return;
    MethodBlock *mb = Is_specialized_milist(mp) ? mp->_m[1]._mb : target_mb_milist(mp);
    if (mb == nullptr || !cbIsInterface(mb->member.clazz))
        return;
    CRinfoT *crinfo = crinfo_of(ai);
    bool_t half = FALSE, half2 = FALSE;
    MethodBlock *impl = get_implementing_virtual_method(mb, caller, &half, mp, crinfo);
    if (impl == nullptr || (impl->member.access & ACC_STATIC))
        return;
    MethodBlock *t = get_target_method_of_vinvoke(impl, mp->_pos._pc, &half2, crinfo, ai->_wsid, mp);
    if (t == nullptr || (receiver == nullptr && half2) || (t->member.access & ACC_STATIC))
        return;
    mp->_attr2 |= MIIATTR2_DECIDE_TARGET_METHOD;
    mp->_attr |= MIIATTR_DO_EXECUTION;
    mp->_m[3]._mb = impl;
    set_target(mp, t);
    if (half || half2)
        mp->_attr |= MIIATTR_HALF_DEVIRTUALIZATION;
    if (is_final_target(t))
        mp->_attr |= MIIATTR_FINAL_TARGET;
    if (recorded_base_class(mp) == nullptr)
        mp->_m[2]._base_class = impl->member.clazz;
    settle_decided(mp, t, caller, ai, "NMI_INTERFACE", "NMI_DINTERFACE_ONLY");
}

MethodBlock *get_target_method_of_efficient_half_devirtualization(MethodBlock *target)
{
    if (!object_equals_looked_up) {
        ClassClass *obj = lumora_classJavaLangObject != nullptr ? *lumora_classJavaLangObject : nullptr;
        for (int i = 0; obj != nullptr && i < obj->methods_count; i++) {
            MethodBlock *m = &obj->methods[i];
            if (strcmp(m->member.name, "equals") == 0 && strcmp(m->member.signature, "(Ljava/lang/Object;)Z") == 0)
                object_equals_mb = m;
        }
        object_equals_looked_up = obj != nullptr;
    }
    return target != nullptr && target == object_equals_mb ? target : nullptr;
}

void devirtualize_by_using_resolved_mb(MIainfoT *ai, bool_t sweep_out)
{
    MIfcT *fc = &ai->_unsolved_vinvoke_cache;
    MImplistT *keep_head = nullptr, *keep_tail = nullptr;
    uint16_t generation = fc->_attr;
    CRinfoT *crinfo = crinfo_of(ai);
    while (fc->_head != nullptr) {
        MImplistT *c = fc->_head;
        fc->_head = c->_next;
        MIilistT *mp = c->_mp;
        if (!sweep_out && c->_attr != generation) {
            c->_next = nullptr;
            (keep_tail != nullptr ? keep_tail->_next : keep_head) = c;
            keep_tail = c;
            continue;
        }
        if (!Has_been_inlined_milist(mp) && !Is_decide_target_method_milist(mp)) {
            MethodBlock *caller = mp->_caller_mct_node != nullptr && mp->_caller_mct_node->_misinfo != nullptr
                                      ? mp->_caller_mct_node->_misinfo->_mb
                                      : ai->_method_info->mb;
            if (Is_virtual_milist(mp)) {
                MethodBlock *t = Is_mi2ctrl(ai, MI2CTRL_USE_DVIRTUAL_LIST)
                                     ? get_target_method_of_efficient_half_devirtualization(target_mb_milist(mp))
                                     : nullptr;
                if (t != nullptr) {
                    set_target(mp, t);
                    mp->_attr |= MIIATTR_HALF_DEVIRTUALIZATION | MIIATTR_DO_EXECUTION;
                    mp->_attr2 |= MIIATTR2_DECIDE_TARGET_METHOD;
                    settle_decided(mp, t, caller, ai, "NMI_VIRTUAL", "NMI_DINTERFACE_ONLY");
                }
            } else if (Is_interface_milist(mp) && mp->_m[1]._mb != nullptr) {
                bool_t half = FALSE;
                MethodBlock *impl = get_implementing_virtual_method(mp->_m[1]._mb, caller, &half, mp, crinfo);
                if (impl != nullptr && !(impl->member.access & ACC_STATIC) && !half) {
                    mp->_attr2 |= MIIATTR2_DECIDE_TARGET_METHOD | MIIATTR2_FIN_COMMON_CHECK |
                                  MIIATTR2_INTF_BOUND_VIRTUAL;
                    mp->_attr |= MIIATTR_DO_EXECUTION;
                    mp->_attr &= ~MIIATTR_ENABLE_INLINING;
                    set_target(mp, impl);
                    mp->_m[3]._mb = impl;
                }
            }
        }
        if (!Is_decide_target_method_milist(mp))
            mp->_attr &= ~(MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING);
        c->_next = ai->_unused_mplist;
        ai->_unused_mplist = c;
    }
    fc->_head = keep_head;
    fc->_tail = keep_tail;
}

MethodBlock *get_interface_invocation_target_method(MethodBlock *intf_mb, intfast_t guess, ClassClass *cb)
{
    assert(cbIsInterface(intf_mb->member.clazz));
    assert(!cbIsInterface(cb) && "interface receivers never reach the lookup");
    imethodtable *imt = cb->imethodtable;
    if (imt == nullptr)
        return nullptr;
    int found = -1;
    if (guess >= 0 && guess < imt->icount && imt->itable[guess].classdescriptor == intf_mb->member.clazz)
        found = (int)guess;
    for (int k = imt->icount - 1; found < 0 && k >= 0; k--)
        if (imt->itable[k].classdescriptor == intf_mb->member.clazz)
            found = k;
    if (found < 0)
        return nullptr;
    uint32_t index = imt->itable[found].offsets[intf_mb->member.offset];
    assert(index < cb->methodtable_size);
    if (index >= cb->methodtable_size)
        return nullptr;
    MethodBlock *m = cb->methodtable->methods[index];
    if (m == nullptr || strcmp(m->member.signature, intf_mb->member.signature) != 0)
        return nullptr;
    const char *name = m->member.name;
    if ((m->member.access & ACC_VM_CREATED) && name[0] == '+')
        name++;
    return strcmp(name, intf_mb->member.name) == 0 ? m : nullptr;
}

bool_t are_all_the_interlocking_guards_eliminated(MIilistT *mp, MIainfoT *ai)
{
    if (!Is_interlocking_guard_milist(mp))
        return FALSE;
    MinfoT *minfo = ai->_method_info;
    const ILGinfoT *ilg = static_cast<const ILGinfoT *>(mp->_m[2]._ilg_info);
    for (BBlistT *l = ilg->_ilg_bb_list; l != nullptr; l = l->next) {
        BBattrT *bb = l->bbattr;
        if (!(bb->attr & BBATTR_UNREACHABLE_CODE)) {
            assert(bb->chapatch_info != nullptr && "a reachable guard block still holds its patches");
            (void)minfo;
            return FALSE;
        }
    }
    return TRUE;
}
