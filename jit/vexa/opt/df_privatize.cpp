// Field privatization over the control-flow graph: the values of object fields and statics
// are kept in new locals inside regions. Each round builds a weighted table of the fields the
// method accesses (through locals or statically), computes per block which of them are read,
// written and invalidated, places the loads by lazy code motion, works out where a pending
// write must reach memory again (exits, calls, instructions that may throw), and rewrites the
// blocks. At most three rounds run: a round that cached a reference whose field is read next
// may let the following round cache that field too. The new locals are renumbered at the end to
// follow the method's own locals.
//
// All walks interpret the operand stack abstractly, to learn which local an object came from.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "jit_dataflow.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_mem.h"
#include "jit_nullcheck.h"
#include "jit_privatize.h"
#include "jit_stack.h"

namespace privatize {
namespace {

int disable_privatize = -1;

constexpr int MAX_BLOCKS = 2299;
constexpr int MAX_ROUNDS = 3;
constexpr int ITEM_SHUFFLED = 0x1;
constexpr uint32_t NOP_ATTR = OPC_OTHER | ((uint32_t)OTHERS_OP_NOP << 16);
constexpr int AT_START = -1;
constexpr int AT_END = 0x7fffffff;
constexpr uint64_t ALL = ~0ull;

enum TositemTag { ti_none = 0, ti_reg = 1, ti_lvar = 2, ti_const = 3, ti_newarray = 4 };
enum TositemType { tt_single = 0, tt_double = 1 };
enum { PRIV_LOAD = 0, PRIV_USECACHE = 1, PRIV_PUT = 2, PRIV_SETCACHE = 3 };

struct TosItem {
    TositemTag itag;
    TositemType itype;
    int ival;
    int bbidx;
    int codeidx;
    int tosattr;
};

struct Ccb {
    int tostop;
    TosItem *tos;
    int tosmax;
    MinfoT *minfo;
    int cur_bbidx;
    TosItem unknown_objref;
    int cur_codeidx;
};

struct DF_PRIVATIZE {
    BitVec gen_ant, kill_ant, in_ant, out_ant, in_earl, out_earl, in_ant_earl, gen_delay, in_delay, out_delay,
        in_late, in_isol, out_isol, OPT, in_OPT, out_OPT, gen_put, kill_put, in_put, out_put, or_gen_put,
        or_in_put, or_out_put, put_OPT;
    int last_excep_cidx;
};

struct BB_INFO {
    int32_t *bwd_entry;
    int32_t *fwd_entry;
    int16_t n_bwd;
    int16_t n_fwd;
    int another_bb;
};

struct PRIV_COMMAND {
    intptr_t bitnum;
    int16_t command;
    int codeidx;
    int objref_bbidx;
    int objref_codeidx;
    int lval;
    PRIV_COMMAND *next;
};

struct OPC_TABLE {
    uint16_t xload, xstore, xgetfield, xputfield, xgetstatic, xputstatic;
};

const OPC_TABLE opc_rows[5] = {
    {OPC_ILOAD, OPC_ISTORE, OPC_IGETFIELD, OPC_IPUTFIELD, OPC_IGETSTATIC, OPC_IPUTSTATIC},
    {OPC_FLOAD, OPC_FSTORE, OPC_FGETFIELD, OPC_FPUTFIELD, OPC_FGETSTATIC, OPC_FPUTSTATIC},
    {OPC_ALOAD, OPC_ASTORE, OPC_AGETFIELD, OPC_APUTFIELD, OPC_AGETSTATIC, OPC_APUTSTATIC},
    {OPC_LLOAD, OPC_LSTORE, OPC_LGETFIELD, OPC_LPUTFIELD, OPC_LGETSTATIC, OPC_LPUTSTATIC},
    {OPC_DLOAD, OPC_DSTORE, OPC_DGETFIELD, OPC_DPUTFIELD, OPC_DGETSTATIC, OPC_DPUTSTATIC},
};

struct GLOBAL_INFO {
    Ccb *ccb;
    FIELDTABLE *fieldtable;
    int n_fieldtable;
    int max_fieldtable;
    HASH_FIELDTABLE hashtable[PRIV_HASH_BUCKETS];
    BitVec all_alias;
    BitVec *alias_table;
    int n_alias;
    DFA_ATTR_TYPE *dfa_attr;
    DF_PRIVATIZE *df_data;
    uint32_t *worklist;
    BB_INFO *BB;
    int32_t nbb;
    int32_t max_nbb;
    int32_t *dfs;
    int32_t ndfs;
    BitVec all_OPT;
    PRIV_COMMAND *privcom;
    int n_privcom;
    int max_privcom;
    bool_t all_cmd_USECACHE;
    int max_codeidx;
    int max_codeattr_work;
    CattrT *codeattr_work;
    const OPC_TABLE *opc_table;
    int inc_nlocals;
    BitVec gen_put_all;
    BitVec redn_put_all;
    int16_t *mag_bb;
    int min_cache_count[5];
    int stack_growth;   // maxstack growth of the current round's rewrites
};

inline uint64_t bit(int f) { return ABIT_llshr[f]; }

void *room(GLOBAL_INFO *g, size_t bytes)
{
    assert(Is_big_room_used_dfa_attr(g->dfa_attr));
    void *p = jit_dataflow_room_alloc(g->ccb->minfo, g->dfa_attr, (bytes + 7) & ~size_t(7));
    if (p == nullptr)
        jit_stage_exit(-1);
    return p;
}

// ---------------------------------------------------------------------------------------
// The abstract operand stack

void empty_stack(Ccb *c) { c->tostop = 0; }

void push(Ccb *c, TositemTag tag, int ival)
{
    assert(c->tostop <= c->tosmax);
    if (c->tostop >= c->tosmax) {
        empty_stack(c);
        return;
    }
    c->tos[c->tostop++] = TosItem{tag, tt_single, ival, c->cur_bbidx, c->cur_codeidx, 0};
}

void PushDouble(Ccb *c, TositemTag tag, int ival)
{
    assert(c->tostop <= c->tosmax);
    if (c->tostop >= c->tosmax - 1) {
        empty_stack(c);
        return;
    }
    c->tos[c->tostop++] = TosItem{tag, tt_double, ival, c->cur_bbidx, c->cur_codeidx, 0};
    c->tos[c->tostop++] = TosItem{tag, tt_double, 0, c->cur_bbidx, c->cur_codeidx, 0};
}

void push_reg(Ccb *c) { push(c, ti_reg, -1); }
void push_pair(Ccb *c) { PushDouble(c, ti_reg, -1); }

// The popped item, or false (a two-word top or an empty stack).
bool PopSingle(Ccb *c, TosItem *out = nullptr)
{
    assert(c->tostop <= c->tosmax);
    if (c->tostop <= 0)
        return false;
    const TosItem &t = c->tos[c->tostop - 1];
    if (t.itype != tt_single) {
        empty_stack(c);
        return false;
    }
    c->tostop--;
    if (out != nullptr)
        *out = t;
    return true;
}

void PopDouble(Ccb *c)
{
    assert(c->tostop <= c->tosmax);
    if (c->tostop <= 1) {
        empty_stack(c);
        return;
    }
    c->tostop -= 2;
}

bool PopN(Ccb *c, int n, TosItem *out = nullptr)
{
    assert(c->tostop <= c->tosmax);
    if (n <= 0)
        return false;
    if (c->tostop < n) {
        empty_stack(c);
        return false;
    }
    c->tostop -= n;
    const TosItem &t = c->tos[c->tostop];
    if (t.itype != tt_single)
        return false;
    if (out != nullptr)
        *out = t;
    return true;
}

void shuffle(Ccb *c, int copies, int depth, int min_before, int room)
{
    assert(c->tostop <= c->tosmax);
    const int ts = c->tostop;
    if (!(ts > min_before && ts < c->tosmax - room)) {
        empty_stack(c);
        return;
    }
    TosItem *t = c->tos;
    for (int k = ts - depth; k < ts; k++)
        t[k].tosattr |= ITEM_SHUFFLED;
    for (int k = ts - 1; k >= ts - depth; k--)
        t[k + copies] = t[k];
    for (int k = 0; k < copies; k++)
        t[ts - depth + k] = t[ts + k];
    c->tostop = ts + copies;
}

void Dup(Ccb *c) { shuffle(c, 1, 1, 0, 0); }
void Dupx1(Ccb *c) { shuffle(c, 1, 2, 1, 0); }
void Dupx2(Ccb *c) { shuffle(c, 1, 3, 2, 0); }
void Dup2(Ccb *c) { shuffle(c, 2, 2, 1, 1); }
void Dup2x1(Ccb *c) { shuffle(c, 2, 3, 2, 1); }
void Dup2x2(Ccb *c) { shuffle(c, 2, 4, 3, 1); }

void Swap(Ccb *c)
{
    if (c->tostop < 2) {
        empty_stack(c);
        return;
    }
    TosItem *t = &c->tos[c->tostop - 2];
    t[0].tosattr |= ITEM_SHUFFLED;
    t[1].tosattr |= ITEM_SHUFFLED;
    TosItem x = t[0];
    t[0] = t[1];
    t[1] = x;
}

// ---------------------------------------------------------------------------------------
// Stack effects shared by the walks

// What an instruction's effect exposes to the walks.
struct Effect {
    bool has_ref = false;      // a dereferenced reference (array, object, receiver)
    TosItem ref{};
    bool has_obj = false;      // the object of an instance field access
    TosItem obj{};
    bool has_value = false;    // the stored value (37, 112), the length (80, 81), the divisor
    TosItem value{};
};

bool is_lvar(const TosItem &t) { return t.itag == ti_lvar && t.itype == tt_single && t.ival >= 0; }

bool nonneg_const(const Effect &e) { return e.has_value && e.value.itag == ti_const && e.value.ival >= 0; }
bool nonzero_const(const Effect &e) { return e.has_value && e.value.itag == ti_const && e.value.ival != 0; }

void pop_word(Ccb *c) { PopSingle(c); }

// Applies the stack effect of the instruction. `fresh_objects`: producers of new objects push
// an item known non-null (the table-building walk).
void stack_effect(Ccb *c, CattrT ca, bool fresh_objects, Effect &e)
{
    const unsigned opc = Get_OPC(ca);
    auto new_obj = [&] { fresh_objects ? push(c, ti_newarray, -1) : push_reg(c); };
    switch (opc) {
    case OPC_ILOAD: case OPC_ALOAD: push(c, ti_lvar, ca->u.h.idx1); return;
    case OPC_ICONST: case OPC_ACONST: push(c, ti_const, (int)ca->q.uraquad.reserved3.imm32); return;
    case OPC_FLOAD: case OPC_FCONST: case OPC_SCONST: case OPC_ELOAD: case OPC_EALOAD: push_reg(c); return;
    case OPC_LLOAD: case OPC_LCONST: case OPC_DLOAD: case OPC_DCONST: push_pair(c); return;
    case OPC_ISTORE: case OPC_FSTORE: case OPC_ASTORE: case OPC_ESTORE:
        e.has_value = PopSingle(c, &e.value);
        return;
    case OPC_LSTORE: case OPC_DSTORE: case OPC_POP2: PopDouble(c); return;
    case OPC_ICMP1: case OPC_LSHIFT: case OPC_ACMP1: case OPC_SWITCH: case OPC_MONITOR: case OPC_POP:
    case OPC_EASTORE:
        pop_word(c);
        return;
    case OPC_ICMP2: case OPC_ACMP2: PopN(c, 2); return;
    case OPC_IOP2:
        e.has_value = PopSingle(c, &e.value);
        pop_word(c);
        push_reg(c);
        return;
    case OPC_LOP2: PopDouble(c); PopDouble(c); push_pair(c); return;
    case OPC_DOP2: PopDouble(c); return;
    case OPC_FOP2: case OPC_FCMP: PopN(c, 2); push_reg(c); return;
    case OPC_ELEMENT_ADDRESS: PopN(c, 2); new_obj(); return;
    case OPC_IOP1: case OPC_FOP1: case OPC_INSTANCEOF: case OPC_I2F: case OPC_F2I: case OPC_LDCTABLE:
        pop_word(c);
        push_reg(c);
        return;
    case OPC_CHECKCAST: case OPC_ARRAYLENGTH:
        e.has_ref = PopSingle(c, &e.ref);
        push_reg(c);
        return;
    case OPC_I2L: case OPC_I2D: case OPC_F2L: case OPC_F2D: pop_word(c); push_pair(c); return;
    case OPC_L2I: case OPC_L2F: case OPC_D2I: case OPC_D2F: PopDouble(c); push_reg(c); return;
    case OPC_LCMP: case OPC_DCMP: PopDouble(c); PopDouble(c); push_reg(c); return;
    case OPC_LOP1: case OPC_DOP1: case OPC_IINC: case OPC_L2D: case OPC_D2L: case OPC_GOTO: case OPC_XSTORE:
    case OPC_CHA_PATCH: case OPC_SYNCENTER: case OPC_SYNCEXIT:
        return;
    case OPC_NEW: new_obj(); return;
    case OPC_NEWARRAY: case OPC_ANEWARRAY:
        e.has_value = PopSingle(c, &e.value);
        new_obj();
        return;
    case OPC_MULTIANEWARRAY: PopN(c, ca->u.h.idx2); new_obj(); return;
    case OPC_IALOAD: case OPC_FALOAD: case OPC_AALOAD:
        pop_word(c);
        e.has_ref = PopSingle(c, &e.ref);
        push_reg(c);
        return;
    case OPC_LALOAD: case OPC_DALOAD:
        pop_word(c);
        e.has_ref = PopSingle(c, &e.ref);
        push_pair(c);
        return;
    case OPC_IASTORE: case OPC_FASTORE: case OPC_AASTORE:
        pop_word(c);
        pop_word(c);
        e.has_ref = PopSingle(c, &e.ref);
        return;
    case OPC_LASTORE: case OPC_DASTORE:
        PopDouble(c);
        pop_word(c);
        e.has_ref = PopSingle(c, &e.ref);
        return;
    case OPC_IGETFIELD: case OPC_FGETFIELD: case OPC_AGETFIELD:
        e.has_obj = e.has_ref = PopSingle(c, &e.obj);
        e.ref = e.obj;
        push_reg(c);
        return;
    case OPC_LGETFIELD: case OPC_DGETFIELD:
        e.has_obj = e.has_ref = PopSingle(c, &e.obj);
        e.ref = e.obj;
        push_pair(c);
        return;
    case OPC_IPUTFIELD: case OPC_FPUTFIELD: case OPC_APUTFIELD:
        pop_word(c);
        e.has_obj = e.has_ref = PopSingle(c, &e.obj);
        e.ref = e.obj;
        return;
    case OPC_LPUTFIELD: case OPC_DPUTFIELD:
        PopDouble(c);
        e.has_obj = e.has_ref = PopSingle(c, &e.obj);
        e.ref = e.obj;
        return;
    case OPC_IGETSTATIC: case OPC_FGETSTATIC: case OPC_AGETSTATIC: push_reg(c); return;
    case OPC_LGETSTATIC: case OPC_DGETSTATIC: push_pair(c); return;
    case OPC_IPUTSTATIC: case OPC_FPUTSTATIC: case OPC_APUTSTATIC: pop_word(c); return;
    case OPC_LPUTSTATIC: case OPC_DPUTSTATIC: PopDouble(c); return;
    case OPC_IINVOKE: case OPC_FINVOKE: case OPC_AINVOKE:
        e.has_ref = PopN(c, ca->u.h.idx2 & 0xFF, &e.ref);
        push_reg(c);
        return;
    case OPC_LINVOKE: case OPC_DINVOKE:
        e.has_ref = PopN(c, ca->u.h.idx2 & 0xFF, &e.ref);
        push_pair(c);
        return;
    case OPC_VINVOKE: case OPC_ANYINVOKE: e.has_ref = PopN(c, ca->u.h.idx2 & 0xFF, &e.ref); return;
    case OPC_POPN: e.has_ref = PopN(c, ca->u.h.idx1, &e.ref); return;
    case OPC_DUP: Dup(c); return;
    case OPC_DUP2: Dup2(c); return;
    case OPC_DUP_X1: Dupx1(c); return;
    case OPC_DUP2_X1: Dup2x1(c); return;
    case OPC_DUP_X2: Dupx2(c); return;
    case OPC_DUP2_X2: Dup2x2(c); return;
    case OPC_SWAP: Swap(c); return;
    case OPC_IRETURN: case OPC_LRETURN: case OPC_FRETURN: case OPC_DRETURN: case OPC_ARETURN: case OPC_ATHROW:
        empty_stack(c);
        return;
    case OPC_OTHER: {
        const unsigned k = Get_OTHERS_OP(ca);
        if (k == 1 || k == 2)
            empty_stack(c);
        return;
    }
    case OPC_ICMOVE_A: case OPC_ICMOVE_F: case OPC_ACMOVE_A: case OPC_ACMOVE_I: case OPC_ICMOVE_I:
    case OPC_FCMOVE_I:
        PopN(c, 4);
        push_reg(c);
        return;
    case OPC_ICMOVE_L: case OPC_ICMOVE_D: PopN(c, 2); PopDouble(c); PopDouble(c); push_reg(c); return;
    case OPC_LCMOVE_I: case OPC_DCMOVE_I: PopDouble(c); PopDouble(c); PopN(c, 2); push_pair(c); return;
    default:
        empty_stack(c);
        return;
    }
}

// ---------------------------------------------------------------------------------------
// Instruction facts

bool is_field_access(unsigned opc) { return opc >= OPC_IGETFIELD && opc <= OPC_APUTFIELD; }
bool is_static_access(unsigned opc) { return opc >= OPC_IGETSTATIC && opc <= OPC_APUTSTATIC; }
bool is_write(unsigned opc)
{
    return (opc >= OPC_IPUTFIELD && opc <= OPC_APUTFIELD) || (opc >= OPC_IPUTSTATIC && opc <= OPC_APUTSTATIC);
}
bool is_array_access(unsigned opc)
{
    switch (opc) {
    case OPC_IALOAD: case OPC_IASTORE: case OPC_LALOAD: case OPC_LASTORE: case OPC_FALOAD: case OPC_FASTORE:
    case OPC_DALOAD: case OPC_DASTORE: case OPC_AALOAD: case OPC_AASTORE:
        return true;
    default:
        return false;
    }
}
bool is_call(unsigned opc) { return opc >= OPC_IINVOKE && opc <= OPC_ANYINVOKE; }
bool is_monitor_or_call(unsigned opc)
{
    return opc == OPC_MONITOR || is_call(opc) || opc == OPC_SYNCENTER || opc == OPC_SYNCEXIT;
}

// The value kind of a field access by its opcode.
int access_kind(unsigned opc)
{
    static const int by_type[5] = {PK_INT, PK_LONG, PK_FLOAT, PK_DOUBLE, PK_REF};
    if (is_field_access(opc))
        return by_type[(opc - OPC_IGETFIELD) % 5];
    return by_type[(opc - OPC_IGETSTATIC) % 5];
}

uint32_t kind_fattr(int k)
{
    return (uint32_t)k | ((k == PK_LONG || k == PK_DOUBLE) ? FTATTR_TWO_WORDS : 0);
}

int cp_index(CattrT ca, bool is_static)
{
    return is_static ? (int)ca->u.h.idx1 : (int)(ca->e.ext_attr & 0xFFFFu);
}

FieldBlock *field_block(const BBattrT *bb, CattrT ca, bool is_static)
{
    if (Is_UnResolve(ca))
        return nullptr;
    const int cp = cp_index(ca, is_static);
    return cp == 0 ? ca->u2.fb : resolved_field_of(bb->mb, (uint32_t)cp);
}

bool is_volatile(const FieldBlock *fb) { return (fb->access & ACC_VOLATILE) != 0; }

bool object_tested(BBattrT *bb, int i) { return _Is_Object_Base_Tested(&bb->ca_table[i]) != 0; }
bool array_tested(BBattrT *bb, int i)
{
    return _Is_Array_Base_Tested(&bb->ca_table[i]) != 0 && _Is_Array_Index_Tested(&bb->ca_table[i]) != 0;
}

// Whether the instruction may raise an exception (memory must be up to date there).
// Checkcast may always fail, whatever is known of its operand.
bool is_flush_point(BBattrT *bb, int i, CattrT ca, const Effect &e, bool calls_flush)
{
    const unsigned opc = Get_OPC(ca);
    if (is_field_access(opc))
        return Is_UnResolve(ca) || !object_tested(bb, i);
    if (is_static_access(opc)) {
        FieldBlock *fb = field_block(bb, ca, true);
        return fb == nullptr || !class_initialized(fb->clazz);
    }
    if (is_array_access(opc))
        return !array_tested(bb, i);
    if (is_monitor_or_call(opc))
        return calls_flush || (opc == OPC_MONITOR && !object_tested(bb, i));
    switch (opc) {
    case OPC_NEWARRAY: case OPC_ANEWARRAY: return !nonneg_const(e);
    case OPC_IOP2: case OPC_LOP2: {
        const int op = ca->u.h.idx1;
        if (op != OPB_DIV && op != OPB_REM)
            return false;
        return opc == OPC_LOP2 || !nonzero_const(e);
    }
    case OPC_FOP2: case OPC_NEW: case OPC_MULTIANEWARRAY: case OPC_POPN: case OPC_ELEMENT_ADDRESS:
    case OPC_CHECKCAST:
        return true;
    case OPC_ARRAYLENGTH: return !object_tested(bb, i);
    case OPC_OTHER: return Get_OTHERS_OP(ca) == 3;
    default: return false;
    }
}

// The reference that the instruction dereferences, when it may be null there.
bool untested_dereference(BBattrT *bb, int i, CattrT ca, const Effect &e)
{
    const unsigned opc = Get_OPC(ca);
    if (!e.has_ref || !is_lvar(e.ref))
        return false;
    if (is_array_access(opc))
        return _Is_Array_Base_Tested(&bb->ca_table[i]) == 0;
    if (is_field_access(opc) || opc == OPC_ARRAYLENGTH || (opc == OPC_POPN && Get_OTHERS_OP(ca) != 0))
        return !object_tested(bb, i);
    if (is_call(opc))
        return Get_INVOKE_NULLCHECK(&bb->ca_table[i]) != 0;
    return false;
}

// ---------------------------------------------------------------------------------------
// The field table

int magnitude(MinfoT *minfo, GLOBAL_INFO *g, int b)
{
    if (g->mag_bb[b] > 0)
        return g->mag_bb[b];
    BBattrT *bb = minfo->bb_table[b];
    int mag = 1;
    if (Is_inloop_bbattr(bb)) {
        LinfoT *l = minfo->loop_table[bb->loop_id];
        if (l->attr & LINFO_INVALID_LOOP) {
            mag = 10;
        } else {
            int k = l->nest_level - bb->nest_level;
            if (l->inner != nullptr && bb->nest_level < l->nest_level && l->inner[bb->nest_level]->entry_pad == b)
                k--;
            long long m = 1;
            for (int j = 0; j < k && m < 1000000000LL; j++)
                m *= 10;
            if (search_outer_invalid_loop_id(minfo, b) != nullptr)
                m *= 10;
            mag = m > 1000000000LL ? 1000000000 : (int)m;
        }
    }
    if (mag <= 0x7fff)
        g->mag_bb[b] = (int16_t)mag;
    return mag;
}

} // namespace
} // namespace privatize

