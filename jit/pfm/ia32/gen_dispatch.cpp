// The walk over a method's blocks in emission order and the dispatch of each quadruple to its
// emitter, one function per family of quadruples.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "gen_array_ops.h"
#include "gen_conv_ops.h"
#include "gen_cs_int.h"
#include "gen_driver_local.h"
#include "gen_field.h"
#include "gen_float_ops.h"
#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_invoke.h"
#include "gen_long_ops.h"
#include "gen_mem_ops.h"
#include "gen_memoperand.h"
#include "gen_monitor.h"
#include "gen_native_code.h"
#include "gen_new.h"
#include "gen_services.h"
#include "gen_switch.h"
#include "gen_throw.h"
#include "gen_typecheck.h"
#include "inst_sched.h"
#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_frontend.h"
#include "jit_quad.h"
#include "jit_resolve.h"
#include "jit_runtime.h"
#include "jit_stack.h"
#include "lumora_services.h"
#include "mi_arraycopy_md.h"
#include "x87_stack.h"

using namespace gen_driver_local;

namespace {

// The code from here on comes from the record's bytecode instruction (source lines of
// compiled frames, in the method of the record's Java frame), and runs in that frame; code of a
// method inlined without a frame record of its own and records without a position are left
// unnamed.
// While scheduling, instructions of neighbouring quadruples mix: the position goes with each
// instruction into the scheduler's window, which registers it where the instruction lands.
void note_bytecode_position(INSTATTR *ia, CattrT ca)
{
    if (ia->pass != 2)
        return;
    int32_t bcpos = own_bytecode_position(ia, ca);
    if (!is_no_scheduling(ia)) {
        auto *note = static_cast<cp2bcpos *>(cg_wmem_alloc(ia, sizeof(cp2bcpos)));
        *note = cp2bcpos{nullptr, 0, bcpos};
        ia->md->bc_note = note;
    }
    if (!is_CS_scope(ia)) {
        register_bytecode_position(ia, bcpos, ia->ccp);
        note_inlined_frame(ia, inlined_frame_of_code(ia->minfo, ca));
    }
}

// Quadruples whose emitters go through the scheduling-aware layer only (or close the window
// themselves around what must keep its order). The others (calls and their argument areas,
// returns, handler entries, subroutines, hooks) are emitted with the window closed.
bool schedulable_quadruple(int opc)
{
    switch (opc) {
    case OPC_IOP2:
    case OPC_IOP1:
    case OPC_ICMP1:
    case OPC_ICMP2:
    case OPC_ACMP1:
    case OPC_ACMP2:
    case OPC_IOP2_BRANCH:
    case OPC_GOTO:
    case OPC_ICMOVE_A:
    case OPC_ACMOVE_A:
    case OPC_ACMOVE_I:
    case OPC_ICMOVE_I:
    case OPC_IRENAME:
    case OPC_IMOVE:
    case OPC_AMOVE:
    case OPC_PINDOWN:
    case OPC_IPARAM:
    case OPC_APARAM:
    case OPC_LPARAM:
    case OPC_NULLCHECK:
    case OPC_LOP2:
    case OPC_LSHIFT:
    case OPC_LOP1:
    case OPC_LCMP:
    case OPC_LCMP_BRANCH:
    case OPC_I2L:
    case OPC_L2I:
        return true;
    default:
        return false;
    }
}

// The subroutine whose first block is `entry` (null when none is recorded).
const jsrinformation *subroutine_of(MinfoT *m, int entry)
{
    for (int i = 0; i < m->n_jsr_entry; i++)
        if (m->jsr_entry[i].n_dfs_list > 0 && m->jsr_entry[i].dfs_list[0] == entry)
            return &m->jsr_entry[i];
    return nullptr;
}

bool is_return(int opc) { return opc >= OPC_IRETURN && opc <= OPC_ARETURN; }
bool is_cmp_branch(int opc)
{
    return opc == OPC_ICMP1 || opc == OPC_ICMP2 || opc == OPC_ACMP1 || opc == OPC_ACMP2 || opc == OPC_IOP2_BRANCH ||
           opc == OPC_LCMP_BRANCH || opc == OPC_FCMP_BRANCH || opc == OPC_DCMP_BRANCH ||
           opc == OPC_METHODBLOCKCHECK || opc == OPC_MTADDRESSCHECK;
}

// The operands a quadruple has by its shape; the data units of the others hold no operand
// (a single-operand quadruple's second source may be anything) and become vacant.
void quad_operands(INSTATTR *ia, CattrT *slot, OPINFO *t, OPINFO *s1, OPINFO *s2)
{
    unsigned shape = Get_UD_SHAPE(*slot);
    bool first = shape == UD_SINGLEOPRND || shape == UD_DOUBLEOPRND, second = shape == UD_DOUBLEOPRND;
    set_3ioperands(ia, slot, t, first ? s1 : nullptr, second ? s2 : nullptr);
    for (OPINFO *op : {first ? nullptr : s1, second ? nullptr : s2}) {
        if (op == nullptr)
            continue;
        *op = OPINFO{};
        op->otype = OPTYPE_VACANT;
        op->data.offset = -1;
    }
}

// A quadruple without an emitter: the compilation is given up.
void not_built(INSTATTR *ia, int opc)
{
    char what[64];
    std::snprintf(what, sizeof what, "quadruple %d", opc);
    gen_give_up(ia, what);
}

// Emits the compare of a compare-and-branch quadruple; answers the flag condition of its branch
// (on the operands in the order compared).
int emit_compare(INSTATTR *ia, CattrT *slot, int opc)
{
    CattrT ca = *slot;
    OPINFO t{}, s1{}, s2{};
    if (opc == OPC_FCMP_BRANCH || opc == OPC_DCMP_BRANCH) {
        set_3foperands(ia, slot, nullptr, &s1, &s2);
        return gen_fcmpu_CFF(ia, ca->u.h.idx2, ca->u.h.idx1, &s1, &s2, ca);
    }
    quad_operands(ia, slot, &t, &s1, &s2);
    int cond = ca->u.h.idx1;
    if (opc == OPC_METHODBLOCKCHECK) {
        gen_methodblockcheck(ia, &s1, ca);
        return cond;
    }
    if (opc == OPC_MTADDRESSCHECK) {
        gen_mtaddresscheck(ia, &s1, ca);
        return cond;
    }
    if (opc == OPC_ICMP1 || opc == OPC_ACMP1) {
        OPINFO zero{};
        zero.otype = OPTYPE_RAWIMMEDIATE;
        zero.dtype = DATA_INT;
        zero.data.offset = 0;
        gen_cmp_II(ia, &s1, &zero, &cond, ca, 1);
        return cond;
    }
    if (opc == OPC_ICMP2 || opc == OPC_ACMP2) {
        OPINFO *a = &s1, *b = &s2;
        // (the quadruple keeps its condition on its own operands, also once the size pass has
        // turned the branch around: the exchange mirrors it in both passes)
        if (is_op_immediate(a) && !is_op_immediate(b)) {
            a = &s2;
            b = &s1;
            cond = reverse_jump_cond_for_operand(cond);
        }
        gen_cmp_II(ia, a, b, &cond, ca, 1);
        return cond;
    }
    // Operation and branch on its result.
    return gen_op2_branch_III(ia, ca->u.h.idx1, ca->u.h.idx2, &t, &s1, &s2, ca);
}

// Float and double arithmetic, compares and the conversions between int, long, float and double.
void dispatch_float(INSTATTR *ia, CattrT *slot, int opc)
{
    CattrT ca = *slot;
    OPINFO t{}, t_hi{}, s1{}, s2{};
    int op = ca->u.h.idx1;
    switch (opc) {
    case OPC_FOP2:
    case OPC_DOP2:
    case OPC_FOP1:
    case OPC_DOP1:
        if (QUAD(ca).tag_opc2 & TAG_OPC2_ABSORBED) {
            not_built(ia, opc);   // absorbed by a memory operand: folding is not built
            return;
        }
        if (opc == OPC_FOP2 || opc == OPC_DOP2) {
            set_3foperands(ia, slot, &t, &s1, &s2);
            gen_op2_FFF(ia, op, &t, &s1, &s2, ca);
        } else {
            set_3foperands(ia, slot, &t, &s1, nullptr);
            gen_op1_FF(ia, op, &t, &s1, ca);
        }
        return;
    case OPC_FCMP:
    case OPC_DCMP:
        set_ioperand(ia, slot, &t, dest_cattr(ca));
        set_3foperands(ia, slot, nullptr, &s1, &s2);
        gen_fcmpu_IFF(ia, op, &t, &s1, &s2, ca);
        return;
    case OPC_I2F:
    case OPC_I2D:
        set_foperand(ia, slot, &t, dest_cattr(ca));
        set_ioperand(ia, slot, &s1, src1_cattr(ca));
        gen_I2F(ia, &t, &s1, ca);
        return;
    case OPC_L2F:
    case OPC_L2D:
        set_foperand(ia, slot, &t, dest_cattr(ca));
        set_loperand(ia, slot, &s1, &s2, src1_cattr(ca));
        if (is_op_vacant(&s2))
            gen_I2F(ia, &t, &s1, ca);
        else
            gen_L2F(ia, &t, &s1, &s2, ca);
        return;
    case OPC_F2I:
    case OPC_D2I:
        assert(Get_ALL_EXCEPTION_FREE(ca) && "Get_ALL_EXCEPTION_FREE(cattr)");
        set_ioperand(ia, slot, &t, dest_cattr(ca));
        set_foperand(ia, slot, &s1, src1_cattr(ca));
        gen_F2I(ia, op, &t, &s1, ca);
        return;
    case OPC_F2L:
    case OPC_D2L:
        assert(Get_ALL_EXCEPTION_FREE(ca) && "Get_ALL_EXCEPTION_FREE(cattr)");
        set_loperand(ia, slot, &t, &t_hi, dest_cattr(ca));
        set_foperand(ia, slot, &s1, src1_cattr(ca));
        if (is_op_vacant(&t_hi))
            gen_F2I(ia, op, &t, &s1, ca);
        else
            gen_F2L(ia, op, &t, &t_hi, &s1, ca);
        return;
    case OPC_F2D:
    case OPC_D2F:
        set_foperand(ia, slot, &t, dest_cattr(ca));
        set_foperand(ia, slot, &s1, src1_cattr(ca));
        gen_move_FF(ia, &t, &s1, ca);
        return;
    }
}

// Read-modify-write of a field or static: the operation in u.h.idx1, the value a local or an
// immediate (a long one for type code 11).
void gen_memop_quadruple(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    if (opc == OPC_MEMOP_ARRAY) {   // array, index, value (and its high word for a long element)
        OPINFO ops[4]{};
        bool long_element = ((ca->attr >> 16) & 0xFu) == 11;
        set_operand_list(ia, slot, ops, long_element ? 4 : 3);
        if (!long_element) {
            ops[3].otype = OPTYPE_VACANT;
            ops[3].data.offset = -1;
        }
        gen_op2_memopX(ia, ca->u.h.idx1, &ops[0], &ops[1], &ops[2], &ops[3], slot);
        return;
    }
    bool is_long = ((ca->attr >> 16) & 0xFu) == 11;
    OPINFO obj{}, lo{}, hi{};
    data_unit *value = opc == OPC_MEMOP_FIELD ? src2_cattr(ca) : src1_cattr(ca);
    if (opc == OPC_MEMOP_FIELD)
        set_ioperand(ia, slot, &obj, src1_cattr(ca));
    if (is_long) {
        set_loperand(ia, slot, &lo, &hi, value);
    } else {
        set_ioperand(ia, slot, &lo, value);
        hi.otype = OPTYPE_VACANT;
        hi.data.offset = -1;
    }
    gen_op2_memopX(ia, ca->u.h.idx1, opc == OPC_MEMOP_FIELD ? &obj : nullptr, nullptr, &lo, &hi, slot);
}

// Returns, branches, jumps, throws, switches and subroutines; a handler's head.
// False for a quadruple of another family.
bool dispatch_control(INSTATTR *ia, int b, CattrT *slot, int next_bb)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    OPINFO t{}, s1{}, s2{};
    switch (opc) {
    case OPC_OTHER:
        switch (Get_OTHERS_OP(ca)) {
        case OTHERS_OP_RETURN:
            BB_reg_finalize(ia, b, -1, 0);
            gen_method_return(ia);
            break;
        case OTHERS_OP_BREAKPOINT:
        case OTHERS_OP_NOP:
            break;
        case OTHERS_OP_RET: {
            // Subroutine return: a jump through the register that holds the return address.
            quad_operands(ia, slot, &t, &s1, &s2);
            // The return points take the body's stack pointer.
            if (ia->md->current_sp_offset != -frame_size(ia))
                gen_give_up(ia, "subroutine return below the frame");
            int r = _get_rd_int_oprnd(ia, &s1, 0, -1);
            int reg = reg_num[r];
            BB_reg_finalize(ia, b, -1, 1);
            gen_jmp_gr(ia, JMP_UNCOND, 0, reg);
            break;
        }
        default:
            std::fprintf(stderr, "Bad SUBOPCODE for OPC_OTHER no=%d\n", Get_OTHERS_OP(ca));
            std::exit(-1);
        }
        break;
    case OPC_IRETURN:
    case OPC_ARETURN: {
        quad_operands(ia, slot, nullptr, &s1, &s2);   // the target is the result register
        int r = _get_rd_int_oprnd(ia, &s1, 0, -1);
        _free_int_reg(ia, r, 0, 0, 1);
        int reg = reg_num[r];
        BB_reg_finalize(ia, b, -1, 0);
        gen_method_ireturn(ia, reg);
        break;
    }
    case OPC_ICMP1:
    case OPC_ICMP2:
    case OPC_ACMP1:
    case OPC_ACMP2:
    case OPC_FCMP_BRANCH:
    case OPC_DCMP_BRANCH:
    case OPC_LCMP_BRANCH:
    case OPC_IOP2_BRANCH:
    case OPC_METHODBLOCKCHECK:
    case OPC_MTADDRESSCHECK: {
        int skip = static_cast<int>(ca->e.ext_attr);
        BBattrT *bb = BB(ia, b);
        assert(bb->n_fwd_entry == 2 && skip == bb->fwd_entry[1] && "skip == BB_tbl[bbidx]->fwd_entry[1]");
        ia->codeattr_idx_jmp = ia->codeattr_idx;
        if ((opc == OPC_FCMP_BRANCH || opc == OPC_DCMP_BRANCH) && skip == next_bb) {
            // A float branch is reversed on its own condition (the relation of the three-way
            // result to 0, whose negation is exact with unordered operands too) before its
            // compare: the flag condition the compare answers is not reversed afterwards.
            reverse_jump(ia, ca->u.h.idx1, b, next_bb);
            skip = bb->fwd_entry[1];
        }
        if (opc == OPC_LCMP_BRANCH) {
            // The preferred successor's register state is reached before the words are read.
            int fall = bb->fwd_entry[0];
            if (bb->ext_attr & BBEXT_PRIOR_FALL_PATH)
                BB_change_register_info_before_branch(ia, b, fall, skip);
            else if (bb->attr & BBATTR_PRIOR_JUMP_PATH)
                BB_change_register_info_before_branch(ia, b, skip, fall);
            OPINFO a_hi{}, b_hi{};
            set_3loperands(ia, slot, nullptr, nullptr, &s1, &a_hi, &s2, &b_hi);
            gen_cmp_CLL(ia, ca->u.h.idx1, &s1, &a_hi, &s2, &b_hi, skip, b, next_bb, ca);
            break;
        }
        int cond = emit_compare(ia, slot, opc);
        _TICK(ia, ca, 3);
        // The preferred successor's register state is reached before the branch.
        int fall = bb->fwd_entry[0];
        if (bb->ext_attr & BBEXT_PRIOR_FALL_PATH)
            BB_change_register_info_before_branch(ia, b, fall, skip);
        else if (bb->attr & BBATTR_PRIOR_JUMP_PATH)
            BB_change_register_info_before_branch(ia, b, skip, fall);
        if (skip == next_bb) {
            // Branch to the next block: invert it so that the other successor is jumped to.
            cond = reverse_jump(ia, cond, b, next_bb);
            skip = bb->fwd_entry[1];
        }
        jump_cond(ia, cond, skip, b);
        break;
    }
    case OPC_CHA_PATCH:
        break;   // no test: the block end goes on into the fast path
    case OPC_GOTO:
        // The goto of a transfer glue: the transfer point lies in its target's try region.
        if ((BB(ia, b)->ext_attr & BBEXT_TRANSFER_GLUE_LAST) && ia->minfo->transfer_point_info.tp_table != nullptr)
            ia->minfo->transfer_point_info.tp_table[0].try_region_no =
                BB(ia, static_cast<int>(ca->e.ext_attr))->try_region_no;
        break;   // the block end emits the jump
    case OPC_ATHROW: {
        quad_operands(ia, slot, nullptr, &s1, &s2);
        int r = _get_rd_int_oprnd(ia, &s1, 0, -1);
        int reg = reg_num[r];
        BB_reg_finalize(ia, b, -1, 0);
        gen_athrow(ia, reg);
        break;
    }
    case OPC_OBJECTLINK: {
        // A handler's head: the dispatch enters here with the caught object in EAX and the
        // body's stack pointer. Inlined frames' entries (frame supplement) are refused up front.
        quad_operands(ia, slot, &t, &s1, &s2);
        if (QUAD(ca).destination.unit.tag & 0xFu)
            gen_load_exception_object(ia, &t);
        if (has_handlers(ia) && !jit_unwind_stack)
            gen_init_try_region(ia);
        x87_handler_entry(ia);
        break;
    }
    case OPC_SWITCH:
        quad_operands(ia, slot, &t, &s1, &s2);
        if (ca->u.h.idx1 == SWITCH_OP_TABLE)
            gen_tableswitch(ia, &s1, slot, next_bb);
        else
            gen_lookupswitch(ia, &s1, slot, next_bb);
        break;
    case OPC_JSR: {
        quad_operands(ia, slot, &t, &s1, &s2);
        int skip = static_cast<int>(ca->e.ext_attr);
        const BBattrT *bb = BB(ia, b);
        const MinfoT *m = ia->minfo;
        const jsrinformation *sub = subroutine_of(ia->minfo, skip);
        bool returns = !(sub != nullptr && (sub->attr & JSRATTR_NO_RETURN)) && bb->n_fwd_entry >= 1 &&
                       bb->fwd_entry[0] > 0 && bb->fwd_entry[0] < m->n_bb - 1;
        gen_jsr(ia, &t, skip, returns ? bb->fwd_entry[0] : -1);
        break;
    }
    case OPC_FRETURN:
    case OPC_DRETURN: {
        set_foperand(ia, slot, &s1, src1_cattr(ca));   // the target is st(0)
        // Results go back in st(0) (an x87 load makes a signalling NaN quiet, which the
        // platform's contract for moved values allows).
        BB_reg_finalize(ia, b, -1, 0);
        x87_return_value(ia, &s1, opc == OPC_DRETURN);
        gen_method_freturn(ia);
        // The value left with the return; code after it starts with an empty x87 stack.
        reset_empty_x87(ia);
        break;
    }
    case OPC_LRETURN: {
        OPINFO s_hi{};
        set_loperand(ia, slot, &s1, &s_hi, src1_cattr(ca));
        int lo = _get_rd_int_oprnd(ia, &s1, 0, -1);
        // The high word in a register of its own even for one constant; an int source's is its
        // sign word.
        int hi = is_op_vacant(&s_hi) ? gen_sign_extend(ia, lo, 0) : _get_wt_int_oprnd(ia, &s_hi, 0, 1);
        _free_int_reg(ia, lo, 0, 0, 1);
        _free_int_reg(ia, hi, 0, 0, 1);
        BB_reg_finalize(ia, b, -1, 0);
        gen_method_lreturn(ia, reg_num[lo], reg_num[hi]);
        break;
    }
    default:
        return false;
    }
    return true;
}

