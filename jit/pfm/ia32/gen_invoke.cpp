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
#include <cstdio>
#include <cstring>

#include "gen_conv_ops.h"
#include "gen_cs_int.h"
#include "gen_driver.h"
#include "gen_float_ops.h"
#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_mem_ops.h"
#include "gen_native_code.h"
#include "gen_throw.h"
#include "jit_hist.h"
#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_regmgr.h"
#include "jit_resolve.h"
#include "jit_runtime.h"
#include "jit_wmem.h"
#include "x87_stack.h"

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
        if (opc != OPC_IARGCOPY && opc != OPC_AARGCOPY && opc != OPC_LARGCOPY && opc != OPC_FARGCOPY &&
            opc != OPC_DARGCOPY)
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
        if (opc != OPC_IPARAM && opc != OPC_APARAM && opc != OPC_LPARAM && opc != OPC_FPARAM && opc != OPC_DPARAM &&
            !nop)
            return false;
    }
    return true;
}

// Register-manager bits.
constexpr int ARG_REGS = 0x07;      // EAX, EDX, ECX
constexpr int SAVED_REGS = 0x78;    // EBX, EBP, ESI, EDI
inline int rbit(int idx) { return 1 << idx; }

bool is_exception_free(CattrT ca) { return (QUAD(ca).tag_opc & TAG_OPC_EXCEPTION_FREE) == TAG_OPC_EXCEPTION_FREE; }

// An operand-stack value lives in a register only: one the register manager no longer holds
// is lost, and the method cannot be compiled.
void require_held(INSTATTR *ia, OPINFO *op)
{
    if (is_op_stack(op) && query_int_oprnd(ia, op) < 0)
        gen_give_up(ia, "operand-stack value not in a register");
}

// The register bits of the argument words that the call of callee passes in registers.
int argument_register_bits(MethodBlock *callee)
{
    uint8_t regs[256];
    int n = jit_regcall_args(callee->member.signature, (callee->member.access & ACC_STATIC) ? FALSE : TRUE, regs, 256);
    int bits = 0;
    for (int i = 0; i < n; i++)
        if (regs[i] != 0)
            bits |= rbit(reg_index[regs[i]]);
    return bits;
}

// A register for a value that must survive the argument loads and reach the call: one of the
// operand's colour outside the argument registers of the call, else a callee-saved one.
int call_register_mask(const OPINFO *op, MethodBlock *callee)
{
    int colour = op->dunit != nullptr ? (op->dunit->color & 0x7F) : 0;
    int mask = colour & ~argument_register_bits(callee) & 0x7F;
    return mask != 0 ? mask : SAVED_REGS;
}

// A short conditional jump over the code that follows; patch_short_jump lands it here.
CODEPTR short_jump_over(INSTATTR *ia, int cond)
{
    gen_jmp_short(ia, cond, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)));
    return ia->pass == 2 ? ia->ccp : nullptr;
}

void patch_short_jump(INSTATTR *ia, CODEPTR after_jump)
{
    if (after_jump == nullptr)
        return;
    assert(after_jump[-1] == static_cast<unsigned char>(JIT_PLACEHOLDER) && "the short jump's placeholder");
    ptrdiff_t d = ia->ccp - after_jump;
    assert(d >= 0 && d < 128 && "short jump in reach");
    after_jump[-1] = static_cast<unsigned char>(d);
}

// The call through the method block in register `mb_reg` (register-manager index) with the
// arguments in their slots: the register words are loaded and the block's entry is called.
void call_through_method_block(INSTATTR *ia, MethodBlock *callee, int mb_reg)
{
    gen_load_argument_registers(ia, callee);
    _gen_call_indirect(ia, reg_num[mb_reg], static_cast<int32_t>(offsetof(MethodBlock, xe.jit_data.CompiledCode)));
}

