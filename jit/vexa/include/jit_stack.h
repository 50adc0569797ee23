// Operand-stack and local-variable tables: the stack-register numbering of the stack-form code
// (trace entries, stack maps, shuffle kind words), the local-variable and constant tables of
// blocks and method, the check marks of array and object accesses, the tile records of the
// register allocation of locals, and the local-variable shrinking of the quadruple form.
//
// The header stands on the method record alone, so that the headers of the intermediate forms
// can include it for these records.
#pragma once

#include "jit_compile.h"

struct codeattribute;
typedef struct codeattribute *CattrT;
struct bbattribute;
struct jsrinformation;

// ---------------------------------------------------------------------------------------
// Kinds of operand-stack values and local accesses

#define LREG_INT_TYPE 0x1u
#define LREG_REF_TYPE 0x2u
#define LREG_OBJ_TYPE 0x4u
#define LREG_ARRAY_TYPE 0x8u
#define LREG_LONG1_TYPE 0x20u
#define LREG_LONG2_TYPE 0x40u
#define LREG_FLOAT_TYPE 0x400u
#define LREG_DOUBLE1_TYPE 0x800u
#define LREG_DOUBLE2_TYPE 0x1000u

#define LREG_INTCLASS_MASK 0x6Fu        // kinds held in int stack registers
#define LREG_FPCLASS_MASK 0x1C00u       // kinds held in fp stack registers

#define is_LREG_FLOAT_TYPE(a) (((a) & LREG_FLOAT_TYPE) != 0)
#define is_LREG_DOUBLE1_TYPE(a) (((a) & LREG_DOUBLE1_TYPE) != 0)
#define is_LREG_DOUBLE2_TYPE(a) (((a) & LREG_DOUBLE2_TYPE) != 0)

// ---------------------------------------------------------------------------------------
// Operand-stack trace entry

typedef struct stackinfo {
    uint32_t attrib;            // one LREG kind
    intptr_t index;             // local of a loaded value, the constant word of a constant, else -1
    CattrT *org_pc;             // the ca_table slot of the instruction that pushed the value
    union {
        FieldBlock *fb;
        ClassClass *cb;
        char *name;
    } u;
} stackinfo;
static_assert(sizeof(void *) != 4 || sizeof(stackinfo) == 16);

#define NO_ORG_PC ((CattrT *)0)

// ---------------------------------------------------------------------------------------
// Local-variable and constant tables

typedef struct localvarinfo {
    uint32_t index;             // the local's number
    uint32_t attrib;            // LVAR_* and LREG kind bits
    uint32_t count;             // use count (weighted in the quadruple form)
    uint32_t fpcount;           // fp use count
} localvarinfo;
static_assert(sizeof(localvarinfo) == 16);

#define LVAR_OBJ_ACCESS 0x4u            // second-half entry: field accesses through the local
#define LVAR_ARRAY_ACCESS 0x8u          // second-half entry: array accesses through the local
#define LVAR_NONBOOLEAN 0x200u          // may hold a value other than 0 and 1
#define LVAR_NULLCHECKED 0x400000u      // block tables: the reference has been null-checked
#define LVAR_FLAGGED_STORE 0x4000000u   // written by a flagged store outside plain loop blocks
#define LVAR_MONITOR_LONG 0x8000000u    // long of a monitor pair
#define LVAR_READ 0x10000000u
#define LVAR_WRITTEN 0x20000000u
#define LVAR_READ_FIRST 0x40000000u
#define LVAR_WRITTEN_FIRST 0x80000000u

typedef struct const_info {
    uint32_t attrib;            // 1 int or reference, 0x20 long, 0x400 float, 0x800 double, 0x10 string
    int32_t count;              // accumulated cost
    intptr_t value;
    int32_t bbidx;              // the block that entered it
} const_info;

#define N_CONST_TBL 4           // entries of a block, loop or method constant table

// Compact per-block local table: entry 0's index holds the number n of entries that follow.
typedef struct lvarattribute {
    int32_t index;
    uint32_t attrib;
} lvarattribute;

// ---------------------------------------------------------------------------------------
// Stack maps of calls and throws

typedef struct stackmap_info {
    uint8_t stminfo_attr;
    uint8_t tag;                // 3: a value range
    uint16_t other_info1;
    uint16_t other_info2;
    uint16_t other_info3;
    union {
        void *ptr;
        int32_t minval;
    } u;
    union {
        struct stackmap_info *next;
        int32_t maxval;
    } u2;
    union {
        void *bblist;
    } u3;
} stackmap_info, stackmap_infoT;

