// The data-flow framework: 64-bit bit sets, sorted variable-reference lists, and the iterative
// solver over the depth-first block list that every analysis of the optimizers runs on.
#pragma once

#include <cstdint>

#include "jit_compile.h"
#include "jit_frontend.h"
#include "jit_quad.h"

// ---------------------------------------------------------------------------------------
// Bit sets: member j lives in base j >> 6 under ABIT_llshr[j & 63] (member 0 is the top bit).

#define BITVEC_BASEBITS 64
#define NBASES_NBITS(nbits) (((nbits) + (BITVEC_BASEBITS - 1)) / BITVEC_BASEBITS)

extern const uint64_t ABIT_llshr[64];

bool_t SAME_BITVEC(const uint64_t *bvdst, const uint64_t *bvsrc, int nbits);
int NSETS_BASE(uint64_t base, int nbits);
int NSETS_BITVEC(const uint64_t *vec, int nbits);

// Whether member j is in a set of a problem with nbits members (inline up to 64).
inline bool BITVEC_IS_SET(const BitVec &set, int nbits, int j)
{
    if (nbits <= BITVEC_BASEBITS)
        return (set.b & ABIT_llshr[j & 63]) != 0;
    return (set.v[j >> 6] & ABIT_llshr[j & 63]) != 0;
}

// Whole-set operations on either flavour of a problem with nbits members.
inline int bitvec_nbases(int nbits)
{
    return nbits <= BITVEC_BASEBITS ? 1 : NBASES_NBITS(nbits);
}
inline uint64_t *bitvec_bases(BitVec &s, int nbits)
{
    return nbits <= BITVEC_BASEBITS ? &s.b : s.v;
}
inline void BITVEC_ADD(BitVec &s, int nbits, int j)
{
    bitvec_bases(s, nbits)[nbits <= BITVEC_BASEBITS ? 0 : j >> 6] |= ABIT_llshr[j & 63];
}
inline void BITVEC_REMOVE(BitVec &s, int nbits, int j)
{
    bitvec_bases(s, nbits)[nbits <= BITVEC_BASEBITS ? 0 : j >> 6] &= ~ABIT_llshr[j & 63];
}
// dst = (dst & ~clear) | set, base by base; a null operand stands for the empty set.
inline void BITVEC_UPDATE(BitVec &dst, BitVec *clear, BitVec *set, int nbits)
{
    uint64_t *d = bitvec_bases(dst, nbits);
    uint64_t *c = clear ? bitvec_bases(*clear, nbits) : nullptr;
    uint64_t *a = set ? bitvec_bases(*set, nbits) : nullptr;
    for (int k = bitvec_nbases(nbits) - 1; k >= 0; k--)
        d[k] = (d[k] & ~(c ? c[k] : 0)) | (a ? a[k] : 0);
}
inline void BITVEC_FILL(BitVec &s, int nbits, bool all)
{
    uint64_t *d = bitvec_bases(s, nbits);
    for (int k = bitvec_nbases(nbits) - 1; k >= 0; k--)
        d[k] = all ? ~0ull : 0;
}
inline int BITVEC_COUNT(const BitVec &s, int nbits)
{
    return nbits <= BITVEC_BASEBITS ? NSETS_BASE(s.b, nbits) : NSETS_BITVEC(s.v, nbits);
}


// ---------------------------------------------------------------------------------------
// Variable-reference lists: strictly ascending by `pos` (code index first, block second).

bool_t SAME_VARREF0(const variable_reference_list *refdst, const variable_reference_list *refsrc);
bool_t SAME_VARREF(variable_reference_list *const *refdst, variable_reference_list *const *refsrc, int nbits);
bool_t SAME_CHAIN(variable_reference_chain chain1, variable_reference_chain chain2, int single1, int single2);
void ADD_VARREF(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, variable_reference_list **ref, int refpos, int bbidx,
                int codeidx);
void DUP_VARREF0(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, variable_reference_list **refdst,
                 variable_reference_list *const *refsrc, int refpos);
void DUP_VARREF(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, variable_reference_list **refdst,
                variable_reference_list *const *refsrc, int nbits);
bool_t MERGE_VARREF(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, variable_reference_list **refdst,
                    variable_reference_list *const *refsrc, int nbits);

// ---------------------------------------------------------------------------------------
// The data-flow room: a bump area of the method's data-flow record, carved from the top down.

#define Is_big_room_used_dfa_attr(d) (((d)->dfa_attr & DFA_BIG_ROOM_USED) != 0)

