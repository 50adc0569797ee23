// The records of one compilation and of compile control: the compile request, the per-method
// compiler data with its code versions and calling contexts, the method-information record and
// the data-flow state, with the functions of start-up, compile control and the pipeline driver.
#pragma once

#include <csetjmp>
#include <cstdio>

#include "committed_code.h"
#include "jit_execenv.h"
#include "jit_link.h"
#include "jit_mem.h"
#include "jit_types.h"
#include "jit_vm.h"
#include "jit_wmem.h"
#include "lumora_services.h"

typedef int intfast_t;
typedef int JIT_Result_type;
typedef uint8_t *CODEPTR;

// ---------------------------------------------------------------------------------------
// Compile request

typedef enum CMPpolicyT {
    CMPPOLICY_not_set = 0,
    CMPPOLICY_general_code = 1,
    CMPPOLICY_specialized_code = 2,
} CMPpolicyT;

typedef uint32_t CMPattrT;
#define CMPATTR_first_compilation 1u
#define CMPATTR_enable_resolution 2u
#define CMPATTR_mmi2jit_transfer_point 4u
#define CMPATTR_no_specialize_guard 8u
#define CMPATTR_edo 16u
// A version's own mark beside the request's attributes in `_cv_flags`: its code was sent back
// to the compile gate (a broken assumption, a new calling context), so it answers no request.
#define CVFLAG_withdrawn 0x4000

typedef enum OPTlevelT {
    OPTLEVEL_not_set = 0,
    OPTLEVEL_base_optimization = 1,
    OPTLEVEL_quick_optimization = 2,
    OPTLEVEL_normal_optimization = 3,
    OPTLEVEL_full_optimization = 4,
} OPTlevelT;

typedef struct specinfoT specinfoT;
typedef struct MCCinfoT MCCinfoT;

typedef struct CRinfoT {
    MethodBlock *_mb;
    CMPpolicyT _cmp_policy;
    CMPattrT _cmp_attr;
    OPTlevelT _opt_level;
    uint32_t _compileOptionMask[2];
    int16_t _n_spec_info;
    specinfoT *_spec_info;
    int16_t _n_spec_version;
    int16_t _n_chassume_info;
    specinfoT *_chassume_info;
    MCCinfoT *_mccinfo;
    MCCinfoT *_current_mccinfo;
    int32_t _current_mcc_age;
    int16_t _n_param;
    int16_t *_lvar_index_table;
    char **_param_sig_table;
    void *_top_addr;
    void *_normal_entry;
    void *_special_entry;
    void *_jump_addr;
    void *_mb_CompiledCode;
} CRinfoT;

// Per-method option names, by bit number of _compileOptionMask.
#define CR_SAVE_OPTIONS 62
extern const char *const crSaveOptions[CR_SAVE_OPTIONS];

// ---------------------------------------------------------------------------------------
// Per-method compiler data (hung from CompiledCodeFlags2)

typedef enum LOCinfoT {
    LOC_unset = 0, LOC_param = 1, LOC_param_pair = 2, LOC_staticfield = 3, LOC_instancefield = 4,
    LOC_fp_precision = 5, N_LOC = 6
} LOCinfoT;

typedef uint32_t SPECtypeT;
#define SPEC_unset 0u
#define SPEC_noimpact 0u
#define SPEC_zero 1u
#define SPEC_positive 2u
#define SPEC_negative 4u
#define SPEC_value 8u
#define SPEC_unroll 16u
#define SPEC_fp_prec 32u
#define SPEC_arraylength 64u
#define SPEC_obj_equal 128u
#define SPEC_null 256u
#define SPEC_nonnull 512u
#define SPEC_array 1024u
#define SPEC_nonarray 2048u
#define SPEC_exacttype 4096u
#define SPEC_threadlocal 8192u
#define SPEC_stackalloc 16384u
#define SPEC_mb_check 32768u
#define SPEC_multi 65536u

typedef struct MBcheckT {
    uint32_t _mt_offset;
    MethodBlock *_target_mb;
} MBcheckT;

typedef union LOCinfodataT {
    int32_t _param_index;
    struct { int16_t _first, _second; } _pair;
    FieldBlock *_static_field;
    struct LOCinstanceT *_instance_field;
} LOCinfodataT;

typedef struct LOCinstanceT {
    LOCinfodataT _base;
    FieldBlock *_field;
} LOCinstanceT;

typedef union SPECdataT {
    int32_t _i;
    int64_t _j;
    float _f;
    double _d;
    void *_mtable;
    ClassClass *_type;
    MBcheckT _mbcheck;
} SPECdataT;

