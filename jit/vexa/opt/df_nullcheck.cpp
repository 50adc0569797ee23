// Null-check elimination on the bytecode level: the reference locals known to be non-null at
// every instruction, a forward must-problem over the locals solved by the data-flow engine. The
// init walk simulates every block once for its gen and kill sets (and gathers which locals serve
// as arrays and indexes, and whether arrays and fields are used often enough for the array and
// privatization passes); the final walk starts every block from its solved entry set and marks
// dereferences of known references as tested, folds null tests of them, drops ignored
// invocations that only checked a known receiver, and keeps each block's exit set.
//
// Both walks interpret the operand stack abstractly, only to learn which local a popped
// reference came from. One source serves both set forms (one word up to 64 locals, a vector of
// words above).
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bv.h"
#include "jit_bcopt.h"
#include "jit_dataflow.h"
#include "jit_frontend.h"
#include "jit_nullcheck.h"
#include "jit_stack.h"

namespace nullcheck {

namespace {

int disable_nullcheck = -1;

constexpr int NEW_OBJECT = -100;       // a new object or array, or a string constant
constexpr int UNKNOWN = -1;
constexpr int ITEM_SHUFFLED = 0x1;     // copied or moved by a stack shuffle
constexpr int ITEM_OFFSET = 0x2;       // a local plus or minus a constant (an index expression)
constexpr int MAX_FLOW_BLOCKS = 14563; // the per-block records must stay within 0x80000 bytes

enum TositemTag { ti_none = 0, ti_reg = 1, ti_lvar = 2 };
enum TositemType { tt_single = 0, tt_double = 1 };

struct TosItem {
    TositemTag itag;
    TositemType itype;
    int ival;
    int codeidx;
    int attr;
};

struct Ccb {
    int tostop;
    TosItem *tos;
    int tosmax;
};

// ---------------------------------------------------------------------------------------
// The abstract operand stack

void forget(Ccb *ccb) { ccb->tostop = 0; }

void push(Ccb *ccb, int idx, TositemTag tag, int ival, int attr = 0)
{
    assert(ccb->tostop <= ccb->tosmax && "(ccb)->tostop <= (ccb)->tosmax");
    if (ccb->tostop >= ccb->tosmax) {
        assert(!"ts < (ccb)->tosmax");
        forget(ccb);
        return;
    }
    ccb->tos[ccb->tostop++] = TosItem{tag, tt_single, ival, idx, attr};
}

void PushSingleWithOffset(Ccb *ccb, int idx, TositemTag itag, int ival)
{
    if (ccb->tostop >= ccb->tosmax) {
        forget(ccb);
        return;
    }
    ccb->tos[ccb->tostop++] = TosItem{itag, tt_single, ival, idx, ITEM_OFFSET};
}

void PushDouble(Ccb *ccb, int idx, TositemTag itag, int ival)
{
    assert(ccb->tostop <= ccb->tosmax && "(ccb)->tostop <= (ccb)->tosmax");
    if (ccb->tostop >= ccb->tosmax - 1) {
        forget(ccb);
        return;
    }
    ccb->tos[ccb->tostop++] = TosItem{itag, tt_double, ival, idx, 0};
    ccb->tos[ccb->tostop++] = TosItem{itag, tt_double, 0, idx, 0};
}

void push_unknown(Ccb *ccb, int idx) { push(ccb, idx, ti_reg, UNKNOWN); }
void push_unknown_double(Ccb *ccb, int idx) { PushDouble(ccb, idx, ti_reg, UNKNOWN); }
void push_new_object(Ccb *ccb, int idx) { push(ccb, idx, ti_lvar, NEW_OBJECT); }

int named(const TosItem &t)
{
    if (t.itype == tt_single && t.itag == ti_lvar && (t.ival >= 0 || t.ival == NEW_OBJECT))
        return t.ival;
    return UNKNOWN;
}

int PopSingle(Ccb *ccb, int)
{
    assert(ccb->tostop <= ccb->tosmax && "(ccb)->tostop <= (ccb)->tosmax");
    if (ccb->tostop <= 0)
        return UNKNOWN;
    return named(ccb->tos[--ccb->tostop]);
}

// As PopSingle; a named result also gives its producer (-1 when a shuffle copied the item).
int PopSingleForACMP1(Ccb *ccb, int, int *codeidx)
{
    assert(ccb->tostop <= ccb->tosmax && "(ccb)->tostop <= (ccb)->tosmax");
    if (ccb->tostop <= 0)
        return UNKNOWN;
    const TosItem &t = ccb->tos[--ccb->tostop];
    const int r = named(t);
    if (r != UNKNOWN)
        *codeidx = (t.attr & ITEM_SHUFFLED) ? -1 : t.codeidx;
    return r;
}

int PopDouble(Ccb *ccb, int)
{
    assert(ccb->tostop <= ccb->tosmax && "(ccb)->tostop <= (ccb)->tosmax");
    if (ccb->tostop <= 1) {
        forget(ccb);
        return UNKNOWN;
    }
    ccb->tostop -= 2;
    const TosItem &t = ccb->tos[ccb->tostop];
    return t.itag == ti_lvar && t.itype == tt_double && t.ival >= 0 ? t.ival : UNKNOWN;
}

// Pops n words (the arguments of a call); the lowest of them, the receiver, decides the result.
int PopN(Ccb *ccb, int idx, int n)
{
    assert(ccb->tostop <= ccb->tosmax && "(ccb)->tostop <= (ccb)->tosmax");
    if (n <= 0)
        return UNKNOWN;
    if (ccb->tostop < n) {
        forget(ccb);
        return UNKNOWN;
    }
    ccb->tostop -= n - 1;
    if (ccb->tos[ccb->tostop - 1].itype == tt_double) {
        ccb->tostop--;
        return UNKNOWN;
    }
    return PopSingle(ccb, idx);
}

void pop_words(Ccb *ccb, int n)
{
    ccb->tostop = ccb->tostop > n ? ccb->tostop - n : 0;
}

// Shuffles: the top `depth` items are marked, copies of the top `copies` go below them.
void shuffle(Ccb *ccb, int copies, int depth, int min_before, int room)
{
    assert(ccb->tostop <= ccb->tosmax && "(ccb)->tostop <= (ccb)->tosmax");
    const int ts = ccb->tostop;
    if (!(ts > min_before && ts < ccb->tosmax - room)) {
        forget(ccb);
        return;
    }
    TosItem *t = ccb->tos;
    for (int k = ts - depth; k < ts; k++)
        t[k].attr |= ITEM_SHUFFLED;
    for (int k = ts - 1; k >= ts - depth; k--)
        t[k + copies] = t[k];
    for (int k = 0; k < copies; k++)
        t[ts - depth + k] = t[ts + k];
    ccb->tostop = ts + copies;
}

void Dup(Ccb *ccb, int) { shuffle(ccb, 1, 1, 0, 0); }
void Dupx1(Ccb *ccb, int) { shuffle(ccb, 1, 2, 1, 0); }
void Dupx2(Ccb *ccb, int) { shuffle(ccb, 1, 3, 2, 0); }
void Dup2(Ccb *ccb, int) { shuffle(ccb, 2, 2, 1, 1); }
void Dup2x1(Ccb *ccb, int) { shuffle(ccb, 2, 3, 2, 1); }
void Dup2x2(Ccb *ccb, int) { shuffle(ccb, 2, 4, 3, 1); }

void Swap(Ccb *ccb, int)
{
    assert(ccb->tostop <= ccb->tosmax && "(ccb)->tostop <= (ccb)->tosmax");
    if (ccb->tostop < 2) {
        forget(ccb);
        return;
    }
    TosItem *t = &ccb->tos[ccb->tostop - 2];
    t[0].attr |= ITEM_SHUFFLED;
    t[1].attr |= ITEM_SHUFFLED;
    TosItem x = t[0];
    t[0] = t[1];
    t[1] = x;
}

// A store into a local: the items that still name it describe its old value.
void forget_local(Ccb *ccb, int local)
{
    for (int k = 0; k < ccb->tostop; k++) {
        TosItem &t = ccb->tos[k];
        if (t.itag == ti_lvar && t.ival == local) {
            t.itag = ti_reg;
            t.ival = UNKNOWN;
        }
    }
}

// ---------------------------------------------------------------------------------------
// The walks

struct Walk {
    MinfoT *minfo;
    DFA_ATTR_TYPE *dfa;
    int nbits;
    bool final;
    Ccb *ccb;
    int b;
    BBattrT *bb;
    DataFlow *f;          // the block's record: gen and kill (init), the running set `in` (final)
    int field_count;
    int static_count;
    int array_count;
};

bool known(const Walk &w, int r)
{
    return r >= 0 && BITVEC_IS_SET(w.f->in, w.nbits, r);
}

void check_local(const Walk &w, int r)
{
    assert(r < w.nbits && "(ca_index) < N_LOCAL");
    assert((w.nbits > 64 || r < 64) && "0<=(ca_index) && (ca_index)<64");
    (void)w;
    (void)r;
}

void make_known_gen(Walk &w, int l)
{
    check_local(w, l);
    BITVEC_ADD(w.f->gen, w.nbits, l);
    BITVEC_REMOVE(w.f->kill, w.nbits, l);
}

void make_unknown_gen(Walk &w, int l)
{
    check_local(w, l);
    BITVEC_REMOVE(w.f->gen, w.nbits, l);
    BITVEC_ADD(w.f->kill, w.nbits, l);
}

void dereference(Walk &w, int i, int r)
{
    if (!w.final) {
        if (r >= 0)
            make_known_gen(w, r);
        return;
    }
    if (r == NEW_OBJECT || known(w, r)) {
        _Set_Object_Base_Tested(&w.bb->ca_table[i]);
    } else if (r >= 0) {
        check_local(w, r);
        BITVEC_ADD(w.f->in, w.nbits, r);
    }
}

bool in_loop(const BBattrT *bb) { return (bb->attr & BBATTR_WITHIN_LOOP) != 0; }
int weight(const Walk &w) { return in_loop(w.bb) ? 10 : 1; }

void array_access(Walk &w, int i, int index, int array)
{
    if (w.final) {
        dereference(w, i, array);
        return;
    }
    if (array < 0)
        return;
    dereference(w, i, array);
    BV_SET(w.dfa->arrayinfo.objref, array);
    if (++w.array_count >= 2)
        w.dfa->dfa_attr |= DFA_ARRAYCHECK;
    if (index >= 0)
        BV_SET(w.dfa->arrayinfo.aindex, index);
}

void array_load(Walk &w, int i, bool wide)
{
    const int index = PopSingle(w.ccb, i);
    const int array = PopSingle(w.ccb, i);
    array_access(w, i, index, array);
    if (wide)
        push_unknown_double(w.ccb, i);
    else
        push_unknown(w.ccb, i);
}

void array_store(Walk &w, int i, bool wide)
{
    if (wide)
        PopDouble(w.ccb, i);
    else
        PopSingle(w.ccb, i);
    const int index = PopSingle(w.ccb, i);
    const int array = PopSingle(w.ccb, i);
    array_access(w, i, index, array);
}

// i + k, k + i and i - k keep the index local for the array information.
void int_op2(Walk &w, int i, CattrT ca)
{
    const int r = PopSingle(w.ccb, i);
    const int l = PopSingle(w.ccb, i);
    const bool lnamed = l >= 0, rnamed = r >= 0;
    const int op = ca->u.h.idx1;
    if (!w.final && lnamed != rnamed) {
        if (lnamed && (op == OPB_ADD || op == OPB_SUB)) {
            PushSingleWithOffset(w.ccb, i, ti_lvar, l);
            return;
        }
        if (rnamed && op == OPB_ADD) {
            PushSingleWithOffset(w.ccb, i, ti_lvar, r);
            return;
        }
    }
    push_unknown(w.ccb, i);
}

void store_ref(Walk &w, int i, int l)
{
    const int v = PopSingle(w.ccb, i);
    forget_local(w.ccb, l);
    check_local(w, l);
    if (w.final) {
        if (v == NEW_OBJECT || known(w, v))
            BITVEC_ADD(w.f->in, w.nbits, l);
        else
            BITVEC_REMOVE(w.f->in, w.nbits, l);
        return;
    }
    if (v == NEW_OBJECT || (v >= 0 && BITVEC_IS_SET(w.f->gen, w.nbits, v))) {
        make_known_gen(w, l);
        if (v == NEW_OBJECT) {
            w.dfa->dfa_attr |= DFA_ARRAYCHECK;
            BV_SET(w.dfa->arrayinfo.objref, l);
        }
    } else {
        make_unknown_gen(w, l);
    }
}

void store_and_load(Walk &w, int i, int l)
{
    forget_local(w.ccb, l);
    check_local(w, l);
    if (!w.final) {
        make_unknown_gen(w, l);
        return;
    }
    BITVEC_REMOVE(w.f->in, w.nbits, l);
    if (w.ccb->tostop > 0)
        w.ccb->tos[w.ccb->tostop - 1].codeidx = i;
}

// A null test of a reference known to be non-null is decided.
void fold_null_test(Walk &w, int i, CattrT ca)
{
    int producer = -1;
    const int r = PopSingleForACMP1(w.ccb, i, &producer);
    const uint32_t kind = Get_OTHERS_OP(ca);
    if (!w.final || kind == 1 || kind == 2)
        return;
    if (r != NEW_OBJECT && !known(w, r))
        return;
    if (r == NEW_OBJECT || producer == -1) {
        _Set_Array_Base_Tested(&w.bb->ca_table[i]);
        return;
    }
    const int cond = ca->u.h.idx1;
    assert((cond == JMP_EQ || cond == JMP_NE) && "a null test jumps on equal or not equal");
    if ((cond != JMP_EQ && cond != JMP_NE) || w.bb->n_fwd_entry != 2)
        return;
    if (ResolveACMP1(w.minfo, w.bb, &w.bb->ca_table[i], w.b, producer, cond == JMP_NE ? TRUE : FALSE))
        w.dfa->dfa_attr |= DFA_REGENERATE_DFS;
}

// An ignored invocation that only has to check its receiver.
void ignored_invocation(Walk &w, int i, CattrT ca)
{
    const int n = ca->u.h.idx1;
    const int r = PopN(w.ccb, i, n);
    const bool checks = Get_OTHERS_OP(ca) != 0;
    if (!w.final) {
        if (checks)
            dereference(w, i, r);
        return;
    }
    if (r == UNKNOWN || !checks)
        return;
    if (i > 0 && n == 1 && (r == NEW_OBJECT || known(w, r))) {
        CattrT prev = w.bb->ca_table[i - 1];
        if (Get_OPC(prev) == OPC_ALOAD) {
            fill_nop_in_bb(w.bb, i, i);
            Delete_Load(w.minfo, w.b, i - 1, TRUE);
        } else if (Get_OPC(prev) == OPC_DUP) {
            fill_nop_in_bb(w.bb, i - 1, i);
        } else {
            _Set_Object_Base_Tested(&w.bb->ca_table[i]);
        }
        return;
    }
    if (r >= 0 && !known(w, r))
        BITVEC_ADD(w.f->in, w.nbits, r);
    else
        _Set_Object_Base_Tested(&w.bb->ca_table[i]);
}

void invocation(Walk &w, int i, CattrT ca, int pushes)
{
    const int r = PopN(w.ccb, i, ca->u.h.idx2 & 0xFF);
    if (Get_INVOKE_NULLCHECK(&w.bb->ca_table[i]))
        dereference(w, i, r);
    if (pushes == 1)
        push_unknown(w.ccb, i);
    else if (pushes == 2)
        push_unknown_double(w.ccb, i);
}

// A load that finds the stack full breaks an invariant: where it happened goes to the error
// stream before the check stops the debug build.
void report_full_stack(const Walk &w, int i)
{
    if (w.ccb->tostop >= w.ccb->tosmax)
        fprintf(stderr, "top=%d, max=%d, bbidx=%d, idx=%d\n", w.ccb->tostop, w.ccb->tosmax, w.b, i);
}

// Instructions that touch references: loads, stores, accesses, calls; false for the others.
bool reference_step(Walk &w, int i, CattrT ca)
{
    Ccb *c = w.ccb;
    switch (Get_OPC(ca)) {
    case OPC_ILOAD:
        report_full_stack(w, i);
        if (w.final)
            push_unknown(c, i);
        else
            push(c, i, ti_lvar, ca->u.h.idx1);
        return true;
    case OPC_ALOAD:
        report_full_stack(w, i);
        push(c, i, ti_lvar, ca->u.h.idx1);
        return true;
    case OPC_NEW: case OPC_SCONST: push_new_object(c, i); return true;
    case OPC_NEWARRAY: case OPC_ANEWARRAY: PopSingle(c, i); push_new_object(c, i); return true;
    case OPC_MULTIANEWARRAY: pop_words(c, ca->u.h.idx2); push_new_object(c, i); return true;
    case OPC_IOP2: int_op2(w, i, ca); return true;
    case OPC_IALOAD: case OPC_FALOAD: case OPC_AALOAD: array_load(w, i, false); return true;
    case OPC_LALOAD: case OPC_DALOAD: array_load(w, i, true); return true;
    case OPC_IASTORE: case OPC_FASTORE: case OPC_AASTORE: array_store(w, i, false); return true;
    case OPC_LASTORE: case OPC_DASTORE: array_store(w, i, true); return true;
    case OPC_ARRAYLENGTH: dereference(w, i, PopSingle(c, i)); push_unknown(c, i); return true;
    case OPC_IGETFIELD: case OPC_FGETFIELD: case OPC_AGETFIELD:
    case OPC_LGETFIELD: case OPC_DGETFIELD: {
        const uint32_t o = Get_OPC(ca);
        if (!w.final)
            w.field_count += weight(w);
        dereference(w, i, PopSingle(c, i));
        if (o == OPC_LGETFIELD || o == OPC_DGETFIELD)
            push_unknown_double(c, i);
        else
            push_unknown(c, i);
        return true;
    }
    case OPC_IPUTFIELD: case OPC_FPUTFIELD: case OPC_APUTFIELD:
        PopSingle(c, i);
        dereference(w, i, PopSingle(c, i));
        return true;
    case OPC_LPUTFIELD: case OPC_DPUTFIELD:
        PopDouble(c, i);
        dereference(w, i, PopSingle(c, i));
        return true;
    case OPC_ELEMENT_ADDRESS:
        PopSingle(c, i);
        dereference(w, i, PopSingle(c, i));
        push_unknown(c, i);
        return true;
    case OPC_MONITOR: dereference(w, i, PopSingle(c, i)); return true;
    case OPC_IINVOKE: case OPC_FINVOKE: case OPC_AINVOKE: invocation(w, i, ca, 1); return true;
    case OPC_LINVOKE: case OPC_DINVOKE: invocation(w, i, ca, 2); return true;
    case OPC_VINVOKE: case OPC_ANYINVOKE: invocation(w, i, ca, 0); return true;
    case OPC_POPN: ignored_invocation(w, i, ca); return true;
    case OPC_ASTORE: store_ref(w, i, ca->u.h.idx1); return true;
    case OPC_XSTORE: store_and_load(w, i, ca->u.h.idx1); return true;
    case OPC_ACMP1: fold_null_test(w, i, ca); return true;
    case OPC_IGETSTATIC: case OPC_FGETSTATIC: case OPC_AGETSTATIC:
        if (!w.final)
            w.static_count += weight(w);
        push_unknown(c, i);
        return true;
    case OPC_LGETSTATIC: case OPC_DGETSTATIC:
        if (!w.final)
            w.static_count += weight(w);
        push_unknown_double(c, i);
        return true;
    case OPC_ATHROW:
        if (w.final)
            dereference(w, i, PopSingle(c, i));
        forget(c);
        return true;
    case OPC_JSR:
        forget(c);
        if (w.final) {
            BITVEC_FILL(w.f->in, w.nbits, false);
        } else {
            BITVEC_FILL(w.f->gen, w.nbits, false);
            BITVEC_FILL(w.f->kill, w.nbits, true);
        }
        return true;
    case OPC_GOTO:
        assert(w.bb->n_fwd_entry == 1 && "N_FWD(bbidx) == 1");
        return true;
    default:
        return false;
    }
}

// The stack effect of every other instruction; false for one this level never holds.
bool plain_step(Ccb *c, int i, CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_ICONST: case OPC_FLOAD: case OPC_FCONST: case OPC_ACONST: case OPC_ELOAD: case OPC_EALOAD:
        push_unknown(c, i);
        return true;
    case OPC_LLOAD: case OPC_LCONST: case OPC_DLOAD: case OPC_DCONST:
        push_unknown_double(c, i);
        return true;
    case OPC_ISTORE: case OPC_ICMP1: case OPC_FSTORE: case OPC_SWITCH: case OPC_IPUTSTATIC: case OPC_FPUTSTATIC:
    case OPC_APUTSTATIC: case OPC_POP: case OPC_ESTORE: case OPC_EASTORE:
        pop_words(c, 1);
        return true;
    case OPC_LSTORE: case OPC_DSTORE: case OPC_LPUTSTATIC: case OPC_DPUTSTATIC: case OPC_POP2:
        PopDouble(c, i);
        return true;
    case OPC_ICMP2: case OPC_ACMP2: pop_words(c, 2); return true;
    case OPC_IOP1: case OPC_FOP1: case OPC_I2F: case OPC_F2I: case OPC_LDCTABLE: case OPC_INSTANCEOF:
        pop_words(c, 1);
        push_unknown(c, i);
        return true;
    case OPC_FOP2: case OPC_FCMP: pop_words(c, 2); push_unknown(c, i); return true;
    case OPC_LOP2: case OPC_DOP2:
        PopDouble(c, i);
        PopDouble(c, i);
        push_unknown_double(c, i);
        return true;
    case OPC_LSHIFT:
        pop_words(c, 1);
        PopDouble(c, i);
        push_unknown_double(c, i);
        return true;
    case OPC_LOP1: case OPC_DOP1: case OPC_L2D: case OPC_D2L:
        PopDouble(c, i);
        push_unknown_double(c, i);
        return true;
    case OPC_LCMP: case OPC_DCMP:
        PopDouble(c, i);
        PopDouble(c, i);
        push_unknown(c, i);
        return true;
    case OPC_I2L: case OPC_I2D: case OPC_F2L: case OPC_F2D:
        pop_words(c, 1);
        push_unknown_double(c, i);
        return true;
    case OPC_L2I: case OPC_L2F: case OPC_D2I: case OPC_D2F:
        PopDouble(c, i);
        push_unknown(c, i);
        return true;
    case OPC_ICMOVE_A: case OPC_ACMOVE_A: case OPC_ACMOVE_I: case OPC_ICMOVE_I: case OPC_FCMOVE_I:
        pop_words(c, 4);
        push_unknown(c, i);
        return true;
    case OPC_LCMOVE_I: case OPC_DCMOVE_I:
        PopDouble(c, i);
        PopDouble(c, i);
        pop_words(c, 2);
        push_unknown_double(c, i);
        return true;
    case OPC_IRETURN: case OPC_FRETURN: case OPC_ARETURN: pop_words(c, 1); forget(c); return true;
    case OPC_LRETURN: case OPC_DRETURN: PopDouble(c, i); forget(c); return true;
    case OPC_IINC: case OPC_CHECKCAST: case OPC_CHA_PATCH: case OPC_SYNCENTER: case OPC_SYNCEXIT:
        return true;
    case OPC_DUP: Dup(c, i); return true;
    case OPC_DUP2: Dup2(c, i); return true;
    case OPC_DUP_X1: Dupx1(c, i); return true;
    case OPC_DUP2_X1: Dup2x1(c, i); return true;
    case OPC_DUP_X2: Dupx2(c, i); return true;
    case OPC_DUP2_X2: Dup2x2(c, i); return true;
    case OPC_SWAP: Swap(c, i); return true;
    case OPC_OTHER:
        switch (Get_OTHERS_OP(ca)) {
        case 1: case 2: forget(c); return true;
        case 3: case 4: case 5: return true;
        default: assert(!"0"); forget(c); return true;
        }
    default:
        return false;
    }
}

void walk_block(Walk &w)
{
    for (uint32_t i = 0; i < w.bb->n_code; i++) {
        CattrT ca = w.bb->ca_table[i];
        if (reference_step(w, (int)i, ca) || plain_step(w.ccb, (int)i, ca))
            continue;
        assert(!"0");
        forget(w.ccb);
    }
}

struct Stack {
    TosItem frame[64];
    Ccb ccb;
    bool ok;
    explicit Stack(MinfoT *minfo)
    {
        ccb.tostop = 0;
        ccb.tosmax = minfo->maxstack;
        ccb.tos = frame;
        ok = true;
        if (minfo->maxstack > 64) {
            ccb.tos = static_cast<TosItem *>(
                jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(TosItem) * (size_t)minfo->maxstack));
            ok = ccb.tos != nullptr;
        }
    }
};

