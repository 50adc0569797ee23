// Type checks and string constants (see gen_typecheck.h).
//
// A type test against a class known when the method is compiled is one of:
//   - Object: nothing for checkcast, a null test for instanceof;
//   - a final class or an array of a primitive type: an exact test in line (the method table,
//     or the element type code of the array's flags);
//   - any other class: the inline class cache. The object's class is compared with the target,
//     and (with conditional moves) the class the object's class last passed the same kind of
//     test for (+232 checkcast, +228 instanceof). A miss goes to an out-of-line stub emitted
//     after the method's blocks, which runs the full test (a superclass walk, or the run time's
//     test for interfaces and arrays), stores the target in the cache word when it passed and
//     jumps back. An array object takes the stub's array entry: for a reference array its
//     element class is compared in the same way with the element class of the target.
// A failed checkcast always ends in the run time's test (helper 19), which raises the
// ClassCastException that names both classes; the site then throws it. A class not resolved
// at compile time goes to the helper that resolves it and then points its call at the test of
// a resolved class.
#include "gen_typecheck.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "gen_conv_ops.h"
#include "gen_frame.h"
#include "gen_int_ops.h"
#include "gen_native_code.h"
#include "gen_services.h"
#include "gen_throw.h"
#include "jit_bytecode.h"
#include "jit_cha.h"
#include "jit_compile.h"
#include "jit_regmgr.h"
#include "jit_runtime.h"
#include "jit_vm.h"

extern "C" void _jit_is_instance_of(void);

namespace {

enum : int {
    HELPER_LDC = 0,
    HELPER_CHECKCAST = 11,
    HELPER_INSTANCEOF = 12,
    HELPER_CHECKCAST_QUICK = 15,
    HELPER_INSTANCEOF_QUICK = 16,
    HELPER_JIT_CHECKCAST = 19,
    HELPER_MULTIANEWARRAY = 24,
    HELPER_MULTIANEWARRAY_QUICK = 25,
};

constexpr int32_t SUPERCLASS = offsetof(ClassClass, superclass);
constexpr int32_t METHODTABLE = offsetof(ClassClass, methodtable);
constexpr int32_t LAST_INSTANCEOF_FALSE = offsetof(ClassClass, last_instanceof_false_subclass_of);
constexpr int32_t LAST_INSTANCEOF_TRUE = offsetof(ClassClass, last_instanceof_true_subclass_of);
constexpr int32_t LAST_CHECKCAST = offsetof(ClassClass, last_checkcast_subclass_of);
static_assert(SUPERCLASS == 76 && METHODTABLE == 112);
static_assert(LAST_INSTANCEOF_FALSE == 224 && LAST_INSTANCEOF_TRUE == 228 && LAST_CHECKCAST == 232);
constexpr int32_t CLASS_OBJECT = offsetof(ClassClass, mirrored_data.classobject);
static_assert(CLASS_OBJECT == 12);
constexpr int32_t ARRAY_FLAGS = offsetof(HObject, lockword);
// The flags byte of a reference array after `and 0xF8`.
constexpr int32_t REFERENCE_ARRAY_FLAGS = T_CLASS << OBJ_ARRAY_TYPE_SHIFT;

// What the quadruple knows of its object (its attribute bits), as the type tests use it.
struct Known {
    bool non_null;      // no null test
    bool null_faults;   // no null test either: a null object faults at its first dereference
    bool array;         // an array for certain
    bool not_array;     // no array for certain: no array test
};
constexpr uint32_t KNOWN_NULL_FAULTS = 1u << 20;
constexpr uint32_t KNOWN_NOT_ARRAY = 1u << 22;
constexpr uint32_t KNOWN_NON_NULL = 1u << 23;
constexpr uint32_t KNOWN_ARRAY = 1u << 24;

Known known_of(CattrT ca)
{
    uint32_t a = ca->attr;
    bool arr = (a & KNOWN_ARRAY) != 0, not_arr = (a & KNOWN_NOT_ARRAY) != 0;
    return {(a & KNOWN_NON_NULL) != 0, (a & KNOWN_NULL_FAULTS) != 0, arr && !not_arr, not_arr && !arr};
}

bool null_tested(const Known &k) { return !k.non_null && !k.null_faults; }

// A dereference of an object that was not tested for null: a null object faults here, and the
// fault raises NullPointerException.
void note_null_fault(INSTATTR *ia, const Known &k, bool &first)
{
    if (first && k.null_faults && ia->pass == 2)
        jit_register_exception_site(ia->ccp);
    first = false;
}

CODEPTR placeholder() { return reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)); }

