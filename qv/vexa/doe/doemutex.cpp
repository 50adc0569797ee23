// Mutexes: Java monitors on a private java/lang/Object.
#include "doe.h"

doeMutex doeMutex_create(doeEnv* env) {
    JNIEnv* jni = env->jni;
    jobject global = nullptr;
    if (jclass cls = jni->FindClass("java/lang/Object")) {
        jmethodID init = jni->GetMethodID(cls, "<init>", "()V");
        jobject local = init ? jni->NewObject(cls, init) : nullptr;
        if (local) {
            global = jni->NewGlobalRef(local);
            jni->DeleteLocalRef(local);
        }
        jni->DeleteLocalRef(cls);
    }
    if (!global)
        env->setError(env, doeMutexError, 1);
    return global;
}

void doeMutex_lock(doeEnv* env, doeMutex m) {
    if (env->jni->MonitorEnter(m) != 0)
        env->setError(env, doeMutexError, 2);
}

void doeMutex_unlock(doeEnv* env, doeMutex m) {
    if (env->jni->MonitorExit(m) != 0)
        env->setError(env, doeMutexError, 3);
}

void doeMutex_destroy(doeEnv* env, doeMutex m) {
    if (m)
        env->jni->DeleteGlobalRef(m);
}
