// Class flow over quadruples, array copies in line: a call of System.arraycopy whose two
// arrays class flow knows to be of one element type becomes null checks of both arrays and one
// OPC_MEMCOPY quadruple (source array, source position, destination array, destination
// position, count; the element type in the kind nibble), which the code generator expands with
// its bound tests. References are copied so only where no element can fail the store: within
// one array, or into an array known to be exactly of the source's array class. A call of
// ExtendedSystem.resizeArray on an array of a known class becomes a null check of the array,
// an allocation of the new array into the result and an OPC_MEMCOPY into it from index 0.
#include <cassert>
#include <cstring>

#include "dfQ_classflow.h"
#include "jit_cha.h"
#include "jit_link.h"
#include "jit_wmem.h"

// The collector's modes, read at start-up.
extern GCModes wb_gcModes;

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

// The count's move no longer reads the value right where it was computed: the pair of direct-use
// marks goes.
void clear_direct_use(BBattrT *BB, int count_move)
{
    data_unit *n = src1_cattr(BB->ca_table[count_move]);
    if (!(n->unit.tag & DU_TAG_SHARED_MEMOP) || count_move < 1)
        return;
    data_unit *before = dest_cattr(BB->ca_table[count_move - 1]);
    if (before->unit.tag & DU_TAG_SHARED_MEMOP) {
        before->unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
        n->unit.tag &= (uint16_t)~DU_TAG_SHARED_MEMOP;
    }
}

data_unit object_local_unit(int local)
{
    data_unit u{};
    u.unit.tag = (uint16_t)(MC_LOCAL | (TP_OBJECT << 4));
    u.unit.d.data = (uint16_t)local;
    return u;
}

data_unit plain(data_unit u)
{
    u.color = 0;
    u.color_aux = 0;
    u.unit.tag &= (uint16_t)~DU_TAG_DEDICATED;
    u.ref_chain.ref.pos = 0;
    return u;
}

} // namespace

bool is_resize_array_call(const Walk &w, CattrT ca)
{
    if (Get_OPC(ca) != OPC_AINVOKE || Is_UnResolve(ca) || (ca->u.h.idx2 & 0xFFu) != 4)
        return false;
    MethodBlock *target = call_target(w, ca);
    return is_method(target, "com/varden/jvm/ExtendedSystem", "resizeArray", "(ILjava/lang/Object;II)Ljava/lang/Object;") &&
           (target->member.access & ACC_NATIVE);
}

