// Float and double values: the x87 stack caches float and double locals from one quadruple to
// the next (see the x87 stack section below); loads of elements, fields and statics, moves and
// constants bind an x87 register to their target, and values passed and returned go through
// memory and st(0) as the calling convention wants, with the x87 stack emptied before a call.
#pragma once

#include <cstdint>

#include "gen_instattr.h"
#include "jit_quad.h"
#include "x87_stack.h"

struct OPINFO;

bool is_op_fp_kind(const struct OPINFO *op);
// float or double move into a local (quadruples FMOVE, DMOVE).
void gen_move_FF(INSTATTR *ia, struct OPINFO *toperand, struct OPINFO *soperand, CattrT cattr);
// Stores the x87 top into a local, or drops it when the local is vacant, and pops it.
void gen_store_fp_top(INSTATTR *ia, struct OPINFO *toperand, int treg, int is_double);
// The word to copy k-th (of `words`) from [ESP + from_disp] to [ESP + to_disp]: the highest
// first when the target lies above the source, so that a copy between two places sharing a word
// (locals whose slots overlap) never reads a word it has already overwritten.
int copy_word_order(int32_t to_disp, int32_t from_disp, int words, int k);
// Copies the words of a float or double between two ESP-relative places through a scratch
// integer register of `reg_bit`.
void gen_copy_fp_words(INSTATTR *ia, int32_t to_disp, int32_t to_class, int32_t from_disp, int32_t from_class,
                       int words, int reg_bit);
// The bits of a float or double constant operand (raw or in memory), low word first.
void constant_words(const struct OPINFO *op, int is_double, uint32_t w[2]);
// Stores the bits of a float or double constant operand at [ESP + disp].
void gen_store_fp_constant(INSTATTR *ia, const struct OPINFO *soperand, int is_double, int32_t disp, int32_t cls);
// Before a float or double is written into local `vindex` (one or two words) in memory: an
// integer register holding either word (the slot reused for an int) is written back and
// forgotten, so that nothing older overwrites the new value later.
void forget_int_copies(INSTATTR *ia, int vindex, int is_double);
// ESP displacement of a float or double local (a double at its lower address).
int32_t fp_local_disp(INSTATTR *ia, int vindex, int is_double);
// Whether a floating source is read as a double (8 bytes): by its own type, so that a float
// handed to a double operation (in place of its widening) is read as its 4 bytes.
int source_width(const struct OPINFO *op);
// Memory class of a write into a local in the current block.
int32_t local_write_class(INSTATTR *ia);
// The call of the library routine of a method of java/lang/Math or java/lang/StrictMath
// (class name `clname`, method `name`, descriptor `sig`) with its arguments at [ESP] (the only
// or the second one) and [ESP + 8] (the first of two): they are loaded onto the x87 stack and
// the routine leaves the result in st(0). Answers 1 when it emitted the call, 0 for a method
// without a routine. The scheduling scope must be closed.
int gen_special_JNI_math_call(INSTATTR *ia, const char *clname, const char *name, const char *sig);

// ---------------------------------------------------------------------------------------
// The x87 stack across quadruples. Float and double locals stay cached on the x87 stack
// between quadruples. A computed result is rounded to its type by a store into its local's
// frame slot and a reload (an exact result is only stored), so its register is clean; a loaded,
// copied or widened value (exact in its type) is bound without a store and its register is
// dirty, newer than the frame slot, until it is written back: when it is popped, where a block
// edge or a handler needs the slot (a try region writes through), or before code that reads
// the slot. Values are popped where room is needed (a dead value first, then the oldest value
// the quadruple does not read), before every quadruple that may call or leave the method, and at
// block edges as the register manager's block snapshots ask. Quadruples that may only fault
// (element, length and field accesses, bound checks) keep the values: the throw paths empty the
// x87 stack first, and handlers read the locals from their frame slots.

