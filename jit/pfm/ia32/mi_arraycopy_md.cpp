// The inlined System.arraycopy (see mi_arraycopy_md.h).
//
// Every operand is read from its home slot or is a constant: a cached operand is written back
// first (and stays cached), and the copy claims EAX, ECX, EDX, ESI, EDI and, in the general form,
// EBX; the other registers keep what they cache across it. One bound test covers everything:
// ESI and EDI end up holding the room each array has left after the copy (its length, less the
// count, less the position; each adjustment by a position is checked for overflow), and one OR of
// the two rooms with every operand whose sign is not known feeds a single sign test. A wrapped
// adjustment never passes: it is caught as an overflow, so a huge count on small arrays throws
// before anything is written.
//
// Two forms: with 4- or 8-byte elements, constant positions and no overlap possible, the count
// goes straight into ECX for `rep movsd`; otherwise the general form, with the overlap test where
// the ranges can overlap, and byte and halfword copies that move single elements until the
// destination is dword-aligned, then dwords, then the 0 to 3 bytes (0 or 1 halfword) left.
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
#include "x87_stack.h"

extern "C" __attribute__((visibility("hidden"))) void jit_arraycopy_throw_stub(void);

namespace {

enum { SRC, SRCPOS, DST, DSTPOS, LEN };

// Attribute bits: the source position, destination position and length are not negative.
constexpr uint32_t NON_NEGATIVE_BITS[5] = {0, 0x200000u, 0, 0x400000u, 0x800000u};
// Kind: the arrays are known to be different.
constexpr int DIFFERENT_ARRAYS = 1;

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

// reg op= operand (a constant, or a local's home slot read in place).
void arith(INSTATTR *ia, int op, int reg, const OPINFO &o)
{
    if (is_op_immediate(&o))
        _gen_ARITHMETIC_xgr_i4(ia, op, reg, get_imm_int_op(&o), 4);
    else
        _gen_ARITHMETIC_gr_xmm(ia, op, reg, ESP, 0, 0, local_disp(ia, static_cast<int>(o.data.offset)), 4);
}

void note_fault_site(INSTATTR *ia)
{
    if (ia->pass == 2)
        jit_register_exception_site(ia->ccp);
}

CODEPTR jump_short(INSTATTR *ia, int cond)
{
    _gen_jmpcc(ia, cond, reinterpret_cast<CODEPTR>(static_cast<uintptr_t>(JIT_PLACEHOLDER)), JMP_SHORT);
    return ia->ccp;
}

void land_short(INSTATTR *ia, CODEPTR after)
{
    if (ia->pass != 2 || after == nullptr)
        return;
    int32_t dist = static_cast<int32_t>(ia->ccp - after);
    assert(dist < 128 && "dist < 128");
    after[-1] = static_cast<uint8_t>(dist);
}

// What is known of the five operands.
struct CopyInfo {
    OPINFO op[5];
    int size_exp;
    bool is_const[5];     // positions and length: a constant
    int32_t value[5];
    bool non_neg[5];      // known not to be negative
    bool ovrlap_chk;      // the ranges may overlap with the destination above the source
    bool dst_aligned;     // the first destination element is on a dword
};

void get_System_arraycopy_element_info(INSTATTR *, CattrT ca, CopyInfo &info)
{
    info.size_exp = size_exponent(static_cast<int>((ca->attr >> 16) & 0xFu));
    for (int i : {SRCPOS, DSTPOS, LEN}) {
        const OPINFO &o = info.op[i];
        info.is_const[i] = is_op_immediate(&o) && get_imm_int_op(&o) >= 0;
        info.value[i] = info.is_const[i] ? get_imm_int_op(&o) : 0;
        info.non_neg[i] = info.is_const[i] || (ca->attr & NON_NEGATIVE_BITS[i]) != 0;
    }
    bool both_const = info.is_const[SRCPOS] && info.is_const[DSTPOS];
    int64_t sp = info.value[SRCPOS], dp = info.value[DSTPOS];
    info.ovrlap_chk = !(ca->u.h.idx1 == DIFFERENT_ARRAYS ||
                        (both_const && (dp <= sp || (info.is_const[LEN] && dp >= sp + info.value[LEN]))));
    int size = 1 << info.size_exp;
    info.dst_aligned = size >= 4 || (info.is_const[DSTPOS] && ((dp * size) & 3) == 0);
}

// esi/edi := room left after the copy: length - count - position (a wrapped subtraction of the
// position is an overflow: to the failure).
void adjust_room(INSTATTR *ia, int room, const CopyInfo &info, int p, std::vector<CODEPTR> &to_fail)
{
    if (info.is_const[p]) {
        if (info.value[p] == 0)
            return;
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, room, -info.value[p], 4);
    } else {
        arith(ia, gen_sub, room, info.op[p]);
    }
    to_fail.push_back(jump_forward(ia, JMP_O));
}

