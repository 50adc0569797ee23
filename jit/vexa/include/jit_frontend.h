// The front end's records and services: the pc-to-block table, the subroutine table, the
// compiler's exception table with its compiled catch frames and try regions, the catch-frame
// chunks of inlined callees, the depth-first order builders, the per-block code-attribute
// generator the driver calls, and the block-table maintenance the builders use.
#pragma once

#include "jit_bytecode.h"

// ---------------------------------------------------------------------------------------
// pc-to-block table: one entry per bytecode position 0 to code_length

typedef struct codeposition {
    uint32_t bb_no;    // block number
    uint32_t offset;   // index of the position's instruction among the block's code attributes
} codeposition, codeposT;

// ---------------------------------------------------------------------------------------
// Subroutines (jsr bodies)

typedef struct jsrinformation {
    int32_t n_dfs_list;
    BBidxT *dfs_list;                  // the subroutine's blocks in depth-first order
    uint16_t attr;                     // JSRATTR_*
    int16_t visit_flag;
    int16_t jsr_n_pop_trace;
    int16_t jsr_fp_stack_index;
    int16_t jsr_int_stack_index;
    int16_t jsr_trace_stack_index;
    struct stackinfo *return_stack_image;
    BBidxT *bwd_entry;                 // the calling blocks
    int32_t n_bwd_entry;
    int32_t parent_jindex;             // the enclosing subroutine, -1 for none
} jsrinformation, JSRinfoT;

#define JSRATTR_NO_RETURN 0x2u          // the subroutine never returns
#define JSRATTR_BODY_REACHED 0x4u       // its body was reached before its own list was built


// One Java frame of a compiled method that inlined others (the method record's
// sf_supplement_info table): record 0 is the root, every inlined method's record names its
// caller's. n_syncentered counts the monitors of synchronized inlined methods held from record
// 0 down to this frame (the root's own monitor is not counted); syncentered: this frame's
// method holds its monitor while its body runs.
typedef struct SFsuppT {
    MethodBlock *mb;
    struct SFsuppT *parent;
    union {
        uint32_t attr;
        struct {
            uint32_t n_syncentered : 16;
            uint32_t syncentered : 1;
            uint32_t : 15;
        } sync;
    } u;
} SFsuppT, stackframe_supplementaion_info_t;
static_assert(sizeof(SFsuppT) == 12 && offsetof(SFsuppT, u) == 8);

// The bytecode position, in the method of its parent record, of the call for which record `r`'s
// method was inlined (-1 for record 0): kept in front of the table, last record first.
static inline int32_t sf_call_position(const SFsuppT *r)
{
    const SFsuppT *root = r;
    while (root->parent != nullptr)
        root = root->parent;
    return reinterpret_cast<const int32_t *>(root)[-1 - (r - root)];
}

// ---------------------------------------------------------------------------------------
// Exception table and compiled catch frames

// The compiler's exception-table entry, laid out as the machine's CatchFrame; the three
// positions hold block numbers (first block of the range, first block after it, handler).
typedef struct CatchFrameJIT {
    uint16_t start_pc;
    uint16_t end_pc;
    uint16_t handler_pc;
    uint16_t reserved;
    void *compiled_CatchFrame;         // only entry 0's is used
    uint16_t catchType;
    uint16_t reserved2;
} CatchFrameJIT;
static_assert(sizeof(CatchFrameJIT) == sizeof(CatchFrame) && sizeof(CatchFrameJIT) == 16);
static_assert(offsetof(CatchFrameJIT, compiled_CatchFrame) == offsetof(CatchFrame, compiled_CatchFrame));
static_assert(offsetof(CatchFrameJIT, catchType) == offsetof(CatchFrame, catchType));

// One catcher of an exception-table entry.
typedef struct compiledCatchFrameTbl {
    uint32_t n_sync;                   // monitors held at the handler
    union {
        uint32_t cf_jit_index;         // while compiling: the exception-table index
        void *code_ptr;                // at the end: the handler's code address
    } handler;
    cp_item_type *cp;                  // constant pool in which cpx is resolved
    uint16_t cpx;                      // catch type, 0 = any
    uint16_t use_object;               // 0: the handler ignores the exception object
} compiledCatchFrameTbl;
static_assert(sizeof(compiledCatchFrameTbl) == 16);

