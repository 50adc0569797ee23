// The low-level filler against worked alpha values and a brute-force coverage model.
#include "coverage_model.h"
#include "llfiller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

struct LowLevel : ::testing::Test {
    doeEnv* env = doeEnv_create();
    LLFillerS* f = nullptr;
    void SetUp() override {
        f = LLFillerS_create(env);
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override {
        doeObject_destroy(env, f);
        doeEnv_destroy(env);
    }
    // Fills closed polygons (sub-pixel vertices) over a w x h area; 8-bit alpha, row-major.
    std::vector<uint8_t> fill(const std::vector<ModelPolygon>& shape, int mode, int w, int h) {
        f->cls->setArea(env, f, mode, w, h);
        for (const ModelPolygon& p : shape) {
            f->cls->moveTo(env, f, (int)p[0].x, (int)p[0].y);
            for (size_t i = 1; i <= p.size(); i++)
                f->cls->lineTo(env, f, (int)p[i % p.size()].x, (int)p[i % p.size()].y);
        }
        std::vector<uint8_t> out(w * h, 0xAA);
        f->cls->emitAlpha8(env, f, reinterpret_cast<int8_t*>(out.data()), 1, w, 0);
        return out;
    }
    // Every pixel of a simple polygon against its exact area; tol in 1/64 pixel.
    double expectModel(const ModelPolygon& poly, int mode, int w, int h, double tol) {
        std::vector<uint8_t> got = fill({poly}, mode, w, h);
        double worst = 0;
        for (int r = 0; r < h; r++)
            for (int q = 0; q < w; q++) {
                double want = modelClippedArea(poly, q, r);
                int idx = 0;
                while (LLF_alpha8[idx] != got[r * w + q] && idx < 64) idx++;
                worst = std::max(worst, std::fabs(idx - want));
                int lo = LLF_alpha8[std::max(0, (int)std::floor(want - tol))];
                int hi = LLF_alpha8[std::min(64, (int)std::ceil(want + tol))];
                if (got[r * w + q] < lo || got[r * w + q] > hi) {
                    ADD_FAILURE() << "pixel " << q << "," << r << " alpha " << (int)got[r * w + q] << " model " << want;
                    return worst;
                }
            }
        return worst;
    }
};

ModelPolygon rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
ModelPolygon reversed(ModelPolygon p) { return ModelPolygon(p.rbegin(), p.rend()); }

TEST(LowLevelTables, AlphaValues) {
    const int a8[] = {0, 4, 8}, a8hi[] = {128, 131, 135};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(LLF_alpha8[i], a8[i]);
        EXPECT_EQ(LLF_alpha8[32 + i], a8hi[i]);
    }
    EXPECT_EQ(LLF_alpha8[63], 251);
    EXPECT_EQ(LLF_alpha8[64], 255);
    EXPECT_EQ(LLF_alpha16[1], 1024);
    EXPECT_EQ(LLF_alpha16[32], 32768);
    EXPECT_EQ(LLF_alpha16[33], 33791);
    EXPECT_EQ(LLF_alpha16[64], 65535);
}

// Every entry, run on a scratch grid, ends in the end point's cell with its sub-position and
// uses only the move and cover codes the op format allows.
TEST(LowLevelTables, EveryStepEndsInItsEndCell) {
    const LLStepTable& t = LLFillerS_stepTable();
    ASSERT_LT(t.opBytes, 65536);
    for (int state = 0; state < 64; state++)
        for (int dx = -7; dx <= 7; dx++)
            for (int dy = -7; dy <= 7; dy++) {
                int ci = 0, cj = 0, end = -1;
                for (const uint8_t* op = t.ops + t.index[(state << 8) | ((dx & 15) << 4) | (dy & 15)];; op++) {
                    if (*op >= 0xC0) { end = *op & 0x3F; break; }
                    if (*op >= 0x80) {
                        int h = (*op >> 4) & 3, v = (*op >> 2) & 3;
                        ASSERT_NE(h, 2);
                        ASSERT_NE(v, 2);
                        ASSERT_NE(*op & 3, 2);
                        ci += h == 1 ? 1 : h ? -1 : 0;
                        cj += v == 1 ? 1 : v ? -1 : 0;
                        ASSERT_TRUE(std::abs(ci) <= 1 && std::abs(cj) <= 1);
                    }
                }
                int ex = (state >> 3) + dx, ey = (state & 7) + dy;
                ASSERT_EQ(ci, ex >> 3) << state << " " << dx << " " << dy;
                ASSERT_EQ(cj, ey >> 3);
                ASSERT_EQ(end, ((ex & 7) << 3) | (ey & 7));
            }
}