// Int and reference operations, moves and conditional moves.
// False for a quadruple of another family.
bool dispatch_int(INSTATTR *ia, CattrT *slot, CattrT *next_slot)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    OPINFO t{}, s1{}, s2{};
    switch (opc) {
    case OPC_IOP2:
        if (QUAD(ca).tag_opc2 & TAG_OPC2_ABSORBED)
            break;   // the index of a later element access: folded into its displacement
        quad_operands(ia, slot, &t, &s1, &s2);
        gen_op2_III(ia, ca->u.h.idx1, &t, &s1, &s2, ca);
        break;
    case OPC_IOP1: {
        int op = ca->u.h.idx1;
        if (!(op == OPU_NEG || op == OPU_ABS || op == OPU_NOT || op == OPU_BNOT || op == OPU_2S || op == OPU_2C ||
              op == OPU_2B || op == OPU_2Z))
            not_built(ia, opc);
        quad_operands(ia, slot, &t, &s1, &s2);
        gen_op1_II(ia, op, ca, next_slot, &t, &s1);
        break;
    }
    case OPC_ICMOVE_A:
    case OPC_ACMOVE_A:
    case OPC_ACMOVE_I:
    case OPC_ICMOVE_I: {
        OPINFO list[4]{};
        set_3ioperands(ia, slot, &t, nullptr, nullptr);
        set_operand_list(ia, slot, list, 4);
        gen_cmove_IIIII(ia, &t, &list[0], &list[1], &list[2], &list[3], ca);
        break;
    }
    case OPC_LDCTABLE: {
        int type = static_cast<int>((ca->attr >> 16) & 0xFu);
        OPINFO t_hi{};
        t_hi.otype = OPTYPE_VACANT;
        if (type == T_INT || type == T_CLASS) {
            set_3ioperands(ia, slot, &t, &s1, nullptr);
        } else {
            if (type == T_LONG)
                set_loperand(ia, slot, &t, &t_hi, dest_cattr(ca));
            else if (type == T_FLOAT || type == T_DOUBLE)
                set_foperand(ia, slot, &t, dest_cattr(ca));
            else
                t.otype = OPTYPE_VACANT;
            set_ioperand(ia, slot, &s1, src1_cattr(ca));
        }
        gen_ldctable(ia, type, &t, &t_hi, &s1, slot);
        break;
    }
    case OPC_IRENAME: {
        quad_operands(ia, slot, &t, &s1, &s2);
        int r = (QUAD(ca).source.s.first.unit.tag & 0x100u) ? _get_rd_int_oprnd(ia, &s1, 0, -1)
                                                              : _get_wt_int_oprnd(ia, &s1, 0, 1);
        _assoc_int_oprnd(ia, &t, r, 0, 0);
        break;
    }
    case OPC_IMOVE:
    case OPC_AMOVE:
        quad_operands(ia, slot, &t, &s1, &s2);
        gen_move_II(ia, &t, &s1, 1);
        break;
    case OPC_PINDOWN:
        quad_operands(ia, slot, &t, &s1, &s2);
        gen_pindown(ia, &t, &s1);
        break;
    case OPC_IDIVREM: {   // quotient into the low word of the pair, remainder into the high word
        OPINFO q{}, r{};
        set_loperand(ia, slot, &q, &r, dest_cattr(ca));
        set_3ioperands(ia, slot, nullptr, &s1, &s2);
        gen_div_rem_LII(ia, &q, &r, &s1, &s2, ca);
        break;
    }
    case OPC_IDIVREM_QUOTIENT:
    case OPC_IDIVREM_REMAINDER: {
        OPINFO lo{}, hi{};
        set_ioperand(ia, slot, &t, dest_cattr(ca));
        set_loperand(ia, slot, &lo, &hi, src1_cattr(ca));
        gen_move_II(ia, &t, opc == OPC_IDIVREM_QUOTIENT ? &lo : &hi, 1);
        break;
    }
    default:
        return false;
    }
    return true;
}