#define CCF_SAME_AS_PREVIOUS 0xFFFFFFFFu   // n_catcher of an entry identical to the previous one

typedef struct compiledCatchFrame {
    uint32_t n_catcher;
    compiledCatchFrameTbl *entry_top;
} compiledCatchFrame;

typedef struct compiledCatchRegionTbl {
    uint32_t try_no;
    void *start;
    void *end;
} compiledCatchRegionTbl;

// Followed directly by n_region compiledCatchRegionTbl records.
typedef struct compiledCatchRegion {
    uint32_t n_region;
    compiledCatchRegionTbl *region_top;
} compiledCatchRegion;

// Exception-table ranges of the method and of each inlined callee.
typedef struct CFinfoT {
    MethodBlock *_mb;
    int32_t _start_offset;             // first entry (inclusive)
    int32_t _end_offset;               // last entry (inclusive)
    int32_t _try_id;                   // the caller's entry around the call site, -1 for the root
    int32_t _caller_chunk;
    int32_t _rsfs_idx;                 // stack-frame supplement index
} CFinfoT;

// Catcher lists of every exception-table entry: 0, or 1 (the attempt fails) when the code memory
// cannot hold them or the chunked builder's work memory cannot be had.
int generate_ccf(MinfoT *mip);
// No handler is left: every block leaves its try region (and the catch tables go).
void drop_try_regions(MinfoT *mip);
// Entry x leaves the catcher lists of the first n_listed frames, and the later entries' numbers
// drop by one; lists that share records keep sharing them.
void drop_catcher(struct compiledCatchFrame *ccf, int32_t n_listed, uint32_t x);
void init_try_region(MinfoT *mip);
void regist_try_region(MinfoT *mip, void *cp, int32_t tr_id);
// Relocates the catcher tables into the code area with the block-to-code-address map: 0, or 1
// when the code memory cannot hold them (the reason in the compile history).
int JITsetCatchFrame(MinfoT *mip, void **bb2code);
void setBBTryRegionNo(MinfoT *mip, BBattrT **bb_table, int32_t n_bb, codeposT *pc2BBtbl, const CatchFrame *cf,
                      int32_t cf_len, MethodBlock *mb);
// The try region of a block is the first entry whose range holds it, its catchers that entry and
// the later entries whose ranges enclose that entry's: right as long as no later entry starts or
// ends strictly inside an earlier entry's range (as in every table of nested try statements).
bool exception_ranges_nest(const CatchFrame *cf, int32_t n);
// A table of the same meaning in which the ranges nest: each entry's range cut, in its place, at
// the starts and ends of the later entries' ranges that lie strictly inside it. Writes the pieces
// into `out` unless it is null; returns their number.
int32_t cut_exception_table(const CatchFrame *cf, int32_t n, CatchFrame *out);
void setBBSetTryRegionNo(MinfoT *mip, BBattrT **bb_table, int32_t n_bb, int32_t cf_len, int32_t n_jsr);

// ---------------------------------------------------------------------------------------
// Transfer point from the mixed-mode interpreter (entry 0 of transfer_point_info)

typedef struct transfer_point_entry_information {
    void *bwd_jump_address;            // the backward jump at which the interpreter transfers
    BBattrT *_tp_entry_bbattr;
    BBattrT *_tp_glue_last_bbattr;
    BBattrT *bwdj_bbattr;
    BBattrT *tp_bbattr;                // the loop head
    void *entry_code_address;
    uint32_t n_code;
    CattrT *ca_table;
    int32_t try_region_no;
    BitVec require_copy;               // the interpreter locals the transfer copies
} transfer_point_entry_information, TPentryT;

// ---------------------------------------------------------------------------------------
// Front-end driver

struct PSCinfoT;

JIT_Result_type JITTraverseByteCode(MinfoT *minfo, ExecEnv *ee, int32_t inline_analysis_depth);
codeposT *generate_pc2bb_table(MinfoT *minfo, MIsinfoT *misinfo, int32_t bb_start_index, MEM_CTR_ID_T wsid);
void update_pc2bb_table(codeposT *pc2bb_table, int32_t bb_index, uint32_t pc, int32_t n_ext_code,
                        MIsinfoT *misinfo);
