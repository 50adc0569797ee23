// Devirtualization analysis: a dispatched call gets its one target from the class hierarchy (a
// class-hierarchy assumption that a patch guard protects, or a method-table compare when only a
// half devirtualization is possible), from the classes the class flow finds for its receiver
// (exact, narrowed, or behind interlocking guards), or from the method recorded at resolution;
// the interface method-table lookup; pre-existence of a receiver; the interlocking guards.
#include <cassert>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_mem.h"
#include "jit_stack.h"

namespace {

CRinfoT *crinfo_of(MIainfoT *ai)
{
    return ai->_crinfo_cache != nullptr ? ai->_crinfo_cache : ai->_method_info->_crinfo;
}

void set_target(MIilistT *mp, MethodBlock *t)
{
    mp->_m[0]._mb = t;
    mp->_attr = (mp->_attr & ~MIIATTR_TARGET_KIND_MASK) | MIIATTR_TARGET_MB;
}

// Whether a virtual call can reach the method through a method-table slot of its own: a method
// of an interface (a default method a class inherits) has none; its number counts within the
// interface.
bool has_own_slot(const MethodBlock *m)
{
    return !cbIsInterface(m->member.clazz) && m->member.offset != 0;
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
                // Bound, the call stays virtual (to the implementation's slot).
                if (impl != nullptr && !(impl->member.access & ACC_STATIC) && !half && has_own_slot(impl)) {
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
    if ((m->member.access & ACC_MIRANDA) && name[0] == '+')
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

// ---------------------------------------------------------------------------------------
// Targets from the class flow: the receiver's classes at the call

namespace {

constexpr uint8_t RECV_EXACT = 0x01, RECV_PARAM = 0x02, RECV_RARE = 0x04;
constexpr uint8_t RECV_TAG_CLASS = 0, RECV_TAG_NAME = 2;
constexpr uint32_t CATTR_TRIVIAL_CALL = 0x1000000u;

// What the receivers of one kind (ordinary or rare) have in common.
struct receivers {
    ClassClass *cb = nullptr;
    int tag = -1;      // -1 unset, the tag, -2 mixed
    int alloc = -1;    // -1 unset, 1 all from allocations, -2 otherwise
    int param = -1;    // -1 unset, 2 all parameters, -2 otherwise
    bool all_arrays = true;
    bool any = false;
};

ClassClass *object_class()
{
    return lumora_classJavaLangObject != nullptr ? *lumora_classJavaLangObject : nullptr;
}

void join_state(int *state, int value)
{
    if (*state == -1)
        *state = value;
    else if (*state != value)
        *state = -2;
}

void join(receivers &r, ClassClass *cb, int tag, bool alloc, bool param, bool array)
{
    if (!r.any) {
        r.cb = cb;
        r.tag = tag;
        r.alloc = alloc ? 1 : -2;
        r.param = param ? 2 : -2;
        r.all_arrays = array;
        r.any = true;
        return;
    }
    join_state(&r.tag, tag);
    if (cb != r.cb) {
        r.cb = r.cb != nullptr && cb != nullptr ? get_immediate_common_super_class(r.cb, cb) : nullptr;
        r.alloc = r.param = -2;
    } else {
        join_state(&r.alloc, alloc ? 1 : -2);
        join_state(&r.param, param ? 2 : -2);
    }
    r.all_arrays = r.all_arrays && array;
}

CattrT invoke_of(MIilistT *mp, MinfoT *minfo)
{
    if (!Is_pos_by_cfg_milist(mp))
        return nullptr;
    int32_t b = mp->_pos._cfg._bb_idx, i = mp->_pos._cfg._ca_idx;
    if (b < 0 || b >= minfo->n_bb || i < 0)
        return nullptr;
    BBattrT *bb = minfo->bb_table[b];
    if ((uint32_t)i >= bb->n_code)
        return nullptr;
    CattrT ca = bb->ca_table[i];
    uint32_t opc = Get_OPC(ca);
    return opc >= OPC_IINVOKE && opc <= OPC_ANYINVOKE ? ca : nullptr;
}

// The chain of the receiver's classes in the call's stack map, or NULL.
const stackmap_info *receiver_chain(CattrT call, MethodBlock *callee)
{
    auto *map = reinterpret_cast<const stackmap *>(call->e.ext_attr);
    if (map == nullptr || callee == nullptr)
        return nullptr;
    unsigned n = map[0].u.n, args = callee->args_size;
    if (args == 0 || n < args)
        return nullptr;
    return map[n - args + 1].u.info;
}

bool loaded_and_linked(const ClassClass *cb)
{
    return cb != nullptr && cb->name != nullptr && cb->name[0] != '[' && cbIsLoaded(cb) && cbIsLinked(cb);
}

void rewrite_call(CattrT call, MethodBlock *t, uint32_t op)
{
    call->attr = (call->attr & ~0xF0000u) | (op << 16);
    call->q.uraquad.reserved3.ptr = t;
    call->u2.cb = t->member.clazz;
    call->u.h.idx1 = 0;
}

void set_call_kind(MIilistT *mp, uint32_t kind, uint32_t op)
{
    mp->_attr = (mp->_attr & ~(MIIATTR_CALL_KIND_MASK | MIIATTR_INVOKE_OP_MASK)) | (kind << MIIATTR_CALL_KIND_SHIFT) | op;
}

// The rules that follow a target found by the class flow: native and abstract targets, the tiny
// test and the inlining check.
void settle_by_class_flow(MIilistT *mp, MethodBlock *t, MIainfoT *ai)
{
    mp->_attr2 |= MIIATTR2_FIN_COMMON_CHECK;
    if (t->member.access & ACC_NATIVE) {
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
        return;
    }
    if (t->member.access & ACC_ABSTRACT) {
        mp->_attr &= ~(MIIATTR_ENABLE_INLINING | MIIATTR_DO_EXECUTION);
        return;
    }
    MethodBlock *caller = mp->_caller_mct_node != nullptr && mp->_caller_mct_node->_misinfo != nullptr
                              ? mp->_caller_mct_node->_misinfo->_mb
                              : ai->_method_info->mb;
    check_target_is_tiny_method(mp, t, ai->_method_info);
    if (check_common_info_and_restriction_using_mb(t, caller, mp, crinfo_of(ai), ai))
        mp->_attr |= MIIATTR_ENABLE_INLINING | MIIATTR_DO_EXECUTION | MIIATTR_UNIQUE_BY_CHA;
    else
        mp->_attr &= ~MIIATTR_ENABLE_INLINING;
    mp->_attr2 |= MIIATTR2_FIN_COMMON_CHECK;
}

// A rare receiver counts apart only when each of its reachable blocks is entered and holds
// class-hierarchy patches and nothing else.
bool_t check_valid_rare_info(BBlistT *list, bool_t *exist_a_guard_at_least)
{
    *exist_a_guard_at_least = FALSE;
    for (BBlistT *l = list; l != nullptr; l = l->next) {
        BBattrT *bb = l->bbattr;
        if (bb == nullptr || (bb->attr & BBATTR_UNREACHABLE_CODE) || bb->n_bwd_entry == 0)
            continue;
        const CHAinfoT *ci = static_cast<const CHAinfoT *>(bb->chapatch_info);
        if (ci == nullptr || ci->n_cha <= 0)
            return FALSE;
        for (int32_t k = 0; k < ci->n_cha; k++)
            if (ci->chapatch[k] == nullptr || Get_OPC(ci->chapatch[k]) != OPC_CHA_PATCH)
                return FALSE;
        *exist_a_guard_at_least = TRUE;
    }
    return TRUE;
}

// The walk over the receiver's classes: the ordinary receivers, the rare ones (reached only past
// a class-hierarchy patch), and whether the walk may be used at all.
struct receiver_walk {
    receivers fast, rare;
    bool rare_exists = false;
    bool rare_invalid = false;
    bool ok = false;
};

receiver_walk walk_receivers(const stackmap_info *chain, MIilistT *mp, MethodBlock *target, BBattrT *bb,
                             MIainfoT *ai, bool interface_call)
{
    receiver_walk w;
    bool interlock = !Is_mi2ctrl(ai, MI2CTRL_SW4A_INTERLOCK_CHAPATCH);
    for (const stackmap_info *e = chain; e != nullptr; e = e->u2.next) {
        if (e->u.ptr == nullptr || (e->tag != RECV_TAG_CLASS && e->tag != RECV_TAG_NAME))
            return w;
        ClassClass *cb = e->tag == RECV_TAG_CLASS ? static_cast<ClassClass *>(e->u.ptr)
                                                  : get_cb_from_signature(e, target, bb, ai);
        bool array = false;
        if (e->tag == RECV_TAG_NAME && static_cast<const char *>(e->u.ptr)[0] == '[')
            array = true;
        else if (cb != nullptr && cb->name != nullptr && cb->name[0] == '[')
            array = true;
        // An array joins as Object: its methods are Object's.
        if (array)
            cb = object_class();
        bool bad = cb == nullptr || (interface_call && cbIsInterface(cb));
        bool alloc = (e->stminfo_attr & RECV_EXACT) != 0, param = (e->stminfo_attr & RECV_PARAM) != 0;
        bool_t guarded = FALSE;
        if ((e->stminfo_attr & RECV_RARE) && interlock &&
            check_valid_rare_info(static_cast<BBlistT *>(e->u3.bblist), &guarded)) {
            if (!guarded)
                continue;
            w.rare_exists = true;
            if (bad)
                w.rare_invalid = true;
            else
                join(w.rare, cb, e->tag, alloc, param, array);
            continue;
        }
        if (bad)
            return w;
        join(w.fast, cb, e->tag, alloc, param, array);
    }
    if (!w.fast.any) {
        if (w.rare_invalid || !w.rare.any)
            return w;
        w.fast = w.rare;
        w.rare = receivers{};
        w.rare_exists = false;
    }
    w.ok = w.fast.cb != nullptr;
    return w;
}

// Joins the rare receivers into the ordinary ones.
void merge_fast_and_rare(receivers &fast, const receivers &rare, bool interface_call)
{
    if (rare.cb == nullptr || (interface_call && cbIsInterface(rare.cb))) {
        fast.cb = nullptr;
        return;
    }
    if (rare.cb != fast.cb) {
        fast.cb = fast.cb != nullptr ? get_immediate_common_super_class(fast.cb, rare.cb) : nullptr;
        fast.alloc = fast.param = -2;
    } else {
        join_state(&fast.alloc, rare.alloc);
        join_state(&fast.param, rare.param);
    }
    join_state(&fast.tag, rare.tag);
    fast.all_arrays = fast.all_arrays && rare.all_arrays;
}

// The guard record of a call whose rare receivers lie past class-hierarchy patches: the patched
// blocks it relies on.
ILGinfoT *make_ilg_info(MIainfoT *ai, ClassClass *base, CattrT call, MethodBlock *target)
{
    auto *g = static_cast<ILGinfoT *>(jit_wmem_alloc(TRUE, ai->_wsid, sizeof(ILGinfoT)));
    g->_base_class = base;
    g->_ilg_bb_list = nullptr;
    for (const stackmap_info *e = receiver_chain(call, target); e != nullptr; e = e->u2.next) {
        if (!(e->stminfo_attr & RECV_RARE))
            continue;
        for (BBlistT *l = static_cast<BBlistT *>(e->u3.bblist); l != nullptr; l = l->next) {
            if (l->bbattr == nullptr || (l->bbattr->attr & BBATTR_UNREACHABLE_CODE))
                continue;
            bool seen = false;
            for (BBlistT *m = g->_ilg_bb_list; m != nullptr && !seen; m = m->next)
                seen = m->bbattr == l->bbattr;
            if (seen)
                continue;
            auto *n = static_cast<BBlistT *>(jit_wmem_alloc(TRUE, ai->_wsid, sizeof(BBlistT)));
            n->bbattr = l->bbattr;
            n->next = g->_ilg_bb_list;
            g->_ilg_bb_list = n;
        }
    }
    assert(g->_ilg_bb_list != nullptr);
    return g;
}

// The call's target from a known receiver class: exact (a direct call) when no rare receiver
// exists, else still dispatched behind the interlocking guard.
void devirtualize_to(MIilistT *mp, CattrT call, ClassClass *cb, MethodBlock *t, MIainfoT *ai, bool rare)
{
    ClassClass *base = recorded_base_class(mp);
    MethodBlock *before = target_mb_milist(mp);
    set_target(mp, t);
    mp->_attr &= ~MIIATTR_HALF_DEVIRTUALIZATION;
    mp->_attr2 |= MIIATTR2_DECIDE_TARGET_METHOD;
    if (rare) {
        mp->_m[2]._ilg_info = make_ilg_info(ai, base != nullptr ? base : cb, call, before);
        mp->_attr2 |= MIIATTR2_INTERLOCKING_GUARD;
    } else {
        set_call_kind(mp, MICALL_NONVIRTUAL, INVOKE_OP_NONVIRTUAL_QUICK);
        mp->_attr &= ~MIIATTR_UNIQUE_BY_CHA;
        rewrite_call(call, t, INVOKE_OP_NONVIRTUAL_QUICK);
        if (Is_trivial_milist(mp))
            call->attr |= CATTR_TRIVIAL_CALL;
    }
    settle_by_class_flow(mp, t, ai);
}

} // namespace

ClassClass *get_cb_from_signature(const stackmap_info *e, MethodBlock *target, BBattrT *bb, MIainfoT *ai)
{
    const char *name = static_cast<const char *>(e->u.ptr);
    size_t len = e->other_info1;
    if (name == nullptr || len == 0)
        return nullptr;
    if (target != nullptr) {
        const char *own = target->member.clazz->name;
        if (strlen(own) == len && memcmp(own, name, len) == 0)
            return target->member.clazz;
    }
    // Only loaded classes: the compilation loads none, and a class not loaded has no instances.
    MethodBlock *owner = bb != nullptr && bb->mb != nullptr ? bb->mb : ai->_method_info->mb;
    return FindClassFromSignature(ai->_method_info, name, len, owner->member.clazz);
}

void devirtualize_virtual_invocation_by_cb(MIilistT *mp, CattrT call, ClassClass *cb, MIainfoT *ai,
                                           bool_t is_rare_existence)
{
    uint32_t slot = mp->_m[1]._mb->member.offset;
    if (slot == 0 || slot >= cb->methodtable_size || cb->methodtable == nullptr)
        return;
    MethodBlock *t = cb->methodtable->methods[slot];
    if (t == nullptr || (t->member.access & (ACC_STATIC | ACC_ABSTRACT)))
        return;
    mp->_attr |= MIIATTR_DO_EXECUTION;
    devirtualize_to(mp, call, cb, t, ai, is_rare_existence);
}

void devirtualize_interface_invocation_by_cb(MIilistT *mp, CattrT call, ClassClass *cb, MethodBlock *t,
                                             MIainfoT *ai, bool_t is_rare_existence)
{
    mp->_attr |= MIIATTR_DO_EXECUTION;
    mp->_attr2 |= MIIATTR2_DECIDE_TARGET_METHOD;
    mp->_m[3]._mb = t;
    devirtualize_to(mp, call, cb, t, ai, is_rare_existence);
}

void envirtualize_interface_invocation_target_by_cb(MIilistT *mp, CattrT call, ClassClass *cb, MethodBlock *t,
                                                    MethodBlock *caller, MIainfoT *ai, bool_t is_rare_existence)
{
    (void)is_rare_existence;
    mp->_m[0]._mb = t;
    mp->_attr = (mp->_attr & ~MIIATTR_TARGET_KIND_MASK) | MIIATTR_TARGET_MB;
    mp->_m[1]._mb = t;
    set_call_kind(mp, MICALL_VIRTUAL, INVOKE_OP_VIRTUAL_QUICK_W);
    mp->_attr &= ~(MIIATTR_HALF_DEVIRTUALIZATION | MIIATTR_UNIQUE_BY_CHA);
    rewrite_call(call, t, INVOKE_OP_VIRTUAL_QUICK_W);
    // The call is virtual from here on, but it was analysed as an interface call: nothing asks
    // the hierarchy about it later. With the receivers' class the target's own class, that class
    // is the base for the question (the question a virtual call on it is asked).
    if (Is_mi2ctrl(ai, MI2CTRL_NO_USE_CHA_WITH_CB))
        return;
    if (Is_interlocking_guard_milist(mp))
        static_cast<ILGinfoT *>(mp->_m[2]._ilg_info)->_base_class = cb;
    else
        mp->_m[2]._base_class = cb;
    decide_virtual_invocation_target_by_cb(mp, caller, ai);
}

namespace {

MethodBlock *caller_of(MIilistT *mp, MIainfoT *ai)
{
    return mp->_caller_mct_node != nullptr && mp->_caller_mct_node->_misinfo != nullptr
               ? mp->_caller_mct_node->_misinfo->_mb
               : ai->_method_info->mb;
}

bool settled_unreachable(MIilistT *mp, MIainfoT *ai)
{
    BBattrT *bb = ai->_method_info->bb_table[mp->_pos._cfg._bb_idx];
    if (!(bb->attr & BBATTR_UNREACHABLE_CODE))
        return false;
    mp->_attr &= ~(MIIATTR_DO_EXECUTION | MIIATTR_ENABLE_INLINING);
    return true;
}

} // namespace

bool_t analyze_virtual_method_invocation_using_classflow_info(MIilistT *mp, MIainfoT *ai)
{
    if (Has_been_inlined_milist(mp) || !Is_virtual_milist(mp) || target_mb_milist(mp) == nullptr ||
        Is_decide_target_method_milist(mp) || mp->_m[1]._mb == nullptr)
        return FALSE;
    if (settled_unreachable(mp, ai))
        return TRUE;
    MinfoT *minfo = ai->_method_info;
    CattrT call = invoke_of(mp, minfo);
    if (call == nullptr || call->q.uraquad.reserved3.ptr != mp->_m[1]._mb)
        return FALSE;
    MethodBlock *resolved = mp->_m[1]._mb;
    BBattrT *bb = minfo->bb_table[mp->_pos._cfg._bb_idx];
    const stackmap_info *chain = receiver_chain(call, resolved);
    if (chain == nullptr)
        return FALSE;
    receiver_walk w = walk_receivers(chain, mp, resolved, bb, ai, false);
    if (!w.ok)
        return FALSE;
    ClassClass *object = object_class();
    if (w.fast.all_arrays) {
        if (resolved->member.clazz != object || object == nullptr)
            return FALSE;
        devirtualize_virtual_invocation_by_cb(mp, call, object, ai, w.rare_exists && !w.rare.all_arrays);
        return TRUE;
    }
    auto fits = [&](ClassClass *cb) {
        return cb != nullptr && loaded_and_linked(cb) && is_superclass(resolved->member.clazz, cb);
    };
    if (!fits(w.fast.cb))
        return FALSE;
    if (w.fast.alloc == 1) {
        devirtualize_virtual_invocation_by_cb(mp, call, w.fast.cb, ai, w.rare_exists);
        return TRUE;
    }
    if (w.rare_exists) {
        if (w.rare_invalid)
            return FALSE;
        merge_fast_and_rare(w.fast, w.rare, false);
        if (!fits(w.fast.cb))
            return FALSE;
    }
    ClassClass *cb = w.fast.cb;
    if (cbIsInterface(cb) || Is_mi2ctrl(ai, MI2CTRL_NO_USE_CHA_WITH_CB) || cb == resolved->member.clazz)
        return FALSE;
    // Narrowed: the method of the resolved slot in the joined class, asked of the hierarchy again.
    uint32_t slot = resolved->member.offset;
    if (cb->methodtable == nullptr || slot >= cb->methodtable_size || cb->methodtable->methods[slot] == nullptr)
        return FALSE;
    mp->_m[1]._mb = cb->methodtable->methods[slot];
    if (Is_interlocking_guard_milist(mp))
        static_cast<ILGinfoT *>(mp->_m[2]._ilg_info)->_base_class = cb;
    else
        mp->_m[2]._base_class = cb;
    decide_virtual_invocation_target_by_cb(mp, caller_of(mp, ai), ai);
    return TRUE;
}

bool_t analyze_interface_class_invocation_using_classflow_info(MIilistT *mp, MIainfoT *ai)
{
    if (Has_been_inlined_milist(mp) || !Is_interface_milist(mp) || target_mb_milist(mp) == nullptr ||
        Is_decide_target_method_milist(mp))
        return FALSE;
    if (settled_unreachable(mp, ai))
        return TRUE;
    MinfoT *minfo = ai->_method_info;
    CattrT call = invoke_of(mp, minfo);
    MethodBlock *intf = mp->_m[1]._mb != nullptr ? mp->_m[1]._mb : target_mb_milist(mp);
    if (call == nullptr || intf == nullptr || !cbIsInterface(intf->member.clazz) ||
        call->q.uraquad.reserved3.ptr != intf)
        return FALSE;
    BBattrT *bb = minfo->bb_table[mp->_pos._cfg._bb_idx];
    const stackmap_info *chain = receiver_chain(call, intf);
    if (chain == nullptr)
        return FALSE;
    receiver_walk w = walk_receivers(chain, mp, intf, bb, ai, true);
    if (!w.ok)
        return FALSE;
    auto usable = [](ClassClass *cb) { return cb != nullptr && !cbIsInterface(cb) && loaded_and_linked(cb); };
    auto lookup = [&](ClassClass *cb) {
        MethodBlock *t = get_interface_invocation_target_method(intf, -1, cb);
        return t != nullptr && !(t->member.access & ACC_STATIC) ? t : nullptr;
    };
    if (!usable(w.fast.cb))
        return FALSE;
    MethodBlock *t = lookup(w.fast.cb);
    if (t == nullptr)
        return FALSE;
    if (w.fast.alloc == 1 || is_final_target(t) || cbIsFinal(w.fast.cb)) {
        devirtualize_interface_invocation_by_cb(mp, call, w.fast.cb, t, ai, w.rare_exists);
        return TRUE;
    }
    if (w.rare_exists) {
        if (w.rare_invalid)
            return FALSE;
        merge_fast_and_rare(w.fast, w.rare, true);
        if (!usable(w.fast.cb) || (t = lookup(w.fast.cb)) == nullptr)
            return FALSE;
    }
    if (w.fast.cb == intf->member.clazz && w.fast.param != 2)
        return FALSE;
    // Made virtual, the call goes through the target's slot: without one of its own, the call
    // stays an interface call.
    if (!has_own_slot(t))
        return FALSE;
    envirtualize_interface_invocation_target_by_cb(mp, call, w.fast.cb, t, caller_of(mp, ai), ai, w.rare_exists);
    return TRUE;
}

bool_t analyze_method_invocation_using_classflow_info(MIilistT *mp, MIainfoT *ai)
{
    if (Is_virtual_milist(mp))
        return analyze_virtual_method_invocation_using_classflow_info(mp, ai);
    if (Is_interface_milist(mp))
        return analyze_interface_class_invocation_using_classflow_info(mp, ai);
    return FALSE;
}

bool_t devirtualize_using_cha_info(MIilistT *mp, MIainfoT *ai)
{
    (void)ai;
    if (!Is_unique_by_cha_milist(mp) || Is_half_devirtualization_milist(mp))
        return FALSE;
    mp->_attr2 |= MIIATTR2_DECIDE_TARGET_METHOD;
    return TRUE;
}

void analyze_virtual_method_invocation(MIainfoT *ai)
{
    MIfcT *fc = &ai->_unsolved_vinvoke_cache;
    // The generation taken is the one of the first cell.
    if (fc->_head != nullptr)
        fc->_attr = (uint16_t)((fc->_attr & ~1u) | (fc->_head->_attr & 1u));
    uint16_t generation = fc->_attr;
    MImplistT *keep_head = nullptr, *keep_tail = nullptr;
    while (fc->_head != nullptr) {
        MImplistT *c = fc->_head;
        fc->_head = c->_next;
        MIilistT *mp = c->_mp;
        bool settled = Has_been_inlined_milist(mp);
        if (!settled && c->_attr == generation && Is_pos_by_cfg_milist(mp))
            settled = analyze_method_invocation_using_classflow_info(mp, ai) || devirtualize_using_cha_info(mp, ai);
        if (settled) {
            c->_next = ai->_unused_mplist;
            ai->_unused_mplist = c;
            continue;
        }
        c->_attr = (uint16_t)(generation ^ 1u);
        c->_next = nullptr;
        (keep_tail != nullptr ? keep_tail->_next : keep_head) = c;
        keep_tail = c;
    }
    fc->_head = keep_head;
    fc->_tail = keep_tail;
    fc->_attr = (uint16_t)(generation ^ 1u);
}

// ---------------------------------------------------------------------------------------
// Pre-existence: every receiver of the call is a parameter of the compiled method, so it existed
// before the method was entered and no class loaded since can be its class.

bool_t is_preexistence_invocation(MIilistT *mp, MIainfoT *ai)
{
    CRinfoT *crinfo = crinfo_of(ai);
    if (!Is_mi2ctrl(ai, MI2CTRL_SW4A_PREEXISTENCE_ANALYSIS) || cr_option(crinfo, "NMI_CLASSFLOW") ||
        cr_option(crinfo, "NPREEXISTENCE") || copt("NMI_PREEXISTENCE"))
        return FALSE;
    if (Has_been_inlined_milist(mp) || !Is_virtual_milist(mp) || !Is_decide_target_method_milist(mp))
        return FALSE;
    CattrT call = invoke_of(mp, ai->_method_info);
    if (call == nullptr)
        return FALSE;
    MethodBlock *callee = static_cast<MethodBlock *>(call->q.uraquad.reserved3.ptr);
    const stackmap_info *chain = receiver_chain(call, callee);
    if (chain == nullptr)
        return FALSE;
    for (const stackmap_info *e = chain; e != nullptr; e = e->u2.next)
        if (!(e->stminfo_attr & RECV_PARAM))
            return FALSE;
    return TRUE;
}

void make_invocation_exact(MIilistT *mp, MIainfoT *ai)
{
    MethodBlock *t = target_mb_milist(mp);
    CattrT call = invoke_of(mp, ai->_method_info);
    set_call_kind(mp, MICALL_NONVIRTUAL, INVOKE_OP_NONVIRTUAL_QUICK);
    mp->_attr &= ~MIIATTR_UNIQUE_BY_CHA;
    if (call != nullptr && t != nullptr) {
        rewrite_call(call, t, INVOKE_OP_NONVIRTUAL_QUICK);
        if (Is_trivial_milist(mp))
            call->attr |= CATTR_TRIVIAL_CALL;
    }
}
