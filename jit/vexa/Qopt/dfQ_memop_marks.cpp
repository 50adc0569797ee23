// The peepholes of the second chain walk, at a live quadruple C and the quadruple N that
// follows it in its block: a computation into a temporary merged with the move of the
// temporary into a local; a value loaded from memory and read only by N marked as N's memory
// operand; a load, an add, subtract, and, or or xor of it, and the store of the result back to
// the same field, static or element fused into one read-modify-write quadruple; a load made to
// write straight into the local of N's two-address operation; array size checks that
// constants satisfy deleted.
#include <cassert>
#include <cstring>

#include "dfQ_chain.h"
#include "jit_bytecode.h"
#include "lumora_services.h"

using namespace dfq;

namespace {

constexpr uint32_t OPCQ_LOADED = 0x100u;
constexpr uint32_t OPCQ_MEMORY_SOURCE = 0x200u;
constexpr uint32_t ATTR_FIRST_OPERAND = 0x200000u;
constexpr uint32_t ATTR_SECOND_OPERAND = 0x800000u;
constexpr int TYPE_CHAR = 5, TYPE_FLOAT = 6, TYPE_DOUBLE = 7, TYPE_BYTE = 8, TYPE_SHORT = 9, TYPE_INT = 10,
              TYPE_LONG = 11;

bool props(CattrT ca, uint32_t bits)
{
    return (opc_info_quadruple[Get_OPC(ca)] & bits) != 0;
}

// The same value: the same local (or constant) of the same class and type.
bool same_operand(const data_unit *a, const data_unit *b)
{
    return data_dunit(a) == data_dunit(b) && (a->unit.tag & 0xFFu) == (b->unit.tag & 0xFFu);
}

bool single_chain(const data_unit *du)
{
    return !chain_empty(du) && is_single(du);
}

bool is_local(const data_unit *du)
{
    return Get_memclass_dunit(du) == MC_LOCAL;
}

// The memory-operand mark on N's source (the walk then marks D too). The code generator folds
// a marked pair only where reading in place gives the loaded value, so a mark that later
// rewrites leave stale costs a load, never a wrong value.
bool mark(CattrT, const data_unit *, data_unit *s)
{
    s->unit.tag |= DU_TAG_SHARED_MEMOP;
    return true;
}

bool commutative(int op)
{
    return op == OPB_ADD || (op >= OPB_MUL && op <= OPB_MIN);
}

bool on_memory(int op)
{
    return op == OPB_ADD || op == OPB_SUB || op == OPB_AND || op == OPB_OR || op == OPB_XOR;
}

bool is_op2(CattrT ca)
{
    return Get_OPC(ca) == OPC_IOP2 || Get_OPC(ca) == OPC_LOP2;
}

CattrT *next_quad(BBattrT *bb, CattrT *slot)
{
    CattrT *last = bb->ca_table + bb->n_code - 1;
    return slot >= last ? nullptr : SkipNopForward(slot + 1, last);
}

int32_t index_of(const BBattrT *bb, const CattrT *slot)
{
    return (int32_t)(slot - bb->ca_table);
}

// The field block of a field load or store whose field reference index is `idx`.
FieldBlock *field_of(MinfoT *m, const BBattrT *bb, CattrT ca, unsigned idx)
{
    if (Is_UnResolve(ca))
        return nullptr;
    if (idx == 0)
        return ca->u2.fb;
    MethodBlock *mb = QUAD(ca).mb != nullptr ? QUAD(ca).mb : (bb->mb != nullptr ? bb->mb : m->mb);
    cp_item_type *cp = mb->member.clazz->constantpool;
    unsigned char t = CONSTANT_POOL_TYPE_TABLE(cp)[idx];
    if (!(t & CONSTANT_POOL_ENTRY_RESOLVED) || (t & CONSTANT_POOL_ENTRY_TYPEMASK) != CONSTANT_Fieldref)
        return nullptr;
    return cp[idx].fb;
}

FieldBlock *field_of_access(MinfoT *m, const BBattrT *bb, CattrT ca)
{
    unsigned opc = Get_OPC(ca);
    bool instance = (opc >= OPC_IGETFIELD && opc <= OPC_APUTFIELD);
    return field_of(m, bb, ca, instance ? (unsigned)(ca->e.ext_attr & 0xFFFFu) : ca->u.h.idx1);
}

int type_from_signature(const FieldBlock *fb)
{
    if (fb == nullptr)
        return 0;
    const char *s = fb->signature;
    if (strlen(s) > 1)
        return TYPE_INT;
    switch (s[0]) {
    case 'B': return TYPE_BYTE;
    case 'C': return TYPE_CHAR;
    case 'S': return TYPE_SHORT;
    default: return TYPE_INT;
    }
}

// What a load fuses into: the read-modify-write opcode, its type code and the field.
struct rmw_kind {
    int opc = 0;
    int type = 0;
    FieldBlock *fb = nullptr;
};

rmw_kind kind_of_load(MinfoT *m, const BBattrT *bb, CattrT C)
{
    rmw_kind k;
    switch (Get_OPC(C)) {
    case OPC_IGETFIELD: case OPC_IGETSTATIC:
        k.fb = field_of_access(m, bb, C);
        k.type = type_from_signature(k.fb);
        k.opc = Get_OPC(C) == OPC_IGETFIELD ? OPC_MEMOP_FIELD : OPC_MEMOP_STATIC;
        break;
    case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD:
    case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC: {
        static const int types[] = {TYPE_LONG, TYPE_FLOAT, TYPE_DOUBLE};
        bool instance = Get_OPC(C) <= OPC_DGETFIELD;
        k.fb = field_of_access(m, bb, C);
        k.type = types[Get_OPC(C) - (instance ? OPC_LGETFIELD : OPC_LGETSTATIC)];
        k.opc = instance ? OPC_MEMOP_FIELD : OPC_MEMOP_STATIC;
        break;
    }
    case OPC_IALOAD:
        switch (C->u.h.idx1) {
        case 1: k.type = TYPE_INT; break;
        case 3: k.type = TYPE_BYTE; break;
        case 4: k.type = TYPE_SHORT; break;
        case 5: k.type = TYPE_CHAR; break;
        }
        k.opc = OPC_MEMOP_ARRAY;
        break;
    case OPC_LALOAD: k.type = TYPE_LONG; k.opc = OPC_MEMOP_ARRAY; break;
    case OPC_FALOAD: k.type = TYPE_FLOAT; k.opc = OPC_MEMOP_ARRAY; break;
    case OPC_DALOAD: k.type = TYPE_DOUBLE; k.opc = OPC_MEMOP_ARRAY; break;
    default: break;
    }
    assert(k.type <= 15);
    if (k.type == 0 || (k.opc != OPC_MEMOP_ARRAY && k.fb == nullptr))
        k.opc = 0;
    return k;
}

// The value operand of the operation becomes the read-modify-write's own.
void take_value(MinfoT *m, data_unit *to, CattrT N, CattrT target, int32_t nb, int32_t ni, int32_t tb, int32_t ti)
{
    *to = *src2_cattr(N);
    if (Is_MC_IDXIMMEDIATE_dunit(to)) {
        QUAD(target).imm = QUAD(N).imm;
        QUAD(target).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    }
    src2_cattr(N)->ref_chain.ref.pos = 0;
    if (is_local(to))
        MoveUDChainEntry(m, &to->ref_chain, is_single(to), nb, ni, tb, ti);
}

void set_kind(CattrT ca, int opc, int type)
{
    ca->attr = (ca->attr & ~0xFFu & ~0xF0000u) | (uint32_t)opc | ((uint32_t)type << 16);
}

void set_shape(CattrT ca, unsigned shape)
{
    QUAD(ca).tag_opc = (uint16_t)((QUAD(ca).tag_opc & ~TAG_OPC_SHAPE) | shape);
}

bool fuse_read_modify_write(MinfoT *m, int32_t b, CattrT *cslot, CattrT *nslot)
{
    BBattrT *bb = m->bb_table[b];
    CattrT C = *cslot, N = *nslot;
    data_unit *nd = dest_cattr(N);
    if (lumora_processor_type < 4 || !is_local(nd) || !single_chain(nd) || nd->ref_chain.ref.r.bbidx != b ||
        !on_memory(N->u.h.idx1))
        return false;
    rmw_kind k = kind_of_load(m, bb, C);
    if (k.opc == 0)
        return false;
    CattrT *n2slot = next_quad(bb, nslot);
    if (n2slot == nullptr || nd->ref_chain.ref.r.codeidx != index_of(bb, n2slot))
        return false;
    if ((QUAD(C).tag_opc2 & TAG_OPC2_IMM_OPERAND) && (QUAD(N).tag_opc2 & TAG_OPC2_IMM_OPERAND))
        return false;
    CattrT N2 = *n2slot;
    int32_t ci = index_of(bb, cslot), ni = index_of(bb, nslot), n2i = index_of(bb, n2slot);
    unsigned opc2 = Get_OPC(N2);
    // The operation's result must not be one of the locals that name the place.
    auto names_place = [&](const data_unit *du) { return is_local(du) && data_dunit(du) == data_dunit(nd); };
    if (k.opc == OPC_MEMOP_FIELD && opc2 >= OPC_IPUTFIELD && opc2 <= OPC_DPUTFIELD) {
        if (!is_local(src1_cattr(C)) || !is_local(src1_cattr(N2)) || GET_SRC1(C) != GET_SRC1(N2) ||
            names_place(src1_cattr(C)) || !is_local(src2_cattr(N2)) || GET_SRC2(N2) != data_dunit(nd) ||
            field_of_access(m, bb, N2) != k.fb)
            return false;
        C->u.h.idx1 = N->u.h.idx1;
        take_value(m, src2_cattr(C), N, C, b, ni, b, ci);
        set_kind(C, OPC_MEMOP_FIELD, k.type);
        C->u2.fb = k.fb;
        dest_cattr(C)->unit.tag &= 0xFF00u;
        dest_cattr(C)->unit.d.data = DU_DATA_NONE;
        ChangeNOP(m, b, ni);
        ChangeNOP(m, b, n2i);
        set_shape(C, UD_DOUBLEOPRND);
        return true;
    }
    if (k.opc == OPC_MEMOP_STATIC && opc2 >= OPC_IPUTSTATIC && opc2 <= OPC_DPUTSTATIC) {
        if (!is_local(src1_cattr(N2)) || GET_SRC1(N2) != data_dunit(nd) || field_of_access(m, bb, N2) != k.fb)
            return false;
        C->u.h.idx1 = N->u.h.idx1;
        take_value(m, src1_cattr(C), N, C, b, ni, b, ci);
        set_kind(C, OPC_MEMOP_STATIC, k.type);
        C->u2.fb = k.fb;
        dest_cattr(C)->unit.tag &= 0xFF00u;
        dest_cattr(C)->unit.d.data = DU_DATA_NONE;
        ChangeNOP(m, b, ni);
        ChangeNOP(m, b, n2i);
        set_shape(C, UD_SINGLEOPRND);
        return true;
    }
    // (a byte store that may meet a boolean[] masks its value on the way: it stays apart)
    bool element_store = (opc2 == OPC_IASTORE && N2->u.h.idx1 == C->u.h.idx1 && Get_OPC(C) == OPC_IALOAD &&
                          (N2->u.h.idx1 != 3 || Get_BYTE_STORE_ARRAY(N2) == T_BYTE)) ||
                         (opc2 == OPC_LASTORE && Get_OPC(C) == OPC_LALOAD) ||
                         (opc2 == OPC_FASTORE && Get_OPC(C) == OPC_FALOAD) ||
                         (opc2 == OPC_DASTORE && Get_OPC(C) == OPC_DALOAD);
    if (k.opc != OPC_MEMOP_ARRAY || !element_store || !Get_UD_MULTIPLEOPRND(N2))
        return false;
    oprnd_list *a = oplist_cattr(N2);
    oprnd_list *i = a != nullptr ? a->next : nullptr;
    oprnd_list *v = i != nullptr ? i->next : nullptr;
    assert(v != nullptr && v->next == nullptr);
    if (v == nullptr || !is_local(src1_cattr(C)) || !is_local(src2_cattr(C)) || !is_local(&a->source) ||
        !is_local(&i->source) || GET_SRC1(C) != data_dunit(&a->source) || GET_SRC2(C) != data_dunit(&i->source) ||
        names_place(src1_cattr(C)) || names_place(src2_cattr(C)) || !is_local(&v->source) ||
        data_dunit(&v->source) != data_dunit(nd))
        return false;
    N2->u.h.idx1 = N->u.h.idx1;
    take_value(m, &v->source, N, N2, b, ni, b, n2i);
    set_kind(N2, OPC_MEMOP_ARRAY, k.type);
    ChangeNOP(m, b, ni);
    ChangeNOP(m, b, ci);
    return true;
}

// The load writes straight into the local that N reads and writes (two-address form), or, when
// that cannot be, N reads it from memory. TRUE when marked.
bool retarget(MinfoT *m, int32_t b, CattrT C, CattrT N)
{
    data_unit *s1 = src1_cattr(N), *nd = dest_cattr(N);
    if (data_dunit(s1) == data_dunit(nd))
        return false;
    if (opc_table_type[Get_type_dunit(s1)].two_word || (is_local(src2_cattr(N)) && GET_SRC2(N) == data_dunit(nd)))
        return mark(N, dest_cattr(C), s1);
    // The local must not change before N has its value where a handler may still read it.
    if (!is_local(nd) || (!Get_ALL_EXCEPTION_FREE(N) && Is_intry_bbattr(m->bb_table[b])))
        return false;
    s1->unit.d.data = data_dunit(nd);
    dest_cattr(C)->unit.d.data = data_dunit(nd);
    return false;
}

// Double-form N reading the value D of C.
bool double_form(MinfoT *m, int32_t b, CattrT *cslot, CattrT *nslot, bool *fused)
{
    CattrT N = *nslot;
    data_unit *D = dest_cattr(*cslot);
    if (same_operand(src2_cattr(N), D) && is_op2(N) && commutative(N->u.h.idx1)) {
        data_unit t = *src1_cattr(N);
        *src1_cattr(N) = *src2_cattr(N);
        *src2_cattr(N) = t;
        uint32_t first = N->attr & ATTR_FIRST_OPERAND, second = N->attr & ATTR_SECOND_OPERAND;
        N->attr = (N->attr & ~(ATTR_FIRST_OPERAND | ATTR_SECOND_OPERAND)) | (first ? ATTR_SECOND_OPERAND : 0) |
                  (second ? ATTR_FIRST_OPERAND : 0);
    }
    data_unit *s1 = src1_cattr(N), *s2 = src2_cattr(N), *nd = dest_cattr(N);
    if (!same_operand(s1, D)) {
        if (!same_operand(s2, D) || !single_chain(s2))
            return false;
        if (!is_local(nd) || data_dunit(nd) != data_dunit(s2))
            return mark(N, D, s2);
        return false;
    }
    if (!single_chain(s1))
        return false;
    if (is_op2(N) && fuse_read_modify_write(m, b, cslot, nslot)) {
        *fused = true;
        return false;
    }
    unsigned opc = Get_OPC(N);
    if (is_op2(N) || opc == OPC_FOP2 || opc == OPC_DOP2)
        return retarget(m, b, *cslot, N);
    if (is_local(nd) && data_dunit(nd) == data_dunit(s1))
        return false;
    return mark(N, D, s1);
}

bool memory_operand(MinfoT *m, int32_t b, CattrT *cslot, CattrT *nslot)
{
    CattrT C = *cslot, N = *nslot;
    data_unit *D = dest_cattr(C);
    switch (Get_UD_SHAPE(N)) {
    case UD_SINGLEOPRND: {
        data_unit *s = src1_cattr(N);
        if (same_operand(s, D) && single_chain(s) &&
            (Get_OPC(N) == OPC_F2D || Get_OPC(N) == OPC_D2F || data_dunit(s) != GET_DEST(N)))
            return mark(N, D, s);
        return false;
    }
    case UD_DOUBLEOPRND: {
        bool fused = false;
        return double_form(m, b, cslot, nslot, &fused);
    }
    case UD_MULTIPLEOPRND:
        for (oprnd_list *l = oplist_cattr(N); l != nullptr; l = l->next) {
            if (same_operand(&l->source, D) && single_chain(&l->source))
                return mark(N, D, &l->source);
        }
        return false;
    default:
        return false;
    }
}

bool literal_below(const data_unit *du, uint16_t bound)
{
    return Get_memclass_dunit(du) == MC_POS_LITERAL && data_dunit(du) < bound;
}

void size_check(MinfoT *m, int32_t b, CattrT *slot)
{
    CattrT C = *slot;
    if (Get_OPC(C) != OPC_SIZECHECK || Get_memclass_dunit(src2_cattr(C)) != MC_POS_LITERAL)
        return;
    uint16_t bound = GET_SRC2(C);
    data_unit *x = src1_cattr(C);
    bool satisfied = literal_below(x, bound);
    if (!satisfied && is_local(x) && single_chain(x) && x->ref_chain.ref.r.bbidx != 0) {
        CattrT D = quad_at(m, x->ref_chain.ref);
        satisfied = Get_OPC(D) == OPC_IOP2 && D->u.h.idx1 == OPB_AND && literal_below(src2_cattr(D), bound);
    }
    if (satisfied)
        ChangeNOP(m, b, index_of(m->bb_table[b], slot));
}

} // namespace

