// IA-32 instruction encoder. Every primitive composes its bytes with the helpers
// below (prefixes, opcode, ModRM/SIB, displacement, immediate) from the tables at the
// top, then emits or counts them as one instruction (emit_inst).
#include "gen_native_code.h"
#include "inst_sched.h"
#include "jit_cha.h"
#include "jit_target.h"

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const short _rd[9] = {-1, 0, 2, 1, 3, 4, 5, 6, 7};
const uint8_t reg_bit[9] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x80, 0x10, 0x20, 0x40};
const int reg_num[7] = {EAX, EDX, ECX, EBX, EBP, ESI, EDI};
const int reg_index[9] = {-1, 0, 1, 2, 3, -1, 4, 5, 6};
const uint8_t _cc[24] = {0, 0, 0x74, 0x75, 0x7C, 0x7E, 0x7F, 0x7D, 0x77, 0x73, 0x72, 0x76,
                         0x72, 0x73, 0x78, 0x79, 0x7A, 0x7B, 0, 0, 0, 0, 0x70, 0x71};
const uint8_t seg_override[6] = {0x2E, 0x36, 0x3E, 0x26, 0x64, 0x65};
const char* const regn[9] = {"---", "eax", "edx", "ecx", "ebx", "esp", "ebp", "esi", "edi"};
const char* const regn16[9] = {"--", "ax", "dx", "cx", "bx", "sp", "bp", "si", "di"};
const char* const regn8[9] = {"--", "al", "dl", "cl", "bl", "ah", "ch", "dh", "bh"};

int get_high_byte_reg(int reg) {
    switch (reg) {
    case EAX: return AH;
    case EDX: return DH;
    case ECX: return CH;
    case EBX: return BH;
    default: assert(0); return 0;
    }
}

namespace {

// One instruction being composed.
struct Inst {
    uint8_t b[24];
    int n = 0;
    void byte(uint32_t v) { b[n++] = static_cast<uint8_t>(v); }
    void word(uint32_t v) { byte(v); byte(v >> 8); }
    void dword(uint32_t v) { word(v); word(v >> 16); }
    void imm(int32_t v, int bytes) {
        if (bytes == 1) byte(v);
        else if (bytes == 2) word(v);
        else dword(v);
    }
};

inline bool is_imm8(int32_t v) { return v >= -128 && v <= 127; }
inline int hw(int reg) { return _rd[reg & 0xFFFF]; }

// Digit of an opcode's ModRM reg field, as a pseudo-register that is never recorded.
inline int digit(int n) {
    static const int pseudo[8] = {EAX, ECX, EDX, EBX, ESP, EBP, ESI, EDI};
    return NO_RECORD_REG | pseudo[n];
}

// The 32-bit register that holds a byte register.
inline int byte_owner(int reg) {
    static const int owner[9] = {0, EAX, EDX, ECX, EBX, EAX, ECX, EDX, EBX};
    return owner[reg];
}

inline void record(INSTATTR* a, int reg) {
    if (reg == 0 || (reg & NO_RECORD_REG)) return;
    a->md->used_regs |= reg_bit[reg];
}
inline void record_byte(INSTATTR* a, int reg) {
    if (reg == 0 || (reg & NO_RECORD_REG)) return;
    a->md->used_regs |= reg_bit[byte_owner(reg)];
}

// Emit or count one composed instruction (both passes), returning its length.
int emit_inst(INSTATTR* a, const Inst& in) {
    if (a->md != nullptr && a->md->cha_site_first != nullptr) cha_site_first_instruction(a, in.n);
    // While a scheduling window is open, bytes go only into its input record: code that must
    // keep its place closes the window first.
    assert((!is_CS_scope(a) || a->cs_ctrl == nullptr ||
            (a->ccp >= a->cs_ctrl->input_buf_ptr->code_buf &&
             a->ccp + in.n <= a->cs_ctrl->input_buf_ptr->code_buf + CS_CODE_BUF)) &&
           "bytes written beside an open scheduling window");
    if (a->pass == 2 && !(is_CS_scope(a) && a->cs_ctrl != nullptr))
        gen_code_room(a, a->ccp, in.n);
    std::memcpy(a->ccp, in.b, in.n);
    if (a->pass == 1) {
        a->native_code_size += in.n;
        if (a->BB_tbl_idx != 0) bbattr_add_native_code_size(a->BB_tbl[a->BB_tbl_idx], in.n);
    } else {
        a->ccp += in.n;
    }
    return in.n;
}

// ModRM (register form).
inline void modrm_rr(Inst& in, int reg, int rm) { in.byte(0xC0 | (hw(reg) << 3) | hw(rm)); }

// ModRM, SIB and displacement of a memory operand; records base and index.
void modrm_and_sib_bytes(INSTATTR* a, Inst& in, int reg, int breg, int ireg, int scale, int32_t offset) {
    if (scale == 0) ireg = 0;
    assert(((breg & 0xFFFF) != 0 || scale != 0 || ireg == 0) && "scale");
    int r = hw(reg) << 3;
    int sc;
    switch (scale) {
    case 0: sc = -1; break;
    case 1: sc = 0x00; break;
    case 2: sc = 0x40; break;
    case 4: sc = 0x80; break;
    case 8: sc = 0xC0; break;
    default:
        std::fprintf(stderr, "Unsupported scale %d in modrm_and_sib\n", scale);
        std::exit(-1);
    }
    int b = breg & 0xFFFF;
    if (b == 0) {
        if (sc < 0) {
            in.byte(0x00 | r | 5);
        } else {
            in.byte(0x00 | r | 4);
            in.byte(sc | (hw(ireg) << 3) | 5);
        }
        in.dword(offset);
    } else {
        disp d;
        if (offset != 0) d = is_imm8(offset) ? t_disp8 : t_disp32;
        else d = (b == EBP) ? t_disp8 : t_disp0;
        int mod = d == t_disp0 ? 0x00 : d == t_disp8 ? 0x40 : 0x80;
        if (sc >= 0 || b == ESP) {
            in.byte(mod | r | 4);
            if (sc >= 0) in.byte(sc | (hw(ireg) << 3) | hw(b));
            else in.byte(0x24);
        } else {
            in.byte(mod | r | hw(b));
        }
        if (d == t_disp8) in.byte(offset);
        else if (d == t_disp32) in.dword(offset);
    }
    record(a, reg);
    record(a, breg);
    if (sc >= 0) record(a, ireg);
}

void seg_prefix(Inst& in, int seg) {
    if (seg != no_override) {
        assert(seg >= cs_override && seg < no_override);
        in.byte(seg_override[seg]);
    }
}

// Stack-pointer change by delta bytes, recorded for the frame walker after the
// instruction was emitted. The offsets are 16-bit: a frame (with what the code pushes on it)
// past them is given up on.
void sp_change(INSTATTR* a, int delta) {
    instgenattribute_md* md = a->md;
    const int offset = md->current_sp_offset + delta;
    if (delta < SHRT_MIN || delta > SHRT_MAX || offset < SHRT_MIN || offset > SHRT_MAX)
        gen_give_up(a, "frame size");
    md->current_sp_offset = static_cast<int16_t>(offset);
    if (a->pass == 2 && a->minfo != nullptr && delta != 0) {
        sp_table* e = update_sp_offset_table(a, md->current_sp_offset);
        if (is_CS_scope(a) && a->cs_ctrl != nullptr)
            a->cs_ctrl->input_buf_ptr->stack_top_change = reinterpret_cast<intptr_t>(e);
    }
    assert(current_sp_offset_ia_md(a) <= 4 && "current_sp_offset_ia_md(inst_attr) <= 4");
}

// ALU opcode bases of the "op r, r/m" form, by arithmetic_op.
const uint8_t alu_rm_op[n_arithmetic_op] = {0x02, 0x2A, 0x22, 0x0A, 0x32, 0x02, 0x12, 0x2A, 0x1A, 0x3A, 0x84};
// /digit of the immediate group, by arithmetic_op.
const uint8_t alu_digit[n_arithmetic_op] = {0, 5, 4, 1, 6, 0, 2, 5, 3, 7, 0};
// Accumulator opcodes with an immediate.
const uint8_t alu_acc_op[n_arithmetic_op] = {0x04, 0x2C, 0x24, 0x0C, 0x34, 0x04, 0x14, 0x2C, 0x1C, 0x3C, 0xA8};

inline int w_bit(int size) { return size == SZ_BYTE || size == SZ_BYTEH ? 0 : 1; }
inline int imm_bytes(int size) { return size == SZ_BYTE || size == SZ_BYTEH ? 1 : size == SZ_WORD ? 2 : 4; }

void check_size124([[maybe_unused]] int size) { assert((size == 1 || size == 2 || size == 4) && "size == 1 || size == 2 || size == 4"); }

}  // namespace

