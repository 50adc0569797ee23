// Call dominance: the locals that, from a point on, every path reaches a call before it references
// them again. A backward intersection problem over the locals, solved from empty sets; operands
// right before such a stretch get the call-dominated mark.
#include <cassert>
#include <cstring>
#include <initializer_list>

#include "dfQ_util.h"
#include "jit_livevar.h"
#include "jit_quad.h"
#include "jit_wmem.h"

using namespace dfq;

namespace {

// Walks a block backwards: ref(operand, slot index, local) for each local slot, call() at each
// call point, in the order destination, call, sources.
template <typename Ref, typename Call>
void walk(BBattrT *bb, Ref ref, Call call)
{
    for (int q = (int)bb->n_code - 1; q >= 0; q--) {
        CattrT ca = bb->ca_table[q];
        if (Get_REMOVED(ca))
            continue;
        auto each_slot = [&](data_unit *du) {
            int slots[2];
            int n = local_slots(du, slots);
            for (int k = 0; k < n; k++)
                ref(du, k, slots[k]);
        };
        if (present(dest_cattr(ca)))
            each_slot(dest_cattr(ca));
        if (NeedCall(&ca))
            call();
        for_each_source(ca, [&](data_unit *du) {
            if (present(du))
                each_slot(du);
        });
    }
}

void init_sets(MinfoT *minfo, DFA_ATTR_TYPE *, DataFlow *flow, int, FlowEqn *eqn)
{
    int nbits = eqn->n_local;
    for_each_analysed_block(minfo, [&](int b, BBattrT *bb) {
        DataFlow &f = flow[b];
        for (BitVec *s : {&f.in, &f.out, &f.gen, &f.kill})
            BITVEC_FILL(*s, nbits, false);
        walk(
            bb,
            [&](data_unit *, int, int v) {
                assert(v < nbits);
                BITVEC_REMOVE(f.gen, nbits, v);
                BITVEC_ADD(f.kill, nbits, v);
            },
            [&]() {
                BITVEC_FILL(f.gen, nbits, true);
                BITVEC_FILL(f.kill, nbits, false);
            });
    });
}

void final_marks(MinfoT *minfo, DFA_ATTR_TYPE *d, DataFlow *flow, int, FlowEqn *eqn)
{
    int nbits = eqn->n_local;
    BitVec called{};
    if (nbits > BITVEC_BASEBITS) {
        called.v = static_cast<uint64_t *>(scratch(minfo, d, (size_t)NBASES_NBITS(nbits) * 8));
    }
    for_each_analysed_block(minfo, [&](int b, BBattrT *bb) {
        bb->entry_calldominated_locals = jit_dataflow_perm_copy(minfo, d, flow[b].in, nbits);
        bb->exit_calldominated_locals = jit_dataflow_perm_copy(minfo, d, flow[b].out, nbits);
        BITVEC_FILL(called, nbits, false);
        BITVEC_UPDATE(called, nullptr, &flow[b].out, nbits);
        walk(
            bb,
            [&](data_unit *du, int k, int v) {
                if (!BITVEC_IS_SET(called, nbits, v))
                    return;
                uint16_t last_use = k == 0 ? DU_TAG_NOT_LIVE_AFTER : DU_TAG_NOT_LIVE_AFTER2;
                if (!(du->unit.tag & last_use))
                    du->unit.tag |= DU_TAG_CALL_DOMINATED;
                BITVEC_REMOVE(called, nbits, v);
            },
            [&]() { BITVEC_FILL(called, nbits, true); });
    });
}

} // namespace

void CallDom_Q_Init_DataFlow_B(MinfoT *m, DFA_ATTR_TYPE *d, DataFlow *f, int n, FlowEqn *e) { init_sets(m, d, f, n, e); }
void CallDom_Q_Init_DataFlow_V(MinfoT *m, DFA_ATTR_TYPE *d, DataFlow *f, int n, FlowEqn *e) { init_sets(m, d, f, n, e); }
void CallDom_Q_Final_DataFlow_B(MinfoT *m, DFA_ATTR_TYPE *d, DataFlow *f, int n, FlowEqn *e) { final_marks(m, d, f, n, e); }
void CallDom_Q_Final_DataFlow_V(MinfoT *m, DFA_ATTR_TYPE *d, DataFlow *f, int n, FlowEqn *e) { final_marks(m, d, f, n, e); }

int dataflow_Q_calldom(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    assert((minfo->method_attrib & MATTR_QUADRUPLE) && "Is_quadruple_minfo(minfo)");
    if (minfo->n_exception_handler_entry != 0)
        return 0;
    DataFlow on_stack[64];
    DataFlow *flow = jit_dataflow_flow_records(minfo, on_stack);
    if (!flow)
        return 1;
    FlowEqn eqn{};
    eqn.n_local = minfo->nlocals;
    eqn.fn.bv.b = {CallDom_Q_Init_DataFlow_B, RDFS_Iter_DataFlow_B, Dom_Visit_DataFlow_B, CallDom_Q_Final_DataFlow_B};
    eqn.fn.bv.v = {CallDom_Q_Init_DataFlow_V, RDFS_Iter_DataFlow_V, Dom_Visit_DataFlow_V, CallDom_Q_Final_DataFlow_V};
    jit_dataflow_open_room(dfa_attr);
    if (!Alloc_DataFlow(minfo, dfa_attr, flow, minfo->n_bb, &eqn)) {
        jit_dataflow_close_room(dfa_attr);
        return 1;
    }
    Init_DataFlow(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Iter_DataFlow(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Final_DataFlow(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    Free_DataFlow(minfo, dfa_attr, flow, minfo->n_bb, &eqn);
    jit_dataflow_close_room(dfa_attr);
    return 0;
}