// Takes the room for one solve and makes all of it free again.
void jit_dataflow_open_room(DFA_ATTR_TYPE *dfa_attr);
void jit_dataflow_close_room(DFA_ATTR_TYPE *dfa_attr);
// Storage for one set from the room (which a larger request replaces first), or from the pool
// when the rest of the room is too small; null when the pool cannot give it.
void *jit_dataflow_room_alloc(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, size_t bytes);
// Results that outlive a solve come from the permanent room (pool wsid), carved from the top; a
// request larger than the room is allocated by itself. A set copy there: the inline value
// itself, or a copy of the bases.
void *jit_dataflow_perm_alloc(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, int32_t bytes);
BitVec jit_dataflow_perm_copy(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, const BitVec &src, int nbits);

// ---------------------------------------------------------------------------------------
// Problems and the solver

typedef struct DataFlow {
    BitVec in;
    BitVec out;
    BitVec gen;
    BitVec kill;
    bool_t visited;      // forward problems: `in` has a value from some predecessor
} DataFlow;

struct FlowEqn;
typedef void FLOWINIT_TYPE(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, struct FlowEqn *eqn);
typedef void FLOWITER_TYPE(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, struct FlowEqn *eqn);
typedef bool_t FLOWEQN_TYPE(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int ndx, struct FlowEqn *eqn);
typedef void FLOWFINAL_TYPE(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, struct FlowEqn *eqn);

typedef struct FlowFns {
    FLOWINIT_TYPE *init;
    FLOWITER_TYPE *iter;
    FLOWEQN_TYPE *visit;
    FLOWFINAL_TYPE *final;
} FlowFns;

typedef struct FlowEqn {
    int n_local;          // members of each set
    uint16_t iter_count;  // sweeps of the fixed-count reverse sweep (16-bit values)
    union {
        struct {
            FlowFns b;    // up to 64 members: inline sets
            FlowFns v;    // more: base arrays
        } bv;
        FlowFns r;
        FlowFns i;
        FlowFns g;
    } fn;
} FlowEqn;

#define FLOW_IN_V(f) ((f).in.v)
#define FLOW_OUT_V(f) ((f).out.v)
#define FLOW_GEN_V(f) ((f).gen.v)
#define FLOW_KILL_V(f) ((f).kill.v)

// The flow records of a solve, one per block and cleared: the caller's 64 records when the method
// has no more blocks, else records from the pool wsid_local (null when it cannot give them).
DataFlow *jit_dataflow_flow_records(MinfoT *minfo, DataFlow (&on_stack)[64]);

// Allocation of the per-block sets in the room (FALSE: over the limits, or no memory).
bool_t Alloc_DataFlow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
bool_t ALLOC_ALL_BITVECS_FLOW(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, int nbits);
// The most 64-bit bases one kind of set of all blocks takes (ALLOC_ALL_BITVECS_FLOW refuses more).
constexpr int64_t DATAFLOW_MAX_BASES = 16384;
bool_t Alloc_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
bool_t ALLOC_SOME_VARREFS_FLOW(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, int nbits);
bool_t Alloc_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn,
                        int16_t start);

// Dispatchers to the problem's callbacks.
void Init_DataFlow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void Iter_DataFlow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void Final_DataFlow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void Free_DataFlow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void Init_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void Iter_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void Final_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void Free_DataFlow_R(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void Init_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void Iter_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void Final_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);
void Free_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn);

// Sweeps over the depth-first list, then each subroutine's list.
FLOWITER_TYPE DFS_Iter_DataFlow_B, DFS_Iter_DataFlow_V, DFS_Iter_DataFlow_R;
FLOWITER_TYPE RDFS_Iter_DataFlow_B, RDFS_Iter_DataFlow_V, RDFS_Iter_DataFlow_I;

// Standard visits.
FLOWEQN_TYPE Fwd_Visit_DataFlow_B, Fwd_Visit_DataFlow_V;
FLOWEQN_TYPE Bwd_Visit_DataFlow_B, Bwd_Visit_DataFlow_V;
FLOWEQN_TYPE Bwd_Visit_DataFlow_Exception_B, Bwd_Visit_DataFlow_Exception_V;
FLOWEQN_TYPE Dom_Visit_DataFlow_B, Dom_Visit_DataFlow_V;

// The receiver (local 0) counts as set on entry to the first real block.
FLOWINIT_TYPE Recv_Init_DataFlow_B, Recv_Init_DataFlow_V;