void memop_second_walk_step(MinfoT *minfo, int32_t bbidx, CattrT *slot, bool_t is_specialize)
{
    BBattrT *bb = minfo->bb_table[bbidx];
    CattrT C = *slot;
    data_unit *D = dest_cattr(C);
    if (!is_local(D) || !single_chain(D) || D->ref_chain.ref.r.bbidx != bbidx || IS_QUADRUPLE_XLOCALCOPY(Get_OPC(C))) {
        size_check(minfo, bbidx, slot);
        return;
    }
    CattrT *nslot = next_quad(bb, slot);
    if (nslot == nullptr || D->ref_chain.ref.r.codeidx != index_of(bb, nslot))
        return;
    CattrT N = *nslot;
    data_unit *nd = dest_cattr(N);
    if (IS_QUADRUPLE_SIMPLE_COPY(Get_OPC(N)) && is_local(nd) && Get_type_dunit(nd) == Get_type_dunit(D) &&
        Get_type_dunit(src1_cattr(N)) == Get_type_dunit(D) && same_operand(src1_cattr(N), D)) {
        *D = *nd;
        MoveDUChainEntry(minfo, &D->ref_chain, is_single(D), bbidx, index_of(bb, nslot), bbidx, index_of(bb, slot));
        ChangeNOP(minfo, bbidx, index_of(bb, nslot));
        return;
    }
    if (is_specialize || !props(C, OPCQ_LOADED) || !props(N, OPCQ_MEMORY_SOURCE))
        return;

    if (props(C, OPCQ_VALUE_TRANSFER) && !Is_MC_IDXIMMEDIATE_dunit(src1_cattr(C)))
        return;
    if (memory_operand(minfo, bbidx, slot, nslot) && !Get_REMOVED(C))
        D->unit.tag |= DU_TAG_SHARED_MEMOP;
}
