// Prequad lowering: the last step of the operand-stack register assignment. dup2copy rewrites
// every block from stack form into prequad form: shuffles become stack-register moves,
// invocations get their argument copies and checks, field and array accesses their null,
// bound and store checks, divisions are split, the method entry receives its arguments and
// small allocations may be split from their zeroing.
#pragma once

#include "jit_bytecode.h"

// The output array of one block while it is being lowered.
typedef struct Margin_struct {
    CattrT *original_cattr;     // the block's attribute array on entry
    uintptr_t original_ncode;   // its attribute count on entry
    CattrT *new_cattr;          // the array receiving the output (the input array while in place)
    uintptr_t new_ncode;        // capacity assumed for new_cattr
    int first_time;             // 1 while the output goes into the block's own array
    unsigned int *cattr_count;  // the driver's counter of consumed input attributes
} Margin_struct;

// Lowers every block of the method; FALSE when done, TRUE when a lowering failed (its message
// is on the standard error stream and the method is not compiled at this level).
JIT_Result_type dup2copy(MinfoT *minfo);

// The code-attribute pool: n > 0 hands out n consecutive records, n == 0 forgets the pool,
// n < 0 starts a fresh pool with chunks of -n records (result null).
CattrT alloc_codeattr(MinfoT *minfo, int n);

// The wide shuffle expansions (DUP_X2, DUP2_X1, DUP2_X2): FALSE when expanded at *p_dest_cattr
// (which then designates the last move), TRUE after writing their message.
bool_t dup1x2_generate_cattr(MinfoT *minfo, CattrT *cattr, CattrT **p_dest_cattr, int int_in, int int_out,
                             int fp_in, Margin_struct *p_margin);
bool_t dup2x1_generate_cattr(MinfoT *minfo, CattrT *cattr, CattrT **p_dest_cattr, int int_in, int fp_in,
                             Margin_struct *p_margin);
bool_t dup2x2_generate_cattr(MinfoT *minfo, CattrT *cattr, CattrT **p_dest_cattr, int int_in, int fp_in,
                             Margin_struct *p_margin);

// Separate initialisation of small allocations.
int newarray_separate_initialize_ok(CattrT *cattr, int32_t *element_num, MinfoT *minfo);
int new_separate_initialize_ok(CattrT *cattr, ClassClass *classdscr, int *field_num, MinfoT *minfo);
void create_initialization_putfield(MinfoT *minfo, BBattrT *bbattr, CattrT **dest_cattr, CattrT *cattr,
                                   int object_stack, ClassClass *classdscr, int field_num);
void create_initialization_xastore(MinfoT *minfo, BBattrT *bbattr, CattrT **dest_cattr, CattrT *cattr,
                                   int object_stack, int element_num);

// Number of records (0 to 3) that the later in-place expansion of the trivial callee of the
// invocation at *cattr needs.
int trivCountMargin(MinfoT *minfo, CattrT *cattr, BBattrT *BB);

// The lowering's names of the argument receipts.
enum {
    OPC_IARGRECV = OPC_IPARAM, OPC_FARGRECV = OPC_FPARAM, OPC_LARGRECV = OPC_LPARAM, OPC_DARGRECV = OPC_DPARAM,
    OPC_AARGRECV = OPC_APARAM
};

// Shuffle kind words and their moves, as the expansions select them (also read by tests).
// A register is a base (the attribute's int_in, int_out or fp_in) plus an offset.
enum { SHUF_INT_IN = 0, SHUF_INT_OUT = 1, SHUF_FP_IN = 2 };
typedef struct shuffle_move {
    uint8_t opc;
    int8_t dst_base, dst_off;
    int8_t src_base, src_off;
} shuffle_move;
#define SHUFFLE_MAX_MOVES 8
typedef struct shuffle_case {
    uint32_t word;
    uint8_t n_moves;
    shuffle_move moves[SHUFFLE_MAX_MOVES];
} shuffle_case;

// The accepted words of DUP_X2 (opcode OPC_DUP_X2), DUP2_X1 and DUP2_X2 with their moves;
// null when `opc` is not one of them.
const shuffle_case *shuffle_cases(int opc, int *n_cases);
