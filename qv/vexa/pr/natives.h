// Helpers shared by the natives of the rasterizer's Java classes.
#pragma once

#include "consumer.h"
#include "doe.h"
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

// What the natives of one Java class keep: the span of trace points they fire, the name of the
// class's Exception line, the identifier of the objects' cData field and a global reference to
// the class, held from class initialisation to class finalisation so the identifier stays valid.
struct qvNativeClass {
    int points;                  // the first point of the span, the Exception line's
    const char* exceptionName;   // "PathDasher_CJError_Exception_2"
    jfieldID cData;
    jclass cls;
};

// A trace site of a native: the engine's point, the line's name and, for a failure exit, the
// step's failure message.
struct qvNativeSite {
    int point;
    const char* name;
    const char* failure;
};

// The record a Java object keeps in its cData field.
template <class Rec>
Rec* qvNative_record(JNIEnv* jni, jobject obj, const qvNativeClass& k) {
    return reinterpret_cast<Rec*>(static_cast<intptr_t>(jni->GetLongField(obj, k.cData)));
}

// Steps 1 and 2 of every instance native: the record, and its environment set for this call.
template <class Rec>
doeEnv* qvNative_enter(JNIEnv* jni, jobject obj, const qvNativeClass& k, Rec*& rec) {
    rec = qvNative_record<Rec>(jni, obj, k);
    rec->env->jni = jni;
    rec->env->error = nullptr;
    return rec->env;
}

// Step 5: a pending error is thrown after the class's Exception line, followed by the Exit line
// exitName (none when it is NULL) with the step's failure message; true when it was.
inline bool qvNative_leave(const qvNativeClass& k, int point, const char* file, int line, doeEnv* env,
                           const char* exitName, const char* failure) {
    if (!doeEnv_failed(env))
        return false;
    rasTrace_site(k.points, "Exception", k.exceptionName, file, line, "*** Error Occurred");
    CJError_throw(env);
    if (exitName)
        rasTrace_site(point, "Exit", exitName, file, line, failure);
    return true;
}

// Step 6: the normal Exit line.
inline void qvNative_done(int point, const char* file, int line, const char* name) {
    rasTrace_site(point, "Exit", name, file, line, "return");
}

// A fresh environment, set for this call, for a native that has no record (yet); NULL without
// memory.
inline doeEnv* qvNative_newEnv(JNIEnv* jni) {
    doeEnv* env = doeEnv_create();
    if (env)
        env->jni = jni;
    return env;
}

// The class initialiser: the Java consumer's and the engine's class set-up; unless that failed,
// the global reference to the class, its cData field and what `more` reads from or writes to the
// class. Sites: the Entry line, the failure exit, the normal exit.
template <class More>
void qvNative_classInitialize(JNIEnv* jni, jclass cls, qvNativeClass& k, void (*engineInit)(doeEnv*),
                              const char* file, int line, const qvNativeSite (&at)[3], More more) {
    doeEnv* env = qvNative_newEnv(jni);
    if (!env)
        return;
    rasTrace_site(at[0].point, "Entry", at[0].name, file, line, "cls 0x%p", cls);
    CJPathConsumer_staticInitialize(env);
    if (!doeEnv_failed(env))
        engineInit(env);
    if (!qvNative_leave(k, at[1].point, file, line, env, at[1].name, at[1].failure)) {
        k.cls = static_cast<jclass>(jni->NewGlobalRef(cls));
        k.cData = jni->GetFieldID(cls, "cData", "J");
        more();
        qvNative_done(at[2].point, file, line, at[2].name);
    }
    doeEnv_destroy(env);
}

// The class finaliser: the Java consumer's and the engine's class clean-up, then the global
// reference to the class goes. Sites: the Entry line, the two failure exits, the normal exit.
inline void qvNative_classFinalize(JNIEnv* jni, jclass cls, qvNativeClass& k, void (*engineFinalize)(doeEnv*),
                                   const char* file, int line, const qvNativeSite (&at)[4]) {
    doeEnv* env = qvNative_newEnv(jni);
    if (!env)
        return;
    rasTrace_site(at[0].point, "Entry", at[0].name, file, line, "cls 0x%p", cls);
    CJPathConsumer_staticFinalize(env);
    if (!qvNative_leave(k, at[1].point, file, line, env, at[1].name, at[1].failure)) {
        engineFinalize(env);
        if (!qvNative_leave(k, at[2].point, file, line, env, at[2].name, at[2].failure)) {
            if (k.cls)
                jni->DeleteGlobalRef(k.cls);
            k.cls = nullptr;
            qvNative_done(at[3].point, file, line, at[3].name);
        }
    }
    doeEnv_destroy(env);
}

