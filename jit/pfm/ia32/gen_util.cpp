// Set-up of the code generator and the question which quadruples call out in their code.
#include <cassert>

#include "gen_driver.h"
#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_native_code.h"
#include "inst_sched.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_link.h"
#include "jit_quad.h"
#include "jit_regmgr.h"

// The virtual machine's profiler notifications (filled at start-up from its link vector).
extern decltype(JITInterface6::jvmpi_method_entry) lumora_jvmpi_method_entry;
extern decltype(JITInterface6::jvmpi_method_exit) lumora_jvmpi_method_exit;

int jit_InitializeCodeGen(void) { return init_regcall(); }

int NeedCall(CattrT *cattr)
{
    CattrT ca = *cattr;
    switch (Get_OPC(ca)) {
    case OPC_NEW:
    case OPC_IINVOKE: case OPC_LINVOKE: case OPC_FINVOKE: case OPC_DINVOKE: case OPC_AINVOKE: case OPC_VINVOKE:
    case OPC_ANYINVOKE:
    case OPC_NEWARRAY: case OPC_ANEWARRAY: case OPC_MULTIANEWARRAY:
    case OPC_CLSINIT:
        return 1;
    case OPC_FOP2:
    case OPC_DOP2:
        return ca->u.h.idx1 == OPF_POW ? 1 : 0;
    case OPC_FOP1:
    case OPC_DOP1:
        return (ca->u.h.idx1 == OPF_ASIN || ca->u.h.idx1 == OPF_ACOS || ca->u.h.idx1 == OPF_EXP) ? 1 : 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Profiler hooks: method entry and exit notifications

void gen_jvmpi_normal_method_hook(INSTATTR *ia, MethodBlock *mb, int op)
{
    // The argument and result registers are saved around the call; the notification gets its
    // arguments both in EAX, EDX, ECX and on the stack.
    _gen_push(ia, EAX);
    _gen_push(ia, EDX);
    _gen_push(ia, ECX);
    _gen_push_imm(ia, static_cast<int32_t>(reinterpret_cast<uintptr_t>(mb)));
    if (op == 0) {
        if (mb->member.access & ACC_STATIC)
            _gen_push_imm(ia, static_cast<int32_t>(reinterpret_cast<uintptr_t>(mb->member.clazz)));
        else
            _gen_push(ia, EAX);   // the receiver
    }
    _gen_push_ee(ia, EAX);
    if (op == 0) {
        _gen_move_gr_mem(ia, ECX, ESP, 0, 0, 8, 4, no_override);
        _gen_move_gr_mem(ia, EDX, ESP, 0, 0, 4, 4, no_override);
        _gen_move_gr_mem(ia, EAX, ESP, 0, 0, 0, 4, no_override);
        _gen_call_(ia, reinterpret_cast<CODEPTR>(lumora_jvmpi_method_entry), mb);
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 12, 4);
    } else {
        _gen_move_gr_mem(ia, EDX, ESP, 0, 0, 4, 4, no_override);
        _gen_move_gr_mem(ia, EAX, ESP, 0, 0, 0, 4, no_override);
        _gen_call_(ia, reinterpret_cast<CODEPTR>(lumora_jvmpi_method_exit), mb);
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 8, 4);
    }
    _gen_pop(ia, ECX);
    _gen_pop(ia, EDX);
    _gen_pop(ia, EAX);
}

namespace {

// The receiver of an inlined instance method: the first source of the hook quadruple being
// emitted (vacant when it names none).
OPINFO inlined_receiver(INSTATTR *ia)
{
    OPINFO r{};
    r.otype = OPTYPE_VACANT;
    if (ia->BB_tbl == nullptr)
        return r;
    CattrT *slot = &ia->BB_tbl[ia->BB_tbl_idx]->ca_table[ia->codeattr_idx];
    unsigned shape = Get_UD_SHAPE(*slot);
    if ((shape == UD_SINGLEOPRND || shape == UD_DOUBLEOPRND) && Get_memclass_dunit(src1_cattr(*slot)) != MC_NOT_USE)
        set_ioperand(ia, slot, &r, src1_cattr(*slot));
    return r;
}

}  // namespace

