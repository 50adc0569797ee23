// The filler: tile states, visiting order and errors from worked examples, and whole images
// assembled tile by tile against exact areas of the filled shapes.
#include "coverage_model.h"
#include "fakejni.h"
#include "filler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct Filler : ::testing::Test {
    FakeJni jni;
    doeEnv* env = doeEnv_create();
    PathFiller* p = nullptr;
    const qvPathFillerClass* ops = nullptr;
    std::vector<std::vector<int>> states;   // per tile row

    void SetUp() override {
        env->jni = &jni.env;
        PathFiller_staticInitialize(env);
        ASSERT_FALSE(doeEnv_failed(env));
        p = PathFiller_create(env);
        ASSERT_NE(p, nullptr);
        ops = qvPathFiller_cls(p);
    }
    void TearDown() override {
        doeObject_destroy(env, p);
        PathFiller_staticFinalize(env);
        EXPECT_EQ(jni.globals, 0);
        doeEnv_destroy(env);
    }
    qvPathConsumer* pc() { return reinterpret_cast<qvPathConsumer*>(p); }
    // A fresh fill of closed polygons (pixel coordinates).
    void path(int mode, const std::vector<ModelPolygon>& shape) {
        ops->reset(env, p);
        ops->setFillMode(env, p, mode);
        qvpc::beginPath(env, pc());
        for (const ModelPolygon& poly : shape) {
            qvpc::beginSubpath(env, pc(), (float)poly[0].x, (float)poly[0].y);
            for (size_t i = 1; i < poly.size(); i++)
                qvpc::appendLine(env, pc(), (float)poly[i].x, (float)poly[i].y);
            qvpc::closedSubpath(env, pc());
        }
        qvpc::endPath(env, pc());
        ASSERT_FALSE(doeEnv_failed(env));
    }
    // The whole output area, tile by tile, into one 8-bit image; the tile states are kept.
    std::vector<uint8_t> render(float x0, float y0, int w, int h) {
        std::vector<uint8_t> img(w * h, 0x5A);
        states.clear();
        ops->setOutputArea(env, p, x0, y0, w, h);
        EXPECT_FALSE(doeEnv_failed(env));
        for (int row = 0; row * 32 < h; row++) {
            states.emplace_back();
            for (int col = 0; col * 32 < w; col++) {
                int s = ops->getTileState(env, p);
                states.back().push_back(s);
                int off = row * 32 * w + col * 32;
                if (s == QV_TILE_MIXED) {
                    ops->writeAlpha8(env, p, reinterpret_cast<int8_t*>(img.data()), w * h, 1, w, off);
                } else {
                    for (int r = row * 32; r < std::min(h, row * 32 + 32); r++)
                        for (int q = col * 32; q < std::min(w, col * 32 + 32); q++)
                            img[r * w + q] = s == QV_TILE_FULL ? 255 : 0;
                    ops->nextTile(env, p);
                }
                EXPECT_FALSE(doeEnv_failed(env));
            }
        }
        EXPECT_EQ(ops->getTileState(env, p), -1);   // no tiles left
        expectError(qvPRError, 23);
        return img;
    }
    void expectError(doeError* table, int code) {
        EXPECT_EQ(env->error, table);
        EXPECT_EQ(env->code, code);
        env->error = nullptr;
    }
};

ModelPolygon rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A rectangle from x 10 to 100 and y -5 to 80 over a 64 x 64 area at the origin.
TEST_F(Filler, RectangleTileStates) {
    for (int mode : {QV_FILL_EVENODD, QV_FILL_NONZERO}) {
        path(mode, {rect(10, -5, 100, 80)});
        auto img = render(0, 0, 64, 64);
        EXPECT_EQ(states, (std::vector<std::vector<int>>{{2, 1}, {2, 1}}));
        for (int r = 0; r < 64; r++)
            for (int q = 0; q < 64; q++)
                ASSERT_EQ(img[r * 64 + q], q >= 10 ? 255 : 0) << q << "," << r;
    }
}

