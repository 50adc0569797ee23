// The stroker: records each subpath in pen space with the tangent angles of its segments,
// then sends the outline (offset curves on both sides, caps, corners) to its output.
#include "stroker.h"

#include "affine.h"
#include "angles.h"
#include "arcs.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kFlattenTolerance = 0.01f;
// Halvings of one curve before a piece is taken as it is: far beyond what finite
// coordinates need, and an end to the halving of non-finite ones.
constexpr int kMaxHalvings = 20;

inline qvPathStroker* self(qvPathConsumer* c) { return reinterpret_cast<qvPathStroker*>(c); }
inline qvPathConsumer* storageConsumer(qvPathStroker* s) { return qvps::consumer(s->storage); }
inline int norm(int a) { return a & (ANGLES_TURN - 1); }

// ---------------------------------------------------------------------------------------
// Settings.

void setDefaults(qvPathStroker* s) {
    s->inPath = 0;
    s->penRadius = 1.0f;
    s->caps = QV_CAP_ROUND;
    s->corners = QV_CORNER_ROUND;
    s->miterLimit = 0;
    s->fitUnitHalf = 0;
    s->fitMinDiameter = 0;
    s->fitting = 0;
    affine_setIdentityT4(s->penT4);
    s->penT4Identity = 1;
    affine_setIdentityT6(s->outputT6);
}

void setPenDiameter(doeEnv* env, qvPathStroker* s, float d) {
    if (s->inPath)
        return env->setError(env, qvPRError, 3);
    if (!(d >= 0))
        return env->setError(env, qvPRError, 28);
    s->penRadius = d * 0.5f;
}

void setPenT4(doeEnv* env, qvPathStroker* s, const float* t4) {
    if (s->inPath)
        return env->setError(env, qvPRError, 4);
    if (!t4) {
        affine_setIdentityT4(s->penT4);
        s->penT4Identity = 1;
        return;
    }
    if (affine_isSingularT4(t4))
        return env->setError(env, qvPRError, 30);
    affine_copyT4(s->penT4, t4);
    s->penT4Identity = affine_isIdentityT4(t4);
}

void setPenFitting(doeEnv* env, qvPathStroker* s, float unit, int32_t minDiameter) {
    if (unit < 0 || minDiameter < 0)
        return env->setError(env, qvPRError, 31);
    s->fitUnitHalf = unit * 0.5f;
    s->fitMinDiameter = minDiameter;
    s->fitting = unit > 0 && minDiameter > 0;
}

void setCaps(doeEnv* env, qvPathStroker* s, int32_t caps) {
    if (s->inPath)
        return env->setError(env, qvPRError, 7);
    if (caps < QV_CAP_ROUND || caps > QV_CAP_BUTT)
        return env->setError(env, qvPRError, 32);
    s->caps = caps;
}

void setCorners(doeEnv* env, qvPathStroker* s, int32_t corners, float limit) {
    if (s->inPath)
        return env->setError(env, qvPRError, 8);
    if (corners != QV_CORNER_ROUND && corners != QV_CORNER_BEVEL && corners != QV_CORNER_MITER)
        return env->setError(env, qvPRError, 33);
    if (corners == QV_CORNER_MITER && !(limit >= 1.0f))
        return env->setError(env, qvPRError, 34);
    s->corners = corners;
    s->miterLimit = limit;
}

void setOutputT6(doeEnv* env, qvPathStroker* s, const float* t6) {
    if (s->inPath)
        return env->setError(env, qvPRError, 20);
    if (!t6)
        return affine_setIdentityT6(s->outputT6);
    if (affine_isSingularT6(t6))
        return env->setError(env, qvPRError, 40);
    affine_copyT6(s->outputT6, t6);
}

void setOutputConsumer(doeEnv* env, qvPathStroker* s, qvPathConsumer* output) {
    if (s->inPath)
        return env->setError(env, qvPRError, 19);
    s->output = output;
}

