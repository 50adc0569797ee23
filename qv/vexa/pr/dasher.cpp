// The dasher: measures every segment in dash space, cuts it where the pattern's elements
// end, and holds each subpath's first dash back until the subpath ends.
#include "dasher.h"

#include "affine.h"
#include "angles.h"
#include "arcs.h"

#include <cmath>
#include <cstring>

namespace {

// Halvings of one curve before a piece is measured by its control polygon: a bound on the
// work of the curves that never pass the length tests.
constexpr int kMaxHalvings = 20;

inline qvPathDasher* self(qvPathConsumer* c) { return reinterpret_cast<qvPathDasher*>(c); }
inline qvPathConsumer* held(qvPathDasher* d) { return qvps::consumer(d->firstDash); }
inline bool dashing(const qvPathDasher* d) { return d->dashCount > 0; }

// ---------------------------------------------------------------------------------------
// Settings.

void setDashPattern(doeEnv* env, qvPathDasher* d, const float* dash, int32_t count, float offset) {
    if (!dash || count <= 0) {
        d->dashCount = 0, d->dashOffset = offset, d->minDash = 0;
        return;
    }
    if (count > d->dashCapacity) {
        void* p = doeMem_realloc(env, d->dash, sizeof(float) * static_cast<size_t>(count));
        if (!p)
            return env->setNoMemory(env);
        d->dash = static_cast<float*>(p);
        d->dashCapacity = count;
    }
    d->dashCount = count;
    d->dashOffset = offset;
    d->minDash = 0;
    for (int i = 0; i < count; i++) {
        d->dash[i] = dash[i];
        if (dash[i] > 0 && (d->minDash == 0 || dash[i] < d->minDash))
            d->minDash = dash[i];
    }
}

void setDash(doeEnv* env, qvPathDasher* d, const float* dash, int32_t count, float offset) {
    if (d->inPath)
        return env->setError(env, qvPRError, 9);
    if (!(offset >= 0) || count < 0)
        return env->setError(env, qvPRError, 35);
    if (count > 0 && dash) {
        float sum = 0;
        for (int i = 0; i < count; i++) {
            if (!(dash[i] >= 0))
                return env->setError(env, qvPRError, 35);
            sum += dash[i];
        }
        if (sum == 0)
            return env->setError(env, qvPRError, 35);
    }
    setDashPattern(env, d, dash, count, offset);
}

void setDashT4(doeEnv* env, qvPathDasher* d, const float* t4) {
    if (d->inPath)
        return env->setError(env, qvPRError, 10);
    if (!t4) {
        affine_setIdentityT4(d->dashT4);
        d->dashT4Identity = 1;
        return;
    }
    if (affine_isSingularT4(t4))
        return env->setError(env, qvPRError, 37);
    affine_copyT4(d->dashT4, t4);
    d->dashT4Identity = affine_isIdentityT4(t4);
}

void setOutputT6(doeEnv* env, qvPathDasher* d, const float* t6) {
    if (d->inPath)
        return env->setError(env, qvPRError, 20);
    if (!t6) {
        affine_setIdentityT6(d->outputT6);
        d->outputT6Identity = 1;
        return;
    }
    if (affine_isSingularT6(t6))
        return env->setError(env, qvPRError, 40);
    affine_copyT6(d->outputT6, t6);
    d->outputT6Identity = affine_isIdentityT6(t6);
}

void setOutputConsumer(doeEnv* env, qvPathDasher* d, qvPathConsumer* output) {
    if (d->inPath)
        return env->setError(env, qvPRError, 19);
    d->output = output;
}

void reset(doeEnv* env, qvPathDasher* d) {
    d->inPath = 0;
    d->dashCount = 0;
    affine_setIdentityT4(d->dashT4);
    d->dashT4Identity = 1;
    affine_setIdentityT6(d->outputT6);
    d->outputT6Identity = 1;
}

// ---------------------------------------------------------------------------------------
// The state at the start of every subpath.

void prepareTransforms(qvPathDasher* d) {
    if (d->dashT4Identity) {
        affine_setIdentityT4(d->userToDash);
        d->userToDashIdentity = 1;
        affine_copyT6(d->dashToDevice, d->outputT6);
        d->dashToDeviceIdentity = d->outputT6Identity;
        return;
    }
    affine_setIdentityT4(d->userToDash);
    affine_invertT4(d->userToDash, d->dashT4);
    d->userToDashIdentity = 0;
    float m[4];
    affine_multiplyT4(m, d->dashT4, d->outputT6);
    affine_joinT6(d->dashToDevice, m, d->outputT6 + 4);
    d->dashToDeviceIdentity = 0;
}

// The offset reduced to less than one period of the pattern (the on state flips with every
// element, so an odd count repeats after two passes): the walk below then takes at most
// one period, whatever the offset.
float reducedOffset(const qvPathDasher* d) {
    float sum = 0;
    for (int i = 0; i < d->dashCount; i++)
        sum += d->dash[i];
    float period = d->dashCount % 2 ? 2 * sum : sum;
    float off = d->dashOffset;
    if (off >= period && period > 0 && std::isfinite(off))
        off = fmodf(off, period);
    return std::isfinite(off) ? off : 0;
}

void prepareStartState(qvPathDasher* d) {
    float off = reducedOffset(d);
    int index = 0;
    int on = 1;
    if (off > 0 && d->dash[0] <= off) {
        do {
            off -= d->dash[index];
            index = (index + 1) % d->dashCount;
            on = !on;
        } while (d->dash[index] <= off);
    }
    d->startIndex = index;
    d->startRemaining = d->dash[index] - off;
    d->startOn = on;
    d->startZero = d->dash[index] == 0;
}

// ---------------------------------------------------------------------------------------
// Pieces: one flat line or curve of degree n with n + 1 points in dash space.

void emitPiece(doeEnv* env, qvPathDasher* d, int n, float* pts, bool continues) {
    qvPathConsumer* target = d->holdingFirst ? held(d) : d->output;
    if (!d->dashToDeviceIdentity) {
        if (d->dashOpen)
            affine_transformPointsT6(d->dashToDevice, pts + 2, n);
        else
            affine_transformPointsT6(d->dashToDevice, pts, n + 1);
    }
    if (!d->dashOpen) {
        qvpc::beginSubpath(env, target, pts[0], pts[1]);
        if (doeEnv_failed(env))
            return;
    }
    qvpc::appendSegment(env, target, n, pts + 2);
    if (doeEnv_failed(env))
        return;
    d->holdingFirst = d->holdingFirst && continues;
    d->dashOpen = continues;
}

// D0 = P0, then the forward differences of the control points.
void differences(float* dd, const float* pts, int n) {
    memcpy(dd, pts, sizeof(float) * 2 * (n + 1));
    for (int k = 1; k <= n; k++)
        for (int i = n; i >= k; i--) {
            dd[2 * i] = dd[2 * i] - dd[2 * i - 2];
            dd[2 * i + 1] = dd[2 * i + 1] - dd[2 * i - 1];
        }
}

void pointAt(float* out, int n, const float* dd, float t) {
    for (int c = 0; c < 2; c++) {
        const float* q = dd + c;
        if (n == 1) {
            out[c] = q[0] + t * q[2];
        } else if (n == 2) {
            float t2 = t * t;
            out[c] = q[0] + 2 * t * q[2] + t2 * q[4];
        } else {
            float t2 = t * t;
            float t3 = t2 * t;
            out[c] = q[0] + 3 * (t * q[2] + t2 * q[4]) + t3 * q[6];
        }
    }
}

// dt times the derivative's direction at t, as the Bezier handles of a part need it.
void handle(float* out, int n, const float* dd, float t, float dt) {
    for (int c = 0; c < 2; c++) {
        const float* q = dd + c;
        if (n == 2) {
            out[c] = dt * (q[2] + t * q[4]);
        } else {
            float t2 = t * t;
            out[c] = dt * (q[2] + 2 * t * q[4] + t2 * q[6]);
        }
    }
}

// The part of the curve from t to t + dt, as n + 1 control points.
void subCurve(float* out, int n, const float* dd, float t, float dt) {
    float t1 = t + dt;
    pointAt(out, n, dd, t);
    pointAt(out + 2 * n, n, dd, t1);
    if (n == 1)
        return;
    float h[2];
    handle(h, n, dd, t, dt);
    out[2] = out[0] + h[0], out[3] = out[1] + h[1];
    if (n == 3) {
        handle(h, n, dd, t1, dt);
        out[4] = out[6] - h[0], out[5] = out[7] - h[1];
    }
}

void nextElement(qvPathDasher* d) {
    d->index = (d->index + 1) % d->dashCount;
    d->remaining = d->dash[d->index];
    d->on = !d->on;
    d->zeroElement = d->remaining == 0;
}

void dropTail(qvPathDasher* d) { d->dashOpen = d->holdingFirst = 0; }

// Ends the elements that end inside the piece; s is the length used so far.
void cutPiece(doeEnv* env, qvPathDasher* d, int n, const float* dd, float len, float minParam,
              float* t, float* s) {
    float part[8];
    while (d->remaining <= len - *s && !doeEnv_failed(env)) {
        float dt = d->remaining / len;
        if (d->on) {
            if (dt > minParam) {
                subCurve(part, n, dd, *t, dt);
                emitPiece(env, d, n, part, false);
            } else if (d->zeroElement) {
                pointAt(part, n, dd, *t);
                pointAt(part + 2, n, dd, *t + minParam);
                emitPiece(env, d, 1, part, false);
            } else {
                dropTail(d);
            }
        }
        // An element too short to move the length on any more: the rest of the piece
        // cannot be measured in it.
        if (d->remaining > 0 && *s + d->remaining == *s)
            break;
        *t += dt;
        *s += d->remaining;
        nextElement(d);
    }
}

void dashPiece(doeEnv* env, qvPathDasher* d, int n, float* pts, float len) {
    if (len == 0 || !std::isfinite(len))
        return;
    if (len < d->remaining) {
        if (d->on)
            emitPiece(env, d, n, pts, true);
        d->remaining -= len;
        return;
    }
    float minParam = d->minDash * 0.01f / len;
    float t = 0, s = 0;
    float dd[8];
    differences(dd, pts, n);
    cutPiece(env, d, n, dd, len, minParam, &t, &s);
    if (doeEnv_failed(env) || !(s < len))
        return;
    if (d->on) {
        float r = 1.0f - t;
        if (r > minParam) {
            float part[8];
            subCurve(part, n, dd, t, r);
            emitPiece(env, d, n, part, true);
        } else {
            dropTail(d);
        }
    }
    d->remaining -= len - s;
}

void dashLine(doeEnv* env, qvPathDasher* d, float x0, float y0, float x1, float y1) {
    float pts[4] = {x0, y0, x1, y1};
    dashPiece(env, d, 1, pts, angles_length(x1 - x0, y1 - y0));
}

// ---------------------------------------------------------------------------------------
// Curves: halved until their length is well estimated from the control polygon.

bool cubicLength(const float* diff, const float* len, float minDash, float* length) {
    float chord = angles_length(diff[0] + diff[2] + diff[4], diff[1] + diff[3] + diff[5]);
    float polygon = len[0] + len[1] + len[2];
    if (polygon - chord > 0.008f * chord)
        return false;
    float l = (chord + polygon) * 0.5f;
    if (fabsf(l - 1.5f * (len[0] + len[2])) > 0.104f)
        return false;
    *length = l;
    if (l <= minDash)
        return true;
    return fabsf(1.5f * (len[0] - len[2]) / l * (1 - minDash / l)) <= 0.08f;
}

bool quadraticLength(const float* diff, const float* len, float minDash, float* length) {
    float chord = angles_length(diff[0] + diff[2], diff[1] + diff[3]);
    float polygon = len[0] + len[1];
    if (polygon - chord > 0.008f * chord)
        return false;
    float l = (2 * chord + polygon) / 3;
    if (fabsf(l - polygon) > 0.104f)
        return false;
    *length = l;
    if (l <= minDash)
        return true;
    return fabsf((len[0] - len[1]) / l * (1 - minDash / l)) <= 0.08f;
}

void dashCubic(doeEnv* env, qvPathDasher* d, float* p, int depth) {
    float diff[6], len[3], length;
    if (!arcs_isFinite(p, 8))
        return dashLine(env, d, p[0], p[1], p[6], p[7]);
    if (arcs_fixCubicEnds(diff, len, p, d->minDash * 0.001f))
        return dashLine(env, d, p[0], p[1], p[6], p[7]);
    if (cubicLength(diff, len, d->minDash, &length))
        return dashPiece(env, d, 3, p, length);
    if (depth >= kMaxHalvings)
        return dashPiece(env, d, 3, p, len[0] + len[1] + len[2]);
    float left[8], right[8];
    arcs_splitCubic(p, left, right);
    dashCubic(env, d, left, depth + 1);
    if (!doeEnv_failed(env))
        dashCubic(env, d, right, depth + 1);
}

void dashQuadratic(doeEnv* env, qvPathDasher* d, float* p, int depth) {
    float diff[4], len[2], length;
    if (!arcs_isFinite(p, 6))
        return dashLine(env, d, p[0], p[1], p[4], p[5]);
    if (arcs_isQuadraticDegenerate(diff, len, p, d->minDash * 0.001f))
        return dashLine(env, d, p[0], p[1], p[4], p[5]);
    if (quadraticLength(diff, len, d->minDash, &length))
        return dashPiece(env, d, 2, p, length);
    if (depth >= kMaxHalvings)
        return dashPiece(env, d, 2, p, len[0] + len[1]);
    float left[6], right[6];
    arcs_splitQuadratic(p, left, right);
    dashQuadratic(env, d, left, depth + 1);
    if (!doeEnv_failed(env))
        dashQuadratic(env, d, right, depth + 1);
}

void finishSubpath(doeEnv* env, qvPathDasher* d) {
    bool reopen = d->closed && (d->lastX != d->startX || d->lastY != d->startY);
    if (!dashing(d)) {
        if (reopen)
            qvpc::appendLine(env, d->output, d->startX, d->startY);
        return;
    }
    if (reopen)
        dashLine(env, d, d->lastX, d->lastY, d->startX, d->startY);
    if (doeEnv_failed(env))
        return;
    int mask = QVSEND_SEGMENTS | QVSEND_CLOSE;
    if (d->closed && d->holdingFirst)
        qvpc::closedSubpath(env, held(d));
    qvpc::endPath(env, held(d));
    if (doeEnv_failed(env))
        return;
    if (!(!d->holdingFirst && d->closed && d->dashOpen))
        mask |= QVSEND_SUBPATH;
    qvps::sendTo(env, d->firstDash, d->output, mask);
    if (!doeEnv_failed(env))
        qvps::reset(env, d->firstDash);
}

// ---------------------------------------------------------------------------------------
// Consumer operations.

// Maps n points from user space to dash space (dashing) or to device space (pass-through).
void mapIn(qvPathDasher* d, float* pts, int n) {
    if (dashing(d)) {
        if (!d->userToDashIdentity)
            affine_transformPointsT4(d->userToDash, pts, n);
    } else if (!d->outputT6Identity) {
        affine_transformPointsT6(d->outputT6, pts, n);
    }
}

void beginPath(doeEnv* env, qvPathConsumer* c) {
    qvPathDasher* d = self(c);
    if (d->inPath)
        return env->setError(env, qvPathError, 1);
    d->inPath = 1;
    d->inSubpath = 0;
    prepareTransforms(d);
    if (dashing(d))
        prepareStartState(d);
    qvpc::beginPath(env, d->output);
}

void beginSubpath(doeEnv* env, qvPathConsumer* c, float x0, float y0) {
    qvPathDasher* d = self(c);
    if (!d->inPath)
        return env->setError(env, qvPathError, 2);
    if (d->inSubpath) {
        finishSubpath(env, d);
        if (doeEnv_failed(env))
            return;
    } else {
        d->inSubpath = 1;
    }
    float p[2] = {x0, y0};
    mapIn(d, p, 1);
    d->startX = d->lastX = p[0];
    d->startY = d->lastY = p[1];
    d->closed = 0;
    if (!dashing(d))
        return qvpc::beginSubpath(env, d->output, p[0], p[1]);
    d->index = d->startIndex;
    d->remaining = d->startRemaining;
    d->on = d->startOn;
    d->zeroElement = d->startZero;
    d->dashOpen = 0;
    d->holdingFirst = d->on;
    qvpc::beginPath(env, held(d));
}

// One segment of degree n given by its n points after the current one.
void segment(doeEnv* env, qvPathDasher* d, int n, const float* xy, int code) {
    if (!d->inSubpath)
        return env->setError(env, qvPathError, code);
    float p[8] = {d->lastX, d->lastY};
    memcpy(p + 2, xy, sizeof(float) * 2 * n);
    mapIn(d, p + 2, n);
    d->lastX = p[2 * n], d->lastY = p[2 * n + 1];
    if (!dashing(d))
        return qvpc::appendSegment(env, d->output, n, p + 2);
    switch (n) {
    case 1:
        return dashPiece(env, d, 1, p, angles_length(p[2] - p[0], p[3] - p[1]));
    case 2:
        return dashQuadratic(env, d, p, 0);
    default:
        return dashCubic(env, d, p, 0);
    }
}

void appendLine(doeEnv* env, qvPathConsumer* c, float x1, float y1) {
    float xy[2] = {x1, y1};
    segment(env, self(c), 1, xy, 3);
}

void appendQuadratic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float x1, float y1) {
    float xy[4] = {xm, ym, x1, y1};
    segment(env, self(c), 2, xy, 4);
}

