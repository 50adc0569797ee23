// Class flow over quadruples, array copies in line: a call of System.arraycopy whose two
// arrays class flow knows to be of one element type becomes null checks of both arrays and one
// OPC_MEMCOPY quadruple (source array, source position, destination array, destination
// position, count; the element type in the kind nibble), which the code generator expands with
// its bound tests. References are copied so only where no element can fail the store: within
// one array, or into an array known to be exactly of the source's array class.
#include <cassert>
#include <cstring>

#include "dfQ_classflow.h"
#include "jit_wmem.h"

namespace qclassflow {

namespace {

constexpr uint32_t LITERAL_FLAGS[5] = {0, 0x200000u, 0, 0x400000u, 0x800000u};
constexpr uint32_t KIND_MASK = 0xF0000u;
constexpr uint8_t COUNT_REGISTER = 4;   // ECX

int element_code(char letter)
{
    switch (letter) {
    case 'Z': return 4;
    case 'C': return 5;
    case 'F': return 6;
    case 'D': return 7;
    case 'B': return 8;
    case 'S': return 9;
    case 'I': return 10;
    case 'J': return 11;
    default: return 0;
    }
}

bool int_argument(const data_unit *s)
{
    return Get_type_dunit(s) == TP_INT && (Get_memclass_dunit(s) == MC_POS_LITERAL || Get_memclass_dunit(s) == MC_LOCAL);
}

// The record becomes an explicit null check of object local `local`.
void to_null_check(CattrT ca, unsigned local)
{
    const uint16_t bc_pos = ca->bc_pos;
    clear_to_blank(ca);
    ca->bc_pos = bc_pos;
    ca->attr = OPC_NULLCHECK;
    data_unit u{};
    u.unit.tag = (uint16_t)(MC_LOCAL | (TP_OBJECT << 4));
    u.unit.d.data = (uint16_t)local;
    QUAD(ca).source.s.first = u;
    QUAD(ca).destination.unit.d.data = DU_DATA_NONE;
    QUAD(ca).source.s.second.unit.d.data = DU_DATA_NONE;
    QUAD(ca).tag_opc = (uint16_t)(0x1000u | UD_SINGLEOPRND);
}

} // namespace

void TransformMEMCOPY(MinfoT *minfo, CLASSFLOW_COMMON *comm, BBattrT *BB, CattrT *cattr)
{
    const int idx = (int)(cattr - BB->ca_table);
    if (idx < 5)
        return;
    CattrT move[5];
    for (int i = 4; i >= 0; i--) {
        move[i] = BB->ca_table[idx - 1 - i];
        const data_unit *d = dest_cattr(move[i]), *s = src1_cattr(move[i]);
        if (Get_REMOVED(move[i]) || Get_memclass_dunit(d) != MC_ARGUMENT || Get_Unified_Arg_Num(d) != i)
            return;
        if (i == 0 || i == 2) {
            if (Get_OPC(move[i]) != OPC_AARGCOPY || Get_memclass_dunit(s) != MC_LOCAL || Get_type_dunit(s) != TP_OBJECT)
                return;
        } else if (Get_OPC(move[i]) != OPC_IARGCOPY || !int_argument(s)) {
            return;
        }
    }
    const int s = GET_SRC1(move[0]), d = GET_SRC1(move[2]);
    CLASSTABLE *cs = IsOnlyOneClass(minfo, comm, BB->bb_id, s, FALSE, FALSE);
    if (cs == nullptr)
        return;
    CLASSTABLE *cd = d == s ? cs : IsOnlyOneClass(minfo, comm, BB->bb_id, d, FALSE, FALSE);
    if (cd == nullptr || cs->sig == nullptr || cd->sig == nullptr || cs->sig_len < 2 || cs->sig_len != cd->sig_len ||
        cs->sig[0] != '[' || cd->sig[0] != '[' || cs->sig[1] != cd->sig[1])
        return;
    CLASSTABLE *ed = IsOnlyOneClass(minfo, comm, BB->bb_id, d, TRUE, FALSE);
    const bool dest_exact = ed != nullptr && (ed->clattr & CLATTR_EXACT) && !(ed->clattr & CLATTR_UNRESOLVED);
    int code = element_code(cs->sig[1]);
    if (cs->sig[1] == 'L' || cs->sig[1] == '[') {
        if (d != s && !(dest_exact && ed->sig_len == cs->sig_len && memcmp(cs->sig, ed->sig, (size_t)ed->sig_len) == 0))
            return;
        code = 2;
    }
    if (code == 0)
        return;
    const data_unit *a = src1_cattr(move[1]), *b = src1_cattr(move[3]), *n = src1_cattr(move[4]);
    bool apart = false;
    if (Get_memclass_dunit(a) == MC_POS_LITERAL && Get_memclass_dunit(b) == MC_POS_LITERAL &&
        Get_memclass_dunit(n) == MC_POS_LITERAL) {
        const int32_t x = data_dunit(a), y = data_dunit(b), len = data_dunit(n);
        apart = x <= y - len || x >= y + len;
    }
    // the count no longer lives next to the quadruple computing it
    if ((n->unit.tag & DU_TAG_SHARED_MEMOP) && idx >= 6) {
        CattrT before = BB->ca_table[idx - 6];
        if (dest_cattr(before)->unit.tag & DU_TAG_SHARED_MEMOP) {
            dest_cattr(before)->unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
            src1_cattr(move[4])->unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
        }
    }
    auto *nodes = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(oprnd_list) * 5));
    uint32_t literal = 0;
    for (int i = 4; i >= 0; i--) {
        nodes[i].source = *src1_cattr(move[i]);
        nodes[i].source.color = 0;
        nodes[i].source.color_aux = 0;
        nodes[i].source.unit.tag &= (uint16_t)~DU_TAG_DEDICATED;
        if (i == 4) {
            nodes[i].source.color = COUNT_REGISTER;
            nodes[i].source.unit.tag |= DU_TAG_DEDICATED;
        }
        nodes[i].next = i < 4 ? &nodes[i + 1] : nullptr;
        if (Get_memclass_dunit(&nodes[i].source) == MC_POS_LITERAL)
            literal |= LITERAL_FLAGS[i];
        ChangeNOP(minfo, BB->bb_id, idx - 1 - i);
    }
    to_null_check(BB->ca_table[idx - 1], (unsigned)s);
    if (d != s)
        to_null_check(BB->ca_table[idx - 2], (unsigned)d);
    CattrT call = *cattr;
    call->attr = (call->attr & ~0xFFu & ~KIND_MASK & ~0xE00000u) | OPC_MEMCOPY | ((uint32_t)code << 16) | literal;
    call->u.h.idx1 = apart ? 1 : 0;
    QUAD(call).tag_opc = (uint16_t)((QUAD(call).tag_opc & ~TAG_OPC_SHAPE) | UD_MULTIPLEOPRND);
    QUAD(call).source.op_list = &nodes[0];
    minfo->method_attrib |= MATTR_NO_UDCHAIN;
}

} // namespace qclassflow
