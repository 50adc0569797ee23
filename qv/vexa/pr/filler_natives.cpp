// The natives of the Java class pellam.qv.pr.PathFiller: each Java object owns a record with
// its environment and its filler; engine errors become Java exceptions.
#include "filler.h"
#include "natives.h"
#include "rastrace.h"

#include <cstdint>

namespace {

struct nativeRecord {
    doeEnv* env;
    PathFiller* engine;
};

jint eoFill;

// Every Entry, Exit and Exception site fires a trace point of its own (the class's first point
// is its Exception line's).
constexpr int POINTS = QV_POINTS_FILLER;
qvNativeClass natives = {POINTS, "PathFiller_CJError_Exception_2", nullptr, nullptr};
#define JNAME(name) "Java_pellam_qv_pr_PathFiller_" #name

const qvPathFillerClass* ops(nativeRecord* rec) { return qvPathFiller_cls(rec->engine); }
qvPathConsumer* pc(nativeRecord* rec) { return reinterpret_cast<qvPathConsumer*>(rec->engine); }

}  // namespace

#define NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_pellam_qv_pr_PathFiller_##name

NATIVE(void, cClassInitialize)(JNIEnv* jni, jclass cls) {
    qvNative_classInitialize(jni, cls, natives, PathFiller_staticInitialize, __FILE__, __LINE__,
                             {SITE(cClassInitialize_1_64), SITE(cClassInitialize_3, "staticInitialize failed"),
                              SITE(cClassInitialize_2)},
                             [&] {
        const PathFillerConstants& k = PathFiller_constants;
        if (jfieldID f = jni->GetStaticFieldID(cls, "tileSizeL2S", "I")) jni->SetStaticIntField(cls, f, k.tileSizeL2);
        if (jfieldID f = jni->GetStaticFieldID(cls, "tileSize", "I")) jni->SetStaticIntField(cls, f, k.tileSize);
        if (jfieldID f = jni->GetStaticFieldID(cls, "tileSizeF", "F")) jni->SetStaticFloatField(cls, f, k.tileSizeF);
        if (jfieldID f = jni->GetStaticFieldID(cls, "EOFILL", "I")) eoFill = jni->GetStaticIntField(cls, f);
    });
}

NATIVE(void, cClassFinalize)(JNIEnv* jni, jclass cls) {
    qvNative_classFinalize(jni, cls, natives, PathFiller_staticFinalize, __FILE__, __LINE__,
                           {SITE(cClassFinalize_1_64), SITE(cClassFinalize_2, "staticInitialize failed"),
                            SITE(cClassFinalize_3, "staticInitialize failed"), SITE(cClassFinalize_4)});
}

NATIVE(void, cInitialize)(JNIEnv* jni, jobject obj) {
    doeEnv* env = qvNative_newEnv(jni);
    if (!env)
        return;
    auto* rec = static_cast<nativeRecord*>(doeMem_malloc(env, sizeof(nativeRecord)));
    TRACE("Entry", JNAME(cInitialize) "_1_64", "obj 0x%p", static_cast<void*>(rec));
    if (!rec) {
        env->setError(env, doeNoMemoryError, 1);
        LEAVE(env, JNAME(cInitialize) "_2", "doeMem_malloc failed");
        doeEnv_destroy(env);
        return;
    }
    rec->env = env;
    rec->engine = nullptr;
    jni->SetLongField(obj, natives.cData, static_cast<jlong>(reinterpret_cast<intptr_t>(rec)));
    rec->engine = PathFiller_create(env);
    if (!qvNative_setUpFailed(jni, obj, natives, env, rec, __FILE__, __LINE__,
                              SITE(cInitialize_3, "PathFiller_create failed")))
        DONE(JNAME(cInitialize) "_4");
}

NATIVE(void, finalize)(JNIEnv* jni, jobject obj) {
    qvNative_finalize<nativeRecord>(jni, obj, natives, __FILE__, __LINE__, "obj 0x%p",
                                    {SITE(finalize_1_64), SITE(finalize_2)});
}

NATIVE(jlong, getCPathConsumer)(JNIEnv* jni, jobject obj) {
    return qvNative_engineAddress<nativeRecord>(jni, obj, natives);
}

QV_PATH_CONSUMER_NATIVES("obj 0x%p x0 %f y0 %f", "obj 0x%p x1 %f y1 %f", appendQuadratic,
                         "obj 0x%p xm %f ym %f x1 %f y1 %f", "obj 0x%p xm %f ym %f xn %f yn %f x1 %f y1 %f")

NATIVE(void, setFillMode)(JNIEnv* jni, jobject obj, jint mode) {
    FRAME(setFillMode, "obj 0x%p mode 0x%x", static_cast<void*>(rec), mode);
    ops(rec)->setFillMode(env, rec->engine, mode == eoFill ? QV_FILL_EVENODD : QV_FILL_NONZERO);
    FINISH(setFillMode);
}

