// PathStore: the recorded path, its box, and its replay.
#include "pathstore.h"

#include <initializer_list>

namespace {

enum Kind { SUBPATH, LINE, QUADRATIC, CUBIC, CLOSE };
const int kCoords[] = {2, 2, 4, 6, 0};
const int32_t kItemSize[] = {16, 16, 24, 32, 8};
const char* const kPoolName[] = {"beginSubpath pool", "appendLine pool", "appendQuadratic pool",
                                 "appendCubic pool", "closedSubpath pool"};

int users;

inline PathStore* self(qvPathConsumer* c) { return reinterpret_cast<PathStore*>(c); }

// Items.
const char* itemTypeNames[] = {"PathStoreItem_beginSubpath", "PathStoreItem_appendLine",
                               "PathStoreItem_appendQuadratic", "PathStoreItem_appendCubic",
                               "PathStoreItem_closedSubpath"};

template <Kind K>
const char* itemTypeName() { return itemTypeNames[K]; }

template <Kind K>
void itemSendTo(doeEnv* env, PathStoreItem* item, qvPathConsumer* c) {
    const float* p = item->xy;
    switch (K) {
    case SUBPATH: qvpc::beginSubpath(env, c, p[0], p[1]); break;
    case LINE: qvpc::appendLine(env, c, p[0], p[1]); break;
    case QUADRATIC: qvpc::appendQuadratic(env, c, p[0], p[1], p[2], p[3]); break;
    case CUBIC: qvpc::appendCubic(env, c, p[0], p[1], p[2], p[3], p[4], p[5]); break;
    case CLOSE: qvpc::closedSubpath(env, c); break;
    }
}

PathStoreItem* itemRelease(doeEnv* env, PathStoreItem* item) {
    PathStoreItem* next = item->next;
    qvPool_free(env, item);
    return next;
}

void itemEnumOwned(doeEnv* env, doeObject* obj, doeVisitor* visitor) {
    doeVisit(env, visitor, reinterpret_cast<PathStoreItem*>(obj)->next);
    doeObject_enumOwned(env, obj, visitor);
}

template <Kind K>
constexpr PathStoreItemClass itemClass() {
    return {{kItemSize[K], itemTypeName<K>, doeObject_copy, doeObject_cleanup, itemEnumOwned,
             doeObject_hook},
            itemSendTo<K>, itemRelease};
}

const PathStoreItemClass kItemClasses[] = {itemClass<SUBPATH>(), itemClass<LINE>(),
                                           itemClass<QUADRATIC>(), itemClass<CUBIC>(),
                                           itemClass<CLOSE>()};

void grow(PathStore* s, float x, float y) {
    if (s->xMin > x) s->xMin = x;
    if (s->yMin > y) s->yMin = y;
    if (s->xMax < x) s->xMax = x;
    if (s->yMax < y) s->yMax = y;
}

void append(doeEnv* env, PathStore* s, Kind kind, std::initializer_list<float> xy) {
    auto* item = static_cast<PathStoreItem*>(qvPool_alloc(env, s->pools[kind]));
    if (!item)
        return;
    item->cls = &kItemClasses[kind];
    item->next = nullptr;
    int i = 0;
    for (float v : xy)
        item->xy[i++] = v;
    for (int k = 0; k + 1 < kCoords[kind]; k += 2)
        grow(s, item->xy[k], item->xy[k + 1]);
    if (!s->last)
        s->first = item;
    else
        s->last->next = item;
    s->last = item;
}

// Consumer operations.
void beginPath(doeEnv* env, qvPathConsumer* c) {
    PathStore* s = self(c);
    if (s->inPath || s->pathDone)
        return env->setError(env, qvPathError, 1);
    s->inPath = 1;
}

void beginSubpath(doeEnv* env, qvPathConsumer* c, float x0, float y0) {
    PathStore* s = self(c);
    if (!s->inPath)
        return env->setError(env, qvPathError, 2);
    s->inSubpath = 1;
    append(env, s, SUBPATH, {x0, y0});
}

void appendLine(doeEnv* env, qvPathConsumer* c, float x1, float y1) {
    PathStore* s = self(c);
    if (!s->inSubpath)
        return env->setError(env, qvPathError, 3);
    append(env, s, LINE, {x1, y1});
}

void appendQuadratic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float x1, float y1) {
    PathStore* s = self(c);
    if (!s->inSubpath)
        return env->setError(env, qvPathError, 4);
    append(env, s, QUADRATIC, {xm, ym, x1, y1});
}

void appendCubic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float xn, float yn, float x1,
                 float y1) {
    PathStore* s = self(c);
    if (!s->inSubpath)
        return env->setError(env, qvPathError, 5);
    append(env, s, CUBIC, {xm, ym, xn, yn, x1, y1});
}

void closedSubpath(doeEnv* env, qvPathConsumer* c) {
    PathStore* s = self(c);
    if (!s->inSubpath)
        return env->setError(env, qvPathError, 6);
    append(env, s, CLOSE, {});
}

void endPath(doeEnv* env, qvPathConsumer* c) {
    PathStore* s = self(c);
    if (!s->inPath)
        return env->setError(env, qvPathError, 7);
    s->inSubpath = s->inPath = 0;
    s->pathDone = 1;
}

