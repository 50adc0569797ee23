// Code-generation driver: the two emission passes of a method, the dispatch of each
// quadruple to its emitter, jumps between blocks and their back-patching.
#pragma once

#include "gen_instattr.h"
#include "jit_target.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_quad.h"
#include "jit_regmgr.h"

// One recorded jump whose destination is patched after the write pass.
struct bpatch {
    CODEPTR cp;              // write pass: the address just after the field to patch
    BBidxT destbb;           // destination block (n_bb + s: the linkage stub of block s)
    CODEPTR relative_base;   // size pass: code offset after the jump; write pass: base of the displacement
    short short_jmp;         // 1: 2-byte form in the write pass (decided between the passes)
    short linkage_code;      // 1: a loop back edge with its own reconciliation code
};

// Per-block link of a pending conditional branch.
struct bblink {
    REGINFO *reg_info;
    BBidxT target_bb;
    BBidxT src_bb;
    BpatchT *bpNext;
    BpatchT *bpNext1;
    int8_t sp_offset_initialized;
    int8_t x86c_dummy;
    int16_t initial_sp_offset;
    bool_t is_cha_patch_target_bb;
};

#define CATTR_BRANCH_INVERTED 0x80000000u

int JITGenNativeCode_core(INSTATTR *ia, MinfoT *mip, int pass, CODEPTR *codebuf, int *GlueSize4Interpreter);
int gen_rule_match(INSTATTR *ia, int32_t *dfs_list, int n_dfs, int fp_mode);
void gen_spset(INSTATTR *ia, CattrT cattr);
// The stack probe after a synchronized method's entry: test byte [esp - 0x800], 0.
void gen_low_stack_space_probe(INSTATTR *ia);

// Profiler notifications of method entry (op 0) and exit (op != 0) at the current position,
// when the profiler asks for them (bit 0 of jit_jvmpi_internal_flags); kind 0 is a method
// compiled as itself, 1 and 2 inlined ones (not defined).
enum { JVMPI_TYPE_INLINED_METHOD = 1, JVMPI_TYPE_PARTIAL_INLINED_METHOD = 2 };
void gen_jvmpi_hook(INSTATTR *ia, MethodBlock *mb, int type, int op);
void gen_jvmpi_normal_method_hook(INSTATTR *ia, MethodBlock *mb, int op);
void gen_jvmpi_inlined_method_hook(INSTATTR *ia, MethodBlock *mb, int type, int op);

int reverse_jump_cond(int cond);
int reverse_jump_cond_for_operand(int cond);
// Turns the branch ending curr_bb around so that it jumps past next_bb; answers the turned
// flag condition (`cond`, the flag condition the pass derived from the quadruple's own, inverted;
// the quadruple keeps the inverse of its own condition).
int reverse_jump(INSTATTR *ia, int cond, int curr_bb, int next_bb);
void gen_jmp_and_patch(INSTATTR *ia, int cond, int target_bb, int curr_bb, int next_bb, int end_of_bb);
// A second jump of the conditional branch that ends block curr_bb (a long compare tests two
// words), to the linkage code that the branch's first jump (gen_jmp_and_patch) created, from
// the same register state.
void gen_jmp_to_block_linkage(INSTATTR *ia, int cond, int curr_bb);
// A switch's way into one of its targets, from the register state at its dispatch: the moves
// that bring the registers into the state the target expects and the jump to it. Answers
// whether code was emitted (false: the dispatch may enter the block itself).
bool gen_switch_target_entry(INSTATTR *ia, int target_bb, int curr_bb);
// A 32-bit field of a switch's dispatch that must receive the address of block `target_bb`
// when the blocks are placed: `end` is the address just after the field (the size pass: the
// code size there); `absolute`: an address slot, else a jump's displacement.
void gen_switch_and_patch(INSTATTR *ia, uintptr_t end, int target_bb, bool absolute);
// Whether methods are emitted in one pass into code memory sized by an estimate (the
// environment variable "LUMORA_ONEPASS_CODEGEN", read by the first emission of the process).
bool gen_onepass_codegen(void);
// Whether `bytes` more fit in the code memory of a one-pass emission (always in two passes);
// when they do not, the emission is left to be measured again (gen_measure_again).
bool gen_onepass_room(INSTATTR *ia, uint32_t bytes);
void gen_bb_linkage(INSTATTR *ia, int end_of_method);
void JITbackPatch0(INSTATTR *ia, BpatchT *bpBase);
void JITbackPatch(BpatchT *bpBase, BpatchT *bpNext, CODEPTR *bb2code);

// What the last JITGenNativeCode_state installed (also in the thread's compile record when
// there is one): code start, code end and the entry point.
struct gen_emitted_code {
    CODEPTR code_start;
    CODEPTR code_end;
    CODEPTR entry;
    CODEPTR body;
    int32_t init_spo;   // the body's stack-pointer offset, where handlers start
};
extern gen_emitted_code gen_last_emitted;
