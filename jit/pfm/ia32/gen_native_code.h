// IA-32 instruction encoder: one table-driven primitive per instruction form. Each
// writes (write pass) or counts (size pass) one instruction at the emission state's
// code pointer and returns its length.
#pragma once

#include "gen_instattr.h"
#include "jit_jump_conditions.h"

// Register numbers.
enum { REG_NONE = 0, EAX = 1, EDX = 2, ECX = 3, EBX = 4, ESP = 5, EBP = 6, ESI = 7, EDI = 8 };
// Byte registers share numbers 5..8 with ESP..EDI.
enum { AH = 5, CH = 6, DH = 7, BH = 8 };
// The register of the ModRM reg field as a fixed /digit (never recorded).
enum { NO_RECORD_REG = 0x10000 };
enum { FPR0 = 0, FPR1, FPR2, FPR3, FPR4, FPR5, FPR6, FPR7 };
enum { SZ_BYTE = 1, SZ_WORD = 2, SZ_BYTEH = 3, SZ_DWORD = 4, SZ_QWORD = 8 };
enum { NO_POP = 0 };

enum segment_override { cs_override, ss_override, ds_override, es_override, fs_override, gs_override, no_override };
enum arithmetic_op { gen_add, gen_sub, gen_and, gen_or, gen_xor, gen_add2, gen_adc, gen_sub2, gen_sbb, gen_cmp, gen_test, n_arithmetic_op };
enum logical_op { gen_shl, gen_shr, gen_ushr, gen_shld, gen_shrd };
enum arithmetic_fop { gen_fadd, gen_fsub, gen_fmul, gen_fdiv, gen_fsubr, gen_fdivr, gen_fcom, gen_fcomp };
enum disp { t_disp0, t_disp8, t_disp32 };

enum { JMP_SHORT = 1, JMP_LONG = 2, JMP_FORCE_LONG = 3 };

constexpr uint32_t JIT_PLACEHOLDER = 0xCAFEBABEu;

extern const short _rd[9];
extern const uint8_t reg_bit[9];
extern const int reg_num[7];
extern const int reg_index[9];
extern const uint8_t _cc[24];
extern const uint8_t seg_override[6];
extern const char* const regn[9];
extern const char* const regn16[9];
extern const char* const regn8[9];

// Start-up settings read at emission time.
extern int lumora_processor_type;
extern int lumora_processor_cmov_support;
extern int lumora_processor_mmx_support;
extern int lumora_processor_num;

int get_high_byte_reg(int reg);

// Stack-pointer offset change record (frame walker table), newest first in the md.
struct sp_table {
    struct sp_table* next;
    int32_t code_offset;     // relative to the start of the method's code area
    int32_t sp_offset;
};
struct sp_table* update_sp_offset_table(INSTATTR* inst_attr, int sp_offset);

// Run-time tables.
uint32_t* _GET_DECODE_TABLE_BASE();
uint16_t* _GET_FCONTROL_WORD_BASE();
float* _GET_FCONST_BASE();

// Integer moves, loads and stores.
int _gen_move_gr_i4(INSTATTR*, int reg_t, int32_t val);
int _gen_move_gr_gr(INSTATTR*, int reg_t, int reg_s);
int _gen_movesx_gr_gr(INSTATTR*, int reg_t, int reg_s, int size);
int _gen_move_gr_mem(INSTATTR*, int reg, int breg, int ireg, int scale, int32_t offset, int size, int seg);
int _gen_move_gr_mm(INSTATTR*, int reg, int breg, int ireg, int scale, int32_t offset);
int _gen_move_mem_gr(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int reg, int size, int seg);
int _gen_move_mm_gr(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int reg, int size);
int _gen_move_mm_i4(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int32_t val, int size);
int _gen_movesx_gr_xmm(INSTATTR*, int reg, int breg, int ireg, int scale, int32_t offset, int size);
int _gen_movezx_gr_xmm(INSTATTR*, int reg, int breg, int ireg, int scale, int32_t offset, int size);
int _gen_lea_gr_mm(INSTATTR*, int reg, int breg, int ireg, int scale, int32_t offset);
int _gen_xchg_gr_gr(INSTATTR*, int reg_d, int reg_s);
int _gen_cmpxchg_mm_gr(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int reg, int size);
int _gen_rep_movs(INSTATTR*, int size);
int _gen_cmove_gr_gr(INSTATTR*, int cond, int reg_t, int reg_s);
int _gen_cmove_gr_mm(INSTATTR*, int cond, int treg, int breg, int ireg, int scale, int32_t offset, int size);
int _gen_setcc_gr(INSTATTR*, int reg, int cond, int size);
int _gen_lock_prefix(INSTATTR*);
int _gen_addr(INSTATTR*, uint32_t value);
int _gen_addr1(INSTATTR*, uint8_t value);

// Thread block (FS).
int _gen_move_gr_fs(INSTATTR*, int reg, int32_t offset);
int _gen_move_fs_gr(INSTATTR*, int reg);
int _gen_get_ee(INSTATTR*, int reg);
int _gen_push_ee(INSTATTR*, int reg);

// Stack.
int _gen_push(INSTATTR*, int reg);
int _gen_pop(INSTATTR*, int reg);
int _gen_push_imm(INSTATTR*, int32_t val);
int _gen_push_mem(INSTATTR*, int breg, int32_t offset, int seg);
int _gen_push_mm(INSTATTR*, int breg, int32_t offset);