// Long operations, compares, moves and the conversions between int and long.
// False for a quadruple of another family.
bool dispatch_long(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    OPINFO t{}, s1{}, s2{};
    switch (opc) {
    case OPC_LOP2:
    case OPC_LOP1: {
        if (QUAD(ca).tag_opc2 & TAG_OPC2_ABSORBED)
            not_built(ia, opc);   // absorbed by a memory operand: folding is not built
        OPINFO t_hi{}, s1_hi{}, s2_hi{};
        if (opc == OPC_LOP2) {
            set_3loperands(ia, slot, &t, &t_hi, &s1, &s1_hi, &s2, &s2_hi);
            gen_op2_LLL(ia, ca->u.h.idx1, &t, &t_hi, &s1, &s1_hi, &s2, &s2_hi, ca);
        } else {
            set_3loperands(ia, slot, &t, &t_hi, &s1, &s1_hi, nullptr, nullptr);
            gen_op1_LL(ia, ca->u.h.idx1, &t, &t_hi, &s1, &s1_hi, ca);
        }
        break;
    }
    case OPC_LSHIFT: {
        OPINFO t_hi{}, s1_hi{};
        set_3loperands(ia, slot, &t, &t_hi, &s1, &s1_hi, nullptr, nullptr);
        set_ioperand(ia, slot, &s2, src2_cattr(ca));
        gen_op15_LLI(ia, ca->u.h.idx1, &t, &t_hi, &s1, &s1_hi, &s2, ca);
        break;
    }
    case OPC_LCMP: {
        OPINFO a_hi{}, b_hi{};
        set_ioperand(ia, slot, &t, dest_cattr(ca));
        set_3loperands(ia, slot, nullptr, nullptr, &s1, &a_hi, &s2, &b_hi);
        gen_cmp_ILL(ia, &t, &s1, &a_hi, &s2, &b_hi);
        break;
    }
    case OPC_I2L: {
        OPINFO t_hi{};
        set_3loperands(ia, slot, &t, &t_hi, nullptr, nullptr, nullptr, nullptr);
        set_ioperand(ia, slot, &s1, src1_cattr(ca));
        gen_I2L(ia, &t, &t_hi, &s1);
        break;
    }
    case OPC_L2I: {
        OPINFO s_hi{};
        set_ioperand(ia, slot, &t, dest_cattr(ca));
        set_loperand(ia, slot, &s1, &s_hi, src1_cattr(ca));
        gen_L2I(ia, &t, &s1, &s_hi);
        break;
    }
    case OPC_LMOVE: {
        OPINFO t_hi{}, s_hi{};
        set_loperand(ia, slot, &t, &t_hi, dest_cattr(ca));
        set_loperand(ia, slot, &s1, &s_hi, src1_cattr(ca));
        if (is_op_vacant(&s_hi))
            gen_I2L(ia, &t, &t_hi, &s1);   // an int source widened: its sign word is the high word
        else
            gen_move_LL(ia, &t, &t_hi, &s1, &s_hi);
        break;
    }
    default:
        return false;
    }
    return true;
}

