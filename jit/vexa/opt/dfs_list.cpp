// Entries of the bytecode optimizer to the depth-first list builders, and the raising of the
// method's local and stack maxima to what its blocks need.
#include <cassert>

#include "jit_frontend.h"

bool_t generate_dfs_list(MinfoT *minfo)
{
    // The older two-path builder is not part of this compiler: asking for it fails the
    // compilation instead of building a different order.
    if (copt("NNEWDFS"))
        return FALSE;
    return generate_dfs_list_with_precise_ehandler(minfo);
}

bool_t regenerate_dfs_list(MinfoT *minfo)
{
    return generate_dfs_list(minfo);
}

void eliminate_unreachable_bb_by_dfs_search(MinfoT *minfo)
{
    generate_dfs_list_without_care_of_exception(minfo);
}

void update_maxstack_and_nlocals(MinfoT *minfo, int32_t n_inc_maxstack)
{
    assert(n_inc_maxstack >= 0);
    (void)n_inc_maxstack;
    uint32_t nlocals = minfo->nlocals, maxstack = minfo->maxstack;
    for (int32_t b = 1; b <= minfo->n_bb - 2; b++) {
        BBattrT *bb = minfo->bb_table[b];
        int32_t l = bb->entry_int_stack_index + bb->entry_fp_stack_index;
        int32_t s = bb->max_int_stack_index + bb->max_fp_stack_index;
        if (l > (int32_t)nlocals)
            nlocals = (uint32_t)l;
        if (s > (int32_t)maxstack)
            maxstack = (uint32_t)s;
    }
    assert(nlocals >= minfo->nlocals);
    minfo->nlocals = (uint16_t)nlocals;
    minfo->maxstack = (uint16_t)maxstack;
}