void appendCubic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float xn, float yn, float x1,
                 float y1) {
    float xy[6] = {xm, ym, xn, yn, x1, y1};
    segment(env, self(c), 3, xy, 5);
}

void closedSubpath(doeEnv* env, qvPathConsumer* c) {
    qvPathDasher* d = self(c);
    if (!d->inSubpath)
        return env->setError(env, qvPathError, 6);
    d->closed = 1;
    if (!dashing(d))
        qvpc::closedSubpath(env, d->output);
}

void endPath(doeEnv* env, qvPathConsumer* c) {
    qvPathDasher* d = self(c);
    if (!d->inPath)
        return env->setError(env, qvPathError, 7);
    if (d->inSubpath) {
        finishSubpath(env, d);
        if (doeEnv_failed(env))
            return;
    }
    d->inSubpath = 0;
    d->inPath = 0;
    qvpc::endPath(env, d->output);
}

void useProxy(doeEnv* env, qvPathConsumer* c, qvFastPathProducer* producer) {
    qvPathConsumer_replayProxy(env, c, self(c)->inPath, producer);
}

// ---------------------------------------------------------------------------------------
// Object slots.

const char* typeName() { return "qvPathDasher"; }

doeObject* copy(doeEnv* env, doeObject* obj) {
    auto* src = reinterpret_cast<qvPathDasher*>(obj);
    auto* d = static_cast<qvPathDasher*>(doeObject_alloc(env, sizeof(qvPathDasher)));
    if (!d)
        return nullptr;
    *d = *src;
    d->dash = static_cast<float*>(doeMem_malloc(env, sizeof(float) * src->dashCapacity));
    auto* storage = reinterpret_cast<doeObject*>(src->firstDash);
    d->firstDash = d->dash ? reinterpret_cast<qvPathStorage*>(storage->cls->copy(env, storage)) : nullptr;
    if (!d->dash || !d->firstDash) {
        if (!doeEnv_failed(env))
            env->setNoMemory(env);
        doeMem_free(env, d->dash);
        doeMem_free(env, d);
        return nullptr;
    }
    memcpy(d->dash, src->dash, sizeof(float) * src->dashCapacity);
    return reinterpret_cast<doeObject*>(d);
}