// 100 x 70: four columns (the last 4 pixels wide), three rows (the last 6 high).
TEST_F(Filler, VisitingOrderAndPartialTiles) {
    path(QV_FILL_NONZERO, {rect(0, 0, 100, 70)});
    std::vector<uint8_t> img(100 * 70, 0);
    ops->setOutputArea(env, p, 0, 0, 100, 70);
    std::vector<int> cols, rowsSeen;
    for (int n = 0; n < 12; n++) {
        cols.push_back(p->f.column);
        rowsSeen.push_back(p->f.row);
        // Exactly the tile's size fits at the array's end.
        int tw = p->f.column == 4 ? 4 : 32, th = p->f.row == 2 ? 6 : 32;
        int off = 100 * 70 - 1 - ((th - 1) * 100 + (tw - 1));
        ops->writeAlpha8(env, p, reinterpret_cast<int8_t*>(img.data()), 100 * 70, 1, 100, off);
        ASSERT_FALSE(doeEnv_failed(env)) << n;
    }
    EXPECT_EQ(cols, (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}));
    EXPECT_EQ(rowsSeen, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(img[100 * 70 - 1], 255);
    ops->nextTile(env, p);
    expectError(qvPRError, 25);
}

TEST_F(Filler, EmptyPath) {
    path(QV_FILL_NONZERO, {});
    int32_t box[4];
    ops->getAlphaBox(env, p, box);
    for (int v : box)
        EXPECT_EQ(v, INT_MIN);
    ops->setOutputArea(env, p, 0, 0, 20, 10);
    EXPECT_TRUE(p->f.singleTile);
    EXPECT_EQ(ops->getTileState(env, p), QV_TILE_MIXED);
    std::vector<int16_t> a(200, 99);
    ops->writeAlpha16(env, p, a.data(), 200, 1, 20, 0);
    for (int16_t v : a)
        ASSERT_EQ(v, 0);
    render(0, 0, 70, 40);
    EXPECT_EQ(states, (std::vector<std::vector<int>>{{0, 0, 0}, {0, 0, 0}}));
}

TEST_F(Filler, AlphaBox) {
    ops->reset(env, p);
    ops->setFillMode(env, p, QV_FILL_NONZERO);
    qvpc::beginPath(env, pc());
    qvpc::beginSubpath(env, pc(), 0.5f, 0.5f);
    qvpc::appendLine(env, pc(), 10.2f, 3.0f);
    qvpc::endPath(env, pc());
    int32_t box[4];
    ops->getAlphaBox(env, p, box);
    EXPECT_EQ(std::vector<int>(box, box + 4), (std::vector<int>{0, 0, 11, 3}));
}

// A closed path left of the area: runs along the left edge of column 1, left sides that
// cancel, nothing drawn.
TEST_F(Filler, PathLeftOfTheArea) {
    path(QV_FILL_NONZERO, {rect(-50, 5, -10, 60)});
    auto img = render(0, 0, 96, 64);
    EXPECT_EQ(states, (std::vector<std::vector<int>>{{2, 0, 0}, {2, 0, 0}}));
    for (uint8_t v : img)
        ASSERT_EQ(v, 0);
}

// A path left of the area that crosses it vertically winds every pixel of the rows it spans.
TEST_F(Filler, WindingFromTheLeft) {
    path(QV_FILL_EVENODD, {rect(-50, 16, 150, 48)});
    auto img = render(0, 0, 64, 64);
    for (int r = 0; r < 64; r++)
        for (int q = 0; q < 64; q++)
            ASSERT_EQ(img[r * 64 + q], r >= 16 && r < 48 ? 255 : 0) << q << "," << r;
}

