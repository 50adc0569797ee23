// Resolution sites: code whose final form depends on something settled only when it first
// runs (a class initialized, a call's target resolved). The emitter writes a site, a
// `call rel32` to an out-of-line stub with filler behind it, as long as the instruction that
// will replace it; after the blocks, gen_call_runtime_resolver writes the stubs (consecutive
// identical sites share one). A stub saves the registers it uses, loads the site's
// parameters and calls a run-time helper, which settles the site and rewrites it in place.
//
//   site:  E8 <rel32 to the stub>  filler
//   stub:  push eax; push ecx; [push ebx]; mov eax, index; mov ecx, x87 status;
//          [mov ebx, method block]; call helper; [pop ebx]; pop ecx; pop eax; ret
//
// A class check (__execute_clinit) becomes the 6-byte no-op and the stub returns behind it.
// A call (the resolving invoke helper) becomes `call [entry word of the method block]`
// (FF 15 disp32, 6 bytes); the helper leaves through the target itself with the return
// address behind the site, so the stub's tail is not run for calls.
#include <cassert>
#include <cstddef>
#include <cstring>

#include "gen_driver.h"
#include "gen_float_ops.h"
#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_invoke.h"
#include "gen_native_code.h"
#include "gen_services.h"
#include "jit_cha.h"
#include "gen_throw.h"
#include "inst_sched.h"
#include "jit_runtime.h"
#include "jit_bytecode.h"
#include "jit_frontend.h"
#include "jit_quad.h"
#include "jit_resolve.h"
#include "jit_wmem.h"
#include "x87_stack.h"

