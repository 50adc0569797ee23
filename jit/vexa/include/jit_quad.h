// The quadruple form: the compiler's second intermediate form, held in the body of every code
// attribute after quadruple generation. Operands (data_unit) with their tags, the numbering of
// quad variables, the operand-list setters, the opcode property tables, the operand records of
// the code generator (OPINFO) with their setters, quadruple generation and the IR checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "jit_compile.h"
#include "jit_stack.h"

struct codeattribute;
typedef struct codeattribute *CattrT;
struct bbattribute;
struct instgenattribute;

// ---------------------------------------------------------------------------------------
// Reference chains (use-definition and definition-use positions)

typedef union variable_reference {
    struct {
        uint16_t bbidx;
        uint16_t codeidx;
    } r;
    uint32_t pos;
} variable_reference;

typedef struct variable_reference_list {
    variable_reference ref;
    struct variable_reference_list *next;
} variable_reference_list;

typedef union variable_reference_chain {
    variable_reference ref;
    variable_reference_list *list;
} variable_reference_chain;

static_assert(sizeof(variable_reference) == 4 && sizeof(variable_reference_chain) == 4);

// ---------------------------------------------------------------------------------------
// Operands

typedef struct DataUnit {
    uint16_t tag;
    union {
        uint16_t data;
        struct {
            uint8_t first;    // argument: ordinal within its register class
            uint8_t second;   // argument: word position in the argument list
        } data_pair;
    } d;
} DataUnit;

typedef struct data_unit {
    DataUnit unit;
    uint8_t color;                        // integer registers the operand may or must use
    uint8_t color_aux;                    // the same for the second word of a two-word operand
    int16_t meantime;                     // next-use distance
    variable_reference_chain ref_chain;
} data_unit;

static_assert(sizeof(DataUnit) == 4 && sizeof(data_unit) == 12);
static_assert(offsetof(data_unit, color) == 4 && offsetof(data_unit, meantime) == 6 &&
              offsetof(data_unit, ref_chain) == 8);

typedef struct oprnd_list {
    data_unit source;
    struct oprnd_list *next;
} oprnd_list;

static_assert(sizeof(oprnd_list) == 16);

// Memory classes (tag bits 0-3).
enum {
    MC_NOT_USE = 0,
    MC_LOCAL = 1,
    MC_ARGUMENT = 2,
    MC_POS_LITERAL = 3,
    MC_NEG_LITERAL = 4,
    MC_IdxLITERAL = 5,
    MC_IdxLITERAL_NEW = 6,
    MC_RETURN = 9,
    MC_STACKTOP = 12,
};

// Types (tag bits 4-7).
enum {
    TP_NOTYPE = 0,
    TP_INT = 1,
    TP_OBJECT = 2,
    TP_LONG = 3,
    TP_DOUBLE = 4,
    TP_FLOAT = 5,
    TP_EADDRESS = 6,
    TP_SADDRESS = 7,
    TP_FIXEDPOINT = 8,
};

#define DU_TAG_DEDICATED 0x1000u
// The operand's chain word is one reference (block in the low 16 bits, index in the high).
#define DU_TAG_SINGLE_CHAIN 0x0800u
// A value passed as a memory operand between neighbouring quadruples (on the defining
// destination and on the consuming source).
#define DU_TAG_SHARED_MEMOP 0x2000u
#define DU_DATA_NONE 0xFFFFu
// Operands name a local by a 16-bit number below DU_DATA_NONE: a method has at most
// JIT_LOCALS_ROOM locals, the operand-stack words that become locals and every local a pass adds
// included.
constexpr uint32_t JIT_LOCALS_ROOM = DU_DATA_NONE;
// Whether the method can have the `count` locals that `what` needs: past JIT_LOCALS_ROOM the
// history gives the attempt's reason, "too many locals (more than 65535) for <what>", and the
// caller fails the attempt.
bool jit_locals_fit(MinfoT *minfo, uint32_t count, const char *what);
// The method's count of locals when `what` needs `count` of them, checked by jit_locals_fit: past
// the room the attempt fails through the compile loop's exit point instead. Every pass that adds
// locals sets the count by it (or by jit_locals_fit where it can fail by its return).
uint16_t jit_local_count(MinfoT *minfo, uint32_t count, const char *what);
// The method's operand-stack depth (minfo->maxstack, 16 bits too) when `what` needs `depth`
// words: past JIT_STACK_ROOM the history says "operand stack too deep (more than 65535) for
// <what>" and the attempt fails through the compile loop's exit point, as for the locals. Every
// pass that deepens the stack sets the depth by it.
constexpr uint32_t JIT_STACK_ROOM = 0xFFFF;
uint16_t jit_stack_depth(MinfoT *minfo, uint32_t depth, const char *what);
// The first local that a quadruple of the method names (a word of a two-word value included) at
// or past the method's count of locals, or -1 when there is none.
int32_t jit_local_past_count(const MinfoT *minfo);

