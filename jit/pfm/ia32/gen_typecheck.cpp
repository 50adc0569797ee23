// Type checks and string constants (see gen_typecheck.h).
//
// checkcast against a resolved class C, object in r, class scratch c:
//          test r, r;  je DONE                      null passes
//          test byte [r+4], 2;  jne ARRAY           arrays: the full test
//          mov c, [r];  mov c, [c]                  the object's class
//          cmp c, C;  je DONE
//          cmp dword [c+232], C;  je DONE           the class passed the same test before
//          FULL;  mov dword [c+232], C;  jmp DONE   (FULL raises ClassCastException on failure)
//   ARRAY: FULL
//   DONE:
// instanceof keeps the last true (+228) and the last false (+224) target of the object's class
// and leaves 1 or 0 in a result register. FULL calls the run time's test with every register
// kept (EAX, EDX, ECX saved around it): object in EAX, the constant-pool index in EDX, the
// constant pool in ECX. A class not resolved at compile time goes straight to the helper that
// resolves it and then points its call at the test of a resolved class.
#include "gen_typecheck.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "gen_int_ops.h"
#include "gen_native_code.h"
#include "gen_throw.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_regmgr.h"
#include "jit_runtime.h"
#include "jit_vm.h"

namespace {

enum : int {
    HELPER_LDC = 0,
    HELPER_CHECKCAST = 11,
    HELPER_INSTANCEOF = 12,
    HELPER_CHECKCAST_QUICK = 15,
    HELPER_INSTANCEOF_QUICK = 16,
    HELPER_MULTIANEWARRAY = 24,
    HELPER_MULTIANEWARRAY_QUICK = 25,
};

constexpr int32_t LAST_INSTANCEOF_FALSE = offsetof(ClassClass, last_instanceof_false_subclass_of);
constexpr int32_t LAST_INSTANCEOF_TRUE = offsetof(ClassClass, last_instanceof_true_subclass_of);
constexpr int32_t LAST_CHECKCAST = offsetof(ClassClass, last_checkcast_subclass_of);
static_assert(LAST_INSTANCEOF_FALSE == 224 && LAST_INSTANCEOF_TRUE == 228 && LAST_CHECKCAST == 232);

CODEPTR placeholder() { return reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)); }

// A forward jump whose rel32 is set by land(); answers the end of the jump.
CODEPTR jump_forward(INSTATTR *ia, int cond)
{
    _gen_jmpcc(ia, cond, placeholder(), JMP_FORCE_LONG);
    return ia->ccp;
}

void land(INSTATTR *ia, CODEPTR after)
{
    if (ia->pass != 2)
        return;
    int32_t rel = static_cast<int32_t>(ia->ccp - after);
    std::memcpy(after - 4, &rel, 4);
}

int32_t imm(const void *p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

MethodBlock *pool_method(INSTATTR *ia, CattrT ca) { return QUAD(ca).mb != nullptr ? QUAD(ca).mb : ia->mb; }

// The run-time test: helper `helper` with the object in EAX, the index in EDX and the pool in
// ECX, those three registers kept around it. With `result` >= 0 (an encoder register number)
// the helper's EAX goes there.
void full_test(INSTATTR *ia, int helper, int obj, int32_t index, cp_item_type *cp, int result, bool aligned)
{
    _gen_push(ia, EAX);
    _gen_push(ia, EDX);
    _gen_push(ia, ECX);
    if (obj != EAX)
        _gen_move_gr_gr(ia, EAX, obj);
    _gen_move_gr_i4(ia, EDX, index);
    _gen_move_gr_i4(ia, ECX, imm(cp));
    if (aligned)
        _make_code_align(ia, 1, 4);   // the helper repoints the call with one aligned store
    _gen_call(ia, helper);
    if (result == EAX)
        _gen_move_mem_gr(ia, ESP, 0, 0, 8, EAX, 4, no_override);
    else if (result == EDX)
        _gen_move_mem_gr(ia, ESP, 0, 0, 4, EAX, 4, no_override);
    else if (result == ECX)
        _gen_move_mem_gr(ia, ESP, 0, 0, 0, EAX, 4, no_override);
    else if (result != REG_NONE)
        _gen_move_gr_gr(ia, result, EAX);
    _gen_pop(ia, ECX);
    _gen_pop(ia, EDX);
    _gen_pop(ia, EAX);
}

// The inline part common to both tests: the null test, the array test, the object's class into
// c and its compare with the target class; the forward jumps taken for null, for an array and
// for the exact class.
struct InlineClassTest {
    CODEPTR on_null, on_array, on_exact;
};

InlineClassTest object_class_test(INSTATTR *ia, int r, int c, ClassClass *cb)
{
    InlineClassTest j{};
    _gen_ARITHMETIC_xgr_xgr(ia, gen_test, r, r, 4);
    j.on_null = jump_forward(ia, JMP_EQ);
    _gen_ARITHMETIC_xmm_i4(ia, gen_test, r, 0, 0, offsetof(HObject, lockword), OBJ_FLAG_ARRAY, 1);
    j.on_array = jump_forward(ia, JMP_NE);
    _gen_move_gr_mem(ia, c, r, 0, 0, 0, 4, no_override);
    _gen_move_gr_mem(ia, c, c, 0, 0, 0, 4, no_override);
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, c, imm(cb), 4);
    j.on_exact = jump_forward(ia, JMP_EQ);
    return j;
}

