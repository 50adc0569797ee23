// qvPathStorage: a compact path recorder (opcode bytes, coordinate floats and, optionally,
// ints) used by the stroker and the dasher as their working buffer.
#pragma once

#include "consumer.h"

enum qvPathOp : uint8_t {
    QVOP_BEGIN_PATH = 0,
    QVOP_BEGIN_SUBPATH = 2,
    QVOP_LINE = 3,
    QVOP_QUADRATIC = 4,
    QVOP_CUBIC = 5,
    QVOP_END_OPEN = 6,
    QVOP_END_CLOSED = 7,
    QVOP_END_PATH = 8,
};

// sendTo mask bits.
enum {
    QVSEND_PATH = 1,          // beginPath and endPath
    QVSEND_SUBPATH = 2,       // beginSubpath
    QVSEND_SEGMENTS = 4,      // lines, quadratics, cubics
    QVSEND_CLOSE = 8,         // closedSubpath (opcode 7)
};

struct qvPathStorage;

struct qvPathStorageClass {
    qvPathConsumerClass base;
    void (*sendTo)(doeEnv* env, qvPathStorage* s, qvPathConsumer* c, int mask);
    void (*appendInt)(doeEnv* env, qvPathStorage* s, int32_t value);
    void (*appendInt2)(doeEnv* env, qvPathStorage* s, int32_t first, int32_t second);
    const uint8_t* (*getOps)(doeEnv* env, qvPathStorage* s);
    const float* (*getCoords)(doeEnv* env, qvPathStorage* s);
    const int32_t* (*getInts)(doeEnv* env, qvPathStorage* s);
    void (*reset)(doeEnv* env, qvPathStorage* s);
};

struct qvPathStorage {
    const qvPathStorageClass* cls;
    int32_t withInts;
    int32_t inPath;
    int32_t inSubpath;
    int32_t closePending;
    uint8_t* ops;
    int32_t opCount, opCapacity;
    float* coords;
    int32_t coordCount, coordCapacity;
    int32_t* ints;
    int32_t intCount, intCapacity;
};

extern const qvPathStorageClass qvPathStorage_class;

// Returns the storage even when an array could not be allocated (the error is pending);
// NULL only when the object itself could not be.
qvPathStorage* qvPathStorage_create(doeEnv* env, int withInts);

namespace qvps {
inline void sendTo(doeEnv* e, qvPathStorage* s, qvPathConsumer* c, int mask) { s->cls->sendTo(e, s, c, mask); }
inline void appendInt(doeEnv* e, qvPathStorage* s, int32_t v) { s->cls->appendInt(e, s, v); }
inline void appendInt2(doeEnv* e, qvPathStorage* s, int32_t a, int32_t b) { s->cls->appendInt2(e, s, a, b); }
inline void reset(doeEnv* e, qvPathStorage* s) { s->cls->reset(e, s); }
inline qvPathConsumer* consumer(qvPathStorage* s) { return reinterpret_cast<qvPathConsumer*>(s); }
}  // namespace qvps