void cleanup(doeEnv* env, doeObject* obj) {
    auto* d = reinterpret_cast<qvPathDasher*>(obj);
    doeObject_destroy(env, d->firstDash);
    d->firstDash = nullptr;
    doeMem_free(env, d->dash);
    d->dash = nullptr;
    qvPathConsumer_class.base.cleanup(env, obj);
}

void enumOwned(doeEnv* env, doeObject* obj, doeVisitor* visitor) {
    auto* d = reinterpret_cast<qvPathDasher*>(obj);
    doeVisit(env, visitor, d->output);
    doeVisit(env, visitor, d->firstDash);
    qvPathConsumer_class.base.enumOwned(env, obj, visitor);
}

}  // namespace

const qvPathDasherClass qvPathDasher_class = {
    {{sizeof(qvPathDasher), typeName, copy, cleanup, enumOwned, doeObject_hook},
     beginPath, beginSubpath, appendLine, appendQuadratic, appendCubic, closedSubpath, endPath,
     useProxy},
    setDash, setDashT4, setOutputT6, setOutputConsumer, reset,
};

qvPathDasher* PathDasher_create(doeEnv* env, qvPathConsumer* output) {
    auto* d = static_cast<qvPathDasher*>(doeObject_alloc(env, sizeof(qvPathDasher)));
    if (!d)
        return nullptr;
    memset(d, 0, sizeof *d);
    qvPathConsumer_init(env, reinterpret_cast<qvPathConsumer*>(d));
    d->cls = &qvPathDasher_class;
    d->dashCapacity = 20;
    d->dash = static_cast<float*>(doeMem_malloc(env, sizeof(float) * 20));
    affine_setIdentityT4(d->dashT4);
    d->dashT4Identity = 1;
    affine_setIdentityT6(d->outputT6);
    d->outputT6Identity = 1;
    d->output = output;
    if (d->dash)
        d->firstDash = qvPathStorage_create(env, 0);
    else
        env->setNoMemory(env);
    if (doeEnv_failed(env)) {
        doeObject_destroy(env, d);
        return nullptr;
    }
    return d;
}

void PathDasher_staticInitialize(doeEnv* env) {}
void PathDasher_staticFinalize(doeEnv* env) {}
