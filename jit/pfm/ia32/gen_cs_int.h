// Scheduling-aware instruction layer: chooses the instruction form and sends the bytes
// either straight to the code buffer or, while the scheduling scope is open, through a
// scheduling record into the list scheduler.
#pragma once

#include "gen_instattr.h"
#include "jit_target.h"

typedef char OPTYPE;

int set_scheduling_info(INSTATTR* inst_attr, int len, int32_t read_data, int32_t read_addr, int32_t write_reg,
                        int32_t mem_class, intptr_t offset, int cycle, int32_t pipe);

// Register and constant operations.
int gen_move_gr_i4_5bytes(INSTATTR*, int reg, int32_t val);
int gen_move_gr_i4(INSTATTR*, int reg, int32_t val);
int gen_move_gr_gr(INSTATTR*, int treg, int sreg);
int gen_movesx_gr_gr(INSTATTR*, int treg, int sreg, int size);
int gen_lea_gr_mm(INSTATTR*, int treg, int breg, int ireg, int scale, int32_t offset);
int gen_cmp_gr_gr(INSTATTR*, int reg1, int reg2);
int gen_cmp_gr_i4(INSTATTR*, int reg, int32_t val);
int gen_test_gr_gr(INSTATTR*, int reg1, int reg2, int size);
int gen_test_gr_i4(INSTATTR*, int reg, int32_t val, int size);
int gen_arithmetic_gr_gr(INSTATTR*, int op, int reg_d, int reg_s);
int gen_arithmetic_gr_i4(INSTATTR*, int op, int reg, int32_t val);
int gen_arithmetic_gr_i4_for_cc(INSTATTR*, int op, int reg, int32_t val);
int gen_mul_gr_i4(INSTATTR*, int treg, int sreg, int32_t val);
int gen_mul_gr_gr(INSTATTR*, int treg, int sreg);
int gen_imul_gr(INSTATTR*, int sreg);
int gen_umul_gr(INSTATTR*, int sreg);
int gen_div_gr(INSTATTR*, int reg);
int gen_shift_gr_i4(INSTATTR*, int op, int reg, int32_t val);
int gen_shift_gr(INSTATTR*, int op, int reg);
int gen_shift8_gr_gr_i4(INSTATTR*, int op, int reg1, int reg2, int32_t val);
int gen_xchg_gr_gr(INSTATTR*, int reg1, int reg2);
int gen_neg_gr(INSTATTR*, int reg);
int gen_cdq(INSTATTR*);
int gen_cmove_gr_gr(INSTATTR*, int cond, int treg, int sreg);
int gen_setcc_gr(INSTATTR*, int reg, int cond, int size);
int gen_cmp_gr_gr_jmp_move_gr_gr(INSTATTR*, int creg1, int creg2, int cond, int mreg1, int mreg2);
int gen_cmp_gr_i4_jmp_move_gr_i4(INSTATTR*, int creg, int32_t cval, int cond, int mreg, int32_t mval);
int gen_jmp_schedule(INSTATTR*, int cond, CODEPTR target, int jmp_kind);

// Memory operations.
int gen_move_gr_mem(INSTATTR*, int treg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class);
int gen_move_mm_gr(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int sreg, int size, int32_t mem_class);
int gen_move_mm_i4(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int32_t val, int size, int32_t mem_class);
int gen_movesx_gr_xmm(INSTATTR*, int treg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class);
int gen_movezx_gr_xmm(INSTATTR*, int treg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class);
int gen_cmp_gr_xmm(INSTATTR*, int reg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class);
int gen_cmp_xmm_gr(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int reg, int size, int32_t mem_class);
int gen_cmp_mm_imm(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int32_t val, int size, int32_t mem_class);
int gen_arithmetic_gr_mm(INSTATTR*, int op, int treg, int breg, int ireg, int scale, int32_t offset, int32_t mem_class);
int gen_arithmetic_xmm_gr(INSTATTR*, int op, int breg, int ireg, int scale, int32_t offset, int sreg, int size, int32_t mem_class);
int gen_arithmetic_xmm_i4(INSTATTR*, int op, int breg, int ireg, int scale, int32_t offset, int32_t val, int size, int32_t mem_class);
int gen_arithmetic_mm_gr(INSTATTR*, int op, int breg, int ireg, int scale, int32_t offset, int sreg, int32_t mem_class);
int gen_arithmetic_mm_i4(INSTATTR*, int op, int breg, int ireg, int scale, int32_t offset, int32_t val, int32_t mem_class);
int gen_cmove_gr_mm(INSTATTR*, int cond, int treg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class);
int gen_push(INSTATTR*, int reg, int32_t offset, int32_t mem_class);
int gen_push_imm(INSTATTR*, int32_t imm, int32_t offset, int32_t mem_class);
int gen_pop(INSTATTR*, int reg, int32_t offset, int32_t mem_class);

