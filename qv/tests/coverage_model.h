// A brute-force model of filled polygons for the filler tests: the fraction of each pixel
// inside a polygon under the even-odd (1) or non-zero (2) rule, found by sampling every
// pixel at 16 x 16 points that never lie on an edge through sub-pixel grid points.
#pragma once

#include <cmath>
#include <vector>

struct ModelPoint {
    double x, y;   // sub-pixels
};
using ModelPolygon = std::vector<ModelPoint>;   // closed implicitly

inline int modelWinding(const std::vector<ModelPolygon>& shape, double px, double py) {
    int w = 0;
    for (const ModelPolygon& poly : shape)
        for (size_t i = 0; i < poly.size(); i++) {
            ModelPoint a = poly[i], b = poly[(i + 1) % poly.size()];
            double side = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
            if (a.y <= py && py < b.y && side > 0) w++;
            if (b.y <= py && py < a.y && side < 0) w--;
        }
    return w;
}

// Coverage in 1/64 pixel (fractional) of pixel (col, row), the pixel spanning 8 sub-pixels.
inline double modelCoverage(const std::vector<ModelPolygon>& shape, int mode, int col, int row) {
    int inside = 0;
    for (int i = 0; i < 16; i++)
        for (int j = 0; j < 16; j++) {
            int w = modelWinding(shape, col * 8 + (i + 0.5) / 2 + 0.01, row * 8 + (j + 0.5) / 2 + 0.01);
            inside += mode == 2 ? w != 0 : (w & 1) != 0;
        }
    return inside / 4.0;
}

// Exact area in 1/64 pixel of a simple polygon within pixel (col, row): the polygon clipped
// to the pixel's square, by the shoelace formula.
inline double modelClippedArea(const ModelPolygon& poly, int col, int row) {
    ModelPolygon p = poly;
    double x0 = col * 8, y0 = row * 8, x1 = x0 + 8, y1 = y0 + 8;
    auto clip = [&p](auto inside, auto cross) {
        ModelPolygon out;
        for (size_t i = 0; i < p.size(); i++) {
            ModelPoint a = p[i], b = p[(i + 1) % p.size()];
            if (inside(a)) {
                out.push_back(a);
                if (!inside(b)) out.push_back(cross(a, b));
            } else if (inside(b)) {
                out.push_back(cross(a, b));
            }
        }
        p = out;
    };
    auto atX = [](double x) { return [x](ModelPoint a, ModelPoint b) { return ModelPoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; }; };
    auto atY = [](double y) { return [y](ModelPoint a, ModelPoint b) { return ModelPoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; }; };
    clip([&](ModelPoint a) { return a.x >= x0; }, atX(x0));
    clip([&](ModelPoint a) { return a.x <= x1; }, atX(x1));
    clip([&](ModelPoint a) { return a.y >= y0; }, atY(y0));
    clip([&](ModelPoint a) { return a.y <= y1; }, atY(y1));
    double s = 0;
    for (size_t i = 0; i < p.size(); i++)
        s += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(s) / 2;
}