// Parameters into locals, arguments into the outgoing area, float and long moves.
// False for a quadruple of another family.
bool dispatch_copies(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    OPINFO t{}, s1{};
    switch (opc) {
    case OPC_IPARAM:
    case OPC_APARAM:
        set_3ioperands(ia, slot, &t, &s1, nullptr);
        gen_localcopy(ia, slot, &t, &s1);
        break;
    case OPC_IARGCOPY:
    case OPC_AARGCOPY:
        set_3ioperands(ia, slot, &t, &s1, nullptr);
        gen_argcopy(ia, slot, &t, &s1);
        break;
    case OPC_FPARAM:
    case OPC_DPARAM:
        set_foperand(ia, slot, &t, dest_cattr(ca));
        set_foperand(ia, slot, &s1, src1_cattr(ca));
        gen_fp_localcopy(ia, slot, &t, &s1);
        break;
    case OPC_FARGCOPY:
    case OPC_DARGCOPY:
        set_foperand(ia, slot, &t, dest_cattr(ca));
        set_foperand(ia, slot, &s1, src1_cattr(ca));
        gen_fp_argcopy(ia, slot, &t, &s1);
        break;
    case OPC_FMOVE:
    case OPC_DMOVE:
        set_foperand(ia, slot, &t, dest_cattr(ca));
        set_foperand(ia, slot, &s1, src1_cattr(ca));
        gen_move_FF(ia, &t, &s1, ca);
        break;
    case OPC_LPARAM: {   // high word first, then the low word
        OPINFO t_hi{}, s_hi{};
        set_loperand(ia, slot, &t, &t_hi, dest_cattr(ca));
        set_loperand(ia, slot, &s1, &s_hi, src1_cattr(ca));
        gen_localcopy(ia, slot, &t_hi, &s_hi);
        gen_localcopy(ia, slot, &t, &s1);
        break;
    }
    case OPC_LARGCOPY: {
        OPINFO t_hi{}, s_hi{};
        set_loperand(ia, slot, &t, &t_hi, dest_cattr(ca));
        set_loperand(ia, slot, &s1, &s_hi, src1_cattr(ca));
        assert(!is_op_vacant(&s_hi) && "!is_op_vacant(oprnd+1)");
        gen_argcopy(ia, slot, &t_hi, &s_hi);
        gen_argcopy(ia, slot, &t, &s1);
        break;
    }
    default:
        return false;
    }
    return true;
}

