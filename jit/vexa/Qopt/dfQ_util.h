// Helpers shared by the quadruple analyses: operand walks and the blocks they look at.
#pragma once

#include <cassert>

#include "jit_dataflow.h"
#include "jit_wmem.h"

namespace dfq {

// Calls f(operand) for the elements of an operand list from the last to the first.
template <typename F>
void for_each_list_element_backwards(oprnd_list *l, F &f)
{
    if (l == nullptr)
        return;
    for_each_list_element_backwards(l->next, f);
    f(&l->source);
}

// Calls f(operand) for each source in the analysis's order: the second before the first, and
// an operand list from its first element (`list_backwards`: from its last).
template <typename F>
void for_each_source(CattrT ca, F f, bool list_backwards = false)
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
        if (list_backwards) {
            for_each_list_element_backwards(oplist_cattr(ca), f);
            break;
        }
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

// The local slots an operand covers: v, and v + 1 for the two-word types. 0 for a non-local.
inline int local_slots(const data_unit *du, int slots[2])
{
    if (Get_memclass_dunit(du) != MC_LOCAL)
        return 0;
    unsigned tp = Get_type_dunit(du);
    slots[0] = data_dunit(du);
    slots[1] = slots[0] + 1;
    return tp == TP_LONG || tp == TP_DOUBLE || tp == TP_FIXEDPOINT ? 2 : 1;
}

// Scratch storage for one solve: the data-flow room while it lasts, then the data-flow pool
// (whose exhaustion leaves the compilation).
inline void *scratch(MinfoT *minfo, DFA_ATTR_TYPE *d, size_t bytes)
{
    assert(Is_big_room_used_dfa_attr(d));
    void *p = jit_dataflow_room_alloc(minfo, d, bytes);
    return p ? p : jit_wmem_alloc(TRUE, minfo->wsid_dataflow, bytes);
}

inline int32_t round8(int32_t n)
{
    return (n + 7) & ~7;
}

} // namespace dfq