using namespace privatize;

uint32_t GETHASHKEY(const FieldBlock *fb, int objref, int)
{
    const uint32_t n0 = (uint8_t)(fb->name[0] - 'A');
    const uint32_t n1 = (uint8_t)(fb->name[0] ? fb->name[1] - 'A' : 0 - 'A');
    const uint32_t s0 = (uint8_t)(fb->signature[0] - 'A');
    const uint32_t s1 = (uint8_t)(fb->signature[0] ? fb->signature[1] - 'A' : 0 - 'A');
    const uint32_t x = objref == STATIC_OBJREF ? (uint32_t)(uintptr_t)fb : fb->value;
    return (n0 << 26) ^ (n1 << 20) ^ (s0 << 14) ^ (s1 << 8) ^ (x >> 2);
}

int comp_field(const void *a, const void *b)
{
    const FIELDTABLE *x = static_cast<const FIELDTABLE *>(a);
    const FIELDTABLE *y = static_cast<const FIELDTABLE *>(b);
    if (x->eval != y->eval)
        return x->eval > y->eval ? -1 : 1;
    return x->objref < y->objref ? -1 : x->objref > y->objref ? 1 : 0;
}

int shift_privatized_local(int x, int old_nlocals, int nlocals, int inc)
{
    if (x < old_nlocals)
        return x;
    return x < nlocals ? x + inc : old_nlocals + (x - nlocals);
}