// A forward jump whose rel32 is set by land(); answers the end of the jump.
CODEPTR jump_forward(INSTATTR *ia, int cond)
{
    _gen_jmpcc(ia, cond, placeholder(), JMP_FORCE_LONG);
    return ia->ccp;
}

// The same with a rel8 (the target lies within the next few instructions).
CODEPTR jump_short(INSTATTR *ia, int cond)
{
    _gen_jmpcc(ia, cond, placeholder(), JMP_SHORT);
    return ia->ccp;
}

void land_at(INSTATTR *ia, CODEPTR after, CODEPTR target)
{
    if (ia->pass != 2 || after == nullptr)
        return;
    int32_t rel = static_cast<int32_t>(target - after);
    std::memcpy(after - 4, &rel, 4);
}

void land(INSTATTR *ia, CODEPTR after) { land_at(ia, after, ia->ccp); }

void land_short(INSTATTR *ia, CODEPTR after)
{
    if (ia->pass != 2 || after == nullptr)
        return;
    int32_t rel = static_cast<int32_t>(ia->ccp - after);
    assert(rel >= -128 && rel <= 127 && "short jump in range");
    after[-1] = static_cast<uint8_t>(rel);
}

int32_t imm(const void *p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

MethodBlock *pool_method(INSTATTR *ia, CattrT ca) { return QUAD(ca).mb != nullptr ? QUAD(ca).mb : ia->mb; }

bool is_named(const ClassClass *cb, const char *name) { return cb->name != nullptr && std::strcmp(cb->name, name) == 0; }

// The two interfaces every array implements.
bool array_interface(const ClassClass *cb)
{
    return is_named(cb, "java/lang/Cloneable") || is_named(cb, "java/io/Serializable");
}

// The element class of a reference-array class (null for any other class, or while unknown):
// entry 3 of an array class's constant pool. Only an array class has it.
ClassClass *element_class(ClassClass *cb)
{
    if (!cbIsArray(cb) || cb->constantpool == nullptr || cb->constantpool_count <= CONSTANT_POOL_ARRAY_CLASS_INDEX)
        return nullptr;
    char e = cb->name[1];
    if (e != 'L' && e != '[')
        return nullptr;
    return cb->constantpool[CONSTANT_POOL_ARRAY_CLASS_INDEX].clazz;
}

// Element type code of an array-of-primitive class, 0 for other classes.
int primitive_element_code(const ClassClass *cb)
{
    if (!cbIsArray(cb))
        return 0;
    switch (cb->name[1]) {
    case 'B': return T_BYTE;
    case 'C': return T_CHAR;
    case 'F': return T_FLOAT;
    case 'D': return T_DOUBLE;
    case 'I': return T_INT;
    case 'J': return T_LONG;
    case 'S': return T_SHORT;
    case 'Z': return T_BOOLEAN;
    }
    return 0;
}

// The run-time test of the unresolved forms: helper `helper` with the object in EAX, the index
// in EDX and the pool in ECX, those three registers kept around it. With `result` >= 0 (an
// encoder register number) the helper's EAX goes there.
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

// EAX, EDX and ECX saved around a call; `result` (an encoder register or REG_NONE) receives
// EAX's value as the call left it, the others come back unchanged.
void save_call_registers(INSTATTR *ia)
{
    _gen_push(ia, EAX);
    _gen_push(ia, EDX);
    _gen_push(ia, ECX);
}

void restore_call_registers(INSTATTR *ia, int result)
{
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

}  // namespace

// The full checkcast through the run time (helper 19: EAX object, EDX class, ECX frame
// pointer, the address of the call's return-address slot in the fourth argument's home slot),
// every register kept. The helper answers 1 for null or an instance; otherwise it has raised
// ClassCastException naming both classes, and the site throws it.
void gen_checkcast(INSTATTR *ia, ClassClass *cb, int obj)
{
    save_call_registers(ia);
    if (obj != EAX)
        _gen_move_gr_gr(ia, EAX, obj);
    _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 16, 4);
    _gen_lea_gr_mm(ia, EDX, ESP, 0, 0, -4);
    _gen_move_mem_gr(ia, ESP, 0, 0, 12, EDX, 4, no_override);
    _gen_move_gr_i4(ia, EDX, imm(cb));
    _gen_move_gr_gr(ia, ECX, EBP);
    _gen_call(ia, HELPER_JIT_CHECKCAST);
    _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 16, 4);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EAX, EAX, 4);
    restore_call_registers(ia, REG_NONE);   // pops keep the flags
    _gen_test_and_throw_exception(ia, JMP_EQ, NO_TEST, 0, 0, 0, 4, EXCEPTION_THROWN, 0, 0);
}

