// Field and static access of compiled code: instance fields and statics of every type, read
// and written with the field known when the method is compiled (a direct access) or settled
// at the access's first execution (a resolution site), and the load of a word at a constant
// address.
//
// Every field takes one 32-bit word of its object or class (two for long and double): byte,
// char, short and boolean fields are read and written as whole words, the narrowing is the
// conversion quadruples' work. Instance fields lie at their offset + 8 (behind the object's
// two header words); a null object faults on the access (a registered exception site).
#pragma once

#include "gen_instattr.h"
#include "jit_quad.h"

// One get or put quadruple of a field or a static (opcodes 60 .. 79), resolved or not.
void gen_field_access(INSTATTR *ia, CattrT *slot);
// A read-modify-write quadruple (149 field, 150 static; op add, sub, and, or or xor; value lo
// and for a long field hi, vacant for the sign of lo) whose field was not resolved when the
// method was compiled (constant-pool index in ext_attr): a load site into registers, the
// operation there, the narrowing of a narrow field, and a store site; both sites settle the
// field at their first execution.
void gen_unresolved_field_update(INSTATTR *ia, CattrT ca, int op, OPINFO *obj, OPINFO *lo, OPINFO *hi);
// The card mark of a reference store into the object in register `base_idx` (register-manager
// index): the card of the object's address.
void gen_card_mark(INSTATTR *ia, int base_idx);
// mov target, [imm1 + imm2] (a word at a constant address).
void gen_classfieldload(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2);

// The memory operand of a resolved field (the object operand's register plus the field's
// displacement) or static (its absolute address), for a load folded into its consumer or a
// read-modify-write quadruple; the width follows the quadruple's type code.
MEMOP_REGS *getregs_xgetfield(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *soperand, OPINFO *dummy, CattrT cattr,
                              int rbit, int ebit);
MEMOP_REGS *getregs_xgetstatic(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *dummy1, OPINFO *dummy2, CattrT cattr,
                               int rbit, int ebit);
