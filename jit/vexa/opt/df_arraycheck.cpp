// Array bound-check elimination on the bytecode level. Facts are kept for arrays and indexes
// held in locals: an (index local, array local) pair with an interval of offsets [min, max] says
// that array[index + k] has been accessed on every path for every k in it, so those indexes lie
// within the array; a constant bound per array local is the largest constant known to be a
// valid index. A store into the index or the array kills its facts, an increment of the index
// shifts them; calls and field stores cannot change a local or an array's length.
//
// A per-block walk computes what each block generates and kills, a forward must-iteration
// carries the facts over the blocks, and a final walk marks every access whose index the facts
// prove (the index-tested mark). The per-block walk also marks constant indexes into new
// arrays, turns the length of a parameter array of fixed length into a constant and moves an
// array load in front of an increment it directly follows.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bv.h"
#include "jit_bcopt.h"
#include "jit_dataflow.h"
#include "jit_frontend.h"
#include "jit_options.h"
#include "jit_quad.h"
#include "jit_stack.h"

namespace arraycheck {

namespace {

int disable_arraycheck = -1;

constexpr int32_t BUDGET = 0x80000;
constexpr int32_t CONST_TOP = INT32_MAX;
constexpr uint32_t ATTR_RANGE = 0x80000000u;      // minval (e) and maxval (u2) hold a value range
constexpr uint32_t BBEXT_TRANSFER_KEEPS = 0x100000u;

typedef int8_t DF_OFFSET_TYPE;
typedef int32_t DF_CONST_TYPE;

bool fits_offset(int64_t v) { return v >= -128 && v <= 127; }

// Dense numbers of the index locals and the array locals.
struct DF_GEN_BV {
    int16_t *aindex2bv;
    int16_t *objref2bv;
    int16_t aindexnum;
    int16_t objrefnum;
    int array_local_count;
    int array_const_count;
    uint32_t *aindex_with_offset;
};

enum TositemTag { ti_none = 0, ti_reg = 1, ti_lvar = 2, ti_const = 3, ti_newarray = 4, ti_subarray = 5 };
enum TositemType { tt_single = 0, tt_double = 1 };

struct TosItem {
    TositemTag itag;
    TositemType itype;
    int ival;
    int bbidx;
    int codeidx;
    DF_OFFSET_TYPE offset;
};

struct Ccb {
    int tostop;
    TosItem *tos;
    int tosmax;
    MinfoT *minfo;
    int cur_bbidx;
};

struct localset {
    BitVec gen;
    BitVec kill;
    BitVec in;
    BitVec out;
};

struct constset {
    DF_CONST_TYPE gen;
    DF_CONST_TYPE in;
    DF_CONST_TYPE out;
    bool_t kill;
};

struct DF_ARRAY_CHECK {
    localset *local;
    DF_OFFSET_TYPE *gen_min_off, *gen_max_off;
    DF_OFFSET_TYPE *in_min_off, *in_max_off;
    DF_OFFSET_TYPE *out_min_off, *out_max_off;
    DF_OFFSET_TYPE *index_chg_val;
    constset *iconst;
};

// ---------------------------------------------------------------------------------------
// Stack helpers

void forget(Ccb *ccb) { ccb->tostop = 0; }

void PushSingleWithOffset(Ccb *ccb, int idx, TositemTag itag, int ival, int offset = 0)
{
    assert(ccb->tostop <= ccb->tosmax);
    if (ccb->tostop >= ccb->tosmax) {
        forget(ccb);
        return;
    }
    ccb->tos[ccb->tostop++] = TosItem{itag, tt_single, ival, ccb->cur_bbidx, idx, (DF_OFFSET_TYPE)offset};
}

void push_unknown(Ccb *ccb, int idx) { PushSingleWithOffset(ccb, idx, ti_reg, -1); }

void PushDouble(Ccb *ccb, int, TositemTag itag, int ival)
{
    assert(ccb->tostop <= ccb->tosmax);
    if (ccb->tostop >= ccb->tosmax - 1) {
        forget(ccb);
        return;
    }
    ccb->tos[ccb->tostop++] = TosItem{itag, tt_double, ival, -1, -1, 0};
    ccb->tos[ccb->tostop++] = TosItem{itag, tt_double, 0, -1, -1, 0};
}

void push_unknown_double(Ccb *ccb, int idx) { PushDouble(ccb, idx, ti_reg, -1); }

// The popped item, or null (an empty stack, or a two-word item, which empties the stack).
const TosItem *PopSingle(Ccb *ccb)
{
    assert(ccb->tostop <= ccb->tosmax);
    if (ccb->tostop <= 0)
        return nullptr;
    const TosItem *t = &ccb->tos[--ccb->tostop];
    if (t->itype == tt_double) {
        forget(ccb);
        return nullptr;
    }
    return t;
}

const TosItem *PopDouble(Ccb *ccb)
{
    assert(ccb->tostop <= ccb->tosmax);
    if (ccb->tostop <= 1) {
        forget(ccb);
        return nullptr;
    }
    ccb->tostop -= 2;
    return &ccb->tos[ccb->tostop];
}

void PopN(Ccb *ccb, int n) { ccb->tostop = ccb->tostop > n ? ccb->tostop - n : 0; }

void shuffle(Ccb *ccb, int copies, int depth, int min_before, int room)
{
    assert(ccb->tostop <= ccb->tosmax);
    const int ts = ccb->tostop;
    if (!(ts > min_before && ts < ccb->tosmax - room)) {
        forget(ccb);
        return;
    }
    TosItem *t = ccb->tos;
    for (int k = ts - 1; k >= ts - depth; k--)
        t[k + copies] = t[k];
    for (int k = 0; k < copies; k++)
        t[ts - depth + k] = t[ts + k];
    ccb->tostop = ts + copies;
}

void Swap(Ccb *ccb)
{
    if (ccb->tostop < 2) {
        forget(ccb);
        return;
    }
    TosItem x = ccb->tos[ccb->tostop - 1];
    ccb->tos[ccb->tostop - 1] = ccb->tos[ccb->tostop - 2];
    ccb->tos[ccb->tostop - 2] = x;
}

// Adds d to the offset of every item that holds local j plus an offset; an item whose offset
// leaves the byte range becomes unknown.
void ModifyTosLvarOffset(Ccb *ccb, int j, int d)
{
    for (int k = 0; k < ccb->tostop; k++) {
        TosItem &t = ccb->tos[k];
        if (t.itag != ti_lvar || t.ival != j)
            continue;
        const int v = t.offset + d;
        if (fits_offset(v)) {
            t.offset = (DF_OFFSET_TYPE)v;
        } else {
            t.itag = ti_reg;
            t.ival = -1;
        }
    }
}

// The items that still name a local describe its value before a store.
void forget_local(Ccb *ccb, int local)
{
    for (int k = 0; k < ccb->tostop; k++) {
        TosItem &t = ccb->tos[k];
        if (t.itag == ti_lvar && t.ival == local) {
            t.itag = ti_reg;
            t.ival = -1;
        }
    }
}

// ---------------------------------------------------------------------------------------
// The walks

struct Walk {
    MinfoT *minfo;
    DF_ARRAY_CHECK *df;
    DF_GEN_BV *g;
    Ccb *ccb;
    bool final;          // the final walk: the `in` state, updated in place, and the marks
    bool sets;           // facts are kept (not in the form for more than 64 arrays)
    const int32_t *fixed_length;   // per parameter word: the specialised length, -1 when none
    int b;
    BBattrT *bb;
    DF_ARRAY_CHECK *d;
    bool found_fact;
    bool marked;
};

int pair(const Walk &w, int j, int k) { return j * w.g->objrefnum + k; }
int index_number(const Walk &w, int local) { return local >= 0 && local < w.minfo->nlocals ? w.g->aindex2bv[local] : -1; }
int array_number(const Walk &w, int local) { return local >= 0 && local < w.minfo->nlocals ? w.g->objref2bv[local] : -1; }

BitVec &fact_set(Walk &w, int j) { return w.final ? w.d->local[j].in : w.d->local[j].gen; }
DF_OFFSET_TYPE &fact_min(Walk &w, int j, int k) { return (w.final ? w.d->in_min_off : w.d->gen_min_off)[pair(w, j, k)]; }
DF_OFFSET_TYPE &fact_max(Walk &w, int j, int k) { return (w.final ? w.d->in_max_off : w.d->gen_max_off)[pair(w, j, k)]; }
DF_CONST_TYPE &bound(Walk &w, int k) { return w.final ? w.d->iconst[k].in : w.d->iconst[k].gen; }

void raise_bound(Walk &w, int k, int32_t c)
{
    if (bound(w, k) < c)
        bound(w, k) = c;
}

void mark(Walk &w, int i)
{
    _Set_Array_Index_Tested(&w.bb->ca_table[i]);
    w.marked = true;
}

// The value range type flow left on the instruction that produced an index item.
bool producer_range(const Walk &w, const TosItem &t, int32_t *lo, int32_t *hi)
{
    if (t.bbidx <= 0 || t.bbidx >= w.minfo->n_bb || t.codeidx < 0)
        return false;
    const BBattrT *pb = w.minfo->bb_table[t.bbidx];
    if ((uint32_t)t.codeidx >= pb->n_code)
        return false;
    const CattrT p = pb->ca_table[t.codeidx];
    if (Get_OPC(p) != OPC_ILOAD && Get_OPC(p) != OPC_IOP2)
        return false;
    *lo = INT32_MIN;
    *hi = INT32_MAX;
    if (p->attr & ATTR_RANGE) {
        *lo = p->e.minval;
        *hi = p->u2.maxval;
    }
    return true;
}

// An access with index local j (plus o) into array local k.
void local_index_access(Walk &w, int i, int k, int j, int o, const TosItem &index)
{
    BitVec &s = fact_set(w, j);
    DF_OFFSET_TYPE &mn = fact_min(w, j, k), &mx = fact_max(w, j, k);
    bool tested = false;
    if (!w.final && o != 0)
        BV_SET(w.g->aindex_with_offset, j);
    if (!(s.b & ABIT_llshr[k])) {
        s.b |= ABIT_llshr[k];
        mn = mx = (DF_OFFSET_TYPE)o;
        raise_bound(w, k, 0);
    } else if (w.final && mn <= o && o <= mx) {
        mark(w, i);
        tested = true;
    } else {
        if (o < mn)
            mn = (DF_OFFSET_TYPE)o;
        if (o > mx)
            mx = (DF_OFFSET_TYPE)o;
        raise_bound(w, k, mx - mn);
    }
    int32_t lo, hi;
    const bool ranged = producer_range(w, index, &lo, &hi);
    if (!w.final) {
        if (ranged && lo >= 0 && hi < INT32_MAX)
            w.g->array_const_count++;
        w.g->array_local_count++;
        w.found_fact = true;
        return;
    }
    if (!tested && w.g->array_const_count > 0 && ranged && lo >= 0 && hi >= 0) {
        if (hi <= bound(w, k))
            mark(w, i);
        else
            raise_bound(w, k, lo);
    }
}

void access(Walk &w, int i, const TosItem *index, const TosItem *array)
{
    if (array == nullptr)
        return;
    if (array->itag == ti_newarray) {
        if (!w.final && index != nullptr && index->itag == ti_const && index->ival >= 0 && index->ival < array->ival)
            mark(w, i);
        return;
    }
    if (!w.sets || array->itag != ti_lvar)
        return;
    const int k = array_number(w, array->ival);
    assert(k >= 0 && "an array local the null-check pass saw");
    if (k < 0)
        return;
    if (index != nullptr && index->itag == ti_const) {
        const int32_t c = index->ival;
        if (!w.final) {
            raise_bound(w, k, c);
            w.g->array_const_count++;
            w.found_fact = true;
        } else if (bound(w, k) < c) {
            bound(w, k) = c;
        } else if (c >= 0) {
            mark(w, i);
        }
        return;
    }
    const int j = index != nullptr && index->itag == ti_lvar ? index_number(w, index->ival) : -1;
    if (j >= 0)
        local_index_access(w, i, k, j, index->offset, *index);
    else
        raise_bound(w, k, 0);
}

// A store into a local: an index local loses its facts, an array local its facts and bound
// (a slot may serve as both in different parts of a method).
void store_local(Walk &w, int local, const TosItem *value)
{
    forget_local(w.ccb, local);
    if (!w.sets)
        return;
    const int j = index_number(w, local);
    if (j >= 0) {
        if (w.final) {
            w.d->local[j].in.b = 0;
        } else {
            w.d->local[j].gen.b = 0;
            w.d->local[j].kill.b = ~0ull;
        }
    }
    const int k = array_number(w, local);
    if (k < 0)
        return;
    for (int jj = 0; jj < w.g->aindexnum; jj++) {
        fact_set(w, jj).b &= ~ABIT_llshr[k];
        if (!w.final)
            w.d->local[jj].kill.b |= ABIT_llshr[k];
    }
    bound(w, k) = -1;
    if (!w.final)
        w.d->iconst[k].kill = TRUE;
    if (value != nullptr && value->itag == ti_newarray)
        raise_bound(w, k, value->ival - 1);
}

// Shifts [mn, mx] down by c; false when it leaves the byte range altogether (an end that
// leaves it alone is cut back: the interval then claims less).
bool shift_interval(DF_OFFSET_TYPE &mn, DF_OFFSET_TYPE &mx, int c)
{
    const int lo = mn - c, hi = mx - c;
    if (hi < -128 || lo > 127)
        return false;
    mn = (DF_OFFSET_TYPE)(lo < -128 ? -128 : lo);
    mx = (DF_OFFSET_TYPE)(hi > 127 ? 127 : hi);
    return true;
}

void increment(Walk &w, int i, int local, int c)
{
    const int j = w.sets ? index_number(w, local) : -1;
    if (j < 0) {
        ModifyTosLvarOffset(w.ccb, local, -c);
        return;
    }
    const int sum = w.final ? 0 : w.d->index_chg_val[j] + c;
    if (!fits_offset(c) || !fits_offset(sum)) {
        // a step the byte offsets cannot follow: the index is as good as stored
        store_local(w, local, nullptr);
        if (!w.final)
            BV_SET(w.g->aindex_with_offset, j);
        return;
    }
    (void)i;
    ModifyTosLvarOffset(w.ccb, local, -c);
    if (c == 0)
        return;
    BitVec &s = fact_set(w, j);
    for (int k = 0; k < w.g->objrefnum; k++) {
        if (!(s.b & ABIT_llshr[k]))
            continue;
        if (!shift_interval(fact_min(w, j, k), fact_max(w, j, k), c))
            s.b &= ~ABIT_llshr[k];
    }
    if (!w.final) {
        w.d->index_chg_val[j] = (DF_OFFSET_TYPE)sum;
        // every increment is followed with offsets from here on, also for facts that enter
        // the block from elsewhere
        BV_SET(w.g->aindex_with_offset, j);
    }
}

// The length of a parameter array that the compile request fixes becomes a constant.
void rewrite_array_length(Walk &w, int i, int32_t length)
{
    CattrT ca = w.bb->ca_table[i];
    fill_nop_in_bb(w.bb, i, i);
    ca->attr = OPC_ICONST;
    ca->e.ext_attr = 0;
    ca->ext_attr2 = 0;
    ca->u.index = 0;
    ca->u2.maxval = 0;
    ca->q.uraquad.reserved9 = 0;
    ca->info_offset = 0;
    ca->q.uraquad.reserved3.imm32 = (uint32_t)length;
    ca->q.uraquad.reserved2 |= TAG_OPC2_IMM_OPERAND;
}

bool is_array_load(uint32_t opc)
{
    return opc == OPC_IALOAD || opc == OPC_LALOAD || opc == OPC_FALOAD || opc == OPC_DALOAD || opc == OPC_AALOAD;
}

// Instructions with a meaning for the facts; false for the others.
bool fact_step(Walk &w, int i, CattrT ca)
{
    Ccb *c = w.ccb;
    switch (Get_OPC(ca)) {
    case OPC_ILOAD: case OPC_ALOAD: PushSingleWithOffset(c, i, ti_lvar, ca->u.h.idx1); return true;
    case OPC_ICONST: case OPC_ACONST:
        PushSingleWithOffset(c, i, ti_const, (int32_t)ca->q.uraquad.reserved3.imm32);
        return true;
    case OPC_NEWARRAY: case OPC_ANEWARRAY: {
        const TosItem *n = PopSingle(c);
        if (n != nullptr && n->itag == ti_const)
            PushSingleWithOffset(c, i, ti_newarray, n->ival);
        else
            push_unknown(c, i);
        return true;
    }
    case OPC_ARRAYLENGTH: {
        const TosItem *a = PopSingle(c);
        const int p = a != nullptr && a->itag == ti_lvar ? a->ival : -1;
        // the constant takes the length's place only together with the load of the array
        // directly before it, which would otherwise stay on the stack
        const bool load_before = p >= 0 && i > 0 && a->bbidx == w.b && a->codeidx == i - 1 &&
                                 Get_OPC(w.bb->ca_table[i - 1]) == OPC_ALOAD && w.bb->ca_table[i - 1]->u.h.idx1 == p;
        if (!w.final && w.fixed_length != nullptr && load_before && p < (int)w.minfo->mb->args_size &&
            w.fixed_length[p] >= 0) {
            const int32_t len = w.fixed_length[p];
            Delete_Load(w.minfo, w.b, i - 1, TRUE);
            rewrite_array_length(w, i, len);
            PushSingleWithOffset(c, i, ti_const, len);
        } else {
            push_unknown(c, i);
        }
        return true;
    }
    case OPC_IOP2: {
        const TosItem *r = PopSingle(c);
        const TosItem rv = r != nullptr ? *r : TosItem{};
        const TosItem *l = r != nullptr ? PopSingle(c) : nullptr;
        const int op = ca->u.h.idx1;
        if (l != nullptr) {
            int64_t off = 0;
            int local = -1;
            if (op == OPB_ADD && l->itag == ti_lvar && rv.itag == ti_const) {
                local = l->ival;
                off = (int64_t)l->offset + rv.ival;
            } else if (op == OPB_ADD && l->itag == ti_const && rv.itag == ti_lvar) {
                local = rv.ival;
                off = (int64_t)rv.offset + l->ival;
            } else if (op == OPB_SUB && l->itag == ti_lvar && rv.itag == ti_const) {
                local = l->ival;
                off = (int64_t)l->offset - rv.ival;
            }
            if (local >= 0 && fits_offset(off)) {
                PushSingleWithOffset(c, i, ti_lvar, local, (int)off);
                return true;
            }
        }
        push_unknown(c, i);
        return true;
    }
    case OPC_IINC: increment(w, i, ca->u.h.idx1, (int16_t)ca->u.h.idx2); return true;
    case OPC_ISTORE: {
        const TosItem *v = PopSingle(c);
        store_local(w, ca->u.h.idx1, v);
        return true;
    }
    case OPC_XSTORE: store_local(w, ca->u.h.idx1, nullptr); return true;
    case OPC_ASTORE: {
        const TosItem *v = PopSingle(c);
        const TosItem value = v != nullptr ? *v : TosItem{};
        store_local(w, ca->u.h.idx1, v != nullptr ? &value : nullptr);
        return true;
    }
    case OPC_IALOAD: case OPC_FALOAD: case OPC_AALOAD: case OPC_LALOAD: case OPC_DALOAD: {
        const TosItem *ix = PopSingle(c);
        const TosItem index = ix != nullptr ? *ix : TosItem{};
        const TosItem *ar = PopSingle(c);
        access(w, i, ix != nullptr ? &index : nullptr, ar);
        if (Get_OPC(ca) == OPC_LALOAD || Get_OPC(ca) == OPC_DALOAD)
            push_unknown_double(c, i);
        else
            push_unknown(c, i);
        return true;
    }
    case OPC_IASTORE: case OPC_FASTORE: case OPC_AASTORE: case OPC_LASTORE: case OPC_DASTORE: {
        if (Get_OPC(ca) == OPC_LASTORE || Get_OPC(ca) == OPC_DASTORE)
            PopDouble(c);
        else
            PopSingle(c);
        const TosItem *ix = PopSingle(c);
        const TosItem index = ix != nullptr ? *ix : TosItem{};
        const TosItem *ar = PopSingle(c);
        access(w, i, ix != nullptr ? &index : nullptr, ar);
        return true;
    }
    default:
        return false;
    }
}

// The plain stack effect of every other instruction; false for one this level never holds.
bool plain_step(Ccb *c, int i, CattrT ca)
{
    switch (Get_OPC(ca)) {
    case OPC_FLOAD: case OPC_FCONST: case OPC_NEW: case OPC_IGETSTATIC: case OPC_FGETSTATIC: case OPC_AGETSTATIC:
    case OPC_SCONST: case OPC_ELOAD: case OPC_EALOAD:
        push_unknown(c, i);
        return true;
    case OPC_LLOAD: case OPC_LCONST: case OPC_DLOAD: case OPC_DCONST: case OPC_LGETSTATIC: case OPC_DGETSTATIC:
        push_unknown_double(c, i);
        return true;
    case OPC_ICMP1: case OPC_LSHIFT: case OPC_FSTORE: case OPC_ACMP1: case OPC_SWITCH: case OPC_MONITOR:
    case OPC_IPUTSTATIC: case OPC_FPUTSTATIC: case OPC_APUTSTATIC: case OPC_POP: case OPC_ESTORE: case OPC_EASTORE:
        PopN(c, 1);
        return true;
    case OPC_LSTORE: case OPC_LOP2: case OPC_DSTORE: case OPC_DOP2: case OPC_LPUTSTATIC: case OPC_DPUTSTATIC:
    case OPC_POP2:
        PopDouble(c);
        return true;
    case OPC_ICMP2: case OPC_ACMP2: case OPC_IPUTFIELD: case OPC_FPUTFIELD: case OPC_APUTFIELD:
        PopN(c, 2);
        return true;
    case OPC_IOP1: case OPC_FOP1: case OPC_CHECKCAST: case OPC_INSTANCEOF: case OPC_IGETFIELD: case OPC_FGETFIELD:
    case OPC_AGETFIELD: case OPC_I2F: case OPC_F2I: case OPC_LDCTABLE:
        PopN(c, 1);
        push_unknown(c, i);
        return true;
    case OPC_FOP2: case OPC_FCMP: case OPC_ELEMENT_ADDRESS:
        PopN(c, 2);
        push_unknown(c, i);
        return true;
    case OPC_LGETFIELD: case OPC_DGETFIELD: case OPC_I2L: case OPC_I2D: case OPC_F2L: case OPC_F2D:
        PopN(c, 1);
        push_unknown_double(c, i);
        return true;
    case OPC_L2I: case OPC_L2F: case OPC_D2I: case OPC_D2F:
        PopDouble(c);
        push_unknown(c, i);
        return true;
    case OPC_LPUTFIELD: case OPC_DPUTFIELD:
        PopDouble(c);
        PopN(c, 1);
        return true;
    case OPC_LCMP: case OPC_DCMP:
        PopDouble(c);
        PopDouble(c);
        push_unknown(c, i);
        return true;
    case OPC_ICMOVE_A: case OPC_ACMOVE_A: case OPC_ACMOVE_I: case OPC_ICMOVE_I: case OPC_FCMOVE_I:
        PopN(c, 4);
        push_unknown(c, i);
        return true;
    case OPC_LCMOVE_I: case OPC_DCMOVE_I:
        PopDouble(c);
        PopDouble(c);
        PopN(c, 2);
        push_unknown_double(c, i);
        return true;
    case OPC_MULTIANEWARRAY: PopN(c, ca->u.h.idx2); push_unknown(c, i); return true;
    case OPC_POPN: PopN(c, ca->u.h.idx1); return true;
    case OPC_VINVOKE: case OPC_ANYINVOKE: PopN(c, ca->u.h.idx2 & 0xFF); return true;
    case OPC_IINVOKE: case OPC_FINVOKE: case OPC_AINVOKE:
        PopN(c, ca->u.h.idx2 & 0xFF);
        push_unknown(c, i);
        return true;
    case OPC_LINVOKE: case OPC_DINVOKE:
        PopN(c, ca->u.h.idx2 & 0xFF);
        push_unknown_double(c, i);
        return true;
    case OPC_LOP1: case OPC_DOP1: case OPC_L2D: case OPC_D2L: case OPC_GOTO: case OPC_CHA_PATCH:
    case OPC_SYNCENTER: case OPC_SYNCEXIT:
        return true;
    case OPC_IRETURN: case OPC_LRETURN: case OPC_FRETURN: case OPC_DRETURN: case OPC_ARETURN: case OPC_ATHROW:
        forget(c);
        return true;
    case OPC_DUP: shuffle(c, 1, 1, 0, 0); return true;
    case OPC_DUP_X1: shuffle(c, 1, 2, 1, 0); return true;
    case OPC_DUP_X2: shuffle(c, 1, 3, 2, 0); return true;
    case OPC_DUP2: shuffle(c, 2, 2, 1, 1); return true;
    case OPC_DUP2_X1: shuffle(c, 2, 3, 2, 1); return true;
    case OPC_DUP2_X2: shuffle(c, 2, 4, 3, 1); return true;
    case OPC_SWAP: Swap(c); return true;
    case OPC_OTHER:
        switch (Get_OTHERS_OP(ca)) {
        case 1: case 2: forget(c); return true;
        case 3: case 4: case 5: return true;
        default: assert(!"a known no-operation kind"); forget(c); return true;
        }
    default:
        return false;
    }
}

void walk_block(Walk &w)
{
    BBattrT *bb = w.bb;
    for (uint32_t i = 0; i < bb->n_code; i++) {
        CattrT ca = bb->ca_table[i];
        if (i > 0 && is_array_load(Get_OPC(ca)) && Get_OPC(bb->ca_table[i - 1]) == OPC_IINC && !Is_intry_bbattr(bb)) {
            // the load goes in front of the increment, which has been walked already
            bb->ca_table[i] = bb->ca_table[i - 1];
            bb->ca_table[i - 1] = ca;
            fact_step(w, (int)i - 1, ca);
            continue;
        }
        if (fact_step(w, (int)i, ca) || plain_step(w.ccb, (int)i, ca))
            continue;
        fprintf(stderr, "%d\n", (int)Get_OPC(ca));
        forget(w.ccb);
    }
}

// The walks: the blocks in depth-first order, each with the stack of the block before it when
// that is its only predecessor.
template <typename F>
void for_each_block(MinfoT *minfo, Ccb *ccb, F f)
{
    forget(ccb);
    for_each_simulated_block(minfo, [&](int32_t b, BBattrT *bb, bool keep) {
        if (!keep)
            forget(ccb);
        ccb->cur_bbidx = b;
        f(b, bb);
    });
}

// ---------------------------------------------------------------------------------------
// Specialised parameters

// The entries of the compile request that fix the length of a parameter array.
template <typename F>
void for_each_fixed_length(MinfoT *minfo, F f)
{
    if (minfo->_crinfo == nullptr)
        return;
    for (specinfoT *s = minfo->_crinfo->_spec_info; s != nullptr; s = s->_next) {
        if (s->_location_type != LOC_param || (s->_spec_attr & SPEC_ATTR_UNUSED) || !(s->_spec_type & SPEC_arraylength))
            continue;
        const int p = s->_location_data._param_index;
        assert(p >= 0 && p < (int)minfo->mb->args_size);
        if (p < 0 || p >= (int)minfo->mb->args_size)
            continue;
        f(p, s->_spec_data._i);
    }
}

int32_t *fixed_lengths(MinfoT *minfo)
{
    const int n = minfo->mb->args_size;
    int32_t *t = nullptr;
    for_each_fixed_length(minfo, [&](int p, int32_t len) {
        if (minfo->_updated_args == nullptr || BV_IS_SET(minfo->_updated_args, p))
            return;
        if (t == nullptr) {
            t = static_cast<int32_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(int32_t) * (size_t)n));
            if (t == nullptr)
                return;
            for (int k = 0; k < n; k++)
                t[k] = -1;
        }
        t[p] = len;
    });
    return t;
}