// A virtual call: the method block of the receiver's class, loaded by the quadruples before
// the call, is in `mb_op`.
void invoke_virtual(INSTATTR *ia, MethodBlock *callee, OPINFO *mb_op, bool may_bind)
{
    require_held(ia, mb_op);
    int r = _set_rd_int_oprnd(ia, mb_op, call_register_mask(mb_op, callee), ARG_REGS, 0);
    _flush_int_regs(ia, 0x7F & ~rbit(r), 0, 1, 0, 0, ia->BB_tbl_idx);
    // With the class-hierarchy database on, a slot that one loaded method fills for every
    // receiver is called directly, at a site that loading an overriding class patches.
    ClassClass *recv_cb = callee->member.clazz;
    MethodBlock *bound = may_bind ? cha_direct_bind_target(ia, recv_cb, callee) : nullptr;
    if (bound != nullptr) {
        gen_load_argument_registers(ia, callee);
        gen_direct_bound_call(ia, recv_cb, callee, bound, reg_num[r]);
    } else {
        call_through_method_block(ia, callee, r);
    }
    _free_int_reg(ia, r, 1, rbit(r), 0);
}

// A virtual call of a method of the root class: `mt_op` holds the receiver's first word, its
// method table, unless the receiver is an array, whose calls reach the root class's method.
void invoke_virtual_object(INSTATTR *ia, MethodBlock *callee, OPINFO *mt_op, int n)
{
    require_held(ia, mt_op);
    int r = _set_rd_int_oprnd(ia, mt_op, call_register_mask(mt_op, callee), ARG_REGS, 0);
    _flush_int_regs(ia, 0x7F & ~rbit(r), 0, 1, 0, 0, ia->BB_tbl_idx);
    int w = _alloc_int_reg(ia, SAVED_REGS & ~rbit(r), ARG_REGS);
    int wr = reg_num[w];
    _gen_move_gr_mem(ia, wr, ESP, 0, 0, 4 * (n - 1), 4, no_override);   // the receiver
    _gen_ARITHMETIC_xmm_i4(ia, gen_test, wr, 0, 0, static_cast<int32_t>(offsetof(HObject, lockword)),
                           static_cast<int32_t>(OBJ_FLAG_ARRAY), 4);
    _gen_move_gr_i4(ia, wr, static_cast<int32_t>(reinterpret_cast<uintptr_t>(callee)));   // keeps the flags
    CODEPTR over = short_jump_over(ia, JMP_NE);
    _gen_move_gr_mem(ia, wr, reg_num[r], 0, 0, 4 * static_cast<int32_t>(callee->member.offset) + 4, 4, no_override);
    patch_short_jump(ia, over);
    _free_int_reg(ia, r, 1, rbit(r), 0);
    call_through_method_block(ia, callee, w);
    _free_int_reg(ia, w, 0, 0, 1);
}

// A placeholder for a field that the site's stub fills in the write pass (it keeps every
// field at its full width in both passes).
constexpr uint32_t FIELD_PLACEHOLDER = 0xCAFEBABEu;

CODEPTR field_behind(INSTATTR *ia) { return ia->pass == 2 ? ia->ccp - 4 : nullptr; }

// The next interface-call record of the method (null, and the compilation given up, when the
// method has more interface calls than records).
invokeinterf_ctrl *new_interface_record(INSTATTR *ia)
{
    instgenattribute_md *md = ia->md;
    invokeinterf_ctrl *limit = nullptr;
    if (md->interf_base != nullptr) {
        int n = ia->minfo->n_invokeinterf;
        limit = md->interf_base + (n <= 4 ? 4 : n);
    }
    if (md->interf_next == nullptr || md->interf_next >= limit) {
        gen_give_up(ia, "more interface calls than interface-call records");
        return nullptr;
    }
    invokeinterf_ctrl *rec = md->interf_next++;
    *rec = invokeinterf_ctrl{};
    return rec;
}

