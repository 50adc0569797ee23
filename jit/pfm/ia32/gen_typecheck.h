// Type checks and string constants of compiled code: checkcast and instanceof against a class
// known when the method is compiled (an inline class cache in front of the full test of the
// run time) or settled at the first execution (a self-patching helper call), and ldc of a
// string (the load of its constant-pool slot, resolved at the first execution when needed), and
// multianewarray.
#pragma once

#include "gen_instattr.h"
#include "jit_quad.h"

// checkcast (OPC_CHECKCAST) and instanceof (OPC_INSTANCEOF) quadruples.
void gen_type_check(INSTATTR *ia, CattrT *slot);
// The inline class caches of a pass: none at its start; their miss stubs after the blocks.
void init_class_cache(MinfoT *minfo);
void gen_call_rtlib_in_class_cache_miss(INSTATTR *ia);
// The full tests of the run time, every register but `result` kept (encoder register numbers):
// checkcast through helper 19 (a failure throws the ClassCastException it raised), instanceof
// of a non-null object through the virtual machine's instance test.
void gen_checkcast(INSTATTR *ia, ClassClass *cb, int obj);
void gen_instanceof(INSTATTR *ia, ClassClass *cb, int result, int obj);
// ldc of a string, or of a class literal settled at the first execution (OPC_SCONST).
void gen_string_constant(INSTATTR *ia, CattrT *slot);
// multianewarray (OPC_MULTIANEWARRAY): the sizes pushed, the run time's allocation called.
void gen_multianewarray(INSTATTR *ia, CattrT *slot);
