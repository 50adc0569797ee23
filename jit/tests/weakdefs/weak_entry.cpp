// Weak definitions the library must never hold: a second definition of a compiler entry that a
// real one would silently replace (or lose to), a C-linkage function made weak by pragma, and
// a weak table. The check of the library's objects has to refuse every one of them.
#include "jit_cattr_gen.h"

__attribute__((weak)) void update_location_info_of_method_invocation_info(MIilistT *, codeposT *, MinfoT *) {}

extern "C" void weakdefs_c_entry(void) {}
#pragma weak weakdefs_c_entry

__attribute__((weak)) int weakdefs_table[4] = {1, 2, 3, 4};
