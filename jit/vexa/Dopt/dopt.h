// The DAG optimizer: its working record, the program dependence graph (one node per block,
// intervals for loops) and the value DAG inside every node, the bump arenas everything is taken
// from, and the operations the driver and the conversions share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_quad.h"
#include "jit_wmem.h"

typedef uint32_t *BitvecT;
#define DOPT_BV_WORDS(n) (((uint32_t)(n) + 31u) >> 5)
#define DOPT_BV_SET(v, i) ((v)[(uint32_t)(i) >> 5] |= 1u << ((uint32_t)(i) & 31u))
#define DOPT_BV_CLR(v, i) ((v)[(uint32_t)(i) >> 5] &= ~(1u << ((uint32_t)(i) & 31u)))
#define DOPT_BV_TEST(v, i) ((((v)[(uint32_t)(i) >> 5] >> ((uint32_t)(i) & 31u)) & 1u) != 0)

struct pdg_node_t;
struct pdg_link_t;
struct pdg_itvl_t;
struct dag_node_t;
struct dag_arg_t;
struct dag_link_t;
struct dag_clone_t;
typedef struct pdg_node_t PDGnodeT;
typedef struct pdg_link_t PDGlinkT;
typedef struct pdg_itvl_t PDGitvlT;
typedef struct dag_node_t DAGnodeT;
typedef struct dag_arg_t DAGargT;
typedef struct dag_link_t DAGlinkT;
struct dag_clone_t;
typedef struct dag_clone_t DAGcloneT;
struct dopt_cc_darg_t;
typedef struct dopt_cc_darg_t CCdargT;

// ---------------------------------------------------------------------------------------
// Working record

// attr
#define DOPT_ATTR_REWRITTEN 0x00000001u
#define DOPT_ATTR_REGENERATE 0x00000004u
#define DOPT_ATTR_GUARD_INSTALLED 0x00000008u
#define DOPT_ATTR_TP_MOVED 0x00000020u
#define DOPT_ATTR_INDUCTION_REMOVED 0x00000080u
#define DOPT_ATTR_SCHEDULED 0x00000100u
#define DOPT_ATTR_SSA_REFUSED 0x00000200u
#define DOPT_ATTR_HAS_JSR 0x00000400u
#define DOPT_ATTR_NO_REACHING_DEF 0x00000800u
#define DOPT_ATTR_JUGGLED 0x00002000u
#define DOPT_ATTR_DEAD_REMOVED 0x00004000u
#define DOPT_ATTR_LONG_INT_CONFLICT 0x00008000u
#define DOPT_ATTR_LOAD_REUSED 0x00040000u
#define DOPT_ATTR_SIMPLIFIED 0x00080000u
#define DOPT_ATTR_IN_SSA 0x00100000u
// An operand names a variable outside the method's numbering (a register variable, a pair of
// small indices, or an index past its class's range): the method is left as it was.
#define DOPT_ATTR_OUTSIDE_NUMBERING 0x00400000u
// A step wanted a new slot past the room of the method record's 16-bit count of locals: the
// graph, whose slot numbers are no longer its own, is not written back.
#define DOPT_ATTR_OUT_OF_LOCALS 0x00800000u

// What the passes changed in the method, for the compile history's "DAG passes" line.
typedef struct dopt_effects_t {
    uint32_t checks_removed;      // size and null checks taken out (a rare copy keeps its own)
    uint32_t guards_installed;    // loops versioned behind a guard
    uint32_t loops_unrolled;      // loops of one to three trips unrolled in full
    uint32_t inductions_removed;  // loop variables replaced by their closed form or dropped
    uint32_t loads_reused;        // array loads replaced by an earlier load or store's value
} DoptEffectsT;

typedef struct dag_opt_info_t {
    uint32_t attr;
    MinfoT *minfo;
    BBattrT **bb_in;
    uint32_t n_bb_in;
    uint32_t *new_bbidx_pdgn;
    uint32_t *new_bbidx_bb;
    uint32_t new_nbb;
    uint32_t n_dagn;
    uint32_t n_dagl;
    uint32_t n_pdgn;
    uint32_t n_pdgl;
    uint32_t n_itvl;
    uint32_t n_lvinfo;
    PDGnodeT *top_pdgn;
    PDGnodeT *bottom_pdgn;
    uint32_t n_cfgn;
    PDGnodeT **cfgn_rpo;
    uint32_t n_bwd_link;
    uint32_t n_rcfgn;
    PDGnodeT **rcfgn_rpo;
    uint32_t n_itvl_btmup;
    PDGitvlT **itvl_btmup;
    uint32_t n_itvl_fwd;
    PDGitvlT **itvl_fwd;
    BitvecT *fwd_reach_tbl;
    BitvecT *dom_tbl;
    BitvecT *pdom_tbl;
    BitvecT *entry_dom_tbl;
    // the unified variable numbering (set by the DAG generation)
    uint32_t n_locals, max_nargs, n_variables;
    // arenas
    MEM_CTR_ID_T temp_wsid, perm_wsid, eter_wsid;
    uint32_t temp_size_hint, perm_size_hint, eter_size_hint;
    uint8_t *temp_cur, *perm_cur, *eter_cur;
    uint8_t *temp_lim, *perm_lim, *eter_lim;
    uint32_t code_size_hint;
    uint8_t *code_cur, *code_lim;
    // the expression term stack (its records are in dopt_expr.h)
    struct dag_exp_t **term_stack;
    uint32_t term_stack_max, term_stack_top;
    uint32_t term_stack_size_hint;
    // list scheduling: working arrays (temporary arena, only during the pass) and counters
    uint32_t *cp_top_dagn, *cp_bot_dagn;
    float *ilp_avg_pdgn;
    uint32_t *n_pred_dagn, *n_succ_dagn;
    BitvecT invariant_defs;
    int *n_used_int_reg_pdgn, *n_used_fp_reg_pdgn;
    int n_used_int_reg, n_used_fp_reg;
    DAGnodeT **ready;
    uint32_t n_ready;
    uint32_t *n_ref_dagn;
    uint32_t *n_us_pred_dagn;
    DAGnodeT **dagn_sched;
    uint32_t n_dagn_sched;
    uint32_t *time_dagn;
    int n_physical_int_reg, n_physical_fp_reg;
    int n_avail_int_reg, n_avail_fp_reg;
    int n_carried_int_reg, n_carried_fp_reg;
    uint32_t n_invariant_int_reg, n_invariant_fp_reg;
    uint32_t n_int_spillout, n_fp_spillout, n_int_work, n_fp_work;
    // array-length loads folded into their users, kept for the split that follows scheduling
    struct dopt_folded_load_t *folded_loads;
    // the expression tables (made with the graph)
    struct dopt_hash_tbl_t *local_exp_tbl, *global_exp_tbl, *asrt_tbl, *exp_dagn_tbl;
    // components of merged values found by the last regeneration, and its argument table
    CCdargT **cc;
    uint32_t n_cc;
    struct dopt_hash_tbl_t *regen_dag_tbl;
    // the pool of reusable temporary locals
    struct dopt_local_var_t *lvar_top;
    uint32_t n_int_temp_var, n_fp_temp_var;
    // the element-address table of array-load reuse
    struct dopt_hash_tbl_t *eaddr_dagn_tbl;
    // the condition prover's budget: the nesting of the proof under way and the steps it took
    uint32_t prove_depth, prove_steps;
    DoptEffectsT effects;
    // the transfer entries moved into loop copies, newest first (dopt_move_transfer_point_itvl)
    struct dopt_transfer_move_t *transfer_moves;
} DoptT;

