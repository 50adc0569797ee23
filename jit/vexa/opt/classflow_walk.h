// The bytecode-level class flow's own records: the simulated operand stack with its items, the
// pass's global record, the state of a block walk, and the functions its three modules (the
// driver with the class table and the iteration, the block walk, the final walk's
// transformations) call in each other. Type flow keeps records of the same names with other
// layouts, so everything here lives in namespace classflow.
#pragma once

#include "jit_classflow.h"

namespace classflow {

using COMMAND = classflow_command;

// ---------------------------------------------------------------------------------------
// Simulated operand stack

enum TositemTag {
    ti_reg = 0,             // nothing known
    ti_lvar = 1,            // loaded from local ival
    ti_const = 2,           // constant ival
    ti_new = 3,             // an object of exactly class ival
    ti_newarray = 4,        // an exact object whose class name is ival ("[I", "java/lang/String")
    ti_anewarray = 5,       // a reference array whose element class is ival
    ti_multianewarray = 6,  // an array of class ival
    ti_aaload = 7,          // an element of the array in local ival (levels in tosattr)
    ti_aaloadsig = 8,       // an element of declared type ival
    ti_ainvoke = 9,         // a value declared by the type descriptor ival
    ti_checkcast = 10,      // the target class ival of a checkcast
    ti_class = 11,          // read from the reference field whose field block is ival
    ti_int = 12,
    ti_float = 13,
    ti_long = 14,
    ti_double = 15,
    ti_instanceof = 16,     // the instanceof result on local ival
};

enum TositemType { tt_single = 0, tt_double = 1 };

constexpr uint32_t TOS_USED = 0x80000000u;        // duplicated, swapped or kept elsewhere
constexpr uint32_t TOS_UNRESOLVED = 0x40000000u;  // the class named by the item is unresolved
constexpr uint32_t TOS_BARE_NAME = 0x20000000u;   // ti_ainvoke, ti_aaloadsig: ival is an internal
                                                  // name, not a type descriptor
constexpr uint32_t TOS_LEVELS = 0x3Fu;            // ti_aaload: array levels below the local

struct TosItem {
    TositemTag itag;
    TositemType itype;
    intptr_t ival;
    int32_t bbidx;      // the instruction that pushed it
    int32_t codeidx;
    uint32_t tosattr;
};

struct Ccb {
    int tostop;
    TosItem *tos;
    int tosmax;
    MinfoT *minfo;
    int cur_bbidx;
    TosItem unknown_objref;
};

// A popped item (a copy: the slot may be pushed over at once); `valid` false when the stack
// could not give one.
struct Popped {
    bool valid = false;
    TosItem item{};
    const TosItem *operator->() const { return &item; }
    explicit operator bool() const { return valid; }
};

void Push(Ccb *ccb, int idx, TositemTag tag, intptr_t ival, uint32_t tosattr = 0);
void PushDouble(Ccb *ccb, int idx, TositemTag tag, intptr_t ival);
void PushItem(Ccb *ccb, const TosItem &item);
void SetUSEDAttrTosTop(Ccb *ccb, int idx);
Popped PopSingle(Ccb *ccb, int idx);
Popped PopDouble(Ccb *ccb, int idx);
Popped PopN(Ccb *ccb, int idx, int n);
void FlushStackLVAR(Ccb *ccb, int local);
void Dup(Ccb *ccb, int idx);
void Dupx1(Ccb *ccb, int idx);
void Dupx2(Ccb *ccb, int idx);
void Dup2(Ccb *ccb, int idx);
void Dup2x1(Ccb *ccb, int idx);
void Dup2x2(Ccb *ccb, int idx);
void Swap(Ccb *ccb, int idx);

// ---------------------------------------------------------------------------------------
// The pass

struct GLOBAL_INFO {
    CLASSFLOW_COMMON *comm_info;
    Ccb *ccb;
    bool_t create_stackmap;
    bool_t distinguish_rare;
};

// The state of one walk over the blocks.
struct Walk {
    MinfoT *minfo;
    GLOBAL_INFO *ginfo;
    CLASSFLOW_COMMON *comm;
    Ccb *ccb;
    bool applying;            // the final walk: facts go to the current sets, code is transformed
    BBattrT *bb;              // the block being walked
    int bbidx;
    bool_t is_gen;
    uint8_t *is_replace;      // per argument slot: its loads become a constant
    int32_t *replaced_value;
    bool stop;                // a broken invariant ends the walk
};

// A name with its length (not necessarily NUL-terminated there).
struct Name {
    const char *p = nullptr;
    int len = 0;
    bool empty() const { return p == nullptr || len <= 0; }
    bool equals(const char *s, int n) const;
    bool equals(const Name &o) const { return equals(o.p, o.len); }
    bool is(const char *literal) const;
};

// Names of the class table and its entries.
Name entry_name(const CLASSTABLE *e);
// The class name a type descriptor stands for ("Lx;" is x, an array descriptor itself); a bare
// internal name stands for itself.
Name descriptor_name(const char *s, bool bare);
// The element name after the '[' at `level` of an array name ('L' and ';' around a class name
// dropped); empty when there is no '[' there.
Name element_name(Name array, int level);
// "[L" + name + ";" for a class name, "[" + name for an array name, from the permanent room.
Name array_name_of(MinfoT *minfo, DFA_ATTR_TYPE *dfa, const char *name);

// The work rooms of the pass.
void *work_alloc(MinfoT *minfo, DFA_ATTR_TYPE *dfa, size_t bytes);
void *perm_alloc(MinfoT *minfo, DFA_ATTR_TYPE *dfa, size_t bytes);

// The id of {clazz, name, clattr}; 0 when the table is full.
int class_id(MinfoT *minfo, CLASSFLOW_COMMON *comm, ClassClass *clazz, Name name, uint32_t clattr);
// The set cmd_element gives for the array set `array` at `level`.
CLASSSET element_class_set(MinfoT *minfo, CLASSFLOW_COMMON *comm, CLASSSET array, int level);
// The tracked number of a local, given the next one the first time (recording only).
int bvnum_of(MinfoT *minfo, CLASSFLOW_COMMON *comm, int local);
// Appends a command to a block's list.
void append_command(MinfoT *minfo, CLASSFLOW_COMMON *comm, int bbidx, COMMAND c);
void ReallocFunc(MinfoT *minfo, CLASSFLOW_COMMON *comm, DF_CLASSFLOW *this_df);
// The current set of a tracked local in a block (the walks update the in sets as they go).
CLASSSET &current_set(CLASSFLOW_COMMON *comm, int bbidx, int bvnum);

// Whether every entry of a set carries all of `bits`.
bool all_entries_have(CLASSFLOW_COMMON *comm, CLASSSET set, uint32_t bits);
// An entry that proves nothing beyond java/lang/Object: a declared (not exact, not tested)
// interface type, or an array of one.
bool proves_nothing(const CLASSTABLE *e);
// Whether a class pointer found for a name is the class that name denotes in the code of
// block bb: a class of the boot loader or of the loader of the block's method's class.
bool visible_from(const ClassClass *cls, const BBattrT *bb);
// A final class name, or an array name of final (or primitive) elements, by the built-in table
// (less the names it was found wrong about).
bool final_object(Name n);

bool_t Classflow_Init_Dataflow(MinfoT *minfo, GLOBAL_INFO *ginfo);
bool_t Classflow_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *ginfo);

