#include "fake_vm.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include "committed_code.h"
#include "jit_mem.h"
#include "lumora_services.h"

static void *fake_malloc(size_t n) { return malloc(n); }
static void fake_free(void *p) { free(p); }

static thread_local ExecEnv *tls_ee;

ExecEnv *fake_vm_ee(void)
{
    if (tls_ee == nullptr) {
        tls_ee = static_cast<ExecEnv *>(calloc(1, sizeof(ExecEnv)));
        tls_ee->sys_thr = tls_ee;
    }
    return tls_ee;
}

static size_t mon_sizeof(void) { return sizeof(pthread_mutex_t); }

static int mon_init(sys_mon_t *mon)
{
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(reinterpret_cast<pthread_mutex_t *>(mon), &a);
    pthread_mutexattr_destroy(&a);
    return 0;
}

static int mon_enter(void *, sys_mon_t *mon) { return pthread_mutex_lock(reinterpret_cast<pthread_mutex_t *>(mon)); }
static int mon_exit(void *, sys_mon_t *mon) { return pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t *>(mon)); }

bool_t fake_select_java(struct HObject *, struct methodblock *, int, struct execenv *) { return 1; }
bool_t fake_select_sync_java(struct HObject *, struct methodblock *, int, struct execenv *) { return 2; }
bool_t fake_select_java_catch(struct HObject *, struct methodblock *, int, struct execenv *) { return 3; }
bool_t fake_select_sync_java_catch(struct HObject *, struct methodblock *, int, struct execenv *) { return 4; }
bool_t fake_select_jni(struct HObject *, struct methodblock *, int, struct execenv *) { return 5; }
bool_t fake_select_jni_sync(struct HObject *, struct methodblock *, int, struct execenv *) { return 6; }
bool_t fake_custom_invoker(struct HObject *, struct methodblock *, int, struct execenv *) { return 7; }

int fake_dynolink_calls;

static void *fake_dynolink(MethodBlock *, uint32_t *kind)
{
    fake_dynolink_calls++;
    *kind = 1;
    return nullptr;
}

static invoker_t fake_custom(ExecEnv *, MethodBlock *mb, int)
{
    return mb->member.name != nullptr && strcmp(mb->member.name, "custom") == 0 ? fake_custom_invoker : nullptr;
}

void fake_vm_install(void)
{
    lumora_malloc = fake_malloc;
    lumora_free = fake_free;
    lumora_EE = fake_vm_ee;
    lumora_sysMonitorSizeof = mon_sizeof;
    lumora_sysMonitorInit = mon_init;
    lumora_sysMonitorEnter = mon_enter;
    lumora_sysMonitorExit = mon_exit;
    lumora_dynoLink = fake_dynolink;
    lumora_SelectInvokeJavaMethod = fake_select_java;
    lumora_SelectInvokeSynchronizedJavaMethod = fake_select_sync_java;
    lumora_SelectInvokeJavaMethodWithCatch = fake_select_java_catch;
    lumora_SelectInvokeSynchronizedJavaMethodWithCatch = fake_select_sync_java_catch;
    lumora_SelectInvokeJNINativeMethod = fake_select_jni;
    lumora_SelectInvokeJNISynchronizedNativeMethod = fake_select_jni_sync;
    lumora_mmijGetCustomSelectInvoker = fake_custom;
}

void fake_vm_start_compiler(void)
{
    static bool started;
    if (started)
        return;
    fake_vm_install();
    if (jit_init_register_committed_code() != 0 || jit_init_memory_manager(4096) != 0)
        abort();
    started = true;
}
