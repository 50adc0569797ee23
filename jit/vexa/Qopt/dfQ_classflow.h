// Class flow over quadruples: the records its modules share (the pass's global record and the
// state of one walk over the blocks) and the functions they call in each other. The class
// table, the class sets, the command lists, the iteration and the single-class query are the
// bytecode level's (jit_classflow.h, classflow_walk.h).
#pragma once

#include "../opt/classflow_walk.h"
#include "jit_qopt.h"
#include "jit_quad.h"
#include "jit_syncopt.h"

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
// On a null check: the check is made by a compare of its own, not by the dereference behind it.
constexpr uint16_t TAG_OPC2_EXPLICIT_NULLCHECK = 0x1u;

struct GLOBAL_INFO {
    CLASSFLOW_COMMON *comm_info;
    int32_t inc_nlocals;    // locals made by the rewrites of this run
    // The monitors held at each block, for the throws turned into jumps (null record when the
    // method has no monitors or no handlers, or this is not the late run).
    struct {
        SYNC_GLOBAL_INFO *sync_ginfo;
        MEM_CTR_ID_T wsid;
        int32_t n_bb_sync;      // blocks that the per-block monitor sets cover
    } athrow2goto;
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

// The block builders: one, two or three new empty blocks behind org_BB (the last of them takes
// org_BB's successors); the first new record is answered, the others follow it in memory.
BBattrT *create_new_1bb(MinfoT *minfo, BBattrT *org_BB);
BBattrT *create_new_2bb(MinfoT *minfo, GLOBAL_INFO *ginfo, BBattrT *org_BB);
BBattrT *create_new_3bb(MinfoT *minfo, GLOBAL_INFO *ginfo, BBattrT *org_BB);
// Splits org_BB at slot split_code_idx into a diamond: the move_ncode instructions from there
// go to the invoke block behind insert_invokeBB_ncode free slots, those behind them to the after
// block behind insert_afterBB_ncode free slots (or, when it would be empty, a jump to org_BB's
// former successor, which is then the merge block); org_BB keeps split_code_idx + 1 +
// append_orgBB_ncode slots, the last ones for the caller. With is_then an inline block on the
// fall-through path too. Answers the first new block (null without memory); the blocks made
// are added to *incbb and the block where the paths meet stored in *merge_BB.
BBattrT *inline_if_then_else(MinfoT *minfo, GLOBAL_INFO *ginfo, BBattrT *org_BB, int split_code_idx,
                             int insert_invokeBB_ncode, int move_ncode, int append_orgBB_ncode, int insert_afterBB_ncode,
                             bool is_then, bool is_else, int *incbb, BBattrT **merge_BB);
// A new instruction record (from the method's free list, else the pool) cleared to a blank
// instruction: no operands, no exception.
CattrT blank_instruction(MinfoT *minfo);
void clear_to_blank(CattrT ca);
// The record becomes a jump to block `target`.
void make_jump(CattrT ca, int target);

// The throw in slot `cattr` of block BB (its last instruction) of an object of class `clazz`
// becomes a jump to the handler that certainly catches it; 0 when it did, 1 when nothing
// changed.
int TransformATHROW2GOTO(MinfoT *minfo, GLOBAL_INFO *ginfo, BBattrT *BB, CattrT *cattr, ClassClass *clazz);
void genQ_copy_and_link_new_handler(MinfoT *minfo, BBattrT *handler_bb, BBattrT *new_bb);
void genQ_link_and_release_locks(MinfoT *minfo, BBattrT *athrow_bb, CattrT *athrow_slot, BBattrT *new_bb,
                                 BBattrT *rel_bb, int n_syncenter, const dominance *syncenter_array);

// The calls rewritten after the final walk: a bound call of an equals that compares its
// receiver with its argument becomes that comparison. FALSE when recording new blocks failed.
bool_t transform_codeattr(MinfoT *minfo, GLOBAL_INFO *ginfo, DFA_ATTR_TYPE *dfa_attr);
// The method's bytecode is one of the identity comparisons equals(Object) compiles to.
bool_t check_java_lang_Object_equals(const MethodBlock *mb);
// The offset of String's cached hash field for a rewrite of its hashCode: none (-1).
int check_java_lang_String_hash(const MethodBlock *mb, FieldBlock **fb);
// The source of the nearest argument move of argument `pos` before slot idx (its memory class
// through `memclass`); -1 when there is none or its types are not `tp` (shifted to the tag's
// type position).
int get_index_arg(CattrT *table, int idx, int pos, unsigned tp, unsigned *memclass);

// A call of System.arraycopy (slot `cattr` of BB) whose arrays' element type the current sets
// give becomes null checks of the arrays and an OPC_MEMCOPY; otherwise nothing changes.
void TransformMEMCOPY(MinfoT *minfo, CLASSFLOW_COMMON *comm, BBattrT *BB, CattrT *cattr);
// A call of ExtendedSystem.resizeArray (slot `cattr` of BB) on an array whose class the current
// sets give, with its result used, becomes a null check of the array, the allocation of the new
// array into the result (the array first copied into a new local when that is the array's own
// local) and an OPC_MEMCOPY into the new array from index 0. TRUE then, with *chg_offset the
// position of the allocation relative to the call; FALSE and nothing changed otherwise.
bool_t TransformRESIZEARRAY(MinfoT *minfo, CLASSFLOW_COMMON *comm, GLOBAL_INFO *ginfo, BBattrT *BB, CattrT *cattr,
                            int *chg_offset);
bool is_resize_array_call(const Walk &w, CattrT ca);
// The call is the native System.arraycopy with its five arguments.
bool is_arraycopy_call(const Walk &w, CattrT ca);

bool_t Classflow_Q_Init_Dataflow(MinfoT *minfo, GLOBAL_INFO *ginfo, int *fail);
bool_t Classflow_Q_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo, int *fail);
// The call rules of the final walk; false when the walk must stop (fail was set).
bool final_call(Walk &w);

} // namespace qclassflow
