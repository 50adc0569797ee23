// Scheduling-aware x87 instructions. x87 registers are named by the register
// manager's slot numbers and turned into stack positions from the model's top.
#include "gen_cs_int.h"
#include "gen_native_code.h"
#include "inst_sched.h"

#include <cassert>

namespace {

constexpr int32_t X = CS_RES_X87;

inline int32_t r(int reg) { return reg_bit[reg & 0xFFFF]; }
inline int32_t s_of(int32_t mem_class) { return (mem_class & 0x42) == 0x02 ? 0x80 : 0; }
inline int32_t addr_of(int breg, int ireg, int scale) { return r(breg) | (scale != 0 ? r(ireg) : 0); }

struct FSched {
    int32_t read_data, read_addr, write, mem_class;
    intptr_t offset;
    int cycle;
    int32_t pipe;
};

// Fills every summary field of the input record itself (no long-instruction rule).
template <class Enc>
int fschedulable(INSTATTR* a, const FSched& s, Enc encode) {
    if (!is_CS_scope(a)) return encode();
    inst_buf* in = a->cs_ctrl->input_buf_ptr;
    a->ccp = in->code_buf;
    int len = encode();
    in->read_data_reg_attrib = s.read_data;
    in->read_addr_reg_attrib = s.read_addr;
    in->write_reg_attrib = s.write;
    in->required_ALU = s.pipe;
    in->n_post_hazard = s.cycle;
    in->op_attrib = s.mem_class;
    in->mem_offset = s.offset;
    in->code_len = len;
    return insert_inst(a);
}

FSched freg(int cycle, int32_t pipe) { return FSched{X, 0, X, NO_MEM_OP, 0, cycle, pipe}; }
FSched fmem(int breg, int ireg, int scale, int32_t offset, int32_t mem_class, int32_t write, int cycle, int32_t pipe) {
    return FSched{X | s_of(mem_class), addr_of(breg, ireg, scale), write, mem_class, offset, cycle, pipe};
}

void fold_const_index(int& ireg, int& scale, int32_t& offset, OPTYPE t) {
    if (t == 'C') {
        offset += ireg * scale;
        ireg = 0;
        scale = 0;
    }
}

}  // namespace

int st_f86(INSTATTR* a, int reg) { return (a->hw_fp_stack_top - 1 - reg) & 7; }

int gen_move_fr_mm(INSTATTR* a, [[maybe_unused]] int treg, int breg, int ireg, int scale, int32_t offset, int32_t mem_class) {
    assert(st_f86(a, treg) == FPR0 && "st_f86(inst_attr, treg) == FPR0");
    return fschedulable(a, fmem(breg, ireg, scale, offset, mem_class, X, 1, 0x10000),
                        [&] { return _gen_move_fr_mm(a, breg, ireg, scale, offset); });
}

int gen_move_fr8_mm(INSTATTR* a, [[maybe_unused]] int treg, int breg, int ireg, int scale, int32_t offset, int32_t mem_class) {
    assert(st_f86(a, treg) == FPR0 && "st_f86(inst_attr, treg) == FPR0");
    return fschedulable(a, fmem(breg, ireg, scale, offset, mem_class, X, 1, 0x10000),
                        [&] { return _gen_move_fr8_mm(a, breg, ireg, scale, offset); });
}

int gen_move_mm_fr(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, [[maybe_unused]] int sreg, int32_t mem_class, int pop) {
    assert(st_f86(a, sreg) == FPR0 && "st_f86(inst_attr, sreg) == FPR0");
    return fschedulable(a, fmem(breg, ireg, scale, offset, mem_class, X, 0, 0),
                        [&] { return _gen_move_mm_fr(a, breg, ireg, scale, offset, pop); });
}

int gen_move_mm_fr8(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, [[maybe_unused]] int sreg, int32_t mem_class, int pop) {
    assert(st_f86(a, sreg) == FPR0 && "st_f86(inst_attr, sreg) == FPR0");
    return fschedulable(a, fmem(breg, ireg, scale, offset, mem_class, X, 0, 0),
                        [&] { return _gen_move_mm_fr8(a, breg, ireg, scale, offset, pop); });
}

