// Allocation of objects and one-dimensional arrays in compiled code: the collector's
// thread-local cache allocator called in line, the run time's allocation helper behind it when
// the cache cannot take the object (or when in-line allocation is off: "NINLINENEW"), and the
// resolving helper for a class not resolved at compile time.
#pragma once

#include "gen_instattr.h"
#include "jit_quad.h"

// new (a resolved or unresolved class).
void gen_new(INSTATTR *ia, CattrT *slot);
// newarray (a primitive element type) and anewarray (a reference array).
void gen_newarray(INSTATTR *ia, CattrT *slot);
