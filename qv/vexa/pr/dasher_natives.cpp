// The natives of the Java class pellam.qv.pr.PathDasher: each Java object owns a record with
// its environment, its dasher and the consumers its output goes to.
#include "natives.h"
#include "rastrace.h"
#include "dasher.h"

#include <cstdint>
#include <cstring>

namespace {

struct nativeRecord {
    doeEnv* env;
    qvPathDasher* engine;
    qvPathConsumer* outC;     // an engine of another Java object, not owned
    CJPathConsumer* outJ;     // forwards to the Java output object
};

jfieldID cDataField;
jclass dasherClass;

// Every Entry, Exit and Exception site fires a trace point of its own (the class's first point
// is its Exception line's); Debug lines fire none.
constexpr int POINTS = QV_POINTS_DASHER;
#define POINT() (POINTS + 1 + __COUNTER__)
#define TRACE(word, name, ...) rasTrace_site(POINT(), word, name, __FILE__, __LINE__, __VA_ARGS__)
#define DEBUG_LINE(name, ...) rasTrace_line("Debug", name, __FILE__, __LINE__, __VA_ARGS__)
#define JNAME(name) "Java_pellam_qv_pr_PathDasher_" #name

nativeRecord* recordOf(JNIEnv* jni, jobject obj) {
    return reinterpret_cast<nativeRecord*>(static_cast<intptr_t>(jni->GetLongField(obj, cDataField)));
}

doeEnv* enter(JNIEnv* jni, jobject obj, nativeRecord*& rec) {
    rec = recordOf(jni, obj);
    rec->env->jni = jni;
    rec->env->error = nullptr;
    return rec->env;
}

bool leaveAt(int point, doeEnv* env, const char* exitName, const char* failure) {
    if (!doeEnv_failed(env))
        return false;
    rasTrace_site(POINTS, "Exception", "PathDasher_CJError_Exception_2", __FILE__, __LINE__, "*** Error Occurred");
    CJError_throw(env);
    if (exitName)
        rasTrace_site(point, "Exit", exitName, __FILE__, __LINE__, failure);
    return true;
}
#define leave(...) leaveAt(POINT(), __VA_ARGS__)

void doneAt(int point, const char* name) { rasTrace_site(point, "Exit", name, __FILE__, __LINE__, "return"); }
#define done(name) doneAt(POINT(), name)

const qvPathDasherClass* ops(nativeRecord* rec) { return rec->engine->cls; }
qvPathConsumer* pc(nativeRecord* rec) { return reinterpret_cast<qvPathConsumer*>(rec->engine); }

}  // namespace

#define NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_pellam_qv_pr_PathDasher_##name
#define FRAME(name, ...)                  \
    nativeRecord* rec;                    \
    doeEnv* env = enter(jni, obj, rec);   \
    TRACE("Entry", JNAME(name) "_1_64", __VA_ARGS__)
#define FINISH(name)                                   \
    if (!leave(env, JNAME(name) "_3", ""))             \
        done(JNAME(name) "_2")

NATIVE(void, cClassInitialize)(JNIEnv* jni, jclass cls) {
    doeEnv* env = doeEnv_create();
    if (!env)
        return;
    env->jni = jni;
    TRACE("Entry", JNAME(cClassInitialize) "_1_64", "cls 0x%p", cls);
    CJPathConsumer_staticInitialize(env);
    if (!doeEnv_failed(env))
        PathDasher_staticInitialize(env);
    if (!leave(env, JNAME(cClassInitialize) "_2", "staticInitialize failed")) {
        dasherClass = static_cast<jclass>(jni->NewGlobalRef(cls));
        cDataField = jni->GetFieldID(cls, "cData", "J");
        done(JNAME(cClassInitialize) "_3");
    }
    doeEnv_destroy(env);
}

NATIVE(void, cClassFinalize)(JNIEnv* jni, jclass cls) {
    doeEnv* env = doeEnv_create();
    if (!env)
        return;
    env->jni = jni;
    TRACE("Entry", JNAME(cClassFinalize) "_1_64", "cls 0x%p", cls);
    CJPathConsumer_staticFinalize(env);
    if (!leave(env, JNAME(cClassFinalize) "_2", "staticInitialize Failed")) {
        PathDasher_staticFinalize(env);
        if (!leave(env, JNAME(cClassFinalize) "_3", "static Initialize Failed")) {
            if (dasherClass)
                jni->DeleteGlobalRef(dasherClass);
            dasherClass = nullptr;
            done(JNAME(cClassFinalize) "_4");
        }
    }
    doeEnv_destroy(env);
}

