// Throw sites of compiled code (see gen_throw.cpp).
#pragma once

#include "gen_instattr.h"
#include "jit_vm.h"

// A test (compare kind of jit_runtime.h) and a jump under `cond` to the stub that raises
// `exception_type` with param1 (for an index out of bounds: the register holding the index,
// whose value the exception reports). JMP_UNCOND with
// CMP_NONE is the unconditional throw. The first form checks the scheduling scope.
int gen_test_and_throw_exception(INSTATTR *ia, int cond, int cmp_kind, int reg1, int reg2, int32_t val, int size,
                                 uint32_t exception_type, uint32_t param1, uint32_t param2);
int _gen_test_and_throw_exception(INSTATTR *ia, int cond, int cmp_kind, int reg1, int reg2, int32_t val, int size,
                                  uint32_t exception_type, uint32_t param1, uint32_t param2);
// Marks the throw site made last: bit 0 of `param_regs` says its param1 names a register, bit 1
// its param2; its stub then passes the values of both (an index out of bounds: the index and the
// length; a failed array store: the stored object).
void mark_throw_site_registers(INSTATTR *ia, int param_regs);
// The stubs of the throw sites recorded so far that have none.
void gen_call_rtlib_to_throw_exception(INSTATTR *ia, int reg_bits, int spill_offset);
// Throws the object in `reg` (NullPointerException for null).
void gen_athrow(INSTATTR *ia, int reg);
// test reg, reg and a jump to the NullPointerException stub.
void gen_explicit_nullpointer_check(INSTATTR *ia, int reg);
// The bytecode position (-1: none) and the try region (-1: none) of the quadruple being
// emitted, for out-of-line code that must raise its exceptions as the quadruple would.
int32_t current_site_position(INSTATTR *ia);
// The bytecode position of record `ca` in the method of its block's Java frame (-1 when the
// record comes from another method or has none).
int32_t own_bytecode_position(INSTATTR *ia, struct codeattribute *ca);
int32_t current_site_try_region(INSTATTR *ia);
// The record being emitted (block BB_tbl_idx, index codeattr_idx), or null outside the blocks.
struct codeattribute *current_site_code(INSTATTR *ia);
