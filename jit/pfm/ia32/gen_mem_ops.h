// Frame geometry of compiled methods and the elementary moves of the register manager
// between registers, locals, operand-stack slots and immediates.
#pragma once

#include "gen_instattr.h"
#include "jit_target.h"

enum Is64bit { acc32Bit = 0, acc64Bit = 1 };

// Memory classes of frame accesses.
enum : int32_t {
    MEMCLASS_LOCAL_READ = 0x42,
    MEMCLASS_LOCAL_WRITE = 0x43,
    MEMCLASS_STACK_READ = 0x02,
    MEMCLASS_STACK_WRITE = 0x03,
    MEMCLASS_CONST_READ = 0x08,
    MEMCLASS_IN_TRY = 0x200000,
};

// Entry offsets (relative to ESP at method entry) of a local and of an operand-stack slot.
int C_Style_local(INSTATTR *ia, int ofst, int data_size);
int C_Style_stack(INSTATTR *ia, int ofst, int data_size);
int squeezed_local_ofst(INSTATTR *ia, int ofst, int data_size);
void squeeze_local_variable_index(INSTATTR *ia);
// ESP displacement of a 32-bit local at the current stack-pointer offset.
int32_t local_disp(INSTATTR *ia, int vindex);

// Integer moves (registers are register-manager indices 0..6).
void gen_push_ireg(INSTATTR *ia, int reg);
void gen_pop_ireg(INSTATTR *ia, int reg);
void gen_move_stack_ireg(INSTATTR *ia, int vindex, int sreg, int is_long, int is_low_word);
void gen_move_stack_ival(INSTATTR *ia, int vindex, int32_t val);
void gen_move_stack_local(INSTATTR *ia, int vindex, struct OPINFO *soperand);

// x87 moves (registers are the register manager's x87 numbers; a register being loaded is
// already counted in hw_fp_stack_top and is the top).
void gen_move_fregi_local(INSTATTR *ia, int treg, int vindex, int is_double);
void gen_move_fregi_memimmediate(INSTATTR *ia, int treg, const void *cpaddr, int is_double);
void gen_move_freg_idximmediate(INSTATTR *ia, int treg, const void *cpaddr, int is_double);
// 0.0, 1.0 or the run-time constant table's third float.
void gen_move_freg_rawimmediate(INSTATTR *ia, int treg, int immval, int is_double);
// A constant of the method's data table (the 4 or 8 bytes at addr), placed after the code.
void gen_move_freg_genimmediate(INSTATTR *ia, int treg, const void *addr, int is_double);
void gen_move_local_freg(INSTATTR *ia, int vindex, int sreg, int is_double);
// Reload from the operand-stack slot at ESP, which is released.
void gen_move_freg_stack(INSTATTR *ia, int treg, int vindex, int is_double);
void gen_move_stack_freg0(INSTATTR *ia, int vindex, int sreg, int is_double, int pop);
void gen_move_stack_freg(INSTATTR *ia, int vindex, int sreg, int is_double);
void gen_spillin_freg_stack(INSTATTR *ia, int treg, int vindex, int is_double);
// (x87 registers move, are exchanged and leave a full stack through the x87 module, x87_stack.h,
// the one place that keeps the stack counters: values leave to their locals' frame slots.)
