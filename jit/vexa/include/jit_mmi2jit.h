// Transfer points from the mixed-mode interpreter into compiled code: the compile-time moves of a
// transfer point between blocks, the per-method hook of the compile driver, and what the
// run-time record of a point needs to know about the interpreter's locals there.
#pragma once

#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_quad.h"

// Loop marks about transfer points (attr of loopinformation).
#define LINFO_W_MMI_TP 0x1000u              // Is_w_MMI_TP_loop: the loop holds a transfer point
#define LINFO_MOVABLE_MMI_TP 0x10000u       // Is_movable_MMI_TP_loop
#define LINFO_MMI_TP_FROM_OUTER 0x40000u    // Is_MMI_TP_from_outer_loop
#define Is_w_MMI_TP_loop(l) (((l)->attr & LINFO_W_MMI_TP) != 0)
#define Is_movable_MMI_TP_loop(l) (((l)->attr & LINFO_MOVABLE_MMI_TP) != 0)
#define Is_MMI_TP_from_outer_loop(l) (((l)->attr & LINFO_MMI_TP_FROM_OUTER) != 0)
#define Is_valid_loop(l) (((l)->attr & LINFO_INVALID_LOOP) == 0)

// Called once per compilation before the blocks are built; local access needs no preparation.
void initialize_lvar_access_for_mmi2jit(MinfoT *minfo);
// Moves the transfer point from old_tp_bb (its transfer block) to the entry pad of `lattr`.
void move_tp_to_entry_pad(MinfoT *minfo, LattrT *lattr, BBattrT *old_tp_bb, TPentryT *tp);
// Moves the transfer point of loop `linfo` (or the one it inherited from an outer loop) to the
// block after the loop's single exit.
void move_mmi_tp_to_succeeding_bb(MinfoT *minfo, LinfoT *linfo, TPentryT *tp);

// Kinds of the interpreter's local words at a bytecode position, as every path to it leaves them.
enum jit_local_kind : uint8_t {
    JIT_LOCAL_UNSET = 0,     // no path has stored it
    JIT_LOCAL_WORD = 1,      // a one-word value (int, float, reference, return address)
    JIT_LOCAL_WIDE_LOW = 2,  // first word of a long or double (its low word in the interpreter)
    JIT_LOCAL_WIDE_HIGH = 3, // second word of a long or double
    JIT_LOCAL_MIXED = 4,     // paths disagree: no instruction reads it before storing it
};
// Fills kinds[0 .. nlocals-1] for position pc of mb's bytecode (quick forms read as their base
// instructions). Returns 0, or -1 when the bytecode cannot be followed (then kinds is unset).
int jit_local_kinds_at(MethodBlock *mb, uint32_t pc, uint8_t *kinds);

// Whether `ca` receives an incoming argument into a local in a method entered from the
// interpreter. Its transfer entry stores each argument word into the local its receipt names
// (the interpreter hands the arguments over in their stack slots), so the receipt stays even
// where the method's own entry never reads the local: the local may be live at the transfer.
inline bool is_transfer_receipt(const MinfoT *minfo, CattrT ca)
{
    return (minfo->method_attrib & MATTR_TRANSFER_POINT) != 0 && IS_QUADRUPLE_XLOCALCOPY(Get_OPC(ca)) &&
           GET_MEMCLASS_SRC1(ca) == MC_ARGUMENT;
}
