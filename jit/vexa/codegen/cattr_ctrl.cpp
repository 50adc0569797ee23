// Code attributes of the instructions that end a block: jumps, conditional branches with the
// likely path taken from the interpreter's profile (or the static rule), subroutine calls and
// returns, switches, returns (jumps to the block after the call when inlined) and athrow. Each
// gives its block the successor list, counts the predecessors of the successors and records the
// blocks that leave the method as links of the pseudo terminal.
#include <cassert>

#include "jit_frontend.h"
#include "jit_cattr_gen.h"

namespace {

constexpr uint32_t EXT_ONE_WAY = BBEXT_ONE_WAY;
constexpr uint32_t CTRL_NO_PROFILE = 0x800000u;
constexpr uint32_t CTRL_NO_STATIC_MARKS = 0x10000000u;
constexpr uint32_t MISATTR_JSR_INLINE = 0x1u;

int32_t be32(const unsigned char *p)
{
    return (int32_t)(((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]);
}

void set_opc(CattrT ca, uint32_t opc)
{
    ca->attr = (ca->attr & ~0xFFu) | opc;
}

void set_sub_op(CattrT ca, uint32_t op)
{
    ca->attr = (ca->attr & ~0xF0000u) | ((op & 0xFu) << 16);
}

int32_t block_of(CattrGenT *g, int64_t pc)
{
    assert(pc >= 0 && pc <= (int64_t)g->mb->code_length);
    return g->pc2bb_table[pc].bb_no;
}

void terminal(CattrGenT *g)
{
    BBattrT *bb = g->bbattr;
    bb->n_fwd_entry = 1;
    bb->fwd_entry = static_cast<BBidxT *>(jit_wmem_alloc(TRUE, g->minfo->wsid, sizeof(BBidxT)));
    assert(bb->fwd_entry != nullptr && "fwdentry_bbattr (bbattr) != NULL");
    bb->fwd_entry[0] = g->term_bb_index;
    jit_add_terminal_pred(g->minfo, g->terminal_link_table, g->n_terminal_link, bb->bb_id);
}

void one_successor(CattrGenT *g, int32_t b)
{
    set_cattr_successors(g, 1, &b);
}

uint32_t control_word(CattrGenT *g)
{
    MIainfoT *ai = mi_ainfo(g->minfo);
    return ai != nullptr ? ai->_mi2_control.chunk0 : 0;
}

void static_direction(CattrGenT *g, int32_t offset)
{
    if (control_word(g) & CTRL_NO_STATIC_MARKS)
        return;
    if (offset <= 0)
        g->bbattr->attr |= BBATTR_PRIOR_JUMP_PATH;
    else
        g->bbattr->ext_attr |= BBEXT_PRIOR_FALL_PATH;
}

void mark_direction(CattrGenT *g, int32_t offset, bool_t quick)
{
    if (control_word(g) & CTRL_NO_PROFILE) {
        static_direction(g, offset);
        return;
    }
    int32_t taken, nottaken;
    if (quick) {
        decodeMmiTrace_quick(g->opcode, g->mb, &taken, &nottaken);
        assert(taken + nottaken > 0 && "taken + nottaken > 0");
    } else {
        decodeMmiTrace_nonquick(g->opcode, g->mb, &taken, &nottaken);
        if (taken == 0 && nottaken == 0)
            taken = nottaken = 1;
    }
    if (nottaken == 0) {
        g->bbattr->attr |= BBATTR_PRIOR_JUMP_PATH;
        g->bbattr->ext_attr |= EXT_ONE_WAY;
    } else if (taken == 0 && offset > 0) {
        g->bbattr->ext_attr |= BBEXT_PRIOR_FALL_PATH;
        g->bbattr->ext_attr |= EXT_ONE_WAY;
    } else {
        static_direction(g, offset);
    }
}

// The standard opcode of a conditional branch (quick forms mapped back).
int plain_branch(int op)
{
    if (op >= opc_ifeq_quick && op <= opc_ifeq_quick + 11)
        return opc_ifeq + (op - opc_ifeq_quick);
    if (op == opc_ifeq_quick + 12 || op == opc_ifeq_quick + 13)
        return opc_ifnull + (op - (opc_ifeq_quick + 12));
    if (op == opc_ifeq_quick + 14 || op == opc_ifeq_quick + 15)
        return 0xA5 + (op - (opc_ifeq_quick + 14));
    return op;
}

bool_t is_conditional_branch(int op)
{
    return (op >= opc_ifeq && op <= opc_if_acmpne) || op == opc_ifnull || op == opc_ifnonnull ||
           (op >= opc_ifeq_quick && op <= opc_if_acmpne_quick);
}

// A conditional branch whose both ways lead to the next instruction: it only pops its operands
// and need not end its block.
bool_t is_branch_to_next(CattrGenT *g, int op)
{
    return is_conditional_branch(op) &&
           (int16_t)(((uint32_t)g->opcode_cache[1] << 8) | g->opcode_cache[2]) == (int32_t)g->bcode_len;
}

void gen_branch(CattrGenT *g, CattrT ca, int op)
{
    static const uint8_t conds[6] = {JMP_EQ, JMP_NE, JMP_LT, JMP_GE, JMP_GT, JMP_LE};
    bool_t quick = op >= opc_ifeq_quick && op <= opc_if_acmpne_quick;
    int plain = plain_branch(op);
    uint32_t opc, cond;
    if (plain >= opc_ifeq && plain <= opc_ifeq + 5) {
        opc = OPC_ICMP1;
        cond = conds[plain - opc_ifeq];
    } else if (plain >= 0x9F && plain <= 0xA4) {
        opc = OPC_ICMP2;
        cond = conds[plain - 0x9F];
    } else if (plain == opc_ifnull || plain == opc_ifnonnull) {
        opc = OPC_ACMP1;
        cond = plain == opc_ifnull ? JMP_EQ : JMP_NE;
    } else {
        opc = OPC_ACMP2;
        cond = plain == 0xA5 ? JMP_EQ : JMP_NE;
    }
    int32_t offset = (int16_t)(((uint32_t)g->opcode_cache[1] << 8) | g->opcode_cache[2]);
    if (offset == (int32_t)g->bcode_len) {
        set_opc(ca, opc == OPC_ICMP1 || opc == OPC_ACMP1 ? OPC_POP : OPC_POP2);
        return;
    }
    int32_t target = block_of(g, (int64_t)g->pc + offset);
    set_opc(ca, opc);
    ca->u.h.idx1 = (uint16_t)cond;
    ca->e.ext_attr = (uintptr_t)target;
    int32_t succ[2] = {g->bbattr->bb_id + 1, target};
    set_cattr_successors(g, 2, succ);
    mark_direction(g, offset, quick);
}

JIT_Result_type gen_jsr(CattrGenT *g, CattrT ca, int32_t offset)
{
    int32_t target = block_of(g, (int64_t)g->pc + offset);
    if (g->misinfo->_attr & MISATTR_JSR_INLINE) {
        set_opc(ca, OPC_GOTO);
        ca->e.ext_attr = (uintptr_t)target;
        one_successor(g, target);
        return JIT_SUCCESS_RETURN;
    }
    BBattrT *tb = g->minfo->bb_table[target];
    int32_t j;
    if (!(tb->attr & BBATTR_JSR_ENTRY_POINT)) {
        j = (*g->n_jsr_body_entry)++;
        g->jsr_body_entry_table[j] = -target;
        tb->attr |= BBATTR_JSR_ENTRY_POINT;
    } else {
        for (j = 0; j < *g->n_jsr_body_entry; j++)
            if (g->jsr_body_entry_table[j] == -target)
                break;
        assert(j < *g->n_jsr_body_entry && "jsr_idx < (*n_jsr_body_entry)");
        if (j >= *g->n_jsr_body_entry)
            return JIT_FAIL_RETURN;
    }
    set_opc(ca, OPC_JSR);
    ca->e.ext_attr = (uintptr_t)target;
    ca->u.sindex = g->jsr_index_offset + j;
    tb->n_bwd_entry++;
    return JIT_SUCCESS_RETURN;
}

void gen_ret(CattrGenT *g, CattrT ca, int32_t local)
{
    if (g->misinfo->_attr & MISATTR_JSR_INLINE) {
        int32_t b = block_of(g, g->misinfo->_jsr_info._s._jsr_ret_pc);
        set_opc(ca, OPC_GOTO);
        ca->e.ext_attr = (uintptr_t)b;
        one_successor(g, b);
        return;
    }
    set_opc(ca, OPC_OTHER);
    set_sub_op(ca, OTHERS_OP_RET);
    ca->u.h.idx1 = (uint16_t)map_cattr_local(g, local);
    terminal(g);
}

void gen_switch(CattrGenT *g, CattrT ca, int op)
{
    bool_t table = op == opc_tableswitch || op == opc_tableswitch_quick;
    if (op == opc_tableswitch_quick || op == opc_lookupswitch_quick)
        g->bbattr->ext_attr |= EXT_ONE_WAY;
    const unsigned char *t =
        reinterpret_cast<const unsigned char *>(((uintptr_t)(g->opcode + 1) + 3) & ~(uintptr_t)3);
    int32_t dflt = be32(t);
    set_opc(ca, OPC_SWITCH);
    ca->u2.sw_opc = const_cast<unsigned char *>(g->opcode);
    int32_t n;
    int32_t *succ;
    if (table) {
        int32_t low = be32(t + 4), high = be32(t + 8);
        n = high - low + 2;
        g->bcode_len = (uint32_t)(t + 12 + 4 * (high - low + 1) - g->opcode);
        ca->u.h.idx1 = SWITCH_OP_TABLE;
        ca->e.minval = low;
        ca->ext_attr2 = (uintptr_t)(uint32_t)high;
        succ = static_cast<int32_t *>(jit_wmem_alloc(TRUE, g->minfo->wsid, (size_t)n * sizeof(int32_t)));
        succ[0] = block_of(g, (int64_t)g->pc + dflt);
        for (int32_t i = 1; i < n; i++)
            succ[i] = block_of(g, (int64_t)g->pc + be32(t + 12 + 4 * (i - 1)));
    } else {
        int32_t npairs = be32(t + 4);
        n = npairs + 1;
        g->bcode_len = (uint32_t)(t + 8 + 8 * npairs - g->opcode);
        ca->u.h.idx1 = SWITCH_OP_LOOKUP;
        ca->e.ext_attr = (uintptr_t)npairs;
        ca->ext_attr2 = (uintptr_t)t;
        assert(ca->ext_attr2 != 0 && "Get_LUPSWITCH_TABLE (cattr) != 0");
        succ = static_cast<int32_t *>(jit_wmem_alloc(TRUE, g->minfo->wsid, (size_t)n * sizeof(int32_t)));
        succ[0] = block_of(g, (int64_t)g->pc + dflt);
        for (int32_t i = 1; i < n; i++)
            succ[i] = block_of(g, (int64_t)g->pc + be32(t + 8 + 8 * (i - 1) + 4));
    }
    set_cattr_successors(g, n, succ);
    g->minfo->method_attrib |= MATTR_HAS_SWITCH;
    // Back-patch records of the dispatch: a jump or slot per target, the default jumps of a
    // compare tree's leaves, and the jump of each target reached through register moves.
    g->minfo->n_jmp_table += 2 * n + n / 4 + 4;
}

void return_jump(CattrGenT *g, CattrT ca, uint32_t kind)
{
    set_opc(ca, OPC_GOTO);
    set_sub_op(ca, kind);
    ca->e.ext_attr = (uintptr_t)g->return_bb_index;
    ca->u.sindex = g->stackbase_bb_index;
}

void gen_return(CattrGenT *g, CattrT ca, int op)
{
    if (!g->is_inline_mode) {
        if (op == opc_return) {
            set_opc(ca, OPC_OTHER);
            set_sub_op(ca, OTHERS_OP_RETURN);
        } else {
            set_opc(ca, OPC_IRETURN + (uint32_t)(op - opc_ireturn));
        }
        terminal(g);
        return;
    }
    uint32_t kind = op == opc_return ? (uint32_t)RETURN_GOTO : (uint32_t)IRETURN_GOTO + (uint32_t)(op - opc_ireturn);
    if (op != opc_return && g->merge_lvar_index >= 0) {
        assert(kind == ARETURN_GOTO && "val == ARETURN_GOTO");
        set_opc(ca, OPC_ASTORE);
        ca->u.h.idx1 = (uint16_t)g->merge_lvar_index;
        CattrT jump = alloc_a_cattr_single(g->minfo);
        clear_cattr(jump, (int32_t)g->pc);
        return_jump(g, jump, RETURN_GOTO);
        g->code_index++;
        g->ca_table[g->code_index] = jump;
    } else {
        return_jump(g, ca, kind);
    }
    one_successor(g, g->return_bb_index);
}

} // namespace

JIT_Result_type gen_ctrl_cattr(CattrGenT *g)
{
    CattrT ca = g->cattr;
    int op = g->opcode_cache[0];
    const unsigned char *c = g->opcode;
    if (is_branch_to_next(g, op)) {
        gen_branch(g, ca, op);
        return JIT_SUCCESS_RETURN;
    }
    assert(g->cindex == g->n_code - 1 && "cindex == n_code - 1");
    switch (op) {
    case opc_goto:
    case opc_goto_w: {
        int32_t offset = op == opc_goto ? (int16_t)(((uint32_t)g->opcode_cache[1] << 8) | g->opcode_cache[2])
                                        : be32(c + 1);
        int32_t target = block_of(g, (int64_t)g->pc + offset);
        set_opc(ca, OPC_GOTO);
        ca->e.ext_attr = (uintptr_t)target;
        one_successor(g, target);
        return JIT_SUCCESS_RETURN;
    }
    case opc_jsr:
        return gen_jsr(g, ca, (int16_t)(((uint32_t)g->opcode_cache[1] << 8) | g->opcode_cache[2]));
    case opc_jsr_w:
        return gen_jsr(g, ca, be32(c + 1));
    case opc_ret:
        gen_ret(g, ca, g->opcode_cache[1]);
        return JIT_SUCCESS_RETURN;
    case opc_wide:
        gen_ret(g, ca, (int32_t)(((uint32_t)g->opcode_cache[2] << 8) | (g->word & 0xFF)));
        return JIT_SUCCESS_RETURN;
    case opc_tableswitch:
    case opc_lookupswitch:
    case opc_tableswitch_quick:
    case opc_lookupswitch_quick:
        gen_switch(g, ca, op);
        return JIT_SUCCESS_RETURN;
    case opc_athrow:
        set_opc(ca, OPC_ATHROW);
        g->minfo->athrow = TRUE;
        set_cattr_frame_index(g, ca);
        terminal(g);
        return JIT_SUCCESS_RETURN;
    default:
        break;
    }
    if (op >= opc_ireturn && op <= opc_return) {
        gen_return(g, ca, op);
        return JIT_SUCCESS_RETURN;
    }
    gen_branch(g, ca, op);
    return JIT_SUCCESS_RETURN;
}
