// Scheduling-aware integer instructions. Each operation picks its instruction form,
// then either encodes it at the code pointer (scope closed) or encodes it into the
// scheduler's input record, describes its resources and hands it to insert_inst.
#include "gen_cs_int.h"
#include "gen_native_code.h"
#include "inst_sched.h"

#include <cassert>

namespace {

constexpr int32_t F = CS_RES_FLAGS;

inline int32_t r(int reg) { return reg_bit[reg & 0xFFFF]; }
inline int32_t x_of(int32_t mem_class) { return (mem_class & MEM_CAN_TRAP) ? 0x80 : 0; }
inline int32_t s_of(int32_t mem_class) { return (mem_class & 0x42) == 0x02 ? 0x80 : 0; }
inline int32_t addr_of(int breg, int ireg, int scale) { return r(breg) | (scale != 0 ? r(ireg) : 0); }
inline bool is_imm8(int32_t v) { return v >= -128 && v <= 127; }
inline bool carry_op(int op) { return op == gen_adc || op == gen_sbb; }
inline int cyc34(int ge4, int lt4) { return lumora_processor_type >= 4 ? ge4 : lt4; }

struct Sched {
    int32_t read_data = 0, read_addr = 0, write = 0, mem_class = NO_MEM_OP;
    intptr_t offset = 0;
    int cycle = 1;
    int32_t pipe = 0;
    int patch_tail = 0;          // 1 or 4: patch_offset = address of the last bytes
    int max_len = 0;             // assertion bound on the scheduled length
};

// The schedulable protocol around one encoder call (or a fixed group of calls).
template <class Enc>
int schedulable(INSTATTR* a, const Sched& s, Enc encode) {
    if (!is_CS_scope(a)) return encode();
    cs_struct* cs = a->cs_ctrl;
    inst_buf* in = cs->input_buf_ptr;
    a->ccp = in->code_buf;
    int len = encode();
    if (len == 0) return 0;
    assert((s.max_len == 0 || len <= s.max_len) && "len <= 7");
    set_scheduling_info(a, len, s.read_data, s.read_addr, s.write, s.mem_class, s.offset, s.cycle, s.pipe);
    if (s.patch_tail) in->patch_offset = reinterpret_cast<intptr_t>(in->code_buf + len - s.patch_tail);
    return insert_inst(a);
}

// The barrier protocol.
template <class Enc>
int barrier(INSTATTR* a, Enc encode) {
    if (!is_CS_scope(a)) return encode();
    bool sched = !is_no_scheduling(a);
    if (sched) {
        a->status &= ~IS_CS_SCOPE;
        a->ccp = cs_bb_finalize(a);
    }
    int n = encode();
    if (sched && !is_CS_scope(a)) {
        a->status |= IS_CS_SCOPE;
        cs_bb_initialize(a, a->ccp);
    }
    return n;
}

Sched reg_op(int32_t rd, int32_t w, int cycle, int32_t pipe) {
    Sched s;
    s.read_data = rd;
    s.write = w;
    s.cycle = cycle;
    s.pipe = pipe;
    return s;
}

Sched mem_op(int32_t rd, int breg, int ireg, int scale, int32_t w, int32_t mem_class, int32_t offset, int cycle,
             int32_t pipe) {
    Sched s;
    s.read_data = rd;
    s.read_addr = addr_of(breg, ireg, scale);
    s.write = w;
    s.mem_class = mem_class;
    s.offset = offset;
    s.cycle = cycle;
    s.pipe = pipe;
    return s;
}

// Reserve of the size pass for the register-memory forms encoded directly.
void size_pass_reserve(INSTATTR* a, int32_t mem_class) {
    if (!is_CS_scope(a) && a->pass == 1 && !(mem_class & MEM_NO_FREE_REG)) a->native_code_size += 3;
}

}  // namespace