struct specinfoT {
    specinfoT *_next;
    LOCinfoT _location_type;
    SPECtypeT _spec_type;
    LOCinfodataT _location_data;
    SPECdataT _spec_data;
    void *_spec_entry;
    float _spec_impact;
    uint16_t _spec_attr;   // SPEC_ATTR_* bits; the low three bits give the kind of value
};
// Bits of `_spec_attr`: the record is not to be used; its condition is reversed.
#define SPEC_ATTR_UNUSED 0x8000u
#define SPEC_ATTR_REVERSED 0x4000u

typedef struct MCSinfoT {
    MethodBlock *_mb;
    int32_t _offset;   // negative: any call site of the method
} MCSinfoT;

struct MCCinfoT {
    MCCinfoT *_next;
    MCSinfoT _mcs_info;
    uint16_t _attr;    // bit 0: first record of an allocated block
    uint16_t _age;
    MCCinfoT *_next_call_site;
};

typedef struct CVinfoT {
    CMPpolicyT _cv_cmp_policy;
    OPTlevelT _cv_opt_level;
    uint32_t _compileOptionMask[2];
    int32_t _cv_mcc_age;
    int16_t _cv_n_spec_info;
    specinfoT *_cv_spec_info;
    int16_t _cv_flags;
    int16_t _cv_n_noimpact_info;
    specinfoT *_cv_noimpact_info;
    int16_t _cv_n_chassume_info;
    specinfoT *_cv_chassume_info;
    void *_cv_top_addr;
    void *_cv_normal_entry;
    void *_cv_special_entry;
    struct CVinfoT *_cv_next;
} CVinfoT;

typedef struct PDataHeader {
    struct PDataHeader *next;
    uint8_t type;
    uint8_t pad[8];
} PDataHeader;

enum {
    PDID_NONE = 0, PDID_MC = 1, PDID_PCCT = 2, PDID_FIELDS = 3, PDID_LL = 4, PDID_FSEA = 5,
    PDID_IMPACT = 6, PDID_CVINFO = 7, PDID_TLENTRY = 8, PDID_REGINFO = 9
};

typedef struct PData {
    specinfoT *_impact;
    PDataHeader *_linkedlist;
    CVinfoT *_cvinfo;
    MCCinfoT *_mccinfo;
    uint32_t _reginfo;
} PData;

static inline PData *mb_pdata(MethodBlock *mb)
{
    return static_cast<PData *>(mb->xe.jit_data.CompiledCodeFlags2);
}

extern sys_mon_t *mcc_pdata_lock_key;

// ---------------------------------------------------------------------------------------
// Method-information record and data-flow state

// Records owned by later phases; only their pointers live here.
struct bbattribute;
struct loopinformation;
struct tileinformation;
struct jsrinformation;
struct CatchFrameJIT;
struct CFinfoT;
struct code_insertion_info;
struct SFsuppT;
struct preexistT;
struct codeinfo;
struct specializedT;

typedef uint32_t *BitvectorT;

// The set type of the data-flow framework (jit_dataflow.h). The problem that owns a set decides
// which member is live: `b` an inline set of up to 64 members (member 0 the most significant
// bit), `v` the 64-bit bases of a larger set, `r` one sorted reference list per variable, `i`
// one 16-bit value per variable, `g` any of the pointers.
struct variable_reference_list;
typedef union BitVec {
    uint64_t b;
    uint64_t *v;
    struct variable_reference_list **r;
    int16_t *i;
    void *g;
} BitVec;
static_assert(sizeof(BitVec) == 8);

// Transfer points from the mixed-mode interpreter into the code being compiled: compile control
// fills bwd_jump_address of tp_table[0]; the front end builds the entry block from it.
struct transfer_point_entry_information;
typedef struct transfer_point_information {
    int32_t n_tp_entry;
    struct transfer_point_entry_information *tp_table;
} TPinfoT;

// The constant table of a compilation: memory-resident copies of float, long and double
// constants, first those of the class constant pools (entries point into the pools), then
// those made during the compilation (copied into the set's own word array).
#define CONST_HASH_BUCKETS 67
#define CONST_SET_IN_PLACE 0x80000000u   // entries point at values where they lie

typedef struct const_hash_list {
    uint32_t *data;   // first word of the value
    uint32_t hash_key;
    int32_t type;     // constant-pool tag: 4 float, 5 long, 6 double
    struct const_hash_list *next;
} CONST_HASH_LIST;

