// Operand setters of the instruction rules: they turn the operands of a quadruple (data_unit)
// into the operand records (OPINFO) that the register manager and the emitters work with, one
// word, a long's pair of words, a float or double, the three operands of a quadruple at once, or
// a source list. Two of the three-operand setters take a constant (or a widened float) that an
// earlier instruction of the block produced as the operand itself.
#include <cassert>
#include <cstdio>
#include <cstring>

#include "jit_target.h"
#include "jit_bytecode.h"
#include "jit_quad.h"

namespace {

constexpr uint16_t LONG_WORD_N_UNSTORED = 0x100;    // the word in variable n needs no store
constexpr uint16_t LONG_WORD_N1_UNSTORED = 0x200;   // the word in variable n + 1 needs no store

void vacant(OPINFO *op, DATATYPE dtype)
{
    op->otype = OPTYPE_VACANT;
    op->dtype = dtype;
    op->data.offset = -1;
    op->dunit = nullptr;
}

void fill(OPINFO *op, OPTYPE otype, DATATYPE dtype, intptr_t value, data_unit *dunit)
{
    op->otype = otype;
    op->dtype = dtype;
    op->data.offset = value;
    op->dunit = dunit;
}

void fill_stack(OPINFO *op, DATATYPE dtype, unsigned ordinal, unsigned position, data_unit *dunit)
{
    fill(op, OPTYPE_STACK, dtype, (intptr_t)ordinal, dunit);
    op->uoffset = (uint16_t)position;
}

const uint32_t *imm_words(CattrT ca) { return static_cast<const uint32_t *>(QUAD(ca).imm.ptr); }

// The floating-point constants whose arithmetic must stay strict (extreme magnitudes, the
// infinities, the smallest denormals and the NaN patterns).
bool is_strict_constant(unsigned type, const uint32_t *w)
{
    if (type == TP_FLOAT) {
        uint32_t v = w[0];
        return v == 0x7F7FFFFFu || v == 0x7F800000u || v == 0x00000001u || v == 0xFF800000u;
    }
    uint32_t lo = w[0], hi = w[1];
    return (lo == 0xFFFFFFFFu && (hi & 0xFFCFFFFFu) == 0x7FCFFFFFu) || (lo == 0 && hi == 0x7FF00000u) ||
           ((lo & 0x11111100u) == 0 && hi == 0) || (lo == 0 && hi == 0xFFF00000u);
}

} // namespace

void set_ioperand(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *operand, data_unit *dunit)
{
    (void)inst_attr;
    unsigned type = Get_type_dunit(dunit);
    intptr_t n = dunit->unit.d.data;
    switch (Get_memclass_dunit(dunit)) {
    case MC_NOT_USE:
        vacant(operand, DATA_INT);
        break;
    case MC_LOCAL:
        assert(((type == TP_INT) || (type == TP_LONG) || (type == TP_OBJECT) || (type == TP_EADDRESS) ||
                (type == TP_SADDRESS)) &&
               "(type == TP_INT) || (type == TP_LONG) || (type == TP_OBJECT) || (type == TP_EADDRESS) || (type == TP_SADDRESS)");
        fill(operand, OPTYPE_LOCAL, DATA_INT, type == TP_LONG ? n + 1 : n, dunit);
        break;
    case MC_ARGUMENT:
        assert(((type == TP_INT) || (type == TP_OBJECT) || (type == TP_LONG)) &&
               "(type == TP_INT) || (type == TP_OBJECT) || (type == TP_LONG)");
        fill_stack(operand, DATA_INT, dunit->unit.d.data_pair.first, dunit->unit.d.data_pair.second, dunit);
        break;
    case MC_POS_LITERAL:
    case MC_NEG_LITERAL:
        assert(((type == TP_INT) || (type == TP_OBJECT) || (type == TP_EADDRESS) || (type == TP_SADDRESS) ||
                (type == TP_NOTYPE)) &&
               "(type == TP_INT) || (type == TP_OBJECT) || (type == TP_EADDRESS) || (type == TP_SADDRESS) || (type == TP_NOTYPE)");
        fill(operand, OPTYPE_RAWIMMEDIATE, DATA_INT, Get_memclass_dunit(dunit) == MC_NEG_LITERAL ? -n : n, nullptr);
        break;
    case MC_IdxLITERAL:
        assert(((type == TP_INT) || (type == TP_OBJECT) || (type == TP_EADDRESS) || (type == TP_SADDRESS)) &&
               "(type == TP_INT) || (type == TP_OBJECT) || (type == TP_EADDRESS) || (type == TP_SADDRESS)");
        fill(operand, type == TP_OBJECT ? OPTYPE_ADDRIMMEDIATE : OPTYPE_RAWIMMEDIATE, DATA_INT,
             (intptr_t)(int32_t)QUAD(*cattr).imm.imm32, nullptr);
        break;
    case MC_IdxLITERAL_NEW:
        assert(((type == TP_INT) || (type == TP_OBJECT) || (type == TP_EADDRESS) || (type == TP_SADDRESS)) &&
               "(type == TP_INT) || (type == TP_OBJECT) || (type == TP_EADDRESS) || (type == TP_SADDRESS)");
        fill(operand, OPTYPE_RAWIMMEDIATE, DATA_INT, (intptr_t)(int32_t)imm_words(*cattr)[0], nullptr);
        break;
    default:
        assert(!"0");
        vacant(operand, DATA_INT);
        break;
    }
}