int set_scheduling_info(INSTATTR* a, int len, int32_t read_data, int32_t read_addr, int32_t write_reg,
                        int32_t mem_class, intptr_t offset, int cycle, int32_t pipe) {
    if (len > 7) {
        if (lumora_processor_type == 4) pipe = 0;
        else if (lumora_processor_type == 3 && (pipe == 1 || pipe == 2))
            pipe = (lumora_processor_mmx_support && len <= 11) ? 2 : 0;
    }
    inst_buf* in = a->cs_ctrl->input_buf_ptr;
    in->code_len = len;
    in->read_data_reg_attrib = read_data;
    in->read_addr_reg_attrib = read_addr;
    in->write_reg_attrib = write_reg;
    in->op_attrib = mem_class;
    in->mem_offset = offset;
    in->n_post_hazard = cycle;
    in->required_ALU = pipe;
    return 0;
}

// ---------------------------------------------------------------- register forms

int gen_move_gr_i4_5bytes(INSTATTR* a, int reg, int32_t val) {
    return schedulable(a, reg_op(0, r(reg), 1, 0x10001), [&] { return _gen_move_gr_i4(a, reg, val); });
}

int gen_move_gr_i4(INSTATTR* a, int reg, int32_t val) {
    if (!Is_keep_condition_flags_iattr(a)) {
        if (val == 0) return gen_arithmetic_gr_gr(a, gen_xor, reg, reg);
        if (val == -1) return gen_arithmetic_gr_i4(a, gen_or, reg, -1);
    }
    return gen_move_gr_i4_5bytes(a, reg, val);
}

int gen_move_gr_gr(INSTATTR* a, int treg, int sreg) {
    if (treg == sreg) return 0;
    return schedulable(a, reg_op(r(sreg), r(treg), 1, 0x10001), [&] { return _gen_move_gr_gr(a, treg, sreg); });
}

int gen_movesx_gr_gr(INSTATTR* a, int treg, int sreg, int size) {
    return schedulable(a, reg_op(r(sreg), r(treg), cyc34(1, 3), 0x10000),
                       [&] { return _gen_movesx_gr_gr(a, treg, sreg, size); });
}

int gen_lea_gr_mm(INSTATTR* a, int treg, int breg, int ireg, int scale, int32_t offset) {
    if (lumora_processor_type == 5 && (scale == 2 || scale == 4 || scale == 8) && ireg != breg) {
        assert(ireg != 0 && "ireg != 0");
        // Doubling the index in place is only sound when the lea overwrites it anyway.
        if (ireg == treg) {
            for (int k = scale; k > 1; k >>= 1) gen_arithmetic_gr_gr(a, gen_add, ireg, ireg);
            scale = 1;
        }
    }
    if (offset == 0) {
        if (breg == 0 && ireg != 0 && scale == 1) return gen_move_gr_gr(a, treg, ireg);
        if (breg != 0 && (ireg == 0 || scale == 0)) return gen_move_gr_gr(a, treg, breg);
    }
    Sched s = reg_op(0, r(treg), 1, 0x10001);
    s.read_addr = addr_of(breg, ireg, scale);
    s.max_len = 7;
    return schedulable(a, s, [&] { return _gen_lea_gr_mm(a, treg, breg, ireg, scale, offset); });
}

int gen_cmp_gr_gr(INSTATTR* a, int reg1, int reg2) {
    return schedulable(a, reg_op(r(reg1) | r(reg2), F, lumora_processor_type == 3 ? 0 : 1, 0x10001),
                       [&] { return _gen_ARITHMETIC_xgr_xgr(a, gen_cmp, reg1, reg2, 4); });
}

int gen_cmp_gr_i4(INSTATTR* a, int reg, int32_t val) {
    if (val == 0) return gen_test_gr_gr(a, reg, reg, 4);
    return schedulable(a, reg_op(r(reg), F, lumora_processor_type == 3 ? 0 : 1, 0x10001),
                       [&] { return _gen_ARITHMETIC_xgr_i4(a, gen_cmp, reg, val, 4); });
}

int gen_test_gr_gr(INSTATTR* a, int reg1, int reg2, int size) {
    return schedulable(a, reg_op(r(reg1) | r(reg2), F, 0, 0x10001),
                       [&] { return _gen_ARITHMETIC_xgr_xgr(a, gen_test, reg1, reg2, size); });
}

int gen_test_gr_i4(INSTATTR* a, int reg, int32_t val, int size) {
    return schedulable(a, reg_op(r(reg), F, 0, reg == EAX ? 0x10001 : 0x10000),
                       [&] { return _gen_ARITHMETIC_xgr_i4(a, gen_test, reg, val, size); });
}

