// The JNI side of the host virtual machine: the function table, references, native-library
// binding (jni.cpp) and the invocation interface (invoke_api.cpp).
#pragma once

#include <jni.h>
#include "vm.h"

namespace vm {

// The JNIEnv of a thread lives in its ExecEnv: env == &ee->vm_tail[0], whose word is the table.
inline JNIEnv *jni_env(ExecEnv *ee) { return reinterpret_cast<JNIEnv *>(&ee->vm_tail[0]); }
inline ExecEnv *jni_ee(JNIEnv *env) {
    return reinterpret_cast<ExecEnv *>(reinterpret_cast<char *>(env) - offsetof(ExecEnv, vm_tail));
}

void jni_attach(ExecEnv *ee);        // gives ee its JNIEnv and reference frames
bool jni_on_java_thread();           // the caller is a thread of the machine with a JNIEnv
void jni_detach(ExecEnv *ee);        // drops its local references
void jni_release(ExecEnv *ee);       // a thread that ends: its JNIEnv and references go
JavaVM *jni_java_vm();               // the one virtual machine of the process
bool jni_version_supported(jint version);

// Local references outside any native method (the base frame of an attached thread).
jobject jni_new_local(ExecEnv *ee, HObject *o);
inline HObject *jni_deref(jobject r) { return r ? *reinterpret_cast<HObject **>(r) : nullptr; }

// Binding of native methods not implemented inside the virtual machine: from libraries loaded
// by System.load/loadLibrary or registered with RegisterNatives. Null: not found (an
// UnsatisfiedLinkError may then be pending when the search itself failed).
NativeFn jni_bind_native(ExecEnv *ee, MethodBlock *mb);
// The JNI function of a native method bound from a library (null for the other natives).
void *jni_library_function(MethodBlock *mb);
// Loads a JNI library (absolute path, or a library name looked up in java.library.path) and runs its
// JNI_OnLoad. False with UnsatisfiedLinkError pending on failure.
bool jni_load_library(ExecEnv *ee, const std::string &name, bool absolute);

// Collector hooks: strong references and the clearing of weak global references.
void jni_mark_roots(void (*mark)(HObject *));
void jni_process_weak(bool (*is_live)(HObject *));

// Invocation-interface hooks given at creation (vfprintf, exit, abort); null when not given.
extern jint (*jni_vfprintf_hook)(FILE *, const char *, va_list);
extern void (*jni_exit_hook)(jint);
extern void (*jni_abort_hook)();
void jni_message(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace vm
