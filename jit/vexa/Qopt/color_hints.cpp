// Fixed-register colours on quadruple operands: the operands that IA-32 instructions take only
// in one register (a shift count in ECX, a dividend in EAX, a long operand of multiplication,
// division or return in EDX:EAX, the arguments of the register calling convention) carry that
// register as a fixed colour for the register manager and the colour back-propagation.
#include "jit_qopt.h"

namespace {

constexpr uint8_t EAX_BIT = 1, EDX_BIT = 2, ECX_BIT = 4;

// Sets the colour(s) of `du` when it is a local of type `type`.
void hint(data_unit *du, unsigned type, uint8_t color, uint8_t color_aux, bool both)
{
    if (Get_memclass_dunit(du) != MC_LOCAL || Get_type_dunit(du) != type)
        return;
    du->color = color;
    if (both)
        du->color_aux = color_aux;
    du->unit.tag |= DU_TAG_DEDICATED;
}

void one_source(CattrT ca)
{
    data_unit *s = src1_cattr(ca);
    switch (Get_OPC(ca)) {
    case OPC_LRETURN:
        hint(s, TP_LONG, EDX_BIT, EAX_BIT, true);
        break;
    case OPC_LARGCOPY:
        switch (dest_cattr(ca)->unit.d.data & 0xFFu) {
        case 0: hint(s, TP_LONG, EAX_BIT, EDX_BIT, true); break;
        case 1: hint(s, TP_LONG, EDX_BIT, ECX_BIT, true); break;
        case 2: hint(s, TP_LONG, ECX_BIT, 0, true); break;
        }
        break;
    case OPC_MONITOR:
        hint(s, TP_OBJECT, EDX_BIT | ECX_BIT, 0, false);
        break;
    }
}

void two_sources(CattrT ca)
{
    uint16_t op = ca->u.h.idx1;
    switch (Get_OPC(ca)) {
    case OPC_IOP2:
        if (op == OPB_SHL || op == OPB_SHR || op == OPB_USHR)
            hint(src2_cattr(ca), TP_INT, ECX_BIT, 0, false);
        else if (op == OPB_DIV || op == OPB_REM)
            hint(src1_cattr(ca), TP_INT, EAX_BIT, 0, false);
        break;
    case OPC_IDIVREM:
        hint(src1_cattr(ca), TP_INT, EAX_BIT, 0, false);
        break;
    case OPC_LSHIFT:
        if (op == OPB_SHL || op == OPB_SHR || op == OPB_USHR)
            hint(src2_cattr(ca), TP_INT, ECX_BIT, 0, false);
        break;
    case OPC_LOP2:
        if (op == OPB_MUL || op == OPB_DIV || op == OPB_REM)
            hint(src1_cattr(ca), TP_LONG, EDX_BIT, EAX_BIT, true);
        break;
    }
}

} // namespace

int add_and_allocate_color(MinfoT *minfo)
{
    for (int b = minfo->n_bb - 2; b >= 1; b--) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        for (int k = (int)bb->n_code - 1; k >= 0; k--) {
            CattrT ca = bb->ca_table[k];
            if (Get_REMOVED(ca))
                continue;
            if (Get_UD_SINGLEOPRND(ca))
                one_source(ca);
            else if (Get_UD_DOUBLEOPRND(ca))
                two_sources(ca);
        }
    }
    return 0;
}
