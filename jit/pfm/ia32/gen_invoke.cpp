// Invocations of compiled code: receipt of the incoming arguments into their locals, the
// outgoing argument area of a call, the call itself and its result.
//
// Outgoing arguments follow the calling convention of gen_frame.cpp: the first argument copy
// of a call makes room for all of the callee's argument words below the frame (word i of n at
// [ESP + 4 * (n - 1 - i)]), every copy stores its word there, and the invocation loads the
// register words from the area, calls, and removes the area. Every register is written back
// and emptied before the call: the callee may change EAX, EDX and ECX, and nothing the block
// keeps in a register needs to live across the call in one.
#include "gen_invoke.h"

#include <cassert>
#include <cstddef>

#include "gen_driver.h"
#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_native_code.h"
#include "gen_throw.h"
#include "jit_bytecode.h"
#include "jit_regmgr.h"
#include "jit_resolve.h"
#include "jit_runtime.h"

namespace {

bool is_invoke(int opc) { return opc >= OPC_IINVOKE && opc <= OPC_VINVOKE; }

// The callee's argument words as the invocation records them.
int argument_words(CattrT ca) { return ca->u.h.idx2 & 0xFF; }

MethodBlock *resolved_callee(CattrT ca)
{
    if (Is_UnResolve(ca))
        return nullptr;
    return static_cast<MethodBlock *>(QUAD(ca).imm.ptr);
}

void move_sp(INSTATTR *ia, int delta)
{
    if (delta == 0)
        return;
    // The encoder keeps current_sp_offset (and the frame walker's table) with ESP.
    _gen_ARITHMETIC_xgr_i4(ia, delta < 0 ? gen_sub : gen_add, ESP, delta < 0 ? -delta : delta, 4);
}

// The invocation that the argument copy in `slot` belongs to: the next one in the block, with
// nothing but argument copies before it.
CattrT invocation_of(INSTATTR *ia, CattrT *slot)
{
    BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
    CattrT *end = bb->ca_table + bb->n_code;
    for (CattrT *p = slot + 1; p < end; p++) {
        if (Get_REMOVED(*p))
            continue;
        int opc = Get_OPC(*p);
        if (is_invoke(opc))
            return *p;
        if (opc != OPC_IARGCOPY && opc != OPC_AARGCOPY && opc != OPC_LARGCOPY)
            return nullptr;
    }
    return nullptr;
}

// The register an incoming argument word arrives in (EAX, EDX, ECX for the first three integer
// words), -1 for one passed in memory only.
int incoming_register_index(const OPINFO *arg)
{
    int ordinal = static_cast<int>(arg->data.offset);
    return ordinal >= 0 && ordinal < 3 ? ordinal : -1;
}

// Whether only argument receipts precede the quadruple in `slot` in its block: the argument
// registers still hold what the caller passed.
bool only_receipts_before(INSTATTR *ia, CattrT *slot)
{
    if (ia->BB_tbl_idx != ia->minfo->dfs_list[1])
        return false;
    BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
    for (CattrT *p = bb->ca_table; p < slot; p++) {
        if (Get_REMOVED(*p))
            continue;
        int opc = Get_OPC(*p);
        bool nop = opc == OPC_OTHER && Get_OTHERS_OP(*p) == OTHERS_OP_NOP;
        if (opc != OPC_IPARAM && opc != OPC_APARAM && opc != OPC_LPARAM && !nop)
            return false;
    }
    return true;
}

}  // namespace

void gen_localcopy(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *soperand)
{
    assert(is_op_local(toperand) && is_op_stack(soperand));
    int word = soperand->uoffset;
    if (toperand->data.offset == word)
        return;   // received in its own slot: the caller stored it there
    int r = incoming_register_index(soperand);
    if (r >= 0 && only_receipts_before(ia, slot) && _num_of_free_int_regs(ia, 1 << r) == 1) {
        _assoc_int_oprnd(ia, toperand, r, 0, 0);
        return;
    }
    OPINFO arg{};
    arg.otype = OPTYPE_LOCAL;
    arg.dtype = DATA_INT;
    arg.data.offset = word;
    gen_move_II(ia, toperand, &arg, 0);
}

