// Class flow over quadruples: the records its modules share (the pass's global record and the
// state of one walk over the blocks) and the functions they call in each other. The class
// table, the class sets, the command lists, the iteration and the single-class query are the
// bytecode level's (jit_classflow.h, classflow_walk.h).
#pragma once

#include "../opt/classflow_walk.h"
#include "jit_qopt.h"
#include "jit_quad.h"

namespace qclassflow {

using classflow::Name;

// Attribute bits of the tests, casts, store checks and kind-9 calls: the object is an array, or
// is known not to be one.
constexpr uint32_t HINT_ARRAY = 0x01000000u;
constexpr uint32_t HINT_NOT_ARRAY = 0x00400000u;
// On an instanceof: its operand was null-checked before.
constexpr uint32_t ATTR_OPERAND_CHECKED = 0x00800000u;
// On a call: it may be bound (cleared once it is).
constexpr uint32_t ATTR_CALL_UNBOUND = 0x08000000u;
// On a field load: the compile request's specialisation may give its value's class.
constexpr uint32_t ATTR_SPECIALIZED_READ = 0x08000000u;

struct GLOBAL_INFO {
    CLASSFLOW_COMMON *comm_info;
    int32_t inc_nlocals;    // locals made by the rewrites of this run
};

// One walk over the blocks: Init records commands, Final applies them to the current sets and
// rewrites what they decide.
struct Walk {
    MinfoT *minfo;
    GLOBAL_INFO *ginfo;
    CLASSFLOW_COMMON *comm;
    bool applying;
    BBattrT *bb;
    int bbidx;
    int idx;                  // the quadruple being walked
    bool interesting;
    const uint8_t *obj_locals;   // per local: some quadruple names it as an object local
    int *fail;
    bool stop;
};

inline bool object_local(const data_unit *du)
{
    return Get_memclass_dunit(du) == MC_LOCAL && Get_type_dunit(du) == TP_OBJECT;
}

inline CattrT quad(const Walk &w, int idx)
{
    return w.bb->ca_table[idx];
}

// The method a quadruple came from (for its constant pool).
MethodBlock *origin_method(const Walk &w, CattrT ca);
// The resolved class at constant-pool index idx of the quadruple's method, or null.
ClassClass *pool_class(const Walk &w, CattrT ca, unsigned idx);
// The target of a resolved call quadruple, or null.
MethodBlock *call_target(const Walk &w, CattrT ca);
bool is_method(const MethodBlock *mb, const char *clazz, const char *name, const char *sig);
// The index of the nearest earlier quadruple of the block whose destination is argument 0; -1.
int receiver_move(const Walk &w, int idx);
// Kind 9: the argument-0 move within the run of argument moves before the call and the
// quadruple before that run; false when either is missing.
bool object_call_receiver(const Walk &w, int idx, int *move, int *before_run);

// Facts of a quadruple: recorded as commands (Init) or applied to the current sets (Final).
void fact_set(Walk &w, int local, int id);
void fact_copy(Walk &w, int dst, int src);
void fact_element(Walk &w, int dst, int array);
void fact_all_unknown(Walk &w);
void fact_edge(Walk &w, int local, int target_bb, int id);
// The effect of quadruple idx on the class sets.
void transfer(Walk &w, int idx);
// The result of an OPC_AINVOKE into an object local.
void call_result(Walk &w, CattrT ca);

// The entry standing for the current set of a local, or null.
CLASSTABLE *entry_of(Walk &w, int local, bool strict, bool preexistence = false);
// The array hint bits of an entry.
void set_array_hints(CattrT ca, const CLASSTABLE *e);
// Removes quadruple idx of the current block.
void remove_quad(Walk &w, int idx);

// Gives block bbidx its command list, or grows it (by the block's size), from the scratch room.
void ReallocFunc(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, DF_CLASSFLOW *this_df);
// Appends a command to block bbidx's list.
void append_command(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, classflow_command c);

bool_t Classflow_Q_Init_Dataflow(MinfoT *minfo, GLOBAL_INFO *ginfo, int *fail);
bool_t Classflow_Q_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo, int *fail);
// The call rules of the final walk; false when the walk must stop (fail was set).
bool final_call(Walk &w);

} // namespace qclassflow
