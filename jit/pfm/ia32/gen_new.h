// Allocation of objects and one-dimensional arrays in compiled code: the collector's
// thread-local cache allocator called in line, the run time's allocation helper behind it when
// the cache cannot take the object (or when in-line allocation is off: "NINLINENEW"), and the
// resolving helper for a class not resolved at compile time. A site of constant size calls the
// helper from a stub after the last block (its slow path), so its in-line path is straight.
#pragma once

#include "gen_instattr.h"
#include "jit_quad.h"

// new (a resolved or unresolved class).
void gen_new(INSTATTR *ia, CattrT *slot);
// newarray (a primitive element type) and anewarray (a reference array).
void gen_newarray(INSTATTR *ia, CattrT *slot);
// The slow-path records of a method: emptied before each pass, their stubs emitted after the
// last block (outside a scheduling scope).
void init_allocation_slow_path_anchor(MinfoT *mip);
void gen_call_allocation_slow_path(INSTATTR *ia);
