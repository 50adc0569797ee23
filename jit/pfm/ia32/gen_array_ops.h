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
// The length word of `array` as a memory operand (for a consumer that reads it in place).
MEMOP_REGS *getregs_sizeload(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *array, OPINFO *dummy, CattrT cattr, int rbit,
                             int ebit);
// The element that `cattr` (an element load, a raw load or an element read-modify-write)
// addresses, as a memory operand: base the array's register, index the index's (scaled by the
// element size; a constant index and a folded add or subtract of a constant go to the
// displacement). A mask pair other than (0x7F, 0) places the register in the allowed set.
MEMOP_REGS *getregs_xaload(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *array, OPINFO *index, CattrT cattr, int rbit1,
                           int ebit1, int rbit2, int ebit2);
// An index defined by one add or subtract of a constant (`index_unit` its operand, with one
// reaching definition): `index` becomes the operation's other source; answers the constant in
// elements (negated for a subtract).
int32_t get_index_and_extra_offset(INSTATTR *ia, const data_unit *index_unit, OPINFO *index);
// One check of the indexes index+lofs .. index+uofs (the signed bytes 0 and 1 of ext_attr)
// against the length: ArrayIndexOutOfBoundsException reports the tested index.
void gen_sizecheck_range(INSTATTR *ia, CattrT *slot);
// target := address of the element (lea), by the element type code of attr bits 16 to 19.
void gen_eaddr(INSTATTR *ia, CattrT *slot);
// Index against length: one unsigned compare and a jump to the ArrayIndexOutOfBoundsException
// site, whose stub reports the index and the length.
void gen_sizecheck(INSTATTR *ia, CattrT *slot);
// Element loads (int-like by kind, reference, long, float, double) and the component class of a
// reference array (the word behind its last element).
// Raw typed loads at a constant element index (idx2) of a base address go the same way.
void gen_array_load(INSTATTR *ia, CattrT *slot);
// Element stores of every type, with the card mark of a reference store when the collector
// wants one.
// Raw typed stores (base plus scaled index, no header, no card mark) go the same way.
void gen_array_store(INSTATTR *ia, CattrT *slot);
// The stored object is an instance of the array's component class (null always is), or
// ArrayStoreException naming the object's class.
void gen_classtypecheck(INSTATTR *ia, CattrT *slot);
