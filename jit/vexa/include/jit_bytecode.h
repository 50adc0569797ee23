// The bytecode-level records of one compilation: basic blocks (bbattribute), code attributes
// (codeattribute with its bytecode-level body UraQuad), the opcode numbering, the method
// summary of the prescan with the inlining analysis records it fills, the unresolved-reference
// table, and the readers of bytecode, constant pool and interpreter profile.
#pragma once

#include "bv.h"
#include "jit_compile.h"
#include "jit_quad.h"
#include "jit_jump_conditions.h"

typedef int32_t BBidxT;

struct localvarinfo;
struct lvarattribute;
struct lvarmeantime;
struct const_info;
struct stackinfo;
struct REGINFO;
struct nonvolatileinfo;
struct oprnd_list;

// ---------------------------------------------------------------------------------------
// Code attribute

typedef struct UraQuad {
    uint16_t reserved1;                      // tag_opc
    uint16_t reserved2;                      // tag_opc2
    union {
        uint32_t imm32;
        void *ptr;
    } reserved3;                             // the immediate
    uint16_t reserved4;
    struct { uint16_t data1; } d1;
    uint8_t data3;
    uint8_t data4;
    int16_t data5;
    union {
        void *ptr;
        uint32_t data6;
        struct { int16_t int_in_reg; int16_t int_out_reg; } d6s;
    } d6;
    union {
        struct {
            uint16_t reserved6;
            struct { uint16_t data8; } d8;
            uint8_t data10;
            uint8_t data11;
            int16_t data12;
            union {
                void *ptr;
                uint32_t data13;
                struct { int16_t fp_in_reg; int16_t fp_out_reg; } d13s;
            } d13;
            uint16_t reserved7;
            struct { uint16_t nfwd_switch; } d14;
            uint8_t data16;
            uint8_t data17;
            int16_t data18;
            union {
                void *ptr;
                int32_t *switch_fwd_entry;
                int32_t pc_for_invoke_interface;
                uint16_t argnum_for_argcopy;
                uint16_t mtoffset_for_acmp1;
                struct {
                    uint16_t classfieldload_flag_for_aconst;
                    uint16_t classfieldload_offset_for_aconst;
                } cfload;
                int32_t pc;                  // bytecode pc of the instruction (front end)
            } data19;
        } s1;
        struct {
            struct oprnd_list *reserved8;
            union {
                uint32_t tbl_switch_high;
                int32_t *lup_switch_table;
                MethodBlock *mb_for_acmp1;
                MethodBlock *mb_for_chapatch;
            } data20;
        } s2;
    } u1;
    uint32_t reserved9;                      // the quadruple's mb word
} UraQuad;

static_assert(offsetof(UraQuad, u1) == 20 && sizeof(UraQuad::u1) == 24 && sizeof(UraQuad) == 48);
static_assert(offsetof(UraQuad, u1.s1.data19) == 40);

typedef struct codeattribute {
    uint32_t attr;
    union {
        uintptr_t ext_attr;
        int minval;
    } e;
    uintptr_t ext_attr2;
    union {
        int32_t sindex;
        uintptr_t index;
        struct { uint16_t idx1; uint16_t idx2; } h;
    } u;
    union {
        FieldBlock *fb;
        ClassClass *cb;
        int maxval;
        unsigned char *sw_opc;
    } u2;
    union {
        Quadruple quadruple;                 // after quadruple generation
        UraQuad uraquad;                     // the bytecode-level view of the same bytes
    } q;
    struct nonvolatileinfo *nvinfo;
    uint16_t info_offset;
    // Bytecode position + 1 of the instruction the record comes from (0: none), kept through
    // the passes for the source lines of compiled frames; it lies in the record's tail room.
    uint16_t bc_pos;
} codeattribute, *CattrT;
static_assert(offsetof(codeattribute, q) == 20 && sizeof(codeattribute) == 80);
static_assert(offsetof(codeattribute, bc_pos) == 78);

#define Get_OPC(ca) ((ca)->attr & 0xFFu)
#define Get_OTHERS_OP(ca) (((ca)->attr >> 16) & 0xFu)
#define Get_INVOKE_OP(ca) (((ca)->attr >> 16) & 0xFu)
#define Is_UnResolve(ca) (((ca)->attr & 0x80000000u) != 0)

// A byte-element store (OPC_IASTORE of kind 3) of a boolean[] keeps only the value's low bit.
// Its attr bits 16-19 name the array's element type when the bytecode shows it (T_BYTE or
// T_BOOLEAN); 0 leaves the choice to the element type in the array's header at run time.
#define Get_BYTE_STORE_ARRAY(ca) (((ca)->attr >> 16) & 0xFu)
#define Set_BYTE_STORE_ARRAY(ca, t) ((ca)->attr = ((ca)->attr & ~0xF0000u) | (((uint32_t)(t) & 0xFu) << 16))

// The field and element types an int is narrowed to when stored: boolean, byte, char, short.
inline bool is_narrow_int_type(char t)
{
    return t == 'Z' || t == 'B' || t == 'C' || t == 'S';
}
#define CATTR_UNRESOLVED 0x80000000u
#define CATTR_STRICT 0x40000000u
#define TAG_OPC_REMOVED 0x0100u
#define Get_REMOVED(ca) (((ca)->q.uraquad.reserved1 & TAG_OPC_REMOVED) != 0)

enum {
    OPC_OTHER = 0, OPC_ILOAD, OPC_ICONST, OPC_ISTORE, OPC_IOP2, OPC_IOP1, OPC_IALOAD, OPC_IASTORE, OPC_ICMP1,
    OPC_ICMP2, OPC_LLOAD, OPC_LCONST, OPC_LSTORE, OPC_LOP2, OPC_LSHIFT, OPC_LOP1, OPC_LALOAD, OPC_LASTORE,
    OPC_LCMP, OPC_FLOAD, OPC_FCONST, OPC_FSTORE, OPC_FOP2, OPC_FOP1, OPC_FALOAD, OPC_FASTORE, OPC_FCMP,
    OPC_DLOAD, OPC_DCONST, OPC_DSTORE, OPC_DOP2, OPC_DOP1, OPC_DALOAD, OPC_DASTORE, OPC_DCMP, OPC_ALOAD,
    OPC_ACONST, OPC_ASTORE, OPC_ACMP1, OPC_ACMP2, OPC_AALOAD, OPC_AASTORE, OPC_IINC, OPC_IRETURN,
    OPC_LRETURN, OPC_FRETURN, OPC_DRETURN, OPC_ARETURN, OPC_SWITCH, OPC_NEW, OPC_CHECKCAST, OPC_INSTANCEOF,
    OPC_MONITOR, OPC_IINVOKE, OPC_LINVOKE, OPC_FINVOKE, OPC_DINVOKE, OPC_AINVOKE, OPC_VINVOKE,
    OPC_ANYINVOKE, OPC_IGETFIELD, OPC_LGETFIELD, OPC_FGETFIELD, OPC_DGETFIELD, OPC_AGETFIELD, OPC_IPUTFIELD,
    OPC_LPUTFIELD, OPC_FPUTFIELD, OPC_DPUTFIELD, OPC_APUTFIELD, OPC_IGETSTATIC, OPC_LGETSTATIC,
    OPC_FGETSTATIC, OPC_DGETSTATIC, OPC_AGETSTATIC, OPC_IPUTSTATIC, OPC_LPUTSTATIC, OPC_FPUTSTATIC,
    OPC_DPUTSTATIC, OPC_APUTSTATIC, OPC_NEWARRAY, OPC_ANEWARRAY, OPC_MULTIANEWARRAY, OPC_ARRAYLENGTH,
    OPC_I2L, OPC_I2F, OPC_I2D, OPC_L2I, OPC_L2F, OPC_L2D, OPC_F2I, OPC_F2L, OPC_F2D, OPC_D2I, OPC_D2L,
    OPC_D2F, OPC_POP, OPC_POP2, OPC_DUP, OPC_DUP2, OPC_DUP_X1, OPC_DUP2_X1, OPC_DUP_X2, OPC_DUP2_X2,
    OPC_SWAP, OPC_SCONST, OPC_ATHROW, OPC_JSR, OPC_POPN, OPC_GOTO,
    OPC_ELEMENT_ADDRESS = 110,   // element address of an array access (an array reference and an index)
    // Made by later passes and the inliner's rewrites; several are quadruple-only.
    OPC_ELOAD = 111, OPC_ESTORE = 112, OPC_EALOAD = 113, OPC_EASTORE = 114,
    OPC_XSTORE = 115,            // typed store of the stack top into a local
    OPC_LDCTABLE = 116,          // element of a constant table selected by the stack top
    OPC_SYNCLINK = 117,          // lock linking (array, two ints)
    OPC_EADDR_STRIDE = 118,      // effective address of a strided access
    OPC_IARGCOPY = 122, OPC_FARGCOPY = 123, OPC_LARGCOPY = 124, OPC_DARGCOPY = 125,
    OPC_IPARAM = 126, OPC_FPARAM = 127, OPC_LPARAM = 128, OPC_DPARAM = 129, OPC_APARAM = 130,
    OPC_EGETFIELD = 131,
    OPC_IOP2_BRANCH = 132,       // int operation and branch on its result (condition in idx2)
    OPC_EMOVE = 133, OPC_IMOVE = 134, OPC_FMOVE = 135, OPC_LMOVE = 136,
    OPC_DMOVE = 137, OPC_AARGCOPY = 138, OPC_NULLCHECK = 139, OPC_SIZELOAD = 140, OPC_SIZECHECK = 141,
    OPC_SIZECHECK_RANGE = 142,
    OPC_ELEMCLASSLOAD = 143,     // element class of an array (raw address)
    OPC_OBJECTLINK = 144, OPC_AASTORE_INSTANCEOF = 145, OPC_FCMP_BRANCH = 146, OPC_DCMP_BRANCH = 147,
    OPC_LCMP_BRANCH = 148,
    OPC_MEMOP_FIELD = 149, OPC_MEMOP_STATIC = 150, OPC_MEMOP_ARRAY = 151,   // read-modify-write in memory
    OPC_MEMCOPY = 153,
    OPC_CSTORE = 154,            // store of a class reference into a local
    OPC_CHA_PATCH = 155, OPC_EADDR = 156,
    OPC_LOAD_METHODBLOCK = 157,  // method block from a method table and an offset
    OPC_LOAD_METHODTABLE = 158,  // method table of an object
    OPC_EPUTFIELD = 159,
    OPC_METHODBLOCKCHECK = 165, OPC_MTADDRESSCHECK = 166, OPC_AMOVE = 167, OPC_SYNCENTER = 168,
    OPC_SYNCEXIT = 169,
    OPC_SADDR_OFFSET = 170,      // raw address plus an offset
    OPC_CLSINIT = 172, OPC_ICMOVE_A = 173, OPC_ICMOVE_L, OPC_ICMOVE_F, OPC_ICMOVE_D, OPC_ACMOVE_A,
    OPC_ICMOVE_S, OPC_ACMOVE_I, OPC_ICMOVE_I, OPC_LCMOVE_I, OPC_FCMOVE_I, OPC_DCMOVE_I,
    OPC_CLASSFIELDLOAD = 184,    // reference stored at a class-related address plus an offset
    OPC_IDIVREM = 200, OPC_IDIVREM_QUOTIENT = 201, OPC_IDIVREM_REMAINDER = 202,
    OPC_JVMPI_HOOK = 210,
    OPC_LAST_INDEX = 211
};