void init_walk(MinfoT *minfo, DFA_ATTR_TYPE *dfa, DataFlow *flow, FlowEqn *eqn)
{
    if (minfo->maxstack == 0)
        return;
    Stack st(minfo);
    assert(st.ok);
    if (!st.ok)
        return;
    if (!(dfa->dfa_attr & DFA_ARRAYINFO_BUILT)) {
        assert(minfo->nlocals > 0);
        const size_t bytes = BV_NWORDS(minfo->nlocals) * sizeof(uint32_t);
        dfa->arrayinfo.aindex = static_cast<uint32_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, bytes));
        dfa->arrayinfo.objref = static_cast<uint32_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, bytes));
        assert(dfa->arrayinfo.aindex != nullptr && dfa->arrayinfo.objref != nullptr);
        if (dfa->arrayinfo.aindex == nullptr || dfa->arrayinfo.objref == nullptr)
            return;
        memset(dfa->arrayinfo.aindex, 0, bytes);
        memset(dfa->arrayinfo.objref, 0, bytes);
        dfa->dfa_attr |= DFA_ARRAYINFO_BUILT;
    }
    dfa->dfa_attr &= ~(DFA_PRIVATIZE | DFA_ARRAYCHECK);
    dfa->arrayinfo.active_bbnum = 0;
    Walk w{minfo, dfa, eqn->n_local, false, &st.ccb, 0, nullptr, nullptr, 0, 0, 0};
    forget(&st.ccb);
    for_each_simulated_block(minfo, [&](int32_t b, BBattrT *bb, bool keep) {
        if (!keep)
            forget(&st.ccb);
        dfa->arrayinfo.active_bbnum++;
        w.b = b;
        w.bb = bb;
        w.f = &flow[b];
        walk_block(w);
    });
    if (w.field_count >= 2 || w.static_count >= 2)
        dfa->dfa_attr |= DFA_PRIVATIZE;
}

