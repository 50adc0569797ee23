// Services of the Java virtual machine as the compiler reaches them. Start-up copies them out
// of the link vector into these globals; until then they are null (a program embedding parts
// of the compiler without a virtual machine fills them itself).
#pragma once

#include "jit_types.h"
#include "jit_vm.h"

// A system monitor: opaque storage of lumora_sysMonitorSizeof() bytes.
typedef struct sys_mon sys_mon_t;

// The profiler interface's flag record.
typedef struct jvmpi_info_t {
    uint32_t flags;
    uint32_t varden_flags;
} jvmpi_info_t;

// The virtual machine's general heap; null means no memory.
extern void *(*lumora_malloc)(size_t size);
extern void (*lumora_free)(void *p);

// The current thread's execution environment; never null on a Java thread.
extern ExecEnv *(*lumora_EE)(void);

// Re-entrant blocking monitors, entered with the thread's system-thread record (sys_thr).
extern size_t (*lumora_sysMonitorSizeof)(void);
extern int (*lumora_sysMonitorInit)(sys_mon_t *mon);
extern int (*lumora_sysMonitorEnter)(void *sys_thr, sys_mon_t *mon);
extern int (*lumora_sysMonitorExit)(void *sys_thr, sys_mon_t *mon);

// Keyed global monitors; lumora_code_lock is the key that guards bytecode rewriting.
extern int (*lumora_globalMonitorEnter)(ExecEnv *ee, int key, int flag);
extern int (*lumora_globalMonitorExit)(ExecEnv *ee, int key);
extern int lumora_code_lock;

// Address of the virtual machine's variable holding java/lang/String (read at each use).
extern ClassClass **lumora_classJavaLangString;

extern jvmpi_info_t *(*lumora_jvmpi_info)(void);

// Bytes of the elements of an array of `length` elements of element type `type` (T_CLASS for
// references).
extern int32_t (*lumora_sizearray)(int type, int32_t length);

// Binding of a native method: returns its function and stores the kind of library it came from
// (non-zero when it was found).
extern void *(*lumora_dynoLink)(MethodBlock *mb, uint32_t *library_kind);

// The mixed-mode interpreter's selecting invokers (count down, then request a compilation).
extern invoker_t lumora_SelectInvokeJavaMethod;
extern invoker_t lumora_SelectInvokeSynchronizedJavaMethod;
extern invoker_t lumora_SelectInvokeJavaMethodWithCatch;
extern invoker_t lumora_SelectInvokeSynchronizedJavaMethodWithCatch;
extern invoker_t lumora_SelectInvokeLazyNativeMethod;
extern invoker_t lumora_SelectInvokeJNINativeMethod;
extern invoker_t lumora_SelectInvokeJNISynchronizedNativeMethod;
extern invoker_t (*lumora_mmijGetCustomSelectInvoker)(ExecEnv *ee, MethodBlock *mb, int flag);

// Processor type found at start-up (2 .. 5; 4 when unknown).
extern int lumora_processor_type;

// ---- Helpers over the services ----

// The virtual machine's mode (Jvm record of the thread): 0 normal, 1, 2.
int lumora_jvm_mode(ExecEnv *ee);

// A new initialised monitor from the virtual machine's heap, or null.
sys_mon_t *lumora_monitor_create(void);
// Enter/leave a monitor as the current thread.
void lumora_monitor_enter(sys_mon_t *mon);
void lumora_monitor_exit(sys_mon_t *mon);
