// The filler: the recorded path is cut into runs per tile once per output area; each tile is
// then rendered from its runs and the left sides carried in from the tiles on its left, or
// decided empty or full without rendering.
#include "filler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

PathFillerConstants PathFiller_constants;

namespace {

int users;
constexpr float kNoCount = 10.0f;

inline PathFillerFields& F(PathFiller* p) { return p->f; }
inline PathFiller* self(qvPathConsumer* c) { return reinterpret_cast<PathFiller*>(c); }

// Half away from zero.
inline int32_t roundAway(float v) { return static_cast<int32_t>(v > 0 ? v + 0.5f : v - 0.5f); }

bool inBounds(float lo0, float lo1, float hi0, float hi1) {
    return lo0 >= -1000000.0f && lo1 >= -1000000.0f && hi0 <= 1000000.0f && hi1 <= 1000000.0f;
}

// ---------------------------------------------------------------------------------------
// Tiles, runs and left sides.

PathFillerRun** cellOf(PathFiller* p, int k, int r) { return &F(p).tileTable[k][r]; }

void releaseLeftSides(doeEnv* env, PathFiller* p) {
    for (PathFillerLeftSide* s = F(p).leftSides; s;) {
        PathFillerLeftSide* next = s->next;
        qvPool_free(env, s);
        s = next;
    }
    F(p).leftSides = nullptr;
}

void releaseTable(doeEnv* env, PathFiller* p) {
    PathFillerFields& f = F(p);
    if (!f.tileTable)
        return;
    for (int k = 0; k <= f.columns; k++)
        for (int r = 0; r < f.rows; r++)
            for (PathFillerRun* run = f.tileTable[k][r]; run;) {
                PathFillerRun* next = run->next;
                qvPool_free(env, run);
                run = next;
            }
    doeMem_free(env, f.tileTable);
    f.tileTable = nullptr;
}

// The run of tile (k, r) that a piece from (sx, sy) to (ex, ey) (local) goes into.
PathFillerRun* runFor(doeEnv* env, PathFiller* p, int k, int r, bool counting, float sx, float sy,
                      float ex, float ey, int need) {
    PathFillerRun** cell = cellOf(p, k, r);
    PathFillerRun* run = *cell;
    if (!(run && run->endX == sx && run->endY == sy && run->count + need <= 50 &&
          (!counting || run->yOut == kNoCount || run->yOut == sy))) {
        run = static_cast<PathFillerRun*>(qvPool_alloc(env, F(p).runsPool));
        if (!run)
            return nullptr;
        run->yIn = 0;
        run->yOut = kNoCount;
        run->words[0] = static_cast<int16_t>(roundAway(sx * 256));
        run->words[1] = static_cast<int16_t>(roundAway(sy * 256));
        run->count = 2;
        run->next = *cell;
        *cell = run;
    }
    run->endX = ex;
    run->endY = ey;
    if (counting) {
        if (run->yOut == kNoCount)
            run->yIn = sy;
        run->yOut = ey;
    }
    return run;
}

void append(PathFillerRun* run, int command, const float* xy, int n) {
    run->words[run->count++] = static_cast<int16_t>(command);
    for (int i = 0; i < n; i++)
        run->words[run->count++] = static_cast<int16_t>(roundAway(xy[i] * 256));
}

// Fills t with 0, the parameters where a..b crosses an integer, and 1.
int crossings(float* t, float a, float b) {
    int n = 1;
    t[0] = 0;
    float d = b - a;
    if (d > 0)
        for (float k = std::floor(a) + 1; k <= std::ceil(b) - 1; k++)
            t[n++] = (k - a) / d;
    else if (d < 0)
        for (float k = std::ceil(a) - 1; k >= std::floor(b) + 1; k--)
            t[n++] = (k - a) / d;
    t[n] = 1;
    return n + 1;
}

bool ensure(doeEnv* env, float*& array, int32_t& cap, int need) {
    if (need <= cap)
        return true;
    auto* bigger = static_cast<float*>(doeMem_malloc(env, need * sizeof(float)));
    if (!bigger) {
        env->setNoMemory(env);
        return false;
    }
    doeMem_free(env, array);
    array = bigger;
    cap = need;
    return true;
}

// The pieces of a line inside the area, one per tile, as counting runs.
void distribute(doeEnv* env, PathFiller* p, float x0, float y0, float x1, float y1) {
    PathFillerFields& f = F(p);
    float dx = x1 - x0, dy = y1 - y0;
    if (!ensure(env, f.crossX, f.capX, static_cast<int>(std::fabs(dx)) + 3) ||
        !ensure(env, f.crossY, f.capY, static_cast<int>(std::fabs(dy)) + 3))
        return;
    crossings(f.crossX, x0, x1);
    crossings(f.crossY, y0, y1);
    int i = 1, j = 1;
    float px = x0, py = y0;
    for (;;) {
        float a = f.crossX[i], b = f.crossY[j], t = 0;
        bool onX = a <= b, onY = b <= a;
        if (onX) t = a, i++;
        if (onY) t = b, j++;
        float nx, ny;
        if (t == 1) {
            nx = x1, ny = y1;
        } else {
            nx = x0 + dx * t, ny = y0 + dy * t;
            if (onX) nx = std::floor(nx + 0.5f);
            if (onY) ny = std::floor(ny + 0.5f);
        }
        int k = static_cast<int>(std::floor(dx > 0 ? px : nx)) + 1;
        int r = static_cast<int>(std::floor(dy > 0 ? py : ny));
        k = k < 1 ? 1 : k > f.columns ? f.columns : k;   // against rounding at the area's edges
        r = r < 0 ? 0 : r >= f.rows ? f.rows - 1 : r;
        float s[2] = {px - (k - 1), py - r}, e[2] = {nx - (k - 1), ny - r};
        PathFillerRun* run = runFor(env, p, k, r, true, s[0], s[1], e[0], e[1], 3);
        if (!run)
            return;
        append(run, 1, e, 2);
        if (t == 1)
            return;
        px = nx, py = ny;
    }
}

void addLine(doeEnv* env, PathFiller* p, float x0, float y0, float x1, float y1) {
    PathFillerFields& f = F(p);
    for (;;) {
        float xmin = std::fmin(x0, x1), xmax = std::fmax(x0, x1);
        float ymin = std::fmin(y0, y1), ymax = std::fmax(y0, y1);
        if (xmin >= f.widthT || ymax <= 0 || ymin >= f.heightT)
            return;
        if (xmin >= 0 && xmax <= f.widthT && ymin >= 0 && ymax <= f.heightT)
            return distribute(env, p, x0, y0, x1, y1);
        if (y0 != y1) {
            float k = (x1 - x0) / (y1 - y0);
            float* ends[2][2] = {{&x0, &y0}, {&x1, &y1}};
            for (auto& e : ends) {
                if (*e[1] < 0) *e[0] += (0 - *e[1]) * k, *e[1] = 0;
                else if (*e[1] > f.heightT) *e[0] += (f.heightT - *e[1]) * k, *e[1] = f.heightT;
            }
        }
        float kp = 0;
        if (x0 != x1) {
            kp = (y1 - y0) / (x1 - x0);
            if (x0 > f.widthT) y0 += (f.widthT - x0) * kp, x0 = f.widthT;
            if (x1 > f.widthT) y1 += (f.widthT - x1) * kp, x1 = f.widthT;
        }
        xmin = std::fmin(x0, x1), xmax = std::fmax(x0, x1);
        if (xmin >= f.widthT)
            return;
        if (xmin >= 0)
            return distribute(env, p, x0, y0, x1, y1);
        if (xmax <= 0) {
            x0 = x1 = 0;
            return distribute(env, p, x0, y0, x1, y1);
        }
        float yc = x0 < 0 ? y0 - x0 * kp : y1 - x1 * kp;
        addLine(env, p, x0, y0, 0, yc);
        if (doeEnv_failed(env))
            return;
        x0 = 0, y0 = yc;   // the second half, from step 1
    }
}

// A quadratic (degree 2) or cubic (3) curve of tile-unit points pts[0..degree].
void addCurve(doeEnv* env, PathFiller* p, int degree, const float (*pts)[2]) {
    PathFillerFields& f = F(p);
    float xmin = pts[0][0], xmax = xmin, ymin = pts[0][1], ymax = ymin;
    for (int i = 1; i <= degree; i++) {
        xmin = std::fmin(xmin, pts[i][0]), xmax = std::fmax(xmax, pts[i][0]);
        ymin = std::fmin(ymin, pts[i][1]), ymax = std::fmax(ymax, pts[i][1]);
    }
    if (xmin >= f.widthT || ymax <= 0 || ymin >= f.heightT)
        return;
    if (xmax <= 0)
        return addLine(env, p, 0, pts[0][1], 0, pts[degree][1]);
    if (xmax - xmin < 1 && ymax - ymin < 1) {
        const PathFillerConstants& c = PathFiller_constants;
        float tOne = degree == 2 ? c.quadOne : c.cubicOne, tSmall = degree == 2 ? c.quadSmall : c.cubicSmall;
        int k0 = std::max(static_cast<int>(std::floor(xmin)) + 1, 0);
        int k1 = std::min(static_cast<int>(std::ceil(xmax)) + 1, f.columns + 1);
        if (k1 <= k0) k1 = k0 + 1;
        int r0 = std::max(static_cast<int>(std::floor(ymin)), 0);
        int r1 = std::min(static_cast<int>(std::ceil(ymax)), f.rows);
        if (r1 <= r0)
            return;
        bool oneCol = k1 - k0 == 1, oneRow = r1 - r0 == 1;
        if ((oneCol && oneRow) || (oneCol && ymax - ymin <= tOne) || (oneRow && xmax - xmin <= tOne) ||
            std::fmax(xmax - xmin, ymax - ymin) < tSmall) {
            for (int r = r0; r < r1; r++)
                for (int k = k0; k < k1; k++) {
                    float local[4][2];
                    for (int i = 0; i <= degree; i++)
                        local[i][0] = pts[i][0] - (k - 1), local[i][1] = pts[i][1] - r;
                    PathFillerRun* run = runFor(env, p, k, r, k == k1 - 1, local[0][0], local[0][1],
                                                local[degree][0], local[degree][1], 2 * degree + 1);
                    if (!run)
                        return;
                    append(run, degree, local[1], 2 * degree);
                }
            return;
        }
    }
    float v[4][4][2];   // de Casteljau levels at t = 1/2
    for (int i = 0; i <= degree; i++)
        v[0][i][0] = pts[i][0], v[0][i][1] = pts[i][1];
    for (int l = 1; l <= degree; l++)
        for (int i = 0; i + l <= degree; i++)
            for (int a = 0; a < 2; a++)
                v[l][i][a] = (v[l - 1][i][a] + v[l - 1][i + 1][a]) * 0.5f;
    float first[4][2], second[4][2];
    for (int l = 0; l <= degree; l++)
        for (int a = 0; a < 2; a++) {
            first[l][a] = v[l][0][a];
            second[l][a] = v[degree - l][l][a];
        }
    addCurve(env, p, degree, first);
    if (!doeEnv_failed(env))
        addCurve(env, p, degree, second);
}

// ---------------------------------------------------------------------------------------
// The runs builder: the replayed path in tile units, cut into runs.

PathFiller_RunsBuilder* rb(qvPathConsumer* c) { return reinterpret_cast<PathFiller_RunsBuilder*>(c); }

void rbToTile(PathFiller* p, float x, float y, float* out) {
    out[0] = (x - F(p).areaX) / 32.0f;
    out[1] = (y - F(p).areaY) / 32.0f;
}

void rbClose(doeEnv* env, PathFiller_RunsBuilder* b) {
    if (!b->noSubpath && (b->curX != b->startX || b->curY != b->startY))
        addLine(env, b->owner, b->curX, b->curY, b->startX, b->startY);
    b->curX = b->startX, b->curY = b->startY;
}

void rbBeginPath(doeEnv*, qvPathConsumer* c) { rb(c)->noSubpath = 1; }
void rbBeginSubpath(doeEnv* env, qvPathConsumer* c, float x, float y) {
    PathFiller_RunsBuilder* b = rb(c);
    rbClose(env, b);
    float t[2];
    rbToTile(b->owner, x, y, t);
    b->startX = b->curX = t[0];
    b->startY = b->curY = t[1];
    b->noSubpath = 0;
}
void rbSegment(doeEnv* env, qvPathConsumer* c, int degree, const float* xy) {
    PathFiller_RunsBuilder* b = rb(c);
    float pts[4][2] = {{b->curX, b->curY}};
    for (int i = 1; i <= degree; i++)
        rbToTile(b->owner, xy[2 * i - 2], xy[2 * i - 1], pts[i]);
    if (degree == 1)
        addLine(env, b->owner, pts[0][0], pts[0][1], pts[1][0], pts[1][1]);
    else
        addCurve(env, b->owner, degree, pts);
    b->curX = pts[degree][0], b->curY = pts[degree][1];
}
void rbLine(doeEnv* env, qvPathConsumer* c, float x, float y) {
    const float xy[] = {x, y};
    rbSegment(env, c, 1, xy);
}
void rbQuad(doeEnv* env, qvPathConsumer* c, float xm, float ym, float x1, float y1) {
    const float xy[] = {xm, ym, x1, y1};
    rbSegment(env, c, 2, xy);
}
void rbCubic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float xn, float yn, float x1, float y1) {
    const float xy[] = {xm, ym, xn, yn, x1, y1};
    rbSegment(env, c, 3, xy);
}
void rbEndPath(doeEnv* env, qvPathConsumer* c) {
    rbClose(env, rb(c));
    rb(c)->noSubpath = 1;
}
const char* rbTypeName() { return "PathFiller_RunsBuilder"; }

