// Multi-way branches, constant tables and subroutine calls.
#pragma once

#include "gen_instattr.h"

struct OPINFO;

// A subroutine call: `toperand` receives the return address (the address just after the
// jump), then the jump to the subroutine's first block `skip`. The subroutine returns with a
// jump through the register that holds that address; nothing is pushed.
void gen_jsr(INSTATTR *ia, struct OPINFO *toperand, int skip);
