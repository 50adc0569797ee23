// Frames and calls of compiled methods: calling convention, interpreter glue, prolog,
// returns, and calls of helpers and methods (see gen_frame.cpp for the layout).
#pragma once

#include <cstring>

#include "gen_instattr.h"
#include "jit_target.h"
#include "jit_vm.h"

// Register bits of the integer argument registers (EAX, EDX, ECX), set by init_regcall.
extern uint8_t bit_int_regpass;
int init_regcall(void);

// The register (EAX, EDX, ECX) of each argument word of a method with this signature, 0 for
// words passed in memory only; answers the number of words (the receiver counts).
int jit_regcall_args(const char *signature, bool_t has_receiver, uint8_t *regs, int max_words);

// Swaps the two words of every long and double argument of mb in `words` (argument words in
// order, the receiver first): between the interpreter's order and that of compiled code.
void jit_swap_wide_words(MethodBlock *mb, uint32_t *words);

// The glue for calls from the interpreter (padded to `size` when size > 0); its length.
int gen_glue4interpreter(INSTATTR *ia, int size);
// The 10-byte header between the glue and the entry.
void gen_method_pre_header(INSTATTR *ia, struct methodinformation *minfo, int glue_size);
// Pads so that the entry (glue_size + 10 bytes on) starts at a 16-byte boundary.
void adjust_method_entry_point(INSTATTR *ia, MethodBlock *mb, int glue_size);
// Where the interpreter enters the method whose compiled entry is `entry` (its glue; the
// entry itself for code without glue).
// The header in front of the entry: nopl [eax + distance] ; nopl [eax] (the distance back to the
// glue); read as three words, since every call from the interpreter comes here.
#define GLUE_HEADER_SIZE 10
static inline void *jit_interpreter_entry(void *entry)
{
    const uint8_t *e = static_cast<const uint8_t *>(entry);
    const uint8_t *h = e - GLUE_HEADER_SIZE;
    uint32_t first, distance, last;
    memcpy(&first, h, 4);
    memcpy(&distance, h + 3, 4);
    memcpy(&last, h + 6, 4);
    if (((first & 0x00FFFFFFu) ^ 0x00801F0Fu) | ((last >> 8) ^ 0x00001F0Fu))
        return entry;   // code without glue: entered directly
    if (distance - GLUE_HEADER_SIZE > 4096 - GLUE_HEADER_SIZE)
        return entry;
    return const_cast<uint8_t *>(e - distance);
}

void init_use_regs(INSTATTR *ia);
// After the write pass: every callee-saved register its code changes is one the prolog saves.
bool saved_regs_cover_uses(INSTATTR *ia);
// At a block's start: the register-search state of md (search_reg_flag off for a block whose
// every path reaches a call outside loops and no throw, otherwise on; search_reg_pos 0).
void init_search_reg(INSTATTR *ia);
int n_this_callee_saved_regs(INSTATTR *ia);
int getFrameSizeWithoutLocals(INSTATTR *ia);
// ESP-relative displacement of the frame word that keeps the caller's x87 control word (a
// method whose status has SAVES_CONTROL_WORD).
int32_t caller_control_word_disp(INSTATTR *ia);

// current_sp_offset 0, the glue (its size stored at *glue_size when that is 0), the header,
// the frame with the callee-saved registers of md saved_regs, the registration record of a
// method with handlers (md exc_stub_slot: where the dispatch stub's address goes) and the
// locals.
void gen_method_prolog(INSTATTR *ia, int *glue_size);

// Epilog and return: nothing / EAX from `reg` / EDX:EAX from the pair / st(0).
void gen_method_return(INSTATTR *ia);
void gen_method_ireturn(INSTATTR *ia, int reg);
// Moves a register pair into EDX:EAX (low word to EAX), exchanging when the two are crossed.
void gen_move_pair_to_edx_eax(INSTATTR *ia, int reg_lo, int reg_hi);
void gen_method_lreturn(INSTATTR *ia, int reg_lo, int reg_hi);
void gen_method_freturn(INSTATTR *ia);

// A call of run-time helper `helper` whose arguments are in registers.
void _gen_rt_regarg_call(INSTATTR *ia, int helper, int jit_last_frame_flag);
// The call of a method through its method block's current entry (compiled code, or its gate
// while it has none); the arguments are in their slots already.
void gen_call_method_entry(INSTATTR *ia, MethodBlock *callee);
// A virtual call of `callee` (its method-table slot) on the receiver in argument word 0, the
// arguments in their slots already: the method block comes from the receiver's method table
// through `scratch` (EBX, EBP, ESI or EDI), the argument registers are loaded, the call goes
// through the block's entry. A null receiver raises NullPointerException.
void gen_invoke_virtual(INSTATTR *ia, MethodBlock *callee, int scratch);
// An interface call of `callee` (a method of an interface, or of a class) on the receiver in
// argument word 0: the run time finds the implementation in the receiver's class (null
// receiver, missing interface and missing implementation raise their exceptions), then the
// call goes as for gen_invoke_virtual.
void gen_invoke_interface(INSTATTR *ia, MethodBlock *callee, int scratch);
// Loads the register words of the arguments of `callee` from the slots just pushed.
void gen_load_argument_registers(INSTATTR *ia, MethodBlock *callee);
// ESI = the execution environment; stores `mode` into its execution-mode word.
void gen_change_execmode(INSTATTR *ia, int mode);

// ---------------------------------------------------------------------------------------
// What the frame walker reads: stack-pointer offsets and bytecode positions of the code

// Records (code offset of ccp, sp_offset) in the write pass; returns the entry.
struct sp_table* update_sp_offset_table(INSTATTR* inst_attr, int sp_offset);
// The scheduler placed the instruction that carries `entry`: its change holds from `cp` on.
void fix_sp_table_after_cs(INSTATTR* inst_attr, struct sp_table* entry, CODEPTR cp);
// After the write pass: the method's compressed stack-pointer offset table with its map of
// bytecode positions, in the code area, given to the compile record for the method's
// committed code (with the body's stack-pointer offset when the first block recorded it).
void create_sp_offset_info(INSTATTR* inst_attr, struct methodinformation* minfo, uint32_t length);

// The code of a native method: the interpreter glue (padded to `estimate`), the header and the
// glue that calls its JNI function. The bytes it may take for a method.
void gen_JNInativemethod_glue(INSTATTR *ia, int estimate);
int getNativeMethodGlueSize(MethodBlock *mb);

// Stores the try-region number of the block being emitted into the frame's try-region word
// (the registration record's last word), so that the frame's exception dispatch looks for
// catchers of that region (-1: none).
void gen_init_try_region(INSTATTR *ia);
// After the write pass of a method compiled with a transfer point: the point's run-time record
// (runtime_mmi_info, in the method's code area), kept in the compile record for installation.
// Nothing is recorded when the interpreter's locals at the point cannot be told apart.
void set_rmmi_info(INSTATTR *ia);

// At a handler's head: `target` takes the caught exception object (in EAX on entry).
void gen_load_exception_object(INSTATTR *ia, struct OPINFO *target);