// Facts of the walks: recorded as a command, or applied to the current sets.
void fact_set(Walk &w, int local, int id);

// ---------------------------------------------------------------------------------------
// The final walk's transformations (each called with the operand already popped)

// A checkcast to class T of the popped operand d: removed when it cannot fail.
void final_checkcast(Walk &w, int idx, const Popped &d, ClassClass *T);
// An instanceof of local d: folded into a constant (pushed) or a null test (d pushed again);
// false when nothing was done (the caller pushes int).
bool final_instanceof(Walk &w, int idx, const Popped &d);
// A compare of the popped item with zero: decided when the item is a constant of this block.
void final_icmp1(Walk &w, int idx, const Popped &v);
// A reference compare with the popped item: the class and method checks of guards.
void final_acmp1(Walk &w, int idx, const Popped &v);
// An array store: the three operands are popped here.
void EliminateClassTypeCheckForAASTORE(MinfoT *minfo, GLOBAL_INFO *ginfo, int bbidx, int idx, CattrT cattr);
// An int-like array store: the three operands are popped here; a byte store learns its array's
// element type.
void final_byte_store(Walk &w, int idx);
void final_cha_patch(Walk &w, int idx);
// The argument classes of a call or throw popping n slots into its stack map (pops them).
void SetInvokeArgsType(MinfoT *minfo, CLASSFLOW_COMMON *comm, CattrT *cattr, Ccb *ccb, int idx, int n);

// The constant pool of the class of the block's method.
cp_item_type *block_constant_pool(const BBattrT *bb);
// The resolved class at constant-pool index `idx`, or null.
ClassClass *resolved_class(const cp_item_type *cp, unsigned idx);
// Makes an instruction a no-operation.
void make_nop(BBattrT *bb, int idx);

} // namespace classflow
