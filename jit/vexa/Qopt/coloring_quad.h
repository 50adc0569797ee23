// Local-slot colouring on quadruples: locals of one register class whose live ranges never
// overlap share a slot, towards as many slots as the class has registers; then every local is
// renumbered densely. Also the transfer point's copy set and locals map after the renumbering.
#pragma once

#include "jit_dataflow.h"
#include "jit_qopt.h"

#define COLOR_INT_WORKREGS 7
#define COLOR_FP_WORKREGS 8

// Slot attributes (one word per local, the OR over every reference).
#define LVATTR_INT 0x0001u
#define LVATTR_OBJECT 0x0002u
#define LVATTR_LONG_FIRST 0x0020u
#define LVATTR_LONG_SECOND 0x0040u
#define LVATTR_FLOAT 0x0400u
#define LVATTR_DOUBLE_FIRST 0x0800u
#define LVATTR_DOUBLE_SECOND 0x1000u
#define LVATTR_INT_CLASS 0x0063u
#define LVATTR_FP_CLASS 0x1C00u
#define LVATTR_FIRST_OF_PAIR 0x0820u
#define is_DWORD_SUC_TYPE(a) (((a) & 0x1040u) != 0)

int count_set_bits(const BitVec &bitvec, int nbits);

bool_t create_preliminary_info_for_coloring(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, BitVec *int_used_p,
                                            BitVec *fp_used_p, uint16_t **lvattr_p);
bool_t create_interference_graph(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, BitVec **int_ig_p, BitVec **fp_ig_p,
                                 const BitVec &int_used, const BitVec &fp_used, const uint16_t *lvattr);
bool_t allocate_bin_info(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, BitVec **bin_p, BitVec *used_bin_p);

// One class: merges pairs whose share of common neighbours reaches a falling threshold (eleven
// rounds from 1.0 down by 0.1) until no more than `nworkregs` slots stay in use.
bool_t coloring_quadruple(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, BitVec *ig, BitVec *used_p, uint16_t *lvattr,
                          int nworkregs, BitVec *bin, BitVec *used_bin_p, bool_t *effective);
// The share of common neighbours in the smaller neighbourhood (1.0 when that one is empty),
// rounded to a double.
double compute_pair_score(BitVec *ig, int tgtidx, int srcidx, BitVec &common_adj, int nlocals);
void merge_interference_graph(MinfoT *minfo, BitVec *ig, BitVec *bin, BitVec *used_bin_p, BitVec *used_p,
                              BitVec *inserted_bin_p, int tgtidx, int srcidx, int merge_end, int nlocals,
                              uint16_t *lvattr);
bool_t shrink_quadruple_with_coloring(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, const BitVec &int_used,
                                      const BitVec &fp_used, BitVec *bin, const BitVec &used_bin);

// The interpreter locals a transfer must copy after colouring (live on entry to the transfer
// block, still with a slot, not received as register arguments); every local when colouring
// merged nothing.
bool_t set_tpentry_coloring_info(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
bool_t set_tpentry_copy_all(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr);