NATIVE(void, cInitialize)(JNIEnv* jni, jobject obj, jobject out) {
    doeEnv* env = doeEnv_create();
    if (!env)
        return;
    env->jni = jni;
    auto* rec = static_cast<nativeRecord*>(doeMem_malloc(env, sizeof(nativeRecord)));
    TRACE("Entry", JNAME(cInitialize) "_1_64", "obj 0x%p out 0x%p", static_cast<void*>(rec), out);
    if (!rec) {
        env->setError(env, doeNoMemoryError, 1);
        leave(env, JNAME(cInitialize) "_2", "doeMem_malloc failed");
        doeEnv_destroy(env);
        return;
    }
    *rec = {env, nullptr, nullptr, nullptr};
    jni->SetLongField(obj, cDataField, static_cast<jlong>(reinterpret_cast<intptr_t>(rec)));
    rec->outJ = CJPathConsumer_create(env, out);
    if (leave(env, JNAME(cInitialize) "_3", "CJPathConsumer_create failed"))
        return;
    rec->outC = qvNative_consumerOf(jni, out);
    rec->engine = PathDasher_create(env, rec->outC ? rec->outC : reinterpret_cast<qvPathConsumer*>(rec->outJ));
    if (!leave(env, JNAME(cInitialize) "_4", "PathDasher_create failed"))
        done(JNAME(cInitialize) "_5");
}

NATIVE(void, finalize)(JNIEnv* jni, jobject obj) {
    nativeRecord* rec = recordOf(jni, obj);
    if (!rec)
        return;
    doeEnv* env = rec->env;
    env->jni = jni;
    env->error = nullptr;
    TRACE("Entry", JNAME(finalize) "_1_64", "obj 0x%p", static_cast<void*>(rec));
    doeObject_destroy(env, rec->engine);
    doeObject_destroy(env, rec->outJ);
    doeMem_free(env, rec);
    jni->SetLongField(obj, cDataField, 0);
    done(JNAME(finalize) "_2");
    doeEnv_destroy(env);
}

NATIVE(jlong, getCPathConsumer)(JNIEnv* jni, jobject obj) {
    nativeRecord* rec = recordOf(jni, obj);
    return rec ? static_cast<jlong>(reinterpret_cast<intptr_t>(rec->engine)) : 0;
}

NATIVE(void, beginPath)(JNIEnv* jni, jobject obj) {
    FRAME(beginPath, "obj 0x%p", static_cast<void*>(rec));
    qvpc::beginPath(env, pc(rec));
    FINISH(beginPath);
}
NATIVE(void, beginSubpath)(JNIEnv* jni, jobject obj, jfloat x0, jfloat y0) {
    FRAME(beginSubpath, "obj 0x%p", static_cast<void*>(rec));
    qvpc::beginSubpath(env, pc(rec), x0, y0);
    FINISH(beginSubpath);
}
NATIVE(void, appendLine)(JNIEnv* jni, jobject obj, jfloat x1, jfloat y1) {
    FRAME(appendLine, "obj 0x%p x1 %f y1 %f ", static_cast<void*>(rec), (double)x1, (double)y1);
    qvpc::appendLine(env, pc(rec), x1, y1);
    FINISH(appendLine);
}
NATIVE(void, appendQuadratic)(JNIEnv* jni, jobject obj, jfloat xm, jfloat ym, jfloat x1, jfloat y1) {
    nativeRecord* rec;
    doeEnv* env = enter(jni, obj, rec);
    TRACE("Entry", JNAME(appendQuadradic) "_1_64", "obj 0x%p xm %f ym %f x1 %f y1 %f", static_cast<void*>(rec), (double)xm,
          (double)ym, (double)x1, (double)y1);
    qvpc::appendQuadratic(env, pc(rec), xm, ym, x1, y1);
    if (!leave(env, JNAME(appendQuadradic) "_3", ""))
        done(JNAME(appendQuadradic) "_2");
}
NATIVE(void, appendCubic)(JNIEnv* jni, jobject obj, jfloat xm, jfloat ym, jfloat xn, jfloat yn,
                          jfloat x1, jfloat y1) {
    FRAME(appendCubic, "obj 0x%p xm %f ym %f xn %f yn %f x1 %f y1 %f", static_cast<void*>(rec),
          (double)xm, (double)ym, (double)xn, (double)yn, (double)x1, (double)y1);
    qvpc::appendCubic(env, pc(rec), xm, ym, xn, yn, x1, y1);
    FINISH(appendCubic);
}
NATIVE(void, closedSubpath)(JNIEnv* jni, jobject obj) {
    FRAME(closedSubpath, "obj 0x%p", static_cast<void*>(rec));
    qvpc::closedSubpath(env, pc(rec));
    FINISH(closedSubpath);
}
NATIVE(void, endPath)(JNIEnv* jni, jobject obj) {
    FRAME(endPath, "obj 0x%p", static_cast<void*>(rec));
    qvpc::endPath(env, pc(rec));
    FINISH(endPath);
}
NATIVE(void, reset)(JNIEnv* jni, jobject obj) {
    FRAME(reset, "obj 0x%p", static_cast<void*>(rec));
    ops(rec)->reset(env, rec->engine);
    FINISH(reset);
}

