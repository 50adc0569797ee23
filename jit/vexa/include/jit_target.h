// What the processor-neutral part of the compiler (jit/vexa) asks of the code generator of its
// target processor (jit/pfm/<target>): the only entry points into the platform tree that the
// neutral tree sees. The platform tree defines them; its own headers include this one.
// (`NeedCall`, the register-allocation analyses' question, is declared in jit_quad.h.)
#pragma once

#include <cstddef>
#include <cstdint>

// The emission state of the method being compiled belongs to the code generator; the neutral
// tree holds it by pointer only.
struct instgenattribute;
struct methodinformation;
typedef struct instgenattribute INSTATTR;
typedef unsigned char *CODEPTR;

// Emits the machine code of a method whose quadruples are final (size pass, write pass and
// finish); answers JIT_SUCCESS_RETURN or JIT_FAIL_RETURN. The pipeline driver's code-emission
// stage.
int JITGenNativeCode_state(struct methodinformation *minfo);
// The method record the emission state `ia` was made for.
struct methodinformation *gen_method_info(INSTATTR *ia);

// Work memory of the method being compiled, from its method pool (never freed piece by piece).
// Memory that cannot be had gives the compilation up ("out of work memory (report)" in the
// compile history): the answer is never null.
void *cg_wmem_alloc(INSTATTR *inst_attr, size_t size, int report = 3);

// Leaves the compilation (the method stays interpreted) when code generation meets a case whose
// code is not built; tests may replace it.
extern void (*gen_give_up)(INSTATTR *ia, const char *what);
// Leaves a one-pass emission whose code would pass its estimate (`needed` bytes at least): the
// method is compiled again with a size pass that measures it; tests may replace it.
extern void (*gen_measure_again)(INSTATTR *ia, uint32_t needed);

// Records in the write pass that the code from `cp` on belongs to bytecode position `bcpos`
// of the innermost Java frame (call sites before the call, exception sites before the
// instruction that may throw, out-of-line stubs at their start).
void register_bytecode_position(INSTATTR *inst_attr, int32_t bcpos, CODEPTR cp);

// Before `n` bytes are written at `at`: in the write pass a write that would pass the end of the
// method's code memory leaves the emission instead (gen_measure_again in one pass, gen_give_up
// when the size pass counted short).
void gen_code_room(INSTATTR *ia, CODEPTR at, uint32_t n);

// The moves of the register manager between its registers, locals and immediates (integer
// registers are register-manager indices 0..6, x87 registers the register manager's numbers;
// an x87 register being loaded is already counted in hw_fp_stack_top and is the top).
void gen_move_ireg_local(INSTATTR *ia, int treg, int vindex, int is_long, int is_low_word);
void gen_move_local_ireg(INSTATTR *ia, int vindex, int sreg, int is_long, int is_low_word);
void gen_move_ireg_rawimmediate(INSTATTR *ia, int treg, int32_t immval);
void gen_move_ireg_memimmediate(INSTATTR *ia, int treg, const void *cpaddr);
void gen_move_ireg_ireg(INSTATTR *ia, int reg1, int reg2);
void gen_swap_ireg_ireg(INSTATTR *ia, int reg1, int reg2);
void gen_move_freg_local(INSTATTR *ia, int treg, int vindex, int is_double);
void gen_move_local_freg_p(INSTATTR *ia, int vindex, int sreg, int is_double, int pop);
int gen_move_fr_imm(INSTATTR *ia, int treg, int val);
int gen_xchg_fr_fr(INSTATTR *ia, int reg1, int reg2);
int gen_pop_fr(INSTATTR *ia);

// Copies the 32-bit local `from` into the frame slot of local `to` (numbers after local
// shrinking); `to` < 0 counts the longest form of the copy without naming a slot (size pass).
void gen_copy_local_slot(INSTATTR *ia, int from, int to);