const qvPathConsumerClass runsBuilderClass = {
    {sizeof(PathFiller_RunsBuilder), rbTypeName, doeObject_copy, doeObject_cleanup,
     doeObject_enumOwned, doeObject_hook},
    rbBeginPath, rbBeginSubpath, rbLine, rbQuad, rbCubic, qvPathConsumer_closedSubpath, rbEndPath,
    qvPathConsumer_useProxy,
};

// ---------------------------------------------------------------------------------------
// The fast output: the whole path straight into the low-level filler (single-tile mode).

PathFiller_FastOutputPC* fo(qvPathConsumer* c) { return reinterpret_cast<PathFiller_FastOutputPC*>(c); }
int32_t foX(PathFiller_FastOutputPC* o, float x) { return roundAway((x + o->offX) * 8); }
int32_t foY(PathFiller_FastOutputPC* o, float y) { return roundAway((y + o->offY) * 8); }

void foCloseSubpath(doeEnv* env, PathFiller_FastOutputPC* o) {
    if (!o->noSubpath)
        o->llf->cls->lineTo(env, o->llf, o->startX, o->startY);
}
void foBeginPath(doeEnv*, qvPathConsumer* c) { fo(c)->noSubpath = 1; }
void foBeginSubpath(doeEnv* env, qvPathConsumer* c, float x, float y) {
    PathFiller_FastOutputPC* o = fo(c);
    foCloseSubpath(env, o);
    o->startX = foX(o, x), o->startY = foY(o, y);
    o->noSubpath = 0;
    o->llf->cls->moveTo(env, o->llf, o->startX, o->startY);
}
void foLine(doeEnv* env, qvPathConsumer* c, float x, float y) {
    PathFiller_FastOutputPC* o = fo(c);
    o->llf->cls->lineTo(env, o->llf, foX(o, x), foY(o, y));
}
void foQuad(doeEnv* env, qvPathConsumer* c, float xm, float ym, float x1, float y1) {
    PathFiller_FastOutputPC* o = fo(c);
    o->llf->cls->quadTo(env, o->llf, foX(o, xm), foY(o, ym), foX(o, x1), foY(o, y1));
}
void foCubic(doeEnv* env, qvPathConsumer* c, float xm, float ym, float xn, float yn, float x1, float y1) {
    PathFiller_FastOutputPC* o = fo(c);
    o->llf->cls->cubicTo(env, o->llf, foX(o, xm), foY(o, ym), foX(o, xn), foY(o, yn), foX(o, x1), foY(o, y1));
}
void foEndPath(doeEnv* env, qvPathConsumer* c) {
    PathFiller_FastOutputPC* o = fo(c);
    foCloseSubpath(env, o);
    o->noSubpath = 1;
    if (o->kind == 1)
        o->llf->cls->emitAlpha8(env, o->llf, o->alpha8, o->xstride, o->ystride, o->offset);
    else
        o->llf->cls->emitAlpha16(env, o->llf, o->alpha16, o->xstride, o->ystride, o->offset);
}
void foTarget(PathFiller_FastOutputPC* o, LLFillerS* llf, float offX, float offY, int32_t xstride,
              int32_t ystride, int32_t offset) {
    o->llf = llf;
    o->offX = offX, o->offY = offY;
    o->xstride = xstride, o->ystride = ystride, o->offset = offset;
}
void foSetTarget8(doeEnv*, PathFiller_FastOutputPC* o, LLFillerS* llf, float offX, float offY,
                  int8_t* alpha, int32_t xstride, int32_t ystride, int32_t offset) {
    foTarget(o, llf, offX, offY, xstride, ystride, offset);
    o->alpha8 = alpha;
    o->kind = 1;
}
void foSetTarget16(doeEnv*, PathFiller_FastOutputPC* o, LLFillerS* llf, float offX, float offY,
                   int16_t* alpha, int32_t xstride, int32_t ystride, int32_t offset) {
    foTarget(o, llf, offX, offY, xstride, ystride, offset);
    o->alpha16 = alpha;
    o->kind = 0;
}
const char* foTypeName() { return "PathFiller_FastOutputPC"; }

