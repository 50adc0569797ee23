// Memory-operand folding: a field or static that one quadruple loads and exactly one later
// quadruple of the block consumes is read by the consumer's own instruction (add r, [m];
// cmp [m], imm) instead of through a register; the read-modify-write quadruples update a
// field or static in place (add [m], imm). The candidates are marked on the quadruples
// (tag bit 0x2000 on the defining destination and on the consuming source).
//
// Register numbers in a MEMOP_REGS are the encoder's (ESP for a local's frame slot,
// REG_NONE for an absolute address).
#pragma once

#include "gen_instattr.h"
#include "jit_quad.h"

// Whether the destination `operand` of the quadruple being emitted (`slot`) is folded into
// its consumer: the defining emitter then emits nothing.
bool memop_is_defined(INSTATTR *ia, OPINFO *operand, CattrT *slot);

// Fills `memop` for the source `soperand` of `slot`: answers it when the operand is a folded
// memory operand (its address registers chosen within rbit1/ebit1), null otherwise (a local
// is still described by its frame slot, 'R' when a register holds it).
MEMOP_REGS *_memop_getregs(INSTATTR *ia, MEMOP_REGS *memop, OPINFO *soperand, CattrT *slot, int rbit1, int ebit1,
                           int rbit2, int ebit2);
// The access size of the folded memory operand that the source `soperand` of `slot` reads
// (0 when it is not folded): element loads of 1 and 2 bytes fold too.
int memop_folded_size(INSTATTR *ia, OPINFO *soperand, CattrT *slot);
// The frame-slot displacements of a local operand (flag bit 1 low word, bit 2 high word).
void _memop_assign_spill_offset(INSTATTR *ia, MEMOP_REGS *memop, int flag);
// reg_bit mask of the address registers.
int memop_used_regbits(const MEMOP_REGS *memop);
// Releases the address registers other than the register-manager indices rsv1, rsv2 (-1 none).
void memop_freeregs(INSTATTR *ia, int rsv1, int rsv2, MEMOP_REGS *memop);
// Drops the caches of the address operands at their last use (other than the targets).
void memop_invalidate_if_lastuse(INSTATTR *ia, OPINFO *toperand1, OPINFO *toperand2, MEMOP_REGS *memop);
// mov/movsx/movzx treg, [m] (treg an encoder register number).
void gen_move_gr4_memop(INSTATTR *ia, int treg, MEMOP_REGS *memop);
// Loads a folded operand into a newly chosen register (a register-manager index, answered)
// within reg1_bit, avoiding esc1_bit; the record becomes a register operand.
int _memop_alloc_move_to_reg(INSTATTR *ia, MEMOP_REGS *memop, int reg1_bit, int esc1_bit);
// Loads every folded int source of `slot` into the register of its local, for consumers that
// do not read memory operands in place.
void memop_unfold_sources(INSTATTR *ia, CattrT *slot);
// The slot of the quadruple `cattr` of the block being emitted (null when it is not there).
CattrT *memop_slot_of(INSTATTR *ia, CattrT cattr);
// Whether a folded long field or static (`du`, a source of `cattr`) is read in place by its
// consumer: add, and, or, xor either way, sub as its second operand, a long compare-and-branch
// either way, one folded source per quadruple.
bool memop_long_in_place(CattrT cattr, const data_unit *du);
// Forgets which folded long sources the previous quadruple loaded into registers.
void memop_begin_quadruple(INSTATTR *ia);
// Whether the low word `lo` of a long source of `slot` is a folded long field or static that no
// register holds yet.
bool memop_is_folded_pair(INSTATTR *ia, OPINFO *lo, CattrT *slot);
// Loads a folded long source into two registers that then hold its words.
void memop_unfold_long(INSTATTR *ia, OPINFO *lo, OPINFO *hi, CattrT *slot);
// Whether a folded access may fault (a null object): its instruction is a registered
// exception site, emitted outside the scheduling scope.
bool memop_may_fault(const MEMOP_REGS *memop);
// Opens and closes the unscheduled stretch of a faulting memory access; the site is noted at
// the instruction that follows.
bool memop_fault_site_begin(INSTATTR *ia, const MEMOP_REGS *memop);
void memop_fault_site_end(INSTATTR *ia, bool closed);

// memop_mark_candidates, the code generator's rule of memory operands: a hook of jit_quad.h.

// Read-modify-write quadruples 149 (instance field), 150 (static), 151 (array element, memsrc1
// the array and memsrc2 the index): [m] = [m] op value, with
// op add, sub, and, or or xor; value an int local or immediate (lo), for a long field its
// high word (hi: vacant takes the sign of lo).
void gen_op2_memopX(INSTATTR *ia, int op, OPINFO *memsrc1, OPINFO *memsrc2, OPINFO *lo, OPINFO *hi, CattrT *slot);