// The full instanceof through the virtual machine's instance test (EAX object, EDX class,
// ECX execution environment, 12 bytes of home area): 0 or 1 into `result` (an encoder register
// other than the object's), every other register kept. The object is not null.
void gen_instanceof(INSTATTR *ia, ClassClass *cb, int result, int obj)
{
    save_call_registers(ia);
    if (obj != EAX)
        _gen_move_gr_gr(ia, EAX, obj);
    _gen_get_ee(ia, ECX);
    _gen_move_gr_i4(ia, EDX, imm(cb));
    _gen_ARITHMETIC_xgr_i4(ia, gen_sub, ESP, 12, 4);
    _gen_call_(ia, reinterpret_cast<CODEPTR>(_jit_is_instance_of), ia->mb);
    _gen_ARITHMETIC_xgr_i4(ia, gen_and, EAX, 0xFF, 4);
    _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 12, 4);
    restore_call_registers(ia, result);
}

namespace {

// One inline class cache: what its miss stub needs.
struct objcache_ctl {
    objcache_ctl *next;
    int opcode;
    ClassClass *cb;
    ClassClass *element;            // of an array-class target; null otherwise
    int16_t sp_offset;
    int16_t bbidx, cattridx;
    int32_t bcpos;
    CODEPTR cp_miss;                // end of the inline jne to the stub (the hit path)
    CODEPTR done;
    CODEPTR cp_instanceof_nullp;    // instanceof's je on null
    CODEPTR cp_instanceof_array;    // instanceof's jne on an array that cannot pass
    CODEPTR cp_obj_is_array;        // the jne of an array object to the stub's array entry
    CODEPTR cp_checkcast_array;     // checkcast to a class that is no array class: the jne of an
                                    // array object to the run time's test (which raises)
    bool exact_only;                // a failed exact test: the stub only raises the exception
    int preg_cmov, preg_clazz, preg_ref;
};

objcache_ctl *new_record(INSTATTR *ia, int opcode, ClassClass *cb)
{
    auto *p = static_cast<objcache_ctl *>(cg_wmem_alloc(ia, sizeof(objcache_ctl)));
    std::memset(p, 0, sizeof *p);
    p->opcode = opcode;
    p->cb = cb;
    p->sp_offset = ia->md->current_sp_offset;
    p->bbidx = static_cast<int16_t>(ia->BB_tbl_idx);
    p->cattridx = static_cast<int16_t>(ia->codeattr_idx);
    p->bcpos = current_site_position(ia);
    p->next = static_cast<objcache_ctl *>(ia->minfo->objcache_anchor);
    ia->minfo->objcache_anchor = p;
    return p;
}

int32_t cache_word(int opcode) { return opcode == OPC_CHECKCAST ? LAST_CHECKCAST : LAST_INSTANCEOF_TRUE; }

// clazz against `target`, and with conditional moves the class clazz last passed the same
// test for (cmov holds clazz beforehand): the flags answer whether either is the target.
void cache_compare(INSTATTR *ia, int opcode, int clazz, int cmov, ClassClass *target)
{
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, clazz, imm(target), 4);
    if (lumora_processor_cmov_support) {
        _gen_cmove_gr_mm(ia, JMP_NE, cmov, clazz, 0, 0, cache_word(opcode), 4);
        _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, cmov, imm(target), 4);
    }
}

