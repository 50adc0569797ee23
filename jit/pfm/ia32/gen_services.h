// Services that the encoder, the scheduling-aware layers and the scheduler take from
// their neighbours: method work memory, pending patch fields, the sp table.
#pragma once

#include "gen_instattr.h"
#include "jit_target.h"


// A pending patch field: the rel8 or rel32 of a jump to an out-of-line site, or the
// 32-bit address of a data-table reference, to be resolved once its target is known.
enum { JMP_PATCH_SHORT = 1, JMP_PATCH_NEAR = 2, JMP_PATCH_DATATABLE = 3 };
struct jmp_patch {
    struct jmp_patch* next;
    int kind;
    CODEPTR field;
};
struct jmp_patch* register_jmp_patch(INSTATTR* inst_attr, int kind, CODEPTR field);