namespace privatize {
namespace {

bool same_entry(const FIELDTABLE &t, uint32_t key, const FieldBlock *fb, int objref)
{
    return t.hash_key == key && t.fb->value == fb->value && t.objref == objref && strcmp(t.fb->name, fb->name) == 0;
}

void Add_field_info(MinfoT *minfo, GLOBAL_INFO *g, int objref, int cpindex, bool write, FieldBlock *fb, int b,
                    uint32_t init_fattr)
{
    const uint32_t key = GETHASHKEY(fb, objref, cpindex);
    for (int k = 0; k < g->n_fieldtable; k++) {
        FIELDTABLE &t = g->fieldtable[k];
        if (!same_entry(t, key, fb, objref))
            continue;
        if (write)
            t.w_count++;
        else
            t.r_count += magnitude(minfo, g, b);
        return;
    }
    if (g->n_fieldtable >= g->max_fieldtable) {
        const int cap = g->max_fieldtable == 0 ? 64 : 2 * g->max_fieldtable;
        FIELDTABLE *t = static_cast<FIELDTABLE *>(room(g, cap * sizeof(FIELDTABLE)));
        if (g->n_fieldtable > 0)
            memcpy(t, g->fieldtable, g->n_fieldtable * sizeof(FIELDTABLE));
        g->fieldtable = t;
        g->max_fieldtable = cap;
    }
    FIELDTABLE &t = g->fieldtable[g->n_fieldtable++];
    memset(&t, 0, sizeof t);
    t.cpindex = (uint16_t)cpindex;
    t.objref = (int16_t)objref;
    t.mb = minfo->bb_table[b]->mb;
    t.fb = fb;
    t.hash_key = key;
    t.fattr = init_fattr;
    t.cache_lval = -1;
    if (write)
        t.w_count = 1;
    else
        t.r_count = magnitude(minfo, g, b);
}

int SearchHashTable(GLOBAL_INFO *g, int objref, int cpindex, const FieldBlock *fb)
{
    const uint32_t key = GETHASHKEY(fb, objref, cpindex);
    const HASH_FIELDTABLE *h = &g->hashtable[key % PRIV_HASH_BUCKETS];
    if (h->ref == nullptr)
        return -1;
    for (; h != nullptr; h = h->next) {
        if (same_entry(*h->ref, key, fb, objref)) {
            const int idx = (int)(h->ref - g->fieldtable);
            assert(idx >= 0);
            return idx < g->n_fieldtable ? idx : -1;
        }
    }
    return -1;
}

bool analysis_alias(GLOBAL_INFO *g)
{
    g->all_alias.b = 0;
    g->alias_table = nullptr;
    g->n_alias = 0;
    if (g->n_fieldtable < 2)
        return true;
    for (int k = 0; k < PRIV_HASH_BUCKETS; k++) {
        HASH_FIELDTABLE *head = &g->hashtable[k];
        if (head->ref == nullptr || head->next == nullptr)
            continue;
        if (g->alias_table == nullptr) {
            g->alias_table = static_cast<BitVec *>(room(g, (g->n_fieldtable / 2 + 1) * sizeof(BitVec)));
            g->alias_table[0].b = 0;
        }
        for (HASH_FIELDTABLE *p = head; p->next != nullptr; p = p->next) {
            const int pi = (int)(p->ref - g->fieldtable);
            if (pi < PRIV_MAX_FIELDS && (g->all_alias.b & bit(pi)))
                continue;
            BitVec &group = g->alias_table[g->n_alias];
            group.b = 0;
            bool written = false;
            for (HASH_FIELDTABLE *q = p->next; q != nullptr; q = q->next) {
                if (q->ref->hash_key != p->ref->hash_key)
                    continue;
                const int qi = (int)(q->ref - g->fieldtable);
                for (int m : {pi, qi}) {
                    if (m < PRIV_MAX_FIELDS)
                        group.b |= bit(m);
                    else if (g->fieldtable[m].w_count >= 1)
                        return false;
                }
                if (p->ref->w_count >= 1 || q->ref->w_count >= 1)
                    written = true;
            }
            if (written) {
                g->all_alias.b |= group.b;
                g->n_alias++;
                if (g->n_alias <= g->n_fieldtable / 2)
                    g->alias_table[g->n_alias].b = 0;
            }
        }
    }
    return true;
}

// Chooses the entries worth caching; the number of tracked entries (0: nothing to do).
int select_fields(GLOBAL_INFO *g)
{
    bool any = false;
    for (int k = 0; k < g->n_fieldtable; k++) {
        FIELDTABLE &t = g->fieldtable[k];
        const int kind = (int)(t.fattr & FTATTR_KIND_MASK);
        // A field written through an object that is no local only ends what is known of its
        // aliases: nothing could load it again.
        const bool cached = g->min_cache_count[kind] <= t.r_count && t.objref != UNKNOWN_OBJREF;
        if (!cached)
            t.fattr |= FTATTR_NOT_CACHED;
        any = any || cached;
        if (!cached && t.w_count == 0)
            t.eval = INT32_MIN;
        else if (t.objref == STATIC_OBJREF)
            t.eval = t.r_count;
        else
            t.eval = (int)((long long)t.w_count * 10000 + t.r_count > INT32_MAX ? INT32_MAX
                                                                              : (long long)t.w_count * 10000 + t.r_count);
    }
    if (!any) {
        g->n_fieldtable = 0;
        return 0;
    }
    qsort(g->fieldtable, g->n_fieldtable, sizeof(FIELDTABLE), comp_field);
    while (g->n_fieldtable > 0) {
        const FIELDTABLE &t = g->fieldtable[g->n_fieldtable - 1];
        if (t.eval < 2 && (t.w_count == 0 || t.objref == STATIC_OBJREF))
            g->n_fieldtable--;
        else
            break;
    }
    memset(g->hashtable, 0, sizeof g->hashtable);
    for (int k = 0; k < g->n_fieldtable; k++) {
        HASH_FIELDTABLE *h = &g->hashtable[g->fieldtable[k].hash_key % PRIV_HASH_BUCKETS];
        if (h->ref == nullptr) {
            h->ref = &g->fieldtable[k];
            continue;
        }
        while (h->next != nullptr)
            h = h->next;
        HASH_FIELDTABLE *n = static_cast<HASH_FIELDTABLE *>(room(g, sizeof(HASH_FIELDTABLE)));
        n->ref = &g->fieldtable[k];
        n->next = nullptr;
        h->next = n;
    }
    if (!analysis_alias(g))
        return 0;
    if (g->n_fieldtable > PRIV_MAX_FIELDS)
        g->n_fieldtable = PRIV_MAX_FIELDS;
    return g->n_fieldtable;
}

// ---------------------------------------------------------------------------------------
// Block order and stack continuation

// Whether block b continues the stack of the block walked before it.
bool continues(MinfoT *minfo, int prev, int b)
{
    BBattrT *p = minfo->bb_table[prev];
    BBattrT *bb = minfo->bb_table[b];
    if (bb->n_bwd_entry != 1)
        return false;
    if (p->n_fwd_entry >= 1 && p->fwd_entry[0] == b)
        return true;
    return p->n_fwd_entry >= 2 && p->fwd_entry[1] == b;
}

bool walked(const BBattrT *bb) { return bb->n_code > 0 && !Is_unreach_bbattr(bb); }

// ---------------------------------------------------------------------------------------
// The table-building walk

struct TableWalk {
    MinfoT *minfo;
    GLOBAL_INFO *g;
    uint64_t entry_known;
    uint64_t known;
    int n_walked;   // blocks the walks visit: each may take a second flow node
};

void copy_record(CattrT dst, CattrT src) { memcpy(dst, src, sizeof(codeattribute)); }

bool simple_push(CattrT ca)
{
    const unsigned opc = Get_OPC(ca);
    return opc == OPC_ILOAD || opc == OPC_ALOAD || opc == OPC_FLOAD || opc == OPC_ICONST;
}

TosItem item_of(Ccb *c, CattrT ca, int idx)
{
    const unsigned opc = Get_OPC(ca);
    TosItem t{};
    t.itype = tt_single;
    t.bbidx = c->cur_bbidx;
    t.codeidx = idx;
    if (opc == OPC_ILOAD || opc == OPC_ALOAD) {
        t.itag = ti_lvar;
        t.ival = ca->u.h.idx1;
    } else if (opc == OPC_ICONST) {
        t.itag = ti_const;
        t.ival = (int)ca->q.uraquad.reserved3.imm32;
    } else {
        t.itag = ti_reg;
        t.ival = -1;
    }
    return t;
}

// dup after a simple push becomes that push; dup_x1 after two becomes b, a, b. True when done.
bool rewrite_duplication(TableWalk &w, BBattrT *bb, int i)
{
    Ccb *c = w.g->ccb;
    CattrT ca = bb->ca_table[i];
    const unsigned opc = Get_OPC(ca);
    if (opc == OPC_DUP && i >= 1 && simple_push(bb->ca_table[i - 1])) {
        if (c->tostop < 1 || c->tostop >= c->tosmax)
            return false;
        copy_record(ca, bb->ca_table[i - 1]);
        push(c, ti_reg, -1);
        c->tos[c->tostop - 1] = item_of(c, ca, i);
        return true;
    }
    if (opc == OPC_DUP_X1 && i >= 2 && simple_push(bb->ca_table[i - 2]) && simple_push(bb->ca_table[i - 1])) {
        if (c->tostop < 2 || c->tostop >= c->tosmax)
            return false;
        CattrT a = bb->ca_table[i - 2], b = bb->ca_table[i - 1];
        codeattribute ra = *a, rb = *b;
        copy_record(a, &rb);
        copy_record(b, &ra);
        copy_record(ca, &rb);
        c->tostop -= 2;
        c->tos[c->tostop++] = item_of(c, a, i - 2);
        c->tos[c->tostop++] = item_of(c, b, i - 1);
        c->tos[c->tostop++] = item_of(c, ca, i);
        return true;
    }
    return false;
}

void dereference(TableWalk &w, BBattrT *bb, int i, const TosItem &r, bool object)
{
    CattrT *slot = &bb->ca_table[i];
    if (r.itag == ti_newarray) {
        object ? _Set_Object_Base_Tested(slot) : _Set_Array_Base_Tested(slot);
    } else if (is_lvar(r) && r.ival < 64) {
        if (w.known & bit(r.ival))
            object ? _Set_Object_Base_Tested(slot) : _Set_Array_Base_Tested(slot);
        else
            w.known |= bit(r.ival);
    }
}

void record_access(TableWalk &w, BBattrT *bb, int b, int i, CattrT ca, const Effect &e)
{
    const unsigned opc = Get_OPC(ca);
    const bool st = is_static_access(opc);
    const bool wr = is_write(opc);
    FieldBlock *fb = field_block(bb, ca, st);
    if (st) {
        if (fb == nullptr || !class_initialized(fb->clazz))
            return;
        if (!is_volatile(fb))
            Add_field_info(w.minfo, w.g, STATIC_OBJREF, cp_index(ca, true), wr, fb, b, kind_fattr(access_kind(opc)));
        return;
    }
    if (fb == nullptr || is_volatile(fb))
        return;
    const bool local_obj = e.has_obj && is_lvar(e.obj);
    int objref;
    if (local_obj)
        objref = e.obj.ival;
    else if (wr)
        objref = UNKNOWN_OBJREF;
    else
        return;
    Add_field_info(w.minfo, w.g, objref, cp_index(ca, false), wr, fb, b, kind_fattr(access_kind(opc)));
}

void table_instruction(TableWalk &w, BBattrT *bb, int b, int i)
{
    Ccb *c = w.g->ccb;
    c->cur_codeidx = i;
    if (rewrite_duplication(w, bb, i))
        return;
    CattrT ca = bb->ca_table[i];
    const unsigned opc = Get_OPC(ca);
    Effect e;
    stack_effect(c, ca, true, e);

    if (e.has_ref && (is_array_access(opc) || is_field_access(opc) || opc == OPC_ARRAYLENGTH ||
                      (is_call(opc) && Get_INVOKE_NULLCHECK(&bb->ca_table[i])) || (opc == OPC_POPN && Get_OTHERS_OP(ca) != 0)))
        dereference(w, bb, i, e.ref, is_field_access(opc) || opc == OPC_POPN || is_call(opc));

    if (opc == OPC_ASTORE && ca->u.h.idx1 < 64) {
        const int l = ca->u.h.idx1;
        const bool nonnull = e.has_value && (e.value.itag == ti_newarray ||
                                              (is_lvar(e.value) && e.value.ival < 64 && (w.known & bit(e.value.ival))));
        if (nonnull)
            w.known |= bit(l);
        else
            w.known &= ~bit(l);
    } else if (opc == OPC_XSTORE || opc == OPC_ESTORE) {
        if (ca->u.h.idx1 < 64)
            w.known &= ~bit(ca->u.h.idx1);
        if (opc == OPC_ESTORE && ca->u.h.idx2 < 64)
            w.known &= ~bit(ca->u.h.idx2);
    }

    if (is_field_access(opc) || is_static_access(opc))
        record_access(w, bb, b, i, ca, e);

    // An ignored value whose receiver check is already known drops with its producer.
    if (opc == OPC_POPN && Get_OTHERS_OP(ca) != 0 && i >= 1 && ca->u.h.idx1 == 1 && object_tested(bb, i)) {
        CattrT prev = bb->ca_table[i - 1];
        if (Get_OPC(prev) == OPC_ALOAD || Get_OPC(prev) == OPC_DUP) {
            fill_nop_in_bb(bb, i - 1, i);
            w.g->dfa_attr->dfa_attr |= DFA_REMOVE_NOP;
        }
    }
}

int Privatize_Create_Table(MinfoT *minfo, GLOBAL_INFO *g)
{
    g->n_fieldtable = g->max_fieldtable = 0;
    g->fieldtable = nullptr;
    Ccb *c = g->ccb;
    empty_stack(c);
    TableWalk w{minfo, g, 0, 0, 0};
    if (!(minfo->mb->member.access & ACC_STATIC) && !(minfo->method_attrib & MATTR_RECEIVER_UNTRACKED))
        w.entry_known = bit(0);
    w.known = w.entry_known;
    int prev = 0;
    for (int d = 0; d < minfo->n_dfs_list; d++) {
        const int b = minfo->dfs_list[d];
        BBattrT *bb = minfo->bb_table[b];
        if (!walked(bb))
            continue;
        if (!continues(minfo, prev, b)) {
            empty_stack(c);
            w.known = w.entry_known;
        }
        prev = b;
        c->cur_bbidx = b;
        if (bb->ext_attr & BBEXT_TRANSFER_POINT)
            empty_stack(c);
        for (int i = 0; i < (int)bb->n_code; i++)
            table_instruction(w, bb, b, i);
        w.n_walked++;
    }
    // The local-set walk splits every block in which some tracked field is invalidated, which
    // besides the kill events above takes dereferences that may throw, flush points and alias
    // writes: any block it visits may take a second node.
    g->max_nbb = g->nbb + w.n_walked;
    if (g->n_fieldtable == 0)
        return 0;
    return select_fields(g);
}

// ---------------------------------------------------------------------------------------
// Local sets

struct InitWalk {
    MinfoT *minfo;
    GLOBAL_INFO *g;
    DF_PRIVATIZE *d;
    bool anticipated;
};

void invalidate(InitWalk &w, int f, int i)
{
    DF_PRIVATIZE *d = w.d;
    d->kill_ant.b |= bit(f);
    d->gen_delay.b &= ~bit(f);
    d->kill_put.b |= bit(f);
    d->or_gen_put.b &= ~bit(f);
    d->last_excep_cidx = i;
}

void invalidate_all(InitWalk &w)
{
    w.d->kill_ant.b = ALL;
    w.d->gen_delay.b = 0;
}

void flush(InitWalk &w, int i)
{
    w.d->kill_put.b = ALL;
    w.d->or_gen_put.b = 0;
    w.d->last_excep_cidx = i;
}

void invalidate_objref(InitWalk &w, int l, int i)
{
    for (int f = 0; f < w.g->n_fieldtable; f++)
        if (w.g->fieldtable[f].objref == l)
            invalidate(w, f, i);
}

void read_field(InitWalk &w, int f)
{
    if (!(w.d->kill_ant.b & bit(f))) {
        w.d->gen_ant.b |= bit(f);
        w.anticipated = true;
    }
    w.d->gen_delay.b |= bit(f);
}

void write_field(InitWalk &w, int f, int i)
{
    DF_PRIVATIZE *d = w.d;
    if (!(d->kill_put.b & bit(f)))
        d->gen_put.b |= bit(f);
    d->or_gen_put.b |= bit(f);
    if (!(d->kill_ant.b & bit(f))) {
        d->gen_ant.b |= bit(f);
        w.anticipated = true;
    }
    d->gen_delay.b |= bit(f);
    if (w.g->all_alias.b & bit(f)) {
        for (int a = 0; a < w.g->n_alias; a++) {
            const uint64_t grp = w.g->alias_table[a].b;
            if (!(grp & bit(f)))
                continue;
            for (int m = 0; m < w.g->n_fieldtable; m++)
                if (m != f && (grp & bit(m)))
                    invalidate(w, m, i);
        }
    }
}

// The table entry of a field access and its object, or -1. `all`: the access invalidates
// everything.
int tracked_access(GLOBAL_INFO *g, BBattrT *bb, CattrT ca, const Effect &e, bool *all)
{
    const unsigned opc = Get_OPC(ca);
    const bool st = is_static_access(opc);
    FieldBlock *fb = field_block(bb, ca, st);
    *all = false;
    if (st) {
        if (fb == nullptr || !class_initialized(fb->clazz)) {
            *all = true;
            return -1;
        }
        if (is_volatile(fb))
            return -1;
        return SearchHashTable(g, STATIC_OBJREF, cp_index(ca, true), fb);
    }
    int objref;
    if (e.has_obj && is_lvar(e.obj))
        objref = e.obj.ival;
    else if (is_write(opc))
        objref = UNKNOWN_OBJREF;
    else
        return -1;
    if (fb == nullptr) {
        *all = is_write(opc);
        return -1;
    }
    if (is_volatile(fb))
        return -1;
    return SearchHashTable(g, objref, cp_index(ca, false), fb);
}

void init_instruction(InitWalk &w, BBattrT *bb, int i)
{
    Ccb *c = w.g->ccb;
    c->cur_codeidx = i;
    CattrT ca = bb->ca_table[i];
    const unsigned opc = Get_OPC(ca);
    Effect e;
    stack_effect(c, ca, false, e);
    const bool fp = is_flush_point(bb, i, ca, e, true);

    switch (opc) {
    case OPC_ESTORE:
        invalidate_objref(w, ca->u.h.idx2, i);
        invalidate_objref(w, ca->u.h.idx1, i);
        break;
    case OPC_ISTORE: case OPC_FSTORE: case OPC_ASTORE: case OPC_XSTORE:
        invalidate_objref(w, ca->u.h.idx1, i);
        break;
    case OPC_LSTORE: case OPC_DSTORE:
        invalidate_objref(w, ca->u.h.idx1, i);
        invalidate_objref(w, ca->u.h.idx1 + 1, i);
        break;
    default:
        break;
    }
    // Fields reached through a reference that may be null are not known past its dereference.
    if (untested_dereference(bb, i, ca, e))
        invalidate_objref(w, e.ref.ival, i);
    if (is_monitor_or_call(opc))
        invalidate_all(w);
    if (is_field_access(opc) || is_static_access(opc)) {
        bool all = false;
        const int f = tracked_access(w.g, bb, ca, e, &all);
        if (all)
            invalidate_all(w);
        if (f >= 0) {
            if (fp || w.g->fieldtable[f].objref == UNKNOWN_OBJREF)
                invalidate(w, f, i);
            if (is_write(opc))
                write_field(w, f, i);
            else
                read_field(w, f);
        }
    }
    if (fp)
        flush(w, i);
}

bool Privatize_Init_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    InitWalk w{minfo, g, nullptr, false};
    Ccb *c = g->ccb;
    g->gen_put_all.b = 0;
    empty_stack(c);
    int prev = 0;
    for (int dd = 0; dd < minfo->n_dfs_list; dd++) {
        const int b = minfo->dfs_list[dd];
        BBattrT *bb = minfo->bb_table[b];
        if (!walked(bb))
            continue;
        if (!continues(minfo, prev, b) || (bb->ext_attr & BBEXT_TRANSFER_POINT))
            empty_stack(c);
        prev = b;
        c->cur_bbidx = b;
        w.d = &g->df_data[b];
        for (int i = 0; i < (int)bb->n_code; i++)
            init_instruction(w, bb, i);
        DF_PRIVATIZE *d = w.d;
        if (d->kill_ant.b != 0) {
            if (g->nbb >= g->max_nbb)
                return false;   // no room for the second node: the round gives up
            const int n = g->nbb++;
            g->BB[b].another_bb = n;
            g->BB[n].another_bb = b;
            g->df_data[n].gen_ant.b = d->kill_ant.b & d->gen_delay.b;
        }
        g->gen_put_all.b |= d->gen_put.b;
    }
    return w.anticipated;
}

// ---------------------------------------------------------------------------------------
// Edges, node order and the equations

void build_edges(MinfoT *minfo, GLOBAL_INFO *g)
{
    const int n_bb = minfo->n_bb;
    for (int b = n_bb - 1; b >= 0; b--) {
        BBattrT *bb = minfo->bb_table[b];
        const int n = g->BB[b].another_bb;
        if (n >= n_bb) {
            int32_t *one = static_cast<int32_t *>(room(g, sizeof(int32_t)));
            one[0] = n;
            g->BB[b].fwd_entry = one;
            g->BB[b].n_fwd = 1;
            g->BB[n].fwd_entry = bb->fwd_entry;
            g->BB[n].n_fwd = (int16_t)bb->n_fwd_entry;
        } else if (b == n_bb - 1) {
            // The pseudo terminal's list names its predecessors.
            g->BB[b].fwd_entry = nullptr;
            g->BB[b].n_fwd = 0;
        } else {
            g->BB[b].fwd_entry = bb->fwd_entry;
            g->BB[b].n_fwd = (int16_t)bb->n_fwd_entry;
        }
    }
    // Predecessor room by counting the edges (the recorded counts need not match them).
    int *count = static_cast<int *>(room(g, g->nbb * sizeof(int)));
    memset(count, 0, g->nbb * sizeof(int));
    auto reachable = [&](int v) { return v >= n_bb || !Is_unreach_bbattr(minfo->bb_table[v]); };
    for (int v = 0; v < g->nbb; v++) {
        g->BB[v].n_bwd = 0;
        if (!reachable(v))
            continue;
        for (int s = 0; s < g->BB[v].n_fwd; s++)
            count[g->BB[v].fwd_entry[s]]++;
    }
    for (int v = 0; v < g->nbb; v++)
        g->BB[v].bwd_entry = count[v] > 0 ? static_cast<int32_t *>(room(g, count[v] * sizeof(int32_t))) : nullptr;
    for (int v = g->nbb - 1; v >= 0; v--) {
        if (!reachable(v))
            continue;
        for (int s = g->BB[v].n_fwd - 1; s >= 0; s--) {
            BB_INFO &t = g->BB[g->BB[v].fwd_entry[s]];
            t.bwd_entry[t.n_bwd++] = v;
        }
    }
    if (g->nbb == n_bb) {
        g->dfs = minfo->dfs_list;
        g->ndfs = minfo->n_dfs_list;
    } else {
        g->dfs = static_cast<int32_t *>(
            jit_wmem_alloc(TRUE, minfo->wsid_local, (minfo->n_dfs_list + g->nbb - n_bb) * (int32_t)sizeof(int32_t)));
        int k = 0, kept = 0;
        for (int d = 0; d < minfo->n_dfs_list; d++) {
            const int b = minfo->dfs_list[d];
            if (Is_unreach_bbattr(minfo->bb_table[b]))
                continue;
            minfo->dfs_list[kept++] = b;
            g->dfs[k++] = b;
            if (g->BB[b].another_bb >= n_bb)
                g->dfs[k++] = g->BB[b].another_bb;
        }
        minfo->n_dfs_list = kept;
        g->ndfs = k;
    }
    for (int f = 0; f < g->n_fieldtable; f++)
        g->fieldtable[f].cache_lval = -1;
}

// One iterative problem: passes over the node order until nothing changes. `meet` forms the
// meet of a node's neighbours (or keeps the value when it has none); `transfer` stores the
// result and answers whether it changed.
template <typename Meet, typename Transfer>
void solve(GLOBAL_INFO *g, bool forward, Meet meet, Transfer transfer)
{
    const int words = (g->nbb + 31) / 32;
    for (int k = 0; k < words; k++)
        g->worklist[k] = ~0u;
    auto on = [&](int v) { return (g->worklist[v / 32] >> (v % 32)) & 1u; };
    auto set = [&](int v) {
        assert(v < g->nbb);
        g->worklist[v / 32] |= 1u << (v % 32);
    };
    bool changed = true;
    while (changed) {
        changed = false;
        for (int k = 0; k < g->ndfs; k++) {
            const int v = g->dfs[forward ? k : g->ndfs - 1 - k];
            if (!on(v))
                continue;
            g->worklist[v / 32] &= ~(1u << (v % 32));
            meet(v);
            if (!transfer(v))
                continue;
            changed = true;
            const BB_INFO &n = g->BB[v];
            if (forward)
                for (int s = 0; s < n.n_fwd; s++)
                    set(n.fwd_entry[s]);
            else
                for (int p = 0; p < n.n_bwd; p++)
                    set(n.bwd_entry[p]);
        }
    }
}

// Intersection of a member over the successors (backward) or predecessors (forward); `keep`
// when there is none.
template <typename Get> uint64_t meet_and(const int32_t *list, int n, uint64_t keep, Get get)
{
    if (n == 0)
        return keep;
    uint64_t r = ALL;
    for (int k = 0; k < n; k++)
        r &= get(list[k]);
    return r;
}
template <typename Get> uint64_t meet_or(const int32_t *list, int n, uint64_t keep, Get get)
{
    if (n == 0)
        return keep;
    uint64_t r = 0;
    for (int k = 0; k < n; k++)
        r |= get(list[k]);
    return r;
}

// The blocks of loop nests without exits.
template <typename Fn> void for_exitless_loop_blocks(MinfoT *minfo, Fn fn)
{
    for (int l = 0; l < minfo->n_loops; l++) {
        LinfoT *li = minfo->loop_table[l];
        if (li == nullptr || li->outer == nullptr || li->outer->n_loop_exit_bb != 0)
            continue;
        for (int k = 0; k < li->outer->n_bb; k++)
            fn(li->outer->bb_table[k]->bb_id);
    }
}

bool Privatize_Iterate_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    build_edges(minfo, g);
    DF_PRIVATIZE *D = g->df_data;
    BB_INFO *B = g->BB;
    const int term = minfo->n_bb - 1;