bool_t TransformRESIZEARRAY(MinfoT *minfo, CLASSFLOW_COMMON *comm, GLOBAL_INFO *ginfo, BBattrT *BB, CattrT *cattr,
                            int *chg_offset)
{
    const int idx = (int)(cattr - BB->ca_table);
    // In a try region a handler of this method could see the result's local already holding
    // the new array when the copy's bound test throws (the call would have left it alone).
    if (wb_gcModes.resettableGC_enabled || idx < 4 || BB->try_region_no >= 0)
        return FALSE;
    CattrT call = *cattr;
    const data_unit *result = dest_cattr(call);
    // a result nobody uses: the call stays (the allocation would have nowhere to go)
    if (Get_memclass_dunit(result) != MC_LOCAL || Get_type_dunit(result) != TP_OBJECT)
        return FALSE;
    const int r = data_dunit(result);
    CattrT move[4];
    for (int i = 3; i >= 0; i--) {
        move[i] = BB->ca_table[idx - 1 - i];
        const data_unit *d = dest_cattr(move[i]), *v = src1_cattr(move[i]);
        if (Get_REMOVED(move[i]) || Get_memclass_dunit(d) != MC_ARGUMENT || Get_Unified_Arg_Num(d) != i)
            return FALSE;
        if (i == 1) {
            if (Get_OPC(move[i]) != OPC_AARGCOPY || Get_memclass_dunit(v) != MC_LOCAL || Get_type_dunit(v) != TP_OBJECT)
                return FALSE;
            continue;
        }
        if (Get_OPC(move[i]) != OPC_IARGCOPY || Get_type_dunit(v) != TP_INT)
            return FALSE;
        if (Get_memclass_dunit(v) == MC_LOCAL && data_dunit(v) == r)
            return FALSE;
        if (Get_memclass_dunit(v) != MC_LOCAL && Get_memclass_dunit(v) != MC_POS_LITERAL)
            return FALSE;
    }
    const int a = GET_SRC1(move[1]);
    const bool must_copy = a == r;
    CLASSTABLE *ca = IsOnlyOneClass(minfo, comm, BB->bb_id, a, FALSE, FALSE);
    if (ca == nullptr || ca->sig == nullptr || ca->sig_len < 2 || ca->sig[0] != '[')
        return FALSE;
    int code = element_code(ca->sig[1]);
    int cpindex = 0;
    ClassClass *element = nullptr;
    if (ca->sig[1] == 'L') {
        if (ca->sig_len < 4 || ca->sig[ca->sig_len - 1] != ';')
            return FALSE;
        element = SearchClass(minfo, ca->sig + 2, (size_t)(ca->sig_len - 3));
        // The new array takes the class of the array passed in: an array declared of a class that
        // is not final may be one of a subclass, unless the set knows its class exactly.
        CLASSTABLE *exact = IsOnlyOneClass(minfo, comm, BB->bb_id, a, TRUE, FALSE);
        const bool is_exact = exact != nullptr && (exact->clattr & CLATTR_EXACT) && !(exact->clattr & CLATTR_UNRESOLVED) &&
                              exact->sig_len == ca->sig_len && memcmp(exact->sig, ca->sig, (size_t)ca->sig_len) == 0;
        if (element == nullptr || !(is_exact || cbIsFinal(element)))
            return FALSE;
        MethodBlock *origin = QUAD(call).mb != nullptr ? QUAD(call).mb : minfo->mb;
        cpindex = element != nullptr ? SearchCPindex(origin->member.clazz, element) : 0;
        if (cpindex <= 0 || cpindex > 0xFFFF)
            return FALSE;
        code = 2;
    }
    if (code == 0)
        return FALSE;
    const int32_t copy_local = (int32_t)minfo->nlocals + ginfo->inc_nlocals;
    if (must_copy && (uint32_t)copy_local >= JIT_LOCALS_ROOM)
        return FALSE;
    clear_direct_use(BB, idx - 4);

    // the copy's operands: array (or its copy), start index, new array, 0, count in ECX
    auto *nodes = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(oprnd_list) * 5));
    nodes[0].source = plain(*src1_cattr(move[1]));
    if (must_copy)
        nodes[0].source.unit.d.data = (uint16_t)copy_local;
    nodes[1].source = plain(*src1_cattr(move[2]));
    nodes[2].source = plain(*result);
    nodes[3].source = data_unit{};
    nodes[3].source.unit.tag = (uint16_t)(MC_POS_LITERAL | (TP_INT << 4));
    nodes[3].source.unit.d.data = 0;
    nodes[4].source = plain(*src1_cattr(move[3]));
    nodes[4].source.color = COUNT_REGISTER;
    nodes[4].source.unit.tag |= DU_TAG_DEDICATED;
    for (int i = 0; i < 5; i++)
        nodes[i].next = i < 4 ? &nodes[i + 1] : nullptr;
    const data_unit length = plain(*src1_cattr(move[0]));
    const bool start_literal = Get_memclass_dunit(src1_cattr(move[2])) == MC_POS_LITERAL;
    const bool count_literal = Get_memclass_dunit(src1_cattr(move[3])) == MC_POS_LITERAL;
    const uint16_t bc_pos = call->bc_pos;
    const uint16_t info = call->info_offset;
    auto rebuild = [&](CattrT rec) {
        clear_to_blank(rec);
        rec->bc_pos = bc_pos;
        rec->info_offset = info;
        QUAD(rec).mb = QUAD(call).mb;
    };

    // The array is checked first, before the allocation can overwrite its local, and by a
    // compare of its own: a null array throws before a negative size would, as in the call.
    CattrT check = move[3];
    rebuild(check);
    check->attr = OPC_NULLCHECK;
    QUAD(check).source.s.first = object_local_unit(a);
    QUAD(check).destination.unit.d.data = DU_DATA_NONE;
    QUAD(check).source.s.second.unit.d.data = DU_DATA_NONE;
    QUAD(check).tag_opc = (uint16_t)(0x1000u | UD_SINGLEOPRND);
    QUAD(check).tag_opc2 |= TAG_OPC2_EXPLICIT_NULLCHECK;

    CattrT keep = move[2];
    if (must_copy) {
        rebuild(keep);
        keep->attr = OPC_AMOVE;
        QUAD(keep).destination = object_local_unit(copy_local);
        QUAD(keep).source.s.first = object_local_unit(a);
        QUAD(keep).source.s.second.unit.d.data = DU_DATA_NONE;
        QUAD(keep).tag_opc = (uint16_t)(TAG_OPC_EXCEPTION_FREE | UD_SINGLEOPRND);
        ginfo->inc_nlocals++;
    } else {
        ChangeNOP(minfo, BB->bb_id, idx - 3);
    }

    CattrT alloc = move[1];
    rebuild(alloc);
    alloc->attr = code == 2 ? OPC_ANEWARRAY : OPC_NEWARRAY;
    alloc->u.h.idx1 = (uint16_t)(code == 2 ? cpindex : code);
    if (code == 2)
        alloc->u2.cb = element;
    QUAD(alloc).destination = plain(*result);
    QUAD(alloc).source.s.first = length;
    QUAD(alloc).source.s.second.unit.d.data = DU_DATA_NONE;
    QUAD(alloc).tag_opc = (uint16_t)(0x3000u | UD_SINGLEOPRND);

    ChangeNOP(minfo, BB->bb_id, idx - 1);

    assert((uint32_t)code <= 0x0f);
    QUAD(call).destination.unit.tag = (uint16_t)(QUAD(call).destination.unit.tag & ~0xFFu);
    QUAD(call).destination.unit.d.data = DU_DATA_NONE;
    call->attr = (call->attr & ~0xFFu & ~KIND_MASK & ~0xE00000u) | OPC_MEMCOPY | ((uint32_t)code << 16) |
                 (start_literal ? 0x200000u : 0) | 0x400000u | (count_literal ? 0x800000u : 0);
    call->u.h.idx1 = 1;
    QUAD(call).tag_opc = (uint16_t)((QUAD(call).tag_opc & ~TAG_OPC_SHAPE) | UD_MULTIPLEOPRND);
    QUAD(call).source.op_list = &nodes[0];
    minfo->method_attrib |= MATTR_NO_UDCHAIN;
    *chg_offset = -2;
    return TRUE;
}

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
