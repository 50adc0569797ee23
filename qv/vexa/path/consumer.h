// Path consumers: the interface a path travels through (begin a path, subpaths of lines
// and curves, end the path), and the consumer that hands every call to a Java object.
#pragma once

#include "doe.h"

struct qvPathConsumer;
struct qvFastPathProducer;

struct qvPathConsumerClass {
    doeClass base;
    void (*beginPath)(doeEnv* env, qvPathConsumer* c);
    void (*beginSubpath)(doeEnv* env, qvPathConsumer* c, float x0, float y0);
    void (*appendLine)(doeEnv* env, qvPathConsumer* c, float x1, float y1);
    void (*appendQuadratic)(doeEnv* env, qvPathConsumer* c, float xm, float ym, float x1, float y1);
    void (*appendCubic)(doeEnv* env, qvPathConsumer* c, float xm, float ym, float xn, float yn,
                        float x1, float y1);
    void (*closedSubpath)(doeEnv* env, qvPathConsumer* c);
    void (*endPath)(doeEnv* env, qvPathConsumer* c);
    void (*useProxy)(doeEnv* env, qvPathConsumer* c, qvFastPathProducer* producer);
};

struct qvPathConsumer {
    const qvPathConsumerClass* cls;
};

// A fast path producer stands for a whole path held elsewhere (the path store's replay
// object): slots 6 getBox and 7 sendTo.
struct qvFastPathProducerClass {
    doeClass base;
    void (*getBox)(doeEnv* env, qvFastPathProducer* p, float* box);
    void (*sendTo)(doeEnv* env, qvFastPathProducer* p, qvPathConsumer* c);
};

struct qvFastPathProducer {
    const qvFastPathProducerClass* cls;
};

extern const qvPathConsumerClass qvPathConsumer_class;

void qvPathConsumer_init(doeEnv* env, qvPathConsumer* c);
void qvPathConsumer_copyInit(doeEnv* env, qvPathConsumer* c, const qvPathConsumer* src);
const char* qvPathConsumer_typeName();
doeObject* qvPathConsumer_copy(doeEnv* env, doeObject* obj);
// The default bodies of the consumer slots: they do nothing.
void qvPathConsumer_beginPath(doeEnv*, qvPathConsumer*);
void qvPathConsumer_beginSubpath(doeEnv*, qvPathConsumer*, float, float);
void qvPathConsumer_appendLine(doeEnv*, qvPathConsumer*, float, float);
void qvPathConsumer_appendQuadratic(doeEnv*, qvPathConsumer*, float, float, float, float);
void qvPathConsumer_appendCubic(doeEnv*, qvPathConsumer*, float, float, float, float, float, float);
void qvPathConsumer_closedSubpath(doeEnv*, qvPathConsumer*);
void qvPathConsumer_endPath(doeEnv*, qvPathConsumer*);
void qvPathConsumer_useProxy(doeEnv*, qvPathConsumer*, qvFastPathProducer*);

// useProxy of the engines: outside a path the producer's path is sent to c at once; inside
// one the call is out of order.
void qvPathConsumer_replayProxy(doeEnv* env, qvPathConsumer* c, int inPath, qvFastPathProducer* producer);

// The consumer slots of qvPathConsumer_class, for subclasses to repeat.
#define QV_PATH_CONSUMER_DEFAULT_SLOTS                                                    \
    qvPathConsumer_beginPath, qvPathConsumer_beginSubpath, qvPathConsumer_appendLine,     \
        qvPathConsumer_appendQuadratic, qvPathConsumer_appendCubic,                        \
        qvPathConsumer_closedSubpath, qvPathConsumer_endPath, qvPathConsumer_useProxy

// Calls through a consumer's class record.
namespace qvpc {
inline void beginPath(doeEnv* e, qvPathConsumer* c) { c->cls->beginPath(e, c); }
inline void beginSubpath(doeEnv* e, qvPathConsumer* c, float x, float y) { c->cls->beginSubpath(e, c, x, y); }
inline void appendLine(doeEnv* e, qvPathConsumer* c, float x, float y) { c->cls->appendLine(e, c, x, y); }
inline void appendQuadratic(doeEnv* e, qvPathConsumer* c, float xm, float ym, float x1, float y1) {
    c->cls->appendQuadratic(e, c, xm, ym, x1, y1);
}
inline void appendCubic(doeEnv* e, qvPathConsumer* c, float xm, float ym, float xn, float yn,
                        float x1, float y1) {
    c->cls->appendCubic(e, c, xm, ym, xn, yn, x1, y1);
}
inline void closedSubpath(doeEnv* e, qvPathConsumer* c) { c->cls->closedSubpath(e, c); }
inline void endPath(doeEnv* e, qvPathConsumer* c) { c->cls->endPath(e, c); }
inline void useProxy(doeEnv* e, qvPathConsumer* c, qvFastPathProducer* p) { c->cls->useProxy(e, c, p); }
// A segment of degree n (1 line, 2 quadratic, 3 cubic) given by its n points after the
// current one.
void appendSegment(doeEnv* e, qvPathConsumer* c, int n, const float* pts);
}  // namespace qvpc

// ---------------------------------------------------------------------------------------
// CJPathConsumer: forwards to a Java object implementing pellam/qv/path/PathConsumer.

struct CJPathConsumerClass {
    qvPathConsumerClass base;
    void (*setJPathConsumer)(doeEnv* env, qvPathConsumer* c, jobject consumer);
};

struct CJPathConsumer {
    const CJPathConsumerClass* cls;
    jobject jconsumer;   // global reference
};

extern const CJPathConsumerClass CJPathConsumer_class;

CJPathConsumer* CJPathConsumer_create(doeEnv* env, jobject jconsumer);
void CJPathConsumer_setJPathConsumer(doeEnv* env, qvPathConsumer* c, jobject consumer);
void CJPathConsumer_staticInitialize(doeEnv* env);
void CJPathConsumer_staticFinalize(doeEnv* env);