// ---------------------------------------------------------------- integer moves

int _gen_move_gr_i4(INSTATTR* a, int reg_t, int32_t val) {
    Inst in;
    in.byte(0xB8 + hw(reg_t));
    in.dword(val);
    record(a, reg_t);
    return emit_inst(a, in);
}

int _gen_move_gr_gr(INSTATTR* a, int reg_t, int reg_s) {
    if ((reg_t & 0xFFFF) == (reg_s & 0xFFFF)) return 0;
    Inst in;
    in.byte(0x8B);
    modrm_rr(in, reg_t, reg_s);
    record(a, reg_t);
    record(a, reg_s);
    return emit_inst(a, in);
}

int _gen_movesx_gr_gr(INSTATTR* a, int reg_t, int reg_s, int size) {
    Inst in;
    in.byte(0x0F);
    if (size == SZ_BYTE) {
        assert(((reg_s == EAX) || (reg_s == EDX) || (reg_s == ECX) || (reg_s == EBX)) &&
               "(reg_s == EAX) || (reg_s == EDX) || (reg_s == ECX) || (reg_s == EBX)");
        in.byte(0xBE);
    } else {
        assert(size == SZ_WORD && "size == SZ_WORD");
        in.byte(0xBF);
    }
    modrm_rr(in, reg_t, reg_s);
    record(a, reg_t);
    record(a, reg_s);
    return emit_inst(a, in);
}

int _gen_move_gr_mem(INSTATTR* a, int reg, int breg, int ireg, int scale, int32_t offset, int size, int seg) {
    if (size != 1 && size != 2 && size != 4) {
        std::fprintf(stderr, "_gen_move_gr_mem: unknown oprnd size=%d\n", size);
        assert(0);
    }
    Inst in;
    seg_prefix(in, seg);
    if (size == 2) in.byte(0x66);
    if ((reg & 0xFFFF) == EAX && breg == 0 && scale == 0) {
        in.byte(size == 1 ? 0xA0 : 0xA1);
        in.dword(offset);
        record(a, reg);
    } else {
        in.byte(size == 1 ? 0x8A : 0x8B);
        modrm_and_sib_bytes(a, in, reg, breg, ireg, scale, offset);
    }
    return emit_inst(a, in);
}

