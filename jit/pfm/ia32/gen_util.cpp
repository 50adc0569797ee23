// Set-up of the code generator and the question which quadruples call out in their code.
#include "gen_frame.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_quad.h"

int jit_InitializeCodeGen(void) { return init_regcall(); }

int NeedCall(CattrT *cattr)
{
    CattrT ca = *cattr;
    switch (Get_OPC(ca)) {
    case OPC_NEW:
    case 53: case 54: case 55: case 56: case 57: case 58: case 59:   // the invokes
    case 80: case 81: case 82:                                      // the array allocations
    case OPC_CLSINIT:
        return 1;
    case OPC_FOP2:
    case OPC_DOP2:
        return ca->u.h.idx1 == 11 ? 1 : 0;
    case OPC_FOP1:
    case OPC_DOP1:
        return (ca->u.h.idx1 == 28 || ca->u.h.idx1 == 29 || ca->u.h.idx1 == 31) ? 1 : 0;
    default:
        return 0;
    }
}
