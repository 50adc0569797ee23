// The JNI library of NatDemo.
#include <jni.h>
#include <stdio.h>
#include <string.h>

JNIEXPORT jint JNICALL Java_NatDemo_add(JNIEnv *env, jclass c, jint a, jint b) {
    (void)env;
    (void)c;
    return (jint)((unsigned)a + (unsigned)b);
}

JNIEXPORT jlong JNICALL Java_NatDemo_mix(JNIEnv *env, jclass c, jint a, jlong b, jdouble d, jfloat f, jbyte e,
                                         jchar ch, jshort s, jboolean z, jobject o) {
    jclass self = (*env)->FindClass(env, "NatDemo");
    jlong r = a * 1000003LL + b;
    r = r * 31 + (jlong)(d * 1000);
    r = r * 31 + (jlong)(f * 100);
    r = r * 31 + e;
    r = r * 31 + ch;
    r = r * 31 + s;
    r = r * 31 + (z ? 1 : 0);
    r = r * 31 + (o == NULL ? 5 : 9);
    r = r * 31 + ((*env)->IsSameObject(env, self, c) ? 1 : 0);
    return r;
}

JNIEXPORT jdouble JNICALL Java_NatDemo_scale(JNIEnv *env, jclass c, jdouble x, jfloat f) {
    (void)env;
    (void)c;
    return x * f;
}

JNIEXPORT jfloat JNICALL Java_NatDemo_halve(JNIEnv *env, jclass c, jfloat x) {
    (void)env;
    (void)c;
    return x / 2;
}

JNIEXPORT jlong JNICALL Java_NatDemo_negate(JNIEnv *env, jclass c, jlong x) {
    (void)env;
    (void)c;
    return -x;
}

JNIEXPORT jboolean JNICALL Java_NatDemo_isNull(JNIEnv *env, jclass c, jobject o) {
    (void)env;
    (void)c;
    return o == NULL ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jbyte JNICALL Java_NatDemo_lowByte(JNIEnv *env, jclass c, jint v) {
    (void)env;
    (void)c;
    return (jbyte)v;
}

JNIEXPORT jchar JNICALL Java_NatDemo_lowChar(JNIEnv *env, jclass c, jint v) {
    (void)env;
    (void)c;
    return (jchar)v;
}

JNIEXPORT jshort JNICALL Java_NatDemo_lowShort(JNIEnv *env, jclass c, jint v) {
    (void)env;
    (void)c;
    return (jshort)v;
}

JNIEXPORT jstring JNICALL Java_NatDemo_greet(JNIEnv *env, jclass c, jstring name) {
    (void)c;
    const char *s = (*env)->GetStringUTFChars(env, name, NULL);
    char buf[128];
    snprintf(buf, sizeof buf, "hello, %s (%d chars)", s, (int)(*env)->GetStringLength(env, name));
    (*env)->ReleaseStringUTFChars(env, name, s);
    return (*env)->NewStringUTF(env, buf);
}

JNIEXPORT jobject JNICALL Java_NatDemo_pick(JNIEnv *env, jclass c, jobject a, jobject b, jint which) {
    (void)env;
    (void)c;
    return which == 0 ? a : b;
}

JNIEXPORT jint JNICALL Java_NatDemo_sum(JNIEnv *env, jclass c, jintArray values) {
    (void)c;
    jsize n = (*env)->GetArrayLength(env, values);
    jint *v = (*env)->GetIntArrayElements(env, values, NULL);
    jint s = 0;
    for (jsize i = 0; i < n; i++) s += v[i];
    (*env)->ReleaseIntArrayElements(env, values, v, JNI_ABORT);
    return s;
}

JNIEXPORT jintArray JNICALL Java_NatDemo_squares(JNIEnv *env, jclass c, jint n) {
    (void)c;
    jintArray a = (*env)->NewIntArray(env, n);
    for (jint i = 0; i < n; i++) {
        jint v = (i + 1) * (i + 1);
        (*env)->SetIntArrayRegion(env, a, i, 1, &v);
    }
    return a;
}

JNIEXPORT void JNICALL Java_NatDemo_thrower(JNIEnv *env, jclass c, jstring message) {
    (void)c;
    if (message == NULL) {
        jclass npe = (*env)->FindClass(env, "java/lang/NullPointerException");
        (*env)->ThrowNew(env, npe, "no message");
        return;
    }
    const char *s = (*env)->GetStringUTFChars(env, message, NULL);
    jclass ise = (*env)->FindClass(env, "java/lang/IllegalStateException");
    (*env)->ThrowNew(env, ise, s);
    (*env)->ReleaseStringUTFChars(env, message, s);
}

JNIEXPORT jint JNICALL Java_NatDemo_callTwice(JNIEnv *env, jclass c, jint n) {
    jmethodID m = (*env)->GetStaticMethodID(env, c, "twice", "(I)I");
    return (*env)->CallStaticIntMethod(env, c, m, n) + 1;
}

JNIEXPORT jint JNICALL Java_NatDemo_callThrowing(JNIEnv *env, jclass c, jint n) {
    jmethodID m = (*env)->GetStaticMethodID(env, c, "boom", "(I)I");
    jint r = 0;
    for (jint i = 1; i <= n; i++) {
        r += (*env)->CallStaticIntMethod(env, c, m, i);
        if ((*env)->ExceptionCheck(env)) return -1;
    }
    return r;
}

JNIEXPORT jint JNICALL Java_NatDemo_manyLocals(JNIEnv *env, jclass c, jint n) {
    (void)c;
    jint total = 0;
    for (jint i = 0; i < n; i++) {
        char buf[16];
        snprintf(buf, sizeof buf, "%d", i);
        jstring s = (*env)->NewStringUTF(env, buf);
        total += (*env)->GetStringLength(env, s);
    }
    return total;
}

static jboolean holds(JNIEnv *env, jclass c, jobject o) {
    jmethodID m = (*env)->GetStaticMethodID(env, c, "holds", "(Ljava/lang/Object;)Z");
    return (*env)->CallStaticBooleanMethod(env, c, m, o);
}

JNIEXPORT jboolean JNICALL Java_NatDemo_lockedStatic(JNIEnv *env, jclass c) {
    return holds(env, c, c);
}

JNIEXPORT jint JNICALL Java_NatDemo_plusBase(JNIEnv *env, jobject self, jint x) {
    jclass c = (*env)->GetObjectClass(env, self);
    jfieldID f = (*env)->GetFieldID(env, c, "base", "I");
    return (*env)->GetIntField(env, self, f) + x;
}

JNIEXPORT jboolean JNICALL Java_NatDemo_lockedInstance(JNIEnv *env, jobject self) {
    return holds(env, (*env)->GetObjectClass(env, self), self);
}

JNIEXPORT jlong JNICALL Java_NatDemo_wide(JNIEnv *env, jobject self, jlong a, jint b, jlong c, jdouble d, jint e,
                                          jlong f) {
    jclass k = (*env)->GetObjectClass(env, self);
    jfieldID fb = (*env)->GetFieldID(env, k, "base", "I");
    jint base = (*env)->GetIntField(env, self, fb);
    return a / 1024 + b * 7 + c * 11 + (jlong)(d * 64) + e * 13 + (f >> 40) + base;
}