int gen_arithmetic_gr_gr(INSTATTR* a, int op, int reg_d, int reg_s) {
    bool c = carry_op(op);
    return schedulable(a, reg_op(r(reg_d) | r(reg_s) | (c ? F : 0), r(reg_d) | F, 1, c ? 2 : 0x10001),
                       [&] { return _gen_ARITHMETIC_xgr_xgr(a, op, reg_d, reg_s, 4); });
}

int gen_arithmetic_gr_i4(INSTATTR* a, int op, int reg, int32_t val) {
    if (val == 0 && (op == gen_add || op == gen_sub || op == gen_or || op == gen_xor)) return 0;
    if (op == gen_and && val == -1) return 0;
    if (op == gen_and && val == 0) return gen_arithmetic_gr_gr(a, gen_xor, reg, reg);
    bool c = carry_op(op);
    return schedulable(a, reg_op(r(reg) | (c ? F : 0), r(reg) | F, 1, c ? 2 : 0x10001),
                       [&] { return _gen_ARITHMETIC_xgr_i4(a, op, reg, val, 4); });
}

int gen_arithmetic_gr_i4_for_cc(INSTATTR* a, int op, int reg, int32_t val) {
    assert(((op == gen_add) || (op == gen_sub)) && "(op == gen_add) || (op == gen_sub)");
    assert(val != 0 && "val != 0");
    // add and sub proper (never inc or dec), so that every arithmetic flag is set.
    int eop = op == gen_add ? gen_add2 : gen_sub2;
    return schedulable(a, reg_op(r(reg), r(reg) | F, lumora_processor_type == 3 ? 0 : 1, 0x10001),
                       [&] { return _gen_ARITHMETIC_xgr_i4(a, eop, reg, val, 4); });
}

int gen_mul_gr_i4(INSTATTR* a, int treg, int sreg, int32_t val) {
    return schedulable(a, reg_op(r(sreg), r(treg) | F, lumora_processor_type == 4 ? 4 : 11, 0),
                       [&] { return _gen_mul_gr_i4(a, treg, sreg, val); });
}

int gen_mul_gr_gr(INSTATTR* a, int treg, int sreg) {
    return schedulable(a, reg_op(r(treg) | r(sreg), r(treg) | F, lumora_processor_type == 4 ? 4 : 11, 0x10000),
                       [&] { return _gen_mul_gr_gr(a, treg, sreg); });
}

int gen_imul_gr(INSTATTR* a, int sreg) {
    return schedulable(a, reg_op(r(sreg) | r(EAX), 0x103, lumora_processor_type == 4 ? 4 : 11, 0x10000),
                       [&] { return _gen_imul_gr(a, sreg); });
}

int gen_umul_gr(INSTATTR* a, int sreg) {
    return schedulable(a, reg_op(r(sreg) | r(EAX), 0x103, lumora_processor_type == 4 ? 4 : 11, 0x10000),
                       [&] { return _gen_umul_gr(a, sreg); });
}

int gen_div_gr(INSTATTR* a, int reg) {
    Sched s = reg_op(r(reg) | 0x81, 0x103, cyc34(17, 41), 0);
    s.mem_class = MEM_CAN_TRAP | NO_MEM_OP;
    return schedulable(a, s, [&] { return _gen_div_gr(a, reg); });
}

int gen_shift_gr_i4(INSTATTR* a, int op, int reg, int32_t val) {
    if (val == 0) return 0;
    if (op == gen_shl && (val == 1 || (lumora_processor_type == 5 && (val == 2 || val == 3)))) {
        int n = 0;
        for (int i = 0; i < val; i++) n = gen_arithmetic_gr_gr(a, gen_add, reg, reg);
        return n;
    }
    return schedulable(a, reg_op(r(reg), r(reg) | F, 1, 0x10002), [&] { return _gen_SHIFT_gr_i4(a, op, reg, val); });
}

int gen_shift_gr(INSTATTR* a, int op, int reg) {
    return schedulable(a, reg_op(r(reg) | r(ECX), r(reg) | F, cyc34(1, 4), 0x10000),
                       [&] { return _gen_SHIFT_gr(a, op, reg); });
}

