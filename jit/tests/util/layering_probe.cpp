// Compiled by the layering checks with the include path of the processor-neutral tree: the
// declared hooks are found, the IA-32 code generator's headers (LAYERING_IA32) are not.
#ifdef LAYERING_IA32
#include "gen_driver.h"
#else
#include "jit_quad.h"
#include "jit_target.h"
#endif

int layering_probe(CattrT *slot, INSTATTR *ia) { return NeedCall(slot) + (ia != nullptr); }
