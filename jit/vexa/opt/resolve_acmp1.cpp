// A reference compare whose outcome an analysis has proven (the class or method check of a
// devirtualization guard): the compare becomes a jump or goes, the load that fed it goes with
// it when it lies in the same block, and the dead edge is removed from the block graph.
#include <cassert>

#include "jit_bcopt.h"

bool_t ResolveACMP1(MinfoT *minfo, BBattrT *bb, CattrT *slot, int32_t load_bb, int32_t load_idx, bool_t taken)
{
    assert(bb->n_fwd_entry == 2);
    if ((bb->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) ==
        (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP))
        return FALSE;
    const bool here = load_bb == bb->bb_id;
    CattrT load = here ? bb->ca_table[load_idx] : nullptr;
    if (here && Get_OPC(load) != OPC_ALOAD && Get_OPC(load) != OPC_XSTORE)
        return FALSE;
    if (!here && taken)
        return FALSE;

    if (here) {
        if (Get_OPC(load) == OPC_ALOAD)
            fill_nop_in_bb(bb, load_idx, load_idx);
        else
            load->attr = (load->attr & ~0xF00FFu) | OPC_ASTORE;   // the store stays, the copy goes
    }
    CattrT cmp = *slot;
    int32_t cmp_idx = (int32_t)(slot - bb->ca_table);
    if (taken) {
        uintptr_t target = cmp->e.ext_attr;
        fill_nop_in_bb(bb, cmp_idx, cmp_idx);
        cmp->attr = OPC_GOTO;
        cmp->e.ext_attr = target;
        keep_one_successor(minfo, bb, 1);
    } else {
        fill_nop_in_bb(bb, cmp_idx, cmp_idx);
        if (!here) {
            cmp->attr = OPC_POP;   // the value comes from another block
        }
        keep_one_successor(minfo, bb, 0);
    }
    return TRUE;
}
