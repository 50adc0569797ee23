// Magic reciprocals for division by constants, powers of two and bit positions of
// multipliers.
#include <cassert>
#include <cstdint>

#include "jit_regmgr.h"

int32_t magic4(int32_t d, int *s)
{
    const uint32_t two31 = 0x80000000u;
    uint32_t ud = static_cast<uint32_t>(d);
    uint32_t ad = d < 0 ? 0u - ud : ud;
    uint32_t t = two31 + (ud >> 31);
    uint32_t anc = t - 1 - t % ad;
    int p = 31;
    uint32_t q1 = two31 / anc, r1 = two31 - q1 * anc;
    uint32_t q2 = two31 / ad, r2 = two31 - q2 * ad;
    uint32_t delta;
    do {
        p++;
        q1 *= 2;
        r1 *= 2;
        if (r1 >= anc) {
            q1++;
            r1 -= anc;
        }
        q2 *= 2;
        r2 *= 2;
        if (r2 >= ad) {
            q2++;
            r2 -= ad;
        }
        delta = ad - r2;
    } while (q1 < delta || (q1 == delta && r1 == 0));
    uint32_t m = q2 + 1;
    if (d < 0)
        m = 0u - m;
    *s = p - 32;
    return static_cast<int32_t>(m);
}

int PowerOfTwo(int32_t imm)
{
    if (imm <= 0 || (imm & (imm - 1)) != 0)
        return -1;
    int cnt = 0;
    for (uint32_t v = static_cast<uint32_t>(imm); v != 1; v >>= 1)
        cnt++;
    assert((0 <= cnt) && (cnt <= 31) && "(0 <= cnt) && (cnt <= 31)");
    return cnt;
}

int count_bit_pos(int pos[32], int32_t val)
{
    assert(val >= 1 && "val >= 1");
    int p = 0, count = 0;
    while (val != 1) {
        val /= 2;
        p++;
        if (val & 1)
            pos[count++] = p;
    }
    return count;
}