int gen_shift8_gr_gr_i4(INSTATTR* a, int op, int reg1, int reg2, int32_t val) {
    if (val == 0) return 0;
    return schedulable(a, reg_op(r(reg1) | r(reg2), r(reg1) | r(reg2) | F, 4, 0),
                       [&] { return _gen_SHIFT8_gr_gr_i4(a, op, reg1, reg2, val); });
}

int gen_xchg_gr_gr(INSTATTR* a, int reg1, int reg2) {
    int cyc = (reg1 == EAX || reg2 == EAX) ? 2 : 3;
    return schedulable(a, reg_op(r(reg1) | r(reg2), r(reg1) | r(reg2), cyc, 0),
                       [&] { return _gen_xchg_gr_gr(a, reg1, reg2); });
}

int gen_neg_gr(INSTATTR* a, int reg) {
    return schedulable(a, reg_op(r(reg), r(reg) | F, 1, 0x10001), [&] { return _gen_neg_gr(a, reg); });
}

int gen_cdq(INSTATTR* a) {
    if (lumora_processor_type == 3) {
        int n = gen_move_gr_gr(a, EDX, EAX);
        return n + gen_shift_gr_i4(a, gen_shr, EDX, 31);
    }
    return schedulable(a, reg_op(r(EAX), r(EDX), 2, 0x10000), [&] { return _gen_cdq(a); });
}

int gen_cmove_gr_gr(INSTATTR* a, int cond, int treg, int sreg) {
    assert(lumora_processor_cmov_support && "IS_CMOV_SUPPORTED");
    if (treg == sreg) return 0;
    return schedulable(a, reg_op(r(sreg) | F, r(treg), 1, 0), [&] { return _gen_cmove_gr_gr(a, cond, treg, sreg); });
}

int gen_setcc_gr(INSTATTR* a, int reg, int cond, int size) {
    return schedulable(a, reg_op(F, r(reg), 1, 0x10000), [&] { return _gen_setcc_gr(a, reg, cond, size); });
}

int gen_cmp_gr_gr_jmp_move_gr_gr(INSTATTR* a, int creg1, int creg2, int cond, int mreg1, int mreg2) {
    Sched s = reg_op(r(creg1) | r(creg2) | r(mreg1) | r(mreg2), r(mreg1) | F, 1, 0);
    return schedulable(a, s, [&] {
        int n = _gen_ARITHMETIC_xgr_xgr(a, gen_cmp, creg1, creg2, 4);
        CODEPTR j = a->ccp;
        int nj = _gen_jmpcc(a, cond, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_SHORT);
        int nm = _gen_move_gr_gr(a, mreg1, mreg2);
        if (a->pass == 2) j[1] = static_cast<unsigned char>(nm);
        return n + nj + nm;
    });
}

int gen_cmp_gr_i4_jmp_move_gr_i4(INSTATTR* a, int creg, int32_t cval, int cond, int mreg, int32_t mval) {
    Sched s = reg_op(r(mreg) | r(creg), r(mreg) | F, 1, 0);
    return schedulable(a, s, [&] {
        int n = cval == 0 ? _gen_ARITHMETIC_xgr_xgr(a, gen_test, creg, creg, 4)
                          : _gen_ARITHMETIC_xgr_i4(a, gen_cmp, creg, cval, 4);
        CODEPTR j = a->ccp;
        int nj = _gen_jmpcc(a, cond, reinterpret_cast<CODEPTR>(JIT_PLACEHOLDER), JMP_SHORT);
        int nm = mval == 0 ? _gen_ARITHMETIC_xgr_xgr(a, gen_xor, mreg, mreg, 4) : _gen_move_gr_i4(a, mreg, mval);
        if (a->pass == 2) j[1] = static_cast<unsigned char>(nm);
        return n + nj + nm;
    });
}

int gen_jmp_schedule(INSTATTR* a, int cond, CODEPTR target, int jmp_kind) {
    // Inside a window the jump's own address is not known yet: only jumps to a site
    // resolved later (placeholder) can be scheduled.
    assert((!is_CS_scope(a) || reinterpret_cast<uint32_t>(target) == JIT_PLACEHOLDER) &&
           "scheduled jumps go to the placeholder");
    Sched s = reg_op(0x180, 0, 1, 0x10003);
    s.mem_class = MEM_CAN_TRAP | NO_MEM_OP;
    s.patch_tail = jmp_kind == JMP_SHORT ? 1 : 4;
    return schedulable(a, s, [&] { return _gen_jmpcc(a, cond, target, jmp_kind); });
}

