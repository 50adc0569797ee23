// The software low-level filler: segments become steps in a buffer, a flush runs them through
// the step table into the cell grid (clipping them to the area first unless every point was
// inside), and the writers turn covers and areas into alpha.
#include "llfiller.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

int users;
LLFillerS* shared;
doeMutex mutex;

constexpr int64_t kOne = int64_t(1) << 27;
constexpr int64_t kHalf = int64_t(1) << 26;

inline int8_t* cell(LLFillerS* f, int col, int row) {
    return f->grid + (row + 1) * LLF_GRID_STRIDE + (col + 1) * 2;
}

bool inside(const LLFillerS* f, int32_t x, int32_t y) { return x >= 0 && x <= f->W && y >= 0 && y <= f->H; }

// Table pass over n steps from (x, y).
void tablePass(LLFillerS* f, int32_t x, int32_t y, const int8_t* steps, int n) {
    const LLStepTable& t = LLFillerS_stepTable();
    int8_t* c = cell(f, x >> 3, y >> 3);
    int state = ((x & 7) << 3) | (y & 7);
    int8_t area = c[1];
    for (int s = 0; s < n; s++) {
        int dx = steps[2 * s], dy = steps[2 * s + 1];
        const uint8_t* op = t.ops + t.index[(state << 8) | ((dx & 15) << 4) | (dy & 15)];
        for (;; op++) {
            uint8_t o = *op;
            if (o < 0x80) {
                area = static_cast<int8_t>(area + o - 64);
            } else if (o < 0xC0) {
                c[1] = area;
                int h = (o >> 4) & 3, v = (o >> 2) & 3;
                c += (h == 1 ? 2 : h ? -2 : 0) + (v == 1 ? LLF_GRID_STRIDE : v ? -LLF_GRID_STRIDE : 0);
                area = c[1];
                int k = o & 3;
                c[0] = static_cast<int8_t>(c[0] + (k == 3 ? -1 : k));
            } else {
                c[1] = area;
                state = o & 0x3F;
                break;
            }
        }
    }
}

void addLeftSide(doeEnv*, LLFillerS* f, int32_t y0, int32_t y1) {
    if (y0 == y1)
        return;
    int32_t lo = std::min(y0, y1), hi = std::max(y0, y1);
    int sign = y1 > y0 ? 1 : -1;
    int first = std::max((lo + 7) >> 3, 0), end = std::min((hi + 7) >> 3, 33);
    for (int r = first; r < end; r++) {
        int8_t* c = cell(f, -1, r);
        c[0] = static_cast<int8_t>(c[0] + sign);
    }
}

// The clipping pass: steps right of, above or below the area are dropped, stretches left
// of it become left sides, the rest go through the table.
void clipPass(doeEnv* env, LLFillerS* f) {
    int n = f->pending / 2;
    f->steps[2 * n] = f->steps[2 * n + 1] = 0;
    int32_t x = f->runX, y = f->runY;
    int s = 0;
    auto box = [&](int i, int32_t px, int32_t py, int32_t& xlo, int32_t& xhi, int32_t& ylo, int32_t& yhi) {
        int32_t qx = px + f->steps[2 * i], qy = py + f->steps[2 * i + 1];
        xlo = std::min(px, qx), xhi = std::max(px, qx), ylo = std::min(py, qy), yhi = std::max(py, qy);
    };
    auto advance = [&]() { x += f->steps[2 * s]; y += f->steps[2 * s + 1]; s++; };
    int32_t xlo, xhi, ylo, yhi;
    while (s < n) {
        while (s < n) {
            box(s, x, y, xlo, xhi, ylo, yhi);
            if (!(xlo >= f->W || ylo >= f->H || yhi <= 0))
                break;
            advance();
        }
        int32_t from = y;
        bool any = false;
        while (s < n) {
            box(s, x, y, xlo, xhi, ylo, yhi);
            if (xhi > 0)
                break;
            advance();
            any = true;
        }
        if (any) {
            int32_t a = std::clamp(from, 0, f->H), b = std::clamp(y, 0, f->H);
            if (a != b)
                addLeftSide(env, f, a, b);
        }
        int32_t sx = x, sy = y;
        int first = s;
        while (s < n) {
            box(s, x, y, xlo, xhi, ylo, yhi);
            if (!(xlo < f->W && xhi > 0 && ylo < f->H && yhi > 0))
                break;
            advance();
        }
        if (s > first)
            tablePass(f, sx, sy, f->steps + 2 * first, s - first);
    }
}