void set_3ioperands(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *dst_op, OPINFO *src1_op,
                    OPINFO *src2_op)
{
    if (dst_op != nullptr)
        set_ioperand(inst_attr, cattr, dst_op, dest_cattr(*cattr));
    if (src1_op != nullptr)
        set_ioperand(inst_attr, cattr, src1_op, src1_cattr(*cattr));
    if (src2_op != nullptr)
        set_ioperand(inst_attr, cattr, src2_op, src2_cattr(*cattr));
}

void set_loperand(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *operand1, OPINFO *operand2,
                  data_unit *dunit)
{
    unsigned type = Get_type_dunit(dunit);
    intptr_t n = dunit->unit.d.data;
    switch (Get_memclass_dunit(dunit)) {
    case MC_POS_LITERAL:
    case MC_NEG_LITERAL: {
        assert(((type == TP_INT) || (type == TP_LONG) || (type == TP_NOTYPE)) &&
               "(type == TP_INT) || (type == TP_LONG) || (type == TP_NOTYPE)");
        bool neg = Get_memclass_dunit(dunit) == MC_NEG_LITERAL;
        fill(operand1, OPTYPE_RAWIMMEDIATE, DATA_INT, neg ? -n : n, nullptr);
        fill(operand2, OPTYPE_RAWIMMEDIATE, DATA_INT, neg ? -1 : 0, nullptr);
        break;
    }
    case MC_IdxLITERAL:
        if (type == TP_INT) {
            int32_t v = (int32_t)QUAD(*cattr).imm.imm32;
            fill(operand1, OPTYPE_RAWIMMEDIATE, DATA_INT, v, nullptr);
            fill(operand2, OPTYPE_RAWIMMEDIATE, DATA_INT, v < 0 ? -1 : 0, nullptr);
        } else {
            assert(type == TP_LONG && "type == TP_LONG");
            uintptr_t address = (uintptr_t)QUAD(*cattr).imm.ptr;
            fill(operand1, OPTYPE_MEMIMMEDIATE, DATA_INT, (intptr_t)address, nullptr);
            fill(operand2, OPTYPE_MEMIMMEDIATE, DATA_INT, (intptr_t)(address + 4), nullptr);
        }
        break;
    case MC_IdxLITERAL_NEW: {
        const uint32_t *w = imm_words(*cattr);
        if (type == TP_INT) {
            int32_t v = (int32_t)w[0];
            fill(operand1, OPTYPE_RAWIMMEDIATE, DATA_INT, v, nullptr);
            fill(operand2, OPTYPE_RAWIMMEDIATE, DATA_INT, v < 0 ? -1 : 0, nullptr);
        } else {
            assert(type == TP_LONG && "type == TP_LONG");
            fill(operand1, OPTYPE_RAWIMMEDIATE, DATA_INT, (intptr_t)(int32_t)w[0], nullptr);
            fill(operand2, OPTYPE_RAWIMMEDIATE, DATA_INT, (intptr_t)(int32_t)w[1], nullptr);
        }
        break;
    }
    case MC_LOCAL:
        if (type == TP_INT) {
            assert(Get_OPC(*cattr) != OPC_LARGCOPY && "Get_OPC(cattr) != OPC_LARGCOPY");
            fill(operand1, OPTYPE_LOCAL, DATA_INT, n, dunit);
            vacant(operand2, 0);
        } else {
            assert(type == TP_LONG && "type == TP_LONG");
            MinfoT *minfo = gen_method_info(inst_attr);
            auto *copies = static_cast<data_unit *>(jit_wmem_alloc(FALSE, minfo->wsid_local, 2 * sizeof(data_unit)));
            if (copies == nullptr) {
                // The per-word copies carry the operand to the register manager: without them the
                // method cannot be compiled.
                fprintf(stderr, "this should not occur\n");
                jit_stage_exit(JIT_WMEM_NOMEM);
            }
            data_unit *low = &copies[0], *high = &copies[1];
            *low = *dunit;
            *high = *dunit;
            low->color = dunit->color_aux;
            low->unit.tag = (uint16_t)(low->unit.tag & ~LONG_WORD_N_UNSTORED);
            if (dunit->unit.tag & LONG_WORD_N1_UNSTORED)
                low->unit.tag |= LONG_WORD_N_UNSTORED;
            fill(operand1, OPTYPE_LOCAL, DATA_INT, n + 1, low);
            fill(operand2, OPTYPE_LOCAL, DATA_INT, n, high);
        }
        break;
    case MC_ARGUMENT: {
        assert(type == TP_LONG && "type == TP_LONG");
        unsigned first = dunit->unit.d.data_pair.first, second = dunit->unit.d.data_pair.second;
        fill_stack(operand1, DATA_INT, first + 1, second + 1, dunit);
        fill_stack(operand2, DATA_INT, first, second, dunit);
        break;
    }
    case MC_NOT_USE:
        vacant(operand1, 0);
        vacant(operand2, 0);
        break;
    default:
        assert(!"0");
        vacant(operand1, 0);
        vacant(operand2, 0);
        break;
    }
}

