// Register manager of the code generator: keeps locals, work values and constants in the
// seven allocatable integer registers (indices 0..6 = EAX, EDX, ECX, EBX, EBP, ESI, EDI)
// and hands the emitters their operands in registers.
//
// Model: inside a block a local stays cached in a register (dirty until it is written back)
// and constants stay cached read-only. A lazy register is bound to a local whose load was
// deferred: it is loaded at the local's first read or before a branch that needs it, and
// dropped when the local is written or the register is needed (memory holds the value). Cached locals also cross block edges: the first edge
// that reaches a block records its state (the valid cached locals, dirty or clean) as the
// block's entry snapshot, and every later edge is reconciled to it by stores, moves, exchanges
// and loads. Blocks entered from handlers, transfer points or switch tables expect every value
// in memory. The choices depend only on the quadruples and the order of emission, so both
// passes make the same ones.
#pragma once

#include <cstdint>

#include "jit_quad.h"

struct instgenattribute;
typedef struct instgenattribute INSTATTR;
struct bbattribute;
struct STATUSWORD;

#define N_INT_REGS 7
#define OPTYPE_REGISTER 'R'   // a work value owned by the current instruction

// A saved register state (integer registers and the x87 slots).
typedef struct REGINFO {
    OPINFO int_reg[N_INT_REGS];
    uint8_t int_status[11];     // the STATUSWORD planes, in their order
    OPINFO fp_reg[8];
    uint8_t fp_status[11];
    int int_stack_top;
    int fp_stack_top;
    int hw_fp_stack_top;
    int hw_fp_stack_bottom;
} REGINFO;

// Operand tests.
bool is_same_op(const OPINFO *a, const OPINFO *b);
bool is_op_immediate(const OPINFO *op);
bool is_op_memimmediate(const OPINFO *op);
bool is_op_int_kind(const OPINFO *op);
bool is_op_lastuse(const OPINFO *op);
// The 32-bit value of an immediate operand ('C', 'A', 'X', 'Y').
int32_t get_imm_int_op(const OPINFO *op);

// Integer registers.
int _get_rd_int_oprnd(INSTATTR *ia, OPINFO *op, int is_dest, int dedicated);
int _get_wt_int_oprnd(INSTATTR *ia, OPINFO *op, int is_dest, int as_work);
int _set_rd_int_oprnd(INSTATTR *ia, OPINFO *op, int reg_bit, int non_escape_regs, int is_dest);
int _set_wt_int_oprnd(INSTATTR *ia, OPINFO *op, int reg_bit, int non_escape_regs, int is_dest, int as_work);
void _assoc_int_oprnd(INSTATTR *ia, OPINFO *op, int idx, int write_thru, int with_self);
int _alloc_int_reg(INSTATTR *ia, int reg_bit, int non_escape_regs);
// The register held by the current instruction stops caching its operand (which dies here)
// and becomes a work register whose value the caller may overwrite.
void _make_work_int_reg(INSTATTR *ia, int idx);
void _free_int_reg(INSTATTR *ia, int idx, int invalidate, int invalid_regs, int spill);
int _num_of_free_int_regs(INSTATTR *ia, int reg_bit);
int ireg_bit_count(int reg_bit, int *lowest);
void _load_int_oprnd(INSTATTR *ia, int idx, OPINFO *op);
void _load_lazy_registers(INSTATTR *ia, int a1, int a2);
int _spillout_int_oprnd(INSTATTR *ia, OPINFO *op, int invalidate_local, int long_opt);
void _flush_int_regs(INSTATTR *ia, int reg_bit, int non_escape_regs, int force_spill, int no_force_spill_regs,
                     int bb_boundary, int curr_bbidx);