void flush(doeEnv* env, LLFillerS* f) {
    if (f->pending == 0)
        return;
    if (f->allInside)
        tablePass(f, f->runX, f->runY, f->steps, f->pending / 2);
    else
        clipPass(env, f);
    f->pending = 0;
}

void moveTo(doeEnv* env, LLFillerS* f, int32_t x, int32_t y) {
    flush(env, f);
    f->runX = f->curX = x;
    f->runY = f->curY = y;
    f->allInside = inside(f, x, y);
}

// Makes room for n steps.
void reserve(doeEnv* env, LLFillerS* f, int n) {
    if (2 * n + f->pending >= 256 && f->pending > 0)
        moveTo(env, f, f->curX, f->curY);
}

void push(LLFillerS* f, int dx, int dy) {
    f->steps[f->pending++] = static_cast<int8_t>(dx);
    f->steps[f->pending++] = static_cast<int8_t>(dy);
}

// The smallest k with 7 * 2^k >= span.
int stepsLog2(int64_t span) {
    int k = 0;
    while ((int64_t(7) << k) < span)
        k++;
    return k;
}

void lineTo(doeEnv* env, LLFillerS* f, int32_t x, int32_t y) {
    int64_t dx = int64_t(x) - f->curX, dy = int64_t(y) - f->curY;
    int64_t m = std::max(std::llabs(dx), std::llabs(dy));
    if (m == 0)
        return;
    int k = stepsLog2(m);
    if (k > 7) {   // longer than the buffer holds: in two halves
        lineTo(env, f, static_cast<int32_t>(f->curX + dx / 2), static_cast<int32_t>(f->curY + dy / 2));
        return lineTo(env, f, x, y);
    }
    reserve(env, f, 1 << k);
    if (!inside(f, x, y))
        f->allInside = 0;
    if (k == 0) {
        push(f, static_cast<int>(dx), static_cast<int>(dy));
    } else {
        int64_t ax = kHalf, ay = kHalf;
        for (int i = 0; i < (1 << k); i++) {
            ax += dx << (27 - k);
            ay += dy << (27 - k);
            push(f, static_cast<int>(ax >> 27), static_cast<int>(ay >> 27));
            ax &= kOne - 1;
            ay &= kOne - 1;
        }
    }
    f->curX = x;
    f->curY = y;
}

// Forward differencing of a polynomial curve of degree d (2 or 3) with 2^k steps; diff[a][j]
// is the j-th difference of axis a scaled by 2^27.
void differences(LLFillerS* f, int k, int degree, int64_t diff[2][3]) {
    int64_t acc[2] = {kHalf, kHalf};
    for (int i = 0; i < (1 << k); i++) {
        int step[2];
        for (int a = 0; a < 2; a++) {
            acc[a] += diff[a][0];
            step[a] = static_cast<int>(acc[a] >> 27);
            acc[a] &= kOne - 1;
            for (int j = 0; j + 1 < degree; j++)
                diff[a][j] += diff[a][j + 1];
        }
        if (step[0] || step[1])
            push(f, step[0], step[1]);
    }
}

