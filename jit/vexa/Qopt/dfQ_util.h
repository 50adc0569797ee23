// Helpers shared by the quadruple analyses: operand walks and the blocks they look at.
#pragma once

#include <cassert>

#include "jit_dataflow.h"

namespace dfq {

// Calls f(operand) for each present source in the analysis's order.
template <typename F>
void for_each_source(CattrT ca, F f)
{
    switch (Get_UD_SHAPE(ca)) {
    case UD_NOOPRND:
        break;
    case UD_SINGLEOPRND:
        f(src1_cattr(ca));
        break;
    case UD_DOUBLEOPRND:
        f(src2_cattr(ca));
        f(src1_cattr(ca));
        break;
    default:
        assert(oplist_cattr(ca) != nullptr);
        for (oprnd_list *l = oplist_cattr(ca); l; l = l->next)
            f(&l->source);
        break;
    }
}

inline bool present(const data_unit *du)
{
    return Get_memclass_dunit(du) != MC_NOT_USE;
}

inline bool analysed(const BBattrT *bb)
{
    return bb->n_code != 0 && (bb->attr & BBATTR_UNREACHABLE_CODE) == 0;
}

// Calls f(b, block) for each real block with quadruples that is reachable, in block order.
template <typename F>
void for_each_analysed_block(MinfoT *minfo, F f)
{
    for (int b = 1; b < minfo->n_bb - 1; b++)
        if (analysed(minfo->bb_table[b]))
            f(b, minfo->bb_table[b]);
}

inline int32_t round8(int32_t n)
{
    return (n + 7) & ~7;
}

} // namespace dfq