int gen_move_fri_mm(INSTATTR* a, [[maybe_unused]] int treg, int breg, int ireg, int scale, int32_t offset, int size, int32_t mem_class) {
    assert(st_f86(a, treg) == FPR0 && "st_f86(inst_attr, treg) == FPR0");
    assert((size == SZ_DWORD || size == SZ_QWORD) && "size == SZ_DWORD || size == SZ_QWORD");
    return fschedulable(a, fmem(breg, ireg, scale, offset, mem_class, X | CS_RES_FLAGS, 3, 0),
                        [&] { return _gen_move_fri_mm(a, breg, ireg, scale, offset, size); });
}

int gen_move_mm_fr4i(INSTATTR* a, int breg, int32_t offset, [[maybe_unused]] int sreg, int32_t mem_class) {
    assert(st_f86(a, sreg) == FPR0 && "st_f86(inst_attr, sreg) == FPR0");
    return fschedulable(a, fmem(breg, 0, 0, offset, mem_class, X, 0, 0), [&] { return _gen_move_mm_fr4i(a, breg, offset); });
}

int gen_move_mm_fr8i(INSTATTR* a, int breg, int32_t offset, [[maybe_unused]] int sreg, int32_t mem_class) {
    assert(st_f86(a, sreg) == FPR0 && "st_f86(inst_attr, sreg) == FPR0");
    return fschedulable(a, fmem(breg, 0, 0, offset, mem_class, X, 0, 0), [&] { return _gen_move_mm_fr8i(a, breg, offset); });
}

int gen_move_fr_fr_p(INSTATTR* a, int treg, int sreg, int pop) {
    return fschedulable(a, freg(1, 0x10000),
                        [&] { return _gen_move_fr_fr(a, st_f86(a, treg), st_f86(a, sreg), pop); });
}

int gen_move_fr_fr(INSTATTR* a, int treg, int sreg) { return gen_move_fr_fr_p(a, treg, sreg, 1); }

int gen_move_fr_imm(INSTATTR* a, [[maybe_unused]] int treg, int val) {
    assert(st_f86(a, treg) == FPR0 && "st_f86(inst_attr, treg) == FPR0");
    return fschedulable(a, freg(2, val == 0 ? 0x10000 : 0), [&] { return _gen_move_fr_imm(a, val); });
}

int gen_xchg_fr_fr(INSTATTR* a, int reg1, int reg2) {
    return fschedulable(a, freg(1, 0x10000), [&] { return _gen_xchg_fr_fr(a, st_f86(a, reg1), st_f86(a, reg2)); });
}

int gen_pop_fr(INSTATTR* a) { return fschedulable(a, freg(1, 0x10000), [&] { return _gen_pop_fr(a); }); }
int gen_push_fr(INSTATTR* a) { return fschedulable(a, freg(1, 0x10000), [&] { return _gen_push_fr(a); }); }

int gen_add_fr_fr(INSTATTR* a, int reg1, int reg2, int pop) {
    return fschedulable(a, freg(3, 0x10000), [&] { return _gen_add_fr_fr(a, st_f86(a, reg1), st_f86(a, reg2), pop); });
}
int gen_sub_fr_fr(INSTATTR* a, int reg1, int reg2, int pop) {
    return fschedulable(a, freg(1, 0x10000), [&] { return _gen_sub_fr_fr(a, st_f86(a, reg1), st_f86(a, reg2), pop); });
}
int gen_subr_fr_fr(INSTATTR* a, int reg1, int reg2, int pop) {
    return fschedulable(a, freg(1, 0x10000), [&] { return _gen_subr_fr_fr(a, st_f86(a, reg1), st_f86(a, reg2), pop); });
}
int gen_mul_fr_fr(INSTATTR* a, int reg1, int reg2, int pop) {
    return fschedulable(a, freg(lumora_processor_type < 4 ? 3 : 5, 0x10000),
                        [&] { return _gen_mul_fr_fr(a, st_f86(a, reg1), st_f86(a, reg2), pop); });
}
int gen_div_fr_fr(INSTATTR* a, int reg1, int reg2, int pop) {
    return fschedulable(a, freg(lumora_processor_type < 4 ? 39 : 17, 0x10000),
                        [&] { return _gen_div_fr_fr(a, st_f86(a, reg1), st_f86(a, reg2), pop); });
}
int gen_divr_fr_fr(INSTATTR* a, int reg1, int reg2, int pop) {
    return fschedulable(a, freg(1, 0x10000), [&] { return _gen_divr_fr_fr(a, st_f86(a, reg1), st_f86(a, reg2), pop); });
}
int gen_rem_fr_fr(INSTATTR* a, int reg1, int reg2) {
    return fschedulable(a, freg(70, 0), [&] { return _gen_rem_fr_fr(a, st_f86(a, reg1), st_f86(a, reg2)); });
}