// A range check (OPC_SIZECHECK_RANGE) keeps its lowest and highest offsets in the low two bytes of
// ext_attr. A check that stands for several accesses in program order also says which of its two
// ends the program reaches first, so that a failing check names the index of the access that
// fails first; a range check with neither mark has no known order.
constexpr uintptr_t SIZECHECK_RANGE_OFFSETS = 0xFFFF;
constexpr uintptr_t SIZECHECK_LOWER_FIRST = 0x10000;   // the lowest offset's access comes first
constexpr uintptr_t SIZECHECK_UPPER_FIRST = 0x20000;   // the highest offset's access comes first
constexpr uintptr_t SIZECHECK_ORDER = SIZECHECK_LOWER_FIRST | SIZECHECK_UPPER_FIRST;
// A check of a literal index raised to stand for the accesses 0, 1, ..., index of one array that
// follow it in ascending order: the first of them to fail is the one at the array's length, so a
// failing check names the length as the index.
constexpr uintptr_t SIZECHECK_NAMES_LENGTH = 0x40000;
static_assert(OPC_GOTO == 109 && OPC_ANYINVOKE == 59 && OPC_DCMOVE_I == 183);

#define Is_xconst_cattr(ca)                                                                               \
    (Get_OPC(ca) == OPC_ICONST || Get_OPC(ca) == OPC_LCONST || Get_OPC(ca) == OPC_FCONST ||               \
     Get_OPC(ca) == OPC_DCONST || Get_OPC(ca) == OPC_ACONST || Get_OPC(ca) == OPC_SCONST)

enum { OTHERS_OP_RETURN = 1, OTHERS_OP_RET = 2, OTHERS_OP_BREAKPOINT = 4, OTHERS_OP_NOP = 5 };
enum { RETURN_GOTO = 1, IRETURN_GOTO, LRETURN_GOTO, FRETURN_GOTO, DRETURN_GOTO, ARETURN_GOTO };
enum {
    INVOKE_OP_NONVIRTUAL_QUICK = 4, INVOKE_OP_SUPER_QUICK = 5, INVOKE_OP_VIRTUAL = 6,
    INVOKE_OP_VIRTUAL_QUICK = 7, INVOKE_OP_VIRTUAL_QUICK_W = 8, INVOKE_OP_VIRTUALOBJECT_QUICK = 9,
    INVOKE_OP_INTERFACE = 10, INVOKE_OP_INTERFACE_QUICK = 11
};
enum {
    OPB_ADD = 1, OPB_SUB = 2, OPB_MUL = 3, OPB_AND = 4, OPB_OR = 5, OPB_XOR = 6, OPB_MAX = 7, OPB_MIN = 8,
    OPB_IEEEREM = 9, OPB_DIV = 12, OPB_REM = 13, OPB_SHL = 14, OPB_SHR = 15, OPB_USHR = 16, OPB_ROTL = 17,
    OPB_ROTR = 18, OPB_SHL2 = 20   // a second code of the left shift
};
enum {
    OPU_NEG = 22, OPU_ABS = 23, OPU_NOT = 24, OPU_BNOT = 38, OPU_2S = 42, OPU_2C = 43,
    OPU_2B = 44, OPU_2Z = 46   // OPU_BNOT: a second code of the logical not; OPU_2Z: int to boolean
};
// The elementary functions of the float and double operations (FOP1/DOP1, FOP2/DOP2 for the
// two-argument ones), computed on the x87 or by the run time's routines.
enum {
    OPF_ATAN2 = 10, OPF_POW = 11, OPF_SIN = 25, OPF_COS = 26, OPF_TAN = 27, OPF_ASIN = 28, OPF_ACOS = 29,
    OPF_ATAN = 30, OPF_EXP = 31, OPF_LOG = 32, OPF_SQRT = 33, OPF_CEIL = 34, OPF_FLOOR = 35, OPF_RINT = 36
};
enum { SWITCH_OP_TABLE = 0, SWITCH_OP_LOOKUP = 1 };

// Clears a record the front end is about to fill; `pc` goes into data19.
void clear_cattr(CattrT ca, int32_t pc);
// Clears the words of a record that a rewrite must not inherit (the pc word becomes -1); the
// rest of its quadruple body stays.
void clear_record_words(CattrT ca);
// A single record: from the free list of `minfo`, else from its work pool.
CattrT alloc_a_cattr_single(MinfoT *minfo);
// Puts a removed record on the free list (its first word is the link).
void free_a_cattr_single(MinfoT *minfo, CattrT ca);
// The block's table of records: `size` records and one more pointer slot than records.
void alloc_cattr_table(MinfoT *minfo, struct bbattribute *bb, uint32_t size);

// ---------------------------------------------------------------------------------------
// Basic block

typedef struct bbattribute {
    uint32_t attr;
    uint32_t ext_attr;
    int16_t nest_level;
    int16_t loop_id;
    BBidxT bb_id;
    int32_t n_bwd_entry;
    int32_t n_fwd_entry;
    BBidxT *fwd_entry;
    uint32_t n_code;
    uint32_t n_native_code;
    uint32_t n_linkage_native_code;
    uint32_t ca_table_size;
    CattrT *ca_table;
    MethodBlock *mb;
    struct localvarinfo *BB_locals_tbl;
    struct lvarattribute *BB_lvattr_tbl;
    struct lvarmeantime *BB_meantime_tbl;
    int32_t tile_id;
    struct const_info *BB_const_tbl;
    int16_t n_BB_const;
    struct stackinfo *entry_trace_stack;
    int16_t entry_trace_stack_index;
    int16_t entry_int_stack_index;
    int16_t entry_fp_stack_index;
    int16_t min_trace_stack_index;
    int16_t max_int_stack_index;
    int16_t max_fp_stack_index;
    int32_t try_region_no;
    struct REGINFO *reg_info;
    int16_t *meantimes;
    int16_t meantime_call;
    uint8_t *entry_color_locals;
    BitVec entry_calldominated_locals;
    BitVec exit_calldominated_locals;
    BBidxT target_bb;
    BitVec entry_live_locals;
    BitVec exit_live_locals;
    BitVec exit_reach_locals;
    BitVec exit_nullchecked_locals;
    uint32_t n_invoke;
    void *invocation_info;
    void *chapatch_info;
    uint16_t n_live_locals;
    int16_t initial_sp_offset;
    int16_t initial_sp_offset2;
    int8_t sp_offset_initialized;
    int8_t x86c_dummy;
    int16_t x86s_dummy;
    uint32_t cumulative_native_code_size;
    uint32_t native_code_size;
    uint32_t cfinfo_idx;
    int16_t rsfs_idx;
} bbattribute, BBattrT;

#define SF_SUPPL_NOT_SET (-2)

// While bodies are inlined at bytecode level, a block's local offset and stack base
// (entry_fp_stack_index, max_fp_stack_index) and the locals and stack its inlining adds above
// them (entry_int_stack_index, max_int_stack_index) are signed 16-bit fields: none passes
// JIT_BLOCK_INDEX_ROOM. The inliner leaves a call whose body would take them past it (and every
// call of a method whose own locals or stack are past it) a call.
constexpr int32_t JIT_BLOCK_INDEX_ROOM = 0x7FFF;
// `value` for such a field, wanted by `what`: outside 0 to JIT_BLOCK_INDEX_ROOM the attempt fails
// instead (through the compile loop's exit point), the history saying "a block's local offset or
// stack depth out of range (0 to 32767) for <what>".
int16_t jit_block_index(MinfoT *minfo, int32_t value, const char *what);

#define BBATTR_WITHIN_LOOP 0x1u
#define BBATTR_WITHIN_INVALID_LOOP 0x2u
#define BBATTR_LOOP_ENTRY_POINT 0x8u
#define BBATTR_LOOP_EXIT_POINT 0x10u
#define BBATTR_LOOP_REGION_TOP 0x20u
#define BBATTR_LOOP_REGION_BOTTOM 0x40u
#define BBATTR_LOOP_INNER_ENTRY_POINT 0x80u
#define BBATTR_LOOP_INNER_EXIT_POINT 0x100u
#define BBATTR_WITHIN_INNER_LOOP 0x200u
#define BBATTR_LOOP_INNERMOST_ENTRY_POINT 0x400u
#define BBATTR_LOOP_INNERMOST_EXIT_POINT 0x800u
#define BBATTR_LOOP_INNERMOST_REGION_TOP 0x0u
#define BBATTR_LOOP_INNERMOST_REGION_BOTTOM 0x0u
#define BBATTR_UNREACHABLE_CODE 0x2000u
#define BBATTR_HANDLER_ENTRY_POINT 0x4000u
#define BBATTR_WITHIN_INNERMOST_LOOP 0x8000u
#define BBATTR_IN_HANDLER 0x10000u
#define BBATTR_IN_TRY 0x20000u
#define BBATTR_SET_TRY_REGION_NO 0x40000u
#define BBATTR_TRY_START 0x80000u
#define BBATTR_JSR_ENTRY_POINT 0x100000u
#define BBATTR_INLINE_STACK_BASE 0x200000u
#define BBATTR_HAS_INVOCATIONS 0x1000000u
#define BBATTR_PRIOR_JUMP_PATH 0x8000000u
#define BBATTR_REMOVED_FROM_LOOP 0x80000000u     // already taken out of its loop's tables
#define BBATTR_ENTRY_CHECKED 0x4u                // IR checks: tested together with the loop entry point
#define BBATTR_SWITCH_TARGET 0x10000000u
#define BBATTR_ALIGN_BLOCK 0x400000u             // a loop head that a branch into may align
#define BBATTR_NOT_PLAIN_LOOP 0x40000000u        // with BBATTR_WITHIN_LOOP: not a plain loop block
#define BBATTR_NO_TILE (BBATTR_UNREACHABLE_CODE | BBATTR_IN_HANDLER)   // kept out of every tile
// The code generator's names of two bits above.
#define BBATTR_NOT_EMITTED BBATTR_UNREACHABLE_CODE
#define BBATTR_EXCEPTION_ENTRY BBATTR_HANDLER_ENTRY_POINT
// Bit 0x20000000 is a mark that one phase at a time sets and clears again for itself.
#define BBATTR_PHASE_MARK 0x20000000u
#define BBATTR_RETURN_DECIDED BBATTR_PHASE_MARK  // BB_return_without_merge has answered for the block
#define BBATTR_TILE_MARK BBATTR_PHASE_MARK       // tile allocation: loop block / reachable stretch block
#define BBATTR_EMITTED BBATTR_PHASE_MARK         // code emission: the block's code is out

