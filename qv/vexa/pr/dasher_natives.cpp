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

// Every Entry, Exit and Exception site fires a trace point of its own (the class's first point
// is its Exception line's).
constexpr int POINTS = QV_POINTS_DASHER;
qvNativeClass natives = {POINTS, "PathDasher_CJError_Exception_2", nullptr, nullptr};
#define JNAME(name) "Java_pellam_qv_pr_PathDasher_" #name

const qvPathDasherClass* ops(nativeRecord* rec) { return rec->engine->cls; }
qvPathConsumer* pc(nativeRecord* rec) { return reinterpret_cast<qvPathConsumer*>(rec->engine); }

}  // namespace

#define NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_pellam_qv_pr_PathDasher_##name

NATIVE(void, cClassInitialize)(JNIEnv* jni, jclass cls) {
    qvNative_classInitialize(jni, cls, natives, PathDasher_staticInitialize, __FILE__, __LINE__,
                             {SITE(cClassInitialize_1_64), SITE(cClassInitialize_2, "staticInitialize failed"),
                              SITE(cClassInitialize_3)},
                             [] {});
}

NATIVE(void, cClassFinalize)(JNIEnv* jni, jclass cls) {
    qvNative_classFinalize(jni, cls, natives, PathDasher_staticFinalize, __FILE__, __LINE__,
                           {SITE(cClassFinalize_1_64), SITE(cClassFinalize_2, "staticInitialize Failed"),
                            SITE(cClassFinalize_3, "static Initialize Failed"), SITE(cClassFinalize_4)});
}

NATIVE(void, cInitialize)(JNIEnv* jni, jobject obj, jobject out) {
    qvNative_initialize<nativeRecord>(jni, obj, out, natives, PathDasher_create, __FILE__, __LINE__,
                                      {SITE(cInitialize_1_64), SITE(cInitialize_2, "doeMem_malloc failed"),
                                       SITE(cInitialize_3, "CJPathConsumer_create failed"),
                                       SITE(cInitialize_4, "PathDasher_create failed"), SITE(cInitialize_5)});
}

NATIVE(void, finalize)(JNIEnv* jni, jobject obj) {
    qvNative_finalize<nativeRecord>(jni, obj, natives, __FILE__, __LINE__, "obj 0x%p",
                                    {SITE(finalize_1_64), SITE(finalize_2)});
}

NATIVE(jlong, getCPathConsumer)(JNIEnv* jni, jobject obj) {
    return qvNative_engineAddress<nativeRecord>(jni, obj, natives);
}

QV_PATH_CONSUMER_NATIVES("obj 0x%p", "obj 0x%p x1 %f y1 %f ", appendQuadradic,
                         "obj 0x%p xm %f ym %f x1 %f y1 %f", "obj 0x%p xm %f ym %f xn %f yn %f x1 %f y1 %f")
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
        if (LEAVE(env, JNAME(setOutputConsumer) "_3", "***setJPathConsumer failed"))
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
    if (!LEAVE(env, JNAME(setDashT6) "_3", "Array Length too small"))
        DONE(JNAME(setDashT6) "_5");
}

NATIVE(void, setDashT4)(JNIEnv* jni, jobject obj, jfloatArray t4) {
    FRAME(setDashT4, "obj 0x%p", static_cast<void*>(rec));
    qvNative_withArray(jni, env, t4, 4, 36, [&](const float* t) {
        if (t) DEBUG_LINE(JNAME(setDashT4) "_4_64", "obj 0x%p T4 %f", static_cast<void*>(rec), (double)t[0]);
        ops(rec)->setDashT4(env, rec->engine, t);
    });
    if (!LEAVE(env, JNAME(setDashT4) "_3", "Array Length too small"))
        DONE(JNAME(setDashT4) "_2");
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
