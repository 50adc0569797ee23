/* The natives of NatTrace: each calls back into Java. */
#include <jni.h>

JNIEXPORT jint JNICALL Java_NatTrace_callUp(JNIEnv *env, jclass c, jint depth) {
    const char *name = (depth & 1) ? "again" : "up";
    jmethodID m = (*env)->GetStaticMethodID(env, c, name, "(I)I");
    return (*env)->CallStaticIntMethod(env, c, m, depth) + 1;
}

JNIEXPORT jint JNICALL Java_NatTrace_callFail(JNIEnv *env, jclass c, jint n) {
    jmethodID m = (*env)->GetStaticMethodID(env, c, "fail", "(I)I");
    jint r = (*env)->CallStaticIntMethod(env, c, m, n);
    if ((*env)->ExceptionCheck(env))
        return -1;
    return r;
}

JNIEXPORT jint JNICALL Java_NatTrace_callInstance(JNIEnv *env, jobject self, jint n) {
    jclass c = (*env)->GetObjectClass(env, self);
    jmethodID m = (*env)->GetMethodID(env, c, "viaInstance", "(I)I");
    return (*env)->CallIntMethod(env, self, m, n) * 5;
}
