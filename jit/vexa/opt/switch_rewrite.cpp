// Two rewrites of a switch that need no decision tree: a switch of a single case becomes a
// compare-and-branch on its key, and a table switch whose cases all lead to one block becomes
// one unsigned range test. The key is already on the operand stack and is compared in place;
// the interpreter's profile of the switch only sets the branch hints of the block.
#include <cassert>
#include <cstring>

#include "jit_bcopt.h"
#include "jit_jump_conditions.h"
#include "jit_quad.h"

namespace {

constexpr uintptr_t BBEXT_STRONGLY_BIASED = 0x8000u;

int32_t be32(const void *p)
{
    const unsigned char *b = static_cast<const unsigned char *>(p);
    return (int32_t)(((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3]);
}

// Clears an instruction for rewriting; it keeps its bytecode position (source lines).
void reset(CattrT ca)
{
    const int32_t pc = ca->q.uraquad.u1.s1.data19.pc;
    const uint16_t bc_pos = ca->bc_pos;
    clear_cattr(ca, pc);
    ca->bc_pos = bc_pos;
}

void set_const(CattrT ca, int32_t value)
{
    reset(ca);
    ca->attr = OPC_ICONST;
    ca->q.uraquad.reserved3.imm32 = (uint32_t)value;
    ca->q.uraquad.reserved2 |= TAG_OPC2_IMM_OPERAND;
}

void set_compare(CattrT ca, uint32_t opc, int32_t cond, BBidxT target)
{
    reset(ca);
    ca->attr = opc;
    ca->u.h.idx1 = (uint16_t)cond;
    ca->e.ext_attr = (uintptr_t)target;
}

void set_sub(CattrT ca)
{
    reset(ca);
    ca->attr = OPC_IOP2;
    ca->u.h.idx1 = OPB_SUB;
}

// Gives the block room for `added` more instructions after its last; answers the first new slot.
CattrT *grow_code(MinfoT *minfo, BBattrT *bb, uint32_t added)
{
    CattrT *table = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (bb->n_code + added + 1) * sizeof(CattrT)));
    memcpy(table, bb->ca_table, bb->n_code * sizeof(CattrT));
    for (uint32_t i = 0; i < added; i++)
        table[bb->n_code + i] = new_switch_cattr(minfo);
    table[bb->n_code + added] = nullptr;
    bb->ca_table = table;
    bb->ca_table_size = bb->n_code + added;
    CattrT *first_new = &table[bb->n_code];
    bb->n_code += added;
    minfo->n_code += (int32_t)added;
    return first_new;
}

// The branch hint from the interpreter's counts of the switch: the case always ran (jump
// taken) or the default always ran (fall-through), both strongly biased.
void set_branch_hint(BBattrT *bb, CattrT sw, int32_t n_cases)
{
    if (sw->u2.sw_opc == nullptr)
        return;
    uint32_t dflt = 0;
    uint32_t total = totalCountMmiTrace_switch(bb->mb, sw->u2.sw_opc, n_cases, &dflt);
    if (total == 0)
        return;
    if (dflt == 0) {
        bb->attr |= BBATTR_PRIOR_JUMP_PATH;
        bb->ext_attr |= BBEXT_STRONGLY_BIASED;
    } else if (dflt == total) {
        bb->ext_attr |= BBEXT_PRIOR_FALL_PATH | BBEXT_STRONGLY_BIASED;
    }
    assert(!(Is_prior_jump_path_bbattr(bb) && Is_prior_fall_path_bbattr(bb)));
}

} // namespace

CattrT new_switch_cattr(MinfoT *minfo)
{
    CattrT ca = alloc_a_cattr_single(minfo);
    clear_cattr(ca, -1);
    return ca;
}

void replace_single_case_switch_to_if(BBattrT *bb, MinfoT *minfo)
{
    assert(bb->n_fwd_entry == 2 && bb->n_code >= 1);
    CattrT sw = bb->ca_table[bb->n_code - 1];
    assert(Get_OPC(sw) == OPC_SWITCH);
    int32_t key;
    if (sw->u.h.idx1 == SWITCH_OP_TABLE) {
        assert(sw->e.minval == (int32_t)sw->ext_attr2);
        key = sw->e.minval;
    } else {
        assert(sw->e.ext_attr == 1);
        key = be32(reinterpret_cast<const unsigned char *>(sw->ext_attr2) + 8);   // word 2: the pair's key
    }
    for (int32_t k = 0; k < 2; k++)
        minfo->bb_table[bb->fwd_entry[k]]->attr &= ~BBATTR_SWITCH_TARGET;
    set_branch_hint(bb, sw, 1);
    const BBidxT target = bb->fwd_entry[1];
    if (key != 0) {
        CattrT *added = grow_code(minfo, bb, 1);
        set_const(sw, key);
        set_compare(added[0], OPC_ICMP2, JMP_EQ, target);
    } else {
        set_compare(sw, OPC_ICMP1, JMP_EQ, target);
    }
}

bool_t convert_same_target_tableswitch(BBattrT *bb, MinfoT *minfo)
{
    assert(bb->n_fwd_entry >= 3 && bb->n_code >= 1);
    CattrT sw = bb->ca_table[bb->n_code - 1];
    assert(Get_OPC(sw) == OPC_SWITCH && sw->u.h.idx1 == SWITCH_OP_TABLE);
    const BBidxT target = bb->fwd_entry[1];
    for (int32_t i = 2; i < bb->n_fwd_entry; i++)
        if (bb->fwd_entry[i] != target)
            return FALSE;
    const int32_t low = sw->e.minval, high = (int32_t)sw->ext_attr2;
    for (int32_t i = 2; i < bb->n_fwd_entry; i++) {
        BBattrT *s = minfo->bb_table[bb->fwd_entry[i]];
        s->n_bwd_entry -= 1;
        s->attr &= ~BBATTR_SWITCH_TARGET;
    }
    bb->n_fwd_entry = 2;
    minfo->bb_table[bb->fwd_entry[0]]->attr &= ~BBATTR_SWITCH_TARGET;
    minfo->bb_table[bb->fwd_entry[1]]->attr &= ~BBATTR_SWITCH_TARGET;
    set_branch_hint(bb, sw, high - low + 1);
    // key - low, read unsigned, is at most high - low exactly when the key lies in the table
    const int32_t span = (int32_t)((uint32_t)high - (uint32_t)low);
    if (low != 0) {
        CattrT *added = grow_code(minfo, bb, 3);
        set_const(sw, low);
        set_sub(added[0]);
        set_const(added[1], span);
        set_compare(added[2], OPC_ICMP2, JMP_BE, target);
    } else {
        CattrT *added = grow_code(minfo, bb, 1);
        set_const(sw, high);
        set_compare(added[0], OPC_ICMP2, JMP_BE, target);
    }
    return TRUE;
}
