// The inlined System.arraycopy: the quadruple the inliner makes of a call whose arrays have a
// known element type, turned into in-line code.
#pragma once

#include "gen_instattr.h"
#include "jit_quad.h"

// The copy of quadruple `slot` (its operand list: source array, source position, destination
// array, destination position, length; the element type in its attribute bits 16 to 19). A
// null array faults at its length load (NullPointerException); a negative position or length,
// or a range that leaves its array, throws ArrayIndexOutOfBoundsException with the message the
// reference runtimes give before any element is written. Overlapping ranges of one array with
// the destination above the source are copied from the end. Answers 0.
int gen_inlined_System_arraycopy(INSTATTR *ia, CattrT *slot);