#define BBEXT_TRANSFER_POINT 0x4u
#define BBEXT_TRANSFER_BWDJ 0x8u
#define BBEXT_RARE_PATH 0x40u
#define BBEXT_PRIOR_FALL_PATH 0x80u
#define BBEXT_CHA_PATCH 0x100u
#define BBEXT_CHA_PATCH_2 0x200u                // removed with BBEXT_CHA_PATCH from a kept path
#define BBEXT_ONE_WAY 0x8000u                    // the branch at the end goes one way (profile)
#define BBEXT_GUARD_TO_PATCH 0x10000000u         // a removed patch guard led to its patch target
#define BBEXT_JOIN_AFTER_GUARD 0x800u            // a guarded call's slow path meets its fast path here
#define BBEXT_VERSIONED_JUMP 0x40000u            // the branch's jump successor is the versioned side
#define BBEXT_VERSIONED_FALL 0x80000u            // the branch's fall successor is the versioned side
#define BBEXT_TRANSFER_ENTRY_POINT 0x1000u
#define BBEXT_TRANSFER_GLUE_LAST 0x2000u
// Bits that serve one phase each.
#define BBEXT_ALWAYS_THROWS 0x1u                 // code emission: every path from the block throws
#define BBEXT_ALWAYS_REACHES_CALL 0x2u           // code emission: every path passes a call
#define BBEXT_EMPTY_STACK_HANDLER BBEXT_TRANSFER_ENTRY_POINT   // stack tracing: a handler entered with an empty stack
#define BBEXT_FOLLOWS_FIRST_SUCCESSOR BBEXT_TRANSFER_GLUE_LAST // return walk: only the first successor counts
#define BBEXT_REACHES_RETURN 0x4000u             // return walk: the answer of BB_return_without_merge
#define BBEXT_HAS_CALL 0x20u                     // liveness census: a quadruple compiled into a call
#define BBEXT_EXP_LOG_CALL 0x400000u             // liveness census: a double exp or log call among them

#define Is_inloop_bbattr(bb) (((bb)->attr & BBATTR_WITHIN_LOOP) != 0)
#define Is_unreach_bbattr(bb) (((bb)->attr & BBATTR_UNREACHABLE_CODE) != 0)
#define Is_intry_bbattr(bb) (((bb)->attr & BBATTR_IN_TRY) != 0)
#define Has_invocations_bbattr(bb) (((bb)->attr & BBATTR_HAS_INVOCATIONS) != 0)
#define Is_prior_jump_path_bbattr(bb) (((bb)->attr & BBATTR_PRIOR_JUMP_PATH) != 0)
#define Is_taken_bbattr(bb) Is_prior_jump_path_bbattr(bb)
#define Is_loopexits_bbattr(bb) (((bb)->attr & 0x910u) != 0)
#define Is_transfer_point_bbattr(bb) (((bb)->ext_attr & BBEXT_TRANSFER_POINT) != 0)
#define Is_transfer_bwdj_bbattr(bb) (((bb)->ext_attr & BBEXT_TRANSFER_BWDJ) != 0)
#define Is_rare_path_bbattr(bb) (((bb)->ext_attr & BBEXT_RARE_PATH) != 0)
#define Is_prior_fall_path_bbattr(bb) (((bb)->ext_attr & BBEXT_PRIOR_FALL_PATH) != 0)
#define Is_cha_patch_bbattr(bb) (((bb)->ext_attr & BBEXT_CHA_PATCH) != 0)
#define Is_transfer_entry_point_bbattr(bb) (((bb)->ext_attr & BBEXT_TRANSFER_ENTRY_POINT) != 0)
#define Is_transfer_glue_last_bbattr(bb) (((bb)->ext_attr & BBEXT_TRANSFER_GLUE_LAST) != 0)

#define id_bbattr(bb) ((bb)->bb_id)
#define nfwd_bbattr(bb) ((bb)->n_fwd_entry)
#define nbwd_bbattr(bb) ((bb)->n_bwd_entry)
#define ncode_bbattr(bb) ((bb)->n_code)
#define catbl_bbattr(bb) ((bb)->ca_table)
#define fwdentry_bbattr(bb) ((bb)->fwd_entry)
#define a_fwd_bbattr(bb, i) ((bb)->fwd_entry[i])
#define a_code_bbattr(bb, i) ((bb)->ca_table[i])
#define top_code_bbattr(bb) ((bb)->ca_table[0])
#define last_code_bbattr(bb) ((bb)->ca_table[(bb)->n_code - 1])
#define loopid_bbattr(bb) ((bb)->loop_id)
#define nest_bbattr(bb) ((bb)->nest_level)
#define try_region_no_bbattr(bb) ((bb)->try_region_no)
#define clazz_bbattr(bb) ((bb)->mb->member.clazz)

// Makes the block table of `minfo` for `n_reachable` bytecode blocks (plus the pseudo entry and
// terminal, and the transfer-point entry block when the method has one).
void create_bb_table(MinfoT *minfo, int32_t n_reachable);

// ---------------------------------------------------------------------------------------
// Bytecode

// Instruction length by opcode; 0 for the variable forms (wide, the switches).
extern const uint8_t opcode_length[256];
// Per opcode: column JIT_OPC_NPOP the operand-stack words popped, JIT_OPC_NPUSH the words pushed
// (-1 where the operands decide), column 2 the effective-code weight
// of the prescan (-1 a heavy instruction).
extern const int8_t jit_opc_spec[256][3];
enum { JIT_OPC_NPOP = 0, JIT_OPC_NPUSH = 1 };

enum {
    opc_nop = 0, opc_aconst_null = 1, opc_iconst_0 = 3, opc_bipush = 16, opc_sipush = 17, opc_ldc = 18,
    opc_ldc_w = 19, opc_ldc2_w = 20, opc_iload = 21, opc_lload = 22, opc_fload = 23, opc_dload = 24,
    opc_aload = 25, opc_iload_0 = 26, opc_lload_0 = 30, opc_fload_0 = 34, opc_dload_0 = 38, opc_aload_0 = 42,
    opc_aload_3 = 45, opc_iaload = 46, opc_saload = 53, opc_istore = 54, opc_lstore = 55, opc_fstore = 56,
    opc_dstore = 57, opc_astore = 58, opc_istore_0 = 59, opc_lstore_0 = 63, opc_fstore_0 = 67,
    opc_dstore_0 = 71, opc_astore_0 = 75, opc_astore_3 = 78, opc_iastore = 79, opc_aastore = 83,
    opc_sastore = 86, opc_idiv = 108, opc_ldiv = 109, opc_irem = 112, opc_lrem = 113, opc_iinc = 132,
    opc_i2f = 134, opc_i2d = 135, opc_ifeq = 153, opc_if_acmpne = 166, opc_goto = 167, opc_jsr = 168,
    opc_ret = 169, opc_tableswitch = 170, opc_lookupswitch = 171, opc_ireturn = 172, opc_areturn = 176,
    opc_return = 177, opc_getstatic = 178, opc_putstatic = 179, opc_getfield = 180, opc_putfield = 181,
    opc_invokevirtual = 182, opc_invokespecial = 183, opc_invokestatic = 184, opc_invokeinterface = 185,
    opc_xxxunusedxxx = 186, opc_new = 187, opc_newarray = 188, opc_anewarray = 189, opc_arraylength = 190,
    opc_athrow = 191, opc_checkcast = 192, opc_instanceof = 193, opc_monitorenter = 194,
    opc_monitorexit = 195, opc_wide = 196, opc_multianewarray = 197, opc_ifnull = 198, opc_ifnonnull = 199,
    opc_goto_w = 200, opc_jsr_w = 201
};
// Whether a constant-pool entry of tag `tag` may name the method of an unquickened invoke
// `op`: an interface call names an interface method, a virtual call a class method, and a
// special or static call either (a default method called through Interface.super, a static
// method of an interface).
inline bool is_method_entry_for(int op, int tag)
{
    if (op == opc_invokeinterface)
        return tag == CONSTANT_InterfaceMethodref;
    if (op == opc_invokespecial || op == opc_invokestatic)
        return tag == CONSTANT_Methodref || tag == CONSTANT_InterfaceMethodref;
    return tag == CONSTANT_Methodref;
}
#define OPC_BEING_REWRITTEN 0xFE   // the interpreter is rewriting the instruction: wait and re-read

// Length of the instruction at `pc` (operands big-endian), 0 when it cannot be measured.
uint32_t bytecode_length_at(const unsigned char *code, uint32_t code_length, uint32_t pc);
// The opcode at pc read as the interpreter leaves it: waits while it is being rewritten (0xFE),
// and re-reads an instruction crossing a 32-byte line under the code lock on a multiprocessor.
// Returns the big-endian word of up to four bytes (opcode in the top byte).
uint32_t fetch_bytecode_word(ExecEnv *ee, const unsigned char *code, uint32_t code_length, uint32_t pc);

// ---------------------------------------------------------------------------------------
// Inlining control, summaries and call records

typedef struct MIcontrolT {
    int32_t mi_n_iteration_of_normal_inlining_process;
    int32_t mi_inlining_depth_for_mcc;
    int32_t mi_inlining_depth_in_loop;
    int32_t mi_inlining_depth_outof_loop;
    int32_t mi_inlining_depth_in_try;
    int32_t mi_inlining_depth_for_tiny;
    int32_t mi_size_factor_in_loop;
    int32_t mi_size_factor_outof_loop;
    int32_t mi_size_factor_in_try;
    int32_t mi_nbyte_of_tyny_method;
    int32_t mi_ncode_of_tyny_method;
    int32_t mi_bytecode_length_of_target_method;
    int32_t mi_nlocals_of_target_method;
    int32_t mi_maxstack_of_target_method;
    int32_t mi_bytecode_length_of_mcc_target_method;
    int32_t mi_nlocals_of_mcc_target_method;
    int32_t mi_maxstack_of_mcc_target_method;
    int32_t mi_ncode_within_loop;
    int32_t mi_nbb_within_loop;
    int32_t mi_ncode_outof_loop;
    int32_t mi_nbb_outof_loop;
    int32_t mi_ncode_in_try;
    int32_t mi_nbb_in_try;
    int32_t mi_ncode_overall_result;
    int32_t mi_nbb_overall_result;
    int32_t mi_maxstack_overall_result;
    int32_t mi_nlocals_overall_result;
    int32_t mi_ncode_result;
    int32_t mi_nbb_result;
    int32_t mi_maxstack_result;
    int32_t mi_nlocals_result;
    int32_t mi_duplicable_args_ncode;
    int32_t mi_threshold_for_rarely_executed_invocation;
    int32_t mi_threshold_for_inlining_none_quicken_invoke;
    int32_t mi_mmi_before_compile;
} MIcontrolT;
static_assert(sizeof(MIcontrolT) == 35 * 4);

extern MIcontrolT micntr_info;