// Operand-form adapters: type 'C' means the index argument is a constant.
int gen_move_mm_gr_(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int sreg, int size, int32_t mem_class, OPTYPE t);
int gen_move_mm_i4_(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int32_t val, int size, int32_t mem_class, OPTYPE t);
int gen_lea_gr_mm_(INSTATTR*, int treg, int breg, int ireg, int scale, int32_t offset, OPTYPE t);

// Barriers: drain the window, encode directly, reopen the window.
int gen_call(INSTATTR*, int opc_offset);
int gen_call_indirect(INSTATTR*, int reg, int32_t offset);
int gen_jmp_gr(INSTATTR*, int cond, int ccr, int target);
int gen_jmp_short(INSTATTR*, int cond, CODEPTR target);
int gen_jmp(INSTATTR*, int cond, CODEPTR target);
int gen_move_fs_gr(INSTATTR*, int reg);
int gen_push_mm(INSTATTR*, int reg, int32_t offset, int32_t mem_class);

// x87 (scheduling-aware).
int st_f86(INSTATTR*, int reg);
int gen_move_fr_mm(INSTATTR*, int treg, int breg, int ireg, int scale, int32_t offset, int32_t mem_class);
int gen_move_fr8_mm(INSTATTR*, int treg, int breg, int ireg, int scale, int32_t offset, int32_t mem_class);
int gen_move_mm_fr(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int sreg, int32_t mem_class, int pop);
int gen_move_mm_fr8(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int sreg, int32_t mem_class, int pop);
int gen_move_fri_mm(INSTATTR*, int treg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class);
int gen_move_mm_fr4i(INSTATTR*, int breg, int32_t offset, int sreg, int32_t mem_class);
int gen_move_mm_fr8i(INSTATTR*, int breg, int32_t offset, int sreg, int32_t mem_class);
int gen_move_fr_fr_p(INSTATTR*, int treg, int sreg, int pop);
int gen_move_fr_fr(INSTATTR*, int treg, int sreg);
int gen_push_fr(INSTATTR*);
int gen_add_fr_fr(INSTATTR*, int reg1, int reg2, int pop);
int gen_sub_fr_fr(INSTATTR*, int reg1, int reg2, int pop);
int gen_subr_fr_fr(INSTATTR*, int reg1, int reg2, int pop);
int gen_mul_fr_fr(INSTATTR*, int reg1, int reg2, int pop);
int gen_div_fr_fr(INSTATTR*, int reg1, int reg2, int pop);
int gen_divr_fr_fr(INSTATTR*, int reg1, int reg2, int pop);
int gen_rem_fr_fr(INSTATTR*, int reg1, int reg2);
int gen_neg_fr(INSTATTR*, int reg);
int gen_abs_fr(INSTATTR*, int reg);
int gen_math_fr(INSTATTR*, int reg, int cond);
int gen_finit(INSTATTR*);
int gen_fldcw_mm(INSTATTR*, int32_t offset, int32_t mem_class);
int gen_arithmetic_fr_mm(INSTATTR*, int op, int reg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class);
int gen_move_fr_mm_(INSTATTR*, int treg, int breg, int ireg, int scale, int32_t offset, int32_t mem_class, OPTYPE t);
int gen_move_fr8_mm_(INSTATTR*, int treg, int breg, int ireg, int scale, int32_t offset, int32_t mem_class, OPTYPE t);
int gen_move_mm_fr_(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int sreg, int32_t mem_class, int pop, OPTYPE t);
int gen_move_mm_fr8_(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int sreg, int32_t mem_class, int pop, OPTYPE t);

// Register manager services used by the split forms.
int _num_of_free_int_regs(INSTATTR*, int mask);
int _alloc_int_reg(INSTATTR*, int mask, int flag);
void _free_int_reg(INSTATTR*, int idx, int a1, int a2, int a3);