#define Get_memclass_dunit(du) ((unsigned)((du)->unit.tag & 0xFu))
#define Get_type_dunit(du) ((unsigned)(((du)->unit.tag >> 4) & 0xFu))
#define data_dunit(du) ((du)->unit.d.data)
#define Is_MC_RAWIMMEDIATE_dunit(du) (Get_memclass_dunit(du) == MC_POS_LITERAL || Get_memclass_dunit(du) == MC_NEG_LITERAL)
#define Is_MC_IDXIMMEDIATE_dunit(du) (Get_memclass_dunit(du) == MC_IdxLITERAL || Get_memclass_dunit(du) == MC_IdxLITERAL_NEW)
#define Is_MC_STACKTOP_dunit(du) (Get_memclass_dunit(du) == MC_STACKTOP)
// An argument's number across both register classes: its word position.
#define Get_Unified_Arg_Num(du) ((du)->unit.d.data_pair.second)

// ---------------------------------------------------------------------------------------
// The quadruple (the `quadruple` view of a code attribute's body)

typedef struct Quadruple {
    uint16_t tag_opc;
    uint16_t tag_opc2;
    union {
        uint32_t imm32;
        void *ptr;
    } imm;
    data_unit destination;
    union {
        struct {
            data_unit first;
            data_unit second;
        } s;
        oprnd_list *op_list;
    } source;
    MethodBlock *mb;
    uint8_t int_occupied_color;
    uint8_t fp_occupied_color;
} Quadruple;

static_assert(offsetof(Quadruple, imm) == 4 && offsetof(Quadruple, destination) == 8 &&
              offsetof(Quadruple, source) == 20 && offsetof(Quadruple, source.s.second) == 32 &&
              offsetof(Quadruple, mb) == 44 && offsetof(Quadruple, int_occupied_color) == 48 &&
              sizeof(Quadruple) == 52);

// tag_opc
#define TAG_OPC_SHAPE 0x0003u
#define UD_NOOPRND 0u
#define UD_SINGLEOPRND 1u
#define UD_DOUBLEOPRND 2u
#define UD_MULTIPLEOPRND 3u
#define TAG_OPC_EXCEPTION_FREE 0xF000u
// tag_opc2
#define TAG_OPC2_NULLCHECK 0x0001u
#define TAG_OPC2_FINAL_INTEGER 0x0004u
#define TAG_OPC2_IMM_OPERAND 0x0008u
#define TAG_OPC2_LAST_CALL 0x0020u        // the last call of its block
#define TAG_OPC2_PRESET 0x0080u
#define TAG_OPC2_PRECEDING_LENGTH 0x0100u
// An int operation absorbed by the memory operand of a later access; on an element access: its
// index is such an add or subtract of a constant, folded into the displacement.
#define TAG_OPC2_ABSORBED 0x0200u
#define TAG_OPC2_NOT_ESCAPED 0x0400u
// On a bound instance call: its receiver, and all the receiver reaches, escape neither through
// the callee nor before the call (the escape analysis). On a monitor: TAG2_SYNC_THREAD_LOCAL.
#define TAG_OPC2_ARGS_STAY 0x0800u