void checkcast(INSTATTR *ia, int r, int c, ClassClass *cb, int32_t index, cp_item_type *cp)
{
    InlineClassTest j = object_class_test(ia, r, c, cb);
    CODEPTR null_done = j.on_null, to_array = j.on_array, exact = j.on_exact;
    _gen_ARITHMETIC_xmm_i4(ia, gen_cmp, c, 0, 0, LAST_CHECKCAST, imm(cb), 4);
    CODEPTR cached = jump_forward(ia, JMP_EQ);
    full_test(ia, HELPER_CHECKCAST_QUICK, r, index, cp, REG_NONE, false);
    _gen_move_mm_i4(ia, c, 0, 0, LAST_CHECKCAST, imm(cb), 4);
    CODEPTR passed = jump_forward(ia, JMP_UNCOND);
    land(ia, to_array);
    full_test(ia, HELPER_CHECKCAST_QUICK, r, index, cp, REG_NONE, false);
    for (CODEPTR j : {null_done, exact, cached, passed})
        land(ia, j);
}

void instanceof(INSTATTR *ia, int r, int c, int res, ClassClass *cb, int32_t index, cp_item_type *cp)
{
    InlineClassTest j = object_class_test(ia, r, c, cb);
    CODEPTR null_false = j.on_null, to_array = j.on_array, exact = j.on_exact;
    _gen_ARITHMETIC_xmm_i4(ia, gen_cmp, c, 0, 0, LAST_INSTANCEOF_TRUE, imm(cb), 4);
    CODEPTR cached_true = jump_forward(ia, JMP_EQ);
    _gen_ARITHMETIC_xmm_i4(ia, gen_cmp, c, 0, 0, LAST_INSTANCEOF_FALSE, imm(cb), 4);
    CODEPTR cached_false = jump_forward(ia, JMP_EQ);
    full_test(ia, HELPER_INSTANCEOF_QUICK, r, index, cp, res, false);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_test, res, res, 4);
    CODEPTR was_false = jump_forward(ia, JMP_EQ);
    _gen_move_mm_i4(ia, c, 0, 0, LAST_INSTANCEOF_TRUE, imm(cb), 4);
    CODEPTR done1 = jump_forward(ia, JMP_UNCOND);
    land(ia, was_false);
    _gen_move_mm_i4(ia, c, 0, 0, LAST_INSTANCEOF_FALSE, imm(cb), 4);
    CODEPTR done2 = jump_forward(ia, JMP_UNCOND);
    land(ia, to_array);
    full_test(ia, HELPER_INSTANCEOF_QUICK, r, index, cp, res, false);
    CODEPTR done3 = jump_forward(ia, JMP_UNCOND);
    land(ia, exact);
    land(ia, cached_true);
    _gen_move_gr_i4(ia, res, 1);
    CODEPTR done4 = jump_forward(ia, JMP_UNCOND);
    land(ia, null_false);
    land(ia, cached_false);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, res, res, 4);
    for (CODEPTR j : {done1, done2, done3, done4})
        land(ia, j);
}

}  // namespace