const PathFiller_FastOutputPCClass fastOutputClass = {
    {{sizeof(PathFiller_FastOutputPC), foTypeName, doeObject_copy,
      doeObject_cleanup, doeObject_enumOwned, doeObject_hook},
     foBeginPath, foBeginSubpath, foLine, foQuad, foCubic, qvPathConsumer_closedSubpath, foEndPath,
     qvPathConsumer_useProxy},
    foSetTarget8, foSetTarget16,
};

// ---------------------------------------------------------------------------------------
// The filler's operations.

void reset(doeEnv* env, PathFiller* p);

void setFillMode(doeEnv* env, PathFiller* p, int32_t mode) {
    PathFillerFields& f = F(p);
    if (f.state & 1)
        return env->setError(env, qvPRError, 2);
    if (mode != QV_FILL_EVENODD && mode != QV_FILL_NONZERO)
        return env->setError(env, qvPRError, 27);
    f.resetDone = 0;
    f.fillMode = mode;
    f.state |= 1;
}

void checkBox(doeEnv* env, PathFiller* p, qvFastPathProducer* producer, int code) {
    float* box = F(p).box;
    producer->cls->getBox(env, producer, box);
    if (!doeEnv_failed(env) && !inBounds(box[0], box[1], box[2], box[3]))
        env->setError(env, qvPathException, code);
}

