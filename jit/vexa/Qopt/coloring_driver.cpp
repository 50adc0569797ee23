// Local-slot colouring driver: live ranges, interference, the merging of both register classes,
// the transfer point's copy set and the dense renumbering of every local operand.
#include "coloring_quad.h"

#include "jit_livevar.h"
#include "jit_options.h"
#include "jit_qopt.h"

namespace {

// Tells readers that colouring changed the locals; never dereferenced.
char coloring_marker;

bool skipped(MinfoT *minfo)
{
    if (method_option(minfo, CROPT_NSHRINKLVAR) || method_option(minfo, CROPT_NCOLORQUAD) || copt("NSHRINKLVAR") ||
        copt("NCOLORQUAD"))
        return true;
    if (minfo->n_bb - 2 > 65535 || minfo->nlocals <= 0)
        return true;
    for (int b = 0; b < minfo->n_bb - 1; b++)
        if (minfo->bb_table[b]->n_code > 65535)
            return true;
    return false;
}

} // namespace

bool_t coloring_driver(MinfoT *minfo, DFA_ATTR_TYPE *dfa_attr)
{
    bool_t int_effective = FALSE, fp_effective = FALSE;
    minfo->lrange_chain = nullptr;
    if (skipped(minfo))
        return 0;
    remove_nop(minfo);

    dfa_attr->dfa_attr |= DFA_BUILD_LRANGE;
    minfo->method_attrib &= ~MATTR_NO_LIVEVAR;
    int lv = dataflow_Q_livevar(minfo, dfa_attr);
    dfa_attr->dfa_attr &= ~DFA_BUILD_LRANGE;
    if (lv == 1 || minfo->lrange_chain == nullptr) {
        minfo->lrange_chain = nullptr;
        return 1;
    }
    auto **ranges = static_cast<LrangeChainT **>(minfo->lrange_chain);
    for (int v = 0; v < minfo->nlocals; v++)
        if (ranges[v] == nullptr) {
            minfo->lrange_chain = nullptr;
            return 1;
        }

    jit_dataflow_open_room(dfa_attr);
    bool failed = false;
    BitVec int_used{}, fp_used{}, used_bin{};
    uint16_t *lvattr = nullptr;
    BitVec *int_ig = nullptr, *fp_ig = nullptr, *bin = nullptr;
    failed = create_preliminary_info_for_coloring(minfo, dfa_attr, &int_used, &fp_used, &lvattr) == 1 ||
             create_interference_graph(minfo, dfa_attr, &int_ig, &fp_ig, int_used, fp_used, lvattr) == 1 ||
             allocate_bin_info(minfo, dfa_attr, &bin, &used_bin) == 1;
    if (!failed && int_ig != nullptr)
        failed = coloring_quadruple(minfo, dfa_attr, int_ig, &int_used, lvattr, COLOR_INT_WORKREGS, bin, &used_bin,
                                    &int_effective) == 1;
    if (!failed && fp_ig != nullptr)
        failed = coloring_quadruple(minfo, dfa_attr, fp_ig, &fp_used, lvattr, COLOR_FP_WORKREGS, bin, &used_bin,
                                    &fp_effective) == 1;
    bool effective = int_effective || fp_effective;
    if (!failed && effective)
        failed = set_tpentry_coloring_info(minfo, dfa_attr) == 1 ||
                 shrink_quadruple_with_coloring(minfo, dfa_attr, int_used, fp_used, bin, used_bin) == 1;
    else if (!failed)
        failed = set_tpentry_copy_all(minfo, dfa_attr) == 1;
    jit_dataflow_close_room(dfa_attr);
    minfo->lrange_chain = !failed && effective ? static_cast<void *>(&coloring_marker) : nullptr;
    return failed ? 1 : 0;
}
