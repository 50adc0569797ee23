// Angles, transforms and curve halving against libm and the worked values.
#include "affine.h"
#include "angles.h"
#include "arcs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The sine and cosine tables: every entry is the double-precision value rounded to float,
// except 13 sine and 5 cosine entries that lie one unit in the last place away.
TEST(Angles, TrigTablesFollowLibm) {
    int sinOff = 0, cosOff = 0;
    for (int k = 0; k <= 512; k++) {
        double a = 2 * M_PI * k / 4096;
        for (auto [table, exact, count] : {std::tuple{angles_sinTable, (float)sin(a), &sinOff},
                                           std::tuple{angles_cosTable, (float)cos(a), &cosOff}}) {
            float v = table[k];
            if (v != exact) {
                ++*count;
                EXPECT_TRUE(v == nextafterf(exact, 2.0f) || v == nextafterf(exact, -2.0f))
                    << "entry " << k << ": " << v << " vs " << exact;
            }
        }
    }
    EXPECT_EQ(sinOff, 13);
    EXPECT_EQ(cosOff, 5);
}

TEST(Angles, AtanTableRounded) {
    for (int i = 0; i <= 1024; i++)
        ASSERT_EQ(angles_atanTable[i], (int)lround(atan(i / 1024.0) * 4096 / (2 * M_PI))) << i;
    EXPECT_EQ(angles_atanTable[1], 1);
    EXPECT_EQ(angles_atanTable[3], 2);
    EXPECT_EQ(angles_atanTable[1024], 512);
}

TEST(Angles, Directions) {
    struct { float y, x; int angle; } cases[] = {
        {0, 0, -1}, {0, -5, 2048}, {-3, 0, 3072}, {1, 1, 512}, {1, 0, 1024},
        {0, 1, 0}, {NAN, 1, -1}, {1, NAN, -1},
    };
    for (auto c : cases)
        EXPECT_EQ(angles_ofVector(c.y, c.x), c.angle) << c.y << "," << c.x;
    // Every direction lands within one unit of atan2.
    for (int deg = 0; deg < 3600; deg += 7) {
        double r = deg * M_PI / 1800;
        int got = angles_ofVector((float)sin(r) * 3, (float)cos(r) * 3);
        double want = fmod(r / (2 * M_PI) * 4096 + 4096, 4096);
        EXPECT_LE(std::fabs(remainder(got - want, 4096)), 1.0) << deg;
    }
}

TEST(Angles, SineCosineFolding) {
    EXPECT_EQ(angles_cos(4096), 1.0f);
    EXPECT_EQ(angles_cos(-1024), 0.0f);
    EXPECT_EQ(angles_sin(3072), -1.0f);
    for (int a = -8192; a <= 8192; a += 37) {
        double r = 2 * M_PI * a / 4096;
        EXPECT_NEAR(angles_cos(a), cos(r), 2e-7) << a;
        EXPECT_NEAR(angles_sin(a), sin(r), 2e-7) << a;
    }
}

TEST(Angles, DiffDistLength) {
    EXPECT_EQ(angles_diff(4000, 100), 196);
    EXPECT_EQ(angles_diff(100, 4000), -196);
    EXPECT_EQ(angles_dist(100, 4000), 196);
    EXPECT_NEAR(angles_length(3, 4), 4.9971f, 5e-5);
    EXPECT_EQ(angles_length(0, 0), 0.0f);
    EXPECT_EQ(angles_length(0, 7), 7.0f);
    for (float a = -50; a <= 50; a += 3.7f)
        EXPECT_NEAR(angles_length(a, 11), hypot(a, 11), hypot(a, 11) * 1e-3);
    // Non-finite input gives a value, not a read outside the tables.
    EXPECT_FALSE(std::isfinite(angles_length(INFINITY, 1)));
    EXPECT_EQ(angles_ofVector(INFINITY, INFINITY), 0);
}

TEST(Affine, SingularInvertMultiply) {
    float tiny[4] = {1e-13f, 0, 0, 1e-13f}, small[4] = {1e-12f, 0, 0, 1e-12f};
    EXPECT_EQ(affine_isSingularT4(tiny), 1);
    EXPECT_EQ(affine_isSingularT4(small), 0);
    float zero[4] = {0, 0, 0, 0}, nan[4] = {NAN, 0, 0, 1};
    EXPECT_EQ(affine_isSingularT4(zero), 1);
    EXPECT_EQ(affine_isSingularT4(nan), 0);
    float t[4] = {2, 0, 0, 4}, inv[4] = {9, 9, 9, 9};
    EXPECT_EQ(affine_invertT4(inv, t), 1);
    EXPECT_EQ(inv[0], 0.5f);
    EXPECT_EQ(inv[1], 0.0f);
    EXPECT_EQ(inv[2], 0.0f);
    EXPECT_EQ(inv[3], 0.25f);
    EXPECT_EQ(affine_invertT4(inv, zero), 0);
    EXPECT_EQ(inv[0], 0.5f);
    // first then second: rotate a quarter turn, then scale x by 2.
    float rot[4] = {0, 1, -1, 0}, sx[4] = {2, 0, 0, 1}, m[4];
    affine_multiplyT4(m, rot, sx);
    float x = 1, y = 0;
    affine_transformPointT4(m, &x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 1.0f);
    float t6[6] = {0, 1, -1, 0, 5, 7}, box[4] = {0, 0, 2, 1};
    affine_transformBoxT6(t6, box);
    EXPECT_EQ(box[0], 4.0f);
    EXPECT_EQ(box[1], 7.0f);
    EXPECT_EQ(box[2], 5.0f);
    EXPECT_EQ(box[3], 9.0f);
}

TEST(Arcs, HalvingAndDegeneracy) {
    float cubic[8] = {0, 0, 0, 8, 8, 8, 8, 0}, l[8], r[8];
    arcs_splitCubic(cubic, l, r);
    float wantL[8] = {0, 0, 0, 4, 2, 6, 4, 6}, wantR[8] = {4, 6, 6, 6, 8, 4, 8, 0};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(l[i], wantL[i]);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(r[i], wantR[i]);
    // The first control point on the start: it slides by exactly tol toward P2.
    float p[8] = {0, 0, 0, 0, 10, 0, 10, 10}, diff[6], len[3];
    EXPECT_EQ(arcs_fixCubicEnds(diff, len, p, 0.5f), 0);
    EXPECT_NEAR(p[2], 0.5f, 1e-3);
    EXPECT_EQ(p[3], 0.0f);
    float tight[8] = {0, 0, 0.1f, 0, 0.1f, 0.1f, 0, 0.1f};
    EXPECT_EQ(arcs_fixCubicEnds(diff, len, tight, 0.5f), 1);
    float q1[6] = {0, 0, 3, 0, 3, 2}, qdiff[4], qlen[2];
    EXPECT_EQ(arcs_isQuadraticDegenerate(qdiff, qlen, q1, 2.0f), 0);   // second leg == tol
    EXPECT_EQ(arcs_isQuadraticDegenerate(qdiff, qlen, q1, 3.0f), 1);   // first leg == tol
}

}  // namespace