// The entry block knows the fixed lengths as bounds (gen in the per-block walk, in later).
void seed_fixed_lengths(MinfoT *minfo, DF_ARRAY_CHECK *df, DF_GEN_BV *g, bool final)
{
    BBattrT *entry = minfo->bb_table[0];
    if (entry->n_fwd_entry < 1)
        return;
    DF_ARRAY_CHECK &d = df[entry->fwd_entry[0]];
    if (d.iconst == nullptr)
        return;
    for_each_fixed_length(minfo, [&](int p, int32_t len) {
        if (p >= minfo->nlocals || g->objref2bv[p] < 0)
            return;
        DF_CONST_TYPE &v = final ? d.iconst[g->objref2bv[p]].in : d.iconst[g->objref2bv[p]].gen;
        if (v < len - 1)
            v = len - 1;
    });
}

// ---------------------------------------------------------------------------------------
// Layout

int32_t round8(int32_t v) { return (v + 7) & ~7; }

bool has_data(MinfoT *minfo, int b)
{
    return b > 0 && b < minfo->n_bb - 1 && !Is_unreach_bbattr(minfo->bb_table[b]);
}

bool alloc_blocks(MinfoT *minfo, DF_ARRAY_CHECK *df, DF_GEN_BV *g, int32_t active_bbnum, bool vector_form)
{
    const int32_t ni = g->aindexnum, no = g->objrefnum;
    int64_t per_block = 32LL * ni + 16LL * no + 7LL * round8(ni * no);
    if (vector_form)
        per_block += (int64_t)ni * 4 * BV_NWORDS(no) * 4;
    if (per_block * active_bbnum > BUDGET)
        return false;
    if (vector_form)
        return true;   // the per-block walk of this form keeps no facts
    int32_t blocks = 0;
    for (int b = 0; b < minfo->n_bb; b++)
        blocks += has_data(minfo, b) ? 1 : 0;
    if (blocks < active_bbnum)
        blocks = active_bbnum;
    auto *room = static_cast<char *>(jit_wmem_alloc(FALSE, minfo->wsid_local, (size_t)(per_block * blocks) + 8));
    if (room == nullptr)
        return false;
    const int32_t offs = round8(ni * no);
    for (int b = 0; b < minfo->n_bb; b++) {
        if (!has_data(minfo, b))
            continue;
        DF_ARRAY_CHECK &d = df[b];
        d.local = reinterpret_cast<localset *>(room);
        room += sizeof(localset) * ni;
        DF_OFFSET_TYPE **arrays[] = {&d.gen_min_off, &d.gen_max_off, &d.in_min_off, &d.in_max_off,
                                     &d.out_min_off, &d.out_max_off, &d.index_chg_val};
        for (DF_OFFSET_TYPE **a : arrays) {
            *a = reinterpret_cast<DF_OFFSET_TYPE *>(room);
            memset(room, 0, (size_t)offs);
            room += offs;
        }
        d.iconst = reinterpret_cast<constset *>(room);
        room += sizeof(constset) * no;
        for (int j = 0; j < ni; j++)
            d.local[j] = localset{};
        for (int k = 0; k < no; k++)
            d.iconst[k] = constset{-1, 0, 0, FALSE};
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// The iteration

bool join_local(MinfoT *minfo, DF_ARRAY_CHECK *df, DF_GEN_BV *g, int b, bool idx_kill)
{
    DF_ARRAY_CHECK &d = df[b];
    BBattrT *bb = minfo->bb_table[b];
    const int no = g->objrefnum;
    bool changed = false;
    const bool passes = !((bb->ext_attr & BBEXT_TRANSFER_GLUE_LAST) && !(bb->ext_attr & BBEXT_TRANSFER_KEEPS));
    for (int j = 0; j < g->aindexnum; j++) {
        localset &s = d.local[j];
        const int chg = d.index_chg_val[j];
        const bool offsets = BV_IS_SET(g->aindex_with_offset, j);
        const uint64_t old_out = s.out.b;
        DF_OFFSET_TYPE *omin = d.out_min_off + j * no, *omax = d.out_max_off + j * no;
        const DF_OFFSET_TYPE *imin = d.in_min_off + j * no, *imax = d.in_max_off + j * no;
        const DF_OFFSET_TYPE *gmin = d.gen_min_off + j * no, *gmax = d.gen_max_off + j * no;
        DF_OFFSET_TYPE save_min[64], save_max[64];
        memcpy(save_min, omin, (size_t)no);
        memcpy(save_max, omax, (size_t)no);
        const bool transparent = s.gen.b == 0 && s.kill.b == 0;
        if (transparent && !idx_kill && chg != 0) {
            s.out.b = 0;
        } else {
            const uint64_t passed = transparent ? s.in.b : s.in.b & ~s.kill.b;
            s.out.b = transparent ? s.in.b : s.gen.b | passed;
            if (offsets) {
                for (int k = 0; k < no; k++) {
                    const bool gk = (s.gen.b & ABIT_llshr[k]) != 0, pk = (passed & ABIT_llshr[k]) != 0;
                    DF_OFFSET_TYPE pmin = imin[k], pmax = imax[k];
                    const bool pok = pk && (chg == 0 || shift_interval(pmin, pmax, chg));
                    if (gk && pok) {
                        omin[k] = gmin[k] < pmin ? gmin[k] : pmin;
                        omax[k] = gmax[k] > pmax ? gmax[k] : pmax;
                    } else if (gk) {
                        omin[k] = gmin[k];
                        omax[k] = gmax[k];
                    } else if (pok) {
                        omin[k] = pmin;
                        omax[k] = pmax;
                    } else if (pk) {
                        s.out.b &= ~ABIT_llshr[k];   // shifted out of reach
                    }
                }
            }
        }
        if (s.out.b != old_out || memcmp(save_min, omin, (size_t)no) != 0 || memcmp(save_max, omax, (size_t)no) != 0)
            changed = true;
        if (!passes)
            continue;
        for (int e = 0; e < bb->n_fwd_entry; e++) {
            DF_ARRAY_CHECK &sd = df[bb->fwd_entry[e]];
            if (sd.local == nullptr)
                continue;
            localset &ss = sd.local[j];
            ss.in.b &= s.out.b;
            if (!offsets)
                continue;
            for (int k = 0; k < no; k++) {
                if (!(ss.in.b & ABIT_llshr[k]))
                    continue;
                DF_OFFSET_TYPE &mn = sd.in_min_off[j * no + k], &mx = sd.in_max_off[j * no + k];
                if (omin[k] > mn)
                    mn = omin[k];
                if (omax[k] < mx)
                    mx = omax[k];
            }
        }
    }
    return changed;
}

bool join_const(MinfoT *minfo, DF_ARRAY_CHECK *df, DF_GEN_BV *g, int b)
{
    DF_ARRAY_CHECK &d = df[b];
    BBattrT *bb = minfo->bb_table[b];
    bool changed = false;
    for (int k = 0; k < g->objrefnum; k++) {
        constset &c = d.iconst[k];
        const DF_CONST_TYPE base = c.kill ? -1 : c.in;
        const DF_CONST_TYPE out = c.gen > base ? c.gen : base;
        if (out != c.out) {
            c.out = out;
            changed = true;
        }
        for (int e = 0; e < bb->n_fwd_entry; e++) {
            DF_ARRAY_CHECK &sd = df[bb->fwd_entry[e]];
            if (sd.iconst != nullptr && out < sd.iconst[k].in)
                sd.iconst[k].in = out;
        }
    }
    return changed;
}

void iterate(MinfoT *minfo, DF_ARRAY_CHECK *df, DF_GEN_BV *g)
{
    const int ni = g->aindexnum, no = g->objrefnum;
    const uint64_t all = no >= 64 ? ~0ull : ~(~0ull >> no);
    for (int b = 2; b < minfo->n_bb - 1; b++) {
        DF_ARRAY_CHECK &d = df[b];
        if (d.local == nullptr)
            continue;
        for (int j = 0; j < ni; j++)
            d.local[j].in.b = all;
        memset(d.in_min_off, -128, (size_t)(ni * no));
        memset(d.in_max_off, 127, (size_t)(ni * no));
        for (int k = 0; k < no; k++)
            d.iconst[k].in = CONST_TOP;
    }
    const BBattrT *entry = minfo->bb_table[0];
    for (int e = 0; e < entry->n_fwd_entry; e++) {
        DF_ARRAY_CHECK &d = df[entry->fwd_entry[e]];
        assert(d.local != nullptr || ni == 0);
        if (d.local == nullptr)
            continue;
        for (int j = 0; j < ni; j++)
            d.local[j].in.b = 0;
        for (int k = 0; k < no; k++)
            d.iconst[k].in = -1;
    }
    const bool idx_kill = queryOption("NARRAYCHECK_IDX_KILL");
    bool changed;
    do {
        changed = false;
        for (int32_t k = 0; k < minfo->n_dfs_list; k++) {
            const int32_t b = minfo->dfs_list[k];
            if (b <= 0 || b >= minfo->n_bb - 1 || df[b].local == nullptr)
                continue;
            if (g->array_local_count > 0 && join_local(minfo, df, g, b, idx_kill))
                changed = true;
            if (g->array_const_count > 0 && join_const(minfo, df, g, b))
                changed = true;
        }
    } while (changed);
}

// ---------------------------------------------------------------------------------------
// Entry

bool switched_off()
{
    if (disable_arraycheck < 0) {
        const char *v = getenv("DISABLE_ARRAYCHECK");
        disable_arraycheck = v != nullptr ? atoi(v) : 0;
    }
    return disable_arraycheck != 0;
}

bool number_locals(MinfoT *minfo, DFA_ATTR_TYPE *dfa, DF_GEN_BV *g)
{
    const int n = minfo->nlocals;
    auto *nums = static_cast<int16_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(int16_t) * 2 * (size_t)n));
    if (nums == nullptr)
        return false;
    for (int k = 0; k < 2 * n; k++)
        nums[k] = -1;
    g->aindex2bv = nums;
    g->objref2bv = nums + n;
    for (int l = 0; l < n; l++) {
        if (BV_IS_SET(dfa->arrayinfo.aindex, l))
            g->aindex2bv[l] = g->aindexnum++;
        if (BV_IS_SET(dfa->arrayinfo.objref, l))
            g->objref2bv[l] = g->objrefnum++;
    }
    if (g->aindexnum > 0) {
        const size_t bytes = BV_NWORDS(g->aindexnum) * sizeof(uint32_t);
        g->aindex_with_offset = static_cast<uint32_t *>(jit_wmem_alloc(FALSE, minfo->wsid_local, bytes));
        if (g->aindex_with_offset == nullptr)
            return false;
        memset(g->aindex_with_offset, 0, bytes);
    }
    return true;
}

} // namespace

} // namespace arraycheck