void reset(doeEnv* env, qvPathStroker* s) {
    setDefaults(s);
    s->inSubpath = s->closed = 0;
    qvps::reset(env, s->storage);
}

// ---------------------------------------------------------------------------------------
// Transforms prepared at beginPath.

// Scales the device width and height of the pen to whole multiples of the fitting unit.
void fitPen(qvPathStroker* s, float* m) {
    float scale[2];
    for (int col = 0; col < 2; col++) {
        float x = m[col], y = m[col + 2];
        int a = angles_ofVector(y, x);
        float extent = (angles_cos(a) * x + angles_sin(a) * y) * s->penRadius;
        if (!(extent > 0)) {
            scale[col] = 1;   // a pen without extent has nothing to fit
            continue;
        }
        int n = static_cast<int>(extent / s->fitUnitHalf + 0.5f);
        if (n < 0)
            n = -n;
        if (n < s->fitMinDiameter)
            n = s->fitMinDiameter;
        scale[col] = n * s->fitUnitHalf / extent;
    }
    float diag[4] = {scale[0], 0, 0, scale[1]};
    float old[4];
    affine_copyT4(old, m);
    affine_multiplyT4(m, old, diag);
}

void prepare(qvPathStroker* s) {
    float m[4], tr[2];
    affine_splitT6(s->outputT6, m, tr);
    bool outIdentity = affine_isIdentityT6(s->outputT6);
    bool penTrivial = true;
    if (!s->penT4Identity) {
        float old[4];
        affine_copyT4(old, m);
        affine_multiplyT4(m, s->penT4, old);
        outIdentity = penTrivial = false;
    }
    if (s->fitting) {
        fitPen(s, m);
        outIdentity = penTrivial = false;
    }
    if (outIdentity || penTrivial) {
        affine_setIdentityT4(s->userToPen);
        s->userToPenIdentity = 1;
    } else {
        float inverse[4];
        affine_setIdentityT4(inverse);
        affine_invertT4(inverse, m);
        affine_multiplyT4(s->userToPen, s->outputT6, inverse);
        s->userToPenIdentity = 0;
    }
    if (outIdentity) {
        affine_setIdentityT6(s->penToDevice);
        s->penToDeviceIdentity = 1;
    } else {
        affine_joinT6(s->penToDevice, m, tr);
        s->penToDeviceIdentity = 0;
    }
}

void toPen(qvPathStroker* s, float* x, float* y) {
    if (!s->userToPenIdentity)
        affine_transformPointT4(s->userToPen, x, y);
}

// ---------------------------------------------------------------------------------------
// Output: points in pen space, mapped to device space when sent.

struct Pt {
    float x, y;
};

inline Pt offset(Pt p, float r, int a) { return {p.x + r * angles_cos(a), p.y + r * angles_sin(a)}; }

Pt device(qvPathStroker* s, Pt p) {
    if (!s->penToDeviceIdentity)
        affine_transformPointT6(s->penToDevice, &p.x, &p.y);
    return p;
}

void emitMove(doeEnv* env, qvPathStroker* s, Pt p) {
    p = device(s, p);
    qvpc::beginSubpath(env, s->output, p.x, p.y);
}

void emitLine(doeEnv* env, qvPathStroker* s, Pt p) {
    p = device(s, p);
    qvpc::appendLine(env, s->output, p.x, p.y);
}

void emitQuadratic(doeEnv* env, qvPathStroker* s, Pt c, Pt e) {
    c = device(s, c), e = device(s, e);
    qvpc::appendQuadratic(env, s->output, c.x, c.y, e.x, e.y);
}