void final_walk(MinfoT *minfo, DFA_ATTR_TYPE *dfa, DataFlow *flow, FlowEqn *eqn)
{
    if (minfo->maxstack == 0)
        return;
    Stack st(minfo);
    if (!st.ok)
        return;
    Walk w{minfo, dfa, eqn->n_local, true, &st.ccb, 0, nullptr, nullptr, 0, 0, 0};
    for_each_simulated_block(minfo, [&](int32_t b, BBattrT *bb, bool) {
        assert((w.nbits <= 64 || Is_big_room_used_dfa_attr(dfa)) && "Is_big_room_used_dfa_attr(dfa_attr)");
        bb->exit_nullchecked_locals = jit_dataflow_perm_copy(minfo, dfa, flow[b].out, w.nbits);
        forget(&st.ccb);
        w.b = b;
        w.bb = bb;
        w.f = &flow[b];
        walk_block(w);
    });
}

bool switched_off()
{
    if (disable_nullcheck < 0) {
        const char *v = getenv("DISABLE_NULLCHECK");
        disable_nullcheck = v != nullptr ? atoi(v) : 0;
    }
    return disable_nullcheck != 0;
}

} // namespace

} // namespace nullcheck

using namespace nullcheck;

bool_t Get_INVOKE_NULLCHECK(CattrT *cattr)
{
    switch (Get_INVOKE_OP(*cattr)) {
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11:
        return TRUE;
    case 1: case 2: case 12:
        return FALSE;
    default:
        assert(!"0");
        return FALSE;
    }
}

