// The consumer that hands every call on to a Java pellam/qv/path/PathConsumer.
#include "consumer.h"

namespace {

enum Method { BEGIN_PATH, BEGIN_SUBPATH, APPEND_LINE, APPEND_QUADRATIC, APPEND_CUBIC,
              CLOSED_SUBPATH, END_PATH, USE_PROXY, METHOD_COUNT };

struct MethodSpec {
    const char* name;
    const char* signature;
};
const MethodSpec kMethods[METHOD_COUNT] = {
    {"beginPath", "()V"},
    {"beginSubpath", "(FF)V"},
    {"appendLine", "(FF)V"},
    {"appendQuadratic", "(FFFF)V"},
    {"appendCubic", "(FFFFFF)V"},
    {"closedSubpath", "()V"},
    {"endPath", "()V"},
    {"useProxy", "(Lpellam/qv/path/FastPathProducer;)V"},
};

// Written by each class initialiser; never cleared.
jmethodID methodIds[METHOD_COUNT];

inline CJPathConsumer* self(qvPathConsumer* c) { return reinterpret_cast<CJPathConsumer*>(c); }

// Calls one void method of the Java consumer. A method that could not be looked up refuses
// the call with the operation's "unexpected" code; an exception left by the Java method
// stops the engine and reaches the Java caller unchanged.
template <class... Args>
void forward(doeEnv* env, qvPathConsumer* c, Method m, Args... args) {
    jmethodID id = methodIds[m];
    if (!id) {
        env->setError(env, qvPathError, m + 1);
        return;
    }
    JNIEnv* jni = env->jni;
    jni->CallVoidMethod(self(c)->jconsumer, id, static_cast<double>(args)...);
    if (jni->ExceptionCheck())
        env->setError(env, doeJavaPendingError, 1);
}

// Varargs promote float to double: the JNI call reads each (F) argument as a double.
void beginPath(doeEnv* env, qvPathConsumer* c) { forward(env, c, BEGIN_PATH); }
void beginSubpath(doeEnv* env, qvPathConsumer* c, float x0, float y0) {
    forward(env, c, BEGIN_SUBPATH, x0, y0);
}
void appendLine(doeEnv* env, qvPathConsumer* c, float x1, float y1) {
    forward(env, c, APPEND_LINE, x1, y1);
}
void appendQuadratic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float x1, float y1) {
    forward(env, c, APPEND_QUADRATIC, xm, ym, x1, y1);
}
void appendCubic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float xn, float yn, float x1,
                 float y1) {
    forward(env, c, APPEND_CUBIC, xm, ym, xn, yn, x1, y1);
}
void closedSubpath(doeEnv* env, qvPathConsumer* c) { forward(env, c, CLOSED_SUBPATH); }
void endPath(doeEnv* env, qvPathConsumer* c) { forward(env, c, END_PATH); }

// A stored path cannot be handed to a Java consumer as a producer.
void useProxy(doeEnv* env, qvPathConsumer* c, qvFastPathProducer*) {
    env->setError(env, qvPathError, 8);
}

const char* typeName() { return "CJPathConsumer"; }
doeObject* copy(doeEnv* env, doeObject* obj) { return obj; }

void cleanup(doeEnv* env, doeObject* obj) {
    qvPathConsumer_class.base.cleanup(env, obj);
    auto* c = reinterpret_cast<CJPathConsumer*>(obj);
    if (c->jconsumer) {
        env->jni->DeleteGlobalRef(c->jconsumer);
        c->jconsumer = nullptr;
    }
}

}  // namespace

const CJPathConsumerClass CJPathConsumer_class = {
    {{sizeof(CJPathConsumer), typeName, copy, cleanup, doeObject_enumOwned, doeObject_hook},
     beginPath, beginSubpath, appendLine, appendQuadratic, appendCubic, closedSubpath, endPath,
     useProxy},
    CJPathConsumer_setJPathConsumer,
};

void CJPathConsumer_setJPathConsumer(doeEnv* env, qvPathConsumer* c, jobject consumer) {
    JNIEnv* jni = env->jni;
    CJPathConsumer* cj = self(c);
    if (cj->jconsumer)
        jni->DeleteGlobalRef(cj->jconsumer);
    cj->jconsumer = consumer ? jni->NewGlobalRef(consumer) : nullptr;
}

CJPathConsumer* CJPathConsumer_create(doeEnv* env, jobject jconsumer) {
    auto* c = static_cast<CJPathConsumer*>(doeObject_alloc(env, sizeof(CJPathConsumer)));
    if (!c)
        return nullptr;
    qvPathConsumer_init(env, reinterpret_cast<qvPathConsumer*>(c));
    c->cls = &CJPathConsumer_class;
    c->jconsumer = nullptr;
    if (doeEnv_failed(env)) {
        doeMem_free(env, c);
        return nullptr;
    }
    c->jconsumer = jconsumer ? env->jni->NewGlobalRef(jconsumer) : nullptr;
    return c;
}

void CJPathConsumer_staticInitialize(doeEnv* env) {
    JNIEnv* jni = env->jni;
    // A missing interface or method raises no error here: the class initialiser goes on, and a
    // later call through a missing method is refused then. The Java error of the failed lookup
    // is cleared so that the natives do not go on with it pending.
    jclass cls = jni->FindClass("pellam/qv/path/PathConsumer");
    if (!cls) {
        jni->ExceptionClear();
        return;
    }
    for (int m = 0; m < METHOD_COUNT; m++) {
        jmethodID id = jni->GetMethodID(cls, kMethods[m].name, kMethods[m].signature);
        if (!id) {
            jni->ExceptionClear();
            break;
        }
        methodIds[m] = id;
    }
    jni->DeleteLocalRef(cls);
}

void CJPathConsumer_staticFinalize(doeEnv* env) {}