typedef struct _CONST_SET {
    CONST_HASH_LIST *const_hash[CONST_HASH_BUCKETS];
    uint32_t *const_table;
    uint16_t n_const_table;     // words entered (counted for in-place sets too)
    uint16_t max_const_table;   // capacity of const_table in words
    uint32_t const_set_attr;
} CONST_SET;

typedef struct _CONST_TABLE {
    CONST_SET cp;
    CONST_SET new_;   // "new" in the record's description; a keyword here
} CONST_TABLE;

typedef struct _DFA_ATTR_TYPE {
    uint32_t dfa_attr;
    uint32_t old_nlocals;
    uint16_t *stack_in;
    uint16_t *stack_out;
    struct {
        BitvectorT aindex;
        BitvectorT objref;
        int32_t active_bbnum;
    } arrayinfo;
    BitVec EH_Use;
    BitVec JSR_Use;
    int32_t last_nlocals;
    int32_t ndfs;
    int32_t *dfs_list;
    void *commoning_excludes;
    void *big_room;
    int32_t size_big_room;
    int32_t current_size_big_room;
    void *perm_big_room;
    int32_t size_perm_big_room;
    int32_t current_size_perm_big_room;
    int32_t nlocal_lvar_orig_bytecode;
    BitvectorT lvar_orig_bytecode;
    int32_t nlocal_short_lifetime_lvar;
    BitvectorT short_lifetime_lvar;
} DFA_ATTR_TYPE;

typedef struct methodinformation {
    struct methodinformation *root;              // 1
    uint32_t method_attrib;                      // 2
    uint32_t method_attrib2;                     // 3
    MEM_CTR_ID_T wsid;                           // 4
    MEM_CTR_ID_T wsid_local;                     // 5
    MEM_CTR_ID_T wsid_localtbl;                  // 6
    MEM_CTR_ID_T wsid_dataflow;                  // 7
    int32_t n_reference;                         // 8
    MethodBlock *mb;                             // 9
    void *miainfo;                               // 10
    CRinfoT *_crinfo;                            // 11
    void *unresolved_info;                       // 12
    uint16_t maxstack;                           // 13
    uint16_t nlocals;                            // 14
    uint16_t nlocals_orig;                       // 15
    uint16_t n_expand_locals_by_arg;             // 16
    uint16_t n_int_locals;                       // 17
    uint16_t n_fp_locals;                        // 18
    void *int_local_tbl;                         // 19
    void *fp_local_tbl;                          // 20
    uint16_t n_triv_locals;                      // 21
    uint16_t n_triv_sync_locals;                 // 22
    uint16_t max_int_stack;                      // 23
    uint16_t max_fp_stack;                       // 24
    uint16_t max_fp_stack_orig;                  // 25
    uint16_t double_vector_index;                // 26
    int8_t *double_vector;                       // 27
    BitVec JSR_Use;                              // 28
    BitVec EH_Use;                               // 29
    BitVec *EH_Use_Table;                        // 30
    uint16_t max_nargments;                      // 31
    int32_t n_code;                              // 32
    int32_t n_jmp_table;                         // 33
    int32_t n_bb;                                // 34
    int32_t bb_table_size;                       // 35
    struct bbattribute **bb_table;               // 36
    int32_t n_dfs_list;                          // 37
    int32_t *dfs_list;                           // 38
    int32_t n_loops;                             // 39
    int32_t loop_table_size;                     // 40
    struct loopinformation **loop_table;         // 41
    int32_t n_tiles;                             // 42
    struct tileinformation *tile_table;          // 43
    int32_t jsr_entry_size;                      // 44
    int32_t n_jsr_entry;                         // 45
    struct jsrinformation *jsr_entry;            // 46
    int32_t n_exception_handler_entry;           // 47
    struct CatchFrameJIT *exception_handler_table; // 48
    int32_t exception_handler_table_size;        // 49
    void *compiled_catch_frame;                  // 50
    int32_t compiled_catch_region_idx;           // 51
    void *compiled_catch_region;                 // 52
    int32_t n_cf_chunk;                          // 53
    int32_t cf_chunk_size;                       // 54
    struct CFinfoT *cf_chunk_info;               // 55
    int32_t n_try_region;                        // 56
    int32_t n_invoke;                            // 57
    int32_t n_invokeinterf;                      // 58
    int32_t n_invoke_nonrare;                    // 59
    int32_t n_invoke_end_w_ret;                  // 60
    int32_t n_syncpairs;                         // 61
    int32_t n_syncpairs_exact;                   // 62
    int32_t n_unresolve;                         // 63
    int32_t n_checkcast;                         // 64
    int32_t n_instanceof;                        // 65
    void *virtualobject_anchor;                  // 66
    void *backpatch_anchor;                      // 67
    int32_t n_objcache;                          // 68
    void *objcache_anchor;                       // 69
    void *datatable_anchor;                      // 70
    void *resolve_backpatch_anchor;              // 71
    void *test_and_throw_anchor;                 // 72
    void *invalid_fop_anchor;                    // 73
    void *allocation_slow_path_anchor;           // 74
    int32_t bytecode_types;                      // 75
    int32_t fop_count_in_a_method;               // 76
    struct code_insertion_info *cins_list;       // 77
    uint8_t after_bb_straightening;              // 78
    uint32_t actual_code_size;                   // 79
    uint32_t estimate_code_size;                 // 80
    code_list *m_block_list;                     // 81
    void *rejit_info;                            // 82
    bool_t rejit_first_compilation;              // 83
    void *resolve_cur;                           // 84
    uint32_t resolve_idx;                        // 85
    void *inlining_cur;                          // 86
    uint32_t inlining_idx;                       // 87
    committed_code *cc;                          // 88
    TPinfoT transfer_point_info;                 // 89
    void *mmi_frame_base_addr;                   // 90
    uint16_t *fptable;                           // 91
    int32_t *shrink_table;                       // 92
    uint16_t nlocals_before_first_shrink;        // 93
    void *lrange_chain;                          // 94
    int32_t *bb_to_dfs_map;                      // 95
    int32_t n_sf_supplement_info;                // 96
    int32_t size_of_sf_supplement_info_table;    // 97
    struct SFsuppT *sf_supplement_info;          // 98
    uint16_t max_sync_nest_level;                // 99
    void *top_free_cattr_single;                 // 100
    struct preexistT *preexistence_p;            // 101
    uint32_t n_codeinfo_table;                   // 102
    uint32_t codeinfo_table_size;                // 103
    struct codeinfo **codeinfo_table;            // 104
    CONST_TABLE const_table;                     // 105
    bool_t call_System_arraycopy;                // 106
    bool_t athrow;                               // 107
    uint16_t local_object_size;                  // 108
    void *sig2class_hash;                        // 109
    struct specializedT **specialized_p;         // 110
    void *tlsync_entry;                          // 111
    DFA_ATTR_TYPE *dfa_attr;                     // 112
    BitvectorT _updated_args;                    // 113
    void *codebuf_memtop;                        // 114
    int32_t terminal_pred_size;                  // room of the pseudo terminal's predecessor list
} methodinformation, MinfoT;