void NullCheck_Init_DataFlow_B(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    init_walk(minfo, dfa_attr, flow, eqn);
    if (!(minfo->mb->member.access & ACC_STATIC))
        Recv_Init_DataFlow_B(minfo, dfa_attr, flow, n_flow, eqn);
}

void NullCheck_Init_DataFlow_V(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int n_flow, FlowEqn *eqn)
{
    init_walk(minfo, dfa_attr, flow, eqn);
    if (!(minfo->mb->member.access & ACC_STATIC))
        Recv_Init_DataFlow_V(minfo, dfa_attr, flow, n_flow, eqn);
}

void NullCheck_Final_DataFlow_B(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    final_walk(minfo, dfa_attr, flow, eqn);
}

void NullCheck_Final_DataFlow_V(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr, DataFlow *flow, int, FlowEqn *eqn)
{
    final_walk(minfo, dfa_attr, flow, eqn);
}

int dataflow_nullcheck(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    assert(!(minfo->method_attrib & MATTR_NO_NULLCHECKED) && "!Is_no_nullchecked_minfo(minfo)");
    if (switched_off() || !(dfa_attr->dfa_attr & DFA_NULLCHECK)) {
        minfo->method_attrib |= MATTR_NO_NULLCHECKED;
        return 0;
    }
    const int n_flow = minfo->n_bb;
    if (n_flow > MAX_FLOW_BLOCKS) {
        minfo->method_attrib |= MATTR_NO_NULLCHECKED;
        return 1;
    }
    DataFlow on_stack[64];
    DataFlow *flow = jit_dataflow_flow_records(minfo, on_stack);
    if (flow == nullptr) {
        minfo->method_attrib |= MATTR_NO_NULLCHECKED;
        return 1;
    }
    FlowEqn eqn{};
    eqn.n_local = minfo->nlocals;
    eqn.fn.bv.b = {NullCheck_Init_DataFlow_B, DFS_Iter_DataFlow_B, Fwd_Visit_DataFlow_B, NullCheck_Final_DataFlow_B};
    eqn.fn.bv.v = {NullCheck_Init_DataFlow_V, DFS_Iter_DataFlow_V, Fwd_Visit_DataFlow_V, NullCheck_Final_DataFlow_V};
    assert(!Is_big_room_used_dfa_attr(dfa_attr) && "!Is_big_room_used_dfa_attr(dfa_attr)");
    jit_dataflow_open_room(dfa_attr);
    if (!Alloc_DataFlow(minfo, dfa_attr, flow, n_flow, &eqn)) {
        minfo->method_attrib |= MATTR_NO_NULLCHECKED;
        jit_dataflow_close_room(dfa_attr);
        return 1;
    }
    Init_DataFlow(minfo, dfa_attr, flow, n_flow, &eqn);
    if (n_flow >= 4)
        Iter_DataFlow(minfo, dfa_attr, flow, n_flow, &eqn);
    Final_DataFlow(minfo, dfa_attr, flow, n_flow, &eqn);
    Free_DataFlow(minfo, dfa_attr, flow, n_flow, &eqn);
    jit_dataflow_close_room(dfa_attr);
    if (minfo->maxstack == 0)
        minfo->method_attrib |= MATTR_NO_NULLCHECKED;
    return 0;
}
