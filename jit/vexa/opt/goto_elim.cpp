// Goto elimination on the quadruple level: a compare-and-branch over a single integer store
// (a diamond of the branch block, the store's block and the join block) becomes one
// conditional move, and branches whose jump target is laid out right after them are reversed
// so that the next block is their fall path.
#include <cassert>
#include <cstring>

#include "jit_bcopt.h"
#include "jit_jump_conditions.h"
#include "jit_loop.h"
#include "jit_quad.h"

namespace {

bool is_conditional_branch(uint32_t opc)
{
    switch (opc) {
    case OPC_ICMP1:
    case OPC_ICMP2:
    case OPC_ACMP1:
    case OPC_ACMP2:
    case 26:
    case 146:
    case 147:
    case 148:
        return true;
    default:
        return false;
    }
}

// A store of an int local: the quadruple form makes it a move into the local.
bool is_int_local_store(CattrT ca)
{
    if (Get_OPC(ca) == OPC_ISTORE)
        return true;
    return Get_OPC(ca) == OPC_IMOVE && Get_UD_SHAPE(ca) == UD_SINGLEOPRND && GET_MEMCLASS_DEST(ca) == MC_LOCAL &&
           Get_type_dunit(dest_cattr(ca)) == TP_INT;
}

bool reachable_with_code(const BBattrT *bb) { return !Is_unreach_bbattr(bb) && bb->n_code != 0; }

// A copy of an operand without colour and reference chain.
data_unit plain_copy(const data_unit &du)
{
    data_unit c{};
    c.unit = du.unit;
    return c;
}

// Whether the branch block's diamond over its fall block may become a conditional move.
bool convertible(MinfoT *minfo, const BBattrT *bb, CattrT q)
{
    const BBattrT *fall = minfo->bb_table[bb->fwd_entry[0]];
    const BBattrT *join = minfo->bb_table[bb->fwd_entry[1]];
    if (Is_unreach_bbattr(fall) || Is_unreach_bbattr(join))
        return false;
    if (fall->n_bwd_entry != 1 || is_single_nop(fall))
        return false;
    if (fall->n_code != 1 || !is_int_local_store(fall->ca_table[0]))
        return false;
    if (fall->n_fwd_entry < 1 || fall->fwd_entry[0] != bb->fwd_entry[1] || join->n_bwd_entry != 2)
        return false;
    const uint32_t opc = Get_OPC(q);
    if (opc != OPC_ICMP1 && opc != OPC_ICMP2)
        return false;
    CattrT store = fall->ca_table[0];
    if (opc == OPC_ICMP2 && Get_UD_DOUBLEOPRND(q) && Is_MC_IDXIMMEDIATE_dunit(src1_cattr(q)) &&
        Is_MC_IDXIMMEDIATE_dunit(src2_cattr(q)) && Is_MC_IDXIMMEDIATE_dunit(src1_cattr(store)))
        return false;
    return true;
}

} // namespace

bool_t is_single_nop(const BBattrT *bb)
{
    return bb->n_code == 1 && Get_OPC(bb->ca_table[0]) == OPC_OTHER && Get_OTHERS_OP(bb->ca_table[0]) == OTHERS_OP_NOP;
}

bool_t if2cmove_conversion(MinfoT *minfo, BBattrT *bb, BBattrT *fall, BBattrT *join, CattrT q)
{
    CattrT store = fall->ca_table[0];
    assert(fall->n_code == 1 && is_int_local_store(store) && fall->fwd_entry[0] == join->bb_id);
    oprnd_list *nodes = static_cast<oprnd_list *>(jit_wmem_alloc(TRUE, minfo->wsid, 4 * sizeof(oprnd_list)));
    memset(nodes, 0, 4 * sizeof(oprnd_list));
    for (int k = 0; k < 3; k++)
        nodes[k].next = &nodes[k + 1];
    nodes[3].next = nullptr;

    bb->n_fwd_entry = 1;
    bb->fwd_entry[0] = join->bb_id;
    delete_loop_exit_edge(minfo, bb, fall->bb_id);   // the edge into the arm may have left a loop
    join->n_bwd_entry -= 1;
    fall->n_bwd_entry -= 1;
    fall->attr |= BBATTR_UNREACHABLE_CODE;
    minfo->n_code -= 1;

    const bool one_source = Get_UD_SHAPE(q) == UD_SINGLEOPRND;
    nodes[0].source = plain_copy(*src1_cattr(q));
    if (one_source) {
        nodes[1].source.unit.tag = (uint16_t)((TP_INT << 4) | MC_POS_LITERAL);   // the constant 0
        nodes[1].source.unit.d.data = 0;
    } else {
        nodes[1].source = plain_copy(*src2_cattr(q));
    }
    nodes[2].source = plain_copy(*dest_cattr(store));
    nodes[3].source = plain_copy(*src1_cattr(store));

    q->attr = (q->attr & ~0xFFu) | OPC_ICMOVE_I;   // the condition stays in u
    if (Is_MC_IDXIMMEDIATE_dunit(src1_cattr(store))) {
        QUAD(q).imm = QUAD(store).imm;
        QUAD(q).tag_opc2 |= TAG_OPC2_IMM_OPERAND;
    }
    QUAD(q).destination = plain_copy(*dest_cattr(store));
    QUAD(q).source.op_list = nodes;
    QUAD(q).tag_opc = (uint16_t)((QUAD(q).tag_opc & ~TAG_OPC_SHAPE) | UD_MULTIPLEOPRND);
    return FALSE;
}

bool_t optim_set(MinfoT *minfo)
{
    bool changed = false;
    for (int32_t k = minfo->n_dfs_list - 2; k >= 1; k--) {
        BBattrT *bb = minfo->bb_table[minfo->dfs_list[k]];
        if (!reachable_with_code(bb) || bb->n_fwd_entry != 2)
            continue;
        CattrT q = bb->ca_table[bb->n_code - 1];
        if (!is_conditional_branch(Get_OPC(q)) || !convertible(minfo, bb, q))
            continue;
        if2cmove_conversion(minfo, bb, minfo->bb_table[bb->fwd_entry[0]], minfo->bb_table[bb->fwd_entry[1]], q);
        changed = true;
    }
    if (!changed)
        return FALSE;
    regenerate_dfs_list(minfo);
    if (minfo->n_loops > 0)
        eliminate_unreachable_bb_from_loop_table(minfo);
    bool_t regen = FALSE;
    if (bb_straightening(minfo, TRUE, &regen) == 1)
        return TRUE;
    if (regen) {
        if (!regenerate_dfs_list(minfo))
            return TRUE;
        if (minfo->n_loops > 0 && !eliminate_unreachable_bb_from_loop_table(minfo))
            return TRUE;
    }
    return TRUE;
}

bool_t bb_goto_elimination(MinfoT *minfo)
{
    bool_t changed = optim_set(minfo);
    reverse_cond_along_dfs(minfo);
    return changed;
}