namespace {

constexpr uint32_t SITE_PLACEHOLDER = 0xCAFEBABEu;

resolve_backpatch *&anchor(INSTATTR *ia)
{
    return reinterpret_cast<resolve_backpatch *&>(ia->minfo->resolve_backpatch_anchor);
}

// The try region of a block, -1 outside every region (block 0 counts as outside).
int try_region_of(INSTATTR *ia, int bbidx)
{
    if (bbidx == 0)
        return -1;
    return try_region_no_bbattr(ia->BB_tbl[bbidx]);
}

// The call of a site: pads so that its first two bytes (the part the helper rewrites with
// one 16-bit store) share a cache line on a multiprocessor, then `call rel32` with the
// placeholder. Answers the code position behind the call.
CODEPTR emit_site_call(INSTATTR *ia, bool fault_site = false)
{
    _gen_nop_if_chapatch_target(ia);
    if (lumora_processor_num > 1)
        _prevent_DCU_splits_nbytes(ia, 0, 2);
    // The access the site becomes faults on a null object: NullPointerException there.
    if (fault_site && ia->pass == 2)
        jit_register_exception_site(ia->ccp);
    _gen_addr1(ia, 0xE8);
    _gen_addr(ia, SITE_PLACEHOLDER);
    return ia->ccp;
}

void point_site_at(INSTATTR *ia, const resolve_backpatch *p, CODEPTR stub)
{
    if (ia->pass != 2)
        return;
    int32_t rel = static_cast<int32_t>(stub - p->cp_patch);
    uint32_t old;
    std::memcpy(&old, p->cp_patch - 4, 4);
    assert(old == SITE_PLACEHOLDER && "site placeholder");
    std::memcpy(p->cp_patch - 4, &rel, 4);
}

bool is_field_site(int opc) { return opc >= OPC_IGETFIELD && opc <= OPC_APUTSTATIC; }
bool is_get_site(int opc)
{
    return (opc >= OPC_IGETFIELD && opc <= OPC_AGETFIELD) || (opc >= OPC_IGETSTATIC && opc <= OPC_AGETSTATIC);
}
bool is_static_site(int opc) { return opc >= OPC_IGETSTATIC; }

int helper_of(const resolve_backpatch *p)
{
    if (p->p_opc == OPC_CLSINIT)
        return RT_HELPER_EXECUTE_CLINIT;
    if (is_field_site(p->p_opc)) {
        if (is_static_site(p->p_opc))
            return is_get_site(p->p_opc) ? RT_HELPER_GETSTATIC : RT_HELPER_PUTSTATIC;
        return is_get_site(p->p_opc) ? RT_HELPER_GETFIELD : RT_HELPER_PUTFIELD;
    }
    if (p->p_opc >= OPC_IINVOKE && p->p_opc <= OPC_VINVOKE) {
        unsigned kind = (static_cast<uint32_t>(p->p_index) >> RESOLVE_INVOKE_KIND_SHIFT) & 0xFF;
        bool only = (p->p_index & RESOLVE_INVOKE_ONLY) != 0;
        return only || kind >= INVOKE_OP_VIRTUAL ? RT_HELPER_RESOLVE_DISPATCH : RT_HELPER_RESOLVE_INVOKE;
    }
    assert(0 && "0");
    return RT_HELPER_EXECUTE_CLINIT;
}

// The instruction(s) a field site becomes, with the placeholder displacement that the helper
// replaces by the field's offset (+ the object header) or the static's address: 32-bit moves
// between the field word(s) and the registers (or immediates) recorded for the site. A load
// whose target is dead has none (the site becomes the 6-byte no-op).
void emit_field_template(INSTATTR *ia, const resolve_backpatch *p)
{
    const int32_t X = static_cast<int32_t>(FIELD_SITE_PLACEHOLDER);
    int opc = p->p_opc;
    bool is_static = is_static_site(opc);
    bool is_long = opc == OPC_LGETFIELD || opc == OPC_LPUTFIELD || opc == OPC_LGETSTATIC || opc == OPC_LPUTSTATIC;
    int base = is_static ? REG_NONE : (p->p_breg & 0x7FFFFFFF);
    if (is_get_site(opc)) {
        if (p->p_index & RESOLVE_FIELD_TARGET_VACANT)
            return;
        _gen_move_gr_mem(ia, p->p_treg, base, 0, 0, X, 4, no_override);
        if (is_long && !(p->p_index & RESOLVE_FIELD_HIGH_VACANT))
            _gen_move_gr_mem(ia, p->p_treg2, base, 0, 0, X, 4, no_override);
        return;
    }
    bool immediate = is_static ? p->p_breg != 0 : (p->p_breg & 0x80000000) != 0;
    for (int word = 0; word < (is_long ? 2 : 1); word++) {
        int32_t v = word == 0 ? p->p_treg : p->p_treg2;
        if (immediate)
            _gen_move_mm_i4(ia, base, 0, 0, X, v, 4);
        else
            _gen_move_mem_gr(ia, base, 0, 0, X, v, 4, no_override);
    }
}

// mov reg, imm32 in the short forms for 0 and -1.
void load_immediate(INSTATTR *ia, int reg, int32_t value)
{
    if (value == 0)
        _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, reg, reg, 4);
    else if (value == -1)
        _gen_ARITHMETIC_xgr_i4(ia, gen_or, reg, -1, 4);
    else
        _gen_move_gr_i4(ia, reg, value);
}

// A site is written directly, never reordered: an open scheduling scope is closed around it.
struct UnscheduledStretch {
    INSTATTR *ia;
    bool closed = false;
    explicit UnscheduledStretch(INSTATTR *a) : ia(a)
    {
        if (is_CS_scope(ia) && !is_no_scheduling(ia)) {
            ia->status &= ~IS_CS_SCOPE;
            ia->ccp = cs_bb_finalize(ia);
            closed = true;
        }
    }
    ~UnscheduledStretch()
    {
        if (closed) {
            ia->status |= IS_CS_SCOPE;
            cs_bb_initialize(ia, ia->ccp);
        }
    }
};

}  // namespace

void init_resolve_backpatch_anchor(MinfoT *minfo)
{
    minfo->resolve_backpatch_anchor = nullptr;
}

