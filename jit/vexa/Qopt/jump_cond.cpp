// The inverse of a branch condition, for passes that swap the two paths of a branch (the table
// is jit_jump_conditions.h's).
#include <cassert>

#include "jit_bcopt.h"
#include "jit_jump_conditions.h"

int32_t reverse_jump_cond_common(int32_t cond)
{
    int32_t inverse = cond;
    bool found = jump_cond_inverse(cond, &inverse);
    assert(found && "a branch condition with an inverse");
    (void)found;
    return inverse;
}