// Rectangles on pixel boundaries: exactly 0 or full, either orientation, either rule.
TEST_F(LowLevel, PixelAlignedRectangleIsExact) {
    for (int mode : {1, 2})
        for (bool rev : {false, true}) {
            ModelPolygon r = rect(16, 8, 72, 40);
            auto got = fill({rev ? reversed(r) : r}, mode, 12, 7);
            for (int row = 0; row < 7; row++)
                for (int q = 0; q < 12; q++)
                    ASSERT_EQ(got[row * 12 + q], (q >= 2 && q < 9 && row >= 1 && row < 5) ? 255 : 0)
                        << mode << rev << " " << q << "," << row;
        }
}

// Sub-pixel edges: each pixel gets A[n], n its count of covered sub-pixel squares.
TEST_F(LowLevel, SubPixelRectangleCountsSquares) {
    for (int mode : {1, 2})
        for (bool rev : {false, true}) {
            ModelPolygon r = rect(5, 3, 21, 12);   // pixel (0,0): 3 x 5 squares
            auto got = fill({rev ? reversed(r) : r}, mode, 4, 3);
            for (int row = 0; row < 3; row++)
                for (int q = 0; q < 4; q++) {
                    int w = std::max(0, std::min(21, q * 8 + 8) - std::max(5, q * 8));
                    int h = std::max(0, std::min(12, row * 8 + 8) - std::max(3, row * 8));
                    ASSERT_EQ(got[row * 4 + q], LLF_alpha8[w * h]) << q << "," << row;
                }
            EXPECT_EQ(got[0], LLF_alpha8[15]);
        }
}

TEST_F(LowLevel, OverlappingSquaresUnderBothRules) {
    std::vector<ModelPolygon> two = {rect(0, 0, 24, 24), rect(8, 8, 32, 32)};
    auto nonzero = fill(two, 2, 4, 4), evenodd = fill(two, 1, 4, 4);
    for (int row = 0; row < 4; row++)
        for (int q = 0; q < 4; q++) {
            bool a = q < 3 && row < 3, b = q >= 1 && row >= 1;
            EXPECT_EQ(nonzero[row * 4 + q], a || b ? 255 : 0);
            EXPECT_EQ(evenodd[row * 4 + q], a != b ? 255 : 0);
        }
}

// Several edges of one direction through one pixel: the area passes 64 in magnitude (and
// wraps in its byte); entering with winding 0 that is full under both rules, and empty under
// the even-odd rule when the pixel is entered at odd parity.
TEST_F(LowLevel, AreaBeyondOnePixel) {
    std::vector<ModelPolygon> three = {rect(3, 0, 8, 8), rect(2, 0, 8, 8), rect(1, 0, 8, 8)};
    EXPECT_EQ(fill(three, 2, 2, 1)[0], LLF_alpha8[64]);
    EXPECT_EQ(fill(three, 1, 2, 1)[0], LLF_alpha8[64]);
    three.push_back(rect(-8, 0, 16, 8));
    EXPECT_EQ(fill(three, 1, 2, 1)[0], LLF_alpha8[0]);
}

// Random simple polygons (star-shaped around a centre) against the model; vertices reach
// outside the area on every side so the clipping pass and the left sides take part.
TEST_F(LowLevel, RandomPolygonsMatchTheModel) {
    std::mt19937 rng(7);
    double worst = 0;
    for (int n = 0; n < 60; n++) {
        int w = 1 + rng() % 32, h = 1 + rng() % 32;
        double reach = n % 2 ? 0.5 : 0.9;
        std::uniform_real_distribution<double> U(0, 1);
        double cx = 8 * w * U(rng), cy = 8 * h * U(rng), R = reach * 8 * std::max(w, h) + 20;
        std::vector<double> angles;
        for (int k = 0, m = 3 + rng() % 8; k < m; k++)
            angles.push_back(2 * M_PI * U(rng));
        std::sort(angles.begin(), angles.end());
        if (n % 3 == 0)
            std::reverse(angles.begin(), angles.end());
        ModelPolygon p;
        for (double a : angles) {
            double r = R * (0.2 + 0.8 * U(rng));
            p.push_back({std::round(cx + r * cos(a)), std::round(cy + r * sin(a))});
        }
        for (int mode : {1, 2}) {
            SCOPED_TRACE(n);
            worst = std::max(worst, expectModel(p, mode, w, h, 6));
        }
    }
    std::printf("worst deviation %.2f / 64\n", worst);
}

