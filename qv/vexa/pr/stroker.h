// qvPathStroker: a path consumer that sends its output consumer the outline of the stroke
// of every subpath, computed in pen space with integer angles.
#pragma once

#include "consumer.h"
#include "pathstorage.h"

enum { QV_CAP_ROUND = 1, QV_CAP_SQUARE = 2, QV_CAP_BUTT = 3 };
enum { QV_CORNER_ROUND = 1, QV_CORNER_BEVEL = 4, QV_CORNER_MITER = 5 };

struct qvPathStroker;

struct qvPathStrokerClass {
    qvPathConsumerClass base;
    void (*setPenDiameter)(doeEnv* env, qvPathStroker* s, float d);
    void (*setPenT4)(doeEnv* env, qvPathStroker* s, const float* t4);
    void (*setPenFitting)(doeEnv* env, qvPathStroker* s, float unit, int32_t minDiameter);
    void (*setCaps)(doeEnv* env, qvPathStroker* s, int32_t caps);
    void (*setCorners)(doeEnv* env, qvPathStroker* s, int32_t corners, float miterLimit);
    void (*setOutputT6)(doeEnv* env, qvPathStroker* s, const float* t6);
    void (*setOutputConsumer)(doeEnv* env, qvPathStroker* s, qvPathConsumer* output);
    void (*reset)(doeEnv* env, qvPathStroker* s);
};

struct qvPathStroker {
    const qvPathStrokerClass* cls;
    int32_t inPath;
    float penRadius;
    int32_t caps;
    int32_t corners;
    float miterLimit;
    float fitUnitHalf;
    int32_t fitMinDiameter;
    int32_t fitting;
    float penT4[4];
    int32_t penT4Identity;
    float outputT6[6];
    qvPathConsumer* output;
    float userToPen[4];
    int32_t userToPenIdentity;
    float penToDevice[6];
    int32_t penToDeviceIdentity;
    int32_t inSubpath;
    int32_t closed;
    float startX, startY;
    float lastX, lastY;
    qvPathStorage* storage;
};

extern const qvPathStrokerClass qvPathStroker_class;

qvPathStroker* PathStroker_create(doeEnv* env, qvPathConsumer* output);
void PathStroker_staticInitialize(doeEnv* env);
void PathStroker_staticFinalize(doeEnv* env);
