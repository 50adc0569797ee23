// qvPool: fixed-size blocks recycled through a free list, trimmed once per path to the
// recent peak plus a spread.
#pragma once

#include "doe.h"

struct qvPoolBlock;

struct qvPool {
    char* name;
    int32_t blockSize;        // item size rounded up to 4, plus the 4-byte header
    int32_t minKeep;
    float factor;
    qvPoolBlock* freeList;
    int32_t inUse;
    int32_t peak;
    int32_t owned;
    int32_t sum;
    int32_t sumSquares;
    int32_t historyIndex;
    int32_t history[10];
};
static_assert(sizeof(void*) != 4 || sizeof(qvPool) == 84, "qvPool layout");

qvPool* qvPool_create(doeEnv* env, const char* name, int32_t itemSize, int32_t minKeep, float factor);
void* qvPool_alloc(doeEnv* env, qvPool* pool);
void qvPool_free(doeEnv* env, void* item);
void qvPool_endCycle(doeEnv* env, qvPool* pool);
void qvPool_destroy(doeEnv* env, qvPool* pool);
void qvPool_staticInitialize(doeEnv* env);
void qvPool_staticFinalize(doeEnv* env);
