// Transfer-point motion: the interpreter's entries into the middle of a loop move into a rare
// copy of the loop, so that the original loop keeps only its normal entries. The copy runs the
// rest of the trip the transfer entered and then goes on in the original loop, in front of its
// header: a method whose work is that loop runs it in the original, which later passes optimize.
#include "dopt.h"

bool_t dopt_move_transfer_point(DoptT *d)
{
    // outermost loops first: a copy of the outer loop takes the inner loop's entries along
    for (uint32_t k = d->n_itvl_btmup; k-- > 0;) {
        PDGitvlT *I = d->itvl_btmup[k];
        if (!(I->opt & 0x20))
            continue;
        for (uint32_t i = 0; i < I->n_cfgn; i++) {
            PDGnodeT *P = I->cfgn_rpo[i];
            if (P->bbattr != nullptr && Is_transfer_point_bbattr(P->bbattr) && !dopt_move_transfer_point_itvl(I, d))
                return FALSE;
        }
    }
    return TRUE;
}