void gen_argcopy(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *soperand)
{
    assert(is_op_stack(toperand));
    CattrT call = invocation_of(ia, slot);
    if (call == nullptr) {
        gen_give_up(ia, "argument copy apart from its invocation");
        return;
    }
    int n = argument_words(call);
    int word = toperand->uoffset;
    assert(word < n);
    if (!ia->spset) {
        gen_spset(ia, *slot);
        ia->spset = 1;
        move_sp(ia, -4 * n);
    }
    int32_t disp = 4 * (n - 1 - word);
    if (is_op_immediate(soperand)) {
        _gen_move_mm_i4(ia, ESP, 0, 0, disp, get_imm_int_op(soperand), 4);
        return;
    }
    int r = _get_rd_int_oprnd(ia, soperand, 0, -1);
    _gen_move_mem_gr(ia, ESP, 0, 0, disp, reg_num[r], 4, no_override);
    _free_int_reg(ia, r, 0, 0, 1);
    invalidate_if_lastuse(ia, soperand);
}

void gen_invoke(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *toperand_hi)
{
    if (gen_invoke_resolved_at_run_time(ia, slot, toperand, toperand_hi))
        return;
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    MethodBlock *callee = resolved_callee(ca);
    unsigned kind = Get_INVOKE_OP(ca);
    if (callee == nullptr)
        gen_give_up(ia, "unresolved invocation");
    else if (opc == OPC_FINVOKE || opc == OPC_DINVOKE)
        gen_give_up(ia, "invocation with a floating result");
    else if (kind >= INVOKE_OP_VIRTUAL)
        gen_give_up(ia, "virtual or interface invocation");
    bool is_static = (callee->member.access & ACC_STATIC) != 0;
    if (is_static && callee->member.clazz != ia->mb->member.clazz)
        gen_class_check_for_call(ia, slot, callee->member.clazz);
    int n = argument_words(ca);
    assert(n == callee->args_size && "argument words of the callee");
    if (n > 0 && !ia->spset)
        gen_give_up(ia, "invocation without its argument copies");
    _flush_int_regs(ia, 0x7F, 0, 1, 0, 0, ia->BB_tbl_idx);
    if (!is_static) {
        // A call of a constructor, a private or a superclass method on a null receiver
        // (argument word 0, the highest of the area) raises NullPointerException.
        gen_test_and_throw_exception(ia, JMP_EQ, CMP_MM_I4, 0, ESP, 4 * (n - 1), 4, EXCEPTION_NULL_POINTER, 0, 0);
    }
    gen_load_argument_registers(ia, callee);
    gen_call_method_entry(ia, callee);
    move_sp(ia, 4 * n);
    ia->spset = 0;
    if (opc != OPC_VINVOKE && !is_op_vacant(toperand))
        _assoc_int_oprnd(ia, toperand, 0, 0, 0);   // EAX
    if (opc == OPC_LINVOKE && toperand_hi != nullptr && !is_op_vacant(toperand_hi))
        _assoc_int_oprnd(ia, toperand_hi, 1, 0, 0);   // EDX
}

void gen_stack_limit_check(INSTATTR *ia)
{
    // push eax; eax = the execution environment (in front of the innermost registration
    // record); cmp esp, [eax + native_stack_limit]; pop eax; jb -> StackOverflowError. The
    // arguments in EAX, EDX and ECX stay as they are. Code made without throw-site records
    // (outside the emission driver) has no check.
    if (ia->md->throw_next == nullptr)
        return;
    _gen_push(ia, EAX);
    _gen_move_gr_fs(ia, EAX, 0);
    _gen_move_gr_mem(ia, EAX, EAX, 0, 0, -4, 4, no_override);
    _gen_ARITHMETIC_gr_xmm(ia, gen_cmp, ESP, EAX, 0, 0, static_cast<int32_t>(offsetof(ExecEnv, native_stack_limit)), 4);
    _gen_pop(ia, EAX);
    gen_test_and_throw_exception(ia, JMP_BL, CMP_NONE, 0, 0, 0, 4, EXCEPTION_STACK_OVERFLOW, 0, 0);
}
