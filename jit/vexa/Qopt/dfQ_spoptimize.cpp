// The last call of every block is marked (tag_opc2 0x20): the call clean-up of the code
// generator and the delayed index update read the mark.
#include "jit_qopt.h"

int dataflow_Q_spoptimize(MinfoT *minfo)
{
    for (int b = minfo->n_bb - 2; b >= 1; b--) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        for (int k = (int)bb->n_code - 1; k >= 0; k--) {
            CattrT ca = bb->ca_table[k];
            if (Get_REMOVED(ca) || !IS_QUADRUPLE_INVOKE(Get_OPC(ca)) || Get_OPC(ca) == OPC_CLSINIT)
                continue;
            QUAD(ca).tag_opc2 |= TAG_OPC2_LAST_CALL;
            break;
        }
    }
    return 0;
}