void endPath(doeEnv* env, qvPathConsumer* c) {
    PathStore_class.base.endPath(env, c);
    if (!doeEnv_failed(env))
        checkBox(env, self(c), reinterpret_cast<qvFastPathProducer*>(F(self(c)).producer), 1);
}

void useProxy(doeEnv* env, qvPathConsumer* c, qvFastPathProducer* proxy) {
    PathStore_class.base.useProxy(env, c, proxy);
    if (!doeEnv_failed(env))
        checkBox(env, self(c), proxy, 2);
}

int32_t toInt(float v) {
    return v >= -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : INT32_MIN;
}

void getAlphaBox(doeEnv* env, PathFiller* p, int32_t* out) {
    if (!p->store.pathDone)
        return env->setError(env, qvPRError, 21);
    const float* b = F(p).box;
    out[0] = toInt(std::floor(b[0]));
    out[1] = toInt(std::floor(b[1]));
    out[2] = toInt(std::ceil(b[2]));
    out[3] = toInt(std::ceil(b[3]));
}

void nextTile(doeEnv* env, PathFiller* p);

void setOutputArea(doeEnv* env, PathFiller* p, float x0, float y0, int32_t w, int32_t h) {
    PathFillerFields& f = F(p);
    if (!p->store.pathDone)
        return env->setError(env, qvPRError, 22);
    if (w < 1 || h < 1)
        return env->setError(env, qvPRError, 42);
    float x1 = x0 + static_cast<float>(w), y1 = y0 + static_cast<float>(h);
    if (!inBounds(x0, y0, x1, y1))
        return env->setError(env, qvPRException, 1);
    f.state |= 2;
    f.areaX = x0, f.areaY = y0, f.areaW = w, f.areaH = h;
    f.widthT = w / 32.0f, f.heightT = h / 32.0f;
    releaseLeftSides(env, p);
    releaseTable(env, p);
    if (w <= 32 && h <= 32 && f.box[0] >= x0 && f.box[1] >= y0 && f.box[2] <= x1 && f.box[3] <= y1) {
        f.singleTile = 1;
        return;
    }
    f.singleTile = 0;
    f.columns = (w + 31) >> 5, f.rows = (h + 31) >> 5;
    // A column pointer each, then the cells: counted in 64 bits, as the largest areas need
    // more than a 32-bit size holds. Without the memory, no tile is current.
    uint64_t bytes = static_cast<uint64_t>(f.columns + 1) * (f.rows + 1) * sizeof(void*);
    auto** block = bytes <= SIZE_MAX ? static_cast<PathFillerRun**>(doeMem_malloc(env, static_cast<size_t>(bytes)))
                                     : nullptr;
    if (!block) {
        f.state &= ~2;
        return env->setNoMemory(env);
    }
    f.tileTable = reinterpret_cast<PathFillerRun***>(block);
    PathFillerRun** cells = block + f.columns + 1;
    for (int k = 0; k <= f.columns; k++) {
        f.tileTable[k] = cells + static_cast<size_t>(k) * f.rows;
        for (int r = 0; r < f.rows; r++)
            f.tileTable[k][r] = nullptr;
    }
    qvFastPathProducer* producer = reinterpret_cast<qvFastPathProducer*>(f.producer);
    producer->cls->sendTo(env, producer, reinterpret_cast<qvPathConsumer*>(f.runsBuilder));
    if (doeEnv_failed(env)) {
        env->error = nullptr;
        f.state &= ~2;
        return env->setNoMemory(env);
    }
    f.column = f.columns, f.row = -1;
    nextTile(env, p);
}

