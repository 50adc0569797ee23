// Entry points of the inliner's parts that are not in the library yet, as the call-site checks
// use them. Each answers as its part does when it has nothing to offer: no Math method table,
// no class-hierarchy database (as under option NCHA: a dispatched call keeps no single target
// unless it calls the compiled method itself), no trivial-body expansion, no recognised
// string-building chains. The reflection methods are recognised by name. Every entry is weak:
// the part that lands replaces it.
#include <cstring>

#include "jit_bytecode.h"

#define PENDING __attribute__((weak))

PENDING int32_t get_Math_class_method_index(MethodBlock *, const char *, const char *, const char *)
{
    return 0;
}

namespace {

// The first method of java/lang/Class with the given name, looked up once.
MethodBlock *class_method(const char *name, MethodBlock **cache)
{
    if (*cache == nullptr && lumora_classJavaLangClass != nullptr && *lumora_classJavaLangClass != nullptr) {
        ClassClass *cb = *lumora_classJavaLangClass;
        for (int i = 0; i < cb->methods_count; i++)
            if (strcmp(cb->methods[i].member.name, name) == 0) {
                *cache = &cb->methods[i];
                break;
            }
    }
    return *cache;
}

MethodBlock *newInstance_mb, *forName_mb;

} // namespace

PENDING bool_t is_newInstance(MethodBlock *mb)
{
    return mb != nullptr && mb == class_method("newInstance", &newInstance_mb);
}

PENDING bool_t is_forName(MethodBlock *mb)
{
    return mb != nullptr && mb == class_method("forName", &forName_mb);
}

PENDING bool_t is_getCallerClassLoader_method(MethodBlock *mb)
{
    return mb != nullptr && strcmp(mb->member.name, "getCallerClassLoader") == 0 &&
           strcmp(mb->member.clazz->name, "java/lang/ClassLoader") == 0;
}

PENDING MethodBlock *get_target_method_of_vinvoke(MethodBlock *mb, int32_t, bool_t *half, CRinfoT *crinfo,
                                                  MEM_CTR_ID_T, MIilistT *mp)
{
    *half = TRUE;
    if (mp != nullptr && mp->_mcc_info != nullptr)
        return nullptr;
    if (crinfo == nullptr || mb != crinfo->_mb || (mb->member.access & (ACC_STATIC | ACC_ABSTRACT)))
        return nullptr;
    return mb;
}

PENDING MethodBlock *get_implementing_virtual_method(MethodBlock *, MethodBlock *, bool_t *half, MIilistT *,
                                                     CRinfoT *)
{
    *half = TRUE;
    return nullptr;
}

PENDING void check_target_method_using_mcc_information(MIilistT *, MIainfoT *, CRinfoT *)
{
}

PENDING void decide_virtual_invocation_target_by_cb(MIilistT *, MethodBlock *, MIainfoT *)
{
}

PENDING void decide_interface_invocation_target_by_cb(MIilistT *, ClassClass *, MethodBlock *, MIainfoT *)
{
}

PENDING bool_t can_inline_as_triv_method_by_cattr(MethodBlock *, MinfoT *)
{
    return FALSE;
}

PENDING int32_t ncode_for_triv_method(MethodBlock *)
{
    return 0;
}

// Kinds 1 and 2 (empty, constant result) need nothing resolved; the kinds that use a
// constant-pool entry wait for the judge's resolution check.
PENDING bool_t trivJudgeSetFlag(MethodBlock *mb)
{
    if (mb == nullptr)
        return FALSE;
    uint32_t kind = (mb->xe.jit_data.CompiledCodeFlags & CCF_TRIVIAL_KIND_MASK) >> 4;
    return kind == 1 || kind == 2;
}

PENDING void psc_initialization(void)
{
}