int _gen_move_gr_mm(INSTATTR* a, int reg, int breg, int ireg, int scale, int32_t offset) {
    int size;
    switch (scale) {
    case 0: size = ireg == 2 ? 2 : 4; ireg = 0; break;
    case 1: size = 1; break;
    case 2: size = 2; break;
    case 4:
    case 8: size = 4; break;
    default:
        std::fprintf(stderr, "_gen_move_gr_mm: wrong scale=%d\n", scale);
        assert(0);
        size = 4;
    }
    return _gen_move_gr_mem(a, reg, breg, ireg, scale, offset, size, no_override);
}

int _gen_move_mem_gr(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int reg, int size, int seg) {
    if (size != 1 && size != 2 && size != 4) {
        std::fprintf(stderr, "_gen_move_mem_gr: unknown oprnd size=%d\n", size);
        assert(0);
    }
    Inst in;
    seg_prefix(in, seg);
    if (size == 2) in.byte(0x66);
    if (scale == 0) ireg = 0;
    if ((reg & 0xFFFF) == EAX && breg == 0 && ireg == 0) {
        in.byte(size == 1 ? 0xA2 : 0xA3);
        in.dword(offset);
        record(a, reg);
    } else {
        in.byte(size == 1 ? 0x88 : 0x89);
        modrm_and_sib_bytes(a, in, reg, breg, ireg, scale, offset);
    }
    return emit_inst(a, in);
}

int _gen_move_mm_gr(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int reg, int size) {
    return _gen_move_mem_gr(a, breg, ireg, scale, offset, reg, size, no_override);
}

int _gen_move_mm_i4(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int32_t val, int size) {
    Inst in;
    switch (size) {
    case 1: in.byte(0xC6); break;
    case 2: in.byte(0x66); in.byte(0xC7); break;
    case 4: in.byte(0xC7); break;
    default:
        std::fprintf(stderr, "_gen_move_mm_i4: unknown oprnd size=%d\n", size);
        assert(0);
        in.byte(0xC7);
        size = 4;
    }
    modrm_and_sib_bytes(a, in, digit(0), breg, ireg, scale, offset);
    in.imm(val, size);
    return emit_inst(a, in);
}

static int movexx_gr_xmm(INSTATTR* a, uint8_t op8, int reg, int breg, int ireg, int scale, int32_t offset, int size) {
    if (size == 0) {
        size = ireg == 1 ? 1 : 2;
        ireg = 0;
        scale = 0;
    }
    if (size != 1 && size != 2) {
        std::fprintf(stderr, "_gen_moveXx_gr_mm: unknown size=%d\n", size);
        assert(0);
    }
    Inst in;
    in.byte(0x0F);
    in.byte(size == 1 ? op8 : op8 + 1);
    modrm_and_sib_bytes(a, in, reg, breg, ireg, scale, offset);
    return emit_inst(a, in);
}

int _gen_movesx_gr_xmm(INSTATTR* a, int reg, int breg, int ireg, int scale, int32_t offset, int size) {
    return movexx_gr_xmm(a, 0xBE, reg, breg, ireg, scale, offset, size);
}

int _gen_movezx_gr_xmm(INSTATTR* a, int reg, int breg, int ireg, int scale, int32_t offset, int size) {
    return movexx_gr_xmm(a, 0xB6, reg, breg, ireg, scale, offset, size);
}

int _gen_lea_gr_mm(INSTATTR* a, int reg, int breg, int ireg, int scale, int32_t offset) {
    Inst in;
    in.byte(0x8D);
    modrm_and_sib_bytes(a, in, reg, breg, ireg, scale, offset);
    return emit_inst(a, in);
}

int _gen_xchg_gr_gr(INSTATTR* a, int reg_d, int reg_s) {
    assert(reg_d != reg_s && "reg_d != reg_s");
    Inst in;
    if ((reg_d & 0xFFFF) == EAX) in.byte(0x90 + hw(reg_s));
    else if ((reg_s & 0xFFFF) == EAX) in.byte(0x90 + hw(reg_d));
    else {
        in.byte(0x87);
        modrm_rr(in, reg_d, reg_s);
    }
    record(a, reg_d);
    record(a, reg_s);
    return emit_inst(a, in);
}

int _gen_cmpxchg_mm_gr(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int reg, int size) {
    assert(size == SZ_DWORD && "size == SZ_DWORD");
    (void)size;
    Inst in;
    in.byte(0x0F);
    in.byte(0xB1);
    modrm_and_sib_bytes(a, in, reg, breg, ireg, scale, offset);
    return emit_inst(a, in);
}

int _gen_rep_movs(INSTATTR* a, int size) {
    check_size124(size);
    Inst in;
    if (size == 2) in.byte(0x66);
    in.byte(0xF3);
    in.byte(size == 1 ? 0xA4 : 0xA5);
    return emit_inst(a, in);
}

static void check_cmov_cond(int cond) {
    assert((JMP_UNCOND <= cond) && (cond <= JMP_NSIGN) && "(JMP_UNCOND <= cond) && (cond <= JMP_NSIGN)");
    (void)cond;
}

int _gen_cmove_gr_gr(INSTATTR* a, int cond, int reg_t, int reg_s) {
    check_cmov_cond(cond);
    Inst in;
    in.byte(0x0F);
    in.byte(_cc[cond] - 0x30);
    modrm_rr(in, reg_t, reg_s);
    record(a, reg_t);
    record(a, reg_s);
    return emit_inst(a, in);
}

int _gen_cmove_gr_mm(INSTATTR* a, int cond, int treg, int breg, int ireg, int scale, int32_t offset, int size) {
    check_cmov_cond(cond);
    Inst in;
    if (size == 2) in.byte(0x66);
    in.byte(0x0F);
    in.byte(_cc[cond] - 0x30);
    modrm_and_sib_bytes(a, in, treg, breg, ireg, scale, offset);
    return emit_inst(a, in);
}

