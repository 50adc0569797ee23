// Array length, bound checks, element loads and stores of every element type, and the element
// type check of reference stores.
#pragma once

#include "gen_instattr.h"
#include "jit_quad.h"

// A forward jump (rel32) under `cond` whose target land() sets; answers the end of the jump.
CODEPTR jump_forward(INSTATTR *ia, int cond);
// Points the forward jump that ends at `after` (null: none) here.
void land(INSTATTR *ia, CODEPTR after);

// target := length of the array (the first word of an array).
void gen_arraylength(INSTATTR *ia, CattrT *slot);
// Index against length: one unsigned compare and a jump to the ArrayIndexOutOfBoundsException
// site, whose stub reports the index and the length.
void gen_sizecheck(INSTATTR *ia, CattrT *slot);
// Element loads (int-like by kind, reference, long, float, double) and the component class of a
// reference array (the word behind its last element).
void gen_array_load(INSTATTR *ia, CattrT *slot);
// Element stores of every type, with the card mark of a reference store when the collector
// wants one.
void gen_array_store(INSTATTR *ia, CattrT *slot);
// The stored object is an instance of the array's component class (null always is), or
// ArrayStoreException naming the object's class.
void gen_classtypecheck(INSTATTR *ia, CattrT *slot);
