// Conversions between int, long, float and double, and the out-of-line recovery of a float to
// integer conversion whose store produced the integer-indefinite pattern (NaN, infinities and
// values out of range, and the genuine minimum value that has the same pattern).
//
// Float and double values live in their frame slots between quadruples; a conversion loads its
// source onto the x87 stack and stores the result into the target's slot, so the x87 stack is
// empty again after it. An int or long target local is written in its home slot (its cached
// register, if any, is written back and forgotten first); an operand-stack target or source
// (held in registers, with no home slot) goes through the frame's float spill slot instead.
#pragma once

#include "gen_instattr.h"
#include "jit_quad.h"

struct OPINFO;
struct methodinformation;

// Result codes of the conversions (the quadruple's u.h.idx1).
enum { CONV_TO_INT = 40, CONV_TO_LONG = 47, CONV_TO_FLOAT = 48, CONV_TO_DOUBLE = 49, CONV_ROUND = 37 };
// Kinds of the recovery records.
enum { FOP_RECOVER_INT = 90, FOP_RECOVER_LONG = 91 };

// int (soperand) or long (soperand1 low, soperand2 high) to float or double (toperand's dtype).
void gen_I2F(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand, CattrT cattr);
void gen_L2F(INSTATTR *ia, OPINFO *toperand, OPINFO *soperand1, OPINFO *soperand2, CattrT cattr);
// float or double to int (op = result code) or to long (toperand1 low, toperand2 high).
void gen_F2I(INSTATTR *ia, int op, OPINFO *toperand, OPINFO *soperand, CattrT cattr);
void gen_F2L(INSTATTR *ia, int op, OPINFO *toperand1, OPINFO *toperand2, OPINFO *soperand, CattrT cattr);
// With the source X at st(0) and the integer R that the store rounded it to in treg1 (int) or
// treg2:treg1 (long), and also at [ESP + disp]: moves R one step toward zero where the store
// rounded away from zero. Emitted directly (the scheduling scope must be closed); the register
// `scratch` (a machine register number) is the caller's, taken before its branch to the recovery
// stub, so that whatever its taking spilled is spilled on the stub's path too.
void gen_round_toward_zero(INSTATTR *ia, int treg1, int treg2, int32_t disp, int scratch);
// The same situation for Math.round: moves R one step up where X lies halfway between two
// integers and the store took the lower one (the result is the floor of X + 1/2).
void gen_round_half_up(INSTATTR *ia, int treg1, int treg2, int32_t disp, int scratch);

// Closes the scheduling scope for code that must keep its order (answers whether it was open),
// and reopens it.
bool close_fp_scope(INSTATTR *ia);
void reopen_fp_scope(INSTATTR *ia, bool closed);

// The method's recovery records: emptied at the start of each pass, registered by the inline
// sequences, and emitted as stubs after the last block.
void init_invalid_fop_exception(struct methodinformation *mip);
void register_invalid_fop_recovery(INSTATTR *ia, int treg, CODEPTR cp_patch, int kind,
                                   CODEPTR cp_correct = nullptr);
void gen_invalid_fop_recovery(INSTATTR *ia);