int _gen_setcc_gr(INSTATTR* a, int reg, int cond, int size) {
    check_cmov_cond(cond);
    assert((size == SZ_BYTE || size == SZ_BYTEH) && "size == SZ_BYTE || size == SZ_BYTEH");
    // only EAX, EDX, ECX and EBX have byte forms: the other encodings name AH..BH instead
    assert(reg >= EAX && reg <= EBX && "setcc needs a register with a byte form");
    int r = size == SZ_BYTEH ? get_high_byte_reg(reg) : reg;
    Inst in;
    in.byte(0x0F);
    in.byte(_cc[cond] + 0x20);
    modrm_rr(in, r, r);
    record_byte(a, r);
    return emit_inst(a, in);
}

int _gen_lock_prefix(INSTATTR* a) {
    Inst in;
    in.byte(0xF0);
    return emit_inst(a, in);
}

int _gen_addr(INSTATTR* a, uint32_t value) {
    Inst in;
    in.dword(value);
    return emit_inst(a, in);
}

int _gen_addr1(INSTATTR* a, uint8_t value) {
    Inst in;
    in.byte(value);
    return emit_inst(a, in);
}

// ---------------------------------------------------------------- thread block

int _gen_move_gr_fs(INSTATTR* a, int reg, int32_t offset) {
    return _gen_move_gr_mem(a, reg, 0, 0, 0, offset, 4, fs_override);
}

int _gen_move_fs_gr(INSTATTR* a, int reg) {
    return _gen_move_mem_gr(a, 0, 0, 0, 0, reg, 4, fs_override);
}

int _gen_get_ee(INSTATTR* a, int reg) {
    int n = _gen_move_gr_fs(a, reg, 0);
    return n + _gen_move_gr_mem(a, reg, reg, 0, 0, -4, 4, no_override);
}

int _gen_push_ee(INSTATTR* a, int reg) {
    int n = _gen_move_gr_fs(a, reg, 0);
    return n + _gen_push_mem(a, reg, -4, no_override);
}

// ---------------------------------------------------------------- stack

int _gen_push(INSTATTR* a, int reg) {
    Inst in;
    in.byte(0x50 + hw(reg));
    record(a, reg);
    int n = emit_inst(a, in);
    sp_change(a, -4);
    return n;
}

int _gen_pop(INSTATTR* a, int reg) {
    Inst in;
    in.byte(0x58 + hw(reg));
    record(a, reg);
    int n = emit_inst(a, in);
    sp_change(a, 4);
    return n;
}

int _gen_push_imm(INSTATTR* a, int32_t val) {
    Inst in;
    if (is_imm8(val)) {
        in.byte(0x6A);
        in.byte(val);
    } else {
        in.byte(0x68);
        in.dword(val);
    }
    int n = emit_inst(a, in);
    sp_change(a, -4);
    return n;
}

int _gen_push_mem(INSTATTR* a, int breg, int32_t offset, int seg) {
    Inst in;
    seg_prefix(in, seg);
    in.byte(0xFF);
    modrm_and_sib_bytes(a, in, digit(6), breg, 0, 0, offset);
    int n = emit_inst(a, in);
    sp_change(a, -4);
    return n;
}

int _gen_push_mm(INSTATTR* a, int breg, int32_t offset) { return _gen_push_mem(a, breg, offset, no_override); }

// ---------------------------------------------------------------- integer arithmetic

int _gen_ARITHMETIC_xgr_xgr(INSTATTR* a, int op, int reg_d, int reg_s, int size) {
    assert(op >= 0 && op < n_arithmetic_op && "0");
    Inst in;
    in.byte(alu_rm_op[op] + (size == SZ_BYTE ? 0 : 1));
    modrm_rr(in, reg_d, reg_s);
    if (size == SZ_BYTE) {
        record_byte(a, reg_d);
        record_byte(a, reg_s);
    } else {
        record(a, reg_d);
        record(a, reg_s);
    }
    return emit_inst(a, in);
}

// Common part of the immediate forms; mem is false for a register destination.
static int arith_imm(INSTATTR* a, int op, bool mem, int reg, int breg, int ireg, int scale, int32_t offset,
                     int32_t val, int size) {
    assert(op >= 0 && op < n_arithmetic_op && "0");
    assert((size == 1 || size == 2 || size == 3 || size == 4) && "0");
    assert((mem || op != gen_and || ((uint32_t)val != 0xffffffffu && val != 0)) &&
           "((unsigned long)val != 0xffffffff) && (val != 0)");
    int r = (!mem && size == SZ_BYTEH) ? get_high_byte_reg(reg) : reg;
    Inst in;
    if (size == SZ_WORD) in.byte(0x66);
    bool incdec = (op == gen_add || op == gen_sub) && (val == 1 || val == -1) && lumora_processor_type != 5;
    if (incdec) {
        bool inc = (op == gen_add) == (val == 1);
        if (mem) {
            in.byte(size == SZ_BYTE ? 0xFE : 0xFF);
            modrm_and_sib_bytes(a, in, digit(inc ? 0 : 1), breg, ireg, scale, offset);
        } else if (size == SZ_WORD || size == SZ_DWORD) {
            in.byte((inc ? 0x40 : 0x48) + hw(r));
            record(a, r);
        } else {
            in.byte(0xFE);
            modrm_rr(in, digit(inc ? 0 : 1), r);
            record_byte(a, r);
        }
        return emit_inst(a, in);
    }
    bool short_imm = false;
    if (!mem && (reg & 0xFFFF) == EAX && size != SZ_BYTEH && (size == SZ_BYTE || !is_imm8(val))) {
        in.byte(alu_acc_op[op] + w_bit(size));
        record(a, reg);
    } else {
        if (op == gen_test) {
            in.byte(0xF6 + w_bit(size));
        } else if (is_imm8(val) && (size == SZ_WORD || size == SZ_DWORD)) {
            in.byte(0x83);
            short_imm = true;
        } else {
            in.byte(0x80 + w_bit(size));
        }
        if (mem) {
            modrm_and_sib_bytes(a, in, digit(alu_digit[op]), breg, ireg, scale, offset);
        } else {
            modrm_rr(in, digit(alu_digit[op]), r);
            if (size == SZ_BYTE || size == SZ_BYTEH) record_byte(a, r);
            else record(a, r);
        }
    }
    in.imm(val, short_imm ? 1 : imm_bytes(size));
    int n = emit_inst(a, in);
    if (!mem && (reg & 0xFFFF) == ESP && size == SZ_DWORD) {
        if (op == gen_add || op == gen_add2) sp_change(a, val);
        else if (op == gen_sub || op == gen_sub2) sp_change(a, -val);
    }
    return n;
}