void register_resolve_code_backpatch(INSTATTR *ia, CODEPTR cp, int opc, int32_t index, uint32_t fstat,
                                     int32_t reg_base, int32_t reg_val, int32_t reg_val2)
{
    if (ia->pass == 1) {
        ia->minfo->estimate_code_size += is_field_site(opc) ? RESOLVE_FIELD_STUB_RESERVE : RESOLVE_STUB_RESERVE;
        return;
    }
    void *mem = ia->minfo->wsid != nullptr ? jit_wmem_alloc(FALSE, ia->minfo->wsid, sizeof(resolve_backpatch)) : nullptr;
    if (mem == nullptr)
        gen_give_up(ia, "no memory for a resolution site");
    auto *p = static_cast<resolve_backpatch *>(mem);
    *p = resolve_backpatch{};
    p->cp_patch = cp;
    p->p_opc = static_cast<uint16_t>(opc);
    p->p_bbidx = static_cast<uint16_t>(ia->BB_tbl_idx);
    p->p_cattridx = static_cast<uint16_t>(ia->codeattr_idx);
    if (opc != OPC_CLSINIT) {
        BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
        CattrT ca = bb->ca_table[ia->codeattr_idx];
        p->p_mb = QUAD(ca).mb != nullptr ? QUAD(ca).mb : ia->mb;
    }
    p->p_index = index;
    p->p_fstat = fstat;
    p->p_breg = reg_base;
    p->p_treg = reg_val;
    p->p_treg2 = reg_val2;
    p->sp_offset = static_cast<int16_t>(ia->md->current_sp_offset - 4);
    p->next = anchor(ia);
    anchor(ia) = p;
}

bool is_same_resolve_call(INSTATTR *ia, const resolve_backpatch *a, const resolve_backpatch *b)
{
    if (a->p_opc != b->p_opc || a->p_index != b->p_index || a->p_fstat != b->p_fstat || a->p_breg != b->p_breg ||
        a->p_treg != b->p_treg || a->p_treg2 != b->p_treg2 || a->p_mb != b->p_mb || a->sp_offset != b->sp_offset)
        return false;
    if (jit_unwind_stack && try_region_of(ia, a->p_bbidx) != try_region_of(ia, b->p_bbidx))
        return false;
    return true;
}

void gen_call_runtime_resolver(INSTATTR *ia)
{
    assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
    if (ia->pass != 2)
        return;   // the size pass reserved room for the stubs of its sites
    instgenattribute_md *md = ia->md;
    int16_t saved = md->current_sp_offset;
    for (resolve_backpatch *p = anchor(ia); p != nullptr; p = p->next) {
        CODEPTR stub = ia->ccp;
        while (p->next != nullptr && is_same_resolve_call(ia, p, p->next)) {
            point_site_at(ia, p->next, stub);
            p->next = p->next->next;
        }
        point_site_at(ia, p, stub);
        if (md->current_sp_offset != p->sp_offset) {
            md->current_sp_offset = p->sp_offset;
            update_sp_offset_table(ia, p->sp_offset);
        }
        assert(md->current_sp_offset <= 4 && "current_sp_offset_ia_md(inst_attr) <= 4");
        if (ia->minfo->n_exception_handler_entry > 0 && jit_unwind_stack)
            regist_try_region(ia->minfo, ia->ccp, try_region_of(ia, p->p_bbidx));
        // The stub keeps EBX itself: its use asks nothing of the method's prolog.
        const uint8_t ebx_used = md->used_regs & reg_bit[EBX];
        _gen_push(ia, EAX);
        _gen_push(ia, ECX);
        if (p->p_mb != nullptr)
            _gen_push(ia, EBX);
        load_immediate(ia, EAX, p->p_index);
        load_immediate(ia, ECX, static_cast<int32_t>(p->p_fstat));
        if (p->p_mb != nullptr)
            _gen_move_gr_i4(ia, EBX, static_cast<int32_t>(reinterpret_cast<uintptr_t>(p->p_mb)));
        _gen_call(ia, helper_of(p));
        if (p->p_mb != nullptr)
            _gen_pop(ia, EBX);
        md->used_regs = static_cast<uint8_t>((md->used_regs & ~reg_bit[EBX]) | ebx_used);
        _gen_pop(ia, ECX);
        _gen_pop(ia, EAX);
        _gen_ret(ia);
        if (is_field_site(p->p_opc))
            emit_field_template(ia, p);
    }
    if (md->current_sp_offset != saved) {
        md->current_sp_offset = saved;
        update_sp_offset_table(ia, saved);
    }
}

void gen_execute_static_initializer(INSTATTR *ia, ClassClass *cb)
{
    if (cb == nullptr || cbIsInitialized(cb))
        return;
    UnscheduledStretch direct(ia);
    CODEPTR cp = emit_site_call(ia);
    _gen_nop(ia, 1);
    register_resolve_code_backpatch(ia, cp, OPC_CLSINIT, static_cast<int32_t>(reinterpret_cast<uintptr_t>(cb)), 0,
                                    -1, -1, -1);
}