// Calls, method blocks and tables, profiling hooks and class initialization.
// False for a quadruple of another family.
bool dispatch_call(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    OPINFO t{}, s1{}, s2{};
    switch (opc) {
    case OPC_IINVOKE: case OPC_LINVOKE: case OPC_FINVOKE: case OPC_DINVOKE: case OPC_AINVOKE: case OPC_VINVOKE:
        if (Get_OPC(ca) == OPC_IINVOKE || Get_OPC(ca) == OPC_AINVOKE) {
            set_ioperand(ia, slot, &t, dest_cattr(ca));
            s2.otype = OPTYPE_VACANT;
        } else if (Get_OPC(ca) == OPC_LINVOKE) {
            set_loperand(ia, slot, &t, &s2, dest_cattr(ca));   // s2: the result's high word
        } else if (Get_OPC(ca) == OPC_FINVOKE || Get_OPC(ca) == OPC_DINVOKE) {
            set_foperand(ia, slot, &t, dest_cattr(ca));   // vacant: the result is dropped
            s2.otype = OPTYPE_VACANT;
        } else {
            t.otype = OPTYPE_VACANT;
            s2.otype = OPTYPE_VACANT;
        }
        gen_invoke(ia, slot, &t, &s2);
        break;
    case OPC_LOAD_METHODBLOCK:
        quad_operands(ia, slot, &t, &s1, &s2);
        gen_load_methodblock(ia, &t, &s1, &s2, ca);
        break;
    case OPC_LOAD_METHODTABLE:
        quad_operands(ia, slot, &t, &s1, &s2);
        gen_load_methodtable(ia, &t, &s1, ca);
        break;
    case OPC_JVMPI_HOOK: {
        int kind = ca->u.h.idx1;
        MethodBlock *hmb = QUAD(ca).mb != nullptr ? QUAD(ca).mb : ia->mb;
        gen_jvmpi_hook(ia, hmb, kind, ca->u.h.idx2);
        break;
    }
    case OPC_CLSINIT:
        // The class's initializer has run before what follows (a site that settles it once).
        gen_execute_static_initializer(ia, static_cast<ClassClass *>(QUAD(ca).imm.ptr));
        break;
    default:
        return false;
    }
    return true;
}