// An interface call. The site expects the method table that its guess cell holds and calls
// the block beside it; any other receiver (and the first one) takes the site's out-of-line
// stub (gen_guess_and_load_mb), which asks the run time for the receiver's implementation and
// comes back with it:
//
//         mov  r, [esp + receiver]
//         test dword [r + 4], ARRAY      ; a null receiver faults here: NullPointerException
//         jne  stub                      ; an array never takes the guess
//         mov  r, [r]                    ; its method table
//         cmp  r, [cell]
//         jne  stub
//         mov  r, [cell + 4]
//   back: (argument registers) call [r + CompiledCode]
void invoke_interface_dispatched(INSTATTR *ia, MethodBlock *callee, int n)
{
    _flush_int_regs(ia, 0x7F, 0, 1, 0, 0, ia->BB_tbl_idx);
    invokeinterf_ctrl *rec = new_interface_record(ia);
    if (rec == nullptr)
        return;
    int w = _alloc_int_reg(ia, SAVED_REGS, ARG_REGS);
    int wr = reg_num[w];
    rec->callee = callee;
    rec->receiver_disp = 4 * (n - 1);
    rec->reg = static_cast<uint8_t>(wr);
    rec->sp_offset = ia->md->current_sp_offset;
    rec->bc_position = current_site_position(ia);
    rec->try_region = current_site_try_region(ia);
    rec->inlined_frame = inlined_frame_of_code(ia->minfo, current_site_code(ia));
    _gen_move_gr_mem(ia, wr, ESP, 0, 0, rec->receiver_disp, 4, no_override);
    if (ia->pass == 2)
        jit_register_exception_site(ia->ccp);
    _gen_ARITHMETIC_xmm_i4(ia, gen_test, wr, 0, 0, static_cast<int32_t>(offsetof(HObject, lockword)),
                           static_cast<int32_t>(OBJ_FLAG_ARRAY), 4);
    _gen_jmpcc(ia, JMP_NE, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)), JMP_FORCE_LONG);
    rec->array_jump = field_behind(ia);
    _gen_move_gr_mem(ia, wr, wr, 0, 0, 0, 4, no_override);
    _gen_ARITHMETIC_gr_xmm(ia, gen_cmp, wr, 0, 0, 0, static_cast<int32_t>(FIELD_PLACEHOLDER), 4);
    rec->cmp_field = field_behind(ia);
    _gen_jmpcc(ia, JMP_NE, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)), JMP_FORCE_LONG);
    rec->miss_jump = field_behind(ia);
    _gen_move_gr_mem(ia, wr, 0, 0, 0, static_cast<int32_t>(FIELD_PLACEHOLDER), 4, no_override);
    rec->load_field = field_behind(ia);
    rec->back = ia->pass == 2 ? ia->ccp : nullptr;
    call_through_method_block(ia, callee, w);
    _free_int_reg(ia, w, 0, 0, 1);
}

