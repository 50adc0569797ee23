// PathStore: a path consumer that records the path as a list of items from pools, keeps the
// bounding box of every point and replays the path through its fast path producer. The base
// of the filler.
#pragma once

#include "consumer.h"
#include "pool.h"

struct PathStore;
struct PathStoreItem;

struct PathStoreItemClass {
    doeClass base;
    void (*sendTo)(doeEnv* env, PathStoreItem* item, qvPathConsumer* c);
    // Unlinks nothing itself: returns the item's block to its pool and yields the next item.
    PathStoreItem* (*release)(doeEnv* env, PathStoreItem* item);
};

struct PathStoreItem {
    const PathStoreItemClass* cls;
    PathStoreItem* next;
    float xy[6];             // as many coordinates as the kind has
};

struct PathStore_FPP {
    const qvFastPathProducerClass* cls;
    PathStore* store;
};

enum { PATHSTORE_POOLS = 5 };

struct PathStoreClass {
    qvPathConsumerClass base;
    PathStore_FPP* (*getFastPathProducer)(doeEnv* env, PathStore* store);
    void (*reset)(doeEnv* env, PathStore* store);
};

struct PathStore {
    const PathStoreClass* cls;
    int32_t inPath;
    int32_t inSubpath;
    int32_t pathDone;
    PathStoreItem* first;
    PathStoreItem* last;
    float xMin, yMin, xMax, yMax;
    qvFastPathProducer* proxy;
    PathStore_FPP* producer;
    qvPool* pools[PATHSTORE_POOLS];   // beginSubpath, appendLine, appendQuadratic, appendCubic, closedSubpath
};
static_assert(sizeof(void*) != 4 || sizeof(PathStore) == 68, "PathStore layout");

extern const PathStoreClass PathStore_class;
extern const qvFastPathProducerClass PathStore_FPP_class;

PathStore* PathStore_create(doeEnv* env);
// Initialises a store (or a subclass instance) in place; the subclass sets its class after.
void PathStore_init(doeEnv* env, PathStore* store);
void PathStore_reset(doeEnv* env, PathStore* store);
void PathStore_cleanup(doeEnv* env, doeObject* obj);
void PathStore_enumOwned(doeEnv* env, doeObject* obj, doeVisitor* visitor);
void PathStore_staticInitialize(doeEnv* env);
void PathStore_staticFinalize(doeEnv* env);
