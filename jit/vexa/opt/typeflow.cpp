// Type flow: the value ranges of the int locals of a method, block by block. A first walk turns
// every block into a list of commands on the ranges (constants, increments, copies between
// locals, small integer types of loads and conversions, min, max, remainder and and with
// constants, and the conditions of compares and switch cases); the lists are then iterated to a
// fixed point, and the rewrite (typeflow_final.cpp) uses the ranges on the code.
//
// The ranges are kept sound under Java's wrapping arithmetic: a step that may pass an extreme
// value gives the full range, a conversion to a small type whose operand may lie outside the
// type gives the type's whole range, and min and max with a constant clamp a range instead of
// intersecting it.
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "jit_bcopt.h"
#include "jit_frontend.h"
#include "jit_loop.h"
#include "jit_options.h"
#include "typeflow_walk.h"

namespace typeflow {

namespace {

int disable_typeflow = -1;

constexpr uint32_t ATTR_LCONST_INLINE = 0x200000u;   // a long constant held in the immediate word

} // namespace

// ---------------------------------------------------------------------------------------
// Ranges

LATTICE shift_or_full(LATTICE l, int64_t c)
{
    if (is_empty(l))
        return l;
    const int64_t lo = (int64_t)l.min + c, hi = (int64_t)l.max + c;
    if (lo <= INT_MIN32 || hi >= INT_MAX32 || lo >= INT_MAX32 || hi <= INT_MIN32)
        return FULL;
    return LATTICE{(int32_t)lo, (int32_t)hi};
}

LATTICE type_range(int code)
{
    switch (code) {
    case TF_SET_CHAR: case TF_AND_CHAR: return LATTICE{0, 65535};
    case TF_SET_SHORT: case TF_AND_SHORT: return LATTICE{-32768, 32767};
    case TF_SET_BYTE: case TF_AND_BYTE: return LATTICE{-128, 127};
    case TF_SET_UBYTE: case TF_AND_UBYTE: return LATTICE{0, 255};
    case TF_SET_BOOL: case TF_AND_BOOL: return LATTICE{0, 1};
    default: return FULL;
    }
}

int get_sig2type(char c)
{
    switch (c) {
    case 'B': return TF_SET_BYTE;
    case 'C': return TF_SET_CHAR;
    case 'S': return TF_SET_SHORT;
    case 'Z': return TF_SET_BOOL;
    default: return TF_FULL;
    }
}

int element_code(unsigned kind)
{
    switch (kind) {
    case 3: return TF_SET_BYTE;
    case 4: return TF_SET_SHORT;
    case 5: return TF_SET_CHAR;
    case 6: return TF_SET_UBYTE;
    default: return TF_FULL;
    }
}

namespace {

int32_t clamp32(int32_t v, int32_t lo, int32_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

bool inside(int32_t lo, int32_t hi, const LATTICE &t)
{
    return lo >= t.min && hi <= t.max;
}

} // namespace

void ChangeAndMINMAXData(TosItem *v, int32_t a, int32_t b)
{
    int code = range_code(v);
    if (code == TF_ADD) {
        v->itag = ti_reg;
        v->ival = -1;
    }
    if (code >= TF_SET_CHAR && code <= TF_AND_BOOL) {
        // a value of the type range, clamped into [a, b] by the min or max
        LATTICE t = type_range(code);
        v->minval = clamp32(t.min, a, b);
        v->maxval = clamp32(t.max, a, b);
        set_range_code(v, TF_SET);
    } else if (code == TF_CLAMP || code == TF_SET) {
        v->minval = clamp32(v->minval, a, b);
        v->maxval = clamp32(v->maxval, a, b);
        set_range_code(v, TF_SET);
    } else {
        v->minval = a;
        v->maxval = b;
        set_range_code(v, TF_SET);
    }
}

// ---------------------------------------------------------------------------------------
// Stack helpers

namespace {

TosItem *slot_for_push(Ccb *ccb)
{
    assert(ccb->tostop < ccb->tosmax && "ts < (ccb)->tosmax");
    if (ccb->tostop >= ccb->tosmax) {
        ccb->tostop = 0;
        return nullptr;
    }
    return &ccb->tos[ccb->tostop++];
}

TosItem make_item(Ccb *ccb, int idx, TositemTag tag, intptr_t ival, TositemType type)
{
    TosItem t{};
    t.itag = tag;
    t.itype = type;
    t.ival = ival;
    t.bbidx = ccb->cur_bbidx;
    t.codeidx = idx;
    t.minval = FULL.min;
    t.maxval = FULL.max;
    t.tosattr = 0;
    return t;
}

// Marks the top n items as used more than once; false (the stack emptied) when there are fewer.
bool mark_top(Ccb *ccb, int n)
{
    if (ccb->tostop < n) {
        ccb->tostop = 0;
        return false;
    }
    for (int k = 1; k <= n; k++)
        ccb->tos[ccb->tostop - k].tosattr |= TOS_SHUFFLED;
    return true;
}

// Copies of the top `copies` items go below the top `depth` items.
void dup_below(Ccb *ccb, int copies, int depth, int min_before, int room)
{
    assert(ccb->tostop <= ccb->tosmax);
    if (!(ccb->tostop > min_before && ccb->tostop < ccb->tosmax - room)) {
        ccb->tostop = 0;
        return;
    }
    mark_top(ccb, depth);
    TosItem *t = ccb->tos;
    const int top = ccb->tostop;
    for (int k = top - 1; k >= top - depth; k--)
        t[k + copies] = t[k];
    for (int k = 0; k < copies; k++)
        t[top - depth + k] = t[top + k];
    ccb->tostop = top + copies;
}

} // namespace

void Push(Ccb *ccb, int idx, TositemTag tag, intptr_t ival, int code, LATTICE r)
{
    TosItem t = make_item(ccb, idx, tag, ival, tt_single);
    t.minval = r.min;
    t.maxval = r.max;
    set_range_code(&t, code);
    PushItem(ccb, t);
}

void PushItem(Ccb *ccb, const TosItem &item)
{
    if (TosItem *s = slot_for_push(ccb))
        *s = item;
}

void PushDouble(Ccb *ccb, int idx, TositemTag itag, intptr_t ival)
{
    if (ccb->tostop >= ccb->tosmax - 1) {
        assert(!"ts < (ccb)->tosmax");
        ccb->tostop = 0;
        return;
    }
    TosItem t = make_item(ccb, idx, itag, ival, tt_double);
    ccb->tos[ccb->tostop++] = t;
    ccb->tos[ccb->tostop++] = t;
}

void PushDoubleMINMAX(Ccb *ccb, int idx, TositemTag itag, intptr_t ival, int32_t minval, int32_t maxval)
{
    PushDouble(ccb, idx, itag, ival);
    if (ccb->tostop < 2)
        return;
    for (int k = 1; k <= 2; k++) {
        TosItem &t = ccb->tos[ccb->tostop - k];
        t.tosattr |= TOS_LONG_RANGE;
        t.minval = minval;
        t.maxval = maxval;
    }
}

void PushDoubleFromINT(Ccb *ccb, int idx, TositemTag itag, intptr_t ival)
{
    PushDoubleMINMAX(ccb, idx, itag, ival, FULL.min, FULL.max);
}

TosItem *PopSingle(Ccb *ccb, int)
{
    assert(ccb->tostop <= ccb->tosmax);
    if (ccb->tostop <= 0)
        return nullptr;
    TosItem *t = &ccb->tos[--ccb->tostop];
    if (t->itype == tt_double) {
        ccb->tostop = 0;
        return nullptr;
    }
    return t;
}

TosItem *PopDouble(Ccb *ccb, int)
{
    assert(ccb->tostop <= ccb->tosmax);
    if (ccb->tostop <= 1) {
        ccb->tostop = 0;
        return nullptr;
    }
    ccb->tostop -= 2;
    return &ccb->tos[ccb->tostop];
}

TosItem *GetTosTop(Ccb *ccb)
{
    if (ccb->tostop <= 0)
        return nullptr;
    TosItem *t = &ccb->tos[ccb->tostop - 1];
    if (t->itype != tt_double)
        return t;
    if (ccb->tostop >= 2 && ccb->tos[ccb->tostop - 2].itype == tt_double)
        return &ccb->tos[ccb->tostop - 2];
    return nullptr;
}

void PopN(Ccb *ccb, int, int n)
{
    ccb->tostop = n >= ccb->tostop ? 0 : ccb->tostop - (n > 0 ? n : 0);
}

void FlushStackLVAR(Ccb *ccb, int local)
{
    for (int k = 0; k < ccb->tostop; k++) {
        TosItem &t = ccb->tos[k];
        if (t.itag == ti_lvar && t.ival == local) {
            t.itag = ti_reg;
            t.ival = -1;
            set_range_code(&t, 0);
        }
    }
}

void Dup(Ccb *ccb, int) { dup_below(ccb, 1, 1, 0, 0); }
void Dupx1(Ccb *ccb, int) { dup_below(ccb, 1, 2, 1, 0); }
void Dupx2(Ccb *ccb, int) { dup_below(ccb, 1, 3, 2, 0); }
void Dup2(Ccb *ccb, int) { dup_below(ccb, 2, 2, 1, 1); }
void Dup2x1(Ccb *ccb, int) { dup_below(ccb, 2, 3, 2, 1); }
void Dup2x2(Ccb *ccb, int) { dup_below(ccb, 2, 4, 3, 1); }

void Swap(Ccb *ccb, int)
{
    if (ccb->tostop < 2) {
        ccb->tostop = 0;
        return;
    }
    mark_top(ccb, 2);
    TosItem t = ccb->tos[ccb->tostop - 1];
    ccb->tos[ccb->tostop - 1] = ccb->tos[ccb->tostop - 2];
    ccb->tos[ccb->tostop - 2] = t;
}

namespace {

void pop_words(Ccb *ccb, int idx, int n)
{
    for (int k = 0; k < n; k++)
        if (ccb->tostop > 0)
            ccb->tostop--;
    (void)idx;
}

void push_unknown(Ccb *ccb, int idx) { Push(ccb, idx, ti_reg, -1); }
void push_unknown_double(Ccb *ccb, int idx) { PushDouble(ccb, idx, ti_reg, -1); }

} // namespace

bool plain_stack_effect(Ccb *ccb, int i, CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_DUP: Dup(ccb, i); return true;
    case OPC_DUP_X1: Dupx1(ccb, i); return true;
    case OPC_DUP_X2: Dupx2(ccb, i); return true;
    case OPC_DUP2: Dup2(ccb, i); return true;
    case OPC_DUP2_X1: Dup2x1(ccb, i); return true;
    case OPC_DUP2_X2: Dup2x2(ccb, i); return true;
    case OPC_SWAP: Swap(ccb, i); return true;
    case OPC_FLOAD: case OPC_FCONST: case OPC_NEW: case OPC_SCONST: case OPC_ACONST: case OPC_ALOAD:
    case OPC_FGETSTATIC: case OPC_AGETSTATIC: case OPC_ELOAD: case OPC_EALOAD:
        push_unknown(ccb, i);
        return true;
    case OPC_LLOAD: case OPC_LCONST: case OPC_DLOAD: case OPC_DCONST: case OPC_LGETSTATIC: case OPC_DGETSTATIC:
        push_unknown_double(ccb, i);
        return true;
    case OPC_ICMP1: case OPC_FSTORE: case OPC_ASTORE: case OPC_ACMP1: case OPC_SWITCH: case OPC_MONITOR:
    case OPC_IPUTSTATIC: case OPC_FPUTSTATIC: case OPC_APUTSTATIC: case OPC_POP: case OPC_ESTORE:
    case OPC_EASTORE: case OPC_ISTORE:
        pop_words(ccb, i, 1);
        return true;
    case OPC_LSTORE: case OPC_DSTORE: case OPC_LPUTSTATIC: case OPC_DPUTSTATIC: case OPC_POP2:
        pop_words(ccb, i, 2);
        return true;
    case OPC_ICMP2: case OPC_ACMP2: case OPC_IPUTFIELD: case OPC_FPUTFIELD: case OPC_APUTFIELD:
        pop_words(ccb, i, 2);
        return true;
    case OPC_LOP2: case OPC_DOP2:
        pop_words(ccb, i, 4);
        push_unknown_double(ccb, i);
        return true;
    case OPC_LSHIFT:
        pop_words(ccb, i, 3);
        push_unknown_double(ccb, i);
        return true;
    case OPC_LOP1: case OPC_DOP1: case OPC_L2D: case OPC_D2L:
        pop_words(ccb, i, 2);
        push_unknown_double(ccb, i);
        return true;
    case OPC_IOP1: case OPC_FOP1: case OPC_I2F: case OPC_F2I: case OPC_CHECKCAST: case OPC_INSTANCEOF:
    case OPC_IGETFIELD: case OPC_FGETFIELD: case OPC_AGETFIELD: case OPC_ARRAYLENGTH: case OPC_NEWARRAY:
    case OPC_ANEWARRAY: case OPC_LDCTABLE:
        pop_words(ccb, i, 1);
        push_unknown(ccb, i);
        return true;
    case OPC_IOP2: case OPC_FOP2: case OPC_FCMP: case OPC_IALOAD: case OPC_FALOAD: case OPC_AALOAD:
    case OPC_ELEMENT_ADDRESS:
        pop_words(ccb, i, 2);
        push_unknown(ccb, i);
        return true;
    case OPC_LALOAD: case OPC_DALOAD:
        pop_words(ccb, i, 2);
        push_unknown_double(ccb, i);
        return true;
    case OPC_IASTORE: case OPC_FASTORE: case OPC_AASTORE:
        pop_words(ccb, i, 3);
        return true;
    case OPC_LASTORE: case OPC_DASTORE:
        pop_words(ccb, i, 4);
        return true;
    case OPC_LGETFIELD: case OPC_DGETFIELD: case OPC_I2L: case OPC_I2D: case OPC_F2L: case OPC_F2D:
        pop_words(ccb, i, 1);
        push_unknown_double(ccb, i);
        return true;
    case OPC_L2I: case OPC_L2F: case OPC_D2I: case OPC_D2F:
        pop_words(ccb, i, 2);
        push_unknown(ccb, i);
        return true;
    case OPC_LPUTFIELD: case OPC_DPUTFIELD:
        pop_words(ccb, i, 3);
        return true;
    case OPC_LCMP: case OPC_DCMP:
        pop_words(ccb, i, 4);
        push_unknown(ccb, i);
        return true;
    case OPC_MULTIANEWARRAY:
        pop_words(ccb, i, ca->u.h.idx2);
        push_unknown(ccb, i);
        return true;
    case OPC_POPN:
        pop_words(ccb, i, ca->u.h.idx1);
        return true;
    case OPC_IINVOKE: case OPC_FINVOKE: case OPC_AINVOKE:
        pop_words(ccb, i, ca->u.h.idx2 & 0xFF);
        push_unknown(ccb, i);
        return true;
    case OPC_LINVOKE: case OPC_DINVOKE:
        pop_words(ccb, i, ca->u.h.idx2 & 0xFF);
        push_unknown_double(ccb, i);
        return true;
    case OPC_VINVOKE: case OPC_ANYINVOKE:
        pop_words(ccb, i, ca->u.h.idx2 & 0xFF);
        return true;
    case OPC_ICMOVE_A: case OPC_ACMOVE_A: case OPC_ACMOVE_I: case OPC_ICMOVE_I: case OPC_FCMOVE_I:
        pop_words(ccb, i, 4);
        push_unknown(ccb, i);
        return true;
    case OPC_LCMOVE_I: case OPC_DCMOVE_I:
        pop_words(ccb, i, 6);
        push_unknown_double(ccb, i);
        return true;
    case OPC_XSTORE:
        return true;   // the value stays on the stack
    case OPC_IRETURN: case OPC_FRETURN: case OPC_ARETURN: case OPC_LRETURN: case OPC_DRETURN: case OPC_ATHROW:
    case OPC_JSR:
        Empty(ccb);
        return true;
    case OPC_GOTO: case OPC_CHA_PATCH: case OPC_SYNCENTER: case OPC_SYNCEXIT: case OPC_IINC:
        return true;
    case OPC_OTHER:
        switch (Get_OTHERS_OP(ca)) {
        case OTHERS_OP_RETURN: case OTHERS_OP_RET: Empty(ccb); return true;
        case 3: case 4: case OTHERS_OP_NOP: return true;
        default: assert(!"a known no-operation kind"); Empty(ccb); return true;
        }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// Known types of loads and calls

int known_int_result_code(BBattrT *bb, CattrT ca)
{
    const uint32_t o = Get_OPC(ca);
    cp_item_type *cp = bb->mb->member.clazz->constantpool;
    auto resolved = [&](unsigned idx, int tag) {
        return !Is_UnResolve(ca) && cp != nullptr && CONSTANT_POOL_TYPE_TABLE_IS_RESOLVED(cp, idx) &&
               CONSTANT_POOL_TYPE_TABLE_GET_TYPE(cp, idx) == tag;
    };
    if (o == OPC_IGETFIELD || o == OPC_IGETSTATIC) {
        const unsigned idx = o == OPC_IGETFIELD ? (unsigned)(ca->e.ext_attr & 0xFFFFu) : ca->u.h.idx1;
        FieldBlock *fb = nullptr;
        if (idx == 0)
            fb = ca->u2.fb;
        else if (resolved(idx, CONSTANT_Fieldref))
            fb = cp[idx].fb;
        if (fb == nullptr || fb->signature == nullptr)
            return 0;
        return get_sig2type(fb->signature[0]);
    }
    if (o == OPC_IINVOKE) {
        const unsigned idx = ca->u.h.idx1;
        MethodBlock *mb = nullptr;
        if (idx == 0)
            mb = static_cast<MethodBlock *>(ca->q.uraquad.reserved3.ptr);
        else if (resolved(idx, CONSTANT_Methodref))
            mb = cp[idx].mb;
        if (mb == nullptr || mb->member.signature == nullptr)
            return 0;
        return get_sig2type(get_method_return_type(mb->member.signature));
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Building the flow functions

namespace {

struct Builder {
    MinfoT *minfo;
    DF_TYPEFLOW *df_data;
    Ccb *ccb;
    int b;
    BBattrT *bb;
    bool failed;
};

void add(Builder &w, COMMAND c)
{
    DF_TYPEFLOW *df = &w.df_data[w.b];
    if (df->func_pos >= df->func_size) {
        ReallocFunc(w.minfo, df);
        if (df->func_pos >= df->func_size) {
            w.failed = true;
            return;
        }
    }
    df->func[df->func_pos++] = c;
}

COMMAND command(int cmd, int lvar, int32_t i1 = 0, int32_t i2 = 0)
{
    COMMAND c{};
    c.cmd = (int16_t)cmd;
    c.lvar = (int16_t)lvar;
    c.i1 = i1;
    c.u.i2 = i2;
    return c;
}

COMMAND compare(int cmd, int relation, int32_t i1, int s1, int s2)
{
    COMMAND c{};
    c.cmd = (int16_t)cmd;
    c.lvar = (int16_t)relation;
    c.i1 = i1;
    c.u.s.s1 = (int16_t)s1;
    c.u.s.s2 = (int16_t)s2;
    return c;
}

bool in_loop(const BBattrT *bb) { return (bb->attr & BBATTR_WITHIN_LOOP) != 0; }

// An increment of local L by c (a constant added to it, or an iinc).
void increment(Builder &w, int L, int32_t c)
{
    if (!in_loop(w.bb)) {
        add(w, command(TF_ADD, L, c));
    } else if (c > 0) {
        add(w, command(TF_SET_MAX, L, INT_MAX32, c));
    } else if (c < 0) {
        add(w, command(TF_SET_MIN, L, INT_MIN32, c));
    }
}

void build_store(Builder &w, int i, int L)
{
    TosItem *p = PopSingle(w.ccb, i);
    if (p == nullptr) {
        add(w, command(TF_FULL, L));
    } else if (p->itag == ti_const) {
        add(w, command(TF_CONST, L, (int32_t)p->ival));
    } else {
        const TosItem v = *p;
        const bool lvar = v.itag == ti_lvar;
        int code = range_code(&v);
        if (!lvar) {
            // without the value's local, an intersection or clamp has nothing to work on
            if (code >= TF_AND_CHAR && code <= TF_AND_BOOL)
                code -= 5;
            else if (code == TF_CLAMP)
                code = TF_SET;
        }
        if (lvar && v.ival != L)
            add(w, command(TF_COPY, L, (int32_t)v.ival));
        if (code == TF_ADD) {
            if (v.minval != 0)
                increment(w, L, v.minval);
        } else if (code >= TF_FULL && code <= TF_AND_BOOL) {
            add(w, command(code, L));
        } else if (code == TF_CLAMP || code == TF_SET) {
            add(w, command(code, L, v.minval, v.maxval));
        } else if (!lvar) {
            add(w, command(TF_FULL, L));
        }
    }
    FlushStackLVAR(w.ccb, L);
}

// x + k, x - k on a value that is not a plain local: its range moves when it is known.
void push_shifted(Builder &w, int i, const TosItem &v, int64_t k)
{
    const int code = range_code(&v);
    if (code == TF_CLAMP || code == TF_SET) {
        const int64_t lo = (int64_t)v.minval + k, hi = (int64_t)v.maxval + k;
        if (lo >= INT_MIN32 && hi <= INT_MAX32) {
            Push(w.ccb, i, ti_reg, -1, TF_SET, LATTICE{(int32_t)lo, (int32_t)hi});
            return;
        }
    }
    Push(w.ccb, i, ti_reg, -1, TF_FULL);
}

// min or max of a local's value with the constant k.
void push_min_max(Builder &w, int i, TosItem x, int op, int32_t k)
{
    const int code = range_code(&x);
    const bool is_min = op == OPB_MIN;
    if (x.itag == ti_lvar && code == TF_ADD) {
        Push(w.ccb, i, ti_reg, -1, TF_SET, is_min ? LATTICE{INT_MIN32, k} : LATTICE{k, INT_MAX32});
    } else if (code == TF_CLAMP || code == TF_SET) {
        if (is_min) {
            x.minval = x.minval < k ? x.minval : k;
            x.maxval = x.maxval < k ? x.maxval : k;
        } else {
            x.minval = x.minval > k ? x.minval : k;
            x.maxval = x.maxval > k ? x.maxval : k;
        }
        x.bbidx = w.ccb->cur_bbidx;
        x.codeidx = i;
        x.tosattr &= ~TOS_SHUFFLED;
        PushItem(w.ccb, x);
    } else if (x.itag == ti_lvar && code == 0) {
        Push(w.ccb, i, ti_lvar, x.ival, TF_CLAMP, is_min ? LATTICE{INT_MIN32, k} : LATTICE{k, INT_MAX32});
    } else {
        if (is_min)
            ChangeAndMINMAXData(&x, INT_MIN32, k);
        else
            ChangeAndMINMAXData(&x, k, INT_MAX32);
        x.itag = ti_reg;
        x.ival = -1;
        x.bbidx = w.ccb->cur_bbidx;
        x.codeidx = i;
        x.tosattr &= ~TOS_SHUFFLED;
        PushItem(w.ccb, x);
    }
}

// A binary int operation with a constant operand on a local's value or another value; false
// when the shape is not one of these.
bool build_op2_with_constant(Builder &w, int i, int op, const TosItem &l, const TosItem &r)
{
    const TosItem *k = nullptr, *x = nullptr;
    bool k_left = false;
    if (l.itag == ti_const) {
        k = &l;
        x = &r;
        k_left = true;
    } else if (r.itag == ti_const) {
        k = &r;
        x = &l;
    } else {
        return false;
    }
    if (x->itag == ti_const)
        return false;
    const int32_t kv = (int32_t)k->ival;
    const int code = range_code(x);
    const bool plain_local = x->itag == ti_lvar && (code == 0 || code == TF_ADD);
    switch (op) {
    case OPB_ADD:
    case OPB_SUB: {
        if (op == OPB_SUB && k_left)
            return false;
        const int64_t add = op == OPB_ADD ? (int64_t)kv : -(int64_t)kv;
        if (plain_local) {
            const int64_t sum = (code == TF_ADD ? (int64_t)x->minval : 0) + add;
            if (sum >= INT_MIN32 && sum <= INT_MAX32)
                Push(w.ccb, i, ti_lvar, x->ival, TF_ADD, LATTICE{(int32_t)sum, 0});
            else
                Push(w.ccb, i, ti_reg, -1, TF_FULL);
        } else {
            push_shifted(w, i, *x, add);
        }
        return true;
    }
    case OPB_MIN:
    case OPB_MAX:
        push_min_max(w, i, *x, op, kv);
        return true;
    default:
        return false;
    }
}

void build_op2(Builder &w, int i, CattrT ca)
{
    TosItem *pr = PopSingle(w.ccb, i);
    const bool has_r = pr != nullptr;
    const TosItem r = has_r ? *pr : TosItem{};
    TosItem *pl = has_r ? PopSingle(w.ccb, i) : nullptr;
    if (pl == nullptr) {
        Push(w.ccb, i, ti_reg, -1, TF_FULL);
        return;
    }
    const TosItem l = *pl;
    const int op = ca->u.h.idx1;
    if (build_op2_with_constant(w, i, op, l, r))
        return;
    if (r.itag == ti_const && (int32_t)r.ival != 0) {
        const int32_t n = (int32_t)r.ival;
        if (op == OPB_REM) {
            const int32_t m = n == INT_MIN32 ? INT_MAX32 : (n < 0 ? -n : n) - 1;
            Push(w.ccb, i, ti_reg, -1, TF_SET, LATTICE{-m, m});
            return;
        }
        if (op == OPB_AND) {
            if (n < 0) {
                Push(w.ccb, i, ti_reg, -1, TF_SET, LATTICE{INT_MIN32, n & INT_MAX32});
            } else {
                const int lc = range_code(&l);
                if ((lc == TF_CLAMP || lc == TF_SET) && l.minval >= 0 && l.maxval <= n)
                    Push(w.ccb, i, ti_reg, -1, TF_SET, LATTICE{0, l.maxval});
                else
                    Push(w.ccb, i, ti_reg, -1, TF_SET, LATTICE{0, n});
            }
            return;
        }
    }
    Push(w.ccb, i, ti_reg, -1, TF_FULL);
}

struct Conversion {
    int op;
    int set_code;
    int and_code;
    uint32_t kept;   // bit c: code c stays
};

constexpr uint32_t bit(int c) { return 1u << c; }

const Conversion CONVERSIONS[] = {
    {OPU_2B, TF_SET_BYTE, TF_AND_BYTE, bit(5) | bit(7) | bit(10) | bit(12)},
    {OPU_2C, TF_SET_CHAR, TF_AND_CHAR, bit(3) | bit(7) | bit(8) | bit(12)},
    {OPU_2S, TF_SET_SHORT, TF_AND_SHORT,
     bit(4) | bit(5) | bit(6) | bit(7) | bit(9) | bit(10) | bit(11) | bit(12)},
    {OPU_2Z, TF_SET_BOOL, TF_SET_BOOL, bit(7)},
};

void build_op1(Builder &w, int i, CattrT ca)
{
    const int op = ca->u.h.idx1;
    const Conversion *conv = nullptr;
    for (const Conversion &c : CONVERSIONS)
        if (c.op == op)
            conv = &c;
    TosItem *pv = PopSingle(w.ccb, i);
    if (conv == nullptr) {
        Push(w.ccb, i, ti_reg, -1, (op == OPU_NOT || op == OPU_BNOT) ? TF_SET_BOOL : TF_FULL);
        return;
    }
    if (pv == nullptr) {
        Push(w.ccb, i, ti_reg, -1, conv->set_code);
        return;
    }
    TosItem v = *pv;
    const int code = range_code(&v);
    const LATTICE t = type_range(conv->set_code);
    if (code < 32 && (conv->kept & bit(code))) {
        // already of the type's range
    } else if ((code == TF_CLAMP || code == TF_SET) && inside(v.minval, v.maxval, t)) {
        // the conversion changes no value of the range
    } else {
        // the value may lie outside the type: the conversion may give any value of it
        v.itag = ti_reg;
        v.ival = -1;
        set_range_code(&v, conv->set_code);
    }
    v.bbidx = w.ccb->cur_bbidx;
    v.codeidx = i;
    PushItem(w.ccb, v);
}

bool is_order_relation(int rel)
{
    switch (rel) {
    case JMP_LT: case JMP_LE: case JMP_GT: case JMP_GE: case JMP_AB: case JMP_BL: case JMP_O: case JMP_NO:
        return true;
    default:
        return false;
    }
}

int mirror(int rel)
{
    switch (rel) {
    case JMP_LE: return JMP_GE;
    case JMP_GE: return JMP_LE;
    case JMP_LT: return JMP_GT;
    case JMP_GT: return JMP_LT;
    case JMP_AB: return JMP_BL;
    case JMP_BL: return JMP_AB;
    case JMP_O: return JMP_NO;
    case JMP_NO: return JMP_O;
    default: return rel;
    }
}

void build_icmp2(Builder &w, int i, CattrT ca)
{
    TosItem *pr = PopSingle(w.ccb, i);
    if (pr == nullptr)
        return;
    const TosItem r = *pr;
    TosItem *pl = PopSingle(w.ccb, i);
    if (pl == nullptr)
        return;
    const TosItem l = *pl;
    int rel = ca->u.h.idx1;
    const int target = (int)ca->e.ext_attr;
    if (l.itag == ti_lvar && r.itag == ti_lvar && range_code(&l) == 0 && range_code(&r) == 0) {
        add(w, compare(TF_CMP_LOCALS, rel, target, (int)l.ival, (int)r.ival));
        return;
    }
    if (l.itag != ti_lvar && r.itag != ti_lvar)
        return;
    const TosItem *loc = &l, *o = &r;
    if (r.itag == ti_lvar) {
        loc = &r;
        o = &l;
        rel = mirror(rel);
    }
    const int lc = range_code(loc);
    if (o->itag != ti_const) {
        const int oc = range_code(o);
        if (lc == 0 && oc >= TF_SET_CHAR && oc <= TF_AND_BOOL && is_order_relation(rel))
            add(w, compare(TF_CMP_TYPE, rel, oc, (int)loc->ival, target));
        return;
    }
    const int32_t k = (int32_t)o->ival;
    if (lc == 0) {
        add(w, compare(TF_CMP_CONST, rel, k, (int)loc->ival, target));
    } else if (lc == TF_ADD) {
        const int64_t d = (int64_t)k - loc->minval;
        const bool same_sign = (d >= 0) == (k >= 0);
        if (d >= INT_MIN32 && d <= INT_MAX32 && same_sign && rel >= JMP_EQ && rel <= JMP_GE) {
            COMMAND c = compare(TF_CMP_CONST, rel, (int32_t)d, (int)loc->ival, target);
            c.offset = loc->minval;
            add(w, c);
        }
    }
}

void build_switch(Builder &w, int i, CattrT ca)
{
    TosItem *pv = PopSingle(w.ccb, i);
    if (pv == nullptr || pv->itag != ti_lvar || pv->tosattr != 0)
        return;
    BBattrT *bb = w.bb;
    const int n = bb->n_fwd_entry;
    if (n < 2)
        return;
    if (ca->u.h.idx1 == SWITCH_OP_TABLE) {
        const int64_t low = ca->e.minval, high = (int32_t)ca->ext_attr2;
        if (high - low + 2 != n)
            return;
    } else {
        assert((int)ca->e.ext_attr == n - 1 && "nfwd_bbattr(BB) == Get_LUPSWITCH_NPAIRS(cattr)+1");
        if ((int)ca->e.ext_attr != n - 1 || ca->ext_attr2 == 0)
            return;
    }
    auto *table = static_cast<int32_t *>(jit_wmem_alloc(FALSE, w.minfo->wsid_local, sizeof(int32_t) * (size_t)n));
    if (table == nullptr) {
        w.failed = true;
        return;
    }
    table[0] = 0;
    for (int k = 1; k < n; k++) {
        if (ca->u.h.idx1 == SWITCH_OP_TABLE) {
            table[k] = ca->e.minval + k - 1;
        } else {
            const unsigned char *p = reinterpret_cast<const unsigned char *>(ca->ext_attr2) + 8 * k;
            table[k] = (int32_t)(((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | p[3]);
        }
    }
    w.df_data[w.b].switch_table = table;
    w.df_data[w.b].switch_lval = (int)pv->ival;
}

bool build_values(Builder &w, int i, CattrT ca)
{
    Ccb *c = w.ccb;
    switch (Get_OPC(ca)) {
    case OPC_ILOAD: case OPC_ALOAD: case OPC_FLOAD:
        Push(c, i, ti_lvar, ca->u.h.idx1);
        return true;
    case OPC_ICONST:
        Push(c, i, ti_const, (intptr_t)(int32_t)ca->q.uraquad.reserved3.imm32);
        return true;
    case OPC_ISTORE:
        build_store(w, i, ca->u.h.idx1);
        return true;
    case OPC_IINC:
        increment(w, ca->u.h.idx1, (int16_t)ca->u.h.idx2);
        FlushStackLVAR(c, ca->u.h.idx1);
        return true;
    case OPC_IOP2: build_op2(w, i, ca); return true;
    case OPC_IOP1: build_op1(w, i, ca); return true;
    case OPC_ICMP1: {
        TosItem *v = PopSingle(c, i);
        if (v != nullptr && v->itag == ti_lvar && range_code(v) == 0)
            add(w, compare(TF_CMP_CONST, ca->u.h.idx1, 0, (int)v->ival, (int)ca->e.ext_attr));
        return true;
    }
    case OPC_ICMP2: build_icmp2(w, i, ca); return true;
    case OPC_SWITCH: build_switch(w, i, ca); return true;
    case OPC_IALOAD:
        pop_words(c, i, 2);
        Push(c, i, ti_reg, -1, element_code(ca->u.h.idx1));
        return true;
    case OPC_IGETFIELD: case OPC_IGETSTATIC: case OPC_IINVOKE: {
        const int code = known_int_result_code(w.bb, ca);
        if (Get_OPC(ca) == OPC_IGETFIELD)
            pop_words(c, i, 1);
        else if (Get_OPC(ca) == OPC_IINVOKE)
            pop_words(c, i, ca->u.h.idx2 & 0xFF);
        if (code != 0)
            Push(c, i, Get_OPC(ca) == OPC_IGETSTATIC ? ti_static : ti_field, i, code);
        else
            Push(c, i, ti_reg, -1, TF_FULL);
        return true;
    }
    case OPC_INSTANCEOF: pop_words(c, i, 1); Push(c, i, ti_reg, -1, TF_SET_BOOL); return true;
    case OPC_ARRAYLENGTH: case OPC_F2I: pop_words(c, i, 1); Push(c, i, ti_reg, -1, TF_FULL); return true;
    case OPC_LCMP: pop_words(c, i, 4); Push(c, i, ti_reg, -1, TF_SET_BYTE); return true;
    case OPC_DCMP: pop_words(c, i, 4); Push(c, i, ti_reg, -1, TF_FULL); return true;
    case OPC_FCMP: pop_words(c, i, 2); Push(c, i, ti_reg, -1, TF_FULL); return true;
    case OPC_L2I: case OPC_D2I: pop_words(c, i, 2); Push(c, i, ti_reg, -1, TF_FULL); return true;
    case OPC_LCONST: {
        const int32_t word = (int32_t)ca->q.uraquad.reserved3.imm32;
        if ((ca->attr & ATTR_LCONST_INLINE) && (word == 0 || word == -1))
            PushDoubleFromINT(c, i, ti_const, word == 0 ? 0 : 1);
        else
            PushDouble(c, i, ti_reg, -1);
        return true;
    }
    case OPC_I2L: pop_words(c, i, 1); PushDoubleFromINT(c, i, ti_reg, -1); return true;
    default:
        return false;
    }
}

void build_block(Builder &w)
{
    for (uint32_t i = 0; i < w.bb->n_code && !w.failed; i++) {
        CattrT ca = w.bb->ca_table[i];
        if (!build_values(w, (int)i, ca) && !plain_stack_effect(w.ccb, (int)i, ca))
            Empty(w.ccb);
    }
}

} // namespace

void ReallocFunc(MinfoT *minfo, DF_TYPEFLOW *this_df)
{
    const int size = this_df->func_size == 0 ? 16 : 2 * this_df->func_size;
    if (size > 0xFFFF)
        return;
    auto *func = static_cast<COMMAND *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(COMMAND) * (size_t)size));
    if (func == nullptr)
        return;
    if (this_df->func_pos > 0)
        memcpy(func, this_df->func, sizeof(COMMAND) * this_df->func_pos);
    this_df->func = func;
    this_df->func_size = (uint16_t)size;
}

namespace {

// Builds every block's command list; false when memory ran out.
bool Typeflow_Init(MinfoT *minfo, DF_TYPEFLOW *df_data, DF_INFO *df_info)
{
    df_info->tf_attr |= TF_ATTR_NO_COMMAND;
    Builder w{minfo, df_data, df_info->ccb, 0, nullptr, false};
    for_each_walked_block(minfo, df_info->ccb, [&](int b, BBattrT *bb) {
        if (w.failed)
            return;
        w.b = b;
        w.bb = bb;
        build_block(w);
        if (df_data[b].func_pos > 0)
            df_info->tf_attr &= ~TF_ATTR_NO_COMMAND;
    });
    return !w.failed;
}

// The arguments' ranges from the method's signature.
void set_method_args_type(MinfoT *minfo, localset_tf *local)
{
    const char *s = minfo->mb->member.signature;
    assert(s != nullptr && s[0] == '(');
    if (s == nullptr || s[0] != '(')
        return;
    int v = (minfo->mb->member.access & ACC_STATIC) ? 0 : 1;
    for (s++; *s != '\0' && *s != ')'; s++) {
        if (v >= minfo->nlocals)
            return;
        switch (*s) {
        case 'B': case 'C': case 'S': case 'Z':
            local[v++].in = type_range(get_sig2type(*s));
            break;
        case 'I': local[v++].in = FULL; break;
        case 'F': v++; break;
        case 'J': case 'D': v += 2; break;
        case 'L':
            while (*s != '\0' && *s != ';')
                s++;
            v++;
            break;
        case '[':
            while (s[1] == '[')
                s++;
            if (s[1] == 'L') {
                while (*s != '\0' && *s != ';')
                    s++;
            } else {
                s++;
            }
            v++;
            break;
        default:
            return;
        }
        if (*s == '\0')
            return;
    }
}

// ---------------------------------------------------------------------------------------
// Evaluating the commands

int32_t sat_add(int32_t v, int d)
{
    int64_t r = (int64_t)v + d;
    return r < INT_MIN32 ? INT_MIN32 : (r > INT_MAX32 ? INT_MAX32 : (int32_t)r);
}

// Narrowings by a compare of local x with a value in [lo, hi] (one value for a constant).
void compare_with_range(int rel, LATTICE &cond, LATTICE &fall, int32_t lo, int32_t hi)
{
    auto dec = [](int32_t v) { return (int32_t)((uint32_t)v - 1u); };
    auto inc = [](int32_t v) { return (int32_t)((uint32_t)v + 1u); };
    auto at_most = [](LATTICE &l, int32_t m) { if (m < l.max) l.max = m; };
    auto at_least = [](LATTICE &l, int32_t m) { if (m > l.min) l.min = m; };
    switch (rel) {
    case JMP_EQ:
        at_least(cond, lo);
        at_most(cond, hi);
        if (lo == hi) {
            if (fall.min == lo) fall.min = inc(fall.min);
            if (fall.max == hi) fall.max = dec(fall.max);
        }
        break;
    case JMP_NE:
        at_least(fall, lo);
        at_most(fall, hi);
        if (lo == hi) {
            if (cond.min == lo) cond.min = inc(cond.min);
            if (cond.max == hi) cond.max = dec(cond.max);
        }
        break;
    case JMP_LT: at_most(cond, dec(hi)); at_least(fall, lo); break;
    case JMP_LE: at_most(cond, hi); at_least(fall, inc(lo)); break;
    case JMP_GT: at_least(cond, inc(lo)); at_most(fall, hi); break;
    case JMP_GE: at_least(cond, lo); at_most(fall, dec(hi)); break;
    case JMP_AB:
        if (lo >= 0) {
            at_least(fall, 0);
            at_most(fall, hi);
        }
        break;
    case JMP_BL:
        if (lo >= 0) {
            at_least(cond, 0);
            at_most(cond, dec(hi));
        }
        break;
    default:
        break;
    }
}

void compare_locals(int rel, localset_tf &a, localset_tf &b)
{
    auto lower = [](int32_t &v, int32_t m) { if (m < v) v = m; };
    auto raise = [](int32_t &v, int32_t m) { if (m > v) v = m; };
    switch (rel) {
    case JMP_LT:
        lower(a.out_cond.max, sat_add(b.out_cond.max, -1));
        raise(a.out.min, b.out.min);
        raise(b.out_cond.min, sat_add(a.out_cond.min, 1));
        lower(b.out.max, a.out.max);
        break;
    case JMP_LE:
        lower(a.out_cond.max, b.out_cond.max);
        raise(a.out.min, sat_add(b.out.min, 1));
        raise(b.out_cond.min, a.out_cond.min);
        lower(b.out.max, sat_add(a.out.max, -1));
        break;
    case JMP_GT:
        raise(a.out_cond.min, sat_add(b.out_cond.min, 1));
        lower(a.out.max, b.out.max);
        lower(b.out_cond.max, sat_add(a.out_cond.max, -1));
        raise(b.out.min, a.out.min);
        break;
    case JMP_GE:
        raise(a.out_cond.min, b.out_cond.min);
        lower(a.out.max, sat_add(b.out.max, -1));
        lower(b.out_cond.max, a.out_cond.max);
        raise(b.out.min, sat_add(a.out.min, 1));
        break;
    default:
        break;
    }
}

void begin_compare(localset_tf &s, int target)
{
    s.bb_cond = target;
    s.out_cond = s.out;
}

void execute(MinfoT *minfo, localset_tf *local, const COMMAND &c)
{
    const int n = minfo->nlocals;
    auto valid = [n](int v) { return v >= 0 && v < n; };
    switch (c.cmd) {
    case TF_CMP_LOCALS: {
        const int a = c.u.s.s1, b = c.u.s.s2;
        if (!valid(a) || !valid(b))
            return;
        begin_compare(local[a], c.i1);
        begin_compare(local[b], c.i1);
        if (a != b)
            compare_locals(c.lvar, local[a], local[b]);
        return;
    }
    case TF_CMP_CONST:
    case TF_CMP_TYPE: {
        const int x = c.u.s.s1;
        if (!valid(x))
            return;
        localset_tf &s = local[x];
        begin_compare(s, c.u.s.s2);
        if (c.cmd == TF_CMP_CONST && c.offset != 0) {
            // x + offset is compared: only when the addition cannot wrap
            if (is_empty(s.out) || (int64_t)s.out.min + c.offset < INT_MIN32 ||
                (int64_t)s.out.max + c.offset > INT_MAX32)
                return;
        }
        const LATTICE r = c.cmd == TF_CMP_CONST ? LATTICE{c.i1, c.i1} : type_range(c.i1);
        compare_with_range(c.lvar, s.out_cond, s.out, r.min, r.max);
        return;
    }
    default:
        break;
    }
    if (!valid(c.lvar))
        return;
    LATTICE &out = local[c.lvar].out;
    switch (c.cmd) {
    case TF_FULL: out = FULL; break;
    case TF_NOTHING: break;
    case TF_SET_CHAR: case TF_SET_SHORT: case TF_SET_BYTE: case TF_SET_UBYTE: case TF_SET_BOOL:
        out = type_range(c.cmd);
        break;
    case TF_AND_CHAR: case TF_AND_SHORT: case TF_AND_BYTE: case TF_AND_UBYTE: case TF_AND_BOOL: {
        const LATTICE t = type_range(c.cmd);
        if (out.min < t.min) out.min = t.min;
        if (out.max > t.max) out.max = t.max;
        break;
    }
    case TF_CLAMP:
        if (!is_empty(out)) {
            out.min = clamp32(out.min, c.i1, c.u.i2);
            out.max = clamp32(out.max, c.i1, c.u.i2);
        }
        break;
    case TF_SET: out = LATTICE{c.i1, c.u.i2}; break;
    case TF_SET_MIN:
        if (!is_empty(out))
            out = (int64_t)out.min + c.u.i2 < INT_MIN32 ? FULL : LATTICE{c.i1, out.max};
        break;
    case TF_SET_MAX:
        if (!is_empty(out))
            out = (int64_t)out.max + c.u.i2 > INT_MAX32 ? FULL : LATTICE{out.min, c.i1};
        break;
    case TF_CONST: out = LATTICE{c.i1, c.i1}; break;
    case TF_ADD: out = shift_or_full(out, c.i1); break;
    case TF_COPY:
        if (valid(c.i1))
            out = local[c.i1].out;
        break;
    default:
        assert(!"a known command code");
        break;
    }
}

} // namespace

int32_t ExecuteFlowfunc(MinfoT *minfo, DF_TYPEFLOW *this_df)
{
    const int n = minfo->nlocals;
    localset_tf *local = this_df->local;
    for (int v = 0; v < n; v++) {
        local[v].out_org = local[v].out;
        local[v].out_cond_org = local[v].out_cond;
        local[v].out = local[v].in;
    }
    for (int k = 0; k < this_df->func_pos; k++)
        execute(minfo, local, this_df->func[k]);
    int32_t result = 0;
    for (int v = 0; v < n && result != 3; v++) {
        if (local[v].out != local[v].out_org)
            result |= 1;
        if (local[v].bb_cond > 0 && local[v].out_cond != local[v].out_cond_org)
            result |= 2;
    }
    return result;
}

namespace {

// The range of local v that block b passes to its successor number e.
const LATTICE &edge_range(const DF_TYPEFLOW &d, const BBattrT *bb, int e, int v, LATTICE &scratch)
{
    if (d.switch_table != nullptr && v == d.switch_lval && e > 0) {
        scratch = LATTICE{d.switch_table[e], d.switch_table[e]};
        return scratch;
    }
    // the compare's target takes the narrowing of the taken edge, wherever the successor list
    // holds it (once, when both edges lead to the same block)
    const int32_t cond = d.local[v].bb_cond;
    if (d.switch_table == nullptr && cond > 0 && bb->fwd_entry[e] == cond &&
        (e == 1 || bb->n_fwd_entry < 2 || bb->fwd_entry[1] != cond))
        return d.local[v].out_cond;
    return d.local[v].out;
}

// Passes over the blocks until nothing changes; false when the ranges still grow after
// MAX_PASSES passes. Increments inside loops open their range at once, so the ranges settle in
// a few passes; an increment in a cycle that the loop marks miss would grow by its step per
// pass.
constexpr int MAX_PASSES = 1000;

bool Typeflow_Iterate(MinfoT *minfo, DF_TYPEFLOW *df_data, DF_INFO *df_info)
{
    const int n = minfo->nlocals;
    uint32_t *worklist = df_info->worklist;
    int32_t change;
    int passes = 0;
    do {
        if (++passes > MAX_PASSES)
            return false;
        change = 0;
        for (int32_t k = 0; k < minfo->n_dfs_list; k++) {
            const int32_t b = minfo->dfs_list[k];
            assert(b >= 0 && b < minfo->n_bb);
            if (b < 0 || b >= minfo->n_bb - 1 || df_data[b].local == nullptr || !BV_IS_SET(worklist, b))
                continue;
            BV_RESET(worklist, b);
            change |= ExecuteFlowfunc(minfo, &df_data[b]);
            BBattrT *bb = minfo->bb_table[b];
            if ((bb->ext_attr & BBEXT_TRANSFER_GLUE_LAST) && !(bb->ext_attr & 0x100000u))
                continue;
            for (int e = bb->n_fwd_entry - 1; e >= 0; e--) {
                const int32_t s = bb->fwd_entry[e];
                if (s <= 0 || s >= minfo->n_bb || df_data[s].local == nullptr)
                    continue;
                if (change != 0)
                    BV_SET(worklist, s);
                LATTICE scratch;
                for (int v = 0; v < n; v++)
                    join(df_data[s].local[v].in, edge_range(df_data[b], bb, e, v, scratch));
            }
        }
    } while (change != 0);
    return true;
}

void show_in_out(MinfoT *, DF_TYPEFLOW *) {}

bool switched_off()
{
    if (disable_typeflow < 0) {
        const char *v = getenv("DISABLE_TYPEFLOW");
        disable_typeflow = v != nullptr ? atoi(v) : 0;
    }
    return disable_typeflow != 0;
}

} // namespace

} // namespace typeflow

using namespace typeflow;

int dataflow_typeflow(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if (switched_off() || minfo->n_loops <= 0 || minfo->n_jsr_entry > 0 || !(dfa_attr->dfa_attr & DFA_TYPEFLOW))
        return 0;
    if (optionsSet.debug)
        (void)queryOption("phases");
    if (minfo->maxstack == 0)
        return 1;
    const int n_bb = minfo->n_bb;
    const int64_t one_size = (int64_t)sizeof(localset_tf) * minfo->nlocals;
    const int64_t all_size = (int64_t)(n_bb - 1) * one_size;
    if (all_size > 0x80000)
        return 0;

    TosItem frame_items[64];
    TosItem *items = frame_items;
    if (minfo->maxstack > 64) {
        items = static_cast<TosItem *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(TosItem) * minfo->maxstack));
        if (items == nullptr)
            return 1;
    }
    Ccb ccb{0, items, minfo->maxstack, minfo, 0};
    DF_INFO info{};
    info.ccb = &ccb;
    info.dfa_attr = dfa_attr;
    info.worklist = static_cast<uint32_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, BV_NWORDS(n_bb) * sizeof(uint32_t)));
    auto *df_data = static_cast<DF_TYPEFLOW *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(DF_TYPEFLOW) * (size_t)n_bb));
    if (info.worklist == nullptr || df_data == nullptr)
        return 1;
    memset(df_data, 0, sizeof(DF_TYPEFLOW) * (size_t)n_bb);
    BV_CLEAR_ALL(info.worklist, n_bb);

    if (!Typeflow_Init(minfo, df_data, &info))
        return 1;
    if (info.tf_attr & TF_ATTR_NO_COMMAND)
        return 0;

    auto *room = static_cast<localset_tf *>(jit_wmem_alloc(FALSE, minfo->wsid_local, (size_t)all_size));
    if (room == nullptr && all_size > 0)
        return 1;
    localset_tf *pos = room;
    for (int b = n_bb - 2; b >= 0; b--) {
        if (Is_unreach_bbattr(minfo->bb_table[b]))
            continue;
        assert(pos + minfo->nlocals <= room + (n_bb - 1) * minfo->nlocals && "pos <= room + all_size");
        df_data[b].local = pos;
        BV_SET(info.worklist, b);
        for (int v = 0; v < minfo->nlocals; v++) {
            pos[v].in = b == 0 ? FULL : EMPTY;
            pos[v].out = FULL;
            pos[v].out_cond = FULL;
            pos[v].out_org = FULL;
            pos[v].out_cond_org = FULL;
            pos[v].bb_cond = 0;
        }
        pos += minfo->nlocals;
    }
    set_method_args_type(minfo, df_data[0].local);
    if (!Typeflow_Iterate(minfo, df_data, &info))
        return 0;
    show_in_out(minfo, df_data);
    Typeflow_Final(minfo, df_data, &info);
    if (optionsSet.debug)
        (void)querySubOptionMatch("phases", "il");
    return 0;
}