// method_attrib bits.
#define MATTR_HAS_SWITCH 0x4u
#define MATTR_JSR_BWD_INITIALIZED 0x40u        // Is_jsr_bwd_initialized_minfo
#define MATTR_SYNCHRONIZED_FRAMES 0x200u       // the method has inlined-frame supplement records
#define MATTR_NO_RETRY 0x400u                  // a failed attempt is not to be repeated
#define MATTR_UNRESOLVED 0x800u                // a code attribute refers to an unresolved entry
#define MATTR_ARG_IN_MEMORY 0x1000u            // a call argument goes through memory (floating, or past the third)
#define MATTR_RARE_PATHS 0x2000u
#define MATTR_TRANSFER_POINT 0x8000u           // Is_transfer_point_minfo
#define MATTR_NO_BC_DEADSTORE 0x20000u         // bytecode-level dead-store and dead-load deletion off
#define MATTR_NO_LIVEVAR 0x40000u              // Is_no_livevar_minfo
#define MATTR_NO_NULLCHECKED 0x80000u          // Is_no_nullchecked_minfo
#define MATTR_MANY_LOCALS 0x100000u            // more than 64 locals
#define MATTR_NO_MEANTIME 0x200000u            // Is_no_meantime_minfo
#define MATTR_QUADRUPLE 0x400000u              // Is_quadruple_minfo
// Local 0 is not known to hold the receiver (the bytecode stores into it, any store form): its
// null-check mark flows between blocks as any local's does, and no pass takes it for non-null.
#define MATTR_RECEIVER_UNTRACKED 0x1000000u
#define MATTR_SKIP_OPT 0x8000000u
#define MATTR_SETUP 0x20000000u
#define MATTR_CALL_IN_LOOP 0x40000000u         // a loop or tile holds a block with a call
// No block local or constant tables (the optimisation level is 0, or the method has no locals
// or no operand stack).
#define MATTR_NO_LOCAL_TABLES 0x80000000u

int gencode_driver_setup(MinfoT **mipp, MethodBlock *mb, MinfoT *caller_minfo, ExecEnv *ee);

// ---------------------------------------------------------------------------------------
// Pipeline driver

