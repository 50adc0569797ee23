// Emitters of 64-bit integer quadruples on register pairs: arithmetic with the carry chain,
// logic, negation, absolute value, max and min, shifts, compares, multiplication, division and
// remainder, and the int/long widening and narrowing. A long is a pair of operands, the low word
// first; a vacant target word is not wanted.
#pragma once

#include "gen_instattr.h"
#include "jit_quad.h"

// The sign word of the register `reg` (index) in a newly claimed register (EDX by cdq when reg
// is EAX and EDX is free or is_force_edx is set); the caller releases it.
int gen_sign_extend(INSTATTR *ia, int reg, int is_force_edx);

// Register-pair forms (register indices; treg2 < 0: the low word only).
void gen_op_gr8(INSTATTR *ia, int cond, int reg1, int reg2);
void gen_op_gr4(INSTATTR *ia, int cond, int reg1, int reg2);
void gen_abs_gr8(INSTATTR *ia, int reg1, int reg2);
void gen_abs_gr4(INSTATTR *ia, int reg1, int reg2);
void gen_op_imm8(int cond, int32_t *imm1, int32_t *imm2);
void gen_op_gr8_gr8(INSTATTR *ia, int cond, int treg1, int treg2, int sreg1, int sreg2);
void gen_op_gr8_i8(INSTATTR *ia, int cond, int treg1, int treg2, int32_t imm1, int32_t imm2);
void gen_max_gr8_gr8(INSTATTR *ia, int treg1, int treg2, int sreg1, int sreg2);
void gen_min_gr8_gr8(INSTATTR *ia, int treg1, int treg2, int sreg1, int sreg2);
void gen_max_gr8_i8(INSTATTR *ia, int reg1, int reg2, int32_t imm1, int32_t imm2);
void gen_min_gr8_i8(INSTATTR *ia, int reg1, int reg2, int32_t imm1, int32_t imm2);
// Shift of the pair by CL (masked to 6 bits here).
void gen_shift_gr8_gr(INSTATTR *ia, int op, int treg1, int treg2, int sreg);
// reg_t = -1, 0 or 1 as the pair (s11, s12) is below, equal to or above the other pair.
void gen_cmp_gr_gr8_gr8(INSTATTR *ia, int reg_t, int reg_s11, int reg_s12, int reg_s21, int reg_s22);
void gen_cmp_gr_gr8_i8(INSTATTR *ia, int reg_t, int reg_s1, int reg_s2, int32_t imm_1, int32_t imm_2);

// Quadruples.
void gen_op2_LLL(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand11,
                 OPINFO *soperand12, OPINFO *soperand21, OPINFO *soperand22, CattrT cattr);
void gen_op15_LLI(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1, OPINFO *soperand2,
                  OPINFO *soperand3, CattrT cattr);
void gen_op1_LL(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1, OPINFO *soperand2,
                CattrT cattr);
void gen_cmp_ILL(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand11, OPINFO *soperand12, OPINFO *soperand21,
                 OPINFO *soperand22);
// The long compare-and-branch that ends block bbidx: to target_bb when (first pair jmp_op second
// pair) holds, through the block's linkage code; next_dfs is the block laid out next. The words
// are compared directly (high words signed, then low words unsigned; equality low words first),
// with up to three jumps.
void gen_cmp_CLL(INSTATTR *ia, int jmp_op, OPINFO *soperand11, OPINFO *soperand12, OPINFO *soperand21,
                 OPINFO *soperand22, int target_bb, int bbidx, int next_dfs, CattrT cattr);
// Long times int (soperand3): inline for a factor of 0 .. 2^31-1, the run-time helper for a
// negative one; an int source (soperand2 vacant) gives the whole signed product of two ints.
void gen_mul_LLI(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1, OPINFO *soperand2,
                 OPINFO *soperand3, CattrT cattr);
void gen_mul_LLL(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand11, OPINFO *soperand12,
                 OPINFO *soperand21, OPINFO *soperand22, CattrT cattr);
void gen_div_LLL(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand11, OPINFO *soperand12,
                 OPINFO *soperand21, OPINFO *soperand22, CattrT cattr);
// Long dividend by an int divisor (a constant that fits, or a register whose high word is
// only its sign).
void gen_div_LLI(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1, OPINFO *soperand2,
                 OPINFO *soperand3, CattrT cattr);
void gen_I2L(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand);
void gen_L2I(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2);
