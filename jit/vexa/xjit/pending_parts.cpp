// Entry points of compiler parts that are not in the library yet: the trivial
// method judge, class unloading and the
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

// ---------------------------------------------------------------------------------------
// Services of the inliner used by the invocation translation. No site is inlined, replaced by a
// trivial or empty body or by a Math operation yet: the replacements are refused, which fails
// the compilation of a block that asks for them.

#include "jit_frontend.h"
#include "jit_cattr_gen.h"

#include <cstring>

void update_location_info_of_method_invocation_info(MIilistT *mp, codeposT *pc2bb_table, MinfoT *)
{
    const codeposT &at = pc2bb_table[mp->_pos._pc];
    mp->_pos._cfg._bb_idx = (int16_t)at.bb_no;
    mp->_pos._cfg._ca_idx = (int16_t)at.offset;
    mp->_attr &= ~0x400u;
    MIpinfoT *pi = mp->_param_info;
    if (!Is_do_execution_milist(mp) || pi == nullptr || pi->_parameter_pos == nullptr)
        return;
    for (int k = 0; k < pi->_n_param; k++) {
        MIposT *pp = &pi->_parameter_pos[k];
        if (pp->_pc >= 0 && pc2bb_table[pp->_pc].bb_no == at.bb_no) {
            pp->_cfg._bb_idx = (int16_t)at.bb_no;
            pp->_cfg._ca_idx = (int16_t)pc2bb_table[pp->_pc].offset;
        } else {
            pp->_cfg._bb_idx = (int16_t)at.bb_no;
            pp->_cfg._ca_idx = -1;
        }
    }
}

CattrT set_cattr_as_Math_class_method_invocation(CattrT, int32_t)
{
    return nullptr;
}

bool_t is_bytecode_inlinable_triv_method(MIilistT *, MIainfoT *)
{
    return FALSE;
}

JIT_Result_type set_cattr_as_trivial_method(MIilistT *, CattrT *, uint32_t *, int32_t *, MinfoT *)
{
    return JIT_FAIL_RETURN;
}

JIT_Result_type set_cattr_as_empty_method(MIilistT *, CattrT *, uint32_t *, MinfoT *)
{
    return JIT_FAIL_RETURN;
}

// The longer forms take the original arguments and two more words (a flag or the calling class,
// and the class loader): a method of that name with another argument count is not one of them.
static MethodBlock *method_of_class_Class(const char *name)
{
    ClassClass *cb = lumora_classJavaLangClass != nullptr ? *lumora_classJavaLangClass : nullptr;
    if (cb == nullptr)
        return nullptr;
    for (int i = 0; i < cb->methods_count; i++)
        if (strcmp(cb->methods[i].member.name, name) == 0 && cb->methods[i].args_size == 3)
            return &cb->methods[i];
    return nullptr;
}

MethodBlock *get_forName0(void)
{
    static MethodBlock *mb;
    if (mb == nullptr)
        mb = method_of_class_Class("forName0");
    return mb;
}

MethodBlock *get_newInstance1(void)
{
    static MethodBlock *mb;
    if (mb == nullptr)
        mb = method_of_class_Class("newInstance1");
    return mb;
}