    // Anticipation.
    for (int k = 0; k < g->ndfs; k++)
        D[g->dfs[k]].in_ant.b = ALL;
    for_exitless_loop_blocks(minfo, [&](int b) { D[b].in_ant.b = 0; });
    D[term].out_ant.b = 0;
    solve(g, false,
          [&](int v) { D[v].out_ant.b = meet_and(B[v].fwd_entry, B[v].n_fwd, D[v].out_ant.b, [&](int s) { return D[s].in_ant.b; }); },
          [&](int v) {
              const uint64_t r = D[v].gen_ant.b | (D[v].out_ant.b & ~D[v].kill_ant.b);
              if (r == D[v].in_ant.b)
                  return false;
              D[v].in_ant.b = r;
              return true;
          });

    // Earliest.
    for (int v = 0; v < g->nbb; v++)
        D[v].out_earl.b = 0;
    D[0].in_earl.b = ALL;
    solve(g, true,
          [&](int v) { D[v].in_earl.b = meet_or(B[v].bwd_entry, B[v].n_bwd, D[v].in_earl.b, [&](int p) { return D[p].out_earl.b; }); },
          [&](int v) {
              const uint64_t r = D[v].kill_ant.b | (D[v].in_earl.b & ~D[v].in_ant.b);
              if (r == D[v].out_earl.b)
                  return false;
              D[v].out_earl.b = r;
              return true;
          });
    for (int v = 0; v < g->nbb; v++)
        D[v].in_ant_earl.b = D[v].in_earl.b & D[v].in_ant.b;

