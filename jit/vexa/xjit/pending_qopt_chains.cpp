// Stand-ins of the quadruple optimizer's chain services until that optimizer is in the
// library: shrinking that would delete a copy leaves the compilation (the method stays
// interpreted) instead of editing chains it does not know.
#include "jit_bytecode.h"

__attribute__((weak)) void ChangeNOP(MinfoT *minfo, int32_t bbidx, int32_t codeidx)
{
    (void)minfo;
    (void)bbidx;
    (void)codeidx;
    jit_stage_exit(-16);
}

__attribute__((weak)) void MoveUDChainEntry(MinfoT *minfo, variable_reference_chain *chain, bool_t single,
                                            int32_t from_bb, int32_t from_idx, int32_t to_bb, int32_t to_idx)
{
    (void)minfo, (void)chain, (void)single, (void)from_bb, (void)from_idx, (void)to_bb, (void)to_idx;
    jit_stage_exit(-16);
}

__attribute__((weak)) void MoveDUChainEntry(MinfoT *minfo, variable_reference_chain *chain, bool_t single,
                                            int32_t from_bb, int32_t from_idx, int32_t to_bb, int32_t to_idx)
{
    (void)minfo, (void)chain, (void)single, (void)from_bb, (void)from_idx, (void)to_bb, (void)to_idx;
    jit_stage_exit(-16);
}