void set_3loperands(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *dst_opl, OPINFO *dst_oph,
                    OPINFO *src1_opl, OPINFO *src1_oph, OPINFO *src2_opl, OPINFO *src2_oph)
{
    if (dst_opl != nullptr) {
        data_unit *d = dest_cattr(*cattr);
        set_loperand(inst_attr, cattr, dst_opl, dst_oph, d);
        if (Get_memclass_dunit(d) == MC_LOCAL) {
            if (dst_oph->dunit != nullptr && (dst_oph->dunit->unit.tag & LONG_WORD_N_UNSTORED))
                vacant(dst_oph, 0);
            if (dst_opl->dunit != nullptr && (dst_opl->dunit->unit.tag & LONG_WORD_N_UNSTORED))
                vacant(dst_opl, 0);
        }
    }
    OPINFO *lows[2] = {src1_opl, src2_opl}, *highs[2] = {src1_oph, src2_oph};
    data_unit *units[2] = {src1_cattr(*cattr), src2_cattr(*cattr)};
    for (int i = 0; i < 2; i++) {
        if (lows[i] == nullptr)
            continue;
        set_loperand(inst_attr, cattr, lows[i], highs[i], units[i]);
        CattrT *def = memop_is_used(inst_attr, lows[i], cattr);
        if (def != nullptr && Get_OPC(*def) == OPC_LCONST)
            set_loperand(inst_attr, def, lows[i], highs[i], src1_cattr(*def));
    }
}