#define QUAD(ca) ((ca)->q.quadruple)
#define Get_UD_SHAPE(ca) (QUAD(ca).tag_opc & TAG_OPC_SHAPE)
#define Get_UD_NOOPRND(ca) (Get_UD_SHAPE(ca) == UD_NOOPRND)
#define Get_UD_SINGLEOPRND(ca) (Get_UD_SHAPE(ca) == UD_SINGLEOPRND)
#define Get_UD_DOUBLEOPRND(ca) (Get_UD_SHAPE(ca) == UD_DOUBLEOPRND)
#define Get_UD_MULTIPLEOPRND(ca) (Get_UD_SHAPE(ca) == UD_MULTIPLEOPRND)
#define Get_ALL_EXCEPTION_FREE(ca) ((QUAD(ca).tag_opc & TAG_OPC_EXCEPTION_FREE) == TAG_OPC_EXCEPTION_FREE)
#define Get_NOT_ESCAPED(ca) ((QUAD(ca).tag_opc2 & TAG_OPC2_NOT_ESCAPED) != 0)
#define dest_cattr(ca) (&QUAD(ca).destination)
#define src1_cattr(ca) (&QUAD(ca).source.s.first)
#define src2_cattr(ca) (&QUAD(ca).source.s.second)
#define oplist_cattr(ca) (QUAD(ca).source.op_list)
#define GET_DEST(ca) (QUAD(ca).destination.unit.d.data)
#define GET_SRC1(ca) (QUAD(ca).source.s.first.unit.d.data)
#define GET_SRC2(ca) (QUAD(ca).source.s.second.unit.d.data)
#define GET_MEMCLASS_DEST(ca) Get_memclass_dunit(dest_cattr(ca))
#define GET_MEMCLASS_SRC1(ca) Get_memclass_dunit(src1_cattr(ca))
#define GET_MEMCLASS_SRC2(ca) Get_memclass_dunit(src2_cattr(ca))
#define IS_MC_RETURN_DEST(ca) (GET_MEMCLASS_DEST(ca) == MC_RETURN)
#define IS_MC_STACKTOP_DEST(ca) (GET_MEMCLASS_DEST(ca) == MC_STACKTOP)

// ---------------------------------------------------------------------------------------
// Opcode properties

typedef uint32_t OPC_INFO_QUADRUPLE;
#define N_OPC_QUADRUPLE 212
extern OPC_INFO_QUADRUPLE opc_info_quadruple[N_OPC_QUADRUPLE];
extern const char *OPC_names[N_OPC_QUADRUPLE];

#define OPCQ_COPY 0x1u
#define OPCQ_VALUE_TRANSFER 0x2u
#define OPCQ_SIDE_EFFECT 0x8u
#define OPCQ_LEAVES_METHOD 0x10u
#define OPCQ_CONTROL_TRANSFER 0x20u
#define OPCQ_ARGCOPY 0x40u
#define OPCQ_DEREFERENCE 0x80u
#define OPCQ_INVOKE 0x400u
#define OPCQ_GETFIELD 0x800u
#define OPCQ_PUTFIELD 0x1000u
#define OPCQ_GETSTATIC 0x2000u
#define OPCQ_PUTSTATIC 0x4000u
#define OPCQ_XLOCALCOPY 0x10000u
#define OPCQ_ARRAY_LOAD 0x20000u
#define OPCQ_ARRAY_STORE 0x40000u
#define OPCQ_INT_XLOCALCOPY 0x400000u
#define IS_QUADRUPLE_SIMPLE_COPY(opc) ((opc_info_quadruple[opc] & OPCQ_COPY) != 0)
#define IS_QUADRUPLE_INVOKE(opc) ((opc_info_quadruple[opc] & OPCQ_INVOKE) != 0)
#define IS_QUADRUPLE_ARGCOPY(opc) ((opc_info_quadruple[opc] & OPCQ_ARGCOPY) != 0)
#define IS_QUADRUPLE_GETFIELD(opc) ((opc_info_quadruple[opc] & OPCQ_GETFIELD) != 0)
#define IS_QUADRUPLE_GETSTATIC(opc) ((opc_info_quadruple[opc] & OPCQ_GETSTATIC) != 0)
#define IS_QUADRUPLE_XLOCALCOPY(opc) ((opc_info_quadruple[opc] & OPCQ_XLOCALCOPY) != 0)

enum {
    OPC_TYPE_I = 1,
    OPC_TYPE_A = 2,
    OPC_TYPE_L = 3,
    OPC_TYPE_D = 4,
    OPC_TYPE_F = 5,
    OPC_TYPE_E = 6,
    OPC_TYPE_S = 7,
    OPC_TYPE_FIXEDPOINT = 8,
};

typedef struct _OPC_TABLE {
    uint8_t xmove;
    uint8_t xgetfield;
    uint8_t xputfield;
    uint8_t xgetstatic;
    uint8_t xputstatic;
    uint8_t xconst;
    uint8_t xaload;
    uint8_t xastore;
    uint16_t xqtype;
    uint8_t two_word;
    uint8_t padding1;
    uint32_t padding2;
} OPC_TABLE_TYPE;
static_assert(sizeof(OPC_TABLE_TYPE) == 16 && offsetof(OPC_TABLE_TYPE, xqtype) == 8);