JIT_Result_type JITGenNativeCode(MethodBlock *mb, MinfoT **mipp, intfast_t *optlevel, int rejit_flag);
JIT_Result_type JITGenNativeCode_glue(MinfoT *minfo);

// The stages of the pipeline, in their order: those of the other subsystems (front end,
// optimizers, allocators, code emission) and the driver's own steps between them. A stage
// returns 0 to go on, non-zero to fail the attempt by return; it may also leave through the
// compile loop's exit point.
typedef int (*jit_stage_fn)(MinfoT *minfo, ExecEnv *ee);

typedef enum jit_stage_id {
    JIT_STAGE_FRONT_END = 0,        // JITTraverseByteCode
    JIT_STAGE_FIRST_SCRATCH,        // scratch room of the data-flow passes
    JIT_STAGE_BYTECODE_OPT,         // bytecode_optimization
    JIT_STAGE_SECOND_SCRATCH,       // scratch room again, for the blocks the optimizer left
    JIT_STAGE_STACKLESS_REGS,       // no stack registers in a method without an operand stack
    JIT_STAGE_STACK_REGALLOC,       // stack_register_tracing
    JIT_STAGE_LOCAL_TABLES,         // stack_local_tables (regenerate_locals_tbl)
    JIT_STAGE_STACK_LOWERING,       // dup2copy
    JIT_STAGE_STACKLESS_INVOKES,    // stackless_invoke_count
    JIT_STAGE_STACK_SUMMARY,        // entry depths and greatest depths
    JIT_STAGE_QUAD_OPT,             // quadruple_optimization (its closing analyses included)
    JIT_STAGE_RELEASE_DATAFLOW,     // the data-flow pool goes
    JIT_STAGE_EFFICIENCY,           // have_efficiency_for_the_current_compilation_request
    JIT_STAGE_LOOP_TILE_SUMMARY,    // loop and tile records from their blocks
    JIT_STAGE_PATH_REORDERING,      // path_reordering
    JIT_STAGE_DFS_MAP,              // setup_bb_to_dfs_map
    JIT_STAGE_MONITOR_NESTING,      // max_sync_nest_level
    JIT_STAGE_PREEXISTENCE,         // regist_preexistence_cha
    JIT_STAGE_EMIT,                 // JITGenNativeCode_state
    JIT_STAGE_COUNT
} jit_stage_id;

typedef struct jit_stage {
    jit_stage_id id;
    int number;                     // the driver's step number
    const char *name;
    jit_stage_fn run;
    bool_t under_cha_lock;          // runs in the emission section (class-hierarchy lock held)
} jit_stage;

extern jit_stage jit_pipeline[JIT_STAGE_COUNT];
// Replaces the stage `id` (for tests); returns the old one.
jit_stage_fn jit_set_stage(jit_stage_id id, jit_stage_fn fn);
// Leaves the compile attempt through the compile loop's exit point with `value` (negative).
[[noreturn]] void jit_stage_exit(int value);
// A table of the compilation, sized from a count before the current pass, cannot take what the
// pass makes: the attempt fails, the history naming the table ("the compiler's table of <what>
// is full"), and nothing is written past the table.
[[noreturn]] void jit_table_full(MinfoT *minfo, const char *what);
// Appends block `b` to the pseudo terminal's predecessor list (`list`, its fwd_entry, `*n` long),
// within the room the list was given (terminal_pred_size); a full list fails the attempt.
void jit_add_terminal_pred(MinfoT *minfo, int32_t *list, int32_t *n, int32_t b);
// Code memory for `bytes` of `what` (the method's code, a table it keeps in the code area) could
// not be had: the compile history says why (more than one block of code memory holds, or none
// left) as the attempt's reason. The caller fails the attempt.
void jit_code_memory_short(MinfoT *minfo, const char *what, size_t bytes);
// Code memory for a table of `bytes` the compilation keeps in the code area (trimmed to that
// size); when there is none, the attempt fails so (through the compile loop's exit point).
void *jit_code_table(MinfoT *minfo, size_t bytes, const char *what);
// The exit value of an emission whose one-pass estimate fell short: the compile loop makes the
// attempt again at the same level, and that attempt measures its code with a size pass.
#define JIT_EXIT_MEASURE_AGAIN (-26)
// Leaves the attempt so (the history noting the estimate and what was needed); whether the
// current compilation asked for that.
[[noreturn]] void jit_emission_measure_again(MinfoT *minfo, uint32_t estimate, uint32_t needed);
bool jit_emission_measured(void);