// An interface call. With the class-hierarchy database on, an interface that one loaded class
// implements has its method called directly in that class, at a site that loading a second
// implementor (or a class that overrides the implementation) patches; the dispatched call lies
// behind the site. A receiver of another class (the verifier lets one whose class does not
// implement the interface reach the call) takes the dispatched call, which raises the error:
//
//         mov  r, [esp + receiver]
//         mov  r, [r]                    ; a null receiver faults here: NullPointerException
//         (argument registers)
//         cmp  r, <the implementation's class's method table>
//         jne  general
//   site: call [&implementation->CompiledCode]
//         jmp  done
//         (patch record)
//   general: the dispatched call above
//   done:
void invoke_interface(INSTATTR *ia, MethodBlock *callee, int n, bool may_bind)
{
    MethodBlock *bound = may_bind ? cha_direct_bind_interface_target(ia, callee) : nullptr;
    if (bound == nullptr) {
        invoke_interface_dispatched(ia, callee, n);
        return;
    }
    _flush_int_regs(ia, 0x7F, 0, 1, 0, 0, ia->BB_tbl_idx);
    int w = _alloc_int_reg(ia, SAVED_REGS, ARG_REGS);
    int wr = reg_num[w];
    _gen_move_gr_mem(ia, wr, ESP, 0, 0, 4 * (n - 1), 4, no_override);
    if (ia->pass == 2)
        jit_register_exception_site(ia->ccp);
    _gen_move_gr_mem(ia, wr, wr, 0, 0, 0, 4, no_override);
    gen_load_argument_registers(ia, callee);   // the argument registers only: r keeps the table
    direct_bound_site s;
    open_direct_bound_interface_site(ia, bound, wr, &s);
    _free_int_reg(ia, w, 0, 0, 1);
    invoke_interface_dispatched(ia, callee, n);
    close_direct_bound_site(ia, &s, nullptr, callee, bound, true);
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

// The ESP displacement of outgoing argument word `word` of the invocation that the copy in
// `slot` belongs to; the first copy of a call makes the argument area. -1 when the copy has no
// invocation (the compilation is given up).
static int32_t argument_slot(INSTATTR *ia, CattrT *slot, int word)
{
    CattrT call = invocation_of(ia, slot);
    if (call == nullptr) {
        gen_give_up(ia, "argument copy apart from its invocation");
        return -1;
    }
    int n = argument_words(call);
    assert(word < n);
    if (!ia->spset) {
        gen_spset(ia, *slot);
        ia->spset = 1;
        move_sp(ia, -4 * n);
    }
    return 4 * (n - 1 - word);
}

void gen_argcopy(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *soperand)
{
    assert(is_op_stack(toperand));
    int32_t disp = argument_slot(ia, slot, toperand->uoffset);
    if (disp < 0)
        return;
    if (is_op_immediate(soperand)) {
        _gen_move_mm_i4(ia, ESP, 0, 0, disp, get_imm_int_op(soperand), 4);
        return;
    }
    int r = _get_rd_int_oprnd(ia, soperand, 0, -1);
    _gen_move_mem_gr(ia, ESP, 0, 0, disp, reg_num[r], 4, no_override);
    _free_int_reg(ia, r, 0, 0, 1);
    invalidate_if_lastuse(ia, soperand);
}

void gen_fp_localcopy(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *soperand)
{
    (void)slot;
    assert(is_op_local(toperand) && is_op_stack(soperand));
    int is_double = toperand->dtype == DATA_DOUBLE;
    int word = soperand->uoffset;
    int t = static_cast<int>(toperand->data.offset);
    if (t == word)
        return;   // received in its own slot: the caller stored it there
    // Argument word i is addressed as local i. The integer argument registers may still hold
    // arguments that later receipts take over: the copy goes through another register.
    int32_t from = fp_local_disp(ia, word, is_double);
    forget_int_copies(ia, t, is_double);
    int32_t to = fp_local_disp(ia, t, is_double);
    gen_copy_fp_words(ia, to, local_write_class(ia), from, MEMCLASS_LOCAL_READ, is_double ? 2 : 1,
                      0x7F & ~bit_int_regpass);
}

void gen_fp_argcopy(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *soperand)
{
    assert(is_op_stack(toperand));
    int is_double = toperand->dtype == DATA_DOUBLE;
    // A double's words are numbered high word first: the value lies in natural order at the
    // slot of its second word.
    int32_t disp = argument_slot(ia, slot, toperand->uoffset + (is_double ? 1 : 0));
    if (disp < 0)
        return;
    if (is_op_local(soperand) && source_width(soperand) != is_double) {
        // A float handed to a double argument in place of its widening: through the x87 stack
        // (exact).
        bool closed = close_fp_scope(ia);
        x87_make_room(ia, 1, soperand, nullptr);
        x87_push_value(ia, soperand, source_width(soperand));
        if (is_double)
            gen_move_mm_fr8(ia, ESP, REG_NONE, 0, disp, ia->hw_fp_stack_top - 1, MEMCLASS_STACK_WRITE, 1);
        else
            gen_move_mm_fr(ia, ESP, REG_NONE, 0, disp, ia->hw_fp_stack_top - 1, MEMCLASS_STACK_WRITE, 1);
        x87_drop_top(ia);
        reopen_fp_scope(ia, closed);
    } else if (is_op_local(soperand)) {
        int32_t from = fp_local_disp(ia, static_cast<int>(soperand->data.offset), is_double);
        gen_copy_fp_words(ia, disp, MEMCLASS_STACK_WRITE, from, MEMCLASS_LOCAL_READ, is_double ? 2 : 1, 0x7F);
    } else if (is_op_immediate(soperand)) {
        gen_store_fp_constant(ia, soperand, is_double, disp, MEMCLASS_STACK_WRITE);
    } else {
        gen_give_up(ia, "a floating argument of this kind");
    }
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
    bool is_virtual = kind >= INVOKE_OP_VIRTUAL && kind <= INVOKE_OP_VIRTUALOBJECT_QUICK;
    bool is_interface = kind == INVOKE_OP_INTERFACE || kind == INVOKE_OP_INTERFACE_QUICK;
    // An interface's method numbers count within the interface, not in a method table.
    if (is_virtual && (callee->member.offset == 0 || (callee->member.clazz->access & ACC_INTERFACE)))
        gen_give_up(ia, "virtual invocation without a method-table slot");
    bool is_static = (callee->member.access & ACC_STATIC) != 0;
    if (is_static && callee->member.clazz != ia->mb->member.clazz)
        gen_class_check_for_call(ia, slot, callee->member.clazz);
    int n = argument_words(ca);
    assert(n == callee->args_size && "argument words of the callee");
    if (n > 0 && !ia->spset)
        gen_give_up(ia, "invocation without its argument copies");
    if (!x87_empty(ia))
        gen_give_up(ia, "x87 values held across a call");
    if (is_virtual || is_interface) {
        if (n == 0)
            gen_give_up(ia, "virtual invocation without a receiver");
        // The dispatched call of a guard's slow path is reached once the guard's assumption is
        // broken: bound directly, its site would be a second record of that assumption.
        bool may_bind = !(ca->attr & CATTR_SLOW_PATH_CALL);
        if (is_virtual) {
            // The method block (or, for methods of the root class, the method table) that
            // the quadruples before the call loaded from the receiver.
            OPINFO loaded[1]{};
            set_operand_list(ia, slot, loaded, 1);
            if (!(is_op_stack(&loaded[0]) || is_op_local(&loaded[0])) || !is_op_int_kind(&loaded[0]))
                gen_give_up(ia, "virtual invocation without its method block");
            if (kind == INVOKE_OP_VIRTUALOBJECT_QUICK)
                invoke_virtual_object(ia, callee, &loaded[0], n);
            else
                invoke_virtual(ia, callee, &loaded[0], may_bind);
        } else {
            invoke_interface(ia, callee, n, may_bind);
        }
    } else {
        _flush_int_regs(ia, 0x7F, 0, 1, 0, 0, ia->BB_tbl_idx);
        if (!is_static) {
            // A call of a constructor, a private or a superclass method on a null receiver
            // (argument word 0, the highest of the area) raises NullPointerException.
            gen_test_and_throw_exception(ia, JMP_EQ, CMP_MM_I4, 0, ESP, 4 * (n - 1), 4, EXCEPTION_NULL_POINTER, 0, 0);
        }
        gen_load_argument_registers(ia, callee);
        gen_call_method_entry(ia, callee);
    }
    move_sp(ia, 4 * n);
    ia->spset = 0;
    set_return_register(ia, opc, toperand, toperand_hi);
}

void set_return_register(INSTATTR *ia, int opc, OPINFO *toperand, OPINFO *toperand_hi)
{
    if ((opc == OPC_IINVOKE || opc == OPC_AINVOKE || opc == OPC_LINVOKE) && !is_op_vacant(toperand))
        _assoc_int_oprnd(ia, toperand, 0, 0, 0);   // EAX
    if (opc == OPC_LINVOKE && toperand_hi != nullptr && !is_op_vacant(toperand_hi))
        _assoc_int_oprnd(ia, toperand_hi, 1, 0, 0);   // EDX
    if (opc == OPC_FINVOKE || opc == OPC_DINVOKE) {
        // The result is in st(0): stored into its local, or dropped.
        int treg = x87_push_claimed(ia, opc == OPC_DINVOKE);
        gen_store_fp_top(ia, toperand, treg, opc == OPC_DINVOKE);
    }
}

// ---------------------------------------------------------------------------------------
// Method tables and method blocks

MEMOP_REGS *getregs_methodtable(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *soperand, OPINFO *dummy, CattrT cattr,
                                int reg_bit, int esc_bit)
{
    assert((is_op_local(soperand) || is_op_stack(soperand)) && "is_op_local(soperand)");
    assert((dummy == nullptr || is_op_vacant(dummy)) && "(dummy == NULL) || is_op_vacant(dummy)");
    require_held(ia, soperand);
    int r = _set_rd_int_oprnd(ia, soperand, reg_bit, esc_bit, 0);
    *memop = MEMOP_REGS{};
    memop->breg = reg_num[r];
    memop->ireg = 0;
    memop->scale = 0;
    memop->offset = 0;
    memop->size = 4;
    memop->mem_class = MEMCLASS_CONST_READ | (is_exception_free(cattr) ? 0 : 0x400000);
    memop->opm_type = 'M';
    memop->u.m.cattr = cattr;
    memop->u.m.src1op = *soperand;
    memop->u.m.src2op.otype = OPTYPE_VACANT;
    memop->u.m.src2op.data.offset = -1;
    return memop;
}

MEMOP_REGS *getregs_methodblock(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *soperand1, OPINFO *soperand2,
                                CattrT cattr, int reg_bit, int esc_bit)
{
    assert((is_op_local(soperand1) || is_op_stack(soperand1)) && "is_op_local(soperand1)");
    assert(is_op_immediate(soperand2) && "is_op_immediate(soperand2)");
    require_held(ia, soperand1);
    int r = _set_rd_int_oprnd(ia, soperand1, reg_bit, esc_bit, 0);
    *memop = MEMOP_REGS{};
    memop->breg = reg_num[r];
    memop->offset = 4 * get_imm_int_op(soperand2) + 4;
    memop->size = 4;
    memop->mem_class = MEMCLASS_CONST_READ;
    memop->opm_type = 'M';
    memop->u.m.cattr = cattr;
    memop->u.m.src1op = *soperand1;
    memop->u.m.src2op = *soperand2;
    return memop;
}

// A load into the very local it reads (slot colouring makes such loads): the source's last use
// must not drop the result the destination now holds.
static bool same_local(const OPINFO *a, const OPINFO *b)
{
    return is_op_local(a) && is_op_local(b) && a->data.offset == b->data.offset;
}

void gen_load_methodtable(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, CattrT cattr)
{
    MEMOP_REGS m;
    getregs_methodtable(ia, &m, soperand, nullptr, cattr, 0x7F, 0);
    int b = reg_index[m.breg];
    int t = _get_rd_int_oprnd(ia, toperand, 1, -1);
    // A null object faults on this load: the fault raises NullPointerException here.
    if (ia->pass == 2)
        jit_register_exception_site(ia->ccp);
    _gen_move_gr_mem(ia, reg_num[t], m.breg, m.ireg, m.scale, m.offset, m.size, no_override);
    _free_int_reg(ia, b, 0, 0, 1);
    _assoc_int_oprnd(ia, toperand, dynamic_reg_propa_if(ia, t, toperand), 0, 0);
    if (!same_local(toperand, soperand))
        invalidate_if_lastuse(ia, soperand);
}

void gen_load_methodblock(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr)
{
    MEMOP_REGS m;
    getregs_methodblock(ia, &m, soperand1, soperand2, cattr, 0x7F, 0);
    int b = reg_index[m.breg];
    if (is_op_stack(soperand1)) {
        // The method table on the operand stack dies here: its register takes the block.
        _gen_move_gr_mem(ia, m.breg, m.breg, 0, 0, m.offset, m.size, no_override);
        _assoc_int_oprnd(ia, toperand, dynamic_reg_propa_if(ia, b, toperand), 0, 0);
        return;
    }
    int t = _get_rd_int_oprnd(ia, toperand, 1, -1);
    _gen_move_gr_mem(ia, reg_num[t], m.breg, 0, 0, m.offset, m.size, no_override);
    _free_int_reg(ia, b, 0, 0, 1);
    _assoc_int_oprnd(ia, toperand, dynamic_reg_propa_if(ia, t, toperand), 0, 0);
    if (!same_local(toperand, soperand1))
        invalidate_if_lastuse(ia, soperand1);
}

namespace {

// cmp reg, expected: the register holding the loaded value against the guard's constant.
void compare_with_expected(INSTATTR *ia, OPINFO *soperand, uintptr_t expected)
{
    int r = _get_rd_int_oprnd(ia, soperand, 0, -1);
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, reg_num[r], static_cast<int32_t>(expected), 4);
    _free_int_reg(ia, r, 0, 0, 1);
    invalidate_if_lastuse(ia, soperand);
}

MethodBlock *expected_method(CattrT cattr) { return cattr->q.uraquad.u1.s2.data20.mb_for_acmp1; }

}  // namespace