    // Delay.
    for (int v = 0; v < g->nbb; v++)
        D[v].out_delay.b = ALL;
    D[0].in_delay.b = D[0].in_ant_earl.b;
    solve(g, true,
          [&](int v) {
              D[v].in_delay.b = meet_and(B[v].bwd_entry, B[v].n_bwd, D[v].in_delay.b, [&](int p) { return D[p].out_delay.b; }) |
                                D[v].in_ant_earl.b;
          },
          [&](int v) {
              const uint64_t r = D[v].in_delay.b & ~D[v].gen_ant.b;
              if (r == D[v].out_delay.b)
                  return false;
              D[v].out_delay.b = r;
              return true;
          });

    // Latest.
    for (int k = 0; k < g->ndfs; k++) {
        const int v = g->dfs[k];
        const uint64_t succ = meet_and(B[v].fwd_entry, B[v].n_fwd, ALL, [&](int s) { return D[s].in_delay.b; });
        D[v].in_late.b = B[v].n_fwd == 0 ? D[v].in_delay.b : D[v].in_delay.b & (D[v].gen_ant.b | ~succ);
    }

    // Isolation.
    for (int k = 0; k < g->ndfs; k++)
        D[g->dfs[k]].in_isol.b = ALL;
    for_exitless_loop_blocks(minfo, [&](int b) { D[b].in_isol.b = 0; });
    D[term].out_isol.b = ALL;
    solve(g, false,
          [&](int v) { D[v].out_isol.b = meet_and(B[v].fwd_entry, B[v].n_fwd, D[v].out_isol.b, [&](int s) { return D[s].in_isol.b; }); },
          [&](int v) {
              const uint64_t r = D[v].in_late.b | (D[v].out_isol.b & ~D[v].gen_ant.b);
              if (r == D[v].in_isol.b)
                  return false;
              D[v].in_isol.b = r;
              return true;
          });