// Called after every stage that went on; the debug build checks the IR there
// (jit_verify_after_stage), the optimised one calls nothing (null).
extern void (*jit_stage_verifier)(MinfoT *minfo, const jit_stage *stage);
// Writes what the compilation holds so far (record, blocks, code) to `fp`.
// `results` (DUMP_* of jit_quad.h): which analysis results the quadruples and blocks carry.
void jit_dump_ir(FILE *fp, MinfoT *minfo, const char *when, unsigned results = 0);

bool_t BB_return_without_merge(MinfoT *minfo, int32_t bbidx, bool_t allow_merge);
void path_reordering(MinfoT *minfo);
void JIT_fast_compile_method_free_workspace(MinfoT *mip);

// ---------------------------------------------------------------------------------------
// Compile control

#define CCF_FULL_OPT 0x8u
#define CCF_TRANSFER_ENTRY 0x100u
#define CCF_BUILTIN 0x2000u
#define CCF_EDO 0x00800000u
#define CCF_TP_ENTRY 0x02000000u
#define CCF_REPLACED 0x04000000u

extern int count_lumora;
extern ExecEnv *ee_lumora;
extern int disable_clinit;
extern int disable_clinit_inited;
extern bool_t jit_Edo_compile;
extern bool_t probeForStackOverflow;

JIT_Result_type _jit_fast_compile(MethodBlock *mb, ExecEnv *ee, void *mmi2jit_tp_addr, int rejit_flag);
JIT_Result_type jit_compiler_entry(MethodBlock *mb, ExecEnv *ee, CRinfoT *crinfo, void *mmi2jit_tp_addr,
                                   int rejit_flag);
JIT_Result_type jit_compile_a_method_locked(MethodBlock *mb, void *method_unresolved_info, CRinfoT *crinfo,
                                            ExecEnv *ee, int rejit_flag, void *mmi2jit_tp_addr);
bool_t jit_setup_methods(ClassClass *cb, ExecEnv *ee);
void jit_setup_a_mb(ExecEnv *ee, MethodBlock *mb);
void setup_invoker(ExecEnv *ee, MethodBlock *mb);
void rewrite_mb_invoker(ExecEnv *ee, MethodBlock *mb);
void recompile_mb_invoker(ExecEnv *ee, MethodBlock *mb);
int isMethodDisabledFromBeingJITed(MethodBlock *mb);
bool_t is_existence_of_transfer_point(MethodBlock *mb, void *mmi2jit_tp_addr);
void prolog_rejit_info(MinfoT *minfo, int is_recompilation);
void epilog_rejit_info(MinfoT *minfo);
void jit_fast_compile_free_workspace(MinfoT *minfo);
int get_class_index_for_replacing(ClassClass *cb);
int is_method_replaced(int class_index, MethodBlock *mb);
void replace_a_method(MethodBlock *mb, int class_index, int method_index);
// Installs a precompiled body as the method's code (the profiled set of addresses when the
// profiler asks for reports of such bodies); `ebp_saved_offset` 0: the body keeps no frame register.
void lumora_replace_a_method(MethodBlock *mb, void *code_top, void *code_end, void *code_entry, void *code_top_jvmpi,
                             void *code_end_jvmpi, void *code_entry_jvmpi, int sp_offset_table_num,
                             int ebp_saved_offset);
// The profiler report of a precompiled body's entry.
void lumora_jvmpi_builtin_entry(ExecEnv *ee, HObject *obj, MethodBlock *mb);
void break_before(MethodBlock *mb);
// Registers the code of a successful compilation (the method-information form).
void register_committed_code(committed_code *cc, MinfoT *mip, void *start, void *end, void *cp2imf,
                             void *exc_cp2imf, void *cf_jit);

// Re-compilation record.
typedef struct rejitinfoT {
    uint32_t *md_status0;   // count n, then 8n + 8 bytes
} rejitinfoT;

// Pre-resolution of the calls of a method before it is compiled (runs without the global lock).
// The unresolved-reference table of one compilation: the names behind the constant-pool entries
// that pre-resolution left unresolved, hashed by the entry's address (fields and methods apart).
struct method_unresolved_signature_info_t;
typedef struct method_unresolved_info_t {
    MEM_CTR_ID_T _wsid;                                   // 0 until the first entry is made
    struct method_unresolved_signature_info_t *_fb_hash[8];
    struct method_unresolved_signature_info_t *_mb_hash[8];
} method_unresolved_info_t, MIuresT, method_unresolved_info;
void initialize_method_unresolved_info(void *info);
void resolve_method_call_graph(MethodBlock *mb, method_unresolved_info *info, CRinfoT *crinfo, ExecEnv *ee);
// The walk that resolve_method_call_graph runs (replaceable by tests).
extern void (*jit_resolve_method_call_graph)(MethodBlock *mb, method_unresolved_info *info, CRinfoT *crinfo,
                                             ExecEnv *ee);