// ---------------------------------------------------------------- memory forms

int gen_move_gr_mem(INSTATTR* a, int treg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class) {
    if (size == 8) size = 4;
    if (size == 0) {
        assert(scale == 0 && "scale == 0");
        size = ireg == 2 ? 2 : 4;
        ireg = 0;
    }
    Sched s = mem_op(x_of(mem_class) | s_of(mem_class), breg, ireg, scale, r(treg), mem_class, offset, 1, 0x10001);
    return schedulable(a, s, [&] { return _gen_move_gr_mem(a, treg, breg, ireg, scale, offset, size, no_override); });
}

int gen_move_mm_gr(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int sreg, int size, int32_t mem_class) {
    assert((size != 1 || sreg == EAX || sreg == EDX || sreg == ECX || sreg == EBX) &&
           "sreg==EAX || sreg==EDX || sreg==ECX || sreg==EBX");
    assert((!is_CS_scope(a) || (mem_class & Mem_Write_OP)) && "mem_class & Mem_Write_OP");
    Sched s = mem_op(r(sreg) | x_of(mem_class) | s_of(mem_class), breg, ireg, scale, 0, mem_class, offset, 1, 1);
    return schedulable(a, s, [&] { return _gen_move_mm_gr(a, breg, ireg, scale, offset, sreg, size); });
}

int gen_move_mm_i4(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int32_t val, int size, int32_t mem_class) {
    bool split = lumora_processor_type == 4 ? size == 2 : (!is_imm8(offset) || (ireg != 0 && scale > 1));
    if (split && _num_of_free_int_regs(a, 0xFF) > 0) {
        int t = reg_num[_alloc_int_reg(a, size > 1 ? 0x7F : 0x0F, 0)];
        assert((t != breg) && (t != ireg) && "(treg != breg) && (treg != ireg)");
        gen_move_gr_i4(a, t, val);
        int n = gen_move_mm_gr(a, breg, ireg, scale, offset, t, size, mem_class);
        _free_int_reg(a, reg_index[t], 0, 0, 1);
        return n;
    }
    assert((!is_CS_scope(a) || (mem_class & Mem_Write_OP)) && "mem_class & Mem_Write_OP");
    Sched s = mem_op(x_of(mem_class), breg, ireg, scale, 0, mem_class, offset, cyc34(2, 1), offset == 0 ? 1 : 0);
    return schedulable(a, s, [&] { return _gen_move_mm_i4(a, breg, ireg, scale, offset, val, size); });
}

int gen_movesx_gr_xmm(INSTATTR* a, int treg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class) {
    Sched s = mem_op(x_of(mem_class), breg, ireg, scale, r(treg), mem_class, offset, cyc34(1, 3), 0x10000);
    return schedulable(a, s, [&] { return _gen_movesx_gr_xmm(a, treg, breg, ireg, scale, offset, size); });
}

int gen_movezx_gr_xmm(INSTATTR* a, int treg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class) {
    Sched s = mem_op(x_of(mem_class), breg, ireg, scale, r(treg), mem_class, offset, cyc34(1, 3), 0x10000);
    return schedulable(a, s, [&] { return _gen_movezx_gr_xmm(a, treg, breg, ireg, scale, offset, size); });
}

int gen_cmp_gr_xmm(INSTATTR* a, int reg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class) {
    if (_num_of_free_int_regs(a, 0xFF) == 0) mem_class |= MEM_NO_FREE_REG;
    size_pass_reserve(a, mem_class);
    Sched s = mem_op(r(reg) | x_of(mem_class), breg, ireg, scale, F, mem_class, offset, 1, 1);
    s.max_len = 7;
    schedulable(a, s, [&] { return _gen_ARITHMETIC_gr_xmm(a, gen_cmp, reg, breg, ireg, scale, offset, size); });
    return 1;
}