#define STMINFO_TAG_RANGE 3

// Entry 0: u.n = number of entries that follow; entries 1..n: the stack words from the bottom
// (a whole-stack flush lists them from the top).
typedef struct stackmap {
    union {
        unsigned int n;
        stackmap_infoT *info;
    } u;
    unsigned int type;          // the LREG kind of the word
    CattrT *cattr;              // the slot of the instruction that pushed it
} stackmap, *stackmapT;
static_assert(sizeof(void *) != 4 || sizeof(stackmap) == 12);

// ---------------------------------------------------------------------------------------
// Tiles: outermost loops and the stretches of blocks around them

typedef struct tileinformation {
    uint32_t attr;
    int32_t tile_id;
    localvarinfo *int_locals_tbl;
    localvarinfo *fp_locals_tbl;
    int16_t n_int_locals;
    int16_t n_fp_locals;
    uint16_t n_live_locals;
} tileinformation, TileinfoT;

// ---------------------------------------------------------------------------------------
// Check marks in the attr word of a code attribute

#define CATTR_ARRAY_BASE_TARGET 0x200000u
#define CATTR_ARRAY_INDEX_TARGET 0x400000u
#define CATTR_BASE_TESTED 0x800000u
#define CATTR_ARRAY_INDEX_TESTED 0x1000000u
#define CATTR_ARRAY_TYPE_TESTED 0x2000000u
#define CATTR_CALL_ARGUMENT 0x2000000u          // on the producer of a call argument
#define CATTR_ACCESSED_BASE 0x4000000u          // on the producer of a reference accessed in its block
#define CATTR_ACCESSED_ARRAY 0x8000000u         // ... when it is accessed as an array

CattrT *_Set_Array_Base_Target(CattrT *ca);
CattrT *_Set_Array_Index_Target(CattrT *ca);
CattrT *_Set_Array_Base_Tested(CattrT *ca);
CattrT *_Set_Array_Index_Tested(CattrT *ca);
CattrT *_Set_Array_Type_Tested(CattrT *ca);
CattrT *_Set_Array_Base_Index_Tested(CattrT *ca);
CattrT *_Set_Object_Base_Tested(CattrT *ca);
uint32_t _Is_Array_Base_Target(CattrT *ca);
uint32_t _Is_Array_Index_Target(CattrT *ca);
uint32_t _Is_Array_Base_Tested(CattrT *ca);
uint32_t _Is_Array_Index_Tested(CattrT *ca);
uint32_t _Is_Array_Type_Tested(CattrT *ca);
uint32_t _Is_Object_Base_Tested(CattrT *ca);

// ---------------------------------------------------------------------------------------
// Stack-register allocation

// Shuffle kind codes (4 bits per stack entry) of the kind words of dup..swap.
enum {
    SKIND_INT = 1, SKIND_FLOAT = 2, SKIND_LONG = 3, SKIND_DOUBLE = 4, SKIND_REF = 5
};

// Bits of methodinformation::bytecode_types: the method computes with floats, with doubles, and
// meets a class that is not initialised.
#define BYTECODE_TYPES_FLOAT 0x1
#define BYTECODE_TYPES_DOUBLE 0x2
#define BYTECODE_TYPES_UNINIT_CLASS 0x4


// Stack registers: the tracing, the regeneration of the local tables (with an operand stack),
// then after the stack-shuffle lowering (dup2copy) the invocation count of a method without
// one; method_regalloc runs the four in that order.
JIT_Result_type stack_register_tracing(MinfoT *minfo);
JIT_Result_type stack_local_tables(MinfoT *minfo);
JIT_Result_type stackless_invoke_count(MinfoT *minfo);
JIT_Result_type method_regalloc(MinfoT *minfo);
JIT_Result_type BB_stack_regalloc(MinfoT *minfo, int32_t n_bb, int32_t n_dfs, int32_t *dfs_bb,
                                  struct bbattribute **BB_tbl, localvarinfo *local_var_tbl);
JIT_Result_type BB_stack_trace(MinfoT *minfo, struct bbattribute **BB_tbl, int32_t BB_index, int16_t *trace_stack_top,
                               int16_t *int_stack_top, int16_t *fp_stack_top, int8_t *working_double_vector,
                               stackinfo *trace_stack);