int32_t narrowing_room(MethodBlock *mb, uint32_t pc);
JIT_Result_type generate_cattr_from_bytecode(MinfoT *minfo, MIsinfoT *misinfo, int32_t start_bb_index,
                                             int32_t *jsr_body_entry_table, int32_t *n_jsr_body_entry,
                                             int32_t *terminal_link_table, int32_t *n_terminal_link,
                                             int32_t term_bb_index, bool_t is_inlining_mode,
                                             int32_t return_bb_index, int32_t stackbase_bb_index,
                                             codeposT *pc2BBtbl, int32_t lvar_offset, int32_t jsr_index_offset,
                                             MIilistT *invoke_mp, MIilistT *callee_list, MethodBlock *caller_mb,
                                             int16_t rsfs_info_index, int32_t *n_inc_maxstack,
                                             int32_t merge_lvar_index);
// The method's exception table (`table`, `n` entries: its own, or cut so that its ranges nest)
// as block numbers, with the blocks' try regions.
void translate_exception_table(MinfoT *minfo, codeposT *pc2BBtbl, const CatchFrame *table, int32_t n);
int32_t add_exception_handler_table(MinfoT *minfo, MethodBlock *imb, int32_t try_id, codeposT *pc2BBtbl,
                                    int32_t rsfs_index);
void add_jsr_entry(MinfoT *minfo, int32_t *jsr_entry, int32_t n_jsr_entry);
void set_mmi2jit_transfer_point(MinfoT *minfo, BBattrT *tp_entry_bb, codeposT *pc2BBtbl);
void analyze_noret_jsr(MinfoT *minfo, BitvectorT visited_bitvector);
bool_t check_ret_for_jsr(MinfoT *minfo, BBattrT *bbattr, BitvectorT visit_status);
void change_noret_jsr_forward_entry(MinfoT *minfo);

// The code attributes of one block (and its successor list); see the driver for the arguments.
JIT_Result_type gen_bb_cattr_from_bytecode(MinfoT *minfo, MIsinfoT *misinfo, BBattrT *bbattr,
                                           uint32_t ca_table_size, CattrT *ca_table, int32_t n_code,
                                           codeposT *pc2bb_table, int32_t *jsr_body_entry_table,
                                           int32_t *n_jsr_body_entry, int32_t *terminal_link_table,
                                           int32_t *n_terminal_link, int32_t term_bb_index, uint32_t start_pc,
                                           bool_t is_inline_mode, int32_t return_bb_index,
                                           int32_t stackbase_bb_index, int32_t lvar_offset,
                                           int32_t jsr_index_offset, MIilistT *callee_mp, MIilistT **mp,
                                           MethodBlock *caller_mb, int16_t rsfs_info_index,
                                           int32_t *n_inc_maxstack, struct PSCinfoT **pscinfo,
                                           int32_t merge_lvar_index);
typedef JIT_Result_type (*jit_gen_bb_cattr_fn)(MinfoT *, MIsinfoT *, BBattrT *, uint32_t, CattrT *, int32_t,
                                               codeposT *, int32_t *, int32_t *, int32_t *, int32_t *, int32_t,
                                               uint32_t, bool_t, int32_t, int32_t, int32_t, int32_t, MIilistT *,
                                               MIilistT **, MethodBlock *, int16_t, int32_t *,
                                               struct PSCinfoT **, int32_t);
// The generator the driver calls (gen_bb_cattr_from_bytecode; replaceable by tests).
extern jit_gen_bb_cattr_fn jit_gen_bb_cattr;

// ---------------------------------------------------------------------------------------
// Depth-first orders

typedef struct dfs_search_stack_t {
    int bb;        // block
    int jmp_idx;   // index in the block's successor list where the scan resumes
    int path;      // 1 or 2: the pass of the successor scan
} dfs_search_stack_t;

typedef enum DfsSearchOrder { preorder = 0, postorder = 1, reverse_postorder = 2 } DfsSearchOrder;
typedef enum FillOrder { countup = 0, countdown = 1 } FillOrder;
typedef enum PathKind { ordinary = 0, handler = 1, jsr = 2, cps = 3 } PathKind;

typedef struct bbattr_tree_t {
    BBattrT *bbattr;                   // the region's first block
    struct bbattr_tree_t *next;        // next sibling
    struct bbattr_tree_t *child;       // first child
    PathKind kind;
} bbattr_tree_t, BBtreeT;

