// The quadruple optimizer: its driver with the table of the passes it calls in order, the
// architecture transforms for IA-32, NOP slots in a block's quadruples, the classification of
// locals, the fixed-register colour hints, the delayed index update and compare fusion, the
// block marks of every-path-throws and of the last call, and the flag bits they share.
#pragma once

#include "jit_bytecode.h"
#include "jit_dataflow.h"

// ---------------------------------------------------------------------------------------
// Flag bits

// method_attrib
#define MATTR_NO_QNULLCHECK_WORK 0x00000008u   // null-check elimination found nothing to do
#define MATTR_NO_QARRAYCHECK_WORK 0x00000010u  // array-check elimination found nothing to do
#define MATTR_NO_QCLASSFLOW_WORK 0x00000020u   // class flow found nothing to do
#define MATTR_ATHROW_DONE 0x00004000u          // every-path-throws flow has run
#define MATTR_NO_UDCHAIN 0x00800000u           // use-definition chains missing or stale

// bbattribute attr: the front end generated an element access in the block
#define BBATTR_HAS_ARRAY_ACCESS 0x00800000u

// codeattribute attr of an unresolved instruction: its run-time resolution, respectively
// class-initialisation, check is redundant (class-initialisation check elimination)
#define CATTR_RESOLVE_CHECKED 0x10000000u
#define CATTR_CLSINIT_CHECKED 0x01000000u
#define Is_Resolve_Checked(ca) (((ca)->attr & CATTR_RESOLVE_CHECKED) != 0)
#define Is_ClsInit_Checked(ca) (((ca)->attr & CATTR_CLSINIT_CHECKED) != 0)

// dfa_attr (with DFA_CONSTPROP of jit_frontend.h: constants may propagate inside copy propagation)
#define DFA_COPYPROPA_WANTED 0x00000800u       // a pass left copies behind
#define DFA_DEADSTORE_WANTED 0x00001000u       // dead stores must be eliminated again
#define DFA_QNULLCHECK_WANTED 0x00002000u      // null-check elimination has something to look at
#define DFA_LOCALS_RENAMED 0x00020000u         // local renaming has run
#define DFA_LATE_CLASSFLOW 0x00200000u         // the late class-flow run
#define DFA_DAG_REACHED 0x02000000u            // the DAG optimizer has been reached

// Per-method option bits (of _compileOptionMask) the quadruple optimizer tests.
#define CROPT_NQFSESCAPE 33
#define CROPT_NSHRINKLVAR 37
#define CROPT_NCOLORQUAD 38
#define CROPT_NCHAOPT 39
#define CROPT_NDOPT 40
#define CROPT_NINLINE_ATHROW 46
#define CROPT_NQCLSINIT 52
#define CROPT_NQSYNCOPT 50
#define CROPT_NQDELAYEDINDEX 53
#define CROPT_NQREACHDEF 55

// Block ext_attr marks of the every-path flow are BBEXT_ALWAYS_THROWS (0x1) and
// BBEXT_ALWAYS_REACHES_CALL (0x2); live-variable analysis marks a block holding a call with
// BBEXT_HAS_CALL.

// ---------------------------------------------------------------------------------------
// Driver

// Runs the quadruple optimizer over one method; on failure writes the failing step's sub-code
// through `subcode` (left as it is on success) and returns JIT_FAIL_RETURN.
JIT_Result_type quadruple_optimization(MinfoT *minfo, int *subcode);

