// Registration of call sites found by the prescan, and the test that pre-resolution applies
// before it walks into a callee. Dispatched sites (virtual and interface calls) are registered
// but never enabled: their targets are decided by the devirtualization analysis.
#include <cstring>

#include "jit_bytecode.h"

static bool_t cr_option(CRinfoT *crinfo, const char *name)
{
    if (crinfo == nullptr)
        return FALSE;
    for (int i = 0; i < CR_SAVE_OPTIONS; i++)
        if (strcmp(crSaveOptions[i], name) == 0)
            return (crinfo->_compileOptionMask[i / 32] >> (i % 32)) & 1u;
    return FALSE;
}

static bool_t is_static_group(int32_t k)
{
    return k == 1 || k == 2;
}

static bool_t is_nonvirtual_group(int32_t k)
{
    return k == INVOKE_OP_NONVIRTUAL_QUICK || k == INVOKE_OP_SUPER_QUICK;
}

static bool_t is_virtual_group(int32_t k)
{
    return k == INVOKE_OP_VIRTUAL || k == INVOKE_OP_VIRTUAL_QUICK_W || k == INVOKE_OP_VIRTUALOBJECT_QUICK ||
           k == INVOKE_OP_VIRTUAL_QUICK;
}

static bool_t starts_with(const char *s, const char *p)
{
    return strncmp(s, p, strlen(p)) == 0;
}

// The checks of a callee without a call record (pre-resolution).
static bool_t common_checks(MethodBlock *caller, MethodBlock *target, MethodBlock *root, CRinfoT *crinfo)
{
    uint32_t &tf = target->xe.jit_data.CompiledCodeFlags;
    if (target->member.access & ACC_STRICT)
        return FALSE;
    if (target == root)
        return TRUE;
    if (tf & CCF_PRESCAN_REJECTED)
        return FALSE;
    if (tf & CCF_FRAMES_UNSAFE) {
        if (cr_option(crinfo, "NMI_NESTEDVIRTUAL")) {
            caller->xe.jit_data.CompiledCodeFlags |= CCF_PRESCAN_REJECTED_B;
            return FALSE;
        }
        caller->xe.jit_data.CompiledCodeFlags |= CCF_FRAMES_UNSAFE;
    }
    if (target->member.access & (ACC_NATIVE | ACC_ABSTRACT)) {
        tf |= CCF_FRAMES_UNSAFE;
        return FALSE;
    }
    if (tf & CCF_PRESCAN_REJECTED_B)
        return FALSE;
    if (target->exception_table_length > 0 && cr_option(crinfo, "NMI_TRY"))
        return FALSE;
    if ((target->member.access & ACC_SYNCHRONIZED) && cr_option(crinfo, "NMI_SYNC"))
        return FALSE;
    if (tf & 0x400u)
        return FALSE;
    const char *cname = target->member.clazz->name;
    if (strcmp(cname, "java/lang/String") == 0 && strcmp(target->member.name, "indexOf") == 0) {
        tf |= CCF_PRESCAN_REJECTED_B;
        return FALSE;
    }
    if (starts_with(cname, "java/lang/Security") || starts_with(cname, "java/security") ||
        starts_with(cname, "pellam/security"))
        return FALSE;
    return target->code_length <= (uint32_t)micntr_info.mi_bytecode_length_of_target_method &&
           target->nlocals <= micntr_info.mi_nlocals_of_target_method &&
           target->maxstack <= micntr_info.mi_maxstack_of_target_method;
}

bool_t is_inlinable_method_invocation(MinfoT *, CRinfoT *crinfo, int32_t invoke_op, MethodBlock *caller,
                                      MethodBlock **target, bool_t, bool_t *is_virtual)
{
    MethodBlock *t = *target;
    *is_virtual = FALSE;
    if (t == nullptr)
        return FALSE;
    if (is_static_group(invoke_op)) {
        if (!(t->member.access & ACC_STATIC) || cr_option(crinfo, "NMI_STATIC"))
            return FALSE;
    } else if (is_nonvirtual_group(invoke_op)) {
        if ((t->member.access & ACC_STATIC) || cr_option(crinfo, "NMI_NONVIRTUAL"))
            return FALSE;
    } else if (invoke_op != 3) {
        *is_virtual = TRUE;   // dispatched: its target is left to devirtualization
        return FALSE;
    }
    if (t == caller) {
        t->xe.jit_data.CompiledCodeFlags |= 0x800u;
        return FALSE;
    }
    return common_checks(caller, t, crinfo != nullptr ? crinfo->_mb : nullptr, crinfo);
}

MIilistT *check_and_register_invocation_common_info(MinfoT *minfo, MIsinfoT *misinfo, bool_t resolved,
                                                    MethodBlock *target, MIsigT *sig, int32_t invoke_op,
                                                    int32_t pc, bool_t is_last_call, bool_t quick,
                                                    bool_t is_psc)
{
    MIainfoT *ai = mi_ainfo(minfo);
    MIilistT *mp = static_cast<MIilistT *>(jit_wmem_alloc(TRUE, ai != nullptr ? ai->_wsid : minfo->wsid,
                                                          sizeof(MIilistT)));
    memset(mp, 0, sizeof *mp);
    mp->_attr = (uint32_t)invoke_op & MIIATTR_KIND_MASK;
    if (resolved)
        mp->_attr |= MIIATTR_RESOLVED;
    if (quick)
        mp->_attr |= MIIATTR_QUICK;
    if (is_last_call)
        mp->_attr |= MIIATTR_LAST_CALL;
    if (is_psc)
        mp->_attr |= MIIATTR_PSC;
    mp->_pos._pc = pc;
    mp->_sig = *sig;
    mp->_caller = misinfo;
    if (resolved && target != nullptr) {
        mp->_target[0] = target;
        mp->_target_kind = 1;
        MethodBlock *caller = misinfo->_mb;
        for (int i = 0; i < caller->exception_table_length; i++) {
            const CatchFrame *cf = &caller->exception_table[i];
            if (pc >= cf->start_pc && pc < cf->end_pc)
                mp->_attr2 |= 1u << 11;
        }
        if (is_virtual_group(invoke_op) || invoke_op == INVOKE_OP_INTERFACE || invoke_op == INVOKE_OP_INTERFACE_QUICK) {
            // Dispatched: registered for devirtualization, never inlined directly here.
            mp->_target_kind = invoke_op >= INVOKE_OP_INTERFACE ? 7 : 3;
            mp->_target[1] = target;
            caller->xe.jit_data.CompiledCodeFlags |= CCF_FRAMES_UNSAFE;
            misinfo->_attr |= MISATTR_DISPATCHED;
            if (ai != nullptr)
                ai->_attr |= MIAATTR_has_dispatched_invocation;
        }
    }
    mp->_next = misinfo->_callee_list;
    misinfo->_callee_list = mp;
    return mp;
}