// Objects, arrays, fields, monitors, type checks and null and size checks.
// False for a quadruple of another family.
bool dispatch_object(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    OPINFO t{}, s1{}, s2{};
    switch (opc) {
    case OPC_NULLCHECK:
        set_3ioperands(ia, slot, nullptr, &s1, nullptr);
        gen_resolve_before_null_check(ia, slot);
        if (QUAD(ca).tag_opc2 & 0x1u) {
            int r = _get_rd_int_oprnd(ia, &s1, 0, -1);
            _assoc_int_oprnd(ia, &s1, r, 0, 1);
            gen_explicit_nullpointer_check(ia, reg_num[r]);
        }
        invalidate_if_lastuse(ia, &s1);
        break;
    case OPC_MONITOR:
        // Block-level monitor enter (kind 0) or exit (kind 1).
        quad_operands(ia, slot, &t, &s1, &s2);
        gen_monitor(ia, ca->u.h.idx1, &s1);
        invalidate_if_lastuse(ia, &s1);
        break;
    case OPC_SYNCENTER:
        if (use_monitor_lib && ca->u.h.idx1 == 0)
            break;   // the prolog's helper takes the method's monitor
        gen_syncenter(ia, slot);
        if ((ia->mb->xe.jit_data.CompiledCodeFlags & 0x800u) || probeForStackOverflow)
            gen_low_stack_space_probe(ia);
        break;
    case OPC_SYNCEXIT:
        gen_syncexit(ia, slot);
        break;
    case OPC_IGETFIELD: case OPC_LGETFIELD: case OPC_FGETFIELD: case OPC_DGETFIELD: case OPC_AGETFIELD:
    case OPC_IPUTFIELD: case OPC_LPUTFIELD: case OPC_FPUTFIELD: case OPC_DPUTFIELD: case OPC_APUTFIELD:
    case OPC_IGETSTATIC: case OPC_LGETSTATIC: case OPC_FGETSTATIC: case OPC_DGETSTATIC: case OPC_AGETSTATIC:
    case OPC_IPUTSTATIC: case OPC_LPUTSTATIC: case OPC_FPUTSTATIC: case OPC_DPUTSTATIC: case OPC_APUTSTATIC:
        gen_field_access(ia, slot);
        break;
    case OPC_CHECKCAST:
    case OPC_INSTANCEOF:
        gen_type_check(ia, slot);
        break;
    case OPC_SCONST:
        gen_string_constant(ia, slot);
        break;
    case OPC_MULTIANEWARRAY:
        gen_multianewarray(ia, slot);
        break;
    case OPC_CLASSFIELDLOAD:
        quad_operands(ia, slot, &t, &s1, &s2);
        gen_classfieldload(ia, &t, &s1, &s2);
        break;
    case OPC_MEMOP_FIELD:
    case OPC_MEMOP_STATIC:
    case OPC_MEMOP_ARRAY:
        gen_memop_quadruple(ia, slot);
        break;
    case OPC_ARRAYLENGTH:
        gen_arraylength(ia, slot);
        break;
    case OPC_SIZECHECK:
        gen_sizecheck(ia, slot);
        break;
    case OPC_SIZECHECK_RANGE:
        gen_sizecheck_range(ia, slot);
        break;
    case OPC_ELEMENT_ADDRESS:
        gen_eaddr(ia, slot);
        break;
    case OPC_IALOAD: case OPC_LALOAD: case OPC_FALOAD: case OPC_DALOAD: case OPC_AALOAD: case OPC_ELEMCLASSLOAD:
    case OPC_EALOAD:
        gen_array_load(ia, slot);
        break;
    case OPC_IASTORE: case OPC_LASTORE: case OPC_FASTORE: case OPC_DASTORE: case OPC_AASTORE: case OPC_EASTORE:
        gen_array_store(ia, slot);
        break;
    case OPC_AASTORE_INSTANCEOF:
        gen_classtypecheck(ia, slot);
        break;
    case OPC_NEW:
        gen_new(ia, slot);
        break;
    case OPC_NEWARRAY:
    case OPC_ANEWARRAY:
        gen_newarray(ia, slot);
        break;
    case OPC_MEMCOPY:
        gen_inlined_System_arraycopy(ia, slot);
        break;
    default:
        return false;
    }
    return true;
}