    // Insertion.
    for (int k = 0; k < g->ndfs; k++) {
        const int v = g->dfs[k];
        D[v].OPT.b = D[v].in_late.b & ~D[v].out_isol.b;
    }
    D[0].OPT.b = 0;

    // Availability.
    for (int v = 0; v < g->nbb; v++)
        D[v].out_OPT.b = ALL;
    D[0].in_OPT.b = 0;
    solve(g, true,
          [&](int v) { D[v].in_OPT.b = meet_and(B[v].bwd_entry, B[v].n_bwd, D[v].in_OPT.b, [&](int p) { return D[p].out_OPT.b; }); },
          [&](int v) {
              const uint64_t r = D[v].OPT.b | (D[v].in_OPT.b & ~D[v].kill_ant.b);
              if (r == D[v].out_OPT.b)
                  return false;
              D[v].out_OPT.b = r;
              return true;
          });

    g->all_OPT.b = 0;
    for (int k = 0; k < g->ndfs; k++) {
        const int v = g->dfs[k];
        D[v].OPT.b &= ~(D[v].in_OPT.b & ~D[v].kill_ant.b);
        g->all_OPT.b |= D[v].OPT.b;
    }

    if (g->all_OPT.b == 0 || g->gen_put_all.b == 0)
        return g->all_OPT.b != 0;

    for (int k = 0; k < g->ndfs; k++) {
        const int v = g->dfs[k];
        D[v].gen_put.b &= D[v].in_OPT.b;
    }
    D[0].or_in_put.b = 0;
    solve(g, true,
          [&](int v) { D[v].or_in_put.b = meet_or(B[v].bwd_entry, B[v].n_bwd, D[v].or_in_put.b, [&](int p) { return D[p].or_out_put.b; }); },
          [&](int v) {
              const uint64_t r = D[v].or_gen_put.b | (D[v].or_in_put.b & ~D[v].kill_put.b);
              if (r == D[v].or_out_put.b)
                  return false;
              D[v].or_out_put.b = r;
              return true;
          });
    BBattrT *tb = minfo->bb_table[term];
    for (int k = tb->n_bwd_entry - 1; k >= 0; k--) {
        const int x = tb->fwd_entry[k];
        if (x < 0 || x >= minfo->n_bb)
            continue;
        D[x].put_OPT.b = (D[x].or_in_put.b & D[x].out_OPT.b) & ~D[x].gen_put.b;
        D[x].gen_put.b |= D[x].put_OPT.b;
    }
    for (int k = 0; k < g->ndfs; k++)
        D[g->dfs[k]].in_put.b = ALL;
    for_exitless_loop_blocks(minfo, [&](int b) { D[b].in_put.b = 0; });
    D[term].out_put.b = 0;
    solve(g, false,
          [&](int v) { D[v].out_put.b = meet_and(B[v].fwd_entry, B[v].n_fwd, D[v].out_put.b, [&](int s) { return D[s].in_put.b; }); },
          [&](int v) {
              const uint64_t r = D[v].gen_put.b | (D[v].out_put.b & ~D[v].OPT.b & ~D[v].kill_put.b);
              if (r == D[v].in_put.b)
                  return false;
              D[v].in_put.b = r;
              return true;
          });
    return true;
}

} // namespace
} // namespace privatize

// ---------------------------------------------------------------------------------------
// Commands

namespace privatize {
namespace {

int AllocLVAL(MinfoT *minfo, GLOBAL_INFO *g, intptr_t f)
{
    const int l = minfo->nlocals + g->inc_nlocals;
    g->inc_nlocals += (g->fieldtable[f].fattr & FTATTR_TWO_WORDS) ? 2 : 1;
    return l;
}

int GetLVAL(MinfoT *minfo, GLOBAL_INFO *g, intptr_t f)
{
    FIELDTABLE &t = g->fieldtable[f];
    if (t.cache_lval < 0)
        t.cache_lval = AllocLVAL(minfo, g, f);
    return t.cache_lval;
}

bool ADD_PRIV_COMMAND(MinfoT *minfo, GLOBAL_INFO *g, int command, intptr_t f, int b, int idx, const TosItem *obj)
{
    if (g->fieldtable[f].fattr & FTATTR_NOT_CACHED)
        return false;
    const int lval = GetLVAL(minfo, g, f);
    if (g->n_privcom + 1 >= g->max_privcom) {
        PRIV_COMMAND *n = static_cast<PRIV_COMMAND *>(room(g, 2 * g->max_privcom * sizeof(PRIV_COMMAND)));
        memcpy(n, g->privcom, g->n_privcom * sizeof(PRIV_COMMAND));
        g->privcom = n;
        g->max_privcom *= 2;
    }
    PRIV_COMMAND &c = g->privcom[g->n_privcom++];
    c.bitnum = f;
    c.command = (int16_t)command;
    c.codeidx = idx;
    c.lval = lval;
    c.next = nullptr;
    if (obj != nullptr) {
        const bool copied = (obj->tosattr & ITEM_SHUFFLED) && (command == PRIV_USECACHE || command == PRIV_SETCACHE);
        c.objref_bbidx = copied ? 0 : obj->bbidx;
        c.objref_codeidx = copied ? 0 : obj->codeidx;
    } else {
        c.objref_bbidx = c.objref_codeidx = -1;
    }
    const bool boundary = idx == AT_START || idx == AT_END;
    switch (command) {
    case PRIV_LOAD: case PRIV_PUT:
        g->all_cmd_USECACHE = FALSE;
        g->max_codeidx += boundary ? 4 : 2;
        break;
    case PRIV_SETCACHE:
        g->all_cmd_USECACHE = FALSE;
        if (c.objref_bbidx != b)
            g->max_codeidx += 1;
        break;
    case PRIV_USECACHE:
        if (c.objref_bbidx >= 0 && c.objref_bbidx != b) {
            assert(g->fieldtable[f].objref != STATIC_OBJREF);
            g->all_cmd_USECACHE = FALSE;
            g->max_codeidx += 1;
        }
        break;
    default:
        assert(!"command number");
    }
    return true;
}

struct FinalWalk {
    MinfoT *minfo;
    GLOBAL_INFO *g;
    int b;
    DF_PRIVATIZE *cur;
    DF_PRIVATIZE *another;   // the block's second node, or null
    uint64_t avail;          // the running availability
    int codeidx[PRIV_MAX_FIELDS];
    bool flushed;
};

void lose(FinalWalk &w, int f)
{
    w.codeidx[f] = -1;
    w.avail &= ~bit(f);
}

// One access of a tracked field; true when its value is in its local afterwards.
bool AddPrivatizeData(FinalWalk &w, intptr_t f, bool write, int i, const TosItem *obj)
{
    GLOBAL_INFO *g = w.g;
    MinfoT *m = w.minfo;
    const int b = w.b;
    if (g->fieldtable[f].fattr & FTATTR_NOT_CACHED)
        return true;
    const uint64_t fb = bit((int)f);
    int &p = w.codeidx[f];
    const bool avail = (w.avail & fb) != 0;
    const bool in_opt = (w.cur->OPT.b & fb) != 0;
    if (!(w.cur->kill_ant.b & fb)) {
        if (!write) {
            if (!avail) {
                if (!in_opt) {
                    p = i;
                    return true;
                }
                ADD_PRIV_COMMAND(m, g, PRIV_LOAD, f, b, i, obj);
                return true;
            }
            if (p >= 0) {
                assert(!in_opt);
                ADD_PRIV_COMMAND(m, g, PRIV_LOAD, f, b, p, nullptr);
                p = -1;
            }
            ADD_PRIV_COMMAND(m, g, PRIV_USECACHE, f, b, i, obj);
            return true;
        }
        if (!avail && !in_opt)
            return false;
        if (p >= 0) {
            w.avail &= ~fb;
            p = -1;
            return false;
        }
        if (i > w.cur->last_excep_cidx && (w.cur->out_put.b & fb) && !(g->all_alias.b & fb)) {
            g->redn_put_all.b |= fb;
            ADD_PRIV_COMMAND(m, g, PRIV_SETCACHE, f, b, i, obj);
        } else {
            ADD_PRIV_COMMAND(m, g, PRIV_PUT, f, b, i, obj);
        }
        return true;
    }
    if (w.another == nullptr)
        return false;
    assert((w.cur->OPT.b & w.another->OPT.b) == 0);
    if (!write) {
        if (!avail) {
            p = i;
            return true;
        }
        if (p >= 0) {
            ADD_PRIV_COMMAND(m, g, PRIV_LOAD, f, b, p, nullptr);
            p = -1;
        }
        ADD_PRIV_COMMAND(m, g, PRIV_USECACHE, f, b, i, obj);
        return true;
    }
    if (!avail)
        return false;
    if (p >= 0) {
        const bool ok = (w.another->OPT.b & fb) != 0;
        if (ok) {
            ADD_PRIV_COMMAND(m, g, PRIV_LOAD, f, b, p, nullptr);
            ADD_PRIV_COMMAND(m, g, PRIV_PUT, f, b, i, obj);
        } else {
            w.avail &= ~fb;
        }
        p = -1;
        return ok;
    }
    ADD_PRIV_COMMAND(m, g, PRIV_PUT, f, b, i, obj);
    return true;
}

void final_invalidate_objref(FinalWalk &w, int l)
{
    for (int f = 0; f < w.g->n_fieldtable; f++)
        if (w.g->fieldtable[f].objref == l)
            lose(w, f);
}

void final_instruction(FinalWalk &w, BBattrT *bb, int i)
{
    GLOBAL_INFO *g = w.g;
    Ccb *c = g->ccb;
    c->cur_codeidx = i;
    CattrT ca = bb->ca_table[i];
    const unsigned opc = Get_OPC(ca);
    Effect e;
    stack_effect(c, ca, false, e);
    if (is_flush_point(bb, i, ca, e, false))
        w.flushed = true;
    switch (opc) {
    case OPC_ESTORE:
        final_invalidate_objref(w, ca->u.h.idx2);
        final_invalidate_objref(w, ca->u.h.idx1);
        break;
    case OPC_ISTORE: case OPC_FSTORE: case OPC_ASTORE: case OPC_XSTORE:
        final_invalidate_objref(w, ca->u.h.idx1);
        break;
    case OPC_LSTORE: case OPC_DSTORE:
        final_invalidate_objref(w, ca->u.h.idx1);
        final_invalidate_objref(w, ca->u.h.idx1 + 1);
        break;
    default:
        break;
    }
    if (untested_dereference(bb, i, ca, e))
        final_invalidate_objref(w, e.ref.ival);
    if (is_monitor_or_call(opc))
        for (int f = 0; f < g->n_fieldtable; f++)
            lose(w, f);
    if (!is_field_access(opc) && !is_static_access(opc))
        return;
    bool all = false;
    const int f = tracked_access(g, bb, ca, e, &all);
    if (all)
        for (int k = 0; k < g->n_fieldtable; k++)
            lose(w, k);
    if (f < 0)
        return;
    const bool st = is_static_access(opc);
    TosItem obj = e.obj;
    const bool has_obj = !st && e.has_obj;
    if (!st && !has_obj)
        obj = c->unknown_objref;
    if (AddPrivatizeData(w, f, is_write(opc), i, st ? nullptr : &obj))
        w.avail |= bit(f);
    // Statics too: the flow ends the other members at any write of a group.
    if (is_write(opc) && (g->all_alias.b & bit(f))) {
        for (int a = 0; a < g->n_alias; a++) {
            const uint64_t grp = g->alias_table[a].b;
            if (!(grp & bit(f)))
                continue;
            for (int m = 0; m < g->n_fieldtable; m++)
                if (m != f && (grp & bit(m)))
                    lose(w, m);
        }
    }
}

void SortPRIV_COMMAND(GLOBAL_INFO *g)
{
    for (int k = 1; k < g->n_privcom; k++) {
        PRIV_COMMAND x = g->privcom[k];
        int j = k - 1;
        while (j >= 0 && g->privcom[j].codeidx > x.codeidx) {
            g->privcom[j + 1] = g->privcom[j];
            j--;
        }
        g->privcom[j + 1] = x;
    }
}

// ---------------------------------------------------------------------------------------
// The rewrite

CattrT new_instruction(MinfoT *minfo, unsigned opc)
{
    CattrT ca = static_cast<CattrT>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(codeattribute)));
    memset(ca, 0, sizeof *ca);
    clear_cattr(ca, -1);
    ca->attr = opc;
    return ca;
}

