// Whether a jump on a condition is taken after `cmp a, b` (the long conditions: after the
// compare of the two longs), worked out from the processor's flags: the tests' own model of the
// conditions, independent of the compiler's tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "jit_jump_conditions.h"

inline bool jump_taken(int cond, int64_t a, int64_t b)
{
    uint32_t x = (uint32_t)a, y = (uint32_t)b, r = x - y;
    bool zf = r == 0, cf = x < y, sf = (r >> 31) != 0, of = (((x ^ y) & (x ^ r)) >> 31) != 0;
    bool pf = __builtin_popcount(r & 0xFFu) % 2 == 0;
    switch (cond) {
    case JMP_UNCOND: return true;
    case JMP_EQ: return zf;
    case JMP_NE: return !zf;
    case JMP_LT: return sf != of;
    case JMP_LE: return zf || sf != of;
    case JMP_GT: return !zf && sf == of;
    case JMP_GE: return sf == of;
    case JMP_AB: return !cf && !zf;
    case JMP_AE: return !cf;
    case JMP_BL: return cf;
    case JMP_BE: return cf || zf;
    case JMP_C: return cf;
    case JMP_NC: return !cf;
    case JMP_SIGN: return sf;
    case JMP_NSIGN: return !sf;
    case JMP_PARITY: return pf;
    case JMP_NPARITY: return !pf;
    case JMP_LLT: return a < b;
    case JMP_LLE: return a <= b;
    case JMP_LGT: return a > b;
    case JMP_LGE: return a >= b;
    case JMP_O: return of;
    case JMP_NO: return !of;
    }
    ADD_FAILURE() << "no such condition " << cond;
    return false;
}

// Operand pairs around the edges of every flag: signs, carries, overflows and parities, of int
// and of long width (`ints`: the int values only).
inline std::vector<std::pair<int64_t, int64_t>> jump_operand_pairs(bool ints = false)
{
    std::vector<int64_t> v = {0, 1, -1, 2, 3, 0x7F, 0x80, 0xFF, -0x80, INT32_MAX, INT32_MIN};
    if (!ints)
        v.insert(v.end(), {(int64_t)INT32_MAX + 1, -((int64_t)1 << 40), INT64_MAX, INT64_MIN});
    std::vector<std::pair<int64_t, int64_t>> out;
    for (int64_t a : v)
        for (int64_t b : v)
            out.emplace_back(a, b);
    return out;
}