// Final classes and arrays of a primitive type: the exact test in line. `s` is a scratch
// register (instanceof: the result register). A failed checkcast goes to a stub that raises
// the exception.
void class_check_fast(INSTATTR *ia, int opcode, ClassClass *cb, int ref, int s, const Known &k)
{
    bool checkcast = opcode == OPC_CHECKCAST;
    int code = primitive_element_code(cb);
    std::vector<CODEPTR> to_false;
    CODEPTR on_null = nullptr;
    bool first = true;
    if (null_tested(k)) {
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, ref, ref, 4);
        on_null = jump_short(ia, JMP_EQ);
    }
    CODEPTR fail_array = nullptr;
    if (code != 0) {
        // The flags byte of an array of that type; no other object has bit 1 set.
        note_null_fault(ia, k, first);
        _gen_move_gr_mem(ia, s, ref, 0, 0, ARRAY_FLAGS, 4, no_override);
        _gen_ARITHMETIC_xgr_i4(ia, gen_and, s, 0xFA, 4);
        _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, s, code * 8 + 2, 4);
    } else {
        if (!k.not_array) {
            note_null_fault(ia, k, first);
            _gen_ARITHMETIC_xmm_i4(ia, gen_test, ref, 0, 0, ARRAY_FLAGS, OBJ_FLAG_ARRAY, 1);
            if (checkcast)
                fail_array = jump_forward(ia, JMP_NE);
            else
                to_false.push_back(jump_short(ia, JMP_NE));
        }
        note_null_fault(ia, k, first);
        if (cbIsLinked(cb) && cb->methodtable != nullptr) {
            _gen_ARITHMETIC_xmm_i4(ia, gen_cmp, ref, 0, 0, 0, imm(cb->methodtable), 4);
        } else {
            _gen_move_gr_mem(ia, s, ref, 0, 0, 0, 4, no_override);
            _gen_ARITHMETIC_xmm_i4(ia, gen_cmp, s, 0, 0, 0, imm(cb), 4);
        }
    }
    if (checkcast) {
        objcache_ctl *p = new_record(ia, opcode, cb);
        p->exact_only = true;
        p->preg_ref = ref;
        _gen_jmpcc(ia, JMP_NE, placeholder(), JMP_FORCE_LONG);
        p->cp_miss = ia->ccp;
        p->cp_obj_is_array = fail_array;
        land_short(ia, on_null);
        p->done = ia->ccp;
        return;
    }
    to_false.push_back(jump_short(ia, JMP_NE));
    _gen_move_gr_i4(ia, s, 1);
    CODEPTR to_end = jump_short(ia, JMP_UNCOND);
    land_short(ia, on_null);
    for (CODEPTR j : to_false)
        land_short(ia, j);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, s, s, 4);
    land_short(ia, to_end);
}

// The inline cache (registers: the object ref, the class clazz, the scratch cmov; for
// instanceof clazz ends holding the result).
void class_cache(INSTATTR *ia, int opcode, ClassClass *cb, int ref, int clazz, int cmov, const Known &k)
{
    bool checkcast = opcode == OPC_CHECKCAST;
    objcache_ctl *p = new_record(ia, opcode, cb);
    p->preg_ref = ref;
    p->preg_clazz = clazz;
    p->preg_cmov = cmov;
    p->element = element_class(cb);
    std::vector<CODEPTR> to_hit;
    bool first = true;
    if (null_tested(k)) {
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, ref, ref, 4);
        if (checkcast)
            to_hit.push_back(jump_short(ia, JMP_EQ));   // null passes
        else
            p->cp_instanceof_nullp = jump_forward(ia, JMP_EQ);
    }
    if (!k.not_array) {
        note_null_fault(ia, k, first);
        _gen_ARITHMETIC_xmm_i4(ia, gen_test, ref, 0, 0, ARRAY_FLAGS, OBJ_FLAG_ARRAY, 1);
        if (array_interface(cb))
            to_hit.push_back(jump_short(ia, JMP_NE));   // every array passes
        else if (cbIsArray(cb))
            p->cp_obj_is_array = jump_forward(ia, JMP_NE);
        else if (checkcast)
            p->cp_checkcast_array = jump_forward(ia, JMP_NE);
        else
            p->cp_instanceof_array = jump_forward(ia, JMP_NE);
    }
    note_null_fault(ia, k, first);
    _gen_move_gr_mem(ia, clazz, ref, 0, 0, 0, 4, no_override);
    _gen_move_gr_mem(ia, clazz, clazz, 0, 0, 0, 4, no_override);
    // The stub's marker register never holds -1 on the ordinary miss: the class is in it.
    _gen_move_gr_gr(ia, cmov, clazz);
    cache_compare(ia, opcode, clazz, cmov, cb);
    p->cp_miss = jump_forward(ia, JMP_NE);
    for (CODEPTR j : to_hit)
        land_short(ia, j);
    if (!checkcast)
        _gen_move_gr_i4(ia, clazz, 1);
    p->done = ia->ccp;
}

