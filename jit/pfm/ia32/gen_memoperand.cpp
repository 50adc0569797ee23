// Memory-operand folding, use side: whether a source operand of the instruction being emitted
// is the value of an earlier instruction of the block that the consumer takes from memory (or
// as a constant) instead of from a register. Candidates are marked by the quadruple passes
// (tag bit 0x2000 on a local operand); the pair of defining and consuming opcodes decides.
#include <cassert>

#include "gen_instattr.h"
#include "jit_bytecode.h"
#include "jit_quad.h"

namespace {

constexpr uint16_t DU_TAG_MEMOP = 0x2000;
constexpr uint32_t OPCQ_NO_FOLD_UNRESOLVED = 0x7800;

// One defining opcode and the opcodes that may consume its value from memory (null: any).
struct memop_pair {
    int def_opc;
    const int *use_opcs;
};

const int int_use[] = {4, 5, 9, 8, 43, 85, 86, 88, 89, 122, 145, 141, 142, 148, 13, 44, 0};
const int address_use[] = {39, 38, 47, 138, 145, 0};
const int mtaddress_use[] = {166, 0};
const int mbaddress_use[] = {165, 0};
const int long_use[] = {148, 13, 44, 88, 89, 0};
const int float_use[] = {146, 22, 45, 90, 91, 92, 123, 147, 30, 46, 93, 94, 95, 125, 0};
const int double_use[] = {147, 30, 46, 93, 94, 95, 125, 0};

const memop_pair int_table[] = {{83, int_use}, {143, int_use}, {6, int_use}, {113, int_use},
                                {60, int_use}, {70, int_use}, {0, nullptr}};
const memop_pair address_table[] = {{40, address_use}, {113, address_use}, {64, address_use}, {74, address_use},
                                    {105, address_use}, {158, mtaddress_use}, {157, mbaddress_use}, {0, nullptr}};
const memop_pair long_table[] = {{16, long_use}, {113, long_use}, {61, long_use}, {71, long_use},
                                 {11, nullptr}, {0, nullptr}};
const memop_pair float_table[] = {{24, float_use}, {113, float_use}, {62, float_use}, {72, float_use},
                                  {20, nullptr}, {0, nullptr}};
const memop_pair double_table[] = {{32, double_use}, {113, double_use}, {63, double_use}, {73, double_use},
                                   {28, nullptr}, {92, nullptr}, {0, nullptr}};

const memop_pair *table_of(uint16_t tag)
{
    switch (tag & 0xF0u) {
    case 0x10: return int_table;
    case 0x20: case 0x60: case 0x70: return address_table;
    case 0x30: return long_table;
    case 0x40: return double_table;
    case 0x50: return float_table;
    }
    return nullptr;
}

bool is_candidate(const data_unit *du)
{
    return du != nullptr && (du->unit.tag & 0xFu) == MC_LOCAL && (du->unit.tag & DU_TAG_MEMOP) != 0;
}

bool is_mem_oprnd_supported(uint16_t tag, CattrT def, CattrT use)
{
    unsigned def_opc = Get_OPC(def);
    if (Is_UnResolve(def) && (def_opc == OPC_SCONST || (opc_info_quadruple[def_opc] & OPCQ_NO_FOLD_UNRESOLVED)))
        return false;
    const memop_pair *t = table_of(tag);
    if (t == nullptr)
        return false;
    for (; t->def_opc != 0; t++) {
        if ((unsigned)t->def_opc != def_opc)
            continue;
        if (t->use_opcs == nullptr)
            return true;   // any consumer
        for (const int *u = t->use_opcs; *u != 0; u++)
            if ((unsigned)*u == Get_OPC(use))
                return true;
        return false;
    }
    return false;
}

// The nearest earlier instruction of the block, not removed, whose destination is marked.
CattrT *marked_definition_before(struct bbattribute *bb, CattrT *slot)
{
    for (CattrT *p = slot; p > bb->ca_table;) {
        --p;
        if (!Get_REMOVED(*p) && (dest_cattr(*p)->unit.tag & DU_TAG_MEMOP))
            return p;
    }
    assert(!"0");
    return nullptr;
}

} // namespace

CattrT *memop_is_used(struct instgenattribute *inst_attr, OPINFO *operand, CattrT *cattr)
{
    const data_unit *du = operand->dunit;
    if (!is_candidate(du))
        return nullptr;
    struct bbattribute *bb = inst_attr->BB_tbl[inst_attr->BB_tbl_idx];
    CattrT *def = marked_definition_before(bb, cattr);
    if (def == nullptr || !is_mem_oprnd_supported(du->unit.tag, *def, *cattr))
        return nullptr;
    if (Get_OPC(*def) == OPC_F2D) {
        const data_unit *source = src1_cattr(*def);
        if (!is_candidate(source))
            return nullptr;
        CattrT *fdef = marked_definition_before(bb, def);
        if (fdef == nullptr || !is_mem_oprnd_supported(source->unit.tag, *fdef, *cattr))
            return nullptr;
        return fdef;
    }
    return def;
}