void gen_type_check(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    bool is_checkcast = Get_OPC(ca) == OPC_CHECKCAST;
    OPINFO t{}, obj{};
    set_ioperand(ia, slot, &obj, src1_cattr(ca));
    if (!is_checkcast)
        set_ioperand(ia, slot, &t, dest_cattr(ca));
    else
        t.otype = OPTYPE_VACANT;
    int32_t index = ca->u.h.idx1;
    cp_item_type *cp = pool_method(ia, ca)->member.clazz->constantpool;
    bool unresolved = Is_UnResolve(ca);
    ClassClass *cb = unresolved ? nullptr : cp[index].clazz;
    ClassClass *object_class = lumora_classJavaLangObject != nullptr ? *lumora_classJavaLangObject : nullptr;
    if (!unresolved && (is_op_vacant(&t) && !is_checkcast))
        return;   // a resolved instanceof whose result is dead: nothing to test
    if (!unresolved && cb == object_class) {
        // Everything passes a cast to Object; instanceof Object is a null test.
        if (is_checkcast)
            return;
        int r = _get_rd_int_oprnd(ia, &obj, 0, -1);
        int res = _alloc_int_reg(ia, 0x7F & ~(1 << r), 1 << r);
        _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, reg_num[res], reg_num[res], 4);
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, reg_num[r], reg_num[r], 4);
        _gen_setcc_gr(ia, reg_num[res], JMP_NE, 1);
        _free_int_reg(ia, r, 0, 0, 1);
        _assoc_int_oprnd(ia, &t, res, 0, 0);
        if (!is_same_op(&obj, &t))
            invalidate_if_lastuse(ia, &obj);
        return;
    }
    int r = _get_rd_int_oprnd(ia, &obj, 0, -1);
    int keep = 1 << r;
    if (unresolved) {
        int res = -1;
        if (!is_checkcast && !is_op_vacant(&t))
            res = _alloc_int_reg(ia, 0x7F & ~keep, keep);
        full_test(ia, is_checkcast ? HELPER_CHECKCAST : HELPER_INSTANCEOF, reg_num[r], index, cp,
                  res >= 0 ? reg_num[res] : REG_NONE, true);
        _free_int_reg(ia, r, 0, 0, 1);
        if (res >= 0)
            _assoc_int_oprnd(ia, &t, res, 0, 0);
    } else {
        int c = _alloc_int_reg(ia, 0x7F & ~keep, keep);
        keep |= 1 << c;
        if (is_checkcast) {
            checkcast(ia, reg_num[r], reg_num[c], cb, index, cp);
            _free_int_reg(ia, c, 0, 0, 1);
            _free_int_reg(ia, r, 0, 0, 1);
        } else {
            int res = _alloc_int_reg(ia, 0x7F & ~keep, keep);
            instanceof(ia, reg_num[r], reg_num[c], reg_num[res], cb, index, cp);
            _free_int_reg(ia, c, 0, 0, 1);
            _free_int_reg(ia, r, 0, 0, 1);
            _assoc_int_oprnd(ia, &t, res, 0, 0);
        }
    }
    if (!is_same_op(&obj, &t))
        invalidate_if_lastuse(ia, &obj);
}