// The superclass walk from clazz (w a scratch): the flags say equal when cb was found. An
// instanceof that does not find it records the class as failed (+224).
void check_subclassof(INSTATTR *ia, ClassClass *cb, int clazz, int w)
{
    _gen_move_gr_gr(ia, w, clazz);
    CODEPTR loop = ia->ccp;
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, w, imm(cb), 4);
    CODEPTR found = jump_short(ia, JMP_EQ);
    _gen_move_gr_mem(ia, w, w, 0, 0, SUPERCLASS, 4, no_override);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_test, w, w, 4);
    _gen_jmpcc(ia, JMP_NE, loop, JMP_SHORT);
    // Not found: w is 0; the flags are made to say "not equal".
    _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, w, 1, 4);
    land_short(ia, found);
}

// The stub of one record.
void class_cache_miss(INSTATTR *ia, objcache_ctl *p)
{
    bool checkcast = p->opcode == OPC_CHECKCAST;
    int ref = p->preg_ref;
    if (p->exact_only) {
        // A final class or a primitive array that the object is not: the run time raises the
        // exception (a null object never comes here).
        land(ia, p->cp_miss);
        land(ia, p->cp_obj_is_array);
        gen_checkcast(ia, p->cb, ref);
        _gen_jmpcc(ia, JMP_UNCOND, p->done, JMP_FORCE_LONG);
        return;
    }
    if (p->cp_checkcast_array != nullptr) {
        // An array cast to a class that is none: only the run time's exception remains.
        land(ia, p->cp_checkcast_array);
        gen_checkcast(ia, p->cb, ref);
        _gen_jmpcc(ia, JMP_UNCOND, p->done, JMP_FORCE_LONG);
    }
    int clazz = p->preg_clazz, cmov = p->preg_cmov;
    int32_t word = cache_word(p->opcode);
    CODEPTR hit = p->cp_miss;   // the end of the inline jne: the hit path
    std::vector<CODEPTR> to_full;
    bool array_entry = p->cp_obj_is_array != nullptr;
    bool marker = array_entry && p->element != nullptr;
    CODEPTR to_prim = nullptr;
    if (array_entry) {
        land(ia, p->cp_obj_is_array);
        if (p->element == nullptr) {
            // An array class whose element class is not known: no element to compare, and no
            // cache update.
            _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, clazz, clazz, 4);
            to_full.push_back(jump_short(ia, JMP_UNCOND));
        } else {
            _gen_move_gr_mem(ia, clazz, ref, 0, 0, ARRAY_FLAGS, 4, no_override);
            _gen_ARITHMETIC_xgr_i4(ia, gen_and, clazz, OBJ_ARRAY_TYPE_MASK, 4);
            _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, clazz, REFERENCE_ARRAY_FLAGS, 4);
            to_prim = jump_short(ia, JMP_NE);
            // The element class, in the word after the last element.
            _gen_move_gr_mem(ia, clazz, ref, 0, 0, 0, 4, no_override);
            _gen_move_gr_mem(ia, clazz, ref, clazz, 4, OBJ_HEADER_SIZE, 4, no_override);
            _gen_move_gr_gr(ia, cmov, clazz);
            cache_compare(ia, p->opcode, clazz, cmov, p->element);
            _gen_jmpcc(ia, JMP_EQ, hit, JMP_FORCE_LONG);
            _gen_move_gr_i4(ia, cmov, -1);   // the array marker
            to_full.push_back(jump_short(ia, JMP_UNCOND));
        }
    }
    if (!checkcast) {
        land(ia, p->cp_miss);
        _gen_ARITHMETIC_xmm_i4(ia, gen_cmp, clazz, 0, 0, LAST_INSTANCEOF_FALSE, imm(p->cb), 4);
        to_full.push_back(jump_short(ia, JMP_NE));
        land(ia, p->cp_instanceof_nullp);
        land(ia, p->cp_instanceof_array);
        _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, clazz, clazz, 4);
        _gen_jmpcc(ia, JMP_UNCOND, p->done, JMP_FORCE_LONG);
    }
    if (to_prim != nullptr) {
        land_short(ia, to_prim);
        _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, clazz, clazz, 4);
    }
    // The full test.
    for (CODEPTR j : to_full)
        land_short(ia, j);
    if (checkcast)
        land(ia, p->cp_miss);
    if (marker)
        _gen_push(ia, cmov);
    bool run_time = array_entry || cbIsInterface(p->cb);
    CODEPTR skip_update = nullptr, skip_update2 = nullptr;
    if (checkcast) {
        if (run_time) {
            gen_checkcast(ia, p->cb, ref);
        } else {
            check_subclassof(ia, p->cb, clazz, cmov);
            CODEPTR passed = jump_short(ia, JMP_EQ);
            gen_checkcast(ia, p->cb, ref);   // raises the exception naming both classes
            land_short(ia, passed);
        }
    } else {
        // The result in cmov (the marker, if any, is on the stack).
        if (run_time) {
            gen_instanceof(ia, p->cb, cmov, ref);
            _gen_ARITHMETIC_xgr_xgr(ia, gen_test, cmov, cmov, 4);
            skip_update = jump_short(ia, JMP_EQ);
        } else {
            check_subclassof(ia, p->cb, clazz, cmov);
            CODEPTR found = jump_short(ia, JMP_EQ);
            _gen_move_mm_i4(ia, clazz, 0, 0, LAST_INSTANCEOF_FALSE, imm(p->cb), 4);
            _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, cmov, cmov, 4);
            skip_update = jump_short(ia, JMP_UNCOND);
            land_short(ia, found);
            _gen_move_gr_i4(ia, cmov, 1);
        }
    }
    // Passed: the cache word of the class (the element class after an array test) names the
    // target (its element class).
    if (array_entry) {
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, clazz, clazz, 4);
        skip_update2 = jump_short(ia, JMP_EQ);
    }
    if (marker) {
        _gen_ARITHMETIC_xmm_i4(ia, gen_cmp, ESP, 0, 0, 0, -1, 4);
        CODEPTR not_marked = jump_short(ia, JMP_NE);
        _gen_move_mm_i4(ia, clazz, 0, 0, word, imm(p->element), 4);
        CODEPTR stored = jump_short(ia, JMP_UNCOND);
        land_short(ia, not_marked);
        _gen_move_mm_i4(ia, clazz, 0, 0, word, imm(p->cb), 4);
        land_short(ia, stored);
    } else {
        _gen_move_mm_i4(ia, clazz, 0, 0, word, imm(p->cb), 4);
    }
    land_short(ia, skip_update);
    land_short(ia, skip_update2);
    if (!checkcast)
        _gen_move_gr_gr(ia, clazz, cmov);
    if (marker)
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESP, 4, 4);
    _gen_jmpcc(ia, JMP_UNCOND, p->done, JMP_FORCE_LONG);
}

}  // namespace

