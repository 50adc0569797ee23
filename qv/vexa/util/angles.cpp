// Integer angles: sine and cosine by folding into the first eighth of a turn, directions and
// lengths through the arctangent table.
#include "angles.h"

float angles_cos(int a) {
    if (a < 0)
        a = -a;
    if (a > ANGLES_TURN)
        a %= ANGLES_TURN;
    if (a > ANGLES_HALF)
        a = ANGLES_TURN - a;
    bool negate = false;
    if (a > ANGLES_QUARTER) {
        a = ANGLES_HALF - a;
        negate = true;
    }
    float v = a <= 512 ? angles_cosTable[a] : angles_sinTable[ANGLES_QUARTER - a];
    return negate ? -v : v;
}

float angles_sin(int a) {
    bool negate = false;
    if (a < 0) {
        negate = true;
        a = -a;
    }
    if (a > ANGLES_TURN)
        a %= ANGLES_TURN;
    if (a > ANGLES_HALF) {
        a = ANGLES_TURN - a;
        negate = !negate;
    }
    if (a > ANGLES_QUARTER)
        a = ANGLES_HALF - a;
    float v = a <= 512 ? angles_sinTable[a] : angles_cosTable[ANGLES_QUARTER - a];
    return negate ? -v : v;
}

namespace {
// The table index of the ratio num/den (0 <= num <= den, den > 0), rounded, in extended
// precision and truncated toward zero. Infinite operands give no ratio (NaN): index 0, so a
// non-finite coordinate never reads outside the table.
inline int ratioIndex(float num, float den) {
    long double i = static_cast<long double>(num) / den * 1024 + 0.5L;
    if (!(i >= 0))
        return 0;
    return i > 1024 ? 1024 : static_cast<int>(i);
}
}  // namespace

int angles_ofVector(float y, float x) {
    int base;
    float xr, yr;
    if (x > 0 && y >= 0) {
        base = 0, xr = x, yr = y;
    } else if (x <= 0 && y > 0) {
        base = 1024, xr = y, yr = -x;
    } else if (x < 0 && y <= 0) {
        base = 2048, xr = -x, yr = -y;
    } else if (x >= 0 && y < 0) {
        base = 3072, xr = -y, yr = x;
    } else {
        return -1;
    }
    if (xr >= yr)
        return base + angles_atanTable[ratioIndex(yr, xr)];
    return base + 1024 - angles_atanTable[ratioIndex(xr, yr)];
}

float angles_length(float a, float b) {
    if (a < 0)
        a = -a;
    if (b < 0)
        b = -b;
    if (a >= b) {
        if (a == 0)
            return 0;
        return a / angles_cosTable[angles_atanTable[ratioIndex(b, a)]];
    }
    return b / angles_cosTable[angles_atanTable[ratioIndex(a, b)]];
}

int angles_diff(int a, int b) {
    int d = b - a;
    if (d > ANGLES_HALF)
        return d - ANGLES_TURN;
    if (d < -ANGLES_HALF)
        return d + ANGLES_TURN;
    return d;
}

int angles_dist(int a, int b) {
    int c = (b - a) & (ANGLES_TURN - 1);
    return c > ANGLES_HALF ? ANGLES_TURN - c : c;
}