// Polygons of edges short enough to be single steps: no line stepping, only the table's own
// rounding separates the alpha from the exact area.
TEST_F(LowLevel, ShortEdgesFollowTheTableExactly) {
    std::mt19937 rng(11);
    double worst = 0;
    for (int n = 0; n < 40; n++) {
        double cx = 40 + rng() % 40, cy = 40 + rng() % 40, r = 10 + rng() % 14;
        int m = 26 + rng() % 8;
        ModelPolygon p;
        for (int k = 0; k < m; k++) {
            double a = (n % 2 ? 1 : -1) * 2 * M_PI * k / m;
            p.push_back({std::round(cx + r * cos(a)), std::round(cy + r * sin(a))});
        }
        for (int mode : {1, 2})
            worst = std::max(worst, expectModel(p, mode, 16, 16, 2.5));
    }
    std::printf("worst deviation %.2f / 64\n", worst);
}

// A stretch left of the area changes the margin cover of exactly the rows whose top line lies
// within its vertical travel; stretches right, above or below change nothing.
TEST_F(LowLevel, ExcursionsOutsideTheArea) {
    f->cls->setArea(env, f, 2, 4, 4);
    f->cls->moveTo(env, f, 4, 5);
    f->cls->lineTo(env, f, -10, 5);
    f->cls->lineTo(env, f, -10, 17);   // rows with top lines 8 and 16
    f->cls->lineTo(env, f, 4, 17);
    f->cls->moveTo(env, f, 40, 0);
    f->cls->lineTo(env, f, 60, 0);
    f->cls->lineTo(env, f, 60, 30);     // right of the area
    f->cls->moveTo(env, f, 4, -20);
    f->cls->lineTo(env, f, 30, -9);     // above
    f->cls->moveTo(env, f, 0, 0);       // flushes
    EXPECT_EQ(f->grid[(0 + 1) * LLF_GRID_STRIDE], 0);
    EXPECT_EQ(f->grid[(1 + 1) * LLF_GRID_STRIDE], 1);
    EXPECT_EQ(f->grid[(2 + 1) * LLF_GRID_STRIDE], 1);
    EXPECT_EQ(f->grid[(3 + 1) * LLF_GRID_STRIDE], 0);
    for (int r = 0; r < 4; r++)
        for (int c = 4; c < 34; c++)
            EXPECT_EQ(f->grid[(r + 1) * LLF_GRID_STRIDE + c * 2], 0) << r << " " << c;
    std::vector<uint8_t> out(16);
    f->cls->emitAlpha8(env, f, reinterpret_cast<int8_t*>(out.data()), 1, 4, 0);
}

TEST_F(LowLevel, StepCountsAndFlushes) {
    f->cls->setArea(env, f, 2, 32, 32);
    f->cls->moveTo(env, f, 0, 0);
    f->cls->lineTo(env, f, 0, 0);
    EXPECT_EQ(f->pending, 0);
    f->cls->lineTo(env, f, 448, 0);
    EXPECT_EQ(f->pending, 128);   // 64 steps
    f->cls->moveTo(env, f, 0, 0);
    f->cls->lineTo(env, f, 449, 3);
    EXPECT_EQ(f->pending, 256);   // 128 steps
    f->cls->lineTo(env, f, 440, 3);   // 2 + 256 >= 256: flushed first
    EXPECT_EQ(f->pending, 4);
    std::vector<uint8_t> out(32 * 32);
    f->cls->emitAlpha8(env, f, reinterpret_cast<int8_t*>(out.data()), 1, 32, 0);
    EXPECT_EQ(f->pending, 0);
}

// After an area is written the next one starts from a cleared grid.
TEST_F(LowLevel, GridIsClearedBetweenAreas) {
    fill({rect(3, 3, 37, 21), rect(-9, -9, 50, 2)}, 2, 5, 3);
    for (int r = 0; r < 33; r++)
        for (int b = 0; b < LLF_GRID_STRIDE; b++)
            ASSERT_EQ(f->grid[(r + 1) * LLF_GRID_STRIDE + b], 0) << r << " " << b;
    auto got = fill({}, 1, 32, 32);
    for (uint8_t v : got)
        ASSERT_EQ(v, 0);
}