typedef struct LDstack {
    int *stack;
    int size;
} LDstack;

typedef struct DFSinfoT {
    LDstack normalstack;
    LDstack *jsrstack;                 // one per subroutine
    BBtreeT *exception_nest;           // the tree's root
    int *bb0fwd;                       // block 0's new successor list, filled from its end down
    int bb0fwdsize;                    // the slot below the last one filled
} DFSinfoT;

bool_t generate_dfs_list_with_precise_ehandler(MinfoT *minfo);
bool_t generate_dfs_list_without_care_of_exception(MinfoT *minfo);
int32_t new_dfs_search(MinfoT *minfo, int32_t entry_bbid, int32_t sentinel_bbid, BitvectorT visited_flags,
                       int32_t n_visited_flags, int32_t *result_dfs_table, int32_t *n_result_dfs_table,
                       dfs_search_stack_t *search_stack, DfsSearchOrder dfs_search_order, FillOrder fill_order);
void clear_exception_flags(MinfoT *minfo);
// The next unvisited successor of block `bb` to search (loop exits, unlikely arms and returning
// blocks first); FALSE when none is left.
bool_t dfs_search_next_path(MinfoT *minfo, BitvectorT visited, int32_t bb, int32_t prev_idx, int32_t prev_path,
                            int32_t *fwd_bbid, int32_t *new_idx, int32_t *new_path);

// The bytecode optimizer's entries to the builders.
bool_t generate_dfs_list(MinfoT *minfo);
bool_t transfer_point_in_subroutine(MinfoT *minfo);
bool_t regenerate_dfs_list(MinfoT *minfo);
void eliminate_unreachable_bb_by_dfs_search(MinfoT *minfo);
// The older builder (option NNEWDFS): handlers after the ordinary blocks, no nesting.
bool_t generate_dfs_list_traditional(MinfoT *minfo);
void dfs_search(MinfoT *minfo, int32_t start_bb, BitvectorT visited, int32_t *n_free, dfs_search_stack_t *stack);
// Takes the blocks marked unreachable out of the loop tables (levels left empty go, exits are
// recounted); FALSE only when work memory cannot be had.
bool_t eliminate_unreachable_bb_from_loop_table(MinfoT *minfo);
// Compacts every reachable block over its no-operations, keeping at least one instruction.
void remove_nop(MinfoT *minfo);

// ---------------------------------------------------------------------------------------
// Block and loop table maintenance (loop records: jit_loop.h)

struct loopinformation;
struct loopattribute;
struct bbattr_list_t;

// Makes room in every table for the stated numbers of new entries (counts stay as they are);
// sets *is_regen_dfs when the block table was replaced. The per-loop growth is each loop's
// n_inc_bb, set by the caller for the call.
void table_expansion(MinfoT *minfo, int32_t n_inc_bb, int32_t n_inc_exception_table, int32_t n_inc_loop,
                     int32_t n_inc_terminal, int32_t n_inc_jsrtbl, int32_t n_inc_cpstbl, bool_t n_inc_in_loop,
                     bool_t *is_regen_dfs);
void relink_terminal_link(MinfoT *minfo, BBattrT *term_bb, int32_t new_index);
void relink_loop_pre_entry_links(struct loopinformation *linfo, BBattrT *entry_bb, BBattrT *new_bb,
                                 BBattrT *old_bb);