void gen_class_check_for_call(INSTATTR *ia, CattrT *slot, ClassClass *cb)
{
    BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
    for (CattrT *p = bb->ca_table; p < slot; p++)
        if (!Get_REMOVED(*p) && Get_OPC(*p) == OPC_CLSINIT && QUAD(*p).imm.ptr == cb)
            return;
    gen_execute_static_initializer(ia, cb);
}

void gen_resolve_invoke_site(INSTATTR *ia, int opc, int index, int kind)
{
    UnscheduledStretch direct(ia);
    assert(index >= 0 && index <= 0xFFFF && "constant-pool index");
    CODEPTR cp = emit_site_call(ia);
    _gen_nop(ia, 1);   // the site is as long as call [disp32]
    register_resolve_code_backpatch(ia, cp, opc, index | (kind << RESOLVE_INVOKE_KIND_SHIFT), 0, -1, -1, -1);
}

void gen_resolve_dispatch_site(INSTATTR *ia, int opc, int index, int kind, int reg)
{
    UnscheduledStretch direct(ia);
    assert(index >= 0 && index <= 0xFFFF && "constant-pool index");
    assert(reg >= EAX && reg <= EDI && reg != ESP && "register of the method block");
    // The helper writes the register into instruction bytes: its number in the processor's
    // encoding.
    static const int encoding[] = {-1, 0, 2, 1, 3, 4, 5, 6, 7};
    CODEPTR cp = emit_site_call(ia);
    _gen_nop(ia, 1);   // the site is as long as mov reg, [reg + disp32]
    register_resolve_code_backpatch(
        ia, cp, opc, index | (kind << RESOLVE_INVOKE_KIND_SHIFT) | (encoding[reg] << RESOLVE_INVOKE_REG_SHIFT), 0, -1,
        -1, -1);
}

extern "C" __attribute__((visibility("hidden"))) void jit_interface_lookup(void);

namespace {

bool is_static_kind(unsigned kind) { return kind == 1 || kind == 2; }

constexpr int ARG_REGS = 0x07;     // EAX, EDX, ECX (register-manager bits)
constexpr int SAVED_REGS = 0x78;   // EBX, EBP, ESI, EDI

// The register-manager bits of the argument registers of a call (by jit_regcall_args).
int argument_register_bits(const uint8_t *regs, int words)
{
    int bits = 0;
    for (int i = 0; i < words; i++)
        if (regs[i] != 0)
            bits |= 1 << reg_index[regs[i]];
    return bits;
}

void load_argument_registers(INSTATTR *ia, const uint8_t *regs, int words, int n)
{
    for (int i = 0; i < words; i++)
        if (regs[i] != 0)
            _gen_move_gr_mem(ia, regs[i], ESP, 0, 0, 4 * (n - 1 - i), 4, no_override);
}

// A virtual call whose method is settled when it first runs. `mt_op` holds the receiver's
// method table (loaded by the quadruples before the call): it goes to a register outside the
// call's argument registers, which the site turns into the method block.
void dispatch_virtual(INSTATTR *ia, CattrT *slot, int opc, int index, unsigned kind, const uint8_t *regs, int words,
                      int n)
{
    OPINFO loaded[1]{};
    set_operand_list(ia, slot, loaded, 1);
    OPINFO *mt_op = &loaded[0];
    if (!(is_op_stack(mt_op) || is_op_local(mt_op)) || !is_op_int_kind(mt_op))
        gen_give_up(ia, "virtual invocation without its method table");
    if (is_op_stack(mt_op) && query_int_oprnd(ia, mt_op) < 0)
        gen_give_up(ia, "operand-stack value not in a register");
    int arg_bits = argument_register_bits(regs, words);
    int colour = mt_op->dunit != nullptr ? (mt_op->dunit->color & 0x7F) : 0;
    int mask = colour & ~arg_bits & 0x7F;
    int r = _set_rd_int_oprnd(ia, mt_op, mask != 0 ? mask : SAVED_REGS, arg_bits, 0);
    _flush_int_regs(ia, 0x7F & ~(1 << r), 0, 1, 0, 0, ia->BB_tbl_idx);
    load_argument_registers(ia, regs, words, n);
    gen_resolve_dispatch_site(ia, opc, index, static_cast<int>(kind), reg_num[r]);
    _gen_call_indirect(ia, reg_num[r], static_cast<int32_t>(offsetof(MethodBlock, xe.jit_data.CompiledCode)));
    _free_int_reg(ia, r, 1, 1 << r, 0);
}

// An interface call whose method is settled when it first runs: the site becomes the load of
// the method into a register, then the run time finds the receiver's implementation (a null
// receiver, a class without the interface or without an implementation raise their errors
// there).
void dispatch_interface(INSTATTR *ia, int opc, int index, unsigned kind, const uint8_t *regs, int words, int n)
{
    _flush_int_regs(ia, 0x7F, 0, 1, 0, 0, ia->BB_tbl_idx);
    int w = _alloc_int_reg(ia, SAVED_REGS, ARG_REGS);
    gen_resolve_dispatch_site(ia, opc, index, static_cast<int>(kind), reg_num[w]);
    _gen_push(ia, reg_num[w]);
    _gen_push_mem(ia, ESP, 4 * (n - 1) + 4, no_override);   // the receiver
    _gen_call_(ia, reinterpret_cast<CODEPTR>(jit_interface_lookup), ia->mb);
    _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 8, 4);
    _gen_move_gr_gr(ia, reg_num[w], EAX);
    load_argument_registers(ia, regs, words, n);
    _gen_call_indirect(ia, reg_num[w], static_cast<int32_t>(offsetof(MethodBlock, xe.jit_data.CompiledCode)));
    _free_int_reg(ia, w, 0, 0, 1);
}