// cInitialize of a class whose engine writes to a consumer (the dasher, the stroker): the record,
// the Java consumer that forwards to `out`, and the engine writing to out's native consumer when
// it has one, else to the Java consumer. Sites: the Entry line, the failure exits of the record,
// the Java consumer and the engine, the normal exit.
template <class Rec, class Engine>
void qvNative_initialize(JNIEnv* jni, jobject obj, jobject out, const qvNativeClass& k,
                         Engine* (*create)(doeEnv*, qvPathConsumer*), const char* file, int line,
                         const qvNativeSite (&at)[5]) {
    doeEnv* env = qvNative_newEnv(jni);
    if (!env)
        return;
    auto* rec = static_cast<Rec*>(doeMem_malloc(env, sizeof(Rec)));
    rasTrace_site(at[0].point, "Entry", at[0].name, file, line, "obj 0x%p out 0x%p", static_cast<void*>(rec), out);
    if (!rec) {
        env->setError(env, doeNoMemoryError, 1);
        qvNative_leave(k, at[1].point, file, line, env, at[1].name, at[1].failure);
        doeEnv_destroy(env);
        return;
    }
    *rec = {env, nullptr, nullptr, nullptr};
    jni->SetLongField(obj, k.cData, static_cast<jlong>(reinterpret_cast<intptr_t>(rec)));
    rec->outJ = CJPathConsumer_create(env, out);
    if (qvNative_leave(k, at[2].point, file, line, env, at[2].name, at[2].failure))
        return;
    rec->outC = qvNative_consumerOf(jni, out);
    rec->engine = create(env, rec->outC ? rec->outC : reinterpret_cast<qvPathConsumer*>(rec->outJ));
    if (!qvNative_leave(k, at[3].point, file, line, env, at[3].name, at[3].failure))
        qvNative_done(at[4].point, file, line, at[4].name);
}

// What finalize releases: the engine, the Java consumer when the record has one, and the
// record; the object's cData is cleared.
template <class Rec>
void qvNative_release(JNIEnv* jni, jobject obj, const qvNativeClass& k, doeEnv* env, Rec* rec) {
    doeObject_destroy(env, rec->engine);
    if constexpr (requires { rec->outJ; })
        doeObject_destroy(env, rec->outJ);
    doeMem_free(env, rec);
    jni->SetLongField(obj, k.cData, 0);
}

// getCPathConsumer: the engine is the object's native consumer.
template <class Rec>
jlong qvNative_engineAddress(JNIEnv* jni, jobject obj, const qvNativeClass& k) {
    Rec* rec = qvNative_record<Rec>(jni, obj, k);
    return rec ? static_cast<jlong>(reinterpret_cast<intptr_t>(rec->engine)) : 0;
}

// The trace sites of the natives. A source defines POINTS (the first point of its class's span),
// `natives` (its qvNativeClass), `nativeRecord` and JNAME (a native's JNI name as text). Every
// Entry, Exit and Exception site fires a trace point of its own, numbered in the order the sites
// stand in the source; Debug lines fire none. FRAME and FINISH are steps 1 to 3 and 5 to 6 of an
// instance native whose failure exit is _3 and normal exit _2.
#define POINT() (POINTS + 1 + __COUNTER__)
#define SITE(name, ...) qvNativeSite{POINT(), JNAME(name), "" __VA_ARGS__}
#define TRACE(word, name, ...) rasTrace_site(POINT(), word, name, __FILE__, __LINE__, __VA_ARGS__)
#define DEBUG_LINE(name, ...) rasTrace_line("Debug", name, __FILE__, __LINE__, __VA_ARGS__)
#define LEAVE(...) qvNative_leave(natives, POINT(), __FILE__, __LINE__, __VA_ARGS__)
#define DONE(name) qvNative_done(POINT(), __FILE__, __LINE__, name)
#define FRAME(name, ...)                                     \
    nativeRecord* rec;                                       \
    doeEnv* env = qvNative_enter(jni, obj, natives, rec);    \
    TRACE("Entry", JNAME(name) "_1_64", __VA_ARGS__)
#define FINISH(name, ...)                                    \
    if (!LEAVE(env, JNAME(name) "_3", "" __VA_ARGS__))       \
        DONE(JNAME(name) "_2")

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
