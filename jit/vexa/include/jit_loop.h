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

// Bits of loopinformation.attr (the transfer-point bits are in jit_mmi2jit.h).
#define LINFO_HAS_INVOCATIONS 0x1u     // a block of the loop calls
#define LINFO_INVALID_LOOP 0x20u       // an irreducible region or a flattened nest
#define LINFO_CONTROLLER_DUPLICATED 0x800u
#define LINFO_IN_TRY 0x8000u           // a block of the loop lies in a try region (no monitor hoisting)
#define LINFO_EXP_LOG_CALL 0x20000u    // a block with a double exp or log call (BBEXT_EXP_LOG_CALL)
#define LINFO_HAS_CALL 0x80000u        // a block with a quadruple compiled into a call (BBEXT_HAS_CALL)
#define LINFO_RARE_PATH 0x100000u      // the loop's entry lies on a rarely executed path
#define LINFO_CREATED 0x80000000u      // made by the table growth
// Bit of a tile's attr (the pipeline driver copies it from the tile's blocks).
#define TILE_HAS_INVOKE 0x1u           // a block with an invocation

// The kind of one nesting level.
typedef enum lattr_nest_information {
    INNERMOST = 0,     // innermost level of a nest of two or more
    INNER = 1,         // a middle level
    OUTERMOST = 2,     // outermost level of a nest of two or more
    SINGLENEST = 3,    // a nest of one level, also every invalid loop
    OUT_OF_LOOP = 4    // a block that leaves all levels
} NESTINFO;

struct methodinformation;

// Loop construction: straightening by loops and branch reversal, the loop table, then the
// controller duplication and loop pads. 0 on success (also when an option stopped the chain, and
// when the duplication failed: the nests it did not transform keep their shape), 1 when the
// straightening or the loop table failed.
uint32_t construct_loops_bare(struct methodinformation *minfo);
// The loop table of the current block graph; FALSE only when the depth-first list cannot be
// rebuilt.
bool_t construct_loop_structure(struct methodinformation *minfo);
// Renumbers the blocks so that every loop is one run of indices, header first; 0 on success, 1
// when the graph or the order cannot be built (the blocks keep their numbers).
JIT_Result_type bb_straightening_basedon_scc(struct methodinformation *minfo);
// While loops become guarded do-while loops, every transformed level gets its pads; FALSE when a
// nest could not be transformed (it is then left as it was built).
bool_t transform_loop_structure(struct methodinformation *minfo);
// Zero-filled memory of loop construction: the local pool (temporary records) and the main pool
// (records that outlive it). Never null: an exhausted pool leaves the compilation.
void *jit_lwcalloc_genlinfo(struct methodinformation *minfo, size_t size);
void *jit_wcalloc_genlinfo(struct methodinformation *minfo, size_t size);

// Branch reversal: whether a block's final two-way branch may be inverted, and the inversion.
bool_t Is_swap_candidate(struct bbattribute *bbattr);
void swapDestination(struct bbattribute *bbattr, struct methodinformation *minfo);
// Whether a compare-and-branch condition has an inverse in the one table of conditions.
bool_t jump_cond_has_inverse(int32_t cond);

// The loop table's invariants; a broken one stops the compiler. `fresh`: the table has just been
// built (every header last in its level's table, no pads yet).
void jit_verify_loop_table(struct methodinformation *minfo, bool_t fresh);
// The same between two renumberings of the blocks, after the pass named `after`: a block made
// since the last renumbering takes an index past the others, so the levels' block ranges are not
// checked.
void jit_verify_loop_table_unnumbered(struct methodinformation *minfo, const char *after);
// The loop table in the IR dump's format.
void jit_dump_loops(FILE *fp, struct methodinformation *minfo);
