// The path consumer base class: every consumer slot does nothing.
#include "consumer.h"

const char* qvPathConsumer_typeName() { return "PathConsumer"; }

doeObject* qvPathConsumer_copy(doeEnv* env, doeObject* obj) {
    auto* c = static_cast<qvPathConsumer*>(doeObject_alloc(env, sizeof(qvPathConsumer)));
    if (!c)
        return nullptr;
    qvPathConsumer_copyInit(env, c, reinterpret_cast<qvPathConsumer*>(obj));
    return reinterpret_cast<doeObject*>(c);
}

void qvPathConsumer_beginPath(doeEnv*, qvPathConsumer*) {}
void qvPathConsumer_beginSubpath(doeEnv*, qvPathConsumer*, float, float) {}
void qvPathConsumer_appendLine(doeEnv*, qvPathConsumer*, float, float) {}
void qvPathConsumer_appendQuadratic(doeEnv*, qvPathConsumer*, float, float, float, float) {}
void qvPathConsumer_appendCubic(doeEnv*, qvPathConsumer*, float, float, float, float, float, float) {}
void qvPathConsumer_closedSubpath(doeEnv*, qvPathConsumer*) {}
void qvPathConsumer_endPath(doeEnv*, qvPathConsumer*) {}
void qvPathConsumer_useProxy(doeEnv*, qvPathConsumer*, qvFastPathProducer*) {}

const qvPathConsumerClass qvPathConsumer_class = {
    {sizeof(qvPathConsumer), qvPathConsumer_typeName, qvPathConsumer_copy, doeObject_cleanup,
     doeObject_enumOwned, doeObject_hook},
    QV_PATH_CONSUMER_DEFAULT_SLOTS,
};

void qvPathConsumer_init(doeEnv* env, qvPathConsumer* c) {
    doeObject_init(env, reinterpret_cast<doeObject*>(c));
    c->cls = &qvPathConsumer_class;
}

void qvPathConsumer_copyInit(doeEnv* env, qvPathConsumer* c, const qvPathConsumer* src) {
    doeObject_copyInit(env, reinterpret_cast<doeObject*>(c), reinterpret_cast<const doeObject*>(src));
}

void qvpc::appendSegment(doeEnv* e, qvPathConsumer* c, int n, const float* p) {
    switch (n) {
    case 1:
        appendLine(e, c, p[0], p[1]);
        break;
    case 2:
        appendQuadratic(e, c, p[0], p[1], p[2], p[3]);
        break;
    default:
        appendCubic(e, c, p[0], p[1], p[2], p[3], p[4], p[5]);
        break;
    }
}

void qvPathConsumer_replayProxy(doeEnv* env, qvPathConsumer* c, int inPath, qvFastPathProducer* producer) {
    if (inPath)
        return env->setError(env, qvPathError, 8);
    producer->cls->sendTo(env, producer, c);
}