void dispatch(INSTATTR *ia, int b, CattrT *slot, CattrT *next_slot, int next_bb)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    // Fields folded into a consumer that does not read them in place come into registers.
    memop_begin_quadruple(ia);
    if (opc != OPC_IOP2 && opc != OPC_IOP1 && opc != OPC_ICMP1 && opc != OPC_ICMP2 && opc != OPC_ACMP1 &&
        opc != OPC_ACMP2)
        memop_unfold_sources(ia, slot);
    if (dispatch_control(ia, b, slot, next_bb) ||
        dispatch_int(ia, slot, next_slot) ||
        dispatch_long(ia, slot) ||
        dispatch_copies(ia, slot) ||
        dispatch_call(ia, slot) ||
        dispatch_object(ia, slot))
        return;
    switch (opc) {
    case OPC_FOP2:
    case OPC_DOP2:
    case OPC_FOP1:
    case OPC_DOP1:
    case OPC_FCMP:
    case OPC_DCMP:
    case OPC_I2F: case OPC_I2D: case OPC_L2F: case OPC_L2D:
    case OPC_F2I: case OPC_F2L: case OPC_F2D: case OPC_D2I: case OPC_D2L: case OPC_D2F:
        dispatch_float(ia, slot, opc);
        break;
    // Quadruples whose emitters come later: the method stays interpreted.
    case OPC_ANYINVOKE:
        not_built(ia, opc);
        break;
    default:
        std::fprintf(stderr, "Bad Single OPCODE found (opcode no=%d)\n", opc);
        std::exit(-1);
    }
}

// ---------------------------------------------------------------------------------------
// Transfer entry

// The head of the block through which the interpreter's frame enters the compiled code: the
// run time has built the whole frame (the body's stack pointer), the thread runs compiled code
// from here, and locals kept in a floating-point twin are refreshed from the slots the run time
// filled. Its goto then leads to the loop head.
void gen_transfer_entry(INSTATTR *ia, BBattrT *bb)
{
    (void)bb;
    MinfoT *m = ia->minfo;
    close_window(ia);
    set_sp_offset(ia, -frame_size(ia));
    assert(ia->md->current_sp_offset <= 4 && "current_sp_offset <= 4");
    TPentryT *tp = m->transfer_point_info.tp_table;
    if (tp != nullptr && ia->pass == 2)
        tp->entry_code_address = ia->ccp;
    gen_change_execmode(ia, 1);
    // The interpreter's control word is the caller's from here on.
    x87_enter_method_word(ia);
    // Arguments that arrive in registers are taken into locals of their own by the first
    // block's receipts, which the transfer does not pass: their values go from the argument
    // slots (which the run time filled) into those locals. The optimizers keep every receipt of
    // a method with a transfer point; each names its argument word, so the words are not
    // counted in order.
    if (m->n_expand_locals_by_arg > 0 && m->n_dfs_list > 1) {
        BBattrT *first = BB(ia, m->dfs_list[1]);
        for (uint32_t k = 0; k < first->n_code; k++) {
            CattrT *slot = &first->ca_table[k];
            if (Get_REMOVED(*slot))
                continue;
            int opc = Get_OPC(*slot);
            if (opc != OPC_IPARAM && opc != OPC_APARAM && opc != OPC_LPARAM)
                break;
            auto copy = [&](const OPINFO &from, const OPINFO &to) {
                int word = from.uoffset;
                if (is_op_local(&to) && word >= 0 && word < ia->mb->args_size && to.data.offset != word)
                    gen_copy_local_slot(ia, word, static_cast<int>(to.data.offset));
            };
            OPINFO t{}, s{};
            if (opc == OPC_LPARAM) {
                OPINFO t_hi{}, s_hi{};
                set_loperand(ia, slot, &t, &t_hi, dest_cattr(*slot));
                set_loperand(ia, slot, &s, &s_hi, src1_cattr(*slot));
                copy(s_hi, t_hi);
                copy(s, t);
            } else {
                set_ioperand(ia, slot, &t, dest_cattr(*slot));
                set_ioperand(ia, slot, &s, src1_cattr(*slot));
                copy(s, t);
            }
        }
    }
    if (m->shrink_table != nullptr)
        gen_copy_data_for_alias_local(ia, m->fptable, &m->transfer_point_info);
    else
        gen_copy_data_for_alias_local_nshrinklvar(ia, m->fptable);
}

// ---------------------------------------------------------------------------------------
// Block walk

// The end of a block whose last quadruple is a class-hierarchy guard: no test, the block goes on
// into the fast path. The edge to the patch target gets the linkage that the site's jump enters,
// from the state in which the fast path starts (the state at the site). True when the block
// falls through.
bool guard_block_end(INSTATTR *ia, int b, CattrT guard, int next)
{
    BBattrT *bb = BB(ia, b);
    assert(bb->n_fwd_entry == 2 && "a guard has two successors");
    bool fall = Get_CHAPATCH_OP(guard) == CHAPATCH_OP_FALL_PATH;
    int fast = bb->fwd_entry[fall ? 0 : 1];
    int target = bb->fwd_entry[fall ? 1 : 0];
    uintptr_t before = code_pos(ia);
    reconcile_for_jump(ia, fast, b, 1);
    // The guards of a chain share one site: moves between them would leave the outer guards'
    // linkage in another state than the site's.
    if (code_pos(ia) != before && is_chained_cha_patch_target(ia, fast))
        gen_give_up(ia, "moves between chained class-hierarchy guards");
    _load_lazy_registers(ia, 0, 0);
    BBattrT *t = BB(ia, target);
    BB_set_register_info(ia, b, target, 0);
    t->sp_offset_initialized = 1;
    t->initial_sp_offset = ia->md->current_sp_offset;
    bblink &l = ia->BB_link[b];
    assert(l.reg_info == nullptr && "the guard block has no other branch");
    l.reg_info = save_register_info(ia);
    l.target_bb = target;
    l.bpNext = l.bpNext1 = nullptr;   // no branch: the patch record jumps to the linkage
    l.sp_offset_initialized = 1;
    l.initial_sp_offset = ia->md->current_sp_offset;
    ia->BB_link[target].src_bb = b;
    if (fast == next)
        return true;
    jump_to_block(ia, fast);
    return false;
}

}  // namespace

