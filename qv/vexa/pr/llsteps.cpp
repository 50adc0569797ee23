// The step table of the software filler, built once from its geometric rule: a step of at
// most 7 sub-pixels per axis is cut at the cell edges it crosses, each piece adds its signed
// area against the cell's right edge, and crossings of a row's top line change the cover.
#include "llfiller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace {

struct Effect {
    int cover = 0;
    double area = 0;
};
// Cells relative to the step's start cell, -1..1 per axis.
using Effects = std::array<std::array<Effect, 3>, 3>;

inline int cellOf(double v) { return static_cast<int>(std::ceil(v / 8)) - 1; }   // (8i, 8i + 8]

Effect& at(Effects& e, int i, int j) { return e[i + 1][j + 1]; }

Effects effectsOf(int sx, int sy, int dx, int dy) {
    Effects e{};
    std::vector<double> cuts{0, 1};
    for (int k = -8; k <= 16; k += 8) {
        if (dx && (k - sx) * 1.0 / dx > 0 && (k - sx) * 1.0 / dx < 1) cuts.push_back((k - sx) * 1.0 / dx);
        if (dy && (k - sy) * 1.0 / dy > 0 && (k - sy) * 1.0 / dy < 1) cuts.push_back((k - sy) * 1.0 / dy);
    }
    std::sort(cuts.begin(), cuts.end());
    auto px = [&](double t) { return t == 1 ? sx + dx : sx + dx * t; };
    auto py = [&](double t) { return t == 1 ? sy + dy : sy + dy * t; };
    for (size_t n = 0; n + 1 < cuts.size(); n++) {
        if (cuts[n + 1] - cuts[n] < 1e-12)
            continue;
        double xa = px(cuts[n]), ya = py(cuts[n]), xb = px(cuts[n + 1]), yb = py(cuts[n + 1]);
        // Cut points on an edge are exact multiples of 8.
        for (double* v : {&xa, &ya, &xb, &yb})
            if (std::fabs(*v - std::round(*v / 8) * 8) < 1e-9) *v = std::round(*v / 8) * 8;
        int i = cellOf((xa + xb) / 2), j = cellOf((ya + yb) / 2);
        Effect& c = at(e, i, j);
        c.area += std::trunc((yb - ya) * (8 * i + 8 - (xa + xb) / 2));
        if (xa == 8 * i && xb > xa) c.area -= std::trunc(8 * (8 * j + 8 - ya));
        if (xb == 8 * i && xb < xa) c.area += std::trunc(8 * (8 * j + 8 - yb));
        if (ya == 8 * j && yb > ya) at(e, cellOf(xa), j).cover += 1;
        if (yb == 8 * j && yb < ya) at(e, cellOf(xb), j).cover -= 1;
    }
    return e;
}

struct Writer {
    std::vector<uint8_t> ops;
    int ci = 0, cj = 0;   // current cell
    void addArea(int a) {
        while (a != 0) {
            int part = a < -64 ? -64 : a > 63 ? 63 : a;
            ops.push_back(static_cast<uint8_t>(part + 64));
            a -= part;
        }
    }
    void move(int h, int v, int cover) {
        ops.push_back(static_cast<uint8_t>(0x80 | ((h & 3) << 4) | ((v & 3) << 2) | (cover & 3)));
        ci += h;
        cj += v;
    }
    // Moves to (i, j), the last move carrying the cover change.
    void go(int i, int j, int cover) {
        while (ci != i || cj != j) {
            int h = (i > ci) - (i < ci), v = (j > cj) - (j < cj);
            bool last = ci + h == i && cj + v == j;
            move(h, v, last ? cover : 0);
        }
    }
};

std::vector<uint8_t> opsOf(int sx, int sy, int dx, int dy) {
    Effects e = effectsOf(sx, sy, dx, dy);
    Writer w;
    Effect& home = at(e, 0, 0);
    w.addArea(static_cast<int>(home.area));
    bool left = false;
    for (int i = -1; i <= 1; i++)
        for (int j = -1; j <= 1; j++) {
            Effect& c = at(e, i, j);
            if ((i == 0 && j == 0) || (c.cover == 0 && c.area == 0))
                continue;
            w.go(i, j, c.cover);
            w.addArea(static_cast<int>(c.area));
            left = true;
        }
    if (home.cover) {
        if (!left)
            w.move(-1, 0, 0);   // a step inside one cell starts right of its left edge
        w.go(0, 0, home.cover);
    }
    int ex = sx + dx, ey = sy + dy;
    w.go(ex >> 3, ey >> 3, 0);
    w.ops.push_back(static_cast<uint8_t>(0xC0 | ((ex & 7) << 3) | (ey & 7)));
    return w.ops;
}

struct Table {
    std::vector<uint16_t> index = std::vector<uint16_t>(16384);
    std::vector<uint8_t> ops;
    LLStepTable view{};
    Table() {
        std::map<std::vector<uint8_t>, uint16_t> shared;
        for (int state = 0; state < 64; state++)
            for (int dx = -8; dx <= 7; dx++)
                for (int dy = -8; dy <= 7; dy++) {
                    std::vector<uint8_t> seq = dx == -8 || dy == -8
                        ? std::vector<uint8_t>{static_cast<uint8_t>(0xC0 | state)}
                        : opsOf(state >> 3, state & 7, dx, dy);
                    auto it = shared.find(seq);
                    if (it == shared.end()) {
                        it = shared.emplace(seq, static_cast<uint16_t>(ops.size())).first;
                        ops.insert(ops.end(), seq.begin(), seq.end());
                    }
                    index[(state << 8) | ((dx & 15) << 4) | (dy & 15)] = it->second;
                }
        view = {index.data(), ops.data(), static_cast<int32_t>(ops.size())};
    }
};

}  // namespace

const LLStepTable& LLFillerS_stepTable() {
    static const Table table;
    return table.view;
}
