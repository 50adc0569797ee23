// A control-flow graph made straight from a method's bytecode, apart from the compiler's block
// table: blocks with successor and predecessor lists, return edges of subroutines, exception
// handlers and try regions, and the operand-stack depth at each block's entry. Also the
// constant-pool questions about single instructions.
#pragma once

#include <cstdint>

#include "jit_compile.h"
#include "jit_vm.h"

typedef int32_t bb_index_t;
typedef int32_t bc_index_t;
typedef int32_t cf_index_t;
typedef int32_t try_index_t;

// Block 0 is the pseudo entry (its successor is block 2), block 1 the pseudo exit (the successor
// of every return and athrow); blocks 2.. are the real blocks in bytecode order.
#define BC_BB_ENTRY 0
#define BC_BB_EXIT 1
#define BC_BB_FIRST 2

#define BC_BB_JSR_ENTRY 0x1u    // target of a jsr
#define BC_BB_ENDS_RET 0x2u
#define BC_BB_ENDS_JSR 0x4u
#define BC_BB_HANDLER 0x8u      // entry of an exception handler
#define BC_BB_OWN_SUCC 0x10u    // the successor list is a block of its own (a ret's return edges)
#define BC_BB_OWN_PRED 0x20u    // the predecessor list is a block of its own (it gained a return edge)

typedef struct bc_basicblock {
    bb_index_t id;
    bc_index_t start;           // first instruction, -1 for the pseudo blocks
    bc_index_t end;             // last byte, -1 for the pseudo blocks
    uint32_t flags;
    try_index_t try_id;         // -1 outside every try range
    uint16_t stackDepth;        // operand-stack words at entry
    bb_index_t *pred;
    int n_pred;
    bb_index_t *succ;
    int n_succ;
} bc_basicblock;

typedef struct bc_catchframe {
    cf_index_t id;              // index in the method's exception table
    bb_index_t start;           // block at start_pc
    bb_index_t end;             // last block of the range
    bb_index_t handler;         // block at handler_pc
    uint16_t catchType;
} bc_catchframe;

typedef struct bc_cfg {
    bc_basicblock *bb;
    bb_index_t n_bb;
    bc_catchframe *cf;
    cf_index_t n_cf;
    cf_index_t **try_region;    // per region, the catch frames covering it (last table entry first)
    uint16_t *size_try_region;
    try_index_t n_try_region;
} bc_cfg;

typedef struct bc_info {
    intfast_t n_invoke;
    intfast_t n_jsr;
    intfast_t n_sync;           // the caller's
    intfast_t n_loop;           // the caller's
    intfast_t n_new;
    intfast_t n_objload;
} bc_info;

// Operand-stack effect of each opcode in words; BC_DEPTH_BY_OPERANDS where the operands decide.
#define BC_DEPTH_BY_OPERANDS 127
extern const int8_t java_operand_stack_depth_change[256];

// 0: the graph is built; 1: malformed bytecode (or no work pool). out_info may be null.
int compute_bc_cfg(MethodBlock *mb, bc_cfg *out_cfg, bc_info *out_info);

// Releases everything compute_bc_cfg allocated, the lists that return edges of subroutines
// added included, and clears the record.
void free_bc_cfg(bc_cfg *cfg);

// One instruction of a block whose last byte is `end`, entered at operand-stack depth `depth`
// (at most `bound`): its length and stack effect; false for bytecode the walk cannot follow.
bool bc_instruction_step(MethodBlock *mb, bc_index_t pc, bc_index_t end, int depth, int bound, int *len,
                         int *effect);

// The real block whose start (start_or_end TRUE) or end offset is `index`.
bb_index_t find_basic_block_index(const bc_basicblock *bb_table, bb_index_t n_bb, bc_index_t index,
                                  bool_t start_or_end);

// What the instruction at `pc` names in the constant pool of `cb`; null when unresolved (the
// blocks) or malformed (the signatures).
MethodBlock *getMethodBlock(ClassClass *cb, const unsigned char *pc);
char *getMethodSignature(ClassClass *cb, const unsigned char *pc);
FieldBlock *getFieldBlock(ClassClass *cb, const unsigned char *pc);
char *getFieldSignature(ClassClass *cb, const unsigned char *pc);
ClassClass *getTypeBlock(ClassClass *cb, const unsigned char *pc);
char *getTypeSignature(ClassClass *cb, const unsigned char *pc);
