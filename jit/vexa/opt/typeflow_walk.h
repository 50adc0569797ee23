// Type flow's own records: the value ranges of the int locals per block, the command lists the
// first walk builds, the simulated operand stack with its range-carrying items, and the
// functions its two modules (the analysis and the rewrite) call in each other. Class flow keeps
// records of the same names with other layouts, so everything here lives in namespace typeflow.
#pragma once

#include <cstdint>

#include "jit_bcopt.h"
#include "jit_frontend.h"

namespace typeflow {

constexpr int32_t INT_MIN32 = INT32_MIN;
constexpr int32_t INT_MAX32 = INT32_MAX;

// ---------------------------------------------------------------------------------------
// Ranges

struct LATTICE {
    int32_t min;
    int32_t max;
};

constexpr LATTICE FULL{INT_MIN32, INT_MAX32};
constexpr LATTICE EMPTY{INT_MAX32, INT_MIN32};

inline bool is_empty(const LATTICE &l) { return l.min > l.max; }
inline bool operator==(const LATTICE &a, const LATTICE &b) { return a.min == b.min && a.max == b.max; }
inline bool operator!=(const LATTICE &a, const LATTICE &b) { return !(a == b); }
// Widens `into` by `l` (an empty range adds nothing).
inline void join(LATTICE &into, const LATTICE &l)
{
    if (l.min < into.min)
        into.min = l.min;
    if (l.max > into.max)
        into.max = l.max;
}
// [l.min + c, l.max + c], or the full range when a bound would reach or pass an extreme value.
LATTICE shift_or_full(LATTICE l, int64_t c);
// The range of type code c (3 char, 4 short, 5 byte, 6 [0, 255], 7 boolean; the intersect codes
// 8 to 12 name the same ranges); full for any other code.
LATTICE type_range(int code);

// The range of a local on block entry and on the ways out of the block.
struct localset_tf {
    LATTICE in;
    LATTICE out;
    LATTICE out_cond;      // along the edge to bb_cond
    LATTICE out_org;
    LATTICE out_cond_org;
    int32_t bb_cond;
};
static_assert(sizeof(localset_tf) == 44);

// ---------------------------------------------------------------------------------------
// Commands

enum {
    TF_FULL = 1, TF_NOTHING = 2,
    TF_SET_CHAR = 3, TF_SET_SHORT = 4, TF_SET_BYTE = 5, TF_SET_UBYTE = 6, TF_SET_BOOL = 7,
    TF_AND_CHAR = 8, TF_AND_SHORT = 9, TF_AND_BYTE = 10, TF_AND_UBYTE = 11, TF_AND_BOOL = 12,
    TF_CLAMP = 13,          // clamp the range into [i1, i2] (the range of min/max with constants)
    TF_SET = 14,            // [i1, i2]
    TF_SET_MIN = 15,        // min = i1; a loop decrement by i2 (0: no step given)
    TF_SET_MAX = 16,        // max = i1; a loop increment by i2
    TF_CONST = 17,          // [i1, i1]
    TF_ADD = 18,            // + i1, full range on overflow
    TF_CMP_LOCALS = 19,     // s1 rel s2, target i1
    TF_CMP_CONST = 20,      // s1 (+ offset) rel i1, target s2
    TF_CMP_TYPE = 21,       // s1 rel a value of type code i1, target s2
    TF_COPY = 22,           // out of lvar = out of local i1
};

struct COMMAND {
    int16_t cmd;
    int16_t lvar;           // the local, or the relation of the compare commands
    int32_t i1;
    union {
        int32_t i2;
        struct {
            int16_t s1;
            int16_t s2;
        } s;
    } u;
    int32_t offset;         // TF_CMP_CONST: the constant added to the local before the compare
};

struct DF_TYPEFLOW {
    localset_tf *local;     // nlocals sets; null for unreachable blocks and the pseudo terminal
    COMMAND *func;
    uint16_t func_pos;
    uint16_t func_size;
    int switch_lval;
    int32_t *switch_table;  // per successor the case value (entry 0, the default, unused)
};

// ---------------------------------------------------------------------------------------
// Simulated operand stack

enum TositemTag {
    ti_none = 0, ti_reg = 1, ti_lvar = 2, ti_const = 3, ti_constaddr = 4, ti_newarray = 5, ti_static = 6,
    ti_field = 7,
};
enum TositemType { tt_single = 0, tt_double = 1 };

constexpr uint32_t TOS_CODE = 0x1Fu;       // the range code: the command a store of the value gives
constexpr uint32_t TOS_SHUFFLED = 0x20u;   // duplicated or swapped: used more than once
constexpr uint32_t TOS_LONG_RANGE = 0x40u; // a long whose 32-bit range minval..maxval is known

struct TosItem {
    TositemTag itag;
    TositemType itype;
    intptr_t ival;
    int32_t bbidx;
    int32_t codeidx;
    int32_t minval;
    int32_t maxval;
    uint32_t tosattr;
};

inline int range_code(const TosItem *t) { return (int)(t->tosattr & TOS_CODE); }
inline void set_range_code(TosItem *t, int code) { t->tosattr = (t->tosattr & ~TOS_CODE) | ((uint32_t)code & TOS_CODE); }
inline LATTICE range_of(const TosItem *t) { return LATTICE{t->minval, t->maxval}; }

struct Ccb {
    int tostop;
    TosItem *tos;
    int tosmax;
    MinfoT *minfo;
    int cur_bbidx;
};

struct DF_INFO {
    Ccb *ccb;
    uint32_t tf_attr;       // bit 0: no block produced a command
    uint32_t *worklist;
    DFA_ATTR_TYPE *dfa_attr;
};

constexpr uint32_t TF_ATTR_NO_COMMAND = 0x1u;

void Push(Ccb *ccb, int idx, TositemTag tag, intptr_t ival, int code = 0, LATTICE r = FULL);
void PushItem(Ccb *ccb, const TosItem &item);
void PushDouble(Ccb *ccb, int idx, TositemTag itag, intptr_t ival);
void PushDoubleMINMAX(Ccb *ccb, int idx, TositemTag itag, intptr_t ival, int32_t minval, int32_t maxval);
void PushDoubleFromINT(Ccb *ccb, int idx, TositemTag itag, intptr_t ival);
TosItem *PopSingle(Ccb *ccb, int idx);
TosItem *PopDouble(Ccb *ccb, int idx);
TosItem *GetTosTop(Ccb *ccb);
void PopN(Ccb *ccb, int idx, int n);
void FlushStackLVAR(Ccb *ccb, int local);
void Dup(Ccb *ccb, int idx);
void Dupx1(Ccb *ccb, int idx);
void Dupx2(Ccb *ccb, int idx);
void Dup2(Ccb *ccb, int idx);
void Dup2x1(Ccb *ccb, int idx);
void Dup2x2(Ccb *ccb, int idx);
void Swap(Ccb *ccb, int idx);
inline void Empty(Ccb *ccb) { ccb->tostop = 0; }

// Shuffles and the plain stack effect of the instructions that both walks only simulate
// (pushed values unknown, of full range); false for an instruction neither knows.
bool plain_stack_effect(Ccb *ccb, int idx, CattrT ca);
// The range code of an int field, static or call result whose type is known (0 when not).
int known_int_result_code(BBattrT *bb, CattrT ca);
// The code of a signature letter: 'B' 5, 'C' 3, 'S' 4, 'Z' 7, else 1.
int get_sig2type(char c);
// The range code of an int array element of kind `kind` (3 byte, 4 short, 5 char, 6 [0, 255]).
int element_code(unsigned kind);
// Narrows item v to lie in [a, b] (a min or max with a constant on a non-local value).
void ChangeAndMINMAXData(TosItem *v, int32_t a, int32_t b);

// The walks visit the blocks of the depth-first list; a block keeps the stack of the block
// visited before it when that block is its only predecessor.
template <typename F>
void for_each_walked_block(MinfoT *minfo, Ccb *ccb, F f)
{
    Empty(ccb);
    for_each_simulated_block(minfo, [&](int32_t b, BBattrT *bb, bool keep) {
        if (!keep)
            Empty(ccb);
        ccb->cur_bbidx = b;
        f(b, bb);
    });
}

// ---------------------------------------------------------------------------------------
// The pass

int32_t ExecuteFlowfunc(MinfoT *minfo, DF_TYPEFLOW *this_df);
void ReallocFunc(MinfoT *minfo, DF_TYPEFLOW *this_df);
void Typeflow_Final(MinfoT *minfo, DF_TYPEFLOW *df_data, DF_INFO *df_info);
bool_t ResolveCompare(MinfoT *minfo, BBattrT *BB, CattrT *cattr, TosItem *data, TosItem *data2);

} // namespace typeflow
