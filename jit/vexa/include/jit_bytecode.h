// The bytecode-level records of one compilation: basic blocks (bbattribute), code attributes
// (codeattribute with its bytecode-level body UraQuad), the opcode numbering, the method
// summary of the prescan with the inlining analysis records it fills, the unresolved-reference
// table, and the readers of bytecode, constant pool and interpreter profile.
#pragma once

#include "jit_compile.h"
#include "jit_quad.h"

typedef int32_t BBidxT;

struct localvarinfo;
struct lvarattribute;
struct lvarmeantime;
struct const_info;
struct stackinfo;
struct REGINFO;
struct NVinfoT;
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
    struct NVinfoT *nvinfo;
    uint16_t info_offset;
} codeattribute, *CattrT;
static_assert(offsetof(codeattribute, q) == 20 && sizeof(codeattribute) == 80);

#define Get_OPC(ca) ((ca)->attr & 0xFFu)
#define Get_OTHERS_OP(ca) (((ca)->attr >> 16) & 0xFu)
#define Get_INVOKE_OP(ca) (((ca)->attr >> 16) & 0xFu)
#define Is_UnResolve(ca) (((ca)->attr & 0x80000000u) != 0)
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
    // Made by later passes and the inliner's rewrites; several are quadruple-only.
    OPC_ELOAD = 111, OPC_ESTORE = 112, OPC_EALOAD = 113, OPC_EASTORE = 114,
    OPC_XSTORE = 115,            // typed store of the stack top into a local
    OPC_LDCTABLE = 116,          // element of a constant table selected by the stack top
    OPC_SYNCLINK = 117,          // lock linking (array, two ints)
    OPC_EADDR_STRIDE = 118,      // effective address of a strided access
    OPC_IARGCOPY = 122, OPC_FARGCOPY = 123, OPC_LARGCOPY = 124, OPC_DARGCOPY = 125,
    OPC_IPARAM = 126, OPC_FPARAM = 127, OPC_LPARAM = 128, OPC_DPARAM = 129, OPC_APARAM = 130,
    OPC_EGETFIELD = 131, OPC_EMOVE = 133, OPC_IMOVE = 134, OPC_FMOVE = 135, OPC_LMOVE = 136,
    OPC_DMOVE = 137, OPC_AARGCOPY = 138, OPC_NULLCHECK = 139, OPC_SIZELOAD = 140, OPC_SIZECHECK = 141,
    OPC_SIZECHECK_RANGE = 142,
    OPC_ELEMCLASSLOAD = 143,     // element class of an array (raw address)
    OPC_OBJECTLINK = 144, OPC_AASTORE_INSTANCEOF = 145, OPC_FCMP_BRANCH = 146, OPC_DCMP_BRANCH = 147,
    OPC_LCMP_BRANCH = 148, OPC_MEMCOPY = 153,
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
    OPB_IEEEREM = 9, OPB_DIV = 12, OPB_REM = 13, OPB_SHL = 14, OPB_SHR = 15, OPB_USHR = 16
};
enum { OPU_NEG = 22, OPU_ABS = 23, OPU_NOT = 24, OPU_2S = 42, OPU_2C = 43, OPU_2B = 44 };
enum { JMP_EQ = 2, JMP_NE = 3, JMP_LT = 4, JMP_LE = 5, JMP_GT = 6, JMP_GE = 7 };
enum { SWITCH_OP_TABLE = 0, SWITCH_OP_LOOKUP = 1 };

// Clears a record the front end is about to fill; `pc` goes into data19.
void clear_cattr(CattrT ca, int32_t pc);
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

#define BBATTR_WITHIN_LOOP 0x1u
#define BBATTR_WITHIN_INVALID_LOOP 0x2u
#define BBATTR_LOOP_ENTRY_POINT 0x8u
#define BBATTR_LOOP_EXIT_POINT 0x10u
#define BBATTR_LOOP_REGION_TOP 0x20u
#define BBATTR_LOOP_REGION_BOTTOM 0x40u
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

#define BBEXT_TRANSFER_POINT 0x4u
#define BBEXT_TRANSFER_BWDJ 0x8u
#define BBEXT_RARE_PATH 0x40u
#define BBEXT_PRIOR_FALL_PATH 0x80u
#define BBEXT_CHA_PATCH 0x100u
#define BBEXT_TRANSFER_ENTRY_POINT 0x1000u
#define BBEXT_TRANSFER_GLUE_LAST 0x2000u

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
// Per opcode: columns 0 and 1 for code-attribute generation, column 2 the effective-code weight
// of the prescan (-1 a heavy instruction).
extern const int8_t jit_opc_spec[256][3];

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
// Sets the limits to their defaults, then applies the "MI2P_*" variables of the environment.
void mi_set_control_parameters(void);

typedef struct MIsigT {
    char *_cb_name;
    char *_mb_name;
    char *_signature;
} MIsigT;

struct method_summarized_info_t;
struct MCTnodeT;

