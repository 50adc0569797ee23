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

// Step 2 of every instance native: the record's environment, set for this call.
template <class Rec>
doeEnv* qvNative_use(JNIEnv* jni, Rec* rec) {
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

// A fresh environment, set for this call, for a native that has no record (yet); without
// memory, NULL with OutOfMemoryError thrown.
inline doeEnv* qvNative_newEnv(JNIEnv* jni) {
    doeEnv* env = doeEnv_create();
    if (env) {
        env->jni = jni;
    } else if (jclass oom = jni->FindClass("java/lang/OutOfMemoryError")) {
        jni->ThrowNew(oom, "");
        jni->DeleteLocalRef(oom);
    }
    return env;
}

// The line of the class's error table that reads "<method>: unexpected" for the first n
// characters of method, or the table's empty last line.
inline int qvNative_unexpectedLine(const char* method, size_t n) {
    int code = 1;
    for (; qvPRError[code][0]; code++)
        if (std::strncmp(qvPRError[code], method, n) == 0 && std::strcmp(qvPRError[code] + n, ": unexpected") == 0)
            break;
    return code;
}

// The line for a native called in the wrong state: the method is the native's name after its
// last '_', or that name less a trailing number (writeAlpha8 and writeAlpha16 share
// writeAlpha's line).
inline int qvNative_unexpectedCode(const char* native) {
    const char* method = std::strrchr(native, '_');
    method = method ? method + 1 : native;
    size_t whole = std::strlen(method), stem = whole;
    while (stem > 0 && method[stem - 1] >= '0' && method[stem - 1] <= '9')
        stem--;
    int code = qvNative_unexpectedLine(method, whole);
    return qvPRError[code][0] ? code : qvNative_unexpectedLine(method, stem);
}

// A call on an object that holds no record (finalized, or its set-up failed): the class's
// error for the native, after the class's Exception line.
inline void qvNative_refuse(JNIEnv* jni, const qvNativeClass& k, const char* native, const char* file, int line) {
    doeEnv* env = qvNative_newEnv(jni);
    if (!env)
        return;
    env->setError(env, qvPRError, qvNative_unexpectedCode(native));
    qvNative_leave(k, 0, file, line, env, nullptr, nullptr);
    doeEnv_destroy(env);
}

// Steps 1 and 2 of every instance native: the record, and its environment set for this call.
// NULL, with the class's error thrown, for an object without a record or engine.
template <class Rec>
doeEnv* qvNative_enter(JNIEnv* jni, jobject obj, const qvNativeClass& k, const char* native, const char* file,
                       int line, Rec*& rec) {
    rec = qvNative_record<Rec>(jni, obj, k);
    if (!rec || !rec->engine) {
        qvNative_refuse(jni, k, native, file, line);
        return nullptr;
    }
    return qvNative_use(jni, rec);
}

// Step 6: the normal Exit line.
inline void qvNative_done(int point, const char* file, int line, const char* name) {
    rasTrace_site(point, "Exit", name, file, line, "return");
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

// What finalize and a failed set-up release: the engine, the Java consumer when the record
// has one, and the record; the object's cData is cleared.
template <class Rec>
void qvNative_release(JNIEnv* jni, jobject obj, const qvNativeClass& k, doeEnv* env, Rec* rec) {
    doeObject_destroy(env, rec->engine);
    if constexpr (requires { rec->outJ; })
        doeObject_destroy(env, rec->outJ);
    doeMem_free(env, rec);
    jni->SetLongField(obj, k.cData, 0);
}

// A set-up that failed: what it made goes and the object keeps no record, before the error is
// thrown (no JNI call may follow a pending exception); its exit then, and the environment goes.
// True when it failed.
template <class Rec>
bool qvNative_setUpFailed(JNIEnv* jni, jobject obj, const qvNativeClass& k, doeEnv* env, Rec* rec,
                          const char* file, int line, const qvNativeSite& exit) {
    if (!doeEnv_failed(env))
        return false;
    qvNative_release(jni, obj, k, env, rec);
    qvNative_leave(k, exit.point, file, line, env, exit.name, exit.failure);
    doeEnv_destroy(env);
    return true;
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
    if (qvNative_setUpFailed(jni, obj, k, env, rec, file, line, at[2]))
        return;
    rec->outC = qvNative_consumerOf(jni, out);
    rec->engine = create(env, rec->outC ? rec->outC : reinterpret_cast<qvPathConsumer*>(rec->outJ));
    if (!qvNative_setUpFailed(jni, obj, k, env, rec, file, line, at[3]))
        qvNative_done(at[4].point, file, line, at[4].name);
}

// finalize: what the object holds goes; an object without a record holds nothing. Sites: the
// Entry line (its format shows the record), the normal exit.
template <class Rec>
void qvNative_finalize(JNIEnv* jni, jobject obj, const qvNativeClass& k, const char* file, int line,
                       const char* entryFormat, const qvNativeSite (&at)[2]) {
    Rec* rec = qvNative_record<Rec>(jni, obj, k);
    if (!rec)
        return;
    doeEnv* env = qvNative_use(jni, rec);
    rasTrace_site(at[0].point, "Entry", at[0].name, file, line, entryFormat, static_cast<void*>(rec));
    qvNative_release(jni, obj, k, env, rec);
    qvNative_done(at[1].point, file, line, at[1].name);
    doeEnv_destroy(env);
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
// FRAME_OR returns `result` from a native called on an object without a record, FRAME
// returns nothing.
#define FRAME_OR(result, name, ...)                                                  \
    nativeRecord* rec;                                                               \
    doeEnv* env = qvNative_enter(jni, obj, natives, __func__, __FILE__, __LINE__, rec); \
    if (!env)                                                                        \
        return result;                                                               \
    TRACE("Entry", JNAME(name) "_1_64", __VA_ARGS__)
#define FRAME(name, ...) FRAME_OR(, name, __VA_ARGS__)
#define FINISH(name, ...)                                    \
    if (!LEAVE(env, JNAME(name) "_3", "" __VA_ARGS__))       \
        DONE(JNAME(name) "_2")

// The path consumer's natives of a class, each handing its call to the class's engine (pc):
// the same in every class but for the Entry lines' formats of the calls with coordinates (each
// gets the record and the call's coordinates; a format may show fewer) and the name of the
// quadratic's lines.
#define QV_PATH_CONSUMER_NATIVES(SUBPATH, LINE, QUADRATIC_NAME, QUADRATIC, CUBIC)                  \
    NATIVE(void, beginPath)(JNIEnv* jni, jobject obj) {                                            \
        FRAME(beginPath, "obj 0x%p", static_cast<void*>(rec));                                     \
        qvpc::beginPath(env, pc(rec));                                                             \
        FINISH(beginPath);                                                                         \
    }                                                                                              \
    NATIVE(void, beginSubpath)(JNIEnv* jni, jobject obj, jfloat x0, jfloat y0) {                   \
        FRAME(beginSubpath, SUBPATH, static_cast<void*>(rec), (double)x0, (double)y0);             \
        qvpc::beginSubpath(env, pc(rec), x0, y0);                                                  \
        FINISH(beginSubpath);                                                                      \
    }                                                                                              \
    NATIVE(void, appendLine)(JNIEnv* jni, jobject obj, jfloat x1, jfloat y1) {                     \
        FRAME(appendLine, LINE, static_cast<void*>(rec), (double)x1, (double)y1);                  \
        qvpc::appendLine(env, pc(rec), x1, y1);                                                    \
        FINISH(appendLine);                                                                        \
    }                                                                                              \
    NATIVE(void, appendQuadratic)(JNIEnv* jni, jobject obj, jfloat xm, jfloat ym, jfloat x1, jfloat y1) { \
        FRAME(QUADRATIC_NAME, QUADRATIC, static_cast<void*>(rec), (double)xm, (double)ym, (double)x1, \
              (double)y1);                                                                         \
        qvpc::appendQuadratic(env, pc(rec), xm, ym, x1, y1);                                       \
        FINISH(QUADRATIC_NAME);                                                                    \
    }                                                                                              \
    NATIVE(void, appendCubic)(JNIEnv* jni, jobject obj, jfloat xm, jfloat ym, jfloat xn, jfloat yn, \
                              jfloat x1, jfloat y1) {                                              \
        FRAME(appendCubic, CUBIC, static_cast<void*>(rec), (double)xm, (double)ym, (double)xn,     \
              (double)yn, (double)x1, (double)y1);                                                 \
        qvpc::appendCubic(env, pc(rec), xm, ym, xn, yn, x1, y1);                                   \
        FINISH(appendCubic);                                                                       \
    }                                                                                              \
    NATIVE(void, closedSubpath)(JNIEnv* jni, jobject obj) {                                        \
        FRAME(closedSubpath, "obj 0x%p", static_cast<void*>(rec));                                 \
        qvpc::closedSubpath(env, pc(rec));                                                         \
        FINISH(closedSubpath);                                                                     \
    }                                                                                              \
    NATIVE(void, endPath)(JNIEnv* jni, jobject obj) {                                              \
        FRAME(endPath, "obj 0x%p", static_cast<void*>(rec));                                       \
        qvpc::endPath(env, pc(rec));                                                               \
        FINISH(endPath);                                                                           \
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
