// Forward and backward copy propagation on quadruples with constant folding: the pass record
// the copy tables live in, the folding entries and their typed helpers, and the resolution of
// decided compare-and-branch quadruples. Other passes have records of the same name with other
// layouts, so the record lives in namespace copypropa.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "jit_bytecode.h"
#include "jit_dataflow.h"
#include "jit_qopt.h"

// Operand descriptors handed to the folding (the copy kinds of the table entries, and 0 when
// nothing is known).
enum { tag_nothing = 0, tag_argument = 5, tag_register = 7 };

namespace copypropa {

// A node of a destination list: a local that holds a copy of the list's source local.
struct DEST_LIST {
    int32_t dest;
    DEST_LIST *next;
};

// One global copy: a fact made in one block that may hold on entry to later regions.
struct GLOBAL_COPY_TBL {
    uint16_t tag;
    uint16_t dest;
    uintptr_t src;
    uint16_t bbidx;
    uint16_t idx;
    uint16_t type;
    uint16_t copy_attr;
};

// The availability sets of one block over the global copies (inline up to 64 copies).
struct DF_COPYPROPA {
    BitVec gen;
    BitVec kill;
    BitVec in;
    BitVec out;
};

struct GLOBAL_INFO {
    DFA_ATTR_TYPE *dfa_attr;
    DF_COPYPROPA *df_data;
    int32_t all_nlocal;
    DEST_LIST *free_dest_list;
    GLOBAL_COPY_TBL *gcopy_tbl;
    int32_t num_gcopy_tbl;
    int32_t max_gcopy_tbl;
    DEST_LIST **src_tbl;
    int32_t src_tbl_size;
    LOCAL_COPY_TBL *copy_tbl;
    int32_t copy_tbl_size;
    int32_t arraylen_nlocals;
    int32_t *arraylen_local;
    bool_t is_swap_dest_and_src1;
    bool_t is_first;
    void *free_dest_list_classvar;
    void *top_classvar_list;
    int32_t ndfs;
    int32_t *dfs_list;
    // The blocks the debugging options NQCOPYPROPA_FROM_BB/NQCOPYPROPA_TO_BB leave alone, read
    // once per run of the pass (read_debug_range).
    bool_t has_debug_range;
    int32_t debug_from_bb;
    int32_t debug_to_bb;
};

// A float or double folds only as a normal number or +0.0 (NaN, infinities, denormals and -0.0
// are left to run time).
template <typename T>
bool usable(T v)
{
    return std::fpclassify(v) == FP_NORMAL || (v == 0 && !std::signbit(v));
}

// The value of type T stored at a constant-table address.
template <typename T>
T load(intptr_t addr)
{
    T v;
    memcpy(&v, reinterpret_cast<const void *>(addr), sizeof v);
    return v;
}

// Long and double values take two local slots.
inline bool two_word(unsigned type)
{
    return type < N_OPC_TABLE_TYPE && opc_table_type[type].two_word != 0;
}

inline bool has_property(uint32_t opc, uint32_t bits)
{
    return (opc_info_quadruple[opc] & bits) != 0;
}

// Where a walk over the quadruples stands: the local phase or the final rewrite.
enum class Mode { local, final };

// The state one walk keeps between quadruples and blocks (the rules of each quadruple read and
// write it).
struct Walk {
    MinfoT *minfo;
    GLOBAL_INFO *g;
    Mode mode;
    uint32_t *kill;            // local phase: the locals the current block may write
    int32_t bbidx;
    CattrT before;             // the previous quadruple of the region, or null
    int32_t before_bbidx, before_idx;
    int32_t range_lo, range_hi;   // destination locals touched in the block
    int32_t next_arraylen;     // next free array-length local
    bool is_copy;              // the table may hold facts
    bool has_src_tbl_entry;    // some destination list is not empty
    bool rewritten;            // some operand was rewritten
    int32_t n_field_access;
    int32_t n_nullcheck;
};

// Storage for one call of the pass: the data-flow room, then the data-flow pool.
void *dfq_scratch(MinfoT *minfo, DFA_ATTR_TYPE *d, size_t bytes);
// The node allocator of the destination lists (32 nodes at a time from the room).
DEST_LIST *AllocDestList(MinfoT *minfo, GLOBAL_INFO *ginfo);
// Empties every destination list and the copy table.
void clear_tables(GLOBAL_INFO *g);
// The facts about local d go, with every fact that some local copies d (kill rule, one local).
void kill_local(Walk &w, int32_t d);
// Seeds the fact that `dest` holds a copy of `src` (a node on src's destination list).
void record_local_copy(Walk &w, int32_t dest, int32_t src, uint16_t type, uint16_t copy_attr, int32_t bbidx,
                       int32_t idx);
// Drops every fact that some local copies l and empties l's list.
void drop_copies_of(GLOBAL_INFO *g, int32_t l);
// The rules at one quadruple (the slot `k` of the walk's block); answers the index the walk
// continues from (folding may have inserted a quadruple).
int32_t copypropa_quadruple(Walk &w, BBattrT *bb, int32_t k);

// The availability iteration and the final rewrite over the global copies (64-bit sets, and
// vectors for 65 copies or more).
bool_t Copypropa_Iter_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo);
bool_t Copypropa_Iter_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo);
void Copypropa_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo);
void Copypropa_Final_Dataflow_V(MinfoT *minfo, GLOBAL_INFO *ginfo);
bool_t Copypropa_Init_Dataflow(MinfoT *minfo, GLOBAL_INFO *ginfo);

