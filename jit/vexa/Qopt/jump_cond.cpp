// The inverse of each branch condition, for passes that swap the two paths of a branch.
#include "jit_bcopt.h"
#include "jit_jump_conditions.h"

int32_t reverse_jump_cond_common(int32_t cond)
{
    switch (cond) {
    case JMP_EQ: return JMP_NE;
    case JMP_NE: return JMP_EQ;
    case JMP_LT: return JMP_GE;
    case JMP_GE: return JMP_LT;
    case JMP_LE: return JMP_GT;
    case JMP_GT: return JMP_LE;
    case JMP_AB: return JMP_BE;
    case JMP_BE: return JMP_AB;
    case JMP_AE: return JMP_BL;
    case JMP_BL: return JMP_AE;
    case JMP_LLT: return JMP_LGE;
    case JMP_LGE: return JMP_LLT;
    case JMP_LLE: return JMP_LGT;
    case JMP_LGT: return JMP_LLE;
    case JMP_O: return JMP_NO;
    case JMP_NO: return JMP_O;
    default: return cond;   // the flag conditions are not inverted
    }
}