struct bbattr_list_t *append_a_bbattr_to_bblist(struct bbattr_list_t *list, BBattrT *bbattr, MEM_CTR_ID_T pool);
struct bbattr_list_t *append_bblist(struct bbattr_list_t *dst, struct bbattr_list_t *src, MEM_CTR_ID_T pool);
struct loopinformation *search_outer_invalid_loop_id(MinfoT *minfo, int32_t bbidx);
void jit_sort_loop_table(MinfoT *minfo);
// Raises nlocals and maxstack to what blocks 1 to n_bb - 2 need.
void update_maxstack_and_nlocals(MinfoT *minfo, int32_t n_inc_maxstack);
void delete_bb_from_loop_bb_table(struct loopinformation *linfo, BBattrT *bbattr);
void delete_bb_from_bb_table_a_nest(struct loopattribute *lattr, BBattrT *bbattr);
void delete_top_or_bot_bb(struct loopattribute *lattr, BBattrT *bbattr);
void delete_ent_or_entrypad_bb(struct loopattribute *lattr, BBattrT *bbattr);
void delete_loop_from_loop_table(MinfoT *minfo, struct loopinformation *linfo);
// The edge from bb to `target` went (bb keeps its other edges): the levels of bb's loop that the
// edge left count one exit fewer, the outermost one's exit list names bb once fewer, and bb keeps
// the exit bits of the levels it still leaves.
void delete_loop_exit_edge(MinfoT *minfo, BBattrT *bb, int32_t target);
// Drops the nesting levels of a loop left without blocks (the outermost one excepted): the levels
// above take their new numbers, the blocks the new number of their innermost level.
void check_nest_deletion(struct loopinformation *linfo);
// A level's exits counted again from the blocks it lists: every edge to a block it does not list
// is one, and the outermost level's list names the edge's source once per edge (the other levels
// keep only the count). FALSE when the list finds no memory.
bool_t recount_level_exits(MinfoT *minfo, struct loopattribute *a, bool_t outermost);
// Takes a block that became unreachable out of its loop's tables (the loop goes when its outer
// level is left empty; with drop_empty_levels, empty nesting levels go too); the levels of a
// valid loop count their exits again.
void remove_unreachable_bb_from_loop(MinfoT *minfo, BBattrT *bb, bool_t drop_empty_levels);

// ---------------------------------------------------------------------------------------
// Block renumbering: pending insertions of new blocks and the pass that puts the block table
// back into layout order

// One run of new blocks (top_bb .. bot_bb, appended at the end of the table) and where it
// belongs: right after block pred_bb (mode FALSE) or right before it (mode TRUE).
typedef struct code_insertion_info {
    struct code_insertion_info *next;
    bool_t mode;
    int32_t pred_bb;
    int32_t top_bb;
    int32_t bot_bb;
} code_insertion_info, CinfoT;

// Records one insertion at the head of cins_list; FALSE when no record can be had.
bool_t gen_cins_info(MinfoT *minfo, int32_t pred_bb_index, int32_t top_bb_index, int32_t bot_bb_index, bool_t mode);
// Places every recorded run, drops the unreachable blocks and rewrites every block index of the
// method (the depth-first list too when asked). FALSE only when the new table cannot be had.
// Empties cins_list and the pool wsid_local.
bool_t bb_renumbering(MinfoT *minfo, bool_t do_renumbering_dfs_list);
// Sorts cins_list (by anchor; before-insertions first; then by first block) and answers the
// first appended block index.
int32_t sort_cins_list_and_get_first_insert_bbid(MinfoT *minfo);
// The table in layout order (from wsid_local); every block's bb_id becomes its new index, an
// unreachable block's the index of the block kept before it. Null when no table can be had.
BBattrT **change_bb_id_and_gen_new_bb_table(MinfoT *minfo, int32_t last_bb, int32_t *new_n_bb);
void bb_renumbering_renumber_index(MinfoT *minfo, BBattrT **old_bb_table, int32_t new_n_bb,
                                   bool_t do_renumbering_dfs_list);
void copy_back_bb_table(MinfoT *minfo, BBattrT **new_bb_table, int32_t new_n_bb);

// ---------------------------------------------------------------------------------------
// Bytecode optimizer: the driver of the bytecode-level passes and the passes it runs

// Runs the bytecode-level passes in their order; JIT_FAIL_RETURN as soon as one fails.
JIT_Result_type bytecode_optimization(MinfoT *minfo);
JIT_Result_type bytecode_optimization_driver(MinfoT *minfo);
// Puts a block holding one no-operation between the pseudo entry block and the first block.
JIT_Result_type alloc_a_special_entry_bbattr(MinfoT *minfo);
void set_compile_status_for_method_inlining(MinfoT *minfo);

// Per-method option bits (of _compileOptionMask) the bytecode optimizer tests.
#define CROPT_NINLINING 0
#define CROPT_NDATAFLOW 47
#define CROPT_NSWOPT 48
#define CROPT_NPREEXISTENCE 45
#define CROPT_NQCONSTRAINTPROPA 54
#define CROPT_NPRIVATIZE 60