// The method block whose constant pool the call's index refers to.
MethodBlock *pool_method(INSTATTR *ia, CattrT ca)
{
    return QUAD(ca).mb != nullptr ? QUAD(ca).mb : ia->mb;
}

// Whether the invocation `ca` is settled when it first runs (its site resolves it), and
// whether it then dispatches on its receiver (a virtual or interface call).
bool settled_at_run_time(INSTATTR *ia, CattrT ca, bool *dispatching)
{
    unsigned kind = Get_INVOKE_OP(ca);
    *dispatching = false;
    if (kind == 0)
        return false;
    // A call resolved at compile time whose target does not match the kind of the call (a
    // static call of an instance method, or the reverse, after the classes changed) fails
    // when it runs, as it does in the interpreter: its site never becomes a call.
    auto *callee = (ca->attr & CATTR_UNRESOLVED) ? nullptr : static_cast<MethodBlock *>(QUAD(ca).imm.ptr);
    if (callee != nullptr && ((callee->member.access & ACC_STATIC) != 0) == is_static_kind(kind))
        return false;
    if (kind >= INVOKE_OP_VIRTUAL && callee == nullptr) {
        // Left unresolved by the front end. An entry that names a static method is a site
        // that only raises its error; any other is settled at its first execution.
        cp_item_type *cp = pool_method(ia, ca)->member.clazz->constantpool;
        unsigned index = ca->u.h.idx1;
        *dispatching = !CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, index) || !(cp[index].mb->member.access & ACC_STATIC);
        if (*dispatching && kind == INVOKE_OP_VIRTUALOBJECT_QUICK)
            return false;
    }
    return true;
}

bool is_invoke_opc(int opc) { return opc >= OPC_IINVOKE && opc <= OPC_VINVOKE; }

}  // namespace

