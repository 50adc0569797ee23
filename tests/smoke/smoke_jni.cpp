// A JNI library loaded by the real i386 JVM: arithmetic, arrays, strings and a thrown
// exception computed here; and, on request, a crash when the process exits (after everything
// else went well), for the check that such a run does not pass.
#include <jni.h>

#include <csignal>
#include <cstdlib>
#include <string>

extern "C" {

JNIEXPORT jint JNICALL Java_SmokeJni_add(JNIEnv*, jclass, jint a, jint b) {
    return a + b;
}

JNIEXPORT void JNICALL Java_SmokeJni_squareAll(JNIEnv* env, jclass, jintArray arr) {
    jsize n = env->GetArrayLength(arr);
    jint* p = env->GetIntArrayElements(arr, nullptr);
    if (!p) return;
    for (jsize i = 0; i < n; i++) p[i] *= p[i];
    env->ReleaseIntArrayElements(arr, p, 0);
}

JNIEXPORT jstring JNICALL Java_SmokeJni_greet(JNIEnv* env, jclass, jstring who) {
    const char* s = env->GetStringUTFChars(who, nullptr);
    if (!s) return nullptr;
    std::string out = std::string("hello, ") + s + " from IA-32";
    env->ReleaseStringUTFChars(who, s);
    static_assert(sizeof(void*) == 4, "IA-32 build");
    return env->NewStringUTF(out.c_str());
}

JNIEXPORT void JNICALL Java_SmokeJni_fail(JNIEnv* env, jclass) {
    jclass cls = env->FindClass("java/lang/IllegalStateException");
    if (cls) env->ThrowNew(cls, "from native");
}

static void crash() { std::raise(SIGSEGV); }

JNIEXPORT void JNICALL Java_SmokeJni_crashAtExit(JNIEnv*, jclass) {
    std::atexit(crash);
}

}  // extern "C"
