// A small stand-in for the virtual machine's services, filled into the compiler's service
// globals the way start-up does from the link vector: heap, per-thread environments, re-entrant
// monitors, the selecting invokers and native binding.
#pragma once

#include "jit_vm.h"

void fake_vm_install(void);
// The calling thread's environment (one per thread, made on first use).
ExecEnv *fake_vm_ee(void);
// Bring the memory manager and the registry up once per process.
void fake_vm_start_compiler(void);

// Distinct invokers the deregistration installs.
bool_t fake_select_java(struct HObject *, struct methodblock *, int, struct execenv *);
bool_t fake_select_sync_java(struct HObject *, struct methodblock *, int, struct execenv *);
bool_t fake_select_java_catch(struct HObject *, struct methodblock *, int, struct execenv *);
bool_t fake_select_sync_java_catch(struct HObject *, struct methodblock *, int, struct execenv *);
bool_t fake_select_jni(struct HObject *, struct methodblock *, int, struct execenv *);
bool_t fake_select_jni_sync(struct HObject *, struct methodblock *, int, struct execenv *);
bool_t fake_custom_invoker(struct HObject *, struct methodblock *, int, struct execenv *);
// Methods named "custom" get fake_custom_invoker from the custom-invoker service.
extern int fake_dynolink_calls;