void emitCubic(doeEnv* env, qvPathStroker* s, Pt c1, Pt c2, Pt e) {
    c1 = device(s, c1), c2 = device(s, c2), e = device(s, e);
    qvpc::appendCubic(env, s->output, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
}

void emitClose(doeEnv* env, qvPathStroker* s) { qvpc::closedSubpath(env, s->output); }

// ---------------------------------------------------------------------------------------
// Arcs, caps and corners.

// The cubic approximating the circular arc from angle a to angle b (at most a quarter
// turn): control-point angles a2, b2 and distance factor scale; false when there is no arc.
bool arcParams(int a, int b, float* scale, int* a2, int* b2) {
    int c = angles_diff(a, b);
    int h = ((c < 0 ? -c : c) + 1) / 2;
    if (h == 0) {
        *scale = 1, *a2 = a, *b2 = b;
        return false;
    }
    if (h > 512)
        h = 512;
    float ratio = (1.0f - angles_cosTable[h]) * 1.3333334f / angles_sinTable[h];
    int e = angles_atanTable[static_cast<int>(ratio * 1024 + 0.5f)];
    if (c >= 0)
        *a2 = a + e, *b2 = b - e;
    else
        *a2 = a - e, *b2 = b + e;
    *scale = 1 / angles_cos(e);
    return true;
}

void arc(doeEnv* env, qvPathStroker* s, int a, int b, Pt p) {
    if (a == b)
        return;
    float scale;
    int a2, b2;
    float r = s->penRadius;
    if (!arcParams(a, b, &scale, &a2, &b2))
        return emitLine(env, s, offset(p, r, b));
    float k = scale * r;
    emitCubic(env, s, offset(p, k, a2), offset(p, k, b2), offset(p, r, b));
}

// Called at P + r u(a + 1024); ends at P + r u(a + 3072).
void cap(doeEnv* env, qvPathStroker* s, int a, Pt p) {
    float r = s->penRadius;
    switch (s->caps) {
    case QV_CAP_ROUND:
        arc(env, s, norm(a + 1024), norm(a), p);
        if (!doeEnv_failed(env))
            arc(env, s, norm(a), norm(a + 3072), p);
        break;
    case QV_CAP_BUTT:
        emitLine(env, s, offset(p, r, a + 3072));
        break;
    default: {
        float q = r * 1.4142135f;
        emitLine(env, s, offset(p, q, a + 512));
        if (!doeEnv_failed(env))
            emitLine(env, s, offset(p, q, a + 3584));
        if (!doeEnv_failed(env))
            emitLine(env, s, offset(p, r, a + 3072));
        break;
    }
    }
}

// Called at J + r u(in + 1024).
void join(doeEnv* env, qvPathStroker* s, int in, int out, Pt j) {
    in = norm(in), out = norm(out);
    if (in == out)
        return;
    int nA = norm(in + 1024), nB = norm(out + 1024);
    int t = angles_diff(nA, nB);
    int at = t < 0 ? -t : t;
    float r = s->penRadius;
    if (at <= 46)
        return;
    if (t > 0) {
        emitLine(env, s, j);
        if (!doeEnv_failed(env))
            emitLine(env, s, offset(j, r, nB));
        return;
    }
    switch (s->corners) {
    case QV_CORNER_ROUND:
        if (at > 1024) {
            int mid = norm(nA + t / 2);
            arc(env, s, nA, mid, j);
            if (!doeEnv_failed(env))
                arc(env, s, mid, nB, j);
        } else {
            arc(env, s, nA, nB, j);
        }
        return;
    case QV_CORNER_MITER:
        if (at + 1 < 2048) {
            float m = 1 / angles_cos((at + 1) / 2);
            if (!(s->miterLimit < m)) {
                emitLine(env, s, offset(j, r * m, nA + t / 2));
                if (!doeEnv_failed(env))
                    emitLine(env, s, offset(j, r, nB));
                return;
            }
        }
        [[fallthrough]];
    default:
        emitLine(env, s, offset(j, r, nB));
        return;
    }
}

// ---------------------------------------------------------------------------------------
// The outline of one recorded subpath.

struct Segment {
    int n;              // 1 line, 2 quadratic, 3 cubic
    const float* p;     // start point, then the n points of the segment
    int first, last;    // tangent angles at the start and at the end
};

Pt point(const float* p, int i) { return {p[2 * i], p[2 * i + 1]}; }

void offsetQuadratic(doeEnv* env, qvPathStroker* s, Pt c, Pt e, int a, int b) {
    float r = s->penRadius;
    int i = (angles_dist(a, b) + 1) / 2;
    float k = (2.0f - angles_cosTable[i > 512 ? 512 : i]) * r;
    emitQuadratic(env, s, offset(c, k, a + angles_diff(a, b) / 2), offset(e, r, b));
}

void offsetCubic(doeEnv* env, qvPathStroker* s, Pt c1, Pt c2, Pt e, int a, int b) {
    float scale;
    int a2, b2;
    arcParams(a, b, &scale, &a2, &b2);
    float k = scale * s->penRadius;
    emitCubic(env, s, offset(c1, k, a2), offset(c2, k, b2), offset(e, s->penRadius, b));
}

void offsetSegment(doeEnv* env, qvPathStroker* s, const Segment& g, bool left) {
    float r = s->penRadius;
    int a = left ? norm(g.first + 1024) : norm(g.last + 3072);
    int b = left ? norm(g.last + 1024) : norm(g.first + 3072);
    Pt e = left ? point(g.p, g.n) : point(g.p, 0);
    switch (g.n) {
    case 1:
        emitLine(env, s, offset(e, r, left ? g.first + 1024 : g.first + 3072));
        break;
    case 2:
        offsetQuadratic(env, s, point(g.p, 1), e, a, b);
        break;
    default:
        if (left)
            offsetCubic(env, s, point(g.p, 1), point(g.p, 2), e, a, b);
        else
            offsetCubic(env, s, point(g.p, 2), point(g.p, 1), e, a, b);
        break;
    }
}

// Reads the segments of the recorded subpath; returns the opcode that ended it.
int readSegments(qvPathStroker* s, Segment* segs, int* count) {
    qvPathStorage* st = s->storage;
    const float* p = st->coords;
    const int32_t* ints = st->ints;
    *count = 0;
    for (int i = 2; i < st->opCount; i++) {
        int op = st->ops[i];
        if (op < QVOP_LINE || op > QVOP_CUBIC)
            return op;
        Segment& g = segs[(*count)++];
        g.n = op - QVOP_LINE + 1;
        g.p = p;
        g.first = *ints++;
        g.last = g.n == 1 ? g.first : *ints++;
        p += 2 * g.n;
    }
    return QVOP_END_OPEN;
}

void dot(doeEnv* env, qvPathStroker* s, Pt p0) {
    if (s->caps != QV_CAP_ROUND)
        return;
    emitMove(env, s, offset(p0, s->penRadius, 1024));
    if (!doeEnv_failed(env))
        cap(env, s, 0, p0);
    if (!doeEnv_failed(env))
        cap(env, s, 2048, p0);
    if (!doeEnv_failed(env))
        emitClose(env, s);
}

void strokeSegments(doeEnv* env, qvPathStroker* s, const Segment* segs, int count, bool closed) {
    float r = s->penRadius;
    Pt p0 = point(segs[0].p, 0);
    int first = segs[0].first, last = segs[count - 1].last;
    const Segment& lastSeg = segs[count - 1];
    Pt j = point(lastSeg.p, lastSeg.n);
    emitMove(env, s, offset(p0, r, first + 1024));
    for (int i = 0; i < count && !doeEnv_failed(env); i++) {
        offsetSegment(env, s, segs[i], true);
        if (i + 1 < count && !doeEnv_failed(env))
            join(env, s, segs[i].last, segs[i + 1].first, point(segs[i].p, segs[i].n));
    }
    if (doeEnv_failed(env))
        return;
    if (closed) {
        join(env, s, last, first, j);
        if (!doeEnv_failed(env))
            emitClose(env, s);
        if (!doeEnv_failed(env))
            emitMove(env, s, offset(j, r, last + 2048 + 1024));
    } else {
        cap(env, s, norm(last), j);
    }
    for (int i = count - 1; i >= 0 && !doeEnv_failed(env); i--) {
        offsetSegment(env, s, segs[i], false);
        if (i > 0 && !doeEnv_failed(env))
            join(env, s, segs[i].first + 2048, segs[i - 1].last + 2048, point(segs[i].p, 0));
    }
    if (doeEnv_failed(env))
        return;
    if (closed)
        join(env, s, first + 2048, last + 2048, p0);
    else
        cap(env, s, norm(first + 2048), p0);
    if (!doeEnv_failed(env))
        emitClose(env, s);
}

void strokeSubpath(doeEnv* env, qvPathStroker* s) {
    qvPathStorage* st = s->storage;
    if (st->opCount < 3 || st->ops[1] != QVOP_BEGIN_SUBPATH)
        return;
    Pt p0 = point(st->coords, 0);
    if (st->ops[2] == QVOP_END_OPEN || st->ops[2] == QVOP_END_CLOSED)
        return dot(env, s, p0);
    int maxSegs = st->opCount;
    auto* segs = static_cast<Segment*>(doeMem_malloc(env, sizeof(Segment) * maxSegs));
    if (!segs)
        return env->setNoMemory(env);
    int count;
    int end = readSegments(s, segs, &count);
    if (count > 0)
        strokeSegments(env, s, segs, count, end == QVOP_END_CLOSED);
    doeMem_free(env, segs);
}

// ---------------------------------------------------------------------------------------
// Recording: curves cut into pieces whose tangent turns little and evenly.

int direction(const float* d) { return angles_ofVector(d[1], d[0]); }

void recordLine(doeEnv* env, qvPathStroker* s, const float* from, const float* to) {
    qvpc::appendLine(env, storageConsumer(s), to[0], to[1]);
    if (!doeEnv_failed(env))
        qvps::appendInt(env, s->storage, angles_ofVector(to[1] - from[1], to[0] - from[0]));
}

bool withinDistance(float x, float y, int target, int limit) {
    return angles_dist(angles_ofVector(y, x), target) <= limit;
}

bool isCubicFlat(const float* d, int a0, int a2) {
    if (angles_dist(a0, a2) > 1024)
        return false;
    int mid = a0 + angles_diff(a0, a2) / 2;
    auto blend = [&](float w0, float w1, float w2, int i) { return w0 * d[i] + w1 * d[2 + i] + w2 * d[4 + i]; };
    return withinDistance(blend(0.25f, 0.5f, 0.25f, 0), blend(0.25f, 0.5f, 0.25f, 1), mid, 80) &&
           withinDistance(blend(0.5625f, 0.375f, 0.0625f, 0), blend(0.5625f, 0.375f, 0.0625f, 1),
                          a0 + angles_diff(a0, mid) / 2, 80) &&
           withinDistance(blend(0.0625f, 0.375f, 0.5625f, 0), blend(0.0625f, 0.375f, 0.5625f, 1),
                          mid + angles_diff(mid, a2) / 2, 80);
}

bool isQuadraticFlat(const float* d, int a0, int a1) {
    if (angles_dist(a0, a1) > 683)
        return false;
    return withinDistance(d[0] + d[2], d[1] + d[3], a0 + angles_diff(a0, a1) / 2, 91);
}

void flattenCubic(doeEnv* env, qvPathStroker* s, float* p, int depth) {
    float diff[6], len[3];
    if (!arcs_isFinite(p, 8) || arcs_fixCubicEnds(diff, len, p, kFlattenTolerance) ||
        depth >= kMaxHalvings)
        return recordLine(env, s, p, p + 6);
    int a0 = direction(diff), a2 = direction(diff + 4);
    if (isCubicFlat(diff, a0, a2)) {
        qvpc::appendCubic(env, storageConsumer(s), p[2], p[3], p[4], p[5], p[6], p[7]);
        if (!doeEnv_failed(env))
            qvps::appendInt2(env, s->storage, a0, a2);
        return;
    }
    float left[8], right[8];
    arcs_splitCubic(p, left, right);
    flattenCubic(env, s, left, depth + 1);
    if (!doeEnv_failed(env))
        flattenCubic(env, s, right, depth + 1);
}

void flattenQuadratic(doeEnv* env, qvPathStroker* s, const float* p, int depth) {
    float diff[4], len[2];
    if (!arcs_isFinite(p, 6) || arcs_isQuadraticDegenerate(diff, len, p, kFlattenTolerance) ||
        depth >= kMaxHalvings)
        return recordLine(env, s, p, p + 4);
    int a0 = direction(diff), a1 = direction(diff + 2);
    if (isQuadraticFlat(diff, a0, a1)) {
        qvpc::appendQuadratic(env, storageConsumer(s), p[2], p[3], p[4], p[5]);
        if (!doeEnv_failed(env))
            qvps::appendInt2(env, s->storage, a0, a1);
        return;
    }
    float left[6], right[6];
    arcs_splitQuadratic(p, left, right);
    flattenQuadratic(env, s, left, depth + 1);
    if (!doeEnv_failed(env))
        flattenQuadratic(env, s, right, depth + 1);
}

void finishSubpath(doeEnv* env, qvPathStroker* s) {
    if (s->closed && (s->lastX != s->startX || s->lastY != s->startY)) {
        float from[2] = {s->lastX, s->lastY}, to[2] = {s->startX, s->startY};
        recordLine(env, s, from, to);
        if (doeEnv_failed(env))
            return;
    }
    if (s->closed) {
        qvpc::closedSubpath(env, storageConsumer(s));
        if (doeEnv_failed(env))
            return;
    }
    qvpc::endPath(env, storageConsumer(s));
    if (!doeEnv_failed(env))
        strokeSubpath(env, s);
    if (!doeEnv_failed(env))
        qvps::reset(env, s->storage);
}

// ---------------------------------------------------------------------------------------
// Consumer operations.

void beginPath(doeEnv* env, qvPathConsumer* c) {
    qvPathStroker* s = self(c);
    if (s->inPath)
        return env->setError(env, qvPathError, 1);
    s->inPath = 1;
    s->inSubpath = 0;
    prepare(s);
    qvpc::beginPath(env, s->output);
}

void beginSubpath(doeEnv* env, qvPathConsumer* c, float x0, float y0) {
    qvPathStroker* s = self(c);
    if (!s->inPath)
        return env->setError(env, qvPathError, 2);
    if (s->inSubpath) {
        finishSubpath(env, s);
        if (doeEnv_failed(env))
            return;
    }
    s->inSubpath = 1;
    s->closed = 0;
    toPen(s, &x0, &y0);
    s->startX = s->lastX = x0;
    s->startY = s->lastY = y0;
    qvpc::beginPath(env, storageConsumer(s));
    if (!doeEnv_failed(env))
        qvpc::beginSubpath(env, storageConsumer(s), x0, y0);
}

void appendLine(doeEnv* env, qvPathConsumer* c, float x1, float y1) {
    qvPathStroker* s = self(c);
    if (!s->inSubpath)
        return env->setError(env, qvPathError, 3);
    toPen(s, &x1, &y1);
    float from[2] = {s->lastX, s->lastY}, to[2] = {x1, y1};
    recordLine(env, s, from, to);
    s->lastX = x1, s->lastY = y1;
}

void appendQuadratic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float x1, float y1) {
    qvPathStroker* s = self(c);
    if (!s->inSubpath)
        return env->setError(env, qvPathError, 4);
    toPen(s, &xm, &ym);
    toPen(s, &x1, &y1);
    float p[6] = {s->lastX, s->lastY, xm, ym, x1, y1};
    flattenQuadratic(env, s, p, 0);
    s->lastX = x1, s->lastY = y1;
}

