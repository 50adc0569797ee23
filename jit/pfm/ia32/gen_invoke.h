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
// Binds the result of the call just emitted (opcode `opc`) to its target: EAX to toperand
// (and EDX to toperand_hi for a long); a float or double in st(0) is stored into toperand or
// dropped.
void set_return_register(INSTATTR *ia, int opc, OPINFO *toperand, OPINFO *toperand_hi);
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
// The guards of a call bound under an assumption: the method block (or method table) loaded
// into `soperand` compared with the guard's expected method block (or the method table of that
// block's class); the branch that follows tests the condition.
void gen_methodblockcheck(INSTATTR *ia, OPINFO *soperand, CattrT cattr);
void gen_mtaddresscheck(INSTATTR *ia, OPINFO *soperand, CattrT cattr);

// Pending stubs of a method, cleared before each pass: virtual calls through a guessed target,
// invoke back-patches.
void init_invokevirtualobject(MinfoT *minfo);
void init_invoke_back_patch(MinfoT *minfo);
// The interface-call records before the size pass: none without interface calls, the four of
// `local4` for up to four, else a table from the method's work pool (1 after "JIT GENCODE:
// Out of Memory (2)" when the pool has none; 0 otherwise). `*base` takes the first record.
int init_invokeinterface_before_1st_pass(INSTATTR *ia, invokeinterf_ctrl **base, invokeinterf_ctrl *local4);
// Before the write pass: the records start again at `*base`.
void init_invokeinterface_before_2nd_pass(INSTATTR *ia, invokeinterf_ctrl **base);
// The stubs of the interface calls emitted so far that have none (at block ends without
// fall-through).
void gen_guess_and_load_mb(INSTATTR *ia);
// After the blocks: the stubs still pending.
void gen_invoke_initial_target(MinfoT *minfo, INSTATTR *ia);