NATIVE(void, getAlphaBox)(JNIEnv* jni, jobject obj, jintArray box) {
    FRAME(getAlphaBox, "obj 0x%p", static_cast<void*>(rec));
    if (!box || jni->GetArrayLength(box) < 4) {
        env->setError(env, qvPRError, 41);
        LEAVE(env, JNAME(getAlphaBox) "_3", "Array length too short");
        return;
    }
    jint out[4];
    ops(rec)->getAlphaBox(env, rec->engine, out);
    if (LEAVE(env, JNAME(getAlphaBox) "_4", "getAlphaBox failed"))
        return;
    jni->SetIntArrayRegion(box, 0, 4, out);
    DONE(JNAME(getAlphaBox) "_2");
}

NATIVE(void, setOutputArea)(JNIEnv* jni, jobject obj, jfloat x0, jfloat y0, jint w, jint h) {
    FRAME(setOutputArea, "obj 0x%p x0 %f y0 %f w %d h %d", static_cast<void*>(rec), (double)x0,
          (double)y0, w, h);
    ops(rec)->setOutputArea(env, rec->engine, x0, y0, w, h);
    FINISH(setOutputArea);
}

NATIVE(jint, getTileState)(JNIEnv* jni, jobject obj) {
    FRAME_OR(-1, getTileState, "obj 0x%p", static_cast<void*>(rec));
    jint state = ops(rec)->getTileState(env, rec->engine);
    if (LEAVE(env, JNAME(getTileState) "_3", "getTileState failed"))
        return -1;
    TRACE("Exit", JNAME(getTileState) "_2_64", "%sreturn 0x%x", "", state);
    return state;
}

// The alpha of the current tile written into the array's elements, copied back.
void writeAlpha8(JNIEnv* jni, nativeRecord* rec, doeEnv* env, jbyteArray alpha, jint xs, jint ys, jint off) {
    if (!alpha)
        return env->setError(env, qvPRError, 43);
    jbyte* elements = jni->GetByteArrayElements(alpha, nullptr);
    if (!elements)
        return;   // OutOfMemoryError pending
    ops(rec)->writeAlpha8(env, rec->engine, elements, jni->GetArrayLength(alpha), xs, ys, off);
    jni->ReleaseByteArrayElements(alpha, elements, 0);
}

void writeAlpha16(JNIEnv* jni, nativeRecord* rec, doeEnv* env, jcharArray alpha, jint xs, jint ys, jint off) {
    if (!alpha)
        return env->setError(env, qvPRError, 43);
    jchar* elements = jni->GetCharArrayElements(alpha, nullptr);
    if (!elements)
        return;
    ops(rec)->writeAlpha16(env, rec->engine, reinterpret_cast<int16_t*>(elements), jni->GetArrayLength(alpha), xs, ys, off);
    jni->ReleaseCharArrayElements(alpha, elements, 0);
}

NATIVE(void, writeAlpha8)(JNIEnv* jni, jobject obj, jbyteArray alpha, jint xstride, jint ystride, jint pix0offset) {
    FRAME(writeAlpha8, "obj 0x%p xstride 0x%x ystride 0x%x pix0offset %d ", static_cast<void*>(rec),
          xstride, ystride, pix0offset);
    ::writeAlpha8(jni, rec, env, alpha, xstride, ystride, pix0offset);
    FINISH(writeAlpha8, "bad alpha dest");
}

NATIVE(void, writeAlpha16)(JNIEnv* jni, jobject obj, jcharArray alpha, jint xstride, jint ystride, jint pix0offset) {
    FRAME(writeAlpha16, "obj 0x%p xstride 0x%x ystride 0x%x pix0offset %d ", static_cast<void*>(rec),
          xstride, ystride, pix0offset);
    ::writeAlpha16(jni, rec, env, alpha, xstride, ystride, pix0offset);
    FINISH(writeAlpha16, "bad alpha dest");
}

NATIVE(void, nextTile)(JNIEnv* jni, jobject obj) {
    FRAME(nextTile, "obj 0x%p", static_cast<void*>(rec));
    ops(rec)->nextTile(env, rec->engine);
    FINISH(nextTile);
}

NATIVE(void, reset)(JNIEnv* jni, jobject obj) {
    FRAME(reset, "obj 0x%p", static_cast<void*>(rec));
    ops(rec)->reset(env, rec->engine);
    FINISH(reset);
}

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
    rasTrace_init("Pathon");
    return 0x00010002;
}

// The sites fit the class's span of trace points.
static_assert(POINTS + 1 + __COUNTER__ <= QV_POINTS_FILLER_END, "trace points");
