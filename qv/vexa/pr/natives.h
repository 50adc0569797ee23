// Helpers shared by the natives of the rasterizer's Java classes.
#pragma once

#include "consumer.h"
#include "rastrace.h"

#include <cstdint>
#include <cstring>

// The trace points of the natives, a span per Java class: [first, end).
enum {
    QV_POINTS_DASHER = 0, QV_POINTS_DASHER_END = 58,
    QV_POINTS_FILLER = 58, QV_POINTS_FILLER_END = 124,
    QV_POINTS_STROKER = 124, QV_POINTS_STROKER_END = RASTRACE_POINTS,
};

// Floats reach the trace formats as doubles; under a "%x" a float shows as the first (low)
// word of its double.
inline uint32_t qvNative_lowWord(float f) {
    const double wide = f;
    uint32_t word;
    std::memcpy(&word, &wide, sizeof word);
    return word;
}

// The native consumer behind a Java output object (its getCPathConsumer), or NULL.
inline qvPathConsumer* qvNative_consumerOf(JNIEnv* jni, jobject out) {
    if (!out)
        return nullptr;
    jclass cls = jni->GetObjectClass(out);
    jmethodID m = jni->GetMethodID(cls, "getCPathConsumer", "()J");
    jni->DeleteLocalRef(cls);
    if (!m) {
        jni->ExceptionClear();
        return nullptr;
    }
    return reinterpret_cast<qvPathConsumer*>(static_cast<intptr_t>(jni->CallLongMethod(out, m)));
}

// A transformation array: NULL stands for the identity; one shorter than need is refused
// with qvPRError code and nothing is read from it.
template <class Op>
void qvNative_withArray(JNIEnv* jni, doeEnv* env, jfloatArray a, int need, int code, Op op) {
    if (!a)
        return op(nullptr);
    if (jni->GetArrayLength(a) < need)
        return env->setError(env, qvPRError, code);
    float t[6];
    jni->GetFloatArrayRegion(a, 0, need, t);
    op(t);
}