int _gen_ARITHMETIC_xgr_i4(INSTATTR* a, int op, int reg, int32_t val, int size) {
    return arith_imm(a, op, false, reg, 0, 0, 0, 0, val, size);
}

int _gen_ARITHMETIC_xmm_i4(INSTATTR* a, int op, int breg, int ireg, int scale, int32_t offset, int32_t val, int size) {
    return arith_imm(a, op, true, 0, breg, ireg, scale, offset, val, size);
}

int _gen_ARITHMETIC_xmm_gr(INSTATTR* a, int op, int breg, int ireg, int scale, int32_t offset, int reg, int size) {
    assert(op >= 0 && op < n_arithmetic_op && op != gen_test && "0");
    check_size124(size);
    Inst in;
    if (size == 2) in.byte(0x66);
    in.byte(alu_rm_op[op] - 2 + w_bit(size));
    modrm_and_sib_bytes(a, in, reg, breg, ireg, scale, offset);
    return emit_inst(a, in);
}

int _gen_ARITHMETIC_gr_xmm(INSTATTR* a, int op, int reg, int breg, int ireg, int scale, int32_t offset, int size) {
    assert(op >= 0 && op < n_arithmetic_op && op != gen_test && "0");
    check_size124(size);
    Inst in;
    if (size == 2) in.byte(0x66);
    in.byte(alu_rm_op[op] + w_bit(size));
    modrm_and_sib_bytes(a, in, reg, breg, ireg, scale, offset);
    return emit_inst(a, in);
}

int _gen_mul_gr_i4(INSTATTR* a, int reg_d, int reg_s, int32_t val) {
    Inst in;
    bool s = is_imm8(val);
    in.byte(s ? 0x6B : 0x69);
    modrm_rr(in, reg_d, reg_s);
    in.imm(val, s ? 1 : 4);
    record(a, reg_d);
    record(a, reg_s);
    return emit_inst(a, in);
}

int _gen_mul_gr_gr(INSTATTR* a, int reg_d, int reg_s) {
    Inst in;
    in.byte(0x0F);
    in.byte(0xAF);
    modrm_rr(in, reg_d, reg_s);
    record(a, reg_d);
    record(a, reg_s);
    return emit_inst(a, in);
}

static int group_f7(INSTATTR* a, int n, int reg) {
    Inst in;
    in.byte(0xF7);
    modrm_rr(in, digit(n), reg);
    record(a, reg);
    return emit_inst(a, in);
}

int _gen_imul_gr(INSTATTR* a, int reg) { return group_f7(a, 5, reg); }
int _gen_umul_gr(INSTATTR* a, int reg) { return group_f7(a, 4, reg); }
int _gen_div_gr(INSTATTR* a, int reg) { return group_f7(a, 7, reg); }
int _gen_udiv_gr(INSTATTR* a, int reg) { return group_f7(a, 6, reg); }
int _gen_neg_gr(INSTATTR* a, int reg) { return group_f7(a, 3, reg); }

int _gen_cdq(INSTATTR* a) {
    Inst in;
    in.byte(0x99);
    return emit_inst(a, in);
}

static int shift_digit(int op) {
    switch (op) {
    case gen_shl: return 4;
    case gen_shr: return 7;
    case gen_ushr: return 5;
    default: assert(0); return 4;
    }
}

int _gen_SHIFT_gr_i4(INSTATTR* a, int op, int reg, int32_t val) {
    Inst in;
    int n = shift_digit(op);
    if (val == 1) {
        in.byte(0xD1);
        modrm_rr(in, digit(n), reg);
    } else {
        in.byte(0xC1);
        modrm_rr(in, digit(n), reg);
        in.byte(val);
    }
    record(a, reg);
    return emit_inst(a, in);
}

int _gen_SHIFT_gr(INSTATTR* a, int op, int reg) {
    Inst in;
    in.byte(0xD3);
    modrm_rr(in, digit(shift_digit(op)), reg);
    record(a, reg);
    return emit_inst(a, in);
}

int _gen_SHIFT8_gr_gr_i4(INSTATTR* a, int op, int reg1, int reg2, int32_t val) {
    if (val == 0) return 0;
    assert((op == gen_shld || op == gen_shrd) && "0");
    Inst in;
    in.byte(0x0F);
    in.byte(op == gen_shld ? 0xA4 : 0xAC);
    modrm_rr(in, reg2, reg1);
    in.byte(val);
    record(a, reg1);
    record(a, reg2);
    return emit_inst(a, in);
}

