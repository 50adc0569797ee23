// Live variables on quadruples: block entry and exit sets, last-use marks on operands, the peak
// number of live variables per block and, on request, the live ranges of every local.
#pragma once

#include "jit_dataflow.h"

// dfa_attr flags of the analysis.
#define DFA_BBONLY 0x8000u              // block sets only
#define DFA_BUILD_LRANGE 0x40000u       // build live ranges (local colouring)
#define DFA_BUILD_FULL_LIVEVAR 0x80000u // one handler-use set per try region

// Operand tag bits written by the analysis: the first (second) slot is not live after the quad.
#define DU_TAG_NOT_LIVE_AFTER 0x100u
#define DU_TAG_NOT_LIVE_AFTER2 0x200u
// Written by call dominance: every path from right after the reference reaches a call before the
// local is referenced again.
#define DU_TAG_CALL_DOMINATED 0x400u


// One range of a local inside one block: indexes of the defining quad and of the last use, 0xFFFF
// for live on entry (exit).
#define LRANGE_OPEN 0xFFFFu
typedef struct live_range_list {
    uint16_t def;
    uint16_t lastuse;
    struct live_range_list *next;
} live_range_list, LrangeListT;
static_assert(sizeof(live_range_list) == 8);

// A local's ranges in one block: null (not live in the block), `through` = 1 (live through it,
// untouched), or its first range.
typedef union live_range_chain {
    uintptr_t through;
    live_range_list *list;
} live_range_chain, LrangeChainT;
#define LRANGE_THROUGH 1u

// Members of the problem: the locals, the three register-argument positions, and the argument
// words of the method or of its widest call (at least one).
int LiveVar_Q_nbits(const MinfoT *minfo);

// 0: the results are in place (or the options skip the analysis); 1: it could not be done.
int dataflow_Q_livevar(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);

FLOWINIT_TYPE LiveVar_Q_Init_DataFlow_B, LiveVar_Q_Init_DataFlow_V;
FLOWFINAL_TYPE LiveVar_Q_Final_DataFlow_B, LiveVar_Q_Final_DataFlow_V;
bool_t CreateExceptionalUSEInfo(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);

// Next-use distances: a local's next reference in a block's sorted table.
typedef struct lvarmeantime {
    int32_t index;      // the local
    int16_t meantime;   // distance from the block's entry to its next reference, -1 for none
} lvarmeantime;
static_assert(sizeof(lvarmeantime) == 8);

// The locals a call quad keeps in callee-saved registers, nearest next use first.
typedef struct nonvolatileinfo {
    uint16_t *int_nonvolatiles;   // room for NV_MAX_INT_LOCALS
    uint16_t *fp_nonvolatiles;
    char n_int_nonvolatiles;
    char n_fp_nonvolatiles;
} nonvolatileinfo, NVinfoT;
static_assert(sizeof(void *) != 4 || sizeof(nonvolatileinfo) == 12);
#define NV_MAX_INT_LOCALS 4
#define MEANTIME_NONE ((int16_t)-1)       // no next reference (in the flow sets)
#define MEANTIME_NOT_COUNTED 0x7FFF       // on an operand: no next reference, or it does not count

// 0: distances in place, or skipped (Is_no_meantime set); 1: no flow records.
int dataflow_Q_meantime(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
FLOWINIT_TYPE Meantime_Q_Init_DataFlow_I;
FLOWEQN_TYPE Meantime_Q_Bwd_Visit_DataFlow_I;
FLOWFINAL_TYPE Meantime_Q_Final_DataFlow_I;

// Call dominance (no-op for methods with exception handlers): 0 done or skipped, 1 no memory.
int dataflow_Q_calldom(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
FLOWINIT_TYPE CallDom_Q_Init_DataFlow_B, CallDom_Q_Init_DataFlow_V;
FLOWFINAL_TYPE CallDom_Q_Final_DataFlow_B, CallDom_Q_Final_DataFlow_V;

// Colour constraints of integer locals, carried backwards: operand colours, occupied registers
// per quad, and the entry colours of join blocks. 0 done or skipped, 1 no memory.
int dataflow_Q_constraint_back_propa(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
void local_flow_int(MinfoT *minfo, BBattrT *bb, uint8_t *entry_colors, const uint8_t *exit_colors);
uint8_t get_reserved_regs_from_color_array(MinfoT *minfo, const uint8_t *colors);
// Removes registers r from every colour; a reservation left with no register becomes every
// register neither reserved nor removed.
void set_complement_regbit_in_color_array(MinfoT *minfo, uint8_t r, uint8_t *reserved_regs, uint8_t *colors);
void clear_occupied_color_cattr(MinfoT *minfo);