// Integer arithmetic.
int _gen_ARITHMETIC_xgr_xgr(INSTATTR*, int op, int reg_d, int reg_s, int size);
int _gen_ARITHMETIC_xgr_i4(INSTATTR*, int op, int reg, int32_t val, int size);
int _gen_ARITHMETIC_xmm_i4(INSTATTR*, int op, int breg, int ireg, int scale, int32_t offset, int32_t val, int size);
int _gen_ARITHMETIC_xmm_gr(INSTATTR*, int op, int breg, int ireg, int scale, int32_t offset, int reg, int size);
int _gen_ARITHMETIC_gr_xmm(INSTATTR*, int op, int reg, int breg, int ireg, int scale, int32_t offset, int size);
int _gen_mul_gr_i4(INSTATTR*, int reg_d, int reg_s, int32_t val);
int _gen_mul_gr_gr(INSTATTR*, int reg_d, int reg_s);
int _gen_imul_gr(INSTATTR*, int reg);
int _gen_umul_gr(INSTATTR*, int reg);
int _gen_div_gr(INSTATTR*, int reg);
int _gen_udiv_gr(INSTATTR*, int reg);
int _gen_neg_gr(INSTATTR*, int reg);
int _gen_cdq(INSTATTR*);
int _gen_SHIFT_gr_i4(INSTATTR*, int op, int reg, int32_t val);
int _gen_SHIFT_gr(INSTATTR*, int op, int reg);
int _gen_SHIFT8_gr_gr_i4(INSTATTR*, int op, int reg1, int reg2, int32_t val);
int _gen_SHIFT8_gr_gr_gr(INSTATTR*, int op, int reg1, int reg2, int reg3);

// Control transfer.
int _gen_jmpcc(INSTATTR*, int cond, CODEPTR target, int jmp_kind);
int _gen_call(INSTATTR*, int opc_offset);
int _gen_call_(INSTATTR*, CODEPTR target, struct methodblock* mb);
int _gen_call_gr(INSTATTR*, int reg);
int _gen_call_indirect(INSTATTR*, int reg, int32_t offset);
int _gen_call_indirect_mm(INSTATTR*, uint32_t target);
int _gen_jmp_gr(INSTATTR*, int cond, int ccr, int target);
int _gen_ret(INSTATTR*);

// x87.
int _gen_move_fr_mm(INSTATTR*, int breg, int ireg, int scale, int32_t offset);
int _gen_move_fr8_mm(INSTATTR*, int breg, int ireg, int scale, int32_t offset);
int _gen_move_mm_fr(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int pop);
int _gen_move_mm_fr8(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int pop);
int _gen_move_fri_mm(INSTATTR*, int breg, int ireg, int scale, int32_t offset, int size);
int _gen_move_mm_fr4i(INSTATTR*, int breg, int32_t offset);
int _gen_move_mm_fr8i(INSTATTR*, int breg, int32_t offset);
int _gen_move_fr_imm(INSTATTR*, int val);
int _gen_move_fr_fr(INSTATTR*, int reg_t, int reg_s, int pop);
int _gen_cmove_fr_fr(INSTATTR*, int cond, int reg_t, int reg_s);
int _gen_xchg_fr_fr(INSTATTR*, int reg_1, int reg_2);
int _gen_pop_fr(INSTATTR*);
int _gen_push_fr(INSTATTR*);
int _gen_fdecstp(INSTATTR*);
int _gen_cmp_fr_fr(INSTATTR*, int reg1, int reg2, int pop_cnt);
int _gen_cmpi_fr_fr(INSTATTR*, int reg1, int reg2, int pop_cnt);
int _gen_add_fr_fr(INSTATTR*, int reg_1, int reg_2, int pop);
int _gen_sub_fr_fr(INSTATTR*, int reg_1, int reg_2, int pop);
int _gen_subr_fr_fr(INSTATTR*, int reg_1, int reg_2, int pop);
int _gen_mul_fr_fr(INSTATTR*, int reg_1, int reg_2, int pop);
int _gen_div_fr_fr(INSTATTR*, int reg_1, int reg_2, int pop);
int _gen_divr_fr_fr(INSTATTR*, int reg_1, int reg_2, int pop);
int _gen_rem_fr_fr(INSTATTR*, int reg_1, int reg_2);
int _gen_neg_fr(INSTATTR*, int reg);
int _gen_abs_fr(INSTATTR*, int reg);
int _gen_test_fr(INSTATTR*, int reg);
int _gen_fxam(INSTATTR*);
int _gen_fnstsw(INSTATTR*);
int _gen_sahf(INSTATTR*);
int _gen_finit(INSTATTR*);
int _gen_fldln2(INSTATTR*);
int _gen_fyl2x(INSTATTR*);
int _gen_math_fr(INSTATTR*, int intrinsic);
int _gen_ARITHMETIC_fr_mm(INSTATTR*, int op, int breg, int ireg, int scale, int32_t offset, int size);
int _gen_fldcw_mm(INSTATTR*, int32_t offset);

// Padding.
int _gen_nop(INSTATTR*, int count);
void _make_code_align(INSTATTR*, int offset, int align);
void _prevent_DCU_splits_nbytes(INSTATTR*, int offset, int data_size);
