// qvPathFiller: records a path (it is a path store), then turns the part of the filled path
// inside an output area into alpha, one 32 x 32 tile at a time, under the even-odd (1) or
// non-zero (2) rule.
#pragma once

#include "llfiller.h"
#include "pathstore.h"

enum { QV_FILL_EVENODD = 1, QV_FILL_NONZERO = 2 };
enum { QV_TILE_EMPTY = 0, QV_TILE_FULL = 1, QV_TILE_MIXED = 2 };

struct PathFiller;
using qvPathFiller = PathFiller;

struct qvPathFillerClass {
    PathStoreClass base;
    void (*setFillMode)(doeEnv* env, qvPathFiller* f, int32_t mode);
    void (*getAlphaBox)(doeEnv* env, qvPathFiller* f, int32_t* box);
    void (*setOutputArea)(doeEnv* env, qvPathFiller* f, float x0, float y0, int32_t w, int32_t h);
    int32_t (*getTileState)(doeEnv* env, qvPathFiller* f);
    void (*writeAlpha8)(doeEnv* env, qvPathFiller* f, int8_t* alpha, int32_t length,
                        int32_t xstride, int32_t ystride, int32_t pix0offset);
    void (*writeAlpha16)(doeEnv* env, qvPathFiller* f, int16_t* alpha, int32_t length,
                         int32_t xstride, int32_t ystride, int32_t pix0offset);
    void (*nextTile)(doeEnv* env, qvPathFiller* f);
    void (*reset)(doeEnv* env, qvPathFiller* f);
};

// A run: the moves of a path piece inside one tile, and the vertical travel of its counting
// part for the tiles on its right.
struct PathFillerRun {
    PathFillerRun* next;
    float yIn, yOut;           // yOut 10.0: no counting part yet
    int16_t words[50];
    int32_t count;
    float endX, endY;
};
static_assert(sizeof(PathFillerRun) == (sizeof(void*) == 4 ? 124 : 128), "run layout");

// Net vertical travel of path parts left of the current tile, in tile units of its row.
struct PathFillerLeftSide {
    PathFillerLeftSide* next;
    float y0, y1;
};

struct PathFiller_RunsBuilder {
    const qvPathConsumerClass* cls;
    float startX, startY;
    float curX, curY;
    int32_t noSubpath;
    qvPathFiller* owner;
};

struct PathFiller_FastOutputPC;
struct PathFiller_FastOutputPCClass {
    qvPathConsumerClass base;
    void (*setTarget8)(doeEnv* env, PathFiller_FastOutputPC* o, LLFillerS* llf, float offX,
                       float offY, int8_t* alpha, int32_t xstride, int32_t ystride, int32_t offset);
    void (*setTarget16)(doeEnv* env, PathFiller_FastOutputPC* o, LLFillerS* llf, float offX,
                        float offY, int16_t* alpha, int32_t xstride, int32_t ystride, int32_t offset);
};

struct PathFiller_FastOutputPC {
    const PathFiller_FastOutputPCClass* cls;
    LLFillerS* llf;
    float offX, offY;
    int8_t* alpha8;
    int16_t* alpha16;
    int32_t kind;              // 1: 8-bit, 0: 16-bit
    int32_t xstride, ystride, offset;
    int32_t startX, startY;    // sub-pixels
    int32_t noSubpath;
};

// The filler record, laid out after the store's fields.
struct PathFillerFields {
    int32_t resetDone;
    PathStore_FPP* producer;
    uint8_t state;             // bit 0 fill mode set, bit 1 output area set and tiles remain
    int32_t fillMode;
    float box[4];
    PathFillerRun*** tileTable;   // column pointers, then the cells
    int32_t column, row;
    int32_t tileHeightPx;
    float tileHeight;
    int32_t singleTile;
    float areaX, areaY;
    int32_t areaW, areaH;
    int32_t columns, rows;
    float widthT, heightT;
    float* crossX;
    float* crossY;
    int32_t capX, capY;
    PathFiller_RunsBuilder* runsBuilder;
    PathFillerLeftSide* leftSides;
    PathFiller_FastOutputPC* fastOutput;
    qvPool* runsPool;
    qvPool* leftSidesPool;
};

struct PathFiller {
    PathStore store;
    PathFillerFields f;
};
static_assert(sizeof(void*) != 4 || sizeof(PathFiller) == 192, "qvPathFiller layout");

extern const qvPathFillerClass& qvPathFiller_class;

PathFiller* PathFiller_create(doeEnv* env);
void PathFiller_staticInitialize(doeEnv* env);
void PathFiller_staticFinalize(doeEnv* env);

// Tile geometry and curve thresholds, set by the class initialisation.
struct PathFillerConstants {
    int32_t tileSizeL2;
    int32_t tileSize;
    float tileSizeF;
    float quadOne, quadSmall;     // tile units
    float cubicOne, cubicSmall;
};
extern PathFillerConstants PathFiller_constants;

// Calls through the filler's class record.
inline const qvPathFillerClass* qvPathFiller_cls(PathFiller* f) {
    return reinterpret_cast<const qvPathFillerClass*>(f->store.cls);
}
