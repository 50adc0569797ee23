// Resolution sites of compiled code: the back-patch record of a site whose constant-pool entry
// or class state is settled at its first execution, and the emitters of the sites and of
// their out-of-line resolver stubs.
#pragma once

#include <cstdint>

#include "jit_compile.h"
#include "jit_quad.h"
#include "jit_vm.h"

struct instgenattribute;

// One site; the records of a method form a list anchored at resolve_backpatch_anchor of its
// methodinformation, newest first (reverse code order). Allocated from the method's work pool.
struct resolve_backpatch {
    resolve_backpatch *next;
    CODEPTR cp_patch;       // just behind the site's call rel32
    uint16_t p_opc;         // quadruple opcode of the site
    uint16_t p_bbidx;       // block that holds the site
    MethodBlock *p_mb;      // method whose constant pool holds the entry; null for a class check
    int32_t p_index;        // constant-pool index with flags; the class block for a class check
    uint32_t p_fstat;       // x87 live-status word at the site
    int32_t p_breg;
    int32_t p_treg;
    int32_t p_treg2;
    int16_t sp_offset;      // stack-pointer offset inside the stub (the site's minus 4)
    uint16_t p_cattridx;    // code attribute of the site within its block
};

// Helper numbers of the run-time table that resolver stubs call.
constexpr int RT_HELPER_GETSTATIC = 2;
constexpr int RT_HELPER_PUTSTATIC = 3;
constexpr int RT_HELPER_GETFIELD = 4;
constexpr int RT_HELPER_PUTFIELD = 5;
constexpr int RT_HELPER_EXECUTE_CLINIT = 196;
constexpr int RT_HELPER_RESOLVE_INVOKE = 197;
constexpr int RT_HELPER_RESOLVE_DISPATCH = 198;
// The thread switch at a loop head: keeps every register, the flags and the x87 state.
constexpr int RT_HELPER_THREAD_SWITCH = 199;

// p_index of an invocation site: constant-pool index in bits 0-15, the invocation kind
// (INVOKE_OP_*) in bits 16-23.
constexpr int32_t RESOLVE_INVOKE_KIND_SHIFT = 16;
// A dispatching site (a virtual or interface call, helper 198) also names in bits 24-27 the
// register that receives the method block (or, for a virtual call, holds the receiver's method
// table until then), by its number in the processor's encoding (EAX 0, ECX 1, ... EDI 7).
constexpr int32_t RESOLVE_INVOKE_REG_SHIFT = 24;
// A site in front of a call's null check that only resolves (helper 198): the call's
// resolution errors come before a null receiver's NullPointerException. It becomes the 6-byte
// no-op once the method is resolved.
constexpr int32_t RESOLVE_INVOKE_ONLY = 1 << 28;

// Bytes the size pass reserves for the stub of one site: the stub's 27 bytes (three pushes,
// three immediate loads, the call, three pops and the return) and, for a field or static
// site, the template behind it, up to two 10-byte stores of immediates.
constexpr int RESOLVE_STUB_RESERVE = 38;
constexpr int RESOLVE_FIELD_STUB_RESERVE = 27 + 20;

// Flags in p_index of a field or static load site: the loaded value is dead (the site only
// resolves), the high word of a long is dead.
constexpr int32_t RESOLVE_FIELD_TARGET_VACANT = static_cast<int32_t>(0x80000000u);
constexpr int32_t RESOLVE_FIELD_HIGH_VACANT = 0x40000000;
// The displacement of a field site's template, replaced when the site is rewritten.
constexpr uint32_t FIELD_SITE_PLACEHOLDER = 0xDEADBEEFu;

void init_resolve_backpatch_anchor(MinfoT *minfo);
void register_resolve_code_backpatch(instgenattribute *inst_attr, CODEPTR cp, int opc, int32_t index, uint32_t fstat,
                                     int32_t reg_base, int32_t reg_val, int32_t reg_val2);
bool is_same_resolve_call(instgenattribute *inst_attr, const resolve_backpatch *a, const resolve_backpatch *b);
void gen_call_runtime_resolver(instgenattribute *inst_attr);

// The check that class `cb` is initialized before what follows (its initializer run at the
// first execution); nothing for a class that is initialized already.
void gen_execute_static_initializer(instgenattribute *inst_attr, ClassClass *cb);
// The class check in front of a static call into class `cb` in `slot`, unless a check of the
// same class precedes it in its block.
void gen_class_check_for_call(instgenattribute *inst_attr, CattrT *slot, ClassClass *cb);
// The site of the current invocation quadruple, whose target is settled at its first
// execution: the helper resolves the method of constant-pool entry `index` of the class of the
// quadruple's method (kind: bits 16-19 of the quadruple's attr), runs the class initializer
// of a static target, makes the site a direct call and calls the target; the arguments are in
// place (registers and stack) when the site executes.
void gen_resolve_invoke_site(instgenattribute *inst_attr, int opc, int index, int kind);
// The site of a virtual or interface call whose method is settled at its first execution: 6
// bytes that the helper rewrites into the load of the method block into register `reg` —
// mov reg, [reg + 4 * slot + 4] from the method table the register holds
// for a virtual call, mov reg, imm32 for a method without a slot and for an interface call's
// resolved method. Where the method block depends on the receiver in another way, the site
// stays and the helper sets the register at each execution. `reg` is the encoder's register
// number.
void gen_resolve_dispatch_site(instgenattribute *inst_attr, int opc, int index, int kind, int reg);
// In front of the null check in `slot`: when the invocation it guards is settled at its first
// execution, a site that resolves the invocation's method first.
void gen_resolve_before_null_check(instgenattribute *inst_attr, CattrT *slot);

// The site of a field or static access (opc: its get/put quadruple kind) whose field is
// settled at its first execution, `filler` bytes behind the call so that the site is as long
// as the access it becomes (template registers: p_breg base, with bit 31 for a stored
// immediate of a field; p_treg, p_treg2 value or target registers, or immediates). A site that
// becomes an access through an object that may be null is an exception site. Answers the
// code position behind the call.
CODEPTR gen_resolve_field_site(instgenattribute *inst_attr, int opc, int32_t index, int32_t flags, int32_t reg_base,
                               int32_t reg_val, int32_t reg_val2, int filler, bool may_fault);

// An invocation (integer, long, reference or no result) whose target is not known at compile
// time (static and nonvirtual calls), or does not match the kind of the call (any call):
// emitted as a resolution site with the arguments loaded by the call's descriptor. False for
// the calls it does not take (the caller emits them).
bool gen_invoke_resolved_at_run_time(instgenattribute *inst_attr, CattrT *slot, OPINFO *toperand, OPINFO *toperand_hi);