// Control keywords: keyword n is bit n of chunk0 (n < 32) or bit n - 32 of chunk1.
typedef uint32_t MI2ctrlidxT;
typedef struct MI2ctrlT {
    MI2ctrlidxT chunk0;
    MI2ctrlidxT chunk1;
} MI2ctrlT;

typedef enum MI2_CTRL_T {
    MI2CTRL_TITLE = 0,
    MI2CTRL_VERBOSE,
    MI2CTRL_VERBOSE_HMA,
    MI2CTRL_LOGGING,
    MI2CTRL_STOP_INLINING_BY_ROOT_MB,
    MI2CTRL_STOP_INLINING_BY_TARGET_MB,
    MI2CTRL_STOP_INLINING_BY_ROOT_MB_AND_TARGET_MB,
    MI2CTRL_INLINE_NORET,
    MI2CTRL_NMI_LOOP_INTO_TRY_AT_ALL,
    MI2CTRL_NMI_TRY_INTO_LOOP_AT_ALL,
    MI2CTRL_NMI_SYNC_INTO_TRY,
    MI2CTRL_NMI_TRY_INTO_SYNC,
    MI2CTRL_NMI_MONITOR,
    MI2CTRL_INLINING_LOOP_INTO_TRY,
    MI2CTRL_INLINING_TRY_INTO_LOOP,
    MI2CTRL_INLINE_IN_LOOP_AS_POSSIBLE,
    MI2CTRL_SW4A_INTERLOCK_CHAPATCH,
    MI2CTRL_SW4A_DVIR_UNINLINED_INTERFACE,
    MI2CTRL_USE_DVIRTUAL_LIST,
    MI2CTRL_NO_USE_CHA_WITH_CB,
    MI2CTRL_ENVIR_INTF_WITH_MTOFFSET,
    MI2CTRL_SW4A_PREEXISTENCE_ANALYSIS,
    MI2CTRL_SW4A_BYTECODE_BASE_MMI_TRACE_INFO,
    MI2CTRL_UNSET_MMI_TRACE_INFO_TO_CATTR,
    MI2CTRL_INLINE_NONE_QUICK_INVOCATION,
    MI2CTRL_NMMI_EXCEPT_FOR_HOT_PATH,
    MI2CTRL_STOP_EXCEPT_FOR_HOT_PATH,
    MI2CTRL_UNSET_RARE_FLAG_FOR_RARE_PATH,
    MI2CTRL_NOUSE_BRANCH_HEURISTICS,
    MI2CTRL_INLINE_NONE_HOT_INVOCATION,
    MI2CTRL_NMI_MCC_SIZECHECK,
    MI2CTRL_NADD_HM_CALLER,
    MI2CTRL_NO_MCC_MERGE_OF_DIFF_AGE,
    MI2CTRL_NMI_STATISTICS,
    N_MI2_CTRL
} MI2_CTRL_T;
static_assert(N_MI2_CTRL == 34);

extern MI2ctrlT mi2_control_global_flags;

static inline bool_t mi2ctrl_is_set(const MI2ctrlT *c, int n)
{
    return ((n < 32 ? c->chunk0 >> n : c->chunk1 >> (n - 32)) & 1u) != 0;
}
static inline void mi2ctrl_set(MI2ctrlT *c, int n)
{
    if (n < 32)
        c->chunk0 |= 1u << n;
    else
        c->chunk1 |= 1u << (n - 32);
}

// Start-up: limits from their defaults and the environment, the keywords, the rare-call threshold.
void load_mi2_control_parameter_from_environment(void);
void get_and_set_envvar(const char *name, int32_t *field, int32_t cap);
void mi2_control_initializer(const char *keywords);

typedef struct MIsigT {
    char *_cb_name;
    char *_mb_name;
    char *_signature;
} MIsigT;

struct method_summarized_info_t;
struct method_call_tree_node_t;
struct method_invocation_info_t;
struct PSCinfoT;

// Position of a call: its bytecode offset, and once the front end has placed it, its block and
// the index of its instruction in the block.
typedef struct MIposT {
    int32_t _pc;
    struct {
        int16_t _bb_idx;
        int16_t _ca_idx;
    } _cfg;
} MIposT;

typedef union param_conversion_table_t {
    int32_t _lvidx;
    CattrT _xconst_cattr;
} param_conversion_table_t, MIconvT;

typedef struct MIintfT {
    MethodBlock *_intf_mb;
    MethodBlock *_impl_mb;
} MIintfT;

// Target slot of a call record.
typedef union target_method_info_t {
    struct method_summarized_info_t *_misinfo;
    MethodBlock *_mb;
    MIintfT _intf;
    MIsigT *_sig;                 // an unresolved call: class, name and signature texts
    ClassClass *_base_class;
    void *_ilg_info;              // interlocking-guard record
} target_method_info_t, MImethodT;

typedef struct method_invocation_parameter_info_t {
    uint16_t _n_param;
    int16_t _lvar_offset;
    MIconvT _param0_info;
    uint16_t *_parameter_attr;
    MIposT *_parameter_pos;
    uint8_t *_lvar_conv_attr;
    MIconvT *_lvar_conv_table;
    struct method_invocation_info_t *_callee_list;
    int16_t _sf_suppl_index;
} method_invocation_parameter_info_t, MIpinfoT;

// One call site in one calling context. The record is as long as its kind needs: one target
// slot, three for a resolved virtual site, four for a resolved interface site.
typedef struct method_invocation_info_t {
    struct method_invocation_info_t *_next;
    uint32_t _attr;
    uint32_t _attr2;
    struct method_call_tree_node_t *_caller_mct_node;
    MCCinfoT *_mcc_info;
    MIposT _pos;
    MIpinfoT *_param_info;
    MImethodT _m[1];
} method_invocation_info_t, MIilistT;

// _attr
#define MIIATTR_INVOKE_OP_MASK 0xFu
#define MIIATTR_CLASSIFY_MASK 0x70u
#define MIIATTR_TARGET_MB 0x100u
#define MIIATTR_TARGET_MISINFO 0x200u
#define MIIATTR_TARGET_KIND_MASK 0x300u
#define MIIATTR_POS_BY_PC 0x400u
#define MIIATTR_DECIDE_BY_RECEIVER 0x800u
#define MIIATTR_DO_EXECUTION 0x1000u
#define MIIATTR_ENABLE_INLINING 0x2000u
#define MIIATTR_EMPTY 0x4000u
#define MIIATTR_TRIVIAL 0x8000u
#define MIIATTR_TINY 0x10000u
#define MIIATTR_DIRECT 0x20000u
#define MIIATTR_REC 0x40000u
#define MIIATTR_SYNC 0x80000u
#define MIIATTR_CALL_KIND_SHIFT 20
#define MIIATTR_CALL_KIND_MASK 0x700000u
#define MIIATTR_SPECIALIZED 0x200000u
#define MIIATTR_CALLER_CLASSLOADER 0x800000u
#define MIIATTR_HALF_DEVIRTUALIZATION 0x4000000u
#define MIIATTR_WITHIN_LOOP 0x10000000u
#define MIIATTR_LAST_CALL 0x40000000u
#define MIIATTR_HAS_BEEN_INLINED 0x80000000u

enum { MICALL_STATIC = 0, MICALL_NONVIRTUAL = 1, MICALL_VIRTUAL = 3, MICALL_INTERFACE = 7 };

// _attr2
#define MIIATTR2_MATH_MASK 0x1Fu
#define MIIATTR2_NORET_REFUSED 0x20u
#define MIIATTR2_FORNAME 0x80u
#define MIIATTR2_NEWINSTANCE 0x100u
#define MIIATTR2_CALLER_CLASSLOADER 0x200u
#define MIIATTR2_RESOLVED 0x400u
#define MIIATTR2_IN_TRY 0x800u
#define MIIATTR2_DECIDE_TARGET_METHOD 0x2000u
#define MIIATTR2_SYNC_CONTEXT 0x4000u
#define MIIATTR2_CALLEE_HAS_LOOPS 0x8000u
#define MIIATTR2_CALLEE_HAS_HANDLERS 0x10000u
#define MIIATTR2_CONST_PARAM0 0x20000u
#define MIIATTR2_QUICK 0x40000u
#define MIIATTR2_AINVOKE 0x80000u
#define MIIATTR2_INTERLOCKING_GUARD 0x100000u
#define MIIATTR2_LVCTBL_UPDATED 0x200000u
#define MIIATTR2_PSC 0x400000u
#define MIIATTR2_INTERFACE_METHOD 0x1000000u
#define MIIATTR2_ON_HOT_PATH 0x2000000u
#define MIIATTR2_FIN_COMMON_CHECK 0x8000000u
#define MIIATTR2_FIN_CS_MB_CHECK 0x10000000u
#define MIIATTR2_FIN_MISINFO_CHECK 0x20000000u
#define MIIATTR2_TRIV_INLINE_BY_CATTR 0x40000000u

#define Get_invoke_op_milist(mp) ((int32_t)((mp)->_attr & MIIATTR_INVOKE_OP_MASK))
#define Get_call_kind_milist(mp) ((int32_t)(((mp)->_attr & MIIATTR_CALL_KIND_MASK) >> MIIATTR_CALL_KIND_SHIFT))
#define Is_mb_milist(mp) (((mp)->_attr & MIIATTR_TARGET_KIND_MASK) == MIIATTR_TARGET_MB)
#define Is_misinfo_milist(mp) (((mp)->_attr & MIIATTR_TARGET_KIND_MASK) == MIIATTR_TARGET_MISINFO)
#define Is_pos_by_cfg_milist(mp) (((mp)->_attr & MIIATTR_POS_BY_PC) == 0)
#define Is_do_execution_milist(mp) (((mp)->_attr & MIIATTR_DO_EXECUTION) != 0)
#define Is_enable_inlining_milist(mp) (((mp)->_attr & MIIATTR_ENABLE_INLINING) != 0)
#define Is_empty_milist(mp) (((mp)->_attr & MIIATTR_EMPTY) != 0)
#define Is_trivial_milist(mp) (((mp)->_attr & MIIATTR_TRIVIAL) != 0)
#define Is_tiny_milist(mp) (((mp)->_attr & MIIATTR_TINY) != 0)
#define Is_direct_milist(mp) (((mp)->_attr & MIIATTR_DIRECT) != 0)
#define Is_rec_milist(mp) (((mp)->_attr & MIIATTR_REC) != 0)
#define Is_sync_milist(mp) (((mp)->_attr & MIIATTR_SYNC) != 0)
#define Is_specialized_milist(mp) (((mp)->_attr & MIIATTR_SPECIALIZED) != 0)
#define Is_virtual_milist(mp) (Get_call_kind_milist(mp) == MICALL_VIRTUAL)
#define Is_interface_milist(mp) (Get_call_kind_milist(mp) == MICALL_INTERFACE)
#define Is_half_devirtualization_milist(mp) (((mp)->_attr & MIIATTR_HALF_DEVIRTUALIZATION) != 0)
#define Is_within_loop_milist(mp) (((mp)->_attr & MIIATTR_WITHIN_LOOP) != 0)
#define Has_been_inlined_milist(mp) (((mp)->_attr & MIIATTR_HAS_BEEN_INLINED) != 0)
#define Get_math_milist(mp) ((int32_t)((mp)->_attr2 & MIIATTR2_MATH_MASK))
#define Is_in_try_milist(mp) (((mp)->_attr2 & MIIATTR2_IN_TRY) != 0)
#define Is_decide_target_method_milist(mp) (((mp)->_attr2 & MIIATTR2_DECIDE_TARGET_METHOD) != 0)
#define Is_const_param0_milist(mp) (((mp)->_attr2 & MIIATTR2_CONST_PARAM0) != 0)
#define Is_quick_milist(mp) (((mp)->_attr2 & MIIATTR2_QUICK) != 0)
#define Is_ainvoke_milist(mp) (((mp)->_attr2 & MIIATTR2_AINVOKE) != 0)
#define Is_interlocking_guard_milist(mp) (((mp)->_attr2 & MIIATTR2_INTERLOCKING_GUARD) != 0)
#define Is_lvctbl_updated_milist(mp) (((mp)->_attr2 & MIIATTR2_LVCTBL_UPDATED) != 0)
#define Is_fin_common_check_milist(mp) (((mp)->_attr2 & MIIATTR2_FIN_COMMON_CHECK) != 0)
#define Is_fin_cs_mb_check_milist(mp) (((mp)->_attr2 & MIIATTR2_FIN_CS_MB_CHECK) != 0)
#define Is_triv_inline_by_cattr_milist(mp) (((mp)->_attr2 & MIIATTR2_TRIV_INLINE_BY_CATTR) != 0)
// The target method block of a record that holds one (slot 0), else NULL.
#define Get_target_mb_milist(mp) (Is_mb_milist(mp) ? (mp)->_m[0]._mb : nullptr)