#define N_OPC_TABLE_TYPE 9
extern OPC_TABLE_TYPE opc_table_type[N_OPC_TABLE_TYPE];

// Fills opc_info_quadruple and opc_table_type (start-up, before any compilation).
void jit_quadruple_initialize(void);

// ---------------------------------------------------------------------------------------
// Operand lists and quad-variable numbering

// Appends an operand (tag `type`, data the low 16 bits of `_varidx`) to the source list of
// `cattr`; 1 after "not enough memory for making quadruple\n" when the pool is exhausted.
JIT_Result_type Set_OPRAND(unsigned short type, int _varidx, CattrT cattr, MinfoT *minfo);
JIT_Result_type Set_OPRAND_WITH_COLOR(unsigned short type, int _varidx, uint8_t color, bool_t is_dedicated,
                                      CattrT cattr, MinfoT *minfo);
JIT_Result_type Set_OPRAND_ARG(unsigned short type, unsigned char varidx_u, unsigned char varidx_s,
                               uint8_t color, bool_t is_dedicated, CattrT cattr, MinfoT *minfo);

// Widened number of floating-point stack register `index` (each double-width register before
// it owns two numbers); -1 for -1.
int double_index(MinfoT *minfo, const int8_t *double_vector, int index);
// The same without the bounds checks (a block's maximal index).
int double_index_BB(MinfoT *minfo, const int8_t *double_vector, int index);

// ---------------------------------------------------------------------------------------
// Generation

// Turns every reachable block from the operand-stack form into quadruples; 1 on failure.
JIT_Result_type generate_quadruple(MinfoT *minfo);
// The method an invocation quadruple calls (a super call: the method of its slot in the
// superclass of the class of the method holding the call), or null when it is unresolved.
MethodBlock *invoked_method(MinfoT *m, const struct bbattribute *bb, CattrT ca);
// Expansion of an invocation of a trivial method into the reserved attributes after it; the
// number of attributes filled (0: not expanded).
int trivGenerateQuadruple(MinfoT *minfo, CattrT cattr, struct bbattribute *BB, int new_nlocals,
                          unsigned short n_expand_locals_by_arg);

// Turns `cattr` into a removed instruction (OPC_OTHER, no operation, removed bit).
void remove_quadruple(CattrT cattr);
// A hook of the code generator of the target (jit/pfm/ia32), its rule of memory operands: marks
// (DU_TAG_SHARED_MEMOP) the candidates of a method that no quadruple pass marked: a long, float
// or double field, static or array element loaded into an operand-stack local and popped by the
// next quadruple of the block that reads it (only moves into other stack locals between them),
// where that consumer may take it from memory (a floating one: the second operand of an add,
// subtract, multiply or divide, from a load that cannot fault).
void memop_mark_candidates(MinfoT *minfo);

// A hook of the code generator of the target (defined in the platform tree), asked by the
// register-allocation analyses: 1 when the code of the quadruple in this slot of a block's
// table calls out (allocation, invocation, class initialization, the floating operations done
// by helpers).
int NeedCall(CattrT *cattr);

// ---------------------------------------------------------------------------------------
// Operand records of the code generator

typedef char OPTYPE;
typedef char DATATYPE;
typedef int8_t regT;

#define OPTYPE_VACANT 0
#define OPTYPE_LOCAL 'L'
#define OPTYPE_STACK 'S'
#define OPTYPE_RAWIMMEDIATE 'C'
#define OPTYPE_ADDRIMMEDIATE 'A'
#define OPTYPE_MEMIMMEDIATE 'X'
#define OPTYPE_NEWIMMEDIATE 'Y'
#define DATA_INT 'I'
#define DATA_FLOAT 'F'
#define DATA_DOUBLE 'D'

typedef struct OPINFO {
    OPTYPE otype;
    DATATYPE dtype;
    uint16_t uoffset;
    union {
        intptr_t offset;
        struct {
            regT reg1;
            regT reg2;
        } regs;
        cp_item_type *cp_item;
    } data;
    data_unit *dunit;
} OPINFO;
static_assert(sizeof(OPINFO) == 12 && offsetof(OPINFO, data) == 4 && offsetof(OPINFO, dunit) == 8);

