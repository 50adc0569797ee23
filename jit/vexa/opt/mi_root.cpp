// Inlining driver, the root method's part: its prescan, its call records, the block boundaries
// after candidate calls, the parameters of its call sites and the root of the call tree.
#include <cstring>

#include "jit_bytecode.h"
#include "jit_frontend.h"
#include "jit_hist.h"

JIT_Result_type analyze_root_method(MIsinfoT *misinfo, MinfoT *minfo)
{
    MIainfoT *ai = mi_ainfo(minfo);
    MethodBlock *mb = minfo->mb;
    CRinfoT *cr = minfo->_crinfo;
    MCTnodeT *root = &ai->_mct_node;
    root->_depth = 0;
    root->_maxstack = mb->maxstack;
    root->_nlocals = mb->nlocals;
    root->_misinfo = misinfo;
    root->_current_mcc_info = cr != nullptr ? cr->_mccinfo : nullptr;
    if (cr != nullptr)
        cr->_current_mccinfo = nullptr;
    ExecEnv *ee = ai->_ee != nullptr ? ai->_ee : lumora_EE();
    const char *why = nullptr;
    if (prescan_bytecode(minfo, misinfo, ee, &why) != JIT_SUCCESS_RETURN) {
        if (why != nullptr)
            jit_history_gave_up(mb, why);
        return JIT_FAIL_RETURN;
    }
    ai->_n_code_orig = misinfo->_n_code;
    ai->_n_bb_orig = misinfo->_n_bb;
    ai->_n_maxstack_orig = mb->maxstack;
    ai->_n_nlocals_orig = mb->nlocals;
    if (misinfo->_callee_list != nullptr) {
        cut_bb_after_inlining_candidate_invocations_by_misinfo(misinfo);
        if (misinfo->_attr & MISATTR_HAS_LOOPS)
            detect_invocations_within_loop(misinfo, ai);
        parameter_analysis_on_bytecode_for_common_information(misinfo, ai);
        root->_callee_list = duplicate_callee_list_to_milist(misinfo, root, ai);
        set_context_specific_info_of_invocation_using_mb(root->_callee_list, misinfo,
                                                         cr != nullptr ? cr->_mccinfo : nullptr, ai);
        cut_bb_after_inlining_candidate_invocations(root->_callee_list);
    }
    misinfo->_attr |= MISATTR_ANALYSED;
    uint32_t words = ((uint32_t)mb->args_size + 31) / 32;
    minfo->_updated_args = static_cast<BitvectorT>(jit_wmem_alloc(TRUE, minfo->wsid, (words > 0 ? words : 1) * 4));
    minfo->_updated_args[0] = 0;
    for (uint32_t i = 0; i < words; i++)
        minfo->_updated_args[i] = misinfo->_updated_args[i];
    return JIT_SUCCESS_RETURN;
}