// A recognised string-concatenation site: the StringBuffer chain from its `new` at pc_new to its
// toString call at pc_for_psc, compiled as one String allocation and constructor call.
typedef struct PSCinfoT {
    struct PSCinfoT *next;
    uint32_t pc_new;
    uint32_t elim_invokes[4];
    int32_t n_elim_invokes;
    uint32_t pc_for_psc;
} PSCinfoT;
typedef struct MIslistT MIslistT;

typedef struct method_summarized_info_t {
    uint32_t _attr;
    MethodBlock *_mb;
    MIslistT *_caller_list;
    int32_t _n_code;
    int32_t _n_code_extentions;
    int32_t _n_new;
    int32_t _n_bb;
    int32_t _n_invoke;
    int32_t _n_terminal_link;
    int32_t _n_jsr;
    union {
        struct { int32_t _jsr_entry_pc; int32_t _jsr_ret_pc; } _s;
        int32_t _n_jsr_body;
    } _jsr_info;
    int32_t _n_eh_entry;
    size_t _n_param;
    BitvectorT _updated_args;
    char *_return_signature;
    BitvectorT _bb_boundaries;
    BitvectorT _reachable_bb_boundaries;
    BitvectorT _bc_boundaries;
    BitvectorT _bb_on_hot_path;
    BitvectorT _bb_on_executed_path;
    BitvectorT _bb_on_nexec_path;
    MIilistT *_callee_list;
    struct method_summarized_info_t *_next_hash_entry;
    PSCinfoT *_psc_info;
    void *_ipa_info;
} method_summarized_info_t, MIsinfoT;

#define MISATTR_SINGLE_JSR 0x1u
#define MISATTR_WANT_SINGLE_JSR 0x2u
#define MISATTR_HAS_LOOPS 0x8u
#define MISATTR_ANALYSED 0x4000u
#define MISATTR_UNRESOLVED 0x10000u
#define MISATTR_NEEDS_RESOLUTION 0x20000u
#define MISATTR_UPDATES_RECEIVER 0x40000u
#define MISATTR_DISPATCHED 0x400000u
#define MISATTR_SIDE_EFFECTS 0x200000u
#define MISATTR_MONITOR 0x1000000u
// The code holds a dynamic call site (invokedynamic) in a reachable block: the front end
// refuses such code, so the method is never inlined into another.
#define MISATTR_DYNAMIC_CALL 0x2000000u

// Verdict bits of the prescan in CompiledCodeFlags.
#define CCF_USELESS 0x1000u
#define CCF_PRESCAN_REJECTED_B 0x2000u
#define CCF_TINY 0x10000u
#define CCF_NO_RETURN 0x20000u
#define CCF_LEAF 0x40000u
#define CCF_FRAMES_UNSAFE 0x80000u
#define CCF_PRESCAN_REJECTED 0x10000000u
#define Is_useless_method_mb(mb) (((mb)->xe.jit_data.CompiledCodeFlags & CCF_USELESS) != 0)

// One inlined body in one calling context; the root node stands for the compiled method.
typedef struct method_call_tree_node_t {
    struct method_call_tree_node_t *_next;
    uint16_t _attr;
    int16_t _depth;
    MIsinfoT *_misinfo;
    int32_t _maxstack;
    int32_t _nlocals;
    MIilistT *_calling_mp;
    MIilistT *_callee_list;
    struct method_call_tree_node_t *_caller_mct_node;
    struct method_call_tree_node_t *_callee_mctn_list;
    int16_t _stackframe_index;
    MCCinfoT *_current_mcc_info;
} method_call_tree_node_t, MCTnodeT;

#define MCTATTR_DISPATCHED 0x1u
#define MCTATTR_IN_TRY 0x2u
#define MCTATTR_IN_LOOP 0x4u
#define MCTATTR_SYNC 0x8u

// Front caches: lists of call sites ordered for the steps of the analysis.
typedef struct method_invocation_info_list {
    struct method_invocation_info_list *_next;
    MIilistT *_mp;
    uint16_t _attr;
} method_invocation_info_list, MImplistT;

typedef struct ftont_cache_t {
    MImplistT *_head;
    MImplistT *_tail;
    uint16_t _attr;
} ftont_cache_t, MIfcT;

typedef struct front_cache_bundle_t {
    MIfcT _front_mcc;
    MIfcT _front_in_loop;
    MIfcT _front_outof_loop;
    MIfcT _front_in_try;
    MIfcT _front_tiny;
    MIfcT _front_recursion;
    MIfcT _front_waiting;
} front_cache_bundle_t, MIfcbundleT;

// The per-compilation inlining analysis record.
typedef struct method_invocation_analysis_info_t {
    uint32_t _attr;
    MEM_CTR_ID_T _wsid;
    MinfoT *_method_info;
    CRinfoT *_crinfo_cache;
    ExecEnv *_ee;
    MIsinfoT *_misinfo;
    MCTnodeT _mct_node;
    uint16_t _total_nlocals;
    int32_t _n_code_orig;
    int32_t _n_bb_orig;
    int32_t _n_maxstack_orig;
    int32_t _n_nlocals_orig;
    int32_t _n_working_bits;
    BitvectorT _working_bitvector;
    int32_t _n_working_buf;
    int32_t *_working_buf;
    MIfcT _unsolved_vinvoke_cache;
    MImplistT *_unused_mplist;
    int32_t _n_sf_supplement_info;
    MI2ctrlT _mi2_control;
    // The call tree, classification and transformation queues.
    MIfcbundleT _ctree_fcb;
    MIfcbundleT _classify_fcb;
    MIfcbundleT _inline_fcb;
    MIfcT _recursive_unfolding_cache;
    MIfcT _devirtualize_only_recursion_cache;
    MIfcT _tail_recursion_cache;
    MIilistT *_ext_tail_recursion_mp;
    struct method_invocation_queue_t *_unused_queue_head;
    struct method_invocation_queue_t *_mistack_queue_head;
    struct method_invocation_queue_t *_mistack_queue_tail;
    MIsinfoT *_hash[8];
    // Budgets of the context being analysed and the running estimates of the inlined result.
    int32_t _n_analysis_depth_maximum;
    int32_t _n_code_maximum;
    int32_t _n_bb_maximum;
    int32_t _n_maxstack_maximum;
    int32_t _n_nlocals_maximum;
    int32_t _n_estimated_code;
    int32_t _n_estimated_bb;
    int32_t _n_estimated_maxstack;
    int32_t _n_estimated_nlocals;
    int32_t _n_estimated_nlocals_no_overlap;
    int32_t _n_inline_iteration_maximum;
    // Growth of the method's tables for one transformation step.
    int32_t _n_inc_bb;
    int32_t _n_inc_handler_entry;
    int32_t _n_inc_terminal_link;
    int32_t _n_inc_jsr_entry;
    int32_t _n_inc_maxstack;
    int32_t *_jsr_body_entry_table;
    int32_t _n_jsr_body_entry_table;
    struct bbattribute *_terminal_bb;
    struct SFilistT *_sf_info_list;
    MinfoT *_original_method_info;
} method_invocation_analysis_info_t, MIainfoT;

// A caller of a summarised method.
struct MIslistT {
    MIslistT *_next;
    MIsinfoT *_misinfo;
};

// An element of the analysis stack and queues: a summary, site or node, the list still to walk.
typedef struct method_invocation_queue_t {
    struct method_invocation_queue_t *_next;
    void *_m;
    MIilistT *_next_invocation;
    int32_t _analysis_depth;
    int32_t _maxstack;
    int32_t _nlocals;
} method_invocation_queue_t, MIqueueT;

// One inlined frame handed a supplement index, newest first.
typedef struct SFilistT {
    struct SFilistT *_next;
    MethodBlock *_mb;
    int16_t _sf_index;
    int16_t _caller_sf_index;
    int32_t _call_pc;   // the bytecode position of the inlined call in the calling method
} SFilistT;

#define MIIATTR_CLASSIFY_SHIFT 4
#define Get_classify_milist(mp) ((int32_t)(((mp)->_attr & MIIATTR_CLASSIFY_MASK) >> MIIATTR_CLASSIFY_SHIFT))
#define Set_classify_milist(mp, c) \
    ((mp)->_attr = ((mp)->_attr & ~MIIATTR_CLASSIFY_MASK) | (((uint32_t)(c) << MIIATTR_CLASSIFY_SHIFT) & MIIATTR_CLASSIFY_MASK))
enum { MI_CLASSIFY_INLINE = 1, MI_CLASSIFY_TINY = 2, MI_CLASSIFY_UNFOLD = 3, MI_CLASSIFY_TAILREC = 4,
       MI_CLASSIFY_DEVIRTUALIZE = 5, MI_CLASSIFY_NONE = 6 };
#define MIIATTR2_PARAM_ANALYSED 0x1000u
#define MIIATTR_FRAME_UNSAFE_TARGET 0x800000u
#define MIAATTR_frames_unsafe 0x1u
#define MIAATTR_recursion_pending 0x4u
#define MISATTR_USED_AS_CALLEE 0x1000u
#define MCTATTR_RECURSION_BELOW 0x20u
// The target method of a site: its method block, or that of the summary in slot 0.
#define target_mb_milist(mp) \
    (Is_mb_milist(mp) ? (mp)->_m[0]._mb : Is_misinfo_milist(mp) ? (mp)->_m[0]._misinfo->_mb : nullptr)