TEST_F(Filler, OverlapUnderBothRules) {
    std::vector<ModelPolygon> two = {rect(0, 0, 80, 80), rect(30, 30, 110, 110)};
    for (int mode : {QV_FILL_EVENODD, QV_FILL_NONZERO}) {
        path(mode, two);
        auto img = render(0, 0, 128, 128);
        // Tile (3, 1) (pixels 64..95 x 32..63) overlaps both squares only partly; (2, 1) lies in both.
        EXPECT_EQ(states[1][1], mode == QV_FILL_NONZERO ? QV_TILE_FULL : QV_TILE_EMPTY);
        for (int r = 0; r < 128; r++)
            for (int q = 0; q < 128; q++) {
                bool a = q < 80 && r < 80, b = q >= 30 && r >= 30 && q < 110 && r < 110;
                ASSERT_EQ(img[r * 128 + q], (mode == QV_FILL_NONZERO ? a || b : a != b) ? 255 : 0)
                    << mode << " " << q << "," << r;
            }
    }
}

TEST_F(Filler, Errors) {
    ops->reset(env, p);
    ops->setOutputArea(env, p, 0, 0, 10, 10);
    expectError(qvPRError, 22);
    ops->setFillMode(env, p, 3);
    expectError(qvPRError, 27);
    ops->setFillMode(env, p, QV_FILL_EVENODD);
    ops->setFillMode(env, p, QV_FILL_EVENODD);
    expectError(qvPRError, 2);
    ops->getAlphaBox(env, p, nullptr);
    expectError(qvPRError, 21);
    qvpc::beginPath(env, pc());
    qvpc::beginSubpath(env, pc(), 0, 0);
    qvpc::appendLine(env, pc(), 2000000, 0);
    qvpc::endPath(env, pc());
    expectError(qvPathException, 1);

    path(QV_FILL_NONZERO, {rect(1, 1, 40, 40)});
    ops->setOutputArea(env, p, 0, 0, 0, 10);
    expectError(qvPRError, 42);
    ops->setOutputArea(env, p, -2000000, 0, 10, 10);
    expectError(qvPRException, 1);
    ops->writeAlpha8(env, p, nullptr, 0, 1, 1, 0);
    expectError(qvPRError, 24);
    ops->setOutputArea(env, p, 0, 0, 64, 64);
    std::vector<int16_t> a(32 * 32);
    ops->writeAlpha16(env, p, a.data(), 1024, 1, 0, 0);
    expectError(qvPRError, 43);
    ops->writeAlpha16(env, p, a.data(), 1023, 1, 32, 0);
    expectError(qvPRException, 2);
    EXPECT_EQ(p->f.column, 1);   // the tile stays current
    ops->writeAlpha16(env, p, a.data(), 1024, 1, 32, 0);
    EXPECT_FALSE(doeEnv_failed(env));
    EXPECT_EQ(p->f.column, 2);
}

// The largest areas the bounds allow have about 32767 x 32767 tiles: a table of a pointer per
// tile is 4 GiB or more, beyond a 32-bit process (and beyond a 32-bit size, where it must not
// wrap to a small block). The area is refused for want of memory, no tile is current, and the
// filler takes a small area again.
TEST_F(Filler, AreaTooLargeForTheTileTable) {
    path(QV_FILL_NONZERO, {rect(1, 1, 40, 40)});
    struct Case {
        float x0, y0;
        int w, h;
    };
    // (32767 + 1)^2 pointers: 2^32 bytes; 32768 x 32769: 2^32 + 2^17; 31251 x 32768: just under 2^32.
    for (Case c : {Case{-1e6f, -1e6f, 1048544, 1048544}, Case{-1e6f, -1e6f, 1048544, 1048576},
                   Case{0, -1e6f, 1000000, 1048544}}) {
        ops->setOutputArea(env, p, c.x0, c.y0, c.w, c.h);
        expectError(doeNoMemoryError, 1);
        EXPECT_EQ(ops->getTileState(env, p), -1);
        expectError(qvPRError, 23);
        ops->nextTile(env, p);
        expectError(qvPRError, 25);
    }
    auto img = render(0, 0, 64, 64);
    EXPECT_EQ(states, (std::vector<std::vector<int>>{{2, 2}, {2, 2}}));
    EXPECT_EQ(img[20 * 64 + 20], 255);
    EXPECT_EQ(img[50 * 64 + 50], 0);
}