CattrT local_op(MinfoT *minfo, unsigned opc, int l)
{
    CattrT ca = new_instruction(minfo, opc);
    ca->u.h.idx1 = (uint16_t)l;
    return ca;
}

void make_nop(GLOBAL_INFO *g, CattrT ca)
{
    clear_record_words(ca);
    ca->attr = NOP_ATTR;
    g->dfa_attr->dfa_attr |= DFA_REMOVE_NOP;
}

void make_local_op(CattrT ca, unsigned opc, int l)
{
    const uint16_t bc_pos = ca->bc_pos;
    clear_record_words(ca);
    ca->attr = opc;
    ca->bc_pos = bc_pos;
    ca->u.h.idx1 = (uint16_t)l;
}

bool ends_block(CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_ICMP1: case OPC_ICMP2: case OPC_ACMP1: case OPC_ACMP2: case OPC_IRETURN: case OPC_LRETURN:
    case OPC_FRETURN: case OPC_DRETURN: case OPC_ARETURN: case OPC_SWITCH: case OPC_ATHROW: case OPC_GOTO:
    case OPC_CHA_PATCH:
        return true;
    case OPC_OTHER:
        return Get_OTHERS_OP(ca) == OTHERS_OP_RETURN;
    default:
        return false;
    }
}

struct Rebuild {
    MinfoT *minfo;
    GLOBAL_INFO *g;
    BBattrT *bb;
    int n;    // instructions emitted
    void emit(CattrT ca)
    {
        assert(n < g->max_codeattr_work);
        g->codeattr_work[n++] = ca;
    }
};

// A load of the field into its local, or a write-back of the local, at a block boundary.
void boundary_code(Rebuild &r, const PRIV_COMMAND &c)
{
    const FIELDTABLE &t = r.g->fieldtable[c.bitnum];
    const OPC_TABLE &row = r.g->opc_table[t.fattr & FTATTR_KIND_MASK];
    const bool st = t.objref == STATIC_OBJREF;
    const int cp = r.bb->mb == t.mb ? t.cpindex : 0;
    auto field_op = [&](unsigned opc) {
        CattrT ca = new_instruction(r.minfo, opc);
        if (st)
            ca->u.h.idx1 = (uint16_t)cp;
        else
            ca->e.ext_attr = (uintptr_t)cp;
        ca->u2.fb = t.fb;
        return ca;
    };
    assert(st || t.objref != UNKNOWN_OBJREF);
    if (c.command == PRIV_LOAD) {
        if (!st)
            r.emit(local_op(r.minfo, OPC_ALOAD, t.objref));
        r.emit(field_op(st ? row.xgetstatic : row.xgetfield));
        r.emit(local_op(r.minfo, row.xstore, c.lval));
    } else {
        if (!st)
            r.emit(local_op(r.minfo, OPC_ALOAD, t.objref));
        r.emit(local_op(r.minfo, row.xload, c.lval));
        r.emit(field_op(st ? row.xputstatic : row.xputfield));
    }
}

int growth_of(const GLOBAL_INFO *g, const PRIV_COMMAND &c)
{
    const bool two = (g->fieldtable[c.bitnum].fattr & FTATTR_TWO_WORDS) != 0;
    if (c.command == PRIV_LOAD)
        return two ? 2 : 1;
    return two ? 3 : 2;
}

// Whether a replaced read of a reference field is followed by a field read (another round may
// cache the field of the loaded object).
bool retry_hint(const GLOBAL_INFO *g, const PRIV_COMMAND &c, CattrT *old, int n_old)
{
    if (c.command != PRIV_USECACHE || (g->fieldtable[c.bitnum].fattr & FTATTR_KIND_MASK) != PK_REF)
        return false;
    if (c.codeidx + 1 >= n_old)
        return false;
    const unsigned next = Get_OPC(old[c.codeidx + 1]);
    return next >= OPC_IGETFIELD && next <= OPC_AGETFIELD;
}

bool ExecutePRIV_COMMAND(MinfoT *minfo, GLOBAL_INFO *g, int b)
{
    BBattrT *bb = minfo->bb_table[b];
    const int n_old = (int)bb->n_code;
    CattrT *old = bb->ca_table;
    bool retry = false;
    for (int k = 0; k < g->n_privcom; k++)
        retry = retry || retry_hint(g, g->privcom[k], old, n_old);

    if (g->all_cmd_USECACHE) {
        for (int k = 0; k < g->n_privcom; k++) {
            const PRIV_COMMAND &c = g->privcom[k];
            assert(c.command == PRIV_USECACHE && (c.objref_bbidx == b || c.objref_bbidx < 0));
            if (c.objref_bbidx == b)
                make_nop(g, old[c.objref_codeidx]);
            make_local_op(old[c.codeidx], g->opc_table[g->fieldtable[c.bitnum].fattr & FTATTR_KIND_MASK].xload, c.lval);
        }
        return retry;
    }

    // The estimate of the walk, and what the commands can add at most (three instructions each),
    // so that the buffer holds the block whatever the estimate missed.
    const int need = std::max(g->max_codeidx, n_old + 3 * g->n_privcom);
    if (g->max_codeattr_work < need) {
        int cap = g->max_codeattr_work;
        while (cap < need)
            cap *= 2;
        g->codeattr_work = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid_local, cap * (int32_t)sizeof(CattrT)));
        g->max_codeattr_work = cap;
    }
    for (int k = 0; k < g->n_privcom; k++) {
        const PRIV_COMMAND &c = g->privcom[k];
        if ((c.command == PRIV_USECACHE || c.command == PRIV_SETCACHE) && c.objref_bbidx == b)
            make_nop(g, old[c.objref_codeidx]);
    }
    Rebuild r{minfo, g, bb, 0};
    int src = 0;
    int growth = 0;
    const int last_keep = n_old > 0 && ends_block(old[n_old - 1]) ? n_old - 1 : n_old;
    auto copy_to = [&](int end) {
        for (; src < end; src++)
            r.emit(old[src]);
    };
    for (int k = 0; k < g->n_privcom; k++) {
        const PRIV_COMMAND &c = g->privcom[k];
        const OPC_TABLE &row = g->opc_table[g->fieldtable[c.bitnum].fattr & FTATTR_KIND_MASK];
        if (c.codeidx == AT_START || c.codeidx == AT_END) {
            if (c.codeidx == AT_END)
                copy_to(last_keep);
            boundary_code(r, c);
            growth = growth > growth_of(g, c) ? growth : growth_of(g, c);
            continue;
        }
        const int i = c.codeidx;
        switch (c.command) {
        case PRIV_USECACHE: {
            const bool other_block = c.objref_bbidx != b;
            copy_to(i);
            const bool merged = !other_block && c.objref_codeidx == i - 1 && r.n > 0 &&
                                g->codeattr_work[r.n - 1] == old[i - 1];
            if (merged) {
                // The object's load (now a no-operation) just emitted becomes the local's load.
                make_local_op(r.g->codeattr_work[r.n - 1], row.xload, c.lval);
            } else if (other_block && c.objref_bbidx >= 0) {
                make_local_op(old[i], OPC_POP, 0);
                r.emit(old[i]);
                r.emit(local_op(minfo, row.xload, c.lval));
            } else {
                make_local_op(old[i], row.xload, c.lval);
                r.emit(old[i]);
            }
            src = i + 1;
            break;
        }
        case PRIV_LOAD:
            copy_to(i + 1);
            r.emit(local_op(minfo, row.xstore, c.lval));
            r.emit(local_op(minfo, row.xload, c.lval));
            break;
        case PRIV_PUT:
            copy_to(i);
            r.emit(local_op(minfo, row.xstore, c.lval));
            r.emit(local_op(minfo, row.xload, c.lval));
            break;
        case PRIV_SETCACHE: {
            copy_to(i);
            make_local_op(old[i], row.xstore, c.lval);
            r.emit(old[i]);
            // A field's object reference loaded in another block is still on the stack; a
            // static (no object, -1) leaves nothing to drop.
            if (c.objref_bbidx >= 0 && c.objref_bbidx != b)
                r.emit(local_op(minfo, OPC_POP, 0));
            src = i + 1;
            break;
        }
        default:
            assert(!"command number");
        }
    }
    copy_to(n_old);
    const int n_new = r.n;
    if (n_new > (int)bb->ca_table_size) {
        CattrT *t = static_cast<CattrT *>(jit_wmem_alloc(TRUE, minfo->wsid, (n_new + 1) * (int32_t)sizeof(CattrT)));
        memcpy(t, g->codeattr_work, n_new * sizeof(CattrT));
        t[n_new] = nullptr;
        bb->ca_table = t;
        bb->ca_table_size = (uint32_t)n_new;
    } else {
        memcpy(bb->ca_table, g->codeattr_work, n_new * sizeof(CattrT));
    }
    minfo->n_code += n_new - n_old;
    bb->n_code = (uint32_t)n_new;
    g->stack_growth += growth;
    return retry;
}