// Whether per-method option `bit` of the compile request is set.
inline bool method_option(const MinfoT *minfo, int bit)
{
    const CRinfoT *cr = minfo->_crinfo;
    return cr != nullptr && ((cr->_compileOptionMask[bit / 32] >> (bit % 32)) & 1u) != 0;
}

// dfa_attr flags the bytecode optimizer sets or tests.
#define DFA_NULLCHECK 0x001u
#define DFA_ARRAYCHECK 0x002u
#define DFA_CONSTPROP 0x004u         // constant propagation inside copy propagation
#define DFA_ARRAYINFO_BUILT 0x008u
#define DFA_REGENERATE_DFS 0x020u
#define DFA_TYPEFLOW 0x040u
#define DFA_REMOVE_NOP 0x080u
#define DFA_PRIVATIZE 0x200u
#define DFA_BIG_ROOM_USED 0x4000u      // a data-flow solve owns the room (jit_dataflow.h)

// The passes the driver runs (inlining, idioms, switches, loops, field privatization and the
// flow analyses).
JIT_Result_type mi2_driver(MinfoT *minfo);
void check_and_replace_ideom_pattern(MinfoT *minfo);
void switch_optimization(MinfoT *minfo);
uint32_t construct_loops(MinfoT *minfo);
bool_t do_field_privatization(MinfoT *minfo, bool_t *do_regenerate_dfs);
// Whether the class is initialised (through the current thread's mirror of a shared class).
bool_t class_initialized(ClassClass *cb);
int dataflow_classflow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, bool_t create_stackmap, bool_t distinguish_rare);
int dataflow_nullcheck(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int dataflow_privatize(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int dataflow_typeflow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int dataflow_arraycheck(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);

// ---------------------------------------------------------------------------------------
// The one readable dump of the front end's tables (blocks, successors, exception and subroutine
// tables, depth-first orders), part of jit_dump_ir.
void jit_dump_blocks(FILE *fp, MinfoT *minfo, unsigned results = 0);

// ---------------------------------------------------------------------------------------
// Copies of blocks and code attributes: the inliner's copy of a callee's blocks with every block,
// local, subroutine, monitor and inlined-frame number moved by the given offsets (returns become
// jumps to return_bb when it is given), and the table helpers of the bytecode passes.
BBattrT *duplicate_a_bbattr_for_inlining(int bb_index, BBattrT *src_bbattr, int bb_offset, int lvar_offset,
                                         int jsrtbl_offset, int syncid_offset, int16_t sfsupp_offset,
                                         BBattrT *invoke_bb, BBattrT *return_bb, BBattrT *dst_term_bb,
                                         int src_term_bb_index, MinfoT *minfo);
void duplicate_codeattr_for_inlining(CattrT *cattr, BBattrT *bbattr, CattrT *src_cattr, uint32_t n_code,
                                     int bb_offset, int lvar_offset, int jsrtbl_offset, BBattrT *src_bbattr,
                                     int src_term_bb_index, BBattrT *src_return_bb, int syncid_offset,
                                     int16_t sfsupp_offset, MinfoT *minfo);
// Turns records start_idx..end_idx (both included) of the block into no-operations.
void fill_nop_in_bb(BBattrT *bbattr, int32_t start_idx, int32_t end_idx);
// Record contents (codeattr_ncopy) or table entries (catbl_ncopy), overlap-safe for a shift up.
void codeattr_ncopy(CattrT *dst, CattrT *src, intptr_t size);
void catbl_ncopy(CattrT *dst, CattrT *src, intptr_t size);
// Each of the n_code destination entries gets a fresh record holding a copy of the source's.
void catbl_ncopy_with_allocation(CattrT *dst, CattrT *src, uint32_t n_code, MinfoT *minfo);

// The idiom pass's block helpers: fusion of a merge block into the top block of its diamond,
// and the retirement of a block that no path reaches any more.
void bbattr_merge(MinfoT *minfo, BBattrT *top_bbattr, BBattrT *merge_bbattr);
void set_unreachable(BBattrT *bbattr);
// Block rewrites of the bytecode optimizer that the idiom walk offers each block.
bool_t switch_to_ldctable_conversion(MinfoT *minfo, BBattrT *bbattr, bool_t *is_optimized, int *get_cache_size);
bool_t check_and_transform_short_circuit_evaluation(MinfoT *minfo, BBattrT *top_bbp);

// ---------------------------------------------------------------------------------------
// Bytecode-level analyses for the inliner and the string-concatenation matcher: the producers of
// a call's arguments, the type of the value a stretch of bytecode leaves, and the stack effect of
// the instructions whose operands decide it (-1 when that cannot be known).

#define MIPATTR_TWO_WORDS 0x40u          // set by the inliner: a long or double parameter
#define MIPATTR_LOCAL_LOAD 0x100u        // the argument is a load of a caller local
#define MIPATTR_LOCAL_INTACT 0x200u      // ... not stored to between the load and the call
#define MIPATTR_NOT_UPDATED 0x400u       // the callee never writes the parameter
#define MIPATTR_SAME_SLOT 0x800u         // ... the local's index is the argument's slot
#define MIPATTR_CONSTANT 0x1000u         // the argument is a constant push
#define MIPATTR_CALLER_RECEIVER 0x4000u  // parameter 0 is the caller's own receiver
#define MIIATTR_NO_SINGLE_PRODUCERS 0x20000000u   // the arguments have no single producers

void analysis_a_invocation_parameter_loader_on_bytecode(MIilistT *mp, MIsinfoT *caller_misinfo, MIainfoT *miainfo);
JIT_Result_type get_data_type_by_bytecode_traversal(MIsinfoT *caller_misinfo, int32_t start_pc, int32_t end_pc,
                                                    char *data_type_return, MinfoT *minfo, ExecEnv *ee);
char get_data_type_of_bytecode(const unsigned char *opcode_cache, cp_item_type *constant_pool,
                               unsigned char *type_table, ClassClass *caller_cb, char data_type, MinfoT *minfo);
int32_t get_push_stack_size_for_variable_stack_size(const unsigned char *opcode_cache, cp_item_type *constant_pool,
                                                    unsigned char *type_table);
int32_t get_pop_stack_size_for_variable_stack_size(const unsigned char *opcode_cache, const unsigned char *opcode,
                                                   cp_item_type *constant_pool, unsigned char *type_table);

// ---------------------------------------------------------------------------------------
// String-concatenation sites: StringBuffer chains of at most three pieces compiled as one String
// allocation and constructor call.

#define MIIATTR2_ELIMINATED 0x800000u    // the call of a recognised chain disappears

extern bool_t is_psc_initialized;
extern MethodBlock *java_lang_String_init_SC, *java_lang_String_init_SI, *java_lang_String_init_SS,
    *java_lang_String_init_SSS;
extern HObject *psc_cache_classloader;
extern ClassClass *psc_cache_StringBuffer_cb;
extern MethodBlock *psc_cache_StringBuffer_init_mb, *psc_cache_StringBuffer_append_String_mb,
    *psc_cache_StringBuffer_append_I_mb, *psc_cache_StringBuffer_append_C_mb, *psc_cache_StringBuffer_toString_mb;

MethodBlock *psc_pattern_matching(MIsinfoT *caller_misinfo, intfast_t pc_new, intfast_t pc_sbinit,
                                  intfast_t *pc_append, intfast_t n_append, intfast_t pc_tostr, ExecEnv *ee,
                                  MinfoT *minfo);
void register_psc_info_to_misinfo(MIsinfoT *caller_misinfo, MIilistT *mp, intfast_t pc_new, intfast_t pc_sbinit,
                                  intfast_t *pc_append, intfast_t n_append, intfast_t pc_tostr, MinfoT *minfo);

// The chain the prescan follows in the current block: the new, the constructor call, up to three
// appends, and whether a toString has just ended it.
typedef struct PSCchainT {
    intfast_t pc_new;
    intfast_t pc_sbinit;
    intfast_t pc_append[3];
    intfast_t n_append;
    bool_t is_pcs_pattern;
} PSCchainT;
void psc_chain_reset(PSCchainT *chain);
void psc_chain_new(PSCchainT *chain, ClassClass *cb, intfast_t pc);
void psc_chain_constructor(PSCchainT *chain, MethodBlock *target, intfast_t pc);
void psc_chain_virtual(PSCchainT *chain, MethodBlock *target, intfast_t pc);
