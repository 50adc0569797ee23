// Class flow: the records that the bytecode-level and the quadruple-level class flow share (the
// class table, the 64-bit class sets, the per-block command lists and sets), and the services
// of the bytecode-level pass that the quadruple level calls as well. Class-flow stack maps are
// the stackmap records of jit_stack.h.
#pragma once

#include <cstdint>

#include "jit_bytecode.h"
#include "jit_loop.h"

// ---------------------------------------------------------------------------------------
// Class table: at most 64 entries; the index of an entry is its class id, id 0 (all zero) is
// the unknown class and never matches.

#define CLASSTABLE_MAX 64

// Attribute bits of an entry; the low byte may carry an argument's local slot.
#define CLATTR_UNRESOLVED 0x80000000u   // named by an unresolved reference: no class pointer
#define CLATTR_EXACT 0x40000000u        // exactly this class
#define CLATTR_DECLARED 0x20000000u     // a declared type: the object may be of a subclass
#define CLATTR_INIT_THIS 0x0C000000u    // describes `this` on entry (init_this)
#define CLATTR_INIT_ARG 0x04000000u     // describes an incoming argument (init_arg)
#define CLATTR_INSTANCEOF 0x02000000u   // learned from a successful instanceof
#define CLATTR_NONNULL 0x01000000u      // the reference is not null
#define CLATTR_RARE 0x00800000u         // returned by a call in a rarely executed block
#define CLATTR_ARG_SLOT 0x000000FFu

typedef struct CLASSTABLE {
    ClassClass *clazz;      // null while only the name is known
    const char *sig;        // internal name or array descriptor, not NUL-terminated at sig_len
    int32_t sig_len;
    uint32_t clattr;
    BBlistT *rare_bb;       // the rare blocks where a value of this entry was made
} CLASSTABLE;

typedef struct CLASSTABLE_INFO {
    CLASSTABLE *classtable;
    int32_t n_classtable;   // entries in use, entry 0 included
    int32_t max_classtable; // 0 until the first addition, then 64
} CLASSTABLE_INFO;

// A class set: id i is present when bit 63 - i is set (ABIT_llshr[i]). {0} means unknown and
// proves nothing; the empty set means that nothing has reached the point yet.
typedef uint64_t CLASSSET;

// ---------------------------------------------------------------------------------------
// Commands and per-block data

enum {
    cmd_set = 0,          // set[lvar] = {s1}
    cmd_copy = 1,         // set[lvar] = set[s1]
    cmd_element = 2,      // set[lvar] = {element class at level s2 of the array in set[s1]}
    cmd_edge = 3,         // on the edge to block s1, local lvar has class id s2
    cmd_all_unknown = 4,  // every tracked local = {0}
};

typedef struct classflow_command {
    int16_t cmd;
    uint16_t lvar;   // the tracked number (bvnum) the command writes
    int16_t s1;
    int16_t s2;
} classflow_command;

typedef struct _localset {
    CLASSSET in;
    CLASSSET out;
} _localset;

typedef struct DF_CLASSFLOW {
    _localset *local;            // objrefnum records
    classflow_command *func;
    int16_t func_pos;
    int32_t func_size;
} DF_CLASSFLOW;

typedef struct CONDITIONAL_EDGE {
    uint16_t lvar;
    uint16_t true_BB;
    uint8_t classbv;   // 0: no edge fact
} CONDITIONAL_EDGE;

typedef struct CLASSFLOW_COMMON {
    CLASSTABLE_INFO *classinfo;
    DFA_ATTR_TYPE *dfa_attr;
    DF_CLASSFLOW *df_data;
    void *worklist;
    int16_t *objref2bv;   // per local: its bvnum, -1 when untracked
    int16_t *bv2objref;
    int16_t objrefnum;
    int32_t *dfsp;
    int32_t ndfs;
    CLASSSET *old_out;
} CLASSFLOW_COMMON;

// ---------------------------------------------------------------------------------------
// The pass and its shared services

// Class flow over the bytecode-level IR: 1 only when a work area cannot be had, else 0 (also
// when the pass is gated off).
int dataflow_classflow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, bool_t create_stackmap, bool_t distinguish_rare);
// The id of the class `data` describes (entered when new; `data` is updated in place); 0 when
// the table is full. The data-flow room must be in use.
int GetID_ClassTable(MinfoT *minfo, CLASSTABLE_INFO *classinfo, CLASSTABLE *data, DFA_ATTR_TYPE *dfa_attr);
// The lowest class id present in a set; 0 for the empty set.
int GetFirstBit(CLASSSET set);
void Classflow_Iter_Dataflow_B(MinfoT *minfo, CLASSFLOW_COMMON *comm);
bool_t ExecuteFlowFunc(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, CONDITIONAL_EDGE *edge_info);
// The entry that stands for the current set of local slot `lvar_index` in block bbidx, or null
// when the set does not name exactly one class.
CLASSTABLE *IsOnlyOneClass(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, int lvar_index, bool_t strict_class,
                           bool_t preexistence);
int CheckReachableClass(MinfoT *minfo, CLASSTABLE *classtable, CLASSSET data, int start, int end,
                        bool_t strict_class, bool_t preexistence);
void Dump_Init_Dataflow(MinfoT *minfo, CLASSFLOW_COMMON *comm, int debuglevel);
void Dump_Final_Dataflow(MinfoT *minfo, CLASSFLOW_COMMON *comm, int debuglevel);
void Analyze_specialized_target_quickly(MinfoT *minfo);
// Seeds block 0 with the classes of `this` and the arguments, then with the exact classes of
// the compile request's specialisation.
void set_method_args_type(MinfoT *minfo, CLASSFLOW_COMMON *comm);
void set_specialized_info(MinfoT *minfo, CLASSFLOW_COMMON *comm);
// Deletes the patch guard at instruction idx (the last) of block BB, the receiver's class being
// exactly `clazz` and the guarded call one of `mb`; TRUE when it went.
bool_t Delete_CHAPATCH(MinfoT *minfo, CLASSFLOW_COMMON *comm, BBattrT *BB, int idx, ClassClass *clazz,
                       MethodBlock *mb);
