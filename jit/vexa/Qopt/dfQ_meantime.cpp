// Next-use distances: for every local, how many quads ahead it is referenced next, per operand
// and per block entry, averaged over the paths that leave a block; and, at calls inside loops,
// the integer locals needed soonest after the call (to keep in callee-saved registers).
//
// A backward problem on 16-bit values, one per local: -1 is "no next reference", and distances
// past the 16-bit range stay at the farthest one (0x7FFF). The meet is an average, so the solver
// runs a fixed number of sweeps (1 + the deepest valid loop nest).
#include <cassert>
#include <cstring>

#include "dfQ_util.h"
#include "jit_livevar.h"
#include "jit_loop.h"
#include "jit_quad.h"
#include "jit_stack.h"
#include "jit_wmem.h"

using namespace dfq;

namespace {

constexpr uint16_t LAST_USE = DU_TAG_NOT_LIVE_AFTER;

int16_t wrap16(int v)
{
    return (int16_t)(uint16_t)(unsigned)v;
}

// A distance from a sum of distances: one past the 16-bit range reads as the farthest distance.
// Wrapped, it would turn negative and read as no next reference: the average at a switch of
// many cases or the length added by a long block then took a local with later references for
// one without, and took back the distance a former sweep had given it.
int16_t capped(int v)
{
    return (int16_t)(v > MEANTIME_NOT_COUNTED ? MEANTIME_NOT_COUNTED : v);
}

// Calls f(operand) for the destination and the sources of a quad in the walk's order: the
// destination, then the sources from the last to the first.
template <typename F>
void each_operand_backwards(CattrT ca, F f)
{
    f(dest_cattr(ca));
    for_each_source(ca, f, true);
}

// Calls f(operand, local) for each local slot an operand of the quad covers, in walk order.
template <typename F>
void each_local_slot(CattrT ca, int n_local, F f)
{
    each_operand_backwards(ca, [&](data_unit *du) {
        int slots[2];
        int n = local_slots(du, slots);
        for (int k = 0; k < n; k++) {
            assert(slots[k] < n_local && "(dest) < N_LOCAL");
            (void)n_local;
            f(du, slots[k]);
        }
    });
}

int16_t *scratch_values(MinfoT *minfo, DFA_ATTR_TYPE *d, int n)
{
    return static_cast<int16_t *>(scratch(minfo, d, sizeof(int16_t) * (size_t)(n > 0 ? n : 1)));
}

// ---------------------------------------------------------------------------------------
// The locals kept across a call

// Chooses, for the call quad at index `at`, up to four integer locals whose next reference
// (`next`, quad indexes from the block's start) is nearest; lower local numbers win ties.
// Scratch of the final callback, taken once per call of it.
struct FinalScratch {
    int16_t *next = nullptr;
    uint64_t *checked = nullptr;
};

void set_nvinfo(MinfoT *minfo, DFA_ATTR_TYPE *d, CattrT ca, int at, const int16_t *next, int n_local,
                FinalScratch &tmp)
{
    localvarinfo *local_tbl = minfo->bb_table[0]->BB_locals_tbl;
    assert(local_tbl && "local_tbl");
    int nwords = (n_local + 63) / 64;
    if (tmp.checked == nullptr)
        tmp.checked = static_cast<uint64_t *>(scratch(minfo, d, sizeof(uint64_t) * (size_t)(nwords ? nwords : 1)));
    uint64_t *checked = tmp.checked;
    memset(checked, 0, sizeof(uint64_t) * (size_t)nwords);
    auto bitof = [](int v) { return 1ull << (63 - (v & 63)); };
    auto is_checked = [&](int v) { return (checked[v >> 6] & bitof(v)) != 0; };
    auto check = [&](int v) { checked[v >> 6] |= bitof(v); };

    auto *nv = static_cast<nonvolatileinfo *>(jit_wmem_alloc(TRUE, minfo->wsid, sizeof(nonvolatileinfo)));
    ca->nvinfo = nv;
    nv->int_nonvolatiles = static_cast<uint16_t *>(jit_wmem_alloc(TRUE, minfo->wsid, 8));
    nv->fp_nonvolatiles = nullptr;
    int chosen = 0;
    while (chosen < NV_MAX_INT_LOCALS) {
        int winner = -1;
        int best = MEANTIME_NOT_COUNTED;
        for (int v = 0; v < n_local; v++) {
            if (is_checked(v))
                continue;
            const localvarinfo &l = local_tbl[v];
            if ((l.attrib & 0x1FFF) == 0) {
                assert(l.count == 0 && "local_tbl[lvidx].count == 0");
                check(v);
            } else if (next[v] < 0) {
                check(v);
            } else {
                int curr_meantime = wrap16(next[v] - at);
                assert(curr_meantime > 0 && "curr_meantime > 0");
                if (curr_meantime < best) {
                    best = curr_meantime;
                    winner = v;
                }
            }
        }
        if (winner < 0)
            break;
        check(winner);
        [[maybe_unused]] const uint32_t fp_kinds = LREG_FLOAT_TYPE | LREG_DOUBLE1_TYPE | LREG_DOUBLE2_TYPE;
        if (local_tbl[winner].attrib & 0x6F) {
            assert(!(local_tbl[winner].attrib & fp_kinds));
            nv->int_nonvolatiles[chosen++] = (uint16_t)winner;
        } else {
            assert(local_tbl[winner].attrib & fp_kinds);
        }
    }
    nv->n_int_nonvolatiles = (char)chosen;
    nv->n_fp_nonvolatiles = 0;
}

// ---------------------------------------------------------------------------------------
// Final results of one block

void sorted_table(MinfoT *minfo, DFA_ATTR_TYPE *d, BBattrT *bb, const int16_t *in, int n_local)
{
    auto *tbl = static_cast<lvarmeantime *>(jit_dataflow_perm_alloc(minfo, d, (int32_t)(sizeof(lvarmeantime) * n_local)));
    for (int v = 0; v < n_local; v++)
        tbl[v] = {v, in[v]};
    for (int i = 0; i + 1 < n_local; i++) {
        int min = i;
        for (int j = i + 1; j < n_local; j++)
            if (tbl[j].meantime < tbl[min].meantime)
                min = j;
        if (min != i) {
            lvarmeantime t = tbl[i];
            tbl[i] = tbl[min];
            tbl[min] = t;
        }
    }
    bb->BB_meantime_tbl = tbl;
}

// The last reference of each local in the block gets the distance past the block's end.
void cross_block_distances(BBattrT *bb, const DataFlow &f, int n_local)
{
    int n = (int)bb->n_code;
    for (int v = 0; v < n_local; v++) {
        int h = f.gen.i[v];
        if (h < 0)
            continue;
        CattrT ca = bb->ca_table[h];
        assert(!Get_REMOVED(ca) && "!Get_REMOVED(cattr)");
        int16_t m = f.out.i[v] < 0 ? MEANTIME_NOT_COUNTED : capped(f.out.i[v] + n - h);
        each_operand_backwards(ca, [&](data_unit *du) {
            int slots[2];
            int k = local_slots(du, slots);
            if (k == 0 || !(slots[0] == v || (k == 2 && slots[1] == v)))
                return;
            du->meantime = (du->unit.tag & LAST_USE) ? MEANTIME_NOT_COUNTED : m;
        });
    }
}

void kept_across_calls(MinfoT *minfo, DFA_ATTR_TYPE *d, BBattrT *bb, const DataFlow &f, int n_local,
                       FinalScratch &tmp)
{
    int n = (int)bb->n_code;
    bool in_valid_loop = (bb->attr & (BBATTR_WITHIN_LOOP | BBATTR_WITHIN_INVALID_LOOP)) == BBATTR_WITHIN_LOOP;
    if (minfo->n_invoke == 0 || !in_valid_loop) {
        for (int k = 0; k < n; k++) {
            CattrT ca = bb->ca_table[k];
            if (!Get_REMOVED(ca) && NeedCall(&ca))
                ca->nvinfo = nullptr;
        }
        return;
    }
    if (tmp.next == nullptr)
        tmp.next = scratch_values(minfo, d, n_local);
    int16_t *next = tmp.next;
    for (int v = 0; v < n_local; v++)
        next[v] = f.out.i[v] >= 0 ? capped(f.out.i[v] + n) : MEANTIME_NONE;
    for (int k = n - 1; k >= 0; k--) {
        CattrT ca = bb->ca_table[k];
        if (Get_REMOVED(ca))
            continue;
        int slots[2];
        for (int s = local_slots(dest_cattr(ca), slots) - 1; s >= 0; s--)
            next[slots[s]] = MEANTIME_NONE;
        if (NeedCall(&ca))
            set_nvinfo(minfo, d, ca, k, next, n_local, tmp);
        for_each_source(ca, [&](data_unit *du) {
            for (int s = local_slots(du, slots) - 1; s >= 0; s--)
                next[slots[s]] = (int16_t)k;
        });
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// The problem's callbacks

// gen: the last reference of each local in the block; in: its first; operands get the distance
// to the next reference inside the block.
void Meantime_Q_Init_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *d, DataFlow *flow, int, FlowEqn *eqn)
{
    if (minfo->maxstack == 0)
        return;
    assert(Is_big_room_used_dfa_attr(d));
    int n_local = eqn->n_local;
    int16_t *next = scratch_values(minfo, d, n_local);
    for_each_analysed_block(minfo, [&](int b, BBattrT *bb) {
        DataFlow &f = flow[b];
        for (int v = 0; v < n_local; v++)
            next[v] = MEANTIME_NONE;
        for (int idx = (int)bb->n_code - 1; idx >= 0; idx--) {
            CattrT ca = bb->ca_table[idx];
            if (Get_REMOVED(ca))
                continue;
            each_local_slot(ca, n_local, [&](data_unit *du, int v) {
                if (f.gen.i[v] < 0)
                    f.gen.i[v] = (int16_t)idx;
                if (next[v] >= 0)
                    du->meantime = (du->unit.tag & LAST_USE) ? MEANTIME_NOT_COUNTED : wrap16(next[v] - idx);
                next[v] = (int16_t)idx;
            });
        }
        for (int v = 0; v < n_local; v++)
            if (next[v] >= 0)
                f.in.i[v] = next[v];
    });
}

// out: the average of the successors' in; in of the locals the block does not reference: out +
// the block's length (both capped at the farthest distance).
bool_t Meantime_Q_Bwd_Visit_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *d, DataFlow *flow, int ndx, FlowEqn *eqn)
{
    assert(Is_big_room_used_dfa_attr(d));
    (void)d;
    BBattrT *bb = minfo->bb_table[ndx];
    int n_succ = bb->n_fwd_entry;
    if (n_succ == 0)
        return FALSE;
    DataFlow &f = flow[ndx];
    auto succ_in = [&](int e) {
        int s = bb->fwd_entry[e];
        return flow[s < 0 ? -s : s].in.i;
    };
    for (int v = 0; v < eqn->n_local; v++) {
        if (n_succ == 1) {
            f.out.i[v] = succ_in(0)[v];
            continue;
        }
        int sum = 0;
        for (int e = 0; e < n_succ; e++)
            sum += succ_in(e)[v];
        f.out.i[v] = capped(sum / n_succ);
    }
    for (int v = 0; v < eqn->n_local; v++) {
        if (f.gen.i[v] >= 0)
            continue;
        if (f.out.i[v] >= 0)
            f.in.i[v] = capped(f.out.i[v] + (int)bb->n_code);
        else
            assert(f.in.i[v] == -1 && "GET_INTVEC(FLOW_IN_I(flow[ndx]),i) == -1");
    }
    return FALSE;
}

void Meantime_Q_Final_DataFlow_I(MinfoT *minfo, DFA_ATTR_TYPE *d, DataFlow *flow, int, FlowEqn *eqn)
{
    assert(Is_big_room_used_dfa_attr(d));
    int n_local = eqn->n_local;
    FinalScratch tmp;
    for_each_analysed_block(minfo, [&](int b, BBattrT *bb) {
        const DataFlow &f = flow[b];
        auto *meantimes = static_cast<int16_t *>(jit_dataflow_perm_alloc(minfo, d, (int32_t)(sizeof(int16_t) * n_local)));
        memcpy(meantimes, f.in.i, sizeof(int16_t) * (size_t)n_local);
        bb->meantimes = meantimes;
        sorted_table(minfo, d, bb, f.in.i, n_local);
        cross_block_distances(bb, f, n_local);
        kept_across_calls(minfo, d, bb, f, n_local, tmp);
    });
}

// ---------------------------------------------------------------------------------------
// Driver

int dataflow_Q_meantime(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    assert((minfo->method_attrib & MATTR_QUADRUPLE) && "Is_quadruple_minfo(minfo)");
    assert(!(minfo->method_attrib & MATTR_NO_MEANTIME) && "!Is_no_meantime_minfo(minfo)");
    if (minfo->maxstack == 0) {
        minfo->method_attrib |= MATTR_NO_MEANTIME;
        return 0;
    }
    DataFlow on_stack[64];
    DataFlow *flow = jit_dataflow_flow_records(minfo, on_stack);
    if (!flow)
        return 1;
    FlowEqn eqn{};
    eqn.n_local = minfo->nlocals;
    int deepest = 0;
    for (int l = 0; l < minfo->n_loops; l++) {
        const loopinformation *li = minfo->loop_table[l];
        if (li && !(li->attr & LINFO_INVALID_LOOP) && li->nest_level > deepest)
            deepest = li->nest_level;
    }
    eqn.iter_count = (uint16_t)(1 + deepest);
    eqn.fn.i = {Meantime_Q_Init_DataFlow_I, RDFS_Iter_DataFlow_I, Meantime_Q_Bwd_Visit_DataFlow_I,
                Meantime_Q_Final_DataFlow_I};
    assert(!Is_big_room_used_dfa_attr(dfa_attr) && "!Is_big_room_used_dfa_attr(dfa_attr)");
    jit_dataflow_open_room(dfa_attr);
    if (!Alloc_DataFlow_I(minfo, dfa_attr, flow, minfo->n_bb, &eqn, MEANTIME_NONE)) {
        minfo->method_attrib |= MATTR_NO_MEANTIME;
        jit_dataflow_close_room(dfa_attr);
        return 1;
    }
    Init_DataFlow_I(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Iter_DataFlow_I(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Final_DataFlow_I(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Free_DataFlow_I(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    jit_dataflow_close_room(dfa_attr);
    return 0;
}
