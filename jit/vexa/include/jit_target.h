// What the processor-neutral part of the compiler (jit/vexa) asks of the code generator of its
// target processor (jit/pfm/<target>): entry points into the platform tree that the neutral tree
// may call. The platform tree defines them; its own headers include this one.
#pragma once

#include "gen_instattr.h"

// Copies the 32-bit local `from` into the frame slot of local `to` (numbers after local
// shrinking); `to` < 0 counts the longest form of the copy without naming a slot (size pass).
void gen_copy_local_slot(INSTATTR *ia, int from, int to);