void gen_methodblockcheck(INSTATTR *ia, OPINFO *soperand, CattrT cattr)
{
    compare_with_expected(ia, soperand, reinterpret_cast<uintptr_t>(expected_method(cattr)));
}

// The guard's expected method table is in its second extension word, where the guard builder
// put it and the class flow reads it.
void gen_mtaddresscheck(INSTATTR *ia, OPINFO *soperand, CattrT cattr)
{
    assert(cattr->ext_attr2 != 0 && "the guard's expected method table");
    compare_with_expected(ia, soperand, cattr->ext_attr2);
}

// The register the check may take at the entry: ECX or EDX when no argument arrives in it,
// else 0 (every argument register is taken).
static int free_entry_register(INSTATTR *ia)
{
    const MethodBlock *mb = ia->mb;
    if (mb == nullptr || mb->member.signature == nullptr)
        return 0;
    uint8_t regs[256];
    int n = jit_regcall_args(mb->member.signature, (mb->member.access & ACC_STATIC) == 0, regs, 256);
    bool taken_ecx = false, taken_edx = false;
    for (int i = 0; i < n && i < 256; i++) {
        taken_ecx |= regs[i] == ECX;
        taken_edx |= regs[i] == EDX;
    }
    return !taken_ecx ? ECX : !taken_edx ? EDX : 0;
}