// The runs of the tile on the left become left sides, joined with those that continue them.
void carryLeftSides(doeEnv* env, PathFiller* p) {
    PathFillerFields& f = F(p);
    for (PathFillerRun* run = *cellOf(p, f.column - 1, f.row); run; run = run->next) {
        if (run->yOut == kNoCount)
            continue;
        float a = std::fmin(std::fmax(run->yIn, 0.0f), f.tileHeight);
        float b = std::fmin(std::fmax(run->yOut, 0.0f), f.tileHeight);
        for (PathFillerLeftSide** link = &f.leftSides; *link;) {
            PathFillerLeftSide* s = *link;
            if (s->y0 == b) b = s->y1;
            else if (s->y1 == a) a = s->y0;
            else { link = &s->next; continue; }
            *link = s->next;
            qvPool_free(env, s);
        }
        if (a != b) {
            auto* s = static_cast<PathFillerLeftSide*>(qvPool_alloc(env, f.leftSidesPool));
            if (!s)
                return;
            s->y0 = a, s->y1 = b;
            s->next = f.leftSides;
            f.leftSides = s;
        }
    }
}

void nextTile(doeEnv* env, PathFiller* p) {
    PathFillerFields& f = F(p);
    if (!(f.state & 2))
        return env->setError(env, qvPRError, 25);
    if (f.singleTile) {
        f.state &= ~2;
        return;
    }
    if (++f.column > f.columns) {
        releaseLeftSides(env, p);
        f.column = 1;
        if (++f.row >= f.rows) {
            f.state &= ~2;
            return;
        }
        f.tileHeightPx = std::min(f.areaH - f.row * 32, 32);
        f.tileHeight = f.tileHeightPx / 32.0f;
    }
    carryLeftSides(env, p);
}