// The passes the driver calls, in one table: the library's passes by default, replaceable by
// tests that record or fail them.
typedef struct qopt_passes {
    void (*initialize_const_table)(MinfoT *);
    JIT_Result_type (*generate_quadruple)(MinfoT *);
    int (*bb_straightening)(MinfoT *, bool_t dont_care_opc_goto, bool_t *return_regen);
    bool_t (*regenerate_dfs_list)(MinfoT *);
    bool_t (*eliminate_unreachable_bb_from_loop_table)(MinfoT *);
    bool_t (*bb_renumbering)(MinfoT *, bool_t do_renumbering_dfs_list);
    void (*initialize_lvar_characteristics)(MinfoT *, DFA_ATTR_TYPE *);
    int (*copypropa)(MinfoT *, DFA_ATTR_TYPE *, bool_t is_first);
    int (*deadstore)(MinfoT *, DFA_ATTR_TYPE *, bool_t is_shrink);
    void (*remove_nop)(MinfoT *);
    int (*rename_local_variables)(MinfoT *, DFA_ATTR_TYPE *);
    int (*clsinitialize)(MinfoT *, DFA_ATTR_TYPE *);
    int (*classflow)(MinfoT *, DFA_ATTR_TYPE *);
    JIT_Result_type (*arch_first)(MinfoT *, DFA_ATTR_TYPE *);
    bool_t (*cha_opt)(MinfoT *);
    int (*nullcheck)(MinfoT *, DFA_ATTR_TYPE *);
    int (*fsescape)(MinfoT *, DFA_ATTR_TYPE *);
    int (*arraycheck)(MinfoT *, DFA_ATTR_TYPE *);
    int (*commoning)(MinfoT *, DFA_ATTR_TYPE *);
    int (*bwd_copypropa)(MinfoT *, DFA_ATTR_TYPE *);
    bool_t (*dag_optimization)(MinfoT *);
    int (*explicit_nullcheck)(MinfoT *, DFA_ATTR_TYPE *);
    bool_t (*coloring)(MinfoT *, DFA_ATTR_TYPE *);
    bool_t (*goto_elimination)(MinfoT *);
    int (*reachdef)(MinfoT *, DFA_ATTR_TYPE *);
    int (*ud_du)(MinfoT *, DFA_ATTR_TYPE *, bool_t is_specialize);
    int (*syncopt)(MinfoT *, DFA_ATTR_TYPE *);
    JIT_Result_type (*arch_last)(MinfoT *, DFA_ATTR_TYPE *);
    // The code generator's own memory-operand rule (jit/pfm/ia32) for long and floating loads,
    // beside the chain walk's marks: run on the final quadruples, before the local tables.
    void (*memory_operands)(MinfoT *);
    JIT_Result_type (*generate_lvar_tbl)(MinfoT *);
    int (*livevar)(MinfoT *, DFA_ATTR_TYPE *);
    int (*add_and_allocate_color)(MinfoT *);
    int (*athrow)(MinfoT *, DFA_ATTR_TYPE *);
    int (*allocate_lvattr_tbl)(MinfoT *, BBattrT *);
    int (*meantime)(MinfoT *, DFA_ATTR_TYPE *);
    int (*spoptimize)(MinfoT *);
    int (*calldom)(MinfoT *, DFA_ATTR_TYPE *);
    int (*delayed_index)(MinfoT *);
    int (*constraint_back_propa)(MinfoT *, DFA_ATTR_TYPE *);
    bool_t (*propagate_non_rare_path)(MinfoT *);
    // The loop table's consistency after a pass, named by the check's message (the debug build
    // stops on a broken table; the release build checks nothing).
    void (*check_loop_table)(MinfoT *, const char *pass);
} qopt_passes;

extern qopt_passes jit_qopt_passes;
// The library's own passes (what jit_qopt_passes holds until a test replaces entries).
extern const qopt_passes jit_qopt_library_passes;

// ---------------------------------------------------------------------------------------
// Architecture transforms for IA-32

