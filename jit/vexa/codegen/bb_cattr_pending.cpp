// The per-block code-attribute generator is not in the library yet: an attempt that reaches it
// leaves through the compile loop's exit with the front end's step number, so the method stays
// interpreted.
#include "jit_frontend.h"

JIT_Result_type gen_bb_cattr_from_bytecode(MinfoT *, MIsinfoT *, BBattrT *, uint32_t, CattrT *, int32_t, codeposT *,
                                           int32_t *, int32_t *, int32_t *, int32_t *, int32_t, uint32_t, bool_t,
                                           int32_t, int32_t, int32_t, int32_t, MIilistT *, MIilistT **,
                                           MethodBlock *, int16_t, int32_t *, struct PSCinfoT **, int32_t)
{
    jit_stage_exit(-8);
}