int32_t getTileState(doeEnv* env, PathFiller* p) {
    PathFillerFields& f = F(p);
    if (!(f.state & 2)) {
        env->setError(env, qvPRError, 23);
        return -1;
    }
    if (f.singleTile || *cellOf(p, f.column, f.row))
        return QV_TILE_MIXED;
    int sum = 0;
    for (PathFillerLeftSide* s = f.leftSides; s; s = s->next) {
        if (s->y0 == 0 && s->y1 == f.tileHeight) sum++;
        else if (s->y0 == f.tileHeight && s->y1 == 0) sum--;
        else return QV_TILE_MIXED;
    }
    int covered = f.fillMode == QV_FILL_EVENODD ? sum & 1 : sum;
    return covered ? QV_TILE_FULL : QV_TILE_EMPTY;
}

// The left sides and runs of the current tile into the low-level filler.
void feedTile(doeEnv* env, PathFiller* p, LLFillerS* llf) {
    PathFillerFields& f = F(p);
    for (PathFillerLeftSide* s = f.leftSides; s; s = s->next)
        llf->cls->addLeftSide(env, llf, roundAway(s->y0 * 256), roundAway(s->y1 * 256));
    for (PathFillerRun* run = *cellOf(p, f.column, f.row); run; run = run->next) {
        const int16_t* w = run->words;
        llf->cls->moveTo(env, llf, w[0], w[1]);
        for (int i = 2; i < run->count;) {
            int command = w[i];
            if (command == 1)
                llf->cls->lineTo(env, llf, w[i + 1], w[i + 2]), i += 3;
            else if (command == 2)
                llf->cls->quadTo(env, llf, w[i + 1], w[i + 2], w[i + 3], w[i + 4]), i += 5;
            else
                llf->cls->cubicTo(env, llf, w[i + 1], w[i + 2], w[i + 3], w[i + 4], w[i + 5], w[i + 6]), i += 7;
        }
    }
}

