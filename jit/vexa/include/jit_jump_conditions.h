// Jump conditions: the condition of a compare-and-branch quadruple and of the encoder's
// conditional jumps, moves and sets.
#pragma once

enum {
    JMP_UNCOND = 1, JMP_EQ, JMP_NE, JMP_LT, JMP_LE, JMP_GT, JMP_GE, JMP_AB, JMP_AE, JMP_BL, JMP_BE,
    JMP_C, JMP_NC, JMP_SIGN, JMP_NSIGN, JMP_PARITY, JMP_NPARITY,
    JMP_LLT, JMP_LLE, JMP_LGT, JMP_LGE, JMP_O, JMP_NO
};
