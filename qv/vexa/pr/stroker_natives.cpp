// The natives of the Java class pellam.qv.pr.PathStroker: each Java object owns a record with
// its environment, its stroker and the consumers its output goes to.
#include "natives.h"
#include "rastrace.h"
#include "stroker.h"

#include <cstdint>

namespace {

struct nativeRecord {
    doeEnv* env;
    qvPathStroker* engine;
    qvPathConsumer* outC;     // an engine of another Java object, not owned
    CJPathConsumer* outJ;     // forwards to the Java output object
};

jint kRound, kSquare, kButt, kMiter, kBevel;

// Every Entry, Exit and Exception site fires a trace point of its own (the class's first point
// is its Exception line's).
constexpr int POINTS = QV_POINTS_STROKER;
qvNativeClass natives = {POINTS, "PathStroker_CJError_Exception_2", nullptr, nullptr};
#define JNAME(name) "Java_pellam_qv_pr_PathStroker_" #name

const qvPathStrokerClass* ops(nativeRecord* rec) { return rec->engine->cls; }
qvPathConsumer* pc(nativeRecord* rec) { return reinterpret_cast<qvPathConsumer*>(rec->engine); }

jint staticInt(JNIEnv* jni, jclass cls, const char* name) {
    jfieldID f = jni->GetStaticFieldID(cls, name, "I");
    return f ? jni->GetStaticIntField(cls, f) : -1;
}

// Java cap and corner constants to the engine's codes; others pass unchanged.
int32_t capCode(jint v) { return v == kRound ? QV_CAP_ROUND : v == kSquare ? QV_CAP_SQUARE : v == kButt ? QV_CAP_BUTT : v; }
int32_t cornerCode(jint v) { return v == kRound ? QV_CORNER_ROUND : v == kMiter ? QV_CORNER_MITER : v == kBevel ? QV_CORNER_BEVEL : v; }

}  // namespace

#define NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_pellam_qv_pr_PathStroker_##name

NATIVE(void, cClassInitialize)(JNIEnv* jni, jclass cls) {
    qvNative_classInitialize(jni, cls, natives, PathStroker_staticInitialize, __FILE__, __LINE__,
                             {SITE(cClassInitialize_1_64), SITE(cClassInitialize_3, "staticInitialize failed"),
                              SITE(cClassInitialize_2)},
                             [&] {
                                 kRound = staticInt(jni, cls, "ROUND"), kSquare = staticInt(jni, cls, "SQUARE");
                                 kButt = staticInt(jni, cls, "BUTT"), kMiter = staticInt(jni, cls, "MITER");
                                 kBevel = staticInt(jni, cls, "BEVEL");
                             });
}

NATIVE(void, cClassFinalize)(JNIEnv* jni, jclass cls) {
    qvNative_classFinalize(jni, cls, natives, PathStroker_staticFinalize, __FILE__, __LINE__,
                           {SITE(cClassFinalize_1_64), SITE(cClassFinalize_3, "staticInitialize failed"),
                            SITE(cClassFinalize_4, "staticInitialize failed"), SITE(cClassFinalize_2)});
}

NATIVE(void, cInitialize)(JNIEnv* jni, jobject obj, jobject out) {
    qvNative_initialize<nativeRecord>(jni, obj, out, natives, PathStroker_create, __FILE__, __LINE__,
                                      {SITE(cInitialize_1_64), SITE(cInitialize_3, "doeMem_malloc failed"),
                                       SITE(cInitialize_4, "CJPathConsumer_create failed"),
                                       SITE(cInitialize_5, "PathStroker_create failed"), SITE(cInitialize_2)});
}

NATIVE(void, finalize)(JNIEnv* jni, jobject obj) {
    qvNative_finalize<nativeRecord>(jni, obj, natives, __FILE__, __LINE__, "enter",
                                    {SITE(finalize_1), SITE(finalize_2)});
}

NATIVE(jlong, getCPathConsumer)(JNIEnv* jni, jobject obj) {
    return qvNative_engineAddress<nativeRecord>(jni, obj, natives);
}

QV_PATH_CONSUMER_NATIVES("obj 0x%p x0=%f y0=%f", "obj 0x%p x1=%f y1=%f", appendQuadratic,
                         "obj 0x%p xm=%f ym=%f x1=%f y1=%f", "obj 0x%p xm=%f ym=%f xn=%f yn=%f x1=%f y1=%f")