void init_class_cache(MinfoT *minfo) { minfo->objcache_anchor = nullptr; }

void gen_call_rtlib_in_class_cache_miss(INSTATTR *ia)
{
    assert(!is_CS_scope(ia) && "!is_CS_scope(inst_attr)");
    instgenattribute_md *md = ia->md;
    int16_t saved_sp = md->current_sp_offset;
    int saved_bb = ia->BB_tbl_idx, saved_ca = ia->codeattr_idx;
    for (auto *p = static_cast<objcache_ctl *>(ia->minfo->objcache_anchor); p != nullptr; p = p->next) {
        if (md->current_sp_offset != p->sp_offset) {
            md->current_sp_offset = p->sp_offset;
            if (ia->pass == 2)
                update_sp_offset_table(ia, p->sp_offset);
        }
        ia->BB_tbl_idx = p->bbidx;
        ia->codeattr_idx = p->cattridx;
        if (ia->pass == 2)
            register_bytecode_position(ia, p->bcpos, ia->ccp);
        // A failed cast raises its exception from the stub, in the site's Java frame.
        note_inlined_frame(ia, inlined_frame_of_code(ia->minfo, current_site_code(ia)));
        class_cache_miss(ia, p);
        md->current_sp_offset = p->sp_offset;
    }
    ia->minfo->objcache_anchor = nullptr;
    md->current_sp_offset = saved_sp;
    ia->BB_tbl_idx = saved_bb;
    ia->codeattr_idx = saved_ca;
}

