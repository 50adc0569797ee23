// qvPathDasher: a path consumer that cuts the path into the dashes of a pattern and sends
// each dash to its output consumer as an open subpath.
#pragma once

#include "consumer.h"
#include "pathstorage.h"

struct qvPathDasher;

struct qvPathDasherClass {
    qvPathConsumerClass base;
    void (*setDash)(doeEnv* env, qvPathDasher* d, const float* dash, int32_t count, float offset);
    void (*setDashT4)(doeEnv* env, qvPathDasher* d, const float* t4);
    void (*setOutputT6)(doeEnv* env, qvPathDasher* d, const float* t6);
    void (*setOutputConsumer)(doeEnv* env, qvPathDasher* d, qvPathConsumer* output);
    void (*reset)(doeEnv* env, qvPathDasher* d);
};

struct qvPathDasher {
    const qvPathDasherClass* cls;
    int32_t inPath;
    int32_t dashCapacity;
    float* dash;
    int32_t dashCount;
    float dashOffset;
    float minDash;
    float dashT4[4];
    int32_t dashT4Identity;
    float outputT6[6];
    int32_t outputT6Identity;
    qvPathConsumer* output;
    float userToDash[4];
    int32_t userToDashIdentity;
    float dashToDevice[6];
    int32_t dashToDeviceIdentity;
    int32_t startIndex;
    float startRemaining;
    int32_t startOn;
    int32_t startZero;
    int32_t inSubpath;
    int32_t index;
    float remaining;
    int32_t on;
    int32_t zeroElement;
    float startX, startY;
    float lastX, lastY;
    int32_t closed;
    int32_t dashOpen;
    int32_t holdingFirst;
    qvPathStorage* firstDash;
};
static_assert(sizeof(void*) != 4 || sizeof(qvPathDasher) == 196, "qvPathDasher layout");

extern const qvPathDasherClass qvPathDasher_class;

qvPathDasher* PathDasher_create(doeEnv* env, qvPathConsumer* output);
void PathDasher_staticInitialize(doeEnv* env);
void PathDasher_staticFinalize(doeEnv* env);