NATIVE(void, setOutputConsumer)(JNIEnv* jni, jobject obj, jobject out) {
    FRAME(setOutputConsumer, "obj 0x%p", static_cast<void*>(rec));
    rec->outC = qvNative_consumerOf(jni, out);
    if (rec->outC) {
        ops(rec)->setOutputConsumer(env, rec->engine, rec->outC);
    } else {
        rec->outJ->cls->setJPathConsumer(env, reinterpret_cast<qvPathConsumer*>(rec->outJ), out);
        if (leave(env, JNAME(setOutputConsumer) "_3", "***setJPathConsumer failed"))
            return;
        ops(rec)->setOutputConsumer(env, rec->engine, reinterpret_cast<qvPathConsumer*>(rec->outJ));
    }
    FINISH(setOutputConsumer);
}

NATIVE(void, setOutputT6)(JNIEnv* jni, jobject obj, jfloatArray t6) {
    FRAME(setOutputT6, "obj 0x%p", static_cast<void*>(rec));
    qvNative_withArray(jni, env, t6, 6, 39, [&](const float* t) {
        if (t) DEBUG_LINE(JNAME(setOutputT6) "_4_64", "obj 0x%p T6 %f", static_cast<void*>(rec), (double)t[0]);
        ops(rec)->setOutputT6(env, rec->engine, t);
    });
    if (!leave(env, JNAME(setDashT6) "_3", "Array Length too small"))
        done(JNAME(setDashT6) "_5");
}

NATIVE(void, setDashT4)(JNIEnv* jni, jobject obj, jfloatArray t4) {
    FRAME(setDashT4, "obj 0x%p", static_cast<void*>(rec));
    qvNative_withArray(jni, env, t4, 4, 36, [&](const float* t) {
        if (t) DEBUG_LINE(JNAME(setDashT4) "_4_64", "obj 0x%p T4 %f", static_cast<void*>(rec), (double)t[0]);
        ops(rec)->setDashT4(env, rec->engine, t);
    });
    if (!leave(env, JNAME(setDashT4) "_3", "Array Length too small"))
        done(JNAME(setDashT4) "_2");
}

NATIVE(void, setDash)(JNIEnv* jni, jobject obj, jfloatArray dash, jfloat offset) {
    FRAME(setDash, "obj 0x%p offset 0x%x", static_cast<void*>(rec), qvNative_lowWord(offset));
    if (!dash) {
        ops(rec)->setDash(env, rec->engine, nullptr, 0, offset);
    } else {
        jint n = jni->GetArrayLength(dash);
        jfloat* elements = jni->GetFloatArrayElements(dash, nullptr);
        if (!elements)
            return;
        ops(rec)->setDash(env, rec->engine, elements, n, offset);
        jni->ReleaseFloatArrayElements(dash, elements, JNI_ABORT);
    }
    FINISH(setDash);
}

// The sites fit the class's span of trace points.
static_assert(POINTS + 1 + __COUNTER__ <= QV_POINTS_DASHER_END, "trace points");
