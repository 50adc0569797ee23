// The quadruple form's tables and operand-list setters: the opcode property words, the typed
// opcode table, the three setters that append to a source list and the widened numbering of
// the floating-point stack registers.
#include <cassert>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "jit_bytecode.h"
#include "jit_quad.h"

OPC_INFO_QUADRUPLE opc_info_quadruple[N_OPC_QUADRUPLE];
OPC_TABLE_TYPE opc_table_type[N_OPC_TABLE_TYPE];
const char *OPC_names[N_OPC_QUADRUPLE];

namespace {

// A run of opcodes: single opcode when first == last.
struct opc_range {
    uint16_t first, last;
};

struct property_row {
    uint32_t bit;
    std::initializer_list<opc_range> opcodes;
};

const property_row property_rows[] = {
    {0x1, {{1, 1}, {3, 3}, {10, 10}, {12, 12}, {19, 19}, {21, 21}, {27, 27}, {29, 29}, {35, 35}, {37, 37},
           {84, 84}, {92, 92}, {111, 111}, {112, 112}, {115, 115}, {126, 130}, {133, 137}, {167, 167}}},
    {0x2, {{1, 3}, {10, 12}, {19, 21}, {27, 29}, {36, 36}, {84, 84}, {92, 92}, {134, 137}}},
    {0x4, {{1, 5}, {9, 13}, {15, 15}, {18, 23}, {26, 31}, {34, 34}, {36, 36}, {84, 95}, {122, 125},
           {134, 138}, {146, 148}}},
    {0x8, {{7, 7}, {17, 17}, {25, 25}, {33, 33}, {41, 41}, {53, 58}, {65, 69}, {75, 79}, {114, 114},
           {117, 117}, {149, 151}, {153, 153}, {159, 159}, {172, 172}, {189, 193}, {197, 197}, {205, 205}}},
    {0x10, {{43, 47}, {106, 106}}},
    {0x20, {{0, 0}, {8, 9}, {38, 39}, {43, 48}, {106, 107}, {109, 109}, {146, 148}, {155, 155}, {164, 166},
            {203, 203}, {206, 206}, {209, 209}}},
    {0x40, {{122, 125}, {138, 138}}},
    {0x80, {{6, 7}, {16, 17}, {24, 25}, {32, 33}, {40, 41}, {52, 58}, {60, 69}, {83, 83}, {108, 108},
            {113, 114}, {131, 131}, {139, 140}, {158, 159}, {168, 168}, {196, 197}}},
    {0x100, {{6, 6}, {11, 11}, {16, 16}, {20, 20}, {24, 24}, {28, 28}, {32, 32}, {40, 40}, {60, 64},
             {70, 74}, {83, 83}, {105, 105}, {113, 113}, {135, 137}, {140, 140}, {143, 143}, {157, 158},
             {196, 196}}},
    {0x200, {{1, 1}, {3, 5}, {8, 10}, {12, 13}, {15, 15}, {18, 19}, {21, 23}, {26, 27}, {29, 31}, {34, 35},
             {37, 39}, {43, 48}, {84, 95}, {106, 106}, {111, 112}, {115, 115}, {122, 125}, {133, 138},
             {141, 142}, {145, 148}, {165, 167}}},
    {0x400, {{53, 59}, {172, 172}}},
    {0x800, {{60, 64}, {131, 131}}},
    {0x1000, {{65, 69}, {159, 159}}},
    {0x2000, {{70, 74}}},
    {0x4000, {{75, 79}}},
    {0x8000, {{4, 5}, {8, 9}, {13, 15}, {18, 18}, {22, 23}, {26, 26}, {30, 31}, {34, 34}, {38, 39},
              {48, 48}, {50, 51}, {84, 95}, {141, 142}, {145, 148}, {173, 173}, {177, 183}, {200, 200}}},
    {0x10000, {{126, 130}}},
    {0x20000, {{6, 6}, {16, 16}, {24, 24}, {32, 32}, {40, 40}, {113, 113}, {196, 196}}},
    {0x40000, {{7, 7}, {17, 17}, {25, 25}, {33, 33}, {41, 41}, {114, 114}, {197, 197}}},
    {0x80000, {{107, 107}, {119, 120}, {152, 152}, {161, 163}, {210, 211}}},
    {0x400000, {{126, 126}, {128, 128}, {130, 130}}},
};

const OPC_TABLE_TYPE type_rows[N_OPC_TABLE_TYPE] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0, 0, 0},
    {OPC_IMOVE, OPC_IGETFIELD, OPC_IPUTFIELD, OPC_IGETSTATIC, OPC_IPUTSTATIC, OPC_ICONST, OPC_IALOAD, OPC_IASTORE,
     0x10, 0, 0, 0},
    {OPC_AMOVE, OPC_AGETFIELD, OPC_APUTFIELD, OPC_AGETSTATIC, OPC_APUTSTATIC, OPC_ACONST, OPC_AALOAD, OPC_AASTORE,
     0x20, 0, 0, 0},
    {OPC_LMOVE, OPC_LGETFIELD, OPC_LPUTFIELD, OPC_LGETSTATIC, OPC_LPUTSTATIC, OPC_LCONST, OPC_LALOAD, OPC_LASTORE,
     0x30, 1, 0, 0},
    {OPC_DMOVE, OPC_DGETFIELD, OPC_DPUTFIELD, OPC_DGETSTATIC, OPC_DPUTSTATIC, OPC_DCONST, OPC_DALOAD, OPC_DASTORE,
     0x40, 1, 0, 0},
    {OPC_FMOVE, OPC_FGETFIELD, OPC_FPUTFIELD, OPC_FGETSTATIC, OPC_FPUTSTATIC, OPC_FCONST, OPC_FALOAD, OPC_FASTORE,
     0x50, 0, 0, 0},
    {OPC_EMOVE, 0, 0, 0, 0, 0, OPC_EALOAD, OPC_EASTORE, 0x60, 0, 0, 0},
    {OPC_AMOVE, 0, 0, 0, 0, 0, OPC_EALOAD, OPC_EASTORE, 0x70, 0, 0, 0},
    {OPC_IMOVE, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0},
};

} // namespace