// The compiler's own walk (the default of the pointer above).
void jit_preresolve_call_graph(MethodBlock *mb, method_unresolved_info *info, CRinfoT *crinfo, ExecEnv *ee);

// ---------------------------------------------------------------------------------------
// Per-method data and versions

PData *get_or_create_pdata(MethodBlock *mb);
void initialize_mcc_info_operation(void);
int register_a_mcsinfo_list_to_mcc_pdata(MCSinfoT *mcs_table, int n_mb, uint16_t mcc_attr);
JIT_Result_type register_a_version_info_to_manager(MinfoT *mip, CRinfoT *crinfo);
bool_t has_existed_the_target_version(MethodBlock *mb, CRinfoT *crinfo);
void withdraw_the_versions(MethodBlock *mb);
void set_paraminfo_to_crinfo(MinfoT *mip);
void setup_param_sig_type(MethodBlock *mb, char *buf);
bool_t have_efficiency_for_the_current_compilation_request(MinfoT *mip);
JIT_Result_type free_pdata(MethodBlock *mb);
PDataHeader *_addPdata_ll(MethodBlock *mb, uint8_t type, size_t data_size);
PDataHeader *_getPdata_ll(MethodBlock *mb, uint8_t type);

// ---------------------------------------------------------------------------------------
// Start-up and the hooks it installs

extern JITInterface6 *lumora_CompileCodeLinkVector;
extern int lumora_compiler_version, lumora_java_version, lumora_java_minor_version;
extern int lumora_processor_mmx_support, lumora_processor_cmov_support, lumora_processor_sse_support,
    lumora_processor_sse2_support;
extern int lumora_processor_num;
extern int lumora_os_type;
extern int lumora_page_size;
extern sys_mon_t *lumora_global_lock;
extern sys_mon_t *lumora_cha_lock;
extern bool_t IS_CARD_MARKING_REQUIRED, AASTORE_WB_REQUIRED, PUTFIELD_WB_REQUIRED, ANEWARRAY_WB_REQUIRED;
extern GCModes wb_gcModes;
extern uint8_t *wb_card_table_start;
extern uint32_t wb_heap_addr_mask;
extern int jit_unwind_stack, jit_prof_throwcatch, use_monitor_lib;
extern ClassClass *classJavaLangObject;
extern ClassClass *lumora_interfaceJavaIoSerializable;
extern uint32_t jit_jvmpi_internal_flags;
extern int jit_jvmpi_interpretted_method_events;
extern int32_t lumora_mmijVersion;
extern uint32_t lumora_mmipIARLow, lumora_mmipIARHigh;
extern FrameInterface *lumora_FrameIntf;
extern int (*lumora_xeGetState)(ExecEnv *ee, int state);
// The machine's request word for a thread switch and its switch point (null: compiled code
// never asks; see VARDEN_JITInterface).
extern const volatile uint32_t *lumora_threadSwitchRequest;
extern void (*lumora_threadSwitchPoint)(void);
extern void (*lumora_EnumerateOverLoaderCache)(ExecEnv *ee,
                                               int (*callback)(ExecEnv *, ClassClass *, HObject *, ClassClass *),
                                               void *arg);
extern bool_t (*lumora_monitorEnter2)(ExecEnv *ee, void *obj);
extern bool_t (*lumora_monitorExit2)(ExecEnv *ee, void *obj);
extern sys_mon_t **lumora_binclass_lock;
extern ClassClass **lumora_classJavaLangObject;
extern void (*lumora_jvmpi_load_compiled_method)(compiled_method_t *cm);
extern void (*lumora_jvmpi_generic_event)(int type, ...);
extern bool_t (*lumora_isCardMarkingRequired)(ExecEnv *ee);
extern void (*lumora_getGCModes)(GCModes *modes);
extern void (*lumora_mmijExceptionRegisterHandler)(ExecEnv *ee, void *handler);
extern invoker_t lumora_invokeJavaMethod, lumora_invokeSynchronizedJavaMethod, lumora_invokeJavaMethodWithCatch,
    lumora_invokeSynchronizedJavaMethodWithCatch, lumora_invokeLazyNativeMethod, lumora_invokeJNINativeMethod,
    lumora_invokeJNISynchronizedNativeMethod;