// Edges are drawn as steps between sub-pixel grid points within half a sub-pixel of the true
// edge on either axis, and pieces are cut at tile lines on that grid: a pixel crossed by an
// edge may differ from its exact area by up to about 6/64 pixel, plus the table's rounding.
constexpr double kEdgeTolerance = 8;

// Random simple polygons with vertices on the sub-pixel grid over areas of several tiles at
// an offset: every pixel against its exact area, and the total against the polygon's area.
TEST_F(Filler, RandomPolygonsMatchExactAreas) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> U(0, 1);
    for (int n = 0; n < 24; n++) {
        int w = 20 + rng() % 90, h = 20 + rng() % 90;
        float ax = -17 + (int)(rng() % 40), ay = 9 - (int)(rng() % 30);
        double cx = ax + w * U(rng), cy = ay + h * U(rng), R = 0.3 * std::max(w, h) + 10 * (n % 3);
        std::vector<double> angles;
        for (int k = 0, m = 3 + rng() % 10; k < m; k++)
            angles.push_back(2 * M_PI * U(rng));
        std::sort(angles.begin(), angles.end());
        if (n % 2)
            std::reverse(angles.begin(), angles.end());
        ModelPolygon poly, local;
        for (double a : angles) {
            double r = R * (0.2 + 0.8 * U(rng));
            poly.push_back({std::round((cx + r * cos(a)) * 8) / 8, std::round((cy + r * sin(a)) * 8) / 8});
            local.push_back({(poly.back().x - ax) * 8, (poly.back().y - ay) * 8});
        }
        for (int mode : {QV_FILL_EVENODD, QV_FILL_NONZERO}) {
            SCOPED_TRACE(n);
            path(mode, {poly});
            auto img = render(ax, ay, w, h);
            double total = 0, want = 0;
            for (int r = 0; r < h; r++)
                for (int q = 0; q < w; q++) {
                    double exact = modelClippedArea(local, q, r);
                    int lo = LLF_alpha8[std::max(0, (int)std::floor(exact - kEdgeTolerance))];
                    int hi = LLF_alpha8[std::min(64, (int)std::ceil(exact + kEdgeTolerance))];
                    ASSERT_TRUE(img[r * w + q] >= lo && img[r * w + q] <= hi)
                        << "pixel " << q << "," << r << " alpha " << (int)img[r * w + q] << " exact " << exact;
                    total += img[r * w + q] / 255.0;
                    want += exact / 64;
                }
            EXPECT_NEAR(total, want, 0.01 * want + 1);
        }
    }
}

// A shape in one tile renders close to its exact area both in single-tile mode and cut into
// tiles (its vertices off the sub-pixel grid).
TEST_F(Filler, SingleTileAndTiledAgree) {
    ModelPolygon star;
    for (int k = 0; k < 10; k++) {
        double r = k % 2 ? 6 : 14, a = k * M_PI / 5;
        star.push_back({16 + r * cos(a), 16 + r * sin(a)});
    }
    ModelPolygon scaled;
    for (auto v : star)
        scaled.push_back({v.x * 8, v.y * 8});
    for (int mode : {QV_FILL_EVENODD, QV_FILL_NONZERO}) {
        path(mode, {star});
        auto one = render(0, 0, 32, 32);
        EXPECT_TRUE(p->f.singleTile);
        auto tiled = render(-40, -20, 100, 70);
        EXPECT_FALSE(p->f.singleTile);
        for (int r = 0; r < 32; r++)
            for (int q = 0; q < 32; q++) {
                double exact = modelClippedArea(scaled, q, r) * 255 / 64;
                ASSERT_NEAR(one[r * 32 + q], exact, 4 * (kEdgeTolerance + 1)) << q << "," << r;
                ASSERT_NEAR(tiled[(r + 20) * 100 + q + 40], exact, 4 * (kEdgeTolerance + 1)) << q << "," << r;
            }
    }
}