// Records of the analysis (mi_records.cpp).
void close_miainfo(MIainfoT *miainfo);
MIsinfoT *setup_misinfo_for_analyzed_invocation(MinfoT *minfo, MethodBlock *mb, MIsinfoT *caller);
MIsinfoT *search_existing_misinfo(MinfoT *minfo, MethodBlock *mb);
void add_a_misinfo_to_caller_list(MinfoT *minfo, MIsinfoT *parent, MIsinfoT *child);
struct bbattribute *allocate_a_bbattr(MinfoT *minfo, int32_t bb_idx, MethodBlock *belonging_mb, uint32_t attr,
                                      int32_t n_fwd_entry, int32_t n_code);
MCTnodeT *allocate_mct_node(MIilistT *mp, MIsinfoT *callee, MCTnodeT *caller, MIainfoT *miainfo);
MIqueueT *alloc_miqueue(MIainfoT *miainfo);
void free_miqueue(MIqueueT *q, MIainfoT *miainfo);

// Parameter analysis and local-index conversion (mi_param.cpp).
void parameter_analysis_on_bytecode_for_common_information(MIsinfoT *misinfo, MIainfoT *miainfo);
void analyze_an_invocation_parameter_type(MIilistT *mp, MIainfoT *miainfo);
// A call of a method of Object whose receiver is the caller's receiver becomes an ordinary
// virtual call when the caller's class is not Object.
void analyze_invokevirtualobject(MIilistT *mp, const struct method_summarized_info_t *caller);
void parameter_analysis_for_lvar_table(MIilistT *mp, MIsinfoT *caller, MIainfoT *miainfo);
void analysis_read_only_argument(MIilistT *mp, MIainfoT *miainfo);
void generate_lvar_index_convert_table_on_bytecode(MIilistT *mp, MIsinfoT *caller, MIainfoT *miainfo);
void update_a_convtbl_for_inlining(MIilistT *mp, MIilistT *inlined, int32_t lvar_offset, int32_t args_size,
                                   const uint8_t *conv_attr, const MIconvT *conv_table, bool_t skip_receiver);
void update_convtbl_for_inlining(MIilistT *list, MIilistT *inlined, int32_t lvar_offset, int32_t args_size);
int32_t gen_bytecode_for_method_arglist_core(MinfoT *minfo, MIilistT *mp, CattrT *slot, int32_t lvar_offset,
                                             bool_t null_check, bool_t aliasing, MethodBlock *clinit_mb,
                                             int16_t sf_index);
#define CONVTBL_alias 1
#define CONVTBL_xconst 2
#define CONVTBL_own 4

// Call tree construction and size limits (mi_ctree.cpp).
void register_a_milist_to_front_cache(MIilistT *mp, MIfcbundleT *fcb, MIainfoT *miainfo, bool_t use_waiting);
void register_milist_to_front_cache(MIilistT *list, MIfcbundleT *fcb, MIainfoT *miainfo, bool_t use_waiting);
void check_waiting_cache(MIfcbundleT *fcb, MIainfoT *miainfo);
void search_and_make_call_tree(MIainfoT *miainfo);
void analyze_ctree_front_cache(MIfcT *fc, MIainfoT *miainfo, bool_t use_size_limitation);
void check_and_traverse_invocations_to_make_ctree(MIilistT *mp, MIainfoT *miainfo);
void stop_inlining_for_size_limitation(MIfcT *fc, MIainfoT *miainfo);
MIsinfoT *mi_prescan_a_method(MinfoT *minfo, MethodBlock *mb, MIsinfoT *caller, MCTnodeT *node, ExecEnv *ee);
MIsinfoT *mi_traverse_a_method(MinfoT *minfo, MethodBlock *mb, MIsinfoT *caller, ExecEnv *ee, int analysis_depth);
void set_bb_mark_and_update_misinfo(MIilistT *mp, MIsinfoT *misinfo);
void cut_bb_after_inlining_candidate_invocations(MIilistT *list);
void cut_bb_after_inlining_candidate_invocations_by_misinfo(MIsinfoT *misinfo);
void cut_bb_after_invocation(MIfcT *fc, MIainfoT *miainfo);
void reflect_callee_info_in_the_caller(MIainfoT *miainfo);
void reflect_a_list_of_callee_info_in_the_caller(MCTnodeT *node, MIainfoT *miainfo);
bool_t front_cache_is_empty(const MIfcT *fc);
void set_budget_for_context(MIainfoT *miainfo, int32_t factor, int32_t depth, bool_t at_least_totals);
bool_t estimates_exceed_budget(const MIainfoT *miainfo);
void add_callee_to_estimates(MIainfoT *miainfo, MIsinfoT *callee, MCTnodeT *caller);

// Classification and buffer sizing (mi_classify.cpp).
bool_t classify_normal_invocations(MIainfoT *miainfo);
bool_t classify_normal_invocations_of_front_cache(MIfcT *fc, MIainfoT *miainfo, bool_t use_size_limitation);
bool_t classify_a_normal_invocations(MIilistT *mp, MIainfoT *miainfo);
void calculate_expansion_buffer_size_for_normal_invocatoin_inlining(MIainfoT *miainfo);
void calc_callee_expansion_buffer_size_for_method_inlining(MIilistT *list, MIainfoT *miainfo, int32_t analysis_depth,
                                                           MIilistT *calling);

// Frame supplement records (mi_frame_status.cpp).
void generate_runtime_sf_supplementation_info(MIainfoT *miainfo);
void reinit_n_syncentered(MinfoT *minfo);

// Normal call inlining (mi_inline.cpp).
JIT_Result_type do_normal_invocation_inlining(MIainfoT *miainfo);
JIT_Result_type do_a_normal_invocation_inlining(MIilistT *mp, MIainfoT *miainfo);
JIT_Result_type do_devirtualization_of_front_cache(MIfcT *fc, MIainfoT *miainfo);
JIT_Result_type do_normal_method_inlining_without_devirtualization(MIilistT *mp, MCTnodeT *caller, MIainfoT *miainfo);
JIT_Result_type do_normal_method_inlining_without_bb_generation(MIilistT *mp, MCTnodeT *caller, MIainfoT *miainfo);
void terminate_fwd_link_for_no_returned_invoke(MIainfoT *miainfo, struct bbattribute *bb, MIilistT *mp);

// Specialization of the compiled method by the class of `this` (mi_specialize.cpp).
JIT_Result_type prepare_method_specialization_by_this(MIainfoT *miainfo);
void execute_method_specialization_by_this(MIainfoT *miainfo);

// Driver (mi_driver.cpp).
JIT_Result_type mi2_driver_for_normal_invocations(MIainfoT *miainfo);
JIT_Result_type mi2_driver_for_recursive_invocaitons(MIainfoT *miainfo);
void count_up_ncode_minfo(MinfoT *minfo);

// A target found unique by the class hierarchy (`_attr`).
#define MIIATTR_UNIQUE_BY_CHA 0x1000000u
#define Is_unique_by_cha_milist(mp) (((mp)->_attr & MIIATTR_UNIQUE_BY_CHA) != 0)
// The target method or its class is final: an interface call's guard is one interface patch.
#define MIIATTR_FINAL_TARGET 0x2000000u
// An interface call bound to its implementing virtual method (`_attr2`): one interface patch, and
// the fast path's call keeps virtual dispatch.
#define MIIATTR2_INTF_BOUND_VIRTUAL 0x4000000u

// Targets of dispatched calls (mi_target.cpp).
bool_t is_mostly_ovverriden_method(MethodBlock *mb);
bool_t is_mostory_multiple_implemented_interface_class_method(MethodBlock *mb);
bool_t is_the_method_included_in_the_list(const void *table, size_t n, MethodBlock *mb);
MCCinfoT *search_mb_from_mccinfo(MCCinfoT *list, MethodBlock *mb, int32_t pc);
bool_t check_mcc_info(MethodBlock *mb, int32_t pc, CRinfoT *crinfo, MIilistT *mp);
bool_t exist_mcc_by_pc_and_signature(MethodBlock *mb, int32_t pc, CRinfoT *crinfo);
// Devirtualization analysis (mi_devirt.cpp).
MethodBlock *get_target_method_of_efficient_half_devirtualization(MethodBlock *target);
void devirtualize_by_using_resolved_mb(MIainfoT *miainfo, bool_t sweep_out);
MethodBlock *get_interface_invocation_target_method(MethodBlock *intf_mb, intfast_t guess, ClassClass *cb);
bool_t are_all_the_interlocking_guards_eliminated(MIilistT *mp, MIainfoT *miainfo);
struct stackmap_info;
ClassClass *get_cb_from_signature(const struct stackmap_info *receiver, MethodBlock *target, struct bbattribute *bb,
                                  MIainfoT *miainfo);
void devirtualize_virtual_invocation_by_cb(MIilistT *mp, CattrT call, ClassClass *cb, MIainfoT *miainfo,
                                           bool_t is_rare_existence);
void devirtualize_interface_invocation_by_cb(MIilistT *mp, CattrT call, ClassClass *cb, MethodBlock *target,
                                             MIainfoT *miainfo, bool_t is_rare_existence);
void envirtualize_interface_invocation_target_by_cb(MIilistT *mp, CattrT call, ClassClass *cb, MethodBlock *target,
                                                    MethodBlock *caller, MIainfoT *miainfo, bool_t is_rare_existence);
bool_t analyze_virtual_method_invocation_using_classflow_info(MIilistT *mp, MIainfoT *miainfo);
bool_t analyze_interface_class_invocation_using_classflow_info(MIilistT *mp, MIainfoT *miainfo);
bool_t analyze_method_invocation_using_classflow_info(MIilistT *mp, MIainfoT *miainfo);
bool_t devirtualize_using_cha_info(MIilistT *mp, MIainfoT *miainfo);
void analyze_virtual_method_invocation(MIainfoT *miainfo);
bool_t is_preexistence_invocation(MIilistT *mp, MIainfoT *miainfo);
// The call made direct to its target: the record and the invoke instruction.
void make_invocation_exact(MIilistT *mp, MIainfoT *miainfo);
// A call made exact because its receiver existed before the compiled method was entered (`_attr2`).
#define MIIATTR2_PREEXISTENCE 0x80000000u
MethodBlock *get_half_devitrualized_target_method(MethodBlock *mb, int32_t pc, bool_t *half, CRinfoT *crinfo,
                                                  MEM_CTR_ID_T wsid, MIilistT *mp);

// The record of an interlocking guard (slot 2 of a guarded site): the receiver's base class and
// the blocks on rare paths whose class-hierarchy patches the guard relies on.
typedef struct interlocking_guard_info_t {
    ClassClass *_base_class;
    struct bbattr_list_t *_ilg_bb_list;
} interlocking_guard_info_t, ILGinfoT;