// The displacement of the element at a constant position (a position out of range wraps here,
// but its copy is never reached).
int32_t element_disp(const CopyInfo &info, int p)
{
    return static_cast<int32_t>((static_cast<uint32_t>(info.value[p]) << info.size_exp) + OBJ_HEADER_SIZE);
}

// The forward copy of count EBX from ESI to EDI: dwords, with single elements before them (until
// the destination is dword-aligned) and after them for 1- and 2-byte elements.
void forward_copy(INSTATTR *ia, const CopyInfo &info)
{
    int size = 1 << info.size_exp;
    if (size >= 4) {
        _gen_move_gr_gr(ia, ECX, EBX);
        if (size == 8)
            _gen_SHIFT_gr_i4(ia, gen_shl, ECX, 1);
        _gen_rep_movs(ia, 4);
        return;
    }
    auto move_one = [&] {
        _gen_movezx_gr_xmm(ia, EAX, ESI, 0, 0, 0, size);
        _gen_move_mem_gr(ia, EDI, 0, 0, 0, EAX, size, no_override);
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, ESI, size, 4);
        _gen_ARITHMETIC_xgr_i4(ia, gen_add, EDI, size, 4);
        _gen_ARITHMETIC_xgr_i4(ia, gen_sub, EBX, 1, 4);
    };
    int mask = size == 1 ? 3 : 1;
    CODEPTR aligned = nullptr, few = nullptr, done1 = nullptr;
    if (!info.dst_aligned) {
        _gen_ARITHMETIC_xgr_i4(ia, gen_test, EDI, 3, 4);
        aligned = jump_short(ia, JMP_EQ);
        // Fewer elements than the single moves could take: all of them singly.
        _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, EBX, mask + 1 - (size == 1 ? 1 : 0), 4);
        few = jump_short(ia, JMP_LT);
        CODEPTR step = ia->ccp;
        move_one();
        done1 = jump_short(ia, JMP_EQ);
        _gen_ARITHMETIC_xgr_i4(ia, gen_test, EDI, 3, 4);
        _gen_jmpcc(ia, JMP_NE, step, JMP_SHORT);
        land_short(ia, aligned);
    }
    _gen_move_gr_gr(ia, ECX, EBX);
    _gen_SHIFT_gr_i4(ia, gen_shr, ECX, size == 1 ? 2 : 1);
    _gen_rep_movs(ia, 4);
    land_short(ia, few);
    _gen_ARITHMETIC_xgr_i4(ia, gen_and, EBX, mask, 4);
    CODEPTR done2 = jump_short(ia, JMP_EQ);
    CODEPTR tail = ia->ccp;
    move_one();
    _gen_jmpcc(ia, JMP_NE, tail, JMP_SHORT);
    land_short(ia, done1);
    land_short(ia, done2);
}

// The failure: the stub throws with the operands (it does not return).
void throw_block(INSTATTR *ia, const CopyInfo &info, const std::vector<CODEPTR> &to_fail)
{
    for (CODEPTR j : to_fail)
        land(ia, j);
    int16_t sp = ia->md->current_sp_offset;
    for (int p : {LEN, DSTPOS, DST, SRCPOS, SRC}) {
        load(ia, EAX, info.op[p]);
        _gen_push(ia, EAX);
    }
    _gen_call_(ia, reinterpret_cast<CODEPTR>(jit_arraycopy_throw_stub), ia->mb);
    ia->md->current_sp_offset = sp;
    if (ia->pass == 2 && ia->minfo != nullptr)
        update_sp_offset_table(ia, sp);
}