void useProxy(doeEnv* env, qvPathConsumer* c, qvFastPathProducer* p) {
    PathStore* s = self(c);
    if (s->inPath || s->pathDone)
        return env->setError(env, qvPathError, 8);
    s->proxy = p;
    s->pathDone = 1;
}

PathStore_FPP* getFastPathProducer(doeEnv*, PathStore* s) { return s->producer; }

const char* typeName() { return "PathStore"; }
doeObject* copy(doeEnv*, doeObject* obj) { return obj; }

// The producer.
void fppGetBox(doeEnv* env, qvFastPathProducer* p, float* box) {
    PathStore* s = reinterpret_cast<PathStore_FPP*>(p)->store;
    if (!s->pathDone)
        return env->setError(env, qvPathError, 9);
    if (s->proxy)
        return s->proxy->cls->getBox(env, s->proxy, box);
    box[0] = s->xMin, box[1] = s->yMin, box[2] = s->xMax, box[3] = s->yMax;
}

void fppSendTo(doeEnv* env, qvFastPathProducer* p, qvPathConsumer* c) {
    PathStore* s = reinterpret_cast<PathStore_FPP*>(p)->store;
    if (!s->pathDone)
        return env->setError(env, qvPathError, 10);
    if (!c)
        return env->setError(env, qvPathError, 12);
    if (s->proxy)
        return s->proxy->cls->sendTo(env, s->proxy, c);
    qvpc::beginPath(env, c);
    for (PathStoreItem* it = s->first; it && !doeEnv_failed(env); it = it->next)
        it->cls->sendTo(env, it, c);
    if (!doeEnv_failed(env))
        qvpc::endPath(env, c);
}

const char* fppTypeName() { return "PathStore_FPP"; }

}  // namespace

const qvFastPathProducerClass PathStore_FPP_class = {
    {sizeof(PathStore_FPP), fppTypeName, doeObject_copy, doeObject_cleanup, doeObject_enumOwned,
     doeObject_hook},
    fppGetBox, fppSendTo,
};

const PathStoreClass PathStore_class = {
    {{sizeof(PathStore), typeName, copy, PathStore_cleanup, PathStore_enumOwned, doeObject_hook},
     beginPath, beginSubpath, appendLine, appendQuadratic, appendCubic, closedSubpath, endPath,
     useProxy},
    getFastPathProducer, PathStore_reset,
};

void PathStore_enumOwned(doeEnv* env, doeObject* obj, doeVisitor* visitor) {
    auto* s = reinterpret_cast<PathStore*>(obj);
    doeVisit(env, visitor, s->first);
    doeVisit(env, visitor, s->proxy);
    doeVisit(env, visitor, s->producer);
    qvPathConsumer_class.base.enumOwned(env, obj, visitor);
}

void PathStore_reset(doeEnv* env, PathStore* s) {
    s->inPath = s->inSubpath = s->pathDone = 0;
    s->xMin = s->yMin = 1e20f;
    s->xMax = s->yMax = -1e20f;
    for (PathStoreItem* it = s->first; it;)
        it = it->cls->release(env, it);
    s->first = s->last = nullptr;
    s->proxy = nullptr;
    for (qvPool* pool : s->pools)
        if (pool)
            qvPool_endCycle(env, pool);
}

void PathStore_cleanup(doeEnv* env, doeObject* obj) {
    auto* s = reinterpret_cast<PathStore*>(obj);
    PathStore_reset(env, s);
    doeObject_destroy(env, s->producer);
    s->producer = nullptr;
    for (qvPool*& pool : s->pools) {
        qvPool_destroy(env, pool);
        pool = nullptr;
    }
    qvPathConsumer_class.base.cleanup(env, obj);
}

void PathStore_init(doeEnv* env, PathStore* s) {
    qvPathConsumer_init(env, reinterpret_cast<qvPathConsumer*>(s));
    s->inPath = s->inSubpath = s->pathDone = 0;
    s->first = s->last = nullptr;
    s->proxy = nullptr;
    s->producer = static_cast<PathStore_FPP*>(doeMem_malloc(env, sizeof(PathStore_FPP)));
    for (qvPool*& pool : s->pools)
        pool = nullptr;
    if (!s->producer) {
        env->setNoMemory(env);
        return;
    }
    s->producer->cls = &PathStore_FPP_class;
    s->producer->store = s;
    for (int k = 0; k < PATHSTORE_POOLS && !doeEnv_failed(env); k++)
        s->pools[k] = qvPool_create(env, kPoolName[k], kItemSize[k], 0, 1.0f);
    PathStore_reset(env, s);
}

PathStore* PathStore_create(doeEnv* env) {
    auto* s = static_cast<PathStore*>(doeObject_alloc(env, sizeof(PathStore)));
    if (!s)
        return nullptr;
    PathStore_init(env, s);
    s->cls = &PathStore_class;
    if (doeEnv_failed(env)) {
        PathStore_cleanup(env, reinterpret_cast<doeObject*>(s));
        doeMem_free(env, s);
        return nullptr;
    }
    return s;
}

void PathStore_staticInitialize(doeEnv* env) {
    if (users++ == 0)
        qvPool_staticInitialize(env);
}

void PathStore_staticFinalize(doeEnv* env) {
    if (users > 0 && --users == 0)
        qvPool_staticFinalize(env);
}