int gen_cmp_xmm_gr(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int reg, int size, int32_t mem_class) {
    if (_num_of_free_int_regs(a, 0xFF) == 0) mem_class |= MEM_NO_FREE_REG;
    size_pass_reserve(a, mem_class);
    Sched s = mem_op(r(reg) | x_of(mem_class), breg, ireg, scale, F, mem_class, offset, 2, 1);
    s.max_len = 7;
    schedulable(a, s, [&] { return _gen_ARITHMETIC_xmm_gr(a, gen_cmp, breg, ireg, scale, offset, reg, size); });
    return 1;
}

int gen_cmp_mm_imm(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int32_t val, int size, int32_t mem_class) {
    int nfree = _num_of_free_int_regs(a, 0xFF);
    if (!is_imm8(offset) && nfree > 0 && size == 4 && breg == 0 && (ireg == 0 || scale == 0)) {
        int t = reg_num[_alloc_int_reg(a, 0x7F, 0)];
        assert((t != breg) && (t != ireg) && "(treg != breg) && (treg != ireg)");
        gen_move_gr_i4(a, t, val);
        gen_cmp_xmm_gr(a, breg, ireg, scale, offset, t, size, mem_class);
        _free_int_reg(a, reg_index[t], 0, 0, 1);
        return 1;
    }
    if (nfree == 0) mem_class |= MEM_NO_FREE_REG;
    size_pass_reserve(a, mem_class);
    Sched s = mem_op(x_of(mem_class), breg, ireg, scale, F, mem_class, offset, 2, 1);
    s.max_len = 11;   // opcode, ModRM, SIB, a 32-bit displacement and a 32-bit immediate
    schedulable(a, s, [&] { return _gen_ARITHMETIC_xmm_i4(a, gen_cmp, breg, ireg, scale, offset, val, size); });
    return 1;
}

int gen_arithmetic_gr_mm(INSTATTR* a, int op, int treg, int breg, int ireg, int scale, int32_t offset, int32_t mem_class) {
    if (_num_of_free_int_regs(a, 0xFF) == 0) mem_class |= MEM_NO_FREE_REG;
    size_pass_reserve(a, mem_class);
    bool c = carry_op(op);
    Sched s = mem_op(r(treg) | x_of(mem_class) | (c ? F : 0), breg, ireg, scale, r(treg) | F, mem_class, offset, 2,
                     c ? 2 : 1);
    schedulable(a, s, [&] { return _gen_ARITHMETIC_gr_xmm(a, op, treg, breg, ireg, scale, offset, 4); });
    return 1;
}

int gen_arithmetic_xmm_gr(INSTATTR* a, int op, int breg, int ireg, int scale, int32_t offset, int sreg, int size,
                          int32_t mem_class) {
    if (_num_of_free_int_regs(a, 0xFF) == 0) mem_class |= MEM_NO_FREE_REG;
    bool c = carry_op(op);
    Sched s = mem_op(r(sreg) | x_of(mem_class) | (c ? F : 0), breg, ireg, scale, F, mem_class, offset, 3, c ? 2 : 1);
    schedulable(a, s, [&] { return _gen_ARITHMETIC_xmm_gr(a, op, breg, ireg, scale, offset, sreg, size); });
    return 1;
}

int gen_arithmetic_xmm_i4(INSTATTR* a, int op, int breg, int ireg, int scale, int32_t offset, int32_t val, int size,
                          int32_t mem_class) {
    if (val == 0 && (op == gen_add || op == gen_sub || op == gen_or || op == gen_xor)) return 0;
    if (op == gen_and && val == -1) return 0;
    mem_class |= MEM_NO_FREE_REG;
    bool c = carry_op(op);
    Sched s = mem_op(x_of(mem_class) | (c ? F : 0), breg, ireg, scale, F, mem_class, offset, 3, c ? 2 : 1);
    return schedulable(a, s, [&] { return _gen_ARITHMETIC_xmm_i4(a, op, breg, ireg, scale, offset, val, size); });
}

int gen_arithmetic_mm_gr(INSTATTR* a, int op, int breg, int ireg, int scale, int32_t offset, int sreg, int32_t mem_class) {
    return gen_arithmetic_xmm_gr(a, op, breg, ireg, scale, offset, sreg, 4, mem_class);
}