// Commutative operands in IA-32 order, x = ~x; x = ~x cancelled, a jump block of its own for
// every shared switch target. Always JIT_SUCCESS_RETURN.
JIT_Result_type TransformForArchitecture_first(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
// Gives every switch target with other predecessors a jump block of its own; TRUE when it
// inserted blocks.
bool_t rewrite_switch_body_all_single_entry(MinfoT *minfo, BBattrT *curr_BB, uint32_t idx);
// Appends `bbcount` uninitialised block records before the pseudo terminal (which moves to the
// end) and answers them; the first new index through `bbidx`. Null when the table cannot hold them.
BBattrT *create_new_bb(MinfoT *minfo, BBattrT *org_BB, int *bbidx, int bbcount);

// Two-address form with temporaries, multiplication and division by constants, the try-region
// temporary, int-to-long argument widening, x = x removed. JIT_FAIL_RETURN when NOP slots
// cannot be opened.
JIT_Result_type TransformForArchitecture_last(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
// The terms of the signed power-of-two sum equal to `val` modulo 2^32 (term k: x shifted left by
// pos[k], subtracted when sign[k] is 1); answers their count (arrays of 64 entries).
int split_shift_and_add(char *pos, char *sign, uint32_t val);
// The first slot from `first` up to `last` (from `p` down to `begin`) whose quadruple is not
// removed, or null.
CattrT *SkipNopForward(CattrT *first, CattrT *last);
CattrT *SkipNopBackward(CattrT *p, CattrT *begin);

// Opens `before_nop` removed slots before and `after_nop` after position `tgtidx` of block
// `bbidx`; `*chg_offset` is how far the target moved. FALSE when memory was not had.
bool_t InsertNOP_codeattr(MinfoT *minfo, int bbidx, int tgtidx, int before_nop, int after_nop, int *chg_offset);
// Makes `ca` a removed slot as NOP-slot insertion leaves it (opcode 0, NOP sub-opcode, no
// operands, cannot throw).
void init_nop_codeattr(CattrT ca);

// ---------------------------------------------------------------------------------------
// Locals and colours

// The locals of the bytecode (lvar_orig_bytecode) and the compiler's short-lived temporaries
// (short_lifetime_lvar), in the current numbering of the locals.
void Initialize_lvar_characteristics(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
void Initialize_lvar_orig_bytecode(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
void Initialize_short_lifetime_lvar(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
// Whether local `v` is in a set of `n` locals (beyond the set counts as not in it).
bool lvar_set_has(const BitvectorT set, int32_t n, int32_t v);

// The copy-table entry of forward copy propagation that a specialised parameter starts as.
typedef struct local_copy_tbl {
    int32_t tag;
    uintptr_t data;
    uint16_t bbidx;
    uint16_t idx;
    uint16_t type;
    uint16_t copy_attr;
} LOCAL_COPY_TBL;
enum { tag_local = 1, tag_constant = 2, tag_constant_addr = 3, tag_constant_addr_new = 4 };
// Seeds `copy_tbl` (one entry per local) with the parameters a specialised compilation knows;
// TRUE when an entry was written.
bool_t IncludeSpecializedData(MinfoT *minfo, void *ginfo, LOCAL_COPY_TBL *copy_tbl);

// Fixed-register colours on quadruple operands: shift counts in ECX, dividends in EAX, long
// results and argument pairs in EDX:EAX. Always 0.
int add_and_allocate_color(MinfoT *minfo);

// ---------------------------------------------------------------------------------------
// Late passes

// Compare fusion (opcode 132) and the delayed index mark (tag_opc2 0x200). Always 0.
int dataflow_Q_delayed_index(MinfoT *minfo);
// The last call of every block gets tag_opc2 0x20. Always 0.
int dataflow_Q_spoptimize(MinfoT *minfo);
// Every-path-throws (ext_attr 0x1) and always-reaches-a-call (0x2) marks; 1 without memory.
int dataflow_athrow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
// 1 when the receiver of the call at `cattr` is a local last assigned, earlier in the block,
// by OPC_NEW.
int CheckThisFromNew(MinfoT *minfo, BBattrT *BB, CattrT *cattr);

// ---------------------------------------------------------------------------------------
// Passes of the quadruple optimizer's other modules, called by its driver

int dataflow_Q_copypropa(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, bool_t is_first);
int dataflow_Q_deadstore(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, bool_t is_shrink);
int rename_local_variables(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int dataflow_Q_clsinitialize(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int dataflow_Q_classflow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
bool_t cha_opt(MinfoT *minfo);
int dataflow_Q_nullcheck(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int dataflow_Q_fsescape(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int dataflow_Q_arraycheck(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int dataflow_Q_commoning(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int dataflow_Q_bwd_copypropa(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
bool_t dag_optimization_driver(MinfoT *minfo);
// The quadruple optimizer's DAG step: the DAG optimizer's driver with its whole sequence.
bool_t dag_optimization_step(MinfoT *minfo);
int dataflow_Q_explicit_nullcheck(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
bool_t coloring_driver(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
// After slot colouring: whether the transfer copies interpreter local `lvidx`, and then the
// compiled local that receives it (in locals_map[lvidx]); spill_counts[c] is 0 when compiled
// local c has no frame slot.
bool_t set_rmmi_locals_map_with_coloring(void *inst_attr, MinfoT *minfo, TPinfoT *tpinfo, int16_t *locals_map,
                                         const uint16_t *spill_counts, int lvidx);
int dataflow_Q_reachdef(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
int dataflow_Q_UD_DU(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, bool_t is_specialize);
int dataflow_Q_syncopt(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
bool_t propagate_non_rare_path_with_dfs_search(MinfoT *minfo);

// ---------------------------------------------------------------------------------------
// Use-definition chains (dfQ_reachdef, dfQ_chain_edit)

// The parameter words of the compiled method (the receiver counted).
int Get_NArgs(MinfoT *minfo);

// Deletes the quadruple at `codeidx` of block `bbidx` (a removed NOP in its place), unlinked
// from the chains of what it reads and what reads it when chains exist.
void ChangeNOP(MinfoT *minfo, int32_t bbidx, int32_t codeidx);
// One entry out of one quadruple's chains: the use `delete_entry` out of the DU chain of the
// definition at `target` (a dead store left behind is deleted in turn), or the definition
// `delete_entry` out of every UD chain of the use at `target`.
void DeleteEntryFromDUoprnd(MinfoT *minfo, variable_reference *target, variable_reference *delete_entry);
void DeleteEntryFromUDoprnd(MinfoT *minfo, variable_reference *target, variable_reference *delete_entry);
// A quadruple moved from (from_bb, from_cidx) to (to_bb, to_cidx): the definitions of one of
// its use operands (UD chain `chain`), or the uses of its definition (DU chain `chain`), name
// the new place.
void MoveUDChainEntry(MinfoT *minfo, variable_reference_chain *chain, bool_t single, int32_t from_bb,
                      int32_t from_cidx, int32_t to_bb, int32_t to_cidx);
void MoveDUChainEntry(MinfoT *minfo, variable_reference_chain *chain, bool_t single, int32_t from_bb,
                      int32_t from_cidx, int32_t to_bb, int32_t to_cidx);

// Live marks of quadruples: one byte array per block (null for blocks not looked at).
typedef uint8_t LIVEINFO;
#define DEAD 0
// Marks (bbidx, idx) with `info` and, through the UD chains, every definition it reads.
void PropagateLiveInfo(MinfoT *minfo, LIVEINFO **live_info, int32_t bbidx, int32_t idx, LIVEINFO info);
// Whether level `nestid` of loop `loopid` is an empty counting loop that DeleteLoopQuad can
// bypass, and the bypass itself (its outside predecessor sent to the loop's exit target).
bool_t CheckDeleteLoopQuad(MinfoT *minfo, int32_t loopid, int32_t nestid);
bool_t DeleteLoopQuad(MinfoT *minfo, int32_t loopid, int32_t nestid);

// ---------------------------------------------------------------------------------------
// Array copies (dfQ_memcopy)

// A call of System.arraycopy whose arrays have one known element type becomes OPC_MEMCOPY.
void TransformMEMCOPY(MinfoT *minfo, BBattrT *BB, CattrT *cattr);
// The no-overlap flag (u.h.idx1 1) and the literal flags (attr bits 21-23) of an OPC_MEMCOPY.
void AnalyzeMEMCOPY_ArgsDifferent(MinfoT *minfo, BBattrT *BB, CattrT *cattr);
void AnalyzeMEMCOPY_ArgsPositive(MinfoT *minfo, BBattrT *BB, CattrT *cattr);
// The argument-signature table of the compiled method (argument word k to its descriptor).
void init_arg_sigs(MinfoT *minfo, char ***p_arg_sigs);
bool_t CheckFirstUse(MinfoT *minfo, BBattrT *BB, CattrT *cattr, BBattrT *BB_use, CattrT *cattr_use);
char *GetSignatureFromCattr(MinfoT *minfo, BBattrT *BB, CattrT *cattr, BBattrT *BB_use, CattrT *cattr_use,
                            bool_t *from_new, bool_t *is_first_use);

// ---------------------------------------------------------------------------------------
// Memory-operand marks and read-modify-write fusion (dfQ_memop_marks): the step of the second
// walk of dataflow_Q_UD_DU at the live quadruple `slot` of block `bbidx`.
void memop_second_walk_step(MinfoT *minfo, int32_t bbidx, CattrT *slot, bool_t is_specialize);