void gen_string_constant(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    OPINFO t{};
    set_ioperand(ia, slot, &t, dest_cattr(ca));
    MethodBlock *mb = pool_method(ia, ca);
    int32_t index = static_cast<int32_t>(ca->e.ext_attr & 0xFFFF);
    cp_item_type *slot_address = &mb->member.clazz->constantpool[index];
    if (Is_UnResolve(ca)) {
        // EB 00 (patched to jump over the resolution once the string is in its pool slot), then
        // the helper call with its parameters in EAX, ECX and EBX: always 23 bytes from the end
        // of the jump to the call's return address.
        _gen_addr1(ia, 0xEB);
        _gen_addr1(ia, 0x00);
        _gen_push(ia, EAX);
        _gen_push(ia, ECX);
        _gen_push(ia, EBX);
        _gen_move_gr_i4(ia, EAX, index);
        _gen_move_gr_i4(ia, ECX, 0);   // no x87 value is live between quadruples
        _gen_move_gr_i4(ia, EBX, imm(mb));
        _gen_call(ia, HELPER_LDC);
        _gen_pop(ia, EBX);
        _gen_pop(ia, ECX);
        _gen_pop(ia, EAX);
    }
    if (is_op_vacant(&t))
        return;
    int r = _get_rd_int_oprnd(ia, &t, 1, -1);
    _gen_move_gr_mem(ia, reg_num[r], REG_NONE, 0, 0, imm(slot_address), 4, no_override);
    _assoc_int_oprnd(ia, &t, r, 0, 0);
}

void gen_multianewarray(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    int dims = ca->u.h.idx2;
    if (dims < 1 || dims > 255)
        gen_give_up(ia, "multianewarray without dimensions");
    OPINFO t{};
    set_ioperand(ia, slot, &t, dest_cattr(ca));
    std::vector<OPINFO> sizes(static_cast<size_t>(dims));
    if (dims <= 2) {
        set_ioperand(ia, slot, &sizes[0], src1_cattr(ca));
        if (dims == 2)
            set_ioperand(ia, slot, &sizes[1], src2_cattr(ca));
    } else {
        set_operand_list(ia, slot, sizes.data(), dims);
    }
    MethodBlock *mb = pool_method(ia, ca);
    cp_item_type *cp = mb->member.clazz->constantpool;
    // The sizes pushed outermost first (the innermost lowest), then the helper's arguments:
    // EAX index, EDX dimensions, ECX constant pool, and in the home area the address of the
    // sizes, the frame pointer and the address of the call's return-address slot.
    int keep = _alloc_int_reg(ia, 1 << reg_index[ESI], 0);
    for (OPINFO &size : sizes) {
        if (is_op_immediate(&size)) {
            _gen_push_imm(ia, get_imm_int_op(&size));
        } else {
            int r = _get_rd_int_oprnd(ia, &size, 0, -1);
            _gen_push(ia, reg_num[r]);
            _free_int_reg(ia, r, 0, 0, 1);
        }
    }
    _flush_int_regs(ia, 0x07, 1 << keep, 1, 0, 0, ia->BB_tbl_idx);
    _gen_move_gr_gr(ia, ESI, ESP);
    _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 24, 4);
    _gen_lea_gr_mm(ia, EAX, ESP, 0, 0, -4);
    _gen_move_mem_gr(ia, ESP, 0, 0, 20, EAX, 4, no_override);
    _gen_move_mem_gr(ia, ESP, 0, 0, 16, EBP, 4, no_override);
    _gen_move_mem_gr(ia, ESP, 0, 0, 12, ESI, 4, no_override);
    _gen_move_gr_i4(ia, EAX, ca->u.h.idx1);
    _gen_move_gr_i4(ia, EDX, dims);
    _gen_move_gr_i4(ia, ECX, imm(cp));
    _gen_call(ia, Is_UnResolve(ca) ? HELPER_MULTIANEWARRAY : HELPER_MULTIANEWARRAY_QUICK);
    _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 4 * dims + 24, 4);
    _free_int_reg(ia, keep, 0, 0, 1);
    int r = _alloc_int_reg(ia, 1 << reg_index[EAX], 0);
    // A negative size, a failed allocation or resolution: the helper left the exception.
    _gen_test_and_throw_exception(ia, JMP_EQ, ZERO_TEST, EAX, 0, 0, 4, EXCEPTION_THROWN, 0, 0);
    for (OPINFO &size : sizes)
        if (is_op_local(&size))
            invalidate_if_lastuse(ia, &size);
    if (is_op_vacant(&t))
        _free_int_reg(ia, r, 0, 0, 1);
    else
        _assoc_int_oprnd(ia, &t, r, 0, 0);
}