void gen_stack_limit_check(INSTATTR *ia)
{
    // reg = the execution environment (in front of the innermost registration record);
    // cmp esp, [reg + native_stack_limit]; jb -> StackOverflowError. The register is one no
    // argument arrives in, else EAX kept on the stack around the load: the arguments in EAX,
    // EDX and ECX stay as they are. Code made without throw-site records (outside the emission
    // driver) has no check.
    if (ia->md->throw_next == nullptr)
        return;
    int reg = free_entry_register(ia);
    if (reg == 0)
        _gen_push(ia, EAX);
    int r = reg != 0 ? reg : EAX;
    _gen_move_gr_fs(ia, r, 0);
    _gen_move_gr_mem(ia, r, r, 0, 0, -4, 4, no_override);
    _gen_ARITHMETIC_gr_xmm(ia, gen_cmp, ESP, r, 0, 0, static_cast<int32_t>(offsetof(ExecEnv, native_stack_limit)), 4);
    if (reg == 0)
        _gen_pop(ia, EAX);
    gen_test_and_throw_exception(ia, JMP_BL, CMP_NONE, 0, 0, 0, 4, EXCEPTION_STACK_OVERFLOW, 0, 0);
}

// ---------------------------------------------------------------------------------------
// Interface-call records and the out-of-line stubs of interface calls

