// Run-time side of the glue of native methods: what happens around the call of a native
// function from compiled code. The glue itself (gen_native_glue.cpp) passes the arguments;
// these two routines bind the function, keep the thread's JNI local references in a frame
// of the call's own, lock and unlock a synchronized native and give the machine lock up
// while the native runs, as the machine does around its own calls of native libraries.
#include <cstdio>
#include <cstring>
#include <string>

#include "jit_compile.h"
#include "jit_runtime.h"
#include "lumora_services.h"

extern void (*lumora_sysThreadEnterBlockingSection)(void *sys_thr);
extern void (*lumora_sysThreadExitBlockingSection)(void *sys_thr);

namespace {

// The library kinds of the machine's native binding: its own natives take (ee, argument
// words); the functions of JNI libraries take the JNI environment, the class or receiver
// and the arguments.
enum { NATIVE_OF_THE_MACHINE = 1, NATIVE_OF_A_LIBRARY = 2 };

// Slots of the JNI interface table that the glue's frame uses.
enum { JNI_PUSH_LOCAL_FRAME = 19, JNI_POP_LOCAL_FRAME = 20 };
#define LOCAL_FRAME_CAPACITY 16

void *jni_env(ExecEnv *ee)
{
    return &ee->vm_tail[0];
}

void *jni_slot(void *env, int slot)
{
    return (*static_cast<void ***>(env))[slot];
}

int push_local_frame(void *env)
{
    auto fn = reinterpret_cast<int32_t (*)(void *, int32_t)>(jni_slot(env, JNI_PUSH_LOCAL_FRAME));
    return fn(env, LOCAL_FRAME_CAPACITY);
}

void pop_local_frame(void *env)
{
    auto fn = reinterpret_cast<void *(*)(void *, void *)>(jni_slot(env, JNI_POP_LOCAL_FRAME));
    fn(env, nullptr);
}

// Binds the native as the machine does (its own natives first, then the loaded libraries),
// keeping any exception that was pending before the look-up.
void *bind(ExecEnv *ee, MethodBlock *mb, uint32_t *kind)
{
    *kind = 0;
    if (lumora_dynoLink == nullptr)
        return nullptr;
    return lumora_dynoLink(mb, kind);
}

char result_kind(const char *signature)
{
    const char *p = signature != nullptr ? strchr(signature, ')') : nullptr;
    return p != nullptr ? p[1] : 'V';
}

std::string java_name(const char *internal)
{
    std::string s = internal != nullptr ? internal : "";
    for (char &c : s)
        if (c == '/')
            c = '.';
    return s;
}

}  // namespace

bool_t jit_native_has_glue(MethodBlock *mb)
{
    if (!(mb->member.access & ACC_NATIVE) || lumora_dynoLink == nullptr)
        return FALSE;
    ExecEnv *ee = lumora_EE != nullptr ? lumora_EE() : nullptr;
    bool had_exception = ee != nullptr && ee->exceptionKind != 0;
    uint32_t kind = 0;
    void *fn = bind(ee, mb, &kind);
    if (fn == nullptr) {
        // No library has it yet (one may be loaded before the first call): the glue binds it
        // then, or raises the error of a missing native there.
        if (ee != nullptr && !had_exception && ee->exceptionKind != 0) {
            ee->exceptionKind = 0;
            ee->exception = nullptr;
        }
        return TRUE;
    }
    return kind == NATIVE_OF_A_LIBRARY ? TRUE : FALSE;
}

extern "C" int jit_native_enter(jit_native_frame *f)
{
    ExecEnv *ee = lumora_EE();
    MethodBlock *mb = f->mb;
    HObject *receiver = f->monitor;
    f->ee = ee;
    f->env = jni_env(ee);
    f->clazz = nullptr;
    f->monitor = nullptr;
    f->result[0] = f->result[1] = 0;
    if (__atomic_load_n(f->fn, __ATOMIC_ACQUIRE) == nullptr) {
        uint32_t kind = 0;
        void *fn = bind(ee, mb, &kind);
        if (fn == nullptr || kind != NATIVE_OF_A_LIBRARY) {
            if (ee->exceptionKind == 0) {
                std::string what = "'" + java_name(mb->member.clazz->name) + "." + mb->member.name +
                                   mb->member.signature + "'";
                lumora_SignalError(ee, "java/lang/UnsatisfiedLinkError", what.c_str());
            }
            return 1;
        }
        __atomic_store_n(f->fn, fn, __ATOMIC_RELEASE);
    }
    if (mb->member.access & ACC_STATIC) {
        f->clazz = mb->member.clazz->mirrored_data.classobject;
        if (f->clazz == nullptr) {
            lumora_SignalError(ee, "java/lang/InternalError", "native method of a class without its Class object");
            return 1;
        }
    }
    if (push_local_frame(f->env) != 0)
        return 1;   // out of memory, pending
    if (mb->member.access & ACC_SYNCHRONIZED) {
        HObject *lock = (mb->member.access & ACC_STATIC) ? f->clazz : receiver;
        if (!lumora_monitorEnter2(ee, lock) || ee->exceptionKind != 0) {
            pop_local_frame(f->env);
            return 1;
        }
        f->monitor = lock;
    }
    // While the native runs (and whatever Java code it calls back), stack walks see the
    // native's frame and, below it, the compiled code that called the glue.
    uint32_t *ebp = reinterpret_cast<uint32_t *>(reinterpret_cast<char *>(f) - JIT_NATIVE_FRAME_EBP);
    jit_push_compiled_caller(ee, &f->link, ebp + 1);
    f->link.diff = JLF_NATIVE;
    f->saved_mode = (uint32_t)fi_set_mode(ee, EXECMODE_NATIVE);
    if (lumora_sysThreadEnterBlockingSection != nullptr)
        lumora_sysThreadEnterBlockingSection(ee->sys_thr);
    return 0;
}

extern "C" int jit_native_exit(jit_native_frame *f)
{
    ExecEnv *ee = f->ee;
    if (lumora_sysThreadExitBlockingSection != nullptr)
        lumora_sysThreadExitBlockingSection(ee->sys_thr);
    fi_set_mode(ee, (ExecMode)f->saved_mode);
    jit_pop_compiled_caller(ee, &f->link);
    uint32_t r = f->result[0];
    switch (result_kind(f->mb->member.signature)) {
    case 'Z':
        f->result[0] = (r & 0xFF) != 0 ? 1 : 0;
        break;
    case 'B':
        f->result[0] = (uint32_t)(int32_t)(int8_t)r;
        break;
    case 'C':
        f->result[0] = (uint16_t)r;
        break;
    case 'S':
        f->result[0] = (uint32_t)(int32_t)(int16_t)r;
        break;
    case 'L':
    case '[':
        // The object behind the handle, taken while the local frame still holds it.
        f->result[0] = r != 0 ? (uint32_t)(uintptr_t) * reinterpret_cast<HObject **>((uintptr_t)r) : 0;
        break;
    default:
        break;
    }
    pop_local_frame(f->env);
    if (f->monitor != nullptr) {
        // The monitor goes even when the native threw; its exception is the one that stays.
        uint8_t kind = ee->exceptionKind;
        HObject *pending = ee->exception;
        ee->exceptionKind = 0;
        ee->exception = nullptr;
        lumora_monitorExit2(ee, f->monitor);
        f->monitor = nullptr;
        if (kind != 0) {
            ee->exceptionKind = kind;
            ee->exception = pending;
        }
    }
    if (ee->exceptionKind != 0) {
        f->result[0] = f->result[1] = 0;
        return 1;
    }
    return 0;
}