// A memory operand that an instruction uses in place of a register: a value folded from the
// instruction that loads it, or a local in its frame slot.
typedef struct memop_regs {
    int breg;            // base register number (ESP for a local)
    int ireg;            // index register number (0 none); a long in registers: its high word's
    int scale;           // index scale (0 none)
    int offset;          // displacement of the (low) word
    int size;            // 1, 2, 4 or 8 bytes
    int mem_class;       // memory class for the scheduler; bit 0x1 a write
    int breg_ofs_high;   // displacement of an 8-byte operand's high word
    char opm_type;       // 'M' in memory, 'R' in registers, 'I' immediate
    char signed_value;   // a 1- or 2-byte value is sign-extended
    uint16_t tag;        // the operand's data-unit tag
    union {
        struct {
            CattrT cattr;    // the defining quadruple
            OPINFO src1op;   // its address operands
            OPINFO src2op;
        } m;
        struct {
            OPINFO operand_low;
            OPINFO operand_high;
            char opm_type_high;
        } l;
    } u;
} MEMOP_REGS;

#define is_op_vacant(op) ((op)->otype == OPTYPE_VACANT)
#define is_op_local(op) ((op)->otype == OPTYPE_LOCAL)
#define is_op_stack(op) ((op)->otype == OPTYPE_STACK)
#define is_op_rawimmediate(op) ((op)->otype == OPTYPE_RAWIMMEDIATE)

void set_ioperand(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *operand, data_unit *dunit);
void set_3ioperands(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *dst_op, OPINFO *src1_op,
                    OPINFO *src2_op);
void set_loperand(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *operand1, OPINFO *operand2,
                  data_unit *dunit);
void set_3loperands(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *dst_opl, OPINFO *dst_oph,
                    OPINFO *src1_opl, OPINFO *src1_oph, OPINFO *src2_opl, OPINFO *src2_oph);
void set_foperand(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *operand, data_unit *dunit);
void set_3foperands(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *dst_op, OPINFO *src1_op,
                    OPINFO *src2_op);
void set_operand_list(struct instgenattribute *inst_attr, CattrT *cattr, OPINFO *opilist, int n_list);

// The code generator's answer whether the value of `operand` (a source of `cattr`) is taken
// from an earlier instruction of the block being emitted: that instruction's slot, or null.
CattrT *memop_is_used(struct instgenattribute *inst_attr, OPINFO *operand, CattrT *cattr);

// ---------------------------------------------------------------------------------------
// IR consistency checks (the debug build runs them; a broken invariant is an assertion)

void jit_verify_methodinfo(MinfoT *minfo);
void jit_verify_bb_table(MinfoT *minfo);
void jit_verify_bb_head(MinfoT *minfo);
void jit_verify_bb_tail(MinfoT *minfo);
void jit_verify_bbattr_within_loop(MinfoT *minfo, struct bbattribute *bb);
void jit_verify_bbattr_within_invalid_loop(MinfoT *minfo, struct bbattribute *bb);
void jit_verify_jmp_table(MinfoT *minfo);
void jit_verify_codeattr(MinfoT *minfo, struct bbattribute *bb);
void jit_verify_ncode(MinfoT *minfo);
void jit_verify_lvar_access(MinfoT *minfo);
void jit_verify_quadruple(MinfoT *minfo);
// Every argument copy stands in the run of copies right in front of its invocation.
void jit_verify_argument_runs(MinfoT *minfo);
void jit_verify_loop_pre_entry(MinfoT *minfo, FILE *fp);

// ---------------------------------------------------------------------------------------
// Dump

// One line for `cattr`: "<OPCODE>[.<kind>][/<idx1>] <dest> <- <sources>  ef=<exception-free bits>".
// `results`: which analysis results the quadruple carries beyond its colours: DUMP_LIVE the
// last-use and call-dominance marks (and, in a block dump, the live sets and join colours),
// DUMP_NEXT_USE the next-use distances and the locals kept across calls.
#define DUMP_NEXT_USE 0x1u
#define DUMP_LIVE 0x2u
void jit_dump_quadruple(FILE *fp, CattrT cattr, unsigned results = 0);
// The checks that fit the IR after `stage` (the debug build's stage verifier).
void jit_verify_after_stage(MinfoT *minfo, const jit_stage *stage);