// A circle of four cubics and an ellipse of quadratics across tiles against fine polygons.
TEST_F(Filler, CurvesAcrossTiles) {
    const double k = 0.5522847498, R = 45, c = 50;
    ModelPolygon flat;
    ops->reset(env, p);
    ops->setFillMode(env, p, QV_FILL_NONZERO);
    qvpc::beginPath(env, pc());
    qvpc::beginSubpath(env, pc(), (float)(c + R), (float)c);
    for (int q = 0; q < 4; q++) {
        double a = q * M_PI / 2, b = a + M_PI / 2;
        double p0[2] = {c + R * cos(a), c + R * sin(a)}, p3[2] = {c + R * cos(b), c + R * sin(b)};
        double p1[2] = {p0[0] - k * R * sin(a), p0[1] + k * R * cos(a)};
        double p2[2] = {p3[0] + k * R * sin(b), p3[1] - k * R * cos(b)};
        qvpc::appendCubic(env, pc(), (float)p1[0], (float)p1[1], (float)p2[0], (float)p2[1], (float)p3[0], (float)p3[1]);
        for (int i = 1; i <= 100; i++) {
            double t = i / 100.0, u = 1 - t;
            flat.push_back({8 * (u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0]),
                            8 * (u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1])});
        }
    }
    qvpc::endPath(env, pc());
    auto img = render(0, 0, 100, 100);
    for (int r = 0; r < 100; r++)
        for (int q = 0; q < 100; q++) {
            double exact = modelClippedArea(flat, q, r);
            ASSERT_NEAR(img[r * 100 + q], 255 * exact / 64, 30) << q << "," << r;
        }
    EXPECT_EQ(states[1][1], QV_TILE_FULL);   // pixels 32..63 lie inside the circle

    // A half-ellipse of two quadratics, closed by its diameter.
    ModelPolygon lens = {{3 * 8, 40 * 8}};
    ops->reset(env, p);
    ops->setFillMode(env, p, QV_FILL_EVENODD);
    qvpc::beginPath(env, pc());
    qvpc::beginSubpath(env, pc(), 3, 40);
    qvpc::appendQuadratic(env, pc(), 3, 3, 40, 3);
    qvpc::appendQuadratic(env, pc(), 77, 3, 77, 40);
    qvpc::endPath(env, pc());
    const double qp[2][3][2] = {{{3, 40}, {3, 3}, {40, 3}}, {{40, 3}, {77, 3}, {77, 40}}};
    for (auto& s : qp)
        for (int i = 1; i <= 100; i++) {
            double t = i / 100.0, u = 1 - t;
            lens.push_back({8 * (u * u * s[0][0] + 2 * u * t * s[1][0] + t * t * s[2][0]),
                            8 * (u * u * s[0][1] + 2 * u * t * s[1][1] + t * t * s[2][1])});
        }
    img = render(0, 0, 80, 45);
    for (int r = 0; r < 45; r++)
        for (int q = 0; q < 80; q++)
            ASSERT_NEAR(img[r * 80 + q], 255 * modelClippedArea(lens, q, r) / 64, 30) << q << "," << r;
}

}  // namespace

