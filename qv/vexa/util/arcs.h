// Halving of lines and Bezier curves, and the degeneracy tests of curves whose control
// points nearly coincide. Points are consecutive float pairs x, y.
#pragma once

void arcs_splitCubic(const float* src, float* left, float* right);
void arcs_splitQuadratic(const float* src, float* left, float* right);
void arcs_splitLine(const float* src, float* left, float* right);
// diff: 3 vectors, len: 3 floats, p: 4 points (the ends' neighbours may be moved).
int arcs_fixCubicEnds(float* diff, float* len, float* p, float tol);
// diff: 2 vectors, len: 2 floats, p: 3 points.
int arcs_isQuadraticDegenerate(float* diff, float* len, const float* p, float tol);
// 1 when the count floats are all finite: a curve with a non-finite coordinate (given, or
// reached by overflow while halving) would be halved without end.
int arcs_isFinite(const float* p, int count);