void appendCubic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float xn, float yn, float x1,
                 float y1) {
    qvPathStroker* s = self(c);
    if (!s->inSubpath)
        return env->setError(env, qvPathError, 5);
    toPen(s, &xm, &ym);
    toPen(s, &xn, &yn);
    toPen(s, &x1, &y1);
    float p[8] = {s->lastX, s->lastY, xm, ym, xn, yn, x1, y1};
    flattenCubic(env, s, p, 0);
    s->lastX = x1, s->lastY = y1;
}

void closedSubpath(doeEnv* env, qvPathConsumer* c) {
    qvPathStroker* s = self(c);
    if (!s->inSubpath)
        return env->setError(env, qvPathError, 6);
    s->closed = 1;
    qvpc::closedSubpath(env, storageConsumer(s));
}

void endPath(doeEnv* env, qvPathConsumer* c) {
    qvPathStroker* s = self(c);
    if (!s->inPath)
        return env->setError(env, qvPathError, 7);
    if (s->inSubpath) {
        finishSubpath(env, s);
        if (doeEnv_failed(env))
            return;
    }
    s->closed = s->inSubpath = 0;
    s->inPath = 0;
    qvpc::endPath(env, s->output);
}

void useProxy(doeEnv* env, qvPathConsumer* c, qvFastPathProducer* producer) {
    qvPathConsumer_replayProxy(env, c, self(c)->inPath, producer);
}