int _gen_SHIFT8_gr_gr_gr(INSTATTR* a, int op, int reg1, int reg2, int reg3) {
    assert(reg3 == ECX && "reg3 == ECX");
    (void)reg3;
    assert((op == gen_shld || op == gen_shrd) && "0");
    Inst in;
    in.byte(0x0F);
    in.byte(op == gen_shld ? 0xA5 : 0xAD);
    modrm_rr(in, reg2, reg1);
    record(a, reg1);
    record(a, reg2);
    return emit_inst(a, in);
}

// ---------------------------------------------------------------- control transfer

int _gen_jmpcc(INSTATTR* a, int cond, CODEPTR target, int jmp_kind) {
    assert((JMP_UNCOND <= cond) && (cond <= JMP_NO) && "(JMP_UNCOND <= cond) && (cond <= JMP_NO)");
    assert(cond == JMP_UNCOND || _cc[cond] != 0);
    bool placeholder = reinterpret_cast<uint32_t>(target) == JIT_PLACEHOLDER;
    if (a->pass == 1) {
        // Only the length is wanted; the long form bounds what the write pass emits.
        Inst in;
        int len = jmp_kind == JMP_SHORT ? 2 : cond == JMP_UNCOND ? 5 : 6;
        for (int i = 0; i < len; i++) in.byte(0);
        a->native_code_size += len;
        if (a->BB_tbl_idx != 0) bbattr_add_native_code_size(a->BB_tbl[a->BB_tbl_idx], len);
        return len;
    }
    if (jmp_kind == JMP_LONG && !placeholder && is_imm8(static_cast<int32_t>(target - (a->ccp + 2))))
        jmp_kind = JMP_SHORT;
    Inst in;
    if (jmp_kind == JMP_SHORT) {
        int32_t off = placeholder ? static_cast<int8_t>(JIT_PLACEHOLDER & 0xFF) : static_cast<int32_t>(target - (a->ccp + 2));
        assert((placeholder || is_imm8(off)) && "IS_IMM8(offset)");
        in.byte(cond == JMP_UNCOND ? 0xEB : _cc[cond]);
        in.byte(off);
    } else {
        int len = cond == JMP_UNCOND ? 5 : 6;
        int32_t off = placeholder ? static_cast<int32_t>(JIT_PLACEHOLDER) : static_cast<int32_t>(target - (a->ccp + len));
        // A jump whose 2-byte form reaches the target must have asked for the long form.
        // The test is on the 2-byte displacement: a long displacement of 124..127 belongs
        // to a target just out of the short form's reach.
        assert((placeholder || !is_imm8(static_cast<int32_t>(target - (a->ccp + 2))) || jmp_kind == JMP_FORCE_LONG) &&
               "!IS_IMM8(offset) || (jmp_kind == JMP_FORCE_LONG)");
        if (cond == JMP_UNCOND) {
            in.byte(0xE9);
        } else {
            in.byte(0x0F);
            in.byte(_cc[cond] + 0x10);
        }
        in.dword(off);
    }
    return emit_inst(a, in);
}

int _gen_call(INSTATTR* a, int opc_offset) {
    uint32_t entry = _GET_DECODE_TABLE_BASE()[opc_offset];
    Inst in;
    in.byte(0xE8);
    in.dword(entry - (reinterpret_cast<uint32_t>(a->ccp) + 5));
    return emit_inst(a, in);
}

int _gen_call_(INSTATTR* a, CODEPTR target, struct methodblock* mb) {
    (void)mb;
    Inst in;
    in.byte(0xE8);
    uint32_t t = reinterpret_cast<uint32_t>(target);
    in.dword(t == JIT_PLACEHOLDER ? JIT_PLACEHOLDER : t - (reinterpret_cast<uint32_t>(a->ccp) + 5));
    return emit_inst(a, in);
}

int _gen_call_gr(INSTATTR* a, int reg) {
    Inst in;
    in.byte(0xFF);
    modrm_rr(in, digit(2), reg);
    record(a, reg);
    return emit_inst(a, in);
}

int _gen_call_indirect(INSTATTR* a, int reg, int32_t offset) {
    assert(reg != ESP && !(reg == EBP && offset == 0));
    Inst in;
    in.byte(0xFF);
    if (offset == 0) {
        in.byte(0x10 | hw(reg));
    } else if (is_imm8(offset)) {
        in.byte(0x50 | hw(reg));
        in.byte(offset);
    } else {
        in.byte(0x90 | hw(reg));
        in.dword(offset);
    }
    record(a, reg);
    return emit_inst(a, in);
}

int _gen_call_indirect_mm(INSTATTR* a, uint32_t target) {
    Inst in;
    in.byte(0xFF);
    in.byte(0x15);
    in.dword(target);
    return emit_inst(a, in);
}

int _gen_jmp_gr(INSTATTR* a, int cond, int ccr, int target) {
    (void)cond;
    (void)ccr;
    Inst in;
    in.byte(0xFF);
    modrm_rr(in, digit(4), target);
    record(a, target);
    return emit_inst(a, in);
}

int _gen_ret(INSTATTR* a) {
    Inst in;
    in.byte(0xC3);
    return emit_inst(a, in);
}

// ---------------------------------------------------------------- x87

static int fmem(INSTATTR* a, uint8_t op, int n, int breg, int ireg, int scale, int32_t offset) {
    Inst in;
    in.byte(op);
    modrm_and_sib_bytes(a, in, digit(n), breg, ireg, scale, offset);
    return emit_inst(a, in);
}

static int f2(INSTATTR* a, uint8_t b1, uint8_t b2) {
    Inst in;
    in.byte(b1);
    in.byte(b2);
    return emit_inst(a, in);
}