// A full 32 x 32 area, the path on its far edges, 16-bit output with strides.
TEST_F(LowLevel, FullAreaSixteenBit) {
    f->cls->setArea(env, f, 1, 32, 32);
    f->cls->moveTo(env, f, 256, 256);
    for (auto [x, y] : {std::pair{0, 256}, {0, 0}, {256, 0}, {256, 256}})
        f->cls->lineTo(env, f, x, y);
    std::vector<uint16_t> out(3 + 2 * 31 + 70 * 31 + 1, 7);
    f->cls->emitAlpha16(env, f, reinterpret_cast<int16_t*>(out.data()), 2, 70, 3);
    for (int r = 0; r < 32; r++)
        for (int q = 0; q < 32; q++)
            ASSERT_EQ(out[3 + r * 70 + q * 2], 0xFFFF);
    EXPECT_EQ(out[4], 7);
}

// Curves: a circle of four cubics and a quadratic lens against the model of fine polygons.
TEST_F(LowLevel, CurvesMatchFlattenedModel) {
    const double k = 0.5522847498, r = 96, c = 128;
    auto cubic = [](ModelPolygon& p, ModelPoint a, ModelPoint b, ModelPoint d, ModelPoint e) {
        for (int i = 1; i <= 64; i++) {
            double t = i / 64.0, u = 1 - t;
            p.push_back({u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * d.x + t * t * t * e.x,
                         u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * d.y + t * t * t * e.y});
        }
    };
    ModelPoint pts[13];
    for (int q = 0; q < 4; q++) {
        double a = q * M_PI / 2, b = a + M_PI / 2;
        pts[3 * q] = {c + r * cos(a), c + r * sin(a)};
        pts[3 * q + 1] = {c + r * cos(a) - k * r * sin(a), c + r * sin(a) + k * r * cos(a)};
        pts[3 * q + 2] = {c + r * cos(b) + k * r * sin(b), c + r * sin(b) - k * r * cos(b)};
    }
    pts[12] = pts[0];
    for (auto& p : pts) p = {std::round(p.x), std::round(p.y)};
    ModelPolygon flat;
    f->cls->setArea(env, f, 2, 32, 32);
    f->cls->moveTo(env, f, (int)pts[0].x, (int)pts[0].y);
    for (int q = 0; q < 4; q++) {
        ModelPoint* s = pts + 3 * q;
        cubic(flat, s[0], s[1], s[2], s[3]);
        f->cls->cubicTo(env, f, (int)s[1].x, (int)s[1].y, (int)s[2].x, (int)s[2].y, (int)s[3].x, (int)s[3].y);
    }
    std::vector<uint8_t> got(32 * 32);
    f->cls->emitAlpha8(env, f, reinterpret_cast<int8_t*>(got.data()), 1, 32, 0);
    for (int row = 0; row < 32; row++)
        for (int q = 0; q < 32; q++) {
            double want = modelCoverage({flat}, 2, q, row);
            ASSERT_NEAR(got[row * 32 + q], LLF_alpha8[(int)std::lround(want)], 36) << q << "," << row;
        }
    // A lens of two quadratics.
    ModelPolygon lens;
    auto quad = [&](ModelPoint a, ModelPoint b, ModelPoint d) {
        for (int i = 1; i <= 64; i++) {
            double t = i / 64.0, u = 1 - t;
            lens.push_back({u * u * a.x + 2 * u * t * b.x + t * t * d.x, u * u * a.y + 2 * u * t * b.y + t * t * d.y});
        }
    };
    f->cls->setArea(env, f, 1, 20, 10);
    f->cls->moveTo(env, f, 4, 40);
    f->cls->quadTo(env, f, 80, -30, 156, 40);
    f->cls->quadTo(env, f, 80, 110, 4, 40);
    quad({4, 40}, {80, -30}, {156, 40});
    quad({156, 40}, {80, 110}, {4, 40});
    std::vector<uint8_t> lensGot(200);
    f->cls->emitAlpha8(env, f, reinterpret_cast<int8_t*>(lensGot.data()), 1, 20, 0);
    for (int row = 0; row < 10; row++)
        for (int q = 0; q < 20; q++)
            ASSERT_NEAR(lensGot[row * 20 + q], LLF_alpha8[(int)std::lround(modelCoverage({lens}, 1, q, row))], 36)
                << q << "," << row;
}

}  // namespace