// One call site of a scanned method.
typedef struct MIilistT {
    struct MIilistT *_next;
    uint32_t _attr;          // bits 0-3 the call kind (INVOKE_OP_*), bit 4 resolved, bit 5 quick,
                             // bit 6 last call before a return, bit 7 string-chain constructor
    uint32_t _attr2;
    struct { int32_t _pc; } _pos;
    MethodBlock *_target[3]; // resolved target; for dispatched sites the resolved method and its class
    MIsigT _sig;
    struct method_summarized_info_t *_caller;
    struct MCTnodeT *_caller_node;
    int32_t _target_kind;
} MIilistT;

#define MIIATTR_KIND_MASK 0xFu
#define MIIATTR_RESOLVED 0x10u
#define MIIATTR_QUICK 0x20u
#define MIIATTR_LAST_CALL 0x40u
#define MIIATTR_PSC 0x80u
#define MIIATTR_EXECUTE 0x100u
#define MIIATTR_ENABLE 0x200u
#define MIIATTR_WITHIN_LOOP 0x10000000u

// One string-concatenation site found by the prescan.
typedef struct PSCinfoT {
    struct PSCinfoT *next;       // next site of the method, in pc order
    uint32_t pc_new;             // the new of the string buffer
    uint32_t elim_invokes[4];    // the calls that disappear: the constructor, then each append
    int32_t n_elim_invokes;
    uint32_t pc_for_psc;         // the toString call, which becomes the String constructor call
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

// Verdict bits of the prescan in CompiledCodeFlags.
#define CCF_USELESS 0x1000u
#define CCF_PRESCAN_REJECTED_B 0x2000u
#define CCF_TINY 0x10000u
#define CCF_NO_RETURN 0x20000u
#define CCF_LEAF 0x40000u
#define CCF_FRAMES_UNSAFE 0x80000u
#define CCF_PRESCAN_REJECTED 0x10000000u
#define Is_useless_method_mb(mb) (((mb)->xe.jit_data.CompiledCodeFlags & CCF_USELESS) != 0)

typedef struct MCTnodeT {
    int32_t _depth;
    int32_t _maxstack;
    int32_t _nlocals;
    MIilistT *_callee_list;
    MCCinfoT *_mccinfo;
    MethodBlock *_mb;
} MCTnodeT;

// The per-compilation inlining analysis record.
typedef struct MIainfoT {
    uint32_t _attr;
    MEM_CTR_ID_T _wsid;
    MinfoT *_minfo;
    ExecEnv *_ee;
    MIsinfoT *_misinfo;
    MCTnodeT _mct_node;
    int32_t _n_code_orig;
    int32_t _n_bb_orig;
    int32_t _n_maxstack_orig;
    int32_t _n_nlocals_orig;
    int32_t _n_working_bits;
    BitvectorT _working_bitvector;
    int32_t _n_working_buf;
    int32_t *_working_buf;
} MIainfoT;

#define MIAATTR_specialize_by_this 0x10u
#define MIAATTR_specialization_prepared 0x40u
#define MIAATTR_has_dispatched_invocation 0x80u

MIainfoT *mi_ainfo(MinfoT *minfo);
JIT_Result_type analyze_root_method(MIsinfoT *misinfo, MinfoT *minfo);
MIilistT *check_and_register_invocation_common_info(MinfoT *minfo, MIsinfoT *misinfo, bool_t resolved,
                                                    MethodBlock *target, MIsigT *sig, int32_t invoke_op,
                                                    int32_t pc, bool_t is_last_call, bool_t quick,
                                                    bool_t is_psc);
bool_t is_inlinable_method_invocation(MinfoT *minfo, CRinfoT *crinfo, int32_t invoke_op, MethodBlock *caller,
                                      MethodBlock **target, bool_t within_virtual, bool_t *is_virtual);

// ---------------------------------------------------------------------------------------
// Bytecode prescan, reachability, pre-resolution

JIT_Result_type prescan_bytecode(MinfoT *minfo, MIsinfoT *misinfo, ExecEnv *ee);
JIT_Result_type analyze_reachable_bb(MethodBlock *imb, uint32_t n_bitvec, BitvectorT bv_bbstart,
                                     BitvectorT bv_reachable, BitvectorT bv_cattr, BitvectorT bv_working,
                                     int32_t *pc_stack);
void initialize_misinfo(MinfoT *minfo, MIsinfoT *misinfo);
int32_t get_invoke_op(int opc, bool_t *resolve_status, MethodBlock *caller_mb, MethodBlock **imb,
                      int32_t *method_index);
MethodBlock *JIT_quickSelectionSuperMethod(MethodBlock *curr_mb, MethodBlock *imb);
void set_resolved_fbinfo(MinfoT *minfo, CattrT ca, cp_item_type *cp, int ix);
void set_resolved_cbinfo(MinfoT *minfo, CattrT ca, cp_item_type *cp, int ix);
void detect_invocations_within_loop(MIsinfoT *misinfo, MIainfoT *miainfo);
void set_invoke_within_loop(MIilistT *mp, MIilistT *end_mp);

static inline bool_t bv_test(const uint32_t *bv, uint32_t i) { return (bv[i >> 5] >> (i & 31)) & 1u; }
static inline void bv_set(uint32_t *bv, uint32_t i) { bv[i >> 5] |= 1u << (i & 31); }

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
