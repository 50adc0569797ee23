// Code-generation driver: size pass, code memory, write pass and back-patching of one method;
// the walk over its blocks that hands every quadruple to its emitter; jumps between blocks.
//
// Locals stay cached in registers across blocks: each block expects the register state of the
// first edge that reached it, and every other edge is reconciled to it. An unconditional jump
// reconciles in place; a conditional branch goes through a linkage stub (the moves and a jump
// to the target) placed between blocks, at the target's head, or, for a loop's back edge,
// inline behind a short branch over the moves. A stub without moves is dropped and the branch
// goes straight to its target.
#include "gen_driver.h"
#include "gen_field.h"
#include "gen_typecheck.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "gen_cs_int.h"
#include "gen_conv_ops.h"
#include "gen_float_ops.h"
#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_memoperand.h"
#include "gen_invoke.h"
#include "gen_long_ops.h"
#include "gen_throw.h"
#include "gen_array_ops.h"
#include "gen_new.h"
#include "gen_mem_ops.h"
#include "gen_monitor.h"
#include "gen_native_code.h"
#include "gen_services.h"
#include "inst_sched.h"
#include "gen_switch.h"
#include "mi_arraycopy_md.h"
#include "jit_execenv.h"
#include "jit_frontend.h"
#include "jit_mem.h"
#include "jit_options.h"
#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_runtime.h"
#include "jit_quad.h"
#include "jit_resolve.h"
#include "jit_stack.h"
#include "jit_wmem.h"
#include "lumora_services.h"

gen_emitted_code gen_last_emitted;

// The size-pass length of the block being emitted (the encoder counts into it).
void bbattr_add_native_code_size(struct bbattribute *bb, uint32_t n) { bb->native_code_size += n; }

// The code from here on comes from the record's bytecode instruction (source lines of
// compiled frames, in the method of the record's Java frame), and runs in that frame; code of a
// method inlined without a frame record of its own and records without a position are left
// unnamed.
// While scheduling, instructions of neighbouring quadruples mix: the position goes with each
// instruction into the scheduler's window, which registers it where the instruction lands.
static void note_bytecode_position(INSTATTR *ia, CattrT ca)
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

namespace {

// Quadruple kinds under the names the code generator uses for them.
constexpr int OPC_IRENAME = OPC_EMOVE;        // a register takes a new name, no code
constexpr int OPC_PINDOWN = OPC_CSTORE;       // a value pinned to a local's frame slot

int onepass_codegen_inited = 0;
int onepass_codegen = 0;

// One-pass mode sizes the code memory by an estimate. The memory gets this reserve beyond the
// estimate, and the emission stops as soon as the estimate is passed, so that no quadruple's
// code (far shorter than the reserve) is ever written beyond the allocation.
constexpr uint32_t ONEPASS_RESERVE = 1024;
uint32_t onepass_limit = 0;

void check_onepass_room(INSTATTR *ia)
{
    if (!(ia->status & ONE_PASS_CODEGEN) || ia->pass != 2)
        return;
    uint32_t used = static_cast<uint32_t>(cs_code_end(ia) - ia->md->code_area_top);
    if (used > onepass_limit) {
        MethodBlock *mb = ia->mb;
        std::fprintf(stderr, "Code buffer is not enough at %s.%s%s. Allocated=%x, Needed=%x\n", "", mb->member.name,
                     mb->member.signature, onepass_limit, used);
        std::exit(-1);
    }
}

}  // namespace

bool gen_onepass_room(INSTATTR *ia, uint32_t bytes)
{
    if (!(ia->status & ONE_PASS_CODEGEN) || ia->pass != 2)
        return true;
    uint32_t used = static_cast<uint32_t>(cs_code_end(ia) - ia->md->code_area_top);
    return used + bytes <= onepass_limit + ONEPASS_RESERVE;
}

namespace {

CODEPTR placeholder() { return reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)); }

// The scheduling window: opened at a block's first quadruple, written out and closed where code
// must keep its place. Answers whether it was open.
bool close_window(INSTATTR *ia)
{
    if (is_no_scheduling(ia) || !is_CS_scope(ia))
        return false;
    ia->status &= ~IS_CS_SCOPE;
    ia->ccp = cs_bb_finalize(ia);
    return true;
}

void open_window(INSTATTR *ia)
{
    if (is_no_scheduling(ia) || is_CS_scope(ia))
        return;
    ia->status |= IS_CS_SCOPE;
    cs_bb_initialize(ia, ia->ccp);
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

BBattrT *BB(INSTATTR *ia, int b) { return ia->BB_tbl[b]; }

// The frame has a registration record, a try-region word and an exception-dispatch stub.
bool has_handlers(INSTATTR *ia) { return ia->minfo->n_exception_handler_entry > 0; }

int frame_size(INSTATTR *ia)
{
    MinfoT *m = ia->minfo;
    int size = getFrameSizeWithoutLocals(ia) + m->local_object_size + 4 * (m->nlocals - ia->mb->args_size);
    if (ia->pass == 2 || (ia->status & ONE_PASS_CODEGEN))
        size -= 4 * (m->nlocals - ia->n_spilled_locals);
    return size;
}

void set_sp_offset(INSTATTR *ia, int off)
{
    assert(off <= 4 && "current_sp_offset <= 4");
    if (ia->md->current_sp_offset == off)
        return;
    ia->md->current_sp_offset = static_cast<int16_t>(off);
    if (is_EMIT_GENINST(ia))
        update_sp_offset_table(ia, off);
}

BpatchT *next_record(INSTATTR *ia) { return ia->bpNext++; }

// The emission position: the size pass counts, the write pass writes.
uintptr_t code_pos(INSTATTR *ia)
{
    return ia->pass == 1 ? ia->native_code_size : reinterpret_cast<uintptr_t>(ia->ccp);
}

// Emits a jump whose displacement is patched later, into record bp.
void emit_patched_jump(INSTATTR *ia, BpatchT *bp, int cond)
{
    if (ia->pass == 1) {
        gen_jmp(ia, cond, placeholder());
        bp->relative_base = reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(ia->native_code_size));
    } else {
        if (bp->short_jmp)
            gen_jmp_short(ia, cond, placeholder());
        else
            gen_jmp(ia, cond, placeholder());
        bp->cp = bp->relative_base = ia->ccp;
    }
}