extern int64_t (*lumora_do_execute_java_method_vararg)(ExecEnv *ee, HObject *obj, const char *name,
                                                       const char *sig, MethodBlock *mb, bool_t isStaticCall,
                                                       const uint32_t *args, int32_t *otherBits,
                                                       bool_t shortFloats);
extern void (*lumora_SignalError)(ExecEnv *ee, const char *ename, const char *detail);
extern void (*lumora_SignalClassCast)(ExecEnv *ee, HObject *o, ClassClass *cb);

extern const char jit_version_text[];

int jit_check_java_vm(JITInterface6 *lv);
JIT_Result_type jit_get_link_vector(JITInterface6 *lv);
JIT_Result_type jit_get_varden_link_vector(VARDEN_JITInterface *vv);
JIT_Result_type jit_set_link_vector(JITInterface6 *lv);
void jit_hist_initialize(const char *s);
void InitializeLoadedClasses(void);
void lumora_InitializeForCompiler(ClassClass *cb);
void _lumora_InitializeForCompiler(ClassClass *cb, int isInitializeLoadedClasses, bool_t hasBinLock);
void lumora_CompilerFreeClass(ClassClass *cb);
bool_t lumora_CompilerCompileClass(ClassClass *cb);
bool_t lumora_CompilerCompileClasses(HObject *name);
void lumora_CompilerEnable(void);
void lumora_CompilerDisable(void);
void jitLock(ExecEnv *ee);
void jitUnlock(ExecEnv *ee);
void jit_mmi_global_compile_lock(ExecEnv *ee, MethodBlock *mb);
void jit_mmi_global_compile_unlock(ExecEnv *ee, MethodBlock *mb);
void jit_ras_init(VARDEN_JITInterface *vv);
extern jit_ras_t jitRas;

// Whether the compile option `name` is in force (false when no compile options were given).
static inline bool_t copt(const char *name)
{
    extern bool_t jit_copt_query(const char *name);
    return jit_copt_query(name);
}

// Start-up and per-class services of other subsystems that compile control calls.
void jit_intialize_method_inlining(void);
void *allocate_miainfo(MinfoT *minfo, ExecEnv *ee);
void trivJudgeTrivialInvokers(ClassClass *cb);
void jit_init_class_unloading(void);
void jit_quadruple_initialize(void);
int jit_InitializeCodeGen(void);
int jit_init_cha(void);
JIT_Result_type AddClass(ClassClass *cb, bool_t alloc, bool_t regist, int isInitializeLoadedClasses,
                         bool_t hasBinClassLock);
void DeleteClass(ClassClass *cb);
void revoke_committed_codes(ClassClass *cb);
void Prolog_RegistCodeInfo(MinfoT *minfo);
void UnRegistCodeInfo(MinfoT *minfo);
void show_method_inlining_setting_status(FILE *fp);

// ---------------------------------------------------------------------------------------
// Code positions registered during the write pass for the maps the run time reads

struct instgenattribute;
struct code_position_map;

// An inlined-frame registration: from this code offset on, `imf_tree_leaf` is the innermost
// Java frame (lists newest first in the emission state).
typedef struct cp2imf {
    struct cp2imf *next;
    uint32_t code_offset;
    struct SFsuppT *imf_tree_leaf;
} cp2imf;

// A bytecode-position registration: from this code offset on, the code belongs to the
// instruction at bytecode position `bcpos` of the innermost Java frame.
typedef struct cp2bcpos {
    struct cp2bcpos *next;
    uint32_t code_offset;
    int32_t bcpos;
} cp2bcpos;

cp2imf *register_inlined_method_frame(struct instgenattribute *inst_attr, struct SFsuppT *info, uint8_t *cp,
                                      cp2imf **p_top);
// The innermost Java frame that record `ca` runs in (its frame index; record 0 for the method's
// own code and for records that raise nothing and call nothing); null when the method carries no
// inlined-frame records.
struct SFsuppT *inlined_frame_of_code(MinfoT *mip, struct codeattribute *ca);
// From the current code position on, the code belongs to the frame `leaf` (write pass; nothing
// when it already does, or without records).
void note_inlined_frame(struct instgenattribute *inst_attr, struct SFsuppT *leaf);
void create_cp2imf_info(struct instgenattribute *inst_attr, MinfoT *mip, uint32_t actual);
void create_exc_cp2imf_info(struct instgenattribute *inst_attr, MinfoT *mip, uint32_t actual);
// Writes a map of `n` entries (ascending offsets) into the method's code area; null without
// entries or memory.
struct code_position_map *jit_make_code_position_map(MinfoT *mip, const uint32_t *offsets, const uint32_t *values,
                                                     uint32_t n);