NATIVE(void, reset)(JNIEnv* jni, jobject obj) {
    FRAME(reset, "obj 0x%p", static_cast<void*>(rec));
    ops(rec)->reset(env, rec->engine);
    FINISH(reset);
}

NATIVE(void, setOutputConsumer)(JNIEnv* jni, jobject obj, jobject out) {
    FRAME(setOutputConsumer, "out 0x%p", out);
    rec->outC = qvNative_consumerOf(jni, out);
    if (rec->outC) {
        DEBUG_LINE(JNAME(setOutputConsumer) "_3_64", "out 0x%p", static_cast<void*>(rec->outC));
        ops(rec)->setOutputConsumer(env, rec->engine, rec->outC);
    } else {
        rec->outJ->cls->setJPathConsumer(env, reinterpret_cast<qvPathConsumer*>(rec->outJ), out);
        if (LEAVE(env, nullptr, nullptr))
            return;
        DEBUG_LINE(JNAME(setOutputConsumer) "_4_64", "out 0x%p", static_cast<void*>(rec->outJ));
        ops(rec)->setOutputConsumer(env, rec->engine, reinterpret_cast<qvPathConsumer*>(rec->outJ));
    }
    FINISH(setOutputConsumer);
}

NATIVE(void, setOutputT6)(JNIEnv* jni, jobject obj, jfloatArray t6) {
    FRAME(setOutputT6, "obj 0x%p t6 0x%p", static_cast<void*>(rec), t6);
    qvNative_withArray(jni, env, t6, 6, 39, [&](const float* t) {
        if (t) DEBUG_LINE(JNAME(setOutputT6) "_3_64", "%sct6 %f", "", (double)t[0]);
        ops(rec)->setOutputT6(env, rec->engine, t);
    });
    if (LEAVE(env, nullptr, nullptr))
        return;
    DONE(JNAME(setOutputT6) "_2");
}

NATIVE(void, setCorners)(JNIEnv* jni, jobject obj, jint corners, jfloat miterlimit) {
    FRAME(setCorners, "obj 0x%p corners 0x%x miterlimit %f", static_cast<void*>(rec), corners, (double)miterlimit);
    ops(rec)->setCorners(env, rec->engine, cornerCode(corners), miterlimit);
    FINISH(setCorners);
}

NATIVE(void, setCaps)(JNIEnv* jni, jobject obj, jint caps) {
    FRAME(setCaps, "obj 0x%p caps 0x%x", static_cast<void*>(rec), caps);
    ops(rec)->setCaps(env, rec->engine, capCode(caps));
    FINISH(setCaps);
}

NATIVE(void, setPenFitting)(JNIEnv* jni, jobject obj, jfloat unit, jint mindiam) {
    FRAME(setPenFitting, "obj 0x%p unit %f mindiam %d", static_cast<void*>(rec), (double)unit, mindiam);
    ops(rec)->setPenFitting(env, rec->engine, unit, mindiam);
    FINISH(setPenFitting);
}

NATIVE(void, setPenT4)(JNIEnv* jni, jobject obj, jfloatArray t4) {
    FRAME(setPenT4, "obj 0x%p t4 0x%p", static_cast<void*>(rec), t4);
    qvNative_withArray(jni, env, t4, 4, 29, [&](const float* t) {
        if (t) DEBUG_LINE(JNAME(setPenT4) "_2_64", "%sct4 0x%x", "", qvNative_lowWord(t[0]));
        ops(rec)->setPenT4(env, rec->engine, t);
    });
    if (LEAVE(env, nullptr, nullptr))
        return;
    DONE(JNAME(setPenT4) "_3");
}

NATIVE(void, setPenDiameter)(JNIEnv* jni, jobject obj, jfloat diameter) {
    FRAME(setPenDiameter, "obj 0x%p diameter %f", static_cast<void*>(rec), (double)diameter);
    ops(rec)->setPenDiameter(env, rec->engine, diameter);
    FINISH(setPenDiameter);
}

// The sites fit the class's span of trace points.
static_assert(POINTS + 1 + __COUNTER__ <= QV_POINTS_STROKER_END, "trace points");