// One guard of a versioned call: a class-hierarchy patch (op, type, patch target, base class) or a
// compare of the receiver's method-table entry (op as relation, fast-path block, slot offset).
typedef struct GUARDdataT {
    uint32_t attr;
    MethodBlock *target_mb;
    CattrT cattr;             // the guard code, filled by the guard builder
    int16_t op;               // CHAPATCH_OP_FALL_PATH / CHAPATCH_OP_JUMP_PATH, or JMP_EQ
    int16_t type;             // 0x10 virtual assumption, 0x50 interface assumption
    int32_t orig_bb_index;    // the slow-path block (the patch target)
    ClassClass *object_base_cb;
    int32_t jump_bb_index;    // compare form: the fast-path block
    int32_t mt_offset;        // compare form: method-table offset of the called method
} GUARDdataT;
#define GUARD_BY_CHA 0x1u
#define GUARD_NEVER_RETURNS 0x2u
#define GUARD_BY_METHOD_TABLE 0x4u
#define GUARD_FROM_INTERLOCKING 0x8u
#define GUARD_EXACT_CLASS 0x10u   // compare form: the receiver's method table is the target class's
#define Is_guard_by_cha_gdata(g) (((g)->attr & GUARD_BY_CHA) != 0)

typedef struct GUARDinfoT {
    uint32_t n_data;
    GUARDdataT guard_data[2];   // longer when allocated for an interlocking guard
} GUARDinfoT;

// The guard codes that lead to a slow-path block (its chapatch_info during inlining).
typedef struct CHAinfoT {
    int32_t n_cha;
    CattrT *chapatch;
} CHAinfoT;

// Devirtualization guards (mi_guard.cpp).
GUARDinfoT *generate_guard_info(MIilistT *mp, GUARDinfoT *info, MethodBlock *target, int32_t next_free,
                                int32_t *slow_idx, int32_t *fast_idx, MinfoT *minfo);
GUARDinfoT *generate_interlocking_guard_info(MIilistT *mp, GUARDinfoT *info, int32_t next_free, MIainfoT *miainfo);
int32_t generate_versioned_compare_and_orig_invoke(MinfoT *minfo, struct bbattribute *B, int32_t join,
                                                   int32_t *next_free, int32_t lvar_offset, int32_t *extra_locals,
                                                   MIilistT *mp, int16_t sf, int32_t merge_local, bool_t copy);
JIT_Result_type do_normal_method_inlining_with_devirtualization(MIilistT *mp, MCTnodeT *caller, MIainfoT *miainfo);
JIT_Result_type do_invocation_devirtualization(MIilistT *mp, MCTnodeT *caller, MIainfoT *miainfo);
void do_empty_method_inlining_with_devirtualization(MIilistT *mp, MCTnodeT *caller, MIainfoT *miainfo);

// Self-recursive calls: their classification and the growth of the tables (mi_classify.cpp).
void classify_self_recursive_invocations(MIainfoT *miainfo);
void classify_self_recursive_invocations_without_size_limitation(MIilistT *mp, MIainfoT *miainfo);
void calculate_expansion_buffer_size_for_recursive_invocatoin_optimization(MIainfoT *miainfo);
void calc_callee_expansion_buffer_size_for_recursive_method_inlining(MIainfoT *miainfo);
void calc_devirtualize_only_recursion_cache_miainfo(MIainfoT *miainfo);
int32_t calc_num_of_interlock_cha(MIilistT *mp, MIainfoT *miainfo);
// The site's receiver is the compiled method's `this`, unchanged up to the call.
bool_t receiver_is_root_this(const MIilistT *mp, MIainfoT *miainfo);
// A method return: a typed return or OTHER/RETURN.
bool_t is_method_return(CattrT ca);
// The compile history's line of one transformation of a self-call (what, method, call position).
void note_self_call_transformation(const char *what, MinfoT *minfo, int32_t pc);
// A return of the method is reached from its entry without passing the blocked blocks.
bool_t has_return_avoiding_blocks(MinfoT *minfo, struct bbattribute *const *blocked, int32_t n_blocked);
// The stores of a self-call's arguments into the parameter locals from lvar_offset on, into
// `slot`; a receiver that is not the calling frame's own is checked for null on the stack before
// it is stored. The number of records written.
int32_t gen_self_call_arguments(MinfoT *minfo, MIilistT *mp, CattrT *slot, int32_t lvar_offset, bool_t aliasing,
                                int16_t sf_index);

// Extended tail recursion of int methods (mi_ext_tail_rec.cpp): a recursive call combined with
// a value before it is returned becomes a loop that carries the combination in accumulators.
typedef struct ext_tail_rec_info {
    struct bbattribute *invoke_bb;          // ends with the recursive call
    struct bbattribute *return_bb;          // combines the call's result and returns
    struct bbattribute *terminal_bb;
    struct bbattribute *top_bb;             // the method's first block
    struct bbattribute *ini_bb;             // sets the accumulators (return_bb's record reused)
    struct bbattribute *goto_bb;            // the old top block as the call block's trampoline
    struct bbattribute *another_return_bb;  // the base case
    int32_t pattern_no;                     // 1, 2 or 3: the shape of return_bb
    int32_t pred_work, pred_op, pred_op_work;
    int32_t succ_lvar, succ_work, succ_op, succ_op_work;
    int32_t op_return;
    int32_t n_works;
    int32_t lvar_offset;
    uint32_t args_size;
    bool_t is_multiplier;
} ext_tail_rec_info, EtrT;
MIilistT *get_mp_if_applicable_for_extended_tail_recursion(MIainfoT *miainfo);
bool_t is_good_code_sequence_for_extended_tail_recursion(struct bbattribute *return_bb);
void do_extended_tail_recursion(MIilistT *mp, MIainfoT *miainfo);
void modify_invoke_bb(MinfoT *minfo, EtrT *etr, MIilistT *mp);
void setup_ini_bb(MinfoT *minfo, EtrT *etr);
void modify_another_return_bb(MinfoT *minfo, EtrT *etr);

// Tail recursion and one-level unfolding of self-calls, and the copies of frame supplement
// records that duplicated code needs (mi_recursion.cpp).
void do_tail_recursion_method_invocation_optimization(MIainfoT *miainfo);
void do_a_tail_recursion_method_invocation_optimization(MIilistT *mp, MIainfoT *miainfo);
void do_self_recursive_method_unfolding(MIainfoT *miainfo);
void do_a_self_recursive_method_unfolding(MIilistT *mp, int32_t last_bb, int32_t site_no, MIainfoT *miainfo,
                                          int32_t *n_pred_before, int32_t *n_pred_after, int32_t sf_table_size);
// Appends n copies of the method's frame supplement records from..to; with call_bbs, the first
// record of copy i is called from the frame of the call that ends call_bbs[i]. FALSE, with
// nothing changed, when the table would pass its limit or code memory is short.
bool_t replicate_supplement_info(MinfoT *minfo, int32_t n, int32_t from, int32_t to,
                                 struct bbattribute **call_bbs);
// The most records a supplement table holds (a block's rsfs_idx is 16 bits).
#define RSFS_INFO_MAX 32767

#define MIAATTR_specialize_by_this 0x10u
#define MIAATTR_specialization_prepared 0x40u
#define MIAATTR_has_dispatched_invocation 0x80u

#define Is_mi2ctrl(ai, n) mi2ctrl_is_set(&(ai)->_mi2_control, (n))

MIainfoT *mi_ainfo(MinfoT *minfo);
JIT_Result_type analyze_root_method(MIsinfoT *misinfo, MinfoT *minfo);

// Copies of the sites from `mp` up to `end_mp` (exclusive) for the call-tree node `node`, in list
// order; NULL for an empty segment.
MIilistT *duplicate_milist(MIilistT *mp, MIilistT *end_mp, MCTnodeT *node, MIainfoT *miainfo);
MIilistT *duplicate_callee_list_to_milist(MIsinfoT *misinfo, MCTnodeT *node, MIainfoT *miainfo);

// Call-site registration and the inlining checks.
MIilistT *check_and_register_invocation_common_info(MinfoT *minfo, MIsinfoT *misinfo, bool_t resolve_status,
                                                    MethodBlock *imb, MIsigT *misig, int32_t invoke_op,
                                                    int32_t pc, bool_t is_last_call, bool_t is_quick,
                                                    bool_t is_psc);
void check_target_is_tiny_method(MIilistT *mp, MethodBlock *target, MinfoT *minfo);
bool_t check_common_info_and_restriction_using_mb(MethodBlock *target, MethodBlock *caller, MIilistT *mp,
                                                  CRinfoT *crinfo, MIainfoT *miainfo);
void set_ncode_ext_misinfo_for_tiny_method(MIilistT *mp, MIsinfoT *caller_misinfo, MinfoT *minfo);
bool_t is_inlinable_method_invocation(MethodBlock *caller, MethodBlock **target, int32_t pc, int32_t invoke_op,
                                      bool_t within_virtual, bool_t *is_virtual, MEM_CTR_ID_T wsid,
                                      CRinfoT *crinfo);
void set_context_specific_info_of_invocation_using_mb(MIilistT *mp, MIsinfoT *caller_misinfo, MCCinfoT *mccinfo,
                                                      MIainfoT *miainfo);
void set_a_context_specific_info_of_invocation_using_mb(MIilistT *mp, MethodBlock *target,
                                                        MIsinfoT *caller_misinfo, MIainfoT *miainfo);
void check_context_specific_info_of_normal_invocation_using_misinfo(MIilistT *mp, MIsinfoT *callee,
                                                                     MIainfoT *miainfo);
bool_t check_recursive_invocation(MCTnodeT *node, MethodBlock *target, MethodBlock **table, int32_t *n_table);
bool_t is_relative_recursive_invocation(MCTnodeT *node, MethodBlock *target);
void check_unresolved_method_invocation(CattrT ca, const char *cb_name, const char *mb_name, const char *sig);
// A per-method option of the compile request, by its option name.
bool_t cr_option(CRinfoT *crinfo, const char *name);

#define DEFAULT_inlining_depth_of_overall 32

// Trivial kinds (bits 4-7 of CompiledCodeFlags) and the other flags the checks read and set.
#define CCF_TRIVIAL_KIND_MASK 0xF0u
#define CCF_COMMONLY_OVERRIDDEN 0x400u
#define CCF_RECURSIVE 0x800u
#define CCF_FRAMES_SAFE CCF_LEAF
#define CCF_NO_RECURSION_INLINING 0x100000u