void curveTo(doeEnv* env, LLFillerS* f, int degree, const int32_t* pts) {
    int64_t p[4][2] = {{f->curX, f->curY}};
    for (int i = 1; i <= degree; i++)
        p[i][0] = pts[2 * i - 2], p[i][1] = pts[2 * i - 1];
    int64_t m = 0;
    for (int i = 0; i < degree; i++)
        m = std::max({m, std::llabs(p[i + 1][0] - p[i][0]), std::llabs(p[i + 1][1] - p[i][1])});
    if (m <= 7) {
        for (int i = 1; i <= degree; i++)
            if (p[i][0] != p[i - 1][0] || p[i][1] != p[i - 1][1])
                lineTo(env, f, static_cast<int32_t>(p[i][0]), static_cast<int32_t>(p[i][1]));
        return;
    }
    int k = stepsLog2(degree * m);
    if (k > 7) {   // larger than the buffer holds: halved at t = 1/2 on the sub-pixel grid
        int64_t v[4][4][2];   // de Casteljau levels
        for (int i = 0; i <= degree; i++)
            v[0][i][0] = p[i][0], v[0][i][1] = p[i][1];
        for (int l = 1; l <= degree; l++)
            for (int i = 0; i + l <= degree; i++)
                for (int a = 0; a < 2; a++)
                    v[l][i][a] = (v[l - 1][i][a] + v[l - 1][i + 1][a]) >> 1;
        int32_t first[6], second[6];
        for (int l = 1; l <= degree; l++)
            for (int a = 0; a < 2; a++) {
                first[2 * (l - 1) + a] = static_cast<int32_t>(v[l][0][a]);
                second[2 * (l - 1) + a] = static_cast<int32_t>(l == degree ? p[degree][a] : v[degree - l][l][a]);
            }
        curveTo(env, f, degree, first);
        return curveTo(env, f, degree, second);
    }
    reserve(env, f, 1 << k);
    for (int i = 1; i <= degree; i++)
        if (!inside(f, static_cast<int32_t>(p[i][0]), static_cast<int32_t>(p[i][1])))
            f->allInside = 0;
    int64_t diff[2][3] = {};
    for (int a = 0; a < 2; a++) {
        if (degree == 2) {
            int64_t b = 2 * (p[1][a] - p[0][a]), c = p[2][a] - 2 * p[1][a] + p[0][a];
            diff[a][0] = (b << (27 - k)) + (c << (27 - 2 * k));
            diff[a][1] = (2 * c) << (27 - 2 * k);
        } else {
            int64_t b = 3 * (p[1][a] - p[0][a]), c = 3 * (p[2][a] - 2 * p[1][a] + p[0][a]),
                    d = p[3][a] - 3 * p[2][a] + 3 * p[1][a] - p[0][a];
            diff[a][0] = (b << (27 - k)) + (c << (27 - 2 * k)) + (d << (27 - 3 * k));
            diff[a][1] = (2 * c << (27 - 2 * k)) + (6 * d << (27 - 3 * k));
            diff[a][2] = 6 * d << (27 - 3 * k);
        }
    }
    differences(f, k, degree, diff);
    f->curX = static_cast<int32_t>(p[degree][0]);
    f->curY = static_cast<int32_t>(p[degree][1]);
}

void quadTo(doeEnv* env, LLFillerS* f, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t pts[] = {x1, y1, x2, y2};
    curveTo(env, f, 2, pts);
}

void cubicTo(doeEnv* env, LLFillerS* f, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
             int32_t y3) {
    const int32_t pts[] = {x1, y1, x2, y2, x3, y3};
    curveTo(env, f, 3, pts);
}

// Alpha of every pixel of the area from the covers and areas, under the fill mode.
template <class T>
void write(LLFillerS* f, T* dst, int32_t xstride, int32_t ystride, int32_t offset, T full,
           const T* alpha) {
    int h = f->H >> 3, w = f->W >> 3;
    for (int r = 0; r < h; r++) {
        const int8_t* c = cell(f, -1, r);
        int32_t wind = c[0];
        T base = (f->fillMode == 2 ? wind != 0 : (wind & 1) != 0) ? full : 0;
        T* out = dst + offset + r * ystride;
        for (int q = 0; q < w; q++, out += xstride) {
            c += 2;
            int a = c[1], k = c[0];
            if (f->fillMode == 2) {
                *out = a ? alpha[std::min(std::abs(a + 64 * wind), 64)] : base;
                wind += k;
                if (k) base = wind ? full : 0;
            } else {
                int l = std::min(std::abs(a), 64);
                *out = a ? alpha[(wind & 1) ? 64 - l : l] : base;
                if (k) base = ((wind + k) & 1) ? full : 0;
                wind += k;
            }
        }
    }
}

void clearCells(LLFillerS* f) {
    int h = f->H >> 3, w = f->W >> 3;
    for (int r = 0; r <= h && r < 33; r++)
        std::memset(cell(f, -1, r), 0, 2 * std::min(w + 2, int(LLF_GRID_COLUMNS)));
}

