// De Casteljau halving at t = 1/2 (every midpoint stored as a float before it is used
// again) and the degeneracy tests of curves.
#include "arcs.h"

#include "angles.h"

#include <cmath>

namespace {
inline void mid(float* out, const float* p, const float* q) {
    float x = 0.5f * (p[0] + q[0]);
    float y = 0.5f * (p[1] + q[1]);
    out[0] = x, out[1] = y;
}

inline void copyPoint(float* out, const float* p) { out[0] = p[0], out[1] = p[1]; }

inline void leg(float* diff, float* len, const float* p, int i) {
    diff[2 * i] = p[2 * i + 2] - p[2 * i];
    diff[2 * i + 1] = p[2 * i + 3] - p[2 * i + 1];
    len[i] = angles_length(diff[2 * i], diff[2 * i + 1]);
}
}  // namespace

void arcs_splitCubic(const float* src, float* left, float* right) {
    float m01[2], m12[2], m23[2], m012[2], m123[2], m[2];
    mid(m01, src, src + 2);
    mid(m12, src + 2, src + 4);
    mid(m23, src + 4, src + 6);
    mid(m012, m01, m12);
    mid(m123, m12, m23);
    mid(m, m012, m123);
    float p0[2], p3[2];
    copyPoint(p0, src);
    copyPoint(p3, src + 6);
    copyPoint(left, p0), copyPoint(left + 2, m01), copyPoint(left + 4, m012), copyPoint(left + 6, m);
    copyPoint(right, m), copyPoint(right + 2, m123), copyPoint(right + 4, m23), copyPoint(right + 6, p3);
}

void arcs_splitQuadratic(const float* src, float* left, float* right) {
    float m01[2], m12[2], m[2];
    mid(m01, src, src + 2);
    mid(m12, src + 2, src + 4);
    mid(m, m01, m12);
    float p0[2], p2[2];
    copyPoint(p0, src);
    copyPoint(p2, src + 4);
    copyPoint(left, p0), copyPoint(left + 2, m01), copyPoint(left + 4, m);
    copyPoint(right, m), copyPoint(right + 2, m12), copyPoint(right + 4, p2);
}

void arcs_splitLine(const float* src, float* left, float* right) {
    float m[2], p0[2], p1[2];
    mid(m, src, src + 2);
    copyPoint(p0, src);
    copyPoint(p1, src + 2);
    copyPoint(left, p0), copyPoint(left + 2, m);
    copyPoint(right, m), copyPoint(right + 2, p1);
}

int arcs_fixCubicEnds(float* diff, float* len, float* p, float tol) {
    for (int i = 0; i < 3; i++)
        leg(diff, len, p, i);
    int shortLegs = (len[0] <= tol) + (len[1] <= tol) + (len[2] <= tol);
    if (shortLegs >= 2)
        return 1;
    if (len[0] <= tol) {
        float f = tol / len[1];
        p[2] = p[2] + f * diff[2];
        p[3] = p[3] + f * diff[3];
        leg(diff, len, p, 0);
        leg(diff, len, p, 1);
    } else if (len[2] <= tol) {
        float f = 2 * tol / len[1];
        p[4] = p[4] - f * diff[2];
        p[5] = p[5] - f * diff[3];
        leg(diff, len, p, 1);
        leg(diff, len, p, 2);
    }
    return 0;
}

int arcs_isQuadraticDegenerate(float* diff, float* len, const float* p, float tol) {
    leg(diff, len, p, 0);
    leg(diff, len, p, 1);
    return len[0] <= tol || len[1] < tol;
}

int arcs_isFinite(const float* p, int count) {
    for (int i = 0; i < count; i++)
        if (!std::isfinite(p[i]))
            return 0;
    return 1;
}