extern "C" __attribute__((visibility("hidden"))) void jit_interface_guess(void);

void init_invokevirtualobject(MinfoT *minfo) { minfo->virtualobject_anchor = nullptr; }

void init_invoke_back_patch(MinfoT *minfo) { minfo->backpatch_anchor = nullptr; }

int init_invokeinterface_before_1st_pass(INSTATTR *ia, invokeinterf_ctrl **base, invokeinterf_ctrl *local4)
{
    instgenattribute_md *md = ia->md;
    int n = ia->minfo->n_invokeinterf;
    md->interf_wsid = nullptr;
    if (n <= 0) {
        *base = nullptr;
    } else if (n <= 4) {
        *base = local4;
    } else {
        MEM_CTR_ID_T pool = ia->minfo->wsid;
        void *table = pool != nullptr ? jit_wmem_alloc(FALSE, pool, sizeof(invokeinterf_ctrl) * n) : nullptr;
        if (table == nullptr) {
            jit_history_gave_up(ia->mb, "no work memory for the interface calls' records");
            *base = nullptr;
            md->interf_base = md->interf_next = nullptr;
            return 1;
        }
        md->interf_wsid = pool;
        *base = static_cast<invokeinterf_ctrl *>(table);
    }
    md->interf_base = md->interf_next = *base;
    return 0;
}