void gen_resolve_before_null_check(INSTATTR *ia, CattrT *slot)
{
    // The invocation that the null check guards: only its method-table and method-block
    // loads and its argument copies lie between them. A null check of anything else has none.
    BBattrT *bb = ia->BB_tbl[ia->BB_tbl_idx];
    CattrT *end = bb->ca_table + bb->n_code;
    CattrT call = nullptr;
    for (CattrT *p = slot + 1; p < end && call == nullptr; p++) {
        if (Get_REMOVED(*p))
            continue;
        int opc = Get_OPC(*p);
        if (is_invoke_opc(opc)) {
            call = *p;
            continue;
        }
        bool between = opc == OPC_LOAD_METHODTABLE || opc == OPC_LOAD_METHODBLOCK || opc == OPC_IARGCOPY ||
                       opc == OPC_AARGCOPY || opc == OPC_LARGCOPY || opc == OPC_FARGCOPY || opc == OPC_DARGCOPY ||
                       opc == OPC_OTHER;
        if (!between)
            return;
    }
    bool dispatching = false;
    if (call == nullptr || !settled_at_run_time(ia, call, &dispatching))
        return;
    UnscheduledStretch direct(ia);
    CODEPTR cp = emit_site_call(ia);
    _gen_nop(ia, 1);   // as long as the 6-byte no-op it becomes
    int32_t index = call->u.h.idx1;
    register_resolve_code_backpatch(
        ia, cp, Get_OPC(call), index | static_cast<int32_t>(Get_INVOKE_OP(call) << RESOLVE_INVOKE_KIND_SHIFT) | RESOLVE_INVOKE_ONLY,
        0, -1, -1, -1);
}

bool gen_invoke_resolved_at_run_time(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *toperand_hi)
{
    CattrT ca = *slot;
    int opc = Get_OPC(ca);
    unsigned kind = Get_INVOKE_OP(ca);
    bool dispatching = false;   // a virtual or interface call settled when it first runs
    if (!settled_at_run_time(ia, ca, &dispatching))
        return false;
    MethodBlock *mb = pool_method(ia, ca);
    int index = ca->u.h.idx1;
    char *name = nullptr, *sig = nullptr, *clname = nullptr;
    if (get_method_name_sig_and_clname(mb->member.clazz, static_cast<unsigned>(index), ia->minfo, FALSE, &name, &sig,
                                       &clname) != JIT_SUCCESS_RETURN ||
        sig == nullptr)
        gen_give_up(ia, "names of an unresolved call");
    if (dispatching && clname != nullptr && clname[0] == '[')
        gen_give_up(ia, "unresolved call of an array method");
    int n = ca->u.h.idx2 & 0xFF;   // the argument words
    uint8_t regs[256];
    int words = jit_regcall_args(sig, is_static_kind(kind) ? FALSE : TRUE, regs, 256);
    assert(words == n && "argument words of the call");
    if (n > 0 && !ia->spset)
        gen_give_up(ia, "invocation without its argument copies");
    if (!x87_empty(ia))
        gen_give_up(ia, "x87 values held across a call");
    if (dispatching && kind != INVOKE_OP_INTERFACE && kind != INVOKE_OP_INTERFACE_QUICK) {
        dispatch_virtual(ia, slot, opc, index, kind, regs, words, n);
    } else if (dispatching) {
        dispatch_interface(ia, opc, index, kind, regs, words, n);
    } else {
        _flush_int_regs(ia, 0x7F, 0, 1, 0, 0, ia->BB_tbl_idx);
        if (!is_static_kind(kind)) {
            // A nonvirtual call on a null receiver (argument word 0, the highest of the area).
            gen_test_and_throw_exception(ia, JMP_EQ, CMP_MM_I4, 0, ESP, 4 * (n - 1), 4, EXCEPTION_NULL_POINTER, 0, 0);
        }
        load_argument_registers(ia, regs, words, n);
        gen_resolve_invoke_site(ia, opc, index, static_cast<int>(kind));
    }
    if (n > 0)
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 4 * n, 4);
    ia->spset = 0;
    set_return_register(ia, opc, toperand, toperand_hi);
    return true;
}

CODEPTR gen_resolve_field_site(INSTATTR *ia, int opc, int32_t index, int32_t flags, int32_t reg_base, int32_t reg_val,
                               int32_t reg_val2, int filler, bool may_fault)
{
    assert(index >= 0 && "index >= 0");
    assert((index & 0xc0000000) == 0 && "(index & 0xc0000000) == 0");
    assert(is_field_site(opc) && "a field or static site");
    UnscheduledStretch direct(ia);
    CODEPTR cp = emit_site_call(ia, may_fault);
    _gen_nop(ia, filler);
    register_resolve_code_backpatch(ia, cp, opc, index | flags, 0, reg_base, reg_val, reg_val2);
    return cp;
}