// Services of parts that come with the inliner (Math and reflection methods, targets of
// dispatched calls, devirtualization, trivial callees, parameter analysis).
// Math methods replaced by an operation: their numbers (0 none), as call sites keep them.
typedef enum MImathT {
    MI_MATH_ID_NOT_DEFINED = 0,
    MI_MATH_ID_abs_I_I, MI_MATH_ID_max_II_I, MI_MATH_ID_min_II_I,
    MI_MATH_ID_abs_J_J, MI_MATH_ID_max_JJ_J, MI_MATH_ID_min_JJ_J,
    MI_MATH_ID_abs_F_F, MI_MATH_ID_max_FF_F, MI_MATH_ID_min_FF_F, MI_MATH_ID_round_F_I,
    MI_MATH_ID_abs_D_D, MI_MATH_ID_acos_D_D, MI_MATH_ID_asin_D_D, MI_MATH_ID_atan_D_D, MI_MATH_ID_atan2_DD_D,
    MI_MATH_ID_ceil_D_D, MI_MATH_ID_cos_D_D, MI_MATH_ID_exp_D_D, MI_MATH_ID_floor_D_D,
    MI_MATH_ID_IEEEremainder_DD_D, MI_MATH_ID_log_D_D, MI_MATH_ID_max_DD_D, MI_MATH_ID_min_DD_D,
    MI_MATH_ID_pow_DD_D, MI_MATH_ID_rint_D_D, MI_MATH_ID_round_D_J, MI_MATH_ID_sin_D_D, MI_MATH_ID_sqrt_D_D,
    MI_MATH_ID_tan_D_D,
    Np1_MI_MATH_FUNCS
} MImathT;
static_assert(Np1_MI_MATH_FUNCS == 30 && Np1_MI_MATH_FUNCS - 1 <= (int)MIIATTR2_MATH_MASK);

extern bool_t javaCompliantPOW;
extern ClassClass *lumora_Math_class;
int32_t get_Math_class_method_index(MethodBlock *mb, const char *cb_name, const char *mb_name, const char *sig);
int32_t get_Math_class_method_index_with_mb(MethodBlock *mb);
int32_t get_Math_class_method_index_with_name(const char *cb_name, const char *mb_name, const char *sig);
void checkMathCompliance(void);
bool_t is_forName(MethodBlock *mb);
bool_t is_newInstance(MethodBlock *mb);
bool_t is_getCallerClassLoader_method(MethodBlock *mb);
MethodBlock *get_target_method_of_vinvoke(MethodBlock *mb, int32_t pc, bool_t *half, CRinfoT *crinfo,
                                          MEM_CTR_ID_T wsid, MIilistT *mp);
MethodBlock *get_implementing_virtual_method(MethodBlock *intf_mb, MethodBlock *caller, bool_t *half,
                                             MIilistT *mp, CRinfoT *crinfo);
void check_target_method_using_mcc_information(MIilistT *mp, MIainfoT *miainfo, CRinfoT *crinfo);
void decide_virtual_invocation_target_by_cb(MIilistT *mp, MethodBlock *caller, MIainfoT *miainfo);
void decide_interface_invocation_target_by_cb(MIilistT *mp, ClassClass *receiver, MethodBlock *caller,
                                              MIainfoT *miainfo);
bool_t can_inline_as_triv_method_by_cattr(MethodBlock *mb, MinfoT *minfo);
// The most IR instructions the trivial body of `mb` needs in the compiled method `minfo`.
int32_t ncode_for_triv_method(MethodBlock *mb, MinfoT *minfo);
bool_t trivJudgeSetFlag(MethodBlock *mb);
uint32_t trivMatchingTrivialInvokers(ClassClass *cb, MethodBlock *mb);
bool_t trivResolveReturn3Byte(MethodBlock *mb);
bool_t trivResolveGetXStatic(MethodBlock *mb);
bool_t trivResolvePutXStatic(MethodBlock *mb);
bool_t trivResolveGetAField(MethodBlock *mb);
bool_t trivResolvePutAField(MethodBlock *mb);
// Hands out the frame-supplement index of an inlined site.
void set_suppl_index_to_mp(MIilistT *mp, MIainfoT *miainfo);
void psc_initialization(void);

// ---------------------------------------------------------------------------------------
// Bytecode prescan, reachability, pre-resolution

// `why`, when given, receives the reason of a refusal (valid until the next prescan).
JIT_Result_type prescan_bytecode(MinfoT *minfo, MIsinfoT *misinfo, ExecEnv *ee, const char **why = nullptr);
JIT_Result_type analyze_reachable_bb(MethodBlock *imb, uint32_t n_bitvec, BitvectorT bv_bbstart,
                                     BitvectorT bv_reachable, BitvectorT bv_cattr, BitvectorT bv_working,
                                     int32_t *pc_stack);
void initialize_misinfo(MinfoT *minfo, MIsinfoT *misinfo);
int32_t get_invoke_op(int opc, bool_t *resolve_status, MethodBlock *caller_mb, MethodBlock **imb,
                      int32_t *method_index);
MethodBlock *JIT_quickSelectionSuperMethod(MethodBlock *curr_mb, MethodBlock *imb);
// The method that invokespecial of imb in a method of class cb runs: for a super call (as the
// virtual machine tells one), the method of imb's slot in cb's direct superclass; else imb.
MethodBlock *super_call_target(ClassClass *cb, MethodBlock *imb);
void set_resolved_fbinfo(MinfoT *minfo, CattrT ca, cp_item_type *cp, int ix);
void set_resolved_cbinfo(MinfoT *minfo, CattrT ca, cp_item_type *cp, int ix);
void detect_invocations_within_loop(MIsinfoT *misinfo, MIainfoT *miainfo);
void set_invoke_within_loop(MIilistT *mp, MIilistT *end_mp);


// ---------------------------------------------------------------------------------------
// Constant-pool and signature queries

typedef struct method_unresolved_signature_info_t {
    struct method_unresolved_signature_info_t *_next;
    cp_item_type *_cp_addr;
    char *_cb_name;
    char *_name;
    char *_signature;
} method_unresolved_signature_info_t, MIurinfoT;

#define MIURES_NBUCKETS 8
static inline int miures_bucket(const void *cp_addr) { return (int)(((uintptr_t)cp_addr & 0x70u) >> 4); }

JIT_Result_type register_unresolved_field_signature_information(ClassClass *clazz, ExecEnv *ee, int cp_index,
                                                                 void *miures_vp, char **classname,
                                                                 char **fieldname, char **fieldsig);
JIT_Result_type register_unresolved_method_signature_information(ClassClass *clazz, ExecEnv *ee, int cp_index,
                                                                  void *miures_vp, char **classname,
                                                                  char **methodname, char **methodsig);
void get_field_name_sig_and_cbname_from_cp_with_lock(ClassClass *clazz, ExecEnv *ee, int cp_index, char **cbname,
                                                     char **fbname, char **fbsig);
void get_method_signature_from_cp_with_lock(ClassClass *clazz, ExecEnv *ee, int method_index, char **cbname,
                                            char **methodname, char **methodsig);
char get_field_signature_type_from_cp_with_lock(ClassClass *clazz, ExecEnv *ee, int ci);
char get_field_signature_type(ClassClass *clazz, unsigned cp_index, MinfoT *minfo, bool_t is_prescan);
char *get_field_signature(ClassClass *clazz, unsigned cp_index, MinfoT *minfo, bool_t is_prescan);
JIT_Result_type get_field_name_sig_and_clname(ClassClass *clazz, unsigned cp_index, MinfoT *minfo,
                                              bool_t is_prescan, char **fieldname, char **fieldsig,
                                              char **classname);
JIT_Result_type get_method_name_sig_and_clname(ClassClass *clazz, unsigned cp_index, MinfoT *minfo,
                                               bool_t is_prescan, char **methodname, char **methodsig,
                                               char **classname);
unsigned short get_method_args_size(MinfoT *minfo, const char *sig);
char *get_method_return_signature(char *sig);
char get_method_return_type(const char *sig);
bool_t is_superclass(ClassClass *superclass, ClassClass *subclass);
// The field block of the resolved field reference at a constant-pool index of the method's
// class, or null (an index out of the pool, another kind of entry, an unresolved reference).
FieldBlock *resolved_field_of(MethodBlock *mb, uint32_t index);
intfast_t set_class_hierarchy_to_array(ClassClass *cb, ClassClass **cb_table, intfast_t size);
ClassClass *get_immediate_common_super_class(ClassClass *class1, ClassClass *class2);
ClassClass *get_primitive_class_under_java_lang_from_name(const char *cb_name);
MethodBlock *get_mb_under_java_lang(ClassClass *caller_cb, uint32_t *cp_index, const char *cb_name,
                                    const char *mb_name, const char *mb_sig, ExecEnv *ee);

// ---------------------------------------------------------------------------------------
// Interpreter trace

extern int32_t lumora_mmiProfileTraceHistoryLength, lumora_mmiProfileTraceRegistryUnit;

void decodeMmiTrace_nonquick(const unsigned char *pc, MethodBlock *mb, int32_t *num_taken, int32_t *num_nottaken);
void decodeMmiTrace_quick(const unsigned char *pc, MethodBlock *mb, int32_t *num_taken, int32_t *num_nottaken);
uint32_t totalCountMmiTrace_switch(MethodBlock *mb, const unsigned char *opcode, int32_t n_cases,
                                   uint32_t *default_count);
uint32_t countMmiTrace_switch(MethodBlock *mb, const unsigned char *opcode, int32_t n_cases);
uint32_t countMmiTrace_switch_core(MethodBlock *mb, const unsigned char *opcode, int32_t n_cases);
bool_t isnot_executed_none_quick_switch(MethodBlock *mb, const unsigned char *opcode);
void decodeMmiTrace_switch(MethodBlock *mb, const unsigned char *opcode, int32_t n_cases, int32_t *n_executed_case,
                           uint32_t *n_mmi_count, uint32_t *n_default_count, uint16_t *mmi_count,
                           int32_t *key_table);
void decodeMmiTrace_switch_core(MethodBlock *mb, const unsigned char *opcode, int32_t n_cases,
                                int32_t *n_executed_case, uint32_t *n_mmi_count, uint32_t *n_default_count,
                                uint16_t *mmi_count, int32_t *key_table);

// ---------------------------------------------------------------------------------------
// Services of the virtual machine used here (filled by start-up from the link vectors)

extern bool_t (*lumora_ResolveClassConstantFromClass2)(ClassClass *cb, unsigned idx, ExecEnv *ee, unsigned mask,
                                                       bool_t init);
extern bool_t (*lumora_VerifyClassAccess)(ClassClass *from, ClassClass *cb, bool_t classloader_only);
extern bool_t (*lumora_isSpecialSuperCall)(ClassClass *cb, MethodBlock *mb);
extern void (*lumora_GetClassConstantMethodNames)(void *env, cp_item_type *cp, uint16_t idx, char **cbname,
                                                  char **name, char **sig);
extern void (*lumora_GetClassConstantFieldNames)(void *env, cp_item_type *cp, uint16_t idx, char **cbname,
                                                 char **name, char **sig);
extern char *(*lumora_GetClassConstantFieldSignature)(void *env, cp_item_type *cp, uint16_t idx);
extern ClassClass **lumora_classJavaLangClass, **lumora_classJavaLangThrowable, **lumora_classJavaLangException,
    **lumora_classJavaLangRuntimeException;