// Traces the body of subroutine `jsr_no` once, from the stack at a jsr (the return address on top).
JIT_Result_type pass_jsr_trace(MinfoT *minfo, struct jsrinformation *jsr_tbl, int32_t jsr_no,
                               stackinfo *pending_trace_stack, int16_t trace_stack_index, int16_t int_stack_index,
                               int16_t fp_stack_index);
JIT_Result_type jsr_regalloc(MinfoT *minfo, struct jsrinformation *jsr_info, stackinfo *pending_trace_stack,
                             int16_t pending_trace_stack_index, int16_t pending_int_stack_index,
                             int16_t pending_fp_stack_index);
// Debug check of a trace stack ("stack_regs"): every entry must hold one of the nine kinds.
JIT_Result_type dump_trace_stack(MinfoT *minfo, const stackinfo *trace_stack, int32_t trace_stack_index);
JIT_Result_type regenerate_locals_tbl(MinfoT *minfo);
// At a transfer point: refreshes the slots of fp aliases from their locals (renumbered locals).
void gen_copy_data_for_alias_local(struct instgenattribute *inst_attr, uint16_t *fptable, TPinfoT *tpinfo);
// The same for a method whose locals were not squeezed (the interpreter's numbering).
void gen_copy_data_for_alias_local_nshrinklvar(struct instgenattribute *inst_attr, uint16_t *fptable);
void rewrite_instructions(MinfoT *minfo, uint16_t *fp_alias_table);
JIT_Result_type count_n_invoke(MinfoT *minfo, bool_t comp_java_lang_string);
void bool_type_init_for_local_vars(MinfoT *minfo, localvarinfo *local_var_tbl);
void free_BB_stack_regalloc(MinfoT *minfo, int32_t n_bb, struct bbattribute **BB_tbl);

// Enters a constant into a table of N_CONST_TBL entries; returns the new entry count.
int16_t put_const_tbl(MinfoT *minfo, int16_t n_const, const_info *const_tbl, uint32_t const_type,
                      intptr_t const_value, int32_t cost, int32_t bbidx);
stackmapT AllocStackmap(MinfoT *minfo, CattrT *code_attr_ptr, int32_t trace_stack_index);

// The shuffle kind code of a trace entry's kind.
static inline uint32_t shuffle_kind_code(uint32_t attrib)
{
    if (attrib & LREG_FLOAT_TYPE)
        return SKIND_FLOAT;
    if (attrib & (LREG_LONG1_TYPE | LREG_LONG2_TYPE))
        return SKIND_LONG;
    if (attrib & (LREG_DOUBLE1_TYPE | LREG_DOUBLE2_TYPE))
        return SKIND_DOUBLE;
    if (attrib & (LREG_REF_TYPE | LREG_OBJ_TYPE | LREG_ARRAY_TYPE))
        return SKIND_REF;
    return SKIND_INT;
}

// The stack-shuffle lowering, the stage after the local tables.
JIT_Result_type dup2copy(MinfoT *minfo);

// ---------------------------------------------------------------------------------------
// Local-variable tables of the quadruple form, tiles and shrinking

JIT_Result_type generate_Q_lvar_tbl(MinfoT *minfo);
int allocate_lvattr_tbl(MinfoT *minfo, struct bbattribute *BB);
JIT_Result_type loop_localreg_alloc(MinfoT *minfo);
JIT_Result_type tile_reg_alloc(MinfoT *minfo, localvarinfo *method_lvar_tbl);
void sort_local_tbl(MinfoT *minfo, int32_t n, localvarinfo *table, bool_t stable);
void sort_and_split(MinfoT *minfo, localvarinfo *sum, int32_t n, localvarinfo *int_tbl, localvarinfo *fp_tbl,
                    int16_t *n_int, int16_t *n_fp);
JIT_Result_type do_shrinking_and_sorting_lvar_tbl(MinfoT *minfo);
void rewrite_quadruple_for_shrinking(MinfoT *minfo, int32_t *shrink_table, bool_t do_room);
void rewrite_quadruple_a_region(MinfoT *minfo, int32_t bbidx, CattrT *ca, uint32_t n_code, int32_t *shrink_table);

// Limit of the block-table buffer of largely expanded methods (-1 until first read).
extern int32_t maxBigChunkOfMem;
