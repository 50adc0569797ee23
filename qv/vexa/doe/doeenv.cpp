// The environment record, the error tables and their translation into Java exceptions.
#include "doe.h"

#include <cstdlib>

doeError doeMutexError[] = {
    "java/lang/RuntimeException",
    "doeMutex_create failed",
    "doeMutex_lock failed",
    "doeMutex_unlock failed",
    "",
};

doeError doeNoMemoryError[] = {"java/lang/OutOfMemoryError", "", ""};

doeError doeJavaPendingError[] = {"", "", ""};

doeError qvPathError[] = {
    "pellam/qv/path/PathError",
    "beginPath: unexpected",
    "beginSubpath: unexpected",
    "appendLine: unexpected",
    "appendQuadratic: unexpected",
    "appendCubic: unexpected",
    "closedSubpath: unexpected",
    "endPath: unexpected",
    "useProxy: unexpected",
    "getBox: unexpected",
    "sendTo: unexpected",
    "getBox: invalid box destination array",
    "sendTo: invalid path consumer",
    "",
    "",
};

doeError qvPathException[] = {
    "pellam/qv/path/PathException",
    "endPath: bad path",
    "useProxy: bad path",
    "",
};

doeError qvPRError[] = {
    "pellam/qv/pr/PRError",
    "setUsage: unexpected",
    "setFillMode: unexpected",
    "setPenDiameter: unexpected",
    "setPenT4: unexpected",
    "setPenDisplacement: unexpected",
    "setPenFitting: unexpected",
    "setCaps: unexpected",
    "setCorners: unexpected",
    "setDash: unexpected",
    "setDashT4: unexpected",
    "beginPath: unexpected",
    "beginSubpath: unexpected",
    "appendCubic: unexpected",
    "appendLine: unexpected",
    "appendQuadratic: unexpected",
    "closedSubpath: unexpected",
    "endPath: unexpected",
    "useProxy: unexpected",
    "setOutputConsumer: unexpected",
    "setOutputT6: unexpected",
    "getAlphaBox: unexpected",
    "setOutputArea: unexpected",
    "getTileState: unexpected",
    "writeAlpha: unexpected",
    "nextTile: unexpected",
    "setUsage: unknown usage type",
    "setFillMode: unknown fill mode",
    "setPenDiameter: Invalid pen diameter",
    "setPenT4: invalid pen transformation",
    "setPenT4: invalid pen transformation (singular)",
    "setPenFitting: invalid pen fitting specification",
    "setCaps: unknown cap type",
    "setCorners: unknown corner type",
    "setCorners: invalid miter limit",
    "setDash: invalid dash pattern",
    "setDashT4: invalid dash transformation",
    "setDashT4: invalid dash transformation (singular)",
    "beginPath: invalid path box",
    "setOutputT6: invalid output transformation",
    "setOutputT6: invalid output transformation (singular)",
    "getAlphaBox: invalid box destination array",
    "setOutputArea: invalid output area",
    "writeAlpha: invalid alpha destination array and/or strides",
    "",
};

doeError qvPRException[] = {
    "pellam/qv/pr/PRException",
    "setOutputArea: alpha coordinate out of bounds",
    "writeAlpha: alpha destination array too short",
    "",
};

static void doeEnv_setError(doeEnv* env, doeError* table, int32_t code) {
    env->error = table;
    env->code = code;
}

static void doeEnv_setNoMemory(doeEnv* env) { doeEnv_setError(env, doeNoMemoryError, 1); }

doeEnv* doeEnv_create() {
    auto* env = static_cast<doeEnv*>(malloc(sizeof(doeEnv)));
    if (!env)
        return nullptr;
    env->error = nullptr;
    env->code = 0;
    env->setError = doeEnv_setError;
    env->setNoMemory = doeEnv_setNoMemory;
    env->jni = nullptr;
    return env;
}

void doeEnv_destroy(doeEnv* env) { free(env); }

void CJError_throw(doeEnv* env) {
    if (!env->error || env->error == doeJavaPendingError)
        return;
    JNIEnv* jni = env->jni;
    jclass cls = jni->FindClass(env->error[0]);
    if (cls) {
        jni->ThrowNew(cls, env->error[env->code]);
        jni->DeleteLocalRef(cls);
        return;
    }
    // The lookup left its own exception pending: replace it by the one naming the class.
    jni->ExceptionClear();
    jclass missing = jni->FindClass("java/lang/ClassNotFoundException");
    if (missing) {
        jni->ThrowNew(missing, env->error[0]);
        jni->DeleteLocalRef(missing);
    }
}
