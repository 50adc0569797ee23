// Entry points of compiler parts that are not in the library yet: the trivial
// method judge, class unloading, the code generator's set-up and the
// class-hierarchy database. Each does what its part does when that part is switched off:
// the class-hierarchy database registers nothing (as under option
// NCHA: no class is registered and no assumption is recorded), class unloading has no
// assumption sets to withdraw.
#include "jit_compile.h"
#include "jit_mem.h"
#include "jit_quad.h"

sys_mon_t *lumora_cha_lock;

void trivJudgeTrivialInvokers(ClassClass *cb)
{
    (void)cb;   // no method is judged trivial
}

void jit_init_class_unloading(void)
{
}

int jit_InitializeCodeGen(void)
{
    return 0;
}

// The class-hierarchy lock exists from start-up on: compilations and the collector's lock
// pair take it.
int jit_init_cha(void)
{
    lumora_cha_lock = static_cast<sys_mon_t *>(jit_mem_alloc(lumora_sysMonitorSizeof(), RtLib));
    if (lumora_cha_lock == nullptr)
        return -1;
    lumora_sysMonitorInit(lumora_cha_lock);
    return 0;
}

void AddClass(ClassClass *cb, bool_t alloc, bool_t regist, int isInitializeLoadedClasses, bool_t hasBinLock)
{
    (void)cb;
    (void)alloc;
    (void)regist;
    (void)isInitializeLoadedClasses;
    (void)hasBinLock;
}

void DeleteClass(ClassClass *cb)
{
    (void)cb;
}

// Withdraws the compiled code of an unloaded class: every method's code goes to the delayed free.
void revoke_committed_codes(ClassClass *cb)
{
    for (int i = 0; i < cb->methods_count; i++) {
        MethodBlock *mb = &cb->methods[i];
        if ((mb->member.access & ACC_MACHINE_COMPILED) && mb->xe.jit_data.CompiledCode != nullptr) {
            if (search_committed_code0(mb->xe.jit_data.CompiledCode) != nullptr)
                jit_mem_delayed_free1(mb->xe.jit_data.CompiledCode);
        }
        free_pdata(mb);
    }
}

void Prolog_RegistCodeInfo(MinfoT *minfo)
{
    (void)minfo;   // no assumption was recorded
}

void UnRegistCodeInfo(MinfoT *minfo)
{
    (void)minfo;
}

// The quadruple optimizer's expansion of trivial callees: no callee is expanded.
int trivGenerateQuadruple(MinfoT *minfo, CattrT cattr, struct bbattribute *BB, int new_nlocals,
                          unsigned short n_expand_locals_by_arg)
{
    (void)minfo;
    (void)cattr;
    (void)BB;
    (void)new_nlocals;
    (void)n_expand_locals_by_arg;
    return 0;
}