// What moving a transfer entry into a loop's copy changed in the method's own records, so that a
// method passed over after the move (nothing of the graph written back) keeps its entries.
typedef struct dopt_transfer_move_t {
    TPentryT *entry;        // the entry whose block moved (null: none named the glue)
    BBattrT *tp_bbattr;     // its block before the move
    BBattrT *glue;          // the glue's last block, marked moved
    BBattrT *point;         // the block that was the transfer point
    struct dopt_transfer_move_t *next;
} DoptTransferMoveT;

// ---------------------------------------------------------------------------------------
// PDG

#define PDGN_TYPE_BB 1u
#define PDGN_TYPE_TOP 4u
#define PDGN_TYPE_BOTTOM 5u

#define PDGN_ATTR_ITVL_HEADER 0x0001u
#define PDGN_ATTR_ITVL_ENTRY 0x0002u
#define PDGN_ATTR_ITVL_LATCH 0x0004u
#define PDGN_ATTR_ITVL_EXIT 0x0008u
#define PDGN_ATTR_HAS_INVOKE 0x0010u
#define PDGN_ATTR_HAS_JSR 0x0020u
#define PDGN_ATTR_SPECIAL_QUAD 0x0040u
#define PDGN_ATTR_GUARDED_CLONE_ENTRY 0x0080u
#define PDGN_ATTR_REORDER 0x0100u
#define PDGN_ATTR_HAS_DAGN 0x0200u
#define PDGN_ATTR_ITVL_ROLES 0x000Fu

#define PDGL_TYPE_INTERNAL 1u
#define PDGL_TYPE_EXTERNAL 2u
#define PDGL_TYPE_SUBR 3u
#define PDGL_TYPE_EXCP 4u
#define PDGL_TYPE_TP 5u
#define PDGL_ATTR_BACKWARD 0x1u

// block ext_attr: the glue's last block and the copy's block of a transfer entry that was moved
// into a rare loop copy
#define BBEXT_TRANSFER_MOVED 0x100000u

#define ITVL_ATTR_IRREDUCIBLE 0x0001u
#define ITVL_ATTR_RARE_PATH 0x0020u
#define ITVL_ATTR_JSR 0x0080u
#define ITVL_ATTR_SPECIAL_QUAD 0x0100u
// set by check elimination: an inquiry run found that the loop needs a guard; the outermost
// loop around such a loop is prepared for versioning
#define ITVL_ATTR_NEEDS_GUARD 0x0200u
#define ITVL_ATTR_OUTER_VERSION 0x0400u
#define ITVL_ATTR_HAS_DAGN 0x0800u
#define ITVL_ATTR_REFORM 0x1000u

typedef struct dopt_ehinfo_t {
    CatchFrameJIT *cfjit;
    uint32_t cfjit_id;
    struct dopt_ehinfo_t *next;
} EHinfoT;

struct pdg_link_t {
    uint32_t id;
    uint16_t attr;
    uint16_t type;
    uint32_t pred_idx;
    uint32_t succ_idx;
    PDGnodeT *from;
    PDGnodeT *to;
    BBattrT *bbattr;
    PDGlinkT *next;
};

struct pdg_node_t {
    uint32_t id;
    uint16_t attr;
    uint16_t opt;
    uint16_t type;
    PDGlinkT *cf_pred, *cf_succ;
    PDGlinkT *subr_pred, *subr_succ;
    PDGlinkT *excp_pred, *excp_succ;
    PDGnodeT *dom_parent;
    PDGlinkT *dom_children;
    PDGnodeT *pdom_parent;
    PDGlinkT *pdom_children;
    PDGlinkT *cd_pred, *cd_succ;
    DAGnodeT *top_dagn;
    PDGitvlT *itvl;
    PDGnodeT *next;
    PDGnodeT *clone, *orig;
    uint32_t n_dagn, dagn_tbl_size;
    DAGnodeT **dagn_rpo;
    BBattrT *bbattr;
    EHinfoT *ehinfo;
    uint32_t jsr_id;
    JSRinfoT *jsrinfo;
    // the block's critical path, work, average parallelism and temporary-slot widths
    uint32_t cp_length, work_total;
    float ilp_avg;
    uint32_t int_width, fp_width;
};