void gen_jvmpi_inlined_method_hook(INSTATTR *ia, MethodBlock *mb, int type, int op)
{
    // The notifications of a method inlined into this one, where its body starts (op 0) and
    // ends: the same calls as for a method of its own, with the inlined method's block. Its
    // receiver is not in EAX there: the hook quadruple names it as its first source (a static
    // method passes its class, like its own entry). Kinds 1 (inlined) and 2 (partly inlined)
    // are emitted alike.
    assert((type == JVMPI_TYPE_INLINED_METHOD || type == JVMPI_TYPE_PARTIAL_INLINED_METHOD) &&
           "(type == JVMPI_TYPE_INLINED_METHOD) || (type == JVMPI_TYPE_PARTIAL_INLINED_METHOD)");
    // The notification is a C function: the x87 stack must be empty at the call.
    _flush_fp_regs(ia, 0xFF, 0, 0, 0, 0, -1);
    int recv = -1;
    if (op == 0 && !(mb->member.access & ACC_STATIC)) {
        OPINFO r = inlined_receiver(ia);
        if (is_op_vacant(&r)) {
            gen_give_up(ia, "an inlined method's entry notification without its receiver");
            return;
        }
        recv = _get_rd_int_oprnd(ia, &r, 0, -1);
    }
    _gen_push(ia, EAX);
    _gen_push(ia, EDX);
    _gen_push(ia, ECX);
    _gen_push_imm(ia, static_cast<int32_t>(reinterpret_cast<uintptr_t>(mb)));
    if (op == 0) {
        if (recv < 0)
            _gen_push_imm(ia, static_cast<int32_t>(reinterpret_cast<uintptr_t>(mb->member.clazz)));
        else
            _gen_push(ia, reg_num[recv]);
        _gen_push_ee(ia, EAX);
        _gen_move_gr_mem(ia, ECX, ESP, 0, 0, 8, 4, no_override);
        _gen_move_gr_mem(ia, EDX, ESP, 0, 0, 4, 4, no_override);
        _gen_move_gr_mem(ia, EAX, ESP, 0, 0, 0, 4, no_override);
        _gen_call_(ia, reinterpret_cast<CODEPTR>(lumora_jvmpi_method_entry), mb);
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 12, 4);
    } else {
        _gen_push_ee(ia, EAX);
        _gen_move_gr_mem(ia, EDX, ESP, 0, 0, 4, 4, no_override);
        _gen_move_gr_mem(ia, EAX, ESP, 0, 0, 0, 4, no_override);
        _gen_call_(ia, reinterpret_cast<CODEPTR>(lumora_jvmpi_method_exit), mb);
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 8, 4);
    }
    _gen_pop(ia, ECX);
    _gen_pop(ia, EDX);
    _gen_pop(ia, EAX);
    if (recv >= 0)
        _free_int_reg(ia, recv, 0, 0, 1);
}

void gen_jvmpi_hook(INSTATTR *ia, MethodBlock *mb, int type, int op)
{
    if (!(jit_jvmpi_internal_flags & 1u))
        return;
    bool closed = false;
    if (is_CS_scope(ia) && !is_no_scheduling(ia)) {
        ia->status &= ~IS_CS_SCOPE;
        ia->ccp = cs_bb_finalize(ia);
        closed = true;
    }
    if (type == 0) {
        gen_jvmpi_normal_method_hook(ia, mb, op);
    } else {
        assert((type == JVMPI_TYPE_INLINED_METHOD || type == JVMPI_TYPE_PARTIAL_INLINED_METHOD) &&
               "(type == JVMPI_TYPE_INLINED_METHOD) || (type == JVMPI_TYPE_PARTIAL_INLINED_METHOD)");
        gen_jvmpi_inlined_method_hook(ia, mb, type, op);
    }
    if (closed && !is_no_scheduling(ia) && !is_CS_scope(ia)) {
        ia->status |= IS_CS_SCOPE;
        cs_bb_initialize(ia, ia->ccp);
    }
}