bool in_valid_loop(const BBattrT *bb)
{
    return (bb->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) == BBATTR_WITHIN_LOOP;
}

bool in_valid_innermost_loop(const BBattrT *bb)
{
    return in_valid_loop(bb) && (bb->attr & BBATTR_WITHIN_INNERMOST_LOOP) != 0;
}

// Cached locals that a path ending in a return does not read are forgotten, not written back.
void invalidate_for_return_path(INSTATTR *ia, int m)
{
    _invalidate_int_cache_regs(ia, used_int_cache_regs(ia, m));
    _invalidate_fp_cache_regs(ia, used_fp_cache_regs(ia, m));
}

// The registers brought into the state the target of an unconditional jump expects.
void reconcile_for_jump(INSTATTR *ia, int target, int curr_bb, int end_of_bb)
{
    int m = invalidate_target_bb(ia, target);
    if (m >= 0)
        invalidate_for_return_path(ia, m);
    if (curr_bb < ia->minfo->n_bb) {
        if (!in_valid_innermost_loop(BB(ia, curr_bb)) && in_valid_innermost_loop(BB(ia, target)))
            flush_cache_innermost_loop(ia, curr_bb, target);
        BB_reg_finalize(ia, curr_bb, target, end_of_bb);
    }
    BBattrT *t = BB(ia, target);
    t->sp_offset_initialized = 1;
    t->initial_sp_offset = ia->md->current_sp_offset;
}

// The jump itself, from a state the target expects.
void jump_to_block(INSTATTR *ia, int target)
{
    if (BB(ia, target)->attr & BBATTR_EMITTED) {
        gen_jmp(ia, JMP_UNCOND, ia->bb2code[target]);
        return;
    }
    BpatchT *bp = next_record(ia);
    bp->destbb = target;
    emit_patched_jump(ia, bp, JMP_UNCOND);
}

// Unconditional jump to a block (nothing when it falls through).
void jump_uncond(INSTATTR *ia, int target, int curr_bb, int next_bb, int end_of_bb)
{
    reconcile_for_jump(ia, target, curr_bb, end_of_bb);
    if (target == next_bb && end_of_bb)
        return;
    jump_to_block(ia, target);
}

// A conditional back edge to the aligned head of its own loop: a short branch with the negated
// condition over the moves that give the head its state, then the jump to the head.
bool inline_back_edge(INSTATTR *ia, int cond, int target, int curr_bb)
{
    BBattrT *cb = BB(ia, curr_bb), *tb = BB(ia, target);
    if ((ia->status & ONE_PASS_CODEGEN) || !(tb->attr & BBATTR_ALIGN_BLOCK) || !in_valid_loop(cb) ||
        !in_valid_loop(tb) || cb->loop_id != tb->loop_id || tb->nest_level < cb->nest_level)
        return false;
    int opc = Get_OPC(cb->ca_table[ia->codeattr_idx + ia->n_codeattr - 1]);
    if (opc == OPC_FCMP_BRANCH || opc == OPC_DCMP_BRANCH || opc == OPC_LCMP_BRANCH)
        return false;
    assert(((curr_bb == target) || (tb->attr & BBATTR_EMITTED)) &&
           "(curr_bb == target_bb) || is_BB_VISIT(BB_tbl[target_bb]->attr)");
    assert(ia->BB_link[curr_bb].reg_info == nullptr && "reg_info == 0");
    assert(tb->reg_info != nullptr && "REG_INFO(target_bb)");
    BpatchT *bp = next_record(ia);
    REGINFO *saved = save_register_info(ia);
    if (ia->pass == 1) {
        gen_jmp(ia, cond, placeholder());
        uintptr_t before = code_pos(ia);
        BB_change_register_info(ia, curr_bb, target, 0);
        bp->linkage_code = code_pos(ia) != before ? 1 : 0;
        if (bp->linkage_code)
            gen_jmp_short(ia, cond, placeholder());
        bp->relative_base = reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(ia->native_code_size));
    } else {
        CODEPTR skip = nullptr;
        if (bp->linkage_code) {
            gen_jmp_short(ia, reverse_jump_cond(cond), placeholder());
            skip = ia->ccp;
            BB_change_register_info(ia, curr_bb, target, 0);
            cond = JMP_UNCOND;
        }
        if (bp->short_jmp)
            gen_jmp_short(ia, cond, placeholder());
        else
            gen_jmp(ia, cond, placeholder());
        if (skip != nullptr) {
            assert(skip[-1] == static_cast<unsigned char>(JIT_PLACEHOLDER) && "the skip's placeholder");
            skip[-1] = static_cast<unsigned char>(ia->ccp - skip);
        }
        bp->cp = bp->relative_base = ia->ccp;
    }
    bp->destbb = target;
    restore_register_info(ia, saved);
    free_register_info(ia, saved);
    return true;
}

void jump_cond_edge(INSTATTR *ia, int cond, int target, int curr_bb);

// Conditional jump (the flags are set): through the source block's linkage stub, whose moves
// bring the registers into the state the target expects.
void jump_cond(INSTATTR *ia, int cond, int target, int curr_bb)
{
    BBattrT *t = BB(ia, target);
    assert((!t->sp_offset_initialized || t->initial_sp_offset == ia->md->current_sp_offset) &&
           "sp offset at the branch");
    if (!(ia->minfo->method_attrib & MATTR_NO_LIVEVAR))
        _exit_invalidate_dead_cache_regs(ia, 0);
    // A branch to a return path: the state at the branch is kept for the other successor.
    REGINFO *before_return_path = nullptr;
    int m = invalidate_target_bb(ia, target);
    if (m < 0) {
        _load_lazy_registers(ia, 0, 0);
    } else {
        before_return_path = save_register_info(ia);
        invalidate_for_return_path(ia, m);
    }
    BB_set_register_info(ia, curr_bb, target, 0);
    t->sp_offset_initialized = 1;
    t->initial_sp_offset = ia->md->current_sp_offset;
    jump_cond_edge(ia, cond, target, curr_bb);
    if (before_return_path != nullptr) {
        restore_register_info(ia, before_return_path);
        free_register_info(ia, before_return_path);
    }
}

