// Positions and chains of the quadruple optimizer as the chain passes read them: a position is
// a block index and a code index in one word; a chain on an operand is empty (word 0), one
// inline position (the operand's single-chain flag set) or a list of positions.
#pragma once

#include <cstdint>

#include "jit_qopt.h"

namespace dfq {

// Code indices of the pseudo-definitions (block index 0).
constexpr uint16_t PSEUDO_PARAMETER = 0xFFFF;
constexpr uint16_t PSEUDO_TRANSFER = 0xFFFE;
constexpr uint16_t PSEUDO_HANDLER = 0xFFFD;
constexpr uint16_t PSEUDO_JSR = 0xFFFC;

inline variable_reference make_ref(int bbidx, int codeidx)
{
    variable_reference r;
    r.r.bbidx = (uint16_t)bbidx;
    r.r.codeidx = (uint16_t)codeidx;
    return r;
}

inline bool is_single(const data_unit *du)
{
    return (du->unit.tag & DU_TAG_SINGLE_CHAIN) != 0;
}

inline bool chain_empty(const data_unit *du)
{
    return du->ref_chain.ref.pos == 0;
}

// Calls f(variable_reference&) for every entry of the operand's chain (the inline position, or
// each list node's); f may rewrite the entry in place.
template <typename F>
void for_each_ref(data_unit *du, F f)
{
    if (chain_empty(du))
        return;
    if (is_single(du)) {
        f(du->ref_chain.ref);
        return;
    }
    for (variable_reference_list *l = du->ref_chain.list; l != nullptr; l = l->next)
        f(l->ref);
}

// The one definition of a single chain, or a zero position.
inline variable_reference single_ref(const data_unit *du)
{
    variable_reference r;
    r.pos = (!chain_empty(du) && is_single(du)) ? du->ref_chain.ref.pos : 0;
    return r;
}

inline CattrT quad_at(MinfoT *minfo, variable_reference r)
{
    return minfo->bb_table[r.r.bbidx]->ca_table[r.r.codeidx];
}

// Calls f(data_unit*) for each source operand of the quadruple's form, in operand order.
template <typename F>
void for_each_use_operand(CattrT ca, F f)
{
    switch (Get_UD_SHAPE(ca)) {
    case UD_SINGLEOPRND:
        f(src1_cattr(ca));
        break;
    case UD_DOUBLEOPRND:
        f(src1_cattr(ca));
        f(src2_cattr(ca));
        break;
    case UD_MULTIPLEOPRND:
        for (oprnd_list *l = oplist_cattr(ca); l != nullptr; l = l->next)
            f(&l->source);
        break;
    default:
        break;
    }
}

} // namespace dfq