// ---------------------------------------------------------------------------------------
// Object slots.

const char* typeName() { return "qvPathStroker"; }

doeObject* copy(doeEnv* env, doeObject* obj) {
    auto* src = reinterpret_cast<qvPathStroker*>(obj);
    auto* s = static_cast<qvPathStroker*>(doeObject_alloc(env, sizeof(qvPathStroker)));
    if (!s)
        return nullptr;
    *s = *src;
    auto* storage = reinterpret_cast<doeObject*>(src->storage);
    s->storage = reinterpret_cast<qvPathStorage*>(storage->cls->copy(env, storage));
    if (!s->storage) {
        doeMem_free(env, s);
        return nullptr;
    }
    return reinterpret_cast<doeObject*>(s);
}

void cleanup(doeEnv* env, doeObject* obj) {
    auto* s = reinterpret_cast<qvPathStroker*>(obj);
    doeObject_destroy(env, s->storage);
    s->storage = nullptr;
    qvPathConsumer_class.base.cleanup(env, obj);
}

void enumOwned(doeEnv* env, doeObject* obj, doeVisitor* visitor) {
    auto* s = reinterpret_cast<qvPathStroker*>(obj);
    doeVisit(env, visitor, s->output);
    doeVisit(env, visitor, s->storage);
    qvPathConsumer_class.base.enumOwned(env, obj, visitor);
}

}  // namespace

const qvPathStrokerClass qvPathStroker_class = {
    {{sizeof(qvPathStroker), typeName, copy, cleanup, enumOwned, doeObject_hook},
     beginPath, beginSubpath, appendLine, appendQuadratic, appendCubic, closedSubpath, endPath,
     useProxy},
    setPenDiameter, setPenT4, setPenFitting, setCaps, setCorners, setOutputT6, setOutputConsumer,
    reset,
};

qvPathStroker* PathStroker_create(doeEnv* env, qvPathConsumer* output) {
    auto* s = static_cast<qvPathStroker*>(doeObject_alloc(env, sizeof(qvPathStroker)));
    if (!s)
        return nullptr;
    memset(s, 0, sizeof *s);
    qvPathConsumer_init(env, reinterpret_cast<qvPathConsumer*>(s));
    s->cls = &qvPathStroker_class;
    setDefaults(s);
    s->output = output;
    s->storage = qvPathStorage_create(env, 1);
    if (doeEnv_failed(env)) {
        doeObject_destroy(env, s);
        return nullptr;
    }
    return s;
}

void PathStroker_staticInitialize(doeEnv* env) {}
void PathStroker_staticFinalize(doeEnv* env) {}