namespace {

int runsIn(PathFiller* p, int k, int r, int* counting = nullptr) {
    int n = 0;
    for (PathFillerRun* run = p->f.tileTable[k][r]; run; run = run->next, n++)
        if (counting && run->yOut != 10.0f)
            ++*counting;
    return n;
}

// Curve thresholds, the tile of a line along a tile line, and curves small enough to be
// copied whole into the tiles they touch.
TEST_F(Filler, RunsOnTileLinesAndSmallCurves) {
    EXPECT_NEAR(PathFiller_constants.quadOne, 0.4440407f, 1e-6);
    EXPECT_NEAR(PathFiller_constants.quadSmall, 0.1128434f, 1e-6);
    EXPECT_NEAR(PathFiller_constants.cubicOne, 0.4276042f, 1e-6);
    EXPECT_NEAR(PathFiller_constants.cubicSmall, 0.1075664f, 1e-6);

    ops->reset(env, p);
    ops->setFillMode(env, p, QV_FILL_NONZERO);
    qvpc::beginPath(env, pc());
    qvpc::beginSubpath(env, pc(), 32, 5);
    qvpc::appendLine(env, pc(), 32, 20);   // along x = 1.0 tile units
    qvpc::beginSubpath(env, pc(), 70, 32);
    qvpc::appendLine(env, pc(), 90, 32);   // along y = 1.0
    qvpc::endPath(env, pc());
    ops->setOutputArea(env, p, 0, 0, 128, 128);
    EXPECT_EQ(runsIn(p, 2, 0), 1);
    EXPECT_EQ(runsIn(p, 1, 0), 0);
    EXPECT_EQ(runsIn(p, 3, 1), 1);
    EXPECT_EQ(runsIn(p, 3, 0), 0);

    for (float size : {0.1f, 0.3f}) {
        float a = 32 - 32 * size / 2, b = 32 + 32 * size / 2;   // straddles the corner (1, 1)
        ops->reset(env, p);
        ops->setFillMode(env, p, QV_FILL_NONZERO);
        qvpc::beginPath(env, pc());
        qvpc::beginSubpath(env, pc(), a, a);
        qvpc::appendQuadratic(env, pc(), b, a, b, b);
        qvpc::endPath(env, pc());
        ops->setOutputArea(env, p, 0, 0, 128, 128);
        int counting = 0, rightCounting = 0, quads = 0, quadsBottomLeft = 0;
        runsIn(p, 1, 0, &counting), runsIn(p, 1, 1, &counting);
        runsIn(p, 2, 0, &rightCounting), runsIn(p, 2, 1, &rightCounting);
        for (int k = 0; k <= 4; k++)
            for (int r = 0; r < 4; r++)
                for (PathFillerRun* run = p->f.tileTable[k][r]; run; run = run->next)
                    for (int i = 2; i < run->count; i += run->words[i] == 1 ? 3 : run->words[i] == 2 ? 5 : 7)
                        quads += run->words[i] == 2, quadsBottomLeft += run->words[i] == 2 && k == 1 && r == 1;
        if (size < 0.11f) {
            EXPECT_EQ(quads, 4);          // one whole copy per tile touched
            EXPECT_EQ(quadsBottomLeft, 1);
            EXPECT_EQ(counting, 1);       // only the closing line's piece counts on the left
            EXPECT_EQ(rightCounting, 2);  // the right-hand copies count
        } else {
            EXPECT_EQ(quadsBottomLeft, 0);  // halved first: no half reaches the tile below-left
        }
    }
}

// More than 50 words of one tile continue in a new run starting at the old one's end.
TEST_F(Filler, LongRunsContinue) {
    ops->reset(env, p);
    ops->setFillMode(env, p, QV_FILL_NONZERO);
    qvpc::beginPath(env, pc());
    qvpc::beginSubpath(env, pc(), 1, 1);
    for (int i = 0; i < 30; i++)
        qvpc::appendLine(env, pc(), 2.0f + i % 2 * 20, 2.0f + i);
    qvpc::endPath(env, pc());
    ops->setOutputArea(env, p, 0, 0, 40, 40);
    PathFillerRun* run = p->f.tileTable[1][0];
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->next, nullptr);
    EXPECT_EQ(run->words[0], run->next->words[run->next->count - 2]);
    EXPECT_EQ(run->words[1], run->next->words[run->next->count - 1]);
    EXPECT_LE(run->next->count, 50);
}

}  // namespace
