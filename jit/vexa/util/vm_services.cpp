// The globals through which the compiler calls the virtual machine, and small helpers over them.
#include "lumora_services.h"

#include "jit_link.h"

void *(*lumora_malloc)(size_t size) = nullptr;
void (*lumora_free)(void *p) = nullptr;
ExecEnv *(*lumora_EE)(void) = nullptr;
size_t (*lumora_sysMonitorSizeof)(void) = nullptr;
int (*lumora_sysMonitorInit)(sys_mon_t *mon) = nullptr;
int (*lumora_sysMonitorEnter)(void *sys_thr, sys_mon_t *mon) = nullptr;
int (*lumora_sysMonitorExit)(void *sys_thr, sys_mon_t *mon) = nullptr;
int (*lumora_globalMonitorEnter)(ExecEnv *ee, int key, int flag) = nullptr;
int (*lumora_globalMonitorExit)(ExecEnv *ee, int key) = nullptr;
int lumora_code_lock = 0;
ClassClass **lumora_classJavaLangString = nullptr;
jvmpi_info_t *(*lumora_jvmpi_info)(void) = nullptr;
void *(*lumora_dynoLink)(MethodBlock *mb, uint32_t *library_kind) = nullptr;
invoker_t lumora_SelectInvokeJavaMethod = nullptr;
invoker_t lumora_SelectInvokeSynchronizedJavaMethod = nullptr;
invoker_t lumora_SelectInvokeJavaMethodWithCatch = nullptr;
invoker_t lumora_SelectInvokeSynchronizedJavaMethodWithCatch = nullptr;
invoker_t lumora_SelectInvokeLazyNativeMethod = nullptr;
invoker_t lumora_SelectInvokeJNINativeMethod = nullptr;
invoker_t lumora_SelectInvokeJNISynchronizedNativeMethod = nullptr;
invoker_t (*lumora_mmijGetCustomSelectInvoker)(ExecEnv *ee, MethodBlock *mb, int flag) = nullptr;
int lumora_processor_type = 4;

int lumora_jvm_mode(ExecEnv *ee)
{
    return ee != nullptr && ee->jvmP != nullptr ? ee->jvmP->mode : 0;
}

sys_mon_t *lumora_monitor_create(void)
{
    size_t size = lumora_sysMonitorSizeof();
    sys_mon_t *mon = static_cast<sys_mon_t *>(lumora_malloc(size));
    if (mon == nullptr)
        return nullptr;
    lumora_sysMonitorInit(mon);
    return mon;
}

void lumora_monitor_enter(sys_mon_t *mon)
{
    lumora_sysMonitorEnter(lumora_EE()->sys_thr, mon);
}

void lumora_monitor_exit(sys_mon_t *mon)
{
    lumora_sysMonitorExit(lumora_EE()->sys_thr, mon);
}