// The rooms left past the copy, each less its position: the destination's in EDI, the source's
// in ESI, then both ORed into ESI; reading the lengths is where a null array faults.
void rooms_left(INSTATTR *ia, const CopyInfo &info, int src, int dst, int count, std::vector<CODEPTR> &to_fail)
{
    note_fault_site(ia);
    _gen_move_gr_mem(ia, EDI, dst, 0, 0, offsetof(HArray, length), 4, no_override);
    note_fault_site(ia);
    _gen_move_gr_mem(ia, ESI, src, 0, 0, offsetof(HArray, length), 4, no_override);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_sub, EDI, count, 4);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_sub, ESI, count, 4);
    adjust_room(ia, EDI, info, DSTPOS, to_fail);
    adjust_room(ia, ESI, info, SRCPOS, to_fail);
    _gen_ARITHMETIC_xgr_xgr(ia, gen_or, ESI, EDI, 4);
}

// Constant positions, 4- or 8-byte elements, no overlap: the count in ECX, the arrays in EAX
// (source) and EDX (destination).
void special_case(INSTATTR *ia, const CopyInfo &info)
{
    int size = 1 << info.size_exp;
    std::vector<CODEPTR> to_fail;
    load(ia, ECX, info.op[LEN]);
    load(ia, EAX, info.op[SRC]);
    load(ia, EDX, info.op[DST]);
    rooms_left(ia, info, EAX, EDX, ECX, to_fail);
    if (!info.non_neg[LEN])
        _gen_ARITHMETIC_xgr_xgr(ia, gen_or, ESI, ECX, 4);
    to_fail.push_back(jump_forward(ia, JMP_SIGN));
    _gen_lea_gr_mm(ia, EDI, EDX, 0, 0, element_disp(info, DSTPOS));
    _gen_lea_gr_mm(ia, ESI, EAX, 0, 0, element_disp(info, SRCPOS));
    if (size == 8)
        _gen_SHIFT_gr_i4(ia, gen_shl, ECX, 1);
    _gen_rep_movs(ia, 4);
    CODEPTR done = jump_forward(ia, JMP_UNCOND);
    throw_block(ia, info, to_fail);
    land(ia, done);
}

// ESI or EDI := array + (position + EBX) x size + header (EDX a scratch).
void first_element(INSTATTR *ia, int reg, int array, const CopyInfo &info, int p, bool past_count)
{
    int size = 1 << info.size_exp;
    if (info.is_const[p]) {
        _gen_lea_gr_mm(ia, reg, array, past_count ? EBX : 0, past_count ? size : 0,
                       element_disp(info, p));
        return;
    }
    load(ia, EDX, info.op[p]);
    if (past_count)
        _gen_ARITHMETIC_xgr_xgr(ia, gen_add, EDX, EBX, 4);
    _gen_lea_gr_mm(ia, reg, array, EDX, size, OBJ_HEADER_SIZE);
}