void jit_quadruple_initialize(void)
{
    // The last entry is not cleared: it holds zero from load and only receives its bits below.
    for (int i = 0; i < OPC_LAST_INDEX; i++)
        opc_info_quadruple[i] = 0;
    for (const property_row &row : property_rows)
        for (const opc_range &r : row.opcodes)
            for (int opc = r.first; opc <= r.last; opc++)
                opc_info_quadruple[opc] |= row.bit;
    memcpy(opc_table_type, type_rows, sizeof opc_table_type);
}

// ---------------------------------------------------------------------------------------
// Operand lists

static oprnd_list *append_operand(unsigned short tag, int varidx, CattrT cattr, MinfoT *minfo)
{
    auto *node = static_cast<oprnd_list *>(jit_wmem_alloc(FALSE, minfo->wsid, sizeof(oprnd_list)));
    if (node == nullptr) {
        fprintf(stderr, "not enough memory for making quadruple\n");
        return nullptr;
    }
    node->source.unit.tag = tag;
    node->source.unit.d.data = (uint16_t)varidx;
    node->source.color = 0;
    node->source.ref_chain.ref.pos = 0;
    node->next = nullptr;
    oprnd_list **link = &QUAD(cattr).source.op_list;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = node;
    return node;
}

JIT_Result_type Set_OPRAND(unsigned short type, int _varidx, CattrT cattr, MinfoT *minfo)
{
    return append_operand(type, _varidx, cattr, minfo) != nullptr ? JIT_SUCCESS_RETURN : JIT_FAIL_RETURN;
}

JIT_Result_type Set_OPRAND_WITH_COLOR(unsigned short type, int _varidx, uint8_t color, bool_t is_dedicated,
                                      CattrT cattr, MinfoT *minfo)
{
    oprnd_list *node = append_operand(type, _varidx, cattr, minfo);
    if (node == nullptr)
        return JIT_FAIL_RETURN;
    node->source.color = color;
    if (is_dedicated)
        node->source.unit.tag |= DU_TAG_DEDICATED;
    return JIT_SUCCESS_RETURN;
}

JIT_Result_type Set_OPRAND_ARG(unsigned short type, unsigned char varidx_u, unsigned char varidx_s, uint8_t color,
                               bool_t is_dedicated, CattrT cattr, MinfoT *minfo)
{
    oprnd_list *node = append_operand((unsigned short)(type | MC_ARGUMENT), 0, cattr, minfo);
    if (node == nullptr)
        return JIT_FAIL_RETURN;
    node->source.unit.d.data_pair.first = varidx_s;
    node->source.unit.d.data_pair.second = varidx_u;
    node->source.color = color;
    if (is_dedicated)
        node->source.unit.tag |= DU_TAG_DEDICATED;
    return JIT_SUCCESS_RETURN;
}

// ---------------------------------------------------------------------------------------
// Widened floating-point stack numbering

int double_index_BB(MinfoT *minfo, const int8_t *double_vector, int index)
{
    (void)minfo;
    if (index <= 0)
        return index;
    int sum = index;
    for (int i = 0; i < index; i++)
        sum += double_vector[i];
    return sum;
}

int double_index(MinfoT *minfo, const int8_t *double_vector, int index)
{
    if (index == -1)
        return -1;
    assert(index < minfo->max_fp_stack_orig && "index < max_fp_stack_orig_minfo(minfo)");
    assert(minfo->maxstack >= minfo->max_fp_stack_orig && "maxstack_result(minfo) >= max_fp_stack_orig_minfo(minfo)");
    return double_index_BB(minfo, double_vector, index);
}

// ---------------------------------------------------------------------------------------

void remove_quadruple(CattrT cattr)
{
    cattr->attr = 0x00050000u;
    cattr->e.ext_attr = 0;
    cattr->ext_attr2 = 0;
    cattr->u.index = 0;
    cattr->u2.fb = nullptr;
    cattr->info_offset = 0;
    QUAD(cattr).mb = nullptr;
    cattr->q.uraquad.u1.s1.data19.pc = -1;
    QUAD(cattr).tag_opc |= TAG_OPC_REMOVED;
}