struct pdg_itvl_t {
    uint32_t id;
    uint16_t attr;
    uint16_t opt;
    PDGnodeT *header;
    uint32_t n_ent_pdgn;
    PDGnodeT **ent_pdgn;
    uint32_t n_lat_pdgn;
    PDGnodeT **lat_pdgn;
    uint32_t n_exit_pdgn;
    PDGnodeT **exit_pdgn;
    PDGitvlT *parent;
    uint32_t n_children;
    PDGitvlT **children;
    uint32_t level;
    PDGnodeT *ent_dom;
    uint32_t n_df_domain;
    PDGnodeT **df_domain;
    struct loop_var_info_t **lvinfo;
    uint32_t n_lvinfo;
    PDGitvlT *clone;
    PDGnodeT **cfgn_rpo;
    uint32_t n_cfgn;
};

// ---------------------------------------------------------------------------------------
// DAG

#define DAGN_TYPE_QUAD 1u
#define DAGN_TYPE_EXTDEF 2u
#define DAGN_TYPE_EHUSE 3u
#define DAGN_TYPE_MERGE 4u
#define DAGN_TYPE_SE_TOP 7u
#define DAGN_TYPE_SE_BOTTOM 8u
#define DAGN_TYPE_REMOVED 9u

// attr: the node defines an argument on a loop variable's cycle
#define DAGN_ATTR_LOOP_VARIABLE 0x0080u
// attr: the node has an argument entered in the regeneration table (only during a regeneration)
#define DAGN_ATTR_REGEN 0x0100u
// check elimination: the node is to be removed; its side effect loses its exception bits
#define DAGN_ATTR_CHECK_REMOVE 0x0008u
#define DAGN_ATTR_CHECK_NOEXCP 0x0010u

#define DARG_KIND_SRC 1u
#define DARG_KIND_DST 2u
#define DARG_KIND_SE 3u
#define DARG_KIND_MASK 0x7000u
#define DARG_KIND_SHIFT 12
#define DARG_ATTR_AUX 0x0100u
#define DARG_ATTR_REGEN 0x0200u

#define DARG_SE_ATTR_NONE 0x0u
#define DARG_SE_ATTR_MEMORY 0x1u
#define DARG_SE_ATTR_WRITE 0x2u
#define DARG_SE_ATTR_CONTROL 0x4u
#define DARG_SE_ATTR_EXCP 0xF8u
#define DARG_SE_ATTR_CAUSE_ACCV 0x100u
#define DARG_SE_ATTR_HANDLER_READ 0x8000u
#define DARG_SE_ATTR_BARRIER 0x1FFFFu

#define DAGL_TYPE_FLOW 1u
#define DAGL_TYPE_ANTI 2u
#define DAGL_TYPE_OUT 3u
#define DAGL_TYPE_SEFF 4u
#define DAGL_ATTR_BACKWARD 0x1u

// The high opcodes the optimizer makes itself (past the quadruple set's property table).
#define DOPT_OPC_FIRST_OWN 212u
#define DOPT_OPC_LAST_OWN 214u

struct dag_arg_t {
    uint32_t num;
    uint16_t tag;
    uint16_t attr;
    union {
        uint32_t idx;
        int32_t val;
        uint32_t se_attr;
        struct {
            uint16_t sidx;
            uint16_t uidx;
        } aidx;
    } info;
    DAGnodeT *dagn;
    DAGlinkT *pred;
    DAGlinkT *succ;
};

struct dag_link_t {
    uint32_t id;
    uint16_t attr;
    uint16_t type;
    DAGargT *from;
    DAGargT *to;
    DAGlinkT *next;
};

struct dag_node_t {
    uint32_t id;
    uint16_t attr;
    uint16_t type;
    uint32_t n_dst;
    DAGargT *dst;
    uint32_t n_src;
    DAGargT *src;
    DAGargT *se;
    PDGnodeT *pdgn;
    DAGnodeT *next;
    DAGcloneT *clone;
    // critical path and the scheduler's per-node measures
    uint16_t slackness, cp_bot, cp_top;
    uint32_t ord_top;
    int8_t inc_int_ref, inc_fp_ref;
    int8_t inc_int_reg, inc_fp_reg;
    uint16_t int_dist, fp_dist, min_dist;
    CattrT *cattr;
};

// One element of a node's clone list: the node itself first, then its copies.
struct dag_clone_t {
    DAGnodeT *dagn;
    DAGcloneT *next;
};

// A connected component of merged values: destinations that must end up as one variable. When
// a long's two words are split, the auxiliary component follows its primary directly.
struct dopt_cc_darg_t {
    uint32_t n_darg;
    uint16_t type;
    DAGargT **darg;
    CCdargT *prm;
    CCdargT *aux;
    uint32_t id;
    uint32_t idx;
    PDGnodeT **lastuse_def;
    PDGnodeT *lastuse;
    CCdargT *next;
};

typedef struct dopt_hash_item_t {
    void *entry;
    void *pair;
    struct dopt_hash_item_t *next;
} HashitemT;

typedef struct dopt_hash_tbl_t {
    uint32_t size;
    HashitemT **items;
} HashtblT;

#define get_kind_darg(a) (((a)->attr & DARG_KIND_MASK) >> DARG_KIND_SHIFT)
#define memclass_darg(a) ((unsigned)((a)->tag & 0xFu))
#define type_darg(a) ((unsigned)(((a)->tag >> 4) & 0xFu))
#define is_variable_memclass(mc) ((mc) == MC_LOCAL || (mc) == MC_ARGUMENT || (mc) == 7u || (mc) == MC_RETURN || (mc) == 13u)
#define is_variable_darg(a) is_variable_memclass(memclass_darg(a))
#define is_local_var_darg(a) (memclass_darg(a) == MC_LOCAL)

// ---------------------------------------------------------------------------------------
// Driver (dopt.cpp)