void init_invokeinterface_before_2nd_pass(INSTATTR *ia, invokeinterf_ctrl **base)
{
    ia->md->interf_base = ia->md->interf_next = *base;
}

// Each stub: the receiver, the interface method and the guess cell go to the run time, which
// answers the method block (raising the errors of the call at its position and in its Java
// frame) and fills the cell the first time; the stub goes back into the site with the block in
// the site's register.
// The cell follows the stub, 4-aligned.
//
//   stub: push cell; push callee; push dword [esp + receiver + 8]
//         call jit_interface_guess; add esp, 12; mov r, eax; jmp back
//   cell: dd INTERFACE_GUESS_EMPTY, 0
void gen_guess_and_load_mb(INSTATTR *ia)
{
    instgenattribute_md *md = ia->md;
    if (md->interf_base == nullptr)
        return;
    assert(!is_CS_scope(ia) && "the stubs keep their place");
    int16_t saved = md->current_sp_offset;
    for (invokeinterf_ctrl *rec = md->interf_base; rec < md->interf_next; rec++) {
        if (rec->has_stub)
            continue;
        rec->has_stub = 1;
        CODEPTR stub = ia->ccp;
        if (md->current_sp_offset != rec->sp_offset) {
            md->current_sp_offset = rec->sp_offset;
            if (ia->pass == 2)
                update_sp_offset_table(ia, rec->sp_offset);
        }
        register_bytecode_position(ia, rec->bc_position, ia->ccp);
        // The run time raises the call's errors from the stub: in the frame of a method
        // inlined there, as at the site.
        note_inlined_frame(ia, static_cast<SFsuppT *>(rec->inlined_frame));
        if (ia->pass == 2 && jit_unwind_stack && ia->minfo->n_exception_handler_entry > 0)
            regist_try_region(ia->minfo, ia->ccp, rec->try_region);
        _gen_push_imm(ia, static_cast<int32_t>(FIELD_PLACEHOLDER));
        CODEPTR cell_field = field_behind(ia);
        _gen_push_imm(ia, static_cast<int32_t>(reinterpret_cast<uintptr_t>(rec->callee)));
        _gen_push_mem(ia, ESP, rec->receiver_disp + 8, no_override);
        _gen_call_(ia, reinterpret_cast<CODEPTR>(jit_interface_guess), ia->mb);
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 12, 4);
        _gen_move_gr_gr(ia, rec->reg, EAX);
        _gen_jmpcc(ia, JMP_UNCOND,
                   ia->pass == 2 ? rec->back : reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)),
                   JMP_FORCE_LONG);
        _make_code_align(ia, 0, 4);
        CODEPTR cell = ia->ccp;
        _gen_addr(ia, INTERFACE_GUESS_EMPTY);
        _gen_addr(ia, 0);
        if (ia->pass == 2) {
            auto put = [](CODEPTR field, uint32_t v) { std::memcpy(field, &v, 4); };
            put(rec->array_jump, static_cast<uint32_t>(stub - (rec->array_jump + 4)));
            put(rec->miss_jump, static_cast<uint32_t>(stub - (rec->miss_jump + 4)));
            put(rec->cmp_field, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cell)));
            put(rec->load_field, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cell + 4)));
            put(cell_field, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cell)));
        }
        md->current_sp_offset = rec->sp_offset;
    }
    if (md->current_sp_offset != saved) {
        md->current_sp_offset = saved;
        if (ia->pass == 2)
            update_sp_offset_table(ia, saved);
    }
}

void gen_invoke_initial_target(MinfoT *minfo, INSTATTR *ia)
{
    // Calls of a virtual method through a guessed target come from the guards of
    // class-hierarchy devirtualization: no pass makes them, and their list stays empty.
    assert(minfo->virtualobject_anchor == nullptr && "no pending virtual-call stubs");
    gen_guess_and_load_mb(ia);
}
