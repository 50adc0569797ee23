// The inlined System.arraycopy (see mi_arraycopy_md.h).
//
// Every operand is read from its home slot or is a constant: the registers are written back
// first, and the copy takes EAX (source), ECX (destination, then the count), EDX (a position),
// EBX (the length), ESI and EDI. The bound test checks the positions and the length for sign
// before it subtracts anything, so that no adjustment can wrap: srclen - srcpos and
// dstlen - dstpos are then the rooms left, each compared with the length.
#include "mi_arraycopy_md.h"

#include <cassert>
#include <cstdint>
#include <vector>

#include "gen_array_ops.h"
#include "gen_conv_ops.h"
#include "gen_driver.h"
#include "gen_field.h"
#include "gen_float_ops.h"
#include "gen_int_ops.h"
#include "gen_mem_ops.h"
#include "gen_native_code.h"
#include "jit_bytecode.h"
#include "jit_compile.h"
#include "jit_regmgr.h"
#include "jit_runtime.h"
#include "jit_vm.h"

extern "C" __attribute__((visibility("hidden"))) void jit_arraycopy_throw_stub(void);

namespace {

enum { SRC, SRCPOS, DST, DSTPOS, LEN };

// log2 of the element size of a newarray type code (2: a reference).
int size_exponent(int type)
{
    return type == 2 ? 2 : type & 3;
}

// reg := operand (a local's home slot or a constant); false for any other kind.
bool load(INSTATTR *ia, int reg, const OPINFO &op)
{
    if (is_op_immediate(&op)) {
        _gen_move_gr_i4(ia, reg, get_imm_int_op(&op));
        return true;
    }
    if (is_op_local(&op)) {
        _gen_move_gr_mem(ia, reg, ESP, 0, 0, local_disp(ia, static_cast<int>(op.data.offset)), 4, no_override);
        return true;
    }
    return false;
}

bool known_non_negative(const OPINFO &op) { return is_op_immediate(&op) && get_imm_int_op(&op) >= 0; }

void note_fault_site(INSTATTR *ia)
{
    if (ia->pass == 2)
        jit_register_exception_site(ia->ccp);
}

}  // namespace

int gen_inlined_System_arraycopy(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    OPINFO op[5]{};
    set_operand_list(ia, slot, op, 5);
    for (const OPINFO &o : op)
        if (!is_op_immediate(&o) && !is_op_local(&o)) {
            gen_give_up(ia, "an array copy operand of this kind");
            return 0;
        }
    int e = size_exponent(static_cast<int>((ca->attr >> 16) & 0xFu));
    int size = 1 << e;

    // Everything in its home slot, the registers the copy needs claimed.
    x87_flush(ia);
    _flush_int_regs(ia, 0x7F, 0, 1, 0, 0, ia->BB_tbl_idx);
    int claimed[6];
    const int bits[6] = {0x01, 0x02, 0x04, 0x08, 0x20, 0x40};
    for (int i = 0; i < 6; i++)
        claimed[i] = _alloc_int_reg(ia, bits[i], 0);
    bool closed = close_fp_scope(ia);
    std::vector<CODEPTR> to_fail;

    // The lengths (a null array faults here), then the operands' signs, then the rooms.
    load(ia, EAX, op[SRC]);
    load(ia, ECX, op[DST]);
    note_fault_site(ia);
    _gen_move_gr_mem(ia, ESI, EAX, 0, 0, offsetof(HArray, length), 4, no_override);
    note_fault_site(ia);
    _gen_move_gr_mem(ia, EDI, ECX, 0, 0, offsetof(HArray, length), 4, no_override);
    load(ia, EBX, op[LEN]);
    if (!known_non_negative(op[LEN])) {
        _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EBX, EBX, 4);
        to_fail.push_back(jump_forward(ia, JMP_SIGN));
    }
    for (int p : {SRCPOS, DSTPOS}) {
        int room = p == SRCPOS ? ESI : EDI;
        load(ia, EDX, op[p]);
        if (!known_non_negative(op[p])) {
            _gen_ARITHMETIC_xgr_xgr(ia, gen_test, EDX, EDX, 4);
            to_fail.push_back(jump_forward(ia, JMP_SIGN));
        }
        _gen_ARITHMETIC_xgr_xgr(ia, gen_sub, room, EDX, 4);
        _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, room, EBX, 4);
        to_fail.push_back(jump_forward(ia, JMP_LT));
    }

    // The first elements.
    load(ia, EDX, op[SRCPOS]);
    _gen_lea_gr_mm(ia, ESI, EAX, EDX, size, OBJ_HEADER_SIZE);
    load(ia, EDX, op[DSTPOS]);
    _gen_lea_gr_mm(ia, EDI, ECX, EDX, size, OBJ_HEADER_SIZE);

    // One array with the destination above the source: from the end, through the helper.
    _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, EAX, ECX, 4);
    CODEPTR forward1 = jump_forward(ia, JMP_NE);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, EDI, ESI, 4);
    CODEPTR forward2 = jump_forward(ia, JMP_BE);
    _gen_lea_gr_mm(ia, ESI, ESI, EBX, size, 0);
    _gen_lea_gr_mm(ia, EDI, EDI, EBX, size, 0);
    _gen_call(ia, 186 + e);
    CODEPTR done1 = jump_forward(ia, JMP_UNCOND);

    // Forward: whole dwords, then the bytes or the halfword left.
    land(ia, forward1);
    land(ia, forward2);
    if (size >= 4) {
        if (size == 8)
            _gen_lea_gr_mm(ia, ECX, EBX, EBX, 1, 0);
        else
            _gen_move_gr_gr(ia, ECX, EBX);
        _gen_rep_movs(ia, 4);
    } else {
        _gen_move_gr_gr(ia, ECX, EBX);
        _gen_SHIFT_gr_i4(ia, gen_ushr, ECX, size == 1 ? 2 : 1);
        _gen_rep_movs(ia, 4);
        _gen_move_gr_gr(ia, ECX, EBX);
        _gen_ARITHMETIC_xgr_i4(ia, gen_and, ECX, size == 1 ? 3 : 1, 4);
        _gen_rep_movs(ia, size);
    }
    CODEPTR done2 = jump_forward(ia, JMP_UNCOND);

    // A bound failure: the stub throws with the operands (it does not return).
    for (CODEPTR j : to_fail)
        land(ia, j);
    int16_t sp = ia->md->current_sp_offset;
    for (int p : {LEN, DSTPOS, DST, SRCPOS, SRC}) {
        load(ia, EAX, op[p]);
        _gen_push(ia, EAX);
    }
    _gen_call_(ia, reinterpret_cast<CODEPTR>(jit_arraycopy_throw_stub), ia->mb);
    ia->md->current_sp_offset = sp;
    if (ia->pass == 2 && ia->minfo != nullptr)
        update_sp_offset_table(ia, sp);
    land(ia, done1);
    land(ia, done2);
    reopen_fp_scope(ia, closed);

    for (int i = 0; i < 6; i++)
        _free_int_reg(ia, claimed[i], 0, 0, 1);
    if (e == 2 && ((ca->attr >> 16) & 0xFu) == 2 && AASTORE_WB_REQUIRED) {
        OPINFO dst = op[DST];
        int r = _get_rd_int_oprnd(ia, &dst, 0, -1);
        gen_card_mark(ia, r);
        _free_int_reg(ia, r, 0, 0, 1);
    }
    for (OPINFO &o : op)
        invalidate_if_lastuse(ia, &o);
    return 0;
}