template <class T>
void writeAlpha(doeEnv* env, PathFiller* p, T* alpha, int32_t length, int32_t xstride,
                int32_t ystride, int32_t pix0offset) {
    PathFillerFields& f = F(p);
    if (!(f.state & 2))
        return env->setError(env, qvPRError, 24);
    if (!alpha || xstride <= 0 || ystride <= 0 || pix0offset < 0)
        return env->setError(env, qvPRError, 43);
    int32_t tw = f.singleTile ? f.areaW : std::min(f.areaW - (f.column - 1) * 32, 32);
    int32_t th = f.singleTile ? f.areaH : f.tileHeightPx;
    int64_t last = int64_t(pix0offset) + int64_t(th - 1) * ystride + int64_t(tw - 1) * xstride;
    if (last >= length)
        return env->setError(env, qvPRException, 2);
    LLFillerS* llf = LLFiller_acquire(env);
    if (doeEnv_failed(env))
        return;
    if (f.singleTile) {
        llf->cls->setArea(env, llf, f.fillMode, f.areaW, f.areaH);
        if constexpr (sizeof(T) == 1)
            f.fastOutput->cls->setTarget8(env, f.fastOutput, llf, -f.areaX, -f.areaY, alpha, xstride, ystride, pix0offset);
        else
            f.fastOutput->cls->setTarget16(env, f.fastOutput, llf, -f.areaX, -f.areaY, alpha, xstride, ystride, pix0offset);
        qvFastPathProducer* producer = reinterpret_cast<qvFastPathProducer*>(f.producer);
        producer->cls->sendTo(env, producer, reinterpret_cast<qvPathConsumer*>(f.fastOutput));
    } else {
        llf->cls->setArea(env, llf, f.fillMode, tw, th);
        feedTile(env, p, llf);
        if constexpr (sizeof(T) == 1)
            llf->cls->emitAlpha8(env, llf, alpha, xstride, ystride, pix0offset);
        else
            llf->cls->emitAlpha16(env, llf, alpha, xstride, ystride, pix0offset);
    }
    LLFiller_release(env, llf);
    nextTile(env, p);
}

void writeAlpha8(doeEnv* env, PathFiller* p, int8_t* a, int32_t n, int32_t xs, int32_t ys, int32_t off) {
    writeAlpha(env, p, a, n, xs, ys, off);
}
void writeAlpha16(doeEnv* env, PathFiller* p, int16_t* a, int32_t n, int32_t xs, int32_t ys, int32_t off) {
    writeAlpha(env, p, a, n, xs, ys, off);
}

void reset(doeEnv* env, PathFiller* p) {
    PathFillerFields& f = F(p);
    if (f.resetDone)
        return;
    f.resetDone = 1;
    PathStore_reset(env, &p->store);
    f.state = 0;
    releaseLeftSides(env, p);
    releaseTable(env, p);
    qvPool_endCycle(env, f.runsPool);
    qvPool_endCycle(env, f.leftSidesPool);
}

void storeReset(doeEnv* env, PathStore* s) { PathStore_reset(env, s); }
PathStore_FPP* getFastPathProducer(doeEnv*, PathStore* s) { return s->producer; }

const char* typeName() { return "qvPathFiller"; }
doeObject* copy(doeEnv*, doeObject* obj) { return obj; }

void cleanup(doeEnv* env, doeObject* obj) {
    auto* p = reinterpret_cast<PathFiller*>(obj);
    PathFillerFields& f = F(p);
    if (f.runsPool && f.leftSidesPool) {
        f.resetDone = 0;
        reset(env, p);
    }
    doeObject_destroy(env, f.runsBuilder);
    doeObject_destroy(env, f.fastOutput);
    f.runsBuilder = nullptr, f.fastOutput = nullptr;
    qvPool_destroy(env, f.runsPool);
    qvPool_destroy(env, f.leftSidesPool);
    f.runsPool = f.leftSidesPool = nullptr;
    doeMem_free(env, f.crossX);
    doeMem_free(env, f.crossY);
    f.crossX = f.crossY = nullptr;
    PathStore_cleanup(env, obj);
}

void enumOwned(doeEnv* env, doeObject* obj, doeVisitor* visitor) {
    auto* p = reinterpret_cast<PathFiller*>(obj);
    doeVisit(env, visitor, F(p).runsBuilder);
    doeVisit(env, visitor, F(p).fastOutput);
    PathStore_enumOwned(env, obj, visitor);
}


