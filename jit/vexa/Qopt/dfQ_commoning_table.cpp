// Commoning's table of candidate expressions; for now the receiver test that commoning and the
// monitor optimisation share: a call whose receiver was made by `new` earlier in its block.
#include "jit_qopt.h"

int CheckThisFromNew(MinfoT *, BBattrT *BB, CattrT *cattr)
{
    CattrT *begin = BB->ca_table;
    for (CattrT *p = cattr - 1; p >= begin; p--) {
        CattrT ca = *p;
        if (Get_REMOVED(ca) || Get_OPC(ca) != OPC_AARGCOPY)
            continue;
        const data_unit *d = dest_cattr(ca);
        if (Get_memclass_dunit(d) != MC_ARGUMENT || data_dunit(d) != 0)
            continue;
        const data_unit *r = src1_cattr(ca);
        if (Get_memclass_dunit(r) != MC_LOCAL)
            return 0;
        for (CattrT *q = p - 1; q >= begin; q--) {
            if (Get_REMOVED(*q))
                continue;
            const data_unit *w = dest_cattr(*q);
            if (Get_memclass_dunit(w) == MC_LOCAL && data_dunit(w) == data_dunit(r))
                return Get_OPC(*q) == OPC_NEW ? 1 : 0;
        }
        return 0;
    }
    return 0;
}