bool_t dag_optimization_driver(MinfoT *minfo);
// The steps the driver calls and the method repairs of its post step, in one table: the
// library's own by default, replaceable by tests that make them fail.
typedef struct {
    bool_t (*quad_to_dag)(DoptT *);
    bool_t (*enssa)(DoptT *);
    bool_t (*sequence)(DoptT *);
    bool_t (*dag_to_quad)(DoptT *);
    JIT_Result_type (*straighten)(MinfoT *);
    bool_t (*loop_structure)(MinfoT *);
    bool_t (*rare_paths)(MinfoT *);
} DoptStepsT;
extern DoptStepsT dopt_steps;
bool_t do_dag_optimization(DoptT *dopt);
bool_t init_dopt(DoptT *dopt, MinfoT *minfo);
bool_t clear_dopt(DoptT *dopt);
bool_t dopt_set_region_from_minfo(DoptT *dopt, MinfoT *minfo);
void set_opt_dopt(DoptT *dopt);
// The analyses that the regeneration lists run again after a transforming pass.
bool_t dopt_insert_assertion(DoptT *dopt);
bool_t dopt_analyze_loop_variable(DoptT *dopt);
bool_t dopt_validate_outer(DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Records, arenas, links, node editing, block order (dopt_dag.cpp)

bool_t dopt_init_temp(DoptT *dopt);
bool_t dopt_init_perm(DoptT *dopt);
bool_t dopt_init_eter(DoptT *dopt);
bool_t dopt_clear_temp(DoptT *dopt);
bool_t dopt_clear_perm(DoptT *dopt);
bool_t dopt_free_temp(DoptT *dopt);
bool_t dopt_free_perm(DoptT *dopt);
bool_t dopt_free_eter(DoptT *dopt);
// Zero-filled memory of `size` bytes (rounded up to 4), or null when the pool has none.
void *dopt_alloc_temp(DoptT *dopt, size_t size);
void *dopt_alloc_perm(DoptT *dopt, size_t size);
void *dopt_alloc_eter(DoptT *dopt, size_t size);
void *dopt_alloc_code(DoptT *dopt, size_t size);
// A bit vector over `n` members from the temporary or permanent arena.
BitvecT dopt_alloc_bv_temp(DoptT *dopt, uint32_t n);
BitvecT dopt_alloc_bv_perm(DoptT *dopt, uint32_t n);

PDGlinkT *dopt_concat_pdg_link(PDGlinkT *pdgl1, PDGlinkT *pdgl2);
bool_t dopt_connect_cfg_link(PDGnodeT *from, PDGnodeT *to, uint32_t succ_idx, uint32_t pred_idx, bool_t backward,
                             DoptT *dopt);
bool_t dopt_connect_ext_cfg_link(PDGnodeT *from, PDGnodeT *to, BBattrT *bb, uint32_t succ_idx, uint32_t pred_idx,
                                 DoptT *dopt);
bool_t dopt_connect_subr_link(PDGnodeT *from, PDGnodeT *to, DoptT *dopt);
bool_t dopt_connect_excp_link(PDGnodeT *from, PDGnodeT *to, DoptT *dopt);
bool_t dopt_connect_dom_link(PDGnodeT *parent, PDGnodeT *child, DoptT *dopt);
bool_t dopt_connect_pdom_link(PDGnodeT *parent, PDGnodeT *child, DoptT *dopt);
bool_t dopt_connect_cdg_link(PDGnodeT *from, PDGnodeT *to, uint32_t succ_idx, bool_t backward, DoptT *dopt);
// Takes the link pair of `succ` (a record of a cf_succ list) out of both lists.
void dopt_disconnect_cfg_link(PDGlinkT *succ, DoptT *dopt);
bool_t dopt_connect_dag_link(DAGargT *from, DAGargT *to, uint32_t type, bool_t backward, DoptT *dopt);
bool_t dopt_is_connected_dag_link(DAGargT *from, DAGargT *to, uint32_t type, bool_t backward, DoptT *dopt);
DAGnodeT *dopt_concat_dag_node(DAGnodeT *dagn1, DAGnodeT *dagn2);
DAGlinkT *dopt_concat_dag_link(DAGlinkT *dagl1, DAGlinkT *dagl2);
bool_t dopt_create_se(DAGnodeT *dagn, DoptT *dopt);
bool_t dopt_create_hash_table(uint32_t size, HashtblT **ret, DoptT *dopt);
bool_t dopt_clear_hash_table(HashtblT *tbl, DoptT *dopt);
HashitemT *dopt_concat_hash_item(HashitemT *item1, HashitemT *item2);

// Whether `dagn` (may be null) is a quadruple node of opcode `opc`.
bool dopt_is_quad_dagn(const DAGnodeT *dagn, uint32_t opc);
// A PDG node of `type` with the next id, or null.
PDGnodeT *dopt_new_pdgn(DoptT *dopt, uint16_t type, BBattrT *bb);
// Room for `n` entries in the node's DAG-node order table (entries kept).
bool_t dopt_require_dagn_table_pdgn(PDGnodeT *pdgn, uint32_t n, DoptT *dopt);
bool_t dopt_disconnect_dag_link(DAGargT *from, DAGargT *to, uint32_t type, DoptT *dopt);
// Cuts every link of an argument, bridging the ordering links of a removed definition.
bool_t dopt_remove_darg(DAGargT *darg, DoptT *dopt);
// Empties a DAG node of its arguments and links; it keeps its place and id (type 9).
bool_t dopt_remove_dagn(DAGnodeT *dagn, DoptT *dopt);
// Moves every link of `from` to `to`.
bool_t dopt_migrate_darg(DAGargT *from, DAGargT *to, DoptT *dopt);
// Merge, external-definition, handler-use and side-effect top nodes; `tp` and `type` are types
// in tag form (type number times 16). A long local takes two arguments per value.
bool_t dopt_generate_merge_dagn_correctly(DAGnodeT **merge, unsigned mc, unsigned tp, unsigned idx, unsigned n_src,
                                          DoptT *dopt);
bool_t dopt_generate_merge_dagn(DAGnodeT **merge, DAGargT *dst, unsigned n_src, DoptT *dopt);
bool_t dopt_generate_extdef_dagn(DAGnodeT **extdef, unsigned lvidx, uint16_t type, DoptT *dopt);
bool_t dopt_generate_ehuse_dagn(DAGnodeT **ehuse, unsigned lvidx, uint16_t type, DoptT *dopt);
bool_t dopt_generate_se_merge_dagn(unsigned short type, DAGnodeT **se_merge, DoptT *dopt);
// Whether a node of the chain from `dagn` defines the variable of `darg`.
bool_t search_merge_dagn(const DAGargT *darg, const DAGnodeT *dagn);
// Puts the DAG nodes of one PDG node back into an order that every forward link follows, with
// side-effect tops first, merges next and the barrier quadruples last. The new order keeps every
// run of argument copies whole right in front of its call and a handler's head first: the walk's
// order when it does, else the order nearest to the block's own that does. When no such order
// is found the block keeps its order and `kept` (may be null) is set FALSE. `work` (n_dagn
// pointers) and `visited` (n_dagn bits) may be null.
bool_t dopt_reorder_rpo_pdgn(PDGnodeT *pdgn, DAGnodeT **work, BitvecT visited, DoptT *dopt,
                             bool_t *kept = nullptr);
// A node that writes no quadruple back: an emptied node, a removed quadruple, a filler.
bool dopt_is_held_dagn(const DAGnodeT *dagn);
// An argument copy of a block and the node it goes with: the node that ends the run of argument
// copies the copy stands in, in the block's order (its invocation). The code generator takes a
// call's copies from the run right in front of it, so a new order of the block must keep every
// run whole and in front of the same node.
struct DoptArgumentCopy {
    DAGnodeT *copy;
    DAGnodeT *call;
};
std::vector<DoptArgumentCopy> dopt_argument_copies(const PDGnodeT *pdgn);
// The node the argument copy `dagn` goes with; null for a node that is none of the copies.
DAGnodeT *dopt_call_of_copy(const std::vector<DoptArgumentCopy> &copies, const DAGnodeT *dagn);
// Whether every run of the copies stands whole right in front of its own node in `order` (the
// held nodes passed over).
bool dopt_argument_runs_kept(const std::vector<DoptArgumentCopy> &copies, DAGnodeT *const *order, uint32_t n);

// ---------------------------------------------------------------------------------------
// Node construction: DAG nodes, PDG nodes and pads, copies of nodes and intervals (dopt_pdg.cpp)

bool_t dopt_create_dagn(unsigned n_dst, unsigned n_src, bool_t se, DAGnodeT **new_dagn, DoptT *dopt);
bool_t dopt_create_quad_dagn(unsigned n_dst, unsigned n_src, bool_t se, DAGnodeT **new_dagn, DoptT *dopt);
// A copy of the node without links, PDG node or clone list, with a copy of its quadruple.
bool_t dopt_duplicate_dagn(DAGnodeT *dagn, DAGnodeT **duplicate, DoptT *dopt);
// Chains linked through `next`: at the end before the closing barrier, or after the last merge
// or side-effect top.
bool_t dopt_insert_dagn_backward_into_pdgn(DAGnodeT *dagn_list, PDGnodeT *pdgn, DoptT *dopt);
bool_t dopt_insert_dagn_forward_into_pdgn(DAGnodeT *dagn_list, PDGnodeT *pdgn, DoptT *dopt);
bool_t dopt_replace_dagn_in_pdgn(DAGnodeT *dagn_orig, DAGnodeT *dagn_new, PDGnodeT *pdgn, DoptT *dopt);
DAGlinkT *dopt_delete_dag_link(DAGlinkT *dagl, DAGargT *to, unsigned type, DoptT *dopt);
PDGlinkT *dopt_delete_pdg_link(PDGlinkT *pdgl, PDGnodeT *to, unsigned id, DoptT *dopt);
// Removes the control-flow link `id` from -> to (both records).
bool_t dopt_disconnect_cfg_link(PDGnodeT *from, PDGnodeT *to, unsigned id, DoptT *dopt);

bool_t dopt_create_pdgn(PDGnodeT **new_pdgn, DoptT *dopt);
PDGnodeT *dopt_concat_pdg_node(PDGnodeT *pdgn1, PDGnodeT *pdgn2);
bool_t dopt_duplicate_pdgn(PDGnodeT *pdgn, PDGnodeT **duplicate, DoptT *dopt);
void dopt_copy_attribute_pdgn(PDGnodeT *from, PDGnodeT *to, DoptT *dopt);
void dopt_inherit_region_attribute_pdgn(PDGnodeT *from, PDGnodeT *to, DoptT *dopt);
// Splits the control-flow link `id` from -> to by a new pad node.
bool_t dopt_insert_pad_pdgn(PDGnodeT *from, PDGnodeT *to, unsigned id, PDGnodeT **pad_pdgn, DoptT *dopt);
void dopt_reset_pdgl_predidx(DoptT *dopt);
bool_t dopt_reset_pdgn_itvl(DoptT *dopt);
bool_t dopt_reset_pdgn_itvl_trav(PDGnodeT *pdgn, BitvecT visited, DoptT *dopt);

// Adds `dagn_new` to the clone list of `dagn`.
bool_t dopt_add_clone_dagn(DAGnodeT *dagn, DAGnodeT *dagn_new, DoptT *dopt);
// Takes `dagn` out of its clone list (a node about to be removed): its copies stay in one list.
void dopt_leave_clone_list_dagn(DAGnodeT *dagn);
// Copies an interval's nodes with their DAG nodes and links beside the original, sharing its
// exits and handlers; with `rare` the copy is a rare path. The caller asks for regeneration.
bool_t dopt_clone_itvl(PDGitvlT *itvl, bool_t rare, DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Regeneration of the analyses and of the values' global links; components (dopt_regen.cpp)

// Every PDG analysis again, then the global value links; clears DOPT_ATTR_REGENERATE.
bool_t dopt_regenerate_pdg(DoptT *dopt);
// Every PDG analysis again and the loop-carried marks of the flow links; clears the request.
bool_t dopt_regenerate_cfg(DoptT *dopt);
bool_t dopt_regenerate_dag(DoptT *dopt);
bool_t enumerate_darg_for_regen(DAGargT *darg, unsigned cc_idx, DoptT *dopt);
unsigned get_cc_idx_for_regen(DAGargT *darg, DoptT *dopt);
bool_t reconnect_dagl_for_regen(DAGargT *from, DAGargT *to, bool_t backward, DoptT *dopt);
bool_t dopt_find_cc_dag(DoptT *dopt);
void dopt_find_merged_value_cc_trav(DAGargT *dst, BitvecT visited, DAGargT **cc, unsigned *n_dst, DoptT *dopt);
bool_t add_connected_component(DAGargT **work, unsigned n_dst, DAGargT **work_prm, DAGargT **work_aux,
                               CCdargT **cc_temp, unsigned *n_cc, DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Quadruples to the graph (dopt_quad2dag.cpp)

bool_t dopt_quad_to_dag(DoptT *dopt);
bool_t dopt_generate_cfg(DoptT *dopt);
bool_t dopt_generate_cfgn_rpo(DoptT *dopt);
bool_t dopt_generate_rcfgn_rpo(DoptT *dopt);
int dopt_pdgl_rpo_compare(const void *item1, const void *item2);
bool_t dopt_generate_fwd_reach_table(DoptT *dopt);
bool_t dopt_generate_dom_table(DoptT *dopt);
bool_t dopt_generate_pdom_table(DoptT *dopt);
bool_t dopt_generate_cdg(DoptT *dopt);
bool_t dopt_generate_interval(DoptT *dopt);
bool_t dopt_sort_pdgn_in_itvl(DoptT *dopt);
bool_t dopt_generate_fwd_itvl_list(DoptT *dopt);
void dopt_set_itvl_contain_info(PDGitvlT *itvl, DoptT *dopt);
bool_t dopt_generate_df_domain(DoptT *dopt);
bool_t dopt_generate_dag_nodes_from_cattr(DoptT *dopt);
void dopt_init_darg(data_unit *dunit, DAGargT *darg, DAGnodeT *dagn, uint32_t num);
bool_t dopt_set_se_dagn(DAGnodeT *dagn, DoptT *dopt);
uint32_t dopt_get_unified_idx_darg(const DAGargT *darg, const DoptT *dopt);
uint32_t dopt_get_separated_idx_from_uidx(uint32_t uidx, const DoptT *dopt);
uint16_t dopt_get_memclass_from_uidx(uint32_t uidx, const DoptT *dopt);
void dopt_set_pdgn_contain_info(PDGnodeT *pdgn, DoptT *dopt);
// The opcode's property word; 0 for the optimizer's own opcodes past the table.
uint32_t dopt_opc_info(uint32_t opc);

// ---------------------------------------------------------------------------------------
// Dependence links, merges and handler uses (dopt_quad2dag_link.cpp)

// Links every use to its reaching definitions, places merges, handler uses, external
// definitions and side-effect tops, and makes the node orders and expression tables. TRUE also
// when a give-up bit was raised (no reaching definition, long and int meeting).
bool_t dopt_generate_dag(DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Local slots: into and out of single assignment, packing and shrinking (dopt_rename.cpp)

// One reusable temporary local of the pool.
typedef struct dopt_local_var_t {
    uint32_t idx;
    uint16_t type; // tag form
    uint32_t n_ref;
    PDGitvlT *itvl;
    BitvecT reachable;
    struct dopt_local_var_t *next;
} LvarT;

// The compile history's line for a method the optimizer leaves as it was, with the reason.
void dopt_history_passed_over(const MinfoT *m, const char *why);
// A slot per definition; sets DOPT_ATTR_SSA_REFUSED when the method cannot be renamed.
bool_t dopt_enssa_dag(DoptT *dopt);
// One slot per group of values meeting at merges, with copies and ordering links as needed.
bool_t dopt_dessa_dag(DoptT *dopt);
bool_t dopt_shrink_dag(DoptT *dopt, bool_t do_pack, bool_t do_shrink);
void dopt_find_merged_value_trav(DAGargT *dst, BitvecT visited, DAGargT **work, uint32_t *n_dst, DoptT *dopt);
bool_t is_used_as_long_operand_darg(DAGargT *darg);
bool_t is_used_via_backward_darg(DAGargT *darg, DoptT *dopt);
bool_t is_used_by_merge_darg(DAGargT *darg, DoptT *dopt);
bool_t is_used_by_ehuse_darg(DAGargT *darg, DoptT *dopt);
bool_t is_used_across_interval_darg(DAGargT *darg, DoptT *dopt);
bool_t dopt_define_local_variable(DAGargT *dst, LvarT **lvar, DoptT *dopt);
void dopt_use_local_variable(DAGargT *src, LvarT *lvar, DoptT *dopt);
// A new slot (two for a two-word type) for a value of `type` (tag form). Past the room of the
// count it sets DOPT_ATTR_OUT_OF_LOCALS and answers a slot the method has (the count stays).
uint32_t dopt_alloc_local_variable(unsigned type, DoptT *dopt);
// Takes a definition out of its ordering links, bridging its predecessors to its output successors.
bool_t dopt_shorten_dag_link(DAGargT *dst, DoptT *dopt);
// A quadruple node copying the variable of `src` into that of `dst` (two words for a long).
bool_t dopt_create_move_dagn(DAGargT *dst, DAGargT *src, DAGnodeT **move, DoptT *dopt);
bool_t dopt_insert_dagn_into_pdgn(DAGnodeT *dagn_list, unsigned idx, PDGnodeT *pdgn, DoptT *dopt);

// ---------------------------------------------------------------------------------------
// The graph back to quadruples (dopt_dag2quad.cpp)

bool_t dopt_dag_to_quad(DoptT *dopt);
bool_t dopt_alloc_new_bbidx(DoptT *dopt);
bool_t dopt_generate_bbattr(DoptT *dopt);
bool_t dopt_generate_cattr(DoptT *dopt);
void dopt_generate_quadruple(data_unit *dunit, const DAGargT *darg, DoptT *dopt);
bool_t dopt_generate_info(DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Dead DAG nodes (dopt_dead.cpp)

// Removes the quadruple nodes whose results nothing needs: one backward scan marks, one forward
// scan removes; sets DOPT_ATTR_DEAD_REMOVED when it removed a node.
bool_t dopt_eliminate_deadstore(DoptT *dopt);
// A quadruple that ends its block and that no pass moves or removes.
bool_t dopt_is_barrier_dagn(const DAGnodeT *dagn);

// ---------------------------------------------------------------------------------------
// Copy juggling (dopt_juggle.cpp)

// Lets a reader of a copy made earlier in its block read the copy's input instead.
bool_t dopt_ban_juggling(DoptT *dopt);
bool_t is_used_across_pdgn_darg(DAGargT *darg, DoptT *dopt);
bool_t is_used_by_control_darg(DAGargT *darg, DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Relaxation of side-effect ordering (dopt_relax.cpp)

// Whether the side effects of `dagn1` (the earlier node) and `dagn2` may conflict, in `*conflict`.
typedef bool_t (*DoptQueryCutLinkT)(DAGnodeT *dagn1, DAGnodeT *dagn2, bool_t *conflict, DoptT *dopt);
bool_t dopt_relax_ordering_constraint(DoptT *dopt);
bool_t dopt_cut_se_link(DoptT *dopt, DoptQueryCutLinkT query_cut_link);
bool_t dopt_se_may_conflict(DAGnodeT *dagn1, DAGnodeT *dagn2, bool_t *conflict, DoptT *dopt);
bool_t dopt_is_guardian_exception(DAGnodeT *dagn1, DAGnodeT *dagn2, DoptT *dopt);
// Whether every PDG node's order follows each of its forward links inside the node, in
// `*consistent`; FALSE when the temporary arena has no room.
bool_t dopt_check_order(DoptT *dopt, bool_t *consistent);
// Assertions: facts about variables from branches, and bounds, allocations and dereferences
// (dopt_assert.cpp)

struct dag_exp_t;
typedef struct dag_exp_t DAGexpT;

typedef struct dag_asrt_t {
    DAGexpT *var;      // a variable expression
    DAGexpT *cond;     // a normalized comparison in the local expression table
    PDGlinkT *cd_pred; // a branch fact: the control-dependence record along which it holds
    PDGnodeT *dom;     // a dereference fact: the fact holds in the nodes this node dominates
    DAGexpT *need;     // null, or a condition invariant in the loop `need_itvl` that the fact
    PDGitvlT *need_itvl; // holds under there: a proof through it tests `need` in front of that loop
} DAGasrtT;

bool_t dopt_insert_assertion(DoptT *dopt);
bool_t dopt_assoc_assertion_to_def(DAGexpT *var, DAGexpT *cond, PDGlinkT *cd_pred, PDGnodeT *dom, DoptT *dopt);
// A definition fact that holds in the loop `itvl` where `need` (invariant there) holds; with `need`
// null, the plain definition fact.
bool_t dopt_assoc_needing_assertion_to_def(DAGexpT *var, DAGexpT *cond, DAGexpT *need, PDGitvlT *itvl, DoptT *dopt);
// The facts of compare-and-branch `cmp` along its outcomes with its source `exact` taken at its
// value over the integers (the caller knows it does not wrap, or wraps nowhere `need` holds); with
// `need` not null the facts hold in loop `itvl` where `need` holds in front of it.
bool_t dopt_assoc_exact_branch_assertion(DAGnodeT *cmp, const DAGargT *exact, DAGexpT *need, PDGitvlT *itvl,
                                         DoptT *dopt);
uint32_t get_dopt_cmp_op_from_jmp_op(uint32_t op);

// ---------------------------------------------------------------------------------------
// Loop variables, iteration counts and induction removal (dopt_induction.cpp)

#define LVINFO_ATTR_INDUCTIVE 0x01u
#define LVINFO_ATTR_LINEAR 0x02u
#define LVINFO_ATTR_COUNTER 0x04u
#define LVINFO_ATTR_SINGLE_EXIT 0x08u
// the counter cannot wrap, and every header value plus one (minus one for a counter stepping down)
// is representable: the loop's exit test reads var + c with c >= 1 (var - c)
#define LVINFO_ATTR_ROOM_UP 0x10u
#define LVINFO_ATTR_ROOM_DOWN 0x20u

typedef struct loop_var_info_t {
    uint32_t id;
    uint16_t attr;
    DAGnodeT *header;  // the merge at the interval's header
    PDGitvlT *itvl;
    DAGexpT *strd;     // added on every trip; invariant in the loop
    DAGexpT *ini;      // the value entering the header from outside
    DAGexpT *lim;      // the exit test reads: var cmpop lim
    DAGexpT *var;      // the header merge's destination
    uint16_t cmpop;    // the comparison under which the loop goes on
    DAGnodeT *cmp;     // the exit test
    DAGargT **darg_rpo; // the destinations on the variable's cycle, the header's first
    uint32_t n_darg;
} LVinfoT;

bool_t dopt_analyze_loop_variable(DoptT *dopt);
bool_t dopt_detect_loop_variable_itvl(PDGitvlT *itvl, DoptT *dopt);
bool_t dopt_analyze_loop_variable_itvl(PDGitvlT *itvl, DoptT *dopt);
bool_t dopt_count_number_of_iteration(PDGitvlT *itvl, DAGexpT **result, DoptT *dopt);
bool_t dopt_remove_induction(DoptT *dopt);
// The count of `dopt_count_number_of_iteration` when it is exact: *n the number of times the
// exit test runs when that was found by running the test between constants (0 otherwise), and
// *symbolic_ok when the count is exact for every value of its terms.
bool_t dopt_proven_trip_count(PDGitvlT *itvl, DAGexpT *count, uint32_t *n, bool_t *symbolic_ok, DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Full unrolling of small loops (dopt_unroll.cpp)

bool_t dopt_do_simplification(DoptT *dopt, bool_t *simplified);
bool_t dopt_unroll_itvl(PDGitvlT *itvl, uint32_t unrolling_type, uint32_t n, DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Nested do-loop reform (dopt_reform.cpp)

bool_t dopt_reform_nested_do_loop(DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Heights, widths and critical paths (dopt_dag_path.cpp)

void dopt_calc_height_pdgn(PDGnodeT *pdgn, DoptT *dopt);
bool_t dopt_calc_width_pdgn(PDGnodeT *pdgn, LvarT **lvar_all, DoptT *dopt);
bool_t dopt_calc_path_dag(DoptT *dopt);

// ---------------------------------------------------------------------------------------
// List scheduling (dopt_schedule.cpp) and memory operands (dopt_memop.cpp)

// Folded users of an array-length load, only between folding and splitting.
#define DOPT_OPC_SIZECHECK_LENGTH 212u  // size check whose source 1 is the array
#define DOPT_OPC_ICMP2_LENGTH0 213u     // int compare and branch whose source 0 is the array
#define DOPT_OPC_ICMP2_LENGTH1 214u     // the same with source 1
// A quadruple operand kept out of registers.
#define DARG_TAG_UNCACHED 0x1000u

uint32_t dopt_get_opc_latency(DAGnodeT *dagn, DoptT *dopt);
bool_t dopt_schedule_dag(DoptT *dopt);
// The comparison of two ready nodes: positive when `item2` goes first, negative when `item1`
// does; `n_fp_reg` and `n_int_reg` are the registers still free.
int dopt_min_reg_use_compare(DAGnodeT *item1, DAGnodeT *item2, int n_fp_reg, int n_int_reg, PDGnodeT *pdgn,
                             DoptT *dopt);
// Marks the quadruple operand that a source (number 0 or 1) or destination argument stands for
// as kept out of registers, and the argument too, so that the mark is written back with it.
void dopt_mark_uncached_darg(DAGargT *use, DoptT *dopt);
// Marks the simple uses of the int loop variables of an interval uncached.
void mark_uncached_darg_itvl(PDGitvlT *itvl, DoptT *dopt);
typedef struct dopt_folded_load_t {
    DAGnodeT *user;
    CattrT load;  // the quadruple of the folded load
    struct dopt_folded_load_t *next;
} FoldedLoadT;
bool_t dopt_do_memory_operand(DoptT *dopt);
bool_t dopt_undo_memory_operand(DoptT *dopt);
// Versioning guards and tests that never branch, transfer-point motion (dopt_clone.cpp,
// dopt_movetp.cpp); the copies of loops themselves are made by dopt_clone_itvl

// A test that never branches in front of every entry of `itvl` and of its nested loops, each
// leading (on its never-taken side) to the entry's copy.
bool_t dopt_guard_itvl_by_dummy_test(PDGitvlT *itvl, DoptT *dopt);
bool_t guard_itvl_by_dummy_test_trav(PDGitvlT *itvl, DoptT *dopt);
// Whether `dagn` is a test that never branches (a compare of a non-zero literal with zero).
bool_t dopt_is_dummy_test_dagn(const DAGnodeT *dagn);
bool_t dopt_remove_dummy_guard(DoptT *dopt);
bool_t dopt_move_transfer_point_itvl(PDGitvlT *itvl, DoptT *dopt);
bool_t dopt_move_transfer_point(DoptT *dopt);
// Puts the moved transfer entries back where they were (the graph is not written back).
void dopt_undo_transfer_moves(DoptT *dopt);

// ---------------------------------------------------------------------------------------
// Check elimination and its condition prover (dopt_eliminate.cpp), array-load reuse
// (dopt_common.cpp)

// The most nested proofs and the most proof steps one top-level proof may take; past either
// the condition counts as not proved.
#define DOPT_PROVE_MAX_DEPTH 24u
#define DOPT_PROVE_MAX_STEPS 2000u

bool_t dopt_eliminate_check(bool_t inquiry, DoptT *dopt);
// Sets *hold when `cond` is proved where the context says (a node, or a control-dependence link),
// possibly under loop-invariant conditions that are and-ed into *guard_exp.
bool_t dopt_confirm_condition(DAGexpT *cond, bool_t *hold, PDGnodeT *use_pdgn, PDGlinkT *use_pdgl,
                              PDGitvlT *use_itvl, bool_t backward, DAGexpT **guard_exp, DoptT *dopt);
bool_t dopt_is_condition_implied(DAGexpT *required, DAGexpT *given, DoptT *dopt);
// Puts the tests of `guard` in front of the loop `fast`; a failing test continues in its rare copy.
bool_t dopt_guard_fast_itvl(DAGexpT *guard, PDGitvlT *fast, DoptT *dopt);
// Class checks out of loops: an innermost loop holding a check of the exact class of an object
// defined outside it gets the check in front of it, a null object or one of another class going
// to the loop's rare copy; the loop itself goes straight on along the check's passing side.
bool_t dopt_version_class_check(DoptT *dopt);
bool_t dopt_eliminate_array_access(DoptT *dopt);