void emitAlpha8(doeEnv* env, LLFillerS* f, int8_t* dst, int32_t xstride, int32_t ystride, int32_t offset) {
    flush(env, f);
    write<uint8_t>(f, reinterpret_cast<uint8_t*>(dst), xstride, ystride, offset, 0xFF, LLF_alpha8);
    clearCells(f);
}

void emitAlpha16(doeEnv* env, LLFillerS* f, int16_t* dst, int32_t xstride, int32_t ystride, int32_t offset) {
    flush(env, f);
    write<uint16_t>(f, reinterpret_cast<uint16_t*>(dst), xstride, ystride, offset, 0xFFFF, LLF_alpha16);
    clearCells(f);
}

void setArea(doeEnv*, LLFillerS* f, int32_t fillMode, int32_t width, int32_t height) {
    f->fillMode = fillMode;
    f->widthPx = width;
    f->W = width << LLF_SUBPIXEL_L2;
    f->H = height << LLF_SUBPIXEL_L2;
}

const char* typeName() { return "LLFillerS"; }

void cleanup(doeEnv* env, doeObject* obj) {
    auto* f = reinterpret_cast<LLFillerS*>(obj);
    if (f->steps) doeMem_free(env, f->steps);
    if (f->grid) doeMem_free(env, f->grid);
    f->steps = nullptr;
    f->grid = nullptr;
    doeObject_cleanup(env, obj);
}

template <class T>
constexpr std::array<T, 65> alphaTable() {
    std::array<T, 65> v{};
    constexpr int64_t full = T(~T(0));
    for (int n = 0; n <= 64; n++)
        v[n] = static_cast<T>((2 * n * full + 64) / 128);   // n * full / 64, rounded half up
    return v;
}
constexpr std::array<uint8_t, 65> kAlpha8 = alphaTable<uint8_t>();
constexpr std::array<uint16_t, 65> kAlpha16 = alphaTable<uint16_t>();

}  // namespace

const uint8_t* const LLF_alpha8 = kAlpha8.data();
const uint16_t* const LLF_alpha16 = kAlpha16.data();

const LLFillerSClass LLFillerS_class = {
    {sizeof(LLFillerS), typeName, doeObject_copy, cleanup, doeObject_enumOwned, doeObject_hook},
    setArea, addLeftSide, moveTo, lineTo, quadTo, cubicTo, emitAlpha8, emitAlpha16,
};

void LLFillerS_init(doeEnv* env, LLFillerS* f) {
    doeObject_init(env, reinterpret_cast<doeObject*>(f));
    f->cls = &LLFillerS_class;
    f->fillMode = 2;
    f->W = f->H = f->widthPx = 0;
    f->pending = 0;
    f->runX = f->runY = f->curX = f->curY = 0;
    f->allInside = 1;
    f->steps = static_cast<int8_t*>(doeMem_malloc(env, LLF_STEP_BYTES));
    f->grid = static_cast<int8_t*>(doeMem_malloc(env, LLF_GRID_BYTES));
    if (!f->steps || !f->grid) {
        env->setNoMemory(env);
        return cleanup(env, reinterpret_cast<doeObject*>(f));
    }
    std::memset(f->grid, 0, LLF_GRID_BYTES);
}

LLFillerS* LLFillerS_create(doeEnv* env) {
    auto* f = static_cast<LLFillerS*>(doeObject_alloc(env, sizeof(LLFillerS)));
    if (!f)
        return nullptr;
    LLFillerS_init(env, f);
    if (doeEnv_failed(env)) {
        doeMem_free(env, f);
        return nullptr;
    }
    return f;
}

void LLFillerS_staticInitialize(doeEnv* env) {
    if (users++ > 0)
        return;
    LLFillerS_stepTable();
    mutex = doeMutex_create(env);
    if (!doeEnv_failed(env))
        shared = LLFillerS_create(env);
}

void LLFillerS_staticFinalize(doeEnv* env) {
    if (--users > 0)
        return;
    doeObject_destroy(env, shared);
    shared = nullptr;
    doeMutex_destroy(env, mutex);
    mutex = nullptr;
}

LLFillerS* LLFillerS_shared() { return shared; }
doeMutex LLFillerS_mutex() { return mutex; }