// Source array in EAX, destination in ECX, count in EBX.
void general_case(INSTATTR *ia, const CopyInfo &info)
{
    std::vector<CODEPTR> to_fail;
    load(ia, EAX, info.op[SRC]);
    load(ia, ECX, info.op[DST]);
    load(ia, EBX, info.op[LEN]);
    rooms_left(ia, info, EAX, ECX, EBX, to_fail);
    for (int p : {DSTPOS, SRCPOS})
        if (!info.non_neg[p])
            arith(ia, gen_or, ESI, info.op[p]);
    if (!info.non_neg[LEN])
        _gen_ARITHMETIC_xgr_xgr(ia, gen_or, ESI, EBX, 4);
    to_fail.push_back(jump_forward(ia, JMP_SIGN));

    CODEPTR forward[3] = {}, done1 = nullptr;
    if (info.ovrlap_chk) {
        // One array with the destination above the source and the ranges meeting: from the end,
        // through the helper.
        _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, EAX, ECX, 4);
        forward[0] = jump_forward(ia, JMP_NE);
        if (info.is_const[SRCPOS] && info.is_const[DSTPOS]) {
            _gen_ARITHMETIC_xgr_i4(ia, gen_cmp, EBX, info.value[DSTPOS] - info.value[SRCPOS], 4);
            forward[1] = jump_forward(ia, JMP_LE);
        } else {
            // Both positions are in range here: their difference does not wrap.
            load(ia, EDX, info.op[DSTPOS]);
            arith(ia, gen_sub, EDX, info.op[SRCPOS]);
            forward[1] = jump_forward(ia, JMP_LE);
            _gen_ARITHMETIC_xgr_xgr(ia, gen_cmp, EDX, EBX, 4);
            forward[2] = jump_forward(ia, JMP_GE);
        }
        first_element(ia, ESI, EAX, info, SRCPOS, true);
        first_element(ia, EDI, ECX, info, DSTPOS, true);
        _gen_call(ia, 186 + info.size_exp);
        done1 = jump_forward(ia, JMP_UNCOND);
    }
    for (CODEPTR j : forward)
        land(ia, j);
    first_element(ia, EDI, ECX, info, DSTPOS, false);
    first_element(ia, ESI, EAX, info, SRCPOS, false);
    forward_copy(ia, info);
    CODEPTR done2 = jump_forward(ia, JMP_UNCOND);
    throw_block(ia, info, to_fail);
    land(ia, done1);
    land(ia, done2);
}

}  // namespace

int gen_inlined_System_arraycopy(INSTATTR *ia, CattrT *slot)
{
    CattrT ca = *slot;
    CopyInfo info{};
    set_operand_list(ia, slot, info.op, 5);
    for (const OPINFO &o : info.op)
        if (!is_op_immediate(&o) && !is_op_local(&o)) {
            gen_give_up(ia, "an array copy operand of this kind");
            return 0;
        }
    get_System_arraycopy_element_info(ia, ca, info);
    int size = 1 << info.size_exp;
    bool special = size >= 4 && info.is_const[SRCPOS] && info.is_const[DSTPOS] && !info.ovrlap_chk && info.dst_aligned;

    // The operands in their home slots, the registers the copy writes written back and claimed.
    // The others keep what they cache: the backward copy helper keeps them, and the failure's
    // stub does not return (the locals a handler reads are written through to memory).
    x87_flush(ia);
    const std::vector<int> regs = special ? std::vector<int>{EAX, ECX, EDX, ESI, EDI}
                                          : std::vector<int>{EAX, ECX, EDX, EBX, ESI, EDI};
    int claim_bits = 0;
    for (int r : regs)
        claim_bits |= reg_bit[r];
    _flush_int_regs(ia, claim_bits, 0, 1, 0, 0, ia->BB_tbl_idx);
    for (OPINFO &o : info.op)
        if (is_op_local(&o))
            _spillout_int_oprnd(ia, &o, 0, 0);
    std::vector<int> claimed;
    for (int r : regs)
        claimed.push_back(_alloc_int_reg(ia, reg_bit[r], 0));
    bool closed = close_fp_scope(ia);
    if (special)
        special_case(ia, info);
    else
        general_case(ia, info);
    reopen_fp_scope(ia, closed);

    for (int idx : claimed)
        _free_int_reg(ia, idx, 0, 0, 1);
    if (info.size_exp == 2 && ((ca->attr >> 16) & 0xFu) == 2 && AASTORE_WB_REQUIRED) {
        OPINFO dst = info.op[DST];
        int r = _get_rd_int_oprnd(ia, &dst, 0, -1);
        gen_card_mark(ia, r);
        _free_int_reg(ia, r, 0, 0, 1);
    }
    for (OPINFO &o : info.op)
        invalidate_if_lastuse(ia, &o);
    return 0;
}
