// The low-level filler: anti-aliased coverage of a path in integer sub-pixels over one area of
// at most 32 x 32 pixels, accumulated in a cell grid through a table of short steps and
// written as 8- or 16-bit alpha under the even-odd (1) or non-zero (2) rule.
#pragma once

#include "doe.h"

#include <cstdint>

struct LLFillerS;

struct LLFillerSClass {
    doeClass base;
    void (*setArea)(doeEnv* env, LLFillerS* f, int32_t fillMode, int32_t width, int32_t height);
    void (*addLeftSide)(doeEnv* env, LLFillerS* f, int32_t y0, int32_t y1);
    void (*moveTo)(doeEnv* env, LLFillerS* f, int32_t x, int32_t y);
    void (*lineTo)(doeEnv* env, LLFillerS* f, int32_t x, int32_t y);
    void (*quadTo)(doeEnv* env, LLFillerS* f, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void (*cubicTo)(doeEnv* env, LLFillerS* f, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t x3, int32_t y3);
    void (*emitAlpha8)(doeEnv* env, LLFillerS* f, int8_t* dst, int32_t xstride, int32_t ystride,
                       int32_t offset);
    void (*emitAlpha16)(doeEnv* env, LLFillerS* f, int16_t* dst, int32_t xstride,
                        int32_t ystride, int32_t offset);
};

enum {
    LLF_SUBPIXEL_L2 = 3,
    LLF_TILE_L2 = 5,
    LLF_GRID_COLUMNS = 34,
    LLF_GRID_STRIDE = 2 * LLF_GRID_COLUMNS,
    LLF_GRID_BYTES = LLF_GRID_STRIDE * 34,
    LLF_STEP_BYTES = 258,
};

struct LLFillerS {
    const LLFillerSClass* cls;
    int32_t fillMode;
    int32_t W, H;              // area in sub-pixels
    int32_t widthPx;
    int32_t pending;           // bytes of steps pending
    int8_t* steps;             // (dx, dy) pairs
    int32_t runX, runY;        // where the pending steps begin
    int32_t allInside;
    int32_t curX, curY;
    int8_t* grid;              // cover, area per cell
};
static_assert(sizeof(void*) != 4 || sizeof(LLFillerS) == 52, "LLFillerS layout");

extern const LLFillerSClass LLFillerS_class;

// The constants the filler's class initialisation reads.
struct LLFillerConstants {
    int32_t subpixelL2;        // 3
    int32_t tileL2;            // 5
    float tileSubpixels;       // 256.0
    float subpixelsPerPixel;   // 8.0
    int32_t quadA, quadB;      // cost weights of quadratic curves
    int32_t cubicA, cubicB;    // and of cubic curves
};
extern LLFillerConstants LLFiller_constants;

// Alpha of coverage 0..64.
extern const uint8_t* const LLF_alpha8;
extern const uint16_t* const LLF_alpha16;

void LLFiller_staticInitialize(doeEnv* env);
void LLFiller_staticFinalize(doeEnv* env);
LLFillerS* LLFiller_acquire(doeEnv* env);
void LLFiller_release(doeEnv* env, LLFillerS* f);

void LLFillerS_staticInitialize(doeEnv* env);
void LLFillerS_staticFinalize(doeEnv* env);
LLFillerS* LLFillerS_create(doeEnv* env);
void LLFillerS_init(doeEnv* env, LLFillerS* f);
// The shared object and its mutex (NULL before the first class initialisation).
LLFillerS* LLFillerS_shared();
doeMutex LLFillerS_mutex();

// The step table: index by ((state << 8) | ((dx & 15) << 4) | (dy & 15)) into the op stream.
struct LLStepTable {
    const uint16_t* index;     // 16384 entries
    const uint8_t* ops;
    int32_t opBytes;
};
const LLStepTable& LLFillerS_stepTable();

// The alternative filler variant: never available.
int LLFillerH_available();
void LLFillerH_staticInitialize(doeEnv* env);
void LLFillerH_staticFinalize(doeEnv* env);
