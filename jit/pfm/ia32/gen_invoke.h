// Argument receipt, outgoing arguments and invocations of compiled code.
#pragma once

#include "gen_instattr.h"
#include "jit_quad.h"

// Receipt of an incoming argument (soperand: the argument, its word in uoffset and its
// register ordinal in data) into the local toperand.
void gen_localcopy(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *soperand);
// Copy of an outgoing argument word (toperand: the argument, its word in uoffset) of the call
// that follows in the block; the first copy of a call makes its argument area.
void gen_argcopy(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *soperand);
// The same for a float or double argument (two words for a double, the high word first).
void gen_fp_localcopy(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *soperand);
void gen_fp_argcopy(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *soperand);
// The invocation in `slot` with its result bound to toperand (a long's high word to
// toperand_hi; a float or double result, in st(0), stored into
// toperand or dropped); calls that are not built give the compilation up.
void gen_invoke(INSTATTR *ia, CattrT *slot, OPINFO *toperand, OPINFO *toperand_hi);
// The entry's check that the stack has room: a stack pointer below the thread's limit raises
// StackOverflowError (deep recursion of compiled code ends like that of interpreted code).
void gen_stack_limit_check(INSTATTR *ia);

// The memory operand [object + 0], the method table of the object in soperand (a local or an
// operand-stack value; dummy null or vacant), its register taken from reg_bit (never moving a
// value into esc_bit); the load faults at a null object unless `cattr` is exception free.
MEMOP_REGS *getregs_methodtable(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *soperand, OPINFO *dummy, CattrT cattr,
                                int reg_bit, int esc_bit);
// The memory operand [method table + 4 * slot + 4] (soperand1 the method table, soperand2 the
// slot, an immediate): the method block in that slot.
MEMOP_REGS *getregs_methodblock(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *soperand1, OPINFO *soperand2,
                                CattrT cattr, int reg_bit, int esc_bit);
// toperand := the method table of the object in soperand (a null object raises
// NullPointerException where the load is not exception free).
void gen_load_methodtable(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, CattrT cattr);
// toperand := the method block in slot soperand2 of the method table soperand1.
void gen_load_methodblock(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr);