int _gen_move_fr_mm(INSTATTR* a, int breg, int ireg, int scale, int32_t offset) { return fmem(a, 0xD9, 0, breg, ireg, scale, offset); }
int _gen_move_fr8_mm(INSTATTR* a, int breg, int ireg, int scale, int32_t offset) { return fmem(a, 0xDD, 0, breg, ireg, scale, offset); }
int _gen_move_mm_fr(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int pop) {
    return fmem(a, 0xD9, pop ? 3 : 2, breg, ireg, scale, offset);
}
int _gen_move_mm_fr8(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int pop) {
    return fmem(a, 0xDD, pop ? 3 : 2, breg, ireg, scale, offset);
}
int _gen_move_fri_mm(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int size) {
    return size == SZ_DWORD ? fmem(a, 0xDB, 0, breg, ireg, scale, offset) : fmem(a, 0xDF, 5, breg, ireg, scale, offset);
}
int _gen_move_mm_fr4i(INSTATTR* a, int breg, int32_t offset) { return fmem(a, 0xDB, 2, breg, 0, 0, offset); }
int _gen_move_mm_fr8i(INSTATTR* a, int breg, int32_t offset) { return fmem(a, 0xDF, 7, breg, 0, 0, offset); }

int _gen_move_fr_imm(INSTATTR* a, int val) {
    assert((val == 0 || val == 1) && "0");
    return f2(a, 0xD9, val == 0 ? 0xEE : 0xE8);
}

int _gen_move_fr_fr(INSTATTR* a, int reg_t, int reg_s, int pop) {
    assert(((reg_t == FPR0) || (reg_s == FPR0)) && "(reg_t == FPR0) || (reg_s == FPR0)");
    if (reg_s < reg_t) return f2(a, 0xDD, (pop ? 0xD8 : 0xD0) + reg_t);
    return f2(a, 0xD9, 0xC0 + reg_s);
}

int _gen_cmove_fr_fr(INSTATTR* a, int cond, int reg_t, int reg_s) {
    assert(reg_t == FPR0 && "reg_t == FPR0");
    assert(((cond == JMP_C) || (cond == JMP_NC)) && "(cond == JMP_C) || (cond == JMP_NC)");
    (void)reg_t;
    return f2(a, cond == JMP_C ? 0xDA : 0xDB, 0xC0 + reg_s);
}

int _gen_xchg_fr_fr(INSTATTR* a, int reg_1, int reg_2) {
    if (reg_1 != 0 && reg_2 != 0) {
        Inst in;
        in.byte(0xD9); in.byte(0xC8 + reg_1);
        in.byte(0xD9); in.byte(0xC8 + reg_2);
        in.byte(0xD9); in.byte(0xC8 + reg_1);
        return emit_inst(a, in);
    }
    return f2(a, 0xD9, 0xC8 + (reg_1 != 0 ? reg_1 : reg_2));
}

int _gen_pop_fr(INSTATTR* a) { return f2(a, 0xDD, 0xD8); }
int _gen_push_fr(INSTATTR* a) { return f2(a, 0xD9, lumora_processor_type < 4 ? 0xF6 : 0xEE); }
int _gen_fdecstp(INSTATTR* a) { return f2(a, 0xD9, 0xF6); }

static void check_fcmp(int reg1, int reg2, int pop_cnt) {
    assert(reg2 == FPR0 && "reg2 == FPR0");
    assert((pop_cnt >= 0) && (pop_cnt <= 2) && "(pop_cnt >= 0) && (pop_cnt <= 2)");
    assert(((pop_cnt != 2) || (reg1 == FPR1)) && "(pop_cnt != 2) || (reg1 == FPR1)");
    (void)reg1; (void)reg2; (void)pop_cnt;
}

int _gen_cmp_fr_fr(INSTATTR* a, int reg1, int reg2, int pop_cnt) {
    check_fcmp(reg1, reg2, pop_cnt);
    if (pop_cnt == 2) return f2(a, 0xDE, 0xD9);
    return f2(a, 0xD8, (pop_cnt ? 0xD8 : 0xD0) + reg1);
}

int _gen_cmpi_fr_fr(INSTATTR* a, int reg1, int reg2, int pop_cnt) {
    check_fcmp(reg1, reg2, pop_cnt);
    Inst in;
    in.byte(pop_cnt == 0 ? 0xDB : 0xDF);
    in.byte(0xF0 + reg1);
    if (pop_cnt == 2) {
        in.byte(0xDD);
        in.byte(0xD8);
    }
    return emit_inst(a, in);
}

namespace {
enum { FA_ADD, FA_SUB, FA_SUBR, FA_MUL, FA_DIV, FA_DIVR };
const uint8_t fr_st0_op[6] = {0xC0, 0xE8, 0xE0, 0xC8, 0xF8, 0xF0};  // op st(i), st0
const uint8_t st0_fr_op[6] = {0xC0, 0xE0, 0xE8, 0xC8, 0xF0, 0xF8};  // op st0, st(i)

int farith(INSTATTR* a, int kind, int reg_1, int reg_2, int pop) {
    assert(((reg_1 == FPR0) || (reg_2 == FPR0)) && "(reg_1 == FPR0) || (reg_2 == FPR0)");
    if (reg_1 != 0) return f2(a, pop ? 0xDE : 0xDC, fr_st0_op[kind] + reg_1);
    assert(pop == NO_POP && "pop == NO_POP");
    return f2(a, 0xD8, st0_fr_op[kind] + reg_2);
}
}  // namespace