bool Privatize_Final_Dataflow_B(MinfoT *minfo, GLOBAL_INFO *g)
{
    Ccb *c = g->ccb;
    g->redn_put_all.b = 0;
    g->stack_growth = 0;
    empty_stack(c);
    bool retry = false;
    int prev = 0;
    const int n_bb = minfo->n_bb;
    for (int d = 0; d < minfo->n_dfs_list; d++) {
        const int b = minfo->dfs_list[d];
        BBattrT *bb = minfo->bb_table[b];
        if (!walked(bb))
            continue;
        if (!continues(minfo, prev, b) || (bb->ext_attr & BBEXT_TRANSFER_POINT))
            empty_stack(c);
        prev = b;
        c->cur_bbidx = b;
        FinalWalk w;
        w.minfo = minfo;
        w.g = g;
        w.b = b;
        w.cur = &g->df_data[b];
        const int nb = g->BB[b].another_bb;
        w.another = nb >= n_bb ? &g->df_data[nb] : nullptr;
        w.avail = w.cur->in_OPT.b;
        for (int f = 0; f < PRIV_MAX_FIELDS; f++)
            w.codeidx[f] = -2;
        w.flushed = false;
        g->n_privcom = 0;
        g->max_codeidx = (int)bb->n_code;
        g->all_cmd_USECACHE = TRUE;
        for (int i = 0; i < (int)bb->n_code; i++)
            final_instruction(w, bb, i);
        for (int f = 0; f < g->n_fieldtable; f++) {
            if (g->fieldtable[f].fattr & FTATTR_NOT_CACHED)
                continue;
            const uint64_t fb = bit(f);
            if ((w.cur->OPT.b & fb) && !(w.avail & fb))
                ADD_PRIV_COMMAND(minfo, g, PRIV_LOAD, f, b, w.flushed ? AT_END : AT_START, nullptr);
            if (w.another != nullptr && (w.another->OPT.b & fb)) {
                if (w.codeidx[f] >= 0)
                    ADD_PRIV_COMMAND(minfo, g, PRIV_LOAD, f, b, w.codeidx[f], nullptr);
                else if (!(w.avail & fb))
                    ADD_PRIV_COMMAND(minfo, g, PRIV_LOAD, f, b, AT_END, nullptr);
            }
            if (w.cur->put_OPT.b & fb)
                ADD_PRIV_COMMAND(minfo, g, PRIV_PUT, f, b, (w.cur->kill_put.b & fb) ? AT_START : AT_END, nullptr);
        }
        if (g->n_privcom > 0) {
            SortPRIV_COMMAND(g);
            if (ExecutePRIV_COMMAND(minfo, g, b))
                retry = true;
        }
    }
    if (g->stack_growth > 0) {
        minfo->maxstack = jit_stack_depth(minfo, minfo->maxstack + (uint32_t)g->stack_growth, "field privatization");
        c->tosmax = minfo->maxstack;
    }
    return retry;
}

void shift_field(uint16_t &x, int O, int N, int A)
{
    x = (uint16_t)shift_privatized_local(x, O, N, A);
}

void ShiftLvar(MinfoT *minfo, GLOBAL_INFO *g)
{
    const int N = minfo->nlocals, O = (int)g->dfa_attr->old_nlocals, A = g->inc_nlocals;
    if (N == O || A <= 0)
        return;
    for (int d = 0; d < minfo->n_dfs_list; d++) {
        BBattrT *bb = minfo->bb_table[minfo->dfs_list[d]];
        for (int i = 0; i < (int)bb->n_code; i++) {
            CattrT ca = bb->ca_table[i];
            switch (Get_OPC(ca)) {
            case OPC_ILOAD: case OPC_ISTORE: case OPC_LLOAD: case OPC_LSTORE: case OPC_FLOAD: case OPC_FSTORE:
            case OPC_DLOAD: case OPC_DSTORE: case OPC_ALOAD: case OPC_ASTORE: case OPC_IINC: case OPC_EALOAD:
            case OPC_EASTORE: case OPC_XSTORE:
                shift_field(ca->u.h.idx1, O, N, A);
                break;
            case OPC_ELOAD: case OPC_ESTORE:
                shift_field(ca->u.h.idx2, O, N, A);
                break;
            case OPC_CHA_PATCH:
                if ((ca->u.h.idx1 & 0x3000u) == 0x1000u)
                    ca->e.ext_attr = (uintptr_t)shift_privatized_local((int)(ca->e.ext_attr & 0xFFFFu), O, N, A);
                break;
            case OPC_SYNCENTER: case OPC_SYNCEXIT:
                if (Get_OTHERS_OP(ca) == 1)
                    ca->e.ext_attr = (uintptr_t)shift_privatized_local((int)(ca->e.ext_attr & 0xFFFFu), O, N, A);
                shift_field(ca->u.h.idx2, O, N, A);
                break;
            case OPC_OTHER:
                if (Get_OTHERS_OP(ca) == OTHERS_OP_RET)
                    shift_field(ca->u.h.idx1, O, N, A);
                break;
            default:
                break;
            }
        }
    }
}

} // namespace
} // namespace privatize

int dataflow_privatize(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if (disable_privatize < 0) {
        const char *s = getenv("DISABLE_PRIVATIZE");
        disable_privatize = s != nullptr ? atoi(s) : 0;
    }
    if (!(dfa_attr->dfa_attr & DFA_PRIVATIZE) || disable_privatize != 0 || minfo->n_jsr_entry > 0 ||
        minfo->n_bb > MAX_BLOCKS || minfo->maxstack == 0)
        return 0;

    GLOBAL_INFO g;
    memset(&g, 0, sizeof g);
    Ccb ccb;
    memset(&ccb, 0, sizeof ccb);
    // Room for the depth the rewrites of every round may add (three words per block and round).
    const int items = minfo->maxstack + 3 * MAX_ROUNDS * minfo->n_bb + 8;
    TosItem frame_items[64];
    ccb.tos = items <= 64 ? frame_items
                          : static_cast<TosItem *>(jit_wmem_alloc(FALSE, minfo->wsid_local, items * (int32_t)sizeof(TosItem)));
    if (ccb.tos == nullptr)
        return 1;
    ccb.tosmax = minfo->maxstack;
    ccb.minfo = minfo;
    ccb.unknown_objref = TosItem{ti_lvar, tt_single, UNKNOWN_OBJREF, -1, -1, 0};
    PRIV_COMMAND frame_commands[64];
    CattrT frame_work[64];
    g.ccb = &ccb;
    g.dfa_attr = dfa_attr;
    g.privcom = frame_commands;
    g.max_privcom = 64;
    g.codeattr_work = frame_work;
    g.max_codeattr_work = 64;
    g.opc_table = opc_rows;
    const int min_count[5] = {3, 0x7fffffff, 2, 4, 0x7fffffff};
    memcpy(g.min_cache_count, min_count, sizeof min_count);
    g.inc_nlocals = 0;
    g.mag_bb = static_cast<int16_t *>(jit_wmem_alloc(TRUE, minfo->wsid_local, minfo->n_bb * (int32_t)sizeof(int16_t)));
    memset(g.mag_bb, 0, minfo->n_bb * sizeof(int16_t));

    for (int round = 0; round < MAX_ROUNDS; round++) {
        jit_dataflow_open_room(dfa_attr);
        g.nbb = minfo->n_bb;
        g.privcom = frame_commands;
        g.max_privcom = 64;
        if (Privatize_Create_Table(minfo, &g) == 0)
            break;
        g.df_data = static_cast<DF_PRIVATIZE *>(room(&g, g.max_nbb * sizeof(DF_PRIVATIZE)));
        memset(g.df_data, 0, g.max_nbb * sizeof(DF_PRIVATIZE));
        g.BB = static_cast<BB_INFO *>(room(&g, g.max_nbb * sizeof(BB_INFO)));
        memset(g.BB, 0, g.max_nbb * sizeof(BB_INFO));
        if (!Privatize_Init_Dataflow_B(minfo, &g))
            break;
        g.worklist = static_cast<uint32_t *>(room(&g, ((g.nbb + 31) / 32) * sizeof(uint32_t)));
        Privatize_Iterate_Dataflow_B(minfo, &g);
        if (!Privatize_Final_Dataflow_B(minfo, &g))
            break;
        jit_dataflow_close_room(dfa_attr);
    }
    if (g.inc_nlocals > 0) {
        dfa_attr->dfa_attr &= ~DFA_ARRAYINFO_BUILT;
        ShiftLvar(minfo, &g);
        dfa_attr->old_nlocals += g.inc_nlocals;
        minfo->nlocals = jit_local_count(minfo, minfo->nlocals + (uint32_t)g.inc_nlocals, "field privatization");
    }
    jit_dataflow_close_room(dfa_attr);
    return 0;
}