int gen_arithmetic_mm_i4(INSTATTR* a, int op, int breg, int ireg, int scale, int32_t offset, int32_t val, int32_t mem_class) {
    return gen_arithmetic_xmm_i4(a, op, breg, ireg, scale, offset, val, 4, mem_class);
}

int gen_cmove_gr_mm(INSTATTR* a, int cond, int treg, int breg, int ireg, int scale, int32_t offset, int size,
                    int32_t mem_class) {
    assert(lumora_processor_cmov_support && "IS_CMOV_SUPPORTED");
    if (size == 8) size = 4;
    if (size == 0) {
        assert(scale == 0 && "scale == 0");
        size = ireg == 2 ? 2 : 4;
        ireg = 0;
    }
    Sched s = mem_op(F | x_of(mem_class) | s_of(mem_class), breg, ireg, scale, r(treg), mem_class, offset, 1, 0);
    s.patch_tail = 4;
    return schedulable(a, s, [&] { return _gen_cmove_gr_mm(a, cond, treg, breg, ireg, scale, offset, size); });
}

int gen_push(INSTATTR* a, int reg, int32_t offset, int32_t mem_class) {
    Sched s = mem_op(r(reg), ESP, 0, 0, r(ESP), mem_class, offset, 1, 1);
    return schedulable(a, s, [&] { return _gen_push(a, reg); });
}

int gen_push_imm(INSTATTR* a, int32_t imm, int32_t offset, int32_t mem_class) {
    Sched s = mem_op(0, ESP, 0, 0, r(ESP), mem_class, offset, 1, 1);
    return schedulable(a, s, [&] { return _gen_push_imm(a, imm); });
}

int gen_pop(INSTATTR* a, int reg, int32_t offset, int32_t mem_class) {
    Sched s = mem_op(0, ESP, 0, 0, r(reg) | r(ESP), mem_class, offset, 1, 1);
    return schedulable(a, s, [&] { return _gen_pop(a, reg); });
}

// ---------------------------------------------------------------- adapters

int gen_move_mm_gr_(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int sreg, int size, int32_t mem_class,
                    OPTYPE t) {
    if (t == 'C') {
        offset += ireg * scale;
        ireg = 0;
        scale = 0;
    }
    return gen_move_mm_gr(a, breg, ireg, scale, offset, sreg, size, mem_class);
}

int gen_move_mm_i4_(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int32_t val, int size,
                    int32_t mem_class, OPTYPE t) {
    if (t == 'C') {
        offset += ireg * scale;
        ireg = 0;
        scale = 0;
    }
    return gen_move_mm_i4(a, breg, ireg, scale, offset, val, size, mem_class);
}

int gen_lea_gr_mm_(INSTATTR* a, int treg, int breg, int ireg, int scale, int32_t offset, OPTYPE t) {
    if (t == 'C') {
        offset += ireg * scale;
        ireg = 0;
        scale = 0;
    }
    return gen_lea_gr_mm(a, treg, breg, ireg, scale, offset);
}

// ---------------------------------------------------------------- barriers

int gen_call(INSTATTR* a, int opc_offset) {
    return barrier(a, [&] { return _gen_call(a, opc_offset); });
}

int gen_call_indirect(INSTATTR* a, int reg, int32_t offset) {
    return barrier(a, [&] { return _gen_call_indirect(a, reg, offset); });
}

int gen_jmp_gr(INSTATTR* a, int cond, int ccr, int target) {
    return barrier(a, [&] { return _gen_jmp_gr(a, cond, ccr, target); });
}

int gen_jmp_short(INSTATTR* a, int cond, CODEPTR target) {
    return barrier(a, [&] { return _gen_jmpcc(a, cond, target, JMP_SHORT); });
}

int gen_jmp(INSTATTR* a, int cond, CODEPTR target) {
    return barrier(a, [&] { return _gen_jmpcc(a, cond, target, JMP_LONG); });
}

int gen_move_fs_gr(INSTATTR* a, int reg) {
    return barrier(a, [&] { return _gen_move_fs_gr(a, reg); });
}

int gen_push_mm(INSTATTR* a, int reg, int32_t offset, int32_t mem_class) {
    (void)mem_class;
    return barrier(a, [&] { return _gen_push_mm(a, reg, offset); });
}