int _gen_add_fr_fr(INSTATTR* a, int r1, int r2, int pop) { return farith(a, FA_ADD, r1, r2, pop); }
int _gen_sub_fr_fr(INSTATTR* a, int r1, int r2, int pop) { return farith(a, FA_SUB, r1, r2, pop); }
int _gen_subr_fr_fr(INSTATTR* a, int r1, int r2, int pop) { return farith(a, FA_SUBR, r1, r2, pop); }
int _gen_mul_fr_fr(INSTATTR* a, int r1, int r2, int pop) { return farith(a, FA_MUL, r1, r2, pop); }
int _gen_div_fr_fr(INSTATTR* a, int r1, int r2, int pop) { return farith(a, FA_DIV, r1, r2, pop); }
int _gen_divr_fr_fr(INSTATTR* a, int r1, int r2, int pop) { return farith(a, FA_DIVR, r1, r2, pop); }

int _gen_rem_fr_fr(INSTATTR* a, int reg_1, int reg_2) {
    assert((reg_1 == FPR1) && (reg_2 == FPR0) && "(reg_1 == FPR1) && (reg_2 == FPR0)");
    (void)reg_1; (void)reg_2;
    return f2(a, 0xD9, 0xF8);
}

int _gen_neg_fr(INSTATTR* a, int reg) { assert(reg == FPR0 && "reg == FPR0"); (void)reg; return f2(a, 0xD9, 0xE0); }
int _gen_abs_fr(INSTATTR* a, int reg) { assert(reg == FPR0 && "reg == FPR0"); (void)reg; return f2(a, 0xD9, 0xE1); }
int _gen_test_fr(INSTATTR* a, int reg) { assert(reg == FPR0 && "reg == FPR0"); (void)reg; return f2(a, 0xD9, 0xE4); }
int _gen_fxam(INSTATTR* a) { return f2(a, 0xD9, 0xE5); }
int _gen_fnstsw(INSTATTR* a) { return f2(a, 0xDF, 0xE0); }
int _gen_sahf(INSTATTR* a) { return _gen_addr1(a, 0x9E); }
int _gen_finit(INSTATTR* a) { return f2(a, 0xDB, 0xE3); }
int _gen_fldln2(INSTATTR* a) { return f2(a, 0xD9, 0xED); }
int _gen_fyl2x(INSTATTR* a) { return f2(a, 0xD9, 0xF1); }

int _gen_math_fr(INSTATTR* a, int intrinsic) {
    uint8_t op;
    switch (intrinsic) {
    case 9: op = 0xF5; break;
    case 10:
    case 30: op = 0xF3; break;
    case 25: op = 0xFE; break;
    case 26: op = 0xFF; break;
    case 27: op = 0xF2; break;
    case 33: op = 0xFA; break;
    case 36: op = 0xFC; break;
    default: assert(0); op = 0xFA;
    }
    return f2(a, 0xD9, op);
}

int _gen_ARITHMETIC_fr_mm(INSTATTR* a, int op, int breg, int ireg, int scale, int32_t offset, int size) {
    static const uint8_t fdigit[8] = {0, 4, 1, 6, 5, 7, 2, 3};
    assert((size == SZ_DWORD || size == SZ_QWORD) && "size == SZ_DWORD || size == SZ_QWORD");
    assert(op >= gen_fadd && op <= gen_fcomp && "0");
    return fmem(a, size == SZ_DWORD ? 0xD8 : 0xDC, fdigit[op], breg, ireg, scale, offset);
}

int _gen_fldcw_mm(INSTATTR* a, int32_t offset) {
    Inst in;
    in.byte(0xD9);
    in.byte(0x2D);
    in.dword(reinterpret_cast<uint32_t>(_GET_FCONTROL_WORD_BASE()) + offset);
    return emit_inst(a, in);
}

// ---------------------------------------------------------------- padding

int _gen_nop(INSTATTR* a, int count) {
    static const uint8_t nop7[] = {0x8D, 0xA4, 0x24, 0x00, 0x00, 0x00, 0x00};
    static const uint8_t nop6[] = {0x8D, 0x80, 0x00, 0x00, 0x00, 0x00};
    static const uint8_t nop4[] = {0x8D, 0x64, 0x24, 0x00};
    static const uint8_t nop3[] = {0x8D, 0x24, 0x24};
    static const uint8_t nop2[] = {0x8D, 0x00};
    static const uint8_t nop1[] = {0x90};
    static const uint8_t* const forms[8] = {nullptr, nop1, nop2, nop3, nop4, nop4, nop6, nop7};
    static const int form_len[8] = {0, 1, 2, 3, 4, 4, 6, 7};
    int total = 0;
    while (count > 0) {
        int k = count >= 7 ? 7 : count;
        Inst in;
        for (int i = 0; i < form_len[k]; i++) in.byte(forms[k][i]);
        total += emit_inst(a, in);
        count -= in.n;
    }
    return total;
}

void _make_code_align(INSTATTR* a, int offset, int align) {
    if (a->pass == 1) {
        a->native_code_size += align;
        if (a->BB_tbl_idx != 0) bbattr_add_native_code_size(a->BB_tbl[a->BB_tbl_idx], align);
        return;
    }
    uint32_t pos = reinterpret_cast<uint32_t>(a->ccp) + offset;
    int npad = static_cast<int>((align - pos % align) % align);
    if (npad == 12) {
        _gen_nop(a, 6);
        _gen_nop(a, 6);
    } else {
        _gen_nop(a, npad);
    }
}

void _prevent_DCU_splits_nbytes(INSTATTR* a, int offset, int data_size) {
    if (a->pass == 1) {
        a->native_code_size += data_size - 1;
        if (a->BB_tbl_idx != 0) bbattr_add_native_code_size(a->BB_tbl[a->BB_tbl_idx], data_size - 1);
        return;
    }
    uint32_t first = reinterpret_cast<uint32_t>(a->ccp) + offset;
    uint32_t last = first + data_size - 1;
    if (first / 32 != last / 32) _make_code_align(a, offset, 32);
}