int gen_rule_match(INSTATTR *ia, int32_t *dfs_list, int n_dfs, int fp_mode)
{
    (void)fp_mode;
    MinfoT *m = ia->minfo;
    const SwitchHeads heads = find_switch_heads(ia);
    for (int i = 0; i < n_dfs; i++) {
        int b = dfs_list[i];
        int next = i + 1 < n_dfs ? dfs_list[i + 1] : 0;
        BBattrT *bb = BB(ia, b);
        if (bb->n_code == 0 || (bb->attr & (BBATTR_NOT_EMITTED | BBATTR_EMITTED)))
            continue;
        // The head of an innermost loop marked for it starts on a 16-byte boundary.
        if ((bb->attr & BBATTR_WITHIN_INNERMOST_LOOP) && (bb->attr & BBATTR_ALIGN_BLOCK))
            _make_code_align(ia, 0, 16);
        if (ia->pass == 1)
            bb->n_native_code = ia->native_code_size;
        if (bb->ext_attr & BBEXT_TRANSFER_ENTRY_POINT)
            gen_transfer_entry(ia, bb);
        ia->bb2code[b] = ia->ccp;
        ia->bb2code[m->n_bb + b] = nullptr;
        ia->BB_tbl_idx = b;
        ia->md->push_count = static_cast<int16_t>(m->nlocals + m->maxstack + 11);
        if (!(bb->attr & BBATTR_SWITCH_TARGET) && bb->n_bwd_entry == 1)
            gen_single_bb_linkage(ia, ia->BB_link[b].src_bb, b, 1);
        if (bb->sp_offset_initialized)
            set_sp_offset(ia, bb->initial_sp_offset);
        else if (bb->attr & BBATTR_EXCEPTION_ENTRY || (bb->ext_attr & BBEXT_TRANSFER_ENTRY_POINT))
            set_sp_offset(ia, -frame_size(ia));
        else
            gen_give_up(ia, "a block entered without a known stack pointer");
        bb->cumulative_native_code_size = ia->native_code_size;
        BB_reg_initialize(ia, b);
        x87_check_model(ia, "at a block's head");
        init_search_reg(ia);
        x87_block_start(ia);
        // Entering a try region, or leaving one: the frame's try-region word follows, or,
        // without registration records, the code ranges of the regions.
        if (has_handlers(ia) && !jit_unwind_stack &&
            ((bb->attr & BBATTR_SET_TRY_REGION_NO) || (bb->ext_attr & BBEXT_TRANSFER_ENTRY_POINT)))
            gen_init_try_region(ia);
        if (has_handlers(ia) && jit_unwind_stack && ia->pass == 2)
            regist_try_region(m, ia->ccp, bb->try_region_no);

        gen_thread_switch_at_head(ia, heads, b);
        register_cha_patch_list(ia, ia->BB_tbl, b);
        // A patch site takes the block's first instruction unscheduled: the window opens after it.
        bool site_waits = ia->md->cha_site_first != nullptr;
        if (!site_waits)
            open_window(ia);
        for (uint32_t k = 0; k < bb->n_code; k++) {
            CattrT *slot = &bb->ca_table[k];
            if (Get_REMOVED(*slot))
                continue;
            ia->codeattr_idx = static_cast<CodeidxT>(k);
            ia->n_codeattr = 1;
            CattrT *next_slot = k + 1 < bb->n_code ? &bb->ca_table[k + 1] : nullptr;
            bool in_order = !schedulable_quadruple(Get_OPC(*slot));
            bool closed = in_order && close_window(ia);
            note_bytecode_position(ia, *slot);
            x87_before_quadruple(ia, slot);
            if (!gen_inline_math_call(ia, slot))
                dispatch(ia, b, slot, next_slot, next);
            x87_after_quadruple(ia, slot);
            x87_check_model(ia, "after a quadruple");
            if (closed || (site_waits && ia->md->cha_site_first == nullptr)) {
                site_waits = false;
                open_window(ia);
            }
            check_onepass_room(ia);
            if (!(m->method_attrib & MATTR_NO_MEANTIME))
                _TICK(ia, *slot, 3);
        }

        // Block end.
        CattrT last = bb->ca_table[bb->n_code - 1];
        int opc = Get_OPC(last);
        bool falls_through = false;
        if (is_return(opc) || opc == OPC_ATHROW || opc == OPC_SWITCH ||
            (opc == OPC_OTHER && (Get_OTHERS_OP(last) == OTHERS_OP_RETURN || Get_OTHERS_OP(last) == OTHERS_OP_RET))) {
            // no fall-through (a throw's only successor is the method's end; a switch has
            // jumped to all of its targets)
        } else if (opc == OPC_JSR) {
            // The jump to the subroutine is emitted; its return comes back to the return
            // point through the return address, with the frame's stack pointer and no values
            // in registers.
            const jsrinformation *sub = subroutine_of(m, static_cast<int>(last->e.ext_attr));
            if (sub != nullptr && (sub->attr & JSRATTR_NO_RETURN)) {
                assert(bb->fwd_entry[0] == m->n_bb - 1 && "the subroutine never returns");
            } else {
                int r = bb->fwd_entry[0];
                close_window(ia);   // the stack-pointer table takes the real position
                clear_current_register_info(ia);
                set_sp_offset(ia, -frame_size(ia));
                BB_reg_finalize(ia, b, r, 1);
                BB(ia, r)->sp_offset_initialized = 1;
                BB(ia, r)->initial_sp_offset = ia->md->current_sp_offset;
            }
        } else if (opc == OPC_CHA_PATCH) {
            falls_through = guard_block_end(ia, b, last, next);
        } else if (is_cmp_branch(opc)) {
            assert(bb->n_fwd_entry == 2 && "two successors");
            int fall = bb->fwd_entry[0];
            gen_jmp_and_patch(ia, JMP_UNCOND, fall, b, next, 1);
            falls_through = fall == next;
        } else {
            assert(bb->n_fwd_entry == 1 && "one successor");
            int target = opc == OPC_GOTO ? static_cast<int>(last->e.ext_attr) : bb->fwd_entry[0];
            gen_jmp_and_patch(ia, JMP_UNCOND, target, b, next, 1);
            falls_through = target == next;
        }
        close_window(ia);
        end_cha_patch_site(ia);
        bb->attr |= BBATTR_EMITTED;
        // Pending linkage stubs go between blocks, near their branches (not into a loop).
        if (!falls_through && next != 0 && !(BB(ia, next)->ext_attr & BBEXT_CHA_PATCH) &&
            !in_valid_loop(BB(ia, next))) {
            gen_bb_linkage(ia, 0);
            gen_guess_and_load_mb(ia);
        }
        check_onepass_room(ia);
    }
    return 0;
}
