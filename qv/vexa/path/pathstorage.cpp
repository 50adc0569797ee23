// qvPathStorage: three flat arrays grown geometrically up to a step and linearly after it,
// shrunk back at reset.
#include "pathstorage.h"

#include <cstring>
#include <initializer_list>
#include <type_traits>

namespace {

enum { OPS0 = 32, COORDS0 = 128, INTS0 = 64, OPS_STEP = 128, COORDS_STEP = 512, INTS_STEP = 256 };

inline qvPathStorage* self(qvPathConsumer* c) { return reinterpret_cast<qvPathStorage*>(c); }

// Grows one array to hold count + need elements; false after setNoMemory.
template <class T>
bool growArray(doeEnv* env, T*& array, int32_t count, int32_t& capacity, int32_t need, int32_t step) {
    if (count + need <= capacity)
        return true;
    int32_t cap = capacity;
    while (count + need > cap)
        cap = cap < step ? cap * 2 : cap + step;
    void* p = doeMem_realloc(env, array, static_cast<size_t>(cap) * sizeof(T));
    if (!p) {
        env->setNoMemory(env);
        return false;
    }
    array = static_cast<T*>(p);
    capacity = cap;
    return true;
}

bool ensure(doeEnv* env, qvPathStorage* s, int ops, int coords, int ints) {
    if (!growArray(env, s->ops, s->opCount, s->opCapacity, ops, OPS_STEP))
        return false;
    if (!growArray(env, s->coords, s->coordCount, s->coordCapacity, coords, COORDS_STEP))
        return false;
    if (s->withInts && !growArray(env, s->ints, s->intCount, s->intCapacity, ints, INTS_STEP))
        return false;
    return true;
}

// Writes one opcode and its coordinates after making room for them and for the ints the
// operation will append.
void put(doeEnv* env, qvPathStorage* s, uint8_t op, int ints, std::initializer_list<float> xy) {
    if (!ensure(env, s, 1, static_cast<int>(xy.size()), ints))
        return;
    s->ops[s->opCount++] = op;
    for (float v : xy)
        s->coords[s->coordCount++] = v;
}

void endSubpath(doeEnv* env, qvPathStorage* s) {
    put(env, s, s->closePending ? QVOP_END_CLOSED : QVOP_END_OPEN, 0, {});
}

void beginPath(doeEnv* env, qvPathConsumer* c) {
    qvPathStorage* s = self(c);
    s->inPath = 1;
    put(env, s, QVOP_BEGIN_PATH, 0, {});
}

void beginSubpath(doeEnv* env, qvPathConsumer* c, float x0, float y0) {
    qvPathStorage* s = self(c);
    if (s->inSubpath) {
        endSubpath(env, s);
        if (doeEnv_failed(env))
            return;
    } else {
        s->inSubpath = 1;
    }
    put(env, s, QVOP_BEGIN_SUBPATH, 0, {x0, y0});
    s->closePending = 0;
}

void appendLine(doeEnv* env, qvPathConsumer* c, float x1, float y1) {
    put(env, self(c), QVOP_LINE, 1, {x1, y1});
}

void appendQuadratic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float x1, float y1) {
    put(env, self(c), QVOP_QUADRATIC, 2, {xm, ym, x1, y1});
}

void appendCubic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float xn, float yn, float x1,
                 float y1) {
    put(env, self(c), QVOP_CUBIC, 2, {xm, ym, xn, yn, x1, y1});
}

void closedSubpath(doeEnv* env, qvPathConsumer* c) { self(c)->closePending = 1; }

void endPath(doeEnv* env, qvPathConsumer* c) {
    qvPathStorage* s = self(c);
    if (s->inSubpath) {
        endSubpath(env, s);
        if (doeEnv_failed(env))
            return;
    }
    put(env, s, QVOP_END_PATH, 0, {});
    if (doeEnv_failed(env))
        return;
    s->inSubpath = 0;
    s->inPath = 0;
}

void useProxy(doeEnv* env, qvPathConsumer* c, qvFastPathProducer*) {
    if (self(c)->inPath)
        env->setError(env, qvPathError, 8);
}

void sendTo(doeEnv* env, qvPathStorage* s, qvPathConsumer* out, int mask) {
    const float* p = s->coords;
    for (int i = 0; i < s->opCount && !doeEnv_failed(env); i++) {
        switch (s->ops[i]) {
        case QVOP_BEGIN_PATH:
            if (mask & QVSEND_PATH)
                qvpc::beginPath(env, out);
            break;
        case QVOP_BEGIN_SUBPATH:
            if (mask & QVSEND_SUBPATH)
                qvpc::beginSubpath(env, out, p[0], p[1]);
            p += 2;
            break;
        case QVOP_LINE:
        case QVOP_QUADRATIC:
        case QVOP_CUBIC: {
            int n = s->ops[i] - QVOP_LINE + 1;
            if (mask & QVSEND_SEGMENTS)
                qvpc::appendSegment(env, out, n, p);
            p += 2 * n;
            break;
        }
        case QVOP_END_CLOSED:
            if (mask & QVSEND_CLOSE)
                qvpc::closedSubpath(env, out);
            break;
        case QVOP_END_PATH:
            if (mask & QVSEND_PATH)
                qvpc::endPath(env, out);
            return;
        default:
            break;
        }
    }
}