void set_foperand(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *operand, data_unit *dunit)
{
    (void)inst_attr;
    unsigned type = Get_type_dunit(dunit);
    assert(((type == TP_FLOAT) || (type == TP_DOUBLE) || (type == TP_NOTYPE)) &&
           "(type == TP_FLOAT) || (type == TP_DOUBLE) || (type == TP_NOTYPE)");
    DATATYPE dtype = type == TP_FLOAT ? DATA_FLOAT : DATA_DOUBLE;
    intptr_t n = dunit->unit.d.data;
    switch (Get_memclass_dunit(dunit)) {
    case MC_POS_LITERAL:
    case MC_NEG_LITERAL: {
        intptr_t code = Get_memclass_dunit(dunit) == MC_NEG_LITERAL ? -n : n;
        assert(code >= 0 && code <= (type == TP_FLOAT ? 2 : 1));
        fill(operand, OPTYPE_RAWIMMEDIATE, dtype, code, nullptr);
        break;
    }
    case MC_IdxLITERAL:
        fill(operand, OPTYPE_MEMIMMEDIATE, dtype, (intptr_t)QUAD(*cattr).imm.ptr, nullptr);
        if (QUAD(*cattr).imm.ptr != nullptr && is_strict_constant(type, imm_words(*cattr)))
            (*cattr)->attr |= CATTR_STRICT;
        break;
    case MC_IdxLITERAL_NEW:
        fill(operand, OPTYPE_NEWIMMEDIATE, dtype, (intptr_t)QUAD(*cattr).imm.ptr, nullptr);
        break;
    case MC_LOCAL:
        fill(operand, OPTYPE_LOCAL, dtype, n, dunit);
        break;
    case MC_ARGUMENT:
        fill_stack(operand, dtype, dunit->unit.d.data_pair.first, dunit->unit.d.data_pair.second, nullptr);
        break;
    case MC_NOT_USE:
        vacant(operand, 0);
        break;
    default:
        assert(!"0");
        vacant(operand, 0);
        break;
    }
}

void set_3foperands(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *dst_op, OPINFO *src1_op,
                    OPINFO *src2_op)
{
    OPINFO *ops[2] = {src1_op, src2_op};
    data_unit *units[2] = {src1_cattr(*cattr), src2_cattr(*cattr)};
    for (int i = 0; i < 2; i++) {
        if (ops[i] == nullptr)
            continue;
        set_foperand(inst_attr, cattr, ops[i], units[i]);
        CattrT *def = memop_is_used(inst_attr, ops[i], cattr);
        if (def == nullptr)
            continue;
        unsigned opc = Get_OPC(*def);
        if (opc != OPC_FCONST && opc != OPC_DCONST && opc != OPC_F2D)
            continue;
        OPINFO kept = *ops[i];
        set_foperand(inst_attr, def, ops[i], src1_cattr(*def));
        if (memop_is_used(inst_attr, ops[i], def) != nullptr)
            *ops[i] = kept;
    }
    if (dst_op != nullptr)
        set_foperand(inst_attr, cattr, dst_op, dest_cattr(*cattr));
}

void set_operand_list(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *opilist, int n_list)
{
    int i = 0;
    for (oprnd_list *p = QUAD(*cattr).source.op_list; p != nullptr && i < n_list; p = p->next) {
        data_unit *du = &p->source;
        switch (Get_type_dunit(du)) {
        case TP_LONG:
            if (p->next == nullptr && n_list - i >= 2) {
                assert(i + 1 < n_list && "i < n_list");
                set_loperand(inst_attr, cattr, &opilist[i], &opilist[i + 1], du);
                i += 2;
            } else {
                set_ioperand(inst_attr, cattr, &opilist[i++], du);
            }
            break;
        case TP_FLOAT:
        case TP_DOUBLE:
            set_foperand(inst_attr, cattr, &opilist[i++], du);
            break;
        default:
            set_ioperand(inst_attr, cattr, &opilist[i++], du);
            break;
        }
    }
    for (; i < n_list; i++)
        vacant(&opilist[i], 0);
}