int gen_neg_fr(INSTATTR* a, [[maybe_unused]] int reg) {
    assert(st_f86(a, reg) == FPR0 && "st_f86(inst_attr, reg) == FPR0");
    return fschedulable(a, freg(1, 0), [&] { return _gen_neg_fr(a, FPR0); });
}

int gen_abs_fr(INSTATTR* a, [[maybe_unused]] int reg) {
    assert(st_f86(a, reg) == FPR0 && "st_f86(inst_attr, reg) == FPR0");
    return fschedulable(a, freg(1, 0x10000), [&] { return _gen_abs_fr(a, FPR0); });
}

int gen_math_fr(INSTATTR* a, [[maybe_unused]] int reg, int cond) {
    assert(st_f86(a, reg) == FPR0 && "st_f86(inst_attr, reg) == FPR0");
    int cyc = (cond == 33 || cond == 9) ? 70 : cond == 36 ? 9 : 16;
    return fschedulable(a, freg(cyc, cond == 33 ? 0x10000 : 0), [&] { return _gen_math_fr(a, cond); });
}

int gen_finit(INSTATTR* a) { return fschedulable(a, freg(12, 0), [&] { return _gen_finit(a); }); }

int gen_fldcw_mm(INSTATTR* a, int32_t offset, int32_t mem_class) {
    FSched s{X, 0, X, mem_class, offset, 7, 0};
    return fschedulable(a, s, [&] { return _gen_fldcw_mm(a, offset); });
}

int gen_arithmetic_fr_mm(INSTATTR* a, int op, int reg, int breg, int ireg, int scale, int32_t offset, int size,
                         int32_t mem_class) {
    (void)mem_class;
    assert(reg == FPR0 && "reg == FPR0");
    (void)reg;
    if (!is_CS_scope(a)) return _gen_ARITHMETIC_fr_mm(a, op, breg, ireg, scale, offset, size);
    bool sched = !is_no_scheduling(a);
    if (sched) {
        a->status &= ~IS_CS_SCOPE;
        a->ccp = cs_bb_finalize(a);
    }
    int n = _gen_ARITHMETIC_fr_mm(a, op, breg, ireg, scale, offset, size);
    if (sched && !is_CS_scope(a)) {
        a->status |= IS_CS_SCOPE;
        cs_bb_initialize(a, a->ccp);
    }
    return n;
}

int gen_move_fr_mm_(INSTATTR* a, int treg, int breg, int ireg, int scale, int32_t offset, int32_t mem_class, OPTYPE t) {
    fold_const_index(ireg, scale, offset, t);
    return gen_move_fr_mm(a, treg, breg, ireg, scale, offset, mem_class);
}

int gen_move_fr8_mm_(INSTATTR* a, int treg, int breg, int ireg, int scale, int32_t offset, int32_t mem_class, OPTYPE t) {
    fold_const_index(ireg, scale, offset, t);
    return gen_move_fr8_mm(a, treg, breg, ireg, scale, offset, mem_class);
}

int gen_move_mm_fr_(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int sreg, int32_t mem_class, int pop,
                    OPTYPE t) {
    if (t == 'C') {
        assert(scale == 4 && "scale == 4");
        offset += ireg * 4;
        ireg = 0;
        scale = 0;
    }
    return gen_move_mm_fr(a, breg, ireg, scale, offset, sreg, mem_class, pop);
}

int gen_move_mm_fr8_(INSTATTR* a, int breg, int ireg, int scale, int32_t offset, int sreg, int32_t mem_class, int pop,
                     OPTYPE t) {
    if (t == 'C') {
        assert(scale == 8 && "scale == 8");
        offset += ireg * 8;
        ireg = 0;
        scale = 0;
    }
    return gen_move_mm_fr8(a, breg, ireg, scale, offset, sreg, mem_class, pop);
}
