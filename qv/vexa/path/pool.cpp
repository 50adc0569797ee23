// Item pools. A block is word 0 naming its pool, then the item; while the block is free the
// item's first word links the free list.
#include "pool.h"

#include <cmath>
#include <cstring>

struct qvPoolBlock {
    qvPool* pool;
    qvPoolBlock* next;     // the item's first word while free
};

namespace {
int users;

qvPoolBlock* newBlock(doeEnv* env, qvPool* pool) {
    auto* b = static_cast<qvPoolBlock*>(doeMem_malloc(env, pool->blockSize));
    if (b)
        b->pool = pool;
    return b;
}

void freeBlocks(doeEnv* env, qvPool* pool) {
    while (qvPoolBlock* b = pool->freeList) {
        pool->freeList = b->next;
        doeMem_free(env, b);
        pool->owned--;
    }
}
}  // namespace

qvPool* qvPool_create(doeEnv* env, const char* name, int32_t itemSize, int32_t minKeep, float factor) {
    bool pending = doeEnv_failed(env);
    auto* pool = static_cast<qvPool*>(doeObject_alloc(env, sizeof(qvPool)));
    if (!pool)
        return nullptr;
    memset(pool, 0, sizeof *pool);
    size_t n = strlen(name) + 1;
    pool->name = static_cast<char*>(doeMem_malloc(env, n));
    if (pool->name)
        memcpy(pool->name, name, n);
    else
        env->setNoMemory(env);
    int32_t item = (itemSize + 3) & ~3;
    pool->blockSize = (item < 4 ? 4 : item) + 4;
    pool->minKeep = minKeep;
    pool->factor = factor;
    for (int i = 0; i < 10; i++)
        pool->history[i] = minKeep;
    pool->sum = 10 * minKeep;
    pool->sumSquares = 10 * minKeep * minKeep;
    for (int i = 0; i < minKeep && pool->name; i++) {
        qvPoolBlock* b = newBlock(env, pool);
        if (!b) {
            env->setNoMemory(env);
            break;
        }
        b->next = pool->freeList;
        pool->freeList = b;
        pool->owned++;
    }
    if (pending || doeEnv_failed(env)) {
        qvPool_destroy(env, pool);
        return nullptr;
    }
    return pool;
}

void* qvPool_alloc(doeEnv* env, qvPool* pool) {
    if (!pool->freeList) {
        qvPoolBlock* b = newBlock(env, pool);
        if (!b) {
            env->setNoMemory(env);
            return nullptr;
        }
        b->next = nullptr;
        pool->freeList = b;
        pool->owned++;
    }
    qvPoolBlock* b = pool->freeList;
    pool->freeList = b->next;
    pool->inUse++;
    if (pool->inUse > pool->peak)
        pool->peak = pool->inUse;
    return &b->next;
}

void qvPool_free(doeEnv* env, void* item) {
    auto* b = reinterpret_cast<qvPoolBlock*>(static_cast<char*>(item) - 4);
    qvPool* pool = b->pool;
    b->next = pool->freeList;
    pool->freeList = b;
    pool->inUse--;
}

void qvPool_endCycle(doeEnv* env, qvPool* pool) {
    int32_t old = pool->history[pool->historyIndex];
    pool->sum += pool->peak - old;
    pool->sumSquares += pool->peak * pool->peak - old * old;
    pool->history[pool->historyIndex] = pool->peak;
    pool->peak = 0;
    pool->historyIndex = (pool->historyIndex + 1) % 10;
    float mean = pool->sum / 10.0f;
    float variance = (pool->sumSquares + 10 * mean * mean - 2 * mean * pool->sum) / 9;
    if (variance < 0)
        variance = 0;
    int32_t target = static_cast<int32_t>(ceilf(mean + pool->factor * sqrtf(variance)));
    if (target < pool->minKeep)
        target = pool->minKeep;
    // Only free blocks are trimmed: blocks still in use stay owned.
    while (pool->owned > target && pool->freeList) {
        qvPoolBlock* b = pool->freeList;
        pool->freeList = b->next;
        doeMem_free(env, b);
        pool->owned--;
    }
}

void qvPool_destroy(doeEnv* env, qvPool* pool) {
    if (!pool)
        return;
    freeBlocks(env, pool);
    doeMem_free(env, pool->name);
    doeMem_free(env, pool);
}

void qvPool_staticInitialize(doeEnv* env) { users++; }
void qvPool_staticFinalize(doeEnv* env) { users--; }