// The conditional branch itself: inline back edge or through the linkage stub.
void jump_cond_edge(INSTATTR *ia, int cond, int target, int curr_bb)
{
    if (inline_back_edge(ia, cond, target, curr_bb))
        return;
    bblink &l = ia->BB_link[curr_bb];
    assert(l.reg_info == nullptr && "inst_attr->BB_link[curr_bb].reg_info == 0");
    l.reg_info = save_register_info(ia);
    l.target_bb = target;
    l.bpNext = ia->bpNext;
    l.bpNext1 = nullptr;
    ia->BB_link[target].src_bb = curr_bb;
    assert((!l.sp_offset_initialized || l.initial_sp_offset == ia->md->current_sp_offset) &&
           "the link's sp offset");
    l.sp_offset_initialized = 1;
    l.initial_sp_offset = ia->md->current_sp_offset;
    BpatchT *bp = next_record(ia);
    bp->destbb = ia->minfo->n_bb + curr_bb;
    emit_patched_jump(ia, bp, cond);
}

// The pending branch of src lands at dest's head: its moves go here, the branch comes here.
void gen_single_bb_linkage(INSTATTR *ia, int src_bb, int dest_bb, int delete_linkage)
{
    if (src_bb == 0)
        return;
    bblink &l = ia->BB_link[src_bb];
    if (l.sp_offset_initialized)
        set_sp_offset(ia, l.initial_sp_offset);
    if (l.reg_info != nullptr && l.target_bb == dest_bb) {
        if (ia->pass == 1)
            BB(ia, src_bb)->n_linkage_native_code = ia->native_code_size;
        ia->bb2code[ia->minfo->n_bb + src_bb] = ia->ccp;
        restore_register_info(ia, l.reg_info);
        free_register_info(ia, l.reg_info);
        l.reg_info = nullptr;
        BB_change_register_info(ia, src_bb, dest_bb, 1);
        if (delete_linkage) {
            if (l.bpNext != nullptr)
                l.bpNext->destbb = dest_bb;
            if (l.bpNext1 != nullptr)
                l.bpNext1->destbb = dest_bb;
        }
    }
    if (l.sp_offset_initialized) {
        BB(ia, dest_bb)->sp_offset_initialized = 1;
        BB(ia, dest_bb)->initial_sp_offset = ia->md->current_sp_offset;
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

// The exception dispatch of a frame with a registration record: the record's handler is
// this stub, three moves whose immediates the run time reads (frame-supplement table,
// number of try regions, committed-code record) and the jump to the common dispatch.
void gen_exception_dispatch_stub(INSTATTR *ia)
{
    MinfoT *m = ia->minfo;
    uint32_t sf = (m->method_attrib & 0x200u) ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m->sf_supplement_info)) : 0;
    _gen_move_gr_i4(ia, EAX, static_cast<int32_t>(sf));
    _gen_move_gr_i4(ia, EAX, m->n_try_region);
    _gen_move_gr_i4(ia, EAX, static_cast<int32_t>(reinterpret_cast<uintptr_t>(m->cc)));
    if (ia->pass == 2) {
        CODEPTR here = ia->ccp;
        std::memcpy(ia->md->exc_stub_slot, &here, 4);
        ia->md->exc_stub = here;
    }
    gen_jmp(ia, JMP_UNCOND, reinterpret_cast<CODEPTR>(_lumora_ExceptionHandler));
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

// A quadruple whose emitter is not built yet: the compilation is given up.
void not_built(INSTATTR *ia, int opc)
{
    char what[64];
    std::snprintf(what, sizeof what, "quadruple %d", opc);
    gen_give_up(ia, what);
}

// Emits the compare of a compare-and-branch quadruple; answers the branch condition.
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
        if (is_op_immediate(a) && !is_op_immediate(b)) {
            a = &s2;
            b = &s1;
            if (!(ca->attr & CATTR_UNRESOLVED))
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
        if (QUAD(ca).tag_opc2 & 0x200u) {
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

// One quadruple; false when the block cannot continue.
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
        gen_jsr(ia, &t, static_cast<int>(ca->e.ext_attr));
        break;
    }
    case OPC_FRETURN:
    case OPC_DRETURN: {
        set_foperand(ia, slot, &s1, src1_cattr(ca));   // the target is st(0)
        if (ia->hw_fp_stack_top != ia->hw_fp_stack_bottom)
            gen_give_up(ia, "x87 values held across quadruples");
        BB_reg_finalize(ia, b, -1, 0);
        gen_load_fp_top(ia, &s1, opc == OPC_DRETURN);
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
        if (type == T_INT)
            set_3ioperands(ia, slot, &t, &s1, nullptr);
        else
            t.otype = OPTYPE_VACANT;
        gen_ldctable(ia, type, type == T_INT ? &t : &t_hi, &t_hi, &s1, slot);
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
        if (QUAD(ca).tag_opc2 & 0x200u)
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

}  // namespace

// ---------------------------------------------------------------------------------------
// Conditions

int reverse_jump_cond(int cond)
{
    switch (cond) {
    case JMP_EQ: return JMP_NE;
    case JMP_NE: return JMP_EQ;
    case JMP_LT: return JMP_GE;
    case JMP_GE: return JMP_LT;
    case JMP_LE: return JMP_GT;
    case JMP_GT: return JMP_LE;
    case JMP_AB: return JMP_BE;
    case JMP_BE: return JMP_AB;
    case JMP_AE: return JMP_BL;
    case JMP_BL: return JMP_AE;
    case JMP_C: return JMP_NC;
    case JMP_NC: return JMP_C;
    case JMP_SIGN: return JMP_NSIGN;
    case JMP_NSIGN: return JMP_SIGN;
    case JMP_O: return JMP_NO;
    case JMP_NO: return JMP_O;
    }
    assert(0 && "0");
    return cond;
}

int reverse_jump_cond_for_operand(int cond)
{
    switch (cond) {
    case JMP_EQ:
    case JMP_NE: return cond;
    case JMP_LT: return JMP_GT;
    case JMP_GT: return JMP_LT;
    case JMP_LE: return JMP_GE;
    case JMP_GE: return JMP_LE;
    case JMP_AB: return JMP_BL;
    case JMP_BL: return JMP_AB;
    case JMP_AE: return JMP_BE;   // the swapped operands need the mirrored condition
    case JMP_BE: return JMP_AE;
    case JMP_O: return JMP_NO;
    case JMP_NO: return JMP_O;
    }
    assert(0 && "0");
    return cond;
}

int reverse_jump(INSTATTR *ia, int cond, int curr_bb, int next_bb)
{
    BBattrT *bb = BB(ia, curr_bb);
    CattrT q = bb->ca_table[ia->codeattr_idx_jmp];
    if (q->attr & CATTR_BRANCH_INVERTED)
        return cond;
    assert((JMP_UNCOND < cond) && (cond <= JMP_NSIGN) && "(JMP_UNCOND < cond) && (cond <= JMP_NSIGN)");
    assert(bb->fwd_entry[1] == next_bb && "BB_tbl[curr_bb]->fwd_entry[1] == next_bb");
    bb->fwd_entry[1] = bb->fwd_entry[0];
    bb->fwd_entry[0] = next_bb;
    if (bb->attr & BBATTR_PRIOR_JUMP_PATH) {
        bb->attr &= ~BBATTR_PRIOR_JUMP_PATH;
        bb->ext_attr |= BBEXT_PRIOR_FALL_PATH;
    } else if (bb->ext_attr & BBEXT_PRIOR_FALL_PATH) {
        bb->ext_attr &= ~BBEXT_PRIOR_FALL_PATH;
        bb->attr |= BBATTR_PRIOR_JUMP_PATH;
    }
    cond = reverse_jump_cond(cond);
    if (Get_OPC(q) == OPC_IOP2_BRANCH)
        q->u.h.idx2 = static_cast<uint16_t>(cond);
    else
        q->u.h.idx1 = static_cast<uint16_t>(cond);
    q->e.ext_attr = static_cast<uintptr_t>(bb->fwd_entry[1]);
    q->attr |= CATTR_BRANCH_INVERTED;
    return cond;
}

void gen_jmp_and_patch(INSTATTR *ia, int cond, int target_bb, int curr_bb, int next_bb, int end_of_bb)
{
    if (cond == JMP_UNCOND)
        jump_uncond(ia, target_bb, curr_bb, next_bb, end_of_bb);
    else
        jump_cond(ia, cond, target_bb, curr_bb);
}

void gen_jmp_to_block_linkage(INSTATTR *ia, int cond, int curr_bb)
{
    bblink &l = ia->BB_link[curr_bb];
    assert(l.reg_info != nullptr && l.bpNext1 == nullptr && "the block's branch went through its linkage");
    BpatchT *bp = next_record(ia);
    bp->destbb = ia->minfo->n_bb + curr_bb;
    emit_patched_jump(ia, bp, cond);
    l.bpNext1 = bp;
}

bool gen_switch_target_entry(INSTATTR *ia, int target_bb, int curr_bb)
{
    uintptr_t before = code_pos(ia);
    reconcile_for_jump(ia, target_bb, curr_bb, 1);
    if (code_pos(ia) == before)
        return false;
    jump_to_block(ia, target_bb);
    return true;
}

void gen_switch_and_patch(INSTATTR *ia, uintptr_t end, int target_bb, bool absolute)
{
    BpatchT *bp = next_record(ia);
    bp->destbb = target_bb;
    bp->short_jmp = 0;
    bp->linkage_code = 0;
    bp->cp = reinterpret_cast<CODEPTR>(end);
    // The displacement of a jump counts from its end; a slot takes the address itself.
    bp->relative_base = absolute ? bp->cp - 4 : bp->cp;
}

void gen_bb_linkage(INSTATTR *ia, int end_of_method)
{
    int n_bb = ia->minfo->n_bb;
    for (int i = 1; i <= n_bb - 2; i++) {
        bblink &l = ia->BB_link[i];
        if (l.reg_info == nullptr)
            continue;
        if (ia->pass == 1)
            BB(ia, i)->n_linkage_native_code = ia->native_code_size;
        int t = l.target_bb;
        BBattrT *tb = BB(ia, t);
        if (tb->attr & BBATTR_SWITCH_TARGET) {
            if (end_of_method) {
                free_register_info(ia, l.reg_info);
                l.reg_info = nullptr;
            }
            continue;
        }
        // A target with this single entry takes the moves at its head.
        if (!end_of_method && tb->n_bwd_entry == 1 && !(tb->attr & BBATTR_EMITTED))
            continue;
        REGINFO *at_branch = l.reg_info;
        l.reg_info = nullptr;
        restore_register_info(ia, at_branch);
        ia->bb2code[n_bb + i] = ia->ccp;
        assert(l.sp_offset_initialized && "the link's sp offset");
        set_sp_offset(ia, l.initial_sp_offset);
        assert(tb->reg_info != nullptr && "REG_INFO(target_bb)");
        uintptr_t before = code_pos(ia);
        BB_change_register_info(ia, i, t, 1);
        if (code_pos(ia) == before) {
            // No move needed: the branch goes straight to its target.
            if (l.bpNext != nullptr) {
                l.bpNext->destbb = t;
                if (l.bpNext1 != nullptr)
                    l.bpNext1->destbb = t;
            } else {
                ia->bb2code[n_bb + i] = nullptr;
            }
            free_register_info(ia, at_branch);
            continue;
        }
        gen_jmp_and_patch(ia, JMP_UNCOND, t, n_bb + i, -1, 1);
        check_onepass_room(ia);
        // Later branches to the same target from the same state share the stub. (Compared
        // with the state the stub starts from: its moves are right only for that state.)
        for (int j = i + 1; j <= n_bb - 2; j++) {
            bblink &lj = ia->BB_link[j];
            if (lj.reg_info == nullptr)
                continue;
            if (lj.target_bb != t || lj.initial_sp_offset != l.initial_sp_offset)
                break;
            REGINFO *now = save_register_info(ia);
            restore_register_info(ia, at_branch);
            int same = is_same_register_info(ia, lj.reg_info);
            restore_register_info(ia, now);
            free_register_info(ia, now);
            if (!same)
                break;
            free_register_info(ia, lj.reg_info);
            lj.reg_info = nullptr;
            ia->bb2code[n_bb + j] = ia->bb2code[n_bb + i];
            if (ia->pass == 1)
                BB(ia, j)->n_linkage_native_code = BB(ia, i)->n_linkage_native_code;
        }
        free_register_info(ia, at_branch);
    }
}

void gen_spset(INSTATTR *, CattrT) {}

void gen_low_stack_space_probe(INSTATTR *ia)
{
    // test byte [esp - 0x800], 0 in its 32-bit displacement form, never reordered.
    bool closed = false;
    if (is_CS_scope(ia) && !is_no_scheduling(ia)) {
        ia->status &= ~IS_CS_SCOPE;
        ia->ccp = cs_bb_finalize(ia);
        closed = true;
    }
    static const uint8_t probe[] = {0xF6, 0x84, 0x24, 0x00, 0xF8, 0xFF, 0xFF, 0x00};
    for (uint8_t byte : probe)
        _gen_addr1(ia, byte);
    if (closed) {
        ia->status |= IS_CS_SCOPE;
        cs_bb_initialize(ia, ia->ccp);
    }
}

void JITbackPatch0(INSTATTR *ia, BpatchT *bpBase)
{
    for (BpatchT *p = ia->bpNext - 1; p >= bpBase; p--) {
        int n_bb = ia->minfo->n_bb;
        intptr_t target = p->destbb < n_bb ? BB(ia, p->destbb)->n_native_code
                                           : BB(ia, p->destbb - n_bb)->n_linkage_native_code;
        intptr_t distance = target - reinterpret_cast<intptr_t>(p->relative_base);
        p->short_jmp = (distance >= -128 && distance <= 127) ? 1 : 0;
    }
}

void JITbackPatch(BpatchT *bpBase, BpatchT *bpNext, CODEPTR *bb2code)
{
    for (BpatchT *p = bpNext - 1; p >= bpBase; p--) {
        CODEPTR target = bb2code[p->destbb];
        assert(target != nullptr && "the destination block was emitted");
        intptr_t value = p->relative_base == p->cp ? target - p->relative_base : reinterpret_cast<intptr_t>(target);
        if (p->short_jmp) {
            assert(value >= -128 && value <= 127 && "IS_IMM8(tmp)");
            assert(p->cp[-1] == static_cast<unsigned char>(JIT_PLACEHOLDER) && "patch[-1] == (unsigned char)dummy_offs");
            p->cp[-1] = static_cast<unsigned char>(value);
        } else {
            uint32_t old;
            std::memcpy(&old, p->cp - 4, 4);
            assert(old == JIT_PLACEHOLDER && "((long *)patch)[-1] == dummy_offs");
            (void)old;
            int32_t v = static_cast<int32_t>(value);
            std::memcpy(p->cp - 4, &v, 4);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Transfer entry

// The head of the block through which the interpreter's frame enters the compiled code: the
// run time has built the whole frame (the body's stack pointer), the thread runs compiled code
// from here, and locals kept in a floating-point twin are refreshed from the slots the run time
// filled. Its goto then leads to the loop head.
static void gen_transfer_entry(INSTATTR *ia, BBattrT *bb)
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
    // Arguments that arrive in registers are taken into locals of their own by the first
    // block's receipts, which the transfer does not pass: their values go from the argument
    // slots (which the run time filled) into those locals.
    if (m->n_expand_locals_by_arg > 0 && m->n_dfs_list > 1) {
        BBattrT *first = BB(ia, m->dfs_list[1]);
        int word = 0;
        for (uint32_t k = 0; k < first->n_code && word < ia->mb->args_size; k++) {
            CattrT *slot = &first->ca_table[k];
            if (Get_REMOVED(*slot))
                continue;
            int opc = Get_OPC(*slot);
            if (opc != OPC_IPARAM && opc != OPC_APARAM && opc != OPC_LPARAM)
                break;
            OPINFO t{}, t_hi{};
            if (opc == OPC_LPARAM)
                set_loperand(ia, slot, &t, &t_hi, dest_cattr(*slot));
            else
                set_ioperand(ia, slot, &t, dest_cattr(*slot));
            auto copy = [&](int from, const OPINFO &to) {
                if (!is_op_local(&to))
                    return;
                _gen_move_gr_mem(ia, EAX, ESP, 0, 0, local_disp(ia, from), 4, no_override);
                _gen_move_mem_gr(ia, ESP, 0, 0, local_disp(ia, static_cast<int>(to.data.offset)), EAX, 4, no_override);
            };
            if (opc == OPC_LPARAM) {
                copy(word + 1, t);   // the low word lies in the second word's slot
                copy(word, t_hi);
                word += 2;
            } else {
                copy(word, t);
                word += 1;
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
static bool guard_block_end(INSTATTR *ia, int b, CattrT guard, int next)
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

int gen_rule_match(INSTATTR *ia, int32_t *dfs_list, int n_dfs, int fp_mode)
{
    (void)fp_mode;
    MinfoT *m = ia->minfo;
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
        init_search_reg(ia);
        // Entering a try region, or leaving one: the frame's try-region word follows, or,
        // without registration records, the code ranges of the regions.
        if (has_handlers(ia) && !jit_unwind_stack &&
            ((bb->attr & BBATTR_SET_TRY_REGION_NO) || (bb->ext_attr & BBEXT_TRANSFER_ENTRY_POINT)))
            gen_init_try_region(ia);
        if (has_handlers(ia) && jit_unwind_stack && ia->pass == 2)
            regist_try_region(m, ia->ccp, bb->try_region_no);

        register_cha_patch_list(ia, ia->BB_tbl, b);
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
            if (closed)
                open_window(ia);
            check_onepass_room(ia);
            if (!(m->method_attrib & 0x200000u))
                _TICK(ia, *slot, 3);
        }

        // Block end.
        x87_end_run(ia);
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

// ---------------------------------------------------------------------------------------
// Passes

int JITGenNativeCode_core(INSTATTR *ia, MinfoT *mip, int pass, CODEPTR *codebuf, int *GlueSize4Interpreter)
{
    ia->pass = static_cast<short>(pass);
    ia->BB_tbl_idx = 0;
    ia->native_code_size = 0;
    // Records of an earlier pass went with its pool.
    ia->cp2imf_list = ia->exc_cp2imf_list = nullptr;
    ia->md->jmp_patch_list = nullptr;
    ia->md->bcpos_list = nullptr;
    ia->md->bc_note = nullptr;
    for (int b = 0; b < mip->n_bb; b++) {
        BBattrT *bb = mip->bb_table[b];
        bb->attr &= ~BBATTR_EMITTED;
        bb->sp_offset_initialized = 0;
        bb->native_code_size = 0;
        bb->reg_info = nullptr;   // the entry states are found again in each pass
        ia->BB_link[b] = bblink{};
    }
    init_slow_sync(ia);
    init_cha_patch(ia);
    init_class_cache(mip);
    init_invokevirtualobject(mip);
    init_invoke_back_patch(mip);
    init_use_regs(ia);
    init_gen_datatable(mip);
    init_resolve_backpatch_anchor(mip);
    init_invalid_fop_exception(mip);
    adjust_method_entry_point(ia, ia->mb, *GlueSize4Interpreter);
    if (pass == 2)
        *codebuf = ia->ccp;
    ia->md->throw_next = static_cast<test_and_throw *>(mip->test_and_throw_anchor);
    if (has_handlers(ia)) {
        // Without registration records the run time finds a frame's handlers by the code
        // ranges of its try regions, recorded in the write pass.
        if (jit_unwind_stack && pass == 2) {
            init_try_region(mip);
            if (mip->compiled_catch_region == nullptr)
                gen_give_up(ia, "handlers without try regions");
        }
    }
    if (has_handlers(ia) && !jit_unwind_stack) {
        // A subroutine may lie in another try region than its call: the return point stores
        // its own region again when the subroutine returns.
        for (int b = 1; b < mip->n_bb - 1; b++) {
            BBattrT *bb = mip->bb_table[b];
            if (bb->n_code == 0 || Get_OPC(bb->ca_table[bb->n_code - 1]) != OPC_JSR || bb->n_fwd_entry < 1)
                continue;
            int r = bb->fwd_entry[0];
            if (r > 0 && r < mip->n_bb - 1)
                mip->bb_table[r]->attr |= BBATTR_SET_TRY_REGION_NO;
        }
    }
    initialize_reg_alloc(ia, nullptr);
    prepare_reg_alloc(ia);
    assert(mip->dfs_list[0] == 0 && "dfs_list[0] == 0");
    assert(mip->dfs_list[mip->n_dfs_list - 1] == mip->n_bb - 1 && "dfs_list[n_dfs-1] == (n_bb-1)");
    gen_method_prolog(ia, GlueSize4Interpreter);
    // Handlers, subroutine return points and transfer points take the body's stack pointer
    // from the frame size; the prolog must have made exactly that frame.
    if (ia->md->current_sp_offset != -frame_size(ia))
        gen_give_up(ia, "frame size");
    int first = mip->dfs_list[1];
    BB_reg_finalize(ia, 0, first, 1);
    BBattrT *fb = mip->bb_table[first];
    fb->sp_offset_initialized = 1;
    fb->initial_sp_offset = ia->md->current_sp_offset;
    if (gen_rule_match(ia, mip->dfs_list + 1, mip->n_dfs_list - 2, 0) != 0)
        return -1;
    for (int i = 0; i < mip->n_jsr_entry; i++) {
        jsrinformation *j = &mip->jsr_entry[i];
        if (gen_rule_match(ia, j->dfs_list, j->n_dfs_list, 0) != 0)
            return -1;
    }
    // Reconciliation stubs raise nothing: they belong to no try region.
    if (has_handlers(ia) && jit_unwind_stack && pass == 2)
        regist_try_region(mip, ia->ccp, -1);
    gen_bb_linkage(ia, 1);
    gen_call_rtlib_to_throw_exception(ia, 0, 0);
    gen_invoke_initial_target(mip, ia);
    gen_call_runtime_resolver(ia);
    gen_invalid_fop_recovery(ia);
    // The monitors' slow paths raise nothing themselves (a refused exit goes through a throw
    // site of its own, emitted next).
    if (has_handlers(ia) && jit_unwind_stack && pass == 2)
        regist_try_region(mip, ia->ccp, -1);
    gen_slow_sync_target(ia);
    gen_call_rtlib_in_class_cache_miss(ia);
    gen_call_rtlib_to_throw_exception(ia, 0, 0);
    ia->BB_tbl_idx = 0;
    if (has_handlers(ia) && !jit_unwind_stack)
        gen_exception_dispatch_stub(ia);
    // The last region (of a throw stub) ends before the trailer.
    if (has_handlers(ia) && jit_unwind_stack && pass == 2)
        regist_try_region(mip, ia->ccp, -1);
    gen_datatable(ia);
    gen_cha_patch(ia, pass == 2 ? ia->md->code_area_top : nullptr);
    // Trailer: 0xCCCCCCCC and the method block, 4-aligned.
    _make_code_align(ia, 0, 4);
    _gen_addr(ia, 0xCCCCCCCCu);
    _gen_addr(ia, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ia->mb)));
    return static_cast<int>(ia->native_code_size);
}

// What the frame walker reads about the method's code: stack-pointer offsets (with the
// bytecode positions) and the inlined-frame maps, given to the compile record.
static void emit_frame_tables(INSTATTR *ia, MinfoT *minfo, uint32_t length)
{
    create_sp_offset_info(ia, minfo, length);
    create_cp2imf_info(ia, minfo, length);
    create_exc_cp2imf_info(ia, minfo, length);
}

// Debug option "codegen": the bytes of each method's code on standard output, after a line
// naming the method, its code address and length, 32 bytes a line in hex.
static void dump_method_code(const MinfoT *minfo, const unsigned char *start, const unsigned char *end)
{
    const MethodBlock *mb = minfo->mb;
    std::printf("---- code {%s}{%s%s} %p %u\n", mb->member.clazz->name, mb->member.name, mb->member.signature,
                static_cast<const void *>(start), static_cast<unsigned>(end - start));
    for (const unsigned char *p = start; p < end; p++)
        std::printf((p - start) % 32 == 31 || p + 1 == end ? "%02x\n" : "%02x ", *p);
    std::fflush(stdout);
}

JIT_Result_type JITGenNativeCode_state(MinfoT *minfo)
{
    int n_bb = minfo->n_bb;
    // A block's branch, its end jump and its linkage code's jump; a long compare-and-branch
    // jumps to its linkage twice.
    int patch_size = 4 * n_bb + minfo->n_jmp_table;
    // Throw sites: a few per quadruple at most (null, bounds and store checks) and the entry's.
    int n_throw = 4 * minfo->n_code + 4;
    size_t total = sizeof(CODEPTR) * 2 * n_bb + sizeof(BpatchT) * patch_size + sizeof(bblink) * n_bb +
                   sizeof(local_spill_table) * (minfo->nlocals + 1) + sizeof(test_and_throw) * n_throw + 64;
    MEM_CTR_ID_T pool = jit_wmem_init(total, TRUE);
    if (pool == nullptr) {
        std::fprintf(stderr, "JIT GENCODE: Out of Memory (1)\n");
        return JIT_FAIL_RETURN;
    }
    auto *bb2code = static_cast<CODEPTR *>(jit_wmem_alloc(FALSE, pool, sizeof(CODEPTR) * 2 * n_bb));
    auto *bp = static_cast<BpatchT *>(jit_wmem_alloc(FALSE, pool, sizeof(BpatchT) * patch_size));
    auto *links = static_cast<bblink *>(jit_wmem_alloc(FALSE, pool, sizeof(bblink) * n_bb));
    auto *spill = static_cast<local_spill_table *>(
        jit_wmem_alloc(FALSE, pool, sizeof(local_spill_table) * (minfo->nlocals + 1)));
    auto *throws = static_cast<test_and_throw *>(jit_wmem_alloc(FALSE, pool, sizeof(test_and_throw) * n_throw));
    if (bb2code == nullptr || bp == nullptr || links == nullptr || spill == nullptr || throws == nullptr) {
        jit_wmem_free(pool);
        return JIT_FAIL_RETURN;
    }
    std::memset(bp, 0, sizeof(BpatchT) * patch_size);
    std::memset(bb2code, 0, sizeof(CODEPTR) * 2 * n_bb);
    std::memset(spill, 0, sizeof(local_spill_table) * (minfo->nlocals + 1));

    if (register_chapatch_info_to_patched_bb(minfo) != JIT_SUCCESS_RETURN) {
        jit_wmem_free(pool);
        return JIT_FAIL_RETURN;
    }
    INSTATTR ia{};
    instgenattribute_md md{};
    md.cha_patch_pool = pool;   // the patch-site records live as long as the emission
    alignas(16) unsigned char area16[16] = {};
    unsigned char scratch[20] = {};
    ia.md = &md;
    md.area16 = area16;
    ia.mb = minfo->mb;
    ia.minfo = minfo;
    ia.BB_tbl = minfo->bb_table;
    ia.bb2code = bb2code;
    ia.bpBase = ia.bpNext = bp;
    ia.BB_link = links;
    ia.local_spill_offset = spill;
    md.throw_next = throws;
    minfo->test_and_throw_anchor = throws;

    if (!onepass_codegen_inited) {
        onepass_codegen_inited = 1;
        onepass_codegen = std::getenv("LUMORA_ONEPASS_CODEGEN") != nullptr;
    }
    int glue = 0;
    uint32_t code_length;
    invokeinterf_ctrl interf_local[4]{};
    invokeinterf_ctrl *interf_base = nullptr;
    if (init_invokeinterface_before_1st_pass(&ia, &interf_base, interf_local) != 0) {
        jit_wmem_free(pool);
        return JIT_FAIL_RETURN;
    }
    if (onepass_codegen) {
        ia.status |= ONE_PASS_CODEGEN;
        code_length = 45u * static_cast<uint32_t>(minfo->n_code) + 256u;
        // A monitor's out-of-line slow path comes on top of its quadruple's share.
        for (int b = 0; b < n_bb; b++) {
            BBattrT *bb = minfo->bb_table[b];
            for (uint32_t k = 0; bb != nullptr && k < bb->n_code; k++) {
                int opc = Get_OPC(bb->ca_table[k]);
                if (opc == OPC_MONITOR || opc == OPC_SYNCENTER || opc == OPC_SYNCEXIT)
                    code_length += 96u;
                // So does a type check's class-cache miss stub.
                if (opc == OPC_CHECKCAST || opc == OPC_INSTANCEOF)
                    code_length += 192u;
            }
        }
        int a = minfo->mb->args_size < 3 ? minfo->mb->args_size : 3;
        glue = 3 * a + 25;
        // Interface calls have their stubs and guess cells beside the estimate.
        code_length += INTERFACE_STUB_RESERVE * static_cast<uint32_t>(minfo->n_invokeinterf);
        // Without a size pass nobody knows which callee-saved registers the body uses.
        md.used_regs = static_cast<uint8_t>(reg_bit[EBX] | reg_bit[ESI] | reg_bit[EDI] | reg_bit[EBP]);
    } else {
        ia.status |= IS_NO_SCHEDULING;
        ia.status &= ~IS_CS_SCOPE;
        ia.ccp = scratch + 4;
        minfo->estimate_code_size = 0;
        // What the emitters take during the size pass goes with a throwaway pool in place of
        // the method pool; what the write pass needs of the size pass lives in the emission
        // pool and the block records.
        MEM_CTR_ID_T method_pool = minfo->wsid;
        minfo->wsid = jit_wmem_init(0, FALSE);
        if (minfo->wsid == nullptr) {
            minfo->wsid = method_pool;
            std::fprintf(stderr, "JIT GENCODE: out of memory in pass1\n");
            jit_wmem_free(pool);
            return JIT_FAIL_RETURN;
        }
        int rc = JITGenNativeCode_core(&ia, minfo, 1, nullptr, &glue);
        jit_wmem_free(minfo->wsid);
        minfo->wsid = method_pool;
        ia.curr_int_reg = ia.curr_fp_reg = nullptr;
        if (rc < 0) {
            jit_wmem_free(pool);
            return JIT_FAIL_RETURN;
        }
        code_length = static_cast<uint32_t>(rc) + minfo->estimate_code_size;
        JITbackPatch0(&ia, bp);
    }
    minfo->estimate_code_size = code_length;
    squeeze_local_variable_index(&ia);
    assert(minfo->nlocals >= ia.n_spilled_locals && "n_locals >= N_SPILLED_LOCALS");
    // The write pass is scheduled unless the compile request says otherwise (on processors
    // before the pairing ones, only when asked for). A compilation without a request record
    // keeps the order of emission.
    bool schedule;
    if (lumora_processor_type >= 3)
        schedule = minfo->_crinfo != nullptr && !cr_option(minfo->_crinfo, "NSCHEDULE");
    else
        schedule = optionsSet.compile && queryOption("SCHEDULE");
    ia.status &= ~IS_CS_SCOPE;
    if (schedule) {
        ia.status &= ~IS_NO_SCHEDULING;
        if (cs_method_initialize(&ia) != 0) {
            jit_wmem_free(pool);
            return JIT_FAIL_RETURN;
        }
    } else {
        ia.status |= IS_NO_SCHEDULING;
    }

    void *mem = nullptr;
    onepass_limit = code_length;
    jit_code_mem_alloc(&mem, &minfo->m_block_list, onepass_codegen ? code_length + ONEPASS_RESERVE : code_length);
    if (mem == nullptr) {
        std::fprintf(stderr, "JIT GENCODE: Out of Memory (3)\n");
        jit_wmem_free(pool);
        return JIT_FAIL_RETURN;
    }
    CODEPTR mem_top = static_cast<CODEPTR>(mem);
    ia.ccp = mem_top;
    md.code_area_top = mem_top;
    minfo->codebuf_memtop = mem_top;
    md.sp_table_list = nullptr;
    ia.bpNext = bp;
    init_invokeinterface_before_2nd_pass(&ia, &interf_base);
    CODEPTR codebuf = nullptr;
    if (JITGenNativeCode_core(&ia, minfo, 2, &codebuf, &glue) < 0) {
        jit_wmem_free(pool);
        return JIT_FAIL_RETURN;
    }
    CODEPTR cp = ia.ccp;
    assert(!is_CS_scope(&ia) && "the scheduling window is closed after the method");
    if (schedule)
        cs_method_finalize(&ia);
    size_t length = static_cast<size_t>(cp - mem_top);
    emit_frame_tables(&ia, minfo, static_cast<uint32_t>(length));
    for (BpatchT *p = bp; p < ia.bpNext; p++) {
        if (bb2code[p->destbb] == nullptr) {
            // A jump into a block that was never emitted: no code rather than a wild jump.
            jit_wmem_free(pool);
            return JIT_FAIL_RETURN;
        }
    }
    // Every handler must have been emitted: a catcher without code would send the exception
    // to a wild address.
    CatchFrameJIT *cf = minfo->exception_handler_table;
    for (int i = 0; cf != nullptr && i < minfo->n_exception_handler_entry; i++) {
        if (cf[i].handler_pc >= n_bb || bb2code[cf[i].handler_pc] == nullptr) {
            jit_wmem_free(pool);
            return JIT_FAIL_RETURN;
        }
    }
    JITbackPatch(bp, ia.bpNext, bb2code);
    if (length > code_length) {
        std::fprintf(stderr, "Code buffer is not enough at %s.%s%s. Allocated=%x, Needed=%x\n",
                     "", minfo->mb->member.name, minfo->mb->member.signature,
                     code_length, static_cast<unsigned>(length));
        std::exit(-1);
    }
    if (optionsSet.debug && queryOption("codegen"))
        dump_method_code(minfo, mem_top, cp);
    gen_last_emitted.code_start = mem_top;
    gen_last_emitted.code_end = cp;
    gen_last_emitted.body = codebuf;
    gen_last_emitted.entry = codebuf + glue + 10;
    // The body's stack pointer relative to the end of the frame's registration record, where
    // the exception dispatch puts ESP before entering a handler.
    gen_last_emitted.init_spo = -frame_size(&ia);
    if (lumora_EE != nullptr && lumora_EE() != nullptr) {
        if (jit_ee_tmp_ext_t *rec = jit_tmp_ext(lumora_EE())) {
            rec->code_start = mem_top;
            rec->code_end = cp;
            rec->mb_compcode = gen_last_emitted.entry;
            rec->mb_invoker = jit_invokeCompiledEntryMethod;
            rec->init_spo = gen_last_emitted.init_spo;
        }
    }
    if (minfo->method_attrib & MATTR_TRANSFER_POINT)
        set_rmmi_info(&ia);
    jit_code_mem_partial_free(mem_top, cp);
    if (minfo->n_exception_handler_entry > 0 && cf != nullptr) {
        JITsetCatchFrame(minfo, reinterpret_cast<void **>(bb2code));
        // The run-time catch lookup finds the tables through the method's first entry of the
        // virtual machine's exception table.
        MethodBlock *mb = minfo->mb;
        if (mb->exception_table != nullptr && mb->exception_table_length > 0)
            mb->exception_table[0].compiled_CatchFrame = cf[0].compiled_CatchFrame;
    }
    minfo->test_and_throw_anchor = nullptr;
    jit_wmem_free(pool);
    return JIT_SUCCESS_RETURN;
}
