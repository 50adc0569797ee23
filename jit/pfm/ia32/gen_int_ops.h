// Emitters of 32-bit integer quadruples: arithmetic, logic, shifts, unary operations,
// division and remainder, compares, moves, max and min.
#pragma once

#include "gen_instattr.h"
#include "jit_target.h"
#include "jit_quad.h"

#include "jit_bytecode.h"

enum { OPERAND1_REG = 2, OPERAND2_REG = 4, OPERAND2_IMM = 8, BOTH_OPERANDS_REG = 6 };

// Operand shape queries (which operands go into registers).
int use_ireg_oprnd1(INSTATTR *ia, OPINFO *op, CattrT cattr);
int use_ireg_oprnd2(INSTATTR *ia, OPINFO *op1, OPINFO *op2, CattrT cattr);

void gen_op2_III(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr);
void gen_op2_II(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand, CattrT cattr);
void gen_shift_III(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr);
void gen_op1_II(INSTATTR *ia, int op, CattrT cattr, CattrT *next_cattr, OPINFO *toperand, OPINFO *soperand);
void gen_op_gr_gr(INSTATTR *ia, int cond, int treg, int sreg);
void gen_op_gr_i4(INSTATTR *ia, int cond, int treg, int32_t imm);
void gen_op_gr(INSTATTR *ia, int cond, int reg, CattrT *next_cattr);
void gen_abs_gr(INSTATTR *ia, int reg);
void gen_op_bool_gr(INSTATTR *ia, int cond, int reg);
void gen_op_bool_lm(INSTATTR *ia, int cond, int vindex);

// Division and multiplication by constants.
void gen_div_rem_LII(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand1, OPINFO *soperand2,
                     CattrT cattr);
void gen_div_gr_i4(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand, int32_t val, CattrT cattr);
void gen_div_gr_i4_by_shift(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, int ix, int32_t imm, CattrT cattr,
                            int RemOPnext);
void gen_rem_gr_i4_by_shift(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, int ix, int32_t imm, CattrT cattr,
                            int DivOPnext);
bool gen_mul_gr_i4_by_shift(INSTATTR *ia, int treg, int32_t val);

// The operation of an arithmetic-and-branch quadruple (opcode 132) and the test of its result;
// answers the branch condition. The branch reads the sign and zero of the wrapped result, as
// Java compares it with 0 (never the overflow of a compare of the operands).
int gen_op2_branch_III(INSTATTR *ia, int op, int cond, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2,
                       CattrT cattr);

// Compares, tests, moves, max and min.
void gen_cmp_II(INSTATTR *ia, OPINFO *operand1, OPINFO *operand2, int *cond, CattrT cattr, int invalidate);
void gen_test_II(INSTATTR *ia, OPINFO *operand1, OPINFO *operand2, CattrT cattr);
void gen_move_II(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, int invalidate);
// A long pair (low and high words) moved word by word.
void gen_move_LL(INSTATTR *ia, OPINFO *t_lo, OPINFO *t_hi, OPINFO *s_lo, OPINFO *s_hi);
void gen_pindown(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand);
void gen_move_gr_I(INSTATTR *ia, int treg, OPINFO *soperand);
// Memory forms on a local's frame slot (no register holds the local): treg op= [slot],
// [slot] op= imm, [slot] op= sreg; op is add, sub, and, or or xor.
void gen_op_gr_local(INSTATTR *ia, int op, int treg, OPINFO *soperand);
void gen_op_local_i4(INSTATTR *ia, int op, OPINFO *toperand, int32_t imm);
void gen_op_local_gr(INSTATTR *ia, int op, OPINFO *toperand, int sreg);
// [m] = [m] op imm, [m] = [m] op sreg, treg = treg op [m] (op add, sub, and, or or xor; sreg
// and treg encoder register numbers; a local's frame slot is filled in from its record).
// The layer's arithmetic_op of add, sub, and, or and xor (-1 for the other operations).
int op_kind(int op);
void gen_op_memop_i4(INSTATTR *ia, int cond, MEMOP_REGS *memop, int32_t imm);
void gen_op_memop_gr4(INSTATTR *ia, int cond, MEMOP_REGS *memop, int sreg);
void gen_op_gr_memop(INSTATTR *ia, int cond, int treg, MEMOP_REGS *memop);

// Conditional moves: toperand = (soperand11 cond soperand12) ? soperand21 : soperand22 with
// the quadruple's condition; a vacant value, or the target itself, keeps the target's value.
void gen_cmove_IIIII(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand11, OPINFO *soperand12, OPINFO *soperand21,
                     OPINFO *soperand22, CattrT cattr);
// if (soperand11 cond soperand12) toperand := soperand2.
void gen_cmove_IIII(INSTATTR *ia, int cond, OPINFO *toperand, OPINFO *soperand11, OPINFO *soperand12,
                    OPINFO *soperand2, CattrT cattr);
// cmovcc treg, local (its register, or its frame slot when it has none).
void gen_cmove_gr_I(INSTATTR *ia, int cond, int treg, OPINFO *soperand);
// The same without cmov: a short jump over a move, and a two-way choice with two jumps.
void gen_jmp_move_gr_I(INSTATTR *ia, int cond, int treg, OPINFO *soperand);
void gen_jmp_move_gr_II(INSTATTR *ia, int cond, int treg, OPINFO *soperand1, OPINFO *soperand2);
void gen_max_gr_gr(INSTATTR *ia, int treg, int sreg);
void gen_min_gr_gr(INSTATTR *ia, int treg, int sreg);
void gen_max_gr_i4(INSTATTR *ia, int treg, int32_t imm);
void gen_min_gr_i4(INSTATTR *ia, int treg, int32_t imm);

