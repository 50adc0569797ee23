// Array bound-check elimination on quadruples: the check table, the per-block records and the
// steps of the pass (dfQ_arraycheck.cpp), open to the unit tests.
#pragma once

#include <cstdint>

#include "jit_dataflow.h"
#include "jit_qopt.h"

namespace arraycheck {

// Entry kinds (atable_attr bits 0-3) and flags.
enum {
    ATABLE_KIND_CHECK = 0,
    ATABLE_KIND_KILL = 1,
    ATABLE_KIND_JSR = 2,
    ATABLE_KIND_INDEX_CHANGE = 3,
    ATABLE_KIND_BARRIER = 4,
    ATABLE_KIND_MIDPOINT = 5,
    ATABLE_KIND_DEAD = 6,
    ATABLE_KIND_IN_BOUNDS = 7,
};
#define ATABLE_KIND_MASK 0x000Fu
#define ATABLE_ATTR_INSERTED 0x2000u
#define ATABLE_ATTR_SIZE_CONST 0x4000u
#define ATABLE_ATTR_IDX_CONST 0x8000u

// One instruction that matters to bound checks.
typedef struct ARRAYINFO_TABLE {
    uint16_t dfsnum;       // position of the block in the depth-first list
    uint16_t bbidx;
    uint16_t atable_attr;  // kind and flags
    uint16_t index;        // index local, literal index, or the local a kill/change/midpoint concerns
    uint16_t arraysize;    // array local
    int8_t minoff;         // lowest offset; step of an index change; first summand of a midpoint
    int8_t maxoff;         // highest offset; second summand of a midpoint
    int32_t codeidx;       // instruction index in the block, -1 for a planned check at the block start
    CattrT *cattr;         // the instruction's slot; none for a planned check
} ARRAYINFO_TABLE;

// Per block and index local: sets over array numbers (array j is bit 63 - j).
struct LocalSet {
    uint64_t gen_fwd, kill_fwd, in, out, gen_bwd, kill_bwd, in_earl, OPT;
};
// Per block and array: the largest literal index proven or anticipated, -1 none.
struct ConstSet {
    int32_t gen_fwd, gen_bwd, in, out;
    bool kill_fwd, kill_bwd;
    int32_t in_earl, OPT;
};

// The offset ranges kept per (index number, array number) beside the sets of the same name.
enum { R_GEN_FWD, R_GEN_BWD, R_IN, R_OUT, R_IN_EARL, R_OPT, NRANGES };

struct DF_ARRAY_CHECK {
    LocalSet *local;          // per index number; null for a block the pass does not look at
    int8_t *lo[NRANGES];      // per (index, array) at index * sizenum + array
    int8_t *hi[NRANGES];
    int8_t *index_chg_val;    // per index number: its net constant step across the block
    ConstSet *iconst;         // per array number
};

struct BB_INFO {
    int32_t *bwd_entry;
    int32_t *fwd_entry;
    int16_t n_bwd;
    int16_t n_fwd;
};

struct GLOBAL_INFO {
    DF_ARRAY_CHECK *df_data;
    ARRAYINFO_TABLE *ainfotable;
    int32_t ainfonum, ainfomax;
    int16_t *aindex2bv, *size2bv, *bv2aindex, *bv2size;
    int32_t n_local_maps;
    int16_t aindexnum, sizenum;
    int32_t array_local_count, array_const_count;
    uint8_t *aindex_with_offset;   // per index number
    int32_t ndfs;
    int32_t *dfs_list;
    DFA_ATTR_TYPE *dfa_attr;
    BB_INFO *BB;
    bool is_no_opt_lvar, is_no_opt_const;
    bool first_func;
    bool fwd_changed;              // a walk removed or shortened a check
    bool inserted;
    int32_t tmp_lvar;
};

bool_t Arraycheck_Fwd_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g);
void initialize_fwd_info(MinfoT *minfo, GLOBAL_INFO *g);
void Arraycheck_Iter_REACH_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g);
bool_t Arraycheck_Fwd_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g);
bool_t Arraycheck_Bwd_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g);
void Arraycheck_Iter_OPT_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g);
bool_t Arraycheck_Bwd_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g);
bool_t Insert_SIZECHECKs(MinfoT *minfo, GLOBAL_INFO *g);

} // namespace arraycheck
