// Two peepholes near the end of the quadruple optimizer, in one backward sweep:
//   compare fusion: an int operation whose result the block's closing test against zero reads
//   becomes one arithmetic-and-branch quadruple (opcode 132);
//   delayed index update: an addition or subtraction of a constant whose only use is the index
//   of a later array access in the block is marked with that access (tag_opc2 0x200): the
//   access addresses the element through the operation's first source, the constant going to
//   the displacement.
#include "jit_qopt.h"

namespace {

constexpr uint16_t LASTUSE = 0x100;    // last use of the slot (a long's first slot)
constexpr uint16_t LASTUSE2 = 0x200;   // last use of a long's second slot
constexpr uint32_t NO_QUADRUPLE_REF = 0xFFFB0000u;   // block 0, index 0xFFFB

bool is_int_local(const data_unit *du, int32_t slot)
{
    return Get_memclass_dunit(du) == MC_LOCAL && Get_type_dunit(du) == TP_INT && (slot < 0 || data_dunit(du) == slot);
}

bool is_literal_class(const data_unit *du)
{
    unsigned mc = Get_memclass_dunit(du);
    return mc == MC_POS_LITERAL || mc == MC_NEG_LITERAL || mc == MC_IdxLITERAL || mc == MC_IdxLITERAL_NEW;
}

// A shift fuses only by a count that is never 0 modulo 32: by 0 the flags of the shift are
// those of an earlier instruction.
bool shift_count_nonzero(CattrT a)
{
    const data_unit *c = src2_cattr(a);
    uint32_t k;
    switch (Get_memclass_dunit(c)) {
    case MC_POS_LITERAL: k = data_dunit(c); break;
    case MC_NEG_LITERAL: k = 0u - data_dunit(c); break;
    case MC_IdxLITERAL: k = QUAD(a).imm.imm32; break;
    default: return false;
    }
    return (k & 31u) != 0;
}

bool fusable_operation(CattrT a)
{
    if (Get_OPC(a) != OPC_IOP2 || Get_UD_SHAPE(a) != UD_DOUBLEOPRND)
        return false;
    switch (a->u.h.idx1) {
    case OPB_ADD: case OPB_SUB: case OPB_AND: case OPB_OR: case OPB_XOR:
        return true;
    case OPB_SHL: case OPB_SHR: case OPB_USHR:
        return shift_count_nonzero(a);
    }
    return false;
}

// The compare goes: the block and the method each hold one quadruple less.
void fuse(MinfoT *minfo, BBattrT *bb, CattrT a, CattrT b)
{
    a->attr = (a->attr & ~0xFFu) | OPC_IOP2_BRANCH;
    a->u.h.idx2 = b->u.h.idx1;
    a->e.ext_attr = b->e.ext_attr;
    bb->n_code -= 1;
    minfo->n_code -= 1;
}

// B (at k) tests x against zero and closes the block; A just before it computes x.
void compare_fusion(MinfoT *minfo, BBattrT *bb, int k)
{
    CattrT b = bb->ca_table[k];
    if (Get_OPC(b) != OPC_ICMP1 || k == 0 || k != (int)bb->n_code - 1 || !is_int_local(src1_cattr(b), -1))
        return;
    const int32_t x = data_dunit(src1_cattr(b));
    CattrT a = bb->ca_table[k - 1];
    if (Get_REMOVED(a) || !fusable_operation(a) || !is_int_local(dest_cattr(a), x))
        return;
    const bool last_use = (src1_cattr(b)->unit.tag & LASTUSE) != 0;
    const bool sub_or_and = a->u.h.idx1 == OPB_SUB || a->u.h.idx1 == OPB_AND;
    if (is_int_local(src1_cattr(a), x)) {
        if (last_use && sub_or_and && k >= 2) {
            CattrT m = bb->ca_table[k - 2];
            bool two_immediates = Is_MC_IDXIMMEDIATE_dunit(src1_cattr(m)) && Is_MC_IDXIMMEDIATE_dunit(src2_cattr(a));
            if (!Get_REMOVED(m) && Get_OPC(m) == OPC_IMOVE && is_int_local(dest_cattr(m), x) && !two_immediates) {
                QUAD(m).tag_opc |= TAG_OPC_REMOVED;
                QUAD(a).source.s.first = QUAD(m).source.s.first;
                if (Is_MC_IDXIMMEDIATE_dunit(src1_cattr(a))) {
                    QUAD(a).imm = QUAD(m).imm;
                    QUAD(a).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
                }
            }
        }
        fuse(minfo, bb, a, b);
    } else if (last_use && sub_or_and) {
        fuse(minfo, bb, a, b);
    }
}

bool is_element_access(uint32_t opc, bool *store)
{
    switch (opc) {
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD: case OPC_AALOAD:
        *store = false;
        return true;
    case OPC_IASTORE: case OPC_LASTORE: case OPC_FASTORE: case OPC_DASTORE: case OPC_AASTORE:
        *store = true;
        return true;
    }
    return false;
}

// The index operand of an element access.
const data_unit *access_index(CattrT t, bool store)
{
    if (!store)
        return Get_UD_DOUBLEOPRND(t) ? src2_cattr(t) : nullptr;
    if (!Get_UD_MULTIPLEOPRND(t) || oplist_cattr(t) == nullptr || oplist_cattr(t)->next == nullptr)
        return nullptr;
    return &oplist_cattr(t)->next->source;
}

bool writes_slot(CattrT c, int32_t s)
{
    const data_unit *d = dest_cattr(c);
    if (Get_memclass_dunit(d) != MC_LOCAL)
        return false;
    if (Get_type_dunit(d) == TP_INT)
        return data_dunit(d) == s;
    return Get_type_dunit(d) == TP_LONG && (data_dunit(d) == s || data_dunit(d) + 1 == s);
}

bool last_use_of(const data_unit *u, int32_t s)
{
    if (Get_memclass_dunit(u) != MC_LOCAL)
        return false;
    unsigned tp = Get_type_dunit(u);
    if ((tp == TP_INT || tp == TP_LONG) && data_dunit(u) == s && (u->unit.tag & LASTUSE))
        return true;
    return tp == TP_LONG && data_dunit(u) + 1 == s && (u->unit.tag & LASTUSE2);
}

bool uses_slot_last(CattrT c, int32_t s)
{
    switch (Get_UD_SHAPE(c)) {
    case UD_NOOPRND: return false;
    case UD_SINGLEOPRND: return last_use_of(src1_cattr(c), s);
    case UD_DOUBLEOPRND: return last_use_of(src1_cattr(c), s) || last_use_of(src2_cattr(c), s);
    }
    for (const oprnd_list *l = oplist_cattr(c); l != nullptr; l = l->next)
        if (last_use_of(&l->source, s))
            return true;
    return false;
}

// I at index i: t = s + c (or s - c) whose only use is the index of the access T.
void delayed_index(MinfoT *minfo, int b, int i)
{
    BBattrT *bb = minfo->bb_table[b];
    CattrT I = bb->ca_table[i];
    if (Get_OPC(I) != OPC_IOP2 || (I->u.h.idx1 != OPB_ADD && I->u.h.idx1 != OPB_SUB) || !Get_UD_DOUBLEOPRND(I) ||
        !is_literal_class(src2_cattr(I)) || !is_int_local(src1_cattr(I), -1) || !is_int_local(dest_cattr(I), -1))
        return;
    const data_unit *d = dest_cattr(I);
    const uint32_t ref = d->ref_chain.ref.pos;
    if (ref == 0 || !(d->unit.tag & DU_TAG_SINGLE_CHAIN) || ref == NO_QUADRUPLE_REF)
        return;
    const int tb = d->ref_chain.ref.r.bbidx, ti = d->ref_chain.ref.r.codeidx;
    if (tb != b || ti <= i || ti >= (int)bb->n_code)
        return;
    CattrT T = bb->ca_table[ti];
    bool store = false;
    const data_unit *index = is_element_access(Get_OPC(T), &store) ? access_index(T, store) : nullptr;
    if (index == nullptr || !is_int_local(index, data_dunit(d)))
        return;
    if (ti != i + 1) {
        const int32_t s = data_dunit(src1_cattr(I));
        const bool dies_here = (src1_cattr(I)->unit.tag & LASTUSE) != 0;
        if (ti - i > (dies_here ? 200 : 40))
            return;
        for (int k = i; k < ti; k++) {
            CattrT c = bb->ca_table[k];
            if (Get_REMOVED(c))
                continue;
            if (writes_slot(c, s) || (!dies_here && uses_slot_last(c, s)))
                return;
        }
    }
    QUAD(I).tag_opc2 |= TAG_OPC2_ABSORBED;
    QUAD(T).tag_opc2 |= TAG_OPC2_ABSORBED;
}

} // namespace

int dataflow_Q_delayed_index(MinfoT *minfo)
{
    if (method_option(minfo, CROPT_NQDELAYEDINDEX) || (minfo->method_attrib & MATTR_NO_UDCHAIN))
        return 0;
    for (int b = minfo->n_bb - 2; b >= 1; b--) {
        BBattrT *bb = minfo->bb_table[b];
        if (Is_unreach_bbattr(bb))
            continue;
        for (int k = (int)bb->n_code - 1; k >= 0; k--) {
            if (Get_REMOVED(bb->ca_table[k]))
                continue;
            compare_fusion(minfo, bb, k);
            if (k < (int)bb->n_code)
                delayed_index(minfo, b, k);
        }
    }
    return 0;
}