// Before quadruple `ca` is emitted: the x87 stack is emptied unless the quadruple keeps its
// values (float arithmetic, compares, moves, int to float conversions, square roots computed
// inline, int arithmetic that cannot fault, moves, compare-branches and gotos); a quadruple that
// runs code outside the method (an invocation not computed inline, class initialisation, a
// throw) loads the caller's control word first, and x87_after_quadruple the method's again.
void x87_before_quadruple(INSTATTR *ia, CattrT *slot);
void x87_after_quadruple(INSTATTR *ia, CattrT *slot);
// A call of Math.sqrt, abs, floor, ceil, sin, cos, tan or round (and of StrictMath's where its
// result is exact) resolved at compile time whose argument copy comes directly before it is
// computed inline into the call's target; answers whether the quadruple in `slot` (the copy,
// which then emits nothing, or the call) was taken here.
bool gen_inline_math_call(INSTATTR *ia, CattrT *slot);
// The control word of a method with float arithmetic (status SAVES_CONTROL_WORD; the others
// leave the caller's word alone). Where the method is entered (its prolog, a transfer point from
// the interpreter) the caller's word is saved in the frame and the method's word loaded once; it
// stays in force at every quadruple boundary (x87_block_start records that at a block's head),
// except that the caller's word is loaded again for calls (x87_restore_caller_word, also before
// the method returns) and the method's after them (x87_set_method_word) and at the head of an
// exception handler, which is entered under the word of whatever threw (x87_handler_entry).
void x87_enter_method_word(INSTATTR *ia);
void x87_restore_caller_word(INSTATTR *ia);
void x87_set_method_word(INSTATTR *ia);
void x87_block_start(INSTATTR *ia);
void x87_handler_entry(INSTATTR *ia);
// The precision of the method's float runs, decided once per pass before its first block (it
// also marks a strictfp method): 53 bits (DOUBLE_PRECISION_OP) for every method, float-only
// ones too, whose subnormal results 24 bits would round twice. add_impact_fp_precision weighs
// nothing.
int gen_fp_decide_precision(INSTATTR *ia);
void add_impact_fp_precision(INSTATTR *ia);
// Loads the control word of new_mode (FLOAT_PRECISION_OP, DOUBLE_PRECISION_OP, or 0 for the
// default, double precision, without recording it) unless it is in force.
void gen_fp_set_mode(INSTATTR *ia, int new_mode);
// toperand = |soperand| by its bits, as the reference runtimes' Math.abs answers: the sign bit
// cleared and every other bit kept (a double NaN's payload, a signalling one too), a float NaN
// kept as it is.
void gen_abs_bits(INSTATTR *ia, struct OPINFO *toperand, struct OPINFO *soperand);
// The library routine (argument and result at st(0)) of sine 25, cosine 26 or tangent 27; null
// for any other operation.
CODEPTR x87_math_routine(int op);
// ---------------------------------------------------------------------------------------
// Arithmetic and compares. Operands come from the registers caching them, from their frame
// slots as memory operands, or are loaded; the result caches its target. Arithmetic runs under
// 53-bit precision, entered at the first operation of a stretch of float quadruples: a float
// result is rounded once in effect by its store, a double result too, but for a subnormal
// one, which a strictfp method computes exactly by scaling.

// The frame offset (entry-offset convention) of the method's float spill slot of `size` bytes
// (4 or 8), which the frame then reserves.
int32_t get_fp_spillarea_offset(INSTATTR *ia, int size);
// The quadruple that really uses the value `cattr` defines: the one recorded use of its
// destination, followed through copies; null when a destination records no single use.
CattrT next_use(INSTATTR *ia, CattrT cattr);
// Whether that use writes memory (a store, or a double-to-float conversion), which rounds the
// value by itself.
bool next_is_write_to_mem(INSTATTR *ia, CattrT cattr);
// Whether the one use of the value cattr defines into local toperand (a double when is_double,
// else a float) is a store, later in the same block, of that local into a field, static or
// element of its own type, and the local's last use: the store rounds the value as a store into
// the local's slot would, so the value needs no rounding before it.
bool next_stores_as_is(INSTATTR *ia, CattrT cattr, const struct OPINFO *toperand, int is_double);
// Whether the method being compiled is strictfp.
bool is_strict_method(INSTATTR *ia);
// Binary float or double quadruple toperand = soperand1 op soperand2 (op: add, sub, mul, div,
// rem, reversed sub and div).
void gen_op2_FFF(INSTATTR *ia, int op, struct OPINFO *toperand, struct OPINFO *soperand1, struct OPINFO *soperand2,
                 CattrT cattr);
// Unary float or double quadruple (negate, absolute value, square root, ceiling, floor, rint).
void gen_op1_FF(INSTATTR *ia, int op, struct OPINFO *toperand, struct OPINFO *soperand, CattrT cattr);
// fcmpl/fcmpg/dcmpl/dcmpg: toperand (int) = -1, 0 or 1; op is JMP_LT for the l-forms (unordered
// gives -1) and JMP_GT for the g-forms (unordered gives 1).
void gen_fcmpu_IFF(INSTATTR *ia, int op, struct OPINFO *toperand, struct OPINFO *soperand1,
                   struct OPINFO *soperand2, CattrT cattr);
// The compare of a compare-and-branch (the branch is taken when the three-way compare of
// soperand1 with soperand2, of kind op, stands in relation jmp_op to 0); answers the condition
// of the jump on the flags. The answered condition and its reverse (reverse_jump_cond) are
// exact opposites, unordered operands included.
int gen_fcmpu_CFF(INSTATTR *ia, int op, int jmp_op, struct OPINFO *soperand1, struct OPINFO *soperand2,
                  CattrT cattr);