void gen_type_check(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    int opcode = Get_OPC(ca);
    bool is_checkcast = opcode == OPC_CHECKCAST;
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
    Known k = known_of(ca);
    if (!unresolved && (is_op_vacant(&t) && !is_checkcast))
        return;   // a resolved instanceof whose result is dead: nothing to test
    if (!unresolved && (cb == object_class || (k.array && array_interface(cb)))) {
        // Everything passes a cast to Object (and an array one to Cloneable or Serializable);
        // instanceof is a null test.
        if (is_checkcast)
            return;
        assert(!k.null_faults && "instanceof of a supertype of every object tests null");
        int res;
        if (k.non_null) {
            res = _alloc_int_reg(ia, 0x7F, 0);
            _gen_move_gr_i4(ia, reg_num[res], 1);
        } else {
            int r = _get_rd_int_oprnd(ia, &obj, 0, -1);
            // setcc writes a byte register: the result needs one with a byte form
            res = _alloc_int_reg(ia, 0x0F & ~(1 << r), 1 << r);
            _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, reg_num[res], reg_num[res], 4);
            _gen_ARITHMETIC_xgr_xgr(ia, gen_test, reg_num[r], reg_num[r], 4);
            _gen_setcc_gr(ia, reg_num[res], JMP_NE, 1);
            _free_int_reg(ia, r, 0, 0, 1);
        }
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
    } else if ((cbIsFinal(cb) && !cbIsArray(cb)) || primitive_element_code(cb) != 0) {
        int s = _alloc_int_reg(ia, 0x7F & ~keep, keep);
        class_check_fast(ia, opcode, cb, reg_num[r], reg_num[s], k);
        _free_int_reg(ia, r, 0, 0, 1);
        if (is_checkcast)
            _free_int_reg(ia, s, 0, 0, 1);
        else
            _assoc_int_oprnd(ia, &t, s, 0, 0);
    } else if (copt("NINLINECAST")) {
        // No cache: the run time's test in line.
        bool closed = close_fp_scope(ia);
        if (is_checkcast) {
            gen_checkcast(ia, cb, reg_num[r]);
            _free_int_reg(ia, r, 0, 0, 1);
        } else {
            int res = _alloc_int_reg(ia, 0x7F & ~keep, keep);
            CODEPTR on_null = nullptr;
            _gen_ARITHMETIC_xgr_xgr(ia, gen_xor, reg_num[res], reg_num[res], 4);
            if (null_tested(k)) {
                _gen_ARITHMETIC_xgr_xgr(ia, gen_test, reg_num[r], reg_num[r], 4);
                on_null = jump_forward(ia, JMP_EQ);
            }
            gen_instanceof(ia, cb, reg_num[res], reg_num[r]);
            land(ia, on_null);
            _free_int_reg(ia, r, 0, 0, 1);
            _assoc_int_oprnd(ia, &t, res, 0, 0);
        }
        reopen_fp_scope(ia, closed);
    } else {
        // The class register is not EAX (the run time's answer comes back there).
        int clazz = _alloc_int_reg(ia, 0x7E & ~keep, keep);
        keep |= 1 << clazz;
        int cmov = _alloc_int_reg(ia, 0x7F & ~keep, keep);
        class_cache(ia, opcode, cb, reg_num[r], reg_num[clazz], reg_num[cmov], k);
        _free_int_reg(ia, cmov, 0, 0, 1);
        _free_int_reg(ia, r, 0, 0, 1);
        if (is_checkcast)
            _free_int_reg(ia, clazz, 0, 0, 1);
        else
            _assoc_int_oprnd(ia, &t, clazz, 0, 0);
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
    // The immediate names the pool slot. A resolved string of a trivial callee expanded in
    // place names its callee's slot: the index is not one of this method's pool.
    auto *named = static_cast<cp_item_type *>(QUAD(ca).imm.ptr);
    bool own_pool = named == nullptr || named == slot_address;
    if (!own_pool && !Is_UnResolve(ca))
        slot_address = named;
    if (Is_UnResolve(ca)) {
        // EB 00 (patched to jump over the resolution once the string is in its pool slot), then
        // the helper call with its parameters in EAX, ECX and EBX: always 23 bytes from the end
        // of the jump to the call's return address.
        _gen_nop_if_chapatch_target(ia);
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
    // A class literal: the slot holds the class record, whose Class object the site's
    // resolution made.
    if (own_pool && CONSTANT_POOL_TYPE_TABLE_GET_TYPE(mb->member.clazz->constantpool, index) == CONSTANT_Class)
        _gen_move_gr_mem(ia, reg_num[r], reg_num[r], 0, 0, CLASS_OBJECT, 4, no_override);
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