// The process-wide switches read from the environment on the first call (-1 until then).
extern int disable_calc_const;
extern int disable_propagate_between_bb;
extern int disable_copypropa_final;
void read_disable_switches();

// The number of array-length locals a method with n locals gets.
int32_t arraylen_locals(int32_t n);
// Whether a region continues into block `bb` from the previous block `prev`.
bool continues_region(MinfoT *minfo, int32_t prev, const BBattrT *bb);
// The debug range of "NQCOPYPROPA_FROM_BB" and "NQCOPYPROPA_TO_BB" holds block b.
void read_debug_range(GLOBAL_INFO *g);
bool in_debug_range(const GLOBAL_INFO *g, int32_t b);

} // namespace copypropa

// ---------------------------------------------------------------------------------------
// Folding

// Folds the quadruple at `cattr` of block BB from what its sources are known to be; TRUE when it
// split an int division with remainder in two (`*chg_offset` how far it moved).
bool_t CalculateConst(MinfoT *minfo, copypropa::GLOBAL_INFO *ginfo, BBattrT *BB, CattrT *cattr, int ltag_SRC1,
                      intptr_t ldat_SRC1, int ltag_SRC2, intptr_t ldat_SRC2, int *chg_offset);
// Decides a conditional move whose compared operands are constants, or whose candidates agree.
void CalculateConstOplist(MinfoT *minfo, copypropa::GLOBAL_INFO *ginfo, BBattrT *BB, CattrT *cattr);

bool_t df_calc_op2_const1(MinfoT *minfo, int xop2, bool_t *same_result, const int32_t *data1, const int32_t *data2,
                          int32_t *result);
bool_t df_calc_fop2(MinfoT *minfo, CattrT cattr, int ltag_SRC1, intptr_t ldat_SRC1, int ltag_SRC2, intptr_t ldat_SRC2,
                    float *result);
bool_t df_calc_dop2(MinfoT *minfo, CattrT cattr, int ltag_SRC1, intptr_t ldat_SRC1, int ltag_SRC2, intptr_t ldat_SRC2,
                    double *result);
bool_t df_calc_fop1(MinfoT *minfo, CattrT cattr, int ltag_SRC1, intptr_t ldat_SRC1, float *result);
bool_t df_calc_dop1(MinfoT *minfo, CattrT cattr, int ltag_SRC1, intptr_t ldat_SRC1, double *result);
bool_t df_calc_lop1(MinfoT *minfo, CattrT cattr, int ltag_SRC1, intptr_t ldat_SRC1, int64_t *result);
bool_t df_calc_lop2(MinfoT *minfo, CattrT cattr, int ltag_SRC1, intptr_t ldat_SRC1, int ltag_SRC2, intptr_t ldat_SRC2,
                    int64_t *result);
bool_t df_calc_lop15(MinfoT *minfo, CattrT cattr, int ltag_SRC1, intptr_t ldat_SRC1, int ltag_SRC2,
                     intptr_t ldat_SRC2, int64_t *result);
bool_t df_calc_fcmp2(MinfoT *minfo, CattrT cattr, int ltag_SRC1, intptr_t ldat_SRC1, int ltag_SRC2,
                     intptr_t ldat_SRC2, int32_t *result);
bool_t df_calc_dcmp2(MinfoT *minfo, CattrT cattr, int ltag_SRC1, intptr_t ldat_SRC1, int ltag_SRC2,
                     intptr_t ldat_SRC2, int32_t *result);
bool_t df_calc_lcmp2(MinfoT *minfo, CattrT cattr, int ltag_SRC1, intptr_t ldat_SRC1, int ltag_SRC2,
                     intptr_t ldat_SRC2, int32_t *result);
uint32_t F2HEX(float f);
// The saturating conversions of Java from a float or double to int (NaN, infinity and -0.0 are
// the caller's to refuse).
int32_t java_d2i(double d);

// ---------------------------------------------------------------------------------------
// Compare resolution

// Decides an int-sized compare-and-branch with the values at `data` and `data2` (null: compare
// with 0) and rewrites its block; TRUE when resolved.
bool_t ResolveCompareConst(MinfoT *minfo, BBattrT *BB, CattrT *cattr, const int32_t *data, const int32_t *data2);
// The same for the long, float and double compare-and-branch from operand descriptors.
bool_t ResolveCompareConstAddr(MinfoT *minfo, BBattrT *BB, CattrT *cattr, int ltag_SRC1, intptr_t ldat_SRC1,
                               int ltag_SRC2, intptr_t ldat_SRC2);
// Whether condition code `cond` holds between a and b (signed and unsigned codes); false
// through `decided` for a code that is never decided.
bool compare_holds(int cond, int64_t a, int64_t b, uint64_t ua, uint64_t ub, bool *decided);

// ---------------------------------------------------------------------------------------
// Backward copy propagation: the one backward walk; TRUE when a quadruple was rewritten.
bool_t Bwd_Copypropa_Init_Dataflow(MinfoT *minfo, copypropa::GLOBAL_INFO *ginfo);