// The store's consumer slots, with endPath and useProxy overridden.
const qvPathFillerClass& fillerClass() {
    static const qvPathFillerClass cls = [] {
        qvPathFillerClass c{};
        c.base.base = PathStore_class.base;
        c.base.base.base = {sizeof(PathFiller), typeName, copy, cleanup, enumOwned, doeObject_hook};
        c.base.base.endPath = endPath;
        c.base.base.useProxy = useProxy;
        c.base.getFastPathProducer = getFastPathProducer;
        c.base.reset = storeReset;
        c.setFillMode = setFillMode, c.getAlphaBox = getAlphaBox, c.setOutputArea = setOutputArea;
        c.getTileState = getTileState, c.writeAlpha8 = writeAlpha8, c.writeAlpha16 = writeAlpha16;
        c.nextTile = nextTile, c.reset = reset;
        return c;
    }();
    return cls;
}

}  // namespace

const qvPathFillerClass& qvPathFiller_class = fillerClass();

PathFiller* PathFiller_create(doeEnv* env) {
    auto* p = static_cast<PathFiller*>(doeObject_alloc(env, sizeof(PathFiller)));
    if (!p)
        return nullptr;
    PathFillerFields& f = F(p);
    std::memset(&f, 0, sizeof f);
    PathStore_init(env, &p->store);
    p->store.cls = &fillerClass().base;
    if (!doeEnv_failed(env)) {
        f.runsPool = qvPool_create(env, "Run's pool", 124, 0, 1.0f);
        if (!doeEnv_failed(env))
            f.leftSidesPool = qvPool_create(env, "LeftSide's pool", 12, 0, 1.0f);
    }
    if (!doeEnv_failed(env)) {
        f.capX = f.capY = 40;
        f.crossX = static_cast<float*>(doeMem_malloc(env, 160));
        f.crossY = static_cast<float*>(doeMem_malloc(env, 160));
        if (!f.crossX || !f.crossY)
            env->setNoMemory(env);
    }
    f.producer = p->store.producer;
    if (!doeEnv_failed(env)) {
        f.runsBuilder = static_cast<PathFiller_RunsBuilder*>(doeObject_alloc(env, sizeof(PathFiller_RunsBuilder)));
        if (f.runsBuilder) {
            doeObject_init(env, reinterpret_cast<doeObject*>(f.runsBuilder));
            f.runsBuilder->cls = &runsBuilderClass;
            f.runsBuilder->owner = p;
            f.runsBuilder->noSubpath = 1;
        }
    }
    if (!doeEnv_failed(env)) {
        f.fastOutput = static_cast<PathFiller_FastOutputPC*>(doeObject_alloc(env, sizeof(PathFiller_FastOutputPC)));
        if (f.fastOutput) {
            qvPathConsumer_init(env, reinterpret_cast<qvPathConsumer*>(f.fastOutput));
            f.fastOutput->cls = &fastOutputClass;
            f.fastOutput->noSubpath = 1;
        }
    }
    if (doeEnv_failed(env)) {
        cleanup(env, reinterpret_cast<doeObject*>(p));
        doeMem_free(env, p);
        return nullptr;
    }
    reset(env, p);
    return p;
}

void PathFiller_staticInitialize(doeEnv* env) {
    if (users++ > 0)
        return;
    qvPool_staticInitialize(env);
    PathStore_staticInitialize(env);
    LLFiller_staticInitialize(env);
    if (doeEnv_failed(env)) {
        env->error = nullptr;
        return env->setNoMemory(env);
    }
    const LLFillerConstants& c = LLFiller_constants;
    PathFillerConstants& k = PathFiller_constants;
    k.tileSizeL2 = c.tileL2;
    k.tileSize = 1 << k.tileSizeL2;
    k.tileSizeF = static_cast<float>(k.tileSize);
    float S = k.tileSizeF;
    k.quadOne = (c.quadA + 439) / (S * c.quadB);
    k.quadSmall = 0.67f * (c.quadA / 2.0f + 377.5f) / (2 * S * c.quadB);
    k.cubicOne = (c.cubicA + 556) / (S * c.cubicB);
    k.cubicSmall = 0.67f * (c.cubicA / 2.0f + 484) / (2 * S * c.cubicB);
}

void PathFiller_staticFinalize(doeEnv* env) {
    if (--users > 0)
        return;
    qvPool_staticFinalize(env);
    PathStore_staticFinalize(env);
    LLFiller_staticFinalize(env);
}