void _flush_cache(INSTATTR *ia, int tentative_only, int a2, int a3);
void _invalidate_int_cache_regs(INSTATTR *ia, int keep_mask);
int is_cached_int_oprnd(INSTATTR *ia, OPINFO *op);
int query_int_oprnd(INSTATTR *ia, OPINFO *op);
int is_EH_Use(INSTATTR *ia, int local);
void reorder_commutative_int_oprnds(OPINFO **op_wt, OPINFO **op_rd);
int dynamic_reg_propa_if(INSTATTR *ia, int idx, OPINFO *target);
void invalidate_if_lastuse(INSTATTR *ia, OPINFO *op);
// The same for a source of a quadruple whose target words are `t` and `t_hi` (either may be
// null): a source whose slot the quadruple wrote keeps the register that holds the new value.
// A long's words are two slots, so the high word of a long target can be the slot of an object
// or index it was loaded through.
void invalidate_source_if_lastuse(INSTATTR *ia, OPINFO *op, const OPINFO *t, const OPINFO *t_hi);
void _TICK(INSTATTR *ia, CattrT cattr, int n);

// Per method and per block.
void initialize_reg_alloc(INSTATTR *ia, void *wsid);
void prepare_reg_alloc(INSTATTR *ia);
void finalize_reg_alloc(INSTATTR *ia, void *wsid);
void clear_current_register_info(INSTATTR *ia);
void BB_reg_initialize(INSTATTR *ia, int bbidx);
void BB_reg_finalize(INSTATTR *ia, int bbidx, int target_bb, int end_of_bb);
void BB_set_register_info(INSTATTR *ia, int bbidx, int target_bb, int end_of_bb);
void BB_change_register_info(INSTATTR *ia, int src_bb, int target_bb, int emit);
// Emits the stores, moves, exchanges and loads that turn the current state into `want` and
// makes the model equal to it.
void gen_change_registers(INSTATTR *ia, REGINFO *want, int bb_boundary, int curr_bbidx, int succ_bbidx,
                          int no_force_spill_iregs, int no_force_spill_fregs);
// Whether local n carries no value on the edge from block `from` to block `to` (dead where the
// edge leaves or enters, read by no handler); false without liveness.
bool local_dead_on_edge(INSTATTR *ia, int from, int to, intptr_t n);
// Whether local n is live at the end of block b (true without liveness).
bool local_live_at_block_exit(INSTATTR *ia, int b, intptr_t n);
REGINFO *create_default_register_info(INSTATTR *ia);
int is_same_register_info(INSTATTR *ia, REGINFO *saved);
void free_saved_register_info(INSTATTR *ia);
REGINFO *save_register_info(INSTATTR *ia);
void restore_register_info(INSTATTR *ia, REGINFO *reg_info);
void free_register_info(INSTATTR *ia, REGINFO *reg_info);

// Cache services at jumps.
// The block at which control from target_bb reaches a method return (target_bb itself, or past
// blocks holding a single goto), or -1.
int invalidate_target_bb(INSTATTR *ia, int target_bb);
// Registers (x87: slot bits) caching locals that the block names.
int used_int_cache_regs(INSTATTR *ia, int bbidx);
int used_fp_cache_regs(INSTATTR *ia, int bbidx);
// Before a jump from outside into an innermost loop: cached values the loop does not use are
// written back and their registers freed; the x87 values are stored and popped.
void flush_cache_innermost_loop(INSTATTR *ia, int bbidx, int target_bb);
// Forgets cached locals dead at the exit of the current block (needs liveness).
void _exit_invalidate_dead_cache_regs(INSTATTR *ia, int is_last);
// Between a compare and its branch: brings the registers into the state fall_bb expects,
// keeping the flags; the loads it needs are deferred (lazy).
void BB_change_register_info_before_branch(INSTATTR *ia, int bbidx, int fall_bb, int skip_bb);

// x87 registers (positions hw_fp_stack_bottom..hw_fp_stack_top-1, slot = position & 7).
void _flush_fp_regs(INSTATTR *ia, int reg_bit, int non_escape_regs, int force_spill, int no_force_spill_regs,
                    int bb_boundary, int curr_bbidx);
void _invalidate_fp_cache_regs(INSTATTR *ia, int keep_mask);
int is_cached_fp_oprnd(INSTATTR *ia, OPINFO *op);
int query_fp_oprnd(INSTATTR *ia, OPINFO *op);

// Division by constants.
int32_t magic4(int32_t d, int *s);
int PowerOfTwo(int32_t imm);
int count_bit_pos(int pos[32], int32_t val);

// The block-to-depth-first-position map of the method (bb_to_dfs_map); 1 when it could not be made.
int setup_bb_to_dfs_map(MinfoT *minfo);
