// List scheduler of IA-32 instructions: a window of eight stages (issue groups) of two
// or three slots into which the scheduling-aware emitters place one instruction at a
// time; stages are written to the code buffer in order.
#pragma once

#include "gen_instattr.h"

enum {
    CS_MAX_STAGE = 8,
    CS_MAX_SLOT = 3,
    CS_POOL_SIZE = 25,
    CS_CODE_BUF = 32,
};

// Pairing classes (low half of required_ALU) and the decoder class (high half).
enum : int32_t {
    i386_PIPE_NP = 0,
    i386_PIPE_UV = 1,
    i386_PIPE_PU = 2,
    i386_PIPE_PV = 3,
    i386_SIMPLE_DECODE = 0x10000,
};

// Resource bits beyond the integer registers.
enum : int32_t {
    CS_RES_FLAGS = 0x100,
    CS_RES_X87 = 0x200,
};

// Memory class word (op_attrib).
enum : int32_t {
    Mem_Write_OP = 0x1,
    MEM_FRAME = 0x02,
    MEM_REGION4 = 0x04,
    MEM_FIELD = 0x08,
    MEM_ARRAY = 0x10,
    MEM_NOCONFLICT = 0x20,
    MEM_CLASS_MASK = 0x3E,
    MEM_LOCALVAR = 0x40,
    MEM_NO_FREE_REG = 0x80,
    NO_MEM_OP = 0x100,
    MEM_IN_TRY = 0x200000,
    MEM_CAN_TRAP = 0x400000,
    OP_KEEP_ORDER = 0x10000000,
};

struct inst_buf {
    int32_t read_data_reg_attrib;
    int32_t read_addr_reg_attrib;
    int32_t write_reg_attrib;
    int32_t required_ALU;
    int32_t n_post_hazard;
    int32_t op_attrib;
    int32_t mem_id;
    intptr_t mem_offset;
    int32_t code_len;
    unsigned char code_buf[CS_CODE_BUF];
    intptr_t patch_offset;                 // -1 or the old address of a patch field
    intptr_t inlined_method_frame;         // -1 or a struct cp2imf*
    void* notify_param;
    intptr_t stack_top_change;             // -1 or a struct sp_table*
};

struct cs_struct {
    int start_index;
    int n_entry;
    int32_t reserve_regs[CS_MAX_STAGE];
    CODEPTR native_code;
    inst_buf* cs_buf[CS_MAX_STAGE][CS_MAX_SLOT];
    inst_buf inst_pool[CS_POOL_SIZE];
    inst_buf* input_buf_ptr;
    int used_alu[CS_MAX_STAGE];
    int n_used_slot[CS_MAX_STAGE];
};

inline bool is_Used_OP(const inst_buf* b) { return b->op_attrib != 0; }

int cs_method_initialize(INSTATTR* inst_attr);
void cs_method_finalize(INSTATTR* inst_attr);
void cs_bb_initialize(INSTATTR* inst_attr, CODEPTR native_code_address);
CODEPTR cs_bb_finalize(INSTATTR* inst_attr);
int insert_inst(INSTATTR* inst_attr);
// The code position behind the instructions waiting in an open window (the code pointer
// when the scope is closed).
CODEPTR cs_code_end(const INSTATTR* inst_attr);

// Services the write-out calls for buffered instructions that carry a registration.
void patch_cmp_jmp_code(INSTATTR* inst_attr, intptr_t key, CODEPTR end);
void fix_sp_table_after_cs(INSTATTR* inst_attr, struct sp_table* entry, CODEPTR cp);
void fix_cp2imf_after_cs(INSTATTR* inst_attr, struct cp2imf* node, CODEPTR cp_after_cs);