using namespace arraycheck;

int dataflow_arraycheck(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    if (switched_off())
        return 0;
    if ((dfa_attr->dfa_attr & (DFA_ARRAYCHECK | DFA_ARRAYINFO_BUILT)) != (DFA_ARRAYCHECK | DFA_ARRAYINFO_BUILT))
        return 0;
    if (minfo->n_jsr_entry > 0 || minfo->maxstack == 0)
        return 0;
    TosItem frame[64];
    Ccb ccb{0, frame, minfo->maxstack, minfo, 0};
    if (minfo->maxstack > 64) {
        ccb.tos = static_cast<TosItem *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(TosItem) * minfo->maxstack));
        if (ccb.tos == nullptr)
            return 1;
    }
    auto *df = static_cast<DF_ARRAY_CHECK *>(jit_wmem_alloc(FALSE, minfo->wsid_local, sizeof(DF_ARRAY_CHECK) * minfo->n_bb));
    if (df == nullptr)
        return 1;
    memset(df, 0, sizeof(DF_ARRAY_CHECK) * minfo->n_bb);
    DF_GEN_BV g{};
    if (!number_locals(minfo, dfa_attr, &g))
        return 1;
    const bool vector_form = g.objrefnum > 64;
    if (!alloc_blocks(minfo, df, &g, dfa_attr->arrayinfo.active_bbnum, vector_form))
        return 1;

    Walk w{minfo, df, &g, &ccb, false, !vector_form, fixed_lengths(minfo), 0, nullptr, nullptr, false, false};
    if (!vector_form)
        seed_fixed_lengths(minfo, df, &g, false);
    for_each_block(minfo, &ccb, [&](int b, BBattrT *bb) {
        w.b = b;
        w.bb = bb;
        w.d = &df[b];
        walk_block(w);
    });
    // Over 64 array locals the per-block walk alone runs: its marks stand, and the pass is done.
    if (vector_form)
        return 0;
    if (!w.found_fact)
        return 1;

    iterate(minfo, df, &g);

    seed_fixed_lengths(minfo, df, &g, true);
    w.final = true;
    for_each_block(minfo, &ccb, [&](int b, BBattrT *bb) {
        w.b = b;
        w.bb = bb;
        w.d = &df[b];
        walk_block(w);
    });
    return 0;
}
