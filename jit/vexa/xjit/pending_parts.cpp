// Entry points of compiler parts that are not in the library yet: the inliner, the trivial
// method judge, class unloading, the quadruple tables, the code generator's set-up and the
// class-hierarchy database. Each does what its part does when that part is switched off:
// the inliner inlines nothing, the class-hierarchy database registers nothing (as under option
// NCHA: no class is registered and no assumption is recorded), class unloading has no
// assumption sets to withdraw.
#include "jit_compile.h"
#include "jit_mem.h"

sys_mon_t *lumora_cha_lock;

void jit_intialize_method_inlining(void)
{
}

void show_method_inlining_setting_status(FILE *fp)
{
    fprintf(fp, "method inlining: off\n");
}

void *allocate_miainfo(MinfoT *minfo, ExecEnv *ee)
{
    (void)minfo;
    (void)ee;
    return nullptr;   // no inlining analysis
}

void trivJudgeTrivialInvokers(ClassClass *cb)
{
    (void)cb;   // no method is judged trivial
}

void jit_init_class_unloading(void)
{
}

void jit_quadruple_initialize(void)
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