void appendInt(doeEnv* env, qvPathStorage* s, int32_t v) {
    if (s->withInts && s->intCount < s->intCapacity)
        s->ints[s->intCount++] = v;
}

void appendInt2(doeEnv* env, qvPathStorage* s, int32_t a, int32_t b) {
    appendInt(env, s, a);
    appendInt(env, s, b);
}

const uint8_t* getOps(doeEnv*, qvPathStorage* s) { return s->ops; }
const float* getCoords(doeEnv*, qvPathStorage* s) { return s->coords; }
const int32_t* getInts(doeEnv*, qvPathStorage* s) { return s->ints; }

// (Re)allocates the arrays at their initial capacities, emptied.
void allocateArrays(doeEnv* env, qvPathStorage* s) {
    s->opCount = s->coordCount = s->intCount = 0;
    auto shrink = [&](auto*& array, int32_t& capacity, int32_t cap0, size_t elem) {
        void* p = doeMem_realloc(env, array, cap0 * elem);
        if (!p) {
            if (!array)
                capacity = 0;
            env->setNoMemory(env);
            return;
        }
        array = static_cast<std::remove_reference_t<decltype(array)>>(p);
        capacity = cap0;
    };
    shrink(s->ops, s->opCapacity, OPS0, sizeof(uint8_t));
    shrink(s->coords, s->coordCapacity, COORDS0, sizeof(float));
    if (s->withInts)
        shrink(s->ints, s->intCapacity, INTS0, sizeof(int32_t));
}

void reset(doeEnv* env, qvPathStorage* s) {
    s->inPath = s->inSubpath = 0;
    allocateArrays(env, s);
}

const char* typeName() { return "qvPathStorage"; }

template <class T>
T* duplicate(doeEnv* env, const T* src, int32_t capacity, int32_t count) {
    if (!src)
        return nullptr;
    auto* p = static_cast<T*>(doeMem_malloc(env, static_cast<size_t>(capacity) * sizeof(T)));
    if (p)
        memcpy(p, src, static_cast<size_t>(count) * sizeof(T));
    return p;
}

void cleanup(doeEnv* env, doeObject* obj);

doeObject* copy(doeEnv* env, doeObject* obj) {
    auto* src = reinterpret_cast<qvPathStorage*>(obj);
    auto* s = static_cast<qvPathStorage*>(doeObject_alloc(env, sizeof(qvPathStorage)));
    if (!s)
        return nullptr;
    *s = *src;
    s->ops = duplicate(env, src->ops, src->opCapacity, src->opCount);
    s->coords = duplicate(env, src->coords, src->coordCapacity, src->coordCount);
    s->ints = duplicate(env, src->ints, src->intCapacity, src->intCount);
    if ((src->ops && !s->ops) || (src->coords && !s->coords) || (src->ints && !s->ints)) {
        env->setNoMemory(env);
        cleanup(env, reinterpret_cast<doeObject*>(s));
        doeMem_free(env, s);
        return nullptr;
    }
    return reinterpret_cast<doeObject*>(s);
}

void cleanup(doeEnv* env, doeObject* obj) {
    auto* s = reinterpret_cast<qvPathStorage*>(obj);
    doeMem_free(env, s->ops);
    doeMem_free(env, s->coords);
    doeMem_free(env, s->ints);
    s->ops = nullptr, s->coords = nullptr, s->ints = nullptr;
    s->opCapacity = s->coordCapacity = s->intCapacity = 0;
    s->opCount = s->coordCount = s->intCount = 0;
    qvPathConsumer_class.base.cleanup(env, obj);
}

}  // namespace

const qvPathStorageClass qvPathStorage_class = {
    {{sizeof(qvPathStorage), typeName, copy, cleanup, doeObject_enumOwned, doeObject_hook},
     beginPath, beginSubpath, appendLine, appendQuadratic, appendCubic, closedSubpath, endPath,
     useProxy},
    sendTo, appendInt, appendInt2, getOps, getCoords, getInts, reset,
};

qvPathStorage* qvPathStorage_create(doeEnv* env, int withInts) {
    auto* s = static_cast<qvPathStorage*>(doeObject_alloc(env, sizeof(qvPathStorage)));
    if (!s)
        return nullptr;
    memset(s, 0, sizeof *s);
    qvPathConsumer_init(env, qvps::consumer(s));
    s->cls = &qvPathStorage_class;
    s->withInts = withInts ? 1 : 0;
    allocateArrays(env, s);
    return s;
}
