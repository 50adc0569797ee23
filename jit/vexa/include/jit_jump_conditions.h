// Jump conditions: the condition of a compare-and-branch quadruple and of the encoder's
// conditional jumps, moves and sets.
#pragma once

#include <cstdint>

enum {
    JMP_UNCOND = 1, JMP_EQ, JMP_NE, JMP_LT, JMP_LE, JMP_GT, JMP_GE, JMP_AB, JMP_AE, JMP_BL, JMP_BE,
    JMP_C, JMP_NC, JMP_SIGN, JMP_NSIGN, JMP_PARITY, JMP_NPARITY,
    JMP_LLT, JMP_LLE, JMP_LGT, JMP_LGE, JMP_O, JMP_NO
};

// The one inversion table of the compiler: for each condition, the condition taken exactly
// when it is not, on the same operands (flags); 0 where there is none (the unconditional jump).
inline constexpr int32_t JMP_INVERSE[] = {
    0,            // (no condition)
    0,            // JMP_UNCOND
    JMP_NE,       // JMP_EQ
    JMP_EQ,       // JMP_NE
    JMP_GE,       // JMP_LT
    JMP_GT,       // JMP_LE
    JMP_LE,       // JMP_GT
    JMP_LT,       // JMP_GE
    JMP_BE,       // JMP_AB
    JMP_BL,       // JMP_AE
    JMP_AE,       // JMP_BL
    JMP_AB,       // JMP_BE
    JMP_NC,       // JMP_C
    JMP_C,        // JMP_NC
    JMP_NSIGN,    // JMP_SIGN
    JMP_SIGN,     // JMP_NSIGN
    JMP_NPARITY,  // JMP_PARITY
    JMP_PARITY,   // JMP_NPARITY
    JMP_LGE,      // JMP_LLT
    JMP_LGT,      // JMP_LLE
    JMP_LLE,      // JMP_LGT
    JMP_LLT,      // JMP_LGE
    JMP_NO,       // JMP_O
    JMP_O,        // JMP_NO
};

// The inverse of `cond` into *inverse; false, with *inverse untouched, for a code that has none
// (the unconditional jump, a value outside the table): the caller then keeps its branch as it is.
inline bool jump_cond_inverse(int32_t cond, int32_t *inverse)
{
    if (cond < 0 || cond >= static_cast<int32_t>(sizeof JMP_INVERSE / sizeof JMP_INVERSE[0]) ||
        JMP_INVERSE[cond] == 0)
        return false;
    *inverse = JMP_INVERSE[cond];
    return true;
}

// The same for a condition known to have an inverse (a code without one is an invariant
// violation).
int32_t reverse_jump_cond_common(int32_t cond);
