// Passes of the bytecode-level optimizer that the quadruple level calls too: the constant
// table, dominator and post-dominator sets, block straightening and merging, goto elimination
// with conditional moves, the short-circuit condition merge, and the switch pass with its
// single-case and same-target rewrites and profile-ordered decision trees.
#pragma once

#include "jit_frontend.h"

// ---------------------------------------------------------------------------------------
// Constant table (types are constant-pool tags: 4 float, 5 long, 6 double)

void Initialize_const_table(MinfoT *minfo);
uint32_t GetHashkey(int32_t type, const uint32_t *value);
// A memory copy of the value in the set, or null.
uint32_t *SearchConstTable(MinfoT *minfo, CONST_SET *set, int32_t type, const uint32_t *value);
// The set's copy of the value, entered when it was not there yet.
uint32_t *AddConstTable(MinfoT *minfo, CONST_SET *set, int32_t type, const uint32_t *value);
void AddConstTableFromClass(MinfoT *minfo, CONST_TABLE *table, ClassClass *cb);

// ---------------------------------------------------------------------------------------
// Dominator and post-dominator sets: n_bb sets of n_bb bits from wsid_local, bit j of set b
// meaning that block j (post-)dominates block b; null when the pool has no room.

BitvectorT *create_dominator_bv(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
BitvectorT *create_post_dominator_bv(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
bool_t Isnot_same_bitvector(const uint32_t *a, const uint32_t *b, int32_t nbits);
// The block order of the data-flow engine: the depth-first list, the blocks of subroutine
// bodies it lacks placed before the pseudo terminal block, which comes last. Answers the count.
int32_t CreateDFSforDFQuadruple(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, int32_t **order);

// ---------------------------------------------------------------------------------------
// Block straightening and merging (quadruple level)

typedef struct bb_list {
    BBidxT idx;
    struct bb_list *next;
} BBSlistT;

typedef struct bb_list_list {
    BBSlistT *bb_list;
    struct bb_list_list *next;
} BBlistlistT;

// 0 on success, 1 when work memory ran out; *return_regen asks for a new depth-first list.
int bb_straightening(MinfoT *minfo, bool_t dont_care_opc_goto, bool_t *return_regen);
bool_t bb_merge(MinfoT *minfo, BBSlistT *chain);

// ---------------------------------------------------------------------------------------
// Goto elimination and conditional moves (quadruple level)

// TRUE when a diamond became a conditional move (cached block orders must go).
bool_t bb_goto_elimination(MinfoT *minfo);
bool_t optim_set(MinfoT *minfo);
bool_t if2cmove_conversion(MinfoT *minfo, BBattrT *branch, BBattrT *fall, BBattrT *join, CattrT q);
bool_t reverse_cond_along_dfs(MinfoT *minfo);
bool_t is_single_nop(const BBattrT *bb);

// ---------------------------------------------------------------------------------------
// Switch rewrites and profile-ordered decision trees (bytecode level)

// A switch of one case and the default becomes a compare-and-branch on the case's key.
void replace_single_case_switch_to_if(BBattrT *bb, MinfoT *minfo);
// A table switch whose cases all lead to one block becomes one unsigned range test; FALSE
// (nothing changed) when the cases lead to different blocks.
bool_t convert_same_target_tableswitch(BBattrT *bb, MinfoT *minfo);
// A cleared instruction from the method's free list or its pool.
CattrT new_switch_cattr(MinfoT *minfo);

// One element of a switch's decision tree: a test ahead of the switch, or the switch element
// that stands for the remaining switch.
#define SWDT_KIND_MASK 0x1fffu
#define SWDT_TYPE_EQ 0x0001u
#define SWDT_TYPE_LT 0x0004u
#define SWDT_TYPE_GT 0x0010u
#define SWDT_TYPE_LOW_RANGE 0x0040u
#define SWDT_TYPE_HIGH_RANGE 0x0080u
#define SWDT_TYPE_GAP 0x0100u
#define SWDT_TYPE_KEY_RANGE 0x0200u
#define SWDT_TYPE_OUT_OF_RANGE 0x0400u
#define SWDT_TYPE_SWITCH 0x1000u
#define SWDT_SELECTED 0x4000u
#define SWDT_INVALIDATED 0x8000u
#define SWDT_NO_TEST 0x10000u
#define SWDT_LIKELY 0x20000u
#define SWDT_LIKELY_JUMP 0x40000u
#define SWDT_VERY_LIKELY 0x80000u
#define SWDT_TARGET_TRUE_NEXT 0x100000u
#define SWDT_TARGET_FALSE_NEXT 0x200000u

typedef struct SWdtree SWdtreeT;
typedef union {
    BBidxT bbidx;
    SWdtreeT *next;
} SWlinkT;

struct SWdtree {
    SWdtreeT *_next;
    uint32_t _attr;
    int32_t _mmi_count;
    float _probability;
    int32_t _cost_cmp;
    int32_t _cost_true;
    float _cost_test;
    BBidxT _bb_index;
    union {
        struct {
            int32_t key_index1;
            int32_t key_index2;
        } key_value;
        struct {
            int32_t n_pairs;
            int32_t *key_index_table;
        } lup_info;
    } _value;
    union {
        struct {
            SWlinkT true_target;
            SWlinkT false_target;
        } if_branch;
        struct {
            BBidxT target_bbidx;
        } sw_branch;
    } _target;
};

#define SWOPT_TABLESWITCH 0x1u

typedef struct SWOPTinfo {
    struct SWOPTinfo *next;
    uint16_t attr;
    BBidxT bb_index;
    int32_t n_bb;
    int32_t *key_table;
    BBidxT *fwd_entry;
    SWdtreeT *dtree_root;
    SWdtreeT *default_switch;
} SWOPTinfoT;

// ---------------------------------------------------------------------------------------
// Switch to constant-table conversion (the entry, switch_to_ldctable_conversion, is with the
// front end's idiom walk). Pattern bits of a case body's statement: 0x01 constant and local
// store, 0x04 static store, 0x10 field store, 0x40 element store at a constant index, 0x80 at
// an index local.

bool_t is_suitable_for_constant_array_transformation(MinfoT *minfo, BBattrT *bbattr, int32_t *n_pre_cattr,
                                                     bool_t *is_default_case_existence);
bool_t is_same_constant_store_statement_pattern(CattrT *code, int32_t n_counted, uint32_t allowed, uint32_t *pattern,
                                                int32_t *const_pos);
bool_t is_same_constant_store_statement(CattrT *code1, CattrT *code2, int32_t const_pos, int32_t n_counted,
                                        uint32_t pattern);
bool_t do_constant_array_transformation_with_default(MinfoT *minfo, BBattrT *bbattr, int32_t n_pre_cattr,
                                                     int32_t max_case_value, int32_t min_case_value,
                                                     bool_t *is_optimized, int *get_cache_size);
bool_t do_constant_array_transformation_without_default(MinfoT *minfo, BBattrT *bbattr, int32_t n_pre_cattr,
                                                        int32_t max_case_value, int32_t min_case_value,
                                                        bool_t *is_optimized, int *get_cache_size);

SWOPTinfoT *collect_converted_switch(MinfoT *minfo, int32_t *n_inc_bb);
SWOPTinfoT *switch_decision_tree_creation(BBattrT *bb, CattrT *sw, MEM_CTR_ID_T pool, MinfoT *minfo);
int32_t get_default_cost_of_tableswitch(int32_t n_entries);
int32_t get_default_cost_of_lookupswitch(int32_t n_pairs, int32_t low, int32_t high, const int32_t *key_table);
int32_t decide_generatioal_order(SWdtreeT *first);
void execute_hot_sw_to_if(MinfoT *minfo, SWOPTinfoT *list, int32_t cache_local);
void unlink_switch(BBattrT *bb, MinfoT *minfo);

// ---------------------------------------------------------------------------------------
// Short-circuit condition merging (an idiom of the front end)

// A chain of blocks that ORs int locals with the short-circuit operator, starting at `bb`,
// becomes one block that ORs them all and branches once; FALSE (nothing changed) when `bb`
// does not start such a chain.
bool_t check_and_transform_short_circuit_evaluation(MinfoT *minfo, BBattrT *bb);

// ---------------------------------------------------------------------------------------
// Services of the flow analyses of both levels: int folding with Java semantics (FALSE: not
// folded, *ret_iconst untouched), edge bookkeeping, and the deletion of a local load or
// increment with its entries in the bytecode-level reference chains (kept while method_attrib
// bit MATTR_NO_BC_DEADSTORE is clear); `change_nop` also makes the instruction a no-operation.

bool_t df_calc_op2(MinfoT *minfo, int xop2, int32_t iconst1, int32_t iconst2, int32_t *ret_iconst);
bool_t df_calc_op1(MinfoT *minfo, int xop1, int32_t iconst1, int32_t *ret_iconst);
// One edge into dec_bb has gone (from_bb is not used); the caller edits the successor list.
void DecrementBackward(MinfoT *minfo, int32_t from_bb, int32_t dec_bb);
// A block ending in a decided two-way branch keeps successor `keep` (0 or 1) as its only
// successor: its branch-prediction marks go, the kept path is no longer rare (unless the block
// is), and the other successor loses the edge. The caller rewrites the branch itself.
void keep_one_successor(MinfoT *minfo, BBattrT *bb, int32_t keep);
// The rare-path mark goes from bbidx and every block reachable from it through marked blocks.
void ClearRarePath(MinfoT *minfo, int32_t bbidx);
// Unlinks `ref` from a chain in list form; TRUE when exactly one reference is left (the chain
// is then in single form).
bool_t delete_ref_from_refchain(variable_reference_chain *chain, variable_reference ref);
void Delete_Load(MinfoT *minfo, int32_t bbidx, int32_t codeidx, bool_t change_nop);
void Delete_IINC(MinfoT *minfo, int32_t bbidx, int32_t codeidx, bool_t change_nop);

// The blocks whose code the flow analyses simulate, in depth-first order: reachable blocks
// with code. f(b, bb, keep): `keep` when the block may go on with the simulated stack of the
// block simulated just before it (its only predecessor, of which it is the first or second
// successor).
template <typename F>
void for_each_simulated_block(MinfoT *minfo, F f)
{
    int32_t prev = 0;
    for (int32_t k = 0; k < minfo->n_dfs_list; k++) {
        const int32_t b = minfo->dfs_list[k];
        if (b <= 0 || b >= minfo->n_bb - 1)
            continue;
        BBattrT *bb = minfo->bb_table[b];
        if (bb->n_code == 0 || Is_unreach_bbattr(bb))
            continue;
        const BBattrT *p = minfo->bb_table[prev];
        const bool keep = bb->n_bwd_entry == 1 && p->n_fwd_entry >= 1 &&
                          (p->fwd_entry[0] == b || (p->n_fwd_entry >= 2 && p->fwd_entry[1] == b));
        prev = b;
        f(b, bb, keep);
    }
}

// The expression tree that computes the value of the instruction at (bbidx, codeidx) inside its
// block: TRUE when the whole tree may go (no instruction in it has an effect beyond its value or
// may throw), and with `change_nop` after deleting it; FALSE leaves the code as it was.
bool_t Delete_BytecodeTree(MinfoT *minfo, int32_t bbidx, int32_t codeidx, bool_t change_nop);

// A reference compare (the class or method check of a devirtualization guard) whose outcome is
// known: the compare at `slot` of block `bb` becomes a jump (taken) or goes, the producing load
// at (load_bb, load_idx) goes with it when it lies in the block, and the dead edge is removed.
// FALSE, nothing changed, when the shape does not allow it.
bool_t ResolveACMP1(MinfoT *minfo, BBattrT *bb, CattrT *slot, int32_t load_bb, int32_t load_idx, bool_t taken);
