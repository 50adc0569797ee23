// The loop tables of a method: one loopinformation per loop (loop_table of the method record),
// one loopattribute per nesting level (level 0 the innermost, `outer` the outermost), and the
// block lists that name the blocks entering a loop from outside.
#pragma once

#include "jit_bytecode.h"
#include "jit_stack.h"

typedef struct bbattr_list_t {
    struct bbattribute *bbattr;
    struct bbattr_list_t *next;
} bbattr_list_t, BBlistT;

typedef struct loopattribute {
    BBlistT *pre_entry;          // blocks that enter the level from outside
    BBidxT top_index;
    BBidxT ent_index;
    BBidxT entry_pad;
    BBidxT bwd_entry;
    BBidxT bot_index;
    int32_t n_bb;
    int32_t bb_table_size;
    struct bbattribute **bb_table;
    int16_t nest;
    int32_t n_loop_exit_bb;
    struct bbattribute **loop_exit_bb;
} loopattribute, LattrT;

typedef struct loopinformation {
    int32_t loop_id;
    uint32_t attr;
    int16_t nest_level;          // number of nesting levels
    int16_t n_inc_bb;            // block growth asked of the table expansion while it runs
    loopattribute *outer;        // the outermost level
    loopattribute **inner;       // level k at entry k; null for an invalid loop
    struct loopinformation *outside_linfo;   // the enclosing invalid loop, or null
    uint16_t n_live_locals;
    // The register allocation of the loop's locals and constants.
    int16_t n_int_locals;
    int16_t n_fp_locals;
    struct localvarinfo *int_local_tbl;
    struct localvarinfo *fp_local_tbl;
    int16_t n_loop_const;
    struct const_info *loop_const_tbl;
} loopinformation, LinfoT;

#define LINFO_INVALID_LOOP 0x20u
// What the pipeline driver copies into a loop's or a tile's attr from its blocks (for the
// register allocators).
#define LINFO_IN_TRY 0x8000u             // a block in a try region
#define LINFO_EXP_LOG_CALL 0x20000u      // a block with a double exp or log call (BBEXT_EXP_LOG_CALL)
#define LINFO_HAS_CALL 0x80000u          // a block with a quadruple compiled into a call (BBEXT_HAS_CALL)
#define TILE_HAS_INVOKE 0x1u             // tiles only: a block with an invocation
